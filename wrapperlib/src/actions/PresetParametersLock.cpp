/*
 * Remembers the values of chosen parameters and writes them back over those a preset has loaded.
 * Create resolves the names, sets up a float store and a byte store, and registers the object as
 * listener. ParamChangedNotification keeps the stores current whether the lock is on or off, while
 * a change of the lock itself refreshes them through Snapshot. ApplyLocks has to run after the
 * preset's values are in place, since it compares them with the stores and writes those that
 * differ.
 */
#include "actions/PresetParametersLock.h"

#include "Params/ParamId.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cstring>

namespace Vorlake::WrapperLib
{
namespace
{

// Marks the writes of ApplyLocks, so that a notification they cause is not taken for a user edit.
constexpr std::uint32_t kLockSource = 4;

} // namespace

std::unique_ptr<PresetParametersLock> PresetParametersLock::Create(const XmlNode* inElement,
                                                                   ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    const std::int64_t lock = ioContext.ResolveParam(GetRequiredAttribute(inElement, "lock"));
    if (lock < 0)
        KYV_THROW("[PresetParametersLock] Lock parameter not found");
    std::unique_ptr<PresetParametersLock> result(
        new PresetParametersLock(controller, static_cast<std::uint32_t>(lock)));
    ioContext.ForEachExpandedChild(inElement, "param", [&](const XmlNode& inChild) {
        const std::string name = ioContext.ExpandText(GetRequiredAttribute(&inChild, "name"));
        // A context without a resolver is treated like an unknown name: the id becomes -1 and
        // creation fails below.
        const std::int64_t id = ioContext.mResolveParamId ? ioContext.mResolveParamId(name) : -1;
        const BaseParameter* param = id >= 0 ? controller.FindParamInSlot(static_cast<std::uint32_t>(id)) : nullptr;
        if (param == nullptr)
            KYV_THROW("[PresetParametersLock] Lockable parameter not found: ", name);
        const auto key = static_cast<std::uint32_t>(id);
        // The descriptor says whether the parameter holds a float or data, and how many bytes.
        const ParamValue& kind = controller.GetDescriptorOfId(key).mDefaultValue;
        // The byte count taken from the descriptor stays fixed from here on: CopyInto never
        // resizes the store, and ApplyLocks compares and writes exactly that many bytes.
        if (kind.GetKind() == ParamValue::kFloat)
            result->mLockedValues[key] = controller.GetParamValueById(key);
        else
            result->mLockedData[key].assign(kind.GetSize(), 0);
    });
    // Registration waits until every child has resolved, so a throw above leaves no listener
    // pointing to a destroyed object. Going through the maps also registers a parameter listed
    // twice just once.
    for (const auto& entry : result->mLockedValues)
        controller.RegisterParamListener(entry.first, result.get());
    for (const auto& entry : result->mLockedData)
        controller.RegisterParamListener(entry.first, result.get());
    controller.RegisterParamListener(result->mLockId, result.get());
    return result;
}

PresetParametersLock::PresetParametersLock(BaseController& inController, std::uint32_t inLockId)
    : mLockId(inLockId), mController(inController)
{
}

const std::string& PresetParametersLock::GetKind() const
{
    static const std::string kKind = "preset_parameters_lock";
    return kKind;
}

void PresetParametersLock::CopyInto(std::vector<std::uint8_t>& ioRemembered, const std::uint8_t* inData,
                                    std::size_t inSize)
{
    // With 6 remembered bytes and 4 incoming ones, the first 4 are replaced and the last 2 stay.
    // Longer input is cut to the remembered size, and null changes nothing.
    if (inData != nullptr)
        std::memcpy(ioRemembered.data(), inData, std::min(inSize, ioRemembered.size()));
}

void PresetParametersLock::Snapshot()
{
    for (auto& [id, value] : mLockedValues)
        value = mController.GetParamValueById(id);
    for (auto& [id, bytes] : mLockedData)
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(id, size);
        CopyInto(bytes, data, size);
    }
}

void PresetParametersLock::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                                    std::uint32_t inSource)
{
    // Values being put back (a load, a host state, a slot's editor being built) are not the user's.
    if (mController.IsPresetLoading() || mController.IsApplyingState() || mController.AreSlotViewsBusy() ||
        inSource == kSourceStateApplying || inSource == kLockSource || inValue == nullptr)
        return;
    if (inParamId == mLockId)
    {
        // Runs when the lock is switched off as well as on. Reading the current values from the
        // controller also picks up changes whose notifications were ignored above, such as those
        // made during a preset load.
        Snapshot();
        return;
    }
    if (const auto found = mLockedValues.find(inParamId); found != mLockedValues.end())
    {
        // A notification of another kind leaves the remembered float as it is.
        if (inValue->GetKind() == ParamValue::kFloat)
            found->second = inValue->GetFloat();
    }
    else if (const auto data = mLockedData.find(inParamId); data != mLockedData.end())
    {
        std::size_t size = 0;
        const std::uint8_t* bytes = inValue->GetData(size);
        CopyInto(data->second, bytes, size);
    }
}

bool PresetParametersLock::ApplyLocks()
{
    // The switch is on above 0.5; exactly 0.5 counts as off.
    if (mController.GetParamValueById(mLockId) <= 0.5f)
        return false;
    bool written = false;
    for (const auto& [id, value] : mLockedValues)
    {
        // A parameter without a current float is compared as -1, which no remembered value from 0
        // to 1 equals, so it gets written.
        const std::optional<float> current = mController.GetFloatValue(id);
        if (current.value_or(-1.f) == value)
            continue;
        mController.SetParamValue(kLockSource, id, ParamValue(value));
        ReportModified(id);
        written = true;
    }
    for (const auto& [id, bytes] : mLockedData)
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(id, size);
        // A shorter current value counts as changed; nothing is read past either end.
        if (data != nullptr && size >= bytes.size() && std::memcmp(data, bytes.data(), bytes.size()) == 0)
            continue;
        ParamValue value;
        value.SetData(bytes.data(), bytes.size());
        mController.SetParamValue(kLockSource, id, value);
        ReportModified(id);
        written = true;
    }
    return written;
}

void PresetParametersLock::ReportModified(std::uint32_t inParamId)
{
    PresetManager* manager = mController.GetPresetManager();
    if (manager == nullptr)
        return;
    // Parameters whose slot number lies outside the controller's slots are reported under slot 0.
    const std::uint32_t slot = ParamId(inParamId).Slot();
    const std::int32_t part = mController.GetDescriptorOfId(inParamId).mSingleId;
    manager->MarkPresetModified(inParamId, slot < BaseController::kSlotCount ? slot : 0,
                                static_cast<std::uint32_t>(part));
}

} // namespace Vorlake::WrapperLib
