#include "app/command_line.h"
#include "app/startup.h"
#include "qt/startup.h"

int main(int argc, char** argv) {
    const CommandLine command = ParseCommandLine(argc, argv);
    if (const std::optional<int> status = RunWithoutWindow(command))
        return *status;
    // Start-up sees the file alone, so no option or further argument reaches it.
    char* start[] = {argv[0], command.file_index > 0 ? argv[command.file_index] : nullptr, nullptr};
    return RunApplication(command.file_index > 0 ? 2 : 1, start);
}
