// The generic walks of the parameter wrapper: read a part, apply a list of ids,
// copy one group of a part into another, and the version texts of presets.
#include "Preset/IPresetParamWrapper.h"

#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"

namespace Vorlake::JuceVorlakeLib
{

// Moves parameter values between presets and the plug-in by walking lists of parameter ids.
// GetParamIds chooses the ids, and ReadValue, BeforeApply and ApplyValue handle them one at a
// time. Applying a preset and copying a group both end in ApplyValues, which fixes the order of
// the steps. GetPresetData and CopyGroup also ask the preset manager for its current state, so
// mPresetManager must be set before they are called.
bool IPresetParamWrapper::ApplyPresetData(PresetData& ioPreset, std::uint32_t inPart, int inFlag)
{
    // A single of a multi-capable instrument takes the id list of part 0 whatever part it is meant
    // for. With inPart 2, the ids come from part 0 but ApplyValues still receives 2.
    const bool wholeSingle =
        IsMultiCapableInstrument(ioPreset.mId.mInstrumentId) && ioPreset.mId.mMode == PresetDataId::eMode_Single;
    return ApplyValues(GetParamIds(wholeSingle ? 0 : inPart, inFlag), ioPreset, inPart, inFlag);
}

std::string IPresetParamWrapper::GetInstrumentVersion(std::int32_t inInstrumentId)
{
    if (inInstrumentId == kProductInstrumentId)
        return kProductVersionText;
    // The sign is tested before the cast, as -1 would become a huge index. Ids outside the
    // catalogue get "0".
    if (inInstrumentId >= 0 && static_cast<std::size_t>(inInstrumentId) < kInstrumentCount)
        return std::to_string(InstrumentCatalog::GetVersion(static_cast<std::uint32_t>(inInstrumentId)));
    return "0";
}

PresetData IPresetParamWrapper::GetPresetData(std::uint32_t inPart)
{
    // Starting from the current preset keeps its ids and names; the values read from the part are
    // then put on top.
    PresetData preset = mPresetManager->GetCurrentPreset();
    ReadPartValues(preset, inPart);
    return preset;
}

void IPresetParamWrapper::ReadPartValues(PresetData& ioPreset, std::uint32_t inPart)
{
    BeforeRead(ioPreset, inPart, 0);
    for (std::uint32_t id : GetParamIds(inPart, 0))
        ReadValue(ioPreset, id, 0);
}

bool IPresetParamWrapper::ApplyValues(const ParamIds& inIds, PresetData& ioPreset, std::uint32_t inPart, int inFlag)
{
    if (inPart >= 1 && inPart - 1 < ioPreset.mSlotIds.size())
    {
        const PresetDataId& slot = ioPreset.mSlotIds[inPart - 1];
        // A slot without a name or pack gets its values only: BeforeApply, ApplyPart and the
        // version update are skipped. Part 0, or a part beyond the slot list, takes the full route
        // below.
        if (slot.mName.empty() || slot.mPack.empty())
        {
            for (std::uint32_t id : inIds)
                ApplyValue(ioPreset, id, inFlag);
            return true;
        }
    }
    // BeforeApply finishes for the whole list before ApplyPart runs, and values follow only after
    // that, so the loops can't be merged.
    for (std::uint32_t id : inIds)
        BeforeApply(ioPreset, id, inFlag);
    ApplyPart(ioPreset, inPart, inFlag);
    UpdatePresetVersions(ioPreset);
    for (std::uint32_t id : inIds)
        ApplyValue(ioPreset, id, inFlag);
    return true;
}

IPresetParamWrapper::ParamIds IPresetParamWrapper::GetGroupParamIds(int inGroup, std::uint32_t inPart)
{
    ParamIds ids;
    for (std::uint32_t id : GetParamIds(inPart, 0))
        if (GetParamGroup(id) == inGroup)
            ids.push_back(id);
    return ids;
}

PresetData IPresetParamWrapper::GetGroupPresetData(int inGroup, std::uint32_t inPart)
{
    PresetData preset;
    for (std::uint32_t id : GetGroupParamIds(inGroup, inPart))
        ReadValue(preset, id, 0);
    return preset;
}

bool IPresetParamWrapper::CopyGroup(int inSourceGroup, int inTargetGroup, std::uint32_t inPart)
{
    PresetData preset = GetGroupPresetData(inSourceGroup, inPart);
    if (inPart >= 1)
    {
        // The part is first turned into a single, then the group is renamed and the result put
        // back into the slot. Copying group 1 to 2 in part 3 reads group 1 of part 3, converts
        // child 1 to child 2 and applies the group 2 ids of part 3.
        preset.mId.mInstrumentId = kProductInstrumentId;
        preset.mSlotIds.clear();
        preset.mSlotPartIds.clear();
        preset.ConvertMeridoxSlotToPluginSingle(inPart, false);
    }
    // The edited preset's id replaces the product id only after the conversion to a single.
    preset.mId = mPresetManager->GetEditedPresetId();
    preset.ConvertPresetChildXToChildY(static_cast<std::uint32_t>(inSourceGroup),
                                       static_cast<std::uint32_t>(inTargetGroup));
    preset.ConvertPresetToMeridoxSlot(inPart, 2);
    return ApplyValues(GetGroupParamIds(inTargetGroup, inPart), preset, inPart, 0);
}

void IPresetParamWrapper::UpdatePresetVersions(PresetData& ioPreset)
{
    ioPreset.mId.mInstrumentVersion = GetInstrumentVersion(ioPreset.mId.mInstrumentId);
    for (std::size_t slot = 0; slot < ioPreset.mSlotIds.size(); ++slot)
    {
        PresetDataId& id = ioPreset.mSlotIds[slot];
        id.mInstrumentVersion = GetInstrumentVersion(id.mInstrumentId);
        // Only the first two slots are mirrored into the preset's own id. With one slot,
        // mInstVersionPart2 keeps its earlier value.
        if (slot == 0)
            ioPreset.mId.mInstVersionPart1 = id.mInstrumentVersion;
        else if (slot == 1)
            ioPreset.mId.mInstVersionPart2 = id.mInstrumentVersion;
    }
    for (std::vector<PresetDataId>& list : ioPreset.mSlotPartIds)
        for (PresetDataId& id : list)
            id.mInstrumentVersion = GetInstrumentVersion(id.mInstrumentId);
}

} // namespace Vorlake::JuceVorlakeLib
