#include "PresetBrowser/PresetBrowserPageActions.h"

#include "Preset/PresetData.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
IPlaylistController* sPlaylistController = nullptr;

bool IsKeyText(const std::string& inKey)
{
    return !inKey.empty() && inKey.size() < 19 &&
           std::all_of(inKey.begin(), inKey.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
} // namespace

void RecordingPlaylistController::AddPresetsToPlaylist(const std::vector<std::string>& inPaths,
                                                       const std::string& inPlaylist)
{
    mCalls.push_back("AddPresetsToPlaylist " + inPlaylist + " " + std::to_string(inPaths.size()));
    mPaths.push_back(inPaths);
    CLog::Write("playlist", kLogInfo, "[AddPresetsToPlaylist] ", inPaths.size(), " presets to ", inPlaylist);
}

RecordingPlaylistController& GetRecordingPlaylistController()
{
    static RecordingPlaylistController standIn;
    return standIn;
}

IPlaylistController& GetPagePlaylistController()
{
    return sPlaylistController != nullptr ? *sPlaylistController : GetRecordingPlaylistController();
}

void SetPagePlaylistController(IPlaylistController* inController)
{
    sPlaylistController = inController;
}

namespace
{
class MemoryPreferences : public IBrowserPreferences
{
public:
    void SetBrowserPreference(const std::string& inName, float inValue) override { mValues[inName] = inValue; }
    std::optional<float> GetBrowserPreference(const std::string& inName) override
    {
        const auto it = mValues.find(inName);
        return it == mValues.end() ? std::nullopt : std::optional<float>(it->second);
    }

private:
    std::map<std::string, float> mValues;
};
IBrowserPreferences* sPreferences = nullptr;
} // namespace

IBrowserPreferences& GetBrowserPreferences()
{
    static MemoryPreferences memory;
    return sPreferences != nullptr ? *sPreferences : memory;
}

void SetBrowserPreferences(IBrowserPreferences* inPreferences)
{
    sPreferences = inPreferences;
}

namespace BrowserPageActions
{

bool LikePreset(PresetBrowserController& ioController, const std::string& inKey, const std::string& inPath,
                bool inLiked)
{
    PresetBrowserModel* model = ioController.GetUsableModel();
    if (model == nullptr || !IsKeyText(inKey))
        return false;
    PresetData preset;
    if (!PresetData::ReadPresetFile(inPath, preset, 0))
    {
        CLog::Write("preset", kLogError, "[LikePreset] ", inPath, " could not be read: liked flag not changed");
        return false;
    }
    if (preset.mId.mFavorite != inLiked)
    {
        preset.mId.mFavorite = inLiked;
        if (!PresetData::WritePresetFile(inPath, preset))
        {
            CLog::Write("preset", kLogError, "[LikePreset] ", inPath, " could not be written");
            return false;
        }
    }
    const int key = std::stoi(inKey);
    model->SetFavoriteFlag(key, inLiked);
    for (ResultEntry& entry : model->GetResults())
        if (entry.mPresetKey == key)
            entry.mId.mFavorite = inLiked;
    return true;
}

int DeletePresets(PresetBrowserController& ioController, const std::vector<std::string>& inKeys,
                  const std::vector<std::string>& inPaths)
{
    int deleted = 0;
    const std::size_t count = std::min(inKeys.size(), inPaths.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        // A key that is not a number deletes no row; the file still goes.
        ioController.RemoveVanishedPreset(inKeys[i], inPaths[i]);
        std::error_code error;
        if (!std::filesystem::exists(inPaths[i], error))
            ++deleted;
    }
    ioController.RefreshPresetList(true, true);
    return deleted;
}

} // namespace BrowserPageActions

} // namespace Vorlake::JuceVorlakeLib
