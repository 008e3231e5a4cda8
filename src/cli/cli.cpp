#include "cli/cli.h"

#include <exception>

#include "cli/image_info.h"
#include "cli/progress_line.h"
#include "cli/usage.h"
#include "image/paths.h"
#include "jobs/jobs.h"

namespace {

// "ENEMYSET.BIN: 12 of 240 records changed -> DATAFILE/ENEMYSET.BIN"
void print_summary(std::ostream& out, const Job_result& result, bool with_seed) {
    for (const auto& file : result.files) {
        out << file.name << ": " << file.changed_records << " of " << file.records
            << " records changed -> " << path_to_utf8(file.path) << "\n";
    }
    if (with_seed) {
        out << "Seed: " << result.seed << "\n";
    }
}

}  // namespace

void run_command(const Cli_command& command, std::ostream& out, const Image_progress& progress) {
    switch (command.command) {
        case Command::help:
            out << usage_text();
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
            print_summary(out,
                          randomize_job(command.image, command.data, command.options,
                                        command.settings, progress),
                          true);
            break;
        case Command::test:
            print_summary(out, test_job(command.data, command.options, command.settings), true);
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
        run_command(command, out, progress.hook());
        progress.end();
    } catch (const std::exception& error) {
        progress.end();
        out.flush();
        err << error.what() << "\n";
        return exit_code::job_failed;
    }
    out.flush();
    return exit_code::success;
}
