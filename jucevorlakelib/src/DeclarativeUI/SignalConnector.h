// Connects a named signal of one object to a named slot of another, by the
// names written in the GUI XML, and disconnects them again.
//
// The slot text is a plain slot name (a direct connection between equal
// signatures) or a slot call, "Name(args)", whose arguments map each slot
// argument to a signal argument ("$1".."$3") or to a constant; a slot call goes
// through a signal adapter. Every refused operation is a false result and one
// log line; nothing is thrown. A connector holds only its two registries: all
// lasting state is in the source registry's connection table.
#pragma once

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SignalConnector
{
public:
    using ConnectionLess = DeclarativeUI::ConnectionLess;

    SignalConnector(Signals* inSource, Slots* inDestination) noexcept : mSource(inSource), mDestination(inDestination)
    {
    }
    virtual ~SignalConnector() = default;

    Signals* GetSource() const noexcept { return mSource; }
    Slots* GetDestination() const noexcept { return mDestination; }

    // -- By name ------------------------------------------------------------
    // Connects the signal to the slot text (plain slot name or slot call).
    bool Connect(const std::string& inSignalName, const std::string& inSlotText);
    // Ends and forgets the connection of the signal to the slot; a slot call's
    // argument list is ignored.
    bool Disconnect(const std::string& inSignalName, const std::string& inSlotText);
    // Looks both up (which may create them) and checks that their signatures
    // are equal.
    bool CheckConnection(const std::string& inSignalName, const std::string& inSlotName, RegistryEntry& outSignal,
                         RegistryEntry& outSlot);
    // Connects through the adapter of the pair of signatures; inArguments is
    // the text between the parentheses of the slot call.
    bool ConnectWithAdapter(const std::string& inSignalName, const std::string& inSlotName,
                            std::string_view inArguments);

    // Splits a slot call's argument text into tokens (quoted tokens keep their
    // quotes). ioArguments is cut after its last non-space character. False,
    // with one error line, on a syntax error; tokens already found stay.
    static bool TokenizeAdapterArgs(std::string_view& ioArguments, std::vector<std::string_view>& outTokens,
                                    std::string_view inSlotName);

    // Ends and erases the recorded connection of the two entries.
    static bool DisconnectEntries(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                                  const RegistryEntry& inSlot);

    // -- By signature -------------------------------------------------------
    // Direct: connects the slot's own function for signature inIndex.
    static bool CallWithSignature(std::int32_t inIndex, SignalConnector& inConnector, const RegistryEntry& inSignal,
                                  const RegistryEntry& inSlot);
    // Adapted: runs the adapter of (signal signature, slot signature).
    static bool CallWithSignature(std::int32_t inSignalIndex, SignalConnector& inConnector,
                                  const RegistryEntry& inSignal, const RegistryEntry& inSlot,
                                  std::string_view inArguments);

    // Typed, slot step: connects the slot entry's own function.
    template <class Sig>
    static bool Connect(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                        const RegistryEntry& inSlot);
    // Typed, signal step: connects inFunction to the signal of the signal entry
    // and records the connection, unless the pair is already connected.
    template <class Sig>
    static bool Connect(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                        const RegistryEntry& inSlot, SlotFunction<Sig>&& inFunction);

private:
    Signals* mSource;
    Slots* mDestination;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
