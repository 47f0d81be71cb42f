/*
 * Runs a preset load from request to reported result inside a single call, so a script sees the
 * outcome on its next line. The factories hand ownership to the caller and pass the manager on to
 * the base classes.
 */
#include "ProbePresetLoading.h"

#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"

#include <filesystem>
#include <iostream>

using namespace Vorlake::JuceVorlakeLib;

namespace kyvui
{
namespace
{
class ProbeLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;

    bool Post(const PresetLoadRequest& inRequest) override
    {
        std::cout << "probe load " << PresetPathToUtf8(std::filesystem::path(inRequest.mPath).filename()) << "\n";
        PresetData preset;
        // Preparation fills the preset, and only a prepared one is applied. If applying fails, the
        // code changes to refused, so the printed line, the controller and the return value agree.
        int result = InitPresetToLoad(inRequest, preset, false);
        if (result == kPrepared && !LoadPreparedPreset(inRequest, preset))
            result = kRefused;
        std::cout << "probe load result " << result << "\n";
        if (PresetBrowserController* controller = GetManager()->FindPresetBrowserController())
            controller->ReportLoadResult(result);
        return result == kPrepared;
    }
    // Post has finished by the time it returns, so there is no later step to run, nothing to stop
    // and no busy state.
    int LoadStep1(PresetData&, const PresetLoadRequest&, IPresetParamWrapper&) override { return 0; }
    void Stop() override {}
    bool IsBusy() const override { return false; }
};

// Values are neither applied nor read back, and names and ids come back empty.
class ProbeWrapper : public IPresetParamWrapper
{
public:
    using IPresetParamWrapper::IPresetParamWrapper;
    void ApplyValue(const PresetData&, std::uint32_t, int) override {}
    void ReadValue(PresetData&, std::uint32_t, int) override {}
    std::string GetParamDisplayNameOfId(std::uint32_t) override { return {}; }
    std::string GetParamNameOfId(std::uint32_t) override { return {}; }
    int GetParamGroup(std::uint32_t) override { return 0; }
    ParamIds GetParamIds(std::uint32_t, int) override { return {}; }
};
} // namespace

std::unique_ptr<PresetLoader> MakeProbePresetLoader(IPresetManager* inManager)
{
    return std::make_unique<ProbeLoader>(inManager);
}

std::unique_ptr<IPresetParamWrapper> MakeProbeParamWrapper(IPresetManager* inManager)
{
    return std::make_unique<ProbeWrapper>(inManager);
}
} // namespace kyvui
