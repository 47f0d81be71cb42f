/*
 * Sends a button's clicks either to its own parameter or, in assign mode, to a two-state
 * modulation amount. Parameter changes come in through UpdateViewFromModel, which sorts them by id
 * into amount, feedback and the button's own value. The feedback state and the assign mode
 * together decide whether the button is enabled and what the tooltip says. mouseDown leaves
 * mPressConsumed for mouseUp, so a press taken by MIDI learn has its release ignored too.
 */
#include "widgets/small/ModulableButton.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A continuous parameter fails, and so does a discrete one with any other number of steps.
bool IsDiscreteWith(IBoundParameterController& inController, int inCount)
{
    return inController.IsDiscrete() && inController.GetDiscreteValueCount() == inCount;
}
} // namespace

// The order of the ids gives them their roles. With {7, 8, 9} the base class gets 7, the amount is
// 8 and the feedback is 9; 8 and 9 are bound in the body. The base is built before the list can be
// rejected, so an empty list passes -1 instead of reading a first element that does not exist.
ModulableButton::ModulableButton(const std::string& inName, bool inIsToggle, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds)
    : ButtonControlled(inName, inIsToggle, inGenerator, inParamIds.empty() ? -1 : inParamIds.front())
{
    RegisterSignal<void(int)>("HasModulation", &mHasModulation);
    if (inParamIds.size() > 1)
    {
        InitParamController(std::vector<int>(inParamIds.begin() + 1, inParamIds.end()));
        // The button's own value is the only one its clicks write.
        SetEntryActive(1, 0);
    }
    if (inParamIds.size() < 2)
        KYV_THROW("ModulableButton need a param for the on/off value and a param for the modulation.");
    mAmountParam = inParamIds[1];
    if (!IsDiscreteWith(GetParameterController(mAmountParam), 2))
        KYV_THROW("ModulableButton: Mod Amount must be a On/Off parameter.");
    // Without a third id mFeedbackState stays 0, which leaves the button enabled and under its own
    // value.
    if (inParamIds.size() >= 3)
    {
        mHasFeedback = true;
        mFeedbackParam = inParamIds[2];
        if (!IsDiscreteWith(GetParameterController(mFeedbackParam), 4))
            KYV_THROW("ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note "
                      "Assigned On, and On.");
    }
}

std::unique_ptr<SmartComponent> ModulableButton::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    // The constructor takes the first id as the button's own value, hence the list with the main
    // parameter in front.
    auto button = std::make_unique<ModulableButton>(inName, t.mIsToggle, &ioBuilder, record.IdsWithMainFirst());
    button->SetToggleAttributes(t);
    InitViewControlledFromNode(&inNode, inName, shared, record, *button, false);
    button->InitMidiAssignables(shared.mMidiAssignmentManager, button.get());
    button->SetButtonControlledAttributes(inNode, shared);
    button->SetModColour(
        AColour::GetOptionalColourAttribute("mod-color", &inNode, style, juce::Colour(kDefaultModColour), shared));
    // Both images are optional. They are stored under the attribute's name, the key PaintContent
    // looks them up by.
    for (const char* attribute : {"img-assigned-on", "img-assigned-off"})
    {
        const std::string path = shared.ExpandConstants(XMLUtils::GetStringAttribute(attribute, &inNode, style, ""));
        if (!path.empty())
            button->LoadNamedImage(attribute, path);
    }
    ApplyParamDisplayOptions(button.get(), *button, shared.mParamTooltipManager, record);
    return button;
}

float ModulableButton::ModAmount()
{
    return GetParameterController(mAmountParam).GetNormalizedValue();
}

// Any amount above zero counts as on, so the value written is always exactly 0 or 1.
void ModulableButton::ToggleModAmount()
{
    IBoundParameterController& amount = GetParameterController(mAmountParam);
    const float next = amount.GetNormalizedValue() > 0.0f ? 0.0f : 1.0f;
    // Lives until the function returns, so the write below falls inside the gesture.
    ScopedEditGesture gesture(*this, true);
    amount.SetNormalizedValue(next, true);
}

// Feedback states 1 and 2 mean that an assigned source drives the value, so clicks are blocked
// there. Assign mode lifts the block, since its clicks change the amount and not the value.
void ModulableButton::ApplyEnablement()
{
    setEnabled(mAssignMode || mFeedbackState == 0 || mFeedbackState == 3);
}

void ModulableButton::SetAssignMode(bool inOn)
{
    // A repeated call with the same mode emits no signal and does not repaint.
    if (inOn == mAssignMode)
        return;
    // Has to be set before the next call, which reports the amount only in assign mode. Entering
    // thus emits the current amount as 0 or 1; leaving emits nothing there and sends the closing 0
    // at the end.
    mAssignMode = inOn;
    UpdateViewFromModel(mAmountParam);
    ApplyEnablement();
    repaint();
    if (!inOn)
        mHasModulation(0);
}

void ModulableButton::UpdateViewFromModel(int inParamId)
{
    // The test for >= 0 keeps an id of -1 from matching a parameter that was never set. Both
    // special branches return, so an amount or feedback change does not reach the base class as a
    // change of the button's value.
    if (inParamId >= 0 && inParamId == mAmountParam)
    {
        // Outside assign mode the amount is not shown; SetAssignMode reads it again on entry.
        if (mAssignMode)
        {
            mHasModulation(ModAmount() > 0.0f ? 1 : 0);
            repaint();
        }
        return;
    }
    if (mHasFeedback && inParamId >= 0 && inParamId == mFeedbackParam)
    {
        const int state = GetParameterController(mFeedbackParam).GetDiscreteIndex();
        if (state != mFeedbackState)
        {
            mFeedbackState = state;
            ApplyEnablement();
            repaint();
        }
        return;
    }
    ButtonControlled::UpdateViewFromModel(inParamId);
}

void ModulableButton::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    // MIDI learn of the main parameter takes the press first.
    mPressConsumed = !GetEntries().empty() && OfferPressToController(inEvent.mods.isRightButtonDown(), 0);
    if (mPressConsumed)
        return;
    if (!mAssignMode)
    {
        // Learn has declined the press already: offering it a second time
        // would select the learn target twice.
        PressAfterLearnOffer(inEvent);
        return;
    }
    // The amount toggles once per click, on the press or on the release depending on the trigger
    // setting; mouseUp holds the opposite test.
    if (TriggersOnMouseDown())
        ToggleModAmount();
    SmartMouseDown(inEvent);
}

void ModulableButton::mouseUp(const juce::MouseEvent& inEvent)
{
    // A press that MIDI learn took must not toggle anything when it is released.
    if (!IsInteractive() || mPressConsumed)
        return;
    if (!mAssignMode)
    {
        ReleaseAfterLearnOffer(inEvent);
        return;
    }
    if (!TriggersOnMouseDown())
        ToggleModAmount();
    SmartMouseUp(inEvent);
}

void ModulableButton::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ioList.clear();
    // Without a controller the caller gets an empty list, not the entries it passed in.
    if (!HasController())
        return;
    // Here the on/off text comes from the feedback state instead of the parameter. State 2 outside
    // assign mode reads "On (Controlled by an ASSIGN source)".
    if (mFeedbackState == 1 || mFeedbackState == 2)
    {
        const int ownId = GetParamIdFromIdx(0);
        IBoundParameterController& own = GetParameterController(ownId);
        ParamTooltipInfo main;
        main.mParamId = ownId;
        main.mName = own.GetName();
        main.mColour = mTooltipColour;
        main.mNumericText = juce::String(own.GetNormalizedValue(), 6).toStdString();
        main.mUnitText = own.GetUnit();
        main.mValueText = mFeedbackState == 2 ? "On" : "Off";
        if (!mAssignMode)
            main.mValueText += " (Controlled by an ASSIGN source)";
        ioList.push_back(main);
    }
    else
        IViewControlled::GetParamsInfo(ioList);
    if (mAssignMode)
    {
        IBoundParameterController& amount = GetParameterController(mAmountParam);
        ParamTooltipInfo entry;
        entry.mParamId = mAmountParam;
        entry.mName = amount.GetName();
        entry.mValueText = amount.GetNormalizedValue() > 0.0f ? "On" : "Off";
        entry.mColour = mTooltipColour;
        entry.mNumericText = juce::String(amount.GetNormalizedValue(), 6).toStdString();
        entry.mUnitText = amount.GetUnit();
        ioList.push_back(entry);
    }
}

void ModulableButton::PaintContent(juce::Graphics& ioGraphics)
{
    juce::Image image;
    if (mFeedbackState == 2)
        image = FindNamedImage("img-assigned-on");
    else if (mFeedbackState == 1)
        image = FindNamedImage("img-assigned-off");
    else
        image = GetStateImage(GetToggleState());
    DrawStateImage(ioGraphics, image);
    // The fill lies over the state image, and the border is painted after it so that the fill does
    // not cover it.
    if (mAssignMode && ModAmount() > 0.0f)
    {
        const ADrawable& look = GetCurrentDrawable();
        look.FillWithColour(ioGraphics, mModColour);
        look.PaintBorder(ioGraphics);
    }
    if (const MidiAssignable* learn = GetMidiAssignable(); learn != nullptr && learn->PaintAssignOverlay(ioGraphics))
    {
        // The last argument of drawImage makes JUCE use the image's alpha as a mask for the
        // current colour, so the learn overlay follows the button's outline. Without an image the
        // whole rectangle is filled.
        if (!image.isValid() || image.getWidth() == 0)
            ioGraphics.fillRect(getLocalBounds());
        else
            ioGraphics.drawImage(image, 0, 0, getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight(), true);
    }
}

} // namespace Vorlake::JuceVorlakeLib
