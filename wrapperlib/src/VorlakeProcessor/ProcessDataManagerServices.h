// What ProcessDataManager needs of its neighbours: the plug-in controller, the
// engine host with its slot list, one engine handler, and the services of
// macro mapping, MIDI learn and hardware controller output. The controller,
// engine host and handler are reached through interfaces; MIDI learn and the
// MIDI output are the very objects the controller holds.
#pragma once

#include "Macros/MappingSnapshot.h"
#include "Midi/MidiConfigManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/BaseParameter.h"
#include "VorlakeProcessor/EngineInterface.h"
#include "VorlakeProcessor/SpscQueue.h"

#include <tsl/robin_map.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Vorlake::WrapperLib
{

struct ParamDescriptor;
class PlugInHandler;

// The services as the processing side names them: the controller's own objects.
namespace ProcessDataServices
{
using JuceVorlakeLib::MidiConfigManager;
using WrapperLib::MidiOutputParameterPacket;
using WrapperLib::OutputMidiManager;
} // namespace ProcessDataServices

// Source code of values that come back from the engine.
inline constexpr std::uint32_t kValueSourceEngine = kSourceEngine;
// Instrument whose descriptors name the all-notes-off and all-sounds-off parameters.
inline constexpr std::uint32_t kMainInstrumentId = 25;
// Multi-part instrument whose slot-0 macros also drive the other slots.
inline constexpr std::uint32_t kMultiSlotMacroInstrumentId = 60;

// Reserved parameter tables of the controller.
enum class ReservedParamTable
{
    kKeyboard, // 69 entries per slot; index 0 "KeyboardNote1"
    kMidi,     // 25 entries per slot; index 5 "MIDI Channel"
    kOther,    // 34 entries per slot
};
inline constexpr std::uint32_t kReservedKeyboardNote1 = 0;
inline constexpr std::uint32_t kReservedMidiChannel = 5;

// One engine handler as the process-data conversion uses it (PlugInHandler).
class IEngineSlotHandler
{
public:
    virtual ~IEngineSlotHandler() = default;

    virtual std::uint32_t GetInstrumentId() const = 0;
    // The engine interface generation (0: no audio inputs are handed over).
    virtual int GetProcessingKind() const = 0;
    // Host value of a descriptor to the engine's packet {bound id, 0, engine value}.
    virtual bool CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue,
                                       ParameterChange& outPacket) = 0;
    // Engine value of a bound id back to the host's normalised value.
    virtual float ScaleIProcessorValueToParam(const ParamDescriptor& inDescriptor, float inEngineValue) const = 0;
    // Direct calls while the host does not process.
    virtual bool SetParameterValue(const ParamDescriptor& inDescriptor, float inEngineValue) = 0;
    virtual bool SetData(std::uint32_t inEngineId, const void* inData, std::size_t inSize) = 0;
    // Feedback channels: count and the handler's buffers (one per channel).
    virtual std::uint32_t GetFeedbackStreamCount() const = 0;
    virtual float** GetFeedbackBuffers() = 0;
};

// A PlugInHandler seen as an engine slot handler (not owned).
class PlugInHandlerAdapter final : public IEngineSlotHandler
{
public:
    explicit PlugInHandlerAdapter(PlugInHandler* inHandler = nullptr) : mHandler(inHandler) {}
    void SetHandler(PlugInHandler* inHandler) { mHandler = inHandler; }
    PlugInHandler* GetHandler() const { return mHandler; }

    std::uint32_t GetInstrumentId() const override;
    int GetProcessingKind() const override;
    bool CreateParameterPacket(const ParamDescriptor& inDescriptor, float inValue, ParameterChange& outPacket) override;
    float ScaleIProcessorValueToParam(const ParamDescriptor& inDescriptor, float inEngineValue) const override;
    bool SetParameterValue(const ParamDescriptor& inDescriptor, float inEngineValue) override;
    bool SetData(std::uint32_t inEngineId, const void* inData, std::size_t inSize) override;
    std::uint32_t GetFeedbackStreamCount() const override;
    float** GetFeedbackBuffers() override;

private:
    PlugInHandler* mHandler;
};

// The engine host (PlugInsManager) as seen per slot.
class IEngineSlots
{
public:
    virtual ~IEngineSlots() = default;
    // The slot's current handler; null when the slot has none.
    virtual IEngineSlotHandler* GetSlotHandler(std::uint32_t inSlot) = 0;
    // Number of entries of the slot list.
    virtual std::uint32_t GetSlotListSize() const = 0;
    // The processor slot id listed for a slot (inSlot below the list size).
    virtual std::int32_t GetProcessorSlotId(std::uint32_t inSlot) const = 0;
    // Engine-cache transition kind: 0 none, 1 switch at first note, 2 play both, 3 auto.
    virtual std::int32_t GetTransitionKind() const = 0;
};

// Address and size of a parameter's current value.
struct ParamValueBytes
{
    std::size_t mSize = 0;
    const void* mData = nullptr;
};

// The plug-in controller (BaseController) as the process-data conversion uses it.
class IProcessDataController
{
public:
    virtual ~IProcessDataController() = default;

    virtual std::optional<std::uint32_t> GetReservedParamId(ReservedParamTable inTable, std::uint32_t inIndex,
                                                            std::uint32_t inSlot) const = 0;
    // The descriptor of a parameter id in its slot's current instrument.
    virtual const ParamDescriptor& GetParamDescriptorById(std::uint32_t inParamId) const = 0;
    virtual float GetCurrentParamValue(std::uint32_t inParamId) const = 0;
    virtual ParamValueBytes GetParamValueBytes(std::uint32_t inParamId) const = 0;
    // Value setter of the parameter manager; source kValueSourceEngine for engine values.
    virtual void SetParamValueFromSource(std::uint32_t inSource, std::uint32_t inParamId,
                                         const ParamValue& inValue) = 0;
    virtual bool IsProcessingActive() const = 0;
    // Instrument of a slot (0 = empty) and the one currently in use.
    virtual std::uint32_t GetSlotInstrumentId(std::uint32_t inSlot) const = 0;
    virtual std::uint32_t GetSlotInstrumentInUse(std::uint32_t inSlot) const = 0;
    // The parameter of part slot inSlot that a MIDI controller parameter of
    // slot 0 drives there; none when the part has none for it.
    virtual std::optional<std::uint32_t> GetPartControllerParamId(std::uint32_t /*inMainParamId*/,
                                                                  std::uint32_t /*inSlot*/) const
    {
        return std::nullopt;
    }
    // True while MIDI controller helper changes must be ignored.
    virtual bool IsMidiAssignmentBlocked() const = 0;
    // The macro mapping manager's published tables (null: no mappings).
    virtual const Macros::SnapshotPublisher* GetMappingSnapshots() = 0;
    // True while the mapping manager reloads a slot's tables: nothing is
    // mapped meanwhile. Read on the audio thread.
    virtual bool IsMappingEditInProgress() const { return false; }
    virtual ProcessDataServices::MidiConfigManager* GetMidiConfigManager() = 0;
    virtual ProcessDataServices::OutputMidiManager* GetOutputMidiManager() = 0;
    // Applies the per-slot values that the engine host recorded while processing.
    virtual void ApplyRecordedSlotValues() = 0;
};

namespace ProcessDataServices
{

// -- Macro mapping --------------------------------------------------------------------

struct MappedTarget
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
};
using MappedTargetList = std::vector<MappedTarget>;

} // namespace ProcessDataServices

} // namespace Vorlake::WrapperLib
