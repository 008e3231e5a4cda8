#include "web/streamed_file.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "image/image_errors.h"

// The worker's side (worker.js): length bytes of file number file at out in the core's memory,
// the next part of that file, with how far all streamed files are.
EM_JS(void, krv_js_new_image_part,
      (int file, const uint8_t* bytes, double length, double done, double total),
      { self.krvNewImagePart(file, bytes, length, done, total); });

namespace {

// A part a call: few calls, little memory.
constexpr std::size_t part_bytes = std::size_t{4} << 20;

}  // namespace

void apply_runs(const Disc_patch& patch, uint64_t offset, std::span<uint8_t> bytes) {
    const uint64_t end = offset + bytes.size();
    // The first run that ends after offset; the runs are in ascending order.
    auto run = std::lower_bound(
        patch.runs.begin(), patch.runs.end(), offset,
        [](const Raw_run& r, uint64_t at) { return r.offset + r.after.size() <= at; });
    for (; run != patch.runs.end() && run->offset < end; ++run) {
        const uint64_t from = std::max(offset, run->offset);
        const uint64_t to = std::min(end, run->offset + run->after.size());
        std::copy(run->after.begin() + static_cast<std::ptrdiff_t>(from - run->offset),
                  run->after.begin() + static_cast<std::ptrdiff_t>(to - run->offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(from - offset));
    }
}

void stream_new_image_file(const New_image_file& file, int number, const Disc_patch& patch,
                           Stream_progress& progress, const std::string& picked) {
    std::vector<uint8_t> buffer(
        static_cast<std::size_t>(std::min<uint64_t>(part_bytes, file.size)));
    for (uint64_t done = 0; done < file.size;) {
        const auto count =
            static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), file.size - done));
        const std::span<uint8_t> part(buffer.data(), count);
        if (!file.read(done, part)) {
            throw std::runtime_error(cannot_read_image_message(picked));
        }
        if (file.data_track) {
            apply_runs(patch, done, part);
        }
        done += count;
        progress.done += count;
        krv_js_new_image_part(number, part.data(), static_cast<double>(count),
                              static_cast<double>(progress.done),
                              static_cast<double>(progress.total));
    }
}
