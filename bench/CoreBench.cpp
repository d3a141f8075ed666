// The reduction against one plain read of a snapshot of the same size: the reduction runs
// after every capture, and a read of the snapshot is the least any of it can cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/ImageView.h"
#include "core/Preview.h"
#include "core/PreviewKernels.h"

namespace {

// Fresh memory costs a page fault per 4 KiB on first touch, so every buffer is written in full
// before timing starts; a snapshot gets random words like a busy screen.
struct Snapshot {
    explicit Snapshot(std::int32_t width, std::int32_t height)
        : words(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
          preview(words.size() / 9 + 1, 0u),
          source(words.data(), width, height, core::RowOrder::BottomUp),
          destination(preview.data(), width / 3, height / 3, core::RowOrder::BottomUp) {
        std::mt19937 random(1);
        for (std::uint32_t& w : words) w = static_cast<std::uint32_t>(random());
    }

    std::vector<std::uint32_t> words;
    std::vector<std::uint32_t> preview;
    core::ImageView source;
    core::ImageView destination;
};

void SetSize(benchmark::State& state, const Snapshot& snapshot) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(snapshot.words.size() * sizeof(std::uint32_t)));
}

void BM_ReadSnapshot(benchmark::State& state) {
    Snapshot snapshot(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::uint32_t w : snapshot.words) sum += w;
        benchmark::DoNotOptimize(sum);
    }
    SetSize(state, snapshot);
}

template <void (*Build)(core::ImageView, core::ImageView)>
void BM_Reduction(benchmark::State& state) {
    Snapshot snapshot(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    Build(snapshot.source, snapshot.destination);
    for (auto _ : state) {
        Build(snapshot.source, snapshot.destination);
        benchmark::ClobberMemory();
    }
    SetSize(state, snapshot);
}

void BM_BuildPreview(benchmark::State& state) {
    BM_Reduction<core::BuildPreview>(state);
}
void BM_BuildPreviewScalar(benchmark::State& state) {
    BM_Reduction<core::BuildPreviewScalar>(state);
}

// The machine is shared, so with --benchmark_repetitions the fastest repetition is reported
// too: it is the one least disturbed by other work.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

void ScreenSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
}

BENCHMARK(BM_ReadSnapshot)->Apply(ScreenSizes);
BENCHMARK(BM_BuildPreview)->Apply(ScreenSizes);
BENCHMARK(BM_BuildPreviewScalar)->Apply(ScreenSizes);

#if PIXELMOTH_X86_KERNELS
void BM_BuildPreviewSse2(benchmark::State& state) {
    BM_Reduction<core::BuildPreviewSse2>(state);
}
void BM_BuildPreviewAvx2(benchmark::State& state) {
    if (!core::ProcessorHasAvx2()) {
        state.SkipWithError("the processor lacks AVX2");
        return;
    }
    BM_Reduction<core::BuildPreviewAvx2>(state);
}
BENCHMARK(BM_BuildPreviewSse2)->Apply(ScreenSizes);
BENCHMARK(BM_BuildPreviewAvx2)->Apply(ScreenSizes);
#endif

}  // namespace
