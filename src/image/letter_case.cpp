/*
 * Maps a copy of the text one byte at a time, so its length never changes.
 */
#include "image/letter_case.h"

#include <algorithm>
#include <cctype>

std::string upper_case(std::string_view text) {
    std::string result(text);
    // Taking the byte as unsigned char matters: toupper is undefined for negative values other
    // than EOF.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

std::string lower_case(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}
