/*
 * Links each drag source below the panel to the panel once the children exist, and passes the end
 * of a toolkit drag back to the source that began it.
 */
#include "widgets/modulation/DraggableModulationContainer.h"

#include "widgets/modulation/ModulationDrag.h"
#include "widgets/modulation/ModulationEditor.h"

#include <vector>

namespace Vorlake::JuceVorlakeLib
{

DraggableModulationContainer::DraggableModulationContainer(const std::string& inName) : SmartComponent(inName)
{
    RegisterSignal<void(int)>("FocusedSrc", &mFocusedSrc);
}

DraggableModulationContainer::~DraggableModulationContainer() = default;

std::unique_ptr<DeclarativeUI::SmartComponent> DraggableModulationContainer::Create(const std::string& inName)
{
    return std::make_unique<DraggableModulationContainer>(inName);
}

void DraggableModulationContainer::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSource*> sources;
    FindDescendantsOfType(*this, sources);
    // Without this link StartDrag skips startDragging and the source's hover emits no focus
    // signal.
    for (ModulationDragSource* source : sources)
        source->mContainer = this;
}

void DraggableModulationContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    // The dragged component may be a source's display, which forwards DragEnded to its owner.
    if (IDragSource* source = GetDragSource(inDetails))
        source->DragEnded();
}

} // namespace Vorlake::JuceVorlakeLib
