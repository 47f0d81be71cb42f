// The host's owner of one engine processor: creates it from a factory, hands
// it the callback interface, initialises it, keeps its parameter information,
// converts its information into the host's newest form, chooses how blocks
// reach it (directly, or cut into its fixed blocks by the Rebufferizer), sets
// processing up, forwards parameter and data calls, scales values between the
// host and the engine and terminates it.
#pragma once

#include "VorlakeProcessor/EngineInterface.h"
#include "VorlakeProcessor/ProcessorFactories.h"
#include "VorlakeProcessor/Rebufferizer.h"

#include <tsl/robin_map.h>
#include <tsl/robin_set.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::Performance
{
class IPerformanceManager;
}

namespace Vorlake::WrapperLib
{

struct ParamDescriptor;
class PrePlugInHandler;

// Releases a processor through its own deleting destructor.
struct ProcessorDeleter
{
    void operator()(VP::IProcessor* inProcessor) const { delete inProcessor; }
};
using ProcessorPtr = std::unique_ptr<VP::IProcessor, ProcessorDeleter>;

using ParameterInfoTable = tsl::robin_map<std::uint32_t, VP::ParameterInfo>;
using ParameterIdTable = tsl::robin_map<std::string, std::uint32_t>;
using SharedParameterMap = tsl::robin_map<std::uint32_t, std::uint32_t>;

// Where a descriptor's value goes (the descriptor's transmission).
enum EngineTarget : std::uint32_t
{
    kTargetProcessor = 0,
    kTargetPreProcessor = 1,
    kTargetBoth = 2,
    kTargetNone = 3,
};

class PlugInHandler : public VP::IProcessorHandler
{
public:
    // With a factory the processor is created at once; without one it stays
    // null. inModule keeps the engine module loaded for the processor's life.
    PlugInHandler(std::string inName, std::int32_t inInstrumentId, VP::IProcessorFactory* inFactory,
                  JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager,
                  EngineModuleReference inModule = {});
    PlugInHandler(const PlugInHandler&) = delete;
    PlugInHandler& operator=(const PlugInHandler&) = delete;

    // -- IProcessorHandler: calls from the engine -------------------------------------
    // Engine text to the log ("external"; kind 1 warning, 2 error, else notice).
    void OnEngineLog(const char* inText, int inKind) override;
    // Engine data to "<ctime without blanks>.dumplog" in the current directory.
    void DumpData(const void* inData, int inSize) override;
    ~PlugInHandler() override;

    // -- Lifecycle and processing ------------------------------------------------------
    virtual void Reset();
    virtual bool InitProcessor(bool inLegacy);
    virtual const ParameterInfoTable& GetParameterInfos(std::uint32_t inEngineTarget);
    virtual bool Process(EngineProcessData& ioData);
    virtual bool ProcessPreProcessor(EngineProcessData& ioData);
    virtual bool SetUpProcessing(const float* inSampleRate);
    virtual bool SetStandaloneBufferSize(std::optional<std::int32_t> inSize);
    virtual bool Terminate();

    // -- Parameters and data -------------------------------------------------------------
    virtual bool SetParameterValue(const ParamDescriptor& inDescriptor, float inValue, std::int32_t inSampleOffset);
    virtual bool GetParameterValue(std::uint32_t inEngineId, float* outValue);
    virtual bool SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize);
    virtual bool GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize);
    virtual const Info_V6& GetInfo() const;
    virtual bool IsPreProcessorParameter(std::uint32_t inParameterId) const;
    // Sends a change to the engine; true when its id triggers a transition.
    virtual bool SendParameterChange(const ParameterChange& inChange);
    virtual std::optional<std::uint32_t> FindPreProcessorParameterId(const std::string& inName) const;
    virtual void SetSharedParameter(std::uint32_t inPreProcessorId, std::uint32_t inProcessorId);
    virtual bool IsPreProcessorActive() const;
    virtual std::uint32_t GetPreProcessorValueCount(std::uint32_t inParameterId) const;
    virtual void SetPreProcessorHandler(PrePlugInHandler* inHandler);
    virtual void ActivatePreProcessor(bool inActive);
    virtual void AddPreProcessorTransitionParameter(std::uint32_t inParameterId);
    virtual void AddTransitionTrigger(std::uint32_t inParameterId);
    virtual const SharedParameterMap& GetSharedParameters() const;

    // -- Non-virtual operations -------------------------------------------------------------
    bool Init(VP::IProcessor* inProcessor, Rebufferizer& ioRebufferizer, std::uint32_t inParameterIdOffset,
              bool inLegacy, ParameterInfoTable& ioInfos, ParameterIdTable& ioIds);
    std::optional<std::uint32_t> FindParameterId(const std::string& inName) const;
    std::uint32_t GetParameterValueCount(std::uint32_t inParameterId) const;
    bool IsTransitionTrigger(std::uint32_t inParameterId) const;
    // Whether the engine loads asynchronously (engines of kind 7 and later).
    bool PollAsyncLoading();
    // One step of the engine's background load (engines of kind 7 and later;
    // false for older ones). The mixer calls it for an idle slot that loads.
    bool StepAsyncLoading();

    // Host value (normalised) to engine value, and back (see the .cpp).
    static bool ScaleParamValueToIProcessor(const ParamDescriptor& desc, float inValue, std::int32_t inProcessorValueNb,
                                            float& outValue);
    static float ScaleIProcessorValueToParam(const ParamDescriptor& inDesc, float inValue,
                                             std::int32_t inProcessorValueNb);
    // The engine packet {bound id, offset 0, engine value} of a host value.
    bool CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue, ParameterChange& outPacket);

    // -- State ----------------------------------------------------------------------------------
    const std::string& GetName() const { return mName; }
    std::int32_t GetInstrumentId() const { return mInstrumentId; }
    VP::IProcessor* GetProcessor() const { return mProcessor.get(); }
    bool IsInitialized() const { return mInitialized; }
    bool AllContinuous() const { return mAllContinuous; }
    // The processing kind: the information version of the handler's info.
    int GetProcessingKind() const { return mInfo.mInfoVersion; }
    Rebufferizer& GetRebufferizer() { return mRebufferizer; }
    std::uint32_t GetFeedbackStreamCount() const { return static_cast<std::uint32_t>(mFeedbackPointers.size()); }
    float** GetFeedbackBuffers() { return mFeedbackPointers.data(); }
    const ParameterIdTable& GetParameterIds() const { return mParameterIds; }

protected:
    // Engine blocks of one host block through the rebufferizer, for the
    // handler's processing kind.
    bool ProcessRebufferized(Rebufferizer& ioRebufferizer, VP::IProcessor& ioProcessor, EngineProcessData& ioData);
    // Writes the handler's info into the engine's own record of processing
    // kind inKind (4 to 9).
    void PublishInfoToEngine(int inKind);
    // The engine as a background loader; null before generation 7.
    VP::IProcessor_V7* BackgroundLoader() const;

    // Keeps the engine module loaded until the processor is gone (destroyed last).
    EngineModuleReference mModule;
    ProcessorPtr mProcessor;
    std::string mName;
    std::int32_t mInstrumentId = 0;
    ParameterInfoTable mParameterInfos;
    ParameterIdTable mParameterIds;
    bool mAllContinuous = false;
    bool mInitialized = false;
    Info_V6 mInfo;
    Rebufferizer mRebufferizer;
    std::vector<std::vector<float>> mFeedbackBlocks;
    std::vector<float*> mFeedbackPointers;
    SharedParameterMap mSharedParameters;
    tsl::robin_set<std::uint32_t> mTransitionTriggers;
    std::int64_t mAsyncLoadStart = 0;
    bool mAsyncLoading = false;
    JuceVorlakeLib::Performance::IPerformanceManager* mPerformanceManager = nullptr;
};

} // namespace Vorlake::WrapperLib
