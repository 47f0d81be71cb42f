// The partial selector: which look each item takes from the active,
// selection, mute and solo parameters, in image and colour mode, and the
// slots that drive it.
#include "EnvelopeTestSupport.h"

#include "widgets/display/PartialSelector.h"

#include <gtest/gtest.h>

#include <map>

using Vorlake::JuceVorlakeLib::PartialSelector;

namespace
{
using namespace envtest;

// Builds a selector from XML, drives it through its parameters or its slots, and checks the look
// each item ends up with. The fixture first makes the parameters and image files, then each test
// builds a selector, which looks them up by name. From there control runs both ways: setting a
// parameter changes an item's look, while selecting an item writes parameters and fires signals
// that the fixture records. Item indexes start at 0, but parameter and image names start at 1, so
// item 3 goes with "Sel4" and "4sel.png".
constexpr int kItems = 6;

class PartialSelectorTest : public envtest::EnvelopeTest
{
protected:
    PartialSelectorTest()
    {
        // One step more than there are items, because value 0 stands for no active item. The seven
        // steps sit at n/6, so 2/6 means the second item, index 1.
        Add("Active", kItems + 1);
        for (const char* group : {"Sel", "Mute", "Solo"})
            for (int i = 1; i <= kItems; ++i)
                Add(group + std::to_string(i));
        fs::create_directories(mFolder / "parts");
        // One blank picture serves for all 24 files: the tests compare file names, never pixels.
        juce::Image pixel(juce::Image::ARGB, 2, 2, true);
        for (int i = 1; i <= kItems; ++i)
            for (const char* look : {"def", "sel", "dis", "act"})
            {
                // Declared inside the loop so that each file is flushed and closed before the next
                // one is opened.
                juce::FileOutputStream out(
                    juce::File((mFolder / "parts" / (std::to_string(i) + look + ".png")).string()));
                juce::PNGImageFormat().writeImageToStream(pixel, out);
            }
    }

    // Gives 19 names: Active first, then the six Sel, the six Mute and the six Solo.
    std::string Params() const
    {
        std::vector<std::string> names{"Active"};
        for (const char* group : {"Sel", "Mute", "Solo"})
            for (int i = 1; i <= kItems; ++i)
                names.push_back(group + std::to_string(i));
        return envtest::ParamNodes(names, false);
    }
    static std::string Items(int inCount)
    {
        std::string items;
        for (int i = 0; i < inCount; ++i)
            items += "<smartcomponent title=\"P" + std::to_string(i) + "\" x=\"" + std::to_string(i * 20) +
                     "\" y=\"0\" w=\"20\" h=\"20\"/>";
        return items;
    }
    // EXPECT_TRUE rather than ASSERT_TRUE, since GoogleTest's fatal assertions need a function
    // that returns void. The signals are connected once the build is done, so nothing emitted
    // during the build is recorded.
    PartialSelector& BuildSelector(const std::string& inAttributes, int inItems = kItems)
    {
        EXPECT_TRUE(Build("<partialselector title=\"Parts\" x=\"0\" y=\"0\" w=\"240\" h=\"20\" " + inAttributes + ">" +
                          Params() + Items(inItems) + "</partialselector>"))
            << Error();
        PartialSelector& selector = Get<PartialSelector>("Parts");
        RegistryEntry entry;
        EXPECT_TRUE(selector.GetSignal("PartialSelect_ItemStatus", entry));
        // The cast must name the exact pointer type stored in the entry; any other makes
        // boost::any_cast throw.
        boost::any_cast<SignalOf<void(int, int)>*>(entry.mValue)->connect([this](int inItem, int inStatus) {
            mStatus[inItem] = inStatus;
        });
        EXPECT_TRUE(selector.GetSignal("PartialSelect_LastActiveSignal", entry));
        boost::any_cast<SignalOf<void(int)>*>(entry.mValue)->connect([this](int inItem) {
            mLastActive.push_back(inItem);
        });
        return selector;
    }
    std::string ImageOf(PartialSelector& ioSelector, int inItem)
    {
        const std::string path = ioSelector.GetItem(inItem)->GetNamedImagePath("bg-image");
        // "parts/1def.png" becomes "1def.png". A path without a slash is kept whole, as npos + 1
        // wraps round to 0.
        return path.substr(path.find_last_of('/') + 1);
    }
    // The two literals join into one string, so the space that ends the first keeps its last
    // attribute apart from the next.
    static constexpr const char* kImageAttributes =
        R"(nb-partial="6" partial-img-path="parts" partial-default-img="def" partial-selected-img="sel" )"
        R"(partial-disabled-img="dis" partial-active-img="act")";

    // Latest status by item index. Reading an item that has had no signal inserts 0.
    std::map<int, int> mStatus;
    // Every index received, in order, so comparing the whole list also catches an extra emission.
    std::vector<int> mLastActive;
};

TEST_F(PartialSelectorTest, SolosAndMutesDisableTheOthers)
{
    PartialSelector& selector = BuildSelector(kImageAttributes);
    Set("Mute5", 1.0f);
    Set("Solo1", 1.0f);
    Set("Solo3", 1.0f);
    // With items 1 and 3 soloed, all the rest are disabled, whether muted (item 5) or not.
    const std::vector<std::string> soloed{"1def.png", "2dis.png", "3def.png", "4dis.png", "5dis.png", "6dis.png"};
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(ImageOf(selector, i), soloed[static_cast<std::size_t>(i)]) << i;
    // Once no solo is left, only the mute on item 5 still disables anything.
    Set("Solo1", 0.0f);
    Set("Solo3", 0.0f);
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(ImageOf(selector, i), i == 4 ? "5dis.png" : std::to_string(i + 1) + "def.png") << i;
}

TEST_F(PartialSelectorTest, ActiveWinsOverSelected)
{
    PartialSelector& selector = BuildSelector(kImageAttributes);
    Set("Sel4", 1.0f);
    EXPECT_EQ(ImageOf(selector, 3), "4sel.png");
    EXPECT_EQ(mStatus[3], PartialSelector::kSelected);
    // Item 2 is selected before it is made active, so both states hold and the check shows which
    // one wins.
    Set("Sel2", 1.0f);
    Set("Active", 2.0f / 6.0f); // discrete value 2: the second item
    EXPECT_EQ(ImageOf(selector, 1), "2act.png");
    EXPECT_EQ(mStatus[1], PartialSelector::kActive);
}

TEST_F(PartialSelectorTest, LastActiveWritesTheParametersWithinRange)
{
    PartialSelector& selector = BuildSelector(R"(nb-partial="6" partial-active-color="FF00FF00")");
    selector.SelectItem(2, false);
    selector.SelectLastActive(2);
    EXPECT_EQ(mLastActive, std::vector<int>{2});
    // Index 2 is written as step 3 of 6, which is 0.5.
    EXPECT_FLOAT_EQ(Value("Active"), 3.0f / 6.0f);
    EXPECT_EQ(Value("Sel3"), 1.0f);
    EXPECT_EQ(Value("Sel1"), 0.0f);
    EXPECT_EQ(selector.GetItem(2)->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF00FF00u));
    // An item past the count: no signal, no write.
    selector.SelectLastActive(6);
    EXPECT_EQ(mLastActive, std::vector<int>{2});
    EXPECT_FLOAT_EQ(Value("Active"), 3.0f / 6.0f);
    // No partial active (-1): no signal, but the parameters say so, and a
    // selection the list no longer holds is cleared.
    selector.ClearSelection();
    // Set while the list's own selection is empty, so parameter and list disagree until the next
    // call.
    Set("Sel5", 1.0f);
    selector.SelectLastActive(-1);
    EXPECT_EQ(mLastActive, std::vector<int>{2});
    // Index -1 becomes step 0, the value for no active item.
    EXPECT_FLOAT_EQ(Value("Active"), 0.0f);
    EXPECT_EQ(Value("Sel5"), 0.0f);
    EXPECT_EQ(Value("Sel3"), 0.0f);
}

// Without the selection attributes the selector behaves as any list: Ctrl
// clicks add items to the selection and may empty it.
TEST_F(PartialSelectorTest, SelectionFlagsDefaultToTheListsOwn)
{
    PartialSelector& selector = BuildSelector(R"(nb-partial="6")");
    const auto ctrl = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier;
    const auto ctrlClick = [&](int inItem) {
        SmartComponent& item = *selector.GetItem(inItem);
        selector.onSmartComponentClicked(&item, MouseEventAt(item, 5, 5, ctrl, 5, 5));
    };
    selector.SelectItem(1, false);
    ctrlClick(3);
    EXPECT_TRUE(selector.IsSelected(1));
    EXPECT_TRUE(selector.IsSelected(3));
    ctrlClick(3);
    // Item 3 has just been toggled off, so this click takes away the only item left.
    ctrlClick(1);
    EXPECT_FALSE(selector.IsSelected(1)) << "the last selected item can be deselected";
}

// The count is the number the text starts with, as C reads it: no
// expression, no constant, 0 for a word.
TEST_F(PartialSelectorTest, CountDefaultsToTwelveAndImagesNeedADefault)
{
    EXPECT_EQ(BuildSelector("").GetItemTotal(), 12);
    const std::pair<const char*, int> counts[] = {{"6 partials", 6}, {"3+1", 3}, {" 8", 8}, {"many", 0}};
    // Six child items are present each time, yet the total follows the attribute: "3+1" gives 3.
    for (const auto& [text, count] : counts)
        EXPECT_EQ(BuildSelector(std::string("nb-partial=\"") + text + "\"").GetItemTotal(), count) << text;
    // Calls Build directly because BuildSelector expects success.
    EXPECT_FALSE(Build(R"(<partialselector title="Parts" x="0" y="0" w="40" h="20" partial-img-path="parts"/>)"));
    EXPECT_NE(Error().find("Partial Editor - Missing default image suffix"), std::string::npos) << Error();
}

TEST_F(PartialSelectorTest, BlinkAlternatesActiveAndDisabledImages)
{
    PartialSelector& selector = BuildSelector(kImageAttributes);
    selector.Blink(1);
    ASSERT_TRUE(selector.isTimerRunning());
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i)
    {
        // Called by hand, so the sequence doesn't depend on real time. Odd calls show the disabled
        // image and even ones the active image, until the fifth restores the default and stops the
        // timer.
        selector.timerCallback();
        shown.push_back(ImageOf(selector, 1));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"2dis.png", "2act.png", "2dis.png", "2act.png", "2def.png"}));
    EXPECT_FALSE(selector.isTimerRunning());
}
} // namespace

namespace
{
// Uses-alphas mode: the active item gets its own colour back and a background
// gradient of that colour at three quarters of its alpha; the others are
// cleared, and the background colour stays the normal look's.
TEST_F(PartialSelectorTest, UsesAlphasActiveItemTakesAGradientOfItsColour)
{
    std::string items;
    for (int i = 0; i < kItems; ++i)
        items += "<smartcomponent title=\"P" + std::to_string(i) + "\" x=\"" + std::to_string(i * 20) +
                 "\" y=\"0\" w=\"20\" h=\"20\" fg-color=\"FF2040C0\" bg-color=\"FF102030\"/>";
    // Built directly, since these items need colours of their own that Items() doesn't write.
    ASSERT_TRUE(Build(R"(<partialselector title="Parts" x="0" y="0" w="240" h="20" nb-partial="6" uses-alphas="1")"
                      R"( partial-default-color="FF000000">)" +
                      Params() + items + "</partialselector>"))
        << Error();
    PartialSelector& selector = Get<PartialSelector>("Parts");
    Set("Active", 3.0f / 6.0f); // the third item
    SmartComponent& active = *selector.GetItem(2);
    EXPECT_EQ(active.GetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF2040C0u));
    const auto& stops = active.GetBackground().GetGradient().mStops;
    // Fatal, so that stops[0] is not read from an empty list.
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_FLOAT_EQ(stops[0].mPosition, 1.0f);
    // Three quarters of alpha 255 is 191, or BF in hex; the colour part 2040C0 is unchanged.
    EXPECT_EQ(stops[0].mColour.getARGB(), 0xBF2040C0u);
    // This is the selector's partial-default-color, not the item's own bg-color FF102030.
    EXPECT_EQ(active.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF000000u));
    SmartComponent& other = *selector.GetItem(1);
    EXPECT_EQ(other.GetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook),
              juce::Colour(0x00FFFFFFu));
}
} // namespace
