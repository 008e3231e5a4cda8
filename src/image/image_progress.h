// How a long step of a job (chdman's work on a CHD) tells its progress and learns of a Cancel.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

struct Image_progress {
    // stage: what runs ("Extracting", "Compressing", "Verifying"); percent: 0 to 100.
    std::function<void(const std::string& stage, double percent)> report;
    // Asked often while a step runs; true stops the job, leaving the image as it was.
    std::function<bool()> cancelled;

    void tell(const std::string& stage, double percent) const {
        if (report) {
            report(stage, percent);
        }
    }
    bool cancel_requested() const { return cancelled && cancelled(); }
};

// A job stopped by the user's Cancel; nothing was changed.
class Job_cancelled : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};
