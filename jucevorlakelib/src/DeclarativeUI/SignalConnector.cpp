// The by-name operations of the signal connector, the slot-call argument
// tokenizer and the dispatch from signature indices to typed steps.
#include "DeclarativeUI/SignalConnector.h"

#include "DeclarativeUI/SignalAdapter.h"

#include "basictools/Log.h"

#include <array>
#include <utility>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
constexpr std::string_view kDescription = "description";

// A slot text that ends with ')' is a slot call.
bool IsSlotCall(const std::string& inSlotText)
{
    // Only the last character counts: "Name)" is taken for a call and fails later for want of '(',
    // while "Name(1) " with a trailing space is looked up as a plain name.
    return !inSlotText.empty() && inSlotText.back() == ')';
}

// Both entries of a connection; a missing one is reported at the caller's place.
bool LookUpPair(Signals* inSource, Slots* inDestination, const std::string& inSignalName, const std::string& inSlotName,
                RegistryEntry& outSignal, RegistryEntry& outSlot, const CLogLocation& inWhere)
{
    // A null registry is reported like an unknown name. The signal goes first, so when both names
    // are wrong only the signal is logged and the slot is not looked up.
    if (inSource == nullptr || !inSource->GetSignal(inSignalName, outSignal))
    {
        CLog::Write(kDescription, kLogError, inWhere, "The signal ", inSignalName, " does not exist in this component");
        return false;
    }
    if (inDestination == nullptr || !inDestination->GetSlot(inSlotName, outSlot))
    {
        CLog::Write(kDescription, kLogError, inWhere, "The slot ", inSlotName, " does not exist in this component");
        return false;
    }
    return true;
}

void LogUnknownSignature(const CLogLocation& inWhere)
{
    CLog::Write(kDescription, kLogError, inWhere, "This signal type does not exist");
}
} // namespace

bool SignalConnector::Connect(const std::string& inSignalName, const std::string& inSlotText)
{
    if (IsSlotCall(inSlotText))
    {
        // The first '(' ends the name, so parentheses inside a quoted argument stay in the
        // argument text.
        const auto open = inSlotText.find('(');
        if (open == std::string::npos)
        {
            CLog::Write(kDescription, kLogError, " Bad slot name '", inSlotText, "' : Missing parenthesis.");
            return false;
        }
        const std::string slotName = inSlotText.substr(0, open);
        // For "SetGain($1,2)" the size is 13 and open is 7, so 4 characters from position 8 are
        // taken: "$1,2". The text ends with ')', so the length cannot drop below zero; "Name()"
        // gives an empty list. The view points into inSlotText and is used only during this call.
        const std::string_view arguments = std::string_view(inSlotText).substr(open + 1, inSlotText.size() - open - 2);
        return ConnectWithAdapter(inSignalName, slotName, arguments);
    }
    RegistryEntry signal;
    RegistryEntry slot;
    if (!CheckConnection(inSignalName, inSlotText, signal, slot))
        return false;
    // CheckConnection has found both signatures equal, so the signal's index also describes the
    // slot.
    return CallWithSignature(signal.mSignature, *this, signal, slot);
}

bool SignalConnector::CheckConnection(const std::string& inSignalName, const std::string& inSlotName,
                                      RegistryEntry& outSignal, RegistryEntry& outSlot)
{
    if (!LookUpPair(mSource, mDestination, inSignalName, inSlotName, outSignal, outSlot, KYV_LOG_HERE))
        return false;
    if (outSlot.mSignature == outSignal.mSignature)
        return true;
    CLog::Write(kDescription, kLogError, KYV_LOG_HERE, "The signal type ", SignatureName(outSignal.mSignature),
                " is not compatible with the slot type ", SignatureName(outSlot.mSignature));
    return false;
}

bool SignalConnector::ConnectWithAdapter(const std::string& inSignalName, const std::string& inSlotName,
                                         std::string_view inArguments)
{
    RegistryEntry signal;
    RegistryEntry slot;
    if (!LookUpPair(mSource, mDestination, inSignalName, inSlotName, signal, slot, KYV_LOG_HERE))
        return false;
    // The signatures may differ here. Passing the arguments selects the overload that picks an
    // adapter from both indices.
    return CallWithSignature(signal.mSignature, *this, signal, slot, inArguments);
}

bool SignalConnector::Disconnect(const std::string& inSignalName, const std::string& inSlotText)
{
    std::string slotName = inSlotText;
    if (IsSlotCall(inSlotText))
    {
        // Connections are recorded under the bare slot name, so "Name($1)" and "Name" end the same
        // one.
        if (const auto open = inSlotText.find('('); open != std::string::npos)
            slotName.resize(open);
    }
    RegistryEntry signal;
    RegistryEntry slot;
    if (!LookUpPair(mSource, mDestination, inSignalName, slotName, signal, slot, KYV_LOG_HERE))
        return false;
    return DisconnectEntries(mSource, mDestination, signal, slot);
}

bool SignalConnector::DisconnectEntries(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                                        const RegistryEntry& inSlot)
{
    auto& table = inSource->GetConnectionTable();
    // The key has to be built from the same four parts as in the typed Connect. The arguments of a
    // slot call are not among them, so a signal and slot pair has at most one record. inSource
    // must not be null here; Disconnect ensures that through LookUpPair.
    const auto record = table.find(ConnectionKey{inSlot.mName, inDestination, inSignal.mName, inSource});
    if (record == table.end())
    {
        CLog::Write("internal", kLogError, "[SignalConnector::Disconnect] connection does not exist ", inSignal.mName);
        return false;
    }
    // A record can outlive its connection when that was ended by other means; it is still erased
    // and counts as a success.
    if (record->second.connected())
        record->second.disconnect();
    table.erase(record);
    return true;
}

bool SignalConnector::TokenizeAdapterArgs(std::string_view& ioArguments, std::vector<std::string_view>& outTokens,
                                          std::string_view inSlotName)
{
    const auto last = ioArguments.find_last_not_of(' ');
    // An empty or blank list is valid and yields no tokens, which suits a slot without arguments.
    if (last == std::string_view::npos)
        return true;
    ioArguments = ioArguments.substr(0, last + 1);
    const std::string_view text = ioArguments;
    const auto report = [&](const auto&... inPieces) {
        CLog::Write(kDescription, kLogError, KYV_LOG_HERE, "Bad argument list: ", inSlotName, "(", text, ")",
                    inPieces...);
        return false;
    };
    // Tested ahead of the loop, which would step over a final comma, find the end of the text and
    // report success. The trimming above lets this also catch a comma followed by spaces.
    if (text.back() == ',')
        return report(": missing argument after last comma");

    std::size_t pos = 0;
    const auto skipSpaces = [&] {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
    };
    for (;;)
    {
        skipSpaces();
        if (pos == text.size())
            return true;
        const char first = text[pos];
        std::size_t end;
        if (first == '\'' || first == '`')
        {
            // A quoted token runs to the next quote of the same kind, so it may hold spaces,
            // commas and the other kind of quote.
            const auto close = text.find(first, pos + 1);
            if (close == std::string_view::npos)
                return report(": mismatched ", first, " quote.");
            end = close + 1;
        }
        else if (first == ',')
            return report(": missing argument before comma.");
        else
        {
            end = text.find_first_of(" ,", pos);
            if (end == std::string_view::npos)
                end = text.size();
        }
        // Tokens are views into the caller's text and must not outlive it. "$1, 'a, b'" gives "$1"
        // from positions 0 to 1, then the quoted token from 4 to 9 with its inner comma intact.
        const std::string_view token = text.substr(pos, end - pos);
        outTokens.push_back(token);
        pos = end;
        skipSpaces();
        if (pos == text.size())
            return true;
        // Only a comma may follow a token, so "1 2" is refused after "1".
        if (text[pos] != ',')
            return report(": missing comma after ", token);
        ++pos;
    }
}

// -- Dispatch -----------------------------------------------------------------

namespace
{
using DirectConnect = bool (*)(Signals*, Slots*, const RegistryEntry&, const RegistryEntry&);

template <std::size_t... I>
constexpr std::array<DirectConnect, kSignatureCount> MakeDirectTable(std::index_sequence<I...>)
{
    return {static_cast<DirectConnect>(&SignalConnector::Connect<SignatureAt<static_cast<std::int32_t>(I)>>)...};
}
constexpr auto kDirectConnects = MakeDirectTable(std::make_index_sequence<kSignatureCount>{});

using AdapterColumn = const AdapterFunction* (*)() noexcept;

template <std::size_t... I>
constexpr std::array<AdapterColumn, kSignatureCount> MakeAdapterColumns(std::index_sequence<I...>)
{
    // Stores the functions and not the arrays they return: AdaptersForSlot is not constexpr, but
    // its address can go into a constant table.
    return {&AdaptersForSlot<static_cast<std::int32_t>(I)>...};
}
} // namespace

bool SignalConnector::CallWithSignature(std::int32_t inIndex, SignalConnector& inConnector,
                                        const RegistryEntry& inSignal, const RegistryEntry& inSlot)
{
    // The index comes from a registry entry as a plain integer, so it is checked before it reaches
    // the table.
    if (inIndex < 0 || inIndex >= kSignatureCount)
    {
        LogUnknownSignature(KYV_LOG_HERE);
        return false;
    }
    return kDirectConnects[static_cast<std::size_t>(inIndex)](inConnector.mSource, inConnector.mDestination, inSignal,
                                                              inSlot);
}

bool SignalConnector::CallWithSignature(std::int32_t inSignalIndex, SignalConnector& inConnector,
                                        const RegistryEntry& inSignal, const RegistryEntry& inSlot,
                                        std::string_view inArguments)
{
    const std::int32_t slotIndex = inSlot.mSignature;
    if (inSignalIndex < 0 || inSignalIndex >= kSignatureCount || slotIndex < 0 || slotIndex >= kSignatureCount)
    {
        LogUnknownSignature(KYV_LOG_HERE);
        return false;
    }
    static constexpr auto kColumns = MakeAdapterColumns(std::make_index_sequence<kSignatureCount>{});
    // The slot index picks a function, its call returns that slot's adapters, and the signal index
    // picks one of them. Signal 2 with slot 5 runs kColumns[5]()[2], which is ParseAdapterArgs for
    // SignatureAt<2> in SignalAdapter<SignatureAt<5>>. Swapping the indices would still compile
    // but choose the wrong types.
    const AdapterFunction adapter =
        kColumns[static_cast<std::size_t>(slotIndex)]()[static_cast<std::size_t>(inSignalIndex)];
    return adapter(inConnector.mSource, inConnector.mDestination, inSignal, inSlot, inArguments);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
