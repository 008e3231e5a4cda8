// krvrand's command line: the input's lines are the arguments, the program name left out.
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "support/fuzz_support.h"

// Splits the input at newlines into arguments and parses them; the parser must either return a
// command, with an image named where one is needed, or throw a Usage_error that has a message. Any
// other exception escapes and ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string_view text = fuzz::as_text(data, size);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        arguments.emplace_back(text.substr(0, end));
        // Without a newline the rest is taken whole. npos + 1 would wrap to 0 and the loop would
        // never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    try {
        const Cli_command command = parse_arguments(arguments);
        const bool needs_image =
            command.command == Command::info || command.command == Command::export_files ||
            command.command == Command::import_files || command.command == Command::randomize;
        fuzz::check(!needs_image || !command.image.empty(),
                    "a command that reads the image names it");
    } catch (const Usage_error& refused) {
        fuzz::check(*refused.what() != '\0', "a usage error says why");
    }
    return 0;
}
