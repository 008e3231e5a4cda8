// A form is one row and one unit: a made-up form, defined here and nowhere else, goes through
// info, export, a patch and a new image with no other change to the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/image_info.h"
#include "image/data_track_file.h"
#include "image/image_forms.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "jobs/jobs.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::Bytes;
using krv_test::read_file_bytes;
using krv_test::Temp_folder;

// The made-up form: a raw image behind a header of 16 bytes that starts "KRVWRAP1".
constexpr std::string_view wrap_magic = "KRVWRAP1";
// The magic fills the first 8 of these 16 bytes; wrapped() leaves the other 8 zero.
constexpr std::size_t wrap_header = 16;
constexpr std::string_view wrap_suffixes[] = {".wrap"};

// Goes by the bytes at offset 0 alone; the file's suffix plays no part here.
bool is_wrapped(const Pick_probe& probe) {
    return probe.holds(0, wrap_magic);
}

// Declared ahead because the row below points to this function, while the function's result points
// back to the row.
Image_source resolve_wrapped(const Pick_probe& probe);

std::string describe_wrapped(const Image_source&, const Disc_file&) {
    return "raw image behind a header";
}

// The suffix check comes first, so a name such as "x.bin" ends in the error the last test expects
// and no plan is made.
New_image_plan plan_wrapped(const Image_source& source, const fs::path& new_image) {
    require_new_image_suffix(new_image, wrap_suffixes[0]);
    // The copy starts from the whole picked file, header included, which is how the header reaches
    // the new image.
    return {{New_image_file::copy(new_image, path_from_utf8(source.data_path), true)}, nullptr, 0};
}

// Reading and opening use the program's own data track functions. They learn of the header only
// through the geometry that resolve_wrapped sets.
const Image_form wrapped_form{.suffixes = wrap_suffixes,
                              .recognises = is_wrapped,
                              .resolve = resolve_wrapped,
                              .describe = describe_wrapped,
                              .read = read_data_track_file,
                              .open = open_data_track_file,
                              .plan_new_image = plan_wrapped};

// Moves the first sector 16 bytes into the file and leaves the rest of the raw geometry as it is.
// The picked file is also the data file, so both paths are the same.
Image_source resolve_wrapped(const Pick_probe& probe) {
    Sector_geometry geometry = raw_2352_geometry;
    geometry.first_sector_offset = wrap_header;
    return {&wrapped_form, probe.picked, probe.picked, geometry};
}

// The program's forms with the made-up one first.
std::vector<const Image_form*> forms_with_wrapped() {
    std::vector<const Image_form*> forms{&wrapped_form};
    // begin() and end() come from two separate calls, so image_forms() must give the same
    // underlying range each time.
    forms.insert(forms.end(), image_forms().begin(), image_forms().end());
    return forms;
}

// Resizing before the append pads the 8 magic bytes to 16, so byte n of the image lands at n + 16.
Bytes wrapped(const Bytes& image) {
    Bytes bytes(wrap_magic.begin(), wrap_magic.end());
    bytes.resize(wrap_header, 0);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

class Made_up_form : public testing::Test {
  protected:
    // The body runs after all members are initialised, so the folder and the plain image already
    // exist when the wrapped copy is written.
    Made_up_form() { krv_test::write_file_bytes(pick, wrapped(read_file_bytes(plain))); }

    // A randomize job into an output, with the data files from the image itself.
    Job_result randomize(const std::string& image, const Output_row& output, const fs::path& path,
                         Image_form_table table) {
        Option_set options;
        // A fixed seed, so that runs on the wrapped and the plain image can be compared byte for
        // byte.
        options.seed = 5;
        options.domain_music = true;
        Job_settings settings;
        settings.log_file = folder / "krv.log";
        settings.output = {&output, path, false};
        return randomize_job(image, "", options, settings, {}, table);
    }

    // Must stay the first member: plain and pick are built from it, in order of declaration.
    Temp_folder folder;
    const fs::path plain = krv_test::make_sample_image(folder.path(), "plain.bin");
    const fs::path pick = folder / "game.wrap";
    const std::vector<const Image_form*> forms = forms_with_wrapped();
};

TEST_F(Made_up_form, info_reads_it_as_the_plain_image) {
    const Image_info info = read_image_info(pick.string(), {}, forms);
    const Image_info plain_info = read_image_info(plain.string());
    EXPECT_EQ(info.format, "raw image behind a header");
    // This offset counts from the start of the file, so it grows by the header; the sector numbers
    // below count from the first sector and stay equal.
    EXPECT_EQ(info.check_offset, plain_info.check_offset + wrap_header);
    // Stops the test on a mismatch, since the loop indexes both lists by the size of one.
    ASSERT_EQ(info.files.size(), plain_info.files.size());
    for (std::size_t i = 0; i < info.files.size(); ++i) {
        EXPECT_EQ(info.files[i].first_sector, plain_info.files[i].first_sector);
        EXPECT_EQ(info.files[i].records, plain_info.files[i].records);
    }
    // Without its row the program does not know the form.
    EXPECT_EQ(krv_test::error_of([&] { read_image_info(pick.string()); }),
              "The file: \"" + pick.string() + "\" is not Korvane Image File!!");
}

TEST_F(Made_up_form, export_writes_the_plain_images_files) {
    export_job(pick.string(), (folder / "from wrap").string(), {}, forms);
    export_job(plain.string(), (folder / "from plain").string());
    EXPECT_EQ(krv_test::snapshot(folder / "from wrap"), krv_test::snapshot(folder / "from plain"));
}

TEST_F(Made_up_form, a_patch_is_the_plain_images_patch) {
    const Bytes before = read_file_bytes(pick);
    const fs::path patch = default_patch_path(pick);
    randomize(pick.string(), patch_output, patch, forms);
    randomize(plain.string(), patch_output, folder / "plain.ppf", image_forms());
    // Equal bytes mean that the header leaves no trace in the patch: its offsets are those of the
    // plain image, not 16 higher.
    EXPECT_EQ(read_file_bytes(patch), read_file_bytes(folder / "plain.ppf"));
    EXPECT_EQ(read_file_bytes(pick), before);
}

TEST_F(Made_up_form, a_new_image_keeps_the_header_and_the_plain_images_changes) {
    randomize(pick.string(), new_image_output, folder / "new.wrap", forms);
    randomize(plain.string(), new_image_output, folder / "new.bin", image_forms());
    // Wrapping the plain result gives the expected file: the same changes, each 16 bytes further
    // on, behind an untouched header.
    EXPECT_EQ(read_file_bytes(folder / "new.wrap"), wrapped(read_file_bytes(folder / "new.bin")));
    EXPECT_EQ(krv_test::error_of(
                  [&] { randomize(pick.string(), new_image_output, folder / "x.bin", forms); }),
              "The new image \"" + (folder / "x.bin").string() +
                  "\" must end in .wrap, as the picked image is of that form.");
}

}  // namespace
