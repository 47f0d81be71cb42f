// A spectrum display with filter or EQ curves over it: curves the engine
// computes and sends one value per pixel ("feedback"), or one curve the
// widget computes from three EQ bands ("force-eq"), from a low-pass and
// high-pass pair ("force-filter"), or a trapezoid between a high-pass and a
// low-pass frequency ("simple-hp-lp"), with handles the mouse drags.
#pragma once

#include "graphics/GLDraw.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/spectrum/ColourFade.h"
#include "widgets/spectrum/Spectrum.h"

#include <utility>

namespace Vorlake::JuceVorlakeLib
{
class EQSpectrum : public Spectrum
{
public:
    enum CurveType
    {
        kFeedback = 0,
        kForceEq = 1,
        kForceFilter = 2,
        kSimpleHpLp = 3
    };
    struct Curve
    {
        std::vector<float> mValues; // dB per pixel
        juce::Colour mColour{0xFFFFE4C4u};
        float mThickness = 4.0f;
        bool mDisplayed = true;
        bool mHasCurve = true;
        // What the frames draw: the colour, or the way to it after a change.
        ColourFade mFade;
    };

    EQSpectrum(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
               const std::vector<int>& inStreamIds, int inType, const std::vector<int>& inOwnIds,
               std::size_t inCurveCount);
    ~EQSpectrum() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    void InitFromXml(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, std::size_t inStreamCount) override;

    void UpdateViewFromModel(int inParamId) override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void RenderOpenGLContent() override;
    void timerCallback() override;
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void enablementChanged() override;

    // Rebuilds the computed curve (force-eq, force-filter) from the parameters.
    void RecomputeCurve();
    // Handle k's position, y counted upwards from the bottom edge.
    juce::Point<float> HandlePosition(int inBand);
    // Whether the mouse (top-down widget coordinates) is on band k's handle.
    bool IsOverHandle(int inBand, juce::Point<int> inMouse);
    // The first band of the hit order whose handle the mouse is on, -1 none.
    int HitBand(juce::Point<int> inMouse);

    int GetCurveType() const { return mType; }
    const Curve& GetCurve(std::size_t inIndex) const { return mCurves.at(inIndex); }
    bool NeedsRecompute() const { return mNeedsRecompute; }
    int GetSelectedBand() const { return mSelectedBand; }
    const ColourFade& GetFillFade() const { return mFillFade; }
    const std::vector<std::pair<std::size_t, std::size_t>>& GetFillPairs() const { return mFillPairs; }
    // One frame of every fade that the next OpenGL frame would draw.
    void AdvanceFades();
    // The value lines of a pop-up: with a selected band of a high-pass and
    // low-pass pair, its frequency as a rounded plain value and unit
    // (GetParamsInfo) or as the parameter's own text (GetParamsDescriptionInfo);
    // otherwise nothing.
    void GetParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;
    void GetParamsDescriptionInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList) override;
    // Every bound parameter gets its first refresh: the feedback curves, the
    // computed types' recompute flag and the edited band, then the streams.
    void UpdateAfterChildrenLoading() override;
    void SetEditedBandParam(int inId) { mEditedBandId = inId; }

private:
    float Plain(int inId);
    float Normalised(int inId);
    void Write(int inId, float inNormalised);
    void BeginDragGesture(int inBand, bool inShape);
    void EndDragGesture();
    void Reset(int inId);
    std::vector<int> HitOrder() const;
    std::vector<float> PixelFrequencies() const;
    int ShapeId(int inBand) const;
    int FrequencyId(int inBand) const;
    int LevelId(int inBand) const;
    // Every fade idle at its colour (the fill at alpha 0 while nothing is filled).
    void ResetFades();
    bool CurveDrawn(const Curve& inCurve, std::size_t inWidth) const;
    bool FillDrawn(std::size_t inA, std::size_t inB, std::size_t inWidth) const;
    void ParamsInfo(std::vector<DeclarativeUI::ParamTooltipInfo>& ioList, bool inOwnText);
    void AdvanceFadesLocked(std::size_t inWidth);
    // Copies what the next OpenGL frame draws into mFrame (under mFrameLock).
    void CopyFrame(std::size_t inWidth);
    void SetLastMouse(juce::Point<int> inPosition);
    void SetSelectedBand(int inBand);

    // What one OpenGL frame draws, copied under mFrameLock: the message thread
    // resizes and replaces the curves' values and the fill pairs while frames
    // render, and a frame reading them live could read freed memory. Owned by
    // the render thread; its buffers keep their capacity from frame to frame.
    struct FrameCurve
    {
        std::vector<float> mValues;
        juce::Colour mColour;
        float mThickness = 4.0f;
        bool mDrawn = false;
    };
    struct Frame
    {
        std::vector<FrameCurve> mCurves;
        std::vector<std::pair<std::size_t, std::size_t>> mFills; // the drawn pairs
        juce::Colour mFill;
        float mMinDb = -30.0f;
        float mMaxDb = 20.0f;
        juce::Point<int> mMouse;
        int mSelectedBand = -1;
        juce::Colour mPoint;
        juce::Colour mSelectedFill;
        juce::Colour mSelectedBorder;
        juce::Colour mFirstCurveColour;
        float mFirstCurveThickness = 4.0f;
        // The width the buffers were reserved for, and the one of the last layout.
        std::size_t mReservedWidth = 0;
        std::size_t mLayoutWidth = 0;
        GLDraw::Polyline mPoints;
        GLDraw::Polyline mOtherPoints;
        std::vector<float> mStroke;
        std::vector<float> mQuads;
    };
    Frame mFrame;
    // The width of the last layout, written under mFrameLock.
    std::size_t mLayoutWidth = 0;

    int mType = kFeedback;
    std::vector<int> mOwnIds; // feedback ids + width id, or the named band ids in table order
    int mWidthId = -1;
    int mEditedBandId = -1;
    std::vector<Curve> mCurves;
    float mFilterMinDb = -30.0f;
    float mFilterMaxDb = 20.0f;
    juce::Colour mLegendColour{0xFFFFE4C4u};
    juce::Colour mFillColour{0xFFFFE4C4u};
    ColourFade mFillFade;
    std::vector<std::pair<std::size_t, std::size_t>> mFillPairs;
    juce::Colour mPointColour{0xFFFFFFFFu};
    juce::Colour mSelectedFillColour{0xFF555555u};
    juce::Colour mSelectedBorderColour{0xFF555555u};
    bool mNeedsRecompute = false;
    int mDraggedBand = -1;
    std::vector<int> mDragGestureIds; // parameters whose edit the press opened
    int mSelectedBand = -1;
    juce::Point<int> mGrabOffset;
    juce::Point<int> mLastMouse{-100, -100};
    bool mRightClickControl = false;
    bool mResetFrequency = true;
    bool mSimpleCircles = false;
};
} // namespace Vorlake::JuceVorlakeLib
