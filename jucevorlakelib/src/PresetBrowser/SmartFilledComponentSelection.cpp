// How the entry list is driven: selection by mouse and by name, the entry
// that adds a name, keyboard focus between the elements, paging, the hover
// highlight, and the named signals and slots.
#include "PresetBrowser/SmartFilledComponent.h"

#include "PresetBrowser/SmartFilledComponentLayout.h"
#include "PresetBrowser/SmartFilledComponentSignals.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Splits at commas, the separator EmitSelectedNames joins with, so a list sent out by one entry
// list can be read by another. It follows that a name must hold no comma itself: "A,B" arrives as
// the two names A and B.
std::vector<std::string> SplitNames(const std::string& inText)
{
    std::vector<std::string> names;
    SplitString(inText, names, ",");
    return names;
}
} // namespace

// -- Selection ------------------------------------------------------------------------------------

void SimpleFilledComponent::EmitSelectedNames()
{
    // The test comes before the argument is built, so without this signal the selected names are
    // neither gathered nor joined.
    if (mSignals->mSelectedNames != nullptr)
        SignalHolders::Emit(mSignals->mSelectedNames, stlutils::join(",", GetSelectedNames()));
}

// Replaces the selection rather than adding to it: an element whose text is not in inNames is
// switched off. With entries A, B, C and the names B and X, only B ends up on, and X is ignored.
// Matching is by exact text and runs over mElements whole, beyond mShownCount too, so two elements
// with the same text get the same state.
void SimpleFilledComponent::SelectItemsByName(const std::vector<std::string>& inNames, bool inNotify)
{
    for (const auto& element : mElements)
    {
        const bool on = std::find(inNames.begin(), inNames.end(), element->GetText()) != inNames.end();
        element->SetToggleState(on);
        element->repaint();
        if (inNotify)
            EmitSelectedNames();
    }
}

void SimpleFilledComponent::ClearSelection(bool /*inRefilter*/)
{
    // An empty name list matches no element, so each one is switched off; false keeps this silent
    // towards the listeners of the selected names.
    SelectItemsByName({}, false);
    // Only the shown entries need their look brought up to date. The smaller of the two counts
    // bounds the loop, so a shown count above the number of elements cannot index past the end.
    for (std::size_t i = 0; i < std::min(mShownCount, mElements.size()); ++i)
        UpdateElement(i);
}

void SimpleFilledComponent::OnEntryToggled(bool inSelected, const std::string& inName, bool /*inCommandHeld*/,
                                           bool inNotify)
{
    // " + " and the appended last entry are no names of the category: sent on
    // as a selected name, "Clear all" would become a filter on a bank or type
    // of that name, and the results would go empty.
    if (inName.empty() || IsSpecialName(inName))
        return;
    // The change goes out first, as the name with 1 for added or 0 for removed, and the whole
    // selection follows. inNotify governs only the first of the two signals.
    if (inNotify)
        SignalHolders::Emit(mSignals->mAddOrRemoveNames, inName, inSelected ? 1 : 0);
    EmitSelectedNames();
}

// Reports each name as switched on, in the order given. The elements' own toggle states are not
// touched here, and empty or special names drop out in OnEntryToggled.
void SimpleFilledComponent::OnEntriesToggled(const std::vector<std::string>& inNames, bool inCommandHeld, bool inNotify)
{
    for (const std::string& name : inNames)
        OnEntryToggled(true, name, inCommandHeld, inNotify);
}

void SimpleFilledComponent::AddEntry(const std::string& inName)
{
    std::vector<std::string> names = GetAllNames();
    // Fill appends the last-element entry again: kept here, it would stand
    // twice, the first one an entry that toggles as a name of the category.
    if (mSettings.mLastElement && !names.empty() && names.back() == mSettings.mLastElementName)
        names.pop_back();
    // An entry that already carries the name is switched on, as the name is reported as added
    // below.
    for (const auto& element : mElements)
        if (element->GetText() == inName)
            element->SetToggleState(true);
    // From here on the list must end with exactly one adding entry, an empty list included. A last
    // name that already is that entry is left as it stands.
    const std::string add = GetAddEntryName();
    if (names.empty())
        names.push_back(add);
    else if (names.back() != add)
    {
        // The last name is some other text, so the adding entry has to come back. With inName C,
        // the names A, C have no C before the last, so the entry is appended: A, C, add. With
        // inName A, the names A, A already hold it earlier, so the last one is overwritten: A,
        // add, and no duplicate stays.
        if (std::find(names.begin(), names.end() - 1, inName) != names.end() - 1)
            names.back() = add;
        else
            names.push_back(add);
    }
    // The list is rebuilt before the signal goes out, so a receiver that looks at the list finds
    // the new entries.
    Fill(names);
    SignalHolders::Emit(mSignals->mAddOrRemoveNames, inName, 1);
}

// -- Mouse ----------------------------------------------------------------------------------------

void SimpleFilledComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // The right button is the menus' (elements do not toggle for it): a right
    // click that opens a user bank's menu would otherwise also select or drop
    // that bank as a filter, changing the results the user never asked to
    // change before Rename, Export or Delete is even chosen.
    if (inEvent.mods.isRightButtonDown())
        return;
    // Empty for a component that is not one of the entries, such as a title button; the two cases
    // are told apart by this below.
    const std::optional<std::size_t> index = IndexOf(inComponent);
    // The appended last entry is an action and not a name: it sends its own signal and returns, so
    // neither the selection nor the click signals of ordinary entries go out for it.
    if (index && mSettings.mLastElement && mShownCount > 0 && *index == mShownCount - 1)
    {
        SignalHolders::Emit(mSignals->mLastAdditionalElementClicked);
        return;
    }
    const bool commandHeld = mAllowCommandSelection && mSettings.mMultipleSelectionUsingCommand &&
                             juce::ModifierKeys::currentModifiers.isCommandDown();
    // The selection signals go first, the click signals after them. The click signals are also
    // sent for a special name, where OnEntryToggled returns without sending anything.
    const auto report = [&](bool inOn, const std::string& inName) {
        OnEntryToggled(inOn, inName, commandHeld, true);
        SignalHolders::Emit(mSignals->mElementClicked);
        SignalHolders::Emit(mSignals->mElementClickedString, inName);
    };
    auto* button = dynamic_cast<Button*>(inComponent);
    // A title button is recognised by its component name, which must contain this list's name
    // followed by " title ". For a list named Banks, a button named "Banks title 1" matches.
    // Renaming either component breaks the link, and clicks on the title are then ignored.
    const std::string titlePrefix = getName().toStdString() + " title ";
    if (button != nullptr && !index && inComponent->getName().toStdString().find(titlePrefix) != std::string::npos)
        report(button->GetToggleState(), button->GetText());
    else if (index)
        report(mElements[*index]->GetToggleState(), mElements[*index]->GetText());
}

// Passed on with this list as the source, so listeners are told of the list and not of the element
// that was hit.
void SimpleFilledComponent::OnMouseDoubleClick(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    NotifyListeners([&](ISmartComponentListener& ioListener) { ioListener.OnMouseDoubleClick(this, inEvent); });
}

// Keeps mFocusIndex in step with focus that arrives by other ways than the arrow keys, so the next
// arrow moves on from the entry that really has it. Components that are no entries leave the index
// alone.
void SimpleFilledComponent::OnFocusGained(SmartComponent* inComponent)
{
    if (const std::optional<std::size_t> index = IndexOf(inComponent))
        mFocusIndex = *index;
}

// An entry wants keyboard focus only while it holds it; FocusElement switches the wish on again
// before it grabs. mFocusIndex is kept, so MoveFocus still knows where to go on from.
void SimpleFilledComponent::OnFocusLost(SmartComponent* inComponent)
{
    if (mKeyboardNavigation && IndexOf(inComponent))
        inComponent->setWantsKeyboardFocus(false);
}

// -- Keyboard -------------------------------------------------------------------------------------

bool SimpleFilledComponent::IsUsable(const EditableButton& inElement) const
{
    // A disabled entry still counts when it reacts to the mouse in that state, so the arrow keys
    // can reach what the pointer can.
    return inElement.isVisible() && (inElement.isEnabled() || inElement.GetReactToMouseWhenDisabled());
}

// Returns whether the focus really arrived, since a grab can fail, for instance while the element
// is not showing. MoveFocus relies on this to fall back to the entry it came from.
bool SimpleFilledComponent::FocusElement(std::size_t inIndex)
{
    if (inIndex >= mElements.size())
        return false;
    EditableButton& element = *mElements[inIndex];
    element.setWantsKeyboardFocus(true);
    element.grabKeyboardFocus();
    // False asks about the element itself; focus on one of its children does not count.
    return element.hasKeyboardFocus(false);
}

void SimpleFilledComponent::GrabListFocus()
{
    // Must come before the grab: JUCE gives focus to a component itself only if it wants it, and
    // otherwise looks for another one to take it.
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
}

// Looks from the chosen end inwards for the first visible entry. Unlike MoveFocus it does not ask
// whether the entry is usable, and with no visible entry nothing changes.
void SimpleFilledComponent::FocusEdgeElement(bool inFirst)
{
    const std::size_t shown = std::min(mShownCount, mElements.size());
    for (std::size_t k = 0; k < shown; ++k)
    {
        // Counts down from the end for the last entry: with 4 shown, k = 0, 1, 2, 3 gives i = 3,
        // 2, 1, 0.
        const std::size_t i = inFirst ? k : shown - 1 - k;
        if (mElements[i]->isVisible())
        {
            mFocusIndex = i;
            FocusElement(i);
            return;
        }
    }
}

void SimpleFilledComponent::MoveFocus(bool inForward)
{
    const std::size_t shown = std::min(mShownCount, mElements.size());
    if (shown == 0)
        return;
    // A focus left past the shown entries (the list was refilled shorter)
    // starts from the last one.
    const std::size_t saved = std::min(mFocusIndex, shown - 1);
    // The nearest usable element in that direction; none leaves the focus put.
    std::optional<std::size_t> next;
    // With 5 shown, saved at 1 and entry 2 unusable, a forward move passes 2 and stops at 3. From
    // 4 it ends at once, as there is no wrap to the other end. The edge is tested before the step
    // because i is unsigned and would wrap below 0.
    for (std::size_t i = saved;;)
    {
        if (inForward ? i + 1 >= shown : i == 0)
            break;
        i = inForward ? i + 1 : i - 1;
        if (IsUsable(*mElements[i]))
        {
            next = i;
            break;
        }
    }
    if (next && FocusElement(*next))
    {
        mFocusIndex = *next;
        return;
    }
    // No entry could take the focus, so the one it started from gets it back, with the index
    // clamped to the shown entries.
    mFocusIndex = saved;
    FocusElement(saved);
}

// Two levels of focus are told apart here: on the list itself, and on one of its entries. Tab goes
// from an entry up to the list, and the arrows go from the list into its entries or between them.
// Keys not handled here go to the base class.
bool SimpleFilledComponent::keyPressed(const juce::KeyPress& inKey)
{
    if (!mKeyboardNavigation)
        return SmartComponent::keyPressed(inKey);
    const int code = inKey.getKeyCode();
    const juce::ModifierKeys mods = inKey.getModifiers();
    const bool plain = !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown();
    if (code == juce::KeyPress::tabKey)
    {
        // With the focus already on the list, Tab is left to the base class; otherwise it would
        // only grab the same focus again.
        if (hasKeyboardFocus(false))
            return SmartComponent::keyPressed(inKey);
        GrabListFocus();
        mFocusIndex = 0;
        return mTabResult;
    }
    if (plain && (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey))
    {
        // The key counts as handled even for an empty list, where there is nothing to focus.
        if (mShownCount > 0)
        {
            mFocusIndex = code == juce::KeyPress::homeKey ? 0 : mShownCount - 1;
            FocusElement(mFocusIndex);
        }
        return true;
    }
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey ||
                       code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey;
    if (plain && arrow)
    {
        // Right and down both mean forward, whatever the layout. From the list itself forward
        // enters at the first visible entry and backward at the last.
        const bool forward = code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey;
        if (hasKeyboardFocus(false))
            FocusEdgeElement(forward);
        else
            MoveFocus(forward);
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

// -- Highlight and scrolling ----------------------------------------------------------------------

void SimpleFilledComponent::HighlightElement(std::size_t inIndex)
{
    if (inIndex >= mElements.size())
        return;
    EditableButton& element = *mElements[inIndex];
    // Set before the synthetic mouse event, so the element's handler already sees the forced hover
    // when it runs.
    element.mForcedHover = true;
    element.mouseEnter(MakeSyntheticMouseEvent(element));
    element.repaint();
    // The element highlighted before loses its highlight only when it is
    // another one: cleared after being set, the same element would end
    // unhighlighted, and the keyboard focus would show on no entry.
    if (mHighlighted && *mHighlighted != inIndex && *mHighlighted < mElements.size())
    {
        EditableButton& previous = *mElements[*mHighlighted];
        previous.mForcedHover = false;
        previous.mouseExit(MakeSyntheticMouseEvent(previous));
        previous.repaint();
    }
    mHighlighted = inIndex;
    ScrollElementIntoView(inIndex);
}

void SimpleFilledComponent::ClearHighlight()
{
    // The list may have become shorter since the highlight was set, so the index is checked first.
    // It is forgotten in either case, or a later refill could let it point at an unrelated entry.
    if (mHighlighted && *mHighlighted < mElements.size())
    {
        EditableButton& element = *mElements[*mHighlighted];
        element.mForcedHover = false;
        element.mouseExit(MakeSyntheticMouseEvent(element));
        element.repaint();
    }
    mHighlighted.reset();
}

void SimpleFilledComponent::ScrollElementIntoView(std::size_t inIndex, float inFraction)
{
    if (mZoomableAncestor == nullptr || inIndex >= mElements.size())
        return;
    const EditableButton& element = *mElements[inIndex];
    // inFraction shifts the target down within the element: at y 100 with a height of 30, a
    // fraction of 0.5 gives 115.
    const int y = element.getY() + static_cast<int>(std::lround(inFraction * static_cast<float>(element.getHeight())));
    juce::Component* viewed = mZoomableAncestor->GetAttached();
    // The scroll position is needed in the coordinates of the component attached to the zoomable
    // ancestor, not in those of this list. Without an attached component the list's own
    // coordinates are used.
    const juce::Point<int> top =
        viewed != nullptr ? viewed->getLocalPoint(this, juce::Point<int>(0, y)) : juce::Point<int>(element.getX(), y);
    mZoomableAncestor->AutoScroll(0, top.y, element.getHeight(), 10000);
}

// Only moves mFirstVisible and tells the paging buttons their state; the caller must call
// Reorganize afterwards to lay the entries out, as both scroll slots do. Nothing is paged while
// all entries are shown or mFirstVisible is -1.
void SimpleFilledComponent::ScrollBy(bool inForward)
{
    if (mFirstVisible == -1 || mShowAll)
        return;
    const int n = mSettings.mElemByRow;
    const int count = static_cast<int>(mShownCount);
    // With 10 entries and 4 per row, forward goes 0, 3, 6 and stays there, as 6 is the last page
    // start; DisableNext then carries 1. Back goes 3, 0, and DisablePrevious carries 1.
    mFirstVisible = FilterListLayout::PageStep(mFirstVisible, n, count, inForward);
    SignalHolders::Emit(mSignals->mDisablePrevious, mFirstVisible == 0 ? 1 : 0);
    SignalHolders::Emit(mSignals->mDisableNext, mFirstVisible == FilterListLayout::LastPageStart(n, count) ? 1 : 0);
}

// -- Signals and slots ----------------------------------------------------------------------------

bool SimpleFilledComponent::CreateSignal(const std::string& inName)
{
    // The chain stops at the first call that returns true, and a name that none of them takes goes
    // to the base class.
    SignalHolders& s = *mSignals;
    return ProvideNamedSignal(*this, inName, "UpdateListenersColor", s.mUpdateListenersColor) ||
           ProvideNamedSignal(*this, inName, "IsEmpty", s.mIsEmpty) ||
           ProvideNamedSignal(*this, inName, "Reorganized", s.mReorganized) ||
           ProvideNamedSignal(*this, inName, "ElementClicked", s.mElementClicked) ||
           ProvideNamedSignal(*this, inName, "ElementClickedString", s.mElementClickedString) ||
           ProvideNamedSignal(*this, inName, "LastAdditionalElementClicked", s.mLastAdditionalElementClicked) ||
           ProvideNamedSignal(*this, inName, "AddOrRemoveNames", s.mAddOrRemoveNames) ||
           ProvideNamedSignal(*this, inName, "SelectedNames", s.mSelectedNames) ||
           ProvideNamedSignal(*this, inName, "ComponentChanged", s.mComponentChanged) ||
           ProvideNamedSignal(*this, inName, "DisablePrevious", s.mDisablePrevious) ||
           ProvideNamedSignal(*this, inName, "DisableNext", s.mDisableNext) ||
           ProvideNamedSignal(*this, inName, "HideSeeAll", s.mHideSeeAll) || SmartComponent::CreateSignal(inName);
}

// Each helper compares the requested name with its own, registers the handler on a match and
// returns true, which ends the chain. The helpers hold inName by reference and are used only
// during this call, while the registered handlers capture just this.
bool SimpleFilledComponent::CreateSlot(const std::string& inName)
{
    const auto voidSlot = [&](const char* inSlot, std::function<void()> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void()>(inName, inCall);
        return true;
    };
    const auto intSlot = [&](const char* inSlot, std::function<void(int)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(int)>(inName, inCall);
        return true;
    };
    const auto textSlot = [&](const char* inSlot, std::function<void(const std::string&)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(const std::string&)>(inName, inCall);
        return true;
    };
    return textSlot("FillWithNames",
                    [this](const std::string& inText) {
                        const std::vector<std::string> names = SplitNames(inText);
                        Fill(names);
                        // Filling through this slot also selects each given name, without sending
                        // the selection back out.
                        SelectItemsByName(names, false);
                    }) ||
           textSlot("SelectedNames",
                    [this](const std::string& inText) { SelectItemsByName(SplitNames(inText), false); }) ||
           voidSlot("ClearSelection", [this] { ClearSelection(false); }) ||
           voidSlot("ClearSelectionAndRefilter", [this] { ClearSelection(true); }) ||
           textSlot("SetTextColorActive", [this](const std::string& inText) { SetActiveTextColour(inText); }) ||
           voidSlot("ScrollPrevious",
                    [this] {
                        ScrollBy(false);
                        Reorganize();
                    }) ||
           voidSlot("ScrollNext",
                    [this] {
                        ScrollBy(true);
                        Reorganize();
                    }) ||
           intSlot("ShowAll",
                   [this](int inValue) {
                       // Without a row limit the switch has no meaning and is ignored.
                       if (mSettings.mMaxRows == 0)
                           return;
                       // Only 1 means all; any other value returns to the limited view. A repeated
                       // value is dropped below, which spares a new layout.
                       const bool all = inValue == 1;
                       if (all == mShowAll)
                           return;
                       mShowAll = all;
                       Reorganize();
                   }) ||
           intSlot("FocusFirstButton", [this](int /*inValue*/) { FocusEdgeElement(true); }) ||
           intSlot("GrabKeyboardFocus", [this](int /*inValue*/) { GrabListFocus(); }) ||
           SmartComponent::CreateSlot(inName);
}

} // namespace Vorlake::JuceVorlakeLib
