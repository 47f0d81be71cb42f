// The single-parameter value control: a rotary knob drawn from an image strip,
// faders (a cursor along a track) and bars, dragged along one axis.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct SSliderAttribute
{
    std::string mImage;
    int mImageNb = 0;
    int mStyle = 0;
    bool mStyleReverse = false;
    bool mCircular = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    int mFaderCursorSize = 0;
    float mOrigin = 0.0f;
    float mInnerWidth = 1.0f;
};

class Slider : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Style
    {
        kRotaryKnob,
        kVerticalFader,
        kVerticalBar,
        kVerticalFaderAndBar,
        kHorizontalFader,
        kHorizontalBar,
        kHorizontalFaderAndBar,
        kDraggableText,
        kDraggableIcon
    };

    // Bound to the first id of the list; further ids are for derived sliders.
    Slider(const std::string& inName, const SSliderAttribute& inAttributes,
           DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    static SSliderAttribute InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    float QuantizeValue(float inValue) const;
    virtual void SnapToPrecision(float& ioViewValue);
    virtual float GetDragRange(const juce::MouseEvent& inEvent);
    void UpdateViewFromModel(int inParamId) override;

    int GetStyle() const { return mStyle; }
    int GetImageNb() const { return mImageNb; }
    int GetFrameIndex() const { return mFrameIndex; }
    float GetViewValue();

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    bool mDragDisabled = false;
    bool mJumpOnlyOutsideCursor = true;

protected:
    bool IsHorizontal() const { return mStyle >= kHorizontalFader && mStyle <= kHorizontalFaderAndBar; }
    bool PassesDisabledGate() const { return isEnabled() || mReactToMouseWhenDisabled; }
    void PaintStrip(juce::Graphics& ioGraphics, float inValue);
    void PaintBar(juce::Graphics& ioGraphics, float inValue);
    void PaintFaderCursor(juce::Graphics& ioGraphics, float inValue);

    int mImageNb;
    int mNbValues = -1;
    int mStyle;
    bool mStyleReverse;
    bool mCircular;
    bool mFineTune;
    bool mFollowMouse;
    bool mFineActive = false;
    int mFaderCursorSize;
    float mOrigin;
    float mInnerWidth;
    int mFrameIndex = 1;
    float mGuiOldValueNormalized = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    bool mMoved = false;
    DeclarativeUI::SignalOf<void(double)> mValueChanged;
    DeclarativeUI::SignalOf<void(int, float)> mValueChangedWithId;
};

// A slider on two parameters: the first normally, the second while the right
// button or Shift is held at the press.
class DoubleSlider : public Slider
{
public:
    using Slider::Slider;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void SelectParameter(int inIndex);
    float GetDragRange(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
};

// The ids a node binds in order: its "param" first when it has one, else the
// ids of its parameter list alone.
std::vector<int> BoundIds(const DeclarativeUI::ParametersAttributes& inRecord);

void RegisterSliderWidgets();

} // namespace Vorlake::JuceVorlakeLib
