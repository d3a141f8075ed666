/*
 * Parses description texts into trees of DescriptionObject and checks names, values, nesting and
 * line numbers, with no class registry or component involved. Expected values are built with small
 * PropertyValue helpers and compared whole. Texts that must be refused go through ParseError,
 * which returns the exception's message so that a test can search it for the line and the cause.
 * The limits on depth, text size and name parts are tested at their edge or just beyond it, and a
 * table of malformed texts covers the syntax errors one by one.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/streaming/DescriptionParser.h"

namespace {

// These helpers fill PropertyValue by position: kind, integer, string, set items, bytes. The
// members a kind does not use stay zero or empty, so comparing whole values also shows that the
// parser left nothing in them.
PropertyValue Integer(std::int64_t i) { return {PropertyValue::Kind::Integer, i, {}, {}, {}}; }
PropertyValue String(std::string s) { return {PropertyValue::Kind::String, 0, std::move(s), {}, {}}; }
PropertyValue Identifier(std::string s) { return {PropertyValue::Kind::Identifier, 0, std::move(s), {}, {}}; }
// The items keep their written order, since they are held in a vector and compared element by
// element.
PropertyValue Set(std::vector<std::string> items) { return {PropertyValue::Kind::Set, 0, {}, std::move(items), {}}; }
PropertyValue Bytes(std::vector<std::uint8_t> bytes) { return {PropertyValue::Kind::Binary, 0, {}, {}, std::move(bytes)}; }

// A text that parses without error yields "no error", which matches none of the expected messages.
// Exceptions other than EReadError pass through and fail the test.
std::string ParseError(const std::string& text) {
    try {
        DescriptionParser::Parse(text);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(DescriptionParser, ReadsEveryValueKindWithItsLine) {
    DescriptionObject root = DescriptionParser::Parse(
        "object Form1: TForm1\r\n"
        "  Left = 202\n"
        "  Font.Height = -11\n"
        "  Caption = 'it''s'#39'x'#10\n"
        "  Hint = 'first ' +\n"
        "    'second'\n"
        "  Empty = ''\n"
        "  Visible = True\n"
        "  BorderIcons = [biSystemMenu, biMinimize]\n"
        "  Font.Style = []\n"
        "  Icon.Data = {\n"
        "    00FF10\n"
        "    ab}\n"
        "  Low = -9223372036854775808\n"
        "end\n");

    EXPECT_EQ(root.instanceName, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    EXPECT_EQ(root.line, 1);
    struct Expected {
        const char* name;
        PropertyValue value;
        int line;
    };
    const Expected expected[] = {
        {"Left", Integer(202), 2},
        {"Font.Height", Integer(-11), 3},
        {"Caption", String("it's'x\n"), 4},
        {"Hint", String("first second"), 5},
        {"Empty", String(""), 7},
        {"Visible", Identifier("True"), 8},
        {"BorderIcons", Set({"biSystemMenu", "biMinimize"}), 9},
        {"Font.Style", Set({}), 10},
        {"Icon.Data", Bytes({0x00, 0xFF, 0x10, 0xAB}), 11},
        {"Low", Integer(INT64_MIN), 14},
    };
    // Fatal, because the loop below indexes the parsed properties by the length of the expected
    // list.
    ASSERT_EQ(root.properties.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Adds the property's name to a failure inside the loop, where the source line alone would
        // not tell which entry was wrong.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(root.properties[i].name, expected[i].name);
        EXPECT_EQ(root.properties[i].value, expected[i].value);
        EXPECT_EQ(root.properties[i].line, expected[i].line);
    }
}

TEST(DescriptionParser, NestsObjectsInOrder) {
    DescriptionObject root = DescriptionParser::Parse(
        "object Form1: TForm1\n"
        "  object Panel1: TPanel\n"
        "    object Edit1: TEdit\n"
        "      Left = 1\n"
        "    end\n"
        "  end\n"
        "  object Button1: TButton\n"
        "  end\n"
        "  Tag = 2\n"
        "end");
    // Edit1 is a grandchild and must not be counted here; the root has just Panel1 and Button1.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].instanceName, "Panel1");
    EXPECT_EQ(root.children[0].line, 2);
    ASSERT_EQ(root.children[0].children.size(), 1u);
    EXPECT_EQ(root.children[0].children[0].className, "TEdit");
    EXPECT_EQ(root.children[0].children[0].properties.at(0).line, 4);
    EXPECT_EQ(root.children[1].instanceName, "Button1");
    // Properties after a nested object still belong to the enclosing one.
    ASSERT_EQ(root.properties.size(), 1u);
    EXPECT_EQ(root.properties[0].name, "Tag");
}

TEST(DescriptionParser, SameContentIgnoresLinesButNotValues) {
    DescriptionObject a = DescriptionParser::Parse("object A: TA\n  X = 1\nend");
    // The same object as in a, moved down two lines and written on one. Line breaks only separate
    // tokens, so this parses alike and differs just in its line numbers, which SameContent must
    // leave out.
    DescriptionObject b = DescriptionParser::Parse("\n\nobject A: TA X = 1 end");
    DescriptionObject c = DescriptionParser::Parse("object A: TA\n  X = 2\nend");
    // Differs from a by a nested object while the root's own properties are equal, so the
    // comparison has to include children.
    DescriptionObject d = DescriptionParser::Parse("object A: TA\n  X = 1\n  object B: TB\n  end\nend");
    EXPECT_TRUE(SameContent(a, b));
    EXPECT_FALSE(SameContent(a, c));
    EXPECT_FALSE(SameContent(a, d));
}

TEST(DescriptionParser, BoundsNestingAndSize) {
    // Writes one object header a line and then as many 'end' lines, so the header at depth n
    // stands on line n.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) text += "object A: TA\n";
        for (int i = 0; i < levels; ++i) text += "end\n";
        return text;
    };
    EXPECT_NO_THROW(DescriptionParser::Parse(nested(DescriptionParser::kMaxNesting)));
    EXPECT_NE(ParseError(nested(DescriptionParser::kMaxNesting + 1)).find("line 33: objects are nested too deeply"), std::string::npos);
    // At 13 characters for a header and 4 for an 'end', this text has 850,000 characters. It must
    // still be refused for its depth and not for its size.
    EXPECT_NE(ParseError(nested(50000)).find("nested too deeply"), std::string::npos);

    std::string huge = "object A: TA\n  S = '" + std::string(DescriptionParser::kMaxTextSize, 'x') + "'\nend";
    EXPECT_NE(ParseError(huge).find("line 1: the description is larger than"), std::string::npos);

    // Eight name parts are accepted and nine are not. The message quotes the first eight and puts
    // dots for the rest, so the length of a quoted name stays bounded.
    EXPECT_NO_THROW(DescriptionParser::Parse("object A: TA\n  A.B.C.D.E.F.G.H = 1\nend"));
    EXPECT_NE(ParseError("object A: TA\n  A.B.C.D.E.F.G.H.I = 1\nend").find("line 2: property name 'A.B.C.D.E.F.G.H...' has too many parts"),
              std::string::npos);
}

struct MalformedText {
    // GoogleTest appends this to the test's name, so two rows must not share it and it may hold
    // only letters, digits and underscores.
    const char* name;
    const char* text;
    const char* expected;
    // Makes GoogleTest print the expected message for a parameter in place of the bytes of its
    // pointers.
    friend void PrintTo(const MalformedText& m, std::ostream* os) { *os << m.expected; }
};

class DescriptionParserErrors : public testing::TestWithParam<MalformedText> {};

TEST_P(DescriptionParserErrors, NameTheLine) {
    std::string message = ParseError(GetParam().text);
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << "message: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DescriptionParserErrors,
    testing::Values(
        MalformedText{"EmptyText", "", "line 1: expected 'object', found the end of the text"},
        MalformedText{"InheritedInsteadOfObject", "\n\ninherited Form1: TForm1\nend", "line 3: expected 'object', found 'inherited'"},
        MalformedText{"MissingObjectName", "object : TForm1\nend", "line 1: expected an object name after 'object', found ':'"},
        MalformedText{"MissingColon", "object Form1 TForm1\nend", "line 1: expected ':' after the object name, found 'TForm1'"},
        MalformedText{"MissingClassName", "object Form1:\nend", "line 2: expected a class name after ':', found 'end'"},
        MalformedText{"MissingEnd", "object Form1: TForm1\n  Left = 1", "line 2: missing 'end' of object 'Form1'"},
        MalformedText{"EndAfterTheFinalEnd", "object Form1: TForm1\nend\nend", "line 3: unexpected 'end' after the final 'end'"},
        MalformedText{"MissingEquals", "object Form1: TForm1\n  Left 1\nend", "line 2: expected '=' after 'Left', found 1"},
        MalformedText{"MissingValue", "object Form1: TForm1\n  Left =\nend", "line 3: expected a value for 'Left', found 'end'"},
        MalformedText{"MissingPropertyName", "object Form1: TForm1\n  = 1\nend", "line 2: expected a property name, 'object' or 'end', found '='"},
        MalformedText{"MissingNameAfterDot", "object Form1: TForm1\n  Font. = 1\nend", "line 2: expected a name after '.', found '='"},
        MalformedText{"FractionalNumber", "object Form1: TForm1\n  Left = 1.5\nend", "line 2: malformed number"},
        MalformedText{"LettersAfterDigits", "object Form1: TForm1\n  Left = 12abc\nend", "line 2: malformed number"},
        MalformedText{"MinusWithoutDigits", "object Form1: TForm1\n  Left = - 3\nend", "line 2: '-' must be followed by digits"},
        MalformedText{"IntegerAboveRange", "object Form1: TForm1\n  Left = 9223372036854775808\nend", "line 2: integer is out of range"},
        MalformedText{"IntegerBelowRange", "object Form1: TForm1\n  Left = -9223372036854775809\nend", "line 2: integer is out of range"},
        MalformedText{"HexadecimalNumber", "object Form1: TForm1\n  Left = $FF\nend", "line 2: unexpected character '$'"},
        MalformedText{"UnterminatedString", "object Form1: TForm1\n  Caption = 'abc\nend", "line 2: unterminated string"},
        MalformedText{"HashWithoutCode", "object Form1: TForm1\n  Caption = 'abc'#\nend", "line 2: '#' must be followed by a character code"},
        MalformedText{"CharacterCodeOutOfRange", "object Form1: TForm1\n  Caption = #256\nend", "line 2: character code is out of range (0 to 255)"},
        MalformedText{"PlusBeforeAProperty", "object Form1: TForm1\n  Caption = 'a' +\n  Left = 1\nend", "line 3: expected a string after '+', found 'Left'"},
        MalformedText{"PlusBeforeANumber", "object Form1: TForm1\n  Caption = 'a' + 1\nend", "line 2: expected a string after '+', found 1"},
        MalformedText{"SetWithoutComma", "object Form1: TForm1\n  Style = [fsBold fsItalic]\nend", "line 2: expected ',' or ']' in the set, found 'fsItalic'"},
        MalformedText{"SetWithTrailingComma", "object Form1: TForm1\n  Style = [fsBold,]\nend", "line 2: expected a set element, found ']'"},
        MalformedText{"SetOfNumbers", "object Form1: TForm1\n  Style = [1]\nend", "line 2: expected a set element, found 1"},
        MalformedText{"UnterminatedSet", "object Form1: TForm1\n  Style = [fsBold\nend", "line 3: expected ',' or ']' in the set, found 'end'"},
        MalformedText{"BinaryNonHexDigit", "object Form1: TForm1\n  Data = {\n 0A\n zz}\nend", "line 4: binary data holds 'z', not a hexadecimal digit"},
        MalformedText{"BinaryOddDigitCount", "object Form1: TForm1\n  Data = {ABC}\nend", "line 2: binary data has an odd number of hexadecimal digits"},
        MalformedText{"UnterminatedBinary", "object Form1: TForm1\n  Data = {AB\n\n", "line 4: unterminated binary data"},
        MalformedText{"ListValue", "object Form1: TForm1\n  Items = (\n    'a')\nend", "line 2: unexpected character '('"},
        MalformedText{"ControlCharacter", "object Form1: TForm1\n  Caption = \x01\nend", "line 2: unexpected character #1"},
        MalformedText{"NonAsciiCharacter", "object Form1: TForm1\n  Caption = \xC3\xA9\nend", "line 2: unexpected character #195"}),
    [](const testing::TestParamInfo<MalformedText>& info) { return std::string(info.param.name); });
