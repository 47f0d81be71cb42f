// How a preset becomes current, how edits and renames are announced, the
// conversions between single and multi, group loads, the helpers kept with the
// manager, and the plug-in manager's temporary preset files.
#include "PresetSavingSupport.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetManagerHelpers.h"
#include "PresetManager/PresetManager.h"
#include "Undo/UndoSystem.h"

#include <fstream>

namespace savingtest
{
namespace
{

// Writes every callback as text into one list, so that a test can compare the kind, the number and
// the order of the announcements in one step.
class RecordingListener : public IPresetManager::IListener
{
public:
    void OnPresetManagerChanged() override { mCalls.push_back("manager"); }
    void OnCurrentPresetChanged() override { mCalls.push_back("current"); }
    void OnPresetModified(const PresetDataId& inId, int inPart, int inEntry) override
    {
        // The three fields are the announced name, the part and the entry in it; an entry of -1
        // stands for no entry.
        mCalls.push_back("modified " + inId.mName + " " + std::to_string(inPart) + " " + std::to_string(inEntry));
    }
    std::vector<std::string> mCalls;
};

// A container (instrument 60) with two parts, part 2 itself multi with two groups.
PresetData MakeContainer()
{
    // Part numbers count from 1 while both lists count from 0: part 2 is mSlotIds[1] and its
    // groups are mSlotPartIds[1]. Part 1 stays single and has an empty group list.
    PresetData preset(PresetDataId("Multis", "Duo", "Keys", "Ann"));
    preset.mId.mInstrumentId = 60;
    preset.mId.mMode = PresetDataId::eMode_Multi;
    PresetDataId first("Pads", "Left", "Keys", "Ann");
    first.mInstrumentId = kProductInstrumentId;
    PresetDataId second("Pads", "Right", "Keys", "Ann");
    second.mInstrumentId = kProductInstrumentId;
    second.mMode = PresetDataId::eMode_Multi;
    preset.mSlotIds = {first, second};
    preset.mSlotPartIds = {
        {}, {PresetDataId("Pads", "Group A", "Keys", "Ann"), PresetDataId("Pads", "Group B", "Keys", "Ann")}};
    return preset;
}

} // namespace

class CurrentPresetTest : public SavingTest
{
protected:
    // Registered before the test body runs, so the preset a test sets up is recorded too; tests
    // that want just later calls clear the list first.
    CurrentPresetTest() : SavingTest("current") { mManager.AddListener(&mListener); }
    // The body runs before mListener is destroyed, so the manager doesn't keep a pointer to a dead
    // listener.
    ~CurrentPresetTest() override { mManager.RemoveListener(&mListener); }
    RecordingListener mListener;
};

TEST_F(CurrentPresetTest, AnEmptyPathIsBuiltFromTheDatabaseFolderAndLogged)
{
    LogCapture log;
    PresetData preset = MakePreset("Mine", "Bright Bass");
    // Set beforehand so that the check below proves the flag was cleared, not merely never set.
    mManager.SetModified(true);
    mManager.SetCurrentPreset(preset, {}, 0);
    const std::filesystem::path expected = UserFile("Mine", "Bright Bass");
    EXPECT_EQ(mManager.GetCurrentFilePath(), expected);
    EXPECT_TRUE(log.Contains("SetCurrentPreset -> Got an empty path, set path to " + PresetPathToUtf8(expected)));
    EXPECT_FALSE(mManager.IsModified());
    // The current preset gets the version of the running product filled in, in the manager's own
    // copy.
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mInstrumentVersion, kProductVersionText);
    // A whole preset becoming current is announced exactly once, and clearing the flag adds no
    // call of its own.
    EXPECT_EQ(mListener.mCalls, std::vector<std::string>{"current"});

    // A path given is kept as it is.
    mManager.SetCurrentPreset(preset, "/somewhere/else", 0);
    EXPECT_EQ(mManager.GetCurrentFilePath(), std::filesystem::path("/somewhere/else"));
}

TEST_F(CurrentPresetTest, AMultiPresetPlacedIntoAPartKeepsTheRestOfTheContainer)
{
    PresetData container = MakeContainer();
    container.mValues = {{"_Slot1_Cutoff", 0.1f}, {"Volume", 0.9f}};
    mManager.SetCurrentPreset(container, "/c", 0);
    // Has to follow the line above, because making a whole preset current clears the flag.
    mManager.SetModified(true);

    // A second container with the same layout; the entry for part 2 is the one that will be taken
    // over, and its name and value are made to differ from the first.
    PresetData placed = MakeContainer();
    placed.mSlotIds[1] = PresetDataId(); // slot 1 holds no instrument
    placed.mSlotIds[1].mName = "Empty";
    placed.mId.mMode = PresetDataId::eMode_Multi;
    placed.mValues = {{"_Slot2_Cutoff", 0.4f}};
    // Part 2 takes its id from entry 1 of the placed preset and its values from the keys with the
    // prefix of slot 2.
    mManager.SetCurrentPreset(placed, "/p", 2);

    const PresetData& current = mManager.GetCurrentPreset();
    // The container keeps its own name, its first slot and the values outside slot 2. The part
    // that holds no instrument shows as 0 in mInstrumentPart2.
    EXPECT_EQ(current.mId.mName, "Duo");
    EXPECT_EQ(current.mSlotIds.at(0).mName, "Left");
    EXPECT_EQ(current.mSlotIds.at(1).mName, "Empty");
    EXPECT_EQ(current.mId.mInstrumentPart2, 0);
    EXPECT_EQ(current.mId.mMode, PresetDataId::eMode_Multi);
    EXPECT_EQ(current.mValues.at("_Slot1_Cutoff"), 0.1f);
    EXPECT_EQ(current.mValues.at("_Slot2_Cutoff"), 0.4f);
    EXPECT_EQ(current.mValues.at("Volume"), 0.9f);
    EXPECT_EQ(mManager.GetLoadedPart(), 2u);
    // Placing a part does not touch the modified flag.
    EXPECT_TRUE(mManager.IsModified());
}

TEST_F(CurrentPresetTest, ModificationsAnnounceTheEditedSlotOrGroup)
{
    mManager.SetCurrentPreset(MakeContainer(), "/c", 0);
    // Drops the announcement made by setting the container, so the list below holds modifications
    // alone.
    mListener.mCalls.clear();
    mManager.MarkPresetModified(7, 2, 1); // group 1 of the multi part 2
    mManager.MarkPresetModified(7, 1, 1); // part 1 is single: the slot, no entry
    mManager.MarkPresetModified(7, 0, 1); // the container's slot 1
    mManager.MarkPresetModified(7, 0, 5); // no slot 5: the container itself
    // The entry counts from 0 while the part counts from 1: part 2 with entry 1 is
    // mSlotPartIds[1][1], Group B, and part 0 with entry 1 is mSlotIds[1], Right.
    EXPECT_EQ(mListener.mCalls, (std::vector<std::string>{"modified Group B 2 1", "modified Left 1 -1",
                                                          "modified Right 0 1", "modified Duo 0 -1"}));
    EXPECT_EQ(mManager.GetModifiedMarker(), "*");

    // A part beyond the slots marks the preset modified and announces nothing.
    mManager.SetModified(false);
    mListener.mCalls.clear();
    // The container has two slots, so part 3 has no id that could be announced.
    mManager.MarkPresetModified(7, 3, 0);
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_TRUE(mListener.mCalls.empty());
    mManager.SetModified(false);
    EXPECT_EQ(mManager.GetModifiedMarker(), "");
}

TEST_F(CurrentPresetTest, GroupsAreRenamedInsideTheirListsOnly)
{
    mManager.SetCurrentPreset(MakeContainer(), "/c", 0);
    mListener.mCalls.clear();
    // Just the name of the given id is filled in. Part 2 with entry 0 renames the first group, and
    // part 0 with entry 0 renames the first slot itself.
    mManager.RenameGroup(PresetDataId("", "Renamed", "", ""), 2, 0);
    mManager.RenameGroup(PresetDataId("", "Slot", "", ""), 0, 0);
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotPartIds[1][0].mName, "Renamed");
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotIds[0].mName, "Slot");
    // For a group the announcement carries the name of the part that holds it, Right, and not the
    // new group name; for a slot it carries the new name.
    EXPECT_EQ(mListener.mCalls, (std::vector<std::string>{"modified Right 2 0", "modified Slot 0 0"}));

    mManager.SetModified(false);
    // Three ways to miss: a group beyond the list of part 2, a part beyond the slots, and a slot
    // beyond the container's two. Each leaves the preset unmodified.
    mManager.RenameGroup(PresetDataId("", "Nowhere", "", ""), 2, 9);
    mManager.RenameGroup(PresetDataId("", "Nowhere", "", ""), 5, 0);
    mManager.RenameGroup(PresetDataId("", "Nowhere", "", ""), 0, 4);
    EXPECT_FALSE(mManager.IsModified());
}

TEST_F(CurrentPresetTest, SingleAndMultiConversions)
{
    LogCapture log;
    PresetData container = MakeContainer();
    // Starts as single with an instrument in both parts, so that the two slot flags checked below
    // have something to reflect.
    container.mId.mMode = PresetDataId::eMode_Single;
    container.mId.mInstrumentPart1 = 25;
    container.mId.mInstrumentPart2 = 25;
    mManager.SetCurrentPreset(container, "/c", 0);
    ASSERT_TRUE(mManager.ConvertToMulti());
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mMode, PresetDataId::eMode_Multi);
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mSlotFlagA);
    EXPECT_TRUE(mManager.GetCurrentPreset().mId.mSlotFlagB);
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_TRUE(log.Contains("Convert Single On Slot 1 To Multi p : Duo"));

    // Two slots: the kept slot names the preset.
    ASSERT_TRUE(mManager.ConvertToSingle(2));
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Left");
    EXPECT_TRUE(log.Contains("Turn Multi to Single By removing slot 2"));

    // Three slots: the name stays.
    PresetData three = MakeContainer();
    three.mSlotIds.push_back(PresetDataId("Pads", "Third", "Keys", "Ann"));
    mManager.SetCurrentPreset(three, "/c", 0);
    // Two slots remain after slot 1 is gone, so no single slot could lend the preset its name.
    ASSERT_TRUE(mManager.ConvertToSingle(1));
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mMode, PresetDataId::eMode_Single);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "Duo");
}

TEST_F(CurrentPresetTest, OnlyAMultiCapablePresetEditsOneOfItsSlots)
{
    PresetData voices = MakePreset("Banks", "Twelve");
    voices.mId.mInstrumentId = 13; // twelve voices, not a container of parts
    // One slot id for an instrument with twelve voices, so the conversion has to fill the list up
    // to the full count by itself.
    voices.mSlotIds = {PresetDataId("Banks", "Voice A", "Keys", "Ann")};
    mManager.SetCurrentPreset(voices, "/v", 0);
    mManager.SetEditedPart(1);
    // Part 1 is the edited one and a slot for it exists, yet the preset's own id comes back,
    // because this instrument is not a container.
    EXPECT_EQ(mManager.GetEditedPresetId().mName, "Twelve");
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(false);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mId.mMode, PresetDataId::eMode_Multi);
    ASSERT_EQ(current.mSlotIds.size(), 12u);
    // The preset's own id moves into the first slot, as a single, and replaces the Voice A that
    // stood there.
    EXPECT_EQ(current.mSlotIds[0].mName, "Twelve");
    EXPECT_EQ(current.mSlotIds[0].mMode, PresetDataId::eMode_Single);

    // A container edits the slot of its edited part.
    mManager.SetCurrentPreset(MakeContainer(), "/c", 0);
    // The edited part is still 1 from above; the same setting now leads to the first slot.
    EXPECT_EQ(mManager.GetEditedPresetId().mName, "Left");
}

TEST_F(CurrentPresetTest, TheEditedPartBecomesMultiWithCopiedGroupsInOneTransaction)
{
    RecordingUndo undo;
    mManager.mUndo = &undo;
    PresetData container = MakeContainer();
    // Without an instrument that can hold groups in part 1 there would be nothing to turn into a
    // multi.
    container.mSlotIds[0].mInstrumentId = 60; // part 1 is a container of two groups itself
    mManager.SetCurrentPreset(container, "/c", 0);
    mManager.SetEditedPart(1);
    mManager.mCalls.clear();
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(true);

    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mSlotIds[0].mMode, PresetDataId::eMode_Multi);
    // The group list of part 1 was empty before. It now has one entry per group of instrument 60,
    // each a copy of the part's own id.
    ASSERT_EQ(current.mSlotPartIds[0].size(), 2u);
    EXPECT_EQ(current.mSlotPartIds[0][1].mName, "Left");
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin Convert to Multi reverse", "end merge"}));
    // The order matters here: the part is marked as loading and released again before its mode
    // parameter is set, and the recording is restored last.
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"begin preset change", "loading on 1", "loading off 1",
                                                         "mode param 1", "restore recording"}));

    // Already multi: logged, nothing else.
    LogCapture log;
    // Both lists are emptied so that the second conversion has to show that it opens no
    // transaction and starts no preset change.
    undo.mCalls.clear();
    mManager.mCalls.clear();
    mManager.ConvertCurrentEditedPresetFromSingleToMulti(true);
    EXPECT_TRUE(log.Contains("Convert Single To Multi p : Left"));
    EXPECT_TRUE(undo.mCalls.empty());
    EXPECT_TRUE(mManager.mCalls.empty());

    mManager.ConvertCurrentEditedPresetFromMultiToSingle();
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotIds[0].mMode, PresetDataId::eMode_Single);
    // Going back to single changes the mode and keeps the two group ids.
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotPartIds[0].size(), 2u);
}

// A conversion whose value copy throws (no parameter wrapper) still closes its
// transaction and restores the recording: the edits that follow are entries of
// their own, not parts of a "Convert to Multi" that never ends.
TEST_F(CurrentPresetTest, AFailedCopyOfTheConversionStillClosesItsTransaction)
{
    // A clock the test moves by hand, so the times the undo system sees don't depend on how fast
    // the test runs.
    std::int64_t now = 1'000'000'000'000;
    // The real undo system instead of the recorder, because the test is about what later edits
    // become after the failure.
    Vorlake::WrapperLib::UndoSystem undo([&now] { return now; }, [](std::function<void()>) { return false; });
    mManager.mUndo = &undo;
    PresetData container = MakeContainer();
    container.mSlotIds[0].mInstrumentId = 60;
    mManager.SetCurrentPreset(container, "/c", 0);
    mManager.SetEditedPart(1);
    // The copy of the values needs the wrapper, so taking it away makes the conversion throw in
    // the middle of its transaction.
    mManager.SetPresetParamWrapper(nullptr);
    mManager.mCalls.clear();

    EXPECT_ANY_THROW(mManager.ConvertCurrentEditedPresetFromSingleToMulti(true));
    EXPECT_FALSE(undo.IsInTransaction());
    // The failure comes before the part is marked as loading, so no loading calls appear, but the
    // recording is restored all the same.
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"begin preset change", "restore recording"}));

    for (const char* edit : {"Cutoff", "Gain"})
    {
        // Moves the clock on before each edit, so that the two don't happen at the same time.
        now += 1'000'000'000;
        undo.AddLambdaChange([] { return true; }, [] { return true; }, edit);
    }
    // With the transaction left open, both edits would have gone into it; closed, each has its own
    // entry, counted from 1.
    ASSERT_EQ(undo.GetNumTransactions(), 2);
    EXPECT_EQ(undo.GetEntryName(1), "Cutoff");
    EXPECT_EQ(undo.GetEntryName(2), "Gain");
    // The undo system is a local of this test, so the manager lets go of it before it is
    // destroyed.
    mManager.mUndo = nullptr;
}

TEST_F(CurrentPresetTest, APresetLoadsIntoAGroupThroughTheDatabase)
{
    RecordingUndo undo;
    mManager.mUndo = &undo;
    std::vector<PresetData> bank = {MakePreset("Pads", "Warm")};
    bank[0].mValues = {{"Cutoff", 0.625f}, {"Gain", 0.375f}};
    mManager.AddPresetsToDataBase(bank, true);

    mManager.SetCurrentPreset(MakeContainer(), "/c", 0);
    // Decides which part receives the preset, as the load is given a group but no part.
    mManager.SetEditedPart(2);
    mManager.mCalls.clear();
    ASSERT_TRUE(mManager.LoadPresetIntoGroup(bank[0].mId, -1, 1));
    // The entry names the group counted from 1, so group 1 is shown as Single 2, while the loading
    // calls below carry the part number, which is also 2.
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin Single 2 Load : Warm reverse", "end"}));
    EXPECT_EQ(mManager.mCalls, (std::vector<std::string>{"loading on 2", "loading off 2"}));
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotPartIds[1][1].mName, "Warm");

    // A preset the database does not know: false, the transaction still closed.
    undo.mCalls.clear();
    EXPECT_FALSE(mManager.LoadPresetIntoGroup(MakePreset("Pads", "Cold").mId, 0, 0));
    EXPECT_EQ(undo.mCalls, (std::vector<std::string>{"begin Single 1 Load : Cold reverse", "end"}));
    // A failed load leaves the group's id as it was.
    EXPECT_EQ(mManager.GetCurrentPreset().mSlotPartIds[1][0].mName, "Group A");
}

TEST_F(CurrentPresetTest, AnIdWithAContainerModeBecomesItsFirstPart)
{
    PresetDataId single("Pads", "Warm", "Keys", "Ann");
    single.mInstrumentId = kProductInstrumentId;
    single.mInstrumentVersion = "1.13";
    single.mMeridoxVersionLast = "2.4";
    single.mMode = PresetDataId::eMode_Multi;
    // The id describes the instrument alone, and 60 names the container it has to be wrapped in,
    // so the manager builds the container preset around it.
    mManager.SetCurrentPresetDataWithMode(single, 60);
    const PresetData& current = mManager.GetCurrentPreset();
    EXPECT_EQ(current.mId.mInstrumentId, 60);
    EXPECT_EQ(current.mId.mInstrumentPart1, kProductInstrumentId);
    // The instrument's version moves to part 1; the container's own version
    // text becomes the preset's.
    EXPECT_EQ(current.mId.mInstVersionPart1, "1.13");
    EXPECT_EQ(current.mId.mInstrumentVersion, "2.4");
    EXPECT_EQ(current.mId.mMeridoxVersionLast, "2.4");
    EXPECT_EQ(current.mId.mMode, PresetDataId::eMode_Single);
    // A container of instrument 60 has two slots. The given id fills the first, the second is
    // there but has no name.
    ASSERT_EQ(current.mSlotIds.size(), 2u);
    EXPECT_EQ(current.mSlotIds[0].mName, "Warm");
    EXPECT_TRUE(current.mSlotIds[1].mName.empty());

    // Not a container mode: only the id is taken.
    mManager.SetCurrentPresetDataWithMode(single, 25);
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mInstrumentId, kProductInstrumentId);
}

TEST_F(CurrentPresetTest, TemporaryPresetsGoBesideThePresetFilesAndOnlyThoseAreRemoved)
{
    mManager.SetCurrentPreset(MakePreset("Pads", "Warm"), "/c", 0);
    const std::filesystem::path tmp = mScratch.Path() / "tmp";
    std::string current, part, given, slot;
    ASSERT_TRUE(mManager.WriteCurrentToTempFile(current));
    // The current preset goes straight into the folder under its name, without a folder for its
    // bank, unlike the given preset further down.
    EXPECT_EQ(current, (tmp / "Warm").generic_string());
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(current, read, 0));
    EXPECT_EQ(read.mValues.at("Cutoff"), 0.25f); // the live value, not the stored one
    ASSERT_TRUE(mManager.WritePartToTempFile(part, 0));
    // Part 0 is the whole preset, so it is written to the same path.
    EXPECT_EQ(part, current);

    // A bank or a name never leads out of the folder.
    ASSERT_TRUE(mManager.WritePresetToTempFile(given, MakePreset("../Out", "Cold")));
    // The slash in the bank turns into an underscore, which leaves one odd but harmless folder
    // name, .._Out, instead of a step up to the parent folder.
    EXPECT_EQ(given, (tmp / ".._Out" / "Cold").generic_string());
    ASSERT_TRUE(mManager.WriteFileSlotToTempFile(slot, 0, given, 0));
    EXPECT_TRUE(std::filesystem::exists(slot));
    // Filled in beforehand to show that a failed call empties the text instead of leaving an old
    // path in it.
    std::string missing = "untouched";
    EXPECT_FALSE(mManager.WriteFileSlotToTempFile(missing, 0, mScratch.Path() / "nothing", 0));
    EXPECT_TRUE(missing.empty());

    // A plug-in instance's private folder in the same place is left alone.
    const std::filesystem::path other = tmp / "instance" / "Pads" / "Kept";
    std::filesystem::create_directories(other.parent_path());
    std::ofstream(other) << "kept";
    EXPECT_TRUE(mManager.RemoveTempFolder());
    EXPECT_FALSE(std::filesystem::exists(current));
    EXPECT_FALSE(std::filesystem::exists(tmp / ".._Out"));
    EXPECT_TRUE(std::filesystem::exists(other));
    // With its files gone there is nothing left to remove, and that is reported as false.
    EXPECT_FALSE(mManager.RemoveTempFolder());
}

TEST(PresetManagerHelpers, SlotCountsNamesAndViews)
{
    // Zero for an instrument without slots, so the count can also serve to tell whether an id has
    // any.
    EXPECT_EQ(GetSlotCount(25), 0u);
    EXPECT_EQ(GetSlotCount(60), 2u);
    EXPECT_EQ(GetSlotCount(7), 2u);
    EXPECT_EQ(GetSlotCount(13), 12u);
    EXPECT_EQ(GetSlotCount(26), 10u);
    EXPECT_EQ(GetDefaultProductName(), "KYV V");
    // The ids are kept as text, so each has to be a number for this loop to get through.
    for (const std::string& id : GetExcludedInstrumentIds())
        EXPECT_TRUE(InstrumentCatalog::IsEffect(static_cast<std::uint32_t>(std::stoul(id)))) << id;
    EXPECT_EQ(CountInstrumentViews({}), 1u);
    // There is one view even with an empty list, and each listed instrument adds its own: one id
    // gives 2.
    EXPECT_EQ(CountInstrumentViews({"25"}), 2u);
    EXPECT_EQ(GetInstrumentViewOffset({"25"}, 25).first, 1u);
    // An instrument that is not in the list gets offset 0 and an empty name rather than an error,
    // so the offset of a listed one starts at 1.
    EXPECT_EQ(GetInstrumentViewOffset({"25"}, 7), (std::pair<std::uint32_t, std::string>{0, ""}));
    EXPECT_THROW(CountInstrumentViews({"twenty"}), std::invalid_argument);
}

TEST(PresetManagerHelpers, VersionsOfTheInstalledInstrumentsAreCompared)
{
    TestManager manager;
    FakeWrapper& wrapper = manager.Wrapper();
    PresetData preset = MakePreset("Pads", "Warm");
    preset.mId.mInstrumentVersion = "1.14";
    // A preset newer than the installed instrument is refused: 1.14 fails where 1.13 passes. An
    // empty version, or instrument 0, gives nothing to compare and passes.
    EXPECT_FALSE(CheckPresetVersionsWith(wrapper, preset, kProductInstrumentId));
    preset.mId.mInstrumentVersion = "1.13";
    EXPECT_TRUE(CheckPresetVersionsWith(wrapper, preset, kProductInstrumentId));
    preset.mId.mInstrumentVersion = "";
    EXPECT_TRUE(CheckPresetVersionsWith(wrapper, preset, kProductInstrumentId));
    EXPECT_TRUE(CheckPresetVersionsWith(wrapper, preset, 0));

    PresetData container = MakeContainer();
    container.mSlotIds[0].mInstrumentVersion = "1.2";
    container.mSlotIds[1].mInstrumentVersion = "2.0";
    // For a container each slot is checked, and one that is too new is enough to fail. Slot 1
    // holds 2.0 here; once its instrument is 0, the slot is passed over.
    EXPECT_FALSE(CheckPresetVersionsWith(wrapper, container, 60));
    container.mSlotIds[1].mInstrumentId = 0;
    // Slot 0 passes with 1.2 because the parts are compared as numbers, 2 against 13; compared as
    // text, 1.2 would come after 1.13.
    EXPECT_TRUE(CheckPresetVersionsWith(wrapper, container, 60));
    wrapper.mVersions[kProductInstrumentId] = "";
    container.mSlotIds[1].mInstrumentId = kProductInstrumentId;
    // An unknown installed version passes too. Read as 0.0 it would make the 2.0 of slot 1 look
    // too new.
    EXPECT_TRUE(CheckPresetVersionsWith(wrapper, container, 60));

    // Just the first two numbers count; the rest of the text is ignored, and empty text gives 0
    // and 0.
    EXPECT_EQ(ParseMajorMinorVersion("1.13.4.6366"), (std::pair<int, int>{1, 13}));
    EXPECT_EQ(ParseMajorMinorVersion("-2.-3"), (std::pair<int, int>{-2, -3}));
    EXPECT_EQ(ParseMajorMinorVersion(""), (std::pair<int, int>{0, 0}));
}

// Two managers on one database file, so both put their temporary files below the same tmp folder,
// as two instances of the plug-in would.
class TemporaryFilesTest : public ::testing::Test
{
protected:
    TemporaryFilesTest() : mScratch("temporary")
    {
        for (auto* manager : {&mFirst, &mSecond})
            manager->SetPresetBrowserController(std::make_unique<PresetBrowserController>(
                PresetPathToUtf8(mScratch.Path() / "db.db3"), std::vector<std::string>{"KYV V"}));
    }
    // Declared first, so JUCE is started before the managers are built and shut down after they
    // are destroyed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Scratch mScratch;
    Vorlake::WrapperLib::PresetManager mFirst{nullptr};
    Vorlake::WrapperLib::PresetManager mSecond{nullptr};
};

TEST_F(TemporaryFilesTest, EachInstanceWritesIntoItsOwnFolderAndRemovesOnlyItsOwnFiles)
{
    std::string first, second, slot;
    ASSERT_TRUE(mFirst.WritePresetToTempFile(first, MakePreset("Pads", "Warm")));
    ASSERT_TRUE(mSecond.WritePresetToTempFile(second, MakePreset("Pads", "Warm")));
    const std::filesystem::path tmp = mScratch.Path() / "tmp";
    // Bank and name are the same for both, so the difference can come just from the folder of each
    // instance.
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second})
    {
        EXPECT_EQ(path.find('\\'), std::string::npos);
        // Searching backwards from position 0 can match at the very start alone, so this tests
        // that the path begins with the tmp folder.
        EXPECT_EQ(path.rfind(tmp.generic_string() + "/", 0), 0u) << path;
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(first, read, 0));
    EXPECT_EQ(read.mValues.at("Cutoff"), 0.75f);

    // A file that cannot be written (its name is longer than a file name may
    // be): false, and the out-path still names the file, which is not there.
    const std::string longName(300, 'n');
    std::string failed;
    EXPECT_FALSE(mFirst.WritePresetToTempFile(failed, MakePreset("Pads", longName)));
    EXPECT_EQ(failed.rfind(tmp.generic_string() + "/", 0), 0u) << failed;
    EXPECT_NE(failed.find("/Pads/" + longName), std::string::npos) << failed;
    EXPECT_FALSE(std::filesystem::exists(failed));

    // One slot of a preset file, as a single.
    ASSERT_TRUE(mFirst.WriteFileSlotToTempFile(slot, 0, first, 0));
    EXPECT_TRUE(std::filesystem::exists(slot));
    std::string missing = "untouched";
    EXPECT_FALSE(mFirst.WriteFileSlotToTempFile(missing, 0, mScratch.Path() / "nothing", 0));
    EXPECT_TRUE(missing.empty());

    // Not while a load may still read one of them.
    mFirst.GetAsyncPresetLoader()->SetPending(true);
    EXPECT_FALSE(mFirst.RemoveTempFolder());
    EXPECT_TRUE(std::filesystem::exists(first));
    mFirst.GetAsyncPresetLoader()->SetPending(false);

    EXPECT_TRUE(mFirst.RemoveTempFolder());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(slot));
    // Both instances share the tmp folder, so removing it as a whole would have taken this file as
    // well.
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_FALSE(mFirst.RemoveTempFolder());
}

} // namespace savingtest

namespace savingtest
{

TEST(PresetManagerHelpers, AFixedCheckEntryUpdatesTheOtherIssuesOfItsFile)
{
    // Each entry starts with the preset name old, so a later check can tell which ones the fix has
    // reached.
    const auto entry = [](int inKind, std::string inPath, std::string inReplacement) {
        PresetCheckEntry made;
        made.mKind = inKind;
        made.mPath = std::move(inPath);
        made.mReplacement = std::move(inReplacement);
        made.mPreset.mId.mName = "old";
        return made;
    };
    PresetCheckReport report;
    // The same file, /a, appears under all three kinds, while /b and /c have one issue each and
    // must stay as they are when /a is fixed.
    report[1] = {entry(1, "/a", ""), entry(1, "/b", "")};
    report[2] = {entry(2, "/a", ""), entry(2, "/c", "")};
    report[3] = {entry(3, "/a", "")};

    PresetCheckEntry fix = entry(3, "/a", "/renamed");
    fix.mPreset.mId.mName = "fixed";
    ApplyCheckFix(report, fix);
    // Asked with count, because the index operator would create an empty list for the kind and
    // hide that it was removed.
    EXPECT_EQ(report.count(3), 0u); // its only entry went
    ASSERT_EQ(report[1].size(), 2u);
    // The other issues of /a follow the file to its new path and take over the replacement and the
    // preset, so that a later fix finds the file where it is now.
    EXPECT_EQ(report[1][0].mPath, "/renamed");
    EXPECT_EQ(report[1][0].mReplacement, "/renamed");
    EXPECT_EQ(report[1][0].mPreset.mId.mName, "fixed");
    EXPECT_EQ(report[1][1].mPath, "/b");
    EXPECT_EQ(report[1][1].mPreset.mId.mName, "old");
    EXPECT_EQ(report[2][0].mPath, "/renamed");

    // Fixing an entry given from inside the report itself.
    ApplyCheckFix(report, report[2][1]);
    ASSERT_EQ(report[2].size(), 1u);
    EXPECT_EQ(report[2][0].mPath, "/renamed");
    RemoveCheckEntry(report, report.at(2).front());
    EXPECT_EQ(report.count(2), 0u);
    RemoveCheckEntry(report, entry(9, "/a", "")); // unknown kind: nothing
    // Kinds 2 and 3 went with their last entries, and asking for kind 9 didn't create it, so kind
    // 1 is left.
    EXPECT_EQ(report.size(), 1u);
}

TEST(PresetManagerHelpers, TutorialAreasScaleToTheSmallestEnclosingRectangle)
{
    TutorialRecord record("Knob", TutorialArea{3, 5, 10, 7});
    ScaleTutorialArea(record, 1.5f);
    // The left and top edges are rounded down to 4 and 7, the right and bottom ones up to 20 and
    // 18, and the size is their difference: 16 by 11. Scaling the width alone would give 15 and
    // cut off the right edge.
    EXPECT_EQ(record.mScaledArea, (TutorialArea{4, 7, 16, 11})); // 4.5,7.5 .. 19.5,18
    EXPECT_EQ(record.mState, 0);
    EXPECT_TRUE(record.mText.empty());
    ScaleTutorialArea(record, 1.f);
    // Each call starts from mArea and not from the last result, so repeated scaling doesn't add up
    // rounding.
    EXPECT_EQ(record.mScaledArea, record.mArea);

    EXPECT_EQ(TutorialParamRecord("Cutoff", TutorialArea{1, 2, 3, 4}, "text").mFlag, 0);
    const TutorialParamRecord noArea("Cutoff", "text");
    // The flag tells a record made without an area from one that has been given one, so an empty
    // area need not be interpreted.
    EXPECT_EQ(noArea.mFlag, 1);
    EXPECT_EQ(noArea.mArea, TutorialArea{});
}

} // namespace savingtest
