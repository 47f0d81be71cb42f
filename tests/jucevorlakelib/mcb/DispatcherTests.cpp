// The dispatcher over two test browsers A and B ("default-browser" B): the
// start, the index and name slots, the forwarded navigation, the item signals
// of the active browser only, the browser the user clicks into, the bound
// path, and either side destroyed first.
#include "ToolbarFixture.h"

#include "SampleTestSupport.h"

using namespace mcbtest;

namespace
{
// Builds a dispatcher around browsers that read their trees from text files, and binds it to the
// "Browser Path" parameter. The parameter is added in the constructor so that it exists before a
// test builds markup that refers to it.
class DispatcherTest : public WidgetBuildTest
{
protected:
    DispatcherTest()
    {
        mPath = mModel.Add({"Browser Path", "Browser Path", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mPath, 256);
    }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        return std::make_unique<kyvtest::TestMCBBrowserBuilder>(mRoot.get(), mModel);
    }
    // The title is also the key by which the tests find the browser, by which default-browser
    // picks it and by which ChangeActiveBrowserString selects it, so it has to be unique within a
    // dispatcher.
    static std::string Browser(const std::string& inTitle, const std::string& inTree, const std::string& inDefault)
    {
        return R"(<mcbtestbrowser title=")" + inTitle + R"(" tree-file=")" + inTree + R"(" default-item=")" +
               inDefault + R"(")" + ToolbarTest::BrowserAttributes(inTitle) + ">" + ToolbarTest::Columns(inTitle) +
               "</mcbtestbrowser>";
    }
    MCBDispatcher& BuildDispatcher(const std::string& inBrowsers)
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete on disk before the build reads them.
        std::ofstream(mFolder / "a.txt") << "Samples/Kick\nSamples/Snare\n";
        std::ofstream(mFolder / "b.txt") << "Drums/Tom\nDrums/Clap\nLoops/Groove\n";
        const bool built = Build(R"(<MCBDispatcher title="Dispatcher" x="0" y="0" w="400" h="270" default-browser="B"
                  param="Browser Path">)" +
                                 inBrowsers + "</MCBDispatcher>" + ToolbarTest::kPopup);
        // GoogleTest's ASSERT macros work only in functions returning void; throwing ends the test
        // here before a missing dispatcher is looked up.
        if (!built)
            throw std::runtime_error(Error());
        return Get<MCBDispatcher>("Dispatcher");
    }
    // A comes first and so has index 0, B has index 1; the tests rely on these numbers. The
    // default items are the starting selections, from which "Next" moves on in the order of the
    // file: Drums/Tom to Drums/Clap.
    MCBDispatcher& BuildAB()
    {
        return BuildDispatcher(Browser("A", (mFolder / "a.txt").string(), "Samples/Kick") +
                               Browser("B", (mFolder / "b.txt").string(), "Drums/Tom"));
    }
    template <class Sig, class Value>
    using Journal = sampletest::SignalJournal<Sig, Value>;
    using TextJournal = Journal<void(const std::string&), std::string>;
    static TextJournal Texts(Signals& ioSource, const std::string& inName)
    {
        return TextJournal(ioSource, inName, [](const std::string& inText) { return inText; });
    }
    // Passes the bytes without a closing null, so the length alone marks the end; an empty text
    // has size 0. Texts have to fit the 256 bytes set in the constructor.
    void SetPath(const std::string& inPath) { mModel.SetData(mPath, inPath.data(), inPath.size(), true); }

    int mPath = -1;
};

TEST_F(DispatcherTest, TheDefaultBrowserIsOpenAndAnnouncedAtStart)
{
    MCBDispatcher& dispatcher = BuildAB();
    auto& a = Get<IMCBBrowser>("A");
    auto& b = Get<IMCBBrowser>("B");
    EXPECT_EQ(dispatcher.GetBrowsers(), (std::vector<IMCBBrowser*>{&a, &b}));
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(1));
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(a.GetDispatcher(), &dispatcher);
    EXPECT_EQ(b.GetDispatcher(), &dispatcher);
    // Started again with the signal connected: it carries B's index.
    Journal<void(int), int> active(dispatcher, "ActiveBrowserChanged", [](int inIndex) { return inIndex; });
    dispatcher.UpdateAfterChildrenLoading();
    // A start announces the index even though it was 1 already, unlike ChangeActiveBrowserIndex,
    // which stays silent for the current index.
    EXPECT_EQ(active.mValues, std::vector<int>{1});
    // The current index again: nothing happens.
    dispatcher.ChangeActiveBrowserIndex(1);
    EXPECT_EQ(active.mValues, std::vector<int>{1});
    dispatcher.ChangeActiveBrowserString("A");
    EXPECT_EQ(active.mValues, (std::vector<int>{1, 0}));
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    // A name of no browser changes nothing.
    dispatcher.ChangeActiveBrowserString("C");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0));
    // Opened, the dispatcher closes the browser that is not active: hidden,
    // and no longer asking for the keyboard.
    b.setVisible(true);
    b.setWantsKeyboardFocus(true);
    dispatcher.OpenComponent();
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_FALSE(b.getWantsKeyboardFocus());
}

TEST_F(DispatcherTest, OnlyTheActiveBrowsersItemSignalsComeOut)
{
    MCBDispatcher& dispatcher = BuildAB();
    auto& a = Get<IMCBBrowser>("A");
    auto& b = Get<IMCBBrowser>("B");
    TextJournal paths = Texts(dispatcher, "ItemPathChanged");
    TextJournal names = Texts(dispatcher, "ItemNameChanged");
    a.EmitStringSignal("ItemPathChanged", "Samples/Snare");
    EXPECT_TRUE(paths.mValues.empty());
    // "Next" runs B's own slot: its next leaf is chosen and announced.
    ToolbarTest::CallSlot(dispatcher, "Next");
    EXPECT_EQ(paths.mValues, std::vector<std::string>{"Drums/Clap"});
    EXPECT_EQ(names.mValues, std::vector<std::string>{"Clap"});
    EXPECT_EQ(b.GetSelectedNode()->GetPath(false), "Drums/Clap");
    // A still has its default item: the slot reached the active browser alone.
    EXPECT_EQ(a.GetSelectedNode()->GetPath(false), "Samples/Kick");

    GuiLog log;
    dispatcher.OnBrowserSignal(&b, "SaveFile", "x");
    EXPECT_EQ(log.Count("Signal not found for browser Dispatcher : SaveFile"), 1);
    dispatcher.OnBrowserSignal(&a, "SaveFile", "x");
    // The message counted above contains this text too, so 0 can be expected only because Count
    // drops what it has already counted.
    EXPECT_EQ(log.Count("Signal not found"), 0) << "an inactive browser is not heard";
}

TEST_F(DispatcherTest, TheBrowserTheUserWorksInBecomesActive)
{
    MCBDispatcher& dispatcher = BuildAB();
    auto& a = Get<IMCBBrowser>("A");
    // A click anywhere in the editor reaches every browser watching the root.
    a.onSmartComponentClicked(dynamic_cast<BuilderShared&>(mBuilder->GetShared()).mRootComponent, MouseAt(a, 5, 5));
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0));
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(Get<IMCBBrowser>("B").isVisible());
}

TEST_F(DispatcherTest, ABoundPathActivatesTheBrowserThatHoldsIt)
{
    MCBDispatcher& dispatcher = BuildAB();
    // Starting from A makes the moves visible: the empty and the unknown path must stay at 0,
    // "Loops/Groove" from b.txt leads to 1, and "Samples", the group of both entries in a.txt,
    // back to 0.
    dispatcher.ChangeActiveBrowserIndex(0);
    SetPath("");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0)) << "an empty text changes nothing";
    SetPath("Nowhere/At All");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0));
    SetPath("Loops/Groove");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(1));
    SetPath("Samples");
    EXPECT_EQ(dispatcher.GetActiveIndex(), std::optional<std::uint64_t>(0)) << "a group's path counts too";
}

TEST_F(DispatcherTest, WithoutAnActiveBrowserTheSlotsOnlyLog)
{
    GuiLog log;
    MCBDispatcher& empty = BuildDispatcher("");
    ToolbarTest::CallSlot(empty, "Next");
    EXPECT_EQ(log.Count("Dispatcher"), 0) << "no browser at all: nothing to say";

    MCBDispatcher& dispatcher = BuildAB();
    log.Clear();
    // An index out of range is logged and closes both browsers, leaving none active. An unknown
    // name, by contrast, keeps the current browser.
    dispatcher.ChangeActiveBrowserIndex(5);
    EXPECT_EQ(log.Count("browser index 5 is beyond its 2 browsers"), 1);
    EXPECT_FALSE(Get<IMCBBrowser>("A").isVisible());
    EXPECT_FALSE(Get<IMCBBrowser>("B").isVisible());
    // Noted before the slot runs, to show that "Next" doesn't fall back on the default browser B.
    const std::string before = Get<IMCBBrowser>("B").GetSelectedNode()->GetPath(false);
    ToolbarTest::CallSlot(dispatcher, "Next");
    EXPECT_EQ(log.Count("Dispatcher has no active browser."), 1);
    EXPECT_EQ(Get<IMCBBrowser>("B").GetSelectedNode()->GetPath(false), before);
    // Returning false lets JUCE offer the key to the parent component.
    EXPECT_FALSE(dispatcher.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
}

TEST_F(DispatcherTest, WhicheverGoesFirstDetachesFromTheOther)
{
    MCBDispatcher& dispatcher = BuildAB();
    // A browser destroyed first leaves the list; B stays active.
    dispatcher.ChangeActiveBrowserIndex(1);
    auto* a = &Get<IMCBBrowser>("A");
    // This destroys A, so the pointer must not be used afterwards.
    dispatcher.DeleteSmartChild(a);
    ASSERT_EQ(dispatcher.GetBrowsers().size(), 1u);
    // Compared by pointer because the list has shifted: B moves from place 1 to place 0, and an
    // index left at 1 would lie past the end.
    EXPECT_EQ(dispatcher.GetActiveBrowser(), &Get<IMCBBrowser>("B"));
    ToolbarTest::CallSlot(dispatcher, "Next");
    EXPECT_EQ(Get<IMCBBrowser>("B").GetSelectedNode()->GetPath(false), "Drums/Clap");

    // The dispatcher destroyed first: its browser forgets it.
    SmartComponent* released = dispatcher.ReleaseSmartChild("B");
    ASSERT_NE(released, nullptr);
    // Takes ownership, so that B outlives the dispatcher that held it.
    std::unique_ptr<SmartComponent> b(released);
    dispatcher.removeChildComponent(b.get());
    // The builder was given a plain pointer to the root, so it goes before the root does.
    mBuilder.reset();
    mRoot.reset();
    // B is destroyed only at the end of the test; a pointer kept to the dispatcher would by then
    // refer to a dead object.
    EXPECT_EQ(dynamic_cast<IMCBBrowser&>(*b).GetDispatcher(), nullptr);
}
} // namespace
