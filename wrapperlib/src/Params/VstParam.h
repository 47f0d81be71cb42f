// A host-visible parameter: the VST 3 parameter the host sees, with the value,
// listeners and value mapping of the plug-in's own parameter model.
#pragma once

#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "platform/vst3/parameters.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Vorlake::WrapperLib
{

// What a host is shown of a value: hosts take values and defaults as
// normalised, so marks outside 0..1 (a MIDI controller helper's -1, "no value
// yet") stay inside the plug-in and NaN shows as 0.
inline float ToHostNormalized(float inValue)
{
    return std::isfinite(inValue) ? std::clamp(inValue, 0.f, 1.f) : 0.f;
}

class VstParam : public Steinberg::Vst::Parameter, public BaseParameter
{
public:
    // The host sees the display name (title and short title), the unit ("s-ms"
    // shown as "s", "ms-s" as "ms"), items - 1 steps, the default and the host
    // flags; texts are cut to 127 characters.
    VstParam(std::uint32_t inId, bool inIsList, const std::string& inDisplayName, const std::string& inUnit,
             float inDefaultNormalized, std::uint32_t inHostFlags, const ItemList* inItemList,
             Steinberg::Vst::UnitID inUnitId, const ParamMapping& inMapping, ParameterNotifier* inNotifier);
    ~VstParam() override;

    // Item text of a list parameter, else the plain value with 0 to 3 decimals by magnitude.
    void toString(Steinberg::Vst::ParamValue inNormalized, Steinberg::Vst::String128 outString) const override;
    // A number (continuous), or an item text or index (list) to a normalised value.
    bool fromString(const Steinberg::TChar* inString, Steinberg::Vst::ParamValue& outNormalized) const override;
    // Item index of a list parameter, else the mapped plain value.
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue inNormalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue inPlain) const override;

    // An empty name becomes "Undefined"; the host's title and short title follow.
    void SetName(const std::string& inName) override;
    // Origin 0 or 1 sets the host value directly; other origins go through
    // setNormalized (clamped, change announced).
    void ApplyValue(const ParamValue* inValue, std::uint32_t inOrigin) override;

    const ParamMapping& GetMapping() const { return mMapping; }
    // The host's value texts follow the new mapping; null goes back to the descriptor's.
    void SetMapping(std::shared_ptr<const MappingTools::ParamMapping> inMapping) override;
    // Also the host unit (group) the parameter was put in.
    void TakePresentationOf(const BaseParameter& inOther) override;

private:
    ParamMapping mMapping;
    ParamMapping mDescriptorMapping;
};

} // namespace Vorlake::WrapperLib
