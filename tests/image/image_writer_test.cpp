// The one write path: what it leaves when something is in its way.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/data_models.h"
#include "image/image_source.h"
#include "image/image_writer.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;

// A file put at the journal's name while the job ran (after its start found none) is someone
// else's: the job fails with nothing written and the file as it was.
TEST(Image_writer, never_overwrites_a_file_put_at_the_journals_name_during_the_job) {
    krv_test::Temp_folder folder;
    const fs::path image = krv_test::make_sample_image(fs::canonical(folder.path()));
    const krv_test::Bytes before = krv_test::read_file_bytes(image);
    const Image_source source = resolve_image_source(image.string());
    Image_writer writer(source);
    const File_table table = load_file_table(writer.stream(), source);
    Enemy_set_model enemies;
    enemies.read_from_image(writer.stream(), table);
    enemies.buffer[0] ^= 0xFF;

    const fs::path journal = image.string() + ".krv-undo";
    const std::string notes = "Seed: 12\n";
    krv_test::write_file_bytes(journal, krv_test::Bytes(notes.begin(), notes.end()));
    EXPECT_EQ(krv_test::error_of([&] { writer.write({&enemies}, table); }),
              "The file \"" + journal.string() + "\" is in the way of the undo journal of \"" +
                  image.string() + "\"; move it away.");
    EXPECT_EQ(krv_test::read_file_text(journal), notes);
    EXPECT_EQ(krv_test::read_file_bytes(image), before);
}

}  // namespace
