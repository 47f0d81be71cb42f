/*
 * Shows the combined response of several filter bands and lets the user edit them by dragging one
 * point per band. A Band turns its parameters into frequency, gain and Q, computes its magnitude
 * at each pixel column and reports through BandChanged; the owner then multiplies the active bands
 * into one curve of pixel rows, places that band's point and repaints. Edits go the other way: the
 * point callbacks call SetFrequencyAndGain or ChangeQ, which write the parameters and recompute.
 * mBands and mPoints share one index, which is also the EditedBand value. LayoutChildren must have
 * filled the column tables before the curve can be painted or a point dragged with the left
 * button.
 */
#include "widgets/curveviews/MultiBandEQ.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "graphics/AColour.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/views/ViewDrawing.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace EqResponse
{
// Works with squared magnitudes of second-order analog filters and takes the squared frequency
// ratio, so one square root at the end is enough. inA is the square root of the linear gain, so
// the full boost is inA squared: 6 dB gives about 1.41 and 2.0. An unknown type gives 1, which
// leaves the product of the bands unchanged.
double AnalogMagnitude(int inType, double inA, double inW2, double inQ)
{
    const double aw = inA * inW2 / (inQ * inQ);
    switch (inType)
    {
        case Band::kLowShelf:
        {
            // At inW2 = 0 the quotient is inA squared, and so is the result; at 1 numerator and
            // denominator are equal and the result is inA, half the gain in dB; far above, it
            // tends to 1.
            const double n = (inA - inW2) * (inA - inW2) + aw;
            const double d = (1.0 - inA * inW2) * (1.0 - inA * inW2) + aw;
            return inA * std::sqrt(n / d);
        }
        case Band::kHighShelf:
        {
            // The low shelf with numerator and denominator swapped, so the boost lies above the
            // corner: 1 at inW2 = 0 and inA squared far above it.
            const double n = (1.0 - inA * inW2) * (1.0 - inA * inW2) + aw;
            const double d = (inA - inW2) * (inA - inW2) + aw;
            return inA * std::sqrt(n / d);
        }
        case Band::kPeak:
        {
            // Vanishes at the centre frequency, where Q cancels out and the result is inA squared;
            // far from it this term dominates both sides and the result tends to 1.
            const double centre = (1.0 - inW2) * (1.0 - inW2);
            const double n = inA * inA * inW2 / (inQ * inQ) + centre;
            const double d = inW2 / (inQ * inQ * inA * inA) + centre;
            return std::sqrt(n / d);
        }
        default:
            return 1.0;
    }
}
} // namespace EqResponse

namespace
{
// Where a declaration error is reported from, the same on every build.
constexpr const char* kSource = "jucevorlakelib/src/widgets/MultiBandEQ";

// Must follow the order of the Role values, because RolesOf uses the position in this table as the
// role index.
constexpr const char* kRoleNames[Band::kRoleCount] = {"Freq", "Gain", "Q", "Active", "FreqControl"};
constexpr juce::uint32 kForegroundMarker = 0x00FFFFFFu;

// The parameter of each role, checked before any binding is made.
std::array<int, Band::kRoleCount> RolesOf(const std::vector<int>& inIds, const std::vector<std::string>& inNames)
{
    if (inIds.size() > Band::kRoleCount)
        throw CException(MakeMessage("[MultiBandEQ] Too many parameters for a band."), kSource, __LINE__);
    std::array<int, Band::kRoleCount> roles;
    roles.fill(-1);
    // Titles that match no role are ignored, a title given twice keeps the later id, and a role
    // with no title stays -1, which the other methods read as absent.
    for (std::size_t i = 0; i < inIds.size() && i < inNames.size(); ++i)
        for (std::size_t r = 0; r < roles.size(); ++r)
            if (inNames[i] == kRoleNames[r])
                roles[r] = inIds[i];
    if (roles[Band::kFreq] == -1)
        throw CException(MakeMessage("[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."), kSource, __LINE__);
    if (roles[Band::kGain] == -1)
        throw CException(MakeMessage("[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."), kSource, __LINE__);
    if (roles[Band::kFreqControl] == -1)
        roles[Band::kFreqControl] = roles[Band::kFreq];
    return roles;
}

// The ids once their roles are known to be complete.
const std::vector<int>& CheckedIds(const std::vector<int>& inIds, const std::vector<std::string>& inNames)
{
    // Called for its exceptions alone; the constructor uses this function in its base initializer,
    // so a bad declaration throws before IViewControlled is constructed.
    RolesOf(inIds, inNames);
    return inIds;
}

MappingTools::ParamMapping MappingOf(IViewControlled& ioView, int inParamId)
{
    // A parameter without a controller, or a controller without a mapping,
    // takes the plain mapping: reading through the missing one would be a
    // null dereference (a crash).
    IBoundParameterController* controller = Envelopes::FindController(ioView, inParamId);
    const MappingTools::ParamMapping* mapping = controller != nullptr ? controller->GetMapping() : nullptr;
    return mapping != nullptr ? *mapping : MappingTools::ParamMapping();
}

bool OwnFlag(const XmlNode& inNode, std::string_view inName, SShared& ioShared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, nullptr);
    if (attribute == nullptr)
        return false;
    return XMLUtils::ParseBoolAttributeWithConstants(attribute, XmlName(&inNode), ioShared.mDoubleConstants,
                                                     ioShared.mStringConstants, ioShared.UsesBraceSyntax());
}
} // namespace

// -- Band ---------------------------------------------------------------------------------------

Band::Band(int inType, Owner* inOwner, std::size_t inIndex, IViewControllerGenerator* inGenerator,
           const std::vector<int>& inParamIds, const std::vector<std::string>& inParamNames, bool inDefaultFreqMapping,
           bool inDefaultGainMapping, bool inDefaultQMapping)
    : IViewControlled(inGenerator, CheckedIds(inParamIds, inParamNames), nullptr), mOwner(inOwner), mType(inType),
      mIndex(inIndex), mRoleParams(RolesOf(inParamIds, inParamNames))
{
    // The mapping is taken from the FreqControl parameter yet also converts the value of Freq, so
    // both must use the same scale.
    mFreqMapping = inDefaultFreqMapping ? MappingTools::ParamMapping(20.0f, 20000.0f, 4, 6.0f)
                                        : MappingOf(*this, mRoleParams[kFreqControl]);
    // Ordered here because a mapping may run from high to low, and std::clamp needs its lower
    // bound first.
    mFreqMin = std::min(mFreqMapping.mMin, mFreqMapping.mMax);
    mFreqMax = std::max(mFreqMapping.mMin, mFreqMapping.mMax);
    mGainMapping = inDefaultGainMapping ? MappingTools::ParamMapping(-15.0f, 15.0f, 1, 0.0f)
                                        : MappingOf(*this, mRoleParams[kGain]);
    mGainMin = std::min(mGainMapping.mMin, mGainMapping.mMax);
    mGainMax = std::max(mGainMapping.mMin, mGainMapping.mMax);
    if (mRoleParams[kQ] != -1)
    {
        mQMapping =
            inDefaultQMapping ? MappingTools::ParamMapping(0.1f, 2.0f, 1, 0.0f) : MappingOf(*this, mRoleParams[kQ]);
        mQMin = std::min(mQMapping.mMin, mQMapping.mMax);
        mQMax = std::max(mQMapping.mMin, mQMapping.mMax);
    }
}

void Band::Refresh()
{
    // FreqControl is left out because it is only written; the shown frequency is read from Freq.
    for (const Role role : {kFreq, kGain, kQ, kActive})
        if (mRoleParams[role] != -1)
            UpdateViewFromModel(mRoleParams[role]);
}

void Band::UpdateViewFromModel(int inParamId)
{
    // Absent roles also hold -1, so without this test the id would match them.
    if (inParamId == -1)
        return;
    IBoundParameterController* controller = Envelopes::FindController(*this, inParamId);
    if (controller == nullptr)
        return;
    const float v = controller->GetNormalizedValue();
    bool changed = false;
    // Only a real change triggers a recompute, which sweeps the columns and has the owner rebuild
    // its whole curve.
    const auto store = [&changed](float& ioField, float inValue) {
        if (inValue != ioField)
        {
            ioField = inValue;
            changed = true;
        }
    };
    if (inParamId == mRoleParams[kFreq])
        store(mFreq, mFreqMapping.ToValue(v));
    if (inParamId == mRoleParams[kGain])
        store(mGain, mGainMapping.ToValue(v));
    if (inParamId == mRoleParams[kQ])
        store(mQ, mQMapping.ToValue(v));
    if (inParamId == mRoleParams[kActive] && (v > 0.5f) != mActive)
    {
        mActive = v > 0.5f;
        changed = true;
    }
    if (changed)
        ComputeResponse(true);
}

void Band::SetFrequencyAndGain(float inFrequency, float inGain)
{
    // The fields are set before the parameters are written, so an update that brings the same
    // values back finds no change. The local copies keep the second write right if the first one
    // comes back through UpdateViewFromModel and changes mGain.
    mFreq = std::clamp(inFrequency, mFreqMin, mFreqMax);
    mGain = std::clamp(inGain, mGainMin, mGainMax);
    const float frequency = mFreq;
    const float gain = mGain;
    SetParamNormalizedValue(mRoleParams[kFreqControl], mFreqMapping.ToNormalized(frequency), true);
    SetParamNormalizedValue(mRoleParams[kGain], mGainMapping.ToNormalized(gain), true);
    ComputeResponse(true);
}

void Band::ChangeQ(float inNormalisedDelta)
{
    if (mRoleParams[kQ] == -1)
        return;
    // The step is taken on the normalized scale, so its effect follows the Q mapping, and it is
    // clamped at the ends: 0.95 plus 0.1 gives 1.
    const float n = std::clamp(mQMapping.ToNormalized(mQ) + inNormalisedDelta, 0.0f, 1.0f);
    const float q = mQMapping.ToValue(n);
    SetParamNormalizedValue(mRoleParams[kQ], n, true);
    mQ = q;
    ComputeResponse(true);
}

void Band::ComputeResponse(bool inNotifyOwner)
{
    mMagnitudes.resize(mFrequencies.size());
    // The constant is ln(10) / 40, so a is 10 to the power gain / 40, the square root of the
    // linear gain: 12 dB gives about 2.0, and its square about 4.0.
    const double a = std::exp(static_cast<double>(mGain) * 0.057564627);
    const double f0 = mFreq;
    for (std::size_t i = 0; i < mFrequencies.size(); ++i)
    {
        const double w = static_cast<double>(mFrequencies[i]) / f0;
        mMagnitudes[i] = static_cast<float>(EqResponse::AnalogMagnitude(mType, a, w * w, mQ));
    }
    // The owner's layout passes false because it recomputes the bands in turn and then builds the
    // curve once.
    if (inNotifyOwner && mOwner != nullptr)
        mOwner->BandChanged(*this, mIndex);
}

// -- MultiBandEQ --------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> MultiBandEQ::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                    const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto eq = std::make_unique<MultiBandEQ>(inName, &ioBuilder, record);
    const Envelopes::AttributeReader read(inNode, shared);
    if (const XmlAttribute* grid = XMLUtils::GetAttribute("grid-color", &inNode, nullptr))
        eq->mGridColour = AColour::ColourFromAttribute(grid, shared);
    eq->mLineThickness = read.Float("line-thickness", eq->mLineThickness);
    eq->mPrettyAlphaAmount = read.Float("pretty-alpha-amount", eq->mPrettyAlphaAmount);
    eq->mAlphaColour = read.Colour("alpha-color", eq->mAlphaColour);
    Envelopes::DraggablePoint::GetDraggablePointAttribute(*eq, read);
    // Comes after the attribute reads, since each new point is given the mPointStyle held at that
    // moment.
    eq->ReadBands(inNode, inName, shared);
    ApplyParamDisplayOptions(eq.get(), *eq, ioBuilder.GetShared().mParamTooltipManager, record);
    return eq;
}

MultiBandEQ::MultiBandEQ(const std::string& inName, IViewControllerGenerator* inGenerator,
                         const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, {"EditedBand", "Scale"}, inRecord)
{
    RegisterSlot<void(const std::string&)>("SetAlphaColor",
                                           [this](const std::string& inText) { SetAlphaColour(inText); });
    RegisterSlot<void(const std::string&)>("SetPointsColor",
                                           [this](const std::string& inText) { SetPointsColour(inText); });
}

MultiBandEQ::~MultiBandEQ()
{
    // JUCE does not own child components, so the points are detached before mPoints deletes them.
    // The bands hold a plain pointer to this object and are released while it is still whole.
    removeAllChildren();
    mBands.clear();
    mPoints.clear();
}

void MultiBandEQ::ReadBands(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    std::size_t index = 0;
    for (const XmlNode* child = inNode.first_node("band"); child != nullptr; child = child->next_sibling("band"))
    {
        const ParametersAttributes record = ReadParametersAttributes(child, "", ioShared);
        const std::string typeText = XMLUtils::GetRequiredAttribute(ioShared, "type", child, nullptr, {});
        int type = 0;
        if (typeText == "LowShelf")
            type = Band::kLowShelf;
        else if (typeText == "HiShelf")
            type = Band::kHighShelf;
        else if (typeText == "Peak")
            type = Band::kPeak;
        else
            throw CException(MakeMessage("[MultiBandEQ] Unknown band type : ", typeText, "."), kSource, __LINE__);
        mBands.push_back(std::make_unique<Band>(type, this, index, mGenerator, record.mParamIds, record.mTitles,
                                                OwnFlag(*child, "default-freq-mapping", ioShared),
                                                OwnFlag(*child, "default-gain-mapping", ioShared),
                                                OwnFlag(*child, "default-q-mapping", ioShared)));
        auto point = std::make_unique<Envelopes::DraggablePoint>(inName + std::to_string(index), this,
                                                                 static_cast<int>(index), juce::Point<float>());
        point->SetPointStyle(mPointStyle);
        addChildComponent(point.get(), -1);
        mPoints.push_back(std::move(point));
        ++index;
    }
    // EditedBand is read and written as a band index, so each of its values needs a band and each
    // band a value.
    if (const int edited = ParamIdOf(0); edited != -1)
    {
        const int values = GetParameterController(edited).GetDiscreteValueCount();
        if (values != static_cast<int>(mBands.size()))
            throw CException(MakeMessage("multibandeq ", inName, ": the number of bands (", mBands.size(),
                                         ") must match the number of values in the EditedBand param (", values, ")."),
                             kSource, __LINE__);
    }
    // Runs once all bands and points exist, because a refresh that changes a value calls
    // BandChanged, which walks the bands and places a point.
    for (const auto& band : mBands)
        band->Refresh();
    UpdateSelection();
}

void MultiBandEQ::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const int w = std::max(getWidth(), 0);
    const auto size = static_cast<std::size_t>(w);
    mCurve.assign(size, 1.0f);
    mColumnFrequencies.assign(size, 0.0f);
    mMinorGridColumns.clear();
    mMajorGridColumns.clear();
    const int pointSize = static_cast<int>(GetRenderScale() * 64.0f);
    for (const auto& point : mPoints)
        point->setSize(pointSize, pointSize);
    double decade = 10.0;
    int power = 1;
    float previous = 10.0f;
    for (int a = 0; a < w; ++a)
    {
        // A one-column widget has no span to divide by: 0 / 0 would give NaN
        // column frequencies, and a drag would write NaN into the band's
        // frequency parameter.
        const float x = w > 1 ? static_cast<float>(a) / static_cast<float>(w - 1) : 0.0f;
        const float f = mAxis.FrequencyAt(x);
        mColumnFrequencies[static_cast<std::size_t>(a)] = f;
        // A grid line belongs where the frequency passes a multiple of the current decade. From 99
        // to 101 the floor of the quotient goes from 9 to 10: the column enters the minor list
        // and, having reached ten, the major one too. The decade then moves on to 100, so the next
        // line comes at 200. Several multiples within one column step give a single line.
        if (std::floor(f / decade) != std::floor(previous / decade))
        {
            mMinorGridColumns.push_back(static_cast<std::uint64_t>(a));
            if (f / decade >= 10.0)
            {
                mMajorGridColumns.push_back(static_cast<std::uint64_t>(a));
                ++power;
                decade = std::pow(10.0, power);
            }
        }
        previous = f;
    }
    for (const auto& band : mBands)
    {
        band->mFrequencies = mColumnFrequencies;
        band->ComputeResponse(false);
    }
    ComputeCurve();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
        PlacePoint(i);
}

void MultiBandEQ::ComputeCurve()
{
    // mCurve leaves this method holding pixel rows, so it must restart from 1 each time before
    // magnitudes are multiplied in.
    std::fill(mCurve.begin(), mCurve.end(), 1.0f);
    for (const auto& band : mBands)
    {
        if (!band->IsActive())
            continue;
        const std::size_t n = std::min(mCurve.size(), band->mMagnitudes.size());
        for (std::size_t i = 0; i < n; ++i)
            mCurve[i] *= band->mMagnitudes[i];
    }
    const float lo = mDisplayGainMapping.mMin;
    const float hi = mDisplayGainMapping.mMax;
    const float rows = static_cast<float>(getHeight() - 1);
    for (float& entry : mCurve)
    {
        // The lower limit keeps log10 away from 0 and stops the drop at -120 dB. With a display
        // range of -15 to 15 and a height of 101, 7.5 dB gives (1 - 0.75) * 100 = row 25; gains
        // outside the range give rows outside the widget.
        const float db = 20.0f * std::log10(std::max(entry, 0.000001f));
        entry = (1.0f - (db - lo) / (hi - lo)) * rows;
    }
}

void MultiBandEQ::PlacePoint(std::size_t inIndex)
{
    if (inIndex >= mBands.size() || inIndex >= mPoints.size())
        return;
    const Band& band = *mBands[inIndex];
    Envelopes::DraggablePoint& point = *mPoints[inIndex];
    // The point of an inactive band is hidden and keeps its old position until the band is active
    // again.
    point.setVisible(band.IsActive());
    if (!band.IsActive())
        return;
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    // The gain sits on a fixed -15 to 15 dB scale: 0 dB is halfway down and 7.5 dB a quarter of
    // the way from the top.
    point.SetCentrePosition(w * mAxis.PositionOf(band.GetFrequency()), (1.0f - (band.GetGain() + 15.0f) / 30.0f) * h);
}

void MultiBandEQ::BandChanged(Band& /*inBand*/, std::size_t inIndex)
{
    ComputeCurve();
    PlacePoint(inIndex);
    repaint();
}

void MultiBandEQ::UpdateSelection()
{
    const int edited = ParamIdOf(0);
    if (edited == -1)
        return;
    const int k = GetParameterController(edited).GetDiscreteIndex();
    for (std::size_t i = 0; i < mPoints.size(); ++i)
    {
        const bool selected = static_cast<int>(i) == k;
        if (mPoints[i]->GetStyle().mCircled != selected)
            mPoints[i]->SetCircled(selected);
    }
}

void MultiBandEQ::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    // A new scale needs only a repaint, as PaintContent reads the parameter itself.
    if (inParamId == ParamIdOf(0))
        UpdateSelection();
    else if (inParamId == ParamIdOf(1))
        repaint();
}

void MultiBandEQ::PaintContent(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float half = static_cast<float>(h) * 0.5f;
    g.setColour(GetCurrentDrawable().GetBackground().GetColour());
    g.fillRect(getLocalBounds());
    g.setColour(mGridColour);
    g.fillRect(juce::Rectangle<float>(0.0f, half - 1.0f, static_cast<float>(w), 2.0f));
    // Painted before the layout gave it a curve of W entries, the path would
    // read past the end of the curve and crash.
    if (mCurve.empty() || static_cast<int>(mCurve.size()) != w)
        return;

    float s = 1.0f;
    if (const int scale = ParamIdOf(1); scale != -1)
        s = GetParameterController(scale).GetNormalizedValue();
    // Scales the distance from the middle line: 0 flattens the curve onto it, and with half at 50
    // a row of 25 at scale 0.5 becomes 37.5.
    const auto rowOf = [&](std::size_t i) { return (mCurve[i] - half) * s + half; };
    const juce::Colour faintGrid = ViewDrawing::ScaleAlpha(mGridColour, 0.5f);
    juce::Path curve;
    curve.startNewSubPath(0.0f, rowOf(0));
    std::size_t major = 0;
    std::size_t minor = 0;
    for (int i = 1; i < w; ++i)
    {
        const auto column = static_cast<std::uint64_t>(i);
        // Drawing starts at column 1, so an entry for column 0 is skipped here instead of blocking
        // the ones after it.
        while (minor < mMinorGridColumns.size() && mMinorGridColumns[minor] < column)
            ++minor;
        // A major column is also in the minor list, so both cursors move on and the line is
        // painted once, in the full grid colour.
        if (major < mMajorGridColumns.size() && mMajorGridColumns[major] == column)
        {
            g.setColour(mGridColour);
            g.fillRect(i, 0, 1, h);
            ++major;
            if (minor < mMinorGridColumns.size() && mMinorGridColumns[minor] == column)
                ++minor;
        }
        else if (minor < mMinorGridColumns.size() && mMinorGridColumns[minor] == column)
        {
            g.setColour(faintGrid);
            g.fillRect(i, 0, 1, h);
            ++minor;
        }
        curve.lineTo(static_cast<float>(i), rowOf(static_cast<std::size_t>(i)));
    }

    const juce::Colour foreground = GetCurrentDrawable().GetForeground().GetColour();
    // The alpha of this colour does not matter, since withAlpha below replaces it.
    const juce::Colour fill = mAlphaColour.getARGB() == kForegroundMarker ? foreground : mAlphaColour;
    // 255 times the amount to the nearest integer (halves up): 0 at or below
    // 0, 255 from 1 on.
    const juce::uint8 alpha = ViewDrawing::ScaleAlpha(juce::Colours::black, mPrettyAlphaAmount).getAlpha();
    juce::Path area(curve);
    area.lineTo(static_cast<float>(w), half);
    area.lineTo(0.0f, half);
    area.closeSubPath();
    juce::ColourGradient gradient(fill.withAlpha(alpha), 0.0f, 0.0f, fill.withAlpha(alpha), 0.0f, static_cast<float>(h),
                                  false);
    // Transparent in the middle, so the fill grows stronger with distance from the middle line,
    // above and below.
    gradient.addColour(0.5, fill.withAlpha(static_cast<juce::uint8>(0)));
    g.setGradientFill(gradient);
    g.fillPath(area);
    g.setColour(foreground);
    g.strokePath(curve,
                 juce::PathStrokeType(mLineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// -- Editing --------------------------------------------------------------------------------------

void MultiBandEQ::PointPressed(Envelopes::DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> /*inCentre*/,
                               const juce::MouseEvent& inEvent)
{
    // Sets the reference for the first drag step; without it that step would be measured from an
    // older position and Q would jump.
    if (inEvent.mods.isRightButtonDown())
        mLastQDragY = inEvent.position.y;
    if (const int edited = ParamIdOf(0); edited != -1)
    {
        SetParamDiscreteIndex(edited, inIndex, true);
        UpdateSelection();
    }
}

void MultiBandEQ::PointDragged(Envelopes::DraggablePoint& /*inPoint*/, int inIndex, juce::Point<int> inCentre,
                               const juce::MouseEvent& inEvent)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<std::size_t>(inIndex)];
    if (inEvent.mods.isLeftButtonDown())
    {
        const int w = static_cast<int>(mColumnFrequencies.size());
        const int h = getHeight();
        // Before a layout the column table is empty and the lookup would read
        // past its end (a crash); on a one-row widget the row divides by
        // H - 1 = 0 and NaN would be written into the "Gain" parameter.
        if (w == 0 || h < 2)
            return;
        // The centre may lie outside the widget, hence the clamps. The frequency comes from the
        // column table, so a drag can request only the frequencies that fall on pixel columns.
        const float frequency = mColumnFrequencies[static_cast<std::size_t>(std::clamp(inCentre.x, 0, w - 1))];
        const float row = static_cast<float>(std::clamp(inCentre.y, 0, h - 1));
        band.SetFrequencyAndGain(frequency, mDisplayGainMapping.ToValue(1.0f - row / static_cast<float>(h - 1)));
    }
    else if (inEvent.mods.isRightButtonDown())
    {
        // Measured from the previous event, not from the press. 600 pixels cover the whole
        // normalized range, so 60 pixels down adds 0.1, or takes 0.1 away when the gain is
        // negative.
        const float d = inEvent.position.y - mLastQDragY;
        mLastQDragY = inEvent.position.y;
        const float delta = d * (1.0f / 600.0f);
        band.ChangeQ(band.GetGain() < 0.0f ? -delta : delta);
    }
}

void MultiBandEQ::PointDoubleClicked(Envelopes::DraggablePoint& /*inPoint*/, int inIndex,
                                     const juce::MouseEvent& /*inEvent*/)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<std::size_t>(inIndex)];
    band.SetFrequencyAndGain(band.GetFrequency(), 0.0f);
}

void MultiBandEQ::PointMouseWheel(Envelopes::DraggablePoint& /*inPoint*/, int inIndex,
                                  const juce::MouseEvent& /*inEvent*/, const juce::MouseWheelDetails& inWheel)
{
    if (inIndex < 0 || static_cast<std::size_t>(inIndex) >= mBands.size())
        return;
    Band& band = *mBands[static_cast<std::size_t>(inIndex)];
    // The sign flips once for a negative gain, as in the right-button drag, and once for a
    // reversed wheel; with both, deltaY is used as it is. It counts directly as a normalized Q
    // step.
    band.ChangeQ(inWheel.isReversed == (band.GetGain() < 0.0f) ? inWheel.deltaY : -inWheel.deltaY);
}

// -- Colour slots ---------------------------------------------------------------------------------

juce::Colour MultiBandEQ::ParseColourText(const std::string& inText)
{
    std::size_t used = 0;
    unsigned long long value = 0;
    try
    {
        // The text is read as hexadecimal ARGB: FF0000FF is opaque blue, while 0000FF has alpha 0.
        value = std::stoull(inText, &used, 16);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument("invalid stoul argument");
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range("stoul argument out of range");
    }
    // stoull accepts 64 bits, so the 32-bit limit is checked here and holds alike on platforms
    // with a wide or a narrow unsigned long.
    if (value > 0xFFFFFFFFull)
        throw std::out_of_range("stoul argument out of range");
    return juce::Colour(static_cast<juce::uint32>(value));
}

void MultiBandEQ::SetAlphaColour(const std::string& inText)
{
    // A parse error throws before anything is assigned, so the old colour stays.
    mAlphaColour = ParseColourText(inText);
    repaint();
}

void MultiBandEQ::SetPointsColour(const std::string& inText)
{
    const juce::Colour colour = ParseColourText(inText);
    mPointStyle.mColour = colour;
    for (const auto& point : mPoints)
        if (point->GetStyle().mColour != colour)
            point->SetColour(colour);
}

} // namespace Vorlake::JuceVorlakeLib
