// Combo boxes built from GUI XML: what their popup lists (the menu choice
// comes from an injected provider), what a choice writes, display orders,
// exclusions, submenus and disabled items, the custom window variant, their
// build errors and what they paint.
#include "WidgetTestSupport.h"

#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"

#include <array>
#include <cstdio>
#include <functional>

namespace
{
using namespace widgettest;
using sctest::CallSlot;
using sctest::SignalTrace;

// One entry of a popup as the user sees it: "*" ticked, "-" greyed out,
// "[Title]" a submenu with its entries after it, "#" the section header, "|"
// a column break after the entry before it.
struct MenuEntry
{
    // The provider compares this text with the wanted choice. For an icon entry it is the name of
    // the inner component, or "?" when the entry has no child of the expected type.
    std::string mText;
    // Handed back to the box when the entry is chosen. JUCE reports a dismissed popup as 0, so a
    // choosable entry needs another value.
    int mId = 0;
    bool mTicked = false;
    bool mEnabled = true;
    // Icon entries: whether the entry is the box's own item class, and its hover look.
    bool mIconItem = false;
    // Both hover fields stay at their defaults for plain text entries, so they say something about
    // icon entries alone.
    bool mRepaintsOnHover = false;
    juce::Colour mHoverColour;
};

// Walks the menu depth first and appends to both lists without clearing them, which is what lets
// the recursive call continue the caller's output. Separators, headers and submenu brackets go to
// ioLines alone, so ioEntries holds just what can be chosen.
void ListMenu(const juce::PopupMenu& inMenu, std::vector<std::string>& ioLines, std::vector<MenuEntry>& ioEntries)
{
    // The iterator stays on one level unless asked to recurse. Submenus are entered by hand below,
    // so that the brackets can be put around their entries.
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        // The order of the tests decides how an item is classified: separators and headers come
        // first, and an item with a component of its own is taken as an icon entry before its
        // submenu or text is looked at.
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
            ioLines.push_back("---");
        else if (item.isSectionHeader)
            ioLines.push_back("#" + item.text.toStdString());
        else if (item.customComponent != nullptr)
        {
            // An icon entry: the box's own component, named after its text.
            auto* inner = item.customComponent->getNumChildComponents() > 0
                              ? dynamic_cast<SmartComponent*>(item.customComponent->getChildComponent(0))
                              : nullptr;
            // Every use of inner below is guarded, so an entry without a usable child is still
            // listed and shows up as a mismatch instead of crashing the test.
            const std::string name = inner ? inner->getName().toStdString() : "?";
            const bool active = inner && inner->GetLookColour(SmartComponent::kBackgroundColour,
                                                              SmartComponent::kNormalLook) == juce::Colour(0xFF00FF00u);
            // The lit entry is recognised by this one green, so a test that expects "active" has
            // to give its box bg-active-color="FF00FF00".
            ioLines.push_back("icon " + name + (active ? " active" : ""));
            ioEntries.push_back(
                {name, item.itemID, item.isTicked, item.isEnabled, dynamic_cast<ComboboxIconItem*>(inner) != nullptr,
                 inner && inner->GetRepaintOnMouseActivity(),
                 inner ? inner->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kHoverLook)
                       : juce::Colour()});
        }
        else if (item.subMenu != nullptr)
        {
            // A submenu adds its title to the lines but no MenuEntry, so its title can't be picked
            // by text.
            ioLines.push_back("[" + item.text.toStdString() + "]");
            ListMenu(*item.subMenu, ioLines, ioEntries);
            ioLines.push_back("[/]");
        }
        else
        {
            // The tick mark comes before the dash: a ticked and greyed out "Saw" would read
            // "*-Saw".
            ioLines.push_back((item.isTicked ? "*" : "") + std::string(item.isEnabled ? "" : "-") +
                              item.text.toStdString());
            ioEntries.push_back({item.text.toStdString(), item.itemID, item.isTicked, item.isEnabled});
        }
        // Checked after all the branches, so the bar also follows icon entries and, for a submenu,
        // comes after its closing "[/]".
        if (item.shouldBreakAfter)
            ioLines.push_back("|");
    }
}

// Fixture with a small parameter model, a record of the announced writes, and a menu provider that
// answers at once instead of showing a window. The popup is therefore finished when the mouse call
// returns, and tests can look at the recorded lines straight away.
class ComboboxTest : public WidgetBuildTest
{
protected:
    ComboboxTest()
    {
        // List values are spread evenly over 0 to 1, item index divided by item count minus one:
        // Saw is 0, Square 0.5 and Sine 1. With six items the step is 0.2, so i2 is 0.4.
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
        mModel.Add({"Six", "Six", {"i0", "i1", "i2", "i3", "i4", "i5"}, 0.0f, 0.0f});
        mModel.Add({"Sync", "Sync", {"Off", "On"}, 0.0f, 0.0f});
        // The id and the title differ here, which lets a test tell which of the two a popup entry
        // shows.
        mModel.Add({"Glide", "Glide Mode", {"Off", "On"}, 0.0f, 0.0f});
        // An empty item list makes this parameter continuous, as the build error cases need.
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        // The first text starts with a two-byte UTF-8 character. The literal is split after the
        // escapes because "c" is a hexadecimal digit and would otherwise be read as part of the
        // last escape.
        mModel.Add({"Names",
                    "Names",
                    {"\xC3\x89"
                     "clair",
                     "Sine"},
                    0.0f,
                    0.0f});
        // The parameter id is ignored, so announced changes of any parameter land in the same
        // list. Tests clear it after their own SetValue calls and before the action they measure.
        mModel.AddChangeListener([this](int, float inValue) { mWrites.push_back(inValue); });
        // The menu answers with the entry of the chosen text (0: dismissed).
        SetPopupMenuProvider([this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions) {
            // The lists are emptied for each popup and so describe the last one shown, while
            // mShown keeps counting through the whole test.
            mLines.clear();
            mEntries.clear();
            mOptions = inOptions;
            // The menu is recorded before the choice is returned, so ticks in mLines show the
            // state before the choice takes effect.
            ListMenu(inMenu, mLines, mEntries);
            ++mShown;
            // The first entry with the wanted text wins, so two entries with the same text can't
            // be told apart here. A text that no entry has falls through to 0, which the box sees
            // as a dismissal.
            for (const MenuEntry& entry : mEntries)
                if (entry.mText == mChoice)
                    return entry.mId;
            return 0;
        });
    }
    // The provider captures this fixture, so it has to be removed before the fixture's members are
    // destroyed; a popup opened later would otherwise use a dead object.
    ~ComboboxTest() override { SetPopupMenuProvider(nullptr); }

    // Opens the popup with a left press on the box and picks inChoice.
    int Pick(Combobox& ioBox, const std::string& inChoice)
    {
        // Must be set before the mouse events, because the provider reads it while they are being
        // handled.
        mChoice = inChoice;
        ioBox.mouseDown(MouseAt(ioBox, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
        ioBox.mouseUp(MouseAt(ioBox, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
        // The running total, not the count for this call, so a caller checking for a new popup has
        // to compare it with the earlier value.
        return mShown;
    }

    // Stays set between popups. A test that opens one without Pick has to assign it first.
    std::string mChoice;
    std::vector<std::string> mLines;
    std::vector<MenuEntry> mEntries;
    // The options of the last popup, kept so that tests can check its placement, item height and
    // column count.
    juce::PopupMenu::Options mOptions;
    int mShown = 0;
    std::vector<float> mWrites;
};

// A long submenu opens in columns of at most 12 entries, each about as full
// as the others; a short one keeps one column. Choices in any column write
// their own item.
TEST_F(ComboboxTest, ALongSubmenuOpensInColumnsOfEvenHeight)
{
    // Twenty-six items give a value step of 1/25, so n25 lies at exactly 1.
    std::vector<std::string> names;
    for (int i = 0; i < 26; ++i)
        names.push_back("n" + std::to_string(i));
    // Added before Build, so the parameter exists when the box is bound to it.
    mModel.Add({"Long", "Long", names, 0.0f, 0.0f});
    ASSERT_TRUE(Build(R"(<combobox title="L" x="0" y="0" w="100" h="20" param="Long" display-order="0" header="0">
                           <submenu title="Short" display-order="1-12"/>
                           <submenu title="Long" display-order="13-25"/>
                         </combobox>)"))
        << Error();
    auto& box = Get<Combobox>("L");
    // Picks the last entry of the second column, beyond the break.
    Pick(box, "n25");
    // n0 is ticked although n25 is being chosen, since the lines are taken while the old value
    // still holds.
    std::vector<std::string> expected{"*n0", "[Short]"};
    // Twelve entries are exactly the limit, so no bar is expected in this submenu.
    for (int i = 1; i <= 12; ++i)
        expected.push_back("n" + std::to_string(i));
    expected.push_back("[/]");
    expected.push_back("[Long]");
    // 13 entries: two columns, of 7 and 6.
    for (int i = 13; i <= 25; ++i)
    {
        expected.push_back("n" + std::to_string(i));
        // n13 to n19 are the seven entries of the first column, so the break sits on n19 and n20
        // to n25 fill the second.
        if (i == 19)
            expected.push_back("|");
    }
    expected.push_back("[/]");
    EXPECT_EQ(mLines, expected);
    EXPECT_FLOAT_EQ(Value("Long"), 1.0f);
    // n20 heads the second column. Choosing it shows that a break takes up no id and doesn't shift
    // the entries after it.
    Pick(box, "n20");
    EXPECT_EQ(box.GetText(), "n20");
}

TEST_F(ComboboxTest, DisplayOrderListsItemsInItsOrderAndAChoiceWritesTheParameterItem)
{
    // The order lists item indices: 2 is Sine, 0 is Saw and 1 is Square. Position and index differ
    // for all three, so a mix-up of the two can't go unnoticed.
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" display-order="2_0_1"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    EXPECT_EQ(box.GetText(), "Saw");
    SignalTrace trace;
    // Watched from after the build on, so signals sent while the box is set up aren't in the
    // trace.
    trace.WatchInt(box, "ClickOnItem");
    trace.WatchText(box, "ClickOnItemString");

    Pick(box, "Sine");
    EXPECT_EQ(mLines, (std::vector<std::string>{"#Wave", "Sine", "*Saw", "Square"}));
    // Ids are the display position plus one, not the item index: Sine is item 2 but stands first
    // and gets 1. The offset keeps 0 free for a dismissed popup.
    EXPECT_EQ(mEntries.front().mId, 1);
    // The write uses the parameter's item index: 2 / (3 - 1) = 1.
    EXPECT_EQ(mWrites, std::vector<float>{1.0f});
    EXPECT_EQ(box.GetText(), "Sine");
    // The signal carries the display position, 0 for Sine, in contrast to the value written, which
    // comes from item 2.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ClickOnItem(0)", "ClickOnItemString(Sine)"}));

    // Dismissed: nothing changes, nothing is reported.
    mWrites.clear();
    Pick(box, "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"#Wave", "*Sine", "Saw", "Square"}));
    EXPECT_TRUE(mWrites.empty());
    EXPECT_TRUE(trace.Take().empty());
    EXPECT_EQ(box.GetText(), "Sine");
}

// A box made in code for one parameter shows and writes that parameter's items.
TEST_F(ComboboxTest, ABoxMadeForOneParameterShowsAndWritesIt)
{
    // No component is wanted, but the build sets up the builder that the box's constructor takes.
    ASSERT_TRUE(Build("")) << Error();
    const int wave = mModel.FindId("Wave");
    // Set before the box exists, so "Square" below proves that the constructor reads the current
    // value and doesn't wait for a change.
    mModel.SetValue(wave, 0.5f, false);
    Combobox box("D", mBuilder.get(), wave);
    ASSERT_EQ(box.GetEntries().size(), 1u);
    EXPECT_EQ(box.GetText(), "Square");
    mWrites.clear();
    // Without a display order, position and item index are the same, so 2 means Sine and writes 2
    // / 2 = 1.
    box.SwitchToIdx(2);
    EXPECT_EQ(mWrites, std::vector<float>{1.0f});
    EXPECT_EQ(box.GetText(), "Sine");
}

// A screen reader's press opens the popup as a click does; a disabled box stays shut.
TEST_F(ComboboxTest, TheAccessibilityPressOpensThePopup)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="90" h="20" param="Wave"/>)")) << Error();
    auto& box = Get<Combobox>("C");
    // The caller owns the returned handler. It is kept for the whole test and still acts on the
    // box after the box has been disabled.
    const std::unique_ptr<juce::AccessibilityHandler> handler = box.createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    // Pick isn't used here, as it would send mouse events, so the provider's answer is set by
    // hand.
    mChoice = "Square";
    EXPECT_TRUE(handler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(mShown, 1);
    // Square is item 1 of three, which gives 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(Value("Wave"), 0.5f);
    box.setEnabled(false);
    // The return value is left unchecked; the popup count is what shows that nothing opened.
    handler->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_EQ(mShown, 1);
}

TEST_F(ComboboxTest, DisabledItemsAreGreyedOutAtTheirOwnItemWhateverTheDisplayOrder)
{
    // Square is item 1 but the third entry: the flag must follow the item.
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" display-order="2_0_1"
                                   disable-elements="Square" header="0"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    // A pick that matches no entry is used throughout these tests to list the menu without
    // changing the value.
    Pick(box, "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"Sine", "*Saw", "-Square"}));

    // The slot takes an item index too; the current item stays enabled.
    CallSlot<void(int, int)>(box, "SetItemDisabled", 2, 1);
    // The second argument is the new disabled state, so 0 enables Square again after the attribute
    // had greyed it out.
    CallSlot<void(int, int)>(box, "SetItemDisabled", 1, 0);
    // Saw is the current item, so this request has no effect and "*Saw" appears below without a
    // dash.
    CallSlot<void(int, int)>(box, "SetItemDisabled", 0, 1);
    // Index 7 lies outside the three items and is ignored.
    CallSlot<void(int, int)>(box, "SetItemDisabled", 7, 1);
    Pick(box, "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"-Sine", "*Saw", "Square"}));
    // With 0 the flags of all items are cleared, which brings back Sine.
    CallSlot<void(int)>(box, "SetAllItemDisabled", 0);
    Pick(box, "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"Sine", "*Saw", "Square"}));
}

TEST_F(ComboboxTest, ExcludedItemsAreLeftOutOfThePopupButStillShownInTheBox)
{
    // The second box excludes every item of its parameter, which leaves it without any display
    // position.
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" exclude-elements="Square"
                                   header-name="Shape"/>
                         <combobox title="None" x="0" y="30" w="100" h="20" param="Six"
                                   exclude-elements="i0,i1,i2,i3,i4,i5"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    Pick(box, "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"#Shape", "*Saw", "Sine"}));
    // The value moves to the excluded item from outside the box, since the popup doesn't offer it.
    mModel.SetValue(mModel.FindId("Wave"), 0.5f, true);
    EXPECT_EQ(box.GetText(), "Square");
    // -1 means that the current item has no display position. Code that uses the result as an
    // index has to test for it.
    EXPECT_EQ(box.GetParamIdxDisplayed(), -1);
    Pick(box, "");
    // Nothing is ticked, because the current item isn't in the menu; the tick doesn't move to a
    // neighbour.
    EXPECT_EQ(mLines, (std::vector<std::string>{"#Shape", "Saw", "Sine"}));

    // With nothing displayed, stepping has nothing to step to: it does nothing.
    auto& none = Get<Combobox>("None");
    // 0.4 is item 2 of six, 2 / 5, an item this box doesn't display.
    mModel.SetValue(mModel.FindId("Six"), 0.4f, true);
    // Cleared after the model was set, so that a write found below can come from the two steps
    // alone.
    mWrites.clear();
    CallSlot<void()>(none, "SetNextItem");
    CallSlot<void()>(none, "SetPreviousItem");
    EXPECT_TRUE(mWrites.empty());
    EXPECT_FLOAT_EQ(Value("Six"), 0.4f);
    EXPECT_EQ(none.GetText(), "i2");
}

TEST_F(ComboboxTest, RangesSubmenusAndSteppingRunThroughEveryDisplayedItem)
{
    // A range includes both of its ends: "3-5_0" expands to 3, 4, 5, 0. In the second box the
    // submenu carries on the order begun by the box itself.
    ASSERT_TRUE(Build(R"(<combobox title="R" x="0" y="0" w="100" h="20" param="Six" display-order="3-5_0" header="0"/>
                         <combobox title="S" x="0" y="30" w="100" h="20" param="Six" display-order="0_1_2_3"
                                   header="false">
                           <submenu title="More" display-order="4_5"/>
                         </combobox>)"))
        << Error();
    Pick(Get<Combobox>("R"), "");
    EXPECT_EQ(mLines, (std::vector<std::string>{"i3", "i4", "i5", "*i0"}));

    auto& box = Get<Combobox>("S");
    Pick(box, "i5");
    EXPECT_EQ(mLines, (std::vector<std::string>{"*i0", "i1", "i2", "i3", "[More]", "i4", "i5", "[/]"}));
    // Numbering runs on from the main list into the submenu: i0 to i3 have ids 1 to 4, i4 has 5
    // and i5 has 6.
    EXPECT_EQ(mEntries.back().mId, 6);
    EXPECT_FLOAT_EQ(Value("Six"), 1.0f);

    // From the last display position the next item wraps to the first.
    std::vector<std::string> shown;
    // The pick above left the box on i5, the last position, so the first of these six steps
    // already wraps to i0 and the sixth is back on i5.
    for (int i = 0; i < 6; ++i)
    {
        CallSlot<void()>(box, "SetNextItem");
        shown.push_back(box.GetText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"i0", "i1", "i2", "i3", "i4", "i5"}));
    // Wraps a second time, and the step back from i0 then wraps the other way to i5.
    CallSlot<void()>(box, "SetNextItem");
    EXPECT_EQ(box.GetText(), "i0");
    CallSlot<void()>(box, "SetPreviousItem");
    EXPECT_EQ(box.GetText(), "i5");
}

TEST_F(ComboboxTest, TextsRenamedInTheBoxOnlyAndTextsSetPerItem)
{
    // The attribute takes pairs, the item's own text followed by the text the box shows for it.
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" renamed-elements="Saw,SAW"
                                   header="0"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    EXPECT_EQ(box.GetText(), "SAW");
    Pick(box, "");
    // The popup keeps the item's own text, and choices are matched against that.
    EXPECT_EQ(mLines, (std::vector<std::string>{"*Saw", "Square", "Sine"}));

    // Unlike the attribute, this slot changes the text of the item itself, so it shows in the
    // popup as well as in the box.
    CallSlot<void(const std::string&, int)>(box, "SetItemText", std::string("Ramp"), 0);
    CallSlot<void(const std::string&, int)>(box, "SetItemText", std::string("Pulse"), 1);
    Pick(box, "Pulse");
    EXPECT_EQ(mLines, (std::vector<std::string>{"*Ramp", "Pulse", "Sine"}));
    EXPECT_EQ(box.GetText(), "Pulse");
    // The renamed text keeps priority over the item's own text in the box.
    mModel.SetValue(mModel.FindId("Wave"), 0.0f, true);
    // Item 0 now reads "Ramp" in the popup, yet the box still shows "SAW": the renaming stays with
    // the item even when its own text no longer matches the one given in the attribute.
    EXPECT_EQ(box.GetText(), "SAW");
}

TEST_F(ComboboxTest, TheAdditionalTwoValuedParameterIsTheLastEntry)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" main-param="Wave" additional-param="Sync"
                                   header="0"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    // Choosing this entry switches Sync from Off to On, 0 to 1, and leaves the main parameter's
    // value and the displayed item alone.
    Pick(box, "Sync");
    EXPECT_EQ(mLines, (std::vector<std::string>{"*Saw", "Square", "Sine", "---", "Sync"}));
    EXPECT_FLOAT_EQ(Value("Sync"), 1.0f);
    EXPECT_FLOAT_EQ(Value("Wave"), 0.0f);
    EXPECT_EQ(box.GetDisplayValue(), 0u);
    Pick(box, "");
    // The tick on this entry shows the state of Sync, independently of the tick on the main
    // parameter's current item.
    EXPECT_EQ(mLines.back(), "*Sync");

    // The entry reads the parameter's name, as the header does, not its title.
    ASSERT_TRUE(Build(R"(<combobox title="L" x="0" y="0" w="100" h="20" main-param="Wave" additional-param="Glide"/>)"))
        << Error();
    // The provider finds the entry by text, so an entry reading "Glide Mode" would not match and
    // the value would stay at 0.
    Pick(Get<Combobox>("L"), "Glide");
    EXPECT_EQ(mLines.front(), "#Wave");
    EXPECT_EQ(mLines.back(), "Glide");
    EXPECT_FLOAT_EQ(Value("Glide"), 1.0f);
}

// A box named after several parameters without "main-param" takes them all,
// the first shown; "main-param" keeps its own two bindings.
TEST_F(ComboboxTest, AParameterListReplacesTheSingleBinding)
{
    // Both boxes carry a parameter list. The second also has main-param, and its listed Six is
    // expected to be left out of the bindings.
    ASSERT_TRUE(Build(R"(<combobox title="L" x="0" y="0" w="100" h="20">
                           <multiple_params param="Wave"/><multiple_params param="Six"/></combobox>
                         <combobox title="M" x="0" y="30" w="100" h="20" main-param="Wave" additional-param="Sync">
                           <multiple_params param="Six"/></combobox>)"))
        << Error();
    const auto& listed = Get<Combobox>("L").GetEntries();
    // The size is asserted before the elements are read, so a missing binding ends the test
    // instead of indexing past the end.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].mParamId, mModel.FindId("Wave"));
    EXPECT_EQ(listed[1].mParamId, mModel.FindId("Six"));
    EXPECT_EQ(Get<Combobox>("L").GetNbMainItems(), 3u) << "the first parameter's items";
    const auto& main = Get<Combobox>("M").GetEntries();
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0].mParamId, mModel.FindId("Wave"));
    EXPECT_EQ(main[1].mParamId, mModel.FindId("Sync"));
}

// The box's options are rows of its "combobox" table, so the attribute slots
// and the widget editor reach them by name.
TEST_F(ComboboxTest, AttributeSlotsReachTheBoxOptions)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" header="0" uses-icon="1"
                                   bg-active-color="FF00FF00" item-height="18" default-text="pick"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    // One table serves for reading and for writing: its rows hold accessors that are given the
    // box, so no values are stored in the table itself.
    const AttributesTable& table = box.GetAttributes();
    EXPECT_EQ(table.GetName(), "combobox");
    ASSERT_NE(table.Find("bg-color"), nullptr) << "the component's rows come first";
    // Pairs a row name with the typed value its getter should return.
    struct Row
    {
        const char* mName;
        AttributeValue mValue;
    };
    // header-name and show-popup aren't set in the XML, so their rows check the defaults, an empty
    // text and true. The others check that the attribute text was turned into the row's own type.
    for (const Row& row : std::vector<Row>{{"header", AttributeValue(false)},
                                           {"header-name", AttributeValue(std::string())},
                                           {"show-popup", AttributeValue(true)},
                                           {"uses-icon", AttributeValue(true)},
                                           {"bg-active-color", AttributeValue(juce::Colour(0xFF00FF00u))},
                                           {"default-text", AttributeValue(std::string("pick"))},
                                           {"item-height", AttributeValue(18)}})
    {
        // Find gives null for an unknown name, so the assertion has to come before the getter is
        // called.
        const AttributeAccessor* accessor = table.Find(row.mName);
        ASSERT_NE(accessor, nullptr) << row.mName;
        EXPECT_TRUE(accessor->mGetter(box) == row.mValue) << row.mName;
    }

    // The slots find a row by its name and write through to the member. The checks read the member
    // directly, so they don't depend on the getters tested above.
    CallSlot<void(const std::string&, int)>(box, "SetAttributeInt", "item-height", 24);
    EXPECT_EQ(box.mItemHeight, 24);
    CallSlot<void(const std::string&, const std::string&)>(box, "SetAttributeStr", "header-name", "Waves");
    EXPECT_EQ(box.mHeaderName, "Waves");
    CallSlot<void(const std::string&, const std::string&)>(box, "SetAttributeColor", "bg-active-color", "FF0000FF");
    EXPECT_EQ(box.mActiveItemColour, juce::Colour(0xFF0000FFu));
    // Calls the row's setter without going through a slot, with a value that already has the row's
    // type.
    table.Find("show-popup")->mSetter(box, AttributeValue(false));
    EXPECT_FALSE(box.mShowPopup);
}

// A choice from the popup, a step or an index from a slot reaches the host as
// one edit: each write lies inside one begin/end gesture of its parameter.
TEST_F(ComboboxTest, EveryChoiceWritesInsideOneGesture)
{
    std::vector<std::string> events;
    // From here on, gesture starts, announced values and gesture ends are added to events in the
    // order they happen, which is how a write outside its gesture would show.
    JournalEdits(mModel, events);
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" main-param="Wave" additional-param="Sync"
                                   display-order="2_0_1" header="0"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    // One way of changing the value, with the complete journal it should leave.
    struct Case
    {
        const char* mWhat;
        std::function<void()> mAct;
        std::vector<std::string> mExpected;
    };
    // SwitchToIdx takes the parameter's item index, not a display position: in this order position
    // 2 is Square, 0.5, but the expected write is 1, item 2, Sine. The lambdas hold box by
    // reference and run after the table has been built.
    const std::vector<Case> cases = {
        {"pick", [&] { Pick(box, "Sine"); }, {"begin Wave", "Wave=1", "end Wave"}},
        // The display order runs Sine, Saw, Square: from Saw the next is Square.
        {"next", [&] { CallSlot<void()>(box, "SetNextItem"); }, {"begin Wave", "Wave=0.5", "end Wave"}},
        {"index", [&] { CallSlot<void(int)>(box, "SwitchToIdx", 2); }, {"begin Wave", "Wave=1", "end Wave"}},
        // The additional parameter's write is not announced, but still one edit.
        {"additional", [&] { Pick(box, "Sync"); }, {"begin Sync", "end Sync"}},
        // Choosing the shown item writes nothing and opens no gesture.
        {"same", [&] { Pick(box, "Saw"); }, {}},
    };
    for (const Case& c : cases)
    {
        // Each case starts from Saw. The journal is cleared after this reset, so the reset's own
        // change isn't counted as part of the case.
        mModel.SetValue(mModel.FindId("Wave"), 0.0f, true);
        events.clear();
        c.mAct();
        EXPECT_EQ(events, c.mExpected) << c.mWhat;
    }
    // The loop resets Wave alone, so the single switch made by the "additional" case is still in
    // place here.
    EXPECT_FLOAT_EQ(Value("Sync"), 1.0f);
}

TEST_F(ComboboxTest, PopupItemHeightAlignmentAndIconEntries)
{
    // The third box uses the green that ListMenu looks for, and a disabled item, to show that icon
    // entries treat it differently from text entries.
    ASSERT_TRUE(Build(R"(<combobox title="H" x="0" y="0" w="100" h="20" param="Wave" item-height="20"/>
                         <combobox title="R" x="50" y="30" w="100" h="20" param="Wave" align-popup-right="1"/>
                         <combobox title="I" x="0" y="60" w="100" h="20" param="Wave" uses-icon="1" header="0"
                                   bg-active-color="FF00FF00" disable-elements="Sine"/>)"))
        << Error();
    Pick(Get<Combobox>("H"), "");
    EXPECT_EQ(mOptions.getStandardItemHeight(), 20);
    EXPECT_EQ(mOptions.getMaximumNumColumns(), 1);

    auto& right = Get<Combobox>("R");
    Pick(right, "");
    // The target is an area without size at the box's lower right corner in screen coordinates, so
    // the popup is placed from that corner and not from the box's whole width.
    EXPECT_EQ(mOptions.getTargetScreenArea(),
              juce::Rectangle<int>(right.getScreenBounds().getRight(), right.getScreenBounds().getBottom(), 0, 0));
    // Without item-height the option stays 0, which leaves the row height to JUCE.
    EXPECT_EQ(mOptions.getStandardItemHeight(), 0);

    // Icon entries are the box's own components: the current one lit, none
    // ticked or greyed out; choosing one works as a plain entry does.
    auto& icons = Get<Combobox>("I");
    Pick(icons, "Square");
    EXPECT_EQ(mLines, (std::vector<std::string>{"icon Saw active", "icon Square", "icon Sine"}));
    // This also covers Sine, which disable-elements names: as an icon entry it is still enabled.
    EXPECT_TRUE(std::none_of(mEntries.begin(), mEntries.end(),
                             [](const MenuEntry& inEntry) { return inEntry.mTicked || !inEntry.mEnabled; }));
    EXPECT_FLOAT_EQ(Value("Wave"), 0.5f);
}

// An icon entry lights under the mouse exactly when the box has a
// "hover-color", even one equal to its background.
TEST_F(ComboboxTest, IconEntriesTakeTheHoverColourOfTheBoxWhenItHasOne)
{
    // The three boxes have no hover colour, one equal to the background, and one that differs from
    // it.
    ASSERT_TRUE(Build(R"(<combobox title="N" x="0" y="0" w="100" h="20" param="Wave" uses-icon="1" header="0"
                                   bg-color="FF101010"/>
                         <combobox title="S" x="0" y="30" w="100" h="20" param="Wave" uses-icon="1" header="0"
                                   bg-color="FF112233" hover-color="FF112233"/>
                         <combobox title="D" x="0" y="60" w="100" h="20" param="Wave" uses-icon="1" header="0"
                                   bg-color="FF000000" hover-color="FF445566"/>)"))
        << Error();
    struct Case
    {
        const char* mBox;
        bool mLit;
        juce::uint32 mHover;
    };
    // "S" is the case that separates "was a hover colour given" from "does it differ from the
    // background": both colours are FF112233, yet its entries have to react to the mouse.
    for (const Case& c : {Case{"N", false, 0}, Case{"S", true, 0xFF112233u}, Case{"D", true, 0xFF445566u}})
    {
        Pick(Get<Combobox>(c.mBox), "");
        // Without this, an empty menu would pass the inner loop with nothing checked.
        ASSERT_EQ(mEntries.size(), 3u) << c.mBox;
        for (const MenuEntry& entry : mEntries)
        {
            EXPECT_TRUE(entry.mIconItem) << c.mBox << " " << entry.mText;
            EXPECT_EQ(entry.mRepaintsOnHover, c.mLit) << c.mBox << " " << entry.mText;
            // Compared for lit entries alone; the 0 given for "N" is a filler and is not an
            // expected colour.
            if (c.mLit)
                EXPECT_EQ(entry.mHoverColour, juce::Colour(c.mHover)) << c.mBox << " " << entry.mText;
        }
    }
}

TEST_F(ComboboxTest, TheTextLeavesRoomForTheGlyphAndStaysPutWhenTheGlyphIsOnTheLeft)
{
    // All three boxes are 100 by 20 and differ in their drop-down attributes alone, so the text
    // bounds of the box without a glyph serve as the baseline for the other two.
    ASSERT_TRUE(Build(R"(<combobox title="L" x="0" y="0" w="100" h="20" param="Wave" display-drop-down="1"
                                   drop-down-on-left="1" dropdown-icon-offset-x="4"/>
                         <combobox title="R" x="0" y="30" w="100" h="20" param="Wave" display-drop-down="1"
                                   drop-down-size="12"/>
                         <combobox title="P" x="0" y="60" w="100" h="20" param="Wave" drop-down-color="FFFF0000"/>)"))
        << Error();
    // Without "display-drop-down" the other drop-down attributes change nothing.
    auto& plain = Get<Combobox>("P");
    EXPECT_TRUE(plain.GetDropDownBounds().isEmpty());
    const juce::Rectangle<float> declared = plain.GetTextDrawable().GetDrawBounds();
    // The baseline text has the same margin on both sides: its width plus twice its left edge
    // makes the full 100.
    EXPECT_EQ(declared.getWidth() + 2.0f * declared.getX(), 100.0f);

    // The glyph takes the box height plus its offset; on the left the text
    // moves right by as much, once, whatever happens to the box afterwards.
    auto& left = Get<Combobox>("L");
    // The glyph takes 20 for the box height plus 4 for the offset, 24 in all. The text starts 24
    // further right and ends at the box's right edge: with a left edge of 2 it would start at 26
    // and be 74 wide, ending at 100.
    const juce::Rectangle<float> moved(declared.getX() + 24.0f, declared.getY(), 76.0f - declared.getX(),
                                       declared.getHeight());
    EXPECT_EQ(left.GetTextDrawable().GetDrawBounds(), moved);
    // Each change updates the box. A shift added to bounds that were already shifted would build
    // up here.
    for (const float value : {0.5f, 1.0f, 0.0f, 0.5f})
        mModel.SetValue(mModel.FindId("Wave"), value, true);
    // A taller box has a larger glyph and so a larger shift. Going back to the first size must
    // give exactly the first bounds, so the shift has to be worked out from the declared bounds.
    left.setSize(200, 40);
    EXPECT_GT(left.GetTextDrawable().GetDrawBounds().getX(), moved.getX());
    left.setSize(100, 20);
    EXPECT_EQ(left.GetTextDrawable().GetDrawBounds(), moved);

    // With the glyph on the right the left edge doesn't move. The text ends where the 12 wide
    // glyph starts: 100 - 12 = 88.
    EXPECT_EQ(Get<Combobox>("R").GetTextDrawable().GetDrawBounds(), declared.withWidth(88.0f - declared.getX()));
}

TEST_F(ComboboxTest, ChoosingTheCurrentItemWritesOnlyWhenForced)
{
    ASSERT_TRUE(Build(R"(<combobox title="F" x="0" y="0" w="100" h="20" param="Wave" force-notify-param="1"/>
                         <combobox title="N" x="0" y="30" w="100" h="20" param="Six"/>)"))
        << Error();
    // Cleared after the build, so that what is left in the list comes from the pick.
    mWrites.clear();
    Pick(Get<Combobox>("F"), "Saw");
    // Saw is already the current item, yet its value 0 is written and announced once more.
    EXPECT_EQ(mWrites, std::vector<float>{0.0f});
    mWrites.clear();
    Pick(Get<Combobox>("N"), "i0");
    EXPECT_TRUE(mWrites.empty());
}

TEST_F(ComboboxTest, AChangedItemListDropsTheOrderAndTheDisabledFlags)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave" display-order="2_0_1"
                                   disable-elements="Square" header="0"/>)"))
        << Error();
    // Changes the list behind the box's back, after it has worked out its order and flags for
    // three items. The box gets no call and has to notice the new count by itself.
    mModel.Find(mModel.FindId("Wave"))->mItems.push_back("Noise");
    auto& box = Get<Combobox>("C");
    // The first look after the change resets the mapping: nothing is ticked.
    Pick(box, "");
    // The items are back in the parameter's own order and Square is no longer greyed out, since
    // both settings were made for the old list.
    EXPECT_EQ(mLines, (std::vector<std::string>{"Saw", "Square", "Sine", "Noise"}));
    Pick(box, "Noise");
    // By the second popup the mapping is settled again and the current item has its tick back.
    EXPECT_EQ(mLines, (std::vector<std::string>{"*Saw", "Square", "Sine", "Noise"}));
    // With four items the last one is 3 / 3 = 1, so the value is worked out from the new count.
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f);
    EXPECT_EQ(box.GetText(), "Noise");
}

TEST_F(ComboboxTest, ColourSlotsReadHexadecimalArgb)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="100" h="20" param="Wave"/>)")) << Error();
    auto& box = Get<Combobox>("C");
    struct Case
    {
        const char* mText;
        juce::uint32 mColour;
    };
    // Digits are accepted in either case. Text that isn't hexadecimal, or nine digits, which don't
    // fit into 32 bits, gives white with zero alpha and not a part of the number.
    for (const Case& c : {Case{"FF00FF00", 0xFF00FF00u}, Case{"80ff0000", 0x80FF0000u}, Case{"zz", 0x00FFFFFFu},
                          Case{"1FFFFFFFF", 0x00FFFFFFu}, Case{"", 0x00FFFFFFu}})
    {
        // Both slots get the same text, so they are held to the same parsing rules.
        sctest::CallSlot<void(const std::string&)>(box, "SetDropDownColor", std::string(c.mText));
        sctest::CallSlot<void(const std::string&)>(box, "SetDropDownColorHover", std::string(c.mText));
        EXPECT_EQ(box.mDropDownColour.getARGB(), c.mColour) << c.mText;
        EXPECT_EQ(box.mDropDownHoverColour.getARGB(), c.mColour) << c.mText;
    }
}

TEST_F(ComboboxTest, ItemTextsAreCutAtACharacterBoundary)
{
    // The limit counts bytes, not characters, which makes a difference for the accented first
    // item.
    ASSERT_TRUE(Build(R"(<combobox title="One" x="0" y="0" w="100" h="20" param="Names" nb-char-max="1"/>
                         <combobox title="Three" x="0" y="30" w="100" h="20" param="Names" nb-char-max="3"/>
                         <combobox title="Default" x="0" y="60" w="100" h="20" param="Wave" nb-char-max="3"
                                   default-text="Mode"/>)"))
        << Error();
    // The first character takes two bytes: one byte keeps none of it.
    EXPECT_EQ(Get<Combobox>("One").GetText(), "");
    // Two bytes for the accented letter and one for "c" use up the limit of three.
    EXPECT_EQ(Get<Combobox>("Three").GetText(), "\xC3\x89"
                                                "c");
    auto& box = Get<Combobox>("Default");
    SignalTrace trace;
    // The box shows its default text throughout, so the item text can be observed through this
    // signal alone.
    trace.WatchText(box, "TextChanged");
    mModel.SetValue(mModel.FindId("Wave"), 1.0f, true);
    // The default text isn't cut: "Mode" has four characters although the limit is three. The
    // item's text in the signal is cut to "Sin".
    EXPECT_EQ(box.GetText(), "Mode");
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"TextChanged(Sin)"});
}

TEST_F(ComboboxTest, BuildErrorsNameTheComponentAndWhatIsWrong)
{
    // One faulty build and a part of the message it should give.
    struct Case
    {
        const char* mComponents;
        // Looked for anywhere in the full message, so an entry may leave out what comes before or
        // after the part it checks.
        const char* mError;
    };
    // Orders are refused for a leading zero, for more entries than the parameter has items (seven
    // for six), for bad tokens and for indices past the end. The submenu case fails because the
    // box already displays its three items at positions 0 to 2, so the submenu's entry would land
    // on position 3. The two messages about a missing Picker depend on order: if another component
    // was loaded before the box, Picker is "not found"; if none was, the children count as not yet
    // loaded.
    const Case cases[] = {
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="03-5"/>)",
         "display-order 03-5 attribute on component C not well formed"},
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_1_2_3_4_5_0"/>)",
         "display-order 0_1_2_3_4_5_0 attribute on component C not well formed (idxVstX_idxVstY_...)"},
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0-4000000000"/>)",
         "attribute on component C not well formed (idxVstX_idxVstY_...)"},
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_x"/>)",
         "display-order 0_x attribute on component C not well formed"},
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_1x"/>)",
         "display-order 0_1x attribute on component C not well formed"},
        // Too large for an index: named as the token it is, not as another index.
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_99999999999"/>)",
         "display-order 0_99999999999 attribute on component C not well formed"},
        // A dash makes a range, and a range without its lower bound is not well formed.
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_-1"/>)",
         "display-order 0_-1 attribute on component C not well formed"},
        {R"(<combobox title="C" w="90" h="20" param="Six" display-order="0_9"/>)",
         "display-order attribute on component C out of order for indexParam 9"},
        {R"(<combobox title="C" w="90" h="20" param="Wave" display-order="0" exclude-elements="Saw"/>)",
         "C: display-order and exclude-elements are not compatible"},
        {R"(<combobox title="C" w="90" h="20" param="Wave" exclude-elements="Tri"/>)",
         "C: exclude-elements: 'Tri' not found in text array."},
        {R"(<combobox title="C" w="90" h="20" param="Wave" disable-elements="Tri"/>)",
         "C: disable-elements: 'Tri' not found in text array."},
        {R"(<combobox title="C" w="90" h="20" param="Wave" renamed-elements="Saw"/>)",
         "C: renamed-elements badly formatted"},
        {R"(<combobox title="C" w="90" h="20" param="Wave" renamed-elements="Tri,T"/>)",
         "C: renamed-elements: 'Tri' not found in text array."},
        {R"(<combobox title="C" w="90" h="20" param="Wave"><submenu title="More" display-order="1"/></combobox>)",
         "display-order 1 attribute on component C out of order for indexDisplay 3"},
        {R"(<combobox title="C" w="90" h="20" param="Wave" display-drop-down="1" responsive-drop-down="1"
                      dropdown-icon-offset-x="4"/>)",
         "Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component C"},
        {R"(<combobox title="C" w="90" h="20" param="Cont"/>)",
         "IViewControlled - The parameter Cont(attached to C) should be discrete but isn't"},
        {R"(<combobox title="C" w="90" h="20" main-param="Wave" additional-param="Six"/>)",
         "IViewControlled - The parameter Six(attached to C) have 6 discrete values but this not match to the "
         "component nb values (2)"},
        {R"(<combobox title="C" w="90" h="20" main-param="Wave" additional-param="Cont"/>)",
         "IViewControlled - The parameter Cont(attached to C) should be discrete but isn't"},
        {R"(<smartcomponent title="S" x="0" y="0" w="10" h="10"/>
            <combobox-custom title="C" w="90" h="20" param="Wave" custom-comp="Picker"/>)",
         "The custom component Picker has not been found."},
        {R"(<combobox-custom title="C" w="90" h="20" param="Wave" custom-comp="Picker"/>)",
         "The RootComponent has not yet loaded its children so the custom component Picker cannot be found."},
        {R"(<smartcomponent title="S" x="0" y="0" w="10" h="10"/><combobox-custom title="C" w="90" h="20" param="Wave"/>)",
         "Attribute (custom-comp) required not defined"},
        {R"(<smartcomponent title="Picker" x="0" y="0" w="10" h="10"/>
            <combobox-custom title="C" w="90" h="20" param="Wave" custom-comp="Picker"/>)",
         "The window associated to ComboboxCustom C needs to be a ReferencePositionHandler."},
    };
    for (const Case& c : cases)
    {
        // The components are printed on failure, since the cases have no names. Error() is read
        // after this call because it describes the build just made.
        EXPECT_FALSE(Build(c.mComponents)) << c.mComponents;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(ComboboxTest, PaintShowsTheItemTextAndTheDropDownGlyph)
{
    // Background, text and glyph colours lie far apart, so the pixel tests below can tell them
    // from each other even where edges are smoothed.
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="120" h="24" param="Wave" bg-color="FF202040"
                                   text-color="FFFFFFFF" text-fontsize="16" text-justify="l"
                                   display-drop-down="1" custom-dropdown-icon="v" drop-down-font="DejaVu Sans"
                                   drop-down-color="FFFF4000"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    // Sine replaces the initial item before painting, so the picture is of a box whose text has
    // been updated.
    mModel.SetValue(mModel.FindId("Wave"), 1.0f, true);
    const juce::Image image = sctest::Paint(box, "combobox");
    const juce::Rectangle<int> glyph = box.GetDropDownBounds();
    ASSERT_FALSE(glyph.isEmpty());
    EXPECT_EQ(glyph.getRight(), 120);
    // Counts the pixels of an area that pass a test. The right and bottom edges are excluded, as
    // JUCE rectangles define them, so neighbouring areas don't share pixels.
    const auto countPixels = [&](juce::Rectangle<int> inArea, const std::function<bool(juce::Colour)>& inTest) {
        int count = 0;
        for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
            for (int x = inArea.getX(); x < inArea.getRight(); ++x)
                count += inTest(image.getPixelAt(x, y)) ? 1 : 0;
        return count;
    };
    // The glyph in its own colour at the right edge, the text in white on the
    // left, the background everywhere else.
    EXPECT_GT(
        countPixels(glyph, [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 60; }),
        5);
    // Everything left of the glyph, over the full height of the box.
    const juce::Rectangle<int> textArea(0, 0, glyph.getX(), 24);
    // The background's brightness is about 0.25, 0x40 of 0xFF, so it stays far below the limit.
    // The counts are low bounds, which leaves room for differences in how fonts are drawn.
    EXPECT_GT(countPixels(textArea, [](juce::Colour c) { return c.getBrightness() > 0.8f; }), 20);
    // Needed besides the brightness test: the glyph's orange has full red and is therefore as
    // bright as white, so a glyph drawn over the text area would have passed the check above.
    EXPECT_EQ(countPixels(textArea,
                          [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 60; }),
              0);
    // A point close to the top edge, above the text, where the background must show unblended.
    EXPECT_EQ(image.getPixelAt(60, 1), juce::Colour(0xFF202040u));
}

// Without a colour of its own the icon takes the box's text colour, not the
// hover look's; "drop-down-hover-color" is what tints it while hovered.
TEST_F(ComboboxTest, TheIconKeepsTheTextColourUnlessItHasAHoverColour)
{
    // Shared by both boxes, so that the hover colour of the icon is the one attribute that
    // differs. Background, text and hover text are pure colours, which makes the source of the
    // icon's colour readable from its pixels.
    const std::string common = R"(w="60" h="24" param="Wave" bg-color="FF000000" text-color="FF00FF00"
        text-color-hover="FFFF0000" display-drop-down="1" custom-dropdown-icon="W" drop-down-font="DejaVu Sans")";
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" )" + common + R"(/>
                         <combobox title="H" x="0" y="30" )" +
                      common + R"( drop-down-hover-color="FF0000FF"/>)"))
        << Error();
    // Counts the icon's pixels mostly of each primary colour.
    const auto iconColours = [](Combobox& ioBox, const char* inName) {
        // Puts the box in its hover look without a mouse, so the image shows the hovered state.
        ioBox.SetForcedHover(true);
        const juce::Image image = sctest::Paint(ioBox, inName);
        // Index 0 counts red, 1 green and 2 blue.
        std::array<int, 3> counts{};
        const juce::Rectangle<int> glyph = ioBox.GetDropDownBounds();
        for (int y = glyph.getY(); y < glyph.getBottom(); ++y)
            for (int x = glyph.getX(); x < glyph.getRight(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                // A pixel has to be strong in one channel and weak in another, so the dim pixels
                // of smoothed edges on black aren't counted.
                counts[0] += c.getRed() > 150 && c.getGreen() < 80 ? 1 : 0;
                counts[1] += c.getGreen() > 150 && c.getRed() < 80 ? 1 : 0;
                counts[2] += c.getBlue() > 150 && c.getRed() < 80 ? 1 : 0;
            }
        return counts;
    };
    const std::array<int, 3> plain = iconColours(Get<Combobox>("C"), "combobox_icon_text_colour");
    // Red is the hover look's text colour, and a single clear pixel of it would mean that the icon
    // had followed that look.
    EXPECT_EQ(plain[0], 0) << "not the hover text colour";
    EXPECT_GT(plain[1], 5);
    const std::array<int, 3> tinted = iconColours(Get<Combobox>("H"), "combobox_icon_hover_colour");
    // Blue comes from nowhere but the drop-down-hover-color of this box.
    EXPECT_GT(tinted[2], 5);
    EXPECT_EQ(tinted[0], 0);
}

// Without a custom icon the box draws the drop-down mark of the library's
// icon font: a triangle pointing down, wider at its top than at its bottom.
TEST_F(ComboboxTest, DefaultDropDownGlyphIsDrawn)
{
    ASSERT_TRUE(Build(R"(<combobox title="C" x="0" y="0" w="120" h="30" param="Wave" bg-color="FF202040"
                                   display-drop-down="1" drop-down-color="FFFF4000"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    const juce::Image image = sctest::Paint(box, "combobox_default_glyph");
    const juce::Rectangle<int> glyph = box.GetDropDownBounds();
    ASSERT_FALSE(glyph.isEmpty());
    // Glyph pixels per row of the glyph's box.
    std::vector<int> rows;
    // From top to bottom, so the first and last elements of rows are the glyph's upper and lower
    // edge.
    for (int y = glyph.getY(); y < glyph.getBottom(); ++y)
    {
        int count = 0;
        for (int x = glyph.getX(); x < glyph.getRight(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            count += c.getRed() > 200 && c.getGreen() < 140 && c.getBlue() < 60 ? 1 : 0;
        }
        // Empty rows above and below the glyph are skipped; otherwise the first and last counts
        // would be those of the margin.
        if (count > 0)
            rows.push_back(count);
    }
    // Has to be an assertion: front() and back() on an empty vector are undefined.
    ASSERT_GT(rows.size(), 5u) << "the glyph draws";
    // The margin of four pixels keeps a square or an evenly wide mark from passing through
    // smoothed edges.
    EXPECT_GT(rows.front(), rows.back() + 4) << "pointing down";
}

// -- The custom window ------------------------------------------------------------------------------

class ComboboxCustomTest : public ComboboxTest
{
protected:
    // Builds the window first and the box after it, because the box looks the window up by name
    // while it is being built. inAttributes goes inside the box's tag, so it has to be plain
    // attributes.
    bool BuildPicker(const std::string& inAttributes, const std::string& inButtons = {})
    {
        // The default buttons are the window's name, "_Item" and a number counted from 1, so
        // Picker_Item1 stands for item 0. Other buttons replace these three, but the close button
        // is added in either case.
        const std::string buttons = inButtons.empty() ? R"(<button title="Picker_Item1" x="5" y="5" w="40" h="20"/>
                                   <button title="Picker_Item2" x="5" y="30" w="40" h="20"/>
                                   <button title="Picker_Item3" x="5" y="55" w="40" h="20"/>)"
                                                      : inButtons;
        return Build(R"(<toplevel title="Picker" x="0" y="0" w="120" h="110" hide="1">)" + buttons +
                     R"(<button title="Picker_Close" x="60" y="80" w="40" h="20"/></toplevel>
                        <combobox-custom title="C" x="40" y="40" w="100" h="20" param="Wave" custom-comp="Picker"
                                         rf-alignment="BORI" )" +
                     inAttributes + "/>");
    }
    // Calls the component's own handlers directly, without hit testing. Clicking the window
    // therefore means its background, whatever buttons lie at that point.
    static void Click(juce::Component& ioComponent)
    {
        ioComponent.mouseDown(MouseAt(ioComponent, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
        ioComponent.mouseUp(MouseAt(ioComponent, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
    }
    // Reads the default buttons in item order, 1 for on. It depends on all three existing, so it
    // doesn't suit tests that pass their own buttons.
    std::vector<int> ToggleStates()
    {
        std::vector<int> states;
        for (const char* name : {"Picker_Item1", "Picker_Item2", "Picker_Item3"})
            states.push_back(Get<Vorlake::JuceVorlakeLib::ButtonBase>(name).GetToggleState() ? 1 : 0);
        return states;
    }
};

TEST_F(ComboboxCustomTest, AClickOpensTheWindowBelowTheBoxWithTheCurrentItemOn)
{
    ASSERT_TRUE(BuildPicker("")) << Error();
    // Changed while the window is closed, so the button states below have to be brought up to date
    // on opening.
    mModel.SetValue(mModel.FindId("Wave"), 0.5f, true);
    auto& box = Get<ComboboxCustom>("C");
    auto& window = Get<SmartComponent>("Picker");
    EXPECT_FALSE(window.isVisible());
    Click(box);
    EXPECT_EQ(mShown, 0) << "the window opens, not the menu";
    EXPECT_TRUE(box.IsOpen());
    EXPECT_TRUE(window.isVisible());
    // The box starts at (40, 40) and is 20 high, so the window's top left corner meets the box's
    // lower left corner at (40, 60).
    EXPECT_EQ(window.getPosition(), juce::Point<int>(40, 60));
    EXPECT_EQ(ToggleStates(), (std::vector<int>{0, 1, 0}));
    // The open window was given the box's placement: its own copy.
    auto& handler = dynamic_cast<ReferencePositionHandler&>(window);
    EXPECT_EQ(handler.mReferencePosition.mReferenceName, "C");
    // Changes the window's placement to see whether the box's follows; a shared object would show
    // "Other" in both.
    handler.mReferencePosition.mReferenceName = "Other";
    EXPECT_EQ(box.mReferencePosition.mReferenceName, "C");
    // Put back, so that the closing tested below starts from the state the box had set.
    handler.mReferencePosition.mReferenceName = "C";

    SignalTrace trace;
    trace.WatchInt(box, "ClickOnItem");
    // The third button stands for item 2, which writes 2 / 2 = 1, closes the window and reports 2.
    Click(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item3"));
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(box.IsOpen());
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"ClickOnItem(2)"});
    EXPECT_EQ(box.GetText(), "Sine");
    // Closed, the window has its own placement from the file back.
    EXPECT_EQ(handler.mReferencePosition.mReferenceName, "");

    // The close button closes; a click on the background closes by default.
    Click(box);
    Click(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Close"));
    EXPECT_FALSE(window.isVisible());
    Click(box);
    Click(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(box.IsOpen());

    // Hidden from elsewhere: the next click opens it again with fresh buttons.
    Click(box);
    // Hides the window without telling the box. IsOpen has to follow what is really visible, or
    // the next click would be taken as a request to close.
    window.setVisible(false);
    EXPECT_FALSE(box.IsOpen());
    // Changed while the window is hidden, so buttons still showing the state of the last opening
    // would be noticed.
    mModel.SetValue(mModel.FindId("Wave"), 0.0f, true);
    Click(box);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ToggleStates(), (std::vector<int>{1, 0, 0}));
}

TEST_F(ComboboxCustomTest, DoubleClickModeKeepsTheWindowOpenOnASingleClick)
{
    // The second attribute turns off closing by a click on the background, the first moves closing
    // from a single to a double click on an item.
    ASSERT_TRUE(BuildPicker(R"(close-on-double-click="1" close-on-click="0")")) << Error();
    auto& box = Get<ComboboxCustom>("C");
    auto& window = Get<SmartComponent>("Picker");
    Click(box);
    Click(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item3"));
    EXPECT_TRUE(window.isVisible());
    // The choice takes effect at once and the buttons follow it while the window stays open.
    EXPECT_EQ(ToggleStates(), (std::vector<int>{0, 0, 1}));
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f);
    // Its background no longer closes it; a double click on an item does.
    Click(window);
    EXPECT_TRUE(window.isVisible());
    auto& second = Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item2");
    // Sent without the clicks that come before it in real use, so the value going from 1 to 0.5
    // shows that the double click itself chooses the item before closing.
    second.mouseDoubleClick(MouseAt(second, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FLOAT_EQ(Value("Wave"), 0.5f);
}

TEST_F(ComboboxCustomTest, ExcludedItemsAreHiddenAndDisabledItemsDisabled)
{
    ASSERT_TRUE(BuildPicker(R"(exclude-elements="Square" disable-elements="Sine")")) << Error();
    // The buttons are checked after opening, as in the other tests of this window.
    Click(Get<ComboboxCustom>("C"));
    EXPECT_TRUE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item1").isVisible());
    EXPECT_FALSE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item2").isVisible());
    EXPECT_TRUE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item3").isVisible());
    EXPECT_TRUE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item1").isEnabled());
    // A disabled item keeps its button on screen and just stops it from being used, while the
    // excluded one above is hidden altogether.
    EXPECT_FALSE(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Item3").isEnabled());
}

TEST_F(ComboboxCustomTest, ButtonsNamedAfterTheItemTexts)
{
    // The buttons are found by item text instead of number, and none is supplied for Square.
    ASSERT_TRUE(BuildPicker(R"(item-use-text-array="1" set-item-text="1")",
                            R"(<button title="Picker_Saw" x="5" y="5" w="40" h="20"/>
                               <button title="Picker_Sine" x="5" y="55" w="40" h="20"/>)"))
        << Error();
    auto& box = Get<ComboboxCustom>("C");
    Click(box);
    const std::vector<Vorlake::JuceVorlakeLib::ButtonBase*>& buttons = box.GetItemButtons();
    // There is one slot for each item, not for each button found, so the position in the list
    // stays equal to the item index.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0], &Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Saw"));
    // An item without a button leaves a null pointer here, so code that goes through the list has
    // to test for it.
    EXPECT_EQ(buttons[1], nullptr);
    // The button was built without a text of its own and got the item's text from set-item-text.
    EXPECT_EQ(buttons[2]->GetText(), "Sine");
    Click(Get<Vorlake::JuceVorlakeLib::ButtonBase>("Picker_Sine"));
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f);
}

// A box inside a container places the window against the container, and the
// window learns which containers its placement must respect.
TEST_F(ComboboxCustomTest, ReferenceContainersReachTheWindow)
{
    // The window has a single button for three items, which doesn't keep it from opening. The
    // reference list names a component that doesn't exist before the one that does.
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="10" y="10" w="150" h="60"/>
                        <toplevel title="Picker" x="0" y="0" w="120" h="110" hide="1">
                          <button title="Picker_Item1" x="5" y="5" w="40" h="20"/></toplevel>
                        <combobox-custom title="C" x="40" y="40" w="100" h="20" param="Wave" custom-comp="Picker"
                                         rf-alignment="BORI" rf-container-ref="Nowhere;Holder"/>)"))
        << Error();
    auto& box = Get<ComboboxCustom>("C");
    Click(box);
    // The placement is handed to the window on opening and taken back on closing, so the checks
    // below mean something while it is open.
    ASSERT_TRUE(box.IsOpen());
    const ReferencePosition& placed =
        dynamic_cast<ReferencePositionHandler&>(Get<SmartComponent>("Picker")).mReferencePosition;
    EXPECT_EQ(placed.mReferenceName, "C");
    // Asserted first, because at() throws for a missing key.
    ASSERT_EQ(placed.mReferences.count("C"), 1u);
    // "Nowhere" matches no component, so the next name in the list supplies the container.
    EXPECT_EQ(placed.mReferences.at("C"), &Get<SmartComponent>("Holder"));
    // The names are passed on complete and in order, including the one that wasn't found.
    EXPECT_EQ(placed.mContainerRefs, (std::vector<std::string>{"Nowhere", "Holder"}));
}

} // namespace
