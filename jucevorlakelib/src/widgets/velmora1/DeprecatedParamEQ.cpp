/*
 * Draws a four-band equaliser curve and lets the mouse change it through the widget's parameters.
 * The parameters hold the values: a press or drag on a marker writes normalized numbers with
 * WriteBand, then UpdateViewFromModel reads every band back, recomputes the coefficients and
 * rebuilds the curve and its fill for PaintContent. Drawing, hit-testing and mouse mapping share
 * one axis, which takes the widget's size at the start of each rebuild. FrameEdit brackets a mouse
 * edit on press and release, and mSelectedBand has to stay set between the two.
 */
#include "widgets/velmora1/DeprecatedParamEQ.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "basictools/Exception.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
using EqResponse::BandType;
// Positions in mParamIds, indexed by band from 0. Index 1, for example, owns positions 3 to 6:
// frequency, gain, Q and on. A -1 means that the band has no such parameter, as for the Q of both
// shelves.
constexpr std::array<int, 4> kFrequencyAt{0, 3, 7, 11};
constexpr std::array<int, 4> kGainAt{1, 4, 8, 12};
constexpr std::array<int, 4> kQAt{-1, 5, 9, -1};
constexpr std::array<int, 4> kOnAt{2, 6, 10, 13};
// Normalized values, not Hz: ReadBand falls back on them when a frequency id is -1 and converts
// them through the axis like any parameter value.
constexpr std::array<float, 4> kDefaultFrequency{0.0f, 0.3f, 0.5f, 0.7f};
constexpr float kLevelRange = 40.0f;
} // namespace

DeprecatedParamEQAttributes DeprecatedParamEQ::GetParamEQAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader read(inNode, ioShared);
    // A missing attribute keeps the default, but text that does not start with a number becomes 0,
    // since atoi reports no error. The constructor rejects such a 0 for the line counts and the
    // frequency bounds.
    const auto integer = [&](std::string_view inName, int inDefault) {
        return read.Has(inName) ? std::atoi(read.Text(inName, "").c_str()) : inDefault;
    };
    DeprecatedParamEQAttributes a;
    a.mColour = read.Colour("color", a.mColour);
    a.mPointSize = integer("point-size", a.mPointSize);
    // The bounds come as a pair: a min-freq of 100 given alone would otherwise be combined with
    // the default maximum of 20000.
    if (read.Has("min-freq") != read.Has("max-freq"))
        KYV_THROW("One of the attributes (freq-min or freq-max) is not defined");
    a.mMinFrequency = integer("min-freq", a.mMinFrequency);
    a.mMaxFrequency = integer("max-freq", a.mMaxFrequency);
    a.mLevelLines = integer("dB-lines", a.mLevelLines);
    a.mFrequencyLines = integer("freq-lines", a.mFrequencyLines);
    a.mDrawGrid = EqResponse::IntFlag(read, "draw-grid", true);
    a.mDrawGlow = EqResponse::IntFlag(read, "draw-glow", false);
    a.mPinImage = read.Text("pin-image", "");
    EqResponse::RequirePinImage(a.mPinImage);
    // Attribute names count from 1 and the arrays from 0, so min1 and max1 go to index 0.
    for (std::size_t b = 0; b < 4; ++b)
    {
        a.mMin[b] = integer("min" + std::to_string(b + 1), -1);
        a.mMax[b] = integer("max" + std::to_string(b + 1), -1);
    }
    return a;
}

std::unique_ptr<SmartComponent> DeprecatedParamEQ::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const DeprecatedParamEQAttributes attributes = GetParamEQAttribute(inNode, shared);
    auto equaliser = std::make_unique<DeprecatedParamEQ>(inName, attributes, &ioBuilder, ListIds(record));
    // Unlike its successor, the older editor shows the parameter tooltips.
    ApplyParamDisplayOptions(equaliser.get(), *equaliser, ioBuilder.GetShared().mParamTooltipManager, record);
    return equaliser;
}

// Base classes are initialised before members, so IViewControlled receives inParamIds while it
// still holds the ids, and mParamIds takes them over by move afterwards. The body must therefore
// use mParamIds, not the argument.
DeprecatedParamEQ::DeprecatedParamEQ(const std::string& inName, const DeprecatedParamEQAttributes& inAttributes,
                                     IViewControllerGenerator* inGenerator, std::vector<int> inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(std::move(inParamIds)),
      mAttributes(inAttributes)
{
    // The grid steps divide by these counts. The axis maps by the logarithm of
    // max-freq / min-freq in integers: a minimum of 0 is an integer division
    // by zero (the end of the program), and a quotient of 1 or 0 makes every
    // x of the axis infinite or NaN: the curve, collected column by column up
    // to the x of max-freq, then never ends and fills the memory until the
    // host is killed (1000 and 1500 did), and the pixel conversions of the
    // grid and the band markers are undefined.
    if (mAttributes.mFrequencyLines < 1)
        KYV_THROW("freq-lines must be greater than 0. DeprecatedParamEQ (param-eq ", inName, ")");
    if (mAttributes.mLevelLines == 0)
        KYV_THROW("dB-lines must not be 0. DeprecatedParamEQ (param-eq ", inName, ")");
    if (mAttributes.mMinFrequency <= 0 || mAttributes.mMaxFrequency / mAttributes.mMinFrequency < 2)
        KYV_THROW("min-freq must be above 0 and max-freq at least twice min-freq. DeprecatedParamEQ (param-eq ", inName,
                  ")");
    // The position tables reach up to 13 and are used without a bounds check, so a shorter list
    // would be read past its end. An unused parameter keeps its place in the list with the id -1.
    if (mParamIds.size() < kParamCount)
        KYV_THROW("param-eq ", inName, ": needs ", kParamCount, " parameters, ", mParamIds.size(), " given");
    SetClickOnMouseDown(true);
    mGridColour = mAttributes.mColour.withAlpha(static_cast<juce::uint8>(128));
    mAxis.mRange = kLevelRange;
    mAxis.mMinFrequency = mAttributes.mMinFrequency;
    mAxis.mMaxFrequency = mAttributes.mMaxFrequency;
    // The grid needs room for its labels: level texts are drawn in the left 35 px and frequency
    // texts in the bottom 14. Without a grid the margins stay at the defaults of the axis.
    if (mAttributes.mDrawGrid)
    {
        mAxis.mLeft = 35;
        mAxis.mBottom = 14;
        mAxis.mRight = mAttributes.mPointSize;
        mAxis.mTop = mAttributes.mPointSize / 2;
    }
    mQFactor = EqResponse::QFactor(mAxis.mMinFrequency, mAxis.mMaxFrequency);
    // The bands must exist with their type and range before the UpdateViewFromModel call below,
    // because ReadBand indexes this vector and hands all of it to ComputeCoefficients.
    mBands.resize(kBandCount);
    for (std::size_t b = 0; b < kBandCount; ++b)
    {
        EqResponse::Band& band = mBands[b];
        band.mType = b == 0 ? BandType::kLowShelf : (b == 3 ? BandType::kHighShelf : BandType::kPeak);
        band.mRangeMin = static_cast<float>(mAttributes.mMin[b]);
        band.mRangeMax = static_cast<float>(mAttributes.mMax[b]);
    }
    if (!mAttributes.mPinImage.empty())
        LoadNamedImage("pin-image", mAttributes.mPinImage);
    // Gives the bands their parameter values before the first layout. LayoutChildren repeats the
    // call once the widget has its size, as the curve depends on it.
    UpdateViewFromModel(0);
}

// Both a position of -1 (the band has no such parameter) and an id of -1 (the parameter is not
// connected) give the default, so no controller is looked up for either.
float DeprecatedParamEQ::ReadValue(int inPosition, float inDefault)
{
    const int id = inPosition < 0 ? -1 : mParamIds[static_cast<std::size_t>(inPosition)];
    return id == -1 ? inDefault : GetParameterController(id).GetNormalizedValue();
}

void DeprecatedParamEQ::ReadBand(int inBand)
{
    const auto b = static_cast<std::size_t>(inBand);
    EqResponse::Band& band = mBands[b];
    band.mFrequency = ReadValue(kFrequencyAt[b], kDefaultFrequency[b]);
    band.mGain = ReadValue(kGainAt[b], 0.6f);
    if (kQAt[b] >= 0)
        band.mQ = ReadValue(kQAt[b], 0.5f);
    // The on flags of all bands are refreshed, not just this band's, because the coefficients
    // below are computed over the whole vector. The ceil makes any value above 0 count as on: 0.01
    // becomes 1, and 0 stays 0. A band without an on id reads as off.
    for (std::size_t other = 0; other < kBandCount; ++other)
        mBands[other].mOn = static_cast<int>(std::ceil(ReadValue(kOnAt[other], 0.0f)));
    band.mHz = static_cast<float>(mAxis.BandFrequency(band, band.mFrequency));
    EqResponse::ComputeCoefficients(mBands, mQFactor, false);
}

// The id is ignored: one changed parameter rebuilds everything. The curve is built after the loop
// because the coefficients are complete only when the last band has been read.
void DeprecatedParamEQ::UpdateViewFromModel(int /*inParamId*/)
{
    mAxis.mWidth = getWidth();
    mAxis.mHeight = getHeight();
    for (int b = 0; b < kBandCount; ++b)
        ReadBand(b);
    EqResponse::BuildCurve(mAxis, mBands, mCurve, mFill);
    repaint(GetBoundsWithEffects().translated(-getX(), -getY()));
}

void DeprecatedParamEQ::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    int width = 0;
    mPinHeight = 0;
    GetNamedImageSize("pin-image", width, mPinHeight);
}

void DeprecatedParamEQ::LayoutChildren()
{
    UpdateViewFromModel(0);
}

// Ratio of the present height to the height when loading finished, for strokes, glow and pin
// image. Loaded at 200 px and now 300 px high, the widget gets 1.5 and a curve 4.5 px wide. Before
// loading, the reference is 0 and the scale 1.
float DeprecatedParamEQ::Scale() const
{
    return mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
}

// Takes the band number from 1, not the index. Gain 1 lies at the top margin and gain 0 a usable
// height below it: with a top of 5, a usable height of 100 and gain 0.6, y is 5 + 0.4 * 100 = 45.
juce::Point<float> DeprecatedParamEQ::GetMarkerCentre(int inBand) const
{
    const EqResponse::Band& band = mBands[static_cast<std::size_t>(inBand - 1)];
    return {mAxis.BandValueToX(band, band.mFrequency),
            static_cast<float>(mAxis.mTop) + (1.0f - band.mGain) * static_cast<float>(mAxis.UsableHeight())};
}

// Finds the nearest marker among the bands that are on, then checks whether it is close enough.
// Distances stay squared throughout. At equal distance the lower band number wins, since a later
// band must be strictly nearer.
int DeprecatedParamEQ::HitTest(juce::Point<int> inAt) const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int b = 1; b <= kBandCount; ++b)
    {
        if (mBands[static_cast<std::size_t>(b - 1)].mOn <= 0)
            continue;
        const float d = GetMarkerCentre(b).getDistanceSquaredFrom(inAt.toFloat());
        if (b == 1 && d >= 100000.0f)
            continue;
        if (best == -1 || d < bestDistance)
        {
            best = b;
            bestDistance = d;
        }
    }
    // Compared with a squared distance, so a point size of 10 gives 30, a radius of about 5.5 px.
    // With a pin image the radius is half its scaled height: 21 px at scale 1 gives 10.5 * 10.5 =
    // 110.25, cut to 110.
    float limit = 3.0f * static_cast<float>(mAttributes.mPointSize);
    if (mPinHeight > 0)
    {
        const float half = 0.5f * static_cast<float>(mPinHeight) * Scale();
        limit = static_cast<float>(static_cast<int>(half * half));
    }
    return best != -1 && bestDistance <= limit ? best : -1;
}

// Needs a selected band, because mSelectedBand - 1 is used as an index. The Q is framed along with
// frequency and gain whichever button is down; the shelves, having no Q position, skip it.
void DeprecatedParamEQ::FrameEdit(bool inBegin)
{
    const auto b = static_cast<std::size_t>(mSelectedBand - 1);
    for (int position : {kFrequencyAt[b], kGainAt[b], kQAt[b]})
        if (position >= 0)
            Envelopes::FrameParamEdit(*this, mParamIds[static_cast<std::size_t>(position)], inBegin);
}

// A left edit sets frequency and gain; a right edit uses inValue as an offset from the Q at the
// press. With 0.5 at the press, dragging down a fifth of the usable height gives 0.5 - 0.2 = 0.3.
// On a shelf a right edit writes nothing.
void DeprecatedParamEQ::WriteBand(float inFrequency, float inValue, bool inRight)
{
    const auto b = static_cast<std::size_t>(mSelectedBand - 1);
    const auto write = [this](int inPosition, float inV) {
        const int id = mParamIds[static_cast<std::size_t>(inPosition)];
        if (id != -1)
            SetParamNormalizedValue(id, inV, true);
    };
    if (!inRight)
    {
        write(kFrequencyAt[b], inFrequency);
        write(kGainAt[b], inValue);
    }
    else if (kQAt[b] >= 0)
        write(kQAt[b], std::clamp(mQAtPress - inValue, 0.0f, 1.0f));
}

void DeprecatedParamEQ::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    const juce::Point<int> at = inEvent.getPosition();
    mSelectedBand = HitTest(at);
    if (mSelectedBand != -1)
    {
        // The edit is opened before the first write, and the Q is stored before WriteBand uses it.
        // A left press moves the marker to the mouse at once; a right press passes 0 and so keeps
        // the Q.
        FrameEdit(true);
        mQAtPress = mBands[static_cast<std::size_t>(mSelectedBand - 1)].mQ;
        const bool right = inEvent.mods.isRightButtonDown();
        // A widget of no size yet still maps: a 0 divisor would give an infinite
        // or not-a-number value, written to the parameter.
        const auto u = static_cast<float>(std::max(mAxis.UsableHeight(), 1));
        const float frequency = std::clamp(
            mAxis.XToBandValue(mBands[static_cast<std::size_t>(mSelectedBand - 1)], static_cast<float>(at.x)), 0.0f,
            1.0f);
        const float gain = right ? 0.0f : std::clamp(1.0f - static_cast<float>(at.y - mAxis.mTop) / u, 0.0f, 1.0f);
        WriteBand(frequency, gain, right);
        UpdateViewFromModel(0);
    }
    SmartComponent::mouseDown(inEvent);
}

void DeprecatedParamEQ::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    if (mSelectedBand != -1)
    {
        const juce::Point<int> at = inEvent.getPosition();
        const bool right = inEvent.mods.isRightButtonDown();
        // A widget of no size yet still maps: a 0 divisor would give an infinite
        // or not-a-number value, written to the parameter.
        const auto u = static_cast<float>(std::max(mAxis.UsableHeight(), 1));
        const float frequency = std::clamp(
            mAxis.XToBandValue(mBands[static_cast<std::size_t>(mSelectedBand - 1)], static_cast<float>(at.x)), 0.0f,
            1.0f);
        // The right-button value is the whole distance from the press, not the step since the last
        // event, so mQAtPress must stay unchanged during the drag. Down is positive and lowers the
        // Q.
        const float value =
            right
                ? std::clamp(static_cast<float>(juce::roundToInt(inEvent.getDistanceFromDragStartY())) / u, -1.0f, 1.0f)
                : std::clamp(1.0f - static_cast<float>(at.y - mAxis.mTop) / u, 0.0f, 1.0f);
        WriteBand(frequency, value, right);
        UpdateViewFromModel(0);
    }
    SmartComponent::mouseDrag(inEvent);
}

void DeprecatedParamEQ::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsEnabledForMouse())
        return;
    // Closes the edit opened by the press. This has to come before the selection is cleared, since
    // FrameEdit finds the parameters through mSelectedBand.
    if (mSelectedBand != -1)
        FrameEdit(false);
    mSelectedBand = -1;
    SmartComponent::mouseUp(inEvent);
}

void DeprecatedParamEQ::PaintContent(juce::Graphics& g)
{
    const float s = Scale();
    const auto height = static_cast<float>(getHeight());
    const juce::Colour colour = mAttributes.mColour;
    if (mAttributes.mDrawGrid)
    {
        DrawFrequencyGrid(g);
        DrawLevelGrid(g);
        g.setColour(colour);
        g.drawRoundedRectangle(static_cast<float>(mAxis.mLeft), static_cast<float>(mAxis.mTop),
                               mAxis.FrequencyToX(mAxis.mMaxFrequency) - static_cast<float>(mAxis.mLeft) - 1.5f,
                               static_cast<float>(mAxis.UsableHeight() - 1), 4.0f, 2.0f);
    }
    if (mAttributes.mDrawGlow)
        ALookAndFeel::GetInstance()->DrawPathWithGlow(g, mCurve, 3.0f * s, 30.0f * s, colour);
    else
    {
        g.setColour(colour);
        g.strokePath(mCurve, juce::PathStrokeType(3.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    const juce::Colour foreground = Envelopes::ScaleAlpha(GetLookColour(kForegroundColour, kNormalLook), 0.5f);
    // Both ends have the same colour and the middle is transparent, so the fill fades out towards
    // half the widget's height and is strongest above a quarter and below three quarters of it.
    juce::ColourGradient fade(foreground, 0.0f, 0.75f * height, foreground, 0.0f, 0.25f * height, false);
    fade.addColour(0.5, foreground.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(fade);
    g.fillPath(mFill);

    const juce::Image pin = FindNamedImage("pin-image");
    const int size = mAttributes.mPointSize;
    for (int b = 1; b <= kBandCount; ++b)
    {
        if (mBands[static_cast<std::size_t>(b - 1)].mOn <= 0)
            continue;
        const juce::Point<float> centre = GetMarkerCentre(b);
        const float x = centre.x;
        const auto y = static_cast<float>(static_cast<int>(centre.y));
        g.setColour(colour);
        if (pin.isValid())
        {
            // The pin is drawn as a square of its scaled height, whatever the width of the image.
            // The plain dot below keeps its point size at every scale and carries the band number
            // under it.
            const auto side = static_cast<float>(static_cast<int>(static_cast<float>(mPinHeight) * s));
            g.drawImage(pin, juce::Rectangle<float>(x - side / 2.0f, y - side / 2.0f, side, side));
        }
        else
        {
            const auto d = static_cast<float>(size);
            g.fillEllipse(x - d / 2.0f, y - d / 2.0f, d, d);
            g.drawText(std::to_string(b), static_cast<int>(x - d / 2.0f), static_cast<int>(y + d / 2.0f) + 2, size, 10,
                       juce::Justification::centred, true);
        }
    }
}

void DeprecatedParamEQ::DrawFrequencyGrid(juce::Graphics& g)
{
    g.setFont(juce::Font(8.0f));
    const int n = mAttributes.mFrequencyLines;
    const int a = mAxis.mLeft - 2;
    const int c = a / 2;
    const int height = getHeight();
    const auto labelY = static_cast<int>(static_cast<float>(height) - 8.0f);
    // An integer quotient: 12 to 20000 Hz gives 1666, not 1666.67. The last step thus computes 12
    // * 1666 = 19992, and the label at i == n prints mMaxFrequency itself instead.
    const double ratio = static_cast<double>(mAxis.mMaxFrequency / mAxis.mMinFrequency);
    for (int i = 0; i <= n; ++i)
    {
        // Equal steps on a logarithmic scale: with 11 lines over 12 to 20000 Hz each frequency is
        // about 1.96 times the one before, so the second label stands near 23.6 Hz. The two end
        // positions get a label but no line.
        const double f = mAxis.mMinFrequency * std::pow(10.0, i * std::log10(ratio) / n);
        const float x = mAxis.FrequencyToX(f);
        const auto xi = static_cast<int>(x);
        g.setColour(mAttributes.mColour);
        if (i == 0)
            g.drawText(EqResponse::FormatFrequency(static_cast<float>(f)) + "Hz", xi - c, labelY, a, 8,
                       juce::Justification::centred, false);
        else if (i == n)
            g.drawText(EqResponse::FormatFrequency(static_cast<float>(mAxis.mMaxFrequency)), xi - c - 12, labelY,
                       mAxis.mRight + a, 8, juce::Justification::centred, false);
        else
        {
            g.drawText(EqResponse::FormatFrequency(static_cast<float>(f)), xi - 3 - c, labelY, a, 8,
                       juce::Justification::centred, false);
            g.setColour(mGridColour);
            g.drawLine(x, static_cast<float>(mAxis.mTop), x, static_cast<float>(height - mAxis.mBottom), 1.0f);
        }
    }
}

void DeprecatedParamEQ::DrawLevelGrid(juce::Graphics& g)
{
    g.setFont(juce::Font(8.0f));
    const int m = mAttributes.mLevelLines;
    const auto right = static_cast<float>(static_cast<int>(mAxis.FrequencyToX(mAxis.mMaxFrequency) - 0.5f));
    // With 2 level lines and a range of 40 the labels are -40, -20, 0, 20 and 40, and lines are
    // drawn at -20, 0 and 20, the zero line in the full colour. A negative count passes the
    // constructor, but the loop then never runs and no level is drawn.
    for (int i = -m; i <= m; ++i)
    {
        const float level = static_cast<float>(i) * mAxis.mRange / static_cast<float>(mAttributes.mLevelLines);
        const float y = mAxis.LevelToY(level, false);
        if (i > -m && i < m)
        {
            g.setColour(i == 0 ? mAttributes.mColour : mGridColour);
            g.drawLine(static_cast<float>(mAxis.mLeft), y, right, y, 1.0f);
        }
        g.setColour(mAttributes.mColour);
        g.drawText(EqResponse::FormatFrequency(level) + " db", 0, static_cast<int>(y - 4.0f), mAxis.mLeft - 4, 8,
                   juce::Justification::centred, false);
    }
}

} // namespace Vorlake::JuceVorlakeLib
