// A row of numbered item buttons, one per sound partial. Each item shows one
// of four looks computed from the bound parameters: active (being edited),
// selected, normal (with hover) and disabled (muted, or not soloed while
// another is). Looks are images from a folder or background colours; items
// can blink and flash. Parameters, in list order: the active item (a discrete
// value v means item v - 1), then N selection, N mute and N solo parameters
// (the last two groups optional).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/display/SCList.h"

#include "basictools/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
class ComponentFlasher;

class PartialSelector : public SCList, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum ItemStatus
    {
        kNormal = 0,
        kSelected = 1,
        kHovered = 2,
        kActive = 3,
    };
    static constexpr int kBlinkSlots = 12;

    PartialSelector(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                    const std::vector<int>& inParamIds, bool inImageMode, bool inUsesAlphas, int inItemCount);
    ~PartialSelector() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void timerCallback() override;

    void SelectLastActive(int inItem);
    void UpdateItem(int inItem);
    void Blink(int inItem);
    void BlinkActive();

    int GetItemTotal() const { return mItemCount; }
    bool IsImageMode() const { return mImageMode; }
    // The image file an item shows for a look name.
    std::string ImagePath(int inItem, const std::string& inLook) const;
    int GetBlinkCounter(int inItem) const;

    // Image mode: folder and the name parts of the looks.
    std::string mImageFolder;
    std::string mDefaultImage;
    std::string mSelectedImage;
    std::string mDisabledImage;
    std::string mActiveImage;
    // Colour mode: the looks' background colours.
    juce::Colour mNormalColour{0x00000000u};
    juce::Colour mHoverColour{0x00000000u};
    juce::Colour mSelectedColour{0x00000000u};
    juce::Colour mActiveColour{0x00000000u};
    bool mFlash = false;

private:
    int ParamAt(int inPosition) const;
    float ValueAt(int inPosition) const;
    int ActiveDiscrete() const;
    bool RecomputeSoloPresent();
    void ShowImage(int inItem, const std::string& inLook);

    bool mImageMode;
    bool mUsesAlphas;
    int mItemCount;
    bool mSoloPresent = false;
    std::vector<juce::Colour> mSavedForeground;
    std::vector<juce::Colour> mSavedBackground;
    std::array<int, kBlinkSlots> mBlinkCounters{};
    std::vector<std::unique_ptr<ComponentFlasher>> mFlashers;
    DeclarativeUI::SignalOf<void(int, int)> mItemStatus;
    DeclarativeUI::SignalOf<void(int)> mLastActive;
};

void RegisterPartialSelectorWidget();

} // namespace Vorlake::JuceVorlakeLib
