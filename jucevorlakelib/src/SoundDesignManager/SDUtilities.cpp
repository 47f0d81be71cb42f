// The batch edits of the working set: name affixes, name re-casing, the
// instrument id, multi conversion, the macros, one parameter for every preset,
// and the effect-bus copy and variation conversion. Every edit that renames
// or moves a preset goes through ReplacePreset, which writes the new file
// before anything of the old preset is removed: removed first, a save that
// then failed (a full disk, a refused name) lost the preset, file and row.
#include "SoundDesignManager/SDUtilities.h"
#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/IPresetParamWrapper.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

bool IsUpperAscii(char inChar)
{
    return inChar >= 'A' && inChar <= 'Z';
}

// How one batch edit runs over the working set.
struct EditFrame
{
    std::string startStatus;
    std::string endStatus;
    bool stopOnReadError = false;
    bool checkCancel = false;
    // Progress for every preset, read or not; else for each preset written.
    bool progressEveryPreset = false;
    // Overwrite the file in place, leaving the database alone; else replace.
    bool overwrite = false;
    bool reportsProgress = true;
};

// The edit of one preset: false leaves it unwritten (skipped).
using PresetEdit = std::function<bool(PresetData&)>;

fs::path PresetPathOf(PresetBrowserController& ioBrowser, const PresetDataId& inId)
{
    fs::path path;
    ioBrowser.GetPresetFilePath(path, inId, true);
    return path;
}

std::string SlotKey(const std::string& inName, bool inMulti)
{
    // Multi presets keep the parameters of their first part under "_Slot1_".
    if (!inMulti || inName.rfind("_Slot", 0) == 0)
        return inName;
    return "_Slot1_" + inName;
}
} // namespace

// -- Text rules ----------------------------------------------------------------------------------

bool PassesComparison(float inValue, int inComparison, float inReference)
{
    switch (inComparison)
    {
        case FilterComparison::Equal:
            return inValue == inReference;
        case FilterComparison::LessOrEqual:
            return inValue <= inReference;
        case FilterComparison::GreaterOrEqual:
            return inValue >= inReference;
        case FilterComparison::Less:
            return inValue < inReference;
        case FilterComparison::Greater:
            return inValue > inReference;
        case FilterComparison::NotEqual:
            return inValue != inReference;
        default:
            return false;
    }
}

std::string ApplyAffix(const std::string& inName, bool inPrefix, bool inAdd, const std::string& inAffix)
{
    if (inAdd)
        return inPrefix ? inAffix + inName : inName + inAffix;
    std::string name = inName;
    if (const std::size_t at = inAffix.empty() ? std::string::npos : name.find(inAffix); at != std::string::npos)
        name.erase(at, inAffix.size());
    return name;
}

std::string FormatPresetName(const std::string& inName)
{
    std::string name = inName;
    bool inWord = false;
    for (char& c : name)
    {
        if (c == ' ' || c == '_')
            inWord = false;
        else if (IsUpperAscii(c))
        {
            if (inWord)
                c = static_cast<char>(c - 'A' + 'a');
            inWord = true;
        }
    }
    return name;
}

bool IsAcceptedPresetName(const std::string& inName)
{
    return CheckNameValidity(inName) == 0 && inName.find("..") == std::string::npos &&
           inName.find('/') == std::string::npos && inName.find('\\') == std::string::npos;
}

// Joined with the platform's separator, not a written backslash: where a
// backslash is part of a file name, the presets would land in a folder
// "<root>\<instrument>" beside the root, where the library never looks.
fs::path InstrumentFolder(const fs::path& inRoot, std::int32_t inInstrumentId)
{
    const std::string fullName = inInstrumentId < 0
                                     ? std::string()
                                     : InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inInstrumentId), true);
    return inRoot / PresetPathFromUtf8(fullName);
}

std::string OneLineText(const std::string& inText)
{
    std::string line = inText;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string ExportField(const std::string& inText)
{
    std::string field = OneLineText(inText);
    std::replace(field.begin(), field.end(), ';', '.');
    return field;
}

// A path with a comma, a quote or a line break is quoted: unquoted it would
// shift the value into another column. Any other path is written as it is.
std::string QuotedCsvField(const std::string& inText)
{
    if (inText.find_first_of(",\"\r\n") == std::string::npos)
        return inText;
    std::string quoted = "\"";
    for (char c : inText)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string ParameterFileName(const std::string& inKey)
{
    std::string name;
    for (char c : inKey)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view(" ._-()").find(c) != std::string_view::npos;
        name += plain ? c : '_';
    }
    // No leading or trailing dot or blank: the name stays an ordinary file of the folder.
    const std::size_t first = name.find_first_not_of(". ");
    const std::size_t last = name.find_last_not_of(". ");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty() || CheckNameValidity(name) != 0)
        return "parameter";
    return name;
}

std::string FolderFileName(const std::string& inName)
{
    const bool plain = !inName.empty() && !IsUnsafePathName(inName) && inName.find("..") == std::string::npos;
    return plain ? inName : ParameterFileName(inName);
}

// -- The replace helper --------------------------------------------------------------------------

bool SoundDesignerModeController::ReplacePreset(const std::string& inOldPath, const PresetData& inPreset)
{
    const PresetDataId& id = inPreset.mId;
    if (!IsAcceptedPresetName(id.mName) || !IsAcceptedPresetName(id.mPack))
    {
        CLog::Write("common", kLogError, "[SoundDesign] refused the name \"", id.mName, "\" of pack \"", id.mPack,
                    "\"; ", inOldPath, " is kept");
        return false;
    }
    PresetBrowserController& browser = GetBrowserController();
    return WithMessageThreadLock([this, &browser, &inOldPath, &inPreset]() {
        // The preset keeps the version texts it was made with: they say which
        // instrument version its values belong to, and the running build's
        // would have them read under another version at the next load.
        const IPresetManager::SaveFileResult saved =
            mPresetManager->SavePresetFileAndUpdatePresetList(inPreset, 0, true, false);
        if (!saved.mOk)
        {
            CLog::Write("common", kLogError, "[SoundDesign] could not save ", inPreset.mId.mName, "; ", inOldPath,
                        " is kept");
            return false;
        }
        const fs::path oldFile = PresetPathFromUtf8(inOldPath);
        const fs::path newFile = PresetPathFromUtf8(saved.mPath);
        std::error_code error;
        const bool same = oldFile.lexically_normal() == newFile.lexically_normal() ||
                          (fs::exists(oldFile, error) && fs::equivalent(oldFile, newFile, error) && !error);
        if (!same && !inOldPath.empty())
        {
            DeletePresetFile(inOldPath);
            RemoveEmptiedFolder(oldFile.parent_path());
        }
        return true;
    });
}

// -- The common frame ----------------------------------------------------------------------------

namespace
{
// The browser's result query runs once after a batch, not after every preset.
struct ResultRefresh
{
    explicit ResultRefresh(SoundDesignerModeController& ioController) : mController(ioController) {}
    ~ResultRefresh()
    {
        try
        {
            mController.WithMessageThreadLock([this]() {
                mController.GetBrowserController().RefreshPresetList(true, true);
                return true;
            });
        }
        catch (const std::exception& e)
        {
            CLog::Write("common", kLogError, "[SoundDesign] result list not refreshed: ", e.what());
        }
    }
    SoundDesignerModeController& mController;
};

// Edits the working set; a library that could not be read ends the batch
// with its error, not with the "done" status over presets never edited.
void RunEditFrame(SoundDesignerModeController& ioController, const EditFrame& inFrame, const PresetEdit& inEdit,
                  const std::function<void(const PresetData&)>& inAfterWrite = nullptr)
{
    const std::optional<std::vector<PresetDataId>> task =
        ioController.PresetsForTask(SoundDesignerModeController::kNothingChanged);
    if (!task)
        return;
    const std::vector<PresetDataId>& inList = *task;
    if (!inFrame.startStatus.empty())
        ioController.SetStatus(inFrame.startStatus, StatusKind::Warning);
    const ResultRefresh refresh(ioController);
    const double step = inList.empty() ? 0.0 : 1.0 / static_cast<double>(inList.size());
    for (std::size_t index = 0; index < inList.size(); ++index)
    {
        const PresetDataId& id = inList[index];
        ioController.ReportItem(index);
        if (inFrame.checkCancel && ioController.IsCancelRequested())
            return;
        PresetBrowserController& browser = ioController.GetBrowserController();
        const fs::path path = PresetPathOf(browser, id);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
        {
            if (inFrame.stopOnReadError)
            {
                ioController.SetStatus("Error when loading preset " + preset.mId.mName, StatusKind::Error);
                return;
            }
            ioController.SetStatus("Error when loading preset", StatusKind::Error);
            if (inFrame.progressEveryPreset)
                ioController.SetProgress(ioController.GetProgress() + step);
            continue;
        }
        if (inEdit(preset))
        {
            const bool written = inFrame.overwrite ? PresetData::WritePresetFile(path, preset)
                                                   : ioController.ReplacePreset(PresetPathToUtf8(path), preset);
            if (!written)
            {
                // A save given up on CANCEL loses nothing and is no error.
                if (!inFrame.overwrite && ioController.IsCancelRequested())
                    return;
                // The batch stops here and says which preset: going on to the
                // success status would report an edit as done that left this
                // preset as it was (it is kept, unchanged).
                ioController.SetStatus("Error when saving preset " + id.mName, StatusKind::Error);
                return;
            }
            if (inAfterWrite)
                inAfterWrite(preset);
            if (!inFrame.progressEveryPreset && inFrame.reportsProgress)
                ioController.SetProgress(ioController.GetProgress() + step);
        }
        if (inFrame.progressEveryPreset)
            ioController.SetProgress(ioController.GetProgress() + step);
    }
    if (!inFrame.endStatus.empty())
        ioController.SetStatus(inFrame.endStatus, StatusKind::Success);
}

} // namespace

// -- Batch edits ---------------------------------------------------------------------------------

void SoundDesignerModeController::SetAffix(bool inPrefix, bool inAdd, const std::string& inAffix)
{
    RunEditFrame(*this, {"Setting Affix", "Affix Changed", false, true, true, false}, [&](PresetData& ioPreset) {
        ioPreset.mId.mName = ApplyAffix(ioPreset.mId.mName, inPrefix, inAdd, inAffix);
        return true;
    });
}

void SoundDesignerModeController::FormatPresetNames()
{
    SetStatus("Setting AAA -> Aaa", StatusKind::Warning);
    RunEditFrame(*this, {"", "Conversion Done", false, true, true, false}, [](PresetData& ioPreset) {
        ioPreset.mId.mName = FormatPresetName(ioPreset.mId.mName);
        return true;
    });
}

void SoundDesignerModeController::SetInstrumentId(std::int32_t inInstrumentId, const std::string&)
{
    const std::string message = "Instrument ID changed to " +
                                InstrumentCatalog::GetName(static_cast<std::uint32_t>(inInstrumentId)) +
                                " - Please reload the bank";
    EditFrame frame;
    frame.reportsProgress = false;
    RunEditFrame(
        *this, frame,
        [inInstrumentId](PresetData& ioPreset) {
            ioPreset.mId.mInstrumentId = inInstrumentId;
            return true;
        },
        [this, &message](const PresetData&) { SetStatus(message, StatusKind::Success); });
}

void SoundDesignerModeController::ConvertToMulti()
{
    RunEditFrame(*this, {"Converting to Multi", "Conversion Done", true, true, false, false}, [](PresetData& ioPreset) {
        if (ioPreset.mId.mInstrumentId == static_cast<std::int32_t>(kMeridoxVInstrumentId))
            return false;
        ioPreset.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Multi);
        return true;
    });
}

void SoundDesignerModeController::ResetMacros(MacroSelector inSelector)
{
    RunEditFrame(*this, {"Reseting Macros", "Reset Macros Done", true, false, false, false},
                 [this, inSelector](PresetData& ioPreset) {
                     ResetPresetMacros(ioPreset, inSelector);
                     return true;
                 });
}

void SoundDesignerModeController::ResetPresetMacros(PresetData& ioPreset, MacroSelector inSelector)
{
    const auto index = inSelector ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*inSelector))
                                  : std::optional<std::uint32_t>();
    const bool multi = ioPreset.mId.IsTwoPartMulti();
    bool converted = false;
    if (ioPreset.mId.mInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId) && inSelector)
    {
        ioPreset.ConvertPresetToMeridoxSlot(1, PresetDataId::eMode_Single);
        converted = true;
    }
    ioPreset.RemoveMacrosParameters(0, index);
    if (!(multi && inSelector))
    {
        ioPreset.RemoveMacrosParameters(1, index);
        ioPreset.RemoveMacrosParameters(2, index);
    }
    if (!multi && !inSelector)
        return;
    // The preset becomes the plug-in's current state, identity included, so
    // that what is read back below is this preset and no other: reading back
    // the identity of whatever the plug-in held before would make the replace
    // step write this preset over that one's file.
    PresetData current;
    const bool applied =
        mPresetManager != nullptr && WithMessageThreadLock([this, &ioPreset, &current, multi, &inSelector]() {
            if (!mPresetManager->SetStateFromPresetData(ioPreset, 0))
                return false;
            const std::string data = inSelector ? std::to_string(*inSelector) : std::string();
            if (multi)
            {
                mPresetManager->GenerateDefaultMacros(1, data);
                mPresetManager->GenerateDefaultMacros(2, data);
            }
            else
                for (int slot = 0; slot <= 2; ++slot)
                    mPresetManager->LoadPartMappings(slot, data);
            current = mPresetManager->GetStatePresetData();
            return true;
        });
    // Without a plug-in state of this very preset to read back, the removal
    // above is the whole reset, and a single preset goes back to being one:
    // written in its converted slot form, a single preset was saved over its
    // own file under the multi instrument's id, no longer listed or loaded as
    // this instrument's preset.
    const auto keepRemovalOnly = [&ioPreset, converted]() {
        if (converted)
            ioPreset.ConvertMeridoxSlotToPluginSingle(1, true);
    };
    if (!applied)
    {
        SetStatus("Error when loading preset " + ioPreset.mId.mName, StatusKind::Error);
        keepRemovalOnly();
        return;
    }
    if (current.mId.mName.empty())
    {
        CLog::Write("common", kLogWarning, "[SoundDesign] no plug-in state for the macros of ", ioPreset.mId.mName);
        keepRemovalOnly();
        return;
    }
    // The identity read back is copied below and decides the file the preset
    // is written to: a state that is not this preset's is never taken.
    if (current.mId.mName != ioPreset.mId.mName || current.mId.mPack != ioPreset.mId.mPack)
    {
        CLog::Write("common", kLogError, "[SoundDesign] the plug-in holds \"", current.mId.mName, "\" of pack \"",
                    current.mId.mPack, "\", not \"", ioPreset.mId.mName, "\"; its macros are only removed");
        SetStatus("Error when loading preset " + ioPreset.mId.mName, StatusKind::Error);
        keepRemovalOnly();
        return;
    }
    if (multi && !inSelector)
    {
        current.RemoveMacrosParameters(1);
        current.RemoveMacrosParameters(2);
    }
    if (converted)
        current.ConvertMeridoxSlotToPluginSingle(1, false);
    ioPreset.mValues = current.mValues;
    ioPreset.mData = current.mData;
    ioPreset.mId = current.mId;
    ioPreset.mSlotIds = current.mSlotIds;
    ioPreset.mSlotPartIds = current.mSlotPartIds;
}

void SoundDesignerModeController::RenameMacros(MacroSelector inSelector)
{
    const std::string which = inSelector ? std::to_string(*inSelector + 1) : std::string("All");
    const auto index = inSelector ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*inSelector))
                                  : std::optional<std::uint32_t>();
    RunEditFrame(*this, {"Renaming Macros " + which, "Rename Macros Done", true, false, false, true},
                 [index](PresetData& ioPreset) {
                     ioPreset.SetDefaultMacroNames(index);
                     return true;
                 });
}

void SoundDesignerModeController::ReformatMacroNames()
{
    RunEditFrame(*this, {"Reformat Macros Name", "Reformat Macros Done", true, false, false, true},
                 [](PresetData& ioPreset) {
                     ioPreset.NormalizeMacroNames();
                     return true;
                 });
}

void SoundDesignerModeController::CheckSameInstrument()
{
    // Presets that could not be listed share no instrument: the tools that
    // need one stay off rather than edit by a guess.
    const std::optional<std::vector<PresetDataId>> list = PresetsForTask(kNothingChecked);
    if (!list)
    {
        mAllSameInstrument = false;
        mSharedInstrumentIsMulti = false;
        return;
    }
    std::int32_t reference = 0;
    for (const PresetDataId& id : *list)
    {
        PresetData preset;
        PresetData::ReadPresetFile(PresetPathOf(GetBrowserController(), id), preset, PresetData::kReadUpgrade);
        const std::int32_t instrument = preset.mId.mInstrumentId;
        if (reference == 0)
            reference = instrument;
        else if (instrument != reference)
        {
            mAllSameInstrument = false;
            mSharedInstrumentIsMulti = false;
            return;
        }
    }
    mAllSameInstrument = true;
    mSharedInstrumentIsMulti = reference == static_cast<std::int32_t>(kMeridoxVInstrumentId);
}

// -- Export folder -------------------------------------------------------------------------------

const std::string& SoundDesignerModeController::RefreshExportFolder()
{
    std::string folder;
    if (mPresetManager == nullptr || !mPresetManager->GetSlotStringPreference(kExportFolderPreference, folder, 0) ||
        folder.empty())
        folder = GetKnownFolderPath(FOLDERID_Desktop);
    mExportFolder = folder;
    return mExportFolder;
}

void SoundDesignerModeController::SetExportFolder(const std::string& inFolder)
{
    if (mPresetManager != nullptr)
        mPresetManager->SetSlotStringPreference(kExportFolderPreference, inFolder, false, 0);
    RefreshExportFolder();
    SetStatus("New path : " + mExportFolder, StatusKind::Success);
    UpdateInfoBar();
}

// -- Filters and the parameter setter ------------------------------------------------------------

namespace
{
struct Match
{
    ResultEntry row;
    float value = 0.f;
};

// The row of a matching preset; nothing when its database key is not a
// number (a preset without a row), which is logged and skipped.
std::optional<ResultEntry> MakeRow(PresetBrowserController& ioBrowser, const PresetDataId& inId, const fs::path& inPath)
{
    const fs::path& path = inPath;
    const std::string text = PresetPathToUtf8(path);
    PresetBrowserModel* model = ioBrowser.GetUsableModel();
    const std::string key = model != nullptr ? model->GetPresetKeyFromFilePath(text) : std::string();
    int presetKey = 0;
    try
    {
        presetKey = std::stoi(key);
    }
    catch (const std::exception& e)
    {
        CLog::Write("common", kLogWarning, "[SoundDesign] no database key for ", text, " (", e.what(), "); skipped");
        return std::nullopt;
    }
    ResultEntry row;
    row.mId = inId;
    row.SetFields(inId.mPack, inId.mName, inId.mType, inId.mSoundDesigner, "", inId.mSubtype, inId.mMode,
                  inId.mInstrumentId, inId.mInstrumentPart1, inId.mInstrumentPart2, inId.mInstrumentPart1VariationIdx,
                  inId.mInstrumentPart2VariationIdx, inId.mInstrumentVersion, inId.mInstVersionPart1,
                  inId.mInstVersionPart2, inId.mFavorite, inId.mFactory, inId.mVariation, presetKey, text, true, false);
    return row;
}
} // namespace

void SoundDesignerModeController::FilterBySoundDesigner(const std::string& inName)
{
    SetStatus("Filtering all the presets with sound designer " + inName, StatusKind::Warning);
    PresetBrowserController& browser = GetBrowserController();
    std::vector<ResultEntry> rows;
    // Taken as an empty library, a failed read said "No preset match".
    const std::optional<std::vector<PresetDataId>> all = PresetsForTask(kNothingChecked, true);
    if (!all)
        return;
    for (const PresetDataId& id : *all)
        if (inName == "ALL" || id.mSoundDesigner == inName)
            if (auto row = MakeRow(browser, id, PresetPathOf(browser, id)))
                rows.push_back(std::move(*row));
    if (rows.empty())
    {
        SetStatus("No preset match", StatusKind::Warning);
        return;
    }
    WithMessageThreadLock([&]() {
        ShowMatches(rows);
        return true;
    });
}

void SoundDesignerModeController::ShowMatches(std::vector<ResultEntry>& ioRows)
{
    PresetBrowserController& browser = GetBrowserController();
    if (PresetBrowserModel* model = browser.GetUsableModel())
    {
        model->ClearResults();
        for (ResultEntry& row : ioRows)
            model->GetResults().push_back(std::move(row));
    }
    SetStatus(std::to_string(ioRows.size()) + " presets match. See the result list", StatusKind::Success);
    browser.RefreshPresetList(false, false);
    if (PresetBrowser* view = browser.GetBrowser())
        view->OnResultListChanged();
}

void SoundDesignerModeController::FilterByParameter(const std::string& inName, int inComparison, float inReference)
{
    SetStatus("Filtering all the presets for the parameter " + inName, StatusKind::Warning);
    const std::string key = SlotKey(inName, mSharedInstrumentIsMulti);
    PresetBrowserController& browser = GetBrowserController();
    std::vector<ResultEntry> rows;
    std::vector<float> values;
    const std::optional<std::vector<PresetDataId>> list = PresetsForTask(kNothingChecked);
    if (!list)
        return;
    for (const PresetDataId& id : *list)
    {
        PresetData preset;
        const fs::path path = PresetPathOf(browser, id);
        PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade);
        const PresetData::ValueMap& stored = preset.mValues;
        const auto found = stored.find(key);
        if (found == stored.end() || !PassesComparison(found->second, inComparison, inReference))
            continue;
        if (auto row = MakeRow(browser, id, path))
        {
            rows.push_back(std::move(*row));
            values.push_back(found->second);
        }
    }
    if (rows.empty())
    {
        SetStatus("No preset match", StatusKind::Warning);
        return;
    }
    std::string text = "Preset,Value\n";
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::ostringstream line;
        line << QuotedCsvField(rows[i].mPath) << "," << values[i] << "\n";
        text += line.str();
    }
    const fs::path file = PresetPathFromUtf8(RefreshExportFolder()) / PresetPathFromUtf8(FolderFileName(key) + ".csv");
    WithMessageThreadLock([&]() {
        if (!WriteTextFileAtomically(file, text))
            CLog::Write("common", kLogError, "[SoundDesign] could not write ", PresetPathToUtf8(file));
        ShowMatches(rows);
        return true;
    });
}

void SoundDesignerModeController::SetParameter(const std::string& inName, const std::string& inValueText,
                                               bool inAllowNew)
{
    SetStatus("Setting all the presets for the parameter " + inName, StatusKind::Warning);
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingChanged);
    if (!task)
        return;
    const std::vector<PresetDataId>& list = *task;
    const std::string refused = "Can't set the value : " + inValueText + " to parameter: " + inName;
    const ResultRefresh refresh(*this);
    for (const PresetDataId& id : list)
    {
        const fs::path path = PresetPathOf(GetBrowserController(), id);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
        {
            SetStatus("Error when loading preset", StatusKind::Error);
            continue;
        }
        if (IsFloatString(inValueText))
        {
            const float value = ParseFloatLikeStrtof(inValueText);
            if (!(value >= 0.f && value <= 1.f))
            {
                SetStatus("The value must be between 0 and 1", StatusKind::Error);
                continue;
            }
            const auto found = preset.mValues.find(inName);
            if (found == preset.mValues.end() && !inAllowNew)
            {
                SetStatus(refused, StatusKind::Error);
                continue;
            }
            preset.mValues[inName] = value;
        }
        else
        {
            if (preset.mData.find(inName) == preset.mData.end())
            {
                SetStatus(refused, StatusKind::Error);
                continue;
            }
            preset.SetStringValue(inName, inValueText);
        }
        if (!ReplacePreset(PresetPathToUtf8(path), preset))
            SetStatus("Error when saving preset " + id.mName, StatusKind::Error);
    }
    SetStatus(inName + "  changed to " + inValueText + " for " + std::to_string(list.size()) + " presets",
              StatusKind::Success);
}

// -- Effect-bus copy and variation conversion ----------------------------------------------------

void SoundDesignerModeController::DuplicateFx(const std::string& inBaseName)
{
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingChanged);
    if (!task)
        return;
    const std::vector<PresetDataId>& list = *task;
    PresetData base;
    for (const PresetDataId& id : list)
        if (id.mName == inBaseName)
            PresetData::ReadPresetFile(PresetPathOf(GetBrowserController(), id), base, PresetData::kReadUpgrade);
    if (base.mId.mName.empty() || base.mId.mPack.empty())
    {
        SetStatus("Base Preset " + inBaseName + " not initialized", StatusKind::Error);
        return;
    }
    SetStatus("Duplicate FX from " + inBaseName, StatusKind::Warning);
    const ResultRefresh refresh(*this);
    const double step = 1.0 / static_cast<double>(list.size());
    for (std::size_t item = 0; item < list.size(); ++item)
    {
        if (IsCancelRequested())
            return;
        ReportItem(item);
        const PresetDataId& id = list[item];
        if (id.mName == inBaseName)
            continue;
        const fs::path path = PresetPathOf(GetBrowserController(), id);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
        {
            SetStatus("Error when loading preset " + id.mName, StatusKind::Error);
            return;
        }
        if (preset.mId.mInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId))
        {
            SetStatus("Preset " + id.mName + " must be an Meridox preset", StatusKind::Error);
            continue;
        }
        for (const auto& [key, value] : base.mValues)
            if (key.rfind("FXBus", 0) == 0)
                preset.mValues[key] = value;
        // A replace that failed stops here: going on would end with "OK"
        // while this preset still holds its old effects (a failure reported
        // as success); the old file is kept as it was.
        if (!ReplacePreset(PresetPathToUtf8(path), preset))
        {
            if (!IsCancelRequested())
                SetStatus("Error when saving preset " + id.mName, StatusKind::Error);
            return;
        }
        SetProgress(GetProgress() + step);
    }
    SetStatus("Duplicate FX from " + inBaseName + ": OK", StatusKind::Success);
}

void SoundDesignerModeController::ConvertToVariation(const std::string& inVariation)
{
    if (inVariation.empty())
    {
        SetStatus("Variation is empty.", StatusKind::Error);
        return;
    }
    if (!IsEffectProduct())
    {
        SetStatus("This instrument is not an FX.", StatusKind::Error);
        return;
    }
    // The variations and the folder of the effect product that runs this,
    // by its own catalogue id: this product's id (25) is an instrument's, and
    // an effect build that used it would refuse every conversion for want of
    // variations, or write its presets into the instrument's folder, where
    // the effect's library never looks.
    const auto& table = InstrumentVariations();
    const auto product = static_cast<std::uint32_t>(mInstrumentId);
    const auto entry = table.find(product);
    if (entry == table.end() || entry->second.flag)
    {
        SetStatus("This instrument doesn't have variations or they are visible in the browser.", StatusKind::Error);
        return;
    }
    const std::vector<std::string>& names = entry->second.names;
    const auto position = std::find(names.begin(), names.end(), inVariation);
    if (position == names.end())
    {
        SetStatus("Variation " + inVariation + " is not a valid variation.", StatusKind::Error);
        return;
    }
    const auto index = static_cast<std::int32_t>(position - names.begin());
    const float normalised = NormalisedOfItem(index, names.size());
    int created = 0;
    int replaced = 0;
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingChanged);
    if (!task)
        return;
    const std::vector<PresetDataId>& list = *task;
    const auto report = [&]() {
        const auto left = static_cast<int>(list.size()) - created - replaced;
        return "(Presets :" + std::to_string(created) + " created, " + std::to_string(replaced) + " replaced, " +
               std::to_string(left) + " left)";
    };
    const fs::path folder = InstrumentFolder(PresetPathFromUtf8(mErrors.rootFolder), mInstrumentId);
    const auto cancelled = [&]() { SetStatus("Convertion cancelled " + report(), StatusKind::Warning); };
    SetStatus("Converting to variation " + inVariation, StatusKind::Warning);
    const double step = list.empty() ? 0.0 : 1.0 / static_cast<double>(list.size());
    for (std::size_t item = 0; item < list.size(); ++item)
    {
        if (IsCancelRequested())
        {
            cancelled();
            return;
        }
        ReportItem(item);
        const PresetDataId& id = list[item];
        const fs::path path = PresetPathOf(GetBrowserController(), id);
        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
        {
            SetStatus("Error when loading preset " + PresetPathToUtf8(path) + ". " + report(), StatusKind::Error);
            return;
        }
        preset.mId.mVariation = index;
        preset.mId.mPack = inVariation;
        preset.mValues[entry->second.parameterName] = normalised;
        const fs::path target = preset.mId.GetFilePath(folder, preset.mId.mFactory);
        std::error_code error;
        const bool exists = fs::exists(target, error);
        // The preset already at the target is replaced only once the new one
        // is saved, so a failed save leaves it as it was. The save writes to
        // the Factory or User folder of the mode, which is not the target when
        // the preset's own flag differs: the one at the target is then deleted
        // (file and rows), else the bank would hold both, the old one counted
        // as replaced.
        std::string written;
        if (!SavePresetFromTask(preset, &written))
        {
            // A cancel that came while the save waited for the message thread
            // refused the save: the user asked for it, so it is no error.
            if (IsCancelRequested())
                cancelled();
            else
                SetStatus("Error when saving preset " + preset.mId.mName + ". " + report(), StatusKind::Error);
            return;
        }
        const std::string targetText = PresetPathToGenericUtf8(target);
        if (exists && written != targetText)
            DeletePresetFile(targetText);
        ++(exists ? replaced : created);
        SetProgress(GetProgress() + step);
    }
    SetStatus("Convert to Variation" + inVariation + ": OK " + report(), StatusKind::Success);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
