#include "VST3/DefaultPreset.h"

#include "Preset/PresetArchive.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetPartNaming.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlReader.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace Vorlake::WrapperLib
{
namespace
{
namespace fs = std::filesystem;
using JuceVorlakeLib::PresetData;

std::vector<std::string> SplitAtSlash(std::string_view inText)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = inText.find('/', start);
        parts.emplace_back(inText.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The first featured item of the product in the bank; empty when none. Sets
// outReadable false when the file is missing or cannot be parsed.
std::string FindFeaturedPath(const fs::path& inFeaturedFile, const std::string& inProductTitle,
                             const std::string& inBank, bool& outReadable)
{
    outReadable = false;
    std::error_code error;
    if (!fs::is_regular_file(inFeaturedFile, error))
        return {};
    try
    {
        XMLReader reader(inFeaturedFile);
        if (!reader.IsValid())
            return {};
        outReadable = true;
        // The reader's root is the "rootnode" element: a file without one
        // does not parse.
        for (auto item = XmlNamedChildIterator::Begin(reader.GetRootNode(), "item"); item; ++item)
        {
            // "path" is required: an item without it is a file that cannot
            // be read, named with the file in the error below.
            const XmlAttribute* path = FindXmlAttribute(item.Get(), "path");
            if (path == nullptr)
                throw std::runtime_error("an item without its \"path\" attribute");
            const std::string text(XmlValue(path));
            const std::vector<std::string> parts = SplitAtSlash(text);
            if (parts.size() >= 2 && parts[0] == inProductTitle &&
                (inBank.empty() || (parts.size() >= 3 && parts[1] == inBank)))
                return text;
        }
    }
    catch (const std::exception& exception)
    {
        CLog::Write("state", kLogError, "Cannot read ", JuceVorlakeLib::QuotePathForLog(inFeaturedFile), ": ",
                    exception.what());
        outReadable = false;
    }
    return {};
}

// One log entry: the failure, then a line per variable.
void LogFailure(const std::string& inFailure, const std::string& inInitPresetPath, const std::string& inPath,
                const std::string& inPresetDBFolder)
{
    CLog::Write("init", kLogError, inFailure, "\n[LOG] ## initPresetPath = ", inInitPresetPath,
                "\n[LOG] ## path = ", inPath, "\n[LOG] ## presetDBFolder = ", inPresetDBFolder);
}

bool IsReadableFile(const std::string& inPath)
{
    std::error_code error;
    return fs::is_regular_file(JuceVorlakeLib::PresetPathFromUtf8(inPath), error);
}

} // namespace

std::string FindDefaultPresetPath(const std::string& inProductTitle, const std::string& inPresetsRoot,
                                  const std::string& inFeaturedFileName, const std::string& inBank)
{
    if (inProductTitle.empty())
        return {};
    const std::string preference = JuceVorlakeLib::GetDefaultPresetPrefPath(inBank);
    std::error_code error;
    if (!preference.empty() && fs::is_regular_file(JuceVorlakeLib::PresetPathFromUtf8(preference), error))
        return preference;

    const fs::path root = JuceVorlakeLib::PresetPathFromUtf8(inPresetsRoot);
    const fs::path productFolder = root / JuceVorlakeLib::PresetPathFromUtf8(inProductTitle);
    bool readable = false;
    std::string featured = FindFeaturedPath(productFolder / JuceVorlakeLib::PresetPathFromUtf8(inFeaturedFileName),
                                            inProductTitle, inBank, readable);
    if (!readable)
        return {};
    if (!featured.empty())
        return featured;

    const std::string bankFolder = inBank.empty() ? "Factory" : inBank;
    const fs::path folder = productFolder / "Factory" / JuceVorlakeLib::PresetPathFromUtf8(bankFolder);
    if (!fs::is_directory(folder, error))
        return {};
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = JuceVorlakeLib::PresetPathToUtf8(entry->path().filename());
        if (entry->is_regular_file(error) && (name.size() < 2 || name[0] != '.'))
            return inProductTitle + "/Factory/" + bankFolder + "/" + name;
    }
    return {};
}

bool LoadDefaultPresetFile(const std::string& inInitPresetPath, const std::string& inPresetDBFolder,
                           PresetData& outPreset)
{
    if (inInitPresetPath.empty())
    {
        CLog::Write("init", kLogError, "Load default preset failed - init preset path empty");
        return false;
    }
    std::string path = inInitPresetPath;
    const bool relative = !JuceVorlakeLib::PresetPathFromUtf8(path).is_absolute();
    // A relative path names a place under the presets root, not under the
    // working directory of the host: tried there first, a file of that name in
    // whatever folder the host runs from would be loaded as the default preset
    // in place of the product's own.
    if ((relative && !inPresetDBFolder.empty()) || !IsReadableFile(path))
    {
        if (!inPresetDBFolder.empty())
            path = inPresetDBFolder + "/" + inInitPresetPath;
        if (!IsReadableFile(path))
        {
            LogFailure("Load preset failed [File not found] ", inInitPresetPath, path, inPresetDBFolder);
            return false;
        }
    }
    try
    {
        const std::filesystem::path file = JuceVorlakeLib::PresetPathFromUtf8(path);
        if (const std::string refusal = CheckFileSizeLimit(file, kMaxStateBytes); !refusal.empty())
            throw JuceVorlakeLib::PresetArchiveError("input stream error", refusal);
        DataFileStream stream(file, "init", kMaxStateBytes);
        if (!stream.is_open())
            throw JuceVorlakeLib::PresetArchiveError("input stream error", "the file cannot be opened");
        PresetData preset;
        JuceVorlakeLib::ReadPresetDataFromStream(preset, stream);
        // A factory preset keeps the user's like beside it, not in its file:
        // the header's heart shows it from the first preset on.
        if (preset.mId.mFactory)
            JuceVorlakeLib::ReadPresetInfoFile(file, preset.mId);
        preset.UpgradeToCurrentVersion();
        outPreset = std::move(preset);
        return true;
    }
    catch (const std::exception& error)
    {
        LogFailure("Read preset failed : " + JuceVorlakeLib::DescribeArchiveError(error), inInitPresetPath, path,
                   inPresetDBFolder);
    }
    return false;
}

void PresetSlotNames::Build(PresetConversionContext& outContext, const InstrumentParamDescArray* inDescriptorView,
                            std::uint32_t inPart, PresetData& ioPreset, std::uint32_t inInstrumentId)
{
    outContext.mPreset = &ioPreset;
    outContext.mPart = inPart;
    outContext.mInstrumentId = inInstrumentId;
    outContext.mDescriptorView = inDescriptorView;
    outContext.mDescriptors = inDescriptorView ? inDescriptorView->Find(inInstrumentId) : nullptr;
    outContext.mNamePrefix = JuceVorlakeLib::SlotKeyPrefix(inPart);
    outContext.mLabel = inPart == 0 ? std::string() : "Part " + std::to_string(inPart);
    if (inPart == 0)
        outContext.mPartId = ioPreset.mId;
    else if (inPart <= ioPreset.mSlotIds.size())
        outContext.mPartId = ioPreset.mSlotIds[inPart - 1];
    else
        outContext.mPartId = JuceVorlakeLib::PresetDataId();
}

bool VersionnedPresetConverter::ConvertPreset(PresetConversionContext&)
{
    return false;
}

VersionnedPresetConverter& VersionnedPresetConverter::GetShared()
{
    static VersionnedPresetConverter converter;
    return converter;
}

} // namespace Vorlake::WrapperLib
