// The fake host that runs the plug-in module through its VST 2 entry point:
// one effect instance, its dispatcher for every operation the AAX side asks,
// and the host callback that answers the plug-in with the AAX transport, turns
// its automation into AAX parameter changes, its MIDI output into AAX packets
// and its editor size into the AAX view's.
#pragma once

#include "IFakeHost.h"
#include "basictools/DynamicLibrary.h"
#include "platform/aax/AAX_IController.h"
#include "platform/vst2/aeffect.h"

#include <memory>

class CFakeHostVST2 : public IFakeHost
{
public:
    CFakeHostVST2(Avshim_Parameters* inOwner, const std::string& inModulePath);
    ~CFakeHostVST2() override;

    void Init() override;
    void Setup() override;
    void Quit() override;
    std::string GetVendor() override;
    std::string GetVersion() override;
    std::int32_t GetUniqueID() override;
    std::int32_t GetParameterCount() override;
    bool GetParameterInfo(std::int32_t inParamIndex, std::string& outName, float& outValue,
                          bool& outAutomatable) override;
    void Process(Avshim_AlgorithmContext* inContext) override;
    void AddInputChangeForProcessing(std::uint32_t inParamID, double inValue) override;
    void SetControllerParameter(std::uint32_t inParamID, double inValue) override;
    void CloseGUI() override;
    void CreateGUI(AAX_IViewContainer* inContainer) override;
    void GetViewSize(float& outWidth, float& outHeight) override;
    std::int32_t TimerWakeup() override;
    bool GetState(std::int32_t& ioSize, unsigned char* outData) override;
    bool SetState(std::uint32_t inSize, const unsigned char* inData) override;

    // The version text of a VST 2 vendor version: "V" and its bytes from the
    // highest non-zero one down ("V1.2.3" for 0x010203), empty for 0.
    static std::string VersionText(VstInt32 inVersion);
    // The host callback handed to the entry point.
    static VstIntPtr staticHostCallback(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue,
                                        void* inPtr, float inOption);
    VstIntPtr HostCallback(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float inOption);
    const VstTimeInfo& TimeInfo() const { return mTimeInfo; }
    AEffect* Effect() const { return mEffect; }

private:
    VstIntPtr Dispatch(VstInt32 inOpcode, VstInt32 inIndex = 0, VstIntPtr inValue = 0, void* inPtr = nullptr,
                       float inOption = 0.0f);
    // The text a dispatcher call writes into a zero-filled 256-byte buffer, never past it.
    std::string DispatchText(VstInt32 inOpcode, VstInt32 inIndex = 0);
    void InitCheckSequence();
    void PushInputMidi(AAX_IMIDINode* inNode);
    void PostOutputMidi(const VstEvents& inEvents);
    // The editor's rectangle, null when it gives none.
    const ERect* EditorRect();

    std::unique_ptr<Vorlake::SharedLibrary> mLibrary;
    AEffect* mEffect = nullptr;
    VstTimeInfo mTimeInfo{};
    VstEvents mEvents{};
    std::unique_ptr<VstMidiEvent> mMidiEvent;
    AAX_IViewContainer* mViewContainer = nullptr;
    bool mSizePending = true;
    Avshim_AlgorithmContext* mCurrentContext = nullptr;
};
