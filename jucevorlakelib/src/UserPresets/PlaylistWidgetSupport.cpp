#include "UserPresets/PlaylistWidgetSupport.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "UserPresets/IPlaylistController.h"
#include "dialogs/PopupsHelper.h"
#include "dialogs/XmlPopups.h"
#include "graphics/TextDrawable.h"
#include "widgets/TextBox.h"
#include "widgets/zoomable/VorlakeViewport.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr int kNameMaxLength = 32;
// The pencil of the editor's icon font.
constexpr const char* kEditIcon = "\xEE\xAC\xAB";
} // namespace

PresetBrowserController& RequireBrowserController(IPresetManager* inManager)
{
    PresetBrowserController* controller = inManager != nullptr ? inManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *controller;
}

DeclarativeUI::SmartComponent* FindSharedComponent(DeclarativeUI::SShared& inShared, const std::string& inName)
{
    const auto found = inShared.mComponents.find(inName);
    return found != inShared.mComponents.end() ? found->second : nullptr;
}

void CentreInViewport(ZoomableComponent& ioZoomable, const DeclarativeUI::SmartComponent& inComponent)
{
    VorlakeViewport& viewport = ioZoomable.GetViewport();
    juce::Component* viewed = viewport.getViewedComponent();
    if (viewed == nullptr || inComponent.getParentComponent() == nullptr)
        return;
    const juce::Rectangle<int> bounds = viewed->getLocalArea(inComponent.getParentComponent(), inComponent.getBounds());
    const juce::Rectangle<int> area = viewport.getViewArea();
    // Only the vertical extent counts: a list as wide as its viewport is
    // wider than the visible area once the vertical scroll bar shows, so a
    // test of the whole area re-centred the list at every selection, even of
    // a button in plain view, and the list jumped under the user's finger.
    if (bounds.getY() >= area.getY() && bounds.getBottom() <= area.getBottom())
        return;
    viewport.setViewPosition(0, bounds.getY() + bounds.getHeight() / 2 - ioZoomable.getHeight() / 2);
}

void StepToPreviousEntry(IPlaylistController& ioController)
{
    const int current = ioController.GetCurrentIndex();
    const auto& elements = ioController.GetElements();
    if (current <= 0 || current > static_cast<int>(elements.size()))
        return;
    // Over a header the controller walks back past it (and makes it current
    // when no entry comes before it).
    if (elements[static_cast<std::size_t>(current - 1)].isSongHeader)
        ioController.LoadPreviousEntry();
    else
        ioController.LoadEntry(current - 1, false);
}

void PlaceRowTextAt(TextDrawable& ioText, float inX)
{
    ioText.SetBounds(ioText.GetDrawBounds().withX(inX));
}

TextInputPopup* PrepareNameDialog(PopupsHelper& ioHelper, const std::string& inTitle, const std::string& inText,
                                  bool inWithIcon)
{
    TextInputPopup* popup = ioHelper.GetTextInputPopup();
    if (popup == nullptr)
        return nullptr;
    if (DeclarativeUI::SmartComponent* title = popup->GetTitlePart())
        title->SetText(inTitle);
    if (DeclarativeUI::SmartComponent* subtitle = popup->GetMessagePart())
        subtitle->SetText(inWithIcon ? kEditIcon : "");
    if (TextBox* entry = popup->GetTextEntry())
    {
        entry->SetInputFilter(kNameMaxLength, kNameCharacters);
        entry->SetText(inText);
    }
    // An earlier user's cancel action must not run for this dialog, nor its
    // selection rule.
    popup->SetCancelCallback({});
    popup->SetSelectTextOnEdit(false);
    return popup;
}

} // namespace Vorlake::JuceVorlakeLib
