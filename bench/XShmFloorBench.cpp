// The floor of every screen capture through shared memory on the X server at $DISPLAY, for the
// comparison with BM_CaptureSnapshot. Only Xlib here: its macros clash with the class library's
// names.

#include <benchmark/benchmark.h>

#include <string>

#include "SharedXImage.h"

namespace {

// The floor for any capture through shared memory: the server writing the whole root window into
// one screen-sized segment that is kept and already touched, with no copy out of it.
void BM_CaptureXShmGetImageAlone(benchmark::State& state) {
    static Display* x = XOpenDisplay(nullptr);
    if (x == nullptr || !XShmQueryExtension(x)) {
        state.SkipWithError("no X display with shared memory at $DISPLAY");
        return;
    }
    const int screen = DefaultScreen(x);
    const int width = DisplayWidth(x, screen);
    const int height = DisplayHeight(x, screen);
    const SharedXImage shared(x, width, height);
    XImage* image = shared.Image();
    // Twice before timing: the first capture faults the segment in on both sides.
    for (int i = 0; i < 2; ++i) XShmGetImage(x, DefaultRootWindow(x), image, 0, 0, AllPlanes);
    for (auto _ : state) {
        XShmGetImage(x, DefaultRootWindow(x), image, 0, 0, AllPlanes);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

BENCHMARK(BM_CaptureXShmGetImageAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
