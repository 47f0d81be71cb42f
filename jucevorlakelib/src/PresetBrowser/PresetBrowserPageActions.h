// What the browser page's result list asks of the preset library: liking a
// preset in its file and row, and deleting confirmed presets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;

namespace BrowserPageActions
{
// The liked flag of the preset of that key and file, in its file, its row and
// the current results (the controller's SetFavorite). False when the file
// could not be read or written (logged); the row is then left as it was.
bool LikePreset(PresetBrowserController& ioController, const std::string& inKey, const std::string& inPath,
                bool inLiked);
// Deletes exactly the presets given (keys and paths taken when the user was
// asked), rows and files (a file only inside the presets root), then
// refreshes the results. The number deleted.
int DeletePresets(PresetBrowserController& ioController, const std::vector<std::string>& inKeys,
                  const std::vector<std::string>& inPaths);
} // namespace BrowserPageActions

} // namespace Vorlake::JuceVorlakeLib
