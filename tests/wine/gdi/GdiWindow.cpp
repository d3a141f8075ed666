/*
 * Wraps the few window calls the comparison needs: reading a pixel, asking for the client size,
 * emptying the message queue and telling Wine from Windows. Windows travel as plain integers, so
 * callers need no system header.
 */
#include "GdiWindow.h"

#include <windows.h>

namespace gdicheck {

namespace {

HWND AsWindow(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

std::uint32_t ReadWindowWithGdi(std::uintptr_t window, core::Point p) {
    const HDC dc = GetDC(AsWindow(window));
    const COLORREF colour = GetPixel(dc, p.x, p.y);
    ReleaseDC(AsWindow(window), dc);
    return colour;
}

core::Size SystemClientSize(std::uintptr_t window) {
    RECT client;
    GetClientRect(AsWindow(window), &client);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    return {client.right, client.bottom};
}

void HandleMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool RunsUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports this function and the one in Windows does not.
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace gdicheck
