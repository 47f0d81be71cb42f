// The link between the maker's stand-alone host program and the plug-in it
// runs: the host asks the edit controller for IStandaloneHostLink, hands it
// its listener for the plug-in's numbered messages and sends its own
// numbered messages back through it.
#pragma once

#include "platform/vst3/funknown.h"

namespace standalone
{

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::tresult;

// The stand-alone host's end: the plug-in's messages by kind. The payload's
// length follows from the kind; it is null for messages without one.
class IHostListener
{
public:
    virtual void PLUGIN_API onPluginMessage(int32 kind, const void* payload) = 0;

protected:
    ~IHostListener() = default;
};

// Message kinds the host sends to the plug-in.
enum HostMessage : int32
{
    kDeviceConnected = 0, // device name, text
    kDeviceRemoved = 1,   // device name, text
    kNewRemote = 2,       // no data
    kTempo = 3,           // TempoRecord
    kFocusWelcome = 4,    // no data
};

// The data of kTempo.
#pragma pack(push, 1)
struct TempoRecord
{
    float tempo;
    Steinberg::uint8 sync;
};
#pragma pack(pop)

// Message kinds the plug-in sends that the link itself fixes.
enum PluginMessage : int32
{
    kPendingValues = 16,     // count (int64) and the first of the 32-bit values (pointer)
    kSampleRateRange = 17,   // two 32-bit integers: the minimum and maximum rate in Hz
    kSampleRateMaximum = 18, // one 32-bit integer: the maximum rate in Hz, after message 17
};

class IStandaloneHostLink : public Steinberg::FUnknown
{
public:
    // Connects the host's listener (null disconnects); what the plug-in kept
    // for the host arrives at once, its current state last.
    virtual tresult PLUGIN_API setHostListener(IHostListener* listener) = 0;
    // A message from the host (kinds of HostMessage; others are ignored).
    virtual tresult PLUGIN_API onHostMessage(int32 kind, const void* data, int64 size) = 0;
    static constexpr Steinberg::FUID iid{0x4B595354, 0x414C4E4B, 0x8D2E4C71, 0xB05A93E4};

protected:
    ~IStandaloneHostLink() = default;
};

} // namespace standalone
