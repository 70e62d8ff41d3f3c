#include <cstdio>

#include "app/command_line.h"
#include "app/sums_command.h"
#include "qt/startup.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv);
    switch (command.action) {
    case CommandLineAction::Help:
    case CommandLineAction::Version:
        std::fputs(command.text.c_str(), stdout);
        return 0;
    case CommandLineAction::Error:
        std::fputs(command.text.c_str(), stderr);
        return 2;
    case CommandLineAction::Check:
    case CommandLineAction::Sums:
        return RunSumsCommandLine(command);
    case CommandLineAction::Run:
        break;
    }
    // Start-up sees the file alone, so no option or further argument reaches it.
    char* start[] = {argv[0], command.file_index > 0 ? argv[command.file_index] : nullptr, nullptr};
    return RunApplication(command.file_index > 0 ? 2 : 1, start);
}
