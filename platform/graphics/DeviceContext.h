#pragma once

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/graphics/FourthByte.h"

#include <functional>

// A drawing surface the canvas draws on and reads from: a bitmap's pixels, a form's retained
// client surface, or the screen. HDC is a pointer to one; contexts made by GetWindowDC are owned
// by the platform until ReleaseDC.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    // The pixels drawing writes to; empty for a context that cannot be drawn on.
    virtual core::ImageView Surface() = 0;
    // What every drawing call writes into the fourth byte of the surface's pixels.
    virtual platform::FourthByte SurfaceFourthByte() { return platform::FourthByte::AsGiven; }
    // Hands Surface() to `write`, which writes every pixel of it and returns true, or returns false
    // having written nothing; so an image nobody has looked at yet need not be made white first.
    // When `write` throws or returns false the surface counts as unwritten: an image nobody has
    // looked at yet is still white when it is looked at. Returns what `write` returned.
    virtual bool OverwriteSurface(const std::function<bool(core::ImageView)>& write) { return write(Surface()); }
    // The pixels as the source of a copy, up to date now (the screen context captures here).
    virtual core::ImageView SourcePixels() { return Surface(); }
    // Where drawing may land, in the context's coordinates: the surface, narrowed to the area of
    // the paint request being served, if any.
    virtual core::Rect ClipRect() = 0;
    // Whether a pixel read at `p` succeeds: inside the drawable area and, on a form, not over one
    // of its native child controls.
    virtual bool IsReadable(core::Point p) = 0;
    // For a source read anew at every copy (the screen): writes what it holds now straight into
    // `destination`, pixel for pixel from its top-left corner, when `destination` has exactly its
    // size, and returns true; false when it cannot, leaving `destination` untouched. So a copy of
    // the whole screen onto a whole image of its size needs no buffer in between.
    virtual bool CaptureInto(core::ImageView /*destination*/) { return false; }
    // The whole primary display was just captured onto all of this context's surface (a bitmap
    // then becomes the target of the desktop's capture memory, platform/graphics/ScreenCaptureTarget.h).
    virtual void ReceivedScreenCapture() {}
    // The whole primary display is about to be captured onto all of this context's surface.
    virtual void PreparingScreenCapture() {}
    // Drawing changed `area` (already clipped); a window context presents it.
    virtual void Changed(core::Rect /*area*/) {}
};

using HDC = DeviceContext*;
