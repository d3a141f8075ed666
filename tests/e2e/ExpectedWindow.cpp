#include "ExpectedWindow.h"

namespace e2e {

namespace {

// The window colour, which shows wherever the picker draws nothing.
constexpr std::uint32_t kWindowColor = 0xF0F0F0u;
constexpr std::uint32_t kBlack = 0x000000u;
// The band of controls above the picture area.
constexpr std::int32_t kTopBand = 40;
// The magnifier cuts a 119 x 119 window out of the snapshot into a 120 x 120 image whose last
// column and row stay black.
constexpr std::int32_t kMagnifierSide = 120;

// The weights of the reduction: a preview pixel is the mean of its 3 x 3 block of snapshot
// pixels, corners weighing 60, edge middles 75, the centre 80 (620 in all), each channel on its
// own and rounded down.
constexpr std::int32_t kWeights[3][3] = {{60, 75, 60}, {75, 80, 75}, {60, 75, 60}};

Picture Reduced(const Picture& snapshot) {
    Picture preview(snapshot.width / 3, snapshot.height / 3);
    for (std::int32_t y = 0; y < preview.height; ++y)
        for (std::int32_t x = 0; x < preview.width; ++x) {
            std::uint32_t word = 0;
            for (int shift : {16, 8, 0}) {
                std::int32_t sum = 0;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx)
                        sum += kWeights[dy][dx] * static_cast<std::int32_t>((snapshot.At(3 * x + dx, 3 * y + dy) >> shift) & 0xFF);
                word |= static_cast<std::uint32_t>(sum / 620) << shift;
            }
            preview.Set(x, y, word);
        }
    return preview;
}

// The magnifier image for the origin `at`: pixel (i, j) is snapshot pixel (at.x + i, at.y + j)
// where that lies on the snapshot, black elsewhere and in the last column and row.
Picture Magnified(const Picture& snapshot, core::Point at) {
    Picture zoom(kMagnifierSide, kMagnifierSide, kBlack);
    for (std::int32_t j = 0; j < kMagnifierSide - 1; ++j)
        for (std::int32_t i = 0; i < kMagnifierSide - 1; ++i) {
            const std::int32_t x = at.x + i, y = at.y + j;
            if (x >= 0 && y >= 0 && x < snapshot.width && y < snapshot.height) zoom.Set(i, j, snapshot.At(x, y));
        }
    return zoom;
}

}  // namespace

ExpectedWindow::ExpectedWindow(const Picture& screen) : snapshot_(screen), preview_(Reduced(screen)) {}

// For a PW x PH preview the frame is the outline of (PW, 39) - (PW + PH + 1, PH + 40), exclusive.
core::Rect ExpectedWindow::MagnifiedViewFrame() const {
    const std::int32_t pw = preview_.width, ph = preview_.height;
    return core::Rect::FromLTRB(pw, kTopBand - 1, pw + ph + 1, ph + kTopBand);
}

core::Rect ExpectedWindow::Area() const {
    const core::Rect frame = MagnifiedViewFrame();
    return core::Rect::FromLTRB(0, frame.top, frame.right, frame.bottom);
}

Picture ExpectedWindow::PictureArea(core::Point zoomOrigin) const {
    const std::int32_t pw = preview_.width, ph = preview_.height;
    const core::Rect area = Area();
    Picture window(area.right, area.bottom, kWindowColor);
    // The preview at its own size below the top band.
    for (std::int32_t y = 0; y < ph; ++y)
        for (std::int32_t x = 0; x < pw; ++x) window.Set(x, kTopBand + y, preview_.At(x, y));
    // The magnifier image stretched into columns PW + 1 .. PW + PH - 1 and rows 40 .. PH + 39,
    // each window pixel the colour of the one magnifier pixel its offset scales down to.
    const Picture zoom = Magnified(snapshot_, zoomOrigin);
    const std::int32_t viewWidth = ph - 1, viewHeight = ph;
    for (std::int32_t v = 0; v < viewHeight; ++v)
        for (std::int32_t u = 0; u < viewWidth; ++u)
            window.Set(pw + 1 + u, kTopBand + v, zoom.At(u * kMagnifierSide / viewWidth, v * kMagnifierSide / viewHeight));
    // The frame, one pixel wide along the inside of its rectangle; its bottom side covers the
    // view's last row.
    const core::Rect frame = MagnifiedViewFrame();
    for (std::int32_t x = frame.left; x < frame.right; ++x) {
        window.Set(x, frame.top, kBlack);
        window.Set(x, frame.bottom - 1, kBlack);
    }
    for (std::int32_t y = frame.top; y < frame.bottom; ++y) {
        window.Set(frame.left, y, kBlack);
        window.Set(frame.right - 1, y, kBlack);
    }
    return window;
}

std::string CompareArea(const Picture& screenshot, core::Point clientOrigin, const Picture& expected, core::Rect area) {
    int differing = 0;
    std::string first;
    for (std::int32_t y = area.top; y < area.bottom; ++y)
        for (std::int32_t x = area.left; x < area.right; ++x) {
            const core::Point s{clientOrigin.x + x, clientOrigin.y + y};
            const bool inside = s.x >= 0 && s.y >= 0 && s.x < screenshot.width && s.y < screenshot.height;
            const std::uint32_t shown = inside ? screenshot.At(s.x, s.y) : 0xFF000000u;
            if (shown == expected.At(x, y)) continue;
            if (differing++ == 0)
                first = "client (" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + HexColor(shown) +
                        " instead of " + HexColor(expected.At(x, y));
        }
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels differ; the first: " + first;
}

int CountColor(const Picture& screenshot, core::Point clientOrigin, core::Rect area, std::uint32_t word) {
    int count = 0;
    for (std::int32_t y = area.top; y < area.bottom; ++y)
        for (std::int32_t x = area.left; x < area.right; ++x) {
            const core::Point s{clientOrigin.x + x, clientOrigin.y + y};
            if (s.x >= 0 && s.y >= 0 && s.x < screenshot.width && s.y < screenshot.height &&
                screenshot.At(s.x, s.y) == (word & 0x00FFFFFFu))
                ++count;
        }
    return count;
}

}  // namespace e2e
