// The event callback that a port of the single MIDI output library registers
// with the library, and the least of the port and factory it needs. The full
// port and factory belong to the hardware controller integration.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorlake
{

// Receives what the library reports for the ports of one factory.
class ISingleMidiOutputListener
{
public:
    virtual ~ISingleMidiOutputListener() = default;
    virtual void OnLockStateChanged(int inLockState) = 0;
    // Bytes received for a port, with the library's two pass-through values.
    virtual void OnPortEvent(const std::uint8_t* inBuffer, std::size_t inSize, std::uintptr_t inParam1,
                             std::uintptr_t inParam2) = 0;
};

class SingleMidiOutputPortFactory
{
public:
    void SetListener(ISingleMidiOutputListener* inListener) { mListener = inListener; }
    ISingleMidiOutputListener* GetListener() const { return mListener; }

private:
    ISingleMidiOutputListener* mListener = nullptr;
};

class SingleMidiOutputPort
{
public:
    explicit SingleMidiOutputPort(SingleMidiOutputPortFactory* inFactory) : mFactory(inFactory) {}
    SingleMidiOutputPortFactory* GetFactory() const { return mFactory; }

    // The plain function handed to the library with the port as user data. Does
    // nothing for a null port or a factory without listener; otherwise passes the
    // low 8 bits of inValue as a one-byte buffer, and the two pass-through values
    // unchanged, to the listener.
    static void EventCallback(void* inPort, unsigned int inValue, std::uintptr_t inParam1, std::uintptr_t inParam2);

private:
    SingleMidiOutputPortFactory* mFactory;
};

} // namespace Vorlake
