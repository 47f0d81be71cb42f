// Faders of randomised parameters: the main value is the initial value, a
// "rand-amount" parameter the width of the random range, "deviation" the draw
// and "rand-lock" freezes it. The plain variant draws the range and the
// generated value over the handle; the tooltip variant draws two handles and
// names both values in its tooltip.
#include "widgets/sliders/features/SliderFeatures.h"

#include "basictools/DiscreteValues.h"
#include "widgets/sliders/SliderReading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The inverse distribution function of the triangular distribution on
// lo..hi with its mode at 0.
float Triangle(float inA, float inLo, float inHi)
{
    // The two bounds enclose 0, so the share of the area below the mode is -lo / width. With lo
    // -0.1 and hi 0.3 the split lies at 0.25, where both branches give 0; inA 0 gives -0.1 and inA
    // 1 gives 0.3.
    const float width = inHi - inLo;
    // A random amount of 0 makes both bounds 0, and the split below would then divide by zero.
    if (width <= 0.0f)
        return 0.0f;
    if (inA >= -inLo / width)
        return inHi - std::sqrt((1.0f - inA) * width * inHi);
    return inLo + std::sqrt(width * inA * -inLo);
}

// A value moved onto the step of an n-step parameter.
float OntoStep(float inValue, int inCount)
{
    // Without a step count the value passes through unchanged.
    if (inCount <= 0)
        return inValue;
    if (inCount == 1)
        return 0.0f;
    return NormalisedOfItem(ItemOfNormalised(inCount, inValue), inCount);
}
} // namespace

void WithFaderRandom::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                    const ParametersAttributes& inRecord)
{
    // The base goes first because the default of "rand-fader-color" below is built from mColour,
    // at alpha 76 of 255, about 30 %.
    WithFader::SetAttributes(inNode, inName, ioShared, inRecord);
    // A negative index stands for a title the record does not have; the code that uses these
    // indices tests for that first.
    mRandAmountIndex = FindParamTitle(inRecord, "rand-amount");
    mDeviationIndex = FindParamTitle(inRecord, "deviation");
    mRandLockIndex = FindParamTitle(inRecord, "rand-lock");
    const SliderReading::Reader r(inNode, ioShared);
    mRandColour = r.Colour("rand-color", mRandColour);
    mRandFaderColour = r.Colour("rand-fader-color", mColour.withAlpha(static_cast<juce::uint8>(76)));
    mRandomAmount = r.Float("rand-default-value", mRandomAmount);
    mTriangleRandom = r.Bool("triangle-random", mTriangleRandom);
    mShowRandomBackground = r.Bool("show-random-background", mShowRandomBackground);
    mScaledRandAmount = r.Bool("scaled-rand-amount", mScaledRandAmount);
    // The slot captures this, so it must not be called once the feature is gone.
    GetSlider().RegisterSlot<void(int)>("ShowRandomBackground", [this](int inShow) {
        mShowRandomBackground = inShow > 0;
        GetSlider().repaint();
    });
}

// Caches the three random parameters for Draw and Paint. An id in none of these roles returns
// without a repaint.
void WithFaderRandom::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const auto is = [&](int inIndex) { return inIndex >= 0 && inParamId == slider.GetParamIdFromIdx(inIndex); };
    if (is(mRandAmountIndex))
        mRandomAmount = slider.GetViewValue(inParamId);
    // The draw is the deviation parameter's own value, whatever way the
    // fader runs.
    else if (is(mDeviationIndex))
        mDeviation = 2.0f * slider.GetParameterController(inParamId).GetNormalizedValue() - 1.0f;
    // The lock is a switch, whatever way the fader runs: read in view
    // orientation, a locked draw of a reversed fader showed as unlocked.
    else if (is(mRandLockIndex))
        mRandomLock = slider.GetParameterController(inParamId).GetNormalizedValue() > 0.5f;
    else
        return;
    slider.repaint();
}

float WithFaderRandom::MainValue()
{
    return GetSlider().GetShownValue();
}

// The deviation runs from -1 to 1 and is moved back to 0..1 for the triangle. Its bounds shrink
// with the room on either side of the main value: main 0.25 and amount 0.4 give -0.1..0.3, so the
// sum stays within 0.15..0.55. The plain draw has no such bounds, and its callers clamp the sum.
float WithFaderRandom::Draw(float inMain)
{
    return mTriangleRandom
               ? Triangle((mDeviation + 1.0f) / 2.0f, -mRandomAmount * inMain, (1.0f - inMain) * mRandomAmount)
               : mDeviation;
}

void WithFaderRandom::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    // A "rand-color" of zero switches off the whole random display, including the mark that is
    // drawn in mRandFaderColour.
    if (slider.HasController() && mRandColour.getARGB() != 0u && mRandomAmount > 0.0f && !mRandomLock)
    {
        const float v = MainValue();
        const float size = HeightRatio() * mFaderSize;
        if (mShowRandomBackground)
        {
            // The band reaches from the bottom of the lower marker to the top of the upper one, so
            // it includes the handle's thickness at both ends. Main 0.9 with amount 0.3 gives
            // markers at 0.6 and, clamped, 1.0.
            const juce::Rectangle<float> a = slider.GetMarkerBounds(std::clamp(v - mRandomAmount, 0.0f, 1.0f), size);
            const juce::Rectangle<float> b = slider.GetMarkerBounds(std::clamp(v + mRandomAmount, 0.0f, 1.0f), size);
            ioGraphics.setColour(mRandColour);
            ioGraphics.fillRect(a.getX(), b.getY(), a.getWidth(), a.getBottom() - b.getY());
        }
        float e = Draw(v);
        if (mScaledRandAmount)
            e *= mRandomAmount;
        // Clamped before stepping, so that the step is chosen from a value inside the range. Main
        // 0.25, plain deviation 0.5 and a scaled amount of 0.4 give 0.45.
        const float g = OntoStep(std::clamp(e + v, 0.0f, 1.0f), slider.GetParamValueCount(slider.GetShownParamId()));
        const juce::Rectangle<float> marker = slider.GetMarkerBounds(g, size);
        // The bounds depend on the marker size, so the thin mark is centred on a marker of handle
        // size and lines up with where the handle would stand.
        const juce::Rectangle<float> thin = slider.GetMarkerBounds(g, 2.0f);
        ioGraphics.setColour(mRandFaderColour);
        ioGraphics.fillRect(thin.withCentre(marker.getCentre()));
    }
    // Painted last, the base's drawing lies on top of the band and the mark.
    WithFader::Paint(ioGraphics);
}

// -- Two handles and a tooltip --------------------------------------------------------------------

void WithFaderRandomAndTooltip::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                              const ParametersAttributes& inRecord)
{
    // These three are read on the node itself, not on its style; the flag
    // as every boolean is (a constant, or an error for any other word).
    const auto own = [&inNode](const char* inAttribute) -> std::optional<std::string> {
        const XmlAttribute* attribute = inNode.first_attribute(inAttribute);
        if (attribute == nullptr)
            return std::nullopt;
        return std::string(attribute->value(), attribute->value_size());
    };
    if (const XmlAttribute* octave = inNode.first_attribute("is-octave"))
        mIsOctave = GetBoolAttributeWithConstants(octave, XmlName(&inNode), ioShared.mDoubleConstants);
    WithFaderRandom::SetAttributes(inNode, inName, ioShared, inRecord);
    const SliderReading::Reader r(inNode, ioShared);
    // Constants, "NAME/alpha" and "mix(...)" are colours here as anywhere.
    for (const std::uint32_t colour : ioShared.GetColourListAttribute("discrete-colors", &inNode, nullptr, ","))
        mDiscreteColours.push_back(juce::Colour(colour));
    // The reader also knows the style, so this test keeps an "off-color" given there alone from
    // taking effect.
    if (own("off-color"))
        mOffColour = r.Colour("off-color", mOffColour);
    ISlider& slider = GetSlider();
    if (mDeviationIndex >= 0)
        slider.RegisterSlot<void()>("ResetDeviation", [this] {
            // 0.5 is the middle of the deviation, which UpdateViewFromModel turns into 0. A plain
            // draw then adds nothing; a triangular one gives its median, about 0.055 for main 0.25
            // and amount 0.4.
            ISlider& s = GetSlider();
            const int id = s.GetParamIdFromIdx(mDeviationIndex);
            s.SnapToPrecision(0.5f, id, s.GetMapperFor(id), false);
        });
    // Without an "off-color" the slot does not exist. 1 sets the off state and any other number
    // clears it.
    if (mOffColour.getARGB() != SmartComponent::kUnsetColour)
        slider.RegisterSlot<void(int)>("SetOff", [this](int inOff) { mOff = inOff == 1; });
}

// The amount scales the draw here whatever mScaledRandAmount says. The result is clamped but not
// stepped; Paint and OnMouseEvent do that themselves.
float WithFaderRandomAndTooltip::Generated(float inMain)
{
    return std::clamp(mRandomAmount * Draw(inMain) + inMain, 0.0f, 1.0f);
}

juce::Colour WithFaderRandomAndTooltip::HandleColour(float inValue)
{
    if (mOff)
        return mOffColour;
    ISlider& slider = GetSlider();
    const int count = slider.GetParamValueCount(slider.GetShownParamId());
    if (count > 0)
    {
        const int i = ItemOfNormalised(count, inValue);
        // The cast turns a negative item into a huge number, so this one test covers both ends.
        // Items past the list take the fill colour.
        if (static_cast<std::size_t>(i) < mDiscreteColours.size())
            return mDiscreteColours[static_cast<std::size_t>(i)];
    }
    return FillColour();
}

void WithFaderRandomAndTooltip::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const float s = HeightRatio() * DrawnSize();
    const float v = MainValue();
    float g = Generated(v);
    // Truncation moves the value towards 0.5 onto quarters: 0.8 gives 0.75, while 0.6 and 0.3 both
    // give 0.5.
    if (mIsOctave)
        g = (2.0f - std::trunc(2.0f - 4.0f * g)) / 4.0f;
    else
        g = OntoStep(g, slider.GetParamValueCount(slider.GetShownParamId()));
    // The solid handle is the value in force: the generated one, or the main value while the lock
    // is on. The other is laid over it at alpha 51, about 20 %.
    const float full = mRandomLock ? v : g;
    const float ghost = mRandomLock ? g : v;
    DrawShape(ioGraphics, slider.GetMarkerBounds(full, s), HandleColour(full));
    ioGraphics.setColour(HandleColour(ghost).withAlpha(static_cast<juce::uint8>(51)));
    ioGraphics.fillRect(slider.GetMarkerBounds(ghost, s));
}

bool WithFaderRandomAndTooltip::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return false;
    // Working the main value by mouse centres the deviation, so an old draw does not shift the
    // value being set.
    if ((inKind == ISlider::kMouseDown || inKind == ISlider::kMouseUp || inKind == ISlider::kMouseDrag) &&
        mDeviationIndex >= 0 && ioParamId == slider.GetShownParamId())
    {
        const int id = slider.GetParamIdFromIdx(mDeviationIndex);
        slider.SnapToPrecision(0.5f, id, slider.GetMapperFor(id), false);
    }
    const float v = MainValue();
    const float g = Generated(v);
    std::string tooltip;
    const int count = slider.GetParamValueCount(slider.GetShownParamId());
    if (!mRandomLock && count > 0)
    {
        int shown = 0;
        int compared = 0;
        if (mIsOctave)
        {
            // Counts quarters from the centre, -2 to 2, truncated as in Paint; adding 2 gives an
            // item number from 0 to 4. For 0.8 the text shows 1 and item 3 is compared.
            shown = static_cast<int>(std::trunc(4.0f * g - 2.0f));
            compared = shown + 2;
        }
        else
        {
            // Items count from 0 but are shown from 1.
            compared = ItemOfNormalised(count, g);
            shown = compared + 1;
        }
        const int current = ItemOfNormalised(count, v);
        if (compared != current)
            tooltip = "Generated: " + std::to_string(shown) + " / Initial: @";
    }
    else if (!mRandomLock && std::fabs(g - v) > 0.01f)
    {
        char text[64];
        // The parameter's own plain value, whatever mapping the node gave.
        std::snprintf(text, sizeof(text), "%.0f",
                      static_cast<double>(slider.GetParameterMapper(slider.GetMainParamId()).ToValue(g)));
        tooltip = std::string("Generated: ") + text + " / Initial: @";
    }
    // Also written when empty, so the text of an earlier event goes away once the values agree or
    // the lock is on.
    slider.mTooltipTemplate = tooltip;
    return WithFader::OnMouseEvent(inKind, inEvent, ioParamId);
}

} // namespace Vorlake::JuceVorlakeLib
