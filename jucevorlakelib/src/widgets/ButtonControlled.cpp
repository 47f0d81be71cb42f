/*
 * Implements two parameter-bound buttons, one that switches between an on and an off value and one
 * that walks through the items of a discrete parameter, and fills the widget factory with creators
 * for these and many other widgets. A press is first offered to MIDI learn; if it is not taken, it
 * leads to a parameter write inside an edit gesture, and a signal then passes the value on.
 * Readings from the model go the other way, through UpdateViewFromModel, which sets the look with
 * the base class method so that nothing is written back.
 */
#include "Preset/PresetWidgets.h"
#include "PresetBrowser/PresetsResultList.h"
#include "PresetBrowser/SmartFilledBank.h"
#include "PresetBrowser/SmartSearchBar.h"
#include "UserPresets/UserPresetsWidgets.h"
#include "actions/Dialogs.h"
#include "actions/Layout.h"
#include "actions/ParamBehaviourActions.h"
#include "actions/SlidingTabbedGroup.h"
#include "actions/VoiceConstraints.h"
#include "debug/DebugWindow.h"
#include "dialogs/PopupWidgets.h"
#include "widgets/Button.h"
#include "widgets/Combobox.h"
#include "widgets/FreePianoRoll.h"
#include "widgets/Joystick.h"
#include "widgets/LocalPresetComboboxBrowser.h"
#include "widgets/ParamEQEditor.h"
#include "widgets/SampleWidgets.h"
#include "widgets/SignalDisplayWidgets.h"
#include "widgets/Slider.h"
#include "widgets/TextBox.h"
#include "widgets/VoiceModulator.h"
#include "widgets/buttons/IButton.h"
#include "widgets/containers/ContainerWidgets.h"
#include "widgets/curveeditor/CurveEditor.h"
#include "widgets/curves/VelocityCurveEditor.h"
#include "widgets/curveviews/CurveViewWidgets.h"
#include "widgets/display/DisplayWidgets.h"
#include "widgets/envelopes/EnvelopeWidgets.h"
#include "widgets/glimage/GLAnimatedImage.h"
#include "widgets/keyboards/KeyboardBases.h"
#include "widgets/lists/DynaList.h"
#include "widgets/midilearn/MidiAssignmentResultList.h"
#include "widgets/modulation/ModulationDrag.h"
#include "widgets/pads/PadWidgets.h"
#include "widgets/pianoroll/PianoRoll.h"
#include "widgets/routing/CableManager.h"
#include "widgets/samples/SamplePanels.h"
#include "widgets/scales/Scales.h"
#include "widgets/sequencer/StepSequencer.h"
#include "widgets/sliders/Sliders.h"
#include "widgets/small/SmallWidgets.h"
#include "widgets/trancegate/TranceGateSequencerEditor.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"
#include "basictools/DiscreteValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
float CurrentValue(IBoundParameterController& inController)
{
    // Clamping keeps the comparisons and item lookups that use this value within 0 to 1: a reading
    // of 1.02 counts as 1.
    return std::clamp(inController.GetNormalizedValue(), 0.0f, 1.0f);
}

// A decimal integer at the start of the text: blanks skipped, the rest ignored.
int LeadingInt(const std::string& inText)
{
    // Parsing stops at the first character that does not belong to the number, so "250ms" gives
    // 250. Text without a leading number throws std::invalid_argument, and a number too large for
    // an int throws std::out_of_range.
    return std::stoi(inText);
}

// The learn overlay of a parameter button: the state image's shape tinted, or
// the whole button when it shows no picture.
void PaintLearnOverlay(Button& ioButton, IViewControlled& ioView, juce::Graphics& ioGraphics,
                       const juce::Image& inImage)
{
    // HasController is tested first, so an unbound button ends up with a null assignable and gets
    // no overlay.
    const MidiAssignable* assignable = ioView.HasController() ? ioView.GetMidiAssignable() : nullptr;
    // This call must come before the drawing below, which fills with whatever colour the graphics
    // context holds by then. A false result means there is nothing to show.
    if (assignable == nullptr || !assignable->PaintAssignOverlay(ioGraphics))
        return;
    const auto area = ioButton.getLocalBounds().toFloat();
    // The last argument of drawImage makes the picture's alpha a mask for the current brush, so
    // transparent parts of the image stay untinted.
    if (!inImage.isValid() || VorlakeImageManager::IsImageEmpty(inImage))
        ioGraphics.fillRect(area);
    else
        ioGraphics.drawImage(inImage, area, juce::RectanglePlacement::stretchToFit, true);
}
} // namespace

// -- ButtonControlled ----------------------------------------------------------------------------

class ButtonControlled::FadeTimer : public juce::Timer
{
public:
    explicit FadeTimer(ButtonControlled& ioOwner) : mOwner(ioOwner) {}
    // JUCE runs timer callbacks on the message thread, the same one that delivers the mouse
    // events.
    void timerCallback() override { mOwner.StepFade(); }

private:
    // A plain reference is enough: the owner holds this timer in a unique_ptr and therefore
    // outlives it.
    ButtonControlled& mOwner;
};

// Wraps the single id in a one-element list, so both ways of construction share the set-up of the
// other constructor.
ButtonControlled::ButtonControlled(const std::string& inName, bool inIsToggle, IViewControllerGenerator* inGenerator,
                                   int inParamId)
    : ButtonControlled(inName, inIsToggle, inGenerator, std::vector<int>{inParamId})
{
}

ButtonControlled::ButtonControlled(const std::string& inName, bool inIsToggle, IViewControllerGenerator* inGenerator,
                                   const std::vector<int>& inParamIds)
    : Button(inName, inIsToggle), IViewControlled(inGenerator, inParamIds, this),
      mFadeTimer(std::make_unique<FadeTimer>(*this))
{
    RegisterNamedSlots(*this);
    // Two signals with different sources: this one reports a change read from the model, the next
    // one a value sent by the button, along with the parameter id.
    RegisterSignal<void(double)>("ParameterValueChanged", &mValueChanged);
    RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
}

ButtonControlled::~ButtonControlled()
{
    // Stops the callbacks before the members go away, since StepFade works on this object.
    mFadeTimer->stopTimer();
}

bool ButtonControlled::IsFading() const
{
    // The timer itself is the flag, with no separate field to keep in step. StepFade stops the
    // timer on entry, so this reads false inside a step until the timer is started again.
    return mFadeTimer->isTimerRunning();
}

// Performs one step of the fade and arms the timer for the next. With mResetMs at 200 there are 20
// steps: the first sets an opacity of 19/20 = 0.95, and the one entered with mStepsLeft at 10
// gives 9/20 = 0.45, the first below one half.
void ButtonControlled::StepFade()
{
    // JUCE timers repeat by themselves; stopping here turns each tick into a single shot, so every
    // step can choose its own delay.
    mFadeTimer->stopTimer();
    // Must be the same formula as in UpdateViewFromModel, which sets mStepsLeft from it; otherwise
    // the opacity would not start near mFadeStart.
    const int total = static_cast<int>(std::ceil(static_cast<double>(mResetMs) * 0.1));
    const int s = mStepsLeft;
    if (total <= 0 || s <= 0)
        return;
    const float opacity = static_cast<float>(s - 1) * mFadeStart / static_cast<float>(total);
    setAlpha(opacity);
    if (s > 1)
    {
        mStepsLeft = s - 1;
        // The delay is kept between 1 and 10 ms. With mResetMs at 25 there are 3 steps: the first
        // computes 25 - 30 = -5 and waits 1 ms, the second computes 25 - 20 = 5 and waits 5 ms.
        mFadeTimer->startTimer(std::max(1, std::min(mResetMs - 10 * s, 10)));
    }
    else
        mStepsLeft = 0;
    // Half faded, the button shows off again at full opacity.
    if (opacity < 0.5f)
    {
        // The base class method is named explicitly because the one of this class would also send
        // the off value to the parameter. Steps still to come end in this branch too, so the
        // opacity they set is put back to full at once.
        Button::SetToggleState(false);
        setAlpha(1.0f);
    }
}

// Turns an item index from the XML into the normalised value kept in mStateOnValue or
// mStateOffValue. It needs a bound, discrete parameter and throws if the parameter is not discrete
// or the index is outside 0 to count - 1; with 4 items, 3 is accepted and 4 is refused.
float ButtonControlled::ReadDiscreteStateValue(const XmlNode& inNode, const XmlNode* inStyle, SShared& ioShared,
                                               bool inOn)
{
    const std::string name = getName().toStdString();
    const char* attribute = inOn ? "state-on-discrete-value" : "state-off-discrete-value";
    const XmlAttribute* found = XMLUtils::GetAttribute(attribute, &inNode, inStyle);
    // The cast drops the fraction, so an expression worth 2.7 selects item 2.
    const int index = static_cast<int>(XMLUtils::Detail::Evaluate(found, ioShared.mDoubleConstants));
    IBoundParameterController& controller = GetParameterController(-1);
    const int count = controller.GetDiscreteValueCount();
    if (!controller.IsDiscrete())
    {
        if (inOn)
            KYV_THROW("buttoncontrolled ", name, ": can't use state-on-discrete-value with non-discrete parameter.",
                      controller.GetName());
        KYV_THROW("buttoncontrolled ", name, ": can't use state-off-discrete-value with non-discrete parameter ",
                  controller.GetName());
    }
    // A negative index would store a negative value that reaches the host:
    // refused like one that is too large.
    if (index >= count || index < 0)
        KYV_THROW("buttoncontrolled ", name, ": using ", attribute, "=\"", index, "\" but param has ", count,
                  " discrete values.");
    return NormalisedOfItem(index, count);
}

void ButtonControlled::SetButtonControlledAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const std::string name = getName().toStdString();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    // Looks at the node and its style together, so the exclusive pairs below also clash when one
    // attribute stands on the node and the other in the style.
    const auto has = [&](const char* inName) { return XMLUtils::GetAttribute(inName, &inNode, style) != nullptr; };
    if (has("invert"))
    {
        mInvert = XMLUtils::GetBoolAttribute("invert", &inNode, style, false);
        // Shows the inverted reading at once. The state values further down are not read yet, so
        // this refresh still uses the earlier ones.
        UpdateViewFromModel(-1);
    }
    if (has("automatic-reset-ms"))
    {
        // The value may carry a unit, as in "250ms", but an attribute that is present and empty
        // throws.
        mResetMs = LeadingInt(XMLUtils::GetStringAttribute("automatic-reset-ms", &inNode, style, ""));
        // Only a builder that records its used components gets the tag, which is the node name
        // plus the suffix, for example "buttoncontrolled_automatic-reset-ms".
        if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared && shared->mRecordUsedComponents)
            shared->mUsedComponentTags.insert(std::string(XmlName(&inNode)) + "_automatic-reset-ms");
    }
    if (has("state-on-value") && has("state-on-discrete-value"))
        KYV_THROW("buttoncontrolled ", name, ": state-on-value and state-on-discrete-value are exclusive.");
    if (has("state-on-value"))
        mStateOnValue = static_cast<float>(XMLUtils::Detail::Evaluate(
            XMLUtils::GetAttribute("state-on-value", &inNode, style), ioShared.mDoubleConstants));
    if (has("state-on-discrete-value"))
        mStateOnValue = ReadDiscreteStateValue(inNode, style, ioShared, true);
    if (has("state-off-value") && has("state-off-discrete-value"))
        KYV_THROW("buttoncontrolled ", name, ": state-off-value and state-off-discrete-value are exclusive.");
    if (has("state-off-value"))
        mStateOffValue = static_cast<float>(XMLUtils::Detail::Evaluate(
            XMLUtils::GetAttribute("state-off-value", &inNode, style), ioShared.mDoubleConstants));
    if (has("state-off-discrete-value"))
        mStateOffValue = ReadDiscreteStateValue(inNode, style, ioShared, false);
    // Unlike the attributes above, this one is assigned even when absent, which gives false. When
    // true, SendStateToParameter fires its signal without writing the parameter.
    mMidiOnly = XMLUtils::GetBoolAttribute("midi-only", &inNode, style, false);
}

std::unique_ptr<SmartComponent> ButtonControlled::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    // The button is bound to one parameter first because the discrete state attributes need a
    // controller while they are being read.
    auto button = std::make_unique<ButtonControlled>(inName, t.mIsToggle, &ioBuilder, record.mParamId);
    button->InitFromXml(inNode, inName, shared, t, record);
    return button;
}

void ButtonControlled::InitFromXml(const XmlNode& inNode, const std::string& inName, SShared& ioShared,
                                   const ToggleAttribute& inToggle, const ParametersAttributes& inRecord)
{
    SetToggleAttributes(inToggle);
    if (IsIconNode(inNode, ioShared, "icon-buttoncontrolled"))
        SetIconAttributes(GetIconAttribute(inNode, ioShared));
    SetSwitch(GetSwitchAttribute(inNode, ioShared));
    // Discrete indexes are checked here against the parameter bound at construction, as the full
    // list is installed only by the last call.
    SetButtonControlledAttributes(inNode, ioShared);
    // The node's parameter list replaces the single binding the button was made with.
    FinishParameterWidget(inNode, inName, ioShared, inRecord, *this, *this, true);
}

// Changes the look and then the parameter. Code that only mirrors the model must call
// Button::SetToggleState instead, or it would write back what it has just read.
void ButtonControlled::SetToggleState(bool inOn)
{
    Button::SetToggleState(inOn);
    SendStateToParameter();
}

void ButtonControlled::SendStateToParameter()
{
    // A button may stand without a parameter: a product builder refuses an
    // unknown name at build time, but the stand-alone GUI tool draws a file
    // whose controller-side parameters (such as "MIDI Assign") its model
    // lacks, and the widgets built on this button may have none. The
    // controller's own error would leave the mouse or timer callback that got
    // here as an exception and end the host.
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    // Inversion swaps the value that is written but not the one that is signalled. With on = 1,
    // off = 0 and mInvert set, a button switched on writes 0 and signals 1.
    const float plain = mToggleState ? mStateOnValue : mStateOffValue;
    const float target = mInvert ? (mToggleState ? mStateOffValue : mStateOnValue) : plain;
    // A parameter that already holds the target gets neither a write nor a signal, so calling this
    // again after a successful write does no harm.
    if (CurrentValue(controller) == target)
        return;
    if (!mMidiOnly)
    {
        // A press is one edit for the host.
        ScopedEditGesture gesture(*this);
        SetActiveParamsValue(target, true);
    }
    mValueChangedWithId(GetParamIdFromIdx(0), plain);
}

// Derives the look from the parameter and never writes to it. On is shown at once; off is shown at
// once too, unless a reset time is set, in which case the fade timer takes over.
void ButtonControlled::UpdateViewFromModel(int /*inParamId*/)
{
    // Unbound: nothing to show (see SendStateToParameter).
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    const float v = CurrentValue(controller);
    bool on;
    if (controller.IsDiscrete())
    {
        const int n = controller.GetDiscreteValueCount();
        // Items are compared rather than floats, so a small rounding difference between the stored
        // value and the reading does not matter. A continuous parameter ignores mStateOnValue and
        // counts as on for any value above 0.
        on = ItemOfNormalised(n, mStateOnValue) == ItemOfNormalised(n, v);
    }
    else
        on = v > 0.0f;
    // Fired before the look is updated, so mToggleState still holds the former state at this
    // point.
    if (on != mToggleState)
        mValueChanged(static_cast<double>(v));
    const bool shown = mInvert ? !on : on;
    if (shown || mResetMs <= 0)
    {
        // A fade still running would otherwise put the button off after a newer reading had lit
        // it.
        mFadeTimer->stopTimer();
        Button::SetToggleState(shown);
        return;
    }
    // An off reading fades the button out before it shows off.
    mFadeTimer->stopTimer();
    mStepsLeft = static_cast<int>(std::ceil(static_cast<double>(mResetMs) * 0.1));
    // A button that is already off starts from 0, so its first step falls below one half and ends
    // the fade immediately.
    mFadeStart = mToggleState ? 1.0f : 0.0f;
    // An interrupted fade may have left a partial opacity; the new one starts from full.
    setAlpha(1.0f);
    mFadeTimer->startTimer(std::min(mResetMs, 10));
}

void ButtonControlled::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    // While MIDI learn is on, the press belongs to it (it picks this button's
    // parameter) and the button does not switch.
    mPressTaken = OfferPressToController(inEvent.mods.isRightButtonDown());
    if (mPressTaken)
        return;
    PressAfterLearnOffer(inEvent);
}

void ButtonControlled::PressAfterLearnOffer(const juce::MouseEvent& inEvent)
{
    // SetToggleState already sends the new state. The send after SmartMouseDown covers the state
    // as it stands after that call, and does nothing if the parameter holds the target by then.
    if (mTrigOnMouseDown && IsClickAllowed(inEvent))
        SetToggleState(!mToggleState);
    SmartMouseDown(inEvent);
    if (mTrigOnMouseDown)
        SendStateToParameter();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive() || mPressTaken)
        return;
    ReleaseAfterLearnOffer(inEvent);
}

void ButtonControlled::ReleaseAfterLearnOffer(const juce::MouseEvent& inEvent)
{
    Button::mouseUp(inEvent);
    // A toggle that acts on the press has finished its work there. A momentary button goes on, so
    // that the state left by Button::mouseUp reaches the parameter as well.
    if (mTrigOnMouseDown && mIsToggle)
        return;
    // The widget editor's selection tool: Alt on a selected button only selects.
    if (IsSelected() && inEvent.mods.isAltDown())
        return;
    SendStateToParameter();
    // A choice (press and release write the same value, as a picture of a
    // chooser does) reads its state back: a second click on the current
    // choice puts the button off and writes nothing, so no change would come
    // back, and the chooser would show no choice lit at all while the
    // parameter still holds it (the user left without a sign of the choice).
    if (!mIsToggle && mStateOnValue == mStateOffValue)
        UpdateViewFromModel(-1);
}

void ButtonControlled::PaintContent(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetStateImage(mToggleState);
    DrawStateImage(ioGraphics, image);
    // Drawn after the state image so that the tint lies on top of it.
    if (IsInteractive())
        PaintLearnOverlay(*this, *this, ioGraphics, image);
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    // Comes after the base class step, so the look finally reflects the parameter with the state
    // values read from the XML.
    UpdateViewFromModel(-1);
}

// -- CircularButton ------------------------------------------------------------------------------

CircularButton::CircularButton(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                               int inStep, bool inWrap, std::set<int> inSkipped)
    : Button(inName, false), IViewControlled(inGenerator, {inParamId}, this), mStep(inStep), mWrap(inWrap),
      mSkippedValues(std::move(inSkipped))
{
    RegisterNamedSlots(*this);
    RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
    // At least one value has to stay reachable: with 4 discrete values, 3 may be skipped, while a
    // set of 4 throws.
    const int count = HasController() ? GetParameterController(-1).GetDiscreteValueCount() : 0;
    if (static_cast<int>(mSkippedValues.size()) > count - 1)
        KYV_THROW("[CircularButton] You should not skip as many values as the number of discrete values of the "
                  "parameter controlled");
}

std::unique_ptr<SmartComponent> CircularButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    const int step = XMLUtils::GetAttributeWithMax<int>("step", &inNode, style, 1, shared.mDoubleConstants);
    bool wrap = true;
    // Without the attribute the button wraps. How the text is parsed depends on whether the syntax
    // version is 2 or higher.
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("wrap", &inNode, style))
        wrap = XMLUtils::ParseBoolAttributeWithConstants(attribute, inName, shared.mDoubleConstants,
                                                         shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    std::set<int> skipped;
    // Constants are expanded before the list is split, so a constant may stand for one entry or
    // for several.
    const std::string list = shared.ExpandConstants(XMLUtils::GetStringAttribute("values-skipped", &inNode, style, ""));
    std::size_t start = 0;
    // Empty entries are passed over: "1,,3" gives 1 and 3. An empty list runs the loop once and
    // adds nothing, as start then moves past the end.
    while (start <= list.size())
    {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start)
            skipped.insert(LeadingInt(list.substr(start, comma - start)));
        start = comma + 1;
    }
    auto button = std::make_unique<CircularButton>(inName, &ioBuilder, record.mParamId, step, wrap, std::move(skipped));
    button->SetToggleAttributes(t);
    FinishParameterWidget(inNode, inName, shared, record, *button, *button, true);
    return button;
}

// Moves from the current item by mStep, goes on one item at a time while the landing place is in
// the skipped set, then writes the result. With 5 items, a step of 2 from item 1 lands on 3; if 3
// is skipped, item 4 is used.
void CircularButton::StepParameter()
{
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    const int n = controller.GetDiscreteValueCount();
    if (n <= 0)
    {
        CLog::Write("param", kLogError, KYV_LOG_HERE, "Parameter is not discrete for circular button");
        return;
    }
    // The sum is taken in long long so that a large step cannot overflow an int.
    const auto move = [&](long long inCandidate) {
        // The remainder of a negative number is negative or zero in C++, hence the added n: with 5
        // items, -1 becomes (-1 + 5) % 5 = 4.
        if (mWrap)
            return static_cast<int>(((inCandidate % n) + n) % n);
        return static_cast<int>(std::clamp<long long>(inCandidate, 0, n - 1));
    };
    int candidate = move(static_cast<long long>(ItemOfNormalised(n, CurrentValue(controller))) + mStep);
    // The search past skipped values keeps the direction of the step but moves by one, so it does
    // not jump over a permitted item.
    const int direction = mStep > 0 ? 1 : -1;
    while (mSkippedValues.count(candidate) != 0)
    {
        const int previous = candidate;
        candidate = move(static_cast<long long>(candidate) + direction);
        // Without wrapping, the clamp holds the candidate at the first or last item; an unchanged
        // candidate means no further item exists in that direction, and the loop would not end by
        // itself.
        if (candidate == previous)
            break;
    }
    const float value = NormalisedOfItem(candidate, n);
    {
        // The inner block destroys the gesture object before the signal is fired, so slots
        // connected to it run outside this edit.
        ScopedEditGesture gesture(*this);
        SetActiveParamsValue(value, true);
    }
    mValueChangedWithId(GetParamIdFromIdx(0), value);
}

bool CircularButton::RegisterSlotImpl(const std::string& inName)
{
    // The slot is created when its name is asked for, and other names go to the base class. A
    // second argument of exactly 1 adds the index to the skipped set and any other number removes
    // it; StepParameter sees the change at its next call.
    if (inName == "SetValueSkipped")
    {
        RegisterSlot<void(int, int)>(inName, [this](int inIndex, int inSkipped) {
            if (inSkipped == 1)
                mSkippedValues.insert(inIndex);
            else
                mSkippedValues.erase(inIndex);
        });
        return true;
    }
    return Button::RegisterSlotImpl(inName);
}

void CircularButton::PaintContent(juce::Graphics& ioGraphics)
{
    const juce::Image image = GetStateImage(mToggleState);
    DrawStateImage(ioGraphics, image);
    PaintLearnOverlay(*this, *this, ioGraphics, image);
}

void CircularButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    mPressTaken = OfferPressToController(inEvent.mods.isRightButtonDown());
    if (mPressTaken)
        return;
    // Only the pressed look is set here; the base class call does not touch the parameter.
    Button::SetToggleState(true);
    // mTrigOnMouseDown decides whether the step happens on the press or on the release, so one
    // click moves the parameter once.
    if (mTrigOnMouseDown)
        StepParameter();
    SmartMouseDown(inEvent);
}

void CircularButton::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive() || mPressTaken)
        return;
    // The pressed look is cleared even when the Alt selection below keeps the parameter from
    // stepping.
    Button::SetToggleState(false);
    if (!mTrigOnMouseDown && !(IsSelected() && inEvent.mods.isAltDown()))
        StepParameter();
    SmartMouseUp(inEvent);
}

// -- Factory ---------------------------------------------------------------------------------------

namespace
{
void RegisterControlWidgetCreators()
{
    // Adapts a three-argument Create to the four-argument form the factory calls, leaving the
    // children flag as it was passed in.
    const auto creator = [](auto inCreate) {
        return [inCreate](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                          bool& /*ioChildren*/) { return inCreate(ioBuilder, inNode, inTitle); };
    };
    UIBuilder::RegisterWidgetCreator("button", creator(&Button::Create));
    UIBuilder::RegisterWidgetCreator("icon-button", creator(&Button::Create));
    // Both tags lead to the same Create; InitFromXml tells them apart by the node and reads the
    // icon attributes only for the icon form.
    UIBuilder::RegisterWidgetCreator("buttoncontrolled", creator(&ButtonControlled::Create));
    UIBuilder::RegisterWidgetCreator("icon-buttoncontrolled", creator(&ButtonControlled::Create));
    UIBuilder::RegisterWidgetCreator("circularbutton", creator(&CircularButton::Create));
    RegisterSliderWidgets();
    RegisterComposedSliderWidgets();
    RegisterJoystickWidget();
    RegisterIButtonWidget();
    RegisterTextBoxWidget();
    RegisterSmartSearchBarWidget();
    RegisterPresetBrowserPageWidgets();
    RegisterComboboxWidgets();
    Envelopes::RegisterEnvelopeWidgets();
    RegisterTranceGateWidget();
    RegisterGLAnimatedImageWidget();
    RegisterScalesWidget();
    RegisterLayoutActions();
    RegisterValueActions();
    RegisterParamBehaviourActions();
    RegisterDialogWidgets();
    RegisterPresetWidgets();
    RegisterUserPresetsWidgets();
    RegisterPopupWidgets();
    RegisterFreePianoRollWidgets();
    RegisterModulationDragWidgets();
    Debug::RegisterDebugToolWindow();
    RegisterSmartFilledBankWidgets();
    RegisterLocalPresetBrowserWidgets();
    RegisterDisplayWidgets();
    RegisterSignalDisplayWidgets();
    RegisterRoutingWidgets();
    RegisterKeyboardWidgets();
    RegisterSampleWidgets();
    RegisterCurveWidgets();
    RegisterVoiceModulatorWidget();
    RegisterEqualiserAndEnvelopeWidgets();
    RegisterSequencerWidgets();
    RegisterPadWidgets();
    RegisterContainerWidgets();
    RegisterSamplePanelWidgets();
    RegisterPianoRollWidgets();
    RegisterCurveViewWidgets();
    RegisterSmallWidgets();
    RegisterCurveViewWidgets();
    RegisterCurveEditorWidget();
    RegisterBlurableComponentWidget();
    RegisterListWidgets();
    RegisterMidiLearnWidgets();
    Tutorials::RegisterTutorialWidgets();
    Tutorials::RegisterTutoZoneSelection();
}
} // namespace

void RegisterControlWidgets()
{
    // Every builder of the process asks for them; the factory is filled once.
    static std::once_flag once;
    // Threads that arrive during the first call wait until it has finished, so none returns to a
    // half-filled factory. If the registration throws, the flag stays unset and the next caller
    // runs it again.
    std::call_once(once, [] { RegisterControlWidgetCreators(); });
}

} // namespace Vorlake::JuceVorlakeLib
