// Every way a job can fail: the exact message on standard error, exit status 1, nothing on
// standard output, and the image, the data folder and the working directory left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "e2e/krvrand_runner.h"

namespace e2e {
namespace {

// What a case's setup hands its arguments and its expected message.
struct Case_paths {
    std::string image;  // root/sample.bin
    std::string data;   // root/DATAFILE
    fs::path root;
};

// One way to fail. The functions take the paths as an argument because the list of cases is built
// without a fixture; the sample's real paths are known only once the test runs.
struct Failure_case {
    const char* name;
    // Changes the fixture into the failing situation.
    std::function<void(const Case_paths&)> setup;
    // The command line, built from the paths after the setup has run.
    std::function<std::vector<std::string>(const Case_paths&)> arguments;
    // The expected standard error without its last line break, which the test adds.
    std::function<std::string(const Case_paths&)> message;
    // Set for cases that rest on file permissions, which do not stop root; the test skips them
    // there.
    bool needs_non_root = false;
};

// GoogleTest finds this by its name and argument type when it prints a parameter; otherwise it
// would show the raw bytes of the struct.
void PrintTo(const Failure_case& failure, std::ostream* out) {
    *out << failure.name;
}

// For cases where the arguments alone cause the failure and the sample stays whole.
const auto no_setup = [](const Case_paths&) {};

void remove_permissions(const fs::path& path, fs::perms perms) {
    fs::permissions(path, perms, fs::perm_options::remove);
}

std::string cannot_open(const std::string& path) {
    return "Cannot open the file: " + path;
}
// The message of a failure the player can mend, and what to do on the next line: only the
// randomize job names the outputs that need no folder and leave the image alone.
std::string export_first(const std::string& message, const std::string& command) {
    // The command decides the ending: randomize also names --output and --ppf, while any other
    // command gets just a full stop.
    return message + "\nExport the data files from the clean image first (krvrand export)" +
           (command == "randomize" ? ", or use --output or --ppf, which need no folder." : ".");
}
std::string not_regular(const std::string& path) {
    return "The file: \"" + path + "\" is not a regular file.";
}
std::string not_korvane(const std::string& path) {
    return "The file: \"" + path + "\" is not Korvane Image File!!";
}

// The image replaced by something else at the same path.
void wrong_game(const Case_paths& paths) {
    krv_test::Bytes bytes = krv_test::read_file_bytes(paths.image);
    // Flipping the lowest bit changes a single character, so the check must compare the name to
    // its very end. The file keeps its size, which sets this case apart from the short image.
    bytes[51907] ^= 0x01;  // last byte of "ZEBQ_473.82"
    krv_test::write_file_bytes(paths.image, bytes);
}

void short_image(const Case_paths& paths) {
    krv_test::Bytes bytes = krv_test::read_file_bytes(paths.image);
    // Keeps offsets 0 to 51906, so the name lacks just the byte at 51907 that the case above
    // alters. The check must report a wrong image here, not a read error.
    bytes.resize(51907);  // one byte short of the whole name
    krv_test::write_file_bytes(paths.image, bytes);
}

// Cut before the first data file: the check and the file table still read, no extent does.
void image_cut_before_the_data(const Case_paths& paths) {
    krv_test::Bytes bytes = krv_test::read_file_bytes(paths.image);
    // Asks krvrand itself where the files lie, which has to happen while the image is still whole.
    const auto extents =
        extents_from_info(run_krvrand({"info", "--image", paths.image}, paths.root).out);
    // Starts at the largest value so that any real sector is smaller; if no extent was listed it
    // stays there and the assertion below fails.
    uint32_t first = UINT32_MAX;
    for (const auto& [name, extent] : extents) {
        first = std::min(first, extent.first_sector);
    }
    ASSERT_LT(first, UINT32_MAX);
    // Leaves 100 bytes of the first data file's first sector, at 2352 bytes for a raw sector. With
    // a first sector of 1000 the image would end at byte 2352100. The size_t keeps the product
    // from wrapping at 32 bits.
    bytes.resize(std::size_t{first} * 2352 + 100);
    krv_test::write_file_bytes(paths.image, bytes);
}

void missing_image(const Case_paths& paths) {
    fs::remove(paths.image);
}

// Makes a setup that deletes one data file. The name is captured by value because the setup runs
// long after this call has returned.
std::function<void(const Case_paths&)> remove_data_file(const std::string& name) {
    return [name](const Case_paths& paths) { fs::remove(fs::path(paths.data) / name); };
}

std::string data_path(const Case_paths& paths, const std::string& name) {
    return (fs::path(paths.data) / name).string();
}

// The words for a job on the image. info gets the image alone, since it refuses --data; the others
// get the folder and a fixed seed.
std::vector<std::string> on_image(const std::string& command, const Case_paths& paths) {
    if (command == "info") {
        return {"info", "--image", paths.image};
    }
    return {command, "--image", paths.image, "--data", paths.data, "--seed", "7"};
}

// The words for export and import, which get no seed here.
std::vector<std::string> transfer(const std::string& command, const Case_paths& paths) {
    return {command, "--image", paths.image, "--data", paths.data};
}

std::vector<Failure_case> failure_cases() {
    std::vector<Failure_case> cases;
    // The image's own failures, for every command that opens it.
    for (const std::string command : {"info", "export", "import", "randomize"}) {
        // Captures the command by value: the function is kept in the list after this turn of the
        // loop, and its command, has ended.
        const auto arguments = [command](const Case_paths& p) {
            return command == "randomize" || command == "info" ? on_image(command, p)
                                                               : transfer(command, p);
        };
        const auto open_message = [](const Case_paths& p) { return cannot_open(p.image); };
        const auto check_message = [](const Case_paths& p) { return not_korvane(p.image); };
        cases.push_back({"missing_image", missing_image, arguments, open_message});
        cases.push_back({"wrong_game", wrong_game, arguments, check_message});
        cases.push_back({"short_image", short_image, arguments, check_message});
        // The image still passes as the right game, so the message is about reading it and not
        // about what it is.
        cases.push_back({"image_cut_before_the_data", image_cut_before_the_data, arguments,
                         [](const Case_paths& p) { return "Cannot read the image: " + p.image; }});
        // The path exists but is no file, which must be told apart from a file that cannot be
        // opened.
        cases.push_back({"image_is_a_folder",
                         [](const Case_paths& p) {
                             // The file has to go first, as a folder cannot be made at a path that
                             // is taken.
                             fs::remove(p.image);
                             fs::create_directory(p.image);
                         },
                         arguments, [](const Case_paths& p) { return not_regular(p.image); }});
        cases.push_back({"unreadable_image",
                         [](const Case_paths& p) {
                             // All three read rights are removed, so the case holds whether the
                             // user counts as owner, group or other.
                             remove_permissions(p.image, fs::perms::owner_read |
                                                             fs::perms::group_read |
                                                             fs::perms::others_read);
                         },
                         arguments, open_message, true});
    }
    // Writing jobs refuse a read-only image; info and export accept it (see transfer tests).
    for (const std::string command : {"import", "randomize"}) {
        // The image can still be read, so the refusal must come from the missing right to write.
        cases.push_back(
            {"read_only_image",
             [](const Case_paths& p) {
                 remove_permissions(p.image, fs::perms::owner_write | fs::perms::group_write |
                                                 fs::perms::others_write);
             },
             [command](const Case_paths& p) {
                 return command == "import" ? transfer(command, p) : on_image(command, p);
             },
             [command](const Case_paths& p) {
                 // The usual message for a file that does not open, with advice added that depends
                 // on the command.
                 return make_writable(cannot_open(p.image), command);
             },
             true});
    }

    // Import: every file is loaded before anything is written.
    cases.push_back({"missing_data_file", remove_data_file("VEXLNGDT.BIN"),
                     [](const Case_paths& p) { return transfer("import", p); },
                     [](const Case_paths& p) {
                         return export_first(cannot_open(data_path(p, "VEXLNGDT.BIN")), "import");
                     }});
    // Never exported: the folder is not there at all.
    cases.push_back({"never_exported", [](const Case_paths& p) { fs::remove_all(p.data); },
                     [](const Case_paths& p) { return transfer("import", p); },
                     [](const Case_paths& p) {
                         return export_first(cannot_open(data_path(p, "DATA4000.BIN")), "import");
                     }});
    // The entry is there but is a folder, so the advice to export first is not expected, unlike
    // for a missing file.
    cases.push_back(
        {"data_file_is_a_folder",
         [](const Case_paths& p) {
             fs::remove(data_path(p, "WAZADATA.BIN"));
             fs::create_directory(data_path(p, "WAZADATA.BIN"));
         },
         [](const Case_paths& p) { return transfer("import", p); },
         [](const Case_paths& p) { return not_regular(data_path(p, "WAZADATA.BIN")); }});
    cases.push_back({"unreadable_data_file",
                     [](const Case_paths& p) {
                         // Takes every right from the file but leaves it in its folder, so it is
                         // found and then fails to open.
                         remove_permissions(data_path(p, "MODELDT0.BIN"), fs::perms::all);
                     },
                     [](const Case_paths& p) { return transfer("import", p); },
                     [](const Case_paths& p) { return cannot_open(data_path(p, "MODELDT0.BIN")); },
                     true});

    // Export: a file that cannot be written leaves the folder as it was, even the files that
    // were replaced before it.
    // A folder it cannot make: the parents it made on the way are removed again.
    const auto unmakeable = [](const Case_paths& p) {
        // A name of 300 characters is over the 255-byte limit of the usual Linux file systems. The
        // folders made and parent can therefore be created while the last one cannot, and the
        // snapshot then shows whether they were removed.
        return p.root / "made" / "parent" / std::string(300, 'x');
    };
    cases.push_back({"into_folder_it_cannot_make", no_setup,
                     [unmakeable](const Case_paths& p) {
                         return std::vector<std::string>{"export", "--image", p.image, "--data",
                                                         unmakeable(p).string()};
                     },
                     [unmakeable](const Case_paths& p) {
                         // The message names the first file that was to go into the folder, not
                         // the folder itself.
                         return cannot_open((unmakeable(p) / "DATA4000.BIN").string());
                     }});
    cases.push_back(
        {"last_file_blocked",
         [](const Case_paths& p) {
             // Different bytes in the files replaced first, so that putting them
             // back shows.
             krv_test::write_file_bytes(data_path(p, "ENEMYSET.BIN"), {1, 2, 3});
             // Absent before the job, so undoing the export means deleting this file again,
             // whereas ENEMYSET.BIN must get its three bytes back. The snapshot tells both.
             fs::remove(data_path(p, "DATA4000.BIN"));
             fs::remove(data_path(p, "WAZADATA.BIN"));
             // A folder in the place of the file blocks the export there.
             fs::create_directory(data_path(p, "WAZADATA.BIN"));
         },
         [](const Case_paths& p) { return transfer("export", p); },
         [](const Case_paths& p) { return not_regular(data_path(p, "WAZADATA.BIN")); }});
    cases.push_back(
        {"into_unwritable_folder",
         [](const Case_paths& p) {
             // Removed while the folder can still be changed. It also has to be missing for the
             // case to work: an existing file can be opened for writing in a read-only folder, but
             // a new one cannot be created.
             fs::remove(data_path(p, "DATA4000.BIN"));
             remove_permissions(
                 p.data, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
         },
         [](const Case_paths& p) { return transfer("export", p); },
         [](const Case_paths& p) { return cannot_open(data_path(p, "DATA4000.BIN")); }, true});

    // Randomize and test: all loads and randomizers finish before anything is written.
    for (const std::string command : {"randomize", "test"}) {
        // Works in two steps: it takes the extra options now and returns the function that adds
        // them to the base call once the paths are known. Only randomize gets --image; test has
        // just the folder. Command and options are copied into the result, which outlives this
        // loop.
        const auto arguments = [command](const std::vector<std::string>& extra) {
            return [command, extra](const Case_paths& p) {
                std::vector<std::string> arguments =
                    command == "randomize" ? std::vector<std::string>{"randomize", "--image",
                                                                      p.image, "--data", p.data}
                                           : std::vector<std::string>{"test", "--data", p.data};
                arguments.insert(arguments.end(), extra.begin(), extra.end());
                return arguments;
            };
        };
        cases.push_back({"missing_encounter_file", remove_data_file("ENEMYSET.BIN"),
                         arguments({"--seed", "3"}), [command](const Case_paths& p) {
                             // The message function needs the command too, since the advice for
                             // randomize is longer than that for test.
                             return export_first(cannot_open(data_path(p, "ENEMYSET.BIN")),
                                                 command);
                         }});
        cases.push_back({"uncatchable_without_model_table", remove_data_file("MODELDT0.BIN"),
                         arguments({"--uncatchable"}), [command](const Case_paths& p) {
                             return export_first(cannot_open(data_path(p, "MODELDT0.BIN")),
                                                 command);
                         }});
        // The technique table is missed even with --moves no, so turning the moves off does not
        // make the file optional.
        cases.push_back({"technique_table_missing", remove_data_file("WAZADATA.BIN"),
                         arguments({"--moves", "no"}), [command](const Case_paths& p) {
                             return export_first(cannot_open(data_path(p, "WAZADATA.BIN")),
                                                 command);
                         }});
        cases.push_back({"domain_music_without_its_file", remove_data_file("DATA4000.BIN"),
                         arguments({"--domain-music"}), [command](const Case_paths& p) {
                             return export_first(cannot_open(data_path(p, "DATA4000.BIN")),
                                                 command);
                         }});
        cases.push_back({"bad_chaos_configuration",
                         [](const Case_paths& p) {
                             // Made inside the sample's root before the snapshot is taken, so it
                             // counts as part of the state to keep.
                             fs::create_directory(p.root / "config");
                             krv_test::write_file_bytes(p.root / "config" / "chaos_model.config",
                                                        {'x', 'y', '\n'});
                         },
                         [arguments](const Case_paths& p) {
                             return arguments({"--models", "chaos", "--config-dir",
                                               (p.root / "config").string()})(p);
                         },
                         [](const Case_paths& p) {
                             return "Bad line 1 in " +
                                    (p.root / "config" / "chaos_model.config").string() +
                                    ": \"xy\"";
                         }});
        // The folder missing is never made, neither here nor by the job. Since the snapshot must
        // match, a spoiler that cannot be written also has to leave the image and the data
        // untouched.
        cases.push_back(
            {"spoiler_into_missing_folder", no_setup,
             [arguments](const Case_paths& p) {
                 return arguments({"--spoiler", (p.root / "missing" / "spoiler.txt").string()})(p);
             },
             [](const Case_paths& p) {
                 return cannot_open((p.root / "missing" / "spoiler.txt").string());
             }});
    }
    // The test command writes to a folder named after the data folder with _test added; a plain
    // file of that name stands in its way and must survive.
    cases.push_back(
        {"sibling_folder_is_a_file",
         [](const Case_paths& p) { krv_test::write_file_bytes(p.data + "_test", {'x'}); },
         [](const Case_paths& p) {
             return std::vector<std::string>{"test", "--data", p.data};
         },
         [](const Case_paths&) { return std::string("Error creating folder test"); }});
    return cases;
}

// Adds the parameter to a fixture that already exists, which is what WithParamInterface is for.
class Failure : public Sample_fixture, public ::testing::WithParamInterface<Failure_case> {};

TEST_P(Failure, reports_the_message_and_changes_nothing) {
    const Failure_case& failure = GetParam();
    if (failure.needs_non_root && running_as_root()) {
        GTEST_SKIP() << "file rights do not bind root";
    }
    // Taken from the fixture, so the setup, the arguments and the message all speak of the same
    // sample.
    const Case_paths paths{image(), data(), root_.path()};
    failure.setup(paths);
    // Must come after the setup, whose changes are part of the state to keep, and before the job,
    // whose changes are what is looked for.
    const Tree before = snapshot(root_.path());

    const Cli_run result = run(failure.arguments(paths));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, failure.message(paths) + "\n");
    EXPECT_EQ(result.out, "");
    // Image, data folder, test folder, working directory (no log): all as they were.
    EXPECT_EQ(snapshot(root_.path()), before);
}

std::string case_name(const ::testing::TestParamInfo<Failure_case>& info) {
    // The paths are dummies: the argument functions only put words together and touch no file, and
    // just the first word, the command, is used. It goes before the case's name because names
    // repeat between commands, giving import_wrong_game and export_wrong_game; GoogleTest needs
    // each name to be unique.
    const auto arguments = info.param.arguments(Case_paths{"i", "d", "r"});
    return arguments.front() + "_" + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cli, Failure, ::testing::ValuesIn(failure_cases()), case_name);

}  // namespace
}  // namespace e2e
