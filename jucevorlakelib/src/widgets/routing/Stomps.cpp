/*
 * Sorts the children into slots once they have loaded, then keeps slots, parameters and visible
 * widgets in step. A change to a slot parameter arrives in UpdateViewFromModel, which settles a
 * clash with another slot and then refreshes what is visible. The swap depends on mLastValues, the
 * value a slot had before its change, because by then the controller already reports the new one.
 * The start marker only raises a flag; the filling and resetting happen in one go when the stop
 * marker arrives. Slot positions tie everything together: entry p of mSlotParams belongs to entry
 * p of mSlotWidgets.
 */
#include "widgets/routing/Stomps.h"

#include "widgets/Button.h"
#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
int RequiredInt(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
    if (attribute == nullptr)
        KYV_THROW("Attribute (", inName, ") required not defined");
    // Only a missing attribute throws: atoi gives 0 for a text that does not begin with a number,
    // and ignores what follows one ("3x" gives 3).
    return std::atoi(std::string(XmlValue(attribute)).c_str());
}
} // namespace

Stomps::Stomps(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
               const std::vector<std::string>& inParamNames, int inSlotCount)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mSlotCount(inSlotCount)
{
    // Every slot reads its own parameter: more slots than parameters would
    // read past the list.
    if (mSlotCount < 0 || mSlotCount > static_cast<int>(inParamIds.size()))
        KYV_THROW("Stomps ", inName, ": nb-effects (", mSlotCount, ") exceeds the ", inParamIds.size(),
                  " parameters listed");
    mSlotWidgets.resize(static_cast<std::size_t>(mSlotCount));
    // The first ids are the slots and the rest can only serve as markers: ids 10, 11, 12, 13 with
    // two slots make 10 and 11 the slot parameters.
    mSlotParams.assign(inParamIds.begin(), inParamIds.begin() + mSlotCount);
    // Stops at the shorter list, so an id without a name is simply not considered. The -1 tests
    // make the first parameter of each marker name win over a later one.
    for (std::size_t i = 0; i < inParamIds.size() && i < inParamNames.size(); ++i)
    {
        const std::string& name = inParamNames[i];
        if (name == "Start Loading Stomps" && mStartMarker == -1)
            mStartMarker = inParamIds[i];
        else if (name == "Stop Loading Stomps" && mStopMarker == -1)
            mStopMarker = inParamIds[i];
    }
}

std::unique_ptr<SmartComponent> Stomps::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const int slots = RequiredInt(inNode, "nb-effects");
    // The names in the order of the bound ids: the main parameter first when
    // the list does not start with it.
    std::vector<std::string> names = record.mParamNames;
    if (record.mParamId != -1 && (record.mParamIds.empty() || record.mParamIds.front() != record.mParamId))
        names.insert(names.begin(), record.mParamName);
    auto stomps = std::make_unique<Stomps>(inName, &ioBuilder, BoundIds(record), names, slots);
    // Without this attribute mEmptyIndex stays -1, which no item index counted up from 0 can
    // equal, so each item then counts as a real effect.
    if (const XmlAttribute* empty = FindXmlAttribute(&inNode, "empty-index"))
        stomps->SetEmptyIndex(std::atoi(std::string(XmlValue(empty)).c_str()));
    return stomps;
}

std::unique_ptr<SmartComponent> StompCable::Create(const XmlNode& inNode, const std::string& inName)
{
    const int from = RequiredInt(inNode, "from-slot");
    const int to = RequiredInt(inNode, "to-slot");
    return std::make_unique<StompCable>(inName, from, to);
}

int Stomps::IndexOf(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteIndex();
}

int Stomps::ValueCount(int inParamId)
{
    return GetParameterController(inParamId).GetDiscreteValueCount();
}

// Asks the controllers for their present index instead of looking in mLastValues, which
// RepairAfterBatch relies on to notice effects it has just handed out.
bool Stomps::IsHeld(int inEffect)
{
    return std::any_of(mSlotParams.begin(), mSlotParams.end(), [&](int inId) { return IndexOf(inId) == inEffect; });
}

void Stomps::UpdateAfterChildrenLoading()
{
    for (int i = 0; i < GetNumNamedChildren(); ++i)
    {
        SmartComponent* child = GetNamedChildAt(i);
        const std::string name = child != nullptr ? child->getName().toStdString() : std::string();
        if (name.rfind("Effect", 0) != 0)
            continue;
        // Only the last character names the slot: "EffectDelay2" goes to slot 2. A digit outside 1
        // to mSlotCount leaves the child alone, still visible and in no slot.
        const int digit = ParseIntLikeStoi(name.substr(name.size() - 1));
        if (digit < 1 || digit > mSlotCount)
            continue;
        // The order of the children is the meaning of the index: the third "Effect" child of a
        // slot is the one shown for item 2. Reordering the children therefore changes which effect
        // a value shows.
        mSlotWidgets[static_cast<std::size_t>(digit - 1)].push_back(child);
        child->setVisible(false);
        child->setAlwaysOnTop(true);
    }
    // Gives the first swap a real value to hand over; a missing map entry would read as 0 and send
    // the other slot to the wrong item.
    for (const int id : mSlotParams)
        mLastValues[id] = GetParameterController(id).GetNormalizedValue();
    // Set only once the widgets and last values are filled, since UpdateViewFromModel ignores
    // calls until then.
    mInitialised = true;
    // The slots show what they hold from the start: otherwise every slot
    // would stay empty until one changed, and the user would see no sign of
    // the effects the rack holds.
    UpdateEffectsVisibility();
}

void Stomps::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mSlotCount > 0)
        UpdateViewFromModel(-1);
}

void Stomps::UpdateViewFromModel(int inParamId)
{
    if (!mInitialised)
        return;
    // The -1 test matters: LayoutChildren passes -1, which would otherwise match a marker that was
    // not found and switch loading on.
    if (mStartMarker != -1 && inParamId == mStartMarker)
    {
        mLoading = true;
        return;
    }
    // The flag is lowered before the repair, and visibility is refreshed last so that it shows the
    // effects the repair has put in.
    if (mStopMarker != -1 && inParamId == mStopMarker)
    {
        mLoading = false;
        RepairAfterBatch();
        UpdateEffectsVisibility();
        return;
    }
    const auto found = std::find(mSlotParams.begin(), mSlotParams.end(), inParamId);
    if (found == mSlotParams.end())
        return;
    const auto slot = static_cast<std::size_t>(found - mSlotParams.begin());
    IBoundParameterController& controller = GetParameterController(inParamId);
    const int e = controller.GetDiscreteIndex();
    const auto& widgets = mSlotWidgets[slot];
    // An index without a widget, or a busy controller, skips only the button; the swap below still
    // runs. mLoading likewise holds back the button but not the swap.
    if (e >= 0 && e < static_cast<int>(widgets.size()) && !controller.IsBusy())
    {
        SmartComponent* widget = widgets[static_cast<std::size_t>(e)];
        if (SmartComponent* last = widget->FindChild(widget->GetLastChildName(), false))
            if (auto* button = dynamic_cast<Button*>(last); button != nullptr && !mLoading)
                button->SetToggleState(true);
    }
    // Read now but stored after the loop, because the loop still needs the old value in
    // mLastValues[inParamId].
    const float x = controller.GetNormalizedValue();
    // The empty item may sit in several slots at once, so it causes no swap. Example: slot 1 holds
    // effect 2 and slot 2 holds effect 5; when slot 1 changes to 5, slot 2 receives the value slot
    // 1 had, that of effect 2.
    if (e != mEmptyIndex)
        for (const int other : mSlotParams)
            if (other != inParamId && IndexOf(other) == e)
            {
                mLastValues[other] = mLastValues[inParamId];
                SetParamNormalizedValue(other, mLastValues[other], false);
            }
    mLastValues[inParamId] = x;
    UpdateEffectsVisibility();
}

// Works through the first slot's widget for the effect, whichever slot held it, and reaches only
// the direct named children that are bound to parameters. An index without a widget there does
// nothing.
void Stomps::ResetEffectControls(int inEffect)
{
    if (mSlotWidgets.empty() || inEffect < 0 || inEffect >= static_cast<int>(mSlotWidgets.front().size()))
        return;
    SmartComponent* widget = mSlotWidgets.front()[static_cast<std::size_t>(inEffect)];
    for (int i = 0; i < widget->GetNumNamedChildren(); ++i)
        if (auto* bound = dynamic_cast<IViewControlled*>(widget->GetNamedChildAt(i)))
            for (const ParamControllerEntry& entry : bound->GetEntries())
                if (entry.mController != nullptr)
                    entry.mController->SetNormalizedValue(entry.mController->GetDefaultNormalizedValue(), true);
}

void Stomps::RepairAfterBatch()
{
    // Each empty slot takes the lowest effect no slot holds. With items 0 to 4, 0 being empty, and
    // slots holding 3, 0, 0, the second slot gets 1 and the third 2; effect 4 is left for the
    // reset below.
    for (const int id : mSlotParams)
    {
        if (IndexOf(id) != mEmptyIndex)
            continue;
        const int n = ValueCount(id);
        for (int j = 0; j < n; ++j)
            if (j != mEmptyIndex && !IsHeld(j))
            {
                mLastValues[id] = NormalisedOfItem(j, n);
                SetParamNormalizedValue(id, mLastValues[id], false);
                ResetEffectControls(j);
                break;
            }
    }
    // front() on an empty list would be undefined behaviour.
    if (mSlotParams.empty())
        return;
    // The item count of the first slot stands for all slots, so the slot parameters need the same
    // list of items.
    const int m = ValueCount(mSlotParams.front());
    for (int j = 0; j < m; ++j)
        if (j != mEmptyIndex && !IsHeld(j))
            ResetEffectControls(j);
}

void Stomps::UpdateEffectsVisibility()
{
    // Hides everything before showing the chosen widgets, so a slot whose index has no widget ends
    // up blank instead of keeping its previous picture.
    for (auto& widgets : mSlotWidgets)
        for (SmartComponent* widget : widgets)
            widget->setVisible(false);
    for (std::size_t p = 0; p < mSlotWidgets.size(); ++p)
    {
        const int e = IndexOf(mSlotParams[p]);
        if (e >= 0 && e < static_cast<int>(mSlotWidgets[p].size()))
            mSlotWidgets[p][static_cast<std::size_t>(e)]->setVisible(true);
    }
}

} // namespace Vorlake::JuceVorlakeLib
