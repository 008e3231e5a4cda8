// Usage errors of the real krvrand: exit status 2, the reason and the usage on standard error,
// and nothing read or written.
#include <gtest/gtest.h>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

struct Usage_case {
    const char* name;
    std::vector<std::string> arguments;  // IMAGE and DIR stand for the fixture's paths
    const char* reason;
};

void PrintTo(const Usage_case& usage, std::ostream* out) {
    *out << usage.name;
}

const Usage_case usage_cases[] = {
    {"no_command", {}, "no command given"},
    {"unknown_command", {"shuffle", "--image", "IMAGE"}, "unknown command \"shuffle\""},
    {"unknown_option",
     {"info", "--image", "IMAGE", "--fast"},
     "unknown option \"--fast\" for info"},
    {"option_of_another_command",
     {"export", "--image", "IMAGE", "--data", "DIR", "--seed", "1"},
     "unknown option \"--seed\" for export"},
    {"test_takes_no_image",
     {"test", "--data", "DIR", "--image", "IMAGE"},
     "unknown option \"--image\" for test"},
    {"missing_image", {"randomize", "--data", "DIR"}, "randomize needs --image IMAGE"},
    {"missing_data", {"import", "--image", "IMAGE"}, "import needs --data DIR"},
    {"missing_value",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--seed"},
     "option --seed needs a value"},
    {"empty_data", {"export", "--image", "IMAGE", "--data", ""}, "option --data needs a value"},
    {"option_twice",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--uncatchable", "--uncatchable"},
     "option --uncatchable given twice"},
    {"seed_too_big",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--seed", "4294967296"},
     "--seed takes a whole number from 0 to 4294967295, not \"4294967296\""},
    {"seed_negative",
     {"test", "--data", "DIR", "--seed", "-1"},
     "--seed takes a whole number from 0 to 4294967295, not \"-1\""},
    {"multiplier_negative",
     {"test", "--data", "DIR", "--multiplier", "-3"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"-3\""},
    {"multiplier_not_whole",
     {"test", "--data", "DIR", "--multiplier", "2.5"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"2.5\""},
    {"multiplier_too_big",
     {"test", "--data", "DIR", "--multiplier", "2147483648"},
     "--multiplier takes a whole number from 0 to 2147483647, not \"2147483648\""},
    {"bad_choice",
     {"randomize", "--image", "IMAGE", "--data", "DIR", "--models", "wild"},
     "--models takes no|random|type|chaos, not \"wild\""},
    {"help_with_more", {"--help", "info"}, "--help takes no arguments"},
    {"output_with_ppf",
     {"randomize", "--image", "IMAGE", "--output", "new.bin", "--ppf", "new.ppf"},
     "--output and --ppf cannot go together; choose one"},
    {"force_without_output",
     {"randomize", "--image", "IMAGE", "--ppf", "new.ppf", "--force"},
     "--force goes with --output NEW"},
};

class Usage : public Sample_fixture, public ::testing::WithParamInterface<Usage_case> {};

TEST_P(Usage, exits_with_two_and_touches_nothing) {
    std::vector<std::string> arguments;
    for (const auto& argument : GetParam().arguments) {
        arguments.push_back(argument == "IMAGE" ? image() : argument == "DIR" ? data() : argument);
    }
    const Tree before = snapshot(root_.path());
    const Cli_run result = run(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("krvrand: " + std::string(GetParam().reason) + "\n"))
        << result.err;
    EXPECT_NE(result.err.find("usage:\n  krvrand info      --image IMAGE\n"), std::string::npos);
    EXPECT_EQ(snapshot(root_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cli, Usage, ::testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, help_and_version_go_to_standard_output) {
    const krv_test::Temp_folder work("krv-e2e-help");
    const Cli_run help = run_krvrand({"--help"}, work.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage:\n")) << help.out;
    EXPECT_NE(help.out.find("--config-dir DIR"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Cli_run version = run_krvrand({"--version"}, work.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "0.8.4\n");
    EXPECT_TRUE(fs::is_empty(work.path()));
}

}  // namespace
}  // namespace e2e
