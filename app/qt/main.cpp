// The program's entry on a Linux desktop: the picker on the Qt backend.

#include "platform/backend/Backend.h"
#include "platform/qt/QtDesktop.h"
#include "ui/pixelmoth.h"

int main() {
    qtdesktop::QtDesktop desktop;
    platform::SetCurrentBackend(&desktop);
    const int exitCode = RunPixelmoth();
    platform::SetCurrentBackend(nullptr);
    return exitCode;
}
