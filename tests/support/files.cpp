/*
 * Reads and writes whole files for tests and records folder trees for comparison. The text
 * functions pass through the byte functions, so contents stay unchanged and failures throw the
 * same errors. snapshot walks a tree and turns each entry into a map key, with file bytes as the
 * value.
 */
#include "support/files.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace krv_test {
namespace fs = std::filesystem;

namespace {

Bytes read_even_if_unreadable(const fs::path& path) {
    const fs::perms perms = fs::status(path).permissions();
    if ((perms & fs::perms::owner_read) != fs::perms::none) {
        return read_file_bytes(path);
    }
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    Bytes bytes = read_file_bytes(path);
    // Restores the exact earlier rights, so that taking a snapshot leaves them as they were.
    fs::permissions(path, perms, fs::perm_options::replace);
    return bytes;
}

}  // namespace

Bytes read_file_bytes(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream.is_open()) {
        throw std::runtime_error("Cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void write_file_bytes(const fs::path& path, const Bytes& bytes) {
    // A bare file name has no parent, and there is no folder to create.
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
    }
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below.
    stream.close();
    if (!stream) {
        throw std::runtime_error("Cannot write " + path.string());
    }
}

std::string read_file_text(const fs::path& path) {
    const Bytes bytes = read_file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void write_file_text(const fs::path& path, const std::string& text) {
    write_file_bytes(path, Bytes(text.begin(), text.end()));
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // Empty text gives no lines, while "a\n\nb" gives three, the middle one empty.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

Tree snapshot(const fs::path& root) {
    Tree tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            tree[name + "/"] = {};
        } else if (!entry.is_regular_file()) {
            // A FIFO or socket is noted, never read: reading a FIFO would block.
            tree[name + "|special"] = {};
        } else {
            tree[name] = read_even_if_unreadable(entry.path());
        }
    }
    return tree;
}

}  // namespace krv_test
