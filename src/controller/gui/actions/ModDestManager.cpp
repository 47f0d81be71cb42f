/*
 * Binds a row of comboboxes to a panel of editing zones and keeps the zones and their selector
 * buttons in step. Create reads the XML node, resolves the main component and the comboboxes, then
 * has FindItems look up the panel's items by name. After that there are two ways in: a press on a
 * combobox turns its parameter's value into a zone, and a click on a selector button switches
 * zones directly. Both rely on shared positions: element g of each operator vector belongs to
 * operator g + 1. The component pointers are borrowed, and one deletion notice drops them all.
 */
#include "controller/gui/actions/ModDestManager.h"

#include "controller/gui/ProductParams.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/Button.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib;
using namespace JuceVorlakeLib::DeclarativeUI;

namespace
{
// Showing a zone makes it visible and enabled; hiding, invisible and disabled.
void Set(SmartComponent* inZone, bool inShown)
{
    if (inZone == nullptr)
        return;
    inZone->setVisible(inShown);
    inZone->setEnabled(inShown);
}

// Switching a button sets its toggle state (its listeners are told).
void Set(Button* inButton, bool inOn)
{
    if (inButton != nullptr)
        inButton->SetToggleState(inOn);
}

// Which Set runs depends on T: a vector of Button pointers picks the toggle overload, as an exact
// match beats the conversion to the base class, while a vector of SmartComponent pointers picks
// the show and hide overload. Null elements are passed on and ignored there.
template <class T>
void SetAll(const std::vector<T*>& inItems, bool inOn)
{
    for (T* item : inItems)
        Set(item, inOn);
}

// Element inIndex on (shown), the others off (hidden).
template <class T>
void SetOnly(const std::vector<T*>& inItems, std::size_t inIndex)
{
    // Walks the whole vector, so an index past its end turns everything off and selects nothing.
    for (std::size_t i = 0; i < inItems.size(); ++i)
        Set(inItems[i], i == inIndex);
}

// The bounds check lets a click handler ask for a zone after the vectors were emptied; Set then
// ignores the null.
SmartComponent* Element(const std::vector<SmartComponent*>& inZones, std::size_t inIndex)
{
    return inIndex < inZones.size() ? inZones[inIndex] : nullptr;
}

// The position of inComponent among inButtons, or -1.
int IndexOf(const std::vector<Button*>& inButtons, const SmartComponent* inComponent)
{
    // The search compares addresses. Null places in the vector can't match, because the click
    // handler passes a button it has already tested for null.
    const auto it = std::find(inButtons.begin(), inButtons.end(), inComponent);
    return it != inButtons.end() ? static_cast<int>(it - inButtons.begin()) : -1;
}

// A coarse or envelope button of an operator: on, its zone alone among both
// kinds of sub-zone; off, its zone hidden.
void SubZoneClicked(const std::vector<SmartComponent*>& inZones, const std::vector<Button*>& inButtons,
                    const std::vector<SmartComponent*>& inOtherZones, const std::vector<Button*>& inOtherButtons,
                    std::size_t inIndex, bool inOn)
{
    // Switching off touches just the zone of this button; the sibling zones and the other kind
    // keep their state.
    if (!inOn)
    {
        Set(Element(inZones, inIndex), false);
        return;
    }
    SetOnly(inZones, inIndex);
    SetAll(inOtherZones, false);
    SetAll(inOtherButtons, false);
    // The clicked button's own group is set last and includes the clicked button, so the group
    // ends with exactly that one on.
    SetOnly(inButtons, inIndex);
}

[[noreturn]] void ThrowMissing(const char* inWhat)
{
    // The line recorded is this one whichever item is missing, so inWhat is what tells the
    // failures apart.
    throw CException(MakeMessage("ModDestManager: ", inWhat, " not found."), "ModDestManager", __LINE__);
}

SmartComponent& FindInRoot(UIBuilder& ioBuilder, const std::string& inName, const char* inWhat)
{
    // A builder without a root component ends in the same exception as an unknown name, which lets
    // callers use the returned reference without a test.
    SmartComponent* root = ioBuilder.GetRootComponent();
    SmartComponent* found = root != nullptr ? root->FindChild(inName, true) : nullptr;
    if (found == nullptr)
        KYV_THROW("The ModDestManager ", inWhat, " ", inName, " has not been found.");
    return *found;
}
} // namespace

// The ids are kept in mParamIds as well as handed to the base, because ShowDestinationOf needs
// them by position: id i belongs to combobox i.
ModDestManager::ModDestManager(const std::string& inName, IViewControllerGenerator* inGenerator,
                               const std::vector<int>& inParamIds)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr), mParamIds(inParamIds)
{
}

// Builds the action in a fixed order: parameter ids, then the child nodes, then the count check,
// then the panel items. The order of the combobox nodes in the XML is significant, since it pairs
// each one with a parameter id and gives the number shown in the label. If several main component
// nodes are present, the last one wins.
std::unique_ptr<ModDestManager> ModDestManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto action = std::make_unique<ModDestManager>(inName, &ioBuilder, ParamListOf(record));
    std::string mainName;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        // Text and comment nodes are siblings of the elements in rapidxml, so they are passed over
        // before a name is read.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view tag = XmlName(child);
        if (tag != "maincomp" && tag != "combobox")
            continue;
        const std::string title = XMLUtils::GetRequiredAttribute(shared, "title", child, nullptr);
        if (tag == "maincomp")
        {
            action->mMainComponent = &FindInRoot(ioBuilder, title, "main component");
            mainName = title;
            continue;
        }
        SmartComponent& combobox = FindInRoot(ioBuilder, title, "combobox");
        action->mComboboxes.push_back(&combobox);
        combobox.AddListener(action.get());
    }
    // The two lists are used with one common index, so a mismatch stops the build here instead of
    // pairing a combobox with the wrong parameter.
    if (action->mComboboxes.size() != action->mParamIds.size())
        KYV_THROW("[ModDestManager] combobox number does not match param list size");
    // The zones are looked up under the main component: none means none found.
    if (action->mMainComponent == nullptr)
        KYV_THROW("The ModDestManager main component ", mainName, " has not been found.");
    // Must come after the null test above, as FindItems reads the main component's name at once.
    action->FindItems();
    return action;
}

// Resolves the panel's items from the main component's name plus a suffix. With a main component
// named "Page", operator 2 needs "Page_Op2", "Page_Op2Pitch", "Page_Op2Env", "Page_Op2ZoneComp",
// "Page_Op2CoarseZoneComp" and "Page_Op2EnvZoneComp". Note that the coarse button ends in "Pitch"
// while its zone says "Coarse". The vectors are appended to, so this is meant to run once per
// object.
void ModDestManager::FindItems()
{
    const std::string base = mMainComponent->getName().toStdString();
    const auto find = [&](const std::string& inSuffix) { return mMainComponent->FindChild(base + inSuffix, true); };
    const auto zone = [&](const std::string& inSuffix, const char* inWhat) {
        SmartComponent* found = find(inSuffix);
        if (found == nullptr)
            ThrowMissing(inWhat);
        return found;
    };
    // A component of that name that is not a button is left out; its place
    // stays (null) so that position g is still operator or LFO g + 1.
    const auto button = [&](const std::string& inSuffix, const char* inWhat) {
        SmartComponent* found = zone(inSuffix, inWhat);
        auto* typed = dynamic_cast<Button*>(found);
        if (typed != nullptr)
            typed->AddListener(this);
        return typed;
    };
    // Looked up with find and not zone: the label is optional and its absence doesn't throw.
    mDestLabel = find("_DestLabel");
    for (int j = 1; j <= kOperators; ++j)
    {
        const std::string op = "_Op" + std::to_string(j);
        mOpButtons.push_back(button(op, "Op Button"));
        mCoarseButtons.push_back(button(op + "Pitch", "Coarse Button"));
        mEnvButtons.push_back(button(op + "Env", "Env Button"));
        mOpZones.push_back(zone(op + "ZoneComp", "Op Zone"));
        mCoarseZones.push_back(zone(op + "CoarseZoneComp", "Coarse Zone"));
        mEnvZones.push_back(zone(op + "EnvZoneComp", "Env Zone"));
    }
    for (int k = 1; k <= kLfos; ++k)
    {
        const std::string lfo = "_Lfo" + std::to_string(k);
        mLfoButtons.push_back(button(lfo, "Lfo Button"));
        mLfoZones.push_back(zone(lfo + "ZoneComp", "Lfo Zone"));
    }
    mSeqResButton = button("_Seq", "SeqRes Button");
    mSeqResZone = zone("_SeqResZoneComp", "SeqRes Zone");
}

// Brings the panel to a blank state, from which ShowDestinationOf turns on just what the value
// calls for.
void ModDestManager::HideAll()
{
    for (const Zones* zones : {&mOpZones, &mLfoZones, &mEnvZones, &mCoarseZones})
        SetAll(*zones, false);
    Set(mSeqResZone, false);
    for (const Buttons* buttons : {&mOpButtons, &mLfoButtons, &mEnvButtons, &mCoarseButtons})
        SetAll(*buttons, false);
    Set(mSeqResButton, false);
}

void ModDestManager::RepaintMain()
{
    if (mMainComponent != nullptr)
        mMainComponent->repaint();
}

void ModDestManager::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // Presses on components other than the comboboxes, such as the selector buttons, fall through
    // without effect.
    const auto it = std::find(mComboboxes.begin(), mComboboxes.end(), inComponent);
    if (it != mComboboxes.end())
        ShowDestinationOf(static_cast<std::size_t>(it - mComboboxes.begin()));
}

void ModDestManager::ShowDestinationOf(std::size_t inIndex)
{
    // Also covers the state after OnSmartComponentDeleted, when the combobox list is empty and no
    // index is valid.
    if (inIndex >= mComboboxes.size() || inIndex >= mParamIds.size())
        return;
    if (mDestLabel != nullptr)
    {
        mDestLabel->SetText("DESTINATION " + std::to_string(inIndex + 1));
        mDestLabel->repaint();
    }
    HideAll();
    // The value decides the zone by range. Values below 6 or above 146 match no branch, so the
    // panel stays blank after HideAll.
    const int d = GetParameterController(mParamIds[inIndex]).GetDiscreteIndex();
    if (d >= 6 && d <= 8)
    {
        Set(mSeqResZone, true);
        Set(mSeqResButton, true);
    }
    else if (d >= 9 && d <= 140)
    {
        // Operators cycle fastest in this range: 20 gives (20 - 9) % 6 = 5, the sixth operator,
        // and 21 starts again at the first.
        const auto g = static_cast<std::size_t>((d - 9) % kOperators);
        SetOnly(mOpZones, g);
        SetOnly(mOpButtons, g);
        // The sub-ranges start a whole number of sixes after 9 (15 is 6 further, 45 is 36
        // further), so g also picks the right sub-zone. For example 20 shows operator 6 with its
        // coarse zone, 45 shows operator 1 with its envelope zone, and 40 shows operator 2 alone.
        if (d >= 15 && d <= 32)
        {
            SetOnly(mCoarseZones, g);
            SetOnly(mCoarseButtons, g);
        }
        else if (d >= 45 && d <= 128)
        {
            SetOnly(mEnvZones, g);
            SetOnly(mEnvButtons, g);
        }
    }
    else if (d >= 141 && d <= 146)
    {
        // The two LFOs alternate: 141 gives the first, 142 the second, 143 the first again.
        const auto g = static_cast<std::size_t>((d - 141) % kLfos);
        SetOnly(mLfoZones, g);
        SetOnly(mLfoButtons, g);
    }
    RepaintMain();
}

// Handles the selector buttons. The group the button belongs to decides which zones give way, and
// the button's toggle state decides between showing its zone and hiding it. The operator, LFO and
// sequencer zones replace one another; coarse and envelope zones replace one another inside an
// operator.
void ModDestManager::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    auto* button = dynamic_cast<Button*>(inComponent);
    if (button == nullptr)
        return;
    const bool on = button->GetToggleState();
    if (button == mSeqResButton)
    {
        if (on)
        {
            SetAll(mOpZones, false);
            SetAll(mLfoZones, false);
            Set(mSeqResZone, true);
            SetAll(mOpButtons, false);
            SetAll(mLfoButtons, false);
        }
        else
            Set(mSeqResZone, false);
    }
    else if (const int g = IndexOf(mOpButtons, button); g >= 0)
    {
        const auto i = static_cast<std::size_t>(g);
        // Sub-zones are closed whether the operator is switched on or off, so an operator opens
        // without the sub-zone of the one before.
        SetAll(mCoarseButtons, false);
        SetAll(mEnvButtons, false);
        SetAll(mCoarseZones, false);
        SetAll(mEnvZones, false);
        if (on)
        {
            SetOnly(mOpZones, i);
            SetAll(mLfoZones, false);
            Set(mSeqResZone, false);
            SetAll(mLfoButtons, false);
            Set(mSeqResButton, false);
            // Sets the operator buttons as a group, which releases the one pressed earlier and
            // leaves the clicked one on.
            SetOnly(mOpButtons, i);
        }
        else
            Set(Element(mOpZones, i), false);
    }
    else if (const int l = IndexOf(mLfoButtons, button); l >= 0)
    {
        const auto i = static_cast<std::size_t>(l);
        if (on)
        {
            SetOnly(mLfoZones, i);
            SetAll(mOpZones, false);
            Set(mSeqResZone, false);
            SetAll(mOpButtons, false);
            Set(mSeqResButton, false);
            SetOnly(mLfoButtons, i);
        }
        else
            Set(Element(mLfoZones, i), false);
    }
    else if (const int c = IndexOf(mCoarseButtons, button); c >= 0)
        SubZoneClicked(mCoarseZones, mCoarseButtons, mEnvZones, mEnvButtons, static_cast<std::size_t>(c), on);
    else if (const int e = IndexOf(mEnvButtons, button); e >= 0)
        SubZoneClicked(mEnvZones, mEnvButtons, mCoarseZones, mCoarseButtons, static_cast<std::size_t>(e), on);
    else
        return;
    RepaintMain();
}

void ModDestManager::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // Whichever component is going away, every borrowed pointer is dropped, since the argument
    // isn't examined. Later events are then harmless: ShowDestinationOf stops at its range test, a
    // click finds no matching button, and RepaintMain tests for null.
    mComboboxes.clear();
    for (Buttons* buttons : {&mOpButtons, &mLfoButtons, &mEnvButtons, &mCoarseButtons})
        buttons->clear();
    for (Zones* zones : {&mOpZones, &mLfoZones, &mEnvZones, &mCoarseZones})
        zones->clear();
    mSeqResButton = nullptr;
    mSeqResZone = nullptr;
    mDestLabel = nullptr;
    mMainComponent = nullptr;
}

} // namespace Vorlake::KYV
