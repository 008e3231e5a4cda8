/*
 * Collects bytes in a pending line, so a line split across two add calls comes out whole.
 */
#include "platform/error_lines.h"

void Error_lines::add(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            flush();
        } else {
            line_ += bytes[i];
        }
    }
}

void Error_lines::flush() {
    if (line_.find_first_not_of(" \t") != std::string::npos) {
        // Only the tail is trimmed: "  a \t" is reported as "  a".
        result_.last_error_line = line_.substr(0, line_.find_last_not_of(" \t") + 1);
        if (watch_.on_error_line) {
            watch_.on_error_line(result_.last_error_line);
        }
    }
    line_.clear();
}
