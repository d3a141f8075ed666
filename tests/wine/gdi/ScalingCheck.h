#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/Geometry.h"

namespace gdicheck {

// Which source column each destination column of an area shows, and which source row each row.
struct ScalingMaps {
    std::vector<std::int32_t> columns;
    std::vector<std::int32_t> rows;
};

// The maps that `area` of a destination image shows, when it holds a colour-on-colour scaling of
// `sourceRect`: every pixel a copied source pixel (see SourcePlace), every column from one source
// column and every row from one source row, neither going backwards. Otherwise why it does not.
std::variant<ScalingMaps, std::string> ReadScaling(const std::vector<std::uint32_t>& pixels, core::Size size,
                                                   core::Rect area, core::Rect sourceRect);

// "columns 5, 8 and 16 of 19": the positions where two maps disagree, or empty.
std::string MapDifferences(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, const char* what);

}  // namespace gdicheck
