// The "group_dispatcher" action: up to four user groups of GUI elements. Each
// declared node is bound to a discrete parameter holding its group (0: none);
// in edit mode a click moves the node into the current group or out of it, the
// node's components are outlined in the group's colour, and the action tells
// group by group whether it is empty.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct GroupNode
{
    std::int32_t mParamId = -1;
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
};

class GroupDispatcher : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::IViewControlled,
                        public DeclarativeUI::Signals,
                        public DeclarativeUI::Slots
{
public:
    static constexpr int kMaxGroup = 4;
    static constexpr std::array<juce::uint32, kMaxGroup + 1> kGroupColours = {0xFF5E5E62u, 0xFF28C897u, 0xFFEC9CF9u,
                                                                              0xFF46C6F5u, 0xFFFF9187u};
    static constexpr juce::uint32 kEditUngroupedColour = 0xFFFFFFFFu;
    static constexpr float kUngroupedThickness = 2.0f;
    static constexpr float kGroupedThickness = -1.0f;

    static std::unique_ptr<GroupDispatcher> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inTitle);
    GroupDispatcher(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds, std::vector<GroupNode> inNodes);
    ~GroupDispatcher() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    void Click(const DeclarativeUI::SmartComponent& inComponent);
    void SetCurrentGroup(int inGroup);
    void ClearGroup(int inGroup);
    void SetEditMode(int inOn);
    void RefreshGroup(int inNode);
    void RefreshEmptyness();
    void RefreshComponents();

    int GetGroupOf(std::size_t inNode);
    int GetCurrentGroup() const { return mCurrentGroup; }

private:
    void WriteGroup(const GroupNode& inNode, int inGroup);
    void Outline(DeclarativeUI::SmartComponent& ioComponent, int inGroup) const;
    static bool IsGroup(int inGroup) { return inGroup >= 0 && inGroup <= kMaxGroup; }

    std::vector<GroupNode> mNodes;
    std::array<std::int32_t, kMaxGroup + 1> mGroupCounts{};
    std::int32_t mCurrentGroup = 0;
    bool mEditMode = false;
    DeclarativeUI::SignalOf<void(int, int)> mGroupChanged;
    DeclarativeUI::SignalOf<void(int)> mSelectGroup;
    DeclarativeUI::SignalOf<void(int)> mGroupIsEmpty;
    DeclarativeUI::SignalOf<void(int)> mGroupIsNonEmpty;
};

} // namespace Vorlake::JuceVorlakeLib
