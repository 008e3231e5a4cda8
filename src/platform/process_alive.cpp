/*
 * Asks about a process with signal 0, which checks the target without delivering anything.
 */
#include "platform/process_alive.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

int64_t current_process_id() {
    return static_cast<int64_t>(::getpid());
}

bool process_is_running(int64_t pid) {
    // A number too wide for pid_t would be cut to another process's number.
    if (pid <= 0 || static_cast<int64_t>(static_cast<pid_t>(pid)) != pid) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
