#include "ExpectedWindow.h"

#include "core/Magnifier.h"
#include "core/Preview.h"
#include "platform/graphics/Drawing.h"
#include "ui/WindowLayout.h"

namespace e2e {

namespace {

// The window colour, which shows wherever the picker draws nothing.
constexpr std::uint32_t kWindowColor = 0x00F0F0F0u;
constexpr core::PixelWord kBlack{0};

}  // namespace

ExpectedWindow::ExpectedWindow(const Picture& screen)
    : snapshot_(screen),
      preview_(window_layout::PreviewSize({screen.width, screen.height}).width,
               window_layout::PreviewSize({screen.width, screen.height}).height),
      previewWidth_(preview_.width),
      previewHeight_(preview_.height) {
    core::BuildPreview(snapshot_.View(), preview_.View());
}

core::Rect ExpectedWindow::Area() const {
    const core::Rect frame = window_layout::MagnifiedViewFrame({snapshot_.width, snapshot_.height});
    return core::Rect::FromLTRB(0, frame.top, frame.right, frame.bottom);
}

Picture ExpectedWindow::PictureArea(core::Point zoomOrigin) const {
    const core::Size previewSize{previewWidth_, previewHeight_};
    const core::Rect area = Area();
    Picture window(area.right, area.bottom, kWindowColor);
    Picture snapshot = snapshot_;
    Picture zoom(kZoomSide, kZoomSide);
    core::ExtractMagnifier(snapshot.View(), zoomOrigin.x, zoomOrigin.y, zoom.View());
    Picture preview = preview_;
    const core::ImageView target = window.View();
    platform::StretchCopy(target, window_layout::PreviewRect(previewSize), preview.View(),
                          core::Rect::FromSize(previewSize), target.Bounds());
    platform::StretchCopy(target, window_layout::MagnifiedViewRect(previewSize), zoom.View(),
                          core::Rect::FromLTRB(0, 0, kZoomSide, kZoomSide), target.Bounds());
    platform::FrameRect(target, window_layout::MagnifiedViewFrame({snapshot_.width, snapshot_.height}), kBlack,
                        target.Bounds());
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
