#include "SampleBrowser/SampleListLook.h"

#include "DeclarativeUI/Builder/BuilderBases.h"

namespace Vorlake::JuceVorlakeLib::SampleListLook
{

float BorderThickness(const DeclarativeUI::SmartComponent& inList)
{
    if (!inList.GetBorderEnabled())
        return 0.0f;
    const float thickness = inList.GetBorder().GetThickness();
    return thickness > 0.0f && thickness < 0.1f ? 0.1f : thickness;
}

void AskToRemove(DeclarativeUI::MessagePopup& ioPopup, const std::string& inQuestion, std::function<void()> inRemove)
{
    ioPopup.SetType(1);
    ioPopup.SetMessageText(inQuestion);
    ioPopup.SetButton(
        0, "Ok",
        [remove = std::move(inRemove)] {
            remove();
            return true;
        },
        true);
    ioPopup.SetButton(
        1, "Cancel", [] { return true; }, true);
    ioPopup.Open();
}

void GrabFocusSaving(juce::Component& ioComponent, bool& ioSaved)
{
    // Already focused, the saved setting is the one from before the first
    // grab: saved again, it would become that grab's "true", and the list
    // would keep taking the keyboard focus its GUI file refused it.
    if (ioComponent.hasKeyboardFocus(false))
        return;
    ioSaved = ioComponent.getWantsKeyboardFocus();
    ioComponent.setWantsKeyboardFocus(true);
    if (ioComponent.isShowing())
        ioComponent.grabKeyboardFocus();
}

} // namespace Vorlake::JuceVorlakeLib::SampleListLook
