// The preset-bank filter widgets built from GUI XML: the trailing add entry,
// the roles they report to assistive technology, the bank help text, and a
// bank image that changed on disk showing after the bank-changed call.
#include "WidgetTestSupport.h"

#include "PresetBrowser/SmartFilledBank.h"
#include "VorlakeImageManager.h"

namespace
{
using namespace widgettest;

class BankFilterTest : public WidgetBuildTest
{
protected:
    void WritePng(const std::string& inName, juce::Colour inColour)
    {
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        image.clear(image.getBounds(), inColour);
        const juce::File file((mFolder / inName).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
    bool BuildBanks()
    {
        return Build(R"(<smartfilledbankimage title="Images" x="0" y="0" w="100" h="60" entry-height="20"/>
                        <smartfilledbanklist title="List" x="100" y="0" w="100" h="60"/>
                        <message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1"/>)");
    }
};

TEST_F(BankFilterTest, AddEntryAndAccessibilityRoles)
{
    ASSERT_TRUE(BuildBanks()) << Error();
    auto& images = Get<SmartFilledBankImage>("Images");
    auto& list = Get<SmartFilledBankList>("List");
    EXPECT_EQ(images.GetAddEntryName(), " + ");
    EXPECT_EQ(list.GetAddEntryName(), " + ");

    const auto role = [](SimpleFilledComponent& ioList) { return ioList.createAccessibilityHandler()->getRole(); };
    EXPECT_EQ(role(list), juce::AccessibilityRole::ignored);
    list.SetKeyboardNavigation(true);
    EXPECT_EQ(role(list), juce::AccessibilityRole::button) << "a list the layers made accessible";
    images.SetKeyboardNavigation(true);
    EXPECT_EQ(role(images), juce::AccessibilityRole::ignored) << "bank images are never announced";

    images.Fill({"Factory"});
    EXPECT_EQ(images.getHelpText(), SmartFilledBankImage::kHelpText);
    EXPECT_EQ(list.getHelpText(), "");
}

TEST_F(BankFilterTest, ChangedBankImageShowsWithoutRebuild)
{
    WritePng("Factory.png", juce::Colours::red);
    ASSERT_TRUE(BuildBanks()) << Error();
    auto& images = Get<SmartFilledBankImage>("Images");
    auto& list = Get<SmartFilledBankList>("List");
    SmartFilledController controller({"Factory", "User"});
    images.SetController(&controller);
    list.SetController(&controller);
    controller.RefreshViews();
    ASSERT_EQ(list.GetEntries().size(), 2u);
    ASSERT_NE(images.GetEntryComponent(0), nullptr);
    EXPECT_EQ(sctest::Paint(images, "bank_image_before").getPixelAt(50, 10), juce::Colours::red);

    WritePng("Factory.png", juce::Colours::blue);
    controller.SetEntries({"Factory", "User", "Mine"});
    images.OnBankChanged("Factory.png");
    EXPECT_EQ(sctest::Paint(images, "bank_image_after").getPixelAt(50, 10), juce::Colours::blue);
    EXPECT_EQ(list.GetEntries().size(), 3u) << "the controller refreshed every view";

    // The list only asks its controller to refresh.
    controller.SetEntries({"Factory"});
    list.OnBankChanged("");
    EXPECT_EQ(list.GetEntries(), std::vector<std::string>{"Factory"});
    EXPECT_NE(list.GetEntryComponent(0), nullptr);
    EXPECT_EQ(list.GetEntryComponent(1), nullptr);
}

} // namespace
