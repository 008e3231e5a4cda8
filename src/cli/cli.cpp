#include "cli/cli.h"

#include <exception>

#include "cli/image_info.h"
#include "cli/progress_line.h"
#include "cli/usage.h"
#include "files/escaped_text.h"
#include "image/image_session.h"
#include "image/paths.h"
#include "jobs/jobs.h"
#include "jobs/messages.h"
#include "jobs/option_code.h"

namespace {

// "ENEMYSET.BIN: 12 of 240 records changed -> DATAFILE/ENEMYSET.BIN", or for a file the folder
// did not hold before "ENEMYSET.BIN: 240 records written -> DATAFILE/ENEMYSET.BIN".
void print_summary(std::ostream& out, const Job_result& result, bool with_seed) {
    if (!result.created_folder.empty()) {
        out << created_folder_message(path_to_utf8(result.created_folder)) << "\n";
    }
    for (const auto& file : result.files) {
        out << file.name << ": ";
        if (file.new_file) {
            out << file.records << " records written";
        } else {
            out << file.changed_records << " of " << file.records << " records changed";
        }
        out << " -> " << escaped_text(path_to_utf8(file.path)) << "\n";
    }
    if (!result.replaced_folder.empty()) {
        out << replaced_files_message(path_to_utf8(result.replaced_folder)) << "\n";
    }
    if (result.output.kind == Job_output::Kind::new_image) {
        out << "New image: " << escaped_text(path_to_utf8(result.output.path)) << "\n";
    } else if (result.output.kind == Job_output::Kind::patch) {
        out << "Patch: " << escaped_text(path_to_utf8(result.output.path)) << "\n";
    }
    if (with_seed) {
        out << "Settings: " << result.settings_code << "\n";
        out << "Checksum: " << result.checksum << "\n";
        out << "Seed: " << result.seed << "\n";
    }
}

void report(std::ostream& out, std::ostream& err, const Job_result& result) {
    print_summary(out, result, true);
    out.flush();
    for (const auto& warning : result.warnings) {
        err << warning << "\n";
    }
}

bool takes_image(Command command) {
    return command == Command::info || command == Command::export_files ||
           command == Command::import_files || command == Command::randomize;
}

// `krvrand settings CODE`: the code, each option in words, and the options of the same game.
void print_code_description(std::ostream& out, const Option_set& options) {
    out << "Settings: " << option_code(options, *options.seed) << "\n";
    std::string arguments;
    bool reachable = true;
    for (const auto& option : describe_options(options)) {
        out << option.title << ": " << option.words << "\n";
        reachable = reachable && option.reachable;
        for (const auto& argument : option.arguments) {
            arguments += (arguments.empty() ? "" : " ") + argument;
        }
    }
    if (reachable) {
        out << "Options: " << arguments << "\n";
    } else {
        out << "Options: none give this game: with no creature option the job stops with "
               "\"Error init Vexling Randomizer\"\n";
    }
}

}  // namespace

void run_command(const Cli_command& command, std::ostream& out, std::ostream& err,
                 const Image_progress& progress) {
    switch (command.command) {
        case Command::help:
            out << usage_text(command.usage_of);
            break;
        case Command::version:
            out << program_version << "\n";
            break;
        case Command::info:
            print_image_info(out, command.image, read_image_info(command.image, progress));
            break;
        case Command::export_files:
            print_summary(out, export_job(command.image, command.data, progress), false);
            break;
        case Command::import_files:
            print_summary(out, import_job(command.image, command.data, progress), false);
            break;
        case Command::randomize:
            report(out, err,
                   randomize_job(command.image, command.data, command.options, command.settings,
                                 progress));
            break;
        case Command::test:
            report(out, err, test_job(command.data, command.options, command.settings));
            break;
        case Command::settings:
            if (command.settings_code.empty()) {
                out << option_code(command.options, *command.options.seed) << "\n";
            } else {
                print_code_description(out, command.options);
            }
            break;
    }
}

int run_cli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
            bool err_is_terminal) {
    Cli_command command;
    try {
        command = parse_arguments(arguments);
    } catch (const Usage_error& error) {
        err << "krvrand: " << error.what() << "\n\n" << usage_text();
        return exit_code::usage;
    }
    Progress_line progress(err, err_is_terminal);
    try {
        // An interrupted job's image is put back before anything else looks at it.
        if (takes_image(command.command)) {
            if (const auto notice = play_back_interrupted_job(command.image)) {
                err << *notice << "\n";
            }
        }
        run_command(command, out, err, progress.hook());
        progress.end();
    } catch (const std::exception& error) {
        progress.end();
        out.flush();
        err << error.what() << "\n";
        if (const auto* hinted = dynamic_cast<const Hinted_error*>(&error)) {
            err << hint_text(hinted->hint()) << "\n";
        }
        return exit_code::job_failed;
    }
    out.flush();
    return exit_code::success;
}
