/*
 * Checks the platform's pixel routines for stretching, filling, framing and reading a colour on
 * small images held in memory. The copy and shape tests run from tables of cases: each draws on an
 * image prefilled with kBackground, compares every pixel with a slow model, and then compares the
 * rectangle the routine returned with the area ChangedArea finds. This depends on no drawn value
 * being equal to kBackground. Pixels are compared by their x and y through ImageView, so a
 * top-down model can judge a bottom-up destination. Separate tests with values worked out by hand,
 * or with properties of scaling, keep the model from being the only judge of StretchCopy.
 */
#include "platform/graphics/Drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

using core::ImageView;
using core::PixelWord;
using core::Rect;
using core::RowOrder;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
// The widest rectangle the type can hold, used as the clip that cuts nothing. Its right and bottom
// edges are exclusive, which costs nothing here because image coordinates stay far below kMax. Its
// width does not fit in 32 signed bits, so code given this clip must not subtract its edges in
// std::int32_t.
constexpr Rect kNoClip = Rect::FromLTRB(kMin, kMin, kMax, kMax);

// An image that owns its words. Source images are filled so that each pixel names its own
// coordinates, which lets a check tell exactly which source pixel landed where.
struct Image {
    // The width is widened before the multiplication, so the word count is computed in
    // std::size_t. The fill reaches every word, which is what lets a test prefill a destination
    // with kBackground.
    Image(std::int32_t width, std::int32_t height, RowOrder order = RowOrder::TopDown, std::uint32_t fill = 0)
        : width(width), height(height), order(order), words(static_cast<std::size_t>(width) * height, fill) {}

    // The view is built afresh on each call and never stored, because it points into `words`. A
    // copied or returned Image therefore gets views of its own memory, which the overlapping-copy
    // test needs when it keeps an untouched original.
    ImageView View() { return ImageView(words.data(), width, height, order); }
    std::uint32_t At(std::int32_t x, std::int32_t y) { return View().At(x, y).bits; }

    // Labels are set through the view, so Label(x, y) sits at the logical position x, y in either
    // row order. Only the place of the row in memory differs.
    static Image Labelled(std::int32_t width, std::int32_t height, RowOrder order = RowOrder::TopDown) {
        Image image(width, height, order);
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) image.View().Set(x, y, Label(x, y));
        return image;
    }
    static PixelWord Label(std::int32_t x, std::int32_t y) {
        // The column takes the low 12 bits and the row starts at bit 12, so a width above 4096
        // would run into the row. Column 5 of row 3 gives 0xA0003005. The top 0xA keeps a label
        // apart from kBackground, whose top byte is zero, and gives the opaque test a fourth byte
        // that has to change.
        return {0xA0000000u | (static_cast<std::uint32_t>(y) << 12) | static_cast<std::uint32_t>(x)};
    }

    std::int32_t width;
    std::int32_t height;
    RowOrder order;
    std::vector<std::uint32_t> words;
};

// Marks a pixel nothing has written. It must differ from each label, with or without an opaque
// fourth byte, and from kOutline and kInterior, or ChangedArea would miss written pixels.
constexpr std::uint32_t kBackground = 0x00123456;

// ---------------------------------------------------------------------------------------------
// StretchCopy against a per-pixel model of its definition.

struct StretchCase {
    std::string name;
    core::Size destinationSize;
    core::Size sourceSize;
    Rect destinationRect;
    Rect sourceRect;
    // The clip is in destination coordinates. It only hides pixels and does not shift the mapping,
    // which is still measured from the edges of destinationRect.
    Rect clip = kNoClip;
    RowOrder destinationOrder = RowOrder::TopDown;
    RowOrder sourceOrder = RowOrder::TopDown;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
    // instead of the raw bytes of the structure.
    friend void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }
};

// What StretchCopy must produce, computed one pixel at a time straight from the rule; `fourth`
// is set in every pixel it writes.
Image ExpectedStretch(const StretchCase& c, Image& source, std::uint32_t fourth = 0) {
    Image expected(c.destinationSize.width, c.destinationSize.height, RowOrder::TopDown, kBackground);
    const Rect& d = c.destinationRect;
    const Rect& s = c.sourceRect;
    // Without this return an empty source could still draw. In EmptySource the source height is 0,
    // so each destination row would map to source row 1, which exists in the image.
    if (d.IsEmpty() || s.IsEmpty()) return expected;
    // The edges are widened before they are subtracted, since kMax - kMin is 4294967295 and
    // overflows 32 signed bits. The result is unsigned because the products below can come close
    // to 2^64, beyond the signed 64-bit range.
    const std::uint64_t dw = std::uint64_t(std::int64_t{d.right} - d.left);
    const std::uint64_t dh = std::uint64_t(std::int64_t{d.bottom} - d.top);
    const std::uint64_t sw = std::uint64_t(std::int64_t{s.right} - s.left);
    const std::uint64_t sh = std::uint64_t(std::int64_t{s.bottom} - s.top);
    for (std::int32_t y = 0; y < expected.height; ++y) {
        for (std::int32_t x = 0; x < expected.width; ++x) {
            if (!d.Contains(core::Point{x, y}) || !c.clip.Contains(core::Point{x, y})) continue;
            // Offset from the left edge, times source width, divided by destination width and
            // rounded down. Enlarging 120 columns to 359 from left edge 1, x = 3 gives 2 * 120 /
            // 359 = 0 and x = 4 gives 360 / 359 = 1. In ExtremeDestinationRect, x = 0 lies 2^31
            // from the left edge and maps to source column 2.
            const std::int64_t sx = s.left + std::int64_t(std::uint64_t(std::int64_t{x} - d.left) * sw / dw);
            const std::int64_t sy = s.top + std::int64_t(std::uint64_t(std::int64_t{y} - d.top) * sh / dh);
            // A sample outside the source leaves the destination pixel alone; it is not moved to
            // the nearest edge. In SourcePartlyLeftAndAbove x = 3 maps to column -1 and is
            // skipped, while x = 4 maps to column 0. In ExtremeSourceRect x = 4 maps to -1 and x =
            // 5 to 536870911, so nothing at all is drawn.
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            expected.View().Set(x, y, {source.View().At(std::int32_t(sx), std::int32_t(sy)).bits | fourth});
        }
    }
    return expected;
}

// The smallest rectangle holding every pixel that differs from the background.
Rect ChangedArea(Image& image) {
    // Stays a default Rect when nothing changed, so a routine that draws nothing must return a
    // rectangle that compares equal to that one.
    Rect area;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            if (image.At(x, y) != kBackground) area = area.United(Rect::FromLTRB(x, y, x + 1, y + 1));
    return area;
}

// Has no state of its own. Both TEST_P bodies below run once for every case in the table, so a new
// case is checked with and without the opaque fourth byte.
class StretchCopyTest : public testing::TestWithParam<StretchCase> {};

TEST_P(StretchCopyTest, MatchesTheRuleOverTheWholeImage) {
    const StretchCase& c = GetParam();
    Image source = Image::Labelled(c.sourceSize.width, c.sourceSize.height, c.sourceOrder);
    // The destination takes the case's row order while the model stays top-down. Prefilling with
    // kBackground makes a write outside the allowed area show up as a difference.
    Image destination(c.destinationSize.width, c.destinationSize.height, c.destinationOrder, kBackground);
    Image expected = ExpectedStretch(c, source);

    const Rect written = platform::StretchCopy(destination.View(), c.destinationRect, source.View(), c.sourceRect, c.clip);

    for (std::int32_t y = 0; y < destination.height; ++y)
        for (std::int32_t x = 0; x < destination.width; ++x)
            ASSERT_EQ(destination.At(x, y), expected.At(x, y)) << "at (" << x << ", " << y << ")";
    // The result must be the tight bounds of the pixels written, not just the destination cut to
    // the clip and the image. In SourcePartlyLeftAndAbove that is (4, 3) to (11, 10), although the
    // destination rectangle starts at (0, 0).
    EXPECT_EQ(written, ChangedArea(destination));
}

// Onto a surface whose fourth byte is kept opaque: the same pixels, each with 0xFF there (the
// source's labels carry 0xA0), and nothing else written.
TEST_P(StretchCopyTest, KeepingTheFourthByteOpaqueWritesTheSamePixelsOpaque) {
    const StretchCase& c = GetParam();
    Image source = Image::Labelled(c.sourceSize.width, c.sourceSize.height, c.sourceOrder);
    Image destination(c.destinationSize.width, c.destinationSize.height, c.destinationOrder, kBackground);
    // The model ORs the byte in, so label 0xA0003005 is expected as 0xFF003005. Pixels that are
    // not written keep the background's zero there, so setting the byte across the whole surface
    // would fail.
    Image expected = ExpectedStretch(c, source, 0xFF000000u);

    const Rect written = platform::StretchCopy(destination.View(), c.destinationRect, source.View(), c.sourceRect, c.clip,
                                               platform::FourthByte::Opaque);

    for (std::int32_t y = 0; y < destination.height; ++y)
        for (std::int32_t x = 0; x < destination.width; ++x)
            ASSERT_EQ(destination.At(x, y), expected.At(x, y)) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(written, ChangedArea(destination));
}

// Each name becomes part of a test's name through the function at the end, so GoogleTest needs it
// to be unique and free of spaces and punctuation. The fields are given in order: destination
// size, source size, destination rectangle, source rectangle, then optionally the clip and the two
// row orders, destination first.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchCopyTest,
    testing::Values(
        StretchCase{"EqualSizes", {13, 8}, {17, 11}, Rect::FromLTRB(2, 1, 9, 6), Rect::FromLTRB(5, 3, 12, 8)},
        StretchCase{"EqualSizesBottomUp", {13, 8}, {17, 11}, Rect::FromLTRB(2, 1, 9, 6), Rect::FromLTRB(5, 3, 12, 8),
                    kNoClip, RowOrder::BottomUp, RowOrder::BottomUp},
        StretchCase{"WholeImage", {7, 5}, {7, 5}, Rect::FromLTRB(0, 0, 7, 5), Rect::FromLTRB(0, 0, 7, 5)},
        StretchCase{"Enlarge120To359x360", {361, 362}, {120, 120}, Rect::FromLTRB(1, 1, 360, 361),
                    Rect::FromLTRB(0, 0, 120, 120)},
        StretchCase{"Enlarge120To360x359", {362, 361}, {120, 120}, Rect::FromLTRB(1, 1, 361, 360),
                    Rect::FromLTRB(0, 0, 120, 120), kNoClip, RowOrder::BottomUp, RowOrder::TopDown},
        // Enlarging goes eight destination columns per step where the processor allows: sizes
        // whose groups end mid-row, sources read up to a row's last word (a bottom-up source's
        // row 0 ends its memory), clips and edges that cut a group.
        StretchCase{"Enlarge120To719x720", {721, 722}, {120, 120}, Rect::FromLTRB(1, 1, 720, 721),
                    Rect::FromLTRB(0, 0, 120, 120), kNoClip, RowOrder::BottomUp, RowOrder::BottomUp},
        StretchCase{"EnlargeByLessThanTwo", {119, 5}, {100, 3}, Rect::FromLTRB(1, 1, 118, 4),
                    Rect::FromLTRB(0, 0, 100, 3), kNoClip, RowOrder::TopDown, RowOrder::BottomUp},
        StretchCase{"EnlargeByOneColumn", {122, 3}, {120, 2}, Rect::FromLTRB(0, 0, 121, 3), Rect::FromLTRB(0, 0, 120, 2)},
        StretchCase{"EnlargeManyFold", {52, 4}, {3, 2}, Rect::FromLTRB(1, 0, 51, 4), Rect::FromLTRB(0, 0, 3, 2)},
        StretchCase{"EnlargeFromInsideAWiderRow", {40, 4}, {40, 3}, Rect::FromLTRB(2, 0, 39, 4),
                    Rect::FromLTRB(13, 0, 25, 3), kNoClip, RowOrder::TopDown, RowOrder::BottomUp},
        StretchCase{"EnlargeUpToTheSourceRowsEnd", {40, 4}, {40, 3}, Rect::FromLTRB(1, 0, 38, 4),
                    Rect::FromLTRB(28, 0, 40, 3), kNoClip, RowOrder::TopDown, RowOrder::BottomUp},
        StretchCase{"EnlargeClippedMidGroup", {361, 40}, {120, 12}, Rect::FromLTRB(1, 1, 360, 37),
                    Rect::FromLTRB(0, 0, 120, 12), Rect::FromLTRB(5, 3, 203, 30)},
        StretchCase{"EnlargeSourcePartlyOutside", {61, 9}, {20, 3}, Rect::FromLTRB(0, 0, 61, 9),
                    Rect::FromLTRB(-5, 0, 23, 3), kNoClip, RowOrder::BottomUp, RowOrder::BottomUp},
        StretchCase{"EnlargeDestinationPartlyOutside", {50, 6}, {20, 2}, Rect::FromLTRB(-17, 0, 66, 6),
                    Rect::FromLTRB(0, 0, 20, 2)},
        StretchCase{"Reduce120To118", {120, 119}, {120, 120}, Rect::FromLTRB(1, 0, 119, 118),
                    Rect::FromLTRB(0, 0, 120, 120), kNoClip, RowOrder::TopDown, RowOrder::BottomUp},
        StretchCase{"EnlargeOneAxisReduceTheOther", {20, 9}, {7, 12}, Rect::FromLTRB(0, 0, 20, 5),
                    Rect::FromLTRB(0, 0, 7, 12)},
        StretchCase{"SourcePartlyLeftAndAbove", {11, 10}, {9, 7}, Rect::FromLTRB(0, 0, 11, 10),
                    Rect::FromLTRB(-4, -3, 7, 7)},
        StretchCase{"SourcePartlyRightAndBelowScaled", {16, 15}, {9, 7}, Rect::FromLTRB(1, 2, 16, 15),
                    Rect::FromLTRB(4, 3, 14, 12)},
        StretchCase{"SourceWhollyOutside", {10, 8}, {9, 7}, Rect::FromLTRB(0, 0, 10, 8), Rect::FromLTRB(9, 0, 19, 8)},
        StretchCase{"SourceWhollyOutsideAbove", {10, 8}, {9, 7}, Rect::FromLTRB(0, 0, 10, 8),
                    Rect::FromLTRB(0, -8, 10, 0)},
        StretchCase{"DestinationPartlyOutside", {10, 7}, {12, 12}, Rect::FromLTRB(-3, -2, 9, 10),
                    Rect::FromLTRB(0, 0, 12, 12)},
        StretchCase{"DestinationPartlyOutsideScaled", {10, 7}, {5, 4}, Rect::FromLTRB(-6, 3, 14, 11),
                    Rect::FromLTRB(0, 0, 5, 4)},
        StretchCase{"DestinationWhollyOutside", {10, 7}, {5, 4}, Rect::FromLTRB(10, 0, 15, 4), Rect::FromLTRB(0, 0, 5, 4)},
        StretchCase{"ClippedToPaintArea", {16, 12}, {8, 6}, Rect::FromLTRB(0, 0, 16, 12), Rect::FromLTRB(0, 0, 8, 6),
                    Rect::FromLTRB(3, 5, 11, 8)},
        StretchCase{"ClipOutsideTheCopy", {16, 12}, {8, 6}, Rect::FromLTRB(0, 0, 8, 6), Rect::FromLTRB(0, 0, 8, 6),
                    Rect::FromLTRB(8, 6, 16, 12)},
        StretchCase{"EmptyDestination", {6, 5}, {6, 5}, Rect::FromLTRB(2, 2, 2, 5), Rect::FromLTRB(0, 0, 4, 3)},
        StretchCase{"EmptySource", {6, 5}, {6, 5}, Rect::FromLTRB(0, 0, 4, 3), Rect::FromLTRB(1, 1, 5, 1)},
        StretchCase{"InvertedDestination", {6, 5}, {6, 5}, Rect::FromLTRB(4, 0, 0, 3), Rect::FromLTRB(0, 0, 4, 3)},
        StretchCase{"InvertedSource", {6, 5}, {6, 5}, Rect::FromLTRB(0, 0, 4, 3), Rect::FromLTRB(0, 3, 4, 0)},
        StretchCase{"ExtremeDestinationRect", {8, 4}, {4, 4}, Rect::FromLTRB(kMin, 0, kMax, 4), Rect::FromLTRB(0, 0, 4, 4)},
        StretchCase{"ExtremeSourceRect", {8, 4}, {4, 4}, Rect::FromLTRB(0, 0, 8, 4), Rect::FromLTRB(kMin, 0, kMax, 4)}),
    [](const testing::TestParamInfo<StretchCase>& info) { return info.param.name; });

// The rule pinned by hand: 3 columns onto 7 give 0,0,0,1,1,2,2; 7 onto 3 give 0,2,4.
TEST(StretchCopy, PinnedColumnMaps) {
    // Seven columns serve both copies. The first reads only columns 0 to 2, so a label from column
    // 3 or later would show that it read past its source rectangle.
    Image source = Image::Labelled(7, 1);
    Image wide(7, 1, RowOrder::TopDown, kBackground);
    platform::StretchCopy(wide.View(), Rect::FromLTRB(0, 0, 7, 1), source.View(), Rect::FromLTRB(0, 0, 3, 1), kNoClip);
    // With floor(x * 3 / 7), x = 2 gives 6 / 7 = 0, x = 3 gives 9 / 7 = 1 and x = 5 gives 15 / 7 =
    // 2.
    const std::int32_t enlarged[] = {0, 0, 0, 1, 1, 2, 2};
    for (std::int32_t x = 0; x < 7; ++x) EXPECT_EQ(wide.At(x, 0), Image::Label(enlarged[x], 0).bits) << x;

    Image narrow(3, 1, RowOrder::TopDown, kBackground);
    platform::StretchCopy(narrow.View(), Rect::FromLTRB(0, 0, 3, 1), source.View(), Rect::FromLTRB(0, 0, 7, 1), kNoClip);
    // With floor(x * 7 / 3), x = 1 gives 7 / 3 = 2 and x = 2 gives 14 / 3 = 4, so column 6 is
    // never reached.
    const std::int32_t reduced[] = {0, 2, 4};
    for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(narrow.At(x, 0), Image::Label(reduced[x], 0).bits) << x;
}

// Whatever the exact map, enlarging must repeat every source column in order and reducing must
// only drop whole columns: never a blend, never a column out of order.
TEST(StretchCopy, ScalingKeepsOrderAndOnlyRepeatsOrDrops) {
    struct Case {
        std::int32_t from;
        std::int32_t to;
    };
    // Three enlargements, by nearly three, exactly three and a little over two, and one slight
    // reduction. The images are square, so both axes scale alike.
    for (const Case c : {Case{120, 359}, Case{120, 360}, Case{120, 118}, Case{120, 255}}) {
        Image source = Image::Labelled(c.from, c.from);
        Image destination(c.to, c.to, RowOrder::BottomUp, kBackground);
        platform::StretchCopy(destination.View(), Rect::FromLTRB(0, 0, c.to, c.to), source.View(),
                              Rect::FromLTRB(0, 0, c.from, c.from), kNoClip);
        std::set<std::uint32_t> columnsSeen;
        std::uint32_t previousColumn = 0;
        for (std::int32_t x = 0; x < c.to; ++x) {
            const std::uint32_t word = destination.At(x, c.to - 1);
            const std::uint32_t column = word & 0xFFFu;
            // Taking the word apart and rebuilding it shows that it has the form of a label. An
            // unwritten pixel fails here: 0x00123456 would be rebuilt as 0xA0123456.
            ASSERT_EQ(word, Image::Label(std::int32_t(column), std::int32_t((word >> 12) & 0xFFFu)).bits);
            ASSERT_GE(column, previousColumn) << c.from << " -> " << c.to << " at " << x;
            previousColumn = column;
            columnsSeen.insert(column);
            // The column chosen must not depend on the row, so the whole destination column is
            // compared with the one read from the bottom row.
            for (std::int32_t y = 0; y < c.to; ++y) ASSERT_EQ(destination.At(x, y) & 0xFFFu, column);
        }
        // Together with the order check, this count shows that enlarging loses no source column,
        // 120 of 120, and that reducing to 118 uses a different source column for each destination
        // column.
        EXPECT_EQ(columnsSeen.size(), std::size_t(std::min(c.from, c.to))) << c.from << " -> " << c.to;
    }
}

// A copy within one image reads the source as it was before the first write.
TEST(StretchCopy, OverlappingCopyWithinOneImage) {
    struct Case {
        std::string name;
        Rect destination;
        Rect source;
    };
    // In "right", a plain left-to-right copy would read column 2 after column 1 had been written
    // over it. In "up", each row is written over a row that is itself a source for the row above,
    // except the topmost. In "enlarge", the source lies wholly inside the destination, so no
    // simple choice of direction avoids the overlap.
    for (const Case& c : {Case{"right", Rect::FromLTRB(2, 1, 9, 6), Rect::FromLTRB(1, 1, 8, 6)},
                          Case{"up", Rect::FromLTRB(0, 0, 9, 5), Rect::FromLTRB(0, 1, 9, 6)},
                          Case{"enlarge", Rect::FromLTRB(0, 0, 9, 7), Rect::FromLTRB(2, 2, 6, 5)}}) {
        Image image = Image::Labelled(9, 7, RowOrder::BottomUp);
        Image original = image;
        platform::StretchCopy(image.View(), c.destination, image.View(), c.source, kNoClip);
        Image expected = original;
        // The expected picture comes from the same routine, but with source and destination in
        // separate memory, so overlap is the only thing that differs between the two calls.
        platform::StretchCopy(expected.View(), c.destination, original.View(), c.source, kNoClip);
        // The raw words can be compared directly because both images are copies of one bottom-up
        // layout.
        EXPECT_EQ(image.words, expected.words) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Fills, frames and rectangles, checked over the whole image against what each pixel must be.

enum class Shape { Fill, Frame, Rectangle, ThickRectangle };

struct ShapeCase {
    std::string name;
    Shape shape;
    Rect rect;
    Rect clip = kNoClip;

    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

// Small enough to compare whole, with different odd sides so that swapping width and height would
// show.
constexpr core::Size kShapeImage{11, 7};
constexpr std::uint32_t kOutline = 0x00000001;
constexpr std::uint32_t kInterior = 0x00000002;

// Decides one pixel from the rules alone: outside the rectangle or the clip it is background,
// otherwise the shape chooses between outline, interior and background.
std::uint32_t ExpectedShapePixel(const ShapeCase& c, std::int32_t x, std::int32_t y) {
    const core::Point p{x, y};
    if (!c.rect.Contains(p) || !c.clip.Contains(p)) return kBackground;
    // Must match the outline width ShapeTest passes to Rectangle for ThickRectangle, which is 2.
    const std::int32_t w = c.shape == Shape::ThickRectangle ? 2 : 1;
    // The outline lies inside the rectangle and is measured from the unclipped edges, so clipping
    // never creates a new side. ThickRectangleAllOutline spans 2 to 5: columns 2 and 3 are below 4
    // and column 4 is not below 3, so no interior remains. Adding to kMin and subtracting from
    // kMax does not overflow in the extreme cases.
    const bool onOutline = x < c.rect.left + w || x >= c.rect.right - w || y < c.rect.top + w || y >= c.rect.bottom - w;
    switch (c.shape) {
        case Shape::Fill: return kInterior;
        case Shape::Frame: return onOutline ? kOutline : kBackground;
        case Shape::Rectangle:
        case Shape::ThickRectangle: return onOutline ? kOutline : kInterior;
    }
    return kBackground;
}

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, PaintsExactlyItsPixels) {
    const ShapeCase& c = GetParam();
    Image image(kShapeImage.width, kShapeImage.height, RowOrder::BottomUp, kBackground);
    Rect written;
    switch (c.shape) {
        case Shape::Fill: written = platform::FillRect(image.View(), c.rect, {kInterior}, c.clip); break;
        case Shape::Frame: written = platform::FrameRect(image.View(), c.rect, {kOutline}, c.clip); break;
        case Shape::Rectangle:
            written = platform::Rectangle(image.View(), c.rect, {kOutline}, {kInterior}, c.clip);
            break;
        case Shape::ThickRectangle:
            written = platform::Rectangle(image.View(), c.rect, {kOutline}, {kInterior}, c.clip, 2);
            break;
    }
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            ASSERT_EQ(image.At(x, y), ExpectedShapePixel(c, x, y)) << "at (" << x << ", " << y << ")";
    // For a frame this is the bounds of the outline pixels drawn. FrameClippedToItsInterior draws
    // none and must return an empty result, though its clip lies inside the rectangle.
    EXPECT_EQ(written, ChangedArea(image));
}

// A case without a second rectangle uses kNoClip. The extreme cases have their outline far outside
// the image, so FrameExtreme changes nothing and ThickRectangleExtreme fills the image with
// interior.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTest,
    testing::Values(ShapeCase{"FillInside", Shape::Fill, Rect::FromLTRB(2, 1, 9, 5)},
                    ShapeCase{"FillPastEveryEdge", Shape::Fill, Rect::FromLTRB(-3, -2, 20, 9)},
                    ShapeCase{"FillClipped", Shape::Fill, Rect::FromLTRB(0, 0, 11, 7), Rect::FromLTRB(4, 2, 6, 9)},
                    ShapeCase{"FillInverted", Shape::Fill, Rect::FromLTRB(9, 1, 2, 5)},
                    ShapeCase{"FrameInside", Shape::Frame, Rect::FromLTRB(2, 1, 9, 6)},
                    ShapeCase{"FrameWholeImage", Shape::Frame, Rect::FromLTRB(0, 0, 11, 7)},
                    ShapeCase{"FrameOneColumn", Shape::Frame, Rect::FromLTRB(3, 1, 4, 6)},
                    ShapeCase{"FrameOneRow", Shape::Frame, Rect::FromLTRB(1, 3, 9, 4)},
                    ShapeCase{"FrameTwoByTwo", Shape::Frame, Rect::FromLTRB(5, 2, 7, 4)},
                    ShapeCase{"FramePartlyOutside", Shape::Frame, Rect::FromLTRB(-2, 3, 7, 12)},
                    ShapeCase{"FrameClippedToItsInterior", Shape::Frame, Rect::FromLTRB(1, 1, 9, 6), Rect::FromLTRB(2, 2, 8, 5)},
                    ShapeCase{"FrameClippedAcrossOneSide", Shape::Frame, Rect::FromLTRB(1, 1, 9, 6), Rect::FromLTRB(0, 0, 5, 3)},
                    ShapeCase{"FrameEmpty", Shape::Frame, Rect::FromLTRB(4, 4, 4, 6)},
                    ShapeCase{"FrameExtreme", Shape::Frame, Rect::FromLTRB(kMin, kMin, kMax, kMax)},
                    ShapeCase{"RectangleInside", Shape::Rectangle, Rect::FromLTRB(2, 1, 9, 6)},
                    ShapeCase{"RectangleWholeImage", Shape::Rectangle, Rect::FromLTRB(0, 0, 11, 7)},
                    ShapeCase{"RectangleTwoByTwo", Shape::Rectangle, Rect::FromLTRB(5, 2, 7, 4)},
                    ShapeCase{"RectanglePartlyOutside", Shape::Rectangle, Rect::FromLTRB(6, -3, 14, 4)},
                    ShapeCase{"RectangleClipped", Shape::Rectangle, Rect::FromLTRB(1, 1, 10, 6), Rect::FromLTRB(3, 0, 11, 3)},
                    ShapeCase{"RectangleInverted", Shape::Rectangle, Rect::FromLTRB(9, 6, 1, 1)},
                    ShapeCase{"ThickRectangle", Shape::ThickRectangle, Rect::FromLTRB(1, 0, 10, 7)},
                    ShapeCase{"ThickRectangleAllOutline", Shape::ThickRectangle, Rect::FromLTRB(2, 2, 5, 5)},
                    ShapeCase{"ThickRectangleExtreme", Shape::ThickRectangle, Rect::FromLTRB(kMin, kMin, kMax, kMax)}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------

TEST(ReadColor, SwapsRedAndBlueAndIgnoresTheFourthByte) {
    Image image(5, 3, RowOrder::BottomUp, 0);
    image.View().Set(0, 0, {0x00FF0000});  // pure red
    image.View().Set(4, 2, {0xFF0000FF});  // pure blue with the fourth byte set
    image.View().Set(2, 1, {0x7F12ABF0});

    struct Case {
        core::Point p;
        std::uint32_t expected;
    };
    // Red and blue change places and the fourth byte is cleared, so 0x7F12ABF0 reads as
    // 0x00F0AB12. Points outside give 0xFFFFFFFF, which no pixel inside can produce because its
    // fourth byte comes back as zero. The points (5, 2) and (4, 3) lie just one step past the last
    // column and the last row.
    for (const Case c : {Case{{0, 0}, 0x000000FF}, Case{{4, 2}, 0x00FF0000}, Case{{2, 1}, 0x00F0AB12},
                         Case{{1, 0}, 0x00000000}, Case{{-1, 0}, 0xFFFFFFFF}, Case{{0, -1}, 0xFFFFFFFF},
                         Case{{5, 2}, 0xFFFFFFFF}, Case{{4, 3}, 0xFFFFFFFF}, Case{{kMin, kMax}, 0xFFFFFFFF}}) {
        EXPECT_EQ(platform::ReadColor(image.View(), c.p).bits, c.expected) << c.p.x << ", " << c.p.y;
    }
    // An empty view has no pixel even at (0, 0), so that point counts as outside too.
    EXPECT_EQ(platform::ReadColor(ImageView(), {0, 0}).bits, 0xFFFFFFFFu);
}

}  // namespace
