// What the page's worker calls: plain C functions taking and giving UTF-8 text. Every answer is
// a JSON object, either the result or {"error": the user's message}; the caller frees it with
// krv_free.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "jobs/messages.h"
#include "jobs/option_code.h"
#include "web/json_text.h"
#include "web/page_options.h"

namespace {

char* answer(const std::string& json) {
    char* text = static_cast<char*>(std::malloc(json.size() + 1));
    if (text != nullptr) {
        std::memcpy(text, json.c_str(), json.size() + 1);
    }
    return text;
}

char* error_answer(const std::exception& error) {
    return answer(Json_text().begin_object().key("error").value(error.what()).end_object().text());
}

Json_text& values_member(Json_text& json, const Option_set& options) {
    json.key("values").begin_array();
    for (const uint64_t value : values_from_options(options)) {
        json.value(value);
    }
    return json.end_array();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void krv_free(char* text) {
    std::free(text);
}

EMSCRIPTEN_KEEPALIVE char* krv_option_rows() {
    try {
        return answer(option_rows_json());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

// {"value": row value of the seed (0 for none)} or the seed box's message.
EMSCRIPTEN_KEEPALIVE char* krv_parse_seed(const char* text) {
    try {
        const auto seed = parse_seed_text(text);
        const uint64_t value = seed ? uint64_t{*seed} + 1 : 0;
        return answer(Json_text().begin_object().key("value").value(value).end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

// {"code"} for the page's values; a code always holds a seed, so an empty seed box is refused
// with the seed box's message.
EMSCRIPTEN_KEEPALIVE char* krv_settings_code(const char* values) {
    try {
        const Option_set options = options_from_values(parse_row_values(values));
        if (!options.seed) {
            throw std::runtime_error(bad_seed_message);
        }
        const std::string code = option_code(options, *options.seed);
        return answer(Json_text().begin_object().key("code").value(code).end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

// {"code": canonical form, "values": one per row} for a code in any form a player types.
EMSCRIPTEN_KEEPALIVE char* krv_read_settings_code(const char* text) {
    try {
        const Option_set options = options_from_code(text);
        Json_text json;
        json.begin_object().key("code").value(option_code(options, *options.seed));
        values_member(json, options);
        return answer(json.end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

}  // extern "C"
