// The shared context of one hardware UI build: the file's constants, the
// components and actions by name, the hardware manager, the controller and
// the root of the tree.
#pragma once

#include "DeclarativeUI/BasicShared.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseController;
class ISysexAction;
class OutputHWManager;
class SysexComponent;

class SysexShared : public JuceVorlakeLib::DeclarativeUI::BasicShared
{
public:
    using Signals = JuceVorlakeLib::DeclarativeUI::Signals;
    using Slots = JuceVorlakeLib::DeclarativeUI::Slots;

    SysexShared(OutputHWManager* inManager, BaseController* inController, SysexComponent* inRoot);
    // The actions go first, ending every connection they made, so that no
    // slot of a node that is going is called by them.
    ~SysexShared() override;
    SysexShared(const SysexShared&) = delete;
    SysexShared& operator=(const SysexShared&) = delete;

    // "[SYXML] 'name' not found in components and actions." when neither bears it.
    Signals& GetSignalsByName(std::string_view inName) override;
    Slots& GetSlotsByName(std::string_view inName) override;
    // This context answers no name with none: an unknown one is the error above,
    // also for the connector readers.
    Signals* FindSignalsByName(std::string_view inName) override { return &GetSignalsByName(inName); }
    Slots* FindSlotsByName(std::string_view inName) override { return &GetSlotsByName(inName); }
    Signals& GetSignals(std::string_view inName) { return GetSignalsByName(inName); }
    Slots& GetSlots(std::string_view inName) { return GetSlotsByName(inName); }

    // "[SYXML] Component NAME already found." for a taken name.
    void RegisterComponent(SysexComponent& inComponent);
    // The context keeps the action; a taken name is not registered again.
    ISysexAction& AddAction(std::unique_ptr<ISysexAction> inAction);
    // Ends the actions' connections and destroys them.
    void DropActions();

    SysexComponent* FindComponent(std::string_view inName) const;

    std::map<std::string, SysexComponent*, std::less<>> mComponents;
    std::map<std::string, ISysexAction*, std::less<>> mActions;
    std::map<std::string, Signals*, std::less<>> mSignalSources;
    std::map<std::string, Slots*, std::less<>> mSlotTargets;
    std::vector<std::unique_ptr<ISysexAction>> mOwnedActions;
    OutputHWManager* mManager = nullptr;
    BaseController* mController = nullptr;
    SysexComponent* mRoot = nullptr;
    // The rounds that the description's loops have run, nested ones included.
    std::size_t mLoopRounds = 0;
};

} // namespace Vorlake::WrapperLib
