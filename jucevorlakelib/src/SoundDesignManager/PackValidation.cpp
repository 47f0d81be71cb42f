// The validation task: every preset of the working set read once and run
// through the preset checks, its findings collected in the two tables.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SoundDesignChecks.h"
#include "SoundDesignManager/SoundDesignerModeController.h"

#include <algorithm>
#include <mutex>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
constexpr std::int32_t kNewestReadableArchive = 7;
constexpr const char* kNewArchiveText =
    ". This file will not be readbale into released Brovia6 Meridox3 version. You should convert the bank by "
    "calling Export To Brovia6 Format from the menu and then revalidate your pack";
} // namespace

void CheckNameSpelling(FindingTable& ioWarnings, const PresetData& inPreset, IPresetSpellingDictionary& ioSpeller)
{
    std::istringstream words(inPreset.mId.mName);
    std::string word;
    while (words >> word)
        for (const std::string& token : SpellingTokensOfWord(word))
        {
            // Numbers and model names ("M7", "303") are not words.
            if (token.empty() || std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            if (!ioSpeller.IsCorrect(token))
                ioWarnings.AddResult(45, inPreset.mId.mName + ": " + token, inPreset);
        }
}

void CheckModWheel(FindingTable& ioErrors, FindingTable& /*ioWarnings*/, const PresetData& inPreset)
{
    if (inPreset.mId.mIsInitPreset == 1)
        return;
    const auto it = inPreset.mValues.find("VST3_CtrlModWheel");
    if (it != inPreset.mValues.end() && it->second > 0.5f)
        ioErrors.AddResult(17, "Mod Wheel activated " + GetPresetFileLabel(inPreset), inPreset);
}

void SoundDesignerModeController::ValidatePack()
{
    SetStatus("Validating Pack " + mSelectedPack, StatusKind::Warning);
    {
        std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
        mErrors.entries.clear();
        mWarnings.entries.clear();
    }
    // A library that could not be read is said with its path: left at
    // "Validating Pack", the user had no sign that nothing was checked.
    const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingChecked);
    if (!task || task->empty())
        return;
    const std::vector<PresetDataId>& presets = *task;

    const double step = 0.75 / static_cast<double>(presets.size());
    const std::vector<std::string> packs{mSelectedPack};
    bool cancelled = false;
    for (std::size_t index = 0; index < presets.size(); ++index)
    {
        if (mItemHook)
            mItemHook(index);
        if (IsCancelRequested())
        {
            cancelled = true;
            break;
        }
        std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
        const PresetDataId& id = presets[index];
        PresetBrowserController& browser = GetBrowserController();
        PresetBrowserModel* model = browser.GetUsableModel();
        const std::string path = model != nullptr ? model->GetPresetFilePath(id, true) : std::string();
        const PresetData identity(id);
        const std::string shortName = GetPresetFileLabel(identity);

        PresetData preset;
        if (path.empty() || !PresetData::ReadPresetFile(PresetPathFromUtf8(path), preset, PresetData::kReadUpgrade))
        {
            mErrors.AddResult(43, shortName, identity);
            SetStatus("Can't read " + shortName, StatusKind::Error);
            continue;
        }
        const std::int32_t version = GetPresetFileVersion(mErrors, PresetPathFromUtf8(path));
        if (version > kNewestReadableArchive)
            mErrors.AddResult(
                37, PresetPathToGenericUtf8(preset.mId.GetFilePath({}, preset.mId.mFactory)) + kNewArchiveText, preset);
        const auto instrument = static_cast<std::uint32_t>(preset.mId.mInstrumentId);
        ValidatePresetFile(mErrors, mWarnings, preset, GetSubtypesByType(instrument), GetCharacteristics(instrument),
                           packs);
        // The file name the preset's own name gives, not the one on disk: a
        // file renamed outside the plug-in does not hide a name that cannot
        // be a file name.
        CheckPresetNameLengths(preset, mErrors,
                               PresetPathToUtf8(PresetPathFromUtf8(GetPresetFileLabel(preset)).filename()));
        if (mSpeller)
        {
            mWarnings.CheckCommentSpelling(preset, *mSpeller);
            CheckNameSpelling(mWarnings, preset, *mSpeller);
        }
        // The instrument's own guideline rules (this product's: macros that
        // kept their default names) report into the warnings.
        mErrors.RunInstrumentRules(mWarnings, preset);
        CheckModWheel(mErrors, mWarnings, preset);
        CheckProductRules(mErrors, mWarnings, preset);
        mProgress.store(mProgress.load() + step);
    }
    mProgress.store(1.0);
    if (cancelled)
    {
        SetStatus("Validation cancelled", StatusKind::Warning);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
    if (!mErrors.IsEmpty() || !mWarnings.IsEmpty())
        SetStatus(mSelectedPack + " is not valid", StatusKind::Warning);
    else
        SetStatus(mSelectedPack + " is valid !", StatusKind::Success);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
