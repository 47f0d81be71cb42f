#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/Slider.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<SmartComponent> DoubleSlider::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    const auto [ids, attributes, record] = ReadNode(ioBuilder, inNode, inName);
    auto slider = std::make_unique<DoubleSlider>(inName, attributes, &ioBuilder, ids);
    slider->LoadSliderImage(attributes, "double slider");
    slider->SizeToNamedImage("image");
    FinishParameterWidget(inNode, inName, ioBuilder.GetShared(), record, *slider, *slider, false);
    return slider;
}

void DoubleSlider::SelectParameter(int inIndex)
{
    // A node that binds one parameter has no second entry: the selection
    // fails with the list lookup's error line and the current entry stays
    // current, so a right or Shift drag edits the one parameter there is.
    if (inIndex < 0 || inIndex >= static_cast<int>(GetEntries().size()))
    {
        (void)GetParamIdFromIdx(inIndex);
        return;
    }
    // Only the selected entry receives the values a drag writes.
    for (int i = 0; i < static_cast<int>(GetEntries().size()); ++i)
        SetEntryActive(i, i == inIndex ? 1 : 0);
    SwitchParam(inIndex);
    mSelectedEntry = inIndex;
    IBoundParameterController* controller = Controller();
    if (controller != nullptr && controller->IsDiscrete())
    {
        mNbValues = controller->GetDiscreteValueCount();
        return;
    }
    // A press selects the parameter: an exception thrown here would escape the
    // toolkit's mouse callback and take the host down with it, so the
    // mismatch is logged and the value stays continuous.
    if (mDiscreteValueOffset != 0)
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    "The slider attribute discrete-value-offset can be used only for discrete parameters. (",
                    getName().toStdString(), ")");
    mNbValues = -1;
}

float DoubleSlider::GetDragRange(const juce::MouseEvent& inEvent)
{
    // The right button chooses the second parameter here, never a fine drag.
    if (!inEvent.mods.isCtrlDown())
    {
        mFineActive = false;
        return 250.0f;
    }
    return Slider::GetDragRange(inEvent);
}

void DoubleSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    // The press is offered once, to the parameter it edits (Slider::mouseDown
    // does it). A right press offered to the first parameter too would, while
    // MIDI learn is on, remove that parameter's controller assignment (the
    // right button unassigns); a second offer to the same parameter would
    // clear the learn target the first offer had just chosen.
    if (inEvent.mods.isRightButtonDown() || inEvent.mods.isShiftDown())
        SelectParameter(1);
    Slider::mouseDown(inEvent);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& inEvent)
{
    // The entry chosen at the press stays current through the release: the
    // modifiers are not read again here. Offering the release to the
    // controller as a press would toggle MIDI learn off again, and switching
    // to the second entry only now would close a gesture on a parameter the
    // press never opened.
    Slider::mouseUp(inEvent);
    mGlideEntry = mSelectedEntry;
    SelectParameter(0);
}

void DoubleSlider::StepResetGlide()
{
    // The automatic reset glides the parameter that was released, from its
    // own value: stepping the current entry (the first again after every
    // release) would overwrite the first parameter, which was never touched,
    // with a glide that starts from the second one's value.
    if (mGlideEntry == mSelectedEntry)
    {
        Slider::StepResetGlide();
        return;
    }
    const int current = mSelectedEntry;
    SelectParameter(mGlideEntry);
    Slider::StepResetGlide();
    SelectParameter(current);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent& /*inEvent*/)
{
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mController != nullptr)
        {
            entry.mController->BeginEdit();
            entry.mController->SetNormalizedValue(entry.mController->GetDefaultNormalizedValue(), true);
            entry.mController->EndEdit();
        }
}

} // namespace Vorlake::JuceVorlakeLib
