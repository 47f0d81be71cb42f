// The probe host's side of the AAX layer: it loads an AAX plug-in module as an
// AAX host would (its seven entry points), offers it host services that record
// assertion reports, reads its description back, and drives effect instances
// through a controller that records packets and answers automation requests.
#pragma once

#include "platform/aax/AAX_Description.h"
#include "platform/aax/AAX_EffectParameters.h"
#include "platform/aax/AAX_IHostRunLoop.h"
#include "platform/aax/AAX_IHostServices.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace AaxProbe
{

// The host services: every assertion report is kept as "FILE:LINE: NOTE (flags F)".
class HostServices final : public AAX_IHostServices
{
public:
    ACFRESULT QueryInterface(acfIID inIID, void** outInterface) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    AAX_Result HandleAssertFailure(const char* inFile, std::int32_t inLine, const char* inNote,
                                   std::int32_t inFlags) const override;
    const std::vector<std::string>& Reports() const { return mReports; }

private:
    mutable std::vector<std::string> mReports;
};

// The host's run loop: the probe runs it between blocks, on its one thread,
// with the time of the audio rendered so far.
class RunLoop final : public AAX_IHostRunLoop
{
public:
    ACFRESULT QueryInterface(acfIID inIID, void** outInterface) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    AAX_Result RegisterTimer(AAX_IRunLoopTimer* inTimer, std::uint32_t inMilliseconds) override;
    AAX_Result UnregisterTimer(AAX_IRunLoopTimer* inTimer) override;
    AAX_Result RegisterFd(AAX_IRunLoopFdHandler* inHandler, int inFd) override;
    AAX_Result UnregisterFd(AAX_IRunLoopFdHandler* inHandler) override;
    // Calls the handlers of readable descriptors, then every timer due at inNowMs.
    void Run(double inNowMs);
    std::size_t TimerCount() const { return mTimers.size(); }

private:
    struct Timer
    {
        AAX_IRunLoopTimer* mTimer;
        double mPeriod;
        double mDue;
    };
    struct Fd
    {
        AAX_IRunLoopFdHandler* mHandler;
        int mFd;
    };
    std::vector<Timer> mTimers;
    std::vector<Fd> mFds;
    double mNow = 0.0;
};

// The host interface handed to the module's entry points.
class HostUnknown final : public IACFUnknown
{
public:
    ACFRESULT QueryInterface(acfIID inIID, void** outInterface) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HostServices& Services() { return mServices; }
    const HostServices& Services() const { return mServices; }
    RunLoop& Loop() { return mRunLoop; }
    // A run loop offered in place of the probe's own (before the module starts).
    void UseRunLoop(AAX_IHostRunLoop* inLoop) { mOtherLoop = inLoop; }

private:
    HostServices mServices;
    RunLoop mRunLoop;
    AAX_IHostRunLoop* mOtherLoop = nullptr;
};

// One loaded plug-in module and its entry points.
class Module
{
public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // False with the reason in Error() when the file does not load or lacks an entry point.
    bool Load(const std::string& inPath);
    const std::string& Error() const { return mError; }

    ACFRegisterPluginProc RegisterPlugin = nullptr;
    ACFRegisterComponentProc RegisterComponent = nullptr;
    ACFGetClassFactoryProc GetClassFactory = nullptr;
    ACFCanUnloadNowProc CanUnloadNow = nullptr;
    ACFStartupProc Startup = nullptr;
    ACFShutdownProc Shutdown = nullptr;
    ACFGetSDKVersionProc GetSDKVersion = nullptr;

private:
    void* mHandle = nullptr;
    std::string mError;
};

// A packet an instance sent to one of its data-in ports.
struct Packet
{
    AAX_CFieldIndex mField = 0;
    std::vector<unsigned char> mBytes;
};

// The controller of one instance; it is also the automation delegate, which
// queues the plug-in's requests until Pump answers them as a host does.
class Controller final : public AAX_IController, public AAX_IAutomationDelegate
{
public:
    Controller(float inSampleRate, AAX_EStemFormat inInput, AAX_EStemFormat inOutput);

    void SetEffectParameters(AAX_IEffectParameters* inParameters) { mParameters = inParameters; }
    // Answers the queued set-value requests with host updates (and the updates
    // those cause), then collects the pending packets. Stops after inLimit
    // answers, so that two parameters echoing each other cannot hang the probe.
    void Pump(int inLimit = 10000);

    const std::vector<Packet>& Packets() const { return mPackets; }
    const std::vector<std::string>& Touches() const { return mTouches; }
    // Prints every automation request as it comes ("AAX " and the call).
    void SetVerbose(bool inVerbose) { mVerbose = inVerbose; }
    std::int32_t Latency() const { return mLatency; }

    // AAX_IController
    AAX_Result GetSampleRate(float* outSampleRate) const override;
    AAX_Result GetInputStemFormat(AAX_EStemFormat* outFormat) const override;
    AAX_Result GetOutputStemFormat(AAX_EStemFormat* outFormat) const override;
    AAX_Result SetSignalLatency(std::int32_t inSamples) override;
    AAX_Result GetSignalLatency(std::int32_t* outSamples) const override;
    AAX_Result PostPacket(AAX_CFieldIndex inField, const void* inData, std::uint32_t inSize) override;
    AAX_IAutomationDelegate* GetAutomationDelegate() override { return this; }
    AAX_ITransport* GetTransport() override { return nullptr; }
    AAX_IEffectParameters* GetEffectParameters() override { return mParameters; }

    // AAX_IAutomationDelegate
    AAX_Result RegisterParameter(AAX_CParamID inParameterID) override;
    AAX_Result UnregisterParameter(AAX_CParamID inParameterID) override;
    AAX_Result PostSetValueRequest(AAX_CParamID inParameterID, double inNormalizedValue) const override;
    AAX_Result PostTouchRequest(AAX_CParamID inParameterID) override;
    AAX_Result PostReleaseRequest(AAX_CParamID inParameterID) override;

private:
    float mSampleRate;
    AAX_EStemFormat mInput;
    AAX_EStemFormat mOutput;
    std::int32_t mLatency = 0;
    AAX_IEffectParameters* mParameters = nullptr;
    std::vector<Packet> mPackets;
    std::vector<std::string> mTouches;
    bool mVerbose = false;
    mutable std::deque<std::pair<std::string, double>> mRequests;
};

// The description as stable text, one item per line.
std::string FormatDescription(const AAX_SCollectionRecord& inRecord);
// A four-character code as 'ABCD' when its bytes are letters or digits, else empty.
std::string FourCCText(std::uint32_t inValue);

} // namespace AaxProbe
