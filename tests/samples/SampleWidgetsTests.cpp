// The waveform display (shapes, roles, axes and curve in pixels) and the
// organ wave drawer (handle placement, drawing across the row, Ctrl capture,
// resets, the display-only mode).
#include "SampleTestSupport.h"
#include "tests/support/GalleryBuilder.h"

#include "PngOut.h"
#include "widgets/SampleLoader.h"
#include "widgets/TonquilWaveDrawer.h"
#include "widgets/WaveformDisplay.h"

#include "tests/support/ProbeSamplesManager.h"

#include <cmath>

namespace
{
using namespace sampletest;

juce::Image Snapshot(juce::Component& inComponent, const std::string& inPng)
{
    const juce::Image picture = inComponent.createComponentSnapshot(inComponent.getLocalBounds());
    displaytest::WritePng(picture, inPng);
    return picture;
}

// -- Waveform display ---------------------------------------------------------------------------

class WaveformDisplayTest : public SampleBuildTest
{
protected:
    WaveformDisplayTest()
    {
        mWave = AddParam("Wave");
        mPhase = AddParam("Phase");
        mOther = AddParam("Other");
    }
    int mWave, mPhase, mOther;
};

TEST_F(WaveformDisplayTest, ShapesFollowTheirTypeAndTheCentredConvention)
{
    struct Case
    {
        int mType;
        bool mCentered;
        // Values at 0, 1/4, 1/2 and 3/4 of the cycle.
        float mValues[4];
    };
    const Case cases[] = {
        {WaveformDisplay::kSine, true, {0.0f, 1.0f, 0.0f, -1.0f}},
        {WaveformDisplay::kSine, false, {0.0f, -1.0f, 0.0f, 1.0f}},
        {WaveformDisplay::kTriangle, true, {-1.0f, 0.0f, 1.0f, 0.0f}},
        {WaveformDisplay::kTriangle, false, {1.0f, 0.0f, -1.0f, 0.0f}},
        {WaveformDisplay::kRisingSaw, true, {0.0f, 0.5f, -1.0f, -0.5f}},
        {WaveformDisplay::kRisingSaw, false, {-1.0f, -0.5f, 0.0f, 0.5f}},
        {WaveformDisplay::kFallingSaw, true, {0.0f, -0.5f, 1.0f, 0.5f}},
        {WaveformDisplay::kSquare, true, {1.0f, 1.0f, -1.0f, -1.0f}},
        {WaveformDisplay::kSquare, false, {-1.0f, -1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mType) + (c.mCentered ? " centred" : " not centred"));
        const std::vector<float> values = WaveformDisplay::ComputeSamples(c.mType, 8, 0.0f, c.mCentered);
        ASSERT_EQ(values.size(), 8u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(values[static_cast<std::size_t>(2 * i)], c.mValues[i], 1e-5f) << i;
    }
    // The phase shifts the cycle; other types draw nothing.
    EXPECT_NEAR(WaveformDisplay::ComputeSamples(WaveformDisplay::kSine, 8, 0.25f, true)[0], 1.0f, 1e-5f);
    EXPECT_TRUE(WaveformDisplay::ComputeSamples(5, 8, 0.0f, true).empty());
    EXPECT_TRUE(WaveformDisplay::ComputeSamples(WaveformDisplay::kSine, 0, 0.0f, true).empty());
}

TEST_F(WaveformDisplayTest, RolesSetTypeAndPhaseAndOtherIdsAreIgnored)
{
    // The values the parameters hold at the build are shown at once.
    mModel.SetValue(mWave, 0.5f, false);
    mModel.SetValue(mPhase, 0.125f, false);
    ASSERT_TRUE(BuildGui("", R"(<waveformdisplay title="W" x="0" y="0" w="200" h="100">
        <multiple_params param="Wave" title="WaveForm"/><multiple_params param="Phase" title="Phase"/>
        <multiple_params param="Other" title="Colour"/></waveformdisplay>)"))
        << Error();
    auto& display = Get<WaveformDisplay>("W");
    EXPECT_EQ(display.GetWaveType(), WaveformDisplay::kRisingSaw);
    EXPECT_FLOAT_EQ(display.GetPhase(), 0.125f);
    const std::pair<float, int> types[] = {{1.0f, 4}, {0.24f, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 3}};
    for (const auto& [value, type] : types)
    {
        mModel.SetValue(mWave, value, true);
        EXPECT_EQ(display.GetWaveType(), type) << value;
    }
    mModel.SetValue(mPhase, 0.3f, true);
    EXPECT_FLOAT_EQ(display.GetPhase(), 0.3f);
    // A role the display does not know, and an id without any role, change nothing.
    mModel.SetValue(mOther, 0.9f, true);
    EXPECT_NO_THROW(display.UpdateViewFromModel(9999));
    EXPECT_EQ(display.GetWaveType(), 3);
    EXPECT_FLOAT_EQ(display.GetPhase(), 0.3f);

    EXPECT_THROW(WaveformDisplay("X", mBuilder.get(), {mWave, mPhase}, {"WaveForm"}), std::runtime_error);
}

TEST_F(WaveformDisplayTest, AxesAndCurveInPixels)
{
    ASSERT_TRUE(BuildGui("", R"(<waveformdisplay title="W" x="0" y="0" w="200" h="100"/>
        <waveformdisplay title="Flat" x="0" y="100" w="200" h="100" centered="false" axis-color="FF00FF00"
        wave-color="FF0000FF"/>)"))
        << Error();
    auto& display = Get<WaveformDisplay>("W");
    const juce::Image picture = Snapshot(display, "waveform_default");
    // Black axes at H/2 and W/2 (the vertical one under a faint glow near the curve).
    EXPECT_EQ(picture.getPixelAt(50, 50).getARGB(), 0xFF000000u);
    const juce::Colour vertical = picture.getPixelAt(100, 1);
    EXPECT_EQ(vertical.getAlpha(), 255);
    EXPECT_LT(vertical.getGreen(), 40);
    EXPECT_LT(vertical.getRed(), 80);
    // The sine goes down first (positive values lie low): dark red at its
    // lowest point (x = W/4, y = H - 5), the fill translucent above it.
    const juce::Colour trough = picture.getPixelAt(50, 95);
    EXPECT_GT(trough.getRed(), 100);
    EXPECT_LT(trough.getGreen(), 40);
    EXPECT_GT(picture.getPixelAt(150, 75).getAlpha(), 10);
    EXPECT_LT(picture.getPixelAt(150, 75).getAlpha(), 120);

    auto& flat = Get<WaveformDisplay>("Flat");
    EXPECT_FALSE(flat.IsCentered());
    const juce::Image flatPicture = Snapshot(flat, "waveform_not_centered");
    EXPECT_EQ(flatPicture.getPixelAt(150, 50).getARGB(), 0xFF00FF00u);
    // No vertical axis.
    EXPECT_LT(flatPicture.getPixelAt(100, 1).getGreen(), 100);
    // Negated sine: its lowest point is at 3/4 of the width.
    const juce::Colour low = flatPicture.getPixelAt(150, 95);
    EXPECT_GT(low.getBlue(), 100);
    EXPECT_LT(low.getRed(), 40);
    EXPECT_EQ(display.GetReferenceHeight(), 100);

    const std::string badBool = R"(<waveformdisplay title="B" x="0" y="0" w="10" h="10" centered="maybe"/>)";
    EXPECT_FALSE(BuildGui("", badBool));
    EXPECT_NE(Error().find("Invalid argument for attribute centered"), std::string::npos) << Error();
}

// -- Organ wave drawer --------------------------------------------------------------------------

class WaveDrawerTest : public SampleBuildTest
{
protected:
    WaveDrawerTest()
    {
        for (int i = 1; i <= 9; ++i)
            mIds.push_back(AddParam("H" + std::to_string(i)));
        // Handle k is frame k: the numbered files of the image name.
        for (int k = 1; k <= 9; ++k)
        {
            juce::Image image(juce::Image::ARGB, 10, 20, true);
            juce::Graphics(image).fillAll(juce::Colour(0xFF202020u + static_cast<juce::uint32>(k * 0x101000)));
            juce::File file((mFolder / ("bar" + std::to_string(k) + ".png")).string());
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        for (const int id : mIds)
            mModel.Find(id)->mDefault = 0.25f;
    }
    std::string Drawer(int inBound, int inSliders = 9, const std::string& inTitle = "D")
    {
        std::string xml = "<tonquil-wavedrawer title=\"" + inTitle +
                          R"(" x="0" y="0" w="300" h="120" image="bar.png" nb-sliders=")" + std::to_string(inSliders) +
                          "\">";
        for (int i = 1; i <= inBound; ++i)
            xml += "<multiple_params param=\"H" + std::to_string(i) + "\" title=\"h" + std::to_string(i) + "\"/>";
        return xml + "</tonquil-wavedrawer>";
    }
    TonquilWaveDrawer& Get() { return SampleBuildTest::Get<TonquilWaveDrawer>("D"); }
    void Press(float inX, float inY, juce::ModifierKeys inMods = {})
    {
        Get().mouseDown(MouseAt(Get(), inX, inY, inMods));
    }
    void Drag(float inX, float inY, juce::ModifierKeys inMods = {})
    {
        Get().mouseDrag(MouseAt(Get(), inX, inY, inMods));
    }
    void Release(float inX, float inY) { Get().mouseUp(MouseAt(Get(), inX, inY)); }

    std::vector<int> mIds;
};

TEST_F(WaveDrawerTest, HandlesSitAtTheirBaseAndSlideWithTheirLevels)
{
    ASSERT_TRUE(BuildGui("", Drawer(9))) << Error();
    TonquilWaveDrawer& drawer = Get();
    ASSERT_TRUE(drawer.IsLoaded());
    EXPECT_FALSE(drawer.IsUnbound());
    const int bases[] = {0, 33, 65, 98, 131, 163, 196, 229, 261};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(drawer.GetBaseX(i), bases[i]) << i;
    ASSERT_NE(drawer.GetHandle(0), nullptr);
    EXPECT_EQ(drawer.GetHandle(0)->getName(), "DSlider1");
    EXPECT_EQ(drawer.GetHandle(0)->getWidth(), 10);
    // Each handle shows frame k as its own "bg-image", painted by its look.
    for (int i : {0, 4, 8})
    {
        auto& handle = *drawer.GetHandle(i);
        ASSERT_TRUE(handle.HasNamedImage("bg-image")) << i;
        const std::string frame = "bar.png[" + std::to_string(i + 1) + "]";
        const std::string path = handle.GetNamedImagePath("bg-image");
        EXPECT_EQ(path.substr(path.size() - std::min(path.size(), frame.size())), frame);
        const juce::Image pixels = handle.createComponentSnapshot(handle.getLocalBounds());
        EXPECT_EQ(pixels.getPixelAt(5, 10).getARGB(), 0xFF202020u + static_cast<juce::uint32>((i + 1) * 0x101000)) << i;
    }

    // Level 1 touches the top at the base; level 0 sits at the bottom, 1.5 % further right.
    mModel.SetValue(mIds[8], 1.0f, true);
    EXPECT_EQ(drawer.GetHandle(8)->getBounds(), juce::Rectangle<int>(261, 0, 10, 20));
    mModel.SetValue(mIds[8], 0.0f, true);
    EXPECT_EQ(drawer.GetHandle(8)->getBounds(), juce::Rectangle<int>(264, 100, 10, 20));
    mModel.SetValue(mIds[4], 0.5f, true);
    EXPECT_EQ(drawer.GetHandle(4)->getBounds(), juce::Rectangle<int>(131, 50, 10, 20));
    Snapshot(drawer, "wave_drawer");

    const std::pair<std::string, std::string> failures[] = {
        {R"(<tonquil-wavedrawer title="D" x="0" y="0" w="30" h="30" nb-sliders="2"/>)",
         "Attribute (image) required not defined"},
        {R"(<tonquil-wavedrawer title="D" x="0" y="0" w="30" h="30" image="bar.png"/>)",
         "Attribute (nb-sliders) required not defined"},
        {Drawer(0, 10), "Can't find image bar.png[10] for tonquil-wavedrawer D"},
    };
    for (const auto& [xml, message] : failures)
    {
        EXPECT_FALSE(BuildGui("", xml));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

TEST_F(WaveDrawerTest, DraggingDrawsAcrossTheRowAndCtrlHoldsTheFirstHandle)
{
    ASSERT_TRUE(BuildGui("", Drawer(9))) << Error();
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    // Across the row at three heights: each handle passed takes the pointer's level.
    Press(5.0f, 30.0f);
    Drag(66.0f, 60.0f);
    Drag(132.0f, 90.0f);
    Release(132.0f, 90.0f);
    EXPECT_FLOAT_EQ(Value("H1"), 0.75f);
    EXPECT_FLOAT_EQ(Value("H3"), 0.5f);
    EXPECT_FLOAT_EQ(Value("H5"), 0.25f);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "begin H1");
    EXPECT_EQ(events.back(), "end H9");

    // With Ctrl at the press, only the first handle follows, wherever the pointer goes.
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier);
    Press(99.0f, 120.0f, ctrl);
    EXPECT_EQ(Get().GetCapturedIndex(), 3);
    Drag(200.0f, 60.0f, ctrl);
    Drag(260.0f, 0.0f, ctrl);
    Release(260.0f, 0.0f);
    EXPECT_FLOAT_EQ(Value("H4"), 1.0f);
    EXPECT_FLOAT_EQ(Value("H7"), 0.0f);
    EXPECT_FLOAT_EQ(Value("H9"), 0.0f);
    // A drag without Ctrl drops the capture.
    Press(260.0f, 60.0f);
    EXPECT_EQ(Get().GetCapturedIndex(), -1);
    EXPECT_FLOAT_EQ(Value("H9"), 0.5f);
    Release(260.0f, 60.0f);

    // A double click resets the nearest handle; with Shift, all of them.
    Get().mouseDoubleClick(MouseAt(Get(), 260.0f, 60.0f));
    EXPECT_FLOAT_EQ(Value("H9"), 0.25f);
    EXPECT_FLOAT_EQ(Value("H4"), 1.0f);
    Get().mouseDoubleClick(MouseAt(Get(), 10.0f, 60.0f, juce::ModifierKeys(juce::ModifierKeys::shiftModifier)));
    for (int i = 1; i <= 9; ++i)
        EXPECT_FLOAT_EQ(Value(("H" + std::to_string(i)).c_str()), 0.25f) << i;
}

TEST_F(WaveDrawerTest, AParameterCountOtherThanTheSlidersOnlyShows)
{
    ASSERT_TRUE(BuildGui("", Drawer(8))) << Error();
    TonquilWaveDrawer& drawer = Get();
    EXPECT_TRUE(drawer.IsUnbound());
    for (int i = 0; i < 9; ++i)
    {
        ASSERT_NE(drawer.GetHandle(i), nullptr);
        EXPECT_EQ(drawer.GetHandle(i)->getY(), 50) << i;
    }
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    Press(5.0f, 10.0f);
    Drag(100.0f, 10.0f);
    Release(100.0f, 10.0f);
    drawer.mouseDoubleClick(MouseAt(drawer, 5.0f, 10.0f));
    EXPECT_TRUE(events.empty());

    // Scaled to twice its width the handles keep their places in proportion.
    ASSERT_TRUE(BuildGui("", Drawer(9))) << Error();
    mModel.SetValue(mIds[8], 1.0f, true);
    Get().setSize(600, 240);
    Get().LayoutChildren();
    EXPECT_EQ(Get().GetHandle(8)->getBoundsInParent().getX(), 522);
    EXPECT_EQ(Get().FindNearestHandle(522.0f, 0.0f), 8);
}

} // namespace

namespace
{
// The gallery's sample panel: its three widgets built from the shared fixture
// and probed where their drawing is known.
TEST(SampleGalleryTest, ThePanelShowsTheWaveTheHandlesAndTheLoader)
{
    RegisterControlWidgets();
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_GALLERY_DIR) + "/");
    ParameterModel model = ParameterModel::FromDescription(std::string(KYV_GALLERY_DIR) + "/desc.xml");
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(kyvtest::kGalleryWidth, kyvtest::kGalleryHeight);
    root.setVisible(true);
    kyvtest::GalleryBuilder builder(&root, model);
    ASSERT_TRUE(builder.BuildUI(std::string(KYV_GALLERY_DIR) + "/gallery.xml", {}, {}, true, nullptr))
        << builder.GetLastError();
    SmartComponent* panel = builder.FindComponent("Samples");
    ASSERT_NE(panel, nullptr);
    const juce::Image picture = Snapshot(*panel, "gallery_samples");
    const juce::uint32 background = 0xFF1C2228u;
    // The axis of the wave, away from the curve, and the sine's lowest point.
    EXPECT_EQ(picture.getPixelAt(80, 90).getARGB(), 0xFF808890u);
    EXPECT_GT(picture.getPixelAt(80, 165).getRed(), 150);
    // The first handle (level 1) at the top left of the drawer, the last
    // (level 0.1) low and drifted right.
    EXPECT_NE(picture.getPixelAt(314, 34).getARGB(), background);
    EXPECT_NE(picture.getPixelAt(571, 134).getARGB(), background);
    EXPECT_EQ(picture.getPixelAt(571, 40).getARGB(), background);
    // The loader's button.
    EXPECT_EQ(picture.getPixelAt(15, 195).getARGB(), 0xFF404850u);

    // The loader hands a file to the samples manager and writes its short name.
    auto& loader = dynamic_cast<SampleLoader&>(*builder.FindComponent("SamplesLoader"));
    loader.LoadSampleFile("/samples/kick drum.wav");
    EXPECT_EQ(builder.GetGallerySamples().GetSamplePath(loader.GetSlot()), "/samples/kick drum.wav");
    const std::vector<std::uint8_t> name = model.GetData(model.FindId("Samples Short"));
    EXPECT_EQ(std::string(name.begin(), name.begin() + 10), std::string("kick drum\0", 10));
}
} // namespace
