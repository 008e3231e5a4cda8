/*
 * Redraws one status line in place: the hook passes reports to show, which keeps the text's length
 * in shown_ for the next redraw. The hook captures this, so the object must outlive it.
 */
#include "cli/progress_line.h"

#include <cstdio>

Image_progress Progress_line::hook() {
    Image_progress progress;
    if (is_terminal_) {
        progress.report = [this](const std::string& stage, double percent) {
            show(stage, percent);
        };
    }
    return progress;
}

void Progress_line::show(const std::string& stage, double percent) {
    char share[16];
    std::snprintf(share, sizeof share, "%5.1f%%", percent);
    const std::string text = "CHD: " + stage + " " + share;
    // Spaces wipe what a longer earlier text left on the line.
    err_ << '\r' << text << std::string(shown_ > text.size() ? shown_ - text.size() : 0, ' ');
    err_.flush();
    shown_ = text.size();
}

// Resetting shown_ makes a second call, such as the destructor's, write nothing.
void Progress_line::end() {
    if (shown_ > 0) {
        err_ << '\n';
        err_.flush();
        shown_ = 0;
    }
}
