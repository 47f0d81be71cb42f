/*
 * Keeps a label's text equal to its macro's name. The constructor subscribes to the mapping
 * manager and shows the name, each rename comes back through that observer, and the destructor
 * ends the subscription. A rename may arrive on another thread, so a queued update shares an alive
 * flag with the label instead of relying on its pointer.
 */
#include "GUI/MacroNameLabel.h"

#include "Macros/ParamMappingMgr.h"
#include "VST3/BaseController.h"

#include <juce_events/juce_events.h>

namespace Vorlake::WrapperLib
{

MacroNameLabel::MacroNameLabel(const std::string& inName, BaseController& ioController, std::size_t inMacroIndex)
    : SmartComponent(inName), mController(ioController), mMacroIndex(inMacroIndex),
      mAlive(std::make_shared<std::atomic<bool>>(true))
{
    mController.GetParamMappingMgr().AddMacroNameObserver(this, [this] { OnRenamed(); });
    ShowName();
}

MacroNameLabel::~MacroNameLabel()
{
    // Cleared first, so an update still waiting in the message queue finds false and leaves the
    // destroyed label alone.
    mAlive->store(false);
    mController.GetParamMappingMgr().RemoveMacroNameObserver(this);
}

void MacroNameLabel::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    ShowName();
}

std::string MacroNameLabel::MacroName() const
{
    // The index counts from 0 and the names from 1: index 0 asks for "Macro 1".
    return mController.GetParamMappingMgr().MacroItemText("Macro " + std::to_string(mMacroIndex + 1));
}

void MacroNameLabel::ShowName()
{
    const std::string name = MacroName();
    if (name != GetText())
        SetText(name);
}

void MacroNameLabel::OnRenamed()
{
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr)
        return;
    if (manager->isThisTheMessageThread())
    {
        ShowName();
        return;
    }
    // A rename from another thread (a host's state) is shown on the message thread.
    manager->callAsync([this, alive = mAlive] {
        if (alive->load())
            ShowName();
    });
}

} // namespace Vorlake::WrapperLib
