/*
 * Ties a path to an open handle and a length read once at opening; transfers, syncs and locks then
 * go straight to the handle.
 */
#include "image/disc_file_on_disk.h"

#include <stdexcept>

#include "files/file_messages.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"

Disc_file_on_disk::Disc_file_on_disk(const std::string& path, Open_mode mode) : path_(path) {
    const std::filesystem::path file = path_from_utf8(path);
    refuse_special_file(file);
    handle_ = open_existing(file, mode);
    if (!handle_.is_open()) {
        throw std::runtime_error(unless_held(file, path, cannot_open_message(path)));
    }
    const int64_t size = handle_.size();
    // Tested before the cast, which would turn a negative result into a huge unsigned length.
    if (size < 0) {
        throw std::runtime_error(cannot_read_image_message(path));
    }
    size_ = static_cast<uint64_t>(size);
}

bool Disc_file_on_disk::read_at(uint64_t offset, std::span<uint8_t> out) const {
    return handle_.read_at(offset, out);
}

bool Disc_file_on_disk::write_at(uint64_t offset, std::span<const uint8_t> in) {
    return handle_.write_at(offset, in);
}

bool Disc_file_on_disk::sync() {
    return handle_.sync();
}

bool Disc_file_on_disk::try_lock(Lock_kind kind) {
    // The leading :: is needed: a bare try_lock would find this member, which takes one argument,
    // and not the free function.
    return ::try_lock(handle_, kind);
}
