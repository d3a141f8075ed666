/*
 * Finds a 32 x 32 picture in the bytes of an icon file and turns it into one array of pixel words,
 * top row first. DecodeIcon32 walks the directory and hands each fitting entry to DecodeImage,
 * which works through header, colour table, colour rows and mask rows in file order. An empty
 * vector means failure throughout, so an entry that cannot be decoded leaves the next one its
 * turn.
 */
#include "platform/graphics/IconImage.h"

#include <cstddef>

namespace {

constexpr std::int32_t kSide = 32;

struct Reader {
    const std::vector<std::uint8_t>& bytes;
    // Subtracting instead of adding offset and count keeps a huge count from wrapping round: with
    // 100 bytes, offset 90 and count 20 compare 20 with 10 and fail.
    bool Has(std::size_t offset, std::size_t count) const { return offset <= bytes.size() && count <= bytes.size() - offset; }
    std::uint32_t U16(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
};

std::vector<std::uint32_t> DecodeImage(const Reader& r, std::size_t at) {
    if (!r.Has(at, 40) || r.U32(at) < 40) return {};
    std::int32_t width = static_cast<std::int32_t>(r.U32(at + 4));
    std::int32_t height = static_cast<std::int32_t>(r.U32(at + 8)) / 2;  // colour rows, then mask rows
    std::uint32_t bits = r.U16(at + 14);
    std::uint32_t compression = r.U32(at + 16);
    if (width != kSide || height != kSide || compression != 0) return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 32) return {};
    std::size_t paletteAt = at + r.U32(at);
    // A stored count of 0 means the full table, so 4 bits give 16 entries; 32-bit pixels have
    // none.
    std::uint32_t paletteSize = bits <= 8 ? (r.U32(at + 32) != 0 ? r.U32(at + 32) : 1u << bits) : 0;
    if (paletteSize > 256 || !r.Has(paletteAt, paletteSize * 4)) return {};
    std::size_t colourAt = paletteAt + paletteSize * 4;
    std::size_t colourStride = ((kSide * bits + 31) / 32) * 4;
    std::size_t maskAt = colourAt + colourStride * kSide;
    std::size_t maskStride = ((kSide + 31) / 32) * 4;
    if (!r.Has(colourAt, colourStride * kSide) || !r.Has(maskAt, maskStride * kSide)) return {};

    std::vector<std::uint32_t> pixels(kSide * kSide);
    for (std::int32_t y = 0; y < kSide; ++y) {
        // Rows lie bottom-up.
        std::size_t row = colourAt + colourStride * static_cast<std::size_t>(kSide - 1 - y);
        std::size_t maskRow = maskAt + maskStride * static_cast<std::size_t>(kSide - 1 - y);
        for (std::int32_t x = 0; x < kSide; ++x) {
            std::uint32_t rgb;
            if (bits == 32) {
                // The fourth byte is dropped because opacity comes from the mask alone.
                rgb = r.U32(row + static_cast<std::size_t>(x) * 4) & 0x00FFFFFFu;
            } else {
                std::size_t bitIndex = static_cast<std::size_t>(x) * bits;
                std::uint32_t byte = r.bytes[row + bitIndex / 8];
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 gives bitIndex 20,
                // so byte 2 and shift 0, the low half.
                std::uint32_t index = (byte >> (8 - bits - bitIndex % 8)) & ((1u << bits) - 1);
                // The table may be shorter than the bit depth allows; an index past its end
                // rejects the whole image.
                if (index >= paletteSize) return {};
                rgb = r.U32(paletteAt + index * 4) & 0x00FFFFFFu;
            }
            bool transparent = (r.bytes[maskRow + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
            pixels[static_cast<std::size_t>(y * kSide + x)] = rgb | (transparent ? 0u : 0xFF000000u);
        }
    }
    return pixels;
}

}  // namespace

std::vector<std::uint32_t> DecodeIcon32(const std::vector<std::uint8_t>& iconFile) {
    Reader r{iconFile};
    if (!r.Has(0, 6) || r.U16(0) != 0 || r.U16(2) != 1) return {};
    std::uint32_t count = r.U16(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t entry = 6 + static_cast<std::size_t>(i) * 16;
        if (!r.Has(entry, 16)) return {};
        if (r.bytes[entry] != kSide || r.bytes[entry + 1] != kSide) continue;
        std::size_t size = r.U32(entry + 8), offset = r.U32(entry + 12);
        if (!r.Has(offset, size)) continue;
        auto pixels = DecodeImage(r, offset);
        if (!pixels.empty()) return pixels;
    }
    return {};
}
