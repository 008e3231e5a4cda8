// The first and last steps of a file written under a temporary name: a free name beside the
// target for a tool that makes the file itself, and the rename to its final name.
#pragma once

#include <filesystem>
#include <optional>

// A free temporary name beside target, reserved by making an empty file under it and removing
// that again, for a tool that makes the file itself; none when no file can be made there.
std::optional<std::filesystem::path> free_temporary_name_beside(
    const std::filesystem::path& target);

// With replace, a file at target is replaced in one step. Without it, a file made at target
// meanwhile is never replaced: "The file "TARGET" exists; choose another name or add --force."
// Any other failure: "Cannot write the file: TARGET". The temporary file stays on a failure.
void take_final_name(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     bool replace);
