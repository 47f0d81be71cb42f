// Grips in the bottom-right corner of a component that drag its size: the
// scale corner scales the whole editor and snaps to the nearest known GUI
// resolution on release; the resize corner resizes its parent within
// limits, freely, proportionally or along one axis.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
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
class IWindowResizer;

struct SizeConstraint
{
    int minWidth = 0;
    int maxWidth = 1073741823;
    int minHeight = 0;
    int maxHeight = 1073741823;
    // width / height to keep; 0 or less leaves the ratio free.
    double aspectRatio = 0.0;

    // Clamps ioBounds' size, then keeps the ratio along the side that moved
    // more relative to inPrevious.
    void Apply(juce::Rectangle<int>& ioBounds, juce::Rectangle<int> inPrevious) const;
};

// The screen space below the parent's top: the bottom of all displays' user
// areas minus the top of inParent on the screen.
int AvailableHeightBelow(const juce::Component& inParent);

class ScaleCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    ScaleCornerComponent(const std::string& inName, std::vector<std::string> inResizerNames,
                         DeclarativeUI::UIBuilder* inBuilder);
    ~ScaleCornerComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SetMinScale(float inScale) { mMinScale = inScale; }
    const SizeConstraint& GetConstraint() const { return mConstraint; }
    // The index of the resolution closest to the parent's width (the first
    // of equally close ones); -1 without resolutions.
    int ClosestResolution() const;

    void UpdateAfterChildrenLoading() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;

private:
    std::vector<std::string> mResizerNames;
    std::vector<IWindowResizer*> mResizers;
    DeclarativeUI::UIBuilder* mUIBuilder;
    DeclarativeUI::SmartComponent* mListenedParent = nullptr;
    juce::Rectangle<float> mStartBounds;
    float mReferenceWidth = 0.0f;
    float mMinScale = 0.25f;
    SizeConstraint mConstraint;
};

class ResizableCornerComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    ResizableCornerComponent(const std::string& inName, const std::string& inAttachedName, bool inUniform,
                             bool inVertical, bool inHorizontal, int inMinWidth, int inMinHeight, int inMaxHeight);
    ~ResizableCornerComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    const SizeConstraint& GetConstraint() const { return mConstraint; }

    void UpdateAfterChildrenLoading() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;

private:
    std::string mAttachedComponentName;
    bool mUniform;
    bool mVertical;
    bool mHorizontal;
    int mMinWidth;
    int mMinHeight;
    int mMaxHeight;
    int mParentWidth = 0;
    DeclarativeUI::SmartComponent* mListenedParent = nullptr;
    juce::Rectangle<int> mStartBounds;
    SizeConstraint mConstraint;
};

void RegisterCornerWidgets();

} // namespace Vorlake::JuceVorlakeLib
