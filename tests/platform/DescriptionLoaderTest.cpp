/*
 * Loads textual form descriptions through FormLoader into a TTestForm, then compares the finished
 * form, or the text of the error, with what is expected. The successful cases share kForm and go
 * through Load, where the registry resolves class names while the form creates the children and
 * supplies handlers and fields. Broken descriptions go through LoadError, which turns an
 * EReadError into a string that is searched for the line and the cause. Each test builds its own
 * form, so bindings and recorded notifications do not carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/streaming/FormLoader.h"
#include "tests/platform/DescriptionTestComponents.h"

using namespace description_test;

namespace {

constexpr const char* kForm = R"(object Form1: TTestForm
  Left = 202
  Caption = 'Pixelmoth'
  Font.Color = clNavy
  Font.Style = [fsUnderline]
  OnCreate = FormCreate
  object Link1: TTestLink
    Cursor = crHandPoint
    Link = 'http://example.org/'
  end
  object Button1: TTestButton
    Left = 8
    Kind = tkCancel
    Options = [opSecond]
    OnClick = ButtonClick
    OnMouseDown = FormMouseDown
  end
  object Spare: TTestButton
  end
end
)";

// The loader lives for this one call, while the registry is a function-local static shared by all
// calls.
void Load(TTestForm& form, const std::string& text) { FormLoader(TestRegistry()).Load(text, form); }

// Only EReadError is turned into text; another exception type escapes and fails the calling test.
// If loading succeeds, the result is "no error", which contains none of the expected messages, so
// a description that is wrongly accepted also fails its test.
std::string LoadError(const std::string& text) {
    TTestForm form;
    try {
        Load(form, text);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(FormLoader, SetsRootPropertiesAndCreatesOwnedNamedChildrenInOrder) {
    TTestForm form;
    Load(form, kForm);

    EXPECT_EQ(form.Name(), "Form1");
    EXPECT_EQ(form.left, 202);
    EXPECT_EQ(form.caption, "Pixelmoth");
    EXPECT_EQ(form.font.color, clNavy);
    EXPECT_EQ(form.font.style, static_cast<std::uint8_t>(fsUnderline));

    // A fatal assertion, because the lines below index the components and would go out of range
    // with fewer than three.
    ASSERT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(0)->Name(), "Link1");
    EXPECT_EQ(form.Components(1)->Name(), "Button1");
    EXPECT_EQ(form.Components(2)->Name(), "Spare");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form.Components(i)->Owner(), &form);

    // Published fields of those names point at the new components; "Spare" has none.
    EXPECT_EQ(form.Link1, form.Components(0));
    EXPECT_EQ(form.Button1, form.Components(1));
    EXPECT_EQ(form.Link1->cursor, crHandPoint);
    EXPECT_EQ(form.Link1->link, "http://example.org/");
    EXPECT_EQ(form.Button1->kind, tkCancel);
    // Options is a bit mask in which opSecond has the value 2, so [opSecond] alone gives 2; with
    // opFirst, which is 1, it would be 3.
    EXPECT_EQ(form.Button1->options, 2);
    EXPECT_EQ(form.Button1->left, 8);
}

TEST(FormLoader, BindsHandlersByNameToTheRootsMethods) {
    TTestForm form;
    Load(form, kForm);

    // The handler is checked before it is called, since calling an unbound event on the next line
    // would break the test instead of reporting a failure.
    ASSERT_TRUE(form.onCreate);
    form.onCreate(&form);
    EXPECT_EQ(form.created, 1);

    ASSERT_TRUE(form.Button1->onClick);
    // The form's ButtonClick stores the sender it is given, so passing the button and reading
    // lastClickSender shows that the event reached this form's method.
    form.Button1->onClick(form.Button1);
    EXPECT_EQ(form.lastClickSender, form.Button1);
    EXPECT_TRUE(form.Button1->onMouseDown);
    EXPECT_EQ(form.Button1->BoundMethodName("OnClick"), "ButtonClick");

    // Spare has no field on the form, so it is reached by index and cast to its class. Its
    // description names no OnClick, and the event must stay empty even though Button1, of the same
    // class, has one.
    auto* spare = dynamic_cast<TTestButton*>(form.Components(2));
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(spare->onClick);
}

// TTestForm::Loaded adds a "still loading" entry for a child whose csLoading flag is set, so
// comparing the complete list also proves that no child was left in that state. The first entry
// begins with a space because the form's name is still empty when loading starts.
TEST(FormLoader, KeepsEveryComponentLoadingUntilTheWholeDescriptionIsRead) {
    TTestForm form;
    Load(form, kForm);
    // The root enters the loading state before its name is set, and is told Loaded() only once
    // every component has left it.
    EXPECT_EQ(form.notifications, (std::vector<std::string>{" loading", "Form1 loaded state off", "Form1 Loaded"}));
    EXPECT_FALSE(form.ComponentState().Contains(csLoading));
}

TEST(FormLoader, AFailedReadLeavesTheLoadingStateWithoutLoaded) {
    TTestForm form;
    // Button1 is created before its Kind is read, and tkNone is not among the names of that
    // enumeration. The failure therefore comes with the form and one child both in the loading
    // state.
    EXPECT_THROW(Load(form, "object Form1: TTestForm\n  object Button1: TTestButton\n    Kind = tkNone\n  end\nend\n"), EReadError);
    EXPECT_EQ(form.notifications, (std::vector<std::string>{" loading", "Form1 loaded state off"}));
    // The child made before the failure stays owned by the form; it is not removed, but it must
    // have left the loading state too.
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_FALSE(form.Components(0)->ComponentState().Contains(csLoading));
}

TEST(FormLoader, RefusesAHandlerOfAnotherEventType) {
    // OnCreate holds a TNotifyEvent, while the form registers FormMouseDown as a TMouseEvent. The
    // name is found, so the message has to report the type and not an unknown method.
    std::string message = LoadError("object Form1: TTestForm\n  OnCreate = FormMouseDown\nend\n");
    EXPECT_NE(message.find("line 2: property 'OnCreate' of TTestForm: method 'FormMouseDown' is a TMouseEvent, not a TNotifyEvent"),
              std::string::npos)
        << message;
}

// Each kind of fault names its line and what was wrong.
struct BrokenDescription {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it,
    // the report would show the raw bytes of the three pointers.
    friend void PrintTo(const BrokenDescription& d, std::ostream* os) { *os << d.expected; }
};

class FormLoaderErrors : public testing::TestWithParam<BrokenDescription> {};

TEST_P(FormLoaderErrors, NameTheLineAndTheFault) {
    // The row's text is loaded into a fresh form, and the expected text need only occur somewhere
    // in the message, so wording around it may change.
    std::string message = LoadError(GetParam().text);
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << "message: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FormLoaderErrors,
    testing::Values(
        BrokenDescription{"UnknownClass", "object Form1: TTestForm\n  object Edit1: TEditt\n  end\nend", "line 2: unknown class 'TEditt'"},
        BrokenDescription{"AbstractClass", "object Form1: TTestForm\n  object B: TTestBase\n  end\nend", "line 2: cannot create TTestBase"},
        BrokenDescription{"UnknownProperty", "object Form1: TTestForm\n  object Button1: TTestButton\n    Widht = 3\n  end\nend",
                          "line 3: unknown property 'Widht' of TTestButton"},
        BrokenDescription{"UnknownSubProperty", "object Form1: TTestForm\n  Font.Colour = clRed\nend", "line 2: unknown property 'Font.Colour' of TTestForm"},
        BrokenDescription{"PropertyOfAnInteger", "object Form1: TTestForm\n  Left.Top = 1\nend", "line 2: unknown property 'Left.Top' of TTestForm"},
        BrokenDescription{"ValueForAnObject", "object Form1: TTestForm\n  Font = 1\nend", "line 2: property 'Font' of TTestForm is an object"},
        BrokenDescription{"StringForAnInteger", "object Form1: TTestForm\n\n  Left = 'ten'\nend",
                          "line 3: property 'Left' of TTestForm: expected an integer, not the string 'ten'"},
        BrokenDescription{"IntegerOutOfRange", "object Form1: TTestForm\n  Left = 2147483648\nend", "line 2: property 'Left' of TTestForm: value 2147483648 is out of range"},
        BrokenDescription{"SmallIntegerOutOfRange", "object Form1: TTestForm\n  object Button1: TTestButton\n    Short = 40000\n  end\nend",
                          "line 3: property 'Short' of TTestButton: value 40000 is out of range (-32768 to 32767)"},
        BrokenDescription{"UnknownEnumValue", "object Form1: TTestForm\n  object Button1: TTestButton\n    Kind = tkNone\n  end\nend",
                          "line 3: property 'Kind' of TTestButton: unknown value 'tkNone' (expected one of tkPlain, tkDefault, tkCancel)"},
        BrokenDescription{"UnknownSetElement", "object Form1: TTestForm\n  object Button1: TTestButton\n    Options = [opThird]\n  end\nend",
                          "line 3: property 'Options' of TTestButton: unknown set element 'opThird'"},
        BrokenDescription{"UnknownColour", "object Form1: TTestForm\n  Color = clPink\nend", "line 2: property 'Color' of TTestForm: unknown value 'clPink'"},
        BrokenDescription{"UnknownCursor", "object Form1: TTestForm\n  Cursor = crHand\nend", "line 2: property 'Cursor' of TTestForm: unknown value 'crHand'"},
        BrokenDescription{"ColourOutOfRange", "object Form1: TTestForm\n  Color = 4294967296\nend", "line 2: property 'Color' of TTestForm: value 4294967296 is out of range"},
        BrokenDescription{"NotABoolean", "object Form1: TTestForm\n  object Link1: TTestLink\n    Enabled = Yes\n  end\nend",
                          "line 3: property 'Enabled' of TTestLink: expected True or False, not 'Yes'"},
        BrokenDescription{"UnknownMethod", "object Form1: TTestForm\n  OnCreate = FormKreate\nend", "line 2: property 'OnCreate' of TTestForm: unknown method 'FormKreate'"},
        BrokenDescription{"StringForAMethod", "object Form1: TTestForm\n  OnCreate = 'FormCreate'\nend", "line 2: property 'OnCreate' of TTestForm: expected a method name"},
        BrokenDescription{"StringForBinaryData", "object Form1: TTestForm\n  object Button1: TTestButton\n    Data = 'x'\n  end\nend",
                          "line 3: property 'Data' of TTestButton: expected binary data"},
        BrokenDescription{"FieldOfAnotherClass", "object Form1: TTestForm\n  object Link1: TTestButton\n  end\nend", "line 2: component 'Link1': Invalid class typecast"},
        BrokenDescription{"OtherRootClass", "object Form2: TOtherForm\nend", "line 1: the description is of class TOtherForm, not TTestForm"},
        BrokenDescription{"MissingValue", "object Form1: TTestForm\n  Left = 1\n  Top = \nend", "line 4: expected a value for 'Top', found 'end'"}),
    [](const testing::TestParamInfo<BrokenDescription>& info) { return std::string(info.param.name); });
