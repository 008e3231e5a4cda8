/*
 * Locates the records inside a model's buffer and counts those that differ from earlier bytes.
 * record_spans chooses by the model's dynamic type: four kinds of model go through fixed_table,
 * which steps by the record size, while the skill model brings its own list of record pointers. A
 * model with no buffer, or of another type, yields no spans, so count_records returns zeros for
 * it.
 */
#include "image/record_spans.h"

#include <algorithm>

#include "image/data_models.h"

namespace {

// Every whole slot of size length from start up to the end of the reached bytes.
void fixed_table(const Entity_model& model, const void* first, std::size_t length,
                 std::size_t reach, std::vector<Record_span>& spans) {
    // first must point into the model's own buffer, or this difference means nothing.
    const auto start =
        static_cast<std::size_t>(static_cast<const uint8_t*>(first) - model.buffer.get());
    const std::size_t end = std::min<std::size_t>(model.size, reach);
    // Testing offset <= end first keeps the unsigned subtraction from wrapping. With start 4,
    // length 10 and end 27, the slots at 4 and 14 are kept; at 24 only 3 bytes remain and the walk
    // stops.
    for (std::size_t offset = start, i = 0; offset <= end && end - offset >= length;
         offset += length, ++i) {
        spans.push_back({offset, length, i, i < model.count});
    }
}

}  // namespace

std::vector<Record_span> record_spans(const Entity_model& model, std::size_t reach) {
    std::vector<Record_span> spans;
    if (!model.buffer) {
        return spans;
    }
    if (const auto* enemies = dynamic_cast<const Enemy_set_model*>(&model)) {
        fixed_table(model, enemies->data, sizeof(Enemy_set), reach, spans);
    } else if (const auto* vexlings = dynamic_cast<const Vexling_set_model*>(&model)) {
        fixed_table(model, vexlings->data, sizeof(Vexling_set), reach, spans);
    } else if (const auto* models = dynamic_cast<const Modeldt0*>(&model)) {
        fixed_table(model, models->data, sizeof(Model_set), reach, spans);
    } else if (const auto* domains = dynamic_cast<const Data4000*>(&model)) {
        fixed_table(model, domains->data, sizeof(Domain_set), reach, spans);
    } else if (const auto* skills = dynamic_cast<const Skill_set_model*>(&model)) {
        std::size_t i = 0;
        for (const Skill_set* record : skills->records) {
            const auto offset = static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(record) -
                                                         model.buffer.get());
            // The index advances only for records that are kept, so one beyond reach leaves no gap
            // in the numbering.
            if (offset + sizeof(Skill_set) <= reach) {
                spans.push_back({offset, sizeof(Skill_set), i++, true});
            }
        }
    }
    return spans;
}

Record_count count_records(const Entity_model& model, std::span<const uint8_t> before,
                           std::size_t reach) {
    Record_count count;
    const uint8_t* after = model.buffer.get();
    for (const Record_span& span : record_spans(model, reach)) {
        // Slots past the table's end add nothing here but can still add to changed below, so
        // changed may exceed records.
        count.records += span.in_table ? 1 : 0;
        const std::size_t end = span.offset + span.length;
        // The bounds test must come first: it stops std::equal from reading past the end of
        // before.
        const bool same = end <= before.size() &&
                          std::equal(after + span.offset, after + end,
                                     before.begin() + static_cast<std::ptrdiff_t>(span.offset));
        count.changed += same ? 0 : 1;
    }
    return count;
}
