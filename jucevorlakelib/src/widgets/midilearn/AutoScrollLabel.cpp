/*
 * Slides a text that is wider than its label to the left while the mouse is over it, and puts it
 * back when the mouse leaves. MeasureText runs after each change of text or layout and leaves the
 * width and the overflow flag that mouseEnter and StartScrolling rely on. From then on
 * timerCallback advances mElapsed and turns it into an offset between 0 and the negative
 * mOverflow.
 */
#include "widgets/midilearn/AutoScrollLabel.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The number as the standard stream prints a float ("60", "500").
std::string FormatFloat(float inValue)
{
    std::ostringstream stream;
    // std::to_string would give "60.000000" here.
    stream << inValue;
    return stream.str();
}
} // namespace

AutoScrollLabel::AutoScrollLabel(const std::string& inName) : SmartComponent(inName) {}

AutoScrollLabel::~AutoScrollLabel()
{
    stopTimer();
}

std::unique_ptr<SmartComponent> AutoScrollLabel::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    auto label = std::make_unique<AutoScrollLabel>(inName);
    label->ReadScrollAttributes(inNode, shared.GetStyleNode(inNode), shared);
    return label;
}

void AutoScrollLabel::ReadScrollAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                           const BasicShared& inShared)
{
    const auto readRanged = [&](std::string_view inAttribute, float inLow, float inHigh, float& ioValue,
                                const char* inWhat) {
        // A missing attribute leaves the member's value as it is, without a warning.
        if (XMLUtils::GetAttribute(inAttribute, &inNode, inStyleNode) == nullptr)
            return;
        const double value = XMLUtils::GetAttributeWithMax<double>(inAttribute, &inNode, inStyleNode, ioValue,
                                                                   inShared.mDoubleConstants);
        // Both bounds are allowed. NaN fails the comparison and so takes the warning path too.
        if (value >= inLow && value <= inHigh)
            ioValue = static_cast<float>(value);
        else
            CLog::Write("GUI", kLogWarning, inWhat, " for component : ", getName().toStdString(),
                        " is out of range. Using default value of ", FormatFloat(ioValue));
    };
    readRanged("scroll-period", 10.0f, 1000.0f, mScrollPeriod, "Scroll Period");
    readRanged("scroll-delay", 0.0f, 2000.0f, mScrollDelay, "Scroll Delay");
    mReverseScroll = XMLUtils::GetBoolAttributeOrConstant("reverse-scroll", &inNode, inStyleNode, mReverseScroll,
                                                          inShared.mDoubleConstants);
}

void AutoScrollLabel::MeasureText()
{
    const TextDrawable& text = GetTextDrawable();
    // The blanks on both sides count towards the width, so a text that only just fits without them
    // is treated as overflowing.
    const juce::String padded = " " + juce::String::fromUTF8(text.GetText().c_str()) + " ";
    mTextWidth = text.GetFont().getStringWidthFloat(padded);
    mTextOverflows = mTextWidth > static_cast<float>(getWidth());
}

void AutoScrollLabel::StartScrolling()
{
    mDirection = 1.0f;
    mOverflow = std::min(0.0f, static_cast<float>(getWidth()) - mTextWidth);
    // Text that fits starts no timer, which also keeps a zero mDuration out of the division in
    // timerCallback.
    if (mOverflow == 0.0f)
        return;
    mElapsed = 0.0f;
    // The period is both the tick interval and the milliseconds per pixel, so the text moves one
    // pixel a tick. A text of 150 in a label of 100 overflows by -50; at a period of 60 that takes
    // 3000 ms.
    mDuration = -mOverflow * mScrollPeriod;
    startTimer(static_cast<int>(mScrollPeriod));
}

void AutoScrollLabel::SetTextOffset(float inOffset)
{
    // Offset 0 is let through even for a text that fits, so mouseExit can always restore the start
    // position.
    if (!mTextOverflows && inOffset != 0.0f)
        return;
    mOffset = inOffset;
    TextDrawable& text = GetTextDrawable();
    const juce::Rectangle<float> bounds = text.GetDrawBounds();
    // Wider by the shift, so the end of the text is not cut at the right edge.
    text.SetBounds(
        {mOffset, bounds.getY(), std::max(0.0f, static_cast<float>(getWidth()) - mOffset), bounds.getHeight()});
    repaint();
}

void AutoScrollLabel::timerCallback()
{
    if (!mTextOverflows)
        return;
    // Negative during the delay, which the clamp below turns into offset 0. With a delay of 500
    // and a duration of 3000, an elapsed 2000 gives 0.5, half the overflow.
    float t = (mElapsed - mScrollDelay) / mDuration;
    // std::clamp would pass a NaN on into the text's bounds.
    if (std::isnan(t))
        t = 0.0f;
    SetTextOffset(std::clamp(t, 0.0f, 1.0f) * mOverflow);
    mElapsed += mDirection * mScrollPeriod;
    if (!mReverseScroll)
        return;
    // The text rests for one full delay at either end, half before the turn and half after. With a
    // delay of 500 and a duration of 3000 it arrives at 3500, turns once past 3750 and moves again
    // below 3500; on the way back it turns at 250.
    if ((mDirection > 0.0f && mElapsed > 1.5f * mScrollDelay + mDuration) ||
        (mDirection < 0.0f && mElapsed <= 0.5f * mScrollDelay))
        mDirection = -mDirection;
}

void AutoScrollLabel::SetText(const std::string& inText)
{
    SmartComponent::SetText(inText);
    // Must follow the base call, since the measurement reads the text back from the drawable.
    MeasureText();
}

void AutoScrollLabel::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    MeasureText();
}

void AutoScrollLabel::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // A new width can change whether the text overflows.
    MeasureText();
}

void AutoScrollLabel::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (mTextOverflows)
        StartScrolling();
}

void AutoScrollLabel::mouseExit(const juce::MouseEvent& inEvent)
{
    // The timer stops first, so no later tick moves the text away from the start again.
    stopTimer();
    SetTextOffset(0.0f);
    mElapsed = 0.0f;
    SmartComponent::mouseExit(inEvent);
}

} // namespace Vorlake::JuceVorlakeLib
