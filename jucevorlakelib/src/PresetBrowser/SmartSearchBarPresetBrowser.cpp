/*
 * Offers filter proposals for the text of the preset search field and turns a chosen one into a
 * change of that filter's selected names. The bar hands its text and bottom left corner to the
 * dialog, which queries the database through the controller, builds a chip per proposal and lays
 * the chips out in rows by category. A click, a screen reader press or Return sends a chip's index
 * back to the bar, which closes the dialog, applies the name, empties the text and publishes the
 * empty search. Bar and dialog hold pointers to each other, tied in InitAfterAllGUILoaded, so that
 * step has to come before any proposals are shown. Keyboard focus decides how long the dialog
 * stays open, and keys one of the two does not use are passed to the other or to the base class.
 */
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/WorkerThread.h"

#include <limits>
#include <set>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
constexpr const char* kNoController = "The preset Browser Controller hasn't been created yet";
// Indexed by zone, the number ZoneOf returns, not by filter code. The GUI file's component names
// are made from these words: zone 4 is looked up as "Banks Filter Result" and "Banks Filter Zone",
// so a changed word or order breaks the lookup or puts proposals in the wrong row.
constexpr const char* kZoneNames[SearchResultDialog::kZoneCount] = {"Instrument", "Type",     "Subtype", "Style",
                                                                    "Banks",      "Designer", "Artist"};
// Lengths before the render scale, by which Search multiplies them. The one exception is
// kProposalHeight standing in for a row height that is not known.
constexpr int kSpacing = 10;
constexpr int kProposalHeight = 45;
constexpr float kCornerSize = 10.0f;
constexpr float kFontHeight = 28.0f;

// One entry is one query of FindSearchProposals: where to look, how many rows to take at most, and
// the filter code its hits carry.
struct ProposalTable
{
    // A filter code, later cast to SearchFilters::FiltersCategories to find the controller. It is
    // not a zone index: ZoneOf converts it.
    int mCode;
    const char* mTable;
    const char* mColumn;
    int mLimit;
};
// The order here becomes the order of the chips and so of the keyboard walk. Codes must lead to
// rising zones, because the category jumps of the dialog expect the chips of a zone to lie
// together and later zones to follow. The limits allow 3 + 2 + 3 + 2 = 10 rows per search. Codes
// 0, 7 and 8 are not searched, so zones 0, 5 and 6 get no chips and stay hidden.
constexpr ProposalTable kSearched[] = {{1, "Types_V2", "type_v2", 3},
                                       {2, "Subtypes_V2", "subtype_v2", 2},
                                       {3, "Characteristics", "characteristic_key", 3},
                                       {4, "Packs", "pack", 2}};

// A manager given at registration wins over the builder's own. Throwing here means that a widget
// made through the registered creators has a controller; the null tests in the classes cover other
// ways of building them.
PresetBrowserController* ControllerOf(UIBuilder& ioBuilder, IPresetManager* inManager)
{
    IPresetManager* manager = inManager != nullptr ? inManager : ioBuilder.GetShared().mPresetManager;
    PresetBrowserController* controller = manager != nullptr ? manager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error(kNoController);
    return controller;
}

juce::String Utf8(const std::string& inText)
{
    // The size is in bytes, as fromUTF8 expects, not in characters: a name with accented letters
    // would be cut short by a character count.
    return juce::String::fromUTF8(inText.c_str(), static_cast<int>(inText.size()));
}

// The word that names a zone's category in a proposal's accessible title.
std::string CategoryWord(int inZone)
{
    constexpr const char* kWords[SearchResultDialog::kZoneCount] = {"instrument", "type",     "sub-type", "style",
                                                                    "bank",       "designer", "artist"};
    // Takes a zone index, so 5 is "designer" here, while FilterTypeToString knows the designer as
    // code 7.
    return inZone >= 0 && inZone < SearchResultDialog::kZoneCount ? kWords[inZone] : "unknown category";
}
} // namespace

// Takes a filter code, not a zone. The chip's component name starts with the result: code 1 with
// the name "Bass" gives "Type Bass Filter Result".
std::string FilterTypeToString(int inCode)
{
    switch (inCode)
    {
        case 0:
            return "Instrument";
        case 1:
            return "Type";
        case 2:
            return "Subtype";
        case 3:
            return "Style";
        case 4:
            return "Bank";
        case 7:
            return "Designer";
        case 8:
            return "Artist";
        default:
            // Codes 5 and 6 are inside the range but have no word, so they yield an empty string;
            // anything below 0 or above 8 throws.
            if (inCode > 8 || inCode < 0)
                throw std::runtime_error("Invalid filter type conversion.");
            return {};
    }
}

// Returns the hits table by table in the order of kSearched. Without a usable model or with empty
// text the list is empty and no query runs, which the dialog treats like a search without hits.
std::vector<SearchProposal> FindSearchProposals(PresetBrowserController& ioController, const std::string& inText)
{
    std::vector<SearchProposal> proposals;
    PresetBrowserModel* model = ioController.GetUsableModel();
    if (model == nullptr || inText.empty())
        return proposals;
    const std::string pattern = PresetBrowserController::MakeLikePattern(inText);
    for (const ProposalTable& table : kSearched)
    {
        // The limit is appended as text, so the statement from BuildNameSearchQuery has to end
        // where a LIMIT clause may follow.
        const std::string sql = ioController.BuildNameSearchQuery(pattern, table.mTable, table.mColumn) + " LIMIT " +
                                std::to_string(table.mLimit);
        // A null column is an SQL NULL and is skipped, since no name can be built from a null
        // pointer. Returning 0 follows SQLite's callback convention and lets the remaining rows
        // come; another value would abort the query.
        const int code = model->GetDatabase().query(sql, {}, [&](int inCount, char** inRow, char**) {
            for (int i = 0; i < inCount; ++i)
                if (inRow[i] != nullptr)
                    proposals.push_back({table.mCode, inRow[i]});
            return 0;
        });
        // The proposals of a table whose statement failed are missing: the
        // log says which and why, the other tables still propose.
        if (code != 0)
            CLog::Write("database", kLogError, KYV_LOG_HERE, "The search proposals of ", table.mTable,
                        " could not be read (SQLite code ", code, "): ", sql);
    }
    return proposals;
}

// -- SearchResultComponent ---------------------------------------------------------------------

SearchResultComponent::SearchResultComponent(const SearchProposal& inProposal, int inIndex,
                                             SmartSearchBarPresetBrowser* inBar)
    : SmartComponent(FilterTypeToString(inProposal.mCode) + " " + inProposal.mName + " Filter Result"),
      mProposal(inProposal), mIndex(inIndex), mBar(inBar)
{
    // Select gives the chosen chip the keyboard focus, and JUCE gives it to a component that wants
    // it. With the focus on a chip, Holds finds it inside the dialog and the dialog stays open.
    setWantsKeyboardFocus(true);
}

// The chip does not know whether it is selected or its filter active: RefreshColours works that
// out and pushes the two colours in.
void SearchResultComponent::SetColours(juce::Colour inBackground, juce::Colour inText)
{
    mBackground = inBackground;
    mText = inText;
    repaint();
}

void SearchResultComponent::SetCornerSize(float inSize)
{
    mCornerSize = inSize;
    repaint();
}

void SearchResultComponent::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    Apply();
}

// Shared by the mouse and the accessibility press action. Only the index travels, so it has to
// match the chip's position in the dialog's mResults; SelectResult checks the range before it
// reads the proposal.
void SearchResultComponent::Apply()
{
    if (mBar != nullptr)
        mBar->SelectResult(mIndex);
}

namespace
{
// Lets a screen reader press the chip as a button. The lambda keeps a reference to the chip, which
// holds because JUCE keeps the handler inside the component it was created for.
struct SearchResultComponentAH : public juce::AccessibilityHandler
{
    explicit SearchResultComponentAH(SearchResultComponent& inProposal)
        : juce::AccessibilityHandler(inProposal, juce::AccessibilityRole::button,
                                     juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                            [&inProposal] { inProposal.Apply(); }))
    {
    }
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> SearchResultComponent::createAccessibilityHandler()
{
    return std::make_unique<SearchResultComponentAH>(*this);
}

void SearchResultComponent::PaintContent(juce::Graphics& ioGraphics)
{
    ioGraphics.setColour(mBackground);
    ioGraphics.fillRoundedRectangle(getLocalBounds().toFloat(), mCornerSize);
    ioGraphics.setColour(mText);
    ioGraphics.setFont(mFont);
    // The last argument lets JUCE end a name that does not fit with an ellipsis; this matters
    // because the chip's width is an estimate from the name's length, not a measurement of the
    // text.
    ioGraphics.drawText(Utf8(mProposal.mName), getLocalBounds(), juce::Justification::centred, true);
}

// -- SearchResultDialog ------------------------------------------------------------------------

SearchResultDialog::SearchResultDialog(const std::string& inName, PresetBrowserController* inController)
    : SmartComponent(inName), mController(inController)
{
}

std::unique_ptr<SmartComponent> SearchResultDialog::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName,
                                                           PresetBrowserController* inController)
{
    auto dialog = std::make_unique<SearchResultDialog>(inName, inController);
    SmartComponent::GetSmartComponentAttribute(&inNode, dialog.get(), ioBuilder.GetShared());
    const Envelopes::AttributeReader reader(inNode, ioBuilder.GetShared());
    // The members' own values are passed as defaults, so an attribute missing from the element
    // leaves the colour as it was.
    dialog->mItemBackground = reader.Colour("item-bg-color", dialog->mItemBackground);
    dialog->mItemText = reader.Colour("item-text-color", dialog->mItemText);
    dialog->mItemTextActive = reader.Colour("item-text-color-active", dialog->mItemTextActive);
    // 0 means no width of its own: Search then takes the width of the search bar. A fraction is
    // dropped by the cast.
    dialog->mSearchResultWidth = static_cast<int>(reader.Float("search-result-width", 0.0f));
    dialog->setVisible(false);
    return dialog;
}

// Resolves two named components for each zone: the container that receives the chips and the zone
// that is shown, hidden and placed as a row. One missing name throws, so the GUI file has to
// define all seven pairs, even for categories that get no proposals.
void SearchResultDialog::UpdateAfterChildrenLoading()
{
    for (int z = 0; z < kZoneCount; ++z)
    {
        mContainers[z] = FindChild(std::string(kZoneNames[z]) + " Filter Result", true);
        if (mContainers[z] == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Results component have been found.");
        mZones[z] = FindChild(std::string(kZoneNames[z]) + " Filter Zone", true);
        if (mZones[z] == nullptr)
            throw std::runtime_error("SearchResultDialog not all mandatory Zones component have been found.");
        // The focus belongs on the chips; a container or zone that took it would hold the focus
        // inside the dialog with no proposal selected.
        mContainers[z]->setWantsKeyboardFocus(false);
        mZones[z]->setWantsKeyboardFocus(false);
        // The cast picks withAlpha's 0 to 255 overload. A plain 0 would be ambiguous between that
        // one and the float overload.
        mContainers[z]->SetBackgroundColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(0)));
    }
    // Zone 0 stands for all rows: Search gives every visible zone this one height.
    mRowHeight = mZones[0]->getHeight();
    setOpaque(true);
}

// Measures the scale between the bar and the dialog's parent by mapping the bar's left and right
// ends and comparing lengths: a bar 200 wide that covers 300 in the parent gives 1.5. Float points
// avoid rounding in the ratio. Without a bar, a parent or a positive result it falls back to 1, so
// that Search can divide by it.
float SearchResultDialog::SearchBarZoom() const
{
    const juce::Component* parent = getParentComponent();
    if (mSearchBar == nullptr || parent == nullptr || mSearchBar->getWidth() <= 0)
        return 1.0f;
    const auto left = parent->getLocalPoint(mSearchBar, juce::Point<float>());
    const auto right =
        parent->getLocalPoint(mSearchBar, juce::Point<float>(static_cast<float>(mSearchBar->getWidth()), 0.0f));
    const float zoom = (right.x - left.x) / static_cast<float>(mSearchBar->getWidth());
    return zoom > 0.0f ? zoom : 1.0f;
}

// The filter codes leave out 5 and 6, so 7 and 8 close up to zones 5 and 6. A code not listed
// lands in zone 0.
int SearchResultDialog::ZoneOf(int inCode)
{
    switch (inCode)
    {
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
            return 4;
        case 7:
            return 5;
        case 8:
            return 6;
        default:
            return 0;
    }
}

// A layout puts the proposals away, since it may have moved the rows and the bar they were placed
// by. For the same reason Search makes the dialog visible as its last step, after its own size
// changes.
void SearchResultDialog::LayoutChildren()
{
    Hide();
    SmartComponent::LayoutChildren();
}

// The chips stay in mResults after hiding and are freed by the next Search, so the list can still
// be read. The selected chip gets its plain colours back, but mSelected and mSelectionActive are
// left as they are; ClearSelection resets those.
void SearchResultDialog::Hide()
{
    if (mSelected >= 0 && mSelected < static_cast<int>(mResults.size()))
        mResults[static_cast<std::size_t>(mSelected)]->SetColours(mItemBackground, mItemText);
    setVisible(false);
    mShown = false;
}

// Rebuilds the proposals from nothing and shows them, or hides the dialog when there are none. inX
// and inY are in the parent's coordinates, while inWidth is the bar's own unzoomed width.
void SearchResultDialog::Search(const std::string& inText, int inX, int inY, int inWidth)
{
    // The containers own the chips, and mResults holds bare pointers to them. Both have to be
    // emptied together, along with the selection that indexes the list.
    for (SmartComponent* container : mContainers)
        if (container != nullptr)
            container->deleteAllChildren();
    mResults.clear();
    mSelectionActive = false;
    mSelected = -1;
    // Read anew: a layout at another zoom gives the rows another height.
    if (mZones[0] != nullptr && mZones[0]->getHeight() > 0)
        mRowHeight = mZones[0]->getHeight();
    const int rowHeight = mRowHeight > 0 ? mRowHeight : kProposalHeight;
    const float scale = GetRenderScale();
    const int width =
        mSearchResultWidth != 0 ? static_cast<int>(scale * static_cast<float>(mSearchResultWidth)) : inWidth;
    // The dialog lies over the whole editor, outside the zoomed content that
    // holds its search bar: it takes the bar's zoom as its own, so that it
    // is laid out in the GUI file's sizes and drawn at the editor's (the
    // transform is set once the layout below is done: a layout of the
    // dialog clears it).
    const float zoom = SearchBarZoom();
    // The transform set at the end scales the position as well as the size, so the position is
    // divided first: an inX of 300 at zoom 1.5 is stored as 200 and drawn at 300. The width is not
    // divided, because it is already in unzoomed lengths.
    setBounds(juce::roundToInt(static_cast<float>(inX) / zoom), juce::roundToInt(static_cast<float>(inY) / zoom), width,
              rowHeight * mZonesWithProposals);
    if (mController == nullptr)
    {
        Hide();
        return;
    }
    SearchResultComponent* last[kZoneCount] = {};
    int counts[kZoneCount] = {};
    // The proposals' fixed sizes are in the GUI file's lengths and take the
    // render scale, as their font does: the shipped file is drawn at half its
    // lengths at 100 %, and proposals of a full 45 in rows of 22 would be cut
    // in half, their names unreadable, and pushed past the zone's right edge,
    // so the user could not read which filter a click adds.
    const float unit = scale;
    for (const SearchProposal& proposal : FindSearchProposals(*mController, inText))
    {
        const int z = ZoneOf(proposal.mCode);
        SmartComponent* container = mContainers[z];
        if (container == nullptr)
            continue;
        // Estimates the width from the byte length of the name. "Bass" gives 16 * 4 + 30 = 94,
        // which at a scale of 0.5 becomes a chip 47 wide.
        const int w = 16 * static_cast<int>(proposal.mName.size()) + 30;
        const int chipW = static_cast<int>(unit * static_cast<float>(w));
        const int chipH = static_cast<int>(unit * static_cast<float>(kProposalHeight));
        const int spacing = static_cast<int>(unit * static_cast<float>(kSpacing));
        // Judged from where the zone's last proposal really ends, as its
        // container placed it.
        const int lastEnd = last[z] != nullptr ? last[z]->getRight() : 0;
        // Where the chip would end, with its gap counted in. After a 47 wide "Bass" at scale 0.5,
        // "Bassoon" (w = 142) comes to 47 + 76 = 123 and needs a container wider than that.
        const int end = lastEnd + static_cast<int>(unit * static_cast<float>(w + kSpacing));
        // The first proposal of a zone is kept however wide it is, so a zone with hits is not left
        // empty. One that does not fit is skipped without ending the loop, since a shorter name or
        // another zone may still have room.
        if (counts[z] > 0 && end >= container->getWidth())
            continue;
        // The index is the place push_back gives the chip at the end of this pass. Proposals are
        // skipped before this line, so the indices have no gaps.
        auto* chip = new SearchResultComponent(proposal, static_cast<int>(mResults.size()), mSearchBar);
        chip->mFlexItem.mAlignSelf = 3;
        chip->mFlexItem.mMarginRight = spacing;
        chip->mFlexItem.mMaxHeight = chipH;
        chip->mFlexItem.mMinWidth = chipW;
        // After the zone's last proposal, not at (0, 0) for the container to
        // arrange: no container places children it did not build from the
        // GUI file (the shipped zones are plain components, and a flex row
        // places only its own XML children), so at (0, 0) every proposal of
        // a zone would lie on top of the one before it: the user would see
        // only the last one and could neither read nor click the others.
        const int x = last[z] != nullptr ? lastEnd + spacing : 0;
        chip->setBounds(x, 0, chipW, chipH);
        chip->SetNameFont(container->GetTextFont().withHeight(kFontHeight * unit));
        chip->SetCornerSize(kCornerSize * unit);
        chip->SetAccessibilityTexts(
            Utf8("Filter by " + CategoryWord(z) + " : " + proposal.mName + ". Press Enter to add this filter"), {}, {},
            false);
        chip->setVisible(true);
        container->addAndMakeVisible(chip);
        container->LayoutChildren();
        last[z] = chip;
        ++counts[z];
        mResults.push_back(chip);
    }
    int zones = 0;
    for (int z = 0; z < kZoneCount; ++z)
        zones += counts[z] > 0 ? 1 : 0;
    if (zones == 0)
    {
        Hide();
        return;
    }
    // Kept for the next search, whose first setBounds uses it as a provisional height.
    mZonesWithProposals = zones;
    // The height set above is the previous search's (none at the first): the
    // dialog takes this search's rows, one under the other at their own height.
    setSize(getWidth(), rowHeight * zones);
    int row = 0;
    for (int z = 0; z < kZoneCount; ++z)
        if (mZones[z] != nullptr)
        {
            mZones[z]->setVisible(counts[z] > 0);
            // The row number grows with visible zones only, so hits close up: with zones 1 and 3
            // filled, they take rows 0 and 1 and no gap is left for zone 2.
            if (counts[z] > 0)
                mZones[z]->setBounds(0, rowHeight * row++, getWidth(), rowHeight);
        }
    RefreshColours();
    setTransform(zoom != 1.0f ? juce::AffineTransform::scale(zoom) : juce::AffineTransform());
    setVisible(true);
    mShown = true;
}

// Background and text colour tell two separate things: the background marks the keyboard's chip,
// the text marks a name its filter already has selected, so one chip can show both. The filter is
// asked again on each call, and without a filter controller the chip counts as inactive.
void SearchResultDialog::RefreshColours()
{
    for (std::size_t i = 0; i < mResults.size(); ++i)
    {
        SearchResultComponent* chip = mResults[i];
        const bool selected = mSelectionActive && static_cast<int>(i) == mSelected;
        bool active = false;
        if (mController != nullptr)
            if (SmartFilledController* filter = mController->GetFilterController(
                    static_cast<SearchFilters::FiltersCategories>(chip->GetProposal().mCode)))
            {
                const auto& names = filter->GetSelectedNames();
                active = std::find(names.begin(), names.end(), chip->GetProposal().mName) != names.end();
            }
        // The keyboard's proposal shows in the dialog's hover text colour:
        // the widget library keeps no highlight colour of its own, and
        // without one the selection would not be seen.
        const juce::Colour highlight = GetLookColour(kTextColour, kHoverLook);
        chip->SetColours(selected ? highlight : mItemBackground, active ? mItemTextActive : mItemText);
    }
}

// Clamping makes the arrows stop at the ends: with 5 chips, Select(5) chooses 4 and Select(-1)
// chooses 0. An empty list returns first, as the upper bound would otherwise be -1.
void SearchResultDialog::Select(int inIndex)
{
    if (mResults.empty())
        return;
    mSelectionActive = true;
    mSelected = std::clamp(inIndex, 0, static_cast<int>(mResults.size()) - 1);
    RefreshColours();
    // JUCE expects a component to be showing when it grabs the focus, so a chip in a hidden dialog
    // is selected without it.
    if (mResults[static_cast<std::size_t>(mSelected)]->isShowing())
        mResults[static_cast<std::size_t>(mSelected)]->grabKeyboardFocus();
}

void SearchResultDialog::SelectNextResult()
{
    // The first press has no chip to step from and selects chip 0, as it does in
    // SelectPreviousResult.
    Select(mSelectionActive ? mSelected + 1 : 0);
}

void SearchResultDialog::SelectPreviousResult()
{
    Select(mSelectionActive ? mSelected - 1 : 0);
}

// Relies on the chips being grouped by rising zone: the first later chip with a higher zone opens
// the next category. With chips in zones 1, 1, 2, 3 and chip 0 selected, it goes to chip 2. When
// no later category has chips it moves to the last chip, and in the final zone it does nothing.
void SearchResultDialog::SelectNextCategory()
{
    if (mResults.empty())
        return;
    if (!mSelectionActive)
    {
        Select(0);
        return;
    }
    const int zone = ZoneOf(mResults[static_cast<std::size_t>(mSelected)]->GetProposal().mCode);
    if (zone == kZoneCount - 1)
        return;
    for (int i = mSelected + 1; i < static_cast<int>(mResults.size()); ++i)
        if (ZoneOf(mResults[static_cast<std::size_t>(i)]->GetProposal().mCode) > zone)
        {
            Select(i);
            return;
        }
    Select(static_cast<int>(mResults.size()) - 1);
}

// Going up from the first filled category, or with nothing selected, leaves the proposals and
// gives the focus back to the search bar.
void SearchResultDialog::SelectPreviousCategory()
{
    if (!mSelectionActive || mResults.empty())
    {
        if (mSearchBar != nullptr && mSearchBar->isShowing())
            mSearchBar->grabKeyboardFocus();
        return;
    }
    const int zone = ZoneOf(mResults[static_cast<std::size_t>(mSelected)]->GetProposal().mCode);
    const int first = ZoneOf(mResults.front()->GetProposal().mCode);
    if (zone == first)
    {
        mSelectionActive = false;
        mSelected = -1;
        RefreshColours();
        if (mSearchBar != nullptr && mSearchBar->isShowing())
            mSearchBar->grabKeyboardFocus();
        return;
    }
    // Walks back in two stages: the first chip of a lower zone fixes the category, then the walk
    // goes on to the chip that opens it, the one whose predecessor is in another zone or that is
    // chip 0. With zones 1, 1, 2, 3 and chip 2 selected, chip 1 sets previousZone to 1 and chip 0
    // is selected.
    int previousZone = -1;
    for (int i = mSelected - 1; i >= 0; --i)
    {
        const int z = ZoneOf(mResults[static_cast<std::size_t>(i)]->GetProposal().mCode);
        if (z < zone && previousZone == -1)
            previousZone = z;
        if (previousZone != -1 &&
            (i == 0 || ZoneOf(mResults[static_cast<std::size_t>(i - 1)]->GetProposal().mCode) != previousZone))
        {
            if (z == previousZone)
            {
                Select(i);
                return;
            }
        }
    }
}

// Covers the dialog itself and descendants at any depth; a null component, meaning nothing has the
// focus, is not held.
bool SearchResultDialog::Holds(const juce::Component* inComponent) const
{
    return inComponent != nullptr && (inComponent == this || isParentOf(inComponent));
}

void SearchResultDialog::focusLost(FocusChangeType inCause)
{
    SmartComponent::focusLost(inCause);
    HideUnlessFocused();
}

// JUCE reports the chips' focus changes here, while focusLost speaks for the dialog itself, so
// both are needed. A move from chip to chip also arrives here, but then the focused component is
// still inside and the dialog stays open.
void SearchResultDialog::focusOfChildComponentChanged(FocusChangeType inCause)
{
    SmartComponent::focusOfChildComponentChanged(inCause);
    HideUnlessFocused();
}

void SearchResultDialog::HideUnlessFocused()
{
    if (!mShown || Holds(juce::Component::getCurrentlyFocusedComponent()))
        return;
    Hide();
    ClearSelection(false);
}

// With mSelected at -1 no chip matches in RefreshColours, whatever inActive is, so both values
// remove the highlight.
void SearchResultDialog::ClearSelection(bool inActive)
{
    mSelectionActive = inActive;
    mSelected = -1;
    RefreshColours();
}

// While the proposals are shown, plain arrows walk them and Return applies the selected one. Keys
// that are not used here, among them Return without a selection and keys with a modifier, go to
// the bar. Plain Tab is left to the base class.
bool SearchResultDialog::keyPressed(const juce::KeyPress& inKey)
{
    const bool plain = !inKey.getModifiers().isAnyModifierKeyDown();
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::tabKey && plain)
        return SmartComponent::keyPressed(inKey);
    if (plain && mShown)
    {
        if (code == juce::KeyPress::rightKey)
            SelectNextResult();
        else if (code == juce::KeyPress::leftKey)
            SelectPreviousResult();
        else if (code == juce::KeyPress::downKey)
            SelectNextCategory();
        else if (code == juce::KeyPress::upKey)
            SelectPreviousCategory();
        else if (code == juce::KeyPress::returnKey && mSelectionActive && mSearchBar != nullptr)
            mSearchBar->SelectResult(mSelected);
        else
            return mSearchBar != nullptr && mSearchBar->keyPressed(inKey);
        return true;
    }
    return mSearchBar != nullptr && mSearchBar->keyPressed(inKey);
}

// -- SmartSearchBarPresetBrowser ---------------------------------------------------------------

SmartSearchBarPresetBrowser::SmartSearchBarPresetBrowser(const std::string& inName,
                                                         const TextBoxAttribute& inAttributes,
                                                         PresetBrowserController* inController)
    : SmartSearchBar(inName, inAttributes), mController(inController)
{
    // SelectResult and OnReturnTimer fire the first two together, the int one as 1 and then 0, so
    // a listener gets a pulse and not a lasting state. The third comes from Delete or Backspace on
    // the bar itself.
    RegisterSignal<void()>("FilterValidatedVoid", &mFilterValidatedVoid);
    RegisterSignal<void(int)>("FilterValidated", &mFilterValidated);
    RegisterSignal<void()>("DeleteKeyPressed", &mDeleteKeyPressed);
    // Tab out of the editor leaves the focus on the bar, whose keys reach the chips.
    setWantsKeyboardFocus(true);
}

std::unique_ptr<SmartComponent> SmartSearchBarPresetBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inName,
                                                                    PresetBrowserController* inController)
{
    PresetBrowserController* controller = inController;
    TextBoxAttribute attributes = TextBoxAttribute::Read(inNode, ioBuilder.GetShared(), "smartsearchbarpresetbrowser");
    // Set after the attributes are read, so the element cannot make the field read-only.
    attributes.mEditable = true;
    auto bar = std::make_unique<SmartSearchBarPresetBrowser>(inName, attributes, controller);
    bar->SetSearchDelay(XMLUtils::GetAttributeWithMax<int>("refresh-delay", &inNode, nullptr, kDefaultSearchDelayMs,
                                                           ioBuilder.GetShared().mDoubleConstants,
                                                           std::numeric_limits<int>::max()));
    return bar;
}

void SmartSearchBarPresetBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartSearchBar::InitAfterAllGUILoaded(ioShared);
    mDialog = &ioShared.GetRequiredComponentAs<SearchResultDialog>("SearchResultDialog", "", "");
    // The proposals lie over the whole editor: the dialog goes to its top
    // component (it stays owned where the GUI file put it).
    if (auto* shared = dynamic_cast<BuilderShared*>(&ioShared); shared != nullptr &&
                                                                shared->mRootComponent != nullptr &&
                                                                mDialog->getParentComponent() != shared->mRootComponent)
        shared->mRootComponent->addChildComponent(mDialog);
    // Gives the dialog its way back: it measures its zoom by this bar, and Search copies the
    // pointer into each chip it makes, so the link has to be set before the first search.
    mDialog->SetSearchBar(this);
    LayoutChildren();
    UpdateAccessibleDescription();
}

ActiveFiltersComponent* SmartSearchBarPresetBrowser::ActiveFilters() const
{
    return mController != nullptr ? mController->GetActiveFiltersComponent() : nullptr;
}

// The names come as a set, so they are sorted and counted once each: "Bass" and "Warm" give
// "Currently 2 Active filters : Bass, Warm, ".
std::string SmartSearchBarPresetBrowser::GetActiveFiltersDescription() const
{
    const ActiveFiltersComponent* chips = ActiveFilters();
    if (chips == nullptr)
        return "Currently no active filters.";
    const std::set<std::string> names = chips->GetVisibleNames();
    if (names.empty())
        return "Currently  no active filters.";
    std::string text = "Currently " + std::to_string(names.size()) + " Active filters : ";
    for (const std::string& name : names)
        text += name + ", ";
    return text;
}

// The title quotes both the text and the active filters, so it goes stale when either changes. It
// is renewed on each text change and when the bar gains the focus, which picks up filters changed
// elsewhere.
void SmartSearchBarPresetBrowser::UpdateAccessibleDescription()
{
    const std::string text = GetText();
    std::string title = "Search editor, " + GetActiveFiltersDescription();
    if (text.empty())
        title += " Type in to search presets then press Enter to apply filter, use arrow keys to select filters or "
                 "tab to exit the editor. ";
    else
        title += " Press Enter to filter by current name : " + text +
                 ", type in to change it, use arrow keys to select filters or tab to exit the editor. ";
    mEditor.setTitle(juce::String::fromUTF8(title.c_str()));
}

void SmartSearchBarPresetBrowser::SelectAllText()
{
    // The focus is taken only while the editor is showing; the text is selected either way, so
    // that the next typing replaces it.
    if (mEditor.isShowing())
        GrabEditorFocus();
    mEditor.selectAll();
}

void SmartSearchBarPresetBrowser::Announce(const std::string& inText)
{
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;
    // Outside accessibility mode nothing is spoken and mLastAnnouncement keeps its earlier value.
    if (manager == nullptr || !manager->IsAccessibilityMode())
        return;
    mLastAnnouncement = inText;
    AccessibilityAnnounce(inText);
}

// Callers pass true for the right arrow and false for the left, so the two keys enter the active
// filters from opposite edges. With no visible filter the focus stays put and a message is
// announced instead.
void SmartSearchBarPresetBrowser::MoveIntoActiveFilters(bool inFirst)
{
    if (ActiveFiltersComponent* chips = ActiveFilters(); chips != nullptr && !chips->GetVisibleNames().empty())
        chips->FocusEdgeElement(inFirst);
    else
        Announce("No active filter");
}

void SmartSearchBarPresetBrowser::focusGained(FocusChangeType inCause)
{
    if (mDialog != nullptr && mDialog->IsShown())
        mDialog->Hide();
    SetAccessibilityTexts(juce::String::fromUTF8(("Preset Searchbar : " + GetActiveFiltersDescription()).c_str()), {},
                          {}, false);
    UpdateAccessibleDescription();
    // The bar keeps the focus itself: the arrow keys walk the chips from there.
    SmartComponent::focusGained(inCause);
}

// When the focus goes from the bar into its own editor, the proposals for the text already there
// come back; focusGained had put them away.
void SmartSearchBarPresetBrowser::focusLost(FocusChangeType inCause)
{
    SmartSearchBar::focusLost(inCause);
    if (juce::Component::getCurrentlyFocusedComponent() == &mEditor)
        RefreshSearch();
}

void SmartSearchBarPresetBrowser::OnTextChanged()
{
    SmartSearchBar::OnTextChanged();
    UpdateAccessibleDescription();
}

void SmartSearchBarPresetBrowser::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    if (mDialog != nullptr)
        mDialog->Hide();
    SelectAllText();
    SmartSearchBar::textEditorEscapeKeyPressed(ioEditor);
}

void SmartSearchBarPresetBrowser::textEditorFocusLost(juce::TextEditor& ioEditor)
{
    SmartSearchBar::textEditorFocusLost(ioEditor);
    // The proposals belong to the typing: focus that leaves for anything but
    // the bar or the proposals closes them. Left open over the result list,
    // they would take the click the user meant for a row under them and set
    // a filter the user never chose.
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (mDialog != nullptr && mDialog->IsShown() && focused != this && !mDialog->Holds(focused))
        mDialog->Hide();
}

void SmartSearchBarPresetBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    // The press first enters edit mode, which starts afresh (proposals put
    // away): the text's proposals are shown again after it.
    SmartSearchBar::mouseDown(inEvent);
    if (!GetText().empty())
        RefreshSearch();
}

void SmartSearchBarPresetBrowser::RefreshSearch()
{
    if (mDialog == nullptr)
        return;
    const std::string text = GetText();
    if (text.empty())
    {
        mDialog->Hide();
        return;
    }
    // The bar's bottom left corner, so the proposals open right under it. It is converted to the
    // coordinates of the dialog's parent and so already includes the zoom, which Search divides
    // out again.
    juce::Point<int> corner(0, getHeight());
    if (juce::Component* parent = mDialog->getParentComponent())
        corner = parent->getLocalPoint(this, corner);
    mDialog->Search(text, corner.x, corner.y, getWidth());
}

// Only the start of editing closes the proposals. Editing can also end because the focus went to a
// chip, and closing then would take that chip away.
void SmartSearchBarPresetBrowser::SetEditing(bool inEditing)
{
    if (inEditing && mDialog != nullptr && mDialog->IsShown())
        mDialog->Hide();
    SmartSearchBar::SetEditing(inEditing);
}

void SmartSearchBarPresetBrowser::HideResults()
{
    if (mDialog != nullptr)
        mDialog->Hide();
}

// The common end of a click, a screen reader press and Return. An index outside the list returns
// false and changes nothing, which covers the -1 of an empty selection.
bool SmartSearchBarPresetBrowser::SelectResult(int inIndex)
{
    if (mDialog == nullptr || inIndex < 0 || inIndex >= static_cast<int>(mDialog->GetResults().size()))
        return false;
    // A copy, not a reference: emptying the text and publishing the search below may lead to a new
    // Search, which frees the chip that holds the original.
    const SearchProposal proposal = mDialog->GetResults()[static_cast<std::size_t>(inIndex)]->GetProposal();
    // The chosen proposal loses its highlight before the dialog goes.
    mDialog->ClearSelection(true);
    mDialog->Hide();
    // Fired before the filter is changed, so a listener called here still sees the earlier
    // selection.
    mFilterValidated(1);
    mFilterValidated(0);
    mFilterValidatedVoid();
    // A proposal of a kind no filter takes is dropped with a line, not
    // thrown: this runs inside the toolkit's mouse and key callbacks, which
    // an exception would leave and end the host with.
    SmartFilledController* filter =
        mController != nullptr
            ? mController->GetFilterController(static_cast<SearchFilters::FiltersCategories>(proposal.mCode))
            : nullptr;
    if (filter != nullptr)
        filter->ToggleSelectedName(proposal.mName, true, true);
    else if (mController != nullptr)
        CLog::Write("gui", kLogError, "[SmartSearchBarPresetBrowser] Filter callback not found: ", proposal.mCode);
    SetText({});
    // The empty search goes out now, not after the delay.
    stopTimer(kSearchTimer);
    timerCallback(kSearchTimer);
    if (mController != nullptr)
        if (PresetBrowser* browser = mController->GetBrowser())
            if (PresetBrowserResultList* list = browser->GetResultList())
                list->SelectFirstRow();
    return true;
}

// Return has two meanings: with a chip selected it applies that proposal, otherwise it accepts the
// typed text and loads the first result.
void SmartSearchBarPresetBrowser::OnReturnTimer()
{
    if (mDialog != nullptr && mDialog->IsShown())
    {
        if (mDialog->GetSelectedIndex() >= 0)
        {
            SelectResult(mDialog->GetSelectedIndex());
            // SelectResult has already fired the same signals, so going on would send them twice
            // and load a preset as well.
            return;
        }
        mDialog->Hide();
    }
    mFilterValidated(1);
    mFilterValidated(0);
    mFilterValidatedVoid();
    if (mController != nullptr)
    {
        // A load that fails is caught and logged there: nothing escapes
        // this timer's callback.
        mController->LoadFirstResult();
        if (PresetBrowser* browser = mController->GetBrowser())
            if (PresetBrowserResultList* list = browser->GetResultList())
                list->SelectFirstRow();
    }
}

// Serves two focus states: in the editor most keys stay with the text, while on the bar itself
// they act on the filters. True means the key is used up. The dialog also sends keys here that it
// has no use for.
bool SmartSearchBarPresetBrowser::keyPressed(const juce::KeyPress& inKey)
{
    PresetBrowser* browser = mController != nullptr ? mController->GetBrowser() : nullptr;
    if (mDialog == nullptr || browser == nullptr || browser->GetResultList() == nullptr)
    {
        CLog::Write("gui", kLogError, "Missing components in SmartSearchBarPresetBrowser::keyPressed.");
        return false;
    }
    const bool plain =
        !inKey.getModifiers().isShiftDown() && !inKey.getModifiers().isCtrlDown() && !inKey.getModifiers().isAltDown();
    const int code = inKey.getKeyCode();
    // The false asks about the editor alone, not about components inside it.
    const bool inEditor = mEditor.hasKeyboardFocus(false);
    if (inEditor)
    {
        const int caret = mEditor.getCaretPosition();
        // The arrows leave the text only where the caret cannot go further: with "abc", Left at
        // position 0 or Right at position 3. In an empty field both conditions hold at once, so
        // either arrow leaves.
        if (plain && ((code == juce::KeyPress::leftKey && caret == 0) ||
                      (code == juce::KeyPress::rightKey && caret >= mEditor.getTotalNumChars())))
            MoveIntoActiveFilters(code == juce::KeyPress::rightKey);
        // The first Tab only steps from the editor out to the bar, where the arrows reach the
        // active filters; a further Tab finds the editor unfocused and goes on to the base class.
        if (code == juce::KeyPress::tabKey)
        {
            mEditor.giveAwayKeyboardFocus();
            grabKeyboardFocus();
            return true;
        }
    }
    else
    {
        // These keys mean a filter action only while the bar itself has the focus; in the editor
        // they fall through and edit the text.
        if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        {
            mDeleteKeyPressed();
            return true;
        }
        if (plain && code == juce::KeyPress::returnKey)
        {
            SelectAllText();
            return true;
        }
        if (plain && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
        {
            MoveIntoActiveFilters(code == juce::KeyPress::rightKey);
            return true;
        }
    }
    if (plain && code == juce::KeyPress::downKey)
    {
        // Without a selection SelectNextCategory chooses chip 0, so Down is the way from the text
        // into the proposals.
        if (mDialog->IsShown())
            mDialog->SelectNextCategory();
        else if (inEditor)
            Announce("No filter found");
        return true;
    }
    // Used up without effect; while the proposals are shown and hold the focus, the dialog handles
    // Up itself.
    if (plain && code == juce::KeyPress::upKey)
        return true;
    // The first Escape closes just the proposals and selects the text; with the dialog hidden the
    // key goes on to the base class.
    if (plain && code == juce::KeyPress::escapeKey && mDialog->IsShown())
    {
        mDialog->Hide();
        SelectAllText();
        return true;
    }
    return SmartSearchBar::keyPressed(inKey);
}

// The creators keep the manager's pointer, so a manager passed here has to live as long as widgets
// can be built; null is allowed and means the builder's own. The controller is looked up when a
// widget is built, not here, so registration may come before the controller exists.
void RegisterSearchBarPresetBrowserWidgets(IPresetManager* inManager)
{
    UIBuilder::RegisterWidgetCreator(
        "smartsearchbarpresetbrowser",
        [inManager](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool&) {
            return SmartSearchBarPresetBrowser::Create(ioBuilder, inNode, inTitle, ControllerOf(ioBuilder, inManager));
        });
    UIBuilder::RegisterWidgetCreator("search-result-dialog", [inManager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                         const std::string& inTitle, bool&) {
        return SearchResultDialog::Create(ioBuilder, inNode, inTitle, ControllerOf(ioBuilder, inManager));
    });
}

} // namespace Vorlake::JuceVorlakeLib
