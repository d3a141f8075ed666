// The program's capture into its snapshot on a wlroots compositor at $WAYLAND_DISPLAY, against
// the compositor's own frame wait: bench/wayland-timings.sh runs both on a headless sway; by hand
// (sway running, its socket in $WAYLAND_DISPLAY, no $DISPLAY):
//   pixelmoth_bench --benchmark_filter='CaptureSnapshotWayland|ScreenCopyFrameWait'

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/backend/Backend.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/os/WinApi.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/wayland/WaylandOutputs.h"
#include "WaylandBenchDesktop.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace {

using qtdesktop::wayland::WaylandOutputs;

// What the compositor tells about one frame.
struct FrameState {
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool offered = false, described = false, ready = false, failed = false;
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
              std::uint32_t stride) {
    auto* f = static_cast<FrameState*>(data);
    f->format = format;
    f->width = width;
    f->height = height;
    f->stride = stride;
    f->offered = true;
}
void OnFlags(void*, zwlr_screencopy_frame_v1*, std::uint32_t) {}
void OnReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
    static_cast<FrameState*>(data)->ready = true;
}
void OnFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->failed = true; }
void OnDamage(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnDmabuf(void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {}
void OnBufferDone(void* data, zwlr_screencopy_frame_v1*) { static_cast<FrameState*>(data)->described = true; }
const zwlr_screencopy_frame_v1_listener kListener{OnBuffer, OnFlags, OnReady, OnFailed, OnDamage, OnDmabuf, OnBufferDone};

// The floor of any capture through the screen copy: a minimal client's request of the primary
// output's next frame, through to the compositor's "ready", into one shared-memory buffer made
// once and already written; nothing read or copied out of it.
void BM_ScreenCopyFrameWait(benchmark::State& state) {
    auto outputs = WaylandOutputs::Connect();
    if (!outputs || outputs->Primary() == nullptr) {
        state.SkipWithError("no Wayland display with an output at $WAYLAND_DISPLAY");
        return;
    }
    auto* manager = static_cast<zwlr_screencopy_manager_v1*>(outputs->Bind(zwlr_screencopy_manager_v1_interface, 3));
    auto* shm = static_cast<wl_shm*>(outputs->Bind(wl_shm_interface, 1));
    if (manager == nullptr || shm == nullptr) {
        state.SkipWithError("the compositor offers no screen copy or no shared memory");
        return;
    }
    wl_display* display = outputs->Display();
    wl_buffer* buffer = nullptr;
    void* memory = MAP_FAILED;
    std::size_t bytes = 0;
    // One frame from request to ready; the first one also makes the buffer.
    auto frame = [&]() {
        FrameState f;
        zwlr_screencopy_frame_v1* handle = zwlr_screencopy_manager_v1_capture_output(manager, 0, outputs->Primary()->output);
        zwlr_screencopy_frame_v1_add_listener(handle, &kListener, &f);
        const bool listsKinds = zwlr_screencopy_frame_v1_get_version(handle) >= 3;
        while (!f.failed && !(listsKinds ? f.described : f.offered))
            if (wl_display_dispatch(display) < 0) break;
        if (buffer == nullptr && f.offered) {
            bytes = static_cast<std::size_t>(f.stride) * f.height;
            const int fd = memfd_create("pixelmoth-bench", MFD_CLOEXEC);
            if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
                memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
                buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(f.width),
                                                   static_cast<std::int32_t>(f.height), static_cast<std::int32_t>(f.stride),
                                                   f.format);
                wl_shm_pool_destroy(pool);
            }
            if (fd >= 0) close(fd);
        }
        bool ok = false;
        if (buffer != nullptr && !f.failed) {
            zwlr_screencopy_frame_v1_copy(handle, buffer);
            while (!f.ready && !f.failed)
                if (wl_display_dispatch(display) < 0) break;
            ok = f.ready;
        }
        zwlr_screencopy_frame_v1_destroy(handle);
        return ok;
    };
    // Twice before timing: the buffer is made, and both sides have touched it.
    if (!frame() || !frame()) {
        state.SkipWithError("the compositor did not copy the screen");
    } else {
        for (auto _ : state)
            if (!frame()) state.SkipWithError("the compositor did not copy the screen");
        const auto* primary = outputs->Primary();
        if (primary->mode)
            state.SetLabel(std::to_string(primary->mode->width) + "x" + std::to_string(primary->mode->height));
    }
    if (buffer != nullptr) wl_buffer_destroy(buffer);
    if (memory != MAP_FAILED) munmap(memory, bytes);
    wl_shm_destroy(shm);
    zwlr_screencopy_manager_v1_destroy(manager);
}

BENCHMARK(BM_ScreenCopyFrameWait)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's capture as the window makes it once warm: the whole screen onto the whole
// snapshot through the desktop's drawing surface. The first capture asks for capture memory; the
// benchmark runs the event loop until the snapshot holds the screen copy's buffer (the label says
// whether it did) and times the captures after that, each one the compositor's copy straight into
// the snapshot.
void BM_CaptureSnapshotWayland(benchmark::State& state) {
    qtdesktop::QtDesktop* desktop = TheWaylandDesktop();
    if (desktop == nullptr) {
        state.SkipWithError("no Wayland display at $WAYLAND_DISPLAY (or a toolkit application made already)");
        return;
    }
    platform::SetCurrentBackend(desktop);
    const core::Size size = desktop->PrimaryScreenSize();
    TBitmap snapshot;
    snapshot.SetSize(size.width, size.height);
    snapshot.SetPixelFormat(pf32bit);
    TCanvas screen;
    screen.SetHandle(GetWindowDC(GetDesktopWindow()));
    const TRect whole = TRect::FromSize(size);
    snapshot.Canvas().CopyRect(whole, screen, whole);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!snapshot.HoldsCaptureMemory() && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool zeroCopy = snapshot.HoldsCaptureMemory();
    snapshot.Canvas().CopyRect(whole, screen, whole);
    for (auto _ : state) {
        snapshot.Canvas().CopyRect(whole, screen, whole);
        benchmark::ClobberMemory();
    }
    ReleaseDC(GetDesktopWindow(), screen.Handle());
    platform::SetCurrentBackend(nullptr);
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) +
                   (zeroCopy ? " into the screen copy's buffer" : " copied (no capture memory)"));
}

BENCHMARK(BM_CaptureSnapshotWayland)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

qtdesktop::QtDesktop* TheWaylandDesktop() {
    static qtdesktop::QtDesktop* desktop = [] {
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || QCoreApplication::instance() != nullptr)
            return static_cast<qtdesktop::QtDesktop*>(nullptr);
        return new qtdesktop::QtDesktop();
    }();
    return desktop;
}
