#include "image/chd_map.h"

#include <array>
#include <stdexcept>

#include "image/image_errors.h"

namespace {

// CRC-16 of CCITT (polynomial 0x1021, starting at 0xFFFF, most significant bit first), a byte
// at a time through a table: every hunk of a disc is checked with it.
constexpr uint16_t crc16_polynomial = 0x1021;
constexpr uint16_t crc16_initial = 0xFFFF;

constexpr std::array<uint16_t, 256> make_crc16_table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ crc16_polynomial : crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> crc16_table = make_crc16_table();

// What a byte at the high index adds two bytes on, for two bytes a step: the table is linear,
// so the two lookups of a step do not wait for each other.
constexpr std::array<uint16_t, 256> make_crc16_two_bytes_table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        const uint16_t one = crc16_table[i];
        table[i] = static_cast<uint16_t>((one & 0xFF) << 8) ^ crc16_table[one >> 8];
    }
    return table;
}

constexpr std::array<uint16_t, 256> crc16_two_bytes_table = make_crc16_two_bytes_table();

uint16_t crc16_update(uint16_t crc, std::span<const uint8_t> bytes) {
    std::size_t at = 0;
    for (; at + 2 <= bytes.size(); at += 2) {
        crc = crc16_two_bytes_table[(crc >> 8) ^ bytes[at]] ^
              crc16_table[(crc & 0xFF) ^ bytes[at + 1]];
    }
    for (; at < bytes.size(); ++at) {
        crc = static_cast<uint16_t>(crc << 8) ^ crc16_table[(crc >> 8) ^ bytes[at]];
    }
    return crc;
}

namespace map_layout {
// The plain map: a 4-byte hunk number per hunk; its bytes start there times the hunk size.
constexpr std::size_t plain_entry_size = 4;
// The compressed map's header, then its bits.
constexpr std::size_t bits_length_offset = 0;   // 4 bytes
constexpr std::size_t first_offset_offset = 4;  // 6 bytes: where the first stored hunk lies
constexpr std::size_t first_offset_size = 6;
constexpr std::size_t crc_offset = 10;          // 2 bytes, of the decoded entries
constexpr std::size_t length_bits_offset = 12;  // bits of a stored length
constexpr std::size_t self_bits_offset = 13;    // bits of a copied hunk's number
constexpr std::size_t parent_bits_offset = 14;  // bits of a parent's unit number
constexpr std::size_t header_size = 16;
// A decoded entry, as the CRC covers it: kind, length (3 bytes), offset (6), CRC-16 (2).
constexpr std::size_t decoded_entry_size = 12;
constexpr unsigned max_field_bits = 32;
}  // namespace map_layout

// The kinds a compressed map codes, the pseudo-kinds after the stored ones.
namespace map_kind {
enum : uint8_t {
    codec_0 = 0,
    codec_3 = 3,
    stored_plain = 4,  // the hunk's bytes as they are
    self = 5,          // a copy of another hunk of this CHD
    parent = 6,        // a hunk's worth of units of the parent CHD
    rle_small = 7,     // the last kind again, 2 + a 4-bit count times
    rle_large = 8,     // the last kind again, 2 + 16 + an 8-bit count times
    self_0 = 9,        // a copy of the hunk the last copy copied
    self_1 = 10,       // ... of the hunk after it
    parent_self = 11,  // the parent's hunk at this hunk's place
    parent_0 = 12,     // the parent's units the last parent hunk named
    parent_1 = 13,     // ... and the hunk after those
    count = 16,
};
}  // namespace map_kind
constexpr unsigned kind_code_max_bits = 8;

std::runtime_error damaged_map(const std::string& path) {
    return std::runtime_error(chd_damaged_part_message(path, "map"));
}

// Bits most significant first; past the end it reads zero bits and says it overran.
class Bit_reader {
  public:
    explicit Bit_reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint32_t peek(unsigned count) const {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i) {
            const uint64_t bit = position_ + i;
            const uint32_t set =
                bit / 8 < bytes_.size() ? (bytes_[bit / 8] >> (7 - bit % 8)) & 1 : 0;
            value = (value << 1) | set;
        }
        return value;
    }
    void skip(unsigned count) { position_ += count; }
    uint32_t read(unsigned count) {
        const uint32_t value = peek(count);
        skip(count);
        return value;
    }
    bool overran() const { return position_ > uint64_t{bytes_.size()} * 8; }

  private:
    std::span<const uint8_t> bytes_;
    uint64_t position_ = 0;
};

// The canonical Huffman code of the map's 16 kinds, its code lengths sent with a run-length
// scheme: 4 bits a length, where 1 escapes a pair (1 1: the length 1; 1 L N: L, N + 3 times).
class Kind_decoder {
  public:
    // False when the lengths do not make a prefix code of at most 8 bits.
    bool read_tree(Bit_reader& bits) {
        constexpr unsigned length_bits = 4;
        std::array<uint8_t, map_kind::count> lengths{};
        std::size_t kind = 0;
        while (kind < map_kind::count) {
            const uint32_t length = bits.read(length_bits);
            if (length != 1) {
                lengths[kind++] = static_cast<uint8_t>(length);
                continue;
            }
            const uint32_t repeated = bits.read(length_bits);
            if (repeated == 1) {
                lengths[kind++] = 1;
                continue;
            }
            const uint32_t count = bits.read(length_bits) + 3;
            if (count > map_kind::count - kind) {
                return false;
            }
            for (uint32_t i = 0; i < count; ++i) {
                lengths[kind++] = static_cast<uint8_t>(repeated);
            }
        }
        return !bits.overran() && build_table(lengths);
    }

    // The next kind; map_kind::count where the bits are no code.
    uint32_t decode(Bit_reader& bits) const {
        const Entry entry = table_[bits.peek(kind_code_max_bits)];
        bits.skip(entry.length);
        return entry.length == 0 ? uint32_t{map_kind::count} : uint32_t{entry.kind};
    }

  private:
    struct Entry {
        uint8_t kind = 0;
        uint8_t length = 0;  // 0: no code starts with these bits
    };

    // Codes are given longest first from 0, as CHD's encoder assigns them; a code whose
    // lengths overfill a level is refused, one that leaves room at the top level is allowed.
    bool build_table(const std::array<uint8_t, map_kind::count>& lengths) {
        std::array<uint32_t, kind_code_max_bits + 1> count_of_length{};
        for (const uint8_t length : lengths) {
            if (length > kind_code_max_bits) {
                return false;
            }
            ++count_of_length[length];
        }
        std::array<uint32_t, kind_code_max_bits + 1> first_code{};
        uint32_t start = 0;
        for (unsigned length = kind_code_max_bits; length > 0; --length) {
            const uint32_t next = (start + count_of_length[length]) >> 1;
            if (length != 1 && next * 2 != start + count_of_length[length]) {
                return false;
            }
            first_code[length] = start;
            start = next;
        }
        for (std::size_t kind = 0; kind < map_kind::count; ++kind) {
            const unsigned length = lengths[kind];
            if (length == 0) {
                continue;
            }
            const uint32_t code = first_code[length]++;
            const unsigned shift = kind_code_max_bits - length;
            if ((code + 1) << shift > table_.size()) {
                return false;
            }
            for (uint32_t bits = code << shift; bits < (code + 1) << shift; ++bits) {
                table_[bits] = {static_cast<uint8_t>(kind), static_cast<uint8_t>(length)};
            }
        }
        return true;
    }

    std::array<Entry, 1u << kind_code_max_bits> table_{};
};

struct Raw_entry {
    uint8_t kind = 0;
    uint32_t length = 0;
    uint64_t offset = 0;
    uint16_t crc = 0;
};

// Appends the entry as the map's CRC covers it.
void add_to_crc(uint16_t& crc, const Raw_entry& entry) {
    uint8_t bytes[map_layout::decoded_entry_size];
    bytes[0] = entry.kind;
    for (int i = 0; i < 3; ++i) {
        bytes[1 + i] = static_cast<uint8_t>(entry.length >> (8 * (2 - i)));
    }
    for (int i = 0; i < 6; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(entry.offset >> (8 * (5 - i)));
    }
    bytes[10] = static_cast<uint8_t>(entry.crc >> 8);
    bytes[11] = static_cast<uint8_t>(entry.crc);
    crc = crc16_update(crc, bytes);
}

std::vector<Raw_entry> decode_compressed_map(const Chd_bytes& source, const Chd_header& header,
                                             const std::string& path) {
    using namespace map_layout;
    uint8_t raw[header_size];
    if (!source.read_at(header.map_offset, raw)) {
        throw damaged_map(path);
    }
    const uint64_t bits_length = chd_big_endian(raw + bits_length_offset, 4);
    uint64_t next_offset = chd_big_endian(raw + first_offset_offset, first_offset_size);
    const auto map_crc = static_cast<uint16_t>(chd_big_endian(raw + crc_offset, 2));
    const unsigned length_bits = raw[length_bits_offset];
    const unsigned self_bits = raw[self_bits_offset];
    const unsigned parent_bits = raw[parent_bits_offset];
    if (length_bits > max_field_bits || self_bits > max_field_bits ||
        parent_bits > max_field_bits || bits_length > source.size() - header.map_offset) {
        throw damaged_map(path);
    }
    std::vector<uint8_t> bytes(bits_length);
    if (!source.read_at(header.map_offset + header_size, bytes)) {
        throw damaged_map(path);
    }
    Bit_reader bits(bytes);
    Kind_decoder kinds;
    if (!kinds.read_tree(bits)) {
        throw damaged_map(path);
    }

    const uint64_t hunks = header.hunk_count();
    std::vector<Raw_entry> entries(hunks);
    uint8_t last_kind = 0;
    uint32_t repeats = 0;
    for (auto& entry : entries) {
        if (repeats > 0) {
            entry.kind = last_kind;
            --repeats;
            continue;
        }
        // A run repeats the last kind for this hunk and `repeats` hunks after it.
        const uint32_t kind = kinds.decode(bits);
        uint32_t count_high = 0;
        uint32_t count_low = 0;
        if (kind == map_kind::rle_small) {
            count_low = kinds.decode(bits);
            repeats = 2 + count_low;
        } else if (kind == map_kind::rle_large) {
            count_high = kinds.decode(bits);
            count_low = kinds.decode(bits);
            repeats = 2 + 16 + (count_high << 4) + count_low;
        } else {
            last_kind = static_cast<uint8_t>(kind);
        }
        entry.kind = last_kind;
        if (bits.overran() || kind >= map_kind::count || count_high >= map_kind::count ||
            count_low >= map_kind::count) {
            throw damaged_map(path);
        }
    }

    uint64_t last_self = 0;
    uint64_t last_parent = 0;
    uint16_t crc = crc16_initial;
    for (uint64_t hunk = 0; hunk < hunks; ++hunk) {
        Raw_entry& entry = entries[hunk];
        switch (entry.kind) {
            case map_kind::self_1:
                ++last_self;
                [[fallthrough]];
            case map_kind::self_0:
                entry.kind = map_kind::self;
                entry.offset = last_self;
                break;
            case map_kind::self:
                entry.offset = last_self = bits.read(self_bits);
                break;
            case map_kind::parent_1:
                last_parent += header.hunk_bytes / header.unit_bytes;
                [[fallthrough]];
            case map_kind::parent_0:
                entry.kind = map_kind::parent;
                entry.offset = last_parent;
                break;
            case map_kind::parent_self:
                entry.kind = map_kind::parent;
                entry.offset = last_parent = hunk * header.hunk_bytes / header.unit_bytes;
                break;
            case map_kind::parent:
                entry.offset = last_parent = bits.read(parent_bits);
                break;
            default:
                // Stored as it is or by a codec: the hunk's bytes follow the last ones.
                if (entry.kind == map_kind::stored_plain) {
                    entry.length = header.hunk_bytes;
                } else if (entry.kind <= map_kind::codec_3) {
                    entry.length = bits.read(length_bits);
                } else {
                    throw damaged_map(path);
                }
                entry.offset = next_offset;
                next_offset += entry.length;
                entry.crc = static_cast<uint16_t>(bits.read(16));
                break;
        }
        add_to_crc(crc, entry);
    }
    if (bits.overran() || crc != map_crc) {
        throw damaged_map(path);
    }
    return entries;
}

std::vector<Raw_entry> read_plain_map(const Chd_bytes& source, const Chd_header& header,
                                      const std::string& path) {
    const uint64_t hunks = header.hunk_count();
    if (hunks > (source.size() - header.map_offset) / map_layout::plain_entry_size) {
        throw damaged_map(path);
    }
    std::vector<uint8_t> bytes(hunks * map_layout::plain_entry_size);
    if (!source.read_at(header.map_offset, bytes)) {
        throw damaged_map(path);
    }
    std::vector<Raw_entry> entries(hunks);
    for (uint64_t hunk = 0; hunk < hunks; ++hunk) {
        entries[hunk].kind = map_kind::stored_plain;
        entries[hunk].length = header.hunk_bytes;
        entries[hunk].offset =
            chd_big_endian(&bytes[hunk * map_layout::plain_entry_size], 4) * header.hunk_bytes;
    }
    return entries;
}

// Each copy resolved to the stored hunk it ends at; a copy of a hunk outside the map or a
// ring of copies is a damaged map.
std::vector<Chd_hunk> resolve_copies(const std::vector<Raw_entry>& entries,
                                     const Chd_header& header, const std::string& path) {
    std::vector<Chd_hunk> hunks(entries.size());
    enum class State : uint8_t { open, in_progress, done };
    std::vector<State> states(entries.size(), State::open);
    std::vector<uint64_t> chain;
    for (uint64_t first = 0; first < entries.size(); ++first) {
        uint64_t hunk = first;
        while (states[hunk] == State::open && entries[hunk].kind == map_kind::self) {
            states[hunk] = State::in_progress;
            chain.push_back(hunk);
            hunk = entries[hunk].offset;
            if (hunk >= entries.size() || states[hunk] == State::in_progress) {
                throw damaged_map(path);
            }
        }
        if (states[hunk] == State::open) {
            const Raw_entry& entry = entries[hunk];
            if (entry.kind == map_kind::parent) {
                throw std::runtime_error(chd_needs_parent_message(path));
            }
            Chd_hunk& stored = hunks[hunk];
            stored.stored_as = hunk;
            stored.length = entry.length;
            stored.offset = entry.offset;
            stored.crc = entry.crc;
            stored.has_crc = header.compressed();
            if (entry.kind <= map_kind::codec_3) {
                stored.kind = Chd_hunk::Kind::compressed;
                stored.codec = entry.kind;
            } else {
                // A plain map's hunk 0 offset marks a hunk never written.
                const bool unwritten = !header.compressed() && entry.offset == 0;
                stored.kind = unwritten ? Chd_hunk::Kind::zeros : Chd_hunk::Kind::uncompressed;
            }
            states[hunk] = State::done;
        }
        for (const uint64_t copy : chain) {
            hunks[copy] = hunks[hunk];
            states[copy] = State::done;
        }
        chain.clear();
    }
    return hunks;
}

}  // namespace

uint16_t chd_crc16(std::span<const uint8_t> bytes) {
    return crc16_update(crc16_initial, bytes);
}

std::vector<Chd_hunk> read_chd_map(const Chd_bytes& source, const Chd_header& header,
                                   const std::string& path) {
    // chdman writes the map last: a file cut short loses it first.
    if (header.map_offset >= source.size()) {
        throw damaged_map(path);
    }
    const std::vector<Raw_entry> entries = header.compressed()
                                               ? decode_compressed_map(source, header, path)
                                               : read_plain_map(source, header, path);
    return resolve_copies(entries, header, path);
}
