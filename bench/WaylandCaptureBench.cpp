// Screen capture of the primary output of the Wayland compositor at $WAYLAND_DISPLAY through the
// wlroots screen copy, into the reused shared-memory buffer and row by row into a snapshot of
// memory of its own (the way every capture went before the snapshot adopted the buffer). The
// compositor must offer the screen copy (sway, Hyprland, river, Wayfire); otherwise the benchmark
// reports an error. For a headless sway as the tests start it, see docs/performance.md.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/ImageView.h"
#include "platform/qt/portal/PortalScreenshot.h"
#include "platform/qt/wayland/WaylandOutputs.h"
#include "platform/qt/wayland/WaylandScreenCopy.h"

namespace {

void BM_CaptureScreenWayland(benchmark::State& state) {
    std::string whyNot;
    auto copy = qtdesktop::wayland::WaylandScreenCopy::Connect(qtdesktop::wayland::WaylandOutputs::Connect(), whyNot);
    if (!copy) {
        state.SkipWithError(("no Wayland screen copy: " + whyNot).c_str());
        return;
    }
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    const core::ImageView view(snapshot.data(), width, height, core::RowOrder::TopDown);
    // The first capture makes the shared buffer; it is not counted.
    copy->Capture(view);
    for (auto _ : state) {
        copy->Capture(view);
        benchmark::ClobberMemory();
    }
}

// The snapshot's size is the output's: give the one being measured.
BENCHMARK(BM_CaptureScreenWayland)
    ->Args({1024, 768})
    ->Args({2048, 1536})
    ->Args({3840, 2160})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The desktop portal's screenshot (org.freedesktop.portal.Screenshot) on the session bus at
// $DBUS_SESSION_BUS_ADDRESS, for the primary output of the desktop at $WAYLAND_DISPLAY: request,
// answer, the portal's PNG written, read, cropped, copied and deleted. It needs the toolkit for
// the output's size and the bus's event delivery, so one application is made for the run.
namespace {

void BM_CaptureScreenPortal(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "pixelmoth_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    static QGuiApplication application(argc, argv);
    const auto width = static_cast<std::int32_t>(state.range(0));
    const auto height = static_cast<std::int32_t>(state.range(1));
    std::vector<std::uint32_t> snapshot(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFFFFFFFFu);
    const core::ImageView view(snapshot.data(), width, height, core::RowOrder::TopDown);
    const qtdesktop::Desktop desktop = QGuiApplication::platformName() == QLatin1String("wayland")
                                           ? qtdesktop::Desktop::Wayland
                                           : qtdesktop::Desktop::XWayland;
    try {
        // The first request starts the portal; it is not counted.
        qtdesktop::wayland::PortalScreenshot::Capture(view, desktop);
        for (auto _ : state) {
            qtdesktop::wayland::PortalScreenshot::Capture(view, desktop);
            benchmark::ClobberMemory();
        }
    } catch (const std::exception& e) {
        state.SkipWithError((std::string("no portal screenshot: ") + e.what()).c_str());
    }
}

BENCHMARK(BM_CaptureScreenPortal)->Args({1024, 768})->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
