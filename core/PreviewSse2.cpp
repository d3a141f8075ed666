// The reduction with SSE2, the x86-64 baseline: 16-bit lanes, weights divided by 5.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "core/PreviewDivision.h"
#include "core/PreviewKernels.h"

namespace core {

namespace {

constexpr std::int32_t BlocksPerStep = 4;

// Weights for a register holding two pixels as 16-bit lanes [B G R A | B G R A]. The fourth
// byte weighs 0, so it never reaches the result and every written word has 0 there.
__m128i PixelPairWeights(std::int32_t first, std::int32_t second) {
    const auto a = static_cast<short>(first);
    const auto b = static_cast<short>(second);
    return _mm_setr_epi16(a, a, a, 0, b, b, b, 0);
}

// Two blocks span six columns, held as the pixel pairs (0, 1), (2, 3) and (4, 5). The block
// columns run corner, edge, corner | corner, edge, corner. The top and bottom rows share their
// weights, so they are added first; their sum is at most 510 and every channel total at most
// 255 * 124, well inside 16 bits.
struct BlockPairWeights {
    __m128i outer[3];
    __m128i middle[3];
};

BlockPairWeights MakeBlockPairWeights() {
    constexpr std::int32_t c = ReducedCornerWeight;
    constexpr std::int32_t e = ReducedEdgeWeight;
    constexpr std::int32_t m = ReducedCentreWeight;
    return {{PixelPairWeights(c, e), PixelPairWeights(c, c), PixelPairWeights(e, c)},
            {PixelPairWeights(e, m), PixelPairWeights(e, e), PixelPairWeights(m, e)}};
}

struct PixelPairs {
    __m128i pair[3];
};

// Reads exactly the six words at `row` and widens them to 16-bit lanes.
PixelPairs LoadSixPixels(const std::uint32_t* row) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i first4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
    const __m128i last2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4));
    return {{_mm_unpacklo_epi8(first4, zero), _mm_unpackhi_epi8(first4, zero), _mm_unpacklo_epi8(last2, zero)}};
}

// The channel totals of two neighbouring blocks as [B G R 0 | B G R 0].
__m128i SumBlockPair(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                     const BlockPairWeights& w) {
    const PixelPairs t = LoadSixPixels(top);
    const PixelPairs m = LoadSixPixels(middle);
    const PixelPairs b = LoadSixPixels(bottom);
    __m128i weighted[3];
    for (int i = 0; i < 3; ++i) {
        const __m128i outer = _mm_add_epi16(t.pair[i], b.pair[i]);
        weighted[i] = _mm_add_epi16(_mm_mullo_epi16(outer, w.outer[i]), _mm_mullo_epi16(m.pair[i], w.middle[i]));
    }
    // Block 0 is pixels 0, 1, 2 and block 1 pixels 3, 4, 5.
    const __m128i outerPixels = _mm_add_epi16(_mm_unpacklo_epi64(weighted[0], weighted[2]),
                                              _mm_unpackhi_epi64(weighted[0], weighted[2]));
    return _mm_add_epi16(outerPixels, weighted[1]);
}

__m128i DivideTotals(__m128i totals) {
    const __m128i multiplier = _mm_set1_epi16(static_cast<short>(QuotientMultiplier));
    return _mm_srli_epi16(_mm_mulhi_epu16(totals, multiplier), QuotientShift);
}

}  // namespace

void ReduceRowSse2(const std::uint32_t* top, const std::uint32_t* middle, const std::uint32_t* bottom,
                   std::uint32_t* out, std::int32_t blocks) {
    const BlockPairWeights weights = MakeBlockPairWeights();
    const std::int32_t vectorBlocks = blocks - blocks % BlocksPerStep;
    for (std::int32_t x = 0; x < vectorBlocks; x += BlocksPerStep) {
        const std::ptrdiff_t column = 3 * static_cast<std::ptrdiff_t>(x);
        const __m128i first = DivideTotals(SumBlockPair(top + column, middle + column, bottom + column, weights));
        const __m128i second =
            DivideTotals(SumBlockPair(top + column + 6, middle + column + 6, bottom + column + 6, weights));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(first, second));
    }
    const std::ptrdiff_t rest = 3 * static_cast<std::ptrdiff_t>(vectorBlocks);
    ReduceRowScalar(top + rest, middle + rest, bottom + rest, out + vectorBlocks, blocks - vectorBlocks);
}

}  // namespace core
