#include "platform/aax/AAX_EffectParameters.h"

#include "platform/aax/AAX_IHostServices.h"

#include <algorithm>
#include <cstring>

// --- Packet dispatcher --------------------------------------------------------

void AAX_CPacketDispatcher::Initialize(AAX_IController* inController, AAX_CParameterManager* inParameters)
{
    mController = inController;
    mParameters = inParameters;
}

AAX_Result AAX_CPacketDispatcher::RegisterPacket(AAX_CParamID inIdentifier, AAX_CFieldIndex inField)
{
    if (inIdentifier == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    mPackets.push_back({inIdentifier, inField, true});
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::SetDirty(AAX_CParamID inIdentifier)
{
    if (inIdentifier == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    for (Packet& packet : mPackets)
        if (packet.mIdentifier == inIdentifier)
            packet.mDirty = true;
    return AAX_SUCCESS;
}

AAX_Result AAX_CPacketDispatcher::Dispatch()
{
    if (mController == nullptr || mParameters == nullptr)
        return AAX_SUCCESS;
    AAX_Result result = AAX_SUCCESS;
    for (Packet& packet : mPackets)
    {
        if (!packet.mDirty)
            continue;
        const AAX_IParameter* parameter = mParameters->GetParameterByID(packet.mIdentifier);
        if (parameter == nullptr)
            continue;
        const std::int32_t value = parameter->GetPacketValue();
        const AAX_Result posted = mController->PostPacket(packet.mField, &value, sizeof value);
        if (posted == AAX_SUCCESS)
            packet.mDirty = false;
        else
            result = posted;
    }
    return result;
}

// --- Effect parameters --------------------------------------------------------

AAX_CEffectParameters::AAX_CEffectParameters() = default;

AAX_CEffectParameters::~AAX_CEffectParameters() = default;

AAX_Result AAX_CEffectParameters::Initialize(AAX_IController* inController)
{
    mController = inController;
    mAutomationDelegate = inController != nullptr ? inController->GetAutomationDelegate() : nullptr;
    mParameterManager.Initialize(mAutomationDelegate);
    mPacketDispatcher.Initialize(inController, &mParameterManager);
    return EffectInit();
}

AAX_Result AAX_CEffectParameters::Uninitialize()
{
    mParameterManager.RemoveAll();
    mPacketDispatcher.Initialize(nullptr, nullptr);
    mAutomationDelegate = nullptr;
    mController = nullptr;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::NotificationReceived(AAX_CTypeID, const void*, std::uint32_t)
{
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumberOfParameters(std::int32_t* outCount) const
{
    if (outCount == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outCount = mParameterManager.NumParameters();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(std::string* outIdentifier) const
{
    if (outIdentifier == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    outIdentifier->clear();
    if (mParameterManager.GetParameterByID(cDefaultMasterBypassID) != nullptr)
        *outIdentifier = cDefaultMasterBypassID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(std::int32_t inIndex, std::string* outIdentifier) const
{
    const AAX_IParameter* parameter = mParameterManager.GetParameter(inIndex);
    if (parameter == nullptr || outIdentifier == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outIdentifier = parameter->Identifier();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIndex(AAX_CParamID inIdentifier, std::int32_t* outIndex) const
{
    if (inIdentifier == nullptr || outIndex == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outIndex = mParameterManager.GetParameterIndex(inIdentifier);
    return *outIndex < 0 ? AAX_ERROR_INVALID_PARAMETER_ID : AAX_SUCCESS;
}

namespace
{
// The parameter of an identifier, null for a null or unknown one.
const AAX_IParameter* Find(const AAX_CParameterManager& inManager, AAX_CParamID inIdentifier)
{
    return inIdentifier == nullptr ? nullptr : inManager.GetParameterByID(inIdentifier);
}
} // namespace

AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID inIdentifier, std::string* outName) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outName == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outName = parameter->Name();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID inIdentifier, std::string* outText) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outText == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    parameter->GetValueString(outText);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outValue == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outValue = parameter->GetNormalizedValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outValue == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outValue = parameter->GetNormalizedDefaultValue();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID inIdentifier, std::int32_t* outSteps) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outSteps == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outSteps = parameter->GetNumberOfSteps();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterType(AAX_CParamID inIdentifier, AAX_EParameterType* outType) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outType == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outType = parameter->GetType();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetParameterIsAutomatable(AAX_CParamID inIdentifier, bool* outAutomatable) const
{
    const AAX_IParameter* parameter = Find(mParameterManager, inIdentifier);
    if (parameter == nullptr || outAutomatable == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    *outAutomatable = parameter->Automatable();
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue)
{
    if (Find(mParameterManager, inIdentifier) == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    // The host decides and answers with UpdateParameterNormalizedValue.
    if (mAutomationDelegate != nullptr)
        return mAutomationDelegate->PostSetValueRequest(inIdentifier, inValue);
    return UpdateParameterNormalizedValue(inIdentifier, inValue, AAX_eUpdateSource_Unspecified);
}

AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue,
                                                                 AAX_EUpdateSource)
{
    AAX_IParameter* parameter = inIdentifier == nullptr ? nullptr : mParameterManager.GetParameterByID(inIdentifier);
    if (parameter == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    const double previous = parameter->GetNormalizedValue();
    parameter->SetNormalizedValue(inValue);
    const AAX_Result result = mPacketDispatcher.SetDirty(inIdentifier);
    if (parameter->GetNormalizedValue() != previous)
        ++mNumPlugInChanges;
    return result;
}

AAX_Result AAX_CEffectParameters::TouchParameter(AAX_CParamID inIdentifier)
{
    if (Find(mParameterManager, inIdentifier) == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    return mAutomationDelegate != nullptr ? mAutomationDelegate->PostTouchRequest(inIdentifier) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ReleaseParameter(AAX_CParamID inIdentifier)
{
    if (Find(mParameterManager, inIdentifier) == nullptr)
        return AAX_ERROR_INVALID_PARAMETER_ID;
    return mAutomationDelegate != nullptr ? mAutomationDelegate->PostReleaseRequest(inIdentifier) : AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetNumPlugInChanges(std::int32_t* outChanges) const
{
    if (outChanges == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outChanges = mNumPlugInChanges;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* outData, std::uint32_t inSize) const
{
    if (outData != nullptr && inSize > 0)
        std::memset(outData, 0, inSize);
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GenerateCoefficients()
{
    return mPacketDispatcher.Dispatch();
}

// --- The controls chunk -------------------------------------------------------

AAX_Result AAX_CEffectParameters::GetNumberOfChunks(std::int32_t* outCount) const
{
    if (outCount == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    *outCount = 1;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(std::int32_t inIndex, AAX_CTypeID* outID) const
{
    if (outID == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inIndex != 0)
    {
        *outID = 0;
        return AAX_ERROR_INVALID_CHUNK_INDEX;
    }
    *outID = AAX_cControlsChunkID;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID inID, std::uint32_t* outSize) const
{
    if (outSize == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inID != AAX_cControlsChunkID)
    {
        *outSize = 0;
        return AAX_ERROR_INVALID_CHUNK_ID;
    }
    const std::size_t size = kAAX_ChunkHeaderSize + AAX_CChunkDataParser::Build(mParameterManager).size();
    if (size > 0x7FFFFFFF)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    mChunkSize = static_cast<std::uint32_t>(size);
    *outSize = mChunkSize;
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* outChunk) const
{
    if (outChunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inID != AAX_cControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    const std::vector<char> data = AAX_CChunkDataParser::Build(mParameterManager);
    const std::size_t size = kAAX_ChunkHeaderSize + data.size();
    // The host made room for the size it was told: a state that has grown since
    // would be written past it.
    if (size != mChunkSize || mChunkSize == 0)
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    outChunk->fSize = static_cast<std::int32_t>(size);
    outChunk->fVersion = AAX_CChunkDataParser::kVersion;
    std::memset(outChunk->fName, 0, sizeof outChunk->fName);
    std::strncpy(reinterpret_cast<char*>(outChunk->fName), AAX_cControlsChunkName, sizeof outChunk->fName - 1);
    if (!data.empty())
        std::memcpy(outChunk->fData, data.data(), data.size());
    return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk)
{
    if (inChunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    if (inID != AAX_cControlsChunkID)
        return AAX_ERROR_INVALID_CHUNK_ID;
    if (inChunk->fSize < static_cast<std::int32_t>(kAAX_ChunkHeaderSize))
    {
        AAX_ASSERT_REPORT("controls chunk smaller than its header");
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    // The whole chunk is read before any value is applied: a damaged one changes nothing.
    std::vector<std::pair<std::string, double>> values;
    std::string error;
    if (!AAX_CChunkDataParser::Parse(inChunk->fData, static_cast<std::size_t>(inChunk->fSize) - kAAX_ChunkHeaderSize,
                                     &values, &error))
    {
        AAX_ASSERT_REPORT(("controls chunk refused: " + error).c_str());
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    for (const auto& [identifier, value] : values)
        if (mParameterManager.GetParameterByID(identifier) != nullptr)
            SetParameterNormalizedValue(identifier.c_str(), value);
    return AAX_SUCCESS;
}
