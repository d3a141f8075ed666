/*
 * Converts pictures to and from binary PPM bytes, cuts parts out of them and generates the
 * scrambled test pictures. Reading moves a single cursor through the header fields and on into the
 * samples, so the fields have to be taken in the order they stand in the bytes. Both directions
 * share one form in memory: pixel words with red in bits 16-23, green in 8-15 and blue in 0-7.
 */
#include "Picture.h"

#include <cstdio>
#include <stdexcept>

namespace e2e {

namespace {

// The next whitespace-separated header field of a PPM, skipping comments.
std::string HeaderField(const std::string& bytes, std::size_t& at) {
    // After a comment there may be more blanks or another comment, so the skipping repeats until
    // neither is at the cursor.
    for (;;) {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n') ++at;
            continue;
        }
        break;
    }
    // At the end of the bytes the field comes back empty, which fails the "P6" comparison or makes
    // std::stoi throw.
    const std::size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
}

}  // namespace

Picture Picture::Crop(core::Rect area) const {
    Picture out(area.Width(), area.Height());
    for (std::int32_t y = 0; y < area.Height(); ++y)
        for (std::int32_t x = 0; x < area.Width(); ++x) out.Set(x, y, At(area.left + x, area.top + y));
    return out;
}

Picture Picture::FromPpm(const std::string& bytes) {
    std::size_t at = 0;
    if (HeaderField(bytes, at) != "P6") throw std::runtime_error("not a binary PPM");
    const int width = std::stoi(HeaderField(bytes, at));
    const int height = std::stoi(HeaderField(bytes, at));
    const int maximum = std::stoi(HeaderField(bytes, at));
    ++at;  // the single whitespace before the samples
    // Samples above 255 take two bytes each: a 2 x 1 picture needs 6 bytes with maximum 255 and 12
    // with 65535.
    const int sampleBytes = maximum > 255 ? 2 : 1;
    if (maximum != 255 && maximum != 65535) throw std::runtime_error("unexpected PPM sample range");
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 * sampleBytes;
    if (bytes.size() - at < needed) throw std::runtime_error("PPM shorter than its header says");
    Picture p(width, height);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // Samples are interleaved, high byte first, so with 16 bits the green of pixel 1 is read at (1
    // * 3 + 1) * 2 = byte 8.
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        std::uint32_t rgb[3];
        for (int c = 0; c < 3; ++c) {
            // A 16-bit sample's high byte is the 8-bit value for pictures made from 8-bit ones.
            rgb[c] = data[(i * 3 + static_cast<std::size_t>(c)) * sampleBytes];
        }
        p.pixels[i] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
    }
    return p;
}

std::string Picture::ToPpm() const {
    std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    out.reserve(out.size() + pixels.size() * 3);
    for (std::uint32_t w : pixels) {
        out.push_back(static_cast<char>((w >> 16) & 0xFF));
        out.push_back(static_cast<char>((w >> 8) & 0xFF));
        out.push_back(static_cast<char>(w & 0xFF));
    }
    return out;
}

Picture PatternPicture(std::int32_t width, std::int32_t height, std::uint32_t seed) {
    Picture p(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            // A pixel depends on x, y and seed alone, and unsigned arithmetic wraps, so a test can
            // rebuild the same picture at will. The shifts bring high bits down into the 24 that
            // are kept.
            std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u ^ seed;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            p.Set(x, y, h & 0x00FFFFFFu);
        }
    return p;
}

std::string HexColor(std::uint32_t word) {
    // Room for seven characters and the terminating null; the mask below holds the number to six
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", word & 0x00FFFFFFu);
    return text;
}

}  // namespace e2e
