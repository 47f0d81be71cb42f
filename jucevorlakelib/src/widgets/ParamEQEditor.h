// The five-band equaliser editor ("param-eq"): the magnitude response of a
// low shelf, three bells and a high shelf drawn over a logarithmic frequency
// axis, one draggable point per band. The curve comes from the widget's own
// filter formulas at 44.1 kHz; it shows the settings, it is not the audio EQ.
// The response math and the curve builder are shared with the piano
// instrument's older four-band editor.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SmartComponent.h"
#include "widgets/envelopes/DraggablePoint.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

namespace EqResponse
{
constexpr double kSampleRate = 44100.0;

enum class BandType
{
    kLowShelf,
    kPeak,
    kHighShelf
};

// b0, b1, b2, a1, a2 of a biquad whose a0 is 1.
struct Biquad
{
    double mB0 = 1.0, mB1 = 0.0, mB2 = 0.0, mA1 = 0.0, mA2 = 0.0;
};

Biquad Design(BandType inType, double inFrequency, double inGainDb, double inQ);
double Magnitude(const Biquad& inFilter, double inFrequency);

// The frequency table positions between the axis bounds and their inverse.
float NormalisedToFrequency(float inValue, int inMinFrequency, int inMaxFrequency);
float FrequencyToNormalised(float inFrequency, int inMinFrequency, int inMaxFrequency);
float GainDb(float inNormalised);
// The table Q (1 .. 20) of a normalised value.
float TableQ(float inNormalised);
// 2^(1 - log10(max div min) / log10(1000)): the Q correction of an axis.
float QFactor(int inMinFrequency, int inMaxFrequency);

struct Band
{
    BandType mType = BandType::kPeak;
    float mFrequency = 0.0f; // normalised
    float mGain = 0.5f;      // normalised
    float mQ = 0.5f;         // normalised
    int mOn = 0;
    float mRangeMin = 0.0f; // Hz; applies when 0 <= min < max
    float mRangeMax = 0.0f;
    float mHz = 1000.0f; // the frequency the filter is designed at
    Biquad mFilter;
};

// The display geometry: pixel margins, axis bounds and level range.
struct Axis
{
    int mWidth = 0;
    int mHeight = 0;
    int mLeft = 0, mBottom = 0, mRight = 1, mTop = 1;
    int mMinFrequency = 12;
    int mMaxFrequency = 20000;
    float mRange = 30.0f; // dB above and below 0

    int UsableWidth() const { return mWidth - mLeft - mRight; }
    int UsableHeight() const { return mHeight - mBottom - mTop; }
    float FrequencyToX(double inFrequency) const;
    double ColumnFrequency(int inX) const;
    float LevelToY(double inDb, bool inClamp = true) const;
    double BandFrequency(const Band& inBand, float inValue) const;
    float BandValueToX(const Band& inBand, float inValue) const;
    float XToBandValue(const Band& inBand, float inX) const;
};

// Coefficients of every band from its Hz, gain and Q (bell Q through the
// factor, normalised Q inverted first when asked).
void ComputeCoefficients(std::vector<Band>& ioBands, float inQFactor, bool inInvertedQ);
// The product of the magnitudes of the bands that are on (1 with none).
double TotalMagnitude(const std::vector<Band>& inBands, double inFrequency);
// Each value the mean of its neighbours up to two on each side, the window
// shrinking at the ends.
void SmoothValues(std::vector<float>& ioValues);
// The response line and the fill between it and mid-height.
void BuildCurve(const Axis& inAxis, const std::vector<Band>& inBands, juce::Path& outCurve, juce::Path& outFill);
// 142.3, 1.6K, 20K: one decimal when there is a fraction.
std::string FormatFrequency(float inFrequency);
// A flag attribute that is on only when its text converts to the integer 1.
bool IntFlag(const Envelopes::AttributeReader& inRead, std::string_view inName, bool inDefault);
// A "pin-image" that is not empty must load, before any equaliser is made.
void RequirePinImage(const std::string& inImage);
} // namespace EqResponse

struct ParamEQAttributes
{
    juce::Colour mColour{0x00000000u};
    int mPointSize = 10;
    int mLevelLines = 2;
    int mFrequencyLines = 1;
    bool mDrawGrid = true;
    bool mDrawGlow = false;
    bool mInvertedQ = false;
    std::string mPinImage;
};

class ParamEQ : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public Envelopes::DraggablePoint::Owner
{
public:
    static constexpr int kBandCount = 5;
    static constexpr std::size_t kParamCount = 18;

    static ParamEQAttributes GetParamEQAttribute(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // Throws CException for a grid or level count of 0 and for fewer than
    // 18 parameter ids.
    ParamEQ(const std::string& inName, const ParamEQAttributes& inAttributes,
            DeclarativeUI::IViewControllerGenerator* inGenerator, std::vector<int> inParamIds);
    ~ParamEQ() override;

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    void PaintContent(juce::Graphics& ioGraphics) override;
    void UpdateViewFromModel(int inParamId) override;
    virtual void SelectBand(unsigned inBand);

    void PointDragged(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointPressed(Envelopes::DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                      const juce::MouseEvent& inEvent) override;
    void PointDoubleClicked(Envelopes::DraggablePoint& inPoint, int inIndex, const juce::MouseEvent& inEvent) override;

    int GetPointSize() const;
    Envelopes::DraggablePoint& GetPoint(int inBand) { return *mPoints[static_cast<std::size_t>(inBand)]; }
    const std::vector<EqResponse::Band>& GetBands() const { return mBands; }
    const EqResponse::Axis& GetAxis() const { return mAxis; }
    const juce::Path& GetCurvePath() const { return mCurve; }
    const juce::Path& GetFillPath() const { return mFill; }
    unsigned GetSelectedBand() const { return mSelectedBand; }
    float GetQFactor() const { return mQFactor; }
    // The response rebuild that a parameter change triggers.
    void RebuildCurve();

private:
    void UpdateBandFromParameters(int inBand);
    float ReadValue(int inPosition);
    void WriteValue(int inPosition, float inValue);
    float StrokeScale() const;
    void DrawFrequencyGrid(juce::Graphics& g, float inScale);
    void DrawLevelGrid(juce::Graphics& g, float inScale);

    std::vector<int> mParamIds;
    int mSelectedBandId = -1;
    unsigned mSelectedBand = 0;
    float mQAtPress = 0.0f;
    ParamEQAttributes mAttributes;
    juce::Colour mGridColour;
    float mQFactor = 1.0f;
    EqResponse::Axis mAxis;
    std::vector<EqResponse::Band> mBands;
    std::array<std::unique_ptr<Envelopes::DraggablePoint>, kBandCount> mPoints;
    juce::Path mCurve;
    juce::Path mFill;
    int mReferenceHeight = 0;
};

// Registers "param-eq", "envelopeeditor", "reverb-screen" and "envelopemixer".
void RegisterEqualiserAndEnvelopeWidgets();

} // namespace Vorlake::JuceVorlakeLib
