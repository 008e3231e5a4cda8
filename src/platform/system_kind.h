// Which kind of system this build is for, for the few texts that name the system's own ways
// (where a program is put, which package brings it).
#pragma once

enum class System_kind { posix, windows };

#if defined(_WIN32)
inline constexpr System_kind this_system = System_kind::windows;
#else
inline constexpr System_kind this_system = System_kind::posix;
#endif
