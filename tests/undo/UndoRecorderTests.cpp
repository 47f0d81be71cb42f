// What the controller records: the recording rule by edit source and
// descriptor flags, the macro echo that is skipped, the old value of a change,
// and preset loads recorded as one change (or not at all, or clearing the
// history) around the preset manager's loading switch.

#include "UndoTestSupport.h"

#include "Undo/UndoRecorder.h"

#include <gtest/gtest.h>

namespace
{
using namespace undotest;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

constexpr std::uint32_t kCutoff = FakeParams::kCutoff;
constexpr std::uint32_t kMode = FakeParams::kMode;
constexpr std::uint32_t kBlob = FakeParams::kBlob;
constexpr std::uint32_t kNameless = 8;
// A behaviour object's own source (kSourceHost and kSourceGesture come from Params/EditSource.h).
constexpr std::uint32_t kSourceWidget = Vorlake::WrapperLib::kFirstBehaviourSource;

class FakeHost : public IUndoRecordingHost
{
public:
    FakeHost()
    {
        for (const std::uint32_t id : {kCutoff, kMode, kBlob})
        {
            mDescriptors[id].mName = "P" + std::to_string(id);
            mDescriptors[id].mFlags = 0x2;
        }
        mDescriptors[kNameless].mFlags = 0x2;
    }
    bool IsUndoHostReady() const override { return mReady; }
    bool IsUndoHostInitialised() const override { return mInitialised; }
    const ParamDescriptor& GetRecordedDescriptor(std::uint32_t inParamId) override { return mDescriptors[inParamId]; }
    bool IsMappedParamEnabled(std::uint32_t inParamId) override { return mMacroOf.count(inParamId) != 0; }
    std::optional<std::uint32_t> GetMacroMappingOfParam(std::uint32_t inParamId) override
    {
        const auto it = mMacroOf.find(inParamId);
        return it == mMacroOf.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
    }
    void OnParameterChangeRecorded() override { ++mRecorded; }
    std::uint32_t GetRecordedInstrumentId(std::uint32_t) override { return mInstrument; }

    std::uint32_t mInstrument = 25;
    bool mReady = true;
    bool mInitialised = true;
    std::map<std::uint32_t, ParamDescriptor> mDescriptors;
    std::map<std::uint32_t, std::uint32_t> mMacroOf;
    int mRecorded = 0;
};

struct RecorderFixture : UndoFixture
{
    RecorderFixture() { mClock.AdvanceMs(5000); }
    // An edit as the controller's pipeline makes it: recorded, then stored.
    void Edit(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inValue)
    {
        mRecorder.AddParameterUndoableChange(inSource, inParamId, mParams.mValues[inParamId], inValue);
        mParams.mValues[inParamId] = inValue;
    }

    FakeHost mHost;
    FakeParams mParams;
    UndoRecorder mRecorder{mUndo, mHost, mParams};
};

TEST(UndoRecorder, RecordingRuleBySourceAndFlags)
{
    struct Case
    {
        std::uint32_t mSource;
        std::uint32_t mFlags;
        bool mExpected;
    };
    const Case cases[] = {
        {3, 0x2, true},           {3, 0x2 | 0x4000, false}, {5, 0x2 | 0x6000, true}, {9, 0x2 | 0x6000, true},
        {10, 0x2 | 0x6000, true}, {11, 0x2, true},          {13, 0x2, true},         {13, 0x2 | 0x2000, false},
        {13, 0x2 | 0x4000, true}, {0, 0x2, false},          {1, 0x2, false},         {2, 0x2, false},
        {4, 0x2, false},          {6, 0x2, false},          {7, 0x2, false},         {8, 0x2, false},
        {12, 0x2, true},          {10, 0x80, true},         {10, 0x1, false},        {10, 0x2 | 0x20, false},
    };
    for (const Case& entry : cases)
    {
        RecorderFixture fixture;
        fixture.mHost.mDescriptors[kCutoff].mFlags = entry.mFlags;
        EXPECT_EQ(fixture.mRecorder.ShouldRecordUndo(entry.mSource, kCutoff), entry.mExpected)
            << "source " << entry.mSource << " flags " << entry.mFlags;
    }
}

TEST(UndoRecorder, NothingIsRecordedWhileOffSuspendedReplayingOrDisabled)
{
    const std::function<void(RecorderFixture&)> states[] = {
        [](RecorderFixture& ioFixture) { ioFixture.mRecorder.SetUndoRecording(false, false); },
        [](RecorderFixture& ioFixture) { ioFixture.mRecorder.SetUndoSuspended(true); },
        [](RecorderFixture& ioFixture) { ioFixture.mUndo.SetEnabled(false); },
        [](RecorderFixture& ioFixture) { ioFixture.mHost.mReady = false; },
    };
    for (const auto& state : states)
    {
        RecorderFixture fixture;
        state(fixture);
        fixture.Edit(kSourceGesture, kCutoff, 0.7f);
        EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
        EXPECT_EQ(fixture.mHost.mRecorded, 0);
    }
}

TEST(UndoRecorder, EditsBecomeNamedChangesOnlyWhenTheyChangeSomething)
{
    RecorderFixture fixture;
    fixture.mParams.mValues[kCutoff] = 0.25f;
    fixture.Edit(kSourceGesture, kCutoff, 0.25f); // same value
    fixture.Edit(6, kCutoff, 0.3f);               // announced only
    fixture.Edit(kSourceGesture, kNameless, 0.3f);
    fixture.Edit(kSourceHost, kCutoff, 0.4f); // host values are not recorded ...
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
    fixture.mRecorder.AddParameterUndoableChange(kSourceHost, kCutoff, 0.4f, 0.5f, true); // ... unless forced
    fixture.mParams.mValues[kCutoff] = 0.5f;
    fixture.mClock.AdvanceMs(200);
    fixture.Edit(kSourceWidget, kCutoff, 0.75f);
    EXPECT_EQ(EntryNames(fixture.mUndo),
              (std::vector<std::string>{"Initial State", "Cutoff : 0.40 Hz > 0.50 Hz", "Cutoff : 0.50 Hz > 0.75 Hz"}));
    EXPECT_EQ(fixture.mHost.mRecorded, 2);

    // Undo applies through the parameters with the origin that is never recorded.
    fixture.mClock.AdvanceMs(200);
    fixture.mUndo.Undo();
    EXPECT_FLOAT_EQ(fixture.mParams.Value(kCutoff), 0.5f);
    EXPECT_EQ(fixture.mParams.mLog.back(), "end 2 1");
}

// The step sequencer instrument: a generation action names the undo step that
// the engine's new step values join; step values the engine sends later on its
// own are not history. Other instruments record the same engine values.
TEST(UndoRecorder, AStepSequencerGenerationIsOneNamedStepAndItsPlaybackIsNotRecorded)
{
    RecorderFixture fixture;
    constexpr std::uint32_t kGenerate = kMode;
    constexpr std::uint32_t kStep = kCutoff;
    fixture.mHost.mDescriptors[kGenerate].mName = "ArpSeq_GeneratePitch";
    fixture.mHost.mDescriptors[kStep].mName = "ArpSeq_Pitch1";
    fixture.mHost.mInstrument = 22;

    fixture.Edit(3, kStep, 0.2f); // the engine on its own: no step
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
    fixture.Edit(kSourceWidget, kGenerate, 1.f / 3.f);
    fixture.mClock.AdvanceMs(50);
    fixture.Edit(3, kStep, 0.5f); // the generated value joins the named step
    fixture.mClock.AdvanceMs(500);
    fixture.Edit(3, kStep, 0.6f);
    EXPECT_EQ(EntryNames(fixture.mUndo), (std::vector<std::string>{"Initial State", "Pitch Random Generation"}));
    ASSERT_EQ(fixture.mUndo.GetTransactions().size(), 1u);
    EXPECT_EQ(fixture.mUndo.GetTransactions()[0]->mChanges.size(), 2u);

    // "ArpSeq_Randomize" names its step only when pressed.
    fixture.mHost.mDescriptors[kGenerate].mName = "ArpSeq_Randomize";
    fixture.mClock.AdvanceMs(500);
    fixture.Edit(kSourceWidget, kGenerate, 0.f);
    fixture.mClock.AdvanceMs(500);
    fixture.Edit(kSourceWidget, kGenerate, 1.f);
    EXPECT_EQ(fixture.mUndo.GetEntryName(2), "Mode : Square > Saw");
    EXPECT_EQ(fixture.mUndo.GetEntryName(3), "Sequencer Regen");

    // The product's own instrument has no group rules.
    RecorderFixture own;
    own.mHost.mDescriptors[kStep].mName = "ArpSeq_Pitch1";
    own.Edit(3, kStep, 0.2f);
    EXPECT_EQ(own.mUndo.GetNumTransactions(), 1);
}

// The wavetable instrument: a voice's analysis switch set to 1.0 opens one
// named step that the changes of the conversion join, and the wavetable path
// of the same voice, which ends the conversion, closes it.
TEST(UndoRecorder, AVoicesConversionToSynthesisIsOneNamedStep)
{
    struct Case
    {
        const char* mWhat;
        std::uint32_t mInstrument;
        const char* mSwitch;
        float mSwitchValue;
        const char* mPath;
        std::vector<std::string> mEntries;
    };
    const std::string three = "Track 3 Convert To Synthesis";
    const Case cases[] = {
        {"a conversion", 26, "Voice3_Analysis", 1.0f, "Voice3_WavetablePath", {three, "Mode : Square > Noise"}},
        {"the tenth voice",
         26,
         "Voice10_Analysis",
         1.0f,
         "Voice10_WavetablePath",
         {"Track 10 Convert To Synthesis", "Mode : Square > Noise"}},
        // Another voice's path does not end this voice's conversion: what follows joins it.
        {"another voice's path", 26, "Voice3_Analysis", 1.0f, "Voice4_WavetablePath", {three}},
        {"a switch value short of 1", 26, "Voice3_Analysis", 0.5f, "Voice3_WavetablePath", {}},
        {"no eleventh voice", 26, "Voice11_Analysis", 1.0f, "Voice11_WavetablePath", {}},
        {"another instrument", 25, "Voice3_Analysis", 1.0f, "Voice3_WavetablePath", {}},
    };
    ParamValue path;
    path.SetData("wave.wav", 8);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        RecorderFixture fixture;
        fixture.mHost.mInstrument = c.mInstrument;
        fixture.mHost.mDescriptors[kCutoff].mName = c.mSwitch;
        fixture.mHost.mDescriptors[kBlob].mName = c.mPath;
        fixture.Edit(kSourceWidget, kCutoff, c.mSwitchValue);
        // The conversion runs: the engine's values, then the path it made.
        fixture.mClock.AdvanceMs(500);
        fixture.Edit(3, kMode, 1.f / 3.f);
        fixture.mClock.AdvanceMs(50);
        fixture.Edit(3, kBlob, path);
        fixture.mClock.AdvanceMs(500);
        fixture.Edit(kSourceWidget, kMode, 2.f / 3.f);
        const std::vector<std::string> names = EntryNames(fixture.mUndo);
        if (c.mEntries.empty())
        {
            EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 3) << "switch, the engine's mode with the path, mode";
            for (const std::string& name : names)
                EXPECT_EQ(name.find("Convert"), std::string::npos) << name;
            continue;
        }
        std::vector<std::string> expected{"Initial State"};
        expected.insert(expected.end(), c.mEntries.begin(), c.mEntries.end());
        EXPECT_EQ(names, expected);
        // The switch, the mode (a later mode change in the open step merges into it) and the path.
        EXPECT_EQ(fixture.mUndo.GetTransactions()[0]->mChanges.size(), 3u);
    }
}

TEST(UndoRecorder, TheMacroMoveCausedByAHostAutomationIsSkippedOnce)
{
    RecorderFixture fixture;
    constexpr std::uint32_t kMacro = kMode;
    fixture.mHost.mMacroOf[kCutoff] = kMacro;
    fixture.mRecorder.AddParameterUndoableChange(kSourceHost, kCutoff, 0.f, 0.5f, true);
    fixture.Edit(kSourceWidget, kMacro, 0.5f); // the echo
    EXPECT_EQ(EntryNames(fixture.mUndo), (std::vector<std::string>{"Initial State", "Cutoff : 0.00 Hz > 0.50 Hz"}));
    fixture.Edit(kSourceWidget, kMacro, 1.f); // a real move again
    EXPECT_EQ(EntryNames(fixture.mUndo),
              (std::vector<std::string>{"Initial State", "Cutoff : 0.00 Hz > 0.50 Hz | Mode : Square > Noise"}));
}

TEST(UndoRecorder, TheRememberedValueStandsInOnlyWhenTheParameterAlreadyHoldsTheNewValue)
{
    RecorderFixture fixture;
    ParamValue old = 0.2f;
    EXPECT_FALSE(fixture.mRecorder.KeepGestureStartValue(kCutoff, old, 0.7f));
    // The value moved back outside the recording (an undo, a preset load): the
    // current value is the true old value.
    old = 0.2f;
    EXPECT_FALSE(fixture.mRecorder.KeepGestureStartValue(kCutoff, old, 0.5f));
    EXPECT_FLOAT_EQ(old.GetFloat(), 0.2f);
    // The parameter was written before the edit was reported: the last
    // recorded value is the old value.
    old = 0.9f;
    EXPECT_TRUE(fixture.mRecorder.KeepGestureStartValue(kCutoff, old, 0.9f));
    EXPECT_FLOAT_EQ(old.GetFloat(), 0.5f);

    ParamValue first;
    first.SetData("first", 5);
    ParamValue second;
    second.SetData("second", 6);
    ParamValue data = first;
    EXPECT_FALSE(fixture.mRecorder.KeepGestureStartValue(kBlob, data, first));
    data = second;
    EXPECT_TRUE(fixture.mRecorder.KeepGestureStartValue(kBlob, data, second));
    EXPECT_EQ(data, first);
}

// -- Preset loads ------------------------------------------------------------------------------

PresetData MakePreset(const std::string& inName)
{
    PresetData preset(PresetDataId("Bank", inName, "Keys", "Me"));
    preset.mId.mInstrumentId = 25;
    return preset;
}

class FakePresetSource : public IPresetChangeSource, public IPresetUndoTarget
{
public:
    explicit FakePresetSource(const std::filesystem::path& inParent) : mFolder(TemporaryPresetFolder::Create(inParent))
    {
    }
    PresetData CapturePresetForUndo() override { return mCurrent; }
    PresetData GetCurrentPresetForUndo() override { return mCurrent; }
    bool IsPresetModified() override { return mModified; }
    std::string GetPlaylistEntryName() override
    {
        if (!mHasBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return mPlaylistEntry;
    }
    IPresetUndoTarget& GetPresetUndoTarget() override { return *this; }
    TemporaryPresetFolder& GetTemporaryPresetFolder() override { return *mFolder; }
    bool LoadPresetFromPath(std::int32_t, std::int32_t, std::shared_ptr<const TemporaryPresetFile> inFile, std::int32_t,
                            bool) override
    {
        PresetData loaded;
        if (!PresetData::ReadPresetFile(inFile->GetPath(), loaded, 0))
            return false;
        mCurrent = loaded;
        mLoads.push_back(loaded.mId.mName);
        return true;
    }
    void SetPresetModified() override { mModified = true; }

    PresetData mCurrent = MakePreset("Init");
    bool mModified = false;
    bool mHasBrowser = true;
    std::string mPlaylistEntry;
    std::vector<std::string> mLoads;
    std::shared_ptr<TemporaryPresetFolder> mFolder;
};

struct PresetLoadFixture : RecorderFixture
{
    PresetLoadFixture()
        : mScratch(::testing::UnitTest::GetInstance()->current_test_info()->name()), mSource(mScratch.Path())
    {
        mRecorder.SetPresetChangeSource(&mSource);
    }
    // A load as the preset manager's loading switch brackets it.
    void Load(const std::string& inName)
    {
        mRecorder.BeginPresetChangeUndo(0);
        Edit(8, kCutoff, 0.9f); // values the load writes
        mSource.mCurrent = MakePreset(inName);
        mRecorder.EndPresetChangeUndo();
    }

    ScratchFolder mScratch;
    FakePresetSource mSource;
};

TEST(UndoRecorderPresets, ALoadIsOneChangeThatUndoAndRedoReload)
{
    PresetLoadFixture fixture;
    fixture.mSource.mModified = true;
    fixture.Load("Bright");
    EXPECT_TRUE(fixture.mUndo.IsEnabled());
    EXPECT_FALSE(fixture.mRecorder.IsCapturingPresetChange());
    EXPECT_EQ(EntryNames(fixture.mUndo), (std::vector<std::string>{"Initial State", "Preset Load : Bright"}));

    fixture.mClock.AdvanceMs(200);
    fixture.mUndo.Undo();
    EXPECT_EQ(fixture.mSource.mCurrent.mId.mName, "Init");
    fixture.mClock.AdvanceMs(200);
    fixture.mUndo.Redo();
    EXPECT_EQ(fixture.mSource.mLoads, (std::vector<std::string>{"Init", "Bright"}));
    // Nothing is left in the private folder once the loads have read their files.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fixture.mScratch.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST(UndoRecorderPresets, RecordingOffLeavesTheHistoryAndBeforeInitialisationALoadClearsIt)
{
    PresetLoadFixture fixture;
    fixture.mClock.AdvanceMs(200);
    fixture.Edit(kSourceGesture, kMode, 1.f);
    fixture.mRecorder.SetUndoRecording(false, false);
    fixture.Load("Bright");
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 1);

    fixture.mRecorder.SetUndoRecording(true, false);
    fixture.mHost.mInitialised = false;
    fixture.Load("Dark");
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
    EXPECT_TRUE(fixture.mUndo.IsEnabled());

    // Switching recording off with clear set empties the history.
    fixture.mHost.mInitialised = true;
    fixture.mClock.AdvanceMs(4000);
    fixture.Load("Warm");
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 1);
    fixture.mRecorder.SetUndoRecording(false, true);
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
}

TEST(UndoRecorderPresets, AFailedCaptureLeavesRecordingWorking)
{
    PresetLoadFixture fixture;
    fixture.mSource.mHasBrowser = false;
    fixture.Load("Bright");
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
    EXPECT_TRUE(fixture.mUndo.IsEnabled());
    fixture.mClock.AdvanceMs(200);
    fixture.Edit(kSourceGesture, kMode, 1.f);
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 1);
}

TEST(UndoRecorderPresets, ALoadEndingDuringAnUndoRecordsNothingAndGivesRecordingBack)
{
    PresetLoadFixture fixture;
    bool ready = false;
    fixture.mUndo.AddChange(
        std::make_unique<LambdaUndoableChange>([] { return true; }, [&ready] { return ready; }, "slow"));
    fixture.mClock.AdvanceMs(200);
    fixture.mRecorder.BeginPresetChangeUndo(0);
    fixture.mUndo.Undo();
    ASSERT_TRUE(fixture.mUndo.IsReplaying());
    fixture.mSource.mCurrent = MakePreset("Bright");
    fixture.mRecorder.EndPresetChangeUndo();
    EXPECT_FALSE(fixture.mRecorder.IsCapturingPresetChange());
    EXPECT_TRUE(fixture.mUndo.IsEnabled());
    ready = true;
    fixture.mPosted.RunPending();
    EXPECT_EQ(EntryNames(fixture.mUndo), (std::vector<std::string>{"Initial State", "slow"}));
    EXPECT_EQ(fixture.mUndo.GetCurrentIndex(), 0);
}

TEST(UndoRecorderPresets, RestoringRecordingEndsTheCaptureWithoutAChange)
{
    PresetLoadFixture fixture;
    fixture.mUndo.SetEnabled(true);
    fixture.mRecorder.BeginPresetChangeUndo(0);
    EXPECT_FALSE(fixture.mUndo.IsEnabled());
    // A second begin during the capture changes nothing.
    fixture.mRecorder.BeginPresetChangeUndo(1);
    fixture.mRecorder.RestoreUndoRecording(false, false);
    EXPECT_TRUE(fixture.mUndo.IsEnabled());
    fixture.mRecorder.EndPresetChangeUndo();
    EXPECT_EQ(fixture.mUndo.GetNumTransactions(), 0);
}

} // namespace
