// krvrand settings, --settings and the Settings/Checksum/Seed lines on the sample image.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cctype>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

using Settings = Sample_fixture;

// Each value differs from the default that the defaults test prints (chaos for random, alternative
// for vanilla, 65537 for off), so an option lost on the way through a code comes back as its
// default and is noticed. 65537 is 2^16 + 1 and would read 1 if cut to 16 bits; 4294967295 is the
// largest unsigned 32-bit seed. Keep every value non-default when adding options.
const std::vector<std::string> spelled_out = {
    "--models",    "chaos",        "--moves",      "rank",           "--creatures",    "any",
    "--innate",    "chaos",        "--evolutions", "rank",           "--uncatchable",  "--safety",
    "alternative", "--multiplier", "65537",        "--tech-effects", "--domain-music", "--seed",
    "4294967295"};

// The value after "NAME: " on the line that starts with it.
std::string line_value(const std::string& text, const std::string& name) {
    // The first matching line wins. For "Multiplier: off" the cut is at 10 + 2 = 12, which leaves
    // "off".
    for (const auto& line : lines_of(text)) {
        if (line.starts_with(name + ": ")) {
            return line.substr(name.size() + 2);
        }
    }
    // A missing line gives an empty string, not a failure, so two missing lines would compare
    // equal.
    return {};
}

// Turns "KRV1-AB" into "krv1ab". The cast to unsigned char is needed because std::tolower is
// undefined for negative char values.
std::string lower_without_dashes(const std::string& code) {
    std::string typed;
    for (const char c : code) {
        if (c != '-') {
            typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return typed;
}

TEST_F(Settings, code_of_options_reads_back_in_words_and_options) {
    const Cli_run code_run = run(joined({"settings"}, spelled_out));
    ASSERT_EQ(code_run.status, 0) << code_run.err;
    const auto code_lines = lines_of(code_run.out);
    // With options as input, the command prints the bare code and nothing else; the words appear
    // only when a code is given.
    ASSERT_EQ(code_lines.size(), 1u) << code_run.out;
    const std::string code = code_lines[0];
    EXPECT_TRUE(code.starts_with("KRV1-")) << code;

    // Typed in lower case without dashes: the canonical form comes back.
    const Cli_run words = run({"settings", lower_without_dashes(code)});
    ASSERT_EQ(words.status, 0) << words.err;
    // The whole output is compared, so labels, their order and the final newline are fixed too.
    // The seed must print as unsigned: a signed 32-bit value would show -1.
    EXPECT_EQ(words.out, "Settings: " + code +
                             "\nModels: chaos\nMoves: rank\nCreatures: any\n"
                             "Innate techniques: chaos\nVexolutions: rank\n"
                             "Uncatchable creatures: on\nSafety: alternative\n"
                             "Multiplier: 65537\nTechnique effects: on\nDomain music: on\n"
                             "Seed: 4294967295\nOptions: --models chaos --moves rank "
                             "--creatures any --innate chaos --evolutions rank --uncatchable "
                             "--safety alternative --multiplier 65537 --tech-effects "
                             "--domain-music --seed 4294967295\n");
}

TEST_F(Settings, defaults_spell_every_option_out) {
    // Only the seed is given, so every other value in the code is a default. at(0) throws on empty
    // output, which fails the test instead of reading past the end.
    const std::string code = lines_of(run({"settings", "--seed", "0"}).out).at(0);
    const Cli_run words = run({"settings", code});
    ASSERT_EQ(words.status, 0) << words.err;
    // Switches that are off and an unset multiplier have no option to print, so they are absent
    // here; the next check sees the multiplier as "off" in the words.
    EXPECT_EQ(line_value(words.out, "Options"),
              "--models random --moves any --creatures rank --innate no --evolutions no "
              "--safety vanilla --seed 0");
    EXPECT_EQ(line_value(words.out, "Multiplier"), "off");
}

// The same game from the code as from the options it holds: image, log and summary alike.
TEST_F(Settings, code_gives_the_bytes_of_the_spelled_out_options) {
    const std::string code = lines_of(run(joined({"settings"}, spelled_out)).out).at(0);
    for (const std::string command : {"randomize", "test"}) {
        std::vector<std::string> base = {command, "--data", data()};
        if (command == "randomize") {
            base.insert(base.end(), {"--image", image()});
        }
        // The suffix is appended to the folder's own name, giving a sibling folder, not one inside
        // the data folder.
        const fs::path test_folder = data() + "_test";

        // Both runs must start from the same image and without an output folder, or the second
        // would work on what the first left behind. remove_all accepts a folder that doesn't
        // exist.
        krv_test::write_file_bytes(image_, original_image_);
        fs::remove_all(test_folder);
        const Cli_run spelled = run(joined(base, spelled_out));
        ASSERT_EQ(spelled.status, 0) << spelled.err;
        const auto spelled_image = krv_test::read_file_bytes(image_);
        const auto spelled_tree = snapshot(root_.path());

        krv_test::write_file_bytes(image_, original_image_);
        fs::remove_all(test_folder);
        const Cli_run coded = run(joined(base, {"--settings", lower_without_dashes(code)}));
        ASSERT_EQ(coded.status, 0) << coded.err;
        EXPECT_EQ(krv_test::read_file_bytes(image_), spelled_image) << command;
        EXPECT_EQ(snapshot(root_.path()), spelled_tree) << command;
        EXPECT_EQ(coded.out, spelled.out) << command;
        const auto lines = lines_of(coded.out);
        // Guards the unsigned subtraction below: with two lines, size() - 3 would wrap around to a
        // huge index.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "Settings: " + code);
        EXPECT_TRUE(lines[lines.size() - 2].starts_with("Checksum: "));
        EXPECT_EQ(lines.back(), "Seed: 4294967295");
        // The log has to close with the same three lines as the summary, in the same order.
        const auto log = lines_of(read_file_text(work_ / "krv_randomizer.log"));
        EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                  std::vector<std::string>(lines.end() - 3, lines.end()));
    }
}

// zlib's crc32 over the files of DIR_test in ascending name order.
std::string crc_of_test_folder(const fs::path& folder) {
    // With a null buffer crc32 returns its start value. Passing each result into the next call
    // gives the checksum of all files joined end to end; names and sizes are not mixed in.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const auto& [name, bytes] : snapshot(folder)) {
        crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
    }
    // Eight hex digits and the terminating zero. %08X pads short values, so 0x1A2B becomes
    // "00001A2B"; the cast matches %X, as uLong can be wider than unsigned.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc));
    return text;
}

TEST_F(Settings, checksum_is_the_same_for_randomize_and_test_and_follows_the_data) {
    const std::string code = lines_of(run(joined({"settings"}, spelled_out)).out).at(0);
    const Cli_run test_run = run({"test", "--data", data(), "--settings", code});
    ASSERT_EQ(test_run.status, 0) << test_run.err;
    const std::string checksum = line_value(test_run.out, "Checksum");
    // Also rules out an empty value, which would make the later comparison of two missing lines
    // succeed.
    EXPECT_EQ(checksum.size(), 8u);
    EXPECT_EQ(checksum, crc_of_test_folder(data() + "_test"));

    const Cli_run randomize_run =
        run({"randomize", "--image", image(), "--data", data(), "--settings", code});
    ASSERT_EQ(randomize_run.status, 0) << randomize_run.err;
    EXPECT_EQ(line_value(randomize_run.out, "Checksum"), checksum);

    // One byte of one data file differs (the padding at its end, which no randomizer touches).
    auto enemies = krv_test::read_file_bytes(data_file("ENEMYSET.BIN"));
    // XOR with a non-zero constant changes the byte whatever its value was.
    enemies.back() ^= 0x5A;
    krv_test::write_file_bytes(data_file("ENEMYSET.BIN"), enemies);
    const Cli_run changed = run({"test", "--data", data(), "--settings", code});
    ASSERT_EQ(changed.status, 0) << changed.err;
    EXPECT_NE(line_value(changed.out, "Checksum"), checksum);
    EXPECT_EQ(line_value(changed.out, "Checksum"), crc_of_test_folder(data() + "_test"));
}

TEST_F(Settings, bad_codes_and_mixed_options_are_usage_errors) {
    const std::string code = lines_of(run({"settings", "--seed", "5"}).out).at(0);
    std::string typo = code;
    // "KRV1-" fills indexes 0 to 4, so index 7 is the third character after the dash. Swapping A
    // for B, and anything else for A, guarantees a different character.
    typo[7] = typo[7] == 'A' ? 'B' : 'A';
    const Tree before = snapshot(root_.path());
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    // Each message is a fragment that stderr must contain. A code can't be combined with single
    // options, whichever comes first, and the settings command needs either a code or a seed.
    const std::vector<Case> cases = {
        {{"settings", typo}, "Not a valid settings code: " + typo},
        {{"settings", "hello"}, "Not a valid settings code: hello"},
        {{"randomize", "--image", image(), "--data", data(), "--settings", typo},
         "Not a valid settings code: " + typo},
        {{"test", "--data", data(), "--settings", code, "--seed", "5"}, "--seed"},
        {{"test", "--data", data(), "--models", "no", "--settings", code}, "--models"},
        {{"settings", code, "--seed", "5"}, "settings CODE"},
        {{"settings", "--models", "no"}, "--seed"},
        {{"settings", "--seed", "5", "--log", "x.log"}, "--log"},
    };
    for (const auto& c : cases) {
        const Cli_run result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Compared once after all cases: no rejected command may have created, changed or removed a
    // file.
    EXPECT_EQ(snapshot(root_.path()), before);
}

}  // namespace
}  // namespace e2e
