// Features that change the value a slider sets: equal plain-value steps, the
// sum of a base and an offset parameter, and a reset value of its own.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Discretization ------------------------------------------------------------------------------

void WithDiscretization::SetAttributes(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                                       const ParametersAttributes& /*inRecord*/)
{
    const SliderReading::Reader r(inNode, ioShared);
    mSteps = r.Int("steps", -1);
    if (r.Has("apply-discretization-only-on"))
        mApplyOnlyOn =
            ISlider::ReadMouseModifiers("apply-discretization-only-on", r.mNode, r.mStyle, mApplyOnlyOn, ioShared);
    GetSlider().RegisterSlot<void(int)>("SetNbDiscretizationSteps", [this](int inSteps) { mSteps = inSteps; });
}

SliderNewValue WithDiscretization::ComputeNewValue(float inValue, float inDelta, int /*inParamId*/)
{
    if (mApplyOnlyOn != 0 && (juce::ModifierKeys::getCurrentModifiers().getRawFlags() & mApplyOnlyOn) == 0)
        return {};
    if (inDelta == 0.0f)
        return {inValue, false};
    if (mSteps < 2)
        return {};
    ISlider& slider = GetSlider();
    // Equal steps of the first parameter's own plain value, whatever mapping
    // the node gave.
    const PotardMapper mapper = slider.GetParameterMapper(slider.GetMainParamId());
    const float hi = mapper.ToValue(1.0f);
    const float lo = mapper.ToValue(0.0f);
    const float step = (hi - lo) / static_cast<float>(mSteps - 1);
    // An empty plain range, or one whose ends are not finite, makes no grid:
    // the snapped value (a multiple of 0 times 1 / 0) is not a number, which
    // would be written to the parameter. Not handled then.
    if (step == 0.0f || !std::isfinite(step))
        return {};
    const float p = mapper.ToValue(inValue + inDelta);
    const float reciprocal = 1.0f / step;
    const float q = std::round(p * reciprocal) * step;
    const float value = mapper.ToNormalized(q);
    // Both sides normalised: a drag restarts only when it lands on another step.
    return {value, value != inValue};
}

// -- Parameter sum -------------------------------------------------------------------------------

void WithParamSum::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                 const ParametersAttributes& inRecord)
{
    mBaseIndex = FindParamTitle(inRecord, "sum-base");
    mOffsetIndex = FindParamTitle(inRecord, "sum-offset");
    if (mBaseIndex < 0 || mOffsetIndex < 0)
        KYV_THROW("(", inName, ") WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\"");
    mResultIndex = std::max(FindParamTitle(inRecord, "sum-result"), 0);
    const SliderReading::Reader r(inNode, ioShared);
    mMappedValues = r.Bool("sum-mapped-values", mMappedValues);
    const std::string type = r.Text("sum-offset-type", std::string());
    if (type == "positive")
        mOffsetType = 0;
    else if (type == "negative")
        mOffsetType = 1;
    else if (type == "bipolar")
        mOffsetType = 2;
    else if (!type.empty())
        KYV_THROW("(", inName, ") WithParamSum invalid offset type ", type);
}

void WithParamSum::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (mWritingResult || mWritingOffset || !slider.HasController() || mBaseIndex < 0 || mOffsetIndex < 0)
        return;
    const int baseId = slider.GetParamIdFromIdx(mBaseIndex);
    const int offsetId = slider.GetParamIdFromIdx(mOffsetIndex);
    const int resultId = slider.GetParamIdFromIdx(mResultIndex);
    if (baseId < 0 || offsetId < 0 || resultId < 0)
        return;
    // Mapped sums add plain values, each parameter through its own mapping.
    const auto plain = [&](int inId) { return slider.GetParameterMapper(inId).ToValue(slider.GetViewValue(inId)); };
    const float base = mMappedValues ? plain(baseId) : slider.GetViewValue(baseId);
    const auto write = [&](bool& ioFlag, int inId, float inValue) {
        if (inValue == slider.GetViewValue(inId))
            return;
        ioFlag = true;
        slider.SnapToPrecision(std::clamp(inValue, 0.0f, 1.0f), inId, slider.GetMapperFor(inId), false);
        ioFlag = false;
    };
    if (inParamId == offsetId)
    {
        const float o = slider.GetViewValue(offsetId);
        float u = o;
        if (mMappedValues)
            u = plain(offsetId);
        else if (mOffsetType == 1)
            u = -o;
        else if (mOffsetType == 2)
            u = 2.0f * o - 1.0f;
        const float sum = base + u;
        const float r = mMappedValues ? slider.GetParameterMapper(resultId).ToNormalized(sum) : sum;
        write(mWritingResult, resultId, r);
    }
    // While the plug-in applies a change of its own (a preset) the three
    // arrive in any order: the stored offset stands.
    else if ((inParamId == baseId || inParamId == resultId) &&
             !slider.GetParameterController(slider.GetMainParamId()).IsBusy())
    {
        const float w = (mMappedValues ? plain(resultId) : slider.GetViewValue(resultId)) - base;
        float o = w;
        if (mMappedValues)
            o = slider.GetParameterMapper(offsetId).ToNormalized(w);
        else if (mOffsetType == 1)
            o = -w; // the inverse of the forward -u, so the offset survives a round trip
        else if (mOffsetType == 2)
            o = (w + 1.0f) / 2.0f;
        write(mWritingOffset, offsetId, o);
    }
}

// -- Custom reset value --------------------------------------------------------------------------

void WithCustomResetValue::SetAttributes(const XmlNode& inNode, const std::string& /*inName*/, SShared& ioShared,
                                         const ParametersAttributes& /*inRecord*/)
{
    mCustomResetValue = SliderReading::Reader(inNode, ioShared).Float("custom-reset-value", 0.5f);
    GetSlider().RegisterSlot<void(int)>("UseCustomReset", [this](int inUse) { mCustomResetEnabled = inUse > 0; });
}

bool WithCustomResetValue::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    if (inKind != ISlider::kMouseDoubleClick || !mCustomResetEnabled || inEvent.mods.isCtrlDown() ||
        !slider.AcceptsReset(ioParamId))
        return false;
    slider.SnapToPrecision(mCustomResetValue, ioParamId, slider.GetMapperFor(ioParamId), false);
    return true;
}

// -- Mapped sensitivity --------------------------------------------------------------------------

void WithMappedSensitivity::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                          const ParametersAttributes& /*inRecord*/)
{
    const SliderReading::Reader r(inNode, ioShared);
    const float min = r.Float("min-sensitivity", 0.004f);
    if (!(min > 0.0f))
        KYV_THROW("(", inName, ") WithMappedSensitivity: Invalid min sensitivity");
    const float max = r.Float("max-sensitivity", 0.004f);
    if (!(max > 0.0f))
        KYV_THROW("(", inName, ") WithMappedSensitivity: Invalid max sensitivity");
    mSensitivityMapping = PotardMapper::FromName(r.Text("sensitivity-mapping", std::string("linear")), min, max);
    mBipolarSensitivity = r.Bool("bipolar-sensitivity", false);
}

float WithMappedSensitivity::GetDragSensitivity(const juce::MouseEvent& inEvent, int inParamId)
{
    ISlider& slider = GetSlider();
    // Without a bound controller there is no value to read: GetViewValue
    // would throw out of the mouse handler and end the host. The slider's own
    // sensitivity serves that drag.
    if (!slider.HasController())
        return ISlider::kNoSensitivity;
    float v = slider.GetViewValue(inParamId);
    if (mBipolarSensitivity && slider.AcceptsReset(inParamId))
    {
        const float c = slider.GetParamDefaultValue(inParamId);
        // A default at either end gives 0 there, not 0 / 0: a NaN sensitivity
        // would make every drag step, and the value written, not a number.
        if (c <= v)
            v = c < 1.0f ? (v - c) / (1.0f - c) : 0.0f;
        else
            v = c > 0.0f ? (c - v) / c : 0.0f;
    }
    const float s = mSensitivityMapping.ToValue(std::clamp(v, 0.0f, 1.0f));
    const bool fine = (inEvent.mods.getRawFlags() &
                       (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier)) != 0;
    return fine ? s * 0.0625f : s;
}

// -- Parameter constrainer -----------------------------------------------------------------------

void WithParamConstrainer::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                         const ParametersAttributes& inRecord)
{
    mUpperIndex = FindParamTitle(inRecord, "constrain-upper");
    mLowerIndex = FindParamTitle(inRecord, "constrain-lower");
    if (mUpperIndex < 0 && mLowerIndex < 0)
        KYV_THROW("(", inName,
                  ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
                  "\"constrain-lower\"");
    const SliderReading::Reader r(inNode, ioShared);
    mUpperMargin = r.Float("constrain-upper-margin", 0.0f);
    mLowerMargin = r.Float("constrain-lower-margin", 0.0f);
}

void WithParamConstrainer::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    // Without a bound controller the bounds cannot be read: GetViewValue would
    // throw out of the parameter notification and end the host.
    if (!slider.HasController())
        return;
    if (mUpperIndex >= 0 && inParamId == slider.GetParamIdFromIdx(mUpperIndex))
        mUpperBound = slider.GetViewValue(inParamId) - mUpperMargin;
    else if (mLowerIndex >= 0 && inParamId == slider.GetParamIdFromIdx(mLowerIndex))
        mLowerBound = slider.GetViewValue(inParamId) + mLowerMargin;
}

SliderNewValue WithParamConstrainer::ComputeNewValue(float inValue, float inDelta, int inParamId)
{
    ISlider& slider = GetSlider();
    if ((mUpperIndex >= 0 && inParamId == slider.GetParamIdFromIdx(mUpperIndex)) ||
        (mLowerIndex >= 0 && inParamId == slider.GetParamIdFromIdx(mLowerIndex)))
        return {};
    // The upper limit first: when the bounds cross, the lower one wins.
    return {std::max(std::min(inValue + inDelta, mUpperBound), mLowerBound), false};
}

// -- Mouse notifications -------------------------------------------------------------------------

void WithNotifyOnMouseUp::SetAttributes(const XmlNode& /*inNode*/, const std::string& inName, SShared& /*ioShared*/,
                                        const ParametersAttributes& inRecord)
{
    mSecondaryIndex = FindParamTitle(inRecord, "secondary");
    if (mSecondaryIndex < 0)
        KYV_THROW("(", inName, ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

bool WithNotifyOnMouseUp::OnMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, int& ioParamId)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController() || (inKind != ISlider::kMouseUp && inKind != ISlider::kMouseDoubleClick))
        return false;
    const int secondary = slider.GetParamIdFromIdx(mSecondaryIndex);
    if (inKind == ISlider::kMouseUp)
    {
        slider.SnapToPrecision(slider.GetViewValue(ioParamId), secondary, slider.GetMapperFor(secondary), false);
        slider.GetParameterController(ioParamId).EndEdit();
        return true;
    }
    const float def = slider.GetParamDefaultValue(ioParamId);
    slider.SnapToPrecision(slider.mReverse ? 1.0f - def : def, secondary, slider.GetMapperFor(secondary), false);
    return false;
}

void WithMouseDownParam::SetAttributes(const XmlNode& /*inNode*/, const std::string& inName, SShared& /*ioShared*/,
                                       const ParametersAttributes& inRecord)
{
    mMouseDownIndex = FindParamTitle(inRecord, "mouse-down-param");
    if (mMouseDownIndex < 0)
        KYV_THROW("(", inName, ") WithMouseDownParam requires a multiple-param with title \"mouse-down-param\"");
}

bool WithMouseDownParam::OnMouseEvent(int inKind, const juce::MouseEvent& /*inEvent*/, int& /*ioParamId*/)
{
    ISlider& slider = GetSlider();
    if (!slider.HasController() || (inKind != ISlider::kMouseDown && inKind != ISlider::kMouseUp))
        return false;
    slider.SetViewValue(inKind == ISlider::kMouseDown ? 1.0f : 0.0f, slider.GetParamIdFromIdx(mMouseDownIndex));
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
