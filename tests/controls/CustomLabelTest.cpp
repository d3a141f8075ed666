/*
 * Checks how a label paints itself onto its parent's canvas and when it takes its size from its
 * caption. The paint tests share a fixture that fills a bitmap with one parent colour, sets up a
 * label and then compares every pixel with the font's own glyph lookup. The remaining tests paint
 * nothing and follow the bounds through changes of caption, font, auto size and loading state.
 */
#include "platform/components/TCustomLabel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/graphics/BitmapFont.h"
#include "platform/graphics/TBitmap.h"

namespace {

// The three colour bytes differ, so swapped red and blue would show.
constexpr std::uint32_t kParentPixel = 0x00123456;

// A label painted onto a bitmap standing in for its parent's surface; the bitmap is 41 x 19, so no
// side is a multiple of the glyph cell.
class CustomLabelPaintTest : public ::testing::Test {
protected:
    // With auto size on, the caption "Mg" makes the label 12 x 13. From (5, 3) it ends at (17,
    // 16), which leaves parent pixels on all sides to check.
    CustomLabelPaintTest() {
        surface.SetSize(41, 19);
        // The brush takes a colour value, not a pixel word, so the pixel is converted first and
        // can later be compared in its raw form.
        surface.Canvas().Brush().SetColor(core::ToColorValue({kParentPixel}).bits);
        surface.Canvas().FillRect(TRect::FromLTRB(0, 0, 41, 19));
        label.SetLeft(5);
        label.SetTop(3);
        label.SetCaption("Mg");
        label.Font()->SetColor(clBlue);
        label.SetColor(clYellow);
    }

    // Checks every pixel of the surface: ink inside the label where the caption's glyphs (or the
    // underline) are, `background` elsewhere inside it, the parent's pixel outside.
    void ExpectPainted(bool underline, std::uint32_t background) {
        const TRect bounds = label.BoundsRect();
        for (std::int32_t y = 0; y < surface.Height(); ++y)
            for (std::int32_t x = 0; x < surface.Width(); ++x) {
                std::uint32_t expected = kParentPixel;
                if (bounds.Contains(TPoint{x, y})) {
                    const std::int32_t dx = x - bounds.left, row = y - bounds.top;
                    // At x = 12 and a left edge of 5, dx is 7, which is column 1 of cell 1. Cells
                    // past the caption's end hold no glyph and count as background, apart from the
                    // underline in row 11.
                    const std::size_t cell = static_cast<std::size_t>(dx / 6);
                    const bool ink = (underline && row == 11) ||
                                     (cell < label.Caption().size() && platform::GlyphInks(label.Caption()[cell], {dx % 6, row}));
                    expected = ink ? ColorToPixel(clBlue).bits : background;
                }
                // A fatal assertion ends the check at the first wrong pixel instead of reporting
                // hundreds.
                ASSERT_EQ(surface.View().At(x, y).Rgb(), expected) << "at " << x << ", " << y;
            }
    }

    TBitmap surface;
    TCustomLabel label{nullptr};
};

TEST_F(CustomLabelPaintTest, OpaqueLabelFillsItsBoundsWithItsColour) {
    label.PaintOnParent(surface.Canvas());
    ExpectPainted(false, ColorToPixel(clYellow).bits);
}

// The parent's own pixel is passed as the background, so any fill between the glyphs would fail.
TEST_F(CustomLabelPaintTest, TransparentLabelLeavesTheParentBetweenItsGlyphs) {
    label.SetTransparent(true);
    label.Font()->SetStyle({fsUnderline});
    label.PaintOnParent(surface.Canvas());
    ExpectPainted(true, kParentPixel);
}

TEST_F(CustomLabelPaintTest, StaysInsideBoundsNarrowerThanItsText) {
    // Auto size has to go off first, since the later font change would otherwise size the label
    // back to its text. At 8 x 6 the second glyph shows just its first two columns.
    label.SetAutoSize(false);
    label.SetBounds(5, 3, 8, 6);
    label.Font()->SetStyle({fsUnderline});
    label.PaintOnParent(surface.Canvas());
    // The underline row lies below the label's six rows, so only glyph rows show.
    ExpectPainted(false, ColorToPixel(clYellow).bits);
}

// The expected edges follow from 6 x 13 cells. "abc" is 18 wide, so right is 7 + 18 = 25 and
// bottom 9 + 13 = 22; "abcdef" is 36 wide and ends at 43.
TEST(CustomLabelTest, AutoSizeFollowsCaptionAndFontKeepingTheTopLeftCorner) {
    TCustomLabel label(nullptr);
    EXPECT_TRUE(label.AutoSize());
    EXPECT_FALSE(label.Transparent());
    label.SetBounds(7, 9, 50, 40);
    label.SetCaption("abc");
    EXPECT_EQ(label.BoundsRect(), TRect::FromLTRB(7, 9, 25, 22));

    label.SetAutoSize(false);
    label.SetCaption("abcdef");
    label.SetWidth(5);
    EXPECT_EQ(label.BoundsRect(), TRect::FromLTRB(7, 9, 12, 22)) << "no auto size: the caption leaves the size";

    label.SetAutoSize(true);
    EXPECT_EQ(label.BoundsRect(), TRect::FromLTRB(7, 9, 43, 22)) << "switched on, it sizes at once";

    label.SetWidth(3);
    // The bold text is expected to be 36 wide as well, so bold does not widen the cells.
    label.Font()->SetStyle({fsBold});
    EXPECT_EQ(label.Width(), 36) << "a font change sizes it again";
}

// While loading, the width of 137 survives the caption change although auto size is on by default.
// After loading has been switched off and `Loaded` called, "four" gives 4 * 6 = 24 by 13.
TEST(CustomLabelTest, WhileLoadingTheSizeWaitsForTheEnd) {
    TCustomLabel label(nullptr);
    label.SetLoading(true);
    label.SetWidth(137);
    label.SetCaption("four");
    EXPECT_EQ(label.Width(), 137);
    label.SetLoading(false);
    label.Loaded();
    EXPECT_EQ(label.Width(), 24);
    EXPECT_EQ(label.Height(), 13);
}

}  // namespace
