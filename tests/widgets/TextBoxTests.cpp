// Text boxes built from GUI XML: typing through their input filters, what a
// committed text is stored as, and their build errors.
#include "WidgetTestSupport.h"

#include "widgets/TextBox.h"

namespace
{
using namespace widgettest;

class TextBoxTest : public WidgetBuildTest
{
protected:
    TextBoxTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
    }
};

TEST_F(TextBoxTest, TypingGoesThroughTheDataTypeFilter)
{
    ASSERT_TRUE(Build(R"(<textbox title="D" x="0" y="0" w="80" h="20" data-type="dec"/>
                         <textbox title="H" x="0" y="30" w="80" h="20" data-type="hex"/>
                         <textbox title="F" x="0" y="60" w="80" h="20" data-type="filename"/>
                         <textbox title="L" x="0" y="90" w="80" h="20" max-length="4"/>)"))
        << Error();
    struct Case
    {
        const char* mBox;
        const char* mTyped;
        const char* mShown;
    };
    for (const Case& c : {Case{"D", "12a3", "123"}, Case{"H", "0x1Fzg", "0x1F"}, Case{"F", "a/b:c", "abc"},
                          Case{"L", "abcdef", "abcd"}})
        EXPECT_EQ(Get<TextBox>(c.mBox).Type(c.mTyped), c.mShown) << c.mBox;
}

TEST_F(TextBoxTest, CommittedNumbersAreStoredInTheirDataType)
{
    ASSERT_TRUE(Build(R"(<textbox title="D" x="0" y="0" w="80" h="20" data-type="dec"/>
                         <textbox title="H" x="0" y="30" w="80" h="20" data-type="hex"/>)"))
        << Error();
    sctest::GuiLog log;
    struct Case
    {
        const char* mBox;
        const char* mCommitted;
        const char* mStored;
    };
    for (const Case& c :
         {Case{"D", "007", "7"}, Case{"D", "12x", "12"}, Case{"D", "abc", ""}, Case{"H", "FF", "0xff"},
          Case{"H", "0x1F", "0x1f"}, Case{"H", "100000000", "0xffffffff"}, Case{"D", "4294967296", "-1"}})
    {
        auto& box = Get<TextBox>(c.mBox);
        box.SetText(c.mCommitted);
        EXPECT_EQ(box.GetText(), c.mStored) << c.mCommitted;
    }
    const std::vector<std::string> lines = log.TextsOf("gui");
    const auto logged = [&](const std::string& inText) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    };
    EXPECT_TRUE(logged("the text entered in textbox is non decimal : abc"));
    EXPECT_TRUE(logged("the integer entered in textbox is too big : 100000000."));
}

TEST_F(TextBoxTest, BuildErrors)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError;
    };
    for (const Case& c : {Case{R"(password-char="**")", "textbox: password-char: must be only one unicode character."},
                          Case{R"(param="Cont")", "K: TextBox parameter must be data or discrete."}})
    {
        EXPECT_FALSE(Build(std::string(R"(<textbox title="K" w="80" h="20" )") + c.mAttributes + "/>"))
            << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    ASSERT_TRUE(Build(R"(<textbox title="P" x="0" y="0" w="80" h="20" password-char="•"/>)")) << Error();
    EXPECT_EQ(Get<TextBox>("P").GetEditor().getPasswordCharacter(), static_cast<juce::juce_wchar>(0x2022));
}

TEST_F(TextBoxTest, ABoxIsReadOnlyUnlessEditableAndAPressStartsEditing)
{
    ASSERT_TRUE(Build(R"(<textbox title="R" x="0" y="0" w="80" h="20" text="fixed"/>
                         <textbox title="E" x="0" y="30" w="80" h="20" editable="1"/>
                         <textbox title="S" x="0" y="60" w="80" h="20" editable="1" dont-edit-on-simple-click="1"/>)"))
        << Error();
    auto& readOnly = Get<TextBox>("R");
    EXPECT_FALSE(readOnly.IsInteractive());
    EXPECT_FALSE(readOnly.GetEditor().isEnabled()) << "nothing can be typed into it";
    readOnly.mouseDown(MouseAt(readOnly, 5, 5));
    EXPECT_FALSE(readOnly.IsEditing());

    auto& editable = Get<TextBox>("E");
    ASSERT_TRUE(editable.IsInteractive());
    editable.mouseDown(MouseAt(editable, 5, 5));
    EXPECT_TRUE(editable.IsEditing());
    editable.textEditorEscapeKeyPressed(editable.GetEditor());
    EXPECT_FALSE(editable.IsEditing()) << "Escape leaves edit mode";
    auto& simple = Get<TextBox>("S");
    simple.mouseDown(MouseAt(simple, 5, 5));
    EXPECT_FALSE(simple.IsEditing()) << "a single click does not edit";
    simple.mouseDoubleClick(MouseAt(simple, 5, 5));
    EXPECT_TRUE(simple.IsEditing()) << "a double click does";

    // The attribute table reaches the options by name.
    const AttributeAccessor* row = readOnly.GetAttributes().Find("editable");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(static_cast<bool>(row->mGetter(readOnly)));
    row->mSetter(readOnly, AttributeValue(true));
    EXPECT_TRUE(readOnly.IsInteractive());
    EXPECT_EQ(readOnly.GetAttributes().GetName(), "textbox");
}

} // namespace
