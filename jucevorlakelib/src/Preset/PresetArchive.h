// The text archive that presets, factory side files, bank file lists and the
// plug-in state are stored in: tokens separated by single blanks, strings
// prefixed by their byte length, a class preamble (tracking flag, class version)
// before the first object of each class, and one line feed at the end.
//
// Archives carry library version 10 and are read for every class version from
// 0 to 9 of the preset records. The reader checks every length and count it
// reads against the bytes left in the stream before it allocates, so a damaged
// or hostile file ends in a PresetArchiveError, never in a huge allocation.
//
// This file depends on nothing but the record declarations (it is also built
// alone into the archive fuzzer), and it logs nothing: failures are exceptions.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The favourite flag of a factory preset, kept in its ".info" side file.
struct PresetDataFactoryModified
{
    bool mFavorite = false;
};

// A file carried by an exported bank: where it goes and its bytes.
struct FileToImport
{
    std::filesystem::path path;
    std::string content;

    bool operator==(const FileToImport&) const = default;
};

inline constexpr std::uint32_t kArchiveLibraryVersion = 10;
inline constexpr std::uint32_t kPresetDataClassVersion = 7;
inline constexpr std::uint32_t kPresetDataIdClassVersion = 7;
inline constexpr std::uint32_t kFactoryModifiedClassVersion = 7;
inline constexpr std::uint32_t kFileToImportClassVersion = 1;
// Highest class version of PresetData and PresetDataId that can be read.
inline constexpr std::uint32_t kHighestReadablePresetVersion = 9;

// A malformed, truncated or unsupported archive. what() is the archive layer's
// short message ("invalid signature", "unsupported version", "input stream
// error", "output stream error"); GetDetail() says what was wrong and where.
class PresetArchiveError : public std::runtime_error
{
public:
    PresetArchiveError(const std::string& inWhat, std::string inDetail);
    const std::string& GetDetail() const { return mDetail; }

private:
    std::string mDetail;
};

// The message of an exception of the archive layer, with the detail of a
// PresetArchiveError in parentheses after it.
std::string DescribeArchiveError(const std::exception& inError);
// Where an archive broke (the byte, the value), for a line of its own after a
// failure line that keeps its fixed form ending with the exception's message:
// "(" + where + ": " + detail + ")"; empty for an exception without detail.
std::string ArchiveErrorDetailLine(const std::string& inWhere, const std::exception& inError);

// -- Presets -------------------------------------------------------------------
// Writes one complete archive of the preset at the stream's position. Writing
// sets non-finite values to 0 and brings the metadata map of every id written
// in line with the id's fields, in the preset itself.
void WritePresetDataToStream(std::ostream& ioStream, PresetData& ioPreset);
// The same archive, leaving the preset as it is.
void WritePresetDataToStream(std::ostream& ioStream, const PresetData& inPreset);
// Reads one complete archive from the stream's position into the preset. Items
// that the file's class versions do not carry keep the target's values. Throws
// PresetArchiveError, std::runtime_error (class version too high) or the
// number-conversion errors of the metadata (std::invalid_argument,
// std::out_of_range). The stream is left just after the last token.
void ReadPresetDataFromStream(PresetData& outPreset, std::istream& ioStream);
// Reads only the head of a preset archive: the header, the version-0 values
// and the main id (slot ids and maps are not read).
void ReadPresetDataHeadFromStream(PresetData& outPreset, std::istream& ioStream);

// -- Factory side files ------------------------------------------------------
void WriteFactoryModifiedToStream(std::ostream& ioStream, const PresetDataFactoryModified& inRecord);
void ReadFactoryModifiedFromStream(PresetDataFactoryModified& outRecord, std::istream& ioStream);

// -- Bank file lists -----------------------------------------------------------
// Paths are written in UTF-8 with every backslash turned into a slash.
void WriteFilesToImportToStream(std::ostream& ioStream, const std::vector<FileToImport>& inFiles);
void ReadFilesToImportFromStream(std::vector<FileToImport>& outFiles, std::istream& ioStream);

// A float as the archive writes it: 8 significant digits, "%.8g" form.
std::string FormatArchiveFloat(float inValue);

} // namespace Vorlake::JuceVorlakeLib
