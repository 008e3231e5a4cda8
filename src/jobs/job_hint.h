// A job failure the player can mend, told apart from the others: the message stays the first
// line, and each front end adds what to do in its own words (hint_text for the command line).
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
