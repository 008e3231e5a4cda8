// Data file paths made from the folder text and the models map key.
#include <gtest/gtest.h>

#include "image/paths.h"

namespace {

// Checks that data_file_path drops a leading backslash from the key and joins the rest to the
// folder, and that path_from_utf8 and path_to_utf8 undo each other on non-ASCII text.
TEST(Data_file_path, joins_the_folder_and_the_name_without_the_key_backslash) {
    const std::filesystem::path folder = path_from_utf8("/tmp/data");
    EXPECT_EQ(data_file_path("/tmp/data", "\\ENEMYSET.BIN"), folder / "ENEMYSET.BIN");
    EXPECT_EQ(data_file_path("/tmp/data", "ENEMYSET.BIN"), folder / "ENEMYSET.BIN");
    // A folder text that already ends in a slash gains no second one.
    EXPECT_EQ(data_file_path("/tmp/data/", "\\DATA4000.BIN"),
              path_from_utf8("/tmp/data/") / "DATA4000.BIN");
}

TEST(Data_file_path, utf8_text_round_trips) {
    const std::string text = "/tmp/d\xC3\xA9j\xC3\xA0/\xE6\x97\xA5";
    EXPECT_EQ(path_to_utf8(path_from_utf8(text)), text);
    EXPECT_EQ(path_to_utf8(data_file_path(text, "\\VEXLNGDT.BIN")), text + "/VEXLNGDT.BIN");
}

}  // namespace
