// The cells of one row of the MIDI assignment list: the channel cell (a click
// opens the 16 channels), the controller cell (a text box for the controller
// number) and the two range sliders (minimum and maximum). They change the
// configuration through the manager; the list follows from its notifications.
#pragma once

#include "widgets/TextBox.h"
#include "widgets/midilearn/MidiLearnManager.h"
#include "widgets/sliders/ISlider.h"

#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class IBoundParameterController;
}

namespace MidiLearn
{
// The assignment of (controller, channel) a row shows: in controller edit mode
// the fallback configuration's own entry, otherwise what the controller does.
struct RowEntry
{
    int mParamId = -1;
    float mMin = 0.0f;
    float mMax = 1.0f;
};
RowEntry ReadRowEntry(const IMidiLearnManager& inManager, int inController, int inChannel, bool inControllerEditMode);
// x in 7-bit steps: x * 127 rounded half away from zero, read back / 127.
float QuantizeRange(float inValue);
} // namespace MidiLearn

class MidiAssignementWidgetBase
{
public:
    MidiAssignementWidgetBase(MidiLearn::IMidiLearnManager* inManager, int inController, int inChannel,
                              bool inControllerEditMode)
        : mManager(inManager), mController(inController), mChannel(inChannel), mControllerEditMode(inControllerEditMode)
    {
    }
    virtual ~MidiAssignementWidgetBase() = default;

    int GetController() const { return mController; }
    int GetChannel() const { return mChannel; }
    // The row lost its controller while the cell was editing it.
    void ForgetController() { mController = -1; }
    bool IsChangingAssignment() const { return mEditing; }

protected:
    // Moves the row's assignment to (inController, inChannel): the parameter
    // that held the target loses it, the range moves along.
    void MoveAssignment(int inController, int inChannel, bool inHolderFromEntry);

    MidiLearn::IMidiLearnManager* mManager;
    int mController;
    int mChannel;
    bool mEditing = false;
    bool mControllerEditMode;
};

class MidiAssignementChannel : public MidiAssignementWidgetBase, public DeclarativeUI::SmartComponent
{
public:
    MidiAssignementChannel(const std::string& inName, MidiLearn::IMidiLearnManager* inManager, int inController,
                           int inChannel, bool inControllerEditMode);
    void ChangeChannel(int inChannel);
    void mouseUp(const juce::MouseEvent& inEvent) override;
};

class MidiAssignementCC : public MidiAssignementWidgetBase, public TextBox
{
public:
    MidiAssignementCC(const std::string& inName, MidiLearn::IMidiLearnManager* inManager, int inController,
                      int inChannel, bool inControllerEditMode);
    void ChangeController(int inController);
    const std::string& GetLastText() const { return mLastText; }

    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;

private:
    void Validate();
    std::string mLastText;
};

class MidiMinMaxSlider : public IUncontrolledSlider
{
public:
    enum End
    {
        kMin = 0,
        kMax = 1
    };
    MidiMinMaxSlider(const std::string& inName, MidiLearn::IMidiLearnManager* inManager,
                     DeclarativeUI::IBoundParameterController* inParameter, int inController, int inChannel, int inEnd,
                     bool inControllerEditMode);
    float GetValue() override { return mValue; }
    void SetValue(float inValue) override;
    // Re-reads the end of the range from the configuration.
    void UpdateFromModel();
    // The value in the parameter's own unit; empty without parameter.
    std::string ValueText() const;
    int GetEnd() const { return mEnd; }

private:
    MidiLearn::IMidiLearnManager* mManager;
    DeclarativeUI::IBoundParameterController* mParameter;
    int mController;
    int mChannel;
    int mEnd;
    bool mControllerEditMode;
};

} // namespace Vorlake::JuceVorlakeLib
