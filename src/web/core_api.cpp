// What the page's worker calls: plain C functions taking and giving UTF-8 text. Every answer is
// a JSON object, either the result or {"error": the user's message}; the caller frees it with
// krv_free.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/messages.h"
#include "jobs/option_code.h"
#include "web/json_text.h"
#include "web/page_job.h"
#include "web/page_options.h"
#include "web/page_pick.h"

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

// {"pick", "format", "dataFile"} for the chosen files ("\n" between names), which the worker
// has put in the working directory; krvrand's message when no job can work on them.
EMSCRIPTEN_KEEPALIVE char* krv_check_pick(const char* names) {
    try {
        std::vector<std::string> list;
        for (std::string_view rest = names; !rest.empty();) {
            const auto end = rest.find('\n');
            list.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        const std::string picked = pick_among(list);
        const Image_source source = check_pick(picked);
        return answer(Json_text()
                          .begin_object()
                          .key("pick")
                          .value(picked)
                          .key("format")
                          .value(format_description(source))
                          .key("dataFile")
                          .value(source.data_path)
                          .end_object()
                          .text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

// The randomize job on the pick in the working directory, with the page's option values and
// whether to write the spoiler: {"seed", "settingsCode", "checksum", "log", "spoiler" (null
// when not asked for), "warnings"}.
EMSCRIPTEN_KEEPALIVE char* krv_randomize(const char* picked, const char* values, int spoiler) {
    try {
        const Option_set options = options_from_values(parse_row_values(values));
        const Page_job job =
            page_randomize(picked, options, spoiler != 0, "/tmp/krv-job", "/config");
        Json_text json;
        json.begin_object()
            .key("seed")
            .value(uint64_t{job.result.seed})
            .key("settingsCode")
            .value(job.result.settings_code)
            .key("checksum")
            .value(job.result.checksum)
            .key("log")
            .value(job.log)
            .key("spoiler");
        if (spoiler != 0) {
            json.value(job.spoiler);
        } else {
            json.null();
        }
        json.key("warnings").begin_array();
        for (const auto& warning : job.result.warnings) {
            json.value(warning);
        }
        return answer(json.end_array().end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

}  // extern "C"
