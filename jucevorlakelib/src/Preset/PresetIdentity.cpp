/*
 * Compares presets, derives the file path and JSON description of one from its identity, and puts
 * a new identity into a copy of a preset. Path building runs in one chain: the JSON form takes the
 * JSON path, which prefixes the instrument name to the file path, whose pack and name pass through
 * the component filter. The preset comparison starts with the id equality, which it also relies on
 * for slot and part ids, so a field left out of that operator goes unnoticed at every level.
 */
#include "Preset/PresetData.h"
#include "Preset/PresetWithIdentity.h"

#include "Preset/InstrumentCatalog.h"

#include "basictools/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Vorlake::JuceVorlakeLib
{

bool PresetDataId::operator==(const PresetDataId& inOther) const
{
    return mName == inOther.mName && mSoundDesigner == inOther.mSoundDesigner && mPack == inOther.mPack &&
           mArtist == inOther.mArtist && mType == inOther.mType && mSubtype == inOther.mSubtype &&
           mInstrumentId == inOther.mInstrumentId && mFavorite == inOther.mFavorite &&
           mCharacteristics == inOther.mCharacteristics && mComment == inOther.mComment &&
           mFactory == inOther.mFactory && mSaveTime == inOther.mSaveTime &&
           mInstrumentVersion == inOther.mInstrumentVersion && mExtraFlag1 == inOther.mExtraFlag1 &&
           mExtraFlag2 == inOther.mExtraFlag2 && mExtraFlag3 == inOther.mExtraFlag3 && mMode == inOther.mMode;
}

std::string PresetPathComponent(std::string_view inName)
{
    std::string component(inName);
    for (char& c : component)
        if (c == '/' || c == '\\')
            c = '_';
    // Only names made wholly of dots change here: ".." becomes "__", while "a..b" stays. An empty
    // name stays empty.
    if (!component.empty() && component.find_first_not_of('.') == std::string::npos)
        for (char& c : component)
            c = '_';
    return component;
}

namespace
{
std::filesystem::path PathFromUtf8(std::string_view inText)
{
    // The char8_t string makes the path read the bytes as UTF-8 whatever the platform's narrow
    // encoding is.
    return std::filesystem::path(std::u8string(inText.begin(), inText.end()));
}
} // namespace

std::filesystem::path PresetDataId::GetFilePath(const std::filesystem::path& inRoot, bool inFactory) const
{
    std::filesystem::path path = inRoot;
    path /= inFactory ? "Factory" : "User";
    path /= PathFromUtf8(PresetPathComponent(mPack));
    path /= PathFromUtf8(PresetPathComponent(mName));
    return path;
}

std::filesystem::path PresetDataId::GetJsonPath() const
{
    // The empty root keeps the right-hand path relative; appending an absolute path would discard
    // the instrument folder.
    return PathFromUtf8(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(mInstrumentId), true)) /
           GetFilePath(std::filesystem::path(), mFactory);
}

nlohmann::json PresetDataId::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    const std::u8string path = GetJsonPath().generic_u8string();
    object["path"] = std::string(path.begin(), path.end());
    if (!mFactory)
    {
        object["preset_name"] = mName;
        object["type_name"] = mType;
        object["instrument_name"] = InstrumentCatalog::GetName(static_cast<std::uint32_t>(mInstrumentId));
    }
    return object;
}

namespace
{
constexpr float kValueTolerance = 0.00001f;

// Within the tolerance, or the same non-number. A NaN against a number
// counts as a difference (the difference test alone would call them equal,
// and a value lost to NaN would pass the writer's read-back check).
bool ValuesMatch(float inA, float inB)
{
    // The equality test also covers equal infinities, whose difference is NaN and would fail the
    // tolerance test below.
    if (inA == inB || (std::isnan(inA) && std::isnan(inB)))
        return true;
    return std::fabs(inA - inB) < kValueTolerance;
}
} // namespace

bool PresetData::IsDifferentFrom(const PresetData& inOther) const
{
    if (!(mId == inOther.mId))
        return true;

    // The loop below walks both tables in step and tests only this one's end, so the sizes must
    // match first.
    if (mValues.size() != inOther.mValues.size())
        return true;
    for (auto it = mValues.begin(), other = inOther.mValues.begin(); it != mValues.end(); ++it, ++other)
    {
        if (it->first != other->first || !ValuesMatch(it->second, other->second))
        {
            CLog::Write("preset", kLogInfo, "Preset are different ", it->first, " : ", it->second,
                        " =/= ", other->first, " : ", other->second);
            return true;
        }
    }

    if (mData != inOther.mData)
        return true;
    if (mSlotIds != inOther.mSlotIds)
        return true;
    return mSlotPartIds != inOther.mSlotPartIds;
}

PresetData BuildPresetWithIdentity(const PresetDataId& inId, const PresetData& inCurrent, int inPart,
                                   std::uint32_t inInstrumentId)
{
    PresetData preset = inCurrent;
    if (inPart <= 0)
    {
        preset.mId = inId;
        preset.mId.mInstrumentId = static_cast<std::int32_t>(inInstrumentId);
        return preset;
    }
    // Part numbers start at 1 and slot ids at index 0: part 2 of a preset without slots grows the
    // list to two, leaving a default id at index 0. The instrument argument is not used for a
    // part, which keeps the one in its id.
    if (preset.mSlotIds.size() < static_cast<std::size_t>(inPart))
        preset.mSlotIds.resize(static_cast<std::size_t>(inPart));
    preset.mSlotIds[static_cast<std::size_t>(inPart - 1)] = inId;
    // A preset already in multi mode keeps its container instrument.
    if (preset.mId.mMode != PresetDataId::eMode_Multi)
    {
        preset.mId.mMode = PresetDataId::eMode_Multi;
        preset.mId.mInstrumentId = static_cast<std::int32_t>(kMeridoxVInstrumentId);
    }
    return preset;
}

} // namespace Vorlake::JuceVorlakeLib
