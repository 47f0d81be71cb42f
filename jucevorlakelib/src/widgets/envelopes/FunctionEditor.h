// The function editor: breakpoints joined by bendable segments over a grid,
// optionally periodic, with a sustain point or a loop between two pins, step
// drawing, a lasso selection, bulk edits from popup menus and an animated
// feedback position. The curve is drawn through the OpenGL curve tracer; the
// points and segment handles live in a container drawn through its own OpenGL
// texture, composited over the curve. The concrete editor (ParamDataFunctionEditor, "functioneditor") keeps the
// function in a data parameter.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/envelopes/FunctionPoints.h"
#include "widgets/envelopes/FunctionTracer.h"
#include "widgets/envelopes/LooperPin.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
class CopyBlockComponent;
class MiniFileBrowser;
namespace DeclarativeUI
{
class UIBuilder;
}
namespace Envelopes
{

struct FunctionEditorAttributes : LooperPinAttributes
{
    bool mEdgeContinuity = true;
    float mResetValue = 0.0f;
    juce::Colour mPointColour{0xFFFFFFFFu};
    juce::Colour mUnselectedFillColour{0xFFFFFFFFu};
    juce::Colour mSelectedFillColour{0xFFFFFFFFu};
    juce::Colour mSpecificColour{0xFF7FFF00u};
    juce::Colour mCurveColour{0xFFFF0000u};
    juce::Colour mGridColour{0xFFD3D3D3u};
    int mPointSize = 40;
    float mPointBorderSize = 2.0f;
    bool mCircleAround = true;
    int mSegmentHandleSize = 30;
    unsigned mPointsLimit = 32;
    float mMaxTension = 1000.0f;
    bool mStereoFeedback = false;
    juce::Colour mFeedbackColour{0xFFFFFFFFu};
    float mFeedbackWidth = -1.0f;
    bool mMidiCurve = false;
    int mFeedbackType = 0; // 0 smooth, 1 hard, 2 vertical bar, 3 point
    int mFeedbackPointSize = 35;
    bool mIsSamplePath = false;

    void GetFunctionEditorAttribute(const AttributeReader& inReader);
};

class FunctionEditor : public DeclarativeUI::SmartComponent,
                       public FunctionEditorAttributes,
                       public DeclarativeUI::ViewControlledWithParamList,
                       public DraggablePoint::Owner,
                       public BendableSegment::Owner,
                       public LooperPin::Owner,
                       public ScreenProperty
{
public:
    enum Entry
    {
        kHorizontalGrid,
        kVerticalGrid,
        kSnapToGrid,
        kSustainPoint,
        kLoopStartPoint,
        kTensionMode,
        kFeedbackPhase,
        kFeedbackNextSegment,
        kFeedbackPhaseAdditional,
        kFeedbackNextSegmentAdditional,
        kBipolar,
        kDrawMode,
        kCurrentPresetPath,
        kFunctionData,
        kEntryCount
    };

    // Chooses an item of a popup menu (0: none); tests replace it.
    using MenuChooser = std::function<int(const juce::PopupMenu& inMenu)>;
    static void SetMenuChooser(MenuChooser inChooser);

    FunctionEditor(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                   DeclarativeUI::IViewControllerGenerator* inGenerator);
    ~FunctionEditor() override;

    virtual void OnFunctionChanged() = 0;

    void Clear(bool inAddDefaultPoints);
    void AddPointAt(int inX, int inY, bool inNoSnap);
    void DeletePoint(int inIndex);
    void DeleteSelectedPoints();
    void DeselectAll();
    void RecolourPoints();
    void SetLoopEnd(unsigned inIndex);
    void SetLoopStart(unsigned inIndex);
    void ReadLoopParameter(int inEntry);
    void SetFunctionMode(int inMode);
    void DoubleCurve();
    void ShiftFunction(int inDirection);
    void MirrorVertical();
    void DrawAt(const juce::MouseEvent& inEvent);
    bool GetFeedbackPointBounds(bool inAdditional, juce::Rectangle<float>& outBounds) const;

    FunctionPoints& GetModel() { return mModel; }
    const std::vector<DraggablePoint*>& GetSelectedPoints() const { return mSelectedPoints; }
    unsigned GetLoopEnd() const { return mLoopEnd; }
    unsigned GetLoopStart() const { return mLoopStart; }
    int GetFunctionMode() const { return mFunctionMode; }
    unsigned GetHorizontalGrid() const { return mHorizontalGrid; }
    juce::Rectangle<int> GetLasso() const { return mLasso; }
    OpenGLRenderedSmartComponent& GetPointsContainer() { return *mContainer; }
    // The vertices the OpenGL frame draws (y upwards).
    GLDraw::Polyline GetPublishedCurve();

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void NotifyShownChanged(bool inShown) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void paintOverChildren(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;

    void PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointMouseEnter(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    void PointMouseExit(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;

    int GetPointY(int inPointIndex) override;
    void SendCurve(int) override {}
    void CurveChanged(int inSegment) override;
    void PlaceSegment(int inSegment) override;
    void SegmentDoubleClicked(int, bool) override {}
    float GetMaxCurve() override { return mMaxTension; }
    void SegmentDragged(BendableSegment& inSegment, int inIndex, juce::Point<int> inPosition,
                        const juce::MouseEvent& inEvent) override;
    void SegmentPressed(BendableSegment& inSegment, int inIndex, juce::Point<int> inPosition,
                        const juce::MouseEvent& inEvent) override;

    void PinPressed(int inPin) override;
    void PinReleased(int inPin) override;
    void PinDragged(int inPin, juce::Point<int> inCorner) override;

protected:
    bool CreateSlot(const std::string& inName) override;
    bool CreateSignal(const std::string& inName) override;
    int EntryId(int inEntry) const { return mParameterIds[static_cast<std::size_t>(inEntry)]; }
    bool IsBound(int inEntry) const { return EntryId(inEntry) != -1; }
    // With inPointColour the new points take the point colour; without, they
    // keep theirs until the loop roles recolour them.
    void AddComponents(const std::vector<FunctionPoints::Pair>& inPairs, bool inPointColour);
    void RemoveComponents(int inIndex);
    void MarkCurveDirty();
    // A new frame with the current uniforms over the curve already built.
    void RequestFrame();
    void MovePins();
    void MoveStartPin();
    void MoveEndPin();
    int IndexOf(const DraggablePoint& inPoint) const;
    juce::Colour RoleColour(int inIndex) const;
    void ShowBackgroundMenu();
    void ShowPointMenu(int inIndex, DraggablePoint& inPoint);

    bool mBatch = false;
    FunctionPoints mModel;
    bool mUpdating = false;
    int mDrawMode = 0;
    int mLastDrawnStep = 0;
    bool mLastDrawnStepValid = false;
    std::vector<std::uint8_t> mHorizontalChoices;
    std::vector<std::uint8_t> mVerticalChoices;
    std::unique_ptr<OpenGLRenderedSmartComponent> mContainer;
    bool mBipolar = false;
    bool mJustDeselected = false;
    DraggablePoint* mCurrentPoint = nullptr;
    juce::Colour mLoopEndColour;
    juce::Colour mLoopStartColour;
    std::vector<DraggablePoint*> mSelectedPoints;
    std::vector<BendableSegment*> mSelectedSegments;
    juce::Rectangle<int> mLasso;
    bool mPropagating = false;
    unsigned mHorizontalGrid = 16;
    unsigned mVerticalGrid = 1;
    float mFeedbackPhase = 0.0f;
    float mFeedbackPhaseAdditional = 0.0f;
    int mFeedbackNext = 0;
    int mFeedbackNextAdditional = 0;
    int mFunctionMode = 0;
    unsigned mLoopEnd = 0;
    unsigned mLoopStart = 0;
    bool mBusy = false;
    std::unique_ptr<LooperPin> mStartPin;
    std::unique_ptr<LooperPin> mEndPin;
    // The copy block and the file browser among the children, found once
    // they are loaded. Held weakly: a child removed later (a rebuilt page)
    // would otherwise leave the menu calling into a freed component.
    juce::Component::SafePointer<CopyBlockComponent> mCopyBlock;
    juce::Component::SafePointer<MiniFileBrowser> mFileBrowser;
    int mActivePin = -1;
    std::string mRootFolder;
    juce::MouseCursor mDrawCursor;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mFunctionReset;

private:
    // What the render pass draws: built on the message thread whenever the
    // curve is dirty and copied under the lock by the render thread, which
    // never reads the model or the components while they are being edited.
    struct GLFrame
    {
        GLDraw::Polyline mPoints;
        TracerUniforms mUniforms;
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        float mScale = 1.0f;
        juce::Rectangle<int> mLasso;
        std::vector<juce::Point<float>> mDots;
        juce::Colour mDotColour;
        float mDotRadius = 0.0f;
    };
    void PublishFrame(bool inRebuildCurve);

    std::mutex mFrameLock;
    GLFrame mFrame;
    TracerClock mClock;
};

class ParamDataFunctionEditor : public FunctionEditor
{
public:
    static constexpr int kMaxRecords = 72;

    ParamDataFunctionEditor(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                            DeclarativeUI::IViewControllerGenerator* inGenerator);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void UpdateAfterChildrenLoading() override;
    void OnFunctionChanged() override;
    void UpdateViewFromModel(int inParamId) override;

private:
    struct Block
    {
        std::uint32_t mCount = 0;
        FunctionRecord mRecords[kMaxRecords];
    };
    static_assert(sizeof(Block) == 868);
    Block mBlock;
};

void RegisterFunctionEditorWidget();

} // namespace Envelopes
} // namespace Vorlake::JuceVorlakeLib
