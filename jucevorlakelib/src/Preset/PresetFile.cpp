// Reading and writing preset files: one text archive of a PresetData per file,
// the file named after the preset and its folder after the pack.
#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "Preset/PresetLocations.h"

#include "Preset/InstrumentCatalog.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <optional>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace Vorlake::JuceVorlakeLib
{

#define PRESET_LOG(inLevel, ...) CLog::Write("preset", inLevel, KYV_LOG_HERE, __VA_ARGS__)

namespace
{
// Where an archive broke (the byte, the value), on a line of its own after
// the failure line, which keeps its fixed form ending with the message.
void LogArchiveDetail(const std::filesystem::path& inPath, const std::exception& inError)
{
    if (const std::string line = ArchiveErrorDetailLine(QuotePathForLog(inPath), inError); !line.empty())
        PRESET_LOG(kLogError, line);
}

void LogReadFailure(const std::filesystem::path& inPath, const std::exception* inError)
{
    if (inError != nullptr)
    {
        PRESET_LOG(kLogError, "Invalid preset : could not read data \"", QuotePathForLog(inPath),
                   "\" with error : ", inError->what());
        LogArchiveDetail(inPath, *inError);
    }
    else
        PRESET_LOG(kLogError, "Invalid preset : could not read data \"", QuotePathForLog(inPath), "\"");
}

// Runs a read; any exception becomes one log line naming the file and false.
template <typename Body>
bool ReportReadFailures(const std::filesystem::path& inPath, Body&& inBody)
{
    try
    {
        inBody();
        return true;
    }
    catch (const std::exception& error)
    {
        LogReadFailure(inPath, &error);
    }
    catch (...)
    {
        LogReadFailure(inPath, nullptr);
    }
    return false;
}

// Throws for a file past the preset size limit, before anything is read.
void CheckPresetFileSize(const std::filesystem::path& inPath)
{
    if (const std::string refusal = CheckFileSizeLimit(inPath, kMaxStateBytes); !refusal.empty())
        throw PresetArchiveError("input stream error", refusal);
}

// The bytes of a preset file as a stream to read from; throws, naming the
// reason, for a file past the size limit and for anything but a regular file
// (a FIFO in a bank folder would hold the reader for ever).
std::istringstream OpenPresetFile(const std::filesystem::path& inPath)
{
    CheckPresetFileSize(inPath);
    std::string why;
    std::optional<std::string> bytes = ReadRegularFile(inPath, kMaxStateBytes, why);
    if (!bytes)
        throw PresetArchiveError("input stream error", "the file cannot be opened (" + why + ")");
    return std::istringstream(std::move(*bytes), std::ios::binary);
}

// The preset read whole from a file; throws when it cannot be opened or read.
void ReadWholeFile(const std::filesystem::path& inPath, PresetData& ioPreset)
{
    std::istringstream stream = OpenPresetFile(inPath);
    ReadPresetDataFromStream(ioPreset, stream);
}

std::string Serialize(PresetData& ioPreset)
{
    std::ostringstream stream(std::ios::binary);
    WritePresetDataToStream(stream, ioPreset);
    return stream.str();
}

bool PartNeedsRefresh(std::int32_t inInstrument, const std::string& inVersion)
{
    return inInstrument == 0 || inVersion.empty();
}
} // namespace

bool PresetData::ReadPresetFile(const std::filesystem::path& inPath, PresetData& outPreset, std::uint32_t inFlags)
{
    std::error_code missing;
    bool opens = std::filesystem::status(inPath, missing).type() != std::filesystem::file_type::not_found;
    std::string why;
    if (opens)
    {
        // Opened without blocking (a pipe in its place is refused, not waited on).
        const int descriptor = OpenRegularFileForReading(inPath, why);
        opens = descriptor >= 0;
        if (opens)
            ::close(descriptor);
    }
    if (!opens)
    {
        PRESET_LOG(kLogError, "Could not read preset. File not found: ", QuotePathForLog(inPath));
        if (!why.empty())
            PRESET_LOG(kLogError, "(", QuotePathForLog(inPath), " cannot be opened: ", why, ")");
        return false;
    }
    return ReportReadFailures(inPath, [&] {
        std::istringstream stream = OpenPresetFile(inPath);
        // Read into a copy: a damaged file leaves the caller's preset as it was.
        PresetData preset = outPreset;
        ReadPresetDataFromStream(preset, stream);

        if ((inFlags & kReadCheckFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(inPath, preset.mId);
        if (preset.mId.mFactory)
            ReadPresetInfoFile(inPath, preset.mId);
        if (preset.mId.mVariation == -1)
            preset.ApplyInstrumentTable();
        if (IsMultiPartInstrument(static_cast<std::uint32_t>(preset.mId.mInstrumentId)) &&
            PartNeedsRefresh(preset.mId.mInstrumentPart1, preset.mId.mInstVersionPart1) &&
            PartNeedsRefresh(preset.mId.mInstrumentPart2, preset.mId.mInstVersionPart2))
            preset.RefreshPartInstruments();
        if ((inFlags & kReadUpgrade) != 0)
            preset.UpgradeToCurrentVersion();

        outPreset = std::move(preset);
        PRESET_LOG(kLogInfo, "+ preset ", outPreset.mId.mName, " in bank ", outPreset.mId.mPack, " from file ",
                   QuotePathForLog(inPath));
    });
}

bool PresetData::ReadPresetId(const std::filesystem::path& inPath, PresetDataId& outId, std::uint32_t inFlags)
{
    return ReportReadFailures(inPath, [&] {
        std::istringstream stream = OpenPresetFile(inPath);
        PresetData head;
        ReadPresetDataHeadFromStream(head, stream);

        PresetDataId id = head.mId;
        if ((inFlags & kReadCheckFileSystem) != 0)
            CheckPresetDataAgainstFileSystem(inPath, id);
        if (id.mFactory)
            ReadPresetInfoFile(inPath, id);
        if ((inFlags & kReadUpgrade) != 0)
            id.UpgradeTypes();
        outId = std::move(id);
    });
}

namespace
{
// The folders above inPath that do not exist yet, nearest first.
std::vector<std::filesystem::path> MissingFolders(const std::filesystem::path& inPath)
{
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path folder = inPath.parent_path();
         !folder.empty() && folder != folder.root_path() && !std::filesystem::exists(folder, error);
         folder = folder.parent_path())
        missing.push_back(folder);
    return missing;
}

// A failed save leaves no empty bank folder behind: the folders made for it
// go again (only while empty, so nothing another writer put there is lost).
void RemoveMadeFolders(const std::vector<std::filesystem::path>& inMade)
{
    std::error_code error;
    for (const std::filesystem::path& folder : inMade)
        if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error) ||
            !std::filesystem::remove(folder, error))
            return;
}

void SetReason(std::string* outReason, std::string inReason)
{
    if (outReason != nullptr)
        *outReason = std::move(inReason);
}

bool WriteAndCheckPresetFile(const std::filesystem::path& inPath, PresetData& ioPreset, std::string* outReason)
{
    std::error_code error;
    if (std::filesystem::exists(inPath, error))
        PRESET_LOG(kLogInfo, "Writing preset to a file that already exists.", QuotePathForLog(inPath));
    if (inPath.has_parent_path() && !std::filesystem::exists(inPath.parent_path(), error))
    {
        std::filesystem::create_directories(inPath.parent_path(), error);
        if (error)
        {
            // The file cannot be opened without its folder.
            PRESET_LOG(kLogError,
                       "could not reopen preset for save for error checking permissions: ", QuotePathForLog(inPath));
            PRESET_LOG(kLogError, "(its folder cannot be made: ", error.message(), ")");
            SetReason(outReason, "the folder cannot be made (" + error.message() + ")");
            return false;
        }
    }

    try
    {
        // The new contents go to a temporary file renamed over the old one, so a
        // failed save never leaves a truncated preset behind.
        const std::string bytes = Serialize(ioPreset);
        std::string why;
        if (!WriteFileAtomically(inPath, bytes, &why))
        {
            PRESET_LOG(kLogError,
                       "could not reopen preset for save for error checking permissions: ", PresetPathToUtf8(inPath));
            SetReason(outReason, why);
            throw PresetArchiveError("output stream error", "the file cannot be written (" + why + ")");
        }
        PRESET_LOG(kLogNotice, "save preset to file : ", PresetPathToUtf8(inPath));
    }
    catch (const std::exception& failure)
    {
        PRESET_LOG(kLogError, "Failed to write data to ", QuotePathForLog(inPath), " with error : ", failure.what());
        LogArchiveDetail(inPath, failure);
        if (outReason != nullptr && outReason->empty())
            *outReason = DescribeArchiveError(failure);
        return false;
    }
    catch (...)
    {
        PRESET_LOG(kLogError, "Failed to write data to ", QuotePathForLog(inPath));
        SetReason(outReason, "the file cannot be written");
        return false;
    }

    try
    {
        DataFileStream stream(inPath, "preset", kMaxStateBytes);
        if (!stream.is_open())
            PRESET_LOG(kLogError, "could not reopen preset after save for error checking: ", PresetPathToUtf8(inPath));
        PresetData written;
        ReadPresetDataFromStream(written, stream);
        if (!ioPreset.IsDifferentFrom(written))
            return true;
        PRESET_LOG(kLogError, "error while writing preset ", ioPreset.mId.GetDebugDescription());
        SetReason(outReason, "the file read back differs from the preset");
    }
    catch (const std::exception& failure)
    {
        PRESET_LOG(kLogError, "Failed to check for errors in file ", QuotePathForLog(inPath),
                   " with error : ", failure.what());
        LogArchiveDetail(inPath, failure);
        SetReason(outReason, "the file written cannot be read back (" + DescribeArchiveError(failure) + ")");
    }
    catch (...)
    {
        PRESET_LOG(kLogError, "Failed to check for errors in file ", QuotePathForLog(inPath));
        SetReason(outReason, "the file written cannot be read back");
    }
    return false;
}
} // namespace

bool PresetData::WritePresetFile(const std::filesystem::path& inPath, PresetData& ioPreset, std::string* outReason)
{
    if (inPath.empty())
    {
        PRESET_LOG(kLogError, "Couldn't write preset file, empty path");
        SetReason(outReason, "empty path");
        return false;
    }
    const std::vector<std::filesystem::path> made = MissingFolders(inPath);
    if (WriteAndCheckPresetFile(inPath, ioPreset, outReason))
        return true;
    RemoveMadeFolders(made);
    return false;
}

namespace
{
bool HasNameAndPack(const PresetDataId& inId)
{
    if (!inId.mName.empty() && !inId.mPack.empty())
        return true;
    PRESET_LOG(kLogError, "can not save a preset that has no pack nor preset name : ", inId.GetDebugDescription());
    return false;
}
} // namespace

bool PresetData::SaveToFileFromFullPath(const std::string& inPath, std::string* outReason)
{
    if (!HasNameAndPack(mId))
    {
        SetReason(outReason, "the preset has no name or no bank");
        return false;
    }
    if (inPath.empty())
    {
        PRESET_LOG(kLogError, "can not save a preset with an empty path");
        SetReason(outReason, "empty path");
        return false;
    }
    return WritePresetFile(PresetPathFromUtf8(inPath), *this, outReason);
}

bool PresetData::SaveToFile(const std::string& inRoot, std::string* outReason)
{
    if (!HasNameAndPack(mId))
    {
        SetReason(outReason, "the preset has no name or no bank");
        return false;
    }
    // An empty or relative root is taken from the current folder.
    return WritePresetFile(mId.GetFilePath(PresetPathFromUtf8(inRoot), mId.mFactory), *this, outReason);
}

void PresetData::CheckPresetDataAgainstFileSystem(const std::filesystem::path& inPath, PresetDataId& ioId)
{
    const std::string fileName = PresetPathToUtf8(inPath.filename());
    const std::string folderName = PresetPathToUtf8(inPath.parent_path().filename());
    if (ioId.mName == fileName && (ioId.mPlaylistPreset != 0 || ioId.mPack == folderName))
        return;

    PresetData stored;
    ReadWholeFile(inPath, stored);
    stored.mId.mName = fileName;
    if (ioId.mPlaylistPreset == 0)
        stored.mId.mPack = folderName;
    if (!WriteFileAtomically(inPath, Serialize(stored)))
    {
        PRESET_LOG(kLogError,
                   "could not reopen preset for save for error checking permissions: ", QuotePathForLog(inPath));
        throw PresetArchiveError("output stream error", "the file cannot be rewritten");
    }
    PRESET_LOG(kLogNotice, "save preset to file : ", QuotePathForLog(inPath));
    ioId.mName = stored.mId.mName;
    ioId.mPack = stored.mId.mPack;
}

} // namespace Vorlake::JuceVorlakeLib
