// The OpenGL display of one LFO: one period of its waveform, morphed between
// the waveforms of a list, shifted by the phase, warped by the symmetry and
// smoothed, with the live position of the running LFO and an optional fade-in
// ramp. Vertical drags edit the shape, horizontal drags the symmetry.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "graphics/GLDraw.h"
#include "widgets/envelopes/FunctionTracer.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
struct SShared;
} // namespace DeclarativeUI

class LfoShapeScreen : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    enum Role
    {
        kShape = 0,
        kSymmetry,
        kShapeEdit,
        kSymmetryEdit,
        kUnipolar,
        kPhase,
        kSetting,
        kSmooth,
        kKeyTrack,
        kFade,
        kPhaseFeedback,
        kValueFeedback,
        kRoleCount
    };
    enum Waveform
    {
        kSine = 0,
        kTriangle,
        kSquare,
        kSampleAndHold,
        kSaw,
        kRamp,
        kWaveformCount
    };
    enum FeedbackType
    {
        kSmoothScanner = 0,
        kHardScanner,
        kVerticalBar,
        kPoint
    };
    static constexpr float kDragStep = 1.0f / 600.0f;
    static constexpr int kDeadZone = 15;

    // Throws "[LfoShapeScreen] Too many parameters." for more than 12 ids.
    LfoShapeScreen(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                   const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles);
    ~LfoShapeScreen() override;

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    static const std::array<const char*, kRoleCount>& RoleNames();
    static const std::array<const char*, kWaveformCount>& WaveformNames();

    void ReadSpecificAttributes(const XmlNode& inNode, const XmlNode* inStyleNode,
                                DeclarativeUI::SShared& ioShared) override;
    void UpdateViewFromModel(int inParamId) override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void RenderOpenGLContent() override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // Recomputes the displayed curve and its polyline from the tables.
    void ComputeCurve();

    int GetRoleId(int inRole) const { return mRoleIds[static_cast<std::size_t>(inRole)]; }
    const std::vector<int>& GetWaveforms() const { return mWaveforms; }
    const std::vector<float>& GetCurve() const { return mCurve; }
    const std::vector<float>& GetTable(int inWaveform) const { return mTables[static_cast<std::size_t>(inWaveform)]; }
    const GLDraw::Polyline& GetPoints() const { return mPoints; }
    int GetPointCount() const { return mPointCount; }
    bool IsCurveDirty() const { return mCurveDirty; }
    bool IsFadeCurveShown() const { return mFadeCurveShown; }
    float GetShapePosition() const { return mShapePosition; }
    float GetSampleAndHoldWeight() const { return mSampleAndHoldWeight; }
    float GetSmooth() const { return mSettingValues[0]; }
    float GetFade() const { return mSettingValues[2]; }
    int GetFeedbackType() const { return mFeedbackType; }
    // The feedback point's radius as a share of the height.
    float GetFeedbackPointFactor() const { return mFeedbackPointFactor; }
    bool IsUnipolar() const { return mUnipolar; }
    float GetMargin() const { return mMargin; }
    float GetUsableHeight() const { return mUsableHeight; }
    // The phase alignment offset in samples of a crossfade from a to b at e.
    static float AlignmentOffset(int inA, int inB, float inFraction, float inLength);

private:
    bool HasRole(int inRole) const { return GetRoleId(inRole) != -1; }
    float RoleValue(int inRole) { return GetParameterController(GetRoleId(inRole)).GetNormalizedValue(); }
    float SmoothTimeFor(float inValue);
    // ComputeCurve with the table lock already held.
    void ComputeCurveLocked();

    std::array<int, kRoleCount> mRoleIds{};
    std::string mName;
    float mShapePosition = 0.0f;
    float mSymmetry = 0.5f;
    bool mUnipolar = false;
    std::vector<int> mWaveforms;
    float mSampleAndHoldWeight = 0.0f;
    float mPhaseFeedback = 0.0f;
    float mValueFeedback = 0.0f;
    float mPhase = 0.0f;
    int mSetting = 0;
    // Smooth, key track and fade as the "Setting" selection shows them.
    std::array<float, 3> mSettingValues{};
    bool mFadeCurveShown = false;
    juce::Colour mFadeColour{};
    std::array<std::vector<float>, kWaveformCount> mTables;
    std::vector<float> mCurve;
    bool mDrawAlpha = true;
    bool mDrawGlow = true;
    bool mDrawSampleAndHold = true;
    float mMargin = 0.0f;
    float mUsableHeight = 1.0f;
    float mLineThickness = 1.0f;
    GLDraw::Polyline mPoints;
    int mPointCount = 0;
    Envelopes::TracerClock mClock;
    float mFeedbackWidth = -1.0f;
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    bool mHasFeedbackColour = false;
    float mFeedbackPointFactor = 0.05f;
    int mFeedbackType = kPoint;
    bool mCurveDirty = false;
    juce::Point<int> mLastMouse;
    bool mHorizontalDrag = false;
    bool mVerticalDrag = false;
    // Layout (message thread) and frames (OpenGL thread) both touch the tables.
    std::mutex mTableLock;
};

} // namespace Vorlake::JuceVorlakeLib
