#include "PresetBrowser/BankArchiveImport.h"

#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

std::string GroupRefusedFiles(const std::vector<std::string>& inLines)
{
    std::vector<std::pair<std::string, std::string>> groups;
    for (const std::string& line : inLines)
    {
        const std::size_t why = line.rfind(" (");
        const std::size_t path = line.find("\": \"");
        std::string key = "Not written: " + line;
        std::string file;
        if (why != std::string::npos && path != std::string::npos && path < why)
        {
            key = "Not written from " + line.substr(0, path + 1) + line.substr(why) + ": ";
            file = line.substr(path + 4, why - path - 5);
        }
        auto group =
            std::find_if(groups.begin(), groups.end(), [&key](const auto& inGroup) { return inGroup.first == key; });
        if (group == groups.end())
            groups.emplace_back(key, file);
        else if (!file.empty())
            group->second += ", " + file;
    }
    std::string text;
    for (const auto& [key, files] : groups)
        text += key + files + "\n";
    return text;
}

std::string BankArchiveImport::Headline(const std::string& inPath) const
{
    const std::string tail = !mFailed.empty() ? ". List of preset in error :" : !mRefusedFiles.empty() ? "." : "";
    return kImportErrorText + inPath + tail;
}

std::string BankArchiveImport::Details() const
{
    // A line per refused preset: its name quoted with control characters
    // written out, its bank and the reason when known. The names come from
    // the archive, and a raw line break in one would read as another refused
    // preset; and the name alone leaves the user no sign of what to change (a
    // name or bank name the library refuses), so the archive would be
    // imported again, and refused again.
    std::string details;
    for (std::size_t i = 0; i < mFailed.size(); ++i)
        details += DescribeRefusedPreset(mFailed[i], i < mFailureReasons.size() ? mFailureReasons[i] : "") + "\n";
    details += GroupRefusedFiles(mRefusedFiles);
    // Said where anything was left out: "an error occured" alone reads as
    // nothing imported, and the user would import the bank again beside it.
    if (!details.empty() && !mImported.empty())
        details += std::to_string(mImported.size()) + (mImported.size() == 1 ? " preset was" : " presets were") +
                   " imported.\n";
    return details;
}

std::string DescribeImportedPresets(const std::vector<PresetDataId>& inPresets)
{
    if (inPresets.empty())
        return {};
    // Banks in the order their first preset came in.
    std::vector<std::pair<std::string, std::size_t>> banks;
    for (const PresetDataId& id : inPresets)
    {
        auto bank =
            std::find_if(banks.begin(), banks.end(), [&id](const auto& inBank) { return inBank.first == id.mPack; });
        if (bank == banks.end())
            banks.emplace_back(id.mPack, 1);
        else
            ++bank->second;
    }
    const auto presets = [](std::size_t inCount) {
        return std::to_string(inCount) + (inCount == 1 ? " preset" : " presets");
    };
    const auto intoBank = [](const std::string& inBank) { return "into the bank \"" + inBank + "\""; };
    if (banks.size() == 1)
        return presets(inPresets.size()) + " imported " + intoBank(banks.front().first) + ".";
    std::string text = presets(inPresets.size()) + " imported:";
    for (std::size_t i = 0; i < banks.size(); ++i)
        text += (i == 0 ? " " : ", ") + std::to_string(banks[i].second) + " " + intoBank(banks[i].first);
    return text + ".";
}

std::string BankArchiveImport::Summary() const
{
    std::vector<PresetDataId> ids;
    ids.reserve(mImported.size());
    for (const PresetData& preset : mImported)
        ids.push_back(preset.mId);
    return DescribeImportedPresets(ids);
}

BankArchiveImport ImportBankArchive(IPresetManager* inManager, const std::string& inPath)
{
    BankArchiveImport outcome;
    std::vector<PresetData> presets;
    const auto fail = [&outcome](const PresetDataId& inId, std::string inReason) {
        outcome.mFailed.push_back(inId);
        outcome.mFailureReasons.resize(outcome.mFailed.size());
        outcome.mFailureReasons.back() = std::move(inReason);
    };
    try
    {
        // The archive's own files are written by the import itself, where the
        // preset manager places them (samples in the samples folder).
        std::vector<RefusedBankEntry> refusedEntries;
        std::vector<PresetDataId> notWritten;
        const std::filesystem::path archive = PresetPathFromUtf8(inPath);
        outcome.mRead = inManager != nullptr
                            ? inManager->ImportBank(archive, presets, notWritten, PresetBankFolders::Default(),
                                                    &refusedEntries, &outcome.mRefusedFiles)
                            : Import(archive, presets, notWritten, ImportFilesCallback(), PresetBankFolders::Default(),
                                     &refusedEntries, &outcome.mRefusedFiles);
        for (const PresetDataId& id : notWritten)
            fail(id, "");
        // Entries refused one by one (a name leading elsewhere, a damaged
        // preset) and files refused do not stop the others: they are listed
        // as not imported.
        for (const RefusedBankEntry& entry : refusedEntries)
        {
            PresetDataId id;
            id.mName = PresetPathToUtf8(PresetPathFromUtf8(entry.mEntry).filename());
            fail(id, entry.mReason);
        }
        if ((!refusedEntries.empty() || !outcome.mRefusedFiles.empty()) && !presets.empty())
            outcome.mRead = true;
        if (outcome.mRead && inManager != nullptr)
        {
            // Names from the archive become folders and files: a name that
            // could lead elsewhere is refused here, never written.
            std::vector<PresetData> accepted;
            for (PresetData& preset : presets)
            {
                const std::int32_t bank = CheckPresetNameValidity(preset.mId.mPack);
                const std::int32_t name = CheckPresetNameValidity(preset.mId.mName);
                if (bank == 0 && name == 0)
                    accepted.push_back(std::move(preset));
                else
                    fail(preset.mId,
                         bank != 0 ? GetNameValidityMessage("bank", bank) : GetNameValidityMessage("preset", name));
            }
            presets = std::move(accepted);
            // What the import refuses or could not write is not imported either.
            // In batches of rows, under the bank's lock.
            const std::vector<IPresetManager::ImportRefusal> refusals = inManager->AddPresetsToDataBase(presets, true);
            std::vector<bool> imported(presets.size(), true);
            for (const IPresetManager::ImportRefusal& refusal : refusals)
            {
                imported[refusal.mIndex] = false;
                fail(refusal.mId, refusal.mReason);
            }
            for (std::size_t i = 0; i < presets.size(); ++i)
                if (imported[i])
                    outcome.mImported.push_back(std::move(presets[i]));
        }
        else if (outcome.mRead)
            outcome.mImported = std::move(presets);
    }
    catch (const std::exception& error)
    {
        // Located in the import the user asked for, as the toolbar's other
        // import failures are.
        CLog::Write("preset", kLogError, CLogLocation{__FILE__, __LINE__, "Import"}, kImportErrorText, inPath, " : ",
                    error.what());
        outcome.mRead = false;
    }
    return outcome;
}

} // namespace Vorlake::JuceVorlakeLib
