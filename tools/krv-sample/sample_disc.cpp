/*
 * Builds the sample disc in memory as an ISO 9660 volume with CD-XA records: descriptors, two path
 * tables, a root and a data directory, the executable, the boot configuration and the data files.
 * Each piece is first made as a run of bytes, then place copies it into the sector array at its
 * address. Addresses come from the layout constants and from each data file's lba, which must be
 * set before the directories are written. The total length and the path table size have to be
 * known before the primary descriptor is made, because it stores both.
 */
#include "sample_disc.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "game_files.h"
#include "sample_layout.h"

namespace sample {
namespace {

// ISO 9660 primary volume descriptor fields.
constexpr std::size_t pvd_system_id = 8;
constexpr std::size_t pvd_volume_id = 40;
constexpr std::size_t pvd_space_size = 80;
constexpr std::size_t pvd_set_size = 120;
constexpr std::size_t pvd_sequence_number = 124;
constexpr std::size_t pvd_block_size = 128;
constexpr std::size_t pvd_path_table_size = 132;
constexpr std::size_t pvd_l_path_table = 140;
constexpr std::size_t pvd_m_path_table = 148;
constexpr std::size_t pvd_root_record = 156;
constexpr std::size_t pvd_volume_set_id = 190;
constexpr std::size_t pvd_publisher_id = 318;
constexpr std::size_t pvd_preparer_id = 446;
constexpr std::size_t pvd_application_id = 574;
constexpr std::size_t pvd_file_ids = 702;  // copyright, abstract, bibliographic: 37 each
constexpr std::size_t pvd_creation_date = 813;
constexpr std::size_t pvd_modification_date = 830;
constexpr std::size_t pvd_expiration_date = 847;
constexpr std::size_t pvd_effective_date = 864;
constexpr std::size_t pvd_structure_version = 881;
constexpr std::size_t pvd_xa_signature = 1024;

// Directory record fields.
constexpr std::size_t dr_length = 0;
constexpr std::size_t dr_extent = 2;
constexpr std::size_t dr_data_length = 10;
constexpr std::size_t dr_date = 18;
constexpr std::size_t dr_flags = 25;
constexpr std::size_t dr_sequence_number = 28;
constexpr std::size_t dr_name_length = 32;
constexpr std::size_t dr_name = 33;
constexpr uint8_t dr_flag_directory = 0x02;

// XA system use area after the name: owner, attributes, "XA", file number, reserved.
constexpr std::size_t xa_size = 14;
constexpr std::size_t xa_attributes = 4;
constexpr std::size_t xa_signature = 6;
constexpr uint16_t xa_attributes_file = 0x0D55;       // form 1, readable by all
constexpr uint16_t xa_attributes_directory = 0x8D55;  // the same, plus directory

// The explicit length matters: without it the view would stop at the zero byte and be empty. ISO
// 9660 names a directory itself with the single byte 0 and its parent with the single byte 1.
constexpr std::string_view self_name("\0", 1);
constexpr std::string_view parent_name("\1", 1);

// 1999-11-30 12:00:00, GMT+9.
constexpr uint8_t record_date[7] = {99, 11, 30, 12, 0, 0, 36};
constexpr std::string_view volume_date = "1999113012000000";
// Sixteen '0' digits with a zero offset byte mean "not specified" in a volume descriptor.
constexpr std::string_view unset_date = "0000000000000000";
// Counted in quarter hours: 36 * 15 minutes is 9 hours.
constexpr uint8_t gmt_offset = 36;

// name is a view, so the string behind it must outlive the entry.
struct Entry {
    std::string_view name;  // identifier bytes as stored
    uint32_t lba;
    uint32_t size;
    bool directory;
};

// Writes one directory record at `at` and returns its length.
std::size_t put_directory_record(uint8_t* at, const Entry& entry, bool with_xa) {
    const std::size_t name_end = dr_name + entry.name.size();
    // Records have even length, and the XA area starts at an even offset. "SYSTEM.CNF;1" has 12
    // bytes: the name ends at 33 + 12 = 45, is padded to 46, and 14 XA bytes make 60. The result
    // must fit the single length byte.
    const std::size_t padded = name_end + (name_end % 2);
    const std::size_t length = padded + (with_xa ? xa_size : 0);
    at[dr_length] = static_cast<uint8_t>(length);
    put_both32(at + dr_extent, entry.lba);
    put_both32(at + dr_data_length, entry.size);
    std::copy(std::begin(record_date), std::end(record_date), at + dr_date);
    at[dr_flags] = entry.directory ? dr_flag_directory : 0;
    put_both16(at + dr_sequence_number, 1);
    at[dr_name_length] = static_cast<uint8_t>(entry.name.size());
    put_text(at + dr_name, entry.name);
    // The owner, file number and reserved bytes are not written, nor is the pad byte after the
    // name. They rely on the caller's buffer being zero-filled.
    if (with_xa) {
        uint8_t* xa = at + padded;
        put_be16(xa + xa_attributes,
                 entry.directory ? xa_attributes_directory : xa_attributes_file);
        put_text(xa + xa_signature, "XA");
    }
    return length;
}

// Packs the records from offset 0 into one sector, so together they must fit in 2048 bytes. The
// zero byte after the last record reads as a record length of 0, which ends the list. The callers
// record sector_bytes as the directory's size to match.
Bytes make_directory(const std::vector<Entry>& entries) {
    Bytes bytes(sector_bytes, 0);
    std::size_t at = 0;
    for (const auto& entry : entries) {
        at += put_directory_record(bytes.data() + at, entry, true);
    }
    return bytes;
}

// Sixteen digits and the offset byte fill 17 bytes, which is the distance between the date fields
// (813, 830, 847, 864).
void put_date(uint8_t* at, std::string_view digits, uint8_t offset) {
    put_text(at, digits);
    at[digits.size()] = offset;
}

Bytes make_primary_descriptor(uint32_t total_sectors, uint32_t path_table_size) {
    Bytes bytes(sector_bytes, 0);
    uint8_t* d = bytes.data();
    d[0] = 1;
    put_text(d + 1, "CD001");
    d[6] = 1;
    put_padded(d + pvd_system_id, 32, "PLAYSTATION");
    put_padded(d + pvd_volume_id, 32, "KORVANE");
    put_both32(d + pvd_space_size, total_sectors);
    put_both16(d + pvd_set_size, 1);
    put_both16(d + pvd_sequence_number, 1);
    put_both16(d + pvd_block_size, sector_bytes);
    put_both32(d + pvd_path_table_size, path_table_size);
    // Each table's address is stored in the byte order of that table alone, unlike the sizes
    // around it, which are stored in both orders.
    put_le32(d + pvd_l_path_table, l_path_table_lba);
    put_be32(d + pvd_m_path_table, m_path_table_lba);
    // Without the XA area the record is 33 + 1 = 34 bytes, exactly the room between 156 and the
    // volume set name at 190. With it, the record would run into that field.
    put_directory_record(d + pvd_root_record, {self_name, root_directory_lba, sector_bytes, true},
                         false);
    put_padded(d + pvd_volume_set_id, 128, "KORVANE");
    put_padded(d + pvd_publisher_id, 128, "KRV SAMPLE");
    put_padded(d + pvd_preparer_id, 128, "KRV SAMPLE");
    put_padded(d + pvd_application_id, 128, "PLAYSTATION");
    put_padded(d + pvd_file_ids, 3 * 37, "");
    put_date(d + pvd_creation_date, volume_date, gmt_offset);
    put_date(d + pvd_modification_date, volume_date, gmt_offset);
    put_date(d + pvd_expiration_date, unset_date, 0);
    put_date(d + pvd_effective_date, unset_date, 0);
    d[pvd_structure_version] = 1;
    put_text(d + pvd_xa_signature, "CD-XA001");
    return bytes;
}

// Type 0xFF closes the list of volume descriptors, so a reader stops looking here.
Bytes make_terminator_descriptor() {
    Bytes bytes(sector_bytes, 0);
    bytes[0] = 0xFF;
    put_text(bytes.data() + 1, "CD001");
    bytes[6] = 1;
    return bytes;
}

// Path table of the two directories; big_endian selects the M table.
Bytes make_path_table(bool big_endian, uint32_t* size) {
    Bytes bytes(sector_bytes, 0);
    std::size_t at = 0;
    // The parent number is 1 in both entries: the root is directory 1 and its own parent, and the
    // data directory lies in the root. Byte 1, the extended attribute length, stays 0.
    auto put_entry = [&](std::string_view name, uint32_t lba) {
        bytes[at] = static_cast<uint8_t>(name.size());
        if (big_endian) {
            put_be32(bytes.data() + at + 2, lba);
            put_be16(bytes.data() + at + 6, 1);
        } else {
            put_le32(bytes.data() + at + 2, lba);
            put_le16(bytes.data() + at + 6, 1);
        }
        put_text(bytes.data() + at + 8, name);
        // An odd name gets a pad byte, so the root's entry takes 8 + 1 + 1 = 10 bytes.
        at += 8 + name.size() + name.size() % 2;
    };
    // The root must come first, as the parent number 1 refers to the position in this table.
    put_entry(self_name, root_directory_lba);
    put_entry(data_directory_name, data_directory_lba);
    *size = static_cast<uint32_t>(at);
    return bytes;
}

// Copies bytes into consecutive sectors from lba on. A last partial sector keeps its earlier
// content after the copied part, here zeros; 2049 bytes take two sectors, the second holding one
// byte. Empty input changes nothing, and at() throws std::out_of_range if the array is too short.
void place(std::vector<Logical_sector>& sectors, uint32_t lba, const Bytes& bytes) {
    const std::size_t count = (bytes.size() + sector_bytes - 1) / sector_bytes;
    for (std::size_t k = 0; k < count; ++k) {
        Logical_sector& sector = sectors.at(lba + k);
        const std::size_t begin = k * sector_bytes;
        const std::size_t end = std::min(bytes.size(), begin + sector_bytes);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                  bytes.begin() + static_cast<std::ptrdiff_t>(end), sector.user.begin());
        // The last sector of each placed piece carries the end-of-file submode, including
        // descriptors, tables and directories.
        sector.submode = k + 1 == count ? submode_end_of_file : submode_data;
    }
}

}  // namespace

Sample_disc make_sample_disc(uint32_t min_total_sectors) {
    const std::vector<Data_file> files = make_data_files();
    uint32_t used = first_data_file_lba;
    for (const auto& file : files) {
        // The division loses nothing because each extent is a multiple of 2048 bytes.
        used += static_cast<uint32_t>(file.bytes.size() / sector_bytes);
    }
    Sample_disc disc;
    disc.sectors.assign(used + trailing_sectors, Logical_sector{Bytes(sector_bytes, 0)});
    // Requested padding is only counted here, not stored, so a disc of several GiB stays small in
    // memory; write_raw_image produces the sectors past the end of the array.
    disc.total_sectors = std::max(static_cast<uint32_t>(disc.sectors.size()), min_total_sectors);

    uint32_t path_table_size = 0;
    const Bytes l_table = make_path_table(false, &path_table_size);
    // Both calls store the same size, since byte order does not change the length of an entry.
    const Bytes m_table = make_path_table(true, &path_table_size);
    place(disc.sectors, primary_descriptor_lba,
          make_primary_descriptor(disc.total_sectors, path_table_size));
    place(disc.sectors, terminator_descriptor_lba, make_terminator_descriptor());
    place(disc.sectors, l_path_table_lba, l_table);
    place(disc.sectors, m_path_table_lba, m_table);

    const Bytes executable = make_executable(files);
    const Bytes system_cnf = make_system_cnf();
    // The executable is the third record of the root: the game's check reads its name there.
    const std::string executable_id = std::string(executable_name) + ";1";
    place(disc.sectors, root_directory_lba,
          make_directory({
              {self_name, root_directory_lba, sector_bytes, true},
              {parent_name, root_directory_lba, sector_bytes, true},
              {executable_id, executable_lba, static_cast<uint32_t>(executable.size()), false},
              {"SYSTEM.CNF;1", system_cnf_lba, static_cast<uint32_t>(system_cnf.size()), false},
              {data_directory_name, data_directory_lba, sector_bytes, true},
          }));

    // Filled completely before the entries take views of it: a later push_back could move the
    // strings and leave those views dangling.
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.name + ";1");
    }
    std::vector<Entry> data_entries{{self_name, data_directory_lba, sector_bytes, true},
                                    {parent_name, root_directory_lba, sector_bytes, true}};
    // Sorts indices rather than the files: ISO 9660 wants directory records ordered by name, while
    // files keeps its disc order.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    for (std::size_t i : order) {
        data_entries.push_back(
            {names[i], files[i].lba, static_cast<uint32_t>(files[i].bytes.size()), false});
    }
    place(disc.sectors, data_directory_lba, make_directory(data_entries));

    place(disc.sectors, executable_lba, executable);
    place(disc.sectors, system_cnf_lba, system_cnf);
    // The addresses used here are the same ones given to make_executable and written in the
    // directory records, so a change to a file's lba must come before all three.
    for (const auto& file : files) {
        place(disc.sectors, file.lba, file.bytes);
    }
    return disc;
}

}  // namespace sample
