// The zoomable viewport built from GUI XML: its build errors, scrolling and
// the "IsScrolling" signal (the quiet timer fired by hand as a stepped
// clock), zooming by buttons and the reset, the adapt flags, auto-scroll and
// the headers pinned to an edge.
#include "WidgetTestSupport.h"

#include "widgets/zoomable/ZoomableComponent.h"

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
        return Get<ZoomableComponent>("Z");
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
        std::ofstream(path) << "<rootnode><predefined-styles>" << inStyles << "</predefined-styles><components>"
                            << inComponents << "</components></rootnode>";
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

TEST_F(ZoomableTest, AdaptAndAutoScroll)
{
    // Without "max-height" the height becomes 0 (the smaller of 0 and the content).
    EXPECT_EQ(Zoomable(R"(adapt-to-children-height="1")").getHeight(), 0);
    ZoomableComponent& z = Zoomable(R"(adapt-to-children-height="1" max-height="250")");
    EXPECT_EQ(z.getHeight(), 250);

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

} // namespace
