// The preset-bank filter widgets built from GUI XML: the trailing add entry,
// the roles they report to assistive technology, the bank help text, and a
// bank image laid out as a picture above the entry's text, and a changed
// image on disk showing after the bank-changed call.
#include "WidgetTestSupport.h"
#include "tests/support/MessagePopupParts.h"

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
        return Build(R"(<smartfilledbankimage title="Images" x="0" y="0" w="100" h="60" item-h="20" elem-by-row="1"/>
                        <smartfilledbanklist title="List" x="100" y="0" w="100" h="60" item-h="20" elem-by-row="1"/>
                        <message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                     kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)");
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
    EXPECT_EQ(role(list), juce::AccessibilityRole::button) << "built as a plain filter list, keys on";
    list.SetKeyboardNavigation(false);
    EXPECT_EQ(role(list), juce::AccessibilityRole::ignored) << "a list whose layers turned its keys off";
    images.SetKeyboardNavigation(true);
    EXPECT_EQ(role(images), juce::AccessibilityRole::ignored) << "bank images are never announced";

    images.Fill({"Factory"});
    EXPECT_EQ(images.getHelpText(), SmartFilledBankImage::kHelpText);
    EXPECT_EQ(list.getHelpText(), "");
}

// The bank lists are filter lists of their family: they read every filter
// attribute of the node. The plain one is set up as a filter list; the image
// one keeps what the bank list's constructor gives it (the image list's own
// tag turns its keys off, this tag does not).
TEST_F(BankFilterTest, BankListsTakeTheFilterAttributesOfTheirBase)
{
    ASSERT_TRUE(Build(R"(<smartfilledbanklist title="List" x="0" y="0" w="100" h="90" item-h="30" elem-by-row="2"
                             item-active-color="FF00FF00" default-selected="User"/>
                         <smartfilledbankimage title="Images" x="100" y="0" w="100" h="60" item-h="20"/>
                         <message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)"))
        << Error();
    auto& list = Get<SmartFilledBankList>("List");
    auto& images = Get<SmartFilledBankImage>("Images");
    EXPECT_EQ(list.GetSettings().mElemByRow, 2);
    EXPECT_EQ(list.GetSettings().mItemHeight, 30);
    EXPECT_EQ(list.GetSettings().mItemActiveColour, 0xFF00FF00u);
    EXPECT_EQ(list.GetSettings().mDefaultSelected, "User");
    list.Fill({"Factory", "User", "Mine"});
    ASSERT_NE(list.GetEntryComponent(2), nullptr);
    EXPECT_EQ(list.GetEntryComponent(1)->getY(), list.GetEntryComponent(0)->getY()) << "two entries a row";
    EXPECT_GT(list.GetEntryComponent(2)->getY(), list.GetEntryComponent(0)->getY());
    EXPECT_EQ(list.GetEntryComponent(0)->getHeight(), 30);
    EXPECT_FALSE(list.GetFocusAfterClick());
    EXPECT_TRUE(list.GetKeyboardNavigation());
    EXPECT_FALSE(images.GetFocusAfterClick());
    EXPECT_TRUE(images.GetKeyboardNavigation()) << "its arrow keys move through the banks";

    // The element height is required, as for every filter list.
    EXPECT_FALSE(Build(R"(<smartfilledbanklist title="List" x="0" y="0" w="100" h="90"/>)"));
    EXPECT_NE(Error().find("Attribute (item-h) required not defined"), std::string::npos) << Error();
}

// A list that finds its entries' pictures in its own image folder looks a
// bank's picture up again once the bank image is removed: the default picture
// shows, not the path of the file that is gone.
TEST_F(BankFilterTest, ARemovedBankImageIsLookedUpAgain)
{
    WritePng("Mine.png", juce::Colours::red);
    WritePng("default.png", juce::Colours::blue);
    ASSERT_TRUE(Build(R"(<smartfilledbanklist title="List" x="0" y="0" w="100" h="60" item-h="20" image-path=")" +
                      mFolder.string() + R"(/"/>
                         <message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)"))
        << Error();
    auto& list = Get<SmartFilledBankList>("List");
    const fs::path mine = mFolder / "Mine.png";
    EXPECT_EQ(fs::path(list.GetElementImagePath("Mine", false, true)).filename(), "Mine.png");
    ASSERT_TRUE(list.SetBankImage("Mine", mine, std::nullopt));
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_EQ(fs::path(list.GetElementImagePath("Mine", false, true)).filename(), "default.png");
}

// The controller of the bank filter: a bank's image is its file beside the GUI.
class BankImages : public SmartFilledController
{
public:
    BankImages(std::vector<std::string> inEntries, fs::path inFolder)
        : SmartFilledController(std::move(inEntries)), mFolder(std::move(inFolder))
    {
    }
    std::string GetEntryImagePath(const std::string& inName) override
    {
        const fs::path path = mFolder / (inName + ".png");
        return fs::exists(path) ? path.string() : std::string();
    }

private:
    fs::path mFolder;
};

TEST_F(BankFilterTest, ChangedBankImageShowsWithoutRebuild)
{
    WritePng("Factory.png", juce::Colours::red);
    // Entries 100 high: the picture is a square 80 wide, 10 from the sides
    // and 5 from the top, over the entry's text.
    ASSERT_TRUE(Build(R"(<smartfilledbankimage title="Images" x="0" y="0" w="100" h="200" item-h="100" elem-by-row="1"
                             image-horizontal-padding="10" image-top-padding="2 + 3"/>
                         <smartfilledbanklist title="List" x="100" y="0" w="100" h="60" item-h="20" elem-by-row="1"/>
                         <message-popup title="MessagePopup" x="0" y="0" w="100" h="50" hide="1">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)"))
        << Error();
    auto& images = Get<SmartFilledBankImage>("Images");
    auto& list = Get<SmartFilledBankList>("List");
    BankImages controller({"Factory", "User"}, mFolder);
    // Banks the browser's filters leave out show no picture.
    controller.SetMatchingFromEntries({"Factory", "User"});
    images.SetController(&controller);
    list.SetController(&controller);
    controller.RefreshViews();
    ASSERT_EQ(list.GetEntries().size(), 2u);
    ASSERT_NE(images.GetEntryComponent(0), nullptr);
    EXPECT_EQ(images.GetEntryComponent(0)->GetTextDrawable().GetLayoutMode(), TextDrawable::kMultiLine);
    EXPECT_EQ(images.getHelpText(), SmartFilledBankImage::kHelpText);
    SmartComponent* picture = images.FindPicture(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getBounds(), juce::Rectangle<int>(10, 5, 80, 80));
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(images.FindPicture(1), nullptr) << "a bank without an image has no picture";

    const juce::Image before = sctest::Paint(images, "bank_image_before");
    EXPECT_EQ(before.getPixelAt(50, 45), juce::Colours::red);
    // The entry around the picture keeps its own look.
    for (const juce::Point<int> outside : {juce::Point<int>(4, 45), juce::Point<int>(95, 45), juce::Point<int>(50, 2),
                                           juce::Point<int>(50, 95), juce::Point<int>(50, 150)})
        EXPECT_NE(before.getPixelAt(outside.x, outside.y), juce::Colours::red) << outside.toString();

    WritePng("Factory.png", juce::Colours::blue);
    controller.SetEntries({"Factory", "User", "Mine"});
    images.OnBankChanged((mFolder / "Factory.png").string());
    EXPECT_EQ(sctest::Paint(images, "bank_image_after").getPixelAt(50, 45), juce::Colours::blue);
    EXPECT_EQ(list.GetEntries().size(), 3u) << "the controller refreshed every view";

    // The list only asks its controller to refresh.
    controller.SetEntries({"Factory"});
    list.OnBankChanged("");
    EXPECT_EQ(list.GetEntries(), std::vector<std::string>{"Factory"});
    EXPECT_NE(list.GetEntryComponent(0), nullptr);
    EXPECT_EQ(list.GetEntryComponent(1), nullptr);
}

} // namespace
