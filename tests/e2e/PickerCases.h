#pragma once

// The picker's end-to-end cases that hold on every desktop, written once (PickerCases.cpp) and
// run on each desktop a test program instantiates them with (PickerDesktop.h). Desktop-specific
// cases derive their fixture from Picker to start the same way.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExpectedWindow.h"
#include "Patience.h"
#include "PickerDesktop.h"

namespace e2e {

class Picker : public ::testing::TestWithParam<DesktopCase> {
protected:
    // A fresh desktop showing a known picture, the program started on it, and the picture area
    // checked as it first shows: nothing picked, the magnifier at the screen's top-left corner.
    void SetUp() override;
    // Closes the window, which must end the program cleanly, unless a case ended it otherwise.
    void TearDown() override;

    PickerDesktop& Desktop() { return *desktop_; }
    const ExpectedWindow& Expected() const { return *expected_; }

    core::Point ToScreen(core::Point client);
    // Which way a point off the pointer's grid goes to reach it: to the lesser coordinate (left,
    // up) or the greater.
    enum class Toward { Less, More };
    // The client point the pointer can reach (PickerDesktop::PointerStep) next to `client`, in the
    // given directions; `client` itself where the desktop's step is 1. Edges are reached from the
    // side they belong to: the preview's last column from inside, the frame beside it from outside.
    core::Point Reachable(core::Point client, Toward x = Toward::Less, Toward y = Toward::Less);
    // A left press and release at one point, then the pointer settles.
    void Pick(core::Point client);
    // A left press at `from`, moves through `via`, the release at `to`, then the pointer settles.
    void Drag(core::Point from, const std::vector<core::Point>& via, core::Point to);
    // Picks at a point over the preview: the readout is the snapshot's pixel there, and the
    // magnified view moves around it.
    void ExpectPickShowsTheSnapshot(core::Point client);
    // Clicks; the pointer stays where it clicked.
    void Click(core::Point client);
    void DoubleClick(core::Point client);

    // Takes screenshots until `check` is content (returns an empty string); the last complaint
    // when it is not within kPatience.
    using ScreenCheck = std::function<std::string(const Picture& screenshot, core::Point clientOrigin)>;
    std::string WaitForScreen(const ScreenCheck& check);
    // Waits until `region` of the picture area (client coordinates, all of it by default) shows
    // `expected` with the magnifier at `zoomOrigin`.
    std::string WaitForPictureArea(const ExpectedWindow& expected, core::Point zoomOrigin, core::Rect region = {});

    std::int32_t PW() const { return expected_->PreviewWidth(); }
    std::int32_t PH() const { return expected_->PreviewHeight(); }
    // The readout of a pick at a client point over the preview.
    std::string SnapshotColor(core::Point client) const;

    bool closed_ = false;

private:
    std::unique_ptr<PickerDesktop> desktop_;
    std::unique_ptr<ExpectedWindow> expected_;
};

}  // namespace e2e
