// Tab groups built from GUI XML: pages, toggles, parameters and base sizing.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "DeclarativeUI/SignalConnector.h"

namespace
{
using namespace uibuildertest;

// Records what the group's signals carry, in order.
class Recorder : public Slots
{
public:
    Recorder()
    {
        RegisterSlot<void(int)>("Int", [this](int inValue) { mEvents.push_back(mNext + std::to_string(inValue)); });
        // A fixed text is enough here, because this slot serves a single signal that carries no
        // value.
        RegisterSlot<void()>("Void", [this] { mEvents.push_back("ChangeFinished"); });
    }
    // Connects one slot per index-carrying signal, plus the plain one, so mEvents keeps the order
    // of emission across all four. Call it after the build and before the action under test. A
    // failed ASSERT leaves only this helper, so the calling test runs on with fewer connections.
    void Listen(Signals& ioGroup)
    {
        for (const char* name : {"SwitchVisibleByClick", "SwitchVisible", "ChangeFinishedForComponent"})
        {
            // One slot per signal name, so that each event says where it came from.
            const std::string slot = std::string("Int_") + name;
            // The lambda copies the pointer, not the text. That holds after Listen returns because
            // the names are string literals, which live as long as the program.
            RegisterSlot<void(int)>(slot, [this, name](int inValue) {
                mEvents.push_back(std::string(name) + " " + std::to_string(inValue));
            });
            ASSERT_TRUE(SignalConnector(&ioGroup, this).Connect(name, slot));
        }
        ASSERT_TRUE(SignalConnector(&ioGroup, this).Connect("ChangeFinished", "Void"));
    }
    std::vector<std::string> mEvents;
    std::string mNext;
};

// Each test assembles GUI XML from Components and an actions block, builds it, then drives the
// group directly or through Call, which fires a slot by its name. NewRoot separates several builds
// inside one test, while mModel stays the same across them.
class TabbedGroupTest : public UIBuilderTest
{
protected:
    // The components all sit at the origin. The 20 by 20 size matters to the resizing test, which
    // expects an untouched width of 20.
    static std::string Components()
    {
        std::string text = "<components x=\"0\" y=\"0\">";
        for (const char* title : {"B0", "B1", "B2"})
            text += std::string("<button title=\"") + title + R"(" x="0" y="0" w="10" h="10"/>)";
        for (const char* title : {"P0", "P1", "P2", "Off", "Base"})
            text += std::string("<smartcomponent title=\"") + title + R"(" x="0" y="0" w="20" h="20"/>)";
        return text + "</components>";
    }
    // inAttributes lands inside the opening tag, while inDefault is a whole child element placed
    // after the controllers. The page index follows the controller order, so B1 and P1 belong to
    // page 1.
    static std::string ThreePages(const std::string& inAttributes, const std::string& inDefault = {})
    {
        return "<actions><tabbed_group title=\"G\" " + inAttributes + R"(>
            <controller control="B0" component="P0"/><controller control="B1" component="P1"/>
            <controller control="B2" component="P2"/>)" +
               inDefault + "</tabbed_group></actions>";
    }
    // The title must belong to a tabbed group of the current build; a listener of another type
    // makes the reference cast throw std::bad_cast. Fetch the group again after a rebuild, since
    // the reference points into the current builder's objects.
    TabbedGroup& Group(const std::string& inTitle = "G")
    {
        return dynamic_cast<TabbedGroup&>(*mBuilder->FindComponentListener(inTitle));
    }
    bool Toggle(const std::string& inTitle) { return GetButtonToggle(&Get(inTitle)); }
    // Fires a slot of group G once through a temporary signal connected by name, so the name
    // lookup is tested along with the slot. An unknown name fails the ASSERT and returns before
    // the signal fires.
    void Call(const std::string& inSlot)
    {
        Signals caller;
        SignalOf<void()> signal;
        caller.RegisterSignal<void()>("Call", &signal);
        ASSERT_TRUE(SignalConnector(&caller, &Group()).Connect("Call", inSlot)) << inSlot;
        signal();
    }
};

TEST_F(TabbedGroupTest, SelectingAPageShowsItAloneAndSignalsInOrder)
{
    // No default element is given, so the group opens on page 0 with B0 toggled on.
    ASSERT_TRUE(Build(Components() + ThreePages(""))) << Error();
    TabbedGroup& group = Group();
    EXPECT_TRUE(Get("P0").isVisible());
    EXPECT_FALSE(Get("P1").isVisible());
    EXPECT_TRUE(Toggle("B0"));
    Recorder recorder;
    recorder.Listen(group);

    // The test leaves B2's own toggle alone before this call; the group turns it on and B0 off as
    // part of selecting. The signal for clicks comes before the ones that any page change emits.
    group.OnButtonActivated(&Get("B2"));
    EXPECT_EQ(recorder.mEvents, (std::vector<std::string>{"SwitchVisibleByClick 2", "SwitchVisible 2",
                                                          "ChangeFinishedForComponent 2", "ChangeFinished"}));
    EXPECT_TRUE(Get("P2").isVisible());
    EXPECT_FALSE(Get("P0").isVisible());
    EXPECT_TRUE(Toggle("B2"));
    EXPECT_FALSE(Toggle("B0"));

    // Three pages make 0 to 2 the valid range. Both ends are tried, and the message must name the
    // index and the group.
    EXPECT_EQ(MessageOf([&] { group.SelectPage(7, false); }), "Idx 7 not valid for tabbed button group G");
    EXPECT_EQ(MessageOf([&] { group.SelectPage(-1, false); }), "Idx -1 not valid for tabbed button group G");

    // Named per-page slots select and hide.
    recorder.mEvents.clear();
    Call("SetActivePage_B1");
    EXPECT_TRUE(Get("P1").isVisible());
    // A slot is not a click, so the first event is SwitchVisible, without SwitchVisibleByClick
    // before it.
    EXPECT_EQ(recorder.mEvents.front(), "SwitchVisible 1");
    // The suffix of this slot is the page index, while SetActivePage takes the button's title.
    // Hiding a page takes its button away too.
    Call("HidePage_1");
    EXPECT_FALSE(Get("P1").isVisible());
    EXPECT_FALSE(Get("B1").isVisible());
    // Hiding leaves the group believing the page is selected; showing emits nothing.
    EXPECT_EQ(group.GetSelectedPage(), 1);
    recorder.mEvents.clear();
    group.ShowPage(1);
    EXPECT_TRUE(Get("P1").isVisible());
    EXPECT_TRUE(recorder.mEvents.empty());
    group.HidePage(9); // logged and ignored
    // Sets aside the rule of one page at a time: pages and buttons all become visible together.
    Call("AllVisible");
    for (const char* title : {"P0", "P1", "P2", "B0", "B1", "B2"})
        EXPECT_TRUE(Get(title).isVisible()) << title;
}

TEST_F(TabbedGroupTest, SharedComponentStaysOpenAcrossPages)
{
    // Shows the two ways to give a page several components: a comma list, and a repeated component
    // attribute. Standard XML forbids repeating an attribute, so the second form depends on the
    // builder's parser keeping both values.
    ASSERT_TRUE(Build(Components() + R"(<actions><tabbed_group title="G">
        <controller control="B0" component="P0,Off"/><controller control="B1" component="P1" component="Off"/>
        </tabbed_group></actions>)"))
        << Error();
    // Off belongs to the page being left and to the page being opened. If the old page's
    // components were hidden after the new page's were shown, Off would vanish here.
    Group().SelectPage(1, false);
    EXPECT_TRUE(Get("Off").isVisible());
    EXPECT_FALSE(Get("P0").isVisible());
    // Two entries show that the repeated attribute added Off to P1 instead of replacing it.
    EXPECT_EQ(Group().GetPages()[1].mComponents.size(), 2u);
}

// With component_off a single controller makes two states: index 0 shows the off component and
// index 1 the page itself. The attribute close-instead-of-open swaps what the two states show.
TEST_F(TabbedGroupTest, SinglePageIsAToggle)
{
    ASSERT_TRUE(Build(Components() + R"(<actions><tabbed_group title="G">
        <controller control="B0" component="P0" component_off="Off"/><default idx="0"/></tabbed_group>
        <tabbed_group title="Inv" close-instead-of-open="1">
        <controller control="B1" component="P1" component_off="P2"/></tabbed_group></actions>)"))
        << Error();
    TabbedGroup& group = Group();
    Recorder recorder;
    recorder.Listen(group);
    EXPECT_FALSE(Get("P0").isVisible());
    EXPECT_TRUE(Get("Off").isVisible());
    // Index 1 is valid although there is only one controller, because it stands for the toggle
    // being on.
    group.SelectPage(1, false);
    EXPECT_TRUE(Get("P0").isVisible());
    EXPECT_FALSE(Get("Off").isVisible());
    EXPECT_TRUE(Toggle("B0"));
    Call("HidePage_1");
    // Selecting and hiding together leave one ChangeFinished, and none of the signals that carry a
    // page index.
    EXPECT_EQ(recorder.mEvents, (std::vector<std::string>{"ChangeFinished"}));

    TabbedGroup& inverted = Group("Inv");
    // Inverted: toggling on closes P1 and opens its off component P2, and toggling off does the
    // reverse.
    inverted.SetToggleState(true);
    EXPECT_FALSE(Get("P1").isVisible());
    EXPECT_TRUE(Get("P2").isVisible());
    inverted.SetToggleState(false);
    EXPECT_TRUE(Get("P1").isVisible());
    EXPECT_FALSE(Get("P2").isVisible());

    NewRoot();
    // A group with component_off is driven by one toggle, so a second controller must make the
    // build fail.
    EXPECT_FALSE(Build(Components() + R"(<actions><tabbed_group title="G">
        <controller control="B0" component="P0" component_off="Off"/><controller component="P1"/>
        </tabbed_group></actions>)"));
    EXPECT_NE(Error().find("Cannot add another connection when using a tabbed group controlled by one toggle for "
                           "component G"),
              std::string::npos)
        << Error();
}

// The previous page is remembered once. The trace is 0, then 1 (previous 0), all off to 2
// (previous 2), then 0 (previous 2), and SetPrevious returns to 2 and clears the memory to -1.
TEST_F(TabbedGroupTest, AllOffPageAndPrevious)
{
    ASSERT_TRUE(Build(Components() + ThreePages(R"(all-off-idx="2")"))) << Error();
    TabbedGroup& group = Group();
    group.SelectPage(1, false);
    EXPECT_EQ(group.GetPreviousPage(), 0);
    // A click that toggled the button off selects the all-off page.
    SetButtonToggle(&Get("B1"), false);
    // The toggle has to be off before this call, because the group reads the button's state to
    // tell a deselection from a selection.
    group.OnButtonActivated(&Get("B1"));
    EXPECT_TRUE(Get("P2").isVisible());
    // Nothing was on: the all-off page becomes the previous one.
    EXPECT_EQ(group.GetPreviousPage(), 2);
    group.SelectPage(0, false);
    EXPECT_EQ(group.GetPreviousPage(), 2);
    Call("SetPrevious");
    EXPECT_EQ(group.GetSelectedPage(), 2);
    // Going back uses the record up. Without that, a second SetPrevious would bounce to page 0.
    EXPECT_EQ(group.GetPreviousPage(), -1);
    // Nothing recorded: a second call does nothing.
    Call("SetPrevious");
    EXPECT_EQ(group.GetSelectedPage(), 2);
}

TEST_F(TabbedGroupTest, AttributeErrorsAndMouseEntry)
{
    EXPECT_FALSE(Build(Components() + ThreePages(R"(bring-to-front="1" close-instead-of-open="1")")));
    EXPECT_NE(Error().find("Attributes bring-to-front and close-instead-of-open are exclusives"), std::string::npos)
        << Error();

    NewRoot();
    ASSERT_TRUE(Build(Components() + ThreePages(R"(select-on-mouse-entry="1")"))) << Error();
    // A made-up event on B1 with one click, shared by both calls below, so that only the entry
    // point differs between them.
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &Get("B1"), &Get("B1"), juce::Time(), {}, juce::Time(), 1, false);
    // With select-on-mouse-entry set, this click path leaves the page alone; entering the button
    // is what selects it.
    Group().onSmartComponentClicked(&Get("B1"), event);
    EXPECT_FALSE(Get("P1").isVisible());
    Group().OnMouseEnter(&Get("B1"), event);
    EXPECT_TRUE(Get("P1").isVisible());
}

// Size4 spreads four pages over 0 to 1, so page i is written as i / 3: page 1 gives 1/3 and page 3
// gives 1.0. The fourth controller has no button and can be reached only through the parameter or
// a slot.
TEST_F(TabbedGroupTest, ParameterDrivesThePage)
{
    ASSERT_TRUE(Build(Components() + R"(<actions><tabbed_group title="G">
        <controller control="B0" component="P0"/><controller control="B1" component="P1"/>
        <controller control="B2" component="P2"/><controller component="Off"/>
        <default param="Size4"/></tabbed_group></actions>)",
                      BuildFlag::StrictParameters))
        << Error();
    const int id = mModel.FindId("Size4");
    // A param in the default element makes the builder create the controlled kind of group; the
    // cast throws if it did not.
    auto& group = dynamic_cast<TabbedGroupControlled&>(Group());
    mModel.SetValue(id, 0.5f, true);
    EXPECT_EQ(group.GetSelectedPage(), 2);
    EXPECT_TRUE(Get("P2").isVisible());
    // Slots only re-apply the parameter's page.
    group.SelectPage(0, false);
    EXPECT_EQ(group.GetSelectedPage(), 2);
    // A click switches at once and writes the page's value.
    group.OnButtonActivated(&Get("B1"));
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 1.0f / 3.0f);
    EXPECT_EQ(group.GetSelectedPage(), 1);
    // The index in the slot name is written to the parameter, and the page follows from it: 3 / 3
    // = 1.0 shows Off.
    Call("ActivateParameterIdx_3");
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 1.0f);
    EXPECT_TRUE(Get("Off").isVisible());
    Call("ResetParameter");
    EXPECT_EQ(group.GetSelectedPage(), 0);
    // A destroyed page component empties the group: a later change of the
    // parameter has no page to show and must not throw out of its notice.
    group.OnSmartComponentDeleted(&Get("P1"));
    EXPECT_TRUE(group.GetPages().empty());
    EXPECT_NO_THROW(mModel.SetValue(id, 0.0f, true));
    EXPECT_NO_THROW(group.SelectPage(1, false));
}

// The parameter chooses the page only while the group is being built. Later parameter changes are
// ignored, yet a click still switches the page and writes the parameter.
TEST_F(TabbedGroupTest, NoChangeAfterInitKeepsClicksOnly)
{
    ASSERT_TRUE(Build(Components() + ThreePages(R"(no-change-after-init="1")", R"(<default param="Size"/>)")))
        << Error();
    const int id = mModel.FindId("Size");
    auto& group = Group();
    EXPECT_EQ(group.GetSelectedPage(), 1); // Size starts at 0.5 of 3 items
    mModel.SetValue(id, 0.0f, true);
    EXPECT_EQ(group.GetSelectedPage(), 1);
    group.OnButtonActivated(&Get("B2"));
    EXPECT_EQ(group.GetSelectedPage(), 2);
    // Page 2 of three is written as 2 / 2 = 1.0, so the link from click to parameter stays in
    // place.
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 1.0f);
}

TEST_F(TabbedGroupTest, StrictBuildChecksTheParameterItems)
{
    // Two items against three pages. The strict build must refuse this and report both counts.
    mModel.Add({"Two", "Two", {"Off", "On"}, 0.0f, 0.0f});
    EXPECT_FALSE(Build(Components() + ThreePages("", R"(<default param="Two"/>)"), BuildFlag::StrictParameters));
    EXPECT_NE(Error().find("There is not as many parameter id as buttons in the tabbed group 'G'. comp: 3 param: 2"),
              std::string::npos)
        << Error();
    NewRoot();
    // One controller counts as two elements, off and on, so the parameter needs two items and Size
    // has three.
    EXPECT_FALSE(Build(Components() + R"(<actions><tabbed_group title="G"><controller control="B0" component="P0"/>
        <default param="Size"/></tabbed_group></actions>)",
                       BuildFlag::StrictParameters));
    EXPECT_NE(Error().find("Parameter used for tabbed group 'G' with 2 elements should have 2 items instead of 3"),
              std::string::npos)
        << Error();
    NewRoot();
    // The same mismatch of two items and three pages passes without StrictParameters, so the count
    // check belongs to the strict build alone.
    EXPECT_TRUE(Build(Components() + ThreePages("", R"(<default param="Two"/>)"))) << Error();
}

// The base takes the shown component's size plus base-w and base-h. For G that is 300 + 10 by 200
// + 20, which gives 310 by 220.
TEST_F(TabbedGroupTest, ResizableGroupSizesItsBase)
{
    ASSERT_TRUE(Build(Components() + R"(<actions><resizable_tabbed_group title="G" base-component="Base"
        base-w="10" base-h="20" resize-flags="3">
        <controller control="B0" component="P0"/><controller control="B1" component="P1"/></resizable_tabbed_group>
        <resizable_tabbed_group title="H" base-component="P2" base-w="1" base-h="5">
        <controller control="B2" component="Off"/><controller component="P0"/></resizable_tabbed_group>
        </actions>)"))
        << Error();
    // P1 is resized while its page is hidden, so the base must pick up the current size at
    // selection.
    Get("P1").setSize(300, 200);
    Group().SelectPage(1, false);
    EXPECT_EQ(Get("Base").getWidth(), 310);
    EXPECT_EQ(Get("Base").getHeight(), 220);
    // The shown page's component growing carries the base with it.
    Get("P1").setSize(100, 50);
    EXPECT_EQ(Get("Base").getWidth(), 110);
    EXPECT_EQ(Get("Base").getHeight(), 70);

    // Flags 2: the height only.
    Get("Off").setSize(300, 200);
    Group("H").SelectPage(0, false);
    // H gives no resize-flags, so the height-only behaviour is the default. The width keeps its 20
    // despite base-w, and the height becomes 200 + 5.
    EXPECT_EQ(Get("P2").getWidth(), 20);
    EXPECT_EQ(Get("P2").getHeight(), 205);

    NewRoot();
    // The base follows one component per page, so a controller listing two is refused when
    // building.
    EXPECT_FALSE(Build(Components() + R"(<actions><resizable_tabbed_group title="G" base-component="Base">
        <controller control="B0" component="P0,P1"/><controller control="B1" component="P2"/>
        </resizable_tabbed_group></actions>)"));
    EXPECT_NE(Error().find("ResizableTabbedGroup can only deal with 1 component per controller. Name:G"),
              std::string::npos)
        << Error();
}

} // namespace
