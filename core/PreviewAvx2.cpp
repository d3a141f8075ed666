// The reduction with AVX2, eight blocks per step. This file alone is compiled for AVX2, and it
// calls no inline function that other files also use: the linker could otherwise keep this
// file's AVX2 copy of such a function for callers that run on processors without AVX2.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/PreviewDivision.h"
#include "core/PreviewKernels.h"

namespace core {

namespace {

constexpr std::int32_t BlocksPerStep = 8;

// A step's eight blocks are gathered as four registers; register j holds block j in its low
// lane and block j + 4 in its high lane, so that the final packs leave them in order.
// Each lane reads a 4-pixel window holding its block: starting at the block for the even
// blocks and one pixel before it for the odd ones, so a step reads exactly its 24 columns.
constexpr std::int32_t WindowStart[4] = {0, 2, 6, 8};

// Gathers a block's three pixels per channel, [B0 B1 B2 - G0 G1 G2 - R0 R1 R2 - - - - -] in
// each lane, with zeros for the gaps, so the fourth bytes never reach a sum. `firstPixel` is 1
// when the block starts at the window's second pixel.
__m256i BlockGather(int firstPixel) {
    constexpr char Zero = -128;  // a set top bit makes the shuffle write 0
    alignas(32) char order[32];
    for (int lane = 0; lane < 2; ++lane)
        for (int channel = 0; channel < 4; ++channel)
            for (int pixel = 0; pixel < 4; ++pixel)
                order[16 * lane + 4 * channel + pixel] =
                    channel < 3 && pixel < 3 ? static_cast<char>(4 * (firstPixel + pixel) + channel) : Zero;
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(order));
}

// Byte weights matching BlockGather: (left, centre) and (right, gap) per channel.
__m256i RowWeights(std::int32_t side, std::int32_t centre) {
    const auto a = static_cast<char>(side);
    const auto b = static_cast<char>(centre);
    return _mm256_setr_epi8(a, b, a, 0, a, b, a, 0, a, b, a, 0, 0, 0, 0, 0,  //
                            a, b, a, 0, a, b, a, 0, a, b, a, 0, 0, 0, 0, 0);
}

struct Constants {
    __m256i gatherEven = BlockGather(0);
    __m256i gatherOdd = BlockGather(1);
    __m256i outerWeights = RowWeights(ReducedCornerWeight, ReducedEdgeWeight);
    __m256i middleWeights = RowWeights(ReducedEdgeWeight, ReducedCentreWeight);
    __m256i ones = _mm256_set1_epi16(1);
    __m256i multiplier = _mm256_set1_epi16(static_cast<short>(QuotientMultiplier));
};

__m256i LoadWindows(const std::uint32_t* row, std::ptrdiff_t start) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + start));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + start + 12));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// One row's weighted pairs: (left, centre) and (right) per channel, at most 255 * 31 each.
__m256i WeighRow(const std::uint32_t* row, std::ptrdiff_t start, __m256i gather, __m256i weights) {
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(LoadWindows(row, start), gather), weights);
}

// The channel totals of the two blocks as 32-bit [B G R 0] per lane.
__m256i SumBlocks(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                  std::ptrdiff_t start, __m256i gather, const Constants& k) {
    const __m256i rows = _mm256_add_epi16(_mm256_add_epi16(WeighRow(top, start, gather, k.outerWeights),
                                                            WeighRow(bottom, start, gather, k.outerWeights)),
                                          WeighRow(middle, start, gather, k.middleWeights));
    return _mm256_madd_epi16(rows, k.ones);
}

__m256i DivideTotals(__m256i totals, const Constants& k) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(totals, k.multiplier), QuotientShift);
}

}  // namespace

void ReduceRowAvx2(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                   std::uint32_t* out, std::int32_t blocks) {
    const Constants k;
    const std::int32_t vectorBlocks = blocks - blocks % BlocksPerStep;
    for (std::int32_t x = 0; x < vectorBlocks; x += BlocksPerStep) {
        const std::ptrdiff_t column = 3 * static_cast<std::ptrdiff_t>(x);
        const __m256i blocks04 = SumBlocks(top, middle, bottom, column + WindowStart[0], k.gatherEven, k);
        const __m256i blocks15 = SumBlocks(top, middle, bottom, column + WindowStart[1], k.gatherOdd, k);
        const __m256i blocks26 = SumBlocks(top, middle, bottom, column + WindowStart[2], k.gatherEven, k);
        const __m256i blocks37 = SumBlocks(top, middle, bottom, column + WindowStart[3], k.gatherOdd, k);
        // Totals are at most 31620, so the signed 16-bit pack keeps them exactly.
        const __m256i blocks0145 = DivideTotals(_mm256_packs_epi32(blocks04, blocks15), k);
        const __m256i blocks2367 = DivideTotals(_mm256_packs_epi32(blocks26, blocks37), k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(blocks0145, blocks2367));
    }
    const std::ptrdiff_t rest = 3 * static_cast<std::ptrdiff_t>(vectorBlocks);
    ReduceRowScalar(top + rest, middle + rest, bottom + rest, out + vectorBlocks, blocks - vectorBlocks);
}

}  // namespace core
