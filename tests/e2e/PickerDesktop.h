#pragma once

// A desktop the picker's shared end-to-end cases run on (PickerCases.h). One implementation per
// kind of desktop (XvfbDesktop here, SwayPickerDesktop in tests/wayland, WineDesktop in
// tests/wine), each listed in its test program as a table of DesktopCase rows:
//
//   INSTANTIATE_TEST_SUITE_P(Sway, Picker, ::testing::ValuesIn(SwayDesktops()), DesktopCaseName);
//
// Positions are screen pixels in the device pixels the program captures; buttons count as X
// does (1 left, 3 right). A member that cannot do its part throws, and the case fails with what
// it says. Every wait inside a member ends on the event it waits for and gives up only after a
// deadline generous enough for a loaded machine.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "PickerControls.h"
#include "Picture.h"
#include "core/Geometry.h"

namespace e2e {

class PickerDesktop {
public:
    virtual ~PickerDesktop() = default;

    // The screen the program captures.
    virtual core::Size ScreenSize() const = 0;
    // Puts `picture` (ScreenSize()) on the screen before the program starts, and returns the
    // screen as the program's capture will find it: `picture`, with whatever the desktop draws
    // over it where nothing of the cases looks (a parked pointer in the last column or row the
    // preview never reads).
    virtual Picture ShowPicture(const Picture& picture) = 0;
    // Starts the program and returns once its main window is on the screen.
    virtual void StartProgram() = 0;
    // Asks the main window to close as its close box does: the program's exit code, or -1 when it
    // is still running after a while.
    virtual int CloseProgram() = 0;
    // The main window's client area on the screen, as the desktop has it now.
    virtual core::Rect ClientRect() = 0;

    // The pointer, as a user's hand moves it. Each returns once the desktop took the input, which
    // may reach the program later.
    // The pointer reaches only screen positions whose coordinates are multiples of this step: a
    // desktop that puts the pointer on whole logical pixels of a scaled output says its scale. The
    // cases pick and drag on that grid.
    virtual int PointerStep() const { return 1; }
    virtual void MoveTo(core::Point screen) = 0;
    virtual void Press(int button) = 0;
    virtual void Release(int button) = 0;
    // Ends a gesture: the pointer goes where no picture a case checks can show it, and the input
    // so far reaches the program.
    virtual void Settle() = 0;

    // The readout as a user copies it: a click into the box, select all, copy; the text copied,
    // or a description of what was found instead. Built from the members here unless a desktop
    // has a surer way.
    virtual std::string CopyReadout() {
        const core::Rect client = ClientRect();
        MoveTo({client.left + kEditCentre.x, client.top + kEditCentre.y});
        Press(1);
        Release(1);
        Settle();
        return CopyFocusedText();
    }
    // Select all and copy, sent to whichever control has the keyboard focus, clicking nothing.
    virtual std::string CopyFocusedText() = 0;
    // The primary selection where the desktop has one.
    virtual std::optional<std::string> PrimarySelection() { return std::nullopt; }

    // What the screen shows now, as a tool independent of the program reads it.
    virtual Picture Screenshot() = 0;
    // The file where the stand-in URL opener the program finds records its calls
    // (StandInOpener.h).
    virtual std::string OpenerRecord() const = 0;
};

// One row of a desktop table: the name the cases carry after a slash, and how to make that
// desktop, fresh for every case.
struct DesktopCase {
    std::string name;
    std::function<std::unique_ptr<PickerDesktop>()> make;
};

inline void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.name; }
inline std::string DesktopCaseName(const ::testing::TestParamInfo<DesktopCase>& info) { return info.param.name; }

}  // namespace e2e
