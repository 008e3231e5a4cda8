// Every form of disc image a player holds, on the real krvrand: each supported form gives the
// plain image's export and randomized data track and leaves every other byte alone; each
// other form gets its message, exit 1, and nothing changed.
#include <algorithm>
#include <cctype>
#include <functional>

#include "e2e/image_tracks.h"
#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

using krv_test::Bytes;
using krv_test::read_file_bytes;

constexpr char seed[] = "7";
const char* const data_files[] = {"DATA4000.BIN", "ENEMYSET.BIN", "MODELDT0.BIN", "VEXLNGDT.BIN",
                                  "WAZADATA.BIN"};

// The plain sample, its export and its randomized bytes: what every form must give.
struct Reference {
    krv_test::Temp_folder root{"krv-forms-ref"};
    Bytes image;
    Bytes randomized;
    std::map<std::string, Bytes> exported;

    Reference() {
        const fs::path plain = krv_test::make_sample_image(root.path(), "plain.bin");
        image = read_file_bytes(plain);
        fs::create_directories(root / "data");
        const Cli_run exported_run = run_krvrand(
            {"export", "--image", plain.string(), "--data", (root / "data").string()}, root.path());
        EXPECT_EQ(exported_run.status, 0) << exported_run.err;
        for (const char* name : data_files) {
            exported[name] = read_file_bytes(root / "data" / name);
        }
        const Cli_run randomized_run =
            run_krvrand({"randomize", "--image", plain.string(), "--data", (root / "data").string(),
                         "--seed", seed, "--log", "/dev/null"},
                        root.path());
        EXPECT_EQ(randomized_run.status, 0) << randomized_run.err;
        randomized = read_file_bytes(plain);
    }
};

const Reference& reference() {
    static const Reference made;
    return made;
}

// One supported form: how to make it in a folder, which path to pick, and how to read its
// data track back as a plain 2352-byte image. A pick without a folder part is picked from the
// form's folder as the working directory.
struct Form {
    const char* name;
    const char* format_line;  // what `info` says after "Format: " (before any " -> ")
    bool needs_chdman;
    std::function<fs::path(const fs::path& folder)> make;
    // The data track as plain raw sectors, from the form's files after a job.
    std::function<Bytes(const fs::path& folder)> data_track;
    // Bytes of the form that no job may change, from the files as they are now.
    std::function<Bytes(const fs::path& folder)> untouched;
};

Bytes prefix(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

Bytes suffix(const Bytes& bytes, std::size_t from) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())),
                 bytes.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The bytes of the form's files of these names, one after another; none gives no bytes.
std::function<Bytes(const fs::path& folder)> files(std::vector<std::string> names) {
    return [names = std::move(names)](const fs::path& folder) {
        Bytes all;
        for (const auto& name : names) {
            const Bytes part = read_file_bytes(folder / name);
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
}

// The sample as STEM.bin beside a sheet STEM.cue whose FILE line names it in capitals.
fs::path sample_with_capitals_sheet(const fs::path& folder, const std::string& stem) {
    krv_test::run_sample_tool({(folder / (stem + ".bin")).string()});
    std::string capitals = stem;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    krv_test::write_file_text(
        folder / (stem + ".cue"),
        "FILE \"" + capitals + ".BIN\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    return folder / (stem + ".cue");
}

// A name with spaces and letters outside ASCII, as players' files have.
const std::string cue_stem = "Korvane (Édition ñ) disc";

std::vector<Form> forms() {
    return {
        {"raw_2352", "raw 2352-byte sectors", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "disc.bin").string()});
             return folder / "disc.bin";
         },
         files({"disc.bin"}), files({})},
        {"cue_sheet", "cue sheet", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / (cue_stem + ".bin")).string(), "--cue"});
             return folder / (cue_stem + ".cue");
         },
         files({cue_stem + ".bin"}), files({cue_stem + ".cue"})},
        // A sheet saved by a Windows editor as UTF-16 (little-endian, with its mark).
        {"cue_sheet_utf16", "cue sheet", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "disc.bin").string(), "--cue"});
             Bytes sheet = {0xFF, 0xFE};
             for (const char c : krv_test::read_file_text(folder / "disc.cue")) {
                 sheet.insert(sheet.end(), {static_cast<uint8_t>(c), 0});
             }
             krv_test::write_file_bytes(folder / "disc.cue", sheet);
             return folder / "disc.cue";
         },
         files({"disc.bin"}), files({"disc.cue"})},
        {"cue_sheet_other_letter_case", "cue sheet", false,
         [](const fs::path& folder) { return sample_with_capitals_sheet(folder, "disc"); },
         files({"disc.bin"}), files({"disc.cue"})},
        // Picked by its bare name from its own folder, as `krvrand info --image "Game Disc.cue"`
        // does there: the letter-case match must look in the working directory.
        {"cue_sheet_bare_name_other_letter_case", "cue sheet", false,
         [](const fs::path& folder) {
             return sample_with_capitals_sheet(folder, "Game Disc").filename();
         },
         files({"Game Disc.bin"}), files({"Game Disc.cue"})},
        {"one_file_multitrack", "cue sheet", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "multi.bin").string(), "--multitrack"});
             return folder / "multi.cue";
         },
         [](const fs::path& folder) {
             return prefix(read_file_bytes(folder / "multi.bin"), reference().image.size());
         },
         [](const fs::path& folder) {
             return concat({suffix(read_file_bytes(folder / "multi.bin"), reference().image.size()),
                            read_file_bytes(folder / "multi.cue")});
         }},
        {"split_tracks", "cue sheet", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "Split Set.bin").string(), "--split-tracks"});
             return folder / "Split Set.cue";
         },
         files({"Split Set (Track 1).bin"}), files({"Split Set (Track 2).bin", "Split Set.cue"})},
        {"split_data_track_picked", "raw 2352-byte sectors", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "Split Set.bin").string(), "--split-tracks"});
             return folder / "Split Set (Track 1).bin";
         },
         files({"Split Set (Track 1).bin"}), files({"Split Set (Track 2).bin", "Split Set.cue"})},
        {"raw_2448", "raw 2448-byte sectors", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "sub.bin").string(), "--sector-size", "2448"});
             return folder / "sub.bin";
         },
         [](const fs::path& folder) {
             return split_subchannel(read_file_bytes(folder / "sub.bin")).first;
         },
         [](const fs::path& folder) {
             return split_subchannel(read_file_bytes(folder / "sub.bin")).second;
         }},
        {"clone_cd", "CloneCD", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "clone.img").string(), "--ccd"});
             return folder / "clone.ccd";
         },
         files({"clone.img"}), files({"clone.ccd", "clone.sub"})},
        {"clone_cd_bare_name_other_letter_case", "CloneCD", false,
         [](const fs::path& folder) {
             krv_test::run_sample_tool({(folder / "clone.img").string(), "--ccd"});
             fs::rename(folder / "clone.ccd", folder / "CLONE.CCD");
             return fs::path("CLONE.CCD");
         },
         files({"clone.img"}), files({"CLONE.CCD", "clone.sub"})},
        {"chd", "CHD, codecs cdlz cdzl cdfl", true,
         [](const fs::path& folder) {
             krv_test::make_sample_chd(folder / "disc.chd");
             return folder / "disc.chd";
         },
         [](const fs::path& folder) { return krv_test::extract_cd(folder / "disc.chd").bin; },
         files({})},
    };
}

class Image_forms : public ::testing::TestWithParam<Form> {
  protected:
    void SetUp() override {
        if (GetParam().needs_chdman && !krv_test::have_chdman()) {
            GTEST_SKIP() << "chdman is not installed";
        }
        fs::create_directories(images_.path());
        fs::create_directories(root_ / "data");
        picked_ = GetParam().make(images_.path());
        work_ = picked_.has_parent_path() ? root_.path() : images_.path();
    }

    Cli_run run(const std::vector<std::string>& arguments) const {
        return run_krvrand(arguments, work_);
    }
    std::string data() const { return (root_ / "data").string(); }

    krv_test::Temp_folder root_{"krv-forms"};
    krv_test::Temp_folder images_{"krv-forms-images"};
    fs::path picked_;
    fs::path work_;
};

TEST_P(Image_forms, info_says_the_format) {
    const Cli_run info = run({"info", "--image", picked_.string()});
    ASSERT_EQ(info.status, 0) << info.err;
    const auto lines = lines_of(info.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind(std::string("Format: ") + GetParam().format_line, 0), 0u) << lines[1];
}

TEST_P(Image_forms, export_gives_the_plain_images_files) {
    const krv_test::Tree before = krv_test::snapshot(images_.path());
    const Cli_run exported = run({"export", "--image", picked_.string(), "--data", data()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    for (const char* name : data_files) {
        EXPECT_EQ(read_file_bytes(root_ / "data" / name), reference().exported.at(name)) << name;
    }
    // Export only reads: not a byte of the image's files changes, and nothing is left beside.
    EXPECT_EQ(krv_test::snapshot(images_.path()), before);
}

TEST_P(Image_forms, randomize_changes_the_data_track_as_on_the_plain_image) {
    const Cli_run exported = run({"export", "--image", picked_.string(), "--data", data()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Bytes untouched = GetParam().untouched(images_.path());
    const Cli_run randomized = run({"randomize", "--image", picked_.string(), "--data", data(),
                                    "--seed", seed, "--log", "/dev/null"});
    ASSERT_EQ(randomized.status, 0) << randomized.err;

    EXPECT_TRUE(GetParam().data_track(images_.path()) == reference().randomized);
    EXPECT_TRUE(GetParam().untouched(images_.path()) == untouched);
    // No temporary folder stays beside the image.
    for (const auto& entry : fs::directory_iterator(images_.path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".krv-", 0), 0u) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Every, Image_forms, ::testing::ValuesIn(forms()),
                         [](const auto& info) { return std::string(info.param.name); });

// The CHD form's image in root, its data files exported into root/data; empty when the export
// failed.
fs::path exported_chd(const fs::path& root) {
    const fs::path chd = forms().back().make(root);
    fs::create_directories(root / "data");
    const Cli_run exported =
        run_krvrand({"export", "--image", chd.string(), "--data", (root / "data").string()}, root);
    EXPECT_EQ(exported.status, 0) << exported.err;
    return exported.status == 0 ? chd : fs::path();
}

TEST(Chd_image, randomized_chd_passes_chdmans_verify) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    krv_test::Temp_folder root("krv-forms-chd");
    const fs::path chd = exported_chd(root.path());
    ASSERT_FALSE(chd.empty());
    ASSERT_EQ(run_krvrand({"randomize", "--image", chd.string(), "--data", (root / "data").string(),
                           "--seed", seed, "--log", "/dev/null"},
                          root.path())
                  .status,
              0);
    EXPECT_EQ(krv_test::run_command("chdman verify -i " + krv_test::shell_quote(chd.string()) +
                                    " > /dev/null 2>&1"),
              0);
}

TEST(Chd_image, progress_is_one_line_on_a_terminal_and_nothing_elsewhere) {
    if (!krv_test::have_chdman() || !have_tool("script")) {
        GTEST_SKIP() << "chdman or script is not installed";
    }
    krv_test::Temp_folder root("krv-forms-progress");
    const fs::path chd = exported_chd(root.path());
    ASSERT_FALSE(chd.empty());
    // script gives krvrand a terminal; its standard output goes to a file of its own.
    const std::string job = krv_test::shell_quote(krvrand_path().string()) + " import --image " +
                            krv_test::shell_quote(chd.string()) + " --data " +
                            krv_test::shell_quote((root / "data").string()) + " > " +
                            krv_test::shell_quote((root / "out.txt").string());
    ASSERT_EQ(krv_test::run_command("script -qec " + krv_test::shell_quote(job) + " /dev/null > " +
                                    krv_test::shell_quote((root / "terminal.txt").string())),
              0);
    const std::string terminal = krv_test::read_file_text(root / "terminal.txt");
    for (const char* stage : {"Extracting", "Compressing", "Verifying"}) {
        EXPECT_NE(terminal.find(std::string("\rCHD: ") + stage + " 100.0%"), std::string::npos)
            << terminal;
    }
    EXPECT_EQ(terminal.find('\n'), terminal.size() - 1) << "one line, ended once";

    // Reading a CHD needs no chdman and shows no progress.
    const Cli_run piped = run_krvrand({"info", "--image", chd.string()}, root.path());
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(lines_of(piped.out)[1], "Format: CHD, codecs cdlz cdzl cdfl");
}

// chdman beside the program comes first, before PATH: where a Windows player puts chdman.exe.
TEST(Chd_image, chdman_beside_the_program_is_found_without_path) {
    if (!krv_test::have_chdman()) {
        GTEST_SKIP() << "chdman is not installed";
    }
    krv_test::Temp_folder root("krv-forms-beside");
    const fs::path chd = exported_chd(root.path());
    ASSERT_FALSE(chd.empty());
    const krv_test::Temp_folder bin("krv-forms-beside-bin");
    const fs::path krvrand_beside = krvrand_copy_in(bin.path());
    // It marks that it ran, then is Debian's chdman.
    krv_test::write_file_text(
        bin / "chdman", "#!/bin/sh\n: > " + krv_test::shell_quote((root / "ran").string()) +
                            "\nexec " + krv_test::shell_quote(tool_path("chdman")) + " \"$@\"\n");
    fs::permissions(bin / "chdman", fs::perms::owner_all);
    // A job that writes the CHD in place, with no chdman in PATH.
    const auto randomize = [&](const fs::path& program) {
        return krv_test::run_command(
            "PATH=/nonexistent-krv-path " + krv_test::shell_quote(program.string()) +
            " randomize --seed 3 --log /dev/null --image " + krv_test::shell_quote(chd.string()) +
            " --data " + krv_test::shell_quote((root / "data").string()) + " --config-dir " +
            krv_test::shell_quote(KRV_SOURCE_DIR "/assets/config") + " >/dev/null 2>&1");
    };
    EXPECT_EQ(randomize(krvrand_path()), 1) << "no chdman in PATH, none beside the build's krvrand";
    EXPECT_FALSE(fs::exists(root / "ran"));
    EXPECT_EQ(randomize(krvrand_beside), 0);
    EXPECT_TRUE(fs::exists(root / "ran"));
}

}  // namespace
}  // namespace e2e
