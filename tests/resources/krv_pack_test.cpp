// krv-pack run as a program, the way the build and a developer use it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "resource_fixtures.h"
#include "resources/pack_builder.h"
#include "resources/pack_cipher.h"
#include "resources/zip_file.h"

namespace {

using krv_test::read_file_bytes;
using krv_test::Temp_folder;
using krv_test::write_file_bytes;
using resource_fixtures::Bytes;
using resource_fixtures::bytes_of;
using resource_fixtures::text_of;

struct Tool_run {
    int status;
    std::string out;
    std::string err;
};

// Runs krv-pack with the arguments; what it prints is caught in files inside folder.
Tool_run krv_pack(const Temp_folder& folder, const std::vector<std::string>& args) {
    // The program and each argument are quoted one by one, so a space in the temporary path can't
    // split an argument, and the redirections added last stay outside the quotes.
    std::string command =
        krv_test::shell_quote((std::filesystem::path(KRV_BIN_DIR) / "krv-pack").string());
    for (const std::string& arg : args) {
        command += " " + krv_test::shell_quote(arg);
    }
    // The next run in the same folder overwrites both files, so their text is copied into the
    // Tool_run before returning.
    const auto out = folder / "stdout.txt";
    const auto err = folder / "stderr.txt";
    command +=
        " >" + krv_test::shell_quote(out.string()) + " 2>" + krv_test::shell_quote(err.string());
    const int status = krv_test::run_command(command);
    return Tool_run{status, krv_test::read_file_text(out), krv_test::read_file_text(err)};
}

// 7 and 256 share no factor, so i * 7 cut to a byte passes through all 256 values before it
// repeats; i = 37 gives 259, stored as 3. In 600 bytes each value occurs at least twice.
Bytes every_byte_value() {
    Bytes bytes(600);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    return bytes;
}

TEST(Krv_pack, encrypt_then_decrypt_gives_the_zip_back_byte_for_byte) {
    Temp_folder folder;
    const Bytes zip = resource_fixtures::with_comment(
        make_zip({{"About.txt", bytes_of("about \t\r\n\v\f")}, {"icon.png", every_byte_value()}}),
        "comment");
    write_file_bytes(folder / "plain.zip", zip);

    ASSERT_EQ(krv_pack(folder,
                       {"encrypt", (folder / "plain.zip").string(), (folder / "pack.dat").string()})
                  .status,
              0);
    const Bytes pack = read_file_bytes(folder / "pack.dat");
    // The loop below indexes pack by positions in zip, so a difference in size has to end the test
    // here.
    ASSERT_EQ(pack.size(), zip.size());
    for (std::size_t i = 0; i < zip.size(); ++i) {
        ASSERT_EQ(pack[i], pack_cipher::encipher(zip[i])) << "byte " << i;
    }
    ASSERT_EQ(krv_pack(folder,
                       {"decrypt", (folder / "pack.dat").string(), (folder / "back.zip").string()})
                  .status,
              0);
    EXPECT_EQ(read_file_bytes(folder / "back.zip"), zip);
}

// The files are written out of order to show that the build does the sorting. A hidden folder
// takes its contents with it: .git/config has a plain name and is still left out.
TEST(Krv_pack, build_packs_the_folder_sorted_and_skips_hidden_files) {
    Temp_folder folder;
    const auto source = folder / "pack";
    write_file_bytes(source / "randomizer.txt", bytes_of("<ui/>\n"));
    write_file_bytes(source / "About.txt", bytes_of("about"));
    write_file_bytes(source / "pictures" / "button.png", every_byte_value());
    write_file_bytes(source / ".hidden", bytes_of("left out"));
    write_file_bytes(source / ".git" / "config", bytes_of("left out"));
    const std::string pack = (folder / "randomizer.dat").string();
    ASSERT_EQ(krv_pack(folder, {"build", source.string(), pack}).status, 0);

    const Tool_run list = krv_pack(folder, {"list", pack});
    EXPECT_EQ(list.status, 0);
    // Each line is the size, a tab and the name relative to the source folder. Uppercase sorts
    // before lowercase here, and "<ui/>" with its newline makes the 6 bytes of randomizer.txt.
    EXPECT_EQ(list.out, "5\tAbout.txt\n600\tpictures/button.png\n6\trandomizer.txt\n");

    // The entry was stored in lower case, so cat has to find names without regard to case.
    const Tool_run cat = krv_pack(folder, {"cat", pack, "PICTURES/BUTTON.PNG"});
    EXPECT_EQ(cat.status, 0);
    EXPECT_EQ(cat.out, text_of(every_byte_value()));
}

TEST(Krv_pack, build_is_reproducible) {
    Temp_folder folder;
    const auto source = folder / "pack";
    write_file_bytes(source / "b.txt", bytes_of("second"));
    write_file_bytes(source / "a.txt", bytes_of("first"));
    const std::string first = (folder / "first.dat").string();
    const std::string second = (folder / "second.dat").string();
    ASSERT_EQ(krv_pack(folder, {"build", source.string(), first}).status, 0);
    // Moving one file's time back by 50 hours would change both the date and the time in a zip
    // entry if they came from the file. Without the shift, two builds in quick succession could
    // agree by chance, since zip times have a step of two seconds.
    std::filesystem::last_write_time(
        source / "a.txt", std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
    ASSERT_EQ(krv_pack(folder, {"build", source.string(), second}).status, 0);
    EXPECT_EQ(read_file_bytes(first), read_file_bytes(second));
}

TEST(Krv_pack, project_assets_build_into_a_pack_with_the_icon) {
    Temp_folder folder;
    const std::string pack = (folder / "randomizer.dat").string();
    ASSERT_EQ(
        krv_pack(folder, {"build", std::string(KRV_SOURCE_DIR) + "/assets/pack", pack}).status, 0);
    const Tool_run cat = krv_pack(folder, {"cat", pack, "icon.png"});
    EXPECT_EQ(cat.status, 0);
    EXPECT_EQ(cat.out,
              text_of(read_file_bytes(std::string(KRV_SOURCE_DIR) + "/assets/pack/icon.png")));
}

// One call that must fail. Only an "@" at the start of an argument is replaced.
struct Failure_case {
    std::vector<std::string> args;  // "@" stands for the temporary folder
    int status;
    std::string message;  // part of standard error
};

// Two kinds of failure are told apart by exit status: 2 for a wrong command line, with the usage
// text, and 1 for a well-formed command whose work fails. The cases share one folder, so an
// out.dat left by one of them would also fail the cases after it.
TEST(Krv_pack, bad_input_and_bad_usage_fail_with_a_message) {
    Temp_folder folder;
    write_file_bytes(folder / "plain.zip", make_zip({{"icon.png", bytes_of("png")}}));
    // The folder exists but holds only a hidden file, so the build gets past the folder check and
    // then finds nothing to pack.
    write_file_bytes(folder / "empty" / ".hidden", bytes_of("x"));
    write_file_bytes(folder / "good" / "icon.png", bytes_of("x"));
    // These two stay separate files only on a case-sensitive file system; there the build must
    // refuse them, because lookups ignore case and could not tell them apart.
    write_file_bytes(folder / "clash" / "Icon.png", bytes_of("x"));
    write_file_bytes(folder / "clash" / "icon.PNG", bytes_of("y"));
    ASSERT_EQ(krv_pack(folder,
                       {"encrypt", (folder / "plain.zip").string(), (folder / "pack.dat").string()})
                  .status,
              0);

    const std::vector<Failure_case> cases = {
        {{}, 2, "no command given"},
        {{"pack"}, 2, "unknown command: pack"},
        {{"list"}, 2, "list takes 1 arguments, got 0"},
        {{"build", "@/empty"}, 2, "build takes 2 arguments"},
        {{"cat", "@/pack.dat", "icon.png", "more"}, 2, "cat takes 2 arguments"},
        {{"list", "@/missing.dat"}, 1, "Cannot open the file: "},
        {{"list", "@/plain.zip"}, 1, "plain.zip: "},
        // A device would be read without end: only regular files are read.
        {{"list", "/dev/zero"}, 1, "The file: \"/dev/zero\" is not a regular file."},
        {{"encrypt", "@/plain.zip", "/dev/null"}, 1, "The file: \"/dev/null\" is not a regular"},
        {{"cat", "@/pack.dat", "missing.png"}, 1, "missing.png: not found"},
        {{"encrypt", "@/missing.zip", "@/out.dat"}, 1, "Cannot open the file: "},
        {{"decrypt", "@/missing.dat", "@/out.zip"}, 1, "Cannot open the file: "},
        {{"build", "@/plain.zip", "@/out.dat"}, 1, "Not a folder: "},
        {{"build", "@/empty", "@/out.dat"}, 1, "Nothing to pack in: "},
        {{"build", "@/clash", "@/out.dat"}, 1, "Entry names differ only in letter case"},
        {{"build", "@/good", "@/no/such/folder/out.dat"}, 1, "Cannot open the file: "},
        {{"encrypt", "@/plain.zip", "@/no/such/folder/out.dat"}, 1, "Cannot open the file: "},
    };
    for (const Failure_case& failure : cases) {
        std::vector<std::string> args;
        std::string shown;
        for (std::string arg : failure.args) {
            // Dropping just the "@" keeps the slash: "@/empty" becomes the folder's path followed
            // by "/empty".
            if (arg.rfind('@', 0) == 0) {
                arg = folder.path().string() + arg.substr(1);
            }
            shown += arg + " ";
            args.push_back(arg);
        }
        SCOPED_TRACE(shown);
        const Tool_run run = krv_pack(folder, args);
        EXPECT_EQ(run.status, failure.status);
        EXPECT_NE(run.err.find(failure.message), std::string::npos) << run.err;
        // Checked in both directions: a usage error must print the usage text and a failed job
        // must not.
        EXPECT_EQ(run.err.find("usage:") != std::string::npos, failure.status == 2);
        // A failed command must not leave an output file behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.dat"));
    }
}

}  // namespace
