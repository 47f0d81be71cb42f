/*
 * Keeps one tab of a button set active. The XML gives each "controller" child the next tab index,
 * and its button's on and off signals, like the group's slots, all end in SetState. SetState turns
 * the old button off and the new one on, which fires those same signals again, so mCurrentIndex
 * and mChangingState decide which of them count. The controllers' buttons and components must be
 * registered in the shared context before the group reads its attributes, and OnBuilt then
 * activates the default tab.
 */
#include "Midi/Controllers/SysexTabGroup.h"

#include "Midi/Controllers/SysexButton.h"
#include "Midi/Controllers/SysexShared.h"

#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <iterator>

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;
using JuceVorlakeLib::DeclarativeUI::TagHash;
namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;

SysexTabGroup::SysexTabGroup(std::string inName) : ISysexAction(std::move(inName))
{
    RegisterSignal<void(int)>("StateChanged", &mStateChanged);
    using Void = SlotFunction<void()>;
    RegisterSlot<void()>("Prev", Void([this] {
                             if (mCurrentIndex != 0)
                                 SetState(mCurrentIndex - 1, false, true);
                         }));
    RegisterSlot<void()>("Next", Void([this] {
                             // With no tab active, mCurrentIndex is the largest 64-bit value, so
                             // adding 1 wraps to 0 and Next selects the first tab.
                             if (mCurrentIndex + 1 < mButtons.size())
                                 SetState(mCurrentIndex + 1, false, true);
                         }));
    RegisterSlot<void(int)>("SetActive", SlotFunction<void(int)>([this](int inIndex) {
                                // A negative index becomes a huge unsigned one, which can never
                                // select a tab because SetState checks the range.
                                SetState(static_cast<std::uint64_t>(inIndex), false, true);
                            }));
    RegisterSlot<void()>("Reset", Void([this] { SetState(mDefaultIndex, false, true); }));
}

SysexTabGroup::~SysexTabGroup()
{
    Disconnect();
}

void SysexTabGroup::Disconnect()
{
    // Dropping the scoped connections ends the button handlers, which hold a pointer to this
    // group; the buttons can live longer than the group does.
    mButtonConnections.clear();
    DisconnectIncomingConnections();
}

void SysexTabGroup::OnBuilt(SysexShared& /*ioShared*/)
{
    // No tab was active before, so there is no old one to compare with: the full reset turns off
    // the other buttons and hides what the default tab does not use.
    SetState(mDefaultIndex, true, false);
}

void SysexTabGroup::SetAttributes(const XmlNode* inNode, SysexShared& ioShared)
{
    mAllOffIndex =
        XU::GetAttributeWithMax<std::uint64_t>("all-off-idx", inNode, nullptr, mAllOffIndex, ioShared.mDoubleConstants);
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string_view tag = XmlName(child);
        switch (TagHash(tag))
        {
            case TagHash("default"):
                // Only stored here, so "default" may stand before or after the controllers;
                // SetState checks it against the number of tabs.
                mDefaultIndex = static_cast<std::uint64_t>(XU::GetRequiredAttributeWithMax<int>(
                    "index", child, nullptr, ioShared.mDoubleConstants, "default", 2147483647));
                break;
            case TagHash("controller"):
                ParseControllerChild(child, ioShared);
                break;
            default:
                CLog::Write("controllers", kLogError, ": Unknown tag ", tag, " in tab_group ", mName);
                break;
        }
    }
}

void SysexTabGroup::ParseControllerChild(const XmlNode* inNode, SysexShared& ioShared)
{
    const std::string control = XU::GetRequiredAttribute(ioShared, "control", inNode, nullptr);
    // The index this button gets when it is added below. The handlers and slots capture it by
    // value, so the order of the "controller" children fixes the tab numbers.
    const std::uint64_t tab = mButtons.size();
    const SlotFunction<void()> select([this, tab] { SetState(tab, false, true); });
    std::string slotName = control;
    // A control named "Pad 1" gives the slot "SetActive_Pad_1". The optional title gives a second
    // slot for the same tab and is used as written.
    std::replace(slotName.begin(), slotName.end(), ' ', '_');
    RegisterSlot<void()>("SetActive_" + slotName, select);
    if (FindXmlAttribute(inNode, "title") != nullptr)
        RegisterSlot<void()>("SetActive_" + XU::GetRequiredAttribute(ioShared, "title", inNode, nullptr), select);

    SysexComponent* component = ioShared.FindComponent(control);
    if (component == nullptr)
        KYV_THROW("[SYXML] Cannot find reference to component named ", control, " in XML");
    auto* button = dynamic_cast<SysexButton*>(component);
    if (button == nullptr)
        KYV_THROW("[SYXML] Cannot point non-button component '", control, "' to tab group '", mName, "'");
    // Turned off before this tab's handlers are connected, so they do not see this change.
    button->SetToggleState(false, true);
    mButtonConnections.emplace_back(button->mToggleOn.connect([this, tab] {
        CLog::Write("controllers", kLogNotice, ": controller button pressed => index=", tab);
        SetState(tab, false, true);
    }));
    mButtonConnections.emplace_back(button->mToggleOff.connect([this, tab, button] {
        // In a normal switch mCurrentIndex already names the new tab when the old button goes off,
        // so the handler stops here. It goes on only when the active button itself is switched
        // off.
        if (mCurrentIndex != tab)
            return;
        // With "all-off-idx" 3, switching off the button of active tab 1 selects tab 3. Without it
        // the button is turned on again, which keeps one tab active.
        if (mAllOffIndex != kNone)
            SetState(mAllOffIndex, false, true);
        else
            button->SetToggleState(true, false);
    }));
    mButtons.push_back(button);

    TabEntry entry;
    for (const XmlNode* child = inNode->first_node("component"); child != nullptr;
         child = child->next_sibling("component"))
    {
        const std::string name = XU::GetRequiredAttribute(ioShared, "name", child, nullptr);
        SysexComponent* member = ioShared.FindComponent(name);
        if (member == nullptr)
            KYV_THROW("[SYXML] Cannot find component named ", name, " in tab_group ", mName);
        entry.mComponents.insert(member);
    }
    entry.mActivated = std::make_unique<JuceVorlakeLib::DeclarativeUI::SignalOf<void(int)>>();
    auto* signal = entry.mActivated.get();
    // A button named twice keeps its first tab's entry, and the later tab's
    // signal is not registered: that entry, which owns the signal, is not
    // kept, and a registered signal would point at freed memory (a crash at
    // the first emit or connection).
    if (mTabs.emplace(button, std::move(entry)).second)
        RegisterSignal<void(int)>("Activated_" + std::to_string(tab), signal);
}

void SysexTabGroup::Show(SysexComponent& ioComponent, bool inShow)
{
    if (ioComponent.GetVisibleFlag() != inShow)
        ioComponent.SetVisibleFlag(inShow);
}

// Activates a tab. inResetAll clears all the other tabs instead of only the previous one, and
// inNotify is passed on for the new button only; buttons being turned off are always told to
// notify.
void SysexTabGroup::SetState(std::uint64_t inIndex, bool inResetAll, bool inNotify)
{
    if (inIndex == mCurrentIndex)
        return;
    // A change asked from inside a change (a button toggled by it, bound to
    // another tab of this group) would swing between the two tabs for ever.
    if (mChangingState)
    {
        CLog::Write("controllers", kLogDebug, mName, " - tab ", inIndex, " asked while a tab change runs: ignored");
        return;
    }
    // The destructor clears the flag on every way out, exceptions included; a flag left set would
    // block all later tab changes.
    const struct Guard
    {
        bool& mFlag;
        explicit Guard(bool& ioFlag) : mFlag(ioFlag) { mFlag = true; }
        ~Guard() { mFlag = false; }
    } guard(mChangingState);
    // Tested before mCurrentIndex changes, so a bad index leaves the active tab as it was.
    if (inIndex >= mButtons.size())
    {
        CLog::Write("controllers", kLogError, mName, " - Trying to set a state that doesn't exists : ", inIndex);
        return;
    }
    CLog::Write("controllers", kLogDebug, ": Set state [", mCurrentIndex, " => ", inIndex, "]");
    const std::uint64_t old = mCurrentIndex;
    // Set before any button is toggled. Otherwise the old button's off handler would still find
    // its tab current and try to undo the switch.
    mCurrentIndex = inIndex;
    SysexButton* newButton = mButtons[inIndex];
    TabEntry& newTab = mTabs.at(newButton);
    std::vector<SysexComponent*> toShow;
    if (inResetAll)
    {
        for (std::size_t i = 0; i < mButtons.size(); ++i)
        {
            // A button that serves several tabs must not be turned off through one of its other
            // indices while it is the new tab's button.
            if (i == inIndex || mButtons[i] == newButton)
                continue;
            mButtons[i]->SetToggleState(false, true);
            TabEntry& tab = mTabs.at(mButtons[i]);
            // A component the new tab shares stays shown: hidden here, the
            // first tab would start without the components it shares.
            for (SysexComponent* component : tab.mComponents)
                if (newTab.mComponents.count(component) == 0)
                    Show(*component, false);
            (*tab.mActivated)(0);
        }
    }
    else if (old != kNone)
    {
        SysexButton* oldButton = mButtons[old];
        TabEntry& oldTab = mTabs.at(oldButton);
        std::vector<SysexComponent*> toHide;
        // Both sets are ordered the same way, as set_difference needs. From {A, B} to {B, C} this
        // hides A and later shows C, while B is left alone and so does not flicker.
        std::set_difference(oldTab.mComponents.begin(), oldTab.mComponents.end(), newTab.mComponents.begin(),
                            newTab.mComponents.end(), std::back_inserter(toHide));
        std::set_difference(newTab.mComponents.begin(), newTab.mComponents.end(), oldTab.mComponents.begin(),
                            oldTab.mComponents.end(), std::back_inserter(toShow));
        oldButton->SetToggleState(false, true);
        for (SysexComponent* component : toHide)
        {
            CLog::Write("controllers", kLogNotice, ": Deactivating ", component->GetName());
            Show(*component, false);
        }
        (*oldTab.mActivated)(0);
    }
    // The old tab is fully closed before the new one opens; StateChanged comes last, when the
    // buttons and components are already in their new state.
    newButton->SetToggleState(true, inNotify);
    for (SysexComponent* component : toShow)
    {
        CLog::Write("controllers", kLogNotice, ": Activating ", component->GetName());
        Show(*component, true);
    }
    (*newTab.mActivated)(1);
    mStateChanged(static_cast<int>(inIndex));
}

} // namespace Vorlake::WrapperLib
