// The settings-code reader on arbitrary text: a code either is refused with the one message, or
// gives options whose own code is the canonical form of the text, and reads back the same.
#include <string>

#include "jobs/option_code.h"
#include "jobs/settings_code.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(fuzz::as_text(data, size));
    const auto read = read_code_text(text);
    Option_set options;
    try {
        options = options_from_code(text);
    } catch (const Settings_code_error& refused) {
        // The message holds the text as typed; a C string ends at its first NUL.
        fuzz::check(std::string(refused.what()) == invalid_settings_code_message(text).c_str(),
                    "a refused code gets the one message");
        return 0;
    }
    fuzz::check(read.has_value(), "a code that gives options reads as text");
    fuzz::check(options.seed.has_value(), "a code always holds a seed");
    const std::string canonical = option_code(options, *options.seed);
    const auto again = read_code_text(canonical);
    fuzz::check(again && again->version == read->version && again->bytes == read->bytes,
                "the canonical form holds the same bytes");
    fuzz::check(options_from_code(canonical) == options, "the canonical form gives the same game");
    return 0;
}
