#include "PresetBrowser/PresetSavePopup.h"

#include "Preset/PresetLoaderComponent.h"

namespace Vorlake::JuceVorlakeLib
{

void PresetSavePopup::Prepare(const PresetDataId& inPreset, SavePopupListener* inListener, int inNumber)
{
    mPreset = inPreset;
    mListener = inListener;
    mNumber = inNumber;
}

void PresetSavePopup::Confirm(const PresetDataId& inPreset)
{
    mPreset = inPreset;
    if (mListener != nullptr)
        mListener->PopupSaveOk(inPreset, true);
    Close();
}

void PresetSavePopup::Close()
{
    CloseComponent();
    // The listener may open the popup again from its answer: it is forgotten first.
    SavePopupListener* listener = mListener;
    mListener = nullptr;
    if (listener != nullptr)
        listener->PopupClosed();
}

} // namespace Vorlake::JuceVorlakeLib
