// The object of the factory class "Plugin Compatibility Class": tells hosts
// which earlier VST 2 plug-in this VST 3 plug-in replaces, so that projects
// saved with the old one open with the new one.
#pragma once

#include "platform/vst3/fobject.h"
#include "platform/vst3/iplugincompatibility.h"

#include <string>

namespace Vorlake::WrapperLib
{

class PluginCompatibility : public Steinberg::FObject, public Steinberg::IPluginCompatibility
{
public:
    // inNewClassId: the audio module class; inOldClassId: the id VST 3 hosts give
    // the replaced VST 2 plug-in.
    PluginCompatibility(const Steinberg::FUID& inNewClassId, const Steinberg::FUID& inOldClassId);

    // The document: [{"New": "N","Old": ["O"],},] with both ids as 32 upper-case
    // hexadecimal digits (the trailing commas are part of the format hosts read).
    static std::string MakeCompatibilityJSON(const Steinberg::FUID& inNewClassId, const Steinberg::FUID& inOldClassId);

    // Writes the document with one write call; kResultFalse without a stream,
    // the stream's error code when the write fails.
    Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* inStream) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IPluginCompatibility)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    Steinberg::FUID mNewClassId;
    Steinberg::FUID mOldClassId;
};

} // namespace Vorlake::WrapperLib
