#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/Geometry.h"
#include "core/ImageView.h"
#include "platform/backend/CaptureMemory.h"

struct xcb_connection_t;

namespace qtdesktop {

class X11Connection;

// The snapshot's memory on X11: the primary display's size, rows top-down, lent to the snapshot
// before its first capture. It begins as memory of this process alone (huge pages where the system
// gives them, so the start-up's capture through bands faults it in quickly). A warm-up
// (CaptureSegmentWarmUp) later exchanges its pages, a piece at a time and at the same addresses, for
// pages with the same pixels in a memory file that the X server has attached; from then on the
// server writes the whole display into it with one XShmGetImage and nothing is copied on our side.
// At no moment does a second copy of the whole display exist, and every read sees the snapshot's
// pixels throughout. The memory is given to the server as a descriptor only (MIT-SHM 1.2,
// platform/qt/x11/ServerSharedMemory.h), so it goes with whichever side ends last. Once shared it
// keeps the X connection it was warmed up on: the server maps such memory once per attachment,
// and this attachment's mapping is the warm one.
class CaptureSegment {
public:
    // Memory for `area` (not empty), or null when memory is short.
    static std::shared_ptr<CaptureSegment> Make(core::Rect area);
    ~CaptureSegment();
    CaptureSegment(const CaptureSegment&) = delete;
    CaptureSegment& operator=(const CaptureSegment&) = delete;

    core::ImageView Pixels() const;
    // The root area it holds.
    core::Rect Area() const { return area_; }
    // Whether `destination` is a view of all of it.
    bool IsViewOfAll(core::ImageView destination) const;
    // Whether the server writes into it: all of it shared and warm on both sides.
    bool Shared() const { return connection_ != nullptr; }
    // Captures the area into it; false when it is not shared yet or the server refused.
    bool Capture();

    // Faults in all of it, last piece first, on the calling thread, leaving its pixels as they
    // are: a capture may write them from the top meanwhile.
    void FaultIn();

private:
    friend class CaptureSegmentWarmUp;
    CaptureSegment(void* memory, std::size_t bytes, core::Rect area) : memory_(memory), bytes_(bytes), area_(area) {}
    // Copies the piece at `offset` into `shared` (a mapping of the memory file at that offset,
    // faulted in) and moves that mapping over the piece; false, with the piece as it was, when
    // the system refused.
    bool Exchange(std::size_t offset, void* shared, std::size_t bytes);
    void BecomeShared(xcb_connection_t* connection, std::uint32_t root, std::uint32_t segment);

    void* memory_;
    std::size_t bytes_;  // mapped, whole pages
    core::Rect area_;
    xcb_connection_t* connection_ = nullptr;  // its own, once shared; closed with it
    std::uint32_t root_ = 0;
    std::uint32_t segment_ = 0;
};

// A CaptureSegment made and faulted in on a thread of its own while the toolkit starts: the
// start-up's capture then writes memory that is there already, instead of paying the first touch
// of a screen's worth of fresh pages on the user-interface thread. Where the capture comes before
// the thread is done, the two fault in the memory from either end.
class EarlyCaptureSegment {
public:
    // Starts the thread at once.
    explicit EarlyCaptureSegment(core::Rect area);
    // Waits for the thread.
    ~EarlyCaptureSegment();
    EarlyCaptureSegment(const EarlyCaptureSegment&) = delete;
    EarlyCaptureSegment& operator=(const EarlyCaptureSegment&) = delete;

    // The segment when it was made for `area`, null otherwise; it may still be faulted in
    // meanwhile; null from the second call on.
    std::shared_ptr<CaptureSegment> Take(core::Rect area);

private:
    core::Rect area_;
    bool taken_ = false;
    std::promise<std::shared_ptr<CaptureSegment>> made_;
    std::thread thread_;
};

// Moves a CaptureSegment into memory shared with the X server without stalling the
// user-interface thread. Fresh shared memory gets no huge pages here, so its first touch costs a
// page fault per 4 KiB page in this process and again in the X server. A thread of its own, at the
// lowest priority, opens an X connection, makes the memory file and attaches it, and for each piece
// of the segment in turn faults in a mapping of the file's piece and calls `wake`; the
// user-interface thread then calls Serve, which copies the piece over and exchanges the pages (a
// few hundred microseconds). So at most one piece exists twice. Last the thread has the server read
// the whole file, which faults the server's side without changing a pixel, and calls `wake` again.
class CaptureSegmentWarmUp {
public:
    // The segment holds the primary display on the root of `connection`'s display; the thread
    // starts at once. `wake` is called on the thread and must have Serve called soon on the
    // user-interface thread.
    CaptureSegmentWarmUp(const X11Connection& connection, std::weak_ptr<CaptureSegment> segment, std::function<void()> wake);
    // Stops the thread and lets go of what it made and nobody took.
    ~CaptureSegmentWarmUp();
    CaptureSegmentWarmUp(const CaptureSegmentWarmUp&) = delete;
    CaptureSegmentWarmUp& operator=(const CaptureSegmentWarmUp&) = delete;

    // On the user-interface thread: exchanges the piece that is ready, if one is; true once the
    // thread is done. Then the segment is shared, unless a step failed, the server does not take
    // memory as a descriptor, or the segment went.
    bool Serve();

private:
    void Run(std::string displayName);
    bool Prepare();
    bool MovePieces();
    void Clean();

    std::weak_ptr<CaptureSegment> segment_;
    std::function<void()> wake_;
    // Read by the thread; fixed before it starts.
    core::Rect area_;
    std::uint8_t* address_ = nullptr;
    std::size_t bytes_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by `mutex_`: the piece waiting to be exchanged, and how the thread stands.
    void* ready_ = nullptr;
    std::size_t readyOffset_ = 0;
    std::size_t readyBytes_ = 0;
    bool stop_ = false;
    bool done_ = false;

    // Made on the thread, handed over or let go on the user-interface thread after it ends.
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t attached_ = 0;
    int file_ = -1;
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
