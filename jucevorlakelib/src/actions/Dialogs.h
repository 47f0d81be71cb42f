// The UI library's dialogs: a general dialog of labelled fields, toggles,
// combo boxes and push buttons shown in a window of its own (modal, with its
// own loop, or not), and the ready-made Ok / Cancel dialog with validated
// text fields.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class VorlakeDialog : public DeclarativeUI::SmartComponent,
                      public juce::ComboBox::Listener,
                      public juce::TextEditor::Listener,
                      public juce::Button::Listener,
                      public juce::ComponentListener,
                      public juce::MessageListener
{
public:
    // A callback of a button or field; for a push button, true closes the dialog.
    using Callback = std::function<bool(VorlakeDialog&)>;
    // Answers a modal dialog in place of its loop (tests and the UI probe):
    // it acts on the open dialog, whose result is then the index of the
    // button that closed it, or -1.
    using ModalProvider = std::function<void(VorlakeDialog&)>;

    static constexpr int kButtonRowHeight = 32;
    static constexpr int kButtonMargin = 5;
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonGap = 20;

    VorlakeDialog(const std::string& inName, int inWidth, int inHeight, juce::Component* inCentreOn,
                  bool inAlwaysOnTop);
    ~VorlakeDialog() override;

    // Null restores the toolkit's modal loop.
    static void SetModalProvider(ModalProvider inProvider);

    juce::TextButton& AddButton(const std::string& inText, Callback inCallback);
    juce::ToggleButton& AddToggle(const std::string& inName, const std::string& inText, Callback inCallback);
    juce::ComboBox& AddComboBox(const std::string& inName, const std::vector<std::string>& inItems);
    juce::TextEditor& AddTextField(const std::string& inName, const std::string& inLabel,
                                   const std::string& inInitialText, int inHeight, int inMaxLength,
                                   Callback inCallback);
    // A component of the caller's placed below the fields; the dialog keeps
    // its height in step with it. Its callback runs after Ok was handled.
    void SetCustomContent(std::unique_ptr<juce::Component> inContent, Callback inCallback);
    juce::Component* GetCustomContent() const { return mContent.get(); }
    // A click on push button inIndex, as the user makes it.
    void PressButton(int inIndex) { buttonClicked(&GetButton(inIndex)); }
    // The result the modal loop will return (the last button that ended it, or -1).
    int GetModalResult() const { return mModalResult; }
    bool IsAlwaysOnTop() const { return mAlwaysOnTop; }
    juce::Component* GetCentreComponent() const { return mCentreOn.getComponent(); }
    // A field left out of the validation of an Ok / Cancel dialog.
    void ExcludeFromValidation(const juce::TextEditor& inField);

    virtual void SetDescription(const std::string& inText, int inHeight);
    virtual void ShowError(const std::string& inText);
    virtual void OnTextEditorEvent(juce::TextEditor& ioEditor);

    // The value collected under that component name when the dialog closed;
    // empty (and logged) for a name it does not know.
    std::string GetAttributeValue(const std::string& inName) const;
    void CollectValues();

    // Shows the modal window and runs its loop; returns the index of the
    // button that closed it, or -1.
    int ShowTemporaryDialog();
    void ShowNonModalDialog();
    void Close();

    void SetModal(bool inModal) { mModal = inModal; }
    bool IsModal() const { return mModal; }
    void SetWindowTitle(const std::string& inTitle) { mWindowTitle = inTitle; }
    const std::string& GetWindowTitle() const { return mWindowTitle; }
    void SetSideMargin(int inMargin) { mSideMargin = inMargin; }
    void SetFieldHeight(int inHeight) { mFieldHeight = inHeight; }
    void SetMaxTextLength(int inLength) { mMaxTextLength = inLength; }
    int GetMaxTextLength() const { return mMaxTextLength; }
    void SetDarkeningParent(bool inDarkening);
    bool IsOpen() const { return mWindow != nullptr; }
    juce::DialogWindow* GetWindow() const;
    DeclarativeUI::SmartComponent& GetTransparentPanel() { return *mPanel; }
    juce::Label& GetDescriptionLabel() { return mDescription; }
    juce::TextButton& GetButton(int inIndex) { return *mButtons[static_cast<std::size_t>(inIndex)].mButton; }
    int GetButtonCount() const { return static_cast<int>(mButtons.size()); }
    juce::TextEditor* FindTextField(const std::string& inName) const;
    const std::vector<juce::TextEditor*>& GetTextFields() const { return mFieldOrder; }
    const std::vector<std::unique_ptr<juce::ComboBox>>& GetComboBoxes() const { return mCombos; }

    // -- Component hooks ----------------------------------------------------------
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void OpenComponent() override;
    void CloseComponent() override { Close(); }

    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inCombo) override;
    void textEditorTextChanged(juce::TextEditor& ioEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void componentVisibilityChanged(juce::Component& ioComponent) override;
    void componentMovedOrResized(juce::Component& ioComponent, bool inMoved, bool inResized) override;
    void handleMessage(const juce::Message& inMessage) override;

    class TempDialog;

protected:
    // Runs the custom content's callback, when there is one.
    void RunContentCallback();
    // The push-button handling: the callback runs, and its true ends the dialog.
    void RunButton(int inIndex);
    // Ends the modal loop with that result.
    void EndModal(int inResult);
    int IndexOfButton(const juce::Button* inButton) const;

    struct PushButton
    {
        std::unique_ptr<juce::TextButton> mButton;
        Callback mCallback;
    };
    struct Toggle
    {
        std::unique_ptr<juce::ToggleButton> mButton;
        Callback mCallback;
    };
    struct TextField
    {
        std::unique_ptr<juce::TextEditor> mEditor;
        std::unique_ptr<juce::Label> mLabel;
        Callback mCallback;
        bool mExcluded = false;
    };

    std::vector<PushButton> mButtons;
    juce::Label mDescription;
    int mMaxTextLength = 128;
    std::vector<Toggle> mToggles;
    std::vector<std::unique_ptr<juce::ComboBox>> mCombos;
    std::vector<TextField> mFields;

private:
    std::unique_ptr<juce::Component> mContent;
    Callback mContentCallback;
    void OpenWindow(juce::Colour inBackground);
    void TearDown();
    void ShowPanel();

    int mRequestedWidth;
    int mRequestedHeight;
    juce::Component::SafePointer<juce::Component> mCentreOn;
    int mFieldHeight = -1;
    int mSideMargin = 100;
    std::vector<juce::TextEditor*> mFieldOrder;
    std::unordered_map<std::string, std::string> mValues;
    std::unique_ptr<TempDialog> mWindow;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mParent;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPanel;
    bool mAlwaysOnTop;
    bool mModal = true;
    // The component's name until a caller or "window-title" names the window.
    std::string mWindowTitle;
    int mModalResult = -1;
    DeclarativeUI::SignalOf<void()> mButtonClosePressed;
};

class OkCancelDialog : public VorlakeDialog
{
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 130;
    // Button indexes: the result of the modal loop.
    static constexpr int kDontShowButton = 0;
    static constexpr int kCancelButton = 1;
    static constexpr int kOkButton = 2;

    OkCancelDialog(const std::string& inName, const std::string& inDescription, Callback inOk,
                   const std::string& inOkText = "Ok", const std::string& inCancelText = "Cancel",
                   Callback inDontShow = {}, const std::string& inDontShowText = "Don't show this again",
                   juce::Component* inCentreOn = nullptr);

    virtual juce::TextEditor& AddTextField(const std::string& inName, const std::string& inLabel,
                                           const std::string& inInitialText);
    using VorlakeDialog::AddTextField;
    void SetDescription(const std::string& inText, int inHeight) override;
    void ShowError(const std::string& inText) override { ShowError(inText, false); }
    void ShowError(const std::string& inText, bool inEnableOk);

    juce::TextButton& GetOkButton() { return GetButton(kOkButton); }
    juce::TextButton& GetCancelButton() { return GetButton(kCancelButton); }
    juce::TextButton& GetDontShowButton() { return GetButton(kDontShowButton); }

    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inCombo) override;
    void textEditorTextChanged(juce::TextEditor& ioEditor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;

private:
    // Shows the message of the first text that fails; true when all pass.
    bool ValidateAll();
    bool Validate(const std::string& inText);
};

// The "dialog" and "okcanceldialog" entries of the widget factory.
void RegisterDialogWidgets();

} // namespace Vorlake::JuceVorlakeLib
