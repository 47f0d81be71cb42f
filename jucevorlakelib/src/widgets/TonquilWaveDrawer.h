// The organ's harmonic levels as a row of handles seen in perspective: each
// handle slides with its level parameter (top = 1, bottom = 0) and drifts a
// little right as it goes down. A click sets the nearest handle to the
// pointer's height, a drag draws a profile across the row (with Ctrl held
// at the press only the first handle follows), a double click resets the
// nearest handle (with Shift, all of them).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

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

class TonquilWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // With a parameter count other than inSliderCount the widget only shows
    // inSliderCount handles at mid height and takes no mouse input.
    TonquilWaveDrawer(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds, const std::string& inImageName, int inSliderCount);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;

    void PositionHandle(int inParamId);
    // The handle whose column is nearest the pointer at its depth, 0..N-1.
    int FindNearestHandle(float inX, float inY) const;

    bool IsUnbound() const { return mUnbound; }
    bool IsLoaded() const { return mLoaded; }
    int GetCapturedIndex() const { return mCapturedIndex; }
    DeclarativeUI::SmartComponent* GetHandle(int inIndex) const;
    int GetBaseX(int inIndex) const;

private:
    // The handle a press or drag acts on, keeping or dropping the Ctrl capture.
    int TargetOf(const juce::MouseEvent& inEvent);
    float PointerValue(const juce::MouseEvent& inEvent) const;
    // Height of the unscaled space the handles are placed in.
    float UnscaledHeight() const;

    std::vector<int> mParamIds;
    int mSliderCount;
    bool mUnbound;
    bool mLoaded = false;
    int mInitialWidth = 0;
    std::string mImageName;
    std::map<int, DeclarativeUI::SmartComponent*> mHandles;
    std::map<int, int> mBaseX;
    int mCapturedIndex = -1;
};

void RegisterTonquilWaveDrawerWidget();

} // namespace Vorlake::JuceVorlakeLib
