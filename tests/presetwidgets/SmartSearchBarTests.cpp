// The search field of the preset browser on a running message loop: what it
// lets the user type, and when it publishes the search.
#include "PresetWidgetsSupport.h"

#include "PresetBrowser/SmartSearchBar.h"

#include "tests/support/MessageLoopWaits.h"
#include <algorithm>

namespace presetwidgets
{
namespace
{

// Records the order of its hooks next to the signals.
class HookedSearchBar : public SmartSearchBar
{
public:
    explicit HookedSearchBar(std::vector<std::string>& ioEvents)
        : SmartSearchBar("Hooked", TextBoxAttribute()), mEvents(ioEvents)
    {
    }
    void OnSearchTimer() override { mEvents.push_back("search hook"); }
    void OnReturnTimer() override { mEvents.push_back("return hook"); }

private:
    std::vector<std::string>& mEvents;
};

class SmartSearchBarTest : public PresetWidgetTest
{
protected:
    SmartSearchBar& BuildBar(const std::string& inAttributes = "editable=\"1\"")
    {
        if (!Build("<smartsearchbar title=\"S\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" " + inAttributes + "/>"))
            throw std::runtime_error(Error());
        SmartSearchBar& bar = Get<SmartSearchBar>("S");
        Record<int>(bar, "IsEmpty", mEmpty);
        Record<const std::string&>(bar, "SearchChangedString", mSearches);
        Record<>(bar, "SearchChanged", mChanges);
        return bar;
    }
    // One key as the editor takes it: the editor reports the change from the message loop.
    static void Key(SmartSearchBar& ioBar, const std::string& inCharacters)
    {
        ioBar.GetEditor().insertTextAtCaret(juce::String::fromUTF8(inCharacters.c_str()));
        testsupport::PumpPosted();
    }
    // Runs the loop until inCount searches were published.
    void WaitForSearch(std::size_t inCount)
    {
        EXPECT_TRUE(testsupport::PumpUntil([this, inCount] { return mSearches.size() >= inCount; }))
            << "no search " << inCount;
    }
    std::vector<std::string> mEmpty;
    std::vector<std::string> mSearches;
    std::vector<std::string> mChanges;
};
} // namespace

TEST_F(SmartSearchBarTest, QuickKeysPublishOneSearchAfterTheDelay)
{
    SmartSearchBar& bar = BuildBar();
    EXPECT_EQ(bar.GetSearchDelay(), 400);
    for (const char* key : {"b", "a", "s", "s"})
    {
        Key(bar, key);
        // Every key starts the delay again, so it runs from the last one.
        EXPECT_TRUE(bar.isTimerRunning(SmartSearchBar::kSearchTimer)) << key;
        EXPECT_EQ(bar.getTimerInterval(SmartSearchBar::kSearchTimer), 400) << key;
    }
    EXPECT_EQ(mEmpty, (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_TRUE(mSearches.empty()) << "nothing before the delay";
    WaitForSearch(1);
    EXPECT_EQ(mSearches, std::vector<std::string>{"bass"});
    EXPECT_EQ(mChanges.size(), 1u);
    // The delay ended with that search: nothing is left to publish another.
    EXPECT_FALSE(bar.isTimerRunning(SmartSearchBar::kSearchTimer));
    testsupport::PumpPosted();
    EXPECT_EQ(mSearches.size(), 1u) << "one search for the burst";
}

TEST_F(SmartSearchBarTest, OnlyTheNameCharactersAndThirtyTwoOfThemCanBeTyped)
{
    SmartSearchBar& bar = BuildBar();
    for (const char* key : {"a", "#", "b", "/", "%", "_"})
        Key(bar, key);
    EXPECT_EQ(bar.GetText(), "ab_");
    Key(bar, std::string(40, 'x'));
    EXPECT_EQ(bar.GetText().size(), 32u);
    Key(bar, "y");
    EXPECT_EQ(bar.GetText(), "ab_" + std::string(29, 'x')) << "a 33rd character is cut";
}

TEST_F(SmartSearchBarTest, ClearingPublishesTheEmptySearchAfterTheDelay)
{
    SmartSearchBar& bar = BuildBar();
    Key(bar, "pad");
    WaitForSearch(1);
    mEmpty.clear();
    RegistryEntry slot;
    ASSERT_TRUE(bar.GetSlot("ClearSearchBar", slot));
    boost::any_cast<SlotFunction<void()>>(slot.mValue)();
    EXPECT_EQ(bar.GetText(), "");
    ASSERT_FALSE(mEmpty.empty()) << "\"IsEmpty\" at once";
    EXPECT_EQ(mEmpty.back(), "1");
    EXPECT_EQ(std::count(mEmpty.begin(), mEmpty.end(), "0"), 0);
    EXPECT_EQ(mSearches.size(), 1u);
    WaitForSearch(2);
    EXPECT_EQ(mSearches, (std::vector<std::string>{"pad", ""}));
}

TEST_F(SmartSearchBarTest, TheReturnHookRunsAfterTheSearchOfTheSameText)
{
    std::vector<std::string> events;
    HookedSearchBar bar(events);
    bar.SetSearchDelay(60);
    std::vector<std::string> searches;
    Record<const std::string&>(bar, "SearchChangedString", searches);
    bar.GetEditor().insertTextAtCaret("keys");
    testsupport::PumpPosted();
    bar.textEditorReturnKeyPressed(bar.GetEditor());
    EXPECT_TRUE(testsupport::PumpUntil([&events] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::string>{"search hook", "return hook"}));
    EXPECT_EQ(searches, std::vector<std::string>{"keys"});
}

// The delay comes from the node; the field is a text box that can always be
// typed into, whatever the node or its style says.
TEST_F(SmartSearchBarTest, TheDelayComesFromTheNodeAndTheFieldIsAlwaysEditable)
{
    SmartSearchBar& bar = BuildBar("editable=\"0\" refresh-delay=\"250\"");
    EXPECT_EQ(bar.GetSearchDelay(), 250);
    EXPECT_TRUE(bar.GetEditor().isEnabled()) << "editable=\"0\"";
    for (const std::string attribute : {"editable=\"1\"", ""})
    {
        ASSERT_TRUE(Build("<smartsearchbar title=\"S\" x=\"0\" y=\"0\" w=\"200\" h=\"20\" " + attribute + "/>"))
            << Error();
        EXPECT_TRUE(Get<SmartSearchBar>("S").GetEditor().isEnabled()) << attribute;
    }
    EXPECT_FALSE(Build("<smartsearchbar title=\"S\" x=\"0\" y=\"0\" w=\"9\" h=\"9\" refresh-delay=\"3000000000\"/>"));
    EXPECT_NE(Error().find("refresh-delay too big"), std::string::npos) << Error();
}

} // namespace presetwidgets
