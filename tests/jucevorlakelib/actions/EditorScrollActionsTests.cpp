// Scrolling a wide time ruler while a point is dragged near the window edges,
// and the shared zoom of several envelope editors.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/MouseBoundsScroll.h"
#include "actions/MultiEnvAutoZoom.h"
#include "actions/ParamBehaviourActions.h"

#include "widgets/display/TimeRuler.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/envelopes/EnvelopeSupport.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::MouseBoundsScroll;
using Vorlake::JuceVorlakeLib::TimeRuler;
using Vorlake::JuceVorlakeLib::Envelopes::DraggablePoint;
using Vorlake::JuceVorlakeLib::Envelopes::IMouseBoundsScrollComp;

// Positions are relative to inComponent, and the distance dragged is inX - inDownX. The last two
// arguments make it a single click whose mouse has moved, which is what marks it as a drag.
juce::MouseEvent Drag(juce::Component& inComponent, float inX, float inDownX)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, 5.0f},
                            juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &inComponent,
                            &inComponent, juce::Time(), {inDownX, 5.0f}, juce::Time(), 1, true);
}

// An editor with one 20 px point; drags of the point are reported to the
// editor's listeners, as the envelope editors do.
class ScrollEditor : public SmartComponent, public IMouseBoundsScrollComp, public DraggablePoint::Owner
{
public:
    // The point has index 1 and is 20 pixels wide, so its edges lie 10 to either side of its
    // centre. The edge sums in the tests below rest on that 10.
    explicit ScrollEditor(const std::string& inTitle) : SmartComponent(inTitle), mPoint("pt", this, 1, {10.0f, 10.0f})
    {
        mPoint.setSize(20, 20);
        addAndMakeVisible(mPoint);
    }
    // An index other than 1, such as the -1 used below for a drag without a point, has no
    // component.
    juce::Component* GetPointComponent(int inIndex) override { return inIndex == 1 ? &mPoint : nullptr; }
    // The drag state is stored before the listeners are told, because the scrolling works from
    // that state; the other way round it would act on the previous drag. mCentres gains one entry
    // per call, which lets a test see whether a step replayed the drag.
    void PointDragged(DraggablePoint&, int inIndex, juce::Point<int> inCentre, const juce::MouseEvent& inEvent) override
    {
        mCentres.push_back(inCentre.x);
        SetDragState(inCentre.x, inIndex, inEvent);
        NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseDrag(this, inEvent); });
    }

    double GetLastPointPosition() override { return mLast; }

    DraggablePoint mPoint;
    std::vector<int> mCentres;
    double mLast = 0.0;
};

class ScrollBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;

protected:
    // Adds one tag and leaves the others to TestBuilder, so the rest of the XML builds as in the
    // other tests.
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        if (XmlName(&inNode) == "scrolleditor")
            return std::make_unique<ScrollEditor>(inTitle);
        return TestBuilder::CreateCustomComponent(inNode, inTitle);
    }
};

class MouseBoundsScrollTest : public UIBuilderTest
{
protected:
    MouseBoundsScrollTest()
    {
        Vorlake::JuceVorlakeLib::RegisterParamBehaviourActions();
        Vorlake::JuceVorlakeLib::RegisterTimeRulerWidget();
    }

    // W is the window, 800 pixels wide. At zoom 2.5 the ruler is 800 * 2.5 = 2000 wide, so its x
    // can run from 0 down to 800 - 2000 = -1200. X is neither an editor nor a ruler and serves the
    // cases about a wrong type.
    bool BuildScroll(const std::string& inActions)
    {
        NewRoot();
        const std::string path = Write(
            "gui.xml",
            "<rootnode><components x=\"0\" y=\"0\"><smartcomponent title=\"W\" x=\"0\" y=\"0\" w=\"800\" h=\"300\">"
            "<timeruler title=\"R\" x=\"0\" y=\"0\" w=\"800\" h=\"40\" max_time=\"10\" ruler_height=\"20\" "
            "default_zoom=\"2.5\"/><scrolleditor title=\"E\" x=\"0\" y=\"50\" w=\"800\" h=\"200\"/>"
            "<scrolleditor title=\"F\" x=\"0\" y=\"50\" w=\"800\" h=\"200\"/>"
            "<probe title=\"X\" x=\"0\" y=\"260\" w=\"10\" h=\"10\"/></smartcomponent></components>"
            "<actions>" +
                inActions + "</actions></rootnode>");
        mBuilder = std::make_unique<ScrollBuilder>(mRoot.get(), mModel, 0);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    bool BuildScroll() { return BuildScroll(R"(<mouseboundsscroll title="S" dragged-comp="E" time-ruler="R"/>)"); }
    MouseBoundsScroll& Scroll() { return dynamic_cast<MouseBoundsScroll&>(*mBuilder->FindComponentListener("S")); }
    TimeRuler& Ruler() { return Get<TimeRuler>("R"); }
    ScrollEditor& Editor() { return Get<ScrollEditor>("E"); }
    // Drags the point so that its centre lands at inX of the editor.
    void DragPointTo(int inX)
    {
        // The point's centre and the mouse both start at x 0, so the centre lands exactly at the
        // mouse's x.
        ScrollEditor& editor = Editor();
        editor.mPoint.mMouseDownCentre = {0, 10};
        editor.mPoint.mouseDrag(Drag(editor.mPoint, static_cast<float>(inX), 0.0f));
    }
    void PlaceRuler(int inX) { Ruler().setTopLeftPosition(inX, 0); }
};

TEST_F(MouseBoundsScrollTest, DragNearTheRightEdgeScrollsAndMovesTheDragOrigin)
{
    ASSERT_TRUE(BuildScroll()) << Error();
    ASSERT_EQ(Ruler().getWidth(), 2000);
    ASSERT_EQ(Ruler().GetReferenceWidth(), 800);

    // The point's right edge is at 795 + 10 = 805, 5 past the window, so the ruler moves left by
    // 5.
    DragPointTo(795);
    EXPECT_EQ(Ruler().getX(), -5);
    EXPECT_TRUE(Scroll().IsRunning());
    // The editor scrolls along, so the held point sits 5 px further on: the
    // next step scrolls again, and the one after first moves the drag origin
    // by the scroll and replays the drag.
    Editor().SetDragState(800, 1, Drag(Editor().mPoint, 795.0f, 0.0f));
    // At ruler x -5, 800 in the editor is 795 in the window: again 5 too far, which takes the
    // ruler to -10.
    Scroll().Step();
    EXPECT_EQ(Ruler().getX(), -10);
    const auto before = Editor().mCentres.size();
    // The origin moves from 0 to 5, and the replayed drag gives 5 + 795 = 800. With the ruler at
    // -10 the point's right edge is now at 800 - 10 + 10 = 800, level with the window's, so the
    // ruler stays.
    Scroll().Step();
    EXPECT_EQ(Editor().mPoint.mMouseDownCentre.x, 5);
    ASSERT_EQ(Editor().mCentres.size(), before + 1);
    EXPECT_EQ(Editor().mCentres.back(), 800);
    EXPECT_EQ(Ruler().getX(), -10);

    // Releasing the mouse has to end the scrolling, which otherwise goes on without further mouse
    // events.
    Scroll().OnMouseUp(&Editor(), Drag(Editor(), 0.0f, 0.0f));
    EXPECT_FALSE(Scroll().IsRunning());
}

TEST_F(MouseBoundsScrollTest, TheRulerStopsAtItsEnds)
{
    ASSERT_TRUE(BuildScroll()) << Error();
    const struct
    {
        int mRulerX;
        int mWindowX;
        int mExpectedX;
    } cases[] = {
        {-1200, 795, -1200}, // right edge already at the window's
        {-2, 3, 0},          // wants 7, may move only 2
        {-300, 400, -300},   // far from both edges
        {-300, 2, -292},     // left zone: wants 8
    };
    // The point's half width counts here too. In the second case its left edge is at 3 - 10 = -7,
    // but the ruler can move right by no more than 2. In the last it is at 2 - 10 = -8, and -300 +
    // 8 = -292.
    for (const auto& c : cases)
    {
        PlaceRuler(c.mRulerX);
        // Ends the scroll of the case before, so that each case starts from a drag of its own.
        Scroll().OnMouseUp(&Editor(), Drag(Editor(), 0.0f, 0.0f));
        const juce::MouseEvent event = Drag(Editor().mPoint, 0.0f, 0.0f);
        // The drag state is in the editor's coordinates, so the window position is converted
        // first: 795 at ruler x -1200 becomes 1995.
        Editor().SetDragState(c.mWindowX - c.mRulerX, 1, event);
        Scroll().OnMouseDrag(&Editor(), event);
        EXPECT_EQ(Ruler().getX(), c.mExpectedX) << c.mRulerX << " " << c.mWindowX;
    }
}

TEST_F(MouseBoundsScrollTest, WithoutADraggedPointTheRulerScrollsFromTheDragAlone)
{
    ASSERT_TRUE(BuildScroll()) << Error();
    const juce::MouseEvent event = Drag(Editor(), 799.0f, 0.0f);
    // Index -1 says that no point is held, so the position itself is measured against the window's
    // edges.
    Editor().SetDragState(799, -1, event);
    Scroll().OnMouseDrag(&Editor(), event);
    EXPECT_EQ(Ruler().getX(), 0); // half is 0: 799 lies inside the window
    // 805 lies 5 past the edge and moves the ruler to -5. The next step finds 805 - 5 = 800, and
    // with no point held there is no drag to replay.
    Editor().SetDragState(805, -1, event);
    Scroll().Step();
    EXPECT_EQ(Ruler().getX(), -5);
    const auto centres = Editor().mCentres.size();
    Scroll().Step();
    EXPECT_EQ(Editor().mCentres.size(), centres); // nothing replayed
}

TEST_F(MouseBoundsScrollTest, CreationNamesWhatIsMissing)
{
    // Both attributes are taken through the same three failures: not given, naming no component,
    // and naming one of the wrong type.
    const struct
    {
        std::string mAction;
        std::string mError;
    } cases[] = {
        {R"(<mouseboundsscroll title="S" time-ruler="R"/>)", "Attribute (dragged-comp) required not defined"},
        {R"(<mouseboundsscroll title="S" dragged-comp="Q" time-ruler="R"/>)",
         "Dragged Comp Q not found for MouseBoundsScroll S"},
        {R"(<mouseboundsscroll title="S" dragged-comp="X" time-ruler="R"/>)",
         "Dragged Comp X is not a IMouseDragAutoComp "},
        {R"(<mouseboundsscroll title="S" dragged-comp="E"/>)", "Attribute (time-ruler) required not defined"},
        {R"(<mouseboundsscroll title="S" dragged-comp="E" time-ruler="Q"/>)",
         "TimeRuler Q not found for MouseBoundsScroll S"},
        {R"(<mouseboundsscroll title="S" dragged-comp="E" time-ruler="X"/>)", "TimerRuler X is not a TimeRuler "},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildScroll(c.mAction)) << c.mAction;
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << mBuilder->GetLastError();
    }
}
TEST_F(MouseBoundsScrollTest, AutoZoomAnswersTheFurthestLastPoint)
{
    // Builds afresh for each list of children, and sets the last positions after the build because
    // that creates new editors. It uses EXPECT and not ASSERT, since ASSERT cannot be used in a
    // lambda that returns a value.
    const auto answer = [this](const std::string& inChildren) {
        EXPECT_TRUE(BuildScroll("<multienvautozoom title=\"Z\">" + inChildren + "</multienvautozoom>")) << Error();
        Get<ScrollEditor>("E").mLast = 0.25;
        Get<ScrollEditor>("F").mLast = 0.6;
        auto& zoom = dynamic_cast<Vorlake::JuceVorlakeLib::MultiEnvAutoZoom&>(*mBuilder->FindComponentListener("Z"));
        // Starts at -1 so that an answer of 0, as for an empty list, is told apart from no answer.
        double sent = -1.0;
        RegistryEntry entry;
        EXPECT_TRUE(zoom.GetSignal("SendLastPtPosition", entry));
        // The signal is connected before the slot is called, as the answer is sent during that
        // call. Both casts need the exact signature.
        boost::any_cast<SignalOf<void(double)>*>(entry.mValue)->connect([&](double inValue) { sent = inValue; });
        EXPECT_TRUE(zoom.GetSlot("LastPtPositionAsked", entry));
        boost::any_cast<SlotFunction<void()>>(entry.mValue)();
        return sent;
    };
    // The larger of 0.25 and 0.6 wins. With E alone in the list, F's 0.6 is left out although F
    // exists in the window.
    EXPECT_DOUBLE_EQ(answer(R"(<comp name="E"/><comp name="F"/>)"), 0.6);
    EXPECT_DOUBLE_EQ(answer(R"(<comp name="E"/>)"), 0.25);
    EXPECT_DOUBLE_EQ(answer(""), 0.0);
    // Text between the editors is no child element: it neither fails the
    // build nor stops the editors after it from being asked.
    EXPECT_DOUBLE_EQ(answer(R"(<comp name="E"/> stray text <comp name="F"/>)"), 0.6);

    const struct
    {
        std::string mChildren;
        std::string mError;
    } cases[] = {
        {R"(<comp/>)", "[MultiEnvAutoZoom] Unknown node comp, or missing name attribute"},
        {R"(<other name="E"/>)", "[MultiEnvAutoZoom] Unknown node other, or missing name attribute"},
        {R"(<comp name="Q"/>)", "The component Q has not been found."},
        {R"(<comp name="X"/>)", "[MultiEnvAutoZoom] Node comp is not a DraggablePoint::Owner"},
    };
    // A wrong tag and a missing name share one message, while an unknown component and one that
    // owns no points have their own.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildScroll("<multienvautozoom title=\"Z\">" + c.mChildren + "</multienvautozoom>"));
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << mBuilder->GetLastError();
    }
}
} // namespace
