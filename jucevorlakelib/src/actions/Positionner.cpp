/*
 * Places components by stored rules, in two ways. The first keeps named layouts whose positions
 * are fractions of a parent's size, chosen by a slot or, in the controlled variant, by a discrete
 * parameter. The second puts one target beside a reference component, trying its entries in order
 * until one applies, and does so again when a watched component moves, resizes or changes
 * visibility. Both are built from XML, and the components named there must already exist. Setting
 * visibility runs listeners that may delete components, so pointers are fetched again after it.
 */
#include "actions/Positionner.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
SmartComponent* FindByTitle(SShared& ioShared, const std::string& inTitle)
{
    const auto it = ioShared.mComponents.find(inTitle);
    return it == ioShared.mComponents.end() ? nullptr : it->second;
}

// Stops the build with an error, so a component has to be in the shared map before an action names
// it.
SmartComponent* RequireComponent(SShared& ioShared, const std::string& inName, const std::string& inTitle)
{
    SmartComponent* component = FindByTitle(ioShared, inName);
    if (component == nullptr)
        KYV_THROW("Component ", inName, " not found for Positionner ", inTitle);
    return component;
}

// The position along one axis: the edge, else the centre minus half the
// length, else where the component is now; as a fraction of the parent's
// length (0 for a parent of no length: the division would give an infinite
// fraction, whose conversion to a position is undefined).
float ReadFraction(const XmlNode& inNode, const char* inEdge, const char* inCentre, int inCurrent, int inLength,
                   int inParentLength, const ConstantTable& inConstants)
{
    double position = inCurrent;
    // The edge wins when both attributes are given. A centre of 120 for a length of 40 gives 100,
    // and in a parent of 400 the fraction is 0.25.
    if (const XmlAttribute* edge = XMLUtils::GetAttribute(inEdge, &inNode, nullptr))
        position = XMLUtils::Detail::Evaluate(edge, inConstants);
    else if (const XmlAttribute* centre = XMLUtils::GetAttribute(inCentre, &inNode, nullptr))
        position = XMLUtils::Detail::Evaluate(centre, inConstants) - static_cast<double>(inLength) * 0.5;
    if (inParentLength == 0)
        return 0.0f;
    return static_cast<float>(position) / static_cast<float>(inParentLength);
}

// trunc(length * fraction) taken in float, kept inside the int range: the
// conversion of a product beyond it, or of no number, is undefined.
int PlaceAlong(int inParentLength, float inFraction)
{
    const float product = static_cast<float>(inParentLength) * inFraction;
    if (!std::isfinite(product))
        return 0;
    // INT_MAX itself has no float form; it would round up to 2^31, which an int cannot hold.
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::clamp(product, -kLimit, kLimit));
}

// Ties go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int RoundHalfUp(float inValue)
{
    return static_cast<int>(std::floor(inValue + 0.5f));
}
} // namespace

// -- Positionner ----------------------------------------------------------------------------------

std::unique_ptr<Positionner> Positionner::Create(const XmlNode& inNode, const std::string& inTitle, SShared& ioShared,
                                                 IViewControllerGenerator* inGenerator)
{
    const std::string parentTitle = XMLUtils::GetRequiredAttribute(ioShared, "parent", &inNode, nullptr);
    SmartComponent* parent = FindByTitle(ioShared, parentTitle);
    if (parent == nullptr)
        KYV_THROW(inTitle, ": Component ", parentTitle, " not found.");
    // The fractions are taken against the parent's size at build time, so it should have its real
    // size by now; a length of 0 turns the fractions along that axis into 0.
    const int parentWidth = parent->getWidth();
    const int parentHeight = parent->getHeight();
    // The expressions of the layouts may use the parent's size.
    ioShared.mDoubleConstants.Assign("PW", parentWidth);
    ioShared.mDoubleConstants.Assign("PH", parentHeight);

    std::vector<PositionnerLayout> layouts;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (XmlName(child) != "layout")
            continue;
        PositionnerLayout layout;
        layout.mName = XMLUtils::GetRequiredAttribute(ioShared, "name", child, nullptr);
        // ApplyLayout searches by name and takes the first match, so a second layout of the same
        // name could not be reached.
        if (std::any_of(layouts.begin(), layouts.end(),
                        [&](const PositionnerLayout& inOther) { return inOther.mName == layout.mName; }))
            KYV_THROW("[Positionner] ", inTitle, " - layout ", layout.mName, " already found");
        for (const XmlNode* item = child->first_node(); item != nullptr; item = item->next_sibling())
        {
            if (XmlName(item) != "component")
                continue;
            PositionnerItem entry;
            entry.mName = XMLUtils::GetRequiredAttribute(ioShared, "name", item, nullptr);
            if (std::any_of(layout.mItems.begin(), layout.mItems.end(),
                            [&](const PositionnerItem& inOther) { return inOther.mName == entry.mName; }))
                KYV_THROW("[Positionner] ", inTitle, " - layout ", layout.mName, " - component ", entry.mName,
                          " already found");
            SmartComponent* component = RequireComponent(ioShared, entry.mName, inTitle);
            entry.mComponent = component;
            // Without position attributes the component keeps the place it has now, turned into a
            // fraction. ApplyLayout multiplies by the size of the component's own parent, so the
            // result matches only if that is the parent named in the node.
            entry.mXFraction = ReadFraction(*item, "x", "center-x", component->getX(), component->getWidth(),
                                            parentWidth, ioShared.mDoubleConstants);
            entry.mYFraction = ReadFraction(*item, "y", "center-y", component->getY(), component->getHeight(),
                                            parentHeight, ioShared.mDoubleConstants);
            entry.mVisible =
                !XMLUtils::GetBoolAttributeOrConstant("hide", item, nullptr, false, ioShared.mDoubleConstants);
            layout.mItems.push_back(std::move(entry));
        }
        layouts.push_back(std::move(layout));
    }

    // The order list turns an index into a layout name, independent of the order in which the
    // layouts are declared. It is required even for a single layout.
    const XmlNode* orderNode = inNode.first_node("layouts");
    if (orderNode == nullptr)
        KYV_THROW("Node (", "layouts", ") required not defined ");
    std::vector<std::string> order;
    for (const XmlNode* item = orderNode->first_node("item"); item != nullptr; item = item->next_sibling("item"))
        order.push_back(XMLUtils::GetRequiredAttribute(ioShared, "name", item, nullptr));

    // A param attribute ties the choice of layout to that parameter; without it the layout is
    // chosen through the UseLayout slot.
    if (inNode.first_attribute("param") != nullptr)
    {
        const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, ioShared);
        return std::make_unique<PositionnerControlled>(inTitle, std::move(layouts), std::move(order), parent,
                                                       inGenerator, record.mParamId);
    }
    return std::make_unique<Positionner>(inTitle, std::move(layouts), std::move(order), parent);
}

// An unknown name in the order fails here rather than when its index is first used. Listening to
// the parent reports its deletion and, for the controlled variant, its resizing.
Positionner::Positionner(const std::string& inTitle, std::vector<PositionnerLayout> inLayouts,
                         std::vector<std::string> inLayoutOrder, SmartComponent* inParent)
    : ISmartComponentListener(inTitle), mLayouts(std::move(inLayouts)), mLayoutOrder(std::move(inLayoutOrder)),
      mParent(inParent)
{
    for (const std::string& name : mLayoutOrder)
        if (std::none_of(mLayouts.begin(), mLayouts.end(),
                         [&](const PositionnerLayout& inLayout) { return inLayout.mName == name; }))
            KYV_THROW("[Positionner] ", inTitle, " - layout ", name, " not found");
    if (inParent != nullptr)
        inParent->AddListener(this);
}

bool Positionner::RegisterSlotImpl(const std::string& inName)
{
    if (inName != "UseLayout")
        return false;
    RegisterSlot<void(int)>("UseLayout", [this](int inIndex) { ApplyLayout(inIndex); });
    return true;
}

// The index counts in mLayoutOrder, not in mLayouts: with layouts A, B declared and the order B,
// A, index 1 applies A. An index outside the order changes nothing.
void Positionner::ApplyLayout(int inIndex)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mLayoutOrder.size())
        return;
    const std::string& name = mLayoutOrder[static_cast<std::size_t>(inIndex)];
    const auto layout = std::find_if(mLayouts.begin(), mLayouts.end(),
                                     [&](const PositionnerLayout& inLayout) { return inLayout.mName == name; });
    if (layout == mLayouts.end())
        return;
    for (const PositionnerItem& item : layout->mItems)
    {
        // Checked again after the visibility change: its listeners may delete it.
        if (SmartComponent* component = item.mComponent.getComponent())
            component->setVisible(item.mVisible);
        SmartComponent* component = item.mComponent.getComponent();
        if (component == nullptr)
            continue;
        const juce::Component* parent = component->getParentComponent();
        if (parent == nullptr)
            continue;
        // Only the position comes from the layout; the component keeps its current size. A
        // fraction of 0.25 gives x 150 in a parent that is now 600 wide.
        component->setBounds(PlaceAlong(parent->getWidth(), item.mXFraction),
                             PlaceAlong(parent->getHeight(), item.mYFraction), component->getWidth(),
                             component->getHeight());
    }
}

// The items need no clean-up here, since ApplyLayout tests each component before using it.
void Positionner::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mParent.getComponent())
        mParent = nullptr;
}

// -- PositionnerControlled --------------------------------------------------------------------------

PositionnerControlled::PositionnerControlled(const std::string& inTitle, std::vector<PositionnerLayout> inLayouts,
                                             std::vector<std::string> inLayoutOrder, SmartComponent* inParent,
                                             IViewControllerGenerator* inGenerator, int inParamId)
    : Positionner(inTitle, std::move(inLayouts), std::move(inLayoutOrder), inParent),
      IViewControlled(inGenerator, {inParamId}, nullptr), mParamId(inParamId)
{
    // Having no controller counts as 0 values and is refused with the same error as a parameter
    // that is not discrete.
    const int count = HasController() ? GetParameterController(-1).GetDiscreteValueCount() : 0;
    if (count <= 0)
        KYV_THROW("[Positionner] ", inTitle, " : associated parameter should be discrete");
    // Each value needs its own place in the order, though names may repeat: a parameter with 3
    // values can take the order A, B, A.
    if (static_cast<std::size_t>(count) != mLayoutOrder.size())
        KYV_THROW("[Positionner] ", inTitle, " : expected ", count, " layouts children");
}

bool PositionnerControlled::RegisterSlotImpl(const std::string& /*inName*/)
{
    // The parameter chooses the layout: no "UseLayout" here.
    return false;
}

// Works the index out from the normalised value on each call, with nothing cached. Without a
// controller the first layout is used.
int PositionnerControlled::GetSelectedIndex()
{
    if (!HasController())
        return 0;
    IBoundParameterController& controller = GetParameterController(-1);
    const int count = controller.GetDiscreteValueCount();
    return ItemOfNormalised(count, controller.GetNormalizedValue());
}

void PositionnerControlled::UpdateViewFromModel(int /*inParamId*/)
{
    ApplyLayout(GetSelectedIndex());
}

// Item positions are fractions, so a parent with a new size needs the layout placed again.
void PositionnerControlled::OnResized(SmartComponent* /*inComponent*/)
{
    UpdateViewFromModel(mParamId);
}

// Shows the layout for the parameter's present value without waiting for it to change.
void PositionnerControlled::OnAllGUILoaded()
{
    UpdateViewFromModel(mParamId);
}

// -- RelativePositionner ------------------------------------------------------------------------------

std::unique_ptr<RelativePositionner> RelativePositionner::Create(const XmlNode& inNode, const std::string& inTitle,
                                                                 SShared& ioShared)
{
    const std::string targetTitle = XMLUtils::GetRequiredAttribute(ioShared, "comp", &inNode, nullptr);
    SmartComponent* target = RequireComponent(ioShared, targetTitle, inTitle);
    std::vector<RelativePositionnerEntry> entries;
    // The order of the condition nodes matters, since Reposition stops at the first entry that
    // applies.
    for (const XmlNode* child = inNode.first_node("condition"); child != nullptr;
         child = child->next_sibling("condition"))
        entries.push_back(GetInfo(*child, inTitle, ioShared));
    // Without condition children the node itself describes the single entry.
    if (entries.empty())
        entries.push_back(GetInfo(inNode, inTitle, ioShared));
    return std::make_unique<RelativePositionner>(inTitle, target, std::move(entries));
}

// Reads one entry and throws for a component that is not found, an unknown direction, or placement
// attributes with no reference. Component names go through ExpandConstants first, so they may
// contain constants.
RelativePositionnerEntry RelativePositionner::GetInfo(const XmlNode& inNode, const std::string& inTitle,
                                                      SShared& ioShared)
{
    RelativePositionnerEntry entry;
    const XmlAttribute* reference = inNode.first_attribute("reference_comp");
    if (reference != nullptr)
        entry.mReference =
            RequireComponent(ioShared, ioShared.ExpandConstants(std::string(XmlValue(reference))), inTitle);
    if (const XmlAttribute* condition = inNode.first_attribute("if_comp"))
        entry.mCondition =
            RequireComponent(ioShared, ioShared.ExpandConstants(std::string(XmlValue(condition))), inTitle);
    const XmlAttribute* direction = inNode.first_attribute("direction");
    const XmlAttribute* offset = inNode.first_attribute("offset");
    const XmlAttribute* adaptSize = inNode.first_attribute("adapt_size");
    const XmlAttribute* adaptVisibility = inNode.first_attribute("adapt_visibility");
    if (direction != nullptr)
    {
        const std::string_view word = XmlValue(direction);
        if (word == "top")
            entry.mDirection = RelativePositionnerEntry::kTop;
        else if (word == "bottom")
            entry.mDirection = RelativePositionnerEntry::kBottom;
        else if (word == "left")
            entry.mDirection = RelativePositionnerEntry::kLeft;
        else if (word == "right")
            entry.mDirection = RelativePositionnerEntry::kRight;
        else
            KYV_THROW("Direction ", word, " unknown for Positionner ", inTitle);
    }
    // The presence of the attributes is tested, not their values, so even an offset of 0 needs a
    // reference. An entry with only if_comp gets through, and ApplyEntry then passes it over.
    if (reference == nullptr &&
        (direction != nullptr || offset != nullptr || adaptSize != nullptr || adaptVisibility != nullptr))
        KYV_THROW("reference_comp is mandatory for repositionner ", inTitle);
    // A share of the target's own height or width, not pixels.
    if (offset != nullptr)
        entry.mOffset = static_cast<float>(ParseDoubleLikeStrtod(XmlValue(offset)));
    entry.mAdaptSize = XMLUtils::GetBoolAttribute("adapt_size", &inNode, nullptr, false);
    entry.mAdaptVisibility = XMLUtils::GetBoolAttribute("adapt_visibility", &inNode, nullptr, true);
    return entry;
}

RelativePositionner::RelativePositionner(const std::string& inTitle, SmartComponent* inTarget,
                                         std::vector<RelativePositionnerEntry> inEntries)
    : ISmartComponentListener(inTitle), mTarget(inTarget), mEntries(std::move(inEntries))
{
    for (const RelativePositionnerEntry& entry : mEntries)
        for (SmartComponent* watched : {entry.mReference.getComponent(), entry.mCondition.getComponent()})
            if (watched != nullptr)
                watched->AddListener(this);
    RegisterSlot<void()>("reposition", [this] { Reposition(); });
}

void RelativePositionner::Reposition()
{
    // A reposition asked from inside one (a shown-change of a target this
    // one makes visible) would walk the entries again while they are being
    // placed, without end when two targets show each other.
    if (mRepositioning)
        return;
    const juce::ScopedValueSetter<bool> guard(mRepositioning, true);
    // A copy: a listener of the moved target may delete a watched component,
    // which empties the entries.
    const std::vector<RelativePositionnerEntry> entries = mEntries;
    for (const RelativePositionnerEntry& entry : entries)
        if (ApplyEntry(entry))
            break;
}

// Returning true means the entry has settled the matter and Reposition stops; false lets it try
// the next one. A true result does not mean that the target moved.
bool RelativePositionner::ApplyEntry(const RelativePositionnerEntry& inEntry)
{
    SmartComponent* target = mTarget.getComponent();
    if (mDeleted || target == nullptr)
        return false;
    // A null condition counts as met; otherwise the entry applies only while that component is
    // requested visible.
    const SmartComponent* condition = inEntry.mCondition.getComponent();
    if (condition != nullptr && !condition->GetRequestedVisible())
        return false;
    const SmartComponent* reference = inEntry.mReference.getComponent();
    if (reference == nullptr)
        return false;
    if (inEntry.mAdaptVisibility)
    {
        target->setVisible(reference->GetRequestedVisible());
        // Its listeners may have deleted either of them.
        target = mTarget.getComponent();
        reference = inEntry.mReference.getComponent();
        if (mDeleted || target == nullptr || reference == nullptr)
            return true;
    }
    // A hidden target is left where it is, but the search still ends, so a later entry cannot show
    // it again.
    if (!target->GetRequestedVisible())
        return true;
    // getX and getY count from each component's own parent, so the placement fits when target and
    // reference share one.
    int x = target->getX();
    int y = target->getY();
    int w = target->getWidth();
    int h = target->getHeight();
    const bool vertical =
        inEntry.mDirection == RelativePositionnerEntry::kTop || inEntry.mDirection == RelativePositionnerEntry::kBottom;
    if (vertical)
    {
        // A positive offset moves the target down for either direction. With a height of 20, an
        // offset of 0.5 and a reference from y 100 to 130, top gives 100 + 10 - 20 = 90 and bottom
        // gives 130 + 10 = 140.
        const int shift = RoundHalfUp(static_cast<float>(h) * inEntry.mOffset);
        y = inEntry.mDirection == RelativePositionnerEntry::kTop ? reference->getY() + shift - h
                                                                 : reference->getBottom() + shift;
        // Only the measure across the direction is adapted; h stays as it was, so the y worked out
        // from it still holds.
        if (inEntry.mAdaptSize)
        {
            x = reference->getX();
            w = reference->getWidth();
        }
    }
    else
    {
        // The same along x: a width of 40 and an offset of -0.25 give a shift of -10, so left of a
        // reference at x 200 is 200 - 10 - 40 = 150.
        const int shift = RoundHalfUp(static_cast<float>(w) * inEntry.mOffset);
        x = inEntry.mDirection == RelativePositionnerEntry::kLeft ? reference->getX() + shift - w
                                                                  : reference->getRight() + shift;
        if (inEntry.mAdaptSize)
        {
            y = reference->getY();
            h = reference->getHeight();
        }
    }
    target->setBounds(x, y, w, h);
    return true;
}

void RelativePositionner::OnResized(SmartComponent* /*inComponent*/)
{
    Reposition();
}

void RelativePositionner::OnListenerEvent18(SmartComponent* /*inComponent*/)
{
    Reposition();
}

void RelativePositionner::OnMoved(SmartComponent* /*inComponent*/)
{
    Reposition();
}

// Visibility matters twice: a condition's decides which entry applies, and a reference's may be
// passed on to the target.
void RelativePositionner::OnShownChanged(SmartComponent* /*inComponent*/, bool /*inShown*/)
{
    Reposition();
}

void RelativePositionner::OnAllGUILoaded()
{
    Reposition();
}

// The deletion of a watched component ends the placing altogether, not just for its own entry.
// Clearing mEntries does not reach the copy Reposition may be walking, so mDeleted makes
// ApplyEntry refuse the entries left in it.
void RelativePositionner::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    mEntries.clear();
    mDeleted = true;
}

} // namespace Vorlake::JuceVorlakeLib
