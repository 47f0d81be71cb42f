// The effect parameters of an instance: the interface the host calls, and the
// library's base class with its parameter manager, packet dispatcher,
// automation through the host and the standard controls chunk 'elck'.
#pragma once

#include "platform/aax/AAX_IController.h"
#include "platform/aax/AAX_Parameter.h"
#include "platform/aax/ACF.h"

#include <cstdint>
#include <string>
#include <vector>

class AAX_IEffectParameters : public IACFUnknown
{
public:
    // Host set-up and notifications.
    virtual AAX_Result Initialize(AAX_IController* inController) = 0;
    virtual AAX_Result Uninitialize() = 0;
    virtual AAX_Result NotificationReceived(AAX_CTypeID inType, const void* inData, std::uint32_t inSize) = 0;

    // Parameters.
    virtual AAX_Result GetNumberOfParameters(std::int32_t* outCount) const = 0;
    virtual AAX_Result GetMasterBypassParameter(std::string* outIdentifier) const = 0;
    virtual AAX_Result GetParameterIDFromIndex(std::int32_t inIndex, std::string* outIdentifier) const = 0;
    virtual AAX_Result GetParameterIndex(AAX_CParamID inIdentifier, std::int32_t* outIndex) const = 0;
    virtual AAX_Result GetParameterName(AAX_CParamID inIdentifier, std::string* outName) const = 0;
    virtual AAX_Result GetParameterValueString(AAX_CParamID inIdentifier, std::string* outText) const = 0;
    virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const = 0;
    virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const = 0;
    virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID inIdentifier, std::int32_t* outSteps) const = 0;
    virtual AAX_Result GetParameterType(AAX_CParamID inIdentifier, AAX_EParameterType* outType) const = 0;
    virtual AAX_Result GetParameterIsAutomatable(AAX_CParamID inIdentifier, bool* outAutomatable) const = 0;
    // A change the plug-in asks for: through the host's automation (which
    // answers with UpdateParameterNormalizedValue), or applied at once without one.
    virtual AAX_Result SetParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue) = 0;
    // The host's change of a parameter value.
    virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue,
                                                      AAX_EUpdateSource inSource) = 0;
    virtual AAX_Result TouchParameter(AAX_CParamID inIdentifier) = 0;
    virtual AAX_Result ReleaseParameter(AAX_CParamID inIdentifier) = 0;
    // The count of value changes made on the plug-in side.
    virtual AAX_Result GetNumPlugInChanges(std::int32_t* outChanges) const = 0;

    // Context data: the host initialises a private-data block of a field, and
    // asks for the pending data-in port packets.
    virtual AAX_Result ResetFieldData(AAX_CFieldIndex inField, void* outData, std::uint32_t inSize) const = 0;
    virtual AAX_Result GenerateCoefficients() = 0;

    // Chunks.
    virtual AAX_Result GetNumberOfChunks(std::int32_t* outCount) const = 0;
    virtual AAX_Result GetChunkIDFromIndex(std::int32_t inIndex, AAX_CTypeID* outID) const = 0;
    virtual AAX_Result GetChunkSize(AAX_CTypeID inID, std::uint32_t* outSize) const = 0;
    virtual AAX_Result GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* outChunk) const = 0;
    virtual AAX_Result SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk) = 0;
};

// Sends the packets of parameters that feed data-in ports: a registered
// parameter marked dirty is packed (its int32 packet value) and posted to the
// controller at the next dispatch.
class AAX_CPacketDispatcher
{
public:
    void Initialize(AAX_IController* inController, AAX_CParameterManager* inParameters);
    AAX_Result RegisterPacket(AAX_CParamID inIdentifier, AAX_CFieldIndex inField);
    // AAX_ERROR_INVALID_PARAMETER_ID when the parameter feeds no port (that is
    // no failure of the caller's update: it is reported as success).
    AAX_Result SetDirty(AAX_CParamID inIdentifier);
    AAX_Result Dispatch();

private:
    struct Packet
    {
        std::string mIdentifier;
        AAX_CFieldIndex mField = 0;
        bool mDirty = true;
    };
    AAX_IController* mController = nullptr;
    AAX_CParameterManager* mParameters = nullptr;
    std::vector<Packet> mPackets;
};

// The standard controls chunk: every parameter's identifier and normalised
// value. Data area (little-endian): uint32 count, then per parameter a uint32
// identifier length, the identifier bytes and the value as a 64-bit float.
class AAX_CChunkDataParser
{
public:
    static constexpr std::int32_t kVersion = 1;
    // The data area for the parameters of a manager.
    static std::vector<char> Build(const AAX_CParameterManager& inParameters);
    // The (identifier, value) pairs of a data area; false, with the reason in
    // outError, for a data area that is cut short, declares more than it holds
    // or carries a value that is not a finite number in 0..1.
    static bool Parse(const char* inData, std::size_t inSize, std::vector<std::pair<std::string, double>>* outValues,
                      std::string* outError);
};

class AAX_CEffectParameters : public AAX_IEffectParameters, protected CACFUnknown
{
public:
    AAX_CEffectParameters();

    AAX_DECLARE_ACF_UNKNOWN(IID_IAAXEffectParameters, AAX_IEffectParameters)

    AAX_Result Initialize(AAX_IController* inController) override;
    AAX_Result Uninitialize() override;
    AAX_Result NotificationReceived(AAX_CTypeID inType, const void* inData, std::uint32_t inSize) override;

    AAX_Result GetNumberOfParameters(std::int32_t* outCount) const override;
    AAX_Result GetMasterBypassParameter(std::string* outIdentifier) const override;
    AAX_Result GetParameterIDFromIndex(std::int32_t inIndex, std::string* outIdentifier) const override;
    AAX_Result GetParameterIndex(AAX_CParamID inIdentifier, std::int32_t* outIndex) const override;
    AAX_Result GetParameterName(AAX_CParamID inIdentifier, std::string* outName) const override;
    AAX_Result GetParameterValueString(AAX_CParamID inIdentifier, std::string* outText) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID inIdentifier, double* outValue) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID inIdentifier, std::int32_t* outSteps) const override;
    AAX_Result GetParameterType(AAX_CParamID inIdentifier, AAX_EParameterType* outType) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID inIdentifier, bool* outAutomatable) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID inIdentifier, double inValue,
                                              AAX_EUpdateSource inSource) override;
    AAX_Result TouchParameter(AAX_CParamID inIdentifier) override;
    AAX_Result ReleaseParameter(AAX_CParamID inIdentifier) override;
    AAX_Result GetNumPlugInChanges(std::int32_t* outChanges) const override;

    AAX_Result ResetFieldData(AAX_CFieldIndex inField, void* outData, std::uint32_t inSize) const override;
    AAX_Result GenerateCoefficients() override;

    AAX_Result GetNumberOfChunks(std::int32_t* outCount) const override;
    AAX_Result GetChunkIDFromIndex(std::int32_t inIndex, AAX_CTypeID* outID) const override;
    AAX_Result GetChunkSize(AAX_CTypeID inID, std::uint32_t* outSize) const override;
    AAX_Result GetChunk(AAX_CTypeID inID, AAX_SPlugInChunk* outChunk) const override;
    AAX_Result SetChunk(AAX_CTypeID inID, const AAX_SPlugInChunk* inChunk) override;

    // Called by Initialize once the controller, the automation delegate and the
    // packet dispatcher are in place: the subclass adds its parameters here.
    virtual AAX_Result EffectInit() { return AAX_SUCCESS; }

    AAX_IController* Controller() const { return mController; }
    AAX_CParameterManager& ParameterManager() { return mParameterManager; }
    const AAX_CParameterManager& ParameterManager() const { return mParameterManager; }
    AAX_CPacketDispatcher& PacketDispatcher() { return mPacketDispatcher; }

protected:
    ~AAX_CEffectParameters() override;

    AAX_IController* mController = nullptr;
    AAX_IAutomationDelegate* mAutomationDelegate = nullptr;
    AAX_CParameterManager mParameterManager;
    AAX_CPacketDispatcher mPacketDispatcher;
    std::int32_t mNumPlugInChanges = 0;
    // The size of the controls chunk that GetChunkSize last reported.
    mutable std::uint32_t mChunkSize = 0;
};
