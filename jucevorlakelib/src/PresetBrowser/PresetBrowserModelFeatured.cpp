// Featured presets: the list of preset files an instrument's folder names in
// "presets.featured.xml", written into the Featured table in its order.
#include "PresetBrowser/PresetBrowserModel.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/Log.h"
#include "basictools/XmlReader.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

// The database folder with forward slashes, as stored preset paths begin.
std::string FolderText(const std::string& inDatabasePath)
{
    std::string folder = std::filesystem::path(inDatabasePath).parent_path().string();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}
} // namespace

std::string PresetBrowserModel::GetFeaturedPresetsFile(std::uint32_t inInstrumentKey) const
{
    std::string path = (std::filesystem::path(mDatabasePath).parent_path() /
                        InstrumentCatalog::GetFullName(inInstrumentKey, true) / "presets.featured.xml")
                           .string();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool PresetBrowserModel::LoadFeaturedPresets(std::uint32_t inInstrumentKey)
{
    return LoadFeaturedPresets(inInstrumentKey, GetFeaturedPresetsFile(inInstrumentKey));
}

bool PresetBrowserModel::LoadFeaturedPresets(std::uint32_t inInstrumentKey, const std::string& inFile)
{
    std::unique_ptr<XMLReader> reader;
    try
    {
        reader = std::make_unique<XMLReader>(std::filesystem::path(inFile));
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[LoadFeaturedPresets] ", error.what());
        return false;
    }
    if (!reader->IsValid())
        return false;
    // The whole file first: a broken item leaves the instrument's rows as they were.
    struct Item
    {
        std::string mPath;
        bool mIgnoreMissing = false;
    };
    std::vector<Item> items;
    const std::string folder = FolderText(mDatabasePath);
    try
    {
        for (auto item = XmlNamedChildIterator::Begin(reader->GetRootNode(), "item"); item; ++item)
        {
            Item read;
            if (const XmlAttribute* flag = FindXmlAttribute(item.Get(), "ignore-not-existing"))
                read.mIgnoreMissing = GetBoolAttribute(flag, XmlName(item.Get()));
            read.mPath = folder + GetRequiredAttribute(item.Get(), "path");
            items.push_back(std::move(read));
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "[LoadFeaturedPresets] ", inFile, " : ", error.what(),
                    " (the featured presets are left as they were)");
        return false;
    }
    ScopedTransaction transaction(*mDatabase);
    mDatabase->execute("DELETE FROM Featured WHERE instrument_key = ?", {inInstrumentKey});
    int index = 0;
    for (const Item& item : items)
    {
        ++index;
        const std::string key = GetPresetKeyFromFilePath(item.mPath);
        if (!key.empty())
            mDatabase->execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                               {inInstrumentKey, KeyValue(key), index});
        else if (!item.mIgnoreMissing)
            CLog::Write(kCategory, kLogError, "Preset ", item.mPath, " from presets.featured.xml not found in db.");
    }
    return !transaction.IsActive() || transaction.Commit();
}

} // namespace Vorlake::JuceVorlakeLib
