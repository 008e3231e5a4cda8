#include "game_files.h"

#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "formats/records.h"
#include "image/data_models.h"
#include "image/disc_image.h"
#include "sample_layout.h"
#include "sample_random.h"

namespace sample {
namespace {

// Seeds of the filler sequences, one per file, so that changing one file leaves the others.
constexpr uint32_t creature_seed = 0x4B525631;
constexpr uint32_t technique_seed = 0x4B525632;
constexpr uint32_t encounter_seed = 0x4B525633;
constexpr uint32_t model_seed = 0x4B525634;
constexpr uint32_t domain_seed = 0x4B525635;
constexpr uint32_t executable_seed = 0x4B525636;

// Creature ids 1 to 128 are in the creature table; the model table adds a few hidden ones.
constexpr uint8_t last_catchable_id = 128;
constexpr std::array<uint8_t, 6> hidden_ids{209, 218, 168, 200, 201, 230};
constexpr uint8_t last_technique_id = 150;

template <typename Record>
Record random_record(Sample_random& random) {
    Record record;
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    for (std::size_t i = 0; i < sizeof(Record); ++i) {
        bytes[i] = random.byte();
    }
    return record;
}

template <typename Record>
void append(Bytes& bytes, const Record& record) {
    const auto* begin = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), begin, begin + sizeof(Record));
}

// Zero padding up to whole sectors, as the extent on the disc holds it.
void pad_to_sectors(Bytes& bytes) {
    bytes.resize((bytes.size() + sector_bytes - 1) / sector_bytes * sector_bytes, 0);
}

// Filler bytes, as the headers before the records areas hold them.
Bytes random_bytes(Sample_random& random, std::size_t count) {
    Bytes bytes(count);
    for (auto& byte : bytes) {
        byte = random.byte();
    }
    return bytes;
}

uint8_t catchable_id(Sample_random& random) {
    return static_cast<uint8_t>(1 + random.below(last_catchable_id));
}

uint8_t technique_id(Sample_random& random) {
    return static_cast<uint8_t>(1 + random.below(last_technique_id));
}

// ---- VEXLNGDT.BIN -------------------------------------------------------------------------

uint8_t creature_level(Sample_random& random, uint8_t id) {
    // Some creatures sit exactly on the rank bounds.
    constexpr std::array<std::pair<uint8_t, uint8_t>, 8> bounds{
        {{10, 15}, {11, 16}, {20, 31}, {21, 32}, {30, 47}, {31, 48}, {40, 0}, {41, 255}}};
    for (const auto& [bound_id, level] : bounds) {
        if (bound_id == id) {
            return level;
        }
    }
    const uint32_t band = random.below(4);
    return static_cast<uint8_t>(band * 16 + random.below(band == 3 ? 40 : 16));
}

Vexling_set make_creature(Sample_random& random, uint8_t id, uint8_t level) {
    auto creature = random_record<Vexling_set>(random);
    creature.id = id;
    creature.innate_tech = technique_id(random);
    // Codes above 7 occur and get pulled back into range by the vexolution randomizers.
    creature.vexolution_code =
        static_cast<uint8_t>(id % 9 == 0 ? 8 + random.below(248) : random.below(8));
    creature.level = level;
    for (auto& target : creature.vexolutions) {
        target = catchable_id(random);
    }
    return creature;
}

Bytes make_creature_table() {
    Sample_random random(creature_seed);
    Bytes bytes;
    for (unsigned id = 1; id <= last_catchable_id; ++id) {
        const auto creature_id = static_cast<uint8_t>(id);
        append(bytes, make_creature(random, creature_id, creature_level(random, creature_id)));
    }
    // A repeated id (the first record answers lookups) and a creature out of id order.
    append(bytes, make_creature(random, 12, 60));
    append(bytes, make_creature(random, 139, 40));
    auto terminator = random_record<Vexling_set>(random);
    terminator.id = 0;
    append(bytes, terminator);
    // Never read: the table ended above.
    append(bytes, make_creature(random, 77, 20));
    pad_to_sectors(bytes);
    return bytes;
}

// ---- WAZADATA.BIN -------------------------------------------------------------------------

struct Effect_test {
    uint8_t index;
    uint8_t value;
};

struct Assist_rule_shape {
    uint8_t type;
    std::array<Effect_test, 3> tests;
    std::size_t test_count;
};

// Type and tests of the game's 35 assist rules, in their order; one technique matches each.
constexpr std::array<Assist_rule_shape, 35> assist_rule_shapes{{
    {0, {{{4, 0x01}}}, 1},
    {1, {{{4, 0x01}}}, 1},
    {0, {{{4, 0x04}}}, 1},
    {1, {{{4, 0x04}}}, 1},
    {1, {{{4, 0x04}, {14, 0x02}}}, 2},
    {1, {{{4, 0x01}, {11, 0x01}, {14, 0x42}}}, 3},
    {0, {{{2, 0x20}, {4, 0x80}}}, 2},
    {0, {{{6, 0x10}}}, 1},
    {0, {{{6, 0x40}}}, 1},
    {0, {{{6, 0x20}}}, 1},
    {0, {{{6, 0x08}}}, 1},
    {0, {{{6, 0x04}}}, 1},
    {1, {{{6, 0x04}}}, 1},
    {1, {{{6, 0x0C}, {12, 0x0C}}}, 2},
    {1, {{{5, 0x10}}}, 1},
    {0, {{{12, 0x07}}}, 1},
    {1, {{{12, 0x07}}}, 1},
    {0, {{{12, 0x01}}}, 1},
    {1, {{{12, 0x01}}}, 1},
    {0, {{{12, 0x02}}}, 1},
    {1, {{{12, 0x02}}}, 1},
    {0, {{{12, 0x04}}}, 1},
    {1, {{{12, 0x04}}}, 1},
    {0, {{{5, 0x04}}}, 1},
    {1, {{{5, 0x04}}}, 1},
    {0, {{{10, 0x02}}}, 1},
    {1, {{{10, 0x02}}}, 1},
    {0, {{{10, 0x04}}}, 1},
    {1, {{{10, 0x04}}}, 1},
    {0, {{{10, 0x20}}}, 1},
    {1, {{{10, 0x20}}}, 1},
    {0, {{{10, 0x40}}}, 1},
    {1, {{{10, 0x40}}}, 1},
    {0, {{{10, 0x80}}}, 1},
    {1, {{{10, 0x80}}}, 1},
}};

// Effect bytes that the assist rules look at; cleared in assist techniques before a rule's
// tests are set, so that each technique matches the rules it was made for.
constexpr std::array<uint8_t, 8> tested_effects{2, 4, 5, 6, 10, 11, 12, 14};
// High nibbles for which the category's type is 1, and some for which it is 0.
constexpr std::array<uint8_t, 4> type1_nibbles{0x00, 0x10, 0x50, 0x90};
constexpr std::array<uint8_t, 6> type0_nibbles{0x20, 0x30, 0x40, 0x60, 0xA0, 0xF0};
constexpr std::array<uint8_t, 11> neither_classes{3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
constexpr std::size_t launch_block_count = 40;
constexpr uint16_t technique_area_start = 0x40;
// Every this many technique records, a slot without the marker is skipped by the scan.
constexpr std::size_t techniques_per_gap = 12;

uint8_t technique_rank(Sample_random& random, uint8_t id) {
    constexpr std::array<std::pair<uint8_t, uint8_t>, 8> bounds{
        {{1, 0x0F}, {2, 0x10}, {3, 0x1F}, {4, 0x20}, {5, 0x2F}, {6, 0x30}, {7, 0xFF}, {8, 0x00}}};
    for (const auto& [bound_id, rank] : bounds) {
        if (bound_id == id) {
            return rank;
        }
    }
    return static_cast<uint8_t>(random.below(4) * 16 + random.below(16));
}

std::array<Tech_model, launch_block_count> make_launch_blocks(Sample_random& random) {
    std::array<Tech_model, launch_block_count> blocks{};
    for (auto& block : blocks) {
        for (auto& word : block.words) {
            word = random.next();
        }
    }
    // Two blocks that differ in one byte only.
    blocks[launch_block_count - 1] = blocks[launch_block_count - 2];
    blocks[launch_block_count - 1].words[3] ^= 0x00010000;
    return blocks;
}

Skill_set make_technique(Sample_random& random, uint8_t id, uint8_t category,
                         const std::array<Tech_model, launch_block_count>& blocks) {
    auto technique = random_record<Skill_set>(random);
    technique.id = id;
    technique.category = category;
    technique.rank = technique_rank(random, id);
    technique.marker = skill_marker;
    technique.launch = blocks[random.below(launch_block_count)];
    return technique;
}

Skill_set make_assist(Sample_random& random, uint8_t id, uint8_t type,
                      const std::array<Tech_model, launch_block_count>& blocks) {
    const uint8_t nibble = type == 1 ? type1_nibbles[random.below(type1_nibbles.size())]
                                     : type0_nibbles[random.below(type0_nibbles.size())];
    const uint8_t assist_class = random.below(2) == 0 ? 12 : 13;
    auto technique =
        make_technique(random, id, static_cast<uint8_t>(nibble | assist_class), blocks);
    for (uint8_t index : tested_effects) {
        technique.effect[index] = 0;
    }
    return technique;
}

std::vector<Skill_set> make_techniques(Sample_random& random) {
    const auto blocks = make_launch_blocks(random);
    std::vector<Skill_set> techniques;
    uint8_t id = 1;
    // Attacks and techniques that are neither attack nor assist, every target type.
    for (; id <= 100; ++id) {
        const uint8_t nibble = static_cast<uint8_t>(random.below(16) << 4);
        const uint8_t technique_class = id % 10 < 7
                                            ? static_cast<uint8_t>(id % 3)
                                            : neither_classes[random.below(neither_classes.size())];
        techniques.push_back(make_technique(random, id, nibble | technique_class, blocks));
    }
    for (const auto& rule : assist_rule_shapes) {
        auto technique = make_assist(random, id++, rule.type, blocks);
        for (std::size_t t = 0; t < rule.test_count; ++t) {
            technique.effect[rule.tests[t].index] = rule.tests[t].value;
        }
        techniques.push_back(technique);
    }
    // Assists that match no rule, of both types.
    for (uint8_t type : {1, 1, 0, 0}) {
        techniques.push_back(make_assist(random, id++, type, blocks));
    }
    // An assist that matches two one-test rules: the earlier one wins.
    auto tie = make_assist(random, id++, 1, blocks);
    tie.effect[5] = 0x10;
    tie.effect[6] = 0x04;
    techniques.push_back(tie);
    // Category 0: an attack that the rank-keeping randomizer still redraws in fixed encounters.
    for (; id <= 145; ++id) {
        techniques.push_back(make_technique(random, id, 0x00, blocks));
    }
    for (; id <= last_technique_id; ++id) {
        techniques.push_back(make_technique(random, id, static_cast<uint8_t>(id % 3), blocks));
    }
    // Technique ids are bytes: one id is carried by two records.
    techniques.push_back(make_technique(random, 42, 0x11, blocks));
    return techniques;
}

Bytes make_technique_table() {
    Sample_random random(technique_seed);
    Bytes bytes = random_bytes(random, technique_area_start);
    put_le16(bytes.data(), technique_area_start);

    const std::vector<Skill_set> techniques = make_techniques(random);
    for (std::size_t i = 0; i < techniques.size(); ++i) {
        if (i > 0 && i % techniques_per_gap == 0) {
            auto gap = random_record<Skill_set>(random);
            gap.marker = static_cast<uint8_t>(i % 2 == 0 ? 0x00 : 0xEE);
            append(bytes, gap);
        }
        append(bytes, techniques[i]);
    }
    // The zero padding after the records holds no marker either; the last piece of the
    // extent is shorter than a slot.
    pad_to_sectors(bytes);
    return bytes;
}

// ---- ENEMYSET.BIN -------------------------------------------------------------------------

constexpr std::size_t encounter_count = 90;

struct Shown_model {
    uint16_t model;
    uint8_t type;
};

struct Story_slot {
    std::size_t record;
    std::size_t slot;
    uint8_t id;
};

// The creatures the story needs, where the game has them.
constexpr std::array<Story_slot, 8> story_slots{{{8, 0, 67},
                                                 {15, 0, 76},
                                                 {40, 1, 209},
                                                 {66, 2, 218},
                                                 {47, 0, 84},
                                                 {50, 0, 36},
                                                 {57, 2, 92},
                                                 {64, 1, 139}}};

bool is_fixed_record(std::size_t record) {
    return record % 11 == 5;
}

uint8_t ordinary_kind(Sample_random& random) {
    // Neighbours of the two fixed kinds included.
    constexpr std::array<uint8_t, 10> kinds{0x00, 0x01, 0x02, 0x05, 0x10,
                                            0x20, 0x36, 0x38, 0x19, 0x1B};
    return kinds[random.below(kinds.size())];
}

uint8_t encounter_creature(Sample_random& random) {
    // Now and then a hidden creature that only the model table names.
    if (random.below(15) == 0) {
        return hidden_ids[random.below(hidden_ids.size())];
    }
    return catchable_id(random);
}

void fill_creature_slot(Sample_random& random, Vexling_enemy_set& slot, uint8_t id,
                        std::size_t technique_count) {
    slot = random_record<Vexling_enemy_set>(random);
    slot.id = id;
    slot.rewards[0] = static_cast<uint16_t>(10 + random.below(3000));
    slot.rewards[1] = static_cast<uint16_t>(random.below(5000));
    for (std::size_t s = 0; s < 3; ++s) {
        slot.techs[s] = s < technique_count ? technique_id(random) : 0;
    }
    for (std::size_t s = 0; s < 4; ++s) {
        auto& entry = slot.ai[s];
        if (s < technique_count) {
            entry.condition = static_cast<uint8_t>(s);
            entry.tech_slot = static_cast<uint8_t>(s + 1);
            entry.target = random.below(2) == 0 ? 1 : 8;
        } else if (s == 3) {
            entry = {4, 1, 8};
        } else {
            entry = {0, 0, 0};
        }
    }
}

void clear_creature_slot(Sample_random& random, Vexling_enemy_set& slot) {
    std::memset(&slot, 0, sizeof slot);
    // Stale rewards in an empty slot: nothing may scale them.
    if (random.below(3) == 0) {
        slot.rewards[0] = static_cast<uint16_t>(random.below(1000));
        slot.rewards[1] = static_cast<uint16_t>(random.below(1000));
    }
}

Enemy_set make_encounter(Sample_random& random, std::size_t index,
                         const std::vector<Shown_model>& models) {
    auto encounter = random_record<Enemy_set>(random);
    encounter.active = static_cast<uint8_t>(1 + random.below(255));
    const bool fixed = is_fixed_record(index);
    encounter.kind = fixed ? (index % 2 == 0 ? fixed_encounter_kind_a : fixed_encounter_kind_b)
                           : ordinary_kind(random);
    const Shown_model& shown = models[random.below(static_cast<uint32_t>(models.size()))];
    encounter.model = shown.model;
    encounter.model_type = shown.type;

    std::size_t filled = 1 + random.below(3);
    for (const auto& story : story_slots) {
        if (story.record == index && story.slot + 1 > filled) {
            filled = story.slot + 1;
        }
    }
    for (std::size_t j = 0; j < 3; ++j) {
        auto& slot = encounter.vexlings[j];
        if (j < filled) {
            fill_creature_slot(random, slot, encounter_creature(random),
                               fixed ? 3 : 1 + random.below(3));
        } else {
            clear_creature_slot(random, slot);
        }
    }
    return encounter;
}

std::vector<Shown_model> make_shown_models() {
    std::vector<Shown_model> models;
    for (uint16_t k = 0; k < 30; ++k) {
        models.push_back({static_cast<uint16_t>(0x0100 + k * 3), static_cast<uint8_t>(k % 3)});
    }
    return models;
}

Bytes make_encounter_table() {
    Sample_random random(encounter_seed);
    const std::vector<Shown_model> models = make_shown_models();
    std::vector<Enemy_set> encounters;
    for (std::size_t i = 0; i < encounter_count; ++i) {
        encounters.push_back(make_encounter(random, i, models));
    }
    for (const auto& story : story_slots) {
        encounters[story.record].vexlings[story.slot].id = story.id;
    }
    // Empty slots in every pattern: all three empty, a gap before a filled slot.
    for (auto& slot : encounters[3].vexlings) {
        clear_creature_slot(random, slot);
    }
    clear_creature_slot(random, encounters[7].vexlings[0]);
    // Repeated ids within one encounter.
    encounters[12].vexlings[1].id = encounters[12].vexlings[0].id = 33;
    for (auto& slot : encounters[13].vexlings) {
        fill_creature_slot(random, slot, 54, 2);
    }
    // Rewards at the edges of the 16-bit range.
    encounters[20].vexlings[0].rewards[0] = 30000;
    encounters[20].vexlings[0].rewards[1] = 65535;
    encounters[21].vexlings[0].rewards[0] = 0;
    // One model shown with a second type.
    encounters[30].model = models[0].model;
    encounters[30].model_type = 2;

    Bytes bytes;
    for (const auto& encounter : encounters) {
        append(bytes, encounter);
    }
    auto terminator = random_record<Enemy_set>(random);
    terminator.active = 0;
    append(bytes, terminator);
    // Never read: the table ended above.
    append(bytes, make_encounter(random, encounter_count, models));
    pad_to_sectors(bytes);
    return bytes;
}

// ---- MODELDT0.BIN -------------------------------------------------------------------------

constexpr uint16_t model_area_start = 0x20;

Model_set make_model(Sample_random& random, uint16_t vexling_ref) {
    auto model = random_record<Model_set>(random);
    model.tag = random.next() | 1;
    model.vexling_ref = vexling_ref;
    return model;
}

Bytes make_model_table() {
    Sample_random random(model_seed);
    Bytes bytes = random_bytes(random, model_area_start);
    put_le16(bytes.data(), model_area_start);

    std::vector<uint16_t> refs;
    // Every catchable creature, in a scrambled order; some with two models.
    for (unsigned k = 0; k < last_catchable_id; ++k) {
        refs.push_back(static_cast<uint16_t>(2 * (1 + (k * 37) % last_catchable_id)));
    }
    refs.insert(refs.begin() + 10, 2 * 5);
    refs.insert(refs.begin() + 60, 2 * 67);
    // Hidden creatures, one named twice; 0x0151 drops its low bit, 0x0300 its high bits.
    for (uint8_t id : hidden_ids) {
        refs.insert(refs.begin() + 7 * id % refs.size(), static_cast<uint16_t>(2 * id));
    }
    refs.push_back(2 * 209);
    refs.push_back(0x0151);
    refs.push_back(0x0300);

    for (uint16_t ref : refs) {
        append(bytes, make_model(random, ref));
    }
    auto terminator = random_record<Model_set>(random);
    terminator.tag = 0;
    append(bytes, terminator);
    append(bytes, make_model(random, 2 * 99));
    pad_to_sectors(bytes);
    return bytes;
}

// ---- DATA4000.BIN -------------------------------------------------------------------------

constexpr std::size_t domain_count = 36;

Domain_set make_domain(Sample_random& random, uint8_t music) {
    auto domain = random_record<Domain_set>(random);
    domain.tag = static_cast<uint16_t>(1 + random.below(0xFFFF));
    domain.music = music;
    return domain;
}

Bytes make_domain_table() {
    Sample_random random(domain_seed);
    Bytes bytes = random_bytes(random, Data4000::records_offset);
    // Some tracks play in many domains, some in one.
    constexpr std::array<uint8_t, 12> tracks{1, 2, 3, 5, 8, 9, 12, 14, 17, 20, 23, 31};
    for (std::size_t i = 0; i < domain_count; ++i) {
        const uint8_t music = i % 3 == 0 ? tracks[0] : tracks[random.below(tracks.size())];
        append(bytes, make_domain(random, i == 28 ? 9 : music));
    }
    auto terminator = random_record<Domain_set>(random);
    terminator.tag = 0;
    append(bytes, terminator);
    append(bytes, make_domain(random, 4));
    pad_to_sectors(bytes);
    return bytes;
}

// ---- Executable ---------------------------------------------------------------------------

constexpr std::size_t exe_header_size = 2048;
constexpr uint32_t exe_load_address = 0x80010000;
constexpr uint32_t exe_stack_address = 0x801FFF00;
constexpr std::size_t exe_pc_offset = 0x10;
constexpr std::size_t exe_text_address_offset = 0x18;
constexpr std::size_t exe_text_size_offset = 0x1C;
constexpr std::size_t exe_stack_offset = 0x30;
constexpr std::size_t exe_region_offset = 0x4C;
// Entries of the file table that no sample file uses point far beyond the sample's files.
constexpr uint32_t unused_entry_lba = 4000;

}  // namespace

std::vector<Data_file> make_data_files() {
    std::vector<Data_file> files;
    // Names and table indices are the models' own, so the sample can never disagree with them.
    files.push_back({Skill_set_model::name, Skill_set_model::index, make_technique_table()});
    files.push_back({Vexling_set_model::name, Vexling_set_model::index, make_creature_table()});
    files.push_back({Enemy_set_model::name, Enemy_set_model::index, make_encounter_table()});
    files.push_back({Modeldt0::name, Modeldt0::index, make_model_table()});
    files.push_back({Data4000::name, Data4000::index, make_domain_table()});
    uint32_t lba = first_data_file_lba;
    for (auto& file : files) {
        file.lba = lba;
        lba += static_cast<uint32_t>(file.bytes.size() / sector_bytes);
    }
    return files;
}

Bytes make_executable(const std::vector<Data_file>& files) {
    Sample_random random(executable_seed);
    Bytes bytes(std::size_t{executable_sectors} * sector_bytes);
    for (std::size_t at = exe_header_size; at + 4 <= bytes.size(); at += 4) {
        put_le32(bytes.data() + at, random.next());
    }
    put_text(bytes.data(), "PS-X EXE");
    put_le32(bytes.data() + exe_pc_offset, exe_load_address + 0x1000);
    put_le32(bytes.data() + exe_text_address_offset, exe_load_address);
    put_le32(bytes.data() + exe_text_size_offset,
             static_cast<uint32_t>(bytes.size() - exe_header_size));
    put_le32(bytes.data() + exe_stack_offset, exe_stack_address);
    put_text(bytes.data() + exe_region_offset,
             "Sony Computer Entertainment Inc. for North America area");

    for (std::size_t i = 0; i < disc_layout::file_count; ++i) {
        put_le32(bytes.data() + disc_layout::lba_table_offset + 4 * i,
                 unused_entry_lba + static_cast<uint32_t>(2 * i));
        put_le16(bytes.data() + disc_layout::sectors_table_offset + 2 * i,
                 static_cast<uint16_t>(1 + i % 4));
    }
    for (const auto& file : files) {
        put_le32(bytes.data() + disc_layout::lba_table_offset + 4 * file.index, file.lba);
        put_le16(bytes.data() + disc_layout::sectors_table_offset + 2 * file.index,
                 static_cast<uint16_t>(file.bytes.size() / sector_bytes));
    }
    return bytes;
}

Bytes make_system_cnf() {
    const std::string_view text =
        "BOOT = cdrom:\\ZEBQ_473.82;1\r\nTCB = 4\r\nEVENT = 16\r\nSTACK = 801FFF00\r\n";
    return Bytes(text.begin(), text.end());
}

}  // namespace sample
