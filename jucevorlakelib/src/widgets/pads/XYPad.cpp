/*
 * Keeps two normalized parameters and the place of a pin inside an area in step, in both
 * directions. The pad turns a mouse position into values, writes them to its controllers and then
 * places its pin from what the controllers report, so the controllers and not the mouse decide
 * where the pin stands. The parameter pin works the same way from its own drag, and can also glide
 * on a timer when a value changes elsewhere. Both share PinPosition for the way from values to
 * pixels and Fraction for the way back. The pad needs its children loaded before it can find the
 * pin, while the parameter pin needs a parent to have any travel.
 */
#include "widgets/pads/XYPad.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The order must match the Slot enum, because kX, kY and kLock are passed as indexes into this
// list's slots.
const std::vector<std::string> kPadSlots = {"XYPad X", "XYPad Y", "XYPad Lock"};

// A travel fraction in 0..1; NaN (no travel) reads as 0.
float Fraction(float inValue)
{
    // The NaN test has to come first, since std::clamp hands NaN back unchanged. A nonzero offset
    // over no travel gives an infinity, which clamps to 0 or 1 like any other value out of range.
    return std::isnan(inValue) ? 0.0f : std::clamp(inValue, 0.0f, 1.0f);
}

// A slot that is absent or has no controller reads as 0, so callers may ask for the optional lock
// without checking first.
float EntryValue(const IViewControlled& inView, std::size_t inSlot)
{
    const auto& entries = inView.GetEntries();
    if (inSlot >= entries.size() || !entries[inSlot].mController)
        return 0.0f;
    return entries[inSlot].mController->GetNormalizedValue();
}

// The steady clock does not jump when the system time is set, so a glide measured with it cannot
// skip or run backwards.
std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The travel is the area less the pin, so the pin stays wholly inside for values in 0..1. For a
// 200 x 100 area, a 20 x 20 pin, X 0.5 and Y 1, left is 180 * 0.5 = 90 and top is 100 - 80 - 20 =
// 0; with Y 0 the top is 80.
juce::Point<int> PinPosition(int inW, int inH, int inPinW, int inPinH, float inX, float inY)
{
    const int left = static_cast<int>(static_cast<float>(inW - inPinW) * inX);
    const int top = inH - static_cast<int>(static_cast<float>(inH - inPinH) * inY) - inPinH;
    return {left, top};
}

// -- XYPad ---------------------------------------------------------------------------------------

XYPad::XYPad(const std::string& inName, IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, kPadSlots, inRecord)
{
}

std::unique_ptr<SmartComponent> XYPad::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // The first two ids are required and a third, the lock, is optional.
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    if (record.mParamIds.size() < 2)
        KYV_THROW("XYPad ", inName, ": needs to have at least X and Y params.");
    auto pad = std::make_unique<XYPad>(inName, &ioBuilder, record);
    const XmlNode* style = shared.GetStyleNode(inNode);
    // The attribute is looked up before it is parsed, so a node without it keeps the default of
    // mForceLock, which is true. The pin is not known yet at this point: SetForceLock just stores
    // the flag and UpdateAfterChildrenLoading acts on it.
    if (XMLUtils::GetAttribute("force-lock", &inNode, style) != nullptr)
        pad->SetForceLock(std::stoi(XMLUtils::GetStringAttribute("force-lock", &inNode, style, "1")) != 0);
    pad->mJumpToMouse = XMLUtils::GetBoolAttribute("jump-to-mouse", &inNode, style, true);
    FinishParameterWidget(inNode, inName, shared, record, *pad, *pad, false);
    return pad;
}

// Names the pad does not know go on to the base class, whose result is returned.
bool XYPad::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "ForceLock")
    {
        RegisterSlot<void(int)>(inName, [this](int inValue) { SetForceLock(inValue != 0); });
        return true;
    }
    if (inName == "OpenOrClosePin")
    {
        // A nonzero value shows the pin at once. Zero is a request and not an order: the pin stays
        // if the lock is forced, unbound or switched on.
        RegisterSlot<void(int)>(inName, [this](int inValue) {
            if (inValue != 0)
            {
                if (mPin != nullptr)
                    mPin->setVisible(true);
            }
            else
                HidePinIfUnlocked();
        });
        return true;
    }
    return SmartComponent::RegisterSlotImpl(inName);
}

bool XYPad::IsLockBound() const
{
    const auto& entries = GetEntries();
    return entries.size() > kLock && entries[kLock].mController != nullptr;
}

float XYPad::SlotValue(Slot inSlot) const
{
    return EntryValue(*this, inSlot);
}

// An unbound slot has the id -1 and is skipped, so a write to it does nothing.
void XYPad::WriteSlot(Slot inSlot, float inValue)
{
    const int id = GetParamIdFromIdx(inSlot);
    if (id != -1)
        SetParamNormalizedValue(id, inValue, false);
}

// The pin is matched by name, so a pad called "Filter" needs a child called "Filter Pin". A
// missing pin throws, while a missing hover overlay just logs a warning, because the code tests
// the overlay pointer before using it.
void XYPad::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    mPin = FindChild(name + " Pin", false);
    if (mPin == nullptr)
        KYV_THROW("XYPad ", name, ": needs to have a Pin smartcomponent called \"", name, " Pin\" inside it.");
    mPinHoverOverlay = mPin->FindChild(name + " Pin Hover", true);
    if (mPinHoverOverlay == nullptr)
        CLog::Write("gui", kLogWarning, "XYPad ", name,
                    " has no hovered pin overlay, if you want to add one, put a smartcomponent called \"", name,
                    " Pin Hover\"");
    // The pin stops taking presses itself; what its children do is left as
    // the GUI file set it.
    bool pinClicks = false;
    bool childClicks = true;
    // Both flags are read because the setter takes both; passing childClicks back keeps that half
    // as it was. With its own interception off, a press on the pin reaches the pad, which does the
    // hit test itself.
    mPin->getInterceptsMouseClicks(pinClicks, childClicks);
    mPin->setInterceptsMouseClicks(false, childClicks);
    if (!mForceLock)
        mPin->setVisible(false);
    PlacePin();
}

// The inverse of PinPosition, with the mouse taken as the centre of the pin. In a pad 200 wide
// with a pin 20 wide, x 100 gives (100 - 10) / 180 = 0.5, and x 5 gives a negative fraction that
// clamps to 0. Y is turned over after the clamp, so a position above the travel gives 1.
void XYPad::PositionToValues(float inX, float inY, float& outX, float& outY) const
{
    const float pinW = mPin != nullptr ? static_cast<float>(mPin->getWidth()) : 0.0f;
    const float pinH = mPin != nullptr ? static_cast<float>(mPin->getHeight()) : 0.0f;
    const float px = (inX - pinW * 0.5f) / (static_cast<float>(getWidth()) - pinW);
    const float py = (inY - pinH * 0.5f) / (static_cast<float>(getHeight()) - pinH);
    outX = Fraction(px);
    outY = 1.0f - Fraction(py);
}

// The closing PlacePin reads the slots again and overwrites mValueX and mValueY, so the pin shows
// what the controllers hold after the write, and an unbound slot falls back to 0.
void XYPad::SetValuesFromMouse(float inX, float inY)
{
    PositionToValues(inX, inY, mValueX, mValueY);
    WriteSlot(kX, mValueX);
    WriteSlot(kY, mValueY);
    PlacePin();
}

void XYPad::PlacePin()
{
    if (mPin == nullptr)
        return;
    mValueX = SlotValue(kX);
    mValueY = SlotValue(kY);
    const juce::Point<int> at =
        PinPosition(getWidth(), getHeight(), mPin->getWidth(), mPin->getHeight(), mValueX, mValueY);
    // Only the position changes; the pin keeps the size it already has.
    mPin->setBounds(at.x, at.y, mPin->getWidth(), mPin->getHeight());
}

// The bounds are in the pad's coordinates, like the mouse position. With a transform, the test
// uses the box that encloses the transformed pin. Visibility plays no part in the result.
bool XYPad::IsOverPin(int inX, int inY) const
{
    if (mPin == nullptr)
        return false;
    juce::Rectangle<int> bounds = mPin->getBounds();
    if (!mPin->getTransform().isIdentity())
        bounds = bounds.transformedBy(mPin->getTransform());
    return bounds.contains(inX, inY);
}

// The pin does not intercept the mouse itself, so its enter and exit handlers are called here by
// hand with a synthetic event to let it change its look.
void XYPad::SetPinHovered(bool inHovered)
{
    mPinHovered = inHovered;
    if (mPinHoverOverlay != nullptr)
        mPinHoverOverlay->setVisible(inHovered);
    if (mPin != nullptr)
    {
        const juce::MouseEvent blank = MakeSyntheticMouseEvent(*mPin);
        if (inHovered)
            mPin->mouseEnter(blank);
        else
            mPin->mouseExit(blank);
    }
    repaint();
}

// The pin is hidden just when a lock parameter is bound and reads exactly 0. Without such a
// parameter there is nothing to release the pin, so it stays shown.
void XYPad::HidePinIfUnlocked()
{
    if (mForceLock || !IsLockBound() || mPin == nullptr)
        return;
    if (SlotValue(kLock) == 0.0f)
        mPin->setVisible(false);
}

void XYPad::SetForceLock(bool inForceLock)
{
    mForceLock = inForceLock;
    if (mPin == nullptr)
        return;
    // With the force off, the lock parameter decides. If none is bound, the pin is shown just as
    // if the lock were forced.
    if (!mForceLock && IsLockBound())
        mPin->setVisible(SlotValue(kLock) != 0.0f);
    else
        mPin->setVisible(true);
}

void XYPad::UpdateViewFromModel(int inParamId)
{
    if (inParamId == GetParamIdFromIdx(kX) || inParamId == GetParamIdFromIdx(kY))
        PlacePin();
    else if (IsLockBound() && inParamId == GetParamIdFromIdx(kLock) && mPin != nullptr && !mForceLock)
        mPin->setVisible(SlotValue(kLock) != 0.0f);
}

void XYPad::mouseMove(const juce::MouseEvent& inEvent)
{
    const bool hit = IsOverPin(inEvent.x, inEvent.y);
    // Moves that do not cross the edge of the pin end here, which spares a repaint for each mouse
    // move.
    if (hit == mPinHovered)
        return;
    SetPinHovered(hit);
    if (mPin != nullptr)
    {
        const juce::MouseEvent relative = inEvent.getEventRelativeTo(mPin);
        if (hit)
            mPin->mouseEnter(relative);
        else
            mPin->mouseExit(relative);
    }
}

void XYPad::mouseEnter(const juce::MouseEvent& inEvent)
{
    const bool hit = IsOverPin(inEvent.x, inEvent.y);
    if (hit != mPinHovered)
        SetPinHovered(hit);
    SmartComponent::mouseEnter(inEvent);
}

void XYPad::mouseExit(const juce::MouseEvent& inEvent)
{
    // A grabbed pin keeps its hovered look when the mouse leaves the pad during a drag; mouseUp
    // then settles the state.
    if (mPinHovered && !mPinGrabbed)
        SetPinHovered(false);
    SmartComponent::mouseExit(inEvent);
}

// The order matters. The pin is moved before the hit test, so in jump mode a press anywhere brings
// the pin under the mouse and normally counts as a grab. Without jump mode the pin stays put, and
// a press beside it leaves mPinGrabbed false.
void XYPad::mouseDown(const juce::MouseEvent& inEvent)
{
    if (mPin != nullptr)
        mPin->setVisible(true);
    if (mJumpToMouse)
        SetValuesFromMouse(inEvent.position.x, inEvent.position.y);
    SmartComponent::mouseDown(inEvent);
    const bool hit = IsOverPin(inEvent.x, inEvent.y);
    if (hit != mPinHovered)
        SetPinHovered(hit);
    mPinGrabbed = hit;
}

void XYPad::mouseDrag(const juce::MouseEvent& inEvent)
{
    // Without jump mode, a drag that began beside the pin changes nothing. One that began on it
    // centres the pin on the mouse, whatever part was pressed.
    if (mJumpToMouse || mPinGrabbed)
        SetValuesFromMouse(inEvent.position.x, inEvent.position.y);
    SmartComponent::mouseDrag(inEvent);
}

void XYPad::mouseUp(const juce::MouseEvent& inEvent)
{
    HidePinIfUnlocked();
    SmartComponent::mouseUp(inEvent);
    // The mouse may have been released far from the pin or outside the pad, where mouseExit kept
    // the hover, so the state is worked out again.
    const bool hit = IsOverPin(inEvent.x, inEvent.y);
    if (hit != mPinHovered)
        SetPinHovered(hit);
    mPinGrabbed = false;
}

void XYPad::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // The same values mean other pixels once the sizes change.
    PlacePin();
}

juce::Point<int> XYPad::GetTooltipPosition() const
{
    if (mPin == nullptr)
        return SmartComponent::GetTooltipPosition();
    const juce::Rectangle<int> plain = mPin->getBounds();
    const juce::Rectangle<int> shown = plain.transformedBy(mPin->getTransform());
    return {plain.getRight(), shown.getY() + shown.getHeight() / 2};
}

// -- XYParameterPin ------------------------------------------------------------------------------

class XYParameterPin::GlideTimer : public juce::Timer
{
public:
    explicit GlideTimer(XYParameterPin& ioPin) : mPin(ioPin) {}
    // Each tick passes the present time instead of counting steps, so late ticks make a glide
    // coarser but not longer.
    void timerCallback() override
    {
        mPin.Guarded("XYParameterPin glide", [this] { mPin.AdvanceGlide(SteadyNowNs()); });
    }

private:
    // The pin owns the timer through mTimer, so this reference stays valid for the timer's life.
    XYParameterPin& mPin;
};

XYParameterPin::XYParameterPin(const std::string& inName, IViewControllerGenerator* inGenerator,
                               const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this),
      ISmartComponentListener(inName + "_Listener")
{
}

XYParameterPin::~XYParameterPin()
{
    if (mTimer)
        mTimer->stopTimer();
    // Mirrors the registration in InitAfterAllGUILoaded, so mResetFromParent must have the same
    // value at both times for the parent to drop its pointer to this listener.
    if (mParent != nullptr && mResetFromParent)
        mParent->RemoveListener(this);
}

std::unique_ptr<SmartComponent> XYParameterPin::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // The titles of the node name the slots in their order: X, then Y.
    const std::vector<int> ids = record.mTitles.empty() ? record.IdsWithMainFirst() : record.mParamIds;
    auto pin = std::make_unique<XYParameterPin>(inName, &ioBuilder, ids);
    const XmlNode* style = shared.GetStyleNode(inNode);
    // Without "time-ms" no timer is created, and UpdatePosition then places the pin directly each
    // time.
    if (XMLUtils::GetAttribute("time-ms", &inNode, style) != nullptr)
        pin->SetAnimationTime(std::stoi(XMLUtils::GetStringAttribute("time-ms", &inNode, style, "0")));
    if (const XmlAttribute* reset = XMLUtils::GetAttribute("reset-from-parent", &inNode, style))
        pin->mResetFromParent = XMLUtils::ParseBoolAttributeWithConstants(
            reset, inName, shared.mDoubleConstants, shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    FinishParameterWidget(inNode, inName, shared, record, *pin, *pin, false);
    return pin;
}

void XYParameterPin::SetAnimationTime(int inTimeMs)
{
    mAnimationTimeMs = inTimeMs;
    if (mTimer)
        mTimer->stopTimer();
    mTimer = std::make_unique<GlideTimer>(*this);
}

bool XYParameterPin::IsGliding() const
{
    return mTimer && mTimer->isTimerRunning();
}

float XYParameterPin::SlotValue(std::size_t inSlot) const
{
    return EntryValue(*this, inSlot);
}

void XYParameterPin::WriteSlot(std::size_t inSlot, float inValue)
{
    const int id = GetParamIdFromIdx(static_cast<int>(inSlot));
    if (id != -1)
        SetParamNormalizedValue(id, inValue, false);
}

// The parent is looked up on demand because a layout can call UpdatePosition before
// InitAfterAllGUILoaded has run. A failed lookup is not remembered, so the next call tries again.
SmartComponent* XYParameterPin::FindParent()
{
    if (mParent == nullptr)
        mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    return mParent;
}

void XYParameterPin::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    mParent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mParent != nullptr && mResetFromParent)
        mParent->AddListener(this);
    // Placed in its parent once both are laid out.
    UpdatePosition(false);
}

void XYParameterPin::UpdatePosition(bool inAnimate)
{
    SmartComponent* parent = FindParent();
    mValueX = SlotValue(0);
    mValueY = SlotValue(1);
    juce::Point<int> at;
    if (parent != nullptr)
        at = PinPosition(parent->getWidth(), parent->getHeight(), getWidth(), getHeight(), mValueX, mValueY);
    // The pin jumps when no time is set, when the caller asks for no animation, when there is no
    // timer, or on the first placement, which would otherwise glide in from an arbitrary start.
    if (mAnimationTimeMs == 0 || !inAnimate || mPlacedOnce == 0 || !mTimer)
    {
        mPlacedOnce = 1;
        setBounds(at.x, at.y, getWidth(), getHeight());
        return;
    }
    // The start is where the pin stands now, so a value that changes during a glide bends the path
    // from there without a jump back.
    mAnimStartX = getX();
    mAnimStartY = getY();
    mAnimTargetX = at.x;
    mAnimTargetY = at.y;
    mPlacedOnce = 1;
    mAnimStartNs = SteadyNowNs();
    mTimer->stopTimer();
    // The period is in milliseconds: a glide of 200 ms takes about ten steps.
    mTimer->startTimer(20);
}

void XYParameterPin::AdvanceGlide(std::int64_t inNowNs)
{
    const std::int64_t elapsedMs = (inNowNs - mAnimStartNs) / 1000000;
    // A negative "time-ms" would make t fall below 0 for ever: the timer
    // would never stop and the pin would move away from its target. Such a
    // glide lands at once.
    const float t = mAnimationTimeMs > 0 ? static_cast<float>(elapsedMs) / static_cast<float>(mAnimationTimeMs) : 1.0f;
    // The last step sets the stored target itself, so rounding in the mix leaves no error, and
    // stops the timer.
    if (t >= 1.0f)
    {
        setBounds(mAnimTargetX, mAnimTargetY, getWidth(), getHeight());
        if (mTimer)
            mTimer->stopTimer();
        return;
    }
    // Linear blend, cut to whole pixels: 50 ms into 200 ms gives t = 0.25, so a way from 0 to 80
    // stands at 20.
    const auto mix = [t](int inStart, int inTarget) {
        return static_cast<int>(static_cast<float>(inStart) * (1.0f - t) + static_cast<float>(inTarget) * t);
    };
    setBounds(mix(mAnimStartX, mAnimTargetX), mix(mAnimStartY, mAnimTargetY), getWidth(), getHeight());
}

// The id is not needed, since UpdatePosition reads both slots anyway.
void XYParameterPin::UpdateViewFromModel(int /*inParamId*/)
{
    UpdatePosition(true);
}

void XYParameterPin::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdatePosition(false);
}

void XYParameterPin::parentSizeChanged()
{
    UpdatePosition(false);
}

void XYParameterPin::mouseDown(const juce::MouseEvent& inEvent)
{
    // The drag works from this origin plus the mouse offset, so the pin keeps its distance to the
    // mouse and does not centre on it.
    mDragStartX = getX();
    mDragStartY = getY();
    SmartComponent::mouseDown(inEvent);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& inEvent)
{
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    const int newX = mDragStartX + juce::roundToInt(offset.x);
    const int newY = mDragStartY + juce::roundToInt(offset.y);
    if (SmartComponent* parent = FindParent())
    {
        // With a parent 200 wide and a pin 20 wide, a press at left 40 dragged 15 to the right
        // gives 55 / 180, about 0.31. Without a parent there is no travel and the former values
        // are written again.
        mValueX = Fraction(static_cast<float>(newX) / static_cast<float>(parent->getWidth() - getWidth()));
        mValueY = 1.0f - Fraction(static_cast<float>(newY) / static_cast<float>(parent->getHeight() - getHeight()));
    }
    WriteSlot(0, mValueX);
    WriteSlot(1, mValueY);
    // No glide here, as the pin has to keep up with the mouse.
    UpdatePosition(false);
    SmartComponent::mouseDrag(inEvent);
}

void XYParameterPin::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const auto& entries = GetEntries();
    // During MIDI learning the double click is swallowed whole; the base class does not see it
    // either.
    if (!entries.empty() && entries.front().mMidiAssignable.IsLearning())
        return;
    // The first parameter answers for both: if it refuses a reset, the second is not reset either.
    if (!entries.empty() && entries.front().mController && entries.front().mController->AcceptsReset())
    {
        for (std::size_t slot = 0; slot < 2 && slot < entries.size(); ++slot)
            if (entries[slot].mController)
                WriteSlot(slot, entries[slot].mController->GetDefaultNormalizedValue());
        UpdatePosition(false);
    }
    SmartComponent::mouseDoubleClick(inEvent);
}

void XYParameterPin::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent != nullptr && inComponent == mParent)
        mouseDoubleClick(inEvent.getEventRelativeTo(this));
}

void XYParameterPin::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    repaint();
}

void XYParameterPin::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    repaint();
}

juce::Point<int> XYParameterPin::GetTooltipPosition() const
{
    if (mParent == nullptr)
        return getPosition();
    // A scale of 0 (a context not yet sized) would divide by zero.
    const float s = std::max(GetRenderScale(), 0.0001f);
    const juce::Point<int> p = getScreenPosition();
    const juce::Component* top = getTopLevelComponent();
    const juce::Point<int> t = top != nullptr ? top->getScreenPosition() : juce::Point<int>();
    return {static_cast<int>(static_cast<float>(getWidth() + p.x - t.x) / s),
            static_cast<int>(static_cast<float>(p.y - t.y - getY()) / s)};
}

void XYParameterPin::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    // The buffer holds the usual 16 characters, such as "X:0.250, Y:1.000", with room to spare,
    // and snprintf cuts longer text to fit.
    char text[30];
    std::snprintf(text, sizeof(text), "X:%.3f, Y:%.3f", static_cast<double>(mValueX), static_cast<double>(mValueY));
    // Only the id, the display name and the value text: the other fields
    // keep their defaults (the display's own colour, no numeric or unit text).
    ParamTooltipInfo info;
    const auto& entries = GetEntries();
    // Without entries the id and name keep their defaults, but the list still gets its one line
    // with the values.
    if (!entries.empty())
    {
        info.mParamId = entries.front().mParamId;
        if (entries.front().mController)
            info.mName = GetDisplayName(info.mParamId);
    }
    info.mValueText = text;
    ioList.push_back(std::move(info));
}

} // namespace Vorlake::JuceVorlakeLib
