/*
 * Turns a list of XML points into an outline that follows the component's size. Loading converts
 * the points into a path in fractions of the component's size at that moment, and each layout
 * scales that path up to the current size. Shape queries, effect outlines and painting then all
 * read the scaled path, so it must be rebuilt by a layout before they can reflect a new size.
 * Closed outlines act as a clip for painting, while open ones exist only as a stroke.
 */
#include "widgets/sequencer/CustomShapedComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <cfloat>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

CustomShapedComponent::CustomShapedComponent(const std::string& inName, std::vector<juce::Point<float>> inPoints,
                                             bool inClosed)
    : SmartComponent(inName), mPoints(std::move(inPoints)), mClosed(inClosed)
{
}

CustomShapedComponent::~CustomShapedComponent() = default;

std::unique_ptr<SmartComponent> CustomShapedComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    const bool closed = r.Bool("closed-shape", true);
    std::vector<juce::Point<float>> points;
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, shared, "point",
        [&](const XmlNode& inPoint) {
            const float x = XMLUtils::GetRequiredAttributeWithMax<float>("x", &inPoint, nullptr,
                                                                         shared.mDoubleConstants, inName, FLT_MAX);
            const float y = XMLUtils::GetRequiredAttributeWithMax<float>("y", &inPoint, nullptr,
                                                                         shared.mDoubleConstants, inName, FLT_MAX);
            points.emplace_back(x, y);
        },
        0);
    // The minimum depends on the closed flag, which is why that is read before the points. Later
    // code relies on this check: it takes the first point without testing for an empty list.
    if (points.size() < 2 || (closed && points.size() < 3))
        KYV_THROW("CustomShapedComponent ", inName, " needs at least 2 points to be drawn, 3 points if closed");
    auto component = std::make_unique<CustomShapedComponent>(inName, std::move(points), closed);
    component->ReadAttributes(inNode, shared);
    return component;
}

void CustomShapedComponent::ReadAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const SliderReading::Reader r(inNode, ioShared);
    // Caps only matter where a line has ends, so on a closed shape the attribute is not read at
    // all and an invalid value there does not throw.
    if (!mClosed)
    {
        const std::string cap = r.Text("end-cap-style", "");
        if (cap.empty() || cap == "butt")
            mEndCap = kButt;
        else if (cap == "square")
            mEndCap = kSquare;
        else if (cap == "rounded")
            mEndCap = kRounded;
        else
            KYV_THROW("CustomShapedComponent ", getName().toStdString(), " has invalid end-cap-style : ", cap);
    }
    mCubicCorners = r.Bool("cubic-rounded-corners", false);
}

// Rounds the corner C between its previous point P and next point N. The curve starts r away from
// C on the side toward P and ends r away on the side toward N, with both control points 0.45 r
// from C. The eight cases are the four directions a right angle can open, each walked both ways.
// With C (0, 0), P (0, 100), N (100, 0) and r 10, the first case gives start (0, 10), controls (0,
// 4.5) and (4.5, 0), end (10, 0).
CustomShapedComponent::Corner CustomShapedComponent::ComputeCubicCorner(juce::Point<float> C, juce::Point<float> P,
                                                                        juce::Point<float> N, float r)
{
    const float k = 0.45f * r;
    if (C.y < P.y && C.x < N.x)
        return {{C.x, C.y + r}, {C.x, C.y + k}, {C.x + k, C.y}, {C.x + r, C.y}};
    if (C.y < N.y && C.x < P.x)
        return {{C.x + r, C.y}, {C.x + k, C.y}, {C.x, C.y + k}, {C.x, C.y + r}};
    if (C.y < N.y && C.x > P.x)
        return {{C.x - r, C.y}, {C.x - k, C.y}, {C.x, C.y + k}, {C.x, C.y + r}};
    if (C.y < P.y && C.x > N.x)
        return {{C.x, C.y + r}, {C.x, C.y + k}, {C.x - k, C.y}, {C.x - r, C.y}};
    if (C.y > P.y && C.x > N.x)
        return {{C.x, C.y - r}, {C.x, C.y - k}, {C.x - k, C.y}, {C.x - r, C.y}};
    if (C.y > N.y && C.x > P.x)
        return {{C.x - r, C.y}, {C.x - k, C.y}, {C.x, C.y - k}, {C.x, C.y - r}};
    if (C.y > N.y && C.x < P.x)
        return {{C.x + r, C.y}, {C.x + k, C.y}, {C.x, C.y - k}, {C.x, C.y - r}};
    if (C.y > P.y && C.x < N.x)
        return {{C.x, C.y - r}, {C.x, C.y - k}, {C.x + k, C.y}, {C.x + r, C.y}};
    // A diagonal or repeated corner cannot be rounded this way: kept sharp
    // rather than pulled through the origin.
    return {C, C, C, C};
}

void CustomShapedComponent::UpdateAfterChildrenLoading()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // The points are divided by this size below, so without an area no unit path can be built.
    if (w <= 0.0f || h <= 0.0f)
        return;
    mUnitPath.clear();
    const float r = GetCurrentDrawable().GetRoundedCornersSize();
    // The size at loading is the reference for the points: in a 200 by 100 component, (50, 50)
    // becomes (0.25, 0.5), and after widening to 400 it is drawn at x = 100.
    const auto unit = [w, h](juce::Point<float> inPoint) { return juce::Point<float>(inPoint.x / w, inPoint.y / h); };
    const std::size_t n = mPoints.size();
    // Cubic corners become part of the unit path, so they stretch with the component. The generic
    // rounding is left to LayoutChildren.
    if (mCubicCorners && r > 0.0f)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            const juce::Point<float> point = mPoints[i];
            const bool first = i == 0;
            const bool last = i + 1 == n;
            // The two ends of an open line have a single neighbour and so no corner to round.
            if (!mClosed && first)
            {
                mUnitPath.startNewSubPath(unit(point));
                continue;
            }
            if (!mClosed && last)
            {
                mUnitPath.lineTo(unit(point));
                continue;
            }
            // Neighbours wrap around for a closed shape. Adding n before subtracting keeps the
            // unsigned index from going below zero: for i = 0 and n = 4 the previous point is 3.
            const Corner c = ComputeCubicCorner(point, mPoints[(i + n - 1) % n], mPoints[(i + 1) % n], r);
            if (first)
                mUnitPath.startNewSubPath(unit(c.mStart));
            else
                mUnitPath.lineTo(unit(c.mStart));
            mUnitPath.cubicTo(unit(c.mControl1), unit(c.mControl2), unit(c.mEnd));
        }
    }
    else
    {
        mUnitPath.startNewSubPath(unit(mPoints.front()));
        for (std::size_t i = 1; i < n; ++i)
            mUnitPath.lineTo(unit(mPoints[i]));
    }
    // With cubic corners this draws the side from the last corner's end back to the first corner's
    // start.
    if (mClosed)
        mUnitPath.closeSubPath();
    LayoutChildren();
}

void CustomShapedComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // Cleared first, so a component without area, or one whose unit path was not built, ends up
    // with an empty outline rather than a stale one.
    mScaledPath.clear();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (w > 0.0f && h > 0.0f && !mUnitPath.isEmpty())
    {
        mScaledPath = mUnitPath;
        mScaledPath.applyTransform(juce::AffineTransform::scale(w, h));
        const float r = GetCurrentDrawable().GetRoundedCornersSize();
        // Rounding after scaling keeps the radius the same at every component size. Cubic corners
        // are skipped because they are already in the path.
        if (r > 0.0f && !mCubicCorners)
            mScaledPath = mScaledPath.createPathWithRoundedCorners(r);
    }
    repaint();
}

juce::PathStrokeType CustomShapedComponent::Stroke(float inWidth) const
{
    const auto cap = mEndCap == kSquare    ? juce::PathStrokeType::square
                     : mEndCap == kRounded ? juce::PathStrokeType::rounded
                                           : juce::PathStrokeType::butt;
    return juce::PathStrokeType(inWidth, juce::PathStrokeType::mitered, cap);
}

// A closed shape is its filled outline. An open one is the area its border stroke covers, at least
// 0.1 thick, and without a border it is an empty shape.
DrawableShape CustomShapedComponent::GetShape() const
{
    DrawableShape shape;
    shape.mKind = DrawableShape::kPath;
    if (mClosed)
    {
        shape.mPath = mScaledPath;
        shape.mBounds = mScaledPath.getBounds();
        return shape;
    }
    const ADrawable& look = GetCurrentDrawable();
    const float t = look.GetBorder().GetThickness();
    if (look.GetBorderEnabled() && t > 0.0f)
    {
        Stroke(std::max(t, 0.1f)).createStrokedPath(shape.mPath, mScaledPath);
        shape.mBounds = shape.mPath.getBounds();
        return shape;
    }
    return {};
}

juce::Path CustomShapedComponent::GetEffectShape(bool inInner) const
{
    if (!inInner)
        return GetShape().mPath;
    // The inner shadows and the children clipped inside the border take this
    // outline less the current look's border. Another look's own shape is
    // the component's rectangle: it would put them outside the outline.
    if (mClosed)
        return GetCurrentDrawable().InsideBorder(GetShape()).ToPath();
    // An open line has no inside: without a border its inner shape would be
    // empty and hide the children altogether, and the stroke's outline
    // shrunk toward the origin lies off the drawn line, so shadows would be
    // drawn where nothing is. It keeps the drawn outline.
    return GetShape().mPath;
}

void CustomShapedComponent::PaintContent(juce::Graphics& ioGraphics)
{
    const ADrawable& look = GetCurrentDrawable();
    // Restores the clip region on return, since the closed case narrows it.
    const juce::Graphics::ScopedSaveState state(ioGraphics);
    if (mClosed)
    {
        ioGraphics.reduceClipRegion(mScaledPath);
        const juce::Colour background = look.GetBackground().GetColour();
        if (background.getAlpha() != 0)
        {
            ioGraphics.setColour(background);
            // Filling the whole rectangle is enough, because the clip cuts it to the outline.
            ioGraphics.fillRect(getLocalBounds());
        }
    }
    const juce::Colour border = look.GetBorder().GetColour();
    if (border.getAlpha() != 0)
    {
        const float t = look.GetBorderEnabled() ? std::max(look.GetBorder().GetThickness(), 0.1f) : 0.0f;
        // A stroke is centred on the outline and the clip hides its outer half on a closed shape.
        // Doubling the width leaves the full thickness inside: a border of 3 is stroked at 6 and
        // shows 3.
        const float width = (mClosed ? 2.0f : 1.0f) * t;
        if (width > 0.0f)
        {
            juce::Path outline;
            Stroke(width).createStrokedPath(outline, mScaledPath);
            ioGraphics.setColour(border);
            ioGraphics.fillPath(outline);
        }
    }
    look.PaintText(ioGraphics);
    const juce::Colour foreground = look.GetForeground().GetColour();
    // The foreground is laid over background, border and text. An open line sets no clip, so this
    // fill would cover its whole rectangle.
    if (mClosed && foreground.getAlpha() != 0)
    {
        ioGraphics.setColour(foreground);
        ioGraphics.fillRect(getLocalBounds());
    }
}

} // namespace Vorlake::JuceVorlakeLib
