// A decorative component whose outline is a polygon or a polyline given as
// points in the XML, scaled with the component: a closed shape is filled
// and bordered inside its outline, an open one stroked with an end cap.
// Corners are rounded by the generic rounding or, on rectilinear outlines,
// by cubic curves.
#pragma once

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

class CustomShapedComponent : public DeclarativeUI::SmartComponent
{
public:
    enum EndCap
    {
        kButt = 0,
        kSquare = 1,
        kRounded = 2
    };
    struct Corner
    {
        juce::Point<float> mStart, mControl1, mControl2, mEnd;
    };

    CustomShapedComponent(const std::string& inName, std::vector<juce::Point<float>> inPoints, bool inClosed);
    ~CustomShapedComponent() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void ReadAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    DrawableShape GetShape() const override;
    juce::Path GetEffectShape(bool inInner) const override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    static Corner ComputeCubicCorner(juce::Point<float> inPoint, juce::Point<float> inPrevious,
                                     juce::Point<float> inNext, float inRadius);
    const juce::Path& GetScaledPath() const { return mScaledPath; }
    const juce::Path& GetUnitPath() const { return mUnitPath; }
    int GetEndCap() const { return mEndCap; }

private:
    juce::PathStrokeType Stroke(float inWidth) const;

    std::vector<juce::Point<float>> mPoints;
    juce::Path mUnitPath;
    juce::Path mScaledPath;
    bool mClosed = true;
    bool mCubicCorners = false;
    int mEndCap = kButt;
};

} // namespace Vorlake::JuceVorlakeLib
