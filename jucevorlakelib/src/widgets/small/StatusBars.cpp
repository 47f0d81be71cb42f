#include "widgets/small/StatusBars.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
IPollingStatusBar::Clock& ClockHolder()
{
    static IPollingStatusBar::Clock clock;
    return clock;
}

constexpr juce::uint32 kUnsetColour = 0x00FFFFFFu;
} // namespace

// -- IStatusBar ----------------------------------------------------------------------------------

IStatusBar::IStatusBar(const std::string& inName) : SmartComponent(inName)
{
    RegisterSlot<void(double)>("SetProgress", [this](double inValue) { SetProgress(inValue, true); });
}

IStatusBar::~IStatusBar()
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
}

void IStatusBar::ClearStatus()
{
    stopTimer(kHideTimer);
}

void IStatusBar::SetProgress(double inValue, bool inShowPercent)
{
    mProgress = inValue;
    SetStatus(&mProgress, inShowPercent, {});
}

void IStatusBar::timerCallback(int inTimerId)
{
    Guarded("IStatusBar::timerCallback", [this, inTimerId] {
        if (inTimerId == kHideTimer)
            ClearStatus();
        else if (inTimerId == kPollTimer)
            Poll();
    });
}

// -- StatusBar -----------------------------------------------------------------------------------

StatusBar::~StatusBar()
{
    if (mJuceBar)
        removeChildComponent(mJuceBar.get());
}

void StatusBar::ClearStatus()
{
    IStatusBar::ClearStatus();
    if (mJuceBar)
    {
        removeChildComponent(mJuceBar.get());
        mJuceBar.reset();
    }
    if (mCloseOnHide)
        CloseComponent();
}

void StatusBar::SetStatus(double* inValue, bool inShowPercent, const std::string& inText)
{
    if (mJuceBar)
        StatusBar::ClearStatus();
    mJuceBar = std::make_unique<juce::ProgressBar>(*inValue);
    // An unset foreground resolves to transparent black here, not to the
    // transparent white that marks "no colour": any fully transparent colour
    // leaves the toolkit's own, or the bar would be drawn invisible.
    const juce::Colour foreground = GetCurrentDrawable().GetForeground().GetColour();
    if (foreground.getARGB() != kUnsetColour && foreground.getAlpha() != 0)
        mJuceBar->setColour(juce::ProgressBar::foregroundColourId, foreground);
    if (!inShowPercent)
        mJuceBar->setTextToDisplay(juce::String::fromUTF8(inText.c_str()));
    mJuceBar->setBounds(0, 1, getWidth() - 1, getHeight() - 2);
    mJuceBar->setVisible(true);
    addAndMakeVisible(mJuceBar.get());
}

// -- IPollingStatusBar ---------------------------------------------------------------------------

void IPollingStatusBar::SetClock(Clock inClock)
{
    ClockHolder() = std::move(inClock);
}

std::int64_t IPollingStatusBar::Now()
{
    const Clock& clock = ClockHolder();
    return clock ? clock() : juce::Time::currentTimeMillis();
}

std::string IPollingStatusBar::PercentText(double inValue, const std::string& inPrefix)
{
    if (!IsDeterminate(inValue))
        return inPrefix;
    return inPrefix + std::to_string(std::lround(inValue * 100.0)) + "%";
}

std::string IPollingStatusBar::DisplayedText(double inValue, const std::string& inText) const
{
    if (!mShowPercent)
        return inText;
    const std::string prefix = mConcatenatePercentAndStatus && !inText.empty() ? inText + ": " : std::string();
    return PercentText(inValue, prefix);
}

void IPollingStatusBar::SetStatus(double* inValue, bool inShowPercent, const std::string& inText)
{
    stopTimer(kHideTimer);
    stopTimer(kPollTimer);
    mValue = inValue;
    mShowing = true;
    mLastValue = inValue != nullptr ? *inValue : 0.0;
    mShowPercent = inShowPercent;
    SetText(DisplayedText(mLastValue, inText));
    if (!isVisible())
        return;
    // A value of our own that is known changes only through a call: no polling.
    if (inValue != &mProgress || !IsDeterminate(mLastValue))
        startTimer(kPollTimer, mPollPeriodMs);
    repaint();
}

void IPollingStatusBar::ClearStatus()
{
    IStatusBar::ClearStatus();
    mShowing = false;
    mProgress = 0.0;
    stopTimer(kPollTimer);
    if (mCloseOnHide)
        CloseComponent();
}

void IPollingStatusBar::visibilityChanged()
{
    IStatusBar::visibilityChanged();
    if (isVisible() && mShowing)
        startTimer(kPollTimer, mPollPeriodMs);
    else
        stopTimer(kPollTimer);
}

void IPollingStatusBar::Poll()
{
    if (mValue == nullptr)
        return;
    const double value = *mValue;
    if (value != mLastValue)
    {
        mLastValue = value;
        if (mShowPercent && IsDeterminate(value))
            SetText(DisplayedText(value, mStatusText));
        repaint();
    }
    else if (!IsDeterminate(value))
        repaint();
}

// -- ProgressBar ---------------------------------------------------------------------------------

std::pair<float, float> ProgressBar::BarSpan(float inWidth) const
{
    const double v = mValue != nullptr ? *mValue : 0.0;
    if (IsDeterminate(v))
        return {0.0f, std::min(inWidth, static_cast<float>(v) * inWidth)};
    // A band of 0.4 of the width sweeping across every two seconds.
    const float a = static_cast<float>(Now() % 2000) * 0.0007f;
    return {std::max(0.0f, (a - 0.4f) * inWidth), std::min(inWidth, a * inWidth)};
}

void ProgressBar::PaintContent(juce::Graphics& ioGraphics)
{
    if (mFullHide && !mShowing)
        return;
    const ADrawable& look = GetCurrentDrawable();
    look.PaintBackground(ioGraphics);
    if (mValue == nullptr || !mShowing)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto [start, end] = BarSpan(w);
    {
        juce::Graphics::ScopedSaveState saved(ioGraphics);
        const int corners = look.GetRoundedCorners();
        const float cornerSize = look.GetRoundedCornersSize();
        if (corners != 0 && cornerSize > 0.0f)
        {
            const auto on = [corners](int inA, int inB) { return (corners & (inA | inB)) != 0; };
            juce::Path clip;
            clip.addRoundedRectangle(0.0f, 0.0f, w, h, cornerSize, cornerSize, on(ADrawable::kTop, ADrawable::kLeft),
                                     on(ADrawable::kTop, ADrawable::kRight), on(ADrawable::kBottom, ADrawable::kLeft),
                                     on(ADrawable::kBottom, ADrawable::kRight));
            ioGraphics.reduceClipRegion(clip);
        }
        ioGraphics.setColour(look.GetForeground().GetColour());
        ioGraphics.fillRect(juce::Rectangle<float>(start, 0.0f, end - start, h));
    }
    look.PaintText(ioGraphics);
}

// -- CircularStatusBar ---------------------------------------------------------------------------

CircularStatusBar::CircularStatusBar(const std::string& inName, float inRadius, float inThickness)
    : IPollingStatusBar(inName), mRadius(inRadius), mThickness(inThickness)
{
}

void CircularStatusBar::PaintContent(juce::Graphics& ioGraphics)
{
    const ADrawable& look = GetCurrentDrawable();
    look.PaintBackground(ioGraphics);
    if (mValue == nullptr || !mShowing)
        return;
    const double v = *mValue;
    if (!IsDeterminate(v))
    {
        look.PaintText(ioGraphics);
        return;
    }
    const float s = GetRenderScale();
    juce::Path arc;
    arc.addCentredArc(static_cast<float>(getWidth()) / 2.0f, static_cast<float>(getHeight()) / 2.0f, mRadius * s,
                      mRadius * s, 0.0f, 0.0f, static_cast<float>(v) * 6.2831855f, true);
    ioGraphics.setColour(look.GetForeground().GetColour());
    ioGraphics.strokePath(
        arc, juce::PathStrokeType(mThickness * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// -- StatusBarControlled -------------------------------------------------------------------------

template <class T>
void StatusBarControlled<T>::CheckParamKinds(const std::vector<int>& inParamIds)
{
    mProgressParamId = inParamIds.empty() ? -1 : inParamIds.front();
    if (inParamIds.size() == 2)
        mStatusParamId = inParamIds[1];
    // Thrown as the builder's own exception rather than as bare text: the
    // builder's catch-all would drop a bare text from the error it reports,
    // and the handlers that catch only standard exceptions (a rebuild after a
    // resolution change) would let it end the process. The texts are the ones
    // GUI authors know.
    if (mProgressParamId >= 0 && Envelopes::GetParamDataSize(*this, mProgressParamId) > 0)
        KYV_THROW("StatusBar first param should be a float (Progress)");
    if (mStatusParamId >= 0 && Envelopes::GetParamDataSize(*this, mStatusParamId) == 0)
        KYV_THROW("StatusBar first param should be data (Status)");
}

template <class T>
void StatusBarControlled<T>::UpdateViewFromModel(int inParamId)
{
    if (inParamId == mProgressParamId && mProgressParamId >= 0)
        this->mProgress = static_cast<double>(GetParameterController(mProgressParamId).GetNormalizedValue());
    else if (inParamId == mStatusParamId && mStatusParamId >= 0)
    {
        const std::vector<std::uint8_t> data = Envelopes::GetParamData(*this, mStatusParamId);
        this->mStatusText = std::string(data.begin(), std::find(data.begin(), data.end(), std::uint8_t{0}));
    }
    if (!this->isVisible())
        return;
    const double v = this->mProgress;
    const bool inProgress = v > 0.0 && v < 1.0;
    const auto startHiding = [this] {
        if (this->isTimerRunning(IStatusBar::kHideTimer))
            return;
        this->repaint();
        this->startTimer(IStatusBar::kHideTimer, mTimeToHide);
    };
    if (this->mStatusText.empty() || inProgress)
    {
        if (inProgress)
            this->SetStatus(&this->mProgress, true, this->mStatusText);
        else
            startHiding();
    }
    else
    {
        this->SetStatus(&this->mProgress, false, this->mStatusText);
        if (v >= 1.0)
            startHiding();
    }
    this->repaint();
}

template class StatusBarControlled<StatusBar>;
template class StatusBarControlled<ProgressBar>;
template class StatusBarControlled<CircularStatusBar>;

// -- Creators ------------------------------------------------------------------------------------

namespace
{
// The bar bound to the parameters of the record.
template <class T, class... Args>
std::unique_ptr<IStatusBar> MakeBoundBar(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                         const ParametersAttributes& inRecord, Args... inArgs)
{
    BuilderShared& shared = ioBuilder.GetShared();
    auto bar = std::make_unique<StatusBarControlled<T>>(&ioBuilder, inRecord.IdsWithMainFirst(), inName, inArgs...);
    bar->SetTimeToHide(
        XMLUtils::GetAttributeWithMax<int>("time-to-hide", &inNode, nullptr, 1000, shared.mDoubleConstants));
    bar->SetCloseOnHide(XMLUtils::GetBoolAttribute("close-on-hide", &inNode, nullptr, false));
    InitViewControlledFromNode(&inNode, inName, shared, inRecord, *bar, false);
    ApplyParamDisplayOptions(bar.get(), *bar, shared.mParamTooltipManager, inRecord);
    return bar;
}

// The parameter attributes are read first, for a plain bar too, so that their
// errors are raised; the bar is bound when the record names parameters (a
// "param" or a list, also one from <for>, <group> or <replace>, and also a
// name that resolves to nothing), and plain otherwise.
template <class T, class... Args>
std::unique_ptr<IStatusBar> MakeBar(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                    Args... inArgs)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    if (!record.NamesParameters())
        return std::make_unique<T>(inName, inArgs...);
    return MakeBoundBar<T>(ioBuilder, inNode, inName, record, inArgs...);
}

std::unique_ptr<SmartComponent> CreateProgressBar(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                  const std::string& inName)
{
    std::unique_ptr<IStatusBar> bar = MakeBar<ProgressBar>(ioBuilder, inNode, inName);
    auto& progress = dynamic_cast<ProgressBar&>(*bar);
    progress.SetFullHide(XMLUtils::GetBoolAttribute("full-hide", &inNode, nullptr, false));
    progress.SetConcatenatePercentAndStatus(
        XMLUtils::GetBoolAttribute("concatenate-percent-and-status", &inNode, nullptr, false));
    return bar;
}

std::unique_ptr<SmartComponent> CreateCircularStatusBar(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const auto radius = XMLUtils::GetRequiredAttributeWithMax<float>("radius", &inNode, style, shared.mDoubleConstants);
    const auto thickness =
        XMLUtils::GetRequiredAttributeWithMax<float>("thickness", &inNode, style, shared.mDoubleConstants);
    return MakeBar<CircularStatusBar>(ioBuilder, inNode, inName, radius, thickness);
}
} // namespace

void RegisterStatusBarWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "statusbar", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            return std::unique_ptr<SmartComponent>(MakeBar<StatusBar>(ioBuilder, inNode, inTitle));
        });
    UIBuilder::RegisterWidgetCreator(
        "progressbar", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return CreateProgressBar(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "circularstatusbar", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                bool& /*ioChildren*/) { return CreateCircularStatusBar(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
