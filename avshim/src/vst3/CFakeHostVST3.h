// The fake host that runs the plug-in module through its VST 3 factory: it
// loads the module, finds its audio effect class, answers the identity and
// parameter questions, turns AAX blocks into VST 3 process calls through its
// loader, carries the controller state for the AAX chunk, and relays MIDI
// controller values to the edit controller on the UI thread.
#pragma once

#include "IFakeHost.h"
#include "basictools/DynamicLibrary.h"
#include "platform/vst3/iaaxhost.h"
#include "platform/vst3/iplugview.h"
#include "platform/vst3/pluginfactory.h"
#include "vst3/CVST3Loader.h"

#include <array>
#include <atomic>
#include <memory>

class CFakeHostVST3 : public IFakeHost, public Vorlake::IAAXHost
{
public:
    // Entries of the controller value ring (one stays free).
    static constexpr int kRingEntries = 129;

    CFakeHostVST3(Avshim_Parameters* inOwner, const std::string& inModulePath);
    ~CFakeHostVST3() override;

    void Init() override;
    void Setup() override;
    void Quit() override;
    std::string GetVendor() override;
    std::string GetVersion() override;
    std::int32_t GetUniqueID() override { return 0; }
    std::int32_t GetParameterCount() override;
    bool GetParameterInfo(std::int32_t inParamIndex, std::string& outName, float& outValue,
                          bool& outAutomatable) override;
    void Process(Avshim_AlgorithmContext* inContext) override;
    void SetOffline(bool inOffline) override;
    void AddInputChangeForProcessing(std::uint32_t inParamID, double inValue) override;
    void SetControllerParameter(std::uint32_t inParamID, double inValue) override;
    void CloseGUI() override;
    void CreateGUI(AAX_IViewContainer* inContainer) override;
    void GetViewSize(float& outWidth, float& outHeight) override;
    std::int32_t TimerWakeup() override;
    bool GetState(std::int32_t& ioSize, unsigned char* outData) override;
    bool SetState(std::uint32_t inSize, const unsigned char* inData) override;
    std::int32_t GetChannelLayout() override;
    std::int32_t GetBypassParameterID() override;
    const std::string& GetBypassParameterIDText() override;
    bool IsVST3Kind() const override { return true; }
    bool SetBusArrangements(std::uint64_t inInput, std::uint64_t inOutput) override;
    void SetChannelLayout(std::int32_t inLayout) override;

    void CallAAXHost(Steinberg::int32 inParameterID, Steinberg::int32 inGesture) override;

    // A MIDI controller value on its way to the edit controller (audio thread);
    // dropped when the ring is full.
    void PushControllerValue(Steinberg::Vst::ParamID inID, double inValue);
    CVST3Loader* Loader() const { return mVst3Loader.get(); }

private:
    // Closes the editor when one is open, swallowing a failed check.
    void CloseOpenEditor() noexcept;
    std::unique_ptr<Vorlake::SharedLibrary> mLibrary;
    Steinberg::IPtr<Steinberg::IPluginFactory> mFactory;
    std::unique_ptr<CVST3Loader> mVst3Loader;
    Steinberg::PClassInfo mClassInfo{};
    Steinberg::PClassInfo2 mClassInfo2{};
    bool mOffline = false;
    Steinberg::IPtr<Steinberg::IPlugView> mView;
    // The frame of the open editor: the view keeps a plain pointer to it.
    Steinberg::IPtr<Steinberg::IPlugFrame> mPlugFrame;
    AAX_IViewContainer* mViewContainer = nullptr;
    struct ControllerValue
    {
        Steinberg::Vst::ParamID mID = 0;
        double mValue = 0.0;
    };
    std::array<ControllerValue, kRingEntries> mRing{};
    std::atomic<int> mRingWrite{0};
    std::atomic<int> mRingRead{0};
};
