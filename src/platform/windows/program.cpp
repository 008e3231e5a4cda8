#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/local_time.h"
#include "platform/program.h"
#include "platform/windows/wide_text.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the wide line cannot be split, the runtime's own argv is used as it stands.
    if (!wide) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    // Entry 0 is the program's name. Every string is copied before LocalFree releases the whole
    // array.
    for (int i = 1; i < count; ++i) {
        arguments.push_back(utf8_from_wide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

namespace {

constexpr std::size_t console_buffer_bytes = 4096;

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// The bytes of text that end with a whole UTF-8 sequence: an unfinished one at the end waits
// for the rest of its bytes.
std::size_t whole_sequences(const char* text, std::size_t size) {
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: its lead lies further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

// A stream buffer over a console: the UTF-8 text the core writes, shown as the characters it
// means (the C runtime would hand the console one byte at a time, which it shows as garbage).
class Console_buffer : public std::streambuf {
  public:
    explicit Console_buffer(HANDLE console) : console_(console) {
        setp(bytes_, bytes_ + sizeof bytes_);
    }

  protected:
    int_type overflow(int_type c) override {
        if (!write_whole()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return write_whole() ? 0 : -1; }

  private:
    bool write_whole() {
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t whole = whole_sequences(pbase(), pending);
        const std::wstring wide = wide_from_utf8(std::string(pbase(), whole));
        std::size_t done = 0;
        while (done < wide.size()) {
            DWORD written = 0;
            if (!::WriteConsoleW(console_, wide.data() + done,
                                 static_cast<DWORD>(wide.size() - done), &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        const std::size_t rest = pending - whole;
        std::copy(pbase() + whole, pptr(), bytes_);
        setp(bytes_, bytes_ + sizeof bytes_);
        pbump(static_cast<int>(rest));
        return true;
    }

    HANDLE console_;
    char bytes_[console_buffer_bytes];
};

// Through the console where the stream is one; else the bytes go out unchanged.
void show_in_console(std::ostream& stream, DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    if (is_console(handle)) {
        stream.flush();
        // Never freed: the streams are flushed once more when the program ends.
        stream.rdbuf(new Console_buffer(handle));
    }
}

}  // namespace

void prepare_standard_streams() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    show_in_console(std::cout, STD_OUTPUT_HANDLE);
    show_in_console(std::cerr, STD_ERROR_HANDLE);
}

bool console_closes_with_program() {
    // The console's processes: this program alone when the console is its own; a command
    // prompt (or the terminal a prompt runs in) would be one more.
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1 &&
           is_console(::GetStdHandle(STD_INPUT_HANDLE)) &&
           is_console(::GetStdHandle(STD_OUTPUT_HANDLE));
}

void wait_for_enter() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    wchar_t line[256];
    DWORD got = 0;
    // The console gives its line once Enter ends it.
    ::ReadConsoleW(input, line, 256, &got, nullptr);
}

bool standard_error_is_terminal() {
    // A console only: the C runtime's isatty also says yes to NUL.
    DWORD mode = 0;
    // GetConsoleMode fails for a file, a pipe or NUL, which is the test itself; the mode is not
    // used.
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}
