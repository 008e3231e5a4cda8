/*
 * Runs the contents of files, sorted by name, through one running CRC-32; names set the order but
 * are not hashed themselves.
 */
#include "jobs/data_checksum.h"

#include <algorithm>
#include <cstdio>

#include "files/crc32.h"

uint32_t data_checksum(std::vector<Written_bytes> files) {
    std::sort(files.begin(), files.end(),
              [](const Written_bytes& a, const Written_bytes& b) { return a.name < b.name; });
    Crc32 crc;
    for (const auto& file : files) {
        crc.add(file.bytes);
    }
    return crc.value();
}

uint32_t models_checksum(const Models_map& models) {
    std::vector<Written_bytes> files;
    for (const auto& [key, model] : models) {
        // The span borrows the model's buffer, so models must outlive the data_checksum call.
        files.push_back({model->file_name(), {model->buffer.get(), model->size}});
    }
    return data_checksum(std::move(files));
}

std::string checksum_text(uint32_t checksum) {
    // Eight digits and the terminating null.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(checksum));
    return text;
}
