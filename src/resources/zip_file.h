// A zip archive held in memory, read with libzip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

struct zip_info {
    std::size_t file_size = 0;  // uncompressed size in bytes
};

struct zip_entry_info {
    std::string name;
    zip_info info;
};

// Entries are looked up by their full name without regard to ASCII letter case.
class zip_file {
  public:
    zip_file();
    ~zip_file();
    zip_file(const zip_file&) = delete;
    zip_file& operator=(const zip_file&) = delete;

    // Opens the archive held in bytes (copied). An archive comment is stripped first.
    // Throws "didn't find end of central directory signature" or "bad zip"; on failure the
    // object holds no archive.
    void load(const std::vector<uint8_t>& bytes);
    // Throws "not found".
    zip_info getinfo(const std::string& name) const;
    // Appends the entry's bytes to the one stream shared by all callers and returns it; its
    // unread part is then exactly this entry once every earlier caller has read its own to
    // the end. Throws "not found" or "file couldn't be read", leaving the stream as it was.
    std::istream& open(const std::string& name);
    // The entry's whole uncompressed bytes, without touching the shared stream.
    std::string read(const std::string& name);
    // Every entry in archive order.
    std::vector<zip_entry_info> entries() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The entry's bytes through open(): its size from getinfo (so "not found" comes before anything
// is allocated), then the tail of that size of the shared stream's unread content, which holds
// even when an earlier caller left some of its own bytes behind. Throws "not found" or "file
// couldn't be read".
std::string take_entry(zip_file& pack, const std::string& name);
