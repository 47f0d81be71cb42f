/*
 * Maps fixed lists of parameter names to the parameter ids an instrument gives them, separately
 * for each slot. A group and an index select a name, and the same pair plus a slot selects the
 * entry of the table that holds its id. FillReservedParamIds empties a slot and then looks up each
 * name for the instrument; Get afterwards answers from the stored ids without any name search.
 * SwapSlot exchanges one slot between two tables. An entry of -1 means that the slot has no such
 * parameter.
 */
#include "VST3/ReservedParams.h"

#include "Params/ParameterDescriptors.h"

#include <algorithm>
#include <string>

namespace Vorlake::WrapperLib
{
namespace
{

// The position of a name is its index in the table, so index 3 stands for "VST_ProgramChange_0".
// Inserting or reordering names changes which parameter an existing index yields. The text itself
// is the search key of FillReservedParamIds, so its spelling, blanks included, has to stay that of
// the descriptors. One name more than the count does not compile, but one name fewer does and
// leaves an empty view at the end.
constexpr std::string_view kVstNames[kReservedVstCount] = {"MPE_PitchBend_0",
                                                           "MPE_Aftertouch_0",
                                                           "MPE_Brightness_0",
                                                           "VST_ProgramChange_0",
                                                           "Select Preset Timeout",
                                                           "Browse Preset",
                                                           "Validate Preset",
                                                           "Browse Filter",
                                                           "Validate Filter",
                                                           "Select Multi Filter",
                                                           "Clear Filters",
                                                           "Active Filter Preset",
                                                           "Active Filter Category",
                                                           "Browse Back",
                                                           "SendValuesToMIDIController",
                                                           "Previous Preset",
                                                           "Next Preset",
                                                           "HW Controller Shift",
                                                           "Oct Minus",
                                                           "Oct Plus",
                                                           "Select OrvexMk2 Filter",
                                                           "MPE_GlobalBrightness",
                                                           "HardwareSaveControl",
                                                           "HardwareUndoControl",
                                                           "HardwareRedoControl",
                                                           "HardwareDisplayControl1",
                                                           "HardwareDisplayControl2",
                                                           "HardwareDisplayControl3",
                                                           "HardwareDisplayControl4",
                                                           "HardwareDisplayControl5",
                                                           "HardwareDisplayControl6",
                                                           "HardwareDisplayControl7",
                                                           "HardwareDisplayControl8",
                                                           "HardwareBackControl"};

// Indexes start again at 0 in each group: index 5 is "MIDI Channel" here but "Browse Preset" in
// the list above. An index therefore means nothing without its group.
constexpr std::string_view kInternalNames[kReservedInternalCount] = {"__Mapped__0",
                                                                     "__HW_Mapped__0",
                                                                     "MIDI Assign",
                                                                     "CurrentParamIdSelectedForMidiCCAssignment",
                                                                     "ParamIdMidiAssignmentChanged",
                                                                     "MIDI Channel",
                                                                     "CPU",
                                                                     "MIDI Controller",
                                                                     "MidiControllerName",
                                                                     "Hardware Display",
                                                                     "Preview Mode",
                                                                     "Hardware OrvexMk2 Filter Mode",
                                                                     "Hardware OrvexMk2 Filter Display",
                                                                     "MIDITakeOverMode",
                                                                     "GUI Visible",
                                                                     "PluginHostType",
                                                                     "PolyLimiter",
                                                                     "PolyBudget",
                                                                     "PolyMaxAllowedCPU",
                                                                     "HardwareMappingChanged",
                                                                     "EnableAccessibility",
                                                                     "HardwareReceiveSoftConnect",
                                                                     "HardwareSendSoftConnect",
                                                                     "WarnSafetyClip",
                                                                     "GlobalInputMidiChannel"};

// Numbered names such as "NoteColor1" or "Slot2_LowNote" are ordinary entries: the digits are part
// of the text that is looked up and have no link to the slot argument of the table. Index 17, for
// example, is "FirstPlayableNote" in whichever slot is asked.
constexpr std::string_view kGlobalNames[kReservedGlobalCount] = {"KeyboardNote1",
                                                                 "NoteColor1",
                                                                 "SlotActive1",
                                                                 "ControllerTabSelect1",
                                                                 "PresetLoading",
                                                                 "PresetMode",
                                                                 "GUI Size",
                                                                 "Anti-aliasing",
                                                                 "FrameLimiter",
                                                                 "Mono",
                                                                 "MonoInput",
                                                                 "MonoOutput",
                                                                 "MapAssignModeOn",
                                                                 "MapControllerTab",
                                                                 "Macro Edited",
                                                                 "CurrentMapAssignTargetParamId",
                                                                 "MacroAssignedParamIdChanged",
                                                                 "FirstPlayableNote",
                                                                 "MultiCore",
                                                                 "StandaloneTempo",
                                                                 "StandaloneTempoExternalSync",
                                                                 "Split Mode",
                                                                 "Split Point",
                                                                 "Bass On/Off",
                                                                 "Grey Keys",
                                                                 "Lower Split",
                                                                 "Upper Split",
                                                                 "MIDI Mode",
                                                                 "Piano Model",
                                                                 "Slot1_LowNote",
                                                                 "Slot1_HighNote",
                                                                 "Slot1_MidiChannel",
                                                                 "Slot1_Transpose",
                                                                 "Slot1_TransposeOctave",
                                                                 "Slot2_LowNote",
                                                                 "Slot2_HighNote",
                                                                 "Slot2_MidiChannel",
                                                                 "Slot2_Transpose",
                                                                 "Slot2_TransposeOctave",
                                                                 "StartPage",
                                                                 "SplitPointMode",
                                                                 "SplitPointSwap",
                                                                 "SplitOnOff",
                                                                 "ParamTransferAssignModeOn",
                                                                 "MPE_Enabled",
                                                                 "MPE_GlobalChannel",
                                                                 "MPE_NoteChannelsNb",
                                                                 "MPE_SlideCC",
                                                                 "MPE_SlideMode",
                                                                 "LatencyUpdated",
                                                                 "Firmware Update",
                                                                 "HardwarePartLEDControl",
                                                                 "HardwareDisplayLEDControl1",
                                                                 "HardwareDisplayLEDControl2",
                                                                 "HardwareDisplayLEDControl3",
                                                                 "HardwareDisplayLEDControl4",
                                                                 "UrlAudioStreamerPlay",
                                                                 "HardwareSaveLEDControl",
                                                                 "HardwareUndoLEDControl",
                                                                 "HardwareRedoLEDControl",
                                                                 "ControlPartShortcuts",
                                                                 "HWOctaveMinusLEDColor",
                                                                 "HWOctavePlusLEDColor",
                                                                 "HWTransposeMinusLEDColor",
                                                                 "HWTransposePlusLEDColor",
                                                                 "TransposeMinus",
                                                                 "TransposePlus",
                                                                 "MIDI Controller Lock",
                                                                 "MidiEvent"};

// The groups that ClearSlot, SwapSlot and FillReservedParamIds walk. A new group has to be added
// here as well as to the switches below; otherwise these three pass over it and its entries are
// never filled.
constexpr ReservedGroup kGroups[] = {ReservedGroup::kVst, ReservedGroup::kInternal, ReservedGroup::kGlobal};

} // namespace

// This count is the bound for the loops and for the index checks, and it is also the width of one
// slot's block in Entry. The switch has no default, so a compiler that checks enum switches can
// report a group without a case.
std::uint32_t GetReservedCount(ReservedGroup inGroup)
{
    switch (inGroup)
    {
        case ReservedGroup::kVst:
            return kReservedVstCount;
        case ReservedGroup::kInternal:
            return kReservedInternalCount;
        case ReservedGroup::kGlobal:
            return kReservedGlobalCount;
    }
    // Reached only by a value that is none of the three groups. With a count of 0, every index is
    // out of range, so GetReservedName returns an empty view and Get returns no id.
    return 0;
}

// The view points at a string literal and stays valid for the whole run of the program. An empty
// view is the answer to an index or group that does not exist.
std::string_view GetReservedName(ReservedGroup inGroup, std::uint32_t inIndex)
{
    // This test also guards the array accesses below, because each array is declared with the very
    // count it is compared with.
    if (inIndex >= GetReservedCount(inGroup))
        return {};
    switch (inGroup)
    {
        case ReservedGroup::kVst:
            return kVstNames[inIndex];
        case ReservedGroup::kInternal:
            return kInternalNames[inIndex];
        case ReservedGroup::kGlobal:
            return kGlobalNames[inIndex];
    }
    return {};
}

void ReservedParamIdTable::Clear()
{
    // -1 can mark an empty entry because the ids handed out are unsigned 32-bit numbers: the
    // signed 64-bit entries hold that whole range and still leave the negative values free. Zero
    // would not do, since Get treats it as a real id.
    mVst.fill(-1);
    mInternal.fill(-1);
    mGlobal.fill(-1);
}

// Empties one slot in all three groups and leaves the other slots as they are. A slot out of range
// is ignored.
void ReservedParamIdTable::ClearSlot(std::uint32_t inSlot)
{
    if (inSlot >= kReservedSlotCount)
        return;
    for (ReservedGroup group : kGroups)
        for (std::uint32_t i = 0; i < GetReservedCount(group); ++i)
            Entry(group, i, inSlot) = -1;
}

// Each array stores the slots one after another, with all names of a slot side by side. With 34
// names per slot, index 3 of slot 1 is element 1 * 34 + 3 = 37. Nothing is checked here: the
// caller must have tested slot and index, because an index that is too large lands in the next
// slot's block or beyond the array.
std::int64_t& ReservedParamIdTable::Entry(ReservedGroup inGroup, std::uint32_t inIndex, std::uint32_t inSlot)
{
    switch (inGroup)
    {
        case ReservedGroup::kVst:
            return mVst[inSlot * kReservedVstCount + inIndex];
        case ReservedGroup::kInternal:
            return mInternal[inSlot * kReservedInternalCount + inIndex];
        case ReservedGroup::kGlobal:
        // Gives every path a reference to return. An unknown group would end up among the global
        // entries, but Get turns it away earlier through its count of 0.
        default:
            return mGlobal[inSlot * kReservedGlobalCount + inIndex];
    }
}

// No id is returned both for arguments out of range and for a name the slot's instrument does not
// have; the caller cannot tell the two apart.
std::optional<std::uint32_t> ReservedParamIdTable::Get(ReservedGroup inGroup, std::uint32_t inIndex,
                                                       std::uint32_t inSlot) const
{
    if (inSlot >= kReservedSlotCount || inIndex >= GetReservedCount(inGroup))
        return std::nullopt;
    // Entry is not const because it hands out a writable reference. Here the value is only copied,
    // so the table stays unchanged and the layout is worked out in one place.
    const std::int64_t id = const_cast<ReservedParamIdTable*>(this)->Entry(inGroup, inIndex, inSlot);
    if (id < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

// Afterwards ioOther holds the ids this table had for the slot, so a second call with the same
// arguments restores both. The entries are exchanged one by one, without allocating, and the other
// slots of both tables are not touched.
void ReservedParamIdTable::SwapSlot(ReservedParamIdTable& ioOther, std::uint32_t inSlot)
{
    if (inSlot >= kReservedSlotCount)
        return;
    for (ReservedGroup group : kGroups)
        for (std::uint32_t i = 0; i < GetReservedCount(group); ++i)
            std::swap(Entry(group, i, inSlot), ioOther.Entry(group, i, inSlot));
}

// Call it again whenever the slot gets another instrument, as the table does not notice such a
// change by itself.
void FillReservedParamIds(std::uint32_t inInstrumentId, ReservedParamIdTable& ioTable, std::uint32_t inSlot)
{
    // ClearSlot makes the same test, but the loop below writes through Entry, which makes none.
    if (inSlot >= kReservedSlotCount)
        return;
    // Clearing comes before the look-up because only names that are found get written. Without it,
    // a name the new instrument lacks would keep the id of the previous one.
    ioTable.ClearSlot(inSlot);
    // Instrument 0 has nothing looked up, so calling with it leaves the slot empty.
    if (inInstrumentId == 0)
        return;
    for (ReservedGroup group : kGroups)
        for (std::uint32_t i = 0; i < GetReservedCount(group); ++i)
        {
            // One search by name for each reserved name, 128 over the three lists, which is the
            // work that later calls of Get are spared. The id counts only when the flag is set;
            // otherwise the entry keeps its -1.
            const auto [id, found] = FindSlotParamIdByName(inInstrumentId, inSlot, GetReservedName(group, i));
            if (found)
                ioTable.Entry(group, i, inSlot) = id;
        }
}

} // namespace Vorlake::WrapperLib
