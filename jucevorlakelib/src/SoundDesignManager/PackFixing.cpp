// The fixes of findings 0 to 16: the finding's copy of the preset changed in
// memory, then written back to the library. The fixed preset is written
// first (a temporary file renamed into place) and the old file and row go
// only after that, so a failed save loses nothing.
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SoundDesignChecks.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
namespace fs = std::filesystem;

const std::array<const char*, 31> kSmallWords = {
    "and",  "to", "in",   "of", "is", "as",  "at", "a",  "an", "it", "or",  "on",  "the", "&",  "n",  "for",
    "into", "w",  "with", "m7", "m9", "bpm", "la", "du", "le", "un", "les", "des", "ne",  "de", "it)"};

bool IsSmallWord(const std::string& inWord)
{
    return std::find(kSmallWords.begin(), kSmallWords.end(), inWord) != kSmallWords.end();
}

bool IsDigit(char inChar)
{
    return inChar >= '0' && inChar <= '9';
}

bool IsUpperAscii(char inChar)
{
    return inChar >= 'A' && inChar <= 'Z';
}

char ToUpperAscii(char inChar)
{
    return inChar >= 'a' && inChar <= 'z' ? static_cast<char>(inChar - 'a' + 'A') : inChar;
}

std::vector<std::string> SplitKeepingEmpty(const std::string& inText)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : inText)
    {
        if (c == ' ')
        {
            words.push_back(word);
            word.clear();
        }
        else
            word += c;
    }
    words.push_back(word);
    return words;
}

bool NeedsCapital(const std::string& inWord)
{
    return !inWord.empty() && inWord != "(" && !IsSmallWord(inWord) && !IsDigit(inWord[0]);
}

void ReplaceAll(std::string& ioText, const std::string& inFrom, const std::string& inTo)
{
    for (std::size_t at = ioText.find(inFrom); at != std::string::npos; at = ioText.find(inFrom, at + inTo.size()))
        ioText.replace(at, inFrom.size(), inTo);
}

// mPath up to the old name (or all of it) followed by the new tail.
std::string ReplacePathTail(const std::string& inPath, const std::string& inOld, const std::string& inNewTail)
{
    const std::size_t at = inOld.empty() ? std::string::npos : inPath.find(inOld);
    return (at == std::string::npos ? inPath : inPath.substr(0, at)) + inNewTail;
}

bool IsExistingFile(const fs::path& inPath)
{
    std::error_code error;
    return fs::is_regular_file(inPath, error);
}

bool IsSameFile(const fs::path& inA, const fs::path& inB)
{
    std::error_code error;
    const bool same = fs::equivalent(inA, inB, error);
    return !error && same;
}

} // namespace

std::string TitleCaseName(const std::string& inName)
{
    std::vector<std::string> words = SplitKeepingEmpty(inName);
    for (std::string& word : words)
    {
        if (!NeedsCapital(word))
            continue;
        const bool bracketed = word[0] == '(';
        if (!bracketed || (word.size() > 1 && word[1] >= 'B' && word[1] <= 'Y'))
            word[0] = ToUpperAscii(word[0]);
        else if (word.size() > 1)
            word[1] = ToUpperAscii(word[1]);
    }
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i)
        joined += (i == 0 ? "" : " ") + words[i];
    return joined;
}

bool IsTitleCased(const std::string& inName)
{
    // Every word but the small ones and those that begin with a digit begins
    // with A to Z: a lone "(" does not. The empty pieces between repeated
    // spaces are no words.
    const std::vector<std::string> words = SplitKeepingEmpty(inName);
    return std::all_of(words.begin(), words.end(), [](const std::string& w) {
        return w.empty() || IsSmallWord(w) || IsDigit(w[0]) || IsUpperAscii(w[0]);
    });
}

bool SoundDesignerModeController::FixMacroRanges(PresetData& ioPreset)
{
    // The plug-in knows what the ranges do to its parameters: the preset is
    // loaded, its ranges reset there, and what it then holds is the fixed
    // preset, so the fixed preset sounds as the broken one did.
    PresetLoader* loader = mPresetManager != nullptr ? mPresetManager->GetAsyncPresetLoader() : nullptr;
    if (loader == nullptr)
        return false;
    PresetData loaded = ioPreset;
    if (!mPresetManager->LoadPresetData(loaded, *loader) || !mPresetManager->ResetMacroRanges())
        return false;
    const PresetData state = mPresetManager->GetStatePresetData();
    auto& values = ioPreset.mValues.Write();
    for (const auto& [key, value] : state.mValues)
        values[key] = value;
    auto& data = ioPreset.mData.Write();
    for (const auto& [key, text] : state.mData)
        data[key] = text;
    return true;
}

bool SoundDesignerModeController::FixFinding(Finding& ioFinding)
{
    PresetDataId& id = ioFinding.preset.mId;
    if (id.mName.empty() || id.mPack.empty())
        return false;
    const std::string oldName = id.mName;
    const auto renamed = [&ioFinding, &id, &oldName]() {
        ioFinding.filePath = ReplacePathTail(ioFinding.filePath, oldName, id.mName);
    };
    switch (ioFinding.code)
    {
        case 0:
        {
            std::string& comment = id.mComment;
            if (comment.empty())
                return false;
            comment[0] = ToUpperAscii(comment[0]);
            return IsUpperAscii(comment[0]) || IsDigit(comment[0]) ||
                   (id.mInstrumentId == 26 && comment.compare(0, 3, ".IN") == 0);
        }
        case 1:
        {
            std::string& comment = id.mComment;
            while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t'))
                comment.pop_back();
            comment += ".";
            return true;
        }
        case 2:
            ReplaceAll(id.mName, "( ", "(");
            renamed();
            return id.mName.find("( ") == std::string::npos;
        case 3:
            ReplaceAll(id.mName, " )", ")");
            renamed();
            return id.mName.find(" )") == std::string::npos;
        case 4:
            std::replace(id.mName.begin(), id.mName.end(), '_', ' ');
            renamed();
            return true;
        case 5:
            id.mName = TitleCaseName(id.mName);
            renamed();
            return IsTitleCased(id.mName);
        case 6:
        {
            const std::string oldPack = id.mPack;
            std::replace(id.mPack.begin(), id.mPack.end(), '_', ' ');
            const std::size_t first = id.mPack.find_first_not_of(' ');
            const std::size_t last = id.mPack.find_last_not_of(' ');
            id.mPack = first == std::string::npos ? std::string() : id.mPack.substr(first, last - first + 1);
            ioFinding.filePath = ReplacePathTail(ioFinding.filePath, oldPack, id.mPack + "/" + id.mName);
            // A pack name of nothing but underscores and blanks leaves no name.
            // The save refuses a preset without a pack (its file would land
            // beside the pack folders, out of its pack), so this fix cannot
            // reach its goal and says so before Fix All tries the save.
            return !id.mPack.empty() && id.mPack.find('_') == std::string::npos;
        }
        case 7:
            for (std::uint32_t part = 0; part <= 2; ++part)
                if (!ioFinding.preset.IsInstrumentVariationValid(static_cast<std::int32_t>(part)))
                {
                    ioFinding.preset.UpdatePartVariation(part);
                    break;
                }
            return true;
        case 8:
            if (!id.mFactory)
            {
                id.mFactory = true;
                const std::string user = "User/" + id.mPack + "/" + id.mName;
                const std::size_t at = ioFinding.filePath.find(user);
                if (at != std::string::npos)
                    ioFinding.filePath = ioFinding.filePath.substr(0, at) + "Factory/" + id.mPack + "/" + id.mName;
            }
            return true;
        case 9:
            id.mFavorite = false;
            return true;
        case 10:
            ioFinding.preset.mId.FilterCharacteristics();
            return true;
        case 11:
            ioFinding.preset.mId.ForceTypeFromSubtype();
            return true;
        case 12:
            return FixMacroRanges(ioFinding.preset);
        case 13:
            ioFinding.preset.RemoveMacrosParameters(0);
            return true;
        case 14:
            if (id.mInstrumentId == 60)
                for (const char* key : {"Part1_OnOff", "Part2_OnOff"})
                {
                    const auto it = ioFinding.preset.mValues.find(key);
                    if (it != ioFinding.preset.mValues.end() && it->second <= 0.5f)
                        it->second = 1.0f;
                }
            return true;
        case 15:
            ioFinding.preset.RemoveReservedStateKeys();
            return true;
        case 16:
            ioFinding.preset.EraseKeys(
                {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"},
                {"HardwareMappingChanged", "_Slot1_HardwareMappingChanged", "_Slot2_HardwareMappingChanged"});
            return true;
        default:
            return true;
    }
}

bool SoundDesignerModeController::ApplyFix(Finding& ioFinding, bool inReport)
{
    const fs::path oldFile = PresetPathFromUtf8(ioFinding.initialFilePath);
    const std::string name = ioFinding.preset.mId.mName;

    // The fixed preset goes to the place its id gives, written through a
    // temporary file; the old file and row stay until it is there.
    std::string savedPath;
    const bool saved = SavePresetFromTask(ioFinding.preset, &savedPath);
    // A failed save leaves the old file, its row and its findings as they
    // were: dropping the findings would show a fix that did not happen as
    // done, while the file still holds the fault.
    if (saved)
    {
        // The save decides the folder (Factory in sound-design mode, User
        // otherwise), so the path built from the finding can name another
        // file than the one written. Compared with that path, the old file
        // would stay beside the fixed copy under "Fixed", or the file just
        // written would be deleted as the old one.
        if (!savedPath.empty())
            ioFinding.filePath = savedPath;
        const fs::path newFile = PresetPathFromUtf8(ioFinding.filePath);
        if (IsExistingFile(oldFile) && !IsSameFile(oldFile, newFile))
        {
            DeletePresetFile(ioFinding.initialFilePath);
            RemoveEmptiedFolder(oldFile.parent_path());
        }
        std::lock_guard<std::recursive_mutex> lock(mTaskMutex);
        const std::string foundPath = ioFinding.initialFilePath;
        mWarnings.RemoveFinding(ioFinding.code, foundPath);
        mErrors.RemoveFinding(ioFinding.code, foundPath);
        mWarnings.UpdateFixedFile(foundPath, ioFinding.preset, ioFinding.filePath);
        mErrors.UpdateFixedFile(foundPath, ioFinding.preset, ioFinding.filePath);
        ioFinding.initialFilePath = ioFinding.filePath;
    }
    else
        CLog::Write("common", kLogError, "[SoundDesign] could not save the fixed preset ", name, "; ",
                    ioFinding.initialFilePath, " is kept");

    PresetBrowserController& browser = GetBrowserController();
    browser.CleanDatabase(true);
    browser.UpdateSmartFilledControllers(false);
    browser.RefreshPresetList(true, true);

    if (inReport)
    {
        if (saved)
            SetStatus("Fixed " + name, StatusKind::Success);
        else
            SetStatus("Error when trying to fix " + name, StatusKind::Error);
        UpdateInfoBar();
        NotifyTaskFinished();
    }
    return saved;
}

bool SoundDesignerModeController::FixAll(std::vector<Finding> inFindings)
{
    SetStatus("Fixing...", StatusKind::Success);
    mProgress.store(0.0);
    mTaskState.store(TaskState::Running);
    mFixAllRunning = true;
    UpdateInfoBar();

    bool allFixed = true;
    bool cancelled = false;
    const double step = inFindings.empty() ? 1.0 : 1.0 / static_cast<double>(inFindings.size());
    for (Finding& finding : inFindings)
    {
        if (IsCancelRequested())
        {
            cancelled = true;
            break;
        }
        try
        {
            if (!FixFinding(finding) || !ApplyFix(finding, false))
                allFixed = false;
        }
        // Caught here rather than left to the caller (a missing browser
        // controller, a file that cannot be removed): leaving now would skip
        // the end below, so the task would stay Running and the window would
        // refuse every later task and never close.
        catch (const std::exception& e)
        {
            CLog::Write("common", kLogError, "[SoundDesign] fix failed: ", e.what());
            allFixed = false;
        }
        mProgress.store(mProgress.load() + step);
        // Lets the bar repaint and CANCEL be pressed; other events run too, so
        // this loop works on its own copy of the findings.
        if (juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
            messages != nullptr && messages->isThisTheMessageThread() && mFixAllPauseMs > 0)
            messages->runDispatchLoopUntil(mFixAllPauseMs);
    }
    if (cancelled)
    {
        mProgress.store(1.0);
        SetStatus("Fixing cancelled", StatusKind::Warning);
    }
    else if (allFixed)
        SetStatus("Fixed " + std::to_string(inFindings.size()) + " Presets", StatusKind::Success);
    else
        SetStatus("Some Fixes failed", StatusKind::Warning);
    mFixAllRunning = false;
    NotifyTaskFinished();
    mTaskState.store(TaskState::Finished);
    return allFixed && !cancelled;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
