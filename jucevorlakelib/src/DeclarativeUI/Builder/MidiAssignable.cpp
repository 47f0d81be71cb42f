// The MIDI-learn state of a widget's binding: the assignment mode and the
// overlay the widget shows while it is on.
#include "DeclarativeUI/Builder/BuilderServices.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <tuple>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

void MidiAssignable::Init(IMidiAssignmentManager* inOwner, SmartComponent* inComponent, int inParamId)
{
    if (inComponent == nullptr)
        KYV_THROW("Cannot have a parent null");
    mOwner = inOwner;
    mComponent = inComponent;
    mParamId = inParamId;
}

void MidiAssignable::UpdateFromParameter(IBoundParameterController* inController)
{
    mAssignable = mComponent != nullptr && inController != nullptr && inController->IsMidiAssignable();
    if (inController != nullptr)
        inController->SetMidiAssignable(this);
    MidiLearn::IMidiLearnManager* manager = mOwner != nullptr ? mOwner->GetMidiLearnManager() : nullptr;
    if (manager != nullptr)
    {
        const auto all = manager->GetParamAssignments(mParamId, false, false);
        if (all.empty())
        {
            mController = -1;
            mChannel = -1;
        }
        else
        {
            // The exclusive assignment is the one shown; when every one is
            // non-exclusive the previous controller stays.
            const auto nonExclusive = manager->GetParamAssignments(mParamId, false, true);
            const auto shown = std::find_if(all.begin(), all.end(), [&nonExclusive](const std::pair<int, int>& inPair) {
                return std::find(nonExclusive.begin(), nonExclusive.end(), inPair) == nonExclusive.end();
            });
            if (shown != all.end())
            {
                mController = shown->first;
                mChannel = shown->second;
            }
        }
    }
    mMacroFlagA = inController != nullptr && inController->IsMacroFlagA();
    mMacroAssignable = inController != nullptr && inController->IsMacroAssignable();
    mThirdModeCapable = inController != nullptr && inController->IsThirdModeCapable();
    mIsMacroTarget = false;
    // Likewise in the macro assign mode, which lasts across pages.
    if (inController != nullptr && (mMacroAssignable || mMacroFlagA))
        std::tie(mMacroModeA, mMacroModeB) = inController->GetMacroModeFlags();
    // A widget built while learning (an editor opened, a page switched in
    // learn mode) shows the learn state at once: its notifications are past.
    mMidiAssignModeOn = manager != nullptr && manager->IsMidiAssignModeOn();
    mIsMidiLearnTarget = manager != nullptr && mParamId >= 0 && manager->GetMidiLearnTarget() == mParamId;
    if (mAssignable)
        mComponent->repaint();
}

bool MidiAssignable::IsLearning() const
{
    return (mAssignable && mMidiAssignModeOn) || (mMacroAssignable && (mMacroModeA || mMacroModeB)) ||
           (mThirdModeCapable && mThirdModeOn);
}

void MidiAssignable::SetLearning(bool inLearning)
{
    if (mMidiAssignModeOn == inLearning)
        return;
    mMidiAssignModeOn = inLearning;
    if (mComponent != nullptr)
        mComponent->repaint();
}

void MidiAssignable::SetAssignment(int inController, int inChannel)
{
    mController = inController;
    mChannel = inChannel;
    if (mComponent != nullptr)
        mComponent->repaint();
}

bool MidiAssignable::IsOverlayActive() const
{
    if (mComponent == nullptr)
        return false;
    if (!mComponent->isEnabled() && !mComponent->GetReactToMouseWhenDisabled())
        return false;
    return mMidiAssignModeOn || mMacroModeA || mMacroModeB || mThirdModeOn || mMappingOverlayOn;
}

juce::Colour MidiAssignable::GetAssignOverlayColour() const
{
    juce::uint32 colour = kInactiveColour;
    if (!IsOverlayActive())
        return juce::Colour(colour);
    // Later rules win: MIDI learn over the macro modes, the third mode over both.
    if (mMappingOverlayOn)
        colour = kMappingOwnerColour;
    if (mMacroAssignable && (mMacroModeA || mMacroModeB))
        colour = (mIsMacroMapped || mIsMacroTarget) ? kAssignedColour : kUnassignedColour;
    if (mAssignable && mMidiAssignModeOn)
        colour = mController != -1 ? kAssignedColour : kUnassignedColour;
    if (mThirdModeCapable && mThirdModeOn)
        colour = mIsThirdModeTarget ? kAssignedColour : kUnassignedColour;
    return juce::Colour(colour);
}

bool MidiAssignable::PaintAssignOverlay(juce::Graphics& ioGraphics) const
{
    if (mOwner == nullptr || mComponent == nullptr || !IsOverlayActive())
        return false;
    if (ShowsFrame())
    {
        ioGraphics.setColour(juce::Colour(kFrameColour));
        ioGraphics.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mComponent->getWidth() - 2),
                                        static_cast<float>(mComponent->getHeight() - 2), 1.0f, 2.0f);
    }
    ioGraphics.setColour(GetAssignOverlayColour());
    return true;
}

// Without an id, the entry the widget shows: every caller paints or learns
// for the parameter on display, and the first entry's assignment on a widget
// switched to another parameter would paint a learn state that is not the
// edited parameter's, and learn a controller onto a parameter the user does
// not see.
MidiAssignable* IViewControlled::GetMidiAssignable()
{
    const IBoundParameterController* shown = GetShownController();
    if (shown == nullptr)
        return nullptr;
    const auto found = std::find_if(mEntries.begin(), mEntries.end(), [shown](const ParamControllerEntry& inEntry) {
        return inEntry.mController.get() == shown;
    });
    return found == mEntries.end() ? nullptr : PrepareMidiAssignable(*found);
}

MidiAssignable* IViewControlled::GetMidiAssignable(int inParamId)
{
    if (mEntries.empty())
        return nullptr;
    const auto found = std::find_if(mEntries.begin(), mEntries.end(), [inParamId](const ParamControllerEntry& inEntry) {
        return inEntry.mParamId == inParamId;
    });
    return PrepareMidiAssignable(found == mEntries.end() ? mEntries.front() : *found);
}

MidiAssignable* IViewControlled::GetMidiAssignableAt(std::size_t inIndex)
{
    return inIndex < mEntries.size() ? PrepareMidiAssignable(mEntries[inIndex]) : nullptr;
}

MidiAssignable* IViewControlled::PrepareMidiAssignable(ParamControllerEntry& ioEntry)
{
    // A widget whose creator registered nothing for MIDI learn still knows
    // its component and parameter.
    MidiAssignable& assignable = ioEntry.mMidiAssignable;
    if (assignable.mComponent == nullptr && ioEntry.mController != nullptr)
    {
        assignable.mComponent = mComponent;
        assignable.mParamId = ioEntry.mParamId;
        // The builder that made the binding knows the MIDI assignment manager.
        if (assignable.mOwner == nullptr)
            if (const auto* builder = dynamic_cast<const UIBuilder*>(mGenerator))
            {
                assignable.mOwner = builder->GetMidiAssignmentManager();
                if (assignable.mOwner != nullptr)
                    assignable.mOwner->AddAssignable(mComponent, assignable.mParamId);
            }
        assignable.UpdateFromParameter(ioEntry.mController.get());
    }
    return &assignable;
}

bool IViewControlled::OfferPressToController(bool inRightButton, int inIndex)
{
    IBoundParameterController* controller = nullptr;
    if (inIndex >= 0)
    {
        if (static_cast<std::size_t>(inIndex) < mEntries.size())
            controller = mEntries[static_cast<std::size_t>(inIndex)].mController.get();
    }
    else
        controller = GetShownController();
    if (controller == nullptr)
        return false;
    // A widget that stands for a macro in MIDI learn offers the macro's parameter.
    IBoundParameterController* chosen = mMacroController != nullptr ? mMacroController.get() : controller;
    // The learn record first: a binding registered late joins MIDI learn here.
    const MidiAssignable* assignable =
        inIndex >= 0 ? GetMidiAssignableAt(static_cast<std::size_t>(inIndex)) : GetMidiAssignable();
    const bool taken = chosen->OnMouseDown(inRightButton, false);
    return taken || (assignable != nullptr && assignable->IsLearning());
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
