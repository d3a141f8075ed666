#pragma once

#include <chrono>

#include "core/Geometry.h"

namespace qtdesktop {

class X11Connection;

// Under a compositing manager a window that goes away stays on the screen until the compositor
// has drawn the screen again without it, and with fading or shadows that takes several frames.
// This watches the screen's damage while a window leaves, so that a capture can wait until the
// compositor has repainted the window's former area and then drawn one frame with no change
// there. Without a compositor, or without the damage extension, it waits for nothing.
class CompositorRepaint {
public:
    explicit CompositorRepaint(X11Connection& connection);
    ~CompositorRepaint();
    CompositorRepaint(const CompositorRepaint&) = delete;
    CompositorRepaint& operator=(const CompositorRepaint&) = delete;

    // Starts watching `area` (root coordinates) if a compositing manager runs now; call before
    // the window leaves.
    void Begin(core::Rect area);
    // Waits until the compositor has repainted the area and gone quiet there, at most `limit`;
    // a compositor that draws nothing there costs at most the first-repaint wait.
    void WaitUntilRepainted(std::chrono::milliseconds limit);
    // Stops watching; for a window that did not leave after all.
    void Stop();

private:
    bool CompositorRunning() const;
    // Reads the damage reported so far; true if any of it touched the watched area.
    bool TakeDamage();

    X11Connection& connection_;
    int damageEventBase_ = -1;  // -1: the server has no damage extension
    unsigned long damage_ = 0;
    core::Rect area_;
};

}  // namespace qtdesktop
