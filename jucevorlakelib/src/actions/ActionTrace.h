// What tools that trace the signal graph (kyvui build --trace-signals) ask of
// actions that route values themselves instead of through the connections of
// the actions section: dispatchers report the connections they made to their
// targets, and the data dispatcher reports every write it makes.
#pragma once

#include "DeclarativeUI/Signals.h"

#include <cstddef>
#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class ITracedAction
{
public:
    // The builder's connection observer signature: source registry, source
    // name, signal, destination name, slot.
    using ConnectionReport =
        std::function<void(DeclarativeUI::Signals& ioSource, const std::string& inSourceName,
                           const std::string& inSignal, const std::string& inDestName, const std::string& inSlot)>;
    // A parameter written by the action: the action's name, what wrote it
    // ("block(1)"), the parameter id and the value written, as text.
    using WriteReport = std::function<void(const std::string& inAction, const std::string& inWhat, int inParamId,
                                           const std::string& inValue)>;

    virtual ~ITracedAction() = default;
    // Tells of every connection the action made, in the order made.
    virtual void ReportConnections(const ConnectionReport& /*inReport*/) {}
    // Tells of every later write (none: stop telling).
    virtual void SetWriteReport(WriteReport /*inReport*/) {}
};

} // namespace Vorlake::JuceVorlakeLib
