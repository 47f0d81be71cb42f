// Plug-in side of the VST 2 interface: an object behind an AEffect record whose
// dispatcher calls become virtual methods, and the editor base.
#pragma once

#include "platform/vst2/aeffect.h"

// The forward declaration lets AEffEditor hold a pointer to its effect before AudioEffect is
// defined, as each class refers to the other.
class AudioEffect;

// The systemWindow pointer is what marks an editor as open: isOpen() tests nothing else, so an
// override of open() or close() has to keep it in step, as Vst2EditorWrapper does by calling the
// base methods. The effect pointer is not owned; the ownership runs the other way, through
// AudioEffect::setEditor.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    virtual bool getRect(ERect** rect);
    virtual bool open(void* ptr);
    virtual void close();
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool setKnobMode(VstInt32) { return false; }
    virtual bool onKeyDown(VstInt32, VstInt32, VstInt32) { return false; }
    virtual bool onKeyUp(VstInt32, VstInt32, VstInt32) { return false; }
    virtual bool onWheel(float) { return false; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};

// Most virtual methods have a body that does nothing or stores a value, so a subclass overrides
// just what it supports. The exception is processReplacing, which is pure: an effect can't be
// created without a 32-bit audio path.
class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    // The record handed to the host; its object field points back here.
    AEffect* getAeffect() { return &cEffect; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }
    AEffEditor* getEditor() const { return editor; }
    // Takes ownership; the flag effFlagsHasEditor follows.
    void setEditor(AEffEditor* newEditor);

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    // The number is stored as given. A subclass with a known program count checks the range before
    // calling this, as Vst2Wrapper::setProgram does.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(VstInt32, char* label);
    virtual void getParameterDisplay(VstInt32, char* text);
    virtual void getParameterName(VstInt32, char* text);
    // This and setBlockSize only store the value. A subclass that has to prepare its processing
    // for it reads the fields later, as Vst2Wrapper does in resume().
    virtual void setSampleRate(float sampleRate) { this->sampleRate = sampleRate; }
    virtual void setBlockSize(VstInt32 blockSize) { this->blockSize = blockSize; }
    virtual void suspend() {}
    virtual void resume() {}
    // The result is the byte count, and data receives a pointer to memory of the effect. An
    // override must keep that memory alive after it returns, so a local buffer won't do.
    virtual VstInt32 getChunk(void** data, bool isPreset);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset);
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0; }
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double**, double**, VstInt32) {}

    // These setters write straight into the record the host holds and send no notice. When a value
    // changes while the host is running, follow it with ioChanged(), as Vst2Wrapper::onRestart
    // does for the delay.
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
    void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    void programsAreChunks(bool state = true);
    void canProcessReplacing(bool state = true);
    void setFlag(VstInt32 flag, bool state);

    // Host services; 0 without a host callback.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0);
    VstInt32 getMasterVersion();
    void setParameterAutomated(VstInt32 index, float value);

protected:
    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.f;
    VstInt32 blockSize = 1024;
    // The two counts also exist in cEffect, where the host reads them, so a change has to be made
    // in both places.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    // Stored by value, so the address given out by getAeffect() is valid for exactly as long as
    // this object lives.
    AEffect cEffect;
};

// The defaults here mostly decline: false, 0 or an empty action. A subclass overrides the
// questions it can answer.
class AudioEffectX : public AudioEffect
{
public:
    using AudioEffect::AudioEffect;

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32) { return true; }
    virtual bool string2parameter(VstInt32, char*) { return false; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    // The category follows the synth flag in the record, so isSynth() must have been called before
    // the host asks.
    virtual VstInt32 getPlugCategory() { return isSynthFlag() ? kPlugCategSynth : kPlugCategEffect; }
    virtual bool setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate);
    virtual bool setBypass(bool) { return false; }
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    // Just 32-bit is accepted, which matches the empty processDoubleReplacing. An override that
    // accepts 64-bit needs to supply that method as well.
    virtual bool setProcessPrecision(VstInt32 precision) { return precision == kVstProcessPrecision32; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }

    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    bool isSynthFlag() const { return (cEffect.flags & effFlagsIsSynth) != 0; }
    // Asks the host a can-do question: 1 yes, -1 no, 0 don't know.
    VstInt32 canHostDo(const char* text);
    bool getHostProductString(char* text);
    bool sendVstEventsToHost(VstEvents* events);
    bool ioChanged();
};
