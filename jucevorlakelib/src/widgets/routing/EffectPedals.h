// The effect chain: a pedal position and effect slots in a row, joined by
// cables drawn from images. A routing parameter picks the output cable set,
// a pedal parameter the pedal and one parameter per slot the slot's effect
// (0: none); an effect stands in one slot at most.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct EffectPedalsAttributes
{
    std::string mInCableImage;
    std::vector<std::string> mOutCableImages;
    std::vector<std::string> mDirectOutCableImages;
    std::vector<std::string> mLinkCableImages;
    std::string mNoStompImage;
    std::string mNoStompDirectImage;
    int mSlotWidth = 0;

    static EffectPedalsAttributes ReadFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    EffectPedals(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inParamIds, const EffectPedalsAttributes& inAttributes);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    const std::vector<DeclarativeUI::SmartComponent*>& GetPedals() const { return mPedals; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetEffects() const { return mEffects; }
    float GetSlotFraction() const { return mSlotFraction; }
    // The names of the cables shown now, in child order.
    std::vector<std::string> GetShownCables() const;

private:
    int IndexOf(int inParamId);
    void UpdateCables();
    void ShowFromModel();
    // A child cable showing that image; null (and a log line naming inWhat)
    // when the image is not found.
    DeclarativeUI::SmartComponent* MakeCable(const std::string& inName, const std::string& inImage, const char* inWhat);
    DeclarativeUI::SmartComponent* At(const std::vector<DeclarativeUI::SmartComponent*>& inList, int inIndex) const;

    std::vector<DeclarativeUI::SmartComponent*> mPedals;
    std::vector<DeclarativeUI::SmartComponent*> mEffects;
    float mSlotFraction;
    int mSlotWidth;
    int mPositionCount;
    EffectPedalsAttributes mImages;
    std::vector<DeclarativeUI::SmartComponent*> mInCables;
    std::vector<DeclarativeUI::SmartComponent*> mOutCables;
    std::vector<DeclarativeUI::SmartComponent*> mDirectOutCables;
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mLinkCables;
    std::unique_ptr<DeclarativeUI::SmartComponent> mNoStompOwner;
    std::unique_ptr<DeclarativeUI::SmartComponent> mNoStompDirectOwner;
    DeclarativeUI::SmartComponent* mNoStomp = nullptr;
    DeclarativeUI::SmartComponent* mNoStompDirect = nullptr;
    int mRoutingParam;
    int mPedalParam;
    std::vector<int> mSlotParams;
    std::vector<int> mActivePositions;
};

} // namespace Vorlake::JuceVorlakeLib
