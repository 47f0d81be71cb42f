// A hardware screen: a node bound to the controller browser that was current
// when it was created, whose content is recomputed from the model.
#pragma once

#include "Midi/Controllers/SysexComponent.h"

namespace Vorlake::WrapperLib
{

class MidiControllerBrowser;
class OutputHWManager;

class SysexScreen : public SysexComponent
{
public:
    // Throws "[SYXML] Controller browser not initialized " when the manager
    // has no browser yet (a screen must come after the browser node).
    SysexScreen(std::string inName, OutputHWManager& inManager);

    // Recomputes the content; with inAndDisplay then displays it.
    virtual void UpdateScreenContent(bool inAndDisplay) = 0;

    MidiControllerBrowser& GetBrowser() const { return *mBrowser; }

protected:
    OutputHWManager& mManager;
    MidiControllerBrowser* mBrowser;
};

} // namespace Vorlake::WrapperLib
