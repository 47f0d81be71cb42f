// The piano instrument's older curve editors: points placed by their top-left
// corners over the free area [0, W - side] x [0, H - side], with handles of
// their own, and the velocity form bound to the same parameter layout as the
// current velocity editor.
#pragma once

#include "widgets/curves/VelocityCurveEditor.h"

namespace Vorlake::JuceVorlakeLib
{

class DeprecatedBasicCurveEditor : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kMaxPoints = 32;

    // Each point is a component of its own, so mouse events on a handle arrive at the point and
    // not at the editor; the owner reference and the index let it say which point is meant.
    class DeprecatedBasicPoint : public DeclarativeUI::SmartComponent
    {
    public:
        DeprecatedBasicPoint(const std::string& inName, DeprecatedBasicCurveEditor& inOwner, int inIndex);
        // The point holds its own copy of its index, so a change of order in the editor has to be
        // written back here: with index 2 of 0 to 4 removed, the points at 3 and 4 become 2 and 3.
        void SetIndex(int inIndex) { mIndex = inIndex; }
        int GetIndex() const { return mIndex; }
        bool IsDragging() const { return mDragging; }

        void mouseEnter(const juce::MouseEvent& inEvent) override;
        void mouseExit(const juce::MouseEvent& inEvent) override;
        void mouseDown(const juce::MouseEvent& inEvent) override;
        void mouseDrag(const juce::MouseEvent& inEvent) override;
        void mouseUp(const juce::MouseEvent& inEvent) override;
        void PaintContent(juce::Graphics& ioGraphics) override;

    private:
        juce::Point<int> mStart;
        bool mDragging = false;
        DeprecatedBasicCurveEditor& mOwner;
        int mIndex;
    };

    DeprecatedBasicCurveEditor(const std::string& inName, const CurveEditorOptions& inOptions);
    ~DeprecatedBasicCurveEditor() override;

    // A point knows its owner only as the base type, so these hooks must stay virtual for a drag
    // or press to reach the velocity form's overrides.
    virtual void PointDragged(int inIndex, juce::Point<int> inTopLeft);
    virtual void PointPressed(int inIndex, const juce::MouseEvent& inEvent);
    virtual void AddPoint(float inX, float inY);
    virtual void RemovePoint(int inIndex);
    virtual void RebuildPath();
    virtual void ResetPoints();
    void MovePointConstrained(int inIndex, int inX, int inY);
    void PlaceAllPoints();
    // Every child component goes (loading a curve file replaces them all).
    void RemoveAllPoints();

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    int GetNumPoints() const { return static_cast<int>(mPoints.size()); }
    // The index must lie in 0 to GetNumPoints() - 1, since -1 cast to std::size_t is a huge
    // number. The pointer is borrowed; mPoints keeps the ownership.
    DeprecatedBasicPoint* GetPoint(int inIndex) const { return mPoints[static_cast<std::size_t>(inIndex)].get(); }
    int GetMaxPoints() const { return mMaxPoints; }
    // The side is what the free area loses in each direction: an editor 240 wide with a side of 40
    // leaves 0 to 200 for a point's left edge.
    int GetPointSide() const;
    bool IsModified() const { return mModified; }
    void SetModified(bool inModified) { mModified = inModified; }

protected:
    float HeightScale() const;

    CurveEditorOptions mOptions;
    CurvePaths mPaths;
    CurveEditorSizes mSizes{40};
    int mMaxPoints = kMaxPoints;
    // Starts true, so a new editor counts as modified until SetModified(false) is called.
    bool mModified = true;
    // Declared last, so it is destroyed first, while the options, paths and sizes of the owner the
    // points refer to still exist.
    CurvePoints<DeprecatedBasicPoint> mPoints;
};

class DeprecatedVelocityCurveEditor : public DeprecatedBasicCurveEditor, public DeclarativeUI::IViewControlled
{
public:
    DeprecatedVelocityCurveEditor(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                                  const std::vector<int>& inParamIds, const CurveEditorOptions& inOptions);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // The points normalised over the free area, 1 at the top.
    std::vector<juce::Point<float>> GetPoints() const;
    void SendPointsToParams();
    void TimerStep() { mBinding.TimerStep(); }

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void PointDragged(int inIndex, juce::Point<int> inTopLeft) override;
    void PointPressed(int inIndex, const juce::MouseEvent& inEvent) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    VelocityCurveBinding mBinding;
    // A reference, so the ids must outlive the editor. Members are initialised in declaration
    // order: this one may be bound through mBinding, but mBinding's initialiser must not read it.
    const VelocityCurveIds& mIds;
};

} // namespace Vorlake::JuceVorlakeLib
