// The program: its one application object, run on the desktop of $DISPLAY.
#include "app/dravonel_app.h"
#include "cli/command_line.h"
#include "discovery/privileged_start.h"
#include "platform/host/win_main.h"

#include <iostream>

namespace {

const COptionSpec OPTIONS[] = {
    {"--help", "-h", nullptr, "print this help and exit"},
    {"--version", nullptr, nullptr, "print the version and exit"},
};

const CExitCodeSpec EXIT_CODES[] = {
    {0, "the window was closed"},
    {1, "start-up failed: no display, or the data folder cannot be written (the reason is shown)"},
    {2, "a bad option"},
};

const CProgramSpec PROGRAM = {
    "velk-wifi-disk",
    "Opens the window that finds VELK WIFI DISK devices on the local network: Log In opens a\n"
    "device's web page, My Storage its share, Refresh searches again.",
    OPTIONS, EXIT_CODES};

CDravonelApp theApp;

} // namespace

int main(int argc, char** argv)
{
    std::string strError;
    const auto given = ParseOptions(PROGRAM, std::vector<std::string>(argv + 1, argv + argc), &strError);
    if (!given) {
        std::cerr << PROGRAM.szName << ": " << strError << "; " << UsageLine(PROGRAM) << std::endl;
        return 2;
    }
    // Either option answers and ends the program before any window or search exists.
    for (const CGivenOption& option : *given) {
        if (option.strName == "--help") {
            std::cout << HelpText(PROGRAM) << std::flush;
            return 0;
        }
        if (option.strName == "--version") {
            std::cout << VersionText(PROGRAM) << std::endl;
            return 0;
        }
    }
    // Port 67 is bound before the display, the data folder or the network is touched; after
    // it the process holds no capability at all.
    if (!PrivilegedStart(&strError)) {
        std::cerr << "velk-wifi-disk: " << strError << std::endl;
        return 1;
    }
    return AfxWinMain(theApp);
}
