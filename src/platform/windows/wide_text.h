// UTF-8, as the core holds all text, to and from the wide text of the Windows calls.
#pragma once

#include <string>

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const std::wstring& text);
