#include "Tutorials/TutoEditor/TutoStepEditor.h"

namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
{
TutoStepEditor::TutoStepEditor(TutoEditorController& inController) : mController(inController)
{
    mController.AddObserver(this);
}

TutoStepEditor::~TutoStepEditor() = default;

void TutoStepEditor::Update() {}
} // namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor
