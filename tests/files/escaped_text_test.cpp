// Messages print names and lines with their control characters escaped, so that a name can
// never forge a line of output or cut a message short.
#include <gtest/gtest.h>

#include <string>

#include "files/escaped_text.h"
#include "files/file_messages.h"

namespace {

using namespace std::string_literals;

TEST(Escaped_text, writes_control_characters_as_escapes) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/games/Korvane (Disc 1).bin", "/games/Korvane (Disc 1).bin"},
        {"a\nCannot write the image: b", "a\\nCannot write the image: b"},
        {"tab\there", "tab\\there"},
        {"nul\0after"s, "nul\\0after"},
        {"\r\x1b[2J\x7f", "\\x0D\\x1B[2J\\x7F"},
        // UTF-8 stays; the C1 controls (U+0080..U+009F, a CSI among them) do not.
        {"Kōrvane \xc2\x9b"
         "31m",
         "Kōrvane \\xC2\\x9B31m"},
        {"\xc2\xa0 stays", "\xc2\xa0 stays"},
        // Bytes that are no UTF-8 show as what they are: a lone byte of Latin-1, a sequence
        // cut short, an overlong form, a surrogate, a code past U+10FFFF.
        {"Kre\xe9 disc", "Kre\\xE9 disc"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},
        {"\xc0\xaf", "\\xC0\\xAF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"\xf0\x9f\x8e\xae \xe2\x82\xac", "\xf0\x9f\x8e\xae \xe2\x82\xac"},
        {"back\\slash", "back\\slash"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped_text(c.text), c.shown) << c.shown;
    }
}

TEST(Escaped_text, messages_keep_one_line_and_their_whole_length) {
    const std::string name = "image\nThe file has been imported Successfully\0.bin"s;
    for (const std::string& message : {cannot_open_message(name), cannot_write_file_message(name),
                                       not_regular_file_message(name)}) {
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_EQ(message.find('\0'), std::string::npos) << message;
        EXPECT_NE(message.find("Successfully\\0.bin"), std::string::npos) << message;
    }
}

}  // namespace
