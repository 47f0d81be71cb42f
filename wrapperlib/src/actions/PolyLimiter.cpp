/*
 * Limits the voices of the instrument in one slot by keeping separate engine values for its poly
 * and unison parameters, while the parameters keep the user's values. Create reads one
 * configuration per instrument and mode; SetInstrument then resolves the chosen one to parameter
 * ids, listens to them and writes the forced and reserved values. Later changes arrive in
 * ParamChangedNotification, and UpdateLimits recomputes from the controller's current values. An
 * engine value that changed is stored first and its parameter is then written again at its own
 * value, with GetEngineValue supplying the replacement. All writes carry mListenerId, so the
 * limiter does not react to itself.
 */
#include "actions/PolyLimiter.h"

#include "DeclarativeUI/XMLUtils.h"
#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/InstrumentCatalog.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "actions/PolyLimiterMath.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <limits>

namespace Vorlake::WrapperLib
{
namespace
{

namespace XMLUtils = JuceVorlakeLib::DeclarativeUI::XMLUtils;

// Reserved internal parameters of a slot written by the limiter.
constexpr std::uint32_t kReservedPolyLimiter = 16;
constexpr std::uint32_t kReservedPolyBudget = 17;
constexpr std::uint32_t kReservedPolyMaxAllowedCpu = 18;
constexpr const char* kTag = "poly_limiter";

// Returns an empty text both for an absent attribute and for an empty one; callers treat the two
// alike as "not configured".
std::string TextAttribute(const XmlNode* inNode, std::string_view inName, const ActionBuildContext& inContext)
{
    // The element's own attribute, else its style's.
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, inNode, inContext.mShared.GetStyleNode(inNode));
    return attribute != nullptr ? inContext.ExpandText(std::string(XmlValue(attribute))) : std::string();
}

// Only absence throws: an attribute that is present but empty passes and comes back as an empty
// text.
std::string RequiredTextAttribute(const XmlNode* inNode, std::string_view inName, const ActionBuildContext& inContext)
{
    if (XMLUtils::GetAttribute(inName, inNode, inContext.mShared.GetStyleNode(inNode)) == nullptr)
        KYV_THROW("Attribute (", inName, ") required not defined");
    return TextAttribute(inNode, inName, inContext);
}

// Looks at the element alone, without its style, to agree with the numeric reads below, which pass
// no style either.
bool Has(const XmlNode* inNode, const std::string& inName)
{
    return XMLUtils::GetAttribute(inName, inNode, nullptr) != nullptr;
}

// A number given once for both modes, or as a "_single" / "_multi" pair.
template <typename T>
std::array<T, 2> ReadModeNumber(const XmlNode* inNode, const std::string& inName, const std::string& inInstrument,
                                const ActionBuildContext& inContext, T inDefault, bool inRequired)
{
    // The result is indexed by mode, 0 for single and 1 for multi. max_voices="32" gives {32, 32},
    // while max_voices_single="64" with max_voices_multi="32" gives {64, 32}. When the pair is
    // present, the plain name is not read.
    const std::string single = inName + "_single";
    const std::string multi = inName + "_multi";
    const bool hasSingle = Has(inNode, single);
    const bool hasMulti = Has(inNode, multi);
    // Half a pair is an error, and the message names the missing half, so that one mode can't
    // silently fall back to the default.
    if (hasSingle != hasMulti)
        KYV_THROW("PolyLimiter: ", inInstrument, ": ", hasSingle ? multi : single, " required if you have ",
                  hasSingle ? single : multi);
    const T maximum = std::numeric_limits<T>::max();
    if (hasSingle)
        return {
            XMLUtils::GetAttributeWithMax<T>(single, inNode, nullptr, inDefault, inContext.mNumberConstants, maximum),
            XMLUtils::GetAttributeWithMax<T>(multi, inNode, nullptr, inDefault, inContext.mNumberConstants, maximum)};
    if (inRequired && !Has(inNode, inName))
        KYV_THROW("Attribute (", inName, ") required not defined");
    const T value =
        XMLUtils::GetAttributeWithMax<T>(inName, inNode, nullptr, inDefault, inContext.mNumberConstants, maximum);
    return {value, value};
}

// Builds a table parallel to the items, so an item index found from a normalised value can be used
// directly to look up a voice count.
std::vector<int> TableOf(const ParamDescriptor& inDescriptor)
{
    const ItemList& items = inDescriptor.GetItemList();
    std::vector<int> table;
    table.reserve(items.mNames.size());
    for (std::size_t i = 0; i < items.mNames.size(); ++i)
    {
        // An item without a stored value, or with a negative one, is represented by its own
        // position.
        const std::size_t value =
            i < items.mValues.size() && items.mValues[i] >= 0 ? static_cast<std::size_t>(items.mValues[i]) : i;
        table.push_back(PolyLimits::CountOfItem(items.mNames[i], value));
    }
    return table;
}

// A voice count is read from the parameter's items: one without them is
// named in the log and left out (a continuous parameter would be written a
// count of 0 at every update, pinned there for the user).
bool IsCountDescriptor(const ParamDescriptor& inDescriptor, const std::string& inName, std::uint32_t inSlot)
{
    if (inDescriptor.mIsList)
        return true;
    CLog::Write("parameters", kLogError, "PolyLimiter : parameter ", inName, " in slot ", inSlot,
                " should be discrete");
    return false;
}

} // namespace

std::unique_ptr<PolyLimiter> PolyLimiter::Create(const XmlNode* inElement, ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    // The element may name another slot than the one it is built for; otherwise the context's slot
    // applies.
    const auto slot = XMLUtils::GetAttributeWithMax<std::uint32_t>("slot_id", inElement, nullptr, ioContext.mSlot,
                                                                   ioContext.mNumberConstants);
    // The controller holds three slot records.
    if (slot >= BaseController::kSlotCount)
        KYV_THROW(kTag, ": slot_id must be 0, 1 or 2, not ", slot);
    std::unique_ptr<PolyLimiter> limiter(new PolyLimiter(controller, slot));

    const std::string display = TextAttribute(inElement, "poly_display_param", ioContext);
    if (!display.empty())
    {
        // The display parameter is looked up in slot 0, whichever slot is being limited, and only
        // once: SetInstrument does not resolve it again. If it is not found or not discrete,
        // mDisplay stays unset and UpdateDisplay does nothing.
        const auto [id, found] = FindSlotParamIdByName(controller.GetSlotInstrumentId(0), 0, display);
        if (found && IsCountDescriptor(controller.GetDescriptorOfId(id), display, slot))
        {
            limiter->mDisplay = {id, true};
            limiter->mDisplayTable = TableOf(controller.GetDescriptorOfId(id));
        }
    }

    for (const XmlNode* node = inElement->first_node("instrument"); node != nullptr;
         node = node->next_sibling("instrument"))
    {
        const std::string name = RequiredTextAttribute(node, "name", ioContext);
        const std::uint32_t instrument = JuceVorlakeLib::InstrumentCatalog::GetIndexFromFullName(name);
        // Index 0 stands for a name the catalog does not know. SetInstrument likewise treats id 0
        // as no instrument, so 0 can't be used as a key here.
        if (instrument == 0)
            KYV_THROW(kTag, ": Unknown instrument \"", name, "\".");
        PolyConfig common;
        common.mPolyParam = TextAttribute(node, "poly_param", ioContext);
        common.mPolyOnParam = TextAttribute(node, "poly_on_param", ioContext);
        // poly_off_param is consulted only when poly_on_param is empty. The inversion flag records
        // which of the two was given, so one switch field serves both meanings.
        if (common.mPolyOnParam.empty())
        {
            common.mPolyOnParam = TextAttribute(node, "poly_off_param", ioContext);
            common.mPolyOnInverted = !common.mPolyOnParam.empty();
        }
        common.mUnisonParam = TextAttribute(node, "unison_param", ioContext);
        common.mUnisonOnParam = TextAttribute(node, "unison_on_param", ioContext);
        common.mOutputPolyParam = TextAttribute(node, "output_poly_param", ioContext);
        const auto maxVoices = ReadModeNumber<int>(node, "max_voices", name, ioContext, 0, false);
        const auto budget = ReadModeNumber<int>(node, "budget", name, ioContext, 0, false);
        const auto cpu = ReadModeNumber<float>(node, "max_allowed_cpu", name, ioContext, 0.f, false);
        // Both modes share the parameter names and differ only in their numbers, so the common
        // part is copied and the numbers are filled in per mode.
        InstrumentPolyConfig config{common, common};
        for (std::size_t mode = 0; mode < 2; ++mode)
        {
            config[mode].mMaxVoices = maxVoices[mode];
            config[mode].mBudget = budget[mode];
            config[mode].mMaxAllowedCpu = cpu[mode];
        }
        for (const XmlNode* param = node->first_node("param"); param != nullptr; param = param->next_sibling("param"))
        {
            const std::string paramName = RequiredTextAttribute(param, "name", ioContext);
            const auto values = ReadModeNumber<float>(param, "scaled_value", name, ioContext, 0.f, true);
            for (std::size_t mode = 0; mode < 2; ++mode)
                config[mode].mForcedValues.push_back({paramName, values[mode]});
        }
        // A later element for the same instrument replaces the earlier one completely.
        limiter->mConfigs[instrument] = std::move(config);
    }
    return limiter;
}

// Taking the source id at construction means that every write this object makes can be recognised
// in ParamChangedNotification.
PolyLimiter::PolyLimiter(BaseController& inController, std::uint32_t inSlot)
    : mController(inController), mSlot(inSlot), mListenerId(inController.TakeEditSourceId())
{
}

const std::string& PolyLimiter::GetKind() const
{
    static const std::string kKind = kTag;
    return kKind;
}

// Names are resolved against the instrument the controller currently reports for the slot, not
// against SetInstrument's argument, so the controller must already hold the new instrument when
// SetInstrument runs.
PolyLimiter::OptionalId PolyLimiter::ResolveInSlot(const std::string& inName) const
{
    if (inName.empty())
        return {};
    const auto [id, found] = FindSlotParamIdByName(mController.GetSlotInstrumentId(mSlot), mSlot, inName);
    return {id, found};
}

// Each registered id is recorded, because the id fields are overwritten on an instrument change
// and could no longer tell what to unregister.
void PolyLimiter::Listen(const OptionalId& inId)
{
    if (!inId.mFound)
        return;
    mController.RegisterParamListener(inId.mId, this);
    mListened.push_back(inId.mId);
}

void PolyLimiter::UnregisterAll()
{
    for (std::uint32_t id : mListened)
        mController.UnregisterParamListener(id, this);
    mListened.clear();
}

// Sets an id and its count table together or leaves both empty. Every early return comes after the
// reset, so nothing of the previous instrument survives.
void PolyLimiter::ResolveCountParam(const std::string& inName, OptionalId& outId, std::vector<int>& outTable,
                                    bool inPoly)
{
    outId = {};
    outTable.clear();
    if (inName.empty())
        return;
    const OptionalId id = ResolveInSlot(inName);
    if (!id.mFound)
        return;
    // This rule applies to the poly parameter of slot 0 alone; unison and output counts and other
    // slots are not checked.
    if (inPoly && mSlot == 0 && !ParamId(id.mId).IsInternal())
        KYV_THROW("PolyLimiter must be used with internal parameters only param:", inName);
    const ParamDescriptor& descriptor = mController.GetDescriptorOfId(id.mId);
    if (!IsCountDescriptor(descriptor, inName, mSlot))
        return;
    // Assigned only after the discrete check, so a rejected parameter is neither listened to nor
    // used in a computation.
    outId = id;
    outTable = TableOf(descriptor);
    Listen(outId);
}

// Order matters here: old listeners go first, then the names are resolved, then forced values are
// written, and the limits are computed last so that they read those forced values.
void PolyLimiter::SetInstrument(std::uint32_t inInstrumentId, bool inMulti)
{
    UnregisterAll();
    mPoly = mPolyOn = mUnison = mUnisonOn = mOutputPoly = {};
    mPolyTable.clear();
    mUnisonTable.clear();
    mOutputTable.clear();
    mInstrument = inInstrumentId;
    // With no instrument, all ids stay unset, so a later UpdateLimits returns at once.
    if (inInstrumentId == 0)
        return;

    if (const auto found = mConfigs.find(inInstrumentId); found != mConfigs.end())
    {
        // Index 1 is the multi configuration, the same order ReadModeNumber fills.
        const PolyConfig& config = found->second[inMulti ? 1 : 0];
        ResolveCountParam(config.mPolyParam, mPoly, mPolyTable, true);
        ResolveCountParam(config.mUnisonParam, mUnison, mUnisonTable, false);
        if (!config.mPolyOnParam.empty())
        {
            mPolyOn = ResolveInSlot(config.mPolyOnParam);
            Listen(mPolyOn);
            mPolyOnInverted = config.mPolyOnInverted;
        }
        if (!config.mUnisonOnParam.empty())
        {
            mUnisonOn = ResolveInSlot(config.mUnisonOnParam);
            Listen(mUnisonOn);
        }
        ResolveCountParam(config.mOutputPolyParam, mOutputPoly, mOutputTable, false);
        mMaxVoices = config.mMaxVoices;
        // Forced values may hit parameters that are already listened to; their notifications are
        // dropped by the source id. Names the instrument lacks are skipped.
        for (const ScaledParamValue& forced : config.mForcedValues)
        {
            const OptionalId id = ResolveInSlot(forced.mName);
            if (!id.mFound)
                continue;
            const ParamDescriptor& descriptor = mController.GetDescriptorOfId(id.mId);
            float normalised = 0.f;
            if (descriptor.mIsList)
            {
                // On a list the forced number is an item index with its fraction dropped: 3 on a
                // list of 5 items becomes 3 / 4 = 0.75. Other parameters go through their own
                // mapping.
                const std::size_t count = descriptor.GetItemList().mNames.size();
                normalised = count > 1 ? static_cast<float>(static_cast<long long>(forced.mValue)) /
                                             static_cast<float>(count - 1)
                                       : 0.f;
            }
            else
                normalised = descriptor.mMapping.ToNormalized(forced.mValue);
            Write(id.mId, normalised);
        }
        // A budget of 0, the default, means none was given, and the reserved parameter is left
        // alone. 500 is written as 0.5.
        if (config.mBudget > 0)
            WriteReserved(kReservedPolyBudget, static_cast<float>(config.mBudget) * 0.001f);
        // The limit is a percentage: 80 is written as 0.8, and anything above 100 is held at 1.
        if (config.mMaxAllowedCpu > 0.f)
            WriteReserved(kReservedPolyMaxAllowedCpu, std::min(config.mMaxAllowedCpu, 100.f) * 0.01f);
    }

    if (mPoly.mFound)
    {
        // Forces the first computation out to the engine.
        mEnginePoly = -1.f;
        UpdateLimits();
        return;
    }
    // Without a poly parameter there is no user count to reduce, so the maximum goes out by
    // itself, scaled by 1 / 512: 64 voices become 0.125.
    WriteReserved(kReservedPolyLimiter, static_cast<float>(mMaxVoices) * 0.001953125f);
    mEnginePoly = static_cast<float>(mMaxVoices);
    // When an output poly parameter exists, its notifications drive the display instead.
    if (!mOutputPoly.mFound)
        UpdateDisplay(mMaxVoices);
}

// Needs a resolved poly parameter; the unison parts are optional. Reads current values from the
// controller, so it can be called after any change without being told which parameter moved.
void PolyLimiter::UpdateLimits()
{
    if (!mPoly.mFound)
        return;
    PolyLimits::Inputs inputs;
    inputs.mPolyTable = mPolyTable;
    inputs.mPoly = mController.GetParamValueById(mPoly.mId);
    if (mUnison.mFound)
    {
        inputs.mUnisonTable = mUnisonTable;
        inputs.mUnison = mController.GetParamValueById(mUnison.mId);
        // A counted parameter without items still holds one voice: its empty
        // table would be read at item 0, past its end (an out-of-range read).
        if (inputs.mUnisonTable.empty())
            inputs.mUnisonTable.push_back(1);
    }
    inputs.mHasUnisonOn = mUnisonOn.mFound;
    // An instrument without a unison switch counts as having unison on.
    inputs.mUnisonOn = !mUnisonOn.mFound || mController.GetParamValueById(mUnisonOn.mId) >= 0.5f;
    inputs.mMaxVoices = mMaxVoices;
    const PolyLimits::Result result = PolyLimits::Compute(inputs);

    if (mUnison.mFound)
    {
        // The old values are kept for comparison and both new ones are stored before either
        // parameter is written again, so a GetEngineValue call made during the first write already
        // sees the new pair.
        const float oldUnison = mEngineUnison;
        const float oldUnisonOn = mEngineUnisonOn;
        mEngineUnison = result.mEngineUnison;
        mEngineUnisonOn = result.mEngineUnisonOn;
        if (mEngineUnison != oldUnison)
            ResendParam(mUnison);
        if (mUnisonOn.mFound && mEngineUnisonOn != oldUnisonOn)
            ResendParam(mUnisonOn);
    }
    // Same order for poly: store, then write. An unchanged value causes no write, except after
    // SetInstrument has put -1 here.
    const float oldPoly = mEnginePoly;
    mEnginePoly = result.mEnginePoly;
    if (mEnginePoly != oldPoly)
        ResendParam(mPoly);
    if (!mOutputPoly.mFound)
        UpdateDisplay(result.mVoices);
}

// Shows a voice count on the display parameter, reduced to 1 while the poly switch is off.
void PolyLimiter::UpdateDisplay(int inCount)
{
    if (!mDisplay.mFound)
        return;
    int count = inCount;
    if (mPolyOn.mFound)
    {
        const bool high = mController.GetParamValueById(mPolyOn.mId) >= 0.5f;
        // Equality means "off" for both kinds of switch: a poly-on switch that is low (false ==
        // false) and a poly-off switch that is high (true == true).
        if (high == mPolyOnInverted)
            count = 1;
    }
    const std::size_t index = PolyLimits::LargestFittingIndex(mDisplayTable, count);
    const float target = NormalisedOfItem(index, mDisplayTable.size());
    // Writing only on a difference keeps the repeated calls from UpdateLimits from producing
    // needless parameter changes.
    if (mController.GetParamValueById(mDisplay.mId) != target)
        Write(mDisplay.mId, target);
}

// Writes the parameter's present value back to it. The user's value does not move; the write only
// serves to pass on a changed engine value.
void PolyLimiter::ResendParam(const OptionalId& inId)
{
    if (inId.mFound)
        Write(inId.mId, mController.GetParamValueById(inId.mId));
}

// Does nothing when the controller has no such reserved parameter for this slot.
void PolyLimiter::WriteReserved(std::uint32_t inIndex, float inValue)
{
    if (const auto id = mController.GetReservedInternalParamId(inIndex, mSlot))
        Write(*id, inValue);
}

void PolyLimiter::Write(std::uint32_t inParamId, float inValue)
{
    mController.SetParamValue(mListenerId, inParamId, ParamValue(inValue));
}

// An empty result means the limiter has no replacement for this parameter. The found flags are
// tested first because an unset id could otherwise equal a real one.
std::optional<float> PolyLimiter::GetEngineValue(std::uint32_t inParamId) const
{
    if (mPoly.mFound && inParamId == mPoly.mId)
        return mEnginePoly;
    if (mUnison.mFound && inParamId == mUnison.mId)
        return mEngineUnison;
    // The engine unison-on value is only computed alongside a unison count; with
    // no unison parameter it would stay 0.0 and switch the engine's unison off
    // for good, so the switch then reaches the engine as the user set it.
    if (mUnison.mFound && mUnisonOn.mFound && inParamId == mUnisonOn.mId)
        return mEngineUnisonOn;
    return std::nullopt;
}

void PolyLimiter::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inSource)
{
    // Without this test, ResendParam's write would come back here and run UpdateLimits inside
    // itself.
    if (inSource == mListenerId)
        return;
    // The output count is only shown and is no input to the limits, so this branch returns without
    // recomputing them.
    if (mOutputPoly.mFound && inParamId == mOutputPoly.mId)
    {
        // A list without items has no count to show.
        if (!mOutputTable.empty() && inValue != nullptr && inValue->IsFloat())
            UpdateDisplay(
                mOutputTable[ItemOfNormalised(mOutputTable.size(), static_cast<double>(inValue->GetFloat()))]);
        return;
    }
    // Any other listened parameter, including the poly switch, leads to a full recomputation;
    // inValue is not used for it.
    UpdateLimits();
}

} // namespace Vorlake::WrapperLib
