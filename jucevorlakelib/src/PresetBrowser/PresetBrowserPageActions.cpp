/*
 * Likes one preset or deletes several through the controller, once a key handed in as text proves
 * to be a plain number. LikePreset refuses a bad key, while DeletePresets skips it and goes on.
 */
#include "PresetBrowser/PresetBrowserPageActions.h"

#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// At most 18 digits pass, so even 999999999999999999 fits a signed 64-bit integer.
bool IsKeyText(const std::string& inKey)
{
    return !inKey.empty() && inKey.size() < 19 &&
           std::all_of(inKey.begin(), inKey.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
} // namespace

namespace BrowserPageActions
{

bool LikePreset(PresetBrowserController& ioController, const std::string& inKey, const std::string& inPath,
                bool inLiked)
{
    PresetBrowserModel* model = ioController.GetUsableModel();
    if (model == nullptr || !IsKeyText(inKey))
        return false;
    int row = -1;
    const std::vector<ResultEntry>& results = model->GetResults();
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].mPath == inPath)
            row = static_cast<int>(i);
    // A preset outside the results keeps row -1, and the row >= 0 test stops it from counting as
    // the current one.
    return ioController.SetFavorite(inKey, inLiked, row >= 0 && row == model->GetCurrentRow(), row, true);
}

int DeletePresets(PresetBrowserController& ioController, const std::vector<std::string>& inKeys,
                  const std::vector<std::string>& inPaths)
{
    int deleted = 0;
    // Keys and paths pair by position; with 3 keys and 2 paths the third key is ignored.
    const std::size_t count = std::min(inKeys.size(), inPaths.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        // A key that is not a number deletes no row.
        if (!IsKeyText(inKeys[i]))
            continue;
        if (ioController.DeletePreset(inKeys[i], inPaths[i]))
            ++deleted;
    }
    // Refreshed once for the whole batch.
    ioController.RefreshPresetList(true, true);
    return deleted;
}

} // namespace BrowserPageActions

} // namespace Vorlake::JuceVorlakeLib
