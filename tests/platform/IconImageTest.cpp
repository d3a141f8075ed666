/*
 * Builds icon files byte by byte in memory and checks what DecodeIcon32 makes of them. Image
 * writes one picture from the formulas Index, PaletteEntry, Pixel32 and Transparent, IconFile puts
 * a directory in front of it, and Expected works out the right answer from the same formulas
 * without going through the file bytes. The first suite runs over the depths that must decode. The
 * second damages or misdescribes a file and wants an empty result. A change to a formula moves
 * both sides together, while a change to the layout has to agree with the field offsets used for
 * patching.
 */
#include "platform/graphics/IconImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kSide = 32;

using Bytes = std::vector<std::uint8_t>;

// Low byte first, the order icon files use. Bits above the sixteenth are dropped, which is why
// Put32 can pass its high half shifted down: 0x01020304 comes out as 04 03 02 01.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Overwrites four bytes in place and does not grow the vector, so at + 3 must lie inside it.
void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The test picture, top-down: a palette index (or a 32-bit pixel) per point, and a mask that
// leaves a scattered fifth of it transparent. The alpha byte of 32-bit pixels and the reserved
// byte of palette entries are not zero, so a decoder that kept them would show.
std::uint32_t Index(std::int32_t x, std::int32_t y, std::uint32_t paletteSize) {
    return static_cast<std::uint32_t>(x * 7 + y * 3) % paletteSize;
}
// Entry 1 is 0x5A1A2B3C: the sum is cut to 24 bits so that it cannot disturb the 0x5A in the
// reserved byte.
std::uint32_t PaletteEntry(std::uint32_t i) { return 0x5A000000u | ((i * 0x0A0B0Cu + 0x102030u) & 0xFFFFFFu); }
// The three channels differ, so swapped channels or swapped axes show up: the point 3,1 is
// 0x80030102, stored as the bytes 02 01 03 80.
std::uint32_t Pixel32(std::int32_t x, std::int32_t y) {
    return 0x80000000u | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) |
           static_cast<std::uint32_t>(x ^ y);
}
// The factor 2 on y shifts the pattern from row to row, so a mask read upside down does not match.
// Row 0 is transparent at 0, 5, 10 and so on, which makes its first mask byte 0x84.
bool Transparent(std::int32_t x, std::int32_t y) { return (x + 2 * y) % 5 == 0; }

// The header fields of one image, as an icon file stores it (a bitmap header with twice the
// height: the colour rows, then the mask rows).
struct ImageFormat {
    std::uint32_t bits = 8;
    std::uint32_t colorsUsed = 0;  // 0: the full 2^bits palette
    // Image writes this number as it is and fills with zeros up to it, but the header never takes
    // fewer than 40 bytes. A smaller size therefore has to be patched in afterwards.
    std::uint32_t headerSize = 40;
    std::int32_t width = kSide;
    // A negative height goes into the header with its sign, while Image still writes that many
    // rows.
    std::int32_t height = kSide;
    std::uint32_t compression = 0;
    std::uint32_t indexRange = 0;  // 0: the indices stay inside the palette
};

// The size the header claims, which may be more than a byte can index. Depths above 8 have no
// palette and give 0.
std::uint32_t PaletteSize(const ImageFormat& s) {
    if (s.bits > 8) return 0;
    return s.colorsUsed != 0 ? s.colorsUsed : 1u << s.bits;
}

// The cap at 256 keeps each index within one byte. Depths above 8 give 0 here, and Index would
// divide by it, so it is asked for paletted depths only.
std::uint32_t IndexRange(const ImageFormat& s) {
    if (s.indexRange != 0) return s.indexRange;
    return PaletteSize(s) < 256 ? PaletteSize(s) : 256;
}

Bytes Image(const ImageFormat& s) {
    Bytes b;
    Put32(b, s.headerSize);
    Put32(b, static_cast<std::uint32_t>(s.width));
    Put32(b, static_cast<std::uint32_t>(s.height * 2));
    Put16(b, 1);
    Put16(b, s.bits);
    Put32(b, s.compression);
    Put32(b, 0);  // image size: may be 0 for uncompressed images
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, s.colorsUsed);
    Put32(b, 0);
    // The fields above come to exactly 40 bytes. A longer header pushes the palette back: with 108
    // it starts at byte 130 of a one-image file instead of 62.
    b.resize(s.headerSize >= 40 ? s.headerSize : 40, 0);
    const std::uint32_t paletteSize = PaletteSize(s);
    // The bound of 256 keeps the file small when the header claims billions of colours.
    for (std::uint32_t i = 0; i < paletteSize && i < 256; ++i) Put32(b, PaletteEntry(i));

    const std::int32_t width = s.width > 0 ? s.width : kSide;
    const std::int32_t height = s.height > 0 ? s.height : -s.height;
    // Rows are padded to a multiple of four bytes: 32 points at 1 bit take 4 bytes, 16 points at 8
    // bits take 16.
    const std::size_t stride = ((static_cast<std::size_t>(width) * s.bits + 31) / 32) * 4;
    for (std::int32_t y = height - 1; y >= 0; --y) {  // bottom-up
        // Rows of 16 and 24 bits stay zero but have their full length, so such a file is turned
        // down for its depth and not for being too short.
        Bytes row(stride, 0);
        for (std::int32_t x = 0; x < width; ++x) {
            if (s.bits == 32) {
                for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<std::uint8_t>(Pixel32(x, y) >> (8 * i));
            } else if (s.bits <= 8) {
                const std::uint32_t index = Index(x, y, IndexRange(s));
                const std::size_t bit = static_cast<std::size_t>(x) * s.bits;
                // The leftmost point takes the highest bits of the byte. At 4 bits the point 1,0
                // has index 7 and bit offset 4, so the shift is 0 and it fills the low half.
                row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - s.bits - bit % 8));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    // The mask has one bit per point whatever the colour depth, padded like the colour rows: 4
    // bytes for a width of 16 or 32.
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    for (std::int32_t y = height - 1; y >= 0; --y) {
        Bytes row(maskStride, 0);
        for (std::int32_t x = 0; x < width; ++x)
            if (Transparent(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct Entry {
    // What the directory claims, independent of the size in the image's own header, so a test can
    // make the two disagree.
    std::uint8_t side = kSide;
    Bytes image;
};

// An icon file: the directory, then the images in its order.
Bytes IconFile(const std::vector<Entry>& entries) {
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(entries.size()));
    // Images start after the 6-byte file header and 16 bytes per entry, at 22 for one image and at
    // 38 for two.
    std::size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        b.push_back(e.side);
        b.push_back(e.side);
        b.push_back(0);
        b.push_back(0);
        Put16(b, 1);
        // The depth is left at 0 in the directory for each image, so a decoder has to take it from
        // the image's header.
        Put16(b, 0);
        Put32(b, static_cast<std::uint32_t>(e.image.size()));
        Put32(b, static_cast<std::uint32_t>(offset));
        offset += e.image.size();
    }
    for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
    return b;
}

Bytes OneImageFile(const ImageFormat& s) { return IconFile({Entry{kSide, Image(s)}}); }

// What DecodeIcon32 must return for the test picture at `format`'s depth.
std::vector<std::uint32_t> Expected(const ImageFormat& s) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x) {
            const std::uint32_t rgb =
                (s.bits == 32 ? Pixel32(x, y) : PaletteEntry(Index(x, y, IndexRange(s)))) & 0x00FFFFFFu;
            pixels.push_back(rgb | (Transparent(x, y) ? 0u : 0xFF000000u));
        }
    return pixels;
}

// Every depth the decoder accepts, with a full palette and with a shorter one its indices fit in.
struct DepthCase {
    std::string name;
    ImageFormat format;
};

class DecodeIcon32Depths : public testing::TestWithParam<DepthCase> {};

TEST_P(DecodeIcon32Depths, DecodesEveryPixelTopDownWithTheMaskAsAlpha) {
    const ImageFormat& format = GetParam().format;
    const std::vector<std::uint32_t> pixels = DecodeIcon32(OneImageFile(format));
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kSide * kSide));
    const std::vector<std::uint32_t> expected = Expected(format);
    for (std::int32_t y = 0; y < kSide; ++y)
        for (std::int32_t x = 0; x < kSide; ++x)
            ASSERT_EQ(pixels[y * kSide + x], expected[y * kSide + x]) << "pixel " << x << "," << y;
}

// The directory still gives the full image size, so each cut leaves it pointing past the end. The
// mask comes last, which means that even one missing mask byte must reject the whole file.
TEST_P(DecodeIcon32Depths, EveryTruncatedFileDecodesToNothing) {
    const Bytes file = OneImageFile(GetParam().format);
    for (std::size_t length = 0; length < file.size(); ++length)
        ASSERT_TRUE(DecodeIcon32(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length))).empty())
            << "cut to " << length << " of " << file.size() << " bytes";
}

TEST_P(DecodeIcon32Depths, BytesAfterTheImageChangeNothing) {
    Bytes file = OneImageFile(GetParam().format);
    file.insert(file.end(), 5000, 0xEE);
    EXPECT_EQ(DecodeIcon32(file), Expected(GetParam().format));
}

INSTANTIATE_TEST_SUITE_P(Depths, DecodeIcon32Depths,
                         testing::Values(DepthCase{"Bits1", {.bits = 1}}, DepthCase{"Bits4", {.bits = 4}},
                                         DepthCase{"Bits8", {.bits = 8}}, DepthCase{"Bits32", {.bits = 32}},
                                         DepthCase{"Bits8WithAShortPalette", {.bits = 8, .colorsUsed = 40}},
                                         DepthCase{"Bits8WithALongerHeader", {.bits = 8, .headerSize = 108}}),
                         [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// Files that hold no 32 x 32 image the decoder can read: each decodes to nothing, without reading
// outside the file (the sanitizer build checks that).
struct RejectedCase {
    std::string name;
    // A function, so the file is built when its test runs.
    std::function<Bytes()> file;
};

class DecodeIcon32Rejects : public testing::TestWithParam<RejectedCase> {};

TEST_P(DecodeIcon32Rejects, DecodesToNothing) { EXPECT_TRUE(DecodeIcon32(GetParam().file()).empty()); }

// Takes the file by value and returns the changed copy, so a patch can wrap the call that builds
// the file.
Bytes WithField16(Bytes file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
    return file;
}
Bytes WithField32(Bytes file, std::size_t at, std::uint32_t value) {
    Set32(file, at, value);
    return file;
}

// Offsets in a one-image file: the directory entry, then the image's header.
constexpr std::size_t kEntrySize = 6 + 8, kEntryOffset = 6 + 12, kHeader = 6 + 16;

// Most cases spoil one thing in a file that would otherwise decode. The offset 0xFFFFFFF0 is
// chosen to wrap: added to the image's 2216 bytes in 32 bits it gives 2200, which seems to lie
// inside the file of 2238. In the short palette case the point 29,0 has index 203, past the 200
// entries.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeIcon32Rejects,
    testing::Values(
        RejectedCase{"Empty", [] { return Bytes{}; }},
        RejectedCase{"NoImages", [] { return IconFile(std::vector<Entry>{}); }},
        RejectedCase{"CursorFile", [] { return WithField16(OneImageFile({.bits = 8}), 2, 2); }},
        RejectedCase{"Bits2", [] { return OneImageFile({.bits = 2}); }},
        RejectedCase{"Bits16", [] { return OneImageFile({.bits = 16}); }},
        RejectedCase{"Bits24", [] { return OneImageFile({.bits = 24}); }},
        RejectedCase{"Compressed", [] { return OneImageFile({.bits = 8, .compression = 1}); }},
        RejectedCase{"CoreHeader", [] { return WithField32(OneImageFile({.bits = 8}), kHeader, 12); }},
        RejectedCase{"Only16x16", [] { return IconFile({Entry{16, Image({.bits = 8, .width = 16, .height = 16})}}); }},
        RejectedCase{"DirectorySaysThirtyTwoHeaderSaysSixteen",
                     [] { return IconFile({Entry{kSide, Image({.bits = 8, .width = 16, .height = 16})}}); }},
        RejectedCase{"TopDownRows", [] { return OneImageFile({.bits = 8, .height = -kSide}); }},
        RejectedCase{"IndexPastAShortPalette", [] { return OneImageFile({.bits = 8, .colorsUsed = 200, .indexRange = 256}); }},
        RejectedCase{"PaletteOver256", [] { return OneImageFile({.bits = 8, .colorsUsed = 257}); }},
        RejectedCase{"PaletteOfFourBillion", [] { return OneImageFile({.bits = 8, .colorsUsed = 0xFFFFFFFFu}); }},
        RejectedCase{"HeaderSizeOfFourBillion", [] { return WithField32(OneImageFile({.bits = 8}), kHeader, 0xFFFFFFFFu); }},
        RejectedCase{"ImageLargerThanTheFile",
                     [] {
                         Bytes file = OneImageFile({.bits = 8});
                         // The image starts at byte 22, so a size equal to the whole file's ends
                         // 22 bytes past it.
                         return WithField32(file, kEntrySize, static_cast<std::uint32_t>(file.size()));
                     }},
        RejectedCase{"ImageOffsetPastTheFile", [] { return WithField32(OneImageFile({.bits = 8}), kEntryOffset, 0xFFFFFFF0u); }},
        RejectedCase{"DirectoryLongerThanTheFile", [] { return Bytes{0, 0, 1, 0, 0xFF, 0xFF}; }}),
    [](const testing::TestParamInfo<RejectedCase>& info) { return info.param.name; });

// An unsuitable entry is passed over and does not fail the file. The 4-bit and 8-bit images decode
// differently, for example index 5 against 21 at the point 3,0, so the result tells which one was
// taken.
TEST(DecodeIcon32, TakesTheFirst32x32ImageItCanRead) {
    const Bytes file = IconFile({Entry{16, Image({.bits = 8, .width = 16, .height = 16})},
                                 Entry{kSide, Image({.bits = 24})},
                                 Entry{kSide, Image({.bits = 4})},
                                 Entry{kSide, Image({.bits = 8})}});
    EXPECT_EQ(DecodeIcon32(file), Expected({.bits = 4}));
}

}  // namespace
