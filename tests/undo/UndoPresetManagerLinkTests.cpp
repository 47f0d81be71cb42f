// The preset manager as the undo recording uses it: the captured preset, the
// browser controller that must exist, and preset reloads that read their
// temporary file before it goes.

#include "UndoTestSupport.h"

#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetLoader.h"
#include "Undo/UndoPresetManagerLink.h"
#include "VST3/PluginBrowserController.h"

#include <gtest/gtest.h>

namespace
{
using namespace undotest;
using namespace Vorlake::JuceVorlakeLib;

// Reads each file it is handed at once, as a synchronous load does.
class ReadingLoader : public PresetLoader
{
public:
    ReadingLoader() : PresetLoader(nullptr) {}
    bool Post(const PresetLoadRequest& inRequest) override
    {
        // The request is kept after the load so that a test can look at its path, slot and flags
        // later, when the file itself may be gone.
        mRequests.push_back(inRequest);
        PresetData preset;
        // The file is opened here, inside Post, so a preset name in mRead proves that the file
        // still existed when the request arrived. A missing or damaged file does not stop the test
        // here: it leaves "<unreadable>", which then shows up in the comparison of mRead.
        mRead.push_back(PresetData::ReadPresetFile(std::filesystem::path(inRequest.mPath), preset, 0) ? preset.mId.mName
                                                                                                      : "<unreadable>");
        return true;
    }
    int LoadStep1(PresetData&, const PresetLoadRequest&, IPresetParamWrapper&) override { return 0; }
    void Stop() override {}
    // The read is over by the time Post returns, so no load is ever pending.
    bool IsBusy() const override { return false; }

    std::vector<PresetLoadRequest> mRequests;
    std::vector<std::string> mRead;
};

// Two parameters whose values are 0.25 and 0.75.
class TwoValues : public IPresetParamWrapper
{
public:
    explicit TwoValues(IPresetManager* inManager) : IPresetParamWrapper(inManager) {}
    void ApplyValue(const PresetData&, std::uint32_t, int) override {}
    void ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int) override
    {
        // Values are keyed by name, so V1 gets 0.25 and V2 gets 0.75, and an entry that the preset
        // already holds under that name is overwritten.
        ioPreset.mValues[GetParamNameOfId(inParamId)] = inParamId == 1 ? 0.25f : 0.75f;
    }
    std::string GetParamDisplayNameOfId(std::uint32_t inParamId) override { return GetParamNameOfId(inParamId); }
    std::string GetParamNameOfId(std::uint32_t inParamId) override { return "V" + std::to_string(inParamId); }
    int GetParamGroup(std::uint32_t) override { return 0; }
    ParamIds GetParamIds(std::uint32_t, int) override { return {1, 2}; }
};

class TestManager : public IPresetManager
{
public:
    TestManager() : IPresetManager(std::make_unique<ReadingLoader>()) {}
    // The cast holds because the constructor hands a ReadingLoader to the base class and no test
    // replaces it.
    ReadingLoader& Loader() { return static_cast<ReadingLoader&>(*GetAsyncPresetLoader()); }
    void AddBrowser()
    {
        // This stays out of the constructor so that a test can also run the manager before a
        // browser controller exists.
        SetPresetBrowserController(
            std::make_unique<Vorlake::WrapperLib::PresetBrowserController>("", std::vector<std::string>{}));
    }
};

PresetData MakePreset(const std::string& inName)
{
    PresetData preset(PresetDataId("Bank", inName, "Keys", "Me"));
    // The undo test looks for this number in each request, which shows that the identity survives
    // the trip through the temporary file.
    preset.mId.mInstrumentId = 25;
    return preset;
}

TEST(PresetManagerUndoLink, WithoutABrowserControllerNothingLoadsAndTheCaptureFails)
{
    ScratchFolder scratch("link_no_browser");
    TestManager manager;
    PresetManagerUndoLink link(manager, scratch.Path());
    try
    {
        // The call has to throw: if it returns, FAIL on the next line ends the test.
        link.GetPlaylistEntryName();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& failure)
    {
        EXPECT_STREQ(failure.what(), "The preset Browser Controller hasn't been created yet");
    }
    // A real file is written first, so the exception expected from the load cannot come from a
    // missing file.
    auto file = link.GetTemporaryPresetFolder().Write(MakePreset("Old"));
    ASSERT_TRUE(file);
    EXPECT_THROW(link.LoadPresetFromPath(0, 0, file, 3, true), std::runtime_error);
    // The exception has to come before the request is posted; a throw after posting would leave a
    // load running that the caller believes has failed.
    EXPECT_TRUE(manager.Loader().mRequests.empty());
    // Without a parameter wrapper the manager cannot capture.
    EXPECT_THROW(link.CapturePresetForUndo(), std::exception);
}

TEST(PresetManagerUndoLink, CaptureCarriesTheCurrentIdentityAndTheLiveValues)
{
    ScratchFolder scratch("link_capture");
    TestManager manager;
    manager.AddBrowser();
    manager.SetPresetParamWrapper(std::make_unique<TwoValues>(&manager));
    PresetData current = MakePreset("Current");
    current.mSlotIds = {PresetDataId("Bank", "Part One", "Keys", "Me")};
    // This value is stale on purpose: the capture must replace it with the live 0.25 from
    // TwoValues, while the names and slots set above must survive.
    current.mValues["V1"] = 0.9f;
    manager.GetCurrentPresetForEdit() = current;
    PresetManagerUndoLink link(manager, scratch.Path());

    const PresetData captured = link.CapturePresetForUndo();
    EXPECT_EQ(captured.mId.mName, "Current");
    ASSERT_EQ(captured.mSlotIds.size(), 1u);
    EXPECT_EQ(captured.mSlotIds[0].mName, "Part One");
    EXPECT_FLOAT_EQ(captured.mValues.at("V1"), 0.25f);
    EXPECT_FLOAT_EQ(captured.mValues.at("V2"), 0.75f);
    EXPECT_EQ(link.GetPlaylistEntryName(), "");

    EXPECT_FALSE(link.IsPresetModified());
    // The mark is made through the link but checked on the manager, which shows that the link
    // passes it on and does not keep a flag of its own.
    link.SetPresetModified();
    EXPECT_TRUE(manager.IsModified());
}

TEST(PresetManagerUndoLink, AnUndoneLoadReadsItsFileOnTheCallingThreadBeforeTheFileGoes)
{
    ScratchFolder scratch("link_undo");
    TestManager manager;
    manager.AddBrowser();
    PresetManagerUndoLink link(manager, scratch.Path());
    UndoFixture fixture;
    // The change holds both presets: undoing it loads "Old" and redoing it loads "New".
    fixture.mUndo.AddChange(std::make_unique<PresetUndoableChange>(link, false, MakePreset("Old"), MakePreset("New"), 0,
                                                                   "", "", "", false));
    fixture.mUndo.Undo();
    fixture.mClock.AdvanceMs(200);
    fixture.mUndo.Redo();

    ReadingLoader& loader = manager.Loader();
    ASSERT_EQ(loader.mRequests.size(), 2u);
    // Order matters here: the undo comes first, so "Old" is read before "New". An "<unreadable>"
    // in either place would mean that the file went before the loader opened it.
    EXPECT_EQ(loader.mRead, (std::vector<std::string>{"Old", "New"}));
    for (const PresetLoadRequest& request : loader.mRequests)
    {
        EXPECT_EQ(request.mAsync, 0);
        EXPECT_EQ(request.mSlot, 0);
        EXPECT_EQ(request.mInstrumentId, 25);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(request.mPath)));
    }
}

} // namespace
