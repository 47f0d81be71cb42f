// The parameters every instrument may have at fixed places: three groups
// (host-visible, internal, global) addressed by index, and per slot the ids
// that the instrument's descriptors give them (-1 when it lacks one).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Vorlake::WrapperLib
{

enum class ReservedGroup : std::uint8_t
{
    kVst,
    kInternal,
    kGlobal,
};

inline constexpr std::uint32_t kReservedVstCount = 34;
inline constexpr std::uint32_t kReservedInternalCount = 25;
inline constexpr std::uint32_t kReservedGlobalCount = 69;
inline constexpr std::uint32_t kReservedSlotCount = 3;

// The reserved parameters the description reader appends after an
// instrument's own: their counts, which decide where the reserved ones start.
// With the MIDI controller helpers (engine descriptions read with their
// processors) the host-visible group is longer.
inline constexpr std::uint32_t kReservedVstParamsWithHelpers = 2174;
inline constexpr std::uint32_t kReservedVstParams = 94;
inline constexpr std::uint32_t kReservedInternalParams = 63;

// Indexes used by the controller itself.
enum ReservedVstIndex : std::uint32_t
{
    kReservedVstProgramChange = 3,
};
enum ReservedInternalIndex : std::uint32_t
{
    kReservedInternalMidiChannel = 5,
    kReservedInternalCpu = 6,
    kReservedInternalMidiController = 7,
    kReservedInternalHardwareFilterDisplay = 12,
    kReservedInternalGuiVisible = 14,
    kReservedInternalEnableAccessibility = 20,
};
enum ReservedGlobalIndex : std::uint32_t
{
    kReservedGlobalSlotActive = 2,
    kReservedGlobalPresetLoading = 4,
    kReservedGlobalMultiCore = 18,
};

std::uint32_t GetReservedCount(ReservedGroup inGroup);
// The parameter name of a reserved index; empty beyond the group.
std::string_view GetReservedName(ReservedGroup inGroup, std::uint32_t inIndex);

// Per slot the ids of the reserved parameters; -1 for those the instrument lacks.
struct ReservedParamIdTable
{
    ReservedParamIdTable() { Clear(); }
    void Clear();
    void ClearSlot(std::uint32_t inSlot);
    // The id, or none for an absent parameter, a slot above 2 or an index beyond the group.
    std::optional<std::uint32_t> Get(ReservedGroup inGroup, std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::int64_t& Entry(ReservedGroup inGroup, std::uint32_t inIndex, std::uint32_t inSlot);
    // Exchanges the entries of one slot with another table's.
    void SwapSlot(ReservedParamIdTable& ioOther, std::uint32_t inSlot);

    std::array<std::int64_t, kReservedVstCount * kReservedSlotCount> mVst;
    std::array<std::int64_t, kReservedInternalCount * kReservedSlotCount> mInternal;
    std::array<std::int64_t, kReservedGlobalCount * kReservedSlotCount> mGlobal;
};

// Fills the slot's entries (slots 0 to 2; others are ignored) with the
// slot-qualified ids of the parameters the instrument's descriptors hold by
// name; instrument 0 clears the slot.
void FillReservedParamIds(std::uint32_t inInstrumentId, ReservedParamIdTable& ioTable, std::uint32_t inSlot);

} // namespace Vorlake::WrapperLib
