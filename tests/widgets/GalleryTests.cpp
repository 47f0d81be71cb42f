// The gallery GUI fixture: every control widget built from one GUI file
// against its description, painted at 1200 x 5720 and probed at known points.
#include "WidgetTestSupport.h"

#include "PresetBrowser/SmartFilledComponent.h"
#include "widgets/Combobox.h"
#include "widgets/FreePianoRoll.h"
#include "widgets/Joystick.h"
#include "widgets/ResultList.h"
#include "widgets/Slider.h"
#include "widgets/TextBox.h"
#include "widgets/buttons/IButton.h"
#include "widgets/filterScreen/LoFiFilterScreen.h"
#include "widgets/filterScreen/MultiModeBiquadScreen.h"
#include "widgets/meters/IVuMeter.h"
#include "widgets/modulation/DestinationEditor.h"
#include "widgets/modulation/ModulationDrag.h"
#include "widgets/modulation/SourceEditorVariants.h"
#include "widgets/routing/CableManager.h"
#include "widgets/spectrum/EQSpectrum.h"
#include "widgets/spectrum/Spectrum.h"

#include "tests/support/GalleryBuilder.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
using namespace widgettest;

class GalleryTest : public ::testing::Test
{
protected:
    GalleryTest() : mModel(ParameterModel::FromDescription(std::string(KYV_GALLERY_DIR) + "/desc.xml"))
    {
        RegisterControlWidgets();
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_GALLERY_DIR) + "/");
        mRoot.setSize(kyvtest::kGalleryWidth, kyvtest::kGalleryHeight);
        mRoot.setVisible(true);
        // The highlighted region of the features panel: two floats.
        const float ends[2] = {0.2f, 0.6f};
        mModel.SetData(mModel.FindId("Region"), ends, sizeof(ends), false);
        // The piano roll's notes: C4 for four steps at full velocity, E4 for
        // two steps at a third (count, then start, length, pitch, velocity,
        // channel, flags per note).
        std::vector<std::uint8_t> notes(12292, 0);
        const std::uint32_t count = 2;
        const float times[4] = {0.0f, 4.0f, 4.0f, 2.0f};
        std::memcpy(notes.data(), &count, 4);
        for (int i = 0; i < 2; ++i)
        {
            std::memcpy(notes.data() + 4 + i * 12, &times[i * 2], 8);
            notes[static_cast<std::size_t>(12 + i * 12)] = i == 0 ? 60 : 64;
            notes[static_cast<std::size_t>(13 + i * 12)] = i == 0 ? 127 : 42;
        }
        mModel.SetData(mModel.FindId("Roll Notes"), notes.data(), notes.size(), false);
    }
    ~GalleryTest() override { mBuilder.reset(); }

    ParameterModel mModel;
    ViewComp mRoot{"JUCED_VIEW_COMP"};
    std::unique_ptr<ModelUIBuilder> mBuilder;
};

TEST_F(GalleryTest, EveryWidgetIsBuiltAndPaintsItsState)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title :
         {"Toggle",     "Momentary", "Switch",     "Controlled", "Circular",   "IToggle",   "ISwitch",   "Increment",
          "IconButton", "IIcon",     "IGroup",     "Text",       "Knob",       "Hoverable", "PlainKnob", "VFader",
          "VBar",       "VFaderBar", "HFader",     "HBar",       "HBarOrigin", "HFaderBar", "Number",    "WaveText",
          "Icon",       "Double",    "Joystick",   "Combo",      "Code",       "FFader",    "FMagnet",   "FMod",
          "FFeedback",  "FDouble",   "FHighlight", "FSwitch",    "FVarying",   "FDiscrete", "Search"})
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
    // The switch turned on from outside pins its slider and shows its image.
    mModel.SetValue(mModel.FindId("Sw"), 0.0f, true);
    mModel.SetValue(mModel.FindId("Sw"), 1.0f, true);
    auto& bar = dynamic_cast<Slider&>(*mBuilder->FindComponent("HBar"));
    sctest::CallSlot<void(double)>(bar, "SetSecondaryValue", 0.8);

    // The code box colours what its SetCode slot is given (the file's text
    // is plain until then).
    auto& code = dynamic_cast<CodeBox&>(*mBuilder->FindComponent("Code"));
    code.SetCode(code.GetText());
    const juce::Image image = sctest::Paint(mRoot, "gallery");
    // Buttons panel at (10, 10): the toggle off, the controlled button on
    // (its parameter defaults to 1), the switch knob on the left.
    EXPECT_EQ(image.getPixelAt(22, 22).getARGB(), 0xFF404850u) << "toggle off";
    EXPECT_EQ(image.getPixelAt(22, 72).getARGB(), 0xFF2F5F9Fu) << "controlled button on";
    EXPECT_EQ(image.getPixelAt(22, 122).getARGB(), 0xFFC08020u) << "ibutton in its active look";
    EXPECT_EQ(image.getPixelAt(250 + 3, 20 + 3).getARGB(), 0xFFFFFFFFu) << "switch knob off, at the left";
    // The combo box shows the parameter's default item over its background,
    // the code box its code in colours.
    EXPECT_EQ(dynamic_cast<Combobox&>(*mBuilder->FindComponent("Combo")).GetText(), "Sine");
    EXPECT_EQ(image.getPixelAt(10 + 230 + 70, 10 + 160 + 1).getARGB(), 0xFF404850u) << "combo box";
    EXPECT_EQ(dynamic_cast<CodeBox&>(*mBuilder->FindComponent("Code")).GetText(), "<op ratio=\"1.5\"/>");
    // Both text boxes show their text: the text box in its light text colour,
    // the code box with its quoted value in orange.
    const auto count = [&](juce::Rectangle<int> inArea, const std::function<bool(juce::Colour)>& inTest) {
        int n = 0;
        for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
            for (int x = inArea.getX(); x < inArea.getRight(); ++x)
                n += inTest(image.getPixelAt(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count({20, 170, 200, 26}, [](juce::Colour c) { return c.getBrightness() > 0.7f; }), 20) << "text box";
    EXPECT_GT(count({400, 170, 180, 26}, [](juce::Colour c) { return c.getBrightness() > 0.7f; }), 20)
        << "search field";
    EXPECT_EQ(image.getPixelAt(400 + 170, 170 + 3).getARGB(), 0xFF101418u) << "search field background";
    EXPECT_GT(count({20, 210, 460, 30},
                    [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 100 && c.getBlue() < 60; }),
              20)
        << "code box, quoted value";
    EXPECT_GT(count({20, 210, 460, 30}, [](juce::Colour c) { return c.getBlue() > 180 && c.getRed() > 130; }), 20)
        << "code box, plain text";
    // Sliders panel at (600, 10). The horizontal bar at 0.4 over 200 px, its
    // ghost up to 0.8, then the background.
    const int hx = 600 + 160;
    const int hy = 10 + 130 + 8;
    EXPECT_EQ(image.getPixelAt(hx + 40, hy).getARGB(), 0xFF2060C0u) << "value";
    EXPECT_NE(image.getPixelAt(hx + 120, hy).getARGB(), 0xFF303840u) << "ghost";
    EXPECT_EQ(image.getPixelAt(hx + 190, hy).getARGB(), 0xFF303840u) << "beyond the ghost";
    // The vertical bar at 0.65 of 150 px: filled at the bottom, empty at the top.
    EXPECT_EQ(image.getPixelAt(600 + 70, 10 + 90 + 140).getARGB(), 0xFF40C080u);
    EXPECT_EQ(image.getPixelAt(600 + 70, 10 + 90 + 10).getARGB(), 0xFF303840u);
    // The joystick at X = 0.1, Y = 0.9 shows the top-left picture: its dot.
    EXPECT_EQ(dynamic_cast<Joystick&>(*mBuilder->FindComponent("Joystick")).GetFrameIndex(), 1);
    EXPECT_EQ(image.getPixelAt(600 + 310 + 12, 10 + 250 + 12).getARGB(), 0xFF40C0FFu);
    // Features panel at (600, 395). The fader handle at Level 0.4 of 200 px;
    // the modulation amount (0.75: +0.5) spans from Drive 0.3 to 0.8; the
    // switch, on, shows its image instead of the bar; the varying bar at Pan
    // 0.8 is tinted towards its positive colour.
    EXPECT_EQ(image.getPixelAt(600 + 25, 395 + 10 + 118).getARGB(), 0xFFE0A020u) << "fader handle";
    EXPECT_EQ(image.getPixelAt(600 + 110 + 110, 395 + 10 + 10).getARGB(), 0xFFFF40FFu) << "modulation amount";
    EXPECT_NE(image.getPixelAt(600 + 110 + 180, 395 + 10 + 10).getARGB(), 0xFFFF40FFu) << "beyond the amount";
    const juce::Colour switched = image.getPixelAt(600 + 110 + 100, 395 + 130 + 10);
    EXPECT_NE(switched.getARGB(), 0xFF303840u) << "switch image, not the bar";
    EXPECT_NE(switched.getARGB(), 0xFF40C080u);
    const juce::Colour tinted = image.getPixelAt(600 + 110 + 190, 395 + 170 + 10);
    EXPECT_GT(tinted.getRed(), tinted.getBlue()) << "positive side";
    EXPECT_GT(tinted.getRed(), 0x60);
    // The number shows the mapped value without decimals.
    EXPECT_EQ(dynamic_cast<Slider&>(*mBuilder->FindComponent("Number")).GetValueText(-1), "13007");
    // Editors panel at (10, 270). Under the multi-segment plateau the fill
    // tints what lies behind blue; above it the panel shows as it is: the
    // editor draws no background of its own, though its node gives one.
    for (const char* title : {"Env", "Loop", "ADSR", "Function"})
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    const juce::Colour filled = image.getPixelAt(20 + 135, 280 + 130);
    EXPECT_GT(filled.getBlue(), filled.getRed() + 40) << filled.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(20 + 135, 280 + 5).getARGB(), 0xFF1C2228u);
    // The ADSR decay from its peak (47, 470) to its sustain (92, 530) passes
    // (69, 500) in the curve colour.
    const juce::Colour decay = image.getPixelAt(69, 500);
    EXPECT_GT(decay.getGreen(), 180) << decay.toDisplayString(true);
    // The free piano roll under them (20, 630; 24 rows of 100/24 px, 16 steps
    // of 35 px) shows C4 in the full-velocity colour, and its velocity roll
    // (20, 735) a velocity line for each note.
    const auto& roll = dynamic_cast<FreePianoRoll<1024>&>(*mBuilder->FindComponent("Roll"));
    EXPECT_EQ(image.getPixelAt(20 + 35, 630 + 48), roll.GetNoteColour(1.0f));
    EXPECT_EQ(image.getPixelAt(20 + 4 * 35 + 35, 630 + 31), roll.GetNoteColour(42.0f / 127.0f));
    // A one-pixel line centred on a whole y lights the rows on both sides.
    const auto line = [&](int inX, int inY) {
        return std::max(image.getPixelAt(inX, inY - 1).getRed(), image.getPixelAt(inX, inY).getRed());
    };
    EXPECT_GT(line(20 + 60, 735 + 10), 0x60) << "the full velocity line near the top";
    EXPECT_GT(line(20 + 4 * 35 + 60, 735 + 26), 0x60) << "velocity 42 lower down";
    EXPECT_LT(line(20 + 4 * 35 + 60, 735 + 10), 0x60);
    // Local presets and banks panel at (10, 1210): the closed preset browser
    // shows its none text over its background; the bank list, sized to its
    // entries like every filter list, is one row of its background while empty.
    EXPECT_EQ(dynamic_cast<ComboboxView&>(*mBuilder->FindComponent("LocalPresets")).GetText(), "No preset");
    EXPECT_EQ(image.getPixelAt(10 + 10 + 190, 1210 + 10 + 3).getARGB(), 0xFF404850u) << "preset browser";
    EXPECT_EQ(image.getPixelAt(10 + 10 + 100, 1210 + 50).getARGB(), 0xFF303840u) << "bank images";
    EXPECT_EQ(mBuilder->FindComponent("BankImages")->getHeight(), 1);
}

TEST_F(GalleryTest, ResponseScreensReadTheirParameters)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    // No engine publishes a stream here: the spectra stay unbound and draw their grids only.
    auto* spectrum = dynamic_cast<Spectrum*>(mBuilder->FindComponent("Spectrum"));
    ASSERT_NE(spectrum, nullptr);
    EXPECT_FALSE(spectrum->IsBound(0));
    // After loading, the host notifies every parameter once, as the plug-in's controller does.
    for (const char* name : {"Screens Band", "Screens Rate", "Screens Pre On", "Screens Post On"})
        mModel.SetValue(mModel.FindId(name), mModel.Find(mModel.FindId(name))->mValue, true);
    auto* eq = dynamic_cast<EQSpectrum*>(mBuilder->FindComponent("EQ"));
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->GetSelectedBand(), 1) << "the edited band parameter's default";
    auto* filter = dynamic_cast<MultiModeBiquadScreen*>(mBuilder->FindComponent("Filter"));
    ASSERT_NE(filter, nullptr);
    EXPECT_NEAR(filter->GetResonance(), 4.0f, 1e-4f);
    EXPECT_GT(filter->GetCutoff(), 20.0f);
    EXPECT_LT(filter->GetCutoff(), 20000.0f);
    auto* lofi = dynamic_cast<LoFiFilterScreen*>(mBuilder->FindComponent("LoFi"));
    ASSERT_NE(lofi, nullptr);
    EXPECT_NEAR(lofi->GetNyquist(), 6000.0f, 0.5f) << "half the 12 kHz rate";
    EXPECT_TRUE(lofi->IsPreFilterOn());
}

// The filter lists of the local presets panel at (10, 1210): a grid of three
// per row at (300, 50) of the panel, a flow of chips at (300, 170) and an
// editable element at (300, 300), filled as the filter controllers fill them.
TEST_F(GalleryTest, FilterListsShowTheirEntries)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    const auto call = [&](const char* inList, const char* inSlot, const std::string& inText) {
        sctest::CallSlot<void(const std::string&)>(*mBuilder->FindComponent(inList), inSlot, inText);
    };
    call("FilterGrid", "FillWithNames", "Bass,Lead,Pad,Keys,Brass,Organ,Bells");
    call("FilterGrid", "SelectedNames", "Pad");
    call("FilterFlow", "FillWithNames", "Electric Pianos Vintage,Synth,Strings, + ");
    call("FilterFlow", "SelectedNames", "Synth");
    const juce::Image image =
        sctest::Paint(*mBuilder->FindComponent("Local presets and banks"), "gallery_filter_lists");
    // Cells of 87 px with gaps of 4.5: columns at 0, 91 and 183, rows 32 apart.
    EXPECT_EQ(image.getPixelAt(300 + 3, 50 + 14).getARGB(), 0xFF2A323Au) << "Bass";
    EXPECT_EQ(image.getPixelAt(300 + 183 + 3, 50 + 14).getARGB(), 0xFF2F7FBFu) << "Pad, selected";
    EXPECT_EQ(image.getPixelAt(300 + 89, 50 + 14).getARGB(), 0xFF20262Cu) << "the gap shows the list";
    EXPECT_EQ(image.getPixelAt(300 + 3, 50 + 32 + 14).getARGB(), 0xFF2A323Au) << "Keys, second row";
    EXPECT_EQ(image.getPixelAt(300 + 3, 50 + 64 + 14).getARGB(), 0xFF2A323Au) << "Bells, third row";
    EXPECT_EQ(mBuilder->FindComponent("FilterGrid")->getHeight(), 103) << "three rows of 29 and four paddings";
    EXPECT_EQ(image.getPixelAt(300 + 3, 170 + 12).getARGB(), 0xFF34302Au) << "the first chip";
    auto& flow = dynamic_cast<SimpleFilledComponent&>(*mBuilder->FindComponent("FilterFlow"));
    EXPECT_EQ(flow.GetElement(0).GetDisplayedText(), "Electric...tage");
    const juce::Rectangle<int> synth = flow.GetElement(1).getBounds();
    EXPECT_EQ(image.getPixelAt(300 + synth.getX() + 3, 170 + synth.getY() + 12).getARGB(), 0xFFBF7F2Fu) << "Synth";
    EXPECT_EQ(image.getPixelAt(300 + 2, 300 + 2).getARGB(), 0xFF404850u) << "the editable element";
}

// The routing panel at (600, 800): cables hanging between their jacks, the
// effect each stomp slot holds, the module of each column and the pedal.
TEST_F(GalleryTest, RoutingPanelShowsCablesSlotsColumnsAndPedal)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    auto& patch = dynamic_cast<CableManager&>(*mBuilder->FindComponent("Patch"));
    patch.GetSettings().fingerX = -1000.0;
    for (std::uint32_t t = 25; t <= 1500; t += 25)
        patch.Simulate(t);
    const juce::Image image = sctest::Paint(*mBuilder->FindComponent("Routing"), "gallery_routing");
    // Input 1 (centre 52, 202) hangs from the red output 2 (150, 42): the
    // tube sags below the input's centre between the two.
    bool sags = false;
    for (int y = 206; y < 230; ++y)
        for (int x = 40; x < 150; ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            sags = sags || (c.getRed() > 180 && c.getGreen() < 140 && c.getBlue() < 140);
        }
    EXPECT_TRUE(sags);
    EXPECT_EQ(image.getPixelAt(372, 40).getARGB(), 0xFF8F4F2Fu) << "slot 1 holds the drive";
    EXPECT_EQ(image.getPixelAt(507, 40).getARGB(), 0xFF6F2F8Fu) << "slot 2 holds the chorus";
    EXPECT_EQ(image.getPixelAt(365, 180).getARGB(), 0xFF3F8F3Fu) << "column 1: filter";
    EXPECT_EQ(image.getPixelAt(505, 180).getARGB(), 0xFF8F8F2Fu) << "column 2: delay";
    EXPECT_EQ(image.getPixelAt(60, 360).getARGB(), 0xFFB08030u) << "the wah pedal";
}

TEST_F(GalleryTest, DisplayPanelBuildsAndShowsItsLevels)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"GSoftVu", "GImageVu", "GVu", "GGLKnob", "GCopy", "GNav", "GWeb", "GParts", "GLog",
                              "GZoom", "GZoomHeader", "GLfo", "GScope", "GPath", "GGrain", "GGate", "GGLScope"})
    {
        SmartComponent* component = mBuilder->FindComponent(title);
        EXPECT_NE(component, nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(component), nullptr) << title;
    }
    // The meters start at rest: the engine's next report of the level moves
    // them, at once for the colour and image meters' next tick.
    mModel.SetValue(mModel.FindId("Display Level"), mModel.Find(mModel.FindId("Display Level"))->mValue, true);
    for (const char* title : {"GSoftVu", "GImageVu"})
        dynamic_cast<IVuMeter&>(*mBuilder->FindComponent(title)).Tick();
    const juce::Image image = sctest::Paint(mRoot, "gallery_display");
    // The display panel at (600, 1210); the three meters at 0.7 over 110 px
    // from y 1220: the colour meter green below its first zone, the image
    // meter's fourth frame, the generic meter's bar with a white edge on top.
    EXPECT_EQ(image.getPixelAt(618, 1318).getARGB(), 0xFF40C080u) << "soft meter";
    EXPECT_EQ(image.getPixelAt(642, 1320).getARGB(), 0xFFBE6E28u) << "image meter, frame 4";
    EXPECT_EQ(image.getPixelAt(666, 1318).getARGB(), 0xFF40A0E0u) << "generic meter bar";
    EXPECT_EQ(image.getPixelAt(666, 1254).getARGB(), 0xFFFFFFFFu) << "its edge at 0.7";
    EXPECT_EQ(image.getPixelAt(666, 1240).getARGB(), 0xFF1C2228u) << "above the bar, the panel";
    // The zoomable viewport at (610, 1340) scrolled 20 px right: the marked
    // square of its content at 40 - 20, under the header pinned to the top.
    EXPECT_EQ(image.getPixelAt(650, 1400).getARGB(), 0xFFE0A020u) << "content";
    EXPECT_EQ(image.getPixelAt(700, 1345).getARGB(), 0xFF506070u) << "header";
}

// The curves panel at (600, 2030): the histogram opens at the rest level and
// shows each bar's level from its parameter's first change (bar 0 full, bar 7
// at an eighth), the velocity curve runs through its pairs.
TEST_F(GalleryTest, CurvesPanelShowsItsParameters)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"Histogram", "BasicCurve", "VelocityCurve", "VelBrowser", "Ribbon", "ModCurve"})
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
    // Histogram at (610, 2040), 8 bars of 35 px over 120 px.
    const juce::Image opened = sctest::Paint(mRoot, "gallery_curves_opened");
    EXPECT_NE(opened.getPixelAt(610 + 10, 2040 + 20).getARGB(), 0xFFE0A030u) << "bar 0 at rest";
    EXPECT_NE(opened.getPixelAt(610 + 7 * 35 + 10, 2040 + 115).getARGB(), 0xFFE0A030u) << "bar 7 at rest";
    for (const char* bar : {"Curves H0", "Curves H7"})
        mModel.SetValue(mModel.FindId(bar), mModel.Find(mModel.FindId(bar))->mValue, true);
    const juce::Image image = sctest::Paint(mRoot, "gallery_curves");
    EXPECT_EQ(image.getPixelAt(610 + 10, 2040 + 20).getARGB(), 0xFFE0A030u) << "bar 0 at full level";
    EXPECT_NE(image.getPixelAt(610 + 7 * 35 + 10, 2040 + 60).getARGB(), 0xFFE0A030u) << "bar 7 low";
    EXPECT_EQ(image.getPixelAt(610 + 7 * 35 + 10, 2040 + 115).getARGB(), 0xFFE0A030u) << "bar 7 base";
    // Modulation curve background at (900, 2335).
    EXPECT_EQ(image.getPixelAt(900 + 270, 2335 + 5).getARGB(), 0xFF101020u);
}

TEST_F(GalleryTest, RollsCablesPanelHangsCablesAndFlashesVoices)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    // Stackable jacks are jacks to the cable manager: both inputs hang from
    // the output "Osc A", drawn in its cable colour.
    auto& patch = dynamic_cast<CableManager&>(*mBuilder->FindComponent("Rolls Patch"));
    for (std::uint32_t t = 25; t <= 1500; t += 25)
        patch.Simulate(t);
    // The second voice lights in the active colour, the others keep theirs
    // (a voice modulator flashes only on a window).
    mRoot.addToDesktop(0);
    mModel.SetValue(mModel.FindId("Rolls Voice"), 1.0f / 3.0f, true);
    const juce::Image image = sctest::Paint(*mBuilder->FindComponent("Rolls Cables"), "gallery_rolls_cables");
    int cable = 0;
    for (int y = 60; y < 180; ++y)
        for (int x = 20; x < 280; ++x)
        {
            const juce::Colour c = image.getPixelAt(x, y);
            cable += c.getRed() > 200 && c.getGreen() > 150 && c.getRed() > c.getBlue() + 40 ? 1 : 0;
        }
    EXPECT_GT(cable, 100) << "cable pixels between the jacks";
    EXPECT_EQ(image.getPixelAt(65, 45).getARGB(), 0xFF606060u) << "the free jack's child paints";
    EXPECT_EQ(image.getPixelAt(300 + 75 + 25, 10 + 30).getARGB(), 0xFFFF4040u) << "voice 2 lit";
    EXPECT_EQ(image.getPixelAt(300 + 10 + 25, 10 + 30).getARGB(), 0xFF40C0E0u) << "voice 1 in its own colour";
}

// The equaliser panel: the response curve, the envelope line, the mixer path
// and the reverb room, each in its own colour inside its area.
TEST_F(GalleryTest, EqualiserPanelShowsCurveEnvelopeMixerAndRoom)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    const juce::Image image =
        sctest::Paint(*mBuilder->FindComponent("Equaliser and envelope editors"), "gallery_equaliser");
    const auto count = [&](juce::Rectangle<int> inArea, const std::function<bool(juce::Colour)>& inTest) {
        int n = 0;
        for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
            for (int x = inArea.getX(); x < inArea.getRight(); ++x)
                n += inTest(image.getPixelAt(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count({10, 10, 280, 150}, [](juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 80; }), 300)
        << "the response curve";
    EXPECT_GT(count({300, 10, 280, 150}, [](juce::Colour c) { return c.getBlue() > 180 && c.getRed() < 120; }), 300)
        << "the envelope line and points";
    EXPECT_GT(count({10, 170, 200, 200}, [](juce::Colour c) { return c.getGreen() > 150 && c.getBlue() < 170; }), 150)
        << "the mixer path";
    // The room is filled at 30 % of its grey: lighter than the panel.
    EXPECT_GT(image.getPixelAt(300, 235).getBrightness(), image.getPixelAt(400, 380).getBrightness() + 0.15f);
}

} // namespace

// The sequencers panel at (10, 2850): the slot row in its stored order, the
// shape filled inside its outline and the cursor bar at its value.
namespace
{
TEST_F(GalleryTest, SequencerPanelShowsSlotsShapeAndCursor)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"SeqSteps", "SeqRhythm", "SeqSlots", "SeqShape", "SeqText", "SeqComb", "SeqCursor"})
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
    const std::uint8_t order[4] = {2, 0, 1, 3};
    mModel.SetData(mModel.FindId("Seq Order"), order, sizeof(order), true);
    const juce::Image image = sctest::Paint(mRoot, "gallery_sequencers");
    EXPECT_EQ(image.getPixelAt(314, 2956).getARGB(), 0xFF309050u) << "slot 2 first";
    EXPECT_EQ(image.getPixelAt(376, 2956).getARGB(), 0xFF305090u) << "then slot 0";
    EXPECT_EQ(image.getPixelAt(70, 3040).getARGB(), 0xFFE0A020u) << "inside the shape";
    EXPECT_EQ(image.getPixelAt(138, 2995).getARGB(), 0xFF1C2228u) << "outside the shape's point";
    EXPECT_EQ(image.getPixelAt(260, 3140).getARGB(), 0xFFE0A020u) << "cursor bar at 3/7";
}
// The panel of the second display widgets at (10, 2030): the flex row
// spaced evenly, the label's mapped value, the history's selected first
// state, the empty-selection text of the file browser.
TEST_F(GalleryTest, SecondDisplayWidgetsPanel)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"D2Ruler", "D2Label", "D2Spinner", "D2Copy", "D2Resizer", "D2Flex", "D2Browser", "D2Undo",
                              "D2Tracer", "D2Bands", "D2History", "D2Dispersion"})
    {
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    }
    EXPECT_EQ(mBuilder->FindComponent("D2Label")->GetText(), "6 dB");
    EXPECT_EQ(mBuilder->FindComponent("D2Browser")->GetText(), "No file");
    juce::Image image(juce::Image::ARGB, 600, 420, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(0, -2020);
        mRoot.paintEntireComponent(g, true);
    }
    // Flex row at (20, 2090), 270 wide: three 60-px items, 22.5 px apart.
    EXPECT_EQ(image.getPixelAt(20 + 52, 70 + 20).getARGB(), 0xFF2F8F4Fu) << "first item";
    EXPECT_EQ(image.getPixelAt(20 + 135, 70 + 20).getARGB(), 0xFF2F5F9Fu) << "second item";
    EXPECT_EQ(image.getPixelAt(20 + 217, 70 + 20).getARGB(), 0xFF8F2F2Fu) << "third item";
    EXPECT_EQ(image.getPixelAt(20 + 10, 70 + 20).getARGB(), 0xFF101418u) << "space before the first";
    // History list at (390, 2130): row 0 selected.
    EXPECT_EQ(image.getPixelAt(390 + 180, 110 + 10).getARGB(), 0xFF2F5F8Fu) << "selected state";
    EXPECT_EQ(image.getPixelAt(390 + 180, 110 + 50).getARGB(), 0xFF101418u) << "no further row";
}

// The pads panel at (10, 3670): the XY pad's pin at X 0.25 / Y 0.75, the
// parameter pin in its area's bottom right corner, the matrix row holding 5
// (cells 0 and 2 on) and the bitmap keyboard with key 62 held.
TEST_F(GalleryTest, PadsPanel)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"PadsXY", "PadsPin", "PadsVocal", "PadsGrid", "PadsRow0", "PadsRow1", "PadsKeys"})
    {
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    }
    juce::Image image(juce::Image::ARGB, 600, 420, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(0, -3660);
        mRoot.paintEntireComponent(g, true);
    }
    const auto at = [&](int inX, int inY) { return image.getPixelAt(inX, inY - 3660).getARGB(); };
    // Pad at (20, 3680): pin at (45, 20).
    EXPECT_EQ(at(75, 3710), 0xFF40C0FFu) << "XY pad pin";
    EXPECT_EQ(at(40, 3710), 0xFF101418u) << "XY pad beside its pin";
    // Pin area at (230, 3680), 120 x 100: a 16-px pin at (104, 84).
    EXPECT_EQ(at(342, 3772), 0xFFFFB020u) << "parameter pin";
    EXPECT_EQ(at(240, 3690), 0xFF101418u) << "pin area";
    EXPECT_NE(at(410, 3730), 0xFF101418u) << "vocal filter dot at the centre";
    // Row 0 at (30, 3795), cells every 280 / 11 pixels.
    EXPECT_EQ(at(40, 3805), 0xFFFFB020u) << "cell 0 on";
    EXPECT_EQ(at(65, 3805), 0xFF303840u) << "cell 1 off";
    EXPECT_EQ(at(90, 3805), 0xFFFFB020u) << "cell 2 on";
    // Keyboard at (20, 3860).
    EXPECT_EQ(at(30, 3960), 0xFFF0F0F0u) << "released white key 60";
    EXPECT_EQ(at(52, 3960), 0xFF40C0FFu) << "held white key 62";
    EXPECT_EQ(at(45, 3900), 0xFF202020u) << "black key 61 over key 62";
}

TEST_F(GalleryTest, ContainersPanelShowsHighlightsAndDecorators)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title :
         {"Highlight Overlay", "HL Cutoff bg", "HL Level bg", "HL Shadower", "HL Glower", "HL Tips"})
    {
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    }
    juce::Image image(juce::Image::ARGB, 600, 420, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(0, -3250);
        mRoot.paintEntireComponent(g, true);
    }
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/gallery_containers.png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // The border-method control at (60, 40) in the picture: its region (0, 0) is
    // set and the tips are on, so its border takes the highlight colour.
    const juce::Colour border = image.getPixelAt(60, 70);
    EXPECT_GT(border.getRed(), 200) << "yellow border";
    EXPECT_GT(border.getGreen(), 200);
    EXPECT_LT(border.getBlue(), 80);
    EXPECT_EQ(image.getPixelAt(100, 70).getARGB(), 0xFF404850u) << "the control inside its border";
    // The shadower's child ends at x 440: its shadow darkens the panel to its right.
    EXPECT_LT(image.getPixelAt(443, 60).getRed(), 0x1C) << "shadow";
    EXPECT_EQ(image.getPixelAt(470, 110).getARGB(), 0xFF1C2228u) << "no shadow far below";
    // The glower's child starts at x 485: the glow colour just outside its left edge.
    const juce::Colour glow = image.getPixelAt(484, 65);
    EXPECT_GT(glow.getBlue(), glow.getRed() + 40) << "glow";
    EXPECT_EQ(image.getPixelAt(470, 65).getARGB(), 0xFF1C2228u) << "beyond the glow";
}

// The sample panels at (600, 3260): every widget built (no stand-in), the
// ruler's background and its first long tick, the tracer's left grid line.
TEST_F(GalleryTest, SamplePanelsPanel)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"SVRuler", "SVWave", "SVMarker", "SVViewer", "SVBars", "SVTracer"})
    {
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    }
    juce::Image image(juce::Image::ARGB, 600, 420, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(-590, -3250);
        mRoot.paintEntireComponent(g, true);
    }
    // Ruler at (610, 3270): background, and the tick of value 0 at its left edge.
    EXPECT_EQ(image.getPixelAt(20 + 300, 20 + 30).getARGB(), 0xFF303840u) << "ruler background";
    EXPECT_EQ(image.getPixelAt(20, 20 + 2).getARGB(), 0xFFE0E0E0u) << "tick of 0";
    // Tracer at (610, 3426): the outline of its first vertical grid line at x 1.
    EXPECT_EQ(image.getPixelAt(20 + 1, 176 + 100).getARGB(), 0xFF405060u) << "first grid line";
    EXPECT_EQ(image.getPixelAt(20 + 20, 176 + 30).getARGB(), 0xFF101418u) << "tracer background";
}

} // namespace

namespace
{
using Vorlake::JuceVorlakeLib::SteppedMultiTimer;

// The modulation panel at (10, 4490): resting on the destination opens its
// source editor under it, resting on the second source handle opens the
// destination editor with that source's two routes.
TEST_F(GalleryTest, ModulationEditorsOpenOverTheirOwners)
{
    struct SteppedClock
    {
        SteppedClock() { SteppedMultiTimer::UseSteppedClock(true); }
        ~SteppedClock() { SteppedMultiTimer::UseSteppedClock(false); }
    } clock;
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    auto* dest = dynamic_cast<ModulationDragDestComponent*>(mBuilder->FindComponent("MOD Dest 0"));
    auto* handle = dynamic_cast<ModulationDragSource*>(mBuilder->FindComponent("MOD Src 1"));
    auto* sources = dynamic_cast<SourceEditorWithMatrix*>(mBuilder->FindComponent("MOD Source Editor"));
    auto* routes = dynamic_cast<DestinationEditorWithMatrix*>(mBuilder->FindComponent("MOD Dest Editor"));
    ASSERT_TRUE(dest && handle && sources && routes);
    EXPECT_NE(mBuilder->FindComponent("MOD Page Target"), nullptr);
    EXPECT_FALSE(sources->isVisible());
    EXPECT_FALSE(routes->isVisible());

    dest->GroupEntered(MouseAt(*dest, 5, 5));
    // The mouse group tells the handle it is hovered (asynchronously in the editor).
    handle->mouseEnter(MouseAt(*handle, 5, 5));
    handle->GroupEntered(MouseAt(*handle, 5, 5));
    SteppedMultiTimer::AdvanceSteppedClock(50);
    ASSERT_TRUE(sources->isVisible());
    ASSERT_EQ(sources->GetCurrentEntries().size(), 1u) << "source 1 on destination 0";
    ASSERT_TRUE(routes->isVisible());
    ASSERT_EQ(routes->GetDisplayed().size(), 2u);
    EXPECT_EQ(routes->GetRows()[1].mText->GetTextDrawable().GetText(), "Level");

    juce::Component& panel = *mBuilder->FindComponent("Modulation editing");
    const juce::Image image = sctest::Paint(panel, "gallery_modulation");
    // Panel coordinates: the editor panel is at (10, 10), the source editor
    // under the destination at (20, 129) in it, the destination editor under
    // the handle at (90, 44).
    EXPECT_EQ(image.getPixelAt(32, 32).getARGB(), 0xFFE04040u) << "first source handle";
    EXPECT_EQ(image.getPixelAt(30 + 2, 139 + 2).getARGB(), 0xFF26303Au) << "source editor";
    EXPECT_EQ(image.getPixelAt(100 + 2, 54 + 2).getARGB(), 0xFF26303Au) << "destination editor";
    EXPECT_EQ(image.getPixelAt(100 + 5, 54 + 70 + 5).getARGB(), 0xFF141A20u) << "below the destination editor";
    mBuilder.reset();
}

} // namespace

// The curve views panel at (600, 3670): a quantized curve, the distortion
// curve over its quadrants, a scale, a synced ruler at quarter notes and a
// three-band equaliser.
namespace
{
TEST_F(GalleryTest, CurveViewsPanel)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title : {"CVCurve", "CVDistortion", "CVGraduation", "CVRuler", "CVEQ"})
    {
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    }
    // A rising curve: 16 steps at the fixture's quantization.
    std::vector<float> curve(48);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = -0.9f + 1.8f * static_cast<float>(i) / 47.0f;
    mModel.SetData(mModel.FindId("CV Curve"), curve.data(), curve.size() * 4, true);
    juce::Image image(juce::Image::ARGB, 580, 400, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(-600, -3670);
        mRoot.paintEntireComponent(g, true);
    }
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/gallery_curve_views.png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    EXPECT_EQ(image.getPixelAt(200 + 20, 30 + 10).getARGB(), 0xFF101418u) << "distortion quadrant";
    EXPECT_EQ(image.getPixelAt(200 + 80, 30 + 10).getARGB(), 0xFF1C2228u) << "the panel through the axis gap";
    EXPECT_EQ(image.getPixelAt(200 + 150, 30 + 3).getARGB(), 0xFFE0A020u) << "distortion curve high on the right";
    // The scale's 0 tick above the 8-pixel padding of its bottom end.
    EXPECT_EQ(image.getPixelAt(370 + 3, 30 + 152).getARGB(), 0xFFA0B0C0u) << "scale tick at 0";
    // The quarter-note ruler: bar lines at ticks 0, 4, 8 and 12 of 16.
    EXPECT_EQ(image.getPixelAt(440 + 65, 30 + 28).getARGB(), 0xFFE0E0E0u) << "bar 3 line";
    EXPECT_EQ(image.getPixelAt(440 + 40, 30 + 28).getARGB(), 0xFF101418u) << "no beat lines at 130 px";
    // The EQ: the +6 dB low shelf holds the curve 30 % below the top far
    // left, the 0 dB line at mid-height.
    EXPECT_EQ(image.getPixelAt(10 + 20, 200 + 56).getARGB(), 0xFF40C0FFu) << "curve at +6 dB";
    EXPECT_EQ(image.getPixelAt(10 + 260, 200 + 94).getARGB(), 0xFF506070u) << "0 dB line";
}
} // namespace

namespace
{
TEST_F(GalleryTest, ModulationManagerPanelColoursTitlesAndBindsTheCurrentSource)
{
    mBuilder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    juce::Image image(juce::Image::ARGB, 600, 420, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        g.setOrigin(-590, -4070);
        mRoot.paintEntireComponent(g, true);
    }
    // Panel at (600, 4080): titles at y 10, the current one (source 2) on.
    EXPECT_EQ(image.getPixelAt(10 + 10 + 5, 10 + 10 + 5).getARGB(), 0xFF2F3F6Fu) << "source 1: default colour";
    EXPECT_EQ(image.getPixelAt(10 + 120 + 5, 10 + 10 + 5).getARGB(), 0xFF2F8F4Fu) << "source 2: selected";
    EXPECT_EQ(image.getPixelAt(10 + 230 + 5, 10 + 10 + 5).getARGB(), 0xFF2F3F6Fu) << "source 3: default colour";
    // The destination bars show source 2's amounts: +0.6 from 0.4 on the
    // first, -0.4 from 0.6 on the second.
    EXPECT_EQ(image.getPixelAt(20 + 250, 70 + 12).getARGB(), 0xFFE88723u) << "first: inside the range";
    EXPECT_EQ(image.getPixelAt(20 + 50, 70 + 12).getARGB(), 0xFF1C2228u) << "first: below the value";
    EXPECT_EQ(image.getPixelAt(20 + 100, 110 + 12).getARGB(), 0xFFE88723u) << "second: inside the range";
    EXPECT_EQ(image.getPixelAt(20 + 250, 110 + 12).getARGB(), 0xFF1C2228u) << "second: above the value";
}
} // namespace

namespace
{
TEST_F(GalleryTest, MidiLearnPanelListsAssignmentsAndTintsLearningWidgets)
{
    auto builder = std::make_unique<kyvtest::GalleryBuilder>(&mRoot, mModel);
    midilearntest::TestMidiManager& midi = builder->GetGalleryMidi();
    midi.Assign(mModel.FindId("ML Assigned"), 7, 0);
    midi.Assign(mModel.FindId("ML Reso"), 1, 1);
    mBuilder = std::move(builder);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    midi.NotifyMidiConfigChanged();
    for (const char* title : {"ML Learn A", "ML Learn F"})
        dynamic_cast<IButton&>(*mBuilder->FindComponent(title)).GetMidiAssignable()->SetLearning(true);
    const juce::Image image = sctest::Paint(*mBuilder->FindComponent("MIDI learn"), "gallery_midi_learn");
    // The learning buttons at y 240 of the panel, off their text.
    const auto over = [](juce::uint32 inOverlay) {
        return juce::Colour(0xFF404850u).overlaidWith(juce::Colour(inOverlay)).getARGB();
    };
    const auto near = [](juce::uint32 inA, juce::uint32 inB) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((inA >> shift) & 0xFF) - int((inB >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    EXPECT_PRED2(near, image.getPixelAt(10 + 5, 240 + 5).getARGB(), over(0x808A2BE2u)) << "assigned";
    EXPECT_PRED2(near, image.getPixelAt(120 + 5, 240 + 5).getARGB(), over(0x80FF0000u)) << "unassigned";
    // The list: channel 1 first, then channel 2.
    const auto* list = dynamic_cast<ISRows*>(mBuilder->FindComponent("ML List"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 2u);
    EXPECT_EQ(list->GetCellText(0, 0), "1");
    EXPECT_EQ(list->GetCellText(1, 0), "2");
    EXPECT_EQ(list->GetCellText(0, 2).rfind("ML Assigned \u00B7 take-over ", 0), 0u) << list->GetCellText(0, 2);
    EXPECT_EQ(mBuilder->FindComponent("Toolbar_MidiConfig_ConfigName")->GetText(), "Empty");
}
} // namespace
