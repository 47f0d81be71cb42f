#include "graphics/SharedEditorObjects.h"

#include "ALookAndFeel.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"

namespace Vorlake::JuceVorlakeLib
{

void ReleaseSharedEditorObjects()
{
    // The look and feel first: it uses the colours and fonts. The toolkit's
    // default look goes back to its own before it.
    if (ALookAndFeel::HasInstance() && &juce::LookAndFeel::getDefaultLookAndFeel() == ALookAndFeel::GetInstance())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ALookAndFeel::DestroyInstance();
    AColour::DestroyInstance();
    AFont::DestroyInstance();
    VorlakeImageManager::DestroyInstance();
}

} // namespace Vorlake::JuceVorlakeLib
