// The sound-design fix of a macro whose mapping range leaves 0-1: the preset
// goes through the product's own preset manager, which resets the range and
// keeps every other parameter value, and the fixed preset renders through the
// bundle sample for sample as the broken one does.
#include "BundleResourcesController.h"
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "Macros/ParamMappingMgr.h"
#include "Preset/PresetData.h"
#include "PresetManager/PresetManager.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/StateChunk.h"
#include "platform/host/WavFile.h"
#include "platform/vst3/hostclasses.h"
#include "platform/vst3/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::SoundDesignManager::Finding;
using Vorlake::JuceVorlakeLib::SoundDesignManager::SoundDesignerModeController;

namespace
{
namespace fs = std::filesystem;

void WriteState(const fs::path& inFile, const PresetData& inState)
{
    auto out = owned(new MemoryStream);
    ASSERT_TRUE(WriteStateToStream(out, inState));
    hosttest::writeBytes(inFile.string(), std::vector<char>(out->getData(), out->getData() + out->getSize()));
}

// A phrase of the preset, rendered through the bundle from a state.
kyvhost::WavData Render(const fs::path& inFolder, const PresetData& inState, const std::string& inName)
{
    const fs::path state = inFolder / (inName + ".state");
    const fs::path wav = inFolder / (inName + ".wav");
    WriteState(state, inState);
    std::vector<std::string> env = controllertest::HostEnvironment();
    env.push_back("KYV_USERDATA_DIR=" + (inFolder / "config").string());
    env.push_back("KYV_PROGRAMDATA_DIR=" + (inFolder / "data").string());
    const hosttest::RunResult result =
        hosttest::runHost({"render", KYV_BUNDLE, "--out", wav.string(), "--seconds", "1.5", "--note", "60:0:1:100",
                           "--note", "67:0.2:0.8:90", "--state-in", state.string()},
                          env);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return kyvhost::readWav(wav.string());
}

// The product's controller started over an empty GUI, with Crystal Bells
// loaded: a factory preset with its macro mappings, as the plug-in holds it,
// and the keys of its first mapped range ("Macro<m>_Min<i>", "Macro<m>_Max<i>").
class MacroRangeFix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mFolder = fs::path(hosttest::tempDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        std::ofstream(mFolder / "KYV V_gui.xml") << "<rootnode/>";
        mController = owned(new controllertest::BundleResourcesController((mFolder / "KYV V_gui.xml").string()));
        ASSERT_EQ(mController->initialize(mHost->unknownCast()), kResultOk);
        PresetManager& manager = *mController->GetPresetManager();
        ASSERT_TRUE(PresetData::ReadPresetFile(
            fs::path(KYV_SOURCE_ROOT) / "resources/preset/KYV V/Factory/Factory" / "Crystal Bells", mFactory, 0));
        PresetData loaded = mFactory;
        ASSERT_TRUE(manager.LoadPresetData(loaded, *manager.GetAsyncPresetLoader()));
        JuceMessagePump::DispatchPending();
        mHeld = manager.GetStatePresetData();
        for (const auto& [key, text] : mHeld.mData)
            if (key.rfind("Macro", 0) == 0 && key.find("_Mapped") != std::string::npos && !text.empty())
            {
                const std::string range = key.substr(0, key.find("_Mapped"));
                const std::string number = key.substr(key.find("_Mapped") + 7);
                if (mHeld.mValues.count(range + "_Min" + number) && mHeld.mValues.count(range + "_Max" + number))
                {
                    mMinKey = range + "_Min" + number;
                    mMaxKey = range + "_Max" + number;
                    break;
                }
            }
        ASSERT_FALSE(mMinKey.empty()) << "the preset has no mapped macro";
    }
    void TearDown() override
    {
        if (mController)
            mController->terminate();
        mController = nullptr;
        fs::remove_all(mFolder);
    }

    fs::path mFolder;
    IPtr<Vst::HostApplication> mHost = owned(new Vst::HostApplication("Test Host"));
    IPtr<controllertest::BundleResourcesController> mController;
    PresetData mFactory;
    PresetData mHeld;
    std::string mMinKey;
    std::string mMaxKey;
};

} // namespace

TEST_F(MacroRangeFix, TheFixedPresetKeepsEveryValueAndRendersAsBefore)
{
    const fs::path& folder = mFolder;
    PresetManager& manager = *mController->GetPresetManager();
    const PresetData& factory = mFactory;
    const PresetData& held = mHeld;
    const std::string& minKey = mMinKey;
    const std::string& maxKey = mMaxKey;
    PresetData loaded;

    // The broken preset: that mapping's range past both ends.
    PresetData broken = held;
    broken.mId = factory.mId;
    broken.mValues.Write()[minKey] = -0.25f;
    broken.mValues.Write()[maxKey] = 1.5f;
    // What the plug-in makes of it, unfixed: loading it already brings the
    // mapped parameters in line with the ranges as the parameters clamp them.
    loaded = broken;
    ASSERT_TRUE(manager.LoadPresetData(loaded, *manager.GetAsyncPresetLoader()));
    JuceMessagePump::DispatchPending();
    const PresetData brokenHeld = manager.GetStatePresetData();

    SoundDesignerModeController designer(&manager, 25, folder / "sd");
    Finding finding;
    finding.code = 12;
    finding.preset = broken;
    ASSERT_TRUE(designer.FixFinding(finding));
    JuceMessagePump::DispatchPending();

    // Every parameter value but the range is what the broken preset gave;
    // the range is inside 0-1.
    for (const auto& [key, value] : brokenHeld.mValues)
    {
        if (key == minKey || key == maxKey)
            continue;
        const auto fixed = finding.preset.mValues.find(key);
        ASSERT_NE(fixed, finding.preset.mValues.end()) << key;
        EXPECT_EQ(fixed->second, value) << key;
    }
    for (const std::string& key : {minKey, maxKey})
    {
        const float value = finding.preset.mValues.at(key);
        EXPECT_GE(value, 0.0f) << key;
        EXPECT_LE(value, 1.0f) << key;
    }
    EXPECT_EQ(finding.preset.mId.mName, "Crystal Bells");
    // Loaded again, the fixed preset gives the plug-in the same values.
    loaded = finding.preset;
    ASSERT_TRUE(manager.LoadPresetData(loaded, *manager.GetAsyncPresetLoader()));
    JuceMessagePump::DispatchPending();
    const PresetData fixedHeld = manager.GetStatePresetData();
    for (const auto& [key, value] : brokenHeld.mValues)
        if (key != minKey && key != maxKey)
        {
            EXPECT_EQ(fixedHeld.mValues.at(key), value) << key;
        }
    // A preset whose ranges are all inside has nothing to fix.
    Finding clean;
    clean.code = 12;
    clean.preset = finding.preset;
    EXPECT_FALSE(designer.FixFinding(clean));
    mController->terminate();
    mController = nullptr;

    // The fixed preset sounds as the broken one did in the plug-in.
    const kyvhost::WavData before = Render(folder, brokenHeld, "broken");
    const kyvhost::WavData after = Render(folder, finding.preset, "fixed");
    ASSERT_EQ(before.samples.size(), 2u);
    ASSERT_EQ(after.samples.size(), before.samples.size());
    float loudest = 0.0f;
    for (std::size_t channel = 0; channel < before.samples.size(); ++channel)
    {
        ASSERT_EQ(after.samples[channel].size(), before.samples[channel].size());
        for (std::size_t i = 0; i < before.samples[channel].size(); ++i)
        {
            ASSERT_EQ(after.samples[channel][i], before.samples[channel][i])
                << "channel " << channel << " sample " << i;
            loudest = std::max(loudest, std::fabs(before.samples[channel][i]));
        }
    }
    EXPECT_GT(loudest, 0.01f) << "the phrase is heard";
}

// A preset load repairs a macro whose mapping range cannot be one (a minimum
// below 0) through the macro code: the mapping is made anew, the range read
// back lies inside 0-1 and the target keeps its value. A preset with sound
// ranges is left alone, and the macro the user was editing stays selected.
TEST_F(MacroRangeFix, APresetLoadRepairsABrokenMacroRangeAndKeepsTheEditedMacro)
{
    PresetManager& manager = *mController->GetPresetManager();
    ParamMappingMgr& mappings = mController->GetParamMappingMgr();
    const std::string& minKey = mMinKey;
    const std::string& maxKey = mMaxKey;
    PresetData loaded;
    struct Case
    {
        const char* mName;
        float mMin;
        bool mRepaired;
    };
    for (const Case& c : {Case{"broken", -0.25f, true}, Case{"sound", 0.25f, false}})
    {
        SCOPED_TRACE(c.mName);
        PresetData preset = mHeld;
        preset.mId = mFactory.mId;
        preset.mValues.Write()[minKey] = c.mMin;
        preset.mValues.Write()[maxKey] = std::min(c.mMin + 0.5f, 1.0f);
        mappings.SelectEditedMacro(2);
        controllertest::LogCapture log;
        CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
        loaded = preset;
        ASSERT_TRUE(manager.LoadPresetData(loaded, *manager.GetAsyncPresetLoader()));
        JuceMessagePump::DispatchPending();
        EXPECT_EQ(log.Contains("Unmap - remap parameter at idx"), c.mRepaired);
        EXPECT_EQ(log.Contains("Reset the macro value"), c.mRepaired);
        EXPECT_FALSE(log.Contains("Invalid fix changing value")) << "a target moved by the repair";
        const PresetData after = manager.GetStatePresetData();
        EXPECT_GE(after.mValues.at(minKey), 0.0f);
        EXPECT_LE(after.mValues.at(maxKey), after.mValues.at(minKey) + 1.0f);
        EXPECT_EQ(mappings.GetEditedMacroIndex(), 2) << "the macro being edited stays selected";
        // Once repaired nothing is left to repair.
        EXPECT_FALSE(manager.RemapMacros());
        EXPECT_TRUE(log.Contains("No changes."));
    }
}
