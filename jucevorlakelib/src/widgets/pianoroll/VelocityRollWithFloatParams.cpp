// The velocity lane of a float-parameter roll: its child sliders follow the
// voices' notes, and the highlighted ones move together in a group drag.
#include "widgets/pianoroll/PianoRoll.h"

#include "DeclarativeUI/AttributesTable.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A name the component does not have, or one without a setter, is passed over silently, so sliders
// need not support every attribute written here.
void WriteAttribute(SmartComponent& ioComponent, std::string_view inName, const AttributeValue& inValue)
{
    if (const AttributeAccessor* accessor = ioComponent.GetAttributes().Find(inName))
        if (accessor->mSetter)
            accessor->mSetter(ioComponent, inValue);
}
} // namespace

// The rows are fixed at 128, which makes 128 the pitch scale in UpdateSlider and leaves 0 to 127
// as valid pitches.
VelocityRollWithFloatParams::VelocityRollWithFloatParams(const std::string& inName,
                                                         IViewControllerGenerator* inGenerator,
                                                         const ParametersAttributes& inRecord, int inSteps,
                                                         int inVoices, bool inEdit)
    : PianoRollWithFloatParams(
          inName, inGenerator, inRecord, 128, inSteps, inVoices, inEdit,
          "Velocity Roll : unable to find mandatory parameter : IsRunning, "
          "PositionPointerCurrentStep, PositionPointerInStep, Pitch_Sx, Length_Sx, and Velocity_Sx"),
      ISmartComponentListener(inName)
{
}

// The sliders were given this object as their listener, so it has to withdraw before it is
// destroyed.
VelocityRollWithFloatParams::~VelocityRollWithFloatParams()
{
    for (ISlider* slider : mSliders)
        if (slider != nullptr)
            slider->RemoveListener(this);
}

// Unlike the parent's Create, no step is reloaded into the grids: the lane shows sliders, which
// UpdateAfterChildrenLoading sets from the parameters once they exist.
std::unique_ptr<SmartComponent> VelocityRollWithFloatParams::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const SliderReading::Reader r(inNode, shared);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const int steps = r.Int("steps-count", 64);
    const int voices = r.Int("max-steps-per-column", 6);
    if (steps < 0 || voices < 0)
        KYV_THROW(inName, " : steps-count and max-steps-per-column must not be negative");
    auto roll =
        std::make_unique<VelocityRollWithFloatParams>(inName, &ioBuilder, record, steps, voices, r.Bool("edit", false));
    roll->GetPianoRollAttribute(inNode, shared);
    roll->mAttr.mMaxStepsPerColumn = voices;
    FinishParameterWidget(inNode, inName, shared, record, *roll, *roll, false);
    return roll;
}

// Collects the child sliders by name, for instance "<name>_Slider_S2_I1", step by step and voice
// by voice. The index in mSliders is therefore step * mVoices + voice, which GetSlider,
// UpdateSlider and Forward rely on.
void VelocityRollWithFloatParams::UpdateAfterChildrenLoading()
{
    PianoRollWithFloatParams::UpdateAfterChildrenLoading();
    mSliders.clear();
    for (int i = 0; i < mStepCount; ++i)
        for (int j = 0; j < mVoices; ++j)
        {
            const std::string name =
                getName().toStdString() + "_Slider_S" + std::to_string(i) + "_I" + std::to_string(j);
            auto* slider = dynamic_cast<ISlider*>(FindChild(name, true));
            if (slider == nullptr)
            {
                // One missing slider fails the whole set: the listeners added so far are withdrawn
                // and the list emptied before the throw, so the destructor finds nothing left to
                // undo.
                for (ISlider* found : mSliders)
                    found->RemoveListener(this);
                mSliders.clear();
                KYV_THROW("Missing sliders");
            }
            slider->AddListener(this);
            mSliders.push_back(slider);
        }
    for (int k = 0; k < static_cast<int>(mSliders.size()); ++k)
        UpdateSlider(k);
}

// Returns null for a pair out of range, and also while the sliders have not been collected yet.
// The range test matters: with 6 voices, step 0 voice 6 would otherwise land on step 1 voice 0.
ISlider* VelocityRollWithFloatParams::GetSlider(int inStep, int inVoice) const
{
    if (inStep < 0 || inStep >= mStepCount || inVoice < 0 || inVoice >= mVoices)
        return nullptr;
    const auto k = static_cast<std::size_t>(inStep * mVoices + inVoice);
    return k < mSliders.size() ? mSliders[k] : nullptr;
}

// Gives -1 for a component that is not one of the collected sliders, which the mouse handlers take
// as a reason to ignore the event.
int VelocityRollWithFloatParams::SliderIndex(const SmartComponent* inComponent) const
{
    const auto it = std::find(mSliders.begin(), mSliders.end(), inComponent);
    return it == mSliders.end() ? -1 : static_cast<int>(it - mSliders.begin());
}

// Brings one slider in line with its voice: shown or hidden, coloured by velocity and as wide as
// the note is long.
void VelocityRollWithFloatParams::UpdateSlider(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mSliders.size()) || mVoices == 0 || mStepCount == 0)
        return;
    ISlider& slider = *mSliders[static_cast<std::size_t>(inIndex)];
    const int step = inIndex / mVoices;
    const int voice = inIndex % mVoices;
    const int pitch = IntegerValue(PitchPosition(step, voice), mRows);
    // An unused voice has normalized pitch 1, which reads as 128 and hides the slider, as does a
    // step that is off.
    if (pitch > 127 || ValueAt(StepStatePosition(step)) == 0.0f)
    {
        slider.CloseComponent();
        return;
    }
    slider.OpenComponent();
    WriteAttribute(slider, "fader-color", AttributeValue(GetNoteColour(ValueAt(VelocityPosition(step, voice)))));
    const int length = IntegerValue(LengthPosition(step, voice), 127);
    // The length code counts half steps less one, so code 3 is 2 steps; in a lane 640 wide with 64
    // steps that is 20 pixels. Only the width changes here, the height is kept.
    slider.setSize(static_cast<int>((length + 1) * 0.5 * getWidth() / mStepCount), slider.getHeight());
    slider.repaint();
}

// Slider widths are a share of the lane's width, so they are worked out again after each layout.
void VelocityRollWithFloatParams::LayoutChildren()
{
    PianoRollWithFloatParams::LayoutChildren();
    for (int k = 0; k < static_cast<int>(mSliders.size()); ++k)
        UpdateSlider(k);
}

// Reached from the inherited UpdateViewFromModel, which passes voice -1 for a step state. No grid
// column is reloaded, since the sliders take their values straight from the parameters.
void VelocityRollWithFloatParams::StepParameterChanged(int inStep, int inVoice)
{
    // A step switched on or off shows or hides its first voice's slider.
    UpdateSlider(inStep * mVoices + std::max(0, inVoice));
}

// Only the track length is written. The lane does not load notes into its grids, so the inherited
// version would find empty columns and write the steps as off.
void VelocityRollWithFloatParams::PushStateToParameters()
{
    WriteTrackLength(TrackLengthPosition());
}

// Adds a note to the group without clearing the others. A pair enters mHighlighted only if its
// slider exists, and Forward depends on that when it uses GetSlider's result unchecked.
void VelocityRollWithFloatParams::HighlightNote(int inStep, int inVoice)
{
    ISlider* slider = GetSlider(inStep, inVoice);
    if (slider == nullptr)
        return;
    WriteAttribute(*slider, "fader-border-color", AttributeValue(mAttr.mEditedNote));
    WriteAttribute(*slider, "fader-border-thickness", AttributeValue(2.0));
    // Neighbouring sliders can overlap when notes are long, so the highlighted one is raised;
    // false keeps it from taking keyboard focus.
    slider->toFront(false);
    mHighlighted.emplace_back(inStep, inVoice);
}

void VelocityRollWithFloatParams::ClearHighlights()
{
    for (const auto& [step, voice] : mHighlighted)
        if (ISlider* slider = GetSlider(step, voice))
        {
            // Thickness 0 is enough to hide the border, so its colour is left as it is.
            WriteAttribute(*slider, "fader-border-thickness", AttributeValue(0.0));
            slider->repaint();
        }
    mHighlighted.clear();
}

// Pairs add up until (-1, -1) arrives, so the sequence sent by NotifyEditedNote, a clear and then
// one pair per note, rebuilds the whole group here.
void VelocityRollWithFloatParams::SetEditedNote(int inStep, int inVoice)
{
    if (inStep == -1 && inVoice == -1)
        ClearHighlights();
    else
        HighlightNote(inStep, inVoice);
}

void VelocityRollWithFloatParams::onSmartComponentClicked(SmartComponent* inComponent,
                                                          const juce::MouseEvent& /*inEvent*/)
{
    const int k = SliderIndex(inComponent);
    if (k < 0 || mVoices == 0)
        return;
    const std::pair<int, int> note{k / mVoices, k % mVoices};
    // Clicking a slider that is already highlighted keeps the group, otherwise a group could not
    // be taken hold of for a drag.
    if (std::find(mHighlighted.begin(), mHighlighted.end(), note) != mHighlighted.end())
        return;
    mNoteChanged(-1, -1);
    mNoteChanged(note.first, note.second);
    // Done after the signals, so whatever a connected slot changed through SetEditedNote is
    // replaced by this one note and it is not listed twice.
    ClearHighlights();
    HighlightNote(note.first, note.second);
}

// Replays a mouse event from one slider on the other highlighted ones, so each moves by the same
// distance from its own starting value.
void VelocityRollWithFloatParams::Forward(int inSource, const juce::MouseEvent& inEvent, int inKind)
{
    // The replayed events can come back through OnMouseDown, OnMouseDrag and OnMouseUp; without
    // this flag they would be forwarded again without end.
    if (mForwarding || mVoices == 0)
        return;
    const std::pair<int, int> source{inSource / mVoices, inSource % mVoices};
    if (inKind == ISlider::kMouseDown)
    {
        // The marker centres are taken afresh at every press and kept for the gesture.
        mMarkerCentres.clear();
        for (const auto& [step, voice] : mHighlighted)
        {
            // The shown value is already inverted for a reversed slider, and
            // the marker is drawn there: inverting it again would press the
            // mirrored place and make the slider jump to it.
            ISlider* slider = GetSlider(step, voice);
            mMarkerCentres.push_back(slider->GetMarkerBounds(slider->GetShownValue(), 2.0f).getCentre());
        }
    }
    // The distance is measured from the press, not from the last event, so it is added to the
    // centres saved at the press and no error builds up.
    const juce::Point<float> offset = (inEvent.position - inEvent.mouseDownPosition).roundToInt().toFloat();
    mForwarding = true;
    // Stops at the shorter list, so a note highlighted after the press, which has no saved centre,
    // is not touched.
    for (std::size_t i = 0; i < mHighlighted.size() && i < mMarkerCentres.size(); ++i)
    {
        // The source slider has received the real event and would otherwise handle it twice.
        if (mHighlighted[i] == source)
            continue;
        ISlider* slider = GetSlider(mHighlighted[i].first, mHighlighted[i].second);
        const juce::Point<float> down = mMarkerCentres[i];
        // If the mouse goes from y 40 to y 30, a slider whose marker was centred at y 55 gets a
        // drag at y 45.
        const juce::Point<float> at = inKind == ISlider::kMouseDown ? down : down + offset;
        // The event names the target slider as its component and the marker's centre as the press
        // position, so the slider sees a complete gesture of its own. The last argument marks
        // drags and releases as moved.
        const juce::MouseEvent event(inEvent.source, at, inEvent.mods, inEvent.pressure, inEvent.orientation,
                                     inEvent.rotation, inEvent.tiltX, inEvent.tiltY, slider, slider, inEvent.eventTime,
                                     down, inEvent.mouseDownTime, inEvent.getNumberOfClicks(),
                                     inKind != ISlider::kMouseDown);
        if (inKind == ISlider::kMouseDown)
            slider->mouseDown(event);
        else if (inKind == ISlider::kMouseDrag)
            slider->mouseDrag(event);
        else
            slider->mouseUp(event);
    }
    mForwarding = false;
}

void VelocityRollWithFloatParams::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (const int k = SliderIndex(inComponent); k >= 0)
        Forward(k, inEvent, ISlider::kMouseDown);
}

void VelocityRollWithFloatParams::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (const int k = SliderIndex(inComponent); k >= 0)
        Forward(k, inEvent, ISlider::kMouseDrag);
}

void VelocityRollWithFloatParams::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (const int k = SliderIndex(inComponent); k >= 0)
        Forward(k, inEvent, ISlider::kMouseUp);
}

} // namespace Vorlake::JuceVorlakeLib
