// The modulation drag-and-drop components built from GUI XML: a destination
// bound to its source editor, a source with its display, and the hit test
// that drop targets ask of a dragged source.
#include "WidgetTestSupport.h"

#include "widgets/modulation/ModulationDrag.h"

namespace
{
using namespace widgettest;

class ModulationDragTest : public WidgetBuildTest
{
protected:
    static constexpr const char* kEditor = R"(<smartcomponent title="Editor" x="0" y="0" w="10" h="10"/>)";
};

TEST_F(ModulationDragTest, DestinationReadsItsIndexAndFindsItsSourceEditor)
{
    ASSERT_TRUE(Build(std::string(kEditor) +
                      R"(<modulation_drag_dest title="D0" x="20" y="0" w="40" h="40" source-editor-name="Editor"/>
                         <modulation_drag_dest title="D3" x="60" y="0" w="40" h="40" source-editor-name="Editor"
                                               dest-index="3"/>)"))
        << Error();
    auto& first = Get<ModulationDragDestComponent>("D0");
    EXPECT_EQ(first.mDestIndex, 0u);
    EXPECT_EQ(first.GetSourceEditor(), mBuilder->FindComponent("Editor"));
    EXPECT_EQ(Get<ModulationDragDestComponent>("D3").mDestIndex, 3u);

    struct Case
    {
        const char* mNode;
        const char* mError;
    };
    const Case failures[] = {
        {R"(<modulation_drag_dest title="D" x="20" y="0" w="40" h="40"/>)",
         "Attribute (source-editor-name) required not defined"},
        {R"(<modulation_drag_dest title="D" x="20" y="0" w="40" h="40" source-editor-name="Nobody"/>)",
         "[ModulationDragDest] Source Editor Component not found in the map"},
    };
    for (const Case& c : failures)
    {
        EXPECT_FALSE(Build(std::string(kEditor) + c.mNode)) << c.mNode;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << c.mNode << ": " << Error();
    }
}

TEST_F(ModulationDragTest, SourceBindsItsDisplayAndAnswersHitTests)
{
    ASSERT_TRUE(Build(R"(<modulation_drag_source title="S" x="0" y="0" w="100" h="100" source-index="5">
                           <modulation_drag_source_display title="SD" x="0" y="0" w="20" h="20"/>
                         </modulation_drag_source>
                         <smartcomponent title="Target" x="100" y="0" w="50" h="50"/>
                         <modulation_drag_source_display title="Loose" x="200" y="0" w="20" h="20"/>)"))
        << Error();
    auto& source = Get<ModulationDragSource>("S");
    auto& display = Get<ModulationDragSourceDisplay>("SD");
    auto& target = *mBuilder->FindComponent("Target");
    EXPECT_EQ(display.GetOwner(), &source);
    EXPECT_FALSE(display.isVisible()) << "the display shows only while dragging";
    EXPECT_EQ(display.GetSourceIndex(), 5u);
    EXPECT_FALSE(display.IsDragPointOver(target)) << "no drag yet";

    // Points in the source's coordinates; the target spans x 100..149, y 0..49.
    const struct
    {
        juce::Point<int> mPoint;
        bool mOver;
    } points[] = {{{100, 0}, true}, {{149, 49}, true}, {{150, 10}, false}, {{120, 50}, false}, {{99, 10}, false}};
    for (const auto& p : points)
    {
        source.DragTo(p.mPoint);
        EXPECT_TRUE(display.isVisible());
        EXPECT_EQ(display.IsDragPointOver(target), p.mOver) << p.mPoint.toString();
    }
    display.OnDragFinished();
    EXPECT_FALSE(source.IsDragging());
    EXPECT_FALSE(display.IsDragPointOver(target));

    // A display outside any source answers no to everything.
    auto& loose = Get<ModulationDragSourceDisplay>("Loose");
    EXPECT_EQ(loose.GetOwner(), nullptr);
    EXPECT_EQ(loose.GetSourceIndex(), 0u);
    source.DragTo({110, 10});
    EXPECT_FALSE(loose.IsDragPointOver(target));
    loose.OnDragFinished();
    EXPECT_TRUE(source.IsDragging()) << "a display without owner forwards nothing";

    EXPECT_FALSE(Build(R"(<modulation_drag_source title="S" x="0" y="0" w="100" h="100">
                            <modulation_drag_source_display title="A" x="0" y="0" w="20" h="20"/>
                            <modulation_drag_source_display title="B" x="0" y="0" w="20" h="20"/>
                          </modulation_drag_source>)"));
    EXPECT_NE(Error().find("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                           "dragsource. There must be only one"),
              std::string::npos)
        << Error();
}

} // namespace
