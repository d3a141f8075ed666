/*
 * Lists the drawing operations on which Wine's GDI and the layer are compared, and makes the
 * pixels for them. Each case gives a picture size and a rectangle in it, then a source or a brush
 * colour as the operation needs; a text at the end tells where the two are known to differ.
 * SourcePixel writes a pixel's own place into its colour and SourcePlace reads it back, so a
 * result word can tell which source pixel it came from. DestinationPixel gives words that
 * SourcePlace refuses.
 */
#include "DrawingCase.h"

namespace gdicheck {

namespace {

using core::Rect;
using core::Size;

constexpr std::uint32_t kBrush = 0x2080E0;  // a colour value with three different bytes

// The case names depend on these sizes: Rect{14, 9, 24, 17} lies beyond the right and bottom of a
// source because that ends at 19 and 13. After a change here, check each rectangle against its
// name.
constexpr Size kSmall{23, 17};
constexpr Size kSource{19, 13};

// Goes with the one CopyRect that shrinks, 19 x 13 into 7 x 6. The StretchDraw case that lowers 11
// rows to 6 carries no such text.
const char* const kBlackOnWhite =
    "reducing in the context's default stretch mode (BLACKONWHITE), Wine's GDI combines the rows and columns it "
    "drops into the ones it keeps (AND of the pixel words); the layer drops them as colour on colour does. "
    "The program reduces only in a refresh after the screen grew, and only there";
// Right and bottom are exclusive, so Rect{4, 4, 5, 5} is the single pixel. The 1 x 5 and 5 x 1
// cases carry no text.
const char* const kSinglePixelRectangle =
    "Wine's GDI draws nothing for a rectangle of one pixel; the layer draws its outline there, one pixel in the "
    "pen colour. The program draws only the whole magnifier image as a rectangle";
// For Rect{12, 10, 4, 3} the ordered corners are 4, 3, 12, 10, an area of 8 x 7 pixels. The frame
// case with the same rectangle carries no text.
const char* const kInvertedFill =
    "Wine's GDI orders the corners of an inverted rectangle and fills it; the layer fills nothing for a "
    "rectangle whose right <= left or bottom <= top. The program fills only the areas of paint requests";
const char* const kInvertedRectangle =
    "Wine's GDI orders the corners of an inverted rectangle and draws it; the layer draws nothing for a "
    "rectangle whose right <= left or bottom <= top. The program never draws one";

}  // namespace

// Fields are given by position, so a case without a source writes {} twice to reach the brush
// colour, and the reducing copy writes 0 for the colour to reach its text. A new field in the
// middle would shift them all.
const std::vector<DrawingCase>& DrawingCases() {
    // Built on the first call and kept until the program ends, so references to the cases stay
    // valid.
    static const std::vector<DrawingCase> cases = {
        // Copies at equal sizes, as the screen capture does.
        {"copy 1:1 inside", Operation::CopyRect, kSmall, Rect{2, 3, 12, 10}, kSource, Rect{4, 1, 14, 8}},
        {"copy 1:1 of all but the last column and row", Operation::CopyRect, kSource, Rect{0, 0, 18, 12}, kSource,
         Rect{0, 0, 18, 12}},
        {"copy 1:1 source beyond left and top", Operation::CopyRect, kSmall, Rect{5, 4, 15, 12}, kSource,
         Rect{-3, -2, 7, 6}},
        {"copy 1:1 source beyond right and bottom", Operation::CopyRect, kSmall, Rect{1, 1, 11, 9}, kSource,
         Rect{14, 9, 24, 17}},
        {"copy 1:1 source wholly outside", Operation::CopyRect, kSmall, Rect{1, 1, 11, 9}, kSource,
         Rect{-20, -20, -10, -12}},
        {"copy 1:1 destination beyond left and top", Operation::CopyRect, kSmall, Rect{-4, -3, 8, 7}, kSource,
         Rect{0, 0, 12, 10}},
        {"copy 1:1 destination beyond right and bottom", Operation::CopyRect, kSmall, Rect{18, 12, 30, 22}, kSource,
         Rect{0, 0, 12, 10}},
        // Copies at different sizes, as a refresh after a change of the screen size does.
        {"copy enlarged", Operation::CopyRect, kSmall, Rect{1, 1, 20, 14}, kSource, Rect{2, 2, 9, 7}},
        {"copy reduced", Operation::CopyRect, kSmall, Rect{2, 2, 9, 8}, kSource, Rect{0, 0, 19, 13}, 0,
         kBlackOnWhite},
        {"copy enlarged, source beyond the edges", Operation::CopyRect, kSmall, Rect{0, 0, 22, 16}, kSource,
         Rect{-4, -3, 7, 5}},
        // Bitmaps drawn at their own size, as the preview is.
        {"draw inside", Operation::Draw, kSmall, Rect{3, 2, 14, 11}, Size{11, 9}},
        {"draw beyond left and bottom", Operation::Draw, kSmall, Rect{-4, 12, 7, 21}, Size{11, 9}},
        // Bitmaps scaled into a rectangle, as the magnified view is.
        {"magnified view of a 1024 x 768 screen: 120 x 120 into 255 x 256", Operation::StretchDraw, Size{300, 262},
         Rect{1, 2, 256, 258}, Size{120, 120}},
        {"magnified view of a 1920 x 1080 screen: 120 x 120 into 359 x 360", Operation::StretchDraw, Size{362, 364},
         Rect{2, 1, 361, 361}, Size{120, 120}},
        {"magnified view of a 332-pixel-high screen: 120 x 120 into 109 x 110", Operation::StretchDraw, Size{113, 114},
         Rect{1, 1, 110, 111}, Size{120, 120}},
        {"stretch wider and lower", Operation::StretchDraw, kSmall, Rect{1, 2, 21, 8}, Size{7, 11}},
        {"stretch beyond every edge", Operation::StretchDraw, kSmall, Rect{-7, -5, 27, 20}, Size{9, 7}},
        // Frames, as the one around the magnified view.
        {"frame inside", Operation::FrameRect, kSmall, Rect{2, 3, 20, 15}, {}, {}, kBrush},
        {"frame one pixel wide", Operation::FrameRect, kSmall, Rect{5, 5, 6, 12}, {}, {}, kBrush},
        {"frame one pixel high", Operation::FrameRect, kSmall, Rect{3, 8, 19, 9}, {}, {}, kBrush},
        {"frame of 2 x 2", Operation::FrameRect, kSmall, Rect{4, 4, 6, 6}, {}, {}, kBrush},
        {"frame beyond left and top", Operation::FrameRect, kSmall, Rect{-3, -2, 10, 8}, {}, {}, kBrush},
        {"frame beyond right and bottom", Operation::FrameRect, kSmall, Rect{15, 10, 30, 25}, {}, {}, kBrush},
        {"frame of an empty rectangle", Operation::FrameRect, kSmall, Rect{5, 5, 5, 9}, {}, {}, kBrush},
        {"frame of an inverted rectangle", Operation::FrameRect, kSmall, Rect{12, 10, 4, 3}, {}, {}, kBrush},
        // Rectangles with the default pen (black, one pixel) and a brush.
        {"rectangle inside", Operation::Rectangle, kSmall, Rect{2, 3, 20, 15}, {}, {}, kBrush},
        {"rectangle of 3 x 3", Operation::Rectangle, kSmall, Rect{4, 4, 7, 7}, {}, {}, kBrush},
        {"rectangle of 2 x 2", Operation::Rectangle, kSmall, Rect{4, 4, 6, 6}, {}, {}, kBrush},
        {"rectangle of 1 x 1", Operation::Rectangle, kSmall, Rect{4, 4, 5, 5}, {}, {}, kBrush, kSinglePixelRectangle},
        {"rectangle of 1 x 5", Operation::Rectangle, kSmall, Rect{4, 4, 5, 9}, {}, {}, kBrush},
        {"rectangle of 5 x 1", Operation::Rectangle, kSmall, Rect{4, 4, 9, 5}, {}, {}, kBrush},
        {"rectangle beyond left and top", Operation::Rectangle, kSmall, Rect{-3, -2, 10, 8}, {}, {}, kBrush},
        {"rectangle beyond right and bottom", Operation::Rectangle, kSmall, Rect{15, 10, 30, 25}, {}, {}, kBrush},
        {"rectangle inverted", Operation::Rectangle, kSmall, Rect{12, 10, 4, 3}, {}, {}, kBrush, kInvertedRectangle},
        // Fills, as a paint request's background.
        {"fill inside", Operation::FillRect, kSmall, Rect{2, 3, 20, 15}, {}, {}, kBrush},
        {"fill beyond the edges", Operation::FillRect, kSmall, Rect{-3, -2, 30, 25}, {}, {}, kBrush},
        {"fill of an inverted rectangle", Operation::FillRect, kSmall, Rect{12, 10, 4, 3}, {}, {}, kBrush, kInvertedFill},
    };
    return cases;
}

namespace {

// Red carries the column and green the row. With these offsets a place fits its byte up to column
// 225 and row 195; the largest source above is 120 x 120.
constexpr std::uint32_t kColumnOffset = 30;
constexpr std::uint32_t kRowOffset = 60;

// Both factors are odd, so a change in red alone or in green alone changes the sum. Black does not
// pass, as its sum is 90, nor does kBrush, whose sum is 0xFA against a blue of 0xE0.
std::uint32_t CheckSum(std::uint32_t red, std::uint32_t green) { return (red * 17 + green * 29 + 90) & 0xFF; }

}  // namespace

// The pixel at 2, 3 has red 32 and green 63, which sum to 157, so its word is 0x203F9D.
std::uint32_t SourcePixel(core::Point p) {
    const std::uint32_t red = (static_cast<std::uint32_t>(p.x) + kColumnOffset) & 0xFF;
    const std::uint32_t green = (static_cast<std::uint32_t>(p.y) + kRowOffset) & 0xFF;
    return (red << 16) | (green << 8) | CheckSum(red, green);
}

std::uint32_t DestinationPixel(core::Point p) {
    const auto x = static_cast<std::uint32_t>(p.x);
    const auto y = static_cast<std::uint32_t>(p.y);
    const std::uint32_t red = (x * 3 + y * 17 + 200) & 0xFF;
    const std::uint32_t green = (x * 19 + y * 5 + 30) & 0xFF;
    // Half the range away from the right sum, so no destination pixel can pass for a source pixel.
    // The one at 0, 0 is 0xC81E88, where the sum would be 0x08.
    return (red << 16) | (green << 8) | ((CheckSum(red, green) + 128) & 0xFF);
}

std::optional<core::Point> SourcePlace(std::uint32_t word) {
    const std::uint32_t red = (word >> 16) & 0xFF;
    const std::uint32_t green = (word >> 8) & 0xFF;
    // The lower bounds keep the unsigned subtractions below from wrapping. The top byte of the
    // word is ignored, and the place is not checked against the size of a source, which is left to
    // the caller.
    if ((word & 0xFF) != CheckSum(red, green) || red < kColumnOffset || green < kRowOffset) return std::nullopt;
    return core::Point{static_cast<std::int32_t>(red - kColumnOffset), static_cast<std::int32_t>(green - kRowOffset)};
}

}  // namespace gdicheck
