// Small signal and slot owners for the connector and adapter tests: an emitter
// with one signal of every signature and a receiver with one recording slot of
// every signature.
#pragma once

#include "UiLogCapture.h"

#include "DeclarativeUI/SignalConnector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace uitest
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

// "Sig0".."Sig12" and "Slot0".."Slot12", by signature index.
inline std::string SignalName(std::size_t inIndex)
{
    return "Sig" + std::to_string(inIndex);
}
inline std::string SlotName(std::size_t inIndex)
{
    return "Slot" + std::to_string(inIndex);
}

template <class F, std::size_t... I>
void ForEachSignatureImpl(F&& inF, std::index_sequence<I...>)
{
    (inF(std::integral_constant<std::size_t, I>{}), ...);
}
// Calls inF(std::integral_constant<size_t, I>) for every signature index.
template <class F>
void ForEachSignature(F&& inF)
{
    ForEachSignatureImpl(inF, std::make_index_sequence<kSignatureCount>{});
}

template <std::size_t I>
using SigAt = SignatureAt<static_cast<std::int32_t>(I)>;

// One signal of each signature, registered eagerly.
class Emitter : public Signals
{
public:
    Emitter()
    {
        ForEachSignature([this](auto I) { RegisterSignal<SigAt<I>>(SignalName(I), &std::get<I>(mSignals)); });
    }
    template <std::size_t I>
    SignalOf<SigAt<I>>& Get()
    {
        return std::get<I>(mSignals);
    }

private:
    template <class... S>
    static std::tuple<SignalOf<S>...> SignalsOf(std::tuple<S...>*);
    decltype(SignalsOf(static_cast<SignatureTuple*>(nullptr))) mSignals;
};

// One received argument: its value, and for a string the address of the
// object the slot was given (to tell a reference from a copy).
struct Received
{
    std::variant<int, float, double, std::string> mValue;
    const void* mAddress = nullptr;
    bool operator==(const Received& inOther) const { return mValue == inOther.mValue; }
};
using Call = std::vector<Received>;

template <class T>
Received Receive(const T& inValue)
{
    return {inValue, std::is_same_v<T, std::string> ? static_cast<const void*>(&inValue) : nullptr};
}

// One recording slot of each signature; the calls of every slot in one list
// (slot index and arguments).
class Receiver : public Slots
{
public:
    Receiver()
    {
        ForEachSignature(
            [this](auto I) { Register<I>(std::make_index_sequence<SignatureTraits<SigAt<I>>::kArity>{}); });
    }
    std::vector<std::pair<std::size_t, Call>> mCalls;

private:
    template <std::size_t I, std::size_t... A>
    void Register(std::index_sequence<A...>)
    {
        using Args = typename SignatureTraits<SigAt<I>>::Arguments;
        RegisterSlot<SigAt<I>>(SlotName(I), [this](std::tuple_element_t<A, Args>... inArgs) {
            mCalls.emplace_back(I, Call{Receive(inArgs)...});
        });
    }
};

// An emitter connected to a receiver, with the log captured.
class EmitterReceiverTest : public ::testing::Test
{
protected:
    LogCapture mLog;
    Emitter mEmitter;
    Receiver mReceiver;
    SignalConnector mConnector{&mEmitter, &mReceiver};
};

} // namespace uitest
