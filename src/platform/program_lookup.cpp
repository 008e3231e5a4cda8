/*
 * Prefers a program in the running executable's folder, and turns to PATH when that folder is
 * unknown or lacks it.
 */
#include "platform/executable_dir.h"
#include "platform/process.h"

std::optional<std::filesystem::path> find_program_beside_or_in_path(const std::string& name) {
    const std::filesystem::path here = executable_dir();
    if (!here.empty()) {
        if (auto program = program_in_folder(here, name)) {
            return program;
        }
    }
    return find_program(name);
}
