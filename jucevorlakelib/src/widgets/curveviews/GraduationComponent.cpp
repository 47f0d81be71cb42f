/*
 * Works out where the marks of a value scale fall and paints them with their labels.
 * ReadExtraAttributes settles the mapping, steps, distances and direction; RebuildGraduations then
 * turns these and the current size into two lists, main ticks and sub-ticks, both held as pixel
 * positions along the widget's axis. It runs after loading and again on layout, since positions
 * depend on size and render scale. PaintContent only reads those lists, so a change to the mapping
 * or steps shows once they are rebuilt. Vertical scales go through DrawTick, horizontal ones are
 * drawn in place.
 */
#include "widgets/curveviews/GraduationComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "graphics/AColour.h"
#include "graphics/TextDrawable.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<SmartComponent> GraduationComponent::Create(UIBuilder& ioBuilder, const XmlNode& /*inNode*/,
                                                            const std::string& inName)
{
    return std::make_unique<GraduationComponent>(inName, &ioBuilder);
}

GraduationComponent::GraduationComponent(const std::string& inName, IViewControllerGenerator* inGenerator)
    : SmartComponent(inName), mGenerator(inGenerator)
{
}

void GraduationComponent::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* /*inStyleNode*/, SShared& ioShared)
{
    if (inNode == nullptr)
        return;
    const Envelopes::AttributeReader read(*inNode, ioShared);
    const std::string name = getName().toStdString();
    mPadding = read.Int("padding", mPadding);

    // The mapping is copied out of the parameter's binding, so the scale does not depend on how
    // long that binding lives. With an unresolved id, no generator or no mapping, the default
    // mapping stays.
    const bool hasParam = read.Has("param");
    if (hasParam)
    {
        bool internal = read.Bool("internal", false);
        const int id = ResolveParamId(name, ioShared, read.Text("param", ""), internal);
        if (id != -1 && mGenerator != nullptr)
            if (const auto binding = mGenerator->CreateViewController(id, this, nullptr))
                if (const MappingTools::ParamMapping* mapping = binding->GetMapping())
                    mMapping = *mapping;
    }
    // The mere presence of the param attribute rules these out, even when no mapping could be
    // borrowed. Otherwise one of the three is enough to replace the whole mapping: with
    // mapping-max 10 alone the scale is linear from 0 to 10.
    if (read.Has("mapping-type") || read.Has("mapping-min") || read.Has("mapping-max"))
    {
        if (hasParam)
            KYV_THROW("Graduation component ", name, ": can't define ", "mapping-type", ", ", "mapping-min", " or ",
                      "mapping-max", " if ", "param", " is defined.");
        MappingTools::ParamMapping mapping;
        MappingTools::ParsePotardMapping(mapping.mStorage, read.Text("mapping-type", "linear"));
        mapping.RebindCurrent();
        mapping.mMin = read.Float("mapping-min", 0.0f);
        mapping.mMax = read.Float("mapping-max", 1.0f);
        mapping.mIsReversed = false;
        mMapping = mapping;
    }
    // Comes after both mapping sources, as each replaces mMapping whole and would undo a precision
    // set earlier.
    if (read.Has("mapping-precision"))
        mMapping.mPrecision = mMapping.mFinetunePrecision = read.Int("mapping-precision", -1);

    mStep = read.Float("graduation-step", mStep);
    if (read.Has("sub-graduation-step"))
    {
        mSubStep = read.Float("sub-graduation-step", 0.0f);
        mHasSubStep = true;
    }
    mFactor = read.Float("factor", mFactor);
    mMinDistance = read.Int("min-distance", mMinDistance);
    mSubMinDistance = read.Int("sub-graduation-min-distance", mSubMinDistance);

    if (read.Has("style"))
    {
        const std::string style = read.Text("style", "");
        if (style == "bottom-to-top")
            mStyle = Style::kBottomToTop;
        else if (style == "top-to-bottom")
            mStyle = Style::kTopToBottom;
        else if (style == "left-to-right")
            mStyle = Style::kLeftToRight;
        else if (style == "right-to-left")
            mStyle = Style::kRightToLeft;
        else
            KYV_THROW("Graduation component ", name, ": unknown style '", style, "'.");
    }

    mDrawText = read.Bool("draw-text", mDrawText);
    mLineWidth = read.Float("graduation-line-width", mLineWidth);
    mSubLineWidth = read.Float("sub-graduation-line-width", mSubLineWidth);
    // Falls back to half the line width just read, so it must follow that read: a width of 10
    // gives a distance of 5.
    mLineDistance = read.Float("graduation-line-distance", mLineWidth / 2.0f);
    if (read.Has("graduation-color"))
    {
        mColour = read.Colour("graduation-color", mColour);
        mHasColour = true;
    }
}

void GraduationComponent::UpdateAfterChildrenLoading()
{
    if (!mHasColour)
        mColour = GetTextDrawable().GetTextColour();
    RebuildGraduations();
}

void GraduationComponent::LayoutChildren()
{
    RebuildGraduations();
}

void GraduationComponent::RebuildGraduations()
{
    mTicks.clear();
    mSubTicks.clear();
    const double s = GetRenderScale();
    const double length = IsVertical() ? getHeight() : getWidth();
    const double padding = static_cast<double>(mPadding) * s;
    const double span = length - 2.0 * padding;
    const bool grows = GrowsWithValue();
    // The origin is the pixel of the range's first value. For bottom-to-top with height 220,
    // padding 10 and scale 1, the span is 200 and the origin 210, so a normalized 0.25 lands at
    // 160.
    const double origin = grows ? padding : padding + span;
    const auto position = [&](double inValue) {
        const double n = mMapping.ToNormalized(static_cast<float>(inValue));
        return static_cast<float>(grows ? origin + span * n : origin - span * n);
    };

    // A mapping may run downwards, so first and last keep its direction while lo and hi serve the
    // range tests.
    const double first = mMapping.ToValue(0.0f);
    const double last = mMapping.ToValue(1.0f);
    const double lo = std::min(first, last);
    const double hi = std::max(first, last);
    const bool ascending = last >= first;
    // The steps follow the direction of the range whatever sign they are
    // written with. A main step against the range would end the walk at once
    // and leave t before the start, so the end label would be drawn at the
    // origin; a sub-step against it (or of 0) would never leave the
    // sub-tick walk.
    const double step = ascending ? std::abs(static_cast<double>(mStep)) : -std::abs(static_cast<double>(mStep));
    const double subStep =
        ascending ? std::abs(static_cast<double>(mSubStep)) : -std::abs(static_cast<double>(mSubStep));
    // Kept apart from subWalk: a sub-step of 0 draws no sub-ticks of its own but still lets
    // crowded main ticks become sub-ticks below.
    const bool subTicks = mHasSubStep;
    const bool subWalk = subTicks && subStep != 0.0 && std::isfinite(subStep);
    const auto before = [&](double inA, double inB) { return ascending ? inA < inB : inA > inB; };
    const double minDistance = static_cast<double>(mMinDistance) * s;
    const double subMinDistance = static_cast<double>(mSubMinDistance) * s;
    const auto addSubTick = [&](float inPosition) {
        if (!mSubTicks.empty() && std::abs(static_cast<double>(inPosition - mSubTicks.back())) <= subMinDistance)
            return;
        mSubTicks.push_back(inPosition);
    };
    const auto subTicksAfter = [&](double inBase, bool inInsideRange) {
        if (!subWalk)
            return;
        // Walks offsets from the base and stops before the next main step: step 10 with sub-step 4
        // gives offsets 4 and 8, since 12 is past 10.
        for (int k = 1;; ++k)
        {
            const double v = k * subStep;
            if (!before(v, step))
                break;
            if (inInsideRange && ascending && !(lo < v && v < hi))
                break;
            addSubTick(position(inBase + v));
        }
    };

    mTicks.push_back({static_cast<float>(origin), static_cast<float>(first * mFactor)});
    subTicksAfter(0.0, false);

    const bool walk = step != 0.0 && std::isfinite(step);
    // Ticks sit on multiples of the step, not at offsets from the range's start. For 3 to 47 with
    // step 10, t rounds to 0, which is not inside the range, so it moves to 10; for 7 to 47 it
    // rounds to 10 and stays. Both walks visit 10, 20, 30 and 40, and the two ends get their own
    // ticks.
    double t = walk ? std::round(first / step) * step : first;
    if (walk)
    {
        if (mMapping.ToNormalized(static_cast<float>(t)) <= 0.0f)
            t += step;
        const double start = t;
        for (int k = 1; lo < t && t < hi; ++k)
        {
            const float p = position(t);
            // A main tick too near the previous one loses its label and becomes a sub-tick, if
            // sub-ticks are on. With a 15-pixel minimum and ticks 10 pixels apart, the one at 10
            // is demoted and the one at 20 stays.
            if (!mTicks.empty() && std::abs(static_cast<double>(p - mTicks.back().mPosition)) <= minDistance)
            {
                if (subTicks)
                    mSubTicks.push_back(p);
            }
            else
            {
                mTicks.push_back({p, static_cast<float>(t * mFactor)});
                subTicksAfter(t, true);
            }
            // Multiples of the step rather than repeated sums: no drift.
            t = start + k * step;
        }
    }
    // Past the end n(t) clamps to 1. A step of 0 never walks, and t (still
    // the start) would put the end label on the origin: the end is the far
    // end of the span then.
    const float end = walk ? position(t) : static_cast<float>(grows ? origin + span : origin - span);
    // The end label takes precedence over a main tick crowding it. The size test protects the
    // start tick, which must remain even on a very short widget.
    if (mTicks.size() > 1 && std::abs(static_cast<double>(mTicks.back().mPosition - end)) < minDistance)
        mTicks.pop_back();
    mTicks.push_back({end, static_cast<float>(last * mFactor)});
}

std::string GraduationComponent::LabelOf(float inValue) const
{
    return MappingTools::FormatParamValue(inValue, mMapping.mPrecision);
}

void GraduationComponent::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const TextDrawable& text = GetTextDrawable();
    const juce::Colour textColour = text.GetTextColour();
    const int justification = text.GetJustification();
    const juce::Font font = GetTextFont();
    g.setFont(font);
    if (IsVertical())
    {
        for (const Tick& tick : mTicks)
            DrawTick(g, tick.mPosition, tick.mValue, true, font, textColour, justification);
        for (const float position : mSubTicks)
            DrawTick(g, position, 0.0f, false, font, textColour, justification);
        return;
    }
    for (const Tick& tick : mTicks)
    {
        g.setColour(mColour);
        g.fillRect(juce::Rectangle<float>(tick.mPosition, 0.0f, 1.0f, 2.0f));
        if (!mDrawText)
            continue;
        const juce::String label(LabelOf(tick.mValue));
        const int w = static_cast<int>(std::ceil(font.getStringWidthFloat(label)));
        g.setColour(textColour);
        // Centres the label box on the tick by integer half width: a box 31 pixels wide starts 15
        // to the left.
        g.drawText(label, static_cast<int>(tick.mPosition - static_cast<float>(w / 2)), 0, w, getHeight(),
                   juce::Justification(justification), false);
    }
    g.setColour(mColour);
    for (const float position : mSubTicks)
        g.fillRect(juce::Rectangle<float>(position, 0.0f, 1.0f, 2.0f));
}

void GraduationComponent::DrawTick(juce::Graphics& g, float inPosition, float inValue, bool inMain,
                                   const juce::Font& inFont, juce::Colour inTextColour, int inJustification)
{
    const float s = GetRenderScale();
    const int width = mXmlBounds.getWidth();
    // Widths and x positions are in unscaled XML units until they are multiplied by s; inPosition
    // is already in pixels and must not be scaled again.
    const int lw = static_cast<int>(inMain ? mLineWidth : mSubLineWidth);
    const int distance = static_cast<int>(mLineDistance);
    std::vector<int> xs;
    int labelStart = 0;
    int labelEnd = width;
    if ((inJustification & juce::Justification::left) != 0)
    {
        // A narrower sub-tick is centred on the main marks: widths 8 and 6 give an offset of 1.
        xs.push_back(inMain ? 0 : static_cast<int>((mLineWidth - mSubLineWidth) * 0.5f));
        labelStart = lw + distance;
    }
    else if ((inJustification & juce::Justification::right) != 0)
    {
        // In a width of 40, a main mark of 8 starts at 32 and a sub-mark of 6 at 33, so both share
        // a centre line.
        const int x = width - lw + (inMain ? 0 : static_cast<int>((mLineWidth - mSubLineWidth) * -0.5f));
        xs.push_back(x);
        labelEnd = x - distance;
    }
    else
    {
        // Without left or right justification there is a mark at both edges, and the label box
        // keeps the full width.
        xs.push_back(0);
        xs.push_back(width - lw);
    }
    g.setColour(mColour);
    for (const int x : xs)
        g.fillRect(juce::Rectangle<float>(static_cast<float>(x) * s, inPosition, static_cast<float>(lw) * s, 2.0f * s));
    if (!inMain || !mDrawText)
        return;
    const float fontHeight = inFont.getHeight();
    g.setColour(inTextColour);
    g.drawText(juce::String(LabelOf(inValue)), static_cast<int>(static_cast<float>(labelStart) * s),
               static_cast<int>(inPosition - fontHeight / 2.0f),
               static_cast<int>(static_cast<float>(labelEnd - labelStart) * s), static_cast<int>(fontHeight),
               juce::Justification(inJustification), false);
}

} // namespace Vorlake::JuceVorlakeLib
