#include "GUI/JucedGuiParamController.h"

#include "Params/EditSource.h"
#include "Params/ItemIndex.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

namespace Vorlake::WrapperLib
{

using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
// Locale-independent fixed notation.
std::string Fixed(double inValue, int inPrecision)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), inValue, std::chars_format::fixed, inPrecision);
    return std::string(text, result.ptr);
}

int Digit(const std::string& inText, std::size_t inPosition, int inDefault)
{
    const char c = inText[inPosition];
    return c >= '0' && c <= '9' ? c - '0' : inDefault;
}

bool OnMessageThread()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->isThisTheMessageThread();
}

// "ParamIdMidiAssignmentChanged" among the reserved internal parameters and
// "MacroAssignedParamIdChanged" among the global ones, with their record sizes.
constexpr std::uint32_t kInternalMidiAssignmentChanged = 4;
// "MIDI Assign" (learn mode on) and "CurrentParamIdSelectedForMidiCCAssignment"
// (the learn target's id as a float, -1 for none).
constexpr std::uint32_t kInternalMidiAssign = 2;
constexpr std::uint32_t kInternalLearnTarget = 3;
constexpr std::uint32_t kGlobalMacroAssignmentChanged = 16;
// "MapAssignModeOn", "CurrentMapAssignTargetParamId" and "ParamTransferAssignModeOn".
constexpr std::uint32_t kGlobalMapAssignModeOn = 12;
constexpr std::uint32_t kGlobalMapAssignTarget = 15;
constexpr std::uint32_t kGlobalTransferAssignModeOn = 43;
constexpr std::size_t kMidiAssignmentRecordSize = 24;
constexpr std::size_t kMacroAssignmentRecordSize = 8;

// The record's bytes when it holds at least inSize of them; a wrong size is
// logged, and a short record is not read at all.
const std::uint8_t* RecordBytes(const ParamValue& inValue, std::size_t inSize, const char* inName,
                                std::uint32_t inParamId)
{
    std::size_t size = 0;
    const std::uint8_t* data = inValue.IsFloat() ? nullptr : inValue.GetData(size);
    if (inValue.IsFloat())
        size = sizeof(float);
    if (size != inSize)
        CLog::Write("gui", kLogError, inName, " data value size is wrong for param :", inParamId, ", is ", size,
                    " should be :", inSize);
    return data != nullptr && size >= inSize ? data : nullptr;
}

std::int32_t ReadInt(const std::uint8_t* inBytes, std::size_t inOffset)
{
    std::int32_t value = 0;
    std::memcpy(&value, inBytes + inOffset, sizeof value);
    return value;
}
} // namespace

JucedGuiParamController::JucedGuiParamController(BaseController& ioController, std::uint32_t inParamId,
                                                 SmartComponent* inComponent, IViewControlled* inView)
    : GuiParamController(&ioController, inParamId, inComponent), mController(ioController), mComponent(inComponent),
      mView(inView), mAlive(std::make_shared<std::atomic<bool>>(true))
{
    TakeRegistrations();
}

JucedGuiParamController::~JucedGuiParamController()
{
    mAlive->store(false);
    ReleaseRegistrations();
}

void JucedGuiParamController::TakeRegistrations()
{
    // An unbound controller takes part in no assignment.
    if (mParamId == BaseController::kNoParamId)
        return;
    // The assignments its parameter can take part in (an action's binding
    // registers alike; without an overlay it leaves their news unread).
    const bool midi = IsMidiAssignable();
    const bool macro = IsMacroFlagA() || IsMacroAssignable();
    const std::tuple<std::optional<std::uint32_t>*, std::optional<std::uint32_t>, bool> registrations[] = {
        {&mLearnTargetId, mController.GetReservedInternalParamId(kInternalLearnTarget, 0), midi || macro},
        {&mMidiAssignmentId, mController.GetReservedInternalParamId(kInternalMidiAssignmentChanged, 0), midi},
        {&mMidiAssignId, mController.GetReservedInternalParamId(kInternalMidiAssign, 0), midi},
        {&mMapAssignModeId, mController.GetReservedGlobalParamId(kGlobalMapAssignModeOn, 0), macro},
        {&mMapAssignTargetId, mController.GetReservedGlobalParamId(kGlobalMapAssignTarget, 0), macro},
        {&mMacroAssignmentId, mController.GetReservedGlobalParamId(kGlobalMacroAssignmentChanged, 0), macro},
        {&mTransferModeId, mController.GetReservedGlobalParamId(kGlobalTransferAssignModeOn, 0), IsThirdModeCapable()},
    };
    for (const auto& [field, id, wanted] : registrations)
        if (id && wanted && mController.FindParamInSlot(*id) != nullptr)
        {
            mController.RegisterParamListener(*id, this);
            *field = id;
        }
    // A list that names macros among its items shows their own names.
    if (mView != nullptr)
        if (const ItemList* items = mController.GetDescriptorOfId(mParamId).mItemList; items != nullptr)
        {
            const ParamMappingMgr& mapping = mController.GetParamMappingMgr();
            for (const std::string& item : items->mNames)
                if (const std::optional<std::size_t> macro = mapping.MacroOfItem(item))
                {
                    const auto id = static_cast<std::uint32_t>(mapping.GetMacroNameParamIds()[*macro]);
                    if (std::find(mMacroNameIds.begin(), mMacroNameIds.end(), id) == mMacroNameIds.end() &&
                        mController.FindParamInSlot(id) != nullptr)
                    {
                        mController.RegisterParamListener(id, this);
                        mMacroNameIds.push_back(id);
                    }
                }
        }
    // A macro or a knob shows, in the mapping assign mode, that it drives something.
    if (mView != nullptr && (mController.GetDescriptorOfId(mParamId).mMappingFlags & kMappable) != 0)
    {
        mController.GetParamMappingMgr().RegisterMappedControl(static_cast<std::int32_t>(mParamId), *this);
        mMappedControlRegistered = true;
    }
}

void JucedGuiParamController::ReleaseRegistrations()
{
    // A widget destroyed or rebound in the middle of a drag still closes its
    // gesture on the parameter it edited.
    if (mGestureOpenInHost)
        mController.EndEdit(kSourceEditor, mParamId);
    mGestureOpenInHost = false;
    if (mMappedControlRegistered)
        mController.GetParamMappingMgr().UnregisterMappedControl(static_cast<std::int32_t>(mParamId), *this);
    mMappedControlRegistered = false;
    for (std::optional<std::uint32_t>* id : {&mMidiAssignmentId, &mMacroAssignmentId, &mMidiAssignId, &mLearnTargetId,
                                             &mMapAssignModeId, &mMapAssignTargetId, &mTransferModeId})
        if (*id)
        {
            mController.UnregisterParamListener(**id, this);
            id->reset();
        }
    for (const std::uint32_t id : mMacroNameIds)
        mController.UnregisterParamListener(id, this);
    mMacroNameIds.clear();
}

void JucedGuiParamController::Rebind(std::uint32_t inParamId)
{
    if (inParamId == mParamId)
        return;
    ReleaseRegistrations();
    if (mParamId == BaseController::kNoParamId)
        mController.RegisterController(inParamId, this);
    else
        mController.ChangeRegisteredController(this, mParamId, inParamId);
    mParamId = inParamId;
    mOwnWrite.reset();
    TakeRegistrations();
}

bool JucedGuiParamController::RebindController(IBoundParameterController* ioController, int inParamId)
{
    auto* const controller = dynamic_cast<JucedGuiParamController*>(ioController);
    if (controller == nullptr)
        return false;
    const auto id = static_cast<std::uint32_t>(inParamId);
    // An id the slot has no parameter for is not taken: the caller leaves
    // the widget unbound instead of reading and writing a parameter that is
    // not there.
    if (id != BaseController::kNoParamId && controller->mController.FindParamInSlot(id) == nullptr)
        return false;
    controller->Rebind(id);
    return true;
}

template <class Change>
void JucedGuiParamController::RunOnMessageThread(Change&& inChange)
{
    if (OnMessageThread())
    {
        inChange();
        return;
    }
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([change = std::forward<Change>(inChange), alive = mAlive] {
        if (alive->load())
            change();
    });
}

void JucedGuiParamController::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                       std::uint32_t inOrigin)
{
    if (inParamId != mParamId &&
        std::find(mMacroNameIds.begin(), mMacroNameIds.end(), inParamId) != mMacroNameIds.end())
    {
        // A macro was renamed: the shown item reads its new name.
        OnParamChanged(inValue, inOrigin);
        return;
    }
    if (inValue != nullptr && inOrigin != kSourceTakeoverPreview)
    {
        const bool midiRecord = mMidiAssignmentId && inParamId == *mMidiAssignmentId;
        if (midiRecord || (mMacroAssignmentId && inParamId == *mMacroAssignmentId))
        {
            OnAssignmentRecord(midiRecord, *inValue);
            return;
        }
        const float value = inValue->IsFloat() ? inValue->GetFloat() : 0.0f;
        if ((mMidiAssignId && inParamId == *mMidiAssignId) || (mLearnTargetId && inParamId == *mLearnTargetId))
        {
            OnLearnStateChanged(mMidiAssignId && inParamId == *mMidiAssignId, value);
            return;
        }
        for (const std::optional<std::uint32_t>& id : {mMapAssignModeId, mMapAssignTargetId, mTransferModeId})
            if (id && inParamId == *id)
            {
                OnAssignModeChanged(inParamId, value);
                return;
            }
    }
    // A MIDI controller moving the widget's selected sub-parameter (its
    // macro parameter) moves every parameter the widget drives at once. A
    // controller on the parameter the widget shows does so too: moving that
    // one alone would leave the others the widget drives at values it does
    // not show, and the user's next touch of the widget would make them jump.
    if (inOrigin == kSourceMidiController && inValue != nullptr && inValue->IsFloat() && mView != nullptr &&
        inParamId == mParamId)
        if (const IBoundParameterController* self = this;
            mView->GetMacroController() == self || mView->GetShownController() == self)
            for (const ParamControllerEntry& entry : mView->GetEntries())
                if (entry.mActive && entry.mParamId >= 0 && static_cast<std::uint32_t>(entry.mParamId) != inParamId)
                    mController.SetParamValue(kSourceInternal, static_cast<std::uint32_t>(entry.mParamId), *inValue);
    // The echo of this binding's own write; a value changed again on the way
    // (a forcer, a link back) still reaches the widget.
    if (mOwnWrite && inParamId == mParamId && inValue != nullptr && *inValue == *mOwnWrite)
        return;
    GuiParamController::ParamChangedNotification(inParamId, inValue, inOrigin);
}

std::optional<std::int32_t> JucedGuiParamController::MappedMacro() const
{
    if (!IsMacroFlagA())
        return std::nullopt;
    const ParamMappingMgr& mapping = mController.GetParamMappingMgr();
    std::int32_t number = 0;
    if (!mapping.GetMacroIndexOfParam(static_cast<std::int32_t>(mParamId), number) || number < 1)
        return std::nullopt;
    const std::vector<std::int32_t>& macros = mapping.GetMacroParamIds();
    const auto index = static_cast<std::size_t>(number - 1);
    return index < macros.size() ? std::optional<std::int32_t>(macros[index]) : std::nullopt;
}

// Whether the widget's overlay shows macro assignments at all: its macro
// flags are written only then.
bool JucedGuiParamController::ShowsMacros(const MidiAssignable* inAssignable)
{
    return inAssignable != nullptr && (inAssignable->mMacroAssignable || inAssignable->mMacroFlagA);
}

void JucedGuiParamController::SetOverlayFlag(bool MidiAssignable::*inFlag, bool inValue)
{
    MidiAssignable* assignable = OwnMidiAssignable();
    if (assignable == nullptr || assignable->*inFlag == inValue)
        return;
    assignable->*inFlag = inValue;
    if (mComponent != nullptr)
        mComponent->repaint();
}

void JucedGuiParamController::ShowMappingOverlay(bool inShow)
{
    RunOnMessageThread([this, inShow] { SetOverlayFlag(&MidiAssignable::mMappingOverlayOn, inShow); });
}

void JucedGuiParamController::OnAssignModeChanged(std::uint32_t inParamId, float inValue)
{
    RunOnMessageThread([this, inParamId, inValue] {
        const MidiAssignable* assignable = OwnMidiAssignable();
        if (assignable == nullptr)
            return;
        if (mMapAssignModeId && inParamId == *mMapAssignModeId)
        {
            if (!ShowsMacros(assignable))
                return;
            const auto [modeA, modeB] = MacroModeFlags(inValue > 0.0f);
            SetOverlayFlag(&MidiAssignable::mMacroModeA, modeA);
            SetOverlayFlag(&MidiAssignable::mMacroModeB, modeB);
        }
        else if (mMapAssignTargetId && inParamId == *mMapAssignTargetId)
        {
            if (ShowsMacros(assignable))
                SetOverlayFlag(&MidiAssignable::mIsMacroTarget,
                               inValue >= 0.0f && static_cast<std::uint32_t>(inValue) == mParamId);
        }
        else if (mTransferModeId && inParamId == *mTransferModeId && assignable->mThirdModeCapable)
        {
            SetOverlayFlag(&MidiAssignable::mThirdModeOn, inValue > 0.0f);
            SetOverlayFlag(&MidiAssignable::mIsThirdModeTarget, mController.IsParamTransferred(mParamId));
        }
    });
}

void JucedGuiParamController::OnAssignmentRecord(bool inMidi, const ParamValue& inValue)
{
    // The records feed the widget's overlay, read on the message thread with
    // the binding as it is there: a binding without one (an action's, which
    // has no view) neither reads them nor logs their size.
    RunOnMessageThread([this, inMidi, record = inValue] {
        MidiAssignable* assignable = OwnMidiAssignable();
        if (assignable == nullptr)
            return;
        const std::uint8_t* bytes =
            inMidi ? RecordBytes(record, kMidiAssignmentRecordSize, "ParamIdMidiAssignmentChanged", mParamId)
                   : RecordBytes(record, kMacroAssignmentRecordSize, "MacroAssignedParamIdChanged", mParamId);
        if (bytes == nullptr)
            return;
        if (inMidi)
            OnMidiAssignmentRecord(*assignable, bytes);
        else
            OnMacroAssignmentRecord(*assignable, bytes);
    });
}

void JucedGuiParamController::OnMidiAssignmentRecord(MidiAssignable& ioAssignable, const std::uint8_t* inBytes)
{
    const std::int32_t id = ReadInt(inBytes, 0);
    // The widget shows the assignment of what it stands for too: the view's
    // sub-parameter, or the macro its parameter is mapped to.
    const auto* macro = dynamic_cast<const JucedGuiParamController*>(mView->GetMacroController());
    const std::optional<std::int32_t> mapped = MappedMacro();
    if (id != -1 && id != static_cast<std::int32_t>(mParamId) &&
        (macro == nullptr || id != static_cast<std::int32_t>(macro->GetParamId())) && (!mapped || id != *mapped))
        return;
    ioAssignable.SetAssignment(ReadInt(inBytes, 4), ReadInt(inBytes, 8));
    // A ghost shown for the former assignment no longer stands.
    mView->SetGhostValue(static_cast<int>(mParamId), -1.0f);
    ForwardChange();
}

MidiAssignable* JucedGuiParamController::OwnMidiAssignable() const
{
    if (mView == nullptr)
        return nullptr;
    const auto& entries = mView->GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mController.get() == static_cast<const IBoundParameterController*>(this))
            return mView->GetMidiAssignableAt(i);
    return nullptr;
}

void JucedGuiParamController::OnLearnStateChanged(bool inModeChanged, float inValue)
{
    RunOnMessageThread([this, inModeChanged, inValue] {
        MidiAssignable* assignable = OwnMidiAssignable();
        // An overlay without MIDI display keeps its learn flags as they are.
        if (assignable == nullptr || !assignable->mAssignable)
            return;
        if (inModeChanged)
        {
            // The controller takes learn mode as on from half way up: the
            // overlay agrees with it, so a widget never shows learn mode
            // while a press would still edit the parameter.
            assignable->SetLearning(inValue >= 0.5f);
            return;
        }
        bool target = inValue >= 0.0f && static_cast<std::uint32_t>(inValue) == mParamId;
        // In macro assign mode a knob stands for the macro it drives, unless
        // it is the mapping's own enabled parameter other than the current one.
        const ParamMappingMgr& mapping = mController.GetParamMappingMgr();
        if (mapping.IsMappingModeOn())
        {
            const std::optional<std::int32_t> macro = MappedMacro();
            const auto id = static_cast<std::int32_t>(mParamId);
            target = macro && inValue >= 0.0f && *macro == static_cast<std::int32_t>(inValue) &&
                     !(mapping.IsMappedParamEnabled(id) && id != mapping.GetAssignTarget());
        }
        SetOverlayFlag(&MidiAssignable::mIsMidiLearnTarget, target);
    });
}

void JucedGuiParamController::OnMacroAssignmentRecord(const MidiAssignable& inAssignable, const std::uint8_t* inBytes)
{
    const std::int32_t id = ReadInt(inBytes, 0);
    if (id != -1 && id != static_cast<std::int32_t>(mParamId))
        return;
    if (ShowsMacros(&inAssignable))
        SetOverlayFlag(&MidiAssignable::mIsMacroMapped, id != -1 && ReadInt(inBytes, 4) != 0);
}

std::string JucedGuiParamController::GetName() const
{
    return mController.GetDescriptorOfId(mParamId).mName;
}

std::string JucedGuiParamController::GetTitle() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mDisplayName.empty() ? descriptor.mName : descriptor.mDisplayName;
}

int JucedGuiParamController::GetEngineParamIndex() const
{
    // An id without a descriptor reads the default descriptor, which is unbound.
    const std::uint32_t index = mController.GetDescriptorOfId(mParamId).mEngineParamIdx;
    if (index == kUnboundEngineParam || index > static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(index);
}

std::string JucedGuiParamController::WithMacroNames(const std::string& inText) const
{
    // "Macro N" at the start of the text, followed by its end or a space
    // ("Macro 1 (Macro1)"): the macro's name in its place.
    static constexpr std::string_view kPrefix = "Macro ";
    if (inText.compare(0, kPrefix.size(), kPrefix) != 0)
        return inText;
    std::size_t end = kPrefix.size();
    while (end < inText.size() && inText[end] >= '0' && inText[end] <= '9')
        ++end;
    if (end == kPrefix.size() || (end < inText.size() && inText[end] != ' '))
        return inText;
    return mController.GetParamMappingMgr().MacroItemText(inText.substr(0, end)) + inText.substr(end);
}

std::string JucedGuiParamController::GetFullTitle() const
{
    const BaseParameter* param = mController.FindParamInSlot(mParamId);
    return param != nullptr && !param->GetName().empty() ? param->GetName() : GetTitle();
}

int JucedGuiParamController::GetDiscreteValueCount() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mItemList != nullptr ? static_cast<int>(descriptor.mItemList->mNames.size()) : 0;
}

bool JucedGuiParamController::IsStepped() const
{
    return mController.GetDescriptorOfId(mParamId).mIsList;
}

int JucedGuiParamController::GetDiscreteIndex() const
{
    // int(n x v), the last item for 1: the item the host's text, the presets
    // and the engine take for the value, also between two items' own values.
    const int count = GetDiscreteValueCount();
    return count < 1 ? 0 : ItemIndexOf(static_cast<std::size_t>(count), GetNormalizedValue());
}

bool JucedGuiParamController::HasDisplayName() const
{
    return !GetDisplayName().empty();
}

std::string JucedGuiParamController::GetDisplayName() const
{
    return mController.GetDescriptorOfId(mParamId).mDisplayName;
}

std::vector<std::string> JucedGuiParamController::GetDiscreteValueNames() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    if (descriptor.mItemList == nullptr)
        return {};
    std::vector<std::string> names = descriptor.mItemList->mNames;
    if (!mMacroNameIds.empty())
    {
        const ParamMappingMgr& mapping = mController.GetParamMappingMgr();
        for (std::string& name : names)
            name = mapping.MacroItemText(name);
    }
    return names;
}

float JucedGuiParamController::GetNormalizedValue() const
{
    return mController.GetParamValueById(mParamId);
}

float JucedGuiParamController::GetDefaultNormalizedValue() const
{
    // The parameter's own default, which an action may change (the
    // description's is shared by every instance); the description's when the
    // slot has no such parameter.
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    if (!descriptor.mDefaultValue.IsFloat())
        return 0.0f;
    if (const BaseParameter* param = mController.FindParamInSlot(mParamId))
        return param->GetDefaultNormalized();
    return descriptor.mDefaultValue.GetFloat();
}

bool JucedGuiParamController::IsMidiAssignable() const
{
    return (mController.GetDescriptorOfId(mParamId).mFlags & kParamMidiAssignable) != 0;
}

bool JucedGuiParamController::IsMacroFlagA() const
{
    return (mController.GetDescriptorOfId(mParamId).mMappingFlags & kMappable) != 0;
}

std::pair<bool, bool> JucedGuiParamController::MacroModeFlags(bool inModeOn) const
{
    // A knob that drives a stepped parameter takes no macro.
    const bool stepped = inModeOn && MappedMacro().has_value() &&
                         mController.GetParamMappingMgr().IsMappedParamStepped(static_cast<std::int32_t>(mParamId));
    return {inModeOn && !stepped, inModeOn};
}

std::pair<bool, bool> JucedGuiParamController::GetMacroModeFlags() const
{
    return MacroModeFlags(mController.GetParamMappingMgr().IsMappingModeOn());
}

bool JucedGuiParamController::IsMacroAssignable() const
{
    // What the macro assign mode takes when the parameter is picked: the
    // controller's own rule, so the overlay shows on exactly the widgets whose
    // press assigns. A parameter that drives mappings itself (a knob with one
    // storage slot) is offered too, so its press is taken, not also an edit.
    return mController.IsOfferedToMacro(mParamId);
}

bool JucedGuiParamController::IsThirdModeCapable() const
{
    return (mController.GetDescriptorOfId(mParamId).mFlags & kParamTransferTarget) != 0;
}

bool JucedGuiParamController::IsCurrentMidiLearnTarget() const
{
    return mController.IsMidiLearnActive() && mController.GetMidiLearnTarget() == static_cast<std::int32_t>(mParamId);
}

bool JucedGuiParamController::AcceptsReset() const
{
    return mController.GetDescriptorOfId(mParamId).mResetable;
}

bool JucedGuiParamController::IsBusy() const
{
    return mController.IsBusy();
}

bool JucedGuiParamController::OnMouseDown(bool inRightButton, bool inSwitchLearn)
{
    const bool macroMode = mController.GetParamMappingMgr().IsMappingModeOn();
    // A widget standing for a macro stays inert while macros are assigned:
    // a macro is never assigned into the macro being edited.
    if (macroMode && mView != nullptr && mView->GetMacroController() == this)
        return false;
    mController.SetLastSelectedParameterId(mParamId, inRightButton, inSwitchLearn, mComponent);
    return TakesAssignmentPress(macroMode);
}

bool JucedGuiParamController::TakesAssignmentPress(bool inMacroMode) const
{
    if (mController.IsMidiLearnActive())
        return static_cast<std::int32_t>(mParamId) != mController.GetMidiLearnParamId();
    return inMacroMode && IsMacroAssignable();
}

bool JucedGuiParamController::IsPathData() const
{
    return (mController.GetDescriptorOfId(mParamId).mFlags & kParamAudioSamplePath) != 0;
}

bool JucedGuiParamController::IsResetBeforeLoad() const
{
    return (mController.GetDescriptorOfId(mParamId).mFlags & kParamResetOnLoad) != 0;
}

bool JucedGuiParamController::IsStorable() const
{
    const std::uint32_t flags = mController.GetDescriptorOfId(mParamId).mFlags;
    return (flags & kParamNoPresetModified) == 0 || (flags & (kParamSavedInState | kParamSavedInPreset)) != 0;
}

std::optional<float> JucedGuiParamController::GetResetValue() const
{
    return mController.GetDescriptorOfId(mParamId).mResetValueNorm;
}

bool JucedGuiParamController::SetNormalizedValue(float inValue, bool inNotify)
{
    // The log shows what the widget asked for; the parameter takes it within
    // 0 to 1. Nothing after this keeps a value in range: a drag past the end,
    // a typed or scripted value outside 0 to 1 would be stored as is, sent to
    // the host (whose normalised values are 0 to 1) and saved in presets, and
    // the mapping would give the engine a plain value past the range.
    CLog::Write("gui", kLogInfo, "Gui change to ", inValue, " - update value for parameter ", GetName(),
                " id:", mParamId);
    return SetOwnValue(ParamValue(std::clamp(inValue, 0.0f, 1.0f)), inNotify);
}

bool JucedGuiParamController::SetOwnValue(const ParamValue& inValue, bool inNotify)
{
    // The edit itself tells the parameter's other listeners (the other
    // widgets, the host). Notify tells the controller which widget changed
    // the parameter, then refreshes this widget from the value that now
    // stands, which a forcer or a link may have changed on the way. The answer
    // stays the set-value result, not the refresh's: a refresh that succeeds
    // after a set that failed would report the failed set as success.
    const bool set = PerformOwnEdit(inValue);
    if (inNotify)
    {
        mController.NotifyParamChangedByWidget(mParamId, mComponent);
        ForwardChange();
    }
    return set;
}

std::size_t JucedGuiParamController::GetDataSize() const
{
    if (mController.GetDescriptorOfId(mParamId).mDefaultValue.IsFloat())
        return 0;
    std::size_t size = 0;
    return mController.GetParamDataView(mParamId, size) != nullptr ? size : 0;
}

bool JucedGuiParamController::IsDataParameter() const
{
    return !mController.GetDescriptorOfId(mParamId).mDefaultValue.IsFloat();
}

bool JucedGuiParamController::IsStreamData() const
{
    return mController.GetDescriptorOfId(mParamId).mIsStream;
}

std::vector<std::uint8_t> JucedGuiParamController::GetData() const
{
    if (mController.GetDescriptorOfId(mParamId).mDefaultValue.IsFloat())
        return {};
    std::size_t size = 0;
    const std::uint8_t* data = mController.GetParamDataView(mParamId, size);
    return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

bool JucedGuiParamController::SetData(const void* inData, std::size_t inSize, bool inNotify)
{
    // The block keeps its size: a shorter write is zero-filled, a longer one
    // cut. The edit refuses a block longer than the parameter holds (the whole
    // write would be lost), and a shorter one would leave a record shorter
    // than its readers take (read past its end).
    CLog::Write("gui", kLogInfo, "Gui change to ", inSize, " bytes - update value for parameter ", GetName(),
                " id:", mParamId);
    std::vector<std::uint8_t> block(GetDataSize(), 0);
    if (block.empty())
    {
        CLog::Write("gui", kLogError, "Gui data change dropped: parameter ", GetName(), " id:", mParamId,
                    " holds no data block");
        return false;
    }
    if (inData != nullptr)
        std::memcpy(block.data(), inData, std::min(inSize, block.size()));
    ParamValue value;
    value.SetData(block.data(), block.size());
    return SetOwnValue(value, inNotify);
}

const MappingTools::ParamMapping* JucedGuiParamController::GetMapping() const
{
    if (const BaseParameter* param = mController.FindParamInSlot(mParamId))
        if (const MappingTools::ParamMapping* mapping = param->GetMappingOverride())
            return mapping;
    return &mController.GetDescriptorOfId(mParamId).mMapping;
}

bool JucedGuiParamController::SelectForMidiAssignment(bool inUnselect, bool inSwitchLearn)
{
    const auto* macro =
        mView != nullptr ? dynamic_cast<const JucedGuiParamController*>(mView->GetMacroController()) : nullptr;
    const bool macroMode = mController.GetParamMappingMgr().IsMappingModeOn();
    if (macro != nullptr && macroMode)
        return false;
    mController.SetLastSelectedParameterId(macro != nullptr ? macro->GetParamId() : mParamId, inUnselect, inSwitchLearn,
                                           mComponent);
    return TakesAssignmentPress(macroMode);
}

bool JucedGuiParamController::BeginEdit()
{
    // The host's edit opens with the first value written inside the gesture: a
    // click that moves nothing (or a click into a value field) is no edit. A
    // host in touch or latch automation writes the parameter's value over its
    // recorded automation for as long as an edit is open, empty or not, so a
    // mere click on a control would flatten automation the user recorded.
    ++mGestureDepth;
    mController.NotifyWidgetGesture(mParamId, mComponent, true);
    return true;
}

bool JucedGuiParamController::PerformOwnEdit(const ParamValue& inValue)
{
    // Inside an open gesture the write is a plain editor edit; alone it is a
    // complete gesture, reported with its own begin and end edit. It goes out
    // under those editor sources, which decide the host's gesture, the undo
    // history and the preset's modified mark, so its notification does not
    // carry this binding's origin: the echo is recognised by its value while
    // the write runs instead. The widget already shows what it wrote (and is
    // refreshed once more when it asked for it); a widget handed its own write
    // back would handle it as a new change, and a view that derives its
    // values from pixels would move what it only showed.
    OpenPendingGesture();
    mOwnWrite = inValue;
    struct Reset
    {
        std::optional<ParamValue>& mWrite;
        ~Reset() { mWrite.reset(); }
    } reset{mOwnWrite};
    return mController.PerformEditOnMessageThread(mGestureDepth > 0 ? kSourceEditor : kSourceGesture, mParamId,
                                                  inValue);
}

void JucedGuiParamController::OpenPendingGesture()
{
    if (mGestureDepth > 0 && !mGestureOpenInHost)
    {
        mGestureOpenInHost = true;
        mController.BeginEdit(kSourceEditor, mParamId);
    }
}

bool JucedGuiParamController::EndEdit()
{
    // An end with no gesture open has nothing to close; the depth stays at 0.
    if (mGestureDepth > 0 && --mGestureDepth == 0 && std::exchange(mGestureOpenInHost, false))
        mController.EndEdit(kSourceEditor, mParamId);
    mController.NotifyWidgetGesture(mParamId, mComponent, false);
    return true;
}

std::string JucedGuiParamController::GetUnit() const
{
    return mController.GetDescriptorOfId(mParamId).mUnit;
}

std::string JucedGuiParamController::GetValueText() const
{
    const std::string& unit = mController.GetDescriptorOfId(mParamId).mUnit;
    if (const int count = GetDiscreteValueCount(); count > 0)
    {
        const std::string item = GetDiscreteValueNames()[static_cast<std::size_t>(GetDiscreteIndex())];
        return unit.empty() ? item : item + " " + unit;
    }
    if (mView == nullptr)
        return {};
    // The bare text is the view's: a widget with a display mapping or a
    // precision of its own shows its own number, and the units follow it.
    std::string bare;
    try
    {
        bare = mView->GetValueText(static_cast<int>(mParamId));
    }
    catch (const std::exception& error)
    {
        // Asked from paint and hover handlers: a view that cannot read the
        // parameter (an entry unbound meanwhile) would take the editor down.
        CLog::Write("gui", kLogError, "Value text of ", GetName(), ": ", error.what());
        return {};
    }
    return FormatUnitValue(bare, unit);
}

std::string JucedGuiParamController::FormatUnitValue(const std::string& inBare, const std::string& inUnit)
{
    if (inUnit.empty())
        return inBare;
    const bool seconds = inUnit.rfind("s-ms", 0) == 0;
    const bool milliseconds = inUnit.rfind("ms-s", 0) == 0;
    if (seconds || milliseconds)
    {
        int secondsPrecision = 2;
        int millisecondsPrecision = 0;
        if (inUnit.size() >= 11 && inUnit.compare(5, 5, "prec-") == 0)
            secondsPrecision = Digit(inUnit, 10, secondsPrecision);
        if (inUnit.size() > 12 && inUnit[11] == '-')
            millisecondsPrecision = Digit(inUnit, 12, millisecondsPrecision);
        const double m = ParseDoubleLikeStrtod(inBare);
        if (seconds)
            return m >= 1.0 ? Fixed(m, secondsPrecision) + " s" : Fixed(m * 1000.0, millisecondsPrecision) + " ms";
        return m >= 1000.0 ? Fixed(m * 0.001, secondsPrecision) + " s" : Fixed(m, millisecondsPrecision) + " ms";
    }
    if (inUnit.rfind("Hz-kHz", 0) == 0)
    {
        int hzPrecision = 1;
        int khzPrecision = 2;
        if (inUnit.size() >= 13 && inUnit.compare(7, 5, "prec-") == 0)
            hzPrecision = Digit(inUnit, 12, hzPrecision);
        if (inUnit.size() > 14 && inUnit[13] == '-')
            khzPrecision = Digit(inUnit, 14, khzPrecision);
        // The unit is chosen on the unrounded value.
        const double m = ParseDoubleLikeStrtod(inBare);
        return m >= 1000.0 ? Fixed(m * 0.001, khzPrecision) + " kHz" : Fixed(m, hzPrecision) + " Hz";
    }
    return inBare + " " + inUnit;
}

void JucedGuiParamController::OnParamChanged(const ParamValue* /*inValue*/, std::uint32_t /*inOrigin*/)
{
    if (OnMessageThread())
    {
        ForwardChange();
        return;
    }
    // Engine and host threads touch no widget: the refresh is posted, and
    // dropped when the binding went away meanwhile.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync([this, alive = mAlive] {
        if (alive->load())
            ForwardChange();
    });
}

void JucedGuiParamController::OnParamAnnounced(const ParamValue* inValue)
{
    if (inValue == nullptr || !inValue->IsFloat() || mView == nullptr)
        return;
    // The value passes as it is announced; any negative one is the widget's
    // "no ghost" (-1): another would be drawn as a ghost before the track's
    // start where none is announced.
    const float announced = inValue->GetFloat();
    const float value = announced < 0.0f ? -1.0f : announced;
    RunOnMessageThread([this, value] {
        if (mView != nullptr)
            mView->SetGhostValue(static_cast<int>(mParamId), value);
    });
}

void JucedGuiParamController::ForwardChange()
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(static_cast<int>(mParamId));
}

} // namespace Vorlake::WrapperLib
