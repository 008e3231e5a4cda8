#include "web/js_disc_file.h"

#include <emscripten/emscripten.h>

#include <filesystem>
#include <stdexcept>

#include "files/file_messages.h"

// The worker's side (worker.js): the number of the chosen file of a name (-1 for none), its
// length, and a read of length bytes at offset into the core's memory at out (1: all there).
EM_JS(int, krv_js_file_number, (const char* name),
      { return self.krvFileNumber(UTF8ToString(name)); });
EM_JS(double, krv_js_file_size, (int file), { return self.krvFileSize(file); });
EM_JS(int, krv_js_read_file, (int file, double offset, uint8_t* out, double length),
      { return self.krvReadFile(file, offset, out, length) ? 1 : 0; });

std::unique_ptr<Js_disc_file> Js_disc_file::open(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    const int file = krv_js_file_number(name.c_str());
    if (file < 0) {
        throw std::runtime_error(cannot_open_message(path));
    }
    const auto size = static_cast<uint64_t>(krv_js_file_size(file));
    return std::unique_ptr<Js_disc_file>(new Js_disc_file(file, size));
}

bool Js_disc_file::read_at(uint64_t offset, std::span<uint8_t> out) const {
    if (offset > size_ || out.size() > size_ - offset) {
        return false;
    }
    return krv_js_read_file(file_, static_cast<double>(offset), out.data(),
                            static_cast<double>(out.size())) != 0;
}
