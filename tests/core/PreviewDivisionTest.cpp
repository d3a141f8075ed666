#include "core/PreviewDivision.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/Preview.h"

namespace core::test {
namespace {

// Every channel total the vectorised reductions can produce, divided by multiply and shift,
// against true division by 124 and by 620 on the unreduced total.
TEST(CorePreviewDivision, MultiplyAndShiftDivideEveryReachableTotalExactly) {
    for (std::uint32_t sum = 0; sum <= static_cast<std::uint32_t>(LargestReducedSum); ++sum) {
        ASSERT_EQ(DivideReducedSum(sum), sum / ReducedDivisor) << sum;
        ASSERT_EQ(DivideReducedSum(sum), 5 * sum / ReductionDivisor) << sum;
    }
}

}  // namespace
}  // namespace core::test
