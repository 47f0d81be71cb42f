// Loading from the browser through a preset manager that records its load
// requests: rows and paths become requests, encoder steps move the pending
// selection with their remainder, and after any load the current row follows
// the preset the manager really loaded.
#include "presetdb_support.h"

#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <juce_events/juce_events.h>

using namespace presetdbtest;
using Vorlake::JuceVorlakeLib::IPresetManager;
using Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::JuceVorlakeLib::PresetLoadRequest;
using Vorlake::JuceVorlakeLib::ResultEntry;

namespace
{
class RecordingManager : public IPresetManager
{
public:
    RecordingManager() : IPresetManager(nullptr) {}
    bool PostLoad(const PresetLoadRequest& inRequest) override
    {
        if (mThrow)
            throw std::runtime_error("the loader is gone");
        mRequests.push_back(inRequest);
        return true;
    }
    void SetPresetLoadingParam(bool inLoading, std::uint32_t /*inPart*/) override
    {
        mLoadingParams.push_back(inLoading);
    }
    // As a finished load does: the preset and its file become current.
    void Loaded(const PresetDataId& inId, const std::string& inPath)
    {
        PresetData preset(inId);
        SetCurrentPreset(preset, inPath, 0);
        NotifyCurrentPresetChanged();
    }
    std::vector<PresetLoadRequest> mRequests;
    std::vector<bool> mLoadingParams;
    bool mThrow = false;
};

class BrowserLoadingTest : public PresetDbTest
{
protected:
    void SetUp() override
    {
        PresetDbTest::SetUp();
        mController =
            std::make_unique<PresetBrowserController>(File().string(), nullptr, std::vector<std::string>{"KYV V"});
        mController->AttachPresetManager(&mManager);
    }
    void TearDown() override
    {
        mController.reset();
        PresetDbTest::TearDown();
    }
    // inCount rows "P0".."Pn" with files under the test folder; rows listed in
    // inWithoutInstrument have instrument 0.
    void FillResults(int inCount, std::set<int> inWithoutInstrument = {})
    {
        std::vector<ResultEntry>& results = mController->GetModel()->GetResults();
        results.clear();
        for (int i = 0; i < inCount; ++i)
        {
            ResultEntry& entry = results.emplace_back();
            entry.mId = PresetDataId("Bank", "P" + std::to_string(i), "Keys", "Ann");
            entry.mId.mInstrumentId = inWithoutInstrument.contains(i) ? 0 : 25;
            entry.mPath = (mFolder / ("P" + std::to_string(i))).string();
        }
    }
    int Pending() { return mController->GetModel()->GetPendingRow(); }
    const juce::ScopedJuceInitialiser_GUI mJuce;
    RecordingManager mManager;
    std::unique_ptr<PresetBrowserController> mController;
};

TEST_F(BrowserLoadingTest, StepsCarryTheirFractionalRemainder)
{
    FillResults(10);
    const auto step = [this](int inSteps, float inDelta) { return mController->SelectByStep({inSteps, inDelta}); };
    struct Case
    {
        float mRemainder;
        int mPending;
    };
    // 0.3: no move; 0.6 reaches 0.55: one row on, -0.4 left; -0.1: no move.
    for (const Case& expected : {Case{0.3f, 0}, Case{-0.4f, 1}, Case{-0.1f, 1}})
    {
        step(0, 0.3f);
        EXPECT_NEAR(mController->GetStepRemainder(), expected.mRemainder, 1e-5);
        EXPECT_EQ(Pending(), expected.mPending);
    }
    // Wrapping both ways.
    mController->GetModel()->SetPendingRow(0);
    EXPECT_EQ(mController->SelectByStep({-1, 0.f}).mName, "P9");
    EXPECT_EQ(Pending(), 9);
    EXPECT_EQ(mController->SelectByStep({1, 0.f}).mName, "P0");
    // Rows without an instrument are stepped over in the same direction.
    FillResults(5, {2, 3});
    mController->GetModel()->SetPendingRow(1);
    EXPECT_EQ(mController->SelectByStep({1, 0.f}).mName, "P4");
    EXPECT_EQ(Pending(), 4);
    // No rows: nothing is selected.
    FillResults(0);
    EXPECT_EQ(mController->SelectByStep({1, 0.f}).mInstrumentId, 0);
}

TEST_F(BrowserLoadingTest, LoadingTheSelectionPostsOneRequest)
{
    FillResults(4);
    mController->SelectAndLoadByStep(1);
    ASSERT_EQ(mManager.mRequests.size(), 1u);
    const PresetLoadRequest& request = mManager.mRequests.front();
    EXPECT_EQ(request.mInstrumentId, 25);
    EXPECT_EQ(request.mSlot, 0);
    EXPECT_EQ(request.mReadOption, 1);
    EXPECT_EQ(request.mAsync, 1);
    EXPECT_FALSE(request.mMarkModified);
    EXPECT_EQ(fs::path(request.mPath), mFolder / "P1");
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), 1);
    EXPECT_EQ(Pending(), -1);
    // Next and previous step from the current row.
    mController->SelectNext(false);
    mController->SelectPrevious(false);
    mController->SelectPrevious(false);
    ASSERT_EQ(mManager.mRequests.size(), 4u);
    EXPECT_EQ(fs::path(mManager.mRequests[1].mPath).filename(), "P2");
    EXPECT_EQ(fs::path(mManager.mRequests[3].mPath).filename(), "P0");

    // Rows out of range and rows without a file load nothing.
    mManager.mRequests.clear();
    for (const int row : {-1, 4, 100})
        EXPECT_FALSE(mController->LoadResultAtIndex(row)) << row;
    mController->GetModel()->GetResults()[2].mPath.clear();
    EXPECT_FALSE(mController->LoadResultAtIndex(2));
    EXPECT_TRUE(mManager.mRequests.empty());
}

TEST_F(BrowserLoadingTest, AFailingLoadEndsTheLoadingState)
{
    FillResults(3);
    mManager.mThrow = true;
    DatabaseLog log;
    CLog::GetInstance()->SetCategoryLevel("preset", kLogDebug);
    EXPECT_NO_THROW(mController->SelectAndLoadByStep(1));
    CLog::GetInstance()->SetCategoryLevel("preset", kLogWarning);
    EXPECT_EQ(mManager.mLoadingParams, std::vector<bool>{false});
    EXPECT_TRUE(log.Has("Error during preset loading ! the loader is gone")) << log.All();
}

TEST_F(BrowserLoadingTest, PathsLoadAsGivenOrBelowThePresetsFolder)
{
    EXPECT_FALSE(mController->LoadPresetFromPath(true, 0, "", 3));
    EXPECT_TRUE(mManager.mRequests.empty());

    const fs::path file = mFolder / "Here";
    std::ofstream(file) << "x";
    ASSERT_TRUE(mController->LoadPresetFromPath(false, 1, file.string(), 3));
    ASSERT_EQ(mManager.mRequests.size(), 1u);
    EXPECT_EQ(fs::path(mManager.mRequests[0].mPath), file);
    EXPECT_EQ(mManager.mRequests[0].mSlot, 1);
    EXPECT_EQ(mManager.mRequests[0].mAsync, 0);
    EXPECT_EQ(mManager.mRequests[0].mReadOption, 1) << "the upgrade option is cleared";
    // A path that names nothing is taken below the database's folder.
    ASSERT_TRUE(mController->LoadPresetFromPath(true, 0, "/KYV V/User/Bank/Missing", 1));
    EXPECT_EQ(fs::path(mManager.mRequests[1].mPath),
              fs::path(mController->GetModel()->GetDatabaseFolder()) / "KYV V/User/Bank/Missing");
}

TEST_F(BrowserLoadingTest, TheSelectionFollowsEveryLoad)
{
    FillResults(5);
    PresetDataId id("Bank", "P3", "Keys", "Ann");
    id.mInstrumentId = 25;
    // A load by the host of a preset in the results makes its row current.
    mManager.Loaded(id, (mFolder / "P3").string());
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), 3);
    EXPECT_EQ(mController->GetSelectedPresetInfo().mName, "P3");
    mController->SelectAndLoadByStep(1);
    EXPECT_EQ(fs::path(mManager.mRequests.back().mPath).filename(), "P4");
    // One outside the results leaves no current row.
    PresetDataId other("Bank", "Elsewhere", "Keys", "Ann");
    other.mInstrumentId = 25;
    mManager.Loaded(other, (mFolder / "Elsewhere").string());
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), -1);
    EXPECT_TRUE(mController->GetModel()->GetCurrentPath().empty());
    // A playlist's preset as well, even when its file is a row.
    id.mPlaylistPreset = 1;
    mManager.Loaded(id, (mFolder / "P3").string());
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), -1);
    // Detached, the controller no longer follows.
    mController->AttachPresetManager(nullptr);
    id.mPlaylistPreset = 0;
    mManager.Loaded(id, (mFolder / "P3").string());
    EXPECT_EQ(mController->GetModel()->GetCurrentRow(), -1);
}

} // namespace
