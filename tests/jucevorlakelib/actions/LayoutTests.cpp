// The layout action built from GUI XML and driven by its hooks.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/Layout.h"
#include "basictools/Resources.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::Layout;
using Vorlake::JuceVorlakeLib::LayoutConfig;
using Vorlake::JuceVorlakeLib::LayoutItem;
using Vorlake::JuceVorlakeLib::RegisterLayoutActions;

// Fixture for layouts read from XML. Box() and Container() write the components, each test adds
// its own actions, and sizes are then read back from the real components.
class LayoutTest : public UIBuilderTest
{
protected:
    LayoutTest() { RegisterLayoutActions(); }

    // A title that belongs to another kind of listener makes the cast throw std::bad_cast.
    Layout& GetLayout(const std::string& inTitle = "L")
    {
        return dynamic_cast<Layout&>(*mBuilder->FindComponentListener(inTitle));
    }
    // Every box starts at 0, 0, so any other position seen later was set by a layout.
    static std::string Box(const std::string& inTitle, int inW, int inH)
    {
        return "<smartcomponent title=\"" + inTitle + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(inW) + "\" h=\"" +
               std::to_string(inH) + "\"/>";
    }
    // A container C of 200 x 300 holding the given children.
    static std::string Container(const std::string& inChildren)
    {
        return R"(<components x="0" y="0"><smartcomponent title="C" x="0" y="0" w="200" h="300">)" + inChildren +
               "</smartcomponent></components>";
    }
};

// The container starts 300 high and is shrunk to its children, 3 x 40 = 120. From then on no test
// line calls PerformLayout(): showing, hiding or resizing a child is enough to place them all
// again.
TEST_F(LayoutTest, VerticalLayoutWrapsItsVisibleChildren)
{
    ASSERT_TRUE(Build(Container(Box("A", 50, 40) + Box("B", 50, 40) + Box("D", 50, 40)) +
                      R"(<actions><layout title="L" component="C">
          <smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="D"/></layout></actions>)"))
        << Error();
    SmartComponent& container = Get("C");
    EXPECT_EQ(container.getHeight(), 120);
    EXPECT_EQ(Get("A").getY(), 0);
    EXPECT_EQ(Get("B").getY(), 40);
    EXPECT_EQ(Get("D").getY(), 80);
    // The layout places its children: the container's own child layout must not.
    EXPECT_EQ(Get("A").GetScaleMode(), SmartComponent::kFixed);

    // A hidden child gives up its place: 2 x 40 = 80, and D moves up to where B was.
    Get("B").setVisible(false);
    EXPECT_EQ(container.getHeight(), 80);
    EXPECT_EQ(Get("A").getY(), 0);
    EXPECT_EQ(Get("D").getY(), 40);
    Get("B").setVisible(true);
    EXPECT_EQ(container.getHeight(), 120);
    EXPECT_EQ(Get("D").getY(), 80);

    // A child that grows pushes the next ones and grows the container.
    Get("A").setSize(50, 60);
    // A now ends at 60, and the container wraps 60 + 40 + 40 = 140.
    EXPECT_EQ(Get("B").getY(), 60);
    EXPECT_EQ(container.getHeight(), 140);
}

// A layout without "component" lays out the component it is built for: in
// an included file's actions, that file's component, not the editor's root.
TEST_F(LayoutTest, AnIncludedFilesLayoutLaysOutTheFilesComponent)
{
    Write("part.xml", R"(<rootnode><components x="0" y="0" w="200" h="300">)" + Box("A", 50, 40) + Box("B", 50, 40) +
                          R"(</components>
        <actions><layout title="L"><smartcomponent title="A"/><smartcomponent title="B"/></layout></actions>
        </rootnode>)");
    // The path is added before Build(), which has to find part.xml by its bare name.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><xmlfile_component title="Part" filename="part.xml"/></components>)"))
        << Error();
    // The file declares a height of 300; 80 is its two boxes of 40.
    EXPECT_EQ(Get("Part").getHeight(), 80) << "the file's component is not the one laid out";
    EXPECT_EQ(Get("B").getY(), 40);
    EXPECT_EQ(mRoot->getHeight(), 600) << "the editor's root was laid out";
}

// With a fixed width the container keeps its 200 pixels and the children's own widths serve only
// as weights.
TEST_F(LayoutTest, FixedWidthSharesTheLengthByWeight)
{
    ASSERT_TRUE(Build(Container(Box("A", 100, 30) + Box("B", 50, 30)) +
                      R"(<actions><layout title="L" component="C" horizontal="1" fixed-width="1">
          <smartcomponent title="A"/><smartcomponent title="B"/></layout></actions>)"))
        << Error();
    GetLayout().PerformLayout(true);
    // The weights are 100 and 50, so A gets 200 x 100 / 150 = 133.3 and B 66.7. The rounded widths
    // 133 and 67 still add up to 200.
    EXPECT_EQ(Get("A").getWidth(), 133);
    EXPECT_EQ(Get("B").getWidth(), 67);
    EXPECT_EQ(Get("B").getX(), 133);
    EXPECT_EQ(Get("C").getWidth(), 200);
    // Filling the cross axis: the children take the container's height.
    EXPECT_EQ(Get("A").getHeight(), Get("C").getHeight());

    // A child enlarged by 20 pixels takes them from the others.
    Get("A").setSize(153, 30);
    // A keeps its new width, and B is left with 200 - 153 = 47.
    EXPECT_EQ(Get("A").getWidth(), 153);
    EXPECT_EQ(Get("B").getWidth(), 47);
    EXPECT_EQ(Get("B").getX(), 153);
    EXPECT_EQ(Get("C").getWidth(), 200);
}

// The layout is made directly from a LayoutConfig, without an actions node, because the test needs
// fractional sizes that whole pixel widths in the XML could not give.
TEST_F(LayoutTest, CarryKeepsPlacedLengthsOnTheFractionalSum)
{
    ASSERT_TRUE(Build(Container(Box("A", 10, 10) + Box("B", 10, 10) + Box("D", 10, 10))));
    SmartComponent& container = Get("C");
    // The children are 10 high, so the 20 found in their bounds below can only come from filling
    // the container's height.
    container.setSize(100, 20);
    LayoutConfig config;
    config.mContainer = &container;
    config.mHorizontal = true;
    config.mFixedWidth = 100;
    for (const auto& [title, size] : {std::pair{"A", 33.4f}, {"B", 33.3f}, {"D", 33.3f}})
    {
        LayoutItem item;
        // The config holds plain pointers to components of the fixture's GUI; the local layout
        // below is destroyed before that GUI is.
        item.mComponent = &Get(title);
        item.mSize = size;
        config.mItems.push_back(item);
    }
    Layout layout("Carry", config);
    layout.PerformLayout(true);
    // The running sums 33.4, 66.7 and 100 round to the edges 33, 67 and 100, which gives widths of
    // 33, 34 and 33. Rounding each size by itself would give 33 three times and lose a pixel.
    EXPECT_EQ(Get("A").getBounds(), juce::Rectangle<int>(0, 0, 33, 20));
    EXPECT_EQ(Get("B").getBounds(), juce::Rectangle<int>(33, 0, 34, 20));
    EXPECT_EQ(Get("D").getBounds(), juce::Rectangle<int>(67, 0, 33, 20));
}

// Three bounds in one horizontal layout: A follows the cross axis by its ratio, B is too short for
// its minimum, D too long for its maximum.
TEST_F(LayoutTest, MinimumMaximumAndKeepRatioBoundItems)
{
    ASSERT_TRUE(Build(Container(Box("A", 100, 50) + Box("B", 10, 50) + Box("D", 150, 50)) +
                      R"(<actions><layout title="L" component="C" horizontal="1">
          <smartcomponent title="A" keep-ratio="1"/>
          <smartcomponent title="B" min-length="50"/>
          <smartcomponent title="D" max-length="120" min-width="999"/></layout></actions>)"))
        << Error();
    // Only the height changes, since that is what keep-ratio reads in a horizontal layout.
    Get("C").setSize(Get("C").getWidth(), 80);
    Layout& layout = GetLayout();
    layout.PerformLayout(true);
    // A is 100 x 50, a ratio of 2, so a height of 80 asks for a width of 160.
    EXPECT_FLOAT_EQ(layout.GetItems()[0].mSize, 160.0f);
    EXPECT_EQ(Get("A").getWidth(), 160);
    EXPECT_GE(Get("B").getWidth(), 50);
    // "min-width" is not read when "max-length" is there.
    EXPECT_EQ(layout.GetItems()[2].mMinimum, 0);
    // D asks for 150 and is held at 120.
    EXPECT_LE(Get("D").getWidth(), 120);
}

TEST_F(LayoutTest, ReadingErrorsNameTheirCause)
{
    const struct
    {
        std::string mActions;
        std::string mError;
    } cases[] = {
        {R"(<layout title="L" component="C"><smartcomponent title="A" fixed-width="1"/></layout>)",
         "Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead of fixed-width "
         "or fixed-height."},
        {R"(<layout title="L" component="C" horizontal="1"><smartcomponent title="A" fixed-height="1"/></layout>)",
         "Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length instead of "
         "fixed-width or fixed-height."},
        {R"(<layout title="L" component="C"><smartcomponent title="A" min-width="3"/></layout>)",
         "Can't have items with min-width in a vertical layout."},
        {R"(<layout title="L" component="C" horizontal="1"><smartcomponent title="A" min-height="3"/></layout>)",
         "Can't have items with min-height in an horizontal layout."},
        {R"(<layout title="L" component="C"><smartcomponent title="A" keep-ratio="1" fixed-length="1"/></layout>)",
         "Layout item  A: can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")"},
        {R"(<layout title="L" component="C"><smartcomponent title="A" keep-ratio="1" min-length="1"/></layout>)",
         "Layout item  A: can't have both"},
        {R"(<layout title="L" component="C"><knob title="A"/></layout>)", "[LAYOUT] Unknown node knob"},
        {R"(<layout title="L" component="C"><smartcomponent/></layout>)", "Attribute (title) required not defined"},
        {R"(<layout title="L" component="C"><smartcomponent title="Deep"/></layout>)",
         "The layout child component Deep has not been found. Must be a DIRECT child of layout component C"},
        {R"(<layout title="L" component="Nowhere"/>)", "The layout component Nowhere has not been found."},
        {R"(<layout title="L" component="C" tabbed-group="None"/>)", "The layout component None has not been found."},
    };
    // Deep sits inside B, not directly in C, so it exists in the GUI and still must be refused as
    // a layout child.
    const std::string components =
        Container(Box("A", 10, 10) + R"(<smartcomponent title="B" x="0" y="0" w="50" h="50">)" + Box("Deep", 5, 5) +
                  "</smartcomponent>");
    for (const auto& c : cases)
    {
        // Each case repeats the same titles, so each gets a new root.
        NewRoot();
        EXPECT_FALSE(Build(components + "<actions>" + c.mActions + "</actions>")) << c.mActions;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    NewRoot();
    // The counterpart of the refused keep-ratio cases: min-length conflicts by its value, not by
    // its presence, so 0 is accepted beside keep-ratio.
    EXPECT_TRUE(Build(components + R"(<actions><layout title="L" component="C">
        <smartcomponent title="A" keep-ratio="1" min-length="0"/></layout></actions>)"))
        << Error();
}

// Page 0 belongs to A and page 1 to B, while D is in no page and stays visible on both. With a tab
// group, placement follows the change of page and not the visibility of single children.
TEST_F(LayoutTest, TabbedGroupDrivesThePlacement)
{
    ASSERT_TRUE(Build(Container(Box("A", 50, 40) + Box("B", 50, 40) + Box("D", 50, 40)) +
                      R"(<actions><tabbed_group title="G"><controller component="A"/><controller component="B"/>
          </tabbed_group>
          <layout title="L" component="C" tabbed-group="G">
          <smartcomponent title="A"/><smartcomponent title="B"/><smartcomponent title="D"/></layout></actions>)"))
        << Error();
    // Page 0 shows A and hides B: A at 0, D after it.
    EXPECT_EQ(Get("D").getY(), 40);
    auto& group = dynamic_cast<TabbedGroup&>(*mBuilder->FindComponentListener("G"));
    Get("D").setVisible(false);
    // Hiding does not re-place under a tab group.
    EXPECT_EQ(Get("C").getHeight(), 80);
    // The new page places the children again and now takes D's hiding into account: B alone is
    // left, at 0 and 40 high.
    group.SelectPage(1, false);
    EXPECT_EQ(Get("B").getY(), 0);
    EXPECT_EQ(Get("C").getHeight(), 40);
}

// Losing one child empties the whole item list, so the layout never reaches a deleted component
// and does nothing from then on.
TEST_F(LayoutTest, DeletedChildLeavesTheLayoutInert)
{
    ASSERT_TRUE(Build(Container(Box("A", 50, 40) + Box("B", 50, 40)) +
                      R"(<actions><layout title="L" component="C">
          <smartcomponent title="A"/><smartcomponent title="B"/></layout></actions>)"))
        << Error();
    SmartComponent& container = Get("C");
    // The shared map lets go of B before B is deleted, so no entry is left for it.
    mBuilder->GetShared().mComponents.erase("B");
    container.DeleteSmartChild(container.FindChild("B", false));
    EXPECT_TRUE(GetLayout().GetItems().empty());
    container.setSize(100, 100);
    GetLayout().PerformLayout(true);
    // A working layout would have shrunk the container to A's height, 40; the 100 just set shows
    // that even a forced PerformLayout() places nothing.
    EXPECT_EQ(container.getHeight(), 100);
    EXPECT_EQ(Get("A").getY(), 0);
}

} // namespace
