/*
 * Copies a whole resource entry, zero bytes included, into a QByteArray of its own.
 */
#include "app/pack_entry.h"

#include "resources/resource.h"

QByteArray read_pack_entry(const std::string& name) {
    const std::string bytes = take_entry(*Resource::get_instane(), name);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
