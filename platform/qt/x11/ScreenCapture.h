#pragma once

#include <memory>

#include "core/ImageView.h"

namespace qtdesktop {

class CaptureSegment;
class ShmScreenCapture;
class X11Connection;

// Captures the primary display: through shared memory where the server offers it, otherwise
// (or once shared memory has failed) through the toolkit's grab, which goes through the socket.
class ScreenCapture {
public:
    enum class Method { SharedMemory, ToolkitGrab };

    // `connection` may be null; then only the toolkit's grab is used.
    ScreenCapture(X11Connection* connection, Method preferred);
    ~ScreenCapture();

    Method InUse() const;
    // Copies the primary display from its top-left corner onto `destination`; pixels of
    // `destination` beyond the display keep their value. Into all of the capture segment given
    // to UseSegment, while the display keeps its size, it is one capture with nothing copied.
    void Capture(core::ImageView destination);

    // Whether a screen-sized segment can take the server's pixels unchanged (shared memory in
    // use and the server's layout already the pixel word's).
    bool CanUseSegment() const;
    // Captures into `segment` go straight there while it lives, once it is shared.
    void UseSegment(std::weak_ptr<CaptureSegment> segment) { segment_ = std::move(segment); }
    // Lets go of the shared memory of the captures in bands until a capture needs it again.
    void ReleaseBands();

private:
    void GrabWithToolkit(core::ImageView destination);

    std::unique_ptr<ShmScreenCapture> shm_;
    std::weak_ptr<CaptureSegment> segment_;
};

}  // namespace qtdesktop
