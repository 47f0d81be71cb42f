// What the playlist editor and the stage view share: the browser controller
// their creators need, optional children found by name, centring a row in a
// scrolling viewport, the step back to the previous entry and the name dialog.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SmartComponent;
class SShared;
} // namespace DeclarativeUI
class IPlaylistController;
class IPresetManager;
class PopupsHelper;
class PresetBrowserController;
class TextDrawable;
class TextInputPopup;
class ZoomableComponent;

// Throws std::runtime_error "The preset Browser Controller hasn't been created yet".
PresetBrowserController& RequireBrowserController(IPresetManager* inManager);
// The component registered under the name, null when there is none.
DeclarativeUI::SmartComponent* FindSharedComponent(DeclarativeUI::SShared& inShared, const std::string& inName);
// Scrolls the viewport so that the component is centred, unless it is wholly in view.
void CentreInViewport(ZoomableComponent& ioZoomable, const DeclarativeUI::SmartComponent& inComponent);
// The entry before the current one; over a song header, the last entry of the song before.
void StepToPreviousEntry(IPlaylistController& ioController);
// Moves a row's text box to the x of the list's own text box, whole: its y,
// width and height stay.
void PlaceRowTextAt(TextDrawable& ioText, float inX);
// The helper's text input set up for a name (32 characters at most); null without one.
TextInputPopup* PrepareNameDialog(PopupsHelper& ioHelper, const std::string& inTitle, const std::string& inText,
                                  bool inWithIcon);

} // namespace Vorlake::JuceVorlakeLib
