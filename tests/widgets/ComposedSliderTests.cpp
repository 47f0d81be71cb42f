// Composed sliders built from GUI XML: every (view, type) pair, the drag and
// reset rules of the slider base, the text views, the build errors, and the
// pixels of the vector and image views.
#include "WidgetTestSupport.h"
#include "tests/support/TextSliderTyping.h"

#include "widgets/sliders/SliderComposerImpl.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/sliders/views/ImageSlider.h"
#include "widgets/sliders/views/SoftKnob.h"
#include "widgets/sliders/views/TextSlider.h"

#include <cmath>
#include <fstream>

namespace
{
using namespace widgettest;

constexpr juce::uint32 kTrack = 0xFF203040u;
constexpr juce::uint32 kArc = 0xFFE0A020u;

class ComposedSliderTest : public WidgetBuildTest
{
protected:
    ComposedSliderTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.1f, 0.1f});
        mModel.Add({"Five", "Five", {"A", "B", "C", "D", "E"}, 0.0f, 0.0f});
        mModel.Add({"a", "a", {}, 0.0f, 0.0f});
        mModel.Add({"b", "b", {}, 0.0f, 0.0f});
        mModel.Add({"c", "c", {}, 0.0f, 0.0f});
        mModel.Add({"Pow", "Pow", {"1", "2", "4", "8"}, 0.0f, 0.0f});
        mModel.Add({"Mixed", "Mixed", {"2", "8", "4"}, 0.0f, 0.0f});
        // The extra parameters every feature asks for by title.
        for (const char* name : {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "Region"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        mModel.SetDataSize(mModel.FindId("Region"), 8);
        // An empty item name is made of number characters only, and reads as 0.
        mModel.Add({"Gap", "Gap", {"", "5", "10"}, 0.0f, 0.0f});
    }
    // What every feature of every type needs: a fader size, a magnet, and the
    // titled parameters (each title is read only by the features that use it).
    static std::string FeatureNeeds()
    {
        return R"(<magnet-values norm-values="0.5"/>
                  <multiple_params param="f1" title="secondary"/><multiple_params param="f2" title="mod-amount"/>
                  <multiple_params param="f3" title="Switch"/><multiple_params param="Region" title="highlighted-region"/>
                  <multiple_params param="f4" title="mouse-down-param"/><multiple_params param="f5" title="sum-base"/>
                  <multiple_params param="f6" title="sum-offset"/><multiple_params param="f7" title="constrain-lower"/>)";
    }
    ISlider& Slider(const std::string& inTitle) { return Get<ISlider>(inTitle); }
    int Id(const char* inName) const { return mModel.FindId(inName); }
    // A strip of frames STEM + N + ".png", frame N filled with red = N.
    std::string MakeStrip(const std::string& inStem, int inFrames, int inWidth = 8, int inHeight = 8)
    {
        for (int frame = 1; frame <= inFrames; ++frame)
        {
            juce::Image image(juce::Image::ARGB, inWidth, inHeight, false, juce::SoftwareImageType());
            image.clear(image.getBounds(), juce::Colour(static_cast<juce::uint8>(frame), 0, 0));
            juce::File file((mFolder / (inStem + std::to_string(frame) + ".png")).string());
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
        juce::Image first(juce::Image::ARGB, inWidth, inHeight, false, juce::SoftwareImageType());
        first.clear(first.getBounds(), juce::Colour(1, 0, 0));
        juce::File file((mFolder / (inStem + ".png")).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(first, stream);
        return inStem + ".png";
    }
    void Drag(ISlider& ioSlider, float inFromY, float inToY, juce::ModifierKeys inMods = {})
    {
        const int button = inMods.getRawFlags() | juce::ModifierKeys::leftButtonModifier;
        ioSlider.mouseDown(MouseEventAt(ioSlider, 10, inFromY, juce::ModifierKeys(button), 10, inFromY));
        ioSlider.mouseDrag(MouseEventAt(ioSlider, 10, inToY, juce::ModifierKeys(button), 10, inFromY));
        ioSlider.mouseUp(MouseEventAt(ioSlider, 10, inToY, inMods, 10, inFromY));
    }
};

// -- Every (view, type) pair ---------------------------------------------------------------------

class EveryPairTest : public ComposedSliderTest,
                      public ::testing::WithParamInterface<std::pair<std::string, std::string>>
{
};

TEST_P(EveryPairTest, ReportsItsNamesAndHoldsAReadOnlyType)
{
    const auto& [view, type] = GetParam();
    const std::string strip = MakeStrip("digits_13", 13);
    std::string image = view == "imageslider" || view == "imagetextslider" ? " image=\"" + strip + "\"" : "";
    if (view == "softimageknob")
        image = " center-image=\"" + strip + "\"";
    const std::string node = view == "slider" ? "slider" : view;
    ASSERT_TRUE(Build("<" + node + " title=\"K\" x=\"0\" y=\"0\" w=\"60\" h=\"40\" param=\"Cont\" type=\"" + type +
                      "\"" + image + " fader-size=\"4\">" + FeatureNeeds() + "</" + node + ">"))
        << Error();
    ISlider& slider = Slider("K");
    EXPECT_EQ(slider.GetViewName(), view);
    EXPECT_EQ(slider.GetTypeName(), type);

    const AttributesTable& table = slider.GetAttributes();
    EXPECT_EQ(table.GetName(), view);
    const AttributeAccessor* row = table.Find("type");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<std::string>(static_cast<const std::string&>(row->mGetter(slider))), type);
    EXPECT_EQ(row->mFlags & AttributeAccessor::kWritable, 0u);
    EXPECT_NE(row->mFlags & AttributeAccessor::kNotCopied, 0u);
    EXPECT_EQ(&slider.GetAttributes(), &table) << "one table per class";

    sctest::GuiLog log;
    sctest::CallSlot<void(const std::string&, const std::string&)>(slider, "SetAttributeStr", std::string("type"),
                                                                   std::string("fader"));
    EXPECT_EQ(slider.GetTypeName(), type);
    const std::vector<std::string> lines = log.TextsOf("gui");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& inLine) {
                               return inLine.find(
                                          "Slot SetAttributeStr: attribute 'type' is read only in component K") !=
                                      std::string::npos;
                           }),
              lines.end());

    // The slider drags like any other, whatever its features.
    Drag(slider, 30, 20);
    EXPECT_TRUE(std::isfinite(mModel.Find(Id("Cont"))->mValue));
    sctest::Paint(slider, "pair");
}

INSTANTIATE_TEST_SUITE_P(Sliders, EveryPairTest, ::testing::ValuesIn(ListSliderPairs()),
                         [](const ::testing::TestParamInfo<std::pair<std::string, std::string>>& inInfo) {
                             std::string name = inInfo.param.first + "_" +
                                                (inInfo.param.second.empty() ? "plain" : inInfo.param.second);
                             std::replace(name.begin(), name.end(), '_', 'X');
                             return name;
                         });

TEST_F(ComposedSliderTest, TypeStringsAreMatchedExactly)
{
    ASSERT_TRUE(Build(
        R"(<textslider title="K" x="0" y="0" w="60" h="20" param="Cont" type="radomfaderandtooltip" fader-size="4"/>)"))
        << Error();
    EXPECT_EQ(Slider("K").GetViewName(), "textslider");
    EXPECT_EQ(Slider("K").GetTypeName(), "radomfaderandtooltip");
    for (const char* type : {"randomfaderandtooltip", "Fader", " fader", "mappedsensitivity"})
    {
        EXPECT_FALSE(Build(std::string(R"(<textslider title="K" w="60" h="20" param="Cont" type=")") + type + "\"/>"));
        EXPECT_NE(Error().find(std::string("ISlider: slider unknown. view:'textslider', type='") + type + "'"),
                  std::string::npos)
            << Error();
    }
    // "slider" as a type is no type; a view on a softbar node is ignored.
    ASSERT_TRUE(Build(R"(<slider title="K" view="softknob" x="0" y="0" w="40" h="40" param="Cont" type="slider"/>
                         <softbar title="B" view="softknob" x="0" y="0" w="40" h="40" param="Cont"/>)"))
        << Error();
    EXPECT_EQ(Slider("K").GetViewName(), "softknob");
    EXPECT_EQ(Slider("K").GetTypeName(), "");
    EXPECT_EQ(Slider("B").GetViewName(), "softbar");
    EXPECT_FALSE(IsSliderNodeName("slider"));
    EXPECT_FALSE(IsSliderNodeName("SoftKnob"));
    EXPECT_TRUE(IsSliderNodeName("curveslopeslider"));
}

TEST_F(ComposedSliderTest, MainParameterGoesFirstWithAnEmptyTitle)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="c">
                           <multiple_params param="a"/><multiple_params param="b"/></softknob>)"))
        << Error();
    std::vector<int> ids;
    for (const ParamControllerEntry& entry : Slider("K").GetEntries())
        ids.push_back(entry.mParamId);
    EXPECT_EQ(ids, (std::vector<int>{Id("c"), Id("a"), Id("b")}));

    // The record's titles stay parallel to the ids.
    ParametersAttributes record;
    record.mParamId = 7;
    record.mParamIds = {3, 4};
    record.mTitles = {"a", "b"};
    PutMainParamFirst(record, ids);
    EXPECT_EQ(ids, (std::vector<int>{7, 3, 4}));
    EXPECT_EQ(record.mTitles, (std::vector<std::string>{"", "a", "b"}));
    record.mParamId = 7;
    record.mParamIds = {7, 4};
    record.mTitles = {"a", "b"};
    PutMainParamFirst(record, ids);
    EXPECT_EQ(ids, (std::vector<int>{7, 4})) << "already first: nothing inserted";
}

TEST_F(ComposedSliderTest, UsageRecordingNamesTypeAndView)
{
    mBuilderFlags = BuildFlag::RecordUsedComponents;
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="Cont" type="fader" fader-size="4"/>
                         <softbar title="B" x="0" y="0" w="40" h="40" param="Cont"/>)"))
        << Error();
    const std::set<std::string>& used = mBuilder->GetShared().mUsedComponentTags;
    EXPECT_EQ(used.count("ISlider"), 1u);
    EXPECT_EQ(used.count("fader_softknob"), 1u);
    EXPECT_EQ(used.count("softbar"), 1u);
}

TEST_F(ComposedSliderTest, TablesHoldTheViewsRowsTypeAndTheFeaturesOwnRows)
{
    ASSERT_TRUE(Build(R"(<softknob title="P" x="0" y="0" w="40" h="40" param="Cont"/>
                         <softknob title="Q" x="0" y="0" w="40" h="40" param="Cont" type="fader" fader-size="4"/>
                         <softknob title="R" x="0" y="0" w="40" h="40" param="Cont" type="randomfader" fader-size="4"/>
                         <softknob title="T" x="0" y="0" w="40" h="40" param="Cont" type="radomfaderandtooltip"
                                   fader-size="4"/>
                         <softknob title="M" x="0" y="0" w="40" h="40" param="Cont" type="magneticrandomfader"
                                   fader-size="4"><magnet-values norm-values="0.5"/></softknob>
                         <softknob title="F" x="0" y="0" w="40" h="40" param="Cont" type="autofold" fader-size="4"/>
                         <softknob title="D" x="0" y="0" w="40" h="40" param="Cont" type="modulation">
                           <multiple_params param="f2" title="mod-amount"/></softknob>)"))
        << Error();
    const std::size_t plain = Slider("P").GetAttributes().GetMap().size();
    // The random faders build on the fader and add no rows of their own: a
    // fader row can be written by name on them as on a plain fader.
    const std::size_t fader = Slider("Q").GetAttributes().GetMap().size();
    EXPECT_GT(fader, plain);
    for (const char* title : {"R", "T", "M"})
    {
        const AttributesTable& table = Slider(title).GetAttributes();
        EXPECT_EQ(table.GetMap().size(), fader) << title;
        EXPECT_NE(table.Find("fader-color"), nullptr) << title;
    }
    EXPECT_NE(Slider("F").GetAttributes().Find("fader-color"), nullptr);
    EXPECT_NE(Slider("F").GetAttributes().Find("fold-animation-duration-ms"), nullptr);
    EXPECT_NE(Slider("D").GetAttributes().Find("feedback-color"), nullptr) << "modulation brings the feedback rows";
    EXPECT_NE(&Slider("R").GetAttributes(), &Slider("P").GetAttributes());
    // The fader's attributes are still read from the node.
    EXPECT_FLOAT_EQ(dynamic_cast<WithFader&>(Slider("R")).mFaderSize, 4.0f);
}

// -- Drag, reset and snapping --------------------------------------------------------------------

TEST_F(ComposedSliderTest, DragsMoveByTheCoarseAndFineRates)
{
    ASSERT_TRUE(Build(R"(<slider title="V" x="0" y="0" w="40" h="200" param="Cont"/>
                         <slider title="D" x="0" y="0" w="40" h="200" param="Five"/>
                         <slider title="W" x="0" y="0" w="40" h="200" param="a" value-wrap="1"/>
                         <slider title="S" x="0" y="0" w="40" h="200" param="Cont" sensitivity="0.005"
                                 fine-sensitivity="0.0005" shift-fine-tune="1"/>)"))
        << Error();
    // "shift-fine-tune", which older GUI files carry, is no option: Shift keeps the coarse rate.
    EXPECT_EQ(Slider("S").GetAttributes().Find("shift-fine-tune"), nullptr);
    struct Case
    {
        const char* mSlider;
        const char* mParam;
        float mStart;
        float mFrom;
        float mTo;
        int mMods;
        float mExpected;
    };
    for (const Case& c : std::vector<Case>{
             {"V", "Cont", 0.1f, 150, 50, 0, 0.5f},                                  // +0.004 per pixel up
             {"V", "Cont", 0.1f, 150, 50, juce::ModifierKeys::ctrlModifier, 0.125f}, // fine: 0.00025 per pixel
             {"V", "Cont", 0.5f, 50, 150, 0, 0.1f},                                  // down is negative
             {"V", "Cont", 0.9f, 150, 0, 0, 1.0f},                                   // clamped
             {"D", "Five", 0.0f, 150, 50, 0, 0.5f},                                  // 0.005 per pixel, then snapped
             {"W", "a", 0.9f, 150, 100, 0, 0.1f},                                    // wraps past 1
             {"V", "Cont", 0.1f, 150, 50, juce::ModifierKeys::shiftModifier, 0.5f},  // Shift: no fine steps
             {"S", "Cont", 0.1f, 150, 50, 0, 0.6f},                                  // the whole range in 200 px
             {"S", "Cont", 0.1f, 150, 50, juce::ModifierKeys::ctrlModifier, 0.15f},  // its own fine rate
             {"S", "Cont", 0.1f, 150, 50, juce::ModifierKeys::shiftModifier, 0.6f},  // Shift is never fine
         })
    {
        mModel.SetValue(Id(c.mParam), c.mStart, true);
        Drag(Slider(c.mSlider), c.mFrom, c.mTo, juce::ModifierKeys(c.mMods));
        EXPECT_NEAR(mModel.Find(Id(c.mParam))->mValue, c.mExpected, 1e-4f) << c.mSlider << " " << c.mMods;
    }
}

TEST_F(ComposedSliderTest, CtrlPressedDuringADragContinuesWithoutAJump)
{
    ASSERT_TRUE(Build(R"(<slider title="V" x="0" y="0" w="40" h="280" param="Cont"/>)")) << Error();
    ISlider& slider = Slider("V");
    mModel.SetValue(Id("Cont"), 0.1f, true);
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto ctrl = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    slider.mouseDown(MouseEventAt(slider, 10, 250, left, 10, 250));
    slider.mouseDrag(MouseEventAt(slider, 10, 200, left, 10, 250));
    EXPECT_NEAR(Value("Cont"), 0.3f, 1e-4f);
    slider.mouseDrag(MouseEventAt(slider, 10, 160, ctrl, 10, 250));
    EXPECT_NEAR(Value("Cont"), 0.3f + 40 * 0.00025f, 1e-4f) << "continues from where it was, at the fine rate";
}

TEST_F(ComposedSliderTest, DoubleClickResetsToTheDefaultOrTheCustomValue)
{
    ASSERT_TRUE(Build(R"(<slider title="V" x="0" y="0" w="40" h="200" param="Cont"/>
                         <softknob title="R" x="0" y="0" w="40" h="40" param="a" custom-reset-value="0.25" reverse="1"/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.7f, true);
    Slider("V").mouseDoubleClick(MouseAt(Slider("V"), 10, 10));
    EXPECT_FLOAT_EQ(Value("Cont"), 0.1f);
    Slider("R").mouseDoubleClick(MouseAt(Slider("R"), 10, 10));
    EXPECT_FLOAT_EQ(Value("a"), 0.75f) << "the reset value is in view orientation";
}

TEST_F(ComposedSliderTest, PrecisionSnapsWhatADragSets)
{
    ASSERT_TRUE(Build(R"(<slider title="V" x="0" y="0" w="40" h="200" param="Cont" mapping-min="0" mapping-max="10"
                                 mapping-precision="1"/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.0f, true);
    Drag(Slider("V"), 150, 137); // 13 px: 0.052, plain 0.52, shown with one decimal
    EXPECT_NEAR(Value("Cont"), 0.05f, 1e-5f);
    EXPECT_EQ(Slider("V").GetValueText(Id("Cont")), "0.5");
}

// A slider's value text shows the fine decimals of its own precisions, the
// all-zero ones beyond the coarse precision dropped; a precision of -1 takes
// the decimals the value formatter chooses by magnitude.
TEST_F(ComposedSliderTest, ValueTextsTakeTheFineDecimalsOrTheAutomaticOnes)
{
    ASSERT_TRUE(Build(R"(<slider title="V" x="0" y="0" w="40" h="200" param="Cont" mapping-min="0" mapping-max="100"
                                 mapping-precision="1" mapping-precision-finetune="3"/>
                         <textslider title="T" x="50" y="0" w="60" h="20" param="Cont" mapping-min="0"
                                     mapping-max="100" precision-displayed="-1"/>)"))
        << Error();
    const struct
    {
        float mNormalised;
        const char* mValueText;
        const char* mShown;
    } cases[] = {
        {0.005234f, "0.523", "0.523"}, {0.05f, "5.0", "5.00"},        {0.05234f, "5.234", "5.23"},
        {0.5234f, "52.340", "52.3"},   {0.99999f, "99.999", "100.0"}, {0.000004f, "0.0", "0.00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mNormalised);
        mModel.SetValue(Id("Cont"), c.mNormalised, true);
        EXPECT_EQ(Slider("V").GetValueText(Id("Cont")), c.mValueText);
        EXPECT_EQ(Get<TextSlider>("T").GetText(), c.mShown);
    }
}

// A field that shows its tooltip line shows it as it is; the prefix goes
// before the value texts of the other display modes only.
TEST_F(ComposedSliderTest, TextPrefixLeavesTheTooltipLineAlone)
{
    ASSERT_TRUE(Build(R"(<textslider title="Tip" x="0" y="0" w="60" h="20" param="Cont" display-tooltip="1"
                                     text-prefix="Op "/>
                         <textslider title="Bare" x="70" y="0" w="60" h="20" param="Cont" display-tooltip="1"/>
                         <textslider title="Plain" x="0" y="30" w="60" h="20" param="Cont" text-prefix="Op "/>
                         <textslider title="Raw" x="0" y="60" w="60" h="20" param="Cont" display-mapping="0"
                                     text-prefix="Op "/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.25f, true);
    for (const auto& [title, shown] : std::vector<std::pair<const char*, std::string>>{
             {"Tip", Get<TextSlider>("Bare").GetText()}, {"Plain", "Op 0.250"}, {"Raw", "Op 0.250"}})
        EXPECT_EQ(Get<TextSlider>(title).GetText(), shown) << title;
    EXPECT_FALSE(Get<TextSlider>("Bare").GetText().empty());
}

// A value's own text comes from the node, else from its style; a style's
// texts are not added to the node's own.
TEST_F(ComposedSliderTest, TextsForValuesComeFromTheNodeElseItsStyle)
{
    ASSERT_TRUE(Build(R"(<textslider title="Styled" x="0" y="0" w="60" h="20" param="Cont" predefined-style="S"/>
                         <textslider title="Own" x="0" y="30" w="60" h="20" param="Cont" predefined-style="S"
                                     text-for-value="0.25;Quarter"/>)",
                      R"(<predefined-style title="S" text-for-value="0.5;Half"/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.5f, true);
    EXPECT_EQ(Get<TextSlider>("Styled").GetText(), "Half");
    EXPECT_NE(Get<TextSlider>("Own").GetText(), "Half");
    mModel.SetValue(Id("Cont"), 0.25f, true);
    EXPECT_EQ(Get<TextSlider>("Own").GetText(), "Quarter");
}

TEST_F(ComposedSliderTest, TooltipTemplateWrapsTheLastValueText)
{
    mSharedComponents = "<messagemanager/>";
    ASSERT_TRUE(Build(R"(<slider title="T" x="0" y="0" w="40" h="40" param="Cont" show-standard-tooltip="Gain: @"/>
                         <slider title="N" x="0" y="0" w="40" h="40" param="Cont" show-standard-tooltip="Gain"/>
                         <slider title="O" x="0" y="0" w="40" h="40" param="Cont" slider-tooltip="0"/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.5f, true);
    EXPECT_EQ(HoverText(Slider("T")), "Cont: Gain: 0.500");
    EXPECT_EQ(HoverText(Slider("N")), "Cont: 0.500") << "no placeholder: unchanged";
    EXPECT_EQ(HoverText(Slider("O")), "") << "slider-tooltip off";
}

// A bar that keeps its value in a plain field.
struct FieldSlider : IUncontrolledSlider
{
    using IUncontrolledSlider::IUncontrolledSlider;
    float GetValue() override { return mField; }
    void SetValue(float inValue) override { mField = inValue; }
    float mField = 0.2f;
};

TEST(UncontrolledSliderTest, VerticalDragsMoveOneHundredthPerPixel)
{
    FieldSlider slider("U");
    slider.setBounds(0, 0, 100, 20);
    slider.mouseDrag(MouseAt(slider, 5, 0));
    EXPECT_FLOAT_EQ(slider.mField, 0.2f) << "no press, no drag";
    slider.mouseDown(MouseAt(slider, 5, 60));
    slider.mouseDrag(MouseAt(slider, 5, 10));
    EXPECT_NEAR(slider.mField, 0.7f, 1e-5f);
    slider.mouseDrag(MouseAt(slider, 5, -200));
    EXPECT_FLOAT_EQ(slider.mField, 1.0f);
    slider.mouseUp(MouseAt(slider, 5, -200));

    slider.mBipolar = true;
    slider.mBarColour = juce::Colour(kArc);
    slider.mField = 0.0f;
    slider.mouseDown(MouseAt(slider, 5, 0));
    slider.mouseDrag(MouseAt(slider, 5, 300));
    EXPECT_FLOAT_EQ(slider.mField, -1.0f) << "bipolar values stop at -1";
    const juce::Image image = sctest::Paint(slider, "uncontrolled_bipolar");
    EXPECT_EQ(image.getPixelAt(25, 10).getARGB(), kArc) << "half the width, left of the centre";
    EXPECT_NE(image.getPixelAt(75, 10).getARGB(), kArc);

    // The component's standard content (here its background image) lies
    // under the bar.
    juce::Image backdrop(juce::Image::ARGB, 100, 20, true);
    backdrop.clear(backdrop.getBounds(), juce::Colour(0xFF00FF00u));
    slider.SetBackgroundDrawable(backdrop, false);
    const juce::Image withImage = sctest::Paint(slider, "uncontrolled_background_image");
    EXPECT_EQ(withImage.getPixelAt(75, 10).getARGB(), 0xFF00FF00u) << "the background image";
    EXPECT_EQ(withImage.getPixelAt(25, 10).getARGB(), kArc) << "the bar over it";
}

// -- A feature answer that would freeze or corrupt the drag ----------------------------------------

struct BrokenHook : SliderFeature
{
    float GetDragSensitivity(const juce::MouseEvent&, int) { return mSensitivity; }
    SliderNewValue ComputeNewValue(float, float, int) { return {mValue, false}; }
    static inline float mSensitivity = 0.0f;
    static inline float mValue = -1.0f;
};
namespace SliderTagsForTest
{
struct Broken
{
    static inline const std::string kTypeName{"broken"};
};
} // namespace SliderTagsForTest

TEST_F(ComposedSliderTest, UnusableFeatureAnswersAreIgnored)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="100" h="100"/>)")) << Error();
    const XmlNode* node = nullptr;
    auto document = ParseXmlString(R"(<slider param="Cont"/>)", false);
    node = document->GetRoot();
    using Composed = SliderComposer<ISlider, SliderTagsForTest::Broken, BrokenHook>;
    // A zero sensitivity would freeze the drag; a value that is not a number
    // or infinite would reach the parameter.
    for (const auto& [sensitivity, value] : std::vector<std::pair<float, float>>{
             {0.0f, -1.0f}, {std::nanf(""), std::nanf("")}, {INFINITY, INFINITY}, {-INFINITY, -INFINITY}})
    {
        BrokenHook::mSensitivity = sensitivity;
        BrokenHook::mValue = value;
        std::unique_ptr<ISlider> slider = Composed::Create(*node, "X", mBuilder.get(), mBuilder->GetShared());
        slider->setBounds(0, 0, 40, 200);
        mModel.SetValue(Id("Cont"), 0.1f, true);
        Drag(*slider, 150, 50);
        EXPECT_NEAR(Value("Cont"), 0.5f, 1e-4f) << sensitivity << " " << value;
    }
}

// -- Build errors ----------------------------------------------------------------------------------

TEST_F(ComposedSliderTest, BuildErrorsNameTheProblem)
{
    MakeStrip("plain", 1);
    struct Case
    {
        std::string mXml;
        std::string mMessage;
    };
    for (const Case& c : std::vector<Case>{
             {R"(<softknob title="K" w="40" h="40" param="Cont" type="nosuch"/>)",
              "ISlider: slider unknown. view:'softknob', type='nosuch'"},
             {R"(<slider title="K" view="x" w="40" h="40" param="Cont"/>)", "ISlider: view unknown:'x'"},
             // View and type names take the string constants only, never a parameter's item list.
             {R"x(<softknob title="K" w="40" h="40" param="Cont" type="item_list(Five)"/>)x",
              "ISlider: slider unknown. view:'softknob', type='item_list(Five)'"},
             {R"x(<slider title="K" view="item_list(Cont)" w="40" h="40" param="Cont"/>)x",
              "ISlider: view unknown:'item_list(Cont)'"},
             {R"(<slider title="K" w="40" h="40" param="Cont" type="Fader"/>)",
              "ISlider: slider unknown. view:'slider', type='Fader'"},
             {R"(<softknob title="K" w="40" h="40" param="Cont" background-value-span-min="1.0"/>)",
              "K: value of background-value-span-min should be in [0;1["},
             {R"(<slidingknob title="K" w="40" h="40" param="Cont" bipolar="1"/>)", "K: SlidingKnob can't be bipolar."},
             {R"(<imageslider title="K" w="40" h="40" param="Cont" image="plain.png"/>)",
              "K: Attribute (image-nb) required not defined"},
             {R"(<slider title="K" w="40" h="40" param="Cont" mapping="linear"/>)",
              "Attribute (mapping-min) required not defined"},
             {R"(<slider title="K" w="40" h="40" param="Cont" snap-to-precision="some"/>)",
              "Unknown value for snap-to-precision: some"},
             {R"(<softbar title="K" w="40" h="40" param="Cont" margin-width="3" inner-width="20"/>)",
              "Can't have both margin-width and inner-width for slider K"},
             // A count that would make the dot row or the digit spacing divide by zero.
             {R"(<softknob title="K" w="40" h="40" param="Cont" ring-discrete="1"/>)",
              "K: ring-discrete needs ring-discrete-nb-values of 1 or more"},
             {R"(<imagetextslider title="K" w="40" h="40" param="Cont" image="plain.png" nb-digits="1"/>)",
              "K: nb-digits must be 2 or more, not 1"},
             // No parameter: the missing one is named before any reader's own complaint.
             {R"(<softbar title="K" w="40" h="40" margin-width="3" inner-width="20"/>)",
              "An IViewControlled does not have its IParameterController param_id 4294967295"},
         })
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
        // The slider that failed after binding is gone with its binding: a
        // change of its parameter reaches no view.
        mModel.SetValue(Id("Cont"), 0.3f, true);
    }
    EXPECT_EQ(ISlider::ParseMouseModifiers("shift+left"), 17);
    EXPECT_EQ(ISlider::ParseMouseModifiers("any"), 0);
}

// A custom mapping missing a bound is reported from the slider's own place,
// the same whichever file reads the options.
TEST_F(ComposedSliderTest, AMappingWithoutABoundIsReportedFromTheSlider)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Holder" x="0" y="0" w="100" h="100"/>)")) << Error();
    for (const auto& [xml, missing] : std::vector<std::pair<const char*, const char*>>{
             {R"(<slider mapping="linear"/>)", "mapping-min"}, {R"(<slider mapping-min="0.1"/>)", "mapping-max"}})
    {
        SCOPED_TRACE(xml);
        auto document = ParseXmlString(xml, false);
        ISliderAttribute options;
        try
        {
            ISlider::GetSliderAttribute(*document->GetRoot(), mBuilder->GetShared(), options);
            ADD_FAILURE() << "no error";
        }
        catch (const Vorlake::CException& error)
        {
            EXPECT_EQ(error.GetText(), std::string("Attribute (") + missing + ") required not defined");
            EXPECT_NE(std::string(error.what()).find("(jucevorlakelib/src/widgets/sliders/ISlider:"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(ComposedSliderTest, ShadowOffsetNeedsTwoItems)
{
    ASSERT_TRUE(Build(R"(<softbar title="B" x="0" y="0" w="40" h="40" param="Cont"/>)")) << Error();
    ISlider& bar = Slider("B");
    const AttributeAccessor* row = bar.GetAttributes().Find("bar-drop-shadow-offset");
    ASSERT_NE(row, nullptr);
    row->mSetter(bar, AttributeValue(std::string("2*3,-1")));
    EXPECT_EQ(static_cast<const std::string&>(row->mGetter(bar)), "6,-1");
    EXPECT_THROW(row->mSetter(bar, AttributeValue(std::string("4"))), std::exception);
    EXPECT_EQ(static_cast<const std::string&>(row->mGetter(bar)), "6,-1") << "a refused text changes nothing";
    row->mSetter(bar, AttributeValue(std::string()));
    EXPECT_EQ(static_cast<const std::string&>(row->mGetter(bar)), "0,0");
}

TEST_F(ComposedSliderTest, KnobLayerRowsReadTheLayerWords)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="Cont"/>)")) << Error();
    const AttributesTable& table = Get<SoftKnob>("K").GetAttributes();
    // The layer rows read the words the node takes.
    for (const char* name : {"center-position", "center-shadow-position"})
    {
        SCOPED_TRACE(name);
        const AttributeAccessor* row = table.Find(name);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->mParser);
        EXPECT_EQ(static_cast<int>(row->mParser("over-outlines", "K")), 1);
        try
        {
            row->mParser("Over", "K");
            ADD_FAILURE() << "an unknown word is refused";
        }
        catch (const std::exception& inError)
        {
            EXPECT_NE(std::string(inError.what()).find("K: unknown center-shadow-position : 'Over'"), std::string::npos)
                << inError.what();
        }
    }
}

// -- Text views ------------------------------------------------------------------------------------

TEST_F(ComposedSliderTest, TypedNumbersPickTheMatchingItem)
{
    ASSERT_TRUE(Build(R"(<textslider title="P" x="0" y="0" w="80" h="20" param="Pow"/>
                         <textslider title="M" x="0" y="30" w="80" h="20" param="Mixed"/>
                         <textslider title="C" x="0" y="60" w="80" h="20" param="Cont"/>
                         <textslider title="G" x="0" y="90" w="80" h="20" param="Gap"/>)"))
        << Error();
    auto type = [&](const char* inTitle, const std::string& inKeys) {
        auto& slider = Get<TextSlider>(inTitle);
        slider.mouseDown(MouseAt(slider, 5, 5));
        slider.mouseUp(MouseAt(slider, 5, 5));
        testsupport::TypeIntoTextSlider(slider, inKeys);
        return slider.IsEditing();
    };
    EXPECT_FALSE(type("P", "3"));
    EXPECT_FLOAT_EQ(Value("Pow"), 2.0f / 3.0f) << "3 selects 4";
    EXPECT_EQ(Get<TextSlider>("P").GetText(), "4");
    EXPECT_TRUE(type("M", "3")) << "no exact match: the editor stays open";
    EXPECT_FLOAT_EQ(Value("Mixed"), 0.0f);
    EXPECT_FALSE(type("G", "3"));
    EXPECT_FLOAT_EQ(Value("Gap"), 0.5f) << "items 0, 5, 10 in order: 3 selects 5";
    EXPECT_FALSE(type("C", "0.25"));
    EXPECT_FLOAT_EQ(Value("Cont"), 0.25f);
    EXPECT_FALSE(type("C", "-")) << "no number reads as 0 and throws nothing";
    EXPECT_FLOAT_EQ(Value("Cont"), 0.0f);
    EXPECT_EQ(Get<TextSlider>("C").GetText(), "0.000");
}

// "show-text-editor-on-click" opens the editor on a release in place after a
// press longer than 133 ms, also one held long; a release elsewhere does not,
// nor one after a drag that came back to the press.
TEST_F(ComposedSliderTest, AStillPressOpensTheTextEditor)
{
    ASSERT_TRUE(Build(R"(<textslider title="C" x="0" y="0" w="80" h="20" param="Cont"
                                     show-text-editor-on-click="1"/>)"))
        << Error();
    auto& slider = Get<TextSlider>("C");
    struct Case
    {
        const char* mWhat;
        float mUpX;
        int mHeldMs;
        bool mOpens;
        float mDragX = -1;
    };
    const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    for (const Case& c : {Case{"a quick click", 5, 60, false}, Case{"a press of 0.2 s", 5, 200, true},
                          Case{"a press of 0.6 s", 5, 600, true}, Case{"moved 2 px", 7, 200, false},
                          Case{"dragged 30 px and back", 5, 400, false, 35}})
    {
        slider.mouseDown(MouseAt(slider, 5, 5));
        if (c.mDragX >= 0)
        {
            slider.mouseDrag(MouseEventAt(slider, c.mDragX, 5, held, 5, 5));
            slider.mouseDrag(MouseEventAt(slider, 5, 5, held, 5, 5));
        }
        slider.mouseUp(ReleaseAfter(slider, c.mUpX, 5, 5, 5, c.mHeldMs));
        EXPECT_EQ(slider.IsEditing(), c.mOpens) << c.mWhat;
        slider.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_FALSE(slider.IsEditing()) << c.mWhat;
    }
}

// -- Pixels ----------------------------------------------------------------------------------------

TEST_F(ComposedSliderTest, SoftKnobColoursTheArcUpToItsValue)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="100" h="100" param="Cont" bg-color="FF203040"
                                   fg-color="FFE0A020"/>)"))
        << Error();
    auto& knob = Get<SoftKnob>("K");
    mModel.SetValue(Id("Cont"), 0.75f, true);
    const juce::Image image = sctest::Paint(knob, "softknob_075");
    // The middle of the ring band: radius 50, band 0.4 R thick.
    const auto probe = [&](float inValue) {
        const juce::Point<float> p = knob.PointAt(knob.AngleOf(inValue), 40.0f);
        return image.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y)).getARGB();
    };
    EXPECT_EQ(probe(0.1f), kArc);
    EXPECT_EQ(probe(0.7f), kArc);
    EXPECT_EQ(probe(0.9f), kTrack);
    EXPECT_EQ(image.getPixelAt(50, 50).getAlpha(), 0) << "no centre colour: nothing in the middle";
}

TEST_F(ComposedSliderTest, BipolarSoftBarFillsFromTheCentre)
{
    ASSERT_TRUE(Build(R"(<softbar title="B" x="0" y="0" w="200" h="20" param="Cont" horizontal="1" bipolar="1"
                                  bg-color="FF203040" fg-color="FFE0A020"/>)"))
        << Error();
    mModel.SetValue(Id("Cont"), 0.25f, true);
    const juce::Image image = sctest::Paint(Slider("B"), "softbar_bipolar_025");
    for (const auto& [x, colour] : std::vector<std::pair<int, juce::uint32>>{
             {20, kTrack}, {45, kTrack}, {55, kArc}, {95, kArc}, {105, kTrack}, {180, kTrack}})
        EXPECT_EQ(image.getPixelAt(x, 10).getARGB(), colour) << x;
}

TEST_F(ComposedSliderTest, ImageSliderShowsTheFrameOfItsValue)
{
    const std::string strip = MakeStrip("knob_64", 64);
    ASSERT_TRUE(Build(R"(<imageslider title="I" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip + R"("/>)"))
        << Error();
    auto& slider = Get<ImageSlider>("I");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.0f, 1}, {0.5f, 33}, {1.0f, 64}})
    {
        mModel.SetValue(Id("Cont"), value, true);
        EXPECT_EQ(slider.mCurrentFrame, frame) << value;
        const juce::Image image = sctest::Paint(slider, "imageslider_" + std::to_string(frame));
        EXPECT_EQ(image.getPixelAt(16, 16).getRed(), frame) << value;
    }
}

// Frames count from 1: frame 0, before any value was shown, is none.
TEST_F(ComposedSliderTest, ImageSliderWithoutAFrameDrawsNothing)
{
    const std::string strip = MakeStrip("knob_8", 8);
    ASSERT_TRUE(Build(R"(<imageslider title="I" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip + R"("/>)"))
        << Error();
    auto& slider = Get<ImageSlider>("I");
    slider.mCurrentFrame = 0;
    const juce::Image image = sctest::Paint(slider, "imageslider_no_frame");
    EXPECT_EQ(sctest::CountPixels(image, [](juce::Colour inColour) { return inColour.getAlpha() != 0; }), 0);
}

// Attribute-table writes of the common slider options only store the option
// (it shows at the next repaint), and so do the knob's three centre colours;
// the knob's, the bar's and the text slider's own rows repaint when the value
// changes (a view restyled through a slot shows it at once). The knob's
// centre-icon text has an empty table default.
// A text row reads the member itself; copying the rows to another slider
// gives that slider its own text, which a later change of the source leaves.
TEST_F(ComposedSliderTest, TextRowsReadTheMemberAndCopyIntoTheTarget)
{
    ASSERT_TRUE(Build(R"(<textslider title="A" x="0" y="0" w="60" h="20" param="Cont" unit="Hz" display-unit="1"/>
                         <textslider title="B" x="0" y="30" w="60" h="20" param="Cont"/>)"))
        << Error();
    ISlider& a = Get<ISlider>("A");
    ISlider& b = Get<ISlider>("B");
    const AttributeAccessor* unit = a.GetAttributes().Find("unit");
    ASSERT_NE(unit, nullptr);
    const AttributeValue read = unit->mGetter(a);
    EXPECT_EQ(read.GetTag(), AttributeValue::TextReferenceTag);
    EXPECT_EQ(static_cast<const std::string&>(read), "Hz");
    b.CopyAttributesFrom(a);
    EXPECT_EQ(static_cast<const std::string&>(unit->mGetter(b)), "Hz");
    unit->mSetter(a, AttributeValue(std::string("dB")));
    EXPECT_EQ(static_cast<const std::string&>(unit->mGetter(a)), "dB");
    EXPECT_EQ(static_cast<const std::string&>(unit->mGetter(b)), "Hz") << "the copy is the target's own";
}

// The attribute slots write a row and repaint nothing themselves: the rows
// of a view's own look repaint on a change, so an edit shows at once.
TEST_F(ComposedSliderTest, OptionRowWritesRepaintOnlyWhereTheViewAsks)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="Cont"/>
                         <textslider title="T" x="0" y="50" w="40" h="20" param="Cont"/>
                         <softbar title="B" x="50" y="0" w="20" h="60" param="Cont"/>
                         <softknob title="H" x="80" y="0" w="40" h="40" param="Cont" type="highlight">
                           <multiple_params param="Region" title="highlighted-region"/></softknob>
                         <slider title="V" x="130" y="0" w="20" h="60" param="Cont" type="hiddenandvarying"/>)"))
        << Error();
    struct Case
    {
        const char* mSlider;
        const char* mRow;
        AttributeValue mValue;
        int mRepaints;
        // After the same value is written again.
        int mAgain;
    };
    for (const Case& c : std::vector<Case>{
             {"K", "reverse", AttributeValue(true), 0, 0},
             {"K", "fine-tune", AttributeValue(false), 0, 0},
             {"K", "center-color", AttributeValue(juce::Colour(0xFF102030u)), 0, 0},
             {"K", "angle", AttributeValue(2.0), 1, 1},
             {"K", "center-value-min-color", AttributeValue(juce::Colour(0xFF102030u)), 1, 1},
             {"K", "center-outline", AttributeValue(0.5), 1, 1},
             {"K", "ring-inner-shadow-position", AttributeValue(1), 1, 1},
             {"K", "ring-discrete-nb-values", AttributeValue(5), 1, 1},
             {"B", "inner-width", AttributeValue(0.5), 1, 1},
             {"B", "bar-hover-color", AttributeValue(juce::Colour(0xFF102030u)), 1, 1},
             {"B", "bar-drop-shadow-position", AttributeValue(2), 1, 1},
             {"T", "reverse", AttributeValue(true), 0, 0},
             {"T", "value-marker", AttributeValue(true), 1, 1},
             {"T", "span-height", AttributeValue(0.5), 1, 1},
             {"T", "unit", AttributeValue(std::string("Hz")), 1, 1},
             // The region's and the varying colour's rows only store: the
             // value shows at the next repaint.
             {"H", "highlight-color", AttributeValue(juce::Colour(0xFF102030u)), 0, 0},
             {"H", "highlight-edit-range", AttributeValue(false), 0, 0},
             {"H", "highlight-display-extremities", AttributeValue(false), 0, 0},
             {"V", "min-alpha", AttributeValue(0.25), 0, 0},
             {"V", "alpha-origin", AttributeValue(0.25), 0, 0},
             {"V", "positive-color", AttributeValue(juce::Colour(0xFF102030u)), 0, 0},
         })
    {
        ISlider& slider = Get<ISlider>(c.mSlider);
        slider.setVisible(true);
        const AttributeAccessor* row = slider.GetAttributes().Find(c.mRow);
        ASSERT_NE(row, nullptr) << c.mRow;
        auto* counter = new RepaintCounter;
        slider.setCachedComponentImage(counter);
        // Attaching the image repaints once.
        counter->mCount = 0;
        row->mSetter(slider, c.mValue);
        EXPECT_EQ(counter->mCount, c.mRepaints) << c.mRow;
        row->mSetter(slider, c.mValue);
        EXPECT_EQ(counter->mCount, c.mAgain) << c.mRow << ": the same value again";
        slider.repaint();
        EXPECT_EQ(counter->mCount, c.mAgain + 1) << "the counter sees a repaint";
        slider.setCachedComponentImage(nullptr);
    }
    // The text slider's table is the common one and its eight rows.
    const AttributesTable& text = Get<ISlider>("T").GetAttributes();
    EXPECT_EQ(text.Find("param-text-unit"), nullptr);
    EXPECT_EQ(text.Find("fuzzy-marker-span"), nullptr);
    const AttributeAccessor* icon = Get<ISlider>("K").GetAttributes().Find("center-value-icon-text");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(static_cast<const std::string&>(icon->mDefault), "\xEE\xA4\x93") << "U+E913";
}

TEST_F(ComposedSliderTest, KnobRingCursorOnlyWhileTheKnobTakesTheMouse)
{
    // The centre is interactive and the amount takes the ring.
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="100" h="100" param="Cont" type="modulation"
                                   center-color="FF808080" mod-assign-always-on="1">
                           <multiple_params param="f2" title="mod-amount"/></softknob>)"))
        << Error();
    ISlider& knob = Slider("K");
    knob.mouseMove(MouseAt(knob, 50, 5));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor) << "over the ring";
    knob.mouseMove(MouseAt(knob, 50, 50));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::NormalCursor) << "over the centre";
    knob.setEnabled(false);
    knob.mouseMove(MouseAt(knob, 50, 5));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::NormalCursor) << "disabled: no drag to offer";
}

// The slot colours the centre and leaves the centre's mouse handling as it
// was; writing the "center-value-color" entry, even with the same colour,
// recomputes it: the ring then offers the amount's drag.
TEST_F(ComposedSliderTest, ACentreColouredBySlotTakesTheMouseOnceItsEntryIsWritten)
{
    ASSERT_TRUE(Build(R"(<softknob title="K" x="0" y="0" w="100" h="100" param="Cont" type="modulation"
                                   mod-assign-always-on="1">
                           <multiple_params param="f2" title="mod-amount"/></softknob>)"))
        << Error();
    ISlider& knob = Slider("K");
    knob.mouseMove(MouseAt(knob, 50, 5));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::NormalCursor) << "no centre: no zones";
    sctest::CallSlot<void(const std::string&)>(knob, "SetCenterValueColor", std::string("FF808080"));
    knob.mouseMove(MouseAt(knob, 50, 5));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::NormalCursor) << "the slot leaves the flag";
    const AttributeAccessor* entry = knob.GetAttributes().Find("center-value-color");
    ASSERT_NE(entry, nullptr);
    entry->mSetter(knob, AttributeValue(juce::Colour(0xFF808080u)));
    knob.mouseMove(MouseAt(knob, 50, 5));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor) << "over the ring";
    knob.mouseMove(MouseAt(knob, 50, 50));
    EXPECT_TRUE(knob.getMouseCursor() == juce::MouseCursor::NormalCursor) << "over the centre";
}

TEST_F(ComposedSliderTest, FaderHandleTakesItsHoverLookFromAForcedHover)
{
    // Keyboard navigation and hover slots force the hover without a pointer.
    ASSERT_TRUE(Build(R"(<slider title="F" x="0" y="0" w="20" h="100" param="Cont" type="fader" fader-size="10"
                                 fader-color="FF20C020" fader-hover-color="FFC02020"/>)"))
        << Error();
    ISlider& fader = Slider("F");
    mModel.SetValue(Id("Cont"), 0.5f, true);
    EXPECT_EQ(sctest::Paint(fader, "fader_plain").getPixelAt(10, 50).getARGB(), 0xFF20C020u);
    fader.SetForcedHover(true);
    EXPECT_EQ(sctest::Paint(fader, "fader_forced_hover").getPixelAt(10, 50).getARGB(), 0xFFC02020u);
}

TEST_F(ComposedSliderTest, ImageSliderHoverTintIsTheHoverLooksOwnColour)
{
    const std::string strip = MakeStrip("tint", 1);
    // The hover colour equals the background one: it is still the hover look's own.
    ASSERT_TRUE(Build(R"(<imageslider title="Own" x="0" y="0" w="32" h="32" param="Cont" image-nb="1" image=")" +
                      strip + R"(" bg-color="FF2040C0" hover-bg-color="FF2040C0"/>
                         <imageslider title="Inherited" x="0" y="40" w="32" h="32" param="Cont" image-nb="1"
                                      image=")" +
                      strip + R"(" bg-color="FF2040C0"/>)"))
        << Error();
    for (const auto& [title, tinted] : std::vector<std::pair<std::string, bool>>{{"Own", true}, {"Inherited", false}})
    {
        auto& slider = Get<ImageSlider>(title);
        slider.mouseEnter(MouseAt(slider, 5, 5));
        const juce::Colour pixel = sctest::Paint(slider, "imageslider_hover_" + title).getPixelAt(16, 16);
        EXPECT_EQ(pixel.getARGB(), tinted ? 0xFF2040C0u : juce::Colour(1, 0, 0).getARGB()) << title;
    }
}

TEST_F(ComposedSliderTest, ImageMappingTableBendsTheFrameCurve)
{
    const std::string strip = MakeStrip("bent_64", 64);
    ASSERT_TRUE(Build(R"(<imageslider title="I" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip +
                      R"(" image-mapping-table="0, 0.9,,1"/>)"))
        << Error();
    auto& slider = Get<ImageSlider>("I");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.0f, 1}, {0.5f, 58}, {1.0f, 64}})
    {
        mModel.SetValue(Id("Cont"), value, true);
        EXPECT_EQ(slider.mCurrentFrame, frame) << value;
    }
    for (const auto& [table, message] : std::vector<std::pair<std::string, std::string>>{
             {"0.1, 1.2", "Can't read attribute image-mapping-table (must be bounded between 0 and 1) for slider J"},
             {"0.5, 0.2", "TablePotardMapping: table is not striclty increasing."},
             {",,", "TablePotardMapping: empty table."}})
    {
        EXPECT_FALSE(Build(R"(<imageslider title="J" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip +
                           R"(" image-mapping-table=")" + table + R"("/>)"))
            << table;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

// The marker rectangle defaults to the size of the marker's first numbered
// file; marker-w and marker-h win over it.
TEST_F(ComposedSliderTest, ImageSliderMarkerTakesItsFirstFramesSize)
{
    const std::string strip = MakeStrip("knob_8", 8);
    const std::string marker = MakeStrip("mark_4", 4, 6, 10);
    for (const auto& [extra, width, height] : std::vector<std::tuple<std::string, int, int>>{
             {"", 6, 10}, {R"( marker-w="3")", 3, 10}, {R"( marker-w="3" marker-h="4")", 3, 4}})
    {
        ASSERT_TRUE(Build(R"(<imageslider title="I" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip +
                          R"(" marker-image=")" + marker + R"(" marker-x="2")" + extra + "/>"))
            << Error();
        auto& slider = Get<ImageSlider>("I");
        EXPECT_EQ(slider.mMarkerImageNb, 4) << extra;
        EXPECT_EQ(slider.mMarkerX, 2) << extra;
        EXPECT_EQ(slider.mMarkerW, width) << extra;
        EXPECT_EQ(slider.mMarkerH, height) << extra;
    }
}

// A marker sequence kept in one strip file has no numbered first file: its
// first frame gives the default size, and the marker is drawn.
TEST_F(ComposedSliderTest, ImageSliderStripMarkerTakesItsFirstFramesSize)
{
    const std::string strip = MakeStrip("knob_8", 8);
    juce::MemoryOutputStream png;
    juce::Image frame(juce::Image::ARGB, 6, 10, false, juce::SoftwareImageType());
    frame.clear(frame.getBounds(), juce::Colours::red);
    juce::PNGImageFormat().writeImageToStream(frame, png);
    // The strip file: "QSTR", version 1, frame count, frame size, offsets, frames.
    std::string bytes = "QSTR";
    for (const std::uint32_t word : {1u, 2u, 6u, 10u, 28u, static_cast<std::uint32_t>(28 + png.getDataSize())})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    for (int i = 0; i < 2; ++i)
        bytes.append(static_cast<const char*>(png.getData()), png.getDataSize());
    std::ofstream(mFolder / "mark.qstr", std::ios::binary) << bytes;
    ASSERT_TRUE(Build(R"(<imageslider title="I" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip +
                      R"(" marker-image="mark.qstr" marker-image-nb="2" marker-x="4" marker-y="2"/>)"))
        << Error();
    auto& slider = Get<ImageSlider>("I");
    EXPECT_EQ(slider.mMarkerW, 6);
    EXPECT_EQ(slider.mMarkerH, 10);
    juce::Image image(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        slider.DrawValueMarker(g, 0.0f, juce::Colours::white, juce::Colour(0x00FFFFFFu), Id("Cont"));
    }
    EXPECT_EQ(image.getPixelAt(6, 6), juce::Colour(0xFFFF0000u));
    EXPECT_EQ(image.getPixelAt(20, 20).getAlpha(), 0);
}

// A frame count in the image name beyond the int range fails as std::stoi
// does; other names without a whole number give none.
TEST_F(ComposedSliderTest, ImageSliderCountFromTheName)
{
    for (const char* name : {"knob_2147483648.png", "knob_99999999999999999999.png", "knob_-2147483649.png"})
        EXPECT_THROW(ImageSlider::FrameCountFromName(name), std::out_of_range) << name;
    EXPECT_EQ(ImageSlider::FrameCountFromName("knob_+64.png"), 64);
    EXPECT_EQ(ImageSlider::FrameCountFromName("knob_2147483647.png"), 2147483647);
    for (const char* name : {"knob_x64.png", "knob_64x.png", "knob_-.png", "knob.png"})
        EXPECT_EQ(ImageSlider::FrameCountFromName(name), std::nullopt) << name;
    EXPECT_FALSE(Build(R"(<imageslider title="K" w="40" h="40" param="Cont" image="knob_99999999999.png"/>)"));
    EXPECT_NE(Error().find("stoi argument out of range"), std::string::npos) << Error();
}

// -- Sliders on parameters with a mapping of their own ---------------------------------------------

// Parameters whose plain values are not 0..1: a curve (x squared over 0..100),
// an offset range (10..110 Hz) and whole numbers (0..7). A slider without
// mapping attributes works in these plain units.
class MappedParameterSliderTest : public ComposedSliderTest
{
protected:
    MappedParameterSliderTest()
    {
        using namespace Vorlake::MappingTools;
        const auto add = [&](const char* inName, ParamMapping inMapping, int inPrecision, int inFine,
                             const char* inUnit) {
            const int id = mModel.Add({inName, inName, {}, 0.0f, 0.0f});
            inMapping.mPrecision = inPrecision;
            inMapping.mFinetunePrecision = inFine;
            mModel.SetMapping(id, inMapping);
            mModel.SetUnit(id, inUnit);
        };
        add("Curve", ParamMapping(0.0f, 100.0f, kMappingX, 2.0f), 1, 2, "%");
        add("Offset", ParamMapping(10.0f, 110.0f, kMappingLinear, 0.0f), 1, 2, "Hz");
        add("Whole", ParamMapping(0.0f, 7.0f, kMappingLinear, 0.0f), 0, 0, "");
        add("SumBase", ParamMapping(0.0f, 1000.0f, kMappingLinear, 0.0f), 0, 0, "Hz");
        add("SumOffset", ParamMapping(-500.0f, 500.0f, kMappingLinear, 0.0f), 0, 0, "Hz");
        add("SumResult", ParamMapping(0.0f, 2000.0f, kMappingLinear, 0.0f), 0, 0, "Hz");
        add("Signed", ParamMapping(-10.0f, 10.0f, kMappingLinear, 0.0f), 1, 2, "");
    }
    // Clicks the text slider, types inKeys and presses Return.
    static void Type(TextSlider& ioSlider, const std::string& inKeys)
    {
        ioSlider.mouseDown(MouseAt(ioSlider, 5, 5));
        ioSlider.mouseUp(MouseAt(ioSlider, 5, 5));
        testsupport::TypeIntoTextSlider(ioSlider, inKeys);
    }
};

// The digits are the parameter's own plain value: a mapping the node gives
// the slider (for dragging and typing) does not change them.
TEST_F(MappedParameterSliderTest, ImageTextSliderShowsSignedDigits)
{
    const std::string strip = MakeStrip("digits", 13);
    ASSERT_TRUE(Build(R"(<imagetextslider title="T" x="0" y="0" w="60" h="20" param="Signed" image=")" + strip +
                      R"(" mapping-min="0" mapping-max="100"/>)"))
        << Error();
    auto& slider = Get<ImageTextSlider>("T");
    struct Case
    {
        float mPlain;
        std::vector<int> mFrames;
        int mPoint;
    };
    for (const Case& c : std::vector<Case>{
             {-4.5f, {11, 5, 6}, 2}, // minus, 4, 5 and the point before the last digit
             {4.5f, {12, 5, 6}, 2},
             {0.0f, {12, 11, 12}, 2},
             // Rounding that carries into a second integer digit shows the
             // rounded number, not a tenth of it.
             {9.96f, {12, 2, 1}, -1},
             {-9.96f, {11, 2, 1}, -1},
         })
    {
        mModel.SetValue(Id("Signed"), (c.mPlain + 10.0f) / 20.0f, true);
        const ImageTextSlider::Display display = slider.ComputeDisplay();
        EXPECT_EQ(slider.FramesOf(display), c.mFrames) << c.mPlain;
        EXPECT_EQ(display.mPointPosition, c.mPoint) << c.mPlain;
    }
}

TEST_F(MappedParameterSliderTest, TypedTextSnapsAndShowsInThePlainUnits)
{
    struct Case
    {
        const char* mParam;
        const char* mTyped;
        float mNormalised;
        float mPlain;
        const char* mText;
        // The knob's value text: the plain value in the parameter's mapping's
        // text (fine decimals, the all-zero ones dropped), without the unit
        // that the binding's own text ends in ("0.500 %" for the test model).
        const char* mValueText;
        const char* mUnit;
    };
    for (const Case& c : std::vector<Case>{
             {"Curve", "25", 0.5f, 25.0f, "25.0 %", "25.0", " %"},
             {"Curve", "81.04", 0.9f, 81.0f, "81.0 %", "81.0", " %"},
             {"Offset", "60", 0.5f, 60.0f, "60.0 Hz", "60.0", " Hz"},
             {"Offset", "5", 0.0f, 10.0f, "10.0 Hz", "10.0", " Hz"},
             {"Whole", "3.4", 3.0f / 7.0f, 3.0f, "3.0", "3", ""},
             {"Whole", "6.6", 1.0f, 7.0f, "7.0", "7", ""},
         })
    {
        SCOPED_TRACE(std::string(c.mParam) + " typed " + c.mTyped);
        ASSERT_TRUE(Build(std::string(R"(<textslider title="T" x="0" y="0" w="80" h="20" display-unit="1"
                                                     precision-displayed="1" param=")") +
                          c.mParam + R"("/>
                         <softknob title="K" x="0" y="30" w="40" h="40" param=")" +
                          c.mParam + R"("/>)"))
            << Error();
        auto& text = Get<TextSlider>("T");
        std::vector<std::pair<double, double>> scaled;
        RegistryEntry entry;
        ASSERT_TRUE(text.GetSignal("ValueScaledChanged", entry));
        const boost::signals2::scoped_connection connection =
            boost::any_cast<SignalOf<void(double, double)>*>(entry.mValue)
                ->connect([&scaled](double inId, double inPlain) { scaled.emplace_back(inId, inPlain); });
        Type(text, c.mTyped);
        EXPECT_NEAR(Value(c.mParam), c.mNormalised, 1e-5f);
        EXPECT_NEAR(text.GetPlainValue(Id(c.mParam)), c.mPlain, 1e-3f);
        ASSERT_EQ(scaled.size(), 1u);
        EXPECT_EQ(scaled.front().first, Id(c.mParam));
        EXPECT_NEAR(scaled.front().second, c.mPlain, 1e-3) << "\"ValueScaledChanged\" carries the plain value";
        EXPECT_EQ(text.GetText(), c.mText);
        EXPECT_EQ(Slider("K").GetDisplayText(Id(c.mParam), true, false, 3), c.mValueText) << "no unit unasked";
        EXPECT_EQ(Slider("K").GetDisplayText(Id(c.mParam), true, true, 3), std::string(c.mValueText) + c.mUnit)
            << "the unit once";
    }
}

// A drag sets values on the parameter's display grid: whole numbers stay
// whole, and a fine drag keeps the digits only the fine precision shows.
TEST_F(MappedParameterSliderTest, DragsSnapToTheParametersPrecision)
{
    ASSERT_TRUE(Build(R"(<slider title="W" x="0" y="0" w="20" h="300" param="Whole"/>
                         <slider title="O" x="30" y="0" w="20" h="300" param="Offset"/>)"))
        << Error();
    ISlider& whole = Slider("W");
    // 0.004 a pixel: 30 px is 0.12 of 7, so 0.84, shown as 1.
    Drag(whole, 200, 170);
    EXPECT_NEAR(whole.GetPlainValue(Id("Whole")), 1.0f, 1e-5f);
    EXPECT_NEAR(Value("Whole"), 1.0f / 7.0f, 1e-5f);
    ISlider& offset = Slider("O");
    // 0.004 a pixel over 100 Hz: 33 px is 13.2 Hz.
    Drag(offset, 200, 167);
    EXPECT_NEAR(offset.GetPlainValue(Id("Offset")), 23.2f, 1e-3f);
    // A double click goes back to the default, on the grid.
    offset.mouseDoubleClick(MouseAt(offset, 5, 5));
    EXPECT_NEAR(offset.GetPlainValue(Id("Offset")), 10.0f, 1e-4f);
}

// Discretized sliders step through equal parts of the plain range, counted
// from plain 0: on the curve, the positions are the square roots of the steps.
TEST_F(MappedParameterSliderTest, DiscretizationStepsThroughPlainValues)
{
    struct Case
    {
        const char* mParam;
        std::vector<float> mPlainSteps;
    };
    for (const Case& c : std::vector<Case>{
             {"Curve", {0, 25, 50, 75, 100}},
             // 10..110 in steps of 25 from 0: 10 (grid point 0, limited), 25, 50, 75, 100.
             {"Offset", {10, 25, 50, 75, 100}},
         })
    {
        SCOPED_TRACE(c.mParam);
        ASSERT_TRUE(Build(std::string(R"(<slider title="K" x="0" y="0" w="20" h="300" type="discretized" steps="5"
                                                 param=")") +
                          c.mParam + R"("/>)"))
            << Error();
        ISlider& slider = Slider("K");
        mModel.SetValue(Id(c.mParam), 0.0f, true);
        std::vector<float> seen;
        const auto held = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        slider.mouseDown(MouseEventAt(slider, 10, 290, held, 10, 290));
        for (int y = 290; y >= 0; y -= 2)
        {
            slider.mouseDrag(MouseEventAt(slider, 10, static_cast<float>(y), held, 10, 290));
            const float plain = std::round(slider.GetPlainValue(Id(c.mParam)) * 10.0f) / 10.0f;
            if (seen.empty() || seen.back() != plain)
                seen.push_back(plain);
        }
        slider.mouseUp(MouseEventAt(slider, 10, 0, {}, 10, 290));
        EXPECT_EQ(seen, c.mPlainSteps);
    }
}

// With "sum-mapped-values" each term is a plain value of its own parameter:
// 200 Hz and 50 Hz give 250 Hz, and a new result gives back its offset.
TEST_F(MappedParameterSliderTest, MappedSumsAddPlainValues)
{
    ASSERT_TRUE(Build(R"(<slider title="S" x="0" y="0" w="20" h="200" param="SumResult" type="parametersum"
                                 sum-mapped-values="1">
                           <multiple_params param="SumBase" title="sum-base"/>
                           <multiple_params param="SumOffset" title="sum-offset"/></slider>)"))
        << Error();
    ISlider& slider = Slider("S");
    mModel.SetValue(Id("SumBase"), 0.2f, true);
    mModel.SetValue(Id("SumOffset"), 0.55f, true);
    EXPECT_NEAR(slider.GetPlainValue(Id("SumResult")), 250.0f, 1e-2f);
    EXPECT_NEAR(Value("SumResult"), 0.125f, 1e-5f);
    mModel.SetValue(Id("SumResult"), 0.2f, true);
    EXPECT_NEAR(slider.GetPlainValue(Id("SumOffset")), 200.0f, 1e-2f) << "400 Hz - 200 Hz";
}

// An image text slider shows the plain number; a slider moved to another
// parameter takes that parameter's mapping and precisions, over a mapping
// and a precision the node gave.
TEST_F(MappedParameterSliderTest, ImageDigitsAndRetargetedSlidersFollowTheMapping)
{
    const std::string strip = MakeStrip("digits", 13);
    ASSERT_TRUE(Build(R"(<imagetextslider title="I" x="0" y="0" w="60" h="20" param="Offset" image=")" + strip +
                      R"(" signed-digits="0"/>
                         <imagetextslider title="W" x="0" y="90" w="60" h="20" param="Offset" image=")" +
                      strip + R"(" signed-digits="0" nb-digits="2"/>
                         <textslider title="T" x="0" y="30" w="80" h="20" param="Whole"/>
                         <textslider title="C" x="0" y="60" w="80" h="20" param="Whole" mapping-min="0"
                                     mapping-max="100" mapping-precision="3"/>)"))
        << Error();
    mModel.SetValue(Id("Offset"), 0.5f, true);
    EXPECT_EQ(Get<ImageTextSlider>("I").ComputeDisplay().mText, "600") << "60.0 on three digits";
    // More integer digits than the display has places: the leading digits
    // are rounded, not cut.
    for (const auto& [normalised, text] : std::vector<std::pair<float, std::string>>{{0.96f, "11"}, {0.94f, "10"}})
    {
        mModel.SetValue(Id("Offset"), normalised, true);
        EXPECT_EQ(Get<ImageTextSlider>("W").ComputeDisplay().mText, text) << normalised;
    }

    for (const char* title : {"T", "C"})
        sctest::CallSlot<void(int, int)>(Get<TextSlider>(title), "SetParamIdForIndex", 0, Id("Offset"));
    Type(Get<TextSlider>("T"), "35");
    EXPECT_NEAR(Value("Offset"), 0.25f, 1e-5f) << "35 Hz on 10..110";
    Type(Get<TextSlider>("C"), "35");
    EXPECT_NEAR(Value("Offset"), 0.25f, 1e-5f) << "35 Hz on 10..110, not on the node's 0..100";
    EXPECT_NEAR(Get<TextSlider>("C").GetPlainValue(Id("Offset")), 35.0f, 1e-4f);
    // Snapped at the parameter's one decimal, not at the node's three.
    Type(Get<TextSlider>("C"), "35.04");
    EXPECT_NEAR(Value("Offset"), 0.25f, 1e-5f) << "35.04 Hz snaps to 35.0";
}

} // namespace
