// The id rule every backend keeps, on the simulated desktop: a call with an id the desktop does
// not know throws std::logic_error and changes nothing; destroying is idempotent; window 0 is
// accepted where the interface says so.
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ignores what the desktop reports. The tests need a listener only because CreateTopLevel takes
// one by reference.
class NoEvents : public platform::WindowEvents {
public:
    void HandleMouseDown(TMouseButton, TShiftState, core::Point, bool) override {}
    void HandleMouseMove(TShiftState, core::Point) override {}
    void HandleMouseUp(TMouseButton, TShiftState, core::Point) override {}
    void HandleMouseLeave() override {}
    void HandleCaptureLost() override {}
    void HandlePaintRequest(core::Rect) override {}
    void HandleCloseRequest() override {}
    void HandleButtonClick(platform::ControlId) override {}
    void HandleActivate() override {}
    void HandleFrameChanged() override {}
    void HandleMoved(core::Point) override {}
};

using Call = std::function<void(platform::Backend&, platform::WindowId, platform::ControlId)>;

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct StaleIdCase {
    std::string name;
    Call call;
};

const platform::FontRequest kFont;
// The view below points at this variable, so it has to be defined first and live as long as the
// view.
std::uint32_t pixel = 0;
const core::ImageView kOnePixel(&pixel, 1, 1, core::RowOrder::TopDown);

// Each entry receives a window id and a control id and uses the one its call needs, so a single
// test body serves both kinds. The other arguments are ordinary values that also work with a live
// id, which leaves the id as the only reason to throw. A new backend call that takes an id gets
// its check by being added here.
const std::vector<StaleIdCase> kCalls = {
    {"SetOuterRect", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.SetOuterRect(w, {0, 0, 10, 10}); }},
    {"GetFrameInsets", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.GetFrameInsets(w); }},
    {"SetVisible", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.SetVisible(w, true); }},
    {"SetCaption", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.SetCaption(w, "x"); }},
    {"Present", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.Present(w, kOnePixel, {0, 0, 1, 1}); }},
    {"SetPointerShape", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.SetPointerShape(w, crHandPoint); }},
    {"SetCapture", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.SetCapture(w); }},
    {"CreateEdit", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.CreateEdit(w, {0, 0, 5, 5}, kFont, true); }},
    {"CreateButton", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.CreateButton(w, {0, 0, 5, 5}, kFont, "b"); }},
    {"ShowMessage", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.ShowMessage(w, "t", "c", platform::MessageIcon::None); }},
    {"ShellOpen", [](platform::Backend& b, platform::WindowId w, platform::ControlId) { b.ShellOpen(w, "open", "f", "", "", 5); }},
    {"SetControlBounds", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetControlBounds(c, {0, 0, 5, 5}); }},
    {"SetControlText", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetControlText(c, "x"); }},
    {"GetControlText", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.GetControlText(c); }},
    {"SetControlVisible", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetControlVisible(c, false); }},
    {"SetControlEnabled", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetControlEnabled(c, false); }},
    {"SetControlReadOnly", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetControlReadOnly(c, false); }},
    {"SetFocus", [](platform::Backend& b, platform::WindowId, platform::ControlId c) { b.SetFocus(c); }},
};

// Prepares one window with a control that stay alive, and one pair that existed and was destroyed.
// A destroyed id differs from one never given out, and the test tries both.
class StaleIdTest : public ::testing::TestWithParam<StaleIdCase> {
protected:
    StaleIdTest() {
        live = desktop.CreateTopLevel(events, {});
        liveControl = desktop.CreateEdit(live, {0, 0, 10, 10}, kFont, false);
        gone = desktop.CreateTopLevel(events, {});
        goneControl = desktop.CreateButton(gone, {0, 0, 10, 10}, kFont, "gone");
        // The control goes before its window, because the desktop refuses to destroy a window that
        // still has controls.
        desktop.DestroyControl(goneControl);
        desktop.DestroyTopLevel(gone);
    }

    // Declared before the desktop and so destroyed after it: the windows were created with a
    // reference to this object.
    NoEvents events;
    sim::SimDesktop desktop;
    platform::WindowId live = 0, gone = 0;
    platform::ControlId liveControl = 0, goneControl = 0;
};

// The call is first made with live ids, which proves that the arguments are good and that a later
// throw is due to the id alone.
TEST_P(StaleIdTest, DestroyedAndUnknownIdsThrowAndChangeNothing) {
    const Call& call = GetParam().call;
    EXPECT_NO_THROW(call(desktop, live, liveControl)) << "a live id is served";
    // Taken after the live call, which may itself change these values. ShowMessage, for example,
    // has added its one box by now, and the two refused calls must leave the count at 1.
    const std::size_t boxes = desktop.MessageBoxes().size();
    const std::size_t shellCalls = desktop.ShellCalls().size();
    const std::string text = desktop.GetControlText(liveControl);
    // The first pair was destroyed by the fixture; 999 stands for an id the desktop never gave
    // out. Both ids of a pair are bad, so it does not matter which one the call uses.
    for (auto [window, control] : {std::pair{gone, goneControl}, std::pair{platform::WindowId{999}, platform::ControlId{999}}}) {
        EXPECT_THROW(call(desktop, window, control), std::logic_error) << "window " << window << ", control " << control;
    }
    EXPECT_EQ(desktop.MessageBoxes().size(), boxes);
    EXPECT_EQ(desktop.ShellCalls().size(), shellCalls);
    EXPECT_EQ(desktop.GetControlText(liveControl), text);
    // The refused calls must not bring a destroyed id back to life either.
    EXPECT_EQ(desktop.FindWindow(gone), nullptr);
    EXPECT_EQ(desktop.FindControl(goneControl), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryCallWithAnId, StaleIdTest, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<StaleIdCase>& info) { return info.param.name; });

// Destroying is the exception to the throwing rule: an id that is already gone, or was never given
// out, is passed over. Cleanup code can therefore destroy without first asking whether the object
// still exists.
TEST(SimDesktopIds, DestroyingTwiceOrUnknownIdsDoesNothing) {
    NoEvents events;
    sim::SimDesktop desktop;
    const platform::WindowId window = desktop.CreateTopLevel(events, {});
    const platform::ControlId control = desktop.CreateEdit(window, {0, 0, 10, 10}, kFont, false);
    desktop.DestroyControl(control);
    EXPECT_NO_THROW(desktop.DestroyControl(control));
    EXPECT_NO_THROW(desktop.DestroyControl(999));
    desktop.DestroyTopLevel(window);
    EXPECT_NO_THROW(desktop.DestroyTopLevel(window));
    EXPECT_NO_THROW(desktop.DestroyTopLevel(999));
}

// Without a window the frame insets are the desktop's standard ones, and a message or a shell call
// is recorded just as it is with an owner.
TEST(SimDesktopIds, WindowZeroMeansNoWindowWhereTheInterfaceAllowsIt) {
    sim::SimDesktop desktop;
    EXPECT_EQ(desktop.GetFrameInsets(0), sim::SimDesktop::kFrame);
    desktop.ShowMessage(0, "text", "caption", platform::MessageIcon::Error);
    EXPECT_EQ(desktop.ShellOpen(0, "open", "file", "", "", 5), platform::ShellOpenResult::Started);
    EXPECT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.ShellCalls().size(), 1u);
    // Showing needs a real window, so here 0 is an unknown id like any other.
    EXPECT_THROW(desktop.SetVisible(0, true), std::logic_error);
}

// The owner of a window has to destroy its controls first. The desktop does not do it for them but
// throws.
TEST(SimDesktopIds, AWindowGoesOnlyAfterItsControls) {
    NoEvents events;
    sim::SimDesktop desktop;
    const platform::WindowId window = desktop.CreateTopLevel(events, {});
    const platform::ControlId control = desktop.CreateEdit(window, {0, 0, 10, 10}, kFont, false);
    EXPECT_THROW(desktop.DestroyTopLevel(window), std::logic_error);
    // The refused call must leave the window whole, so that the same call succeeds once the
    // control is gone.
    EXPECT_NE(desktop.FindWindow(window), nullptr);
    desktop.DestroyControl(control);
    desktop.DestroyTopLevel(window);
    EXPECT_EQ(desktop.FindWindow(window), nullptr);
}

}  // namespace
