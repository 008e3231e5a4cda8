/*
 * Turns the clock or typed text into a 32-bit job seed. Typed text is trimmed and then parsed
 * digit by digit against a limit; blank text gives no seed, while bad text throws.
 */
#include "jobs/seed.h"

#include <chrono>
#include <limits>
#include <stdexcept>

#include "jobs/messages.h"

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<uint64_t> whole_number(std::string_view text, uint64_t highest) {
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // At the limit 4294967295, value 429496729 still accepts digit 5, as (highest - 5) / 10
        // equals it, but digit 6 lowers the bound to 429496728 and is refused.
        const auto digit = static_cast<uint64_t>(c - '0');
        // value * 10 + digit <= highest, without overflowing.
        if (value > (highest - digit) / 10 || digit > highest) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

uint32_t clock_seed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

Option_set with_seed(Option_set options) {
    // Tests for presence, not value, so a given seed of 0 is kept.
    if (!options.seed) {
        options.seed = clock_seed();
    }
    return options;
}

std::optional<uint32_t> read_seed_text(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // Blank text has already returned, so no value here means a non-digit or a number above the
    // limit.
    const auto value = whole_number(text, std::numeric_limits<uint32_t>::max());
    if (!value) {
        throw std::runtime_error(bad_seed_message);
    }
    return static_cast<uint32_t>(*value);
}
