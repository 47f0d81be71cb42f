/*
 * Keeps a table of item components found among the list's children and turns clicks and navigation
 * keys into a selection: an ordered vector of indices plus one current index.
 * UpdateAfterChildrenLoading fills the table, so clicks and keys find items only after it has run.
 * Both input paths end in ClearSelection, SelectItem or ToggleItem, which recolour items, call
 * OnSelectionChanged and announce the current index by signal. In fit mode ReorganizeToFit stacks
 * the visible items and sets the list's height, while mReorganizing blocks re-entry from its own
 * resizes.
 */
#include "widgets/display/SCList.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

SCList::SCList(const std::string& inName) : SmartComponent(inName), ISmartComponentListener(inName + "_Listener")
{
    RegisterSignal<void(const std::string&, int)>("SCList_LastActive", &mLastActive);
    RegisterSignal<void(const std::string&, int)>("SCList_CleanItem", &mCleanItem);
    // Replaces the whole selection by one index and emits SCList_LastActive, just as a plain click
    // does.
    RegisterSlot<void(int)>("SCList_UpdateLastActive", [this](int inIndex) {
        ClearSelection();
        SelectItem(inIndex, true);
    });
    setWantsKeyboardFocus(true);
}

SCList::~SCList()
{
    // The items leave the list's children first, so none of them is still
    // parented here while the list's own parts go.
    for (const Item& item : mItems)
        if (item.mComponent != nullptr && item.mComponent->getParentComponent() == this)
            removeChildComponent(item.mComponent);
    Forget();
}

// Undoes what UpdateAfterChildrenLoading set up. The listener registrations go before the table is
// cleared, because the table holds the pointers needed to remove them. Only items flagged mOwned
// are deleted; the others belong to the component tree.
void SCList::Forget()
{
    for (Item& item : mItems)
    {
        if (item.mComponent == nullptr)
            continue;
        item.mComponent->RemoveListener(this);
        if (item.mCleanButton != nullptr)
            item.mCleanButton->RemoveListener(this);
        if (item.mOwned)
            delete item.mComponent;
    }
    mItems.clear();
    mSelection.clear();
}

std::unique_ptr<SmartComponent> SCList::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto list = std::make_unique<SCList>(inName);
    list->mFitOnChildResize = XMLUtils::GetBoolAttribute("fit-on-child-resize", &inNode, nullptr, false);
    list->mAllowEmptySelection = XMLUtils::GetBoolAttribute("allow-empty-selection", &inNode, nullptr, true);
    list->mAllowMultipleSelection = XMLUtils::GetBoolAttribute("allow-multiple-selection", &inNode, nullptr, true);
    list->mMultiSelectOrder = XMLUtils::GetBoolAttribute("multi-select-order", &inNode, nullptr, false);
    if (const XmlAttribute* active = XMLUtils::GetAttribute("active-color", &inNode, nullptr))
        list->mActiveColour = AColour::ColourFromAttribute(active, shared);
    // Highlighting is on only when the active colour is not 0x00000000, so a list without
    // active-color never recolours its items.
    list->mHighlight = list->mActiveColour.getARGB() != 0;
    return list;
}

// Rebuilds the table from scratch. Forget comes first, so that a second call does not register the
// list twice with the same item.
void SCList::UpdateAfterChildrenLoading()
{
    Forget();
    mVisibleCount = 0;
    const std::string name = getName().toStdString();
    // Counts the item as visible without asking it; CanChangeVisibility and ReorganizeToFit adjust
    // the count later.
    const auto add = [this](SmartComponent* inComponent) {
        Item item;
        item.mComponent = inComponent;
        item.mCleanButton = inComponent->FindChild(inComponent->getName().toStdString() + "_Clean", false);
        mItems.push_back(item);
        ++mVisibleCount;
        inComponent->AddListener(this);
        if (item.mCleanButton != nullptr)
            item.mCleanButton->AddListener(this);
    };
    if (mCollectAllChildren)
    {
        for (const LayoutRecord& record : GetChildRecords())
            if (record.mChild != nullptr)
                add(record.mChild.get());
        return;
    }
    // Names count from 1 and table indices from 0, and the first gap ends the search: with
    // NAME_Item_1, NAME_Item_2 and NAME_Item_4 present the list has two items, at indices 0 and 1.
    for (int n = 1;; ++n)
    {
        SmartComponent* child = FindChild(name + "_Item_" + std::to_string(n), false);
        if (child == nullptr)
            break;
        add(child);
    }
}

SmartComponent* SCList::GetItem(int inIndex) const
{
    return inIndex >= 0 && inIndex < GetItemCount() ? mItems[static_cast<std::size_t>(inIndex)].mComponent : nullptr;
}

int SCList::IndexOf(const SmartComponent* inItem) const
{
    for (std::size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i].mComponent == inItem)
            return static_cast<int>(i);
    return -1;
}

bool SCList::IsSelected(int inIndex) const
{
    return std::find(mSelection.begin(), mSelection.end(), inIndex) != mSelection.end();
}

// Does nothing for an index outside the table, so callers may pass one unchecked.
void SCList::Highlight(int inIndex, bool inOn)
{
    SmartComponent* item = GetItem(inIndex);
    if (!mHighlight || item == nullptr)
        return;
    // The normal colour is read once, before the first highlight overwrites it, and then serves
    // for every item that loses its highlight.
    if (inOn && !mNormalColourTaken)
    {
        mNormalColour = item->GetLookColour(kBackgroundColour, kNormalLook);
        mNormalColourTaken = true;
    }
    item->SetLookColour(kBackgroundColour, kNormalLook, inOn ? mActiveColour : mNormalColour);
    item->repaint();
}

void SCList::Emit(int inIndex)
{
    mLastActive(getName().toStdString(), inIndex);
}

// Adds to the selection without clearing it or looking for duplicates; callers that want a single
// selection call ClearSelection first.
void SCList::SelectItem(int inIndex, bool inEmit)
{
    Highlight(inIndex, true);
    mCurrentIndex = std::clamp(inIndex, -1, GetItemCount());
    mSelection.push_back(mCurrentIndex);
    OnSelectionChanged();
    if (inEmit)
        Emit(mCurrentIndex);
}

// Emits no signal, since its callers announce the new state themselves. The highlights are removed
// while mSelection still lists the items that carry them.
void SCList::ClearSelection()
{
    for (const int index : mSelection)
        if (index >= 0)
            Highlight(index, false);
    mSelection.clear();
    mCurrentIndex = -1;
    OnSelectionChanged();
}

void SCList::ToggleItem(int inIndex)
{
    const auto found = std::find(mSelection.begin(), mSelection.end(), inIndex);
    if (found == mSelection.end())
    {
        // With multi-select-order the first selected item stays current: after a click on 2 and a
        // Ctrl-click on 5 the selection is {2, 5} and 2 is announced again. Without it the new
        // item becomes current.
        if (!mMultiSelectOrder)
        {
            SelectItem(inIndex, true);
            return;
        }
        mSelection.push_back(inIndex);
        OnSelectionChanged();
        Emit(mCurrentIndex);
        return;
    }
    // The last selected item cannot be toggled off when an empty selection is not allowed.
    if (mSelection.size() == 1 && !mAllowEmptySelection)
        return;
    Highlight(inIndex, false);
    mSelection.erase(found);
    if (mSelection.empty())
        ClearSelection();
    else if (inIndex == mCurrentIndex || !mMultiSelectOrder)
        mCurrentIndex = mSelection.back();
    OnSelectionChanged();
    Emit(mCurrentIndex);
}

void SCList::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const Item& item = mItems[static_cast<std::size_t>(i)];
        // The null test keeps items without a clean button from matching a null component.
        if (inComponent == item.mCleanButton && inComponent != nullptr)
            mCleanItem(getName().toStdString(), i);
        if (inComponent != item.mComponent)
            continue;
        // Ctrl or Command is tested before Shift, so with both held the click toggles one item.
        if ((inEvent.mods.isCtrlDown() || inEvent.mods.isCommandDown()) && mAllowMultipleSelection)
            ToggleItem(i);
        else if (inEvent.mods.isShiftDown() && mAllowMultipleSelection && mCurrentIndex >= 0)
        {
            // The anchor stays current: it is selected last and announced alone.
            const int anchor = mCurrentIndex;
            // The anchor is copied beforehand because ClearSelection sets mCurrentIndex to -1.
            // With anchor 4 and a click on 1, items 1, 2 and 3 are selected silently, then 4 with
            // a signal.
            ClearSelection();
            for (int j = std::min(i, anchor); j <= std::max(i, anchor); ++j)
                if (j != anchor)
                    SelectItem(j, false);
            SelectItem(anchor, true);
        }
        else
        {
            ClearSelection();
            SelectItem(i, true);
        }
    }
}

namespace
{
// The navigation key held down, tested in the order Up, Down, Page Up, Page
// Down, so that with several held the first of them moves. A key the host
// forwards to the editor (its key-down call) arrives without being held on the
// editor's window: the event's own key then counts, or it would be lost.
int HeldNavigationKey(const juce::KeyPress& inKey)
{
    for (const int key :
         {juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey})
        if (juce::KeyPress::isKeyCurrentlyDown(key))
            return key;
    return inKey.getKeyCode();
}
} // namespace

bool SCList::keyPressed(const juce::KeyPress& inKey)
{
    const int c = mCurrentIndex;
    // The keys move within the visible count, which hidden items reduce.
    const int n = std::min(GetItemCount(), mVisibleCount);
    // A page is a tenth of the visible items, rounded up: 25 items give 0.1 * 25 = 2.5, so a step
    // of 3.
    const int step = static_cast<int>(std::ceil(0.1 * n));
    const int code = HeldNavigationKey(inKey);
    int target = 0;
    const char* text = nullptr;
    if (code == juce::KeyPress::upKey)
    {
        // From index 1, 0 or -1 (nothing current) the Up key lands on the first item.
        target = c >= 2 ? c - 1 : 0;
        text = "Upkey pressed on SCList ";
    }
    else if (code == juce::KeyPress::downKey)
    {
        target = std::min(c + 1, n - 1);
        text = "Downkey pressed on SCList ";
    }
    else if (code == juce::KeyPress::pageUpKey)
    {
        target = std::max(c - step, 0);
        text = "pageUpKey pressed on SCList ";
    }
    else if (code == juce::KeyPress::pageDownKey)
    {
        target = std::min(c + step, n - 1);
        text = "pageDownKey pressed on SCList ";
    }
    else
        return false;
    CLog::Write("gui", kLogNotice, text, getName().toStdString(), ", current idx = ", target);
    ClearSelection();
    SelectItem(target, true);
    return true;
}

void SCList::LayoutChildren()
{
    if (!mFitOnChildResize)
    {
        SmartComponent::LayoutChildren();
        return;
    }
    // Items take the list's width but keep their own position and height; the vertical stacking is
    // left to ReorganizeToFit.
    for (const Item& item : mItems)
        if (item.mComponent != nullptr)
            item.mComponent->setBounds(item.mComponent->getX(), item.mComponent->getY(), getWidth(),
                                       item.mComponent->getHeight());
    UpdateReferenceBounds();
    if (auto* height = GetSignalHolder<void(int)>(kHeightChanged))
        (*height)(getHeight());
    if (auto* width = GetSignalHolder<void(int)>(kWidthChanged))
        (*width)(getWidth());
}

// Stacks the visible items from inStart on below the item before it and ends the list at the last
// one. If item 1 ends at 60 and items 2 and 3 are 30 high, a start of 2 puts them at 60 and 90 and
// makes the list 120 high. Hidden items take no room. A negative start, as IndexOf gives for a
// stranger, is ignored.
void SCList::ReorganizeToFit(int inStart)
{
    if (mReorganizing || inStart < 0)
        return;
    if (inStart > GetItemCount() || (inStart > 0 && GetItem(inStart - 1) == nullptr))
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "SCList: ReorganizeToFit called with invalid index ", inStart,
                    " (size = ", GetItemCount(), ")");
        return;
    }
    // The setBounds calls below can come back through OnResized; the flag stops them from starting
    // a nested pass.
    mReorganizing = true;
    mVisibleCount = 0;
    int y = inStart == 0 ? 0 : GetItem(inStart - 1)->getBottom();
    for (int i = inStart; i < GetItemCount(); ++i)
    {
        const Item& item = mItems[static_cast<std::size_t>(i)];
        SmartComponent* component = item.mComponent;
        if (component == nullptr || !item.mIsItem || !component->isVisible())
            continue;
        ++mVisibleCount;
        if (component->getY() != y)
            component->setBounds(component->getX(), y, component->getWidth(), component->getHeight());
        y = component->getBottom();
    }
    setBounds(getX(), getY(), getWidth(), y);
    mReorganizing = false;
}

void SCList::OnResized(SmartComponent* inComponent)
{
    if (mFitOnChildResize && !mReorganizing)
        ReorganizeToFit(IndexOf(inComponent));
}

// Never refuses the change; the hook only keeps mVisibleCount in step, and only when an item's
// state really differs from the one asked for.
bool SCList::CanChangeVisibility(SmartComponent* inComponent, bool inVisible)
{
    if (IndexOf(inComponent) >= 0 && inComponent->isVisible() != inVisible)
        mVisibleCount += inVisible ? 1 : -1;
    return true;
}

// Drops the whole table, not just the deleted component, and does so without touching a stored
// pointer.
void SCList::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    mItems.clear();
    mSelection.clear();
}

} // namespace Vorlake::JuceVorlakeLib
