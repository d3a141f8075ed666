// The portal's picture files read straight into the snapshot: every pixel word as the toolkit's
// reader gives it after a conversion to 32-bit RGB, or a refusal that leaves the picture to that
// reader.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/portal/PngPicture.h"

namespace qtdesktop::wayland {
namespace {

// Fills a destination before each read. Its top byte is 0x5A, while an RGB32 word from the toolkit
// has 0xFF there, so a pixel the reader skipped can never pass for a correct one.
constexpr std::uint32_t kUntouched = 0x5A5A5A5A;

// Every channel differs between neighbours, so a swapped channel or a shifted row shows.
QImage Pattern(int width, int height, QImage::Format format, int alpha = 255) {
    // Drawn as ARGB32 whatever `format` is, since setPixel on an indexed image would take a
    // palette index instead of a colour; the conversion comes last.
    QImage image(width, height, QImage::Format_ARGB32);
    // Pixel (0, 0) is red 0, green 0, blue 1 and its right neighbour is 7, 5, 14. `alpha` goes
    // where x + y divides by five, such as (5, 0) and (4, 1).
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7 + y * 3) & 0xFF, (x * 5 + y * 11) & 0xFF, (x * 13 + y * 17 + 1) & 0xFF,
                                       (x + y) % 5 == 0 ? alpha : 255));
    return image.convertToFormat(format);
}

struct Destination {
    Destination(int width, int height, core::RowOrder order)
        : words(static_cast<std::size_t>(width) * height, kUntouched), view(words.data(), width, height, order) {}
    // Must stay declared before `view`: members are built in this order, and the view takes its
    // pointer from these words.
    std::vector<std::uint32_t> words;
    core::ImageView view;
};

struct FileCase {
    const char* name;
    QImage::Format saved;  // the format written, which decides the file's kind
    int alpha;             // of every fifth pixel
    core::RowOrder order;
    bool direct;           // read straight in, or left to the toolkit's reader
};

class PngPictureTest : public ::testing::TestWithParam<FileCase> {
protected:
    // Each call writes the same file name, so a second picture in one test replaces the first. The
    // check is an EXPECT because an ASSERT cannot stand in a function that returns a value.
    QString Save(const QImage& image) {
        const QString file = directory_.filePath(QStringLiteral("picture.png"));
        EXPECT_TRUE(image.save(file, "PNG"));
        return file;
    }
    QTemporaryDir directory_;
};

TEST_P(PngPictureTest, ReadsExactlyTheToolkitsPixelWordsOrNothing) {
    const FileCase& c = GetParam();
    // A row of 37 three-byte pixels is 111 bytes, no multiple of four, so a reader that assumed
    // padded rows would drift.
    constexpr int kWidth = 37, kHeight = 23;  // odd, unequal sides
    const QString file = Save(Pattern(kWidth, kHeight, c.saved, c.alpha));
    // The size must be reported for every kind of file here, also for those whose pixels are then
    // refused.
    ASSERT_EQ(PngSize(file), (core::Size{kWidth, kHeight}));
    Destination destination(kWidth, kHeight, c.order);

    ASSERT_EQ(ReadPngInto(file, destination.view), c.direct);
    // For a refused file the test ends here; what the destination then holds is not checked.
    if (!c.direct) return;
    // Decoded from the saved file, not taken from the pattern, so both readers are compared on the
    // same bytes.
    const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
    // The same x and y serve both row orders, so a BottomUp case fails if the rows land in memory
    // the wrong way round.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(destination.view.At(x, y).bits, expected.pixel(x, y)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngPictureTest,
    ::testing::Values(FileCase{"Rgb", QImage::Format_RGB32, 255, core::RowOrder::TopDown, true},
                      FileCase{"RgbBottomUp", QImage::Format_RGB32, 255, core::RowOrder::BottomUp, true},
                      FileCase{"OpaqueRgba", QImage::Format_ARGB32, 255, core::RowOrder::BottomUp, true},
                      FileCase{"TranslucentRgba", QImage::Format_ARGB32, 128, core::RowOrder::TopDown, false},
                      FileCase{"Grey", QImage::Format_Grayscale8, 255, core::RowOrder::TopDown, false},
                      FileCase{"Palette", QImage::Format_Indexed8, 255, core::RowOrder::TopDown, false},
                      FileCase{"SixteenBits", QImage::Format_RGBX64, 255, core::RowOrder::TopDown, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs once, outside the table of cases, so GetParam must not be called here.
TEST_F(PngPictureTest, RefusesAnotherSizeAndWritesNothing) {
    const QString file = Save(Pattern(8, 6, QImage::Format_RGB32));
    // One destination is a column too narrow, the other a row too tall.
    for (const core::Size size : {core::Size{7, 6}, core::Size{8, 7}}) {
        Destination destination(size.width, size.height, core::RowOrder::TopDown);
        EXPECT_FALSE(ReadPngInto(file, destination.view)) << size.width << "x" << size.height;
        for (const std::uint32_t word : destination.words) ASSERT_EQ(word, kUntouched);
    }
}

TEST_F(PngPictureTest, RefusesWhatIsNoWholePng) {
    const QString png = Save(Pattern(8, 6, QImage::Format_RGB32));
    QFile whole(png);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    struct Broken {
        const char* name;
        QByteArray bytes;
    };
    // The GIF text is 35 bytes, longer than a PNG's 8-byte signature and 25-byte header chunk
    // together, so its length alone does not give it away.
    for (const Broken& b : {Broken{"empty", {}}, Broken{"not a PNG", QByteArray("GIF89a and more bytes than a header")},
                            Broken{"cut short", bytes.left(bytes.size() / 2)}}) {
        const QString file = directory_.filePath(QStringLiteral("broken.png"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b.bytes);
        // QFile buffers what it writes; closing puts all the bytes in the file before it is opened
        // again by name.
        out.close();
        // The same 8 x 6 as the whole picture, so a differing size cannot be the reason for the
        // refusal.
        Destination destination(8, 6, core::RowOrder::TopDown);
        EXPECT_FALSE(ReadPngInto(file, destination.view)) << b.name;
        // So a file cut short is never read straight into the snapshot, where it would leave the
        // rows before the cut written.
        EXPECT_FALSE(PngSize(file).has_value()) << b.name;
    }
    // 33 bytes keep the signature and the complete header chunk, size included; the other length
    // lacks only the file's last byte. PngSize therefore has to look at the end of the file too.
    for (const int kept : {33, static_cast<int>(bytes.size()) - 1}) {
        const QString file = directory_.filePath(QStringLiteral("short.png"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(kept));
        out.close();
        EXPECT_FALSE(PngSize(file).has_value()) << "the first " << kept << " bytes";
    }
    Destination destination(8, 6, core::RowOrder::TopDown);
    EXPECT_FALSE(ReadPngInto(directory_.filePath(QStringLiteral("missing.png")), destination.view));
}

}  // namespace
}  // namespace qtdesktop::wayland
