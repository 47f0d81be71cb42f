// The curve editor ("curve-editor"): the small curve view made editable. The
// user draws the bipolar curve of a data parameter with one of several tools
// (freehand, line, exponential, sine, noise, square, eraser); the segment
// tools show a preview while dragging and write it on release. Every release
// and every outside change of the curve becomes a step of the editor's own
// undo and redo histories.
#pragma once

#include "widgets/curveviews/CurveSmallView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct CurveAttribute
{
    std::string mColourText;
    juce::Colour mColour{0xFFFFFFFFu};
    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
};

class CurveEditor : public CurveSmallView
{
public:
    enum EditMode
    {
        kFreehand = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kEraser = 6,
        kExponentialFollowUp = 7
    };
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Selection
    {
        float x0 = 0.0f;
        float x1 = 0.0f;
        float y0 = 0.0f;
        float y1 = 0.0f;
    };

    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    // "color", "glow-size" and "alpha-value" of the node, else of its style.
    static CurveAttribute GetCurveAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

    CurveEditor(const std::string& inName, const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles,
                const CurveAttribute& inAttribute, DeclarativeUI::IViewControllerGenerator* inGenerator);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void UpdateViewFromModel(int inParamId) override;

    void Undo();
    void Redo();
    void PushUndoState();
    void RebuildPaths();

    // The tools' drawing into a value array (n entries), over the current
    // segment or, for the line, between two normalised positions.
    void DrawLine(std::vector<float>& ioValues, float inXa, float inYa, float inXb, float inYb) const;
    void DrawExponential(std::vector<float>& ioValues, float inY) const;
    void DrawSine(std::vector<float>& ioValues, float inY) const;
    void DrawNoise(std::vector<float>& ioValues, float inY);
    void DrawSquare(std::vector<float>& ioValues, float inY) const;

    // The point index nearest to a normalised x.
    int IndexOf(float inX) const;
    // A position in pixels as normalised coordinates (-1..1, y upwards).
    Point Normalise(juce::Point<float> inPosition) const;

    int GetEditMode() const { return mEditMode; }
    void SetEditMode(int inMode) { mEditMode = inMode; }
    float GetExponent() const { return mExponent; }
    void SetExponent(float inExponent) { mExponent = inExponent; }
    const Selection& GetSelection() const { return mSelection; }
    void SetSelection(const Selection& inSelection) { mSelection = inSelection; }
    const std::vector<float>& GetPreview() const { return mPreview; }
    bool IsPreviewActive() const { return mPreviewActive; }
    std::size_t GetUndoDepth() const { return mUndoStack.size(); }
    std::size_t GetRedoDepth() const { return mRedoStack.size(); }
    std::uint32_t GetNoiseSeed() const { return mNoiseSeed; }
    const juce::Path& GetPreviewPath() const { return mPreviewPath; }
    const juce::Path& GetFillPath() const { return mFillPath; }
    juce::Colour GetEditColour() const { return mEditColour; }
    const CurveAttribute& GetAttribute() const { return mAttribute; }

private:
    // The curve data check; during a stroke the stroke's unsaved values are
    // the curve.
    bool CurveValid();
    // Indices of the segment's ends.
    int FirstIndex() const { return IndexOf(mSelection.x0); }
    int LastIndex() const { return IndexOf(mSelection.x1); }
    void WriteCurve(bool inNotify);
    void EndGesture();

    CurveAttribute mAttribute;
    int mEditMode = kFreehand;
    float mExponent = 1.0f;
    juce::Colour mEditColour{0xFFFF00FFu};
    bool mPreviewActive = false;
    bool mEditing = false;
    bool mUndoRedoing = false;
    bool mGestureOpen = false;
    bool mReady = false;
    Point mLastPoint;
    Point mPressPoint;
    Selection mSelection;
    Selection mLastSelection;
    Point mReleasePoint;
    std::vector<float> mPreview;
    // The curve as the current stroke left it (the eraser writes on release).
    // Kept aside instead of changing the parameter's block in place: the
    // refresh after each drag would take every eraser move for an outside
    // change and push it as a history step of its own.
    std::vector<float> mStroke;
    bool mStroking = false;
    std::vector<std::vector<float>> mUndoStack;
    std::vector<std::vector<float>> mRedoStack;
    std::uint32_t mNoiseSeed = 0;
    float mGlowSize = 1.0f;
    float mAlphaValue = 1.0f;
    juce::Path mPreviewPath;
    juce::Path mFillPath;
};

// Registers "curve-editor" with the widget factory.
void RegisterCurveEditorWidget();

} // namespace Vorlake::JuceVorlakeLib
