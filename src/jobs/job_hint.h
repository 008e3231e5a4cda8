// A job failure the player can mend, told apart from the others: the message stays the first
// line, and the front end adds what to do, in its words and for the job that failed.
#pragma once

#include <stdexcept>
#include <string>

enum class Job_hint {
    export_first,   // a data file is missing from the folder
    make_writable,  // the image cannot be opened for writing: its rights or a read-only disk
};

class Hinted_error : public std::runtime_error {
  public:
    Hinted_error(const std::string& message, Job_hint hint)
        : std::runtime_error(message), hint_(hint) {}
    Job_hint hint() const { return hint_; }

  private:
    Job_hint hint_;
};

// The jobs a hint may be for.
enum class Job_kind { info, export_files, import_files, randomize, test };

// Who tells the hint: the command line names options, the window its choices.
enum class Front_end { command_line, window };

// What to do about hint after job failed, one line; empty where the hint says nothing for that
// job. Only the randomize job names the outputs that leave the image alone (the output rows:
// their options for the command line, their names for the window), as only it has them.
std::string hint_text(Job_hint hint, Job_kind job, Front_end front_end);
