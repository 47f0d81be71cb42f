// A patch cable between two jacks: a chain of simulated mass points that hangs,
// swings and is pushed away by the pointer, drawn as a shaded tube.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
// Settings shared by all cables of one cable manager.
struct CablePhysics
{
    double gravity = 500.0;
    double springDamping = 2.0;
    double airDamping = 0.04;
    double springStrength = 15.0;
    double deltaTime = 0.01;
    double mass = 0.01;
    bool fingerActive = true;
    double fingerX = -40.0;
    double fingerY = -40.0;
    double fingerStrength = 50.0;
    double fingerSize = 20.0;
    double cableTension = 1.3;
    double perspectiveScale = 0.0;
    double perspectiveOriginX = 0.0;
    double perspectiveOriginY = 0.0;
};

struct CableNode
{
    juce::Point<double> bendForce;
    juce::Point<double> force;
    double gravityFactor = 1.0;
    double bendStiffness = 0.0;
    juce::Point<double> position;
    double depth = 0.0;
    juce::Point<double> velocity;
    double mass = 0.0;
    double inverseMass = 0.0;
    bool movable = true;
    CableNode* previous = nullptr;
    CableNode* next = nullptr;
};

class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kPointCount = 40;

    explicit CableStyle(const juce::String& inName);

    void BuildColourTable(juce::Colour inBase);
    void RebuildPath(const std::vector<CableNode>& inNodes);
    // The width a layout gives a cable is the tube's thickness: the
    // component's own bounds follow the points (RebuildPath).
    void SetComponentWidth(int inWidth) override { mThickness = inWidth; }
    int GetThickness() const { return mThickness; }
    const std::array<juce::Colour, 257>& GetGradient() const { return mGradient; }
    const std::array<juce::Point<int>, kPointCount>& GetDrawnPoints() const { return mPoints; }

    void PaintContent(juce::Graphics& g) override;

private:
    std::array<juce::Colour, 257> mGradient{};
    int mThickness = 5;
    std::array<juce::Point<int>, kPointCount> mPoints{};
    juce::Path mPath;
};

class Cable
{
public:
    static constexpr unsigned kNodeCount = 40;

    Cable(const juce::String& inName, double inX1, double inY1, double inX2, double inY2,
          const CablePhysics& inPhysics);

    void ResetNodes(double inX1, double inY1, double inX2, double inY2);
    // Moves the free end to the point and the inner points along with it, in
    // proportion to their place on the cable (a cable pulled by its end).
    void DragEndTo(double inX, double inY);
    void Step(uint32_t inTimeMs);
    void UpdateIfMoved();

    const std::vector<CableNode>& GetNodes() const { return mNodes; }
    std::vector<CableNode>& GetNodes() { return mNodes; }
    CableStyle& GetStyle() { return *mStyle; }
    double GetEndToEndDistance() const { return mEndToEndDistance; }
    void SetAlwaysSimulate(bool inAlways) { mAlwaysSimulate = inAlways; }
    // The sub-steps the last Step ran.
    int GetLastSubSteps() const { return mLastSubSteps; }

private:
    juce::Point<double> Projected(const CableNode& inNode) const;
    void Fade(uint32_t inTimeMs);
    void SubStep();

    std::unique_ptr<CableStyle> mStyle;
    std::vector<CableNode> mNodes;
    uint32_t mLastStepTime = 0;
    uint32_t mLastOffBodyTime = 0;
    double mEndToEndDistance = 0.0;
    bool mAlwaysSimulate = false;
    int mLastSubSteps = 0;
    const CablePhysics& mPhysics;
};
} // namespace Vorlake::JuceVorlakeLib
