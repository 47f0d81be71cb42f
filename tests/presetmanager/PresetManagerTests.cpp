// The plug-in's preset manager over a controller holding the test instruments:
// reserved parameters, guarded conversions, voice file import, names and values.
#include "PresetManagerFixture.h"
#include "VST3/BaseControllerMessageListener.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace presetmgrtest
{
namespace
{

// Records what the manager tells its listeners.
class RecordingListener : public Vorlake::JuceVorlakeLib::IPresetManager::IListener
{
public:
    explicit RecordingListener(std::vector<std::string>* ioLog, std::string inName)
        : mLog(ioLog), mName(std::move(inName))
    {
    }
    void OnPresetManagerChanged() override { mLog->push_back(mName + " changed"); }
    void OnCurrentPresetChanged() override { mLog->push_back(mName + " current"); }
    void OnPresetLoadingFinished() override { mLog->push_back(mName + " finished"); }
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override
    {
        mLog->push_back(mName + " modified " + inId.mName + " " + std::to_string(inPart) + " " +
                        std::to_string(inEntry));
    }

private:
    // Listeners may share one log; the name in front of each event then shows the order of calls
    // across them.
    std::vector<std::string>* mLog;
    std::string mName;
};

// A loader that only keeps the pending flag.
class PendingLoader : public Vorlake::JuceVorlakeLib::PresetLoader
{
public:
    PendingLoader() : PresetLoader(nullptr) {}
    // Raises the pending flag and loads nothing. Nothing in this class lowers it again, so a test
    // has to do that itself.
    bool Post(const Vorlake::JuceVorlakeLib::PresetLoadRequest&) override
    {
        SetPending(true);
        return true;
    }
    int LoadStep1(PresetData&, const Vorlake::JuceVorlakeLib::PresetLoadRequest&,
                  Vorlake::JuceVorlakeLib::IPresetParamWrapper&) override
    {
        return 2;
    }
    void Stop() override {}
    // Reports idle even after a post, so a refusal seen with this loader comes from the pending
    // flag and not from a busy worker.
    bool IsBusy() const override { return false; }
};

class ManagerWithLoader : public PresetManager
{
public:
    explicit ManagerWithLoader(BaseController* inController) : PresetManager(inController)
    {
        // The loader is a member of the base class, so it is put in place in the body, once the
        // base constructor has run.
        mAsyncPresetLoader = std::make_unique<PendingLoader>();
    }
};

using PresetManagerTest = ControllerFixture;

// A list parameter whose entry of 1.0 carries a mapping but no item list; its
// items came with 1.2.
constexpr std::uint32_t kLateListInstrument = 98;

void RegisterLateListInstrument()
{
    static std::once_flag once;
    // The descriptor array is a singleton for the whole process, so a second run of the calling
    // test must not add the instrument again.
    std::call_once(once, [] {
        InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Add(kLateListInstrument);
        ItemList* items = set.AddItemList();
        items->mNames = {"Low", "High"};
        items->mValues = {0, 1};
        ParamDescriptor mode = PlainDescriptor("Mode");
        mode.mIsList = true;
        VersionedDescriptor mappingOnly;
        // This entry keeps its null-like state for the item list on purpose of the cases below: a
        // preset saved as 1.1.0 falls to 1.0.0 and finds no items, while 1.3.0 falls to 1.2.0 and
        // finds them.
        mappingOnly.mVersion = {1, 0, 0};
        VersionedDescriptor withItems;
        withItems.mVersion = {1, 2, 0};
        withItems.mItemList = items;
        mode.mVersionedMappings = {mappingOnly, withItems};
        // The descriptor itself carries the list too. A lookup that fell back from the 1.0.0 entry
        // to this one would answer "High" where an empty text is expected.
        mode.mItemList = items;
        set.AddVstDescriptor(mode);
    });
}

TEST_F(PresetManagerTest, PresetLoadingSetsTheReservedParameterAndTellsListenersWhenItEnds)
{
    std::vector<std::string> events;
    RecordingListener first(&events, "a"), second(&events, "b");
    mManager->AddListener(&first);
    mManager->AddListener(&second);
    // Listeners are told in the order of their addresses, not of their registration. Where two
    // locals lie is up to the platform, so the expected order is worked out here.
    const std::string lowFirst = &first < &second ? "a" : "b";
    const std::string highFirst = lowFirst == "a" ? "b" : "a";
    LogLines log;
    CLog::GetInstance()->SetCategoryLevel("audio_engine", kLogNotice);

    mManager->SetPresetLoadingParam(true, 0);
    EXPECT_TRUE(mManager->IsPresetLoading());
    EXPECT_TRUE(mManager->IsLoadBusy());
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetLoading)), 1.f);
    // The start of a load is not announced; listeners hear of its end only.
    EXPECT_TRUE(events.empty());
    mManager->SetPresetLoadingParam(false, 0);
    EXPECT_FALSE(mManager->IsPresetLoading());
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetLoading)), 0.f);
    EXPECT_EQ(events, (std::vector<std::string>{lowFirst + " finished", highFirst + " finished"}));
    EXPECT_EQ(log.Count("[Controller] set param PresetLoading to 1"), 1u) << log.All();
    EXPECT_EQ(log.Count("[Controller] set param PresetLoading to 0"), 1u);

    // A part load, or the controller's initial values, leave the parameter alone.
    mController->SetFloat(InternalId(kPresetLoading), 0.5f);
    // The loading state rises for a part as well, but the parameter keeps the 0.5 set above. That
    // value is neither the 0 nor the 1 a load writes, so any write would show.
    mManager->SetPresetLoadingParam(true, 1);
    EXPECT_TRUE(mManager->IsPresetLoading());
    mController->SetApplyingInitialValues(true);
    // While initial values are being applied the load context reads true, and even a load of slot
    // 0 leaves the parameter as it is.
    EXPECT_TRUE(mManager->GetLoadContext());
    mManager->SetPresetLoadingParam(true, 0);
    mController->SetApplyingInitialValues(false);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetLoading)), 0.5f);
    mManager->RemoveListener(&first);
    mManager->RemoveListener(&second);
}

// The notification of a finished load ends it itself, by whatever path it
// comes: called for the slot, or posted as a message with no callback.
TEST_F(PresetManagerTest, AFinishedLoadsNotificationEndsTheLoad)
{
    for (const bool posted : {false, true})
    {
        SCOPED_TRACE(posted ? "posted" : "called");
        std::vector<std::string> events;
        RecordingListener listener(&events, "a");
        mManager->AddListener(&listener);
        mManager->SetPresetLoadingParam(true, 0);
        // Makes sure that a load is really running; without this the checks for its end could pass
        // on a parameter that never moved.
        ASSERT_FLOAT_EQ(mController->Float(InternalId(kPresetLoading)), 1.f);
        if (posted)
        {
            // What the posted message does once the message thread takes it.
            mController->NotifyAllSlotsLater(4);
            // Hands the message to the controller directly instead of pumping the queue, with the
            // same code 4 that the other path passes for slot 0.
            mController->HandleControllerMessage(kMessageNotifyAllParams, 4, 0, ParamValue());
        }
        else
            mController->RequestSlotNotification(0, 4);
        EXPECT_FALSE(mManager->IsPresetLoading());
        EXPECT_FALSE(mController->IsPresetLoading());
        EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetLoading)), 0.f);
        // Ending the load must announce it exactly once on either path. The events vector is new
        // in each round, so the rounds do not add up.
        EXPECT_EQ(std::count(events.begin(), events.end(), "a finished"), 1);
        mManager->RemoveListener(&listener);
    }
}

TEST_F(PresetManagerTest, ReservedParameterSettersWriteSlotZero)
{
    mManager->SetMapControllerTab(0.75f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kMapControllerTab)), 0.75f);
    EXPECT_FLOAT_EQ(mManager->GetMapControllerTab(), 0.75f);
    mManager->StopPreviewPlayback();
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kUrlAudioStreamerPlay)), 0.f);
    mManager->SetHardwareFilterMode(1.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kFilterMode)), 1.f);
    struct DisplayCase
    {
        // The index as it is passed in, followed by the normalised value that the parameter must
        // hold afterwards.
        float mIndex;
        float mValue;
    };
    // Four items: the index is cut to an integer before the division by 3.
    for (const DisplayCase& display :
         {DisplayCase{2.7f, 2.f / 3.f}, DisplayCase{0.f, 0.f}, DisplayCase{3.f, 1.f}, DisplayCase{9.f, 1.f},
          DisplayCase{-2.f, 0.f}, DisplayCase{1e30f, 1.f}, DisplayCase{std::nanf(""), 0.f}})
    {
        // Worked cases: 2.7 is cut to 2 and gives 2/3; 9 is limited to 3 and gives 1; -2 is
        // limited to 0. For 1e30 the limit has to apply before the conversion, since a float
        // outside the range of int has no defined integer value. NaN counts as 0.
        mManager->SetHardwareFilterDisplay(display.mIndex);
        EXPECT_FLOAT_EQ(mController->Float(InternalId(kFilterDisplay)), display.mValue) << display.mIndex;
    }
}

TEST_F(PresetManagerTest, InstrumentsWithoutTheReservedParametersAreLeftAlone)
{
    // The smart pointer takes over the reference the new object starts with. The manager is
    // declared after it and so is destroyed first, while its controller is still alive.
    auto bare = Steinberg::owned(new TestController());
    bare->PutInstrument(0, kBareInstrument);
    PresetManager manager(bare.get());
    LogLines log;
    manager.SetMapControllerTab(1.f);
    manager.StopPreviewPlayback();
    manager.SetHardwareFilterMode(1.f);
    manager.SetPresetLoadingParam(true, 0);
    // None of these calls finds its parameter. They return without effect and, as the log check at
    // the end shows, without writing a line.
    manager.UpdatePresetModeParam(0);
    EXPECT_FLOAT_EQ(manager.GetMapControllerTab(), 0.f);
    // One item: every index shows the first.
    bare->SetFloat(InternalId(0), 0.5f);
    // With one item the divisor, items less one, would be 0, so this case cannot go through the
    // usual division. The 0.5 set before makes the written 0 visible.
    manager.SetHardwareFilterDisplay(2.f);
    EXPECT_FLOAT_EQ(bare->Float(InternalId(0)), 0.f);
    EXPECT_EQ(log.All(), "");
}

TEST_F(PresetManagerTest, WithoutControllerEveryOperationIsNeutral)
{
    PresetManager manager(nullptr);
    manager.SetMapControllerTab(1.f);
    manager.SetPresetLoadingParam(true, 0);
    manager.SetHardwareFilterDisplay(1.f);
    EXPECT_FLOAT_EQ(manager.GetMapControllerTab(), 0.f);
    // Unlike a part load on a real controller, a load announced without any controller does not
    // even raise the loading state.
    EXPECT_FALSE(manager.IsPresetLoading());
    EXPECT_FALSE(manager.HasVoiceConvertor());
    EXPECT_FALSE(manager.LoadPartMappings(0, {}));
    EXPECT_EQ(manager.GetOutputHWManager(), nullptr);
    float value = 0.f;
    EXPECT_FALSE(manager.GetPartFloatValue("x", value, 0));
    std::string name;
    manager.GetInstrumentName(name, 0);
    // The name falls back to a fixed text instead of staying empty, so callers have something to
    // show.
    EXPECT_EQ(name, "KYV V");
    EXPECT_TRUE(manager.GetStatePresetData().mValues.empty());
    EXPECT_FALSE(manager.SetStateFromPresetData(PresetData(), 0));
    EXPECT_FALSE(manager.QueryMidiAssignment());
}

TEST_F(PresetManagerTest, BrowserPreferencesLiveInThePreferenceFile)
{
    Preferences& file = mController->GetPreferences();
    // Points the preferences into the scratch folder before anything is saved, so the test writes
    // to its own file.
    file.mFilePath = (mScratch / "prefs" / Preferences::kFileName).string();
    file.SetValue("Volume", 0.25f);
    float value = -1.f;
    // A preference that was never set is reported by the return value, which lets a caller tell
    // "not set" from a stored 0.
    EXPECT_FALSE(mManager->GetPreference("Pref_presetbrowserresultlist_column2_type", value));
    mManager->SetPreference("Pref_presetbrowserresultlist_column2_type", 1.f);
    mManager->SetPreference("Pref_presetbrowserresultlist_featured", 0.f);
    ASSERT_TRUE(mManager->GetPreference("Pref_presetbrowserresultlist_column2_type", value));
    EXPECT_FLOAT_EQ(value, 1.f);

    // Saved at once, as editor values beside the parameters already kept.
    Preferences reread;
    reread.mFilePath = file.mFilePath;
    // A second object reads the file from disk. Finding the values there shows that setting a
    // preference also saved it, as the test itself calls no save.
    ASSERT_TRUE(reread.Load());
    EXPECT_FLOAT_EQ(reread.mGuiValues.at("Pref_presetbrowserresultlist_column2_type"), 1.f);
    EXPECT_FLOAT_EQ(reread.mGuiValues.at("Pref_presetbrowserresultlist_featured"), 0.f);
    // The parameter value put in before must survive the saving of the editor values, since both
    // kinds share the file.
    EXPECT_EQ(reread.GetValue("Volume"), 0.25f);
    std::ifstream text(file.mFilePath);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string xml((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find(R"(<gui name="Pref_presetbrowserresultlist_column2_type" value="1.000000")"), std::string::npos)
        << xml;

    // Without a controller the values stay with the manager.
    PresetManager alone(nullptr);
    alone.SetPreference("Pref_presetbrowserresultlist_favorites", 1.f);
    ASSERT_TRUE(alone.GetPreference("Pref_presetbrowserresultlist_favorites", value));
    EXPECT_FLOAT_EQ(value, 1.f);
    // "featured" was set through the other manager only, so a manager without a controller sees
    // nothing of it.
    EXPECT_FALSE(alone.GetPreference("Pref_presetbrowserresultlist_featured", value));
}

TEST_F(PresetManagerTest, PresetModeFollowsTheCurrentPresetAndItsParts)
{
    mController->PutInstrument(1, kTestInstrument);
    // 0.5 is neither the 0 of a single preset nor the 1 of a multi preset, so a slot that still
    // reads 0.5 was not written.
    mController->SetFloat(InternalId(kPresetMode, 0), 0.5f);
    mController->SetFloat(InternalId(kPresetMode, 1), 0.5f);
    // A single preset of the container instrument shows its mode on part 1.
    PresetData container(PresetDataId("Bank", "Container", "Keys", "Tester"));
    container.mId.mInstrumentId = 60;
    // In single mode the container writes 0 to slot 1 and leaves slot 0 at 0.5. The same preset in
    // multi mode writes 1 to slot 0.
    mManager->SetCurrentPreset(container, "test.preset", 0);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetMode, 1)), 0.f);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetMode, 0)), 0.5f);
    // A multi preset on slot 0.
    container.mId.mMode = PresetDataId::eMode_Multi;
    mManager->SetCurrentPreset(container, "test.preset", 0);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetMode, 0)), 1.f);
    // Part n reads its own identity.
    container.mSlotIds.resize(1);
    container.mSlotIds[0].mMode = PresetDataId::eMode_Multi;
    mManager->SetCurrentPreset(container, "test.preset", 0);
    // Slot 1 takes its mode from index 0 of the slot list, so it now goes from 0 to 1 with that
    // part's own multi mode.
    mManager->UpdatePresetModeParam(1);
    EXPECT_FLOAT_EQ(mController->Float(InternalId(kPresetMode, 1)), 1.f);
}

TEST_F(PresetManagerTest, ConversionsAreRefusedWhileALoadIsPending)
{
    ManagerWithLoader manager(mController.get());
    std::vector<std::string> events;
    RecordingListener listener(&events, "l");
    manager.AddListener(&listener);
    // An empty request is enough: the loader looks at nothing in it and just raises the pending
    // flag.
    manager.PostLoad({});
    LogLines log;
    EXPECT_FALSE(manager.ConvertToMulti());
    EXPECT_FALSE(manager.ConvertToSingle(1));
    // A refused conversion must leave no trace but its log line: the mode stays single and the
    // listener hears nothing.
    EXPECT_EQ(manager.GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    EXPECT_EQ(log.Count("Cannot convert to multi during a preset load"), 1u);
    EXPECT_EQ(log.Count("Cannot come back to single during a preset load"), 1u);
    EXPECT_TRUE(events.empty());

    // Ends the pending state by hand, as this loader has no load that could finish.
    manager.GetAsyncPresetLoader()->SetPending(false);
    PresetData container(PresetDataId("Bank", "Two", "Keys", "Tester"));
    container.mId.mInstrumentId = 60;
    container.mId.mInstrumentPart1 = 25;
    container.mId.mInstrumentPart2 = 25;
    manager.SetCurrentPreset(container, "test.preset", 0);
    // Drops whatever the change of preset announced, so that the conversion's events stand alone.
    events.clear();
    EXPECT_TRUE(manager.ConvertToMulti());
    EXPECT_EQ(manager.GetCurrentPreset().mId.mMode, PresetDataId::eMode_Multi);
    EXPECT_TRUE(manager.GetCurrentPreset().mId.mSlotFlagA);
    EXPECT_TRUE(manager.GetCurrentPreset().mId.mSlotFlagB);
    EXPECT_TRUE(manager.IsModified());
    // The conversion marks the preset as modified but sends no "modified" event; listeners get a
    // single "current" instead.
    EXPECT_EQ(events, std::vector<std::string>{"l current"});
    manager.RemoveListener(&listener);
}

TEST_F(PresetManagerTest, EditingAPartSettingOfASingleContainerMakesItMulti)
{
    PresetData container(PresetDataId("Bank", "Container", "Keys", "Tester"));
    container.mId.mInstrumentId = 60;
    mManager->SetCurrentPreset(container, "test.preset", 0);
    mManager->MarkPresetModified(1, 0, 0); // a setting also stored in states: stays single
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    EXPECT_TRUE(mManager->IsModified());
    // Parameter ids hold the slot as a multiple of the stride, so this is index 0 of slot 1. The
    // same index in slot 0 does convert the preset, as the next edit shows.
    mManager->MarkPresetModified(kSlotIdStride + 0, 0, 0); // slot 1: not the container's own
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    mManager->MarkPresetModified(0, 0, 0);
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mMode, PresetDataId::eMode_Multi);

    // A setting of host kind 4 is a part's too, though it is kept in states.
    mManager->SetCurrentPreset(container, "test.preset", 0);
    // The manager converted its own preset and not the local container, so setting the container
    // again brings back single mode. The assertion makes sure that the next edit starts from
    // there.
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    mManager->MarkPresetModified(2, 0, 0);
    EXPECT_EQ(mManager->GetCurrentPreset().mId.mMode, PresetDataId::eMode_Multi);
}

TEST_F(PresetManagerTest, ClassicVoiceFilesBecomePresetsNamedAfterTheirVoices)
{
    struct ImportCase
    {
        std::vector<std::string> mVoices;
        std::vector<std::string> mNames;
    };
    // Twelve voices take the numbering past one digit: "09 V8" is followed by "10 V9", which keeps
    // the names in voice order when sorted as text.
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back("V" + std::to_string(i));
    const std::vector<ImportCase> cases = {
        {{"Solo Brass"}, {"Solo Brass"}},
        {{"E.PIANO 1", "Bass/Lead:2", " \\/:*?\"<>| "}, {"01 E.PIANO 1", "02 BassLead2", "03 bank32"}},
        {twelve,
         {"01 V0", "02 V1", "03 V2", "04 V3", "05 V4", "06 V5", "07 V6", "08 V7", "09 V8", "10 V9", "11 V10",
          "12 V11"}},
        {{}, {}},
    };
    // A lone voice keeps its plain name, while several get a two-digit number counted from 1.
    // Characters that file names cannot hold are removed, so "Bass/Lead:2" becomes "BassLead2". A
    // name with nothing left takes the file's own, "bank32". No voices give no presets.
    for (const ImportCase& file : cases)
    {
        mController->mConvertor.mNames = file.mVoices;
        std::vector<PresetData> presets;
        mManager->ImportClassicVoiceFile("/tmp/voices/bank32.syx", presets, "Classic");
        ASSERT_EQ(presets.size(), file.mNames.size());
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            const PresetDataId& id = presets[i].mId;
            EXPECT_EQ(id.mName, file.mNames[i]);
            EXPECT_EQ(id.mPack, "Classic_Sysex");
            EXPECT_EQ(id.mType, "Keys");
            EXPECT_EQ(id.mSoundDesigner, "SysEx");
            EXPECT_EQ(id.mInstrumentId, 25);
            // Voice i carries i / 100, for example 0.11 for the twelfth, so a preset paired with
            // the wrong voice would show here.
            EXPECT_FLOAT_EQ(presets[i].mValues.at("Voice"), static_cast<float>(i) / 100.f);
            EXPECT_EQ(presets[i].mData.at("Bytes"), "abc");
            // The import also saves: each preset is found as a file under the user folder, in a
            // folder named after its pack.
            EXPECT_TRUE(std::filesystem::exists(mScratch / "KYV V" / "User" / id.mPack / id.mName)) << id.mName;
        }
    }
    EXPECT_TRUE(mManager->HasVoiceConvertor());
    // Without a convertor the import leaves the list empty instead of making presets with no voice
    // data.
    mController->mHasConvertor = false;
    std::vector<PresetData> presets;
    mManager->ImportClassicVoiceFile("/tmp/voices/bank32.syx", presets, "Classic");
    EXPECT_TRUE(presets.empty());
    EXPECT_FALSE(mManager->HasVoiceConvertor());
}

TEST_F(PresetManagerTest, NamesAndStoredValueTexts)
{
    std::string text;
    mManager->GetParamNameOfDisplayName(text, "Cutoff Display");
    EXPECT_EQ(text, "Cutoff");
    // The two lookups treat a miss differently: an unknown display name empties the text, while an
    // unknown parameter name, further down, is handed back as it is.
    mManager->GetParamNameOfDisplayName(text, "Nothing");
    EXPECT_EQ(text, "");
    mManager->GetParamDisplayNameOfName(text, static_cast<std::int32_t>(kTestInstrument), "Gain");
    EXPECT_EQ(text, "Gain Display");
    mManager->GetParamDisplayNameOfName(text, static_cast<std::int32_t>(kTestInstrument), "Unknown");
    EXPECT_EQ(text, "Unknown");
    mManager->GetInstrumentName(text, 0);
    EXPECT_EQ(text, Vorlake::JuceVorlakeLib::InstrumentCatalog::GetFullName(kTestInstrument, true));

    struct FormatCase
    {
        std::string mName;
        float mValue;
        Version mVersion;
        std::pair<std::string, std::string> mExpected;
        // The default lets most rows leave the instrument out; the "Mode" rows name theirs.
        std::uint32_t mInstrument = kTestInstrument;
    };
    // Has to run before the cases are formatted, since the "Mode" rows need this instrument's
    // descriptors.
    RegisterLateListInstrument();
    const std::vector<FormatCase> cases = {
        {"Gain", 0.5f, {1, 2, 0}, {"Gain Display", "10"}},
        // Lists follow the version the preset was saved with.
        {"Wave", 0.4f, {1, 1, 0}, {"Wave Display", "Saw"}},
        {"Wave", 0.4f, {1, 0, 0}, {"Wave Display", "Saw"}},
        {"Wave", 0.4f, {1, 2, 0}, {"Wave Display", "Saw"}},
        {"Wave", 0.4f, {1, 3, 0}, {"Wave Display", "Square"}},
        {"Wave", 1.0f, {1, 3, 0}, {"Wave Display", "Noise"}},
        {"Wave", std::nanf(""), {1, 3, 0}, {"Wave Display", "Sine"}},
        {"Wave", 1e30f, {1, 3, 0}, {"Wave Display", "Noise"}},
        {"Unknown", 0.25f, {1, 0, 0}, {"Unknown", "0.250000"}},
        // The version's entry has no item list: no item to name, not today's.
        {"Mode", 0.75f, {1, 1, 0}, {"Mode", ""}, kLateListInstrument},
        {"Mode", 0.75f, {1, 0, 0}, {"Mode", ""}, kLateListInstrument},
        {"Mode", 0.75f, {1, 3, 0}, {"Mode", "High"}, kLateListInstrument},
    };
    // The entry used is the newest one not above the saved version, so 0.4 on "Wave" reads "Saw"
    // up to 1.2.0 and "Square" at 1.3.0. On the two items of "Mode", 0.75 rounds to "High". Values
    // off the scale still name an item: 1e30 gives the same "Noise" as 1.0. An unknown parameter
    // keeps its name and shows the number with six decimals.
    for (const FormatCase& format : cases)
    {
        std::pair<std::string, std::string> result;
        mManager->FormatPresetParamValue(result, static_cast<std::int32_t>(format.mInstrument), format.mName,
                                         format.mValue, format.mVersion);
        EXPECT_EQ(result, format.mExpected) << format.mName << " " << format.mVersion.ToString();
    }
}

TEST_F(PresetManagerTest, SavedFilesCarryNoProductIdsNorProductInformation)
{
    PresetData preset;
    preset.mId = PresetDataId("Bank", "Layered", "Keys", "Ann");
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = PresetDataId::eMode_Multi;
    preset.mId.mProductIds = {7, 11};
    preset.mId.mProductInfo = "owner's licence";
    // The parts get ids and information of their own, because clearing only the container's would
    // leave these in the file.
    for (const char* name : {"Upper", "Lower"})
    {
        PresetDataId part("Bank", name, "Keys", "Ann");
        part.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
        part.mProductIds = {3};
        part.mProductInfo = "part's licence";
        preset.mSlotIds.push_back(part);
    }
    ASSERT_TRUE(mManager->SavePreset(preset, 0, false));

    std::vector<std::filesystem::path> written;
    // Searches the whole scratch tree by file name, so the test does not depend on the folders the
    // manager chooses.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mScratch))
        if (entry.is_regular_file() && entry.path().filename() == "Layered")
            written.push_back(entry.path());
    // Must hold before the first path is used, and also shows that a single save leaves one file
    // of that name.
    ASSERT_EQ(written.size(), 1u);
    PresetData stored;
    ASSERT_TRUE(PresetData::ReadPresetFile(written[0], stored, 0));
    EXPECT_EQ(stored.mId.mName, "Layered");
    EXPECT_TRUE(stored.mId.mProductIds.empty());
    EXPECT_EQ(stored.mId.mProductInfo, "");
    // Guards the loop below, which would pass without checking anything if the parts had been lost
    // on the way.
    ASSERT_EQ(stored.mSlotIds.size(), 2u);
    for (const PresetDataId& part : stored.mSlotIds)
    {
        EXPECT_TRUE(part.mProductIds.empty()) << part.mName;
        EXPECT_EQ(part.mProductInfo, "") << part.mName;
    }
}

TEST_F(PresetManagerTest, PartValuesLiveInTheSlotRecords)
{
    float value = 0.f;
    EXPECT_FALSE(mManager->GetPartFloatValue("Zoom", value, 0));
    mManager->SetPartFloatValue("Zoom", 1.5f, false, 0);
    EXPECT_TRUE(mManager->GetPartFloatValue("Zoom", value, 0));
    EXPECT_FLOAT_EQ(value, 1.5f);
    // Values are kept for each slot separately, so the "Zoom" of slot 0 is not found under slot 1.
    EXPECT_FALSE(mManager->GetPartFloatValue("Zoom", value, 1));
    std::string text = "moved";
    // This setter is given the string to move from, so the text must not be read again here. The
    // copying variant below takes a plain text and replaces the value under the same name.
    mManager->SetPartTextValue("Skin", std::move(text), false, 1);
    std::string read;
    EXPECT_TRUE(mManager->GetPartTextValue("Skin", read, 1));
    EXPECT_EQ(read, "moved");
    mManager->SetPartTextValueCopy("Skin", "copied", false, 1);
    EXPECT_TRUE(mManager->GetPartTextValue("Skin", read, 1));
    EXPECT_EQ(read, "copied");
}

TEST_F(PresetManagerTest, EditedPartSelectsTheMappingSlotAndTheWholePresetEndsMappingMode)
{
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    mappings.SetReady(true);
    mappings.SetMappingModeParam(true);
    mManager->SetEditedPart(2);
    EXPECT_EQ(mManager->GetEditedPart(), 2);
    // A single-instrument preset keeps its mappings in the main slot.
    EXPECT_EQ(mappings.GetCurrentSlot(), 0);
    EXPECT_TRUE(mappings.IsMappingModeOn());
    // No part at all: the mapping manager is told too, and goes back to the
    // slot that holds this preset's mappings; the mapping mode ends only on
    // the whole preset.
    mappings.ShowSlot(2);
    // Slot 2 was shown just before, so reading slot 0 after this call proves a real change and not
    // a leftover.
    mManager->SetEditedPart(-1);
    EXPECT_EQ(mManager->GetEditedPart(), -1);
    EXPECT_EQ(mappings.GetCurrentSlot(), 0);
    EXPECT_TRUE(mappings.IsMappingModeOn());
    // Part 0 is the whole preset, as against -1 for no part. Both lead to slot 0, but this one
    // also ends the mapping mode.
    mManager->SetEditedPart(0);
    EXPECT_EQ(mappings.GetCurrentSlot(), 0);
    EXPECT_FALSE(mappings.IsMappingModeOn());
}

TEST_F(PresetManagerTest, PresetsOfANewerInstrumentVersionFailTheCheckBeforeALoad)
{
    struct VersionCase
    {
        std::string mSaved;
        bool mAccepted;
    };
    // The test instrument is installed as 1.2.0; major and minor decide.
    for (const VersionCase& version : {VersionCase{"1.3.0", false}, VersionCase{"2.0.0", false},
                                       VersionCase{"1.2.9", true}, VersionCase{"1.0.0", true}, VersionCase{"", true}})
    {
        PresetData preset(PresetDataId("Bank", "Versioned", "Keys", "Tester"));
        preset.mId.mInstrumentId = static_cast<std::int32_t>(kTestInstrument);
        preset.mId.mInstrumentVersion = version.mSaved;
        // Against 1.2.0, a saved 1.3.0 fails on the minor number and 2.0.0 on the major one. 1.2.9
        // passes because the last number is not compared, and a preset without a version passes
        // too.
        EXPECT_EQ(mManager->CheckPresetVersions(preset, 25), version.mAccepted) << version.mSaved;
    }
}

TEST_F(PresetManagerTest, ControllerBytesAndSlotRemoval)
{
    mManager->SetControllerFlag(true);
    EXPECT_TRUE(mManager->GetControllerFlag());
    mManager->SetControllerFlag(false);
    EXPECT_FALSE(mManager->GetControllerFlag());
    EXPECT_FALSE(mManager->IsEngineFlagSet());
    // The manager has no setter for this flag; it reads the atomic in the controller's audio part,
    // so the test changes it there and puts it back afterwards.
    mController->GetAudio().mSlotActivity.store(true);
    EXPECT_TRUE(mManager->IsEngineFlagSet());
    mController->GetAudio().mSlotActivity.store(false);
    // The addresses are compared: the manager hands out the controller's own objects, not copies.
    EXPECT_EQ(mManager->GetUndoSystem(), &mController->GetUndoSystem());
    EXPECT_EQ(mManager->GetUndoSystemGetter(), &mController->GetUndoSystemGetter());

    PresetData container(PresetDataId("Bank", "Two", "Keys", "Tester"));
    container.mId.mInstrumentId = 60;
    container.mId.mMode = PresetDataId::eMode_Multi;
    container.mSlotIds.resize(2);
    container.mSlotIds[1].mName = "Second";
    mManager->SetCurrentPreset(container, "test.preset", 0);
    // Slots are counted from 1 here, so slot 2 is index 1. Removal empties the identity but keeps
    // the place in the list, otherwise at(1) would throw.
    mManager->RemoveSlot(2);
    EXPECT_EQ(mManager->GetCurrentPreset().mSlotIds.at(1).mName, "");
    // A preset without a name keeps its slots.
    container.mId.mName.clear();
    mManager->SetCurrentPreset(container, "test.preset", 0);
    // The name that decides is the container's: with it empty, the same call leaves "Second" in
    // place.
    mManager->RemoveSlot(2);
    EXPECT_EQ(mManager->GetCurrentPreset().mSlotIds.at(1).mName, "Second");
}

// The sound-design flag is stored whether or not its marker file can be
// written; a marker that cannot be written is skipped without a line in the log.
TEST_F(PresetManagerTest, SoundDesignModeMarkerIsWrittenOrSkippedSilently)
{
    namespace fs = std::filesystem;
    const fs::path marker = Vorlake::JuceVorlakeLib::GetSoundDesignMarkerPath();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Stops the test before it removes or writes anything if the marker is not under the folder
    // set for this run. Searching backwards from position 0 is a test for "starts with".
    ASSERT_TRUE(dataHome != nullptr && marker.string().rfind(dataHome, 0) == 0)
        << "the marker must lie in this test's own data folder: " << marker;
    const auto readMarker = [&marker] {
        std::ifstream in(marker, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::error_code ignored;
    fs::remove_all(marker, ignored);
    fs::create_directories(marker.parent_path());
    LogLines log;

    mManager->SetSoundDesignMode(1);
    // The mode is read from the manager and the marker from disk, since the two can part ways, as
    // the last section shows.
    EXPECT_TRUE(mManager->IsSoundDesignMode());
    EXPECT_EQ(readMarker(), "1");
    mManager->SetSoundDesignMode(0);
    EXPECT_FALSE(mManager->IsSoundDesignMode());
    EXPECT_EQ(readMarker(), "0");

    // A folder where the marker goes: the file cannot replace it.
    fs::remove(marker);
    // The inner folder makes the marker path a folder that is not empty, which neither a plain
    // removal nor a rename of a file onto it can replace.
    fs::create_directories(marker / "kept");
    mManager->SetSoundDesignMode(1);
    EXPECT_TRUE(mManager->IsSoundDesignMode());
    EXPECT_TRUE(fs::is_directory(marker / "kept"));
    // The failed write stays out of the log, while the mode asked for is still in force.
    EXPECT_EQ(log.Count("Could not write file"), 0u) << log.All();
    fs::remove_all(marker, ignored);
}

struct MarkerCase
{
    const char* mName;
    enum Kind
    {
        kNone,
        kFile,
        kFolder
    } mKind;
    const char* mContent;
    // Makes a file large without hiding its first character, which is the one that decides the
    // mode.
    std::size_t mPadding; // bytes of "x" after the content
    // The values expected from the loader for this state of the disk.
    bool mAvailable, mDesignMode, mValidator;
};

// The marker counts by being there: one over the small-file size or one that
// is no file at all is still a marker, and the validator marker beside it is
// then ignored. Only a first "0" switches the mode off.
TEST_F(PresetManagerTest, SoundDesignMarkerCountsByBeingThere)
{
    namespace fs = std::filesystem;
    const fs::path marker = Vorlake::JuceVorlakeLib::GetSoundDesignMarkerPath();
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(dataHome != nullptr && marker.string().rfind(dataHome, 0) == 0)
        << "the marker must lie in this test's own data folder: " << marker;
    const fs::path validator = marker.parent_path() / "validatormode.txt";
    fs::create_directories(marker.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // loader looks. It stays for all cases, and validator mode is still expected just where no
    // sound-design marker exists.
    std::ofstream(validator) << "1";
    // 100u << 10 is 102400 bytes of padding, so those files hold 102401 bytes. The empty file and
    // the folder both count as "on", because neither begins with "0".
    const MarkerCase cases[] = {
        {"no marker", MarkerCase::kNone, "", 0, false, false, true},
        {"off", MarkerCase::kFile, "0", 0, true, false, false},
        {"on", MarkerCase::kFile, "1", 0, true, true, false},
        {"empty", MarkerCase::kFile, "", 0, true, true, false},
        {"off, over the small-file size", MarkerCase::kFile, "0", 100u << 10, true, false, false},
        {"on, over the small-file size", MarkerCase::kFile, "1", 100u << 10, true, true, false},
        {"a folder", MarkerCase::kFolder, "", 0, true, true, false},
    };
    std::error_code ignored;
    for (const MarkerCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // Each case starts from nothing. The recursive form is needed because the case before may
        // have left a folder with something in it.
        fs::remove_all(marker, ignored);
        if (test.mKind == MarkerCase::kFolder)
            fs::create_directories(marker / "kept");
        else if (test.mKind == MarkerCase::kFile)
            std::ofstream(marker, std::ios::binary) << test.mContent << std::string(test.mPadding, 'x');
        const Vorlake::JuceVorlakeLib::ModeMarkers markers = Vorlake::JuceVorlakeLib::LoadModeMarkerFiles();
        EXPECT_EQ(markers.mSoundDesignAvailable, test.mAvailable);
        EXPECT_EQ(markers.mSoundDesignMode, test.mDesignMode);
        EXPECT_EQ(markers.mValidatorMode, test.mValidator);
    }
    fs::remove_all(marker, ignored);
    // Both markers are removed at the end, so a later test in the same data folder does not start
    // in one of these modes.
    fs::remove(validator, ignored);
}

} // namespace
} // namespace presetmgrtest
