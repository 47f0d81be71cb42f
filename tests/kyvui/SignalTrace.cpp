#include "SignalTrace.h"

#include "DeclarativeUI/RegistryEntry.h"
#include "DeclarativeUI/SignalSignatures.h"

#include <boost/any.hpp>

#include <cstdio>
#include <functional>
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
    return ioSignal.connect(
        [print = std::move(inPrint)](Args... inArguments) {
            std::string text;
            ((text += (text.empty() ? "" : ", ") + FormatArgument(inArguments)), ...);
            print(text);
        },
        boost::signals2::at_front);
}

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
    Printer print = [this, weak = std::weak_ptr<Traced>(traced)](const std::string& inArguments) {
        if (const auto shown = weak.lock())
            mOut << FormatLine(shown->mSource, shown->mSignal, inArguments, shown->mTargets) << "\n";
    };
    mConnections.emplace_back(
        Connect(entry, std::move(print), std::make_index_sequence<static_cast<std::size_t>(kSignatureCount)>()));
}
