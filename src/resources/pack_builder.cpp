/*
 * Turns a folder into an enciphered zip pack, wholly in memory until the final write. The folder
 * walk yields entries sorted by name, libzip deflates them into a memory buffer, and the bytes
 * read back from it are enciphered and written out. Sorted names and fixed times, modes and
 * compression level keep directory order and file dates out of the result.
 */
#include "resources/pack_builder.h"

#include <zip.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <system_error>

#include "resources/file_bytes.h"
#include "resources/pack_cipher.h"

namespace {

constexpr int deflate_level = 9;
constexpr zip_uint32_t regular_file_mode = 0100644;  // rw-r--r--
// On Unix hosts the file mode sits in the upper 16 bits of the zip external attributes.
constexpr int unix_mode_shift = 16;
// Every entry carries 2000-01-01 12:00:00 as MS-DOS time and date, written as such so that
// no time zone enters the bytes.
constexpr zip_uint16_t dos_year_base = 1980;
// The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0: 20 * 512 + 32 + 1
// = 10273.
constexpr zip_uint16_t stamp_date = (2000 - dos_year_base) << 9 | 1 << 5 | 1;
constexpr zip_uint16_t stamp_time = 12 << 11;

[[noreturn]] void throw_zip_error(const std::string& what, zip_error_t* error) {
    // The text is copied before zip_error_fini, which may release the string it came from.
    std::string message = what + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    throw std::runtime_error(message);
}

void add_entry(zip_t* archive, const Zip_entry& entry) {
    // The last argument 0 leaves the buffer with the caller: libzip keeps a pointer to
    // entry.bytes, so the entries must stay alive and unchanged until zip_close has run.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (source == nullptr) {
        throw_zip_error("Cannot add " + entry.name, zip_get_error(archive));
    }
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds, so a failed add has to
        // free it here.
        zip_source_free(source);
        throw_zip_error("Cannot add " + entry.name, zip_get_error(archive));
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, deflate_level) != 0 ||
        zip_file_set_dostime(archive, at, stamp_time, stamp_date, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                         regular_file_mode << unix_mode_shift) != 0) {
        throw_zip_error("Cannot add " + entry.name, zip_get_error(archive));
    }
}

std::vector<uint8_t> read_source(zip_source_t* source) {
    zip_stat_t stat;
    if (zip_source_open(source) != 0) {
        throw_zip_error("Cannot read the archive", zip_source_error(source));
    }
    std::vector<uint8_t> bytes;
    if (zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0) {
        bytes.resize(stat.size);
    }
    const zip_int64_t got = zip_source_read(source, bytes.data(), bytes.size());
    // Closed before the result is checked, so a short or failed read also leaves the source
    // closed.
    zip_source_close(source);
    if (got != static_cast<zip_int64_t>(bytes.size())) {
        throw std::runtime_error("Cannot read the archive");
    }
    return bytes;
}

// UTF-8 with '/' separators, as zip entry names are stored.
std::string entry_name(const std::filesystem::path& relative) {
    const std::u8string name = relative.generic_u8string();
    // Copies the UTF-8 bytes one by one from char8_t to char, without conversion to a local code
    // page.
    return std::string(name.begin(), name.end());
}

}  // namespace

std::vector<uint8_t> make_zip(const std::vector<Zip_entry>& entries) {
    // libzip writes no archive when there are no entries, so there would be nothing to read back.
    if (entries.empty()) {
        throw std::runtime_error("A zip archive needs at least one entry");
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (target == nullptr) {
        throw_zip_error("Cannot make the archive", &error);
    }
    zip_source_keep(target);  // outlives zip_close, which writes into it
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_source_free(target);
        throw_zip_error("Cannot make the archive", &error);
    }
    zip_error_fini(&error);

    try {
        for (const Zip_entry& entry : entries) {
            add_entry(archive, entry);
        }
        // Compression happens here rather than in add_entry. On success the archive handle is gone
        // and must not be discarded.
        if (zip_close(archive) != 0) {
            throw_zip_error("Cannot write the archive", zip_get_error(archive));
        }
    } catch (...) {
        // A failed zip_close leaves the archive open, so this handler covers both a failed add and
        // a failed close. Discarding drops the archive's hold on target; the next line drops the
        // one kept above.
        zip_discard(archive);
        zip_source_free(target);
        throw;
    }
    try {
        std::vector<uint8_t> bytes = read_source(target);
        zip_source_free(target);
        return bytes;
    } catch (...) {
        zip_source_free(target);
        throw;
    }
}

std::vector<Zip_entry> folder_entries(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code overload does not throw, so a missing folder also ends in the message below.
    if (!std::filesystem::is_directory(folder, error)) {
        throw std::runtime_error("Not a folder: " + folder.string());
    }
    std::map<std::string, std::filesystem::path> files;  // sorted by entry name
    auto walk = std::filesystem::recursive_directory_iterator(folder);
    for (auto it = walk; it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf.front() == '.') {
            if (it->is_directory()) {
                // Skipping the entry alone would still descend into it; this leaves out the whole
                // subtree.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file()) {
            files.emplace(entry_name(std::filesystem::relative(it->path(), folder)), it->path());
        }
    }

    std::map<std::string, std::string> folded;  // case-folded name -> name
    std::vector<Zip_entry> entries;
    for (const auto& [name, path] : files) {
        std::string key = name;
        // Folds A to Z and nothing else, so names that differ in the case of an accented letter
        // count as distinct.
        std::transform(key.begin(), key.end(), key.begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        // Art/A.png and art/a.png both fold to art/a.png; the second insert fails, and clash
        // points at the first name.
        const auto [clash, fresh] = folded.emplace(key, name);
        if (!fresh) {
            throw std::runtime_error("Entry names differ only in letter case: " + clash->second +
                                     ", " + name);
        }
        entries.push_back(Zip_entry{name, read_file_bytes(path)});
    }
    return entries;
}

void build_pack(const std::filesystem::path& folder, const std::filesystem::path& destination) {
    const std::vector<Zip_entry> entries = folder_entries(folder);
    if (entries.empty()) {
        throw std::runtime_error("Nothing to pack in: " + folder.string());
    }
    std::vector<uint8_t> bytes = make_zip(entries);
    // Enciphering comes after deflating, as enciphered data must be undone before a zip reader can
    // open it.
    pack_cipher::encipher_all(bytes);
    write_file_bytes(destination, bytes);
}
