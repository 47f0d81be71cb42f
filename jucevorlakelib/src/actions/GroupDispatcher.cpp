/*
 * Each node's group lives in its discrete parameter, not in this object; what is kept here is the
 * node list, the current group, the edit flag and a cached count per group. Create reads the XML
 * and checks it, then the constructor listens to the components and registers the signals and
 * slots. Click writes a new group into a parameter and adjusts the counts, while
 * UpdateViewFromModel goes the other way, turning a parameter value into outlines and signals and
 * recounting through RefreshEmptyness. Nodes are addressed by their index in mNodes, which is also
 * the number sent with GroupChanged.
 */
#include "actions/GroupDispatcher.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Borders are drawn over the component's effects area too.
void Repaint(SmartComponent& ioComponent)
{
    // repaint expects the component's own coordinates, so the position is subtracted: with the
    // component at (100, 50), an effects area starting at (96, 46) becomes one starting at (-4,
    // -4).
    ioComponent.repaint(ioComponent.GetBoundsWithEffects() - ioComponent.getPosition());
}

// A missing attribute gives an empty name instead of an error; for a component, the lookup in
// Create then decides.
std::string ExpandedName(const XmlNode& inNode, SShared& ioShared)
{
    const XmlAttribute* name = inNode.first_attribute("name");
    return name != nullptr ? ioShared.ExpandConstants(std::string(XmlValue(name))) : std::string();
}
} // namespace

// Everything is checked before the dispatcher is constructed, so a throw here leaves no listener
// behind on a component. The ids and the nodes are filled in the same order, one entry each per
// XML node.
std::unique_ptr<GroupDispatcher> GroupDispatcher::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    std::vector<GroupNode> nodes;
    std::vector<int> ids;
    for (const XmlNode* child = inNode.first_node("node"); child != nullptr; child = child->next_sibling("node"))
    {
        const std::string name = ExpandedName(*child, shared);
        const ParametersAttributes params = ReadParametersAttributes(child, inTitle, shared);
        if (params.mParamId < 0)
            KYV_THROW("[Group Dispatcher] ", inTitle, " : The node ", name, " does not have a parameter ");
        GroupNode node;
        node.mParamId = params.mParamId;
        for (const XmlNode* component = child->first_node("component"); component != nullptr;
             component = component->next_sibling("component"))
        {
            const std::string componentName = ExpandedName(*component, shared);
            const auto found = shared.mComponents.find(componentName);
            // A null entry counts as missing, which lets the constructor and the outlining code
            // dereference the stored pointers without a test.
            if (found == shared.mComponents.end() || found->second == nullptr)
                KYV_THROW("[Group Dispatcher] ", inTitle, " : Child component ", componentName, " of node ", name,
                          " does not exist.");
            // The pointer is borrowed: nothing here deletes it, and OnSmartComponentDeleted takes
            // it out of the node.
            node.mComponents.push_back(found->second);
        }
        ids.push_back(node.mParamId);
        nodes.push_back(std::move(node));
    }
    return std::make_unique<GroupDispatcher>(inTitle, &ioBuilder, ids, std::move(nodes));
}

GroupDispatcher::GroupDispatcher(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds, std::vector<GroupNode> inNodes)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mNodes(std::move(inNodes))
{
    // inNodes has been moved from by now, so the loop must walk mNodes. Listening is what brings
    // in both the clicks and the deletion notices.
    for (const auto& node : mNodes)
        for (SmartComponent* component : node.mComponents)
            component->AddListener(this);
    RegisterSignal<void(int, int)>("GroupChanged", &mGroupChanged);
    RegisterSignal<void(int)>("SelectGroup", &mSelectGroup);
    RegisterSignal<void(int)>("GroupIsEmpty", &mGroupIsEmpty);
    RegisterSignal<void(int)>("GroupIsNonEmpty", &mGroupIsNonEmpty);
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", [this](int inGroup) { SetCurrentGroup(inGroup); });
    // The current group is read when the slot runs, not when it is registered.
    RegisterSlot<void()>("ClearGroup", [this] { ClearGroup(mCurrentGroup); });
    RegisterSlot<void(int)>("ClearGroupInt", [this](int inGroup) { ClearGroup(inGroup); });
    RegisterSlot<void(int)>("EditModeChanged", [this](int inOn) { SetEditMode(inOn); });
    RegisterSlot<void(int)>("RefreshGroup", [this](int inNode) { RefreshGroup(inNode); });
    RegisterSlot<void()>("RefreshEmptyness", [this] { RefreshEmptyness(); });
}

GroupDispatcher::~GroupDispatcher()
{
    // The listener base leaves the components that still exist; walking the
    // nodes here would reach components the editor has already destroyed.
    DisconnectIncomingConnections();
}

// Only the pointer goes. The node itself stays, even with no components left, so the indices sent
// with GroupChanged keep their meaning and its parameter is still counted.
void GroupDispatcher::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // A node's component may go before the action (the editor's tree is torn
    // down first): it is no longer outlined, enabled or compared by name.
    for (GroupNode& node : mNodes)
        std::erase(node.mComponents, inComponent);
}

// Read from the parameter at each call, so there is no copy to keep in step. The index is not
// checked here: callers keep it below mNodes.size().
int GroupDispatcher::GetGroupOf(std::size_t inNode)
{
    return GetParameterController(mNodes[inNode].mParamId).GetDiscreteIndex();
}

void GroupDispatcher::WriteGroup(const GroupNode& inNode, int inGroup)
{
    // The item count comes from the parameter itself, as it may hold more items than there are
    // groups.
    const int count = GetParameterController(inNode.mParamId).GetDiscreteValueCount();
    SetParamNormalizedValue(inNode.mParamId, NormalisedOfItem(inGroup, count), true);
}

void GroupDispatcher::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent != nullptr)
        Click(*inComponent);
}

// Toggles the node that owns the component. With current group 2, a node in group 1 moves to 2,
// and a node already in 2 goes back to 0. Components are matched by name, and the first node with
// a match ends the search.
void GroupDispatcher::Click(const SmartComponent& inComponent)
{
    // A current group without a counter or a colour assigns nothing.
    if (!IsGroup(mCurrentGroup))
        return;
    for (std::size_t n = 0; n < mNodes.size(); ++n)
        for (const SmartComponent* component : mNodes[n].mComponents)
            if (component->getName() == inComponent.getName())
            {
                // Read before the write, since it decides the toggle and later tells which group
                // lost a node.
                const int old = GetGroupOf(n);
                WriteGroup(mNodes[n], old == mCurrentGroup ? 0 : mCurrentGroup);
                // Read back instead of assumed, so that the counting follows what the parameter
                // now holds.
                const int now = GetGroupOf(n);
                // A parameter with more items than groups holds values that
                // have no counter: they are left out of the counts.
                if (IsGroup(now) && mGroupCounts[static_cast<std::size_t>(now)]++ == 0)
                    mGroupIsNonEmpty(now);
                // Group 0 means ungrouped, so a node coming from it has no count to lower.
                if (old >= 1 && old <= kMaxGroup && --mGroupCounts[static_cast<std::size_t>(old)] == 0)
                    mGroupIsEmpty(old);
                return;
            }
}

// inGroup indexes the colour table unchecked: callers pass 0 to kMaxGroup only. Edit mode changes
// the colour of ungrouped nodes alone.
void GroupDispatcher::Outline(SmartComponent& ioComponent, int inGroup) const
{
    if (inGroup == 0)
    {
        ioComponent.SetBorderColour(juce::Colour(mEditMode ? kEditUngroupedColour : kGroupColours[0]));
        ioComponent.GetBorder().SetThickness(kUngroupedThickness);
    }
    else
    {
        ioComponent.SetBorderColour(juce::Colour(kGroupColours[static_cast<std::size_t>(inGroup)]));
        ioComponent.GetBorder().SetThickness(kGroupedThickness);
    }
    Repaint(ioComponent);
}

// Handles the first node bound to the parameter and stops there.
void GroupDispatcher::UpdateViewFromModel(int inParamId)
{
    for (std::size_t n = 0; n < mNodes.size(); ++n)
        if (mNodes[n].mParamId == inParamId)
        {
            const int group = GetGroupOf(n);
            // A value above kMaxGroup would index past the colour table, so the node keeps its
            // last outline and no signal is sent.
            if (!IsGroup(group))
                return;
            for (SmartComponent* component : mNodes[n].mComponents)
                Outline(*component, group);
            mGroupChanged(static_cast<int>(n), group);
            // Recounts from all the parameters, as the group the node came from is not known here.
            RefreshEmptyness();
            return;
        }
}

// Rebuilds the counts and reports all four groups, changed or not. Nodes in groups 1, 1 and 3 give
// counts of 2, 0, 1 and 0: groups 1 and 3 are reported non-empty, 2 and 4 empty.
void GroupDispatcher::RefreshEmptyness()
{
    for (int g = 1; g <= kMaxGroup; ++g)
        mGroupCounts[static_cast<std::size_t>(g)] = 0;
    for (std::size_t n = 0; n < mNodes.size(); ++n)
        if (const int group = GetGroupOf(n); group >= 1 && group <= kMaxGroup)
            ++mGroupCounts[static_cast<std::size_t>(group)];
    // A separate pass, so that the counts are complete before the first connected slot runs.
    for (int g = 1; g <= kMaxGroup; ++g)
    {
        if (mGroupCounts[static_cast<std::size_t>(g)] == 0)
            mGroupIsEmpty(g);
        else
            mGroupIsNonEmpty(g);
    }
}

// Sends a node's group again without any change to it; an index out of range is ignored. The group
// goes out as read, without the range test of UpdateViewFromModel.
void GroupDispatcher::RefreshGroup(int inNode)
{
    if (inNode >= 0 && static_cast<std::size_t>(inNode) < mNodes.size())
        mGroupChanged(inNode, GetGroupOf(static_cast<std::size_t>(inNode)));
}

void GroupDispatcher::ClearGroup(int inGroup)
{
    if (!IsGroup(inGroup))
        return;
    for (std::size_t n = 0; n < mNodes.size(); ++n)
        if (GetGroupOf(n) == inGroup)
            WriteGroup(mNodes[n], 0);
    // Set directly, so the count is right whether or not the writes above have already come back
    // through UpdateViewFromModel.
    mGroupCounts[static_cast<std::size_t>(inGroup)] = 0;
    mGroupIsEmpty(inGroup);
}

void GroupDispatcher::SetCurrentGroup(int inGroup)
{
    // Stored without a range test; Click and ClearGroup make it. A value such as 7 therefore turns
    // clicks into no-ops.
    mCurrentGroup = inGroup;
    RefreshComponents();
}

void GroupDispatcher::SetEditMode(int inOn)
{
    // Switching on only stores the flag. The components take up the new mouse handling at the next
    // RefreshComponents, for instance through SetCurrentGroup.
    mEditMode = inOn != 0;
    if (inOn == 0)
        RefreshComponents();
}

void GroupDispatcher::RefreshComponents()
{
    for (std::size_t n = 0; n < mNodes.size(); ++n)
    {
        const int group = GetGroupOf(n);
        for (SmartComponent* component : mNodes[n].mComponents)
        {
            component->setEnabled(mEditMode);
            // In edit mode the component takes the clicks itself and its children get none, so a
            // click on an inner control still selects the node. Outside it, the children get them
            // again.
            component->setInterceptsMouseClicks(mEditMode, !mEditMode);
            component->GetBorder().SetThickness(kGroupedThickness);
            // Only ungrouped nodes have a colour that depends on edit mode. Outline also replaces
            // the thickness just set; a grouped node keeps the colour of its last Outline.
            if (group == 0)
                Outline(*component, 0);
            else
                Repaint(*component);
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
