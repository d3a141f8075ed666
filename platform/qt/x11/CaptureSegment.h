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

class ServerSharedMemory;
class X11Connection;

// Memory of the primary display's size, shared with the X server, that the server writes the
// whole display into with one XShmGetImage: nothing is copied on our side. It is only made where
// the server's pixels are already pixel words, rows top-down, and where the server takes memory
// as a file descriptor, so the memory goes with whichever side ends last
// (platform/qt/x11/ServerSharedMemory.h). It keeps the X connection it was warmed up on: the server
// maps memory passed this way once per attachment, and this attachment's mapping is the warm one.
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
    CaptureSegment(xcb_connection_t* connection, std::uint32_t root, core::Rect area,
                   std::unique_ptr<ServerSharedMemory> memory);

    xcb_connection_t* connection_;  // its own, closed with it
    std::uint32_t root_;
    core::Rect area_;
    std::unique_ptr<ServerSharedMemory> memory_;
};

// Makes a CaptureSegment without stalling the user-interface thread. Fresh shared memory gets no
// huge pages here, so its first touch costs a page fault per 4 KiB page in this process and again
// in the X server (at 3840 x 2160 about 8,100 each, 90 ms idle and several times that under load).
// A thread of its own opens an X connection, makes the memory, touches our side, attaches it and
// has the server capture into it once, so the server faults its side too; then it calls
// `finished` (on its own thread).
class CaptureSegmentWarmUp {
public:
    // `area` is the primary display on the root of `connection`'s display; the thread starts at once.
    CaptureSegmentWarmUp(const X11Connection& connection, core::Rect area, std::function<void()> finished);
    // Waits for the thread and lets go of what it made and nobody took.
    ~CaptureSegmentWarmUp();
    CaptureSegmentWarmUp(const CaptureSegmentWarmUp&) = delete;
    CaptureSegmentWarmUp& operator=(const CaptureSegmentWarmUp&) = delete;

    // After `finished`, on the user-interface thread: the warm segment, or null when a step
    // failed or the server does not take memory as a descriptor. Call once.
    std::shared_ptr<CaptureSegment> Finish();

private:
    void Run(std::string displayName);
    void Clean();

    core::Rect area_;
    std::function<void()> finished_;
    // Made on the thread, read after it is joined.
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::unique_ptr<ServerSharedMemory> memory_;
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
