// The window rules of the class library on the simulated desktop: capture, routing to native
// controls, enter and leave from the idle processing, errors reported by the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/ForwardingBackend.h"
#include "platform/components/TApplication.h"
#include "platform/components/TButton.h"
#include "platform/graphics/TCanvas.h"
#include "platform/components/TEdit.h"
#include "platform/components/TForm.h"
#include "platform/components/TGraphicControl.h"
#include "platform/os/WinApi.h"
#include "platform/sim/SimDesktop.h"

namespace {

std::vector<std::string>* journal = nullptr;

void Note(const std::string& entry) {
    if (journal != nullptr) journal->push_back(entry);
}

// The simulated desktop, watched: keeps the events interface of the window it made last, so a test
// can report facts as another desktop would, and every area it was asked to present.
class DesktopWatch : public platform::ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    platform::WindowId CreateTopLevel(platform::WindowEvents& e, const platform::WindowStyle& style) override {
        events = &e;
        return ForwardingBackend::CreateTopLevel(e, style);
    }
    void Present(platform::WindowId window, core::ImageView surface, core::Rect area) override {
        presented.push_back({surface.GetSize(), area});
        ForwardingBackend::Present(window, surface, area);
    }
    struct Presented {
        core::Size surface;
        core::Rect area;
    };
    platform::WindowEvents* events = nullptr;
    std::vector<Presented> presented;
};

// A control drawn on the form that writes down what it hears.
class Probe : public TGraphicControl {
public:
    explicit Probe(TComponent* owner) : TGraphicControl(owner) {}
    void Dispatch(TMessage& m) override {
        if (m.Msg == CM_MOUSEENTER) Note(Name() + " enter");
        else if (m.Msg == CM_MOUSELEAVE) Note(Name() + " leave");
        TGraphicControl::Dispatch(m);
    }
    void MouseMove(TShiftState, std::int32_t x, std::int32_t y) override {
        Note(Name() + " move " + std::to_string(x) + "," + std::to_string(y));
    }

protected:
    void Click() override { Note(Name() + " click"); }
};

class FormEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal = &entries;
        platform::SetCurrentBackend(&watch);
        InitPlatform();
        Application->SetTitle("Probe title");
        Application->CreateForm(form);
        form->SetBounds(100, 100, 400, 300);  // client 392 x 273 at screen (104, 123)
        form->OnMouseDown = [](TObject*, TMouseButton b, TShiftState, std::int32_t x, std::int32_t y) {
            Note("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        form->OnMouseMove = [](TObject*, TShiftState, std::int32_t x, std::int32_t y) {
            Note("move " + std::to_string(x) + "," + std::to_string(y));
        };
        form->OnMouseUp = [](TObject*, TMouseButton b, TShiftState, std::int32_t x, std::int32_t y) {
            Note("up " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 100, 20);
        button = new TButton(form);
        button->SetParent(form);
        button->SetBounds(150, 10, 60, 25);
        button->OnClick = [](TObject*) { Note("button click"); };
        a = new Probe(form);
        a->SetName("A");
        a->SetParent(form);
        a->SetBounds(20, 100, 50, 20);
        b = new Probe(form);
        b->SetName("B");
        b->SetParent(form);
        b->SetBounds(70, 100, 50, 20);
        Application->ShowMainForm();
        desktop.DeliverPendingPaints();
    }
    void TearDown() override {
        DonePlatform();
        platform::SetCurrentBackend(nullptr);
        journal = nullptr;
    }
    void MoveTo(std::int32_t x, std::int32_t y) { desktop.MoveMouse({104 + x, 123 + y}); }

    std::vector<std::string> entries;
    sim::SimDesktop desktop{{1024, 768}};
    DesktopWatch watch{desktop};
    TForm* form = nullptr;
    TEdit* edit = nullptr;
    TButton* button = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

using Journal = std::vector<std::string>;

TEST_F(FormEventsTest, LeftPressCapturesUntilTheLeftRelease) {
    MoveTo(200, 200);
    desktop.Press(mbLeft);
    EXPECT_EQ(desktop.CaptureWindow(), form->WindowHandle());
    MoveTo(-30, -40);   // outside the window: negative client coordinates
    MoveTo(20, 15);     // over the edit box
    MoveTo(160, 20);    // over the button
    desktop.Press(mbRight);
    desktop.Release(mbRight);
    EXPECT_EQ(desktop.CaptureWindow(), form->WindowHandle());
    MoveTo(1000, 700);
    desktop.Release(mbLeft);
    EXPECT_EQ(desktop.CaptureWindow(), 0u);
    MoveTo(20, 15);  // no capture: the edit box's own
    EXPECT_EQ(entries, (Journal{"move 200,200", "down 0 200,200", "move -30,-40", "move 20,15", "move 160,20",
                                "down 1 160,20", "up 1 160,20", "move 1000,700", "up 0 1000,700"}));
}

TEST_F(FormEventsTest, PressesOnNativeControlsNeverReachTheForm) {
    MoveTo(20, 15);
    desktop.Click();
    MoveTo(160, 20);
    desktop.Click();
    MoveTo(160, 20);
    desktop.Press(mbLeft);
    MoveTo(300, 200);  // released away from the button: no click
    desktop.Release(mbLeft);
    EXPECT_EQ(entries, (Journal{"button click", "move 300,200"}));
    EXPECT_EQ(desktop.FocusedControl(), button->NativeControl());
}

TEST_F(FormEventsTest, EnterAndLeaveComeLeaveFirst) {
    MoveTo(25, 105);
    MoveTo(75, 105);
    MoveTo(300, 200);
    MoveTo(20, 15);  // over the edit box: the form's surface is left
    // The move is handled first; the idle processing after it tells who was left and entered.
    EXPECT_EQ(entries, (Journal{"A move 5,5", "A enter", "B move 5,5", "A leave", "B enter", "move 300,200", "B leave"}));
}

TEST_F(FormEventsTest, OnlyTheCaptureControlHearsEnterAndLeave) {
    // A drag begun on the form crosses both controls: neither hears anything.
    MoveTo(300, 200);
    desktop.Press(mbLeft);
    MoveTo(25, 105);
    MoveTo(75, 105);
    desktop.Release(mbLeft);
    EXPECT_EQ(entries, (Journal{"move 300,200", "down 0 300,200", "move 25,105", "move 75,105", "up 0 75,105"}));
    entries.clear();
    // A press on A captures for A: leaving and coming back reach A alone, and the release
    // outside A clicks nothing.
    MoveTo(300, 200);
    MoveTo(25, 105);
    desktop.Press(mbLeft);
    MoveTo(75, 105);
    MoveTo(25, 105);
    MoveTo(300, 200);
    desktop.Release(mbLeft);
    // B was the control under the pointer when the drag ended, unannounced; it hears the leave.
    EXPECT_EQ(entries, (Journal{"move 300,200", "B leave", "A move 5,5", "A enter", "A move 55,5", "A leave", "A move 5,5",
                                "A enter", "A move 280,100", "A leave"}));
}

// Real desktops report the pointer leaving as an event of its own, with no move after it; the
// library holds it back while a control has the capture and tells it once the capture ends.
TEST_F(FormEventsTest, ALeaveReportedDuringTheCaptureIsToldAfterTheRelease) {
    MoveTo(25, 105);
    desktop.Press(mbLeft);  // A has the capture
    watch.events->HandleMouseLeave();
    watch.events->HandleMouseMove(TShiftState{}, {30, 108});
    watch.events->HandleMouseLeave();
    EXPECT_EQ(entries, (Journal{"A move 5,5", "A enter", "A move 10,8"})) << "still over A while captured";
    watch.events->HandleMouseUp(mbLeft, TShiftState{}, {-5, 108});
    EXPECT_EQ(entries, (Journal{"A move 5,5", "A enter", "A move 10,8", "A leave"}))
        << "the leave held back, told once the capture ended";
    EXPECT_EQ(desktop.CaptureWindow(), 0u);
}

// Where the capture ends decides alone: outside the window, or over a native control, the
// control last under the pointer hears the leave at once; over the surface nothing is told.
TEST_F(FormEventsTest, TheReleasePointDecidesWhetherTheCaptureControlIsLeft) {
    struct Case {
        core::Point release;
        bool leaves;
    };
    for (Case c : {Case{{28, 110}, false}, Case{{20, 15}, true}, Case{{-3, 110}, true}, Case{{500, 110}, true}}) {
        entries.clear();
        MoveTo(300, 200);
        MoveTo(25, 105);
        desktop.Press(mbLeft);
        watch.events->HandleMouseUp(mbLeft, TShiftState{}, c.release);
        const bool left = !entries.empty() && entries.back() == "A leave";
        EXPECT_EQ(left, c.leaves) << "released at " << c.release.x << "," << c.release.y;
        desktop.Release(mbLeft);
    }
}

TEST_F(FormEventsTest, ControlsOwnedElsewhereLoseTheirNativeControlWithTheWindow) {
    TEdit kept(nullptr);
    kept.SetParent(form);
    ASSERT_NE(kept.NativeControl(), 0u);
    const platform::ControlId native = kept.NativeControl();
    // The desktop refuses to drop a window that still has controls; the form takes them first.
    TComponent::Free(form);
    form = nullptr;
    EXPECT_EQ(kept.Parent(), nullptr);
    EXPECT_EQ(kept.NativeControl(), 0u);
    EXPECT_EQ(desktop.FindControl(native), nullptr);
    EXPECT_EQ(desktop.FindWindow(1), nullptr);
}

// Every backend keeps a copy of what it shows; the library hands it only areas inside the
// surface, and the whole surface whenever its size changed.
TEST_F(FormEventsTest, PresentsOnlyInsideTheSurfaceAndAllOfItAfterAResize) {
    watch.presented.clear();
    form->Canvas()->Brush().SetColor(clRed);
    form->Canvas()->FillRect(TRect::FromLTRB(-50, -50, 30, 20));
    form->SetBounds(100, 100, 300, 200);
    form->Canvas()->FillRect(TRect::FromLTRB(280, 150, 900, 900));
    form->Canvas()->FillRect(TRect::FromLTRB(900, 900, 950, 950));  // wholly outside: nothing to show
    form->Canvas()->FillRect(TRect::FromLTRB(280, 150, 900, 900));
    const core::Size resized{300 - 8, 200 - 27};
    // The resized surface is handed over whole when it is made, before the old one goes, so a
    // backend may show it from the library's memory; then each drawing inside it.
    ASSERT_EQ(watch.presented.size(), 4u);
    EXPECT_EQ(watch.presented[0].area, TRect::FromLTRB(0, 0, 30, 20));
    EXPECT_EQ(watch.presented[1].surface, resized);
    EXPECT_EQ(watch.presented[1].area, TRect::FromSize(resized)) << "the first present after a resize covers it all";
    EXPECT_EQ(watch.presented[2].area, TRect::FromLTRB(280, 150, 292, 173));
    EXPECT_EQ(watch.presented[3].area, TRect::FromLTRB(280, 150, 292, 173));
}

TEST_F(FormEventsTest, DoubleClickClicksOnce) {
    MoveTo(25, 105);
    desktop.Click();
    desktop.AdvanceClock(100);
    desktop.Click();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "A click"), 1);
    desktop.AdvanceClock(1000);
    desktop.Click();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "A click"), 2);
}

TEST_F(FormEventsTest, HandlerErrorsAreShownAndTheProgramCarriesOn) {
    form->OnMouseDown = [](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t) { throw Exception("press failed"); };
    MoveTo(300, 200);
    desktop.Press(mbLeft);
    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.MessageBoxes()[0].text, "press failed");
    EXPECT_EQ(desktop.MessageBoxes()[0].caption, "Probe title");
    EXPECT_EQ(desktop.MessageBoxes()[0].icon, platform::MessageIcon::Error);
    // The box took the capture away, which ends the drag as a left release would.
    EXPECT_EQ(desktop.CaptureWindow(), 0u);
    EXPECT_EQ(entries.back(), "up 0 300,200");
    desktop.Release(mbLeft);
    MoveTo(301, 200);
    EXPECT_EQ(entries.back(), "move 301,200");
}

TEST_F(FormEventsTest, ErrorInOnDestroyIsShownAndTheFormStillGoes) {
    form->OnDestroy = [](TObject*) { throw Exception("destroy failed"); };
    DonePlatform();
    ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
    EXPECT_EQ(desktop.MessageBoxes()[0].text, "destroy failed");
    EXPECT_EQ(desktop.MessageBoxes()[0].caption, "Probe title");
    EXPECT_EQ(desktop.FindWindow(1), nullptr);
    InitPlatform();  // for TearDown
}

TEST_F(FormEventsTest, WindowPixelReadsFailOverNativeControlsAndOutside) {
    form->Canvas()->Brush().SetColor(clRed);
    form->Canvas()->FillRect(form->ClientRect());
    EXPECT_EQ(form->Canvas()->Pixels(5, 5), clRed);
    EXPECT_EQ(form->Canvas()->Pixels(20, 15), 0xFFFFFFFFu);   // Edit
    EXPECT_EQ(form->Canvas()->Pixels(160, 20), 0xFFFFFFFFu);  // Button
    EXPECT_EQ(form->Canvas()->Pixels(25, 105), clRed);        // a control drawn on the form
    EXPECT_EQ(form->Canvas()->Pixels(-1, 5), 0xFFFFFFFFu);
    EXPECT_EQ(form->Canvas()->Pixels(form->ClientWidth(), 5), 0xFFFFFFFFu);
    EXPECT_EQ(form->Canvas()->Pixels(5, form->ClientHeight()), 0xFFFFFFFFu);
}

TEST_F(FormEventsTest, OuterSizeIncludesTheFrame) {
    EXPECT_EQ(form->ClientWidth(), 400 - 8);
    EXPECT_EQ(form->ClientHeight(), 300 - 27);
    form->SetClientWidth(200);
    EXPECT_EQ(form->Width(), 208);
}

}  // namespace
