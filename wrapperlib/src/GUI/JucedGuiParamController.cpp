#include "GUI/JucedGuiParamController.h"

#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include "basictools/Log.h"
#include "platform/vst3/stringconvert.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
      mView(inView), mAlive(std::make_shared<std::atomic<bool>>(true)),
      mMidiAssignmentId(ioController.GetReservedInternalParamId(kInternalMidiAssignmentChanged, 0)),
      mMacroAssignmentId(ioController.GetReservedGlobalParamId(kGlobalMacroAssignmentChanged, 0)),
      mMidiAssignId(ioController.GetReservedInternalParamId(kInternalMidiAssign, 0)),
      mLearnTargetId(ioController.GetReservedInternalParamId(kInternalLearnTarget, 0))
{
    // Only a widget shows assignments.
    for (std::optional<std::uint32_t>* id : {&mMidiAssignmentId, &mMacroAssignmentId, &mMidiAssignId, &mLearnTargetId})
    {
        if (*id && mView != nullptr && ioController.FindParamInSlot(**id) != nullptr)
            ioController.RegisterParamListener(**id, this);
        else
            id->reset();
    }
}

JucedGuiParamController::~JucedGuiParamController()
{
    mAlive->store(false);
    // A widget destroyed in the middle of a drag still closes its gesture.
    if (mGestureDepth > 0)
        mController.EndEdit(kSourceEditor, mParamId);
    for (const std::optional<std::uint32_t>& id :
         {mMidiAssignmentId, mMacroAssignmentId, mMidiAssignId, mLearnTargetId})
        if (id)
            mController.UnregisterParamListener(*id, this);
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
    if (inValue != nullptr && inOrigin != kSourceTakeoverPreview)
    {
        if (mMidiAssignmentId && inParamId == *mMidiAssignmentId)
        {
            OnMidiAssignmentRecord(*inValue);
            return;
        }
        if (mMacroAssignmentId && inParamId == *mMacroAssignmentId)
        {
            OnMacroAssignmentRecord(*inValue);
            return;
        }
        if ((mMidiAssignId && inParamId == *mMidiAssignId) || (mLearnTargetId && inParamId == *mLearnTargetId))
        {
            OnLearnStateChanged(inParamId == *mMidiAssignId, inValue->IsFloat() ? inValue->GetFloat() : 0.0f);
            return;
        }
    }
    GuiParamController::ParamChangedNotification(inParamId, inValue, inOrigin);
}

void JucedGuiParamController::OnMidiAssignmentRecord(const ParamValue& inValue)
{
    const std::uint8_t* bytes =
        RecordBytes(inValue, kMidiAssignmentRecordSize, "ParamIdMidiAssignmentChanged", mParamId);
    if (bytes == nullptr)
        return;
    const std::int32_t id = ReadInt(bytes, 0);
    if (id != -1 && id != static_cast<std::int32_t>(mParamId))
        return;
    const std::int32_t controller = ReadInt(bytes, 4);
    const std::int32_t channel = ReadInt(bytes, 8);
    RunOnMessageThread([this, controller, channel] {
        mAssignment.mController = controller;
        mAssignment.mChannel = channel;
        if (MidiAssignable* assignable = OwnMidiAssignable())
            assignable->SetAssignment(controller, channel);
        ForwardChange();
    });
}

MidiAssignable* JucedGuiParamController::OwnMidiAssignable() const
{
    if (mView == nullptr)
        return nullptr;
    const auto& entries = mView->GetEntries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mController.get() == static_cast<const IBoundParameterController*>(this))
            return mView->GetMidiAssignable(static_cast<int>(i));
    return nullptr;
}

void JucedGuiParamController::OnLearnStateChanged(bool inModeChanged, float inValue)
{
    RunOnMessageThread([this, inModeChanged, inValue] {
        MidiAssignable* assignable = OwnMidiAssignable();
        if (assignable == nullptr)
            return;
        if (inModeChanged)
        {
            assignable->SetLearning(inValue >= 0.5f);
            return;
        }
        const bool target = inValue >= 0.0f && static_cast<std::uint32_t>(inValue) == mParamId;
        if (assignable->mIsMidiLearnTarget == target)
            return;
        assignable->mIsMidiLearnTarget = target;
        if (mComponent != nullptr)
            mComponent->repaint();
    });
}

void JucedGuiParamController::OnMacroAssignmentRecord(const ParamValue& inValue)
{
    const std::uint8_t* bytes =
        RecordBytes(inValue, kMacroAssignmentRecordSize, "MacroAssignedParamIdChanged", mParamId);
    if (bytes == nullptr)
        return;
    const std::int32_t id = ReadInt(bytes, 0);
    if (id != -1 && id != static_cast<std::int32_t>(mParamId))
        return;
    const bool assigned = id != -1 && ReadInt(bytes, 4) != 0;
    RunOnMessageThread([this, assigned] {
        if (mAssignment.mMacroAssigned == assigned)
            return;
        mAssignment.mMacroAssigned = assigned;
        if (mComponent != nullptr)
            mComponent->repaint();
    });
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

int JucedGuiParamController::GetDiscreteValueCount() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mItemList != nullptr ? static_cast<int>(descriptor.mItemList->mNames.size()) : 0;
}

int JucedGuiParamController::GetDiscreteIndex() const
{
    const int count = GetDiscreteValueCount();
    if (count <= 1)
        return 0;
    const float value = GetNormalizedValue();
    return std::clamp(static_cast<int>(std::lround(value * static_cast<float>(count - 1))), 0, count - 1);
}

std::vector<std::string> JucedGuiParamController::GetDiscreteValueNames() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mItemList != nullptr ? descriptor.mItemList->mNames : std::vector<std::string>();
}

float JucedGuiParamController::GetNormalizedValue() const
{
    return mController.GetParamValueById(mParamId);
}

float JucedGuiParamController::GetDefaultNormalizedValue() const
{
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(mParamId);
    return descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
}

bool JucedGuiParamController::AcceptsReset() const
{
    return mController.GetDescriptorOfId(mParamId).mResetable;
}

bool JucedGuiParamController::IsBusy() const
{
    return mController.IsBusy();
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

void JucedGuiParamController::SetNormalizedValue(float inValue, bool inNotify)
{
    const float value = std::clamp(inValue, 0.0f, 1.0f);
    // Inside an open gesture the write is a plain editor edit; alone it is a
    // complete gesture, reported with its own begin and end edit.
    mController.PerformEditOnMessageThread(mGestureDepth > 0 ? kSourceEditor : kSourceGesture, mParamId,
                                           ParamValue(value));
    if (!inNotify && mView != nullptr)
        return;
    ForwardChange();
}

std::size_t JucedGuiParamController::GetDataSize() const
{
    if (mController.GetDescriptorOfId(mParamId).mDefaultValue.IsFloat())
        return 0;
    std::size_t size = 0;
    return mController.GetParamDataView(mParamId, size) != nullptr ? size : 0;
}

std::vector<std::uint8_t> JucedGuiParamController::GetData() const
{
    if (mController.GetDescriptorOfId(mParamId).mDefaultValue.IsFloat())
        return {};
    std::size_t size = 0;
    const std::uint8_t* data = mController.GetParamDataView(mParamId, size);
    return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

void JucedGuiParamController::SetData(const void* inData, std::size_t inSize, bool inNotify)
{
    // The block keeps its size: a shorter write is zero-filled, a longer one cut.
    std::vector<std::uint8_t> block(GetDataSize(), 0);
    if (block.empty())
        return;
    if (inData != nullptr)
        std::memcpy(block.data(), inData, std::min(inSize, block.size()));
    ParamValue value;
    value.SetData(block.data(), block.size());
    mController.PerformEditOnMessageThread(mGestureDepth > 0 ? kSourceEditor : kSourceGesture, mParamId, value);
    if (!inNotify && mView != nullptr)
        return;
    ForwardChange();
}

const MappingTools::ParamMapping* JucedGuiParamController::GetMapping() const
{
    if (const BaseParameter* param = mController.FindParamInSlot(mParamId))
        if (const MappingTools::ParamMapping* mapping = param->GetMappingOverride())
            return mapping;
    return &mController.GetDescriptorOfId(mParamId).mMapping;
}

void JucedGuiParamController::BeginEdit()
{
    if (mGestureDepth++ == 0)
        mController.BeginEdit(kSourceEditor, mParamId);
}

void JucedGuiParamController::EndEdit()
{
    if (mGestureDepth == 0)
        return;
    if (--mGestureDepth == 0)
        mController.EndEdit(kSourceEditor, mParamId);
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
    Steinberg::Vst::String128 text{};
    if (mController.getParamStringByValue(mParamId, GetNormalizedValue(), text) != Steinberg::kResultOk)
        return {};
    return FormatUnitValue(VST3::StringConvert::convert(text, 128), unit);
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
        const double m = std::strtod(inBare.c_str(), nullptr);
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
        const double m = std::strtod(inBare.c_str(), nullptr);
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

void JucedGuiParamController::ForwardChange()
{
    if (mView != nullptr)
        mView->UpdateViewFromModel(static_cast<int>(mParamId));
}

} // namespace Vorlake::WrapperLib
