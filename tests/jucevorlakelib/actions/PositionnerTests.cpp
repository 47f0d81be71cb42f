// Positioners built from GUI XML: named layouts by index or by parameter, and
// components glued to the side of a reference.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/Layout.h"
#include "actions/Positionner.h"

#include "DeclarativeUI/SignalConnector.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::Positionner;
using Vorlake::JuceVorlakeLib::PositionnerControlled;
using Vorlake::JuceVorlakeLib::RelativePositionner;

std::string Box(const std::string& inTitle, int inX, int inY, int inW, int inH, const std::string& inExtra = {})
{
    return "<smartcomponent title=\"" + inTitle + "\" x=\"" + std::to_string(inX) + "\" y=\"" + std::to_string(inY) +
           "\" w=\"" + std::to_string(inW) + "\" h=\"" + std::to_string(inH) + "\" " + inExtra + "/>";
}

class PositionnerTest : public UIBuilderTest
{
protected:
    PositionnerTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }

    // A 400 x 300 panel holding A (40 x 20) and B (30 x 10).
    static std::string Panel()
    {
        return R"(<components x="0" y="0"><smartcomponent title="Panel" x="0" y="0" w="400" h="300">)" +
               Box("A", 5, 5, 40, 20) + Box("B", 7, 9, 30, 10) + "</smartcomponent></components>";
    }
    template <class T = Positionner>
    T& Action(const std::string& inTitle = "P")
    {
        return dynamic_cast<T&>(*mBuilder->FindComponentListener(inTitle));
    }
    // Calls a slot of an action by name with an int; false when it does not exist.
    bool CallInt(const std::string& inAction, const std::string& inSlot, int inValue)
    {
        Signals caller;
        SignalOf<void(int)> signal;
        caller.RegisterSignal<void(int)>("Call", &signal);
        auto* slots = dynamic_cast<Slots*>(mBuilder->FindComponentListener(inAction));
        if (slots == nullptr || !SignalConnector(&caller, slots).Connect("Call", inSlot))
            return false;
        signal(inValue);
        return true;
    }
    void Delete(const std::string& inTitle)
    {
        SmartComponent& component = Get(inTitle);
        SmartComponent& parent = *component.GetSmartParent();
        mBuilder->GetShared().mComponents.erase(inTitle);
        parent.DeleteSmartChild(&component);
    }
    juce::Rectangle<int> Bounds(const std::string& inTitle) { return Get(inTitle).getBounds(); }
};

TEST_F(PositionnerTest, LayoutsPlaceByFractionsOfTheParentSize)
{
    // The order lists "Right" first: index 0 is the second layout declared.
    ASSERT_TRUE(Build(Panel() + R"(<actions><positionner title="P" parent="Panel">
        <layout name="Left"><component name="A" x="0" y="0"/><component name="B" hide="1"/></layout>
        <layout name="Right"><component name="A" center-x="100" y="PH / 2"/><component name="B" x="PW - 30"/></layout>
        <other/>
        <layouts><item name="Right"/><item name="Left"/></layouts></positionner></actions>)"))
        << Error();
    const Positionner& positionner = Action();
    const auto& right = positionner.GetLayouts()[1].mItems;
    // centre 100 - half of 40 = 80 of 400; y 150 of 300.
    EXPECT_FLOAT_EQ(right[0].mXFraction, 0.2f);
    EXPECT_FLOAT_EQ(right[0].mYFraction, 0.5f);
    // Without "y" the component's current position is kept as a fraction.
    EXPECT_FLOAT_EQ(right[1].mYFraction, 9.0f / 300.0f);
    EXPECT_FALSE(positionner.GetLayouts()[0].mItems[1].mVisible);
    // The parent's size stays available as constants.
    EXPECT_EQ(*mBuilder->GetShared().mDoubleConstants.Find("PW"), 400.0);

    Get("Panel").setSize(800, 600);
    ASSERT_TRUE(CallInt("P", "UseLayout", 0));
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(160, 300));
    EXPECT_EQ(Get("B").getX(), 740);
    EXPECT_TRUE(Get("B").isVisible());

    ASSERT_TRUE(CallInt("P", "UseLayout", 1));
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(0, 0));
    EXPECT_FALSE(Get("B").isVisible());

    // Indices outside the order change nothing.
    for (const int index : {-1, 2})
    {
        ASSERT_TRUE(CallInt("P", "UseLayout", index));
        EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(0, 0)) << index;
        EXPECT_FALSE(Get("B").isVisible()) << index;
    }
}

TEST_F(PositionnerTest, WildcardConnectReachesOnlyPositionersThatAlreadyServeTheSlot)
{
    // Both positioners could serve "UseLayout"; only "Pos2" has been asked for
    // it, by the direct connection. The wildcard names no component and must
    // leave "Pos1" alone, so A keeps its place when the probe sends 0.
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="Panel" x="0" y="0" w="400" h="300">)" +
                      Box("A", 5, 5, 40, 20) + Box("B", 7, 9, 30, 10) +
                      R"(</smartcomponent><probe title="Src" x="0" y="0" w="10" h="10"/></components>
        <actions><positionner title="Pos1" parent="Panel"><layout name="L"><component name="A" x="0" y="0"/>
        </layout><layouts><item name="L"/></layouts></positionner>
        <positionner title="Pos2" parent="Panel"><layout name="L"><component name="B" x="100" y="30"/>
        </layout><layouts><item name="L"/></layouts></positionner>
        <connect signal="PingInt" src="Src" slot="UseLayout" dest="Pos2"/>
        <connect signal="PingInt" src="Src" slot="UseLayout" dest="Pos" subname="1"/></actions>)"))
        << Error();
    Get<Probe>("Src").mPingInt(0);
    EXPECT_EQ(Bounds("B").getPosition(), juce::Point<int>(100, 30));
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(5, 5));
}

TEST_F(PositionnerTest, ParameterChoosesTheLayoutAndParentResizesApplyItAgain)
{
    // "Size" has three values and starts at 0.5: index 1.
    ASSERT_TRUE(Build(Panel() + R"(<actions><positionner title="P" parent="Panel" param="Size">
        <layout name="L0"><component name="A" x="0" y="0"/></layout>
        <layout name="L1"><component name="A" x="100" y="30"/></layout>
        <layout name="L2"><component name="A" x="200" y="60"/></layout>
        <layouts><item name="L0"/><item name="L1"/><item name="L2"/></layouts></positionner></actions>)"))
        << Error();
    auto& positionner = Action<PositionnerControlled>();
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(100, 30));

    const int size = mModel.FindId("Size");
    mModel.SetValue(size, 1.0f, true);
    EXPECT_EQ(positionner.GetSelectedIndex(), 2);
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(200, 60));

    // The parent's listener hook places the component again for the new size.
    Get("Panel").setSize(800, 600);
    EXPECT_EQ(Bounds("A").getPosition(), juce::Point<int>(400, 120));

    // The parameter chooses: there is no slot to choose by hand.
    EXPECT_FALSE(CallInt("P", "UseLayout", 0));
}

TEST_F(PositionnerTest, BuildErrorsNameTheFault)
{
    const std::string layouts = R"(<layouts><item name="L"/></layouts>)";
    const struct
    {
        std::string mActions;
        std::string mError;
    } cases[] = {
        {R"(<positionner title="P"/>)", "Attribute (parent) required not defined"},
        {R"(<positionner title="P" parent="Nowhere"/>)", "P: Component Nowhere not found."},
        {R"(<positionner title="P" parent="Panel"><layout/></positionner>)", "Attribute (name) required not defined"},
        {R"(<positionner title="P" parent="Panel"><layout name="L"/><layout name="L"/></positionner>)",
         "[Positionner] P - layout L already found"},
        {R"(<positionner title="P" parent="Panel"><layout name="L"><component name="A"/><component name="A"/>
           </layout></positionner>)",
         "[Positionner] P - layout L - component A already found"},
        {R"(<positionner title="P" parent="Panel"><layout name="L"><component name="Z"/></layout></positionner>)",
         "Component Z not found for Positionner P"},
        {R"(<positionner title="P" parent="Panel"><layout name="L"/></positionner>)",
         "Node (layouts) required not defined "},
        {R"(<positionner title="P" parent="Panel"><layout name="L"/><layouts><item name="M"/></layouts>
           </positionner>)",
         "[Positionner] P - layout M not found"},
        {R"(<positionner title="P" parent="Panel" param="P1"><layout name="L"/>)" + layouts + "</positionner>",
         "[Positionner] P : associated parameter should be discrete"},
        {R"(<positionner title="P" parent="Panel" param="Size"><layout name="L"/><layout name="M"/>
           <layouts><item name="L"/><item name="M"/></layouts></positionner>)",
         "[Positionner] P : expected 3 layouts children"},
        {R"(<relative-positionner title="R"/>)", "Attribute (comp) required not defined"},
        {R"(<relative-positionner title="R" comp="Z"/>)", "Component Z not found for Positionner R"},
        {R"(<relative-positionner title="R" comp="A" reference_comp="Z"/>)", "Component Z not found for Positionner R"},
        {R"(<relative-positionner title="R" comp="A"><condition reference_comp="B" if_comp="Z"/>
           </relative-positionner>)",
         "Component Z not found for Positionner R"},
        {R"(<relative-positionner title="R" comp="A" reference_comp="B" direction="up"/>)",
         "Direction up unknown for Positionner R"},
        {R"(<relative-positionner title="R" comp="A" offset="1"/>)", "reference_comp is mandatory for repositionner R"},
        {R"(<relative-positionner title="R" comp="A"><condition if_comp="B" adapt_visibility="0"/>
           </relative-positionner>)",
         "reference_comp is mandatory for repositionner R"},
    };
    for (const auto& c : cases)
    {
        NewRoot();
        EXPECT_FALSE(Build(Panel() + "<actions>" + c.mActions + "</actions>")) << c.mActions;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(PositionnerTest, DeletedComponentsAreSkipped)
{
    ASSERT_TRUE(Build(Panel() + R"(<actions><positionner title="P" parent="Panel">
        <layout name="L"><component name="A" x="10" y="10"/><component name="B" x="20" y="20"/></layout>
        <layouts><item name="L"/></layouts></positionner></actions>)"))
        << Error();
    // A moved component is not watched: the layout must not reach it once deleted.
    Delete("A");
    ASSERT_TRUE(CallInt("P", "UseLayout", 0));
    EXPECT_EQ(Bounds("B").getPosition(), juce::Point<int>(20, 20));
    // The watched parent is forgotten when it goes (with B inside it).
    Delete("Panel");
    EXPECT_EQ(Action().GetParent(), nullptr);
    ASSERT_TRUE(CallInt("P", "UseLayout", 0));
}

class RelativePositionnerTest : public PositionnerTest
{
protected:
    // Reference Ref at (100, 50) 60 x 40; target T 30 x 21; condition components C1, C2.
    static std::string Scene()
    {
        return R"(<components x="0" y="0"><smartcomponent title="Panel" x="0" y="0" w="400" h="300">)" +
               Box("Ref", 100, 50, 60, 40) + Box("Other", 200, 150, 80, 30) + Box("T", 0, 0, 30, 21) +
               Box("C1", 0, 0, 5, 5) + Box("C2", 0, 0, 5, 5) + "</smartcomponent></components>";
    }
};

TEST_F(RelativePositionnerTest, SidesOffsetsAndSizes)
{
    const struct
    {
        const char* mAttributes;
        juce::Rectangle<int> mBounds;
    } cases[] = {
        // 21 * 0.5 = 10.5 rounds up to 11.
        {R"(direction="bottom" offset="0.5")", {0, 90 + 11, 30, 21}},
        // round(-10.5) = -10.
        {R"(direction="top" offset="-0.5")", {0, 50 - 10 - 21, 30, 21}},
        {R"(direction="top" adapt_size="1")", {100, 50 - 21, 60, 21}},
        {R"(direction="left" offset="0.1")", {100 + 3 - 30, 0, 30, 21}},
        {R"(direction="right" adapt_size="1")", {160, 50, 30, 40}},
    };
    for (const auto& c : cases)
    {
        NewRoot();
        ASSERT_TRUE(Build(Scene() + R"(<actions><relative-positionner title="R" comp="T" reference_comp="Ref" )" +
                          c.mAttributes + "/></actions>"))
            << Error();
        EXPECT_EQ(Bounds("T"), c.mBounds) << c.mAttributes;
    }
    // Moving the reference moves the target with it.
    Get("Ref").setTopLeftPosition(10, 20);
    EXPECT_EQ(Bounds("T"), juce::Rectangle<int>(70, 20, 30, 40));
}

TEST_F(RelativePositionnerTest, FirstVisibleConditionWins)
{
    ASSERT_TRUE(Build(Scene() + R"(<actions><relative-positionner title="R" comp="T">
        <condition reference_comp="Ref" if_comp="C1" direction="bottom"/>
        <condition reference_comp="Other" if_comp="C2" direction="right"/>
        </relative-positionner></actions>)"))
        << Error();
    EXPECT_EQ(Bounds("T").getPosition(), juce::Point<int>(0, 90));
    // The second candidate keeps the target's y.
    Get("C1").setVisible(false);
    EXPECT_EQ(Bounds("T").getPosition(), juce::Point<int>(280, 90));
    // Neither condition visible: the target stays where it is.
    Get("C2").setVisible(false);
    Get("Ref").setTopLeftPosition(100, 100);
    EXPECT_EQ(Bounds("T").getPosition(), juce::Point<int>(280, 90));
    Get("C1").setVisible(true);
    EXPECT_EQ(Bounds("T").getPosition(), juce::Point<int>(280, 140));
}

TEST_F(RelativePositionnerTest, CandidateWithoutReferenceIsPassedOver)
{
    // A candidate naming no reference has nothing to glue to: the next one applies.
    ASSERT_TRUE(Build(Scene() + R"(<actions><relative-positionner title="R" comp="T">
        <condition if_comp="C1"/><condition reference_comp="Ref" direction="bottom"/>
        </relative-positionner></actions>)"))
        << Error();
    EXPECT_EQ(Bounds("T").getPosition(), juce::Point<int>(0, 90));
}

TEST_F(RelativePositionnerTest, VisibilityFollowsTheReferenceAndAHiddenTargetStopsTheSearch)
{
    ASSERT_TRUE(Build(Scene() + R"(<actions><relative-positionner title="R" comp="T">
        <condition reference_comp="Ref" direction="bottom"/></relative-positionner>
        <relative-positionner title="S" comp="Other">
        <condition reference_comp="Ref" direction="bottom" adapt_visibility="0"/>
        <condition reference_comp="C1" direction="right"/></relative-positionner></actions>)"))
        << Error();
    Get("Ref").setVisible(false);
    EXPECT_FALSE(Get("T").GetRequestedVisible());
    Get("Ref").setVisible(true);
    EXPECT_TRUE(Get("T").GetRequestedVisible());

    // "Other" hidden, its first candidate does not copy visibility: nothing
    // moves, and the second candidate is not tried.
    Get("Other").setVisible(false);
    Get("Other").setTopLeftPosition(1, 2);
    Get("Ref").setTopLeftPosition(0, 100);
    EXPECT_EQ(Bounds("Other").getPosition(), juce::Point<int>(1, 2));
}

TEST_F(RelativePositionnerTest, DeletedComponentsStopIt)
{
    ASSERT_TRUE(Build(Scene() + R"(<actions>
        <relative-positionner title="R" comp="T" reference_comp="Ref" direction="bottom"/>
        <relative-positionner title="S" comp="T" reference_comp="Other" direction="bottom"/></actions>)"))
        << Error();
    // The target is not watched: deleting it leaves R with nothing to move.
    Delete("T");
    Get("Ref").setTopLeftPosition(0, 0);
    // A watched reference deleted: S stops for good.
    Delete("Other");
    auto& s = Action<RelativePositionner>("S");
    EXPECT_TRUE(s.IsDeleted());
    EXPECT_TRUE(s.GetEntries().empty());
    s.Reposition();
    EXPECT_FALSE(Action<RelativePositionner>("R").IsDeleted());
}

} // namespace
