// The Windows program: the picker on the real Windows desktop.
#include <windows.h>
#include <objbase.h>

#include "platform/backend/Backend.h"
#include "platform/win32/Win32Desktop.h"
#include "ui/pixelmoth.h"

int main() {
    // Screen sizes and captures in device pixels: the pick is an exact screen pixel also on a
    // display the system scales.
    SetProcessDPIAware();
    // The shell may hand a link to an extension that needs COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    win32desktop::Win32Desktop desktop;
    platform::SetCurrentBackend(&desktop);
    const int exitCode = RunPixelmoth();
    platform::SetCurrentBackend(nullptr);
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
