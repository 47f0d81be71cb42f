// Parameter edits, host values and MIDI in process, over the bundle's resource
// folder: the edit pipeline towards the host and the listeners, the MIDI
// controller helpers (learned assignments, takeover, relative, NRPN, bank
// select), MIDI learn, the host's MIDI mapping query and the range checks.
#include "ControllerTestSupport.h"
#include "EditsTestSupport.h"
#include "MappingStorage.h"

#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "platform/host/ComponentHandler.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{

class EditsController : public editstest::EngineLessController
{
public:
    void MarkPresetModified(std::uint32_t inParamId, std::uint32_t, std::int32_t) override
    {
        mModified.push_back(inParamId);
    }
    bool ShouldRecordUndo(std::uint32_t inSource, std::uint32_t) override { return inSource == 2; }
    void OnEditGesturesEnded() override { ++mGesturesEnded; }
    void AddParameterUndoableChange(std::uint32_t inSource, std::uint32_t, const ParamValue&, const ParamValue&,
                                    bool) override
    {
        mUndoSources.push_back(inSource);
    }
    // One link of the product hook: an edit of mLinkFrom sets mLinkTo to the same value.
    std::vector<std::pair<std::uint32_t, float>> GetLinkedParamValues(std::uint32_t inParamId, float inValue) override
    {
        if (inParamId == mLinkFrom)
            return {{mLinkTo, inValue}};
        return {};
    }
    std::vector<std::uint32_t> mModified;
    std::vector<std::uint32_t> mUndoSources;
    int mGesturesEnded = 0;
    std::uint32_t mLinkFrom = BaseController::kNoParamId;
    std::uint32_t mLinkTo = BaseController::kNoParamId;
    using BaseController::LoadMidiConfigurations;
    using BaseController::mHostCode;
    using BaseController::mMpeEnabled;
    using BaseController::mMpeMasterChannel;
    using BaseController::mMpeMemberChannels;
    using BaseController::mOutputHWManager;
    using BaseController::mOutputMidiManager;
    using BaseController::mPresetBrowserController;
};

class Recorder : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override
    {
        mCalls.push_back({inParamId, inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : -2.f, inSource});
    }
    struct Call
    {
        std::uint32_t mId;
        float mValue;
        std::uint32_t mSource;
    };
    std::vector<Call> mCalls;
};

constexpr const char* kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode version="2">
  <defaultmidiconfig name="Test" factory="0"/>
  <midiconfig name="Test" factory="0">
    <assignment controller="7" channel="0" param="MasterVol" min="0" max="1"/>
    <assignment controller="8" channel="0" param="Feedback" min="0.2" max="0.6"/>
    <assignment controller="10" channel="0" param="Op 1 Freq Fine" isrelative="1"/>
    <assignment controller="14" channel="0" param="Op 1 EG Rate 1" takeover="hook"/>
    <assignment controller="12" channel="2" param="Op 1 EG Level 4" onlyifchanged="1"/>
    <assignment nrpn="300" channel="0" param="Op 1 EG Rate 2"/>
    <assignment rpn="5" channel="1" param="Op 1 EG Level 1"/>
    <assignment controller="13" channel="0" param="No Such Parameter"/>
    <assignment controller="15" channel="0" param="StandaloneTempo"/>
  </midiconfig>
</rootnode>
)";

class EditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mController = owned(new EditsController());
        mHost = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mHandler = owned(new kyvhost::ComponentHandler());
        mController->setComponentHandler(mHandler);
    }
    void TearDown() override
    {
        if (mController)
            mController->terminate();
    }

    std::uint32_t Id(const char* inName) { return controllertest::SlotParamId(inName); }
    float Value(std::uint32_t inId) { return static_cast<float>(mController->getParamNormalized(inId)); }
    std::int32_t StoredMapping(const char* inName) { return controllertest::StoredMapping(*mController, inName); }
    void LoadConfig()
    {
        const std::string path = controllertest::IsolatedHome() + "/edits.prefmidi.xml";
        std::ofstream(path) << kConfig;
        const std::uint32_t instrument = BaseController::kMainInstrumentId;
        ASSERT_TRUE(mController->LoadMidiConfigs(path, false, [instrument](const std::string& inName) {
            const auto [id, found] = FindSlotParamIdByName(instrument, 0, inName);
            return found ? static_cast<std::int32_t>(id) : -1;
        }));
        ASSERT_EQ(mController->GetCurrentMidiConfigName(), "Test");
    }
    // The helper parameter of a controller on a channel (0-based), as the host finds it.
    std::uint32_t Helper(int inChannel, int inController)
    {
        Vst::ParamID id = 0;
        EXPECT_EQ(mController->getMidiControllerAssignment(0, static_cast<int16>(inChannel),
                                                           static_cast<Vst::CtrlNumber>(inController), id),
                  kResultTrue);
        return id;
    }
    tresult Cc(int inChannel, int inController, int inValue)
    {
        return mController->setParamNormalized(Helper(inChannel, inController), inValue / 127.0);
    }
    // The host's requests to read the MIDI mapping again (restart flag 32).
    int MappingRestarts()
    {
        int count = 0;
        for (const auto& call : mHandler->calls())
            count += call.kind == kyvhost::HandlerCall::kRestartComponent && call.flags == 32 ? 1 : 0;
        return count;
    }
    std::vector<std::string> HandlerLines()
    {
        std::vector<std::string> lines;
        for (const auto& call : mHandler->calls())
            lines.push_back(call.describe());
        return lines;
    }
    // Whether an edit of inId reached the host since the handler's inFrom-th call.
    bool HostGotEditSince(std::size_t inFrom, std::uint32_t inId)
    {
        const std::vector<std::string> lines = HandlerLines();
        const std::string prefix = "performEdit " + std::to_string(inId) + " ";
        return std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(inFrom, lines.size())), lines.end(),
                           [&](const std::string& inLine) { return inLine.rfind(prefix, 0) == 0; });
    }

    IPtr<EditsController> mController;
    IPtr<Vst::HostApplication> mHost;
    IPtr<kyvhost::ComponentHandler> mHandler;
};

// What the editor, MIDI learn and undo texts show of an internal parameter is
// its display name; the preset key stays the description's name.
TEST_F(EditsTest, InternalParametersShowTheirDisplayNameAndKeepTheirKey)
{
    const std::uint32_t pickUp = Id("MIDITakeOverMode");
    const BaseParameter* param = mController->FindParamInSlot(pickUp);
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetName(), "Fader Pick-Up Mode");
    EXPECT_EQ(mController->GetParamName(static_cast<std::int32_t>(pickUp)), "MIDITakeOverMode");
    EXPECT_EQ(mController->GetParamName(-1), "");
    // A parameter without a display name of its own shows its name.
    EXPECT_EQ(mController->FindParamInSlot(Id("CPU"))->GetName(), "CPU");
}

TEST_F(EditsTest, HostValuesAreRangeCheckedBeforeAnyTableIsIndexed)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    struct Case
    {
        Vst::ParamID mId;
        double mValue;
        tresult mResult;
    };
    const Case cases[] = {
        {fine, -1.0, kResultOk}, // "no value": accepted, nothing changes
        {fine, -0.5, kResultFalse},
        {fine, 1.5, kResultFalse},
        {fine, std::numeric_limits<double>::quiet_NaN(), kResultFalse},
        {fine, std::numeric_limits<double>::infinity(), kResultFalse},
        {999999, 0.5, kResultFalse},                    // beyond slot 0's parameters
        {2999999, 0.5, kResultFalse},                   // slot 2 without an instrument
        {3500000, 0.5, kResultFalse},                   // no such slot
        {0xFFFFFFFFu, 0.5, kResultFalse},               // "no parameter"
        {fine | kInternalParamFlag, 0.5, kResultFalse}, // internal ids are not the host's
    };
    for (const Case& c : cases)
        EXPECT_EQ(mController->setParamNormalized(c.mId, c.mValue), c.mResult) << c.mId << " " << c.mValue;
    EXPECT_FLOAT_EQ(Value(fine), 0.f);
    EXPECT_EQ(mController->getParamNormalized(999999), 0.0);
    EXPECT_EQ(mController->getParamNormalized(0xFFFFFFFFu), 0.0);
}

TEST_F(EditsTest, HostValueReachesTheListenersButIsNotEchoedToTheHost)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    Recorder recorder;
    mController->RegisterParamListener(fine, &recorder);
    EXPECT_EQ(mController->setParamNormalized(fine, 0.25), kResultOk);
    ASSERT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_EQ(recorder.mCalls[0].mSource, BaseController::kSourceHost);
    EXPECT_FLOAT_EQ(recorder.mCalls[0].mValue, 0.25f);
    EXPECT_FLOAT_EQ(Value(fine), 0.25f);
    EXPECT_TRUE(HandlerLines().empty());
    // The host's change marks the preset modified and ends the automation mark.
    EXPECT_EQ(mController->mModified, std::vector<std::uint32_t>{fine});
    EXPECT_EQ(mController->GetParamIdAutomation(), BaseController::kNoParamId);

    // An equal value and a value for the parameter under a gesture are ignored.
    EXPECT_EQ(mController->setParamNormalized(fine, 0.25), kResultOk);
    mController->BeginEdit(2, fine);
    EXPECT_EQ(mController->setParamNormalized(fine, 0.75), kResultOk);
    mController->EndEdit(2, fine);
    EXPECT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_FLOAT_EQ(Value(fine), 0.25f);
    EXPECT_EQ(HandlerLines(),
              (std::vector<std::string>{"beginEdit " + std::to_string(fine), "endEdit " + std::to_string(fine)}));

    // While a preset loads, every host change is refused.
    mController->SetPresetLoading(true);
    EXPECT_EQ(mController->setParamNormalized(fine, 0.5), kResultFalse);
    mController->SetPresetLoading(false);
    EXPECT_FLOAT_EQ(Value(fine), 0.25f);
    mController->UnregisterParamListener(fine, &recorder);
}

TEST_F(EditsTest, EditPipelineReportsToTheHostByEditSource)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    Recorder recorder;
    mController->RegisterParamListener(fine, &recorder);

    // A complete gesture: begin, perform and end reach the host.
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceGesture, fine, ParamValue(0.5f)));
    const std::string id = std::to_string(fine);
    EXPECT_EQ(HandlerLines(),
              (std::vector<std::string>{"beginEdit " + id, "performEdit " + id + " 0.500000", "endEdit " + id}));
    // An internal change is reported alone; a change from the engine is not reported.
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceInternal, fine, ParamValue(0.6f)));
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceEngine, fine, ParamValue(0.7f)));
    EXPECT_EQ(HandlerLines().size(), 4u);
    EXPECT_EQ(HandlerLines().back(), "performEdit " + id + " 0.600000");
    // A takeover preview reaches the listeners without being stored.
    EXPECT_FALSE(mController->SetParamValue(BaseController::kSourceTakeoverPreview, fine, ParamValue(0.1f)));
    EXPECT_FLOAT_EQ(Value(fine), 0.7f);
    ASSERT_EQ(recorder.mCalls.size(), 4u);
    EXPECT_EQ(recorder.mCalls.back().mSource, BaseController::kSourceTakeoverPreview);
    EXPECT_FLOAT_EQ(recorder.mCalls.back().mValue, 0.1f);
    // A value of the wrong kind is refused, and so is an id without a parameter.
    ParamValue data;
    data.SetData("abcd", 4);
    EXPECT_FALSE(mController->SetParamValue(2, fine, data));
    EXPECT_FALSE(mController->SetParamValue(2, 999999, ParamValue(0.5f)));
    EXPECT_FALSE(mController->PerformEditOnMessageThread(2, fine, data));
    EXPECT_TRUE(mController->PerformEditOnMessageThread(2, fine, ParamValue(0.7f))); // equal: nothing to do
    EXPECT_FLOAT_EQ(Value(fine), 0.7f);
    // A complete gesture on an internal parameter is applied; the host,
    // whose list does not hold the id, hears no begin or end of it.
    const std::uint32_t pickUp = Id("MIDITakeOverMode");
    const std::size_t before = HandlerLines().size();
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceGesture, pickUp, ParamValue(0.5f)));
    const std::vector<std::string> lines = HandlerLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
              std::vector<std::string>{});
    mController->UnregisterParamListener(fine, &recorder);
}

TEST_F(EditsTest, ListenersMoveBetweenParameters)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t feedback = Id("Feedback");
    Recorder recorder;
    const std::uint32_t first = mController->RegisterController(fine, &recorder);
    EXPECT_EQ(mController->RegisterController(BaseController::kNoParamId, &recorder), first + 1);
    {
        // Another instance counts its own ids: set up the same way, it hands
        // out the same first id, and this one's ids go on from where they were.
        auto other = owned(new EditsController());
        ASSERT_EQ(other->initialize(mHost->unknownCast()), kResultOk);
        EXPECT_EQ(other->TakeEditSourceId(), first);
        EXPECT_EQ(mController->TakeEditSourceId(), first + 2);
        other->terminate();
    }
    mController->ChangeRegisteredController(&recorder, fine, feedback);
    mController->SetParamValue(2, fine, ParamValue(0.5f));
    mController->SetParamValue(2, feedback, ParamValue(0.5f));
    ASSERT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_EQ(recorder.mCalls[0].mId, feedback);
    mController->UnregisterController(feedback, &recorder);
    {
        // An id without parameter is harmless, and logged once, with the
        // names of the unregistering call (not the look-up's slot lines too).
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("internal", kLogError);
        mController->UnregisterController(999999, &recorder);
        const std::string text = log.Dump();
        const std::size_t first = text.find("Param not found (wrong id) ");
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("Param not found (wrong id) ", first + 1), std::string::npos) << text;
        for (const char* line :
             {"[LOG] ## inParamId = 999999", "[LOG] ## InternalParamIds::GetParamIndex(inParamId) = ",
              "Vorlake::WrapperLib::BaseController::UnregisterController"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        EXPECT_EQ(text.find("inSlotData.mSlotId"), std::string::npos) << text;
    }
    mController->SetParamValue(2, feedback, ParamValue(0.75f));
    EXPECT_EQ(recorder.mCalls.size(), 1u);
}

TEST_F(EditsTest, EditsFromOtherThreadsArePostedToTheMessageThread)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    bool posted = false;
    std::thread worker([&] { posted = mController->SetParamValue(2, fine, ParamValue(0.375f)); });
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_FLOAT_EQ(Value(fine), 0.f);
    EXPECT_TRUE(HandlerLines().empty());
    JuceMessagePump::DispatchPending();
    EXPECT_FLOAT_EQ(Value(fine), 0.375f);
    EXPECT_EQ(HandlerLines(), std::vector<std::string>{"performEdit " + std::to_string(fine) + " 0.375000"});
}

TEST_F(EditsTest, PresetModifiedMarkingAndUndoFollowTheSource)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    struct Case
    {
        std::uint32_t mSource;
        bool mMarks;
        bool mRecordsUndo;
    };
    // 1, 4 and 8 are quiet; the engine's reports mark only descriptors that ask for it.
    const Case cases[] = {{0, true, true}, {1, false, false}, {2, true, true},  {3, false, true}, {4, false, false},
                          {5, true, true}, {8, false, false}, {10, true, true}, {13, true, true}};
    float value = 0.1f;
    for (const Case& c : cases)
    {
        mController->mModified.clear();
        mController->mUndoSources.clear();
        value += 0.05f;
        mController->SetParamValue(c.mSource, fine, ParamValue(value));
        EXPECT_EQ(!mController->mModified.empty(), c.mMarks) << c.mSource;
        EXPECT_EQ(!mController->mUndoSources.empty(), c.mRecordsUndo) << c.mSource;
        EXPECT_FLOAT_EQ(Value(fine), value) << c.mSource;
    }
    // An unchanged value, a preset load and a busy slot mark nothing.
    mController->mModified.clear();
    mController->SetParamValue(2, fine, ParamValue(value));
    mController->SetPresetLoading(true);
    mController->SetParamValue(2, fine, ParamValue(0.9f));
    mController->SetPresetLoading(false);
    mController->SetSlotsBusy(true);
    mController->SetParamValue(2, fine, ParamValue(0.8f));
    mController->SetSlotsBusy(false);
    EXPECT_TRUE(mController->mModified.empty());

    // A gesture that the undo rule records is tracked until it ends.
    mController->BeginEdit(2, fine);
    EXPECT_EQ(mController->GetIdsUnderEdition().count(fine), 1u);
    EXPECT_EQ(mController->GetEditedParamId(), fine);
    mController->EndEdit(2, fine);
    EXPECT_TRUE(mController->GetIdsUnderEdition().empty());
    EXPECT_EQ(mController->GetEditedParamId(), BaseController::kNoParamId);
    EXPECT_EQ(mController->mGesturesEnded, 1);
    mController->BeginEdit(0, fine);
    mController->EndEdit(0, fine);
    EXPECT_EQ(mController->mGesturesEnded, 1);
}

// The real controller and its preset manager: an edit marks the current preset
// modified for a value kept in the state, the preset or the preference file,
// and not for one whose description says it marks nothing or that is saved
// nowhere.
TEST(EditsMarkingTest, EditsOfValuesKeptAnywhereMarkThePresetModified)
{
    controllertest::IsolatedHome();
    auto controller = owned(new editstest::EngineLessController());
    auto host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    PresetManager* manager = controller->GetPresetManager();
    ASSERT_NE(manager, nullptr);
    const std::uint32_t fine = controllertest::SlotParamId("Op 1 Freq Fine");
    ParamDescriptor& descriptor =
        InstrumentParamDescArray::GetInstance()->Get(controller->GetSlotInstrumentId(0)).GetDescriptor(fine);
    const std::uint32_t shipped = descriptor.mFlags;
    struct Case
    {
        const char* mKept;
        std::uint32_t mFlags;
        bool mMarks;
    };
    const Case cases[] = {
        {"state only", kParamSavedInState, true},
        {"preset", kParamSavedInPreset, true},
        {"preference file only", kParamSavedInPrefFile, true},
        {"state, notsetmodified", kParamSavedInState | kParamNoPresetModified, false},
        {"nowhere", 0, false},
    };
    float value = 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mKept);
        descriptor.mFlags = (shipped & ~0xFu) | c.mFlags;
        manager->SetModified(false);
        value += 0.1f;
        ASSERT_TRUE(controller->SetParamValue(11, fine, ParamValue(value)));
        EXPECT_FLOAT_EQ(controller->GetParamValueById(fine), value);
        EXPECT_EQ(manager->IsModified(), c.mMarks);
    }
    descriptor.mFlags = shipped;
    controller->terminate();
}

TEST_F(EditsTest, LearnedControllersReachTheirParametersWithRangeRelativeAndTakeover)
{
    LoadConfig();
    const std::uint32_t volume = Id("MasterVol");
    const std::uint32_t feedback = Id("Feedback");
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t resonance = Id("Op 1 EG Rate 1");
    const std::uint32_t level4 = Id("Op 1 EG Level 4");
    // Assignments without a takeover mode of their own follow the pick-up mode: none here.
    constexpr std::uint32_t kPickUpModeIndex = 13; // the reserved "MIDITakeOverMode"
    const auto pickUp = mController->GetReservedInternalParamId(kPickUpModeIndex, 0);
    ASSERT_TRUE(pickUp);
    mController->SetParamValue(2, *pickUp, ParamValue(0.f));

    // Absolute, over the assignment's range.
    EXPECT_EQ(Cc(0, 7, 0), kResultOk);
    EXPECT_FLOAT_EQ(Value(volume), 0.f);
    EXPECT_EQ(Cc(0, 8, 127), kResultOk);
    EXPECT_NEAR(Value(feedback), 76.f / 127.f, 1e-5); // 0.6 stored as a 7-bit value
    // The same controller on another channel is not assigned.
    EXPECT_EQ(Cc(1, 7, 127), kResultOk);
    EXPECT_FLOAT_EQ(Value(volume), 0.f);
    // An internal parameter is a target as any other, though its id, read as
    // a signed number, is below 0.
    const std::uint32_t tempo = Id("StandaloneTempo");
    ASSERT_NE(tempo & kInternalParamFlag, 0u);
    {
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("midi", kLogInfo);
        EXPECT_EQ(Cc(0, 15, 127), kResultOk);
        CLog::GetInstance()->SetCategoryLevel("midi", kLogError);
        EXPECT_FLOAT_EQ(mController->GetParamValueById(tempo), 1.f);
        EXPECT_FALSE(log.Contains(" not assigned")) << log.Dump();
    }

    // Relative: 64 leaves the value, 65 steps up by one 127th of the range.
    mController->SetParamValue(2, fine, ParamValue(0.5f));
    EXPECT_EQ(Cc(0, 10, 64), kResultOk);
    EXPECT_FLOAT_EQ(Value(fine), 0.5f);
    EXPECT_EQ(Cc(0, 10, 65), kResultOk);
    EXPECT_NEAR(Value(fine), 0.5f + 1.f / 127.f, 1e-5);

    // Hook: nothing until the controller passes the parameter's value, then it
    // follows. A refused move still previews where the hardware stands.
    mController->SetParamValue(2, resonance, ParamValue(0.5f));
    {
        Recorder hook;
        mController->RegisterParamListener(resonance, &hook);
        for (const int cc : {13, 38})
        {
            hook.mCalls.clear();
            EXPECT_EQ(Cc(0, 14, cc), kResultOk);
            EXPECT_FLOAT_EQ(Value(resonance), 0.5f) << cc;
            ASSERT_EQ(hook.mCalls.size(), 1u) << cc;
            EXPECT_EQ(hook.mCalls[0].mSource, BaseController::kSourceTakeoverPreview) << cc;
            EXPECT_NEAR(hook.mCalls[0].mValue, static_cast<float>(cc) / 127.f, 1e-6) << cc;
        }
        mController->UnregisterParamListener(resonance, &hook);
    }
    EXPECT_EQ(Cc(0, 14, 76), kResultOk);
    EXPECT_NEAR(Value(resonance), 76.f / 127.f, 1e-6);
    EXPECT_EQ(Cc(0, 14, 20), kResultOk);
    EXPECT_NEAR(Value(resonance), 20.f / 127.f, 1e-6);

    // MIDI controller edits are not reported to the host.
    const std::vector<std::string> lines = HandlerLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& inLine) { return inLine.rfind("performEdit", 0) == 0; }),
              2); // the two set-up edits above

    // Only when different: an equal value is not written again.
    mController->SetParamValue(2, level4, ParamValue(0.f));
    Recorder recorder;
    mController->RegisterParamListener(level4, &recorder);
    EXPECT_EQ(Cc(2, 12, 0), kResultOk);
    EXPECT_TRUE(recorder.mCalls.empty());
    EXPECT_EQ(Cc(2, 12, 127), kResultOk);
    // The hardware value is previewed, then set.
    ASSERT_EQ(recorder.mCalls.size(), 2u);
    EXPECT_EQ(recorder.mCalls[0].mSource, BaseController::kSourceTakeoverPreview);
    EXPECT_EQ(recorder.mCalls[1].mSource, BaseController::kSourceMidiController);
    EXPECT_FLOAT_EQ(Value(level4), 1.f);
    mController->UnregisterParamListener(level4, &recorder);

    // A hardware controller that shows tooltips is told the target, the value and whether it was applied.
    ASSERT_NE(mController->mOutputHWManager, nullptr);
    // (The current definition may show them already: only this move counts.)
    mController->mOutputHWManager->mShowsTooltips = true;
    mController->mOutputHWManager->mTooltips.clear();
    EXPECT_EQ(Cc(0, 7, 127), kResultOk);
    ASSERT_EQ(mController->mOutputHWManager->mTooltips.size(), 1u);
    const OutputHWManager::Tooltip& tooltip = mController->mOutputHWManager->mTooltips[0];
    EXPECT_EQ(tooltip.mParamId, volume);
    EXPECT_FLOAT_EQ(tooltip.mValue, 1.f);
    EXPECT_EQ(tooltip.mController, 7);
    EXPECT_FALSE(tooltip.mKnobMode);
    EXPECT_TRUE(tooltip.mApplied);
}

TEST_F(EditsTest, NrpnAndRpnSetTheirParametersOnceComplete)
{
    LoadConfig();
    const std::uint32_t frequency = Id("Op 1 EG Rate 2");
    const std::uint32_t level1 = Id("Op 1 EG Level 1");
    mController->SetParamValue(2, frequency, ParamValue(1.f));
    const std::size_t before = mHandler->calls().size();

    // NRPN 300 = MSB 2, LSB 44; data 8191 = MSB 63, LSB 127.
    EXPECT_EQ(Cc(0, 99, 2), kResultOk);
    EXPECT_EQ(Cc(0, 98, 44), kResultOk);
    EXPECT_EQ(Cc(0, 6, 63), kResultOk);
    EXPECT_FLOAT_EQ(Value(frequency), 1.f); // data LSB still missing
    EXPECT_EQ(Cc(0, 38, 127), kResultOk);
    EXPECT_NEAR(Value(frequency), 8191.f / 16383.f, 1e-6);
    // NRPN edits are reported to the host.
    ASSERT_EQ(mHandler->calls().size(), before + 1);
    EXPECT_EQ(mHandler->calls().back().id, frequency);

    // A channel change between the bytes forgets the data entry bytes.
    EXPECT_EQ(Cc(0, 99, 2), kResultOk);
    EXPECT_EQ(Cc(0, 98, 44), kResultOk);
    EXPECT_EQ(Cc(0, 6, 127), kResultOk);
    EXPECT_EQ(Cc(1, 99, 2), kResultOk);
    EXPECT_EQ(Cc(0, 38, 127), kResultOk);
    EXPECT_NEAR(Value(frequency), 8191.f / 16383.f, 1e-6);

    // RPN 5 on channel index 1; an unassigned number is refused.
    for (const auto& [controller, value] : {std::pair{101, 0}, {100, 5}, {6, 0}, {38, 0}})
        EXPECT_EQ(Cc(1, controller, value), kResultOk);
    EXPECT_FLOAT_EQ(Value(level1), 0.f);
    for (const auto& [controller, value] : {std::pair{101, 0}, {100, 9}, {6, 0}})
        EXPECT_EQ(Cc(1, controller, value), kResultOk);
    EXPECT_EQ(Cc(1, 38, 0), kResultFalse);
}

TEST_F(EditsTest, BankSelectAndProgramChangeFollowTheChannelFilter)
{
    // A browser over a database of its own with the playlists "P0" to "P6";
    // "P3" has ten empty songs.
    const std::filesystem::path folder = std::filesystem::path(controllertest::IsolatedHome()) / "bank_select_presets";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto owned =
        std::make_unique<PresetBrowserController>((folder / "db.db3").string(), std::vector<std::string>{"KYV V"});
    owned->Initialize(true, false, false);
    auto* playlists = owned->GetPlaylistController();
    ASSERT_NE(playlists, nullptr);
    std::string error;
    for (int i = 0; i < 7; ++i)
    {
        std::string name = "P" + std::to_string(i);
        ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {})) << error;
    }
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(playlists->AddSong("P3", "Song " + std::to_string(i), error, false)) << error;
    auto* previous = mController->mPresetBrowserController;
    mController->mPresetBrowserController = owned.get();
    auto& browser = *mController->mPresetBrowserController;
    EXPECT_EQ(Cc(0, 0, 3), kResultOk);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "P3");
    EXPECT_EQ(Cc(0, 32, 9), kResultOk);
    EXPECT_EQ(browser.GetCurrentSongPart(), 9);
    const auto programChange = mController->GetReservedVstParamId(kReservedVstProgramChange, 0);
    ASSERT_TRUE(programChange);
    // Entry 17 counted from the tenth song: the playlist has no entries, nothing is loaded.
    EXPECT_EQ(mController->setParamNormalized(*programChange + 4, 17 / 127.0), kResultOk);
    EXPECT_EQ(playlists->GetCurrentIndex(), -1);

    // Input channel 2 only: channel index 0 is ignored, index 1 selects.
    const auto channelParam = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    ASSERT_TRUE(channelParam);
    const std::size_t items = mController->FindParamInSlot(*channelParam)->GetNbItems();
    ASSERT_GE(items, 3u);
    mController->SetParamValue(2, *channelParam, ParamValue(2.f / static_cast<float>(items - 1)));
    ASSERT_EQ(mController->GetProgramChangeChannel(), 2);
    {
        // A program change on another channel is logged too, and selects nothing.
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("midi", kLogNotice);
        EXPECT_EQ(mController->setParamNormalized(*programChange, 5 / 127.0), kResultOk);
        CLog::GetInstance()->SetCategoryLevel("midi", kLogError);
        EXPECT_TRUE(log.Contains("Program Change message catch to select a preset chan 0 val "));
        EXPECT_EQ(playlists->GetCurrentIndex(), -1);
    }
    Vst::ParamID helper = 0;
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 0, 0, helper), kResultFalse);
    EXPECT_EQ(mController->setParamNormalized(Helper(1, 0) - 130, 5 / 127.0), kResultOk); // channel index 0
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "P3") << "channel index 0 is not the program change channel";
    EXPECT_EQ(mController->setParamNormalized(Helper(1, 0), 6 / 127.0), kResultOk);
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "P6");

    // Without a browser controller the message is refused, not fatal.
    mController->mPresetBrowserController = nullptr;
    EXPECT_EQ(mController->setParamNormalized(Helper(1, 0), 6 / 127.0), kResultFalse);
    mController->mPresetBrowserController = previous;
    // The channel is kept in the preferences: back to all channels for the next tests.
    mController->SetParamValue(2, *channelParam, ParamValue(0.f));
    EXPECT_EQ(mController->GetProgramChangeChannel(), 0);
}

// The channel filter is the item the value falls in (each of the 17 items
// owns an equal share of 0..1), and only a real change asks the host again.
TEST_F(EditsTest, TheChannelFilterIsTheItemTheValueFallsIn)
{
    const auto channelParam = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    ASSERT_TRUE(channelParam);
    ASSERT_EQ(mController->FindParamInSlot(*channelParam)->GetNbItems(), 17u);
    const auto restarts = [this] { return MappingRestarts(); };
    struct Case
    {
        float mValue;
        std::int32_t mChannel;
        int mRestarts;
    };
    const Case cases[] = {
        {0.53f, 9, 1},      // 17 x 0.53 = 9.01
        {0.55f, 9, 1},      // the same item: no second request
        {8.f / 16.f, 8, 2}, // what a host writes for item 8
        {0.999f, 16, 3},    // the last share
        {0.f, 0, 4},        // all channels again
    };
    for (const Case& c : cases)
    {
        mController->SetParamValue(2, *channelParam, ParamValue(c.mValue));
        EXPECT_EQ(mController->GetProgramChangeChannel(), c.mChannel) << c.mValue;
        EXPECT_EQ(restarts(), c.mRestarts) << c.mValue;
    }
}

// While MIDI learn is on, the next controller moved is learned: the input
// channel filter and the takeover mode stay as they are, from every source,
// and the host is asked for no new mapping (the MPE settings, which this
// product's description lacks, are the hardware services tests').
TEST_F(EditsTest, MidiLearnHoldsTheChannelAndTheTakeoverMode)
{
    const auto learn = mController->GetReservedInternalParamId(2, 0);
    const auto channel = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    const auto takeover = mController->GetReservedInternalParamId(13, 0);
    ASSERT_TRUE(learn && channel && takeover);
    ASSERT_GE(mController->FindParamInSlot(*takeover)->GetNbItems(), 3u);
    const auto restarts = [this] { return MappingRestarts(); };
    struct State
    {
        std::int32_t mChannel;
        std::int32_t mTakeover;
    };
    const auto state = [this] {
        return State{mController->GetProgramChangeChannel(), mController->GetGlobalTakeoverMode()};
    };
    const State before = state();
    ASSERT_EQ(before.mChannel, 0);
    const std::uint32_t sources[] = {BaseController::kSourceHost, BaseController::kSourceMidiController,
                                     BaseController::kSourceEditor, BaseController::kSourceInternal};
    struct Change
    {
        std::uint32_t mId;
        float mValue;
    };
    // Channel 5 and the last takeover mode; then back to the start.
    const Change changes[] = {{*channel, 5.5f / 17.f}, {*takeover, 0.99f}};
    const Change undo[] = {{*channel, 0.f}, {*takeover, 0.f}};

    mController->SetParamValue(BaseController::kSourceInternal, *learn, ParamValue(1.f));
    ASSERT_TRUE(mController->IsMidiLearnActive());
    for (const std::uint32_t source : sources)
    {
        for (const Change& change : changes)
            mController->SetParamValue(source, change.mId, ParamValue(change.mValue));
        const State now = state();
        EXPECT_EQ(now.mChannel, before.mChannel) << "source " << source;
        EXPECT_EQ(now.mTakeover, before.mTakeover) << "source " << source;
        EXPECT_EQ(restarts(), 0) << "source " << source;
        for (const Change& change : undo)
            mController->SetParamValue(source, change.mId, ParamValue(change.mValue));
    }

    // With learn off the same changes apply, each asking once for the mapping.
    mController->SetParamValue(BaseController::kSourceInternal, *learn, ParamValue(0.f));
    ASSERT_FALSE(mController->IsMidiLearnActive());
    for (const Change& change : changes)
        mController->SetParamValue(BaseController::kSourceHost, change.mId, ParamValue(change.mValue));
    EXPECT_EQ(mController->GetProgramChangeChannel(), 5);
    EXPECT_EQ(mController->GetGlobalTakeoverMode(),
              static_cast<std::int32_t>(mController->FindParamInSlot(*takeover)->GetNbItems()) - 1);
    EXPECT_EQ(restarts(), 1) << "the channel; the takeover mode is not the host's mapping";
    // A takeover preview changes nothing either.
    mController->SetParamValue(BaseController::kSourceTakeoverPreview, *channel, ParamValue(0.f));
    EXPECT_EQ(mController->GetProgramChangeChannel(), 5);
    for (const Change& change : undo)
        mController->SetParamValue(BaseController::kSourceHost, change.mId, ParamValue(change.mValue));
}

// An edit of the parameter the host automates ends the automation mark, also
// when a listener throws: under the host that holds back other parameters'
// edits during an automation, the next editor edit still reaches the host.
TEST_F(EditsTest, AnEditThatThrowsLeavesNoAutomationMark)
{
    class Thrower : public IParamListener
    {
    public:
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override
        {
            throw std::runtime_error("listener failed");
        }
    };
    const std::uint32_t automated = Id("Op 1 Freq Fine");
    const std::uint32_t edited = Id("Op 1 EG Rate 1");
    Thrower thrower;
    mController->RegisterParamListener(automated, &thrower);
    mController->mHostCode = BaseController::kHostProTools;
    mController->setParamNormalized(automated, 0.25);
    EXPECT_EQ(mController->GetParamIdAutomation(), BaseController::kNoParamId);
    mController->UnregisterParamListener(automated, &thrower);

    const std::size_t start = HandlerLines().size();
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceEditor, edited, ParamValue(0.5f)));
    EXPECT_TRUE(HostGotEditSince(start, edited)) << "the editor's edit reaches the host";
    mController->mHostCode = 0;
}

// An editor edit of the automated parameter made inside the host's own edit
// (by a listener) belongs to that automation: the mark stays until the host's
// edit ends, so another parameter's edit meanwhile still goes past the host.
TEST_F(EditsTest, OnlyTheHostsEditEndsTheAutomationMark)
{
    const std::uint32_t automated = Id("Op 1 Freq Fine");
    const std::uint32_t edited = Id("Op 1 EG Rate 1");
    class Follower : public IParamListener
    {
    public:
        Follower(EditsController& inController, std::uint32_t inAutomated, std::uint32_t inEdited)
            : mController(inController), mAutomated(inAutomated), mEdited(inEdited)
        {
        }
        void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t inSource) override
        {
            if (inSource != BaseController::kSourceHost)
                return;
            mController.SetParamValue(BaseController::kSourceEditor, mAutomated, ParamValue(0.75f));
            mMarkAfterNestedEdit = mController.GetParamIdAutomation();
            mController.SetParamValue(BaseController::kSourceEditor, mEdited, ParamValue(0.5f));
        }
        EditsController& mController;
        std::uint32_t mAutomated;
        std::uint32_t mEdited;
        std::uint32_t mMarkAfterNestedEdit = BaseController::kNoParamId;
    };
    Follower follower(*mController, automated, edited);
    mController->RegisterParamListener(automated, &follower);
    mController->mHostCode = BaseController::kHostProTools;
    const std::size_t start = HandlerLines().size();
    mController->setParamNormalized(automated, 0.25);
    mController->UnregisterParamListener(automated, &follower);
    mController->mHostCode = 0;

    EXPECT_EQ(follower.mMarkAfterNestedEdit, automated);
    EXPECT_EQ(mController->GetParamIdAutomation(), BaseController::kNoParamId) << "the host's edit ended it";
    EXPECT_FALSE(HostGotEditSince(start, edited)) << "the other parameter goes to the processor during the automation";
}

TEST_F(EditsTest, MidiMappingAnswersHelpersFixedControllersAndRefusals)
{
    Vst::ParamID first = 0;
    ASSERT_EQ(mController->getMidiControllerAssignment(0, 0, 0, first), kResultTrue);
    EXPECT_EQ(first, GetFirstMIDICCHelperVstIndexOf(BaseController::kMainInstrumentId));
    Vst::ParamID id = 0;
    EXPECT_EQ(mController->getMidiControllerAssignment(1, 3, 7, id), kResultTrue);
    EXPECT_EQ(id, first + 3 * 130 + 7);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 16, 7, id), kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, -1, 7, id), kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(1, 0, 130, id), kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(1, 0, -3, id), kResultFalse);
    EXPECT_EQ(mController->getMidiControllerAssignment(1, 0, 200, id), kResultFalse);
    EXPECT_TRUE(mController->CheckAssignmentTableSize(16, 130));
    EXPECT_FALSE(mController->CheckAssignmentTableSize(16, 128));

    // MPE: the input channel filter is ignored and the zone limits the channels.
    const auto channelParam = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    ASSERT_TRUE(channelParam);
    const std::size_t items = mController->FindParamInSlot(*channelParam)->GetNbItems();
    mController->SetParamValue(2, *channelParam, ParamValue(5.f / static_cast<float>(items - 1)));
    ASSERT_EQ(mController->GetProgramChangeChannel(), 5);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 4, 7, id), kResultTrue);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 5, 7, id), kResultFalse);
    mController->mMpeEnabled = true;
    mController->mMpeMasterChannel = 0;
    mController->mMpeMemberChannels = 3;
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 3, 7, id), kResultTrue);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 4, 7, id), kResultFalse);
    mController->mMpeMasterChannel = 15;
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 12, 7, id), kResultTrue);
    EXPECT_EQ(mController->getMidiControllerAssignment(0, 11, 7, id), kResultFalse);
    mController->mMpeEnabled = false;
    mController->SetParamValue(2, *channelParam, ParamValue(0.f));

    // The MIDI mapping and NKS faces are found through queryInterface.
    void* face = nullptr;
    ASSERT_EQ(mController->queryInterface(Vst::IMidiMapping::iid.toTUID(), &face), kResultOk);
    static_cast<Vst::IMidiMapping*>(face)->release();
    ASSERT_EQ(mController->queryInterface(nks::INKSMetadataPlugin::iid.toTUID(), &face), kResultOk);
    static_cast<nks::INKSMetadataPlugin*>(face)->release();
}

TEST_F(EditsTest, MidiLearnAssignsTheNextControllerAndTellsTheHost)
{
    LoadConfig();
    const std::uint32_t resonance = Id("Op 1 EG Rate 1");
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    mController->SetLastSelectedParameterId(resonance, false, true);
    ASSERT_TRUE(mController->IsMidiLearnActive());
    EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(resonance));

    // Controller 10 belonged to "Op 1 Freq Fine": it moves to the learn target, and
    // the learning message changes nothing.
    mController->SetParamValue(2, fine, ParamValue(0.5f));
    EXPECT_EQ(Cc(0, 10, 100), kResultOk);
    EXPECT_FLOAT_EQ(Value(fine), 0.5f);
    EXPECT_EQ(mController->GetAssignedParamId(10, 0), static_cast<std::int32_t>(resonance));
    EXPECT_TRUE(mController->GetParamAssignments(static_cast<std::int32_t>(fine)).empty());
    EXPECT_TRUE(mController->GetParamAssignments(static_cast<std::int32_t>(resonance)) ==
                (std::vector<std::pair<int, int>>{{10, 0}}));
    // The host hears the removal from Freq Fine, then the new assignment.
    const auto restarts = [this] { return MappingRestarts(); };
    EXPECT_EQ(restarts(), 2);

    // The assignment-change record names the new assignment.
    std::size_t size = 0;
    bool changed = false;
    const std::uint8_t* record = mController->GetParamData(
        static_cast<std::uint32_t>(mController->GetAssignmentChangedParamId()), size, changed);
    ASSERT_EQ(size, 24u);
    std::int32_t fields[3] = {};
    std::memcpy(fields, record, sizeof fields);
    EXPECT_EQ(fields[0], static_cast<std::int32_t>(resonance));
    EXPECT_EQ(fields[1], 10);
    EXPECT_EQ(fields[2], 0);

    // Learning off: the controller drives its new parameter (a fresh assignment takes over at once).
    mController->SetMidiLearnActive(false);
    EXPECT_EQ(Cc(0, 10, 127), kResultOk);
    EXPECT_FLOAT_EQ(Value(resonance), 1.f);

    // Removing the assignment writes the removal record.
    mController->SetMidiLearnActive(true);
    mController->SetLastSelectedParameterId(resonance, true, false);
    record = mController->GetParamData(static_cast<std::uint32_t>(mController->GetAssignmentChangedParamId()), size,
                                       changed);
    std::memcpy(fields, record, sizeof fields);
    EXPECT_EQ(fields[1], -1);
    EXPECT_EQ(fields[2], -1);
    EXPECT_EQ(mController->GetAssignedParamId(10, 0), -1);

    EXPECT_EQ(restarts(), 3);
    // Live as a plain VST 3 host queries the mapping itself: no restart request.
    mController->mHostCode = 1;
    EXPECT_TRUE(mController->SetMIDICCAssigned(static_cast<std::int32_t>(resonance), 21, 0, false, true));
    EXPECT_EQ(restarts(), 3);
    mController->mHostCode = 0;

    // Internal parameters cannot be learned; deleting a configuration clears the target.
    const auto cpu = mController->GetReservedInternalParamId(kReservedInternalCpu, 0);
    ASSERT_TRUE(cpu);
    mController->ClearMidiLearnTarget();
    mController->SetLastSelectedParameterId(*cpu, false, false);
    EXPECT_EQ(mController->GetMidiLearnTarget(), -1);
    mController->SetLastSelectedParameterId(resonance, false, false);
    EXPECT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(resonance));
    mController->DeleteMidiConfig("Test");
    EXPECT_EQ(mController->GetMidiLearnTarget(), -1);
}

// A controller that a configuration file marks non-exclusive moves to the
// learn target alone: the parameter that held it keeps its other controller.
TEST_F(EditsTest, LearningANonExclusiveControllerKeepsTheHoldersOtherAssignment)
{
    LoadConfig();
    const auto fine = static_cast<std::int32_t>(Id("Op 1 Freq Fine"));
    const std::uint32_t resonance = Id("Op 1 EG Rate 1");
    // "Op 1 Freq Fine" holds controller 10 (exclusive) and 20 (non-exclusive).
    ASSERT_TRUE(mController->SetMIDICCAssigned(fine, 20, 0, false, false));
    ASSERT_TRUE(mController->SetAssignmentNonExclusive(true, 20, 0, false));
    ASSERT_TRUE(mController->SetMIDICCAssigned(fine, 10, 0, false, false));
    ASSERT_TRUE(mController->GetParamAssignments(fine) == (std::vector<std::pair<int, int>>{{10, 0}, {20, 0}}));

    mController->SetLastSelectedParameterId(resonance, false, true);
    ASSERT_TRUE(mController->IsMidiLearnActive());
    EXPECT_EQ(Cc(0, 20, 100), kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(20, 0), static_cast<std::int32_t>(resonance));
    EXPECT_EQ(mController->GetAssignedParamId(10, 0), fine);
    EXPECT_TRUE(mController->GetParamAssignments(fine) == (std::vector<std::pair<int, int>>{{10, 0}}));
    // An exclusive controller still leaves its holder when learnt.
    EXPECT_EQ(Cc(0, 10, 100), kResultOk);
    EXPECT_EQ(mController->GetAssignedParamId(10, 0), static_cast<std::int32_t>(resonance));
    EXPECT_TRUE(mController->GetParamAssignments(fine).empty());
}

TEST_F(EditsTest, SelectedParametersGoToTheSelectedMacroInAssignMode)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t feedback = Id("Feedback");
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    const auto stored = [this](const char* inName) { return StoredMapping(inName); };
    // Edit macro 3 (its first slot holds its default destination) in the mapping-assign mode.
    mController->SetParamValue(BaseController::kSourceEditor, Id("Macro Edited"), ParamValue(2.0f / 3.0f));
    mController->SetParamValue(BaseController::kSourceEditor, Id("MapAssignModeOn"), ParamValue(1.0f));
    ASSERT_TRUE(mapping.IsMappingModeOn());
    ASSERT_NE(stored("Macro3_Mapped0"), -1);
    ASSERT_EQ(stored("Macro3_Mapped1"), -1);
    mController->SetLastSelectedParameterId(fine, false, false);
    EXPECT_EQ(stored("Macro3_Mapped1"), static_cast<std::int32_t>(fine));
    // Selecting it again changes nothing; another parameter takes the next slot.
    mController->SetLastSelectedParameterId(fine, false, false);
    EXPECT_EQ(stored("Macro3_Mapped2"), -1);
    mController->SetLastSelectedParameterId(feedback, false, false);
    EXPECT_EQ(stored("Macro3_Mapped2"), static_cast<std::int32_t>(feedback));
    // A macro is not offered to a macro (it would drive itself through it).
    mController->SetLastSelectedParameterId(Id("Macro1"), false, false);
    EXPECT_EQ(stored("Macro3_Mapped3"), -1);
    mController->SetLastSelectedParameterId(Id("Macro3"), false, false);
    EXPECT_EQ(stored("Macro3_Mapped3"), -1);
    // A list of three items or more is offered, as a switch is: the user who
    // picks one gets it mapped.
    const std::uint32_t wave = Id("LFO 1 Wave");
    ASSERT_GE(mController->FindParamInSlot(wave)->GetNbItems(), 3u);
    mController->SetLastSelectedParameterId(wave, false, false);
    EXPECT_EQ(stored("Macro3_Mapped3"), static_cast<std::int32_t>(wave)) << "a list of several items was refused";
    const std::uint32_t sync = Id("Arp Sync");
    ASSERT_EQ(mController->FindParamInSlot(sync)->GetNbItems(), 2u);
    mController->SetLastSelectedParameterId(sync, false, false);
    EXPECT_EQ(stored("Macro3_Mapped4"), static_cast<std::int32_t>(sync));
    mapping.SetMappingModeParam(false);
}

// The base value of a macro's storage slot is its target's value before the
// macros act: editing it moves the target (to the slot's total), which the
// manager then keeps as that target's base.
TEST_F(EditsTest, EditingAStorageSlotsBaseValueMovesItsMappedTarget)
{
    const std::int32_t target = StoredMapping("Macro1_Mapped0");
    ASSERT_GE(target, 0) << "macro 1 drives its default destination";
    const auto id = static_cast<std::uint32_t>(target);
    const float before = mController->GetParamValueById(id);
    const float base = before < 0.5f ? 0.75f : 0.25f;
    mController->SetParamValue(BaseController::kSourceEditor, Id("Macro1_Base0"), ParamValue(base));
    EXPECT_EQ(mController->GetParamMappingMgr().FindBaseValue(target), base);
    EXPECT_NE(mController->GetParamValueById(id), before);
    EXPECT_FLOAT_EQ(mController->GetParamValueById(id), mController->GetParamValueById(Id("Macro1_Total0")));
}

// A takeover preview (source 6) previews the parameters linked to the edited
// one as well: their listeners hear the value, nothing is stored.
TEST_F(EditsTest, APreviewPreviewsTheLinkedParametersToo)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    const std::uint32_t feedback = Id("Feedback");
    mController->mLinkFrom = fine;
    mController->mLinkTo = feedback;
    const float kept = mController->GetParamValueById(feedback);
    const float previewed = kept < 0.5f ? 0.875f : 0.125f;
    Recorder recorder;
    mController->RegisterParamListener(feedback, &recorder);
    EXPECT_FALSE(mController->SetParamValue(BaseController::kSourceTakeoverPreview, fine, ParamValue(previewed)));
    ASSERT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_EQ(recorder.mCalls[0].mSource, BaseController::kSourceTakeoverPreview);
    EXPECT_FLOAT_EQ(recorder.mCalls[0].mValue, previewed);
    EXPECT_FLOAT_EQ(mController->GetParamValueById(feedback), kept);
    // Applied, the link follows with the source of the edit.
    EXPECT_TRUE(mController->SetParamValue(BaseController::kSourceMidiController, fine, ParamValue(previewed)));
    EXPECT_FLOAT_EQ(mController->GetParamValueById(feedback), previewed);
    mController->UnregisterParamListener(feedback, &recorder);
    mController->mLinkFrom = mController->mLinkTo = BaseController::kNoParamId;
}

// An edit or read of an id that has no parameter is refused and logged with where it was looked for.
TEST_F(EditsTest, AnEditOfAnIdWithoutParameterIsLoggedWithTheSlotItLookedIn)
{
    // An index the slot does not have, and slot numbers the controller does
    // not have (host-visible and internal), each logged with where it looked.
    struct Missing
    {
        std::uint32_t mId;
        const char* mIndex;
        const char* mSlot;
    };
    const Missing missingIds[] = {
        {999999, "999999", "0"},
        {3000005, "5", "3"},
        {kInternalParamFlag | 7000005, "5", "7"},
        // "No parameter" names no slot either: a look-up of it is a mistake too.
        {BaseController::kNoParamId, "483647", "2147"},
    };
    for (const Missing& id : missingIds)
    {
        SCOPED_TRACE(id.mId);
        const std::uint32_t missing = id.mId;
        ASSERT_EQ(mController->FindParamInSlot(missing), nullptr);
        Recorder recorder;
        // Every entry that expects a parameter: an edit, a host value, a
        // listener and a behaviour's value read.
        const std::pair<const char*, std::function<void()>> entries[] = {
            {"edit",
             [&] {
                 EXPECT_FALSE(mController->SetParamValue(BaseController::kSourceEditor, missing, ParamValue(0.5f)));
             }},
            {"host value", [&] { EXPECT_EQ(mController->setParamNormalized(missing, 0.5), kResultFalse); }},
            {"listener", [&] { mController->RegisterController(missing, &recorder); }},
            {"value read", [&] { EXPECT_FALSE(mController->GetFloatValue(missing).has_value()); }},
            {"look-up", [&] { EXPECT_EQ(mController->FindParamInSlot(missing), nullptr); }},
            {"editor read", [&] { EXPECT_FLOAT_EQ(mController->GetParamValueById(missing), -1.f); }},
        };
        for (const auto& [entry, call] : entries)
        {
            // A host value names no internal id: it is refused before any look-up.
            if ((missing & kInternalParamFlag) != 0 && std::string(entry) == "host value")
                continue;
            // A listener for "no parameter" is not registered, so nothing is looked up.
            if (missing == BaseController::kNoParamId && std::string(entry) == "listener")
                continue;
            SCOPED_TRACE(entry);
            controllertest::LogCapture log;
            CLog::GetInstance()->SetCategoryLevel("internal", kLogError);
            call();
            for (const std::string& line :
                 {std::string("Param not found (wrong id) "), "[LOG] ## inParamId = " + std::to_string(missing),
                  std::string("[LOG] ## InternalParamIds::GetParamIndex(inParamId) = ") + id.mIndex,
                  std::string("[LOG] ## inSlotData.mSlot->mInternalParameters.size() = "),
                  std::string("[LOG] ## inSlotData.mVstParameters->getParameterCount() = "),
                  std::string("[LOG] ## inSlotData.mSlot->mInstrumentUI = "),
                  std::string("[LOG] ## inSlotData.mSlotId = ") + id.mSlot})
                EXPECT_TRUE(log.Contains(line)) << line;
        }
    }
    const std::uint32_t missing = 999999;
    // A value read of a parameter that holds data: no float, as for no parameter.
    const auto [name, found] = FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, "MidiControllerName");
    ASSERT_TRUE(found);
    ASSERT_FALSE(mController->FindParamInSlot(name)->GetValue()->IsFloat());
    EXPECT_FLOAT_EQ(mController->GetParamValueById(name), -1.f);
    EXPECT_FLOAT_EQ(mController->GetParamValueById(missing), -1.f);
}

// The product's own answers: in the mapping assign mode the controls of the
// parameters that drive a mapping of the edited slot (a macro with its
// default destination) show their overlay, a free macro's do not.
TEST_F(EditsTest, TheAssignModeMarksTheControlsOfMacrosThatDriveSomething)
{
    struct Control : IMappedControl
    {
        void ShowMappingOverlay(bool inShow) override { mShown.push_back(inShow); }
        std::vector<bool> mShown;
    };
    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    const auto stored = [this](const char* inName) { return StoredMapping(inName); };
    ASSERT_NE(stored("Macro1_Mapped0"), -1);
    Control mapped;
    mapping.RegisterMappedControl(static_cast<std::int32_t>(Id("Macro1")), mapped);
    mController->SetParamValue(BaseController::kSourceEditor, Id("MapAssignModeOn"), ParamValue(1.0f));
    mController->SetParamValue(BaseController::kSourceEditor, Id("MapAssignModeOn"), ParamValue(0.0f));
    EXPECT_EQ(mapped.mShown, (std::vector<bool>{true, false}));
    mapping.UnregisterMappedControl(static_cast<std::int32_t>(Id("Macro1")), mapped);
}

// One assignment mode at a time: the macro assign mode ends MIDI learn, and
// another hardware controller has the macro slot loaded again for its layout
// (not while a preset puts its name back).
TEST_F(EditsTest, TheMacroAssignModeEndsMidiLearnAndAControllerChangeReloadsTheSlot)
{
    mController->SetMidiLearnActive(true);
    mController->SetLastSelectedParameterId(Id("Feedback"), false, false);
    ASSERT_EQ(mController->GetMidiLearnTarget(), static_cast<std::int32_t>(Id("Feedback")));
    mController->SetParamValue(BaseController::kSourceEditor, Id("MapAssignModeOn"), ParamValue(1.0f));
    EXPECT_FALSE(mController->IsMidiLearnActive());
    EXPECT_EQ(mController->GetMidiLearnTarget(), -1);
    mController->GetParamMappingMgr().SetMappingModeParam(false);

    ParamMappingMgr& mapping = mController->GetParamMappingMgr();
    const auto name = mController->GetReservedInternalParamId(8, 0);
    ASSERT_TRUE(name);
    const auto write = [&](std::uint32_t inSource, const char* inModel) {
        std::string text(inModel);
        text.resize(32, '\0');
        ParamValue value;
        value.SetData(text.data(), text.size());
        mController->SetParamValue(inSource, *name, value);
    };
    std::uint64_t generation = mapping.GetSnapshotGeneration();
    write(BaseController::kSourceInternal, "Pelto");
    EXPECT_GT(mapping.GetSnapshotGeneration(), generation);
    generation = mapping.GetSnapshotGeneration();
    write(4, "Orvex Mk2");
    EXPECT_EQ(mapping.GetSnapshotGeneration(), generation);
}

TEST_F(EditsTest, ConfigurationFilesSkipWhatTheyCannotUse)
{
    LoadConfig();
    const std::string folder = controllertest::IsolatedHome();
    const std::uint32_t instrument = BaseController::kMainInstrumentId;
    const MidiConfigManager::NameResolver resolver = [instrument](const std::string& inName) {
        const auto [id, found] = FindSlotParamIdByName(instrument, 0, inName);
        return found ? static_cast<std::int32_t>(id) : -1;
    };
    std::ofstream(folder + "/included.prefmidi.xml") << R"(<rootnode>
  <midiconfig name="Included"><assignment controller="20" channel="0" paramid="24"/></midiconfig>
</rootnode>)";
    std::ofstream(folder + "/skips.prefmidi.xml") << R"(<rootnode>
  <include controllers="included.prefmidi.xml"/>
  <midiconfig name="Skips">
    <assignment controller="21" channel="0" paramid="24" param="Feedback"/>
    <assignment controller="22" channel="0" param="Nope"/>
    <assignment controller="23" channel="0" paramid="24" takeover="sometimes"/>
    <assignment controller="24" nrpn="5" channel="0" paramid="24"/>
    <assignment controller="200" channel="0" paramid="24"/>
    <assignment controller="25" channel="99" paramid="24"/>
    <assignment controller="26" channel="0" paramid="1" takeover="scale" min="-3" max="7"/>
  </midiconfig>
  <midiconfig><assignment controller="27" channel="0" paramid="24"/></midiconfig>
</rootnode>)";
    ASSERT_TRUE(mController->LoadMidiConfigs(folder + "/skips.prefmidi.xml", false, resolver));
    EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Test"); // no default named: the selection stays
    const MidiConfig skips = mController->GetMidiConfig("Skips", false);
    ASSERT_EQ(skips.mCCAssignments.size(), 1u);
    const MidiAssignmentEntry* kept = skips.FindCCEntry(26, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->mTakeoverMode, 2);
    EXPECT_EQ(kept->mMin, 0);
    EXPECT_EQ(kept->mMax, 127);
    EXPECT_EQ(mController->GetMidiConfig("Included", false).mCCAssignments.size(), 1u);

    // A file that cannot be read, or whose flags are not booleans, changes nothing.
    std::ofstream(folder + "/broken.prefmidi.xml") << R"(<rootnode><midiconfig name="Broken">
  <assignment controller="30" channel="0" paramid="24" onlyifchanged="perhaps"/></midiconfig></rootnode>)";
    EXPECT_FALSE(mController->LoadMidiConfigs(folder + "/broken.prefmidi.xml", false, resolver));
    EXPECT_FALSE(mController->LoadMidiConfigs(folder + "/missing.prefmidi.xml", false, resolver));
    EXPECT_TRUE(mController->GetMidiConfig("Broken", false).mName.empty());
    EXPECT_EQ(mController->GetCurrentMidiConfigName(), "Test");
    EXPECT_EQ(mController->GetAssignedParamId(7, 0), static_cast<std::int32_t>(Id("MasterVol")));

    // A hardware controller's fallback configuration answers what the current one lacks.
    std::ofstream(folder + "/fallback.prefmidi.xml") << R"(<rootnode>
  <midiconfig name="Pads"><assignment controller="40" channel="0" paramid="24"/></midiconfig></rootnode>)";
    ASSERT_TRUE(mController->LoadFallbackMIDIConfigs(folder + "/fallback.prefmidi.xml", resolver, false));
    EXPECT_FALSE(mController->GetAssignment(40, 0, true).mFound);
    mController->SetCurrentFallbackMidiConfigName("Pads");
    EXPECT_EQ(mController->GetAssignment(40, 0, true).mParamId, 24);
    EXPECT_FALSE(mController->GetAssignment(40, 0, false).mFound);
}

// The product's own controller file in the maker's shared folder joins the
// hardware controllers' fallback configurations.
TEST_F(EditsTest, TheProductsControllerFileJoinsTheFallbackConfigurations)
{
    const std::filesystem::path folder =
        std::filesystem::path(controllertest::IsolatedHome()) / "programdata" / "Vorlake" / "Shared" / "controllers";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file =
        folder /
        (Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(BaseController::kMainInstrumentId, true) + ".xml");
    std::ofstream(file) << R"(<rootnode><midiconfig name="Product Pads">
  <assignment controller="41" channel="0" paramid="24"/></midiconfig></rootnode>)";
    mController->LoadMidiConfigurations();
    std::filesystem::remove(file);
    EXPECT_TRUE(mController->FallbackMidiConfigExists("Product Pads"));
    mController->SetCurrentFallbackMidiConfigName("Product Pads");
    EXPECT_EQ(mController->GetAssignment(41, 0, true).mParamId, 24);
}

// Under the host that cannot automate them, the host's changes of the first
// seventeen reserved parameters of slot 0 (host-visible and internal) reach the
// engine; other hosts and later reserved parameters keep them in the controller.
TEST_F(EditsTest, FruityLoopsForwardsHostChangesOfTheFirstReservedParameters)
{
    // Two reserved internal parameters the host cannot automate: "MIDI
    // Controller" (index 7) and "HardwareSendSoftConnect" (index 22).
    const auto controller = mController->GetReservedInternalParamId(kReservedInternalMidiController, 0);
    const auto softConnect = mController->GetReservedInternalParamId(22, 0);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(softConnect);
    struct Case
    {
        int mHostCode;
        std::uint32_t mId;
        bool mForwarded;
    } cases[] = {
        {BaseController::kHostFruityLoops, *controller, true},
        {0, *controller, false},
        {BaseController::kHostFruityLoops, *softConnect, false},
    };
    float value = 0.f;
    for (const Case& c : cases)
    {
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("parameters", kLogError);
        mController->mHostCode = c.mHostCode;
        value = value > 0.5f ? 0.f : 1.f;
        mController->SetParamValue(BaseController::kSourceHost, c.mId, ParamValue(value));
        EXPECT_EQ(log.Contains("Processor: could not process internal paramdata (id:" + std::to_string(c.mId)),
                  c.mForwarded)
            << "host " << c.mHostCode << " id " << c.mId;
    }
    mController->mHostCode = 0;
}

TEST_F(EditsTest, EncoderHelpersStepAndToggle)
{
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    constexpr float kCentre = 64.f / 127.f;
    // Relative encoders centred on 64: the step, and the parameter back at the centre.
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, kCentre), 0.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 0.f), 0.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, std::numeric_limits<float>::quiet_NaN()), 0.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 66.f / 127.f), 1.f); // clamped to one step
    EXPECT_FLOAT_EQ(Value(fine), kCentre);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 60.f / 127.f), -1.f);

    // Generic layouts send absolute values: the direction of the change counts.
    mController->mOutputMidiManager->mCurrentControllerName = "Generic 9 Knobs";
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 0.3f), 0.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 0.4f), 1.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 0.2f), -1.f);
    EXPECT_EQ(mController->DecodeRelativeEncoder(fine, 0.2f), -1.f);

    // The smoothed model needs five steps in one direction for one.
    mController->mOutputMidiManager->mCurrentControllerName = "Orvex Mk2";
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i)
        steps.push_back(mController->AccelerateEncoder(3));
    EXPECT_EQ(steps, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(mController->AccelerateEncoder(-1), 0); // a new direction starts again
    mController->mOutputMidiManager->mCurrentControllerName.clear();
    EXPECT_EQ(mController->AccelerateEncoder(-7), -1);

    // Increments: 1/127 per step, clamped; not a number changes nothing.
    mController->SetParamValue(2, fine, ParamValue(0.5f));
    mController->ApplyEncoderIncrement(fine, 1.f);
    EXPECT_NEAR(Value(fine), 0.5f + 1.f / 127.f, 1e-6);
    mController->ApplyEncoderIncrement(fine, 500.f);
    EXPECT_FLOAT_EQ(Value(fine), 1.f);
    mController->ApplyEncoderIncrement(fine, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(Value(fine), 1.f);
    // A list parameter moves by at least one item.
    const auto channel = mController->GetReservedInternalParamId(kReservedInternalMidiChannel, 0);
    ASSERT_TRUE(channel);
    const std::size_t items = mController->FindParamInSlot(*channel)->GetNbItems();
    ASSERT_GT(items, 1u);
    mController->SetParamValue(2, *channel, ParamValue(0.f));
    mController->ApplyEncoderIncrement(*channel, 1.f);
    EXPECT_NEAR(Value(*channel), 1.f / static_cast<float>(items), 1e-6);
    mController->SetParamValue(2, *channel, ParamValue(0.f));

    // Toggling belongs to one model under one host; elsewhere the value passes.
    EXPECT_EQ(mController->ToggleFromController(fine, 0.7f), 0.7f);
}

TEST_F(EditsTest, AssignmentEditsKeepTheirRangesInSevenBits)
{
    LoadConfig();
    EXPECT_TRUE(mController->SetAssignmentRange(0.25f, std::numeric_limits<float>::quiet_NaN(), 7, 0, false));
    const auto assignment = mController->GetAssignment(7, 0, false);
    EXPECT_NEAR(assignment.mMin, 32.f / 127.f, 1e-6); // 31.75 rounds half away from zero
    EXPECT_EQ(assignment.mMax, 0.f);
    EXPECT_TRUE(mController->SetAssignmentRelative(true, 7, 0, false));
    EXPECT_TRUE(mController->GetAssignment(7, 0, false).mRelative);
    EXPECT_FALSE(mController->SetAssignmentRange(0.f, 1.f, 99, 0, false));
    EXPECT_FALSE(mController->SetAssignmentRelative(true, 7, 15, false));
    // Any controller number of the table may be assigned; numbers past it are refused.
    const std::uint32_t fine = Id("Op 1 Freq Fine");
    for (int controller : {0, 32, 120, 129})
        EXPECT_TRUE(mController->SetMIDICCAssigned(static_cast<std::int32_t>(fine), controller, 0, false, true))
            << controller;
    EXPECT_EQ(mController->GetAssignedParamId(129, 0), static_cast<std::int32_t>(fine));
    for (int controller : {130, -5})
        EXPECT_FALSE(mController->SetMIDICCAssigned(static_cast<std::int32_t>(fine), controller, 0, false, true))
            << controller;
    EXPECT_EQ(mController->GetParamAssignments(static_cast<std::int32_t>(fine)),
              (std::vector<std::pair<int, int>>{{129, 0}}));
    EXPECT_FALSE(mController->SetMIDICCAssigned(static_cast<std::int32_t>(fine), 20, 16, false, true));
    // A parameter with an NRPN takes no controller.
    const std::uint32_t rate2 = Id("Op 1 EG Rate 2");
    EXPECT_FALSE(mController->SetMIDICCAssigned(static_cast<std::int32_t>(rate2), 20, 0, false, true));
    // The edited user configuration is marked modified.
    EXPECT_TRUE(mController->GetCurrentConfig().mModified);
}

} // namespace

namespace
{

TEST(MidiTakeover, ModesDecideWhetherAndWhichValueIsApplied)
{
    MidiConfigManager manager;
    const auto run = [&](std::int32_t inMode, float inIncoming, float inValue, float& outValue) {
        outValue = inValue;
        return manager.ComputeTakeoverValue(0, 11, 0, inMode, inIncoming, outValue);
    };
    float value = 0.f;
    // None: applied at once.
    EXPECT_TRUE(run(0, 0.2f, 0.8f, value));
    EXPECT_FLOAT_EQ(value, 0.2f);

    // Hook from 0.5: 0.1 and 0.3 wait, 0.6 crosses and is applied, then every value follows.
    manager.ResetAllTakeoverStates();
    EXPECT_FALSE(run(1, 0.1f, 0.5f, value));
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_FALSE(run(1, 0.3f, 0.5f, value));
    EXPECT_TRUE(run(1, 0.6f, 0.5f, value));
    EXPECT_FLOAT_EQ(value, 0.6f);
    EXPECT_TRUE(run(1, 0.2f, 0.6f, value));
    EXPECT_FLOAT_EQ(value, 0.2f);
    // Moved elsewhere (0.9 instead of 0.2): it has to catch again.
    EXPECT_FALSE(run(1, 0.3f, 0.9f, value));
    // Within 1/128 catches even as the first value.
    manager.ResetAllTakeoverStates();
    EXPECT_TRUE(run(1, 0.505f, 0.5f, value));
    EXPECT_FLOAT_EQ(value, 0.505f);

    // Scale: the parameter moves towards the controller.
    manager.ResetAllTakeoverStates();
    EXPECT_FALSE(run(2, 0.2f, 0.8f, value));
    EXPECT_TRUE(run(2, 0.3f, 0.8f, value));
    EXPECT_NEAR(value, 0.8f + 0.1f * (0.2f / 0.7f) * 0.8f, 1e-5);
    manager.ResetAllTakeoverStates();
    EXPECT_FALSE(run(2, 0.5f, 0.2f, value));
    EXPECT_TRUE(run(2, 0.55f, 0.2f, value));
    EXPECT_NEAR(value, 0.2f + 0.05f * 0.8f / 0.45f, 1e-5);

    // Legacy relative: sign and magnitude to the 64-centred form.
    struct Case
    {
        float mIncoming;
        float mExpected;
    };
    for (const Case& c :
         {Case{3.f / 127.f, 67.f / 127.f}, Case{66.f / 128.f, 62.f / 127.f}, Case{64.f / 128.f, 64.f / 127.f}})
    {
        EXPECT_TRUE(run(3, c.mIncoming, 0.f, value));
        EXPECT_NEAR(value, c.mExpected, 1e-6) << c.mIncoming;
    }
    // Controllers outside the table never index it.
    float untouched = 0.4f;
    EXPECT_FALSE(manager.ComputeTakeoverValue(0, 130, 0, 1, 0.1f, untouched));
    EXPECT_FALSE(manager.ComputeTakeoverValue(0, 7, 16, 1, 0.1f, untouched));
    EXPECT_FALSE(manager.ComputeTakeoverValue(2, 7, 0, 1, 0.1f, untouched));
    EXPECT_FLOAT_EQ(untouched, 0.4f);
}

} // namespace
