#pragma once

#include <memory>
#include <optional>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/qt/PixelLayout.h"

struct _XImage;

namespace qtdesktop {

class X11Connection;

// Screen capture through the MIT shared-memory extension: the server writes the root window's
// pixels straight into a segment that both share, so nothing travels through the socket. The
// segment is made once and kept until the screen grows past it.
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
    // refused, with `destination` untouched.
    bool Capture(core::Rect area, core::ImageView destination);

private:
    ShmScreenCapture(X11Connection& connection, PixelLayout layout);
    bool Allocate(core::Size size);
    void Release();

    X11Connection& connection_;
    PixelLayout layout_;
    _XImage* image_ = nullptr;
    struct Segment;
    std::unique_ptr<Segment> segment_;
    core::Size size_;
};

}  // namespace qtdesktop
