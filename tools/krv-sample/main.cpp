// krv-sample: writes a sample disc image of the game, made up from our own data.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"
#include "platform/program.h"
#include "sample_disc.h"
#include "sample_forms.h"

namespace {

// The process ends with 0 when all files are written, 1 when writing throws a runtime_error, and 2
// when the command line is rejected, in which case nothing has been written yet.
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// The pad limit and the sector sizes are spelled out here by hand, so they must change together
// with max_pad_mb and the checks in parse.
constexpr const char* usage_text =
    "usage: krv-sample OUT.bin [--pad-mb N [--sparse]] [--sector-size 2352|2448]\n"
    "                  [--cue | --multitrack | --split-tracks | --ccd]\n"
    "  Writes a raw 2352-byte-sector sample image of the game.\n"
    "  --pad-mb N          pad the image to at least N MiB (whole number, 0 to 8192)\n"
    "  --sparse            leave the padding as a hole of zero bytes (no sectors written)\n"
    "  --sector-size 2448  store 96 subchannel bytes after every sector\n"
    "  --cue               also write OUT.cue naming the image\n"
    "  --multitrack        append an audio track to OUT.bin; OUT.cue names both tracks\n"
    "  --split-tracks      write \"OUT (Track 1).bin\" (data), \"OUT (Track 2).bin\" (audio)\n"
    "                      and OUT.cue\n"
    "  --ccd               a CloneCD set: OUT.img (whatever OUT's suffix), OUT.ccd and\n"
    "                      OUT.sub\n";

constexpr uint32_t subchannel_sector_size = 2448;

// Past 4 GiB, so that a test can show every offset of a large image still lands right.
constexpr uint32_t max_pad_mb = 8192;
// 64-bit on purpose: the largest pad, 8192 MiB, is 8,589,934,592 bytes and would overflow 32 bits.
constexpr uint64_t bytes_per_mb = 1024 * 1024;

// The initial values are the defaults for flags that are not given; output has none, so parse
// insists on it.
struct Arguments {
    std::string output;
    uint32_t pad_mb = 0;
    sample::Sample_form form = sample::Sample_form::plain;
    bool subchannel = false;
    bool sparse = false;
};

struct Form_flag {
    std::string_view flag;
    sample::Sample_form form;
};

// The plain form has no flag of its own: it is what remains when none of these is given.
constexpr Form_flag form_flags[] = {{"--cue", sample::Sample_form::cue},
                                    {"--multitrack", sample::Sample_form::multitrack},
                                    {"--split-tracks", sample::Sample_form::split_tracks},
                                    {"--ccd", sample::Sample_form::clone_cd}};

// A whole number from 0 to 8192 (max_pad_mb), nothing else: --pad-mb and --sector-size.
std::optional<uint32_t> parse_whole_number(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text rejects trailing characters: "64MB" stops at the M
    // and "0x10" at the x. A sign or a leading space fails in from_chars itself, and a number too
    // big for 32 bits comes back as an error rather than wrapped.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value > max_pad_mb) {
        return std::nullopt;
    }
    return value;
}

// Returns nothing on the first word that does not fit, and main then prints the usage text. Flags
// and the output name may come in any order, but each at most once, and two form flags exclude
// each other. Parsing starts at words[0], so the list must not hold the program's name.
std::optional<Arguments> parse(const std::vector<std::string>& words) {
    Arguments arguments;
    bool have_output = false;
    bool have_pad = false;
    bool have_form = false;
    bool have_sector_size = false;
    const std::size_t count = words.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view argument = words[i];
        const auto form =
            std::find_if(std::begin(form_flags), std::end(form_flags),
                         [&](const Form_flag& flag) { return flag.flag == argument; });
        if (form != std::end(form_flags)) {
            if (have_form) {
                return std::nullopt;
            }
            arguments.form = form->form;
            have_form = true;
        } else if (argument == "--sparse") {
            // The flag takes no value, so the setting itself shows a repeat.
            if (arguments.sparse) {
                return std::nullopt;
            }
            arguments.sparse = true;
        } else if (argument == "--sector-size") {
            if (have_sector_size || i + 1 >= count) {
                return std::nullopt;
            }
            // The increment consumes the value, so the loop does not see it again as an argument.
            // A flag in its place, as in "--sector-size --cue", fails here as a number.
            const auto value = parse_whole_number(words[++i]);
            if (!value || (*value != raw_sector::size && *value != subchannel_sector_size)) {
                return std::nullopt;
            }
            arguments.subchannel = *value == subchannel_sector_size;
            have_sector_size = true;
        } else if (argument == "--pad-mb") {
            if (have_pad || i + 1 >= count) {
                return std::nullopt;
            }
            const auto value = parse_whole_number(words[++i]);
            if (!value) {
                return std::nullopt;
            }
            arguments.pad_mb = *value;
            have_pad = true;
        } else if (argument.starts_with("-") || have_output) {
            // Unknown flags and a second output name end here. An output name cannot begin with a
            // dash, but "./-x.bin" works.
            return std::nullopt;
        } else {
            arguments.output = std::string(argument);
            have_output = true;
        }
    }
    // A cue sheet cannot name 2448-byte sectors, and CloneCD keeps its subchannel apart.
    if (!have_output || (arguments.subchannel && arguments.form != sample::Sample_form::plain) ||
        (arguments.sparse && !have_pad)) {
        // have_pad records that the flag was given, not its amount, so "--pad-mb 0 --sparse" is
        // accepted.
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    const std::optional<Arguments> arguments = parse(program_arguments(argc, argv));
    if (!arguments) {
        std::cerr << usage_text;
        return exit_usage;
    }
    const uint64_t pad_bytes = uint64_t{arguments->pad_mb} * bytes_per_mb;
    // Rounds up so that the image never falls short of the requested size: 1 MiB is 445.8 sectors
    // and gives 446. The largest pad gives 3,652,184, well within 32 bits. The count assumes
    // 2352-byte sectors, so with 2448-byte ones the file comes out larger than asked, which "at
    // least" allows.
    const auto min_sectors =
        static_cast<uint32_t>((pad_bytes + raw_sector::size - 1) / raw_sector::size);
    sample::Sample_disc disc = sample::make_sample_disc(min_sectors);
    disc.sparse_padding = arguments->sparse;

    sample::Sample_request request;
    request.output = path_from_utf8(arguments->output);
    request.form = arguments->form;
    request.subchannel = arguments->subchannel;
    try {
        const auto files = sample::write_sample(request, disc);
        // The data track comes first in the list, so the sector count belongs to that file. It
        // leaves out the audio sectors that the multitrack form appends to it.
        std::cout << "Wrote " << path_to_utf8(files.front()) << ": " << disc.total_sectors
                  << " sectors\n";
        for (std::size_t i = 1; i < files.size(); ++i) {
            std::cout << "Wrote " << path_to_utf8(files[i]) << "\n";
        }
    } catch (const std::runtime_error& error) {
        std::cerr << error.what() << "\n";
        return exit_failure;
    }
    return exit_ok;
}
