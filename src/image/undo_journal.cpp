/*
 * Serialises the old bytes of image runs into a journal and writes such bytes back into an image.
 * The play_back_undo_journal overload that takes only a path opens and locks the image, then hands
 * it to the other, which reads and decodes the journal, checks the image size, restores the runs
 * and deletes the journal last. That order matters: until the restored bytes are synced, the
 * journal is the copy they come from.
 */
#include "image/undo_journal.h"

#include <cstring>
#include <stdexcept>

#include "files/crc32.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"

namespace {

// Lowest byte first: 0x0102 in 4 bytes is written as 02 01 00 00. Bits that do not fit in the
// given number of bytes are dropped.
void put_le(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t get_le(const uint8_t* in, std::size_t bytes) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        // The byte is widened before the shift, because shifts of up to 56 bits would not fit the
        // int it would otherwise become.
        value |= uint64_t{in[i]} << (8 * i);
    }
    return value;
}

uint32_t crc_of(std::span<const uint8_t> bytes) {
    return crc32_of(bytes);
}

}  // namespace

std::filesystem::path undo_journal_path(const std::string& image_path) {
    return path_from_utf8(image_path + undo_layout::suffix);
}

std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal) {
    std::vector<uint8_t> out(undo_layout::magic, undo_layout::magic + undo_layout::magic_size);
    using namespace undo_layout;
    put_le(out, journal.image_size, u64_size);
    put_le(out, journal.runs.size(), u32_size);
    for (const Undo_run& run : journal.runs) {
        put_le(out, run.offset, u64_size);
        put_le(out, run.bytes.size(), u32_size);
        out.insert(out.end(), run.bytes.begin(), run.bytes.end());
    }
    // The CRC is computed before put_le appends anything, so it covers all bytes ahead of itself
    // and not its own.
    put_le(out, crc_of(out), crc_size);
    return out;
}

std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes) {
    using namespace undo_layout;
    // The length test guards the memcmp and the fixed-offset reads below, and guarantees that body
    // is at least header_size.
    if (bytes.size() < header_size + crc_size ||
        std::memcmp(bytes.data(), magic, magic_size) != 0) {
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - crc_size;
    // Checked before the counts and lengths are used, so a damaged journal is dropped as a whole.
    if (crc_of(bytes.first(body)) != get_le(bytes.data() + body, crc_size)) {
        return std::nullopt;
    }
    Undo_journal journal;
    journal.image_size = get_le(bytes.data() + image_size_offset, u64_size);
    const uint64_t runs = get_le(bytes.data() + run_count_offset, u32_size);
    std::size_t at = header_size;
    for (uint64_t i = 0; i < runs; ++i) {
        // at never passes body, so this subtraction cannot wrap. Comparing what is left, here and
        // for length below, also avoids a sum that could overflow.
        if (body - at < run_header_size) {
            return std::nullopt;
        }
        Undo_run run;
        run.offset = get_le(bytes.data() + at + run_offset_field, u64_size);
        const uint64_t length = get_le(bytes.data() + at + run_length_field, u32_size);
        at += run_header_size;
        if (body - at < length) {
            return std::nullopt;
        }
        run.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        journal.runs.push_back(std::move(run));
    }
    // Bytes left over between the last run and the CRC make the journal invalid too.
    if (at != body) {
        return std::nullopt;
    }
    return journal;
}

bool put_back(const File_handle& image, const Undo_journal& journal) {
    for (const Undo_run& run : journal.runs) {
        // Stops at the first failed write, leaving earlier runs restored. Running it again is
        // harmless, as it writes the same bytes to the same places.
        if (!image.write_at(run.offset, run.bytes)) {
            return false;
        }
    }
    return image.sync();
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable) {
    const std::filesystem::path journal_path = undo_journal_path(image_path);
    const std::optional<File_bytes> bytes = read_file_if_present(journal_path);
    if (!bytes) {
        return std::nullopt;
    }
    const std::optional<Undo_journal> journal = decode_undo_journal(*bytes);
    if (!journal) {
        // Cut while it was written: the image was not touched yet.
        remove_name(journal_path);
        sync_folder(journal_path.parent_path());
        return std::nullopt;
    }
    // A negative size is ruled out before the cast, which would turn it into a huge number. On a
    // mismatch the journal stays on disk.
    if (locked_image.size() < 0 ||
        static_cast<uint64_t>(locked_image.size()) != journal->image_size) {
        throw std::runtime_error(journal_mismatch_message(utf8_text(journal_path), image_path));
    }
    // Tested only once a valid journal is found, so a read-only image without one passes without
    // complaint.
    if (!writable) {
        throw std::runtime_error(make_image_writable_message(image_path));
    }
    if (!put_back(locked_image, *journal)) {
        throw std::runtime_error(cannot_write_image_message(image_path));
    }
    // Reached only after put_back has synced the image. If deletion fails, the image is already
    // restored, but the caller gets an error instead of the notice.
    if (!remove_name(journal_path) || !sync_folder(journal_path.parent_path())) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(journal_path)));
    }
    return image_put_back_message(image_path);
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path) {
    std::error_code error;
    // symlink_status looks at the name itself, so a dangling link still counts as present. Without
    // a journal the image is not even opened.
    if (!std::filesystem::exists(
            std::filesystem::symlink_status(undo_journal_path(image_path), error))) {
        return std::nullopt;
    }
    const std::filesystem::path image = path_from_utf8(image_path);
    refuse_special_file(image);
    // Falling back to read-only lets the other overload ask for a writable image instead of
    // reporting here that it cannot be opened.
    bool writable = true;
    File_handle handle = open_existing(image, Open_mode::read_write);
    if (!handle.is_open()) {
        writable = false;
        handle = open_existing(image, Open_mode::read);
    }
    if (!handle.is_open()) {
        throw std::runtime_error(cannot_open_message(image_path));
    }
    // A job that is still running owns its journal.
    if (!try_lock(handle, Lock_kind::exclusive)) {
        throw std::runtime_error(image_in_use_message(image_path));
    }
    // The journal is read only now, under the lock; if it has vanished since the check above, the
    // result is simply nothing.
    return play_back_undo_journal(image_path, handle, writable);
}
