#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/DeviceContext.h"

// The few system calls of the window manager that the program makes itself.

// A system window, as the calls below name it. Only the platform makes them.
struct NativeWindow;
using HWND = NativeWindow*;

// The desktop window; the same handle on every call.
HWND GetDesktopWindow();

// A new context for the whole of `window`, owned by the platform until ReleaseDC gives it back.
// Only the desktop window has one (a ScreenDC); any other window gives nullptr.
HDC GetWindowDC(HWND window);

// Gives back a context from GetWindowDC for the same window and destroys it: 1. Returns 0 and
// changes nothing for any other pair, a context given back already included.
int ReleaseDC(HWND window, HDC dc);

// Suspends the user-interface thread; no event is handled meanwhile.
void Sleep(std::uint32_t milliseconds);

namespace platform {

// Contexts handed out by GetWindowDC and not yet given back; tests check that none leak.
std::size_t OutstandingWindowDCs();

}  // namespace platform
