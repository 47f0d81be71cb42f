// The popup in which the user confirms the identity of a preset to save. Only
// what its openers use is here: it is prepared with the preset, the listener
// to report to and a number, opened, and reports the confirmed identity and
// its closing to the listener.
#pragma once

#include "DeclarativeUI/SmartComponent.h"
#include "Preset/PresetData.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{

class SavePopupListener;

class PresetSavePopup : public DeclarativeUI::SmartComponent
{
public:
    explicit PresetSavePopup(const std::string& inTitle) : SmartComponent(inTitle) {}

    // The preset proposed, who hears the answer, and the number shown (the voice, the part).
    void Prepare(const PresetDataId& inPreset, SavePopupListener* inListener, int inNumber);
    // The user confirmed the identity entered: the listener gets it, then the popup closes.
    void Confirm(const PresetDataId& inPreset);
    // Closes the popup (after a confirmation or a cancel) and tells the listener.
    void Close();

    const PresetDataId& GetPreset() const { return mPreset; }
    SavePopupListener* GetListener() const { return mListener; }
    int GetNumber() const { return mNumber; }

private:
    PresetDataId mPreset;
    SavePopupListener* mListener = nullptr;
    int mNumber = 0;
};

} // namespace Vorlake::JuceVorlakeLib
