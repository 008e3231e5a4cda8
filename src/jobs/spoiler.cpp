/*
 * Reports what changed in the model buffers between two moments. Spoiler::snapshot copies the
 * loaded buffers, the caller then lets them be changed, and Spoiler::compare sets each buffer
 * against its copy. For each model, the record type picks a describe function that lists changed
 * fields as text, and changes outside the records are gathered into one more line. spoiler_text
 * finally joins the option log and these results into the text that write_text_file saves.
 */
#include "jobs/spoiler.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "files/whole_file.h"
#include "formats/records.h"
#include "image/data_models.h"
#include "image/record_spans.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string join(const uint8_t* values, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) {
            text += ',';
        }
        text += std::to_string(values[i]);
    }
    return text;
}

// The width holds only for the next output, so it is set after "0x" and just before the value: 10
// gives "0x0A".
std::string hex_byte(unsigned value) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex;
    text.width(2);
    text.fill('0');
    text << value;
    return text.str();
}

// A record's creature or technique id both ways a player may search for it: "42 (0x2A)".
// Values inside the lines are plain decimal.
std::string id_text(unsigned id) {
    return std::to_string(id) + " (" + hex_byte(id) + ")";
}

// The "name before -> after" parts of one record's changed fields.
class Field_changes {
  public:
    // Compares the printed forms, so a field whose text is the same on both sides leaves no part.
    void add(const std::string& name, const std::string& before, const std::string& after) {
        if (before != after) {
            parts_.push_back(name + " " + before + " -> " + after);
        }
    }
    void add(const std::string& name, unsigned before, unsigned after) {
        add(name, std::to_string(before), std::to_string(after));
    }
    // Bytes outside the named fields changed (never by the randomizers as they stand).
    void add_other_bytes() { parts_.push_back("other bytes changed"); }
    // Tells compare_record that the bytes differ although no described field does.
    bool empty() const { return parts_.empty(); }
    std::string text() const {
        std::string text;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            if (i) {
                text += "; ";
            }
            text += parts_[i];
        }
        return text;
    }

  private:
    std::vector<std::string> parts_;
};

template <class Record>
Record record_at(const uint8_t* bytes) {
    // Copies the bytes instead of casting the pointer, because a record's place in the buffer need
    // not be aligned for its type. sizeof(Record) bytes must be readable there.
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    return record;
}

// One condition/tech_slot/target group per entry, parted by spaces, as in "1/2/0 3/1/4".
std::string ai_text(const Vexling_enemy_set& slot) {
    std::string text;
    for (std::size_t s = 0; s < std::size(slot.ai); ++s) {
        const auto& entry = slot.ai[s];
        if (s) {
            text += ' ';
        }
        text += std::to_string(entry.condition) + "/" + std::to_string(entry.tech_slot) + "/" +
                std::to_string(entry.target);
    }
    return text;
}

std::string rewards_text(const Vexling_enemy_set& slot) {
    return std::to_string(slot.rewards[0]) + "," + std::to_string(slot.rewards[1]);
}

// Slots are numbered from 0. A list is shown whole on both sides even when one element differs, as
// in "slot 1 techs 3,4 -> 3,9".
void describe_encounter(const Enemy_set& a, const Enemy_set& b, Field_changes& fields) {
    fields.add("active", a.active, b.active);
    fields.add("kind", a.kind, b.kind);
    fields.add("model", a.model, b.model);
    fields.add("model_type", a.model_type, b.model_type);
    for (std::size_t j = 0; j < std::size(a.vexlings); ++j) {
        const auto& x = a.vexlings[j];
        const auto& y = b.vexlings[j];
        const std::string slot = "slot " + std::to_string(j) + " ";
        fields.add(slot + "id", x.id, y.id);
        fields.add(slot + "rewards", rewards_text(x), rewards_text(y));
        fields.add(slot + "techs", join(x.techs, std::size(x.techs)),
                   join(y.techs, std::size(y.techs)));
        fields.add(slot + "ai", ai_text(x), ai_text(y));
    }
}

// A changed id appears here with both values, while the heading of the line carries only the new
// one.
void describe_creature(const Vexling_set& a, const Vexling_set& b, Field_changes& fields) {
    fields.add("id", a.id, b.id);
    fields.add("innate_tech", a.innate_tech, b.innate_tech);
    fields.add("vexolution_code", a.vexolution_code, b.vexolution_code);
    fields.add("level", a.level, b.level);
    fields.add("vexolution_aux", join(a.vexolution_aux, std::size(a.vexolution_aux)),
               join(b.vexolution_aux, std::size(b.vexolution_aux)));
    fields.add("vexolutions", join(a.vexolutions, std::size(a.vexolutions)),
               join(b.vexolutions, std::size(b.vexolutions)));
}

std::string launch_text(const Tech_model& block) {
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (std::size_t i = 0; i < std::size(block.words); ++i) {
        text << (i ? "," : "");
        // Set again for each word, since every output resets it, and after the comma so that the
        // comma is not padded: 26 becomes "0000001A".
        text.width(8);
        text.fill('0');
        text << block.words[i];
    }
    return text.str();
}

void describe_technique(const Skill_set& a, const Skill_set& b, Field_changes& fields) {
    fields.add("id", a.id, b.id);
    fields.add("category", a.category, b.category);
    fields.add("rank", a.rank, b.rank);
    fields.add("effect", join(a.effect, std::size(a.effect)), join(b.effect, std::size(b.effect)));
    fields.add("launch", launch_text(a.launch), launch_text(b.launch));
}

void describe_domain(const Domain_set& a, const Domain_set& b, Field_changes& fields) {
    fields.add("tag", a.tag, b.tag);
    fields.add("music", a.music, b.music);
}

// Compares one record; adds a line, headed by label(), when anything in it changed.
template <class Record, class Label, class Describe>
void compare_record(const uint8_t* before, const uint8_t* after, Label label, Describe describe,
                    File_changes& changes) {
    // Compares the raw bytes, so a change in a byte that no describe function looks at is still
    // noticed and ends as "other bytes changed".
    if (std::memcmp(before, after, sizeof(Record)) == 0) {
        return;
    }
    Field_changes fields;
    describe(record_at<Record>(before), record_at<Record>(after), fields);
    if (fields.empty()) {
        fields.add_other_bytes();
    }
    ++changes.changed_records;
    // label is called only here, so no heading is built for an unchanged record.
    changes.lines.push_back(label() + ": " + fields.text());
}

// Which bytes of a file belong to a record, so that changes outside them can be reported too.
struct Covered {
    std::vector<bool> bytes;
    // The range must lie inside bytes, since fill_n checks nothing.
    void mark(std::size_t offset, std::size_t length) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), length, true);
    }
};

// Compares every record slot of the file (record_spans: also the slots past the table's end,
// where the story-progress slots may lie). label(span, record) names a record.
template <class Record, class Label, class Describe>
void compare_spans(const std::vector<Record_span>& spans, const Bytes& before, const uint8_t* after,
                   Label label, Describe describe, File_changes& changes, Covered& covered) {
    for (const Record_span& span : spans) {
        const uint8_t* record = after + span.offset;
        compare_record<Record>(
            before.data() + span.offset, record, [&] { return label(span, record); }, describe,
            changes);
        // Unchanged records are marked too; otherwise compare_uncovered would also look through
        // their bytes.
        covered.mark(span.offset, span.length);
    }
}

// Changes in bytes that belong to no record: one line with the first and last such offset.
void compare_uncovered(const Bytes& before, const uint8_t* after, std::size_t size,
                       const Covered& covered, File_changes& changes) {
    // Starting at size means "none found", since every hit lies below it. Changes at offsets 16
    // and 40 give "0x10 and 0x28"; bytes between them may be unchanged.
    std::size_t first = size;
    std::size_t last = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (!covered.bytes[i] && before[i] != after[i]) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first < size) {
        std::ostringstream line;
        line << changes.name << " bytes outside the records changed between offsets 0x" << std::hex
             << std::uppercase << first << " and 0x" << last;
        // Adds a line but does not raise changed_records, which counts records alone.
        changes.lines.push_back(line.str());
    }
}

// Names no field, so any changed Model_set is reported as "other bytes changed".
void no_fields(const Model_set&, const Model_set&, Field_changes&) {}

File_changes compare_model(const Entity_model& model, const Bytes& before, std::size_t reach) {
    File_changes changes;
    changes.name = model.file_name();
    // The shortest of the copy, the model and the reach limits everything below, so neither buffer
    // is read past its end. A copy and model of 4096 bytes with a reach of 2048 are compared over
    // 2048.
    const std::size_t size = std::min({before.size(), std::size_t{model.size}, reach});
    const std::vector<Record_span> spans = record_spans(model, size);
    // Slots past the table's end are compared but not counted here, so changed_records can be
    // higher than records.
    changes.records = static_cast<uint32_t>(
        std::count_if(spans.begin(), spans.end(), [](const Record_span& s) { return s.in_table; }));
    const uint8_t* after = model.buffer.get();
    Covered covered{std::vector<bool>(size, false)};
    // Without a copy or a buffer there is nothing to compare, and the pointers may be null; the
    // file still gets its entry, with no lines.
    if (size == 0) {
        return changes;
    }

    // Encounters, domains and models are named by their place in the table, creatures and
    // techniques by their id.
    const auto numbered = [&](const char* kind) {
        // The returned label refers to changes, so it may be used only while this call runs; kind
        // is copied.
        return [&changes, kind](const Record_span& span, const uint8_t*) {
            return changes.name + " " + kind + " " + std::to_string(span.index);
        };
    };
    const auto by_id = [&](const char* kind) {
        return [&changes, kind](const Record_span&, const uint8_t* record) {
            // record points into the buffer as it is now, so its first byte is the id after the
            // change.
            return changes.name + " " + kind + " " + id_text(record[0]);
        };
    };
    // The type of the model decides how its bytes are read. A model of none of these types marks
    // nothing as covered, so all its changes end in the single line of compare_uncovered.
    if (dynamic_cast<const Enemy_set_model*>(&model)) {
        compare_spans<Enemy_set>(spans, before, after, numbered("encounter"), describe_encounter,
                                 changes, covered);
    } else if (dynamic_cast<const Vexling_set_model*>(&model)) {
        compare_spans<Vexling_set>(spans, before, after, by_id("creature"), describe_creature,
                                   changes, covered);
    } else if (dynamic_cast<const Skill_set_model*>(&model)) {
        compare_spans<Skill_set>(spans, before, after, by_id("technique"), describe_technique,
                                 changes, covered);
    } else if (dynamic_cast<const Data4000*>(&model)) {
        compare_spans<Domain_set>(spans, before, after, numbered("domain"), describe_domain,
                                  changes, covered);
    } else if (dynamic_cast<const Modeldt0*>(&model)) {
        compare_spans<Model_set>(spans, before, after, numbered("model"), no_fields, changes,
                                 covered);
    }
    // Must follow the record comparison, which fills covered.
    compare_uncovered(before, after, size, covered, changes);
    return changes;
}

}  // namespace

void Spoiler::snapshot(const Models_map& models) {
    // Drops earlier copies, so a second snapshot starts afresh and keeps no model that has left
    // the map.
    before_.clear();
    for (const auto& [key, model] : models) {
        const uint8_t* bytes = model->buffer.get();
        // A model without a buffer gets an empty copy, which later compares as size 0.
        before_[key] = bytes ? Bytes(bytes, bytes + model->size) : Bytes();
    }
}

std::vector<File_changes> Spoiler::compare(const Models_map& models, const Reach& reach) const {
    std::vector<File_changes> changes;
    for (const auto& [key, model] : models) {
        const auto found = before_.find(key);
        // A model that was not in the snapshot is compared with an empty copy and so shows no
        // changes. reach is tested first because calling an empty std::function throws.
        changes.push_back(compare_model(*model, found == before_.end() ? Bytes() : found->second,
                                        reach ? reach(*model) : whole_file));
    }
    return changes;
}

std::string spoiler_text(const std::string& option_log, const std::vector<File_changes>& changes) {
    std::string text = "KRV Randomizer spoiler\n\n" + option_log;
    // Each file gets its heading even when nothing in it changed, so the reader sees that it was
    // compared.
    for (const auto& file : changes) {
        // Records past the table's end count too: the story-progress slots may lie there.
        text += "\n== " + file.name + ": " + std::to_string(file.changed_records) +
                " records changed; the table holds " + std::to_string(file.records) + " ==\n";
        for (const auto& line : file.lines) {
            text += line + "\n";
        }
    }
    return text;
}

void write_text_file(const std::filesystem::path& path, const std::string& text) {
    write_whole_file(path, text, Special_target::stream);
}
