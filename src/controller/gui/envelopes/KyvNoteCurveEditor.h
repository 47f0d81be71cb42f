// How an operator's level follows the keyboard: the free scaling curve, whose
// points sit on MIDI notes and whose selected point is mirrored in four
// parameters for the knobs of the panel, and the read-only classic view of a
// break point with a left and a right curve of four shapes each.
#pragma once

#include "widgets/envelopes/NoteCurveEditor.h"

namespace Vorlake::KYV
{

class KyvNoteCurveEditor : public JuceVorlakeLib::Envelopes::NoteCurveEditor
{
public:
    KyvNoteCurveEditor(const std::string& inName, JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inParamIds);

    void InitFromXml(const JuceVorlakeLib::DeclarativeUI::ParametersAttributes& inParams, const XmlNode& inNode,
                     JuceVorlakeLib::DeclarativeUI::SShared& ioShared) override;
    float PixelToX(int inPixel, int inOrigin) override;
    void SendPoint(int inIndex) override;
    void SendCurve(int inSegment) override;
    void SetEditedPoint(int inIndex, bool inSendToParam) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    void Write(int inParamId, float inValue);
    void SendEditedPoint();
    void SendEditedNoteAndLevel();
    void SendEditedTension();

    int mEditedPointParam = -1;
    int mEditedNoteParam = -1;
    int mEditedLevelParam = -1;
    int mEditedTensionParam = -1;
    int mBlockParam = -1;
};

class KyvOriginalLevelScaling : public JuceVorlakeLib::DeclarativeUI::SmartComponent,
                                public JuceVorlakeLib::DeclarativeUI::IViewControlled
{
public:
    // 0 negative linear, 1 negative exponential, 2 positive exponential, 3 positive linear.
    enum Shape
    {
        kNegativeLinear,
        kNegativeExponential,
        kPositiveExponential,
        kPositiveLinear
    };

    // Parameters: break point, left curve, right curve and, optionally, left
    // and right depth. With the depths each side rises or falls as far as
    // its depth (flat at 0). The break point shows its parameter's value text.
    KyvOriginalLevelScaling(const std::string& inName,
                            JuceVorlakeLib::DeclarativeUI::IViewControllerGenerator* inGenerator,
                            const std::vector<int>& inParamIds);

    // The curve drawn for a pair of shapes in a width and height.
    static juce::Path CurvePath(int inLeft, int inRight, float inWidth, float inHeight);
    // The same shapes, each side scaled by its depth (0 to 1) about the middle line.
    static juce::Path CurvePath(int inLeft, int inRight, float inLeftDepth, float inRightDepth, float inWidth,
                                float inHeight);

    int GetLeftShape() const { return mLeft; }
    int GetRightShape() const { return mRight; }
    float GetLineScale() const { return mLineScale; }

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;

private:
    std::vector<int> mParamIds;
    int mLeft = 0;
    int mRight = 0;
    float mLeftDepth = 1.0f;
    float mRightDepth = 1.0f;
    float mLineScale = 4.0f;
    float mReferenceHeight = 0.0f;
};

} // namespace Vorlake::KYV
