// The sound-design fix of a macro whose mapping range leaves 0-1: the preset
// goes through the product's own preset manager, which resets the range and
// keeps every other parameter value, and the fixed preset renders through the
// bundle sample for sample as the broken one does.
#include "BundleResourcesController.h"
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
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

} // namespace

TEST(MacroRangeFix, TheFixedPresetKeepsEveryValueAndRendersAsBefore)
{
    controllertest::IsolatedHome();
    const fs::path folder = fs::path(hosttest::tempDir()) / "macro_range_fix";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "KYV V_gui.xml") << "<rootnode/>";
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    IPtr<controllertest::BundleResourcesController> controller =
        owned(new controllertest::BundleResourcesController((folder / "KYV V_gui.xml").string()));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    PresetManager& manager = *controller->GetPresetManager();

    // A factory preset with its macro mappings, as the plug-in holds it.
    PresetData factory;
    ASSERT_TRUE(PresetData::ReadPresetFile(
        fs::path(KYV_SOURCE_ROOT) / "resources/preset/KYV V/Factory/Factory" / "Crystal Bells", factory, 0));
    PresetData loaded = factory;
    ASSERT_TRUE(manager.LoadPresetData(loaded, *manager.GetAsyncPresetLoader()));
    JuceMessagePump::DispatchPending();
    const PresetData held = manager.GetStatePresetData();
    std::string mapped;
    for (const auto& [key, text] : held.mData)
        if (key.rfind("Macro", 0) == 0 && key.find("_Mapped") != std::string::npos && !text.empty())
        {
            const std::string range = key.substr(0, key.find("_Mapped"));
            const std::string number = key.substr(key.find("_Mapped") + 7);
            if (held.mValues.count(range + "_Min" + number) && held.mValues.count(range + "_Max" + number))
            {
                mapped = range + "|" + number;
                break;
            }
        }
    ASSERT_FALSE(mapped.empty()) << "the preset has no mapped macro";
    const std::string minKey = mapped.substr(0, mapped.find('|')) + "_Min" + mapped.substr(mapped.find('|') + 1);
    const std::string maxKey = mapped.substr(0, mapped.find('|')) + "_Max" + mapped.substr(mapped.find('|') + 1);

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
    controller->terminate();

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
    fs::remove_all(folder);
}
