// The soft glow of the filter response screens: the curve is rendered into an
// off-screen buffer, blurred vertically into a second one, then blurred
// horizontally while it is drawn, brightened by a glow factor.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "widgets/spectrum/LogFrequencyAxis.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
struct BlurGlowEffect
{
    BlurGlowEffect() = default;
    BlurGlowEffect(const BlurGlowEffect&) = delete;
    BlurGlowEffect& operator=(const BlurGlowEffect&) = delete;
    ~BlurGlowEffect() { ReleaseTargets(); }

    void ReleaseTargets();

    float sigma = 0.0f;
    float glowMultiplier = 1.0f;
    GLDraw::FrameTarget firstTarget;
    GLDraw::FrameTarget secondTarget;
    juce::Rectangle<float> lastBounds;
};

// The drag rule of the response screens: nothing until the pointer leaves a
// 15-pixel dead zone round the press, then one axis at a time, kept with a
// hysteresis of 1 to 2 pixels; each move reports its axis and its delta
// (rightwards, or upwards) since the previous one.
struct ScreenDrag
{
    static constexpr int kDeadZone = 15;
    void Start(juce::Point<int> inAt) { mAnchor = inAt; }
    // False while inside the dead zone.
    bool Move(juce::Point<int> inAt, bool& outHorizontal, int& outDelta);
    void End() { mHorizontal = mVertical = false; }
    // Moves and writes the axis's parameter (-1: none) by 1/750 per pixel,
    // clamped to 0..1, with notification.
    void Edit(DeclarativeUI::IViewControlled& ioView, juce::Point<int> inAt, int inHorizontalId, int inVerticalId);

    juce::Point<int> mAnchor;
    bool mHorizontal = false;
    bool mVertical = false;
};

// The base of the filter response screens: an OpenGL-drawn curve of a
// filter's response over a logarithmic frequency axis (two grid points per
// pixel) and a dB (or phase) axis, with an optional fill, glow and edge
// shadows. Horizontal drags edit the cutoff and vertical drags the
// resonance, past a 15-pixel dead zone. Derived screens give the response.
class IFilterScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::ViewControlledWithParamList
{
public:
    enum Role
    {
        kCutoff = 0,
        kCutoffCont = 1,
        kResonance = 2,
        kResonanceCont = 3
    };
    static constexpr float kDragStep = 0.0013333333f;

    // inRoles are the derived screen's roles; the four base roles go first.
    IFilterScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                  const std::vector<std::string>& inRoles, const DeclarativeUI::ParametersAttributes& inRecord);
    ~IFilterScreen() override;

    // The response for each grid frequency: dB, or radians in phase mode.
    virtual void ComputeResponse(const std::vector<float>& inFrequencies, std::vector<float>& outValues) = 0;
    // A change of a parameter that is not a base role; set ioChanged when the
    // curve must be rebuilt.
    virtual void OnScreenParamChanged(int inParamId, bool& ioChanged) = 0;
    virtual int GetHorizontalDragParamId() { return GetParamIdFromIdx(kCutoffCont); }
    virtual int GetVerticalDragParamId() { return GetParamIdFromIdx(kResonanceCont); }

    void ReadFilterScreenAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // A linear dB axis over [min, max]; refused unless min < max, and the
    // default pair (-80, 60) is ignored.
    void SetDbRange(float inMinimum, float inMaximum);
    void RebuildCurve();

    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    void PropagateToChildrenB() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    const std::vector<float>& GetFrequencyGrid() const { return mGrid; }
    // The grid points as drawn: x in half pixels, y from the bottom edge.
    const GLDraw::Polyline& GetCurvePoints() const { return mPoints; }
    float GetCutoff() const { return mCutoff; }
    float GetResonance() const { return mResonance; }
    bool IsCurveDirty() const { return mCurveDirty; }
    // Whether the last response computed is a phase (radians) rather than dB.
    bool IsPhaseMode() const { return mPhaseMode; }
    const MappingTools::ParamMapping& GetDbMapping() const { return mDbMapping; }

    // Paints the callback's content blurred and glowing at the bounds; without a
    // render context only the callback is released.
    static void ApplyBlurGlow(BlurGlowEffect& ioEffect, RenderContext* inContext, juce::Rectangle<float> inBounds,
                              GLDraw::DrawCallback inDraw);
    // Logs every pending OpenGL error; returns how many there were.
    static int CheckGLError(const char* inFile = __builtin_FILE(), int inLine = __builtin_LINE());
    static const char* GLErrorName(unsigned inCode);

protected:
    int Role(int inRole) const { return GetParamIdFromIdx(inRole); }
    // The screen reads a parameter through its own copy of the parameter's
    // mapping, and the copy always scales to the parameter's range, also for
    // a curve that yields plain values by itself (a ratio, a frequency).
    // (A copy of a mapping takes the flag from its curve again, so the flag is
    // cleared on the copy in place.)
    static void AssignScaledToRange(MappingTools::ParamMapping& outCopy, const MappingTools::ParamMapping& inSource)
    {
        outCopy = inSource;
        outCopy.mIsAbsolute = false;
    }

    bool mCurveDirty = false;
    std::vector<float> mGrid;
    float mCutoff = 1.0f;
    MappingTools::ParamMapping mCutoffMapping;
    float mResonance = 1.0f;
    MappingTools::ParamMapping mResonanceMapping;
    GLDraw::Polyline mPoints;
    std::vector<float> mCurveStrip;
    std::vector<float> mGlowStrip;
    std::vector<float> mFillPolygon;
    juce::Colour mAlphaColour{0x00FFFFFFu};
    MappingTools::ParamMapping mDbMapping{-80.0f, 60.0f, 1, 0.0f};
    MappingTools::ParamMapping mPhaseMapping{-3.2986722f, 3.2986722f, 1, 0.0f};
    bool mAdaptiveYAxis = false;
    float mBaseTop = 60.0f;
    bool mRangeDirty = true;
    bool mPhaseMode = false;
    LogFrequencyAxis mAxis{20.0f, 20000.0f};
    ScreenDrag mDrag;
    bool mDrawShadows = false;
    bool mDrawGlow = false;
    float mLineThickness = 4.0f;
    float mPrettyAlpha = 0.4f;
    BlurGlowEffect mGlow;
};
} // namespace Vorlake::JuceVorlakeLib
