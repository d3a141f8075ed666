// The layer's drawing on a tracked pointer move, against a plain memcpy of the same bytes: the
// magnifier image stretched onto the magnified view, and the preview drawn 1:1. Arguments are the
// screen size; the window surface and images have the sizes the main window gives them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/ImageView.h"
#include "platform/graphics/Drawing.h"

namespace {

constexpr std::int32_t kBandHeight = 40;
constexpr std::int32_t kZoomSize = 120;

// Every buffer is written in full before timing starts: first touches of fresh pages would
// otherwise dominate.
struct Buffer {
    Buffer(std::int32_t width, std::int32_t height)
        : words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
          view(words.data(), width, height, core::RowOrder::BottomUp) {
        std::mt19937 random(static_cast<std::uint32_t>(width));
        for (std::uint32_t& w : words) w = static_cast<std::uint32_t>(random());
    }
    std::vector<std::uint32_t> words;
    core::ImageView view;
};

struct PictureArea {
    explicit PictureArea(const benchmark::State& state)
        : previewWidth(static_cast<std::int32_t>(state.range(0)) / 3),
          previewHeight(static_cast<std::int32_t>(state.range(1)) / 3),
          window(previewWidth + previewHeight + 1, previewHeight + kBandHeight),
          preview(previewWidth, previewHeight),
          zoom(kZoomSize, kZoomSize) {}

    core::Rect ViewRect() const {
        return core::Rect::FromLTRB(previewWidth + 1, kBandHeight, previewWidth + previewHeight, previewHeight + kBandHeight);
    }

    std::int32_t previewWidth;
    std::int32_t previewHeight;
    Buffer window;
    Buffer preview;
    Buffer zoom;
};

void SetBytes(benchmark::State& state, core::Rect area) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * area.Width() * area.Height() * 4);
}

void BM_StretchMagnifiedView(benchmark::State& state) {
    PictureArea area(state);
    const core::Rect view = area.ViewRect();
    for (auto _ : state) {
        platform::StretchCopy(area.window.view, view, area.zoom.view, area.zoom.view.Bounds(), area.window.view.Bounds());
        benchmark::ClobberMemory();
    }
    SetBytes(state, view);
}

// The least a stretch onto the view can cost: one memcpy per row of the view's bytes.
void BM_CopyMagnifiedViewBytes(benchmark::State& state) {
    PictureArea area(state);
    const core::Rect view = area.ViewRect();
    Buffer source(view.Width(), view.Height());
    const auto rowBytes = static_cast<std::size_t>(view.Width()) * sizeof(std::uint32_t);
    for (auto _ : state) {
        for (std::int32_t y = 0; y < view.Height(); ++y)
            std::memcpy(area.window.view.Row(view.top + y) + view.left, source.view.Row(y), rowBytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state, view);
}

void BM_DrawPreview(benchmark::State& state) {
    PictureArea area(state);
    const core::Rect bounds = area.preview.view.Bounds();
    const core::Rect placed = bounds.Translated(0, kBandHeight);
    for (auto _ : state) {
        platform::StretchCopy(area.window.view, placed, area.preview.view, bounds, area.window.view.Bounds());
        benchmark::ClobberMemory();
    }
    SetBytes(state, bounds);
}

BENCHMARK(BM_StretchMagnifiedView)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(BM_CopyMagnifiedViewBytes)->Args({1920, 1080})->Args({3840, 2160});
BENCHMARK(BM_DrawPreview)->Args({1920, 1080})->Args({3840, 2160});

}  // namespace
