/*
 * Turns comparisons into printed lines and a failure count. An empty string means agreement
 * throughout: PixelDifferences returns one for equal images, and Verdict judges a problem text by
 * whether it is empty, together with the noted difference. Verdict returns 0 or 1, so callers can
 * add up its results.
 */
#include "Verdict.h"

#include <cstdio>

namespace gdicheck {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

int Verdict(const std::string& name, const std::string& problem, const char* knownDifference, const std::string& remark) {
    if (knownDifference != nullptr) {
        if (problem.empty()) {
            std::printf("FAIL %s: agrees, though a difference is noted: %s\n", name.c_str(), knownDifference);
            return 1;
        }
        std::printf("known difference %s: %s\n  %s\n", name.c_str(), knownDifference, problem.c_str());
        return 0;
    }
    if (!problem.empty()) {
        std::printf("FAIL %s: %s\n", name.c_str(), problem.c_str());
        return 1;
    }
    std::printf("ok %s%s%s\n", name.c_str(), remark.empty() ? "" : ": ", remark.c_str());
    return 0;
}

std::string PixelDifferences(const std::vector<std::uint32_t>& layer, const std::vector<std::uint32_t>& gdi,
                             core::Size size, core::Rect ignored) {
    int count = 0;
    std::string first;
    std::string map;
    // Both images must hold width * height words, top row first.
    for (std::int32_t y = 0; y < size.height; ++y) {
        for (std::int32_t x = 0; x < size.width; ++x) {
            const auto i = static_cast<std::size_t>(y * size.width + x);
            const bool differs = !ignored.Contains(core::Point{x, y}) && layer[i] != gdi[i];
            // An ignored pixel shows as a dot too, even where the images differ.
            map += differs ? 'X' : '.';
            // The count goes up only for a differing pixel, and the text is built just for the
            // first.
            if (differs && count++ == 0)
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) + "): layer " + Hex(layer[i]) +
                        ", GDI " + Hex(gdi[i]);
        }
        map += '\n';
    }
    if (count == 0) return {};
    std::string report = std::to_string(count) + " pixels differ, " + first;
    // The map takes one character per pixel, so it is added only up to 40 by 40.
    if (size.width <= 40 && size.height <= 40) report += "\n" + map;
    return report;
}

}  // namespace gdicheck
