/*
 * Converts preset paths and texts, derives the places where preset data is kept, and compares
 * build versions. Paths are turned into text and back through the UTF-8 helpers at the top, which
 * the side-file and folder code further down also uses. Reading and writing a favourite flag both
 * start from GetPresetInfoFilePath, so the two agree on one file per preset path. The folder
 * functions build on the folders known to Resources and return an empty string when they have
 * nothing to build on, so callers must test for that.
 */
#include "Preset/PresetLocations.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetArchive.h"
#include "Preset/PresetTaxonomy.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

std::filesystem::path PresetPathFromUtf8(std::string_view inText)
{
    // char8_t text is taken as UTF-8 on every platform, whereas a path built from plain char would
    // be read in the native narrow encoding, which on Windows need not be UTF-8.
    return std::filesystem::path(std::u8string(inText.begin(), inText.end()));
}

std::string PresetPathToUtf8(const std::filesystem::path& inPath)
{
    const std::u8string text = inPath.u8string();
    return std::string(text.begin(), text.end());
}

std::wstring PresetPathToWide(const std::filesystem::path& inPath)
{
    const std::string text = PresetPathToUtf8(inPath);
    // fromUTF8 takes a length in bytes, not characters. The wide pointer belongs to the temporary
    // juce::String, and the returned std::wstring copies the text before that temporary is
    // destroyed.
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())).toWideCharPointer();
}

std::filesystem::path PresetPathFromWide(const std::wstring& inText)
{
    // Passed as a zero-terminated pointer, so the text ends at its first null character.
    return PresetPathFromUtf8(juce::String(inText.c_str()).toStdString());
}

std::string PresetPathToGenericUtf8(const std::filesystem::path& inPath)
{
    const std::u8string text = inPath.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string TrimPresetText(const std::string& inText)
{
    constexpr const char* kBlanks = " \t\n\r\f\v";
    const std::size_t first = inText.find_first_not_of(kBlanks);
    // A text of blanks only must leave here, because substr with npos as its start throws.
    // Otherwise "  ab " gives first = 2 and last = 3, hence a length of 3 - 2 + 1 = 2.
    if (first == std::string::npos)
        return {};
    return inText.substr(first, inText.find_last_not_of(kBlanks) - first + 1);
}

std::string CutPresetText(const std::string& inText, std::size_t inCharacters)
{
    // Counts the characters begun so far; the cut falls on the lead byte of the first one too
    // many, so no character is split. For "né!" and 2, the "!" at byte 3 is reached with a count
    // of 2, and bytes 0 to 2 are returned, "né".
    std::size_t characters = 0;
    for (std::size_t byte = 0; byte < inText.size(); ++byte)
    {
        // A byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(inText[byte]) & 0xC0) != 0x80 && characters++ == inCharacters)
            return inText.substr(0, byte);
    }
    return inText;
}

std::string QuotePathForLog(const std::filesystem::path& inPath)
{
    std::string quoted = "\"";
    for (const char c : PresetPathToUtf8(inPath))
    {
        if (c == '"' || c == '&')
            quoted += '&';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// -- Side files ------------------------------------------------------------------

std::filesystem::path GetPresetInfoFilePath(const std::filesystem::path& inPresetPath)
{
    const std::filesystem::path fileName = inPresetPath.filename();
    const std::filesystem::path packFolder = inPresetPath.parent_path();
    const std::filesystem::path factoryFolder = packFolder.parent_path();
    const std::filesystem::path instrumentFolder = factoryFolder.parent_path();
    const std::filesystem::path root = instrumentFolder.parent_path();
    // parent_path of a path that has run out of elements yields an empty filename, which is how a
    // path that is too short shows up. The root itself may be empty: "B/C/pack/name" is accepted
    // and gives a relative side file.
    if (fileName.empty() || packFolder.filename().empty() || factoryFolder.filename().empty() ||
        instrumentFolder.filename().empty())
        return {};

    std::filesystem::path pack = packFolder.filename();
    if (PresetPathToUtf8(pack) == VintageFactoryPackName)
        pack = PresetPathFromUtf8(FactoryPackName);
    std::filesystem::path info = root / "FactoryEdit" / instrumentFolder.filename() / factoryFolder.filename() / pack;
    // The suffix is appended and replaces nothing, so a dot in the preset's name survives: "Bass
    // 1.2" becomes "Bass 1.2.info".
    info /= PresetPathToUtf8(fileName) + ".info";
    return info;
}

bool ReadPresetInfoFile(const std::filesystem::path& inPresetPath, PresetDataId& ioId)
{
    try
    {
        const std::filesystem::path info = GetPresetInfoFilePath(inPresetPath);
        if (info.empty())
            return false;
        DataFileStream stream(info, "preset");
        if (!stream.is_open())
            return false;
        // Read into a local record first, so an exception halfway through leaves ioId untouched
        // and ends as false.
        PresetDataFactoryModified record;
        ReadFactoryModifiedFromStream(record, stream);
        ioId.mFavorite = record.mFavorite;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool WritePresetInfoFile(const std::filesystem::path& inPresetPath, const PresetDataId& inId)
{
    try
    {
        const std::filesystem::path info = GetPresetInfoFilePath(inPresetPath);
        if (info.empty())
            return false;
        // The error code decides and not the return value, since create_directories also returns
        // false when the folders already exist.
        std::error_code error;
        std::filesystem::create_directories(info.parent_path(), error);
        if (error)
            return false;
        // The record is built in memory first, so a failure while serialising happens before the
        // existing side file is touched.
        std::ostringstream stream(std::ios::binary);
        WriteFactoryModifiedToStream(stream, PresetDataFactoryModified{inId.mFavorite});
        return WriteFileAtomically(info, stream.str());
    }
    catch (...)
    {
        return false;
    }
}

// -- Locations -------------------------------------------------------------------

namespace
{
// The folder above the resources folder; empty while no resources folder is known.
std::string ResourcesParentFolder()
{
    const std::string resources = Resources::GetInstance()->GetResourcesFolder();
    if (resources.empty())
        return {};
    return GetParentDirectory(resources);
}

bool FolderExists(const std::string& inFolder)
{
    // With an error code, a folder that is missing or cannot be examined counts as not there
    // instead of throwing.
    std::error_code error;
    return !inFolder.empty() && std::filesystem::is_directory(PresetPathFromUtf8(inFolder), error);
}
} // namespace

std::string GetFactoryBankSourceFolder()
{
    const std::string parent = ResourcesParentFolder();
    return parent.empty() ? std::string() : parent + "/preset";
}

std::string GetPresetsRootFolder()
{
    // The user's folder: the installed bundle stays as shipped (it may be
    // read-only, and an update replaces it whole). Without a program-data
    // folder, beside the resources as the only place left (never a relative
    // folder).
    const std::string& programData = Resources::GetInstance()->GetProgramDataFolder();
    const std::string root =
        programData.empty() ? GetFactoryBankSourceFolder() : programData + "/" + kMakerFolderName + "/Presets";
    if (!root.empty() && !FolderExists(root))
    {
        // A failed creation does not change the result: the path is logged and returned either
        // way.
        std::error_code error;
        std::filesystem::create_directories(PresetPathFromUtf8(root), error);
    }
    CLog::Write("description", kLogInfo, "[CONF] Presets located on ", root);
    return root;
}

std::string GetDefaultPresetPrefPath(const std::string& inSuffix)
{
    // Without a known installation there is no place for it (never "/tmp" of the system).
    const std::string parent = ResourcesParentFolder();
    if (parent.empty())
        return {};
    std::string path = parent + "/tmp/defaultpreset";
    // The test is on the program's own product id, not on the current preset. For an effect the
    // suffix "_x" gives "defaultpreset_x.pref"; otherwise the suffix is ignored.
    if (InstrumentCatalog::IsEffect(kKyvInstrumentId))
        path += inSuffix;
    return path + ".pref";
}

void SetMeridoxVersions(std::int32_t inInstrumentId, PresetDataId& ioId, bool inSetLast)
{
    if (inInstrumentId != static_cast<std::int32_t>(kMeridoxVInstrumentId))
        return;
    // The first version is written once and then kept, while the last version below is overwritten
    // on each call that asks for it.
    if (ioId.mFactory && ioId.mMeridoxVersionFirst.empty())
        ioId.mMeridoxVersionFirst = kProgramBuildVersion;
    if (inSetLast)
        ioId.mMeridoxVersionLast = kProgramBuildVersion;
}

namespace
{
// An optional '-' and decimal digits up to the first other character; 0 when
// there is no digit or the number does not fit an int32.
std::int32_t LeadingInteger(std::string_view inText)
{
    std::size_t at = 0;
    const bool negative = !inText.empty() && inText[0] == '-';
    if (negative)
        ++at;
    const std::size_t first = at;
    long long value = 0;
    while (at < inText.size() && inText[at] >= '0' && inText[at] <= '9')
    {
        value = value * 10 + (inText[at] - '0');
        // Checked after each digit so that a long run of digits cannot overflow the long long. The
        // extra 1 lets 2147483648 through, which "-2147483648" needs; without the minus sign the
        // range test after the loop turns it into 0.
        if (value > static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1)
            return 0;
        ++at;
    }
    if (at == first)
        return 0;
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(value);
}

std::pair<std::int32_t, std::int32_t> MajorMinor(const std::string& inVersion)
{
    const std::size_t dot = inVersion.find('.');
    if (inVersion.empty() || dot == std::string::npos)
        return {0, 0};
    const std::int32_t major = LeadingInteger(std::string_view(inVersion).substr(0, dot));
    // Everything after the first dot is passed on, and LeadingInteger stops at the next one:
    // "1.13.4.6366" gives major 1 and minor 13.
    const std::int32_t minor = LeadingInteger(std::string_view(inVersion).substr(dot + 1));
    if (major == 0 && minor == 0)
        CLog::Write("preset", kLogWarning, "Invalid version string : ", inVersion);
    return {major, minor};
}
} // namespace

bool VersionAStrictlyGreaterThanVersionB(const std::string& inA, const std::string& inB)
{
    // Pairs compare the major number first, then the minor, as numbers: 1.13 is greater than 1.9.
    // Later parts do not count, so 1.13.4 is not greater than 1.13.2.
    return MajorMinor(inA) > MajorMinor(inB);
}

} // namespace Vorlake::JuceVorlakeLib
