// The preset menus' queries answered from a list of preset identities held in
// memory: for tools, tests and benchmarks that have no database (the plug-in
// answers them from its preset database).
#pragma once

#include "Preset/IPresetBrowserQueries.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The rules of the queries over any list of identities.
namespace PresetQueryRules
{
// Mode 2 matches every preset; 0 and 1 match the preset's multi flag.
bool MatchesMode(const PresetDataId& inId, int inMode);
// Bank kind 0 factory only, 1 user only, 2 both.
bool MatchesBankKind(const PresetDataId& inId, int inBankKind);
// Whether the preset carries the characteristic in any of its groups.
bool HasCharacteristic(const PresetDataId& inId, const std::string& inName);
// A hidden-in-browser preset is not visible.
bool IsVisible(const PresetDataId& inId);
// Distinct texts sorted by their lower-case form.
std::vector<std::string> SortedDistinctCaseless(std::vector<std::string> inTexts);
} // namespace PresetQueryRules

class PresetListQueries : public IPresetBrowserQueries
{
public:
    PresetListQueries() = default;
    explicit PresetListQueries(std::vector<PresetDataId> inPresets) : mPresets(std::move(inPresets)) {}

    std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId) override;
    std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                          std::int32_t inInstrumentId) override;
    std::vector<PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId) override;
    std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind,
                                                        const std::string& inType, std::int32_t inInstrumentId,
                                                        const std::string& inSubtype,
                                                        const std::vector<std::string>& inCharacteristics,
                                                        bool inFlag) override;
    bool HasActiveFilters() override { return mActiveFilters; }
    int GetListingMode() override { return mListingMode; }
    std::vector<PresetDataId> GetCurrentResults() override { return mResults; }
    SmartFilledController& GetFilterTypesController() override { return mTypes; }
    SmartFilledController& GetFilterSubtypesController() override { return mSubtypes; }

    std::vector<PresetDataId> mPresets;
    std::vector<PresetDataId> mResults;
    bool mActiveFilters = false;
    int mListingMode = 0;
    FilterTypesController mTypes;
    FilterSubtypesController mSubtypes;
    // Number of queries answered (menus are rebuilt from scratch at every show).
    int mQueryCount = 0;
};

} // namespace Vorlake::JuceVorlakeLib
