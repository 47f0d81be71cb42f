// The modulation manager over real sliders, buttons and knobs of a built GUI:
// selection and rebinding, group restrictions and locks, the destination menu,
// hover previews, declared slots and signals, and the declaration errors.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/UiLogCapture.h"

#include "DeclarativeUI/SignalConnector.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/modulation/ModulationManager.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/features/SliderFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace
{
using namespace widgettest;

// S sources, D destinations: "A s d" amounts and "Act s d" activations laid
// out destination-major after a few parameters of the sliders themselves.
class ModulationManagerTest : public WidgetBuildTest
{
protected:
    // Fills the model and records both counts, which Widgets() and Manager() read later, so it has
    // to run before any build. Parameters are added in the order padding, Main, the four pair
    // blocks, Src and Dst. The tests compute expected ids from that order, so a parameter inserted
    // inside a pair block would shift them.
    void SetUpModel(int inSources, int inDestinations, int inPadding = 0)
    {
        mSources = inSources;
        mDestinations = inDestinations;
        for (int i = 0; i < inPadding; ++i)
            mModel.Add({"Pad " + std::to_string(i), "Pad", {}, 0.0f, 0.0f});
        for (int d = 0; d < inDestinations; ++d)
            mModel.Add({"Main " + std::to_string(d), "Main", {}, 0.0f, 0.0f});
        // The destination loop is outside the source loop, so a pair sits at block start + d *
        // sources + s. With 3 sources, pair (1, 1) is 4 after the first amount and pair (2, 1) is
        // 5 after it.
        for (const char* block : {"A", "Act", "SC", "SCA"})
            for (int d = 0; d < inDestinations; ++d)
                for (int s = 0; s < inSources; ++s)
                {
                    const bool amount = std::string(block) == "A" || std::string(block) == "SCA";
                    // Each block starts at its resting value: amounts at 0.5, which the manager
                    // treats as unassigned, activations at 1 and sidechain selections at 0. Tests
                    // assign a source simply by moving an amount away from 0.5.
                    const float value = std::string(block) == "Act" ? 1.0f : amount ? 0.5f : 0.0f;
                    std::vector<std::string> items;
                    // A sidechain selector has one item more than there are sources, S0 to Sn.
                    // Item k stands for source k - 1, so with 3 sources the value 1.0 picks S3,
                    // which is source 2.
                    if (std::string(block) == "SC")
                        for (int k = 0; k <= inSources; ++k)
                            items.push_back("S" + std::to_string(k));
                    mModel.Add({Pair(block, s, d), block, items, value, value});
                }
        // Item 0 is "None", so a selector has one value more than it has sources and item i means
        // source i - 1. The manager checks this count against the declared nodes when it is built.
        std::vector<std::string> sources{"None"};
        for (int s = 0; s < inSources; ++s)
            sources.push_back("LFO " + std::to_string(s + 1));
        mModel.Add({"Src", "Src", sources, 0.0f, 0.0f});
        std::vector<std::string> destinations{"None"};
        for (int d = 0; d < inDestinations; ++d)
            destinations.push_back("Dest " + std::to_string(d + 1));
        mModel.Add({"Dst", "Dst", destinations, 0.0f, 0.0f});
    }
    // The source comes first in the name although the destination is the slower index in the
    // layout: "A 2 1" is source 2 on destination 1.
    static std::string Pair(const std::string& inBlock, int inSource, int inDestination)
    {
        return inBlock + " " + std::to_string(inSource) + " " + std::to_string(inDestination);
    }
    int Id(const std::string& inName) const { return mModel.FindId(inName); }

    // The widgets: one modulation slider and one select per destination, one
    // title button and one amount knob per source.
    std::string Widgets() const
    {
        // Every slider starts bound to source 0 and every knob to destination 0. A test that later
        // reads another pair's id from them therefore sees the manager's rebinding and not the
        // markup.
        std::ostringstream xml;
        for (int d = 0; d < mDestinations; ++d)
            xml << "<slider title=\"D" << d << "\" x=\"0\" y=\"" << d * 30 << "\" w=\"100\" h=\"20\" param=\"Main " << d
                << "\" type=\"modulation\"><multiple_params param=\"Main " << d
                << "\" title=\"value\"/><multiple_params param=\"" << Pair("A", 0, d)
                << "\" title=\"mod-amount\"/><multiple_params param=\"" << Pair("Act", 0, d)
                << "\" title=\"mod-activated\"/></slider>"
                << "<buttoncontrolled title=\"Sel" << d << "\" x=\"110\" y=\"" << d * 30
                << "\" w=\"40\" h=\"20\" param=\"Dst\"/>";
        for (int s = 0; s < mSources; ++s)
            xml << "<buttoncontrolled title=\"T" << s << "\" x=\"160\" y=\"" << s * 30
                << "\" w=\"40\" h=\"20\" param=\"Src\"/>"
                << "<knob title=\"K" << s << "\" x=\"210\" y=\"" << s * 30 << "\" w=\"20\" h=\"20\" param=\""
                << Pair("A", s, 0) << "\"/>";
        return xml.str();
    }
    // The manager's roles up to the activated block, its sources and destinations.
    std::string Manager(const std::string& inAttributes = {}, const std::string& inSourceExtra = {},
                        const std::string& inDestExtra = {}, const std::string& inChildren = {}) const
    {
        // Parameters are matched to roles by position: first amount, current source, current
        // destination, first activated, an unused slot, first sidechain and first sidechain
        // amount. The -1 keeps the fifth place empty so that the two sidechain parameters still
        // land in the sixth and seventh.
        std::ostringstream xml;
        xml << "<modulationmanager title=\"M\" " << inAttributes << "><multiple_params param=\"" << Pair("A", 0, 0)
            << "\"/><multiple_params param=\"Src\"/><multiple_params param=\"Dst\"/><multiple_params param=\""
            << Pair("Act", 0, 0) << "\"/><multiple_params param=\"-1\"/><multiple_params param=\"" << Pair("SC", 0, 0)
            << "\"/><multiple_params param=\"" << Pair("SCA", 0, 0) << "\"/>";
        // The order of the src nodes gives the source indices, and the same holds for the dest
        // nodes below. The group test searches for this exact text to insert attributes, so a
        // change of spacing or attribute order here must be repeated there.
        for (int s = 0; s < mSources; ++s)
            xml << "<src title=\"T" << s << "\" amount=\"K" << s << "\" " << inSourceExtra << "/>";
        for (int d = 0; d < mDestinations; ++d)
            xml << "<dest title=\"D" << d << "\" select=\"Sel" << d << "\" " << inDestExtra << "/>";
        xml << inChildren << "</modulationmanager>";
        return xml.str();
    }
    bool BuildWith(const std::string& inComponents, const std::string& inActions, const std::string& inStyles = {})
    {
        // The builder was given a raw pointer to the root component, so the old builder has to go
        // before the root is replaced. The model is kept, which lets a test set values before a
        // build or build several times over one model.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before BuildUI reads it.
        std::ofstream(path) << "<rootnode>"
                            << (inStyles.empty() ? "" : "<predefined-styles>" + inStyles + "</predefined-styles>")
                            << "<components x=\"0\" y=\"0\">" << inComponents << "</components><actions>" << inActions
                            << "</actions></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    bool BuildDefault(const std::string& inAttributes = {}, const std::string& inSourceExtra = {},
                      const std::string& inDestExtra = {}, const std::string& inChildren = {})
    {
        return BuildWith(Widgets(), Manager(inAttributes, inSourceExtra, inDestExtra, inChildren));
    }
    // Looks the manager up by the title "M" on each call, so it follows a rebuild. A missing title
    // throws from at() and another action type throws below, which fails the test with an
    // exception instead of dereferencing null.
    ModulationManager& Mgr()
    {
        auto* manager = dynamic_cast<ModulationManager*>(mBuilder->GetShared().mActions.at("M"));
        if (manager == nullptr)
            throw std::runtime_error("no manager");
        return *manager;
    }
    // The cast is to a reference, so a component of another type throws std::bad_cast instead of
    // yielding null.
    WithModulationDisplay& Dest(int inDestination)
    {
        return dynamic_cast<WithModulationDisplay&>(Get<SmartComponent>("D" + std::to_string(inDestination)));
    }
    // Reads which parameter the slider's amount role is bound to at this moment. The display says
    // at which index that role sits, and the controlled view turns the index into an id.
    int AmountIdOf(int inDestination)
    {
        WithModulationDisplay& dest = Dest(inDestination);
        return dynamic_cast<IViewControlled&>(Get<SmartComponent>("D" + std::to_string(inDestination)))
            .GetParamIdFromIdx(dest.GetAmountParamIndex());
    }
    void SetSelector(const char* inName, int inItem)
    {
        // Items are spread evenly over 0 to 1, so item i has the value i / (n - 1): with 3 sources
        // the list has 4 items and item 2 becomes 2/3. The list needs at least two items, which
        // "None" plus one entry provides. Callers check the effects right after this call, so the
        // manager has to react before it returns.
        const int n = static_cast<int>(mModel.Find(Id(inName))->mItems.size());
        mModel.SetValue(Id(inName), static_cast<float>(inItem) / static_cast<float>(n - 1), true);
    }
    // Records the int signals of the manager as "Name v".
    void Record(const std::string& inSignal)
    {
        // All recorded signals append to the one mEvents vector, so a test can check the order
        // between different signals as well as their values. The name is captured by copy because
        // the slot outlives this call.
        mRecorder.RegisterSlot<void(int)>(
            inSignal, [this, inSignal](int inValue) { mEvents.push_back(inSignal + " " + std::to_string(inValue)); });
        // The connection is made to the manager of the current build, so Record must follow the
        // build. A failing ASSERT leaves this helper but not the calling test.
        ASSERT_TRUE(SignalConnector(&Mgr(), &mRecorder).Connect(inSignal, inSignal));
    }
    // Timers and asynchronous messages are delivered only while the message loop runs, so a
    // delayed effect cannot appear until a test waits here.
    static void Wait(int inMs) { juce::MessageManager::getInstance()->runDispatchLoopUntil(inMs); }
    // Runs the message loop until inDone holds, at most 5 s: a timer's delay
    // is a least time, and a busy machine (a sanitizer build) fires it late.
    template <typename Done>
    static void WaitUntil(Done inDone)
    {
        // A timeout is not reported here: the function just returns, and the expectations after it
        // fail. The condition is tested before the first wait, so one that already holds costs no
        // time.
        for (int waited = 0; waited < 5000 && !inDone(); waited += 10)
            Wait(10);
    }

    int mSources = 0;
    int mDestinations = 0;
    Slots mRecorder;
    std::vector<std::string> mEvents;
};

TEST_F(ModulationManagerTest, PairIdsAreDestinationMajorAndOutOfRangePairsAreRefused)
{
    SetUpModel(4, 4);
    ASSERT_TRUE(BuildDefault()) << Error();
    uitest::LogCapture log;
    // The range messages are expected in the "param" category, so its level is lowered to debug to
    // let them reach the capture.
    CLog::GetInstance()->SetCategoryLevel("param", kLogDebug);
    struct Case
    {
        std::int32_t mBase;
        std::uint64_t mSource, mDestination;
        std::int32_t mId;
        const char* mLog;
    };
    // With 4 sources the id is base + destination * 4 + source: 100 + 3 * 4 + 2 = 114. A base of
    // -1 stands for a role without a parameter and gives -1 with no message. When both indices are
    // out of range just the source is reported, because it is checked first.
    const Case cases[] = {{100, 2, 3, 114, nullptr},
                          {100, 0, 0, 100, nullptr},
                          {100, 3, 3, 115, nullptr},
                          {-1, 1, 1, -1, nullptr},
                          {100, 4, 0, -1, "ModulationManager: out of range src index."},
                          {100, 0, 4, -1, "ModulationManager: out of range dest index."},
                          {100, 4, 4, -1, "ModulationManager: out of range src index."}};
    for (const Case& c : cases)
    {
        // Emptied before each call so that the line count below belongs to this case alone.
        log.Clear();
        EXPECT_EQ(Mgr().GetModParamId(c.mBase, c.mSource, c.mDestination), c.mId) << c.mSource << "," << c.mDestination;
        const auto lines = log.TakeLines();
        if (c.mLog == nullptr)
            EXPECT_TRUE(lines.empty());
        else
        {
            // Has to be an ASSERT, because the next lines index the first element.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].mCategory, "param");
            EXPECT_EQ(lines[0].mText, c.mLog);
        }
    }
}

TEST_F(ModulationManagerTest, SelectingASourceRebindsTheDestinationsAndDeselectsTheDestination)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault()) << Error();
    Record("FocusedSrc");
    Record("HoveredDest");
    const int base = Id(Pair("A", 0, 0));

    // Item 1 is the first destination, index 0. The selection is made first so that the source
    // selection below has something to deselect.
    SetSelector("Dst", 1);
    EXPECT_EQ(Mgr().GetCurrentDestination(), 0);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"HoveredDest 0"}));
    mEvents.clear();

    // Value 2 of 4: source 1.
    SetSelector("Src", 2);
    EXPECT_EQ(Mgr().GetCurrentSource(), 1);
    // The amounts of source 1 lie at base + d * 3 + 1, so destination 0 shows base + 1 and
    // destination 1 shows base + 4.
    EXPECT_EQ(AmountIdOf(0), base + 1);
    EXPECT_EQ(AmountIdOf(1), base + 4);
    EXPECT_TRUE(Dest(0).mActive);
    EXPECT_TRUE(Dest(1).mActive);
    // Source and destination selection exclude each other: choosing a source puts the Dst
    // parameter back to "None", which reads as index -1.
    EXPECT_EQ(Value("Dst"), 0.0f);
    EXPECT_EQ(Mgr().GetCurrentDestination(), -1);
    ASSERT_FALSE(mEvents.empty());
    // FocusedSrc carries the selector item and not the source index: source 1 is sent as 2, and 0
    // means that no source is focused.
    EXPECT_EQ(mEvents.back(), "FocusedSrc 2");

    // Selecting a destination rebinds the source knobs and deselects the source.
    mEvents.clear();
    SetSelector("Dst", 2);
    EXPECT_EQ(Value("Src"), 0.0f);
    EXPECT_EQ(Mgr().GetCurrentSource(), -1);
    // The knobs now show all sources of destination 1, so knob s is bound to pair (s, 1). That is
    // the mirror image of the sliders, which show one source over all destinations.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(Get<IViewControlled>("K" + std::to_string(s)).GetParamIdFromIdx(0), Id(Pair("A", s, 1)));
    EXPECT_EQ(mEvents.front(), "HoveredDest 0");
    // With no current source there is nothing for a destination slider to edit, so both become
    // inactive.
    EXPECT_FALSE(Dest(0).mActive);
    EXPECT_FALSE(Dest(1).mActive);
    EXPECT_EQ(mEvents.back(), "FocusedSrc 0");
}

TEST_F(ModulationManagerTest, TitleButtonsSelectTheirSourceAndSelectsTheirDestination)
{
    SetUpModel(4, 2);
    // Source 1 is current before the build: its button shows it at once.
    mModel.SetValue(Id("Src"), 0.5f, false);
    ASSERT_TRUE(BuildDefault()) << Error();
    EXPECT_TRUE(Get<ButtonControlled>("T1").GetToggleState());
    EXPECT_FALSE(Get<ButtonControlled>("T0").GetToggleState());
    EXPECT_FALSE(Get<ButtonControlled>("T2").GetToggleState());
    // The markup gives the buttons no value of their own. It follows from the position of the src
    // node as (s + 1) / 4, because item 0 is "None". The two selects follow the same rule over the
    // 3 items of Dst, which gives 0.5 and 1.0.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int s = 0; s < 4; ++s)
        EXPECT_FLOAT_EQ(Get<ButtonControlled>("T" + std::to_string(s)).GetStateOnValue(), expected[s]);
    EXPECT_FLOAT_EQ(Get<ButtonControlled>("Sel0").GetStateOnValue(), 0.5f);
    EXPECT_FLOAT_EQ(Get<ButtonControlled>("Sel1").GetStateOnValue(), 1.0f);
}

TEST_F(ModulationManagerTest, GroupRestrictionsAndLocksDecideWhereASourceMayBeAssigned)
{
    SetUpModel(3, 3);
    // Source 0 only goes to group 4; destination 2 is in group 4.
    ASSERT_TRUE(BuildWith(Widgets(),
                          [&] {
                              // Only one source and one destination get the extra attribute, which
                              // Manager() cannot express because it applies its extras to every
                              // node. If the searched text were not found, replace would throw
                              // std::out_of_range and the test would fail instead of running
                              // without restrictions.
                              std::string xml = Manager();
                              const std::string first = "<src title=\"T0\" amount=\"K0\" ";
                              xml.replace(xml.find(first), first.size(), first + "only-assign-to-groups=\"4\" ");
                              const std::string last = "<dest title=\"D2\" select=\"Sel2\" ";
                              xml.replace(xml.find(last), last.size(), last + "group=\"1,4\" ");
                              return xml;
                          }()))
        << Error();
    EXPECT_TRUE(Mgr().AreRestrictionsActive());
    // Source 0 is already assigned to destination 1 (an assigned source stays editable).
    mModel.SetValue(Id(Pair("A", 0, 1)), 0.7f, false);
    SetSelector("Src", 1);
    // Destination 0 has no group and a neutral amount, so it is refused. Destination 1 has no
    // group either but is already assigned, and destination 2 passes because one of its two
    // groups, 4, matches.
    EXPECT_FALSE(Dest(0).mActive);
    EXPECT_TRUE(Dest(1).mActive);
    EXPECT_TRUE(Dest(2).mActive);

    // A lock on the current source: where its amount is neutral it cannot be assigned.
    SetSelector("Src", 2);
    EXPECT_TRUE(Dest(0).mActive);
    // The signal is declared before the object that is handed its address, so it is destroyed
    // after it.
    SignalOf<void(int, int)> lock;
    Signals caller;
    caller.RegisterSignal("Lock", &lock);
    ASSERT_TRUE(SignalConnector(&caller, &Mgr()).Connect("Lock", "LockSrc"));
    // Written before the lock so that destination 2 already holds a non-neutral amount of source 1
    // when the lock is evaluated.
    mModel.SetValue(Id(Pair("A", 1, 2)), 0.25f, false);
    // The arguments are the zero-based source index and the lock state. Source 1 is the current
    // one, so the destinations must change at once, without a new selection.
    lock(1, 1);
    EXPECT_FALSE(Dest(0).mActive);
    EXPECT_FALSE(Dest(1).mActive);
    EXPECT_TRUE(Dest(2).mActive);
    lock(1, 0);
    EXPECT_TRUE(Dest(0).mActive);
    // A source out of range is not stored.
    lock(7, 1);
    EXPECT_TRUE(Dest(0).mActive);
}

TEST_F(ModulationManagerTest, DestinationMenuListsAssignedSourcesAndRemovesMutesOrUnmutesThem)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault("allow-rm-popup=\"1\"")) << Error();
    std::vector<std::pair<int, std::string>> items;
    int answer = 0;
    // Replaces the display of the menu: it copies the entries into items and returns answer as the
    // chosen id, where 0 means nothing was chosen. A disabled entry is stored with a negated id,
    // so enabled state and id can be compared in one list.
    SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        items.clear();
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                items.emplace_back(0, "---");
            else
                items.emplace_back(item.isEnabled ? item.itemID : -item.itemID, item.text.toStdString());
        }
        return answer;
    });
    struct Restore
    {
        // Runs on every way out of the test, a failed ASSERT included. The provider refers to the
        // local variables items and answer, and since restore is declared after them it is removed
        // before they are destroyed.
        ~Restore() { SetPopupMenuProvider(nullptr); }
    } restore;
    const auto rightClick = [&] {
        auto& select = Get<SmartComponent>("Sel1");
        // Calls the handler directly with a made-up mouse event. Sel1 is the select of destination
        // 1, so the menu concerns the pairs (s, 1).
        Mgr().onSmartComponentClicked(&select, MouseAt(select, 5, 5, juce::ModifierKeys::rightButtonModifier));
    };

    // All amounts are still at 0.5, so no source counts as assigned and the menu holds one
    // disabled entry.
    rightClick();
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{-1, "No modulation assigned"}}));

    mModel.SetValue(Id(Pair("A", 0, 1)), 0.8f, false);
    rightClick();
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{
                         {0, "Modulators"}, {1, "Remove LFO 1"}, {0, "---"}, {2, "Mute All"}, {3, "Unmute All"}}));

    // Source 2 gets an amount and a sidechain so that the removal below has all four blocks to
    // reset. Source 1 is assigned to destination 0, which must keep it out of this menu.
    mModel.SetValue(Id(Pair("A", 2, 1)), 0.3f, false);
    mModel.SetValue(Id(Pair("SC", 2, 1)), 0.5f, false);
    mModel.SetValue(Id(Pair("SCA", 2, 1)), 0.9f, false);
    mModel.SetValue(Id(Pair("A", 1, 0)), 0.9f, false);
    // Ids are numbered through the entries actually listed, so they move with the number of
    // assigned sources. With two sources the removals take 1 and 2, Mute All becomes 3, Unmute All
    // 4 and Remove All 5. With one source Mute All was 2, and there was no Remove All.
    answer = 3; // Mute All
    rightClick();
    EXPECT_EQ(items.size(), 7u);
    EXPECT_EQ(items[2].second, "Remove LFO 3");
    EXPECT_EQ(items.back(), (std::pair<int, std::string>{5, "Remove All"}));
    EXPECT_EQ(Value(Pair("Act", 0, 1).c_str()), 0.0f);
    EXPECT_EQ(Value(Pair("Act", 2, 1).c_str()), 0.0f);
    // Source 1 is not assigned to this destination, so its activation must stay on.
    EXPECT_EQ(Value(Pair("Act", 1, 1).c_str()), 1.0f);

    answer = 5; // Remove All: both pairs back to their defaults, source 1 untouched
    rightClick();
    for (int s : {0, 2})
    {
        EXPECT_EQ(Value(Pair("A", s, 1).c_str()), 0.5f);
        EXPECT_EQ(Value(Pair("Act", s, 1).c_str()), 1.0f);
        EXPECT_EQ(Value(Pair("SC", s, 1).c_str()), 0.0f);
        EXPECT_EQ(Value(Pair("SCA", s, 1).c_str()), 0.5f);
    }
    EXPECT_EQ(Value(Pair("A", 1, 0).c_str()), 0.9f);

    // A left click opens nothing.
    items.clear();
    auto& select = Get<SmartComponent>("Sel1");
    Mgr().onSmartComponentClicked(&select, MouseAt(select, 5, 5, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(items.empty());
}

TEST_F(ModulationManagerTest, MuteAllWithoutAnActivatedBlockChangesNothing)
{
    SetUpModel(2, 1);
    // Three roles are declared, ending at the current destination, so the manager knows no
    // activation block although the model still contains the parameters.
    const std::string actions = "<modulationmanager title=\"M\" allow-rm-popup=\"1\"><multiple_params param=\"" +
                                Pair("A", 0, 0) +
                                "\"/><multiple_params param=\"Src\"/><multiple_params param=\"Dst\"/>"
                                "<src title=\"T0\"/><src title=\"T1\"/><dest title=\"D0\" select=\"Sel0\"/>"
                                "</modulationmanager>";
    ASSERT_TRUE(BuildWith(Widgets(), actions)) << Error();
    mModel.SetValue(Id(Pair("A", 1, 0)), 0.8f, false);
    // One source is assigned, so id 1 removes it and id 2 is Mute All.
    SetPopupMenuProvider([](const juce::PopupMenu&, const juce::PopupMenu::Options&) { return 2; });
    std::vector<std::string> writes;
    // The journal starts after the amount was set, so that the test's own write is not in it and
    // an empty list means the menu choice wrote nothing.
    JournalEdits(mModel, writes);
    auto& select = Get<SmartComponent>("Sel0");
    Mgr().onSmartComponentClicked(&select, MouseAt(select, 5, 5, juce::ModifierKeys::rightButtonModifier));
    SetPopupMenuProvider(nullptr);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(Value(Pair("Act", 1, 0).c_str()), 1.0f);
}

TEST_F(ModulationManagerTest, OnlyOneSourceClickResetsTheOtherSourcesOfThatDestination)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault({}, {}, "only-one-src=\"1\"")) << Error();
    // Every source is assigned to destination 1, and source 0 to destination 0 as well. The click
    // may reset the first group except for the current source, but must leave the other
    // destination alone.
    for (int s = 0; s < 3; ++s)
        mModel.SetValue(Id(Pair("A", s, 1)), 0.9f, false);
    mModel.SetValue(Id(Pair("A", 0, 0)), 0.9f, false);
    // Item 2 makes source 1 current, the one whose amount has to survive the click.
    SetSelector("Src", 2);
    auto& slider = Get<SmartComponent>("D1");
    Mgr().onSmartComponentClicked(&slider, MouseAt(slider, 5, 5));
    EXPECT_EQ(Value(Pair("A", 0, 1).c_str()), 0.5f);
    EXPECT_EQ(Value(Pair("A", 1, 1).c_str()), 0.9f);
    EXPECT_EQ(Value(Pair("A", 2, 1).c_str()), 0.5f);
    EXPECT_EQ(Value(Pair("A", 0, 0).c_str()), 0.9f);
}

TEST_F(ModulationManagerTest, HoveringPreviewsASourceAfterTheDelayAndLeavingRestoresTheCurrentOne)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault("hover-on-src=\"1\"")) << Error();
    Record("FocusedSrc");
    SetSelector("Src", 1);
    // The wait below ends with the first event, so the one from the selection has to be cleared
    // first.
    mEvents.clear();
    const int base = Id(Pair("A", 0, 0));

    Mgr().HoverEntered(&Get<SmartComponent>("T2"));
    // Source 0 is current, so destination 1 is bound to base + 1 * 3 + 0. The preview of source 2
    // later moves it to base + 5.
    EXPECT_EQ(AmountIdOf(1), base + 3) << "nothing before the delay";
    WaitUntil([&] { return !mEvents.empty(); });
    EXPECT_EQ(AmountIdOf(0), base + 2);
    EXPECT_EQ(AmountIdOf(1), base + 5);
    EXPECT_EQ(mEvents, (std::vector<std::string>{"FocusedSrc 3"}));

    Mgr().HoverExited(&Get<SmartComponent>("T2"));
    // Leaving is delayed too, so the test waits for the next event. The source that returns is the
    // selected one, source 0, sent as item 1.
    WaitUntil([&] { return mEvents.back() != "FocusedSrc 3"; });
    EXPECT_EQ(AmountIdOf(1), base + 3);
    EXPECT_EQ(mEvents.back(), "FocusedSrc 1");

    // A pending hovered source stands in for the pointer.
    SignalOf<void(int)> hovered;
    Signals caller;
    caller.RegisterSignal("Hover", &hovered);
    ASSERT_TRUE(SignalConnector(&caller, &Mgr()).Connect("Hover", "SetCurrentSrcHovered"));
    // The slot takes the zero-based index while FocusedSrc sends the item, so 1 comes back as 2.
    // The preview again arrives through the timer, hence the wait.
    hovered(1);
    WaitUntil([&] { return mEvents.back() == "FocusedSrc 2"; });
    EXPECT_EQ(AmountIdOf(1), base + 4);
    EXPECT_EQ(mEvents.back(), "FocusedSrc 2");
}

TEST_F(ModulationManagerTest, AssignedSourceSignalsCountAmountsAndSidechainSelections)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault("signal-assigned-to-dst=\"1\"")) << Error();
    // The slot receives the assigned state first and the source index second.
    mRecorder.RegisterSlot<void(int, int)>("Assigned", [this](int inAssigned, int inSource) {
        mEvents.push_back("src " + std::to_string(inSource) + "=" + std::to_string(inAssigned));
    });
    ASSERT_TRUE(SignalConnector(&Mgr(), &mRecorder).Connect("SrcAssignedToCurrentDst", "Assigned"));
    Record("AtLeastOneSrcAssignedToCurrentDst");
    mModel.SetValue(Id(Pair("A", 0, 1)), 0.75f, false);
    // Source 1's sidechain on destination 1 selects source 2 ("S3") with an amount.
    mModel.SetValue(Id(Pair("SC", 1, 1)), 1.0f, false);
    // 0.4 differs from the neutral 0.5, so the sidechain selection counts. It is credited to the
    // source it selects: source 2 is reported as assigned although its own amount is neutral,
    // while source 1, which owns the sidechain, is not.
    mModel.SetValue(Id(Pair("SCA", 1, 1)), 0.4f, false);
    mEvents.clear();
    SetSelector("Dst", 2);
    // The summary comes first, then one signal per source in index order. Two sources are assigned
    // and the summary still says 1, so it is a flag and not a count.
    EXPECT_EQ(mEvents,
              (std::vector<std::string>{"AtLeastOneSrcAssignedToCurrentDst 1", "src 0=1", "src 1=0", "src 2=1"}));
}

TEST_F(ModulationManagerTest, ListNamesCarryTheRolesAndItsIdsFollowTheCursors)
{
    SetUpModel(3, 2);
    ASSERT_TRUE(BuildDefault("signal-assigned-to-dst=\"1\"")) << Error();
    const std::vector<std::string>& names = Mgr().GetParamList().mNames;
    // Guards the range below, which takes the first eight names. The list may be longer.
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
              (std::vector<std::string>{"first-amount", "current-mod-src", "current-mod-dest", "first-activated",
                                        "first-dest-assigned", "first-sidechain", "first-sidechain-amount",
                                        "first-sidechain-activated"}));

    // Counting the sources of destination 1 walks the amount and sidechain
    // cursors over its pairs; the list's ids move with them, the selectors stay.
    SetSelector("Dst", 2);
    const IViewControlled& view = Mgr();
    for (int role : {0, 1, 2, 5, 6})
        EXPECT_EQ(Mgr().mParameterIds.at(role), view.GetParamIdFromIdx(role)) << role;
    // The walk ends at the last source, so the first entry now holds pair (2, 1), which is base +
    // 5. Code that needs the start of the block has to ask GetAmountBase(), which still gives pair
    // (0, 0).
    EXPECT_EQ(Mgr().mParameterIds[0], Id(Pair("A", 2, 1)));
    EXPECT_EQ(Mgr().mParameterIds[1], Id("Src"));
    EXPECT_EQ(Mgr().GetAmountBase(), Id(Pair("A", 0, 0)));
}

TEST_F(ModulationManagerTest, DeclaredSlotsReachGroupMembersAndDeclaredSignalsCombineThem)
{
    SetUpModel(2, 2);
    const std::string children =
        "<misc title=\"X\" group=\"1\"/>"
        "<slot title=\"ShowAll\" transfer-to-group=\"1\" slot=\"OpenOrClose\" type=\"int\"/>"
        "<signal title=\"AnyShown\" from-group=\"0\" signal=\"VisibilityChanged\" type=\"int\" combine=\"Or\"/>"
        "<signal title=\"AllShown\" from-group=\"0\" signal=\"VisibilityChanged\" type=\"int\" combine=\"And\"/>";
    // The sources get group 1 and the destinations none, so one transfer to group 1 must reach T0,
    // T1 and X but not D0.
    std::string actions = Manager({}, "group=\"1\"", {}, children);
    ASSERT_TRUE(BuildWith(Widgets() + "<smartcomponent title=\"X\" x=\"0\" y=\"100\" w=\"10\" h=\"10\"/>", actions))
        << Error();

    // The int slot reaches the two titles and the misc component.
    SignalOf<void(int)> show;
    Signals caller;
    caller.RegisterSignal("Show", &show);
    ASSERT_TRUE(SignalConnector(&caller, &Mgr()).Connect("Show", "ShowAll"));
    // The int is passed on to OpenOrClose of each member: 0 hides it and 1 shows it.
    show(0);
    EXPECT_FALSE(Get<SmartComponent>("T0").isVisible());
    EXPECT_FALSE(Get<SmartComponent>("T1").isVisible());
    EXPECT_FALSE(Get<SmartComponent>("X").isVisible());
    EXPECT_TRUE(Get<SmartComponent>("D0").isVisible());
    show(1);
    EXPECT_TRUE(Get<SmartComponent>("X").isVisible());

    // The declared signals combine the destinations' visibility (group 0: no groups).
    Record("AnyShown");
    Record("AllShown");
    auto& d0 = Get<SmartComponent>("D0");
    auto& d1 = Get<SmartComponent>("D1");
    // Five visibility changes produce five events over two signals, because an unchanged combined
    // value is not sent again. Once both are hidden each signal reads 0. Showing d0 raises Or
    // alone, showing d1 then raises And, and hiding d0 drops And while Or stays at 1.
    d0.setVisible(false);
    d1.setVisible(false);
    d0.setVisible(true);
    d1.setVisible(true);
    d0.setVisible(false);
    EXPECT_EQ(mEvents,
              (std::vector<std::string>{"AnyShown 0", "AllShown 0", "AnyShown 1", "AllShown 1", "AllShown 0"}));
}

// A signal declared twice keeps its first signal, and the signal registry
// reports the second declaration as it does for any name registered twice.
TEST_F(ModulationManagerTest, ASignalDeclaredTwiceIsReportedByTheRegistry)
{
    SetUpModel(2, 2);
    const std::string children =
        "<signal title=\"AnyShown\" from-group=\"0\" signal=\"VisibilityChanged\" type=\"int\" combine=\"Or\"/>"
        "<signal title=\"AnyShown\" from-group=\"0\" signal=\"VisibilityChanged\" type=\"int\" combine=\"And\"/>";
    // Signals are registered while the GUI is built, so the capture has to exist before the build.
    uitest::LogCapture log;
    ASSERT_TRUE(BuildWith(Widgets(), Manager({}, "", {}, children))) << Error();
    const std::vector<std::string> texts = log.TakeTexts();
    // Exactly one report is expected: the first registration is silent, and the duplicate does not
    // make the build fail.
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(), "[RegisterSignal] signal is registered for the second time : AnyShown"),
        1);
}

TEST_F(ModulationManagerTest, DeclarationErrorsNameTheProblem)
{
    SetUpModel(2, 2);
    // "Plain" is a knob on the Src parameter. It serves as the wrong component in two cases: as a
    // source it is not a button, and as a destination it has no amount parameter.
    const std::string widgets = Widgets() + "<knob title=\"Plain\" x=\"0\" y=\"200\" w=\"20\" h=\"20\" param=\"Src\"/>";
    const std::string roles = "<multiple_params param=\"A 0 0\"/><multiple_params param=\"Src\"/>"
                              "<multiple_params param=\"Dst\"/>";
    // Leaves out the activated and sidechain roles, which the manager accepts, so that a failing
    // case fails for its own reason.
    const auto manager = [&](const std::string& inAttributes, const std::string& inBody) {
        return "<modulationmanager title=\"M\" " + inAttributes + ">" + roles + inBody + "</modulationmanager>";
    };
    const std::string twoSources = "<src title=\"T0\"/><src title=\"T1\"/>";
    const std::string twoDests = "<dest title=\"D0\"/><dest title=\"D1\"/>";
    struct Case
    {
        std::string mActions;
        std::string mStyles;
        std::string mError;
    };
    // Most cases change one thing in a valid declaration of two sources and two destinations. The
    // count errors follow from "None": Src has 3 values, so one declared source would need 2. The
    // reuse errors show that a component can serve one destination in one role: D1 as the select
    // of D0 cannot also be a title.
    const Case cases[] = {
        {manager("", twoSources + "<dest title=\"D0\" group=\"1,2,3,4\"/><dest title=\"D1\"/>"),
         {},
         "M: dests are currently limited to 3 groups maximum."},
        {"<modulationmanager title=\"M\"><multiple_params param=\"A 0 0\"/></modulationmanager>",
         {},
         "M: ModulationManager requires at least 2 parameters: first mod amount and current mod src"},
        {manager("src-color-default=\"#00FFFFFF\"", twoSources + twoDests),
         {},
         "Cannot use transparentwhite colour for attribute src-color-default on component modulationmanageras it is "
         "the default value"},
        {manager("", "<src title=\"T0\"/>" + twoDests),
         {},
         "M: modulationmanager has 1 sources, but the param for current mod source has 3 discrete values. It should "
         "have 2 values. (counting the value 0 for no src)"},
        {manager("", twoSources + "<dest title=\"D0\"/>"),
         {},
         "M: modulationmanager has 1 destinations, but the param for current mod dest has 3 discrete values. It "
         "should have 2 values. (counting the value 0 for no dest)"},
        {manager("", twoSources + "<dest title=\"D0\" select=\"Sel1\"><dest title=\"D1\"/></dest>"),
         {},
         "[ModulationManager]M: <dest/> nodes should either have attibutes or child nodes, but not both."},
        {manager("", twoSources + "<dest title=\"D0\"/><dest title=\"D0\"/>"),
         {},
         "M: title Component D0 already used in another select or in another title"},
        {manager("", twoSources + "<dest title=\"D0\" select=\"D1\"/><dest title=\"D1\"/>"),
         {},
         "M: title Component D1 already used in another select or in another title"},
        {manager("", twoSources + "<dest title=\"Plain\"/><dest title=\"D1\"/>"),
         {},
         "M: Component Plain doesn't have a parameter for modulation amount."},
        {manager("", "<src title=\"Plain\"/><src title=\"T1\"/>" + twoDests),
         {},
         "[M] Mandatory component Plain has wrong type. Must be a ButtonControlled."},
        {manager("", "<src title=\"Sel0\"/><src title=\"T1\"/>" + twoDests),
         {},
         "M: src 0: component Sel0 should be a buttoncontrolled connected to the current-mod-src param."},
        {manager("", twoSources + "<dest title=\"D0\" select=\"T0\"/><dest title=\"D1\"/>"),
         {},
         "M: dest 0: 'select' component T0 should be a buttoncontrolled connected to the current-mod-dest param."},
        {manager("predefined-style=\"S\"", twoSources + twoDests),
         "<predefined-style title=\"S\"><dest title=\"Sel0\"/></predefined-style>",
         "M: can't have dest nodes in the predefined-style if there are dests in the modulationmanager node. (the "
         "order would be ambiguous)"},
        {manager("", twoSources + twoDests + "<slot title=\"X\" transfer-to-group=\"1\" slot=\"Y\" type=\"Int\"/>"),
         {},
         "M: slot \"type\" must be \"string\", \"int\" or \"void\"."},
        {manager("", twoSources + twoDests + "<slot title=\"X\" slot=\"Y\" type=\"int\"/>"),
         {},
         "M: Attribute (transfer-to-group) required not defined"},
        {manager("", twoSources + twoDests +
                         "<signal title=\"X\" from-group=\"1\" signal=\"Y\" type=\"int\" combine=\"or\"/>"),
         {},
         "M: signal \"combine\" method must be \"Or\" or \"And\"."},
        {manager("", twoSources + twoDests +
                         "<signal title=\"X\" from-group=\"1\" signal=\"Y\" type=\"string\" combine=\"Or\"/>"),
         {},
         "M: signal \"type\" only supports \"int\"."},
    };
    for (const Case& c : cases)
    {
        // Each case rebuilds from scratch over the same model. The checks are not fatal, so one
        // wrong message does not hide the cases after it.
        EXPECT_FALSE(BuildWith(widgets, c.mActions, c.mStyles)) << c.mError;
        // The message is searched for as a part of the error text, which may contain more around
        // it.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }

    // The style alone may declare every destination.
    EXPECT_TRUE(BuildWith(widgets, manager("predefined-style=\"S\"", twoSources),
                          "<predefined-style title=\"S\"><dest title=\"D0\"/><dest title=\"D1\"/></predefined-style>"))
        << Error();
}

TEST_F(ModulationManagerTest, NestedDestinationsShareOneIndexAndTitleListsSplitAtSemicolons)
{
    SetUpModel(2, 1);
    // The outer dest has no attributes and holds two titles, which makes them one destination. The
    // current destination role is left out, so the manager here works with an amount and a source
    // selector alone.
    const std::string actions = "<modulationmanager title=\"M\"><multiple_params param=\"A 0 0\"/>"
                                "<multiple_params param=\"Src\"/><src title=\"T0\"/><src title=\"T1\"/>"
                                "<dest><dest title=\"D0\"/><dest title=\"Extra\"/></dest></modulationmanager>";
    // This slider starts on "A 0 0" like D0, so reading "A 1 0" from it later proves that the
    // second nested title is rebound too.
    const std::string extra =
        "<slider title=\"Extra\" x=\"0\" y=\"200\" w=\"100\" h=\"20\" param=\"Main 0\" "
        "type=\"modulation\"><multiple_params param=\"Main 0\" title=\"value\"/><multiple_params param=\"A 0 0\" "
        "title=\"mod-amount\"/></slider>";
    ASSERT_TRUE(BuildWith(Widgets() + extra, actions)) << Error();
    // Item 2 is source 1. With a single destination its amount is the second of the block, and
    // both sliders must move to it.
    SetSelector("Src", 2);
    EXPECT_EQ(AmountIdOf(0), Id("A 1 0"));
    auto& second = dynamic_cast<WithModulationDisplay&>(Get<SmartComponent>("Extra"));
    EXPECT_EQ(
        dynamic_cast<IViewControlled&>(Get<SmartComponent>("Extra")).GetParamIdFromIdx(second.GetAmountParamIndex()),
        Id("A 1 0"));
    // Two sliders, one entry: indices are counted per outer dest node and not per title.
    EXPECT_EQ(Mgr().GetDestinationLookup().size(), 1u);
}

} // namespace
