/*
 * Exercises the window-context calls and the canvas copies that read the screen, against a backend
 * whose every pixel encodes its own position. A test takes a context for the desktop window,
 * attaches it to a canvas, reads or copies through it, detaches the canvas and then releases the
 * context. The fixture installs the backend around each test and checks that the count of
 * outstanding contexts ends where it began. The backend also records where a capture was written,
 * which shows whether a copy went straight into a bitmap or through a buffer.
 */
#include "platform/os/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/ForwardingBackend.h"
#include "platform/graphics/ScreenDC.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/sim/SimDesktop.h"

namespace {

struct SimulatedDesktop {
    sim::SimDesktop desktop;
};

// A screen of its own over the simulated desktop, counting the captures. The desktop is a base
// listed first, so it is built before the forwarding base refers to it.
class ScreenOnlyBackend : private SimulatedDesktop, public platform::ForwardingBackend {
public:
    ScreenOnlyBackend() : ForwardingBackend(desktop) {}
    core::Size PrimaryScreenSize() override { return size; }
    // Copies only the area that screen and destination share, so a destination of another size is
    // never overrun. The address of row 0 is kept for comparison only; it may outlive the image it
    // belonged to.
    void CaptureScreen(core::ImageView destination) override {
        ++captures;
        lastDestination = destination.IsEmpty() ? nullptr : destination.Row(0);
        for (std::int32_t y = 0; y < std::min(size.height, destination.Height()); ++y)
            for (std::int32_t x = 0; x < std::min(size.width, destination.Width()); ++x)
                destination.Set(x, y, ScreenPixel(x, y));
    }
    core::PixelWord ScreenPixel(std::int32_t x, std::int32_t y) const {
        // The column sits in the low 12 bits, the row starts at bit 12 and the generation at bit
        // 22, so rows must stay below 1024 to keep the fields apart. Pixel (5, 7) in generation 1
        // is 0xEE407005. A swapped axis, a shifted copy or a stale capture therefore gives a
        // different word.
        return {0xEE000000u | (std::uint32_t(y) << 12) | std::uint32_t(x) | (generation << 22)};
    }

    core::Size size{37, 23};
    std::uint32_t generation = 0;
    int captures = 0;
    const std::uint32_t* lastDestination = nullptr;
};

class WinApiTest : public testing::Test {
protected:
    void SetUp() override { platform::SetCurrentBackend(&backend_); }
    void TearDown() override {
        // A test that forgets to release a context fails here, even if its own checks passed.
        EXPECT_EQ(platform::OutstandingWindowDCs(), outstandingBefore_);
        platform::SetCurrentBackend(nullptr);
    }

    ScreenOnlyBackend backend_;
    // Read while the fixture is being constructed, before a test can take a context, so the checks
    // are relative to this value and not to zero.
    std::size_t outstandingBefore_ = platform::OutstandingWindowDCs();
};

TEST_F(WinApiTest, DesktopWindowIsOneHandle) {
    EXPECT_NE(GetDesktopWindow(), nullptr);
    EXPECT_EQ(GetDesktopWindow(), GetDesktopWindow());
}

TEST_F(WinApiTest, ContextsAreCountedUntilGivenBackOnce) {
    HWND desktop = GetDesktopWindow();
    HDC first = GetWindowDC(desktop);
    HDC second = GetWindowDC(desktop);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<ScreenDC*>(first), nullptr);
    EXPECT_EQ(platform::OutstandingWindowDCs(), outstandingBefore_ + 2);

    struct Release {
        std::string name;
        HWND window;
        HDC dc;
        int result;
        std::size_t outstandingAfter;
    };
    const std::size_t base = outstandingBefore_;
    // The rows share state and must run in this order. The two incomplete calls return 0 and leave
    // both contexts counted, each first release returns 1 and lowers the count by one, and a
    // repeated release returns 0 without lowering it again.
    for (const Release& r : {Release{"no window", nullptr, first, 0, base + 2},
                             Release{"no context", desktop, nullptr, 0, base + 2},
                             Release{"first", desktop, first, 1, base + 1},
                             Release{"first again", desktop, first, 0, base + 1},
                             Release{"second", desktop, second, 1, base},
                             Release{"second again", desktop, second, 0, base}}) {
        EXPECT_EQ(ReleaseDC(r.window, r.dc), r.result) << r.name;
        EXPECT_EQ(platform::OutstandingWindowDCs(), r.outstandingAfter) << r.name;
    }
}

TEST_F(WinApiTest, OnlyTheDesktopHasAWindowContext) {
    EXPECT_EQ(GetWindowDC(nullptr), nullptr);
    // A refused request must not be counted, because the caller has no context to give back.
    EXPECT_EQ(platform::OutstandingWindowDCs(), outstandingBefore_);
}

TEST_F(WinApiTest, ScreenContextCapturesIntoOneReusedBuffer) {
    ScreenDC screen;
    EXPECT_EQ(screen.ClipRect(), Rect(0, 0, 37, 23));
    EXPECT_TRUE(screen.Surface().IsEmpty());

    const core::ImageView first = screen.SourcePixels();
    ASSERT_EQ(first.GetSize(), (core::Size{37, 23}));
    EXPECT_EQ(first.At(36, 22), backend_.ScreenPixel(36, 22));

    backend_.generation = 1;
    const core::ImageView second = screen.SourcePixels();
    // An equal row address shows that the second capture reused the buffer. The earlier view thus
    // sees the new pixels too, so its contents are not compared again.
    EXPECT_EQ(second.Row(0), first.Row(0));
    EXPECT_EQ(second.At(5, 7), backend_.ScreenPixel(5, 7));
    // Two calls for pixels made two captures, so asking for the clip rectangle or the surface made
    // none.
    EXPECT_EQ(backend_.captures, 2);

    // Narrower but taller than before, so a buffer that kept its old shape could not hold the last
    // row. Views taken earlier must not be read after this.
    backend_.size = {19, 41};
    EXPECT_EQ(screen.ClipRect(), Rect(0, 0, 19, 41));
    const core::ImageView resized = screen.SourcePixels();
    ASSERT_EQ(resized.GetSize(), (core::Size{19, 41}));
    EXPECT_EQ(resized.At(18, 40), backend_.ScreenPixel(18, 40));
}

TEST_F(WinApiTest, ScreenPixelReadsCaptureAndFailOutside) {
    HDC dc = GetWindowDC(GetDesktopWindow());
    TCanvas desktop;
    desktop.SetHandle(dc);
    // Changed after the context was taken: the colours read below must come from the screen as it
    // is at the time of reading.
    backend_.generation = 3;
    struct Case {
        core::Point p;
        TColor expected;
    };
    // The last valid pixel is (36, 22); column 37, row 23 and column -1 each lie just outside or
    // before the screen and give 0xFFFFFFFF.
    for (const Case c : {Case{{0, 0}, core::ToColorValue(backend_.ScreenPixel(0, 0)).bits},
                         Case{{36, 22}, core::ToColorValue(backend_.ScreenPixel(36, 22)).bits},
                         Case{{37, 0}, 0xFFFFFFFF}, Case{{0, 23}, 0xFFFFFFFF}, Case{{-1, 5}, 0xFFFFFFFF}}) {
        EXPECT_EQ(desktop.Pixels(c.p.x, c.p.y), c.expected) << c.p.x << ", " << c.p.y;
    }
    // Drawing onto the screen changes nothing there.
    desktop.Brush().SetColor(clBlack);
    desktop.FillRect(Rect(0, 0, 37, 23));
    EXPECT_EQ(desktop.Pixels(1, 1), core::ToColorValue(backend_.ScreenPixel(1, 1)).bits);
    // The canvas lets go of the context before it is released, so it never holds one that has been
    // given back.
    desktop.SetHandle(nullptr);
    EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);
}

// The program's capture: the whole screen onto the whole snapshot through the desktop's canvas.
TEST_F(WinApiTest, CaptureThroughTheDesktopCanvas) {
    struct Case {
        std::string name;
        core::Size screenNow;
    };
    for (const Case& c : {Case{"same size", {37, 23}}, Case{"smaller screen", {20, 17}}, Case{"larger screen", {50, 31}},
                          Case{"same height", {37, 24}}}) {
        TBitmap snapshot;
        snapshot.SetWidth(37);
        snapshot.SetHeight(23);
        snapshot.SetPixelFormat(pf32bit);
        backend_.size = c.screenNow;
        HDC dc = GetWindowDC(GetDesktopWindow());
        auto desktop = std::make_unique<TCanvas>();
        desktop->SetHandle(dc);

        snapshot.Canvas().CopyRect(Rect(0, 0, snapshot.Width(), snapshot.Height()), *desktop,
                                   Rect(0, 0, c.screenNow.width, c.screenNow.height));

        for (std::int32_t y = 0; y < 23; ++y)
            for (std::int32_t x = 0; x < 37; ++x) {
                // Nearest neighbour with the fraction dropped: on a screen 20 wide, snapshot
                // column 36 reads 36 * 20 / 37 = 19, the last screen column.
                const std::int32_t sx = x * c.screenNow.width / 37;
                const std::int32_t sy = y * c.screenNow.height / 23;
                ASSERT_EQ(snapshot.ScanLine(y)[x], backend_.ScreenPixel(sx, sy).bits)
                    << c.name << " at (" << x << ", " << y << ")";
            }
        // A screen of the snapshot's size is captured straight into it, with no buffer between.
        const bool sameSize = c.screenNow == core::Size{37, 23};
        // Both dimensions must match for the direct capture. The 37 x 24 screen has the right
        // width but one row too many, so it has to go through a buffer.
        EXPECT_EQ(backend_.lastDestination == snapshot.ScanLine(0), sameSize) << c.name;
        desktop.reset();
        EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1) << c.name;
    }
}

// Only a copy of the whole screen onto the whole image is one capture into the image; a copy of a
// part leaves the rest of the image as it was.
TEST_F(WinApiTest, PartOfTheScreenOntoPartOfABitmap) {
    struct Case {
        std::string name;
        TRect destination;
        TRect source;
    };
    for (const Case& c : {Case{"offset", Rect(1, 2, 37, 23), Rect(1, 2, 37, 23)},
                          Case{"smaller", Rect(0, 0, 30, 20), Rect(0, 0, 30, 20)},
                          Case{"shifted source", Rect(0, 0, 37, 23), Rect(0, 0, 37, 22)}}) {
        TBitmap image;
        image.SetSize(37, 23);
        // A marker in the corner. The offset copy does not cover (0, 0), so there it must survive,
        // while the other two copies overwrite it.
        image.ScanLine(0)[0] = 0x00123456;
        HDC dc = GetWindowDC(GetDesktopWindow());
        TCanvas desktop;
        desktop.SetHandle(dc);
        // Cleared on each pass, because a new image may be allocated at an address remembered from
        // an earlier one.
        backend_.lastDestination = nullptr;
        image.Canvas().CopyRect(c.destination, desktop, c.source);
        EXPECT_NE(backend_.lastDestination, image.ScanLine(0)) << c.name;
        for (std::int32_t y = 0; y < 23; ++y)
            for (std::int32_t x = 0; x < 37; ++x) {
                std::uint32_t expected = (x == 0 && y == 0) ? 0x00123456u : TBitmap::BlankPixel;
                if (c.destination.Contains(core::Point{x, y})) {
                    const std::int32_t sx = c.source.left + (x - c.destination.left) * c.source.Width() / c.destination.Width();
                    // With 22 source rows on 23 destination rows, rows 0 and 1 both read source
                    // row 0, and row 22 reads 22 * 22 / 23 = 21.
                    const std::int32_t sy = c.source.top + (y - c.destination.top) * c.source.Height() / c.destination.Height();
                    expected = backend_.ScreenPixel(sx, sy).bits;
                }
                ASSERT_EQ(image.ScanLine(y)[x], expected) << c.name << " at (" << x << ", " << y << ")";
            }
        desktop.SetHandle(nullptr);
        EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1) << c.name;
    }
}

}  // namespace
