// Keeps the voices an engine slot plays within a maximum: the user's polyphony
// and unison values stay as they are, the engine receives values whose product
// fits. Also writes the slot's voice-limit parameters, forces chosen values
// when an instrument is selected and shows the effective polyphony.
#pragma once

#include "Params/BaseParameter.h"
#include "VST3/PluginBrowserController.h"
#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
struct ActionBuildContext;

class PolyLimiter final : public ISlotAction, public IParamListener
{
public:
    struct ScaledParamValue
    {
        std::string mName;
        float mValue = 0.f;
    };
    // The limits of one instrument in one preset mode.
    struct PolyConfig
    {
        std::string mPolyParam;
        std::string mPolyOnParam;
        std::string mUnisonParam;
        std::string mUnisonOnParam;
        std::string mOutputPolyParam;
        int mMaxVoices = 0;
        int mBudget = 0;
        float mMaxAllowedCpu = 0.f;
        bool mPolyOnInverted = false;
        std::vector<ScaledParamValue> mForcedValues;
    };
    // Index 0 single mode, 1 multi mode.
    using InstrumentPolyConfig = std::array<PolyConfig, 2>;

    // Reads a "poly_limiter" element; the caller keeps it in the record of GetSlot().
    static std::unique_ptr<PolyLimiter> Create(const XmlNode* inElement, ActionBuildContext& ioContext);

    const std::string& GetKind() const override;
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource) override;

    // Selects the limits of an instrument (0: listens to nothing any more) in
    // single or multi mode and rebinds the parameters. Throws CException for a
    // host-visible poly parameter in slot 0.
    void SetInstrument(std::uint32_t inInstrumentId, bool inMulti);

    // What the engine receives for a parameter in place of its own value, when
    // the limiter computes it (poly, unison and unison-on parameters).
    std::optional<float> GetEngineValue(std::uint32_t inParamId) const;

    std::uint32_t GetSlot() const { return mSlot; }
    std::uint32_t GetInstrument() const { return mInstrument; }
    std::uint32_t GetListenerId() const { return mListenerId; }
    int GetMaxVoices() const { return mMaxVoices; }
    float GetEnginePolyValue() const { return mEnginePoly; }
    float GetEngineUnisonValue() const { return mEngineUnison; }
    float GetEngineUnisonOnValue() const { return mEngineUnisonOn; }
    const std::map<std::uint32_t, InstrumentPolyConfig>& GetConfigs() const { return mConfigs; }

private:
    struct OptionalId
    {
        std::uint32_t mId = 0;
        bool mFound = false;
    };

    PolyLimiter(BaseController& inController, std::uint32_t inSlot);
    OptionalId ResolveInSlot(const std::string& inName) const;
    // Resolves a parameter whose items are voice counts and listens to it.
    void ResolveCountParam(const std::string& inName, OptionalId& outId, std::vector<int>& outTable, bool inPoly);
    void Listen(const OptionalId& inId);
    void UnregisterAll();
    void UpdateLimits();
    void UpdateDisplay(int inCount);
    void ResendParam(const OptionalId& inId);
    void WriteReserved(std::uint32_t inIndex, float inValue);
    void Write(std::uint32_t inParamId, float inValue);

    BaseController& mController;
    std::uint32_t mSlot;
    std::uint32_t mListenerId = 0;
    OptionalId mDisplay;
    std::vector<int> mDisplayTable;
    std::map<std::uint32_t, InstrumentPolyConfig> mConfigs;
    std::uint32_t mInstrument = 0;
    OptionalId mPoly;
    OptionalId mPolyOn;
    OptionalId mUnison;
    OptionalId mUnisonOn;
    OptionalId mOutputPoly;
    std::vector<int> mPolyTable;
    std::vector<int> mUnisonTable;
    std::vector<int> mOutputTable;
    std::vector<std::uint32_t> mListened;
    // Read by the controller's edit path; written only here.
    float mEnginePoly = 0.f;
    float mEngineUnison = 0.f;
    float mEngineUnisonOn = 0.f;
    bool mPolyOnInverted = false;
    int mMaxVoices = 0;
};

} // namespace Vorlake::WrapperLib
