// The vector views as the user sees them: the soft knob's layers probed in
// its pixels, the spans mix-ins draw on the ring, the soft bar's shadows and
// foreground gradient slot, the text slider's arrow glyph and its editor
// closing on clicks elsewhere, and the registrations a slider makes at
// creation and undoes when it goes.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "widgets/sliders/SliderComposerImpl.h"

#include <cmath>
#include <functional>

namespace
{
using namespace widgettest;

constexpr juce::uint32 kTrack = 0xFF203040u;
constexpr juce::uint32 kArc = 0xFFE0A020u;
const std::string kKnob = R"(x="0" y="0" w="100" h="100" param="Cont" bg-color="FF203040" fg-color="FFE0A020")";

class SliderViewDrawingTest : public WidgetBuildTest
{
protected:
    SliderViewDrawingTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        mModel.Add({"Other", "Other", {}, 0.0f, 0.0f});
    }
    SoftKnob& Knob(const std::string& inAttributes, float inValue)
    {
        if (!Build(R"(<softknob title="K" )" + kKnob + " " + inAttributes + "/>"))
            throw std::runtime_error(Error());
        mModel.SetValue(mModel.FindId("Cont"), inValue, true);
        return Get<SoftKnob>("K");
    }
    // The pixel at a value's angle and a radius in pixels.
    static juce::Colour At(const juce::Image& inImage, const SoftKnob& inKnob, float inValue, float inRadius)
    {
        const juce::Point<float> p = inKnob.PointAt(inKnob.AngleOf(inValue), inRadius);
        return inImage.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    static bool AnyPixel(const juce::Image& inImage)
    {
        for (int y = 0; y < inImage.getHeight(); ++y)
            for (int x = 0; x < inImage.getWidth(); ++x)
                if (inImage.getPixelAt(x, y).getAlpha() != 0)
                    return true;
        return false;
    }
    static void WaitUntilListening(TextSlider& inSlider)
    {
        // The slider starts listening to the desktop from a posted message.
        for (int turn = 0; turn < 10000 && !inSlider.IsListeningForOutsideClicks(); ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    std::string WritePng(const std::string& inName, juce::Colour inColour, int inSize = 100)
    {
        juce::Image image(juce::Image::ARGB, inSize, inSize, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), inColour);
        juce::File file((mFolder / inName).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
        return inName;
    }
};

// -- Soft knob layers ------------------------------------------------------------------------------

TEST_F(SliderViewDrawingTest, SoftKnobLayersShowInItsPixels)
{
    const std::string noise = WritePng("noise.png", juce::Colours::white);
    using Probe = std::function<void(const juce::Image&, const SoftKnob&)>;
    struct Case
    {
        const char* mName;
        std::string mAttributes;
        float mValue;
        Probe mProbe;
    };
    const auto red = [](juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 60 && c.getGreen() < 60; };
    const auto blue = [](juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 60; };
    const std::vector<Case> cases{
        // The ring gradient is laid along the value arc: red where it starts,
        // blue where it ends, whatever the value.
        {"gradient_fit", R"(fg-gradient="1" ring-gradient-type="angular" ring-gradient-color="0,FFFF0000;1,FF0000FF")",
         0.5f,
         [&](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_TRUE(red(At(inImage, inKnob, 0.02f, 40))) << At(inImage, inKnob, 0.02f, 40).toString();
             EXPECT_TRUE(blue(At(inImage, inKnob, 0.48f, 40))) << At(inImage, inKnob, 0.48f, 40).toString();
             EXPECT_EQ(At(inImage, inKnob, 0.7f, 40).getARGB(), kTrack);
         }},
        // Outline of 0.1 R: an inner line 25..30 px, fading out at a quarter
        // and three quarters of the track when shaded in 3D.
        {"outline_flat", R"(ring-outline-thickness="0.1" ring-outline-color="FF00FF00")", 0.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             for (const float v : {0.05f, 0.25f, 0.5f})
                 EXPECT_EQ(At(inImage, inKnob, v, 27.5f).getARGB(), 0xFF00FF00u) << v;
         }},
        {"outline_3d", R"(ring-outline-thickness="0.1" ring-outline-color="FF00FF00" ring-outline-3D="1")", 0.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_GT(At(inImage, inKnob, 0.02f, 27.5f).getAlpha(), 200);
             EXPECT_LT(At(inImage, inKnob, 0.25f, 27.5f).getAlpha(), 40);
             EXPECT_GT(At(inImage, inKnob, 0.5f, 27.5f).getAlpha(), 200);
         }},
        // A large disc over the ring by default, under it when asked.
        {"center_over", R"(center-size="0.8" center-color="FF00FF00")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_EQ(At(inImage, inKnob, 0.5f, 35).getARGB(), 0xFF00FF00u);
         }},
        {"center_under", R"(center-size="0.8" center-color="FF00FF00" center-position="under-everything")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_EQ(At(inImage, inKnob, 0.5f, 35).getARGB(), kArc);
             EXPECT_EQ(inImage.getPixelAt(50, 50).getARGB(), 0xFF00FF00u);
         }},
        // The disc's gradient runs down it; the noise texture covers it.
        {"center_gradient",
         R"(center-color="FF00FF00" center-gradient="1" center-gradient-color="0,FFFF0000;1,FF0000FF")", 0.0f,
         [&](const juce::Image& inImage, const SoftKnob&) {
             EXPECT_TRUE(red(inImage.getPixelAt(50, 27))) << inImage.getPixelAt(50, 27).toString();
             EXPECT_TRUE(blue(inImage.getPixelAt(50, 73))) << inImage.getPixelAt(50, 73).toString();
         }},
        {"center_noise",
         R"(center-color="FF00FF00" center-noise="1" center-noise-texture=")" + noise + R"(" center-noise-alpha="1")",
         0.0f,
         [](const juce::Image& inImage, const SoftKnob&) {
             EXPECT_EQ(inImage.getPixelAt(50, 50).getARGB(), 0xFFFFFFFFu);
             EXPECT_EQ(inImage.getPixelAt(2, 2).getAlpha(), 0) << "only inside the disc";
         }},
        // The outer outline family shows as a ring outside the disc (radius
        // 25, line 0.2 x 25 centred on its edge).
        {"outer_outline",
         R"(center-size="0.5" ring-thickness="0.3" center-color="FF00FF00" center-outer-outline="0.2"
            center-outer-outline-color="FFFF00FF")",
         0.0f,
         [](const juce::Image& inImage, const SoftKnob&) {
             EXPECT_EQ(inImage.getPixelAt(50 - 26, 50).getARGB(), 0xFFFF00FFu);
             EXPECT_EQ(inImage.getPixelAt(50 - 23, 50).getARGB(), 0xFF00FF00u) << "the disc covers its inner half";
         }},
        // The inner outline's default gradient is derived from the disc colour:
        // lighter on one side, darker on the other.
        {"center_outline_gradient", R"(center-size="0.5" center-color="FF808080" center-outline="0.2")", 0.0f,
         [](const juce::Image& inImage, const SoftKnob&) {
             const juce::Colour top = inImage.getPixelAt(50, 50 - 25);
             const juce::Colour bottom = inImage.getPixelAt(50, 50 + 24);
             EXPECT_NE(top.getRed(), bottom.getRed()) << top.toString() << " " << bottom.toString();
         }},
        // The value indicator as a glyph of the icon font, at mid travel
        // straight up from the centre.
        {"icon", R"(center-value-color="FFFFFFFF" center-value-display-as-icon="1" center-value-icon-color="FFFF0000")",
         0.5f,
         [&](const juce::Image& inImage, const SoftKnob&) {
             int count = 0;
             for (int y = 10; y < 34; ++y)
                 for (int x = 38; x < 62; ++x)
                     count += red(inImage.getPixelAt(x, y)) ? 1 : 0;
             EXPECT_GT(count, 30);
         }},
        // The centre's drop shadow lands below and right of the disc.
        {"center_shadow", R"(center-size="0.3" center-color="FF00FF00" center-shadow="1" shadow-color="FF000000")",
         0.0f,
         [](const juce::Image& inImage, const SoftKnob&) {
             EXPECT_GT(inImage.getPixelAt(50 + 12, 50 + 17).getAlpha(), 0);
             EXPECT_EQ(inImage.getPixelAt(50 - 12, 50 - 17).getAlpha(), 0);
         }},
        // The ring's drop shadow and the value arc's glow reach outside the band.
        {"ring_shadow",
         R"(radius="0.7" ring-drop-shadow="1" ring-drop-shadow-color="FF000000" ring-drop-shadow-radius="4")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_GT(At(inImage, inKnob, 0.5f, 36.5f).getAlpha(), 0);
         }},
        {"glow", R"(radius="0.7" span-glow="8")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_GT(At(inImage, inKnob, 0.5f, 37).getAlpha(), 0);
         }},
        {"no_glow", R"(radius="0.7")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_EQ(At(inImage, inKnob, 0.5f, 37).getAlpha(), 0);
         }},
        // Five dots over the travel: one at each quarter, nothing between.
        {"discrete", R"(ring-discrete="1" ring-discrete-nb-values="5" ring-discrete-values-radius="8")", 1.0f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             for (const float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
                 EXPECT_EQ(At(inImage, inKnob, v, 50).getARGB(), kArc) << v;
             EXPECT_EQ(At(inImage, inKnob, 0.125f, 50).getAlpha(), 0);
         }},
        // End markers outside the ring, only when their colour is given.
        {"max_angle", R"(radius="0.6" max-angle-color="FF00FFFF")", 0.5f,
         [](const juce::Image& inImage, const SoftKnob& inKnob) {
             EXPECT_EQ(At(inImage, inKnob, 0.005f, 30 * 1.15f + 3).getARGB(), 0xFF00FFFFu);
             EXPECT_EQ(At(inImage, inKnob, 0.5f, 30 * 1.15f + 3).getAlpha(), 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SoftKnob& knob = Knob(c.mAttributes, c.mValue);
        c.mProbe(sctest::Paint(knob, std::string("knob_") + c.mName), knob);
    }
}

TEST_F(SliderViewDrawingTest, SoftKnobSpansMarkersAndRegions)
{
    SoftKnob& knob = Knob(R"(bipolar-side-opacity="0.5")", 0.0f);
    const auto paint = [&](const std::function<void(juce::Graphics&)>& inDraw) {
        juce::Image image(juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
        juce::Graphics g(image);
        inDraw(g);
        return image;
    };
    const juce::Colour colour(0xFFFF0000u);
    // The middle of the ring, where spans run.
    const float mid = 50 * (1.0f - 0.4f / 2);

    // A two-sided span of 0.2 from 0.5: [0.5125, 0.7] and its mirror
    // [0.3, 0.4875] at half alpha, nothing in the gap.
    juce::Image image = paint([&](juce::Graphics& g) { knob.DrawSpan(g, 0.5f, 0.2f, {}, colour, true); });
    EXPECT_EQ(At(image, knob, 0.6f, mid).getARGB(), 0xFFFF0000u);
    EXPECT_NEAR(At(image, knob, 0.4f, mid).getAlpha(), 128, 2);
    EXPECT_EQ(At(image, knob, 0.5f, mid).getAlpha(), 0);
    EXPECT_EQ(At(image, knob, 0.75f, mid).getAlpha(), 0);
    EXPECT_EQ(At(image, knob, 0.25f, mid).getAlpha(), 0);

    // A span of length 0 draws nothing, or only the outline over the rest.
    image = paint([&](juce::Graphics& g) { knob.DrawSpan(g, 0.5f, 0.0f, {}, colour, false); });
    EXPECT_FALSE(AnyPixel(image));
    knob.mShowSpanOutline = true;
    image = paint([&](juce::Graphics& g) { knob.DrawSpan(g, 0.5f, 0.0f, {}, colour, false); });
    EXPECT_GT(At(image, knob, 0.2f, mid).getAlpha(), 0);
    knob.mShowSpanOutline = false;

    // A value marker sits on the ring at its value; a region lies just inside it.
    image = paint([&](juce::Graphics& g) { knob.DrawValueMarker(g, 0.3f, {}, colour, -1); });
    EXPECT_EQ(At(image, knob, 0.3f, mid).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(At(image, knob, 0.4f, mid).getAlpha(), 0);
    image = paint([&](juce::Graphics& g) { knob.DrawHighlightedRegion(g, 0.2f, 0.6f, {}, colour, {}); });
    EXPECT_EQ(At(image, knob, 0.4f, 50 * (1 - 0.4f - 0.02f) - 3).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(At(image, knob, 0.8f, 50 * (1 - 0.4f - 0.02f) - 3).getAlpha(), 0);
    image = paint([&](juce::Graphics& g) { knob.DrawHighlightedRegion(g, 0.6f, 0.2f, {}, colour, {}); });
    EXPECT_EQ(At(image, knob, 0.4f, 50 * (1 - 0.4f - 0.02f) - 3).getAlpha(), 0) << "to below from draws nothing";

    // A value with a range: the band fades from its from opacity to full at
    // the value and to its to opacity.
    SliderValueRange range;
    range.mFrom = 0.2f;
    range.mTo = 0.8f;
    range.mValue = 0.5f;
    range.mFromOpacity = 0.0f;
    range.mToOpacity = 1.0f;
    image = paint([&](juce::Graphics& g) { knob.DrawValueWithRange(g, range, colour, {}, -1); });
    EXPECT_LT(At(image, knob, 0.22f, mid).getAlpha(), 60);
    EXPECT_GT(At(image, knob, 0.47f, mid).getAlpha(), 200);
    EXPECT_GT(At(image, knob, 0.75f, mid).getAlpha(), 200);
}

TEST_F(SliderViewDrawingTest, SoftKnobValueWrapContinuesAtTheOtherEnd)
{
    // A 300 degree travel; a span from 0.9 of 0.3 also shows from 0 to 0.2.
    SoftKnob& knob = Knob(R"(angle="2.6179939" value-wrap="1")", 0.0f);
    juce::Image image(juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g(image);
        knob.DrawArc(g, 0.9f, 0.3f, juce::Colour(0xFFFF0000u), 1.0f, 0.4f);
    }
    EXPECT_EQ(At(image, knob, 0.95f, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(At(image, knob, 0.1f, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(At(image, knob, 0.3f, 40).getAlpha(), 0);
}

TEST_F(SliderViewDrawingTest, SoftKnobAttributesReachTheTable)
{
    SoftKnob& knob = Knob(R"(center-extra-outline="0.1" center-outer-outline-gradient-start-color="FF112233"
                              center-value-icon-text="x" ring-gradient-color="FF00FF00")",
                          0.0f);
    const AttributesTable& table = knob.GetAttributes();
    // The extra family takes the outer family's start colour.
    EXPECT_EQ(static_cast<juce::Colour>(table.Find("center-extra-outline-gradient-start-color")->mGetter(knob)),
              juce::Colour(0xFF112233u));
    EXPECT_EQ(static_cast<const std::string&>(table.Find("center-value-icon-text")->mGetter(knob)), "x");
    EXPECT_NE(table.Find("ring-gradient-color"), nullptr);
    // Every outline family lists its gradient flag; only the inner one is on by default.
    for (const auto& [name, on] : {std::pair{"center-outline-gradient", true},
                                   {"center-outer-outline-gradient", false},
                                   {"center-extra-outline-gradient", false}})
    {
        const AttributeAccessor* flag = table.Find(name);
        ASSERT_NE(flag, nullptr) << name;
        EXPECT_EQ(static_cast<bool>(flag->mDefault), on) << name;
        EXPECT_EQ(static_cast<bool>(flag->mGetter(knob)), on) << name;
    }
    EXPECT_EQ(table.Find("ring-hover-color"), nullptr) << "set by the node and its slot only";
    for (const char* name : {"center-text-auto-rotate", "shadow-hover-color", "bipolar-side-opacity",
                             "ring-inner-shadow-position", "center-extra-outline-hover-color"})
        EXPECT_NE(table.Find(name), nullptr) << name;
    // A shadow position row reads the position names.
    const AttributeAccessor* position = table.Find("ring-drop-shadow-position");
    EXPECT_EQ(static_cast<int>(position->mParser("background", "K")), 2);
    EXPECT_THROW(position->mParser("middle", "K"), std::exception);
}

// The two fonts are loaded when the knob is built, whatever the display
// flags: a flag the attribute table turns on later draws the same pixels as
// one set in the GUI file, and a font that cannot be loaded fails the build.
TEST_F(SliderViewDrawingTest, SoftKnobFontsAreLoadedWhateverTheDisplayFlags)
{
    const auto red = [](const juce::Image& inImage) {
        return sctest::CountPixels(
            inImage, [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; });
    };
    struct Case
    {
        const char* mFlag;
        const char* mAttributes;
    };
    for (const Case& c :
         {Case{"center-value-display-as-icon", R"(center-value-color="FFFFFFFF" center-value-icon-color="FFFF0000")"},
          Case{"center-text-display", "center-text=\"\xEE\xA4\x93\" center-text-color=\"FFFF0000\""}})
    {
        SCOPED_TRACE(c.mFlag);
        const juce::Image expected = sctest::Paint(Knob(std::string(c.mAttributes) + " " + c.mFlag + "=\"1\"", 0.5f),
                                                   std::string("knob_font_") + c.mFlag + "_in_file");
        ASSERT_GT(red(expected), 30) << "no glyph drawn";
        SoftKnob& knob = Knob(c.mAttributes, 0.5f);
        knob.GetAttributes().Find(c.mFlag)->mSetter(knob, AttributeValue(true));
        const juce::Image later = sctest::Paint(knob, std::string("knob_font_") + c.mFlag + "_later");
        int differing = 0;
        for (int y = 0; y < later.getHeight(); ++y)
            for (int x = 0; x < later.getWidth(); ++x)
                differing += later.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the glyph is drawn in another font";
    }

    EXPECT_FALSE(Build(R"(<softknob title="K" )" + kKnob + R"( center-text-font="Missing.ttf"/>)"));
    EXPECT_NE(Error().find("Font Missing.ttf not existing on folder fonts/"), std::string::npos) << Error();
}

// -- Soft bar ------------------------------------------------------------------------------------

TEST_F(SliderViewDrawingTest, SoftBarShadowsAndForegroundGradientSlot)
{
    ASSERT_TRUE(Build(R"(<softbar title="B" x="0" y="0" w="100" h="40" param="Cont" horizontal="1"
                                  inner-width="60" inner-height="20" bg-color="FF203040" fg-color="FFE0A020"
                                  bar-inner-shadow="1" bar-inner-shadow-color="FF000000" bar-inner-shadow-radius="6"
                                  bar-drop-shadow="1" bar-drop-shadow-color="FF000000" bar-drop-shadow-radius="6"/>
                         <softbar title="G" x="0" y="0" w="100" h="40" param="Cont" horizontal="1"
                                  bg-color="FF203040" fg-color="FFE0A020" fg-gradient="1"
                                  fg-gradient-direction="right"/>)"))
        << Error();
    auto& bar = Get<SoftBar>("B");
    mModel.SetValue(mModel.FindId("Cont"), 1.0f, true);
    EXPECT_TRUE(bar.mInnerShadow.mEnabled) << "bar-inner-shadow is read";
    juce::Image image = sctest::Paint(bar, "softbar_shadows");
    // The inner rectangle is (20, 10, 60, 20): the drop shadow shows outside
    // it, the inner one darkens its edge against its middle.
    EXPECT_GT(image.getPixelAt(50, 6).getAlpha(), 0);
    const juce::Colour edge = image.getPixelAt(50, 11);
    const juce::Colour middle = image.getPixelAt(50, 20);
    EXPECT_LT(edge.getBrightness(), middle.getBrightness()) << edge.toString() << " " << middle.toString();

    // The slot replaces the foreground gradient's stops: red at the left of
    // the span, blue at its right.
    auto& graded = Get<SoftBar>("G");
    sctest::CallSlot<void(const std::string&)>(graded, "SetForegroundGradientColor",
                                               std::string("0,FFFF0000;1,FF0000FF"));
    image = sctest::Paint(graded, "softbar_gradient_slot");
    EXPECT_GT(image.getPixelAt(25, 20).getRed(), 180) << image.getPixelAt(25, 20).toString();
    EXPECT_GT(image.getPixelAt(75, 20).getBlue(), 180) << image.getPixelAt(75, 20).toString();

    // A text that does not parse is logged and changes nothing.
    sctest::GuiLog log;
    sctest::CallSlot<void(const std::string&)>(graded, "SetForegroundGradientColor", std::string("0.5,FFFF0000;1"));
    const std::vector<std::string> lines = log.TextsOf("gui");
    EXPECT_TRUE(AnyLineHas(lines, "Error on parsing gradient color 0.5,FFFF0000;1 : "));
    EXPECT_EQ(graded.GetLook(SmartComponent::kNormalLook).GetForeground().GetGradient().mStops.size(), 2u);

    // The colour slots read hexadecimal ARGB; a text that does not read gives
    // transparent white instead of throwing back into the connection.
    const std::pair<const char*, juce::uint32> colours[] = {
        {"ff00ff00", 0xFF00FF00u}, {"12xy", 0x00000012u}, {"zz", 0x00FFFFFFu}, {"", 0x00FFFFFFu}};
    for (const auto& [text, argb] : colours)
    {
        EXPECT_NO_THROW(sctest::CallSlot<void(const std::string&)>(graded, "SetCenterColor", std::string(text)))
            << text;
        EXPECT_EQ(graded.mCenterColour.getARGB(), argb) << text;
        EXPECT_NO_THROW(sctest::CallSlot<void(const std::string&)>(graded, "SetBorderHoverColor", std::string(text)))
            << text;
        EXPECT_EQ(graded.mBorderHoverColour.getARGB(), argb) << text;
    }
}

// Both background passes run: a translucent colour is laid twice (alpha
// 1 - (1 - a)^2), and a span outline goes round the span, not the bar.
TEST_F(SliderViewDrawingTest, SoftBarLaysItsBackgroundTwiceAndOutlinesTheSpan)
{
    ASSERT_TRUE(Build(R"(<softbar title="B" x="0" y="0" w="100" h="20" param="Cont" horizontal="1" type="ghost"
                                  bg-color="80FF0000" fg-color="00000000" ghost-color="FF00FF00" span-thickness="0.5"/>)"))
        << Error();
    auto& bar = Get<SoftBar>("B");
    mModel.SetValue(mModel.FindId("Cont"), 0.0f, true);
    juce::Image image = sctest::Paint(bar, "softbar_translucent");
    EXPECT_NEAR(image.getPixelAt(50, 10).getAlpha(), 192, 3) << image.getPixelAt(50, 10).toString();
    sctest::CallSlot<void(int)>(bar, "ShowSpanOutline", 1);
    static_cast<IViewControlled&>(bar).SetGhostValue(mModel.FindId("Cont"), 0.5f);
    image = sctest::Paint(bar, "softbar_span_outline");
    EXPECT_EQ(image.getPixelAt(25, 10).getARGB(), 0xFF00FF00u) << "the span";
    EXPECT_EQ(image.getPixelAt(25, 5).getARGB(), 0xFF00FF00u) << "its outline, at the top of the half-height span";
    EXPECT_NE(image.getPixelAt(75, 0).getGreen(), 0xFF) << "no outline round the rest of the bar";
}

// -- Text slider ---------------------------------------------------------------------------------

TEST_F(SliderViewDrawingTest, TextSliderArrowIsTheFontGlyph)
{
    EXPECT_FALSE(Build(R"(<textslider title="N" x="0" y="0" w="120" h="30" param="Cont" display-arrows="1"/>)"));
    EXPECT_NE(Error().find("Attribute (arrows-color) required not defined"), std::string::npos) << Error();
    ASSERT_TRUE(Build(R"(<textslider title="T" x="0" y="0" w="120" h="30" param="Cont" text-color="00000000"
                                     display-arrows="1" arrows-color="FFFF0000" arrows-size="20"/>)"))
        << Error();
    auto& slider = Get<TextSlider>("T");
    const juce::Image image = sctest::Paint(slider, "textslider_arrow");
    // The glyph (a triangle in the glyph font) sits at the right, its box as
    // wide as the glyph at a point size of 20; nothing red elsewhere.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (const juce::Colour c = image.getPixelAt(x, y);
                c.getRed() > 200 && c.getGreen() < 80 && c.getAlpha() > 200)
                (x >= 90 ? inside : outside)++;
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    // The value text keeps clear of it: half the glyph size off the right.
    EXPECT_FLOAT_EQ(slider.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds().getRight(), 110.0f);
}

TEST_F(SliderViewDrawingTest, TextSliderHoverTextColour)
{
    ASSERT_TRUE(Build(R"(<textslider title="H" x="0" y="0" w="80" h="20" param="Cont" text-color="FF000000"
                                     text-color-hover="FFFF0000"/>
                         <textslider title="B" x="0" y="0" w="80" h="20" param="Cont" text-color="FF000000"
                                     text-color-hover="00000000"/>
                         <textslider title="O" x="0" y="0" w="80" h="20" param="Cont" text-color="FF000000"
                                     hover-text-color="FF00FF00" text-color-hover="FFFF0000"/>)"))
        << Error();
    struct Case
    {
        const char* mTitle;
        juce::uint32 mHover;
        bool mRepaints;
    };
    for (const Case& c : {Case{"H", 0xFFFF0000u, true}, Case{"B", 0xFF000000u, false},
                          Case{"O", 0xFF00FF00u, true}}) // the look's own hover colour wins
    {
        auto& slider = Get<TextSlider>(c.mTitle);
        EXPECT_EQ(slider.GetLook(SmartComponent::kHoverLook).GetTextDrawable().GetTextColour().getARGB(), c.mHover)
            << c.mTitle;
        EXPECT_EQ(slider.GetRepaintOnMouseActivity(), c.mRepaints) << c.mTitle;
    }
}

// The field being typed in is the slider's text on its own background: no
// bevel of the look-and-feel round it.
TEST_F(SliderViewDrawingTest, TextSliderEditorHasNoBevel)
{
    ASSERT_TRUE(Build(R"(<textslider title="T" x="0" y="0" w="120" h="30" param="Cont" bg-color="FF000000"
                                     text-color="FFFF0000"/>)"))
        << Error();
    auto& slider = Get<TextSlider>("T");
    // Typing edits a slider the user moved the focus to (Tab).
    slider.focusGained(juce::Component::focusChangedByTabKey);
    slider.keyPressed(juce::KeyPress('3', {}, '3'));
    ASSERT_TRUE(slider.IsEditing());
    const juce::Image image = sctest::Paint(slider, "textslider_typing");
    const juce::Rectangle<int> field = slider.GetEditor().getBounds();
    ASSERT_FALSE(field.isEmpty());
    // The bevel is grey (equal red, green and blue); the text and its outline
    // are red, the background black.
    int grey = 0;
    for (int y = field.getY(); y < field.getBottom(); ++y)
        for (int x = field.getX(); x < field.getRight(); ++x)
            if (const juce::Colour c = image.getPixelAt(x, y);
                c.getRed() > 0x20 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue())
                ++grey;
    EXPECT_EQ(grey, 0) << "in the field " << field.toString();
}

// The value marker's text follows the text's justification; with
// "fuzzy-marker-span" a value range is a gradient bar instead.
TEST_F(SliderViewDrawingTest, TextSliderMarkerFollowsJustificationAndFuzzySpan)
{
    ASSERT_TRUE(Build(R"(<textslider title="L" x="0" y="0" w="120" h="40" param="Cont" value-marker="1"
                                     text-color="FFFFFFFF" text-justify="l" display-mapping="0"
                                     precision-displayed="1"/>
                         <textslider title="F" x="0" y="0" w="120" h="40" param="Cont" fuzzy-marker-span="1"
                                     value-marker="1" text-color="00000000" span-height="0.5"/>)"))
        << Error();
    const auto paintRange = [&](TextSlider& ioSlider, const SliderValueRange& inRange) {
        juce::Image image(juce::Image::ARGB, ioSlider.getWidth(), ioSlider.getHeight(), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        ioSlider.DrawValueWithRange(g, inRange, juce::Colour(0xFF00FF00u), juce::Colour(0u), mModel.FindId("Cont"));
        return image;
    };
    auto& left = Get<TextSlider>("L");
    const juce::Image marker = paintRange(left, {0.0f, 0.0f, 0.5f, 1.0f, 1.0f});
    int firstColumn = -1;
    for (int x = 0; x < marker.getWidth() && firstColumn < 0; ++x)
        for (int y = 20; y < 40; ++y)
            if (marker.getPixelAt(x, y).getAlpha() > 100)
            {
                firstColumn = x;
                break;
            }
    EXPECT_GE(firstColumn, 0) << "the marker text is drawn";
    EXPECT_LT(firstColumn, 10) << "left-justified, not centred";

    auto& fuzzy = Get<TextSlider>("F");
    const juce::Image span = paintRange(fuzzy, {0.25f, 0.75f, 0.5f, 0.0f, 1.0f});
    // With the value marker the text area is the upper half (20 px): the span
    // is 10 px high from y 9; x from 30 to 90.
    EXPECT_EQ(span.getPixelAt(20, 14).getAlpha(), 0) << "nothing before the range";
    EXPECT_EQ(span.getPixelAt(100, 14).getAlpha(), 0) << "nothing after it";
    EXPECT_LT(span.getPixelAt(32, 14).getAlpha(), 40) << "faint at the from end";
    EXPECT_GT(span.getPixelAt(88, 14).getAlpha(), 220) << "full at the to end";
    EXPECT_GT(span.getPixelAt(88, 14).getGreen(), 200);
    EXPECT_EQ(span.getPixelAt(60, 30).getAlpha(), 0) << "no value marker text";
    EXPECT_FALSE(AnyPixel(paintRange(fuzzy, {0.75f, 0.25f, 0.5f, 1.0f, 1.0f}))) << "an inverted range draws nothing";
}

TEST_F(SliderViewDrawingTest, TextSliderEditorClosesOnAClickElsewhere)
{
    ASSERT_TRUE(Build(R"(<textslider title="T" x="0" y="0" w="80" h="20" param="Cont"/>
                         <textslider title="U" x="0" y="40" w="80" h="20" param="Other"/>)"))
        << Error();
    auto& slider = Get<TextSlider>("T");
    auto& other = Get<TextSlider>("U");
    // The editor stays hidden until the first keystroke, then has the field's look.
    slider.mouseDown(MouseAt(slider, 5, 5));
    slider.mouseUp(MouseAt(slider, 5, 5));
    EXPECT_FALSE(slider.GetEditor().isVisible());
    // Typing edits a slider the user moved the focus to (Tab).
    slider.focusGained(juce::Component::focusChangedByTabKey);
    slider.keyPressed(juce::KeyPress('3', {}, '3'));
    ASSERT_TRUE(slider.IsEditing());
    EXPECT_EQ(slider.GetEditor().getText().toStdString(), "3");
    EXPECT_TRUE(slider.GetEditor().isVisible());
    EXPECT_EQ(slider.GetEditor().findColour(juce::TextEditor::textColourId), slider.GetTextDrawable().GetTextColour());
    EXPECT_FALSE(other.GetEditor().isVisible());
    WaitUntilListening(slider);
    ASSERT_TRUE(slider.IsListeningForOutsideClicks());

    // A click inside its editor keeps it open.
    slider.GetOutsideClickListener().mouseDown(MouseAt(slider.GetEditor(), 2, 2));
    EXPECT_TRUE(slider.IsEditing());
    // A click anywhere else closes it without applying, and the slider stops
    // listening to the desktop.
    slider.GetOutsideClickListener().mouseDown(MouseAt(other, 5, 5));
    EXPECT_FALSE(slider.IsEditing());
    EXPECT_FALSE(slider.IsListeningForOutsideClicks());
    EXPECT_FLOAT_EQ(Value("Cont"), 0.0f);
}

// Presses as the user makes them, through the window. The first press on
// the field chooses it (the frame; digits open the editor). Any later press
// outside the open editor closes the field, a press on the field itself
// included: the frame goes and what was typed is not applied.
TEST_F(SliderViewDrawingTest, TextSliderPressesChooseAndCloseTheField)
{
    enum class From
    {
        Idle,
        Chosen, // pressed once
        Editing // pressed once, then a 3 typed
    };
    struct Case
    {
        const char* mName;
        From mFrom;
        const char* mPressed;
        float mX;
        bool mEditing;
        bool mFocused;
    };
    // The text area of T, and its editor, end 10 px before the arrow at the right.
    const Case cases[] = {
        {"first press", From::Idle, "T", 5, false, true},
        {"press on the chosen field", From::Chosen, "T", 5, false, false},
        {"press on the chosen field's arrow", From::Chosen, "T", 76, false, false},
        {"press in the editor", From::Editing, "T", 5, true, true},
        {"press beside the editor, on the arrow", From::Editing, "T", 76, false, false},
        {"press on another field", From::Editing, "U", 5, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(Build(R"(<textslider title="T" x="0" y="0" w="80" h="20" param="Cont" bg-color="FF000000"
                                         text-color="FFFFFFFF" display-arrows="1" arrows-color="FFFF0000"
                                         arrows-size="20"/>
                             <textslider title="U" x="0" y="40" w="80" h="20" param="Other"/>)"))
            << Error();
        auto& slider = Get<TextSlider>("T");
        OnScreen screen(*mRoot);
        ASSERT_NE(screen.Peer(), nullptr);
        if (c.mFrom != From::Idle)
        {
            screen.Click(slider, 5, 5);
            WaitUntilListening(slider);
            ASSERT_TRUE(slider.IsListeningForOutsideClicks());
            ASSERT_TRUE(slider.IsFocused());
        }
        if (c.mFrom == From::Editing)
        {
            slider.keyPressed(juce::KeyPress('3', {}, '3'));
            ASSERT_TRUE(slider.IsEditing());
            ASSERT_EQ(slider.GetEditor().getRight(), 70);
            sctest::Paint(slider, "textslider_editing");
        }

        screen.Click(Get<TextSlider>(c.mPressed), c.mX, 10);
        EXPECT_EQ(slider.IsEditing(), c.mEditing);
        EXPECT_EQ(slider.GetEditor().isVisible(), c.mEditing);
        EXPECT_EQ(slider.IsFocused(), c.mFocused) << "the frame, and digits typed next opening the editor";
        EXPECT_FLOAT_EQ(Value("Cont"), 0.0f) << "a typed 3 is not applied";
        if (c.mEditing)
            continue;
        const juce::Image image = sctest::Paint(slider, "textslider_after_press");
        int text = 0;
        for (int y = 4; y < 16; ++y)
            for (int x = 5; x < 65; ++x)
                if (const juce::Colour p = image.getPixelAt(x, y); p.getRed() > 200 && p.getBlue() > 200)
                    ++text;
        EXPECT_GT(text, 10) << "the value text shows";
        // The frame's top left bracket: a line half a pixel into the field,
        // drawn in the white of the text over the black.
        int frame = 0;
        for (const juce::Point<int> p : {juce::Point<int>(1, 0), juce::Point<int>(0, 1), juce::Point<int>(2, 0)})
            frame += image.getPixelAt(p.x, p.y).getRed() > 80 ? 1 : 0;
        EXPECT_EQ(frame, c.mFocused ? 3 : 0) << "the focus frame";
    }
}

// Keys through the window. On a chosen field an arrow steps the value and
// ends the choice; while editing, a key the editor hands on (a shortcut it
// has no use for) closes the editor without applying. Either way the frame
// goes and a digit typed next no longer opens the editor.
TEST_F(SliderViewDrawingTest, TextSliderOtherKeysEndTheField)
{
    struct Case
    {
        const char* mName;
        bool mTypeFirst;
        juce::KeyPress mKey;
        float mStep;
    };
    const Case cases[] = {
        {"up on the chosen field", false, juce::KeyPress(juce::KeyPress::upKey), 0.01f},
        {"right on the chosen field", false, juce::KeyPress(juce::KeyPress::rightKey), 0.01f},
        {"a shortcut while editing", true, juce::KeyPress('k', juce::ModifierKeys::ctrlModifier, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(Build(R"(<textslider title="T" x="0" y="0" w="80" h="20" param="Cont" bg-color="FF000000"
                                         text-color="FFFFFFFF"/>)"))
            << Error();
        auto& slider = Get<TextSlider>("T");
        OnScreen screen(*mRoot);
        ASSERT_NE(screen.Peer(), nullptr);
        screen.Click(slider, 5, 5);
        ASSERT_TRUE(slider.IsFocused());
        if (c.mTypeFirst)
        {
            screen.Peer()->handleKeyPress(juce::KeyPress('3', {}, '3'));
            ASSERT_TRUE(slider.IsEditing());
        }

        const float before = Value("Cont");
        screen.Peer()->handleKeyPress(c.mKey);
        EXPECT_FALSE(slider.IsEditing());
        EXPECT_FALSE(slider.GetEditor().isVisible());
        EXPECT_FALSE(slider.IsFocused());
        EXPECT_NEAR(Value("Cont"), before + c.mStep, 1e-6f) << "an arrow steps, a typed 3 is not applied";
        const juce::Image image = sctest::Paint(slider, "textslider_after_key");
        int frame = 0;
        for (const juce::Point<int> p : {juce::Point<int>(1, 0), juce::Point<int>(0, 1), juce::Point<int>(2, 0)})
            frame += image.getPixelAt(p.x, p.y).getRed() > 80 ? 1 : 0;
        EXPECT_EQ(frame, 0) << "the focus frame";

        screen.Peer()->handleKeyPress(juce::KeyPress('5', {}, '5'));
        EXPECT_FALSE(slider.IsEditing()) << "a digit after the key opens nothing";
        EXPECT_NEAR(Value("Cont"), before + c.mStep, 1e-6f);
    }
}

// The arrow takes its hover colour while the pointer is over the slider. Only
// transparent black means "no hover colour": a transparent white one is a
// colour, and the hovered arrow is then not drawn.
TEST_F(SliderViewDrawingTest, TextSliderArrowTakesItsHoverColour)
{
    std::string sliders;
    for (const auto& [title, hover] :
         {std::pair{"G", "FF00FF00"}, std::pair{"W", "00FFFFFF"}, std::pair{"N", "00000000"}})
        sliders += std::string(R"(<textslider x="0" y="0" w="120" h="30" param="Cont" text-color="00000000"
                                   display-arrows="1" arrows-color="FFFF0000" arrows-size="20" title=")") +
                   title + R"(" arrows-hover-color=")" + hover + R"("/>)";
    ASSERT_TRUE(Build(sliders)) << Error();
    OnScreen screen(*mRoot);
    ASSERT_NE(screen.Peer(), nullptr);
    struct Case
    {
        const char* mTitle;
        int mRed;   // arrow pixels in the normal colour
        int mGreen; // and in the hover colour
    };
    float x = 60.0f;
    for (const Case& c : {Case{"G", 0, 1}, Case{"W", 0, 0}, Case{"N", 1, 0}})
    {
        auto& field = Get<TextSlider>(c.mTitle);
        field.toFront(false);
        // The pointer itself is moved there (the toolkit asks the display
        // where it is), then the window is told.
        const juce::Point<float> point(x++, 15.0f);
        screen.Pointer().setScreenPosition(mRoot->localPointToGlobal(point));
        screen.Send(point, {});
        ASSERT_TRUE(field.isMouseOver(true)) << c.mTitle;
        const juce::Image image = sctest::Paint(field, std::string("textslider_arrow_hovered_") + c.mTitle);
        int red = 0;
        int green = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 90; x < 120; ++x)
            {
                const juce::Colour p = image.getPixelAt(x, y);
                red += p.getRed() > 200 && p.getGreen() < 80 && p.getAlpha() > 200 ? 1 : 0;
                green += p.getGreen() > 200 && p.getRed() < 80 && p.getAlpha() > 200 ? 1 : 0;
            }
        EXPECT_EQ(red > 40, c.mRed == 1) << c.mTitle << ": " << red << " red pixels";
        EXPECT_EQ(green > 40, c.mGreen == 1) << c.mTitle << ": " << green << " green pixels";
    }
}

// -- Registrations -------------------------------------------------------------------------------

class RecordingMidiManager : public IMidiAssignmentManager
{
public:
    bool CheckAssignmentTableSize(int inChannels, int inControllers) const override
    {
        return inChannels == kMidiAssignmentChannels && inControllers == kMidiAssignmentControllers;
    }
    void AddAssignable(SmartComponent* inComponent, int inParamId) override { mLive.insert({inComponent, inParamId}); }
    void RemoveAssignable(SmartComponent* inComponent, int inParamId) override
    {
        EXPECT_EQ(mLive.erase({inComponent, inParamId}), 1u);
    }
    std::set<std::pair<SmartComponent*, int>> mLive;
};

class SliderRegistrationTest : public SliderViewDrawingTest
{
protected:
    bool BuildWithManagers(const std::string& inComponents)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path)
            << "<rootnode><sharedcomponents><messagemanager/></sharedcomponents><components x=\"0\" y=\"0\">"
            << inComponents << "</components></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        mBuilder->SetMidiAssignmentManager(&mMidi);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    RecordingMidiManager mMidi;
};

TEST_F(SliderRegistrationTest, ADestroyedSliderLeavesNoRegistration)
{
    ASSERT_TRUE(BuildWithManagers(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="Cont"
                                                param-tooltip-name="Gain" param-tooltip-popup="1">
                                       <multiple_params param="Other"/></softknob>
                                     <softbar title="Q" x="0" y="0" w="40" h="40" param="Cont" param-tooltip="0"/>)"))
        << Error();
    const ParamTooltipManager* tooltips = mBuilder->GetShared().mParamTooltipManager;
    ASSERT_NE(tooltips, nullptr);
    ISlider& knob = Get<ISlider>("K");
    EXPECT_EQ(tooltips->FindView(&knob), &knob) << "registered at creation";
    EXPECT_EQ(knob.mTooltipName, "Gain");
    EXPECT_TRUE(knob.mTooltipPopup);
    EXPECT_EQ(tooltips->FindView(&Get<ISlider>("Q")), nullptr) << "param-tooltip off";
    EXPECT_EQ(mMidi.mLive.count({&knob, mModel.FindId("Cont")}), 1u);
    EXPECT_EQ(mMidi.mLive.count({&knob, mModel.FindId("Other")}), 1u);
    EXPECT_EQ(mMidi.mLive.size(), 3u);

    mRoot->DeleteSmartChild(&knob);
    EXPECT_TRUE(tooltips->GetViews().empty());
    EXPECT_EQ(mMidi.mLive.size(), 1u) << "only the bar's parameter is left";

    // A creation that fails after the registrations leaves none behind.
    EXPECT_FALSE(BuildWithManagers(R"(<softknob title="K" x="0" y="0" w="40" h="40" param="Cont"
                                                background-value-span-min="1.0"/>)"));
    EXPECT_NE(Error().find("K: value of background-value-span-min should be in [0;1["), std::string::npos) << Error();
    EXPECT_TRUE(mBuilder->GetShared().mParamTooltipManager->GetViews().empty());
    mRoot.reset();
    EXPECT_TRUE(mMidi.mLive.empty());
}

} // namespace
