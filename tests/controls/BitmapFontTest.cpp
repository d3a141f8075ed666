/*
 * Checks text measuring, drawing and glyph lookup of the bitmap font pixel by pixel. Tests draw
 * into a small `Image` filled with paper and compare it with a written-out glyph, a computed
 * underline or a second drawing. The clip tests run one body over several origins and clips and
 * also rebuild the returned rectangle from the inked pixels.
 */
#include "platform/graphics/BitmapFont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using core::Point;
using core::Rect;

// The paper is neither 0 nor the ink value, so a cleared pixel would show as well as an inked one.
constexpr std::uint32_t kPaper = 0x00ABCDEF;
constexpr core::PixelWord kInk{0x00112233};

// A top-down image of its own, every pixel paper to begin with.
struct Image {
    Image(std::int32_t width, std::int32_t height)
        : width(width), height(height), pixels(static_cast<std::size_t>(width) * height, kPaper) {}
    // The view works on the vector's own storage, so whatever is drawn through it appears in
    // `pixels`.
    core::ImageView View() { return core::ImageView(pixels.data(), width, height, core::RowOrder::TopDown); }
    // Coordinates are not checked and must lie inside the image. In a 17-wide image (5, 4) is
    // element 4 * 17 + 5 = 73.
    bool Inked(std::int32_t x, std::int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x] == kInk.bits; }
    std::uint32_t At(std::int32_t x, std::int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;
};

// The cell of 'M' as the misc-fixed 6x13 face draws it.
const std::vector<std::string> kLetterM = {
    "......", "......", "#...#.", "#...#.", "##.##.", "#.#.#.", "#.#.#.",
    "#...#.", "#...#.", "#...#.", "#...#.", "......", "......",
};

// Width is 6 for each byte: 18 characters give 108. Empty text still has the line height of 13.
// The last string gets an explicit length of 4, so the zero byte inside does not cut it short, and
// it measures 24.
TEST(BitmapFontTest, MeasuresCellsOfSixByThirteen) {
    EXPECT_EQ(platform::MeasureText(""), (core::Size{0, 13}));
    EXPECT_EQ(platform::MeasureText("M"), (core::Size{6, 13}));
    EXPECT_EQ(platform::MeasureText("author: Tamsenholt"), (core::Size{108, 13}));
    // Every byte takes a cell, printable or not.
    EXPECT_EQ(platform::MeasureText(std::string("a\0\x7F\xE9", 4)), (core::Size{24, 13}));
}

TEST(BitmapFontTest, DrawsTheGlyphAtItsOriginAndNothingElse) {
    // Neither side a multiple of the cell, so a swapped axis or a stray write shows.
    Image image(17, 16);
    const Point origin{5, 2};
    Rect written = platform::DrawText(image.View(), origin, "M", kInk, false, image.View().Bounds());

    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            // The range tests come before the lookup in `kLetterM`, so a position outside the cell
            // never indexes the table.
            const Point cell{x - origin.x, y - origin.y};
            const bool expected = cell.x >= 0 && cell.x < 6 && cell.y >= 0 && cell.y < 13 &&
                                  kLetterM[static_cast<std::size_t>(cell.y)][static_cast<std::size_t>(cell.x)] == '#';
            EXPECT_EQ(image.At(x, y), expected ? kInk.bits : kPaper) << "at " << x << ", " << y;
        }
    // Only the ink counts, not the whole cell. 'M' fills columns 0 to 4 and rows 2 to 10, which
    // from (5, 2) reach x 5 to 9 and y 4 to 12; right and bottom lie one past that.
    EXPECT_EQ(written, Rect::FromLTRB(5, 4, 10, 13));
}

// Spaces have no ink of their own, so everything seen is the underline. It is row 11 of the cell,
// here y = 1 + 11 = 12, and spans two cells from x = 1 up to 13.
TEST(BitmapFontTest, UnderlineFillsTheRowBelowTheBaselineAcrossTheText) {
    Image image(20, 16);
    Rect written = platform::DrawText(image.View(), {1, 1}, "  ", kInk, true, image.View().Bounds());
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            EXPECT_EQ(image.Inked(x, y), y == 12 && x >= 1 && x < 13) << "at " << x << ", " << y;
    EXPECT_EQ(written, Rect::FromLTRB(1, 12, 13, 13));
}

// With no pixel written, the returned rectangle has to be empty.
TEST(BitmapFontTest, SpacesWithoutUnderlineWriteNothing) {
    Image image(10, 14);
    EXPECT_TRUE(platform::DrawText(image.View(), {0, 0}, " ", kInk, false, image.View().Bounds()).IsEmpty());
    EXPECT_EQ(image.pixels, std::vector<std::uint32_t>(image.pixels.size(), kPaper));
}

TEST(BitmapFontTest, BytesOutsidePrintableAsciiShowAsQuestionMarks) {
    Image question(6, 13), other(6, 13);
    platform::DrawText(question.View(), {0, 0}, "?", kInk, false, question.View().Bounds());
    for (char c : {'\0', '\x1F', '\x7F', '\xE9'}) {
        // The image goes back to paper for each byte; otherwise the previous question mark would
        // hide a byte that draws nothing.
        other.pixels.assign(other.pixels.size(), kPaper);
        platform::DrawText(other.View(), {0, 0}, std::string(1, c), kInk, false, other.View().Bounds());
        EXPECT_EQ(other.pixels, question.pixels) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
}

// `name` becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct ClipCase {
    const char* name;
    Point origin;
    Rect clip;
};

// GoogleTest finds this overload by its argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class BitmapFontClipTest : public ::testing::TestWithParam<ClipCase> {};

// Whatever the clip and origin, the pixels inside the clip are those of the unclipped drawing, the
// rest stay paper, and the returned rectangle is the bounding box of what was written.
TEST_P(BitmapFontClipTest, WritesExactlyTheUnclippedPixelsInsideTheClip) {
    const ClipCase& c = GetParam();
    Image full(23, 17), clipped(23, 17);
    // The reference uses a clip larger than the image, so only the image's own edges cut it.
    platform::DrawText(full.View(), c.origin, "MW_g", kInk, true, Rect::FromLTRB(-100, -100, 100, 100));
    Rect written = platform::DrawText(clipped.View(), c.origin, "MW_g", kInk, true, c.clip);

    // Starts empty and stays so when nothing is inked, which is the result expected when the clip
    // misses the text.
    Rect box;
    for (std::int32_t y = 0; y < clipped.height; ++y)
        for (std::int32_t x = 0; x < clipped.width; ++x) {
            const bool inside = c.clip.Contains(Point{x, y});
            EXPECT_EQ(clipped.At(x, y), inside ? full.At(x, y) : kPaper) << "at " << x << ", " << y;
            // Rectangles exclude their right and bottom edge, so one pixel is a 1 x 1 rectangle
            // ending at x + 1 and y + 1.
            if (clipped.Inked(x, y)) box = box.United(Rect::FromLTRB(x, y, x + 1, y + 1));
        }
    EXPECT_EQ(written, box);
}

// The text is 24 x 13. "narrowed" cuts it on all four sides, and its underline at y = 12 falls
// just past the clip's bottom. From x = -7 the first cell lies wholly outside and the second loses
// one column. From (9, 6) the text would reach (33, 19) in a 23 x 17 image. In the last case it
// ends at y = 13, above the clip's top of 14.
INSTANTIATE_TEST_SUITE_P(
    Clips, BitmapFontClipTest,
    ::testing::Values(ClipCase{"narrowed", {2, 1}, Rect::FromLTRB(4, 3, 15, 12)},
                      ClipCase{"off_the_top_left", {-7, -4}, Rect::FromLTRB(0, 0, 23, 17)},
                      ClipCase{"beyond_the_image", {9, 6}, Rect::FromLTRB(-50, -50, 60, 60)},
                      ClipCase{"clip_misses_the_text", {0, 0}, Rect::FromLTRB(0, 14, 23, 17)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFontTest, LongTextStartingFarLeftShowsTheCellsThatReachTheImage) {
    // 10,000 cells of 'M' end in one 'W' that lands on the image's first cell.
    std::string text(10000, 'M');
    text += 'W';
    Image drawn(6, 13), expected(6, 13);
    // The last cell starts at -60000 + 10000 * 6 = 0. Being off by one cell would show an 'M' or
    // bare paper instead of the 'W'.
    platform::DrawText(drawn.View(), {-6 * 10000, 0}, text, kInk, false, drawn.View().Bounds());
    platform::DrawText(expected.View(), {0, 0}, "W", kInk, false, expected.View().Bounds());
    EXPECT_EQ(drawn.pixels, expected.pixels);
}

// The four points lie one step beyond each side of the cell and must give false. Inside it, (0, 2)
// is the top of the left stem, and column 5 is the blank gap to the next letter.
TEST(BitmapFontTest, GlyphInksNothingOutsideItsCell) {
    for (Point p : {Point{-1, 5}, Point{6, 5}, Point{2, -1}, Point{2, 13}}) EXPECT_FALSE(platform::GlyphInks('M', p));
    EXPECT_TRUE(platform::GlyphInks('M', {0, 2}));
    EXPECT_FALSE(platform::GlyphInks('M', {5, 2}));
}

}  // namespace
