// Where a data file's records lie, and how many of them changed. The one rule behind every
// "N of M records changed": the summaries of import, export and randomize and the spoiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "image/entity_model.h"

struct Record_span {
    std::size_t offset = 0;  // in the model's buffer
    std::size_t length = 0;
    std::size_t index = 0;  // place in the table (fixed-size tables), else running number
    bool in_table = false;  // counted by the model (false: a slot past the table's end)
};

// Bytes of a file that may reach their target whole.
inline constexpr std::size_t whole_file = std::numeric_limits<std::size_t>::max();

// Every record slot of the model's buffer that lies whole inside the first reach bytes (the
// bytes that reach the image or the file). Fixed-size tables give every whole slot from the
// table's start, also those past the counted records (the story-progress slots may lie there);
// the technique file gives its marked records.
std::vector<Record_span> record_spans(const Entity_model& model, std::size_t reach = whole_file);

struct Record_count {
    uint32_t records = 0;  // counted records that reach the target
    uint32_t changed = 0;  // record slots whose bytes differ from what the target held
};

// Compares the model's records with the bytes the target held before; a byte that the target
// did not have counts as changed.
Record_count count_records(const Entity_model& model, std::span<const uint8_t> before,
                           std::size_t reach = whole_file);
