// The MIDI-learn state of a widget's binding: the assignment mode and the
// overlay the widget shows while it is on.
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

void MidiAssignable::SetLearning(bool inLearning)
{
    if (mLearning == inLearning)
        return;
    mLearning = inLearning;
    if (mComponent != nullptr)
        mComponent->repaint();
}

juce::Colour MidiAssignable::GetAssignOverlayColour() const
{
    if (!mLearning || mComponent == nullptr || (!mComponent->isEnabled() && !mComponent->GetReactToMouseWhenDisabled()))
        return juce::Colour(SmartComponent::kUnsetColour);
    return juce::Colour(kOverlayColour);
}

bool MidiAssignable::PaintAssignOverlay(juce::Graphics& ioGraphics) const
{
    if (GetAssignOverlayColour().getAlpha() == 0)
        return false;
    ioGraphics.setColour(juce::Colour(kFrameColour));
    ioGraphics.drawRect(mComponent->getLocalBounds(), 1);
    ioGraphics.setColour(juce::Colour(kOverlayColour));
    return true;
}

MidiAssignable* IViewControlled::GetMidiAssignable(int inIndex)
{
    ParamControllerEntry* entry = nullptr;
    if (inIndex >= 0)
    {
        if (static_cast<std::size_t>(inIndex) < mEntries.size())
            entry = &mEntries[static_cast<std::size_t>(inIndex)];
    }
    else if (const IBoundParameterController* shown = GetShownController())
    {
        const auto found = std::find_if(mEntries.begin(), mEntries.end(), [shown](const ParamControllerEntry& inEntry) {
            return inEntry.mController.get() == shown;
        });
        entry = found == mEntries.end() ? nullptr : &*found;
    }
    if (entry == nullptr)
        return nullptr;
    // A widget whose creator registered nothing for MIDI learn still knows
    // its component and parameter.
    MidiAssignable& assignable = entry->mMidiAssignable;
    if (assignable.mComponent == nullptr && entry->mController != nullptr)
    {
        assignable.mComponent = mComponent;
        assignable.mParamId = entry->mParamId;
    }
    return &assignable;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
