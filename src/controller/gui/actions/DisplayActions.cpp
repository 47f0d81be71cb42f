/*
 * Three actions that link stepped or data parameters to what the editor shows.
 * HoveredWaveformDisplay works from view to model: mouse events on list items set its parameter.
 * PseudoDisabler works the other way, from a parameter's item index to the colours of a
 * container's children. PanDisabler reads a mask, writes pan parameters and emits a signal. The
 * first and the last to be built by a Create function look up components by name and keep plain
 * pointers to them, which they drop as soon as one of those components is deleted.
 */
#include "controller/gui/actions/DisplayActions.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib;
using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
// The component named by a required attribute, searched from the root of
// the GUI being built; null when there is none of that name.
SmartComponent* FindNamedInRoot(UIBuilder& ioBuilder, const XmlNode& inNode, std::string_view inAttribute)
{
    const std::string name = XMLUtils::GetRequiredAttribute(ioBuilder.GetShared(), inAttribute, &inNode, nullptr);
    // The search runs while the action is being created, so the named component must already be in
    // the tree by then.
    SmartComponent* root = ioBuilder.GetRootComponent();
    return root != nullptr ? root->FindChild(name, true) : nullptr;
}

// An action bound to the node's one parameter, which must step through items.
template <class T>
std::unique_ptr<T> MakeStepped(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                               const char* inNotSteppedMessage)
{
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, ioBuilder.GetShared());
    auto action = std::make_unique<T>(inName, &ioBuilder, record.mParamId);
    // The check needs a constructed action, since the parameter is reached through it. If it
    // throws, the unique_ptr destroys the action.
    if (!action->GetParameterController(-1).IsDiscrete())
        KYV_THROW(inNotSteppedMessage);
    return action;
}

// The leading decimal digits of the text; 0 when it starts with none.
int LeadingNumber(std::string_view inText)
{
    int value = 0;
    for (const char c : inText)
    {
        // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can
        // be. For "12b" the value goes 1, then 12, and the loop stops at the b.
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

// -- HoveredWaveformDisplay -----------------------------------------------------------------------

HoveredWaveformDisplay::HoveredWaveformDisplay(const std::string& inName, IViewControllerGenerator* inGenerator,
                                               int inParamId)
    : IViewControlled(inGenerator, {inParamId}, nullptr), ISmartComponentListener(inName)
{
}

std::unique_ptr<HoveredWaveformDisplay> HoveredWaveformDisplay::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                       const std::string& inName)
{
    auto action = MakeStepped<HoveredWaveformDisplay>(ioBuilder, inNode, inName,
                                                      "Param set for HoveredWaveformDisplay is not discrete");
    // A pop-up that is not found is no error here: the action is still made, with no items to
    // listen to.
    SmartComponent* popup = FindNamedInRoot(ioBuilder, inNode, "popup");
    if (popup != nullptr)
    {
        const std::string prefix = popup->getName().toStdString() + "_Item";
        // Items are numbered from 1 without gaps. With _Item1, _Item2 and _Item4 present, the
        // search ends at 3 and only two items are taken.
        for (int i = 1;; ++i)
        {
            SmartComponent* item = popup->FindChild(prefix + std::to_string(i), false);
            if (item == nullptr)
                break;
            item->AddListener(action.get());
            action->mItems.push_back(item);
        }
    }
    action->mItemCountPlusOne = static_cast<float>(action->mItems.size() + 1);
    return action;
}

void HoveredWaveformDisplay::SetValue(float inValue)
{
    SetAllParamValues(inValue, false);
}

// Turns the number in the item's name into a normalized value, item / count. With 8 items,
// "Wave_Item3" has "Item" at 5, so the number starts at 9 and the value is 3 / 8 = 0.375; item 8
// gives 1. The value 0 is left for no item. Names without text after "Item" change nothing.
void HoveredWaveformDisplay::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const std::string name = inComponent->getName().toStdString();
    const std::size_t at = name.find("Item");
    if (at == std::string::npos || at + 4 >= name.size())
        return;
    const int item = LeadingNumber(std::string_view(name).substr(at + 4));
    // The stored count is one too high, so 8 items are held as 9. With no items n is 0, and the
    // test below avoids the division.
    const int n = static_cast<int>(mItemCountPlusOne) - 1;
    SetValue(n != 0 ? static_cast<float>(item) / static_cast<float>(n) : 0.0f);
}

void HoveredWaveformDisplay::OnMouseExit(SmartComponent* /*inComponent*/, const juce::MouseEvent& /*inEvent*/)
{
    SetValue(0.0f);
}

bool HoveredWaveformDisplay::CanChangeVisibility(SmartComponent* /*inComponent*/, bool /*inVisible*/)
{
    // Resets the value even when an item is hidden without a mouse exit before it. The change of
    // visibility itself is never refused.
    SetValue(0.0f);
    return true;
}

void HoveredWaveformDisplay::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // mItemCountPlusOne keeps its value, so the scale of the hover values does not depend on this
    // list afterwards.
    mItems.clear();
}

// -- PanDisabler ----------------------------------------------------------------------------------

PanDisabler::PanDisabler(const std::string& inName, IViewControllerGenerator* inGenerator,
                         const std::vector<int>& inParamIds)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr), mParamIds(inParamIds)
{
    RegisterSignal<void(int)>("EnablePan", &mEnablePan);
    // A list without a mask parameter has no mask to read: its first update
    // comes with the selected operator.
    if (mParamIds.size() > 1)
        UpdateViewFromModel(mParamIds[1]);
}

// Each call ends by emitting EnablePan, whichever parameter changed, because the result depends on
// both the selected operator and the mask. A new operator alone reuses the flags stored at the
// last mask update.
void PanDisabler::UpdateViewFromModel(int inParamId)
{
    // Item 0 becomes -1, no operator; item 3 becomes index 2, the third flag.
    if (!mParamIds.empty() && inParamId == mParamIds[0])
        mCurrentOperator = GetParameterController(inParamId).GetDiscreteIndex() - 1;
    if (mParamIds.size() > 1 && inParamId == mParamIds[1])
    {
        // Starts at zero, so a parameter that carries no data, or an empty block, counts as a mask
        // with no bit set.
        std::array<std::uint8_t, kOperators> mask{};
        if (const auto* data = dynamic_cast<const IDataParameterController*>(&GetParameterController(inParamId)))
        {
            const std::vector<std::uint8_t> block = data->GetData();
            std::memcpy(mask.data(), block.data(), std::min(block.size(), mask.size()));
        }
        for (std::size_t i = 0; i < kOperators; ++i)
        {
            // Only the first byte is used. For 0x05 the flags of operators 1 and 3 are set: their
            // pans are written as 0 and the other four as 1. With operator 3 selected the signal
            // then carries 1, with operator 2 it carries 0.
            mPanFlags[i] = static_cast<std::uint8_t>((mask[0] >> i) & 1u);
            // The list may name fewer pans than operators: those are not written.
            if (i + 2 < mParamIds.size())
                SetParamNormalizedValue(mParamIds[i + 2], mPanFlags[i] != 0 ? 0.0f : 1.0f, false);
        }
    }
    // An item index of 0, or above the six operators, selects no operator:
    // pan is reported disabled rather than read from outside the flags.
    const bool known = mCurrentOperator >= 0 && mCurrentOperator < static_cast<std::int64_t>(kOperators);
    mEnablePan(known && mPanFlags[static_cast<std::size_t>(mCurrentOperator)] != 0 ? 1 : 0);
}

// -- PseudoDisabler -------------------------------------------------------------------------------

PseudoDisabler::PseudoDisabler(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : IViewControlled(inGenerator, {inParamId}, nullptr), ISmartComponentListener(inName)
{
}

std::unique_ptr<PseudoDisabler> PseudoDisabler::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    auto action =
        MakeStepped<PseudoDisabler>(ioBuilder, inNode, inName, "Param set for PseudoDisabler is not discrete");
    PseudoDisabler* self = action.get();
    // The lambda may hold a plain pointer because the slot belongs to the action it points to. An
    // argument of 0 does nothing; it does not remove the tint.
    action->RegisterSlot<void(int)>("SetChildsEnabled", [self](int inValue) {
        if (inValue != 0)
            self->ApplyToChildren();
    });
    SmartComponent* container = FindNamedInRoot(ioBuilder, inNode, "container");
    if (container == nullptr)
        KYV_THROW("Invalid container for pseudo-disabler");
    // Order matters: ApplyToChildren compares a child's position in mChildren with the count. The
    // first record without a child ends the list.
    for (const SmartComponent::LayoutRecord& record : container->GetChildRecords())
    {
        if (record.mChild == nullptr)
            break;
        record.mChild->AddListener(self);
        action->mChildren.push_back(record.mChild.get());
    }
    return action;
}

void PseudoDisabler::UpdateViewFromModel(int /*inParamId*/)
{
    ApplyToChildren();
}

void PseudoDisabler::ApplyToChildren()
{
    // At least two children stay untinted. Item index 2 gives k = 4, so of six children the first
    // four lose the tint and the last two take their own disable colour.
    const int k = GetParameterController(-1).GetDiscreteIndex() + 2;
    const juce::Colour noTint(SmartComponent::kUnsetColour);
    for (std::size_t i = 0; i < mChildren.size(); ++i)
    {
        SmartComponent& child = *mChildren[i];
        const juce::Colour wanted = static_cast<int>(i) < k ? noTint : child.mDisableColour;
        const FilledDrawable& foreground = child.GetLook(SmartComponent::kNormalLook).GetForeground();
        // Sets the colour only where it differs. A look without a colour of its own is set too,
        // whatever GetColour returns for it.
        if (!foreground.HasOwnColour() || foreground.GetColour() != wanted)
            child.SetLookColour(SmartComponent::kForegroundColour, SmartComponent::kNormalLook, wanted);
        // repaint expects the child's own coordinates, so its position is subtracted: effect
        // bounds starting at (95, 45) for a child at (100, 50) become (-5, -5), which includes the
        // margin around it.
        child.repaint(child.GetBoundsWithEffects() - child.getPosition());
    }
}

void PseudoDisabler::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // One deletion empties the whole list, so ApplyToChildren finds nothing to visit and cannot
    // reach a deleted child. The remaining children keep their last colour.
    mChildren.clear();
}

} // namespace Vorlake::KYV
