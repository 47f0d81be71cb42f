// What the builder does to a parameter widget after making it: the node's
// list replacing the bindings, the macro controller, the tooltip options and
// the tooltip manager's map, the MIDI-learn owners (on the knobs the builder
// makes), and the CPU meter's text as it is painted.
#include "UIBuilderFixture.h"

#include "DeclarativeUI/Builder/BuilderServices.h"

namespace
{
using namespace uibuildertest;

// A parameter-bound widget of no particular kind, for the binding steps run
// on a widget outside a build.
class BoundWidget : public SmartComponent, public IViewControlled
{
public:
    BoundWidget(const std::string& inTitle, IViewControllerGenerator* inGenerator, const std::vector<int>& inIds)
        : SmartComponent(inTitle), IViewControlled(inGenerator, inIds, this)
    {
    }
    void UpdateViewFromModel(int /*inParamId*/) override {}
};

const char* const kMessageManager = "<sharedcomponents><messagemanager/></sharedcomponents>";

TEST_F(UIBuilderTest, TooltipOptionsReachTheViewAndTheManagerMap)
{
    ASSERT_TRUE(Build(std::string(kMessageManager) + R"(
        <predefined-styles><predefined-style title="named" param-tooltip-name="From style"/></predefined-styles>
        <components x="0" y="0">
        <knob title="Full" x="0" y="0" w="10" h="10" param="P1" param-tooltip-popup="1" param-tooltip-desc="0"
                  param-tooltip-name="Gain" param-tooltip-color="#80FF0000"/>
        <knob title="Off" x="0" y="0" w="10" h="10" param="P2" param-tooltip="0" param-tooltip-popup="1"
                  param-tooltip-desc="0"/>
        <knob title="Plain" x="0" y="0" w="10" h="10" param="P3"/>
        <knob title="Styled" x="0" y="0" w="10" h="10" param="P4" predefined-style="named"/>
        </components>)"))
        << Error();
    const ParamTooltipManager* manager = mBuilder->GetShared().mParamTooltipManager;
    ASSERT_NE(manager, nullptr);
    struct Case
    {
        const char* mTitle;
        bool mMapped;
        bool mPopup;
        bool mShowsText;
        const char* mName;
        std::uint32_t mColour;
    };
    const Case cases[] = {
        {"Full", true, true, false, "Gain", 0x80FF0000u},
        // Left out of the manager: the popup and text options are not applied either.
        {"Off", false, false, true, "", 0x00FFFFFFu},
        {"Plain", true, false, true, "", 0x00FFFFFFu},
        {"Styled", true, false, true, "From style", 0x00FFFFFFu},
    };
    for (const Case& c : cases)
    {
        auto& widget = Get<IViewControlled>(c.mTitle);
        EXPECT_EQ(manager->FindView(&Get(c.mTitle)) != nullptr, c.mMapped) << c.mTitle;
        EXPECT_EQ(widget.mTooltipPopup, c.mPopup) << c.mTitle;
        EXPECT_EQ(widget.mTooltipShowsParamText, c.mShowsText) << c.mTitle;
        EXPECT_EQ(widget.mTooltipName, c.mName) << c.mTitle;
        EXPECT_EQ(widget.mTooltipColour, c.mColour) << c.mTitle;
    }

    // A widget that goes leaves the map: the manager never holds a deleted one.
    SmartComponent& full = Get("Full");
    mRoot->DeleteSmartChild(&full);
    EXPECT_EQ(manager->GetViews().size(), 2u);
}

TEST_F(UIBuilderTest, WithoutATooltipManagerNothingIsApplied)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><knob title="M" x="0" y="0" w="10" h="10" param="P1"
        param-tooltip-popup="1" param-tooltip-desc="0"/></components>)"))
        << Error();
    EXPECT_FALSE(Get<IViewControlled>("M").mTooltipPopup);
    EXPECT_TRUE(Get<IViewControlled>("M").mTooltipShowsParamText);
}

TEST_F(UIBuilderTest, MacroParameterNamesTheLearnController)
{
    ASSERT_TRUE(Build(R"(<constants><string name="WHICH" value="P5"/></constants><components x="0" y="0">
        <knob title="Known" x="0" y="0" w="10" h="10" param="P1" macro-param-id="P5"/>
        <knob title="Unknown" x="0" y="0" w="10" h="10" param="P1" macro-param-id="Nope"/>
        <knob title="Constant" x="0" y="0" w="10" h="10" param="P1" macro-param-id="WHICH"/>
        <knob title="None" x="0" y="0" w="10" h="10" param="P1"/></components>)",
                      BuildFlag::StrictParameters))
        << Error();
    ASSERT_NE(Get<IViewControlled>("Known").GetMacroController(), nullptr);
    EXPECT_EQ(Get<IViewControlled>("Known").GetMacroController()->GetTitle(), "P5");
    // The raw text is looked up: no constants, no strict error, no controller.
    EXPECT_EQ(Get<IViewControlled>("Unknown").GetMacroController(), nullptr);
    EXPECT_EQ(Get<IViewControlled>("Constant").GetMacroController(), nullptr);
    EXPECT_EQ(Get<IViewControlled>("None").GetMacroController(), nullptr);
}

TEST_F(UIBuilderTest, TheNodeListReplacesTheBindingsAndKeepsTheShownParameter)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    guitest::Xml xml(R"(<w title="W"><multiple_params param="P2"/><multiple_params param="P1"/></w>)");
    const XmlNode* node = xml.Root();
    BuilderShared& shared = mBuilder->GetShared();
    const ParametersAttributes record = ReadParametersAttributes(node, "W", shared);

    BoundWidget kept("W", mBuilder.get(), {1});
    InitViewControlledFromNode(node, "W", shared, record, kept, false);
    ASSERT_EQ(kept.GetEntries().size(), 1u);

    BoundWidget replaced("W", mBuilder.get(), {1});
    InitViewControlledFromNode(node, "W", shared, record, replaced, true);
    ASSERT_EQ(replaced.GetEntries().size(), 2u);
    // P1 was shown before and is entry 1 now: reads go to it.
    EXPECT_EQ(replaced.GetParameterController(-1).GetTitle(), "P1");
}

// The finishing step refreshes the widget once with its first id, whether
// that entry is bound or not, and also when nothing is bound.
TEST_F(UIBuilderTest, FinishingRefreshesOnceWithTheFirstId)
{
    class RefreshLog : public BoundWidget
    {
    public:
        using BoundWidget::BoundWidget;
        void UpdateViewFromModel(int inParamId) override { mRefreshes.push_back(inParamId); }
        std::vector<int> mRefreshes;
    };
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    BuilderShared& shared = mBuilder->GetShared();
    bool internal = false;
    const int p1 = ResolveParamId("W", shared, "P1", internal);
    const struct
    {
        const char* mXml;
        std::vector<int> mIds;
        std::vector<int> mRefreshes;
    } cases[] = {
        {R"(<w title="W"><multiple_params param="P1"/></w>)", {p1}, {p1}},
        {R"(<w title="W"><multiple_params param="NoSuch"/><multiple_params param="P1"/></w>)", {-1, p1}, {-1}},
        {R"(<w title="W"><multiple_params param="NoSuch"/></w>)", {-1}, {-1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mXml);
        guitest::Xml xml(c.mXml);
        const ParametersAttributes record = ReadParametersAttributes(xml.Root(), "W", shared);
        RefreshLog widget("W", mBuilder.get(), record.mParamIds);
        ASSERT_EQ(record.mParamIds, c.mIds);
        FinishParameterWidget(*xml.Root(), "W", shared, record, widget, widget, false);
        EXPECT_EQ(widget.mRefreshes, c.mRefreshes);
    }
}

TEST_F(UIBuilderTest, MidiLearnOwnersNeedAComponent)
{
    class Manager : public IMidiAssignmentManager
    {
    public:
        bool CheckAssignmentTableSize(int, int) const override { return true; }
    } manager;
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    BoundWidget widget("W", mBuilder.get(), {-1, 2});
    EXPECT_EQ(MessageOf([&] { widget.InitMidiAssignables(&manager, nullptr); }), "Cannot have a parent null");
    // The learn state's own set-up refuses it: the error points there.
    try
    {
        widget.InitMidiAssignables(&manager, nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const Vorlake::CException& error)
    {
        EXPECT_EQ(error.GetPosition().rfind("MidiAssignable.cpp:", 0), 0u) << error.GetPosition();
    }
    widget.InitMidiAssignables(&manager, &widget);
    EXPECT_EQ(widget.GetEntries()[0].mMidiAssignable.mOwner, nullptr);
    EXPECT_EQ(widget.GetEntries()[1].mMidiAssignable.mOwner, &manager);
    EXPECT_EQ(widget.GetEntries()[1].mMidiAssignable.mComponent, &widget);
    // Nothing bound: nothing to own, so no component is needed.
    BoundWidget unbound("U", mBuilder.get(), {-1});
    EXPECT_EQ(MessageOf([&] { unbound.InitMidiAssignables(&manager, nullptr); }), "");
}

// The load in whole percents, truncated: no rounding up near a percent.
TEST(CpuMeterText, TruncatesToAWholePercent)
{
    const std::pair<float, const char*> cases[] = {{0.0f, "0%"},    {0.0084f, "0%"},  {0.034f, "3%"},  {0.0996f, "9%"},
                                                   {0.237f, "23%"}, {0.2396f, "23%"}, {0.999f, "99%"}, {1.0f, "100%"}};
    for (const auto& [load, text] : cases)
        EXPECT_EQ(CpuMeter::Text(load), text) << load;
}

// The meter paints a plain fill of its whole rectangle, its border and its
// text: a rounded shape and a foreground layer of its node do not show.
TEST_F(UIBuilderTest, CpuMeterFillsItsWholeRectangle)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><cpumeter title="CPU" x="10" y="10" w="80" h="30" param="Cpu"
        bg-color="#FF000080" rounded-corners="1" rounded-corners-size="12" fg-color="#80FF0000"
        text-color="#FFFFFFFF"/></components>)"))
        << Error();
    const juce::Image image = mRoot->createComponentSnapshot({10, 10, 80, 30}, true, 1.0f);
    for (const juce::Point<int> at : {juce::Point<int>(0, 0), {79, 29}, {2, 15}})
        EXPECT_EQ(image.getPixelAt(at.x, at.y).getARGB(), 0xFF000080u) << at.toString();
}

// A styled text part used to clear the meter's first value, and the meter
// then stayed blank until the value changed.
TEST_F(UIBuilderTest, CpuMeterWithStyledTextShowsItsValueAtOnce)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><cpumeter title="CPU" x="10" y="10" w="80" h="30" param="Cpu"
        bg-color="#000000" text-color="#FF2020" text-fontsize="24"/></components>)"))
        << Error();
    EXPECT_EQ(Get<CpuMeter>("CPU").GetText(), "23%");
    const juce::Image image = mRoot->createComponentSnapshot({10, 10, 80, 30}, true, 1.0f);
    const fs::path png = fs::path(KYV_OUTPUT_DIR) / "cpumeter_text_color.png";
    fs::create_directories(png.parent_path());
    {
        juce::FileOutputStream out{juce::File(png.string())};
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            red += c.getRed() > 0xC0 && c.getGreen() < 0x60 ? 1 : 0;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(0xFF000000));
}

} // namespace
