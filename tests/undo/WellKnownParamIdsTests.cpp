// The per-slot tables of well-known parameter ids: filling from an
// instrument's descriptors, the two sets and the active-set selector, the
// slot swap, the MIDI controller rows resolved through a part's MIDI
// preference file, and the name resolvers.

#include "UndoTestSupport.h"

#include "Params/ParameterDescriptors.h"
#include "VST3/WellKnownParamIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace
{
using namespace Vorlake::WrapperLib;
using undotest::ScratchFolder;

constexpr std::uint32_t kMain = 201;  // has "Split Point" third and the mod wheel on controller 1
constexpr std::uint32_t kOther = 202; // a few names at other places
constexpr std::uint32_t kPart = 203;  // a part instrument without mod wheel, ten parameters
// Row and column numbers address the MIDI controller table, and row 6 carries the name
// VST3_CtrlModWheel.
constexpr std::uint32_t kModWheelRow = 6;
constexpr std::uint32_t kPitchBendRow = 0;
// This is a row in the table of well-known names, not a parameter id. The id comes from where an
// instrument declares "Split Point", which is index 2 in kMain and index 0 in kOther.
constexpr std::uint32_t kSplitPoint = 22;  // table A
constexpr std::uint32_t kBrowsePreset = 5; // table B
constexpr std::uint32_t kMidiChannel = 5;  // table C
// The flag is OR-ed onto the slot-qualified index, so the first internal parameter in slot 2 is
// kInternal | 2000000.
constexpr std::uint32_t kInternal = kInternalParamFlag;

ParamDescriptor Named(const std::string& inName)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    return descriptor;
}

// Each test that needs descriptors calls this first, so it can run alone or in any order. The
// order of the Add calls below fixes the indices that the expected ids are built from, so
// inserting a name in the middle shifts them.
void RegisterInstruments()
{
    // The registry is reached through a singleton and outlives a single test. The static
    // initialiser makes the registration run once per process, however many tests call it.
    static const bool registered = [] {
        auto* registry = InstrumentParamDescArray::GetInstance();
        // Indices follow the list: "Split Point" is 2, "Browse Preset" 3, the plain mod wheel 4,
        // and its channel 1 and channel 2 variants 5 and 6. There is deliberately no channel 3
        // variant for the tests to find.
        InstrumentParamDesc& main = registry->Add(kMain);
        for (const char* name : {"Osc", "Gain", "Split Point", "Browse Preset", "VST3_CtrlModWheel",
                                 "Channel1_VST3_CtrlModWheel", "Channel2_VST3_CtrlModWheel"})
            main.AddVstDescriptor(Named(name));
        // Internal descriptors count from 0 on their own, so this one has index 0 although seven
        // host parameters precede it.
        main.AddInternalDescriptor(Named("MIDI Channel"));
        // Ties the mod wheel name to controller 1, the number under which the preference-file
        // tests assign a parameter.
        main.AddMidiChannelParams("VST3_CtrlModWheel", 1);

        InstrumentParamDesc& other = registry->Add(kOther);
        for (const char* name : {"Split Point", "Browse Preset"})
            other.AddVstDescriptor(Named(name));
        // Takes internal index 0 and so moves "MIDI Channel" to index 1. That makes kOther's id
        // differ from kMain's in the same slot.
        other.AddInternalDescriptor(Named("Spare"));
        other.AddInternalDescriptor(Named("MIDI Channel"));

        InstrumentParamDesc& part = registry->Add(kPart);
        // The fillers take indices 0 to 8, which leaves 9 for the pitch bend below. An assigned
        // index of 10 is therefore the first one outside this instrument.
        for (int i = 0; i < 9; ++i)
            part.AddVstDescriptor(Named("P" + std::to_string(i)));
        part.AddVstDescriptor(Named("VST3_PitchBend"));
        return true;
    }();
    (void)registered;
}

// Wraps a plain number so that expectations compare optional with optional. An empty pair of
// braces in a case table stands for "no id".
std::optional<std::uint32_t> Id(std::uint32_t inValue)
{
    return inValue;
}

// An id is slot * 1000000 + index: "Split Point" at index 2 of kMain in slot 2 gives 2 * 1000000 +
// 2 = 2000002.
TEST(WellKnownParamIds, FillingASlotGivesSlotQualifiedIdsPerTable)
{
    RegisterInstruments();
    struct Case
    {
        std::uint32_t mInstrument;
        std::uint32_t mSlot;
        std::optional<std::uint32_t> mSplitPoint;
        std::optional<std::uint32_t> mBrowsePreset;
        std::optional<std::uint32_t> mMidiChannel;
        // Column 0 holds the channel-independent name; columns 1 to 16 hold the names with a
        // channel prefix.
        std::optional<std::uint32_t> mModWheel;    // table D row 6, column 0
        std::optional<std::uint32_t> mModWheelCh2; // column 2
    };
    const Case cases[] = {
        {kMain, 0, Id(2), Id(3), Id(kInternal | 0), Id(4), Id(6)},
        {kMain, 1, Id(1000002), Id(1000003), Id(kInternal | 1000000), {}, {}}, // table D of part slots stays
        {kMain, 2, Id(2000002), Id(2000003), Id(kInternal | 2000000), {}, {}},
        {kOther, 1, Id(1000000), Id(1000001), Id(kInternal | 1000001), {}, {}},
        {kPart, 0, {}, {}, {}, {}, {}},
        {999, 2, {}, {}, {}, {}, {}}, // an instrument without descriptors finds nothing
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE("instrument " + std::to_string(entry.mInstrument) + " slot " + std::to_string(entry.mSlot));
        // A fresh object per case, so that no id from an earlier fill can satisfy an expectation.
        WellKnownParamIds ids(0);
        ids.FillForInstrument(entry.mInstrument, entry.mSlot);
        EXPECT_EQ(ids.GetIdA(kSplitPoint, entry.mSlot), entry.mSplitPoint);
        EXPECT_EQ(ids.GetIdB(kBrowsePreset, entry.mSlot), entry.mBrowsePreset);
        EXPECT_EQ(ids.GetIdC(kMidiChannel, entry.mSlot), entry.mMidiChannel);
        EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 0, entry.mSlot), entry.mModWheel);
        EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 2, entry.mSlot), entry.mModWheelCh2);
        // Channel 3 has no descriptor in these instruments, so the column stays empty even for
        // kMain in slot 0, where columns 0 and 2 are found.
        EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 3, entry.mSlot), std::nullopt);
        // Other slots are untouched.
        EXPECT_EQ(ids.GetIdA(kSplitPoint, (entry.mSlot + 1) % 3), std::nullopt);
    }
}

TEST(WellKnownParamIds, OutOfRangeLookupsAndInstrumentZeroGiveNothing)
{
    RegisterInstruments();
    WellKnownParamIds ids(0);
    // All three slots are filled first, so the empty answers below cannot be put down to a slot
    // that was never filled.
    for (std::uint32_t slot = 0; slot < 3; ++slot)
        ids.FillForInstrument(kMain, slot);
    ids.FillForInstrument(kMain, 3); // ignored
    EXPECT_EQ(ids.GetIdA(69, 0), std::nullopt);
    EXPECT_EQ(ids.GetIdA(kSplitPoint, 3), std::nullopt);
    EXPECT_EQ(ids.GetIdB(34, 0), std::nullopt);
    EXPECT_EQ(ids.GetIdC(25, 0), std::nullopt);
    // Rows run from 0 to 13 and columns from 0 to 16, so row 14 here and column 17 below are each
    // one past the end.
    EXPECT_EQ(ids.GetMidiControllerId(14, 0, 0), std::nullopt);
    EXPECT_EQ(ids.GetMidiControllerId(0, 17, 0), std::nullopt);

    // Slots 0 and 1 hold kMain's ids at this point. Filling with instrument 0 has to wipe them,
    // not merely skip the slot.
    ids.FillForInstrument(0, 0);
    ids.FillForInstrument(0, 1);
    for (std::uint32_t slot : {0u, 1u})
    {
        // The whole table is walked, not just the rows kMain fills, so a stale id in any row would
        // show.
        for (std::uint32_t i = 0; i < kWellKnownTableACount; ++i)
            EXPECT_EQ(ids.GetIdA(i, slot), std::nullopt);
        for (std::uint32_t i = 0; i < kWellKnownTableBCount; ++i)
            EXPECT_EQ(ids.GetIdB(i, slot), std::nullopt);
        for (std::uint32_t i = 0; i < kWellKnownTableCCount; ++i)
            EXPECT_EQ(ids.GetIdC(i, slot), std::nullopt);
    }
    EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 0, 0), std::nullopt);
    // Clearing slots 0 and 1 must leave slot 2 with the ids from its own fill.
    EXPECT_EQ(ids.GetIdA(kSplitPoint, 2), Id(2000002));
}

// The first argument picks the controller row and the second the channel column. Column 0 gives
// the bare name, and column 16 puts "Channel16_" in front of it.
TEST(WellKnownParamIds, MidiControllerNames)
{
    EXPECT_EQ(GetMidiControllerName(0, 0), "VST3_PitchBend");
    EXPECT_EQ(GetMidiControllerName(6, 16), "Channel16_VST3_CtrlModWheel");
    EXPECT_EQ(GetMidiControllerName(13, 1), "Channel1_VST3_CtrlPolyModeOn");
    EXPECT_EQ(GetMidiControllerRowName(14), "");
}

// Lookups through the active set.
class TestSets : public WellKnownParamIdSets
{
public:
    // The base class asks this virtual which set should answer, so a test switches sets by writing
    // mActive between lookups.
    std::int32_t GetActiveParamIdSet() const override { return mActive; }
    std::int32_t mActive = 0;
};

// Set 0 gets kMain in slots 1 and 2, set 1 gets kOther in slot 1 alone. "Split Point" in slot 1
// thus reads 1000002 or 1000000 and tells which set answered.
TEST(WellKnownParamIdSets, TheActiveSetAnswersAndASwapExchangesOneSlot)
{
    RegisterInstruments();
    TestSets sets;
    sets.GetParamIdSet(0).FillForInstrument(kMain, 1);
    sets.GetParamIdSet(0).FillForInstrument(kMain, 2);
    sets.GetParamIdSet(1).FillForInstrument(kOther, 1);
    struct Case
    {
        std::int32_t mActive;
        std::optional<std::uint32_t> mSplitPointSlot1;
    };
    // A selector that names neither set, here 7, is answered from set 0.
    for (const Case& entry : {Case{0, Id(1000002)}, Case{1, Id(1000000)}, Case{7, Id(1000002)}})
    {
        sets.mActive = entry.mActive;
        EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 1), entry.mSplitPointSlot1) << "active set " << entry.mActive;
    }
    sets.mActive = 0;
    EXPECT_TRUE(sets.HasParamIdB(kBrowsePreset, 1));
    EXPECT_TRUE(sets.HasParamIdC(kMidiChannel, 1));
    EXPECT_FALSE(sets.HasParamIdC(kMidiChannel, 0));

    // With the flag false the call leaves both sets as they were.
    sets.SwapSlotParamIds(1, false);
    EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 1), Id(1000002));
    // With the flag true, slot 1 of set 0 now holds kOther's ids and slot 1 of set 1 holds
    // kMain's. The active selector itself does not move.
    sets.SwapSlotParamIds(1, true);
    EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 1), Id(1000000));
    // The other tables travel with table A: internal index 1 is kOther's "MIDI Channel", where
    // kMain had index 0.
    EXPECT_EQ(sets.GetParamIdC(kMidiChannel, 1), Id(kInternal | 1000001));
    EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 2), Id(2000002)); // slot 2 stays
    sets.mActive = 1;
    EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 1), Id(1000002));
    // Slot 2 of set 1 was never filled, and it stays empty because the swap did not carry slot 2
    // across.
    EXPECT_EQ(sets.GetParamIdA(kSplitPoint, 2), std::nullopt);
}

// No table is filled here: the resolvers find names among the instrument's descriptors, which is
// why "Gain" can be resolved as well.
TEST(WellKnownParamIdSets, NameResolversFollowTheActiveSetOrTheCallersInstrument)
{
    RegisterInstruments();
    TestSets sets;
    const std::uint32_t instruments[2][3] = {{kMain, kMain, kMain}, {kOther, kOther, kOther}};
    // The resolver is bound to slot 1 but asks for the active set and its instrument on each call,
    // so the change of mActive below takes effect without making a new one. The callback holds the
    // instruments array by reference, so the array must outlive the resolver.
    const auto resolver = sets.MakeSlotNameResolver(
        1, [&instruments](std::int32_t inSet, std::uint32_t inSlot) { return instruments[inSet][inSlot]; });
    EXPECT_EQ(resolver("Split Point"), 1000002u);
    sets.mActive = 1;
    EXPECT_EQ(resolver("Split Point"), 1000000u);
    // An unknown name gives 0xFFFFFFFF, since the resolver returns a plain number and not an
    // optional.
    EXPECT_EQ(resolver("Nothing"), 0xFFFFFFFFu);

    std::uint32_t instrument = kMain;
    std::uint32_t slot = 2;
    // The resolver follows later changes to instrument and slot, so both variables must outlive
    // it. "Gain" is index 1 of kMain, giving 2000001 in slot 2; after the change "Browse Preset"
    // is index 1 of kOther, giving 1 in slot 0.
    const auto byReference = WellKnownParamIdSets::MakeInstrumentNameResolver(instrument, slot);
    EXPECT_EQ(byReference("Gain"), 2000001u);
    instrument = kOther;
    slot = 0;
    EXPECT_EQ(byReference("Browse Preset"), 1u);
    EXPECT_EQ(byReference("Gain"), 0xFFFFFFFFu);
}

// -- MIDI preference files of part slots -------------------------------------------------------------

// A MIDI configuration that assigns controller 1 on channel 0 to a fixed index
// once any file is loaded, and remembers which file it read.
class FakeMidiConfig : public IMidiPreferenceConfig
{
public:
    // The results go out through references because the fill under test receives ownership of this
    // object. The caller's string and flag must outlive it and can be read after the fill returns.
    FakeMidiConfig(std::string& outPath, bool& outFactory, std::int32_t inAssigned)
        : mPath(outPath), mFactory(outFactory), mAssigned(inAssigned)
    {
    }
    bool LoadMIDIConfigs(const std::string& inPath, bool inFactory) override
    {
        mPath = inPath;
        mFactory = inFactory;
        return true;
    }
    void SelectCurrentConfigOfController() override {}
    // Returns the index of a host parameter of the part, or -1 for no assignment. A path that is
    // still empty means no file was loaded, so nothing is assigned then.
    std::int32_t FindAssignment(std::int32_t inController, std::int32_t inChannel) const override
    {
        return !mPath.empty() && inController == 1 && inChannel == 0 ? mAssigned : -1;
    }

private:
    std::string& mPath;
    bool& mFactory;
    std::int32_t mAssigned;
};

// The mod wheel is missing from the part and must go through the preference file, while the pitch
// bend is the part's own. Each case creates some of the three candidate files and checks which one
// is read.
TEST(WellKnownParamIds, PartSlotMidiRowsComeFromThePartOrThroughItsPreferenceFile)
{
    RegisterInstruments();
    ScratchFolder scratch("prefmidi");
    const std::string data = scratch.Path().string();
    const std::string user = data + "/Vorlake/Part X/tmp/plugin.prefmidi.xml";
    const std::string factory = data + "/Vorlake/Part X/resources/plugin.prefmidi.xml";
    const std::string companion = data + "/Vorlake/Companion/resources/Part X/resources/plugin.prefmidi.xml";

    struct Case
    {
        const char* mTitle;
        std::vector<std::string> mFiles;
        std::int32_t mAssigned;
        std::string mLoaded;
        bool mFactory;
        std::optional<std::uint32_t> mModWheel;
    };
    // Index 7 in slot 2 becomes 2 * 1000000 + 7 = 2000007. Index 10 is refused because the part
    // has host parameters 0 to 9, although its file is still loaded. The factory flag is false for
    // the file under tmp and true for those under resources.
    const Case cases[] = {
        {"user file first", {user, factory, companion}, 7, user, false, Id(2000007)},
        {"then the instrument's factory file", {factory, companion}, 7, factory, true, Id(2000007)},
        {"then the companion product's file", {companion}, 7, companion, true, Id(2000007)},
        {"no file: nothing assigned", {}, 7, "", false, {}},
        {"an index beyond the part's host parameters", {user}, 10, user, false, {}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mTitle);
        // Files left from the previous case would otherwise still be found, and the user file of
        // the first case would win every time.
        std::filesystem::remove_all(scratch.Path() / "Vorlake");
        for (const std::string& file : entry.mFiles)
        {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            // The fake never parses the file, so its content does not matter, only that it exists.
            // The temporary stream closes at the end of the statement, before the fill looks for
            // the file.
            std::ofstream(file) << "<midi/>";
        }
        // Declared inside the loop so each case starts with nothing loaded; the lambda below
        // captures both variables by reference.
        std::string loaded;
        bool loadedFactory = false;
        MidiPreferenceSources sources;
        sources.mProgramDataFolder = data;
        sources.mCompanionFullName = "Companion";
        sources.mMakeConfig = [&](std::uint32_t inPart) -> std::unique_ptr<IMidiPreferenceConfig> {
            EXPECT_EQ(inPart, kPart);
            return std::make_unique<FakeMidiConfig>(loaded, loadedFactory, entry.mAssigned);
        };

        WellKnownParamIds ids(0);
        ids.FillMidiControllerIdsFromPreferences(kMain, kPart, 2, "Part X", sources);
        EXPECT_EQ(loaded, entry.mLoaded);
        EXPECT_EQ(loadedFactory, entry.mFactory);
        EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 0, 2), entry.mModWheel);
        // The part's own parameter wins; names neither instrument has stay absent.
        EXPECT_EQ(ids.GetMidiControllerId(kPitchBendRow, 0, 2), Id(2000009));
        EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 3, 2), std::nullopt);
        // Slot 0 is never filled from preference files.
        ids.FillMidiControllerIdsFromPreferences(kMain, kPart, 0, "Part X", sources);
        // The part does have a pitch bend at index 9, so an empty answer shows that slot 0 was
        // skipped altogether.
        EXPECT_EQ(ids.GetMidiControllerId(kPitchBendRow, 0, 0), std::nullopt);
    }
}

// Uses the default sources instead of the fake, so the file is really parsed. Its "P7" is the
// part's parameter at index 7, which gives 1000007 in slot 1.
TEST(WellKnownParamIds, ThePlugInsMidiConfigurationReadsThePartsPreferenceFile)
{
    RegisterInstruments();
    ScratchFolder scratch("prefmidi_default");
    const std::filesystem::path file = scratch.Path() / "Vorlake" / "Part X" / "resources" / "plugin.prefmidi.xml";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<rootnode><midiconfig name=\"Default\">"
                           "<assignment controller=\"1\" channel=\"0\" param=\"P7\"/>"
                           "</midiconfig></rootnode>";
    MidiPreferenceSources sources = MidiPreferenceSources::Default();
    // Redirects the lookup to the scratch folder, so the result does not depend on preference
    // files installed on the machine.
    sources.mProgramDataFolder = scratch.Path().string();
    WellKnownParamIds ids(1);
    ids.FillMidiControllerIdsFromPreferences(kMain, kPart, 1, "Part X", sources);
    EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 0, 1), Id(1000007));
    // The controller map binds the channel-independent name only.
    EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 1, 1), std::nullopt);
}

TEST(WellKnownParamIds, ThePreferenceFileAnswersThroughTheConfigurationKeptForTheController)
{
    // The user file names "Own" its default, and keeps "Kept" for the generic
    // controller: the part follows the controller's configuration.
    RegisterInstruments();
    ScratchFolder scratch("prefmidi_kept");
    const std::filesystem::path file = scratch.Path() / "Vorlake" / "Part X" / "tmp" / "plugin.prefmidi.xml";
    std::filesystem::create_directories(file.parent_path());
    // The two configurations bind the same controller and channel to different parameters, so the
    // resulting id reveals which of them was used.
    std::ofstream(file) << R"(<rootnode version="2"><defaultmidiconfig name="Own" factory="0"/>
  <defaultconfigcontrollers midicontrollername="Generic MIDI Controller" config="Kept"/>
  <midiconfig name="Own"><assignment controller="1" channel="0" param="P7"/></midiconfig>
  <midiconfig name="Kept"><assignment controller="1" channel="0" param="P8"/></midiconfig>
</rootnode>)";
    MidiPreferenceSources sources = MidiPreferenceSources::Default();
    sources.mProgramDataFolder = scratch.Path().string();
    WellKnownParamIds ids(0);
    ids.FillMidiControllerIdsFromPreferences(kMain, kPart, 2, "Part X", sources);
    // "Kept" binds P8 at index 8, hence 2000008. A result of 2000007 would mean that the file's
    // default "Own" had been followed instead.
    EXPECT_EQ(ids.GetMidiControllerId(kModWheelRow, 0, 2), Id(2000008));
}

} // namespace
