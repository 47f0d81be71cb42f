// The search field of the preset browser on a running message loop: what it
// lets the user type, and when it publishes the search.
#include "PresetWidgetsSupport.h"

#include "PresetBrowser/SmartSearchBar.h"

#include <algorithm>
#include <chrono>

namespace presetwidgets
{
namespace
{
using Clock = std::chrono::steady_clock;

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    // Runs the loop until a search was published (at most 3 s); the time it took.
    std::chrono::milliseconds WaitForSearch(std::size_t inCount)
    {
        const auto start = Clock::now();
        while (mSearches.size() < inCount && Clock::now() - start < std::chrono::seconds(3))
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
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
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    EXPECT_TRUE(mSearches.empty()) << "300 ms after the last key";
    WaitForSearch(1);
    EXPECT_EQ(mSearches, std::vector<std::string>{"bass"});
    EXPECT_EQ(mChanges.size(), 1u);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(450);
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
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    bar.textEditorReturnKeyPressed(bar.GetEditor());
    const auto start = Clock::now();
    while (events.size() < 2 && Clock::now() - start < std::chrono::seconds(3))
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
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
