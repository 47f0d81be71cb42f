// The default preset of a bank: the user's own choice (the default-preset
// preference file), else the first entry of the product's "presets.featured.xml"
// that lies in the bank, else the first preset file of the bank's factory
// folder. Used when the host gives the plug-in no state.
#pragma once

#include "Params/ParameterDescriptors.h"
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

// What a converter is given for one part of a preset: the part, the
// descriptors of the instrument that plays it, and the names its keys carry.
struct PresetConversionContext
{
    JuceVorlakeLib::PresetData* mPreset = nullptr;
    std::uint32_t mPart = 0;
    std::uint32_t mInstrumentId = 0;
    // Every instrument's descriptors, as the controller sees them.
    const InstrumentParamDescArray* mDescriptorView = nullptr;
    // The instrument's own; null for an instrument never described.
    const InstrumentParamDesc* mDescriptors = nullptr;
    // "_Slot<part>_" and "Part <part>"; both empty for part 0.
    std::string mNamePrefix;
    std::string mLabel;
    // The part's id: the main id for part 0, a default id for a part the
    // preset does not have.
    JuceVorlakeLib::PresetDataId mPartId;
};

struct PresetSlotNames
{
    static void Build(PresetConversionContext& outContext, const InstrumentParamDescArray* inDescriptorView,
                      std::uint32_t inPart, JuceVorlakeLib::PresetData& ioPreset, std::uint32_t inInstrumentId);
};

// Converts presets saved by older versions of the plug-in's parameters. The
// shared instance converts nothing.
class VersionnedPresetConverter
{
public:
    virtual ~VersionnedPresetConverter() = default;
    // Whether the context's part of its preset was converted (it was changed).
    virtual bool ConvertPreset(PresetConversionContext& ioContext);
    static VersionnedPresetConverter& GetShared();
};

} // namespace Vorlake::WrapperLib
