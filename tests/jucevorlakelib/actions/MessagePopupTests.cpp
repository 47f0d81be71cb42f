// The message popup's name rule and its types.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "widgets/Button.h"

namespace
{
using namespace uibuildertest;

// The first popup has no parts either, so its build would fail in any case; the check on the error
// text is what shows that the name rule was the reason.
TEST_F(UIBuilderTest, MessagePopupNameMustEndWithItsType)
{
    EXPECT_FALSE(Build(
        R"(<components x="0" y="0"><message-popup title="Main Popup" x="0" y="0" w="400" h="200"/></components>)"));
    EXPECT_NE(Error().find("Popup title must have the format \"<some optional string> MessagePopup\""),
              std::string::npos)
        << Error();
    // The second popup carries its title and message parts because a correct name alone does not
    // make the build pass.
    NewRoot();
    EXPECT_TRUE(Build(R"(<components x="0" y="0"><message-popup title="Main MessagePopup" x="0" y="0" w="400" h="200">
        <smartcomponent title="Main MessagePopup Title" x="0" y="0" w="400" h="30"/>
        <smartcomponent title="Main MessagePopup Message" x="0" y="40" w="400" h="60"/></message-popup></components>)"))
        << Error();
}

// Title and message are what a message popup shows: one read without either
// fails its build, a bare one too.
TEST_F(UIBuilderTest, AMessagePopupWithoutTitleOrMessageFailsItsBuild)
{
    const std::string title = R"(<smartcomponent title="Main MessagePopup Title" x="0" y="0" w="400" h="30"/>)";
    const std::string message = R"(<smartcomponent title="Main MessagePopup Message" x="0" y="40" w="400" h="60"/>)";
    // The three rows expect the same error text, so mCase goes into the trace to tell which one
    // failed.
    const struct
    {
        const char* mCase;
        std::string mChildren;
    } cases[] = {{"no children", ""}, {"title only", title}, {"message only", message}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        NewRoot();
        EXPECT_FALSE(
            Build(R"(<components x="0" y="0"><message-popup title="Main MessagePopup" x="0" y="0" w="400" h="200">)" +
                  c.mChildren + "</message-popup></components>"));
        EXPECT_NE(Error().find("Missing mandatory component in IMessagePopup"), std::string::npos) << Error();
    }
}

// A popup laid out in XML: every part named after the popup.
std::string PopupXml(const std::string& inAttributes, const std::string& inLeaveOut = {})
{
    // The first string of a pair is the key that inLeaveOut is compared with, the second its XML.
    // The checkbox and its text sit inside the container's entry, so they can be left out with it
    // but not on their own.
    const std::pair<const char*, const char*> parts[] = {
        {" Title", R"(<smartcomponent title="M MessagePopup Title" x="10" y="0" w="300" h="30"/>)"},
        {" Title Icon", R"(<smartcomponent title="M MessagePopup Title Icon" x="360" y="0" w="30" h="30"/>)"},
        {" Message", R"(<smartcomponent title="M MessagePopup Message" x="10" y="40" w="380" h="60"/>)"},
        {" Checkbox Container",
         R"(<smartcomponent title="M MessagePopup Checkbox Container" x="10" y="110" w="380" h="20">
            <button title="M MessagePopup Checkbox" x="0" y="0" w="20" h="20"/>
            <smartcomponent title="M MessagePopup Checkbox Text" x="30" y="0" w="200" h="20"/></smartcomponent>)"},
        {" Buttons 1", R"(<button title="M MessagePopup Buttons 1" x="300" y="150" w="90" h="30"/>)"},
        {" Buttons 2", R"(<button title="M MessagePopup Buttons 2" x="200" y="150" w="90" h="30"/>)"},
        {" Buttons 3", R"(<button title="M MessagePopup Buttons 3" x="100" y="150" w="90" h="30"/>)"},
    };
    // The attributes go into the opening tag as they are, so a caller passes finished text such as
    // auto-resize="1".
    std::string xml = R"(<components x="0" y="0"><message-popup title="M MessagePopup" x="0" y="0" w="400" h="200" )" +
                      inAttributes + ">";
    // The whole key is compared, leading space included: " Message" drops that part, while
    // "Message" would match nothing and leave the popup complete. The empty default leaves nothing
    // out, as no key is empty.
    for (const auto& [name, part] : parts)
        if (inLeaveOut != name)
            xml += part;
    return xml + "</message-popup></components>";
}

class MessagePopupParts : public UIBuilderTest
{
protected:
    MessagePopup& Popup() { return Get<MessagePopup>("M MessagePopup"); }
    // The suffix keeps its leading space: " Buttons 1" gives "M MessagePopup Buttons 1".
    SmartComponent& Part(const std::string& inSuffix) { return Get("M MessagePopup" + inSuffix); }
};

TEST_F(MessagePopupParts, EachTypeResetsToItsTitleAndOneClosingOk)
{
    // Registered before the build because this layout has button elements; the two tests at the
    // top use none and do without it.
    Vorlake::JuceVorlakeLib::RegisterControlWidgets();
    ASSERT_TRUE(Build(PopupXml(""))) << Error();
    MessagePopup& popup = Popup();
    // Types 2 and 6 expect the same title and glyph, so these rows cannot tell one from the other.
    const struct
    {
        int mType;
        const char* mTitle;
        juce::juce_wchar mGlyph;
    } types[] = {{0, "Save", 0xEA1C},  {1, "Delete", 0xEA0A},  {2, "Info", 0xE90E},
                 {4, "Error", 0xE90E}, {5, "Warning", 0xE90E}, {6, "Info", 0xE90E}};
    for (const auto& t : types)
    {
        SCOPED_TRACE(t.mType);
        // A previous use left a message and a second button behind.
        popup.SetMessageText("old");
        // Button indices start at 0 but part names at 1: index 1 is the part " Buttons 2", which
        // must be hidden again after SetType.
        popup.SetButton(
            1, "Reinstall", [] { return true; }, true);
        popup.SetType(t.mType);
        EXPECT_EQ(Part(" Title").GetText(), t.mTitle);
        EXPECT_EQ(Part(" Title Icon").GetText(), juce::String::charToString(t.mGlyph).toStdString());
        EXPECT_TRUE(popup.GetMessageText().empty());
        EXPECT_EQ(Part(" Buttons 1").GetText(), "Ok");
        EXPECT_TRUE(Part(" Buttons 1").isVisible());
        EXPECT_FALSE(Part(" Buttons 2").isVisible());
        EXPECT_FALSE(Part(" Buttons 3").isVisible());
    }
    // No button is set after this SetType, so the click shows that the default Ok closes the popup
    // without a callback from the caller.
    popup.SetType(5);
    popup.Open();
    popup.ClickButton(0);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(MessagePopupParts, PartsComeFromTheXmlAndTitleAndMessageAreMandatory)
{
    Vorlake::JuceVorlakeLib::RegisterControlWidgets();
    // The keys are written as PopupXml lists them, and each build lacks just that one part.
    for (const char* mandatory : {" Title", " Message"})
    {
        SCOPED_TRACE(mandatory);
        NewRoot();
        EXPECT_FALSE(Build(PopupXml("", mandatory)));
        EXPECT_NE(Error().find("Missing mandatory component in IMessagePopup"), std::string::npos) << Error();
    }
    NewRoot();
    ASSERT_TRUE(Build(PopupXml(""))) << Error();
    MessagePopup& popup = Popup();
    // The extra height is what the popup needs besides its message: 200 for the popup less 60 for
    // the message part, so 140.
    EXPECT_EQ(popup.GetExtraHeight(), 200 - 60);
    popup.SetMessageText("old");
    popup.SetButton(
        2, "Later", [] { return true; }, true);
    popup.SetType(5);
    EXPECT_EQ(Part(" Title").GetText(), "Warning");
    EXPECT_EQ(Part(" Title Icon").GetText(), juce::String::charToString(0xE90E).toStdString());
    // SetType has emptied the message, and a message part without text is hidden; it shows again
    // once SetMessageText gives it some.
    EXPECT_FALSE(Part(" Message").isVisible());
    EXPECT_EQ(Part(" Buttons 1").GetText(), "Ok");
    EXPECT_TRUE(Part(" Buttons 1").isVisible());
    EXPECT_FALSE(Part(" Buttons 2").isVisible());
    EXPECT_FALSE(Part(" Buttons 3").isVisible());
    // The container stays hidden until EnableCheckbox is called.
    EXPECT_FALSE(Part(" Checkbox Container").isVisible());

    popup.SetMessageText("Disk full");
    EXPECT_TRUE(Part(" Message").isVisible());
    EXPECT_EQ(Part(" Message").GetText(), "Disk full");
    popup.Open();
    popup.ClickButton(0);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(MessagePopupParts, CheckboxCallbackRunsOnlyForItsButtonsWhenTicked)
{
    Vorlake::JuceVorlakeLib::RegisterControlWidgets();
    ASSERT_TRUE(Build(PopupXml(""))) << Error();
    MessagePopup& popup = Popup();
    // Part returns a plain SmartComponent, and the toggle state belongs to the button type. A cast
    // to a reference throws if the part is something else, which fails the test here.
    auto& box = dynamic_cast<Vorlake::JuceVorlakeLib::ButtonBase&>(Part(" Checkbox"));
    const struct
    {
        const char* mCase;
        bool mTicked;
        int mButton;
        int mCalls;
    } cases[] = {
        {"ticked, listed button", true, 0, 1}, {"ticked, other button", true, 1, 0}, {"not ticked", false, 0, 0}};
    int calls = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        // SetType starts each case afresh but leaves just the Ok button, so "No" is added again
        // for the case that clicks index 1.
        popup.SetType(0);
        popup.SetButton(
            1, "No", [] { return true; }, true);
        calls = 0;
        // The last argument lists the button indices the callback belongs to. With {0}, a ticked
        // box counts one call for button 0 and none for button 1.
        popup.EnableCheckbox("Don't ask again", [&] { ++calls; }, {0});
        EXPECT_TRUE(Part(" Checkbox Container").isVisible());
        EXPECT_EQ(Part(" Checkbox Text").GetText(), "Don't ask again");
        box.SetToggleState(c.mTicked);
        popup.Open();
        popup.ClickButton(c.mButton);
        EXPECT_EQ(calls, c.mCalls);
        EXPECT_FALSE(popup.isVisible());
    }
    // A new use forgets the earlier choice's callback.
    calls = 0;
    popup.SetType(0);
    // The box is ticked and button 0 clicked, as in the case that counted one call; SetType alone
    // makes the difference.
    box.SetToggleState(true);
    popup.ClickButton(0);
    EXPECT_EQ(calls, 0);
}

TEST_F(MessagePopupParts, AutoResizeGrowsWithTheTextAndKeepsButtonsAtTheBottom)
{
    Vorlake::JuceVorlakeLib::RegisterControlWidgets();
    // Eighty times five characters gives 400, far more than "short", so the message needs more
    // height.
    std::string longText;
    for (int i = 0; i < 80; ++i)
        longText += "word ";
    for (const bool autoResize : {false, true})
    {
        SCOPED_TRACE(autoResize);
        NewRoot();
        ASSERT_TRUE(Build(PopupXml(autoResize ? R"(auto-resize="1")" : ""))) << Error();
        MessagePopup& popup = Popup();
        // Taken before any text is set: with the layout's numbers 200 - 150 = 50, the distance
        // that must survive the growth.
        const int buttonFromBottom = popup.getHeight() - Part(" Buttons 1").getY();
        popup.SetMessageText("short");
        const int shortHeight = popup.getHeight();
        popup.SetMessageText(longText);
        if (!autoResize)
        {
            // Without the attribute the long text changes neither the popup's height nor the
            // message's.
            EXPECT_EQ(popup.getHeight(), 200);
            EXPECT_EQ(Part(" Message").getHeight(), 60);
            continue;
        }
        EXPECT_GT(popup.getHeight(), shortHeight);
        // 140 is the popup's extra height, 200 - 60, so the growth goes to the message part alone.
        EXPECT_EQ(popup.getHeight(), Part(" Message").getHeight() + 140);
        EXPECT_EQ(popup.getHeight() - Part(" Buttons 1").getY(), buttonFromBottom);
        // A message popup centres itself: grown, it is centred again.
        ASSERT_NE(popup.GetParentSmartComponent(), nullptr);
        // The two halves are rounded down separately, and the expectation has to do the same: a
        // parent of 300 and a popup of 201 give 150 - 100 = 50, while halving the difference would
        // give 49.
        EXPECT_EQ(popup.getY(), popup.GetParentSmartComponent()->getHeight() / 2 - popup.getHeight() / 2);
        // A later layout keeps the sizes.
        const int messageHeight = Part(" Message").getHeight();
        popup.LayoutChildren();
        EXPECT_EQ(Part(" Message").getHeight(), messageHeight);
        EXPECT_EQ(popup.getHeight() - Part(" Buttons 1").getY(), buttonFromBottom);
    }
}

} // namespace
