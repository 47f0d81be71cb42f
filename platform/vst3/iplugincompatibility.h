// Lets a plug-in tell hosts which earlier plug-ins it replaces.
#pragma once

#include "platform/vst3/ibstream.h"

namespace Steinberg
{

class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON(IBStream* stream) = 0;
    static constexpr FUID iid{0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6};

protected:
    ~IPluginCompatibility() = default;
};

} // namespace Steinberg
