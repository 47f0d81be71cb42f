// The parameters that the controller, the preset system, the engine bridge and
// the hardware-controller code find by fixed names ("Split Point", "MIDI
// Channel", "VST3_CtrlModWheel", ...), kept per slot as tables of parameter
// ids filled whenever a slot's instrument is set, so that look-ups never search
// by name.
//
// Two complete sets exist. On the preset loader's own thread in loader mode 1
// the look-ups read the second set (the one being prepared for the load);
// every other thread reads the first. After a load the controller exchanges
// the slot's entries of the two sets.
//
// Tables A, B and C are the reserved global, host-visible and internal names;
// table D holds the MIDI controller names, per row the name itself (column 0)
// and its per-channel forms "Channel<n>_<name>" (columns 1 to 16).
#pragma once

#include "VST3/ReservedParams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

inline constexpr std::uint32_t kWellKnownSlotCount = kReservedSlotCount;
inline constexpr std::uint32_t kWellKnownTableACount = kReservedGlobalCount;
inline constexpr std::uint32_t kWellKnownTableBCount = kReservedVstCount;
inline constexpr std::uint32_t kWellKnownTableCCount = kReservedInternalCount;
inline constexpr std::uint32_t kMidiControllerRowCount = 14;
inline constexpr std::uint32_t kMidiControllerColumnCount = 17;

// Row names of table D ("VST3_PitchBend" .. "VST3_CtrlPolyModeOn"); empty beyond.
std::string_view GetMidiControllerRowName(std::uint32_t inRow);
// Column 0: the row name; column n (1..16): "Channel" + n + "_" + row name.
std::string GetMidiControllerName(std::uint32_t inRow, std::uint32_t inColumn);

// A fresh MIDI configuration manager, used once to read a slot's MIDI preferences.
class IMidiPreferenceConfig
{
public:
    virtual ~IMidiPreferenceConfig() = default;
    // Reads a configuration file (a user file, or a factory file); false when it fails.
    virtual bool LoadMIDIConfigs(const std::string& inPath, bool inFactory) = 0;
    // Makes current the configuration kept for the current controller, or that
    // controller's default configuration.
    virtual void SelectCurrentConfigOfController() = 0;
    // The parameter index assigned to a controller (0..129) on a channel (0..15), or -1.
    virtual std::int32_t FindAssignment(std::int32_t inController, std::int32_t inChannel) const = 0;
};

// Where a part slot's MIDI preferences are looked for.
struct MidiPreferenceSources
{
    // The program-data folder (without trailing separator).
    std::string mProgramDataFolder;
    // The companion preset product's full catalogue name.
    std::string mCompanionFullName;
    // A fresh configuration reader for the part instrument (names resolve to its parameter indexes).
    std::function<std::unique_ptr<IMidiPreferenceConfig>(std::uint32_t inPartInstrumentId)> mMakeConfig;

    // The program-data known folder, catalogue entry 60, and the plug-in's MIDI
    // configuration manager.
    static MidiPreferenceSources Default();
};

// One set of tables.
class WellKnownParamIds
{
public:
    explicit WellKnownParamIds(std::int32_t inSetIndex);

    // Fills one slot (0..2; others ignored) from the instrument: each name of
    // tables A, B and C gets slot * 1000000 + its descriptor index, or -1.
    // Instrument 0 clears tables A to C of the slot (and table D of slot 0).
    // Slot 0 also fills its table D from the same instrument.
    void FillForInstrument(std::uint32_t inInstrumentId, std::uint32_t inSlot);
    // Table D of a slot from the instrument's own parameters.
    void FillMidiControllerIds(std::uint32_t inInstrumentId, std::uint32_t inSlot);
    // Table D of part slot 1 or 2 (others ignored): a name the part instrument
    // has gives its own id; a name only the main instrument has is followed
    // through the main instrument's controller map to the controller and from
    // there through the part's MIDI preference file to the part's parameter.
    void
    FillMidiControllerIdsFromPreferences(std::uint32_t inMainInstrumentId, std::uint32_t inPartInstrumentId,
                                         std::uint32_t inSlot, const std::string& inPartFullName,
                                         const MidiPreferenceSources& inSources = MidiPreferenceSources::Default());

    // The id of an entry; none for a slot above 2, an index beyond the table or an absent entry.
    std::optional<std::uint32_t> GetIdA(std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::optional<std::uint32_t> GetIdB(std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::optional<std::uint32_t> GetIdC(std::uint32_t inIndex, std::uint32_t inSlot) const;
    std::optional<std::uint32_t> GetMidiControllerId(std::uint32_t inRow, std::uint32_t inColumn,
                                                     std::uint32_t inSlot) const;

    // Exchanges one slot's entries of tables A, C, B and D with another set's.
    void SwapSlot(WellKnownParamIds& ioOther, std::uint32_t inSlot);

    std::int32_t GetSetIndex() const { return mSetIndex; }
    const ReservedParamIdTable& GetReservedTable() const { return mIds; }

private:
    std::optional<std::int32_t>& MidiEntry(std::uint32_t inRow, std::uint32_t inColumn, std::uint32_t inSlot);
    void ClearMidiControllerIds(std::uint32_t inSlot);

    // Tables A (global group), B (host-visible group) and C (internal group).
    ReservedParamIdTable mIds;
    std::array<std::optional<std::int32_t>, kWellKnownSlotCount * kMidiControllerRowCount * kMidiControllerColumnCount>
        mMidiControllerIds;
    std::int32_t mSetIndex;
};

// The two sets and the look-ups through the active one (the controller's part
// that holds them; it tells which set is active).
class WellKnownParamIdSets
{
public:
    // A parameter name to its id, or 0xFFFFFFFF when the instrument has no such name.
    using NameResolver = std::function<std::uint32_t(const std::string&)>;

    virtual ~WellKnownParamIdSets() = default;

    // Which set the look-ups read: 1 the second, anything else the first.
    virtual std::int32_t GetActiveParamIdSet() const { return 0; }

    WellKnownParamIds& GetParamIdSet(std::uint32_t inIndex) { return mParamIdSets[inIndex == 1 ? 1 : 0]; }
    const WellKnownParamIds& GetActiveSet() const { return mParamIdSets[GetActiveParamIdSet() == 1 ? 1 : 0]; }

    std::optional<std::uint32_t> GetParamIdA(std::uint32_t inIndex, std::uint32_t inSlot) const
    {
        return GetActiveSet().GetIdA(inIndex, inSlot);
    }
    std::optional<std::uint32_t> GetParamIdB(std::uint32_t inIndex, std::uint32_t inSlot) const
    {
        return GetActiveSet().GetIdB(inIndex, inSlot);
    }
    std::optional<std::uint32_t> GetParamIdC(std::uint32_t inIndex, std::uint32_t inSlot) const
    {
        return GetActiveSet().GetIdC(inIndex, inSlot);
    }
    bool HasParamIdB(std::uint32_t inIndex, std::uint32_t inSlot) const
    {
        return GetParamIdB(inIndex, inSlot).has_value();
    }
    bool HasParamIdC(std::uint32_t inIndex, std::uint32_t inSlot) const
    {
        return GetParamIdC(inIndex, inSlot).has_value();
    }
    std::optional<std::uint32_t> GetMidiControllerParamId(std::uint32_t inRow, std::uint32_t inColumn,
                                                          std::uint32_t inSlot) const
    {
        return GetActiveSet().GetMidiControllerId(inRow, inColumn, inSlot);
    }

    // With the flag set, exchanges the slot's entries of the two sets.
    void SwapSlotParamIds(std::uint32_t inSlot, bool inSwap);

    // A resolver bound to a slot: the name is looked up, at each call, in the
    // instrument that the slot holds in the active set (given by the callable
    // from set index and slot).
    NameResolver MakeSlotNameResolver(std::uint32_t inSlot,
                                      std::function<std::uint32_t(std::int32_t, std::uint32_t)> inSlotInstrument) const;
    // A resolver bound to an instrument and a slot that the caller keeps (read at each call).
    static NameResolver MakeInstrumentNameResolver(const std::uint32_t& inInstrumentId, const std::uint32_t& inSlot);

protected:
    WellKnownParamIds mParamIdSets[2] = {WellKnownParamIds(0), WellKnownParamIds(1)};
};

} // namespace Vorlake::WrapperLib
