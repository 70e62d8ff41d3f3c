/*
 * Turns the parsed command line into either an exit status or a window run, prepares the digest
 * registry and texts, sends start-up files down the same paths a drop takes, and ends the process.
 * ExitProgram cancels checksum work first and lets the installed front end close its windows. It
 * then ends through the test hook when one is set, otherwise by std::_Exit when a worker thread
 * may still be alive, or by std::exit.
 */
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/front_end.h"
#include "app/sums_command.h"
#include "app/text_output.h"
#include "app/texts.h"
#include "app/version.h"
#include "digest/file_io.h"
#include "digest/registry.h"
#include "ui/widget_ops.h"
#include "workflows/checksum_job.h"
#include "workflows/file_fields.h"
#include "workflows/generate.h"
#include "workflows/sums_actions.h"
#include "workflows/sums_line.h"
#include "workflows/sums_verify.h"
#include "workflows/transfer.h"

namespace {

// Set by SetExitFunction; when non-null, ExitProgram calls it instead of ending the process.
ExitFunction g_exit_function = nullptr;

[[noreturn]] void EndProcess(int status) {
    std::exit(status);
}

} // namespace

std::optional<int> RunWithoutWindow(const CommandLine& command) {
    // Nothing in the program waits for SIGIO; ignored, it makes each file's read lease cheaper.
    digest_io_ignore_lease_signals();
    switch (command.action) {
    case CommandLineAction::Help:
    case CommandLineAction::Version: {
        CommandOutput out(stdout);
        out.Write(command.text);
        return FinishCommandOutput(PROGRAM_NAME, out, stderr, 0);
    }
    case CommandLineAction::Error:
        WriteText(stderr, command.text);
        return 2;
    case CommandLineAction::Check:
    case CommandLineAction::Sums:
        return RunSumsCommandLine(command);
    case CommandLineAction::Run:
        break;
    }
    return std::nullopt;
}

void PrepareProgram() {
    register_all_digests();
    ComposeAppTexts();
}

void RunStartupFile(const std::filesystem::path& file) {
    ShowFilePath(FilePathText(file), file);
    // A sums file that CheckDroppedSumsFile takes stops here; when it declines, the file's
    // checksums are generated like those of any other file.
    if (IsSumsFileName(Utf8OfPath(file.filename())) && CheckDroppedSumsFile(file)) {
        return;
    }
    OnGenerate();
}

void RunStartupFiles(const std::vector<std::filesystem::path>& files) {
    if (files.size() == 1) {
        RunStartupFile(files.front());
        return;
    }
    DropData given;
    for (const std::filesystem::path& file : files) {
        given.files.push_back(FilePathText(file));
        given.nativeFiles.push_back(file);
    }
    OnDrop(given);
}

void SetExitFunction(ExitFunction function) {
    g_exit_function = function;
}

void ExitProgram() {
    // A checksum pass is not waited for: it is cancelled, and if its worker thread is still
    // alive the process ends without the static destructors the worker might still use.
    const bool worker_alive = AbandonChecksumJobs();
    if (void (*close)() = InstalledFrontEnd().close_windows)
        close();
    if (g_exit_function != nullptr) {
        g_exit_function(0);
        return;
    }
    if (worker_alive) {
        // std::_Exit runs no atexit handlers and need not flush streams, so buffered output is
        // flushed by hand first.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    EndProcess(0);
}
