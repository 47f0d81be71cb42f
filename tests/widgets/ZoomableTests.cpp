// The zoomable viewport built from GUI XML: its build errors, scrolling and
// the "IsScrolling" signal (the quiet timer fired by hand as a stepped
// clock), zooming by buttons and the reset, the adapt flags, auto-scroll and
// the headers pinned to an edge.
#include "WidgetTestSupport.h"

#include "graphics/RenderContext.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <functional>
#include <utility>

namespace
{
using namespace widgettest;

class ZoomableTest : public WidgetBuildTest
{
protected:
    // A 200 x 100 zoomable over a 400 x 300 panel; inChildren go beside it.
    ZoomableComponent& Zoomable(const std::string& inAttributes = {}, const std::string& inChildren = {})
    {
        const std::string node = R"(<zoomablecomponent title="Z" x="0" y="0" w="200" h="100" attached_comp="Panel" )" +
                                 inAttributes +
                                 R"(><component title="Panel" x="0" y="0" w="400" h="300" check-bounds="0"/>)" +
                                 inChildren + "</zoomablecomponent>";
        if (!Build(node))
            throw std::runtime_error(Error());
        // Shown, as the editor's first show tells every built widget: an
        // adapting zoomable takes its size then.
        ZoomableComponent& zoomable = Get<ZoomableComponent>("Z");
        zoomable.NotifyShownChanged(true);
        return zoomable;
    }
    std::string BuildError(const std::string& inNode)
    {
        EXPECT_FALSE(Build(inNode));
        return Error();
    }
    // As Build, with a predefined styles section before the components.
    bool BuildWithStyles(const std::string& inStyles, const std::string& inComponents)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><predefined-styles>" << inStyles
                            << "</predefined-styles><components x=\"0\" y=\"0\">" << inComponents
                            << "</components></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
};

TEST_F(ZoomableTest, BuildErrors)
{
    const std::string panel = R"(<component title="Panel" x="0" y="0" w="400" h="300" check-bounds="0"/>)";
    const std::string open = R"(<zoomablecomponent title="Z" x="0" y="0" w="200" h="100" )";
    struct Case
    {
        std::string mNode;
        const char* mMessage;
    };
    const std::vector<Case> cases{
        {open + R"(attached_comp="Panel" adapt-to-children-height="1" adapt-to-children-width="true">)" + panel +
             "</zoomablecomponent>",
         "Z : A zoomable comp can't adapt to children both width and height."},
        {open + R"(attached_comp="Panel" controller_comp="C">)" + panel + "</zoomablecomponent>",
         "Zoomable Z uses deprecated attribute controller_comp"},
        {open + R"(attached_comp="Other">)" + panel + "</zoomablecomponent>",
         "ZoomableComponent Z : undefined attached_comp Other"},
        {open + ">" + panel + "</zoomablecomponent>", "attached_comp"},
        {open + R"(attached_comp="Panel">)" + panel + R"(<zoomableheader title="H" x="0" y="0" w="400" h="10"
             fixed-edge="Top"/></zoomablecomponent>)",
         R"(H : zoomable header fixed-edge attribute should be one of "top", "bottom", "left", "right".)"},
    };
    for (const Case& c : cases)
        EXPECT_NE(BuildError(c.mNode).find(c.mMessage), std::string::npos) << c.mMessage << "\n" << Error();
    // The edge only in the header's style is refused: it must be on the node.
    EXPECT_FALSE(BuildWithStyles(R"(<predefined-style title="S" fixed-edge="top"/>)",
                                 open + R"(attached_comp="Panel">)" + panel +
                                     R"(<zoomableheader title="H" x="0" y="0" w="400" h="10" predefined-style="S"/>
                                        </zoomablecomponent>)"));
    EXPECT_NE(Error().find("H : A zoomable header must have fixed-edge attribute."), std::string::npos) << Error();
}

TEST_F(ZoomableTest, ScrollingIsReportedThenQuiet)
{
    ZoomableComponent& z = Zoomable(R"(show-scrollbar="0")");
    VorlakeViewport& viewport = z.GetViewport();
    ASSERT_EQ(viewport.getViewedComponent(), z.GetAttached());
    ASSERT_NE(z.GetAttached(), nullptr);
    sctest::SignalTrace trace;
    trace.WatchInt(z, "IsScrolling");

    viewport.setViewPosition(50, 0);
    viewport.setViewPosition(60, 10);
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsScrolling(1)", "IsScrolling(1)"})) << "one per change";
    EXPECT_TRUE(z.IsScrolling());
    EXPECT_EQ(z.getTimerInterval(ZoomableComponent::kScrollTimer), 500);
    z.timerCallback(ZoomableComponent::kScrollTimer); // 500 ms later
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"IsScrolling(0)"}));
    EXPECT_FALSE(z.isTimerRunning(ZoomableComponent::kScrollTimer));
    z.timerCallback(ZoomableComponent::kScrollTimer);
    EXPECT_TRUE(trace.Take().empty()) << "a single 0";

    // Without an attached component (before the children are loaded) there
    // is no scroll to report.
    ZoomableComponent bare("Bare", "Panel", true, false, true, false);
    bare.setBounds(0, 0, 200, 100);
    sctest::SignalTrace bareTrace;
    bareTrace.WatchInt(bare, "IsScrolling");
    bare.OnViewportAreaChanged({10, 0, 200, 100});
    EXPECT_TRUE(bareTrace.Take().empty());
    EXPECT_FALSE(bare.IsScrolling());
    EXPECT_FALSE(bare.isTimerRunning(ZoomableComponent::kScrollTimer));

    // Proportions are clamped: (2, -1) is the right end and the top.
    sctest::CallSlot<void(double, double)>(z, "ScrollToProportion", 2.0, -1.0);
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(200, 0));
    sctest::CallSlot<void()>(z, "ScrollToTopLeft");
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(0, 0));
    sctest::CallSlot<void()>(z, "ScrollToBottomRight");
    EXPECT_EQ(viewport.getViewPosition(), juce::Point<int>(200, 200));

    // ScrollBy keeps the content inside the view.
    z.ScrollBy(ZoomableComponent::kVertical, 500);
    EXPECT_EQ(z.GetAttached()->getY(), 0);
    z.ScrollBy(ZoomableComponent::kHorizontal, -1000);
    EXPECT_EQ(z.GetAttached()->getX(), -200);
}

TEST_F(ZoomableTest, ZoomButtonsAndReset)
{
    const std::string buttons = R"(<button title="h_zoom_in" x="0" y="0" w="10" h="10"/>
                                   <button title="h_zoom_out" x="12" y="0" w="10" h="10"/>)";
    ZoomableComponent& z = Zoomable("", buttons);
    auto& in = Get<Vorlake::JuceVorlakeLib::ButtonBase>("h_zoom_in");
    in.mouseDown(MouseAt(in, 0, 5, juce::ModifierKeys::leftButtonModifier));
    in.mouseUp(MouseAt(in, 0, 5));
    EXPECT_EQ(z.GetAttached()->getWidth(), 440) << "10 % wider around x 0";
    EXPECT_EQ(z.GetAttached()->getX(), 0);
    auto& out = Get<Vorlake::JuceVorlakeLib::ButtonBase>("h_zoom_out");
    for (int i = 0; i < 20; ++i)
    {
        out.mouseDown(MouseAt(out, 0, 5, juce::ModifierKeys::leftButtonModifier));
        out.mouseUp(MouseAt(out, 0, 5));
    }
    EXPECT_EQ(z.GetAttached()->getWidth(), 200) << "never narrower than the zoomable";

    z.ZoomAround(ZoomableComponent::kVertical, 2.0, {0, 50});
    EXPECT_EQ(z.GetAttached()->getHeight(), 600);
    z.mouseDoubleClick(MouseAt(z, 10, 10, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(z.GetAttached()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100)) << "ctrl + double click resets";
}

// Only plain buttons zoom: an image button that happens to carry the name
// stays an ordinary child.
TEST_F(ZoomableTest, AnImageButtonNamedLikeAZoomButtonDoesNotZoom)
{
    ZoomableComponent& z = Zoomable("", R"(<ibutton title="h_zoom_in" x="0" y="0" w="10" h="10"/>)");
    const int width = z.GetAttached()->getWidth();
    auto& in = Get<Vorlake::JuceVorlakeLib::ButtonBase>("h_zoom_in");
    in.mouseDown(MouseAt(in, 0, 5, juce::ModifierKeys::leftButtonModifier));
    in.mouseUp(MouseAt(in, 0, 5));
    EXPECT_EQ(z.GetAttached()->getWidth(), width);
}

// The width of "adapt-to-children-width" follows the content when the
// content or a view asks for it (UpdateLayout); a layout keeps the width the
// zoomable was given.
TEST_F(ZoomableTest, ALayoutKeepsTheWidthGivenUntilTheContentAsks)
{
    ZoomableComponent& wide = Zoomable(R"(adapt-to-children-width="1" max-width="300")");
    ASSERT_EQ(wide.getWidth(), 300);
    wide.setSize(260, 100);
    EXPECT_EQ(wide.getWidth(), 260);
    sctest::Paint(wide, "zoomable_width_after_layout");
    wide.UpdateLayout();
    EXPECT_EQ(wide.getWidth(), 300);
}

// The area an adapting zoomable leaves or takes is repainted on its nearest
// SmartComponent ancestor, seen from there: with a plain component between
// them, the zoomable's place in the ancestor, not its place in the plain one.
TEST_F(ZoomableTest, AnAdaptingZoomableRepaintsItsPlaceOnTheSmartAncestor)
{
    // What the ancestor is asked to repaint, with the zoomable's size then.
    struct Repaint
    {
        juce::Rectangle<int> mArea;
        juce::Rectangle<int> mZoomable;
    };
    struct Recorder : juce::CachedComponentImage
    {
        Recorder(std::vector<Repaint>& ioSeen, const juce::Component& inZoomable) : mSeen(ioSeen), mZoomable(inZoomable)
        {
        }
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return true; }
        bool invalidate(const juce::Rectangle<int>& inArea) override
        {
            mSeen.push_back({inArea, mZoomable.getLocalBounds()});
            return true;
        }
        void releaseResources() override {}
        std::vector<Repaint>& mSeen;
        const juce::Component& mZoomable;
    };
    struct Case
    {
        const char* mAttributes;
        juce::Rectangle<int> mContent; // the attached component's new size
        juce::Rectangle<int> mRepainted;
    };
    for (const Case& c :
         {Case{R"(adapt-to-children-height="1" max-height="250")", {0, 0, 400, 120}, {35, 47, 200, 120}},
          Case{R"(adapt-to-children-width="1" max-width="300")", {0, 0, 150, 300}, {35, 47, 150, 100}}})
    {
        SCOPED_TRACE(c.mAttributes);
        ZoomableComponent& z = Zoomable(c.mAttributes);
        const juce::Rectangle<int> before = z.getLocalBounds();
        juce::Component plain;
        plain.setBounds(30, 40, 350, 260);
        mRoot->addAndMakeVisible(plain);
        plain.addAndMakeVisible(z);
        z.setTopLeftPosition(5, 7);
        ASSERT_EQ(z.GetSmartParent(), mRoot.get());
        std::vector<Repaint> seen;
        mRoot->setCachedComponentImage(new Recorder(seen, z));
        z.GetAttached()->setBounds(c.mContent);
        z.UpdateLayout();
        mRoot->setCachedComponentImage(nullptr);
        ASSERT_NE(z.getLocalBounds(), before) << "the zoomable adapted";
        // Asked before the zoomable takes its new size, which the toolkit's
        // own repaint then covers (its scroll bars ask for theirs too).
        std::string asked;
        bool found = false;
        for (const Repaint& r : seen)
            if (r.mZoomable == before)
            {
                asked += " (" + r.mArea.toString().toStdString() + ")";
                found = found || r.mArea == c.mRepainted;
            }
        EXPECT_TRUE(found) << "asked:" << asked;
        plain.removeChildComponent(&z);
        mRoot->removeChildComponent(&plain);
    }
}

TEST_F(ZoomableTest, AdaptAndAutoScroll)
{
    // Without "max-height" the height becomes 0 (the smaller of 0 and the content).
    EXPECT_EQ(Zoomable(R"(adapt-to-children-height="1")").getHeight(), 0);
    ZoomableComponent& z = Zoomable(R"(adapt-to-children-height="1" max-height="250")");
    EXPECT_EQ(z.getHeight(), 250);

    // A stretched panel that has lost its height (content emptied, and no
    // base layout to restore it) has no ratio, and still follows the width.
    ZoomableComponent& s =
        Zoomable(R"(stretch-width="1" show-scrollbar="vertical" resize-comp-only-on-scale-factor-changed="1")");
    s.GetAttached()->setSize(400, 0);
    s.setSize(240, 100);
    EXPECT_EQ(s.GetAttached()->getWidth(), 240);

    ZoomableComponent& a = Zoomable(R"(show-scrollbar="0")");
    a.StartAutoScroll(5);
    EXPECT_EQ(a.GetAutoScrollStep(), -10);
    EXPECT_EQ(a.getTimerInterval(ZoomableComponent::kAutoScrollTimer), 500);
    a.StartAutoScroll(50);
    EXPECT_EQ(a.GetAutoScrollStep(), 0) << "any call while a step runs stops it";
    EXPECT_FALSE(a.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    a.StartAutoScroll(50);
    EXPECT_FALSE(a.isTimerRunning(ZoomableComponent::kAutoScrollTimer)) << "outside the bands: nothing";
    a.StartAutoScroll(95);
    EXPECT_EQ(a.GetAutoScrollStep(), 10);
    a.timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(a.GetViewport().getViewPositionY(), 10);
    EXPECT_EQ(a.getTimerInterval(ZoomableComponent::kAutoScrollTimer), 20) << "moved: goes on faster";
}

// With the children laid out only on a scale change, a resize still moves
// the zoomable's own look: its background covers the new size.
TEST_F(ZoomableTest, ResizeOnlyOnScaleChangeStillResizesTheOwnLook)
{
    ZoomableComponent& z = Zoomable(R"(resize-comp-only-on-scale-factor-changed="1" bg-color="FF204080")");
    z.setSize(300, 150);
    EXPECT_EQ(z.GetReferenceBounds(), juce::Rectangle<float>(0.0f, 0.0f, 300.0f, 150.0f));
    z.GetViewport().setVisible(false);
    const juce::Image image = sctest::Paint(z, "zoomable_resized_background");
    EXPECT_EQ(image.getPixelAt(280, 140).getARGB(), 0xFF204080u) << "the background covers the new corner";
}

// A new content scale reaches the zoomable through the view's notification:
// its scroll bars take the scaled width.
TEST_F(ZoomableTest, ANewContentScaleRescalesTheScrollBars)
{
    ZoomableComponent& z = Zoomable(R"(scrollbar-width="8")");
    ASSERT_EQ(z.GetViewport().getScrollBarThickness(), 8);
    RenderContext context;
    context.SetScaleFactor(2.0f);
    z.SetRenderContext(&context);
    ASSERT_EQ(z.GetViewport().getScrollBarThickness(), 8) << "nothing re-scales before the notification";
    mRoot->NotifyScaleChanged();
    EXPECT_EQ(z.GetViewport().getScrollBarThickness(), 16);
    z.SetRenderContext(nullptr);
}

TEST_F(ZoomableTest, HeadersStayOnTheirEdge)
{
    ZoomableComponent& z =
        Zoomable(R"(show-scrollbar="0")",
                 R"(<zoomableheader title="Top" x="0" y="0" w="400" h="10" fixed-edge="top" check-bounds="0"/>
                                       <zoomableheader title="Left" x="0" y="0" w="20" h="300" fixed-edge="left" check-bounds="0"/>)");
    auto& top = Get<ZoomableHeader>("Top");
    auto& left = Get<ZoomableHeader>("Left");
    EXPECT_EQ(top.getParentComponent(), &z.GetViewport());
    z.GetViewport().setViewPosition(120, 0);
    EXPECT_EQ(top.getPosition(), juce::Point<int>(-120, 0));
    EXPECT_EQ(left.getPosition(), juce::Point<int>(0, 0));
    z.GetViewport().setViewPosition(120, 40);
    EXPECT_EQ(top.getPosition(), juce::Point<int>(-120, 0)) << "a vertical scroll leaves a top header";
    EXPECT_EQ(left.getPosition(), juce::Point<int>(0, -40));
}

// A top header keeps the vertical bar off its strip: the bar starts below it
// and ends at the edge. The toolkit lays its bars along the whole edge at
// every update, also at updates that leave the visible area as it was (the
// content grows under an unmoved view, new step sizes): the placement holds.
TEST_F(ZoomableTest, ABarPlacedBesideAHeaderStaysThereThroughUpdates)
{
    ZoomableComponent& z = Zoomable(R"(scrollbar-width="8" v-scrollbar-autohide="0" h-scrollbar-autohide="0")",
                                    R"(<zoomableheader title="Top" x="0" y="0" w="400" h="10" fixed-edge="top" )"
                                    R"(check-bounds="0"/>)");
    // The header joins its zoomable once the whole editor is loaded: the
    // next layout places the bar for it.
    z.LayoutChildren();
    VorlakeViewport& viewport = z.GetViewport();
    const juce::ScrollBar& bar = viewport.getVerticalScrollBar();
    const juce::Rectangle<int> placed(200 - 8, 10, 8, 90);
    ASSERT_EQ(bar.getBounds(), placed);
    const std::vector<std::pair<const char*, std::function<void()>>> updates = {
        {"the content grows", [&] { z.GetAttached()->setSize(400, 350); }},
        {"new step sizes", [&] { viewport.setSingleStepSizes(3, 3); }},
    };
    for (const auto& [name, update] : updates)
    {
        const juce::Rectangle<int> area = viewport.getViewArea();
        update();
        EXPECT_EQ(viewport.getViewArea(), area) << name << ": an update that keeps the visible area";
        EXPECT_EQ(bar.getBounds(), placed) << name;
    }
}

// A zoomable without "scrollbar-width", or with it set back to 0, leaves its
// bars' thickness to the look-and-feel: a look-and-feel set later reaches them.
TEST_F(ZoomableTest, TheLookAndFeelThicknessFollowsALaterLookAndFeel)
{
    struct WideBars : juce::LookAndFeel_V4
    {
        int getDefaultScrollbarWidth() override { return 13; }
    };
    WideBars wide;
    const std::vector<std::pair<const char*, std::function<void(ZoomableComponent&)>>> cases = {
        {"no width given", [](ZoomableComponent&) {}},
        {"a width set back to 0",
         [](ZoomableComponent& ioZoomable) {
             ioZoomable.SetScrollbarWidth(12);
             ioZoomable.SetScrollbarWidth(0);
         }},
    };
    for (const auto& [name, prepare] : cases)
    {
        ZoomableComponent& z = Zoomable();
        prepare(z);
        z.setSize(210, 100);
        ASSERT_NE(z.GetViewport().getScrollBarThickness(), 13) << name;
        z.setLookAndFeel(&wide);
        EXPECT_EQ(z.GetViewport().getScrollBarThickness(), 13) << name;
        z.setSize(220, 100);
        EXPECT_EQ(z.GetViewport().getScrollBarThickness(), 13) << name << ", after a layout";
        z.setLookAndFeel(nullptr);
    }
}

TEST_F(ZoomableTest, NamedAttributesReadAndWriteTheViewport)
{
    ZoomableComponent& z = Zoomable(R"(scrollbar-width="8" scrollbar-color="FF112233" zooming="false")");
    const AttributesTable& table = z.GetAttributes();
    EXPECT_EQ(table.GetName(), "zoomablecomponent");
    EXPECT_NE(table.Find("bg-color"), nullptr) << "the component's rows come first";
    const auto row = [&](const char* inName) -> const AttributeAccessor& {
        const AttributeAccessor* accessor = table.Find(inName);
        if (accessor == nullptr)
            throw std::runtime_error(std::string("no row ") + inName);
        return *accessor;
    };
    EXPECT_EQ(static_cast<std::int64_t>(row("scrollbar-width").mGetter(z)), 8);
    row("scrollbar-width").mSetter(z, AttributeValue(12));
    EXPECT_EQ(z.GetViewport().getScrollBarThickness(), 12);
    EXPECT_EQ(static_cast<std::int64_t>(row("scrollbar-width").mGetter(z)), 12);
    row("scrollbar-width").mSetter(z, AttributeValue(0));
    EXPECT_EQ(z.GetViewport().getScrollBarThickness(), z.getLookAndFeel().getDefaultScrollbarWidth())
        << "0 gives the look-and-feel thickness back";

    EXPECT_EQ(static_cast<juce::Colour>(row("scrollbar-color").mGetter(z)), juce::Colour(0xFF112233u));
    row("scrollbar-bg-color").mSetter(z, AttributeValue(juce::Colour(0xFF445566u)));
    for (juce::ScrollBar* bar : {&z.GetViewport().getVerticalScrollBar(), &z.GetViewport().getHorizontalScrollBar()})
        EXPECT_EQ(bar->findColour(juce::ScrollBar::backgroundColourId), juce::Colour(0xFF445566u));

    // A written flag changes the behaviour: zooming back on, Ctrl + double
    // click resets the zoomed panel again.
    EXPECT_FALSE(static_cast<bool>(row("zooming").mGetter(z)));
    for (const char* flag : {"stretch-width", "adapt-to-children-height", "adapt-to-children-width"})
        EXPECT_FALSE(static_cast<bool>(row(flag).mGetter(z))) << flag;
    EXPECT_TRUE(static_cast<bool>(row("scroll-x-on-drag").mGetter(z)));
    z.GetAttached()->setBounds(0, 0, 400, 300);
    const auto controlDoubleClick = [&] {
        z.mouseDoubleClick(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f},
                                            juce::ModifierKeys::ctrlModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &z, &z,
                                            juce::Time::getCurrentTime(), {10.0f, 10.0f}, juce::Time::getCurrentTime(),
                                            2, false));
    };
    controlDoubleClick();
    EXPECT_EQ(z.GetAttached()->getWidth(), 400) << "zooming off";
    row("zooming").mSetter(z, AttributeValue(true));
    controlDoubleClick();
    EXPECT_EQ(z.GetAttached()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

// The mouse on the zoomable itself, through its window (the panel lets the
// presses through): a drag scrolls, a drag with ctrl stretches the panel
// around the press (with shift too, vertically), and after a stretch the
// release puts the pointer back where it was pressed.
TEST_F(ZoomableTest, DragsScrollAndStretchThePanel)
{
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        juce::ModifierKeys mKeys;
        juce::Point<float> mFrom;
        juce::Point<float> mTo;
        juce::Rectangle<int> mPanel; // in the viewport's content, after the release
        bool mPointerBack;
    };
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrlShift(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier);
    // The zoomable is 200 x 100, the panel 400 x 300.
    const Case cases[] = {
        {"a drag scrolls", "", {}, {150, 50}, {100, 50}, {-50, 0, 400, 300}, false},
        {"shift keeps the view", "", shift, {150, 50}, {100, 50}, {0, 0, 400, 300}, false},
        {"without scroll-x-on-drag", R"(scroll-x-on-drag="0")", {}, {150, 50}, {100, 50}, {0, 0, 400, 300}, false},
        // dy 20 of 100: 20 % wider, around x 50.
        {"ctrl stretches across", "", ctrl, {50, 50}, {50, 70}, {-10, 0, 480, 300}, true},
        // dy 30 of the panel's 300: 10 % taller, around y 50.
        {"ctrl and shift stretch down", "", ctrlShift, {50, 50}, {50, 80}, {0, -5, 400, 330}, true},
        {"ctrl without zooming scrolls", R"(zooming="0")", ctrl, {150, 50}, {100, 70}, {-50, 0, 400, 300}, false},
        // Without the combos every drag stretches (around x 150), and scrolls.
        {"without button-combos", R"(button-combos="0")", {}, {150, 50}, {100, 70}, {-80, 0, 480, 300}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ZoomableComponent& z = Zoomable(c.mAttributes);
        z.GetAttached()->setInterceptsMouseClicks(false, false);
        OnScreen screen(*mRoot);
        ASSERT_NE(screen.Peer(), nullptr);
        // The server's pointer follows each event, as under a hand.
        const auto send = [&](juce::Point<float> inAt, juce::ModifierKeys inButtons, int inLaterMs) {
            const juce::Point<float> at = screen.At(z, inAt.x, inAt.y);
            screen.Pointer().setScreenPosition(mRoot->localPointToGlobal(at));
            screen.Send(at, inButtons, inLaterMs);
        };
        const juce::Point<float> pressedAt = z.localPointToGlobal(c.mFrom);
        screen.Hold(c.mKeys);
        send(c.mFrom, {}, 1000);
        send(c.mFrom, juce::ModifierKeys::leftButtonModifier, 0);
        z.StartAutoScroll(95);
        ASSERT_TRUE(z.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
        send(c.mTo, juce::ModifierKeys::leftButtonModifier, 20);
        send(c.mTo, {}, 20);
        screen.Hold({});
        EXPECT_EQ(z.GetAttached()->getBounds(), c.mPanel);
        EXPECT_FALSE(z.isTimerRunning(ZoomableComponent::kAutoScrollTimer)) << "the release stops the auto-scroll";
        const juce::Point<float> pointer = screen.Pointer().getScreenPosition();
        if (c.mPointerBack)
            EXPECT_EQ(pointer, pressedAt) << "the pointer comes back to the press";
        else
            EXPECT_EQ(pointer, z.localPointToGlobal(c.mTo)) << "the pointer stays where it was let go";
    }
}

// Records what reaches it through the zoomable component it is attached to.
class ZoomProbe : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void PropagateToChildrenA() override { ++mCreated; }
    void PropagateToChildrenB() override { ++mClosed; }
    void RefreshLayout() override { ++mRefreshed; }
    void NotifyShownChanged(bool inShown) override { mShown.push_back(inShown); }
    void RenderOpenGL(juce::Point<int> inOrigin) override
    {
        mOrigins.push_back(inOrigin);
        mClips.push_back(GetRenderContext()->GetClipStack().back());
        mDepths.push_back(GetRenderContext()->GetClipStack().size());
    }
    int mCreated = 0;
    int mClosed = 0;
    int mRefreshed = 0;
    std::vector<bool> mShown;
    std::vector<juce::Point<int>> mOrigins;
    std::vector<juce::Rectangle<int>> mClips;
    std::vector<std::size_t> mDepths;
};

TEST(ZoomableForwarding, TheAttachedComponentGetsTheContextLayoutAndOpenGLPass)
{
    juce::Component root;
    root.setSize(300, 200);
    ZoomableComponent z("Z", "Panel", true, false, true, true);
    z.setBounds(20, 30, 100, 50);
    root.addAndMakeVisible(z);
    auto* panel = new ZoomProbe("Panel");
    panel->setBounds(0, 0, 400, 300);
    z.addAndMakeVisible(panel);
    z.AddSmartChild(panel);
    auto* badge = new ZoomProbe("Badge");
    badge->setBounds(5, 6, 10, 10);
    z.addAndMakeVisible(badge);
    z.AddSmartChild(badge);
    z.UpdateAfterChildrenLoading();
    ASSERT_EQ(z.GetAttached(), panel);
    ASSERT_NE(panel->getParentComponent(), &z) << "the panel lives in the viewport now";

    z.PropagateToChildrenA();
    z.PropagateToChildrenB();
    EXPECT_EQ(panel->mCreated, 1);
    EXPECT_EQ(panel->mClosed, 1);
    z.RefreshLayout();
    EXPECT_EQ(panel->mRefreshed, 1);
    EXPECT_EQ(badge->mRefreshed, 0) << "a refresh is the content's: the other children keep their layout";
    panel->mShown.clear();
    z.NotifyShownChanged(true);
    EXPECT_EQ(panel->mShown, std::vector<bool>{true}) << "once: the base passes it on";
    panel->setVisible(false);
    panel->mShown.clear();
    z.NotifyShownChanged(false);
    EXPECT_EQ(panel->mShown, std::vector<bool>{false}) << "a hidden panel is told too, once";
    panel->setVisible(true);

    // The OpenGL pass: the zoomable component's own area first (bottom-up in
    // the 200-px target), the scrolled panel and the direct child inside it.
    RenderContext context;
    context.SetRootComponent(&root);
    context.PublishRenderCopy();
    for (SmartComponent* component : std::initializer_list<SmartComponent*>{&z, panel, badge})
        component->SetRenderContext(&context);
    z.GetViewport().setViewPosition(30, 40);
    const juce::Point<int> origin(20, 30);
    z.RenderOpenGL(origin);
    ASSERT_EQ(panel->mOrigins.size(), 1u);
    EXPECT_EQ(panel->mOrigins[0], juce::Point<int>(20 - 30, 30 - 40));
    EXPECT_EQ(panel->mClips[0], juce::Rectangle<int>(20, 200 - 50 - 30, 100, 50))
        << "the scrolled panel is clipped to the zoomable component";
    EXPECT_EQ(panel->mDepths[0], 2u) << "own area, then the panel's";
    ASSERT_EQ(badge->mOrigins.size(), 1u);
    EXPECT_EQ(badge->mOrigins[0], juce::Point<int>(25, 36));
    EXPECT_TRUE(context.GetClipStack().empty()) << "both areas popped";

    // A panel the program hid is drawn no more than it is painted.
    panel->setVisible(false);
    z.RenderOpenGL(origin);
    EXPECT_EQ(panel->mOrigins.size(), 1u);
    EXPECT_EQ(badge->mOrigins.size(), 2u);
}

} // namespace
