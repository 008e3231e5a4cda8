#include "randomizers/model.h"

#include <bitset>
#include <string>

#include "randomizers/config_lines.h"

namespace {

constexpr char range_separator = '-';

size_t draw_position(Source_a& source_a, size_t pool_size) {
    return static_cast<size_t>(source_a.rand()) % pool_size;
}

// Every model of the ordinary encounters once, in order of first appearance. A flag per model
// number answers is_exist without a scan of the pool.
std::vector<Enemy_model> encounter_pool(Enemy_set* records, uint32_t count) {
    std::vector<Enemy_model> pool;
    std::vector<bool> in_pool(size_t{UINT16_MAX} + 1);
    for (uint32_t i = 0; i < count; ++i) {
        const Enemy_set& record = records[i];
        if (!is_fixed_encounter(record) && !in_pool[record.model]) {
            in_pool[record.model] = true;
            pool.push_back({record.model, record.model_type});
        }
    }
    return pool;
}

// Reads a number as std::stoi does and keeps its low 16 bits.
uint16_t model_number(const std::string& text) {
    return static_cast<uint16_t>(std::stoi(text));
}

}  // namespace

bool is_exist(const std::vector<Enemy_model>& pool, uint16_t model) {
    for (const Enemy_model& entry : pool) {
        if (entry.model == model) {
            return true;
        }
    }
    return false;
}

std::map<uint16_t, uint16_t> get_chaos_model(const std::filesystem::path& config_file) {
    std::map<uint16_t, uint16_t> ranges;
    for_each_config_line(config_file, [&](const std::string& line) {
        const size_t separator = line.find(range_separator);
        uint16_t first;
        uint16_t last;
        if (separator == std::string::npos) {
            first = last = model_number(line);
        } else {
            first = model_number(line.substr(0, separator));
            last = model_number(line.substr(separator + 1));
        }
        // The first line that names a first model wins.
        ranges.emplace(first, last);
    });
    return ranges;
}

void Model_randomizer::randomize() {
    Enemy_set* records = enemy_set_model->get_data();
    const uint32_t count = enemy_set_model->count;
    const std::vector<Enemy_model> pool = encounter_pool(records, count);
    random.reseed();
    for (uint32_t i = 0; i < count; ++i) {
        Enemy_set& record = records[i];
        if (!is_fixed_encounter(record)) {
            record.model = pool[draw_position(random.source_a, pool.size())].model;
        }
    }
}

void Model_maintain_type::randomize() {
    Enemy_set* records = enemy_set_model->get_data();
    const uint32_t count = enemy_set_model->count;
    const std::vector<Enemy_model> pool = encounter_pool(records, count);

    // A record whose type no drawable entry has could never be satisfied: it keeps its model.
    std::bitset<256> drawable_types;
    for (size_t i = 0; i < pool.size() && i < Source_a::value_count; ++i) {
        drawable_types.set(pool[i].model_type);
    }

    random.reseed();
    for (uint32_t i = 0; i < count; ++i) {
        Enemy_set& record = records[i];
        if (is_fixed_encounter(record) || !drawable_types.test(record.model_type)) {
            continue;
        }
        const Enemy_model* drawn;
        do {
            drawn = &pool[draw_position(random.source_a, pool.size())];
        } while (drawn->model_type != record.model_type);
        record.model = drawn->model;
    }
}

void Model_chaos::randomize() {
    const std::map<uint16_t, uint16_t> ranges = get_chaos_model(config_file);
    if (ranges.empty()) {
        return;
    }

    // Only the first positions of the pool can be drawn, so only those are kept; the
    // pool's full size still decides the draw.
    uint64_t pool_size = 0;
    std::vector<uint16_t> drawable;
    for (const auto& [first, last] : ranges) {
        if (first > last) {
            continue;
        }
        pool_size += uint32_t{last} - first + 1;
        // A 32-bit counter, so a range ending at 65535 ends.
        for (uint32_t model = first; model <= last && drawable.size() < Source_a::value_count;
             ++model) {
            drawable.push_back(static_cast<uint16_t>(model));
        }
    }
    random.reseed();
    // Every range empty: nothing to draw from, so the models stay.
    if (pool_size == 0) {
        return;
    }

    Enemy_set* records = enemy_set_model->get_data();
    const uint32_t count = enemy_set_model->count;
    for (uint32_t i = 0; i < count; ++i) {
        Enemy_set& record = records[i];
        if (!is_fixed_encounter(record)) {
            record.model = drawable[static_cast<uint64_t>(random.source_a.rand()) % pool_size];
        }
    }
}
