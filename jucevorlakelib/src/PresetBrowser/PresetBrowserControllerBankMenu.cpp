// The bank operations of the bank filters' menu, over the preset rows of
// the database.
#include "PresetBrowser/PresetBrowserController.h"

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
    const std::string& name = inTarget.mBankName;
    if (name.empty() || name.front() == '.' || name.find_first_not_of(kFileNameCharacters) != std::string::npos)
        outError = "The bank name \"" + name + "\" is not valid.";
    else if (IsFactoryBankName(name) || IsFactoryBankName(inSource.mBankName))
        outError = "Factory banks cannot be modified.";
    else if (name != inSource.mBankName && PackExists(name))
        outError = "A bank named \"" + name + "\" already exists.";
    else
        return true;
    return false;
}

bool PresetBrowserController::RenameUserPack(const std::string& inOldName, const std::string& inNewName)
{
    if (IsFactoryBankName(inOldName))
        return false;
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return false;
    Record("rename-pack " + inOldName + " -> " + inNewName);
    // The user pack only: a factory bank of the same name keeps its name.
    const bool renamed = model->GetDatabase().execute("UPDATE Packs SET name = ? WHERE name = ? AND factory = 0",
                                                      {inNewName, inOldName}) == 0;
    UpdateSmartFilledControllers(true);
    return renamed;
}

void PresetBrowserController::DeleteUserPack(const std::string& inName)
{
    if (IsFactoryBankName(inName))
        return;
    Record("delete-pack " + inName);
    std::error_code ignored;
    // A row's path comes from the database: only files inside the presets root are removed.
    const std::string root = GetPresetsRootFolder();
    if (PresetBrowserModel* model = GetUsableModel())
    {
        ScopedTransaction transaction(model->GetDatabase());
        for (const PresetDatabaseRow& row : ReadPresetRows())
        {
            if (row.mId.mFactory || row.mId.mPack != inName)
                continue;
            if (!row.mPath.empty())
                if (const auto inside = ResolvePathInside(root, row.mPath))
                    std::filesystem::remove(*inside, ignored);
            model->DeletePresetRows(static_cast<int>(row.mKey), false);
        }
        model->GetDatabase().execute("DELETE FROM Packs WHERE name = ? AND factory = 0", {inName});
        transaction.Commit();
    }
    try
    {
        std::filesystem::remove(BankImagePath(inName), ignored);
    }
    catch (const std::exception& error)
    {
        CLog::Write("preset", kLogError, "[PresetBrowserController] no bank image folder: ", error.what());
    }
    UpdateSmartFilledControllers(true);
    RefreshPresetList(true, false);
}

// Recorded for now: it will write the bank into an archive the user places.
bool PresetBrowserController::ExportBank(const std::string& inName)
{
    if (!mHasPresetToolbar)
        return false;
    Record("export-bank " + inName);
    return true;
}

} // namespace Vorlake::JuceVorlakeLib
