/*
 * Carries the option table to the page and the page's choices back. The table drives both ways:
 * its rows are written as JSON for the controls, and a comma-separated list of values is read
 * against the same rows and put into an option set through each row's set. Getting the values back
 * goes through each row's get. List position and row index must mean the same row throughout.
 */
#include "web/page_options.h"

#include <stdexcept>
#include <utility>

#include "image/image_forms.h"
#include "jobs/jobs.h"
#include "jobs/messages.h"
#include "jobs/option_table.h"
#include "jobs/output_rows.h"
#include "jobs/seed.h"
#include "web/json_text.h"

namespace {

const char* kind_name(Option_kind kind) {
    switch (kind) {
        case Option_kind::choice:
            return "choice";
        case Option_kind::flag:
            return "flag";
        case Option_kind::whole:
            return "whole";
        case Option_kind::seed:
            break;
    }
    // The seed kind leaves the switch to end here, so the function has a return on every path
    // while the switch still needs no default.
    return "seed";
}

}  // namespace

// Cuts one value at a time off the front of text. With three rows, "1,0,2" gives 1, then 0, and
// the last part has no comma, so substr takes all that is left and the loop breaks with three
// values.
std::vector<uint64_t> parse_row_values(std::string_view text) {
    const auto rows = option_table();
    std::vector<uint64_t> values;
    while (values.size() < rows.size()) {
        const auto comma = text.find(',');
        // The limit handed over is the row's count less one, as values start at 0: a row with
        // three values takes 0 to 2.
        const auto value = whole_number(text.substr(0, comma), rows[values.size()].value_count - 1);
        if (!value) {
            throw std::invalid_argument("option value out of range");
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    // A list that ran out of commas early ends up here with fewer values than rows.
    if (values.size() != rows.size()) {
        throw std::invalid_argument("one value per option row");
    }
    return values;
}

Option_set options_from_values(const std::vector<uint64_t>& values) {
    Option_set options;
    for (const Option_row& row : option_table()) {
        // Looked up by the row's index, not by loop position; at() throws std::out_of_range when
        // the list is too short for a row.
        row.set(options, values.at(row.index));
    }
    return options;
}

std::vector<uint64_t> values_from_options(const Option_set& options) {
    std::vector<uint64_t> values;
    for (const Option_row& row : option_table()) {
        values.push_back(row.get(options));
    }
    return values;
}

std::string option_rows_json() {
    Json_text json;
    json.begin_object().key("version").value(program_version).key("rows").begin_array();
    for (const Option_row& row : option_table()) {
        // The uint64_t braces below pick the number overload of value; a narrower unsigned type
        // would be ambiguous between number and bool.
        json.begin_object()
            .key("index")
            .value(uint64_t{row.index})
            .key("field")
            .value(row.field)
            .key("title")
            .value(row.title)
            .key("kind")
            .value(kind_name(row.kind))
            .key("flag")
            .value(row.flag)
            .key("help")
            .value(row.help)
            .key("widget")
            .value(row.widget)
            .key("toolTip")
            .value(row.widget_tool_tip)
            .key("heading")
            .value(row.heading)
            .key("headingToolTip")
            .value(row.heading_tool_tip)
            .key("default")
            .value(default_value(row))
            .key("whenNoneChecked")
            .value(row.when_none_checked)
            .key("enables");
        if (row.enables == no_row) {
            json.null();
        } else {
            json.value(uint64_t{row.enables});
        }
        json.key("valueCount").value(row.value_count).key("choices").begin_array();
        for (const Option_choice& choice : row.choices) {
            json.begin_object()
                .key("word")
                .value(choice.word)
                .key("widget")
                .value(choice.widget)
                .key("toolTip")
                .value(choice.tool_tip)
                .end_object();
        }
        json.end_array().end_object();
    }
    json.end_array().key("outputs").begin_array();
    for (const Output_row* output : output_rows()) {
        // An output without a page text is not offered on the page.
        if (output->page_text != nullptr) {
            json.begin_object()
                .key("word")
                .value(output->word)
                .key("text")
                .value(output->page_text)
                .key("help")
                .value(output->page_help)
                .end_object();
        }
    }
    // The forms a page can read, for the picker's hint: each one's suffixes and those of the
    // files it names.
    json.end_array().key("imageForms").begin_array();
    for (const Image_form* form : image_forms()) {
        if (form->read == nullptr) {
            continue;
        }
        json.begin_object();
        // Both lists have the same shape, so one loop writes them under their two keys; an empty
        // list becomes [].
        for (const auto& [name, suffixes] :
             {std::pair{"suffixes", form->suffixes}, std::pair{"companions", form->companions}}) {
            json.key(name).begin_array();
            for (const std::string_view suffix : suffixes) {
                json.value(suffix);
            }
            json.end_array();
        }
        json.end_object();
    }
    json.end_array().end_object();
    return json.text();
}
