// A small JSON writer for the answers the core gives the page: objects, arrays, strings,
// whole numbers and booleans, nothing parsed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Json_text {
  public:
    Json_text& begin_object() { return open('{'); }
    Json_text& end_object() { return close('}'); }
    Json_text& begin_array() { return open('['); }
    Json_text& end_array() { return close(']'); }

    // The name of the next member of an object.
    Json_text& key(std::string_view name) {
        separate();
        quote(name);
        text_ += ':';
        after_key_ = true;
        return *this;
    }
    Json_text& value(std::string_view text) {
        separate();
        quote(text);
        return *this;
    }
    // nullptr writes null.
    Json_text& value(const char* text) {
        return text == nullptr ? null() : value(std::string_view(text));
    }
    Json_text& null() {
        separate();
        text_ += "null";
        return *this;
    }
    Json_text& value(const std::string& text) { return value(std::string_view(text)); }
    // Whole numbers up to 2^53 read back exactly in JavaScript.
    Json_text& value(uint64_t number) {
        separate();
        text_ += std::to_string(number);
        return *this;
    }
    Json_text& value(bool flag) {
        separate();
        text_ += flag ? "true" : "false";
        return *this;
    }

    const std::string& text() const { return text_; }

  private:
    Json_text& open(char bracket) {
        separate();
        text_ += bracket;
        first_ = true;
        return *this;
    }
    Json_text& close(char bracket) {
        text_ += bracket;
        first_ = false;
        return *this;
    }
    // A comma before every element but the first, and none between a key and its value.
    void separate() {
        if (after_key_) {
            after_key_ = false;
        } else if (!first_) {
            text_ += ',';
        }
        first_ = false;
    }
    void quote(std::string_view text) {
        static constexpr char hex[] = "0123456789abcdef";
        text_ += '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (byte < 0x20) {
                text_ += "\\u00";
                text_ += hex[byte >> 4];
                text_ += hex[byte & 0xF];
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }

    std::string text_;
    bool first_ = true;
    bool after_key_ = false;
};
