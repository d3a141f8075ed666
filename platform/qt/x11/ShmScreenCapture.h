#pragma once

#include <array>
#include <memory>
#include <optional>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/qt/common/PixelLayout.h"

namespace qtdesktop {

class X11Connection;

// Screen capture through the MIT shared-memory extension: the server writes the root window's
// pixels into segments that both share, so nothing travels through the socket. The screen comes
// over in bands of rows through two small segments, made at the first capture and kept: while the server
// fills one, the program copies the other into the destination, so the copy costs hardly more
// than the server's own work. A fresh screen-sized segment costs a page fault per 4 KiB page on
// first use, in the server and again in the program, so the start-up's capture comes this way;
// once a screen-sized segment has been warmed up off the user-interface thread
// (platform/qt/x11/CaptureSegment.h) the snapshot lives there and bands are only the fallback.
// The bands' memory goes to the server as a file descriptor where it takes one, so nothing of it
// outlives both sides; elsewhere it is a System V segment marked for removal as soon as we have
// attached it (Linux lets the server attach it after that).
class ShmScreenCapture {
public:
    // Null when the server offers no shared memory (a remote display, for instance) or its root
    // visual is not a true-colour one whose layout we can decode.
    static std::unique_ptr<ShmScreenCapture> Create(X11Connection& connection);
    ~ShmScreenCapture();
    ShmScreenCapture(const ShmScreenCapture&) = delete;
    ShmScreenCapture& operator=(const ShmScreenCapture&) = delete;

    // Copies `area` of the root window (root coordinates) onto `destination` from its top-left
    // corner; pixels of `destination` beyond the area keep their value. False when the server
    // refused; then `destination` may hold part of the area.
    bool Capture(core::Rect area, core::ImageView destination);
    // The server's pixels are pixel words already, so it can write them straight into an image.
    bool DeliversPixelWords() const { return layout_.IsPixelWord(); }
    // Lets go of the bands' segments; the next capture makes them again.
    void Release();

private:
    struct Band;
    ShmScreenCapture(X11Connection& connection, PixelLayout layout);
    // Makes the segments for rows of `width` pixels; false when the server cannot attach them.
    bool Allocate(std::int32_t width);

    X11Connection& connection_;
    PixelLayout layout_;
    bool descriptors_ = false;  // the server takes memory as a file descriptor
    std::array<std::unique_ptr<Band>, 2> bands_;
    std::int32_t width_ = 0;    // pixels per row the segments hold
    std::int32_t rows_ = 0;     // rows per band
};

}  // namespace qtdesktop
