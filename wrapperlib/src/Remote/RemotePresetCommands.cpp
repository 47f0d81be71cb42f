// The console's preset commands built so far: the current preset, the loading
// state, smooth transitions, saving (to the bank, as a new preset, to a file
// inside the presets root) and deleting a user bank.
#include "Remote/RemoteController.h"

#include "Preset/PresetLocations.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "VST3/EngineHost.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "basictools/PathInside.h"

#include <algorithm>
#include <filesystem>

namespace Vorlake::WrapperLib
{
namespace
{

std::uint32_t SlotOfPresetCommand(const std::string& inName)
{
    if (inName == "get_preset1")
        return 1;
    if (inName == "get_preset2")
        return 2;
    return 0;
}

PresetBrowserController& BrowserOf(BaseController& inController)
{
    PresetBrowserController* browser = inController.GetPresetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *browser;
}

} // namespace

std::string RemoteController::SavePresetTo(const std::string& inPath)
{
    if (inPath.empty())
        return "Error: missing argument for command 'saveto'.\nusage: saveto filepath";
    PresetManager* manager = mController->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    // A peer names the file: it stays inside the presets root.
    const std::string root = JuceVorlakeLib::GetPresetsRootFolder();
    const auto target = ResolvePathInside(root, inPath);
    if (!target)
        return "Error: path outside the presets folder: " + inPath;
    JuceVorlakeLib::PresetData preset = manager->GetCurrentPreset();
    std::error_code error;
    std::filesystem::create_directories(target->parent_path(), error);
    // Written beside the target, then renamed over it: a failed write leaves what was there.
    const std::filesystem::path temporary = target->string() + ".saving";
    if (error || !JuceVorlakeLib::PresetData::WritePresetFile(temporary, preset))
    {
        std::filesystem::remove(temporary, error);
        return "Error: could not write " + inPath;
    }
    std::filesystem::rename(temporary, *target, error);
    if (error)
    {
        std::filesystem::remove(temporary, error);
        return "Error: could not write " + inPath;
    }
    return {};
}

void RemoteController::AddPresetCommands()
{
    for (const char* name : {"get_preset", "get_preset1", "get_preset2"})
        mCommands.at(name).run = [this](const Tokens& inTokens) {
            if (inTokens.size() > 1)
                return std::string("Error: You don't need to provide arguments to this command.\n");
            PresetManager* manager = mController->GetPresetManager();
            if (manager == nullptr)
                return std::string("Error: no preset manager");
            const auto& preset = manager->GetCurrentPreset();
            const std::uint32_t slot = SlotOfPresetCommand(inTokens.At(0));
            if (slot == 0)
                return preset.mId.mName + "\n" + preset.mId.mPack;
            if (preset.mSlotIds.size() <= slot)
                return std::string();
            return preset.mSlotIds[slot].mName + "\n" + preset.mSlotIds[slot].mPack;
        };

    mCommands.at("is_loading_preset").run = [this](const Tokens&) {
        PresetManager* manager = mController->GetPresetManager();
        if (manager == nullptr)
            return std::string("Error: no access to preset manager.");
        const bool loading = manager->IsLoadBusy() || manager->IsPresetLoading();
        return std::string(loading ? "true" : "false");
    };

    mCommands.at("smooth_preset_transition").run = [this](const Tokens& inTokens) {
        const std::string& state = inTokens.At(1);
        if (state != "on" && state != "off")
            return std::string("Error: invalid parameter, please use 'on' or 'off'");
        IEngineHost* host = mController->GetEngineHost();
        PlugInsManager* engines = host != nullptr ? host->FindPlugInsManager() : nullptr;
        if (state == "off")
        {
            if (engines != nullptr)
            {
                // The configured kind is kept for the next "on".
                if (engines->GetTransitionKind() != kPresetTransitionNone)
                    mConfiguredTransition = engines->GetTransitionKind();
                engines->SetTransitionKind(kPresetTransitionNone);
            }
            return std::string("Successfully disabled smooth preset transition");
        }
        // The kind the engine's description configures, else the automatic one.
        if (engines != nullptr)
        {
            if (engines->GetTransitionKind() != kPresetTransitionNone)
                mConfiguredTransition = engines->GetTransitionKind();
            engines->SetTransitionKind(mConfiguredTransition != kPresetTransitionNone ? mConfiguredTransition
                                                                                      : kPresetTransitionAuto);
        }
        return std::string("Successfully enabled smooth preset transition");
    };

    mCommands.at("saveto").run = [this](const Tokens& inTokens) { return SavePresetTo(inTokens.At(1)); };

    mCommands.at("saveas").run = [this](const Tokens& inTokens) {
        if (inTokens.size() < 3)
            return std::string(
                "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument");
        PresetManager* manager = mController->GetPresetManager();
        if (manager == nullptr)
            return std::string("Error: no preset manager");
        JuceVorlakeLib::PresetData preset = manager->GetCurrentPreset();
        preset.mId.mName = inTokens[2];
        preset.mId.mPack = inTokens[1];
        if (!manager->SavePreset(preset, 0, false))
            return "Error: could not save " + inTokens[2] + " in " + inTokens[1];
        return std::string("saved");
    };

    mCommands.at("deletebank").run = [this](const Tokens& inTokens) {
        if (inTokens.size() != 2)
            return std::string("Error: incorrect number of arguments in command 'deletebank'.\n");
        PresetBrowserController& browser = BrowserOf(*mController);
        const std::string& name = inTokens[1];
        // Only a user bank the browser knows is deleted; nothing else is answered as deleted.
        const auto banks = browser.GetBankNames(true);
        if (std::find(banks.begin(), banks.end(), name) == banks.end())
            return "Error: no user bank named " + name;
        browser.DeleteUserPack(name);
        return "Deleted bank " + name;
    };
}

} // namespace Vorlake::WrapperLib
