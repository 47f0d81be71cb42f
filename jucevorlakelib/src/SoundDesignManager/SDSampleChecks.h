// The sample check of a preset imported as factory preset: the preview slot
// is emptied, factory samples that the development tree lacks are copied from
// the installed samples, user samples are re-pointed to an identical factory
// sample, and what still needs attention is returned as report lines.
#pragma once

#include "Preset/PresetData.h"

#include <string>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// Heads of sample paths that mark factory samples ("Factory", "Vorlake" and
// the folder of the sample pack that ships with the factory samples).
inline constexpr const char* kFactorySamplePackFolder = "KYV Sample Pack";

struct SampleCheckFolders
{
    // The development tree: its "SamplesParameters.xml" and, per instrument,
    // <root>/<catalogue key>/data/sample/<full name>/.
    std::string mDevelopmentRoot;
    // The installed samples: <base>/sample/<full name>/.
    std::string mInstalledBase;

    // The development root four levels above the module, the installed base
    // beside the resources folder.
    static SampleCheckFolders Default();
};

// Checks and repairs the preset's samples in memory; outChanged tells whether a
// sample record was rewritten. An empty report means nothing needs attention.
// Exceptions of the description reader and of the file system propagate.
std::string CheckFactorySamples(PresetData& ioPreset, bool& outChanged);
std::string CheckFactorySamples(PresetData& ioPreset, bool& outChanged, const SampleCheckFolders& inFolders);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
