/*
 * Prints signal traffic and the logger's warnings as plain lines that can be compared between
 * runs. For the first connection of a signal, the tracer looks up its registry entry, matches the
 * stored signature number to a C++ signal type and connects a printer that formats the arguments.
 * Later connections only extend the target list that printer reads. Separately, an echo object
 * swaps the buffer of std::cout for a filter, which shortens logger lines and passes other output
 * through, so both kinds of line appear in the order they happen.
 */
#include "SignalTrace.h"

#include "DeclarativeUI/RegistryEntry.h"
#include "DeclarativeUI/SignalSignatures.h"

#include "basictools/Log.h"

#include <boost/any.hpp>

#include <cstdio>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <utility>

using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
using Printer = std::function<void(const std::string&)>;

std::string FormatArgument(int inValue)
{
    return std::to_string(inValue);
}

// Uses %g, so 0.50 prints as 0.5 and 2.0 as 2: at most six significant digits and no trailing
// zeros.
std::string FormatArgument(double inValue)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", inValue);
    return text;
}

std::string FormatArgument(const std::string& inValue)
{
    return "\"" + inValue + "\"";
}

template <class... Args>
boost::signals2::connection ConnectPrinter(SignalOf<void(Args...)>& ioSignal, Printer inPrint)
{
    // An empty text marks the first argument, which works because even an empty string argument is
    // formatted as two quotes. The arguments 3 and "a" give 3, "a"; a signal without arguments
    // gives an empty text.
    return ioSignal.connect(
        [print = std::move(inPrint)](Args... inArguments) {
            std::string text;
            ((text += (text.empty() ? "" : ", ") + FormatArgument(inArguments)), ...);
            print(text);
        },
        boost::signals2::at_front);
}

// Tries one signature index. The result tells whether the index matched, not whether a printer was
// connected: a null signal pointer still ends the search and leaves outConnection empty. The
// printer is moved from only on a match, so the indices tried before it leave it intact.
template <std::size_t I>
bool ConnectAt(const RegistryEntry& inEntry, Printer& ioPrint, boost::signals2::connection& outConnection)
{
    if (inEntry.mSignature != static_cast<std::int32_t>(I))
        return false;
    auto* signal = boost::any_cast<SignalOf<SignatureAt<static_cast<std::int32_t>(I)>>*>(inEntry.mValue);
    if (signal != nullptr)
        outConnection = ConnectPrinter(*signal, std::move(ioPrint));
    return true;
}

template <std::size_t... I>
boost::signals2::connection Connect(const RegistryEntry& inEntry, Printer inPrint, std::index_sequence<I...>)
{
    // The fold over || stops at the first index that matches. If none does, the returned
    // connection is empty.
    boost::signals2::connection connection;
    (ConnectAt<I>(inEntry, inPrint, connection) || ...);
    return connection;
}
} // namespace

std::string SignalTracer::FormatLine(const std::string& inSource, const std::string& inSignal,
                                     const std::string& inArguments, const std::vector<std::string>& inTargets)
{
    std::ostringstream line;
    line << "signal " << inSource << "." << inSignal << "(" << inArguments << ") ->";
    for (std::size_t i = 0; i < inTargets.size(); ++i)
        line << (i == 0 ? " " : ", ") << inTargets[i];
    return line.str();
}

void SignalTracer::OnConnection(Signals& ioSource, const std::string& inSourceName, const std::string& inSignal,
                                const std::string& inDestName, const std::string& inSlot)
{
    // The source's address is part of the key, so equally named signals of two sources get
    // separate entries and printers.
    const auto key = std::make_pair(static_cast<const void*>(&ioSource), inSignal);
    std::shared_ptr<Traced>& traced = mTraced[key];
    if (traced != nullptr)
    {
        traced->mTargets.push_back(inDestName + "." + inSlot);
        return;
    }
    traced = std::make_shared<Traced>(Traced{inSourceName, inSignal, {inDestName + "." + inSlot}});
    RegistryEntry entry;
    if (!ioSource.GetSignal(inSignal, entry))
        return;
    // The printer reads the shared entry when the signal fires, so targets added after this
    // connection are listed too. It holds the entry weakly; the map stays the owner.
    Printer print = [this, weak = std::weak_ptr<Traced>(traced)](const std::string& inArguments) {
        if (const auto shown = weak.lock())
            mOut << FormatLine(shown->mSource, shown->mSignal, inArguments, shown->mTargets) << "\n";
    };
    // Stored as scoped connections, the printers are disconnected when the tracer goes. That
    // matters because they capture this and write to mOut.
    mConnections.emplace_back(
        Connect(entry, std::move(print), std::make_index_sequence<static_cast<std::size_t>(kSignatureCount)>()));
}

// Passes everything on to the real output, except the logger's console lines
// (each written whole, starting with "| "), which are rewritten.
class LogEcho::Filter : public std::streambuf
{
public:
    explicit Filter(std::streambuf* inOut) : mOut(inOut) {}

protected:
    std::streamsize xsputn(const char* inData, std::streamsize inCount) override
    {
        const std::string_view text(inData, static_cast<std::size_t>(inCount));
        // Relies on the logger passing a whole line in one call; a line arriving in pieces would
        // not match and would go through unchanged.
        if (text.size() > 2 && text.substr(0, 2) == "| " && text.back() == '\n')
        {
            const std::string line = Rewrite(text);
            mOut->sputn(line.data(), static_cast<std::streamsize>(line.size()));
            // Reports the full count even when the line was shortened or dropped, since a smaller
            // one would make the stream treat the write as failed.
            return inCount;
        }
        return mOut->sputn(inData, inCount);
    }
    // The filter sets up no buffer of its own, so single characters arrive here and go straight
    // on.
    int_type overflow(int_type inChar) override
    {
        return traits_type::eq_int_type(inChar, traits_type::eof()) ? traits_type::not_eof(inChar)
                                                                    : mOut->sputc(traits_type::to_char_type(inChar));
    }
    int sync() override { return mOut->pubsync(); }

private:
    std::streambuf* mOut;
};

LogEcho::LogEcho() : mFilter(std::make_unique<Filter>(std::cout.rdbuf())), mOriginal(std::cout.rdbuf())
{
    // Flushed before the swap, and the filter is in place before logging is switched on, so no
    // console line gets past it.
    std::cout.flush();
    std::cout.rdbuf(mFilter.get());
    CLog::GetInstance()->SetLogInRelease(true, false);
}

LogEcho::~LogEcho()
{
    // The reverse order: logging stops first, and std::cout gets its own buffer back before
    // mFilter is destroyed, as it would otherwise point to a dead object.
    CLog::GetInstance()->SetLogInRelease(false, false);
    std::cout.flush();
    std::cout.rdbuf(mOriginal);
}

std::string LogEcho::Rewrite(std::string_view inLine)
{
    // "| elapsed | Tthread | category | level | text\n"
    std::vector<std::string_view> fields;
    // Skips the leading "| ". Only four separators are cut, so a " | " inside the message stays in
    // the text. For example, "| 1.2 | T1 | gui | error | A.cpp:12 [Run] no file" becomes "log gui
    // error: no file".
    std::size_t begin = 2;
    for (int i = 0; i < 4; ++i)
    {
        const std::size_t bar = inLine.find(" | ", begin);
        if (bar == std::string_view::npos)
            return {};
        fields.push_back(inLine.substr(begin, bar - begin));
        begin = bar + 3;
    }
    const auto trim = [](std::string_view inText) {
        while (!inText.empty() && inText.back() == ' ')
            inText.remove_suffix(1);
        return std::string(inText);
    };
    const std::string level = trim(fields[3]);
    if (level != "warning" && level != "error" && level != "except" && level != "assert")
        return {};
    std::string text(inLine.substr(begin));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // Source locations ("File.cpp:12 [Function] ") change with every edit.
    static const std::regex location(R"(^[^ ]+:[0-9]+ \[[^\]]*\] )");
    text = std::regex_replace(text, location, "", std::regex_constants::format_first_only);
    return "log " + trim(fields[2]) + " " + level + ": " + text + "\n";
}
