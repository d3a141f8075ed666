// A tracked pointer move over the preview through the real window on the Wayland desktop at
// $WAYLAND_DISPLAY: the library's redraw, the window's paint of the changed area into the
// toolkit's buffer and the commit to the compositor. bench/wayland-timings.sh runs it on a
// headless sway beside BM_CopyPictureArea (a memcpy of the area the move redraws); by hand:
//   pixelmoth_bench --benchmark_filter='TrackedMoveWayland|CopyPictureArea'

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "WaylandBenchDesktop.h"
#include "platform/backend/Backend.h"
#include "platform/components/TApplication.h"
#include "platform/qt/common/FormWidget.h"
#include "ui/Unit1.h"

namespace {

// Counts the paints the window receives, so the figure says whether every move was painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

qtdesktop::FormWidget* ShownFormWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<qtdesktop::FormWidget*>(w); form != nullptr && form->isVisible()) return form;
    return nullptr;
}

// Runs the event loop for `duration`: the compositor's configure, the first paints, the releases.
void RunEvents(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// The left button held over the preview; each iteration moves the pointer by one pixel, so the
// magnifier moves every time, and runs the event loop once, in which the window paints the
// changed area and commits it. Wall time and the whole process's processor time (the toolkit's
// Wayland event thread included).
void BM_TrackedMoveWayland(benchmark::State& state) {
    qtdesktop::QtDesktop* desktop = TheWaylandDesktop();
    if (desktop == nullptr) {
        state.SkipWithError("no Wayland display at $WAYLAND_DISPLAY (or a toolkit application made already)");
        return;
    }
    platform::SetCurrentBackend(desktop);
    InitPlatform();
    Application->CreateForm(Form1);
    Application->ShowMainForm();
    RunEvents(std::chrono::milliseconds(1500));
    qtdesktop::FormWidget* widget = ShownFormWidget();
    if (widget == nullptr || !widget->windowHandle()->isExposed()) {
        state.SkipWithError("the window was not shown");
    } else {
        PaintCounter counter;
        widget->installEventFilter(&counter);
        const QPointF a(100, 100), b(101, 101);
        Send(widget, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        RunEvents(std::chrono::milliseconds(200));
        counter.paints = 0;
        bool toB = true;
        for (auto _ : state) {
            Send(widget, QEvent::MouseMove, toB ? b : a, Qt::NoButton, Qt::LeftButton);
            QCoreApplication::processEvents();
            toB = !toB;
        }
        const double paintsPerMove = state.iterations() > 0 ? double(counter.paints) / double(state.iterations()) : 0;
        Send(widget, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
        widget->removeEventFilter(&counter);
        const core::Size screen = desktop->PrimaryScreenSize();
        // In the label, not a counter: the CSV report needs every benchmark of a run to have the same counters.
        char paints[32];
        std::snprintf(paints, sizeof paints, "%.2f", paintsPerMove);
        state.SetLabel(std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", paints per move " + paints);
    }
    DonePlatform();
    Form1 = nullptr;
    platform::SetCurrentBackend(nullptr);
}

}  // namespace

BENCHMARK(BM_TrackedMoveWayland)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();
