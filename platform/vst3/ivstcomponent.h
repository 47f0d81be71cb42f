// The processing component: buses, activation and component state.
#pragma once

#include "platform/vst3/ibstream.h"
#include "platform/vst3/ipluginbase.h"

namespace Steinberg
{
namespace Vst
{

using TChar = char16;
using CString = const char8*;
using String128 = TChar[128];
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using CtrlNumber = int16;
using KnobMode = int32;

enum MediaTypes
{
    kAudio = 0,
    kEvent,
    // Not a media type but the number of them, 2, so a new type has to go before it.
    kNumMediaTypes
};
enum BusDirections
{
    kInput = 0,
    kOutput
};
enum BusTypes
{
    kMain = 0,
    kAux
};
enum IoModes
{
    kSimple = 0,
    kAdvanced,
    kOfflineProcessing
};

constexpr UnitID kRootUnitId = 0;
// Zero is already the root unit, so "no parent" needs a value outside the valid ids.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
// ParamID is unsigned, so the reserved value is the largest one, not -1 as for the signed ids
// above.
constexpr ParamID kNoParamId = 0xFFFFFFFF;

// Has no default values, so a caller that may see getBusInfo fail should clear it first, as
// HostProcessData::prepare does with BusInfo info{}.
struct BusInfo
{
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    // Room for 127 UTF-16 units and the terminating zero; a character outside the basic plane
    // takes two units.
    String128 name;
    BusType busType;
    uint32 flags;
    enum BusFlags
    {
        kDefaultActive = 1 << 0,
        kIsControlVoltage = 1 << 1
    };
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// initialize and terminate come from IPluginBase and stand before these functions in the table.
// Buses are counted per media type and direction, so index starts again at 0 for each pair.
class IComponent : public IPluginBase
{
public:
    // A TUID parameter is an array and so arrives as a pointer: the call writes the identifier
    // into the caller's 16 bytes.
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult PLUGIN_API setActive(TBool state) = 0;
    // Reads from the stream's current position, so a host that has just written the same stream
    // with getState must seek back first.
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};

protected:
    ~IComponent() = default;
};

// Class categories and sub-categories hosts read from the factory.
constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
constexpr const char8* kVstComponentControllerClass = "Component Controller Class";
constexpr const char8* kPluginCompatibilityClass = "Plugin Compatibility Class";

namespace PlugType
{
// Sub-categories are joined with a bar and matched by hosts as text. The joined string has to fit
// PClassInfo2::subCategories, 128 bytes with its terminator.
constexpr const char8* kFx = "Fx";
constexpr const char8* kFxInstrument = "Fx|Instrument";
constexpr const char8* kInstrument = "Instrument";
constexpr const char8* kInstrumentSynth = "Instrument|Synth";
constexpr const char8* kInstrumentSampler = "Instrument|Sampler";
} // namespace PlugType

} // namespace Vst
} // namespace Steinberg
