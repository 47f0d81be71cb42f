/*
 * Lets a host drive a C++ plug-in object through the plain C record of VST 2. The constructor
 * fills the record with free functions and stores the object's own address in it; those functions
 * look the object up again and forward the call. An AudioEffectX tries an op-code in its own
 * dispatcher first and hands the rest to AudioEffect::dispatcher, where anything left over answers
 * 0. Calls towards the host go the other way, through callHost. The object owns its editor, and
 * effClose ends both, so the host must not use the record afterwards.
 */
#include "platform/vst2/audioeffect.h"

#include <cstring>

namespace
{

// The void pointer must be cast back to exactly the type stored, and the constructor stores an
// AudioEffect pointer. Null for a null record or one whose object has been cleared.
AudioEffect* owner(AEffect* e)
{
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// Entry point for the host's op-codes. The call is virtual, so the most derived dispatcher sees
// the op-code first.
VstIntPtr dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    AudioEffect* effect = owner(e);
    if (!effect)
        return 0;
    if (opcode == effClose)
    {
        // The host is done with the plug-in: the object goes with its record.
        effect->dispatcher(opcode, index, value, ptr, opt);
        // Runs after the dispatcher so that close() still finds a complete object. Neither effect
        // nor e may be touched from here on, and the answer is 1 whatever the dispatcher returned.
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

void processReplacingEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = owner(e))
        effect->processReplacing(inputs, outputs, frames);
}

void processDoubleEffect(AEffect* e, double** inputs, double** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = owner(e))
        effect->processDoubleReplacing(inputs, outputs, frames);
}

void setParameterEffect(AEffect* e, VstInt32 index, float value)
{
    if (AudioEffect* effect = owner(e))
        effect->setParameter(index, value);
}

float getParameterEffect(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = owner(e);
    return effect ? effect->getParameter(index) : 0.f;
}

// Cuts the text to size - 1 characters and terminates it, which strncpy alone does not do for a
// long source. strncpy also pads short text with zeros, so dest must really have size bytes.
void copyText(char* dest, const char* source, size_t size)
{
    if (!dest || size == 0)
        return;
    std::strncpy(dest, source ? source : "", size - 1);
    dest[size - 1] = 0;
}

} // namespace

// Clears the host's pointer so that it does not keep an old value when there is no rectangle to
// give.
bool AEffEditor::getRect(ERect** rect)
{
    if (rect)
        *rect = nullptr;
    return false;
}

// Remembers the parent window the host passed but reports false; an editor that shows something
// has to override this.
bool AEffEditor::open(void* ptr)
{
    systemWindow = ptr;
    return false;
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params)
{
    // Must come before the assignments below. It also gives the fields not set here, such as
    // uniqueID and initialDelay, a defined value of 0.
    std::memset(&cEffect, 0, sizeof cEffect);
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = nullptr;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    // Starting values of one input and two outputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.f;
    // The link that owner() follows; without it the callbacks would find no object and do nothing.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.processDoubleReplacing = processDoubleEffect;
}

AudioEffect::~AudioEffect()
{
    // The editor belongs to the effect, so callers must not delete it themselves.
    delete editor;
    cEffect.object = nullptr;
}

// Takes ownership and deletes the previous editor. Passing the current one again keeps it alive,
// and passing null removes the editor and clears its flag.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// Touches just the given bits: flags 16 with effFlagsHasEditor set become 17, and clearing it
// returns to 16.
void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::programsAreChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}
void AudioEffect::canProcessReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}

void AudioEffect::getProgramName(char* name)
{
    copyText(name, "", kVstMaxProgNameLen);
}
// The parameter index is ignored here; a plug-in with labels of its own overrides this.
void AudioEffect::getParameterLabel(VstInt32, char* label)
{
    copyText(label, "", kVstMaxParamStrLen);
}
void AudioEffect::getParameterDisplay(VstInt32, char* text)
{
    copyText(text, "", kVstMaxParamStrLen);
}
void AudioEffect::getParameterName(VstInt32, char* text)
{
    copyText(text, "", kVstMaxParamStrLen);
}

// Reports zero bytes and clears the pointer, so the host has nothing to save unless a plug-in
// overrides this.
VstInt32 AudioEffect::getChunk(void** data, bool)
{
    if (data)
        *data = nullptr;
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool)
{
    return 0;
}

// Passes the record's address so that the host can tell which plug-in is calling. Without a host
// callback the answer is 0, so callers must accept 0 as "no answer".
VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion()
{
    const VstIntPtr version = callHost(audioMasterVersion);
    // A host that answers 0, or a missing callback, counts as version 1.
    return version ? VstInt32(version) : 1;
}

// The value is stored before the host is told, so a host that reads the parameter back during the
// call sees the new one.
void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// The op-code decides which argument carries the data: program numbers and block sizes come in
// value, the sample rate in opt, and text or buffers in ptr.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            // Checked at full width before narrowing: 4294967296 is rejected here, whereas a cast
            // to 32 bits would first turn it into program 0.
            if (value >= 0 && value < numPrograms)
                setProgram(VstInt32(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            getParameterName(index, static_cast<char*>(ptr));
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(VstInt32(value));
            return 0;
        case effMainsChanged:
            if (value)
                resume();
            else
                suspend();
            return 0;
        case effEditGetRect:
            // Without an editor the answer is 0 and the host's pointer is left untouched.
            return editor ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
        case effEditOpen:
            return editor ? editor->open(ptr) : 0;
        case effEditClose:
            if (editor)
                editor->close();
            return 0;
        case effEditIdle:
            if (editor)
                editor->idle();
            return 0;
        case effIdentify:
            // Evaluates to 0x4E764566.
            return vstFourCC('N', 'v', 'E', 'f');
        case effGetChunk:
            // A non-zero index asks for the current program alone, zero for the whole bank. The
            // answer is the size in bytes.
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            // Here value is the byte count of the data at ptr.
            return setChunk(ptr, VstInt32(value), index != 0);
        default:
            return 0;
    }
}

// Bool results become 1 or 0 for the host. An op-code handled here does not reach the base
// dispatcher; the default branch must stay so that basic ones such as effOpen still do.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effProcessEvents:
            return processEvents(static_cast<VstEvents*>(ptr));
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProgramNameIndexed:
            // The arguments change places: value is the category and index the program within it.
            return getProgramNameIndexed(VstInt32(value), index, static_cast<char*>(ptr)) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetBlockSizeAndSampleRate:
            return setBlockSizeAndSampleRate(VstInt32(value), opt) ? 1 : 0;
        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName:
            return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorString:
            return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetProductString:
            return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        case effCanDo:
            // A null question is answered 0, which in VST 2 means "don't know" rather than a
            // refusal.
            return ptr ? canDo(static_cast<char*>(ptr)) : 0;
        case effGetTailSize:
            return getGetTailSize();
        case effGetVstVersion:
            return getVstVersion();
        case effEditKeyDown:
            // index carries the character, value the virtual key and opt the modifier bits, which
            // the host sends as a float.
            return editor ? editor->onKeyDown(index, VstInt32(value), VstInt32(opt)) : 0;
        case effEditKeyUp:
            return editor ? editor->onKeyUp(index, VstInt32(value), VstInt32(opt)) : 0;
        case effSetEditKnobMode:
            return editor ? editor->setKnobMode(VstInt32(value)) : 0;
        case effStartProcess:
            return startProcess();
        case effStopProcess:
            return stopProcess();
        case effSetProcessPrecision:
            return setProcessPrecision(VstInt32(value)) ? 1 : 0;
        case effGetNumMidiInputChannels:
            return getNumMidiInputChannels();
        case effGetNumMidiOutputChannels:
            return getNumMidiOutputChannels();
        default:
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

// Applies both settings through the same setters as the separate op-codes, block size first, so
// overriding those is enough.
bool AudioEffectX::setBlockSizeAndSampleRate(VstInt32 newBlockSize, float newSampleRate)
{
    setBlockSize(newBlockSize);
    setSampleRate(newSampleRate);
    return true;
}

VstInt32 AudioEffectX::canHostDo(const char* text)
{
    // The callback takes a non-const pointer, hence the cast; the host is expected just to read
    // the text.
    return VstInt32(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text), 0));
}

// The host writes into text, so the caller must supply a buffer large enough for a product name.
bool AudioEffectX::getHostProductString(char* text)
{
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // Only an answer of exactly 1 counts as accepted, unlike the other host calls here, which take
    // any non-zero value.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}
