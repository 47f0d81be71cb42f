/*
 * Create reads the element in a fixed order, checks it and registers the action as listener of the
 * affected parameters, the selector and the optional lock; after that ParamChangedNotification
 * drives everything. A selector change copies one list of values to the affected parameters, and
 * an edit of an affected parameter is remembered in mRemembered and sends the selector to its last
 * step. Changes that come from a preset, a state or an undo replay write no parameter and only
 * refresh the remembered values. mApplying keeps the action's own writes from counting as hand
 * edits.
 */
#include "actions/CustomablePresetParam.h"

#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "actions/ActionBuildContext.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"

#include <algorithm>
#include <functional>

namespace Vorlake::WrapperLib
{
namespace
{

// An absent attribute reads as false, so both flags of the element are optional.
bool ReadFlag(const XmlNode* inNode, const char* inName, const ActionBuildContext& inContext)
{
    const XmlAttribute* attribute = FindXmlAttribute(inNode, inName);
    return attribute != nullptr &&
           GetBoolAttributeWithConstants(attribute, XmlName(inNode), inContext.mNumberConstants);
}

// A "values" attribute takes precedence: when it is present the "value" children are not looked
// at. "0, 0.5, 1" gives three entries, each evaluated as a number. The length is not checked here
// but in Create, against the number of affected parameters.
std::vector<float> ReadPreset(const XmlNode* inPreset, ActionBuildContext& ioContext)
{
    std::vector<float> values;
    if (const XmlAttribute* text = FindXmlAttribute(inPreset, "values"))
    {
        std::vector<std::string> pieces;
        // Expansion comes before the split, so commas that the expanded text brings in separate
        // values too.
        SplitString(ioContext.ExpandText(std::string(XmlValue(text))), pieces, ",");
        for (const std::string& piece : pieces)
            values.push_back(static_cast<float>(ioContext.EvaluateNumber(piece)));
        return values;
    }
    ioContext.ForEachExpandedChild(
        inPreset, "value",
        [&](const XmlNode& inValue) {
            values.push_back(JuceVorlakeLib::DeclarativeUI::XMLUtils::GetRequiredAttributeWithMax<float>(
                "value", &inValue, nullptr, ioContext.mNumberConstants));
        },
        JuceVorlakeLib::DeclarativeUI::DefineNumericConstants);
    return values;
}

} // namespace

std::unique_ptr<CustomablePresetParam> CustomablePresetParam::Create(const XmlNode* inElement,
                                                                     ActionBuildContext& ioContext)
{
    BaseController& controller = *ioContext.mController;
    std::unique_ptr<CustomablePresetParam> action(new CustomablePresetParam(controller));
    action->mNoRecall = ReadFlag(inElement, "no-recall", ioContext);
    // Each kind of child in a pass of its own, so that a file with several
    // faults reports them in a fixed order: the selector first, then the
    // affected parameters, the lock and the value lists. Template elements
    // ("for", "if", ...) may produce any of them.
    const auto resolveEach = [&](std::string_view inName, const std::function<void(std::int64_t)>& inTake) {
        ioContext.ForEachExpandedChild(inElement, inName, [&](const XmlNode& inNode) {
            inTake(ioContext.ResolveParam(GetRequiredAttribute(&inNode, "name")));
        });
    };
    // If several selectors are declared, the last one wins. A name that resolves to -1 ends in the
    // same error as a missing node.
    resolveEach("preset_param", [&](std::int64_t inId) { action->mPresetId = static_cast<std::int32_t>(inId); });
    if (action->mPresetId == -1)
        KYV_THROW("[CustomablePresetParam] should declare one preset_param node");
    // An affected name that does not resolve is kept (-1): its registration
    // below fails with the controller's message.
    resolveEach("param", [&](std::int64_t inId) { action->mAffected.push_back(static_cast<std::uint32_t>(inId)); });
    resolveEach("lock_param", [&](std::int64_t inId) { action->mLockId = static_cast<std::int32_t>(inId); });
    // The presets are read once mAffected is complete, because the length of each list is compared
    // with it: three affected parameters need exactly three values per preset.
    ioContext.ForEachExpandedChild(inElement, "preset", [&](const XmlNode& inNode) {
        action->mPresets.push_back(ReadPreset(&inNode, ioContext));
        if (action->mPresets.back().size() != action->mAffected.size())
            KYV_THROW("[CustomablePresetParam] not enough or too many values given in preset node according to the "
                      "number of affected parameter given");
    });
    for (std::uint32_t id : action->mAffected)
        controller.RegisterParamListener(id, action.get());
    const auto presetId = static_cast<std::uint32_t>(action->mPresetId);
    const ParamInterface* selector = controller.RegisterParamListener(presetId, action.get());
    if (action->mLockId != -1)
        controller.RegisterParamListener(static_cast<std::uint32_t>(action->mLockId), action.get());
    const std::size_t items = selector->GetNbItems();
    if (items == 0)
        KYV_THROW("[CustomablePresetParam] preset param must be discrete");
    action->mSteps = items;
    // The last step takes its values from mRemembered and needs no preset node, so a selector of 4
    // items needs at least 3 of them. StepIndex can then pick an existing list for the steps 0 to
    // 2.
    if (action->mPresets.size() + 1 < items)
        KYV_THROW("[CustomablePresetParam] not enough preset nodes were given");
    // Same length and order as mAffected, since the loops below use one index for both.
    action->mRemembered.assign(action->mAffected.size(), 0.f);
    action->mClearOnLoading = ReadFlag(inElement, "clear-recall-values-on-preset-loading", ioContext);
    return action;
}

const std::string& CustomablePresetParam::GetKind() const
{
    static const std::string kKind = "customablepresetparam";
    return kKind;
}

// Cuts the normalised selector value into mSteps equal parts. With 4 steps, 0.5 gives step 2,
// while 1.0 gives 4 and is clamped to 3, the last step. The clamp keeps the result a valid index
// at both ends.
std::size_t CustomablePresetParam::StepIndex()
{
    const float value = mController.GetParamValueById(static_cast<std::uint32_t>(mPresetId));
    return static_cast<std::size_t>(std::clamp(static_cast<std::int64_t>(static_cast<float>(mSteps) * value),
                                               std::int64_t{0}, static_cast<std::int64_t>(mSteps) - 1));
}

// Called for changes that are not user edits. With the clear flag the last step recalls zeros
// afterwards, otherwise the values the parameters have now.
void CustomablePresetParam::RefreshRemembered()
{
    for (std::size_t k = 0; k < mAffected.size(); ++k)
        mRemembered[k] = mClearOnLoading ? 0.f : mController.GetParamValueById(mAffected[k]);
}

void CustomablePresetParam::ParamChangedNotification(std::uint32_t inParamId, const ParamValue*, std::uint32_t inSource)
{
    const auto id = static_cast<std::int32_t>(inParamId);
    // The lock is read before the origin of the change is examined, so that a lock set by a preset
    // or a state takes effect as well.
    if (id == mLockId)
        mLocked = mController.GetParamValueById(inParamId) >= 0.5f;
    const bool normal = !mController.IsPresetLoading() && !mController.IsApplyingState() &&
                        !mController.AreSlotViewsBusy() && inSource != kSourcePresetApplying &&
                        inSource != kSourceStateApplying && !mController.GetUndoSystem().IsReplaying();
    if (!normal)
    {
        RefreshRemembered();
        return;
    }
    if (id == mPresetId)
    {
        const std::size_t step = StepIndex();
        // Raised around the writes: a notification for an affected parameter that arrives
        // meanwhile must not reach the hand-edit branch, which would move the selector to its last
        // step.
        mApplying = true;
        if (!mLocked)
        {
            const bool custom = step == mSteps - 1;
            // With no-recall the last step writes nothing and the parameters stay as they are.
            if (!custom || !mNoRecall)
            {
                const std::vector<float>& values = custom ? mRemembered : mPresets[step];
                for (std::size_t k = 0; k < mAffected.size(); ++k)
                    mController.SetParamValue(inSource, mAffected[k], ParamValue(values[k]));
            }
        }
        mApplying = false;
    }
    else if (!mApplying && std::find(mAffected.begin(), mAffected.end(), inParamId) != mAffected.end())
    {
        // All affected values are taken, not just the edited one, so that the last step recalls a
        // consistent set. This precedes the selector write below, whose notification may lead to a
        // recall of these very values.
        if (!mNoRecall)
            for (std::size_t k = 0; k < mAffected.size(); ++k)
                mRemembered[k] = mController.GetParamValueById(mAffected[k]);
        // 1.0 falls on the last step for every step count. Nothing is written when the selector is
        // already there.
        if (StepIndex() != mSteps - 1)
            mController.SetParamValue(inSource, static_cast<std::uint32_t>(mPresetId), ParamValue(1.f));
    }
}

} // namespace Vorlake::WrapperLib
