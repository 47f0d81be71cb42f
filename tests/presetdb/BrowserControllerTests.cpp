// The browser controller's start-up over a real file: the "DBUpdate" claim
// against other instances, the population in the background or at once, the
// non-blocking wait for it, destruction while it runs, and a status that
// cannot be read.
#include "browser_support.h"

#include "Preset/IPresetManager.h"

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::IPresetManager;
using Vorlake::JuceVorlakeLib::PlaylistController;

namespace
{
using Decision = PresetBrowserController::ClaimDecision;

class BrowserControllerTest : public BrowserFixture
{
};

TEST_F(BrowserControllerTest, ClaimTable)
{
    struct Case
    {
        const char* mLabel;
        std::optional<std::string> mValue;
        std::uint64_t mAgo;
        // Another instance holds the population lock.
        bool mLive;
        bool mBackground;
        Decision mDecision;
        int mTimer;
        std::string mAfter;
    };
    const Case cases[] = {
        {"claimed 60 s ago by a live instance", "1", 60, true, true, Decision::OtherInstance, 500, "1"},
        {"claimed 121 s ago by a live instance", "1", 121, true, true, Decision::OtherInstance, 500, "1"},
        {"claimed 2 s ago by an instance that is gone", "1", 2, false, true, Decision::Background, 1000, "0"},
        {"claimed 121 s ago by an instance that is gone", "1", 121, false, true, Decision::Background, 1000, "0"},
        {"no row", std::nullopt, 0, false, true, Decision::Background, 1000, "0"},
        {"released 5 s ago", "0", 5, false, true, Decision::OtherInstance, 500, "0"},
        {"released long ago, an instance starting", "0", 60, true, true, Decision::OtherInstance, 500, "0"},
        {"released 5 s ago, foreground", "0", 5, false, false, Decision::Foreground, 0, "0"},
        {"released long ago", "0", 60, false, true, Decision::Background, 1000, "0"},
        {"no row, foreground", std::nullopt, 0, false, false, Decision::Foreground, 0, "0"},
        {"claimed by an instance that is gone, foreground", "1", 2, false, false, Decision::Foreground, 0, "0"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLabel);
        ClearStatus();
        if (test.mValue)
            WriteClaim(*test.mValue, test.mAgo);
        auto live = test.mLive ? LiveInstance() : nullptr;
        {
            auto controller = Make();
            controller->Initialize(true, test.mBackground, false);
            EXPECT_EQ(controller->GetClaimDecision(), test.mDecision);
            EXPECT_EQ(controller->GetPopulateTimerInterval(), test.mTimer);
            if (test.mDecision == Decision::Foreground)
            {
                EXPECT_FALSE(controller->IsPopulatePending()) << "done when Initialize returns";
            }
            if (test.mValue == "0" && test.mDecision == Decision::OtherInstance)
            {
                EXPECT_FALSE(controller->IsPopulateInBackground());
            }
            // The pass runs to its end: only then is the file marked done.
            for (int i = 0; i < 5000 && controller->HasPopulateTask() && !controller->IsPopulateTaskReady(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Claim(), test.mAfter);
    }
}

TEST_F(BrowserControllerTest, DestroyedWhileThePopulationRuns)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawAbort{false};
    PresetBrowserController::SetPopulateBodyForTests([&](PresetBrowserController& inController) {
        started = true;
        while (!inController.IsAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawAbort = true;
    });
    {
        auto controller = Make();
        controller->Initialize(true, true, false);
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(controller->IsPopulateTaskReady());
        // The wait never blocks: a running task leaves the filters refreshed.
        controller->WaitForPopulateTask();
        EXPECT_TRUE(controller->HasPopulateWaited());
    }
    EXPECT_TRUE(sawAbort);
    // A pass that was stopped marks nothing done: no row, so that the next
    // instance populates at once rather than taking the file as fresh.
    EXPECT_EQ(Claim(), "");
    auto next = Make();
    next->Initialize(true, true, false);
    EXPECT_EQ(next->GetClaimDecision(), Decision::Background);
}

TEST_F(BrowserControllerTest, TheFinishedTaskIsCollectedOnce)
{
    auto controller = Make();
    controller->Initialize(true, true, false);
    AwaitPopulateTask(*controller);
    ASSERT_TRUE(controller->IsPopulateTaskReady());
    controller->WaitForPopulateTask();
    EXPECT_FALSE(controller->HasPopulateTask()) << "the future was taken";
    // A second wait does nothing.
    controller->WaitForPopulateTask();
    EXPECT_FALSE(controller->IsPopulatePending());
    EXPECT_FALSE(controller->IsPopulateInBackground());
}

// A pass that throws out of its body ends the task with the failure in its
// future; the background flag stays as it was, only a returning pass clears it.
TEST_F(BrowserControllerTest, APassThatThrowsEndsTheTaskAndLeavesTheBackgroundFlag)
{
    class ThrowingPass : public PresetBrowserController
    {
    public:
        using PresetBrowserController::PresetBrowserController;

    protected:
        void populateDatabase() override { throw std::runtime_error("pass broken"); }
    };
    ThrowingPass controller(File().string(), nullptr, {"KYV V"});
    controller.Initialize(true, true, false);
    ASSERT_TRUE(controller.HasPopulateTask());
    AwaitPopulateTask(controller);
    ASSERT_TRUE(controller.IsPopulateTaskReady());
    EXPECT_TRUE(controller.IsPopulateInBackground());
    // Collected, the failure is logged rather than thrown at the browser.
    controller.WaitForPopulateTask();
    EXPECT_FALSE(controller.HasPopulateTask());
}

// A browser opened after a pass has ended collects the whole pass: the tag
// list holds the tags it wrote (the future is taken then, so no later tick
// would read them again).
TEST_F(BrowserControllerTest, ABrowserOpenedAfterAPassListsTheTagsThePassWrote)
{
    PresetBrowserController::SetPopulateBodyForTests([this](PresetBrowserController&) {
        Database database(File().string());
        database.execute("INSERT INTO Tags_V2 (name, display_name, idx) VALUES ('Mood', 'Mood', 9)");
    });
    auto controller = Make();
    controller->Initialize(true, true, false);
    AwaitPopulateTask(*controller);
    ASSERT_TRUE(controller->IsPopulateTaskReady());
    controller->SetBrowserOpen(true);
    EXPECT_FALSE(controller->HasPopulateTask());
    std::vector<std::string> names;
    for (const auto& tag : controller->GetTagsList().mTags)
        names.push_back(tag.name);
    EXPECT_NE(std::find(names.begin(), names.end(), "Mood"), names.end()) << ::testing::PrintToString(names);
}

TEST_F(BrowserControllerTest, AStatusThatCannotBeReadStartsNoPopulation)
{
    std::atomic<int> passes{0};
    PresetBrowserController::SetPopulateBodyForTests([&](PresetBrowserController&) { ++passes; });
    DatabaseLog log(kLogError);
    auto controller = Make();
    controller->GetModel()->GetDatabase().execute("DROP TABLE Status");
    controller->Initialize(true, true, false);
    EXPECT_EQ(controller->GetClaimDecision(), Decision::OtherInstance);
    EXPECT_EQ(controller->GetPopulateTimerInterval(), 500);
    EXPECT_FALSE(controller->HasPopulateTask());
    EXPECT_EQ(log.Count("could not be read"), 1);
    // The timer follows the other instance, logs no more and never populates.
    for (int i = 0; i < 3; ++i)
        controller->timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_EQ(controller->GetPopulateTimerInterval(), 500);
    EXPECT_FALSE(controller->HasPopulateTask());
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(log.Count("could not be read"), 1);
}

TEST_F(BrowserControllerTest, FollowsAnotherInstanceUntilItReleases)
{
    WriteClaim("1", 30);
    const auto live = LiveInstance();
    auto controller = Make();
    controller->Initialize(true, true, false);
    ASSERT_EQ(controller->GetClaimDecision(), Decision::OtherInstance);
    controller->timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_TRUE(controller->IsPopulatePending());
    WriteClaim("0", 0);
    controller->timerCallback(PresetBrowserController::kPopulateTimer);
    EXPECT_FALSE(controller->IsPopulatePending());
    EXPECT_EQ(controller->GetPopulateTimerInterval(), PresetBrowserController::kFollowIntervalMs);
}

// A preset manager that counts the refreshes it is asked for after a
// population of the database.
class CountingManager : public IPresetManager
{
public:
    CountingManager() : IPresetManager(nullptr) {}
    void RefreshAfterDatabaseUpdate() override { ++mRefreshes; }
    int mRefreshes = 0;
};

TEST_F(BrowserControllerTest, ThePresetManagerRefreshesAfterEachPopulation)
{
    enum class End
    {
        Wait,
        Timer,
        OtherInstance,
    };
    const std::pair<const char*, End> cases[] = {
        {"task collected by the wait", End::Wait},
        {"task collected by the timer", End::Timer},
        {"another instance released the file", End::OtherInstance},
    };
    for (const auto& [label, end] : cases)
    {
        SCOPED_TRACE(label);
        ClearStatus();
        std::unique_ptr<Vorlake::JuceVorlakeLib::PopulationLock> live;
        if (end == End::OtherInstance)
        {
            WriteClaim("1", 30);
            live = LiveInstance();
        }
        CountingManager manager;
        auto controller = Make(&manager);
        controller->Initialize(true, true, false);
        ASSERT_NE(controller->GetPlaylistController(), nullptr);
        if (end == End::OtherInstance)
        {
            controller->timerCallback(PresetBrowserController::kPopulateTimer);
            EXPECT_EQ(manager.mRefreshes, 0) << "the other instance still populates";
            WriteClaim("0", 0);
            controller->timerCallback(PresetBrowserController::kPopulateTimer);
            EXPECT_FALSE(controller->IsPopulateInBackground());
        }
        else
        {
            AwaitPopulateTask(*controller);
            ASSERT_TRUE(controller->IsPopulateTaskReady());
            if (end == End::Wait)
                controller->WaitForPopulateTask();
            else
                controller->timerCallback(PresetBrowserController::kPopulateTimer);
        }
        EXPECT_EQ(manager.mRefreshes, 1);
        // Nothing more to report: later ticks and waits ask for no refresh.
        controller->timerCallback(PresetBrowserController::kPopulateTimer);
        controller->WaitForPopulateTask();
        EXPECT_EQ(manager.mRefreshes, 1);
        // Without its manager (gone first at shut-down) the controller reports to none.
        controller->SetPresetManager(nullptr);
        EXPECT_EQ(controller->GetPresetManager(), nullptr);
    }
}

TEST_F(BrowserControllerTest, PlaylistControllerNeedsABrowserController)
{
    auto controller = Make();
    controller->GetModel()->AddPlaylist("Live", controller->GetModel()->GetInstrumentKeys().front(), 0);
    // A row whose folder is gone is dropped by the population: this one has its folder.
    std::filesystem::create_directories(std::filesystem::path(controller->GetModel()->GetDatabaseFolder()) / "KYV V" /
                                        "Playlists" / "Live");
    controller->Initialize(true, false, false);
    ASSERT_NE(controller->GetPlaylistController(), nullptr);
    EXPECT_EQ(controller->GetPlaylistController()->GetPlaylistNames(), (std::vector<std::string>{"Live"}));
    try
    {
        PlaylistController orphan(nullptr);
        FAIL() << "a playlist controller without a browser controller";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    }
}

// Without a database file the controller claims and populates nothing, yet
// the hardware still finds its navigation tree.
TEST_F(BrowserControllerTest, WithoutADatabaseTheTreeIsStillBuilt)
{
    PresetBrowserController controller("", nullptr, {});
    controller.Initialize(true, true, false);
    EXPECT_FALSE(controller.GetRootNode().children.empty());
    EXPECT_FALSE(controller.isTimerRunning(0));
}

TEST_F(BrowserControllerTest, ToolPrintsTheClaimDecision)
{
    WriteClaim("1", 60);
    auto live = LiveInstance();
    RunResult result = RunTool(mFolder, {"init", File().string()});
    EXPECT_EQ(result.mExitCode, 0) << result.mErr;
    EXPECT_NE(result.mOut.find("decision other\n"), std::string::npos) << result.mOut;
    EXPECT_NE(result.mOut.find("timer 500\n"), std::string::npos) << result.mOut;
    EXPECT_NE(result.mOut.find("DBUpdate 1\n"), std::string::npos) << result.mOut;
    live.reset();
    WriteClaim("1", 20);
    result = RunTool(mFolder, {"init", File().string()});
    EXPECT_NE(result.mOut.find("decision background\n"), std::string::npos) << result.mOut;
    EXPECT_NE(result.mOut.find("DBUpdate 0\n"), std::string::npos) << result.mOut;
    result = RunTool(mFolder, {"init", File().string(), "--foreground"});
    EXPECT_NE(result.mOut.find("decision foreground\n"), std::string::npos) << result.mOut;
    EXPECT_NE(result.mOut.find("timer 0\n"), std::string::npos) << result.mOut;
}

} // namespace

// A rescanned file that no longer names an artist leaves its row without one.
TEST_F(BrowserControllerTest, ARescannedPresetLosesTheArtistItsFileDropped)
{
    auto controller = Make();
    PresetBrowserModel& model = *controller->GetModel();
    const std::filesystem::path file = std::filesystem::path(model.GetDatabaseFolder()) / "Drop";
    std::ofstream(file) << "preset";
    Vorlake::JuceVorlakeLib::PresetDataId id("Bank", "Drop", "Keys", "Ann");
    id.mInstrumentId = 25;
    id.mArtist = "Bo";
    const int key = controller->AddPresetRow(id, file.string(), 1700000000, true);
    ASSERT_GT(key, 0);
    Database& database = model.GetDatabase();
    EXPECT_GT(database.executeInt("SELECT artist FROM Preset_Id WHERE key_id = ?", {key}), 0);

    id.mArtist.clear();
    auto maps = model.LoadNameKeyMaps();
    EXPECT_TRUE(controller->updatePresetFromFile(id, std::to_string(key), maps, 1700000100, false));
    EXPECT_EQ(database.executeText("SELECT artist || '|' || time_last_save FROM Preset_Id WHERE key_id = ?", {key}),
              "0|1700000100");
}

// A row that cannot be written or updated is logged with the preset's own line
// and reported as not written; the row of an update keeps what it had.
TEST_F(BrowserControllerTest, FailedRowsAreLoggedWithThePresetsLine)
{
    auto controller = Make();
    PresetBrowserModel& model = *controller->GetModel();
    Database& database = model.GetDatabase();
    Vorlake::JuceVorlakeLib::PresetDataId id("Bank", "Refused", "Keys", "Ann");
    id.mInstrumentId = 25;
    const std::string path = (std::filesystem::path(model.GetDatabaseFolder()) / "Refused").string();
    ASSERT_EQ(database.execute("CREATE TRIGGER refuse BEFORE INSERT ON Preset_Id BEGIN SELECT RAISE(ABORT, "
                               "'refused'); END"),
              0);
    DatabaseLog log(kLogError);
    auto maps = model.LoadNameKeyMaps();
    EXPECT_EQ(controller->addPresetFromFile(id, path, maps, 1700000000, true, false), -1);
    EXPECT_TRUE(log.HasMessage("Error on addPresetFromFile " + id.GetDebugDescription())) << log.All();
    EXPECT_EQ(database.executeInt("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Refused'"), 0);

    log.Clear();
    EXPECT_FALSE(controller->updatePresetFromFile(id, "0", maps, 1700000100, false)) << "no row has key 0";
    EXPECT_TRUE(log.HasMessage("Error on updatePresetFromFile " + id.GetDebugDescription())) << log.All();
}
