/*
 * Reads a whole file, hands its lines in order to a callback, and turns a std::logic_error from
 * the callback into a std::runtime_error naming the line, the file and the text.
 */
#include "randomizers/config_lines.h"

#include <optional>
#include <stdexcept>

#include "files/escaped_text.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"

namespace {

bool is_blank(const std::string& line) {
    // "\r" is in the set, so an empty line of a "\r\n" file counts as blank.
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

// The line as the user sees it in an editor: without "\r" of a "\r\n" line end.
std::string without_line_end(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

std::string bad_config_line_message(std::size_t number, const std::filesystem::path& config_file,
                                    const std::string& text) {
    return "Bad line " + std::to_string(number) + " in " + escaped_text(utf8_text(config_file)) +
           ": \"" + escaped_text(text) + "\"";
}

void for_each_config_line(const std::filesystem::path& config_file,
                          const std::function<void(const std::string&)>& read) {
    const std::optional<File_bytes> bytes = read_file_if_present(config_file);
    if (!bytes) {
        return;
    }
    const std::string text(bytes->begin(), bytes->end());
    std::size_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its "\n"; then at becomes size + 1 and the loop ends. A final
        // "\n" adds no empty line after it.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // Counted before the blank test, so that the number matches the one an editor shows.
        ++number;
        if (is_blank(line)) {
            continue;
        }
        // The callback gets the line with any "\r" still at its end; only the message drops it.
        // Exceptions of other kinds pass through unchanged.
        try {
            read(line);
        } catch (const std::logic_error&) {
            throw std::runtime_error(
                bad_config_line_message(number, config_file, without_line_end(line)));
        }
    }
}
