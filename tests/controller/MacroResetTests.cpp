// The sound-design "Reset Macros" over a working set while the plug-in holds
// another named preset: every preset is loaded into the live plug-in in turn,
// its macros are regenerated there and read back, and each keeps its name, its
// file and its database row; the preset the plug-in held stays as it was.
#include "BundleResourcesController.h"
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetManager/PresetManager.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using LibraryBrowser = Vorlake::JuceVorlakeLib::PresetBrowserController;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;
using Vorlake::JuceVorlakeLib::SoundDesignManager::SoundDesignerModeController;

namespace
{
namespace fs = std::filesystem;

std::string Bytes(const fs::path& inFile)
{
    std::ifstream in(inFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Macro keys a designer set by hand: a name and an odd amount on the first
// mapping of each macro.
void Customise(PresetData& ioPreset)
{
    for (int macro = 1; macro <= 4; ++macro)
    {
        const std::string base = "Macro" + std::to_string(macro);
        ioPreset.mData.Write()["__" + base + "_Name"] = "Custom " + std::to_string(macro);
        ioPreset.mValues.Write()[base + "_Amount1"] = 0.123f;
    }
}

bool Customised(const PresetData& inPreset, int inMacro)
{
    const std::string base = "Macro" + std::to_string(inMacro);
    const auto name = inPreset.mData.find("__" + base + "_Name");
    const auto amount = inPreset.mValues.find(base + "_Amount1");
    return (name != inPreset.mData.end() && name->second == "Custom " + std::to_string(inMacro)) ||
           (amount != inPreset.mValues.end() && std::abs(amount->second - 0.123f) < 1e-4f);
}

class MacroResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = fs::path(hosttest::tempDir()) / "macro_reset";
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        std::ofstream(mFolder / "KYV V_gui.xml") << "<rootnode/>";
        mHost = owned(new Vst::HostApplication("Test Host"));
        mController = owned(new controllertest::BundleResourcesController((mFolder / "KYV V_gui.xml").string()));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        mManager = mController->GetPresetManager();
        ASSERT_NE(mManager, nullptr);
        mBrowser = mManager->FindPresetBrowserController();
        ASSERT_NE(mBrowser, nullptr);
        ASSERT_TRUE(PresetData::ReadPresetFile(
            fs::path(KYV_SOURCE_ROOT) / "resources/preset/KYV V/Factory/Factory" / "Crystal Bells", mBase, 0));
    }
    void TearDown() override
    {
        // The presets go with their rows: the library is shared by the
        // other tests of the process.
        if (mManager != nullptr && mBrowser != nullptr)
        {
            SoundDesignerModeController cleaner(mManager, 25);
            for (const fs::path& file : mSaved)
                cleaner.DeletePresetFile(Vorlake::JuceVorlakeLib::PresetPathToUtf8(file));
        }
        if (mController)
            mController->terminate();
        std::error_code error;
        fs::remove_all(mFolder, error);
    }

    // Saved through the plug-in's own save: a file and a database row.
    fs::path Save(const std::string& inPack, const std::string& inName, float inVolume)
    {
        PresetData preset = mBase;
        preset.mId.mPack = inPack;
        preset.mId.mName = inName;
        preset.mValues.Write()["MasterVol"] = inVolume;
        Customise(preset);
        const auto saved = mManager->SavePresetFileAndUpdatePresetList(preset, 0, false, false);
        EXPECT_TRUE(saved.mOk) << inName;
        mSaved.push_back(Vorlake::JuceVorlakeLib::PresetPathFromUtf8(saved.mPath));
        return Vorlake::JuceVorlakeLib::PresetPathFromUtf8(saved.mPath);
    }

    // A two-part multi of the container: both parts hold the base sound.
    fs::path SaveMulti(const std::string& inPack, const std::string& inName)
    {
        PresetData multi = mBase;
        EXPECT_TRUE(multi.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi));
        EXPECT_TRUE(multi.ReplaceMeridoxSlotWithPluginSingle(mBase, 2));
        multi.mId.mPack = inPack;
        multi.mId.mName = inName;
        multi.mData.Write()["Macro1 Name"] = "Custom 1";
        Customise(multi);
        EXPECT_TRUE(multi.mId.IsTwoPartMulti());
        const auto saved = mManager->SavePresetFileAndUpdatePresetList(multi, 0, false, false);
        EXPECT_TRUE(saved.mOk) << inName;
        mSaved.push_back(Vorlake::JuceVorlakeLib::PresetPathFromUtf8(saved.mPath));
        return Vorlake::JuceVorlakeLib::PresetPathFromUtf8(saved.mPath);
    }

    // What one run shows: every status it set, and the preset the plug-in
    // held as each preset of the list came up (after the one before it).
    struct Run
    {
        std::vector<std::pair<std::string, int>> mStatuses;
        std::vector<std::string> mHeldAtItem;
    };
    Run ResetAndWatch(SoundDesignerModeController& ioDesigner, SoundDesignerModeController::MacroSelector inSelector)
    {
        Run run;
        ioDesigner.SetStatusHook(
            [&run](const std::string& inText, int inKind) { run.mStatuses.emplace_back(inText, inKind); });
        ioDesigner.SetItemHook(
            [this, &run](std::size_t) { run.mHeldAtItem.push_back(mManager->GetStatePresetData().mId.mName); });
        ioDesigner.ResetMacros(inSelector);
        JuceMessagePump::DispatchPending();
        ioDesigner.SetStatusHook(nullptr);
        ioDesigner.SetItemHook(nullptr);
        return run;
    }

    std::vector<std::string> Rows(const std::string& inPack)
    {
        std::vector<std::string> names;
        for (const PresetDataId& id : mBrowser->GetPresetsByTypesAndPacks(LibraryBrowser::kAnyMode, inPack, 2, "",
                                                                          LibraryBrowser::kAnyInstrument, "", {}, true))
            names.push_back(id.mName);
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path mFolder;
    IPtr<Vst::HostApplication> mHost;
    IPtr<controllertest::BundleResourcesController> mController;
    PresetManager* mManager = nullptr;
    LibraryBrowser* mBrowser = nullptr;
    PresetData mBase;
    std::vector<fs::path> mSaved;
};

} // namespace

TEST_F(MacroResetTest, EachPresetKeepsItsIdentityFileAndRowAndTheLoadedOneIsUntouched)
{
    const std::vector<std::string> names = {"Alpha", "Beta", "Gamma"};
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < names.size(); ++i)
        files.push_back(Save("Reset Set", names[i], 0.2f + 0.1f * static_cast<float>(i)));
    const fs::path stageFile = Save("Stage", "Stage Bells", 0.9f);
    ASSERT_EQ(Rows("Reset Set"), names);
    ASSERT_EQ(Rows("Stage"), std::vector<std::string>{"Stage Bells"});

    // The fourth preset is what the plug-in holds, loaded as a user would.
    PresetData stage;
    ASSERT_TRUE(PresetData::ReadPresetFile(stageFile, stage, PresetData::kReadUpgrade));
    ASSERT_TRUE(mManager->LoadPresetData(stage, *mManager->GetAsyncPresetLoader()));
    JuceMessagePump::DispatchPending();
    ASSERT_EQ(mManager->GetCurrentPreset().mId.mName, "Stage Bells");
    const std::string stageBytes = Bytes(stageFile);
    ASSERT_FALSE(stageBytes.empty());

    SoundDesignerModeController designer(mManager, 25, mFolder / "sd");
    ASSERT_TRUE(designer.SelectPack("Reset Set"));

    struct Case
    {
        const char* label;
        SoundDesignerModeController::MacroSelector selector;
        std::vector<int> resetMacros;
        std::vector<int> keptMacros;
        // The preset the plug-in holds as each preset comes up: one macro
        // goes through the plug-in, "All" on single presets does not.
        std::vector<std::string> heldAtItem;
    };
    const std::vector<Case> cases = {
        {"macro 1", std::size_t(0), {1}, {2, 3, 4}, {"Stage Bells", "Alpha", "Beta"}},
        {"all", std::nullopt, {1, 2, 3, 4}, {}, {"Gamma", "Gamma", "Gamma"}},
    };
    using Status = std::pair<std::string, int>;
    namespace Kind = Vorlake::JuceVorlakeLib::SoundDesignManager::StatusKind;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Every preset starts from its hand-set macros.
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            PresetData preset;
            ASSERT_TRUE(PresetData::ReadPresetFile(files[i], preset, PresetData::kReadUpgrade));
            Customise(preset);
            ASSERT_TRUE(PresetData::WritePresetFile(files[i], preset));
        }
        const Run run = ResetAndWatch(designer, c.selector);
        // No preset fell back to the removal alone: that would say so.
        EXPECT_EQ(run.mStatuses,
                  (std::vector<Status>{{"Reseting Macros", Kind::Warning}, {"Reset Macros Done", Kind::Success}}));
        EXPECT_EQ(run.mHeldAtItem, c.heldAtItem);
        EXPECT_EQ(mManager->GetStatePresetData().mId.mName, "Gamma") << "the plug-in holds the last preset";

        EXPECT_EQ(Rows("Reset Set"), names);
        EXPECT_EQ(Rows("Stage"), std::vector<std::string>{"Stage Bells"});
        EXPECT_TRUE(Bytes(stageFile) == stageBytes) << "the preset the plug-in held was written over";
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            SCOPED_TRACE(names[i]);
            ASSERT_TRUE(fs::exists(files[i]));
            PresetData preset;
            ASSERT_TRUE(PresetData::ReadPresetFile(files[i], preset, PresetData::kReadUpgrade));
            EXPECT_EQ(preset.mId.mName, names[i]);
            EXPECT_EQ(preset.mId.mPack, "Reset Set");
            EXPECT_EQ(preset.mId.mInstrumentId, mBase.mId.mInstrumentId);
            EXPECT_NEAR(preset.mValues.at("MasterVol"), 0.2f + 0.1f * static_cast<float>(i), 1e-4f);
            fs::path row;
            PresetDataId id = preset.mId;
            mBrowser->GetPresetFilePath(row, id, true);
            EXPECT_EQ(row.lexically_normal(), files[i].lexically_normal());
            for (int macro : c.resetMacros)
                EXPECT_FALSE(Customised(preset, macro)) << "macro " << macro;
            for (int macro : c.keptMacros)
                EXPECT_TRUE(Customised(preset, macro)) << "macro " << macro;
        }
    }
}

// A two-part multi goes through the plug-in for one macro and for all four:
// what is written back is the state the plug-in read back (its own mapping
// tables come with it), the preset stays a two-part multi in its own file and
// row, and the plug-in holds it afterwards.
TEST_F(MacroResetTest, ATwoPartMultiIsWrittenFromThePlugInsState)
{
    const fs::path file = SaveMulti("Multi Set", "Duo");
    ASSERT_EQ(Rows("Multi Set"), std::vector<std::string>{"Duo"});
    SoundDesignerModeController designer(mManager, 60, mFolder / "sd");
    ASSERT_TRUE(designer.SelectPack("Multi Set"));
    using Status = std::pair<std::string, int>;
    namespace Kind = Vorlake::JuceVorlakeLib::SoundDesignManager::StatusKind;
    const auto name = [](const PresetData& inPreset, int inMacro) {
        const auto found = inPreset.mData.find("__Macro" + std::to_string(inMacro) + "_Name");
        return found != inPreset.mData.end() ? found->second : std::string("<none>");
    };
    struct Case
    {
        const char* label;
        SoundDesignerModeController::MacroSelector selector;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"macro 1", std::size_t(0), {"<none>", "Custom 2", "Custom 3", "Custom 4"}},
        {"all", std::nullopt, {"<none>", "<none>", "<none>", "<none>"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        PresetData before;
        ASSERT_TRUE(PresetData::ReadPresetFile(file, before, PresetData::kReadUpgrade));
        Customise(before);
        before.mData.Write().erase("__HW_Mapped__0");
        ASSERT_TRUE(PresetData::WritePresetFile(file, before));

        const Run run = ResetAndWatch(designer, c.selector);
        EXPECT_EQ(run.mStatuses,
                  (std::vector<Status>{{"Reseting Macros", Kind::Warning}, {"Reset Macros Done", Kind::Success}}));
        EXPECT_EQ(mManager->GetStatePresetData().mId.mName, "Duo") << "the plug-in holds the multi";

        ASSERT_TRUE(fs::exists(file));
        PresetData preset;
        ASSERT_TRUE(PresetData::ReadPresetFile(file, preset, PresetData::kReadUpgrade));
        EXPECT_EQ(preset.mId.mName, "Duo");
        EXPECT_EQ(preset.mId.mPack, "Multi Set");
        EXPECT_TRUE(preset.mId.IsTwoPartMulti());
        fs::path row;
        PresetDataId id = preset.mId;
        mBrowser->GetPresetFilePath(row, id, true);
        EXPECT_EQ(row.lexically_normal(), file.lexically_normal());
        EXPECT_EQ(preset.mData.count("__HW_Mapped__0"), 1u) << "the plug-in's mapping tables were not read back";
        for (int macro = 1; macro <= 4; ++macro)
            EXPECT_EQ(name(preset, macro), c.names[static_cast<std::size_t>(macro - 1)]) << "macro " << macro;
    }
}
