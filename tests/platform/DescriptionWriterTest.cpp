/*
 * Checks the text DescriptionWriter produces for a form and its components, against expected
 * literals and by reading the text back. A form is filled either by FormLoader from a description
 * or by setting fields in code, then passed to Write. Where a test reloads the result, it uses a
 * fresh form, so a value can only have arrived through the text. The expected strings pin spacing,
 * line breaks and property order, so a change to the output format has to be made here as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/streaming/DescriptionParser.h"
#include "platform/streaming/DescriptionWriter.h"
#include "platform/streaming/FormLoader.h"
#include "tests/platform/DescriptionTestComponents.h"

using namespace description_test;

namespace {

// Written exactly as the writer writes it: the platform's order, stored properties only.
constexpr const char* kCanonical = R"(object Form1: TTestForm
  Tag = 3
  Left = 202
  Top = 152
  Caption = 'Pixel''s moth'#10'second'
  Color = clRed
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold, fsUnderline]
  OnCreate = FormCreate
  object Link1: TTestLink
    Left = 224
    Top = 16
    Cursor = crHandPoint
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    Caption = 'author'
    Link =
      'http://example.org/a/rather/long/address/that/does/not/fit/on/on' +
      'e/line'
    EnterColor = -16777063
  end
  object Button1: TTestButton
    Left = 8
    Top = 8
    Hint = #233't'#233
    Kind = tkCancel
    Options = [opFirst, opSecond]
    Data = {
      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
      20FF}
    Short = -32768
    OnClick = ButtonClick
    OnMouseDown = FormMouseDown
  end
end
)";

// Loads the text into a new form and writes that form out again. The form dies on return, so
// nothing carries over from one call to the next and only the returned string survives.
std::string WriteLoaded(const std::string& text) {
    TTestForm form;
    FormLoader(TestRegistry()).Load(text, form);
    return DescriptionWriter::Write(form);
}

}  // namespace

TEST(DescriptionWriter, RoundTripGivesTheSameTextAndTree) {
    std::string written = WriteLoaded(kCanonical);
    EXPECT_EQ(written, kCanonical);
    // Comparing the parsed trees as well checks the parser's view of the content separately from
    // its exact spelling.
    EXPECT_TRUE(SameContent(DescriptionParser::Parse(written), DescriptionParser::Parse(kCanonical)));
    // A second pass must change nothing: text that came from the writer is already in its final
    // form.
    EXPECT_EQ(WriteLoaded(written), written);
}

TEST(DescriptionWriter, WritesInThePlatformsOrderWithRepublishedPropertiesInTheirFirstPlace) {
    TTestForm form;
    form.SetName("Form1");
    // The component is tied to the form by the constructor argument alone. That is enough for
    // Write(form) to reach it, and the test never deletes it.
    auto* link = new TTestLink(&form);
    link->SetName("Link1");
    // Set in the opposite order of the published one.
    link->enterColor = clNavy;
    link->link = "x";
    link->enabled = false;
    link->caption = "c";
    link->font.height = 9;
    link->hint = "h";
    link->cursor = crHandPoint;
    link->top = 2;
    link->left = 1;
    link->SetTag(7);

    std::string written = DescriptionWriter::Write(form);
    // The search covers the whole block from the object line to its end, so an extra, missing or
    // misplaced line inside it fails. The form's own properties are left unpinned. Font.Name
    // appears although the test never sets it, because its default is stored too.
    EXPECT_NE(written.find("  object Link1: TTestLink\n"
                           "    Tag = 7\n"
                           "    Left = 1\n"
                           "    Top = 2\n"
                           "    Cursor = crHandPoint\n"
                           "    Hint = 'h'\n"
                           "    Font.Height = 9\n"
                           "    Font.Name = 'MS Sans Serif'\n"
                           "    Caption = 'c'\n"
                           "    Enabled = False\n"
                           "    Link = 'x'\n"
                           "    EnterColor = clNavy\n"
                           "  end\n"),
              std::string::npos)
        << written;
}

TEST(DescriptionWriter, WritesEachPropertyOnlyWhereItsStorageRuleAsks) {
    TTestForm form;
    form.SetName("Form1");
    form.caption = "F";
    auto* plain = new TTestLink(&form);
    plain->SetName("Plain");
    auto* parentFont = new TTestLink(&form);
    parentFont->SetName("FollowsParent");
    // With parentFont set, no Font line at all is expected for this component, not even for the
    // colour changed on the next line. Plain, which leaves the flag alone, shows Font.Height and
    // Font.Name.
    parentFont->parentFont = true;
    parentFont->font.color = clRed;
    auto* button = new TTestButton(&form);
    button->SetName("Button1");
    // Neither event of this button may show up in the output, so its expected block holds just
    // Left and Top.
    button->onClick = [](TObject*) {};  // assigned from code: no method name to write
    button->SetBoundMethodName("OnMouseDown", "FormMouseDown");  // a name whose handler is gone

    // Defaults (Tag 0, Cursor crDefault, empty Hint, Enabled, clWindowText, no style, clBtnFace,
    // tkPlain, no options, no data) are left out; the always-stored Left, Top, Font.Height,
    // Font.Name, Link and EnterColor are written even at their zero values.
    EXPECT_EQ(DescriptionWriter::Write(form),
              "object Form1: TTestForm\n"
              "  Left = 0\n"
              "  Top = 0\n"
              "  Caption = 'F'\n"
              "  Font.Height = -11\n"
              "  Font.Name = 'MS Sans Serif'\n"
              "  object Plain: TTestLink\n"
              "    Left = 0\n"
              "    Top = 0\n"
              "    Font.Height = -11\n"
              "    Font.Name = 'MS Sans Serif'\n"
              "    Link = ''\n"
              "    EnterColor = clBlack\n"
              "  end\n"
              "  object FollowsParent: TTestLink\n"
              "    Left = 0\n"
              "    Top = 0\n"
              "    Link = ''\n"
              "    EnterColor = clBlack\n"
              "  end\n"
              "  object Button1: TTestButton\n"
              "    Left = 0\n"
              "    Top = 0\n"
              "  end\n"
              "end\n");
}

// Strings survive whatever bytes they hold; only printable ASCII stands between quotes.
struct StringCase {
    // Becomes the suffix of the test's name, so it has to be unique within the suite and made of
    // letters and digits.
    std::string name;
    std::string text;
    // The expected spelling after "Caption =". It starts with a line feed when the value is too
    // long to stay on the property's own line.
    std::string literal;
    // GoogleTest finds this overload by argument-dependent lookup. Printing the literal keeps raw
    // control bytes out of the test log.
    friend void PrintTo(const StringCase& c, std::ostream* os) { *os << c.literal; }
};

class DescriptionWriterStrings : public testing::TestWithParam<StringCase> {};

TEST_P(DescriptionWriterStrings, SpellsAndReadsBack) {
    TTestForm form;
    form.SetName("F");
    form.caption = GetParam().text;
    std::string written = DescriptionWriter::Write(form);
    const std::string& literal = GetParam().literal;
    // A wrapped literal brings its own line feed directly after the equals sign, so a space is
    // expected only before a literal on the same line.
    std::string separator = literal.starts_with('\n') ? "" : " ";
    EXPECT_NE(written.find("  Caption =" + separator + literal + "\n"), std::string::npos) << written;

    TTestForm reread;
    FormLoader(TestRegistry()).Load(written, reread);
    EXPECT_EQ(reread.caption, GetParam().text);
}

// The NulByte text passes its length of 2, since building the string from the pointer alone would
// stop at the zero byte. The last two cases sit on either side of the wrapping limit: 64
// characters stay on one line, while 65 become a piece of 64 and a piece of 1 joined by a plus
// sign.
INSTANTIATE_TEST_SUITE_P(Texts, DescriptionWriterStrings,
                         testing::Values(StringCase{"Empty", "", "''"}, StringCase{"Plain", "plain", "'plain'"}, StringCase{"Quote", "'", "''''"},
                                         StringCase{"QuoteInside", "a'b", "'a''b'"}, StringCase{"LineFeed", "\n", "#10"}, StringCase{"Tab", "a\tb", "'a'#9'b'"},
                                         StringCase{"NulByte", std::string("\0x", 2), "#0'x'"}, StringCase{"Utf8", "\xC3\xA9", "#195#169"},
                                         StringCase{"Delete", "~\x7F", "'~'#127"},
                                         StringCase{"SixtyFourCharacters", std::string(64, 'y'), "'" + std::string(64, 'y') + "'"},
                                         StringCase{"SixtyFiveCharacters", std::string(65, 'z'), "\n    '" + std::string(64, 'z') + "' +\n    'z'"}),
                         [](const testing::TestParamInfo<StringCase>& info) { return info.param.name; });

TEST(DescriptionWriter, SpellsColoursByNameOrAsSigned32BitIntegers) {
    struct Case {
        TColor color;
        const char* spelled;
    };
    // A value without a name is written as the signed reading of its 32 bits: 0xFF000099 is
    // 4278190233, and subtracting 4294967296 gives -16777063. 0x80000000 is the lowest value that
    // can occur.
    const Case cases[] = {{clBlack, "clBlack"}, {clBtnFace, "clBtnFace"}, {0x123456, "1193046"}, {0xFF000099, "-16777063"}, {0x80000000, "-2147483648"}};
    for (const Case& c : cases) {
        TTestForm form;
        form.SetName("F");
        form.color = c.color;
        std::string written = DescriptionWriter::Write(form);
        std::string expected = "  Color = " + std::string(c.spelled) + "\n";
        // The form's default colour leaves no line to compare or reload, so this case checks for
        // absence and skips the rest of the loop.
        if (c.color == clBtnFace) {
            EXPECT_EQ(written.find("Color ="), std::string::npos) << "the default colour is not stored";
            continue;
        }
        EXPECT_NE(written.find(expected), std::string::npos) << written;
        TTestForm reread;
        FormLoader(TestRegistry()).Load(written, reread);
        EXPECT_EQ(reread.color, c.color) << c.spelled;
    }
}

TEST(DescriptionWriter, LeavesEmptyBinaryDataOutAndSplitsLongDataIntoLines) {
    TTestForm form;
    form.SetName("F");
    auto* button = new TTestButton(&form);
    button->SetName("B");
    EXPECT_EQ(DescriptionWriter::Write(form).find("Data"), std::string::npos);

    // At 32 bytes to a line, 65 bytes give two full lines of 64 hex digits and a third holding one
    // byte, with the closing brace right behind it.
    button->data.assign(65, 0xA5);
    std::string written = DescriptionWriter::Write(form);
    std::string line(64, 'A');
    // Even positions keep 'A' and odd ones become '5', which spells 32 bytes of A5.
    for (std::size_t i = 1; i < line.size(); i += 2) line[i] = '5';
    EXPECT_NE(written.find("    Data = {\n      " + line + "\n      " + line + "\n      A5}\n"), std::string::npos) << written;
}
