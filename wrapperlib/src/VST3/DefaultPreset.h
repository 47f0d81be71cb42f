// The default preset of a bank: the user's own choice (the default-preset
// preference file), else the first entry of the product's "presets.featured.xml"
// that lies in the bank, else the first preset file of the bank's factory
// folder. Used when the host gives the plug-in no state.
#pragma once

#include "Preset/PresetData.h"

#include <string>

namespace Vorlake::WrapperLib
{

inline constexpr const char* kFeaturedPresetsFileName = "presets.featured.xml";

// The path of the bank's default preset, empty when there is none. Featured and
// factory paths are relative to the presets root ("KYV V/Factory/<bank>/...");
// the preference file's path is absolute. An empty bank takes any featured
// entry of the product and the "Factory" folder.
std::string FindDefaultPresetPath(const std::string& inProductTitle, const std::string& inPresetsRoot,
                                  const std::string& inFeaturedFileName, const std::string& inBank);

// Reads the preset file into outPreset and upgrades it. A relative path is
// looked up under the presets root (never under the working directory). On any
// failure logs why, with the paths tried, and leaves outPreset as it was.
bool LoadDefaultPresetFile(const std::string& inInitPresetPath, const std::string& inPresetDBFolder,
                           JuceVorlakeLib::PresetData& outPreset);

// Converts presets saved by older versions of the plug-in's parameters. The
// shared instance converts nothing.
class VersionnedPresetConverter
{
public:
    virtual ~VersionnedPresetConverter() = default;
    // Whether the preset's part was converted (it was changed).
    virtual bool ConvertPreset(JuceVorlakeLib::PresetData& ioPreset, std::uint32_t inPart,
                               std::uint32_t inInstrumentId);
    static VersionnedPresetConverter& GetShared();
};

} // namespace Vorlake::WrapperLib
