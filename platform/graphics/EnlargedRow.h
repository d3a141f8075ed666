#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One row of an enlarging stretch, eight destination pixels per step. Enlarging, eight
// consecutive destination columns take their words from at most eight consecutive source
// columns, so one unaligned load of those eight and one word permutation give all eight.
namespace platform {

// Eight destination columns: the first source column they read and, for each, its source column
// less that one (0 to 7).
struct EightColumns {
    alignas(32) std::int32_t offsets[8];
    std::int32_t first = 0;
};

// The groups for the leading destination columns of `columnMap` (the source column of each
// destination column, never decreasing, neighbours at most one apart), for as long as a group
// has eight columns and its eight source words lie inside a row `sourceWidth` wide. Empty where
// the processor cannot run StretchRowInEights. The columns after the groups are left to the caller.
void GroupInEights(const std::vector<std::int32_t>& columnMap, std::int32_t sourceWidth,
                   std::vector<EightColumns>& groups);

// out[8 g + i] = in[groups[g].first + groups[g].offsets[i]] | mask for every group. Requires
// groups made by GroupInEights.
void StretchRowInEights(std::uint32_t* out, const std::uint32_t* in, const EightColumns* groups, std::size_t count,
                        std::uint32_t mask);

}  // namespace platform
