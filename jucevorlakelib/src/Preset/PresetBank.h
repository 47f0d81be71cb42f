// Banks of presets as zip archives: export puts each preset (with the files it
// depends on) and the pack image into one archive, import reads them back.
//
// Entries: instrument name + "/User/" + pack + "/" + preset name, holding the
// preset archive followed, when the preset has additional files, by a second
// archive with its files; and pack + ".png", holding the pack image as a
// one-file list. An imported archive's files are written only where the
// import's files callback places them (a sample in the samples folder), and
// never over an existing file: the others are refused and reported.
#pragma once

#include "Preset/PresetArchive.h"
#include "Preset/PresetData.h"
#include "basictools/RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// A file to put into a bank: read from source, imported to destination. The
// third path is the caller's own.
struct FileToExport
{
    std::filesystem::path source;
    std::filesystem::path destination;
    std::filesystem::path reference;
};

using ExportFilesCallback = std::function<void(PresetData&, std::vector<FileToExport>&)>;
using ImportFilesCallback = std::function<void(PresetData&, std::vector<FileToImport>&)>;

// Where bank operations read and write outside the archive itself.
struct PresetBankFolders
{
    // The presets root. An imported bank's files never go below it by their
    // own paths: only the import's files callback gives them a place.
    std::filesystem::path presetsRoot;
    // Pack images ("<pack>.png"); an imported image is written as "__Bank_Image".
    std::filesystem::path packImagesFolder;
    // The largest bank, by the sum of its entries' contents, that an import
    // reads and an export writes (the two agree, so every bank exported here
    // imports again).
    std::uint64_t maxBankBytes = 256ull * 1024 * 1024;

    // GetPresetsRootFolder() and GetPackImagesFolder() (empty when there is no
    // shared folder).
    static PresetBankFolders Default();
};

// The name an imported pack image gets until the pack is known.
inline constexpr const char* kImportedBankImageName = "__Bank_Image";
// Longest pack name kept on import, in characters.
inline constexpr std::size_t kImportedPackNameLength = 24;

// Exports the presets (changed in place: factory presets become user presets,
// single-slot companion multi presets plain presets). The archive replaces any
// file at the path only once it is complete. Returns (success, message).
std::pair<bool, std::string> Export(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                    const ExportFilesCallback& inCallback);
std::pair<bool, std::string> Export(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
                                    const ExportFilesCallback& inCallback, const PresetBankFolders& inFolders);

// Imports a bank: the presets are appended to ioPresets in entry order. The
// callback gets each preset's files with the archive's relative paths and
// gives the files it places their full destination path; a file left with a
// relative path is refused (the preset is imported without it). The ids of
// presets whose placed files could not be written (or whose place was taken)
// are appended to outRefusedIds instead. False when the archive, any entry or
// any file left without a place was refused (each is logged), true otherwise.
// The entries are read one at a time; an archive that is damaged or whose
// contents would exceed the zip reader's total limit is refused as a whole
// (logged with its path) before anything is imported.
bool Import(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
            std::vector<PresetDataId>& outRefusedIds, const ImportFilesCallback& inCallback);
// An entry of a bank archive that was not imported, and why (as the log says
// it: "the additional file "../x.wav" would be written outside its folder").
struct RefusedBankEntry
{
    std::string mEntry;
    std::string mReason;
};
// outRefusedEntries, when given, receives every entry refused;
// outRefusedFiles a line per file not written: 'preset "NAME": "PATH" (why)'.
bool Import(const std::filesystem::path& inArchivePath, std::vector<PresetData>& ioPresets,
            std::vector<PresetDataId>& outRefusedIds, const ImportFilesCallback& inCallback,
            const PresetBankFolders& inFolders, std::vector<RefusedBankEntry>* outRefusedEntries = nullptr,
            std::vector<std::string>* outRefusedFiles = nullptr);

// Reads every listed file and appends one archive with their list to the
// stream; writes nothing when none could be read. A file larger than the limit
// is not read: the sum of the sizes of such files is returned.
std::uint64_t AddFilesToStream(std::ostream& ioStream, const std::vector<FileToExport>& inFiles,
                               std::uintmax_t inLimit = kMaxDataFileBytes);
// Reads one archive holding a list of files; false (logged) when it cannot.
bool ReadBankImage(std::istream& ioStream, std::vector<FileToImport>& outFiles);
// Writes each file to its path (atomically, creating folders), never over
// anything that stands there; true when at least one could not be written.
// outRefused, when given, receives '"PATH" (why)' for each of those.
bool ImportAdditionalFiles(const std::vector<FileToImport>& inFiles, std::vector<std::string>* outRefused = nullptr);
// The whole content of a seekable stream; throws std::runtime_error
// "Failed to read file." on a short read.
std::string ReadStreamToString(std::istream& ioStream);

} // namespace Vorlake::JuceVorlakeLib
