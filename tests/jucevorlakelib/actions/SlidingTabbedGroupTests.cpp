// The sliding tab group stepped tick by tick.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "SnapshotPng.h"

#include "actions/SlidingTabbedGroup.h"

#include "DeclarativeUI/SignalConnector.h"
#include "graphics/ComponentFX.h"

namespace
{
using namespace uibuildertest;

// Builds a group of four pages driven by a parameter and calls Tick itself, so positions can be
// checked exactly without waiting for time to pass.
class SlidingTabbedGroupTest : public UIBuilderTest
{
protected:
    // The four pages have the same place and size, 200 x 100, and one controller each. Attributes
    // differ between tests; the pages do not.
    bool BuildGroup(const std::string& inAttributes, const std::string& inParam = "Size4")
    {
        NewRoot();
        std::string text = "<components x=\"0\" y=\"0\">";
        // One colour per page, so a pixel tells which page is drawn there: P0 is red and P2 green.
        const char* colours[] = {"#FF0000", "#FFFF00", "#00FF00", "#0000FF"};
        for (int page = 0; page < 4; ++page)
            text += "<smartcomponent title=\"P" + std::to_string(page) + R"(" x="0" y="0" w="200" h="100" bg-color=")" +
                    colours[page] + "\"/>";
        text += "</components><actions><sliding_tabbed_group title=\"G\" " + inAttributes + ">";
        for (const char* title : {"P0", "P1", "P2", "P3"})
            text += std::string("<controller component=\"") + title + "\"/>";
        return Build(text + "<default param=\"" + inParam + "\"/></sliding_tabbed_group></actions>");
    }
    // Fetch the group again after each BuildGroup: a reference taken earlier belongs to the
    // previous build.
    SlidingTabbedGroupControlled& Group()
    {
        return dynamic_cast<SlidingTabbedGroupControlled&>(*mBuilder->FindComponentListener("G"));
    }
    // The model takes a normalised value, so pages 0 to 3 map to 0, 1/3, 2/3 and 1.
    void SetPage(int inPage) { mModel.SetValue(mModel.FindId("Size4"), inPage / 3.0f, true); }

    // Both signals write into one list, which makes their relative order visible.
    std::vector<std::string> mEvents;
};

TEST_F(SlidingTabbedGroupTest, SlideStepsThenSignalsThenSettles)
{
    ASSERT_TRUE(BuildGroup(R"(time-ms="500" horizontal-sliding="1")")) << Error();
    SlidingTabbedGroupControlled& group = Group();
    // 500 ms gives 10 steps and 60 ms, further down, gives 1, which fits a step of 50 ms with the
    // remainder dropped.
    EXPECT_EQ(group.GetSteps(), 10);
    Slots recorder;
    recorder.RegisterSlot<void(int)>("Page", [&](int inPage) { mEvents.push_back("page " + std::to_string(inPage)); });
    recorder.RegisterSlot<void()>("Done", [&] { mEvents.push_back("done"); });
    ASSERT_TRUE(SignalConnector(&group, &recorder).Connect("ChangeFinishedForComponent", "Page"));
    ASSERT_TRUE(SignalConnector(&group, &recorder).Connect("ChangeFinished", "Done"));

    SetPage(2);
    EXPECT_TRUE(group.IsSliding());
    EXPECT_FALSE(group.IsBackward());
    // Ten steps over a width of 200 move the pages by 20 each, so nine ticks make 180. P2 then
    // stands at 20 and P0 at -180, exactly one page width apart.
    for (int tick = 1; tick <= 9; ++tick)
        group.Tick();
    // Forward: the old page leaves to the left while the new one comes in.
    EXPECT_EQ(Get("P0").getX(), 200 - 180 - 200);
    EXPECT_EQ(Get("P2").getX(), 200 - 180);
    EXPECT_TRUE(Get("P2").isVisible());
    EXPECT_TRUE(mEvents.empty());
    // The tenth tick ends the movement. It reports the page that has left, 0 rather than 2, and
    // hides it, but the slide is not over yet.
    group.Tick();
    EXPECT_EQ(mEvents, (std::vector<std::string>{"page 0"}));
    EXPECT_FALSE(Get("P0").isVisible());
    // An eleventh tick settles the group: the new page becomes current at its resting place and
    // "ChangeFinished" comes last.
    group.Tick();
    EXPECT_FALSE(group.IsSliding());
    EXPECT_EQ(Get("P2").getPosition(), juce::Point<int>(0, 0));
    EXPECT_EQ(group.GetCurrentPage(), 2);
    EXPECT_EQ(mEvents.back(), "done");
}

TEST_F(SlidingTabbedGroupTest, MidSlidePixelsShowBothPages)
{
    ASSERT_TRUE(BuildGroup(R"(time-ms="500" horizontal-sliding="1")")) << Error();
    SetPage(2);
    // Five ticks of 20 bring the border between the two pages to x = 100.
    for (int tick = 1; tick <= 5; ++tick)
        Group().Tick();
    // Halfway: the old page has left by half its width, the new one came in.
    ASSERT_EQ(Get("P0").getX(), -100);
    ASSERT_EQ(Get("P2").getX(), 100);
    const juce::Image image = actiontest::SnapshotToPng(*mRoot, {0, 0, 200, 100}, "sliding_tab_mid_slide.png");
    // The samples lie 5 pixels inside each outer edge and 5 on either side of the border at 100.
    // Yellow from P1 would show up here if the slide passed through the page in between.
    for (const auto& [x, colour] : {std::pair{5, juce::Colour(0xFFFF0000)},
                                    {95, juce::Colour(0xFFFF0000)},
                                    {105, juce::Colour(0xFF00FF00)},
                                    {195, juce::Colour(0xFF00FF00)}})
        EXPECT_EQ(image.getPixelAt(x, 50), colour) << x;
}

TEST_F(SlidingTabbedGroupTest, DirectionAndRetargeting)
{
    ASSERT_TRUE(BuildGroup(R"(time-ms="500" circular-order="1")")) << Error();
    SetPage(3);
    EXPECT_TRUE(Group().IsBackward()); // 3 forward is 1 backward around four pages
    // Without circular order only the page numbers are compared, so going from 0 to 3 is forward.
    ASSERT_TRUE(BuildGroup(R"(time-ms="500")")) << Error();
    SlidingTabbedGroupControlled& group = Group();
    SetPage(3);
    EXPECT_FALSE(group.IsBackward());
    group.Tick();
    // A new value during the slide: the incoming page becomes current.
    SetPage(1);
    // Page 3 counts as current after a single tick. The direction is judged from there, so 3 to 1
    // is backward, although 0 to 1 would be forward.
    EXPECT_TRUE(group.IsSliding());
    EXPECT_EQ(group.GetCurrentPage(), 3);
    EXPECT_EQ(group.GetTargetPage(), 1);
    EXPECT_TRUE(group.IsBackward());
}

TEST_F(SlidingTabbedGroupTest, FewerThanTwoStepsSwitchAtOnce)
{
    ASSERT_TRUE(BuildGroup(R"(time-ms="60")")) << Error();
    SlidingTabbedGroupControlled& group = Group();
    EXPECT_EQ(group.GetSteps(), 1);
    // No Tick follows: the switch is complete when the parameter change returns, with the old page
    // already hidden.
    SetPage(1);
    EXPECT_FALSE(group.IsSliding());
    EXPECT_EQ(group.GetCurrentPage(), 1);
    EXPECT_TRUE(Get("P1").isVisible());
    EXPECT_FALSE(Get("P0").isVisible());

    // A page of two components cannot slide.
    NewRoot();
    // The first controller names two components, and that alone must make the build fail.
    EXPECT_FALSE(Build(R"(<components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="B" x="0" y="0" w="10" h="10"/></components><actions>
        <sliding_tabbed_group title="G"><controller component="A,B"/><controller component="A"/>
        <default param="Size4"/></sliding_tabbed_group></actions>)"));
    EXPECT_NE(Error().find("SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:G"),
              std::string::npos)
        << Error();
}

TEST(BlurableComponent, BlurFollowsTheAxisAndRestoresClicks)
{
    // No fixture is used here, so JUCE is initialised by this object. It is declared first so that
    // it outlives the component.
    juce::ScopedJuceInitialiser_GUI juce;
    BlurableComponent component("B");
    component.setSize(200, 100);
    // The two flags differ, so the test notices if restoring mixes them up or sets both alike.
    component.setInterceptsMouseClicks(true, false);
    component.SetBlur(true, 0.5f);
    EXPECT_EQ(component.GetBlurAxis(), BlurableComponent::Axis::Horizontal);
    // The radius grows with the side along the axis: the same 0.5 gives 4 on the width of 200 and
    // 2 on the height of 100.
    EXPECT_FLOAT_EQ(component.GetBlurRadius(), 4.0f);
    bool self = true;
    bool children = true;
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    // A second SetBlur without EndBlur in between must not save the click states again. They are
    // already blocked, and EndBlur would then restore the blocked state.
    component.SetBlur(false, 0.5f);
    EXPECT_FLOAT_EQ(component.GetBlurRadius(), 2.0f);
    component.EndBlur();
    component.getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_FALSE(children);
    EXPECT_EQ(component.GetBlurAxis(), BlurableComponent::Axis::None);
}

// An effect that counts how often it is drawn anew (it caches its drawing).
class CountingEffect : public Vorlake::JuceVorlakeLib::IComponentFX
{
public:
    explicit CountingEffect(SmartComponent& inOwner) : IComponentFX(inOwner, 0) {}
    juce::Rectangle<int> GetEffectBounds() const override { return mOwner.getBounds(); }
    std::string_view GetName() const override { return "counting"; }
    // The effect draws nothing. The count rises only when Paint needs a new drawing instead of the
    // cached one.
    void Render(juce::Graphics& /*ioGraphics*/, juce::Rectangle<int> /*inArea*/) override { ++mRenders; }
    void CopyToImpl(IComponentFX& /*ioTarget*/) const override {}
    int mRenders = 0;
};

TEST(BlurableComponent, BlurEndRedrawsEffectsAndKeepsUnblurredClickStates)
{
    juce::ScopedJuceInitialiser_GUI juce;
    BlurableComponent component("B");
    component.setSize(200, 100);
    // Never blurred: ending a blur leaves its own click states alone.
    component.setInterceptsMouseClicks(false, false);
    // There is no saved state to restore at this point. Restoring regardless would overwrite the
    // two false flags set above.
    component.EndBlur();
    bool self = true;
    bool children = true;
    component.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);

    auto effects = std::make_unique<Vorlake::JuceVorlakeLib::ComponentFXList>();
    auto counting = std::make_unique<CountingEffect>(component);
    // The reference is taken before ownership moves into the list. Moving a unique_ptr leaves the
    // object where it is, so the count stays readable while the component holds the effect.
    CountingEffect& effect = *counting;
    effects->push_back(std::move(counting));
    component.SetComponentFX(std::move(effects));
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Graphics graphics(image);
    effect.Paint(graphics, {0, 0, 200, 100});
    // The second Paint with the same area comes from the cache, so one render covers both.
    effect.Paint(graphics, {0, 0, 200, 100});
    EXPECT_EQ(effect.mRenders, 1);
    // A blur begun and ended must drop the cached drawing, so the next Paint renders once more,
    // from 1 to 2. Without that the effect would keep showing its old drawing.
    component.SetBlur(true, 0.1f);
    component.EndBlur();
    effect.Paint(graphics, {0, 0, 200, 100});
    EXPECT_EQ(effect.mRenders, 2);
}

} // namespace
