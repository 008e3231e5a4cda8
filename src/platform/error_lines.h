// Standard error of a child, cut into lines for Process_watch: the same on every system.
#pragma once

#include <cstddef>
#include <string>

#include "platform/process.h"

// Splits at line feeds and carriage returns; keeps the last non-empty line in the result.
class Error_lines {
  public:
    Error_lines(Process_result& result, const Process_watch& watch)
        : result_(result), watch_(watch) {}

    void add(const char* bytes, std::size_t count);
    // The text after the last line end, once the pipe has closed.
    void flush();

  private:
    Process_result& result_;
    const Process_watch& watch_;
    std::string line_;
};
