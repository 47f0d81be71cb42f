/*
 * Turns a change of one parameter into writes to the other members of its group. CreateFromXml
 * reads the ids, mode and suspend key, slots then change group numbers and suspension at run time,
 * and UpdateViewFromModel does the linking for each change it is told of. Offset mode works from
 * mStoredValues, which SetMode fills, so that mode has to be entered through SetMode. Nested
 * notifications share mIsUpdating, which keeps the view's own writes from starting another pass.
 */
#include "actions/views/ViewLinkedGroup.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<ViewLinkedGroup> ViewLinkedGroup::CreateFromXml(const XmlNode& inNode, const std::string& inTitle,
                                                                UIBuilder& ioBuilder)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioBuilder.GetShared());
    auto group = std::make_unique<ViewLinkedGroup>(inTitle, &ioBuilder, record.mParamIds);
    // Copy needs no stored values, so the field is set directly; Offset goes through SetMode,
    // which can record them because the constructor has already filled mGroups. A missing or
    // unknown mode leaves the default, Copy.
    if (const XmlAttribute* mode = XMLUtils::GetAttribute("mode", &inNode, nullptr))
    {
        if (XmlValue(mode) == "copy")
            group->mMode = GroupLinkMode::Copy;
        else if (XmlValue(mode) == "offset")
            group->SetMode(GroupLinkMode::Offset);
    }
    if (const XmlAttribute* key = XMLUtils::GetAttribute("suspend-link", &inNode, nullptr))
    {
        if (XmlValue(key) == "alt")
            group->mSuspendKey = SuspendKey::Alt;
        else if (XmlValue(key) == "ctrlcmd")
            group->mSuspendKey = SuspendKey::CtrlCmd;
        else if (XmlValue(key) == "shift")
            group->mSuspendKey = SuspendKey::Shift;
    }
    return group;
}

ViewLinkedGroup::ViewLinkedGroup(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr)
{
    // Members start in group 0, which links nothing, so no change spreads until ChangeGroupValue
    // hands out other numbers.
    for (const int id : inParamIds)
        mGroups.push_back(GroupEntry{id, 0});
    // The index is a position in the parameter list, not a parameter id: with ids 40, 41 and 42,
    // the call (1, 2) puts 41 in group 2. An index outside the list is ignored.
    RegisterSlot<void(int, int)>("ChangeGroupValue", [this](int inIndex, int inGroup) {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mGroups.size())
            mGroups[static_cast<std::size_t>(inIndex)].group = inGroup;
    });
    RegisterSlot<void(int)>("SuspendLinks", [this](int inValue) { mLinksSuspended = inValue > 0; });
}

ViewLinkedGroup::~ViewLinkedGroup()
{
    // The slot handlers capture this, so connections are dropped before the members they write to
    // are destroyed.
    DisconnectIncomingConnections();
}

IBoundParameterController* ViewLinkedGroup::ControllerOf(int inParamId)
{
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mParamId == inParamId && entry.mController)
            return entry.mController.get();
    return nullptr;
}

ViewLinkedGroup::StoredValue* ViewLinkedGroup::StoredOf(int inParamId)
{
    const auto found = std::find_if(mStoredValues.begin(), mStoredValues.end(),
                                    [&](const StoredValue& inStored) { return inStored.paramId == inParamId; });
    return found != mStoredValues.end() ? &*found : nullptr;
}

void ViewLinkedGroup::SetMode(GroupLinkMode inMode)
{
    mMode = inMode;
    if (inMode != GroupLinkMode::Offset)
        return;
    // Records the values that later changes are measured from; a member without a controller is
    // entered as 0.
    for (const GroupEntry& entry : mGroups)
    {
        const IBoundParameterController* controller = ControllerOf(entry.paramId);
        mStoredValues.push_back(StoredValue{entry.paramId, controller ? controller->GetNormalizedValue() : 0.0f});
    }
}

bool ViewLinkedGroup::IsSuspendKeyDown() const
{
    const juce::ModifierKeys keys = juce::ModifierKeys::currentModifiers;
    switch (mSuspendKey)
    {
        case SuspendKey::Alt:
            return keys.isAltDown();
        case SuspendKey::CtrlCmd:
            return keys.isCtrlDown();
        case SuspendKey::Shift:
            return keys.isShiftDown();
        case SuspendKey::None:
            break;
    }
    return false;
}

void ViewLinkedGroup::UpdateViewFromModel(int inParamId)
{
    // The writes below notify, which can call this method again for a member just written; the
    // flag ends that nested call at once.
    if (mIsUpdating)
        return;
    mIsUpdating = true;
    // Resets the flag on every return path below; one that left it set would stop the linking for
    // good.
    struct Clear
    {
        bool& mFlag;
        ~Clear() { mFlag = false; }
    } clear{mIsUpdating};

    const auto source = std::find_if(mGroups.begin(), mGroups.end(),
                                     [&](const GroupEntry& inEntry) { return inEntry.paramId == inParamId; });
    const IBoundParameterController* sourceController = ControllerOf(inParamId);
    if (source == mGroups.end() || sourceController == nullptr)
        return;
    const std::int32_t group = source->group;
    const float current = sourceController->GetNormalizedValue();
    float change = current;
    if (mMode == GroupLinkMode::Offset)
    {
        // The difference is old minus new: a move from 0.4 to 0.6 gives -0.2, which is later
        // subtracted from the other members. An unchanged value gives 0 and moves nobody.
        change = 0.0f;
        StoredValue* stored = StoredOf(inParamId);
        if (stored != nullptr && stored->value != current)
        {
            change = stored->value - current;
            stored->value = current;
        }
    }
    // Tested only after the source's stored value was brought up to date, so a move made while
    // links are suspended is absorbed and the others do not jump by it once linking resumes.
    if (mLinksSuspended || IsSuspendKeyDown() || group == 0)
        return;
    for (const GroupEntry& entry : mGroups)
    {
        if (entry.group != group)
            continue;
        IBoundParameterController* target = ControllerOf(entry.paramId);
        if (target == nullptr)
            continue;
        if (mMode == GroupLinkMode::Copy)
        {
            // The source is in this loop too and is passed over here, as its value already equals
            // the one being copied.
            if (target->GetNormalizedValue() != change)
                target->SetNormalizedValue(change, true);
            continue;
        }
        if (change == 0.0f || entry.paramId == inParamId)
            continue;
        StoredValue* stored = StoredOf(entry.paramId);
        if (stored == nullptr)
            continue;
        // The stored value is left unclamped and only the written one is limited. With a change of
        // -0.2, a member at 0.9 is stored as 1.1 and written as 1.0; when the source moves back by
        // 0.2 it returns to 0.9, so the spacing survives the bound.
        stored->value -= change;
        // std::clamp would let a NaN through, so it is turned into 0 first.
        const float limited = std::isnan(stored->value) ? 0.0f : std::clamp(stored->value, 0.0f, 1.0f);
        target->SetNormalizedValue(limited, true);
    }
}

} // namespace Vorlake::JuceVorlakeLib
