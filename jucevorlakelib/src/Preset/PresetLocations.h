// Where presets live and what lives beside them: the presets root folder, the
// favourite side files of factory presets, the default-preset file, and the
// build versions stamped into companion multi presets.
#pragma once

#include "Preset/PresetData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

// The program's own four-part build version (the module's file version).
inline constexpr std::string_view kProgramBuildVersion = "1.13.4.6366";

// The side file of a preset file root/B/C/pack/name:
// root/"FactoryEdit"/B/C/pack'/name".info", where pack' is "Factory" for the
// "Vintage Factory" pack. Empty when the path has fewer than four elements.
std::filesystem::path GetPresetInfoFilePath(const std::filesystem::path& inPresetPath);
// Sets the id's favourite flag from the side file; false (id unchanged) when
// there is none or it cannot be read.
bool ReadPresetInfoFile(const std::filesystem::path& inPresetPath, PresetDataId& ioId);
// Stores the id's favourite flag in the side file, creating its folders; the
// file is replaced atomically. False when any step fails.
bool WritePresetInfoFile(const std::filesystem::path& inPresetPath, const PresetDataId& inId);

// The folder under which all presets live: the maker's "Presets" folder in the
// user's program-data folder, created when missing. Only without a program-data
// folder, the "preset" folder beside the resources folder (created). Never
// relative to the working directory.
std::string GetPresetsRootFolder();
// The bundle's own presets folder, the read-only source of the factory bank
// that PrepareFactoryBank copies into the presets root: the parent of the
// resources folder + "/preset". Empty while the resources folder is unknown.
std::string GetFactoryBankSourceFolder();
// The parent of the resources folder + "/tmp/defaultpreset" + ".pref" (the
// suffix goes before ".pref" only for an effect product). Empty while the
// resources folder is unknown.
std::string GetDefaultPresetPrefPath(const std::string& inSuffix);

// For instrument 60 stamps kProgramBuildVersion into mMeridoxVersionFirst (a
// factory id whose field is empty) and into mMeridoxVersionLast (when asked).
void SetMeridoxVersions(std::int32_t inInstrumentId, PresetDataId& ioId, bool inSetLast);
// major.minor comparison; a malformed version counts 0.0 (with a warning when
// it has a dot but no number).
bool VersionAStrictlyGreaterThanVersionB(const std::string& inA, const std::string& inB);

// A path for log lines: in double quotes, with '&' before any '"' or '&'.
std::string QuotePathForLog(const std::filesystem::path& inPath);
// A UTF-8 text as a path, and back.
std::filesystem::path PresetPathFromUtf8(std::string_view inText);
std::string PresetPathToUtf8(const std::filesystem::path& inPath);
// A path as the preset loader's wide text, and back, always through UTF-8:
// the C locale's own conversions refuse every character outside ASCII.
std::wstring PresetPathToWide(const std::filesystem::path& inPath);
std::filesystem::path PresetPathFromWide(const std::wstring& inText);
// The path as UTF-8 with '/' separators.
std::string PresetPathToGenericUtf8(const std::filesystem::path& inPath);
// The text without white space at either end.
std::string TrimPresetText(const std::string& inText);
// The first inCharacters characters of a UTF-8 text (a character is a lead
// byte with its continuation bytes).
std::string CutPresetText(const std::string& inText, std::size_t inCharacters);

} // namespace Vorlake::JuceVorlakeLib
