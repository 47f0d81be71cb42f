/*
 * Drives one engine processor for the host, whatever interface generation the processor
 * implements. Init reads the engine's parameters into tables by id and by name and converts its
 * info; SetUpProcessing then settles block size and sample rate, and Process runs the audio. The
 * info version decides the path: 0 and 1 go straight to the processor, while 2 to 9 go through the
 * rebufferizer, which calls back into RunEngineBlock with a BlockContext. A processor whose ids
 * carry an offset has it added on the way out and removed on the way in. Value and data calls fail
 * until Init has succeeded and again after Terminate, and the pre-processor methods here are
 * neutral defaults.
 */
#include "VorlakeProcessor/PlugInHandler.h"

#include "Performance/IPerformanceManager.h"
#include "basictools/AtomicFileQuiet.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <xmmintrin.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Vorlake::WrapperLib
{

namespace
{
// The information record as far as the engine's version announces it. Only an
// engine of the second generation or later has the version field; versions
// the interface has no generation for give the first-generation fields and
// kind 0. A version that the processor's class does not implement is treated
// the same way: reading GetInfo_V6/GetInfo_V9 or running ProcessV8 on a
// processor without that generation would call through a table slot the
// object does not have (a crash in the host), so such an engine is driven
// as a first-generation one instead.
bool ProcessorSupportsKind(VP::IProcessor& inProcessor, int inKind)
{
    // Each kind is tested against its own interface class, since the announced number proves
    // nothing about the object behind the pointer.
    switch (inKind)
    {
        case 2:
            return dynamic_cast<VP::IProcessor_V2*>(&inProcessor) != nullptr;
        case 3:
            return dynamic_cast<VP::IProcessor_V3*>(&inProcessor) != nullptr;
        case 4:
            return dynamic_cast<VP::IProcessor_V4*>(&inProcessor) != nullptr;
        case 5:
            return dynamic_cast<VP::IProcessor_V5*>(&inProcessor) != nullptr;
        case 6:
            return dynamic_cast<VP::IProcessor_V6*>(&inProcessor) != nullptr;
        case 7:
            return dynamic_cast<VP::IProcessor_V7*>(&inProcessor) != nullptr;
        case 8:
            return dynamic_cast<VP::IProcessor_V8*>(&inProcessor) != nullptr;
        case 9:
            return dynamic_cast<VP::IProcessor_V9*>(&inProcessor) != nullptr;
        default:
            return false;
    }
}

// The Info fields of a later-generation record; the sample-rate range only
// when inWithRates (version 9).
void CopyInfoV6(const VP::Info_V6& inSource, bool inWithRates, Info_V6& ioTarget)
{
    // Used in both directions: ConvertInfo copies from the engine's record, and
    // PublishInfoToEngine copies the host's values back into it.
    ioTarget.mParameterNumber = inSource.mParameterNumber;
    ioTarget.mOutputChannelCount = inSource.mOutputChannelCount;
    ioTarget.mInputChannelCount = inSource.mInputChannelCount;
    ioTarget.mDataOutputStreamCount = inSource.mDataOutputStreamCount;
    ioTarget.mBlockSize = inSource.mBlockSize;
    ioTarget.mInfoVersion = inSource.mInfoVersion;
    ioTarget.mAuxInputCount = inSource.mAuxInputCount;
    ioTarget.mMidiOutputInProcessData = inSource.mMidiOutputInProcessData;
    ioTarget.mSlotMidiOutputCount = inSource.mSlotMidiOutputCount;
    // For versions 6 to 8 the target keeps the sample-rate range it already had.
    if (inWithRates)
    {
        ioTarget.mMinSampleRate = inSource.mMinSampleRate;
        ioTarget.mMaxSampleRate = inSource.mMaxSampleRate;
    }
}

// Turns whatever info the engine offers into the host's form, adding fields generation by
// generation. Without a processor or a record the result is a default record; in legacy mode, or
// for a class without the second generation, just the three basic counts are filled in.
Info_V6 ConvertInfo(VP::IProcessor* inProcessor, bool inLegacy)
{
    Info_V6 info;
    if (inProcessor == nullptr)
        return info;
    const VP::Info* raw = inProcessor->GetInfo(kHostInfoVersion);
    if (raw == nullptr)
        return info;
    info.mParameterNumber = raw->mParameterNumber;
    info.mOutputChannelCount = raw->mOutputChannelCount;
    info.mInputChannelCount = raw->mInputChannelCount;
    if (inLegacy || dynamic_cast<VP::IProcessor_V2*>(inProcessor) == nullptr)
        return info;

    VP::Info_V2 v2{};
    // The pointer is typed as the first-generation record, so the larger one is copied out
    // bytewise. That is allowed here because the cast above has shown the processor to be of the
    // second generation at least.
    std::memcpy(&v2, raw, sizeof v2);
    const int version = v2.mInfoVersion;
    // An engine that announces 7 but implements no more than the third generation stops here, and
    // the version in info stays at its default. The range test also turns away numbers that have
    // no interface.
    if (version < 2 || version > 9 || !ProcessorSupportsKind(*inProcessor, version))
        return info;
    if (version >= 6)
    {
        // The later generations describe themselves in their own record; one
        // that has none left the engine at the first-generation fields.
        const VP::Info_V6* record = version == 9 ? dynamic_cast<VP::IProcessor_V9*>(inProcessor)->GetInfo_V9()
                                                 : dynamic_cast<VP::IProcessor_V6*>(inProcessor)->GetInfo_V6();
        if (record != nullptr)
            CopyInfoV6(*record, version == 9, info);
        return info;
    }
    // Versions 2 to 5 extend the basic record itself, so their additional fields are read from the
    // same address.
    info.mDataOutputStreamCount = v2.mDataOutputStreamCount;
    info.mBlockSize = v2.mBlockSize;
    info.mInfoVersion = v2.mInfoVersion;
    if (version >= 4)
    {
        VP::Info_V4 v4{};
        std::memcpy(&v4, raw, sizeof v4);
        // The fourth generation's extension field carries the auxiliary input count;
        // PublishInfoToEngine writes it back to the same place.
        info.mAuxInputCount = v4.mExtensionV4;
    }
    if (version >= 5)
    {
        VP::Info_V5 v5{};
        // The copy ends with the first byte of mExtensionV5, so nothing behind that byte is read
        // from the engine's record; the rest of v5 stays zero.
        std::memcpy(&v5, raw, offsetof(VP::Info_V5, mExtensionV5) + 1);
        info.mMidiOutputInProcessData = v5.mExtensionV5;
    }
    return info;
}

// Denormals flushed to zero for one engine block; the caller's mode comes back
// afterwards, also when the block leaves by an exception. The saved mode is
// restored rather than forcing denormals back on: a host whose audio thread
// runs with flush-to-zero must not lose it because it called the plug-in.
class FlushDenormals
{
public:
    // The two bits are added to the current mode, which leaves the rounding and exception bits as
    // the caller had them.
    FlushDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushBits); }
    ~FlushDenormals() { _mm_setcsr(mSaved); }
    // A copy would restore the saved mode a second time, at a moment nobody intended.
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
    static constexpr unsigned kFlushBits = 0x8040; // flush-to-zero and denormals-are-zero
    unsigned mSaved;
};

// What the rebufferizer's callbacks need of one host block.
struct BlockContext
{
    // The pointers are borrowed and all refer to the same object; each is null when the processor
    // lacks that generation. The context lives on the stack of ProcessRebufferized for one host
    // block.
    VP::IProcessor* mProcessor;
    VP::IProcessor_V2* mV2;
    VP::IProcessor_V3* mV3;
    VP::IProcessor_V4* mV4;
    VP::IProcessor_V6* mV6;
    VP::IProcessor_V8* mV8;
    std::uint32_t mOffset;
    int mKind;
};

// Answers the rebufferizer's question for a parameter's present value. The engine knows its ids
// without the offset: with an offset of 1000, host id 1005 asks for engine id 5. If the engine
// refuses, the answer is 0.
float GetCurrentEngineValue(void* inContext, std::uint32_t inHostId)
{
    const auto& context = *static_cast<BlockContext*>(inContext);
    float value = 0.0f;
    if (!context.mProcessor->GetParameterValue(inHostId - context.mOffset, &value))
        return 0.0f;
    return value;
}

// Runs one engine block in a fixed order: parameter changes, MIDI events, audio, then the engine's
// own parameter output. Changes and events have to arrive first to take effect in this block.
bool RunEngineBlock(void* inContext, ProcessDataWithBuffers& ioRecord)
{
    const auto& context = *static_cast<BlockContext*>(inContext);
    FlushDenormals flush;

    // From the third generation on, the changes are enclosed in a begin and an end call, even when
    // there are none.
    if (context.mV3 != nullptr)
        context.mV3->BeginParameterChanges();
    for (std::uint32_t i = 0; i < ioRecord.mParameterChangeCount; ++i)
    {
        const ParameterChange& change = ioRecord.mParameterChanges[i];
        // This test must come before the conversion: as an unsigned number -1 is 0xFFFFFFFF, which
        // would pass the offset check below.
        if (change.mId == -1)
        {
            CLog::Write("process", kLogError, "Trying to send param id -1 to engine");
            continue;
        }
        const auto id = static_cast<std::uint32_t>(change.mId);
        // An id below the offset does not belong to this processor, and subtracting would wrap
        // round to a huge id.
        if (id < context.mOffset)
            continue;
        context.mProcessor->SetParameterValue(id - context.mOffset, change.mValue);
    }
    if (context.mV3 != nullptr)
        context.mV3->EndParameterChanges();

    if (context.mV2 != nullptr)
        for (int i = 0; i < ioRecord.mMidiEventCount; ++i)
            context.mV2->SendMidiEvent(&ioRecord.mMidiEvents[i]);

    bool result = false;
    VP::VorlakeProcessData* record = &ioRecord;
    // Neighbouring kinds share an entry point: 4 and 5, 6 and 7, 8 and 9. The pointers are used
    // unchecked because ConvertInfo reports a kind only after confirming the class behind it. Any
    // other kind yields false.
    switch (context.mKind)
    {
        case 2:
            result = context.mV2->ProcessV2(record);
            break;
        case 3:
            result = context.mV3->ProcessV3(record);
            break;
        case 4:
        case 5:
            result = context.mV4->ProcessV5(record);
            break;
        case 6:
        case 7:
            result = context.mV6->ProcessV6(record);
            break;
        case 8:
        case 9:
            result = context.mV8->ProcessV8(record);
            break;
        default:
            break;
    }

    // Reset before the query, so that an engine with no output, or without the third generation,
    // does not leave an old count in the record.
    ioRecord.mOutputParameterChangeCount = 0;
    void* output = nullptr;
    int count = 0;
    if (context.mV3 != nullptr && context.mV3->GetOutputData(&output, &count) &&
        ioRecord.mOutputParameterChanges != nullptr && output != nullptr)
    {
        const auto* changes = static_cast<const ParameterChange*>(output);
        for (int i = 0; i < count; ++i)
        {
            // i counts what has been delivered so far: with 10 changes and room for 8, the loop
            // stops at i = 8 and reports 2 as lost.
            if (ioRecord.mOutputParameterChangeCount >= kMaxOutputParameterChanges)
            {
                CLog::Write("", kLogError, "Failed to push parameters from engine, queue is full. ", count - i,
                            " packets lost.");
                break;
            }
            // The id is shifted in a copy, so the engine's own array is not altered.
            ParameterChange change = changes[i];
            if (context.mOffset != 0)
                change.mId = static_cast<std::int32_t>(static_cast<std::uint32_t>(change.mId) + context.mOffset);
            ioRecord.mOutputParameterChanges[ioRecord.mOutputParameterChangeCount++] = change;
        }
    }
    return result;
}
} // namespace

PlugInHandler::PlugInHandler(std::string inName, std::int32_t inInstrumentId, VP::IProcessorFactory* inFactory,
                             JuceVorlakeLib::Performance::IPerformanceManager* inPerformanceManager,
                             EngineModuleReference inModule)
    : mModule(std::move(inModule)), mName(std::move(inName)), mInstrumentId(inInstrumentId),
      mPerformanceManager(inPerformanceManager)
{
    // Without a factory, or when the factory returns null, the handler exists without a processor:
    // InitProcessor fails and Process returns false.
    if (inFactory != nullptr)
        mProcessor.reset(inFactory->CreateProcessor());
}

PlugInHandler::~PlugInHandler()
{
    // Skipped when Terminate has already succeeded, because that clears the flag.
    if (mInitialized)
    {
        // An exception leaving a destructor would end the host process, so errors from the engine
        // are swallowed here.
        try
        {
            Terminate();
            CLog::Write("process", kLogInfo, "Dtor (call terminate) for plugins ", mName, "...");
        }
        catch (...)
        {
        }
    }
    // Members go in reverse order: the processor before the module reference.
}

void PlugInHandler::OnEngineLog(const char* inText, int inKind)
{
    // Kind 1 becomes a warning and 2 an error; anything else is logged as a notice.
    const int level = inKind == 1 ? kLogWarning : inKind == 2 ? kLogError : kLogNotice;
    CLog::Write("external", level, inText != nullptr ? inText : "");
}

void PlugInHandler::DumpData(const void* inData, int inSize)
{
    const std::time_t now = std::time(nullptr);
    char text[64] = {};
    if (ctime_r(&now, text) == nullptr)
        text[0] = '\0';
    std::string fileName;
    // Drops the blanks and the line break that ctime_r puts into its text. The time has a
    // resolution of one second, so two dumps within the same second get the same file name.
    for (const char* c = text; *c != '\0'; ++c)
        if (*c != ' ' && *c != '\n')
            fileName += *c;
    fileName += ".dumplog";
    CLog::Write("external", kLogNotice, "Dump data in file ", fileName);
    // Null data or a size of zero or less becomes an empty view, so the file is still written, but
    // empty.
    const std::string_view bytes = inData != nullptr && inSize > 0
                                       ? std::string_view(static_cast<const char*>(inData), std::size_t(inSize))
                                       : std::string_view();
    if (!WriteFileAtomicallyQuietly(fileName, bytes))
        CLog::Write("external", kLogError, "File failed to open", fileName);
}

void PlugInHandler::Reset()
{
    // This clears the rebufferizer; the parameter tables and the engine's values are not touched.
    mRebufferizer.Reset();
}

bool PlugInHandler::InitProcessor(bool inLegacy)
{
    if (mProcessor == nullptr)
    {
        CLog::Write("process", kLogError, "Processor has not been initialized");
        return false;
    }
    // The slot's own engine runs with offset 0, so its host ids and engine ids are the same.
    return Init(mProcessor.get(), mRebufferizer, 0, inLegacy, mParameterInfos, mParameterIds);
}

// Initializes a processor and collects all that the host needs to know about it. Rebufferizer and
// tables come from the caller, so that they can differ between processors, while mInfo,
// mAllContinuous and the feedback blocks belong to the handler and are overwritten by each call.
// Returns false when the engine refuses a step and throws on duplicate names.
bool PlugInHandler::Init(VP::IProcessor* inProcessor, Rebufferizer& ioRebufferizer, std::uint32_t inParameterIdOffset,
                         bool inLegacy, ParameterInfoTable& ioInfos, ParameterIdTable& ioIds)
{
    if (inProcessor == nullptr)
    {
        CLog::Write("process", kLogError, "Processor has not been initialized");
        return false;
    }
    // The engine gets this handler and the rebufferizer as block context. Its
    // interface takes a flag, not a number, in the offset's place: it is told
    // whether its ids are offset (a pre-processor); the offset itself stays
    // here and in the rebufferizer, which add it to every id.
    if (!inProcessor->Initialize(this, &ioRebufferizer, inParameterIdOffset != 0))
    {
        CLog::Write("process", kLogError, "Processor init failed");
        return false;
    }
    // 2-4. Parameter information, by engine id and by name.
    const VP::Info* engineInfo = inProcessor->GetInfo(kHostInfoVersion);
    // A missing record or a negative count becomes 0; initialization then goes on with empty
    // tables and logs an error.
    const int parameterCount = engineInfo != nullptr ? std::max(engineInfo->mParameterNumber, 0) : 0;
    ioInfos.clear();
    ioIds.clear();
    ioInfos.reserve(static_cast<std::size_t>(parameterCount));
    ioIds.reserve(static_cast<std::size_t>(parameterCount));
    // Stays true until a parameter with steps turns up. GetParameterValueCount uses it to skip its
    // lookup when no parameter has any.
    mAllContinuous = true;
    bool duplicateName = false;
    for (int index = 0; index < parameterCount; ++index)
    {
        VP::ParameterInfo info{};
        // The defaults are set before the call, so a field the engine leaves alone describes a
        // continuous parameter from 0 to 1.
        info.mMinimum = 0.0f;
        info.mMaximum = 1.0f;
        info.mStepCount = 0;
        info.mDefault = 0.0f;
        info.mKind = 1;
        info.mDataSize = 0;
        int engineId = -1;
        // The index just counts through the parameters; the id by which the engine addresses each
        // one comes back in engineId and may differ from it.
        if (!inProcessor->GetParameterInfoWithId(static_cast<unsigned>(index), &engineId, &info))
        {
            CLog::Write("process", kLogError, "ERROR : Processor Parameters info can not be accessed for idx ", index);
            return false;
        }
        // The engine may have filled the whole array; without this terminator the string built
        // below could read past its end.
        info.mName[sizeof info.mName - 1] = '\0';
        if (info.mStepCount != 0)
            mAllContinuous = false;
        // Both tables use the shifted id: engine id 5 with an offset of 1000 is filed as 1005.
        const std::uint32_t id = static_cast<std::uint32_t>(engineId) + inParameterIdOffset;
        const std::string name(info.mName);
        // insert keeps the first id for a repeated name. The loop carries on, so each duplicate is
        // logged before the exception is thrown.
        if (!ioIds.insert({name, id}).second)
        {
            CLog::Write("process", kLogError, "Duplicate param name: ", name, ", idx: ", index, ", paramId:", id);
            duplicateName = true;
        }
        const auto [entry, inserted] = ioInfos.insert({id, info});
        if (!inserted)
        {
            // A repeated id is not fatal: the later description replaces the earlier one, and both
            // names still lead to that id.
            entry.value() = info;
            CLog::Write("process", kLogError, "Duplicate param id: ", id, " for param: ", name, ", idx: ", index);
        }
    }
    // Names are how descriptors find engine parameters: they must be unique.
    if (duplicateName)
        throw CException("[PluginHandler] Duplicate param name found in processor during initialisation",
                         "Vorlake::WrapperLib::PlugInHandler::Init", 186);
    // 6.
    if (parameterCount == 0)
        CLog::Write("process", kLogError, "Condition failed  => ", "inProcessor.GetInfo().mParameterNumber != 0", "\n",
                    "in file : ", LogFileBaseName(__FILE__), ":", __LINE__, "\n",
                    "ERROR : inProcessor.GetInfo().mParameterNumber empty !");
    // The host's form of the information; its version is the processing kind.
    mInfo = ConvertInfo(inProcessor, inLegacy);
    // One zeroed block per feedback channel.
    const std::size_t feedback = static_cast<std::size_t>(std::max(mInfo.mDataOutputStreamCount, 0));
    // The blocks are given the largest size at once, so a later change of block size needs no new
    // memory.
    mFeedbackBlocks.resize(feedback);
    for (auto& block : mFeedbackBlocks)
        block.resize(static_cast<std::size_t>(kMaxBlockSamples), 0.0f);
    mFeedbackPointers.resize(feedback);
    // The pointers are taken once all blocks have their final size, because resizing may move
    // their storage.
    for (std::size_t i = 0; i < feedback; ++i)
        mFeedbackPointers[i] = mFeedbackBlocks[i].data();
    // 9.
    if (mInfo.mInfoVersion >= 2)
        ioRebufferizer.Configure(mInfo, inParameterIdOffset);
    // 10.
    mInitialized = true;
    return true;
}

// The argument is ignored: there is one table, that of the handler's own processor.
const ParameterInfoTable& PlugInHandler::GetParameterInfos(std::uint32_t)
{
    return mParameterInfos;
}

bool PlugInHandler::Process(EngineProcessData& ioData)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    switch (mInfo.mInfoVersion)
    {
        // First-generation engines get the host's block as it comes, without any rebuffering.
        case 0:
        case 1:
            return mProcessor->Process(static_cast<VP::VorlakeProcessData*>(&ioData));
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return ProcessRebufferized(mRebufferizer, *mProcessor, ioData);
        default:
            return false;
    }
}

// Handles one host block for engines of kind 2 and up: it delivers the data messages, lets the
// rebufferizer run the engine, then gathers the engine's messages and MIDI. The output is gathered
// even when processing reports failure, and that result is what gets returned.
bool PlugInHandler::ProcessRebufferized(Rebufferizer& ioRebufferizer, VP::IProcessor& ioProcessor,
                                        EngineProcessData& ioData)
{
    const std::optional<std::int32_t> standalone = ioRebufferizer.GetStandaloneBufferSize();
    // A fixed size has to match exactly: with 512 set, a block of 256 samples is refused before
    // the engine sees anything.
    if (standalone && ioData.mSampleCount != *standalone)
    {
        CLog::Write("process", kLogError, "Standalone error: called setUpProcessing with a buffer size of ",
                    *standalone, ", but called process with a buffer size of ", ioData.mSampleCount, ".");
        return false;
    }
    const std::uint32_t offset = ioRebufferizer.GetParameterIdOffset();
    // Data messages are delivered once, ahead of the whole host block, whereas parameter changes
    // are applied in RunEngineBlock for each engine block.
    if (ioData.mDataMessages != nullptr)
        for (std::uint32_t i = 0; i < ioData.mDataMessageCount; ++i)
        {
            const DataMessage& message = ioData.mDataMessages[i];
            // Messages below the offset are meant for another processor and are skipped;
            // subtracting would wrap the id.
            if (message.mId < offset)
                continue;
            const int size = static_cast<int>(message.mSize);
            ioProcessor.SetData(static_cast<int>(message.mId - offset), message.mBuffer, &size);
        }

    // The casts are made once per host block and then shared by all engine blocks run from it.
    BlockContext context{&ioProcessor,
                         dynamic_cast<VP::IProcessor_V2*>(&ioProcessor),
                         dynamic_cast<VP::IProcessor_V3*>(&ioProcessor),
                         dynamic_cast<VP::IProcessor_V4*>(&ioProcessor),
                         dynamic_cast<VP::IProcessor_V6*>(&ioProcessor),
                         dynamic_cast<VP::IProcessor_V8*>(&ioProcessor),
                         offset,
                         ioRebufferizer.GetInfo().mInfoVersion};
    const bool result = ioRebufferizer.Process(ioData, GetCurrentEngineValue, RunEngineBlock, &context);

    // Unless the engine says its process record carries its MIDI output, the
    // host gets only what GetOutputMidiEvents hands out: the record's list
    // (and whatever the host left in its own) is not the engine's output. An
    // engine without that call (kind 2) then delivers no MIDI at all.
    const bool midiFromRecord = ioRebufferizer.GetInfo().mMidiOutputInProcessData != 0;
    if (!midiFromRecord)
        ioData.mOutputMidiEventCount = 0;

    if (context.mV3 != nullptr)
    {
        const VP::OutputDataBlock* messages = nullptr;
        int count = 0;
        if (context.mV3->GetOutputParameterChanges(&messages, &count))
        {
            // A negative count from the engine would turn into a huge unsigned number in the
            // conversions below.
            count = std::max(count, 0);
            if (offset == 0 || messages == nullptr)
            {
                // Without an offset no renaming is needed, and the engine's own array is handed
                // out without a copy. The pointer is good for as long as the engine keeps that
                // array.
                ioData.mEngineOutputMessages = messages;
                ioData.mEngineOutputMessageCount = static_cast<std::uint32_t>(count);
            }
            else
            {
                // The engine's array stays untouched and renamed copies go out:
                // renamed in place, an array the engine does not refill would
                // get the offset added again on every host block. The copies
                // live in a store made before processing starts: grown here to
                // whatever count the engine names, a damaged count would make
                // the audio thread allocate without bound until the host runs
                // out of memory. What does not fit is lost with a line saying
                // how many (the slot forwards at most 512 a block in any case).
                VP::OutputDataBlock* renamed = ioRebufferizer.OffsetMessageStorage();
                // If the store held 512 entries and the engine named 600, the first 512 would be
                // copied and 88 reported as lost.
                const std::uint32_t copied =
                    std::min(static_cast<std::uint32_t>(count), ioRebufferizer.OffsetMessageCapacity());
                if (copied < static_cast<std::uint32_t>(count))
                    CLog::Write("process", kLogError, "Failed to rename output messages from engine, store is full. ",
                                static_cast<std::uint32_t>(count) - copied, " messages lost.");
                for (std::uint32_t i = 0; i < copied; ++i)
                {
                    renamed[i] = messages[i];
                    renamed[i].mIndex = static_cast<int>(static_cast<std::uint32_t>(renamed[i].mIndex) + offset);
                }
                ioData.mEngineOutputMessages = renamed;
                ioData.mEngineOutputMessageCount = copied;
            }
        }

        if (!midiFromRecord)
        {
            const VP::VorlakeMIDIPacket* events = nullptr;
            int eventCount = 0;
            // The events are appended one by one to the host's list, whose count was set to 0
            // above. If the host supplied no list, they are dropped without a message.
            if (context.mV3->GetOutputMidiEvents(&events, &eventCount) && ioData.mOutputMidiEvents != nullptr &&
                events != nullptr)
                for (int i = 0; i < eventCount; ++i)
                {
                    if (ioData.mOutputMidiEventCount >= kMaxMidiEvents)
                    {
                        CLog::Write("", kLogError, "Failed to push Midi Output from engine, queue is full. ",
                                    eventCount - i, " packets lost.");
                        break;
                    }
                    ioData.mOutputMidiEvents[ioData.mOutputMidiEventCount++] = events[i];
                }
        }
    }
    return result;
}

bool PlugInHandler::ProcessPreProcessor(EngineProcessData&)
{
    // This handler has no pre-processor, so there is nothing to run.
    return false;
}

// Fixes the block size first and the sample rate last. If the block size is rejected, the engine
// is not given the new rate. Init must have succeeded before.
bool PlugInHandler::SetUpProcessing(const float* inSampleRate)
{
    if (!mInitialized || mProcessor == nullptr || inSampleRate == nullptr)
    {
        CLog::Write("init", kLogError, "PlugInHandler : audio engine not yet initialized");
        return false;
    }
    const int kind = mInfo.mInfoVersion;
    if (kind >= 2)
    {
        // The block-size call is the third generation's: asked of an engine of
        // the second, it would call an entry its table does not have (a
        // crash), so such an engine keeps the block size of its info.
        auto* v3 = dynamic_cast<VP::IProcessor_V3*>(mProcessor.get());
        // A third-generation engine may choose its block size according to the sample rate, so it
        // is asked again at every set-up.
        const int blockSize = v3 != nullptr ? v3->GetBlockSize(*inSampleRate) : mInfo.mBlockSize;
        // From kind 4 on, the chosen size is also written to the host's info and to the engine's
        // record. For kinds 2 and 3 it goes to the rebufferizer alone.
        if (kind >= 4)
        {
            mInfo.mBlockSize = blockSize;
            PublishInfoToEngine(kind);
        }
        // The largest size that passes is kMaxBlockSamples - 1.
        if (blockSize >= kMaxBlockSamples)
        {
            CLog::Write("process", kLogError, "New buffer size (", blockSize, ") is bigger than max allowed (",
                        kMaxBlockSamples, ")");
            return false;
        }
        if (blockSize < 1)
        {
            // A block of no samples would never advance the engine.
            CLog::Write("process", kLogError, "New buffer size (", blockSize, ") is not valid");
            return false;
        }
        mRebufferizer.SetBlockSize(blockSize);
        CLog::Write("process", kLogNotice, "Changed rebufferized buffer size to ", blockSize, " samples");
    }
    CLog::Write("process", kLogNotice, "SetUpProcessing to audio engine, samplerate=", *inSampleRate);
    return mProcessor->SetSampleRate(inSampleRate);
}

// Counterpart of ConvertInfo: it writes the host's info back into the record of the engine's
// generation.
void PlugInHandler::PublishInfoToEngine(int inKind)
{
    // The engine reads its block size (latency, GetInfo) from its own record.
    const auto intoRecord = [this](auto& ioRecord) {
        // One generic lambda serves the fourth and fifth generation, whose records are different
        // types with the same field names.
        ioRecord.mParameterNumber = mInfo.mParameterNumber;
        ioRecord.mOutputChannelCount = mInfo.mOutputChannelCount;
        ioRecord.mInputChannelCount = mInfo.mInputChannelCount;
        ioRecord.mDataOutputStreamCount = mInfo.mDataOutputStreamCount;
        ioRecord.mBlockSize = mInfo.mBlockSize;
        ioRecord.mInfoVersion = mInfo.mInfoVersion;
        ioRecord.mExtensionV4 = mInfo.mAuxInputCount;
    };
    if (inKind == 4)
    {
        if (auto* v4 = dynamic_cast<VP::IProcessor_V4*>(mProcessor.get()))
            intoRecord(v4->mInfoV4);
    }
    else if (inKind == 5)
    {
        if (auto* v5 = dynamic_cast<VP::IProcessor_V5*>(mProcessor.get()))
        {
            intoRecord(v5->mInfoV5);
            // The MIDI output flag exists from the fifth generation on, so it is written outside
            // the shared lambda.
            v5->mInfoV5.mExtensionV5 = mInfo.mMidiOutputInProcessData;
        }
    }
    else if (auto* v6 = dynamic_cast<VP::IProcessor_V6*>(mProcessor.get()); v6 != nullptr && v6->mInfoV6 != nullptr)
        CopyInfoV6(mInfo, inKind == 9, *v6->mInfoV6);
}

// The size set here is enforced by ProcessRebufferized, which refuses any host block of a
// different length; an empty value lifts that check.
bool PlugInHandler::SetStandaloneBufferSize(std::optional<std::int32_t> inSize)
{
    return mRebufferizer.SetStandaloneBufferSize(inSize);
}

bool PlugInHandler::Terminate()
{
    if (!mInitialized)
    {
        CLog::Write("process", kLogError, "ERROR : Handler is not initialized, always call initialize first");
        return false;
    }
    // If the engine refuses to stop, tables and flag stay as they are, so the handler still counts
    // as initialized and the destructor will try once more.
    if (mProcessor != nullptr && !mProcessor->Terminate())
        return false;
    // From here on, FindParameterId finds no name until Init fills the tables again.
    mParameterIds.clear();
    mParameterInfos.clear();
    mInitialized = false;
    return true;
}

// False means that the handler is not ready or the engine refused. In the first case outValue is
// left untouched, so callers should set it beforehand.
bool PlugInHandler::GetParameterValue(std::uint32_t inEngineId, float* outValue)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->GetParameterValue(inEngineId, outValue);
}

// The id goes to the engine unchanged, so the caller passes the engine's own id, without an
// offset.
bool PlugInHandler::SetData(std::uint32_t inDataId, const void* inData, const std::int32_t* inSize)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->SetData(static_cast<int>(inDataId), inData, inSize);
}

bool PlugInHandler::GetData(std::uint32_t inDataId, void* outBuffer, std::uint32_t* ioSize)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    return mProcessor->GetData(inDataId, outBuffer, ioSize);
}

const Info_V6& PlugInHandler::GetInfo() const
{
    return mInfo;
}

bool PlugInHandler::IsPreProcessorParameter(std::uint32_t) const
{
    return false;
}

// The result does not tell whether the value was set: it is true when the id is a transition
// trigger, and false for other ids or while the handler is not initialized.
bool PlugInHandler::SendParameterChange(const ParameterChange& inChange)
{
    if (!mInitialized || mProcessor == nullptr)
        return false;
    mProcessor->SetParameterValue(static_cast<std::uint32_t>(inChange.mId), inChange.mValue);
    return IsTransitionTrigger(static_cast<std::uint32_t>(inChange.mId));
}

std::optional<std::uint32_t> PlugInHandler::FindPreProcessorParameterId(const std::string&) const
{
    // With this empty answer, BindParameters addresses its loading marker to the main engine
    // alone.
    return {};
}

// InitBindingParamId calls this for a parameter that both engines share. Pairing the same
// pre-processor id again replaces the earlier partner.
void PlugInHandler::SetSharedParameter(std::uint32_t inPreProcessorId, std::uint32_t inProcessorId)
{
    mSharedParameters[inPreProcessorId] = inProcessorId;
}

bool PlugInHandler::IsPreProcessorActive() const
{
    return false;
}

std::uint32_t PlugInHandler::GetPreProcessorValueCount(std::uint32_t) const
{
    return 0;
}

void PlugInHandler::SetPreProcessorHandler(PrePlugInHandler*) {}

void PlugInHandler::ActivatePreProcessor(bool) {}

void PlugInHandler::AddPreProcessorTransitionParameter(std::uint32_t) {}

void PlugInHandler::AddTransitionTrigger(std::uint32_t inParameterId)
{
    // Adding an id twice changes nothing; SendParameterChange consults this set through
    // IsTransitionTrigger.
    mTransitionTriggers.insert(inParameterId);
}

const SharedParameterMap& PlugInHandler::GetSharedParameters() const
{
    return mSharedParameters;
}

// The match is by exact name, and the id found includes the offset given to Init. An empty result
// makes the binding report the parameter as missing.
std::optional<std::uint32_t> PlugInHandler::FindParameterId(const std::string& inName) const
{
    const auto it = mParameterIds.find(inName);
    if (it == mParameterIds.end())
        return {};
    return it->second;
}

// Gives the step count of a parameter. 0 stands for a continuous parameter and also for an unknown
// id, so the caller cannot tell the two apart.
std::uint32_t PlugInHandler::GetParameterValueCount(std::uint32_t inParameterId) const
{
    if (mAllContinuous)
        return 0;
    const auto it = mParameterInfos.find(inParameterId);
    if (it == mParameterInfos.end())
        return 0;
    return static_cast<std::uint32_t>(it->second.mStepCount);
}

bool PlugInHandler::IsTransitionTrigger(std::uint32_t inParameterId) const
{
    return mTransitionTriggers.find(inParameterId) != mTransitionTriggers.end();
}

VP::IProcessor_V7* PlugInHandler::BackgroundLoader() const
{
    // Asynchronous loading belongs to engine generations from 7 on.
    if (mInfo.mInfoVersion < 7)
        return nullptr;
    // The cast gives null when the class lacks the seventh generation, so callers have to check
    // the pointer.
    return dynamic_cast<VP::IProcessor_V7*>(mProcessor.get());
}

// Compares the engine's loading state with that of the previous poll and acts on a change. The
// first poll that sees loading stores the start time, later ones just return true, and the first
// that sees it finished logs the duration. The measured time therefore runs from poll to poll, not
// from the engine's actual start and end.
bool PlugInHandler::PollAsyncLoading()
{
    if (mInfo.mInfoVersion < 7)
        return false;
    VP::IProcessor_V7* v7 = BackgroundLoader();
    const bool loading = v7 != nullptr && v7->IsLoadingAsync();
    if (loading == mAsyncLoading)
        return loading;
    // A steady clock is not affected when the system time is changed during a load. It is read
    // only when the state has changed.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    mAsyncLoading = loading;
    if (loading)
    {
        mAsyncLoadStart = now;
        return true;
    }
    // Whole milliseconds, rounded down: 2,700,000 ns are reported as 2 ms.
    const std::int64_t duration = (now - mAsyncLoadStart) / 1000000;
    CLog::Write("timing", kLogNotice, mName, ": async load duration: ", duration, " ms.");
    if (mPerformanceManager != nullptr)
        mPerformanceManager->SetNamedDataPoint((mName + ": async load duration").c_str(), "ms",
                                               static_cast<float>(duration));
    return false;
}

// False covers both an engine without asynchronous loading and a step that itself returned false.
bool PlugInHandler::StepAsyncLoading()
{
    VP::IProcessor_V7* v7 = BackgroundLoader();
    return v7 != nullptr && v7->StepAsyncLoading();
}

} // namespace Vorlake::WrapperLib
