// The byte cipher of the resource pack and the file-level operations built on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pack_cipher {
// enciphered = ((plain XOR xor_mask) + offset) mod 256; both non-zero.
inline constexpr uint8_t xor_mask = 0xA5;
inline constexpr uint8_t offset = 0x3B;

constexpr uint8_t encipher(uint8_t plain) {
    return static_cast<uint8_t>((plain ^ xor_mask) + offset);
}
constexpr uint8_t decipher(uint8_t enciphered) {
    return static_cast<uint8_t>(static_cast<uint8_t>(enciphered - offset) ^ xor_mask);
}

void encipher_all(std::vector<uint8_t>& bytes);
void decipher_all(std::vector<uint8_t>& bytes);
}  // namespace pack_cipher

// Appends the deciphered bytes of the file at path; a missing or unreadable file adds nothing.
void decrypt2(const std::filesystem::path& path, std::vector<uint8_t>& out);
// Enciphers source into destination (created or truncated). Throws std::runtime_error
// "Cannot open the file: " + path when a file cannot be opened or written.
void encrypt(const std::filesystem::path& source, const std::filesystem::path& destination);
// Deciphers source into destination; same failures as encrypt.
void decrypt(const std::filesystem::path& source, const std::filesystem::path& destination);
// Deciphers b.zip into c.zip in the working directory.
void decrypt();
