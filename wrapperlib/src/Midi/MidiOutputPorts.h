// The one MIDI output port through which everything reaches a hardware
// controller, and the factories that open ports: the shared single-port
// library "singlemidiout" (one physical output shared between plug-in
// instances, with a lock and a soft disconnect) or the toolkit's MIDI outputs.
#pragma once

#include "basictools/DynamicLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace juce
{
class MidiMessage;
class MidiBuffer;
} // namespace juce

namespace Vorlake::MidiDevices
{
class IOutputDevice;
}

namespace Vorlake::WrapperLib
{

class IMidiOutputPort
{
public:
    virtual bool LockPort() = 0;
    virtual bool UnlockPort() = 0;
    virtual bool SendMessageNow(const juce::MidiMessage& inMessage) = 0;
    virtual bool SendBufferNow(const juce::MidiBuffer& inBuffer);
    virtual bool SendSoftDisconnect() = 0;
    virtual bool CanSpeak() = 0;
    virtual std::int32_t GetLockState() = 0;
    // Closes the port.
    virtual ~IMidiOutputPort() = default;

    // Writes the bytes to the "midi" debug log, then sends them.
    bool SendMessageLogged(const juce::MidiMessage& inMessage);
};

class IMidiOutputPortFactory
{
public:
    virtual std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string& inDeviceName) = 0;
    virtual std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t inPortIndex) = 0;
    // The text the user is shown when the port of that name cannot be used.
    virtual std::string GetOpenErrorMessage(const std::string& inPortName) = 0;
    virtual ~IMidiOutputPortFactory() = default;
};

// The names of the MIDI output devices, in the toolkit's order (the port
// index of a device is its position here).
std::vector<std::string> GetOutputDeviceNames();

class JuceMidiOutputPort final : public IMidiOutputPort
{
public:
    explicit JuceMidiOutputPort(std::unique_ptr<MidiDevices::IOutputDevice> inDevice);
    ~JuceMidiOutputPort() override;
    bool LockPort() override { return true; }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage& inMessage) override;
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    std::int32_t GetLockState() override { return 0; }

private:
    std::unique_ptr<MidiDevices::IOutputDevice> mDevice;
};

class JuceMidiOutputPortFactory final : public IMidiOutputPortFactory
{
public:
    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string& inDeviceName) override;
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t inPortIndex) override;
    std::string GetOpenErrorMessage(const std::string& inPortName) override;
};

class SingleMidiOutputPortFactory;

class SingleMidiOutputPort final : public IMidiOutputPort
{
public:
    SingleMidiOutputPort(std::int32_t inPortIndex, std::int32_t inClientHandle, std::uintptr_t inToken,
                         SingleMidiOutputPortFactory* inFactory);
    ~SingleMidiOutputPort() override;
    bool LockPort() override;
    bool UnlockPort() override;
    bool SendMessageNow(const juce::MidiMessage& inMessage) override;
    bool SendSoftDisconnect() override;
    bool CanSpeak() override;
    std::int32_t GetLockState() override;

    std::int32_t GetPortIndex() const { return portIndex; }

private:
    std::int32_t portIndex;
    std::int32_t clientHandle;
    std::uintptr_t token;
    SingleMidiOutputPortFactory* factory;
};

// The library's nine functions, as it exports them.
namespace SingleMidiOut
{
using StateCallback = void (*)(void* inUser, std::uint8_t inState);
using OpenPort = std::int32_t (*)(std::int32_t inPortIndex, StateCallback inCallback, void* inUser);
using IsPortOpened = std::int32_t (*)(std::int32_t inPortIndex);
using ClosePort = void (*)(std::int32_t inClient, std::int32_t inPortIndex);
using SendDataNowToPort = bool (*)(std::int32_t inClient, std::int32_t inPortIndex, const std::uint8_t* inBytes,
                                   std::int32_t inSize);
using PortCall = bool (*)(std::int32_t inClient, std::int32_t inPortIndex);
using GetLockState = std::int32_t (*)(std::int32_t inClient, std::int32_t inPortIndex);
using UnlockPort = void (*)(std::int32_t inClient, std::int32_t inPortIndex);
} // namespace SingleMidiOut

class SingleMidiOutputPortFactory final : public IMidiOutputPortFactory
{
public:
    // Loads and binds the library; throws std::runtime_error when it or one
    // of its functions is missing. inLibraryPath empty: the dynamic-library
    // folder's "singlemidiout".
    explicit SingleMidiOutputPortFactory(std::function<void(int)> inOnLockStateChanged,
                                         const std::string& inLibraryPath = {});
    ~SingleMidiOutputPortFactory() override;

    std::unique_ptr<IMidiOutputPort> OpenPortByName(const std::string&) override { return nullptr; }
    std::unique_ptr<IMidiOutputPort> OpenPortByIndex(std::int32_t inPortIndex) override;
    std::string GetOpenErrorMessage(const std::string& inPortName) override;

private:
    friend class SingleMidiOutputPort;
    // The library may report a lock state on any thread and after a port
    // closed: it is given a token, and only a port still registered under it
    // reaches onLockStateChanged.
    static void StateCallback(void* inUser, std::uint8_t inState);

    std::function<void(int)> onLockStateChanged;
    SingleMidiOut::OpenPort mOpenPort = nullptr;
    SingleMidiOut::IsPortOpened mIsPortOpened = nullptr;
    SingleMidiOut::ClosePort mClosePort = nullptr;
    SingleMidiOut::SendDataNowToPort mSendDataNowToPort = nullptr;
    SingleMidiOut::PortCall mSendSoftDisconnect = nullptr;
    SingleMidiOut::GetLockState mGetLockState = nullptr;
    SingleMidiOut::PortCall mCanSpeak = nullptr;
    SingleMidiOut::PortCall mLockPort = nullptr;
    SingleMidiOut::UnlockPort mUnlockPort = nullptr;
    SharedLibrary mLibrary;
    std::string mLibraryName = "singlemidiout";
};

} // namespace Vorlake::WrapperLib
