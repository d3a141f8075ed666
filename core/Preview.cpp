/*
 * Shrinks an image to a third of its width and height by walking the destination rows and handing
 * three source rows at a time to a row function. BuildPreview picks that function once, by what
 * the processor supports, while the named variants send a fixed one through the same ReduceImage
 * loop, so all of them agree on which blocks are reduced.
 */
#include "core/Preview.h"

#include <algorithm>

#include "core/PreviewDivision.h"
#include "core/PreviewKernels.h"

namespace core {

// The vector code keeps its own weights divided by 5; these checks stop the build when one table
// changes without the other: 60 = 5 * 12, 75 = 5 * 15, 80 = 5 * 16 and 620 = 5 * 124.
static_assert(ReductionKernel[0][0] == 5 * ReducedCornerWeight && ReductionKernel[0][2] == 5 * ReducedCornerWeight &&
              ReductionKernel[2][0] == 5 * ReducedCornerWeight && ReductionKernel[2][2] == 5 * ReducedCornerWeight);
static_assert(ReductionKernel[0][1] == 5 * ReducedEdgeWeight && ReductionKernel[1][0] == 5 * ReducedEdgeWeight &&
              ReductionKernel[1][2] == 5 * ReducedEdgeWeight && ReductionKernel[2][1] == 5 * ReducedEdgeWeight);
static_assert(ReductionKernel[1][1] == 5 * ReducedCentreWeight && ReductionDivisor == 5 * ReducedDivisor);

void ReduceImage(ReduceRowFunction reduceRow, ImageView source, ImageView destination) {
    // Only blocks lying wholly inside the source are reduced, so an oversized destination keeps
    // its extra columns and rows and nothing outside the source is read.
    const std::int32_t blocks = std::min(destination.Width(), source.Width() / PreviewFactor);
    // A source 11 rows high gives 11 / 3 = 3 block rows, so rows 9 and 10 go unread.
    const std::int32_t blockRows = std::min(destination.Height(), source.Height() / PreviewFactor);
    for (std::int32_t y = 0; y < blockRows; ++y) {
        const std::int32_t top = PreviewFactor * y;
        reduceRow(source.Row(top), source.Row(top + 1), source.Row(top + 2), destination.Row(y), blocks);
    }
}

#if PIXELMOTH_X86_KERNELS

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void BuildPreviewSse2(ImageView source, ImageView destination) {
    ReduceImage(ReduceRowSse2, source, destination);
}

void BuildPreviewAvx2(ImageView source, ImageView destination) {
    ReduceImage(ReduceRowAvx2, source, destination);
}

namespace {
ReduceRowFunction FastestRowReduction() {
    return ProcessorHasAvx2() ? ReduceRowAvx2 : ReduceRowSse2;
}
}  // namespace

#else

namespace {
ReduceRowFunction FastestRowReduction() {
    return ReduceRowScalar;
}
}  // namespace

#endif

void BuildPreview(ImageView source, ImageView destination) {
    // The processor is asked on the first call only; later calls reuse the answer.
    static const ReduceRowFunction reduceRow = FastestRowReduction();
    ReduceImage(reduceRow, source, destination);
}

}  // namespace core
