// Keeps chosen parameters at the user's values across preset loads while a
// lock switch is on: the values are remembered as the user changes them and
// written back once a loaded preset's values are in place.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class PresetParametersLock final : public ISlotAction, public IParamListener
{
public:
    static std::unique_ptr<PresetParametersLock> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    // Writes the remembered values back (source 4) when the switch is on;
    // true when a parameter was written.
    bool ApplyLocks();

    const std::unordered_map<std::uint32_t, float>& GetLockedValues() const { return mLockedValues; }
    const std::unordered_map<std::uint32_t, std::vector<std::uint8_t>>& GetLockedData() const { return mLockedData; }

private:
    PresetParametersLock(BaseController& inController, std::uint32_t inLockId);
    void Snapshot();
    // Tells the preset manager that a restored value differs from the loaded preset.
    void ReportModified(std::uint32_t inParamId);
    // Copies the bytes that both hold over the remembered ones; the rest keep their value.
    static void CopyInto(std::vector<std::uint8_t>& ioRemembered, const std::uint8_t* inData, std::size_t inSize);

    std::uint32_t mLockId;
    std::unordered_map<std::uint32_t, float> mLockedValues;
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> mLockedData;
    BaseController& mController;
};

} // namespace Vorlake::WrapperLib
