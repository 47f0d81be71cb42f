// What every popup laid out in GUI XML shares: its parts found by name under
// it (title, icon, message, separator, checkbox, up to three buttons), the
// popup types with their titles and icons, the button callbacks and the
// growing of the popup with its message text.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SmartComponent;
}

class IMessagePopup : public DeclarativeUI::ISmartComponentListener
{
public:
    static constexpr int kButtonCount = 3;
    // The index a click on anything but the three buttons counts as.
    static constexpr int kOutside = 3;

    struct ButtonSlot
    {
        DeclarativeUI::SmartComponent* mButton = nullptr;
        // True lets the popup close after the click (with mCloses set).
        std::function<bool(DeclarativeUI::SmartComponent*)> mCallback;
        bool mCloses = true;
    };

    // inKind is the popup type name its title must contain.
    explicit IMessagePopup(std::string inKind);
    ~IMessagePopup() override;

    // The popup component itself.
    virtual DeclarativeUI::SmartComponent& GetComponent() = 0;
    const std::string& GetPopupKind() const { return mKind; }

    // Checks the name rule and finds the parts under the popup; a missing
    // title or message fails the build. Then type 6.
    void FindParts();
    // The common set-up of the XML popups: the parts, then type 6.
    void Init() { FindParts(); }

    // Resets title, icon, message, buttons and checkbox for a type: 0 "Save",
    // 1 "Delete", 4 "Error", 5 "Warning", any other "Info"; one closing "Ok".
    virtual void SetType(int inType);
    // Sizes the message part and the popup for the text (auto-resize only);
    // the caller sets the text itself.
    void SetMessageText(const std::string& inText);
    // A click reported by a part of the popup.
    void OnButtonClicked(DeclarativeUI::SmartComponent* inComponent);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        OnButtonClicked(inComponent);
    }
    // The popup's layout step: nothing while it resizes itself, else the
    // extra height is measured again.
    bool IsLayoutInProgress() const { return mLayoutInProgress; }
    void MeasureExtraHeight();

    // Labels, opens and shows button slot inIndex with that callback.
    void SetButtonSlot(int inIndex, const std::string& inText,
                       std::function<bool(DeclarativeUI::SmartComponent*)> inCallback, bool inCloses);
    void HideButton(int inIndex);
    ButtonSlot& GetButtonSlot(int inIndex) { return mButtons[static_cast<std::size_t>(inIndex)]; }

    // The don't-show-again checkbox: shown with its text; the callback runs
    // when one of inButtons closes the popup with the box ticked.
    void EnableCheckbox(const std::string& inText, std::function<void()> inCallback, std::vector<int> inButtons);

    DeclarativeUI::SmartComponent* GetTitlePart() const { return mTitle; }
    DeclarativeUI::SmartComponent* GetTitleIconPart() const { return mTitleIcon; }
    DeclarativeUI::SmartComponent* GetMessagePart() const { return mMessage; }
    DeclarativeUI::SmartComponent* GetSeparatorPart() const { return mSeparator; }
    DeclarativeUI::SmartComponent* GetCheckbox() const { return mCheckbox; }
    DeclarativeUI::SmartComponent* GetCheckboxContainer() const { return mCheckboxContainer; }
    int GetExtraHeight() const { return mExtraHeight; }
    void SetAutoResize(bool inAutoResize) { mAutoResize = inAutoResize; }
    // Resized, but never below the size it was declared with: a short message
    // keeps the popup's look, a long one makes it taller.
    void SetGrowOnly(bool inGrowOnly) { mGrowOnly = inGrowOnly; }
    bool GetAutoResize() const { return mAutoResize; }
    void SetClicksOutsideClose(bool inClose) { mClicksOutsideClose = inClose; }
    // Another icon than the type's (UTF-8 glyph of the icon font), set after SetType.
    virtual void SetIconText(const std::string& inGlyph);
    // The type title and the icon glyph (UTF-8) of a type.
    static const char* TypeTitle(int inType);
    static std::string TypeGlyph(int inType);

    static constexpr const char* kMissingPart = "Missing mandatory component in IMessagePopup";

protected:
    // The popup closes itself after a button asked for it.
    virtual void ClosePopup();
    // The click of slot inIndex (kOutside: anything else): its callback, the
    // checkbox callback when asked for, and the closing.
    void RunButton(int inIndex, DeclarativeUI::SmartComponent* inComponent);

    DeclarativeUI::SmartComponent* mTitle = nullptr;
    DeclarativeUI::SmartComponent* mTitleIcon = nullptr;
    DeclarativeUI::SmartComponent* mMessage = nullptr;
    DeclarativeUI::SmartComponent* mSeparator = nullptr;
    std::array<ButtonSlot, kButtonCount> mButtons;
    bool mCheckboxEnabled = false;
    DeclarativeUI::SmartComponent* mCheckboxContainer = nullptr;
    DeclarativeUI::SmartComponent* mCheckbox = nullptr;
    DeclarativeUI::SmartComponent* mCheckboxText = nullptr;
    std::function<void()> mCheckboxCallback;
    std::vector<int> mCheckboxButtons;
    bool mLayoutInProgress = false;
    int mExtraHeight = 0;
    bool mClicksOutsideClose = false;
    bool mAutoResize = false;
    bool mGrowOnly = false;
    // The message's height as first laid out (the least a growing popup keeps).
    int mDeclaredMessageHeight = -1;

private:
    std::string mKind;
};

} // namespace Vorlake::JuceVorlakeLib
