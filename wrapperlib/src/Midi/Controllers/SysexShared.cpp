/*
 * Resolves names to components and actions for one build. Components belong to the tree and are
 * only pointed to here, while actions are owned here; both enter the same signal and slot tables,
 * so a connection can name either. Names must be registered before they are looked up, since an
 * unknown one throws.
 */
#include "Midi/Controllers/SysexShared.h"

#include "Midi/Controllers/ISysexAction.h"
#include "Midi/Controllers/SysexComponent.h"

#include "basictools/Exception.h"

namespace Vorlake::WrapperLib
{

SysexShared::SysexShared(OutputHWManager* inManager, BaseController* inController, SysexComponent* inRoot)
    : mManager(inManager), mController(inController), mRoot(inRoot)
{
}

SysexShared::~SysexShared()
{
    DropActions();
}

void SysexShared::DropActions()
{
    // All actions disconnect before the first is destroyed, so none can be called by another that
    // is still connected.
    for (const auto& action : mOwnedActions)
        action->Disconnect();
    for (const auto& [name, action] : mActions)
    {
        mSignalSources.erase(name);
        mSlotTargets.erase(name);
    }
    // The name table points into mOwnedActions, so it is emptied before the owners.
    mActions.clear();
    mOwnedActions.clear();
}

JuceVorlakeLib::DeclarativeUI::Signals& SysexShared::GetSignalsByName(std::string_view inName)
{
    const auto it = mSignalSources.find(inName);
    if (it == mSignalSources.end() || it->second == nullptr)
        KYV_THROW("[SYXML] '", inName, "' not found in components and actions.");
    return *it->second;
}

JuceVorlakeLib::DeclarativeUI::Slots& SysexShared::GetSlotsByName(std::string_view inName)
{
    const auto it = mSlotTargets.find(inName);
    if (it == mSlotTargets.end() || it->second == nullptr)
        KYV_THROW("[SYXML] '", inName, "' not found in components and actions.");
    return *it->second;
}

void SysexShared::RegisterComponent(SysexComponent& inComponent)
{
    const std::string& name = inComponent.GetName();
    // Tested before any table is written, so a refused component leaves all three unchanged.
    if (mComponents.count(name) != 0)
        KYV_THROW("[SYXML] Component ", name, " already found.");
    mComponents[name] = &inComponent;
    mSignalSources[name] = &inComponent;
    mSlotTargets[name] = &inComponent;
}

ISysexAction& SysexShared::AddAction(std::unique_ptr<ISysexAction> inAction)
{
    ISysexAction& action = *inAction;
    mOwnedActions.push_back(std::move(inAction));
    const std::string& name = action.GetName();
    // The first action keeps the name; a later one is still owned and disconnected with the rest,
    // but cannot be found by name.
    if (mActions.count(name) == 0)
    {
        mActions[name] = &action;
        mSignalSources[name] = &action;
        mSlotTargets[name] = &action;
    }
    return action;
}

SysexComponent* SysexShared::FindComponent(std::string_view inName) const
{
    const auto it = mComponents.find(inName);
    return it == mComponents.end() ? nullptr : it->second;
}

} // namespace Vorlake::WrapperLib
