// The panel inside which modulation sources are dragged onto destinations:
// the toolkit's drag-and-drop container for the drag sources below it, which
// it links once its children exist, and the owner of their "FocusedSrc"
// signal (the hovered source index, -1 when none).
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class DraggableModulationContainer : public DeclarativeUI::SmartComponent, public juce::DragAndDropContainer
{
public:
    explicit DraggableModulationContainer(const std::string& inName);
    ~DraggableModulationContainer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void EmitFocusedSource(int inSource) { mFocusedSrc(inSource); }

protected:
    bool shouldDropFilesWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& /*inDetails*/,
                                              juce::StringArray& /*outFiles*/, bool& /*outCanMove*/) override
    {
        return false;
    }
    bool shouldDropTextWhenDraggedExternally(const juce::DragAndDropTarget::SourceDetails& /*inDetails*/,
                                             juce::String& /*outText*/) override
    {
        return false;
    }
    void dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& /*inDetails*/) override {}

public:
    // The drag's source is told that its drag has ended.
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails) override;

private:
    DeclarativeUI::SignalOf<void(int)> mFocusedSrc;
};

} // namespace Vorlake::JuceVorlakeLib
