// The command line: how arguments are read, and what the real program does with them.
#include <algorithm>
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
#include <sys/stat.h>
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

TEST(CommandLine, SumsCommandsTakeEveryFile) {
    using A = CommandLineAction;
    struct Case {
        std::vector<const char*> args;
        A action;
        std::vector<std::string> files;
        const char* algorithms;
    };
    const Case cases[] = {
        {{"--check", "SHA256SUMS"}, A::Check, {"SHA256SUMS"}, ""},
        {{"-c", "a", "b", "--quiet"}, A::Check, {"a", "b"}, ""},
        {{"--check", "--strict", "--", "-odd"}, A::Check, {"-odd"}, ""},
        {{"--sums", "sha256,md5", "x", "y"}, A::Sums, {"x", "y"}, "sha256,md5"},
        {{"--sums=sha3-256", "--tag", "x"}, A::Sums, {"x"}, "sha3-256"},
        {{"--check"}, A::Error, {}, ""},
        {{"--sums"}, A::Error, {}, ""},
        {{"--sums", "md5"}, A::Error, {}, ""},
        {{"--check", "--sums", "md5", "x"}, A::Error, {}, ""},
        {{"--quiet", "x"}, A::Error, {}, ""},
        {{"--tag", "--check", "x"}, A::Error, {}, ""},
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
        if (c.action == A::Error) {
            EXPECT_FALSE(line.text.empty());
            continue;
        }
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.algorithms, c.algorithms);
        EXPECT_EQ(line.file_index, 0); // no window, no file for it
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
// `wrapper` (a command and its arguments) starts the program when given.
Outcome RunProgram(const std::vector<std::string>& args, const std::string& dir, int wait_ms,
                   const std::vector<std::string>& wrapper = {}) {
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
    std::vector<char*> argv;
    for (const std::string& arg : wrapper)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(const_cast<char*>(ORVANE_PROGRAM_PATH));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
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

// A shell command's standard output and exit status, run in `dir`.
Outcome RunShell(const std::string& command, const std::string& dir) {
    Outcome outcome;
    FILE* pipe = popen(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.out.append(buffer, n);
    const int status = pclose(pipe);
    outcome.exited = WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// --check prints what sha256sum -c prints, line for line, and ends with its exit status, on
// the same sums files; --sums writes what sha256sum writes.
TEST(CommandLine, SumsCommandsAnswerAsCoreutilsDoes) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-sums-cli-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sub");
    for (const char* name : {"a.txt", "b c.txt", "sub/d.bin", " lead", "trail ", "back\\slash",
                             "new\nline", "caf\xC3\xA9"})
        std::ofstream(dir / name) << name << "\n";
    const std::string d = dir.string();
    const std::string all = "a.txt 'b c.txt' sub/d.bin ' lead' 'trail ' 'back\\slash' "
                            "\"$(printf 'new\\nline')\" caf\xC3\xA9";
    ASSERT_EQ(RunShell("sha256sum " + all + " > good", d).status, 0);
    ASSERT_EQ(RunShell("sha256sum --tag " + all + " > tagged", d).status, 0);
    // A failure, a missing file, a comment, a bad line and CRLF line ends.
    {
        std::ifstream in(dir / "good");
        std::ofstream out(dir / "mixed", std::ios::binary);
        out << "# made by hand\r\n";
        std::string line;
        for (int n = 0; std::getline(in, line); ++n) {
            if (n == 1) {
                char& digit = line[line[0] == '\\' ? 1 : 0];
                digit = digit == '0' ? '1' : '0';
                out << "not a line\r\n";
            }
            if (n == 2)
                line.replace(line.size() - 5, 5, "gone");
            out << line << "\r\n";
        }
    }
    ASSERT_EQ(RunShell("echo 'nothing here' > nolines", d).status, 0);
    // A clear-signed list, and a line after its signature that fails: checked, as coreutils
    // checks it, never passed over.
    ASSERT_EQ(RunShell("{ printf -- '-----BEGIN PGP SIGNED MESSAGE-----\\nHash: SHA256\\n\\n'; "
                       "head -n 1 good; printf -- '-----BEGIN PGP SIGNATURE-----\\nx\\n"
                       "-----END PGP SIGNATURE-----\\n'; sed -n 2p good | sed 's/^./0/;s/^0/1/'; "
                       "} > signed",
                       d)
                  .status,
              0);
    // A line too long to be a checksum line is one improperly formatted line, the lines around
    // it checked.
    ASSERT_EQ(RunShell("{ head -n 1 good; head -c 100000 /dev/zero | tr '\\0' x; echo; "
                       "sed -n 2p good; } > longline",
                       d)
                  .status,
              0);
    // "link/.." is the folder above the link's target, as find walks it.
    std::filesystem::create_directories(dir / "real" / "inner");
    std::ofstream(dir / "real" / "r.txt") << "r";
    std::ofstream(dir / "real" / "inner" / "i.txt") << "i";
    std::filesystem::create_directory_symlink("real/inner", dir / "link");

    const struct {
        std::vector<std::string> args;
        const char* coreutils;
    } cases[] = {
        {{"--check", "good"}, "sha256sum -c good"},
        {{"-c", "tagged"}, "sha256sum -c tagged"},
        {{"--check", "mixed"}, "sha256sum -c mixed"},
        {{"--check", "--quiet", "mixed"}, "sha256sum -c --quiet mixed"},
        {{"--check", "--strict", "good", "mixed"}, "sha256sum -c --strict good mixed"},
        {{"--check", "nolines"}, "sha256sum -c nolines"},
        {{"--check", "absent"}, "sha256sum -c absent"},
        {{"--check", "sub"}, "sha256sum -c sub"},
        {{"--sums", "sha256", "a.txt", "b c.txt", "back\\slash", "new\nline"},
         "sha256sum a.txt 'b c.txt' 'back\\slash' \"$(printf 'new\\nline')\""},
        {{"--sums", "sha256", "--tag", "a.txt", "sub/d.bin"}, "sha256sum --tag a.txt sub/d.bin"},
        {{"--check", "signed"}, "sha256sum -c signed"},
        {{"--check", "longline"}, "sha256sum -c longline"},
        {{"--check", "--strict", "longline"}, "sha256sum -c --strict longline"},
        {{"--sums", "sha256", "link/.."}, "find link/.. -type f | LC_ALL=C sort | xargs sha256sum"},
        {{"--sums", "sha256", "link/../"}, "sha256sum link/../inner/i.txt link/../r.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coreutils);
        const Outcome ours = RunProgram(c.args, d, 30000);
        const Outcome theirs = RunShell(c.coreutils, d);
        ASSERT_TRUE(ours.exited);
        EXPECT_EQ(ours.out, theirs.out);
        EXPECT_EQ(ours.status, theirs.status);
        // The reasons and the summary go to standard error, never to the results.
        EXPECT_EQ(ours.out.find(std::string(PROGRAM_NAME) + ":"), std::string::npos);
    }
    // Every line is there, and our own lines check with coreutils.
    const Outcome sums = RunProgram({"--sums", "sha256,sha512", "."}, d, 30000);
    EXPECT_EQ(sums.status, 0);
    std::ofstream(dir / "ours") << sums.out;
    // 16 files (the 8 above, 6 sums files and 2 under real/; the link is not followed), two
    // lines each.
    EXPECT_EQ(RunShell("grep -c . ours", d).out, "32\n");
    EXPECT_EQ(RunShell("sha256sum -c ours 2>&1 | grep -c ': OK$'", d).out, "16\n");
    EXPECT_EQ(RunShell("sha512sum -c ours 2>&1 | grep -c ': OK$'", d).out, "16\n");
    std::filesystem::remove_all(dir);
}

// Standard error and exit status of a shell command run in `dir`, its standard output sent
// where the command says.
Outcome RunShellErrors(const std::string& command, const std::string& dir) {
    Outcome outcome;
    FILE* pipe = popen(("cd '" + dir + "' && { " + command + "; } 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.err.append(buffer, n);
    const int status = pclose(pipe);
    outcome.exited = WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// A failure is never reported as success: output that does not arrive, a folder that cannot
// be read, and the command's own output file met among the files it reads.
TEST(CommandLine, SumsCommandsNeverReportAFailureAsSuccess) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvane-sums-faults-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    std::ofstream(dir / "data.txt") << "abc";
    ASSERT_EQ(RunShell("sha256sum data.txt > good", d).status, 0);
    setenv("ORVANE", ORVANE_PROGRAM_PATH, 1);

    // Output that cannot be written: a full disk, a closed stream. Said as coreutils says it,
    // with its exit status, and with the reason.
    const std::string full = "No space left on device", closed = "Bad file descriptor";
    const struct {
        const char* ours;
        const char* coreutils;
        const std::string& reason;
    } writes[] = {
        {"\"$ORVANE\" --sums sha256 data.txt >/dev/full", "sha256sum data.txt >/dev/full", full},
        {"\"$ORVANE\" --sums sha256 data.txt >&-", "sha256sum data.txt >&-", closed},
        {"\"$ORVANE\" --check good >/dev/full", "sha256sum -c good >/dev/full", full},
        {"\"$ORVANE\" --check good >&-", "sha256sum -c good >&-", closed},
        {"\"$ORVANE\" --help >/dev/full", "sha256sum --help >/dev/full", full},
        {"\"$ORVANE\" --version >&-", "sha256sum --version >&-", closed},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.ours);
        const Outcome ours = RunShellErrors(c.ours, d);
        const Outcome theirs = RunShellErrors(c.coreutils, d);
        EXPECT_EQ(theirs.err.rfind("sha256sum: write error", 0), 0u) << theirs.err;
        EXPECT_EQ(theirs.status, 1);
        EXPECT_EQ(ours.status, theirs.status);
        EXPECT_EQ(ours.err, std::string(PROGRAM_NAME) + ": write error: " + c.reason + "\n");
    }

    // The sums file being written, met in the folder walked or named: left out with a note, so
    // that the list checks.
    const struct {
        const char* command;
        const char* note;
    } own[] = {
        {"\"$ORVANE\" --sums sha256 . > SHA256SUMS", "SHA256SUMS"},
        {"\"$ORVANE\" --sums sha256 data.txt SHA256SUMS > SHA256SUMS", "SHA256SUMS"},
        {"mkdir -p sub && ln -sfn .. sub/up && \"$ORVANE\" --sums sha256 sub/up/. > sub/S",
         "sub/up/sub/S"},
    };
    for (const auto& c : own) {
        SCOPED_TRACE(c.command);
        const Outcome ours = RunShellErrors(c.command, d);
        EXPECT_EQ(ours.status, 0);
        EXPECT_NE(ours.err.find(std::string(PROGRAM_NAME) + ": " + c.note +
                                ": left out, the output being written to\n"),
                  std::string::npos)
            << ours.err;
    }
    EXPECT_EQ(RunShell("sha256sum -c SHA256SUMS", d).out, "data.txt: OK\n");

    // A folder that cannot be read: every other file listed (as find lists them), the folder
    // named, exit 1. Root reads every folder, so the program runs as nobody then.
    std::vector<std::string> wrapper;
    if (geteuid() == 0)
        wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    std::filesystem::create_directories(dir / "t");
    for (int i = 0; i < 10; ++i) {
        const std::filesystem::path sub = dir / "t" / ("d" + std::to_string(i));
        std::filesystem::create_directories(sub / "deeper");
        std::ofstream(sub / "f") << i;
        std::ofstream(sub / "deeper" / "g") << i;
    }
    chmod((dir / "t" / "d4").c_str(), 0);
    const Outcome ours = RunProgram({"--sums", "sha256", "t"}, d, 30000, wrapper);
    std::string prefix;
    for (const std::string& part : wrapper)
        prefix += part + " ";
    const Outcome theirs =
        RunShell(prefix + "find t -type f | LC_ALL=C sort | " + prefix + "xargs sha256sum", d);
    EXPECT_EQ(ours.status, 1);
    EXPECT_EQ(std::count(theirs.out.begin(), theirs.out.end(), '\n'), 18);
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_EQ(ours.err, std::string(PROGRAM_NAME) + ": t/d4: Permission denied\n");
    chmod((dir / "t" / "d4").c_str(), 0755);
    std::filesystem::remove_all(dir);
}

} // namespace
