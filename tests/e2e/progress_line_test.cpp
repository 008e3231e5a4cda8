// chdman's progress on the command line: one line that rewrites itself on a terminal, and
// nothing at all on a pipe or a file.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/progress_line.h"

namespace {

TEST(Progress_line, on_a_terminal_rewrites_one_line_and_ends_it) {
    std::ostringstream err;
    {
        Progress_line line(err, true);
        const Image_progress hook = line.hook();
        hook.tell("Extracting", 0);
        hook.tell("Extracting", 45.5);
        hook.tell("Verifying", 100);
    }
    EXPECT_EQ(err.str(),
              "\rCHD: Extracting   0.0%"
              "\rCHD: Extracting  45.5%"
              "\rCHD: Verifying 100.0% \n");
}

TEST(Progress_line, elsewhere_writes_nothing) {
    std::ostringstream err;
    {
        Progress_line line(err, false);
        line.hook().tell("Compressing", 50);
    }
    EXPECT_EQ(err.str(), "");
}

}  // namespace
