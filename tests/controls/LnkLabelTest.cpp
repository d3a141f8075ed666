/*
 * Drives a link label on a simulated desktop and checks what a user or the form reader would see
 * of it. The fixtures build on each other: the first sets the backend and starts the platform, the
 * next creates and shows the program's window, and the parameterised one puts labels with other
 * owners on it. Mouse input goes in through the desktop; results come back from the label's font,
 * the form's canvas, the recorded shell calls and message boxes, and the last requested pointer
 * shape. The tests at the end create labels without a desktop, to check their starting values,
 * published properties and the text they are written as.
 */
#include "controls/LnkLabel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/ForwardingBackend.h"
#include "platform/graphics/BitmapFont.h"
#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/streaming/FormLoader.h"
#include "platform/components/TApplication.h"
#include "platform/sim/SimDesktop.h"
#include "ui/Unit1.h"

namespace {

using Shell = sim::SimDesktop::ShellCall;

// The simulated desktop, watched for the pointer shape the window asked for last.
class PointerShapeWatch : public platform::ForwardingBackend {
public:
    explicit PointerShapeWatch(platform::Backend& desktop) : ForwardingBackend(desktop) {}
    // The request is noted before it is passed on, so the desktop behaves just as it would without
    // the watch.
    void SetPointerShape(platform::WindowId window, TCursor cursor) override {
        pointerShape = cursor;
        ForwardingBackend::SetPointerShape(window, cursor);
    }
    // Empty until the first request, so comparing it with any shape fails if the window never
    // asked for one.
    std::optional<TCursor> pointerShape;
};

// The first pixel of a label's caption that its glyphs ink, and one of its first cell that they
// do not, both in the parent's client coordinates.
TPoint InkedPixel(const TControl& label) {
    // Scans the 6 by 11 glyph cell row by row, so the result is the leftmost inked pixel of the
    // topmost inked row. The cell is taken to start at the label's top left corner. An empty
    // caption makes at(0) throw.
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 6; ++x)
            if (platform::GlyphInks(label.Caption().at(0), {x, y})) return {label.Left() + x, label.Top() + y};
    // This marks the test as failed but does not leave the function, so a point still has to be
    // returned.
    ADD_FAILURE() << "the caption's first glyph has no ink";
    return {};
}
TPoint BarePixel(const TControl& label) {
    // The cell's corner is simply taken to be bare; the check reports a caption whose first glyph
    // inks it.
    EXPECT_FALSE(platform::GlyphInks(label.Caption().at(0), {0, 0}));
    return {label.Left(), label.Top()};
}

// A program on the simulated desktop: the platform up, a backend set, the title the program sets.
class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        // The watch is installed rather than the desktop itself, so that pointer requests pass
        // through it on their way.
        platform::SetCurrentBackend(&pointer);
        InitPlatform();
        // The owner test expects this title as the caption of the error box.
        Application->SetTitle("Pixelmoth");
    }
    ~DesktopTest() override {
        // The window goes first, while the application object it reports to on its way out is
        // still whole; DonePlatform would destroy it from inside the application's destructor.
        TComponent::Free(Application->MainForm());
        DonePlatform();
        // The pointer is global and outlives the test, while the form it named has just been
        // freed.
        Form1 = nullptr;
        // Runs while both members still exist, since members are destroyed only after the
        // destructor's body. The platform is thus never left with a backend that is gone.
        platform::SetCurrentBackend(nullptr);
    }

    // The simulated mouse moves in screen coordinates, so the client point is converted through
    // the form's window first.
    void MoveTo(const TCustomForm& form, TPoint client) {
        desktop.MoveMouse(desktop.ClientToScreen(form.WindowHandle(), client));
    }
    // A full click, then enough time that the next one is not taken for its second half.
    void ClickAt(const TCustomForm& form, TPoint client) {
        MoveTo(form, client);
        desktop.Click();
        // One millisecond beyond the double-click time is enough to keep two calls in a row apart.
        desktop.AdvanceClock(sim::SimDesktop::kDoubleClickMs + 1);
    }

    // Must stay declared before the watch, which keeps a reference to it: members are built in
    // this order and destroyed in the reverse one.
    sim::SimDesktop desktop;
    PointerShapeWatch pointer{desktop};
};

// The program's own window with LnkLabel1 as its description makes it.
class LnkLabel1Test : public DesktopTest {
protected:
    // On the window's surface, beside the controls of the top band.
    static constexpr TPoint kOnWindow{450, 20};
    // On the preview, where a drag of the window begins.
    static constexpr TPoint kOnPreview{150, 100};

    LnkLabel1Test() {
        Application->CreateForm(Form1);
        Application->ShowMainForm();
        label = Form1->LnkLabel1;
    }
    // Fatal assertions cannot be used in a constructor, so the checks are made here, where a
    // failure also keeps the test body from running.
    void SetUp() override {
        ASSERT_NE(Form1, nullptr);
        ASSERT_NE(label, nullptr);
        // An inked pixel serves twice: as the place the pointer goes to and as the place where the
        // text colour can be read back.
        onLabel = InkedPixel(*label);
    }

    void Enter() { MoveTo(*Form1, onLabel); }
    void Leave() { MoveTo(*Form1, kOnWindow); }
    void ClickLabel() { ClickAt(*Form1, onLabel); }
    // Reads the form's canvas, not the label's font, so it tells whether a colour change was
    // really painted.
    TColor ShownAt(TPoint p) { return Form1->Canvas()->Pixels(p.x, p.y); }
    // The one record a click on this label should leave, with the form's window as parent and no
    // parameters or directory.
    Shell LinkOpened() const { return {Form1->WindowHandle(), "OPEN", "https://tamsenholt.example/", "", "", 5}; }

    TLnkLabel* label = nullptr;
    TPoint onLabel;
};

// The size is compared first, because the loop alone would pass on an empty list. A count of 0
// therefore states that nothing was opened. The fatal check leaves only this helper; the calling
// test goes on.
void ExpectShellCalls(const std::vector<Shell>& calls, std::size_t count, const Shell& each) {
    ASSERT_EQ(calls.size(), count);
    for (const Shell& call : calls) {
        EXPECT_EQ(call.parent, each.parent);
        EXPECT_EQ(call.verb, each.verb);
        EXPECT_EQ(call.file, each.file);
        EXPECT_EQ(call.parameters, each.parameters);
        EXPECT_EQ(call.directory, each.directory);
        EXPECT_EQ(call.showCommand, each.showCommand);
    }
}

TEST_F(LnkLabel1Test, StandsFirstOnTheWindowSizedToItsCaption) {
    EXPECT_EQ(Form1->Components(0), label);
    EXPECT_EQ(label->Parent(), Form1);
    // The caption has 18 characters of 6 pixels each, which gives the width of 108.
    EXPECT_EQ(label->BoundsRect(), TRect::FromLTRB(224, 16, 224 + 108, 16 + 13));
    EXPECT_EQ(label->Caption(), "author: Tamsenholt");
    EXPECT_EQ(label->Link(), "https://tamsenholt.example/");
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(label->Cursor(), crHandPoint);
}

TEST_F(LnkLabel1Test, FollowsTheColourStatesAndOpensItsLinkOnEveryClick) {
    enum class Act { Enter, Leave, Click };
    // One act and the state expected after it. The leave colour is what the font will take when
    // the pointer next goes away, and the number of links opened is a running total, because the
    // desktop keeps its calls for the whole test.
    struct Step {
        Act act;
        TColor fontColour;
        TColor leaveColour;
        std::size_t linksOpened;
    };
    // Up to the first click the label alternates between red and blue. That click (step 3) makes
    // the leave colour navy, but the font stays red while the pointer is on the label and turns
    // navy at step 4. Step 7 clicks from outside: ClickAt moves the pointer first, so the label
    // goes through an enter as well and is red again.
    const Step steps[] = {
        {Act::Enter, clRed, clBlue, 0},  {Act::Leave, clBlue, clBlue, 0}, {Act::Enter, clRed, clBlue, 0},
        {Act::Click, clRed, clNavy, 1},  {Act::Leave, clNavy, clNavy, 1}, {Act::Enter, clRed, clNavy, 1},
        {Act::Leave, clNavy, clNavy, 1}, {Act::Click, clRed, clNavy, 2},  {Act::Leave, clNavy, clNavy, 2},
    };
    // A system colour has to be resolved to a real one before it can be compared with a pixel.
    const TColor windowBackground = ResolveColor(clBtnFace).bits;

    EXPECT_EQ(label->Font()->Color(), clBlue) << "fresh: the description's colour";
    EXPECT_EQ(ShownAt(onLabel), clBlue);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.act) {
            case Act::Enter: Enter(); break;
            case Act::Leave: Leave(); break;
            case Act::Click: ClickLabel(); break;
        }
        EXPECT_EQ(label->Font()->Color(), step.fontColour);
        EXPECT_EQ(label->LeaveFontColor(), step.leaveColour);
        // The window shows it: a glyph pixel reads the text colour, the rest of the label the window.
        EXPECT_EQ(ShownAt(onLabel), step.fontColour);
        EXPECT_EQ(ShownAt(BarePixel(*label)), windowBackground);
        ExpectShellCalls(desktop.ShellCalls(), step.linksOpened, LinkOpened());
    }
    EXPECT_TRUE(desktop.MessageBoxes().empty());
}

TEST_F(LnkLabel1Test, WrittenValuesWaitForTheNextEnterLeaveOrClick) {
    // Leaves the pointer on the label, with the font red and the leave colour already navy.
    ClickLabel();
    label->SetVisitedColor(clGreen);
    label->SetEnterFontColor(clLime);
    EXPECT_EQ(label->Font()->Color(), clRed) << "nothing is redrawn on a write";
    EXPECT_EQ(ShownAt(onLabel), clRed);
    // The click above copied navy into the leave colour before the visited colour was written, so
    // leaving still shows navy.
    Leave();
    EXPECT_EQ(label->Font()->Color(), clNavy) << "the new visited colour waits for a click";
    Enter();
    EXPECT_EQ(label->Font()->Color(), clLime);
    // Only this second click copies the green into the leave colour, which the next leave then
    // shows.
    ClickLabel();
    EXPECT_EQ(label->LeaveFontColor(), clGreen);
    Leave();
    EXPECT_EQ(label->Font()->Color(), clGreen);
    EXPECT_EQ(ShownAt(onLabel), clGreen);
}

TEST_F(LnkLabel1Test, PressOnTheLabelReleasedOutsideOpensNothing) {
    Enter();
    desktop.Press(mbLeft);
    // The label holds the mouse, so it still hears of leaving and coming back.
    Leave();
    EXPECT_EQ(label->Font()->Color(), clBlue);
    Enter();
    EXPECT_EQ(label->Font()->Color(), clRed);
    // The pointer is off the label when the button comes up, so the press never becomes a click:
    // no link is opened and the leave colour is not replaced by the visited one.
    Leave();
    desktop.Release(mbLeft);
    EXPECT_TRUE(desktop.ShellCalls().empty());
    EXPECT_EQ(label->LeaveFontColor(), clBlue);
    EXPECT_EQ(label->Font()->Color(), clBlue);
}

TEST_F(LnkLabel1Test, DragBegunOnTheWindowCrossesTheLabelUnnoticed) {
    MoveTo(*Form1, kOnPreview);
    // The press lands on the preview, not on the label, so the label gets no enter while the
    // button is held and its font stays blue.
    desktop.Press(mbLeft);
    MoveTo(*Form1, onLabel);
    EXPECT_EQ(label->Font()->Color(), clBlue);
    // The readout is written red, green, blue, so pure blue ends in FF.
    EXPECT_EQ(Form1->Edit1->Text(), "#0000FF") << "the readout shows the label's blue glyph pixel";
    EXPECT_EQ(pointer.pointerShape, crDefault) << "a drag keeps the pointer it began with";
    MoveTo(*Form1, kOnWindow);
    desktop.Release(mbLeft);
    EXPECT_EQ(label->Font()->Color(), clBlue);
    EXPECT_TRUE(desktop.ShellCalls().empty());
}

TEST_F(LnkLabel1Test, DoubleClickOpensTheLinkOnce) {
    Enter();
    // Unlike ClickAt, these clicks leave the clock alone, so the second falls within the
    // double-click time and must not open the link again.
    desktop.Click();
    desktop.Click();
    ExpectShellCalls(desktop.ShellCalls(), 1, LinkOpened());
}

// The link still opens, which shows that the click did arrive and that the label answers it
// without calling the attached handler.
TEST_F(LnkLabel1Test, OnClickAttachedFromCodeIsNeverCalled) {
    int calls = 0;
    label->OnClick = [&](TObject*) { ++calls; };
    ClickLabel();
    EXPECT_EQ(calls, 0);
    ExpectShellCalls(desktop.ShellCalls(), 1, LinkOpened());
}

TEST_F(LnkLabel1Test, PointerShowsTheHandOverTheLabel) {
    Enter();
    EXPECT_EQ(pointer.pointerShape, crHandPoint);
    Leave();
    EXPECT_EQ(pointer.pointerShape, crDefault);
}

TEST_F(LnkLabel1Test, WrittenBackWithItsPropertiesInThePlatformsOrder) {
    const std::string written = DescriptionWriter::Write(*Form1);
    // The label's block as it stands inside the form's text, hence the two leading spaces. It is
    // searched for as one piece, so a missing, extra or reordered property makes the search fail.
    const std::string expected =
        "  object LnkLabel1: TLnkLabel\n"
        "    Left = 224\n"
        "    Top = 16\n"
        "    Width = 108\n"
        "    Height = 13\n"
        "    Cursor = crHandPoint\n"
        "    Font.Charset = DEFAULT_CHARSET\n"
        "    Font.Color = clBlue\n"
        "    Font.Height = -11\n"
        "    Font.Name = 'MS Sans Serif'\n"
        "    Font.Style = [fsUnderline]\n"
        "    Caption = 'author: Tamsenholt'\n"
        "    Transparent = True\n"
        "    Link = 'https://tamsenholt.example/'\n"
        "    EnterFontColor = clRed\n"
        "    LeaveFontColor = clBlue\n"
        "    VisitedColor = clNavy\n"
        "  end\n";
    const std::size_t at = written.find(expected);
    ASSERT_NE(at, std::string::npos) << written;
    EXPECT_LT(at, written.find("object Edit1: TEdit")) << "the first child of the window";
}

// A label whose owner is something other than a form, or nothing at all, on the program's window.
struct OwnerCase {
    // Becomes part of the test's name, where only letters, digits and underscores may stand.
    const char* name;
    bool ownedByAComponent;
};

// Lets the test framework print the case by name instead of as raw bytes.
void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from the framework's Test class, so the parameter comes in through
// the interface class rather than through TestWithParam, which would bring in a second Test base.
class LnkLabelOwnerTest : public LnkLabel1Test, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(LnkLabelOwnerTest, ClickOpensNothingAndKeepsTheColours) {
    // The form owns the holder and the holder owns the label, so both go when the fixture frees
    // the form.
    TComponent* holder = GetParam().ownedByAComponent ? new TComponent(Form1) : nullptr;
    // Frees the label only in the case without an owner and otherwise stays empty, so the label is
    // not freed twice. It runs at the end of the test body, while the form that is the label's
    // parent still exists.
    std::unique_ptr<TLnkLabel, void (*)(TLnkLabel*)> orphan(nullptr, [](TLnkLabel* l) { TComponent::Free(l); });
    TLnkLabel* other = new TLnkLabel(holder);
    if (holder == nullptr) orphan.reset(other);
    other->SetParent(Form1);
    // Clear of LnkLabel1, which ends at 224 + 108 = 332. No size is given here; the label takes
    // its size from the caption.
    other->SetBounds(400, 16, 0, 0);
    other->SetCaption("other");
    other->SetLink("https://elsewhere.example/");
    // A label made in code starts with all three colours black, so they are set by hand to make
    // each state distinguishable.
    other->SetEnterFontColor(clRed);
    other->SetLeaveFontColor(clBlue);
    other->SetVisitedColor(clNavy);

    ClickAt(*Form1, InkedPixel(*other));

    EXPECT_TRUE(desktop.ShellCalls().empty());
    // The pointer entered, so the font is red, but the click broke off before the visited colour
    // was copied into the leave colour.
    EXPECT_EQ(other->LeaveFontColor(), clBlue);
    EXPECT_EQ(other->Font()->Color(), clRed);
    if (GetParam().ownedByAComponent) {
        // A component that is not a form fails the cast to one, and the error reaches the user as
        // a message box. A missing owner ends the click silently instead. The size check is fatal
        // because the next line reads the first box.
        ASSERT_EQ(desktop.MessageBoxes().size(), 1u);
        const auto& box = desktop.MessageBoxes()[0];
        EXPECT_EQ(box.text, "Invalid class typecast");
        EXPECT_EQ(box.caption, "Pixelmoth");
        EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    } else {
        EXPECT_TRUE(desktop.MessageBoxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, LnkLabelOwnerTest,
                         ::testing::Values(OwnerCase{"component_not_a_form", true}, OwnerCase{"no_owner", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window whose description gives its label nothing but a place and a caption.
class TBareForm : public TForm {
public:
    TLnkLabel* Label1 = nullptr;

    explicit TBareForm(TComponent* owner) : TForm(owner) {
        // The name has to be tied to the field before the description is read, since the reading
        // is what fills the field.
        PublishField("Label1", Label1);
        // The description names the label's class only as text, so the class must be registered
        // before the reader meets it.
        ClassRegistry::Global().Register(TLnkLabel::StaticClassInfo());
        ReadDescription(
            "object BareForm: TBareForm\n"
            "  ClientWidth = 200\n"
            "  ClientHeight = 60\n"
            "  object Label1: TLnkLabel\n"
            "    Left = 20\n"
            "    Top = 20\n"
            "    Caption = 'bare link'\n"
            "  end\n"
            "end\n");
    }
    static const ClassInfo& StaticClassInfo() {
        // Built on first use, and linked to TForm's entry so that what the form class publishes is
        // found through it.
        static const ClassInfo info{"TBareForm", &TForm::StaticClassInfo(), {}, {}};
        return info;
    }
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

TEST_F(DesktopTest, LabelReadWithoutLinkOrColoursGoesBlackAndOpensAnEmptyFile) {
    TBareForm* form = nullptr;
    Application->CreateForm(form);
    Application->ShowMainForm();
    ASSERT_NE(form, nullptr);
    TLnkLabel* label = form->Label1;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Link(), "");
    EXPECT_EQ(label->Font()->Color(), clWindowText) << "the window's font until the pointer comes";

    const TPoint glyph = InkedPixel(*label);
    MoveTo(*form, glyph);
    // Entering applies the enter colour even though the description never set it, so its starting
    // value, black, replaces the window's text colour.
    EXPECT_EQ(label->Font()->Color(), clBlack);
    EXPECT_EQ(form->Canvas()->Pixels(glyph.x, glyph.y), clBlack);
    ClickAt(*form, glyph);
    // An empty link is not held back: the shell is still called, with an empty file name.
    ExpectShellCalls(desktop.ShellCalls(), 1, {form->WindowHandle(), "OPEN", "", "", "", 5});
    EXPECT_EQ(label->LeaveFontColor(), clBlack);
    // Outside the label, whose 9 characters of 6 pixels reach from 20 to 74.
    MoveTo(*form, {150, 50});
    EXPECT_EQ(label->Font()->Color(), clBlack);
}

TEST(LnkLabelCreateTest, DesignStateAloneGetsTheReadyMadeLink) {
    TComponent designer(nullptr);
    // Has to come before the label is created, because the label takes its starting values in its
    // constructor, depending on the owner's state.
    designer.SetDesigning(true);
    auto* designed = new TLnkLabel(&designer);
    EXPECT_EQ(designed->Font()->Color(), clBlue);
    EXPECT_EQ(designed->Font()->Style(), (TFontStyles{fsUnderline}));
    EXPECT_EQ(designed->Cursor(), crHandPoint);
    EXPECT_EQ(designed->Link(), "mailto:tamsenholt@example.org");
    EXPECT_TRUE(designed->Transparent());
    EXPECT_EQ(designed->EnterFontColor(), clRed);
    EXPECT_EQ(designed->LeaveFontColor(), clBlue);
    EXPECT_EQ(designed->VisitedColor(), clNavy);

    TComponent running(nullptr);
    // The same constructor under an owner that is not being designed leaves font, pointer, link
    // and colours at their plain defaults.
    auto* plain = new TLnkLabel(&running);
    EXPECT_EQ(*plain->Font(), TFont());
    EXPECT_EQ(plain->Cursor(), crDefault);
    EXPECT_EQ(plain->Link(), "");
    EXPECT_FALSE(plain->Transparent());
    EXPECT_EQ(plain->EnterFontColor(), clBlack);
    EXPECT_EQ(plain->LeaveFontColor(), clBlack);
    EXPECT_EQ(plain->VisitedColor(), clBlack);
}

TEST(LnkLabelClassTest, PublishesNineteenPropertiesInThePlatformsOrderAndNoEvents) {
    std::vector<std::string> names;
    // Inherited properties are included; the label's own four come last. Comparing the whole list
    // also catches a published event.
    for (const PropertyInfo* p : TLnkLabel::StaticClassInfo().AllProperties()) names.push_back(p->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Font",
                                               "Caption", "Enabled", "ParentShowHint", "ShowHint", "Transparent", "Visible",
                                               "Link", "EnterFontColor", "LeaveFontColor", "VisitedColor"}));
}

// The names a description of a lone label sets, in order.
std::vector<std::string> WrittenNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    // Property lines are indented by two spaces. In "  Left = 0" the separator is found at 6, so
    // four characters from position 2 give "Left". Lines without a separator, such as the object
    // and end lines, are passed over.
    for (std::string line; std::getline(lines, line);)
        if (auto equals = line.find(" = "); equals != std::string::npos) names.push_back(line.substr(2, equals - 2));
    return names;
}

struct StorageCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(TLnkLabel&);
    std::vector<std::string> written;
};

void PrintTo(const StorageCase& c, std::ostream* os) { *os << c.name; }

class LnkLabelStorageTest : public ::testing::TestWithParam<StorageCase> {};

TEST_P(LnkLabelStorageTest, WritesWhatItsStorageRulesAskAndReadsItBack) {
    TLnkLabel label(nullptr);
    label.SetName("Label9");
    label.SetCaption("x");
    GetParam().change(label);
    const std::string text = DescriptionWriter::Write(label);
    EXPECT_EQ(WrittenNames(text), GetParam().written) << text;

    TLnkLabel reread(nullptr);
    FormLoader().Load(text, reread);
    // Compares the two texts, so the values are covered too; the list of names above says nothing
    // about them.
    EXPECT_EQ(DescriptionWriter::Write(reread), text);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LnkLabelStorageTest,
    ::testing::Values(
        StorageCase{"defaults",
                    [](TLnkLabel&) {},
                    {"Left", "Top", "Width", "Height", "Caption", "Link", "EnterFontColor", "LeaveFontColor", "VisitedColor"}},
        StorageCase{"every_property_changed",
                    [](TLnkLabel& l) {
                        l.SetTag(7);
                        l.SetCursor(crHandPoint);
                        l.SetHint("tip");
                        // One changed font property is enough to have all five Font lines written.
                        l.Font()->SetColor(clMaroon);
                        l.SetEnabled(false);
                        // Also switches ParentShowHint off, which is why that name is expected
                        // although it is not set here.
                        l.SetShowHint(true);
                        l.SetTransparent(true);
                        l.SetVisible(false);
                        l.SetLink("mailto:someone@example.org");
                        l.SetEnterFontColor(clRed);
                        l.SetLeaveFontColor(0xFF000005);
                        l.SetVisitedColor(0x123456);
                    },
                    {"Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Font.Charset", "Font.Color", "Font.Height",
                     "Font.Name", "Font.Style", "Caption", "Enabled", "ParentShowHint", "ShowHint", "Transparent", "Visible",
                     "Link", "EnterFontColor", "LeaveFontColor", "VisitedColor"}},
        StorageCase{"hint_shown_as_the_parent_says",
                    [](TLnkLabel& l) {
                        // The order matters: setting ShowHint switches ParentShowHint off, and the
                        // next call switches it back on. With the parent deciding, neither of the
                        // two is written.
                        l.SetShowHint(true);
                        l.SetParentShowHint(true);
                    },
                    {"Left", "Top", "Width", "Height", "Caption", "Link", "EnterFontColor", "LeaveFontColor", "VisitedColor"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
