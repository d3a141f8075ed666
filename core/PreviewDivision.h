#pragma once

#include <cstdint>

namespace core {

// Every weight of ReductionKernel is a multiple of 5. The vectorised reductions use the weights
// divided by 5, which sum to 124, so that a channel sum fits a 16-bit lane and
// (5 * sum) / 620 == sum / 124.
inline constexpr std::int32_t ReducedCornerWeight = 12;
inline constexpr std::int32_t ReducedEdgeWeight = 15;
inline constexpr std::int32_t ReducedCentreWeight = 16;
inline constexpr std::int32_t ReducedDivisor = 124;
inline constexpr std::int32_t LargestReducedSum = 255 * ReducedDivisor;
static_assert(4 * ReducedCornerWeight + 4 * ReducedEdgeWeight + ReducedCentreWeight == ReducedDivisor);
static_assert(LargestReducedSum <= INT16_MAX, "totals must survive a signed 16-bit pack");

// sum / 124 without a divide: the high half of sum * QuotientMultiplier (a 16 x 16-bit multiply),
// shifted right by QuotientShift, that is (sum * 33826) >> 22. 33826 is 2^22 / 124 rounded up; its
// excess of 120 / 124 per unit of sum stays below 1 / 124 for every sum up to LargestReducedSum,
// which a test confirms by trying every one.
inline constexpr std::uint16_t QuotientMultiplier = 33826;
inline constexpr int QuotientShift = 6;

// The vector code's division, one lane at a time.
constexpr std::uint32_t DivideReducedSum(std::uint32_t sum) {
    return ((sum * QuotientMultiplier) >> 16) >> QuotientShift;
}

}  // namespace core
