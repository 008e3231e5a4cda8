// File and folder contents for the core tests: bytes, text, lines and whole-tree snapshots.
//
//   auto bytes = krv_test::read_file_bytes(path);
//   const krv_test::Tree before = krv_test::snapshot(folder);   // ... job ...
//   EXPECT_EQ(krv_test::snapshot(folder), before);
//
// Reading and writing throw std::runtime_error naming the path when they cannot do their job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace krv_test {

using Bytes = std::vector<uint8_t>;

Bytes read_file_bytes(const std::filesystem::path& path);
// Creates or replaces the file; missing folders above it are created first.
void write_file_bytes(const std::filesystem::path& path, const Bytes& bytes);

// Byte for byte, without newline translation.
std::string read_file_text(const std::filesystem::path& path);
void write_file_text(const std::filesystem::path& path, const std::string& text);

// The lines of a text, without their '\n'; a last line without '\n' counts as well.
std::vector<std::string> lines_of(const std::string& text);

// Every file and folder below a root with its bytes, keyed by the relative path with '/'
// separators; folders are keyed with a trailing '/' and map to no bytes, FIFOs and sockets with
// a trailing "|special" (never read).
using Tree = std::map<std::string, Bytes>;

// Files without read rights are read all the same (their rights are put back), so a case that
// takes the rights away can still show that the job left the file alone.
Tree snapshot(const std::filesystem::path& root);

}  // namespace krv_test
