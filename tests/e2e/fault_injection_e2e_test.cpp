// The real krvrand randomize and import, with every write-like system call in turn made to fail
// (EIO, ENOSPC) or the process killed there, under strace. After the next command the image is
// the original or the finished result, byte for byte and with sound EDC/ECC; a job that reports
// failure has left the image as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "e2e/krvrand_runner.h"
#include "image/undo_journal.h"
#include "support/ecma130_verifier.h"
#include "support/sanitizer_build.h"

namespace e2e {
namespace {

// The calls that change files; openat only where it opens for writing.
const std::set<std::string> write_like = {"write",    "pwrite64",  "fsync",     "fdatasync",
                                          "rename",   "renameat",  "renameat2", "unlink",
                                          "unlinkat", "ftruncate", "openat",    "copy_file_range"};

struct Fault_point {
    std::string call;
    int nth = 0;  // strace's when=N: the N-th call of that name
};

// What each point gets in turn, as strace's inject= takes it.
constexpr char kill_fault[] = "signal=KILL";
const char* const every_fault[] = {"error=EIO", "error=ENOSPC", kill_fault};

std::string fault_name(const Fault_point& point, const std::string& fault) {
    return point.call + " #" + std::to_string(point.nth) + " " + fault;
}

std::string join_quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
        line += (line.empty() ? "" : " ") + krv_test::shell_quote(word);
    }
    return line;
}

bool opens_for_writing(const std::string& line) {
    return line.find("O_WRONLY") != std::string::npos || line.find("O_RDWR") != std::string::npos ||
           line.find("O_CREAT") != std::string::npos;
}

// Writes to standard output and error only carry the summary; they are left out.
bool to_standard_streams(const std::string& call, const std::string& arguments) {
    return call == "write" && (arguments.starts_with("1,") || arguments.starts_with("2,"));
}

// How many of a job's injected runs ended in each way, printed once the runs are done.
class Outcome_tally {
  public:
    explicit Outcome_tally(std::string job) : job_(std::move(job)) {}

    void add(const std::string& outcome) { ++counts_[outcome]; }
    // The exit status of a run and what it left.
    void add(int status, const std::string& left) {
        add((status == 0 ? "exit 0, " : status == 1 ? "exit 1, " : "killed, ") + left);
    }
    bool contains(const std::string& outcome) const { return counts_.contains(outcome); }
    void print() const {
        for (const auto& [outcome, count] : counts_) {
            std::cout << "[ injected ] " << job_ << ": " << count << " x " << outcome << "\n";
        }
    }

  private:
    std::string job_;
    std::map<std::string, int> counts_;
};

class Fault_injection : public Sample_fixture {
  protected:
    void SetUp() override {
        Sample_fixture::SetUp();
        if (krv_test::address_sanitizer) {
            // AddressSanitizer's runtime makes write calls of its own (to probe memory), so the
            // N-th write is no longer the job's; the normal build runs these cases.
            GTEST_SKIP() << "the sanitizer runtime's own writes would take the injected faults";
        }
        // Without strace, or where tracing is not allowed (a container without ptrace).
        if (krv_test::run_command("strace -f -qq -o /dev/null true >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "strace is not installed or may not trace here";
        }
    }

    fs::path journal() const { return fs::path(image() + ".krv-undo"); }

    void reset_image() {
        krv_test::write_file_bytes(image_, original_image_);
        fs::remove(journal());
    }

    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".krv-tmp-") != std::string::npos) {
                found.push_back(name);
            }
        }
        return found;
    }

    // Every write-like call the job makes, in the order strace numbers them.
    std::vector<Fault_point> fault_points(const std::vector<std::string>& job) {
        reset_image();
        const fs::path trace = root_ / "trace.txt";
        std::string calls;
        for (const auto& call : write_like) {
            calls += (calls.empty() ? "" : ",") + call;
        }
        const std::string line = "cd " + krv_test::shell_quote(work_.string()) +
                                 " && strace -f -qq -o " + krv_test::shell_quote(trace.string()) +
                                 " -e trace=" + calls + " " + join_quoted(job) + " >/dev/null 2>&1";
        EXPECT_EQ(krv_test::run_command(line), 0);
        std::vector<Fault_point> points;
        std::map<std::string, int> seen;
        std::istringstream lines(read_file_text(trace));
        for (std::string text; std::getline(lines, text);) {
            // "1234  openat(AT_FDCWD, ...) = 3" or without the pid column.
            std::size_t at = text.find_first_not_of("0123456789 ");
            const std::size_t paren = text.find('(', at);
            if (at == std::string::npos || paren == std::string::npos) {
                continue;
            }
            const std::string call = text.substr(at, paren - at);
            if (!write_like.contains(call) || text.find("resumed>") != std::string::npos) {
                continue;
            }
            const int nth = ++seen[call];
            const std::string arguments = text.substr(paren + 1);
            if ((call == "openat" && !opens_for_writing(text)) ||
                to_standard_streams(call, arguments)) {
                continue;
            }
            points.push_back({call, nth});
        }
        return points;
    }

    int run_injected(const std::vector<std::string>& job, const Fault_point& point,
                     const std::string& fault) {
        const std::string line = "cd " + krv_test::shell_quote(work_.string()) +
                                 " && strace -f -qq -o /dev/null -e trace=" + point.call +
                                 " -e inject=" + point.call + ":" + fault +
                                 ":when=" + std::to_string(point.nth) + " " + join_quoted(job) +
                                 " >/dev/null 2>&1";
        return krv_test::run_command(line);
    }

    // Runs the job with a fault at every point; checks the image after it and after the next
    // command. Prints how many runs ended in each way.
    void inject_everywhere(const std::vector<std::string>& job) {
        reset_image();
        ASSERT_EQ(krv_test::run_command("cd " + krv_test::shell_quote(work_.string()) + " && " +
                                        join_quoted(job) + " >/dev/null 2>&1"),
                  0);
        const krv_test::Bytes finished = krv_test::read_file_bytes(image_);
        ASSERT_NE(finished, original_image_);

        const std::vector<Fault_point> points = fault_points(job);
        ASSERT_FALSE(points.empty());
        Outcome_tally outcomes(job[1]);
        for (const auto& point : points) {
            for (const std::string fault : every_fault) {
                const std::string where = fault_name(point, fault);
                reset_image();
                const int status = run_injected(job, point, fault);
                const krv_test::Bytes after_job = krv_test::read_file_bytes(image_);
                if (fault != kill_fault) {
                    ASSERT_TRUE(status == 0 || status == 1) << where << ": status " << status;
                    if (status == 1) {
                        EXPECT_EQ(after_job, original_image_) << where;
                    } else {
                        EXPECT_EQ(after_job, finished) << where;
                    }
                }
                const Cli_run next = run({"info", "--image", image()});
                ASSERT_EQ(next.status, 0) << where << ": " << next.err;
                const krv_test::Bytes now = krv_test::read_file_bytes(image_);
                const bool original = now == original_image_;
                EXPECT_TRUE(original || now == finished) << where;
                EXPECT_FALSE(fs::exists(journal())) << where;
                EXPECT_EQ(ecma130::check_image(now), std::vector<std::string>{}) << where;
                // A kill between making a temporary file and renaming it leaves it behind;
                // the next command in that folder takes it away.
                EXPECT_EQ(temporaries(), std::vector<std::string>{}) << where;
                outcomes.add(status, original ? "original" : "finished");
            }
        }
        outcomes.print();
    }
};

TEST_F(Fault_injection, randomize_leaves_the_original_or_the_result) {
    inject_everywhere({krvrand_path().string(), "randomize", "--image", image(), "--data", data(),
                       "--seed", "12", "--innate", "rank", "--domain-music", "--log",
                       (root_ / "option.log").string(), "--spoiler",
                       (root_ / "spoiler.txt").string()});
}

TEST_F(Fault_injection, import_leaves_the_original_or_the_result) {
    // A folder of other bytes to import: the test job's results beside the untouched files.
    const Cli_run made = run({"test", "--data", data(), "--seed", "13", "--domain-music"});
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path other = root_ / "OTHER";
    fs::copy(data_, other);
    for (const auto& entry : fs::directory_iterator(data() + "_test")) {
        fs::copy_file(entry.path(), other / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    inject_everywhere(
        {krvrand_path().string(), "import", "--image", image(), "--data", other.string()});
}

// A job killed while it works through another name of the image, then a job through the real
// path, then a command through the other name: the image is the second job's result, whatever
// the first job left. Its journal is either found and played back by the second job (it lies
// beside the real path, or under the hard link's name in the same folder), or it is stale for
// the third command, which then changes nothing and says so.
TEST_F(Fault_injection, a_job_killed_through_a_link_never_undoes_a_later_job) {
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directory(elsewhere);
    const auto job = [&](const fs::path& image, const std::string& seed) {
        return std::vector<std::string>{krvrand_path().string(),
                                        "randomize",
                                        "--image",
                                        image.string(),
                                        "--data",
                                        data(),
                                        "--seed",
                                        seed,
                                        "--domain-music"};
    };
    reset_image();
    ASSERT_EQ(
        run({"randomize", "--image", image(), "--data", data(), "--seed", "7", "--domain-music"})
            .status,
        0);
    const krv_test::Bytes second_result = krv_test::read_file_bytes(image_);

    const struct {
        const char* name;
        fs::path link;
        bool symbolic;
    } links[] = {
        {"symbolic link", elsewhere / "link.bin", true},
        {"hard link beside", root_ / "link.bin", false},
        {"hard link elsewhere", elsewhere / "hard.bin", false},
    };
    for (const auto& link : links) {
        if (link.symbolic) {
            fs::create_symlink(image_, link.link);
        } else {
            fs::create_hard_link(image_, link.link);
        }
        const std::vector<std::string> first = job(link.link, "12");
        const std::vector<Fault_point> points = fault_points(first);
        ASSERT_FALSE(points.empty());
        const fs::path link_journal = fs::path(link.link.string() + ".krv-undo");
        Outcome_tally outcomes(link.name);
        for (const auto& point : points) {
            const std::string where = std::string(link.name) + ": " + fault_name(point, kill_fault);
            reset_image();
            fs::remove(link_journal);
            run_injected(first, point, kill_fault);
            const Cli_run second = run({"randomize", "--image", image(), "--data", data(), "--seed",
                                        "7", "--domain-music"});
            ASSERT_EQ(second.status, 0) << where << ": " << second.err;
            // A journal cut while it was written is no journal: deleted without a word.
            const bool left =
                fs::exists(link_journal) &&
                decode_undo_journal(krv_test::read_file_bytes(link_journal)).has_value();
            const Cli_run third = run({"info", "--image", link.link.string()});
            EXPECT_EQ(krv_test::read_file_bytes(image_), second_result) << where;
            EXPECT_EQ(fs::exists(link_journal), left) << where;
            if (left) {
                EXPECT_EQ(third.status, 1) << where;
                EXPECT_EQ(third.err, "The undo journal \"" + link_journal.string() +
                                         "\" does not match \"" + link.link.string() +
                                         "\"; the image was not changed.\n")
                    << where;
            } else {
                EXPECT_EQ(third.status, 0) << where << ": " << third.err;
            }
            EXPECT_FALSE(fs::exists(journal())) << where;
            outcomes.add(left ? "stale journal kept" : "no journal left");
        }
        outcomes.print();
        // Only a journal under a name the job through the real path cannot know stays stale.
        if (std::string(link.name) != "hard link elsewhere") {
            EXPECT_FALSE(outcomes.contains("stale journal kept")) << link.name;
        } else {
            EXPECT_TRUE(outcomes.contains("stale journal kept"));
        }
        fs::remove(link_journal);
        fs::remove(link.link);
    }
}

TEST_F(Fault_injection, new_image_is_whole_or_absent_and_the_pick_unchanged) {
    const fs::path target = root_ / "new.bin";
    const std::vector<std::string> job = {krvrand_path().string(),
                                          "randomize",
                                          "--image",
                                          image(),
                                          "--output",
                                          target.string(),
                                          "--seed",
                                          "12",
                                          "--innate",
                                          "rank",
                                          "--log",
                                          (root_ / "option.log").string()};
    const auto clear_outputs = [&] {
        for (const auto& entry : fs::directory_iterator(root_.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "new.bin" || name.starts_with(".new.bin.krv-tmp-")) {
                fs::remove(entry.path());
            }
        }
    };
    ASSERT_EQ(krv_test::run_command("cd " + krv_test::shell_quote(work_.string()) + " && " +
                                    join_quoted(job) + " >/dev/null 2>&1"),
              0);
    const krv_test::Bytes finished = krv_test::read_file_bytes(target);
    ASSERT_NE(finished, original_image_);
    clear_outputs();
    const std::vector<Fault_point> points = fault_points(job);
    clear_outputs();
    ASSERT_FALSE(points.empty());
    Outcome_tally outcomes("randomize --output");
    for (const auto& point : points) {
        for (const std::string fault : every_fault) {
            const std::string where = fault_name(point, fault);
            const int status = run_injected(job, point, fault);
            EXPECT_EQ(krv_test::read_file_bytes(image_), original_image_) << where;
            const bool made = fs::exists(target);
            if (made) {
                EXPECT_EQ(krv_test::read_file_bytes(target), finished) << where;
            }
            if (fault != kill_fault) {
                ASSERT_TRUE(status == 0 || status == 1) << where << ": status " << status;
                EXPECT_EQ(made, status == 0) << where;
            }
            outcomes.add(status, made ? "whole new image" : "no new image");
            clear_outputs();
        }
    }
    outcomes.print();
}

}  // namespace
}  // namespace e2e
