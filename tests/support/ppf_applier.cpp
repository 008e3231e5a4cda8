#include "support/ppf_applier.h"

#include <cstring>
#include <stdexcept>

namespace krv_test {

namespace {

// PPF 3.0: "PPF30", the method (2), a 50-byte description, then image type, block check, undo
// flag and one unused byte; a 1024-byte block follows when the block check is on. Each record
// is an 8-byte little-endian offset, a length byte and the bytes (and as many undo bytes).
constexpr std::size_t header_bytes = 60;
constexpr std::size_t check_block_bytes = 1024;

uint8_t byte_at(const std::vector<uint8_t>& patch, std::size_t at) {
    if (at >= patch.size()) {
        throw std::runtime_error("PPF: cut short at byte " + std::to_string(at));
    }
    return patch[at];
}

}  // namespace

Ppf_file read_ppf(const std::vector<uint8_t>& patch) {
    if (patch.size() < header_bytes || std::memcmp(patch.data(), "PPF30", 5) != 0) {
        throw std::runtime_error("PPF: no PPF30 header");
    }
    if (patch[5] != 2) {
        throw std::runtime_error("PPF: method " + std::to_string(patch[5]) + ", not 2");
    }
    Ppf_file file;
    file.description.assign(reinterpret_cast<const char*>(patch.data()) + 6, 50);
    file.image_type = patch[56];
    file.block_check = patch[57];
    file.undo_data = patch[58];
    std::size_t at = header_bytes + (file.block_check != 0 ? check_block_bytes : 0);
    while (at < patch.size()) {
        Ppf_record record;
        for (int i = 7; i >= 0; --i) {
            record.offset = (record.offset << 8) | byte_at(patch, at + static_cast<std::size_t>(i));
        }
        const std::size_t length = byte_at(patch, at + 8);
        at += 9;
        for (std::size_t i = 0; i < length; ++i) {
            record.bytes.push_back(byte_at(patch, at + i));
        }
        at += length * (file.undo_data != 0 ? 2 : 1);
        file.records.push_back(std::move(record));
    }
    return file;
}

void apply_ppf(std::vector<uint8_t>& image, const std::vector<uint8_t>& patch) {
    for (const Ppf_record& record : read_ppf(patch).records) {
        if (record.offset + record.bytes.size() > image.size()) {
            throw std::runtime_error("PPF: record at " + std::to_string(record.offset) +
                                     " reaches past the image");
        }
        std::copy(record.bytes.begin(), record.bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(record.offset));
    }
}

}  // namespace krv_test
