// Saving: the checks a preset passes before it is saved, the write of its file
// and its row in the preset database, the import of a bank with unique bank
// and preset names and its bank image, the collection of presets for a bank
// export, and the id the save popup prepares.
#include "Preset/IPresetManager.h"

#include "Preset/BankLock.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetSaveAsHelper.h"
#include "Preset/PresetTaxonomy.h"
#include "Preset/PresetValidation.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib
{

namespace
{

constexpr const char* kCategory = "preset";
constexpr std::size_t kUniqueBankNameLength = 24;
// Where a user's own copies of factory presets go, as Save As offers.
constexpr const char* kUserBankName = "User";
// Far beyond any real collision count; keeps a broken database from looping forever.
constexpr std::uint32_t kMaxUniqueNameAttempts = 100000;
// The longest file (and folder) name, in bytes: a longer preset or bank name has no file.
constexpr std::size_t kMaxNameBytes = 255;

std::string ToLowerAscii(std::string inText)
{
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return inText;
}

// The text before a trailing "_" + digits, else the whole text.
std::string UniqueNameBase(const std::string& inName)
{
    const std::size_t underscore = inName.rfind('_');
    if (underscore == std::string::npos || underscore + 1 == inName.size())
        return inName;
    const bool digits = std::all_of(inName.begin() + static_cast<std::ptrdiff_t>(underscore) + 1, inName.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    return digits ? inName.substr(0, underscore) : inName;
}

// The number each base name's search last ended at, for the whole of one import.
using UniqueNameCounters = std::unordered_map<std::string, std::uint32_t>;

void MakeUniqueName(std::string& ioName, const std::function<bool(const std::string&)>& inExists,
                    std::size_t inLengthLimit, UniqueNameCounters* ioCounters = nullptr)
{
    if (!inExists(ioName))
        return;
    const std::string base = UniqueNameBase(ioName);
    // An import of many presets of one name goes on from the number the last
    // one of that base took: every number below it was taken then, and asking
    // the database again from 1 for each preset made such an import grow with
    // the square of its size (minutes of a blocked message thread).
    std::uint32_t first = 1;
    if (ioCounters != nullptr)
        if (const auto found = ioCounters->find(base); found != ioCounters->end())
            first = found->second;
    std::string candidate;
    for (std::uint32_t n = first;; ++n)
    {
        if (n - first > kMaxUniqueNameAttempts)
        {
            CLog::Write(kCategory, kLogError, "No unique name found for ", ioName);
            return;
        }
        const std::string suffix = "_" + std::to_string(n);
        const std::string cut =
            inLengthLimit > suffix.size() ? CutPresetText(base, inLengthLimit - suffix.size()) : std::string();
        candidate = cut + suffix;
        if (!inExists(candidate))
        {
            if (ioCounters != nullptr)
                (*ioCounters)[base] = n;
            break;
        }
    }
    ioName = candidate;
}

// Why a bank or preset name cannot be saved, or empty: the names become a
// folder and a file name.
std::string NameRefusal(const char* inKind, const std::string& inName)
{
    if (const std::int32_t code = CheckPresetNameValidity(inName); code != 0)
        return GetNameValidityMessage(inKind, code);
    // Longer than a file name can be: the save could only fail, and say nothing useful.
    if (inName.size() > kMaxNameBytes)
        return std::string("This ") + inKind + " name is too long (at most " + std::to_string(kMaxNameBytes) +
               " bytes).";
    return {};
}

std::string GenericPathText(const std::filesystem::path& inPath)
{
    return PresetPathToGenericUtf8(inPath);
}

// Moves a file over another; a rename that cannot cross file systems becomes a copy.
void MoveFileReplacing(const std::filesystem::path& inSource, const std::filesystem::path& inTarget)
{
    std::error_code error;
    std::filesystem::rename(inSource, inTarget, error);
    if (!error)
        return;
    std::filesystem::copy_file(inSource, inTarget, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(inSource);
}

} // namespace

// -- Checks ------------------------------------------------------------------------------------

namespace
{
IPresetManager::SaveCheckResult Refuse(std::string inTitle, std::string inMessage)
{
    return IPresetManager::SaveCheckResult{false, std::move(inTitle), std::move(inMessage)};
}
} // namespace

IPresetManager::SaveCheckResult IPresetManager::CheckPresetBeforeSave(const PresetDataId& inId)
{
    // In this order: an empty name, author, bank or type, then the names' own
    // rules (the name and bank ones are CheckPresetNamesBeforeSave's).
    if (!inId.mName.empty() && inId.mSoundDesigner.empty())
        return Refuse("Missing information", "Author's name is mandatory");
    if (!inId.mName.empty() && !inId.mPack.empty() && inId.mType.empty())
        return Refuse("Missing information", "Type's name is mandatory");
    return CheckPresetNamesBeforeSave(inId);
}

IPresetManager::SaveCheckResult IPresetManager::CheckPresetNamesBeforeSave(const PresetDataId& inId)
{
    if (inId.mName.empty())
        return Refuse("Missing information", "Preset's name is mandatory");
    if (inId.mPack.empty())
        return Refuse("Missing information", "Bank's name is mandatory");
    if (!IsSoundDesignMode() && ToLowerAscii(inId.mPack) == "factory")
        return Refuse("Reserved bank name", inId.mPack + " is a reserved bank name");
    if (std::string bank = NameRefusal("bank", inId.mPack); !bank.empty())
        return Refuse("Action canceled", std::move(bank));
    if (std::string name = NameRefusal("preset", inId.mName); !name.empty())
        return Refuse("Action canceled", std::move(name));
    return SaveCheckResult{};
}

bool IPresetManager::PresetFileExists(const PresetDataId& inId)
{
    const std::filesystem::path folder =
        GetPresetFilesFolder() /
        PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inId.mInstrumentId), true));
    std::error_code error;
    return std::filesystem::exists(inId.GetFilePath(folder, inId.mFactory), error);
}

std::filesystem::path IPresetManager::GetSaveFolder(std::int32_t inInstrumentId) const
{
    // The instrument folder base is relative to the folder of the preset files.
    std::filesystem::path base = mInstrumentFolderBase;
    if (base.is_relative())
        base = GetPresetFilesFolder() / base;
    return (base / PresetPathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inInstrumentId), true)))
        .lexically_normal();
}

// -- Saving ------------------------------------------------------------------------------------

bool IPresetManager::SavePreset(const PresetData& inPreset, std::uint32_t inPart, bool inMakeCurrent)
{
    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    wrapper.SelectCaptureContext(inPreset, inPart, 0);
    PresetData saved = wrapper.GetPresetData(inPart);
    saved.mId = inPreset.mId;
    if (!IsSoundDesignMode())
        saved.mId.mArtist.clear();
    saved.mSlotIds = inPreset.mSlotIds;
    saved.mSlotPartIds = inPreset.mSlotPartIds;

    const SaveFileResult result = SavePresetFileAndUpdatePresetList(saved, inPart, false, inMakeCurrent);
    if (!result.mOk)
        return false;
    if (inMakeCurrent)
    {
        const PresetDataId& current = mCurrentPreset.mId;
        const bool otherPreset = saved.mId.mName != current.mName || saved.mId.mPack != current.mPack ||
                                 saved.mId.mInstrumentId != current.mInstrumentId;
        if (otherPreset)
            BeginPresetChange(false);
        // The current preset is the one just written, whose factory flag the
        // write set by the mode: with the caller's flag, a user copy of a
        // factory preset would pass for the factory one.
        saved.mId.mFactory = IsSoundDesignMode();
        SetCurrentPreset(saved, PresetPathFromUtf8(result.mPath), inPart);
        if (otherPreset)
            EndPresetChange();
    }
    return true;
}

IPresetManager::SaveFileResult IPresetManager::SavePresetFileAndUpdatePresetList(const PresetData& inPreset,
                                                                                 std::uint32_t inPart,
                                                                                 bool inKeepVersions, bool inRefresh)
{
    PresetData copy = inPreset;
    copy.mId.mFactory = IsSoundDesignMode();
    copy.ConvertMeridoxSlotToPluginSingle(inPart, false);
    copy.ApplyInstrumentTable();
    if (IsMultiCapableInstrument(copy.mId.mInstrumentId))
        copy.RefreshPartInstruments();
    if (!inKeepVersions)
        GetPresetParamWrapper().UpdatePresetVersions(copy);

    bool written = false;
    std::filesystem::path path;
    std::string reason;
    // The bank's lock from the write of the file to the commit of its row: a
    // rename of the bank (in this instance or another) comes before both or
    // after both, never between them.
    std::optional<BankLock> bankLock;
    if (copy.mId.mPlaylistPreset != 0)
    {
        const std::string target = mPresetDatabase != nullptr ? mPresetDatabase->GetCurrentPlaylistEntryPath() : "";
        written = copy.SaveToFileFromFullPath(target, &reason);
        path = PresetPathFromUtf8(target);
    }
    else if (PresetPathComponent(copy.mId.mName) != copy.mId.mName ||
             PresetPathComponent(copy.mId.mPack) != copy.mId.mPack)
    {
        // "a/b" would be written to the file of the preset "a_b" (and ".." to
        // that of "__"): that preset would be lost under another's name.
        reason = "the file name " + PresetPathComponent(copy.mId.mPack) + "/" + PresetPathComponent(copy.mId.mName) +
                 " is another preset's";
    }
    else
    {
        if (mPresetDatabase != nullptr && (mImportLock == nullptr || !mImportLock->Covers(copy.mId.mPack)))
        {
            bankLock.emplace(mPresetDatabase->GetDatabaseFilePath(), std::vector<std::string>{copy.mId.mPack});
            reason = bankLock->GetRefusal();
        }
        if (reason.empty())
        {
            const std::filesystem::path folder = GetSaveFolder(copy.mId.mInstrumentId);
            written = copy.SaveToFile(PresetPathToUtf8(folder), &reason);
            path = copy.mId.GetFilePath(folder, copy.mId.mFactory);
        }
    }
    if (!written)
    {
        CLog::Write(kCategory, kLogError, "could not save to file ", copy.mId.GetDebugDescription());
        CLog::Write(kCategory, kLogError, "  reason: ", reason);
        mLastSaveError = reason;
        SaveFileResult failed;
        failed.mError = std::move(reason);
        return failed;
    }
    mLastSaveError.clear();

    if (mPresetDatabase != nullptr)
    {
        // Each preset's row in its own transaction, also during an import: a
        // process killed in the middle of a bank would otherwise leave the
        // presets already written on disk without their rows, and the user
        // would not find them in the browser.
        mPresetDatabase->AddPresetToDatabase(copy.mId, path, 0, true);
        bankLock.reset();
        if (!mSkipRefresh)
        {
            mPresetDatabase->UpdateSmartFilledControllers(false);
            mPresetDatabase->RefreshPresetList(inRefresh, false);
        }
    }
    mSkipRefresh = false;
    return SaveFileResult{true, GenericPathText(path), {}};
}

// -- Import ------------------------------------------------------------------------------------

void IPresetManager::MakeUniqueBankName(std::string& ioName)
{
    if (mPresetDatabase == nullptr)
        return;
    MakeUniqueName(
        ioName, [this](const std::string& inName) { return mPresetDatabase->PackExists(inName); },
        kUniqueBankNameLength);
}

void IPresetManager::MakeUniquePresetName(std::string& ioName)
{
    if (mPresetDatabase == nullptr)
        return;
    MakeUniqueName(
        ioName, [this](const std::string& inName) { return mPresetDatabase->PresetNameExists(inName); },
        std::string::npos);
}

std::vector<IPresetManager::ImportRefusal> IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& ioPresets,
                                                                                bool inKeepVersions)
{
    std::vector<ImportRefusal> refused;
    if (ioPresets.empty())
        return refused;
    std::string bank = ioPresets.front().mId.mPack;
    // An exported factory preset keeps its factory bank's name. Imported, it
    // is the user's own: a bank named like the factory's ("Factory",
    // "Factory_1") would pass it off as a factory preset.
    const PresetStringList& factoryBanks =
        GetFactoryPacks(static_cast<std::uint32_t>(std::max(ioPresets.front().mId.mInstrumentId, 0)));
    if (!IsSoundDesignMode() && std::find(factoryBanks.begin(), factoryBanks.end(), bank) != factoryBanks.end())
        bank = kUserBankName;
    if (mPresetDatabase != nullptr)
    {
        for (const PresetData& preset : ioPresets)
        {
            PresetDataId probe = preset.mId;
            probe.mPack = bank;
            if (mPresetDatabase->PresetExistsInBank(probe, false))
            {
                MakeUniqueBankName(bank);
                break;
            }
        }
    }
    // A file already at the path an imported preset's save writes, listed or not
    // (put there since the last scan, unreadable, a link), is the user's: the
    // preset takes the next free name rather than replace it. (A folder there
    // makes the save fail on its own.)
    const auto fileTaken = [this](const PresetDataId& inId) {
        std::error_code error;
        const std::filesystem::file_type type =
            std::filesystem::symlink_status(inId.GetFilePath(GetSaveFolder(inId.mInstrumentId), IsSoundDesignMode()),
                                            error)
                .type();
        return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::directory;
    };
    // Names from an archive never lead out of their folders.
    const std::string bankRefusal = NameRefusal("bank", bank);

    // The image of the imported bank waits under a fixed name until the bank's name is known.
    try
    {
        const std::filesystem::path folder =
            mPackImagesFolder.empty() ? PresetPathFromUtf8(GetPackImagesFolder()) : mPackImagesFolder;
        const std::filesystem::path waiting = folder / PresetPathFromUtf8(mBankImageName);
        // A bank refused below gets no image either.
        if (std::filesystem::exists(waiting) && bankRefusal.empty())
            MoveFileReplacing(waiting, folder / PresetPathFromUtf8(PresetPathComponent(bank) + ".png"));
    }
    catch (const std::exception& failure)
    {
        CLog::Write(kCategory, kLogError, bank, ".png ", failure.what());
    }

    // The bank's lock for the whole import, until its last row is committed: a
    // rename of the bank comes before or after all of it.
    std::optional<BankLock> lock;
    if (mPresetDatabase != nullptr && bankRefusal.empty())
        lock.emplace(mPresetDatabase->GetDatabaseFilePath(), std::vector<std::string>{bank});
    const std::string lockRefusal = lock ? lock->GetRefusal() : std::string();
    const juce::ScopedValueSetter<const BankLock*> held(mImportLock, lock && lockRefusal.empty() ? &*lock : nullptr,
                                                        nullptr);
    UniqueNameCounters counters;
    const auto importOne = [&](std::size_t index) {
        PresetData& preset = ioPresets[index];
        preset.mId.mPack = bank;
        const std::string refusal = !bankRefusal.empty()   ? bankRefusal
                                    : !lockRefusal.empty() ? lockRefusal
                                                           : NameRefusal("preset", preset.mId.mName);
        if (!refusal.empty())
        {
            CLog::Write(kCategory, kLogError, "Import : ", refusal, " ", preset.mId.GetDebugDescription());
            refused.push_back(ImportRefusal{index, preset.mId, refusal});
            return;
        }
        if (mPresetDatabase != nullptr && mPresetDatabase->PresetExistsInBank(preset.mId, true))
            MakeUniqueName(
                preset.mId.mName,
                [this](const std::string& inName) { return mPresetDatabase->PresetNameExists(inName); },
                std::string::npos, &counters);
        preset.mId.mFactory = false;
        if (fileTaken(preset.mId))
            MakeUniqueName(
                preset.mId.mName,
                [this, &preset, &fileTaken](const std::string& inName) {
                    PresetDataId probe = preset.mId;
                    probe.mName = inName;
                    return (mPresetDatabase != nullptr && mPresetDatabase->PresetNameExists(inName)) ||
                           fileTaken(probe);
                },
                std::string::npos, &counters);
        mSkipRefresh = true;
        if (const SaveFileResult saved = SavePresetFileAndUpdatePresetList(preset, 0, inKeepVersions, false);
            !saved.mOk)
        {
            CLog::Write(kCategory, kLogError, "Import : could not save to file ", preset.mId.GetDebugDescription());
            refused.push_back(ImportRefusal{index, preset.mId, "could not save to file: " + saved.mError});
        }
    };
    for (std::size_t index = 0; index < ioPresets.size(); ++index)
        importOne(index);
    mSkipRefresh = false;
    if (mPresetDatabase != nullptr)
        mPresetDatabase->UpdateSmartFilledControllers(true);
    return refused;
}

// -- Export ------------------------------------------------------------------------------------

std::pair<bool, std::string> IPresetManager::AddPresetFilesToExport(const std::filesystem::path& inZipPath,
                                                                    std::vector<PresetData>& ioPresets)
{
    if (mPresetParamWrapper)
    {
        mPresetParamWrapper->SelectCaptureContext(mCurrentPreset, 0, 0);
        const auto current = std::find_if(ioPresets.begin(), ioPresets.end(), [this](const PresetData& inPreset) {
            return inPreset.mId.mPack == mCurrentPreset.mId.mPack && inPreset.mId.mName == mCurrentPreset.mId.mName;
        });
        if (current != ioPresets.end())
            *current = mPresetParamWrapper->GetPresetData(0);
    }
    return Export(inZipPath, ioPresets, [this](PresetData& inPreset, std::vector<FileToExport>& ioFiles) {
        ExportFileList files;
        CollectPresetFiles(inPreset, files, 0);
        for (ExportFile& file : files)
            ioFiles.push_back(FileToExport{std::move(file.source), std::move(file.destination), {}});
    });
}

IPresetManager::ReadForExportResult IPresetManager::ReadPresetForExport(const PresetDataId& inId)
{
    ReadForExportResult result;
    if (mPresetDatabase == nullptr)
        return result;
    std::filesystem::path path;
    mPresetDatabase->GetPresetFilePath(path, inId, true);
    if (path.empty())
        return result;
    result.mValid =
        PresetData::ReadPresetFile(path, result.mPreset, PresetData::kReadCheckFileSystem | PresetData::kReadUpgrade);
    return result;
}

// -- Save as -------------------------------------------------------------------------------------

PresetDataId PresetSaveAsHelper::MakeIdToSave(const PresetDataId& inSource, bool inSoundDesign)
{
    PresetDataId id = inSource;
    id.mPlaylistPreset = 0;
    id.mSaveTime = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    if (inSoundDesign)
    {
        CLog::Write(kCategory, kLogNotice, "Sound Design Mode : save into Factory");
        id.mFactory = true;
        return id;
    }
    id.mFactory = false;
    if (inSource.mFactory)
    {
        id.mOriginalFactory = true;
        id.mOriginalPackName = inSource.mPack;
        id.mOriginalPresetName = inSource.mName;
    }
    return id;
}

PresetDataId PresetSaveAsHelper::MakeIdToSave()
{
    return MakeIdToSave(mId, mPresetManager != nullptr && mPresetManager->IsSoundDesignMode());
}

} // namespace Vorlake::JuceVorlakeLib
