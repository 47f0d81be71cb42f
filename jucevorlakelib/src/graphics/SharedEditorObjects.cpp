#include "graphics/SharedEditorObjects.h"

#include "ALookAndFeel.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"

namespace Vorlake::JuceVorlakeLib
{

void ReleaseEditorLookAndImages()
{
    // The toolkit's default look goes back to its own before the look and
    // feel goes.
    if (ALookAndFeel::HasInstance() && &juce::LookAndFeel::getDefaultLookAndFeel() == ALookAndFeel::GetInstance())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    ALookAndFeel::DestroyInstance();
    VorlakeImageManager::DestroyInstance();
}

void ReleaseSharedEditorObjects()
{
    // The look and feel first: it uses the colours and fonts.
    ReleaseEditorLookAndImages();
    AColour::DestroyInstance();
    AFont::DestroyInstance();
}

} // namespace Vorlake::JuceVorlakeLib
