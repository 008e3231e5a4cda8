// Record layouts of the five data files, laid directly over the loaded bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "records are laid over little-endian file bytes");

#pragma pack(push, 1)

// ENEMYSET.BIN: one creature slot of an encounter.
struct Vexling_enemy_set {
    uint8_t id;  // 0: empty slot
    uint8_t unknown1[5];
    uint16_t rewards[2];  // experience and bits
    uint8_t unknown10[5];
    uint8_t techs[3];
    struct Ai_entry {
        uint8_t condition;
        uint8_t tech_slot;  // 1..3, 0 when cleared
        uint8_t target;
    } ai[4];
};

// ENEMYSET.BIN: one encounter.
struct Enemy_set {
    uint8_t active;  // 0 ends the table
    uint8_t kind;
    uint16_t model;
    uint8_t model_type;
    uint8_t unknown5[3];
    Vexling_enemy_set vexlings[3];
    uint8_t unknown98[2];
};

// VEXLNGDT.BIN: one creature.
struct Vexling_set {
    uint8_t id;  // 0 ends the table
    uint8_t unknown1;
    uint8_t innate_tech;
    uint8_t vexolution_code;  // valid 0..7
    uint8_t level;
    uint8_t unknown5[3];
    uint8_t vexolution_aux[5];
    uint8_t vexolutions[5];
};

// WAZADATA.BIN: the visual-effect block of a technique.
struct Tech_model {
    uint32_t words[6];
    friend bool operator==(const Tech_model&, const Tech_model&) = default;
};

// WAZADATA.BIN: one technique.
struct Skill_set {
    uint8_t id;
    uint8_t unknown1;
    uint8_t category;  // low nibble: class, high nibble: target type
    uint8_t rank;
    uint8_t unknown4[10];
    uint8_t marker;  // skill_marker in every technique record
    uint8_t unknown15;
    uint8_t effect[16];
    uint8_t unknown32[12];
    Tech_model launch;
};

// MODELDT0.BIN: one model.
struct Model_set {
    uint32_t tag;          // 0 ends the table
    uint16_t vexling_ref;  // twice the creature id
    uint8_t unknown6[34];
};

// DATA4000.BIN: one domain.
struct Domain_set {
    uint16_t tag;  // 0 ends the table
    uint8_t music;
    uint8_t unknown3[17];
};

#pragma pack(pop)

// Every value a creature id byte can hold: the size of a table indexed by creature id.
inline constexpr std::size_t creature_id_count = 256;
static_assert(creature_id_count == 1u << (8 * sizeof Vexling_set::id));

inline constexpr uint8_t skill_marker = 0xEF;
inline constexpr uint8_t fixed_encounter_kind_a = 0x37;
inline constexpr uint8_t fixed_encounter_kind_b = 0x1A;

inline bool is_fixed_encounter(const Enemy_set& record) {
    return record.kind == fixed_encounter_kind_a || record.kind == fixed_encounter_kind_b;
}

// The creature id a model belongs to.
inline uint8_t model_vexling_id(const Model_set& record) {
    return static_cast<uint8_t>(record.vexling_ref >> 1);
}

static_assert(sizeof(Vexling_enemy_set) == 30);
static_assert(offsetof(Vexling_enemy_set, rewards) == 6);
static_assert(offsetof(Vexling_enemy_set, techs) == 15);
static_assert(offsetof(Vexling_enemy_set, ai) == 18);
static_assert(sizeof(Enemy_set) == 100);
static_assert(offsetof(Enemy_set, model) == 2);
static_assert(offsetof(Enemy_set, model_type) == 4);
static_assert(offsetof(Enemy_set, vexlings) == 8);
static_assert(sizeof(Vexling_set) == 18);
static_assert(offsetof(Vexling_set, innate_tech) == 2);
static_assert(offsetof(Vexling_set, level) == 4);
static_assert(offsetof(Vexling_set, vexolution_aux) == 8);
static_assert(offsetof(Vexling_set, vexolutions) == 13);
static_assert(sizeof(Tech_model) == 24);
static_assert(sizeof(Skill_set) == 68);
static_assert(offsetof(Skill_set, category) == 0x02);
static_assert(offsetof(Skill_set, rank) == 0x03);
static_assert(offsetof(Skill_set, marker) == 0x0E);
static_assert(offsetof(Skill_set, effect) == 0x10);
static_assert(offsetof(Skill_set, launch) == 0x2C);
static_assert(sizeof(Model_set) == 40);
static_assert(offsetof(Model_set, vexling_ref) == 4);
static_assert(sizeof(Domain_set) == 20);
static_assert(offsetof(Domain_set, music) == 2);
