// What the preset menus ask of the preset browser controller: lists of
// banks, types and presets of the database, and the browser's filter state.
// The browser controller implements it; the preset manager hands it out
// (IPresetManager::FindPresetBrowserQueries, null while none exists).
#pragma once

#include "Preset/PresetData.h"
#include "PresetBrowser/SmartFilledController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetBrowserQueries
{
public:
    // Bank kinds of the queries.
    enum BankKind : int
    {
        kFactoryBanks = 0,
        kUserBanks = 1,
        kAllBanks = 2,
    };

    virtual ~IPresetBrowserQueries() = default;

    // Distinct bank names of visible presets of one kind (0 factory, 1 user),
    // ordered by lower-case name. Mode 0 single, 1 multi, 2 any.
    virtual std::vector<std::string> GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId) = 0;
    // Distinct type names of the visible presets of a bank (empty: all banks)
    // and bank kind, ordered case-insensitively.
    virtual std::vector<std::string> GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                                  std::int32_t inInstrumentId) = 0;
    // The instrument's visible presets.
    virtual std::vector<PresetDataId> GetPresets(int inMode, std::int32_t inInstrumentId) = 0;
    // Filtered by pack (when given), bank kind, type, subtype (when given) and
    // all the given characteristics.
    virtual std::vector<PresetDataId> GetPresetsByTypesAndPacks(int inMode, const std::string& inPack, int inPackKind,
                                                                const std::string& inType, std::int32_t inInstrumentId,
                                                                const std::string& inSubtype,
                                                                const std::vector<std::string>& inCharacteristics,
                                                                bool inFlag) = 0;
    // More than one type selected, any other filter selected, or a search text.
    virtual bool HasActiveFilters() = 0;
    // The listing mode (1 and 2 are special listings that count as filtering).
    virtual int GetListingMode() = 0;
    // The rows the browser shows, in their order.
    virtual std::vector<PresetDataId> GetCurrentResults() = 0;
    virtual SmartFilledController& GetFilterTypesController() = 0;
    virtual SmartFilledController& GetFilterSubtypesController() = 0;
};

} // namespace Vorlake::JuceVorlakeLib
