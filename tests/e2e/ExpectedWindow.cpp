#include "ExpectedWindow.h"

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "platform/graphics/Drawing.h"

namespace e2e {

namespace {

// The window colour, which shows wherever the picker draws nothing.
constexpr std::uint32_t kWindowColor = 0x00F0F0F0u;
constexpr core::PixelWord kBlack{0};

}  // namespace

ExpectedWindow::ExpectedWindow(const Picture& screen)
    : snapshot_(screen),
      preview_(screen.width / 3, screen.height / 3),
      previewWidth_(screen.width / 3),
      previewHeight_(screen.height / 3) {
    core::BuildPreview(snapshot_.View(), preview_.View());
}

core::Rect ExpectedWindow::Area() const {
    return core::Rect::FromLTRB(0, kTopBand - 1, previewWidth_ + previewHeight_ + 1, previewHeight_ + kTopBand);
}

Picture ExpectedWindow::PictureArea(core::Point zoomOrigin) const {
    const std::int32_t PW = previewWidth_, PH = previewHeight_;
    const core::Rect area = Area();
    Picture window(area.right, area.bottom, kWindowColor);
    Picture snapshot = snapshot_;
    Picture zoom(kZoomSide, kZoomSide);
    core::ExtractMagnifier(snapshot.View(), zoomOrigin.x, zoomOrigin.y, zoom.View());
    Picture preview = preview_;
    const core::ImageView target = window.View();
    platform::StretchCopy(target, core::Rect::FromLTRB(0, kTopBand, PW, PH + kTopBand), preview.View(),
                          core::Rect::FromLTRB(0, 0, PW, PH), target.Bounds());
    platform::StretchCopy(target, core::Rect::FromLTRB(PW + 1, kTopBand, PW + PH, PH + kTopBand), zoom.View(),
                          core::Rect::FromLTRB(0, 0, kZoomSide, kZoomSide), target.Bounds());
    platform::FrameRect(target, core::Rect::FromLTRB(PW, kTopBand - 1, PW + PH + 1, PH + kTopBand), kBlack, target.Bounds());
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
