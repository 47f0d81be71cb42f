/*
 * Builds two listeners that make separate widgets act together, both finding their widgets by name
 * while the XML is read. In the selector, a press stores the pressed state, each drag event looks
 * for the widget under the mouse and passes the gesture to it, and the release ends the gesture on
 * the sliders reached. In the voice manager, combo boxes hold the group of each voice; clicks, the
 * bound parameter and a slot change the edited group and end in GroupChanged, which updates the
 * buttons and emits the signal. Widget handlers may delete components, hence the safe pointers.
 */
#include "actions/GroupActions.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"
#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/Slider.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderDragLock.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
std::string TitleOf(const juce::Component& inComponent)
{
    return inComponent.getName().toStdString();
}

// One entry per slider matters because OnMouseUp sends a release to each entry. Entries whose
// component was deleted read as null and don't match an existing item.
template <class T>
void AppendOnce(std::vector<juce::Component::SafePointer<T>>& ioList, T* inItem)
{
    if (std::none_of(ioList.begin(), ioList.end(),
                     [&](const juce::Component::SafePointer<T>& inOther) { return inOther.getComponent() == inItem; }))
        ioList.emplace_back(inItem);
}

juce::Point<int> Rounded(juce::Point<float> inPoint)
{
    return {juce::roundToInt(inPoint.x), juce::roundToInt(inPoint.y)};
}
} // namespace

// -- Click-and-drag selector -------------------------------------------------------------------------

std::unique_ptr<ClickAndDragSelector> ClickAndDragSelector::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                   SShared& ioShared)
{
    const std::string parentTitle = XMLUtils::GetRequiredAttribute(ioShared, "parent-name", &inNode, nullptr);
    const auto parent = ioShared.mComponents.find(parentTitle);
    if (parent == ioShared.mComponents.end() || parent->second == nullptr)
        KYV_THROW("Parentcomponent ", parentTitle, " not found for ClickAndDragSelector ", inTitle);
    auto selector = std::make_unique<ClickAndDragSelector>(inTitle, parent->second);
    // Members are searched in the parent's own tree, not in mComponents, so the parent must
    // already hold its children here.
    UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared,
        [&](const XmlNode& inChild) {
            if (XmlName(&inChild) == "children")
                selector->AddChild(inChild, ioShared);
        },
        0);
    return selector;
}

ClickAndDragSelector::ClickAndDragSelector(const std::string& inTitle, SmartComponent* inParent)
    : ISmartComponentListener(inTitle), mTitle(inTitle), mParent(inParent)
{
}

bool ClickAndDragSelector::TriggersOnMouseDown(SmartComponent& inComponent)
{
    // Composed sliders send their click on the press unless the XML turns it
    // off with "istrigonmousedown"; buttons and image sliders only with it.
    // A member that clicks on release never tells the selector of its press.
    return inComponent.GetClickOnMouseDown();
}

void ClickAndDragSelector::AddChild(const XmlNode& inNode, SShared& ioShared)
{
    const std::string title = XMLUtils::GetRequiredAttribute(ioShared, "component", &inNode, nullptr);
    SmartComponent* parent = mParent.getComponent();
    SmartComponent* member = parent != nullptr ? parent->FindChild(title, true) : nullptr;
    if (member == nullptr)
        KYV_THROW("Child component ", title, " not found for ClickAndDragSelector ", mTitle);
    if (!TriggersOnMouseDown(*member))
        KYV_THROW("Button ", title, " should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector");
    // The sweep follows the pointer: it must stay visible and bounded.
    if (auto* slider = dynamic_cast<Slider*>(member))
        slider->SetUnboundedDrag(false);
    else if (auto* islider = dynamic_cast<ISlider*>(member))
        islider->mUnboundedDrag = false;
    mMembers.emplace_back(member);
    member->AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (mParent.getComponent() == nullptr || inComponent == nullptr)
        return;
    if (auto* button = dynamic_cast<Button*>(inComponent))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        CLog::Write("gui", kLogDebug, KYV_LOG_HERE, "Click on button ", TitleOf(*button), " ", mDragValue);
    }
    else if (auto* slider = dynamic_cast<Slider*>(inComponent))
    {
        // Leave and Enter change both settings during a sweep; a new press puts them back so that
        // the slider follows the mouse again.
        slider->mDragDisabled = false;
        slider->mJumpOnlyOutsideCursor = true;
        mDragValue = slider->GetViewValue();
        CLog::Write("gui", kLogDebug, KYV_LOG_HERE, "Click on slider ", TitleOf(*slider), " ", mDragValue);
    }
    else if (auto* islider = dynamic_cast<ISlider*>(inComponent))
    {
        SetDragLocked(*islider, false);
        mDragValue = islider->HasController() ? islider->GetViewValue(islider->GetMainParamId()) : 0.0f;
        CLog::Write("gui", kLogDebug, KYV_LOG_HERE, "Click on slider ", TitleOf(*islider), " ", mDragValue);
    }
}

SmartComponent* ClickAndDragSelector::ComponentAt(juce::Point<int> inPoint) const
{
    SmartComponent* parent = mParent.getComponent();
    if (parent == nullptr)
        return nullptr;
    // getComponentAt returns the parent itself where no child is hit, and null outside it. A
    // component that isn't a SmartComponent also ends as null, and callers still have to cast to
    // the kind of widget they want.
    return dynamic_cast<SmartComponent*>(parent->getComponentAt(inPoint));
}

void ClickAndDragSelector::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    SmartComponent* parent = mParent.getComponent();
    if (parent == nullptr || inComponent == nullptr)
        return;
    // The member's corner in the parent, plus the event's position in the member.
    const juce::Point<int> corner =
        inComponent->getParentComponent() != nullptr
            ? parent->getLocalPoint(inComponent->getParentComponent(), inComponent->getPosition())
            : inComponent->getPosition();
    // For a member at (100, 20) in the parent and a mouse at (30, 5) in the member, the point
    // tested is (130, 25). A safe pointer holds the result because SetToggleState may run
    // listeners that delete it before the sweep reads it.
    juce::Component::SafePointer<SmartComponent> hit = ComponentAt(corner + inEvent.getPosition());
    // A button already in the pressed state is left alone, so repeated drag events over it don't
    // write again. The button need not be a member, and after a press on a slider a value above 0
    // counts as on.
    if (auto* button = dynamic_cast<Button*>(hit.getComponent());
        button && button->GetToggleState() != (mDragValue > 0))
    {
        CLog::Write("gui", kLogInfo, KYV_LOG_HERE, "Drag on button ", TitleOf(*inComponent), "->", TitleOf(*button),
                    " on the ClickAndDragSelector : ", mDragValue);
        // A parameter-bound button writes its new state to its parameter.
        button->SetToggleState(mDragValue > 0);
    }
    // The kind of the pressed widget selects the sweep, each kind with its own current slider and
    // swept list. A pressed button moves no slider.
    if (auto* slider = dynamic_cast<Slider*>(inComponent))
        Sweep(*slider, hit.getComponent(), inEvent, mCurrentSlider, mSweptSliders);
    else if (auto* islider = dynamic_cast<ISlider*>(inComponent))
        Sweep(*islider, hit.getComponent(), inEvent, mCurrentISlider, mSweptISliders);
}

namespace
{
// Where to look for a slider when none is under the mouse: along the dragged
// slider's axis only, so that a row is found even when the mouse wanders off it.
juce::Point<float> ProbePoint(const Slider& inDragged, juce::Point<float> inMouse, juce::Point<float> inDown)
{
    // A press at (40, 60) on a vertical fader with the mouse now at (95, 140) probes (95, 60), so
    // faders standing side by side are found by x alone. Horizontal styles swap the roles and find
    // stacked sliders by y.
    switch (inDragged.GetStyle())
    {
        case Slider::kVerticalFader:
        case Slider::kVerticalBar:
        case Slider::kVerticalFaderAndBar:
        case Slider::kDraggableIcon:
            return {inMouse.x, inDown.y};
        case Slider::kHorizontalFader:
        case Slider::kHorizontalBar:
        case Slider::kHorizontalFaderAndBar:
            return {inDown.x, inMouse.y};
        default:
            return {};
    }
}

juce::Point<float> ProbePoint(const ISlider& inDragged, juce::Point<float> inMouse, juce::Point<float> inDown)
{
    return inDragged.IsHorizontal() ? juce::Point<float>(inMouse.x, inDown.y) : juce::Point<float>(inDown.x, inMouse.y);
}

// The drag leaves the pressed slider: it stops following the mouse, and its
// binding is no longer edited by the user until the release.
void Leave(Slider& ioDragged, Slider& /*ioTarget*/, const juce::MouseEvent& inEvent)
{
    // Runs again on each drag event that lands on another slider, not just on the first, so these
    // steps must bear repetition.
    ioDragged.mDragDisabled = true;
    ioDragged.SetEditFlag(false);
    ioDragged.mouseExit(inEvent);
}

void Leave(ISlider& ioDragged, ISlider& ioTarget, const juce::MouseEvent& inEvent)
{
    // mouseExit may run code that deletes the target, so it is checked before its edit flag is
    // cleared. OnMouseUp sets the flag again on the swept sliders of this kind.
    const juce::Component::SafePointer<ISlider> target(&ioTarget);
    SetDragLocked(ioDragged, true);
    ioDragged.SetEditFlag(false);
    ioDragged.mouseExit(inEvent);
    if (target != nullptr)
        target->SetEditFlag(false);
}

// The press continues on the target, which jumps to the mouse.
void Enter(Slider& /*ioDragged*/, Slider& ioTarget, const juce::MouseEvent& inEvent)
{
    // After the first switch, each drag event reaches the target as a new press instead of a drag,
    // so its own drag handling is turned off. The event is passed on unchanged, its position still
    // relative to the pressed slider.
    ioTarget.mDragDisabled = true;
    ioTarget.mJumpOnlyOutsideCursor = false;
    ioTarget.mouseDown(inEvent);
}

void Enter(ISlider& ioDragged, ISlider& ioTarget, const juce::MouseEvent& inEvent)
{
    const juce::Component::SafePointer<ISlider> target(&ioTarget);
    // Leave isn't called when the sweep returns to the pressed slider, so the lock is set here as
    // well.
    SetDragLocked(ioDragged, true);
    ioTarget.mouseDown(inEvent);
    if (target != nullptr)
        target->SetEditFlag(false);
}
} // namespace

// The target is the slider reached last if shift is held and there is one; otherwise the slider
// under the mouse, then the one at the probe point, then the slider reached last. Example:
// pressing A and dragging to B leaves A and presses B. Back on A, mSwitched is still set, so A is
// pressed through Enter because its own drag is disabled. A second visit to B adds no second entry
// to the swept list.
template <class T>
void ClickAndDragSelector::Sweep(T& ioDragged, SmartComponent* inHit, const juce::MouseEvent& inEvent,
                                 juce::Component::SafePointer<T>& ioCurrent,
                                 std::vector<juce::Component::SafePointer<T>>& ioSwept)
{
    T* target = dynamic_cast<T*>(inHit);
    // With shift the sweep stays on the slider reached last.
    if (inEvent.mods.isShiftDown() && ioCurrent != nullptr)
        target = ioCurrent.getComponent();
    else if (target == nullptr)
    {
        const SmartComponent* parent = mParent.getComponent();
        // Event positions are relative to the pressed slider, while ProbePoint and ComponentAt
        // work in the parent's coordinates, so both points are converted first.
        const juce::Point<float> mouse = parent->getLocalPoint(&ioDragged, inEvent.position);
        const juce::Point<float> down = parent->getLocalPoint(&ioDragged, inEvent.mouseDownPosition);
        target = dynamic_cast<T*>(ComponentAt(Rounded(ProbePoint(ioDragged, mouse, down))));
        if (target == nullptr)
            target = ioCurrent.getComponent();
    }
    if (target == nullptr)
        return;
    // The mouse handlers below may delete it.
    const juce::Component::SafePointer<T> safeTarget(target);
    if (target != &ioDragged)
    {
        mSwitched = true;
        Leave(ioDragged, *target, inEvent);
    }
    if (mSwitched && safeTarget != nullptr)
        Enter(ioDragged, *target, inEvent);
    if (safeTarget == nullptr)
        return;
    // The pressed slider is left out because it gets its own mouse release; listing it would
    // release it twice.
    if (target != &ioDragged && target != ioCurrent.getComponent())
        AppendOnce(ioSwept, target);
    ioCurrent = target;
}

void ClickAndDragSelector::OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // The swept sliders' own releases come back here. A release still ends
    // the gesture after a member was deleted during it: the sliders already
    // swept would otherwise stay pressed and locked.
    if (mReleasing)
        return;
    const juce::ScopedValueSetter<bool> guard(mReleasing, true);
    const juce::Component::SafePointer<SmartComponent> released(inComponent);
    // Moving the list to a local keeps handlers from changing it during the loop, and the clear
    // makes sure the moved-from member is empty. Sliders deleted by an earlier release read as
    // null and are skipped.
    const auto sliders = std::move(mSweptSliders);
    mSweptSliders.clear();
    for (const auto& slider : sliders)
        if (slider != nullptr)
            slider->mouseUp(inEvent);
    const auto isliders = std::move(mSweptISliders);
    mSweptISliders.clear();
    for (const auto& islider : isliders)
        if (islider != nullptr)
        {
            islider->mouseUp(inEvent);
            // Checked again because mouseUp may have deleted the slider. Leave and Enter cleared
            // this flag.
            if (islider != nullptr)
                islider->SetEditFlag(true);
        }
    mCurrentSlider = nullptr;
    mCurrentISlider = nullptr;
    // Idle is -1 because 0 is a valid pressed state, that of a button that is off.
    mDragValue = -1.0f;
    mSwitched = false;
    // Sets the edit flag that Leave cleared on the pressed slider. The cast gives null if the
    // widget was deleted by the releases above or isn't an IViewControlled.
    if (auto* bound = dynamic_cast<IViewControlled*>(released.getComponent()))
        bound->SetEditFlag(true);
}

void ClickAndDragSelector::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // One deleted widget retires the whole selector: without a parent, later clicks and drags
    // return at once. The swept lists stay, so that OnMouseUp can still release them.
    mMembers.clear();
    mParent = nullptr;
}

// -- Voice groups ----------------------------------------------------------------------------------------

std::unique_ptr<GroupVoiceManager> GroupVoiceManager::Create(const XmlNode& inNode, const std::string& inTitle,
                                                             SShared& ioShared, IViewControllerGenerator* inGenerator,
                                                             IGroupSettingsCopier* inCopier)
{
    const auto voices =
        XMLUtils::GetRequiredAttributeWithMax<int>("nb-voices", &inNode, nullptr, ioShared.mDoubleConstants);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioShared);
    auto manager = std::make_unique<GroupVoiceManager>(inTitle, inGenerator, record.mParamId, voices, inCopier);
    if (const XmlAttribute* prefix = inNode.first_attribute("group-prefix"))
        manager->SetGroupPrefix(std::string(XmlValue(prefix)));
    // Both widgets of a voice must already be registered in mComponents. A missing or null one
    // throws, so the casts below get an existing component.
    const auto find = [&](const XmlNode& inChild, const char* inAttribute) {
        const std::string title = XMLUtils::GetRequiredAttribute(ioShared, inAttribute, &inChild, nullptr);
        const auto it = ioShared.mComponents.find(title);
        if (it == ioShared.mComponents.end() || it->second == nullptr)
            KYV_THROW("Child component ", title, " not found for GroupVoiceManager ", inTitle);
        return std::make_pair(title, it->second);
    };
    UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared,
        [&](const XmlNode& inChild) {
            if (XmlName(&inChild) != "children")
                return;
            const auto [groupTitle, groupComponent] = find(inChild, "group_component");
            auto* combobox = dynamic_cast<Combobox*>(groupComponent);
            if (combobox == nullptr)
                KYV_THROW("Child component ", groupTitle, " should be a combobox for GroupVoiceManager ", inTitle);
            const auto [editTitle, editComponent] = find(inChild, "edit_component");
            auto* button = dynamic_cast<Button*>(editComponent);
            if (button == nullptr)
                KYV_THROW("Child component ", editTitle, " should be a button for GroupVoiceManager ", inTitle);
            manager->AddVoice(combobox, button);
        },
        0);
    return manager;
}

// The listener name gets a suffix, while mTitle keeps the plain title for messages. The copier is
// held as a raw pointer and may be null; it is used just when a new group is created.
GroupVoiceManager::GroupVoiceManager(const std::string& inTitle, IViewControllerGenerator* inGenerator, int inParamId,
                                     std::int32_t inVoiceCount, IGroupSettingsCopier* inCopier)
    : ISmartComponentListener(inTitle + "_Listener"), IViewControlled(inGenerator, {inParamId}, nullptr),
      mTitle(inTitle), mParamId(inParamId), mCopier(inCopier), mVoiceCount(inVoiceCount)
{
    RegisterSignal<void(int)>("CurrentEditedGroupChanged", &mCurrentEditedGroupChanged);
    RegisterSlot<void()>("EditGroup1", [this] { EditFirstVoiceGroup(); });
}

void GroupVoiceManager::AddVoice(Combobox* inCombobox, Button* inButton)
{
    inButton->AddListener(this);
    inCombobox->AddListener(this);
    // Voices are numbered from 0 in the order they are added, and this number is also their
    // position in mEntries.
    mEntries.push_back(VoiceEntry{static_cast<std::int32_t>(mEntries.size()), inButton, inCombobox});
    // The check follows the insert, so with 4 voices the fifth call throws. The cast keeps the
    // comparison signed; against a size_t, a negative voice count would turn into a huge limit.
    if (static_cast<std::int64_t>(mEntries.size()) > mVoiceCount)
        KYV_THROW("Too many children [", mEntries.size(), "] for component ", mTitle, "[Max=", mVoiceCount, "]");
}

std::int32_t GroupVoiceManager::GetVoiceGroupIdx(std::int32_t inVoice)
{
    // Both limits are needed: there may be fewer entries than voices, and none after a watched
    // widget was deleted.
    if (inVoice < 0 || inVoice >= mVoiceCount || static_cast<std::size_t>(inVoice) >= mEntries.size())
    {
        CLog::Write("parameters", kLogError, KYV_LOG_HERE, "GroupVoiceManager : Invalid Voice Idx : ", inVoice);
        return 0;
    }
    Combobox* combobox = mEntries[static_cast<std::size_t>(inVoice)].mGroupCombobox.getComponent();
    const int group = combobox != nullptr ? combobox->GetParamIdxDisplayed() : -1;
    // With 4 voices the valid groups are 0 to 3, enough for each voice to have its own. A deleted
    // combo box counts as -1 and ends in group 0 too.
    if (group >= 0 && group < mVoiceCount)
        return group;
    CLog::Write("parameters", kLogError, KYV_LOG_HERE,
                "GroupVoiceManager : Invalid Value for GroupID recorded for combobox ",
                combobox != nullptr ? TitleOf(*combobox) : std::string(), " : ", group);
    return 0;
}

void GroupVoiceManager::GroupChanged()
{
    CLog::Write("gui", kLogNotice, "GroupVoiceManager : GroupChanged ");
    // By index: a button's listeners may delete a watched component, which
    // empties the entries.
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        // With voices in groups 0, 1, 0 and group 0 edited, the buttons become on, off, on. While
        // no group is edited the value is -1, which no voice returns, so the buttons go off.
        const bool on = GetVoiceGroupIdx(static_cast<std::int32_t>(i)) == mEditedGroup;
        if (Button* button = mEntries[i].mEditButton.getComponent())
            button->SetToggleState(on);
    }
    // Emitted after the loop so that receivers are told once the buttons have been set.
    mCurrentEditedGroupChanged(mEditedGroup);
}

void GroupVoiceManager::EditFirstVoiceGroup()
{
    if (!mEntries.empty())
        mEditedGroup = GetVoiceGroupIdx(0);
    GroupChanged();
}

void GroupVoiceManager::OnAllGUILoaded()
{
    // Waits for the loaded GUI because the group is read from what the first combo box displays.
    EditFirstVoiceGroup();
}

void GroupVoiceManager::UpdateViewFromModel(int /*inParamId*/)
{
    if (!HasController())
        return;
    const int group = GetParameterController(-1).GetDiscreteIndex();
    // A repeated value stops here, so the buttons aren't set and the signal isn't emitted again.
    if (group == mEditedGroup)
        return;
    mEditedGroup = group;
    GroupChanged();
}

void GroupVoiceManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    for (std::size_t i = 0; i < mEntries.size(); ++i)
    {
        if (inComponent == mEntries[i].mEditButton.getComponent())
        {
            mEditedGroup = GetVoiceGroupIdx(static_cast<std::int32_t>(i));
            GroupChanged();
            // Leaves the loop right after acting, as the call may have emptied mEntries.
            return;
        }
        if (inComponent == mEntries[i].mGroupCombobox.getComponent())
        {
            ShowAssignMenu(i);
            return;
        }
    }
}

void GroupVoiceManager::ShowAssignMenu(std::size_t inEntry)
{
    const auto voice = static_cast<std::int32_t>(inEntry);
    std::set<std::int32_t> used;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        used.insert(GetVoiceGroupIdx(static_cast<std::int32_t>(i)));
    juce::PopupMenu menu;
    menu.addSectionHeader("Assign To");
    // Ids are one above the group because the menu returns 0 when dismissed. With 4 voices in
    // groups 0, 2, 0, 0 and the default prefix, the menu offers id 1 as "G1", id 3 as "G3" and id
    // 5 for a new group.
    for (const std::int32_t group : used)
        menu.addItem(group + 1, mGroupPrefix + std::to_string(group + 1), true);
    // Offered just while a group number is free, so that the search below can find one.
    if (static_cast<std::int64_t>(used.size()) < mVoiceCount)
    {
        menu.addSeparator();
        menu.addItem(mVoiceCount + 1, "Create New group", true);
    }
    juce::Component::SafePointer<Combobox> combobox = mEntries[inEntry].mGroupCombobox;
    juce::PopupMenu::Options options;
    if (combobox != nullptr)
        options = options.withTargetComponent(combobox.getComponent());
    // After the subtraction, -1 means dismissed, mVoiceCount means a new group and other values
    // are the group itself.
    std::int32_t chosen = ShowPopupMenu(menu, options) - 1;
    // The menu is modal: the GUI may have changed meanwhile.
    if (combobox == nullptr || inEntry >= mEntries.size())
        return;
    if (chosen == mVoiceCount)
    {
        // Takes the lowest free number: with groups 0 and 2 in use, this becomes 1.
        std::int32_t fresh = -1;
        for (std::int32_t group = 0; group < mVoiceCount; ++group)
            if (used.count(group) == 0)
            {
                fresh = group;
                break;
            }
        CLog::Write("gui", kLogNotice, "Assign Voice ", voice, " to NEW group ", fresh);
        // No edited group yet (before the GUI finished loading): there is no
        // child preset -1 to copy from, and the copy would fail on it.
        if (fresh >= 0 && mEditedGroup >= 0)
        {
            // The settings come from the edited group, which can differ from the group this voice
            // was in. They are copied before the combo box switches to the new group.
            if (mCopier != nullptr)
                mCopier->CopyGroupSettings(mEditedGroup, fresh);
            else
                CLog::Write("gui", kLogError, "GroupVoiceManager ", mTitle, " : no preset manager to copy group ",
                            mEditedGroup, " into group ", fresh);
        }
        chosen = fresh;
    }
    else
        CLog::Write("gui", kLogNotice, "Assign Voice ", voice, " to group ", chosen);
    if (chosen < 0)
        return;
    // The combo box switches first, since GroupChanged reads the group of each voice from its
    // combo box. The group just assigned also becomes the edited one.
    combobox->SwitchToIdx(chosen);
    mEditedGroup = chosen;
    GroupChanged();
}

void GroupVoiceManager::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // Deleting one watched widget drops all voices. This is why loops over mEntries test its size
    // on each pass and ShowAssignMenu checks its index once the menu has closed.
    mEntries.clear();
}

} // namespace Vorlake::JuceVorlakeLib
