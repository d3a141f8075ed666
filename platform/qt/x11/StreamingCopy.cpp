#include "platform/qt/x11/StreamingCopy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qtdesktop {

void StreamWords(const std::uint32_t* source, std::int32_t count, std::uint32_t* destination) {
    if (count <= 0) return;
#if defined(__SSE2__)
    // Up to the first 16-byte boundary of the destination one word at a time; pixel words are
    // 4-byte aligned, so the boundary is always reached.
    while (count > 0 && (reinterpret_cast<std::uintptr_t>(destination) & 15u) != 0) {
        *destination++ = *source++;
        --count;
    }
    for (; count >= 16; count -= 16, source += 16, destination += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 12));
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + 4), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + 8), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(destination + 12), d);
    }
#endif
    std::memcpy(destination, source, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

void FinishStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

}  // namespace qtdesktop
