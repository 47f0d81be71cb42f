// The preset-list exports of the sound-design window: the preset table, the
// comments, the artists and the spell findings of the last validation, each
// a text file of the export folder. Fields are not quoted: a ";" in a text is
// written "." and a line break a space, so that no field can shift a column;
// the spell file has no columns and keeps its messages as found, one a line.
// Each file is written whole through a temporary file renamed into place.
#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SDUtilities.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

// One text stands for a missing folder, a failed write and, in ExportArtists, an exception; only
// the last also leaves details in the log.
constexpr const char* kOpenError = "Error when trying to open file";

// The export's file in the folder.
fs::path ExportFileOf(const std::string& inFolder, const std::string& inName)
{
    return PresetPathFromUtf8(inFolder) / PresetPathFromUtf8(FolderFileName(inName));
}

bool IsFolder(const std::string& inFolder)
{
    std::error_code error;
    return !inFolder.empty() && fs::is_directory(PresetPathFromUtf8(inFolder), error);
}

// The flag, and not line.empty(), decides on the separator: an empty first field must still be
// followed by one, or the later fields would move a column to the left. ExportField is applied to
// each field before joining, so it never touches the separators added here.
std::string JoinFields(std::initializer_list<std::string> inFields)
{
    std::string line;
    bool first = true;
    for (const std::string& field : inFields)
    {
        if (!first)
            line += kCsvSeparator;
        line += ExportField(field);
        first = false;
    }
    return line + "\n";
}

// An id outside the catalog gives an empty text, so the row keeps its column and just has no name
// in it.
std::string InstrumentNameOf(std::int32_t inId)
{
    return inId >= 0 && static_cast<std::uint32_t>(inId) < kInstrumentCount
               ? InstrumentCatalog::GetName(static_cast<std::uint32_t>(inId))
               : std::string();
}
} // namespace

// Returns true when the caller must stop. mPresetListFailed tells about the latest listing, so
// this has to be called after the presets were fetched; inNotDone ends the message with what was
// left undone.
bool SoundDesignerModeController::RefuseFailedPresetList(const std::string& inNotDone)
{
    if (!mPresetListFailed)
        return false;
    // A library that could not be read is no empty bank: an empty file
    // reported as exported would stand for presets the bank still has.
    SetStatus("The presets could not be read from the preset library (" + GetBrowserController().GetDatabasePath() +
                  "): " + inNotDone,
              StatusKind::Error);
    return true;
}

// No value means that the task must end, while an empty vector is a valid answer, from which
// ExportCsv writes a file with only its header row.
std::optional<std::vector<PresetDataId>> SoundDesignerModeController::PresetsForTask(const std::string& inNotDone,
                                                                                     bool inAll)
{
    // The listing comes before the tests because GetAllPresets sets mPresetListFailed anew.
    // mNoWorkingSet matters only for the selection, so it is ignored when all presets are asked
    // for.
    std::vector<PresetDataId> presets = inAll ? GetAllPresets() : GetSelectedPresets();
    if (RefuseFailedPresetList(inNotDone) || (!inAll && mNoWorkingSet))
        return std::nullopt;
    return presets;
}

void SoundDesignerModeController::ExportCsv()
{
    SetStatus("Exporting " + mSelectedPack + " to CSV", StatusKind::Success);
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingExported);
    if (!task)
        return;
    const std::vector<PresetDataId>& presets = *task;
    const std::string folder = RefreshExportFolder();
    // Tested before the loop, so that a missing folder ends the task before any preset file is
    // read.
    if (!IsFolder(folder))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    const fs::path file = ExportFileOf(folder, mSelectedPack + ".csv");
    // The titles must stay in the order of the fields joined for each preset below, as nothing
    // else ties a value to its column.
    std::string text = JoinFields({"Preset", "Designer", "Bank", "Instrument", "Type", "Subtype", "Artist", "Comment"});
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    bool cancelled = false;
    for (const PresetDataId& id : presets)
    {
        fs::path path;
        GetBrowserController().GetPresetFilePath(path, id, true);
        PresetData preset;
        // The file only decides whether the preset gets a row: one without a path or that cannot
        // be read is left out. The values of the row come from the list's id, not from the preset
        // read here.
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
            continue;
        if (IsCancelRequested())
        {
            // The rows gathered so far are kept and still written below, so a cancelled export
            // leaves a shorter but well-formed table.
            cancelled = true;
            break;
        }
        text += JoinFields({id.mName, id.mSoundDesigner, id.mPack, InstrumentNameOf(id.mInstrumentId), id.mType,
                            id.mSubtype, id.mArtist, id.mComment});
        SetProgress(GetProgress() + step);
    }
    // The write comes before the test for a cancel, so a failed write is reported as an error even
    // when the user cancelled.
    if (!WriteTextFileAtomically(file, text))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    if (cancelled)
    {
        SetProgress(1.0);
        SetStatus("Export cancelled", StatusKind::Warning);
        return;
    }
    SetStatus("Successfully exported to CSV", StatusKind::Success);
}

void SoundDesignerModeController::ExportComments()
{
    SetStatus("Exporting comments to text", StatusKind::Success);
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingExported);
    if (!task)
        return;
    const std::vector<PresetDataId>& presets = *task;
    const std::string folder = RefreshExportFolder();
    std::string text;
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    // Path and comment both come from the list, so no preset file is opened, and a preset whose
    // file cannot be read still gets its line. The file has no header row.
    for (const PresetDataId& id : presets)
    {
        std::string relative = PresetPathToGenericUtf8(id.GetJsonPath());
        // Any backslash left in the path becomes "/", so the paths read the same on every
        // platform.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        text += JoinFields({relative, id.mComment});
        SetProgress(GetProgress() + step);
    }
    if (!IsFolder(folder) || !WriteTextFileAtomically(ExportFileOf(folder, mSelectedPack + "_COMMENTS.csv"), text))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    SetProgress(1.0);
    SetStatus("Successfully exported comments to text", StatusKind::Success);
}

void SoundDesignerModeController::ExportArtists()
{
    SetStatus("Exporting artists to csv", StatusKind::Success);
    SetProgress(0.0);
    // Without a browser controller this throws, and the task says so.
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingExported);
    if (!task)
        return;
    const std::vector<PresetDataId>& presets = *task;
    // The try starts after the presets are fetched: an exception from PresetsForTask leaves the
    // method, while one from the steps below is logged and shown as kOpenError.
    try
    {
        const std::string folder = RefreshExportFolder();
        std::string text;
        const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
        for (const PresetDataId& id : presets)
        {
            text += JoinFields({id.mName, id.mArtist});
            SetProgress(GetProgress() + step);
        }
        // A file that cannot be written is said so, not left as a success.
        if (!IsFolder(folder) || !WriteTextFileAtomically(ExportFileOf(folder, mSelectedPack + "_ARTISTS.csv"), text))
        {
            SetStatus(kOpenError, StatusKind::Error);
            return;
        }
        SetProgress(1.0);
    }
    catch (const std::exception& e)
    {
        CLog::Write("preset", kLogError, "Could not generate artist file for pack");
        CLog::Write("preset", kLogError, "[SoundDesign] artist export: ", e.what());
        SetStatus(kOpenError, StatusKind::Error);
    }
}

// Works from the findings already held in mWarnings and asks for no preset list, so neither a
// failed library nor a missing selection stops it.
void SoundDesignerModeController::ExportSpellIssues()
{
    SetStatus("Exporting spell issues to text", StatusKind::Success);
    const std::string folder = RefreshExportFolder();
    std::string text;
    {
        // The lock covers only the building of the text and is released before the file is
        // written, so other users of mTaskMutex do not wait for the disk. Looking up with find,
        // not operator[], leaves mWarnings unchanged when the key is absent.
        std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
        // No spell finding at all: an empty file.
        if (const auto found = mWarnings.entries.find(44); found != mWarnings.entries.end())
            for (const Finding& finding : found->second)
                // One finding a line, its message as found: the file has no
                // columns for a ";" to shift.
                text += OneLineText(finding.message) + "\n";
    }
    if (!IsFolder(folder) || !WriteTextFileAtomically(ExportFileOf(folder, "preset_spell_issues.txt"), text))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    SetProgress(1.0);
    SetStatus("Successfully exported spell issues to text", StatusKind::Success);
}

// Collects the factory presets pack by pack. After a failure the list may be incomplete and is
// returned all the same, so a caller has to look at mPresetListFailed, as PresetsForTask does
// through RefuseFailedPresetList, before it trusts the result.
std::vector<PresetDataId> SoundDesignerModeController::GetAllPresets()
{
    SetStatus("Getting all presets... ", StatusKind::Warning);
    mPresetListFailed = false;
    PresetBrowserController& browser = GetBrowserController();
    // kInstrumentList is turned into kAnyInstrument for the query, so in that case presets are not
    // narrowed to one instrument.
    const std::int32_t instrument = mInstrumentId == PresetBrowserController::kInstrumentList
                                        ? PresetBrowserController::kAnyInstrument
                                        : mInstrumentId;
    std::vector<PresetDataId> all;
    const std::vector<std::string> packs = GetPackList();
    // LastListFailed is read right after the pack list, before the queries in the loop can replace
    // its answer.
    mPresetListFailed = browser.LastListFailed();
    for (const std::string& pack : packs)
    {
        std::vector<PresetDataId> found =
            browser.GetPresetsByTypesAndPacks(PresetBrowserController::kAnyMode, pack, 0, "", instrument, "", {}, true);
        // The old value is kept with "||": when the second of three packs fails and the third
        // succeeds, the flag must stay true.
        mPresetListFailed = mPresetListFailed || browser.LastListFailed();
        for (PresetDataId& id : found)
            if (id.mFactory)
                all.push_back(std::move(id));
    }
    return all;
}

// Words are split at white space and judged one by one. A word misspelled twice is returned twice,
// in the order of the text.
std::vector<MisspelledWord> CheckTextSpelling(IPresetSpellingDictionary& inSpeller, std::istream& inText)
{
    static constexpr std::string_view kTrailing = "?,;:!+&-;.";
    std::vector<MisspelledWord> words;
    std::string word;
    while (inText >> word)
    {
        // At most one mark is taken off the end, so "pads," is looked up, and reported if wrong,
        // as "pads". Marks at the start of a word stay.
        if (!word.empty() && kTrailing.find(word.back()) != std::string_view::npos)
            word.pop_back();
        if (!inSpeller.IsCorrect(word))
            words.push_back({word, inSpeller.Suggest(word)});
    }
    return words;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
