// The program's entry on a Linux desktop: the picker on the Qt backend.

#include <cstdio>
#include <memory>

#include "platform/backend/Backend.h"
#include "platform/qt/DesktopChoice.h"
#include "platform/qt/QtDesktop.h"
#include "ui/pixelmoth.h"

int main() {
    std::unique_ptr<qtdesktop::QtDesktop> backend;
    try {
        backend = std::make_unique<qtdesktop::QtDesktop>();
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
