// The tutorial editor's right-hand panel: the current step's title, texts,
// switch slots, components, zones and preloaded preset. It holds no tutorial
// data of its own: every edit goes into the controller's current step.
#pragma once

#include "Tutorials/TutoEditor/TELookAndFeel.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
class TutoStepEditor : public juce::Component, public TutoCompObserver
{
public:
    explicit TutoStepEditor(TutoEditorController& inController);
    ~TutoStepEditor() override;

    void Update() override;

private:
    TutoEditorController& mController;
    TELookAndFeel mLookAndFeel;
};
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
