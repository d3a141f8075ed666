#pragma once

#include <functional>
#include <memory>

#include "core/ImageView.h"

namespace platform {

// Memory the desktop captures the whole primary display into with nothing copied: the desktop's
// own capture memory (on X11 a segment the server writes into once it is shared), lent to a bitmap as its
// storage. Its pixels lie top-down and have the primary display's size at the time it was made.
// It is released on the user-interface thread, before the backend that made it is destroyed.
class CaptureMemory {
public:
    virtual ~CaptureMemory() = default;
    // All of it, rows top-down; valid for the object's life.
    virtual core::ImageView Pixels() const = 0;
};

// Hands over capture memory once it is ready, or null when the desktop cannot make it.
using CaptureMemoryReady = std::function<void(std::unique_ptr<CaptureMemory>)>;

}  // namespace platform
