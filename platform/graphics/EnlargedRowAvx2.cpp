// This file alone is compiled for AVX2; GroupInEights makes groups only on processors that have it.
#include <immintrin.h>

#include "platform/graphics/EnlargedRow.h"

namespace platform {

void StretchRowInEights(std::uint32_t* out, const std::uint32_t* in, const EightColumns* groups, std::size_t count,
                        std::uint32_t mask) {
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(mask));
    for (std::size_t g = 0; g < count; ++g) {
        const __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(groups[g].offsets));
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + groups[g].first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g),
                            _mm256_or_si256(_mm256_permutevar8x32_epi32(words, offsets), fourth));
    }
}

}  // namespace platform
