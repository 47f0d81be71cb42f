// The filter entry list of the preset browser: the entries of one filter
// category (banks, types, subtypes, characteristics, designers, variations)
// shown as toggle elements, one per entry name, laid out as a grid with a
// fixed number per row or as a flow of chips whose width follows their text.
// The user selects entries with the mouse or the keyboard and pages through
// them; the list reports through named signals and is driven through named
// slots. Every other filter widget derives from it.
//
// The elements form a pool that only grows: a fill with fewer names hides
// the surplus elements, which later fills name again. Element i always shows
// entry i; an entry is selected exactly when its element is on. The entry
// " + " (adding a new name) and the last-element name are never selected.
//
// SmartFilledComponent is the list a filter controller can drive: with one
// attached, the selection lives in the controller and every list of the
// category shows it.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "PresetBrowser/EditableButton.h"
#include "PresetBrowser/SmartFilledSettings.h"

#include <atomic>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class MessagePopup;
class SShared;
class UIBuilder;
} // namespace DeclarativeUI
class TextInputPopup;
class ZoomableComponent;
class SmartFilledController;
class IFilterOwner;
class IFilterEntryList;

class SimpleFilledComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class SimpleFilledComponentDefaultAH : public juce::AccessibilityHandler
    {
    public:
        explicit SimpleFilledComponentDefaultAH(SimpleFilledComponent& inList)
            : juce::AccessibilityHandler(inList, juce::AccessibilityRole::button,
                                         juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                                [&inList] { inList.Press(); })),
              mList(&inList)
        {
        }
        SimpleFilledComponent* mList;
    };
    class SimpleFilledComponentIgnoredAH : public juce::AccessibilityHandler
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(SimpleFilledComponent& inList)
            : juce::AccessibilityHandler(inList, juce::AccessibilityRole::ignored,
                                         juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                                [&inList] { inList.Press(); })),
              mList(&inList)
        {
        }
        SimpleFilledComponent* mList;
    };

    static constexpr const char* kArrowKeysHint = ", use arrow keys to navigate through.";
    static constexpr const char* kTabHint = ", use tab to navigate through.";
    static constexpr int kNamedEditorMaxLength = 16;

    SimpleFilledComponent(const std::string& inName, const SmartFilledSettings& inSettings);
    ~SimpleFilledComponent() override;

    // The tag "simplefilledcomponent".
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- Entries (virtual: the filter widgets answer from their controllers) --
    // The selected names, sorted without duplicates, without " + " and the
    // last-element name.
    virtual std::vector<std::string> GetSelectedNames() const;
    // The texts of the shown elements, in order (hidden surplus elements of
    // the pool keep old names only for reuse).
    virtual std::vector<std::string> GetAllNames() const;
    virtual bool IsEntryMatching(const std::string& inName) const;
    virtual bool IsEntrySelected(const std::string& inName) const;
    // True when an element with that text is disabled (itself or through an ancestor).
    virtual bool IsEntryDisabled(const std::string& inName) const;
    // A new name typed into the " + " entry: selected, with a fresh " + " after it.
    virtual void AddEntry(const std::string& inName);
    virtual void FocusEdgeElement(bool inFirst);
    virtual void GrabListFocus();
    // Shows these names, one element each (the last-element name after them).
    virtual void Fill(const std::vector<std::string>& inNames);
    virtual void SetElementCount(std::size_t inCount);
    // Brings element inIndex in line with its entry (selected, matching,
    // shown). Throws std::out_of_range for an index outside the pool.
    virtual void UpdateElement(std::size_t inIndex);
    virtual void HighlightElement(std::size_t inIndex);
    virtual void ScrollElementIntoView(std::size_t inIndex, float inFraction = 0.f);
    virtual void Reorganize();
    virtual std::string GetAddEntryName() const { return " + "; }
    virtual void OnEntryToggled(bool inSelected, const std::string& inName, bool inCommandHeld, bool inNotify);
    virtual void OnEntriesToggled(const std::vector<std::string>& inNames, bool inCommandHeld, bool inNotify);
    virtual void ClearSelection(bool inRefilter);
    virtual juce::uint32 GetElementBackgroundColour(std::size_t inIndex, bool inSelected) const;
    // The image of an entry (or its hover image) under image-path, with the
    // default image when asked; empty when none loads.
    virtual std::string GetElementImagePath(const std::string& inName, bool inHover, bool inUseDefault);
    // Forgets the image paths found for an entry (and its hover image), so
    // that the next look-up finds a file that was added or removed since.
    void ForgetElementImagePath(const std::string& inName);
    virtual void PlaceElementDecorations(std::size_t inIndex);
    virtual void OnElementUpdated(EditableButton& /*ioElement*/, const std::string& /*inName*/, bool /*inSelected*/,
                                  bool /*inMatching*/)
    {
    }
    // Element inIndex was shown or hidden (its decorations follow it).
    virtual void OnElementShown(std::size_t /*inIndex*/, bool /*inVisible*/) {}

    // -- Selection, navigation, paging ------------------------------------------
    // Every element is on exactly when its text is one of the names; with
    // notify, SelectedNames is sent after each element.
    void SelectItemsByName(const std::vector<std::string>& inNames, bool inNotify);
    // One page forward or back while paging.
    void ScrollBy(bool inForward);
    void MoveFocus(bool inForward);
    void ClearHighlight();
    void SetShowSelectedOnly(bool inOn);
    void UpdateTitleColour();
    // A hexadecimal ARGB text; anything else is the unset colour.
    void SetActiveTextColour(const std::string& inText);
    void SetEditorAllowedCharacters(const std::string& inCharacters);
    // The texts of the visible elements, without " + " and the last-element name.
    std::set<std::string> GetVisibleNames() const;

    // -- State ---------------------------------------------------------------
    const SmartFilledSettings& GetSettings() const { return mSettings; }
    std::size_t GetPoolSize() const { return mElements.size(); }
    std::size_t GetShownCount() const { return mShownCount; }
    // The element at inIndex of the pool; throws std::out_of_range outside it.
    EditableButton& GetElement(std::size_t inIndex) const;
    // The names shown, in order.
    std::vector<std::string> GetEntries() const;
    // A shown element, or null.
    EditableButton* GetEntryComponent(std::size_t inIndex) const;
    int GetFirstVisible() const { return mFirstVisible; }
    bool IsShowingAll() const { return mShowAll; }
    std::int64_t GetRowCount() const { return mRowCount; }
    const std::vector<int>& GetRowLengths() const { return mRowLengths; }
    std::size_t GetFocusIndex() const { return mFocusIndex; }
    std::optional<std::size_t> GetHighlighted() const { return mHighlighted; }
    // The title child of an element, or null.
    DeclarativeUI::SmartComponent* GetTitle(std::size_t inIndex) const;
    std::size_t GetSeparatorCount() const { return mSeparators.size(); }
    DeclarativeUI::SmartComponent& GetSeparator(std::size_t inIndex) const;

    // Arrow-key navigation between the elements (and the accessibility role).
    void SetKeyboardNavigation(bool inOn);
    bool GetKeyboardNavigation() const { return mKeyboardNavigation; }
    void SetTabResult(bool inResult) { mTabResult = inResult; }
    void SetAllowCommandSelection(bool inAllow) { mAllowCommandSelection = inAllow; }
    void SetNavigationHint(const std::string& inHint) { mNavigationHint = inHint; }
    const std::string& GetNavigationHint() const { return mNavigationHint; }
    void SetLastElementWidth(int inWidth) { mLastElementWidth = inWidth; }
    // A list created after the GUI finished loading (a subtype row) becomes
    // ready for layout as its InitAfterAllGUILoaded would make it, scrolled
    // by that viewport.
    void PrepareLateList(ZoomableComponent* inViewport);

    // -- SmartComponent and listener ----------------------------------------------
    bool keyPressed(const juce::KeyPress& inKey) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    void OnFocusLost(DeclarativeUI::SmartComponent* inComponent) override;

protected:
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;

    // The width a flow gives element inIndex, inTextWidth being what its
    // text asks (lists whose entries are pictures answer otherwise).
    virtual int FlowElementWidth(std::size_t /*inIndex*/, int inTextWidth) const { return inTextWidth; }
    // The element's index in the pool, or nothing for another component.
    std::optional<std::size_t> IndexOf(const DeclarativeUI::SmartComponent* inComponent) const;
    bool IsSpecialName(const std::string& inName) const;
    // True while the list itself brings an element in line with its entry.
    bool IsUpdatingElement() const { return mUpdatingElement.load(std::memory_order_acquire); }
    // The list's text colour, transparent black when it has none.
    juce::uint32 ListTextColour() const;
    void EmitSelectedNames();
    void SetElementName(std::size_t inIndex, const std::string& inName);

    SmartFilledSettings mSettings;
    float mRenderScale = 1.0f;
    DeclarativeUI::MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;
    ZoomableComponent* mZoomableAncestor = nullptr;

    struct SignalHolders;
    std::unique_ptr<SignalHolders> mSignals;

private:
    void ConfigureElement(EditableButton& ioElement);
    // The colours, borders and corners an element takes from the list's
    // options; a title button takes them too (without the state images).
    void ApplyElementColours(Button& ioButton, bool inWithImages);
    // The hover border of a list drawn with a border: from the selected
    // border colour, else the selected text colour, at highlight-alpha.
    juce::uint32 HighlightBorderColour() const;
    void ShowElement(std::size_t inIndex, bool inVisible);
    void UpdateTitle(std::size_t inIndex, const std::string& inName, bool inSelected, bool inMatching);
    std::int64_t FlowLayout(int& outTotalWidth);
    std::int64_t GridLayout();
    void PlaceSeparators();
    bool FocusElement(std::size_t inIndex);
    bool IsUsable(const EditableButton& inElement) const;

    std::vector<std::unique_ptr<EditableButton>> mElements;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mTitles;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSeparators;
    std::size_t mShownCount = 0;
    std::vector<int> mRowLengths;
    std::int64_t mRowCount = 0;
    int mFirstVisible = -1;
    int mMaxRows = 0;
    bool mShowAll = true;
    std::size_t mFocusIndex = 0;
    std::optional<std::size_t> mHighlighted;
    std::unordered_map<std::string, std::string> mImagePathCache;
    // The drawables declared inside the list's node: every element paints a copy.
    std::vector<std::unique_ptr<IDrawable>> mElementDrawables;
    std::optional<juce::Rectangle<int>> mTitleBounds;
    std::optional<juce::Rectangle<int>> mElementBounds;
    bool mLayoutReady = false;
    bool mInReorganize = false;
    std::atomic<bool> mUpdatingElement{false};
    bool mKeyboardNavigation = true;
    bool mTabResult = true;
    bool mAllowCommandSelection = true;
    bool mShowSelectedOnly = false;
    int mLastElementWidth = 0;
    int mAccessibilityOrder = 1;
    std::string mNavigationHint = kArrowKeysHint;
    int mEditorMaxLength = 0;
    std::string mEditorAllowedCharacters;
};

// The entry list a filter controller drives. Without a controller it is the
// plain list; with one, the selection and the entry names are the
// controller's, and a click changes the controller's selection.
class SmartFilledComponent : public SimpleFilledComponent
{
public:
    using SimpleFilledComponent::SimpleFilledComponent;
    ~SmartFilledComponent() override;

    // The tag "smartfilledcomponent": created unlinked, focus-after-click off.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // What that tag's creation sets on a new list (the bank list is set up
    // the same way).
    static void SetUpAsCreated(SmartFilledComponent& ioList) { ioList.SetFocusAfterClick(false); }

    void SetController(SmartFilledController* inController);
    SmartFilledController* GetController() const { return mController; }
    void SetFocusAfterClick(bool inFocus) { mFocusAfterClick = inFocus; }
    bool GetFocusAfterClick() const { return mFocusAfterClick; }
    // Whether the list shows what several presets of the browser's result
    // list have (the info panel's summary of a multi-selection).
    void SetSeveralRowsSelected(bool inSeveral) { mSeveralRowsSelected = inSeveral; }
    bool GetSeveralRowsSelected() const { return mSeveralRowsSelected; }

    std::vector<std::string> GetSelectedNames() const override;
    std::vector<std::string> GetAllNames() const override;
    // Without a controller every name matches.
    bool IsEntryMatching(const std::string& inName) const override;
    bool IsEntrySelected(const std::string& inName) const override;
    // Linked, the typed name becomes an entry of the controller, selected
    // and matching, and every list of the category shows it.
    void AddEntry(const std::string& inName) override;
    void OnEntryToggled(bool inSelected, const std::string& inName, bool inCommandHeld, bool inNotify) override;
    // Several names switched on at once: an exclusive pick first clears the
    // controller's selection (an empty name is never selected).
    void OnEntriesToggled(const std::vector<std::string>& inNames, bool inCommandHeld, bool inNotify) override;
    void ClearSelection(bool inRefilter) override;
    // The entry the controller's keyboard focus is on shows the hover colour.
    juce::uint32 GetElementBackgroundColour(std::size_t inIndex, bool inSelected) const override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    // Links the list to the filter controller its name stands for in the
    // build's preset browser (when there is one), then applies
    // default-selected.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // The list as its controller's attached lists see it (the active
    // filters read the selection through it).
    IFilterEntryList& GetEntryList();
    // Links the list without registering it as a view of the controller (a
    // subtype row of the types filter, which its controller fills itself).
    void AttachController(SmartFilledController* inController);

private:
    class EntryList;
    void DetachController();
    SmartFilledController* mController = nullptr;
    // Linked as one of the controller's views (SetController), not attached.
    bool mIsView = false;
    // Shared: the inherited constructors need no complete type to release it.
    std::shared_ptr<EntryList> mEntryList;
    bool mFocusAfterClick = false;
    bool mSeveralRowsSelected = false;
};

// The drawable scale of a style (1 without one): sizes given in the style's
// units are divided by it.
float StyleScale(const IDrawable* inStyle);

// The filter controller of the owner that a browser list of that component
// name shows ("List Packs Filter", "Home Types Filter", ...); null for any
// other name.
SmartFilledController* FindFilterOfList(IFilterOwner& ioOwner, const std::string& inComponentName);

// The preset browser whose filter controllers the filter lists of one build
// link to, for as long as the object lives (one owner per build context).
class ScopedFilterOwner
{
public:
    ScopedFilterOwner(const DeclarativeUI::SShared& inShared, IFilterOwner* inOwner);
    ~ScopedFilterOwner();
    ScopedFilterOwner(const ScopedFilterOwner&) = delete;
    ScopedFilterOwner& operator=(const ScopedFilterOwner&) = delete;
    // The owner of that build context; null: its lists stand alone.
    static IFilterOwner* Find(const DeclarativeUI::SShared& inShared);

private:
    const DeclarativeUI::SShared* mShared;
};

// Puts the creators of "simplefilledcomponent", "smartfilledcomponent" and
// "editablebutton" into the UI builder's factory.
void RegisterSmartFilledWidgets();

} // namespace Vorlake::JuceVorlakeLib
