/*
 * Answers the macro widgets' questions from the mapping manager's slot tables and the host's
 * reserved parameters, and passes their edits on. The widgets' panel and selectors are registered
 * with the manager through here as well. Edits leave through the callbacks in mServices, each of
 * which may be unset and is tested before its call. A question that has no answer gives a neutral
 * value (null, 0, false, kNone or an empty result), so a widget can ask before a preset or a macro
 * is in place.
 */
#include "Macros/MacroWidgetBridge.h"

#include "Params/ParamId.h"
#include "Params/ParameterDescriptors.h"
#include "widgets/macros/MacroContentPanel.h"
#include "widgets/macros/ParamSelector.h"

#include <algorithm>

namespace Vorlake::WrapperLib
{

namespace
{
// The cast keeps the bits of the id, so one with its top bit set, negative as a signed number,
// still reaches ParamId unchanged.
std::int32_t SlotOfId(std::int32_t inId)
{
    return static_cast<std::int32_t>(ParamId(static_cast<std::uint32_t>(inId)).Slot());
}
} // namespace

// Null for a slot outside 0 to 2, which callers must test before reading. The pointer leads into
// the manager's own table and is not a copy.
const SlotMappings* MacroWidgetBridge::Slot(std::int32_t inSlot) const
{
    return inSlot >= 0 && inSlot < 3 ? &mManager.GetSlot(inSlot) : nullptr;
}

JuceVorlakeLib::IMacroPanelSignals* MacroWidgetBridge::GetMacroPanel() const
{
    return mManager.GetMacroPanel();
}

void MacroWidgetBridge::SetMacroPanel(JuceVorlakeLib::MacroContentPanel* inPanel)
{
    mManager.SetMacroPanel(inPanel);
}

void MacroWidgetBridge::RecordParamSelector(JuceVorlakeLib::ParamSelector& ioSelector)
{
    mManager.RecordParamSelector(ioSelector.GetConfig().mParamName, ioSelector);
}

void MacroWidgetBridge::UnregisterParamSelector(JuceVorlakeLib::ParamSelector& ioSelector)
{
    mManager.UnregisterParamSelector(ioSelector.GetConfig().mParamName, ioSelector);
}

// 0 means no macro, both for a name that no parameter has and for a parameter that no macro index
// is found for.
std::int32_t MacroWidgetBridge::GetMacroNumberOfParam(const std::string& inParamName) const
{
    const auto id = mManager.FindParamIdByName(0, inParamName);
    if (!id)
        return 0;
    std::int32_t number = 0;
    if (mManager.GetMacroIndexOfParam(*id, number))
        return number;
    return 0;
}

bool MacroWidgetBridge::IsAssignTargetSingleSlotOwner() const
{
    const std::int32_t target = mManager.GetAssignTarget();
    if (target == ParamMappingMgr::kNone)
        return false;
    const ParamDescriptor* descriptor = mManager.GetDescriptor(target);
    // True only for a known target with fewer than two mappings whose mapped parameter is not
    // stepped.
    return descriptor != nullptr && descriptor->mNbMapping < 2 && !mManager.IsMappedParamStepped(target);
}

void MacroWidgetBridge::SetEditedPart(std::int32_t inSlot)
{
    if (mServices.mSetEditedPart)
        mServices.mSetEditedPart(inSlot);
}

bool MacroWidgetBridge::GetEditedMacroRows(std::int32_t inSlot,
                                           std::vector<JuceVorlakeLib::MacroRowParams>& outRows) const
{
    // Cleared before any test, so a false result never leaves rows of the macro edited before.
    // True with no rows is possible too, when the family exists but has no storage parameters.
    outRows.clear();
    const SlotMappings* tables = Slot(inSlot);
    const std::int32_t edited = mManager.GetEditedMacroIndex();
    if (tables == nullptr || edited < 0)
        return false;
    // The edited index counts from 0 and the family names from 1: index 2 looks up
    // "Macro3_Mapped".
    const auto it = tables->mFamilies.find("Macro" + std::to_string(edited + 1) + "_Mapped");
    if (it == tables->mFamilies.end())
        return false;
    const MappingFamily& family = it->second;
    // The family's lists run in parallel but may differ in length. With 4 storage ids and 3
    // minimum ids, the row at index 3 gets kNone as its minimum instead of a read past the end.
    const auto at = [](const std::vector<std::int32_t>& inIds, std::size_t inIndex) {
        return inIndex < inIds.size() ? inIds[inIndex] : ParamMappingMgr::kNone;
    };
    // The storage ids set the number of rows; surplus entries in the other lists are ignored.
    for (std::size_t k = 0; k < family.mStorageParamIds.size(); ++k)
    {
        JuceVorlakeLib::MacroRowParams row;
        row.mOwner = at(family.mOwnerParamIds, k);
        row.mMin = at(family.mMinParamIds, k);
        row.mMax = at(family.mMaxParamIds, k);
        // A row beyond the last envelope keeps the default envelope fields of MacroRowParams.
        if (k < family.mEnvelopes.size())
        {
            const MappingEnvelope& envelope = family.mEnvelopes[k];
            row.mEnvelopeX = envelope.mX;
            row.mEnvelopeY = envelope.mY;
            row.mPointCount = envelope.mPointCountParam;
        }
        outRows.push_back(std::move(row));
    }
    return true;
}

std::vector<std::int32_t> MacroWidgetBridge::GetMacroParamIds(std::int32_t inSlot) const
{
    const SlotMappings* tables = Slot(inSlot);
    return tables != nullptr ? tables->mMacroParamIds : std::vector<std::int32_t>();
}

std::vector<std::int32_t> MacroWidgetBridge::GetMacroNameParamIds(std::int32_t inSlot) const
{
    const SlotMappings* tables = Slot(inSlot);
    return tables != nullptr ? tables->mMacroNameParamIds : std::vector<std::int32_t>();
}

bool MacroWidgetBridge::IsTwoPartPreset() const
{
    // An instrument id of 0 counts as an empty slot, so a multi preset with only slot 1 or only
    // slot 2 filled is not a two-part one.
    return mHost.IsMultiPreset() && mHost.GetSlotInstrumentId(1) != 0 && mHost.GetSlotInstrumentId(2) != 0;
}

std::int32_t MacroWidgetBridge::GetPartEditMode() const
{
    return mServices.mGetEditedPart ? mServices.mGetEditedPart() : 0;
}

bool MacroWidgetBridge::IsMidiLearnOn() const
{
    const auto id = mHost.FindReservedParam("MIDI Assign");
    // The switch is a float parameter: any value above 0 is on, and a host without the parameter
    // counts as off.
    return id && mHost.GetFloatValue(*id) > 0.0f;
}

std::int32_t MacroWidgetBridge::GetPendingAssignTarget() const
{
    const auto id = mHost.FindReservedParam("CurrentMapAssignTargetParamId");
    if (!id)
        return ParamMappingMgr::kNone;
    const float value = mHost.GetFloatValue(*id);
    // The parameter carries an id as a float, with -1 for no target: 12.0 gives id 12.
    return value == -1.0f ? ParamMappingMgr::kNone : static_cast<std::int32_t>(value);
}

// The id picks the slot's table, and its position among the macro ids picks the name: the third
// macro id gets the third name. An id that is no macro of its slot, or one past the end of the
// names, gives an empty string.
std::string MacroWidgetBridge::GetPartMacroName(std::int32_t inTargetId) const
{
    const SlotMappings* tables = Slot(SlotOfId(inTargetId));
    if (tables == nullptr)
        return {};
    const auto& macros = tables->mMacroParamIds;
    const auto it = std::find(macros.begin(), macros.end(), inTargetId);
    if (it == macros.end())
        return {};
    const auto position = static_cast<std::size_t>(it - macros.begin());
    return position < tables->mMacroNames.size() ? tables->mMacroNames[position] : std::string();
}

void MacroWidgetBridge::SetCurrentPresetEdited()
{
    if (mServices.mPresetEdited)
        mServices.mPresetEdited();
}

void MacroWidgetBridge::BeginEdit(std::int32_t inParamId)
{
    // EndEdit makes the same kNone test, so an edit that was not begun for want of a parameter is
    // not ended either.
    if (mServices.mBeginEdit && inParamId != ParamMappingMgr::kNone)
        mServices.mBeginEdit(inParamId);
}

void MacroWidgetBridge::EndEdit(std::int32_t inParamId)
{
    if (mServices.mEndEdit && inParamId != ParamMappingMgr::kNone)
        mServices.mEndEdit(inParamId);
}

} // namespace Vorlake::WrapperLib
