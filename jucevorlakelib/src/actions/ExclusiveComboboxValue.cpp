/*
 * Greys out, in a set of comboboxes, the items currently chosen by a group of parameters, except
 * for values listed as free. Create finds the comboboxes and registers the action as their
 * listener. Each parameter change then goes through UpdateViewFromModel, which releases the item
 * that parameter held before and disables its new one in the remaining targets. mLastIndex holds
 * the former item for each parameter, and deleted comboboxes are nulled in mTargets.
 */
#include "actions/ExclusiveComboboxValue.h"

#include "widgets/Combobox.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

std::unique_ptr<ExclusiveComboboxValue> ExclusiveComboboxValue::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                       const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes params = ReadParametersAttributes(&inNode, inTitle, shared);
    // The first id serves as the reference for the item count, both in the constructor and on
    // updates.
    auto action = std::make_unique<ExclusiveComboboxValue>(inTitle, &ioBuilder, params.IdsWithMainFirst());
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string name(XmlName(child));
        if (name == "multiple_params")
            continue;
        if (name != "combobox")
            KYV_THROW("[ExclusiveComboboxValue] Unknown node ", name);
        const XmlAttribute* titleAttribute = child->first_attribute("title");
        if (titleAttribute == nullptr)
            XMLUtils::ThrowRequiredAttribute("title", {});
        const std::string title(XmlValue(titleAttribute));
        const auto found = shared.mComponents.find(title);
        if (found == shared.mComponents.end() || found->second == nullptr)
            KYV_THROW("The ExclusiveComboboxValue target component ", title, " has not been found.");
        // A component that exists but is not a Combobox is skipped without an error, unlike a
        // missing one.
        if (auto* combobox = dynamic_cast<Combobox*>(found->second))
            action->AddTarget(combobox);
    }
    if (const XmlAttribute* free = inNode.first_attribute("non-excl-values"))
    {
        const std::string text(XmlValue(free));
        std::size_t begin = 0;
        // The text is cut at commas, so "0,3" frees items 0 and 3. A trailing comma adds nothing,
        // but an empty piece between two commas reads as 0.
        while (begin < text.size())
        {
            const auto comma = text.find(',', begin);
            const auto end = comma == std::string::npos ? text.size() : comma;
            action->AddNonExclusiveValue(std::atoi(text.substr(begin, end - begin).c_str()));
            if (comma == std::string::npos)
                break;
            begin = comma + 1;
        }
    }
    return action;
}

ExclusiveComboboxValue::ExclusiveComboboxValue(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                               const std::vector<int>& inParamIds)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mParamIds(inParamIds)
{
    const int count = mParamIds.empty() ? 0 : GetParameterController(mParamIds.front()).GetDiscreteValueCount();
    for (const int id : mParamIds)
    {
        // -1 means that no item is held yet, so the first update has nothing to release.
        mLastIndex[id] = -1;
        // The counts have to agree because an index taken from one parameter is applied to the
        // same comboboxes as all the others.
        if (GetParameterController(id).GetDiscreteValueCount() != count)
            KYV_THROW("[ExclusiveComboboxValue] Not all the parameters have the same number of items");
    }
}

ExclusiveComboboxValue::~ExclusiveComboboxValue()
{
    // Comboboxes that are still alive would otherwise keep a pointer to a destroyed listener.
    for (Combobox* target : mTargets)
        if (target != nullptr)
            target->RemoveListener(this);
}

void ExclusiveComboboxValue::AddTarget(Combobox* inCombobox)
{
    mTargets.push_back(inCombobox);
    inCombobox->AddListener(this);
}

void ExclusiveComboboxValue::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Entries are nulled, not erased, and the loop runs to the end, so a combobox listed twice is
    // cleared in both places.
    for (Combobox*& target : mTargets)
        if (target != nullptr && static_cast<SmartComponent*>(target) == inComponent)
            target = nullptr;
}

void ExclusiveComboboxValue::UpdateViewFromModel(int inParamId)
{
    const auto last = mLastIndex.find(inParamId);
    if (last == mLastIndex.end() || mParamIds.empty())
        return;
    const int count = GetParameterController(mParamIds.front()).GetDiscreteValueCount();
    const float value = GetParameterController(inParamId).GetNormalizedValue();
    // The normalised value is turned into an item using the shared count.
    const int index = ItemOfNormalised(count, value);
    const int former = last->second;
    const bool free = mNonExclusiveValues.count(index) != 0;
    for (Combobox* target : mTargets)
    {
        if (target == nullptr)
            continue;
        // Out-of-range indices are left alone by the combobox itself.
        target->SetItemDisabled(former, false);
        // The order matters when the item has not changed: releasing it last would leave the
        // current item selectable. A move from 2 to 5 enables 2 and disables 5, while a free 5
        // stays enabled.
        target->SetItemDisabled(index, !free);
    }
    last->second = index;
}

} // namespace Vorlake::JuceVorlakeLib
