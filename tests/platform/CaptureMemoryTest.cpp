// The snapshot's move into the desktop's capture memory, on the simulated desktop with a double
// that offers such memory: which bitmap adopts it and when, that every pixel stays where it was
// with the rows then top-down, and that every failure leaves the bitmap on memory of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Preview.h"
#include "platform/backend/ForwardingBackend.h"
#include "platform/base/TPersistent.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/os/WinApi.h"
#include "platform/sim/SimDesktop.h"

namespace {

struct SimulatedDesktop {
    sim::SimDesktop desktop;
};

// Capture memory that counts how many exist and starts full of a word no screen shows.
class CountedMemory final : public platform::CaptureMemory {
public:
    CountedMemory(core::Size size, int& live)
        : words_(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0xDEADBEEFu),
          size_(size),
          live_(live) {
        ++live_;
    }
    ~CountedMemory() override { --live_; }
    core::ImageView Pixels() const override {
        return core::ImageView(const_cast<std::uint32_t*>(words_.data()), size_.width, size_.height, core::RowOrder::TopDown);
    }

private:
    std::vector<std::uint32_t> words_;
    core::Size size_;
    int& live_;
};

// A screen of its own that offers capture memory: it keeps the request until the test answers
// it, as a desktop answers later from its event loop, and counts the captures that went straight
// into memory it handed out.
class MemoryOfferingDesktop : private SimulatedDesktop, public platform::ForwardingBackend {
public:
    MemoryOfferingDesktop() : ForwardingBackend(desktop) {}

    core::Size PrimaryScreenSize() override { return size; }
    void CaptureScreen(core::ImageView destination) override {
        if (failCaptures) throw Exception("The screen cannot be read.");
        ++captures;
        if (!destination.IsEmpty() && destination.Row(0) == handedOutTop) ++capturesIntoMemory;
        for (std::int32_t y = 0; y < std::min(size.height, destination.Height()); ++y)
            for (std::int32_t x = 0; x < std::min(size.width, destination.Width()); ++x)
                destination.Set(x, y, ScreenPixel(x, y));
    }
    void RequestCaptureMemory(platform::CaptureMemoryReady ready) override {
        ++requests;
        pending = std::move(ready);
        requestedSize = size;
    }

    // Memory handed out before a capture, where the test offers it.
    std::unique_ptr<platform::CaptureMemory> CaptureMemoryAtOnce(core::Size screen) override {
        if (!offerAtOnce) return nullptr;
        auto memory = std::make_unique<CountedMemory>(screen, liveMemories);
        handedOutTop = memory->Pixels().Row(0);
        return memory;
    }

    // Answers the request kept: memory of the screen's size at the time of the request, or none.
    void Answer(bool withMemory) {
        ASSERT_TRUE(pending);
        platform::CaptureMemoryReady ready = std::move(pending);
        pending = nullptr;
        std::unique_ptr<platform::CaptureMemory> memory;
        if (withMemory) {
            memory = std::make_unique<CountedMemory>(requestedSize, liveMemories);
            handedOutTop = memory->Pixels().Row(0);
        }
        ready(std::move(memory));
    }

    core::PixelWord ScreenPixel(std::int32_t x, std::int32_t y) const {
        return {0xEE000000u | (std::uint32_t(y) << 12) | std::uint32_t(x) | (generation << 22)};
    }

    core::Size size{37, 23};
    std::uint32_t generation = 0;
    bool offerAtOnce = false;
    bool failCaptures = false;
    int captures = 0;
    int capturesIntoMemory = 0;
    int requests = 0;
    int liveMemories = 0;
    platform::CaptureMemoryReady pending;
    core::Size requestedSize;
    const std::uint32_t* handedOutTop = nullptr;
};

class CaptureMemoryTest : public testing::Test {
protected:
    void SetUp() override {
        platform::SetCurrentBackend(&backend_);
        screen_.SetHandle(GetWindowDC(GetDesktopWindow()));
    }
    void TearDown() override {
        ReleaseDC(GetDesktopWindow(), screen_.Handle());
        platform::SetCurrentBackend(nullptr);
    }

    std::unique_ptr<TBitmap> ScreenSizedBitmap() {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(backend_.size.width, backend_.size.height);
        return bitmap;
    }
    // The whole screen onto the whole bitmap, as the picker takes its snapshot.
    void CaptureWhole(TBitmap& bitmap) {
        const TRect whole = TRect::FromSize(backend_.size);
        bitmap.Canvas().CopyRect(whole, screen_, whole);
    }
    void ExpectScreen(const TBitmap& bitmap) {
        ASSERT_EQ(bitmap.Width(), backend_.size.width);
        ASSERT_EQ(bitmap.Height(), backend_.size.height);
        for (std::int32_t y = 0; y < bitmap.Height(); ++y)
            for (std::int32_t x = 0; x < bitmap.Width(); ++x)
                ASSERT_EQ(bitmap.ScanLine(y)[x], backend_.ScreenPixel(x, y).bits) << "at (" << x << ", " << y << ")";
    }

    MemoryOfferingDesktop backend_;
    TCanvas screen_;
};

TEST_F(CaptureMemoryTest, SnapshotAdoptsTheMemoryWithItsPixelsAndLaterCapturesGoStraightIn) {
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    EXPECT_EQ(backend_.requests, 1);
    EXPECT_FALSE(snapshot->HoldsCaptureMemory());

    backend_.Answer(true);
    ASSERT_TRUE(snapshot->HoldsCaptureMemory());
    // The pixels came along, row 0 still the top row, now lying top-down in the memory.
    ExpectScreen(*snapshot);
    EXPECT_EQ(snapshot->ScanLine(0), backend_.handedOutTop);
    EXPECT_EQ(snapshot->ScanLine(1) - snapshot->ScanLine(0), snapshot->Width());
    EXPECT_EQ(snapshot->View().RowStride(), snapshot->Width());
    // What reads it sees is what they see of the same pixels in a bitmap of the usual kind.
    TBitmap reference;
    reference.SetSize(snapshot->Width(), snapshot->Height());
    for (std::int32_t y = 0; y < reference.Height(); ++y)
        for (std::int32_t x = 0; x < reference.Width(); ++x) reference.ScanLine(y)[x] = backend_.ScreenPixel(x, y).bits;
    for (const TPoint p : {TPoint{0, 0}, TPoint{36, 0}, TPoint{0, 22}, TPoint{36, 22}, TPoint{5, 7}})
        EXPECT_EQ(snapshot->Canvas().Pixels(p.x, p.y), reference.Canvas().Pixels(p.x, p.y)) << p.x << ", " << p.y;
    TBitmap preview, referencePreview;
    preview.SetSize(12, 7);
    referencePreview.SetSize(12, 7);
    core::BuildPreview(snapshot->View(), preview.ViewToOverwrite());
    core::BuildPreview(reference.View(), referencePreview.ViewToOverwrite());
    for (std::int32_t y = 0; y < preview.Height(); ++y)
        for (std::int32_t x = 0; x < preview.Width(); ++x)
            ASSERT_EQ(preview.ScanLine(y)[x], referencePreview.ScanLine(y)[x]) << "preview at " << x << ", " << y;

    for (std::uint32_t generation = 1; generation <= 2; ++generation) {
        backend_.generation = generation;
        CaptureWhole(*snapshot);
        EXPECT_EQ(backend_.capturesIntoMemory, static_cast<int>(generation));
        ExpectScreen(*snapshot);
    }
    EXPECT_EQ(backend_.requests, 1) << "a bitmap holding the memory asks for no more";

    snapshot.reset();
    EXPECT_EQ(backend_.liveMemories, 0) << "the memory goes with the bitmap";
}

// Without memory from the desktop the bitmap keeps its own, rows bottom-up, every pixel right,
// and the desktop is not asked again.
TEST_F(CaptureMemoryTest, RefusalKeepsTheBitmapsOwnMemoryAndIsNotAskedAgain) {
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    backend_.Answer(false);
    EXPECT_FALSE(snapshot->HoldsCaptureMemory());
    for (std::uint32_t generation = 1; generation <= 2; ++generation) {
        backend_.generation = generation;
        CaptureWhole(*snapshot);
        ExpectScreen(*snapshot);
    }
    EXPECT_LT(snapshot->ScanLine(1) - snapshot->ScanLine(0), 0);
    EXPECT_EQ(backend_.requests, 1);
    EXPECT_EQ(backend_.capturesIntoMemory, 0);
}

// Only a capture of the whole screen onto all of a bitmap makes it the target; the last one wins.
TEST_F(CaptureMemoryTest, TheBitmapThatReceivedTheLastWholeScreenCaptureAdopts) {
    auto first = ScreenSizedBitmap();
    auto second = ScreenSizedBitmap();
    // A part of the screen asks for nothing.
    first->Canvas().CopyRect(TRect::FromLTRB(0, 0, 10, 10), screen_, TRect::FromLTRB(0, 0, 10, 10));
    EXPECT_EQ(backend_.requests, 0);

    CaptureWhole(*first);
    CaptureWhole(*second);
    EXPECT_EQ(backend_.requests, 1) << "one request at a time";
    backend_.Answer(true);
    EXPECT_FALSE(first->HoldsCaptureMemory());
    EXPECT_TRUE(second->HoldsCaptureMemory());
    ExpectScreen(*second);
}

// A target that went before the answer: the memory is let go, and the next capture asks anew.
TEST_F(CaptureMemoryTest, MemoryForABitmapThatWentIsLetGo) {
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    snapshot.reset();
    backend_.Answer(true);
    EXPECT_EQ(backend_.liveMemories, 0);

    snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    EXPECT_EQ(backend_.requests, 2);
    backend_.Answer(true);
    EXPECT_TRUE(snapshot->HoldsCaptureMemory());
}

// The screen changed size between the request and the answer: memory of the old size is not
// taken, and the bitmap keeps what it holds.
TEST_F(CaptureMemoryTest, MemoryOfAnotherSizeThanTheScreenIsNotTaken) {
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    const core::Size before = backend_.size;
    backend_.size = {41, 19};
    backend_.Answer(true);
    EXPECT_FALSE(snapshot->HoldsCaptureMemory());
    EXPECT_EQ(backend_.liveMemories, 0);
    backend_.size = before;
    ExpectScreen(*snapshot);

    // The screen keeps its new size and the bitmap follows it: the next whole capture asks anew.
    backend_.size = {41, 19};
    snapshot->SetSize(41, 19);
    CaptureWhole(*snapshot);
    EXPECT_EQ(backend_.requests, 2);
    backend_.Answer(true);
    EXPECT_TRUE(snapshot->HoldsCaptureMemory());
    ExpectScreen(*snapshot);
}

// Resizing a bitmap that holds the memory moves its pixels back into memory of its own (the
// shared part kept, rows bottom-up again) and lets the memory go; a copy of the screen onto it
// while the screen has another size is no capture into the memory.
TEST_F(CaptureMemoryTest, ResizeOrAnotherScreenSizeLeavesTheMemoryCorrectly) {
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    backend_.Answer(true);
    ASSERT_TRUE(snapshot->HoldsCaptureMemory());

    // The screen grows; the snapshot keeps its size, as the picker's does: the copy is a part.
    backend_.size = {40, 25};
    backend_.generation = 3;
    snapshot->Canvas().CopyRect(TRect::FromSize({37, 23}), screen_, TRect::FromSize({37, 23}));
    EXPECT_EQ(backend_.capturesIntoMemory, 0);
    for (std::int32_t y = 0; y < 23; ++y)
        for (std::int32_t x = 0; x < 37; ++x) ASSERT_EQ(snapshot->ScanLine(y)[x], backend_.ScreenPixel(x, y).bits);

    snapshot->SetSize(30, 20);
    EXPECT_FALSE(snapshot->HoldsCaptureMemory());
    EXPECT_EQ(backend_.liveMemories, 0);
    EXPECT_LT(snapshot->ScanLine(1) - snapshot->ScanLine(0), 0);
    for (std::int32_t y = 0; y < 20; ++y)
        for (std::int32_t x = 0; x < 30; ++x) ASSERT_EQ(snapshot->ScanLine(y)[x], backend_.ScreenPixel(x, y).bits);
}

}  // namespace

// Where the desktop hands memory out at once (on Wayland the buffer the compositor copies into),
// even the first capture goes straight into it, and no other memory is asked for.
TEST_F(CaptureMemoryTest, MemoryGivenAtOnceTakesEvenTheFirstCapture) {
    backend_.offerAtOnce = true;
    auto snapshot = ScreenSizedBitmap();
    CaptureWhole(*snapshot);
    ASSERT_TRUE(snapshot->HoldsCaptureMemory());
    EXPECT_EQ(backend_.capturesIntoMemory, 1);
    EXPECT_EQ(backend_.requests, 0);
    ExpectScreen(*snapshot);
    backend_.generation = 1;
    CaptureWhole(*snapshot);
    EXPECT_EQ(backend_.capturesIntoMemory, 2);
    EXPECT_EQ(backend_.liveMemories, 1);
    ExpectScreen(*snapshot);
}

// A capture that fails after the memory was adopted leaves the bitmap as it was: white when it
// was new (the memory starts full of another word), its last picture when it had one.
TEST_F(CaptureMemoryTest, AFailedCaptureIntoMemoryGivenAtOnceLeavesTheBitmapAsItWas) {
    for (const bool hadPicture : {false, true}) {
        SCOPED_TRACE(hadPicture ? "with a picture" : "new");
        backend_.offerAtOnce = false;
        backend_.failCaptures = false;
        backend_.generation = 0;
        auto snapshot = ScreenSizedBitmap();
        if (hadPicture) CaptureWhole(*snapshot);
        backend_.offerAtOnce = true;
        backend_.failCaptures = true;
        backend_.generation = 1;
        EXPECT_THROW(CaptureWhole(*snapshot), Exception);
        ASSERT_TRUE(snapshot->HoldsCaptureMemory());
        backend_.generation = 0;
        if (hadPicture) {
            ExpectScreen(*snapshot);
        } else {
            for (std::int32_t y = 0; y < snapshot->Height(); ++y)
                for (std::int32_t x = 0; x < snapshot->Width(); ++x) ASSERT_EQ(snapshot->ScanLine(y)[x], TBitmap::BlankPixel);
        }
    }
}
