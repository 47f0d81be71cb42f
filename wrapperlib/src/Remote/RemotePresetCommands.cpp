// The console's preset commands: loading and stepping through presets, the
// current preset and the loading state, listing, importing and exporting,
// smooth transitions, saving (to the bank, as a new preset, to a file inside
// the presets root) and deleting a user bank.
#include "Remote/RemoteController.h"

#include "GUI/JucedUIBuilder.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoader.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetSaveAsHelper.h"
#include "PresetBrowser/BankArchiveImport.h"
#include "PresetBrowser/BrowserToolbarPreset.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetManager/PresetManager.h"
#include "UserPresets/PlaylistController.h"
#include "VST3/BaseController.h"
#include "VST3/EngineHost.h"
#include "VorlakeProcessor/PlugInsManager.h"
#include "actions/EngineCacheAction.h"
#include "basictools/Log.h"
#include "basictools/PathInside.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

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

// An instrument by catalogue name, else by full name; 0 when neither.
std::uint32_t ResolveInstrument(const std::string& inName)
{
    if (const std::uint32_t index = JuceVorlakeLib::InstrumentCatalog::GetIndexFromName(inName); index != 0)
        return index;
    return JuceVorlakeLib::InstrumentCatalog::GetIndexFromFullName(inName);
}

// The catalogue numbers of the browser's instruments (an empty text counts as 0).
std::vector<std::uint32_t> BrowserInstruments(const PresetBrowserController& inBrowser)
{
    std::vector<std::uint32_t> numbers;
    // Held as decimal numbers or as names (the product's list holds its full name).
    for (const std::string& name : inBrowser.mInstrumentNames)
    {
        std::uint32_t number = 0;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos && name.size() < 10)
            number = static_cast<std::uint32_t>(std::stoul(name));
        else if (!name.empty())
            number = ResolveInstrument(name);
        numbers.push_back(number);
    }
    return numbers;
}

bool Listed(const std::vector<std::uint32_t>& inInstruments, std::int32_t inInstrument)
{
    return std::find(inInstruments.begin(), inInstruments.end(), static_cast<std::uint32_t>(inInstrument)) !=
           inInstruments.end();
}

// The rows of presets of exactly that name (in that bank, of that instrument
// when given), limited to the browser's instruments. A playlist's own copy
// counts too: a name it shares with a bank preset is ambiguous.
std::vector<PresetDatabaseRow> PresetRows(const PresetBrowserController& inBrowser, const std::string& inName,
                                          const std::string& inBank, std::uint32_t inInstrument)
{
    const auto instruments = BrowserInstruments(inBrowser);
    std::vector<PresetDatabaseRow> rows = inBrowser.ReadPresetRows();
    std::erase_if(rows, [&](const PresetDatabaseRow& inRow) {
        return !(inRow.mId.mName == inName && (inBank.empty() || inRow.mId.mPack == inBank) &&
                 (inInstrument == 0 || static_cast<std::uint32_t>(inRow.mId.mInstrumentId) == inInstrument) &&
                 Listed(instruments, inRow.mId.mInstrumentId));
    });
    return rows;
}

// Distinct texts of the rows (a playlist's copies too) that begin with the
// prefix (ASCII case ignored), sorted.
template <class Field, class Keep>
std::string DistinctCompletions(const PresetBrowserController& inBrowser, const std::string& inPrefix, Field inField,
                                Keep inKeep)
{
    const auto instruments = BrowserInstruments(inBrowser);
    std::set<std::string> names;
    for (const PresetDatabaseRow& row : inBrowser.ReadPresetRows())
        if (Listed(instruments, row.mId.mInstrumentId) && inKeep(row))
            names.insert(inField(row));
    return FilterCompletions(std::vector<std::string>(names.begin(), names.end()), inPrefix, false);
}

// How long a command that reads the preset rows waits for the population of
// the preset database: this instance's (the first start fills it on a pool
// thread), or the one another instance on the same presets runs. Shorter
// than a console client's 15 s time-out: a longer wait would let the client
// give up first, and the user would get a time-out instead of being told the
// library is still being built.
constexpr auto kPopulationWait = std::chrono::seconds(10);

// True once no population runs any more, waiting for it at most
// kPopulationWait. Another instance's pass is waited for too: until it has
// listed the factory bank, a load from this one answered "unknown bank
// Factory" for a bank that is there.
bool WaitForPopulation(PresetBrowserController& ioBrowser)
{
    return ioBrowser.AwaitPopulation(kPopulationWait);
}

// The browser controller once the rows of a first start are in: a script that
// loads or lists right after the start sees every preset.
PresetBrowserController& PopulatedBrowserOf(BaseController& inController)
{
    PresetBrowserController& browser = BrowserOf(inController);
    WaitForPopulation(browser);
    return browser;
}

// A look-up that found nothing while the catalogue is still being filled:
// "not found" would tell the user that the preset or bank is gone.
const char* const kLibraryStillBuilt = "Error: the preset library is still being built: try again when it is done.";

// "Error: could not save NAME in BANK", with the reason of the failed write when there is one.
std::string SaveFailure(const PresetManager& inManager, const std::string& inName, const std::string& inBank)
{
    const std::string& reason = inManager.GetLastSaveError();
    return "Error: could not save " + inName + " in " + inBank + (reason.empty() ? "" : ": " + reason);
}

} // namespace

std::string RemoteController::LoadPreset(std::uint32_t inSlot, const std::string& inName, const std::string& inBank,
                                         const std::string& inInstrument)
{
    PresetBrowserController& browser = BrowserOf(*mController);
    const bool complete = WaitForPopulation(browser);
    // Nothing named for a part: the part is emptied (the reply is empty whatever came of it).
    if (inSlot != 0 && inName.empty() && inBank.empty() && inInstrument.empty())
    {
        browser.LoadPresetFromPath(false, static_cast<int>(inSlot), "", 3);
        return {};
    }
    // Instruments are known from the instrument catalogue, not the preset
    // database: an unknown one is named whatever state the database is in.
    const std::uint32_t instrument = inInstrument.empty() ? 0 : ResolveInstrument(inInstrument);
    if (!inInstrument.empty() && instrument == 0)
        return "Error: unknown instrument " + inInstrument;
    // Without a usable catalogue no preset (nor bank) is found by name: "not
    // found" would tell the user that the preset is gone.
    if (browser.GetUsableModel() == nullptr)
        return "Error: the preset library is unavailable (" + browser.GetDatabasePath() +
               " cannot be used): presets cannot be found by name.";
    if (!inBank.empty() && !browser.PackExists(inBank))
        return complete ? "Error: unknown bank " + inBank : kLibraryStillBuilt;
    const auto rows = PresetRows(browser, inName, inBank, instrument);
    if (rows.empty())
        return complete ? "Error: preset not found." : kLibraryStillBuilt;
    if (rows.size() > 1)
    {
        std::string reply = "Error: ambiguous preset. Could be:\n";
        for (std::size_t i = 0; i < rows.size(); ++i)
            reply += (i > 0 ? "\n" : "") + JuceVorlakeLib::PresetPathToUtf8(rows[i].mPath);
        return reply;
    }
    if (inSlot != 0 && rows.front().mId.mInstrumentId == 60)
        return "Error: can't load an Meridox preset in a part.";
    // Loaded here and now (not queued): the reply follows the load.
    return browser.LoadPresetFromPath(false, static_cast<int>(inSlot),
                                      JuceVorlakeLib::PresetPathToUtf8(rows.front().mPath), 3)
               ? std::string()
               : std::string("Error: failed to load preset");
}

std::string RemoteController::ListPresets(int inTypeFilter, const std::string& inBank, std::uint32_t inInstrument)
{
    PresetBrowserController& browser = PopulatedBrowserOf(*mController);
    std::string reply;
    for (const std::uint32_t instrument : BrowserInstruments(browser))
    {
        if (inInstrument != 0 && inInstrument != instrument)
            continue;
        const std::string fullName = JuceVorlakeLib::InstrumentCatalog::GetFullName(instrument, true);
        // In the browser's order, narrowed to its selected variation, as its own list shows them.
        for (const JuceVorlakeLib::PresetDataId& id :
             browser.GetPresetsByTypesAndPacks(PresetBrowserController::kAnyMode, inBank, inTypeFilter, "",
                                               static_cast<std::int32_t>(instrument), "", {}, false))
            // Quoted as the console reads them back: a quote in a name ends no field.
            reply += JuceVorlakeLib::QuotedPresetName(id.mName) + " " + JuceVorlakeLib::QuotedPresetName(id.mPack) +
                     " " + JuceVorlakeLib::QuotedPresetName(fullName) + "\n";
    }
    return reply;
}

std::string RemoteController::ImportFile(const std::string& inPath)
{
    // The kind of file comes from the path's last full stop.
    std::string extension;
    try
    {
        extension = inPath.substr(inPath.rfind('.'));
    }
    catch (const std::out_of_range& error)
    {
        return std::string("Error: ") + error.what();
    }
    PresetManager* manager = mController->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    PresetBrowserController& browser = BrowserOf(*mController);
    // Only a file or nothing is read on: a pipe or a device would block the
    // message thread in the read, and the plug-in would hang. A path that
    // cannot be examined (a loop of links, a name too long) is no such
    // thing: it fails as the import of something that cannot be read.
    std::error_code unexamined;
    const std::filesystem::file_status status =
        std::filesystem::status(JuceVorlakeLib::PresetPathFromUtf8(inPath), unexamined);
    const bool readable = status.type() == std::filesystem::file_type::regular;
    const bool exists =
        status.type() != std::filesystem::file_type::not_found && status.type() != std::filesystem::file_type::none;
    if (!readable && exists && status.type() != std::filesystem::file_type::directory)
        return "Error: " + inPath + " is not a regular file";
    // A playlist archive: imported on the playlist controller's worker while
    // this message thread keeps dispatching.
    if (JuceVorlakeLib::PlaylistController* playlists = browser.GetPlaylistController();
        playlists != nullptr && extension == playlists->GetExportExtension())
        return playlists->ImportAndWait(JuceVorlakeLib::PresetPathFromUtf8(inPath).wstring())
                   ? std::string()
                   : std::string("Error: Couldn't import playlist");
    std::string lower = extension;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::filesystem::path path = JuceVorlakeLib::PresetPathFromUtf8(inPath);
    std::vector<JuceVorlakeLib::PresetData> presets;
    if (lower == ".syx")
    {
        // A path that exists counts as an import (one that cannot be
        // examined is not known to); a folder holds no voices to convert,
        // and the reply says that nothing was.
        if (exists)
            manager->WriteEventsJson("Preset", "Import Sysex", 1, 1);
        // Every console SysEx import lands in one bank, "User_Sysex".
        if (readable)
            manager->ImportClassicVoiceFile(path, presets, "User");
        return presets.empty() ? "Error: The Sysex file could not be converted." : std::string();
    }
    manager->WriteEventsJson("Preset", "Import Files", 1, 1);
    if (!readable)
        return "Error: " + std::string(JuceVorlakeLib::kImportErrorText) + inPath;
    // As the editor's Import... does it: the presets that can be imported
    // are, and the reply names each one left out and each file not written.
    const JuceVorlakeLib::BankArchiveImport outcome = JuceVorlakeLib::ImportBankArchive(manager, inPath);
    // An archive that reads but holds no preset imported nothing: the empty
    // reply would tell a script that a bank is there which is not.
    if (outcome.IsComplete() && !outcome.mImported.empty())
        return {};
    std::string reply = "Error: " + outcome.Headline(inPath);
    std::string details = outcome.Details();
    if (!details.empty() && details.back() == '\n')
        details.pop_back();
    if (!details.empty())
        reply += "\n" + details;
    return reply;
}

std::string RemoteController::ExportBank(const std::string& inBank, const std::string& inPath)
{
    PresetManager* manager = mController->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    PresetBrowserController& browser = BrowserOf(*mController);
    // The archive is written inside the presets root only: any program of
    // the machine may send console commands, and a path of its choosing
    // would let it replace any file the user has with a bank archive.
    const auto target =
        ResolvePathInside(JuceVorlakeLib::GetPresetsRootFolder(), JuceVorlakeLib::PresetPathFromUtf8(inPath));
    if (!target)
        return "Error: path outside the presets folder: " + inPath;
    // Right at the first start the bank's rows may still be on their way into
    // the database: a bank is never exported (or refused) as empty meanwhile.
    const bool complete = WaitForPopulation(browser);
    // The bank's presets as the browser lists them (of its selected variation).
    const std::vector<JuceVorlakeLib::PresetDataId> ids = browser.GetPresetsByTypesAndPacks(
        PresetBrowserController::kAnyMode, inBank, 2, "", JuceVorlakeLib::kProductInstrumentId, "", {}, false);
    // A list the database could not give is empty too: exported, it would be
    // an empty archive answered as done.
    if (browser.LastListFailed())
        return "Error : Something went wrong during the export of bank " + inBank +
               " : the preset database could not be read";
    std::vector<JuceVorlakeLib::PresetData> presets;
    for (const JuceVorlakeLib::PresetDataId& id : ids)
        if (auto read = manager->ReadPresetForExport(id); read.mValid)
            presets.push_back(std::move(read.mPreset));
    if (presets.empty() && !complete)
        return "Error : Something went wrong during the export of bank " + inBank +
               " : the preset database is still being updated, try again later";
    CLog::Write("preset", kLogInfo, "Exporting bank ", inBank, " with ", presets.size(), " presets to -> ", inPath);
    std::error_code error;
    std::filesystem::create_directories(target->parent_path(), error);
    const auto [ok, message] = manager->AddPresetFilesToExport(*target, presets);
    if (!ok)
        return "Error : Something went wrong during the export of bank " + inBank + " : " + message;
    return "Export ok !";
}

std::string RemoteController::SavePresetTo(const std::string& inPath)
{
    if (inPath.empty())
        return "Error: missing argument for command 'saveto'.\nusage: saveto filepath";
    // Without a preset manager there is no current preset: the empty reply
    // would report a file that was never written.
    PresetManager* manager = mController->GetPresetManager();
    if (manager == nullptr)
        return "Error: no preset manager";
    // The file is written inside the presets root only: any program of the
    // machine may send console commands, and a path of its choosing would let
    // it write a preset file over any file the host may write (a document, a
    // shell's start-up file). A relative path is taken inside the root.
    const auto target =
        ResolvePathInside(JuceVorlakeLib::GetPresetsRootFolder(), JuceVorlakeLib::PresetPathFromUtf8(inPath));
    if (!target)
        return "Error: path outside the presets folder: " + inPath;
    JuceVorlakeLib::PresetData preset = manager->GetCurrentPreset();
    std::error_code error;
    std::filesystem::create_directories(target->parent_path(), error);
    // Written beside the target, then renamed over it: a failed write leaves
    // what was there, and says so (an empty reply for it would report a save
    // that did not happen).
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
            // Part n is the n-th of the parts (a single preset has none).
            if (preset.mSlotIds.size() < slot)
                return std::string();
            const JuceVorlakeLib::PresetDataId& part = preset.mSlotIds[slot - 1];
            return part.mName + "\n" + part.mPack;
        };

    mCommands.at("is_loading_preset").run = [this](const Tokens&) {
        if (mController->GetPresetManager() == nullptr)
            return std::string("Error: no access to preset manager.");
        // A load queued or running on the loader's thread counts too.
        return std::string(mController->IsPresetLoadUnderway() ? "true" : "false");
    };

    mCommands.at("smooth_preset_transition").run = [this](const Tokens& inTokens) {
        const std::string& state = inTokens.At(1);
        if (state != "on" && state != "off")
            return std::string("Error: invalid parameter, please use 'on' or 'off'");
        IEngineHost* host = mController->GetEngineHost();
        if (host == nullptr || host->FindPlugInsManager() == nullptr)
            return std::string(state == "on" ? "Successfully enabled smooth preset transition"
                                             : "Successfully disabled smooth preset transition");
        if (state == "off")
        {
            mController->SetPresetTransition(kPresetTransitionNone, false);
            return std::string("Successfully disabled smooth preset transition");
        }
        // What the main slot's engine configuration asks for, else the
        // automatic kind without waiting for background loads.
        std::int32_t kind = kPresetTransitionNone;
        bool wait = false;
        if (const auto* cache =
                dynamic_cast<const EngineCacheAction*>(mController->GetSlotActions(0).mEngineCache.get()))
        {
            kind = cache->GetSettings().mTransitionKind;
            wait = cache->GetSettings().mWaitForAsyncLoad;
        }
        mController->SetPresetTransition(kind != kPresetTransitionNone ? kind : kPresetTransitionAuto, wait);
        return std::string("Successfully enabled smooth preset transition");
    };

    // The toolbar's plain save: the current preset over its own file. The
    // toolbar's own save needs the editor open (without it nothing is
    // written) and opens the Save As popup for a preset that cannot be
    // overwritten: its empty reply would report a save that never happened.
    // Here a factory preset (outside sound design) or one without a name or
    // bank is answered with "use saveas", and a failed write with its error.
    mCommands.at("save").run = [this](const Tokens&) {
        PresetBrowserController& browser = BrowserOf(*mController);
        PresetBrowserController::SaveRequest request;
        JuceVorlakeLib::PresetDataId id = browser.PrepareSaveInfo(request);
        if (request.mSaveAsRequired)
            return std::string("Error: this preset can't be overwritten, use saveas instead");
        // Stamped now, as the toolbar's save stamps it: the browser's
        // last-saved date and its sort by date follow the save.
        id.mSaveTime = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
        if (PresetManager* manager = mController->GetPresetManager())
            manager->ClearLastSaveError();
        if (!browser.SavePresetWithIdentity(id, request.mPart))
        {
            PresetManager* manager = mController->GetPresetManager();
            return manager != nullptr ? SaveFailure(*manager, id.mName, id.mPack)
                                      : "Error: could not save " + id.mName + " in " + id.mPack;
        }
        // The open editor's toolbar says "SaveDone" as after its own save.
        if (JucedUIBuilder* builder = mController->GetUIBuilder())
            if (auto* toolbar =
                    dynamic_cast<JuceVorlakeLib::BrowserToolbarPreset*>(builder->FindComponent("ToolbarPreset")))
                toolbar->AnnounceSaveDone();
        return std::string();
    };

    mCommands.at("saveto").run = [this](const Tokens& inTokens) { return SavePresetTo(inTokens.At(1)); };

    mCommands.at("import").run = [this](const Tokens& inTokens) {
        if (inTokens.size() != 2)
            return UsageError("import", "\nusage:\n");
        return ImportFile(inTokens[1]);
    };
    mCommands.at("export").run = [this](const Tokens& inTokens) {
        if (inTokens.size() != 3)
            return UsageError("export", "\nusage:\n");
        return ExportBank(inTokens[1], inTokens[2]);
    };

    for (const char* name : {"load", "load1", "load2"})
    {
        Command& command = mCommands.at(name);
        command.run = [this](const Tokens& inTokens) {
            const std::string& name = inTokens.At(0);
            if (inTokens.size() < 2 || inTokens.size() > 4)
                return "Error: incorrect number of arguments in command '" + name + "'.\nusage: " + name +
                       " preset [bank] [instrument]";
            const std::uint32_t slot = name == "load1" ? 1 : name == "load2" ? 2 : 0;
            return LoadPreset(slot, inTokens.At(1), inTokens.At(2), inTokens.At(3));
        };
        command.complete = [this](const Tokens& inTokens, std::uint64_t inIndex) {
            if (inIndex < 1 || inIndex > 3)
                return std::string();
            PresetBrowserController* browser = &BrowserOf(*mController);
            const std::string& preset = inTokens.At(1);
            const std::string bank = browser->PackExists(inTokens.At(2)) ? inTokens.At(2) : std::string();
            const std::uint32_t instrument = ResolveInstrument(inTokens.At(3));
            const std::string presetFilter = browser->PresetNameExists(preset) ? preset : std::string();
            const auto keep = [&](const PresetDatabaseRow& inRow, bool inByName) {
                return (bank.empty() || inIndex == 2 || inRow.mId.mPack == bank) &&
                       (instrument == 0 || inIndex == 3 ||
                        static_cast<std::uint32_t>(inRow.mId.mInstrumentId) == instrument) &&
                       (!inByName || presetFilter.empty() || inRow.mId.mName == presetFilter);
            };
            if (inIndex == 1)
                return DistinctCompletions(
                    *browser, preset, [](const PresetDatabaseRow& inRow) { return inRow.mId.mName; },
                    [&](const PresetDatabaseRow& inRow) { return keep(inRow, false); });
            if (inIndex == 2)
                return DistinctCompletions(
                    *browser, inTokens.At(2), [](const PresetDatabaseRow& inRow) { return inRow.mId.mPack; },
                    [&](const PresetDatabaseRow& inRow) { return keep(inRow, true); });
            return DistinctCompletions(
                *browser, inTokens.At(3),
                [](const PresetDatabaseRow& inRow) {
                    return JuceVorlakeLib::InstrumentCatalog::GetName(
                        static_cast<std::uint32_t>(inRow.mId.mInstrumentId));
                },
                [&](const PresetDatabaseRow& inRow) { return keep(inRow, true); });
        };
    }

    for (const char* name : {"next", "prev"})
        mCommands.at(name).run = [this](const Tokens& inTokens) {
            PresetBrowserController& browser = PopulatedBrowserOf(*mController);
            JuceVorlakeLib::PresetBrowserModel* model = browser.GetUsableModel();
            if (model == nullptr)
                return std::string("Error: no preset model");
            // The result list is filled when the browser page first shows it:
            // a console that steps before the editor was ever opened would be
            // refused every time, though the library holds presets.
            if (model->GetResults().empty())
                browser.RefreshPresetList(true, false);
            const auto& results = model->GetResults();
            // An empty list has no next preset: the step's modulo by zero
            // would take the plug-in down.
            if (results.empty())
                return std::string("Error: no preset to load");
            const long count = static_cast<long>(results.size());
            const long direction = inTokens.At(0) == "next" ? 1 : -1;
            // From the row of the preset last loaded from this list (found
            // again when the list was sorted since); -1 when there is none.
            const long current = model->FindResultIndex(model->GetCurrentPreset(), model->GetCurrentRow());
            const long index = (current + count + direction) % count;
            // A copy: the load may refresh the list.
            const JuceVorlakeLib::ResultEntry entry = results[static_cast<std::size_t>(index)];
            // The browser's row load, here and now: queued, its reply would
            // come before the preset is in place and the script's next line
            // would read the old one. The row becomes current before the load,
            // so a row whose file is gone is stepped past by the next call.
            if (!browser.LoadResultAtIndex(static_cast<int>(index), false))
                return std::string("Error: failed to load preset");
            return "Loaded preset: " + entry.mId.mName;
        };

    mCommands.at("list").run = [this](const Tokens& inTokens) {
        return ListPresets(inTokens.At(1) == "factory_only" ? 0 : 2, std::string(), 0);
    };
    mCommands.at("list_presets").run = [this](const Tokens& inTokens) {
        const std::string& type = inTokens.At(1);
        const int filter = type == "factory" ? 0 : type == "user" ? 1 : 2;
        std::uint32_t instrument = 0;
        if (!inTokens.At(3).empty())
        {
            instrument = JuceVorlakeLib::InstrumentCatalog::GetIndexFromName(inTokens.At(3));
            if (instrument == 0)
                return "Could not find instrument " + inTokens.At(3);
        }
        return ListPresets(filter, inTokens.At(2), instrument);
    };

    mCommands.at("saveas").run = [this](const Tokens& inTokens) {
        if (inTokens.size() < 3)
            return std::string(
                "Error: incorrect number of arguments in command 'saveas'.\nusage: saveas bank instrument");
        PresetManager* manager = mController->GetPresetManager();
        if (manager == nullptr)
            return std::string("Error: no preset manager");
        JuceVorlakeLib::PresetData preset = manager->GetCurrentPreset();
        // A new preset, as the Save As popup makes it: a plain save of a
        // playlist entry's copy rewrote that entry's file under the new name
        // and bank, made nothing in the bank and still answered "saved".
        preset.mId = JuceVorlakeLib::PresetSaveAsHelper::MakeIdToSave(preset.mId, manager->IsSoundDesignMode());
        preset.mId.mName = inTokens[2];
        preset.mId.mPack = inTokens[1];
        // The names the Save As popup refuses are refused here too, with its
        // message: a saveas under another preset's name overwrote that preset.
        // A failed save says so; "saved" for it would be a failure reported
        // as success.
        if (const auto check = manager->CheckPresetNamesBeforeSave(preset.mId); !check.mOk)
            return "Error: " + check.mMessage;
        manager->ClearLastSaveError();
        if (!manager->SavePreset(preset, 0, false))
            return SaveFailure(*manager, inTokens[2], inTokens[1]);
        return std::string("saved");
    };

    mCommands.at("deletebank").run = [this](const Tokens& inTokens) {
        if (inTokens.size() != 2)
            return std::string("Error: incorrect number of arguments in command 'deletebank'.\n");
        PresetBrowserController& browser = PopulatedBrowserOf(*mController);
        const std::string& name = inTokens[1];
        // Only a user bank the browser knows is deleted; nothing else is answered as deleted.
        const auto banks = browser.GetBankNames(true);
        if (std::find(banks.begin(), banks.end(), name) == banks.end())
            return "Error: no user bank named " + name;
        // A deletion that failed (a file it could not remove) is said:
        // "Deleted bank" would tell the script a bank is gone that is not.
        if (!browser.DeleteUserPack(name))
            return "Error: could not delete bank " + name;
        return "Deleted bank " + name;
    };
}

} // namespace Vorlake::WrapperLib
