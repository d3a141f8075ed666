/*
 * Works out from the pixels alone how an image was scaled, and compares two such results. Since a
 * source pixel names its own place, ReadScaling can note for each destination column and row which
 * source column and row it shows, and stops with a message at the first pixel that does not fit.
 * MapDifferences then lists where the maps of two images part.
 */
#include "ScalingCheck.h"

#include <optional>

#include "DrawingCase.h"

namespace gdicheck {

namespace {

// Fixes `map[i]` to `value`, or reports that it was fixed to another one already.
bool Agree(std::vector<std::optional<std::int32_t>>& map, std::size_t i, std::int32_t value) {
    // The first pixel seen in a column or row settles its source place; the later ones must repeat
    // it.
    if (!map[i]) map[i] = value;
    return *map[i] == value;
}

std::optional<std::string> Monotone(const std::vector<std::int32_t>& map, std::int32_t low, std::int32_t high,
                                    const char* what) {
    // Equal neighbours pass, since enlarging repeats places, and so do gaps, since shrinking drops
    // them: 0 0 1 3 is in order, while 0 2 1 goes backwards at position 2.
    for (std::size_t i = 0; i < map.size(); ++i) {
        std::string position = what;
        position += ' ';
        position += std::to_string(i);
        if (map[i] < low || map[i] >= high) return position + " shows a place outside the source";
        if (i > 0 && map[i] < map[i - 1]) return position + " goes backwards";
    }
    return std::nullopt;
}

}  // namespace

std::variant<ScalingMaps, std::string> ReadScaling(const std::vector<std::uint32_t>& pixels, core::Size size,
                                                   core::Rect area, core::Rect sourceRect) {
    // Clipping keeps the pixel index inside the image. Map positions then count from the clipped
    // area's left and top, while the messages below give image coordinates.
    area = area.Intersected(core::Rect::FromSize(size));
    std::vector<std::optional<std::int32_t>> columns(static_cast<std::size_t>(area.Width()));
    std::vector<std::optional<std::int32_t>> rows(static_cast<std::size_t>(area.Height()));
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        for (std::int32_t x = area.left; x < area.right; ++x) {
            const std::uint32_t word = pixels[static_cast<std::size_t>(y * size.width + x)];
            const std::optional<core::Point> place = SourcePlace(word);
            if (!place) {
                std::string problem = "the pixel at (";
                problem += std::to_string(x);
                problem += ", ";
                problem += std::to_string(y);
                problem += ") is no source pixel: a blend or left unwritten";
                return problem;
            }
            // In a plain scaling the source column depends on x alone and the source row on y
            // alone, so one pixel that strays from its column or row is enough to reject the
            // image.
            if (!Agree(columns, static_cast<std::size_t>(x - area.left), place->x))
                return "column " + std::to_string(x) + " shows two source columns";
            if (!Agree(rows, static_cast<std::size_t>(y - area.top), place->y))
                return "row " + std::to_string(y) + " shows two source rows";
        }
    }
    ScalingMaps maps;
    for (const auto& c : columns) maps.columns.push_back(*c);
    for (const auto& r : rows) maps.rows.push_back(*r);
    // The places are source coordinates, not offsets into sourceRect: for a rectangle from 4 to
    // 10, places 4 to 9 are accepted.
    if (auto problem = Monotone(maps.columns, sourceRect.left, sourceRect.right, "column")) return *problem;
    if (auto problem = Monotone(maps.rows, sourceRect.top, sourceRect.bottom, "row")) return *problem;
    return maps;
}

std::string MapDifferences(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, const char* what) {
    std::string positions;
    // Only positions both maps have are compared. Maps 0 1 2 and 0 0 2 with the word "columns"
    // give "columns 1 of 3".
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        if (!positions.empty()) positions += ' ';
        positions += std::to_string(i);
    }
    if (positions.empty()) return {};
    std::string text = what;
    text += ' ';
    text += positions;
    text += " of ";
    text += std::to_string(a.size());
    return text;
}

}  // namespace gdicheck
