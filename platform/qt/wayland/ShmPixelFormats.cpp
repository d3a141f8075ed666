/*
 * Looks up how a wl_shm format packs its colours and copies a buffer of such pixels into an image
 * the right way up. The layout found for a format is what the copy decodes each row with. The copy
 * has two paths: an unturned output is decoded straight into the destination, any other goes
 * through a row of scratch memory and is placed pixel by pixel.
 */
#include "platform/qt/wayland/ShmPixelFormats.h"

#include <algorithm>
#include <vector>

namespace qtdesktop::wayland {

namespace {

// wl_shm names its first two formats 0 and 1; all others by their four-character code.
constexpr std::uint32_t kArgb8888 = 0;
constexpr std::uint32_t kXrgb8888 = 1;

// The first character lands in the lowest byte: 'A', 'B', '2', '4' gives 0x34324241. Going through
// unsigned char keeps a negative char from spreading its sign over the upper bytes.
constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

struct FormatMasks {
    std::uint32_t format;
    std::int32_t bitsPerPixel;
    std::uint32_t red, green, blue;
};

// The formats' names give the channels from the most significant bit of a little-endian word.
constexpr FormatMasks kFormats[] = {
    {kArgb8888, 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {kXrgb8888, 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {FourCc('A', 'B', '2', '4'), 32, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {FourCc('X', 'B', '2', '4'), 32, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {FourCc('R', 'A', '2', '4'), 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
    {FourCc('R', 'X', '2', '4'), 32, 0xFF000000, 0x00FF0000, 0x0000FF00},
    {FourCc('B', 'A', '2', '4'), 32, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {FourCc('B', 'X', '2', '4'), 32, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {FourCc('A', 'R', '3', '0'), 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {FourCc('X', 'R', '3', '0'), 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
    {FourCc('A', 'B', '3', '0'), 32, 0x000003FF, 0x000FFC00, 0x3FF00000},
    {FourCc('X', 'B', '3', '0'), 32, 0x000003FF, 0x000FFC00, 0x3FF00000},
    {FourCc('R', 'G', '2', '4'), 24, 0x00FF0000, 0x0000FF00, 0x000000FF},
    {FourCc('B', 'G', '2', '4'), 24, 0x000000FF, 0x0000FF00, 0x00FF0000},
    {FourCc('R', 'G', '1', '6'), 16, 0xF800, 0x07E0, 0x001F},
    {FourCc('B', 'G', '1', '6'), 16, 0x001F, 0x07E0, 0xF800},
};

}  // namespace

// Masks cover red, green and blue only, so a format with alpha and its X twin get the same layout.
std::optional<PixelLayout> ShmFormatLayout(std::uint32_t format) {
    for (const FormatMasks& f : kFormats)
        if (f.format == format) return PixelLayout(f.bitsPerPixel, false, f.red, f.green, f.blue);
    return std::nullopt;
}

void CopyBuffer(const std::uint8_t* memory, std::ptrdiff_t stride, core::Size size, bool yInverted,
                const PixelLayout& layout, OutputTransform transform, core::ImageView destination) {
    auto bufferRow = [&](std::int32_t y) {
        // The row number is widened before the multiplication, so the offset is computed in
        // ptrdiff_t. Inverted, row 0 of a buffer 3 rows high is read from memory row 2.
        return memory + static_cast<std::ptrdiff_t>(yInverted ? size.height - 1 - y : y) * stride;
    };
    if (transform == OutputTransform::Normal) {
        // Clipped to the smaller of the two sizes, so neither the buffer is read nor the
        // destination written past its edge.
        const std::int32_t width = std::min(size.width, destination.Width());
        const std::int32_t height = std::min(size.height, destination.Height());
        for (std::int32_t y = 0; y < height; ++y) layout.DecodeRow(bufferRow(y), width, destination.Row(y));
        return;
    }
    // Turned or mirrored: each buffer row is decoded whole, then its pixels go where the user
    // sees them, a column of the picture for a quarter turn.
    std::vector<std::uint32_t> decoded(static_cast<std::size_t>(std::max(size.width, 0)));
    for (std::int32_t y = 0; y < size.height; ++y) {
        layout.DecodeRow(bufferRow(y), size.width, decoded.data());
        for (std::int32_t x = 0; x < size.width; ++x) {
            const core::Point seen = PicturePixel({x, y}, size, transform);
            // Only the upper bounds need a test: x and y lie inside the buffer, so the mapped
            // position is never negative. The test is made in picture coordinates, since after a
            // quarter turn a buffer row can be partly in and partly out of the destination.
            if (seen.x < destination.Width() && seen.y < destination.Height())
                destination.Row(seen.y)[seen.x] = decoded[static_cast<std::size_t>(x)];
        }
    }
}

}  // namespace qtdesktop::wayland
