// Featured presets: the list of preset files an instrument's folder names in
// "presets.featured.xml", written into the Featured table in its order. And
// the steps through the result list those ranks sort.
#include "PresetBrowser/PresetBrowserModel.h"

#include "NameValidator.h"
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
            // A path below the database folder: "/KYV V/Factory/..." or, as
            // the factory bank writes it, "KYV V/Factory/...". The same list
            // names the default preset of a bank, whose lookup wants the
            // product folder as the first part of the path; without the
            // separator added here those items would name no file and the
            // factory presets would lose their ranks.
            const std::string path = GetRequiredAttribute(item.Get(), "path");
            read.mPath = folder + (path.empty() || path.front() == '/' ? "" : "/") + path;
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
        // Rows are stored under the normal form of their path.
        const std::string key = GetPresetKeyFromFilePath(NormalizePresetPath(std::filesystem::path(item.mPath), true));
        if (!key.empty())
            mDatabase->execute("INSERT INTO Featured (instrument_key, preset_key, featured_idx) VALUES (?, ?, ?)",
                               {inInstrumentKey, KeyValue(key), index});
        else if (!item.mIgnoreMissing)
            CLog::Write(kCategory, kLogError, "Preset ", item.mPath, " from presets.featured.xml not found in db.");
    }
    return !transaction.IsActive() || transaction.Commit();
}

// -- Result navigation -----------------------------------------------------------------------

int PresetBrowserModel::FindResultIndex(const PresetDataId& inId, int inHint) const
{
    const auto matches = [&inId](const ResultEntry& inEntry) {
        return inEntry.mId.mPack == inId.mPack && inEntry.mId.mName == inId.mName;
    };
    if (inHint >= 0 && static_cast<std::size_t>(inHint) < mResults.size() &&
        matches(mResults[static_cast<std::size_t>(inHint)]))
        return inHint;
    const auto found = std::find_if(mResults.begin(), mResults.end(), matches);
    return found != mResults.end() ? static_cast<int>(found - mResults.begin()) : -1;
}

void PresetBrowserModel::SelectNextResult(int inStart)
{
    if (inStart < 0 || static_cast<std::size_t>(inStart) >= mResults.size())
        return;
    for (std::size_t row = static_cast<std::size_t>(inStart); row < mResults.size(); ++row)
        if (!mResults[row].mPath.empty())
        {
            // Rows without a file cannot be loaded: the first with one is the step's end.
            const ResultEntry& entry = mResults[row];
            if (entry.mId.mInstrumentId != 0)
                SetCurrentPreset(entry.mId, entry.mPath, static_cast<int>(row));
            return;
        }
}

void PresetBrowserModel::SelectPreviousResult(int inStart)
{
    if (inStart < 0 || static_cast<std::size_t>(inStart) >= mResults.size())
        return;
    for (int row = inStart; row >= 0; --row)
    {
        const ResultEntry& entry = mResults[static_cast<std::size_t>(row)];
        if (entry.mPath.empty())
            continue;
        if (entry.mId.mInstrumentId != 0)
            SetCurrentPreset(entry.mId, entry.mPath, row);
        return;
    }
}

void ResultEntry::SetFields(const std::string& inPack, const std::string& inName, const std::string& inType,
                            const std::string& inSoundDesigner, const std::string& inArtist,
                            const std::string& inSubtype, std::int32_t inMode, std::int32_t inInstrumentKey,
                            std::int32_t inPart1Instrument, std::int32_t inPart2Instrument,
                            std::int32_t inPart1Variation, std::int32_t inPart2Variation,
                            const std::string& inInstrumentVersion, const std::string& inPart1Version,
                            const std::string& inPart2Version, bool inFavorite, bool inFactory,
                            std::int32_t inVariation, std::int64_t inPresetKey, const std::string& inPath,
                            bool inFeatured, bool inCompanionFactory)
{
    mId.mPack = inPack;
    mId.mName = inName;
    mId.mType = inType;
    mId.mSoundDesigner = inSoundDesigner;
    mId.mArtist = inArtist;
    mId.mSubtype = inSubtype;
    mId.mMode = inMode;
    mId.mInstrumentId = inInstrumentKey;
    mId.mInstrumentPart1 = inPart1Instrument;
    mId.mInstrumentPart2 = inPart2Instrument;
    mId.mInstrumentPart1VariationIdx = inPart1Variation;
    mId.mInstrumentPart2VariationIdx = inPart2Variation;
    mId.mInstrumentVersion = inInstrumentVersion;
    mId.mInstVersionPart1 = inPart1Version;
    mId.mInstVersionPart2 = inPart2Version;
    mId.mFavorite = inFavorite;
    mId.mFactory = inFactory;
    mId.mVariation = inVariation;
    mPresetKey = inPresetKey;
    mPath = inPath;
    mFeatured = inFeatured;
    mCompanionFactory = inCompanionFactory;
}

} // namespace Vorlake::JuceVorlakeLib
