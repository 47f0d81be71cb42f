// NKS interfaces: the plug-in's vendor-query and metadata faces that NKS hosts
// query from a VST 3 plug-in, the host callback an NKS host offers through its
// context, and the tagged message codes both sides exchange.
#pragma once

#include "platform/vst3/ibstream.h"

namespace nks
{

using Steinberg::int32;
using Steinberg::int64;
using Steinberg::uint16;
using Steinberg::uint32;

// A message code: a two-letter tag in the upper 16 bits (first letter in the high
// byte) and the message number in the lower 16 bits.
constexpr uint32 makeTag(char first, char second)
{
    return (uint32(uint8_t(first)) << 8) | uint32(uint8_t(second));
}
constexpr int32 makeCode(uint32 tag, uint16 number)
{
    return int32((tag << 16) | number);
}
constexpr uint32 tagOf(int32 code)
{
    return uint32(code) >> 16;
}
constexpr uint16 numberOf(int32 code)
{
    return uint16(uint32(code) & 0xFFFF);
}

constexpr uint32 kTagHostValueRequest = makeTag('N', 'I'); // host asks for a value
constexpr uint32 kTagHostSizeRequest = makeTag('N', 'i');  // host asks for a value's size
constexpr uint32 kTagHostSetValue = makeTag('n', 'i');     // host sets a value
constexpr uint32 kTagPluginMessage = makeTag('K', 'I');    // plug-in tells the host

// The VST 2 can-do question of hosts that take the tagged messages.
constexpr const char* kVendorSpecificCanDo = "NIMKPIVendorSpecificCallbacks";
// The VST 2 host op-code that carries them.
constexpr int32 kVst2HostVendorSpecific = 35;

// Messages the plug-in sends: a key's colour {key, colour code} and a key press
// {key, 1 on / 0 off}, each as two 32-bit integers.
constexpr int32 kKeyColorCode = makeCode(kTagPluginMessage, 1);
constexpr int32 kKeyPressedCode = makeCode(kTagPluginMessage, 2);

// Vendor queries from the host: returns the answer (0 when not handled).
class INKS1Plugin : public Steinberg::FUnknown
{
public:
    virtual int64 PLUGIN_API vendorSpecific(int32 opcode, int64 size, void* data) = 0;
    static constexpr Steinberg::FUID iid{0x4B594E4B, 0x53315067, 0x9E3A41D2, 0x8C5F0E01};

protected:
    ~INKS1Plugin() = default;
};

// Metadata request: writes the serialised metadata to the host's stream; returns 0
// on success and 1 when there is no stream or the metadata could not be written.
class INKSMetadataPlugin : public Steinberg::FUnknown
{
public:
    virtual int32 PLUGIN_API getMetadata(Steinberg::IBStream* stream) = 0;
    static constexpr Steinberg::FUID iid{0x4B594E4B, 0x534D6574, 0xA1B24C3D, 0x9E8F7A02};

protected:
    ~INKSMetadataPlugin() = default;
};

// Offered by NKS hosts through the context given to initialize: the plug-in sends
// its tagged messages (key colours, key presses) here. Returns the host's answer.
class INKSHostCallback : public Steinberg::FUnknown
{
public:
    virtual int64 PLUGIN_API sendToHost(int32 code, int64 size, const void* data) = 0;
    static constexpr Steinberg::FUID iid{0x66CE0222, 0xEF124867, 0xA29B88E1, 0xF6565E61};

protected:
    ~INKSHostCallback() = default;
};

} // namespace nks
