/*
 * Tests property tables and the class registry directly, without parsing any text. Write looks a
 * property up by name in the object's own class information and calls its write function, and
 * WriteError does the same but returns the message of a refused value. The tests then look at the
 * C++ field behind the property, or read the value back through the table. Events need a root that
 * resolves method names, so the form is passed along for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/streaming/ClassRegistry.h"
#include "platform/streaming/PropertyBuilders.h"
#include "tests/platform/DescriptionTestComponents.h"

using namespace description_test;

namespace {

std::vector<std::string> Names(const ClassInfo& info) {
    std::vector<std::string> names;
    for (const PropertyInfo* p : info.AllProperties()) names.push_back(p->name);
    return names;
}

PropertyValue Integer(std::int64_t i) { return {PropertyValue::Kind::Integer, i, {}, {}, {}}; }
PropertyValue Identifier(std::string s) { return {PropertyValue::Kind::Identifier, 0, std::move(s), {}, {}}; }

// Returns void because a fatal assertion needs it. That assertion leaves only this function: with
// an unknown property the calling test is marked as failed but goes on. The root defaults to null,
// which is enough for properties other than events.
void Write(TPersistent& object, const std::string& property, const PropertyValue& value, DescriptionRoot* root = nullptr) {
    const PropertyInfo* info = object.GetClassInfo().FindProperty(property);
    ASSERT_NE(info, nullptr) << property;
    info->write(object, value, LoadContext{root});
}

// An unknown property raises no exception here, so the result is "no error" together with the
// failure recorded by Write.
std::string WriteError(TPersistent& object, const std::string& property, const PropertyValue& value, DescriptionRoot* root = nullptr) {
    try {
        Write(object, property, value, root);
    } catch (const EPropertyError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(ClassInfo, ListsBasePropertiesFirstAndKeepsARepublishedOneInItsFirstPlace) {
    EXPECT_EQ(Names(TTestLink::StaticClassInfo()),
              (std::vector<std::string>{"Name", "Tag", "Left", "Top", "Cursor", "Hint", "Font", "Caption", "Enabled", "Link", "EnterColor"}));

    // The place is the base's, the access and storage rule the derived class's.
    const PropertyInfo* listed = TTestLink::StaticClassInfo().AllProperties()[4];
    // Cursor has index 4 in both lists by coincidence: in the full list it follows Name, Tag, Left
    // and Top, and in TTestLink's own table it follows Font, Caption, Enabled and Link. The base's
    // own entry, at index 2 of its table, must remain unchanged.
    const PropertyInfo* found = TTestLink::StaticClassInfo().FindProperty("Cursor");
    EXPECT_EQ(listed, &TTestLink::StaticClassInfo().published[4]);
    EXPECT_EQ(found, listed);
    EXPECT_EQ(TTestBase::StaticClassInfo().FindProperty("Cursor"), &TTestBase::StaticClassInfo().published[2]);
    EXPECT_EQ(TTestBase::StaticClassInfo().FindProperty("Link"), nullptr);
}

TEST(ClassInfo, InheritsFromItselfAndItsBasesOnly) {
    EXPECT_TRUE(TTestLink::StaticClassInfo().InheritsFrom(TTestLink::StaticClassInfo()));
    EXPECT_TRUE(TTestLink::StaticClassInfo().InheritsFrom(TComponent::StaticClassInfo()));
    EXPECT_FALSE(TTestBase::StaticClassInfo().InheritsFrom(TTestLink::StaticClassInfo()));
    EXPECT_FALSE(TTestLink::StaticClassInfo().InheritsFrom(TTestButton::StaticClassInfo()));
}

TEST(ClassRegistry, FindsRegisteredClassesAndRefusesASecondClassOfTheSameName) {
    ClassRegistry registry;
    registry.Register(TTestLink::StaticClassInfo());
    // Registering the same ClassInfo object again is allowed, so repeated setup does no harm.
    EXPECT_NO_THROW(registry.Register(TTestLink::StaticClassInfo()));
    EXPECT_EQ(registry.Find("TTestLink"), &TTestLink::StaticClassInfo());
    EXPECT_EQ(registry.Find("TTestButton"), nullptr);

    // Only the name matches; it is another object, so it is refused and the earlier entry must
    // stay in place.
    ClassInfo impostor{"TTestLink", nullptr, {}, {}};
    EXPECT_THROW(registry.Register(impostor), Exception);
    EXPECT_EQ(registry.Find("TTestLink"), &TTestLink::StaticClassInfo());
}

TEST(PropertyBuilders, ColourAcceptsNamesAndEvery32BitPattern) {
    TTestForm form;
    struct Case {
        PropertyValue value;
        TColor expected;
    };
    // Signed and unsigned spellings of the same 32 bits give one colour. -16777201 plus 4294967296
    // is 4278190095, or 0xFF00000F, so both must yield clBtnFace. The accepted range thus runs
    // from INT32_MIN to UINT32_MAX.
    const Case cases[] = {{Identifier("clNavy"), clNavy},       {Integer(-16777201), clBtnFace}, {Integer(4278190095), clBtnFace},
                          {Integer(INT32_MIN), 0x80000000u},    {Integer(UINT32_MAX), 0xFFFFFFFFu}, {Integer(0), clBlack}};
    for (const Case& c : cases) {
        Write(form, "Color", c.value);
        EXPECT_EQ(form.color, c.expected);
    }
    // Widened to 64 bits before the subtraction, which would otherwise overflow a 32-bit int.
    EXPECT_NE(WriteError(form, "Color", Integer(std::int64_t{INT32_MIN} - 1)).find("out of range"), std::string::npos);
    EXPECT_NE(WriteError(form, "Color", Identifier("crDefault")).find("unknown value 'crDefault'"), std::string::npos);
}

TEST(PropertyBuilders, IntegersFitTheirTypeAndEnumerationsTakeOnlyTheirNames) {
    TTestButton button(nullptr);
    Write(button, "Short", Integer(-32768));
    EXPECT_EQ(button.shortValue, -32768);
    EXPECT_NE(WriteError(button, "Short", Integer(32768)).find("value 32768 is out of range (-32768 to 32767)"), std::string::npos);
    EXPECT_EQ(button.shortValue, -32768) << "a refused value leaves the property as it was";

    // The number 1 is refused even though tkDefault has that underlying value. A cursor differs:
    // it accepts -21 and is read back as its name.
    EXPECT_NE(WriteError(button, "Kind", Integer(1)).find("expected one of tkPlain, tkDefault, tkCancel, not 1"), std::string::npos);
    Write(button, "Cursor", Integer(-21));
    EXPECT_EQ(button.cursor, crHandPoint);
    EXPECT_EQ(button.GetClassInfo().FindProperty("Cursor")->read(button), Identifier("crHandPoint"));
}

TEST(PropertyBuilders, AnEventIsWrittenOnlyWhileItsHandlerIsSet) {
    TTestForm form;
    TTestButton button(nullptr);
    // The form acts as the root here, and its FindMethod supplies the handler although the button
    // is not owned by it.
    Write(button, "OnClick", Identifier("ButtonClick"), &form);
    const PropertyInfo* onClick = button.GetClassInfo().FindProperty("OnClick");
    EXPECT_TRUE(onClick->stored(button));
    EXPECT_EQ(onClick->read(button), Identifier("ButtonClick"));

    button.onClick = nullptr;
    EXPECT_FALSE(onClick->stored(button));

    // No root is passed this time, so the same name that was bound above cannot be resolved.
    EXPECT_NE(WriteError(button, "OnClick", Identifier("ButtonClick")).find("there is no form whose method 'ButtonClick'"), std::string::npos);
}
