#pragma once

// What every end-to-end case starts from: a private desktop showing a known picture, the picker
// started on it, and the window it is expected to show; closing it cleanly at the end.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExpectedWindow.h"
#include "PixelmothSession.h"

namespace e2e {

inline constexpr core::Point kButtonCentre{8 + 37, 8 + 12};
inline constexpr core::Point kEditCentre{88 + 60, 8 + 10};
inline constexpr const char* kFailedRead = "#FFFFFF";

class PickerTest : public ::testing::Test {
protected:
    void StartPicker(core::Size size, bool windowManager, int pictureSeed) {
        StartPicker(PrivateDesktop::Options{size, 24, windowManager ? WindowManager::Openbox : WindowManager::Plain},
                    pictureSeed);
    }
    void StartPicker(PrivateDesktop::Options options, int pictureSeed) {
        const core::Size size = options.size;
        session_ = std::make_unique<PixelmothSession>(options);
        screen_ = PatternPicture(size.width, size.height, pictureSeed);
        session_->Desktop().SetRootPicture(screen_, session_->Scratch());
        expected_ = std::make_unique<ExpectedWindow>(screen_);
        session_->Start();
        // Nothing is picked yet: the magnifier shows the screen's top-left corner.
        ASSERT_EQ(session_->WaitForPictureArea(*expected_, {0, 0}), "");
    }

    void TearDown() override {
        if (session_ && !closed_) {
            EXPECT_EQ(session_->Close(), 0) << "closing the window must end the program cleanly";
        }
    }

    std::int32_t PW() const { return expected_->PreviewWidth(); }
    std::int32_t PH() const { return expected_->PreviewHeight(); }
    // The magnifier origin a pick over the preview or just beyond it sets.
    static core::Point ZoomOriginFor(core::Point client) { return {3 * client.x - 60, 3 * (client.y - 40) - 60}; }
    std::string SnapshotColor(core::Point client) const {
        return HexColor(expected_->SnapshotPixel({3 * client.x, 3 * (client.y - 40)}));
    }

    // Where a drag starts, the last point it passes over the preview, and the places it may end
    // with the readout each must leave.
    struct DragEnd {
        const char* what;
        core::Point to;
        std::string readout;
    };
    core::Point DragStart() const { return {PW() / 3, 40 + PH() / 3}; }
    core::Point DragVia() const { return {DragStart().x + 5, DragStart().y + 5}; }
    std::vector<DragEnd> DragEnds() const {
        const core::Size client = session_->Window().client.GetSize();
        const core::Point overView{PW() + 30, 100};
        // Over the magnified view the readout is what it shows, still around the last pick.
        const Picture afterVia = expected_->PictureArea(ZoomOriginFor(DragVia()));
        return {
            {"back over the preview", {PW() - 7, 40 + PH() - 9}, SnapshotColor({PW() - 7, 40 + PH() - 9})},
            {"over the edit box", kEditCentre, kFailedRead},
            {"over the button", kButtonCentre, kFailedRead},
            {"left of the window in the preview's rows", {-5, 100}, kFailedRead},
            {"right of the window", {client.width + 20, 100}, kFailedRead},
            {"below the window", {50, client.height + 20}, kFailedRead},
            {"over the magnified view", overView, HexColor(afterVia.At(overView.x, overView.y))},
        };
    }

    // Selects all of the focused control's text and copies it with the keyboard, as a user would;
    // what the clipboard then holds, or the filler when nothing was copied in time.
    std::string CopyWithKeys() {
        constexpr const char* kNothing = "(nothing copied)";
        session_->User().FillClipboard(kNothing);
        session_->User().Key("ctrl+a");
        session_->User().Key("ctrl+c");
        const auto deadline = std::chrono::steady_clock::now() + PixelmothSession::kPatience;
        std::string copied;
        while ((copied = session_->User().Clipboard()) == kNothing && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return copied;
    }

    std::unique_ptr<PixelmothSession> session_;
    Picture screen_;
    std::unique_ptr<ExpectedWindow> expected_;
    bool closed_ = false;
};

}  // namespace e2e
