/*
 * Paints a disc with the icon's foreground and text over it, unless the base class's own painting
 * is asked for. UpdateStatus stores a status and UpdateColours turns it into a resting pair of
 * colours. Hovering and the pulse timer then replace just the shown pair, so the resting pair
 * remains to return to. SetCopyState picks the tooltip from the status held at that moment, so the
 * copy source gets its cancel text only if UpdateStatus ran first.
 */
#include "widgets/display/CopyIcon.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/sliders/SliderReading.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

CopyIcon::CopyIcon(const std::string& inName, int inIndex, bool inHoverEnabled, bool inShowOnCopy)
    : SmartComponent(inName), mIndex(inIndex), mHoverEnabled(inHoverEnabled), mShowOnCopy(inShowOnCopy)
{
    RegisterSlot<void(int, int)>("UpdateStatus", [this](int inItem, int inStatus) { UpdateStatus(inItem, inStatus); });
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

juce::Colour CopyIcon::Dimmed(juce::Colour inColour)
{
    const auto dim = [](juce::uint8 inByte) {
        // The cast drops the fraction: 255 gives 196.15 and is stored as 196.
        return static_cast<juce::uint8>(static_cast<float>(inByte) * 0.7692308f);
    };
    return juce::Colour(dim(inColour.getRed()), dim(inColour.getGreen()), dim(inColour.getBlue()), inColour.getAlpha());
}

std::unique_ptr<SmartComponent> CopyIcon::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    auto icon =
        std::make_unique<CopyIcon>(inName, r.Int("index", 1), r.Int("hover", 0) == 1, r.Int("show-on-copy", 0) == 1);
    icon->mDefaultColour = r.Colour("default-color", icon->mDefaultColour);
    icon->mSelectedColour = r.Colour("selected-color", icon->mSelectedColour);
    icon->mActiveColour = r.Colour("active-color", icon->mActiveColour);
    icon->mDefaultCircleColour = r.Colour("default-circle-color", icon->mDefaultCircleColour);
    // Only the active disc is dimmed. A missing attribute stays fully transparent, since dimming
    // keeps the alpha of 0.
    icon->mActiveCircleColour = Dimmed(r.Colour("active-circle-color", juce::Colour(0x00000000u)));
    icon->mPulseCircleColour = icon->mActiveCircleColour;
    icon->mOwnStyle = r.Bool("sc-style", false);
    const std::string copy = r.Text("tooltip-copy", "");
    const std::string paste = r.Text("tooltip-paste", "");
    // The tooltips are taken as a pair: with just one of them given, both stay empty and
    // SetCopyState leaves the tooltip alone.
    if (!copy.empty() && !paste.empty())
    {
        icon->mCopyTooltip = copy;
        icon->mPasteTooltip = paste;
        icon->mTooltip = copy;
    }
    return icon;
}

void CopyIcon::UpdateStatus(int inItem, int inStatus)
{
    if (inItem + 1 != mIndex)
        return;
    if (mShowOnCopy)
    {
        // Both tests need the old status, so they run before mStatus is overwritten. Only a change
        // into or out of copy source touches visibility, and an icon leaving that status stays
        // visible while the copy state is 1.
        if (inStatus == kCopySource && mStatus != kCopySource)
            setVisible(true);
        else if (mStatus == kCopySource && inStatus != kCopySource && mCopyState != 1)
            setVisible(false);
    }
    mStatus = inStatus;
    UpdateColours();
    repaint();
}

void CopyIcon::Apply(juce::Colour inForeground, juce::Colour inBackground)
{
    mShownForeground = inForeground;
    mShownBackground = inBackground;
    SetTextColour(inForeground);
    SetBackgroundColour(inBackground);
}

juce::Colour CopyIcon::HoverColour() const
{
    const FilledDrawable& background = GetLook(kHoverLook).GetBackground();
    return background.HasOwnColour() ? background.GetColour() : juce::Colour();
}

void CopyIcon::UpdateColours()
{
    // An unknown status keeps these values, so foreground and disc both become transparent.
    juce::Colour foreground(0x00000000u);
    juce::Colour disc(0x00000000u);
    switch (mStatus)
    {
        case kIdle:
            foreground = mDefaultColour;
            disc = mDefaultCircleColour;
            break;
        case kSelected:
            foreground = mSelectedColour;
            disc = mActiveCircleColour;
            break;
        case kHovered:
            foreground = mDefaultColour;
            disc = mHoverEnabled ? HoverColour() : mDefaultCircleColour;
            break;
        case kCopySource:
            foreground = mActiveColour;
            disc = mActiveCircleColour;
            break;
        default:
            break;
    }
    mCurrentForeground = foreground;
    mCurrentBackground = disc;
    Apply(foreground, disc);
}

void CopyIcon::SetCopyState(int inState)
{
    // Any state but 0 is just recorded, with a tooltip change for state 1. Without a copy tooltip,
    // state 0 takes this path too and leaves status and colours as they are.
    if (inState != 0 || mCopyTooltip.empty())
    {
        if (!mPasteTooltip.empty() && inState == 1)
            mTooltip = mStatus == kCopySource ? kCancelTooltip : mPasteTooltip;
        mCopyState = inState;
        return;
    }
    // Runs before the reset below, which would erase the copy source status and the previous copy
    // state tested here.
    if (mShowOnCopy && mCopyState != 1 && mStatus == kCopySource)
        setVisible(false);
    mStatus = kIdle;
    UpdateColours();
    repaint();
    mTooltip = mCopyTooltip;
    mCopyState = 0;
}

void CopyIcon::StartPulse()
{
    mPulse = true;
    startTimer(20);
}

void CopyIcon::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mHoverEnabled)
    {
        // Brings back the foreground of the status first, as a running pulse may have left a
        // blended one in mShownForeground; then only the disc takes the hover colour.
        UpdateColours();
        Apply(mShownForeground, HoverColour());
    }
    SmartComponent::mouseEnter(inEvent);
}

void CopyIcon::mouseExit(const juce::MouseEvent& inEvent)
{
    if (mHoverEnabled)
        UpdateColours();
    SmartComponent::mouseExit(inEvent);
}

void CopyIcon::PaintContent(juce::Graphics& ioGraphics)
{
    if (mOwnStyle)
    {
        SmartComponent::PaintContent(ioGraphics);
        return;
    }
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    ioGraphics.setColour(GetBackground().GetColour());
    // The disc is centred and covers three quarters of each side: a 40 by 40 icon gets a 30 by 30
    // disc at 5, 5.
    ioGraphics.fillEllipse(0.125f * w, 0.125f * h, 0.75f * w, 0.75f * h);
    GetCurrentDrawable().PaintForeground(ioGraphics);
    GetCurrentDrawable().PaintText(ioGraphics);
}

void CopyIcon::timerCallback()
{
    if (!mPulse)
    {
        stopTimer();
        return;
    }
    // Steps 0 to 25 run x from 0 to 1, so a ramp takes 26 ticks, roughly half a second at 20 ms
    // each.
    float x = static_cast<float>(mPulseStep) * 0.04f;
    ++mPulseStep;
    if (x >= 1.0f)
    {
        x = 1.0f;
        ++mPulseCount;
        mPulseStep = 0;
    }
    const bool source = mStatus == kCopySource;
    // A copy source already rests on mActiveColour, so a ramp from there would show no change in
    // the foreground; it starts from the selected colour instead.
    const juce::Colour fromForeground = source ? mSelectedColour : mCurrentForeground;
    const juce::Colour fromBackground = source ? mActiveCircleColour : mCurrentBackground;
    Apply(fromForeground.interpolatedWith(mActiveColour, x), fromBackground.interpolatedWith(mPulseCircleColour, x));
    // True on the tick that completes the third ramp. mPulseStep was zeroed on that same tick, so
    // the next StartPulse begins at step 0.
    if (mPulseCount > 2)
    {
        stopTimer();
        mPulse = false;
        mPulseCount = 0;
        Apply(mCurrentForeground, mCurrentBackground);
        if (mShowOnCopy && mStatus != kCopySource && mCopyState != 1)
            setVisible(false);
    }
    repaint();
}

void RegisterCopyIconWidget()
{
    UIBuilder::RegisterWidgetCreator("copyicon",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return CopyIcon::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
