// Two OpenGL displays of one envelope shape chosen from a fixed family: the
// grain window of a granular voice (nine shapes) and the step shape of a
// trance gate (five shapes). The shape is drawn across the widget as a thick
// outline over a fill that fades downwards, recomputed only when the shape,
// its parameter or the size changes; a vertical drag edits the parameter.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/GLDraw.h"

#include "basictools/XmlTools.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

namespace ShapeFormulas
{
// The grain window at position d (0..1 across the range) for parameter p.
float Grain(int inShape, float inParam, float inD);
// The trance-gate step at position d; shape 4 (a pulse) is measured on the
// pixel column inColumn against the drawn width inWidth.
float TranceGate(int inShape, float inParam, float inD, float inColumn, float inWidth);
} // namespace ShapeFormulas

// What the two screens share: roles, layout, shape points, drawing, drag.
class EnvelopeShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Role
    {
        kEnvType = 0,
        kEnvParam,
        kEnvParamCont
    };
    static constexpr float kDragStep = 1.0f / 600.0f;

    EnvelopeShapeScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                        const DeclarativeUI::ParametersAttributes& inRecord, std::vector<int> inShapeOrder);
    ~EnvelopeShapeScreen() override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void RenderOpenGLContent() override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    // Rebuilds the outline and the fill from the current shape (the frame
    // does it when dirty; tests call it directly).
    void ComputeShape();

    int GetShapeIndex() const { return mShape; }
    float GetParam() const { return mParam; }
    bool IsDirty() const { return mDirty; }
    float GetYOffset() const { return mYOffset; }
    float GetYRange() const { return mYRange; }
    float GetXStart() const { return mXStart; }
    float GetXWidth() const { return mXWidth; }
    const GLDraw::Polyline& GetPoints() const { return mPoints; }
    const std::vector<int>& GetShapeOrder() const { return mShapeOrder; }

protected:
    // The shape value at d; inColumn is the pixel column the value is for.
    virtual float ShapeValue(float inD, float inColumn) const = 0;
    // Sets the vertical margins for height inHeight.
    virtual void UpdateMargins(float inHeight) = 0;
    virtual juce::uint8 FillAlpha() const = 0;

    float mParam = 0.0f;
    int mShape = 0;
    float mYOffset = 0.0f;
    float mYRange = 0.0f;

private:
    std::vector<int> mShapeOrder;
    float mXStart = 0.0f;
    float mXWidth = 0.0f;
    GLDraw::Polyline mPoints;
    std::vector<float> mOutline;
    std::vector<float> mFill;
    std::atomic<bool> mDirty{false};
    juce::Point<int> mLastMouse;
    // The message thread writes the margins and the shape, the OpenGL thread
    // reads them while it rebuilds and draws.
    std::mutex mShapeLock;
};

class GrainShapeScreen : public EnvelopeShapeScreen
{
public:
    static constexpr int kShapeCount = 9;
    GrainShapeScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                     const DeclarativeUI::ParametersAttributes& inRecord, std::vector<int> inShapeOrder);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

protected:
    float ShapeValue(float inD, float inColumn) const override;
    void UpdateMargins(float inHeight) override;
    juce::uint8 FillAlpha() const override { return 76; }
};

class TranceGateShapeScreen : public EnvelopeShapeScreen
{
public:
    static constexpr int kShapeCount = 5;
    TranceGateShapeScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                          const DeclarativeUI::ParametersAttributes& inRecord, std::vector<int> inShapeOrder);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    float mMarginFactor = 0.1f;

protected:
    float ShapeValue(float inD, float inColumn) const override;
    void UpdateMargins(float inHeight) override;
    juce::uint8 FillAlpha() const override { return 50; }
};

void RegisterShapeScreenWidgets();

} // namespace Vorlake::JuceVorlakeLib
