// The bank operations of the bank filters' menu, over the preset rows of
// the database.
#include "PresetBrowser/PresetBrowserController.h"

#include "PresetBrowser/BrowserToolbarPreset.h"

#include "NameValidator.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "PresetBrowser/SmartFilledBank.h"

#include "Preset/PresetLocations.h"
#include "basictools/Log.h"
#include "basictools/PathInside.h"

#include <algorithm>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{

std::vector<std::string> PresetBrowserController::GetBankNames(bool inUserOnly)
{
    // The rows come in the order of their keys.
    std::vector<std::string> names;
    for (const PresetDatabaseRow& row : ReadPresetRows())
        if ((!inUserOnly || !row.mId.mFactory) && std::find(names.begin(), names.end(), row.mId.mPack) == names.end())
            names.push_back(row.mId.mPack);
    return names;
}

bool PresetBrowserController::ValidateSaveDestination(const PresetSaveDescription& inTarget,
                                                      const PresetSaveDescription& inSource, std::string& outError)
{
    PresetInfoRecord record;
    record.mBankName = inSource.mBankName;
    record.mInstrumentKey = inTarget.mInstrumentKey;
    if (!ValidateSaveDestination(SaveTarget{"", inTarget.mBankName}, record, outError))
        return false;
    if (IsFactoryBankName(inSource.mBankName))
        outError = "Factory banks cannot be modified.";
    else if (inTarget.mBankName != inSource.mBankName && PackExists(inTarget.mBankName))
        outError = "A bank named \"" + inTarget.mBankName + "\" already exists.";
    else
        return true;
    return false;
}

// The preset toolbar asks where the archive goes and writes the bank's presets into it.
bool PresetBrowserController::ExportBank(const std::string& inName)
{
    if (!mHasPresetToolbar || mToolbar == nullptr)
        return false;
    mToolbar->ExportBank(inName);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
