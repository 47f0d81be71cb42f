// The message popup's name rule and its types.
#include "../DeclarativeUI/UIBuilderFixture.h"

namespace
{
using namespace uibuildertest;

TEST_F(UIBuilderTest, MessagePopupNameMustEndWithItsType)
{
    EXPECT_FALSE(Build(R"(<components><message-popup title="Main Popup" x="0" y="0" w="400" h="200"/></components>)"));
    EXPECT_NE(Error().find("Popup title must have the format \"<some optional string> MessagePopup\""),
              std::string::npos)
        << Error();
    NewRoot();
    EXPECT_TRUE(
        Build(R"(<components><message-popup title="Main MessagePopup" x="0" y="0" w="400" h="200"/></components>)"))
        << Error();
}

TEST(MessagePopupTypes, EachTypeResetsToItsTitleAndOneClosingOk)
{
    juce::ScopedJuceInitialiser_GUI juce;
    MessagePopup popup("Main MessagePopup");
    popup.setSize(400, 200);
    const struct
    {
        int mType;
        const char* mTitle;
        juce::juce_wchar mGlyph;
    } types[] = {{0, "Save", 0xEA1C},  {1, "Delete", 0xEA0A},  {2, "Info", 0xE90E},
                 {4, "Error", 0xE90E}, {5, "Warning", 0xE90E}, {6, "Info", 0xE90E}};
    for (const auto& t : types)
    {
        // A previous use left a message and a second button behind.
        popup.SetMessageText("old");
        popup.SetButton(
            1, "Reinstall", [] { return true; }, true);
        popup.SetType(t.mType);
        EXPECT_EQ(popup.GetTitleText(), t.mTitle);
        EXPECT_EQ(popup.GetIconText(), juce::String::charToString(t.mGlyph).toStdString());
        EXPECT_TRUE(popup.GetMessageText().empty());
        EXPECT_EQ(popup.GetButton(0).getButtonText(), "Ok");
        EXPECT_TRUE(popup.GetButton(0).isVisible());
        EXPECT_FALSE(popup.GetButton(1).isVisible());
        EXPECT_FALSE(popup.GetButton(2).isVisible());
    }
    popup.SetType(5);
    popup.Open();
    ASSERT_TRUE(popup.GetButton(0).onClick);
    popup.GetButton(0).onClick();
    EXPECT_FALSE(popup.isVisible());
}

} // namespace
