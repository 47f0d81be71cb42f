/*
 * Shows a row of bars, one for each parameter, and turns mouse strokes, preset slots and model
 * changes into bar levels. mValues holds the levels on screen in 0..1, while a parameter may hold
 * a shifted one. The tools write through SetBar, which checks the locks and applies the shift; the
 * presets write through ApplySpectrum. Values from the model arrive in UpdateViewFromModel, which
 * puts them in mValues, or in mTargets while the timer runs. The animation copies mValues to
 * mTargets and lets the bars grow towards them without writing a parameter.
 */
#include "widgets/curves/Histogram.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A negative index would turn into a huge one here, so callers must check the range first.
constexpr std::size_t At(int inIndex)
{
    return static_cast<std::size_t>(inIndex);
}

// Gives the empty text for an absent attribute too; Create therefore looks up the attribute itself
// where absent and empty must differ.
std::string NodeText(const XmlNode& inNode, std::string_view inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}

bool IsPowerOfTwo(int inValue)
{
    // A power of two has a single set bit, which subtracting 1 clears: 8 & 7 is 0, but 6 & 5 is 4.
    // 1 counts as a power, and the first test keeps out 0, which would pass the second.
    return inValue > 0 && (inValue & (inValue - 1)) == 0;
}

// The phase wrapped into 0..1: a negative shift ("shift" is any float) would
// otherwise send a negative normalised value to the parameter.
float PositiveModulo(float inValue)
{
    // fmod keeps the sign of its first operand: 1.25 gives 0.25, but -0.25 stays -0.25 and is
    // lifted to 0.75 below.
    const float wrapped = std::fmod(inValue, 1.0f);
    if (wrapped >= 0.0f)
        return wrapped;
    // A tiny negative remainder rounds to 1 when lifted: that phase is 0.
    const float lifted = wrapped + 1.0f;
    return lifted < 1.0f ? lifted : 0.0f;
}
} // namespace

Histogram::Histogram(const std::string& inName, IViewControllerGenerator* inGenerator,
                     const std::vector<int>& inParamIds, int inBars, bool inSigned, float inShift, bool inFeedbackMode)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds), mBars(inBars),
      mSigned(inSigned), mShift(inShift), mFeedbackMode(inFeedbackMode), mDefaultValue(inSigned ? 0.5f : 0.0f)
{
    if (inBars != static_cast<int>(inParamIds.size()))
        KYV_THROW("Histogram: The number of bars is different from the number of parameters");
    // Every bar is W / bars wide: without bars a double click would read the
    // parameter before the first one and painting would divide by zero (a
    // crash either way), so such a row is refused.
    if (inBars < 1)
        KYV_THROW(inName, ": Histogram needs at least one bar (bars-count)");
    // The four arrays run parallel to mParamIds and must keep mBars entries each, as the other
    // methods index them by bar. They are filled before SetRestriction, which writes into
    // mRestricted.
    mValues.assign(At(inBars), mDefaultValue);
    mScaleCache.assign(At(inBars), mDefaultValue);
    mTargets.assign(At(inBars), mDefaultValue);
    mRestricted.assign(At(inBars), false);
    SetRestriction(0);
    RegisterSignal<void()>("AnimationTriggered", &mAnimationTriggered);
    RegisterSlot<void(int)>("SwitchTool", [this](int inTool) { SetTool(inTool); });
    RegisterSlot<void(int)>("SwitchRestriction", [this](int inMode) { SetRestriction(inMode); });
    RegisterSlot<void()>("Reset", [this] { Reset(); });
    RegisterSlot<void()>("Animate", [this] { Animate(); });
    // A sine is its first harmonic alone. values[0] exists because the constructor refuses a row
    // without bars.
    RegisterSlot<void()>("SineHarmonics", [this] {
        std::vector<float> values(At(mBars), 0.0f);
        values[0] = 1.0f;
        ApplySpectrum(values);
    });
    // Harmonic n gets the level 1/n: 1, 0.5, 0.333, 0.25 and so on.
    RegisterSlot<void()>("SawtoothHarmonics", [this] {
        std::vector<float> values(At(mBars));
        for (int i = 0; i < mBars; ++i)
            values[At(i)] = 1.0f / static_cast<float>(i + 1);
        ApplySpectrum(values);
    });
    // Only the odd harmonics sound, at 1/n. Bars count from 0, so the even i are the odd
    // harmonics: 1, 0, 0.333, 0, 0.2.
    RegisterSlot<void()>("SquareHarmonics", [this] {
        std::vector<float> values(At(mBars));
        for (int i = 0; i < mBars; ++i)
            values[At(i)] = i % 2 == 0 ? 1.0f / static_cast<float>(i + 1) : 0.0f;
        ApplySpectrum(values);
    });
    // Odd harmonics again, but falling with the square of n: 1, 0, 0.111, 0, 0.04.
    RegisterSlot<void()>("TriangleHarmonics", [this] {
        std::vector<float> values(At(mBars));
        for (int i = 0; i < mBars; ++i)
            values[At(i)] = i % 2 == 0 ? 1.0f / static_cast<float>((i + 1) * (i + 1)) : 0.0f;
        ApplySpectrum(values);
    });
    // Gives harmonics 3, 7, 11 and so on half a turn of phase, the alternating sign a triangle
    // made of sines needs; the others stay at 0.
    RegisterSlot<void()>("TrianglePhases", [this] {
        std::vector<float> values(At(mBars));
        for (int i = 0; i < mBars; ++i)
            values[At(i)] = i % 4 == 2 ? 0.5f : 0.0f;
        ApplySpectrum(values);
    });
}

Histogram::~Histogram()
{
    // Stops the callbacks while the arrays that AnimationStep uses still exist.
    stopTimer();
}

std::unique_ptr<SmartComponent> Histogram::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // An attribute given empty is read as written (0 bars, a shift that is
    // no number), not as absent.
    const bool hasBars = FindXmlAttribute(&inNode, "bars-count") != nullptr;
    const bool hasShift = FindXmlAttribute(&inNode, "shift") != nullptr;
    const std::string bars = NodeText(inNode, "bars-count");
    const std::string shift = NodeText(inNode, "shift");
    // Without "bars-count" the row has 16 bars, and the constructor throws unless the node names
    // as many parameters. The two flags are on only for text that atoi reads as 1, so "true"
    // leaves them off.
    auto histogram = std::make_unique<Histogram>(
        inName, &ioBuilder, record.mParamIds, hasBars ? std::atoi(bars.c_str()) : 16,
        std::atoi(NodeText(inNode, "signed").c_str()) == 1, hasShift ? ParseFloatLikeStof(shift) : 0.0f,
        std::atoi(NodeText(inNode, "feedback-mode").c_str()) == 1);
    histogram->SetTooltipLabel(NodeText(inNode, "tooltip-text"));
    return histogram;
}

// Locks bars by harmonic number n, which starts at 1. Mode 1 leaves the odd harmonics free, mode 2
// the even ones, mode 3 the powers of two (1, 2, 4, 8) and mode 4 three times those; any other
// mode frees all. A bar that becomes locked keeps its value, since only the flag changes here.
void Histogram::SetRestriction(int inMode)
{
    mRestriction = inMode;
    for (int i = 0; i < mBars; ++i)
    {
        const int n = i + 1;
        bool locked = false;
        switch (inMode)
        {
            case 1:
                locked = n % 2 == 0;
                break;
            case 2:
                locked = n % 2 == 1;
                break;
            case 3:
                locked = !IsPowerOfTwo(n);
                break;
            case 4:
                // 12 / 3 is 4, so harmonic 12 stays free; 9 / 3 is 3, so 9 is locked. The division
                // is exact because n % 3 is tested first.
                locked = n % 3 != 0 || !IsPowerOfTwo(n / 3);
                break;
            default:
                break;
        }
        mRestricted[At(i)] = locked;
    }
    repaint();
}

// Takes one level for each bar, so inValues needs at least mBars entries. Locked bars are written
// too, as the locks are tested in SetBar and not here.
void Histogram::ApplySpectrum(const std::vector<float>& inValues)
{
    for (int i = 0; i < mBars; ++i)
    {
        mValues[At(i)] = inValues[At(i)];
        SetParamNormalizedValue(mParamIds[At(i)], mValues[At(i)], true);
    }
    repaint();
}

void Histogram::Reset()
{
    ApplySpectrum(std::vector<float>(At(mBars), 0.0f));
}

void Histogram::Animate()
{
    // A second start during a run would save the half-grown bars as targets and lose the real
    // levels.
    if (isTimerRunning())
        return;
    mTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mDefaultValue);
    mAnimationStep = 0;
    startTimer(50);
    mAnimationTriggered();
    repaint();
}

void Histogram::timerCallback()
{
    Guarded("Histogram timer", [this] { AnimationStep(); });
}

// Moves t on by 0.1 at each tick of 50 ms, so a run takes at most 11 ticks. The easing starts and
// ends slowly; its two halves meet at t = 0.5, where both give 0.5.
void Histogram::AnimationStep()
{
    const float t = static_cast<float>(mAnimationStep) * 0.1f;
    const float e = t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool finished = true;
    for (int i = 0; i < mBars; ++i)
    {
        const float target = mTargets[At(i)];
        float& value = mValues[At(i)];
        if (mSigned && target < 0.5f)
        {
            // A signed bar below the centre grows downwards and stops at its target. For 0.2 the
            // value is 0.5 - 0.8 * e, which gets there at e = 0.375, well before the curve ends.
            value = std::max(mDefaultValue - (1.0f - target) * e, target);
            finished = finished && value <= target;
        }
        else
        {
            // The mirror case: a signed target of 0.8 gives 0.8 * e + 0.5 and also arrives at e =
            // 0.375. An unsigned bar starts from 0 and needs the whole curve.
            value = std::min(target * e + mDefaultValue, target);
            finished = finished && value >= target;
        }
    }
    // The curve reaches 1 at t = 1: no bar can be left short after that step.
    if (finished || t >= 1.0f)
    {
        mValues = mTargets;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

float Histogram::Shifted(float inValue, int inBar) const
{
    if (mShift == 0.0f)
        return inValue;
    const float shifted = PositiveModulo(mShift + inValue);
    // 0 and 1 are the same phase, so a sum that wraps to 0 is ambiguous: with a shift of 0.5, a
    // value of 0.5 gives 0. A bar that stood above its default is then shown full instead of
    // dropping to empty. This reads the old level, so callers must call Shifted before they
    // overwrite mValues.
    return shifted == 0.0f && mValues[At(inBar)] > mDefaultValue ? 1.0f : shifted;
}

void Histogram::SetBar(int inBar, float inLevel)
{
    // A bar outside the row would write past the parameter list.
    if (inBar < 0 || inBar >= mBars || mRestricted[At(inBar)])
        return;
    const int id = mParamIds[At(inBar)];
    IBoundParameterController& controller = GetParameterController(id);
    float shown = 0.0f;
    if (controller.IsDiscrete())
    {
        const int n = controller.GetDiscreteValueCount();
        const int v = ItemOfNormalised(n, inLevel);
        // Turns the item round by half the count: with 4 items, 0, 1, 2, 3 become 2, 3, 0, 1. A
        // count of 0 skips the modulo here, and a count of 1 skips the division below.
        const int j = n <= 0 ? 0 : (n / 2 + v) % n;
        // With an odd count the centred step can come out past the top (3
        // values give 1.5 for one step): a normalised value stays within 0..1.
        const float value =
            n - 1 == 0 ? 0.0f : std::min(1.0f, static_cast<float>(n % 2 == 1 ? j + 1 : j) / static_cast<float>(n - 1));
        SetParamNormalizedValue(id, value, true);
        shown = Shifted(value, inBar);
    }
    else
    {
        // With a shift of 0.5, a level of 0.2 is written to the parameter as 0.7, and Shifted
        // brings it back to 0.2 for the screen.
        const float value = mShift != 0.0f ? PositiveModulo(mShift + inLevel) : inLevel;
        SetParamNormalizedValue(id, value, false);
        shown = Shifted(value, inBar);
    }
    mValues[At(inBar)] = shown;
}

// A widget of no size yet (hidden, not laid out) still answers: its width or
// height of 0 would be an integer division by zero.
int Histogram::BarAt(float inX) const
{
    const int w = std::max(getWidth(), 1);
    const int x = static_cast<int>(std::clamp(inX, 0.0f, static_cast<float>(getWidth())));
    // At the right edge the division gives mBars itself, hence the limit. With 16 bars on 160
    // pixels, x = 35 is bar 3, and x = 160 would be bar 16 but becomes 15.
    return std::min(x * mBars / w, mBars - 1);
}

// Pixels count downwards and levels upwards: at a height of 200, y = 50 gives 0.75. Positions
// outside the widget, common in a drag, end at 0 or 1.
float Histogram::LevelAt(float inY) const
{
    const float h = static_cast<float>(std::max(getHeight(), 1));
    return std::min((h - std::clamp(inY, 0.0f, h)) / h, 1.0f);
}

void Histogram::ApplyTool(float inX, float inY, const juce::MouseEvent& inEvent)
{
    int tool = mTool;
    if (tool == kByModifiers)
    {
        const juce::ModifierKeys mods = inEvent.mods;
        // The right button wins over Shift, and Shift over Alt. The choice is made anew for each
        // event and kept in a local, so mTool stays on kByModifiers.
        tool = mods.isRightButtonDown() ? kErase : mods.isShiftDown() ? kLine : mods.isAltDown() ? kScale : kDraw;
    }
    mCurrentBar = BarAt(inX);
    mCurrentValue = LevelAt(inY);
    UpdateTooltip(inX);
    int lo = mStartBar;
    int hi = mCurrentBar;
    float loValue = mStartValue;
    float hiValue = mCurrentValue;
    if (lo > hi)
    {
        std::swap(lo, hi);
        // The levels are swapped with the bars, or a line drawn from right to left would slope the
        // wrong way.
        std::swap(loValue, hiValue);
    }
    switch (tool)
    {
        case kDraw:
            // Only the bar under the pointer is set, so bars that a fast drag jumps over between
            // two events keep their levels.
            SetBar(mCurrentBar, mCurrentValue);
            break;
        case kLine:
            // The line runs from the press to the pointer and is laid anew at each move. From bar
            // 2 at 0.2 to bar 6 at 0.6, bar 4 gets 0.4. A single bar is handled apart, because hi
            // - lo would be a zero divisor.
            if (lo == hi)
                SetBar(lo, mCurrentValue);
            else
                for (int i = lo; i <= hi; ++i)
                    SetBar(i, loValue + static_cast<float>(i - lo) * (hiValue - loValue) / static_cast<float>(hi - lo));
            break;
        case kErase:
            for (int i = lo; i <= hi; ++i)
                SetBar(i, mDefaultValue);
            break;
        case kScale:
            // The press only records the starting height and levels; mouseDrag sets mDragging
            // before it calls here, so scaling begins with the first move.
            if (!mDragging)
            {
                mLastY = inY;
                if (mButtonDown)
                    mScaleCache = mValues;
            }
            else
            {
                // At no height a still mouse would give 0 / 0: a NaN factor
                // passes the clamp and would be written to every scaled bar's
                // parameter; a moving one would jump the bars to 0 or 1.
                const float k = (mLastY - inY) / static_cast<float>(std::max(getHeight(), 1));
                mLastY = inY;
                for (int i = 0; i < mBars; ++i)
                {
                    float& cached = mScaleCache[At(i)];
                    if (cached == mDefaultValue)
                        continue;
                    // The cache is left unclamped so that a bar pushed past the top remembers by
                    // how much. A bar at 0.8 dragged up half the height becomes 1.2 and is written
                    // as 1; a quarter back down then gives 0.9, where a clamped cache would give
                    // 0.75.
                    cached = (k + 1.0f) * cached;
                    SetBar(i, std::clamp(cached, 0.0f, 1.0f));
                }
            }
            break;
        default:
            break;
    }
    repaint();
}

void Histogram::UpdateTooltip(float inX)
{
    if (mBars <= 0)
        return;
    const int bar = BarAt(inX);
    IBoundParameterController& controller = GetParameterController(mParamIds[At(bar)]);
    std::string valueText;
    bool named = false;
    if (controller.IsDiscrete())
    {
        const std::vector<std::string> names = controller.GetDiscreteValueNames();
        const int index = controller.GetDiscreteIndex();
        // An index outside the name list falls back to the number from mValues, printed with three
        // decimals.
        named = index >= 0 && index < static_cast<int>(names.size());
        if (named)
            valueText = names[At(index)];
    }
    // A value named by the empty text is still named: it shows as nothing.
    if (!named)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(mValues[At(bar)]));
        valueText = text;
    }
    mTooltip = "Harmonic " + std::to_string(bar + 1) + " " + (mTooltipLabel.empty() ? "Level" : mTooltipLabel) + ": " +
               valueText;
}

void Histogram::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    UpdateTooltip(inEvent.position.x);
}

void Histogram::mouseDown(const juce::MouseEvent& inEvent)
{
    mButtonDown = true;
    // Line and erase measure from this press point, so it must be set before ApplyTool runs.
    mStartBar = BarAt(inEvent.position.x);
    mStartValue = LevelAt(inEvent.position.y);
    ApplyTool(inEvent.position.x, inEvent.position.y, inEvent);
}

void Histogram::mouseDrag(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    if (mButtonDown)
        ApplyTool(inEvent.position.x, inEvent.position.y, inEvent);
}

void Histogram::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mButtonDown = false;
    mDragging = false;
    mStartBar = -1;
    mCurrentBar = -1;
}

void Histogram::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const int id = mParamIds[At(BarAt(inEvent.position.x))];
    // Writes the parameter's own default, which may differ from mDefaultValue. mValues is left
    // alone here; UpdateViewFromModel is where a parameter's value enters the bar.
    SetParamNormalizedValue(id, GetParameterController(id).GetDefaultNormalizedValue(), true);
}

void Histogram::UpdateViewFromModel(int inParamId)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (found == mParamIds.end())
        return;
    const int bar = static_cast<int>(found - mParamIds.begin());
    IBoundParameterController& controller = GetParameterController(inParamId);
    float b = controller.GetNormalizedValue();
    if (mShift != 0.0f && controller.IsDiscrete())
    {
        const int n = controller.GetDiscreteValueCount();
        // The half turn of SetBar again; for an even count it undoes itself, as 1 of 4 goes to 3
        // and 3 goes back to 1.
        const int v = ItemOfNormalised(n, b);
        // A discrete parameter without items would divide by zero below.
        b = n <= 1 ? 0.0f : static_cast<float>((n / 2 + v) % n) / static_cast<float>(n - 1);
    }
    else
        b = Shifted(b, bar);
    if (isTimerRunning())
    {
        // During a run AnimationStep overwrites mValues at each tick, so the new level goes to the
        // targets. Step 0 makes all the bars grow again from the default.
        mTargets[At(bar)] = b;
        mAnimationStep = 0;
    }
    else
        mValues[At(bar)] = b;
    repaint();
}

void Histogram::PaintContent(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    g.fillAll(GetLookColour(kBackgroundColour, kNormalLook));
    const juce::Colour foreground = GetLookColour(kForegroundColour, kNormalLook);
    const float b = static_cast<float>(width) / static_cast<float>(mBars);
    // Two pixels narrower than its share, with x0 one pixel in, so neighbouring bars keep a gap. A
    // width of 160 with 16 bars gives bars of 8 pixels.
    const int w = static_cast<int>(b - 2.0f);
    for (int i = 0; i < mBars; ++i)
    {
        const int x0 = static_cast<int>(std::lround(static_cast<float>(i) * b)) + 1;
        const float v = mValues[At(i)];
        int top = 0;
        int extent = 0;
        bool upward = true;
        if (!mSigned)
        {
            top = std::max(0, static_cast<int>((1.0f - v) * static_cast<float>(height)));
            extent = height - top;
        }
        else if (v >= 0.5f)
        {
            // over is zero or negative, the distance from the top. At a height of 100, v = 0.75
            // gives over = -25, top = 26 and extent = 25, so the bar ends at the centre line; v =
            // 0.5 gives extent 0.
            const int over = static_cast<int>((v - 1.0f) * static_cast<float>(height));
            top = 1 - over;
            extent = height / 2 + over;
        }
        else
        {
            top = height / 2;
            extent = static_cast<int>((0.5f - v) * static_cast<float>(height));
            upward = false;
        }
        if (!mFeedbackMode)
        {
            // The cast picks the 0..255 overload of withAlpha; a plain int would be ambiguous with
            // the float one.
            g.setColour(foreground.withAlpha(static_cast<juce::uint8>(26)));
            g.fillRect(x0, 0, w, height);
        }
        // A bar of no height has only its background column, and in feedback mode nothing at all.
        if (extent == 0)
            continue;
        g.setColour(mRestricted[At(i)] ? foreground.withAlpha(static_cast<juce::uint8>(128)) : foreground);
        if (!mFeedbackMode)
            g.fillRect(x0, top, w, extent);
        else if (upward)
            g.fillRect(x0, top - 4, w, 4);
        else
            g.fillRect(x0, top + extent, w, 4);
    }
    if (!mFeedbackMode && width > 0)
    {
        g.setColour(foreground);
        // The base line lies on a whole pixel row, at the centre for signed bars and on the last
        // row otherwise. It is drawn after the bars, so they don't cover it.
        const float y =
            mDefaultValue == 0.5f ? std::trunc(static_cast<float>(height) * 0.5f) : static_cast<float>(height - 1);
        g.fillRect(juce::Rectangle<float>(0.0f, y, static_cast<float>(width), 1.0f));
    }
}

} // namespace Vorlake::JuceVorlakeLib
