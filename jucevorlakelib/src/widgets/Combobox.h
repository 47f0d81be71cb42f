// Combo boxes of the declarative editor: the closed box that shows one item
// text with an optional drop-down glyph (ComboboxView), the box bound to a
// discrete parameter with its popup menu, display order, exclusions,
// submenus and disabled items (Combobox), and the box whose drop-down is a
// window designed in the GUI XML (ComboboxCustom).
//
// Item indexes are either parameter indexes (the position in the parameter's
// item list) or display indexes (the position in the popup). The disabled
// flags are kept per parameter index, whatever the display order, so that
// "disable-elements", "SetItemDisabled", the popup and the custom window all
// grey out the same items.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ReferencePosition.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class ButtonBase;

class ComboboxView : public DeclarativeUI::SmartComponent
{
public:
    explicit ComboboxView(const std::string& inName);

    // Reads the text and drop-down attributes of the node (and its style).
    void SetComboboxViewAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void SetUpDropDown(bool inDisplay, juce::Colour inColour, juce::Colour inHoverColour, const juce::Font& inFont,
                       const std::string& inIcon, float inSize, bool inResponsive, int inOffsetX, int inOffsetY,
                       bool inOnLeft);
    // Shows an item text; the argument is cut in place to the byte limit.
    void SetDisplayedText(std::string& ioText);
    // Narrows (and, with the glyph on the left, moves) the text rectangle so
    // that the text leaves room for the glyph.
    void LayoutDropDown();
    // Where the glyph is drawn, in component coordinates (empty without one).
    juce::Rectangle<int> GetDropDownBounds() const;

    // Cuts a UTF-8 text to at most inMaxBytes bytes without splitting a
    // character.
    static void CutUtf8(std::string& ioText, std::size_t inMaxBytes);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;
    // Drawn over the text and the glyph.
    virtual void PaintOverlay(juce::Graphics& ioGraphics) = 0;

    std::string mDefaultText;
    std::int32_t mNbCharMax = -1;
    bool mTextDisplayed = true;
    bool mDisplayDropDown = false;
    std::string mDropDownIcon;
    std::int32_t mDropDownOffsetX = 0;
    std::int32_t mDropDownOffsetY = 0;
    juce::Colour mDropDownColour{kUnsetColour};
    juce::Colour mDropDownHoverColour{kUnsetColour};
    juce::Font mDropDownFont;
    bool mDropDownOnLeft = false;
    float mDropDownSize = -1.0f;
    bool mResponsiveDropDown = false;

private:
    juce::Font GlyphFont(float& outHeight, float& outWidth) const;

    // The text rectangle as the node's attributes gave it, and the box size it
    // was taken at: every layout starts again from it.
    bool mHasTextBase = false;
    juce::Rectangle<float> mTextBase;
    juce::Point<int> mTextBaseSize;
};

// One entry of a box's drop-down list with "uses-icon": a plain component
// drawn with the box's font and colours, so that a text in an icon font shows
// as its icon. It lives for one opening of the list.
class ComboboxIconItem : public DeclarativeUI::SmartComponent
{
public:
    using SmartComponent::SmartComponent;
};

class Combobox : public ComboboxView, public DeclarativeUI::IViewControlled
{
public:
    struct SubMenu
    {
        std::string mTitle;
        std::vector<std::uint32_t> mPositions;
        bool mEnabled = true;
    };
    static constexpr std::uint32_t kNotDisplayed = 0xFFFFFFFFu;

    // inParamIds: the main parameter first, then the optional two-valued one.
    Combobox(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
             const std::vector<int>& inParamIds);
    // Bound to the one parameter alone.
    Combobox(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId);
    ~Combobox() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // Binds the box from the node (macro, tooltip options, MIDI learn), then
    // reads its own attributes. With inReplaceList the node's parameter list
    // replaces the single binding the box was made with.
    void SetComboboxAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                               const DeclarativeUI::ParametersAttributes& inRecord, bool inReplaceList);
    // The widget editor's rows: the component's plus the box's own options.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    // "2_0_1", ranges "3-5": parameter indexes in display order.
    void SetDisplayOrder(const std::string& inText);
    void SetDisplayOrder(const std::vector<int>& inOrder);
    void ExcludeElements(const std::vector<std::string>& inTexts);
    void DisableElements(const std::vector<std::string>& inTexts);
    void AddSubMenu(const std::string& inTitle, const std::string& inText);
    void AddMainViewReplacementText(const std::unordered_map<std::string, std::string>& inReplacements);
    void AddRenamedElements(const std::string& inText);

    void UpdateViewFromModel(int inParamId) override;
    // Shows the parameter's item in the closed box.
    virtual void UpdateTextValue();
    // Sends the item at the display value to the parameter.
    virtual void UpdateModelFromDisplayValue();
    // The parameter index of the displayed item; -1 when none is displayed.
    int GetParamIdxDisplayed();
    void SwitchToIdx(int inParamIndex);
    // Shows the popup (modal) and applies the choice; the chosen id, 0 when
    // dismissed.
    int BuildPopupMenu();
    // Step through the displayed items, wrapping; nothing when none is displayed.
    void SetNextItem();
    void SetPreviousItem();
    // inParamIndex is a parameter index; out of range is ignored.
    void SetItemDisabled(int inParamIndex, bool inDisabled);
    bool IsItemDisabled(int inParamIndex) const;
    // The item text of a display index, as the popup lists it.
    std::string GetItemText(std::uint32_t inDisplayIndex);
    // The same from the parameter's item names, read once by the caller.
    std::string GetItemText(std::uint32_t inDisplayIndex, const std::vector<std::string>& inNames) const;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintOverlay(juce::Graphics& ioGraphics) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::uint32_t GetDisplayValue() const { return mDisplayValue; }
    std::uint32_t GetNbDisplayed() const { return mNbDisplayed; }
    std::size_t GetNbMainItems() const { return mNbMainItems; }
    const std::vector<std::int32_t>& GetDisplayToParam() const { return mDisplayToParam; }
    const std::vector<SubMenu>& GetSubMenus() const { return mSubMenus; }

    bool mShowHeader = true;
    bool mUsesIcon = false;
    juce::Colour mActiveItemColour{kUnsetColour};
    std::int32_t mItemHeight = -1;
    bool mUpdateSelectedText = true;
    bool mForceNotifyParam = false;
    bool mAlignPopupRight = false;
    bool mHasAdditionalParam = false;
    std::string mHeaderName;
    bool mShowPopup = true;
    float mItemHeightRatio = 1.0f;

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    int ItemCount();
    std::vector<std::string> ItemNames();
    // The controller of the main parameter, or null without one.
    DeclarativeUI::IBoundParameterController* MainController();
    void ResetDisplayMapping();

    std::uint32_t mDisplayValue = 0;
    std::vector<std::int32_t> mParamToDisplay;
    std::vector<std::int32_t> mDisplayToParam;
    std::uint32_t mNbDisplayed = 0;
    std::size_t mNbMainItems = 0;
    std::vector<bool> mItemDisabled;
    std::unordered_map<std::uint32_t, std::string> mItemTexts;
    std::unordered_map<std::string, std::string> mReplacementTexts;
    std::vector<SubMenu> mSubMenus;

private:
    // The tokens of a display-order text with its ranges expanded.
    std::vector<std::string> ExpandOrderTokens(const std::string& inText, bool inNegativeBoundIsError);
    void EmitParamIdSignal(float inValue);

    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mSwitchIdx;
    std::unique_ptr<DeclarativeUI::SignalOf<void(int)>> mClickOnItem;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mClickOnItemString;
    DeclarativeUI::SignalOf<void(int, float)> mValueChangedWithId;
    DeclarativeUI::SignalOf<void(int)> mDiscreteValueChanged;

    friend class ComboboxCustom;
};

// A combo box whose drop-down is a window of the GUI XML with one button per
// item; the window places itself against the box.
class ComboboxCustom : public Combobox,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::ReferencePositionHandler
{
public:
    ComboboxCustom(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                   DeclarativeUI::SmartComponent* inWindow);
    ~ComboboxCustom() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void OpenCustomComp();
    void CloseCustomComp();
    bool IsOpen() const { return mOpen; }
    DeclarativeUI::SmartComponent* GetWindow() const { return mWindow; }
    const std::vector<ButtonBase*>& GetItemButtons() const { return mItemButtons; }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    std::string mReferenceName;
    std::vector<std::string> mReferenceContainers;
    std::string mWindowText;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    bool mItemUsesTextArray = false;

private:
    void BindCustomComponent();
    void CollectItemButtons();
    void RefreshItemButtons();
    void ForgetItemButtons();
    int ItemButtonIndex(const DeclarativeUI::SmartComponent* inComponent) const;
    void CloseWindow();

    DeclarativeUI::SmartComponent* mWindow;
    DeclarativeUI::ReferencePositionHandler* mWindowHandler = nullptr;
    bool mOpen = false;
    std::vector<ButtonBase*> mItemButtons;
    ButtonBase* mCloseButton = nullptr;
};

// Puts the creators of "combobox" and "combobox-custom" into the UI builder's
// factory.
void RegisterComboboxWidgets();

} // namespace Vorlake::JuceVorlakeLib
