// A preset manager over a two-parameter wrapper, the browser controller with
// its preset database in a scratch folder, and a log collector, shared by the
// saving and current-preset tests.
#pragma once

#include "../basictools/XmlTestSupport.h"
#include "../support/InertUndoSystem.h"
#include "IUndoSystem.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "VST3/PluginBrowserController.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace savingtest
{

using namespace Vorlake::JuceVorlakeLib;
using Vorlake::WrapperLib::PresetBrowserController;

// Collects every log line, the preset category from its debug level on.
class LogCapture : public xmltest::LogCapture
{
public:
    // The level is set on the shared logger rather than on this object, so create the capture
    // before the calls whose debug lines a test expects.
    LogCapture() { CLog::GetInstance()->SetCategoryLevel("preset", kLogDebug); }
};

// Live values "Cutoff" (group 0) and "Gain" (group 1) of the current part.
class FakeWrapper : public IPresetParamWrapper
{
public:
    explicit FakeWrapper(IPresetManager* inManager) : IPresetParamWrapper(inManager) {}
    // A parameter the preset does not carry keeps its live value, so a partial preset changes only
    // the names it holds.
    void ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int) override
    {
        const auto found = inPreset.mValues.find(GetParamNameOfId(inParamId));
        if (found != inPreset.mValues.end())
            mLive[found->first] = found->second;
    }
    // A name that mLive lacks is added there with 0, so a derived wrapper with more ids, such as
    // one naming "Extra0", needs no entries of its own.
    void ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int) override
    {
        const std::string name = GetParamNameOfId(inParamId);
        ioPreset.mValues[name] = mLive[name];
    }
    std::string GetParamDisplayNameOfId(std::uint32_t inParamId) override { return GetParamNameOfId(inParamId); }
    // Any id other than 0 gives "Gain". Reading and applying both look names up through this
    // virtual method, so an override changes both alike.
    std::string GetParamNameOfId(std::uint32_t inParamId) override { return inParamId == 0 ? "Cutoff" : "Gain"; }
    int GetParamGroup(std::uint32_t inParamId) override { return static_cast<int>(inParamId); }
    ParamIds GetParamIds(std::uint32_t, int) override { return {0, 1}; }
    // An entry in mVersions replaces the base's answer for that instrument only; the map starts
    // empty.
    std::string GetInstrumentVersion(std::int32_t inInstrumentId) override
    {
        const auto found = mVersions.find(inInstrumentId);
        return found != mVersions.end() ? found->second : IPresetParamWrapper::GetInstrumentVersion(inInstrumentId);
    }
    void SelectCopyContext() override { mCalls.push_back("copy context"); }

    // These differ from the values MakePreset gives, so a test can tell captured values from the
    // preset's own. All are exact in binary, which lets tests compare floats with EXPECT_EQ.
    std::map<std::string, float> mLive{{"Cutoff", 0.25f}, {"Gain", 0.5f}};
    std::map<std::int32_t, std::string> mVersions;
    std::vector<std::string> mCalls;
};

// Records the transactions it is asked to open and close.
class RecordingUndo : public testsupport::InertUndoSystem
{
public:
    // BeginTransaction("Load", true) records "begin Load reverse". The state is a flag, not a
    // depth: one end closes any number of begins.
    void BeginTransaction(const std::string& inName, bool inReverse) override
    {
        mCalls.push_back("begin " + inName + (inReverse ? " reverse" : ""));
        mInTransaction = true;
    }
    void EndTransaction(bool inMerge) override
    {
        mCalls.push_back(inMerge ? "end merge" : "end");
        mInTransaction = false;
    }
    bool IsInTransaction() const override { return mInTransaction; }

    std::vector<std::string> mCalls;
    bool mInTransaction = false;
};

// The interface's base behaviour.
class TestManager : public IPresetManager
{
public:
    TestManager() : IPresetManager(nullptr) { SetPresetParamWrapper(std::make_unique<FakeWrapper>(this)); }
    // The cast is unchecked, so a wrapper set in place of the first must also derive from
    // FakeWrapper.
    FakeWrapper& Wrapper() { return static_cast<FakeWrapper&>(GetPresetParamWrapper()); }

    bool IsSoundDesignMode() override { return mSoundDesign; }
    IUndoSystem* GetUndoSystem() override { return mUndo; }
    // The save test expects "end preset change" after this entry although the result is false.
    bool BeginPresetChange(std::int32_t) override
    {
        mCalls.push_back("begin preset change");
        return false;
    }
    void EndPresetChange() override { mCalls.push_back("end preset change"); }
    void RestoreUndoRecording(bool, bool) override { mCalls.push_back("restore recording"); }
    void SetPresetLoadingParam(bool inLoading, std::uint32_t inPart) override
    {
        mCalls.push_back(std::string(inLoading ? "loading on " : "loading off ") + std::to_string(inPart));
    }
    void UpdatePresetModeParam(int inPart) override { mCalls.push_back("mode param " + std::to_string(inPart)); }

    bool mSoundDesign = false;
    // Not owned: a test that sets it keeps the undo system alive while the manager may use it.
    IUndoSystem* mUndo = nullptr;
    std::vector<std::string> mCalls;
};

// A fresh folder for the test's files, removed afterwards.
class Scratch
{
public:
    explicit Scratch(const std::string& inName)
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        // The process id keeps test programs running side by side apart. Within one process the
        // name must differ, as a second Scratch of the same name would empty the first one's
        // folder.
        mPath = (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                ("presetsaving_" + inName + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~Scratch()
    {
        std::error_code error;
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the test program.
        std::filesystem::remove_all(mPath, error);
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// A user preset of this product with every field the save check asks for.
inline PresetData MakePreset(const std::string& inBank, const std::string& inName)
{
    // The id takes bank, name, type and author, in that order.
    PresetData preset(PresetDataId(inBank, inName, "Bass", "Tester"));
    preset.mId.mInstrumentId = kProductInstrumentId;
    // SavePreset replaces these with the wrapper's live values, while an import writes them as
    // they are.
    preset.mValues = {{"Cutoff", 0.75f}, {"Gain", 0.125f}};
    return preset;
}

// A manager with a browser controller whose database lies in a scratch folder.
class SavingTest : public ::testing::Test
{
protected:
    explicit SavingTest(const std::string& inName = "saving") : mScratch(inName)
    {
        auto browser = std::make_unique<PresetBrowserController>(PresetPathToUtf8(mScratch.Path() / "db.db3"),
                                                                 std::vector<std::string>{"KYV V"});
        // Taken before the move, which leaves the local pointer null. It stays valid only while
        // the manager keeps this controller.
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mManager.SetPackImagesFolder(mScratch.Path() / "packs");
        // Tests list this folder and put images into it directly, and listing a missing folder
        // would throw.
        std::filesystem::create_directories(mScratch.Path() / "packs");
    }
    // Spelled out by hand so that tests check the folder layout itself. An empty name gives the
    // bank's folder.
    std::filesystem::path UserFile(const std::string& inBank, const std::string& inName) const
    {
        return mScratch.Path() / "KYV V" / "User" / inBank / inName;
    }
    // The rows of a query on the browser's database file, columns joined by "|".
    std::vector<std::string> DatabaseRows(const std::string& inSql) const
    {
        std::vector<std::string> rows;
        PresetBrowserModel* model = mBrowser->GetUsableModel();
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and an empty list returned.
        EXPECT_NE(model, nullptr);
        if (model == nullptr)
            return rows;
        // A row holding Lead and a null column becomes "Lead|NULL". A statement without result
        // rows, such as an UPDATE, gives an empty list.
        model->GetDatabase().query(inSql, {}, [&rows](int inCount, char** inValues, char**) {
            std::string row;
            for (int i = 0; i < inCount; ++i)
                row += (i == 0 ? "" : "|") + std::string(inValues[i] != nullptr ? inValues[i] : "NULL");
            rows.push_back(row);
        });
        return rows;
    }
    std::size_t PresetRowCount() const { return DatabaseRows("SELECT key_id FROM Preset_Id").size(); }

    // Members are destroyed in reverse order, so JUCE outlives the manager and its controller, and
    // the scratch folder is removed only after the manager is gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Scratch mScratch;
    TestManager mManager;
    PresetBrowserController* mBrowser = nullptr;
};

} // namespace savingtest
