#include "image/undo_journal.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "files/crc32.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "image/image_errors.h"
#include "image/paths.h"

namespace {

void put_le(std::vector<uint8_t>& out, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

uint64_t get_le(const uint8_t* in, std::size_t bytes) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value |= uint64_t{in[i]} << (8 * i);
    }
    return value;
}

uint32_t crc_of(std::span<const uint8_t> bytes) {
    return crc32_of(bytes);
}

bool starts_with(std::span<const uint8_t> bytes, const char* magic) {
    return bytes.size() >= undo_layout::magic_size &&
           std::memcmp(bytes.data(), magic, undo_layout::magic_size) == 0;
}

// A journal, whole or cut while it was written: the magic of either layout, or the start of it.
bool looks_like_journal(std::span<const uint8_t> bytes) {
    using namespace undo_layout;
    const std::size_t compared = std::min(bytes.size(), magic_size);
    return !bytes.empty() && (std::memcmp(bytes.data(), magic, compared) == 0 ||
                              std::memcmp(bytes.data(), earlier_magic, compared) == 0);
}

// The file a journal of the current layout was written for, from its header alone.
std::optional<File_identity> recorded_identity(const std::filesystem::path& journal) {
    using namespace undo_layout;
    const File_handle file = open_existing(journal, Open_mode::read);
    std::vector<uint8_t> header(header_size);
    if (!file.is_open() || !file.read_at(0, header) || !starts_with(header, magic)) {
        return std::nullopt;
    }
    return File_identity{get_le(header.data() + device_offset, u64_size),
                         get_le(header.data() + file_number_offset, u64_size)};
}

// The journals of the image: the one at its own name, then those that record the same file
// under another name in that folder (a job through a hard link), in the order of their names.
std::vector<std::filesystem::path> journals_of(const std::string& image_path,
                                               const std::optional<File_identity>& identity) {
    namespace fs = std::filesystem;
    const fs::path own = undo_journal_path(image_path);
    std::vector<fs::path> found;
    std::error_code error;
    if (fs::exists(fs::symlink_status(own, error))) {
        found.push_back(own);
    }
    if (!identity) {
        return found;
    }
    const fs::path folder = own.parent_path().empty() ? fs::path(".") : own.parent_path();
    std::vector<fs::path> others;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = utf8_text(it->path().filename());
        std::error_code ignored;
        if (!name.ends_with(undo_layout::suffix) || it->path().filename() == own.filename() ||
            !it->is_regular_file(ignored) || it->is_symlink(ignored)) {
            continue;
        }
        if (recorded_identity(it->path()) == identity) {
            others.push_back(it->path());
        }
    }
    std::sort(others.begin(), others.end());
    found.insert(found.end(), others.begin(), others.end());
    return found;
}

// Plays back one journal of the locked image; true when it did.
bool play_back_one(const std::filesystem::path& journal_path, const File_handle& locked_image,
                   bool writable, const std::string& shown) {
    const std::optional<File_bytes> bytes = read_file_if_present(journal_path);
    if (!bytes) {
        return false;
    }
    // Someone's log or notes under that name: never ours to delete.
    if (!bytes->empty() && !looks_like_journal(*bytes)) {
        throw std::runtime_error(journal_in_the_way_message(utf8_text(journal_path), shown));
    }
    const std::optional<Undo_journal> journal = decode_undo_journal(*bytes);
    if (!journal) {
        // Cut while it was written: the image was not touched yet.
        remove_name(journal_path);
        sync_folder(journal_path.parent_path());
        return false;
    }
    if (!journal_fits_image(*journal, locked_image)) {
        throw std::runtime_error(journal_mismatch_message(utf8_text(journal_path), shown));
    }
    if (!writable) {
        throw std::runtime_error(make_image_writable_message(shown));
    }
    if (!put_back(locked_image, *journal)) {
        throw std::runtime_error(cannot_write_image_message(shown));
    }
    if (!remove_name(journal_path) || !sync_folder(journal_path.parent_path())) {
        throw std::runtime_error(cannot_write_file_message(utf8_text(journal_path)));
    }
    return true;
}

}  // namespace

uint32_t undo_crc(std::span<const uint8_t> bytes) {
    return crc_of(bytes);
}

std::filesystem::path undo_journal_path(const std::string& image_path) {
    const std::filesystem::path given = path_from_utf8(image_path);
    std::error_code error;
    std::filesystem::path real = std::filesystem::weakly_canonical(given, error);
    if (error || real.empty()) {
        real = given;
    }
    real += undo_layout::suffix;
    return real;
}

Undo_journal undo_journal_for(uint64_t image_size, const File_identity& identity,
                              const std::vector<Raw_run>& runs) {
    Undo_journal journal;
    journal.image_size = image_size;
    journal.identity = identity;
    for (const Raw_run& run : runs) {
        journal.runs.push_back({run.offset, run.before, undo_crc(run.after)});
    }
    return journal;
}

std::vector<uint8_t> encode_undo_journal(const Undo_journal& journal) {
    using namespace undo_layout;
    const bool current = journal.identity.has_value();
    const char* chosen = current ? magic : earlier_magic;
    std::vector<uint8_t> out(chosen, chosen + magic_size);
    put_le(out, journal.image_size, u64_size);
    if (current) {
        put_le(out, journal.identity->device, u64_size);
        put_le(out, journal.identity->file_number, u64_size);
    }
    put_le(out, journal.runs.size(), u32_size);
    for (const Undo_run& run : journal.runs) {
        put_le(out, run.offset, u64_size);
        put_le(out, run.bytes.size(), u32_size);
        if (current) {
            put_le(out, run.new_crc, u32_size);
        }
        out.insert(out.end(), run.bytes.begin(), run.bytes.end());
    }
    put_le(out, crc_of(out), crc_size);
    return out;
}

std::optional<Undo_journal> decode_undo_journal(std::span<const uint8_t> bytes) {
    using namespace undo_layout;
    const bool current = starts_with(bytes, magic);
    if (!current && !starts_with(bytes, earlier_magic)) {
        return std::nullopt;
    }
    const std::size_t header = current ? header_size : earlier_header_size;
    const std::size_t run_header = current ? run_header_size : earlier_run_header_size;
    if (bytes.size() < header + crc_size) {
        return std::nullopt;
    }
    const std::size_t body = bytes.size() - crc_size;
    if (crc_of(bytes.first(body)) != get_le(bytes.data() + body, crc_size)) {
        return std::nullopt;
    }
    Undo_journal journal;
    journal.image_size = get_le(bytes.data() + image_size_offset, u64_size);
    if (current) {
        journal.identity = File_identity{get_le(bytes.data() + device_offset, u64_size),
                                         get_le(bytes.data() + file_number_offset, u64_size)};
    }
    const uint64_t runs =
        get_le(bytes.data() + (current ? run_count_offset : earlier_run_count_offset), u32_size);
    std::size_t at = header;
    for (uint64_t i = 0; i < runs; ++i) {
        if (body - at < run_header) {
            return std::nullopt;
        }
        Undo_run run;
        run.offset = get_le(bytes.data() + at + run_offset_field, u64_size);
        const uint64_t length = get_le(bytes.data() + at + run_length_field, u32_size);
        if (current) {
            run.new_crc =
                static_cast<uint32_t>(get_le(bytes.data() + at + run_new_crc_field, u32_size));
        }
        at += run_header;
        if (body - at < length) {
            return std::nullopt;
        }
        run.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        journal.runs.push_back(std::move(run));
    }
    if (at != body) {
        return std::nullopt;
    }
    return journal;
}

bool journal_fits_image(const Undo_journal& journal, const File_handle& image) {
    const int64_t size = image.size();
    if (size < 0 || static_cast<uint64_t>(size) != journal.image_size) {
        return false;
    }
    for (const Undo_run& run : journal.runs) {
        if (run.offset > journal.image_size || run.bytes.size() > journal.image_size - run.offset) {
            return false;
        }
    }
    if (!journal.identity) {
        return true;
    }
    // What an interrupted job leaves: each run whole before or whole after its write.
    std::vector<uint8_t> now;
    for (const Undo_run& run : journal.runs) {
        now.resize(run.bytes.size());
        if (!image.read_at(run.offset, now) || (now != run.bytes && undo_crc(now) != run.new_crc)) {
            return false;
        }
    }
    return true;
}

bool put_back(const File_handle& image, const Undo_journal& journal) {
    for (const Undo_run& run : journal.runs) {
        if (!image.write_at(run.offset, run.bytes)) {
            return false;
        }
    }
    return image.sync();
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const File_handle& locked_image, bool writable,
                                                  const std::string& shown) {
    const std::string& named = shown.empty() ? image_path : shown;
    bool played = false;
    for (const auto& journal : journals_of(image_path, file_identity(locked_image.fd()))) {
        played = play_back_one(journal, locked_image, writable, named) || played;
    }
    if (!played) {
        return std::nullopt;
    }
    return image_put_back_message(named);
}

std::optional<std::string> play_back_undo_journal(const std::string& image_path,
                                                  const std::string& shown) {
    const std::filesystem::path image = path_from_utf8(image_path);
    if (journals_of(image_path, file_identity(image)).empty()) {
        return std::nullopt;
    }
    const std::string& named = shown.empty() ? image_path : shown;
    refuse_special_file(image);
    bool writable = true;
    File_handle handle = open_existing(image, Open_mode::read_write);
    if (!handle.is_open()) {
        writable = false;
        handle = open_existing(image, Open_mode::read);
    }
    if (!handle.is_open()) {
        throw std::runtime_error(unless_held(image, image_path, cannot_open_message(image_path)));
    }
    // A job that is still running owns its journal.
    if (!try_lock(handle, Lock_kind::exclusive)) {
        throw std::runtime_error(image_in_use_message(named));
    }
    return play_back_undo_journal(image_path, handle, writable, shown);
}
