#pragma once

#include <memory>

#include "core/ImageView.h"

namespace qtdesktop {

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
    // `destination` beyond the display keep their value.
    void Capture(core::ImageView destination);

private:
    void GrabWithToolkit(core::ImageView destination);

    std::unique_ptr<ShmScreenCapture> shm_;
};

}  // namespace qtdesktop
