#include "controller/gui/KYVController.h"

#include "GUI/JucedView.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "VST3/ControllerStandIns.h"
#include "VST3/EngineHost.h"
#include "basictools/Log.h"
#include "controller/gui/KYVUIBuilder.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace Vorlake::KYV
{

KYVController::KYVController() : mConvertor(std::make_unique<Oskelund::KyvPresetConvertor>()) {}

KYVController::~KYVController()
{
    mConvertor.reset();
}

std::unique_ptr<WrapperLib::JucedUIBuilder> KYVController::CreateUIBuilder(WrapperLib::JucedViewComp& ioRoot)
{
    return std::make_unique<KYVUIBuilder>(*this, &ioRoot, 0);
}

namespace
{
// The product's folder under the presets root.
constexpr const char* kPresetsFolder = "KYV V";

// Adds a row for each readable preset file under the folder, in path order;
// a file that cannot be read is logged and left out.
void AddFactoryRows(WrapperLib::PresetBrowserController& ioBrowser, const std::filesystem::path& inFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator entry(inFolder, error), end; !error && entry != end; entry.increment(error))
        if (entry->is_regular_file(error) && entry->path().filename().string().rfind('.', 0) != 0)
            files.push_back(entry->path());
    std::sort(files.begin(), files.end());
    // One transaction for the whole bank: every start rewrites its rows.
    std::optional<JuceVorlakeLib::ScopedTransaction> transaction;
    if (JuceVorlakeLib::PresetBrowserModel* model = ioBrowser.GetUsableModel())
        transaction.emplace(model->GetDatabase());
    for (const fs::path& file : files)
    {
        JuceVorlakeLib::PresetDataId id;
        if (!JuceVorlakeLib::PresetData::ReadPresetId(file, id, 0))
        {
            CLog::Write("preset", kLogError,
                        "Factory preset left out, unreadable: ", JuceVorlakeLib::PresetPathToUtf8(file));
            continue;
        }
        ioBrowser.AddPresetToDatabase(id, file, 0, false);
    }
    if (transaction)
        transaction->Commit();
    // The featured ranks of the factory presets, now that their rows exist.
    if (JuceVorlakeLib::PresetBrowserModel* model = ioBrowser.GetUsableModel())
        model->LoadFeaturedPresets(static_cast<std::uint32_t>(JuceVorlakeLib::kProductInstrumentId));
}
} // namespace

void KYVController::CreatePresetBrowserController(const std::string& inDatabasePath,
                                                  const std::vector<std::string>& inInstrumentNames)
{
    BaseController::CreatePresetBrowserController(inDatabasePath, inInstrumentNames);
    if (WrapperLib::PresetBrowserController* browser = GetPresetBrowserController())
        AddFactoryRows(*browser, JuceVorlakeLib::PresetPathFromUtf8(JuceVorlakeLib::GetPresetsRootFolder()) /
                                     JuceVorlakeLib::PresetPathFromUtf8(kPresetsFolder) / "Factory");
}

std::unique_ptr<WrapperLib::IEngineHost> KYVController::CreateEngineHost()
{
    return std::make_unique<WrapperLib::EngineHost>();
}

Steinberg::FUnknown* KYVController::CreateInstance(void*)
{
    try
    {
        auto* controller = new KYVController();
        return static_cast<Steinberg::Vst::IEditController*>(controller);
    }
    catch (...)
    {
        try
        {
            CLog::Write("internal", kLogError, "could not create instance of controller\n");
        }
        catch (...)
        {
        }
        return nullptr;
    }
}

} // namespace Vorlake::KYV
