// The registry of an object's named slots.
//
// Slot function objects capture their owner. A connection made to a slot by the
// SignalConnector is remembered here as well as in the source's connection
// table, and the registry ends it when it goes, so that no signal emitted later
// can call into a destroyed owner. An owner whose own members could emit into
// its slots while it is being torn down calls DisconnectIncomingConnections at
// the start of its destructor.
#pragma once

#include "DeclarativeUI/RegistryEntry.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class Slots
{
public:
    Slots();
    virtual ~Slots();
    Slots(const Slots&) = delete;
    Slots& operator=(const Slots&) = delete;

    // Registers a copy of the function under a name. A taken name keeps its
    // first function and logs a warning. The function is not inspected: a
    // direct connection refuses an empty one, and so does the adapted one.
    template <class Sig>
    void RegisterSlot(std::string_view inName, const SlotFunction<Sig>& inFunction)
    {
        static_assert(kIsSignature<Sig>, "not one of the signal and slot signatures");
        if (!mSlots.Insert(RegistryEntry{std::string(inName), kSignatureIndexOf<Sig>, boost::any(inFunction)}))
            LogSecondRegistration(inName);
    }

    // Fills outEntry with a copy of the named entry; asks RegisterSlotImpl to
    // create a name still unregistered. False (outEntry untouched) when the
    // slot does not exist.
    bool GetSlot(const std::string& inName, RegistryEntry& outEntry);

    // Whether a slot of that name is registered already; unlike GetSlot it
    // never asks RegisterSlotImpl to create one.
    bool HasSlot(std::string_view inName) const { return mSlots.Find(inName) != nullptr; }

    // Ends every connection that the SignalConnector made to these slots and
    // is still connected. Called by the destructor; never throws.
    void DisconnectIncomingConnections() noexcept;

    // Remembers a connection made to one of these slots (SignalConnector).
    void AddIncomingConnection(boost::signals2::connection inConnection);

protected:
    // Lazy creation: an owner that serves the name registers a function that
    // acts on it under exactly that name and returns true. The base serves none.
    virtual bool RegisterSlotImpl(const std::string& inName);

private:
    static void LogSecondRegistration(std::string_view inName);

    RegistryTable mSlots;
    // Ended connections are dropped whenever the list would grow, so an object
    // that is connected and disconnected again and again keeps a short list.
    std::vector<boost::signals2::connection> mIncoming;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
