// Signal adapters: connect a signal to a slot of any signature through a slot
// call whose argument list maps every slot argument to a signal argument
// ("$1".."$3") or to a constant written in the call.
//
// There is one adapter for every (signal signature, slot signature) pair, 169
// in all, each an instance of SignalAdapter<SlotSig>::ParseAdapterArgs<SignalSig>.
// All text work happens once, when the connection is made; an emission only
// picks, for each slot argument, a signal argument or a stored constant.
#pragma once

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// One adapter: the two registries, the signal entry, the slot entry and the
// text between the slot call's parentheses; true when connected.
using AdapterFunction = bool (*)(Signals*, Slots*, const RegistryEntry&, const RegistryEntry&, std::string_view);

// The adapters of one slot signature, indexed by signal signature
// (kSignatureCount entries). Compiled in a few translation units.
template <std::int32_t SlotIndex>
const AdapterFunction* AdaptersForSlot() noexcept;

// The four argument types; a reference joins only arguments of the same type.
enum class ArgumentType : std::uint8_t
{
    Int,
    Float,
    Double,
    String,
};

template <class T>
inline constexpr ArgumentType kArgumentTypeOf = std::is_same_v<T, int>      ? ArgumentType::Int
                                                : std::is_same_v<T, float>  ? ArgumentType::Float
                                                : std::is_same_v<T, double> ? ArgumentType::Double
                                                                            : ArgumentType::String;

// "int", "float", "double" or "string" (the names the messages use).
const char* ArgumentTypeName(ArgumentType inType) noexcept;

// What a conversion needs to know of the signal: its argument count and types.
struct SignalShape
{
    std::size_t mCount = 0;
    ArgumentType mTypes[3] = {};
};

template <class Sig>
struct SignalShapeOf;
template <class... Args>
struct SignalShapeOf<void(Args...)>
{
    static constexpr SignalShape kShape{sizeof...(Args), {kArgumentTypeOf<std::decay_t<Args>>...}};
};

class SignalAdapterBase
{
public:
    // Reads one token for slot argument inNumber (1 to 3) of type T: a
    // reference "$1".."$3" to a signal argument of exactly that type (outSource
    // set to its position) or a constant (outValue written, outSource 0).
    // Numbers are read the same whatever C locale the host set. False with one
    // error line when the token is refused.
    template <class T>
    static bool ConvertArgument(const SignalShape& inSignal, std::string_view inToken, T& outValue,
                                std::int32_t& outSource, std::size_t inNumber, const std::string& inSignalName,
                                const std::string& inSlotName);

    // The refusal of a slot entry without a callable, the same line as the
    // direct connection's.
    static void LogEmptySlotFunction();
};

template <class SlotSig>
class SignalAdapter : public SignalAdapterBase
{
public:
    static_assert(kIsSignature<SlotSig>, "not one of the signal and slot signatures");

    template <class SignalSig>
    static bool ParseAdapterArgs(Signals* inSource, Slots* inDestination, const RegistryEntry& inSignal,
                                 const RegistryEntry& inSlot, std::string_view inArguments);
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
