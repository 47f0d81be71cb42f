// The piano instrument's earlier four-band equaliser editor: a low shelf, two
// bells and a high shelf over axis bounds of its own, with a labelled grid and
// band markers that the widget hit-tests itself (no point children). It shares
// the response math and the curve of the five-band editor.
#pragma once

#include "widgets/ParamEQEditor.h"

namespace Vorlake::JuceVorlakeLib
{
struct DeprecatedParamEQAttributes
{
    juce::Colour mColour{0x00000000u};
    int mPointSize = 10;
    int mMinFrequency = 12;
    int mMaxFrequency = 20000;
    int mLevelLines = 2;
    int mFrequencyLines = 11;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    std::string mPinImage;
    // Hz range of bands 1 to 4; -1 when not given.
    std::array<int, 4> mMin{-1, -1, -1, -1};
    std::array<int, 4> mMax{-1, -1, -1, -1};
};

class DeprecatedParamEQ : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kBandCount = 4;
    static constexpr std::size_t kParamCount = 14;

    static DeprecatedParamEQAttributes GetParamEQAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Throws CException for a line count that would divide by zero and for
    // fewer than 14 parameter ids.
    DeprecatedParamEQ(const std::string& inName, const DeprecatedParamEQAttributes& inAttributes,
                      DeclarativeUI::IViewControllerGenerator* inGenerator, std::vector<int> inParamIds);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;

    // The band (1 to 4) whose marker is near enough, -1 for none.
    int HitTest(juce::Point<int> inAt) const;
    int GetSelectedBand() const { return mSelectedBand; }
    const std::vector<EqResponse::Band>& GetBands() const { return mBands; }
    const EqResponse::Axis& GetAxis() const { return mAxis; }
    juce::Point<float> GetMarkerCentre(int inBand) const;

private:
    void ReadBand(int inBand);
    float ReadValue(int inPosition, float inDefault);
    void WriteBand(float inFrequency, float inValue, bool inRight);
    void FrameEdit(bool inBegin);
    float Scale() const;
    void DrawFrequencyGrid(juce::Graphics& g);
    void DrawLevelGrid(juce::Graphics& g);

    std::vector<int> mParamIds;
    DeprecatedParamEQAttributes mAttributes;
    juce::Colour mGridColour;
    float mQFactor = 1.0f;
    EqResponse::Axis mAxis;
    std::vector<EqResponse::Band> mBands;
    juce::Path mCurve;
    juce::Path mFill;
    int mSelectedBand = -1;
    float mQAtPress = 0.0f;
    int mReferenceHeight = 0;
    int mPinHeight = 0;
};
} // namespace Vorlake::JuceVorlakeLib
