/*
 * Forwards the slot interface to a handler that is held by plain pointer and not owned, giving a
 * neutral answer when there is none. The pointer is tested and then read again within a call, so
 * SetHandler must not run at the same time as another method.
 */
#include "VorlakeProcessor/ProcessDataManagerServices.h"

#include "Params/ParameterDescriptors.h"
#include "VorlakeProcessor/PlugInHandler.h"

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
    // Without a handler there is no value count to scale by, so the engine value passes through
    // unchanged.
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
    // The handler takes the address of a signed 32-bit size, so inSize must not exceed 2147483647.
    const auto size = static_cast<std::int32_t>(inSize);
    return mHandler != nullptr && mHandler->SetData(inEngineId, inData, &size);
}

std::uint32_t PlugInHandlerAdapter::GetFeedbackStreamCount() const
{
    return mHandler != nullptr ? mHandler->GetFeedbackStreamCount() : 0;
}

float** PlugInHandlerAdapter::GetFeedbackBuffers()
{
    // Null goes together with a stream count of 0, so a loop over the count never touches it.
    return mHandler != nullptr ? mHandler->GetFeedbackBuffers() : nullptr;
}

} // namespace Vorlake::WrapperLib
