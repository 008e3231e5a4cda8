#include "jobs/option_code.h"

#include <iterator>
#include <span>
#include <stdexcept>

#include "jobs/option_table.h"
#include "jobs/set_options.h"
#include "jobs/settings_code.h"

namespace {

// One option in a code: its row of the option table and its number of values then.
struct Coded_option {
    const char* field;
    uint32_t count;
};

// The fields of version 1, in this order, never to change: a release that adds an option
// writes a new version and keeps reading this one, with the new option at the value that gives
// the game of before. Values are the option table's (the order of each enum). The multiplier
// (off or a whole number) and the seed follow these fields.
constexpr Coded_option version_1_options[] = {
    {"models", 5},      {"moves", 3},  {"creatures", 3},    {"innate", 4},       {"evolutions", 4},
    {"uncatchable", 2}, {"safety", 3}, {"tech_effects", 2}, {"domain_music", 2},
};

// Every version's fields, oldest first. A release that adds an option appends its version here
// (the fields of the last one and the new option); it then writes that version and still reads
// every older one.
constexpr std::span<const Coded_option> versions[] = {version_1_options};
constexpr unsigned option_code_version = std::size(versions);

std::span<const Coded_option> options_of_version(unsigned version) {
    if (version == 0 || version > option_code_version) {
        return {};
    }
    return versions[version - 1];
}

}  // namespace

std::string option_code(const Option_set& options, uint32_t seed) {
    Code_payload payload;
    for (const auto& option : options_of_version(option_code_version)) {
        const uint64_t value = option_row(option.field).get(options);
        payload.fields.push_back({static_cast<uint32_t>(value), option.count});
    }
    if (options.multiplier_enabled) {
        const int32_t multiplier = multiplier_value(options.multiplier);
        if (multiplier < 0) {
            throw std::invalid_argument("a negative multiplier has no settings code");
        }
        payload.multiplier = static_cast<uint32_t>(multiplier);
    }
    payload.seed = seed;
    return write_code_text(option_code_version, pack_code_payload(payload));
}

Option_set options_from_code(const std::string& text) {
    const auto code = read_code_text(text);
    if (!code || code->version > option_code_version) {
        throw Settings_code_error(text);
    }
    const auto coded = options_of_version(code->version);
    std::vector<uint32_t> counts;
    for (const auto& option : coded) {
        counts.push_back(option.count);
    }
    const auto payload = unpack_code_payload(code->bytes, counts);
    if (!payload || coded.empty()) {
        throw Settings_code_error(text);
    }
    Option_set options;
    for (std::size_t i = 0; i < coded.size(); ++i) {
        option_row(coded[i].field).set(options, payload->fields[i].value);
    }
    options.multiplier_enabled = payload->multiplier.has_value();
    options.multiplier = payload->multiplier ? static_cast<double>(*payload->multiplier) : 1.0;
    options.seed = payload->seed;
    return options;
}
