// A row of step sliders (the sequencer's XML children) edited together:
// values painted across steps with one stroke (set, line or reset tool),
// a beat grid, an axis and a trail behind the playing step, steps beyond
// the active length shaded, accented and playing steps coloured, linked
// steps widened up to the next one. Step values always go through the step
// slider's own value setting.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct StepSequencerAttribute
{
    std::uint64_t mMaxStep = 0;
    std::uint64_t mMinStep = 0;
    juce::Colour mAccentColour{0x00000000u};
    juce::Colour mCurrentColour{0x00000000u};
    juce::Colour mAxisColour{0x00000000u};
    bool mLink = true;
    bool mAccent = true;
    bool mAutoLayout = false;
    bool mGlowOnAxis = false;
    bool mDrawGradient = true;
    bool mUniformStepsColour = false;
    float mResetValue = 0.5f;
    float mStepMargin = 4.0f;
    juce::Colour mGridColour{0x00000000u};
    std::uint64_t mHorizontalGrid = 1;
    std::uint64_t mVerticalGrid = 1;
    float mGradientAlpha = 0.3f;
};

class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Tool
    {
        kSet = 0,
        kLine = 1,
        kReset = 2,
        kStepDrag = 3
    };

    StepSequencer(const std::string& inName, const StepSequencerAttribute& inAttributes,
                  DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~StepSequencer() override;
    // Throws for a grid of no divisions: the grid drawing divides by them.
    static StepSequencerAttribute GetStepSequencerAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                                            const std::string& inName);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    void SetStepValue(std::size_t inIndex, float inValue);
    float GetStepValue(std::size_t inIndex);
    void ShiftSteps(bool inLeft);
    juce::Colour GetGridLineColour(std::uint64_t inIndex) const;
    std::size_t StepIndexAt(int inX) const;

    int GetTool() const { return mTool; }
    unsigned GetPlayingPosition() const { return mPosition; }
    unsigned GetActiveLength() const { return mLength; }
    std::uint64_t GetHorizontalDivisions() const { return mHorizontal; }
    std::uint64_t GetVerticalDivisions() const { return mVertical; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetSteps() const { return mSteps; }

private:
    void RefreshFromParameters();
    // The link and accent values of the blocks the list holds.
    void ReadFlagBlocks();
    void UpdateStepVisuals();
    void ApplyTool(int inX, float inY);
    void SetStepMode(bool inSequencer);
    void ReadChoiceList(unsigned inIndex, std::vector<std::uint8_t>& outChoices);
    float ParamValue(unsigned inIndex);
    void CloseGestures();
    void HandleStroke(DeclarativeUI::SmartComponent* inStep, const juce::MouseEvent& inEvent, bool inPress);

    StepSequencerAttribute mAttributes;
    std::size_t mStepCount = 0;
    std::uint64_t mMinStep = 0;
    std::uint64_t mHorizontal = 1;
    std::uint64_t mVertical = 1;
    std::vector<int> mParamIds;
    unsigned mLinkStart = 2;
    unsigned mAccentStart = 0;
    unsigned mHorizontalChoiceIndex = 0;
    unsigned mVerticalChoiceIndex = 0;
    std::vector<float> mLinks;
    std::vector<float> mAccents;
    std::vector<int> mStepWidths;
    juce::Colour mStepBackground;
    juce::Colour mStepForeground;
    juce::Colour mStepDisable;
    unsigned mPosition = 0;
    unsigned mLength = 0;
    int mTool = kSet;
    int mSavedTool = kSet;
    std::size_t mStrokeStart = 0;
    float mStrokeStartValue = 0.0f;
    std::size_t mCurrentIndex = 0;
    float mCurrentValue = 0.0f;
    std::vector<DeclarativeUI::SmartComponent*> mTouched;
    // Steps whose edit gesture the stroke opened (the pressed step opens its own).
    std::vector<DeclarativeUI::SmartComponent*> mOpenedByUs;
    DeclarativeUI::SmartComponent* mPressedStep = nullptr;
    // The step whose parameter tooltip the current stroke took away.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mTooltipHiddenStep;
    std::vector<DeclarativeUI::SmartComponent*> mSteps;
    std::vector<std::uint8_t> mHorizontalChoices;
    std::vector<std::uint8_t> mVerticalChoices;
};

void RegisterSequencerWidgets();

} // namespace Vorlake::JuceVorlakeLib
