// What the page's worker calls: plain C functions taking and giving UTF-8 text. Every answer is
// a JSON object, either the result or {"error": the user's message}; the caller frees it with
// krv_free.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_forms.h"
#include "image/image_source.h"
#include "image/new_image_names.h"
#include "image/paths.h"
#include "jobs/jobs.h"
#include "jobs/messages.h"
#include "jobs/option_code.h"
#include "jobs/output_rows.h"
#include "jobs/seed.h"
#include "web/js_disc_file.h"
#include "web/json_text.h"
#include "web/page_job.h"
#include "web/page_options.h"
#include "web/page_pick.h"
#include "web/streamed_file.h"

namespace fs = std::filesystem;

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

// Bytes handed to the worker in the core's memory, which it frees with krv_free.
uint8_t* allocated_out(std::size_t size) {
    auto* out = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (out == nullptr) {
        throw std::bad_alloc();
    }
    return out;
}

uint8_t* copied_out(const std::vector<uint8_t>& bytes) {
    uint8_t* out = allocated_out(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out);
    return out;
}

// The runs' new bytes one after the other, copied once.
uint8_t* runs_out(const std::vector<Raw_run>& runs) {
    std::size_t total = 0;
    for (const Raw_run& run : runs) {
        total += run.after.size();
    }
    uint8_t* out = allocated_out(total);
    std::size_t at = 0;
    for (const Raw_run& run : runs) {
        std::copy(run.after.begin(), run.after.end(), out + at);
        at += run.after.size();
    }
    return out;
}

uint64_t address_of(const uint8_t* bytes) {
    return uint64_t{reinterpret_cast<uintptr_t>(bytes)};
}

// The chosen files' names, "\n" between them.
std::vector<std::string> name_list(std::string_view names) {
    std::vector<std::string> list;
    for (std::string_view rest = names; !rest.empty();) {
        const auto end = rest.find('\n');
        list.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return list;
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
        const auto seed = read_seed_text(text);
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

// What the chosen files ("\n" between names, in the working directory as for a job) hold:
// {"found": what the page tells the player} or the message a job would give.
EMSCRIPTEN_KEEPALIVE char* krv_check_pick(const char* names) {
    try {
        const Page_pick pick = check_pick(name_list(names));
        return answer(
            Json_text().begin_object().key("found").value(pick_summary(pick)).end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

// The randomize job on the chosen files ("\n" between names), which the worker has put in the
// working directory, with the page's option values, whether to write the spoiler and the
// output's word: {"pick", "seed", "settingsCode", "checksum", "log", "spoiler" (null
// when not asked for), "warnings", then for a new image "files": the plan of the new image
// beside the pick, in the order krvrand renames them, each {"name", "from": the chosen file it
// copies or null, "text": the bytes of a file written whole or null, "streamed": whether its
// bytes (the runs in them) went to the worker's krvNewImagePart before this answer,
// "dataTrack": whether the runs go into it}, "runs": [[offset, length], …] and "runBytes": where
// the runs' new bytes lie, one after the other, in the core's memory; for a patch "patchNote":
// krvrand's line on the disc's ID (null without one), "patchName": STEM.ppf as krvrand names it
// beside the pick, "patchBytes" and "patchSize": the PPF file in the core's memory. The caller
// frees runBytes or patchBytes with krv_free. krvrand's message when no job can work on them.
EMSCRIPTEN_KEEPALIVE char* krv_randomize(const char* names, const char* values, int spoiler,
                                         const char* output) {
    try {
        const Output_row* row = output_by_word(output);
        if (row == nullptr || row->page_text == nullptr) {
            throw std::invalid_argument("no output of the page is called " + std::string(output));
        }
        const Option_set options = options_from_values(parse_row_values(values));
        const Page_pick pick = check_pick(name_list(names));
        const Image_source& source = pick.source;
        const Page_job job =
            page_randomize(source, *pick.disc, options, spoiler != 0, "/tmp/krv-job", "/config");

        Json_text json;
        json.begin_object()
            .key("pick")
            .value(source.picked)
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
        json.end_array();
        if (row == &patch_output) {
            const std::vector<uint8_t> file = page_ppf_patch(job);
            const uint8_t* bytes = copied_out(file);
            // The summary's note: emulators that look the patch up by the disc's ID.
            json.key("patchNote");
            if (const auto note = output_note(*row, job.result.disc_id)) {
                json.value(*note);
            } else {
                json.null();
            }
            json.key("patchName")
                .value(path_to_utf8(row->default_path(path_from_utf8(source.picked)).filename()))
                .key("patchBytes")
                .value(address_of(bytes))
                .key("patchSize")
                .value(uint64_t{file.size()});
            return answer(json.end_object().text());
        }
        // A page runs no program: a form that one makes (a CHD) comes in the form it converts to.
        fs::path new_image = row->default_path(path_from_utf8(source.picked));
        if (!source.form->converts_to.empty()) {
            new_image = stem_with(new_image, source.form->converts_to);
        }
        const New_image_plan plan = source.form->plan_new_image(source, new_image);
        // The files no chosen file holds go to the worker first, a part at a time.
        const auto streamed = [](const New_image_file& file) {
            return file.from.empty() && file.read;
        };
        Stream_progress progress;
        for (const New_image_file& file : plan.files) {
            if (streamed(file)) {
                progress.total += file.size;
            }
        }
        for (std::size_t i = 0; i < plan.files.size(); ++i) {
            const New_image_file& file = plan.files[i];
            if (streamed(file)) {
                stream_new_image_file(file, static_cast<int>(i), job.patch, progress,
                                      source.picked);
            }
        }
        json.key("files").begin_array();
        for (const New_image_file& file : plan.files) {
            json.begin_object().key("name").value(path_to_utf8(file.to.filename())).key("from");
            if (!file.from.empty()) {
                json.value(path_to_utf8(file.from.filename())).key("text").null();
            } else if (streamed(file)) {
                json.null().key("text").null();
            } else {
                json.null().key("text").value(file.text);
            }
            json.key("streamed")
                .value(streamed(file))
                .key("dataTrack")
                .value(file.data_track)
                .end_object();
        }
        json.end_array().key("runs").begin_array();
        for (const Raw_run& run : job.patch.runs) {
            json.begin_array().value(run.offset).value(uint64_t{run.after.size()}).end_array();
        }
        json.end_array().key("runBytes").value(address_of(runs_out(job.patch.runs)));
        return answer(json.end_object().text());
    } catch (const std::exception& error) {
        return error_answer(error);
    }
}

}  // extern "C"
