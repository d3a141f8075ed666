#pragma once

#include <cstdint>
#include <string>

#include "Picture.h"
#include "core/Geometry.h"

namespace e2e {

// What the picker's picture area must show for a given screen, worked out by the tests' own
// arithmetic, apart from the program's: the preview (the screen reduced to a third by the
// weighted 3 x 3 mean) at (0, 40), the magnified view beside it, and the black frame around that.
class ExpectedWindow {
public:
    explicit ExpectedWindow(const Picture& screen);

    std::int32_t PreviewWidth() const { return preview_.width; }
    std::int32_t PreviewHeight() const { return preview_.height; }
    // The snapshot's pixel word at (x, y): the screen's own, as a capture copies the whole screen.
    std::uint32_t SnapshotPixel(core::Point p) const { return snapshot_.At(p.x, p.y); }
    // The client rectangle the picture area covers: the frame's top row to the preview's last.
    core::Rect Area() const;
    // The black frame and the magnified view inside it.
    core::Rect MagnifiedViewFrame() const;
    // The client pixels of Area() with the magnifier window at `zoomOrigin` (snapshot
    // coordinates); pixels above the area are unused.
    Picture PictureArea(core::Point zoomOrigin) const;

private:
    Picture snapshot_;
    Picture preview_;
};

// Compares `area` (client coordinates) of a screenshot, whose client area starts at
// `clientOrigin`, with the same pixels of `expected`. Empty when equal, otherwise a description
// of how many pixels differ and the first of them.
std::string CompareArea(const Picture& screenshot, core::Point clientOrigin, const Picture& expected, core::Rect area);

// How many pixels inside `area` of the client have exactly the colour `word`.
int CountColor(const Picture& screenshot, core::Point clientOrigin, core::Rect area, std::uint32_t word);

}  // namespace e2e
