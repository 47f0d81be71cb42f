// The preset manager's import of a classic FM voice file: every voice of the
// file becomes a KYV V preset in the bank "<bank name>_Sysex".
//
// The preset manager calls ImportClassicVoiceFile with the controller's
// converter and its own AddPresetsToDataBase (which saves the preset files and
// enters them into the database).
#pragma once

#include "Preset/PresetData.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ISysexConvertor;

namespace Vorlake::JuceVorlakeLib
{

// Type and sound designer of every imported voice, and the bank name suffix.
inline constexpr std::string_view kClassicVoiceType = "Keys";
inline constexpr std::string_view kClassicVoiceSoundDesigner = "SysEx";
inline constexpr std::string_view kClassicVoiceBankSuffix = "_Sysex";

struct ClassicVoiceImportResult
{
    // Why nothing was imported, naming the file; empty when presets were made.
    std::string mError;
    // What the converter found worth telling without refusing the file.
    std::vector<std::string> mWarnings;
    // Presets made from the file (they are the last ones of the caller's list).
    std::size_t mImported = 0;

    bool Succeeded() const { return mError.empty(); }
};

// Receives the whole preset list once the voices are converted (the preset
// manager's AddPresetsToDataBase with its keep-versions flag false). It is not
// called when the import fails.
using AddImportedPresets = std::function<void(std::vector<PresetData>&)>;

// Loads the file into the converter and, when it holds voices, appends one
// preset per voice to ioPresets and hands the list on. A file that is refused
// adds nothing and hands nothing on; the result names the file and the problem.
// Without a converter nothing happens (the result says so).
ClassicVoiceImportResult ImportClassicVoiceFile(ISysexConvertor* inConvertor, const std::filesystem::path& inFile,
                                                std::vector<PresetData>& ioPresets, const std::string& inPackName,
                                                const AddImportedPresets& inAddPresets);

// The name of the preset made from voice inVoice (0-based) of inVoiceCount:
// the two-digit voice number and a space (none when the file holds one voice),
// then the voice name without the characters \ / : * ? " < > | and without
// surrounding white space; the file's name without folder and extension,
// cleaned alike, when nothing of the voice name is left.
std::string ClassicVoicePresetName(int inVoice, int inVoiceCount, std::string_view inVoiceName,
                                   const std::filesystem::path& inFile);

} // namespace Vorlake::JuceVorlakeLib
