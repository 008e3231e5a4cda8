#include "app/pack_entry.h"

#include <istream>
#include <stdexcept>

#include "resources/resource.h"

QByteArray read_pack_entry(const std::string& name) {
    zip_file& pack = *Resource::get_instane();
    // The size comes first so that a missing entry fails before anything is allocated.
    const std::size_t size = pack.getinfo(name).file_size;
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    std::istream& entry = pack.open(name);
    entry.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(entry.gcount()) != size) {
        throw std::runtime_error("file couldn't be read");
    }
    return bytes;
}
