// Two parameters set at once by the position of a pin over an area: X grows
// to the right, Y upwards (the top edge is 1). The pad ("xypad") takes every
// mouse event itself and centres its pin child on the mouse, with an optional
// lock parameter that keeps the pin shown after the release. The parameter
// pin ("xyparameterpin") drags itself inside its parent, glides to values
// that change elsewhere and tells its coordinates in its tooltip.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/sliders/ISlider.h"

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

class XYPad : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Slot
    {
        kX = 0,
        kY = 1,
        kLock = 2
    };

    XYPad(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
          const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Pixel position in the pad to the two values, clamped to 0..1.
    virtual void PositionToValues(float inX, float inY, float& outX, float& outY) const;
    void SetValuesFromMouse(float inX, float inY);
    void PlacePin();
    bool IsOverPin(int inX, int inY) const;
    void SetPinHovered(bool inHovered);
    void HidePinIfUnlocked();
    void SetForceLock(bool inForceLock);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    juce::Point<int> GetTooltipPosition() const override;
    void UpdateViewFromModel(int inParamId) override;

    DeclarativeUI::SmartComponent* GetPin() const { return mPin; }
    bool IsPinHovered() const { return mPinHovered; }
    void SetJumpToMouse(bool inJump) { mJumpToMouse = inJump; }

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    bool IsLockBound() const;
    float SlotValue(Slot inSlot) const;
    void WriteSlot(Slot inSlot, float inValue);

    DeclarativeUI::SmartComponent* mPin = nullptr;
    DeclarativeUI::SmartComponent* mPinHoverOverlay = nullptr;
    float mValueX = 0.0f;
    float mValueY = 0.0f;
    bool mJumpToMouse = true;
    bool mForceLock = true;
    bool mPinGrabbed = false;
    bool mPinHovered = false;
};

class XYParameterPin : public DeclarativeUI::SmartComponent,
                       public DeclarativeUI::IViewControlled,
                       public DeclarativeUI::ISmartComponentListener
{
public:
    XYParameterPin(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds);
    ~XYParameterPin() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // inTimeMs > 0 makes later placements glide over that time.
    void SetAnimationTime(int inTimeMs);
    void SetResetFromParent(bool inReset) { mResetFromParent = inReset; }
    void UpdatePosition(bool inAnimate);
    // One step of a running glide at steady-clock time inNowNs.
    void AdvanceGlide(std::int64_t inNowNs);
    bool IsGliding() const;
    std::int64_t GetGlideStartNs() const { return mAnimStartNs; }
    // The tooltip entry: the first parameter with the text "X:%.3f, Y:%.3f".
    void GetParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void parentSizeChanged() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    bool GetShouldSaveBounds() const override { return false; }
    juce::Point<int> GetTooltipPosition() const override;
    void UpdateViewFromModel(int inParamId) override;
    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

private:
    class GlideTimer;
    float SlotValue(std::size_t inSlot) const;
    void WriteSlot(std::size_t inSlot, float inValue);
    DeclarativeUI::SmartComponent* FindParent();

    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::unique_ptr<GlideTimer> mTimer;
    float mValueX = 0.0f;
    float mValueY = 0.0f;
    int mAnimationTimeMs = 0;
    int mAnimStartX = 0;
    int mAnimStartY = 0;
    int mAnimTargetX = 0;
    int mAnimTargetY = 0;
    int mPlacedOnce = 0;
    std::int64_t mAnimStartNs = 0;
    int mDragStartX = 0;
    int mDragStartY = 0;
    bool mResetFromParent = false;
};

// The placement of a pin of inPinW x inPinH in an area of inW x inH for the
// values (X to the right, Y upwards).
juce::Point<int> PinPosition(int inW, int inH, int inPinW, int inPinH, float inX, float inY);

} // namespace Vorlake::JuceVorlakeLib
