#include "Preset/PresetBank.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"
#include "ziptool/src/ZipFile.h"

#include <optional>
#include <sstream>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

#define PRESET_LOG(inLevel, ...) CLog::Write("preset", inLevel, KYV_LOG_HERE, __VA_ARGS__)

namespace
{
void LogArchiveDetail(const std::string& inWhere, const std::exception& inError)
{
    if (const std::string line = ArchiveErrorDetailLine(inWhere, inError); !line.empty())
        PRESET_LOG(kLogError, line);
}
} // namespace

PresetBankFolders PresetBankFolders::Default()
{
    PresetBankFolders folders;
    folders.presetsRoot = PresetPathFromUtf8(GetPresetsRootFolder());
    try
    {
        folders.packImagesFolder = PresetPathFromUtf8(GetPackImagesFolder());
    }
    catch (const std::exception&)
    {
        // No shared folder: banks go without pack images.
    }
    return folders;
}

namespace
{
std::filesystem::path PackImagesFolder(const PresetBankFolders& inFolders)
{
    if (inFolders.packImagesFolder.empty())
        throw std::runtime_error("ERROR : unable to find Shared folder");
    return inFolders.packImagesFolder;
}
} // namespace

// -- Export ------------------------------------------------------------------------

std::string ReadStreamToString(std::istream& ioStream)
{
    ioStream.seekg(0, std::ios::end);
    const std::streamoff size = ioStream.tellg();
    ioStream.seekg(0, std::ios::beg);
    if (size < 0 || !ioStream)
        throw std::runtime_error("Failed to read file.");
    std::string content;
    constexpr std::streamoff kChunk = 8192;
    char buffer[kChunk];
    while (static_cast<std::streamoff>(content.size()) < size && ioStream)
    {
        const std::streamoff want = std::min(kChunk, size - static_cast<std::streamoff>(content.size()));
        ioStream.read(buffer, want);
        if (ioStream.gcount() != want)
            throw std::runtime_error("Failed to read file.");
        content.append(buffer, static_cast<std::size_t>(want));
    }
    return content;
}

std::uint64_t AddFilesToStream(std::ostream& ioStream, const std::vector<FileToExport>& inFiles, std::uintmax_t inLimit)
{
    std::vector<FileToImport> files;
    std::uint64_t tooLarge = 0;
    for (const FileToExport& file : inFiles)
    {
        std::error_code error;
        const bool present = std::filesystem::exists(file.source, error);
        if (!present)
            PRESET_LOG(kLogError, "Couldn't find file to export: ", PresetPathToGenericUtf8(file.source));
        // Read whole without blocking: a FIFO or a folder where a sample
        // belongs is a file that cannot be read, not a wait.
        std::string why;
        std::optional<std::string> content = ReadRegularFile(file.source, inLimit, why);
        if (!content)
        {
            if (present)
                PRESET_LOG(kLogError, "Failed to read file for export: ", PresetPathToUtf8(file.source));
            if (const std::uintmax_t size = std::filesystem::is_regular_file(file.source, error)
                                                ? std::filesystem::file_size(file.source, error)
                                                : 0;
                !error && size > inLimit)
                tooLarge += size;
            continue;
        }
        files.push_back(FileToImport{file.destination, std::move(*content)});
    }
    if (!files.empty())
        WriteFilesToImportToStream(ioStream, files);
    return tooLarge;
}

std::pair<bool, std::string> Export(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                    const ExportFilesCallback& inCallback)
{
    return Export(inArchivePath, ioPresets, inCallback, PresetBankFolders::Default());
}

std::pair<bool, std::string> Export(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                    const ExportFilesCallback& inCallback, const PresetBankFolders& inFolders)
{
    // An existing archive is replaced only once the new one is complete (below).
    std::error_code error;
    if (std::filesystem::exists(inArchivePath, error))
        PRESET_LOG(kLogError,
                   "This file is already existing, delete it before exporting: ", PresetPathToUtf8(inArchivePath));
    if (ioPresets.empty())
    {
        PRESET_LOG(kLogError, "Cannot export an empty preset list", PresetPathToUtf8(inArchivePath));
        return {false, "Cannot export an empty preset list"};
    }

    zip::ZipFile archive;
    // Files larger than a whole bank may hold are not read: they make the bank
    // one the import refuses, whatever else it holds (below).
    std::uint64_t unread = 0;
    for (PresetData& preset : ioPresets)
    {
        PresetDataId& id = preset.mId;
        if (id.mInstrumentId == static_cast<std::int32_t>(kMeridoxVInstrumentId) &&
            id.mMode == PresetDataId::eMode_Single)
            preset.ConvertMeridoxSlotToPluginSingle(1, false);
        if (id.mFactory)
        {
            id.mOriginalFactory = true;
            id.mOriginalPackName = id.mPack;
            id.mOriginalPresetName = id.mName;
            id.mFactory = false;
        }
        const std::string instrument = InstrumentCatalog::GetName(static_cast<std::uint32_t>(id.mInstrumentId));
        const std::string entryName = PresetPathToGenericUtf8(id.GetFilePath(PresetPathFromUtf8(instrument), false));

        std::vector<FileToExport> files;
        if (inCallback)
            inCallback(preset, files);
        std::ostringstream stream(std::ios::binary);
        WritePresetDataToStream(stream, preset);
        unread += AddFilesToStream(stream, files, inFolders.maxBankBytes);

        const bool alreadyPresent = archive.mFiles.count(entryName) != 0;
        if (!archive.AddFile(entryName, stream.str()))
        {
            // A second preset of the same pack and name is skipped (the zip tool logs it).
            if (alreadyPresent)
                continue;
            PRESET_LOG(kLogError, "Preset ", entryName, " could not be exported in the zip");
            return {false, "Cannot export preset " + id.mName};
        }
    }

    // The pack's name comes from preset data: with a separator in it ("../x")
    // the image would be read from outside the pack images folder into the
    // bank, handing out whatever file that names.
    const std::string imageName = PresetPathComponent(ioPresets.front().mId.mPack) + ".png";
    try
    {
        const std::filesystem::path imagePath = PackImagesFolder(inFolders) / PresetPathFromUtf8(imageName);
        if (std::filesystem::exists(imagePath))
        {
            std::ostringstream stream(std::ios::binary);
            AddFilesToStream(stream, {FileToExport{imagePath, PresetPathFromUtf8(imageName), {}}});
            // An image that could not be read (logged above) gets no entry: an
            // empty one would only be reported as a broken image on import.
            if (!stream.str().empty() && !archive.AddFile(imageName, stream.str()))
                PRESET_LOG(kLogError, "Bank image ", imageName, " could not be exported in the zip");
        }
    }
    catch (const std::exception& failure)
    {
        PRESET_LOG(kLogDebug, "No bank image found in path : ", imageName, ". error : ", failure.what());
    }

    // A bank the import refuses is not written: exported and "saved", it would
    // leave a user who moves machines with a file the product will not read.
    std::uint64_t total = unread;
    for (const auto& entry : archive.mFiles)
        total += entry.second.size();
    if (total > inFolders.maxBankBytes)
    {
        PRESET_LOG(kLogError, "Cannot export ", QuotePathForLog(inArchivePath), " : its contents take ", total,
                   " bytes, more than the ", inFolders.maxBankBytes, " bytes a bank may hold to be imported");
        return {false, "The bank is too large to be imported again (" + std::to_string(total) + " bytes, at most " +
                           std::to_string(inFolders.maxBankBytes) + "): nothing was exported"};
    }
    try
    {
        // Written beside the target and renamed over it: a failure keeps any previous file.
        archive.WriteArchive(inArchivePath);
    }
    catch (const std::exception& failure)
    {
        // Reported, not passed over: a full disk or a read-only folder would
        // otherwise tell the user a bank was exported that is not there (and a
        // kept previous file would pass for the new one). One preset or a
        // whole bank: the archive is named by its file only.
        PRESET_LOG(kLogError, "Cannot write the archive ", QuotePathForLog(inArchivePath), " : ", failure.what());
        return {false, "Cannot write the file " + PresetPathToGenericUtf8(inArchivePath)};
    }
    return {true, std::string()};
}

// -- Import ------------------------------------------------------------------------

bool ReadBankImage(std::istream& ioStream, std::vector<FileToImport>& outFiles)
{
    try
    {
        ReadFilesToImportFromStream(outFiles, ioStream);
        return true;
    }
    catch (const std::exception& failure)
    {
        PRESET_LOG(kLogError, "Failed to read bank image in imported archive. With error : ", failure.what());
        LogArchiveDetail("bank image", failure);
        return false;
    }
}

bool ImportAdditionalFiles(const std::vector<FileToImport>& inFiles, std::vector<std::string>* outRefused)
{
    bool failed = false;
    const auto refuse = [&](const FileToImport& inFile, const char* inWhy) {
        failed = true;
        if (outRefused != nullptr)
            outRefused->push_back("\"" + PresetPathToGenericUtf8(inFile.path) + "\" (" + inWhy + ")");
    };
    for (const FileToImport& file : inFiles)
    {
        const std::filesystem::path parent = file.path.parent_path();
        if (parent.empty())
        {
            PRESET_LOG(kLogError, "Additional file: ", PresetPathToGenericUtf8(file.path),
                       " has an empty parent directory");
            continue;
        }
        // Whatever stands at the parent's place gets the write attempted: a
        // file there makes the write fail, and the preset is refused rather
        // than imported without its file.
        std::error_code error;
        if (!std::filesystem::exists(parent, error))
            std::filesystem::create_directories(parent, error);
        if (error)
        {
            PRESET_LOG(kLogError, "Additional file: could not creat folder for : ", PresetPathToUtf8(file.path));
            continue;
        }
        // Never over an existing file: the place was chosen free, and what
        // stands there now is someone's file, which an archive must not replace.
        switch (WriteNewFileAtomically(file.path, file.content))
        {
            case NewFileResult::Written:
                break;
            case NewFileResult::AlreadyThere:
                PRESET_LOG(kLogError, "Additional file not imported, a file of that name is already there: ",
                           PresetPathToUtf8(file.path));
                refuse(file, "a file of that name is already there");
                break;
            case NewFileResult::Failed:
                PRESET_LOG(kLogError, "Couldn't import additional file: ", PresetPathToUtf8(file.path));
                refuse(file, "it could not be written");
                break;
        }
    }
    return failed;
}

namespace
{
// A pack or preset name from an archive becomes a folder or file name: it must
// name exactly one entry inside its parent folder.
void CheckImportedName(const char* inKind, const std::string& inName)
{
    if (inName == "." || inName == ".." || inName.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        throw std::runtime_error(std::string("the ") + inKind + " name \"" + inName +
                                 "\" is not a valid file name (separator, \".\" or \"..\")");
}

// An additional file's path as the archive holds it: relative, and leading
// nowhere but below the folder it is placed in.
void CheckBankFilePath(const std::filesystem::path& inPath)
{
    const std::string text = PresetPathToUtf8(inPath);
    bool safe = !text.empty() && !inPath.has_root_path() && text.find('\\') == std::string::npos &&
                text.find('\0') == std::string::npos;
    for (const auto& element : inPath)
        if (element == "..")
            safe = false;
    if (!safe)
        throw std::runtime_error("the additional file \"" + text + "\" would be written outside its folder");
}

void ImportBankImage(std::string inContent, const PresetBankFolders& inFolders)
{
    std::istringstream stream(std::move(inContent), std::ios::binary);
    std::vector<FileToImport> files;
    if (!ReadBankImage(stream, files) || files.empty())
        return;
    const std::filesystem::path folder = PackImagesFolder(inFolders);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Reported, not passed over: every preset imported but the pack's image
    // missing, the import would otherwise say it succeeded.
    if (!WriteFileAtomically(folder / kImportedBankImageName, files.back().content))
        throw std::runtime_error("the pack image cannot be written to " + PresetPathToUtf8(folder));
}

// Reads one preset entry; false when it is skipped (no pack or name).
bool ReadBankPreset(std::string inContent, PresetData& outPreset, std::vector<FileToImport>& outFiles, bool& ioResult)
{
    const auto size = static_cast<std::streamoff>(inContent.size());
    std::istringstream stream(std::move(inContent), std::ios::binary);
    ReadPresetDataFromStream(outPreset, stream);
    PresetDataId& id = outPreset.mId;
    id.mPlaylistPreset = 0;
    id.mName = TrimPresetText(id.mName);
    id.mPack = CutPresetText(TrimPresetText(id.mPack), kImportedPackNameLength);
    if (id.mPack.empty() || id.mName.empty())
        return false;
    CheckImportedName("pack", id.mPack);
    CheckImportedName("preset", id.mName);

    const std::streamoff end = stream.tellg();
    if (end >= 0 && size - end >= 2)
        if (!ReadBankImage(stream, outFiles))
            ioResult = false;
    for (const FileToImport& file : outFiles)
        CheckBankFilePath(file.path);
    return true;
}
} // namespace

bool Import(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
            std::vector<PresetDataId>& outRefusedIds, const ImportFilesCallback& inCallback)
{
    return Import(inArchivePath, ioPresets, outRefusedIds, inCallback, PresetBankFolders::Default());
}

bool Import(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
            std::vector<PresetDataId>& outRefusedIds, const ImportFilesCallback& inCallback,
            const PresetBankFolders& inFolders, std::vector<RefusedBankEntry>* outRefusedEntries,
            std::vector<std::string>* outRefusedFiles)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(inArchivePath, error))
    {
        PRESET_LOG(kLogError, "can only import regular files : ", PresetPathToUtf8(inArchivePath));
        return false;
    }
    bool result = true;
    std::vector<PresetData> presets = ioPresets;
    // One entry in memory at a time, and the whole archive refused before any
    // entry is taken when its contents exceed the reader's limit.
    const auto importEntry = [&](const std::string& inEntryName, std::string inContent) {
        try
        {
            if (inEntryName.size() >= 4 && inEntryName.compare(inEntryName.size() - 4, 4, ".png") == 0)
            {
                ImportBankImage(std::move(inContent), inFolders);
                return;
            }
            PresetData preset;
            std::vector<FileToImport> files;
            if (!ReadBankPreset(std::move(inContent), preset, files, result))
                return;
            if (inCallback)
                inCallback(preset, files);
            // Only the callback gives a file its place (a sample goes to the
            // samples folder): a file it left at the archive's relative path
            // is named by none of the preset's samples, and written below any
            // folder of ours it could replace the user's files (the database,
            // a preset, a tag or playlist file). It is refused, the preset kept.
            std::vector<FileToImport> placed;
            std::vector<std::string> refusedFiles;
            for (FileToImport& file : files)
            {
                if (file.path.is_absolute())
                {
                    placed.push_back(std::move(file));
                    continue;
                }
                PRESET_LOG(kLogError, "Additional file ", PresetPathToGenericUtf8(file.path), " of preset ",
                           preset.mId.mName, " refused: no sample of the preset names it");
                refusedFiles.push_back("\"" + PresetPathToGenericUtf8(file.path) +
                                       "\" (no sample of the preset names it)");
                result = false;
            }
            const bool notWritten = ImportAdditionalFiles(placed, &refusedFiles);
            if (outRefusedFiles != nullptr)
                for (const std::string& file : refusedFiles)
                    outRefusedFiles->push_back("preset \"" + preset.mId.mName + "\": " + file);
            if (notWritten)
            {
                // Its sample did not reach the place its record names.
                outRefusedIds.push_back(preset.mId);
                return;
            }
            preset.mId.UpgradeTypes();
            presets.push_back(std::move(preset));
        }
        catch (const std::exception& failure)
        {
            // The reason goes to the user too: the log alone would leave them
            // with "an error occured" and nothing to act on.
            const std::string reason = DescribeArchiveError(failure);
            PRESET_LOG(kLogError, "Couldn't import file: ", inEntryName, " With error : ", failure.what());
            LogArchiveDetail(inEntryName, failure);
            result = false;
            if (outRefusedEntries != nullptr)
                outRefusedEntries->push_back({inEntryName, reason});
        }
        catch (...)
        {
            PRESET_LOG(kLogError, "Couldn't import file: ", inEntryName);
            result = false;
            if (outRefusedEntries != nullptr)
                outRefusedEntries->push_back({inEntryName, "it could not be read"});
        }
    };
    try
    {
        zip::ZipFile reader;
        reader.SetMaxTotalSize(inFolders.maxBankBytes);
        reader.ReadArchiveEntries(inArchivePath, importEntry);
    }
    catch (const std::exception& failure)
    {
        PRESET_LOG(kLogError, "Couldn't read the bank archive ", QuotePathForLog(inArchivePath),
                   " With error : ", failure.what());
        return false;
    }
    ioPresets = std::move(presets);
    return result;
}

} // namespace Vorlake::JuceVorlakeLib
