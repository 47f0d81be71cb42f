// Effect slots: each slot parameter's item index chooses the effect widget
// shown in that slot among the slot's own children. An effect moved into a
// slot that another slot holds swaps the two; two optional marker parameters
// bracket a batch of changes, after which empty slots are filled with unused
// effects and the controls of unused effects go back to their defaults.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // inParamNames: the parameters' names as the file writes them, one per id.
    Stomps(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
           const std::vector<int>& inParamIds, const std::vector<std::string>& inParamNames, int inSlotCount);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    void SetEmptyIndex(int inIndex) { mEmptyIndex = inIndex; }
    bool IsLoading() const { return mLoading; }
    const std::vector<std::vector<DeclarativeUI::SmartComponent*>>& GetSlotWidgets() const { return mSlotWidgets; }

private:
    int IndexOf(int inParamId);
    int ValueCount(int inParamId);
    bool IsHeld(int inEffect);
    void ResetEffectControls(int inEffect);
    void RepairAfterBatch();
    void UpdateEffectsVisibility();

    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mSlotWidgets;
    int mSlotCount;
    std::vector<int> mSlotParams;
    std::map<int, float> mLastValues;
    bool mInitialised = false;
    bool mLoading = false;
    int mStartMarker = -1;
    int mStopMarker = -1;
    int mEmptyIndex = -1;
};

// A passive picture between two slots; nothing reads its numbers.
class StompCable : public DeclarativeUI::SmartComponent
{
public:
    StompCable(const std::string& inName, int inFromSlot, int inToSlot)
        : SmartComponent(inName), mFromSlot(inFromSlot), mToSlot(inToSlot)
    {
    }
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName);

    int mFromSlot;
    int mToSlot;
};

} // namespace Vorlake::JuceVorlakeLib
