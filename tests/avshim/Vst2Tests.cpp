// The VST 2 fake host over the recording VST 2 instrument loaded in this
// process: the time info it hands out, MIDI both ways, the version text, the
// editor's deferred first size, the state sizes, bounded texts and the host
// strings answered before any instance.
#include "Avshim_Describe.h"
#include "Avshim_Parameters.h"
#include "LogLevelScope.h"
#include "basictools/Log.h"
#include "platform/aax/probe/ProbeHost.h"
#include "platform/aax/probe/ProbeRender.h"
#include "vst2/CFakeHostVST2.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using avshimtest::LogLevelScope;

namespace
{
// What the recording plug-in keeps (its Record, in the same order).
struct Record
{
    int mBlocks;
    VstInt32 mLastFlags;
    double mLastTempo;
    int mEvents;
    unsigned char mLastMidi[4];
    VstInt32 mLastEventFlags;
    int mIdles;
    int mEditOpens;
    int mEditCloses;
    VstIntPtr mLastSetChunkSize;
    std::vector<int> mOpcodes;
};

void* Module()
{
    // Kept mapped: the fake host frees it, the tests read its record after.
    static void* const handle = ::dlopen(RECORDING_VST2, RTLD_NOW | RTLD_NODELETE);
    return handle;
}

const Record& Recorded()
{
    using Get = const void* (*)();
    return *static_cast<const Record*>(reinterpret_cast<Get>(::dlsym(Module(), "KyvRecordingVst2Record"))());
}

void ResetRecord()
{
    using Reset = void (*)();
    reinterpret_cast<Reset>(::dlsym(Module(), "KyvRecordingVst2Reset"))();
}

class Node final : public AAX_IMIDINode
{
public:
    AAX_ITransport* mTransport = nullptr;
    AAX_CMidiStream mStream;
    std::vector<AAX_CMidiPacket> mIn;
    std::vector<AAX_CMidiPacket> mPosted;
    AAX_CMidiStream* GetNodeBuffer() override
    {
        mStream.mBufferSize = static_cast<std::uint32_t>(mIn.size());
        mStream.mBuffer = mIn.data();
        return &mStream;
    }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket* inPacket) override
    {
        mPosted.push_back(*inPacket);
        return AAX_SUCCESS;
    }
    AAX_ITransport* GetTransport() override { return mTransport; }
};

class Container final : public AAX_IViewContainer
{
public:
    std::vector<std::pair<float, float>> mSizes;
    std::int32_t GetType() override { return kType_X11Window; }
    void* GetPtr() override { return reinterpret_cast<void*>(0x1234); }
    AAX_Result SetViewSize(const AAX_Point& inSize) override
    {
        mSizes.emplace_back(inSize.horz, inSize.vert);
        return AAX_SUCCESS;
    }
    AAX_Result GetModifiers(std::uint32_t* outModifiers) override
    {
        *outModifiers = 0;
        return AAX_SUCCESS;
    }
    AAX_Result HandleParameterMouseDown(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseDrag(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
    AAX_Result HandleParameterMouseUp(AAX_CParamID, std::uint32_t) override { return AAX_SUCCESS; }
};

// One shell instance over the recording VST 2 plug-in, and its context.
class Vst2Session
{
public:
    Vst2Session() : mController(48000.0f, AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo)
    {
        Module();
        ResetRecord();
        mParameters = new Avshim_Parameters([](Avshim_Parameters& inOwner) {
            auto host = std::make_unique<CFakeHostVST2>(&inOwner, RECORDING_VST2);
            host->Init();
            return host;
        });
        mController.SetEffectParameters(mParameters);
        mParameters->Initialize(&mController);
        mController.Pump();
        for (int c = 0; c < 2; ++c)
        {
            mOut[c].assign(64, 0.0f);
            mOutputs[c] = mOut[c].data();
        }
        mTransport.SetPlaying(false);
        mTransport.SetSample(48000);
        mTransportNode.mTransport = &mTransport;
        mContext.mSampleRate = &mRate;
        mContext.mMidiInput = &mInput;
        mContext.mMidiOutput = &mOutput;
        mContext.mTransportNode = &mTransportNode;
        mContext.mOutputs = mOutputs;
        mContext.mBufferLength = &mLength;
    }
    ~Vst2Session() { mParameters->Release(); }
    CFakeHostVST2& Host() { return *static_cast<CFakeHostVST2*>(mParameters->GetFakeHost()); }
    Avshim_Parameters& Parameters() { return *mParameters; }
    void Process() { Host().Process(&mContext); }

    // 90 beats per minute, one second in: 1.5 quarter notes.
    AaxProbe::Transport mTransport{90.0, 48000.0f};
    Node mInput, mOutput, mTransportNode;

private:
    AaxProbe::Controller mController;
    Avshim_Parameters* mParameters = nullptr;
    float mRate = 48000.0f;
    std::int32_t mLength = 64;
    std::vector<float> mOut[2];
    float* mOutputs[2] = {};
    Avshim_AlgorithmContext mContext{};
};
} // namespace

TEST(AvshimVst2, TheHostStringsAndVersionAreAnsweredBeforeAnyInstance)
{
    EXPECT_EQ(CFakeHostVST2::staticHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2400);
    for (VstInt32 opcode : {audioMasterGetVendorString, audioMasterGetProductString})
    {
        char text[64];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(CFakeHostVST2::staticHostCallback(nullptr, opcode, 0, 0, text, 0), 1);
        EXPECT_STREQ(text, "Vorlake AAX Wrapper");
    }
    EXPECT_EQ(CFakeHostVST2::staticHostCallback(nullptr, audioMasterAutomate, 0, 0, nullptr, 0), 0);
}

TEST(AvshimVst2, InitOpensResumesAndSelectsTheFirstProgram)
{
    Vst2Session session;
    // Init (logging off): open, resume, program 0; then the set-up of the
    // effect parameters: suspend, the AAX rate, resume. The parameter names
    // read in between are left out.
    const std::vector<int> expected = {effOpen,         effMainsChanged,  effSetProgram,
                                       effMainsChanged, effSetSampleRate, effMainsChanged};
    const std::vector<int>& opcodes = Recorded().mOpcodes;
    ASSERT_GE(opcodes.size(), expected.size());
    std::vector<int> sent;
    for (int opcode : opcodes)
        if (opcode != effGetParamName)
            sent.push_back(opcode);
    sent.resize(std::min(sent.size(), expected.size()));
    EXPECT_EQ(sent, expected);
}

// The check sequence asks each parameter's name, label and display in this
// order: a plug-in answering them from one shared state gives the texts the
// line shows. They were arguments of one call, asked in the compiler's order.
TEST(AvshimVst2, TheCheckSequenceAsksEachParametersTextsInOrder)
{
    LogLevelScope bundle("bundle", kLogDebug);
    Vst2Session session;
    std::vector<int> asked;
    for (int opcode : Recorded().mOpcodes)
        if (opcode == effGetParamName || opcode == effGetParamLabel || opcode == effGetParamDisplay)
            asked.push_back(opcode);
    // Then the names the AAX parameters are made with.
    const std::vector<int> expected = {effGetParamName, effGetParamLabel, effGetParamDisplay,
                                       effGetParamName, effGetParamLabel, effGetParamDisplay};
    ASSERT_GE(asked.size(), expected.size());
    asked.resize(expected.size());
    EXPECT_EQ(asked, expected);
}

TEST(AvshimVst2, TheVersionTextHasTheVendorVersionsBytes)
{
    const std::pair<VstInt32, const char*> cases[] = {
        {0, ""}, {5, "V5"}, {0x0100, "V1.0"}, {0x010203, "V1.2.3"}, {0x01020304, "V1.2.3.4"}};
    for (const auto& [version, text] : cases)
        EXPECT_EQ(CFakeHostVST2::VersionText(version), text) << version;
    Vst2Session session;
    EXPECT_EQ(session.Host().GetVersion(), "V1.2.3");
    EXPECT_EQ(session.Host().GetVendor(), "Vorlake");
    EXPECT_EQ(session.Host().GetUniqueID(), static_cast<std::int32_t>(AAX_FourCC("Kyv1")));
}

TEST(AvshimVst2, TheTimeInfoFollowsTheAaxTransport)
{
    Vst2Session session;
    session.Process();
    EXPECT_EQ(Recorded().mLastFlags, 0x2600);
    session.mTransport.SetPlaying(true);
    session.Process();
    EXPECT_EQ(Recorded().mLastFlags, 0x2602);
    const VstTimeInfo& time = session.Host().TimeInfo();
    EXPECT_DOUBLE_EQ(time.tempo, 90.0);
    EXPECT_DOUBLE_EQ(time.ppqPos, 1.5);
    EXPECT_DOUBLE_EQ(time.samplePos, 48000.0);
    EXPECT_DOUBLE_EQ(time.sampleRate, 48000.0);
    EXPECT_EQ(time.timeSigNumerator, 4);
    EXPECT_EQ(time.timeSigDenominator, 4);
}

TEST(AvshimVst2, MidiGoesInOnePacketAtATimeAndComesOutAsPackets)
{
    Vst2Session session;
    // Sent before any block: no context to post on.
    VstMidiEvent early{};
    early.byteSize = 3;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&early);
    EXPECT_EQ(session.Host().HostCallback(audioMasterProcessEvents, 0, 0, &events, 0), 0);
    EXPECT_TRUE(session.mOutput.mPosted.empty());

    session.mInput.mIn = {{3, 3, {0x90, 60, 100, 0}, true}, {9, 3, {0x80, 60, 0, 0}, false}};
    session.Process();
    EXPECT_EQ(Recorded().mEvents, 2);
    EXPECT_EQ(Recorded().mLastMidi[0], 0x80);
    EXPECT_EQ(Recorded().mLastEventFlags, 0);
    // The plug-in's event of byteSize 32 is a packet of 4 bytes on the output node.
    ASSERT_EQ(session.mOutput.mPosted.size(), 1u);
    const AAX_CMidiPacket& packet = session.mOutput.mPosted[0];
    EXPECT_EQ(packet.mLength, 4u);
    EXPECT_EQ(packet.mTimestamp, 7u);
    EXPECT_EQ(packet.mData[0], 0x90);
    EXPECT_EQ(packet.mData[1], 64);
    EXPECT_FALSE(packet.mIsImmediate);
}

TEST(AvshimVst2, TheFirstWakeUpGivesTheAaxViewTheEditorsSizeOnce)
{
    Vst2Session session;
    Container container;
    session.Host().CreateGUI(&container);
    EXPECT_EQ(Recorded().mEditOpens, 1);
    for (int i = 0; i < 3; ++i)
        session.Host().TimerWakeup();
    EXPECT_EQ(Recorded().mIdles, 3);
    ASSERT_EQ(container.mSizes.size(), 1u);
    EXPECT_EQ(container.mSizes[0], std::make_pair(300.0f, 200.0f));
    float width = -1.0f, height = -1.0f;
    session.Host().GetViewSize(width, height);
    EXPECT_EQ(width, 300.0f);
    EXPECT_EQ(height, 200.0f);
    // A resize the plug-in asks for; none of zero size.
    EXPECT_EQ(session.Host().HostCallback(audioMasterSizeWindow, 400, 250, nullptr, 0), 1);
    EXPECT_EQ(session.Host().HostCallback(audioMasterSizeWindow, 0, 250, nullptr, 0), 1);
    ASSERT_EQ(container.mSizes.size(), 2u);
    EXPECT_EQ(container.mSizes[1], std::make_pair(400.0f, 250.0f));
    session.Host().CloseGUI();
    EXPECT_EQ(Recorded().mEditCloses, 1);
    session.Host().TimerWakeup();
    EXPECT_EQ(container.mSizes.size(), 2u);
}

TEST(AvshimVst2, TheStateIsTheChunkWith60BytesCountedAround)
{
    ::setenv("KYV_RECORDING_VST2_CHUNK", "100", 1);
    Vst2Session session;
    std::uint32_t size = 0;
    EXPECT_EQ(session.Parameters().GetChunkSize(AAX_FourCC("Kyv1"), &size), AAX_SUCCESS);
    EXPECT_EQ(size, 160u);
    std::vector<unsigned char> chunk(size, 0);
    reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())->fSize = static_cast<std::int32_t>(size);
    EXPECT_EQ(session.Parameters().GetChunk(AAX_FourCC("Kyv1"), reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())),
              AAX_SUCCESS);
    ::unsetenv("KYV_RECORDING_VST2_CHUNK");
    EXPECT_EQ(chunk[kAAX_ChunkHeaderSize], 'c');
    EXPECT_EQ(chunk[kAAX_ChunkHeaderSize + 99], 'c');
    EXPECT_EQ(session.Parameters().SetChunk(AAX_FourCC("Kyv1"), reinterpret_cast<AAX_SPlugInChunk*>(chunk.data())),
              AAX_SUCCESS);
    EXPECT_EQ(Recorded().mLastSetChunkSize, 100);
    // Below an empty state: nothing reaches the plug-in.
    std::vector<unsigned char> small(64, 0);
    EXPECT_FALSE(session.Host().SetState(59, small.data()));
    EXPECT_EQ(Recorded().mLastSetChunkSize, 100);
}

// A chunk the host cannot take (a negative length, or bytes that are not
// there) is a failure, never an empty state the host would save in its
// project as the plug-in's.
TEST(AvshimVst2, AChunkTheHostCannotTakeIsAFailureNotAnEmptyState)
{
    for (const char* chunk : {"-1", "16 null"})
    {
        Vst2Session session;
        LogLevelScope level("fakehost", kLogError);
        std::uint32_t size = 0;
        ASSERT_EQ(session.Parameters().GetChunkSize(AAX_FourCC("Kyv1"), &size), AAX_SUCCESS) << chunk;
        std::vector<unsigned char> record(size, 0x5A);
        auto* saved = reinterpret_cast<AAX_SPlugInChunk*>(record.data());
        saved->fSize = static_cast<std::int32_t>(size);
        ::setenv("KYV_RECORDING_VST2_CHUNK", chunk, 1);
        const AAX_Result written = session.Parameters().GetChunk(AAX_FourCC("Kyv1"), saved);
        std::uint32_t told = 7;
        const AAX_Result sized = session.Parameters().GetChunkSize(AAX_FourCC("Kyv1"), &told);
        ::unsetenv("KYV_RECORDING_VST2_CHUNK");
        EXPECT_EQ(written, AAX_ERROR_PLUGIN_FAILED) << chunk;
        EXPECT_EQ(saved->fSize, static_cast<std::int32_t>(size)) << chunk;
        EXPECT_EQ(record[kAAX_ChunkHeaderSize], 0x5A) << chunk << ": nothing is written";
        EXPECT_EQ(sized, AAX_ERROR_PLUGIN_FAILED) << chunk;
        EXPECT_EQ(told, 0u) << chunk;
        EXPECT_TRUE(level.mLog.Contains("GetState: the plug-in's chunk of ")) << chunk << "\n" << level.mLog.All();
    }
}

TEST(AvshimVst2, AVendorStringWithoutItsZeroStaysInsideItsBuffer)
{
    ::setenv("KYV_RECORDING_VST2_LONG_VENDOR", "1", 1);
    Vst2Session session;
    const std::string vendor = session.Host().GetVendor();
    ::unsetenv("KYV_RECORDING_VST2_LONG_VENDOR");
    EXPECT_EQ(vendor, std::string(256, 'v'));
}

TEST(AvshimVst2, ParametersArePublishedAndAutomationReachesTheHost)
{
    Vst2Session session;
    std::int32_t count = 0;
    session.Parameters().GetNumberOfParameters(&count);
    EXPECT_EQ(count, 3);
    std::string name;
    session.Parameters().GetParameterName("1", &name);
    EXPECT_EQ(name, "Beta");
    EXPECT_EQ(session.Host().HostCallback(audioMasterAutomate, 0, 0, nullptr, 0.75f), 0);
    double value = -1.0;
    session.Parameters().GetParameterNormalizedValue("0", &value);
    // The request waits for the host's answer.
    EXPECT_DOUBLE_EQ(value, 0.25);
}

// A change of an index the effect does not have never reaches it: the
// plug-in would index its parameter array with it.
TEST(AvshimVst2, AChangeOfAnIndexTheEffectLacksNeverReachesIt)
{
    Vst2Session session;
    const auto value = [&session](std::int32_t inIndex) {
        std::string name;
        float current = -1.0f;
        bool automatable = false;
        session.Host().GetParameterInfo(inIndex, name, current, automatable);
        return current;
    };
    for (const std::uint32_t id : {2u, 0x80000000u, 0xFFFFFFFFu})
    {
        session.Host().AddInputChangeForProcessing(id, 0.875);
        EXPECT_FLOAT_EQ(value(0), 0.25f) << id;
        EXPECT_FLOAT_EQ(value(1), 0.5f) << id;
    }
    session.Host().AddInputChangeForProcessing(1, 0.875);
    EXPECT_FLOAT_EQ(value(1), 0.875f);
}

TEST(AvshimVst2, AnIndexOutsideTheParametersIsAnAssertionThatThrowsWhenTheLogAsksForIt)
{
    Vst2Session session;
    std::string name = "kept";
    float value = 2.0f;
    bool automatable = false;
    CLog* log = CLog::GetInstance();
    const int level = log->GetCategoryLevel("fakehost");
    struct Restore
    {
        CLog* mLog;
        int mLevel;
        ~Restore()
        {
            mLog->SetCategoryLevel("fakehost", mLevel);
            mLog->SetLogInRelease(false, false);
        }
    } restore{log, level};
    log->SetLogInRelease(true, false);
    // Logged only: the answer is false and the outputs stay.
    log->SetCategoryLevel("fakehost", kLogError);
    EXPECT_FALSE(session.Host().GetParameterInfo(3, name, value, automatable));
    EXPECT_EQ(name, "kept");
    EXPECT_FLOAT_EQ(value, 2.0f);
    // Failed assertions turned into exceptions: the check's text leaves the call.
    log->SetCategoryLevel("fakehost", kLogExcept);
    try
    {
        session.Host().GetParameterInfo(-1, name, value, automatable);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "0<=inID && inID<GetParameterCount()");
    }
    // An index in range answers as before.
    EXPECT_TRUE(session.Host().GetParameterInfo(1, name, value, automatable));
    EXPECT_EQ(name, "Beta");
}

TEST(AvshimVst2, AnEditorWithoutARectangleIsACheckAndItsSizeWaits)
{
    Vst2Session session;
    Container container;
    avshimtest::LogLevelScope gui("gui", kLogError);
    ::setenv("KYV_RECORDING_VST2_NO_RECT", "1", 1);
    session.Host().CreateGUI(&container);
    // Logged only: nothing is applied, and the size stays to be passed on.
    session.Host().TimerWakeup();
    float width = -1.0f, height = -1.0f;
    session.Host().GetViewSize(width, height);
    EXPECT_EQ(width, -1.0f);
    EXPECT_TRUE(container.mSizes.empty());
    EXPECT_TRUE(gui.mLog.Contains("assert fail  => eRect != 0\nat file : CFakeHostVST2.cpp:")) << gui.mLog.All();
    ::unsetenv("KYV_RECORDING_VST2_NO_RECT");
    session.Host().TimerWakeup();
    ASSERT_EQ(container.mSizes.size(), 1u);
    EXPECT_EQ(container.mSizes[0], std::make_pair(300.0f, 200.0f));

    // Failed checks turned into exceptions: the check's text leaves the call.
    ::setenv("KYV_RECORDING_VST2_NO_RECT", "1", 1);
    gui.Set(kLogExcept);
    try
    {
        session.Host().GetViewSize(width, height);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "eRect != 0");
    }
    ::unsetenv("KYV_RECORDING_VST2_NO_RECT");

    // The close line has the place in the file and no function name.
    gui.Set(kLogInfo);
    session.Host().CloseGUI();
    const std::string all = gui.mLog.All();
    const std::size_t close = all.find(" HOST> Close editor...");
    ASSERT_NE(close, std::string::npos) << all;
    const std::size_t file = all.rfind("CFakeHostVST2.cpp:", close);
    ASSERT_NE(file, std::string::npos) << all;
    const std::string line = all.substr(file + 18, close - file - 18);
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << "only the line number between: " << line;
    EXPECT_EQ(Recorded().mEditCloses, 1);
}
