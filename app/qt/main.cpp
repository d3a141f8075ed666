// The program's entry on a Linux desktop: the command line, then the picker on the Qt backend.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "platform/backend/Backend.h"
#include "platform/qt/DesktopChoice.h"
#include "platform/qt/QtDesktop.h"
#include "ui/pixelmoth.h"

int main(int argc, char** argv) {
    CommandLine line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.action) {
        case CommandLine::Action::ShowHelp:
            std::fputs(UsageText(), stdout);
            return 0;
        case CommandLine::Action::ShowVersion:
            std::printf("pixelmoth %s\n", PIXELMOTH_VERSION);
            return 0;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "pixelmoth: %s\nTry 'pixelmoth --help' for more information.\n", line.problem.c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    // The backend's choice of display and our own X connection read the environment: there the
    // toolkit's -display and -platform name the same display and platforms for them as for the
    // toolkit.
    if (!line.display.empty()) setenv("DISPLAY", line.display.c_str(), 1);
    if (!line.platform.empty()) setenv("QT_QPA_PLATFORM", line.platform.c_str(), 1);

    std::unique_ptr<qtdesktop::QtDesktop> backend;
    try {
        backend = std::make_unique<qtdesktop::QtDesktop>(qtdesktop::QtDesktop::CaptureMethod::Fastest,
                                                         std::move(line.toolkitArguments));
    } catch (const qtdesktop::DisplayUnavailable& e) {
        std::fprintf(stderr, "pixelmoth: %s\n", e.what());
        return 1;
    }
    qtdesktop::QtDesktop& desktop = *backend;
    platform::SetCurrentBackend(&desktop);
    const int exitCode = RunPixelmoth();
    platform::SetCurrentBackend(nullptr);
    return exitCode;
}
