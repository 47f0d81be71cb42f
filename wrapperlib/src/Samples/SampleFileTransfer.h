// One sample file that travels with a preset.
#pragma once

#include <filesystem>

namespace Vorlake::WrapperLib
{

// The file, where it goes (relative) and the folder that a relative record
// was relative to (empty for a full-path record).
struct SampleFileTransfer
{
    std::filesystem::path mSource;
    std::filesystem::path mDestination;
    std::filesystem::path mRoot;

    bool operator==(const SampleFileTransfer&) const = default;
};

} // namespace Vorlake::WrapperLib
