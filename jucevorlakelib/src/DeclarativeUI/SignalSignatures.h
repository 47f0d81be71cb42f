// The closed set of argument lists that UI signals and slots may have, and the
// type machinery that turns a signature index back into a static type.
//
// Signals and slots share one numbering. The index travels with every registry
// entry (it is what the connector dispatches on), and its names appear in the
// connector's log lines, so both the order and the names are fixed.
#pragma once

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

enum SignatureIndex : std::int32_t
{
    e_void_void = 0,
    e_void_int = 1,
    e_void_int_int = 2,
    e_void_int_int_int = 3,
    e_void_int_float = 4,
    e_void_string = 5,
    e_void_string_string = 6,
    e_void_string_int = 7,
    e_void_string_int_int = 8,
    e_void_double = 9,
    e_void_double_double = 10,
    e_void_double_int = 11,
    e_void_string_double = 12,
    // Named, but it has no argument list: nothing registers it and every
    // dispatch on it fails.
    e_void_bytes = 13,
};

// Signatures 0 to 12 (every one that has an argument list).
inline constexpr std::int32_t kSignatureCount = 13;

// The enumerator's name ("e_void_int"), "e_void_bytes" for 13, and
// "unknown signature" for any other value.
const char* SignatureName(std::int32_t inIndex) noexcept;

// The argument lists in index order; strings always travel as const references.
using SignatureTuple = std::tuple<void(), void(int), void(int, int), void(int, int, int), void(int, float),
                                  void(const std::string&), void(const std::string&, const std::string&),
                                  void(const std::string&, int), void(const std::string&, int, int), void(double),
                                  void(double, double), void(double, int), void(const std::string&, double)>;

static_assert(std::tuple_size_v<SignatureTuple> == kSignatureCount);

// Expands Macro(Signature) for every signature in index order (explicit
// instantiations of the per-signature steps).
#define KYV_UI_FOR_EACH_SIGNATURE(Macro)                                                                               \
    Macro(void()) Macro(void(int)) Macro(void(int, int)) Macro(void(int, int, int)) Macro(void(int, float))            \
        Macro(void(const std::string&)) Macro(void(const std::string&, const std::string&))                            \
            Macro(void(const std::string&, int)) Macro(void(const std::string&, int, int)) Macro(void(double))         \
                Macro(void(double, double)) Macro(void(double, int)) Macro(void(const std::string&, double))

// The function type of index I.
template <std::int32_t I>
using SignatureAt = std::tuple_element_t<static_cast<std::size_t>(I), SignatureTuple>;

namespace Detail
{
template <class Sig, std::size_t I = 0>
constexpr std::int32_t FindSignature()
{
    if constexpr (I == std::tuple_size_v<SignatureTuple>)
        return -1;
    else if constexpr (std::is_same_v<Sig, std::tuple_element_t<I, SignatureTuple>>)
        return static_cast<std::int32_t>(I);
    else
        return FindSignature<Sig, I + 1>();
}
} // namespace Detail

// The index of a function type; -1 for one outside the set.
template <class Sig>
inline constexpr std::int32_t kSignatureIndexOf = Detail::FindSignature<Sig>();

template <class Sig>
inline constexpr bool kIsSignature = kSignatureIndexOf<Sig> >= 0;

// The signal object of a signature: the signal library's defaults throughout.
template <class Sig>
using SignalOf = boost::signals2::signal<Sig>;

// The function object a slot registry keeps for a signature.
template <class Sig>
using SlotFunction = std::function<Sig>;

// The argument types of a signature, as written in it (strings as const references).
template <class Sig>
struct SignatureTraits;

template <class... Args>
struct SignatureTraits<void(Args...)>
{
    using Arguments = std::tuple<Args...>;
    // The value types (what a constant of each argument is stored as).
    using Values = std::tuple<std::decay_t<Args>...>;
    static constexpr std::size_t kArity = sizeof...(Args);
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
