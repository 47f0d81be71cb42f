#include "actions/SlidingTabbedGroup.h"

#include "actions/EasingCurve.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <cmath>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// -- Motion blur ------------------------------------------------------------------------------------

void BlurableComponent::SetMotionBlur(float inAmount, bool inHorizontal)
{
    const Axis axis = inHorizontal ? Axis::Horizontal : Axis::Vertical;
    const float radius = 0.04f * inAmount * static_cast<float>(inHorizontal ? getWidth() : getHeight());
    if (mAxis == Axis::None)
    {
        getInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        setInterceptsMouseClicks(false, false);
    }
    if (axis != mAxis || radius != mRadius)
        mNeedsRender = true;
    mAxis = axis;
    mRadius = radius;
}

void BlurableComponent::EndMotionBlur()
{
    // Only a blur saved the click states: a component that was never blurred
    // keeps its own.
    if (mAxis != Axis::None)
    {
        setInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        mNeedsRender = true;
    }
    // Effects cached while the page moved are drawn again from its content.
    if (ComponentFXList* effects = GetComponentFX())
        for (const auto& effect : *effects)
            if (effect != nullptr)
                effect->DropCache();
    mAxis = Axis::None;
    repaint();
}

// -- Sliding group ----------------------------------------------------------------------------------

namespace
{
void EndBlur(SmartComponent* inComponent)
{
    if (auto* blurable = dynamic_cast<BlurableComponent*>(inComponent))
        blurable->EndMotionBlur();
}
} // namespace

SlidingTabbedGroupControlled::~SlidingTabbedGroupControlled()
{
    stopTimer();
}

void SlidingTabbedGroupControlled::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    TabbedGroupControlled::InitFromXml(inNode, ioShared);
    const XmlAttribute* styleName = XMLUtils::GetAttribute("predefined-style", inNode, nullptr);
    const XmlNode* style = styleName != nullptr ? ioShared.GetRequiredStyleNode(styleName) : nullptr;
    const auto number = [&](std::string_view inName) -> std::optional<double> {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, style);
        if (attribute == nullptr)
            return std::nullopt;
        return XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants);
    };
    mCircular = number("circular-order").value_or(0.0) != 0.0;
    mHorizontal = number("horizontal-sliding").value_or(0.0) != 0.0;
    if (const std::optional<double> time = number("time-ms"))
    {
        mSlideTime = static_cast<int>(*time);
        mSteps = static_cast<int>(static_cast<float>(mSlideTime) / static_cast<float>(kTickMs));
    }
    if (const XmlAttribute* easing = XMLUtils::GetAttribute("easing", inNode, style))
        mEasing = EasingCurve::FromName(ioShared.ExpandBase(std::string(XmlValue(easing))));
}

void SlidingTabbedGroupControlled::OnAllGUILoaded()
{
    TabbedGroupControlled::OnAllGUILoaded();
    for (const Page& page : mPages)
        if (page.mComponents.size() > 1)
            KYV_THROW("SlidingTabbedGroupControlled can only deal with 1 component per controller. Name:", mName);
}

void SlidingTabbedGroupControlled::UpdateViewFromModel(int /*inParamId*/)
{
    SelectPage(0, false);
}

SmartComponent* SlidingTabbedGroupControlled::FirstOf(int inPage) const
{
    if (inPage < 0 || static_cast<std::size_t>(inPage) >= mPages.size())
        return nullptr;
    const auto& list = mPages[static_cast<std::size_t>(inPage)].mComponents;
    return list.empty() ? nullptr : list.front();
}

void SlidingTabbedGroupControlled::SelectPage(int /*inIndex*/, bool /*inFromButton*/)
{
    const int page = GetParameterPage();
    const bool sliding = isTimerRunning();
    if ((sliding && page == mTarget) || (!sliding && page == mCurrent))
    {
        mInitialised = true;
        return;
    }
    if (sliding)
    {
        EndBlur(FirstOf(mCurrent));
        mCurrent = mTarget;
    }
    mTarget = page;
    const auto count = static_cast<int>(mPages.size());
    if (mTarget < 0 || mTarget >= count || mCurrent < 0 || mCurrent >= count)
        return;
    if (SmartComponent* current = FirstOf(mCurrent))
        current->OpenComponent();
    for (int j = 0; j < count; ++j)
        if (SmartComponent* other = FirstOf(j); j != mCurrent && other != nullptr && other->isVisible())
            other->CloseComponent();
    mStep = 0;
    if (mCircular)
    {
        int difference = mTarget - mCurrent;
        if (difference < 0)
            difference += count;
        mBackward = difference > count - difference;
    }
    else
        mBackward = mCurrent > mTarget;
    if (sliding)
        return;
    if (!mInitialised)
    {
        mInitialised = true;
        for (int j = 0; j < count; ++j)
        {
            SmartComponent* component = FirstOf(j);
            const bool on = j == mTarget;
            if (component != nullptr)
                component->OpenOrClose(on ? 1 : 0);
            if (mPages[static_cast<std::size_t>(j)].mButton != nullptr)
                SetButtonToggle(mPages[static_cast<std::size_t>(j)].mButton, on);
        }
        mCurrent = mTarget;
        mSelected = mTarget;
        return;
    }
    if (mSteps < 2)
    {
        SwitchAtOnce();
        return;
    }
    mLastEased = mBackward ? 0.0f : 1.0f;
    startTimer(kTickMs);
}

void SlidingTabbedGroupControlled::SwitchAtOnce()
{
    const int old = mCurrent;
    SmartComponent* outgoing = FirstOf(mCurrent);
    SmartComponent* incoming = FirstOf(mTarget);
    if (outgoing != nullptr && outgoing != incoming)
        outgoing->CloseComponent();
    if (incoming != nullptr)
    {
        incoming->setTopLeftPosition(0, 0);
        incoming->OpenComponent();
    }
    mCurrent = mTarget;
    mSelected = mTarget;
    mSwitchVisible(old);
    mChangeFinishedForComponent(old);
    mChangeFinished();
}

void SlidingTabbedGroupControlled::Tick()
{
    ++mStep;
    SmartComponent* current = FirstOf(mCurrent);
    if (current == nullptr)
    {
        stopTimer();
        return;
    }
    SmartComponent* target = FirstOf(mTarget);
    if (mStep < mSteps)
    {
        const float w = static_cast<float>(current->getWidth());
        const float h = static_cast<float>(current->getHeight());
        const float e = EasingCurve::Evaluate(static_cast<float>(mStep) / static_cast<float>(mSteps), mEasing);
        const int x = mBackward ? static_cast<int>(w * e) : static_cast<int>(w - w * e);
        const int y = mBackward ? static_cast<int>(h * e) : static_cast<int>(h - h * e);
        if (target == nullptr)
            return;
        const float amount = std::abs(e - mLastEased);
        mLastEased = e;
        for (SmartComponent* component : {current, target})
            if (auto* blurable = dynamic_cast<BlurableComponent*>(component))
                blurable->SetMotionBlur(amount, mHorizontal);
        const int wi = current->getWidth();
        const int hi = current->getHeight();
        if (mBackward)
        {
            current->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
            target->setTopLeftPosition(mHorizontal ? x - wi : 0, mHorizontal ? 0 : y - hi);
        }
        else
        {
            current->setTopLeftPosition(mHorizontal ? x - wi : 0, mHorizontal ? 0 : y - hi);
            target->setTopLeftPosition(mHorizontal ? x : 0, mHorizontal ? 0 : y);
        }
        for (SmartComponent* component : {current, target})
            if (!component->isVisible())
                component->OpenComponent();
        return;
    }
    if (mStep == mSteps)
    {
        EndBlur(current);
        EndBlur(target);
        mSwitchVisible(mCurrent);
        mChangeFinishedForComponent(mCurrent);
        current->CloseComponent();
        return;
    }
    stopTimer();
    if (target != nullptr)
    {
        target->setTopLeftPosition(0, 0);
        target->repaint();
    }
    mCurrent = mTarget;
    mSelected = mTarget;
    mChangeFinished();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
