// A highlighted range of the slider's travel, kept in an 8-byte data
// parameter as two floats (lower end, upper end; -1, -1 = no region). While
// editing is allowed a drag moves one end and a double click creates a region.
#include "widgets/sliders/features/SliderFeatures.h"

#include "widgets/sliders/SliderReading.h"
#include "widgets/sliders/features/FeatureSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Dragging one end to within 0.05 of the other pushes the other along, so the region cannot
// collapse or turn inside out.
constexpr float kMinWidth = 0.05f;
constexpr float kDefaultWidth = 0.25f;
// Shift or the right button, either one alone, selects the lower end; without them a drag moves
// the upper end.
constexpr int kLowerEndModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::rightButtonModifier;

} // namespace

// The highlighted-region parameter is mandatory and must hold exactly two floats, since ReadRegion
// and SetRegion copy the raw bytes. Setup throws if it is absent or has another size.
void WithHighlightedRegion::SetAttributes(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                          const ParametersAttributes& inRecord)
{
    ISlider& slider = GetSlider();
    const SliderReading::Reader r(inNode, ioShared);
    mHighlightColour = r.Colour("highlight-color", mHighlightColour);
    mEditRange = r.Bool("highlight-edit-range", true);
    mDisplayExtremities = r.Bool("highlight-display-extremities", true);
    mRegionIndex = FindParamTitle(inRecord, "highlighted-region");
    if (mRegionIndex < 0)
        KYV_THROW("WithHighlightedRegion: Can't find highlighted-region parameter for component ", inName);
    const int id = slider.GetParamIdFromIdx(mRegionIndex);
    IDataParameterController* data = id >= 0 && slider.HasController() ? FeatureSupport::DataOf(slider, id) : nullptr;
    if (data == nullptr || data->GetDataSize() != 2 * sizeof(float))
        KYV_THROW(
            "WithHighlightedRegion: highlighted-region parameter must be a data of size 8. (min value & max value)",
            inName);
    // These three parameters are optional. A negative index makes IsShown answer true for
    // highlight-on, while IsSet answers false for it, so without highlight-edit the region cannot
    // be edited.
    mOnIndex = FindParamTitle(inRecord, "highlight-on");
    mEditIndex = FindParamTitle(inRecord, "highlight-edit");
    mHoverIndex = FindParamTitle(inRecord, "highlight-hover");
    slider.RegisterSignal<void(int)>("HasHighlight", &mHasHighlightSignal);
    slider.RegisterSlot<void()>("RemoveHighlight", [this] { RemoveHighlight(); });
    // The region already stored when the editor opens: the binding's first
    // update names only the main parameter, so without this read the region
    // would not be drawn while a drag still edits it, and the user's drag
    // would move nothing they can see.
    std::tie(mRegionMin, mRegionMax) = ReadRegion();
}

// Reads the stored region, not the cached ends that Paint uses. An absent controller or fewer than
// 8 bytes gives the same -1, -1 pair as an unset region, so callers need just one test.
std::pair<float, float> WithHighlightedRegion::ReadRegion()
{
    ISlider& slider = GetSlider();
    IDataParameterController* data = FeatureSupport::DataOf(slider, GetHighlightParamId());
    if (data == nullptr)
        return {-1.0f, -1.0f};
    const std::vector<std::uint8_t> bytes = data->GetData();
    if (bytes.size() < 2 * sizeof(float))
        return {-1.0f, -1.0f};
    float ends[2];
    // The byte vector is not an array of floats, so the ends are copied out instead of being read
    // through a cast pointer.
    std::memcpy(ends, bytes.data(), sizeof(ends));
    return {ends[0], ends[1]};
}

// Writes both ends as one block, so the parameter does not pass through a state with one new and
// one old end. Equal ends return early and cause neither a write nor a repaint.
void WithHighlightedRegion::SetRegion(float inMin, float inMax)
{
    if (inMin == mRegionMin && inMax == mRegionMax)
        return;
    // The cache is set before the data is written, so an update that arrives for this write finds
    // equal ends in UpdateViewFromModel and asks for no second repaint.
    mRegionMin = inMin;
    mRegionMax = inMax;
    ISlider& slider = GetSlider();
    if (IDataParameterController* data = FeatureSupport::DataOf(slider, GetHighlightParamId()))
    {
        const float ends[2] = {inMin, inMax};
        data->SetData(ends, sizeof(ends), true);
    }
    slider.repaint();
}

// Two readings of a parameter: with inNonZero a value of 0.25 counts as set, without it the value
// must exceed 0.5, so exactly 0.5 is off. A negative index or id is off in both.
bool WithHighlightedRegion::IsSet(int inIndex, bool inNonZero)
{
    if (inIndex < 0)
        return false;
    ISlider& slider = GetSlider();
    const int id = slider.GetParamIdFromIdx(inIndex);
    if (id < 0)
        return false;
    const float value = slider.GetParameterController(id).GetNormalizedValue();
    return inNonZero ? value != 0.0f : value > 0.5f;
}

bool WithHighlightedRegion::IsShown()
{
    return mOnIndex < 0 || IsSet(mOnIndex, false) || IsSet(mHoverIndex, false);
}

bool WithHighlightedRegion::IsEditable()
{
    return IsShown() && IsSet(mEditIndex, false);
}

// Sends HasHighlight only when the answer changes, using mHasHighlight as the last value sent. It
// reads the stored region, so it has to run after a write, as in RemoveHighlight.
void WithHighlightedRegion::UpdateHasHighlight()
{
    const auto [lo, hi] = ReadRegion();
    const bool has = (IsEditable() || IsSet(mHoverIndex, true)) && (lo != -1.0f || hi != -1.0f);
    if (has == mHasHighlight)
        return;
    mHasHighlight = has;
    mHasHighlightSignal(has ? 1 : 0);
}

int WithHighlightedRegion::GetHighlightParamId() const
{
    return mRegionIndex < 0 ? -1 : GetSlider().GetParamIdFromIdx(mRegionIndex);
}

void WithHighlightedRegion::AddDefaultHighlight()
{
    ISlider& slider = GetSlider();
    const auto [lo, hi] = ReadRegion();
    if (lo != -1.0f || hi != -1.0f || !slider.HasController())
        return;
    const float v = slider.GetViewValue(slider.GetMainParamId());
    const float upper = std::min(v + kDefaultWidth, 1.0f);
    SetRegion(upper == 1.0f ? std::min(v, 1.0f - kMinWidth) : v, upper);
}

void WithHighlightedRegion::RemoveHighlight()
{
    SetRegion(-1.0f, -1.0f);
    UpdateHasHighlight();
}

void WithHighlightedRegion::UpdateViewFromModel(int inParamId)
{
    ISlider& slider = GetSlider();
    if (mRegionIndex < 0 || !slider.HasController())
        return;
    if (inParamId == GetHighlightParamId())
    {
        const auto [lo, hi] = ReadRegion();
        if (lo != mRegionMin || hi != mRegionMax)
        {
            mRegionMin = lo;
            mRegionMax = hi;
            slider.repaint();
        }
        // Stays outside the comparison above: after SetRegion the cache already matches the data,
        // yet the signal may still have to change.
        UpdateHasHighlight();
        return;
    }
    // These parameters decide whether the region is drawn, how, and whether it counts as present,
    // so a change to one needs both a repaint and a fresh signal check.
    for (const int index : {mOnIndex, mHoverIndex, mEditIndex})
        if (index >= 0 && inParamId == slider.GetParamIdFromIdx(index))
        {
            slider.repaint();
            UpdateHasHighlight();
            return;
        }
}

bool WithHighlightedRegion::OnMouseEvent(int inKind, const juce::MouseEvent& inEvent, int& ioParamId)
{
    ISlider& slider = GetSlider();
    if (mRegionIndex < 0 || !slider.HasController() || !mEditRange || !IsEditable() ||
        ioParamId != slider.GetShownParamId())
        return false;
    auto [lo, hi] = ReadRegion();
    // With neither end set there is nothing to move, so the event is left unhandled before its
    // kind is looked at.
    if (lo == -1.0f && hi == -1.0f)
        return false;
    const int region = GetHighlightParamId();
    // The modifiers are read anew on each event, so pressing or releasing shift during a drag
    // switches the end being moved.
    const bool lower = (inEvent.mods.getRawFlags() & kLowerEndModifiers) != 0;
    switch (inKind)
    {
        case ISlider::kMouseDown:
            slider.StartDrag(inEvent, region, lower ? lo : hi);
            mEditingMin = lower;
            return true;
        case ISlider::kMouseDrag:
        case ISlider::kMouseWheelDrag:
        {
            // When the end has changed since the last event, the drag must restart from the other
            // end's value instead of carrying on from the old one.
            const bool restart = mEditingMin != lower;
            const float v = slider.MouseDrag(inEvent, region, lower ? lo : hi, 0.004f, false, restart);
            if (lower)
            {
                lo = v;
                // The lower end pushes the upper: with an upper end of 0.52, dragging the lower to
                // 0.5 moves the upper to 0.55. At the top both are pinned, so 0.97 gives 0.95 to
                // 1.
                if (lo > hi - kMinWidth)
                {
                    hi = std::min(lo + kMinWidth, 1.0f);
                    if (hi == 1.0f)
                        lo = 1.0f - kMinWidth;
                }
            }
            else
            {
                hi = v;
                // The mirror case: with a lower end of 0.28, dragging the upper to 0.3 moves the
                // lower to 0.25. At the bottom, 0.02 gives 0 to 0.05.
                if (lo > hi - kMinWidth)
                {
                    lo = std::max(hi - kMinWidth, 0.0f);
                    if (lo == 0.0f)
                        hi = kMinWidth;
                }
            }
            SetRegion(lo, hi);
            mEditingMin = lower;
            return true;
        }
        case ISlider::kMouseDoubleClick:
        {
            const float v = slider.GetViewValue(slider.GetMainParamId());
            const float upper = std::min(v + kDefaultWidth, 1.0f);
            SetRegion(upper == 1.0f ? 1.0f - kMinWidth : v, upper);
            return true;
        }
        default:
            // Other event kinds are not consumed here, but ioParamId now names the region
            // parameter for whatever handles them next.
            ioParamId = region;
            return false;
    }
}

// Draws from the cached ends, which SetAttributes, SetRegion and UpdateViewFromModel keep in step
// with the data. The end marks need both editing and highlight-display-extremities.
void WithHighlightedRegion::Paint(juce::Graphics& ioGraphics)
{
    ISlider& slider = GetSlider();
    if (mRegionIndex < 0 || !slider.HasController() || !IsShown() || (mRegionMin == -1.0f && mRegionMax == -1.0f))
        return;
    slider.DrawHighlightedRegion(ioGraphics, mRegionMin, mRegionMax, mHighlightColour,
                                 juce::Colour(SmartComponent::kUnsetColour),
                                 {IsEditable() && mDisplayExtremities, IsSet(mHoverIndex, true)});
}

} // namespace Vorlake::JuceVorlakeLib
