// The patch-cable view: cable inputs and outputs among its descendants, one
// discrete routing parameter per input whose item index names the output it
// is plugged into. Cables hang between the jacks and follow the parameters;
// the user replugs them by dragging or through the jacks' popup menus, every
// change being a write of an input's parameter.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/Cable.h"

#include <juce_events/juce_events.h>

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
class IUndoSystemGetter;
class CableInput;
class CableOutput;

// The physics shared by every cable of one manager (read through a pointer).
using CableSimulationSettings = CablePhysics;

struct CableSubMenu
{
    struct Entry
    {
        int mIndex = 0;
        bool mEnabled = true;
    };
    std::string mTitle;
    std::vector<Entry> mEntries;
    bool mEnabled = true;
};

class CableManager : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::IViewControlled,
                     public juce::Timer
{
public:
    enum DragState
    {
        kNoDrag = 0,
        kFromFreeInput = 1,
        kFromPluggedInput = 2,
        kFromOutput = 3
    };

    CableManager(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, int inInputCount, int inOutputCount, int inNoneIndex,
                 const CableSimulationSettings& inSettings, IUndoSystemGetter* inUndo = nullptr);
    ~CableManager() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // The simulation attributes present on the node over the defaults.
    static CableSimulationSettings ReadSettings(const XmlNode& inNode);

    void AddInputSubMenu(const std::string& inTitle, const std::string& inDisplayOrder);
    void AddOutputSubMenu(const std::string& inTitle, const std::string& inDisplayOrder);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnShownChanged(DeclarativeUI::SmartComponent* inComponent, bool inShown) override;
    void timerCallback() override;
    // One simulation frame at that time (the timer's work without the mouse).
    void Simulate(std::uint32_t inNowMs);

    int GetDragState() const { return mDragState; }
    const CableSimulationSettings& GetSettings() const { return mSettings; }
    CableSimulationSettings& GetSettings() { return mSettings; }
    Cable* GetCable(int inPosition) const;
    Cable& GetCurrentCable() const { return *mCurrentCable; }
    const std::vector<CableSubMenu>& GetInputSubMenus() const { return mInputSubMenus; }
    const std::vector<CableSubMenu>& GetOutputSubMenus() const { return mOutputSubMenus; }

private:
    void UpdateCable(int inPosition);
    int CurrentIndex(int inPosition);
    int ItemCount();
    std::string ItemName(int inIndex);
    void WriteIndex(int inPosition, int inIndex);
    juce::Point<int> Centre(const juce::Component& inJack) const;
    juce::Point<int> ToLocal(const juce::MouseEvent& inEvent) const;
    int InputPosition(const juce::Component* inComponent) const;
    int OutputIndex(const juce::Component* inComponent) const;
    void SetBorders(bool inInputs, bool inOutputs);
    void ShowInputMenu(int inPosition, DeclarativeUI::SmartComponent& ioJack);
    void ShowOutputMenu(int inIndex, DeclarativeUI::SmartComponent& ioJack);
    void BeginDrag(DeclarativeUI::SmartComponent* inJack, juce::Point<int> inPointer);
    void EndTransactionIfOpened();

    std::vector<int> mParamIds;
    int mInputCount;
    int mOutputCount;
    int mNoneIndex;
    int mDragSourceOutput;
    CableSimulationSettings mSettings;
    std::vector<std::unique_ptr<Cable>> mCables;
    std::unique_ptr<Cable> mCurrentCable;
    std::vector<CableInput*> mInputs;
    std::vector<CableOutput*> mOutputs;
    int mDragState = kNoDrag;
    bool mTransactionOpened = false;
    IUndoSystemGetter* mUndo;
    std::vector<CableSubMenu> mInputSubMenus;
    std::vector<CableSubMenu> mOutputSubMenus;
};

// The factory entries of the routing widgets (cables, pedals, stomps, modules).
void RegisterRoutingWidgets();

} // namespace Vorlake::JuceVorlakeLib
