#include "resources/pack_cipher.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "resources/file_bytes.h"

namespace pack_cipher {

static_assert(xor_mask != 0 && offset != 0);

void encipher_all(std::vector<uint8_t>& bytes) {
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), encipher);
}

void decipher_all(std::vector<uint8_t>& bytes) {
    std::transform(bytes.begin(), bytes.end(), bytes.begin(), decipher);
}

}  // namespace pack_cipher

void decrypt2(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    // Unformatted byte iteration: whitespace bytes are data like any other.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return;
    }
    std::transform(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(),
                   std::back_inserter(out),
                   [](char byte) { return pack_cipher::decipher(static_cast<uint8_t>(byte)); });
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
