/*
 * Cuts a column map into groups of eight for StretchRowInEights, or yields none where the build or
 * processor lacks AVX2, leaving the whole row to the caller's per-pixel loop.
 */
#include "platform/graphics/EnlargedRow.h"

namespace platform {

#if PIXELMOTH_X86_KERNELS

namespace {
bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
}  // namespace

void GroupInEights(const std::vector<std::int32_t>& columnMap, std::int32_t sourceWidth,
                   std::vector<EightColumns>& groups) {
    // StretchCopy reuses this vector between calls, so old groups must go even when none are
    // added.
    groups.clear();
    static const bool available = ProcessorHasAvx2();
    if (!available) return;
    for (std::size_t k = 0; k + 8 <= columnMap.size(); k += 8) {
        EightColumns group;
        group.first = columnMap[k];
        // With a source width of 100, a group starting at 92 fits and one at 93 ends the grouping.
        if (std::int64_t{group.first} + 8 > sourceWidth || columnMap[k + 7] - group.first > 7) break;
        for (std::size_t i = 0; i < 8; ++i) group.offsets[i] = columnMap[k + i] - group.first;
        groups.push_back(group);
    }
}

#else

void GroupInEights(const std::vector<std::int32_t>&, std::int32_t, std::vector<EightColumns>& groups) {
    groups.clear();
}

// Empty because StretchCopy skips the call when there are no groups.
void StretchRowInEights(std::uint32_t*, const std::uint32_t*, const EightColumns*, std::size_t, std::uint32_t) {}

#endif

}  // namespace platform
