// The command line: how arguments are read, and what the real program does with them.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/version.h"

extern char** environ;

namespace {

// Files that exist for the parser's sake: one whose name looks like an option.
bool FakeExists(const char* path) {
    return std::string(path) == "-odd name";
}

TEST(CommandLine, ArgumentsAreReadAsOptionsOrTheFile) {
    using A = CommandLineAction;
    struct Case {
        std::vector<const char*> args; // after the program name
        A action;
        int file_index;
    };
    const Case cases[] = {
        {{}, A::Run, 0},
        {{"a.iso"}, A::Run, 1},
        {{"a.iso", "b.iso"}, A::Run, 1}, // further files are ignored
        {{"--help"}, A::Help, 0},
        {{"-h"}, A::Help, 0},
        {{"a.iso", "--help"}, A::Help, 0}, // options anywhere before "--"
        {{"--version"}, A::Version, 0},
        {{"--version", "--help"}, A::Version, 0}, // the first one decides
        {{"--", "--help"}, A::Run, 2},
        {{"--", "--", "x"}, A::Run, 2}, // only the first "--" ends the options
        {{"a.iso", "--", "--help"}, A::Run, 1},
        {{"--"}, A::Run, 0},
        {{"-odd name"}, A::Run, 1}, // an existing file that looks like an option
        {{"--bogus"}, A::Error, 0},
        {{"-"}, A::Error, 0},
        {{"-x", "--help"}, A::Error, 0},
        {{"a.iso", "--help=1"}, A::Error, 0},
        {{""}, A::Run, 1}, // an empty name is a file name as before
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"orvane-checksum"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* arg : c.args)
            shown += std::string(" [") + arg + "]";
        SCOPED_TRACE(shown);
        const CommandLine line =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), FakeExists);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file_index, c.file_index);
        EXPECT_EQ(line.text.empty(), c.action == A::Run);
    }
}

// ---- The real program ---------------------------------------------------------------------

struct Outcome {
    bool exited = false; // false: still running after the wait, and then stopped by the test
    int status = -1;
    std::string out;
    std::string err;
};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Runs the program in `dir` on the offscreen platform. A program that opened its window is still
// running after `wait_ms`; it is then ended with SIGTERM, as it has no way out but its window.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& dir, int wait_ms) {
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << errno;
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<char*> argv{const_cast<char*>(ORVANE_PROGRAM_PATH)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, ORVANE_PROGRAM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    Outcome outcome;
    if (spawned != 0) {
        ADD_FAILURE() << "spawn: " << spawned;
        close(out_pipe[0]);
        close(err_pipe[0]);
        return outcome;
    }
    // Read both streams until the program closes them or the wait is over.
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open_streams = 2;
    while (open_streams > 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= wait_ms || poll(fds, 2, static_cast<int>(wait_ms - elapsed)) <= 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    int status = 0;
    if (open_streams == 0) {
        waitpid(pid, &status, 0);
        outcome.exited = WIFEXITED(status);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    return outcome;
}

TEST(CommandLine, TheProgramAnswersEachCommandLine) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "--help") << "abc";
    std::ofstream(dir / "data.txt") << "abc";
    const std::string version_line = std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION;
    struct Case {
        std::vector<std::string> args;
        bool exits; // false: the window opens and the program keeps running
        int status;
        const char* out_first_line;
        const char* err_first_line;
    };
    const Case cases[] = {
        {{"--help"}, true, 0, "Usage: orvane-checksum [OPTION]... [FILE]", ""},
        {{"-h"}, true, 0, "Usage: orvane-checksum [OPTION]... [FILE]", ""},
        {{"--version"}, true, 0, version_line.c_str(), ""},
        {{"--bogus"}, true, 2, "", "orvane-checksum: unknown option '--bogus' (see --help)"},
        {{"--", "--help"}, false, 0, "", ""},
        {{"data.txt"}, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args)
            shown += " " + arg;
        SCOPED_TRACE(shown);
        // Options answer at once; a window is given time to come up, or to fail to.
        const Outcome outcome = RunProgram(c.args, dir, c.exits ? 30000 : 3000);
        EXPECT_EQ(outcome.exited, c.exits);
        if (c.exits) {
            EXPECT_EQ(outcome.status, c.status);
        }
        EXPECT_EQ(FirstLine(outcome.out), c.out_first_line);
        if (c.exits) {
            EXPECT_EQ(FirstLine(outcome.err), c.err_first_line);
            // An error is one line.
            EXPECT_EQ(outcome.err.find('\n'),
                      outcome.err.empty() ? std::string::npos : outcome.err.size() - 1);
        } else {
            // Qt may warn about the session; the program itself says nothing.
            EXPECT_EQ(outcome.err.find(std::string(PROGRAM_NAME) + ":"), std::string::npos)
                << outcome.err;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
