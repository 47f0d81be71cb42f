/*
 * Keeps a list of pages, each with an optional button and the components that belong to it, and
 * switches between them by opening and closing components or by raising them to the front. Clicks,
 * mouse entry and named slots lead to SelectPageBase, which updates buttons and components and
 * then fires the signals. A group with one page goes to SetToggleState instead and acts as an
 * on/off switch, with an optional off component as the other side. The parameter-driven group
 * reads its page from a bound parameter and writes button choices back to it. The resizable groups
 * also fit a base component around the shown page. Pages must be added before one is selected, and
 * destroying a watched page component drops them all.
 */
#include "actions/TabbedGroup.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// -- Page buttons ---------------------------------------------------------------------------------

bool IsPageButton(const SmartComponent* inComponent)
{
    return dynamic_cast<const JuceVorlakeLib::ButtonBase*>(inComponent) != nullptr;
}

// A null pointer or a component that is not a button reads as off, so callers need no check of
// their own.
bool GetButtonToggle(const SmartComponent* inButton)
{
    if (const auto* button = dynamic_cast<const JuceVorlakeLib::ButtonBase*>(inButton))
        return button->GetToggleState();
    return false;
}

// Does nothing for null or for a component that is not a button.
void SetButtonToggle(SmartComponent* inButton, bool inOn)
{
    if (auto* button = dynamic_cast<JuceVorlakeLib::ButtonBase*>(inButton))
        button->SetToggleState(inOn);
}

// -- TabbedGroup ----------------------------------------------------------------------------------

TabbedGroup::TabbedGroup(const std::string& inName) : ISmartComponentListener(inName), mName(inName)
{
    RegisterSignal<void(int)>("SwitchVisible", &mSwitchVisible);
    RegisterSignal<void(int)>("SwitchVisibleByClick", &mSwitchVisibleByClick);
    RegisterSignal<void()>("ChangeFinished", &mChangeFinished);
    RegisterSignal<void(int)>("ChangeFinishedForComponent", &mChangeFinishedForComponent);
    // The slots go through the virtual SelectPage, so a derived group can redirect them: the
    // parameter-driven one shows its parameter's page whatever index arrives.
    RegisterSlot<void(int)>("SetActive", [this](int inIndex) { SelectPage(inIndex, false); });
    // The older name of "SetActive", kept for the files that use it.
    RegisterSlot<void(int)>("SelectPage", [this](int inIndex) { SelectPage(inIndex, false); });
    RegisterSlot<void(int)>("ShowPage", [this](int inIndex) { ShowPage(inIndex); });
    RegisterSlot<void(int)>("HidePage", [this](int inIndex) { HidePage(inIndex); });
    RegisterSlot<void()>("AllVisible", [this] {
        for (const Page& page : mPages)
        {
            if (page.mButton != nullptr)
                Show(page.mButton);
            for (SmartComponent* component : page.mComponents)
                Show(component);
        }
    });
    // Goes back one step at most: -1 means that there is no page to return to.
    RegisterSlot<void()>("SetPrevious", [this] {
        if (mPrevious == -1)
            return;
        // Copied first because the selection itself records a new mPrevious, the page being left.
        // That value is thrown away afterwards, so a second call in a row does nothing instead of
        // bouncing between two pages.
        const int previous = mPrevious;
        SelectPage(previous, false);
        mPrevious = -1;
    });
    RegisterSlot<void()>("ResetActive", [this] { SelectPage(0, false); });
}

TabbedGroup::~TabbedGroup()
{
    // The slots capture this, so the connections that lead to them are cut before the members go.
    DisconnectIncomingConnections();
}

void TabbedGroup::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    mSelectOnMouseEntry = XMLUtils::GetBoolAttribute("select-on-mouse-entry", inNode, style, false);
    mSetActiveOnShow = XMLUtils::GetBoolAttribute("set-active-on-show", inNode, style, true);
    // The page to fall back to when a button is switched off; -1 stands for none. Text that is not
    // a number reads as 0 through atoi, which is a real page.
    if (const XmlAttribute* allOff = XMLUtils::GetAttribute("all-off-idx", inNode, style))
        mAllOffIndex = std::atoi(std::string(XmlValue(allOff)).c_str());
    const auto readBool = [&](std::string_view inName) {
        return XMLUtils::GetBoolAttributeOrConstant(inName, inNode, style, false, ioShared.mDoubleConstants);
    };
    mBringToFront = readBool("bring-to-front");
    mBringControlsToFront = readBool("bring-controls-to-front");
    mCloseInsteadOfOpen = readBool("close-instead-of-open");
    // One mode never closes components and the other swaps opening with closing, so together they
    // would have no meaning. SetToggleState relies on this when it raises components.
    if (mBringToFront && mCloseInsteadOfOpen)
        KYV_THROW("Attributes ", "bring-to-front", " and ", "close-instead-of-open", " are exclusives");
}

// Show and Hide are exact opposites, and close-instead-of-open swaps them: showing a page then
// closes its components, and leaving the page opens them. Code that switches pages should go
// through this pair rather than open or close directly.
void TabbedGroup::Show(SmartComponent* inComponent) const
{
    if (mCloseInsteadOfOpen)
        inComponent->CloseComponent();
    else
        inComponent->OpenComponent();
}

void TabbedGroup::Hide(SmartComponent* inComponent) const
{
    if (mCloseInsteadOfOpen)
        inComponent->OpenComponent();
    else
        inComponent->CloseComponent();
}

// Registers the group as a listener, which is how clicks, resizes and the destruction of a
// component reach it. A component shared by several pages is listed once in mWatched.
void TabbedGroup::Watch(SmartComponent* inComponent)
{
    inComponent->AddListener(this);
    if (std::find(mWatched.begin(), mWatched.end(), inComponent) == mWatched.end())
        mWatched.push_back(inComponent);
}

// Adds a page whose number is its place in the order of calls, and gives it slots by number and,
// if it has a button, by the button's name. The first page added starts as the active one.
void TabbedGroup::AddConnection(SmartComponent* inButton, std::vector<SmartComponent*> inComponents,
                                SmartComponent* inOff)
{
    // Taken before the push, so it is the index the new page will have: 0 for the first call, 1
    // for the second. The slots capture this number, so pages must not be reordered later.
    const int index = static_cast<int>(mPages.size());
    mPages.push_back(Page{inButton, std::move(inComponents)});
    RegisterSlot<void()>("HidePage_" + std::to_string(index), [this, index] { HidePage(index); });
    RegisterSlot<void()>("SetActivePage_" + std::to_string(index), [this, index] { SelectPage(index, false); });
    if (inButton != nullptr)
    {
        RegisterSlot<void()>("SetActivePage_" + inButton->getName().toStdString(),
                             [this, index] { SelectPage(index, false); });
        Watch(inButton);
        SetButtonToggle(inButton, index == 0);
    }
    // Read back from the stored page, because inComponents was moved from above.
    for (SmartComponent* component : mPages.back().mComponents)
    {
        Watch(component);
        // Normally page 0 is shown and later pages are hidden as they arrive. In bring-to-front
        // mode nothing is closed: the pages stay stacked and page 0 is raised.
        if (!mBringToFront)
        {
            if (index == 0)
                Show(component);
            else
                Hide(component);
        }
        else if (index == 0)
            component->toFront(false);
    }
    // An off component makes the group a two-state switch with a single page, so no further page
    // may follow it.
    if (mOff != nullptr)
        KYV_THROW("Cannot add another connection when using a tabbed group controlled by one toggle for component ",
                  mName);
    if (inOff != nullptr)
    {
        mOff = inOff;
        Watch(inOff);
        // The switch has one page but two states, and the loop-free registration above covered
        // only index 0. Index 1 selects the on state: SelectPage(1) ends in SetToggleState(true),
        // while SelectPage(0) turns the switch off.
        RegisterSlot<void()>("HidePage_1", [this] { HidePage(1); });
        RegisterSlot<void()>("SetActivePage_1", [this] { SelectPage(1, false); });
    }
}

// Does the actual switch: the other pages are turned off first, then the chosen one is turned on,
// then the signals fire. It is called directly where the requested index must be obeyed, since
// SelectPage may be overridden to ignore it.
void TabbedGroup::SelectPageBase(int inIndex, bool inFromButton)
{
    // With one page the index is a state and not a position: 0 turns the switch off and 1 turns it
    // on. This must come before the range check, which would refuse 1.
    if (mPages.size() == 1)
    {
        SetToggleState(inIndex > 0);
        return;
    }
    // An empty group throws here for any index, so callers that may run after the pages were
    // cleared have to test for that first.
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mPages.size())
        KYV_THROW("Idx ", inIndex, " not valid for tabbed button group ", mName);
    const Page& selected = mPages[static_cast<std::size_t>(inIndex)];
    bool wasOn = false;
    for (std::size_t i = 0; i < mPages.size(); ++i)
    {
        if (static_cast<int>(i) == inIndex)
            continue;
        const Page& page = mPages[i];
        if (page.mButton != nullptr)
        {
            if (GetButtonToggle(page.mButton))
            {
                // The page being left is recognised by its lit button, so a page without a button
                // is not remembered. If several buttons are on, the last one in page order wins.
                mPrevious = static_cast<int>(i);
                wasOn = true;
            }
            SetButtonToggle(page.mButton, false);
        }
        // A component that also belongs to the chosen page is skipped, so it is not closed and
        // opened again during the switch.
        if (!mBringToFront)
            for (SmartComponent* component : page.mComponents)
                if (std::find(selected.mComponents.begin(), selected.mComponents.end(), component) ==
                    selected.mComponents.end())
                    Hide(component);
    }
    // No other button was lit, so the state being left counts as the all-off page. With
    // all-off-idx 2 and no lit button, selecting page 0 records 2, and SetPrevious returns there.
    // Without an all-off page the old value stays.
    if (!wasOn && mAllOffIndex != -1)
        mPrevious = mAllOffIndex;
    if (selected.mButton != nullptr)
    {
        SetButtonToggle(selected.mButton, true);
        if (mBringControlsToFront)
            selected.mButton->toFront(false);
    }
    for (SmartComponent* component : selected.mComponents)
    {
        if (mBringToFront)
            component->toFront(false);
        else
            Show(component);
    }
    // Stored before the signals, so that a handler asking for the selected page gets the new one.
    mSelected = inIndex;
    // The click signal comes before the general one and is sent just for button selections; slots
    // and parameter changes do not raise it.
    if (inFromButton)
        mSwitchVisibleByClick(inIndex);
    mSwitchVisible(inIndex);
    mChangeFinishedForComponent(inIndex);
    mChangeFinished();
}

void TabbedGroup::SelectPage(int inIndex, bool inFromButton)
{
    SelectPageBase(inIndex, inFromButton);
}

// Drives a group with one page as a switch. Apart from the off component it touches the first page
// alone.
void TabbedGroup::SetToggleState(bool inOn)
{
    if (mPages.empty())
        return;
    // Tells whether the page's components are to be open. Normally on gives true, so they open and
    // the off component closes; with close-instead-of-open, on gives false, so they close and the
    // off component opens.
    const bool flag = inOn != mCloseInsteadOfOpen;
    if (mOff != nullptr)
        mOff->OpenOrClose(flag ? 0 : 1);
    const Page& page = mPages.front();
    if (page.mButton != nullptr)
    {
        SetButtonToggle(page.mButton, inOn);
        if (inOn && mBringControlsToFront)
            page.mButton->toFront(false);
    }
    for (SmartComponent* component : page.mComponents)
    {
        // In bring-to-front mode, switching off leaves the components where they are; switching on
        // raises them.
        if (!mBringToFront)
            component->OpenOrClose(flag ? 1 : 0);
        else if (flag)
            component->toFront(false);
    }
    // Holds the state, 0 or 1, and not an index into mPages, which has a single entry here. The
    // SwitchVisible signals are not sent on this path.
    mSelected = inOn ? 1 : 0;
    mChangeFinished();
}

// The null test matters because a page may have no button: a null component would otherwise match
// that page.
bool TabbedGroup::IsPageButtonOfGroup(const SmartComponent* inComponent) const
{
    return inComponent != nullptr &&
           std::any_of(mPages.begin(), mPages.end(), [&](const Page& inPage) { return inPage.mButton == inComponent; });
}

// Finds the page a press leads to from the button's present state. With all-off-idx 0, pressing
// the button of page 2 so that it ends up off gives 0; if it ends up on, the result is 2.
int TabbedGroup::PageForButton(int inPage, const SmartComponent* inButton) const
{
    return (mAllOffIndex != -1 && !GetButtonToggle(inButton)) ? mAllOffIndex : inPage;
}

// Uses SelectPageBase and not the virtual SelectPage: in a parameter-driven group the parameter
// still holds the old page at this point, and SelectPage would go back to it.
void TabbedGroup::OnButtonActivated(SmartComponent* inComponent)
{
    if (!IsPageButton(inComponent))
        return;
    if (mPages.size() == 1)
    {
        SetToggleState(GetButtonToggle(inComponent));
        return;
    }
    for (std::size_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].mButton == inComponent)
            SelectPageBase(PageForButton(static_cast<int>(i), inComponent), true);
}

// Clicks and mouse entry exclude each other: mSelectOnMouseEntry decides which of the two handlers
// acts, so one gesture does not select twice.
void TabbedGroup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (!mSelectOnMouseEntry && IsPageButtonOfGroup(inComponent))
        OnButtonActivated(inComponent);
}

void TabbedGroup::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mSelectOnMouseEntry && IsPageButtonOfGroup(inComponent))
        OnButtonActivated(inComponent);
}

// Reveals a page next to whatever is already shown. No other page is hidden, no toggle or
// mSelected changes and no signal fires. A bad index is logged, where SelectPageBase would throw.
void TabbedGroup::ShowPage(int inIndex)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mPages.size())
    {
        CLog::Write("gui", kLogError, "Invalid index for TabbedGroup::ShowPage ", inIndex, " ", mName);
        return;
    }
    const Page& page = mPages[static_cast<std::size_t>(inIndex)];
    if (page.mButton != nullptr)
        Show(page.mButton);
    for (SmartComponent* component : page.mComponents)
    {
        if (mBringToFront)
            component->toFront(false);
        else
            Show(component);
    }
}

void TabbedGroup::HidePage(int inIndex)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mPages.size())
    {
        CLog::Write("gui", kLogError, "Inavlid index for TabbedGroup::HidePage ", inIndex, " ", mName);
        return;
    }
    const Page& page = mPages[static_cast<std::size_t>(inIndex)];
    if (page.mButton != nullptr)
        Hide(page.mButton);
    // In bring-to-front mode pages are never closed, so only the button is hidden.
    if (!mBringToFront)
        for (SmartComponent* component : page.mComponents)
            Hide(component);
}

void TabbedGroup::ApplyInitialComponent(SmartComponent* inComponent)
{
    if (mPages.size() == 1)
    {
        // Any component other than the off component turns the switch on. This happens even when
        // set-active-on-show is off.
        SetToggleState(inComponent != mOff);
        return;
    }
    if (!mSetActiveOnShow)
        return;
    // The search goes on after a match, so a component shared by several pages selects each in
    // turn and the last of them stays active.
    for (std::size_t i = 0; i < mPages.size(); ++i)
    {
        const auto& list = mPages[i].mComponents;
        if (std::find(list.begin(), list.end(), inComponent) != list.end())
            SelectPageBase(static_cast<int>(i), false);
    }
}

void TabbedGroup::ApplyInitialIndex(int inIndex)
{
    if (mSetActiveOnShow)
        SelectPage(inIndex, false);
}

// The pages hold plain pointers, so losing one watched component drops all pages and the off
// component rather than risk using a dead one. The numbered slots stay registered, which is why
// the index checks have to cope with an empty list.
void TabbedGroup::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    mWatched.erase(std::remove(mWatched.begin(), mWatched.end(), inComponent), mWatched.end());
    mOff = nullptr;
    mPages.clear();
}

// -- TabbedGroupControlled ------------------------------------------------------------------------

TabbedGroupControlled::TabbedGroupControlled(const std::string& inName, IViewControllerGenerator* inGenerator,
                                             int inParamId)
    : TabbedGroup(inName), IViewControlled(inGenerator, {inParamId}, nullptr)
{
    // Writes the parameter and then switches the page itself, so the view changes even if the
    // group does not follow its parameter. Asking for the page the parameter already has does
    // nothing.
    RegisterSlot<void(int)>("ActivateParameter", [this](int inIndex) {
        if (GetParameterPage() == inIndex)
            return;
        WriteParameter(PageValue(inIndex));
        SelectPageBase(inIndex, false);
    });
    RegisterSlot<void()>("ResetParameter", [this] {
        if (!HasController())
            return;
        WriteParameter(GetParameterController(-1).GetDefaultNormalizedValue());
        // The page is read back from the parameter, since the default is known only as a
        // normalised value.
        SelectPageBase(GetParameterPage(), false);
    });
    RegisterSlot<void()>("RefreshParameter", [this] { SelectPageBase(GetParameterPage(), false); });
    // The number of these slots is fixed at construction from the parameter's discrete values,
    // before any page has been added. Unlike ActivateParameter, they write even if the value is
    // already set.
    const int count = HasController() ? GetParameterController(-1).GetDiscreteValueCount() : 0;
    for (int i = 0; i < count; ++i)
        RegisterSlot<void()>("ActivateParameterIdx_" + std::to_string(i), [this, i] {
            WriteParameter(PageValue(i));
            SelectPageBase(i, false);
        });
}

void TabbedGroupControlled::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    TabbedGroup::InitFromXml(inNode, ioShared);
    mNoChangeAfterInit =
        XMLUtils::GetBoolAttribute("no-change-after-init", inNode, ioShared.GetStyleNode(inNode), false);
}

// Turns the normalised value into a page number. Without a controller, or with a parameter that
// has no discrete values, the answer is page 0.
int TabbedGroupControlled::GetParameterPage()
{
    if (!HasController())
        return 0;
    IBoundParameterController& controller = GetParameterController(-1);
    const int count = controller.GetDiscreteValueCount();
    if (count < 1)
        return 0;
    return ItemOfNormalised(count, controller.GetNormalizedValue());
}

float TabbedGroupControlled::PageValue(int inPage)
{
    const int count = HasController() ? GetParameterController(-1).GetDiscreteValueCount() : 0;
    return NormalisedOfItem(inPage, count);
}

// The change is wrapped in BeginEdit and EndEdit so that it forms one complete edit. Without a
// controller nothing is written, which lets the callers skip that test.
void TabbedGroupControlled::WriteParameter(float inValue)
{
    if (!HasController())
        return;
    IBoundParameterController& controller = GetParameterController(-1);
    controller.BeginEdit();
    controller.SetNormalizedValue(inValue, true);
    controller.EndEdit();
}

void TabbedGroupControlled::UpdateViewFromModel(int /*inParamId*/)
{
    // Without pages (a watched component was destroyed) there is no page to
    // show: selecting one would throw out of the parameter's notification.
    if (FollowsParameter() && !mPages.empty())
        SelectPageBase(GetParameterPage(), false);
}

void TabbedGroupControlled::SelectPage(int /*inIndex*/, bool /*inFromButton*/)
{
    // The page follows the parameter, whatever index was asked for.
    if (FollowsParameter() && !mPages.empty())
        SelectPageBase(GetParameterPage(), false);
}

// The page is switched first and the parameter written afterwards, so the buttons already show
// their final state when the value is worked out.
void TabbedGroupControlled::OnButtonActivated(SmartComponent* inComponent)
{
    TabbedGroup::OnButtonActivated(inComponent);
    if (!IsPageButton(inComponent) || mPages.empty())
        return;
    if (mPages.size() == 1)
    {
        // A single switch has two states, written as the two ends of the normalised range.
        WriteParameter(GetButtonToggle(inComponent) ? 1.0f : 0.0f);
        return;
    }
    // PageForButton gives the same page as during the switch. With all-off-idx 0 and button 2
    // released, the base call selected page 0 and left button 2 off, so page 0 is written here as
    // well.
    for (std::size_t i = 0; i < mPages.size(); ++i)
        if (mPages[i].mButton == inComponent)
            WriteParameter(PageValue(PageForButton(static_cast<int>(i), inComponent)));
}

// Checks that the pages match the parameter's values. One page needs exactly 2 items, off and on;
// otherwise the numbers must be equal, so 3 pages need 3 items.
void TabbedGroupControlled::Validate()
{
    if (!HasController())
        return;
    const int items = GetParameterController(-1).GetDiscreteValueCount();
    const auto pages = static_cast<int>(mPages.size());
    if (pages == 1 && items != 2)
        KYV_THROW("Parameter used for tabbed group '", mName, "' with 2 elements should have 2 items instead of ",
                  items);
    if (pages != 1 && items != pages)
        KYV_THROW("There is not as many parameter id as buttons in the tabbed group '", mName, "'. comp: ", pages,
                  " param: ", items);
}

void TabbedGroupControlled::OnAllGUILoaded()
{
    // Announces the parameter's page to the connected slots without switching anything.
    mSwitchVisible(GetParameterPage());
    mLoaded = true;
}

// -- Resizable forms ------------------------------------------------------------------------------

void ResizableTabbedGroupBase::ReadBaseAttributes(const XmlNode* inNode, SShared& ioShared)
{
    if (const XmlAttribute* base = XMLUtils::GetAttribute("base-component", inNode, nullptr))
    {
        const auto it = ioShared.mComponents.find(ioShared.ExpandBase(std::string(XmlValue(base))));
        // An unknown name leaves mBase as it was and raises no error; with no base, FitBase
        // changes no size.
        if (it != ioShared.mComponents.end())
            mBase = it->second;
    }
    mBaseWidth = XMLUtils::GetAttributeWithMax<int>("base-w", inNode, nullptr, 0, ioShared.mDoubleConstants);
    mBaseHeight = XMLUtils::GetAttributeWithMax<int>("base-h", inNode, nullptr, 0, ioShared.mDoubleConstants);
    mResizeFlags = XMLUtils::GetAttributeWithMax<int>("resize-flags", inNode, nullptr, 2, ioShared.mDoubleConstants);
}

// Sizes the base to the component plus a margin, where bit 1 of the flags covers the width and bit
// 2 the height. With flags 2, base-h 20 and a component 100 high, the base becomes 120 high and
// keeps its width. A null component counts as size 0, leaving the margin alone.
void ResizableTabbedGroupBase::FitBase(SmartComponent* inComponent)
{
    mLastSized = inComponent;
    if (mBase == nullptr)
        return;
    int width = mBase->getWidth();
    int height = mBase->getHeight();
    if ((mResizeFlags & 1) != 0)
        width = (inComponent != nullptr ? inComponent->getWidth() : 0) + mBaseWidth;
    if ((mResizeFlags & 2) != 0)
        height = (inComponent != nullptr ? inComponent->getHeight() : 0) + mBaseHeight;
    mBase->setSize(width, height);
}

// Refits the base when the component that was resized is the one on show. A visible off component
// takes precedence; otherwise the first page in order whose first component is visible counts.
// Resizes of other components are ignored.
void ResizableTabbedGroupBase::FollowResize(SmartComponent* inResized, const TabbedGroup& inGroup)
{
    SmartComponent* shown = nullptr;
    if (inGroup.GetOffComponent() != nullptr && inGroup.GetOffComponent()->isVisible())
        shown = inGroup.GetOffComponent();
    else
        for (const TabbedGroup::Page& page : inGroup.GetPages())
            if (!page.mComponents.empty() && page.mComponents.front()->isVisible())
            {
                shown = page.mComponents.front();
                break;
            }
    if (shown != nullptr && shown == inResized)
        FitBase(shown);
}

namespace
{
// Null for an index outside the list or a page without components, which FitBase accepts.
SmartComponent* FirstComponentOf(const std::vector<TabbedGroup::Page>& inPages, int inIndex)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= inPages.size())
        return nullptr;
    const auto& list = inPages[static_cast<std::size_t>(inIndex)].mComponents;
    return list.empty() ? nullptr : list.front();
}
} // namespace

void ResizableTabbedGroup::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    TabbedGroup::InitFromXml(inNode, ioShared);
    ReadBaseAttributes(inNode, ioShared);
}

void ResizableTabbedGroup::SelectPage(int inIndex, bool inFromButton)
{
    TabbedGroup::SelectPage(inIndex, inFromButton);
    // A group with one page was already fitted in SetToggleState, where the index means on or off
    // and would pick the wrong component here.
    if (mPages.size() != 1)
        FitBase(FirstComponentOf(mPages, inIndex));
}

void ResizableTabbedGroup::SetToggleState(bool inOn)
{
    TabbedGroup::SetToggleState(inOn);
    // Switched off without an off component, the base shrinks to its margins in the directions the
    // flags allow.
    FitBase(inOn ? FirstComponentOf(mPages, 0) : mOff);
}

void ResizableTabbedGroup::OnResized(SmartComponent* inComponent)
{
    FollowResize(inComponent, *this);
}

void ResizableTabbedGroup::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Losing the base just ends the resizing; the pages remain usable. The loss of another
    // component clears them.
    if (inComponent == mBase)
        mBase = nullptr;
    else
        TabbedGroup::OnSmartComponentDeleted(inComponent);
}

// The base is fitted to the first component of a page, so a second one would be left out of the
// size.
void ResizableTabbedGroup::OnAllGUILoaded()
{
    for (const Page& page : mPages)
        if (page.mComponents.size() > 1)
            KYV_THROW("ResizableTabbedGroup can only deal with 1 component per controller. Name:", mName);
}

void ResizableTabbedGroupControlled::InitFromXml(const XmlNode* inNode, SShared& ioShared)
{
    TabbedGroupControlled::InitFromXml(inNode, ioShared);
    ReadBaseAttributes(inNode, ioShared);
}

void ResizableTabbedGroupControlled::UpdateViewFromModel(int inParamId)
{
    TabbedGroupControlled::UpdateViewFromModel(inParamId);
    // Read again because the base call does not report which page it chose.
    const int page = GetParameterPage();
    if (mPages.size() == 1)
        // A single toggle: off shows the off component, on the page.
        FitBase(page <= 0 ? mOff : FirstComponentOf(mPages, 0));
    else
        // Page 0 of a group of pages is a page like the others: its component
        // sizes the base (following the off component there would shrink the
        // base to its margins).
        FitBase(FirstComponentOf(mPages, page));
}

void ResizableTabbedGroupControlled::OnResized(SmartComponent* inComponent)
{
    FollowResize(inComponent, *this);
}

void ResizableTabbedGroupControlled::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // The same rule as in the group without a parameter: a lost base leaves the pages in place.
    if (inComponent == mBase)
        mBase = nullptr;
    else
        TabbedGroup::OnSmartComponentDeleted(inComponent);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
