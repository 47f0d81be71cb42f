// The level meters: the level scale, the ballistics of level and peak moved
// tick by tick, the colour meter's zones and track seen in its pixels, and
// the image meter's strip frames and peak segments.
#include "WidgetTestSupport.h"

#include "widgets/meters/PpmScale.h"
#include "widgets/meters/SoftVuMeter.h"
#include "widgets/meters/VuMeter.h"
#include "widgets/meters/VuMeterViews.h"

#include <cmath>

namespace
{
using namespace widgettest;

TEST(PpmScaleTest, AnchorsSegmentsAndLimits)
{
    const std::vector<std::pair<float, float>> cases{
        {1.0f, 1.0f},         {0.1f, 0.5f},  {0.01f, 0.15f},  {0.001f, 0.05f},      {0.0003f, 0.0f},
        {0.0f, 0.0f},         {-1.0f, 0.0f}, {2.0f, 1.1505f}, {0.031622775f, 0.3f}, {0.0031622776f, 0.075f},
        {std::nanf(""), 0.0f}};
    for (const auto& [amplitude, position] : cases)
        EXPECT_NEAR(PpmScale(amplitude), position, 1e-4) << amplitude;
    // Continuous at every joint: just above and below give the same position.
    for (float joint : {0.1f, 0.031622775f, 0.01f, 0.0031622776f, 0.001f, 0.00031622776f})
        EXPECT_NEAR(PpmScale(joint * 1.0001f), PpmScale(joint * 0.9999f), 1e-4) << joint;
    // Monotonic over the whole range.
    float last = -1.0f;
    for (float db = -80.0f; db <= 6.0f; db += 0.25f)
    {
        const float p = PpmScale(std::pow(10.0f, db / 20.0f));
        EXPECT_GE(p, last) << db;
        last = p;
    }
}

constexpr juce::uint32 kTrack = 0xFF102030u;
constexpr juce::uint32 kBar = 0xFF20C040u;

class MeterTest : public WidgetBuildTest
{
protected:
    MeterTest() { mLevelId = mModel.Add({"Level", "Level", {}, 0.0f, 0.0f}); }
    void Set(float inValue) { mModel.SetValue(mLevelId, inValue, true); }
    SoftVuMeter& Soft(const std::string& inAttributes, const std::string& inChildren = {})
    {
        const std::string node = R"(<softvumeter title="M" x="0" y="0" w="20" h="100" param="Level" )" + inAttributes +
                                 ">" + inChildren + "</softvumeter>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<SoftVuMeter>("M");
    }
    std::string BuildError(const std::string& inNode)
    {
        EXPECT_FALSE(Build(inNode));
        return Error();
    }
    // A strip of frames stored one file per frame (STEM + N + ".png"), frame N
    // filled with red = 40 × N so a pixel tells the frame drawn.
    std::string MakeStrip(const std::string& inStem, int inFrames, int inWidth, int inHeight, bool inWhole = true)
    {
        const auto write = [&](const std::string& inFile, juce::Colour inColour) {
            juce::Image image(juce::Image::ARGB, inWidth, inHeight, false, juce::SoftwareImageType());
            image.clear(image.getBounds(), inColour);
            juce::File file((mFolder / inFile).string());
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        };
        for (int frame = 1; frame <= inFrames; ++frame)
            write(inStem + std::to_string(frame) + ".png", juce::Colour(static_cast<juce::uint8>(40 * frame), 0, 0));
        if (inWhole)
            write(inStem + ".png", juce::Colours::red);
        return inStem + ".png";
    }
    int mLevelId = -1;
};

TEST_F(MeterTest, BallisticsFromTheAttributes)
{
    // 400 ms release: 10 ticks, the level falls by a tenth of the scale per tick.
    SoftVuMeter& m = Soft(R"(vu-mapping="param" release-time="400")");
    EXPECT_EQ(m.GetReleaseTicks(), 10);
    EXPECT_EQ(m.GetPeakReleaseTicks(), 10) << "defaults to the release time";
    EXPECT_FALSE(m.GetShowPeak()) << "no cursor size";
    Set(0.8f);
    m.Tick();
    EXPECT_FLOAT_EQ(m.GetLevel(), 0.8f) << "rises at once";
    Set(0.0f);
    m.Tick();
    EXPECT_NEAR(m.GetLevel(), 0.7f, 1e-6);
    Set(0.65f);
    m.Tick();
    EXPECT_FLOAT_EQ(m.GetLevel(), 0.65f) << "less than a step above the target: straight to it";

    // 430 ms truncates to 10 ticks as well; 30 ms to none, and without a peak
    // no timer runs, so every notification moves the level.
    EXPECT_EQ(Soft(R"(release-time="430")").GetReleaseTicks(), 10);
    SoftVuMeter& direct = Soft(R"(vu-mapping="param" release-time="30")");
    EXPECT_EQ(direct.GetReleaseTicks(), 0);
    EXPECT_FALSE(direct.isTimerRunning());
    Set(0.9f);
    Set(0.2f);
    EXPECT_FLOAT_EQ(direct.GetLevel(), 0.2f);

    // "ppm" maps the parameter through the level scale.
    SoftVuMeter& ppm = Soft(R"(release-time="30")");
    Set(0.1f);
    EXPECT_NEAR(ppm.GetLevel(), 0.5f, 1e-5);
}

// A meter starts at rest whatever level its parameter already holds: the
// engine's next report, not the build, moves it.
TEST_F(MeterTest, AMeterStartsAtRestUntilTheNextReport)
{
    Set(0.8f);
    for (const char* attributes :
         {R"(vu-mapping="param" release-time="400")", R"(vu-mapping="param" release-time="30")"})
    {
        SCOPED_TRACE(attributes);
        SoftVuMeter& m = Soft(attributes);
        m.Tick();
        EXPECT_FLOAT_EQ(m.GetLevel(), 0.0f) << "the build moved the meter";
        Set(0.8f);
        m.Tick();
        EXPECT_FLOAT_EQ(m.GetLevel(), 0.8f);
    }
}

// Each tick announces the shown level, and only through the plain value signal.
TEST_F(MeterTest, TicksAnnounceTheShownLevel)
{
    SoftVuMeter& m = Soft(R"(vu-mapping="param" release-time="400")");
    // Only what the ticks send counts (a parameter change has its own).
    bool ticking = false;
    std::vector<double> levels;
    int withId = 0;
    RegistryEntry entry;
    ASSERT_TRUE(m.GetSignal("ParameterValueChanged", entry));
    boost::any_cast<SignalOf<void(double)>*>(entry.mValue)->connect([&](double inLevel) {
        if (ticking)
            levels.push_back(inLevel);
    });
    ASSERT_TRUE(m.GetSignal("ParameterValueChangedWithParamId", entry));
    boost::any_cast<SignalOf<void(int, float)>*>(entry.mValue)->connect([&](int, float) { withId += ticking; });
    for (const float value : {0.8f, 0.0f})
    {
        Set(value);
        ticking = true;
        m.Tick();
        ticking = false;
    }
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], 0.8, 1e-6);
    EXPECT_NEAR(levels[1], 0.7, 1e-6);
    EXPECT_EQ(withId, 0) << "a level is not the parameter's value";
}

TEST_F(MeterTest, PeakHoldsFallsAndMayNeverFall)
{
    SoftVuMeter& m = Soft(
        R"(vu-mapping="param" release-time="30" peak-hold-time="80" peak-release-time="400" peak-cursor-size="4")");
    ASSERT_TRUE(m.GetShowPeak());
    EXPECT_EQ(m.GetPeakHoldTicks(), 2);
    Set(0.9f);
    m.Tick();
    Set(0.1f);
    std::vector<float> peaks;
    for (int i = 0; i < 4; ++i)
    {
        m.Tick();
        peaks.push_back(m.GetPeak());
    }
    EXPECT_FLOAT_EQ(peaks[0], 0.9f);
    EXPECT_FLOAT_EQ(peaks[1], 0.9f) << "held two ticks";
    EXPECT_NEAR(peaks[2], 0.8f, 1e-6);
    EXPECT_NEAR(peaks[3], 0.7f, 1e-6);

    SoftVuMeter& inf =
        Soft(R"(vu-mapping="param" release-time="30" peak-hold-time="40" peak-cursor-size="4" infinite-peak="true")");
    Set(0.6f);
    inf.Tick();
    Set(0.0f);
    for (int i = 0; i < 30; ++i)
        inf.Tick();
    EXPECT_FLOAT_EQ(inf.GetPeak(), 0.6f);
    Set(0.7f);
    inf.Tick();
    EXPECT_FLOAT_EQ(inf.GetPeak(), 0.7f) << "it still rises";

    // A hold time of 0 switches the peak off even with a cursor size.
    EXPECT_FALSE(Soft(R"(peak-hold-time="0" peak-cursor-size="4")").GetShowPeak());
}

TEST_F(MeterTest, MappingAndZoneErrors)
{
    const std::string meter = R"(<softvumeter title="M" x="0" y="0" w="20" h="100" param="Level" )";
    for (const char* mapping : {"PPM", "Param", "linear"})
        EXPECT_NE(BuildError(meter + "vu-mapping=\"" + mapping + "\"/>")
                      .find("vu-mappingargument for component Mis not a valid vu-meter mapping."),
                  std::string::npos)
            << mapping;
    // The builder's report keeps the place the meter names.
    EXPECT_FALSE(Build(meter + "vu-mapping=\"PPM\"/>"));
    EXPECT_NE(mBuilder->GetLastError().find("(jucevorlakelib/src/widgets/IVuMeter:194)"), std::string::npos)
        << mBuilder->GetLastError();
    EXPECT_NE(BuildError(meter + "><optionalcolor threshold=\"-6\"/></softvumeter>")
                  .find("Attribute (color) required not defined"),
              std::string::npos);
}

TEST_F(MeterTest, ZonesAndTheirSlots)
{
    SoftVuMeter& m = Soft(R"(release-time="30")", R"(<optionalcolor color="FFFFFF00" threshold="-12"/>
        <optionalcolor color="FFFF0000" threshold="-3" gradient-color="FF800000"/>
        <optionalclippingcolor color="FFFFFFFF" threshold="1"/>)");
    ASSERT_EQ(m.GetZones().size(), 2u);
    EXPECT_NEAR(m.GetZones()[0].mPosition, 0.7f, 1e-3);
    EXPECT_NEAR(m.GetZones()[1].mPosition, 0.925f, 1e-3);
    EXPECT_TRUE(m.GetZones()[1].mHasGradient);
    ASSERT_TRUE(m.HasClippingZone());
    EXPECT_NEAR(m.GetClippingZone().mPosition, 1.025f, 1e-3) << "above full scale: never shows";

    sctest::CallSlot<void(double, int)>(m, "SetOptionalColorThresholdDB", -20.0, 0);
    EXPECT_NEAR(m.GetZones()[0].mPosition, 0.5f, 1e-4);
    sctest::CallSlot<void(double, int)>(m, "SetOptionalColorThreshold", 0.01, 1);
    EXPECT_NEAR(m.GetZones()[1].mPosition, 0.15f, 1e-4);
    sctest::CallSlot<void(double, int)>(m, "SetOptionalColorThresholdDB", -6.0, 5);
    sctest::CallSlot<void(double, int)>(m, "SetOptionalColorThresholdDB", -6.0, -1);
    EXPECT_NEAR(m.GetZones()[0].mPosition, 0.5f, 1e-4) << "an index outside the zones changes nothing";
    EXPECT_NEAR(m.GetZones()[1].mPosition, 0.15f, 1e-4);
}

TEST_F(MeterTest, SoftMeterPixels)
{
    const std::string colours =
        R"(vu-mapping="param" release-time="30" separation-thickness="0" bg-color="FF102030" fg-color="FF20C040" )";
    SoftVuMeter& m = Soft(colours);
    Set(0.0f);
    juce::Image empty = sctest::Paint(m, "softvumeter_level0");
    for (int y : {1, 50, 98})
        EXPECT_EQ(empty.getPixelAt(10, y).getARGB(), kTrack) << "only the track at level 0, y " << y;

    Set(0.5f);
    juce::Image half = sctest::Paint(m, "softvumeter_level50");
    EXPECT_EQ(half.getPixelAt(10, 25).getARGB(), kTrack) << "upper half: track";
    EXPECT_EQ(half.getPixelAt(10, 75).getARGB(), kBar) << "a vertical meter grows upward";

    // Inverted, it grows from the top; horizontal, from the left; with glow
    // the bar is narrower than the component.
    SoftVuMeter& invertedMeter = Soft(colours + R"(invert="true")");
    Set(0.5f);
    juce::Image inverted = sctest::Paint(invertedMeter, "softvumeter_inverted");
    EXPECT_EQ(inverted.getPixelAt(10, 25).getARGB(), kBar);
    EXPECT_EQ(inverted.getPixelAt(10, 75).getARGB(), kTrack);
    ASSERT_TRUE(
        Build(R"(<softvumeter title="H" x="0" y="0" w="100" h="20" param="Level" horizontal="true" )" + colours + "/>"))
        << Error();
    Set(0.5f);
    juce::Image horizontal = sctest::Paint(Get<SoftVuMeter>("H"), "softvumeter_horizontal");
    EXPECT_EQ(horizontal.getPixelAt(25, 10).getARGB(), kBar);
    EXPECT_EQ(horizontal.getPixelAt(75, 10).getARGB(), kTrack);

    // Zones colour their part of the bar; the peak cursor takes the colour of
    // the zone it stands in.
    SoftVuMeter& zoned = Soft(colours + R"(peak-hold-time="400" peak-cursor-size="4")",
                              R"(<optionalcolor color="FFFFFF00" threshold="0.3"/>
                                 <optionalcolor color="FFFF0000" threshold="0.6"/>)");
    // "param" without a mapping of its own reads thresholds as positions.
    Set(0.8f);
    zoned.Tick();
    Set(0.45f);
    zoned.Tick();
    juce::Image zones = sctest::Paint(zoned, "softvumeter_zones");
    EXPECT_EQ(zones.getPixelAt(10, 90).getARGB(), kBar) << "below the first zone: fg colour";
    EXPECT_EQ(zones.getPixelAt(10, 60).getARGB(), 0xFFFFFF00u) << "first zone";
    EXPECT_EQ(zones.getPixelAt(10, 45).getARGB(), kTrack) << "above the level";
    EXPECT_EQ(zones.getPixelAt(10, 20).getARGB(), 0xFFFF0000u) << "peak cursor at 0.8 in the second zone";
}

TEST_F(MeterTest, ImageMeterFramesAndPeakSegments)
{
    const std::string strip = MakeStrip("meter_5", 5, 10, 50);
    ASSERT_TRUE(Build(R"(<imagevumeter title="I" x="0" y="0" w="10" h="50" param="Level" vu-mapping="param"
        release-time="30" image-nb="5" fg-image=")" +
                      strip + R"(" peak-image=")" + strip + R"("/>)"))
        << Error();
    auto& meter = Get<ImageVuMeter>("I");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.5f, 3}, {1.0f, 5}, {0.0f, 1}, {0.19f, 1}})
    {
        Set(value);
        meter.Tick();
        EXPECT_EQ(meter.GetLevelFrame(), frame) << value;
        const juce::Image image = sctest::Paint(meter, "imagevumeter_frame" + std::to_string(frame));
        EXPECT_EQ(image.getPixelAt(5, 25).getRed(), 40 * frame) << value;
    }
    EXPECT_TRUE(meter.GetShowPeak()) << "an image meter shows its peak without a cursor size";
    // A change repaints when it changes the frame, judged after the tick has
    // already stored the new frame.
    Set(0.5f);
    meter.Tick();
    EXPECT_TRUE(meter.NeedsRepaint(0.1f, 0.5f, false));
    EXPECT_FALSE(meter.NeedsRepaint(0.41f, 0.5f, false)) << "same frame";
    EXPECT_TRUE(meter.NeedsRepaint(0.5f, 0.9f, true)) << "another peak segment";

    // A peak strip of four 20 px frames overlapping by 4: 68 px in all, entry 3 on top.
    // Only the frames exist: a name that loads as one image would be the peak image.
    const std::string peaks = MakeStrip("peaks_4", 4, 10, 20, false);
    ASSERT_TRUE(Build(R"(<imagevumeter title="P" x="0" y="0" w="10" h="68" param="Level" image-nb="5"
        fg-image=")" + strip +
                      R"(" peak-image=")" + peaks + R"(" peak-image-overlap="4"/>)"))
        << Error();
    const auto& segments = Get<ImageVuMeter>("P").GetPeakSegments();
    ASSERT_EQ(segments.size(), 4u);
    const float offsets[] = {48.0f / 68.0f, 32.0f / 68.0f, 16.0f / 68.0f, 0.0f};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(segments[i].mOffset, offsets[i], 1e-6) << i;
        EXPECT_NEAR(segments[i].mLength, 20.0f / 68.0f, 1e-6) << i;
        EXPECT_EQ(segments[i].mImage.getPixelAt(1, 1).getRed(), 40 * static_cast<int>(i + 1)) << i;
    }

    // Frames overlapping by more than their size: the places are still
    // fractions of the final sum, a negative one too; a sum of 0 leaves them
    // in pixels rather than dividing by zero.
    const std::string three = MakeStrip("peaks_3", 3, 10, 20, false);
    const std::string strip4 = MakeStrip("meter4_", 4, 10, 50);
    const struct
    {
        int mOverlap;
        float mOffsets[3];
        float mLength;
    } overlaps[] = {{30, {-20.0f, -10.0f, 0.0f}, 20.0f}, {40, {2.0f, 1.0f, 0.0f}, -1.0f}};
    for (const auto& c : overlaps)
    {
        SCOPED_TRACE(c.mOverlap);
        ASSERT_TRUE(Build(R"(<imagevumeter title="O" x="0" y="0" w="10" h="68" param="Level" image-nb="4" fg-image=")" +
                          strip4 + R"(" peak-image=")" + three + R"(" peak-image-overlap=")" +
                          std::to_string(c.mOverlap) + R"("/>)"))
            << Error();
        const auto& placed = Get<ImageVuMeter>("O").GetPeakSegments();
        ASSERT_EQ(placed.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(placed[i].mOffset, c.mOffsets[i]) << i;
            EXPECT_FLOAT_EQ(placed[i].mLength, c.mLength) << i;
        }
    }

    // Without "peak-image" the peak picture is named with the count before the
    // extension: here the strip's last frame.
    ASSERT_TRUE(Build(R"(<imagevumeter title="D" x="0" y="0" w="10" h="50" param="Level" image-nb="5"
        fg-image=")" + strip +
                      R"("/>)"))
        << Error();
    EXPECT_EQ(Get<ImageVuMeter>("D").FindNamedImage("peak-image").getPixelAt(1, 1).getRed(), 200);

    // Missing pictures name the picture and the meter.
    EXPECT_NE(BuildError(R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5"
        fg-image="nothere.png"/>)")
                  .find("Can't find image strip nothere.png for vumeter B"),
              std::string::npos);
    EXPECT_NE(BuildError(R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="6"
        fg-image=")" + strip +
                         R"("/>)")
                  .find("Can't find image meter_56.png for vumeter B"),
              std::string::npos);
    // A count without a level picture still asks for the derived peak picture,
    // and says it is missing instead of building a meter with no pictures.
    EXPECT_NE(BuildError(R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5"/>)")
                  .find("Can't find image 5 for vumeter B"),
              std::string::npos);
}

class VuMeterTest : public MeterTest
{
protected:
    VuMeter& Meter(const std::string& inAttributes)
    {
        if (!Build(R"(<vumeter title="V" x="0" y="0" w="20" h="100" param="Level" )" + inAttributes + "/>"))
            throw std::runtime_error(Error());
        return Get<VuMeter>("V");
    }
    // The product's builder makes "kyvvumeter"; here the meter is made from
    // its node by hand, against the builder of an empty GUI.
    KyvVuMeter& Product(const std::string& inAttributes)
    {
        mProduct.reset();
        if (!Build(""))
            throw std::runtime_error(Error());
        std::string text = R"(<kyvvumeter title="V" param="Level" )" + inAttributes + "/>";
        rapidxml::xml_document<> document;
        document.parse<0>(text.data());
        std::unique_ptr<SmartComponent> made = KyvVuMeter::Create(*mBuilder, *document.first_node(), "V");
        mProduct.reset(dynamic_cast<KyvVuMeter*>(made.release()));
        mProduct->setSize(20, 100);
        mProduct->GetCurrentDrawable().GetBackground().SetColour(juce::Colour(kTrack));
        mProduct->GetCurrentDrawable().GetForeground().SetColour(juce::Colour(kBar));
        return *mProduct;
    }
    std::unique_ptr<KyvVuMeter> mProduct;
    std::vector<float> Ticks(VuMeter& ioMeter, int inCount, bool inPeak = false)
    {
        std::vector<float> values;
        for (int i = 0; i < inCount; ++i)
        {
            ioMeter.Update(true);
            values.push_back(inPeak ? ioMeter.GetPeak() : ioMeter.GetLevel());
        }
        return values;
    }
};

TEST_F(VuMeterTest, LevelFallsLinearlyToZero)
{
    VuMeter& m = Meter(R"(time-to-zero="400")");
    EXPECT_TRUE(m.isTimerRunning());
    EXPECT_EQ(m.GetTimeToZeroTicks(), 10);
    // Full scale shows one fall step below its value at once.
    Set(1.0f);
    EXPECT_NEAR(m.GetLevel(), 0.9f, 1e-6);
    // The value steady, each tick rises to it again and falls a step.
    EXPECT_NEAR(Ticks(m, 1).back(), 0.9f, 1e-6);
    // The value gone, the notification itself takes a step, then each tick.
    Set(0.0f);
    EXPECT_NEAR(m.GetLevel(), 0.8f, 1e-6);
    const std::vector<float> fall = Ticks(m, 10);
    EXPECT_NEAR(fall[0], 0.7f, 1e-5);
    EXPECT_NEAR(fall[3], 0.4f, 1e-5);
    EXPECT_FLOAT_EQ(fall[9], 0.0f) << "at zero within the time to zero, never below";

    // Without the fall the level follows the value (through the level scale,
    // or with "use-param-mapping" as a fraction of the mapping's range), and
    // nothing ticks.
    VuMeter& direct = Meter(R"(go-back-to-zero="false")");
    EXPECT_FALSE(direct.isTimerRunning());
    Set(0.1f);
    EXPECT_NEAR(direct.GetLevel(), 0.5f, 1e-5);
    VuMeter& mapped = Meter(R"(go-back-to-zero="false" use-param-mapping="true")");
    Set(0.3f);
    EXPECT_NEAR(mapped.GetLevel(), 0.3f, 1e-6);
    // A mapping without a range has no fraction to show: 0, not a division by zero.
    mModel.SetMapping(mLevelId,
                      Vorlake::MappingTools::ParamMapping(5.0f, 5.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
    Set(0.6f);
    EXPECT_FLOAT_EQ(mapped.GetLevel(), 0.0f);

    // Times truncate to 40 ms ticks; a time to zero under one tick drops at once.
    EXPECT_EQ(Meter(R"(time-to-zero="430")").GetTimeToZeroTicks(), 10);
    VuMeter& instant = Meter(R"(time-to-zero="30")");
    Set(0.1f);
    EXPECT_FLOAT_EQ(instant.GetLevel(), 0.0f);
}

// The generic and the product meter start at rest too, whatever level their
// parameter already holds: the engine's next report moves them.
TEST_F(VuMeterTest, GenericAndProductMetersStartAtRest)
{
    Set(0.8f);
    VuMeter& generic = Meter(R"(go-back-to-zero="false" use-param-mapping="true")");
    EXPECT_FLOAT_EQ(generic.GetLevel(), 0.0f) << "the build moved the generic meter";
    Set(0.8f);
    EXPECT_NEAR(generic.GetLevel(), 0.8f, 1e-6);
    Set(0.6f);
    KyvVuMeter& product = Product(R"(go-back-to-zero="false")");
    EXPECT_FLOAT_EQ(product.GetLevel(), 0.0f) << "the build moved the product meter";
    Set(0.6f);
    EXPECT_GT(product.GetLevel(), 0.0f);
}

TEST_F(VuMeterTest, PeakHoldsThenFallsOntoTheLevel)
{
    VuMeter& m = Meter(
        R"(go-back-to-zero="false" use-param-mapping="true" show-peak="true" time-to-zero="400" time-show-peak="400")");
    ASSERT_TRUE(m.GetShowPeak());
    EXPECT_EQ(m.GetTimeShowPeakTicks(), 10);
    Set(0.8f);
    EXPECT_FLOAT_EQ(m.GetPeak(), 0.8f);
    Set(0.2f);
    EXPECT_FLOAT_EQ(m.GetLevel(), 0.2f);
    const std::vector<float> peaks = Ticks(m, 22, true);
    EXPECT_FLOAT_EQ(peaks[8], 0.8f) << "held for the show time";
    EXPECT_NEAR(peaks[9], 0.74f, 1e-5) << "then falls over the time to zero";
    // Each tick then takes what is left over the ticks left of the time to zero.
    EXPECT_NEAR(peaks[14], 0.74f - 5 * 0.054f, 1e-5);
    EXPECT_GT(peaks[18], 0.2f + 0.05f);
    EXPECT_NEAR(peaks[19], 0.2f, 1e-4) << "onto the level at the end of the time to zero";
    EXPECT_NEAR(peaks[21], 0.2f, 1e-4) << "and stays on it";
    Set(0.9f);
    EXPECT_FLOAT_EQ(m.GetPeak(), 0.9f) << "a new maximum takes the peak at once";
}

TEST_F(VuMeterTest, BarWithoutPicturesAndItsEdge)
{
    constexpr juce::uint32 kEdge = 0xFFFFFFFFu;
    const std::string look = R"(go-back-to-zero="false" use-param-mapping="true" bg-color="FF20C040" )";
    VuMeter& m = Meter(look + R"(edge-color="FFFFFFFF" edge-size="4")");
    EXPECT_EQ(m.GetPictures().mImageCount, 0);
    EXPECT_EQ(m.GetEdgePixels(), 4);
    for (const auto& [value, top] : std::vector<std::pair<float, int>>{{0.25f, 75}, {0.5f, 50}, {1.0f, 0}})
    {
        Set(value);
        const juce::Image image = sctest::Paint(m, "vumeter_level" + std::to_string(static_cast<int>(value * 100)));
        EXPECT_EQ(image.getPixelAt(10, top + 1).getARGB(), kEdge) << "edge at the moving end, " << value;
        EXPECT_EQ(image.getPixelAt(10, top + 5).getARGB(), kBar) << value;
        EXPECT_EQ(image.getPixelAt(10, 99).getARGB(), kBar) << value;
        if (top > 0)
        {
            EXPECT_NE(image.getPixelAt(10, top - 2).getARGB(), kBar) << "nothing above the bar, " << value;
        }
    }
    Set(0.0f);
    const juce::Image empty = sctest::Paint(m, "vumeter_level0");
    EXPECT_NE(empty.getPixelAt(10, 99).getARGB(), kBar) << "no bar and no edge at zero";
    EXPECT_NE(empty.getPixelAt(10, 97).getARGB(), kEdge);

    // Inverted it grows from the top with the edge at its lower end; the
    // default edge colour is transparent and draws no edge.
    VuMeter& inverted = Meter(look + R"(invert="true" edge-color="FFFFFFFF")");
    Set(0.5f);
    const juce::Image down = sctest::Paint(inverted, "vumeter_inverted");
    EXPECT_EQ(down.getPixelAt(10, 2).getARGB(), kBar);
    EXPECT_EQ(down.getPixelAt(10, 48).getARGB(), kEdge);
    EXPECT_NE(down.getPixelAt(10, 60).getARGB(), kBar);
    VuMeter& plain = Meter(look);
    Set(0.5f);
    EXPECT_EQ(sctest::Paint(plain, "vumeter_no_edge").getPixelAt(10, 51).getARGB(), kBar);

    // A horizontal meter grows from the left.
    ASSERT_TRUE(Build(R"(<vumeter title="H" x="0" y="0" w="100" h="20" param="Level" horizontal="true" )" + look +
                      R"(edge-color="FFFFFFFF"/>)"))
        << Error();
    Set(0.5f);
    const juce::Image across = sctest::Paint(Get<VuMeter>("H"), "vumeter_horizontal");
    EXPECT_EQ(across.getPixelAt(10, 10).getARGB(), kBar);
    EXPECT_EQ(across.getPixelAt(48, 10).getARGB(), kEdge);
    EXPECT_NE(across.getPixelAt(60, 10).getARGB(), kBar);
}

TEST_F(VuMeterTest, PicturesAndTheirErrors)
{
    const std::string strip = MakeStrip("vu_5", 5, 10, 50);
    VuMeter& m = Meter(R"(go-back-to-zero="false" use-param-mapping="true" image-nb="5" fg-image=")" + strip + "\"");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.5f, 3}, {1.0f, 5}, {0.0f, 1}})
    {
        Set(value);
        EXPECT_EQ(m.GetPictures().mLevelFrame, frame) << value;
        EXPECT_EQ(sctest::Paint(m, "vumeter_frame").getPixelAt(5, 25).getRed(), 40 * frame) << value;
    }
    // Not a ".qstr" container: the peak picture has the count before the extension.
    EXPECT_EQ(m.FindNamedImage("peak-image").getPixelAt(1, 1).getRed(), 200);

    // With a peak the strip takes its frame before the level moves: a fall
    // shows on the next tick (the timer runs), the strip one update behind.
    VuMeter& peaked = Meter(R"(go-back-to-zero="false" show-peak="true" use-param-mapping="true" image-nb="5" )"
                            R"(fg-image=")" +
                            strip + "\"");
    Set(1.0f);
    EXPECT_EQ(peaked.GetPictures().mLevelFrame, 5);
    Set(0.0f);
    EXPECT_FLOAT_EQ(peaked.GetLevel(), 0.0f);
    EXPECT_EQ(peaked.GetPictures().mLevelFrame, 5) << "the frame of the level before the update";
    Ticks(peaked, 1);
    EXPECT_EQ(peaked.GetPictures().mLevelFrame, 1);

    const auto error = [&](const std::string& inAttributes) {
        EXPECT_FALSE(Build(R"(<vumeter title="B" x="0" y="0" w="10" h="50" param="Level" )" + inAttributes + "/>"));
        return Error();
    };
    EXPECT_NE(
        error(R"(image-nb="5" fg-image="nothere.qstr")").find("Can't find image strip nothere.qstr for vumeter B"),
        std::string::npos);
    EXPECT_NE(error(R"(fg-image="nothere.png")").find("Can't find image nothere.png for vumeter B"), std::string::npos)
        << "one picture without a count";
    EXPECT_NE(error(R"(image-nb="5" fg-image=")" + strip + R"(" peak-image="nopeak.png")")
                  .find("Can't find image nopeak.png for vumeter B"),
              std::string::npos);
    EXPECT_NE(error(R"(image-nb="5")").find("Can't find image 5 for vumeter B"), std::string::npos)
        << "a count without a level picture";
    // Each meter kind reports its missing pictures from its own place.
    for (const auto& [node, place] : std::vector<std::pair<std::string, std::string>>{
             {R"(<vumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5" fg-image="no.png"/>)",
              "(jucevorlakelib/src/widgets/VuMeter:383)"},
             {R"(<vumeter title="B" x="0" y="0" w="10" h="50" param="Level" fg-image="no.png"/>)",
              "(jucevorlakelib/src/widgets/VuMeter:379)"},
             {R"(<vumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5"/>)",
              "(jucevorlakelib/src/widgets/VuMeter:427)"},
             {R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5" fg-image="no.png"/>)",
              "(jucevorlakelib/src/widgets/VuMeterViews:403)"},
             {R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" fg-image="no.png"/>)",
              "(jucevorlakelib/src/widgets/VuMeterViews:400)"},
             {R"(<imagevumeter title="B" x="0" y="0" w="10" h="50" param="Level" image-nb="5"/>)",
              "(jucevorlakelib/src/widgets/VuMeterViews:435)"}})
    {
        EXPECT_FALSE(Build(node)) << node;
        EXPECT_NE(mBuilder->GetLastError().find(place), std::string::npos) << mBuilder->GetLastError();
    }
}

TEST_F(VuMeterTest, ProductMeterBarsAndOptions)
{
    for (const auto& [value, bars] : std::vector<std::pair<float, int>>{{0.0f, 0}, {0.5f, 8}, {1.0f, 15}, {0.03f, 0}})
        EXPECT_EQ(KyvVuMeter::BarsOf(value), bars) << value;

    // "show-peak" present turns the fall off, even when false; with the fall
    // asked for as well the two are refused.
    EXPECT_FALSE(Product(R"(show-peak="false")").GetGoBackToZero());
    EXPECT_TRUE(Product("").GetGoBackToZero());
    EXPECT_NE(guitest::MessageOf([&] {
                  Product(R"(show-peak="true" go-back-to-zero="true")");
              }).find("vumeter: go-back-to-zero and show-peak are exclusive."),
              std::string::npos);

    KyvVuMeter& m = Product("");
    // Bar k lies at 0.975 H - pitch / 2 - k pitch with pitch 0.95 H / 15.
    const auto barY = [](int inK) { return static_cast<int>(97.5f - 3.1667f - 6.3333f * static_cast<float>(inK)); };
    Set(0.0f);
    const juce::Image none = sctest::Paint(m, "kyvvumeter_0");
    for (int k : {0, 7, 14})
        EXPECT_EQ(none.getPixelAt(10, barY(k)).getARGB(), kTrack) << "only the background at 0, bar " << k;
    Set(0.5f);
    const juce::Image half = sctest::Paint(m, "kyvvumeter_50");
    EXPECT_EQ(half.getPixelAt(10, barY(0)).getARGB(), kBar);
    EXPECT_EQ(half.getPixelAt(10, barY(7)).getARGB(), kBar) << "8 bars lit";
    EXPECT_EQ(half.getPixelAt(10, barY(9)).getARGB(), kTrack);
    EXPECT_NE(half.getPixelAt(1, barY(0)).getARGB(), kBar) << "bars span the middle half of the width";
    Set(1.0f);
    EXPECT_EQ(sctest::Paint(m, "kyvvumeter_100").getPixelAt(10, barY(14)).getARGB(), kBar);
}

} // namespace
