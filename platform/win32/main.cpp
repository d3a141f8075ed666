// The Windows program: the picker on the real Windows desktop.
#include <objbase.h>

#include "platform/Backend.h"
#include "platform/win32/Win32Desktop.h"
#include "ui/pixelmoth.h"

int main() {
    // The shell may hand a link to an extension that needs COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    win32desktop::Win32Desktop desktop;
    platform::SetCurrentBackend(&desktop);
    const int exitCode = RunPixelmoth();
    platform::SetCurrentBackend(nullptr);
    if (SUCCEEDED(com)) CoUninitialize();
    return exitCode;
}
