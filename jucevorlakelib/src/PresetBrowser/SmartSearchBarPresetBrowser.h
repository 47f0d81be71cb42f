// The preset browser's search bar and its proposals: while the user types,
// SearchResultDialog proposes the preset types, subtypes, styles and banks
// whose names contain the text; choosing one (click, or Return on the proposal
// selected with the arrow keys) adds it to that filter, clears the text and
// selects the first preset of the new results.
#pragma once

#include "PresetBrowser/SmartSearchBar.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class ActiveFiltersComponent;
class PresetBrowserController;
class SearchResultDialog;
class SmartSearchBarPresetBrowser;

// The filter category of a proposal.
enum class SearchFilterType
{
    Instrument = 0,
    Type = 1,
    Subtype = 2,
    Style = 3,
    Bank = 4,
    Designer = 7,
    Artist = 8,
};
// "Instrument", "Type", ...; std::runtime_error "Invalid filter type conversion." above 8.
std::string FilterTypeToString(int inCode);

struct SearchProposal
{
    int mCode = 0;
    std::string mName;
};

// The names of types (at most 3), subtypes (2), styles (3) and banks (2) of the
// visible presets of the controller's instrument that contain inText, compared
// in lower case; the text is a bound LIKE pattern, so '%', '_' and '\'' stand
// for themselves. In that order of categories.
std::vector<SearchProposal> FindSearchProposals(PresetBrowserController& ioController, const std::string& inText);

// One proposal of the dialog: a rounded chip with the name.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    SearchResultComponent(const SearchProposal& inProposal, int inIndex, SmartSearchBarPresetBrowser* inBar);
    const SearchProposal& GetProposal() const { return mProposal; }
    int GetIndex() const { return mIndex; }
    void SetColours(juce::Colour inBackground, juce::Colour inText);
    // The font of the name (its container's, at the proposals' height).
    void SetNameFont(const juce::Font& inFont) { mFont = inFont; }
    const juce::Font& GetNameFont() const { return mFont; }
    // The radius of the four rounded corners.
    void SetCornerSize(float inSize);
    float GetCornerSize() const { return mCornerSize; }
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    // A screen reader sees a button whose press applies the proposal as a click does.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // Applies the proposal (nothing without a search bar).
    void Apply();

private:
    SearchProposal mProposal;
    int mIndex;
    SmartSearchBarPresetBrowser* mBar;
    juce::Colour mBackground;
    juce::Colour mText;
    juce::Font mFont{28.0f};
    float mCornerSize = 10.0f;
};

class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kZoneCount = 7;
    SearchResultDialog(const std::string& inName, PresetBrowserController* inController);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName,
                                                                 PresetBrowserController* inController);

    void SetSearchBar(SmartSearchBarPresetBrowser* inBar) { mSearchBar = inBar; }
    // Runs the search at (x, y) with that width; shown when any proposal was placed.
    void Search(const std::string& inText, int inX, int inY, int inWidth);
    void Hide();
    bool IsShown() const { return mShown; }
    const std::vector<SearchResultComponent*>& GetResults() const { return mResults; }
    int GetSelectedIndex() const { return mSelectionActive ? mSelected : -1; }
    void SelectNextResult();
    void SelectPreviousResult();
    void SelectNextCategory();
    void SelectPreviousCategory();
    void RefreshColours();
    // No proposal selected, the selection flag as given; the colours follow.
    void ClearSelection(bool inActive);

    void UpdateAfterChildrenLoading() override;
    // A new layout (the editor resized) or a close puts the proposals away.
    void LayoutChildren() override;
    void CloseComponent() override { Hide(); }
    bool keyPressed(const juce::KeyPress& inKey) override;
    // Focus gone outside the dialog (from it or from a proposal): the proposals close.
    void focusLost(FocusChangeType inCause) override;
    void focusOfChildComponentChanged(FocusChangeType inCause) override;
    // Whether inComponent is the dialog or inside it.
    bool Holds(const juce::Component* inComponent) const;

private:
    static int ZoneOf(int inCode);
    // The search bar's size in this dialog's parent over its own (the zoom of
    // the content that holds the bar); 1 without a bar or parent.
    float SearchBarZoom() const;
    void HideUnlessFocused();
    void Select(int inIndex);

    PresetBrowserController* mController;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    bool mShown = false;
    DeclarativeUI::SmartComponent* mZones[kZoneCount] = {};
    DeclarativeUI::SmartComponent* mContainers[kZoneCount] = {};
    std::vector<SearchResultComponent*> mResults;
    bool mSelectionActive = false;
    int mSelected = -1;
    int mZonesWithProposals = 0;
    // A row's height as the GUI file gives it: the rows are laid out in
    // proportion to the dialog, whose height changes with every search.
    int mRowHeight = 0;

public:
    juce::Colour mItemBackground{0x00000000u};
    juce::Colour mItemText{0x00000000u};
    juce::Colour mItemTextActive{0x00000000u};
    int mSearchResultWidth = 0;
    // A proposal's height at 100 % ("proposal-height"; 45 unless given).
    int mProposalHeight = 45;
};

class SmartSearchBarPresetBrowser : public SmartSearchBar
{
public:
    SmartSearchBarPresetBrowser(const std::string& inName, const TextBoxAttribute& inAttributes,
                                PresetBrowserController* inController);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName,
                                                                 PresetBrowserController* inController);

    // Applies proposal inIndex; false off the results.
    bool SelectResult(int inIndex);
    void HideResults();
    SearchResultDialog* GetDialog() const { return mDialog; }
    // Runs the dialog's search for the current text (hides it for an empty one).
    void RefreshSearch();

    void OnSearchTimer() override { RefreshSearch(); }
    void OnReturnTimer() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // A click into a bar that holds a text shows that text's proposals again.
    void mouseDown(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;
    void OnTextChanged() override;
    // Entering edit mode closes the proposals of an earlier search.
    void SetEditing(bool inEditing) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& ioEditor) override;
    void textEditorFocusLost(juce::TextEditor& ioEditor) override;

    // "Currently ..." : the active filters as a screen reader reads them.
    std::string GetActiveFiltersDescription() const;
    // The chip row the browser controller shows its active filters in.
    ActiveFiltersComponent* ActiveFilters() const;
    // The editor's accessible title for the current text.
    void UpdateAccessibleDescription();
    // The editor takes the focus with the whole text selected.
    void SelectAllText();
    // The last text given to the screen reader (told only while one is active).
    const std::string& GetLastAnnouncement() const { return mLastAnnouncement; }

private:
    // The focus goes to the first (Right) or last (Left) active-filter chip,
    // or "No active filter" is announced.
    void MoveIntoActiveFilters(bool inFirst);
    void Announce(const std::string& inText);

    PresetBrowserController* mController;
    SearchResultDialog* mDialog = nullptr;
    std::string mLastAnnouncement;
    DeclarativeUI::SignalOf<void()> mFilterValidatedVoid;
    DeclarativeUI::SignalOf<void(int)> mFilterValidated;
    DeclarativeUI::SignalOf<void()> mDeleteKeyPressed;
};

class IPresetManager;
// The creators; their controller is inManager's, or the build context's manager's.
void RegisterSearchBarPresetBrowserWidgets(IPresetManager* inManager = nullptr);

} // namespace Vorlake::JuceVorlakeLib
