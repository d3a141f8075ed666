// Screen capture of the primary display on the X server at $DISPLAY: the two ways the desktop
// backend can take it (shared memory, and the toolkit's grab through the socket), the program's
// own capture into its snapshot, and the floor, XShmGetImage alone into a kept segment. Without
// a display they report an error and measure nothing. bench/desktop-timings.sh runs them on a
// private Xvfb; by hand, e.g.
//   Xvfb :9 -screen 0 1920x1080x24 & DISPLAY=:9 pixelmoth_bench --benchmark_filter=Capture

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ImageView.h"
#include "platform/backend/Backend.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/os/WinApi.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/x11/ScreenCapture.h"
#include "platform/qt/x11/X11Connection.h"

namespace {

using qtdesktop::ScreenCapture;

struct Session {
    std::unique_ptr<qtdesktop::X11Connection> connection;
    std::unique_ptr<qtdesktop::QtDesktop> desktop;
};

// One toolkit application per process, made on first use and deliberately never destroyed: it
// must not be torn down among the static destructors. Null without a display.
Session* TheDisplay() {
    static Session* display = [] {
        auto connection = qtdesktop::X11Connection::Open();
        if (!connection) return static_cast<Session*>(nullptr);
        auto made = std::make_unique<Session>();
        made->connection = std::move(connection);
        made->desktop = std::make_unique<qtdesktop::QtDesktop>();
        return made.release();
    }();
    return display;
}

void BM_CaptureScreen(benchmark::State& state, ScreenCapture::Method method) {
    Session* display = TheDisplay();
    if (display == nullptr) {
        state.SkipWithError("no X display at $DISPLAY");
        return;
    }
    ScreenCapture capture(display->connection.get(), method);
    if (capture.InUse() != method) {
        state.SkipWithError("the X server offers no shared memory");
        return;
    }
    const core::Size size = display->desktop->PrimaryScreenSize();
    // Written once before timing, so that first-touch page faults are not counted; the first
    // capture also makes the shared segment.
    std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0xFFFFFFFFu);
    const core::ImageView view(snapshot.data(), size.width, size.height, core::RowOrder::TopDown);
    capture.Capture(view);
    for (auto _ : state) {
        capture.Capture(view);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(snapshot.size() * sizeof(std::uint32_t)));
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}

// Wall time: most of a capture's work happens in the X server, not in this process.
BENCHMARK_CAPTURE(BM_CaptureScreen, SharedMemory, ScreenCapture::Method::SharedMemory)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CaptureScreen, ToolkitGrab, ScreenCapture::Method::ToolkitGrab)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program's capture as the window makes it: the whole screen copied onto the whole snapshot
// through the desktop's drawing surface, measured as the program makes it once it is warm: the
// first capture (through bands) goes into capture memory the desktop lends, which a thread then
// moves into memory shared with the server; the benchmark runs the event loop until it has
// (the label says whether it did) and times the captures after that, each one XShmGetImage
// straight into the snapshot.
void BM_CaptureSnapshot(benchmark::State& state) {
    Session* display = TheDisplay();
    if (display == nullptr) {
        state.SkipWithError("no X display at $DISPLAY");
        return;
    }
    platform::SetCurrentBackend(display->desktop.get());
    const core::Size size = display->desktop->PrimaryScreenSize();
    TBitmap snapshot;
    snapshot.SetSize(size.width, size.height);
    snapshot.SetPixelFormat(pf32bit);
    TCanvas desktop;
    desktop.SetHandle(GetWindowDC(GetDesktopWindow()));
    const TRect whole = TRect::FromSize(size);
    // Once before timing, so that first-touch page faults are not counted.
    snapshot.Canvas().CopyRect(whole, desktop, whole);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!display->desktop->CapturesStraightIntoSnapshot() && std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool zeroCopy = snapshot.HoldsCaptureMemory() && display->desktop->CapturesStraightIntoSnapshot();
    // The first capture into the adopted memory, through our capture connection's own attachment:
    // reported in the label (a counter would upset the CSV report of interleaved runs), since it
    // shows whether the warm-up left the segment warm on both sides.
    const auto firstStart = std::chrono::steady_clock::now();
    snapshot.Canvas().CopyRect(whole, desktop, whole);
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - firstStart;
    for (auto _ : state) {
        snapshot.Canvas().CopyRect(whole, desktop, whole);
        benchmark::ClobberMemory();
    }
    ReleaseDC(GetDesktopWindow(), desktop.Handle());
    platform::SetCurrentBackend(nullptr);
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) +
                   (zeroCopy ? " into capture memory, the first " + std::to_string(first.count()) + " ms"
                             : std::string(" through bands (no capture memory)")));
}

BENCHMARK(BM_CaptureSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
