// Reading the tokens of a slot call: references to signal arguments, typed
// constants, and the messages of a refused token.
#include "DeclarativeUI/SignalAdapter.h"

#include "basictools/Log.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
// Keeps the two refusals apart because ConvertArgument words them differently, as "invalid stoi
// argument" or "stoi argument out of range".
enum class NumberFailure
{
    None,
    Invalid,
    OutOfRange,
};

// The "C" locale for the C library's number readers: a host that set a
// decimal-comma LC_NUMERIC must not change what "0.5" means in a GUI file.
locale_t NumericLocale()
{
    // Made on the first call and reused for every later number. It is handed to the _l readers
    // call by call, so the locale of the process itself stays untouched.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// strtol, strtof or strtod on a copy of the token: leading white space and a
// sign are taken, the longest leading number is read and the rest ignored.
template <class T>
NumberFailure ReadNumber(std::string_view inToken, T& outValue)
{
    // The token is a view into the middle of a longer text and has no terminating zero, which the
    // C readers need; the copy supplies one.
    const std::string text(inToken);
    const char* begin = text.c_str();
    char* end = nullptr;
    // The readers set errno on a range error but never clear it, so an old ERANGE would otherwise
    // refuse a good number.
    errno = 0;
    T value{};
    if constexpr (std::is_same_v<T, int>)
    {
        const long read = strtol_l(begin, &end, 10, NumericLocale());
        // Where long is wider than int, 3000000000 is read without ERANGE, so the int limits are
        // tested before the cast could change the value. A token with no digits is left to the
        // Invalid test below.
        if (end != begin && (errno == ERANGE || read < INT_MIN || read > INT_MAX))
            return NumberFailure::OutOfRange;
        value = static_cast<int>(read);
    }
    else if constexpr (std::is_same_v<T, float>)
        value = strtof_l(begin, &end, NumericLocale());
    else
        value = strtod_l(begin, &end, NumericLocale());
    // Nothing was consumed, as with "abc". "12abc" passes and gives 12, and "1.5" read as an int
    // gives 1.
    if (end == begin)
        return NumberFailure::Invalid;
    // Reached with ERANGE only by the floating-point readers: "1e50" is too large for a float but
    // is fine for a double.
    if (errno == ERANGE)
        return NumberFailure::OutOfRange;
    outValue = value;
    return NumberFailure::None;
}

// The reader's name in its failure texts ("invalid stoi argument").
template <class T>
constexpr const char* kReaderName = std::is_same_v<T, int>     ? "stoi"
                                    : std::is_same_v<T, float> ? "stof"
                                                               : "stod";

bool IsQuote(char inChar)
{
    return inChar == '\'' || inChar == '`';
}

constexpr std::string_view kDescription = "description";
} // namespace

const char* ArgumentTypeName(ArgumentType inType) noexcept
{
    switch (inType)
    {
        case ArgumentType::Int:
            return "int";
        case ArgumentType::Float:
            return "float";
        case ArgumentType::Double:
            return "double";
        case ArgumentType::String:
            break;
    }
    return "string";
}

template <class T>
bool SignalAdapterBase::ConvertArgument(const SignalShape& inSignal, std::string_view inToken, T& outValue,
                                        std::int32_t& outSource, std::size_t inNumber, const std::string& inSignalName,
                                        const std::string& inSlotName)
{
    outSource = 0;
    // Exactly two characters make a reference. "$4" and "$12" fall through to the constant branch
    // and are refused there, being neither quoted nor numeric.
    if (inToken.size() == 2 && inToken[0] == '$' && inToken[1] >= '1' && inToken[1] <= '3')
    {
        const std::size_t position = static_cast<std::size_t>(inToken[1] - '0');
        if (position > inSignal.mCount)
        {
            CLog::Write(kDescription, kLogError, "Can't connect argument ", inToken, " of signal ", inSignalName,
                        " to argument ", inNumber, " of slot ", inSlotName, ": signal has ", inSignal.mCount,
                        " arguments.");
            return false;
        }
        // Positions count from 1 and mTypes from 0. The count test has to come first: unused
        // entries of mTypes are zero, which equals ArgumentType::Int, so an int slot argument
        // would match a signal argument that does not exist. Types must be equal, so an int signal
        // argument does not feed a double slot argument.
        if (inSignal.mTypes[position - 1] != kArgumentTypeOf<T>)
        {
            CLog::Write(kDescription, kLogError, "Can't connect argument ", inToken, " of signal ", inSignalName,
                        " to argument ", inNumber, " of slot ", inSlotName, ": not the same type");
            return false;
        }
        outSource = static_cast<std::int32_t>(position);
        return true;
    }

    if constexpr (std::is_same_v<T, std::string>)
    {
        // The length test stops a lone quote from serving as both its own opening and closing.
        // 'ab' gives ab, and two adjacent quotes give an empty string; there are no escape
        // sequences.
        if (inToken.size() >= 2 && IsQuote(inToken.front()) && inToken.back() == inToken.front())
        {
            outValue.assign(inToken.substr(1, inToken.size() - 2));
            return true;
        }
        CLog::Write(kDescription, kLogError, "Bad value ", inToken, " for argument ", inNumber, " of slot ", inSlotName,
                    "\n: Strings need to be between single quotes ' or back quotes `.");
        return false;
    }
    else
    {
        const NumberFailure failure = ReadNumber(inToken, outValue);
        if (failure == NumberFailure::None)
            return true;
        const char* reader = kReaderName<T>;
        CLog::Write(kDescription, kLogError, "Bad value '", inToken, "' for argument ", inNumber, " of slot ",
                    inSlotName, ". Expected a ", ArgumentTypeName(kArgumentTypeOf<T>),
                    ".\n(exception: ", failure == NumberFailure::Invalid ? "invalid " : "", reader,
                    failure == NumberFailure::Invalid ? " argument" : " argument out of range", ")");
        return false;
    }
}

void SignalAdapterBase::LogEmptySlotFunction()
{
    CLog::Write("internal", kLogError, "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ");
}

// The body of ConvertArgument is visible only in this source, so the adapters compiled elsewhere
// link against these instantiations. A new argument type needs its own line here.
#define KYV_UI_INSTANTIATE_CONVERT(T)                                                                                  \
    template bool SignalAdapterBase::ConvertArgument<T>(const SignalShape&, std::string_view, T&, std::int32_t&,       \
                                                        std::size_t, const std::string&, const std::string&);
KYV_UI_INSTANTIATE_CONVERT(int)
KYV_UI_INSTANTIATE_CONVERT(float)
KYV_UI_INSTANTIATE_CONVERT(double)
KYV_UI_INSTANTIATE_CONVERT(std::string)
#undef KYV_UI_INSTANTIATE_CONVERT

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
