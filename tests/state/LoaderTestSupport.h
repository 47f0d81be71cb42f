// A parameter wrapper for loader tests: applies nothing, and throws for one
// preset name when asked to.
#pragma once

#include "Preset/IPresetParamWrapper.h"
#include "Preset/PresetData.h"

#include <stdexcept>
#include <string>

namespace statetest
{

// Satisfies the wrapper interface with neutral answers, so that loader tests need neither a
// controller nor parameters.
class FakeWrapper : public Vorlake::JuceVorlakeLib::IPresetParamWrapper
{
public:
    using PresetData = Vorlake::JuceVorlakeLib::PresetData;

    FakeWrapper() : IPresetParamWrapper(nullptr) {}
    void ApplyValue(const PresetData&, std::uint32_t, int) override {}
    void ReadValue(PresetData&, std::uint32_t, int) override {}
    std::string GetParamDisplayNameOfId(std::uint32_t) override { return {}; }
    std::string GetParamNameOfId(std::uint32_t) override { return {}; }
    int GetParamGroup(std::uint32_t) override { return 0; }
    ParamIds GetParamIds(std::uint32_t, int) override { return {}; }
    // The one override with behaviour: it reports success and leaves the preset as it is, unless
    // the preset has the name chosen to fail.
    bool ApplyPresetData(PresetData& ioPreset, std::uint32_t, int) override
    {
        if (!mThrowOn.empty() && ioPreset.mId.mName == mThrowOn)
            throw std::runtime_error("wrapper failure");
        return true;
    }
    // Empty turns throwing off, so a preset without a name can't be made to fail.
    std::string mThrowOn;
};

} // namespace statetest
