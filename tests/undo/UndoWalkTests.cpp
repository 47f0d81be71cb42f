// Undo and redo walks: preset loads that make later transactions irrelevant,
// undo order, walks that wait and resume later, failures that leave the
// history usable, listeners, transaction guards, the temporary preset files
// and the limit that drops the oldest transactions.

#include "UndoTestSupport.h"

#include "Preset/PresetData.h"
#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace undotest;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Log = std::vector<std::string>;

// Every preset built here is alike except for its name, so a test tells two loads apart by name
// alone, and two calls with one name give equal contents.
PresetData MakePreset(const std::string& inName)
{
    PresetData preset(PresetDataId("Bank", inName, "Keys", "Me"));
    preset.mId.mInstrumentId = 25;
    preset.mValues["Cutoff"] = 0.25f;
    return preset;
}

// The preset manager and its browser controller as a preset change sees them.
// Each load reads the file back and logs the preset's name.
class FakePresetManager : public IPresetUndoTarget
{
public:
    // The folder is created through a shared pointer, because written files may have to outlive
    // the manager's hold on it. The parent need not be usable yet: one test passes a path where a
    // plain file stands, and only the later write fails.
    FakePresetManager(Log& ioLog, const std::filesystem::path& inParent)
        : mLog(ioLog), mFolder(TemporaryPresetFolder::Create(inParent))
    {
    }

    TemporaryPresetFolder& GetTemporaryPresetFolder() override { return *mFolder; }
    // Stands in for the real loader and keeps a fixed order: the browser check throws before
    // anything is read or logged, while a load that reports failure has already read its file and
    // logged its name. A missing browser therefore leaves no log entry, and a failed load leaves
    // one.
    bool LoadPresetFromPath(std::int32_t inPart, std::int32_t inSecond,
                            std::shared_ptr<const TemporaryPresetFile> inFile, std::int32_t inLoadKind,
                            bool inFlag) override
    {
        if (!mHasBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        // The tests that reach this call all record their loads for part 0, so the arguments are
        // fixed, and a change that passes on anything else fails the test here.
        EXPECT_EQ(inPart, 0);
        EXPECT_EQ(inSecond, 0);
        EXPECT_EQ(inLoadKind, 3);
        EXPECT_TRUE(inFlag);
        PresetData loaded;
        // Reading the file back shows that it exists and is complete at the moment of the call.
        // The logged name comes from the file, so a file written from the wrong one of the two
        // presets shows up in the log.
        EXPECT_TRUE(PresetData::ReadPresetFile(inFile->GetPath(), loaded, 0));
        mLog.push_back("load " + loaded.mId.mName);
        // A loader that reads on its own thread keeps the file until then.
        if (mHoldFiles)
            mHeldFiles.push_back(inFile);
        return mLoadWorks;
    }
    void SetPresetModified() override { ++mModifiedMarks; }

    // Shared with the plain steps of the same test, so that loads and steps appear in one list in
    // the order they really ran.
    Log& mLog;
    std::shared_ptr<TemporaryPresetFolder> mFolder;
    bool mHasBrowser = true;
    bool mHoldFiles = false;
    bool mLoadWorks = true;
    int mModifiedMarks = 0;
    // Holding a pointer here keeps the temporary file on disk. Dropping the last one lets the file
    // go, which the failed-load test uses to count what remains.
    std::vector<std::shared_ptr<const TemporaryPresetFile>> mHeldFiles;
};

// Builds a change that only writes down which way it ran and completes at once. The log is
// captured by reference and must be alive whenever the change runs; the name is captured by copy,
// so a temporary string is fine.
std::unique_ptr<UndoableChange> Step(Log& ioLog, const std::string& inName)
{
    return std::make_unique<LambdaUndoableChange>(
        [&ioLog, inName] {
            ioLog.push_back("redo " + inName);
            return true;
        },
        [&ioLog, inName] {
            ioLog.push_back("undo " + inName);
            return true;
        },
        inName);
}

// Undo loads the first preset and redo the second. With part 0 and an empty title the change names
// itself after the second, so "p0" to "p1" is listed as "Preset Load : p1".
std::unique_ptr<UndoableChange> PresetLoad(FakePresetManager& ioManager, const std::string& inBefore,
                                           const std::string& inAfter)
{
    return std::make_unique<PresetUndoableChange>(ioManager, false, MakePreset(inBefore), MakePreset(inAfter), 0, "",
                                                  "", "", false);
}

// Counts regular files at any depth. Folders are not counted, so an expected 0 means that no
// preset file is left, even if an empty folder is.
std::size_t CountEntries(const std::filesystem::path& inFolder)
{
    std::size_t count = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(inFolder);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        if (it->is_regular_file())
            ++count;
    return count;
}

// The order of the members matters: the undo system is destroyed before the log and the scratch
// folder that its changes may refer to, and the reference to it can only be bound once the fixture
// exists.
class UndoWalk : public ::testing::Test
{
protected:
    // The folder carries the running test's name, so tests of this fixture do not clear each
    // other's files.
    UndoWalk() : mScratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // One transaction per call, 200 ms apart.
    void Record(std::unique_ptr<UndoableChange> inChange)
    {
        // The clock moves before the change is added, which separates it from whatever was
        // recorded earlier. A change added directly, with the clock standing still, joins the last
        // transaction instead, and some tests rely on that.
        mFixture.mClock.AdvanceMs(200);
        mFixture.mUndo.AddChange(std::move(inChange));
    }

    ScratchFolder mScratch;
    Log mLog;
    UndoFixture mFixture;
    UndoSystem& mUndo = mFixture.mUndo;
};

TEST_F(UndoWalk, UndoingPastAPresetLoadRunsOnlyTheLoadAndWhatCameBeforeIt)
{
    FakePresetManager manager(mLog, mScratch.Path());
    Record(Step(mLog, "a"));
    mFixture.mClock.AdvanceMs(200);
    mUndo.BeginTransaction("Load", true);
    mUndo.AddChange(Step(mLog, "b1"));
    mUndo.AddChange(PresetLoad(manager, "Old", "New"));
    mUndo.AddChange(Step(mLog, "b2"));
    mUndo.EndTransaction(false);
    Record(Step(mLog, "c"));
    Record(Step(mLog, "d"));
    Record(Step(mLog, "e"));
    ASSERT_EQ(mUndo.GetNumTransactions(), 5);
    EXPECT_EQ(mUndo.GetEntryName(2), "Load");

    // From index 5 down to 0 the reverse order would be e, d, c, b2, load, b1, a. The load of
    // "Old" replaces the whole state, so the four steps before it in that order are skipped and
    // the walk starts at the load, even though it sits in the middle of its transaction.
    mUndo.GoTo(0);
    EXPECT_EQ(mLog, (Log{"load Old", "undo b1", "undo a"}));
    EXPECT_EQ(mUndo.GetCurrentIndex(), 0);

    // Redoing up to the load skips what came before it and runs what followed.
    mLog.clear();
    // The same rule in the other direction: a and b1 come before the load and are skipped, b2 and
    // the later transactions run after it. Loading last would wipe out what they restore.
    mUndo.GoTo(5);
    EXPECT_EQ(mLog, (Log{"load New", "redo b2", "redo c", "redo d", "redo e"}));
    EXPECT_EQ(mUndo.GetCurrentIndex(), 5);

    // Nothing is left behind once the loads have read their files.
    EXPECT_EQ(CountEntries(mScratch.Path()), 0u);
    EXPECT_FALSE(mUndo.IsBusy());
}

TEST_F(UndoWalk, UndoOrderOfATransactionIsReverseOrRecordingOrder)
{
    for (const bool reverse : {true, false})
    {
        SCOPED_TRACE(reverse ? "reverse" : "recording order");
        // A fresh history and log for each round, so that the second order is not judged on
        // entries left by the first.
        UndoFixture fixture;
        Log log;
        fixture.mUndo.BeginTransaction("Three", reverse);
        for (const char* name : {"x", "y", "z"})
            fixture.mUndo.AddChange(Step(log, name));
        fixture.mUndo.EndTransaction(true);
        fixture.mUndo.Undo();
        fixture.mClock.AdvanceMs(200);
        fixture.mUndo.Redo();
        // Only the undo half differs between the two cases. Redo follows the recording order x, y,
        // z whatever the flag says.
        const Log expected = reverse ? Log{"undo z", "undo y", "undo x", "redo x", "redo y", "redo z"}
                                     : Log{"undo x", "undo y", "undo z", "redo x", "redo y", "redo z"};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(UndoWalk, AStepThatCannotCompleteKeepsTheWalkBusyAndIsAskedAgainLater)
{
    int asked = 0;
    Record(Step(mLog, "a"));
    // The undo refuses twice and completes on the third request, which makes the number of
    // requests visible: one from the undo itself and one from each run of the posted calls.
    Record(std::make_unique<LambdaUndoableChange>([] { return true; }, [&asked] { return ++asked >= 3; }, "slow"));

    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsBusy());
    EXPECT_EQ(asked, 1);
    // While the walk waits nothing is recorded and go-to is ignored.
    mFixture.mClock.AdvanceMs(500);
    mUndo.AddChange(Step(mLog, "ignored"));
    mUndo.GoTo(0);
    EXPECT_EQ(mUndo.GetNumTransactions(), 2);

    // A step that refuses again posts a new call, and the queue leaves that one for its next run.
    // Each run is therefore exactly one more request, and the count of 1 shows that the ignored
    // go-to posted nothing of its own.
    EXPECT_EQ(mFixture.mPosted.RunPending(), 1u);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(mUndo.IsBusy());
    EXPECT_EQ(mFixture.mPosted.RunPending(), 1u);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(mUndo.IsBusy());
    // Only "slow" was undone, so the index goes from 2 to 1. The empty log shows that the ignored
    // go-to was not kept for later either, since it would have undone "a".
    EXPECT_EQ(mUndo.GetCurrentIndex(), 1);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(UndoWalk, AResumedWalkDoesNotReloadThePresetItAlreadyLoaded)
{
    FakePresetManager manager(mLog, mScratch.Path());
    bool ready = false;
    mFixture.mClock.AdvanceMs(200);
    mUndo.BeginTransaction("Load", true);
    mUndo.AddChange(std::make_unique<LambdaUndoableChange>([] { return true; },
                                                           [this, &ready] {
                                                               mLog.push_back(ready ? "undo w" : "undo w (wait)");
                                                               return ready;
                                                           },
                                                           "w"));
    // Recorded after "w", so a reverse undo loads the preset first and then stops at "w". The walk
    // has to remember its place inside the transaction, not just the transaction.
    mUndo.AddChange(PresetLoad(manager, "Old", "New"));
    mUndo.EndTransaction(true);

    mUndo.Undo();
    ready = true;
    mFixture.mPosted.RunPending();
    EXPECT_EQ(mLog, (Log{"load Old", "undo w (wait)", "undo w"}));
    EXPECT_EQ(mUndo.GetCurrentIndex(), 0);
}

TEST_F(UndoWalk, AWalkThatCannotBeResumedEndsWhereItStands)
{
    Record(std::make_unique<LambdaUndoableChange>([] { return true; }, [] { return false; }, "never"));
    // With the queue refusing calls, nobody would ever ask the step again. The walk must end at
    // once, or the history would stay busy and refuse further changes; the index stays at 1
    // because the step was not undone.
    mFixture.mPosted.mAccept = false;
    mUndo.Undo();
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(mUndo.GetCurrentIndex(), 1);
}

TEST_F(UndoWalk, AResumptionPostedBeforeTheHistoryWentDoesNothing)
{
    auto fixture = std::make_unique<UndoFixture>();
    fixture->mUndo.AddChange(std::make_unique<LambdaUndoableChange>([] { return true; }, [] { return false; }, "w"));
    fixture->mUndo.Undo();
    // Taking the queue out of the fixture keeps the waiting call alive after the undo system is
    // destroyed. The call then runs with its history gone and must notice that by itself; the
    // result of 1 confirms that it was still queued and did run.
    PostedCalls posted = std::move(fixture->mPosted);
    fixture.reset();
    EXPECT_EQ(posted.RunPending(), 1u);
}

TEST_F(UndoWalk, AFailureDuringAResumedStepIsLoggedAndEndsTheWalk)
{
    int asked = 0;
    Record(std::make_unique<LambdaUndoableChange>([] { return true; },
                                                  [&asked]() -> bool {
                                                      // The first request refuses so that the walk is
                                                      // posted, and the second one throws. The failure
                                                      // thus happens inside a posted call, where no caller
                                                      // of undo is left to catch it, so it must not leave
                                                      // the call. A failure in the first, direct request
                                                      // does reach the caller, as other tests show.
                                                      if (++asked == 1)
                                                          return false;
                                                      throw std::runtime_error("engine gone");
                                                  },
                                                  "fails"));
    mUndo.Undo();
    EXPECT_NO_THROW(mFixture.mPosted.RunPending());
    EXPECT_FALSE(mUndo.IsBusy());
}

TEST_F(UndoWalk, WithoutABrowserControllerThePresetUndoThrowsAndTheHistoryStaysAsItWas)
{
    FakePresetManager manager(mLog, mScratch.Path());
    manager.mHasBrowser = false;
    Record(PresetLoad(manager, "Old", "New"));
    Record(Step(mLog, "c"));

    // Caught by hand rather than with a throw macro, because the message of the failure is checked
    // as well.
    try
    {
        mUndo.GoTo(0);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& failure)
    {
        EXPECT_STREQ(failure.what(), "The preset Browser Controller hasn't been created yet");
    }
    EXPECT_FALSE(mUndo.IsBusy());
    // The walk would have skipped "c" in favour of the load, and the load failed. The index must
    // stay at 2 and "c" must still count as done; otherwise the undo below would pass over it.
    EXPECT_EQ(mUndo.GetCurrentIndex(), 2);
    EXPECT_TRUE(mLog.empty());

    // Once the browser exists the same history undoes normally, the later
    // transaction included.
    manager.mHasBrowser = true;
    mFixture.mClock.AdvanceMs(200);
    mUndo.Undo();
    mFixture.mClock.AdvanceMs(200);
    mUndo.Undo();
    EXPECT_EQ(mLog, (Log{"undo c", "load Old"}));
    EXPECT_EQ(mUndo.GetCurrentIndex(), 0);
}

TEST_F(UndoWalk, AFailedLoadKeepsTheFilesOfEarlierLoadsAndUndoWorking)
{
    FakePresetManager manager(mLog, mScratch.Path());
    manager.mHoldFiles = true;
    Record(PresetLoad(manager, "Old", "New"));
    mUndo.Undo();
    ASSERT_EQ(manager.mHeldFiles.size(), 1u);
    const std::filesystem::path held = manager.mHeldFiles[0]->GetPath();

    manager.mLoadWorks = false;
    mFixture.mClock.AdvanceMs(200);
    // The loader returns false instead of throwing, and the preset change turns that into an
    // exception. By then the loader has logged "load New" and holds a second file.
    EXPECT_THROW(mUndo.Redo(), Vorlake::CException);
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(mUndo.GetCurrentIndex(), 0);
    // The earlier file is still there for its loader; the failed one goes
    // once its loader lets it go.
    EXPECT_TRUE(std::filesystem::exists(held));
    // Drops the pointer to the failed load's file and keeps the first, so exactly one file should
    // remain on disk.
    manager.mHeldFiles.resize(1);
    EXPECT_EQ(CountEntries(mScratch.Path()), 1u);

    manager.mLoadWorks = true;
    mUndo.Redo();
    EXPECT_EQ(mUndo.GetCurrentIndex(), 1);
    // "load New" appears twice: once for the load that failed and once for the redo that worked.
    EXPECT_EQ(mLog, (Log{"load Old", "load New", "load New"}));
}

TEST_F(UndoWalk, AFailedWriteOfTheTemporaryFileThrowsAndUndoWorksOnceItCanWrite)
{
    const std::filesystem::path parent = mScratch.Path() / "tmp";
    // A plain file at the parent path prevents a folder from being made below it. The temporary
    // stream is closed at the end of the statement, so the file is in place before the manager is
    // set up.
    std::ofstream(parent) << "a file where the folder should be";
    FakePresetManager manager(mLog, parent);
    Record(PresetLoad(manager, "Old", "New"));

    EXPECT_THROW(mUndo.Undo(), Vorlake::CException);
    EXPECT_EQ(mUndo.GetCurrentIndex(), 1);
    EXPECT_FALSE(mUndo.IsBusy());

    std::filesystem::remove(parent);
    // The write is tried from scratch here and makes the missing folders itself, so the earlier
    // failure leaves nothing that blocks a later undo.
    mUndo.Undo();
    EXPECT_EQ(mLog, (Log{"load Old"}));
    EXPECT_EQ(mUndo.GetCurrentIndex(), 0);
}

TEST_F(UndoWalk, PresetChangeNamesAndModifiedFlags)
{
    FakePresetManager manager(mLog, mScratch.Path());
    PresetData after = MakePreset("Multi");
    after.mSlotIds = {PresetDataId("Bank", "Lead Part", "Keys", "Me"), PresetDataId("Bank", "Pad Part", "Keys", "Me")};
    // Three ways to a name: part 0 uses the whole preset's name, a part from 1 up uses its slot,
    // so part 2 takes the second slot id, and a title that is given replaces both.
    EXPECT_EQ(PresetUndoableChange(manager, false, MakePreset("Old"), after, 0, "", "", "", false).GetName(),
              "Preset Load : Multi");
    EXPECT_EQ(PresetUndoableChange(manager, false, MakePreset("Old"), after, 2, "", "", "", false).GetName(),
              "Preset Load (Part 2) : Pad Part");
    EXPECT_EQ(
        PresetUndoableChange(manager, false, MakePreset("Old"), after, 1, "", "", "Group 1 Load", false).GetName(),
        "Group 1 Load");

    // Run directly, without a history. With the flag set, undo marks the preset modified once
    // after loading, and redo adds no further mark, so the count stays at 1.
    PresetUndoableChange change(manager, true, MakePreset("Old"), MakePreset("New"), 0, "before", "after", "", false);
    EXPECT_TRUE(change.Undo());
    EXPECT_EQ(manager.mModifiedMarks, 1);
    EXPECT_TRUE(change.Redo());
    EXPECT_EQ(manager.mModifiedMarks, 1);
    EXPECT_EQ(change.GetPlaylistTextBefore(), "before");
}

// -- Temporary preset folders -------------------------------------------------------------------

TEST(TemporaryPresetFolders, EachInstanceHasItsOwnFolderThatGoesWithItsLastFile)
{
    ScratchFolder scratch("folders");
    auto first = TemporaryPresetFolder::Create(scratch.Path());
    auto second = TemporaryPresetFolder::Create(scratch.Path());
    auto firstFile = first->Write(MakePreset("One"));
    auto secondFile = second->Write(MakePreset("One"));
    ASSERT_TRUE(firstFile && secondFile);
    EXPECT_NE(first->GetPath(), second->GetPath());
    EXPECT_NE(firstFile->GetPath(), secondFile->GetPath());

    // A file still held keeps the folder after its instance went.
    const std::filesystem::path firstFolder = first->GetPath();
    // This gives up only the test's own pointer. The file still needs its folder, and both
    // disappear when the file is released, while the second folder is untouched.
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(firstFile->GetPath()));
    firstFile.reset();
    EXPECT_FALSE(std::filesystem::exists(firstFolder));
    EXPECT_TRUE(std::filesystem::exists(secondFile->GetPath()));

    // Two writes of one preset are two files; a hostile name stays inside.
    PresetData hostile = MakePreset("../../escape");
    hostile.mId.mPack = "..";
    auto a = second->Write(hostile);
    auto b = second->Write(hostile);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->GetPath(), b->GetPath());
    const std::string folder = second->GetPath().string();
    // The path is normalised first, because an unresolved "folder/../../escape" would also begin
    // with the folder's name. Searching backwards from position 0 can match only at the start, so
    // a result of 0 means the path lies under the folder.
    EXPECT_EQ(a->GetPath().lexically_normal().string().rfind(folder, 0), 0u);
}

// -- Listeners and transaction guards -----------------------------------------------------------

struct CountingListener : Vorlake::JuceVorlakeLib::IUndoSystem::Listener
{
    void UndoSystemChanged() override { ++mCalls; }
    int mCalls = 0;
};

// The running count goes 2 for two recorded changes, still 2 for a refused one and for switching
// recording off and on, 3 after a walk over both transactions, since a walk reports once and not
// per step, and 4 after clearing.
TEST_F(UndoWalk, ListenersAreToldOfAcceptedChangesWalkEndsAndClearsOnly)
{
    CountingListener listener;
    mUndo.AddListener(&listener);
    Record(Step(mLog, "a"));
    Record(Step(mLog, "b"));
    EXPECT_EQ(listener.mCalls, 2);
    mUndo.SetEnabled(false);
    Record(Step(mLog, "refused"));
    mUndo.SetEnabled(true);
    EXPECT_EQ(listener.mCalls, 2);
    mUndo.GoTo(0);
    EXPECT_EQ(listener.mCalls, 3);
    mUndo.Clear();
    EXPECT_EQ(listener.mCalls, 4);
    mUndo.RemoveListener(&listener);
    Record(Step(mLog, "c"));
    EXPECT_EQ(listener.mCalls, 4);
}

// The listener that removes itself is registered first, so a plain loop over the list could skip
// the next one or use an invalid position. The other listener must be told both times.
TEST_F(UndoWalk, AListenerMayRemoveItselfWhileBeingTold)
{
    struct SelfRemoving : Vorlake::JuceVorlakeLib::IUndoSystem::Listener
    {
        UndoSystem* mUndo = nullptr;
        int mCalls = 0;
        void UndoSystemChanged() override
        {
            ++mCalls;
            mUndo->RemoveListener(this);
        }
    } listener;
    listener.mUndo = &mUndo;
    CountingListener other;
    mUndo.AddListener(&listener);
    mUndo.AddListener(&other);
    Record(Step(mLog, "a"));
    Record(Step(mLog, "b"));
    EXPECT_EQ(listener.mCalls, 1);
    EXPECT_EQ(other.mCalls, 2);
}

TEST_F(UndoWalk, NestedGuardsJoinTheOuterTransactionUndoneInRecordingOrder)
{
    mFixture.mClock.AdvanceMs(200);
    {
        UndoSystem::ScopedTransaction outer(&mUndo, "Copy Block");
        EXPECT_TRUE(outer.HasOpened());
        mUndo.AddChange(Step(mLog, "a"));
        {
            // The inner guard finds a transaction already open, so it opens none and must not
            // close the outer one when it ends. The 500 ms pause does not split the transaction
            // either, as the open guard decides.
            UndoSystem::ScopedTransaction inner(&mUndo, "Inner");
            EXPECT_FALSE(inner.HasOpened());
            mFixture.mClock.AdvanceMs(500);
            mUndo.AddChange(Step(mLog, "b"));
        }
        EXPECT_TRUE(mUndo.IsInTransaction());
    }
    EXPECT_FALSE(mUndo.IsInTransaction());
    // A guard without a history is allowed and does nothing, so callers need no check of their
    // own.
    UndoSystem::ScopedTransaction none(nullptr, "No history");
    EXPECT_EQ(EntryNames(mUndo), (Log{"Initial State", "Copy Block"}));
    mUndo.Undo();
    EXPECT_EQ(mLog, (Log{"undo a", "undo b"}));
}

TEST_F(UndoWalk, UndoOrderOfTheLastTransactionCanBeChangedWhileChangesAreAccepted)
{
    Record(Step(mLog, "a"));
    // Added without moving the clock, so "b" joins the transaction of "a" and there is an order to
    // change.
    mUndo.AddChange(Step(mLog, "b"));
    mUndo.SetTransactionUndoOrder(false);
    ASSERT_EQ(mUndo.GetTransactions().size(), 1u);
    EXPECT_FALSE(mUndo.GetTransactions()[0]->mUndoInReverse);
    mUndo.Undo();
    // Right after a walk step the order can no longer be changed.
    mUndo.SetTransactionUndoOrder(true);
    EXPECT_FALSE(mUndo.GetTransactions()[0]->mUndoInReverse);
    EXPECT_EQ(mLog, (Log{"undo a", "undo b"}));
}

// A session that steps through presets for hours: every load holds two whole
// presets, and a history without end kept them all (0.2 MB a load). The
// oldest transactions go; undoing everything reloads the preset before the
// oldest one kept.
TEST_F(UndoWalk, TheHistoryKeepsItsNewestTransactionsAndUndoesBackToTheOldestKept)
{
    FakePresetManager manager(mLog, mScratch.Path());
    ASSERT_EQ(mUndo.GetMaxTransactions(), UndoSystem::kDefaultMaxTransactions);
    // Well over the limit, so that dropping happens many times. With a limit of 100, for example,
    // 250 loads leave p151 to p250; undoing everything loads p150, and one redo loads p151.
    const int loads = static_cast<int>(UndoSystem::kDefaultMaxTransactions) * 5 / 2;
    for (int i = 1; i <= loads; ++i)
        Record(PresetLoad(manager, "p" + std::to_string(i - 1), "p" + std::to_string(i)));
    const int kept = static_cast<int>(UndoSystem::kDefaultMaxTransactions);
    ASSERT_EQ(mUndo.GetNumTransactions(), kept);
    EXPECT_EQ(mUndo.GetCurrentIndex(), kept);
    EXPECT_EQ(mUndo.GetEntryName(1), "Preset Load : p" + std::to_string(loads - kept + 1));
    EXPECT_EQ(mUndo.GetEntryName(kept), "Preset Load : p" + std::to_string(loads));
    mUndo.GoTo(0);
    // A single load, although the walk crosses every kept transaction: the oldest load makes all
    // the later ones irrelevant.
    EXPECT_EQ(mLog, (Log{"load p" + std::to_string(loads - kept)}));
    mUndo.Redo();
    EXPECT_EQ(mLog.back(), "load p" + std::to_string(loads - kept + 1));
    // A new step from the middle drops the redo tail as before, and the limit
    // counts what is left.
    Record(Step(mLog, "edit"));
    // The redo above left the index at 1, so the new step replaces everything after the first
    // transaction and two remain.
    EXPECT_EQ(mUndo.GetNumTransactions(), 2);
}

// Loads 10 ms apart (a hardware button held, a script, the editor open): each
// is a step of its own, so that the limit bounds them, where they piled up in
// one step without end. A load inside a transaction opened around it joins it.
TEST_F(UndoWalk, PresetLoadsInQuickSuccessionAreStepsOfTheirOwn)
{
    FakePresetManager manager(mLog, mScratch.Path());
    mFixture.mClock.AdvanceMs(200);
    const int loads = static_cast<int>(UndoSystem::kDefaultMaxTransactions) + 50;
    for (int i = 1; i <= loads; ++i)
    {
        mFixture.mClock.AdvanceMs(10);
        mUndo.AddChange(PresetLoad(manager, "p" + std::to_string(i - 1), "p" + std::to_string(i)));
    }
    ASSERT_EQ(static_cast<std::size_t>(mUndo.GetNumTransactions()), UndoSystem::kDefaultMaxTransactions);
    // The total alone would not show a merge, as the limit caps it anyway, so each transaction is
    // checked to hold exactly one load.
    for (const auto& transaction : mUndo.GetTransactions())
        EXPECT_EQ(transaction->mChanges.size(), 1u);
    mUndo.Undo();
    EXPECT_EQ(mLog, (Log{"load p" + std::to_string(loads - 1)}));

    UndoFixture fixture;
    fixture.mClock.AdvanceMs(200);
    {
        UndoSystem::ScopedTransaction group(&fixture.mUndo, "Load Group");
        fixture.mUndo.AddChange(Step(mLog, "a"));
        fixture.mUndo.AddChange(PresetLoad(manager, "g0", "g1"));
    }
    EXPECT_EQ(EntryNames(fixture.mUndo), (Log{"Initial State", "Load Group"}));
}

// The clean mark (the preset as loaded or saved) moves with the start when the
// transaction that left it is the last one dropped, and is out of reach when
// an older one goes.
TEST_F(UndoWalk, DroppedTransactionsTakeTheCleanMarkWithThem)
{
    struct Case
    {
        int mCleanAfter; // transactions recorded when the mark is set (0: the start)
        bool mCleanAtStart;
    };
    // With a limit of 2 the third step drops s1, and the new start is the state after s1. A mark
    // set before s1 can no longer be reached, one set after s1 is now the start, and one set after
    // s2 is found at index 1.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        SCOPED_TRACE("clean after " + std::to_string(c.mCleanAfter));
        UndoFixture fixture;
        Log log;
        UndoSystem& undo = fixture.mUndo;
        undo.SetMaxTransactions(2);
        if (c.mCleanAfter == 0)
            undo.MarkClean();
        for (int i = 1; i <= 3; ++i)
        {
            fixture.mClock.AdvanceMs(200);
            undo.AddChange(Step(log, "s" + std::to_string(i)));
            if (i == c.mCleanAfter)
                undo.MarkClean();
        }
        ASSERT_EQ(EntryNames(undo), (Log{"Initial State", "s2", "s3"}));
        EXPECT_FALSE(undo.IsAtCleanMark());
        undo.GoTo(1);
        EXPECT_EQ(undo.IsAtCleanMark(), c.mCleanAfter == 2);
        undo.GoTo(0);
        EXPECT_EQ(undo.IsAtCleanMark(), c.mCleanAtStart);
    }
}

TEST_F(UndoWalk, EmptyLambdaThrowsBadFunctionCall)
{
    // Empty functions are accepted when recorded and fail only when called. The exception reaches
    // the caller of undo, and the history must not stay busy afterwards.
    mUndo.AddLambdaChange({}, {}, "empty");
    EXPECT_THROW(mUndo.Undo(), std::bad_function_call);
    EXPECT_FALSE(mUndo.IsBusy());
}

} // namespace
