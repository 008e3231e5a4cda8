// Running a program: output and error lines come back apart, a stopped program is killed, and
// a process that has ended is no longer running.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const std::filesystem::path shell = "/bin/sh";

// The path chooses the program to run, while the list is its whole argument vector, so "sh" is
// argv[0] and the script follows "-c".
Process_result run_shell(const std::string& script, const Process_watch& watch = {}) {
    return run_process(shell, {"sh", "-c", script}, watch);
}

// Standard output comes back byte for byte, without an added newline, while error lines are split
// at "\r" and "\n" and lose their trailing spaces.
TEST(Platform_process, output_error_lines_and_exit_status_come_back_apart) {
    std::vector<std::string> lines;
    Process_watch watch;
    watch.on_error_line = [&](const std::string& line) { lines.push_back(line); };
    // Progress rewrites itself with carriage returns; blank pieces are no lines.
    const Process_result result = run_shell(
        "printf 'out one\\nout two'; printf '10%%\\r20%%\\r  \\nlast words  ' >&2; exit 3", watch);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, "out one\nout two");
    EXPECT_EQ(lines, (std::vector<std::string>{"10%", "20%", "last words"}));
    EXPECT_EQ(result.last_error_line, "last words");
}

TEST(Platform_process, arguments_arrive_unchanged_and_input_is_empty) {
    const std::string odd = "two words \"quoted\" \\ back $HOME *";
    // The "sh" after the script becomes $0 and odd becomes $1. cat ends only when its input does,
    // so the test would hang if the program inherited an open terminal.
    const Process_result result =
        run_process(shell, {"sh", "-c", "printf '%s|' \"$1\"; cat", "sh", odd}, Process_watch{});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, odd + "|");
}

TEST(Platform_process, stop_kills_the_program) {
    Process_watch watch;
    int polls = 0;
    // Says no twice and yes from the third poll on, so the program is already being watched when
    // it is stopped.
    watch.stop = [&] { return ++polls > 2; };
    // exec replaces the shell with sleep, so the kill hits the sleeping process itself and leaves
    // no child behind.
    const Process_result result = run_shell("exec sleep 30", watch);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.exited);
    EXPECT_FALSE(result.succeeded());
}

TEST(Platform_process, a_missing_program_fails_and_find_program_finds_only_programs) {
    EXPECT_FALSE(run_process("/no/such/program", {"program"}, Process_watch{}).succeeded());
    const auto found = find_program("sh");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->filename(), "sh");
    EXPECT_FALSE(find_program("krv-no-such-program").has_value());
}

TEST(Platform_process, an_ended_process_is_no_longer_running) {
    EXPECT_TRUE(process_is_running(current_process_id()));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // The child must be reaped first: until then it stays a zombie that still holds its process
    // id.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(process_is_running(static_cast<Process_id>(child)));
    // Zero names no single process; to kill() it means the caller's whole process group, so it
    // needs its own answer.
    EXPECT_FALSE(process_is_running(0));
}

}  // namespace
