// The five data-file models and their record framing.
#pragma once

#include <vector>

#include "formats/records.h"
#include "image/entity_model.h"

// Turns the loaded bytes of one game file into typed record pointers, one class per file. The base
// class fills buffer and then calls normalize_size, which sets count and either data or records by
// scanning those bytes. The pointers lead into buffer and own nothing, so after a new load the old
// ones must not be used. index picks the file's row in the disc's File_table.
class Enemy_set_model : public Entity_model_with_path {
  public:
    static constexpr uint16_t index = 3183;
    static constexpr char name[] = "ENEMYSET.BIN";
    void normalize_size() override;
    uint16_t get_index() const override { return index; }
    const char* file_name() const override { return name; }
    virtual Enemy_set* get_data() { return data; }

    Enemy_set* data = nullptr;
};

class Vexling_set_model : public Entity_model_with_path {
  public:
    static constexpr uint16_t index = 3180;
    static constexpr char name[] = "VEXLNGDT.BIN";
    void normalize_size() override;
    uint16_t get_index() const override { return index; }
    const char* file_name() const override { return name; }
    Vexling_set* get_data() { return data; }

    Vexling_set* data = nullptr;
};

class Skill_set_model : public Entity_model_with_path {
  public:
    static constexpr uint16_t index = 603;
    static constexpr char name[] = "WAZADATA.BIN";
    void normalize_size() override;
    uint16_t get_index() const override { return index; }
    const char* file_name() const override { return name; }
    std::vector<Skill_set*>* get_data() { return &records; }
    uint8_t* get_start_data() { return buffer.get(); }

    // Slots whose marker does not match are left out, so a position in this vector is not a slot
    // number: with slots 0 and 2 matching, records[1] is slot 2.
    std::vector<Skill_set*> records;
};

class Modeldt0 : public Entity_model_with_path {
  public:
    static constexpr uint16_t index = 3257;
    static constexpr char name[] = "MODELDT0.BIN";
    void normalize_size() override;
    uint16_t get_index() const override { return index; }
    const char* file_name() const override { return name; }
    Model_set* get_data() { return data; }
    uint8_t* get_start_data() { return buffer.get(); }

    // Set from the 16-bit start in the file's first two bytes; a start beyond the end gives count
    // 0 and a pointer to the end of buffer.
    Model_set* data = nullptr;
};

class Data4000 : public Entity_model_with_path {
  public:
    static constexpr uint16_t index = 3616;
    static constexpr char name[] = "DATA4000.BIN";
    // Bytes before this offset are not scanned as records; a shorter file has count 0.
    static constexpr uint32_t records_offset = 792;
    void normalize_size() override;
    uint16_t get_index() const override { return index; }
    const char* file_name() const override { return name; }
    Domain_set* get_data() { return data; }
    uint8_t* get_start_data() { return buffer.get(); }

    Domain_set* data = nullptr;
};
