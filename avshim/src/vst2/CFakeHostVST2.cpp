#include "vst2/CFakeHostVST2.h"

#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "basictools/Log.h"
#include "platform/aax/AAX_IHostServices.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr const char* kCategory = "fakehost";
constexpr const char* kHostName = "Vorlake AAX Wrapper";
constexpr std::int32_t kStateOverhead = 60;
constexpr std::size_t kTextBuffer = 256;
constexpr double kTicksPerQuarter = 960000.0;

// The text of a buffer up to its first zero byte, never past its end.
std::string BoundedText(const char* inBuffer, std::size_t inSize)
{
    return std::string(inBuffer, strnlen(inBuffer, inSize));
}

// The host's name into a plug-in's buffer of the VST 2 vendor and product size.
void CopyHostName(void* outBuffer)
{
    if (outBuffer == nullptr)
        return;
    char* text = static_cast<char*>(outBuffer);
    const std::size_t length = std::min<std::size_t>(std::strlen(kHostName), kVstMaxVendorStrLen - 1);
    std::memcpy(text, kHostName, length);
    text[length] = '\0';
}

const char* CanDoAnswer(VstIntPtr inAnswer)
{
    switch (inAnswer)
    {
        case -1:
            return "definitely not!";
        case 0:
            return "don't know";
        case 1:
            return "yes";
        default:
            return "?????";
    }
}
} // namespace

CFakeHostVST2::CFakeHostVST2(Avshim_Parameters* inOwner, const std::string& inModulePath)
    : IFakeHost(inOwner, inModulePath)
{
    CLog::Write("bundle", kLogInfo, "HOST> Load library...");
    mLibrary = std::make_unique<Vorlake::SharedLibrary>();
    if (!LoadModule(*mLibrary, inModulePath))
        return;
    using EntryProc = AEffect* (*)(audioMasterCallback);
    EntryProc entry = nullptr;
    for (const char* name : {"VSTPluginMain", "main", "main_macho"})
        if ((entry = mLibrary->GetFunction<EntryProc>(name)) != nullptr)
            break;
    if (entry == nullptr)
    {
        CLog::Write("bundle", kLogError, "VST Plugin main entry not found (", inModulePath, ")");
        return;
    }
    CLog::Write("bundle", kLogDebug, "HOST> Create effect in progress...");
    mEffect = entry(&CFakeHostVST2::staticHostCallback);
    if (mEffect != nullptr)
        CLog::Write("bundle", kLogNotice, "Audio Effect ok");
    else
        CLog::Write("bundle", kLogError, "Failed to create effect instance (", inModulePath, ")");
}

CFakeHostVST2::~CFakeHostVST2()
{
    CLog::Write("bundle", kLogInfo, "HOST> Unload library...");
    mEffect = nullptr;
    mLibrary.reset();
}

VstIntPtr CFakeHostVST2::Dispatch(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr, float inOption)
{
    return mEffect->dispatcher(mEffect, inOpcode, inIndex, inValue, inPtr, inOption);
}

std::string CFakeHostVST2::DispatchText(VstInt32 inOpcode, VstInt32 inIndex)
{
    // One byte more than the plug-in is told, always zero: a text without its
    // terminator still ends inside the buffer.
    char buffer[kTextBuffer + 1] = {};
    Dispatch(inOpcode, inIndex, 0, buffer);
    return BoundedText(buffer, kTextBuffer);
}

void CFakeHostVST2::Init()
{
    if (mEffect == nullptr)
        return;
    CLog::Write("bundle", kLogDebug, "HOST> Create effect done");
    mEffect->user = this;
    Dispatch(effOpen);
    Dispatch(effMainsChanged, 0, 1);
    if (CLog::WouldWrite("bundle", kLogDebug))
        InitCheckSequence();
    Dispatch(effSetProgram, 0, 0);
    mMidiEvent = std::make_unique<VstMidiEvent>();
}

void CFakeHostVST2::InitCheckSequence()
{
    auto line = [](const auto&... inPieces) { CLog::Write("init", kLogDebug, inPieces...); };
    line("*** This is a 64 Bit Build! ***");
    line("VstIntPtr = ", sizeof(VstIntPtr), " Bytes, VstInt32 = ", sizeof(VstInt32),
         " Bytes, Pointer = ", sizeof(void*), " Bytes, AEffect = ", sizeof(AEffect), " Bytes");
    line("HOST> Init check sequence...");
    line("HOST> Gathering properties...");
    line("Name = ", DispatchText(effGetEffectName));
    line("Vendor = ", DispatchText(effGetVendorString));
    line("Product = ", DispatchText(effGetProductString));
    line("numPrograms = ", mEffect->numPrograms);
    line("numParams = ", mEffect->numParams);
    line("numInputs = ", mEffect->numInputs);
    line("numOutputs = ", mEffect->numOutputs);
    for (VstInt32 i = 0; i < mEffect->numPrograms; ++i)
    {
        char buffer[kTextBuffer + 1] = {};
        if (Dispatch(effGetProgramNameIndexed, i, 0, buffer) == 0)
        {
            Dispatch(effSetProgram, 0, i);
            std::memset(buffer, 0, sizeof buffer);
            Dispatch(effGetProgramName, 0, 0, buffer);
        }
        line("Program ", i, ": ", BoundedText(buffer, kTextBuffer));
    }
    line("Iterate Program OK");
    for (VstInt32 i = 0; i < mEffect->numParams; ++i)
    {
        // Asked one by one: as arguments of one call their order would be the compiler's.
        const std::string name = DispatchText(effGetParamName, i);
        const std::string label = DispatchText(effGetParamLabel, i);
        const std::string display = DispatchText(effGetParamDisplay, i);
        const float value = mEffect->getParameter(mEffect, i);
        line("Param ", i, ": ", name, "[", display, ",", label, "] normalized = ", value);
    }
    line("Iterate parameters OK");
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "midiProgramNames"})
    {
        line("Can do ", capability);
        line(CanDoAnswer(Dispatch(effCanDo, 0, 0, const_cast<char*>(capability))));
        line("");
    }
    line("Can-Do OK");
    const auto channels = [](VstInt32 inCount, std::vector<std::vector<float>>& ioBuffers) {
        std::vector<float*> pointers;
        for (VstInt32 c = 0; c < inCount; ++c)
            pointers.push_back(ioBuffers.emplace_back(512, 0.0f).data());
        return pointers;
    };
    std::vector<std::vector<float>> inputs, outputs;
    inputs.reserve(static_cast<std::size_t>(std::max(mEffect->numInputs, 0)));
    outputs.reserve(static_cast<std::size_t>(std::max(mEffect->numOutputs, 0)));
    std::vector<float*> in = channels(mEffect->numInputs, inputs);
    std::vector<float*> out = channels(mEffect->numOutputs, outputs);
    line("HOST> Resume effect...");
    Dispatch(effMainsChanged, 0, 1);
    for (int i = 0; i < 5; ++i)
    {
        line("HOST> Process Replacing...");
        mEffect->processReplacing(mEffect, in.empty() ? nullptr : in.data(), out.empty() ? nullptr : out.data(), 512);
    }
    line("HOST> Suspend effect...");
    Dispatch(effMainsChanged, 0, 0);
    line("HOST> Done...");
}

void CFakeHostVST2::Setup()
{
    if (mEffect == nullptr)
        return;
    float rate = 44100.0f;
    AAX_IController* controller = GetOwner() != nullptr ? GetOwner()->Controller() : nullptr;
    if (controller == nullptr)
        CLog::Write("warning", kLogNotice, KYV_LOG_HERE, " Setup hard-coded to 44100");
    else if (controller->GetSampleRate(&rate) != AAX_SUCCESS)
    {
        AAX_ASSERT_REPORT("res == AAX_SUCCESS");
        rate = 44100.0f;
    }
    mTimeInfo.sampleRate = rate;
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    Dispatch(effMainsChanged, 0, 1);
}

void CFakeHostVST2::Quit()
{
    if (mEffect == nullptr)
        return;
    mMidiEvent.reset();
    CLog::Write(kCategory, kLogInfo, KYV_LOG_HERE);
    Dispatch(effMainsChanged, 0, 0);
    Dispatch(effClose);
}

std::string CFakeHostVST2::GetVendor()
{
    return mEffect != nullptr ? DispatchText(effGetVendorString) : std::string();
}

std::string CFakeHostVST2::VersionText(VstInt32 inVersion)
{
    std::uint32_t value = static_cast<std::uint32_t>(inVersion);
    if (value == 0)
        return {};
    std::vector<unsigned> bytes;
    while (value != 0)
    {
        bytes.push_back(value & 0xFF);
        value >>= 8;
    }
    std::string text = "V";
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        text += (byte == bytes.rbegin() ? "" : ".") + std::to_string(*byte);
    return text;
}

std::string CFakeHostVST2::GetVersion()
{
    if (mEffect == nullptr)
        return {};
    const VstInt32 version = static_cast<VstInt32>(Dispatch(effGetVendorVersion));
    CLog::Write(kCategory, kLogDebug, "Vendor version = _", version, "_");
    return VersionText(version);
}

std::int32_t CFakeHostVST2::GetUniqueID()
{
    return mEffect != nullptr ? mEffect->uniqueID : -1;
}

std::int32_t CFakeHostVST2::GetParameterCount()
{
    return mEffect != nullptr ? mEffect->numParams : -1;
}

bool CFakeHostVST2::GetParameterInfo(std::int32_t inParamIndex, std::string& outName, float& outValue,
                                     bool& outAutomatable)
{
    const std::int32_t count = GetParameterCount();
    if (inParamIndex < 0 || inParamIndex >= count)
    {
        CLog::WriteAssertFailIn(kCategory, "0<=inID && inID<GetParameterCount()", __LINE__, LogFileBaseName(__FILE__),
                                "Bad access to parameters info\n[LOG] ## inID = ", inParamIndex,
                                "\n[LOG] ## GetParameterCount() = ", count);
        return false;
    }
    outName = DispatchText(effGetParamName, inParamIndex);
    outValue = mEffect->getParameter(mEffect, inParamIndex);
    outAutomatable = true;
    return true;
}

void CFakeHostVST2::Process(Avshim_AlgorithmContext* inContext)
{
    if (mEffect == nullptr || inContext == nullptr)
        return;
    mCurrentContext = inContext;
    CLog::Write("process", kLogDebug, "VST2> Process Replacing...");
    mTimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    if (inContext->mSampleRate != nullptr)
        mTimeInfo.sampleRate = *inContext->mSampleRate;
    AAX_ITransport* transport =
        inContext->mTransportNode != nullptr ? inContext->mTransportNode->GetTransport() : nullptr;
    if (transport != nullptr)
    {
        std::int64_t samples = 0;
        transport->GetCurrentNativeSampleLocation(&samples);
        mTimeInfo.samplePos = static_cast<double>(samples);
        transport->GetCurrentTempo(&mTimeInfo.tempo);
        transport->GetCurrentMeter(&mTimeInfo.timeSigNumerator, &mTimeInfo.timeSigDenominator);
        std::int64_t ticks = 0;
        transport->GetCurrentTickPosition(&ticks);
        mTimeInfo.ppqPos = static_cast<double>(ticks) / kTicksPerQuarter;
        bool playing = false;
        transport->IsTransportPlaying(&playing);
        if (playing)
            mTimeInfo.flags |= kVstTransportPlaying;
    }
    PushInputMidi(inContext->mMidiInput);
    const VstInt32 samples = inContext->mBufferLength != nullptr ? *inContext->mBufferLength : 0;
    mEffect->processReplacing(mEffect, const_cast<float**>(inContext->mInputs),
                              const_cast<float**>(inContext->mOutputs), samples);
}

void CFakeHostVST2::PushInputMidi(AAX_IMIDINode* inNode)
{
    AAX_CMidiStream* stream = inNode != nullptr ? inNode->GetNodeBuffer() : nullptr;
    if (stream == nullptr || stream->mBuffer == nullptr || stream->mBufferSize == 0 || !mMidiEvent)
        return;
    for (std::uint32_t i = 0; i < stream->mBufferSize; ++i)
    {
        const AAX_CMidiPacket& packet = stream->mBuffer[i];
        // Once per packet on the audio thread: debug only. At error, any log
        // on at its default level would write a line for every packet from
        // the audio thread, where a file write that stalls makes the block
        // late (an audible dropout), and the log would grow with every note.
        CLog::Write("midi", kLogDebug, "VST2 > Push Input Event... NdNode = ", stream->mBufferSize);
        VstMidiEvent& event = *mMidiEvent;
        event.type = kVstMidiType;
        event.flags = packet.mIsImmediate ? 1 : 0;
        event.byteSize = static_cast<VstInt32>(packet.mLength);
        event.deltaFrames = static_cast<VstInt32>(packet.mTimestamp);
        std::memcpy(event.midiData, packet.mData, sizeof event.midiData);
        event.noteLength = 0;
        event.detune = 0;
        event.noteOffset = packet.mData[1];
        event.noteOffVelocity = static_cast<char>(static_cast<int>(packet.mData[2] * (1.0f / 127.0f)));
        mEvents.numEvents = 1;
        mEvents.events[0] = reinterpret_cast<VstEvent*>(&event);
        Dispatch(effProcessEvents, 0, 0, &mEvents);
    }
}

void CFakeHostVST2::PostOutputMidi(const VstEvents& inEvents)
{
    if (mCurrentContext == nullptr || mCurrentContext->mMidiOutput == nullptr)
        return;
    for (VstInt32 i = 0; i < inEvents.numEvents; ++i)
    {
        const auto* event = reinterpret_cast<const VstMidiEvent*>(inEvents.events[i]);
        if (event == nullptr)
            continue;
        AAX_CMidiPacket packet;
        const std::size_t length = static_cast<std::size_t>(std::clamp<VstInt32>(event->byteSize, 0, 4));
        packet.mTimestamp = static_cast<AAX_CTimestamp>(event->deltaFrames);
        std::memcpy(packet.mData, event->midiData, length);
        packet.mLength = static_cast<std::uint32_t>(length);
        packet.mIsImmediate = false;
        mCurrentContext->mMidiOutput->PostMIDIPacket(&packet);
    }
}

void CFakeHostVST2::AddInputChangeForProcessing(std::uint32_t inParamID, double inValue)
{
    if (mEffect == nullptr)
        return;
    CLog::Write("process", kLogDebug, "VST2> AddInputChangeForProcessing... ", inParamID, " ", inValue);
    // Only an index the effect has: a plug-in indexes its own parameter
    // array with it, and one past its end (or an id of 2^31 or more, negative
    // as the effect's int) would have it write outside that array.
    if (mEffect->numParams > 0 && inParamID < static_cast<std::uint32_t>(mEffect->numParams))
        mEffect->setParameter(mEffect, static_cast<VstInt32>(inParamID), static_cast<float>(inValue));
}

void CFakeHostVST2::SetControllerParameter(std::uint32_t, double) {}

const ERect* CFakeHostVST2::EditorRect()
{
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        CLog::WriteAssertFailIn("gui", "eRect != 0", __LINE__, LogFileBaseName(__FILE__));
    return rect;
}

void CFakeHostVST2::CreateGUI(AAX_IViewContainer* inContainer)
{
    mSizePending = true;
    mViewContainer = inContainer;
    if (mEffect == nullptr || inContainer == nullptr)
        return;
    ERect* rect = nullptr;
    Dispatch(effEditGetRect, 0, 0, &rect);
    Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig"));
    Dispatch(effEditOpen, 0, 0, inContainer->GetPtr());
}

void CFakeHostVST2::CloseGUI()
{
    if (mEffect != nullptr)
    {
        CLog::Write("gui", kLogInfo, LogFileBaseName(__FILE__), ":", __LINE__, " HOST> Close editor...");
        Dispatch(effEditClose);
    }
    mViewContainer = nullptr;
    mSizePending = false;
}

void CFakeHostVST2::GetViewSize(float& outWidth, float& outHeight)
{
    if (mEffect == nullptr)
        return;
    CLog::Write("gui", kLogInfo, KYV_LOG_HERE, "Ask Get View Size...");
    const ERect* rect = EditorRect();
    if (rect == nullptr)
        return;
    outWidth = static_cast<float>(rect->right - rect->left);
    outHeight = static_cast<float>(rect->bottom - rect->top);
    CLog::Write("gui", kLogInfo, "VST2 Get View Size Width = ", outWidth, " - Height = ", outHeight);
    CLog::Write("gui", kLogDebug, "\n[LOG] ## eRect->bottom = ", rect->bottom, "\n[LOG] ## eRect->top = ", rect->top,
                "\n[LOG] ## eRect->right = ", rect->right, "\n[LOG] ## eRect->left = ", rect->left);
}

std::int32_t CFakeHostVST2::TimerWakeup()
{
    if (mEffect == nullptr)
        return 0;
    Dispatch(effEditIdle);
    if (!mSizePending || mViewContainer == nullptr)
        return 0;
    // The size line comes after the check: it is read from the rectangle, and
    // an editor that gives none would have it read through a null pointer, a
    // crash inside the host. Without one the check's line says so, and the
    // size waits for the next wake-up.
    const ERect* rect = EditorRect();
    if (rect == nullptr)
        return 0;
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    CLog::Write("gui", kLogInfo, "VST2 - TimerWakeup set view size to ", height, "x", width);
    AAX_Point size;
    size.vert = static_cast<float>(height);
    size.horz = static_cast<float>(width);
    mViewContainer->SetViewSize(size);
    mSizePending = false;
    return 0;
}

bool CFakeHostVST2::GetState(std::int32_t& ioSize, unsigned char* outData)
{
    if (mEffect == nullptr)
        return true;
    void* chunk = nullptr;
    const VstIntPtr length = Dispatch(effGetChunk, 0, 0, &chunk);
    // A length the chunk's 32-bit size cannot hold, or bytes that are not
    // there: the state cannot be saved, and saying so keeps the host from
    // storing an empty one in its project.
    if (length < 0 || length > 0x7FFFFFFF - kStateOverhead || (length > 0 && chunk == nullptr))
    {
        CLog::Write(kCategory, kLogError, "GetState: the plug-in's chunk of ", length, " bytes is refused");
        return false;
    }
    const std::int32_t needed = static_cast<std::int32_t>(length) + kStateOverhead;
    // The room the chunk has: a state grown since its size was asked is not written.
    if (outData != nullptr && needed <= ioSize && length > 0)
        std::memcpy(outData, chunk, static_cast<std::size_t>(length));
    ioSize = needed;
    return true;
}

bool CFakeHostVST2::SetState(std::uint32_t inSize, const unsigned char* inData)
{
    if (mEffect == nullptr)
        return true;
    if (inSize < static_cast<std::uint32_t>(kStateOverhead) || inSize > 0x7FFFFFFF || inData == nullptr)
    {
        CLog::Write(kCategory, kLogError, "SetState refused: a chunk of ", inSize, " bytes holds no state (at least ",
                    kStateOverhead, " expected)");
        return false;
    }
    Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(inSize - kStateOverhead), const_cast<unsigned char*>(inData));
    return true;
}

VstIntPtr CFakeHostVST2::staticHostCallback(AEffect* inEffect, VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue,
                                            void* inPtr, float inOption)
{
    switch (inOpcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterIdle:
            return 1;
        case audioMasterGetVendorString:
        case audioMasterGetProductString:
            CopyHostName(inPtr);
            return 1;
        default:
            break;
    }
    auto* host = inEffect != nullptr ? static_cast<CFakeHostVST2*>(inEffect->user) : nullptr;
    return host != nullptr ? host->HostCallback(inOpcode, inIndex, inValue, inPtr, inOption) : 0;
}

VstIntPtr CFakeHostVST2::HostCallback(VstInt32 inOpcode, VstInt32 inIndex, VstIntPtr inValue, void* inPtr,
                                      float inOption)
{
    switch (inOpcode)
    {
        case audioMasterAutomate:
        {
            const std::string identifier = std::to_string(inIndex);
            CLog::Write(kCategory, kLogDebug, "Plugin asked us to automate parameter ", inIndex, " ", inOption);
            if (GetOwner() != nullptr && GetOwner()->SetParameterNormalizedValue(
                                             identifier.c_str(), static_cast<double>(inOption)) != AAX_SUCCESS)
                AAX_ASSERT_REPORT("res == AAX_SUCCESS");
            return 0;
        }
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&mTimeInfo);
        case audioMasterProcessEvents:
            if (inPtr != nullptr)
                PostOutputMidi(*static_cast<const VstEvents*>(inPtr));
            return 0;
        case audioMasterSizeWindow:
            CLog::Write(kCategory, kLogInfo, "VST2 - staticHostCallback - audioMasterSizeWindow ",
                        "\n[LOG] ## index = ", inIndex, "\n[LOG] ## value = ", inValue);
            if (mViewContainer != nullptr && inIndex >= 1 && inValue >= 1)
            {
                AAX_Point size;
                size.vert = static_cast<float>(inValue);
                size.horz = static_cast<float>(inIndex);
                mViewContainer->SetViewSize(size);
            }
            return 1;
        case audioMasterGetSampleRate:
            CLog::Write(kCategory, kLogWarning, "VST2 - audioMasterGetSampleRate ");
            return static_cast<VstIntPtr>(mTimeInfo.sampleRate);
        default:
            CLog::Write(kCategory, kLogDebug, "VST2 - staticHostCallback - .. opcode = ", inOpcode);
            return 0;
    }
}
