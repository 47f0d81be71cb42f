// An action of a hardware UI description: a named object with signals and
// slots that belongs to the build context rather than to the tree.
#pragma once

#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include <string>

namespace Vorlake::WrapperLib
{

class SysexShared;

class ISysexAction : public JuceVorlakeLib::DeclarativeUI::Signals, public JuceVorlakeLib::DeclarativeUI::Slots
{
public:
    explicit ISysexAction(std::string inName) : mName(std::move(inName)) {}
    ~ISysexAction() override = default;

    // Called once after the whole tree and its connections are built.
    virtual void OnBuilt(SysexShared& /*ioShared*/) {}
    // Ends every connection the action made in code (before the tree goes).
    virtual void Disconnect() { DisconnectIncomingConnections(); }

    const std::string& GetName() const { return mName; }

protected:
    bool RegisterSignalImpl(const std::string& /*inName*/) override { return false; }

    std::string mName;
};

} // namespace Vorlake::WrapperLib
