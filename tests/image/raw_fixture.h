// Small raw images made in memory for the image tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/raw_sector_builder.h"
#include "image/sector.h"
#include "support/memory_disc.h"

namespace raw_fixture {

using Bytes = std::vector<uint8_t>;

// A raw sector of logical sector lba: sync, address, mode 2, subheader with the submode,
// user bytes that depend on lba and their position, and codes to match.
inline void fill_sector(uint8_t* raw, uint32_t lba, uint8_t submode = 0x08) {
    uint8_t user[raw_sector::user_size];
    for (std::size_t i = 0; i < raw_sector::user_size; ++i) {
        user[i] = static_cast<uint8_t>(lba * 31 + i * 7 + (i >> 8));
    }
    build_raw_sector(raw, lba, user, submode);
}

inline Bytes make_image(std::size_t sectors, uint8_t submode = 0x08) {
    Bytes image(sectors * raw_sector::size);
    for (std::size_t n = 0; n < sectors; ++n) {
        fill_sector(image.data() + n * raw_sector::size, static_cast<uint32_t>(n), submode);
    }
    return image;
}

// The user bytes of sectors [first, first + count) as read_sectors gives them.
inline Bytes user_bytes(const Bytes& image, std::size_t first, std::size_t count) {
    Bytes out;
    for (std::size_t n = first; n < first + count; ++n) {
        const auto* begin = image.data() + n * raw_sector::size + raw_sector::user_offset;
        out.insert(out.end(), begin, begin + raw_sector::user_size);
    }
    return out;
}

// A disc in memory that counts the reads made through it.
class Counting_disc : public Memory_disc {
  public:
    explicit Counting_disc(const Bytes& bytes) : Memory_disc(bytes) {}

    bool read_at(uint64_t offset, std::span<uint8_t> out) const override {
        ++reads;
        return Memory_disc::read_at(offset, out);
    }

    mutable int reads = 0;
};

// The bytes as an image file in a folder of its own, opened for writing as a job in place
// opens it; bytes() reads the file back.
class File_disc {
  public:
    explicit File_disc(const Bytes& bytes) : path_(folder_ / "disc.bin") {
        krv_test::write_file_bytes(path_, bytes);
        disc_ = std::make_unique<Disc_file_on_disk>(path_.string(), Open_mode::read_write);
    }
    Disc_file_on_disk& disc() { return *disc_; }
    Bytes bytes() const { return krv_test::read_file_bytes(path_); }

  private:
    krv_test::Temp_folder folder_;
    std::filesystem::path path_;
    std::unique_ptr<Disc_file_on_disk> disc_;
};

}  // namespace raw_fixture
