// Ready-made popups laid out in GUI XML that other parts of the program fill
// and open: one that asks for a line of text, one that asks for a pack name
// and one that shows progress with a "Cancel" button.
#pragma once

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "dialogs/IMessagePopup.h"
#include "widgets/small/StatusBars.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class TextBox;

// Reads the top-level flags an XML node may set (close-on-click,
// close-on-escape, darkening-parent, center-on-opening, capture-all-keys):
// present ones set or clear their bit, absent ones keep it. Each takes the
// UI constants as well as "0", "1", "false" and "true".
int ReadTopLevelOptions(const XmlNode& inNode, const XmlNode* inStyleNode, int inOptions,
                        DeclarativeUI::SShared& ioShared);
// A boolean of a top-level node (node first, then style node) that takes the
// UI constants; inDefault when absent.
bool ReadTopLevelBool(std::string_view inName, const XmlNode& inNode, const XmlNode* inStyleNode, bool inDefault,
                      DeclarativeUI::SShared& ioShared);

// A popup asking for one line of text in "TextInputPopup Text Entry".
class TextInputPopup : public DeclarativeUI::ATopLevelComponent, public IMessagePopup, private juce::Timer
{
public:
    static constexpr const char* kEntryName = "TextInputPopup Text Entry";

    explicit TextInputPopup(const std::string& inTitle, int inOptions = kDarkeningParent);
    ~TextInputPopup() override;

    DeclarativeUI::SmartComponent& GetComponent() override { return *this; }
    TextBox* GetTextEntry() const { return mTextEntry; }
    // Cancel calls it (when not empty) and closes.
    void SetCancelCallback(std::function<void()> inCancel);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void OpenComponent() override;
    void CloseComponent() override;
    // Puts the entry in edit mode (500 ms after opening) with nothing
    // selected, or with its whole text selected when the text is only a
    // proposal that typing should replace.
    void timerCallback() override;
    void SetSelectTextOnEdit(bool inSelect) { mSelectTextOnEdit = inSelect; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnReturnKey(DeclarativeUI::SmartComponent* inComponent) override;
    bool OnEscapeKey(DeclarativeUI::SmartComponent* inComponent) override;
    void OnTextBoxStateChanged(DeclarativeUI::SmartComponent* inComponent, bool inValidated) override;
    bool IsEditTimerRunning() const { return isTimerRunning(); }

    // Answers whether the popup may close; gets the entered text.
    std::function<bool(const std::string&)> mOnValidate;
    std::function<void()> mOnCancel;

private:
    TextBox* mTextEntry = nullptr;
    bool mSelectTextOnEdit = false;
};

// A popup asking for a pack name through its pack selector.
class BrowserComboboxMessagePopup : public DeclarativeUI::ATopLevelComponent, public IMessagePopup, private juce::Timer
{
public:
    static constexpr const char* kSelectorName = "BrowserComboboxMessagePopup Save Pack Selector";
    static constexpr int kMaxNameLength = 32;
    static constexpr const char* kAllowedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

    explicit BrowserComboboxMessagePopup(const std::string& inTitle,
                                         int inOptions = kCloseOnEscape | kDarkeningParent | kCenterOnOpening);
    ~BrowserComboboxMessagePopup() override;

    DeclarativeUI::SmartComponent& GetComponent() override { return *this; }
    DeclarativeUI::SmartComponent* GetPackSelector() const { return mPackSelector; }
    TextBox* GetPackTextBox() const { return mPackTextBox; }
    // A pack name the popup hands on: none (the owner's choice) or one not
    // starting with a dot. ".." would put the preset in the folder above the
    // packs (outside every bank), "." in the packs folder itself, and a
    // hidden name in a folder the preset scan skips: the saved preset would
    // be lost from the browser.
    static bool IsAcceptedPackName(const std::string& inName);
    static constexpr const char* kRefusedPackText = "A pack's name cannot begin with \".\": choose another name.";

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void OpenComponent() override;
    void CloseComponent() override;
    void timerCallback() override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnReturnKey(DeclarativeUI::SmartComponent* inComponent) override;
    void OnTextBoxStateChanged(DeclarativeUI::SmartComponent* inComponent, bool inValidated) override;

    // Gets the chosen name (the default text when the box is empty).
    std::function<void(const std::string&)> mOnValidate;
    std::string mDefaultText;

private:
    // Validates the entered name; false when the popup stays open.
    bool Validate();

    DeclarativeUI::SmartComponent* mPackSelector = nullptr;
    TextBox* mPackTextBox = nullptr;
};

// Progress of a long task with "Cancel" in button slot 1.
class ProgressBarPopup : public DeclarativeUI::ATopLevelComponent, public IMessagePopup
{
public:
    explicit ProgressBarPopup(const std::string& inTitle, int inOptions = kDarkeningParent);

    DeclarativeUI::SmartComponent& GetComponent() override { return *this; }
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;

    IStatusBar* mProgressBar = nullptr;
    std::function<void()> mOnCancel;
    bool mCancelled = false;
};

} // namespace Vorlake::JuceVorlakeLib
