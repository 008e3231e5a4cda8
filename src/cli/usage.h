// The usage text of krvrand, shown by --help and after every usage error.
#pragma once

#include <string>

std::string usage_text();
