// Shadows of the fx1, fx2 ... attributes: reading the stack, the area they
// claim, and what they paint.
#include "../DeclarativeUI/GuiXmlTestSupport.h"
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "DeclarativeUI/SmartComponent.h"
#include "graphics/ComponentFX.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;
using guitest::MessageOf;
using guitest::Xml;

namespace
{
class ScaledComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit ScaledComponent(float inScale) : mScale(inScale) {}
    float GetRenderScale() const override { return mScale; }
    float mScale;
};

TEST(ComponentFX, StackReadsNumberedEffectsUntilTheFirstGap)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ScaledComponent owner(1.0f);
    const Xml xml(R"(<w fx1="drop-shadow" fx1-drop-shadow-radius="6" fx1-drop-shadow-offset="1.9,-2.7"
                        fx2="inner-shadow" fx2-inner-shadow-over-children="true" fx2-on="false"
                        fx4="drop-shadow"/>)");
    const auto list = ComponentFXStack::Create(owner, xml.Root(), nullptr, shared);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const auto& drop = dynamic_cast<const ComponentDropShadow&>(*(*list)[0]);
    EXPECT_EQ(drop.GetLayer(), 0);
    EXPECT_EQ(drop.mShadow.mOffset, juce::Point<int>(1, -2));
    EXPECT_FLOAT_EQ(drop.mShadow.mRadius, 6.0f);
    EXPECT_TRUE(drop.mShadow.mEnabled);
    EXPECT_EQ((*list)[1]->GetLayer(), 2);
    EXPECT_FALSE((*list)[1]->IsEnabled());

    const Xml noFirst(R"(<w fx1="" fx2="drop-shadow"/>)");
    EXPECT_FALSE(ComponentFXStack::Create(owner, noFirst.Root(), nullptr, shared));
}

TEST(ComponentFX, DualInnerShadowAndStateColoursFromAttributes)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ScaledComponent owner(1.0f);
    const Xml xml(R"(<w fx1-dual-inner-shadow-color="#80102030" fx1-dual-inner-shadow-radius="3"
                        fx1-dual-inner-shadow-offset="2,1" fx1-dual-inner-shadow-over-children="true"
                        fill="red" hover-fill="#ff00ff00"/>)");
    const auto effect = ComponentFXStack::CreateDualInnerShadow(owner, "fx1-", xml.Root(), nullptr, shared);
    const auto& dual = dynamic_cast<const ComponentDualInnerShadow&>(*effect);
    EXPECT_EQ(dual.GetLayer(), 2);
    EXPECT_TRUE(dual.mInnerShadow.mInner);
    EXPECT_FALSE(dual.mRimShadow.mInner);
    for (const ShadowEffect* shadow : {&dual.mInnerShadow, &dual.mRimShadow})
    {
        EXPECT_EQ(shadow->mColour.getARGB(), 0x80102030u);
        EXPECT_FLOAT_EQ(shadow->mRadius, 3.0f);
        EXPECT_EQ(shadow->mOffset, juce::Point<int>(2, 1));
    }

    // Each variant counts only when its own attribute is there; an absent
    // normal colour keeps the one given before.
    StateColour colour;
    colour.mNormal = juce::Colours::blue;
    ComponentFXStack::ReadStateColour(colour, "fill", xml.Root(), nullptr, shared, &owner);
    EXPECT_EQ(colour.mNormal, juce::Colours::red);
    EXPECT_TRUE(colour.mHasHover);
    EXPECT_EQ(colour.mHover.getARGB(), 0xFF00FF00u);
    EXPECT_FALSE(colour.mHasDisabled);
    EXPECT_EQ(colour.mOwner, &owner);
    ComponentFXStack::ReadStateColour(colour, "stroke", xml.Root(), nullptr, shared, &owner);
    EXPECT_EQ(colour.mNormal, juce::Colours::red);
    EXPECT_FALSE(colour.mHasHover);
}

TEST(ComponentFX, StackErrors)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ScaledComponent owner(1.0f);
    const std::pair<const char*, std::string> cases[] = {
        {R"(fx1="glow")", "[ComponentFXStack] Unknown fx type : glow"},
        {R"(fx1="drop-shadow" fx1-drop-shadow-offset="3")",
         "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"3\"."},
        {R"(fx1="inner-shadow" fx1-inner-shadow-offset="1,2,3")",
         "[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"1,2,3\"."},
        // A number no pixel offset can be is refused, not wrapped.
        {R"(fx1="drop-shadow" fx1-drop-shadow-offset="0,4000000000")",
         "attribute fx1-drop-shadow-offset too big: 4000000000 (max 2147483647)"},
    };
    for (const auto& [attributes, message] : cases)
    {
        const Xml xml(std::string("<w ") + attributes + "/>");
        EXPECT_EQ(MessageOf([&] { ComponentFXStack::Create(owner, xml.Root(), nullptr, shared); }), message);
    }
}

TEST(ComponentFX, DropShadowBoundsScaleRadiusAndOffset)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ScaledComponent owner(1.5f);
    owner.setBounds(10, 10, 100, 20);
    const Xml xml(R"(<w fx1="drop-shadow" fx1-drop-shadow-radius="4" fx1-drop-shadow-offset="2,3"
                        fx2="dual-inner-shadow" fx2-dual-inner-shadow-radius="2"/>)");
    const auto list = ComponentFXStack::Create(owner, xml.Root(), nullptr, shared);
    ASSERT_TRUE(list);
    EXPECT_EQ((*list)[0]->GetEffectBounds(), juce::Rectangle<int>(7, 8, 112, 32));
    EXPECT_EQ((*list)[1]->GetEffectBounds(), owner.getBounds());
    EXPECT_EQ(ComponentFXStack::GetPaintedBounds(owner, list.get()), juce::Rectangle<int>(7, 8, 112, 32));

    // The copies listen to their component, so they must go before it.
    ScaledComponent target(1.0f);
    std::unique_ptr<ComponentFXList> copies;
    ComponentFXStack::CopyTo(*list, target, copies);
    ASSERT_EQ(copies->size(), 2u);
    EXPECT_EQ(dynamic_cast<ComponentDropShadow&>(*(*copies)[0]).mShadow.mOffset, juce::Point<int>(2, 3));
    EXPECT_EQ((*copies)[1]->GetName(), "dual-inner-shadow");
}

// Radii and offsets set in code, beyond what any file may give, at scales
// that push them past the int range: the bounds stay a sound rectangle, the
// radius held at 4000 pixels and the offset a million pixels away.
TEST(ComponentFX, DropShadowBoundsStayInRangeForAnyRadiusAndOffset)
{
    struct Case
    {
        float mRadius;
        juce::Point<int> mOffset;
        float mScale;
        juce::Rectangle<int> mBounds;
    };
    constexpr int kMax = std::numeric_limits<int>::max();
    const Case cases[] = {
        {1.0e10f, {0, 0}, 1.0f, {10 - 4000, 10 - 4000, 8100, 8020}},
        {3000.0f, {0, 0}, 2.0f, {10 - 4000, 10 - 4000, 8100, 8020}},
        {-1.0e10f, {0, 0}, 1.0f, {10 + 4000, 10 + 4000, 0, 0}},
        {std::numeric_limits<float>::quiet_NaN(), {0, 0}, 1.0f, {10, 10, 100, 20}},
        {0.0f, {kMax, -kMax}, 2.0f, {10 + 1048576, 10 - 1048576, 100, 20}},
    };
    for (const Case& c : cases)
    {
        ScaledComponent owner(c.mScale);
        owner.setBounds(10, 10, 100, 20);
        ShadowEffect shadow;
        shadow.mEnabled = true;
        shadow.mRadius = c.mRadius;
        shadow.mOffset = c.mOffset;
        const ComponentDropShadow drop(owner, shadow);
        EXPECT_EQ(drop.GetEffectBounds(), c.mBounds) << c.mRadius << " at " << c.mScale;
    }
}

// A 40 x 20 component at (30, 30) in a 100 x 80 picture; its effects paint
// through the cache into the parent picture.
juce::Image PaintEffects(const char* inAttributes, float inScale)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    ScaledComponent owner(inScale);
    owner.setBounds(30, 30, 40, 20);
    const Xml xml(std::string("<w ") + inAttributes + "/>");
    const auto list = ComponentFXStack::Create(owner, xml.Root(), nullptr, shared);
    juce::Image image(juce::Image::ARGB, 100, 80, true);
    juce::Graphics graphics(image);
    graphics.fillAll(juce::Colours::white);
    graphics.setOrigin(owner.getPosition());
    const juce::Rectangle<int> area =
        ComponentFXStack::GetPaintedBounds(owner, list.get()).translated(-owner.getX(), -owner.getY());
    for (int layer = 0; layer < 3; ++layer)
        ComponentFXStack::PaintLayer(list.get(), layer, graphics, area);
    return image;
}

TEST(ComponentFX, ShadowsPaintAroundOrInsideTheShape)
{
    const juce::Image drop =
        PaintEffects(R"(fx1="drop-shadow" fx1-drop-shadow-radius="4" fx1-drop-shadow-offset="0,4")", 1.0f);
    {
        // The picture is written for a look, in a folder of this test's own.
        std::string pattern = (std::filesystem::temp_directory_path() / "kyv_fx_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const juce::File folder(pattern);
        const juce::File picture = folder.getChildFile("fx_drop_shadow.png");
        {
            juce::FileOutputStream out(picture);
            ASSERT_TRUE(out.openedOk());
            ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(drop, out));
        }
        const juce::Image written = juce::ImageFileFormat::loadFrom(picture);
        EXPECT_TRUE(written.isValid() && written.getPixelAt(50, 52) == drop.getPixelAt(50, 52));
        folder.deleteRecursively();
    }
    // Under the shape nothing is painted; below it the shadow darkens; far away stays white.
    EXPECT_EQ(drop.getPixelAt(50, 40).getARGB(), 0xFFFFFFFFu);
    EXPECT_LT(drop.getPixelAt(50, 52).getBrightness(), 0.8f);
    EXPECT_EQ(drop.getPixelAt(50, 70).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(drop.getPixelAt(5, 5).getARGB(), 0xFFFFFFFFu);

    const juce::Image inner =
        PaintEffects(R"(fx1="inner-shadow" fx1-inner-shadow-radius="4" fx1-inner-shadow-offset="0,4")", 1.0f);
    EXPECT_LT(inner.getPixelAt(50, 30).getBrightness(), 0.5f);  // the top strip inside
    EXPECT_EQ(inner.getPixelAt(50, 29).getARGB(), 0xFFFFFFFFu); // nothing outside
    EXPECT_EQ(inner.getPixelAt(50, 45).getARGB(), 0xFFFFFFFFu); // the lower inside stays clear

    // A radius of 0.5 draws nothing at scale 1 and something at scale 2.
    const char* small = R"(fx1="drop-shadow" fx1-drop-shadow-radius="0.5" fx1-drop-shadow-offset="0,2")";
    EXPECT_EQ(PaintEffects(small, 1.0f).getPixelAt(50, 50).getARGB(), 0xFFFFFFFFu);
    EXPECT_NE(PaintEffects(small, 2.0f).getPixelAt(50, 51).getARGB(), 0xFFFFFFFFu);
}

// A drop shadow moved a million pixels away claims a painted area of about
// 10^12 pixels, far more than any cache may hold: the inner shadow sharing
// that area still paints its strip, drawn within the clip, and nothing else
// shows.
TEST(ComponentFX, APaintedAreaTooLargeToCacheStillDraws)
{
    const juce::Image far = PaintEffects(R"(fx1="drop-shadow" fx1-drop-shadow-radius="4"
        fx1-drop-shadow-offset="1000000,1000000" fx2="inner-shadow" fx2-inner-shadow-radius="4"
        fx2-inner-shadow-offset="0,4")",
                                         1.0f);
    EXPECT_LT(far.getPixelAt(50, 30).getBrightness(), 0.5f);
    EXPECT_EQ(far.getPixelAt(50, 29).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(far.getPixelAt(50, 45).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(far.getPixelAt(95, 75).getARGB(), 0xFFFFFFFFu);
}

// A stack blur of a single-channel mask written out as its definition: each
// value the sum of its neighbours weighted 1, 2, ..., r + 1, ..., 2, 1, divided
// once by (r + 1)^2, rows first, then columns.
std::vector<int> StackBlurred(std::vector<int> ioValues, int inWidth, int inHeight, int inRadius)
{
    const auto pass = [&](bool inRows) {
        const std::vector<int> source = ioValues;
        for (int y = 0; y < inHeight; ++y)
            for (int x = 0; x < inWidth; ++x)
            {
                int sum = 0;
                for (int k = -inRadius; k <= inRadius; ++k)
                {
                    const int sx = inRows ? std::clamp(x + k, 0, inWidth - 1) : x;
                    const int sy = inRows ? y : std::clamp(y + k, 0, inHeight - 1);
                    sum += (inRadius + 1 - std::abs(k)) * source[static_cast<std::size_t>(sy * inWidth + sx)];
                }
                ioValues[static_cast<std::size_t>(y * inWidth + x)] = sum / ((inRadius + 1) * (inRadius + 1));
            }
    };
    pass(true);
    pass(false);
    return ioValues;
}

// A path shadow is the stack blur of the shape's mask, for odd radii as for even
// ones: drawn opaque black on a clear image, each pixel's alpha is the blurred
// mask where the shadow may paint and zero elsewhere.
TEST(ComponentFX, PathShadowsAreAStackBlurOfTheShape)
{
    struct Case
    {
        float mRadius;
        bool mInner;
    };
    const Case cases[] = {{3.0f, false}, {4.0f, false}, {5.0f, false}, {3.0f, true}};
    const juce::Rectangle<int> square(20, 20, 20, 20);
    juce::Path path;
    path.addRectangle(square.toFloat());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mRadius) + (c.mInner ? " inner" : " outer"));
        ShadowEffect shadow;
        shadow.mEnabled = true;
        shadow.mRadius = c.mRadius;
        shadow.mInner = c.mInner;
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics graphics(image);
            ShadowEffect::DrawForPath(shadow, graphics, path, 1.0f);
        }
        const int radius = static_cast<int>(c.mRadius);
        const juce::Rectangle<int> area = square.expanded(radius + 1);
        std::vector<int> mask(static_cast<std::size_t>(area.getWidth() * area.getHeight()));
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                mask[static_cast<std::size_t>(y * area.getWidth() + x)] =
                    square.contains(area.getX() + x, area.getY() + y) != c.mInner ? 255 : 0;
        const std::vector<int> blurred = StackBlurred(mask, area.getWidth(), area.getHeight(), radius);
        // The reference mask drawn as the shadow draws its own, so that both go
        // through the same alpha arithmetic of the toolkit.
        juce::Image reference(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                reference.setPixelAt(
                    x, y,
                    juce::Colour::fromRGBA(
                        0, 0, 0, static_cast<juce::uint8>(blurred[static_cast<std::size_t>(y * area.getWidth() + x)])));
        juce::Image expectedImage(juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics graphics(expectedImage);
            graphics.setColour(juce::Colours::black);
            graphics.drawImageAt(reference, area.getX(), area.getY(), true);
        }
        int mismatches = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const bool painted = area.contains(x, y) && square.contains(x, y) == c.mInner;
                const int expected = painted ? expectedImage.getPixelAt(x, y).getAlpha() : 0;
                const int alpha = image.getPixelAt(x, y).getAlpha();
                if (alpha != expected && mismatches++ < 5)
                    ADD_FAILURE() << "(" << x << "," << y << "): alpha " << alpha << ", stack blur " << expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// Widgets that draw a shadow of their own ask IsDrawnAt before they build
// its path: it answers as the renderer paints, the scaled radius cut to whole
// pixels (0.5 shows at scale 2, not at 1; 1.9 is drawn with 1).
TEST(ComponentFX, IsDrawnAtAnswersWhetherThePathShadowPaints)
{
    struct Case
    {
        bool mEnabled;
        juce::uint8 mAlpha;
        float mRadius;
        float mScale;
        bool mDrawn;
    };
    const Case cases[] = {
        {true, 255, 4.0f, 1.0f, true},
        {false, 255, 4.0f, 1.0f, false},
        {true, 0, 4.0f, 1.0f, false},
        {true, 255, 0.5f, 1.0f, false},
        {true, 255, 0.5f, 2.0f, true},
        {true, 255, 0.9f, 1.0f, false},
        {true, 255, 1.9f, 1.0f, true},
        {true, 255, -3.0f, 1.0f, false},
        {true, 255, std::numeric_limits<float>::quiet_NaN(), 1.0f, false},
    };
    juce::Path path;
    path.addRectangle(20.0f, 20.0f, 20.0f, 20.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mRadius) + " at " + std::to_string(c.mScale));
        ShadowEffect shadow;
        shadow.mEnabled = c.mEnabled;
        shadow.mColour = juce::Colours::black.withAlpha(c.mAlpha);
        shadow.mRadius = c.mRadius;
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        {
            juce::Graphics graphics(image);
            ShadowEffect::DrawForPath(shadow, graphics, path, c.mScale);
        }
        bool painted = false;
        for (int y = 0; y < image.getHeight() && !painted; ++y)
            for (int x = 0; x < image.getWidth() && !painted; ++x)
                painted = image.getPixelAt(x, y).getAlpha() != 0;
        EXPECT_EQ(painted, c.mDrawn);
        EXPECT_EQ(shadow.IsDrawnAt(c.mScale), c.mDrawn);
    }
}

// Rectangles and ellipses take the gradient renderers: an inner shadow of
// radius 4 and offset (0, 4) is a solid strip of 2 pixels along the top edge
// that fades out over the next 6, and nothing outside the rectangle.
TEST(ComponentFX, RectangleAndEllipseShadowsAreGradientsWithoutBlur)
{
    const auto paint = [](const std::function<void(juce::Graphics&)>& inDraw) {
        juce::Image image(juce::Image::ARGB, 120, 60, true);
        juce::Graphics graphics(image);
        graphics.fillAll(juce::Colours::white);
        inDraw(graphics);
        return image;
    };
    ShadowEffect inner;
    inner.mEnabled = true;
    inner.mRadius = 4.0f;
    inner.mOffset = {0, 4};
    inner.mInner = true;
    const juce::Rectangle<float> rect(10.0f, 10.0f, 100.0f, 20.0f);
    const juce::Image strip = paint([&](juce::Graphics& g) { ShadowEffect::DrawForRectangle(inner, g, rect, 1.0f); });
    EXPECT_EQ(strip.getPixelAt(60, 10).getARGB(), 0xFF000000u);
    EXPECT_EQ(strip.getPixelAt(60, 11).getARGB(), 0xFF000000u);
    for (int y = 13; y < 18; ++y)
        EXPECT_GT(strip.getPixelAt(60, y).getBrightness(), strip.getPixelAt(60, y - 1).getBrightness()) << y;
    EXPECT_LT(strip.getPixelAt(60, 16).getBrightness(), 1.0f);
    EXPECT_EQ(strip.getPixelAt(60, 18).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(strip.getPixelAt(60, 25).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(strip.getPixelAt(60, 9).getARGB(), 0xFFFFFFFFu) << "nothing outside";
    EXPECT_EQ(strip.getPixelAt(5, 20).getARGB(), 0xFFFFFFFFu) << "nothing outside";

    // An outer ellipse shadow darkens around the ellipse, never inside it.
    ShadowEffect drop = inner;
    drop.mInner = false;
    drop.mOffset = {0, 0};
    const juce::Rectangle<float> disc(40.0f, 10.0f, 40.0f, 40.0f);
    const juce::Image round = paint([&](juce::Graphics& g) { ShadowEffect::DrawForEllipse(drop, g, disc, 1.0f); });
    EXPECT_EQ(round.getPixelAt(60, 30).getARGB(), 0xFFFFFFFFu) << "the disc itself";
    EXPECT_LT(round.getPixelAt(60, 51).getBrightness(), 0.95f) << "just below the disc";
    EXPECT_EQ(round.getPixelAt(5, 5).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(round.getPixelAt(41, 11).getARGB(), 0xFFFFFFFFu) << "the box corner is outside the gradient's reach";
}
// Through the builder: a radius that no shadow needs fails the build by its
// attribute's name before anything is sized or painted (a cache of gigabytes
// would crash or stall the editor); the largest accepted radius and an
// ordinary one build and draw.
class ComponentFXBuild : public uibuildertest::UIBuilderTest
{
protected:
    std::string Panel(const std::string& inEffects)
    {
        return R"(<components x="0" y="0"><smartcomponent title="S" x="100" y="100" w="100" h="20" bg-color="#FF0000" )" +
               inEffects + "/></components>";
    }
    juce::Image Snapshot() { return mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f); }
};

TEST_F(ComponentFXBuild, AHugeShadowRadiusFailsTheBuildAnOrdinaryOneDraws)
{
    const std::pair<const char*, const char*> refused[] = {
        {R"(fx1="drop-shadow" fx1-drop-shadow-radius="50000")",
         "attribute fx1-drop-shadow-radius too big: 50000.000000 (max 1000.000000)"},
        {R"(fx1="inner-shadow" fx1-inner-shadow-radius="20000")",
         "attribute fx1-inner-shadow-radius too big: 20000.000000 (max 1000.000000)"},
        {R"(fx1="drop-shadow" fx2="dual-inner-shadow" fx2-dual-inner-shadow-radius="3000000000")",
         "attribute fx2-dual-inner-shadow-radius too big: 3000000000.000000 (max 1000.000000)"},
        {R"(fx1="drop-shadow" fx1-drop-shadow-radius="1000.5")",
         "attribute fx1-drop-shadow-radius too big: 1000.500000 (max 1000.000000)"},
        {R"(fx1="drop-shadow" fx1-drop-shadow-radius="0/0")",
         "attribute fx1-drop-shadow-radius too big: nan (max 1000.000000)"},
    };
    for (const auto& [effects, message] : refused)
    {
        NewRoot();
        ASSERT_FALSE(Build(Panel(effects))) << effects;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }

    NewRoot();
    ASSERT_TRUE(Build(Panel(""))) << Error();
    const juce::Image plain = Snapshot();
    for (const char* radius : {"6", "1000"})
    {
        SCOPED_TRACE(radius);
        NewRoot();
        const std::string effects =
            std::string(R"(fx1="drop-shadow" fx1-drop-shadow-offset="0,4" fx1-drop-shadow-radius=")") + radius + "\"";
        ASSERT_TRUE(Build(Panel(effects))) << Error();
        const juce::Image shadowed = Snapshot();
        EXPECT_EQ(shadowed.getPixelAt(150, 110), plain.getPixelAt(150, 110)) << "the panel itself";
        EXPECT_NE(shadowed.getPixelAt(150, 122), plain.getPixelAt(150, 122)) << "just below the panel";
    }
}
} // namespace
