// The pieces of the pack description and In-App bundle exports that stand on
// their own: names made safe for the export folder, YAML values, the bundle's
// date stamp, the fixed host entries and the bundle's zip archive.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class PresetBrowserController;
}

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// A pack or preset name as one entry of a folder: "/", "\" and every ".."
// become "_", so that a name never leads out of the folder it is written in.
// A name that is only "." becomes "_"; the empty name stays empty.
std::string SafeExportComponent(const std::string& inName);

// A YAML value as written after "key: ": plain when a reader gets the text
// back as it is, else double-quoted with "\", '"' and control characters escaped.
std::string YamlScalar(const std::string& inText);

// "YYYYMMDD_HHhMM" of a local time.
std::string InAppStamp(const std::tm& inLocalTime);

// The extension of the In-App bundle's bank file: the browser controller's
// preset extension when it has one, else "kyvbank".
std::string BankFileExtensionOf(const PresetBrowserController& inBrowser);

// The slugs of the three fixed host entries of the pack description: two
// editions of the multi-instrument host, then the keyboard product; read once
// from "sounddesign/yaml_hosts.txt" of the resources (one slug a line, "#"
// lines skipped); "TBD" for a slug the file does not give.
const std::vector<std::string>& FixedHostSlugs();
// The same rule on the text of such a file (three slugs, "TBD" for missing ones).
std::vector<std::string> ParseHostSlugs(const std::string& inText);

// Zips the content of inFolder (entries relative to it, "/" separated, the
// folder itself not named) into inZip, written under a temporary name and
// renamed into place. A link or any entry that would not stay inside the
// folder is left out. Returns (success, message).
std::pair<bool, std::string> ZipBundleFolder(const std::filesystem::path& inFolder, const std::filesystem::path& inZip);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
