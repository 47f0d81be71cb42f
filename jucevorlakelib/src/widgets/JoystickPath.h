// A path of up to N points over a square joystick area that a modulation
// position travels along. Each point has its own X, Y and rate parameters
// (consecutive ids per kind); the editor shows the active points as draggable
// handles joined by segments, marks the engine's position on the path and
// mirrors one "edited" point into four Edited parameters.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/envelopes/DraggablePoint.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class JoystickPath : public Envelopes::DraggablePoint::Owner,
                     public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IViewControlled
{
public:
    // The single parameters that follow the four per-point blocks.
    enum Single
    {
        kLastActive = 0,
        kFeedbackNext,
        kFeedbackPosition,
        kEditedPoint,
        kEditedX,
        kEditedY,
        kEditedRateSynced,
        kEditedRateUnsynced,
        kSingleCount
    };
    enum Block
    {
        kX = 0,
        kY,
        kRateSynced,
        kRateUnsynced,
        kBlockCount
    };

    // The layout of 4N + 8 ids from the titled parameter list; throws
    // std::logic_error when a point's X or Y or a feedback parameter is missing.
    static std::vector<int> BuildLayout(unsigned inPoints, const std::vector<int>& inIds,
                                        const std::vector<std::string>& inTitles);

    JoystickPath(const std::string& inName, unsigned inPoints, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const std::vector<int>& inLayout);
    ~JoystickPath() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void PointDragged(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inPosition,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(Envelopes::DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    virtual juce::Point<float> ConstrainPosition(juce::Point<float> inPosition) const;
    virtual int GetPointSize() const;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    void ResetPath();
    void GenerateRandomPath();
    void RemoveLastPoint();

    unsigned GetPointCount() const { return mPointCount; }
    unsigned GetLastActive() const { return mLastActive; }
    unsigned GetEditedPoint() const { return mEditedPoint; }
    Envelopes::DraggablePoint& GetPoint(unsigned inIndex) { return *mPoints[inIndex]; }
    // Where the feedback marker is drawn, or nothing when it is hidden.
    std::optional<juce::Point<float>> FeedbackMarkerCentre() const;

    unsigned mMinimumPoints = 1;
    juce::Colour mSegmentColour{0xFF358ABEu};

private:
    int BlockId(Block inBlock, unsigned inPoint) const { return mLayout[inBlock * mPointCount + inPoint]; }
    int SingleId(Single inSingle) const { return mLayout[kBlockCount * mPointCount + inSingle]; }
    float ValueOf(int inParamId);
    int DiscreteOf(int inParamId);
    // Writes a bound parameter; an unbound role writes nothing.
    void Write(int inParamId, float inValue, bool inNotify);
    float IndexValue(unsigned inIndex) const;
    void PlacePoint(unsigned inIndex, float inX, float inY);
    // The normalised position (y downwards) of a point centred at inCentre,
    // the inverse of PlacePoint; nothing when a side leaves the point no room.
    std::optional<juce::Point<float>> NormalisedAt(juce::Point<float> inCentre) const;
    void PlaceFromModel(unsigned inIndex);
    void ShowActivePoints();
    void RepaintWithEffects();
    juce::Point<float> PointCentre(unsigned inIndex) const;

    unsigned mPointCount;
    std::vector<int> mLayout;
    unsigned mLastActive = 0;
    unsigned mEditedPoint = 0;
    int mFeedbackNext = 0;
    float mFeedbackPosition = 0.0f;
    float mPointScale = 1.0f;
    std::vector<std::unique_ptr<Envelopes::DraggablePoint>> mPoints;
};

void RegisterJoystickPathWidget();

} // namespace Vorlake::JuceVorlakeLib
