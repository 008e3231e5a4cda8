// The enciphered resource pack that carries the window's layouts, icon and pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

struct zip_info {
    std::size_t file_size = 0;  // uncompressed size in bytes
};

// A zip archive held in memory; entries are looked up without regard to ASCII letter case.
class zip_file {
public:
    zip_file();
    ~zip_file();
    zip_file(const zip_file&) = delete;
    zip_file& operator=(const zip_file&) = delete;

    // Opens the archive held in bytes. Throws "didn't find end of central directory
    // signature" or "bad zip".
    void load(const std::vector<uint8_t>& bytes);
    // Throws "not found".
    zip_info getinfo(const std::string& name) const;
    // The entry's bytes appended to the shared stream; throws "not found" or
    // "file couldn't be read".
    std::istream& open(const std::string& name);
    // Convenience: the entry's whole uncompressed bytes.
    std::string read(const std::string& name);
    std::vector<std::string> names() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Resource {
public:
    // The pack, deciphered and opened on first use from Resources/randomizer.dat next to
    // the executable, else in the working directory. Throws the pack's messages.
    static zip_file* get_instane();
    // Where the pack is looked up; settable before the first call (tests).
    static std::filesystem::path pack_path();

private:
    static zip_file* instance;
};

namespace pack_cipher {
uint8_t encipher(uint8_t plain);
uint8_t decipher(uint8_t enciphered);
}  // namespace pack_cipher

// Appends the deciphered bytes of the file at path; a missing file adds nothing.
void decrypt2(const std::filesystem::path& path, std::vector<uint8_t>& out);
// Enciphers source into destination. Throws std::runtime_error when a file cannot be opened.
void encrypt(const std::filesystem::path& source, const std::filesystem::path& destination);
// Deciphers b.zip into c.zip in the working directory.
void decrypt();
