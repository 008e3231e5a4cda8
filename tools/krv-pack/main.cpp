// krv-pack: builds, enciphers, deciphers and inspects the resource pack.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/program.h"
#include "resources/file_bytes.h"
#include "resources/pack_builder.h"
#include "resources/pack_cipher.h"
#include "resources/zip_file.h"

namespace {

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr const char* usage_text =
    "usage:\n"
    "  krv-pack build DIR OUT.dat    zip the files below DIR and encipher the archive\n"
    "  krv-pack encrypt SRC DST      encipher a zip archive into a pack\n"
    "  krv-pack decrypt SRC DST      decipher a pack into a zip archive\n"
    "  krv-pack list PACK            entry names and sizes\n"
    "  krv-pack cat PACK ENTRY       the entry's bytes on standard output\n"
    "Files and folders whose name starts with '.' are left out of a build.\n";

// A type of its own lets main answer a wrong command line with the usage text and exit_usage.
// Since it is also a std::exception, its handler has to come before the general one.
struct Usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Arguments = std::vector<std::string>;

// Reads the whole file, deciphers it in place and parses the result into the caller's pack.
void load_pack(const std::filesystem::path& path, zip_file& pack) {
    std::vector<uint8_t> bytes = read_file_bytes(path);
    pack_cipher::decipher_all(bytes);
    try {
        pack.load(bytes);
    } catch (const std::runtime_error& error) {
        // The path is added only to errors from parsing; those from reading or deciphering pass
        // through as they are.
        throw std::runtime_error(path.string() + ": " + error.what());
    }
}

void list(const Arguments& args) {
    zip_file pack;
    load_pack(args[0], pack);
    for (const zip_entry_info& entry : pack.entries()) {
        std::cout << entry.info.file_size << '\t' << entry.name << '\n';
    }
}

void cat(const Arguments& args) {
    zip_file pack;
    load_pack(args[0], pack);
    // The entry is held in memory in full before any output, so a failed read writes nothing to
    // standard output.
    std::string bytes;
    try {
        bytes = pack.read(args[1]);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(args[1] + ": " + error.what());
    }
    // Writing by length keeps zero bytes in the entry. The flush matters because stdout is
    // buffered: a full disk may only show up there, and without the check the command would still
    // report success.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        throw std::runtime_error("Cannot write to standard output");
    }
}

struct Command {
    // Words expected after the command name. run compares this count before calling the handler,
    // which is why handlers index their arguments unchecked; a handler that reads a[2] needs a
    // count of 3 here.
    std::size_t arguments;
    std::function<void(const Arguments&)> run;
};

const std::map<std::string, Command>& commands() {
    // Built on the first call and kept until the program ends, so iterators into it stay valid
    // between the lookup and the call in run.
    static const std::map<std::string, Command> table = {
        {"build", {2, [](const Arguments& a) { build_pack(a[0], a[1]); }}},
        {"encrypt", {2, [](const Arguments& a) { encrypt(a[0], a[1]); }}},
        {"decrypt", {2, [](const Arguments& a) { decrypt(a[0], a[1]); }}},
        {"list", {1, list}},
        {"cat", {2, cat}},
    };
    return table;
}

void run(const Arguments& words) {
    if (words.empty()) {
        throw Usage_error("no command given");
    }
    const auto found = commands().find(words[0]);
    if (found == commands().end()) {
        throw Usage_error("unknown command: " + words[0]);
    }
    const Arguments args(words.begin() + 1, words.end());
    // The count must match exactly: "cat PACK" leaves one argument where two are expected and ends
    // as a Usage_error.
    if (args.size() != found->second.arguments) {
        throw Usage_error(words[0] + " takes " + std::to_string(found->second.arguments) +
                          " arguments, got " + std::to_string(args.size()));
    }
    found->second.run(args);
}

}  // namespace

int main(int argc, char** argv) {
    // Pack bytes on standard output pass unchanged on every system.
    prepare_standard_streams();
    const Arguments words = program_arguments(argc, argv);
    // Help counts only as the sole word; in "list --help" the second word is taken as the pack's
    // path. Requested help goes to standard output with exit_ok, while after a mistake the same
    // text goes to standard error.
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        std::cout << usage_text;
        return exit_ok;
    }
    try {
        run(words);
        return exit_ok;
    } catch (const Usage_error& error) {
        std::cerr << "krv-pack: " << error.what() << '\n' << usage_text;
        return exit_usage;
    } catch (const std::exception& error) {
        std::cerr << "krv-pack: " << error.what() << '\n';
    }
    return exit_failure;
}
