// Presents a VST 3 plug-in class to VST 2 hosts: the wrapper creates the class
// through its factory (introducing itself as the host "VST2 Wrapper") and turns
// the dispatcher calls, parameters, chunks, MIDI events and audio blocks into
// VST 3 calls.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/vst2/audioeffect.h"
#include "platform/vst3/eventlist.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/parameterchanges.h"
#include "platform/vst3/plugprovider.h"
#include "platform/vst3/vst3.h"

namespace Steinberg
{
namespace Vst
{

// The host name the wrapped plug-in sees through IHostApplication.
constexpr const char* kVst2WrapperHostName = "VST2 Wrapper";

// The VST 3 class id VST 3 hosts give an earlier VST 2 plug-in: "VST" (or "VSE"
// for a controller) as 6 hex digits, the VST 2 id as 8, then the first nine
// characters of the name, lowered, 2 digits each (00 past its end).
FUID convertVST2UID_To_FUID(VstInt32 vst2ID, const char* pluginName, bool forControllerUID = false);

class Vst2Wrapper;

// The VST 3 editor view inside a VST 2 editor.
class Vst2EditorFrame;

class Vst2EditorWrapper : public AEffEditor
{
public:
    Vst2EditorWrapper(AudioEffect* effect, IEditController* controller);
    ~Vst2EditorWrapper() override;

    bool getRect(ERect** rect) override;
    // The view gets a frame before it is attached: its resizes go to the host
    // (audioMasterSizeWindow), and it offers a run loop whose timers and
    // descriptors run when the host idles the editor, as VST 2 hosts do.
    bool open(void* ptr) override;
    void close() override;
    void idle() override;
    bool onWheel(float distance) override;

protected:
    bool createView();
    IPtr<IEditController> mController;
    IPtr<IPlugView> mView;
    IPtr<Vst2EditorFrame> mFrame;
    ERect mRect{};
};

class Vst2Wrapper : public AudioEffectX
{
public:
    Vst2Wrapper(IPluginFactory* factory, const TUID vst3ComponentID, VstInt32 vst2ID, audioMasterCallback audioMaster);
    ~Vst2Wrapper() override;

    // Makes and initialises a wrapper; null (and nothing left) when that fails.
    static AudioEffect* create(IPluginFactory* factory, const TUID vst3ComponentID, VstInt32 vst2ID,
                               audioMasterCallback audioMaster);
    // Initialises a new wrapper (of any subclass); null, and the wrapper deleted, when that fails.
    static AudioEffect* initialised(Vst2Wrapper* wrapper);

    // Creates and initialises the VST 3 objects and fills the VST 2 record:
    // channels, parameters, programs, the synth flag (sub-categories naming
    // "Instrument"), chunks, the editor and the host's product string.
    virtual bool init();
    // The editor step of init: by default an editor wrapper when the controller
    // gives a view named "editor" (the probe view is released at once).
    virtual void createEditor();
    // Called by init once the VST 3 objects exist and are set up, before the
    // program count is copied and before the editor step: a subclass hands
    // the objects what they need from the VST 2 side while nothing has been
    // built with them yet.
    virtual void objectsCreated() {}

    IComponent* getComponent() const { return mComponent; }
    IAudioProcessor* getProcessor() const { return mProcessor; }
    IEditController* getController() const { return mController; }
    const std::string& getSubCategories() const { return mSubCategories; }
    const std::string& getHostProductString() const { return mHostProductString; }
    VstInt32 getProgramCount() const { return mProgramCount; }

    // AudioEffect and AudioEffectX
    void suspend() override;
    void resume() override;
    void setSampleRate(float newSampleRate) override;
    void setBlockSize(VstInt32 newBlockSize) override;
    void setProgram(VstInt32 program) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;
    bool string2parameter(VstInt32 index, char* text) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) override;
    VstInt32 getGetTailSize() override;
    VstInt32 startProcess() override;
    VstInt32 stopProcess() override;
    VstInt32 getNumMidiInputChannels() override;
    VstInt32 getNumMidiOutputChannels() override;

    // Edits reported by the plug-in (through its component handler).
    void onBeginEdit(ParamID id);
    void onPerformEdit(ParamID id, ParamValue value);
    void onEndEdit(ParamID id);
    void onRestart(int32 flags);

protected:
    VstInt32 indexOf(ParamID id) const;
    void queueParameter(ParamID id, ParamValue value);
    void terminateObjects();

    IPtr<IPluginFactory> mFactory;
    FUID mComponentID;
    std::string mClassName;
    std::string mSubCategories;
    std::string mVendor;
    std::string mVersion;
    std::string mHostProductString;
    IPtr<HostApplication> mHostContext;
    IPtr<FUnknown> mHandler;
    PlugProvider mProvider;
    // Borrowed from mProvider while it holds the objects.
    IComponent* mComponent = nullptr;
    IAudioProcessor* mProcessor = nullptr;
    IEditController* mController = nullptr;
    bool mActive = false;
    bool mProcessing = false;
    std::vector<ParamID> mParamIds;
    ParamID mProgramParamId = kNoParamId;
    ProgramListID mProgramListId = kNoProgramListId;
    VstInt32 mProgramCount = 0;
    std::vector<int32> mInputChannels;  // per audio input bus
    std::vector<int32> mOutputChannels; // per audio output bus
    std::vector<char> mChunk;

    std::mutex mPendingMutex;
    std::vector<std::pair<ParamID, ParamValue>> mPending;
    IPtr<ParameterChanges> mInputChanges;
    IPtr<ParameterChanges> mOutputChanges;
    IPtr<EventList> mInputEvents;
    std::vector<std::vector<uint8>> mSysexStore;
    std::vector<AudioBusBuffers> mInputBuffers;
    std::vector<AudioBusBuffers> mOutputBuffers;
    std::vector<float*> mChannelPointers;
    std::vector<float> mSilence;
    ProcessContext mContext{};
};

} // namespace Vst
} // namespace Steinberg
