/*
 * Lends out screen contexts from one process-wide list that owns them. GetWindowDC adds an entry
 * and ReleaseDC erases it, destroying the context, so a handle is valid only between the two
 * calls.
 */
#include "platform/os/WinApi.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/graphics/ScreenDC.h"

// Needs no members: only its address serves, as a window handle.
struct NativeWindow {};

namespace {

struct WindowContext {
    HWND window;
    std::unique_ptr<DeviceContext> dc;
};

std::vector<WindowContext>& OutstandingContexts() {
    static std::vector<WindowContext> contexts;
    return contexts;
}

}  // namespace

HWND GetDesktopWindow() {
    static NativeWindow desktop;
    return &desktop;
}

HDC GetWindowDC(HWND window) {
    if (window != GetDesktopWindow()) return nullptr;
    auto& contexts = OutstandingContexts();
    // Each context has its own heap allocation, so handles stay valid when the vector grows or
    // drops other entries.
    contexts.push_back({window, std::make_unique<ScreenDC>()});
    return contexts.back().dc.get();
}

int ReleaseDC(HWND window, HDC dc) {
    auto& contexts = OutstandingContexts();
    const auto found = std::find_if(contexts.begin(), contexts.end(), [&](const WindowContext& c) {
        return c.window == window && c.dc.get() == dc;
    });
    // Erasing end() is undefined, so an unmatched pair leaves here.
    if (dc == nullptr || found == contexts.end()) return 0;
    contexts.erase(found);
    return 1;
}

namespace platform {

std::size_t OutstandingWindowDCs() { return OutstandingContexts().size(); }

}  // namespace platform

void Sleep(std::uint32_t milliseconds) { platform::CurrentBackend().Sleep(milliseconds); }
