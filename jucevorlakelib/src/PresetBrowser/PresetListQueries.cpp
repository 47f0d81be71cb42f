/*
 * Answers the preset menus' queries by scanning the in-memory list from start to end on each call,
 * with no index or cache. The name queries gather one text per matching preset and pass the lot
 * through a shared sort that drops duplicates, while the preset queries return copies of the
 * matching identities in list order. Each query also raises a shared counter, so even calls that
 * only read the list change the object.
 */
#include "PresetBrowser/PresetListQueries.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib
{

namespace PresetQueryRules
{
bool MatchesMode(const PresetDataId& inId, int inMode)
{
    return inMode == 2 || inId.mMode == inMode;
}

bool MatchesBankKind(const PresetDataId& inId, int inBankKind)
{
    // The comparison pairs the requested kind with the factory flag: a user request gives false on
    // the left, which matches only presets whose flag is false. Any value other than the two named
    // constants therefore acts as a user request.
    return inBankKind == IPresetBrowserQueries::kAllBanks ||
           (inBankKind == IPresetBrowserQueries::kFactoryBanks) == inId.mFactory;
}

bool HasCharacteristic(const PresetDataId& inId, const std::string& inName)
{
    return std::any_of(inId.mCharacteristics.begin(), inId.mCharacteristics.end(), [&](const auto& inGroup) {
        return std::find(inGroup.second.begin(), inGroup.second.end(), inName) != inGroup.second.end();
    });
}

bool IsVisible(const PresetDataId& inId)
{
    return inId.mPlaylistPreset == 0;
}

std::vector<std::string> SortedDistinctCaseless(std::vector<std::string> inTexts)
{
    const auto lower = [](const std::string& inText) {
        std::string result = inText;
        // Going through unsigned char matters because std::tolower is undefined for negative
        // values, which bytes of non-ASCII text can be where char is signed.
        std::transform(result.begin(), result.end(), result.begin(),
                       [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
        return result;
    };
    // The exact sort puts equal texts side by side, as std::unique needs, and fixes the order of
    // texts differing only in case, which the stable sort then keeps. For example bell, Pad, Bell,
    // Pad becomes Bell, Pad, bell and finally Bell, bell, Pad.
    std::sort(inTexts.begin(), inTexts.end());
    inTexts.erase(std::unique(inTexts.begin(), inTexts.end()), inTexts.end());
    std::stable_sort(inTexts.begin(), inTexts.end(),
                     [&](const std::string& inA, const std::string& inB) { return lower(inA) < lower(inB); });
    return inTexts;
}
} // namespace PresetQueryRules

using namespace PresetQueryRules;

std::vector<std::string> PresetListQueries::GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId)
{
    ++mQueryCount;
    std::vector<std::string> names;
    // Presets without a pack add no entry; an empty pack name means "no pack filter" in the
    // queries below.
    for (const PresetDataId& id : mPresets)
        if (IsVisible(id) && id.mInstrumentId == inInstrumentId && MatchesMode(id, inMode) &&
            MatchesBankKind(id, inKind) && !id.mPack.empty())
            names.push_back(id.mPack);
    return SortedDistinctCaseless(std::move(names));
}

std::vector<std::string> PresetListQueries::GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                                         std::int32_t inInstrumentId)
{
    ++mQueryCount;
    std::vector<std::string> names;
    for (const PresetDataId& id : mPresets)
        if (IsVisible(id) && id.mInstrumentId == inInstrumentId && MatchesMode(id, inMode) &&
            MatchesBankKind(id, inPackKind) && (inPack.empty() || id.mPack == inPack) && !id.mType.empty())
            names.push_back(id.mType);
    return SortedDistinctCaseless(std::move(names));
}

std::vector<PresetDataId> PresetListQueries::GetPresets(int inMode, std::int32_t inInstrumentId)
{
    ++mQueryCount;
    std::vector<PresetDataId> presets;
    // Visibility is not tested here, so hidden presets are returned too, unlike in the name
    // queries.
    for (const PresetDataId& id : mPresets)
        if (id.mInstrumentId == inInstrumentId && MatchesMode(id, inMode))
            presets.push_back(id);
    return presets;
}

std::vector<PresetDataId> PresetListQueries::GetPresetsByTypesAndPacks(
    int inMode, const std::string& inPack, int inPackKind, const std::string& inType, std::int32_t inInstrumentId,
    const std::string& inSubtype, const std::vector<std::string>& inCharacteristics, bool /*inFlag*/)
{
    ++mQueryCount;
    std::vector<PresetDataId> presets;
    for (const PresetDataId& id : mPresets)
    {
        if (id.mInstrumentId != inInstrumentId || !MatchesMode(id, inMode) || !MatchesBankKind(id, inPackKind))
            continue;
        if ((!inPack.empty() && id.mPack != inPack) || (!inType.empty() && id.mType != inType) ||
            (!inSubtype.empty() && id.mSubtype != inSubtype))
            continue;
        // An empty list accepts every preset that got this far; otherwise all names must be
        // present, though each may come from a different group.
        if (std::all_of(inCharacteristics.begin(), inCharacteristics.end(),
                        [&](const std::string& inName) { return HasCharacteristic(id, inName); }))
            presets.push_back(id);
    }
    return presets;
}

} // namespace Vorlake::JuceVorlakeLib
