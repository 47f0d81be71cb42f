// An on/off switch at one end of a slider's travel: pushing past the end by
// more than the switch sensitivity turns the "Switch" parameter on, hides the
// view and draws the switch image; pulling back turns it off again.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/features/FeatureSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

void WithSwitch::LoadSwitchImage(const std::string& inName, const std::string& inText, const std::string& inWritten)
{
    // The error names the text as the author wrote it (a constant's name),
    // which is what they can find in their file.
    if (!GetSlider().LoadNamedImage("switch-img", inText))
        KYV_THROW("Can't find switch image ", inWritten.empty() ? inText : inWritten, " for component ", inName);
    // Reached only once the image has loaded, so a failed load leaves the earlier name in place.
    mSwitchImage = inText;
}

void WithSwitch::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                               const ParametersAttributes& inRecord)
{
    const SliderReading::Reader r(inNode, ioShared);
    if (const auto image = r.Text("switch-img"))
    {
        // Looks up the attribute as written, for the error text alone. When it is not found, the
        // empty string makes LoadSwitchImage name the resolved text instead.
        const XmlAttribute* written = XMLUtils::GetAttribute("switch-img", r.mNode, r.mStyle);
        LoadSwitchImage(inName, *image, written != nullptr ? std::string(XmlValue(written)) : std::string());
    }
    const bool onMin = r.Has("switch-on-min");
    const bool onMax = r.Has("switch-on-max");
    if (onMin && onMax)
        KYV_THROW("Can't have both switch-on-min & switch-on-max in Switch Slider ", inName);
    // Both attributes feed one flag. A switch-on-max of true gives mSwitchOnMin false, and a
    // switch-on-max of false puts the switch at the minimum end.
    if (onMin)
        mSwitchOnMin = r.Bool("switch-on-min", true);
    if (onMax)
        mSwitchOnMin = !r.Bool("switch-on-max", false);
    mOnState = r.Float("switch-on-state", 1.0f);
    // The off state is the opposite end: an on state of 1 gives 0, and another on state, such as
    // 0, gives 1.
    mOffState = mOnState != 1.0f ? 1.0f : 0.0f;
    mSwitchSensitivity = r.Float("switch-sensitivity", 0.15f);
    mSwitchIndex = FindParamTitle(inRecord, "Switch");
    if (mSwitchIndex < 0)
        KYV_THROW("Can't find switch parameter for component ", inName);
    mTooltipOn = r.Text("tooltip-on", mTooltipOn);
    mTooltipOff = r.Text("tooltip-off", mTooltipOff);
}

void WithSwitch::EndGesture()
{
    // Clearing the flag while reading it pairs one EndEdit with the BeginEdit of the mouse-down,
    // however often this is called.
    if (std::exchange(mGestureOpen, false))
        GetSlider().GetParameterController(SwitchId()).EndEdit();
}

// Callers check mSwitchIndex and the controller first; nothing is tested here.
int WithSwitch::SwitchId() const
{
    return GetSlider().GetParamIdFromIdx(mSwitchIndex);
}

// Taking the current mouse position as the new reference makes the next push or pull start from
// zero, so the switch does not flip back on the distance already travelled.
void WithSwitch::Turn(bool inOn, float inAxisPosition)
{
    ISlider& slider = GetSlider();
    mLastPosition = inAxisPosition;
    mSwitchOn = inOn;
    const int id = SwitchId();
    slider.SnapToPrecision(inOn ? mOnState : mOffState, id, slider.GetMapperFor(id), false);
    slider.mDisplayMode = inOn ? 1 : 0;
}

bool WithSwitch::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    // Events already aimed at the switch parameter itself are not interpreted as slider travel.
    if (mSwitchIndex < 0 || !slider.HasController() || ioParamId == SwitchId())
        return false;
    const int switchId = SwitchId();
    const float axis = slider.AxisScreenPosition(inEvent);
    // The view value at which the slider is pinned on the switch's side.
    const float end = mSwitchOnMin ? 0.0f : 1.0f;
    switch (inKind)
    {
        case ISlider::kMouseDown:
            mLastPosition = axis;
            // A second mouse-down without a mouse-up in between does not open a second edit.
            if (!std::exchange(mGestureOpen, true))
                slider.GetParameterController(switchId).BeginEdit();
            return false;
        case ISlider::kMouseUp:
            // Held back for a learn click, which edits nothing: the switch
            // would otherwise show off over a parameter still on.
            if (slider.IsStillClick(inEvent) && !slider.IsLearnProbe())
            {
                // A click without movement turns the switch off, whichever state it was in.
                mSwitchOn = false;
                slider.SnapToPrecision(mOffState, switchId, slider.GetMapperFor(switchId), false);
                slider.mDisplayMode = 0;
            }
            // Comes after the write above, so that the change still falls inside the edit opened
            // on mouse-down.
            EndGesture();
            return false;
        case ISlider::kMouseDrag:
        {
            // Screen y grows downwards, so the vertical difference is turned round to make an
            // upward drag positive.
            const float offset = slider.IsHorizontal() ? axis - mLastPosition : mLastPosition - axis;
            const float v = slider.GetViewValue(ioParamId);
            // While the switch is on, the reference stays where Turn left it, so this step is the
            // whole pull so far. With the switch at the maximum and a sensitivity of 0.15, a step
            // of -0.2 turns it off and -0.1 does not.
            const float step = slider.GetEffectiveSensitivity(inEvent, ioParamId) * offset;
            if (!mSwitchOn)
            {
                const float t = std::clamp(slider.ComputeNewValue(v, step, ioParamId).mValue, 0.0f, 1.0f);
                // The push counts only when the value was at the end and stays there. With the
                // switch at the maximum and a sensitivity of 0.15, a step of 0.1 from 1 is clamped
                // to 1 and does nothing yet; once the mouse has gone on to a step of 0.2, the
                // switch turns on.
                if (t != end || v != end)
                    slider.SnapToPrecision(t, ioParamId, slider.GetMapperFor(ioParamId), false);
                else if (std::fabs(step) > mSwitchSensitivity)
                    Turn(true, axis);
                // The reference follows the mouse while the value moves and stays
                // put while it is pinned at the end, so the push accumulates.
                if (t != v)
                    mLastPosition = axis;
            }
            else if ((mSwitchOnMin ? step : -step) > mSwitchSensitivity)
                Turn(false, axis);
            slider.repaint();
            // The value has been written here, so the drag is claimed.
            return true;
        }
        case ISlider::kMouseWheelDrag:
        {
            const float v = slider.GetViewValue(ioParamId);
            const float offset = slider.MouseOffset(inEvent);
            if (!mSwitchOn)
            {
                // The wheel needs no threshold: one event pushing outwards from the exact end
                // value turns the switch on.
                if ((mSwitchOnMin && v == 0.0f && offset <= 0.0f) || (!mSwitchOnMin && v == 1.0f && offset > 0.0f))
                {
                    Turn(true, axis);
                    return true;
                }
            }
            else if (v != end)
            {
                // The wheel turns the switch off once the slider's value has left the end.
                Turn(false, axis);
                return true;
            }
            return false;
        }
        // Turns the switch off but returns false, so the double click is not claimed.
        case ISlider::kMouseDoubleClick:
            if (mSwitchOn)
            {
                mSwitchOn = false;
                slider.SnapToPrecision(mOffState, switchId, slider.GetMapperFor(switchId), false);
            }
            return false;
        default:
            return false;
    }
}

void WithSwitch::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (mSwitchIndex < 0 || !slider.HasController() || inParamId != SwitchId())
        return;
    // The model decides the state, by exact comparison: a value merely close to mOnState counts as
    // off.
    mSwitchOn = slider.GetViewValue(inParamId) == mOnState;
    const float end = mSwitchOnMin ? 0.0f : 1.0f;
    const int shown = slider.GetShownParamId();
    // A switch turned on from outside, by a preset for instance, pulls the shown parameter to the
    // end, keeping the rule that the switch is on only there. The test avoids writing a value that
    // is already right.
    if (mSwitchOn && slider.GetViewValue(shown) != end)
        slider.SnapToPrecision(end, shown, slider.GetMapperFor(shown), false);
    slider.mDisplayMode = mSwitchOn ? 1 : 0;
    slider.repaint();
}

void WithSwitch::Paint(juce::Graphics& ioGraphics)
{
    if (!mSwitchOn)
        return;
    ISlider& slider = GetSlider();
    // Found under the name LoadSwitchImage loaded it with, then stretched over the whole slider.
    const juce::Image image = slider.FindNamedImage("switch-img");
    if (image.isValid())
        ioGraphics.drawImage(image, 0, 0, slider.getWidth(), slider.getHeight(), 0, 0, image.getWidth(),
                             image.getHeight());
}

void WithSwitch::GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries)
{
    ISlider& slider = GetSlider();
    if ((mTooltipOn.empty() && mTooltipOff.empty()) || mSwitchIndex < 0 || !slider.HasController())
        return;
    const int id = SwitchId();
    // The value as the view shows it: a reversed slider's switch reads 1 - value.
    const bool on = slider.GetViewValue(id) != 0.0f;
    const std::string& text = on ? mTooltipOn : mTooltipOff;
    // With a text for one state only, the other state keeps the entries already collected.
    if (text.empty())
        return;
    // The switch text replaces the last entry instead of adding a line. The test is needed because
    // pop_back on an empty vector is undefined.
    if (!ioEntries.empty())
        ioEntries.pop_back();
    ioEntries.push_back(FeatureSupport::TooltipLine(id, slider.GetDisplayName(id), text));
}

} // namespace Vorlake::JuceVorlakeLib
