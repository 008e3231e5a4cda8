// Which main layout the window starts with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char main_layout[] = "randomizer.txt";
inline constexpr char first_alternate_layout[] = "randomizer1.txt";
inline constexpr char second_alternate_layout[] = "randomizer2.txt";

// arguments excludes the program name. Exactly one argument "-b" forces the first alternate;
// otherwise the second of the clock picks: r = now mod 20 (signed), 0-1 first alternate,
// 2 second alternate, anything else the main layout.
std::string choose_layout(const std::vector<std::string>& arguments, int64_t now_seconds);
