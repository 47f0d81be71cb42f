// The registry of an object's named signals, and the table of the connections
// made from them.
//
// The registry only names signals: an owner emits through the signal object
// itself. It never owns a signal either: the owner keeps each signal alive at
// least as long as its Signals part and destroys it itself, which ends the
// connections made from it.
#pragma once

#include "DeclarativeUI/RegistryEntry.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class Signals;
class Slots;

// The key of one recorded connection: one signal of one object to one slot of
// one object, whatever the slot-call arguments were.
struct ConnectionKey
{
    std::string mSlotName;
    Slots* mDestination = nullptr;
    std::string mSignalName;
    Signals* mSource = nullptr;
};

// Source by address, then signal name, destination by address, slot name.
struct ConnectionLess
{
    bool operator()(const ConnectionKey& inA, const ConnectionKey& inB) const noexcept;
};

class Signals
{
public:
    // Recorded connections; the handles neither keep a connection alive nor end
    // it when dropped. Managed by the SignalConnector.
    using ConnectionTable = std::map<ConnectionKey, boost::signals2::connection, ConnectionLess>;

    Signals();
    virtual ~Signals();
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

    // Registers a signal under a name. A taken name keeps its first signal and
    // logs a warning; the second pointer is not kept.
    template <class Sig>
    void RegisterSignal(std::string_view inName, SignalOf<Sig>* inSignal)
    {
        static_assert(kIsSignature<Sig>, "not one of the signal and slot signatures");
        if (mSignals.Find(inName) != nullptr)
        {
            LogSecondRegistration(inName);
            return;
        }
        mSignals.Insert(RegistryEntry{std::string(inName), kSignatureIndexOf<Sig>, boost::any(inSignal)});
    }

    // Fills outEntry with a copy of the named entry; asks RegisterSignalImpl to
    // create a name still unregistered. False (outEntry untouched) when the
    // signal does not exist.
    bool GetSignal(const std::string& inName, RegistryEntry& outEntry);

    ConnectionTable& GetConnectionTable() noexcept { return mConnections; }

protected:
    // Lazy creation: an owner that serves the name creates the signal,
    // registers it under exactly that name and returns true. The base serves none.
    virtual bool RegisterSignalImpl(const std::string& inName);

private:
    static void LogSecondRegistration(std::string_view inName);

    RegistryTable mSignals;
    ConnectionTable mConnections;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
