// The keys of the preset rows below one folder, read with one statement: the
// tag and playlist files look up every entry's key at each save, and one
// statement per entry would cost a prepared query each.
#pragma once

#include <string>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserModel;

// file_path -> key_id of every row whose file lies below the folder (its text
// in the stored form: forward slashes, no trailing slash).
std::unordered_map<std::string, std::string> PresetKeysBelow(PresetBrowserModel& inModel, const std::string& inFolder);

} // namespace Vorlake::JuceVorlakeLib
