// Handlers for engine modules that also export a pre-processor: a second
// engine processor whose parameters extend the processor's parameter space.
// One pre-processor serves every engine instance of an engine host; it passes
// from one instance's handler to the next at the end of a smooth preset
// transition. PrePlugInHandler drives the pre-processor at parameter ids above
// the processor's; MultiPlugInHandler drives the processor and routes each
// call either to its own processor or to the shared PrePlugInHandler, holding
// back pre-processor values and data while it does not own it.
#pragma once

#include "VorlakeProcessor/PlugInHandler.h"

#include <tsl/robin_map.h>
#include <tsl/robin_set.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

// The pre-processor's handler. Its ids start at its parameter id offset (the
// processor's parameter count), set by the owning MultiPlugInHandler before
// the pre-processor is initialised.
class PrePlugInHandler : public PlugInHandler
{
public:
    using PlugInHandler::PlugInHandler;

    bool InitProcessor(bool inLegacy) override;
    bool ProcessPreProcessor(EngineProcessData& ioData) override;
    bool SetParameterValue(const ParamDescriptor& inDescriptor, float inValue, std::int32_t inSampleOffset) override;
    bool GetParameterValue(std::uint32_t inEngineId, float* outValue) override;
    bool SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize) override;
    bool GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize) override;
    bool IsPreProcessorParameter(std::uint32_t inParameterId) const override;
    bool SendParameterChange(const ParameterChange& inChange) override;
    std::optional<std::uint32_t> FindPreProcessorParameterId(const std::string& inName) const override;
    std::uint32_t GetPreProcessorValueCount(std::uint32_t inParameterId) const override;

    std::uint32_t GetParameterIdOffset() const { return mParameterIdOffset; }
    void SetParameterIdOffset(std::uint32_t inOffset) { mParameterIdOffset = inOffset; }
    // The host id of the pre-processor's "PresetLoading" parameter, when it has one.
    std::optional<std::uint32_t> GetPresetLoadingId() const { return mPresetLoadingId; }
    // Sets a parameter or a data block by host id (id - offset to the engine);
    // false below the offset or without a processor.
    bool SetEngineValue(std::uint32_t inHostId, float inValue);
    bool SetEngineData(std::uint32_t inHostId, const void* inData, const std::int32_t* inSize);

private:
    std::uint32_t mParameterIdOffset = 0;
    std::optional<std::uint32_t> mPresetLoadingId;
};

// The processor's handler when the engine module has a pre-processor.
class MultiPlugInHandler : public PlugInHandler
{
public:
    using PlugInHandler::PlugInHandler;

    void Reset() override;
    bool InitProcessor(bool inLegacy) override;
    const ParameterInfoTable& GetParameterInfos(std::uint32_t inEngineTarget) override;
    bool ProcessPreProcessor(EngineProcessData& ioData) override;
    bool SetUpProcessing(const float* inSampleRate) override;
    bool SetStandaloneBufferSize(std::optional<std::int32_t> inSize) override;
    bool Terminate() override;
    bool SetParameterValue(const ParamDescriptor& inDescriptor, float inValue, std::int32_t inSampleOffset) override;
    bool GetParameterValue(std::uint32_t inEngineId, float* outValue) override;
    bool SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize) override;
    bool GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize) override;
    bool IsPreProcessorParameter(std::uint32_t inParameterId) const override;
    bool SendParameterChange(const ParameterChange& inChange) override;
    std::optional<std::uint32_t> FindPreProcessorParameterId(const std::string& inName) const override;
    void SetSharedParameter(std::uint32_t inPreProcessorId, std::uint32_t inProcessorId) override;
    bool IsPreProcessorActive() const override;
    std::uint32_t GetPreProcessorValueCount(std::uint32_t inParameterId) const override;
    void SetPreProcessorHandler(PrePlugInHandler* inHandler) override;
    void ActivatePreProcessor(bool inActive) override;
    void AddPreProcessorTransitionParameter(std::uint32_t inParameterId) override;
    void AddTransitionTrigger(std::uint32_t inParameterId) override;
    const SharedParameterMap& GetSharedParameters() const override;

    PrePlugInHandler* GetPreHandler() const { return mPreHandler; }
    // The number of processor parameters (N): pre-processor ids start there.
    std::uint32_t GetProcessorParameterCount() const { return mProcessorParameterCount; }
    // Values and data messages held back for the pre-processor.
    std::size_t GetDeferredValueCount() const { return mDeferredValues.size(); }
    std::size_t GetDeferredDataCount() const;

private:
    // A data message held back for the pre-processor. The bytes are copied:
    // the sender's buffer (a queue message) is released after its block, long
    // before the handler may be activated. The storage stays with the id, so
    // holding a message of a size seen before allocates nothing.
    struct DeferredData
    {
        std::vector<std::uint8_t> mBytes;
        std::int32_t mSize = 0;
        bool mPending = false;
    };

    // The pre-processor id a descriptor addresses: its second id when it has
    // one, else its bound id.
    static std::uint32_t PreProcessorIdOf(const ParamDescriptor& inDescriptor);
    bool IsTransitionTimeId(std::uint32_t inId) const;
    void DeferData(std::uint32_t inId, const void* inData, const std::int32_t* inSize);
    void DropDeferredData(std::uint32_t inId);
    bool OwnEngineReady() const { return mInitialized && mProcessor != nullptr; }

    PrePlugInHandler* mPreHandler = nullptr;
    tsl::robin_map<std::uint32_t, float> mDeferredValues;
    tsl::robin_map<std::uint32_t, DeferredData> mDeferredData;
    bool mActive = false;
    ParameterInfoTable mEmptyTable;
    tsl::robin_set<std::uint32_t> mTransitionTimeIds;
    std::uint32_t mProcessorParameterCount = 0;
};

// Creates the handler of one engine instance: a plain PlugInHandler when the
// module has no pre-processor factory; otherwise a MultiPlugInHandler that
// shares ioPreHandler. When ioPreHandler is still empty it is created here
// (owned by the caller from then on) and the new handler becomes its active
// owner. Creation of the shared handler is serialised, so handlers may be
// created on several threads at once.
std::unique_ptr<PlugInHandler>
CreatePlugInHandler(const std::string& inName, std::int32_t inInstrumentId, const ProcessorFactoryPair& inFactories,
                    std::unique_ptr<PrePlugInHandler>& ioPreHandler,
                    JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager);

// The end of an engine exchange on the main slot: the engine that now plays
// the slot takes the shared pre-processor over (it receives the values and data
// held back while it waited, framed by "PresetLoading"), and the engine it
// replaced gives it up before it goes to the engine cache. Either may be null;
// plain handlers ignore both calls.
void HandOverPreProcessor(PlugInHandler* inNewHandler, PlugInHandler* inPreviousHandler);

} // namespace Vorlake::WrapperLib
