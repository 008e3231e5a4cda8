#include "resources/zip_file.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::array<uint8_t, 4> end_record_signature = {'P', 'K', 5, 6};
constexpr std::size_t end_record_size = 22;
constexpr std::size_t comment_length_offset = 20;  // two bytes, little-endian

uint16_t comment_length_at(const std::vector<uint8_t>& buffer, std::size_t record) {
    const std::size_t at = record + comment_length_offset;
    return static_cast<uint16_t>(buffer[at] | buffer[at + 1] << 8);
}

// The end record is found by scanning backwards for its signature. A comment may itself hold
// the signature, so the record whose announced comment ends the buffer is preferred; without
// one, the last signature stands.
std::size_t find_end_record(const std::vector<uint8_t>& buffer) {
    constexpr std::size_t none = SIZE_MAX;
    std::size_t last = none;
    const std::size_t signature_size = end_record_signature.size();
    for (std::size_t end = buffer.size(); end >= signature_size; --end) {
        const std::size_t at = end - signature_size;
        if (!std::equal(end_record_signature.begin(), end_record_signature.end(),
                        buffer.begin() + static_cast<std::ptrdiff_t>(at))) {
            continue;
        }
        if (last == none) {
            last = at;
        }
        if (buffer.size() - at >= end_record_size &&
            at + end_record_size + comment_length_at(buffer, at) == buffer.size()) {
            return at;
        }
    }
    if (last == none) {
        throw std::runtime_error("didn't find end of central directory signature");
    }
    return last;
}

// Drops an archive comment so that the end record is the last thing in the buffer.
void strip_comment(std::vector<uint8_t>& buffer) {
    const std::size_t record = find_end_record(buffer);
    if (buffer.size() - record < end_record_size) {
        return;  // a cut record: the zip reader refuses it
    }
    if (comment_length_at(buffer, record) != 0) {
        buffer.resize(record + end_record_size);
        buffer[record + comment_length_offset] = 0;
        buffer[record + comment_length_offset + 1] = 0;
    }
}

[[noreturn]] void throw_not_found() {
    throw std::runtime_error("not found");
}
[[noreturn]] void throw_unreadable() {
    throw std::runtime_error("file couldn't be read");
}

}  // namespace

struct zip_file::Impl {
    std::vector<uint8_t> buffer;
    zip_t* archive = nullptr;
    std::istringstream shared;

    ~Impl() { close(); }

    void close() {
        if (archive != nullptr) {
            zip_discard(archive);
            archive = nullptr;
        }
        buffer.clear();
    }

    zip_uint64_t locate(const std::string& name) const {
        if (archive == nullptr) {
            throw_not_found();
        }
        const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
        if (index < 0) {
            throw_not_found();
        }
        return static_cast<zip_uint64_t>(index);
    }

    zip_uint64_t size_of(zip_uint64_t index) const {
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
            throw_unreadable();
        }
        return stat.size;
    }

    // Reads in chunks up to the end of the data, so a damaged size field cannot make us
    // allocate more than the entry really holds; reaching the end makes libzip check the CRC.
    std::string inflate(zip_uint64_t index) const {
        const zip_uint64_t size = size_of(index);
        zip_file_t* entry = zip_fopen_index(archive, index, 0);
        if (entry == nullptr) {
            throw_unreadable();
        }
        constexpr std::size_t chunk_size = 64 * 1024;
        std::string bytes;
        std::array<char, chunk_size> chunk;
        zip_int64_t got = 0;
        while ((got = zip_fread(entry, chunk.data(), chunk.size())) > 0 && bytes.size() <= size) {
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
        }
        const int closed = zip_fclose(entry);
        if (got != 0 || closed != 0 || bytes.size() != size) {
            throw_unreadable();
        }
        return bytes;
    }
};

zip_file::zip_file() : impl_(std::make_unique<Impl>()) {}
zip_file::~zip_file() = default;

void zip_file::load(const std::vector<uint8_t>& bytes) {
    impl_->close();
    std::vector<uint8_t> buffer = bytes;
    // libzip would open an empty buffer as an empty archive; the pack must not be empty.
    if (buffer.empty()) {
        throw std::runtime_error("bad zip");
    }
    strip_comment(buffer);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(buffer.data(), buffer.size(), 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (archive == nullptr) {
        if (source != nullptr) {
            zip_source_free(source);
        }
        throw std::runtime_error("bad zip");
    }
    // The source points into buffer; moving the vector keeps its storage.
    impl_->buffer = std::move(buffer);
    impl_->archive = archive;
}

zip_info zip_file::getinfo(const std::string& name) const {
    const zip_uint64_t index = impl_->locate(name);
    return zip_info{static_cast<std::size_t>(impl_->size_of(index))};
}

std::istream& zip_file::open(const std::string& name) {
    const std::string bytes = impl_->inflate(impl_->locate(name));
    // What earlier callers have read is dropped; what they left unread stays in front.
    std::istringstream& shared = impl_->shared;
    std::string unread;
    if (shared.good()) {
        unread.assign(std::istreambuf_iterator<char>(shared), std::istreambuf_iterator<char>());
    }
    shared.clear();
    shared.str(unread + bytes);
    return shared;
}

std::string zip_file::read(const std::string& name) {
    return impl_->inflate(impl_->locate(name));
}

std::vector<zip_entry_info> zip_file::entries() const {
    std::vector<zip_entry_info> result;
    if (impl_->archive == nullptr) {
        return result;
    }
    const zip_int64_t count = zip_get_num_entries(impl_->archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const auto at = static_cast<zip_uint64_t>(index);
        const char* name = zip_get_name(impl_->archive, at, 0);
        if (name != nullptr) {
            result.push_back({name, zip_info{static_cast<std::size_t>(impl_->size_of(at))}});
        }
    }
    return result;
}

std::string take_entry(zip_file& pack, const std::string& name) {
    const std::size_t size = pack.getinfo(name).file_size;
    std::istream& stream = pack.open(name);
    std::string unread(std::istreambuf_iterator<char>(stream), {});
    if (unread.size() < size) {
        throw_unreadable();
    }
    unread.erase(0, unread.size() - size);
    return unread;
}
