// Hand-made game data for the job tests: five small data files with varied records, a tiny raw
// image that carries them behind a valid check text and file table, and a workspace with both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/records.h"
#include "image/data_models.h"
#include "image/disc_image.h"
#include "image/sector.h"
#include "jobs/jobs.h"
#include "support/test_image.h"

namespace job_fixtures {

namespace fs = std::filesystem;
using krv_test::Bytes;

// The shared file helpers, under their short names in the job tests.
using krv_test::lines_of;
using krv_test::read_file_bytes;
using krv_test::read_file_text;
using krv_test::snapshot;
using krv_test::write_file_bytes;

// Options with only the seed set.
inline Option_set seeded(uint32_t seed) {
    Option_set options;
    options.seed = seed;
    return options;
}

// Every randomizer on, so that every data file the jobs can write changes.
inline Option_set everything(uint32_t seed) {
    Option_set options = seeded(seed);
    options.models = Model_choice::maintain_type;
    options.moves = Move_choice::rank;
    options.innate = Innate_choice::chaos;
    options.evolutions = Evolution_choice::rank;
    options.uncatchable = true;
    options.multiplier_enabled = true;
    options.multiplier = 3;
    options.tech_effects = true;
    options.domain_music = true;
    return options;
}

// Small deterministic byte source for the filler of the records.
class Filler {
  public:
    uint8_t next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<uint8_t>(state_ >> 16);
    }
    void fill(void* record, std::size_t size) {
        auto* bytes = static_cast<uint8_t*>(record);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = next();
        }
    }

  private:
    uint32_t state_ = 2024;
};

template <class Record>
void append(Bytes& bytes, const Record& record) {
    const auto* first = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), first, first + sizeof(Record));
}

// Pads to whole 2048-byte sectors, as the files come out of an export.
inline void pad_to_sectors(Bytes& bytes, std::size_t sectors) {
    bytes.resize(std::max<std::size_t>(sectors * raw_sector::user_size,
                                       (bytes.size() + raw_sector::user_size - 1) /
                                           raw_sector::user_size * raw_sector::user_size));
}

inline constexpr uint8_t creature_count = 40;
inline constexpr uint8_t technique_count = 60;
inline constexpr std::size_t encounter_count = 60;
inline constexpr std::size_t domain_count = 35;

inline Bytes make_creatures(Filler& filler) {
    Bytes bytes;
    for (uint8_t id = 1; id <= creature_count; ++id) {
        Vexling_set record;
        filler.fill(&record, sizeof record);
        record.id = id;
        record.level = static_cast<uint8_t>((id * 5) % 64);
        record.innate_tech = static_cast<uint8_t>(1 + id % technique_count);
        record.vexolution_code = static_cast<uint8_t>(id % 8);
        for (auto& target : record.vexolutions) {
            target = static_cast<uint8_t>(1 + filler.next() % creature_count);
        }
        append(bytes, record);
    }
    pad_to_sectors(bytes, 1);
    return bytes;
}

inline Bytes make_techniques(Filler& filler) {
    constexpr uint16_t start = 4;
    Bytes bytes{start, 0, 0x11, 0x22};
    for (uint8_t id = 1; id <= technique_count; ++id) {
        Skill_set record;
        filler.fill(&record, sizeof record);
        record.id = id;
        record.marker = skill_marker;
        record.rank = static_cast<uint8_t>((id * 3) % 64);
        append(bytes, record);
        if (id % 20 == 0) {
            // A slot without a technique between the records.
            Skill_set gap;
            filler.fill(&gap, sizeof gap);
            gap.marker = 0;
            append(bytes, gap);
        }
    }
    pad_to_sectors(bytes, 2);
    return bytes;
}

inline Bytes make_encounters(Filler& filler) {
    Bytes bytes;
    for (std::size_t i = 0; i < encounter_count; ++i) {
        Enemy_set record;
        filler.fill(&record, sizeof record);
        record.active = 1;
        record.kind =
            i % 9 == 4 ? fixed_encounter_kind_a : (i % 13 == 6 ? fixed_encounter_kind_b : 1);
        record.model = static_cast<uint16_t>(100 + (i * 7) % 12);
        record.model_type = static_cast<uint8_t>(record.model % 3);
        for (std::size_t s = 0; s < 3; ++s) {
            auto& slot = record.vexlings[s];
            slot.id = (s == 2 && i % 3 == 0)
                          ? 0
                          : static_cast<uint8_t>(1 + filler.next() % creature_count);
            slot.rewards[0] = static_cast<uint16_t>(50 + i * 10 + s);
            slot.rewards[1] = static_cast<uint16_t>(20 + i * 3 + s);
            for (auto& tech : slot.techs) {
                tech = static_cast<uint8_t>(1 + filler.next() % technique_count);
            }
            for (std::size_t a = 0; a < 4; ++a) {
                slot.ai[a].condition = static_cast<uint8_t>(a);
                slot.ai[a].tech_slot = static_cast<uint8_t>(a < 3 ? a + 1 : 0);
                slot.ai[a].target = 1;
            }
        }
        append(bytes, record);
    }
    pad_to_sectors(bytes, 4);
    return bytes;
}

inline Bytes make_model_table(Filler& filler) {
    constexpr uint16_t start = 8;
    Bytes bytes(start, 0x33);
    bytes[0] = start;
    bytes[1] = 0;
    for (uint8_t id = 1; id <= creature_count + 5; ++id) {
        Model_set record;
        filler.fill(&record, sizeof record);
        record.tag = 1000u + id;
        record.vexling_ref = static_cast<uint16_t>(2 * id);
        append(bytes, record);
    }
    pad_to_sectors(bytes, 1);
    return bytes;
}

inline Bytes make_domains(Filler& filler) {
    Bytes bytes(Data4000::records_offset);
    for (auto& byte : bytes) {
        byte = filler.next();
    }
    for (std::size_t i = 0; i < domain_count; ++i) {
        Domain_set record;
        filler.fill(&record, sizeof record);
        record.tag = static_cast<uint16_t>(0x100 + i);
        record.music = static_cast<uint8_t>(i % 25);
        append(bytes, record);
    }
    pad_to_sectors(bytes, 1);
    return bytes;
}

// The five data files by name ("ENEMYSET.BIN" -> bytes), whole sectors long each.
inline std::map<std::string, Bytes> make_data_files() {
    Filler filler;
    return {{Enemy_set_model::name, make_encounters(filler)},
            {Vexling_set_model::name, make_creatures(filler)},
            {Skill_set_model::name, make_techniques(filler)},
            {Modeldt0::name, make_model_table(filler)},
            {Data4000::name, make_domains(filler)}};
}

inline void write_folder(const fs::path& folder, const std::map<std::string, Bytes>& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
        write_file_bytes(folder / name, bytes);
    }
}

inline uint16_t file_index(const std::string& name) {
    static const std::map<std::string, uint16_t> indexes{
        {Enemy_set_model::name, Enemy_set_model::index},
        {Vexling_set_model::name, Vexling_set_model::index},
        {Skill_set_model::name, Skill_set_model::index},
        {Modeldt0::name, Modeldt0::index},
        {Data4000::name, Data4000::index}};
    return indexes.at(name);
}

// Where each file starts in the tiny image, in sectors.
struct Image_layout {
    std::map<std::string, uint32_t> lba;
    std::map<std::string, uint16_t> sectors;
    uint32_t total_sectors = 0;
};

inline Image_layout layout_of(const std::map<std::string, Bytes>& files) {
    Image_layout layout;
    uint32_t next = disc_layout::executable_first_sector + disc_layout::executable_sectors + 10;
    for (const auto& [name, bytes] : files) {
        layout.lba[name] = next;
        layout.sectors[name] = static_cast<uint16_t>(bytes.size() / raw_sector::user_size);
        next += layout.sectors[name] + 3;
    }
    layout.total_sectors = next;
    return layout;
}

// Copies a stream of user bytes into the user areas of the raw sectors from first_sector on.
inline void put_user_bytes(Bytes& image, uint32_t first_sector, const Bytes& user) {
    for (std::size_t at = 0; at < user.size(); at += raw_sector::user_size) {
        const std::size_t length = std::min(raw_sector::user_size, user.size() - at);
        const std::size_t sector = first_sector + at / raw_sector::user_size;
        std::memcpy(image.data() + sector * raw_sector::size + raw_sector::user_offset,
                    user.data() + at, length);
    }
}

// A raw image that passes the check: check text, file table in the executable region and the
// files at the extents the table gives. Sector headers stay zero, so the sectors are no Mode 2
// Form 1 sectors and writes touch their user bytes only.
inline Bytes make_image(const std::map<std::string, Bytes>& files) {
    const Image_layout layout = layout_of(files);
    Bytes image(std::size_t{layout.total_sectors} * raw_sector::size, 0);
    // Filler in every prefix and tail, so a write that strays out of the user areas shows.
    for (std::size_t s = 0; s < layout.total_sectors; ++s) {
        uint8_t* sector = image.data() + s * raw_sector::size;
        std::fill_n(sector + 1, raw_sector::header_offset - 1, 0xAB);
        std::fill_n(sector + raw_sector::tail_offset, raw_sector::tail_size,
                    static_cast<uint8_t>(s));
    }
    std::memcpy(image.data() + disc_layout::check_offset, disc_layout::check_text,
                disc_layout::check_size);

    Bytes executable(std::size_t{disc_layout::executable_sectors} * raw_sector::user_size, 0);
    for (const auto& [name, bytes] : files) {
        const uint16_t index = file_index(name);
        const uint32_t lba = layout.lba.at(name);
        const uint16_t sectors = layout.sectors.at(name);
        std::memcpy(executable.data() + disc_layout::lba_table_offset + 4 * index, &lba, 4);
        std::memcpy(executable.data() + disc_layout::sectors_table_offset + 2 * index, &sectors, 2);
        put_user_bytes(image, lba, bytes);
    }
    put_user_bytes(image, disc_layout::executable_first_sector, executable);
    return image;
}

// The user bytes of one file's extent, read straight out of raw image bytes.
inline Bytes extent_of(const Bytes& image, const std::map<std::string, Bytes>& files,
                       const std::string& name) {
    const Image_layout layout = layout_of(files);
    Bytes user;
    for (uint32_t s = 0; s < layout.sectors.at(name); ++s) {
        const uint8_t* sector =
            image.data() + std::size_t{layout.lba.at(name) + s} * raw_sector::size;
        user.insert(user.end(), sector + raw_sector::user_offset,
                    sector + raw_sector::user_offset + raw_sector::user_size);
    }
    return user;
}

// A temporary workspace: "data" holds the five files, "image.bin" the tiny image, "config"
// both configuration files empty (no chaos range, no exception), and the log goes to
// "krv_randomizer.log".
class Workspace {
  public:
    Workspace() : files_(make_data_files()) {
        write_folder(data_folder_path(), files_);
        write_file_bytes(image_path(), make_image(files_));
        fs::create_directories(config_dir());
        write_file_bytes(config_dir() / "chaos_model.config", {});
        write_file_bytes(config_dir() / "exception_skill.config", {});
    }

    const std::map<std::string, Bytes>& files() const { return files_; }
    fs::path root() const { return temp_.path(); }
    fs::path data_folder_path() const { return temp_.path() / "data"; }
    std::string data_folder() const { return data_folder_path().string(); }
    fs::path test_folder_path() const { return temp_.path() / "data_test"; }
    fs::path image_path() const { return temp_.path() / "image.bin"; }
    std::string image() const { return image_path().string(); }
    fs::path config_dir() const { return temp_.path() / "config"; }
    fs::path log_file() const { return temp_.path() / "krv_randomizer.log"; }
    // Settings that keep the configuration folder and the log inside the workspace.
    Job_settings settings() const {
        Job_settings settings;
        settings.config_dir = config_dir();
        settings.log_file = log_file();
        return settings;
    }

  private:
    krv_test::Temp_folder temp_{"krv-jobs"};
    std::map<std::string, Bytes> files_;
};

}  // namespace job_fixtures
