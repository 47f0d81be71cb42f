// The pad widgets built from GUI XML against a small parameter model: the XY
// pad and its lock rules, the parameter pin with its glide and tooltip text,
// the vocal filter's disc and the matrix rows with their highlight.
#include "KeyboardTestSupport.h"

#include "Preset/IPresetManager.h"
#include "widgets/pads/Matrix.h"
#include "widgets/pads/VocalFilterXY.h"
#include "widgets/pads/XYPad.h"

#include <cmath>

namespace
{
using namespace keyboardtest;

// A preset manager that reports a load under way while told so.
class LoadingManager : public IPresetManager
{
public:
    LoadingManager() : IPresetManager(nullptr) {}
    bool IsLoadBusy() override { return mLoading; }
    bool mLoading = false;
};

// Counts the enter and exit notifications of a component.
class HoverCounter : public ISmartComponentListener
{
public:
    HoverCounter() : ISmartComponentListener("hover") {}
    void OnMouseEnter(SmartComponent*, const juce::MouseEvent&) override { ++mEvents; }
    void OnMouseExit(SmartComponent*, const juce::MouseEvent&) override { ++mEvents; }
    int mEvents = 0;
};

class PadsTest : public WidgetBuildTest
{
protected:
    PadsTest()
    {
        for (const char* name : {"X", "Y", "Lock", "PX", "PY"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        mModel.Add({"DX", "DX", {}, 0.25f, 0.25f});
        mModel.Add({"DY", "DY", {}, 0.75f, 0.75f});
        mModel.Add({"VX", "VX", {}, 0.5f, 0.5f});
        mModel.Add({"VY", "VY", {}, 0.5f, 0.5f});
        const int bits = mModel.Add({"Bits", "Bits", {}, 0.0f, 0.0f});
        // The bit field is the plain value of a 0..4095 range.
        Vorlake::MappingTools::ParamMapping range;
        range.mMin = 0.0f;
        range.mMax = 4095.0f;
        mModel.SetMapping(bits, range);
        mModel.Add({"Raw", "Raw", {}, 0.0f, 0.0f});
    }
    // A pad 200 x 100 with a 20 x 20 pin.
    XYPad& BuildPad(const std::string& inAttributes = {}, bool inLock = false)
    {
        const std::string xml = "<xypad title=\"Pad\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" " + inAttributes +
                                R"(><multiple_params param="X" title="XYPad X"/>
                                     <multiple_params param="Y" title="XYPad Y"/>)" +
                                (inLock ? R"(<multiple_params param="Lock" title="XYPad Lock"/>)" : "") +
                                R"(<smartcomponent title="Pad Pin" x="0" y="0" w="20" h="20">
                                     <smartcomponent title="Pad Pin Hover" x="0" y="0" w="20" h="20"/>
                                   </smartcomponent></xypad>)";
        EXPECT_TRUE(Build(xml)) << Error();
        return Get<XYPad>("Pad");
    }
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        builder->GetShared().mPresetManager = &mPresets;
        return builder;
    }
    void SetParam(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
    LoadingManager mPresets;
    float Bits() { return std::round(Value("Bits") * 4095.0f); }
};

TEST_F(PadsTest, PadPressPutsThePinCentreUnderTheMouse)
{
    XYPad& pad = BuildPad();
    struct Case
    {
        float mX, mY;
        float mValueX, mValueY;
        juce::Point<int> mPin;
    };
    const Case cases[] = {{10, 10, 0.0f, 1.0f, {0, 0}},
                          {190, 90, 1.0f, 0.0f, {180, 80}},
                          {100, 50, 0.5f, 0.5f, {90, 40}},
                          {-50, 300, 0.0f, 0.0f, {0, 80}}};
    for (const Case& c : cases)
    {
        pad.mouseDown(MouseAt(pad, c.mX, c.mY));
        pad.mouseUp(MouseAt(pad, c.mX, c.mY));
        EXPECT_FLOAT_EQ(Value("X"), c.mValueX) << c.mX << "," << c.mY;
        EXPECT_FLOAT_EQ(Value("Y"), c.mValueY) << c.mX << "," << c.mY;
        EXPECT_EQ(pad.GetPin()->getPosition(), c.mPin) << c.mX << "," << c.mY;
    }
    // Values from elsewhere place the pin too; the tooltip sits at its right
    // edge, level with its centre.
    SetParam("X", 0.25f);
    SetParam("Y", 0.75f);
    EXPECT_EQ(pad.GetPin()->getPosition(), juce::Point<int>(45, 20));
    EXPECT_EQ(pad.GetTooltipPosition(), juce::Point<int>(65, 30));
}

TEST_F(PadsTest, PadWithoutJumpMovesOnlyWhenThePinIsGrabbed)
{
    XYPad& pad = BuildPad("jump-to-mouse=\"0\"");
    SetParam("X", 0.5f);
    SetParam("Y", 0.5f);
    pad.mouseDown(MouseAt(pad, 10, 10));
    pad.mouseDrag(MouseEventAt(pad, 30, 20, juce::ModifierKeys::leftButtonModifier, 10, 10));
    pad.mouseUp(MouseAt(pad, 30, 20));
    EXPECT_FLOAT_EQ(Value("X"), 0.5f) << "a drag started off the pin changes nothing";
    // Grabbed off centre (pin 90..110 x 40..60): the centre snaps to the mouse.
    pad.mouseDown(MouseAt(pad, 95, 45));
    EXPECT_TRUE(pad.IsPinHovered());
    pad.mouseDrag(MouseEventAt(pad, 145, 45, juce::ModifierKeys::leftButtonModifier, 95, 45));
    EXPECT_FLOAT_EQ(Value("X"), 135.0f / 180.0f);
    EXPECT_FLOAT_EQ(Value("Y"), 1.0f - 35.0f / 80.0f);
    pad.mouseUp(MouseAt(pad, 145, 45));
}

TEST_F(PadsTest, PadLockDecidesWhetherThePinStaysAfterTheRelease)
{
    // Lock bound at 0: shown while pressed only.
    XYPad& locked = BuildPad("force-lock=\"0\"", true);
    EXPECT_FALSE(locked.GetPin()->isVisible()) << "hidden once the children are loaded";
    locked.mouseDown(MouseAt(locked, 50, 50));
    EXPECT_TRUE(locked.GetPin()->isVisible());
    locked.mouseUp(MouseAt(locked, 50, 50));
    EXPECT_FALSE(locked.GetPin()->isVisible());
    SetParam("Lock", 1.0f);
    EXPECT_TRUE(locked.GetPin()->isVisible()) << "the lock shows it";
    locked.mouseDown(MouseAt(locked, 50, 50));
    locked.mouseUp(MouseAt(locked, 50, 50));
    EXPECT_TRUE(locked.GetPin()->isVisible());
    sctest::CallSlot<void(int)>(locked, "ForceLock", 0);
    SetParam("Lock", 0.0f);
    EXPECT_FALSE(locked.GetPin()->isVisible());
    sctest::CallSlot<void(int)>(locked, "OpenOrClosePin", 1);
    EXPECT_TRUE(locked.GetPin()->isVisible());
    sctest::CallSlot<void(int)>(locked, "OpenOrClosePin", 0);
    EXPECT_FALSE(locked.GetPin()->isVisible());
    sctest::CallSlot<void(int)>(locked, "ForceLock", 1);
    EXPECT_TRUE(locked.GetPin()->isVisible());

    // No lock bound: shown at the first press, then for good.
    XYPad& free = BuildPad("force-lock=\"0\"");
    EXPECT_FALSE(free.GetPin()->isVisible());
    free.mouseDown(MouseAt(free, 50, 50));
    free.mouseUp(MouseAt(free, 50, 50));
    EXPECT_TRUE(free.GetPin()->isVisible());
}

TEST_F(PadsTest, PadHoverFollowsThePinEdgeOnly)
{
    XYPad& pad = BuildPad();
    SmartComponent& hover = Get<SmartComponent>("Pad Pin Hover");
    HoverCounter counter;
    pad.GetPin()->AddListener(&counter);
    pad.mouseMove(MouseAt(pad, 150, 50));
    EXPECT_EQ(counter.mEvents, 0);
    pad.mouseMove(MouseAt(pad, 5, 95)); // pin at (0, 80)
    EXPECT_TRUE(pad.IsPinHovered());
    EXPECT_TRUE(hover.isVisible());
    EXPECT_EQ(counter.mEvents, 2) << "one enter from the hover state, one with the real event";
    pad.mouseMove(MouseAt(pad, 10, 90));
    EXPECT_EQ(counter.mEvents, 2) << "moving within the pin sends nothing";
    pad.mouseMove(MouseAt(pad, 60, 50));
    EXPECT_FALSE(pad.IsPinHovered());
    EXPECT_FALSE(hover.isVisible());
    EXPECT_EQ(counter.mEvents, 4);
    pad.GetPin()->RemoveListener(&counter);
}

// The pad stops its pin from taking presses; whether the pin's own children
// take them stays as the GUI file set it, so a pin whose overlay is told to
// let presses through leaves every press on the pin to the pad.
TEST_F(PadsTest, PinChildrenKeepTheirClickSettingAndPressesReachThePad)
{
    for (const bool childrenClick : {false, true})
    {
        const std::string xml =
            std::string(R"(<xypad title="Pad" x="0" y="0" w="200" h="100">
                 <multiple_params param="X" title="XYPad X"/><multiple_params param="Y" title="XYPad Y"/>
                 <smartcomponent title="Pad Pin" x="0" y="0" w="20" h="20" intercept-mouse="0" )") +
            "allow-click-on-children=\"" + (childrenClick ? "1" : "0") + "\">" +
            R"(<smartcomponent title="Pad Pin Hover" x="0" y="0" w="20" h="20"/></smartcomponent></xypad>)";
        ASSERT_TRUE(Build(xml)) << Error();
        XYPad& pad = Get<XYPad>("Pad");
        bool self = true;
        bool children = !childrenClick;
        pad.GetPin()->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
        EXPECT_EQ(children, childrenClick);
        const juce::Point<int> onPin = pad.GetPin()->getBounds().getCentre();
        juce::Component* hit = pad.getComponentAt(onPin);
        if (childrenClick)
            EXPECT_EQ(hit, &Get<SmartComponent>("Pad Pin Hover"));
        else
            EXPECT_EQ(hit, &pad) << "a press on the pin lands on the pad";
    }
}

TEST_F(PadsTest, PadsWithoutTheirParametersOrPinAreRefused)
{
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    const Case cases[] = {
        {R"(<xypad title="Pad" x="0" y="0" w="200" h="100"><multiple_params param="X" title="XYPad X"/>
              <smartcomponent title="Pad Pin" x="0" y="0" w="20" h="20"/></xypad>)",
         "XYPad Pad: needs to have at least X and Y params."},
        {R"(<xypad title="Pad" x="0" y="0" w="200" h="100"><multiple_params param="X" title="XYPad X"/>
              <multiple_params param="Y" title="XYPad Y"/></xypad>)",
         "XYPad Pad: needs to have a Pin smartcomponent called \"Pad Pin\" inside it."},
        {R"(<xypad title="Pad" x="0" y="0" w="200" h="100" force-lock="yes"><multiple_params param="X" title="XYPad X"/>
              <multiple_params param="Y" title="XYPad Y"/></xypad>)",
         "stoi"},
        {R"(<vocalfilter title="VF" x="0" y="0" w="100" h="100" param="VX"/>)",
         "vocalfilter VF: needs two parameters (X and Y), 1 given."},
        {R"(<vocalfilter title="VF" x="0" y="0" w="100" h="100"/>)",
         "vocalfilter VF: needs two parameters (X and Y), 0 given."},
        {R"(<matrixline title="Row" x="0" y="0" w="300" h="20" param="Bits" img-path="cells/"/>)",
         "Can't find image cells/On.png for matrixline Row"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(PadsTest, PinDragsRelativelyResetsAndTellsItsValues)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Area" x="0" y="0" w="120" h="120">
                           <xyparameterpin title="Pin" x="0" y="0" w="20" h="20" reset-from-parent="1"
                                           param-tooltip-name="Formant" param-tooltip-color="FF112233">
                             <multiple_params param="DX" title="first"/><multiple_params param="DY" title="second"/>
                           </xyparameterpin></smartcomponent>)"))
        << Error();
    auto& pin = Get<XYParameterPin>("Pin");
    SmartComponent& area = Get<SmartComponent>("Area");
    pin.UpdatePosition(false);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(25, 25)) << "X 0.25, Y 0.75 in a travel of 100";
    // Grabbed at (5, 5), dragged by (30, 40): the offset of the grab stays.
    pin.mouseDown(MouseAt(pin, 5, 5));
    pin.mouseDrag(MouseEventAt(pin, 35, 45, juce::ModifierKeys::leftButtonModifier, 5, 5));
    EXPECT_FLOAT_EQ(Value("DX"), 0.55f);
    EXPECT_FLOAT_EQ(Value("DY"), 0.35f);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(55, 65));
    // Far outside: clamped.
    pin.mouseDrag(MouseEventAt(pin, 500, -500, juce::ModifierKeys::leftButtonModifier, 5, 5));
    EXPECT_FLOAT_EQ(Value("DX"), 1.0f);
    EXPECT_FLOAT_EQ(Value("DY"), 1.0f);

    SetParam("DX", 0.5f);
    SetParam("DY", 0.25f);
    // Through the binding's own entry point, as the tooltip managers ask.
    std::vector<ParamTooltipInfo> info;
    static_cast<IViewControlled&>(pin).GetParamsInfo(info);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].mValueText, "X:0.500, Y:0.250");
    EXPECT_EQ(info[0].mParamId, mModel.FindId("DX"));
    // The name shown is the display name the file gives, in the display's own colour.
    EXPECT_EQ(info[0].mName, "Formant");
    EXPECT_EQ(info[0].mColour, ParamTooltipInfo().mColour);
    EXPECT_TRUE(info[0].mNumericText.empty() && info[0].mUnitText.empty());

    // A double click on the parent resets both values, unless MIDI learn is on.
    pin.GetMidiAssignableAt(0)->SetLearning(true);
    area.mouseDoubleClick(MouseAt(area, 1, 1));
    EXPECT_FLOAT_EQ(Value("DX"), 0.5f);
    pin.GetMidiAssignableAt(0)->SetLearning(false);
    area.mouseDoubleClick(MouseAt(area, 1, 1));
    EXPECT_FLOAT_EQ(Value("DX"), 0.25f);
    EXPECT_FLOAT_EQ(Value("DY"), 0.75f);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(25, 25));
}

TEST_F(PadsTest, PinGlidesToValuesFromElsewhere)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Area" x="0" y="0" w="120" h="120">
                           <xyparameterpin title="Pin" x="0" y="0" w="20" h="20" time-ms="300">
                             <multiple_params param="PX" title="x"/><multiple_params param="PY" title="y"/>
                           </xyparameterpin></smartcomponent>)"))
        << Error();
    auto& pin = Get<XYParameterPin>("Pin");
    pin.UpdatePosition(false);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(0, 100));
    SetParam("PX", 1.0f);
    EXPECT_TRUE(pin.IsGliding());
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(0, 100)) << "the glide starts where the pin is";
    const std::int64_t start = pin.GetGlideStartNs();
    pin.AdvanceGlide(start + 150'000'000);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(50, 100));
    // A second change restarts from the current position.
    SetParam("PY", 1.0f);
    const std::int64_t restart = pin.GetGlideStartNs();
    pin.AdvanceGlide(restart + 150'000'000);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(75, 50));
    pin.AdvanceGlide(restart + 300'000'000);
    EXPECT_EQ(pin.getPosition(), juce::Point<int>(100, 0));
    EXPECT_FALSE(pin.IsGliding());
}

TEST_F(PadsTest, VocalFilterKeepsThePointInsideItsDisc)
{
    ASSERT_TRUE(Build(R"(<vocalfilter title="VF" x="0" y="0" w="100" h="100" fg-color="FF40C0FF">
                           <multiple_params param="VX"/><multiple_params param="VY"/></vocalfilter>
                         <vocalfilter title="Wide" x="0" y="100" w="200" h="50">
                           <multiple_params param="X"/><multiple_params param="Y"/></vocalfilter>)"))
        << Error();
    auto& vf = Get<VocalFilterComponentXY>("VF");
    struct Case
    {
        float mX, mY;
        float mValueX, mParamY;
    };
    const float pulled = 50.0f + 50.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {100, 50, 1.0f, 0.5f}, {100, 100, pulled / 100.0f, 1.0f - pulled / 100.0f}, {60, 40, 0.6f, 0.6f}};
    for (const Case& c : cases)
    {
        vf.mouseDown(MouseAt(vf, c.mX, c.mY));
        vf.mouseDrag(MouseEventAt(vf, c.mX, c.mY, juce::ModifierKeys::leftButtonModifier, c.mX, c.mY));
        vf.mouseUp(MouseAt(vf, c.mX, c.mY));
        EXPECT_NEAR(Value("VX"), c.mValueX, 1e-5) << c.mX << "," << c.mY;
        EXPECT_NEAR(Value("VY"), c.mParamY, 1e-5) << c.mX << "," << c.mY;
    }
    // A drag without a press on the widget does nothing.
    vf.mouseDrag(MouseAt(vf, 10, 50));
    EXPECT_NEAR(Value("VX"), 0.6f, 1e-5);

    // 200 x 50: radius sqrt(100 x 25) = 50, the edges are out of reach.
    auto& wide = Get<VocalFilterComponentXY>("Wide");
    wide.mouseDown(MouseAt(wide, 0, 25));
    wide.mouseDrag(MouseEventAt(wide, 0, 25, juce::ModifierKeys::leftButtonModifier, 0, 25));
    wide.mouseUp(MouseAt(wide, 0, 25));
    EXPECT_FLOAT_EQ(Value("X"), 0.25f);
}

TEST_F(PadsTest, VocalFilterMovesAFreshCentredPointOffCentreOnce)
{
    ASSERT_TRUE(Build(R"(<vocalfilter title="VF" x="0" y="0" w="100" h="100">
                           <multiple_params param="VX"/><multiple_params param="VY"/></vocalfilter>)"))
        << Error();
    auto& vf = Get<VocalFilterComponentXY>("VF");
    mRoot->addToDesktop(0);
    mModel.SetBusy(true);
    sctest::CallSlot<void()>(vf, "initcurrentxy");
    EXPECT_FLOAT_EQ(Value("VX"), 0.5f) << "not while the controller applies a state";
    mModel.SetBusy(false);
    mPresets.mLoading = true;
    sctest::CallSlot<void()>(vf, "initcurrentxy");
    EXPECT_FLOAT_EQ(Value("VX"), 0.5f) << "not while the preset manager loads a preset";
    mPresets.mLoading = false;
    sctest::CallSlot<void()>(vf, "initcurrentxy");
    EXPECT_FLOAT_EQ(Value("VX"), 0.6f);
    EXPECT_FLOAT_EQ(Value("VY"), 0.4f);
    SetParam("VX", 0.5f);
    SetParam("VY", 0.5f);
    vf.UpdateViewFromModel(-1);
    EXPECT_FLOAT_EQ(vf.GetValueX(), 0.5f);
    SetParam("VX", 0.3f);
    sctest::CallSlot<void()>(vf, "initcurrentxy");
    EXPECT_FLOAT_EQ(Value("VX"), 0.3f) << "only a point exactly at the centre moves";
    mRoot->removeFromDesktop();
}

TEST_F(PadsTest, VocalFilterDotScalesWithTheLoadedHeight)
{
    // The background and border of its drawables are not painted: the ring
    // and the dot are all it draws.
    ASSERT_TRUE(Build(R"(<vocalfilter title="VF" x="0" y="0" w="100" h="100" fg-color="FF40C0FF"
                                      bg-color="FFFF0000" border="1" border-color="FF00FF00" border-thickness="2">
                           <multiple_params param="VX"/><multiple_params param="VY"/></vocalfilter>)"))
        << Error();
    auto& vf = Get<VocalFilterComponentXY>("VF");
    mRoot->addToDesktop(0);
    // Values from outside are not held to the disc: the dot in the top left
    // corner, the ring through its centre.
    SetParam("VX", 0.0f);
    SetParam("VY", 1.0f);
    const juce::Image small = sctest::Paint(vf, "vocalfilter_100");
    EXPECT_GT(small.getPixelAt(12, 12).getAlpha(), 204) << "dot centre, over the disc";
    EXPECT_NEAR(small.getPixelAt(12, 12).getRed(), 0x40, 2);
    EXPECT_EQ(small.getPixelAt(30, 30).getAlpha(), 51) << "inside the disc, outside the dot";
    EXPECT_EQ(small.getPixelAt(99, 99).getAlpha(), 0) << "outside the disc";
    EXPECT_EQ(small.getPixelAt(99, 2).getAlpha(), 0) << "no border";
    EXPECT_EQ(small.getPixelAt(90, 8).getAlpha(), 0) << "no background";
    vf.setSize(200, 200);
    const juce::Image big = sctest::Paint(vf, "vocalfilter_200");
    EXPECT_GT(big.getPixelAt(40, 40).getAlpha(), 204) << "the dot is 48 pixels at twice the height";
    EXPECT_EQ(big.getPixelAt(60, 60).getAlpha(), 51);
    mRoot->removeFromDesktop();
}

TEST_F(PadsTest, MatrixLineClickTogglesTheBitOfTheColumn)
{
    WritePng(mFolder / "cells" / "cellOn.png", 20, 20, juce::Colours::orange);
    WritePng(mFolder / "cells" / "cellOff.png", 20, 20, juce::Colours::darkblue);
    ASSERT_TRUE(Build(R"(<matrixline title="Row" x="0" y="0" w="300" h="20" param="Bits" img-path="cells/cell"
                                      nb-column="12" mask="0xFFD"/>)"))
        << Error();
    auto& row = Get<MatrixLine>("Row");
    EXPECT_NEAR(row.GetColumnStep(), 280.0f / 11.0f, 1e-4);
    row.mouseDown(MouseAt(row, 30, 10));
    EXPECT_EQ(Bits(), 0.0f) << "column 1 is masked out";

    ASSERT_TRUE(Build(R"(<matrixline title="Row" x="0" y="0" w="300" h="20" param="Bits" img-path="cells/cell"
                                      nb-column="12" mask="0xFFF"/>)"))
        << Error();
    auto& line = Get<MatrixLine>("Row");
    line.mouseDown(MouseAt(line, 30, 10));
    EXPECT_EQ(Bits(), 2.0f) << "x 30 hits column trunc((5 + 30) / 25.45) = 1";
    line.mouseDown(MouseAt(line, 290, 10));
    EXPECT_EQ(Bits(), 2050.0f) << "the last column";
    line.mouseDown(MouseAt(line, 30, 10));
    line.mouseDown(MouseAt(line, 290, 10));
    EXPECT_EQ(Bits(), 0.0f) << "a second click restores the value";

    // Bits 0 and 2: columns 0 and 2 on, the others off.
    mModel.SetValue(mModel.FindId("Bits"), 5.0f / 4095.0f, true);
    const juce::Image picture = sctest::Paint(line, "matrixline_5");
    const auto at = [&](int inColumn) {
        return picture.getPixelAt(static_cast<int>(inColumn * 280.0f / 11.0f) + 10, 10).getARGB();
    };
    EXPECT_EQ(at(0), juce::Colours::orange.getARGB());
    EXPECT_EQ(at(1), juce::Colours::darkblue.getARGB());
    EXPECT_EQ(at(2), juce::Colours::orange.getARGB());
    EXPECT_EQ(at(11), juce::Colours::darkblue.getARGB());

    // The row paints its cells only: no look of its own shows between them.
    ASSERT_TRUE(Build(R"(<matrixline title="Row" x="0" y="0" w="300" h="20" param="Bits" img-path="cells/cell"
                                      nb-column="12" mask="0xFFF" bg-color="FF00FF00"/>)"))
        << Error();
    const juce::Image cellsOnly = sctest::Paint(Get<MatrixLine>("Row"), "matrixline_bg");
    EXPECT_EQ(cellsOnly.getPixelAt(10, 10).getARGB(), juce::Colours::orange.getARGB()) << "bit 0 still set";
    EXPECT_EQ(cellsOnly.getPixelAt(22, 10).getAlpha(), 0) << "between the first two cells";
}

TEST_F(PadsTest, MatrixMaskKeepsTheLowColumnBits)
{
    struct Case
    {
        long mMask;
        int mColumns;
        int mResult;
    };
    const Case cases[] = {{0xFFF, 12, 0xFFF}, {0x1FFF, 12, 0xFFF}, {0x5, 2, 0x1}, {0x1FFFFFF, 24, 0xFFFFFF},
                          {0xFF, 30, 0xFF},   {0xFF, 0, 0},        {0, 12, 0},    {0xFFFFFFF, 25, 0xFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(MatrixLine::ColumnMask(c.mMask, c.mColumns), c.mResult) << std::hex << c.mMask << " " << c.mColumns;
}

// Every XML child counts as a row: one that builds no widget has no y, and
// its row line runs across the top of the grid.
TEST_F(PadsTest, MatrixHighlightHasARowPerXmlChild)
{
    ASSERT_TRUE(Build(R"(<matrixhighlight title="Grid" x="0" y="0" w="320" h="80" columns="12" color="FF404040"
                                          hl-color="FFFFFFFF">
                           <matrixline title="Row0" x="10" y="40" w="300" h="20" param="Bits" nb-column="12"
                                       mask="0xFFF"/>
                           <lookandfeel/></matrixhighlight>)"))
        << Error();
    const juce::Image picture = sctest::Paint(Get<MatrixHighlight>("Grid"), "matrix_highlight_rows");
    // The lines are a fraction of a pixel wide: seen as ink on the empty grid.
    EXPECT_GT(picture.getPixelAt(5, 50).getAlpha(), 0) << "the row's own line";
    EXPECT_EQ(picture.getPixelAt(5, 30).getAlpha(), 0) << "between the lines";
    EXPECT_GT(picture.getPixelAt(5, 10).getAlpha(), 0) << "no row line for the child that builds no widget";
}

TEST_F(PadsTest, MatrixHighlightFollowsTheHoveredCell)
{
    const std::string rows = R"(<matrixline title="Row0" x="10" y="0" w="300" h="20" param="Bits" nb-column="12"
                                            mask="0xFFF"/>
                                <matrixline title="Row1" x="10" y="30" w="300" h="20" param="Raw" nb-column="12"
                                            mask="0xFFF" mouse-to-parent="0"/>)";
    ASSERT_TRUE(Build(R"(<matrixhighlight title="Grid" x="0" y="0" w="320" h="60" columns="12" color="FF404040"
                                          hl-color="FFFFFFFF">)" +
                      rows + "</matrixhighlight>"))
        << Error();
    auto& grid = Get<MatrixHighlight>("Grid");
    auto& row0 = Get<MatrixLine>("Row0");
    auto& row1 = Get<MatrixLine>("Row1");
    ASSERT_EQ(grid.GetColumnX().size(), 12u);
    EXPECT_EQ(grid.GetColumnX()[0], 20) << "through the centre of the first cell";
    EXPECT_EQ(grid.GetColumnX()[1], 10 + 10 + 25);
    row0.mouseEnter(MouseAt(row0, 40, 10));
    row0.mouseMove(MouseAt(row0, 40, 10));
    EXPECT_TRUE(grid.IsHighlighted());
    EXPECT_EQ(grid.GetHoveredColumn(), 1);
    EXPECT_EQ(grid.GetHoveredRowY(), 0);
    row0.mouseExit(MouseAt(row0, 40, 10));
    EXPECT_FALSE(grid.IsHighlighted());
    // A row that keeps its mouse to itself never moves the cross.
    row1.mouseEnter(MouseAt(row1, 100, 10));
    row1.mouseMove(MouseAt(row1, 100, 10));
    EXPECT_FALSE(grid.IsHighlighted());
    EXPECT_EQ(grid.GetHoveredRowY(), 0);
}

} // namespace
