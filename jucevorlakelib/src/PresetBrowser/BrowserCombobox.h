// The combo box of the preset dialogs: a text box with a button that opens a
// menu of bank names ("Packs", typed freely) or of subtypes grouped by type
// ("Types": read-only except after " + New", when it takes the name of a new
// subtype of that type).
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class IPresetManager;
class PresetBrowserController;
class TextBox;

class BrowserCombobox : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    enum ItemType
    {
        kTypes = 0,
        kPacks = 1,
        kNone = 2,
    };
    static constexpr const char* kNewEntry = " + New";

    // Throws std::runtime_error without a browser controller.
    BrowserCombobox(const std::string& inName, IPresetManager* inManager, bool inFixedButtonWidth);
    ~BrowserCombobox() override;

    // "item-type" ("Types", "Packs", else none) is required; "fixed-button-w" optional.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void SetText(const std::string& inText) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    // Tabbing in selects the old text, so typing replaces it.
    void focusGained(FocusChangeType inCause) override;
    // Tabbing away ends the edit.
    void focusLost(FocusChangeType inCause) override;

    // Refills the items: the taxonomy's types, or the bank names.
    void FillItems();
    // Editable or read-only text; emits "TextIsEditable".
    void SetTextEditable(bool inEditable);
    // Opens the menu and acts on the choice, as a click on the button does.
    void OpenMenu();

    void SetItemType(int inType) { mItemType = inType; }
    int GetItemType() const { return mItemType; }
    TextBox* GetTextBox() const { return mTextBox; }
    DeclarativeUI::SmartComponent* GetButton() const { return mButton; }
    std::string GetTextBoxText() const;
    const std::vector<std::string>& GetItems() const { return mItems; }
    const std::string& GetCurrentTypeChoice() const { return mCurrentType; }
    void SetCurrentTypeChoice(std::string inType) { mCurrentType = std::move(inType); }
    const std::string& GetPreviousTypeChoice() const { return mPreviousType; }
    void SetPreviousTypeChoice(std::string inType) { mPreviousType = std::move(inType); }
    bool IsNewSubtypeMode() const { return mNewSubtypeMode; }
    void SetNewSubtypeMode(bool inOn) { mNewSubtypeMode = inOn; }
    bool IsTextEditable() const { return mTextEditable; }
    bool IsNarrowed() const { return mNarrowed; }
    int GetSelectedIndex() const { return mSelectedIndex; }

    // Listener of the text box and the button.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnTextBoxStateChanged(DeclarativeUI::SmartComponent* inComponent, bool inValidated) override;
    void OnReturnKey(DeclarativeUI::SmartComponent* inComponent) override;
    bool OnUpDownKey(DeclarativeUI::SmartComponent* inComponent, bool inUp) override;

private:
    void ChooseFromPacks();
    void ChooseFromTypes();
    // The text box takes the chosen text and its editing ends validated.
    void ChooseText(const std::string& inText);
    void PassEditingEnded(bool inValidated);
    // The Down arrow's way to the menu.
    void ClickButton();
    // The text box gives up (a positive inDelta) or takes back the button's
    // room, the combobox's height; the button is that wide unless its width is fixed.
    void ResizeForButton(int inDelta);

    TextBox* mTextBox = nullptr;
    DeclarativeUI::SmartComponent* mButton = nullptr;
    bool mNarrowed = false;
    int mSelectedIndex = -1;
    bool mNewSubtypeMode = false;
    bool mTextEditable = true;
    bool mFixedButtonWidth = false;
    PresetBrowserController* mController = nullptr;
    IPresetManager* mManager = nullptr;
    std::vector<std::string> mItems;
    std::vector<std::string> mSubtypeEntries;
    int mItemType = kNone;
    std::string mCurrentType;
    std::string mPreviousType;
    DeclarativeUI::SignalOf<void(int)> mTextIsEditable;
};

} // namespace Vorlake::JuceVorlakeLib
