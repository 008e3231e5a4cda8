// The last step of a file written under a temporary name: the rename to its final name.
#pragma once

#include <filesystem>

// With replace, a file at target is replaced in one step. Without it, a file made at target
// meanwhile is never replaced: "The file "TARGET" exists; choose another name or add --force."
// Any other failure: "Cannot write the file: TARGET". The temporary file stays on a failure.
void take_final_name(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     bool replace);
