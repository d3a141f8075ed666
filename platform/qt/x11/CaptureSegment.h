#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"

struct xcb_connection_t;

namespace qtdesktop {

class X11Connection;

// A shared segment of the primary display's size, attached on our capture connection, that the
// server writes the whole display into with one XShmGetImage: nothing is copied on our side. It
// is only made where the server's pixels are already pixel words, rows top-down.
class CaptureSegment {
public:
    ~CaptureSegment();
    CaptureSegment(const CaptureSegment&) = delete;
    CaptureSegment& operator=(const CaptureSegment&) = delete;

    core::ImageView Pixels() const;
    // The root area it holds.
    core::Rect Area() const { return area_; }
    // Whether `destination` is a view of all of it.
    bool IsViewOfAll(core::ImageView destination) const;
    // Captures the area into the segment; false when the server refused.
    bool Capture();

private:
    friend class CaptureSegmentWarmUp;
    CaptureSegment(std::shared_ptr<X11Connection> connection, core::Rect area, void* memory, unsigned long segment);

    std::shared_ptr<X11Connection> connection_;
    core::Rect area_;
    void* memory_;
    unsigned long segment_;  // the attachment's id on our capture connection
};

// Makes a CaptureSegment without stalling the user-interface thread. Fresh shared memory gets no
// huge pages, so its first touch costs a page fault per 4 KiB page in this process and again in
// the X server (at 3840 x 2160 about 8,100 each, 90 ms idle and several times that under load).
// A thread of its own makes the segment, touches our side, attaches it on an X connection of its
// own and has the server capture into it once, so the server faults its side too; then it calls
// `finished` (on its own thread). The server maps a segment once however many connections attach
// it, so when Finish attaches the same segment on our capture connection, it is warm there too.
class CaptureSegmentWarmUp {
public:
    // `area` is the primary display on the root; the thread starts at once.
    CaptureSegmentWarmUp(std::shared_ptr<X11Connection> connection, core::Rect area, std::function<void()> finished);
    // Waits for the thread and lets go of what it made and nobody took.
    ~CaptureSegmentWarmUp();
    CaptureSegmentWarmUp(const CaptureSegmentWarmUp&) = delete;
    CaptureSegmentWarmUp& operator=(const CaptureSegmentWarmUp&) = delete;

    // After `finished`, on the user-interface thread: the segment attached on our capture
    // connection, or null when a step failed. Call once.
    std::shared_ptr<CaptureSegment> Finish();

private:
    void Run(std::string displayName);
    void Clean();

    std::shared_ptr<X11Connection> connection_;
    core::Rect area_;
    std::function<void()> finished_;
    // Made on the thread, read after it is joined.
    int shmid_ = -1;
    void* memory_ = nullptr;
    xcb_connection_t* warmConnection_ = nullptr;
    bool warmed_ = false;
    std::thread thread_;
};

// The segment as a bitmap's storage. The backend keeps only a weak reference, to recognise a
// capture into it.
class CaptureSegmentMemory final : public platform::CaptureMemory {
public:
    explicit CaptureSegmentMemory(std::shared_ptr<CaptureSegment> segment) : segment_(std::move(segment)) {}
    core::ImageView Pixels() const override { return segment_->Pixels(); }

private:
    std::shared_ptr<CaptureSegment> segment_;
};

}  // namespace qtdesktop
