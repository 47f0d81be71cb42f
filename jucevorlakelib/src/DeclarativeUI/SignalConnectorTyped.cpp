// The typed connection steps, compiled once for each of the 13 signatures.

// With the sanitizers on, GCC takes the signal library's optional group key
// (empty for ungrouped slots) for uninitialised when a slot is connected: a
// false alarm inside the library's headers, so before any of them is read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "DeclarativeUI/SignalConnector.h"

#include "basictools/Log.h"

#include <utility>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

template <class Sig>
bool SignalConnector::Connect(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                              const RegistryEntry& inSlot)
{
    // Read through a pointer: an entry whose value is not the function of its
    // signature is refused like an empty one instead of throwing.
    const auto* stored = boost::any_cast<SlotFunction<Sig>>(&inSlot.mValue);
    if (stored == nullptr || !*stored)
    {
        CLog::Write("internal", kLogError, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
        return false;
    }
    SlotFunction<Sig> function = *stored;
    return Connect<Sig>(inSource, inDestination, inSignal, inSlot, std::move(function));
}

template <class Sig>
bool SignalConnector::Connect(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                              const RegistryEntry& inSlot, SlotFunction<Sig>&& inFunction)
{
    SlotFunction<Sig> function = std::move(inFunction);
    auto* const* stored = boost::any_cast<SignalOf<Sig>*>(&inSignal.mValue);
    if (stored == nullptr || *stored == nullptr || inSource == nullptr)
    {
        CLog::Write("internal", kLogError,
                    "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ");
        return false;
    }
    SignalOf<Sig>& signal = **stored;

    auto& table = inSource->GetConnectionTable();
    ConnectionKey key{inSlot.mName, inDestination, inSignal.mName, inSource};
    auto record = table.find(key);
    if (record != table.end() && record->second.connected())
    {
        CLog::Write("internal", kLogError, "[SignalConnector::Connect] connection already exists ", inSignal.mName);
        return false;
    }
    boost::signals2::connection connection = signal.connect(std::move(function));
    if (record == table.end())
        record = table.emplace(std::move(key), boost::signals2::connection()).first;
    record->second = connection;
    if (inDestination != nullptr)
        inDestination->AddIncomingConnection(std::move(connection));
    return true;
}

#define KYV_UI_INSTANTIATE_TYPED_CONNECT(Sig)                                                                          \
    template bool SignalConnector::Connect<Sig>(Signals*, Slots*, const RegistryEntry&, const RegistryEntry&);         \
    template bool SignalConnector::Connect<Sig>(Signals*, Slots*, const RegistryEntry&, const RegistryEntry&,          \
                                                SlotFunction<Sig>&&);
KYV_UI_FOR_EACH_SIGNATURE(KYV_UI_INSTANTIATE_TYPED_CONNECT)
#undef KYV_UI_INSTANTIATE_TYPED_CONNECT

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
