/*
 * Shows and edits a five-band equaliser, and registers the creators for it and three other
 * widgets. Normalised parameter values become a frequency, gain and Q for each band, these become
 * filter coefficients, and the product of the filter responses is sampled once per pixel column to
 * form the curve. Dragging a point runs the mapping backwards: pixels become parameter values, and
 * the whole view is then read again from the parameters. The forward and backward mappings share
 * the lookup tables and the axis, so a change to one side must be matched on the other. The axis
 * size has to be current before a position is computed.
 */
#include "widgets/ParamEQEditor.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "widgets/ReverbScreen.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeEditor.h"
#include "widgets/envelopes/EnvelopeMixer.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/velmora1/DeprecatedParamEQ.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace EqResponse
{
namespace
{
// The tables must stay in ascending order, because lookups and interpolation assume it. A
// normalised frequency runs evenly over the entries, not over Hz.
constexpr std::array<float, 11> kFrequencies{20.0f,     130.105f,  319.81f,   661.677f,   1204.197f, 2018.0f,
                                             3242.058f, 5129.896f, 8095.801f, 12761.026f, 20000.0f};
// Linear gain factors from 0.1 to 10, or -20 to +20 dB. The middle entry is 1.0, so a normalised
// gain of 0.5 means no change.
constexpr std::array<float, 19> kGains{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f,
                                       2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr std::array<float, 6> kQs{1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 20.0f};

// The largest table index whose frequency is at most inFrequency, -1 for none.
int TableIndexAtMost(float inFrequency)
{
    int index = -1;
    for (int i = 0; i < static_cast<int>(kFrequencies.size()); ++i)
        if (kFrequencies[static_cast<std::size_t>(i)] <= inFrequency)
            index = i;
    return index;
}

float Table(std::size_t inIndex)
{
    // An index past the end gives the last entry. With a minimum of 20000, for example, the lowest
    // index is 10 and the caller asks for entry 11.
    return kFrequencies[std::min(inIndex, kFrequencies.size() - 1)];
}

// Reads the table at a position from 0 to 1, with straight lines between entries. For the six Q
// values, 0.5 gives position 2.5, halfway between 4 and 8, so 6. Values outside the range give the
// end entries, and inside it j stays below the last index, so j + 1 exists.
template <std::size_t N>
float Interpolate(const std::array<float, N>& inTable, float inValue)
{
    if (inValue >= 1.0f)
        return inTable[N - 1];
    if (inValue < 0.0f)
        return inTable[0];
    const float w = static_cast<float>(N - 1) * inValue;
    const auto j = static_cast<std::size_t>(w);
    return inTable[j] + (w - static_cast<float>(j)) * (inTable[j + 1] - inTable[j]);
}
} // namespace

float NormalisedToFrequency(float inValue, int inMinFrequency, int inMaxFrequency)
{
    // For a range of 10 to 20000, low is -1, high is 10 and there are 10 segments. A value of 0.25
    // then falls halfway between entries 2 and 3, 319.81 and 661.677, and gives about 490.7 Hz.
    const int low = TableIndexAtMost(static_cast<float>(inMinFrequency));
    const int high = TableIndexAtMost(static_cast<float>(inMaxFrequency));
    const int segments = high - low - 1;
    if (inValue >= 1.0f)
        return static_cast<float>(inMaxFrequency);
    // A range of less than two table steps has no segment to interpolate in:
    // its lowest frequency, not a read past the table.
    if (inValue < 0.0f || segments <= 0)
        return Table(static_cast<std::size_t>(low + 1));
    const float u = static_cast<float>(segments) * inValue;
    const int k = static_cast<int>(u);
    const float t = u - static_cast<float>(k);
    return (1.0f - t) * Table(static_cast<std::size_t>(low + 1 + k)) + t * Table(static_cast<std::size_t>(low + 2 + k));
}

float FrequencyToNormalised(float inFrequency, int inMinFrequency, int inMaxFrequency)
{
    // The bounds must be found exactly as in NormalisedToFrequency, or a dragged point would not
    // land where it was dropped. With the range 10 to 20000, 2018 Hz is entry 5 and gives 0.5,
    // which maps back to 2018.
    const int low = TableIndexAtMost(static_cast<float>(inMinFrequency));
    const int high = TableIndexAtMost(static_cast<float>(inMaxFrequency));
    int l = -1;
    for (int i = low + 1; i <= high; ++i)
        if (Table(static_cast<std::size_t>(i)) <= inFrequency)
            l = i;
    if (l < 0)
        return 0.0f;
    // Returning here also protects the division below: past this line l lies from low + 1 to high
    // - 1, so high - low - 1 is at least 1.
    if (l == high)
        return 1.0f;
    const float lo = Table(static_cast<std::size_t>(l));
    const float hi = Table(static_cast<std::size_t>(l + 1));
    return ((inFrequency - lo) / (hi - lo) + static_cast<float>(l - low - 1)) / static_cast<float>(high - low - 1);
}

float GainDb(float inNormalised)
{
    // The smallest table entry is 0.1, so the logarithm never sees 0. Values 0, 0.5 and 1 give
    // -20, 0 and +20 dB.
    return 20.0f * std::log10(Interpolate(kGains, inNormalised));
}

float TableQ(float inNormalised)
{
    return Interpolate(kQs, inNormalised);
}

float QFactor(int inMinFrequency, int inMaxFrequency)
{
    // A minimum of 0 would be an integer division by zero (the end of the
    // program), a ratio below 1 the logarithm of 0.
    const int ratio = inMinFrequency > 0 ? inMaxFrequency / inMinFrequency : 1;
    // Widens or narrows the Q with the span of the axis. A ratio of 1000 gives a factor of 1, 100
    // gives about 1.26, and 1 gives 2.
    return static_cast<float>(std::pow(2.0, 1.0 - std::log10(static_cast<double>(std::max(ratio, 1))) /
                                                      std::log10(static_cast<double>(20000 / 20))));
}

// Computes second-order filter coefficients from the tangent of the scaled frequency. They are
// listed as B0, B1, B2, A1, A2, with the leading denominator term divided out to 1, as Magnitude
// assumes. Boost and cut use swapped numerator and denominator, so equal gains of opposite sign
// mirror each other around 0 dB. The shelves ignore inQ.
Biquad Design(BandType inType, double inFrequency, double inGainDb, double inQ)
{
    const double k = std::tan(juce::MathConstants<double>::pi * inFrequency / kSampleRate);
    const double k2 = k * k;
    // The absolute value is used because the sign only selects the branch: +6 and -6 dB both give
    // v of about 2.
    const double v = std::pow(10.0, std::abs(inGainDb) / 20.0);
    const double r2 = std::sqrt(2.0);
    const double r2v = std::sqrt(2.0 * v);
    Biquad f;
    switch (inType)
    {
        case BandType::kLowShelf:
            if (inGainDb >= 0.0)
            {
                const double d = 1.0 + r2 * k + k2;
                f = {(1.0 + r2v * k + v * k2) / d, 2.0 * (v * k2 - 1.0) / d, (1.0 - r2v * k + v * k2) / d,
                     2.0 * (k2 - 1.0) / d, (1.0 - r2 * k + k2) / d};
            }
            else
            {
                const double d = 1.0 + r2v * k + v * k2;
                f = {(1.0 + r2 * k + k2) / d, 2.0 * (k2 - 1.0) / d, (1.0 - r2 * k + k2) / d, 2.0 * (v * k2 - 1.0) / d,
                     (1.0 - r2v * k + v * k2) / d};
            }
            break;
        case BandType::kPeak:
        {
            // inQ must not be 0. ComputeCoefficients keeps to that, as the Q table starts at 1 and
            // QFactor is positive.
            const double p = 1.0 / inQ;
            if (inGainDb >= 0.0)
            {
                const double d = 1.0 + p * k + k2;
                f = {(1.0 + v * p * k + k2) / d, 2.0 * (k2 - 1.0) / d, (1.0 - v * p * k + k2) / d, 2.0 * (k2 - 1.0) / d,
                     (1.0 - p * k + k2) / d};
            }
            else
            {
                const double d = 1.0 + v * p * k + k2;
                f = {(1.0 + p * k + k2) / d, 2.0 * (k2 - 1.0) / d, (1.0 - p * k + k2) / d, 2.0 * (k2 - 1.0) / d,
                     (1.0 - v * p * k + k2) / d};
            }
            break;
        }
        case BandType::kHighShelf:
            if (inGainDb >= 0.0)
            {
                const double d = 1.0 + r2 * k + k2;
                f = {(v + r2v * k + k2) / d, 2.0 * (k2 - v) / d, (v - r2v * k + k2) / d, 2.0 * (k2 - 1.0) / d,
                     (1.0 - r2 * k + k2) / d};
            }
            else
            {
                const double n = v + r2v * k + k2;
                // Here d equals n divided by v. Dividing the B terms by n and the A terms by d
                // therefore brings the top of the band to 1 / v, the mirror of the boost.
                const double r2iv = std::sqrt(2.0 / v);
                const double d = 1.0 + r2iv * k + k2 / v;
                f = {(1.0 + r2 * k + k2) / n, 2.0 * (k2 - 1.0) / n, (1.0 - r2 * k + k2) / n, 2.0 * (k2 / v - 1.0) / d,
                     (1.0 - r2iv * k + k2 / v) / d};
            }
            break;
    }
    return f;
}

double Magnitude(const Biquad& inFilter, double inFrequency)
{
    // Evaluates the filter on the unit circle at angle w: real and imaginary parts of numerator
    // and denominator, then the ratio of their lengths. The result is a linear factor, not dB.
    const double w = 2.0 * juce::MathConstants<double>::pi * inFrequency / kSampleRate;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    const double nr = inFilter.mB0 + inFilter.mB1 * c1 + inFilter.mB2 * c2;
    const double ni = -(inFilter.mB1 * s1 + inFilter.mB2 * s2);
    const double dr = 1.0 + inFilter.mA1 * c1 + inFilter.mA2 * c2;
    const double di = -(inFilter.mA1 * s1 + inFilter.mA2 * s2);
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
}

float Axis::FrequencyToX(double inFrequency) const
{
    // A minimum of 0 would be an integer division by zero.
    const double ratio = static_cast<double>(mMaxFrequency / std::max(mMinFrequency, 1));
    // Equal frequency ratios take equal widths: on an axis from 20 to 20000, 200 Hz lies a third
    // of the way across. The result is rounded down to a whole pixel.
    return static_cast<float>(std::floor(static_cast<double>(mLeft) +
                                         UsableWidth() * std::log(inFrequency / mMinFrequency) / std::log(ratio)));
}

double Axis::ColumnFrequency(int inX) const
{
    // No width or a minimum of 0 still gives a frequency: an integer division
    // by zero would end the program.
    const double ratio = static_cast<double>(mMaxFrequency / std::max(mMinFrequency, 1));
    const int width = std::max(UsableWidth(), 1);
    // The inverse of FrequencyToX. Halfway across an axis from 20 to 20000 this gives 20 * 10^1.5,
    // about 632 Hz.
    return mMinFrequency * std::pow(10.0, std::log10(ratio) * (inX - mLeft) / width);
}

float Axis::LevelToY(double inDb, bool inClamp) const
{
    const double u = UsableHeight();
    // 0 dB lies in the middle of the usable height, with +mRange and -mRange at its edges. With a
    // range of 20 and 200 usable pixels, +10 dB is 150 pixels above the bottom margin.
    const double y = (mHeight - mBottom) - (mRange + inDb) * u / (2.0 * mRange);
    if (!inClamp)
        return static_cast<float>(y);
    return static_cast<float>(std::clamp(y, static_cast<double>(mTop), static_cast<double>(mTop) + u));
}

double Axis::BandFrequency(const Band& inBand, float inValue) const
{
    const double f = NormalisedToFrequency(inValue, mMinFrequency, mMaxFrequency);
    if (!(inBand.mRangeMin >= 0.0f && inBand.mRangeMin < inBand.mRangeMax))
        return f;
    // A band with a range of its own gets the table's span of 20 to 20000 Hz stretched linearly
    // onto it. For a band from 100 to 1000, 10010 Hz is halfway and becomes 550 Hz.
    const double t = std::clamp((f - kFrequencies.front()) / (kFrequencies.back() - kFrequencies.front()), 0.0, 1.0);
    return (1.0 - t) * inBand.mRangeMin + t * inBand.mRangeMax;
}

float Axis::BandValueToX(const Band& inBand, float inValue) const
{
    return FrequencyToX(BandFrequency(inBand, inValue));
}

float Axis::XToBandValue(const Band& inBand, float inX) const
{
    double f = ColumnFrequency(static_cast<int>(inX));
    if (inBand.mRangeMin >= 0.0f && inBand.mRangeMin < inBand.mRangeMax)
    {
        // Undoes BandFrequency before the table lookup: in a band from 100 to 1000, 550 Hz is
        // halfway and becomes 10010 Hz again. A position outside the band's range stops at its
        // edge.
        const double t = std::clamp((f - inBand.mRangeMin) / (inBand.mRangeMax - inBand.mRangeMin), 0.0, 1.0);
        f = (1.0 - t) * kFrequencies.front() + t * kFrequencies.back();
    }
    return FrequencyToNormalised(static_cast<float>(f), mMinFrequency, mMaxFrequency);
}

void ComputeCoefficients(std::vector<Band>& ioBands, float inQFactor, bool inInvertedQ)
{
    for (Band& band : ioBands)
    {
        // Inverted Q flips the control, so 0.2 is looked up as 0.8. The stored band.mQ stays as
        // the parameter gave it. mHz, mGain and mQ must be up to date before this runs.
        const float q = inInvertedQ ? 1.0f - band.mQ : band.mQ;
        // The frequency is the band's own: the caller's axis made it Hz.
        band.mFilter = Design(band.mType, band.mHz, GainDb(band.mGain), TableQ(q) * inQFactor);
    }
}

double TotalMagnitude(const std::vector<Band>& inBands, double inFrequency)
{
    // The bands act one after another, so their linear factors multiply, which equals adding their
    // dB. With no band switched on the result stays 1, a flat line at 0 dB.
    double total = 1.0;
    for (const Band& band : inBands)
        if (band.mOn != 0)
            total *= Magnitude(band.mFilter, inFrequency);
    return total;
}

void SmoothValues(std::vector<float>& ioValues)
{
    // Averages must read the untouched values, so the source is a copy; working in place would
    // feed smoothed values into later ones.
    const std::vector<float> source = ioValues;
    const int n = static_cast<int>(source.size());
    for (int i = 0; i < n; ++i)
    {
        // The window reaches two neighbours each way and shrinks near the ends so that it stays
        // symmetric. {0, 0, 10, 0, 0} becomes {0, 3.3, 2, 3.3, 0}, and the first and last values
        // are unchanged.
        const int a = std::min({2, i, n - 1 - i});
        float sum = 0.0f;
        for (int j = i - a; j <= i + a; ++j)
            sum += source[static_cast<std::size_t>(j)];
        ioValues[static_cast<std::size_t>(i)] = sum / static_cast<float>(2 * a + 1);
    }
}

void BuildCurve(const Axis& inAxis, const std::vector<Band>& inBands, juce::Path& outCurve, juce::Path& outFill)
{
    outCurve.clear();
    outFill.clear();
    const auto level = [&](double inFrequency) {
        return inAxis.LevelToY(20.0 * std::log10(TotalMagnitude(inBands, inFrequency)));
    };
    // The fill is closed along this height, so it shows the area between the curve and a level
    // line.
    const float middle = static_cast<float>(inAxis.UsableHeight()) / 2.0f;
    const float startY = level(inAxis.mMinFrequency);
    outCurve.startNewSubPath(static_cast<float>(inAxis.mLeft), startY);
    outFill.startNewSubPath(0.0f, middle);
    // The half pixel keeps the column of the highest frequency itself out of the loop below.
    const float end = inAxis.FrequencyToX(inAxis.mMaxFrequency) - 0.5f;
    std::vector<int> xs;
    std::vector<float> ys;
    for (int x = inAxis.mLeft + 1; static_cast<float>(x) < end; ++x)
    {
        xs.push_back(x);
        ys.push_back(level(inAxis.ColumnFrequency(x)));
    }
    SmoothValues(ys);
    // The fill starts at x = 0 and ends at the full width, so it also covers the side margins
    // where the curve has no points. On a widget too narrow for a single column, ys is empty and
    // the start height is used.
    outFill.lineTo(0.0f, ys.empty() ? startY : ys.front());
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        outCurve.lineTo(static_cast<float>(xs[i]), ys[i]);
        outFill.lineTo(static_cast<float>(xs[i]), ys[i]);
    }
    const auto width = static_cast<float>(inAxis.mWidth);
    if (!ys.empty())
        outFill.lineTo(width, ys.back());
    outFill.lineTo(width, middle);
    outFill.closeSubPath();
}

std::string FormatFrequency(float inFrequency)
{
    const bool kilo = inFrequency >= 1000.0f;
    float v = kilo ? inFrequency / 1000.0f : inFrequency;
    // Cuts to one decimal instead of rounding, so 1259 becomes "1.2K" and 130.105 becomes "130.1".
    // A value left with no fraction is printed without one: 1000 gives "1K".
    v = std::floor(10.0f * v) / 10.0f;
    char text[32];
    if (v != std::floor(v))
        std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(v));
    else
        std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(v));
    return std::string(text) + (kilo ? "K" : "");
}

bool IntFlag(const Envelopes::AttributeReader& inRead, std::string_view inName, bool inDefault)
{
    if (!inRead.Has(inName))
        return inDefault;
    // Only the number 1 switches a flag on. Text such as "true" reads as 0 and so gives false,
    // even where the default is true.
    return std::atoi(inRead.Text(inName, "").c_str()) == 1;
}

void RequirePinImage(const std::string& inImage)
{
    if (inImage.empty())
        return;
    // Loads the image into a throwaway component, so a wrong name fails while the attributes are
    // read, before the widget is built.
    SmartComponent probe;
    if (!probe.LoadNamedImage("pin-image", inImage))
        KYV_THROW("Can't find image ", inImage, " for param-eq ");
}
} // namespace EqResponse

// -- ParamEQ ---------------------------------------------------------------------------------------

namespace
{
using EqResponse::BandType;
// Positions in the parameter list, indexed by band. Band 1, for example, takes 3 to 6 for
// frequency, gain, Q and on. The tables use each position from 0 to 17 once, so the constructor's
// count check must keep covering 17.
constexpr std::array<int, 5> kFrequencyAt{0, 3, 7, 11, 15};
constexpr std::array<int, 5> kGainAt{1, 4, 8, 12, 16};
// The two shelf bands have no Q parameter. Code that writes through this table must test for -1
// first, since WriteValue uses the position as an index.
constexpr std::array<int, 5> kQAt{-1, 5, 9, 13, -1};
constexpr std::array<int, 5> kOnAt{2, 6, 10, 14, 17};
} // namespace

ParamEQAttributes ParamEQ::GetParamEQAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader read(inNode, ioShared);
    ParamEQAttributes a;
    // Each reader call is handed the value to use when the attribute is missing, here the one
    // ParamEQAttributes starts with.
    a.mColour = read.Colour("color", a.mColour);
    a.mPointSize = read.Int("point-size", a.mPointSize);
    a.mLevelLines = read.Int("dB-lines", a.mLevelLines);
    a.mFrequencyLines = read.Int("freq-lines", a.mFrequencyLines);
    a.mDrawGrid = EqResponse::IntFlag(read, "draw-grid", true);
    a.mDrawGlow = EqResponse::IntFlag(read, "draw-glow", false);
    a.mInvertedQ = EqResponse::IntFlag(read, "inverted-q", false);
    a.mPinImage = read.Text("pin-image", "");
    EqResponse::RequirePinImage(a.mPinImage);
    return a;
}

std::unique_ptr<SmartComponent> ParamEQ::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const ParamEQAttributes attributes = GetParamEQAttribute(inNode, shared);
    auto eq = std::make_unique<ParamEQ>(inName, attributes, &ioBuilder, ListIds(record));
    // RequirePinImage loaded the image into its own temporary component, so the widget has to load
    // it again for itself.
    if (!attributes.mPinImage.empty() && !eq->LoadNamedImage("pin-image", attributes.mPinImage))
        KYV_THROW("Can't find image ", attributes.mPinImage, " for param-eq ");
    return eq;
}

// The bases are initialised before the members, so IViewControlled gets the full id list before
// the move into mParamIds empties it. The checks run before any child is created.
ParamEQ::ParamEQ(const std::string& inName, const ParamEQAttributes& inAttributes,
                 IViewControllerGenerator* inGenerator, std::vector<int> inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(std::move(inParamIds)),
      mAttributes(inAttributes)
{
    // The grid steps divide by these counts.
    if (mAttributes.mFrequencyLines < 1)
        throw std::runtime_error("mNumGridLines must be greater than 0. ParamEQEditor");
    if (mAttributes.mLevelLines == 0)
        KYV_THROW("dB-lines must not be 0. ParamEQEditor (param-eq ", inName, ")");
    if (mParamIds.size() < kParamCount)
        KYV_THROW("param-eq ", inName, ": needs ", kParamCount, " parameters, ", mParamIds.size(), " given");
    SetClickOnMouseDown(true);
    mBands.resize(kBandCount);
    for (int b = 0; b < kBandCount; ++b)
    {
        EqResponse::Band& band = mBands[static_cast<std::size_t>(b)];
        band.mType = b == 0 ? BandType::kLowShelf : (b == 4 ? BandType::kHighShelf : BandType::kPeak);
        if (b == 0)
        {
            // For this range BandFrequency changes nothing between 20 and 20000 Hz and only holds
            // the result inside those limits.
            band.mRangeMin = 20.0f;
            band.mRangeMax = 20000.0f;
        }
        const int id = mParamIds[static_cast<std::size_t>(kFrequencyAt[static_cast<std::size_t>(b)])];
        if (id == -1)
            continue;
        // A mapping of exactly 0 to 1 is taken as plain normalised values, not as a range in Hz,
        // so it leaves the band's range as it was.
        if (const auto* mapping = GetParameterController(id).GetMapping();
            mapping != nullptr && (mapping->mMin != 0.0f || mapping->mMax != 1.0f))
        {
            band.mRangeMin = mapping->mMin;
            band.mRangeMax = mapping->mMax;
        }
    }
    mQFactor = EqResponse::QFactor(mAxis.mMinFrequency, mAxis.mMaxFrequency);
    const int size = GetPointSize();
    for (int b = 0; b < kBandCount; ++b)
    {
        auto point =
            std::make_unique<Envelopes::DraggablePoint>("Point " + std::to_string(b), this, b, juce::Point<float>());
        point->setSize(size, size);
        point->SetColour(mAttributes.mColour);
        addAndMakeVisible(point.get());
        // A temporary place; the refresh at the end of the constructor moves each point to its
        // parameters' position.
        point->SetCentrePosition(100.0f, 100.0f);
        mPoints[static_cast<std::size_t>(b)] = std::move(point);
    }
    // One id beyond the required ones is optional and holds the selected band. SelectBand does
    // nothing while mSelectedBandId is -1.
    if (mParamIds.size() > kParamCount)
        mSelectedBandId = mParamIds[kParamCount];
    mGridColour = mAttributes.mColour.withAlpha(static_cast<juce::uint8>(51));
    // Must stay last: the refresh uses the bands, the Q factor and the five points created above.
    UpdateViewFromModel(-1);
}

ParamEQ::~ParamEQ()
{
    // This only detaches the points from the component. mPoints owns them and deletes them
    // afterwards.
    removeAllChildren();
}

int ParamEQ::GetPointSize() const
{
    return static_cast<int>(static_cast<float>(mAttributes.mPointSize) * GetRenderScale());
}

void ParamEQ::UpdateAfterChildrenLoading()
{
    // The height at this moment counts as scale 1 for line widths; StrokeScale compares later
    // heights with it.
    mReferenceHeight = getHeight();
}

void ParamEQ::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int size = GetPointSize();
    for (auto& point : mPoints)
        point->setSize(size, size);
    // Point positions and curve are in pixels of the current size, so a new layout has to compute
    // both again.
    UpdateViewFromModel(-1);
}

float ParamEQ::ReadValue(int inPosition)
{
    // A negative position or an unbound parameter reads as 0. A band whose on parameter is unbound
    // is therefore off and its point hidden.
    const int id = inPosition < 0 ? -1 : mParamIds[static_cast<std::size_t>(inPosition)];
    if (id == -1)
        return 0.0f;
    return GetParameterController(id).GetNormalizedValue();
}

void ParamEQ::WriteValue(int inPosition, float inValue)
{
    const int id = mParamIds[static_cast<std::size_t>(inPosition)];
    if (id != -1)
        SetParamNormalizedValue(id, inValue, true);
}

void ParamEQ::UpdateViewFromModel(int inParamId)
{
    if (inParamId != -1 && inParamId == mSelectedBandId)
    {
        // A negative index wraps past 4 and, like any index above the
        // bands, selects nothing.
        SelectBand(static_cast<unsigned>(GetParameterController(inParamId).GetDiscreteIndex()));
        return;
    }
    // A change to one parameter refreshes every band, because the curve is the product of all
    // active ones. Callers pass -1 to ask for the same full refresh.
    for (int b = 0; b < kBandCount; ++b)
        UpdateBandFromParameters(b);
    RebuildCurve();
    // The glow reaches past the widget's own bounds.
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

void ParamEQ::UpdateBandFromParameters(int inBand)
{
    const auto b = static_cast<std::size_t>(inBand);
    EqResponse::Band& band = mBands[b];
    // Sizes first: the position below is computed from the axis, and stale sizes would put the
    // point in the old place.
    mAxis.mWidth = getWidth();
    mAxis.mHeight = getHeight();
    band.mFrequency = ReadValue(kFrequencyAt[b]);
    band.mGain = ReadValue(kGainAt[b]);
    if (kQAt[b] >= 0)
        band.mQ = ReadValue(kQAt[b]);
    // Rounding up means that any value above 0 switches the band on, so 0.1 counts as 1.
    band.mOn = static_cast<int>(std::ceil(ReadValue(kOnAt[b])));
    // Needs the frequency read above, and must be set before ComputeCoefficients, which designs
    // the filter from mHz.
    band.mHz = static_cast<float>(mAxis.BandFrequency(band, band.mFrequency));
    const int u = mAxis.UsableHeight();
    // Gain runs downwards from the top margin: 1 sits on it, 0.5 is half the usable height lower.
    // PointDragged uses the inverse of this formula.
    mPoints[b]->SetCentrePosition(mAxis.BandValueToX(band, band.mFrequency),
                                  static_cast<float>(mAxis.mTop + static_cast<int>((1.0f - band.mGain) * u)));
    mPoints[b]->setVisible(band.mOn > 0);
    // This recomputes the filters of every band, not just this one. During a full refresh the
    // bands still to come hold older values, and the call for the last band leaves everything
    // current.
    EqResponse::ComputeCoefficients(mBands, mQFactor, mAttributes.mInvertedQ);
}

void ParamEQ::RebuildCurve()
{
    mAxis.mWidth = getWidth();
    mAxis.mHeight = getHeight();
    EqResponse::BuildCurve(mAxis, mBands, mCurve, mFill);
}

void ParamEQ::SelectBand(unsigned inBand)
{
    if (mSelectedBandId == -1 || inBand > 4)
        return;
    // mSelectedBand may hold a value outside the bands, meaning that no point is circled yet.
    if (mSelectedBand < kBandCount)
        mPoints[mSelectedBand]->SetCircled(false);
    mSelectedBand = inBand;
    mPoints[mSelectedBand]->SetCircled(true);
    // Spreads five bands over 0 to 1: band 3 is written as 0.75 and band 4 as 1.
    SetParamNormalizedValue(mSelectedBandId, static_cast<float>(inBand) * 0.25f, false);
}

void ParamEQ::PointPressed(Envelopes::DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> /*inCentre*/,
                           const juce::MouseEvent& /*inEvent*/)
{
    SelectBand(static_cast<unsigned>(inIndex));
    // Only the peak bands have a Q. Its value at the press is the base for the whole drag.
    if (inIndex >= 1 && inIndex <= 3)
        mQAtPress = mBands[static_cast<std::size_t>(inIndex)].mQ;
}

void ParamEQ::PointDragged(Envelopes::DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> inCentre,
                           const juce::MouseEvent& inEvent)
{
    const auto b = static_cast<std::size_t>(inIndex);
    // A widget of no size yet still maps: a 0 divisor would give an infinite
    // or not-a-number value, written to the parameter.
    const auto u = static_cast<float>(std::max(mAxis.UsableHeight(), 1));
    if (inEvent.mods.isRightButtonDown())
    {
        if (kQAt[b] >= 0)
        {
            // Measured from where the drag began, not from the last event, so small moves do not
            // add up errors. With 200 usable pixels, dragging down by 50 gives 0.25 and lowers a Q
            // of 0.6 to 0.35.
            const float d =
                std::clamp(static_cast<float>(juce::roundToInt(inEvent.getDistanceFromDragStartY())) / u, -1.0f, 1.0f);
            WriteValue(kQAt[b], std::clamp(mQAtPress - d, 0.0f, 1.0f));
        }
    }
    else
    {
        const float frequency = std::clamp(mAxis.XToBandValue(mBands[b], static_cast<float>(inCentre.x)), 0.0f, 1.0f);
        // The top margin gives 1 and the bottom of the usable height gives 0; positions beyond
        // them are held at those ends.
        const float gain = std::clamp(1.0f - static_cast<float>(inCentre.y - mAxis.mTop) / u, 0.0f, 1.0f);
        WriteValue(kFrequencyAt[b], frequency);
        WriteValue(kGainAt[b], gain);
    }
    // Position and curve come from the parameters again instead of from the mouse, so the point
    // shows the values they now hold.
    UpdateViewFromModel(-1);
}

void ParamEQ::PointDoubleClicked(Envelopes::DraggablePoint& /*inPoint*/, int inIndex, const juce::MouseEvent& inEvent)
{
    // 0.5 is the centre of the gain table, a factor of 1, so a double click returns the band to 0
    // dB.
    if (!inEvent.mods.isRightButtonDown())
        WriteValue(kGainAt[static_cast<std::size_t>(inIndex)], 0.5f);
}

float ParamEQ::StrokeScale() const
{
    // With a reference height of 200 and a current height of 300 the scale is 1.5, and the curve
    // is drawn 4.5 pixels wide. Before a height is recorded the scale is 1.
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

void ParamEQ::PaintContent(juce::Graphics& g)
{
    SmartComponent::PaintContent(g);
    const float s = StrokeScale();
    if (mAttributes.mDrawGrid)
    {
        // The grid is drawn first so that the curve and its fill lie on top of it.
        DrawFrequencyGrid(g, s);
        DrawLevelGrid(g, s);
    }
    if (mAttributes.mDrawGlow)
        ALookAndFeel::GetInstance()->DrawPathWithGlow(g, mCurve, 3.0f * s, 30.0f * s, mAttributes.mColour);
    else
    {
        g.setColour(mAttributes.mColour);
        g.strokePath(mCurve, juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour(Envelopes::ScaleAlpha(mAttributes.mColour, 0.2f));
    g.fillPath(mFill);
}

void ParamEQ::DrawFrequencyGrid(juce::Graphics& g, float s)
{
    const int n = mAttributes.mFrequencyLines;
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const int fontHeight = static_cast<int>(font.getHeight());
    const int height = getHeight();
    const int top = height - fontHeight;
    const double ratio = static_cast<double>(mAxis.mMaxFrequency / mAxis.mMinFrequency);
    const float dashes[] = {5.0f * s, 2.0f * s};
    for (int i = 0; i <= n; ++i)
    {
        // Splits the axis into n steps of equal ratio: from 20 to 20000 with n = 3 this gives 20,
        // 200, 2000 and 20000.
        const double f = mAxis.mMinFrequency * std::pow(10.0, i * std::log10(ratio) / n);
        const auto x = static_cast<int>(mAxis.FrequencyToX(f));
        g.setColour(mGridColour);
        std::string text;
        int left = 0;
        int width = 0;
        if (i == 0)
        {
            text = EqResponse::FormatFrequency(static_cast<float>(f)) + "Hz";
            width = font.getStringWidth(text);
            left = x - width / 2;
        }
        else if (i == n)
        {
            // Uses the maximum itself, because f comes from a whole-number ratio and can fall
            // short. From 30 to 20000 the ratio is 666 and f ends at 19980, which would read
            // "19.9K".
            text = EqResponse::FormatFrequency(static_cast<float>(mAxis.mMaxFrequency));
            width = font.getStringWidth(text);
            left = x - width / 2 - 12;
            width += mAxis.mRight;
        }
        else
        {
            // The line spans the plot from its top margin to its bottom margin.
            g.drawDashedLine(juce::Line<float>(static_cast<float>(x), static_cast<float>(mAxis.mTop),
                                               static_cast<float>(x), static_cast<float>(height - mAxis.mBottom)),
                             dashes, 2, s);
            text = EqResponse::FormatFrequency(static_cast<float>(f));
            width = font.getStringWidth(text);
            left = x - 3 - width / 2;
        }
        g.drawText(text, left, top, width, fontHeight, juce::Justification::centred, false);
    }
}

void ParamEQ::DrawLevelGrid(juce::Graphics& g, float s)
{
    const int m = mAttributes.mLevelLines;
    // Ends the level lines half a pixel before the highest frequency, the same limit BuildCurve
    // uses for the curve.
    const float right = static_cast<float>(static_cast<int>(mAxis.FrequencyToX(mAxis.mMaxFrequency) - 0.5f));
    const float dashes[] = {5.0f * s, 2.0f * s};
    g.setColour(mGridColour);
    // The outermost levels are left out. With 4 lines and a range of 20 dB this draws -15 to +15
    // in steps of 5, the 0 dB line solid. A negative count passes the constructor but draws
    // nothing.
    for (int i = -m + 1; i <= m - 1; ++i)
    {
        const float y = mAxis.LevelToY(static_cast<double>(i) * mAxis.mRange / m, false);
        const juce::Line<float> line(static_cast<float>(mAxis.mLeft), y, right, y);
        if (i == 0)
            g.drawLine(line, 1.0f);
        else
            g.drawDashedLine(line, dashes, 2, s);
    }
}

void RegisterEqualiserAndEnvelopeWidgets()
{
    // Registration has to happen before a GUI node with one of these names is built. Slot index 0
    // gets the current editor whatever the instrument is.
    UIBuilder::RegisterWidgetCreator(
        "param-eq", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& /*ioChildren*/) {
            // The piano instrument's GUI files place the older four-band editor.
            if (ioBuilder.GetShared().mSlotIndex != 0 && ioBuilder.GetInstrumentName() == "Velmora")
                return DeprecatedParamEQ::Create(ioBuilder, inNode, inTitle);
            // The lambda states no return type, so both Create functions must return exactly the
            // same pointer type or this stops compiling.
            return ParamEQ::Create(ioBuilder, inNode, inTitle);
        });
    UIBuilder::RegisterWidgetCreator("envelopeeditor", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inTitle, bool& /*ioChildren*/) {
        return Envelopes::EnvelopeEditor::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("envelopemixer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inTitle, bool& /*ioChildren*/) {
        return Envelopes::EnvelopeMixer::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "reverb-screen", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return ReverbScreen::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
