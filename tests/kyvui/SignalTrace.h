// kyvui build --trace-signals: every signal that travels through one of the
// GUI's connections is printed with its arguments and the slots it reaches.
#pragma once

#include "DeclarativeUI/Signals.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// While it lives, the log lines of level warning and above are printed on
// std::cout as "log CATEGORY LEVEL: TEXT" (without time, thread or source
// location), between the trace lines they belong with; the logger's own
// console lines are kept out of the output.
class LogEcho
{
public:
    LogEcho();
    ~LogEcho();
    LogEcho(const LogEcho&) = delete;
    LogEcho& operator=(const LogEcho&) = delete;

    // "log gui error: text" for one console line of the logger; empty for a
    // line of a lower level or one that is no log line.
    static std::string Rewrite(std::string_view inLine);

private:
    class Filter;
    std::unique_ptr<Filter> mFilter;
    std::streambuf* mOriginal;
};

class SignalTracer
{
public:
    explicit SignalTracer(std::ostream& ioOut) : mOut(ioOut) {}
    SignalTracer(const SignalTracer&) = delete;
    SignalTracer& operator=(const SignalTracer&) = delete;

    // The builder's connection observer: the first connection of a signal
    // puts a printer on it (ahead of the slots, so a signal is printed before
    // what its slots do); later ones add their destination to the line.
    void OnConnection(Vorlake::JuceVorlakeLib::DeclarativeUI::Signals& ioSource, const std::string& inSourceName,
                      const std::string& inSignal, const std::string& inDestName, const std::string& inSlot);

    // "signal Src.Name(args) -> Dest.Slot, ..." for arguments already formatted.
    static std::string FormatLine(const std::string& inSource, const std::string& inSignal,
                                  const std::string& inArguments, const std::vector<std::string>& inTargets);

private:
    struct Traced
    {
        std::string mSource;
        std::string mSignal;
        std::vector<std::string> mTargets;
    };

    std::ostream& mOut;
    std::map<std::pair<const void*, std::string>, std::shared_ptr<Traced>> mTraced;
    std::vector<boost::signals2::scoped_connection> mConnections;
};
