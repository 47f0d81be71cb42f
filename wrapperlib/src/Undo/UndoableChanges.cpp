/*
 * Applies undo and redo steps for parameter values and preset loads, and builds the labels the
 * history shows for them. A parameter step writes its stored value back through the controller as
 * one edit gesture, and takes over newer changes of the same parameter by moving its after-value.
 * A preset step writes the stored preset to a temporary file and has the preset manager load it.
 * Parameter labels are stored text, so they are rebuilt when the after-value changes.
 */
#include "Undo/UndoableChanges.h"

#include "Params/ParameterDescriptors.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cstdio>

namespace Vorlake::WrapperLib
{

// -- ParameterUndoableChange ------------------------------------------------------------------

ParameterUndoableChange::ParameterUndoableChange(std::int32_t inParamId, ParamValue inBefore, ParamValue inAfter,
                                                 IUndoParamTarget& inController)
    : mParamId(inParamId), mBefore(std::move(inBefore)), mAfter(std::move(inAfter)), mController(inController)
{
    BuildName();
}

bool ParameterUndoableChange::MergeWith(const UndoableChange& inNewer)
{
    const auto* newer = dynamic_cast<const ParameterUndoableChange*>(&inNewer);
    // The cast gives null for another kind of change; nothing has been altered when false is
    // returned.
    if (newer == nullptr || newer->mParamId != mParamId)
        return false;
    mAfter = newer->mAfter;
    BuildName();
    return true;
}

std::string ParameterUndoableChange::ValueText(float inNormalized) const
{
    const auto id = static_cast<std::uint32_t>(mParamId);
    const ParamDescriptor& descriptor = mController.GetUndoParamDescriptor(id);
    if (descriptor.mIsList)
    {
        const std::vector<std::string>& items = descriptor.GetItemList().mNames;
        const auto count = static_cast<std::int64_t>(items.size());
        // A list parameter without items has no text: std::out_of_range.
        return items.at(static_cast<std::size_t>(ItemOfNormalised(count, inNormalized)));
    }
    if ((id & kInternalParamFlag) == 0)
    {
        // The parameter's own text, narrowed to 8 bits unit by unit.
        std::string text;
        for (const char16_t unit : mController.GetUndoParamValueText(id, inNormalized))
        {
            // Stops at the terminator or after 127 characters; the unit label added below is not
            // counted in that limit.
            if (unit == 0 || text.size() >= 127)
                break;
            text.push_back(static_cast<char>(unit & 0xFF));
        }
        const std::string unitLabel = mController.GetUndoParamUnit(id);
        if (!unitLabel.empty())
            text += " " + unitLabel;
        return text;
    }
    // Flagged parameters that are not lists show the plain normalised number.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%f", static_cast<double>(inNormalized));
    std::string text = buffer;
    // "%f" prints six decimals; dropping the last three cuts without rounding, so 0.9996 prints as
    // "0.999600" and shows as "0.999".
    text.resize(text.size() >= 3 ? text.size() - 3 : 0);
    return text;
}

void ParameterUndoableChange::BuildName()
{
    const std::string name = mController.GetUndoParamName(static_cast<std::uint32_t>(mParamId));
    if (!mBefore.IsFloat())
    {
        mName = name + " modified";
        return;
    }
    mName = name + " : " + ValueText(mBefore.GetFloat()) + " > " + ValueText(mAfter.GetFloat());
}

// Undo and redo both mark the preset modified, even when the step returns to an earlier value. The
// origin must be the same in all three edit calls, since it keeps the controller from recording
// the step as a new change.
bool ParameterUndoableChange::Apply(const ParamValue& inValue)
{
    const auto id = static_cast<std::uint32_t>(mParamId);
    mController.BeginUndoEdit(IUndoParamTarget::kUndoOrigin, id);
    mController.SetUndoParamValue(IUndoParamTarget::kUndoOrigin, id, inValue);
    mController.EndUndoEdit(IUndoParamTarget::kUndoOrigin, id);
    mController.MarkPresetModified();
    return true;
}

// -- PresetUndoableChange ---------------------------------------------------------------------

namespace
{

std::string PresetChangeName(const JuceVorlakeLib::PresetData& inAfter, std::int32_t inPart)
{
    if (inPart == 0)
        return "Preset Load : " + inAfter.mId.mName;
    std::string partName;
    // Parts count from 1, so part 2 reads mSlotIds[1]. A negative part or one past the end leaves
    // the name empty instead of failing.
    if (inPart > 0 && static_cast<std::size_t>(inPart) <= inAfter.mSlotIds.size())
        partName = inAfter.mSlotIds[static_cast<std::size_t>(inPart) - 1].mName;
    return "Preset Load (Part " + std::to_string(inPart) + ") : " + partName;
}

} // namespace

PresetUndoableChange::PresetUndoableChange(IPresetUndoTarget& inPresetManager, bool inBeforeModified,
                                           JuceVorlakeLib::PresetData inBefore, JuceVorlakeLib::PresetData inAfter,
                                           std::int32_t inPart, std::string inPlaylistTextBefore,
                                           std::string inPlaylistTextAfter, std::string inName, bool inAfterModified)
    : UndoableChange(std::move(inName)), mPresetManager(inPresetManager), mBefore(std::move(inBefore)),
      mAfter(std::move(inAfter)), mBeforeModified(inBeforeModified), mAfterModified(inAfterModified), mPart(inPart),
      mPlaylistTextBefore(std::move(inPlaylistTextBefore)), mPlaylistTextAfter(std::move(inPlaylistTextAfter))
{
    // Reads the member mAfter, because the inAfter argument has already been moved from.
    if (mName.empty())
        mName = PresetChangeName(mAfter, mPart);
}

bool PresetUndoableChange::Load(const JuceVorlakeLib::PresetData& inPreset, bool inModified)
{
    std::string error;
    std::shared_ptr<const TemporaryPresetFile> file = mPresetManager.GetTemporaryPresetFolder().Write(inPreset, &error);
    // A failed write throws before any load is asked for.
    if (!file)
        KYV_THROW("Cannot reload the preset \"", inPreset.mId.mName, "\": ", error);
    // The loader holds the file as long as it reads it; this step lets it go.
    if (!mPresetManager.LoadPresetFromPath(0, 0, file, 3, true))
        KYV_THROW("Cannot reload the preset \"", inPreset.mId.mName, "\" from ", file->GetPathText());
    file.reset();
    // Comes after the load has been accepted; for an unmodified preset nothing is called, so the
    // flag is not cleared here.
    if (inModified)
        mPresetManager.SetPresetModified();
    return true;
}

} // namespace Vorlake::WrapperLib
