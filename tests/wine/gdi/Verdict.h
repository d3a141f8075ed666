#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace gdicheck {

// Prints one case's outcome and returns 1 when it fails. `problem` is empty when the layer and GDI
// agree. A case with a `knownDifference` must disagree: it documents a difference and fails once
// the difference is gone, so the note cannot outlive it. `remark` is printed with a passing case.
int Verdict(const std::string& name, const std::string& problem, const char* knownDifference,
            const std::string& remark = {});

// Empty when equal outside `ignored`; otherwise how many pixels differ, the first of them and, for
// small images, a map of the differing pixels (X).
std::string PixelDifferences(const std::vector<std::uint32_t>& layer, const std::vector<std::uint32_t>& gdi,
                             core::Size size, core::Rect ignored = {});

std::string Hex(std::uint32_t value);

}  // namespace gdicheck
