// The adapter template and its forwarding function. Included only by the few
// translation units that compile the adapters of a group of slot signatures.
#pragma once

#include "DeclarativeUI/SignalAdapter.h"
#include "DeclarativeUI/SignalConnector.h"

#include "basictools/Log.h"

#include <array>
#include <tuple>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

template <class SignalSig, class SlotSig>
class ForwardingFunction;

// Has the signal's signature and calls the slot with, for each slot argument,
// the signal argument its source names (when that argument has exactly the
// slot argument's type) or its constant. Numbers are passed as copies, strings
// as references to the emitted string or to the constant: a call allocates
// nothing and copies no string. It holds nothing of the components involved.
template <class... SignalArgs, class... SlotArgs>
class ForwardingFunction<void(SignalArgs...), void(SlotArgs...)>
{
public:
    using Constants = std::tuple<std::decay_t<SlotArgs>...>;
    using Sources = std::array<std::int32_t, sizeof...(SlotArgs)>;

    ForwardingFunction(SlotFunction<void(SlotArgs...)>&& inSlot, Constants&& inConstants, const Sources& inSources)
        : mSlot(std::move(inSlot)), mConstants(std::move(inConstants)), mSources(inSources)
    {
    }

    void operator()(SignalArgs... inArgs) const { Call(std::index_sequence_for<SlotArgs...>{}, inArgs...); }

private:
    template <std::size_t... I>
    void Call(std::index_sequence<I...>, const std::decay_t<SignalArgs>&... inArgs) const
    {
        mSlot(Pick<I>(inArgs...)...);
    }

    template <std::size_t I>
    const std::tuple_element_t<I, Constants>& Pick(const std::decay_t<SignalArgs>&... inArgs) const
    {
        using Value = std::tuple_element_t<I, Constants>;
        const Value* chosen = &std::get<I>(mConstants);
        const std::int32_t source = mSources[I];
        std::int32_t position = 0;
        [[maybe_unused]] const auto consider = [&](const auto& inArg) {
            ++position;
            if constexpr (std::is_same_v<std::decay_t<decltype(inArg)>, Value>)
            {
                if (position == source)
                    chosen = &inArg;
            }
        };
        (consider(inArgs), ...);
        return *chosen;
    }

    SlotFunction<void(SlotArgs...)> mSlot;
    Constants mConstants;
    Sources mSources;
};

namespace Detail
{
// What a slot call binds: the slot's function, and a constant and a source
// for each slot argument.
template <class SlotSig>
struct BoundSlotCall;
template <class... SlotArgs>
struct BoundSlotCall<void(SlotArgs...)>
{
    static constexpr std::size_t kArity = sizeof...(SlotArgs);
    SlotFunction<void(SlotArgs...)> mSlot;
    std::tuple<std::decay_t<SlotArgs>...> mConstants{};
    std::array<std::int32_t, kArity> mSources{};

    // Tokenises the argument text, takes the slot copy, checks the count and
    // converts the tokens in slot-argument order, stopping at the first refusal.
    bool Parse(const SignalShape& inSignal, const RegistryEntry& inSignalEntry, const RegistryEntry& inSlotEntry,
               std::string_view inArguments)
    {
        std::vector<std::string_view> tokens;
        if (!SignalConnector::TokenizeAdapterArgs(inArguments, tokens, inSlotEntry.mName))
            return false;
        const auto* stored = boost::any_cast<SlotFunction<void(SlotArgs...)>>(&inSlotEntry.mValue);
        if (stored == nullptr || !*stored)
        {
            // An empty function would throw at every emission: refuse it now.
            SignalAdapterBase::LogEmptySlotFunction();
            return false;
        }
        mSlot = *stored;
        if (tokens.size() != kArity)
        {
            CLog::Write("description", kLogError, CLogLocation{__FILE__, __LINE__, "ParseAdapterArgs"},
                        "Bad number of arguments for slot ", inSlotEntry.mName, ". Expected ", kArity, ", got ",
                        tokens.size(), ".");
            return false;
        }
        return ConvertAll(inSignal, inSignalEntry.mName, inSlotEntry.mName, tokens, std::make_index_sequence<kArity>{});
    }

private:
    template <std::size_t... I>
    bool ConvertAll(const SignalShape& inSignal, const std::string& inSignalName, const std::string& inSlotName,
                    const std::vector<std::string_view>& inTokens, std::index_sequence<I...>)
    {
        return (SignalAdapterBase::ConvertArgument(inSignal, inTokens[I], std::get<I>(mConstants), mSources[I], I + 1,
                                                   inSignalName, inSlotName) &&
                ...);
    }
};
} // namespace Detail

template <class SlotSig>
template <class SignalSig>
bool SignalAdapter<SlotSig>::ParseAdapterArgs(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                                              const RegistryEntry& inSlot, std::string_view inArguments)
{
    Detail::BoundSlotCall<SlotSig> call;
    if (!call.Parse(SignalShapeOf<SignalSig>::kShape, inSignal, inSlot, inArguments))
        return false;
    return SignalConnector::Connect<SignalSig>(inSource, inDestination, inSignal, inSlot,
                                               SlotFunction<SignalSig>(ForwardingFunction<SignalSig, SlotSig>(
                                                   std::move(call.mSlot), std::move(call.mConstants), call.mSources)));
}

template <std::int32_t SlotIndex>
const AdapterFunction* AdaptersForSlot() noexcept
{
    using SlotSig = SignatureAt<SlotIndex>;
    static constexpr auto kAdapters = []<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::array<AdapterFunction, kSignatureCount>{
            &SignalAdapter<SlotSig>::template ParseAdapterArgs<SignatureAt<static_cast<std::int32_t>(I)>>...};
    }
    (std::make_index_sequence<kSignatureCount>{});
    return kAdapters.data();
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
