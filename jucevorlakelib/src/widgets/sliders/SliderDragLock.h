// The drag lock of a slider: while it is set, the slider's drags still reach
// its listeners but move no value, because another control drives the slider
// (a click-and-drag sweep over a row of sliders). Kept as a component
// property so that any slider class can honour it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::JuceVorlakeLib
{

inline const juce::Identifier& DragLockProperty()
{
    static const juce::Identifier kName("kyv-drag-lock");
    return kName;
}

inline void SetDragLocked(juce::Component& ioSlider, bool inLocked)
{
    if (inLocked)
        ioSlider.getProperties().set(DragLockProperty(), true);
    else
        ioSlider.getProperties().remove(DragLockProperty());
}

inline bool IsDragLocked(const juce::Component& inSlider)
{
    return inSlider.getProperties().contains(DragLockProperty());
}

} // namespace Vorlake::JuceVorlakeLib
