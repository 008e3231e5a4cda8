// krv-sample: writes a sample disc image of the game, made up from our own data.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "image/image_errors.h"
#include "image/paths.h"
#include "image/sector.h"
#include "raw_image.h"
#include "sample_disc.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage: krv-sample OUT.bin [--pad-mb N]\n"
    "  Writes a raw 2352-byte-sector sample image of the game.\n"
    "  --pad-mb N   pad the image to at least N MiB (whole number, 0 to 4000)\n";

constexpr uint32_t max_pad_mb = 4000;
constexpr uint64_t bytes_per_mb = 1024 * 1024;

struct Arguments {
    std::string output;
    uint32_t pad_mb = 0;
};

std::optional<uint32_t> parse_pad_mb(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value > max_pad_mb) {
        return std::nullopt;
    }
    return value;
}

std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    bool have_output = false;
    bool have_pad = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--pad-mb") {
            if (have_pad || i + 1 >= argc) {
                return std::nullopt;
            }
            const auto value = parse_pad_mb(argv[++i]);
            if (!value) {
                return std::nullopt;
            }
            arguments.pad_mb = *value;
            have_pad = true;
        } else if (argument.starts_with("-") || have_output) {
            return std::nullopt;
        } else {
            arguments.output = std::string(argument);
            have_output = true;
        }
    }
    if (!have_output) {
        return std::nullopt;
    }
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr << usage_text;
        return exit_usage;
    }
    const uint64_t pad_bytes = uint64_t{arguments->pad_mb} * bytes_per_mb;
    const auto min_sectors =
        static_cast<uint32_t>((pad_bytes + raw_sector::size - 1) / raw_sector::size);
    const sample::Sample_disc disc = sample::make_sample_disc(min_sectors);

    std::ofstream out(path_from_utf8(arguments->output), std::ios::binary | std::ios::trunc);
    bool written = out.is_open() && sample::write_raw_image(out, disc);
    if (out.is_open()) {
        out.close();
        written = written && static_cast<bool>(out);
    }
    if (!written) {
        std::cerr << cannot_write_file_message(arguments->output) << "\n";
        return exit_failure;
    }
    std::cout << "Wrote " << arguments->output << ": " << disc.total_sectors << " sectors\n";
    return exit_ok;
}
