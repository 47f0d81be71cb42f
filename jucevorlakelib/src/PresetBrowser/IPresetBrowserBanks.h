// What the bank filters ask of the preset browser controller: the user banks,
// the checks and operations of the bank menu (rename, delete, export). The
// browser controller implements it; a filter reaches it through its
// SmartFilledController (null while no browser controller exists).
#pragma once

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The save destination a bank rename is checked as.
struct PresetSaveDescription
{
    std::string mBankName;
    // The instrument key as decimal text.
    std::string mInstrumentKey;
};

class IPresetBrowserBanks
{
public:
    virtual ~IPresetBrowserBanks() = default;

    // The names of the banks; with inUserOnly those whose factory flag is 0,
    // ordered by bank key.
    virtual std::vector<std::string> GetBankNames(bool inUserOnly) = 0;
    // The key of the current instrument.
    virtual int GetCurrentInstrumentKey() const = 0;
    // Whether a save, save-as or move to inTarget from inSource is allowed;
    // false with the reason in outError.
    virtual bool ValidateSaveDestination(const PresetSaveDescription& inTarget, const PresetSaveDescription& inSource,
                                         std::string& outError) = 0;
    // Renames a user bank; the factory banks are refused (false). A refusal
    // or a failure puts why into outReason, when given.
    virtual bool RenameUserPack(const std::string& inOldName, const std::string& inNewName,
                                std::string* outReason = nullptr) = 0;
    // Deletes a user bank with its presets, its image and its rows, then
    // refreshes; false when no user bank has that name or its files could
    // not all be removed.
    virtual bool DeleteUserPack(const std::string& inName) = 0;
    // Exports the bank as the preset toolbar does; false when there is no toolbar.
    virtual bool ExportBank(const std::string& inName) = 0;
};

} // namespace Vorlake::JuceVorlakeLib
