// The import tasks of the sound-design window: an exported bank as the
// instrument's Default template or as factory presets of a pack (samples
// checked against the development tree), and a comments file written into
// preset files. Every write goes through a temporary file renamed over the
// old one, and only inside the presets root.
#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "SoundDesignManager/SDCommentsFile.h"
#include "SoundDesignManager/SDSampleChecks.h"
#include "SoundDesignManager/SDUtilities.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;
constexpr const char* kOpenError = "Error when trying to open file";

std::string JoinNames(const std::vector<std::string>& inNames)
{
    std::string joined;
    for (const std::string& name : inNames)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}
} // namespace

// -- Controller tasks ------------------------------------------------------------------------------

bool SoundDesignerModeController::ReadImportBank(std::vector<PresetData>& outPresets,
                                                 std::vector<std::string>& outRefused)
{
    outPresets.clear();
    outRefused.clear();
    bool read = false;
    // The database update and the preset manager's hook run while the UI waits.
    const bool ran = WithMessageThreadLock([this, &outPresets, &outRefused, &read]() {
        std::vector<PresetDataId> notWritten;
        std::vector<RefusedBankEntry> refusedEntries;
        std::vector<std::string> refusedFiles;
        PresetBankFolders folders = PresetBankFolders::Default();
        folders.presetsRoot = PresetPathFromUtf8(mErrors.rootFolder);
        // The bank's own files (samples) go where the preset manager places
        // them: left in the archive, they were lost to the imported presets,
        // which then named samples that exist nowhere on disk and played
        // without them.
        read = mPresetManager != nullptr
                   ? mPresetManager->ImportBank(PresetPathFromUtf8(mImportFile), outPresets, notWritten, folders,
                                                &refusedEntries, &refusedFiles)
                   : Import(PresetPathFromUtf8(mImportFile), outPresets, notWritten, ImportFilesCallback(), folders,
                            &refusedEntries, &refusedFiles);
        for (const RefusedBankEntry& entry : refusedEntries)
            outRefused.push_back(entry.mEntry);
        outRefused.insert(outRefused.end(), refusedFiles.begin(), refusedFiles.end());
        // Entries refused one by one (a name leading elsewhere, a damaged
        // preset) and files not written are named in the status; the others
        // are imported. Ending the task at the first refused entry would
        // throw the bank's other presets away with "Error when trying to open
        // file", though the file opened: the user would look for a broken
        // bank and never learn which entry was refused.
        read = read || (!outRefused.empty() && !outPresets.empty());
        for (const PresetDataId& id : notWritten)
            outRefused.push_back(id.mName);
        if (read && mPresetManager != nullptr)
        {
            // The database gets the presets as read; the import changes its own copies.
            std::vector<PresetData> copies = outPresets;
            mPresetManager->AddPresetsToDataBase(copies, true);
        }
        return true;
    });
    return ran && read;
}

void SoundDesignerModeController::ImportAsDefault()
{
    SetStatus("Importing as default bank " + mImportBank, StatusKind::Progress);
    std::vector<PresetData> presets;
    std::vector<std::string> refused;
    if (!ReadImportBank(presets, refused))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    if (presets.size() != 1)
    {
        SetStatus("Should have only one preset", StatusKind::Error);
        return;
    }
    // A refused entry is a second preset the bank holds (damaged, or named to
    // lead elsewhere) or a sample file of the preset left unwritten: a Default
    // made then would come from a bank of several presets, or name samples
    // that exist nowhere and play without them. The old Default stays, and
    // the status names what was refused.
    if (!refused.empty())
    {
        SetStatus("Could not import the presets " + JoinNames(refused), StatusKind::Error);
        return;
    }
    PresetData& preset = presets.front();
    PresetDataId& id = preset.mId;
    id.mFactory = true;
    id.mFavorite = false;
    id.mName = "Default";
    id.mPack = "Factory";
    id.mType = "Template";
    id.mSubtype.clear();
    id.mCharacteristics.clear();
    id.mLegacyCharacteristics.clear();
    id.mMetadata.erase("Characteristics");
    const fs::path path =
        id.GetFilePath(InstrumentFolder(PresetPathFromUtf8(mErrors.rootFolder), id.mInstrumentId), true);
    // Written beside the old Default and renamed over it: a failed write keeps it.
    if (PresetData::WritePresetFile(path, preset))
        SetStatus("Successfully imported as Default preset", StatusKind::Success);
    else
        SetStatus("Cannot write Default preset", StatusKind::Error);
}

void SoundDesignerModeController::ImportAsFactory()
{
    SetStatus("Importing as factory bank " + mImportBank, StatusKind::Progress);
    // The pack becomes a folder name of every preset written: a ".." or a
    // separator in it would write the presets outside the factory folder,
    // over whatever files lie where the name points.
    if (!IsAcceptedPresetName(mImportBank))
    {
        SetStatus("Invalid pack name " + mImportBank, StatusKind::Error);
        return;
    }
    std::vector<PresetData> presets;
    std::vector<std::string> refused;
    if (!ReadImportBank(presets, refused))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    const SampleCheckFolders folders = mSampleCheckFolders ? *mSampleCheckFolders : SampleCheckFolders::Default();
    const fs::path root = PresetPathFromUtf8(mErrors.rootFolder);
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    bool samplesMissing = false;
    std::vector<std::string> notWritten;
    for (std::size_t index = 0; index < presets.size(); ++index)
    {
        if (mItemHook)
            mItemHook(index);
        PresetData& preset = presets[index];
        const std::string name = preset.mId.mName;
        // Names from the archive become file names: one that could lead
        // elsewhere, or that the system refuses, is not written.
        if (!IsAcceptedPresetName(name))
        {
            CLog::Write("preset", kLogError, "[SoundDesign] import as factory: refused the preset name ", name);
            refused.push_back(name);
        }
        else
        {
            bool changed = false;
            if (preset.mId.mInstrumentId == 60)
            {
                for (std::uint32_t slot = 1; slot <= 2; ++slot)
                {
                    PresetData single = preset;
                    if (!single.ConvertMeridoxSlotToPluginSingle(slot, false))
                    {
                        SetStatus("Invalid Slot " + std::to_string(slot) + "  for preset " + name, StatusKind::Error);
                        return;
                    }
                    if (!CheckFactorySamples(single, changed, folders).empty())
                        samplesMissing = true;
                    if (changed)
                        preset.ReplaceMeridoxSlotWithPluginSingle(single, slot);
                }
            }
            else if (!CheckFactorySamples(preset, changed, folders).empty())
                samplesMissing = true;
            preset.mId.mFactory = true;
            preset.mId.mFavorite = false;
            preset.mId.mPack = mImportBank;
            const fs::path path = preset.mId.GetFilePath(InstrumentFolder(root, preset.mId.mInstrumentId), true);
            if (!PresetData::WritePresetFile(path, preset))
                notWritten.push_back(name);
        }
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            SetStatus("Import cancelled", StatusKind::Warning);
            return;
        }
        SetProgress(GetProgress() + step);
    }
    // A preset that could not be written is said: the green "Successfully
    // imported" would report a failed import as done, with that preset
    // missing from the factory bank.
    if (!notWritten.empty())
        SetStatus("Cannot write the presets " + JoinNames(notWritten), StatusKind::Error);
    else if (!refused.empty())
        SetStatus("Could not import the presets " + JoinNames(refused), StatusKind::Error);
    else if (samplesMissing)
        SetStatus("Samples not found in imported presets, please check the logs", StatusKind::Warning);
    else
        SetStatus("Successfully imported as Factory", StatusKind::Success);
}

void SoundDesignerModeController::ImportComments()
{
    SetStatus("Importing comments into presets", StatusKind::Progress);
    const fs::path file = PresetPathFromUtf8(mImportFile);
    std::error_code error;
    if (mImportFile.empty() || !fs::is_regular_file(file, error))
    {
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    // Read whole into memory: a file of gigabytes chosen by mistake would
    // exhaust the memory and end the host.
    if (const std::string limit = CheckFileSizeLimit(file, kMaxStateBytes); !limit.empty())
    {
        CLog::Write("preset", kLogError, "[SoundDesign] comments file ", mImportFile, ": ", limit);
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    // A file that cannot be opened or read to its end is an error: read as no
    // lines, it would end with the success status and not one comment written.
    std::string why;
    const std::optional<std::string> text = ReadRegularFile(file, kMaxStateBytes, why);
    if (!text)
    {
        CLog::Write("preset", kLogError, "[SoundDesign] comments file ", mImportFile, ": ", why);
        SetStatus(kOpenError, StatusKind::Error);
        return;
    }
    const fs::path root = PresetPathFromUtf8(mErrors.rootFolder);
    for (const std::string& line : SplitCommentFileLines(*text))
    {
        if (IsCancelRequested())
            return;
        const std::optional<CommentLine> parts = SplitCommentLine(line);
        if (!parts)
        {
            SetStatus("Bad formatted: " + line, StatusKind::Error);
            return;
        }
        // A path that leads out of the presets root is not read, let alone
        // written; a bank folder the user linked in is followed, as a save is.
        const std::optional<fs::path> path = ResolveLexicallyInsideRoot(root, parts->mPath);
        PresetData preset;
        if (!path || !PresetData::ReadPresetFile(*path, preset, PresetData::kReadUpgrade))
        {
            SetStatus("Cannot load preset " + line, StatusKind::Error);
            return;
        }
        preset.mId.mComment = parts->mComment;
        if (!PresetData::WritePresetFile(*path, preset))
        {
            SetStatus("Cannot write comment for " + line, StatusKind::Error);
            return;
        }
    }
    SetStatus("Successfully import comments into presets", StatusKind::Success);
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
