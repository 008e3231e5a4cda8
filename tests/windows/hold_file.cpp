// Holds a file open as another Windows program would, until its standard input ends:
//   hold_file.exe read|nodelete|none PATH
// read shares reading only (an emulator playing the image), nodelete reading and writing but not
// deleting or renaming (an editor, a virus scanner), none nothing. It prints "held" once the
// file is open.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        return 2;
    }
    const DWORD share = std::wcscmp(argv[1], L"read") == 0 ? FILE_SHARE_READ
                        : std::wcscmp(argv[1], L"nodelete") == 0
                            ? FILE_SHARE_READ | FILE_SHARE_WRITE
                            : 0;
    const HANDLE file =
        CreateFileW(argv[2], GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot hold: error %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got == 1) {
    }
    CloseHandle(file);
    return 0;
}
