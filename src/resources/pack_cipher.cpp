/*
 * Applies the pack's byte cipher to buffers in memory and to whole files. The file versions read
 * everything, transform it and then write, so a failed read leaves the destination untouched.
 */
#include "resources/pack_cipher.h"

#include <algorithm>
#include <iterator>

#include "resources/file_bytes.h"

namespace pack_cipher {

static_assert(xor_mask != 0 && offset != 0);

// Works in place, byte by byte: 0x50 XOR 0xA5 is 0xF5, and adding 0x3B wraps to 0x30. Deciphering
// subtracts first and then applies the XOR.
void encipher_all(std::vector<uint8_t>& bytes) {
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), encipher);
}

void decipher_all(std::vector<uint8_t>& bytes) {
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), decipher);
}

}  // namespace pack_cipher

void decrypt2(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    // A pack that cannot be read gives no bytes; the archive then reports it as broken.
    std::vector<uint8_t> bytes;
    try {
        bytes = read_file_bytes(path);
    } catch (const std::runtime_error&) {
        return;
    }
    // Appends after what out already holds, and is reached only once the whole file has been read.
    std::transform(bytes.begin(), bytes.end(), std::back_inserter(out), pack_cipher::decipher);
}

void encrypt(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::vector<uint8_t> bytes = read_file_bytes(source);
    pack_cipher::encipher_all(bytes);
    write_file_bytes(destination, bytes);
}

void decrypt(const std::filesystem::path& source, const std::filesystem::path& destination) {
    std::vector<uint8_t> bytes = read_file_bytes(source);
    pack_cipher::decipher_all(bytes);
    write_file_bytes(destination, bytes);
}

void decrypt() {
    decrypt("b.zip", "c.zip");
}
