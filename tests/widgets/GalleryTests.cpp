// The gallery GUI fixture: every control widget built from one GUI file
// against its description, painted at 1200 x 800 and probed at known points.
#include "WidgetTestSupport.h"

#include "widgets/Combobox.h"
#include "widgets/FreePianoRoll.h"
#include "widgets/Joystick.h"
#include "widgets/Slider.h"
#include "widgets/TextBox.h"
#include "widgets/buttons/IButton.h"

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
        mRoot.setSize(1200, 2440);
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
    mBuilder = std::make_unique<ModelUIBuilder>(&mRoot, mModel);
    ASSERT_TRUE(mBuilder->BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << mBuilder->GetLastError();
    for (const char* title :
         {"Toggle",     "Momentary", "Switch",     "Controlled", "Circular",   "IToggle",   "ISwitch",   "Increment",
          "IconButton", "IIcon",     "IGroup",     "Text",       "Knob",       "Hoverable", "PlainKnob", "VFader",
          "VBar",       "VFaderBar", "HFader",     "HBar",       "HBarOrigin", "HFaderBar", "Number",    "WaveText",
          "Icon",       "Double",    "Joystick",   "Combo",      "Code",       "FFader",    "FMagnet",   "FMod",
          "FFeedback",  "FDouble",   "FHighlight", "FSwitch",    "FVarying",   "FDiscrete"})
        EXPECT_NE(mBuilder->FindComponent(title), nullptr) << title;
    // The switch turned on from outside pins its slider and shows its image.
    mModel.SetValue(mModel.FindId("Sw"), 0.0f, true);
    mModel.SetValue(mModel.FindId("Sw"), 1.0f, true);
    auto& bar = dynamic_cast<Slider&>(*mBuilder->FindComponent("HBar"));
    sctest::CallSlot<void(double)>(bar, "SetSecondaryValue", 0.8);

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
    // Both text boxes show their text right after the build: the text box in
    // its light text colour, the code box with its quoted value in orange.
    const auto count = [&](juce::Rectangle<int> inArea, const std::function<bool(juce::Colour)>& inTest) {
        int n = 0;
        for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
            for (int x = inArea.getX(); x < inArea.getRight(); ++x)
                n += inTest(image.getPixelAt(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count({20, 170, 200, 26}, [](juce::Colour c) { return c.getBrightness() > 0.7f; }), 20) << "text box";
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
    // tints the background blue; above it the background shows as it is.
    for (const char* title : {"Env", "Loop", "ADSR", "Function"})
        EXPECT_EQ(dynamic_cast<PlaceholderComponent*>(mBuilder->FindComponent(title)), nullptr) << title;
    const juce::Colour filled = image.getPixelAt(20 + 135, 280 + 130);
    EXPECT_GT(filled.getBlue(), filled.getRed() + 40) << filled.toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(20 + 135, 280 + 5).getARGB(), 0xFF181820u);
    // The ADSR decay from its peak (47, 470) to its sustain (92, 530) passes
    // (69, 500) in the curve colour.
    const juce::Colour decay = image.getPixelAt(69, 500);
    EXPECT_GT(decay.getGreen(), 180) << decay.toDisplayString(true);
    // The free piano roll under them (20, 630; 24 rows of 100/24 px, 16 steps
    // of 35 px) shows C4 in the full-velocity colour, and its velocity roll
    // (20, 735) a bar for each note.
    const auto& roll = dynamic_cast<FreePianoRoll<1024>&>(*mBuilder->FindComponent("Roll"));
    EXPECT_EQ(image.getPixelAt(20 + 35, 630 + 48), roll.GetValueColour(1.0f));
    EXPECT_EQ(image.getPixelAt(20 + 4 * 35 + 35, 630 + 31), roll.GetValueColour(42.0f / 127.0f));
    EXPECT_EQ(image.getPixelAt(20 + 1, 735 + 40),
              dynamic_cast<FreeVelocityRoll<1024>&>(*mBuilder->FindComponent("Velocity")).GetValueColour(1.0f));
}

// The panel of the second display widgets at (10, 2030): the flex row
// spaced evenly, the label's mapped value, the history's selected first
// state, the empty-selection text of the file browser.
TEST_F(GalleryTest, SecondDisplayWidgetsPanel)
{
    mBuilder = std::make_unique<ModelUIBuilder>(&mRoot, mModel);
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

} // namespace
