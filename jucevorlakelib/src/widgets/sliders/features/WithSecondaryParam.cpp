// A second parameter on one slider: Shift or the right button drags, resets
// and reports the parameter titled "secondary" instead of the main one.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/features/FeatureSupport.h"

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Either flag alone is enough, since OnMouseEvent tests the mask for a non-zero overlap.
constexpr int kSecondaryModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier;
}

// Throws when no parameter is titled "secondary", so the other methods use mSecondaryIndex without
// testing it for a negative value.
void WithSecondaryParam::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                       const ParametersAttributes& inRecord)
{
    const int index = FindParamTitle(inRecord, "secondary");
    if (index < 0)
        KYV_THROW("(", inName, ") WithSecondaryParam requires a multiple-param with title \"", "secondary", "\" ");
    mSecondaryIndex = index;
    const SliderReading::Reader r(inNode, ioShared);
    mHideSecondaryTooltip = r.Bool("hide-secondary-tooltip", mHideSecondaryTooltip);
    mShowBothParams = r.Bool("show-both-params", mShowBothParams);
    mSecondaryColour = r.Colour("secondary-color", mSecondaryColour);
}

void WithSecondaryParam::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (!mShowBothParams || !slider.HasController())
        return;
    const int id = slider.GetParamIdFromIdx(mSecondaryIndex);
    slider.DrawValueMarker(ioGraphics, slider.GetViewValue(id), mSecondaryColour, slider.GetAssignOverlayColour(id),
                           id);
}

// Works by rewriting ioParamId to the secondary id. It returns false on each path, so it does not
// claim the event itself.
bool WithSecondaryParam::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    // An event already aimed at another parameter than the main one is left alone.
    if (!slider.HasController() || ioParamId != slider.GetMainParamId())
        return false;
    const bool modifier = (inEvent.mods.getRawFlags() & kSecondaryModifiers) != 0;
    if (inKind == ISlider::kMouseDown && modifier)
    {
        // Remembers how the drag began: releasing Shift halfway does not hand the rest of the drag
        // to the main parameter.
        mSecondaryDragged = true;
        if (!mShowBothParams)
            slider.SetCurrentParamIndex(mSecondaryIndex);
    }
    if (inKind == ISlider::kMouseUp)
    {
        // Must run before the flag is cleared below, because the test reads it. Index 0 puts the
        // shown parameter back after the switch made on mouse-down.
        if (mSecondaryDragged && !mShowBothParams)
            slider.SetCurrentParamIndex(0);
        mSecondaryDragged = false;
        // Shift released before the button: the mouse-up is the main parameter's.
        if (modifier)
            ioParamId = slider.GetParamIdFromIdx(mSecondaryIndex);
        return false;
    }
    // The mouse-down that set the flag is redirected here too. A double click does not rely on the
    // flag and tests the modifier itself.
    if (mSecondaryDragged || (modifier && inKind == ISlider::kMouseDoubleClick))
        ioParamId = slider.GetParamIdFromIdx(mSecondaryIndex);
    return false;
}

float WithSecondaryParam::GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    ISlider& slider = GetSlider();
    // With Ctrl down the feature offers no sensitivity of its own, even for the secondary
    // parameter.
    if (slider.HasController() && inParamId == slider.GetParamIdFromIdx(mSecondaryIndex) && !inEvent.mods.isCtrlDown())
        return slider.mSensitivity;
    return ISlider::kNoSensitivity;
}

void WithSecondaryParam::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    ISlider& slider = GetSlider();
    if (mHideSecondaryTooltip || !slider.HasController())
        return;
    const int id = slider.GetParamIdFromIdx(mSecondaryIndex);
    IBoundParameterController& controller = slider.GetParameterController(id);
    ParamTooltipInfo line = FeatureSupport::TooltipLine(id, controller.GetTitle(), controller.GetValueText());
    // The line stands out while the secondary parameter is the one being dragged.
    line.mHighlighted = mSecondaryDragged;
    ioEntries.push_back(std::move(line));
}

void WithSecondaryParam::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (!mShowBothParams || !slider.HasController() || inParamId != slider.GetParamIdFromIdx(mSecondaryIndex))
        return;
    const float w = slider.GetViewValue(inParamId);
    if (w == mLastSecondaryValue)
        return;
    // Needs the previous value, so it comes before the store: the area to repaint runs from the
    // old marker position to the new one.
    slider.RepaintValueRange(mLastSecondaryValue, w);
    mLastSecondaryValue = w;
}

} // namespace Vorlake::JuceVorlakeLib
