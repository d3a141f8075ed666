#include "platform/qt/portal/PngPicture.h"

#include <QFile>

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>

namespace qtdesktop::wayland {

namespace {

// libpng's errors end the read (through the jump set in Decode), silently: the general reader
// then reports what is wrong.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// Only plain data and libpng's own state live here, so that a jump out of libpng leaves nothing
// undestroyed.
bool Decode(png_structp png, png_infop info, std::FILE* file, core::ImageView destination) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // The desktop wrote the file a moment ago on this machine: the zlib checksum over every
    // decompressed byte guards against no damage we would meet, and costs a tenth of the read.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && !alpha) || interlace != PNG_INTERLACE_NONE ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0 || width != static_cast<png_uint_32>(destination.Width()) ||
        height != static_cast<png_uint_32>(destination.Height()))
        return false;
    // Blue, green, red, then alpha or 0xFF: the pixel word's bytes in memory.
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    for (std::int32_t y = 0; y < destination.Height(); ++y) {
        std::uint32_t* row = destination.Row(y);
        png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        // The toolkit's conversion would blend a translucent pixel with black.
        if (alpha)
            for (std::int32_t x = 0; x < destination.Width(); ++x)
                if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

}  // namespace

std::optional<core::Size> PngSize(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    // The signature, then the header chunk's length and type, then its width and height.
    const QByteArray head = in.read(24);
    if (head.size() < 24 || png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) != 0 ||
        head.mid(12, 4) != "IHDR")
        return std::nullopt;
    auto word = [&](int at) {
        const auto* b = reinterpret_cast<const unsigned char*>(head.constData() + at);
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    };
    const std::uint32_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return std::nullopt;
    // A file cut short would break off the straight read with rows of the destination written:
    // the chunks, each its length, type, data and checksum, must reach the end chunk within the
    // file. Only their heads are read.
    const qint64 size = in.size();
    qint64 at = 8;
    for (;;) {
        if (!in.seek(at)) return std::nullopt;
        const QByteArray chunk = in.read(8);
        if (chunk.size() < 8) return std::nullopt;
        const auto* b = reinterpret_cast<const unsigned char*>(chunk.constData());
        const qint64 length = (qint64{b[0]} << 24) | (qint64{b[1]} << 16) | (qint64{b[2]} << 8) | b[3];
        at += 8 + length + 4;
        if (at > size) return std::nullopt;
        if (chunk.mid(4, 4) == "IEND") break;
    }
    return core::Size{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

bool ReadPngInto(const QString& file, core::ImageView destination) {
    if (destination.IsEmpty()) return false;
    std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
    if (in == nullptr) return false;
    std::setvbuf(in, nullptr, _IOFBF, 1 << 16);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    const bool read = info != nullptr && Decode(png, info, in, destination);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    return read;
}

}  // namespace qtdesktop::wayland
