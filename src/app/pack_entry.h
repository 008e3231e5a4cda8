// Whole entries of the resource pack as Qt bytes.
#pragma once

#include <QByteArray>
#include <string>

// Opens the pack on first use. Throws the pack's messages ("not found", "bad zip", ...).
QByteArray read_pack_entry(const std::string& name);
