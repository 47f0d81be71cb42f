// The controller's two hooks on the stand-alone host's channel: what a host
// that connects is told (the hardware controller's devices, pending values
// and, last, the supported rate range), and what the host's own messages do
// (devices connected and removed, a new remote console, the tempo, the focus
// of the welcome popup).
#include "VST3/BaseController.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "GUI/JucedUIBuilder.h"
#include "basictools/Log.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::WrapperLib
{
namespace
{

// Carries calls between the stand-alone host and the controller. Calls enter through
// setHostListener and onHostMessage, which log exceptions derived from std::exception and turn
// them into kResultFalse. A listener that attaches is sent the present situation at once, from
// inside the attach call. Messages coming back pass through one switch, whose bool becomes the
// result code. Values the host changes are written under a reserved parameter id, with kSourceHost
// as their origin.
constexpr std::uint32_t kGlobalStandaloneTempo = 19;
constexpr std::uint32_t kGlobalStandaloneSync = 20;

// Accepts text with or without a terminator: the six bytes "abc\0xy" give "abc". Null or empty
// data gives an empty string.
std::string TextOf(const void* inData, std::size_t inSize)
{
    if (inData == nullptr || inSize == 0)
        return {};
    std::string text(static_cast<const char*>(inData), inSize);
    if (const auto end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    return text;
}

} // namespace

void BaseController::AttachStandaloneHost(IStandaloneHostListener* inListener)
{
    // Passed on before the null test, so a detach also reaches the base class but posts nothing.
    StandaloneHostNotifier::AttachStandaloneHost(inListener);
    if (inListener == nullptr)
        return;
    if (const OutputMidiManager* midi = mOutputMidiManager.get())
    {
        PostText5(midi->mFirstDeviceList);
        PostText6(midi->mSecondDeviceList);
        if (midi->mAsksForHostByte)
            PostByte4(1);
        // A set flag replaces that side's device names. With only the first set, the host gets the
        // pair (1, 0) and then just the output names.
        const bool inputsSet = midi->mDeviceFlags[0];
        const bool outputsSet = midi->mDeviceFlags[1];
        if (inputsSet || outputsSet)
            PostBytePair(inputsSet ? 1 : 0, outputsSet ? 1 : 0);
        if (!inputsSet)
        {
            if (!midi->mInputList.empty())
                for (const std::string& device : midi->mInputList)
                    PostText1(device);
            else
            {
                // With an empty list the two single names stand in. If both are the same, it is
                // posted once.
                PostText1(midi->mInputDeviceName);
                if (midi->mOutputDeviceName != midi->mInputDeviceName)
                    PostText1(midi->mOutputDeviceName);
            }
        }
        // Outputs have no such fallback: an empty list posts nothing.
        if (!outputsSet)
            for (const std::string& device : midi->mOutputList)
                PostText2(device);
    }
    if (std::vector<std::int32_t> pending = TakeStoredNumbers(); !pending.empty())
        PostNumbers(pending);
    // Last: the host limits its audio settings to the rates the engine plays.
    PostSampleRateRange(static_cast<std::int32_t>(mMinSampleRate), static_cast<std::int32_t>(mMaxSampleRate));
}

bool BaseController::OnHostMessage(std::int32_t inKind, const void* inData, std::size_t inSize)
{
    switch (inKind)
    {
        case standalone::kDeviceConnected:
        {
            const std::string device = TextOf(inData, inSize);
            // The manager takes in the device first, because the controller name read below is the
            // one current afterwards. A later return of false does not undo this connection.
            if (device.empty() || !mOutputMidiManager || !mOutputMidiManager->OnDeviceConnected(device))
                return false;
            const auto id = GetReservedInternalParamId(kReservedInternalMidiController, 0);
            const BaseParameter* param = id ? FindParamInSlot(*id) : nullptr;
            if (param == nullptr)
                return false;
            const std::string& name = mOutputMidiManager->GetCurrentControllerName();
            const auto& items = param->GetItemList().mNames;
            const auto item = std::find(items.begin(), items.end(), name);
            // A name missing from the list stops here, before its end position could be turned
            // into a value.
            if (!name.empty() && item == items.end())
                return false;
            // No current controller is written as negative zero.
            const float value = name.empty() ? -0.0f
                                : items.size() > 1
                                    ? static_cast<float>(item - items.begin()) / static_cast<float>(items.size() - 1)
                                    : 0.0f;
            // Read before the write, which would otherwise hide the change. Negative and positive
            // zero compare equal, so a move between the first item and no controller returns
            // false, yet the value is still written.
            const bool changed = GetParamValueById(*id) != value;
            SetParamValue(kSourceHost, *id, ParamValue(value));
            return changed;
        }
        case standalone::kDeviceRemoved:
            if (!mOutputMidiManager)
                return false;
            // The result is true whether or not the manager knew the device.
            mOutputMidiManager->RemoveConnectedDevice(TextOf(inData, inSize));
            return true;
        case standalone::kNewRemote:
            RenewRemoteController();
            return true;
        case standalone::kTempo:
        {
            // A longer record is accepted, and only its leading bytes are used.
            if (inData == nullptr || inSize < sizeof(standalone::TempoRecord))
                return false;
            standalone::TempoRecord record{};
            // Copied because the host's bytes need not be aligned for the record.
            std::memcpy(&record, inData, sizeof record);
            bool changed = false;
            // Writes only a real difference, so repeating the same tempo and sync leaves the
            // message's result false.
            const auto write = [&](std::uint32_t inIndex, float inNormalized) {
                const auto id = GetReservedGlobalParamId(inIndex, 0);
                if (!id || FindParamInSlot(*id) == nullptr || GetParamValueById(*id) == inNormalized)
                    return;
                SetParamValue(kSourceHost, *id, ParamValue(inNormalized));
                changed = true;
            };
            // The id is tested here as well, since the descriptor lookup dereferences it before
            // the lambda can check. A NaN would never equal the stored value and would pass for a
            // change. A rejected tempo does not hold back the sync value.
            if (const auto id = GetReservedGlobalParamId(kGlobalStandaloneTempo, 0); id && std::isfinite(record.tempo))
                write(kGlobalStandaloneTempo, GetDescriptorOfId(*id).mMapping.ToNormalized(record.tempo));
            write(kGlobalStandaloneSync, record.sync != 0 ? 1.0f : 0.0f);
            return changed;
        }
        case standalone::kFocusWelcome:
        {
            if (mPlugView == nullptr || !mUIBuilder)
                return false;
            juce::Component* popup = mUIBuilder->FindComponent("First Start MessagePopup");
            // A component that is not on screen cannot take the keyboard focus.
            if (popup == nullptr || !popup->isShowing())
                return false;
            popup->grabKeyboardFocus();
            return true;
        }
        default:
            return false;
    }
}

void BaseController::RenewRemoteController()
{
    // A console is never destroyed inside one of its own commands (one that
    // lets the message loop run): it is replaced once the command returns.
    if (mRemoteController && mRemoteController->IsRunningCommand())
    {
        // Until this callback runs, mRemoteController is still the old console, so a caller cannot
        // count on a new one when this method returns.
        mRemoteController->CallWhenCommandReturns([this] { mRemoteController = CreateRemoteController(); });
        return;
    }
    mRemoteController = CreateRemoteController();
}

Steinberg::tresult PLUGIN_API BaseController::setHostListener(standalone::IHostListener* inListener)
{
    try
    {
        // Set before attaching, because the attach already posts to the bridge.
        mHostListenerBridge.mTarget = inListener;
        AttachStandaloneHost(inListener != nullptr ? &mHostListenerBridge : nullptr);
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        CLog::Write("message", kLogError, "Stand-alone host listener: ", error.what());
        return Steinberg::kResultFalse;
    }
}

Steinberg::tresult PLUGIN_API BaseController::onHostMessage(Steinberg::int32 inKind, const void* inData,
                                                            Steinberg::int64 inSize)
{
    // A negative size must stop before the cast below, where -1 would become a huge length. Null
    // with size zero passes, as some messages carry no data.
    if (inSize < 0 || (inSize > 0 && inData == nullptr))
        return Steinberg::kInvalidArgument;
    try
    {
        // The host sees kResultFalse for an unknown kind, an unchanged value and an exception
        // alike; only the last is logged here.
        return OnHostMessage(inKind, inData, static_cast<std::size_t>(inSize)) ? Steinberg::kResultOk
                                                                               : Steinberg::kResultFalse;
    }
    catch (const std::exception& error)
    {
        CLog::Write("message", kLogError, "Stand-alone host message ", inKind, ": ", error.what());
        return Steinberg::kResultFalse;
    }
}

} // namespace Vorlake::WrapperLib
