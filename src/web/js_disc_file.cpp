#include "web/js_disc_file.h"

#include <emscripten/emscripten.h>

// The worker's reader (worker.js): copies length bytes at offset of file number `file` into
// the core's memory at `out`; 1 when all of them were there.
EM_JS(int, krv_js_read_file, (int file, double offset, uint8_t* out, double length),
      { return self.krvReadFile(file, offset, out, length) ? 1 : 0; });

bool Js_disc_file::read_at(uint64_t offset, std::span<uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        return false;
    }
    return krv_js_read_file(file_, static_cast<double>(offset), out.data(),
                            static_cast<double>(out.size())) != 0;
}
