// The modulation drag-and-drop components built from GUI XML: a destination
// and the source editor it reports to, a source with its display, and the
// hit test that drop targets ask of a dragged source.
#include "WidgetTestSupport.h"

#include "widgets/modulation/ModulationDrag.h"
#include "widgets/sliders/features/SliderFeatures.h"

namespace
{
using namespace widgettest;
using Vorlake::JuceVorlakeLib::SteppedMultiTimer;

// The delays of the drag components run on SteppedMultiTimer, so the fixture swaps in the stepped
// clock before a test builds anything. Time then passes just when a test calls
// AdvanceSteppedClock, which makes the 150 ms checks exact.
class ModulationDragTest : public WidgetBuildTest
{
protected:
    ModulationDragTest() { SteppedMultiTimer::UseSteppedClock(true); }
    ~ModulationDragTest() override
    {
        // Builder and root go first, so that the components of the last build are released while
        // the stepped clock is still in force. Switching back first would leave them alive across
        // the change of clock.
        mBuilder.reset();
        mRoot.reset();
        SteppedMultiTimer::UseSteppedClock(false);
    }
    static constexpr const char* kEditor = R"(<smartcomponent title="Editor" x="0" y="0" w="10" h="10"/>)";
};

TEST_F(ModulationDragTest, DestinationReadsItsIndexAndItsSourceEditorName)
{
    // The named component is no source editor, and "Nobody" names nothing:
    // both destinations build and stay inert (the second with a warning),
    // but the slider inside still learns its destination.
    mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
    mModel.Add({"Amt", "Amt", {}, 0.5f, 0.5f});
    ASSERT_TRUE(Build(std::string(kEditor) +
                      R"(<modulation_drag_dest title="D0" x="20" y="0" w="40" h="40" source-editor-name="Editor"/>
                         <modulation_drag_dest title="D3" x="60" y="0" w="40" h="40" source-editor-name="Nobody"
                                               dest-index="3">
                           <softknob title="K3" x="0" y="0" w="40" h="40" param="Cont" type="modulation">
                             <multiple_params param="Amt" title="mod-amount"/></softknob>
                         </modulation_drag_dest>)"))
        << Error();
    // D0 declares no dest-index, so this also checks the default of 0.
    auto& first = Get<ModulationDragDestComponent>("D0");
    EXPECT_EQ(first.mDestIndex, 0u);
    EXPECT_EQ(first.mSourceEditorName, "Editor");
    EXPECT_EQ(first.GetSourceEditor(), nullptr);
    auto& second = Get<ModulationDragDestComponent>("D3");
    EXPECT_EQ(second.GetIndex(), 3u);
    EXPECT_EQ(second.GetSourceEditor(), nullptr);
    EXPECT_EQ(&second.GetComponent(), &second);
    // The one display is the softknob K3 nested in the destination; its mAssignByteIndex comes
    // from the dest-index of the destination around it, not from an attribute of its own.
    ASSERT_EQ(second.GetDisplays().size(), 1u);
    EXPECT_EQ(second.GetDisplays()[0]->mAssignByteIndex, 3u);

    EXPECT_FALSE(Build(std::string(kEditor) + R"(<modulation_drag_dest title="D" x="20" y="0" w="40" h="40"/>)"));
    EXPECT_NE(Error().find("Attribute (source-editor-name) required not defined"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<modulation_drag_source title="S" x="0" y="0" w="100" h="100"/>)"));
    EXPECT_NE(Error().find("Attribute (source-index) required not defined"), std::string::npos) << Error();

    // A drop target needs the component it stands for; the error names where it was refused.
    try
    {
        // Built directly because a destination declared in XML comes with its component. The
        // builder left by the failed builds above still supplies the shared object.
        Vorlake::JuceVorlakeLib::ModulationDragDest orphan(nullptr, mBuilder->GetShared());
        // Reached only if the constructor returns. Without this line a missing exception would let
        // the test pass unnoticed.
        ADD_FAILURE() << "a destination without owner was built";
    }
    catch (const Vorlake::CException& inError)
    {
        const std::string text = inError.what();
        EXPECT_NE(text.find("[ModulationDragDest] The owner is not allowed to be null"), std::string::npos) << text;
        EXPECT_NE(text.find("Vorlake::JuceVorlakeLib::ModulationDragDest::ModulationDragDest"), std::string::npos)
            << text;
    }
}

TEST_F(ModulationDragTest, SourceBindsItsDisplayAndAnswersHitTests)
{
    ASSERT_TRUE(Build(R"(<modulation_drag_source title="S" x="0" y="0" w="100" h="100" source-index="5"
                                                 show-display-comp-on-hover="1">
                           <modulation_drag_source_display title="SD" x="0" y="0" w="20" h="20"/>
                         </modulation_drag_source>
                         <smartcomponent title="Target" x="100" y="0" w="50" h="50"/>
                         <modulation_drag_source_display title="Loose" x="200" y="0" w="20" h="20"/>)"))
        << Error();
    auto& source = Get<ModulationDragSource>("S");
    auto& display = Get<ModulationDragSourceDisplay>("SD");
    auto& target = *mBuilder->FindComponent("Target");
    EXPECT_EQ(display.GetOwner(), &source);
    EXPECT_FALSE(display.isVisible()) << "closed until the handle is hovered";
    EXPECT_EQ(display.GetSourceIndex(), 5u);
    // The answer depends on a running drag, not just on geometry, so it is false before the first
    // drag and again after DragEnded.
    EXPECT_FALSE(display.IsPointerOver(target)) << "no drag yet";

    source.mouseEnter(MouseAt(source, 10, 10));
    EXPECT_TRUE(display.isVisible());
    const auto drag = [&](int inX, int inY) {
        source.mouseDrag(MouseEventAt(source, static_cast<float>(inX), static_cast<float>(inY),
                                      juce::ModifierKeys::leftButtonModifier, 10, 10));
    };
    drag(20, 20);
    // The drag event above does not start the drag by itself; the source must stay pressed for 150
    // ms of stepped time first.
    SteppedMultiTimer::AdvanceSteppedClock(150);
    ASSERT_TRUE(source.IsDragging());
    EXPECT_FALSE(display.isVisible()) << "closed when the drag starts";

    // Points in the source's coordinates; the target spans x 100..149, y 0..49.
    const struct
    {
        // The source sits at 0, 0 of the same parent, so its coordinates equal the parent's. The
        // right and bottom edges are exclusive: 100 + 50 = 150 is already outside.
        juce::Point<int> mPoint;
        bool mOver;
    } points[] = {{{100, 0}, true}, {{149, 49}, true}, {{150, 10}, false}, {{120, 50}, false}, {{99, 10}, false}};
    for (const auto& p : points)
    {
        // While the drag runs, a further drag event moves the position that IsPointerOver reads at
        // once; the clock need not advance.
        drag(p.mPoint.x, p.mPoint.y);
        EXPECT_EQ(display.IsPointerOver(target), p.mOver) << p.mPoint.toString();
    }
    // The display passes the call on to its owner, so ending the drag here stops the source as
    // well.
    display.DragEnded();
    EXPECT_FALSE(source.IsDragging());
    EXPECT_FALSE(display.IsPointerOver(target));

    // A display outside any source answers no to everything.
    auto& loose = Get<ModulationDragSourceDisplay>("Loose");
    EXPECT_EQ(loose.GetOwner(), nullptr);
    // 0 is also a valid source index, so the index alone does not tell an ownerless display from
    // one that belongs to source 0; GetOwner does.
    EXPECT_EQ(loose.GetSourceIndex(), 0u);
    // A second drag is started so that a wrongly forwarded DragEnded would have something to stop.
    drag(20, 20);
    SteppedMultiTimer::AdvanceSteppedClock(150);
    // 110, 10 lies inside the target, so the false below comes from the missing owner and not from
    // the position.
    drag(110, 10);
    EXPECT_FALSE(loose.IsPointerOver(target));
    loose.DragEnded();
    EXPECT_TRUE(source.IsDragging()) << "a display without owner forwards nothing";

    // Two displays in one source make the whole build fail, rather than one of them winning
    // silently.
    EXPECT_FALSE(Build(R"(<modulation_drag_source title="S" x="0" y="0" w="100" h="100" source-index="0">
                            <modulation_drag_source_display title="A" x="0" y="0" w="20" h="20"/>
                            <modulation_drag_source_display title="B" x="0" y="0" w="20" h="20"/>
                          </modulation_drag_source>)"));
    EXPECT_NE(Error().find("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                           "dragsource. There must be only one"),
              std::string::npos)
        << Error();
}

} // namespace
