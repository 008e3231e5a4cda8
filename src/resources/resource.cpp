/*
 * Opens the resource pack on demand and shares one archive through a static pointer: the path is
 * resolved, the file deciphered, and the bytes opened as a zip.
 */
#include "resources/resource.h"

#include <memory>
#include <optional>
#include <vector>

#include "platform/resource_lookup.h"

zip_file* Resource::instance = nullptr;

namespace {
std::optional<std::filesystem::path>& pack_path_override() {
    static std::optional<std::filesystem::path> path;
    return path;
}
}  // namespace

zip_file* Resource::get_instane() {
    if (instance == nullptr) {
        // Handed to instance only once load has returned; a throw before that frees the archive
        // and leaves instance null.
        auto archive = std::make_unique<zip_file>();
        std::vector<uint8_t> bytes;
        decrypt2(pack_path(), bytes);
        archive->load(bytes);
        // Lives until the process ends.
        instance = archive.release();
    }
    return instance;
}

std::filesystem::path Resource::pack_path() {
    if (pack_path_override()) {
        return *pack_path_override();
    }
    return find_resource(pack_file_name);
}

void Resource::set_pack_path(const std::filesystem::path& path) {
    pack_path_override() = path;
}

// Pointers handed out earlier dangle after this.
void Resource::reset_for_tests() {
    delete instance;
    instance = nullptr;
    pack_path_override().reset();
}
