/*
 * Takes a command line from its words to an exit status. run_cli has it parsed and passes the
 * Cli_command to run_command, which runs the matching job and prints the result. Results go to
 * out, while notices, warnings, progress and errors go to err, so out can be redirected alone.
 * Exceptions of a job pass through run_command and become text and a status in run_cli.
 * run_cli_in_own_console wraps run_cli for a console window that closes with the program.
 */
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
#include "platform/files.h"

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
    // A new image or a patch is named on a line of its own.
    if (result.output.row->short_name != nullptr) {
        // The output row is read for every job, export and import included, so a Job_result must
        // always come with one.
        out << result.output.row->short_name << ": "
            << escaped_text(path_to_utf8(result.output.path)) << "\n";
    }
    if (const auto note = output_note(*result.output.row, result.disc_id)) {
        out << *note << "\n";
    }
    // False for export and import, which run without options and so have no code or seed to tell.
    if (with_seed) {
        out << "Settings: " << result.settings_code << "\n";
        out << "Checksum: " << result.checksum << "\n";
        out << "Seed: " << result.seed << "\n";
    }
}

// What the job tells besides its summary: an interrupted job it put back first.
void tell_notice(std::ostream& err, const std::optional<std::string>& notice) {
    if (notice) {
        err << *notice << "\n";
    }
}

// The notice comes first because it tells of something done before the job. Flushing out before
// the warnings keeps the summary ahead of them when both streams end in the same place.
void report(std::ostream& out, std::ostream& err, const Job_result& result) {
    tell_notice(err, result.notice);
    print_summary(out, result, true);
    out.flush();
    for (const auto& warning : result.warnings) {
        err << warning << "\n";
    }
}

// `krvrand settings CODE`: the code, each option in words, and the options of the same game.
void print_code_description(std::ostream& out, const Option_set& options) {
    // The options must hold a seed; it is read without a test.
    out << "Settings: " << option_code(options, *options.seed) << "\n";
    std::string arguments;
    bool reachable = true;
    for (const auto& option : describe_options(options)) {
        out << option.title << ": " << option.words << "\n";
        // One option that no argument can give is enough to drop the whole Options line, but the
        // loop goes on so that every option is still shown in words.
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

// Needed only to pick the wording of a hint. The default takes in info and also the commands that
// run no job.
Job_kind job_of(Command command) {
    switch (command) {
        case Command::export_files:
            return Job_kind::export_files;
        case Command::import_files:
            return Job_kind::import_files;
        case Command::randomize:
            return Job_kind::randomize;
        case Command::test:
            return Job_kind::test;
        default:
            return Job_kind::info;
    }
}

// The job's message, then what to do about it; an interrupted job the job had put back before it
// failed is told first.
void tell_failure(std::ostream& err, const std::exception& error, Command command) {
    if (dynamic_cast<const Interrupted_job_notice*>(&error) != nullptr) {
        err << error.what() << "\n";
        try {
            // The notice carries the real failure nested in it. Throwing that again and passing it
            // to this same function gives it its own message and hint; with nothing nested, the
            // notice stands alone.
            std::rethrow_if_nested(error);
        } catch (const std::exception& failure) {
            tell_failure(err, failure, command);
        }
        return;
    }
    err << error.what() << "\n";
    // The hint goes on a line of its own after the message, and only for errors that carry one.
    if (const auto* hinted = dynamic_cast<const Hinted_error*>(&error)) {
        err << hint_text(hinted->hint(), job_of(command), Front_end::command_line) << "\n";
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
        case Command::info: {
            const Image_info info = read_image_info(command.image, progress);
            tell_notice(err, info.notice);
            print_image_info(out, command.image, info);
            break;
        }
        case Command::export_files: {
            const Job_result result = export_job(command.image, command.data, progress);
            tell_notice(err, result.notice);
            print_summary(out, result, false);
            break;
        }
        case Command::import_files: {
            const Job_result result = import_job(command.image, command.data, progress);
            tell_notice(err, result.notice);
            print_summary(out, result, false);
            break;
        }
        case Command::randomize:
            report(out, err,
                   randomize_job(command.image, command.data, command.options, command.settings,
                                 progress));
            break;
        case Command::test:
            // No progress is passed: this job reads a data folder and no image.
            report(out, err, test_job(command.data, command.options, command.settings));
            break;
        case Command::settings:
            // No code means the options were typed out, and the answer is the code alone, on one
            // line. Otherwise the code was given and is put into words.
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
    // Declared outside the try block, as the run and the failure text below both need it.
    Cli_command command;
    try {
        command = parse_arguments(arguments);
    } catch (const Usage_error& error) {
        // Returns before anything has run, with the whole usage after the message, whichever
        // command was meant.
        err << "krvrand: " << error.what() << "\n\n" << usage_text();
        return exit_code::usage;
    }
    // Lives outside the try block so that both ways out can end it.
    Progress_line progress(err, err_is_terminal);
    try {
        run_command(command, out, err, progress.hook());
        progress.end();
    } catch (const std::exception& error) {
        // The progress is ended first, so the message does not land on its line; then out is
        // flushed, so what was already printed comes before the error.
        progress.end();
        out.flush();
        tell_failure(err, error, command.command);
        return exit_code::job_failed;
    }
    out.flush();
    return exit_code::success;
}

int run_cli_in_own_console(const std::vector<std::string>& arguments, std::ostream& out,
                           std::ostream& err) {
    int status = exit_code::success;
    // No arguments is no error here: the status stays success, while run_cli would report a
    // missing command.
    if (arguments.empty()) {
        out << "krvrand.exe is the command line of KRV Randomizer: run it from a command prompt "
               "(cmd), as README-Windows.txt shows, or open KRV Randomizer.html for the page.\n\n"
            << usage_text();
    } else if (arguments.size() == 1 &&
               file_kind(path_from_utf8(arguments[0])) == File_kind::regular) {
        status = run_cli({"info", "--image", arguments[0]}, out, err, true);
    } else {
        status = run_cli(arguments, out, err, true);
    }
    // Only the prompt is printed here; nothing is read, so waiting for Enter is up to the caller.
    out << "\nPress Enter to close this window.\n";
    out.flush();
    return status;
}
