#include "Json/PresetKeys.h"

#include "PresetBrowser/PresetBrowserModel.h"

namespace Vorlake::JuceVorlakeLib
{

std::unordered_map<std::string, std::string> PresetKeysBelow(PresetBrowserModel& inModel, const std::string& inFolder)
{
    std::unordered_map<std::string, std::string> keys;
    // The paths from "folder/" up to "folder0" ('0' follows '/'): the range
    // the file_path index serves directly.
    inModel.GetDatabase().query("SELECT file_path, key_id FROM Preset_Id WHERE file_path >= ? AND file_path < ?",
                                {inFolder + "/", inFolder + "0"}, [&keys](int inCount, char** inRow, char**) {
                                    if (inCount >= 2 && inRow[0] != nullptr && inRow[1] != nullptr)
                                        keys.emplace(inRow[0], inRow[1]);
                                });
    return keys;
}

} // namespace Vorlake::JuceVorlakeLib
