#include "VorlakeProcessor/ProcessDataManagerServices.h"

#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/PlugInHandler.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{

// -- PlugInHandlerAdapter ---------------------------------------------------------------

std::uint32_t PlugInHandlerAdapter::GetInstrumentId() const
{
    return mHandler != nullptr ? static_cast<std::uint32_t>(mHandler->GetInstrumentId()) : 0;
}

int PlugInHandlerAdapter::GetProcessingKind() const
{
    return mHandler != nullptr ? mHandler->GetProcessingKind() : 0;
}

bool PlugInHandlerAdapter::CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue,
                                                 ParameterChange& outPacket)
{
    return mHandler != nullptr && mHandler->CreateParameterPacket(inDescriptor, inValue, outPacket);
}

float PlugInHandlerAdapter::ScaleIProcessorValueToParam(const ParamDescriptor& inDescriptor, float inEngineValue) const
{
    if (mHandler == nullptr)
        return inEngineValue;
    const auto count = static_cast<std::int32_t>(mHandler->GetParameterValueCount(inDescriptor.mEngineParamIdx));
    return PlugInHandler::ScaleIProcessorValueToParam(inDescriptor, inEngineValue, count);
}

bool PlugInHandlerAdapter::SetParameterValue(const ParamDescriptor& inDescriptor, float inEngineValue)
{
    return mHandler != nullptr && mHandler->SetParameterValue(inDescriptor, inEngineValue, 0);
}

bool PlugInHandlerAdapter::SetData(std::uint32_t inEngineId, const void* inData, std::size_t inSize)
{
    const auto size = static_cast<std::int32_t>(inSize);
    return mHandler != nullptr && mHandler->SetData(inEngineId, inData, &size);
}

std::uint32_t PlugInHandlerAdapter::GetFeedbackStreamCount() const
{
    return mHandler != nullptr ? mHandler->GetFeedbackStreamCount() : 0;
}

float** PlugInHandlerAdapter::GetFeedbackBuffers()
{
    return mHandler != nullptr ? mHandler->GetFeedbackBuffers() : nullptr;
}

namespace ProcessDataServices
{

// -- MidiConfigManager ----------------------------------------------------------------

namespace
{
bool ValidCell(std::int32_t inController, std::int32_t inChannel)
{
    return inController >= 0 && inController < MidiConfigManager::kControllers && inChannel >= 0 &&
           inChannel < MidiConfigManager::kChannels;
}
} // namespace

void MidiConfigManager::SetAssignment(std::int32_t inController, std::int32_t inChannel,
                                      const MidiAssignment& inAssignment)
{
    if (!ValidCell(inController, inChannel))
        return;
    const std::size_t cell = static_cast<std::size_t>(inChannel * kControllers + inController);
    mAssignments[cell] = inAssignment;
    mPickedUp[cell] = false;
}

MidiAssignment MidiConfigManager::GetAssignment(std::int32_t inController, std::int32_t inChannel,
                                                int /*inTable*/) const
{
    if (!ValidCell(inController, inChannel))
        return {};
    return mAssignments[static_cast<std::size_t>(inChannel * kControllers + inController)];
}

bool MidiConfigManager::ComputeTakeoverValue(int /*inTable*/, std::int32_t inController, std::int32_t inChannel,
                                             std::int32_t inMode, float inIncoming, float& ioCurrent)
{
    if (inMode == 1 || inMode == 2)
    {
        if (!ValidCell(inController, inChannel))
            return false;
        bool& pickedUp = mPickedUp[static_cast<std::size_t>(inChannel * kControllers + inController)];
        if (!pickedUp && std::fabs(inIncoming - ioCurrent) > 1.0f / 127.0f)
            return false;
        pickedUp = true;
    }
    ioCurrent = inIncoming;
    return true;
}

// -- OutputMidiManager ----------------------------------------------------------------

bool OutputMidiManager::AddParameterPacketOnAudioMidiOutputQueue(const MidiOutputParameterPacket& inPacket)
{
    return mParameterQueue.Push(inPacket);
}

bool OutputMidiManager::AddMidiNoteOnAudioMidiOutputQueue(std::int32_t inNote, std::int32_t inVelocity, bool inOn,
                                                          std::int32_t inSlot, std::int32_t inChannel)
{
    return mNoteQueue.Push({inNote, inVelocity, inOn, inSlot, inChannel});
}

void OutputMidiManager::SendAllNotesOffOnAudioMidiOutputQueue(int inQueue)
{
    if (inQueue == 0)
        mParameterQueue.Push({-1, 0.0f, 0});
    else
        mNoteQueue.Push(MidiOutputNote{});
}

void OutputMidiManager::Wake()
{
    mWakeFlag.store(true, std::memory_order_release);
    mWakeCondition.notify_one();
}

bool OutputMidiManager::WaitForWork(std::chrono::milliseconds inTimeout)
{
    std::unique_lock<std::mutex> lock(mWakeMutex);
    const bool woken =
        mWakeCondition.wait_for(lock, inTimeout, [this] { return mWakeFlag.load(std::memory_order_acquire); });
    mWakeFlag.store(false, std::memory_order_release);
    return woken;
}

} // namespace ProcessDataServices

} // namespace Vorlake::WrapperLib
