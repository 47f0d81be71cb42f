// The In-App bundle of a pack: a dated folder in "<pack>_InApp" of the export
// folder holding the preset files by instrument slug, their samples, the pack
// as a bank and the recommendation data; then, when that step succeeds, a zip
// of the bundle beside it.
//
// Every name taken from a pack or a preset is made one entry of its folder
// first, every file is copied or written through a temporary name, and a
// filesystem failure ends the task with an Error status instead of escaping.
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SDExportBundle.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>
#include <Poco/Zip/ZipCommon.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

constexpr std::int32_t kMultiInstrumentId = 60;
constexpr const char* kDefaultBankExtension = "kyvbank";

std::string SlugOf(std::int32_t inId)
{
    return std::string(
        InstrumentCatalog::GetEntry(inId < 0 ? kInstrumentCount : static_cast<std::uint32_t>(inId)).slug);
}

std::string FullNameOf(std::int32_t inId)
{
    return inId >= 0 ? InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(inId), true) : std::string();
}

// Copies a file under a temporary name, then renames it into place; throws
// the filesystem's error.
void CopyThroughTemporary(const fs::path& inSource, const fs::path& inTarget)
{
    const std::optional<std::string> bytes = ReadDataFile(inSource, kMaxDataFileBytes, "gui");
    if (!bytes)
        throw fs::filesystem_error("cannot read", inSource, std::make_error_code(std::errc::io_error));
    if (!WriteFileAtomically(inTarget, *bytes))
        throw fs::filesystem_error("cannot write", inTarget, std::make_error_code(std::errc::io_error));
}

bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(inPath, error));
}

// "Factory/Pads/Warm" or "User/...": the finding text of a preset of the bundle.
std::string RelativeName(const PresetDataId& inId)
{
    return std::string(inId.mFactory ? "Factory" : "User") + "/" + inId.mPack + "/" + inId.mName;
}

std::string TextOf(const fs::path& inPath)
{
    return PresetPathToUtf8(inPath);
}
} // namespace

// Without an extension the bank would be named "<pack>.", a file the bank
// import's dialog never offers (it lists "*.kyvbank" and the browser's own
// extension), so the user could not bring back the bank just exported; an
// extension with a separator or ".." would put the bank outside the bundle.
std::string BankFileExtensionOf(const PresetBrowserController& inBrowser)
{
    std::string extension = inBrowser.mPresetExtension;
    while (!extension.empty() && (extension.front() == '.' || extension.front() == '*'))
        extension.erase(extension.begin());
    return extension.empty() || SafeExportComponent(extension) != extension ? kDefaultBankExtension : extension;
}

std::pair<bool, std::string> ZipBundleFolder(const fs::path& inFolder, const fs::path& inZip)
{
    try
    {
        {
            // Made in memory and written through the atomic writer.
            std::ostringstream out(std::ios::binary);
            Poco::Zip::Compress compress(out, true);
            std::vector<fs::path> entries;
            for (auto it = fs::recursive_directory_iterator(inFolder); it != fs::recursive_directory_iterator(); ++it)
                entries.push_back(it->path());
            std::sort(entries.begin(), entries.end());
            for (const fs::path& entry : entries)
            {
                const fs::path relative = entry.lexically_relative(inFolder);
                const std::string name = relative.generic_string();
                // Links are not followed, and no name may leave the bundle.
                const bool outside = relative.empty() || relative.is_absolute() || name == "." ||
                                     name.rfind("../", 0) == 0 || name == ".." ||
                                     name.find("/../") != std::string::npos;
                const fs::file_status status = fs::symlink_status(entry);
                if (outside || fs::is_symlink(status))
                    continue;
                if (fs::is_directory(status))
                    compress.addDirectory(Poco::Path(name + "/", Poco::Path::PATH_UNIX),
                                          Poco::DateTime(Poco::Timestamp()));
                else if (fs::is_regular_file(status))
                    compress.addFile(Poco::Path(entry.string()), Poco::Path(name, Poco::Path::PATH_UNIX),
                                     Poco::Zip::ZipCommon::CM_DEFLATE, Poco::Zip::ZipCommon::CL_NORMAL);
            }
            compress.close();
            if (!out || !WriteFileAtomically(inZip, out.view()))
                return {false, "cannot write " + TextOf(inZip)};
        }
        return {true, {}};
    }
    catch (const std::exception& e)
    {
        return {false, e.what()};
    }
}

void SoundDesignerModeController::ExportInApp()
{
    SetStatus("Exporting to In App", StatusKind::Warning);
    try
    {
        // Asked before the bundle's folders are made: a new bundle holding an
        // empty bank would stand for a bank that has presets.
        const std::optional<std::vector<PresetDataId>> task = PresetsForTask(kNothingExported);
        if (!task)
            return;
        const std::vector<PresetDataId>& presets = *task;
        const double share = presets.empty() ? 0.0 : 0.5 / static_cast<double>(presets.size());
        const fs::path folder = PresetPathFromUtf8(RefreshExportFolder());
        const std::string pack = SafeExportComponent(mSelectedPack);
        const fs::path root = folder / PresetPathFromUtf8(pack + "_InApp");
        fs::create_directory(root);
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        const fs::path bundle = root / InAppStamp(local);
        fs::create_directories(bundle);

        PresetBrowserController& browser = GetBrowserController();
        const auto addFinding = [this](const std::string& inMessage) {
            std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
            mErrors.AddFileResult(43, inMessage);
        };
        std::vector<PresetData> kept;
        for (std::size_t index = 0; index < presets.size(); ++index)
        {
            const PresetDataId& id = presets[index];
            ReportItem(index);
            if (IsCancelRequested())
                return;
            fs::path path;
            browser.GetPresetFilePath(path, id, true);
            PresetData preset;
            if (path.empty() || !PresetData::ReadPresetFile(path, preset, PresetData::kReadUpgrade))
            {
                addFinding(RelativeName(id));
                continue;
            }
            if (preset.mId.mInstrumentId == kMultiInstrumentId && preset.mId.mMode == PresetDataId::eMode_Single)
                preset.ConvertMeridoxSlotToPluginSingle(1, false);
            std::int32_t version = 0;
            {
                std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
                version = GetPresetFileVersion(mErrors, path);
            }
            if (version == 8 || version == 9)
            {
                // The file is brought to the current form in place; the
                // preset library reads it again on its next pass.
                if (!PresetData::WritePresetFile(path, preset))
                {
                    addFinding(RelativeName(id) + " - write failed");
                    continue;
                }
            }
            kept.push_back(preset);

            const fs::path presetFolder =
                bundle / "presets" / PresetPathFromUtf8(SafeExportComponent(SlugOf(preset.mId.mInstrumentId)));
            fs::create_directories(presetFolder);
            const fs::path presetCopy = presetFolder / PresetPathFromUtf8(SafeExportComponent(preset.mId.mName));
            if (!Exists(presetCopy))
                CopyThroughTemporary(path, presetCopy);

            IPresetManager::ExportFileList files;
            if (mPresetManager != nullptr)
            {
                PresetData listed = preset;
                mPresetManager->CollectPresetFiles(listed, files, 0);
            }
            for (const IPresetManager::ExportFile& file : files)
            {
                const fs::path& source = file.source;
                // The instrument whose sample folder holds the file; a file
                // of the user's own falls to the preset's instrument.
                const fs::path folder =
                    file.sampleFolder.has_filename() ? file.sampleFolder : file.sampleFolder.parent_path();
                const std::string owner = PresetPathToUtf8(folder.filename().stem());
                const std::uint32_t found = InstrumentCatalog::GetIndexFromFullName(owner);
                const std::int32_t instrument =
                    found != 0 ? static_cast<std::int32_t>(found) : preset.mId.mInstrumentId;
                const fs::path sampleFolder =
                    bundle / "samples" / PresetPathFromUtf8(SafeExportComponent(SlugOf(instrument)));
                fs::create_directories(sampleFolder);
                if (!Exists(source))
                {
                    SetProgress(1.0);
                    SetStatus("Error ! The sample " + TextOf(source) + " doesn't exist", StatusKind::Error);
                    return;
                }
                const fs::path name = PresetPathFromUtf8(SafeExportComponent(PresetPathToUtf8(source.filename())));
                if (!name.empty() && !Exists(sampleFolder / name))
                    CopyThroughTemporary(source, sampleFolder / name);
            }
            SetProgress(GetProgress() + share);
        }

        bool noErrors = false;
        {
            std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
            noErrors = mErrors.IsEmpty();
        }
        const std::string extension = BankFileExtensionOf(browser);
        SetStatus("Exporting to " + extension + "... (may take some time)", StatusKind::Warning);
        IPresetManager* manager = mPresetManager;
        const auto result =
            Export(bundle / PresetPathFromUtf8(pack + "." + extension), kept,
                   [manager](PresetData& ioPreset, std::vector<FileToExport>& ioFiles) {
                       if (manager == nullptr)
                           return;
                       IPresetManager::ExportFileList files;
                       manager->CollectPresetFiles(ioPreset, files, 0);
                       for (IPresetManager::ExportFile& file : files)
                           ioFiles.push_back(FileToExport{std::move(file.source), std::move(file.destination),
                                                          std::move(file.sampleFolder)});
                   });
        SetProgress(GetProgress() + 0.25);
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            SetStatus("...", StatusKind::Warning);
            return;
        }
        if (!GenerateRecommendationData(bundle, false, false, true, true))
        {
            SetStatus("Error - Recommendation generation failed", StatusKind::Error);
            return;
        }
        SetStatus("Compressing to zip... (may take some time)", StatusKind::Warning);
        SetProgress(0.8);
        fs::path zip = bundle;
        zip += ".zip";
        const auto zipped = ZipBundleFolder(bundle, zip);
        SetProgress(1.0);
        // The zip is the bundle that is handed on: one that could not be
        // written is no successful export, whatever the steps before it did.
        if (IsCancelRequested())
            SetStatus("Cancelling...", StatusKind::Warning);
        else if (noErrors && result.first && zipped.first)
            SetStatus("Successfully exported " + mSelectedPack + " to InApp", StatusKind::Success);
        else
            SetStatus("Error " + mSelectedPack + " : Check _CONVERSION_INVALID.txt", StatusKind::Error);
    }
    catch (const std::exception& e)
    {
        CLog::Write("common", kLogError, "[SoundDesign] In-App export failed: ", e.what());
        SetProgress(1.0);
        SetStatus(std::string("Error - ") + e.what(), StatusKind::Error);
    }
}

bool SoundDesignerModeController::GenerateRecommendationData(const fs::path& inTarget, bool inAllPresets,
                                                             bool inCheckMode, bool inWriteDataset,
                                                             bool inReportFailure)
{
    std::vector<PresetDataId> presets;
    mPresetListFailed = false;
    if (inAllPresets)
    {
        const bool effect =
            mInstrumentId >= 0 &&
            InstrumentCatalog::GetCategory(static_cast<std::uint32_t>(mInstrumentId)) == InstrumentCategory::Effects;
        if (!effect)
            presets = GetAllPresets();
    }
    else if (!mUseResultList && !mSelectedPack.empty())
        presets = GetSelectedPresets();
    // Unread presets are not "OK": the check would pass a bank it never saw.
    if (RefuseFailedPresetList(kNothingExported))
        return false;
    const std::size_t n = presets.size();
    std::string list;
    std::size_t done = 0;
    std::optional<std::string> cancelled;
    for (std::size_t counter = 1; counter <= n; ++counter)
    {
        const PresetDataId& id = presets[counter - 1];
        ReportItem(counter - 1);
        if (IsCancelRequested())
        {
            SetProgress(1.0);
            cancelled = "Generation cancelled, done " + std::to_string(done) + "/" + std::to_string(n);
            break;
        }
        SetProgress(static_cast<double>(counter) / static_cast<double>(n));
        SetStatus("Generating " + id.mPack + "/" + id.mName + " - " + std::to_string(counter) + " / " +
                      std::to_string(n),
                  StatusKind::Warning);
        std::string relative = PresetPathToGenericUtf8(id.GetJsonPath());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        list += id.mPack + "/" + id.mName + " - " + FullNameOf(id.mInstrumentId) + " - Path : " + relative + "\n";
        ++done;
    }

    // The folder is the caller's: without it nothing is written.
    const fs::path folder = inTarget / "recommendation";
    std::error_code error;
    if (fs::is_directory(folder, error))
    {
        if (inWriteDataset && !WriteFileAtomically(folder / "dataset_mfcc.json", nlohmann::json(nullptr).dump(4)))
            CLog::Write("common", kLogError, "[SoundDesign] could not write ", TextOf(folder / "dataset_mfcc.json"));
        const std::string name =
            SafeExportComponent(mSelectedPack) + (inCheckMode ? "_CHECKED" : "_GENERATED") + ".txt";
        if (done > 0 && !WriteFileAtomically(folder / PresetPathFromUtf8(name), list))
            CLog::Write("common", kLogError, "[SoundDesign] could not write ", TextOf(folder / name));
    }

    if (cancelled)
        SetStatus(*cancelled, StatusKind::Warning);
    else if (inCheckMode)
    {
        if (done == 0)
            SetStatus("OK", StatusKind::Success);
        else
            SetStatus("Failed to generate " + std::to_string(done) + " files", StatusKind::Warning);
    }
    else
        SetStatus("Generated " + std::to_string(done) + " / " + std::to_string(n) + " files", StatusKind::Success);
    return done == 0 && !inReportFailure;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
