// The multi-point envelope editor whose model is a set of plug-in parameters
// ("multisegment"): one x and level per point, one curve per segment, the
// point count and optional named parameters (edited point, feedback, link,
// scale, snap, randomness). Point additions and removals are undo steps.
#pragma once

#include "widgets/envelopes/MultiPointEnvelopeEditor.h"

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
// A forward declaration is enough here, because Create takes the builder only by reference.
class UIBuilder;
}
namespace Envelopes
{

// Two interfaces meet in this class: the editor base asks for points in pixels and values, while
// IViewControlled brings in changes that come from parameters. The fields keep parameter ids next
// to a few cached display states, so a change to a role has to keep both in step.
class BasicMultiPointEnvelopEditor : public IMultiPointEnvelopeEditor, public DeclarativeUI::IViewControlled
{
public:
    // A segment that neither draws nor takes the mouse (editors without curves).
    class NotBendableSegment : public IMultiPointEnvelopeEditor::BendableSegment
    {
    public:
        // Takes the same name, editor and index as a bendable segment, so it can stand in the same
        // list and segment numbers stay aligned with the points.
        NotBendableSegment(const std::string& inName, IMultiPointEnvelopeEditor* inEditor, int inIndex);
        // The empty bodies replace the inherited handlers, so these events stop here and the base
        // versions do not run. Wheel events are not overridden and keep the inherited behaviour.
        void mouseEnter(const juce::MouseEvent&) override {}
        void mouseExit(const juce::MouseEvent&) override {}
        void mouseDown(const juce::MouseEvent&) override {}
        void mouseDrag(const juce::MouseEvent&) override {}
        void mouseUp(const juce::MouseEvent&) override {}
        void mouseDoubleClick(const juce::MouseEvent&) override {}
        void PaintContent(juce::Graphics&) override {}
    };

    BasicMultiPointEnvelopEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds);
    // The returned unique_ptr hands ownership of the new component to the caller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    virtual float GetXFromParam(int inParamId);
    virtual float GetYFromParam(int inParamId);
    // Virtual, so a subclass can arrange its parameters differently. A call made while this
    // class's constructor runs would still reach this version, not the subclass's override.
    virtual void BuildParamLayout();
    virtual void SetDisplayMode(int inMode);
    virtual void SendLastPointPosition();
    double GetLastPointPosition() override;

    int GetNbPoints() override;
    float GetPointX(int inIndex) override;
    float GetPointY(int inIndex) override;
    float GetCurve(int inSegment) override;
    float GetRandomX(int inIndex) override;
    float GetRandomY(int inIndex) override;
    float PixelToX(int inPixel, int inPrevious) override;
    float PixelToY(int inPixel) override;
    // Takes a point index, whereas PixelToX takes a pixel position. The result is a whole pixel,
    // so converting it back can lose the fraction that GetPointX holds.
    int XToPixel(int inIndex) override;
    int YToPixel(int inIndex) override;
    void SendPoint(int inIndex) override;
    void SendNbPoints() override;
    void SendCurve(int inSegment) override;
    void SendRandom(int inIndex) override;
    void SendAddedPoint(int inIndex) override;
    void SendRemovedPoint(int inIndex) override;
    void CommitAddedPoint(int inIndex) override;
    void CommitRemovedPoint(int inIndex) override;
    bool CanRemoveLastPoint() override;
    void MovePoint(int inX, int inY, int inIndex, bool inSend, bool inRelative) override;
    void SetBipolar(bool inBipolar) override;
    void InitFromXml(const DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     DeclarativeUI::SShared& ioShared) override;
    void SetEditedPoint(int inIndex, bool inSendToParam) override;
    // Virtual factory: an override can return a NotBendableSegment for an editor whose segments
    // must stay straight to the mouse.
    BendableSegment* CreateSegment(const std::string& inName, int inIndex) override;
    int ConstrainPointX(int inIndex, int inX, bool inKeepFollowing) override;
    int ConstrainPointY(int inIndex, int inY) override;
    void UpdateCurveFromSegment(int inSegment) override;
    void PlacePoint(int inIndex) override;
    void EmitPointMoved(int inIndex) override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void PointDoubleClicked(DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;
    // The handle passes a centre already clamped to the owner's bounds, both here and in
    // PointReleased.
    void PointPressed(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointReleased(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                       const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;
    void OnParameterMappingChanged(int inIndex, int inParamId) override;

    void SendEditedXToParam();
    void SendEditedYToParam();
    void SendEditedPointToParam();
    void SetGridSize(double inX);
    // Being const, this cannot call the non-const ReadValue, so it has to work from cached state
    // and not from a fresh parameter read.
    juce::Rectangle<float> GetFeedbackMarkerBounds() const;

    // Returns -1 until a size has been set, so test it before using it as a divisor.
    int GetGridSizeX() const { return mGridSizeX; }
    bool IsSnapActive() const { return mSnapActive; }
    int GetDisplayMode() const { return mDisplayMode; }
    // inLevel chooses between the two parameters of a point, its level and its x. The result is a
    // parameter id, not a value.
    int GetPointParam(int inIndex, bool inLevel) const;
    // Segment i joins points i and i + 1, so four points use segments 0 to 2.
    int GetCurveParam(int inSegment) const;

protected:
    float ReadValue(int inParamId);
    void WriteValue(int inParamId, float inValue);
    float IndexValue(int inIndex) const;
    int Snap(int inPixel, int inSize, int inCells) const;
    void CopyEndLevel(int inFrom, int inTo);
    void FramePointEdit(int inIndex, bool inBegin);
    // The role of every entry (point count, edited point, random offsets...)
    // from the titles the GUI file gave the list.
    virtual void ReadParamRoles();

    // Starts at -1, which is no valid point index.
    int mGestureIndex = -1;

    // A raw pointer that the implicit destructor leaves alone: the generator belongs to someone
    // else and must stay alive for as long as the editor uses it.
    DeclarativeUI::IViewControllerGenerator* mGenerator;
    std::vector<int> mParamIds;
    std::vector<std::string> mParamTitles;
    std::vector<int> mPointParams;
    std::vector<int> mCurveParams;
    std::vector<int> mRandomParams;
    // In this and the role ids below, -1 is the starting value and stands for a role without a
    // parameter. Check for it before reading or writing through the id.
    int mPointCountParam = -1;
    int mEditedPointParam = -1;
    int mEditedXParam = -1;
    int mEditedYParam = -1;
    int mFeedbackPointParam = -1;
    int mFeedbackPositionParam = -1;
    int mBipolarParam = -1;
    int mAddedPointParam = -1;
    int mRemovedPointParam = -1;
    int mLinkParam = -1;
    int mScaleParam = -1;
    int mSnapParam = -1;

    float mMagnetism = 0.2f;
    int mGridSizeX = -1;
    int mGridSizeY = -1;
    bool mDisplayGrid = true;
    float mGridAlpha = 0.08f;
    float mSnapFactor = 2.5f;
    float mQuarterLineFactor = 2.8f;
    bool mSnapActive = false;
    bool mLinked = false;
    bool mInvertLinkParam = false;
    bool mZeroFirstLast = false;
    bool mZeroLastLevel = false;
    bool mUpdatingParamBlock = false;
    bool mDisplayFeedbackLine = false;
    int mFeedbackPointIndex = 0;
    float mFeedbackPosition = 0.0f;
    int mStatusIndex = 1;
    int mDisplayMode = 3;
    // kUnsetColour marks a colour that has not been given yet; it is a sentinel and not meant for
    // painting.
    juce::Colour mSavedSegmentColour{kUnsetColour};
    juce::Colour mDisplayColour{kUnsetColour};
    juce::Colour mHighlightColour{kUnsetColour};
    DeclarativeUI::SignalOf<void(double)> mLastPointPosition;
    DeclarativeUI::SignalOf<void(int)> mFirstPointSelected;
    DeclarativeUI::SignalOf<void(int)> mLastPointSelected;
};

void RegisterMultiSegmentWidgets();

} // namespace Envelopes
} // namespace Vorlake::JuceVorlakeLib
