// Features that change how a slider looks with its value or with time: the
// background tinted by the value, the cover at the default value, the ghost
// span, the fade in and out around changes and the folding fader.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Clock ---------------------------------------------------------------------------------------

namespace
{
std::function<std::int64_t()>& ClockOverride()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

constexpr std::int64_t kNsPerMs = 1000000;
constexpr int kFadeTickMs = 17;
} // namespace

std::int64_t SliderClockNowNs()
{
    if (const auto& clock = ClockOverride())
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetSliderClock(std::function<std::int64_t()> inClock)
{
    ClockOverride() = std::move(inClock);
}

// -- Varying colour ------------------------------------------------------------------------------

void WithVaryingColor::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                     const ParametersAttributes& /*inRecord*/)
{
    const SliderReading::Reader r(inNode, ioShared);
    mMinAlpha = r.Float("min-alpha", 0.5f);
    if (mMinAlpha < 0.0f || mMinAlpha > 1.0f)
        KYV_THROW("(", inName, ") WithVaryingColor: Invalid min alpha");
    mMaxAlpha = r.Float("max-alpha", 1.0f);
    if (mMinAlpha < 0.0f || mMaxAlpha > 1.0f || mMaxAlpha < mMinAlpha)
        KYV_THROW("(", inName, ") WithVaryingColor: Invalid max alpha");
    mAlphaOrigin = r.Float("alpha-origin", 0.5f);
    if (mAlphaOrigin < 0.0f || mAlphaOrigin > 1.0f)
        KYV_THROW("(", inName, ") WithVaryingColor: Invalid alpha origin");
    mPositiveColour = r.Colour("positive-color", mPositiveColour);
    mNeutralColour = r.Colour("neutral-color", mNeutralColour);
    mNegativeColour = r.Colour("negative-color", mNegativeColour);
    const float a = mAlphaOrigin - mMinAlpha;
    const float b = mMaxAlpha - mAlphaOrigin;
    mMaxAlphaDistance = a > b ? a : b;
}

void WithVaryingColor::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController() || inParamId != slider.GetShownParamId())
        return;
    const float v = slider.GetViewValue(inParamId);
    juce::Colour result;
    if (mPositiveColour.getAlpha() != 0 || mNeutralColour.getAlpha() != 0 || mNegativeColour.getAlpha() != 0)
    {
        const juce::Colour target = v >= 0.5f ? mPositiveColour : mNegativeColour;
        const double d = std::fabs((static_cast<double>(v) - 0.5) + static_cast<double>(v) - 0.5);
        const double e = 1.0 - d;
        const auto mix = [&](juce::uint8 inNeutral, juce::uint8 inTarget) {
            return static_cast<juce::uint8>(static_cast<int>(inNeutral * e + inTarget * d));
        };
        result = juce::Colour(
            mix(mNeutralColour.getRed(), target.getRed()), mix(mNeutralColour.getGreen(), target.getGreen()),
            mix(mNeutralColour.getBlue(), target.getBlue()), mix(mNeutralColour.getAlpha(), target.getAlpha()));
    }
    else
    {
        // Limits that leave no distance (origin, minimum and maximum alpha
        // all equal) would divide by zero: the value then counts as far.
        const float t =
            mMaxAlphaDistance > 0.0f ? std::clamp(std::fabs(v - mAlphaOrigin) / mMaxAlphaDistance, 0.0f, 1.0f) : 1.0f;
        const float a = t * (mMaxAlpha - mMinAlpha) + mMinAlpha;
        juce::uint8 alpha = 0;
        if (a >= 1.0f)
            alpha = 255;
        else if (a > 0.0f)
            alpha = static_cast<juce::uint8>(std::nearbyint(a * 255.0f));
        result = slider.GetBackground().GetColour().withAlpha(alpha);
    }
    slider.SetBackgroundColour(result);
    // The whole component with its effect margins: a shadow or glow of the
    // background drawn outside the bounds changes with it. The component's
    // own repaint is clipped to its bounds, so the parent repaints the area.
    if (juce::Component* parent = slider.getParentComponent())
        parent->repaint(slider.GetBoundsWithEffects());
    else
        slider.repaint();
}

// -- Hide on default -----------------------------------------------------------------------------

void WithHideOnDefaultValue::SetAttributes(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                                           const ParametersAttributes& /*inRecord*/)
{
    const SliderReading::Reader r(inNode, ioShared);
    mHiddingColour = r.Colour("hidding-color", mHiddingColour);
    mHideComponentMode = r.Bool("hide-component-mode", false);
}

namespace
{
// The shown value against its default, the default taken as the parameter holds it.
bool AtDefault(ISlider& ioSlider)
{
    const int id = ioSlider.GetShownParamId();
    return ioSlider.GetViewValue(id) == ioSlider.GetParamDefaultValue(id);
}
} // namespace

void WithHideOnDefaultValue::UpdateViewFromModel(int /*inParamId*/)
{
    ISlider& slider = GetSlider();
    if (!mHideComponentMode || !slider.HasController())
        return;
    const float alpha = AtDefault(slider) ? 0.0f : 1.0f;
    if (slider.getAlpha() != alpha)
        slider.setAlpha(alpha);
}

void WithHideOnDefaultValue::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (mHideComponentMode || !slider.HasController())
        return;
    // A press of any input source, a touch or a pen as well as the mouse.
    const bool pressed = slider.isMouseButtonDown();
    juce::Component* focus = juce::Component::getCurrentlyFocusedComponent();
    const bool focused = focus != nullptr && focus != &slider && slider.isParentOf(focus);
    if (!AtDefault(slider) || pressed || focused)
        return;
    float t = 0.0f;
    if (slider.GetBorderEnabled())
    {
        t = slider.GetBorder().GetThickness();
        if (t > 0.0f)
            t = std::max(t, 0.1f);
        else
            t = 0.0f;
    }
    const juce::Rectangle<float> area(t, t, static_cast<float>(slider.getWidth()) - 2.0f * t,
                                      static_cast<float>(slider.getHeight()) - 2.0f * t);
    ioGraphics.setColour(mHiddingColour);
    const float corner = slider.GetRoundedCornersSize();
    if (corner > 0.0f)
        ioGraphics.fillRoundedRectangle(area, corner);
    else
        ioGraphics.fillRect(area);
}

bool WithHideOnDefaultValue::OnMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, int& /*ioParamId*/)
{
    // Nothing else repaints a click that leaves the value alone, so the cover
    // would stay on screen for the whole press, or stay off after it.
    if (inKind == ISlider::kMouseDown || inKind == ISlider::kMouseUp)
        RepaintCover();
    return false;
}

void WithHideOnDefaultValue::OnFocusChange()
{
    RepaintCover();
}

void WithHideOnDefaultValue::RepaintCover()
{
    if (!mHideComponentMode)
        GetSlider().repaint();
}

// -- Ghost ---------------------------------------------------------------------------------------

void WithGhost::SetAttributes(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                              const ParametersAttributes& /*inRecord*/)
{
    mGhostColour = SliderReading::Reader(inNode, ioShared).Colour("ghost-color", mGhostColour);
}

void WithGhost::OnGhostValue(int /*inParamId*/, float /*inValue*/)
{
    GetSlider().repaint();
}

void WithGhost::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    const float g = slider.mGhostValue;
    if (!(g >= 0.0f) || !slider.HasController())
        return;
    const int main = slider.GetMainParamId();
    const float v = slider.GetViewValue(main);
    slider.DrawSpan(ioGraphics, v, g - v, mGhostColour, slider.GetAssignOverlayColour(main), false);
}

// -- Auto fade -----------------------------------------------------------------------------------

class WithAutoFade::FadeTimer : public juce::Timer
{
public:
    FadeTimer(ISlider& ioSlider, const WithAutoFade& inSettings)
        : mFadeInMs(inSettings.mFadeInMs), mIdleMs(inSettings.mIdleMs), mFadeOutMs(inSettings.mFadeOutMs),
          mHideWhenTransparent(inSettings.mHideWhenTransparent), mSlider(ioSlider)
    {
    }
    ~FadeTimer() override { stopTimer(); }

    void StartFadeIn()
    {
        mFadeInStart = SliderClockNowNs();
        mLastActivity = mFadeInStart;
        mFadingIn = true;
        startTimer(kFadeTickMs);
        if (mHideWhenTransparent)
            mSlider.setVisible(true);
    }
    void Retrigger()
    {
        if (!isTimerRunning())
        {
            StartFadeIn();
            return;
        }
        if (!mFadingOut)
            return;
        const std::int64_t now = SliderClockNowNs();
        mFadingIn = true;
        mFadingOut = false;
        const float elapsedOut = static_cast<float>(now - mFadeOutStart) * 1e-6f;
        // A fade-out of 0 ms has nothing left to reverse; dividing by it would
        // put a not-a-number start time (and opacity) on the fade-in.
        const float left = mFadeOutMs > 0 ? 1.0f - elapsedOut / static_cast<float>(mFadeOutMs) : 0.0f;
        mFadeInStart = now - static_cast<std::int64_t>(left * static_cast<float>(mFadeInMs) * 1e6f);
        startTimer(kFadeTickMs);
    }
    void timerCallback() override
    {
        const std::int64_t now = SliderClockNowNs();
        if (mFadingIn)
        {
            const std::int64_t elapsed = (now - mFadeInStart) / kNsPerMs;
            // A 0 ms fade ends at its first tick: 0 / 0 would hand the
            // component a not-a-number opacity.
            if (elapsed <= mFadeInMs && mFadeInMs > 0)
                SetOpacity(static_cast<float>(elapsed) / static_cast<float>(mFadeInMs));
            else
            {
                mFadingIn = false;
                SetOpacity(1.0f);
                // 1 ms up to the longest period the toolkit takes: it stops a
                // timer started with 0 (or an int wrapped negative), and the
                // slider would then stay opaque for good.
                startTimer(static_cast<int>(std::clamp<std::int64_t>(mIdleMs, 1, std::numeric_limits<int>::max())));
            }
        }
        else if (mFadingOut)
        {
            const std::int64_t elapsed = (now - mFadeOutStart) / kNsPerMs;
            if (elapsed <= mFadeOutMs && mFadeOutMs > 0) // as the fade-in: no 0 / 0
                SetOpacity(1.0f - static_cast<float>(elapsed) / static_cast<float>(mFadeOutMs));
            else
            {
                mFadingOut = false;
                SetOpacity(0.0f);
                if (mHideWhenTransparent)
                    mSlider.setVisible(false);
                stopTimer();
            }
        }
        else if (now - mLastActivity > mIdleMs * kNsPerMs && !mForcedIn)
        {
            mFadingOut = true;
            mFadeOutStart = now;
            startTimer(kFadeTickMs);
        }
    }
    void SetOpacity(float inOpacity) { mSlider.SetComponentAlpha(inOpacity, true); }

    std::int64_t mFadeOutStart = 0;
    std::int64_t mLastActivity = 0;
    std::int64_t mFadeInStart = 0;
    std::int64_t mFadeInMs;
    std::int64_t mIdleMs;
    std::int64_t mFadeOutMs;
    bool mFadingIn = false;
    bool mFadingOut = false;
    bool mForcedIn = false;
    bool mHideWhenTransparent;
    ISlider& mSlider;
};

void WithAutoFade::SetAttributes(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                                 const ParametersAttributes& /*inRecord*/)
{
    const SliderReading::Reader r(inNode, ioShared);
    // Unsigned as every count of a GUI file reads: a negative one wraps.
    const auto duration = [&](const char* inName, std::uint32_t inDefault) {
        return XMLUtils::GetAttributeWithMax<unsigned>(inName, r.mNode, r.mStyle, inDefault,
                                                       r.mShared.mDoubleConstants);
    };
    mFadeInMs = duration("fade-in-time-ms", mFadeInMs);
    mIdleMs = duration("idle-time-ms", mIdleMs);
    mFadeOutMs = duration("fade-out-time-ms", mFadeOutMs);
    mHideWhenTransparent = r.Double("hide-when-transparent", mHideWhenTransparent ? 1.0 : 0.0) != 0.0;
    ISlider& slider = GetSlider();
    mFadeTimer = std::make_shared<FadeTimer>(slider, *this);
    slider.RegisterSlot<void(int)>("SetForceFadeIn", [this](int inForce) {
        if (!mFadeTimer)
            return;
        if (inForce == 0)
        {
            mFadeTimer->mForcedIn = false;
            return;
        }
        mFadeTimer->mLastActivity = SliderClockNowNs();
        mFadeTimer->mForcedIn = true;
        if (mFadeTimer->isTimerRunning())
            mFadeTimer->Retrigger();
        else
            mFadeTimer->StartFadeIn();
    });
    slider.SetComponentAlpha(0.0f, true);
}

void WithAutoFade::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController())
        return;
    const int main = slider.GetShownParamId();
    const float v = slider.GetViewValue(main);
    const bool sameAsBefore = main == mLastParamId;
    mLastParamId = inParamId;
    if (v != mLastValue && sameAsBefore && mFadeTimer)
    {
        if (!mFadeTimer->isTimerRunning())
            mFadeTimer->StartFadeIn();
        else
        {
            mFadeTimer->mLastActivity = SliderClockNowNs();
            if (mFadeTimer->mFadingOut)
                mFadeTimer->Retrigger();
        }
    }
    mLastValue = v;
}

void WithAutoFade::TickFade()
{
    if (mFadeTimer && mFadeTimer->isTimerRunning())
        mFadeTimer->timerCallback();
}

bool WithAutoFade::IsFadeRunning() const
{
    return mFadeTimer && mFadeTimer->isTimerRunning();
}

} // namespace Vorlake::JuceVorlakeLib
