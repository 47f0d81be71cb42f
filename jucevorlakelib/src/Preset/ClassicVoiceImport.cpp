/*
 * Turns the voices a converter finds in one file into presets at the end of the caller's list. The
 * converter is stateful: it loads the file first, then gives its warnings, voice count, names and
 * parameters from that load. Presets gather in a local list that is moved over only when every
 * voice has converted, and the callback then gets the caller's whole list. Refusals and exceptions
 * from the converter come back as text in the result.
 */
#include "Preset/ClassicVoiceImport.h"

#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLocations.h"
#include "basictools/Log.h"
#include "basictools/TextEncoding.h"

#include <exception>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kLogCategory = "preset";
constexpr std::string_view kUnsafeNameCharacters = "\\/:*?\"<>|";
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// Voice names never carry characters that mean something in a path.
std::string CleanName(std::string_view inName)
{
    // Unsafe characters go before the trim, since removing them can expose new white space at the
    // ends: "/ Bass" becomes " Bass", then "Bass".
    std::string name;
    name.reserve(inName.size());
    for (const char c : inName)
        if (kUnsafeNameCharacters.find(c) == std::string_view::npos)
            name += c;
    const std::size_t first = name.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return {};
    const std::size_t last = name.find_last_not_of(kWhiteSpace);
    return name.substr(first, last - first + 1);
}

std::string VoiceNumberPrefix(int inVoice, int inVoiceCount)
{
    if (inVoiceCount == 1)
        return {};
    const std::string number = std::to_string(inVoice + 1);
    // Zero-based voices 0 to 8 get a leading zero, so voice 8 gives "09 " and voice 9 gives "10 ".
    // From voice 99 on the number has three digits, "100 ".
    return (inVoice < 9 ? "0" + number : number) + " ";
}
} // namespace

std::string ClassicVoicePresetName(int inVoice, int inVoiceCount, std::string_view inVoiceName,
                                   const std::filesystem::path& inFile)
{
    std::string name = CleanName(inVoiceName);
    // Tested after cleaning, so a name made only of blanks or unsafe characters also falls back to
    // the file's stem.
    if (name.empty())
        name = CleanName(PresetPathToUtf8(inFile.stem()));
    return VoiceNumberPrefix(inVoice, inVoiceCount) + name;
}

ClassicVoiceImportResult ImportClassicVoiceFile(ISysexConvertor* inConvertor, const std::filesystem::path& inFile,
                                                std::vector<PresetData>& ioPresets, const std::string& inPackName,
                                                const AddImportedPresets& inAddPresets)
{
    ClassicVoiceImportResult result;
    const std::string pathText = PresetPathToUtf8(inFile);
    if (inConvertor == nullptr)
    {
        result.mError = "Classic voice file \"" + pathText + "\": this instrument has no voice importer";
        CLog::Write(kLogCategory, kLogError, "[PresetManager] ", result.mError);
        return result;
    }

    // Every voice is converted before the caller's list is touched, so a file
    // that fails half-way adds nothing.
    std::vector<PresetData> imported;
    try
    {
        if (!inConvertor->LoadFile(Utf8ToWString(pathText)))
        {
            // The converter's own message wins; the general text keeps the error from being empty,
            // which Succeeded() would take for success.
            result.mError = inConvertor->GetLoadError();
            if (result.mError.empty())
                result.mError = "Classic voice file \"" + pathText + "\": no voice could be read";
            result.mWarnings = inConvertor->GetLoadWarnings();
            return result;
        }
        // Taken before the conversion, so the warnings still reach the caller if a voice throws
        // below.
        result.mWarnings = inConvertor->GetLoadWarnings();
        const int count = inConvertor->GetVoiceCount();
        const std::string pack = inPackName + std::string(kClassicVoiceBankSuffix);
        imported.reserve(static_cast<std::size_t>(count));
        for (int voice = 0; voice < count; ++voice)
        {
            PresetDataId id(pack, ClassicVoicePresetName(voice, count, inConvertor->GetVoiceName(voice), inFile),
                            std::string(kClassicVoiceType), std::string(kClassicVoiceSoundDesigner));
            // Set before the preset is built from this id.
            id.mInstrumentId = static_cast<std::int32_t>(kKyvInstrumentId);
            PresetData preset(id);
            for (const auto& [name, value] : inConvertor->GetVoiceParameters(voice))
                preset.mValues[name] = value;
            for (const auto& [name, text] : inConvertor->GetVoiceStringParameters(voice))
                preset.mData[name] = text;
            imported.push_back(std::move(preset));
        }
    }
    catch (const std::exception& error)
    {
        result.mError = "Classic voice file \"" + pathText + "\": " + error.what();
        CLog::Write(kLogCategory, kLogError, "[PresetManager] ", result.mError);
        return result;
    }
    // A load can succeed and still report zero voices; that counts as a failure too.
    if (imported.empty())
    {
        result.mError = "Classic voice file \"" + pathText + "\": no voice could be read";
        return result;
    }

    result.mImported = imported.size();
    ioPresets.insert(ioPresets.end(), std::make_move_iterator(imported.begin()),
                     std::make_move_iterator(imported.end()));
    CLog::Write(kLogCategory, kLogNotice, "[PresetManager] imported ", result.mImported, " voices from ", pathText);
    // Runs outside the try block: an exception from the callback reaches the caller, with the new
    // presets already in ioPresets. An empty callback is skipped and the import still succeeds.
    if (inAddPresets)
        inAddPresets(ioPresets);
    return result;
}

} // namespace Vorlake::JuceVorlakeLib
