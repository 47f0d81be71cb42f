// A fake host that records what the shell asks of it: a plug-in of three
// parameters of which index 1 is not published, optionally with its own bypass
// parameter, and of the VST 3 kind when asked.
#pragma once

#include "Avshim_Parameters.h"
#include "IFakeHost.h"
#include "platform/aax/probe/ProbeHost.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace avshimtest
{

struct FakeHostRecord
{
    std::vector<std::string> mCalls;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> mArrangements;
    std::int32_t mChannelLayout = 1;
};

class FakeHostDouble : public IFakeHost
{
public:
    struct Options
    {
        std::int32_t mCount = 3;
        std::int32_t mBypassID = -1;
        bool mVST3Kind = false;
        bool mThrows = false;
        bool mProcessThrows = false;
        // GetState throws when asked for its size (null data) or for its bytes.
        bool mSizeThrows = false;
        bool mStateThrows = false;
        // The values the plug-in reports, by index (-1: "no value").
        std::vector<float> mValues = {0.25f, 0.5f, 0.75f};
        std::vector<std::string> mNames = {"Volume", "Hidden", "Cutoff"};
        std::vector<bool> mAutomatable = {true, true, false};
    };

    FakeHostDouble(Avshim_Parameters* inOwner, std::shared_ptr<FakeHostRecord> inRecord, Options inOptions)
        : IFakeHost(inOwner, "/nowhere/KYV V.vst3"), mRecord(std::move(inRecord)), mOptions(std::move(inOptions)),
          mBypassText(mOptions.mBypassID >= 0 ? std::to_string(mOptions.mBypassID) : std::string())
    {
    }
    ~FakeHostDouble() override { mRecord->mCalls.push_back("deleted"); }

    void Init() override { Call("Init"); }
    void Setup() override { Call("Setup"); }
    void Quit() override { Call("Quit"); }
    std::string GetVendor() override { return "Vorlake"; }
    std::string GetVersion() override { return "1.0"; }
    std::int32_t GetUniqueID() override { return 0; }
    std::int32_t GetParameterCount() override
    {
        Throw();
        return mOptions.mCount;
    }
    bool GetParameterInfo(std::int32_t inIndex, std::string& outName, float& outValue, bool& outAutomatable) override
    {
        Throw();
        if (inIndex < 0 || inIndex >= mOptions.mCount || inIndex == 1)
            return false;
        const auto index = static_cast<std::size_t>(inIndex);
        outName = index < mOptions.mNames.size() ? mOptions.mNames[index] : "P" + std::to_string(inIndex);
        outValue = index < mOptions.mValues.size() ? mOptions.mValues[index] : 0.0f;
        outAutomatable = index < mOptions.mAutomatable.size() ? static_cast<bool>(mOptions.mAutomatable[index]) : true;
        return true;
    }
    void Process(Avshim_AlgorithmContext*) override
    {
        Call("Process");
        if (mOptions.mProcessThrows)
            throw std::runtime_error("the plug-in failed to render");
    }
    void SetOffline(bool inOffline) override { Call(inOffline ? "SetOffline true" : "SetOffline false"); }
    void AddInputChangeForProcessing(std::uint32_t inID, double inValue) override
    {
        Call("processing " + std::to_string(inID) + "=" + Value(inValue));
    }
    void SetControllerParameter(std::uint32_t inID, double inValue) override
    {
        Call("controller " + std::to_string(inID) + "=" + Value(inValue));
    }
    void CloseGUI() override { Call("CloseGUI"); }
    void CreateGUI(AAX_IViewContainer*) override { Call("CreateGUI"); }
    void GetViewSize(float& outWidth, float& outHeight) override
    {
        outWidth = 800.0f;
        outHeight = 600.0f;
    }
    bool GetState(std::int32_t& ioSize, unsigned char* outData) override
    {
        if (outData == nullptr ? mOptions.mSizeThrows : mOptions.mStateThrows)
            throw std::runtime_error("the plug-in's state failed");
        ioSize = 60;
        return true;
    }
    bool SetState(std::uint32_t, const unsigned char*) override { return true; }
    std::int32_t GetChannelLayout() override { return mRecord->mChannelLayout; }
    std::int32_t GetBypassParameterID() override { return mOptions.mBypassID; }
    const std::string& GetBypassParameterIDText() override
    {
        return mOptions.mBypassID >= 0 ? mBypassText : IFakeHost::GetBypassParameterIDText();
    }
    bool IsVST3Kind() const override { return mOptions.mVST3Kind; }
    bool SetBusArrangements(std::uint64_t inInput, std::uint64_t inOutput) override
    {
        mRecord->mArrangements.emplace_back(inInput, inOutput);
        return true;
    }
    void SetChannelLayout(std::int32_t inLayout) override { mRecord->mChannelLayout = inLayout; }

    // The plug-in's values change as a plug-in's do.
    void SetValue(std::int32_t inIndex, float inValue)
    {
        mOptions.mValues[static_cast<std::size_t>(inIndex)] = inValue;
    }
    void SetName(std::int32_t inIndex, const std::string& inName)
    {
        mOptions.mNames[static_cast<std::size_t>(inIndex)] = inName;
    }
    void SetAutomatable(std::int32_t inIndex, bool inAutomatable)
    {
        mOptions.mAutomatable[static_cast<std::size_t>(inIndex)] = inAutomatable;
    }
    void SetThrows(bool inThrows) { mOptions.mThrows = inThrows; }

private:
    void Call(const std::string& inText) { mRecord->mCalls.push_back(inText); }
    void Throw() const
    {
        if (mOptions.mThrows)
            throw std::runtime_error("the plug-in failed");
    }
    static std::string Value(double inValue)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", inValue);
        return text;
    }

    std::shared_ptr<FakeHostRecord> mRecord;
    Options mOptions;
    std::string mBypassText;
};

inline FakeHostDouble::Options WithBypass(std::int32_t inBypassID)
{
    FakeHostDouble::Options options;
    options.mBypassID = inBypassID;
    return options;
}

// One effect instance over the double, initialised with a probe controller,
// and the host services that collect assertion reports.
class Instance
{
public:
    explicit Instance(FakeHostDouble::Options inOptions = {}, AAX_EStemFormat inInput = AAX_eStemFormat_Stereo,
                      AAX_EStemFormat inOutput = AAX_eStemFormat_Stereo)
        : mRecord(std::make_shared<FakeHostRecord>()), mController(48000.0f, inInput, inOutput)
    {
        AAXStartup(&mHost);
        mParameters = new Avshim_Parameters([&](Avshim_Parameters& inOwner) {
            auto host = std::make_unique<FakeHostDouble>(&inOwner, mRecord, inOptions);
            mFakeHost = host.get();
            return host;
        });
        mController.SetEffectParameters(mParameters);
        mParameters->Initialize(&mController);
        mController.Pump();
        mRecord->mCalls.clear();
    }
    ~Instance()
    {
        if (mParameters != nullptr)
            mParameters->Release();
        AAXShutdown(&mHost);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    Avshim_Parameters& Parameters() { return *mParameters; }
    FakeHostDouble& FakeHost() { return *mFakeHost; }
    FakeHostRecord& Record() { return *mRecord; }
    AaxProbe::Controller& Controller() { return mController; }
    const std::vector<std::string>& Reports() { return mHost.Services().Reports(); }
    // A host change of a parameter, answered as a host does.
    AAX_Result Update(const char* inIdentifier, double inValue)
    {
        const AAX_Result result =
            mParameters->UpdateParameterNormalizedValue(inIdentifier, inValue, AAX_eUpdateSource_Parameter);
        mController.Pump();
        return result;
    }
    double Value(const char* inIdentifier)
    {
        double value = -1.0;
        mParameters->GetParameterNormalizedValue(inIdentifier, &value);
        return value;
    }
    // Ends the instance now (its destructor runs).
    void Release()
    {
        mParameters->Release();
        mParameters = nullptr;
    }

private:
    std::shared_ptr<FakeHostRecord> mRecord;
    AaxProbe::HostUnknown mHost;
    AaxProbe::Controller mController;
    Avshim_Parameters* mParameters = nullptr;
    FakeHostDouble* mFakeHost = nullptr;
};

} // namespace avshimtest
