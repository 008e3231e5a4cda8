// chdman's progress as one line on standard error that rewrites itself, for a terminal only.
#pragma once

#include <ostream>
#include <string>

#include "image/image_progress.h"

class Progress_line {
  public:
    // Nothing is ever written when the stream is no terminal (a pipe or a file).
    Progress_line(std::ostream& err, bool is_terminal) : err_(err), is_terminal_(is_terminal) {}
    ~Progress_line() { end(); }
    Progress_line(const Progress_line&) = delete;
    Progress_line& operator=(const Progress_line&) = delete;

    // The hook to hand to a job; it writes through this object.
    Image_progress hook();
    // Ends the line, so that what follows starts on a line of its own.
    void end();

  private:
    void show(const std::string& stage, double percent);

    std::ostream& err_;
    bool is_terminal_;
    std::size_t shown_ = 0;  // length of the text now on the line
};
