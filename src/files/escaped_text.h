// Text as the messages print it: control characters written out as "\n", "\t", "\0" or "\xHH",
// so that a path or a line read from a file can never forge a line of output, move the cursor
// or cut a message short.
#pragma once

#include <string>
#include <string_view>

std::string escaped_text(std::string_view text);
