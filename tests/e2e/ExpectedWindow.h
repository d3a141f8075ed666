#pragma once

#include <cstdint>
#include <string>

#include "Picture.h"
#include "core/Geometry.h"

namespace e2e {

// What the picker's picture area must show for a given screen, computed apart from the program
// with the project's own reduction, magnifier extraction and stretch: the preview at (0, 40),
// the magnified view beside it and the black frame around that.
class ExpectedWindow {
public:
    static constexpr std::int32_t kZoomSide = 120;

    explicit ExpectedWindow(const Picture& screen);

    std::int32_t PreviewWidth() const { return previewWidth_; }
    std::int32_t PreviewHeight() const { return previewHeight_; }
    // The snapshot's pixel word at (x, y): the screen's own, as a capture copies the whole screen.
    std::uint32_t SnapshotPixel(core::Point p) const { return snapshot_.At(p.x, p.y); }
    // The client rectangle the picture area covers: the frame's top row to the preview's last.
    core::Rect Area() const;
    // The client pixels of Area() with the magnifier window at (left, top); pixels above the
    // area are unused.
    Picture PictureArea(core::Point zoomOrigin) const;

private:
    Picture snapshot_;
    Picture preview_;
    std::int32_t previewWidth_;
    std::int32_t previewHeight_;
};

// Compares `area` (client coordinates) of a screenshot, whose client area starts at
// `clientOrigin`, with the same pixels of `expected`. Empty when equal, otherwise a description
// of how many pixels differ and the first of them.
std::string CompareArea(const Picture& screenshot, core::Point clientOrigin, const Picture& expected, core::Rect area);

// How many pixels inside `area` of the client have exactly the colour `word`.
int CountColor(const Picture& screenshot, core::Point clientOrigin, core::Rect area, std::uint32_t word);

}  // namespace e2e
