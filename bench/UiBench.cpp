// A tracked pointer move over the preview, through the real window on the simulated desktop
// (its presentations only noted), against a plain copy of the bytes of the picture area it
// redraws.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/ForwardingBackend.h"
#include "platform/components/TApplication.h"
#include "platform/sim/SimDesktop.h"
#include "ui/Unit1.h"

namespace {

// The simulated desktop, except that a presentation is only taken note of, as a real desktop
// takes it (the Qt one keeps the surface and asks for a repaint of the area): the simulated one
// copies every presented area into an image of its own for the tests to look at, which is not
// the library's work.
class NotingPresentations final : public platform::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    void Present(platform::WindowId /*window*/, core::ImageView surface, core::Rect area) override {
        presented_ = area;
        benchmark::DoNotOptimize(surface.Row(area.top));
    }

private:
    core::Rect presented_;
};

void BM_TrackedMove(benchmark::State& state) {
    const core::Size screen{static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1))};
    sim::SimDesktop desktop(screen);
    desktop.PaintDesktop([](std::int32_t x, std::int32_t y) { return static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u); });
    NotingPresentations backend(desktop);
    platform::SetCurrentBackend(&backend);
    InitPlatform();
    Application->CreateForm(Form1);
    Application->ShowMainForm();
    desktop.DeliverPendingPaints();
    const platform::WindowId window = Form1->WindowHandle();
    const core::Point a = desktop.ClientToScreen(window, {100, 100});
    const core::Point b = desktop.ClientToScreen(window, {101, 101});
    desktop.MoveMouse(a);
    desktop.Press(mbLeft);
    bool toB = true;
    for (auto _ : state) {
        desktop.MoveMouse(toB ? b : a);
        toB = !toB;
    }
    benchmark::DoNotOptimize(Form1->Edit1->Text());
    desktop.Release(mbLeft);
    DonePlatform();
    Form1 = nullptr;
    platform::SetCurrentBackend(nullptr);
}

void BM_CopyPictureArea(benchmark::State& state) {
    const std::int64_t PW = state.range(0) / 3, PH = state.range(1) / 3;
    const std::size_t words = static_cast<std::size_t>((PW + PH + 1) * (PH + 1));
    std::vector<std::uint32_t> from(words, 0x123456), to(words, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), words * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(words * 4));
}

}  // namespace

BENCHMARK(BM_TrackedMove)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyPictureArea)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
