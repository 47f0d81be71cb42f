// The base of every composed slider: a widget bound to one or more parameters
// that owns the whole mouse interaction (drag coarse and fine, wrap or clamp,
// unbounded drag, wheel, double-click reset, automatic return to the default,
// hover animation), snaps to the display precision and sets the parameters.
// It draws nothing: views derived from it draw, and the feature mix-ins of a
// composed slider change its decisions through the hooks below.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/sliders/PotardMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class ISlider;

// The common options of every slider, read once from the slider's node.
struct ISliderAttribute
{
    enum DragReleasePos
    {
        kReleaseClick = 0,
        kReleaseMiddle = 1,
        kReleaseValue = 2,
        kReleaseClipToBounds = 3,
    };
    enum SnapMode
    {
        kSnapAll = 0,
        kSnapNone = 1,
        kSnapMain = 2,
        kSnapFeatures = 3,
    };

    int mOrientation = 0;
    PotardMapper mCustomMapping;
    int mMappingPrecision = -1;
    int mMappingPrecisionFineTune = -1;
    int mAutomaticResetMs = -1;
    int mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mHasCustomMapping = false;
    bool mHasCustomPrecision = false;
    bool mFineTune = true;
    float mSensitivity = 0.004f;
    float mFineSensitivity = 0.00025f;
    bool mDiscreteAutoSensitivity = true;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    int mWheelNbItemsOffset = 1;
    bool mDiscreteWheel = false;
    float mDiscreteWheelStepMapped = 0.1f;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mSliderTooltip = true;
    std::optional<float> mCustomResetValue;
    std::string mTooltipTemplate;
    int mDragReleasePos = kReleaseClick;
    int mSnapToPrecision = kSnapAll;
};

// A mix-in's proposal for a dragged value; -1 means "not handled".
struct SliderNewValue
{
    float mValue = -1.0f;
    bool mRestartDrag = false;
};

// A value with a range and the opacities at the range's two ends.
struct SliderValueRange
{
    float mFrom = 0.0f;
    float mTo = 0.0f;
    float mValue = 0.0f;
    float mFromOpacity = 1.0f;
    float mToOpacity = 1.0f;
};

// One line of a slider's tooltip: the parameter tooltip's own line, which the
// slider, its view and its features fill and edit.
using DeclarativeUI::ParamTooltipInfo;

// Flags of DrawHighlightedRegion.
struct HighlightFlags
{
    bool mEdgeTicks = false;
    bool mGlow = false;
};

// The base of every feature mix-in; it reaches its slider only through
// GetSlider, which the composer provides. Mix-ins are destroyed only as part
// of their composed slider.
class SliderFeature
{
public:
    virtual ISlider& GetSlider() = 0;
    virtual const ISlider& GetSlider() const = 0;
    // The anchor of the tooltip; (INT_MAX, INT_MAX) gives no position.
    virtual juce::Point<int> GetTooltipPosition() const { return {INT_MAX, INT_MAX}; }

protected:
    SliderFeature() = default;
    SliderFeature(const SliderFeature&) = default;
    SliderFeature& operator=(const SliderFeature&) = default;
    ~SliderFeature() = default;
};

class ISlider : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public ISliderAttribute
{
public:
    // Mouse event kinds handed to OnMouseEvent.
    enum MouseKind
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseDrag = 2,
        kMouseDoubleClick = 3,
        kMouseWheelDrag = 4,
        kMouseEnterExit = 5,
        kMouseMove = 6,
    };
    static constexpr float kNoSensitivity = 1000.0f;

    ISlider(const std::string& inName, const ISliderAttribute& inAttributes,
            DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds);
    ~ISlider() override;

    // -- Toolkit -------------------------------------------------------------------
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    // The arrow keys step a focused slider: one item of a list, a hundredth
    // of a continuous range (Up and Right raise it).
    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& /*ioGraphics*/) override {}
    bool IsHovered() const override;
    // A release has started the automatic reset and it has not finished.
    bool IsResetPending() const { return mResetTimer.isTimerRunning(); }

    // -- Views ---------------------------------------------------------------------
    virtual void SetCurrentParamIndex(int inIndex);
    virtual bool IsBipolar() const { return false; }
    virtual juce::Rectangle<float> GetMarkerBounds(float inValue, float inSize) const;
    virtual void DrawSpan(juce::Graphics& /*ioGraphics*/, float /*inFrom*/, float /*inAmount*/, juce::Colour /*inBase*/,
                          juce::Colour /*inOverlay*/, bool /*inBothSides*/)
    {
    }
    virtual void DrawHighlightedRegion(juce::Graphics& /*ioGraphics*/, float /*inFrom*/, float /*inTo*/,
                                       juce::Colour /*inBase*/, juce::Colour /*inOverlay*/, HighlightFlags /*inFlags*/)
    {
    }
    virtual void DrawValueMarker(juce::Graphics& /*ioGraphics*/, float /*inValue*/, juce::Colour /*inBase*/,
                                 juce::Colour /*inOverlay*/, int /*inParamId*/)
    {
    }
    virtual void RepaintValueRange(float /*inFrom*/, float /*inTo*/) { repaint(); }
    virtual void RepaintValueWithRange(const SliderValueRange& /*inOld*/, const SliderValueRange& /*inNew*/)
    {
        repaint();
    }
    virtual void DrawValueWithRange(juce::Graphics& ioGraphics, const SliderValueRange& inRange, juce::Colour inBase,
                                    juce::Colour inOverlay, int inParamId)
    {
        DrawValueMarker(ioGraphics, inRange.mValue, inBase, inOverlay, inParamId);
    }
    virtual void SetViewAttributes(const XmlNode& /*inNode*/, DeclarativeUI::SShared& /*ioShared*/) {}

    // -- Decisions asked of the composed parts --------------------------------------
    virtual bool OnMouseEvent(int /*inKind*/, const juce::MouseEvent& /*inEvent*/, int& /*ioParamId*/) { return false; }
    virtual bool OnMouseWheel(const juce::MouseEvent& /*inEvent*/, const juce::MouseWheelDetails& /*inWheel*/,
                              int& /*ioParamId*/)
    {
        return false;
    }
    virtual bool FeaturesHandleMouse() const { return true; }
    // A release the features do not see (the slider was disabled during the
    // press): each closes the edit gesture its press opened.
    virtual void EndFeatureGestures() {}
    virtual float GetDragSensitivity(const juce::MouseEvent& /*inEvent*/, int /*inParamId*/) { return kNoSensitivity; }
    virtual SliderNewValue ComputeNewValue(float inValue, float inDelta, int /*inParamId*/)
    {
        return {inValue + inDelta, false};
    }
    // The only path by which the slider changes a parameter.
    virtual float SnapToPrecision(float inValue, int inParamId, const PotardMapper& inMapper, bool inFine);
    virtual std::string_view GetViewName() const { return "slider"; }
    virtual std::string_view GetTypeName() const { return {}; }

    // -- Parameter binding ------------------------------------------------------------
    void UpdateViewFromModel(int inParamId) override;
    void OnParameterMappingChanged(int inIndex, int inParamId) override;
    // Stores the second value the binding reports, whatever the parameter;
    // the ghost feature draws it (negative: none).
    void SetGhostValue(int /*inParamId*/, float inValue) override { mGhostValue = inValue; }
    virtual std::string GetValueText(int inParamId);
    // The tooltip's lines: the binding's line of the controlled parameter,
    // then what the view and the features add or change (the composer's).
    virtual void GetTooltipEntries(std::vector<ParamTooltipInfo>& ioEntries);
    // What the parameter tooltip shows of the slider: its tooltip lines.
    void GetParamsInfo(std::vector<ParamTooltipInfo>& ioList) override;
    // The same lines, each with its parameter's description as value text.
    void GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList) override;

    // -- Options ------------------------------------------------------------------------
    static void GetSliderAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared,
                                   ISliderAttribute& outOptions);
    static int ReadMouseModifiers(std::string_view inName, const XmlNode* inNode, const XmlNode* inStyleNode,
                                  int inDefault, DeclarativeUI::SShared& ioShared);
    static int ParseMouseModifiers(const std::string& inText);
    // A release of a press during which the mouse never left the pixel it was
    // pressed on, however long the press was held: a drag that comes back to
    // that pixel is no click. The toolkit's own drag flag is no such test: it
    // stays clear over a few pixels of movement and is set for any press held
    // over 300 ms.
    bool IsStillClick(const juce::MouseEvent& inEvent) const
    {
        return !mMovedSincePress && inEvent.position == inEvent.mouseDownPosition;
    }
    // While a learn press or its release is shown to the features: their
    // writes are held back, and so is any state that would show one.
    bool IsLearnProbe() const { return mLearnProbe; }
    const DeclarativeUI::AttributesTable& GetAttributes() const override;

    // -- Services for views and mix-ins ---------------------------------------------------
    float MouseDrag(const juce::MouseEvent& inEvent, int inParamId, float inValue, float inSensitivity, bool inApply,
                    bool inRestart);
    void SetViewValue(float inValue, int inParamId);
    float SnapMainValue(float inValue);
    float GetEffectiveSensitivity(const juce::MouseEvent& inEvent, int inParamId);
    std::string GetDisplayText(int inParamId, bool inFromParameter, bool inWithUnit, int inDecimals);
    float GetPlainValue(int inParamId);
    // Starts a drag of a parameter from a value, as a mouse-down does: opens
    // its edit gesture and records the start value, sensitivity and origins.
    void StartDrag(const juce::MouseEvent& inEvent, int inParamId, float inValue);
    // The mouse offset along the axis since the drag origin (up and right positive).
    float MouseOffset(const juce::MouseEvent& inEvent) const;
    // The event position along the axis in screen coordinates.
    float AxisScreenPosition(const juce::MouseEvent& inEvent) const;

    int GetMainParamId() const { return GetParamIdFromIdx(0); }
    int GetShownParamId() const { return GetParamIdFromIdx(mCurrentParamIndex); }
    // The normalised value of the parameter as the view shows it (reversed
    // with the option), not clamped.
    float GetViewValue(int inParamId);
    // The shown parameter's view value limited to 0..1 (0 without a binding).
    float GetShownValue();
    bool IsHorizontal() const { return mOrientation == 1; }
    // The mapping the slider snaps and maps a parameter with: the node's own
    // one when it gave one, else the parameter's.
    PotardMapper GetMapperFor(int inParamId) const;
    // The parameter's own mapping with its unit (linear over 0..1 when the
    // parameter has none or is not bound here).
    PotardMapper GetParameterMapper(int inParamId) const;
    // The parameter's unit; empty when it has none or is not bound here.
    std::string GetParameterUnit(int inParamId) const;
    int GetParamValueCount(int inParamId);
    // While MIDI learn waits for a controller for the shown parameter the
    // slider takes no press, drag or double click as an edit.
    bool IsAssigning();
    // The MIDI-learn overlay colour of a bound parameter (the unset colour
    // when its learning is off or the id is not bound here).
    juce::Colour GetAssignOverlayColour(int inParamId);
    // Whether the parameter's controller lets a reset change it.
    bool AcceptsReset(int inParamId);
    // While learning for the shown parameter: draws the learn frame, leaves the
    // overlay colour as the current colour (the view then fills its own shape
    // with it) and answers true. Otherwise draws nothing.
    bool PaintLearnOverlay(juce::Graphics& ioGraphics);

    // -- State read by views and mix-ins ------------------------------------------------
    float mHoverAmount = 0.0f;
    bool mDragged = false;
    int mLoadedHeight = 0;
    int mCurrentParamIndex = 0;
    float mLastShownValue = -1.0f;
    int mDisplayMode = 0;
    int mCurrentParamId = -1;
    int mReleaseDistance = 4;
    float mGhostValue = -1.0f;
    bool mOutOfRange = false;
    float mFineRemainder = 0.0f;

protected:
    void StartHoverAnimation(bool inIn);
    // The mouse position along the axis, in the event component's and in
    // screen coordinates.
    float AxisPosition(const juce::MouseEvent& inEvent) const;
    float TakeFineRemainder(int inParamId, float inViewValue);
    void RegisterSliderSlots();
    // The node's "mapping-precision" options over the slider's mapping.
    void ApplyPrecisionOptions();
    const DeclarativeUI::IBoundParameterController* FindBoundController(int inParamId) const;
    // The base mouse-down steps (unbounded drag, the hook, the drag start),
    // without the generic component handling.
    void SliderMouseDown(const juce::MouseEvent& inEvent);

private:
    class ResetTimer : public juce::Timer
    {
    public:
        explicit ResetTimer(ISlider& ioSlider) : mSlider(ioSlider) {}
        void timerCallback() override;
        void Start(float inStartValue);
        ISlider& mSlider;
        int mResetMs = 0;
        int mRemainingSteps = 0;
        float mStartValue = 0.0f;
    };
    class HoverTimer : public juce::Timer
    {
    public:
        explicit HoverTimer(ISlider& ioSlider) : mSlider(ioSlider) {}
        void timerCallback() override;
        ISlider& mSlider;
    };

    float mDragStartValue = 0.0f;
    int mDragParamId = -1;
    float mDragSensitivity = 0.0f;
    float mDragScreenOrigin = 0.0f;
    float mDragOrigin = 0.0f;
    bool mIncrementalDrag = false;
    float mWheelPosition = 0.0f;
    float mWheelAccumulator = 0.0f;
    int mDragEventKind = kMouseDrag;
    bool mHoverIn = false;
    bool mUnboundedActive = false;
    // The mouse left the press position since the last mouse down.
    bool mMovedSincePress = false;
    // The current press came while learning: its drag and release edit nothing.
    bool mLearnPress = false;
    // The features look at a press (and its release) while a bound parameter
    // learns: they pick the parameter it is for, and their edits are not
    // applied.
    bool mLearnProbe = false;
    // A press opened a gesture on the bound parameters that the release closes.
    bool mGestureOpen = false;
    juce::Time mLastWheelTime;
    ResetTimer mResetTimer{*this};
    HoverTimer mHoverTimer{*this};
    DeclarativeUI::SignalOf<void(double, double)> mValueScaledChanged;
    DeclarativeUI::SignalOf<void(int)> mMouseWheelMoveSignal;
};

// A bar slider without a parameter: the subclass keeps the value.
class IUncontrolledSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit IUncontrolledSlider(const std::string& inName) : SmartComponent(inName) {}
    virtual float GetValue() = 0;
    virtual void SetValue(float inValue) = 0;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintContent(juce::Graphics& ioGraphics) override;

    bool mBipolar = false;
    int mVertical = 0;
    juce::Colour mBarColour{0xFF00FFFFu};

protected:
    bool mDragging = false;
    float mValue = -1.0f;
    int mLastScreenY = 0;
};

} // namespace Vorlake::JuceVorlakeLib
