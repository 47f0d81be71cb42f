#include "graphics/ComponentFX.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/ADrawable.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::BasicShared;
using DeclarativeUI::SmartComponent;
namespace XMLUtils = DeclarativeUI::XMLUtils;

namespace
{
bool ReadBool(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode, bool inDefault,
              const BasicShared& inContext)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inStyleNode);
    return attribute == nullptr ? inDefault
                                : GetBoolAttributeWithConstants(attribute, XmlName(inNode), inContext.mDoubleConstants);
}

// One stack blur pass along rows (inHorizontal) or columns of a single-channel
// mask: each value becomes the mean of its neighbours within inRadius weighted
// 1, 2, ..., inRadius + 1, ..., 2, 1, with one division by (inRadius + 1)^2.
// Beyond the ends of a line its end values repeat.
void StackBlurPass(juce::Image::BitmapData& ioPixels, int inRadius, bool inHorizontal)
{
    const int lines = inHorizontal ? ioPixels.height : ioPixels.width;
    const int length = inHorizontal ? ioPixels.width : ioPixels.height;
    if (length <= 0)
        return;
    std::vector<int> source(static_cast<std::size_t>(length));
    const int divisor = (inRadius + 1) * (inRadius + 1);
    for (int line = 0; line < lines; ++line)
    {
        const auto at = [&](int i) -> juce::uint8* {
            return inHorizontal ? ioPixels.getPixelPointer(i, line) : ioPixels.getPixelPointer(line, i);
        };
        for (int i = 0; i < length; ++i)
            source[static_cast<std::size_t>(i)] = *at(i);
        const auto value = [&](int i) { return source[static_cast<std::size_t>(std::clamp(i, 0, length - 1))]; };
        // The weighted sum at i, the values that gain weight when it moves to
        // i + 1 (i + 1 .. i + R + 1) and those that lose it (i - R .. i).
        int sum = 0;
        int rising = 0;
        int falling = 0;
        for (int k = -inRadius; k <= inRadius; ++k)
            sum += (inRadius + 1 - std::abs(k)) * value(k);
        for (int k = 1; k <= inRadius + 1; ++k)
            rising += value(k);
        for (int k = -inRadius; k <= 0; ++k)
            falling += value(k);
        for (int i = 0; i < length; ++i)
        {
            *at(i) = static_cast<juce::uint8>(sum / divisor);
            sum += rising - falling;
            rising += value(i + inRadius + 2) - value(i + 1);
            falling += value(i + 1) - value(i - inRadius);
        }
    }
}

void BlurMask(juce::Image& ioMask, int inRadius)
{
    const int radius = std::clamp(inRadius, 2, 254);
    juce::Image::BitmapData pixels(ioMask, juce::Image::BitmapData::readWrite);
    StackBlurPass(pixels, radius, true);
    StackBlurPass(pixels, radius, false);
}

// The widest blur a shadow may ask for, in pixels at scale 1. Real shadows
// are a few to a few tens of pixels; the painted area, its cached image and
// the blur mask grow with the square of the radius. A mistyped radius of
// 50000 on a 100 x 20 widget asks for a 40 GB image: the allocation fails,
// the render writes through the missing pixels and the editor crashes as it
// opens; 20000 blurs gigabytes for minutes on the UI thread. Such a radius is
// refused when the file is read, by its attribute's name.
constexpr float kMaxShadowRadius = 1000.0f;
// The largest radius at the display scale: the reader's largest at a zoom of
// 400 %. A radius set in code, or a larger zoom, is held there, so that the
// blur mask stays bounded and no conversion to int leaves its range.
constexpr float kMaxScaledShadowRadius = 4.0f * kMaxShadowRadius;
// The largest offset at the display scale: far beyond any screen (a shadow
// moved that far shows nothing either way), small enough that the bounds'
// sums stay inside the int range whatever the scale.
constexpr float kMaxScaledShadowOffset = 1048576.0f;
// The largest cached image, in pixels (128 MB of ARGB, about an 8K screen).
constexpr std::int64_t kMaxCachedPixels = std::int64_t{1} << 25;

// inValue x inScale held within +-inLimit (NaN counts as 0): converted to int
// as it is, a value out of range is undefined behaviour.
float ScaledWithin(float inValue, float inScale, float inLimit)
{
    const float scaled = inValue * inScale;
    return std::isnan(scaled) ? 0.0f : std::clamp(scaled, -inLimit, inLimit);
}

int ScaledOffset(int inOffset, float inScale)
{
    return static_cast<int>(ScaledWithin(static_cast<float>(inOffset), inScale, kMaxScaledShadowOffset));
}

struct ScaledShadow
{
    juce::Colour mColour;
    int mRadius = 0;
    juce::Point<int> mOffset;
};

std::optional<ScaledShadow> Scale(const ShadowEffect& inEffect, float inScale)
{
    if (!inEffect.mEnabled || inEffect.mColour.getAlpha() == 0)
        return std::nullopt;
    const int radius = static_cast<int>(ScaledWithin(inEffect.mRadius, inScale, kMaxScaledShadowRadius));
    if (radius < 1)
        return std::nullopt;
    return ScaledShadow{inEffect.mColour,
                        radius,
                        {ScaledOffset(inEffect.mOffset.x, inScale), ScaledOffset(inEffect.mOffset.y, inScale)}};
}

// The blurred mask of the shape (outer) or of its outside (inner), clipped so
// that an outer shadow never shows under its shape and an inner one never
// outside it.
void RenderPathShadow(juce::Graphics& ioGraphics, const juce::Path& inPath, const ScaledShadow& inShadow, bool inInner)
{
    const juce::Rectangle<int> box = inPath.getBounds().getSmallestIntegerContainer();
    juce::Rectangle<int> area = box.translated(inShadow.mOffset.x, inShadow.mOffset.y)
                                    .expanded(inShadow.mRadius + 1)
                                    .getIntersection(ioGraphics.getClipBounds().expanded(inShadow.mRadius + 1));
    if (inInner && !box.isEmpty())
        area = area.getUnion(box);
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;
    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics maskGraphics(mask);
        maskGraphics.setColour(juce::Colours::white);
        juce::Path shape(inPath);
        shape.applyTransform(juce::AffineTransform::translation(static_cast<float>(inShadow.mOffset.x - area.getX()),
                                                                static_cast<float>(inShadow.mOffset.y - area.getY())));
        if (inInner)
        {
            shape.addRectangle(mask.getBounds().toFloat());
            shape.setUsingNonZeroWinding(false);
        }
        maskGraphics.fillPath(shape);
    }
    BlurMask(mask, inShadow.mRadius);
    juce::Graphics::ScopedSaveState state(ioGraphics);
    ioGraphics.setColour(inShadow.mColour);
    if (inInner)
        ioGraphics.reduceClipRegion(inPath);
    else
    {
        juce::Path outside(inPath);
        outside.addRectangle(area.toFloat());
        outside.setUsingNonZeroWinding(false);
        ioGraphics.reduceClipRegion(outside);
    }
    ioGraphics.drawImageAt(mask, area.getX(), area.getY(), true);
}

// Alpha a * inWeight of the shadow colour, rounded, at most 255.
juce::Colour WithWeightedAlpha(juce::Colour inColour, double inWeight)
{
    const double alpha = std::round(static_cast<double>(inColour.getAlpha()) * inWeight);
    return inColour.withAlpha(static_cast<juce::uint8>(std::clamp(alpha, 0.0, 255.0)));
}

// A rectangle with its width and height held at 0 or more.
juce::Rectangle<float> NotBelowZero(juce::Rectangle<float> inRectangle)
{
    return inRectangle.withSize(std::max(0.0f, inRectangle.getWidth()), std::max(0.0f, inRectangle.getHeight()));
}

// The rectangle grown by inDelta on every side (shrunk for a negative one),
// its size not below 0.
juce::Rectangle<float> Grown(juce::Rectangle<float> inRectangle, float inDelta)
{
    return NotBelowZero({inRectangle.getX() - inDelta, inRectangle.getY() - inDelta,
                         inRectangle.getWidth() + 2.0f * inDelta, inRectangle.getHeight() + 2.0f * inDelta});
}

// One band of the gradient frame: the gradient runs between two points given
// as fractions of the band (signed sizes included); the band is filled as the
// same rectangle with positive sizes.
void FillBand(juce::Graphics& ioGraphics, juce::Rectangle<float> inBand, juce::ColourGradient inGradient, bool inRadial,
              juce::Point<float> inStart, juce::Point<float> inEnd)
{
    const auto at = [&](juce::Point<float> inFraction) {
        return juce::Point<float>(inBand.getX() + inFraction.x * inBand.getWidth(),
                                  inBand.getY() + inFraction.y * inBand.getHeight());
    };
    inGradient.point1 = at(inStart);
    inGradient.point2 = at(inEnd);
    inGradient.isRadial = inRadial;
    ioGraphics.setGradientFill(inGradient);
    // The rectangle between two corners has positive sizes whichever way round.
    ioGraphics.fillRect(juce::Rectangle<float>(inBand.getPosition(), inBand.getBottomRight()));
}

// The gradient frame around (outer) or along the inside (inner) of a
// rectangle: no blur, the falloff is a quadratic alpha ramp over 1.5 R.
void RenderRectangleShadow(juce::Graphics& ioGraphics, juce::Rectangle<float> inRect, const ScaledShadow& inShadow,
                           bool inInner)
{
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    const float radius = static_cast<float>(inShadow.mRadius);
    const float s = inInner ? -radius : radius;
    const float e = 1.5f * s;
    juce::ColourGradient gradient(inShadow.mColour, 0.0f, 0.0f, inShadow.mColour.withAlpha(static_cast<juce::uint8>(0)),
                                  0.0f, 0.0f, false);
    for (int step = 0; step < 10; ++step)
    {
        const double i = 0.05 + 0.1 * step;
        gradient.addColour(1.0 - i, WithWeightedAlpha(inShadow.mColour, i * i));
    }
    const juce::Rectangle<float> area =
        Grown(inRect, -s / 2.0f)
            .translated(static_cast<float>(inShadow.mOffset.x), static_cast<float>(inShadow.mOffset.y));
    juce::Rectangle<float> r = Grown(area, e);
    const juce::Rectangle<int> rounded = inRect.toNearestInt();
    if (inInner)
        ioGraphics.reduceClipRegion(rounded);
    else
        ioGraphics.excludeClipRegion(rounded);

    // The frame's rows: top and bottom bands with their corners, then the
    // left and right bands of the rows between them.
    const auto cutRow = [&](juce::Rectangle<float> inRow, bool inTop) {
        juce::Rectangle<float> row = inRow;
        const juce::Rectangle<float> left = row.removeFromLeft(std::min(row.getWidth(), e));
        const juce::Rectangle<float> right = row.removeFromRight(std::min(row.getWidth(), e));
        const float edge = inTop ? 1.0f : 0.0f;
        const float far = inTop ? 0.0f : 1.0f;
        FillBand(ioGraphics, left, gradient, true, {1.0f, edge}, {0.0f, edge});
        FillBand(ioGraphics, right, gradient, true, {0.0f, edge}, {1.0f, edge});
        FillBand(ioGraphics, row, gradient, false, {0.0f, edge}, {0.0f, far});
    };
    cutRow(r.removeFromTop(std::min(r.getHeight(), e)), true);
    cutRow(r.removeFromBottom(std::min(r.getHeight(), e)), false);
    const juce::Rectangle<float> left = r.removeFromLeft(std::min(r.getWidth(), e));
    const juce::Rectangle<float> right = r.removeFromRight(std::min(r.getWidth(), e));
    FillBand(ioGraphics, left, gradient, false, {1.0f, 0.0f}, {0.0f, 0.0f});
    FillBand(ioGraphics, right, gradient, false, {0.0f, 0.0f}, {1.0f, 0.0f});

    ioGraphics.setColour(inShadow.mColour);
    if (inInner)
    {
        ioGraphics.excludeClipRegion(r.toNearestInt());
        ioGraphics.fillRect(inRect);
    }
    else
        ioGraphics.fillRect(area);
}

// A radial gradient around (outer) or inside (inner) an ellipse.
void RenderEllipseShadow(juce::Graphics& ioGraphics, juce::Rectangle<float> inRect, const ScaledShadow& inShadow,
                         bool inInner)
{
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    const float radius = static_cast<float>(inShadow.mRadius);
    const float s = inInner ? -radius : radius;
    const juce::Rectangle<float> area =
        Grown(inRect, -s / 2.0f)
            .translated(static_cast<float>(inShadow.mOffset.x), static_cast<float>(inShadow.mOffset.y));
    const juce::Rectangle<float> big = Grown(area, 1.5f * s);
    const juce::Rectangle<float> g = inInner ? area : big;
    // The gradient's stops divide by g's width: an empty g (never reached by
    // a positive rectangle and a radius of a pixel or more) draws nothing
    // rather than stops at NaN.
    if (g.getWidth() <= 0.0f || g.getHeight() <= 0.0f)
        return;
    const juce::Colour full = inShadow.mColour;
    const juce::Colour none = inShadow.mColour.withAlpha(static_cast<juce::uint8>(0));
    juce::ColourGradient gradient(inInner ? none : full, g.getCentre(), inInner ? full : none,
                                  {g.getCentreX(), g.getBottom()}, true);
    const double k = g.getWidth() > 0.0f ? 3.0 * radius / static_cast<double>(g.getWidth()) : 1.0;
    for (int step = 0; step < 10; ++step)
    {
        const double i = 0.05 + 0.1 * step;
        gradient.addColour(std::max(0.0, 1.0 - i * k), WithWeightedAlpha(full, inInner ? 1.0 - i * i : i * i));
    }
    gradient.addColour(std::max(0.0, 1.0 - k), inInner ? none : full);
    juce::Path ellipse;
    ellipse.addEllipse(inRect);
    if (inInner)
        ioGraphics.reduceClipRegion(ellipse);
    else
    {
        juce::Path outside(ellipse);
        outside.addRectangle(big);
        outside.setUsingNonZeroWinding(false);
        ioGraphics.reduceClipRegion(outside);
    }
    ioGraphics.setGradientFill(gradient);
    ioGraphics.fillRect(inInner ? inRect : big);
}

// An offset is "x,y", each an expression truncated toward zero; a value no
// int holds (NaN, out of range) is refused by its attribute's name rather
// than converted to whatever the processor makes of it.
juce::Point<int> ReadOffset(const std::string& inName, const std::string& inText, const BasicShared& inContext)
{
    std::vector<std::string_view> pieces;
    SplitStringViews(inText, pieces, ",");
    if (pieces.size() != 2)
        KYV_THROW("[ShadowEffect] wrong offset declaration, expecting \"x,y\", but using \"", inText, "\".");
    const auto read = [&](std::string_view inPiece) {
        return DeclarativeUI::TruncateToInt(inName,
                                            ArithmeticExpression::Evaluate(inPiece, inContext.mDoubleConstants));
    };
    return {read(pieces[0]), read(pieces[1])};
}

// The radius up to kMaxShadowRadius; a NaN, which passes any comparison with
// the maximum, is refused with the same message.
float ReadRadius(const std::string& inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                 const BasicShared& inContext)
{
    const float radius = XMLUtils::GetAttributeWithMax<float>(inName, inNode, inStyleNode, 0.0f,
                                                              inContext.mDoubleConstants, kMaxShadowRadius);
    if (std::isnan(radius))
        KYV_THROW("attribute ", inName, " too big: nan (max ",
                  DeclarativeUI::AttributeNumber<float>::Format(kMaxShadowRadius), ")");
    return radius;
}

float OwnerScale(const SmartComponent& inOwner)
{
    return inOwner.GetRenderScale();
}
} // namespace

// -- ShadowEffect ---------------------------------------------------------------

void ShadowEffect::ReadFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                               const BasicShared& inContext, std::string_view inPrefix)
{
    const std::string prefix = std::string(inPrefix) + "shadow";
    ioEffect.mEnabled = ReadBool(prefix, inNode, inStyleNode, false, inContext);
    if (const XmlAttribute* colour = XMLUtils::GetAttribute(prefix + "-color", inNode, inStyleNode))
        ioEffect.mColour = AColour::ColourFromAttribute(colour, inContext);
    if (XMLUtils::GetAttribute(prefix + "-radius", inNode, inStyleNode) != nullptr)
        ioEffect.mRadius = ReadRadius(prefix + "-radius", inNode, inStyleNode, inContext);
    if (const XmlAttribute* offset = XMLUtils::GetAttribute(prefix + "-offset", inNode, inStyleNode))
    {
        const std::string text = inContext.ExpandBase(std::string(XmlValue(offset)));
        if (!text.empty())
            ioEffect.mOffset = ReadOffset(prefix + "-offset", text, inContext);
    }
}

void ShadowEffect::CreateDropFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                                     const BasicShared& inContext, std::string_view inPrefix)
{
    ReadFromXml(ioEffect, inNode, inStyleNode, inContext, std::string(inPrefix) + "drop-");
}

void ShadowEffect::CreateInnerFromXml(ShadowEffect& ioEffect, const XmlNode* inNode, const XmlNode* inStyleNode,
                                      const BasicShared& inContext, std::string_view inPrefix)
{
    ReadFromXml(ioEffect, inNode, inStyleNode, inContext, std::string(inPrefix) + "inner-");
}

// The one test of the drawing operations, for a caller that skips its own
// work for a shadow that will not show: a caller that cast the scaled radius
// itself would take a NaN or an out-of-range one, undefined as an int, and
// could skip a shadow that the renderer draws.
bool ShadowEffect::IsDrawnAt(float inScale) const
{
    return Scale(*this, inScale).has_value();
}

void ShadowEffect::DrawForPath(const ShadowEffect& inEffect, juce::Graphics& ioGraphics, const juce::Path& inPath,
                               float inScale)
{
    const auto shadow = Scale(inEffect, inScale);
    if (shadow && !inPath.isEmpty())
        RenderPathShadow(ioGraphics, inPath, *shadow, inEffect.mInner);
}

void ShadowEffect::DrawForRectangle(const ShadowEffect& inEffect, juce::Graphics& ioGraphics,
                                    juce::Rectangle<float> inRectangle, float inScale)
{
    const auto shadow = Scale(inEffect, inScale);
    if (shadow && inRectangle.getWidth() > 0 && inRectangle.getHeight() > 0)
        RenderRectangleShadow(ioGraphics, inRectangle, *shadow, inEffect.mInner);
}

void ShadowEffect::DrawForEllipse(const ShadowEffect& inEffect, juce::Graphics& ioGraphics,
                                  juce::Rectangle<float> inBounds, float inScale)
{
    const auto shadow = Scale(inEffect, inScale);
    if (shadow && inBounds.getWidth() > 0 && inBounds.getHeight() > 0)
        RenderEllipseShadow(ioGraphics, inBounds, *shadow, inEffect.mInner);
}

// -- IComponentFX ---------------------------------------------------------------

IComponentFX::IComponentFX(SmartComponent& inOwner, int inLayer) : mOwner(inOwner), mLayer(inLayer)
{
    mOwner.addComponentListener(this);
}

IComponentFX::~IComponentFX()
{
    mOwner.removeComponentListener(this);
}

void IComponentFX::SetEnabled(bool inEnabled)
{
    if (inEnabled != mEnabled && inEnabled)
        DropCache();
    mEnabled = inEnabled;
}

void IComponentFX::SetUseCache(bool inUseCache)
{
    mUseCache = inUseCache;
    DropCache();
}

void IComponentFX::Paint(juce::Graphics& ioGraphics, juce::Rectangle<int> inArea)
{
    if (!mEnabled)
        return;
    if (!mUseCache)
    {
        Render(ioGraphics, inArea);
        return;
    }
    // inArea is the owner's painted area: the union of its own box and the
    // boxes of all its effects. An effect's box only moves with its offset,
    // but the union then stretches from the owner to it, so a far offset (as
    // a large radius or a large owner) can make the area larger than any
    // cache should be. Such an area is drawn each time within the clip: an
    // image of its size may fail to allocate, and the render would then write
    // through its missing pixels.
    if (static_cast<std::int64_t>(inArea.getWidth()) * inArea.getHeight() > kMaxCachedPixels)
    {
        mCachedImage = {};
        Render(ioGraphics, inArea);
        return;
    }
    // An empty painted area has no pixels to cache: the toolkit makes no
    // image of zero size, and nothing would show.
    if (!mCachedImage.isValid() && !inArea.isEmpty())
    {
        mCachedImage = juce::Image(juce::Image::ARGB, inArea.getWidth(), inArea.getHeight(), true);
        juce::Graphics imageGraphics(mCachedImage);
        imageGraphics.setOrigin(-inArea.getPosition());
        Render(imageGraphics, inArea);
    }
    if (mCachedImage.isValid())
        ioGraphics.drawImageAt(mCachedImage, inArea.getX(), inArea.getY());
}

void IComponentFX::componentMovedOrResized(juce::Component&, bool inWasMoved, bool inWasResized)
{
    if ((inWasMoved || inWasResized) && mUseCache)
        DropCache();
}

// -- The three kinds --------------------------------------------------------------

namespace
{
// The owner's outer or inner shape: with the approximation allowed, a plain
// rectangle or ellipse of its drawable takes the gradient renderers (no blur);
// any other shape, or one a widget draws its own way, the blurred mask.
void RenderShape(juce::Graphics& ioGraphics, const SmartComponent& inOwner, bool inInnerShape,
                 const ShadowEffect& inShadow, float inScale, bool inAllowApproximation)
{
    const juce::Path path = inOwner.GetEffectShape(inInnerShape);
    if (inAllowApproximation)
    {
        const ADrawable& drawable = inOwner.GetCurrentDrawable();
        const DrawableShape shape = inInnerShape ? drawable.GetInnerShape() : drawable.GetShape();
        if (shape.mKind != DrawableShape::kPath && shape.ToPath() == path)
        {
            if (shape.mKind == DrawableShape::kRectangle)
                ShadowEffect::DrawForRectangle(inShadow, ioGraphics, shape.mBounds, inScale);
            else
                ShadowEffect::DrawForEllipse(inShadow, ioGraphics, shape.mBounds, inScale);
            return;
        }
    }
    ShadowEffect::DrawForPath(inShadow, ioGraphics, path, inScale);
}
} // namespace

ComponentDropShadow::ComponentDropShadow(SmartComponent& inOwner, const ShadowEffect& inShadow)
    : IComponentFX(inOwner, 0), mShadow(inShadow)
{
}

juce::Rectangle<int> ComponentDropShadow::GetEffectBounds() const
{
    const float scale = OwnerScale(mOwner);
    // Rounded, while the shadow is drawn with the radius cut to whole pixels:
    // the box is never narrower than what is drawn in it.
    const int r = juce::roundToInt(ScaledWithin(mShadow.mRadius, scale, kMaxScaledShadowRadius));
    const juce::Rectangle<int> bounds = mOwner.getBounds();
    return {bounds.getX() + ScaledOffset(mShadow.mOffset.x, scale) - r,
            bounds.getY() + ScaledOffset(mShadow.mOffset.y, scale) - r, std::max(0, bounds.getWidth() + 2 * r),
            std::max(0, bounds.getHeight() + 2 * r)};
}

void ComponentDropShadow::Render(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    RenderShape(ioGraphics, mOwner, false, mShadow, OwnerScale(mOwner), mAllowApproximation);
}

void ComponentDropShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = dynamic_cast<ComponentDropShadow*>(&ioTarget))
    {
        target->mShadow = mShadow;
        target->mAllowApproximation = mAllowApproximation;
    }
    else
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    "Trying to copy an ComponentDropShadow into a component FX that is not a ComponentDropShadow.");
}

ComponentInnerShadow::ComponentInnerShadow(SmartComponent& inOwner, const ShadowEffect& inShadow, bool inOverChildren)
    : IComponentFX(inOwner, 1 + (inOverChildren ? 1 : 0)), mShadow(inShadow)
{
}

juce::Rectangle<int> ComponentInnerShadow::GetEffectBounds() const
{
    return mOwner.getBounds();
}

void ComponentInnerShadow::Render(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    RenderShape(ioGraphics, mOwner, true, mShadow, OwnerScale(mOwner), mAllowApproximation);
}

void ComponentInnerShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = dynamic_cast<ComponentInnerShadow*>(&ioTarget))
    {
        target->mShadow = mShadow;
        target->mAllowApproximation = mAllowApproximation;
    }
    else
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    "Trying to copy an ComponentInnerShadow into a component FX that is not a ComponentInnerShadow.");
}

ComponentDualInnerShadow::ComponentDualInnerShadow(SmartComponent& inOwner, const ShadowEffect& inShadow,
                                                   bool inOverChildren)
    : IComponentFX(inOwner, 1 + (inOverChildren ? 1 : 0)), mInnerShadow(inShadow)
{
    mRimShadow.mEnabled = true;
    mRimShadow.mColour = inShadow.mColour;
    mRimShadow.mRadius = inShadow.mRadius;
    mRimShadow.mOffset = inShadow.mOffset;
}

std::string_view ComponentDualInnerShadow::GetName() const
{
    static const std::string name = std::string("dual-") + "inner-" + "shadow";
    return name;
}

juce::Rectangle<int> ComponentDualInnerShadow::GetEffectBounds() const
{
    return mOwner.getBounds();
}

void ComponentDualInnerShadow::Render(juce::Graphics& ioGraphics, juce::Rectangle<int>)
{
    const float scale = OwnerScale(mOwner);
    RenderShape(ioGraphics, mOwner, false, mInnerShadow, scale, mAllowApproximation);
    RenderShape(ioGraphics, mOwner, true, mRimShadow, scale, mAllowApproximation);
}

void ComponentDualInnerShadow::CopyToImpl(IComponentFX& ioTarget) const
{
    if (auto* target = dynamic_cast<ComponentDualInnerShadow*>(&ioTarget))
    {
        target->mRimShadow = mRimShadow;
        target->mInnerShadow = mInnerShadow;
        target->mAllowApproximation = mAllowApproximation;
    }
    else
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    "Trying to copy an ComponentDualInnerShadow into a component FX that is not a "
                    "ComponentDualInnerShadow.");
}

// -- The stack ----------------------------------------------------------------------

std::unique_ptr<ComponentFXList> ComponentFXStack::Create(SmartComponent& inOwner, const XmlNode* inNode,
                                                          const XmlNode* inStyleNode, const BasicShared& inContext)
{
    const auto typeOf = [&](int inNumber) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute("fx" + std::to_string(inNumber), inNode, inStyleNode);
        return attribute == nullptr ? std::string() : inContext.ExpandBase(std::string(XmlValue(attribute)));
    };
    int number = 1;
    std::string type = typeOf(number);
    if (type.empty())
        return nullptr;
    auto list = std::make_unique<ComponentFXList>();
    while (!type.empty())
    {
        const std::string prefix = "fx" + std::to_string(number) + "-";
        std::unique_ptr<IComponentFX> effect;
        if (type == "drop-shadow")
            effect = CreateDropShadow(inOwner, prefix, inNode, inStyleNode, inContext);
        else if (type == "inner-shadow")
            effect = CreateInnerShadow(inOwner, prefix, inNode, inStyleNode, inContext);
        else if (type == std::string("dual-") + "inner-shadow")
            effect = CreateDualInnerShadow(inOwner, prefix, inNode, inStyleNode, inContext);
        else
            KYV_THROW("[ComponentFXStack] Unknown fx type : ", type);
        if (!effect)
            KYV_THROW("[ComponentFXStack] Error when creating fx : ", type);
        effect->SetUseCache(ReadBool(prefix + "use-cache", inNode, inStyleNode, true, inContext));
        effect->SetEnabled(ReadBool(prefix + "on", inNode, inStyleNode, true, inContext));
        list->push_back(std::move(effect));
        ++number;
        type = typeOf(number);
    }
    return list;
}

namespace
{
// The shadow of an inner or dual inner effect, read under prefix + kind, with
// its over-children and approximation switches.
struct InnerSettings
{
    ShadowEffect shadow;
    bool overChildren = false;
    bool allowApproximation = true;
};
InnerSettings ReadInner(const std::string& inPrefix, const std::string& inKind, const XmlNode* inNode,
                        const XmlNode* inStyleNode, const BasicShared& inContext)
{
    InnerSettings settings;
    settings.shadow.mEnabled = true;
    settings.shadow.mInner = true;
    ShadowEffect::ReadFromXml(settings.shadow, inNode, inStyleNode, inContext, inPrefix + inKind);
    // A stacked effect is switched by fxN-on; the shadow's own switch is for slider views.
    settings.shadow.mEnabled = true;
    settings.overChildren = ReadBool(inPrefix + inKind + "shadow-over-children", inNode, inStyleNode, false, inContext);
    settings.allowApproximation =
        ReadBool(inPrefix + inKind + "shadow-allow-approximation", inNode, inStyleNode, true, inContext);
    return settings;
}
} // namespace

std::unique_ptr<IComponentFX> ComponentFXStack::CreateDropShadow(SmartComponent& inOwner, const std::string& inPrefix,
                                                                 const XmlNode* inNode, const XmlNode* inStyleNode,
                                                                 const BasicShared& inContext)
{
    ShadowEffect shadow;
    shadow.mEnabled = true;
    ShadowEffect::CreateDropFromXml(shadow, inNode, inStyleNode, inContext, inPrefix);
    shadow.mEnabled = true;
    auto drop = std::make_unique<ComponentDropShadow>(inOwner, shadow);
    drop->mAllowApproximation =
        ReadBool(inPrefix + "drop-shadow-allow-approximation", inNode, inStyleNode, true, inContext);
    return drop;
}

std::unique_ptr<IComponentFX> ComponentFXStack::CreateInnerShadow(SmartComponent& inOwner, const std::string& inPrefix,
                                                                  const XmlNode* inNode, const XmlNode* inStyleNode,
                                                                  const BasicShared& inContext)
{
    const InnerSettings settings = ReadInner(inPrefix, "inner-", inNode, inStyleNode, inContext);
    auto made = std::make_unique<ComponentInnerShadow>(inOwner, settings.shadow, settings.overChildren);
    made->mAllowApproximation = settings.allowApproximation;
    return made;
}

std::unique_ptr<IComponentFX> ComponentFXStack::CreateDualInnerShadow(SmartComponent& inOwner,
                                                                      const std::string& inPrefix,
                                                                      const XmlNode* inNode, const XmlNode* inStyleNode,
                                                                      const BasicShared& inContext)
{
    const InnerSettings settings = ReadInner(inPrefix, std::string("dual-") + "inner-", inNode, inStyleNode, inContext);
    auto made = std::make_unique<ComponentDualInnerShadow>(inOwner, settings.shadow, settings.overChildren);
    made->mAllowApproximation = settings.allowApproximation;
    return made;
}

void ComponentFXStack::ReadStateColour(StateColour& ioColour, const std::string& inName, const XmlNode* inNode,
                                       const XmlNode* inStyleNode, const BasicShared& inContext,
                                       juce::Component* inOwner)
{
    if (const XmlAttribute* normal = XMLUtils::GetAttribute(inName, inNode, inStyleNode))
        ioColour.mNormal = AColour::ColourFromAttribute(normal, inContext);
    const XmlAttribute* hover = XMLUtils::GetAttribute("hover-" + inName, inNode, inStyleNode);
    ioColour.mHasHover = hover != nullptr;
    if (hover != nullptr)
        ioColour.mHover = AColour::ColourFromAttribute(hover, inContext);
    const XmlAttribute* disabled = XMLUtils::GetAttribute("disable-" + inName, inNode, inStyleNode);
    ioColour.mHasDisabled = disabled != nullptr;
    if (disabled != nullptr)
        ioColour.mDisabled = AColour::ColourFromAttribute(disabled, inContext);
    ioColour.mOwner = inOwner;
}

void ComponentFXStack::CopyTo(const ComponentFXList& inSource, SmartComponent& inTarget,
                              std::unique_ptr<ComponentFXList>& ioTargetList)
{
    if (!ioTargetList)
        ioTargetList = std::make_unique<ComponentFXList>();
    for (const auto& source : inSource)
    {
        std::unique_ptr<IComponentFX> copy;
        const std::string_view name = source->GetName();
        ShadowEffect shadow;
        shadow.mEnabled = true;
        if (name == "drop-shadow")
            copy = std::make_unique<ComponentDropShadow>(inTarget, shadow);
        else if (name == "inner-shadow")
        {
            shadow.mInner = true;
            copy = std::make_unique<ComponentInnerShadow>(inTarget, shadow, false);
        }
        else if (name == std::string("dual-") + "inner-shadow")
        {
            shadow.mInner = true;
            copy = std::make_unique<ComponentDualInnerShadow>(inTarget, shadow, false);
        }
        else
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "Trying to copy unknown FX type :", name,
                        ". Maybe you forgot to add it to the ComponentFXStack::CopyTo() method.");
            continue;
        }
        copy->mLayer = source->mLayer;
        copy->mUseCache = source->mUseCache;
        copy->mEnabled = source->mEnabled;
        copy->DropCache();
        source->CopyToImpl(*copy);
        ioTargetList->push_back(std::move(copy));
    }
}

juce::Rectangle<int> ComponentFXStack::GetPaintedBounds(const SmartComponent& inOwner, const ComponentFXList* inList)
{
    juce::Rectangle<int> bounds = inOwner.getBounds();
    if (inList != nullptr)
        for (const auto& effect : *inList)
            bounds = bounds.getUnion(effect->GetEffectBounds());
    return bounds;
}

void ComponentFXStack::PaintLayer(const ComponentFXList* inList, int inLayer, juce::Graphics& ioGraphics,
                                  juce::Rectangle<int> inArea)
{
    if (inList == nullptr)
        return;
    for (const auto& effect : *inList)
        if (effect->GetLayer() == inLayer)
            effect->Paint(ioGraphics, inArea);
}

} // namespace Vorlake::JuceVorlakeLib
