#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/DeviceContext.h"

// The desktop window's context: the primary display as the backend reports it. It is a source
// only: every read captures the screen anew, and drawing onto it changes nothing, since the layer
// draws only into its own surfaces.
class ScreenDC : public DeviceContext {
public:
    // Empty, so drawing onto the screen draws nothing.
    core::ImageView Surface() override { return {}; }
    // Captures the primary display into a buffer kept for the next capture while the screen size
    // stays the same. The view is valid until the next capture. Only copies that are not one
    // whole capture (a part of the screen, a stretch, a pixel read) need this buffer.
    core::ImageView SourcePixels() override;
    // One capture straight into `destination` when it has the primary display's size now.
    bool CaptureInto(core::ImageView destination) override;
    // The primary display, at its size now.
    core::Rect ClipRect() override;
    bool IsReadable(core::Point p) override;

private:
    std::vector<std::uint32_t> capture_;
    core::Size captureSize_;
};
