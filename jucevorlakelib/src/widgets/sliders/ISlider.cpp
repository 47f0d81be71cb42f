#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderDragLock.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

ISlider::ISlider(const std::string& inName, const ISliderAttribute& inAttributes, IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), ISliderAttribute(inAttributes)
{
    SetClickOnMouseDown(true);
    // A slider takes the keyboard focus (a click, Tab) so that the arrow
    // keys can move it.
    setWantsKeyboardFocus(true);
    mDragStartValue = 0.0f;
    const int main = GetMainParamId();
    // Without a mapping of the node's own the slider works in the main
    // parameter's plain units: its curve, range, precisions and unit.
    if (!mHasCustomMapping && main != -1)
        mCustomMapping = GetParameterMapper(main);
    // A slider with no parameter fails here, before any reader runs or any
    // manager registers it: the lookup throws naming the missing id.
    if (main == -1)
        GetParameterController(main);
    else if (HasController())
    {
        mDragStartValue = GetViewValue(main);
        mFineRemainder = TakeFineRemainder(main, mDragStartValue);
    }
    RegisterSliderSlots();
    ApplyPrecisionOptions();
    if (mAutomaticResetMs != -1)
        mResetTimer.mResetMs = mAutomaticResetMs;
}

ISlider::~ISlider()
{
    ReleaseRegistrations();
    mResetTimer.stopTimer();
    mHoverTimer.stopTimer();
    if (mUnboundedActive)
        juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement(false);
}

void ISlider::RegisterSliderSlots()
{
    RegisterNamedSlots(*this);
    RegisterNamedSignals(*this);
    RegisterSlot<void(int)>("SetParamIdxToPaint", [this](int inIndex) { SetCurrentParamIndex(inIndex); });
    RegisterSlot<void(int)>("DisableWheel", [this](int inValue) {
        mUseWheel = inValue < 1;
        mWheelPosition = 0.0f;
        if (mUseWheel)
            mDragParamId = -1;
    });
    RegisterSlot<void(const std::string&)>("SetSliderTooltip",
                                           [this](const std::string& inText) { mTooltipTemplate = inText; });
    RegisterSlot<void(int)>("Reverse", [this](int inValue) { mReverse = inValue > 0; });
    RegisterSignal<void(double, double)>("ValueScaledChanged", &mValueScaledChanged);
    RegisterSignal<void(int)>("MouseWheelMove", &mMouseWheelMoveSignal);
}

// -- Values --------------------------------------------------------------------------------------

void ISlider::ApplyPrecisionOptions()
{
    if (mMappingPrecision != -1)
    {
        mCustomMapping.mPrecision = mMappingPrecision;
        mCustomMapping.mFinePrecision = mMappingPrecisionFineTune != -1 ? mMappingPrecisionFineTune : mMappingPrecision;
    }
}

const IBoundParameterController* ISlider::FindBoundController(int inParamId) const
{
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mController && entry.mParamId == inParamId)
            return entry.mController.get();
    return nullptr;
}

PotardMapper ISlider::GetParameterMapper(int inParamId) const
{
    const IBoundParameterController* controller = FindBoundController(inParamId);
    if (controller == nullptr)
        return {};
    const MappingTools::ParamMapping* mapping = controller->GetMapping();
    if (mapping == nullptr)
    {
        PotardMapper linear;
        linear.mUnit = controller->GetUnit();
        return linear;
    }
    return PotardMapper::FromParameter(*mapping, controller->GetUnit());
}

PotardMapper ISlider::GetMapperFor(int inParamId) const
{
    // The node's own mapping stands for every parameter; without one each
    // parameter snaps and maps through its own. The node's precisions alone
    // change only how the value is written out (GetValueText), not where a
    // drag lands.
    if (mHasCustomMapping)
        return mCustomMapping;
    return GetParameterMapper(inParamId);
}

std::string ISlider::GetParameterUnit(int inParamId) const
{
    const IBoundParameterController* controller = FindBoundController(inParamId);
    return controller != nullptr ? controller->GetUnit() : std::string();
}

int ISlider::GetParamValueCount(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteValueCount();
}

float ISlider::GetViewValue(int inParamId)
{
    const float value = GetParameterController(inParamId).GetNormalizedValue();
    return mReverse ? 1.0f - value : value;
}

float ISlider::GetShownValue()
{
    const int id = GetShownParamId();
    if (!HasController())
        return 0.0f;
    return std::clamp(GetViewValue(id), 0.0f, 1.0f);
}

float ISlider::TakeFineRemainder(int inParamId, float inViewValue)
{
    if (IsParamDiscrete(inParamId))
        return 0.0f;
    const PotardMapper mapper = GetMapperFor(inParamId);
    const float plain = mapper.ToValue(mReverse ? 1.0f - inViewValue : inViewValue);
    const auto fine = PotardMapper::ReadLeadingFloat(PotardMapper::Format(plain, mapper.mFinePrecision));
    const auto coarse = PotardMapper::ReadLeadingFloat(PotardMapper::Format(plain, mapper.mPrecision));
    if (!fine || !coarse)
        return 0.0f;
    return *fine - *coarse;
}

float ISlider::SnapToPrecision(float inValue, int inParamId, const PotardMapper& inMapper, bool inFine)
{
    if (mLearnProbe)
        return inValue;
    float v = mReverse ? 1.0f - inValue : inValue;
    IBoundParameterController& controller = GetParameterController(inParamId);
    const int count = controller.GetDiscreteValueCount();
    if (count > 0)
    {
        const int index = std::clamp(static_cast<int>(static_cast<float>(count) * v), 0, count - 1);
        v = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
        // The index is announced before the parameter takes it.
        EmitDiscreteValueChanged(index);
    }
    else
    {
        const bool shown = inParamId == GetShownParamId();
        const bool skip = inMapper.mPrecision == -1 || mSnapToPrecision == kSnapNone ||
                          (mSnapToPrecision == kSnapMain && !shown) || (mSnapToPrecision == kSnapFeatures && shown);
        if (!skip)
        {
            const float plain = inMapper.ToValue(v);
            // The texts come from our own formatter; a text that does not read
            // back keeps the unsnapped value rather than throwing out of a
            // mouse handler.
            std::optional<float> snapped = PotardMapper::ReadLeadingFloat(
                PotardMapper::Format(plain, inFine ? inMapper.mFinePrecision : inMapper.mPrecision));
            if (snapped)
            {
                float s = *snapped;
                if (!inFine && mFineRemainder != 0.0f)
                    s += mFineRemainder;
                v = inMapper.ToNormalized(s);
            }
        }
    }
    // The fine remainder or a typed number can carry the value past an end:
    // stored as is it would be sent to the host (whose values are 0 to 1),
    // saved in presets and announced to the linked widgets out of range.
    v = std::clamp(v, 0.0f, 1.0f);
    controller.SetNormalizedValue(v, true);
    mValueScaledChanged(static_cast<double>(inParamId), static_cast<double>(inMapper.ToValue(v)));
    EmitValueSignals(inParamId, v, false);
    return mReverse ? 1.0f - v : v;
}

float ISlider::SnapMainValue(float inValue)
{
    return SnapToPrecision(inValue, GetMainParamId(), GetMapperFor(GetMainParamId()), false);
}

void ISlider::SetViewValue(float inValue, int inParamId)
{
    const int id = inParamId == -1 ? GetMainParamId() : inParamId;
    const SliderNewValue proposal = ComputeNewValue(inValue, 0.0f, id);
    SnapToPrecision(proposal.mValue, id, GetMapperFor(id), false);
}

float ISlider::GetPlainValue(int inParamId)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    const int count = controller.GetDiscreteValueCount();
    const float value = controller.GetNormalizedValue();
    if (count > 0)
        return static_cast<float>(std::clamp(static_cast<int>(static_cast<float>(count) * value), 0, count - 1) +
                                  mDiscreteValueOffset);
    return GetMapperFor(inParamId).ToValue(value);
}

std::string ISlider::GetValueText(int inParamId)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    const int count = controller.GetDiscreteValueCount();
    if (count > 0)
    {
        const float view = GetViewValue(inParamId);
        const int index = std::clamp(static_cast<int>(static_cast<float>(count) * view), 0, count - 1);
        return std::to_string(index + mDiscreteValueOffset);
    }
    // A bare number: the binding's text carries the unit (rescaled to ms or
    // kHz in the plug-in), which the views add only when asked.
    const PotardMapper parameter = GetParameterMapper(inParamId);
    const float plain = (mHasCustomMapping ? mCustomMapping : parameter).ToValue(controller.GetNormalizedValue());
    return (mHasCustomPrecision ? mCustomMapping : parameter).ValueText(plain);
}

std::string ISlider::GetDisplayText(int inParamId, bool inFromParameter, bool inWithUnit, int inDecimals)
{
    if (inFromParameter && inParamId != -1 && HasController())
    {
        IBoundParameterController& controller = GetParameterController(inParamId);
        if (controller.GetDiscreteValueCount() > 0)
        {
            const std::vector<std::string> names = controller.GetDiscreteValueNames();
            const int index = controller.GetDiscreteIndex();
            return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)]
                                                                                : std::string();
        }
        std::string text = GetValueText(inParamId);
        const std::string unit = controller.GetUnit();
        if (inWithUnit && !unit.empty())
            text += " " + unit;
        return text;
    }
    return PotardMapper::Format(GetShownValue(), inDecimals);
}

void ISlider::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    ioEntries.clear();
    if (!mSliderTooltip)
        return;
    // The binding's line for the controlled parameter; the features add their own.
    IViewControlled::GetParamsInfo(ioEntries);
    if (ioEntries.empty() || mTooltipTemplate.empty())
        return;
    const std::size_t at = mTooltipTemplate.find('@');
    if (at == std::string::npos)
        return;
    std::string text = mTooltipTemplate;
    text.replace(at, 1, ioEntries.back().mValueText);
    ioEntries.back().mValueText = text;
}

void ISlider::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    GetTooltipEntries(ioList);
}

void ISlider::GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList)
{
    GetTooltipEntries(ioList);
    for (ParamTooltipInfo& line : ioList)
        if (const IBoundParameterController* controller = FindBoundController(line.mParamId))
            line.mValueText = controller->GetDescription();
}

bool ISlider::IsAssigning()
{
    const MidiAssignable* assignable = HasController() ? GetMidiAssignable() : nullptr;
    return assignable != nullptr && assignable->IsLearning();
}

juce::Colour ISlider::GetAssignOverlayColour(int inParamId)
{
    const std::vector<ParamControllerEntry>& entries = GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mParamId == inParamId && entries[i].mController != nullptr)
        {
            const MidiAssignable* assignable = GetMidiAssignableAt(i);
            return assignable != nullptr ? assignable->GetAssignOverlayColour() : juce::Colour(kUnsetColour);
        }
    return juce::Colour(kUnsetColour);
}

bool ISlider::PaintLearnOverlay(juce::Graphics& ioGraphics)
{
    const MidiAssignable* assignable = HasController() ? GetMidiAssignable() : nullptr;
    return assignable != nullptr && assignable->PaintAssignOverlay(ioGraphics);
}

bool ISlider::AcceptsReset(int inParamId)
{
    return HasController() && GetParameterController(inParamId).AcceptsReset();
}

void ISlider::OnParameterMappingChanged(int /*inIndex*/, int inParamId)
{
    // A slider retargeted to another parameter takes that one's mapping, its
    // bounds and precisions, over a mapping the node gave: typed numbers,
    // snapping and the scaled value follow the parameter now edited.
    if (inParamId == -1 || inParamId != GetShownParamId())
        return;
    mCustomMapping = GetParameterMapper(inParamId);
    mLastShownValue = -1.0f;
}

void ISlider::SetCurrentParamIndex(int inIndex)
{
    mCurrentParamIndex = inIndex;
    mLastShownValue = -1.0f;
    UpdateViewFromModel(GetShownParamId());
}

void ISlider::UpdateViewFromModel(int inParamId)
{
    const int shown = GetShownParamId();
    if (inParamId != shown)
        return;
    const float v = GetViewValue(shown);
    if (v == mLastShownValue)
        return;
    if (mMoveInParent && getParentComponent() != nullptr)
    {
        juce::Component* parent = getParentComponent();
        juce::Point<int> position = getPosition();
        if (IsHorizontal())
            position.x = static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * (mReverse ? 1 - v : v));
        else
            position.y =
                static_cast<int>(static_cast<float>(parent->getHeight() - getHeight()) * (mReverse ? v : 1 - v));
        if (position != getPosition())
        {
            const juce::Rectangle<int> old = getBounds();
            setTopLeftPosition(position);
            if (auto* smart = dynamic_cast<SmartComponent*>(parent))
                smart->repaint(old.getUnion(getBounds()));
        }
    }
    mLastShownValue = v;
    repaint();
    // The shown value, as the view now draws it. The id-and-value and index
    // signals belong to the slider's own writes (SnapToPrecision), after the
    // scaled value: a host or preset change announces only what is shown.
    EmitShownValue(v);
}

void ISlider::UpdateAfterChildrenLoading()
{
    if (HasController())
        UpdateViewFromModel(GetMainParamId());
    mLoadedHeight = getHeight();
}

bool ISlider::IsHovered() const
{
    return isMouseOver(false);
}

juce::Rectangle<float> ISlider::GetMarkerBounds(float inValue, float inSize) const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    if (IsHorizontal())
        return {(w - inSize) * inValue, 0.0f, inSize, h};
    return {0.0f, (h - inSize) * (1.0f - inValue), w, inSize};
}

// -- Mouse -------------------------------------------------------------------------------------

float ISlider::AxisPosition(const juce::MouseEvent& inEvent) const
{
    return IsHorizontal() ? inEvent.position.x : inEvent.position.y;
}

float ISlider::AxisScreenPosition(const juce::MouseEvent& inEvent) const
{
    const juce::Point<float> screen = inEvent.eventComponent != nullptr
                                          ? inEvent.eventComponent->localPointToGlobal(inEvent.position)
                                          : inEvent.position;
    return IsHorizontal() ? screen.x : screen.y;
}

float ISlider::GetEffectiveSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    float s = GetDragSensitivity(inEvent, inParamId);
    if (std::fabs(s) != kNoSensitivity)
        return s;
    const bool negative = s < 0.0f;
    const int count = GetParamValueCount(inParamId);
    const int n = count - 1;
    const bool autoDiscrete = count > 0 && mDiscreteAutoSensitivity && n > 0;
    if (mFollowMouse)
    {
        // A slider with no length yet keeps its own sensitivity: an infinite
        // one makes a drag step of no pixels not a number (0 x infinity),
        // which would be written to the parameter.
        const int length = IsHorizontal() ? getWidth() : getHeight();
        s = length > 0 ? 1.0f / static_cast<float>(length) : mSensitivity;
    }
    else if (mFineTune && (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown()))
    {
        s = mFineSensitivity;
        if (autoDiscrete)
            s = std::max(0.005f / static_cast<float>(n), mFineSensitivity);
    }
    else
    {
        s = mSensitivity;
        if (autoDiscrete)
            s = n <= 25 ? std::max(0.02f / static_cast<float>(n), mSensitivity) : 0.0666667f / static_cast<float>(n);
    }
    return negative ? -s : s;
}

float ISlider::MouseDrag(const juce::MouseEvent& inEvent, int inParamId, float inValue, float inSensitivity,
                         bool inApply, bool inRestart)
{
    const float position = AxisPosition(inEvent);
    const float screen = AxisScreenPosition(inEvent);
    if (inParamId == mDragParamId && !inRestart)
    {
        if (inSensitivity != mDragSensitivity)
            mIncrementalDrag = true;
    }
    else
    {
        mDragParamId = inParamId;
        mDragStartValue = inValue;
        mDragScreenOrigin = screen;
        mDragOrigin = position;
        mDragSensitivity = inSensitivity;
    }
    float offset = 0.0f;
    if (mIncrementalDrag)
        offset = IsHorizontal() ? screen - mDragScreenOrigin : mDragScreenOrigin - screen;
    else
        offset = IsHorizontal() ? position - mDragOrigin : mDragOrigin - position;
    const float base = mIncrementalDrag ? inValue : mDragStartValue;
    const float delta = offset * inSensitivity;
    const SliderNewValue proposal = ComputeNewValue(base, delta, inParamId);
    float v = proposal.mValue;
    bool restartDrag = proposal.mRestartDrag;
    if (mValueWrap && inParamId == GetShownParamId())
    {
        v = std::fmod(v, 1.0f);
        if (v < 0.0f)
            v += 1.0f;
    }
    mOutOfRange = v > 1.0f || v < 0.0f;
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    if (mUnboundedDrag && ((offset < 0.0f && clamped == 0.0f) || (offset > 0.0f && clamped == 1.0f)))
        restartDrag = true;
    float final = clamped;
    if (inApply && clamped != inValue)
        final = SnapToPrecision(clamped, inParamId, GetMapperFor(inParamId), inSensitivity >= mFineSensitivity);
    if (restartDrag && (final != base || clamped == base))
    {
        mDragStartValue = final;
        mDragOrigin = position;
    }
    if (CLog::GetInstance()->IsEnabled("gui_event", kLogNotice))
    {
        std::ostringstream line;
        line.imbue(std::locale::classic());
        line << "ISlider::MouseDrag mGuiOldValueNormalized=" << mDragStartValue << " - mParamFloatValue=" << final
             << "\n[LOG] ## inSensitivity = " << inSensitivity << "\n[LOG] ## mouseDiff = " << delta
             << "\n[LOG] ## offset = " << offset;
        CLog::GetInstance()->WriteLine("gui_event", kLogNotice, line);
    }
    if (final != base || restartDrag)
        mDragScreenOrigin = screen;
    return final;
}

void ISlider::SliderMouseDown(const juce::MouseEvent& inEvent)
{
    // Only a slider on screen switches the pointer to unbounded movement: a
    // press sent by code to one that is not would hide the real pointer and
    // warp it to a place no window of the slider holds.
    if (mUnboundedDrag && inEvent.source.isMouse() && isShowing())
    {
        inEvent.source.enableUnboundedMouseMovement(true);
        mUnboundedActive = true;
    }
    // The features pick the parameter the press is for (a second parameter,
    // a modulation amount); while one of the slider's parameters learns,
    // what they would set is not applied: a click in learn mode edits nothing.
    bool learning = false;
    for (std::size_t i = 0; i < GetEntries().size() && !learning; ++i)
    {
        const MidiAssignable* assignable = GetEntries()[i].mController ? GetMidiAssignableAt(i) : nullptr;
        learning = assignable != nullptr && assignable->IsLearning();
    }
    int paramId = GetMainParamId();
    mLearnProbe = learning;
    const bool featureTook = OnMouseEvent(kMouseDown, inEvent, paramId);
    mLearnProbe = false;
    if ((featureTook && !learning) || !HasController())
        return;
    float value = 0.0f;
    if (!featureTook)
    {
        mCurrentParamId = paramId;
        value = GetViewValue(paramId);
        // The gesture is the one of the parameter the features chose (a
        // second parameter, a modulation amount): the host then sees one edit
        // for the whole drag of that parameter, not one per mouse step. A
        // press that learn takes opens it too, and its release closes it; a
        // gesture that writes nothing reaches the host as no edit.
        if (!mGestureOpen)
        {
            BeginEditOfParam(paramId);
            mGestureOpen = true;
        }
        mFineRemainder = TakeFineRemainder(paramId, value);
    }
    // The click is told to the controller of that parameter: MIDI learn or an
    // assignment mode takes it there, and the press then leaves the drag state
    // alone. A press a feature took whole still reaches it while learning, so
    // that every part of the slider learns.
    int entry = -1;
    if (paramId != GetShownParamId())
        for (std::size_t i = 0; i < GetEntries().size(); ++i)
            if (GetEntries()[i].mParamId == paramId)
                entry = static_cast<int>(i);
    mLearnPress = OfferPressToController(inEvent.mods.isRightButtonDown(), entry) || featureTook;
    if (mLearnPress || GetEntries().empty())
        return;
    StartDrag(inEvent, paramId, value);
}

void ISlider::StartDrag(const juce::MouseEvent& inEvent, int inParamId, float inValue)
{
    // A feature that takes the press and drags a parameter of its own (the
    // highlighted region) gets the gesture here; the release closes it.
    if (!mGestureOpen)
    {
        BeginEditOfParam(inParamId);
        mGestureOpen = true;
    }
    mDragStartValue = inValue;
    mDragParamId = inParamId;
    mDragSensitivity = GetEffectiveSensitivity(inEvent, inParamId);
    mDragScreenOrigin = AxisScreenPosition(inEvent);
    mDragOrigin = AxisPosition(inEvent);
    mIncrementalDrag = false;
}

float ISlider::MouseOffset(const juce::MouseEvent& inEvent) const
{
    const float position = AxisPosition(inEvent);
    return IsHorizontal() ? position - mDragOrigin : mDragOrigin - position;
}

void ISlider::mouseDown(const juce::MouseEvent& inEvent)
{
    mMovedSincePress = false;
    if (!IsEnabledForMouse())
        return;
    mDragged = false;
    mLearnPress = false;
    SliderMouseDown(inEvent);
    SmartComponent::mouseDown(inEvent);
}

void ISlider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (inEvent.position != inEvent.mouseDownPosition)
        mMovedSincePress = true;
    if (!IsEnabledForMouse())
        return;
    mDragged = true;
    int paramId = GetMainParamId();
    if (mLearnPress || IsDragLocked(*this) || IsAssigning() || (IsSelected() && inEvent.mods.isShiftDown()))
    {
        SmartComponent::mouseDrag(inEvent);
        return;
    }
    if (!OnMouseEvent(mDragEventKind, inEvent, paramId) && HasController())
    {
        mCurrentParamId = paramId;
        const float sensitivity = GetEffectiveSensitivity(inEvent, paramId);
        const float value = GetViewValue(paramId);
        MouseDrag(inEvent, paramId, value, sensitivity, true, false);
    }
    SmartComponent::mouseDrag(inEvent);
}

void ISlider::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mUnboundedActive)
    {
        mUnboundedActive = false;
        std::optional<juce::Point<int>> target;
        if (IsEnabledForMouse() && mDragged)
        {
            switch (mDragReleasePos)
            {
                case kReleaseMiddle:
                    target = localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2));
                    break;
                case kReleaseValue:
                {
                    // Before the height is known (no children loading ran) the
                    // marker keeps its loaded size: 8 x height / 0 is an infinite
                    // marker, whose centre would put the cursor at a garbage or
                    // NaN screen position.
                    const float scale = mLoadedHeight > 0 ? static_cast<float>(getHeight()) / mLoadedHeight : 1.0f;
                    const juce::Point<float> centre = GetMarkerBounds(GetShownValue(), 8.0f * scale).getCentre();
                    const float moved = inEvent.getMouseDownPosition().toFloat().getDistanceFrom(inEvent.position);
                    if (std::lround(moved) >= mReleaseDistance)
                        target = localPointToGlobal(centre.roundToInt());
                    break;
                }
                default:
                    break;
            }
        }
        EndUnboundedDrag(inEvent, target);
    }
    if (mHoverAnimation && !isMouseOver(true) && mDragged)
        StartHoverAnimation(false);
    mDragged = false;
    if (!IsEnabledForMouse())
    {
        // Disabled during the press: no feature acts on the release, but the
        // gestures the press opened close, or the host would keep those
        // parameters touched and their automation latched to the editor.
        EndFeatureGestures();
        if (std::exchange(mGestureOpen, false))
            EndEditOfActiveParams();
        return;
    }
    // The features saw the press, so they see its release; a press that learn
    // took starts no automatic reset (the click must not move the value).
    // The release of a learn press is shown to them as the press was, with
    // their writes held back: a learn click edits nothing.
    const bool learnPress = std::exchange(mLearnPress, false);
    int paramId = GetMainParamId();
    mLearnProbe = learnPress;
    const bool featureTook = OnMouseEvent(kMouseUp, inEvent, paramId);
    mLearnProbe = false;
    // The release closes the gesture its press opened, on the controller it
    // was opened on, even when the features now name another parameter (Shift
    // let go before the button) or take the release: a gesture left open keeps
    // the host's parameter touched, so its automation stays latched to the
    // editor until the plug-in closes.
    if (std::exchange(mGestureOpen, false))
        EndEditOfActiveParams();
    if (!featureTook && !learnPress && HasController())
    {
        mResetTimer.stopTimer();
        mResetTimer.Start(GetViewValue(GetMainParamId()));
    }
    mWheelPosition = 0.0f;
    if (mUseWheel)
        mDragParamId = -1;
    SmartComponent::mouseUp(inEvent);
}

void ISlider::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse() || IsAssigning())
        return;
    int paramId = GetMainParamId();
    if (!OnMouseEvent(kMouseDoubleClick, inEvent, paramId) && HasController() && AcceptsReset(paramId))
    {
        mFineRemainder = 0.0f;
        const PotardMapper mapper = GetMapperFor(paramId);
        if (inEvent.mods.isCtrlDown())
            mDragStartValue = SnapToPrecision(GetViewValue(GetMainParamId()), paramId, mapper, false);
        else
        {
            float target = 0.0f;
            if (mCustomResetValue)
                target = *mCustomResetValue;
            else
            {
                const float def = GetParameterController(paramId).GetDefaultNormalizedValue();
                target = mReverse ? 1.0f - def : def;
            }
            mDragStartValue = SnapToPrecision(target, paramId, mapper, false);
        }
    }
    SmartComponent::mouseDoubleClick(inEvent);
}

bool ISlider::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    if ((!up && !down) || inKey.getModifiers().isCtrlDown() || inKey.getModifiers().isAltDown() ||
        inKey.getModifiers().isCommandDown())
        return SmartComponent::keyPressed(inKey);
    if (!IsEnabledForMouse() || !HasController() || IsAssigning() || mGestureOpen)
        return true;
    const int main = GetMainParamId();
    const int count = GetParamValueCount(main);
    // The step in the parameter's own direction; the value as the view holds
    // it is reversed on a reversed slider.
    const float step = count > 1 ? 1.0f / static_cast<float>(count - 1) : 0.01f;
    const float value = GetParameterController(main).GetNormalizedValue();
    const float target = std::clamp(value + (up ? step : -step), 0.0f, 1.0f);
    if (target == value)
        return true;
    // A list steps to the item's middle so that rounding never lands on the
    // one it came from; SnapToPrecision makes it the item's exact value.
    const float snapped =
        count > 1 ? (std::round(target * static_cast<float>(count - 1)) + 0.5f) / static_cast<float>(count) : target;
    mFineRemainder = 0.0f;
    SnapMainValue(mReverse ? 1.0f - snapped : snapped);
    return true;
}

void ISlider::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    mWheelPosition = 0.0f;
    mWheelAccumulator = 0.0f;
    if (mUseWheel)
        mDragParamId = -1;
    if (mHoverAnimation)
        StartHoverAnimation(true);
    SmartComponent::mouseEnter(inEvent);
    OnMouseEvent(kMouseEnterExit, inEvent, mCurrentParamId);
}

void ISlider::mouseExit(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    if (mHoverAnimation && !mDragged)
        StartHoverAnimation(false);
    mDragged = false;
    SmartComponent::mouseExit(inEvent);
    OnMouseEvent(kMouseEnterExit, inEvent, mCurrentParamId);
}

void ISlider::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    OnMouseEvent(kMouseMove, inEvent, mCurrentParamId);
    if (mCurrentParamId == -1)
        mCurrentParamId = GetParamIdFromIdx(0);
}

void ISlider::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    if (!IsEnabledForMouse())
        return;
    if (inWheel.isInertial || inEvent.eventTime == mLastWheelTime)
        return;
    mLastWheelTime = inEvent.eventTime;
    if (!mUseWheel || (!IsHorizontal() && inEvent.mods.isShiftDown() && !inEvent.mods.isCtrlDown() &&
                       !inEvent.mods.isAltDown() && !inEvent.mods.isCommandDown()))
    {
        if (juce::Component* parent = getParentComponent())
            parent->mouseWheelMove(inEvent.getEventRelativeTo(parent), inWheel);
        return;
    }
    const float delta = inWheel.isReversed ? -inWheel.deltaY : inWheel.deltaY;
    mMouseWheelMoveSignal(delta > 0.0f ? 1 : 0);
    if (mDiscreteWheel && inWheel.isSmooth)
    {
        mWheelAccumulator += delta;
        if (std::fabs(mWheelAccumulator) < 0.1f)
            return;
        mWheelAccumulator = 0.0f;
    }
    int paramId = GetMainParamId();
    if (OnMouseWheel(inEvent, inWheel, paramId) || !HasController())
        return;
    if (mDiscreteWheel)
    {
        const int main = GetMainParamId();
        const int count = GetParamValueCount(main);
        float view = GetViewValue(main);
        const bool down = std::signbit(delta);
        if (count > 0)
        {
            const float step =
                count > 1 ? static_cast<float>(mWheelNbItemsOffset) / static_cast<float>(count - 1) : 0.0f;
            view += down ? -step : step;
        }
        else
        {
            const PotardMapper mapper = GetMapperFor(main);
            float plain = mapper.ToValue(mReverse ? 1.0f - view : view);
            // The parameter's own value follows the wheel, on a reversed
            // slider too: a turn up raises the value shown in its unit while
            // the marker moves down (a discrete parameter's steps follow the
            // marker instead).
            plain += (down ? -1.0f : 1.0f) * mDiscreteWheelStepMapped;
            const float normalised = mapper.ToNormalized(plain);
            view = mReverse ? 1.0f - normalised : normalised;
        }
        SnapMainValue(std::clamp(view, 0.0f, 1.0f));
        return;
    }
    const float d = delta * 20.0f;
    mIncrementalDrag = true;
    const float position = mWheelPosition - d;
    const juce::Point<float> point =
        IsHorizontal() ? juce::Point<float>(-position, 0.0f) : juce::Point<float>(0.0f, position);
    const juce::MouseEvent copy(inEvent.source, point, inEvent.mods, inEvent.pressure, inEvent.orientation,
                                inEvent.rotation, inEvent.tiltX, inEvent.tiltY, this, this, inEvent.eventTime, point,
                                inEvent.eventTime, 1, true);
    mDragOrigin = 0.0f;
    mDragEventKind = kMouseWheelDrag;
    mouseDrag(copy);
    mDragEventKind = kMouseDrag;
    if (!mOutOfRange)
        mWheelPosition = position;
}

// -- Timers ------------------------------------------------------------------------------------

void ISlider::StartHoverAnimation(bool inIn)
{
    mHoverTimer.stopTimer();
    mHoverIn = inIn;
    mHoverTimer.startTimer(20);
}

void ISlider::HoverTimer::timerCallback()
{
    ISlider& slider = mSlider;
    float amount = slider.mHoverAmount + (slider.mHoverIn ? 0.16f : -0.16f);
    if (amount > 1.0f || amount < 0.0f)
        stopTimer();
    slider.mHoverAmount = std::clamp(amount, 0.0f, 1.0f);
    slider.repaint();
}

void ISlider::ResetTimer::Start(float inStartValue)
{
    mRemainingSteps = static_cast<int>(std::ceil(static_cast<double>(mResetMs) * 0.1));
    mStartValue = inStartValue;
    if (mResetMs > 0)
        startTimer(std::min(mResetMs, 10));
}

void ISlider::ResetTimer::timerCallback()
{
    stopTimer();
    mSlider.Guarded("ISlider reset timer", [this] {
        const int steps = static_cast<int>(std::ceil(static_cast<double>(mResetMs) * 0.1));
        if (steps <= 0 || !mSlider.HasController())
            return;
        const int main = mSlider.GetMainParamId();
        const float def = mSlider.GetParameterController(main).GetDefaultNormalizedValue();
        const float d = mSlider.mReverse ? 1.0f - def : def;
        const float value = d + (mStartValue - d) * static_cast<float>(mRemainingSteps - 1) / static_cast<float>(steps);
        mSlider.SnapMainValue(value);
        if (mRemainingSteps > 1)
        {
            startTimer(std::max(1, std::min(mResetMs - 10 * mRemainingSteps, 10)));
            --mRemainingSteps;
        }
    });
}

// -- Uncontrolled slider -----------------------------------------------------------------------

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    mValue = GetValue();
    mLastScreenY = inEvent.getScreenY();
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mDragging)
        return;
    const int y = inEvent.getScreenY();
    const int dy = y - mLastScreenY;
    mLastScreenY = y;
    const float v = std::clamp(mValue - static_cast<float>(dy) * 0.01f, mBipolar ? -1.0f : 0.0f, 1.0f);
    SetValue(v);
    mValue = v;
    repaint();
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mDragging = false;
    mValue = GetValue();
}

void IUncontrolledSlider::PaintContent(juce::Graphics& ioGraphics)
{
    // The whole standard content first (background images, noise, extra
    // drawables), then the bar, then the border and text over the bar.
    SmartComponent::PaintContent(ioGraphics);
    const ADrawable& look = GetCurrentDrawable();
    const float v = GetValue();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    juce::Rectangle<float> bar;
    if (mVertical == 0)
    {
        if (mBipolar)
        {
            const float length = std::fabs(v) * 0.5f * w;
            bar = {v > 0.0f ? w / 2 : w / 2 - length, 0.0f, length, h};
        }
        else
            bar = {0.0f, 0.0f, std::fabs(v) * w, h};
    }
    else if (mBipolar)
    {
        const float length = std::fabs(v) * 0.5f * h;
        bar = {0.0f, v > 0.0f ? h / 2 - length : h / 2, w, length};
    }
    else
    {
        const float length = std::fabs(v) * h;
        bar = {0.0f, h - length, w, length};
    }
    ioGraphics.setColour(mBarColour);
    ioGraphics.fillRect(bar);
    look.PaintBorder(ioGraphics);
    look.PaintText(ioGraphics);
}

} // namespace Vorlake::JuceVorlakeLib
