// A gate pattern of 2 to 32 steps drawn as a ring of arc segments: steps are
// clicked on and off, painted by dragging around the ring, joined by ties and
// erased with the right button. The pattern lives in the widget's parameters
// (gates and ties as 32-byte blocks, and the step count).
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class TranceGateSequencerEditor : public DeclarativeUI::SmartComponent,
                                  public DeclarativeUI::ViewControlledWithParamList
{
public:
    static constexpr int kMaxSteps = 32;
    enum ParamRole
    {
        kGates = 0,
        kTies,
        kStepCount,
        kCurrentStep,
        kRotateLeft,
        kRotateRight,
    };
    struct GatePattern
    {
        int mSteps = kMaxSteps;
        std::array<std::uint8_t, kMaxSteps> mGates{};
        std::array<std::uint8_t, kMaxSteps> mTies{};
    };

    TranceGateSequencerEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                              const DeclarativeUI::ParametersAttributes& inRecord);
    ~TranceGateSequencerEditor() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The step count a normalised step-count value stands for, and the value
    // written for a count so that it reads back as the same count.
    static int StepsFromValue(float inValue);
    static float ValueFromSteps(int inSteps);

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool hitTest(int inX, int inY) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;
    bool CreateSlot(const std::string& inName) override;

    void RotateStepsLeft();
    void RotateStepsRight();
    void DuplicateSequence();
    // Writes gates, ties and the step count to the parameters, with notification.
    void PushSequence();

    const GatePattern& GetPattern() const { return mPattern; }
    // The step under a point, -1 outside every segment.
    int StepAt(juce::Point<float> inPoint) const;
    // The step whose arc holds the angle of a point around the centre.
    int StepAtAngle(juce::Point<float> inPoint) const;
    juce::Point<float> StepCentre(int inStep) const;

    juce::Colour mStepOffColour{0xFF000000u};
    juce::Colour mStepOnColour{0xFF0000FFu};
    juce::Colour mStepHoverColour{0xFF00FFFFu};
    juce::Colour mStepHoverOnColour{0xFF00FFFFu};
    juce::Colour mCurrentOnColour{0xFFFFC0CBu};
    juce::Colour mCurrentOffColour{0xFFFFC0CBu};

private:
    // The build's constants, for the colour texts the slots are given.
    class ColourContext;
    // A colour slot's text as a colour of the GUI file; a text that is no
    // colour keeps ioColour and is logged.
    void SetColourFromSlot(const std::string& inSlot, const std::string& inText, juce::Colour& ioColour);

    struct Segment
    {
        float mEndAngle = 0.0f;
        juce::Path mStepPath;
        juce::Path mGatePath;
    };
    int Id(int inRole) const;
    void ReadBlock(int inRole, std::array<std::uint8_t, kMaxSteps>& outBlock);
    void Layout();
    void BuildGatePaths();
    juce::Path Arc(float inFrom, float inTo) const;
    void TurnOff(int inStep);
    // Sets the step-count parameter to a count, with notification.
    void WriteStepCount(int inSteps);

    GatePattern mPattern;
    GatePattern mSaved;
    std::array<Segment, kMaxSteps> mSegments;
    int mSegmentCount = kMaxSteps;
    int mCurrentStep = -1;
    int mHoveredStep = -1;
    bool mHovering = false;
    int mDownStep = -1;
    bool mDownWasOn = false;
    int mDragMode = 0;
    bool mDragBackwards = false;
    bool mRestoring = false;
    bool mDragged = false;
    juce::Rectangle<float> mRing;
    // A copy, not a reference to the builder's: a slot may fire after the
    // builder that made the editor is gone.
    std::unique_ptr<ColourContext> mColourContext;
};

void RegisterTranceGateWidget();

} // namespace Vorlake::JuceVorlakeLib
