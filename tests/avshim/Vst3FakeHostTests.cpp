// The VST 3 fake host over the recording plug-in in this process: the
// musical time it gives each block (the tick of the block's own sample while
// the transport plays), a parameter whose id is not its index (a failed check
// logged in "fakehost" that throws when the log asks for it), the debug lines
// of a state saved and restored, the lines of a module that does not load,
// and the line of a controller point.
#include "LogLevelScope.h"
#include "RecordingSession.h"
#include "platform/aax/probe/ProbeRender.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using avshimtest::RecordingSession;

namespace
{
using avshimtest::LogLevelScope;
using avshimtest::RecordingLog;
using avshimtest::ScopedSwitch;

// A timeline whose current tick stays at seven quarter notes while the tick
// of a sample is the probe's (one quarter note per second at 60 BPM).
class SplitTransport final : public AaxProbe::Transport
{
public:
    SplitTransport() : Transport(60.0, 48000.0f) {}
    AAX_Result GetCurrentTickPosition(std::int64_t* outTicks) const override
    {
        *outTicks = 7 * 960000;
        return AAX_SUCCESS;
    }
};

class TransportNode final : public AAX_IMIDINode
{
public:
    AAX_CMidiStream* GetNodeBuffer() override { return &mStream; }
    AAX_Result PostMIDIPacket(AAX_CMidiPacket*) override { return AAX_SUCCESS; }
    AAX_ITransport* GetTransport() override { return &mTransport; }
    SplitTransport mTransport;

private:
    AAX_CMidiStream mStream{};
};
} // namespace

TEST(AvshimVst3FakeHost, WhilePlayingABlockIsAtTheTickOfItsOwnSample)
{
    RecordingSession session;
    RecordingLog log("avshim_vst3_time");
    ScopedSwitch time("KYV_RECORDING_TIME");
    TransportNode node;
    session.SetTransportNode(&node);
    struct Case
    {
        bool mPlaying;
        std::int64_t mSample;
        const char* mLine;
    };
    // Stopped, the transport's current tick; playing, the tick of the
    // block's sample, wherever the current tick stands.
    const Case cases[] = {
        {false, 96000, "time 7 stopped"},
        {true, 96000, "time 2 playing"},
        {true, 24000, "time 0.5 playing"},
        {false, 24000, "time 7 stopped"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        log.Clear();
        node.mTransport.SetPlaying(c.mPlaying);
        node.mTransport.SetSample(c.mSample);
        session.Render(0);
        EXPECT_EQ(log.Lines("time "), std::vector<std::string>{c.mLine});
    }
}

TEST(AvshimVst3FakeHost, AParameterWhoseIdIsNotItsIndexFailsItsCheck)
{
    std::unique_ptr<RecordingSession> session;
    {
        ScopedSwitch odd("KYV_RECORDING_ODD_ID");
        session = std::make_unique<RecordingSession>();
    }
    IFakeHost& host = session->Host();
    ASSERT_EQ(host.GetParameterCount(), 11);
    LogLevelScope level("fakehost", kLogError);
    std::string name;
    float value = -1.0f;
    bool automatable = false;

    // Logged only: the parameter is still described.
    EXPECT_TRUE(host.GetParameterInfo(10, name, value, automatable));
    EXPECT_EQ(name, "Odd");
    EXPECT_TRUE(level.mLog.Contains("assert fail  => inParamIndex == (int)info.id")) << level.mLog.All();
    EXPECT_TRUE(
        level.mLog.Contains("Bad access to parameters info\n[LOG] ## inParamIndex = 10\n[LOG] ## info.id = 100"))
        << level.mLog.All();

    level.Set(kLogExcept);
    try
    {
        host.GetParameterInfo(10, name, value, automatable);
        ADD_FAILURE() << "no exception";
    }
    catch (const std::logic_error& inError)
    {
        EXPECT_STREQ(inError.what(), "inParamIndex == (int)info.id");
    }
    // An id equal to its index passes.
    EXPECT_TRUE(host.GetParameterInfo(3, name, value, automatable));
    EXPECT_EQ(name, "P3");
}

// After the plug-in said its values changed (as on a preset load), each host
// parameter takes the value of the plug-in's parameter at its index, also
// where that parameter's id is not the index; before, the id equal to the
// index was read, another parameter's value or none. The host's check of that
// parameter, thrown when the log asks, stays out of the plug-in's call.
TEST(AvshimVst3FakeHost, ChangedValuesReachTheHostByIndex)
{
    std::unique_ptr<RecordingSession> session;
    {
        ScopedSwitch odd("KYV_RECORDING_ODD_ID");
        session = std::make_unique<RecordingSession>();
    }
    CVST3Loader* loader = session->Host().Loader();
    ASSERT_NE(loader, nullptr);
    const std::pair<int, double> edits[] = {{3, 0.25}, {100, 0.5}};
    for (const auto& [id, value] : edits)
        session->Host().SetControllerParameter(static_cast<std::uint32_t>(id), value);
    for (const int level : {kLogError, kLogExcept})
    {
        SCOPED_TRACE(level);
        LogLevelScope checks("fakehost", level);
        Steinberg::tresult result = Steinberg::kResultFalse;
        EXPECT_NO_THROW(result = loader->restartComponent(Steinberg::Vst::kParamValuesChanged));
        EXPECT_EQ(result, Steinberg::kResultOk);
        session->Pump();
        double value = -1.0;
        session->Parameters().GetParameterNormalizedValue("3", &value);
        EXPECT_DOUBLE_EQ(value, 0.25);
        // At except level the check throws at the odd parameter: the walk ends there.
        if (level == kLogError)
        {
            session->Parameters().GetParameterNormalizedValue("10", &value);
            EXPECT_DOUBLE_EQ(value, 0.5);
        }
    }
}

TEST(AvshimVst3FakeHost, StateCallsNameTheirDataAtDebugLevel)
{
    RecordingSession session;
    LogLevelScope level("fakehost", kLogDebug);
    std::int32_t size = 0;
    session.Host().GetState(size, nullptr);
    ASSERT_GT(size, 0);
    std::vector<unsigned char> block(static_cast<std::size_t>(size));
    session.Host().GetState(size, block.data());
    EXPECT_TRUE(session.Host().SetState(static_cast<std::uint32_t>(block.size()), block.data()));
    const auto pointer = [](const void* inData) {
        std::ostringstream text;
        text << inData;
        return text.str();
    };
    for (const std::string& line : {"GetState \n[LOG] ## outpData = " + pointer(nullptr),
                                    "GetState \n[LOG] ## outpData = " + pointer(block.data()),
                                    "SetState \n[LOG] ## inSize = " + std::to_string(block.size()) +
                                        "\n[LOG] ## inpData = " + pointer(block.data())})
        EXPECT_TRUE(level.mLog.Contains(line)) << line << "\n" << level.mLog.All();
}

TEST(AvshimVst3FakeHost, AModuleThatDoesNotLoadIsNamedWithTheLoadersOwnReason)
{
    LogLevelScope level("process", kLogInfo);
    {
        CFakeHostVST3 missing(nullptr, "/nonexistent/KYV V.vst3");
        EXPECT_EQ(missing.GetParameterCount(), -1);
    }
    EXPECT_TRUE(level.mLog.Contains("Library not found - Path = /nonexistent/KYV V.vst3")) << level.mLog.All();
    EXPECT_TRUE(level.mLog.Contains("Library not loaded - Path = /nonexistent/KYV V.vst3 Error : "))
        << level.mLog.All();
    // No path: nothing was tried, so the reason the last load left on this
    // thread is not quoted.
    const std::size_t before = level.mLog.All().size();
    {
        CFakeHostVST3 none(nullptr, "");
    }
    const std::string after = level.mLog.All().substr(before);
    EXPECT_NE(after.find("Library not found - Path = "), std::string::npos) << after;
    EXPECT_EQ(after.find("Library not loaded"), std::string::npos) << after;
}

// A control change that reaches a mapped parameter is logged with the queue
// it went into, its value and its time in the block; one the plug-in does
// not map is a warning only.
TEST(AvshimVst3FakeHost, AMappedControllerPointIsLoggedWithItsQueueValueAndTime)
{
    RecordingSession session;
    LogLevelScope level("midi", kLogDebug);
    session.Render(64);
    EXPECT_TRUE(level.mLog.Contains(
        "CHandleMidi::PushInputMidiEvents kController AddPoint index 0 - value 0.503937 timestamp 100"))
        << level.mLog.All();
    EXPECT_FALSE(level.mLog.Contains("Param not define")) << level.mLog.All();
}

// A block of no samples given to the fake host still reaches the plug-in,
// with the changes queued for it (a parameter flush); a negative length is
// no block.
TEST(AvshimVst3FakeHost, AZeroLengthBlockCarriesItsChangesToThePlugin)
{
    RecordingSession session;
    RecordingLog log("avshim_vst3_zero");
    session.Render(0);
    log.Clear();
    session.SetBlockLength(0);
    session.Host().AddInputChangeForProcessing(3, 0.25);
    session.ProcessInHost();
    EXPECT_EQ(log.Lines("process "), std::vector<std::string>{"process 0"});
    EXPECT_EQ(log.Lines("change 3 "), std::vector<std::string>{"change 3 0.25 @0"});
    log.Clear();
    session.SetBlockLength(-1);
    session.ProcessInHost();
    EXPECT_TRUE(log.Lines("process ").empty());
    // The change went with the empty block: the next block does not repeat it.
    session.SetBlockLength(avshimtest::kBlock);
    session.Render(3);
    EXPECT_EQ(log.Lines("process "), std::vector<std::string>{"process 256"});
    EXPECT_TRUE(log.Lines("change 3 ").empty());
}

// A host whose module gave no factory makes no loader and says so; its state
// is the block's own 60 bytes around no controller state, and a block
// through it plays nothing and does not fail.
TEST(AvshimVst3FakeHost, WithoutAFactoryInitMakesNoLoaderAndTheStateIsItsFrame)
{
    LogLevelScope level("bundle", kLogError);
    CFakeHostVST3 none(nullptr, "");
    none.Init();
    EXPECT_TRUE(level.mLog.Contains("mVst3Loader!=0")) << level.mLog.All();
    std::int32_t size = 0;
    EXPECT_TRUE(none.GetState(size, nullptr));
    EXPECT_EQ(size, 60);
    Avshim_AlgorithmContext context{};
    none.Process(&context);
}
