// The data track of an image form read back as plain 2352-byte sectors, for comparing forms:
// a 2448-byte image without its subchannel bytes (a CHD's track comes from chdman itself,
// support/chd_fixture.h); and the programs found on the PATH.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "image/sector_geometry.h"
#include "support/chd_fixture.h"
#include "support/files.h"
#include "support/test_image.h"

namespace e2e {

inline bool have_tool(const std::string& name) {
    return krv_test::run_command("command -v " + name + " > /dev/null 2>&1") == 0;
}

// Where PATH finds the program name; empty when nowhere.
inline std::string tool_path(const std::string& name) {
    const krv_test::Temp_folder io("krv-e2e-which");
    krv_test::run_command("command -v " + name + " > " +
                          krv_test::shell_quote((io / "w").string()));
    auto lines = krv_test::lines_of(krv_test::read_file_text(io / "w"));
    return lines.empty() ? "" : lines.front();
}

// A 2448-byte image split into its 2352-byte sectors and its subchannel bytes.
inline std::pair<krv_test::Bytes, krv_test::Bytes> split_subchannel(const krv_test::Bytes& bytes) {
    constexpr std::size_t stride = raw_2448_geometry.stride;
    krv_test::Bytes sectors;
    krv_test::Bytes subchannel;
    for (std::size_t at = 0; at + stride <= bytes.size(); at += stride) {
        const auto sector = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        const auto sector_end = sector + static_cast<std::ptrdiff_t>(raw_sector::size);
        sectors.insert(sectors.end(), sector, sector_end);
        subchannel.insert(subchannel.end(), sector_end,
                          sector_end + static_cast<std::ptrdiff_t>(raw_sector::subchannel_size));
    }
    return {sectors, subchannel};
}

}  // namespace e2e
