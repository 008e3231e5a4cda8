/*
 * Checks the order in which a resource file is searched for: Resources/ beside the executable,
 * then the installed share folder, then Resources/ under the working directory. A table of cases
 * builds a small prefix tree in a temporary folder, passes its bin/ as the executable's folder and
 * compares the path that comes back. The last entry is a fallback that is returned even when no
 * file exists there. The remaining tests cover an unknown executable folder, the real folder of
 * this test and the configuration files, which need Resources/ to be in place beside the built
 * test.
 */
#include "platform/resource_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "jobs/set_options.h"
#include "platform/executable_dir.h"
#include "support/files.h"
#include "support/test_image.h"

namespace {

namespace fs = std::filesystem;
using krv_test::Temp_folder;
using krv_test::write_file_bytes;

constexpr char name[] = "randomizer.dat";

// Where a case puts a file named like the resource, relative to a prefix folder whose bin/ holds
// the executable.
enum class Place { beside, installed, beside_as_folder };

// beside and beside_as_folder share one path on purpose; they differ only in whether the test
// creates a file or a directory there.
fs::path place_path(const fs::path& prefix, Place place) {
    switch (place) {
        case Place::beside:
        case Place::beside_as_folder:
            return prefix / "bin" / "Resources" / name;
        case Place::installed:
            return prefix / "share" / "krv-randomizer" / name;
    }
    return {};
}

struct Lookup_case {
    std::string label;
    // May hold several places at once, whereas expected holds one at most, since only its front is
    // read.
    std::vector<Place> present;
    // Empty: the working directory's Resources/ is the answer.
    std::vector<Place> expected;
};

TEST(Resource_lookup, beside_first_then_installed_then_working_directory) {
    const std::vector<Lookup_case> cases = {
        {"nothing anywhere", {}, {}},
        {"only beside", {Place::beside}, {Place::beside}},
        {"only installed", {Place::installed}, {Place::installed}},
        {"both: beside wins", {Place::beside, Place::installed}, {Place::beside}},
        {"a folder beside is skipped",
         {Place::beside_as_folder, Place::installed},
         {Place::installed}},
        {"a folder beside and nothing else", {Place::beside_as_folder}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so files from an earlier case cannot answer for a later one.
        Temp_folder prefix;
        fs::create_directories(prefix / "bin");
        for (const Place place : c.present) {
            if (place == Place::beside_as_folder) {
                fs::create_directories(place_path(prefix.path(), place));
            } else {
                write_file_bytes(place_path(prefix.path(), place), {1});
            }
        }
        // The fallback is a relative path, so it is compared as text and does not depend on where
        // the test runs.
        const fs::path expected = c.expected.empty()
                                      ? fs::path("Resources") / name
                                      : place_path(prefix.path(), c.expected.front());
        const fs::path found = find_resource(name, prefix / "bin");
        EXPECT_EQ(found, expected);
        // The installed path reads without "bin/..", as the user would write it.
        EXPECT_EQ(found.lexically_normal(), found);
    }
}

TEST(Resource_lookup, unknown_executable_folder_leaves_only_the_working_directory) {
    // The candidates come in search order: beside, installed, working directory. Without an
    // executable folder the first two are empty paths, not paths that would resolve against some
    // other folder.
    const auto candidates = resource_candidates(name, fs::path());
    EXPECT_TRUE(candidates[0].empty());
    EXPECT_TRUE(candidates[1].empty());
    EXPECT_EQ(candidates[2], fs::path("Resources") / name);
    EXPECT_EQ(find_resource(name, fs::path()), fs::path("Resources") / name);
}

TEST(Resource_lookup, executable_dir_is_the_folder_of_this_test) {
    // equivalent() compares the folders themselves, so links or a different spelling of the path
    // do not matter.
    EXPECT_TRUE(fs::equivalent(executable_dir(), KRV_BIN_DIR));
}

// The configuration files go through the same lookup as the pack: the build puts them in
// Resources/ beside every executable, this test's included.
TEST(Resource_lookup, configuration_files_are_found_beside_the_executable) {
    // An empty path asks for the search; a named folder, as below, is used exactly as given, even
    // though it does not exist here.
    const Config_files found = find_config_files(fs::path());
    const fs::path resources = fs::path(KRV_BIN_DIR) / "Resources";
    EXPECT_TRUE(fs::equivalent(found.chaos_model, resources / "chaos_model.config"));
    EXPECT_TRUE(fs::equivalent(found.exception_skill, resources / "exception_skill.config"));

    const Config_files exact = find_config_files("some/folder");
    EXPECT_EQ(exact.chaos_model, fs::path("some/folder") / "chaos_model.config");
    EXPECT_EQ(exact.exception_skill, fs::path("some/folder") / "exception_skill.config");
}

}  // namespace
