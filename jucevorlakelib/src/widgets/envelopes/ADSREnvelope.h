// The envelope editor of up to five stages ("adsrenvelope"): delay, attack,
// decay, sustain and release as five draggable points and three curve handles
// over sixteen named parameter slots. Painted in software, or, with a
// feedback display, through the OpenGL curve tracer that also shows where a
// playing voice is.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/envelopes/BendableSegment.h"
#include "widgets/envelopes/DraggablePoint.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/envelopes/FunctionTracer.h"

#include <array>
#include <cfloat>
#include <memory>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}
namespace Envelopes
{

class ADSREnvelope : public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::ViewControlledWithParamList,
                     public DraggablePoint::Owner,
                     public BendableSegment::Owner,
                     public IMouseBoundsScrollComp
{
public:
    enum Slot
    {
        kAttack,
        kDecay,
        kSustain,
        kRelease,
        kDelay,
        kAttCurve,
        kDecCurve,
        kRelCurve,
        kPeak,
        kInitialPeak,
        kReleaseLevel,
        kFeedbackPhase,
        kFeedbackPosition,
        kEditedPoint,
        kAmplitudeStart,
        kFeedbackValue,
        kSlotCount
    };
    enum FeedbackType
    {
        kSmoothScanner,
        kHardScanner,
        kVerticalBar,
        kNoFeedback
    };

    struct Settings
    {
        int mIndex = -1;
        int mSustainStyle = 0;
        float mSustainSize = 0.0f;
        bool mUsingRates = false;
        bool mLinearTime = true;
        bool mShiftDrag = false;
        bool mDrawGlow = true;
        bool mFillBelow = true;
        bool mPrettyAlpha = false;
        bool mBipolar = false;
        float mLineThickness = 4.0f;
        float mPrettyAlphaAmount = 0.3f;
        juce::Colour mDefaultColour{0x4C6551D0u};
        juce::Colour mHighlightColour{0x0000A8FFu};
        float mFakeDecayCurve = 0.0f;
        float mFakeReleaseCurve = 0.0f;
        float mWidgetsScale = 1.0f;
        bool mCurveEdition = false;
        juce::Colour mGridColour{kUnsetColour};
        unsigned long long mHorizontalGrid = 1;
        unsigned long long mVerticalGrid = 1;
        juce::Colour mSegmentPointColour{kUnsetColour};
        juce::Colour mFeedbackColour{0xFFFFFFFFu};
        float mFeedbackWidth = -1.0f;
        float mFeedbackPointSize = 25.6f;
        float mPointSize = 64.0f;
        int mFeedbackType = kNoFeedback;
    };

    ADSREnvelope(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                 const DeclarativeUI::ParametersAttributes& inParams, bool inShiftDrag);
    ~ADSREnvelope() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void SetStatus(int inStatus);
    int GetStatus() const { return mStatus; }
    void EmitLastPointPosition();
    bool UpdateSlotValue(int inSlot);
    void PlaceForSlot(int inSlot, bool inThisSlotOnly);
    float GetSlotValue(int inSlot) const { return mSlotValues[static_cast<std::size_t>(inSlot)]; }
    DraggablePoint& GetPoint(int inIndex) { return *mPoints[static_cast<std::size_t>(inIndex)]; }
    BendableSegment* GetSegment(int inIndex) { return mSegments[static_cast<std::size_t>(inIndex)]; }
    const Settings& GetSettings() const { return mSettings; }
    float GetSustainWidth() const { return mSustainWidth; }
    // The vertices drawn through OpenGL (y upwards) and the feedback x.
    void BuildFeedbackPolyline(GLDraw::Polyline& outPoints, float& outFeedbackX) const;

    // The component's attributes and, under "adsrenvelope", the envelope's own.
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    bool hitTest(int inX, int inY) override;
    // The OpenGL frame holds the line colour: a change of the widget's or a
    // parent's enablement republishes it with the disabled colour or without.
    void enablementChanged() override;
    // Its colours too: a colour slot or attribute write, or the colour
    // refresh slot, republishes them so the next frame shows the new look.
    void OnDrawableChanged(IDrawable* inDrawable) override;
    void UpdateOnColorChanged() override;
    void UpdateViewFromModel(int inParamId) override;

    void PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    float GetOwnerValue() override;

    int GetPointY(int inPointIndex) override;
    void SendCurve(int inSegment) override;
    void CurveChanged(int inSegment) override;
    void PlaceSegment(int inSegment) override;
    void SegmentDoubleClicked(int, bool) override {}
    float GetMaxCurve() override;
    void SegmentDragged(BendableSegment& inSegment, int inIndex, juce::Point<int> inPosition,
                        const juce::MouseEvent& inEvent) override;
    void SegmentPressed(BendableSegment& inSegment, int inIndex, juce::Point<int> inPosition,
                        const juce::MouseEvent& inEvent) override;
    juce::Component* GetPointComponent(int inIndex) override;

protected:
    bool CreateSlot(const std::string& inName) override;

private:
    // What the OpenGL frame draws: copied from the message thread under the
    // lock, so the render thread never reads the widget's live fields.
    struct GLFrame
    {
        GLDraw::Polyline mPoints;
        float mFeedbackX = 0.0f;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mRenderScale = 1.0f;
        juce::Colour mBackground;
        juce::Colour mLine;
        juce::Colour mGrid;
        TracerUniforms mUniforms;
        unsigned long long mHorizontalGrid = 1;
        unsigned long long mVerticalGrid = 1;
        bool mValid = false;
    };

    int SlotId(int inSlot) const { return mParameterIds[static_cast<std::size_t>(inSlot)]; }
    bool IsBound(int inSlot) const { return SlotId(inSlot) != -1; }
    float NormalisedOf(int inSlot);
    // The slot's value mapping (plain 0..1 when the parameter has none).
    const MappingTools::ParamMapping& MappingOf(int inSlot);
    // A fraction of a stage's room as the time parameter's normalised value.
    float TimeToNormalised(int inSlot, float inFraction);
    float CurveOfStage(int inStage) const;
    // The widget or its parent is disabled and a disabled colour is set.
    bool DrawsDisabled() const;
    juce::Colour CurveColour() const;
    juce::Point<float> Centre(int inPoint) const;
    float StageRoom() const;
    float Quarter() const { return mHasDelay ? 0.25f : 1.0f / 3.0f; }
    // Writes a bound slot's parameter and, unless told otherwise, announces
    // it with "ParameterValueChangedWithParamId".
    void WriteSlot(int inSlot, float inValue, bool inNotify, bool inAnnounce = true);
    void PublishFrame();
    juce::Path BuildPath(float* outFeedbackX) const;

    Settings mSettings;
    int mStatus = 3;
    int mReferenceHeight = 1;
    float mPressAnchorX = 0.0f;
    std::array<float, kSlotCount> mSlotValues{};
    std::array<std::unique_ptr<DraggablePoint>, 5> mPoints;
    // Owned by the named-child list (deleted with the envelope); null when
    // that stage has no curve handle.
    std::array<BendableSegment*, 3> mSegments{};
    bool mHasDelay = false;
    bool mHasStartLevel = false;
    float mSustainWidth = 0.0f;
    DeclarativeUI::SignalOf<void(double)> mLastPointPosition;

    std::mutex mFrameLock;
    GLFrame mFrame;
    TracerClock mClock;
};

void RegisterADSRWidget();

} // namespace Envelopes
} // namespace Vorlake::JuceVorlakeLib
