#include "jobs/data_checksum.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

uint32_t data_checksum(std::vector<Written_bytes> files) {
    std::sort(files.begin(), files.end(),
              [](const Written_bytes& a, const Written_bytes& b) { return a.name < b.name; });
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const auto& file : files) {
        // crc32 takes at most a uInt at a time.
        std::span<const uint8_t> rest = file.bytes;
        while (!rest.empty()) {
            const std::size_t chunk = std::min<std::size_t>(rest.size(), 1u << 30);
            crc = crc32(crc, rest.data(), static_cast<uInt>(chunk));
            rest = rest.subspan(chunk);
        }
    }
    return static_cast<uint32_t>(crc);
}

uint32_t models_checksum(const Models_map& models) {
    std::vector<Written_bytes> files;
    for (const auto& [key, model] : models) {
        files.push_back({model->file_name(), {model->buffer.get(), model->size}});
    }
    return data_checksum(std::move(files));
}

std::string checksum_text(uint32_t checksum) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(checksum));
    return text;
}
