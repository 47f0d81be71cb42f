/*
 * Edits a single MIDI assignment, found by the controller and channel that each cell stores.
 * Channel and controller edits both end in MoveAssignment, which frees the target and the old
 * place, assigns the parameter again and takes its range along. The range sliders go another way
 * and rewrite one end of the range where it stands. No cell keeps the parameter's id or the other
 * end of the range: ReadRowEntry fetches them from the manager before each change, so the manager
 * must be alive whenever a cell is used.
 */
#include "widgets/midilearn/MidiAssignmentCells.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/DiscreteValues.h"
#include "basictools/math/mapping/PotardMappingUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace MidiLearn
{
// In controller edit mode a place without an entry gives the default row: parameter -1 and the
// range 0 to 1. Otherwise the range is passed on as the manager reports it, and only the id is
// forced to -1 when nothing is found.
RowEntry ReadRowEntry(const IMidiLearnManager& inManager, int inController, int inChannel, bool inControllerEditMode)
{
    if (inControllerEditMode)
    {
        const AssignmentView entry = inManager.GetEntry(inController, inChannel, true);
        if (!entry.mFound)
            return {};
        return {entry.mParamId, entry.mMin, entry.mMax};
    }
    const AssignmentView assignment = inManager.GetAssignment(inController, inChannel, false);
    return {assignment.mFound ? assignment.mParamId : -1, assignment.mMin, assignment.mMax};
}

// 0.5 gives 63.5, which rounds to 64 and comes back as 64 / 127, about 0.504. The byte holds steps
// up to 255, so the input has to be a normalised value; 1.0 gives 127.
float QuantizeRange(float inValue)
{
    const auto step = static_cast<std::uint8_t>(std::round(static_cast<double>(inValue) * 127.0));
    return static_cast<float>(step) / 127.0f;
}
} // namespace MidiLearn

// -- Common part -----------------------------------------------------------------------------------

void MidiAssignementWidgetBase::MoveAssignment(int inController, int inChannel, bool inHolderFromEntry)
{
    // Read before anything is changed: once the calls below have cleared the old place, its
    // parameter and range can no longer be looked up there.
    const MidiLearn::RowEntry entry = MidiLearn::ReadRowEntry(*mManager, mController, mChannel, mControllerEditMode);
    // Who drives the target controller now loses it.
    int holder = -1;
    if (inHolderFromEntry)
    {
        const MidiLearn::AssignmentView target = mManager->GetEntry(inController, inChannel, true);
        holder = target.mFound ? target.mParamId : -1;
    }
    else
    {
        const MidiLearn::AssignmentView target = mManager->GetAssignment(inController, inChannel, mControllerEditMode);
        holder = target.mFound ? target.mParamId : -1;
    }
    // Tells the list that this cell is in the middle of a change. When the row loses its old
    // controller, OnMidiAssignmentChanged would otherwise destroy the cell while this method is
    // still running in it.
    mEditing = true;
    // Both places are freed before the new assignment is made. If parameter 5 moves from
    // controller 7 to 10, which parameter 9 holds, then 9 loses 10, 5 loses 7, and 5 gets 10.
    if (holder != -1)
        mManager->SetMIDICCAssigned(holder, -1, -1, mControllerEditMode, false);
    mManager->SetMIDICCAssigned(entry.mParamId, -1, -1, mControllerEditMode, false);
    mManager->SetMIDICCAssigned(entry.mParamId, inController, inChannel, mControllerEditMode, true);
    // The range is addressed by controller and channel, so it can be written only once the
    // parameter sits at its new place.
    mManager->SetAssignmentRange(entry.mMin, entry.mMax, inController, inChannel, mControllerEditMode);
    // Stored after the manager calls, because a notification during them may have set mController
    // to -1 through ForgetController.
    mController = inController;
    mChannel = inChannel;
    mEditing = false;
}

// -- Channel cell ----------------------------------------------------------------------------------

MidiAssignementChannel::MidiAssignementChannel(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                                               int inController, int inChannel, bool inControllerEditMode)
    : MidiAssignementWidgetBase(inManager, inController, inChannel, inControllerEditMode), SmartComponent(inName)
{
}

void MidiAssignementChannel::ChangeChannel(int inChannel)
{
    if (inChannel == mChannel)
        return;
    MoveAssignment(mController, inChannel, false);
}

// Menu items count from 1, since JUCE returns 0 for a menu closed without a choice, while channels
// are stored from 0: item 10 sets channel 9.
void MidiAssignementChannel::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    if (!isEnabled())
        return;
    juce::PopupMenu menu;
    for (int channel = 1; channel <= MidiLearn::kNbChannels; ++channel)
        menu.addItem(channel, juce::String(channel));
    const int chosen =
        ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(this).withItemThatMustBeVisible(4));
    if (chosen >= 1 && chosen <= MidiLearn::kNbChannels)
        ChangeChannel(chosen - 1);
}

// -- Controller cell -------------------------------------------------------------------------------

namespace
{
// The cell is typed into: a text box is read only unless told otherwise.
TextBoxAttribute EditableAttributes()
{
    TextBoxAttribute attributes;
    attributes.mEditable = true;
    return attributes;
}
} // namespace

// mLastText starts as the controller's number, so that Escape or unusable text has something to go
// back to before the first edit.
MidiAssignementCC::MidiAssignementCC(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                                     int inController, int inChannel, bool inControllerEditMode)
    : MidiAssignementWidgetBase(inManager, inController, inChannel, inControllerEditMode),
      TextBox(inName, EditableAttributes()), mLastText(std::to_string(inController))
{
    for (const int id : {juce::TextEditor::outlineColourId, juce::TextEditor::focusedOutlineColourId,
                         juce::TextEditor::backgroundColourId})
        GetEditor().setColour(id, juce::Colour(0x00FFFFFFu));
    // The editor shows the number; the box drawing it as well would show it
    // twice (a cell built in code gets no after-loading step that turns it off).
    SetTextDisplay(false);
    SetText(mLastText);
}

void MidiAssignementCC::ChangeController(int inController)
{
    if (inController == mController)
        return;
    MoveAssignment(inController, mChannel, mControllerEditMode);
}

void MidiAssignementCC::Validate()
{
    const std::string text = GetText();
    std::size_t digits = 0;
    // The cast is needed because isdigit is undefined for negative values, which bytes of UTF-8
    // text can be where char is signed.
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) != 0)
        ++digits;
    if (digits == 0)
    {
        // Text that is no number (a slip, an emptied box) would move the row
        // to controller 0, which bank and song selection use: the row keeps
        // its controller instead, so a typing slip loses no assignment.
        GetEditor().setText(juce::String::fromUTF8(mLastText.c_str()), false);
        OnTextValidated(mLastText);
        return;
    }
    mLastText = text;
    // Only the leading digits count, so "12ab" means 12. At most nine of them are converted, which
    // fits a 32-bit long, and the clamp then turns 300 into 127.
    const long number = std::strtol(text.substr(0, std::min<std::size_t>(digits, 9)).c_str(), nullptr, 10);
    ChangeController(static_cast<int>(std::clamp<long>(number, 0, 127)));
}

void MidiAssignementCC::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    TextBox::textEditorReturnKeyPressed(ioEditor);
    Validate();
}

// Leaving the box counts as pressing Return. If the number is already the current one,
// ChangeController stops early and the manager hears nothing.
void MidiAssignementCC::textEditorFocusLost(juce::TextEditor& ioEditor)
{
    TextBox::textEditorReturnKeyPressed(ioEditor);
    Validate();
}

void MidiAssignementCC::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    TextBox::textEditorEscapeKeyPressed(ioEditor);
    GetEditor().setText(juce::String::fromUTF8(mLastText.c_str()), true);
}

// -- Range sliders ---------------------------------------------------------------------------------

MidiMinMaxSlider::MidiMinMaxSlider(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                                   IBoundParameterController* inParameter, int inController, int inChannel, int inEnd,
                                   bool inControllerEditMode)
    : IUncontrolledSlider(inName), mManager(inManager), mParameter(inParameter), mController(inController),
      mChannel(inChannel), mEnd(inEnd), mControllerEditMode(inControllerEditMode)
{
    UpdateFromModel();
}

// The manager takes both ends at once, so the end this slider does not own is read back and passed
// unchanged. A value of 0.3 becomes step 38 and is stored and shown as 38 / 127, about 0.299.
void MidiMinMaxSlider::SetValue(float inValue)
{
    const MidiLearn::RowEntry entry = MidiLearn::ReadRowEntry(*mManager, mController, mChannel, mControllerEditMode);
    const float q = MidiLearn::QuantizeRange(inValue);
    if (mEnd == kMin)
        mManager->SetAssignmentRange(q, entry.mMax, mController, mChannel, mControllerEditMode);
    else
        mManager->SetAssignmentRange(entry.mMin, q, mController, mChannel, mControllerEditMode);
    mValue = q;
    SetText(ValueText());
}

// The stored end is taken as it is, without rounding to a 7-bit step; only SetValue rounds.
void MidiMinMaxSlider::UpdateFromModel()
{
    const MidiLearn::RowEntry entry = MidiLearn::ReadRowEntry(*mManager, mController, mChannel, mControllerEditMode);
    mValue = mEnd == kMin ? entry.mMin : entry.mMax;
    SetText(ValueText());
    repaint();
}

std::string MidiMinMaxSlider::ValueText() const
{
    // The end of the range in the parameter's own unit (the cutoff's hertz,
    // a level's decibels): what the controller's lowest or highest value sets.
    if (mParameter == nullptr)
        return {};
    const MappingTools::ParamMapping* mapping = mParameter->GetMapping();
    // A parameter without a value mapping (none to dereference) shows the
    // normalised end.
    if (mapping == nullptr)
        return MappingTools::FormatParamValue(mValue, -1) + mParameter->GetUnit();
    return MappingTools::FormatParamValue(mapping->ToValue(mValue), mapping->mPrecision) + mParameter->GetUnit();
}

} // namespace Vorlake::JuceVorlakeLib
