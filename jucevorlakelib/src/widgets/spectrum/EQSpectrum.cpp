/*
 * Draws filter curves and draggable band handles over the base spectrum. Create reads the XML,
 * sorts the parameter ids and picks one of four kinds: curves received as data blocks, a curve
 * computed from EQ or from filter parameters, or a high pass/low pass outline. A parameter change
 * either copies a block into its curve or sets a flag that the timer answers by recomputing. Mouse
 * edits go back to the parameters as normalised values. CopyFrame takes curves, colours, mouse and
 * selection into mFrame under mFrameLock, so the curves and fills are drawn without holding it.
 */
#include "widgets/spectrum/EQSpectrum.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/GLDraw.h"
#include "graphics/IDrawable.h"
#include "widgets/sliders/SliderReading.h"
#include "widgets/spectrum/EqCurves.h"

#include "basictools/Exception.h"
#include "basictools/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr const char* kSource = "jucevorlakelib/src/widgets/EQSpectrum";

// The line is an argument because __LINE__ expands where it is written: each caller reports its
// own place.
[[noreturn]] void Fail(const std::string& inMessage, int inLine)
{
    throw CException(inMessage, kSource, inLine);
}

// The order is the layout of mOwnIds for force-eq, three entries per band: frequency, gain, shape.
// FrequencyId, LevelId and ShapeId compute band * 3 plus 0, 1 or 2, so Bell Gain is 1 * 3 + 1 = 4.
// RecomputeCurve reads the same positions, so a reordering must change all of them.
const std::vector<std::string>& EqNames()
{
    static const std::vector<std::string> kNames = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                                    "Bell Frequency",       "Bell Gain",       "Bell Q",
                                                    "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
    return kNames;
}
// Two entries per band, frequency then resonance, with the low pass as band 0 and the high pass as
// band 1.
const std::vector<std::string>& FilterNames()
{
    static const std::vector<std::string> kNames = {"Low Pass Frequency", "Low Pass Resonance", "High Pass Frequency",
                                                    "High Pass Resonance"};
    return kNames;
}
// One entry per band, and the high pass comes first here, the reverse of FilterNames. ParamsInfo,
// mouseDrag and the outline drawing rely on band 0 being the high pass.
const std::vector<std::string>& EdgeNames()
{
    static const std::vector<std::string> kNames = {"High Pass Frequency", "Low Pass Frequency"};
    return kNames;
}

// The named ids of a computed type: the band ids in table order, the stream
// ids at their numbers, and the edited-band id. Throws the type's message for
// a name it does not know.
struct NamedIds
{
    std::vector<int> mBands;
    std::vector<int> mStreams;
    int mEditedBand = -1;
};
NamedIds SortNamedIds(const ParametersAttributes& inRecord, const std::vector<std::string>& inNames,
                      std::size_t inStreams, bool inEditedBandAllowed, const std::string& inUnknown)
{
    NamedIds ids;
    // A slot that no name fills stays -1, the mark for an absent parameter.
    ids.mBands.assign(inNames.size(), -1);
    ids.mStreams.assign(inStreams, -1);
    const std::string stream = "Spectrum Stream";
    // Titles are read at the index of the ids, so the caller must first check that both lists have
    // the same length. A name given twice keeps its last id.
    for (std::size_t i = 0; i < inRecord.mParamIds.size(); ++i)
    {
        const std::string& name = inRecord.mTitles[i];
        const int id = inRecord.mParamIds[i];
        const auto found = std::find(inNames.begin(), inNames.end(), name);
        if (found != inNames.end())
            ids.mBands[static_cast<std::size_t>(found - inNames.begin())] = id;
        else if (inEditedBandAllowed && name == "Edited_Band")
            ids.mEditedBand = id;
        else if (name.rfind(stream, 0) == 0 && name.size() > 16)
        {
            // The prefix has 15 characters and one separator follows it, so the number starts at
            // 16: "Spectrum Stream 2" gives "2" and fills slot 1.
            const std::string digits = name.substr(16);
            const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit);
            // Text that is not a number becomes 0, which the range check below rejects together
            // with a stream number above the declared count.
            const long index = number ? std::strtol(digits.c_str(), nullptr, 10) : 0;
            if (index < 1 || index > static_cast<long>(inStreams))
                Fail(inUnknown, __LINE__);
            ids.mStreams[static_cast<std::size_t>(index - 1)] = id;
        }
        else
            Fail(inUnknown, __LINE__);
    }
    return ids;
}
} // namespace

EQSpectrum::EQSpectrum(const std::string& inName, IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inStreamIds, int inType, const std::vector<int>& inOwnIds,
                       std::size_t inCurveCount)
    : Spectrum(inName, inGenerator, inStreamIds, 4.0f), mType(inType), mOwnIds(inOwnIds), mCurves(inCurveCount)
{
    // The frame holds as many curves as the widget, so CopyFrame can use one index for both.
    mFrame.mCurves.resize(inCurveCount);
    InitParamController(inOwnIds);
    // Slots number the curves from 1. A number outside the range becomes -1, and the slot then
    // leaves the curves alone.
    const auto curveIndex = [this](int inIndex) {
        return inIndex >= 1 && inIndex <= static_cast<int>(mCurves.size()) ? inIndex - 1 : -1;
    };
    RegisterSlot<void(int, int)>("DisplayFilter", [this, curveIndex](int inIndex, int inShow) {
        if (const int i = curveIndex(inIndex); i >= 0)
        {
            const std::lock_guard<std::mutex> guard(mFrameLock);
            // Hidden at once; shown again, the curve fades in from transparent.
            Curve& curve = mCurves[static_cast<std::size_t>(i)];
            // The flag and the fade change under one lock, so a frame cannot see a curve that is
            // shown but whose fade has not been set up.
            curve.mDisplayed = inShow > 0;
            if (curve.mDisplayed)
                curve.mFade.Start(curve.mColour);
            else
                curve.mFade.Reset(curve.mColour.withAlpha(static_cast<juce::uint8>(0)));
        }
        repaint();
    });
    RegisterSlot<void(int)>("SetFilterMindB", [this](int inDb) {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        mFilterMinDb = static_cast<float>(inDb);
        repaint();
    });
    RegisterSlot<void(int)>("SetFilterMaxdB", [this](int inDb) {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        mFilterMaxDb = static_cast<float>(inDb);
        repaint();
    });
    // Takes a pair such as "1,2" and a flag that adds or removes it. The first strtol stops at the
    // comma and the second starts after it, giving indices 0 and 1. A missing number reads as 0,
    // becomes -1 and is rejected.
    RegisterSlot<void(const std::string&, int)>("FillBetweenFilters", [this](const std::string& inPair, int inFlag) {
        const std::size_t comma = inPair.find(',');
        if (comma == std::string::npos)
            return;
        const long a = std::strtol(inPair.c_str(), nullptr, 10) - 1;
        const long b = std::strtol(inPair.c_str() + comma + 1, nullptr, 10) - 1;
        const long count = static_cast<long>(mCurves.size());
        if (a < 0 || b < 0 || a >= count || b >= count)
            return;
        const std::pair<std::size_t, std::size_t> pair{static_cast<std::size_t>(a), static_cast<std::size_t>(b)};
        // A pair has no direction: "2,1" matches a stored "1,2", so it is not added a second time
        // and either spelling removes it.
        const auto same = [&pair](const std::pair<std::size_t, std::size_t>& inOther) {
            return inOther == pair || (inOther.first == pair.second && inOther.second == pair.first);
        };
        const std::lock_guard<std::mutex> guard(mFrameLock);
        const auto found = std::find_if(mFillPairs.begin(), mFillPairs.end(), same);
        // Adding a pair that is there, or removing one that is not, leaves both the list and the
        // fade as they are.
        if (inFlag != 0 && found == mFillPairs.end())
        {
            mFillPairs.push_back(pair);
            mFillFade.Start(mFillColour);
        }
        else if (inFlag == 0 && found != mFillPairs.end())
        {
            mFillPairs.erase(found);
            mFillFade.Reset(mFillColour.withAlpha(static_cast<juce::uint8>(0)));
        }
        repaint();
    });
    const auto colourSlot = [this](juce::Colour& ioColour) {
        // The slot captures the member that was passed in, not the parameter of the outer lambda,
        // so the reference is still good after colourSlot has returned.
        return [this, &ioColour](const std::string& inText) {
            // Parsed before the lock is taken, so a frame waits for no more than the assignment.
            const juce::Colour colour = ColourFromHexText(inText);
            {
                const std::lock_guard<std::mutex> guard(mFrameLock);
                ioColour = colour;
            }
            repaint();
        };
    };
    // Not made with colourSlot, because the fill is drawn with the fade's current colour: setting
    // mFillColour alone would not change the picture.
    RegisterSlot<void(const std::string&)>("SetFillBetweenFiltersColor", [this](const std::string& inText) {
        const juce::Colour colour = ColourFromHexText(inText);
        {
            const std::lock_guard<std::mutex> guard(mFrameLock);
            mFillColour = colour;
            mFillFade.Start(mFillColour);
        }
        repaint();
    });
    RegisterSlot<void(const std::string&)>("SetControlPointsColor", colourSlot(mPointColour));
    RegisterSlot<void(const std::string&)>("SetFilterControlSelectedPointBorderColor",
                                           colourSlot(mSelectedBorderColour));
    // As with the fill, the curve is drawn in its fade's colour, so the new colour has to be given
    // to the fade as its target.
    RegisterSlot<void(const std::string&, int)>("SetFilterColor",
                                                [this, curveIndex](const std::string& inText, int inIndex) {
                                                    if (const int i = curveIndex(inIndex); i >= 0)
                                                    {
                                                        const std::lock_guard<std::mutex> guard(mFrameLock);
                                                        Curve& curve = mCurves[static_cast<std::size_t>(i)];
                                                        curve.mColour = ColourFromHexText(inText);
                                                        curve.mFade.Start(curve.mColour);
                                                    }
                                                    repaint();
                                                });
}

EQSpectrum::~EQSpectrum() = default;

// Returns null for a filter-curve-type it does not know, and throws when parameters are too few,
// unnamed where names are needed, or wrongly named. The feedback type finds its parameters by
// position, the three others by title.
std::unique_ptr<SmartComponent> EQSpectrum::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // A node with a single parameter may carry it in mParamId alone. It becomes a list of one, so
    // the counts below include it.
    if (record.mParamIds.empty() && record.mParamId != -1)
        record.mParamIds = {record.mParamId};
    const SliderReading::Reader r(inNode, shared);
    const XmlNode* style = r.mStyle;
    const auto required = [&](const char* inAttribute) {
        return XMLUtils::GetRequiredAttribute(shared, inAttribute, &inNode, style, inName);
    };
    const auto unsignedOf = [&](const char* inAttribute) {
        return static_cast<std::size_t>(XMLUtils::GetRequiredAttributeWithMax<std::uint64_t>(
            inAttribute, &inNode, style, shared.mDoubleConstants, inName));
    };
    const std::size_t streams = unsignedOf("nb-spectrum-streams");
    const bool editedBand = r.Bool("edited-band-param", false);
    const std::string type = required("filter-curve-type");
    const std::size_t count = record.mParamIds.size();
    // True only with one title per id, which SortNamedIds needs for its indexing.
    const bool named = record.mTitles.size() == count;

    std::unique_ptr<EQSpectrum> spectrum;
    std::size_t colourCount = streams;
    int editedId = -1;
    if (type == "feedback")
    {
        // The ids come in a fixed order: the streams, the feedback curves, and the width parameter
        // last. With 2 streams and 3 feedbacks at least 6 ids are needed: 0 and 1 are streams, 2
        // to 4 curves, 5 the width.
        const std::size_t filters = unsignedOf("nb-filter-feedbacks");
        if (count < streams + filters + 1)
            Fail(inName + ": not enough stream/feedback parameters provided. " + "nb-spectrum-streams" + " = " +
                     std::to_string(streams) + " . " + "nb-filter-feedbacks" + " = " + std::to_string(filters),
                 __LINE__);
        const std::vector<int> streamIds(record.mParamIds.begin(),
                                         record.mParamIds.begin() + static_cast<std::ptrdiff_t>(streams));
        // Runs up to the next to last id rather than stopping at the declared count, so extra ids
        // become curves too: 8 ids with 2 streams make 5 curves.
        std::vector<int> feedback(record.mParamIds.begin() + static_cast<std::ptrdiff_t>(streams),
                                  record.mParamIds.end() - 1);
        // The width id goes along to the constructor so that it gets a controller like the curves
        // do.
        std::vector<int> own = feedback;
        own.push_back(record.mParamIds.back());
        spectrum = std::make_unique<EQSpectrum>(inName, &ioBuilder, streamIds, kFeedback, own, feedback.size());
        // Narrowed again to the curves alone: UpdateViewFromModel uses a position in mOwnIds as an
        // index into mCurves, and the width has no curve there.
        spectrum->mOwnIds = feedback;
        spectrum->mWidthId = record.mParamIds.back();
        colourCount = count;
    }
    else if (type == "force-eq" || type == "force-filter" || type == "simple-hp-lp")
    {
        const bool eq = type == "force-eq";
        const bool simple = type == "simple-hp-lp";
        const std::vector<std::string>& names = eq ? EqNames() : simple ? EdgeNames() : FilterNames();
        // The edited-band parameter counts only for the two force types. For force-eq with 1
        // stream and an edited band, 1 + 1 + 9 = 11 ids are needed.
        const std::size_t needed = streams + (simple ? 0 : (editedBand ? 1 : 0)) + names.size();
        if (count < needed)
            Fail(inName + (eq       ? ": not enough spectrum stream + force EQ parameters provided."
                           : simple ? ": not enough spectrum stream + Hp Lp parameters provided."
                                    : ": not enough spectrum stream + force Filter parameters provided."),
                 __LINE__);
        if (!named)
            Fail(inName + ": Each parameter must be named.", __LINE__);
        // Edited_Band is accepted for the force types and is an unknown name, hence an error, for
        // simple-hp-lp.
        const NamedIds ids = SortNamedIds(record, names, streams, !simple,
                                          inName + (simple ? ": unknown parameter for simple-hp-lp mode."
                                                           : ": unknown parameter for force-eq mode."));
        const int curveType = eq ? kForceEq : simple ? kSimpleHpLp : kForceFilter;
        // These types have one curve, whatever the number of bands.
        spectrum = std::make_unique<EQSpectrum>(inName, &ioBuilder, ids.mStreams, curveType, ids.mBands, 1);
        editedId = ids.mEditedBand;
    }
    else
        return nullptr;
    spectrum->InitFromXml(inNode, shared, colourCount);
    // Only this type answers the parameter information lists (the selected
    // edge's frequency): it takes the node's tooltip options.
    if (spectrum->mType == kSimpleHpLp)
        ApplyParamDisplayOptions(spectrum.get(), *spectrum, BuildParamTooltipManager(shared), record);
    // With the option on, band 0 is selected from the start, even when there is no parameter to
    // hold the choice and editedId is -1.
    if (editedBand)
    {
        spectrum->mEditedBandId = editedId;
        // The edited-band id was not among the ids given to the constructor, so its controller is
        // set up here.
        if (editedId != -1)
            spectrum->InitParamController({editedId});
        spectrum->mSelectedBand = 0;
    }
    return spectrum;
}

void EQSpectrum::InitFromXml(const XmlNode& inNode, SShared& ioShared, std::size_t inStreamCount)
{
    Spectrum::InitFromXml(inNode, ioShared, inStreamCount);
    const SliderReading::Reader r(inNode, ioShared);
    const float plainThickness = r.Float("filter-curve-thickness", 4.0f);
    for (std::size_t i = 0; i < mCurves.size(); ++i)
    {
        // A single curve reads "filter-color"; several read "filter-color-1", "filter-color-2" and
        // so on, numbered from 1 like the slots.
        const std::string suffix = mCurves.size() == 1 ? "" : "-" + std::to_string(i + 1);
        mCurves[i].mColour = r.Colour("filter-color" + suffix, mCurves[i].mColour);
        mCurves[i].mThickness = plainThickness;
        // With several curves, each may override the common thickness. An attribute that is
        // missing keeps the common value, while one that yields no number gives 0.
        if (!suffix.empty())
            if (const XmlAttribute* own = inNode.first_attribute(("filter-curve-thickness" + suffix).c_str()))
                mCurves[i].mThickness = ReadLeadingFloat(own->value()).value_or(0.0f);
    }
    mRightClickControl = r.Bool("enable-right-click-control", false);
    mFilterMinDb = r.Float("filter-min-db", -30.0f);
    mFilterMaxDb = r.Float("filter-max-db", 20.0f);
    mLegendColour = r.Colour("filter-legend-color", mLegendColour);
    mFillColour = r.Colour("fill-between-filters-color", mFillColour);
    mPointColour = r.Colour("filter-control-points-color", mPointColour);
    mSelectedFillColour = r.Colour("filter-control-selected-point-fill-color", mSelectedFillColour);
    mSelectedBorderColour = r.Colour("filter-control-selected-point-border-color", mSelectedBorderColour);
    // Same "1,2" form as the FillBetweenFilters slot. A pair without a comma, or naming a curve
    // that does not exist, is ignored.
    if (const XmlAttribute* fill = inNode.first_attribute("fill-between-filters"))
    {
        const std::string pair = fill->value();
        const std::size_t comma = pair.find(',');
        if (comma != std::string::npos)
        {
            const long a = std::strtol(pair.c_str(), nullptr, 10) - 1;
            const long b = std::strtol(pair.c_str() + comma + 1, nullptr, 10) - 1;
            if (a >= 0 && b >= 0 && a < static_cast<long>(mCurves.size()) && b < static_cast<long>(mCurves.size()))
                mFillPairs.emplace_back(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
        }
    }
    mSimpleCircles = r.Text("point-style", "double-circle") == "simple-circle";
    mResetFrequency = r.Bool("reset-frequency", true);
    // Every fade lasts the same number of frames, one per pull period.
    const int frames =
        std::max(static_cast<int>(r.Float("fill-between-filters-fadein", 0.0f) / static_cast<float>(mPullPeriodMs)), 1);
    // Fades start idle at the full colour, so the first picture shows the curves without fading
    // them in.
    for (Curve& curve : mCurves)
    {
        curve.mFade.mFrames = frames;
        curve.mFade.Reset(curve.mColour);
    }
    mFillFade.mFrames = frames;
    mFillFade.Reset(mFillColour);
}

// Takes no lock itself: LayoutChildren calls it with mFrameLock held, and a std::mutex must not be
// locked twice by one thread. Without pairs the fill rests transparent, so that the first pair
// added has something to fade in from.
void EQSpectrum::ResetFades()
{
    for (Curve& curve : mCurves)
        curve.mFade.Reset(curve.mColour);
    mFillFade.Reset(mFillPairs.empty() ? mFillColour.withAlpha(static_cast<juce::uint8>(0)) : mFillColour);
}

// The caller holds mFrameLock. A curve needs one value per pixel column, so after a resize it
// stays out of the picture until values of the new width arrive. A running fade keeps it drawn
// whatever its displayed flag says.
bool EQSpectrum::CurveDrawn(const Curve& inCurve, std::size_t inWidth) const
{
    return inCurve.mValues.size() == inWidth && inCurve.mHasCurve && (inCurve.mDisplayed || inCurve.mFade.IsRunning());
}

// The caller holds mFrameLock. A fill needs values from both curves, and both must be displayed
// unless the fill's own fade is running.
bool EQSpectrum::FillDrawn(std::size_t inA, std::size_t inB, std::size_t inWidth) const
{
    if (inA >= mCurves.size() || inB >= mCurves.size())
        return false;
    const Curve& first = mCurves[inA];
    const Curve& second = mCurves[inB];
    // The quads walk both curves point by point: a curve of another length
    // (one the engine has not resized yet) would be read past its end.
    return first.mHasCurve && second.mHasCurve && first.mValues.size() == inWidth && second.mValues.size() == inWidth &&
           ((first.mDisplayed && second.mDisplayed) || mFillFade.IsRunning());
}

// The entry that takes the lock. CopyFrame already holds it and therefore calls AdvanceFadesLocked
// directly.
void EQSpectrum::AdvanceFades()
{
    const std::lock_guard<std::mutex> guard(mFrameLock);
    AdvanceFadesLocked(static_cast<std::size_t>(std::max(0, getWidth())));
}

// A fade moves only if its curve can be drawn at this width. A curve still waiting for its values
// thus does not use up its fade unseen.
void EQSpectrum::AdvanceFadesLocked(std::size_t inWidth)
{
    const std::size_t width = inWidth;
    for (Curve& curve : mCurves)
        if (CurveDrawn(curve, width))
            curve.mFade.Advance();
    // One fade serves all the fill pairs, so it moves once per frame however many of them are
    // drawn.
    if (std::any_of(mFillPairs.begin(), mFillPairs.end(),
                    [&](const auto& inPair) { return FillDrawn(inPair.first, inPair.second, width); }))
        mFillFade.Advance();
}

void EQSpectrum::GetParamsInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ParamsInfo(ioList, false);
}

void EQSpectrum::GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList)
{
    ParamsInfo(ioList, true);
}

// Pulls the present values in once, so the view does not have to wait for a first change. Ids of
// -1 are ignored by UpdateViewFromModel. The width parameter is left out, since this widget writes
// it and does not show it.
void EQSpectrum::UpdateAfterChildrenLoading()
{
    for (int id : mOwnIds)
        UpdateViewFromModel(id);
    if (mEditedBandId != -1)
        UpdateViewFromModel(mEditedBandId);
    Spectrum::UpdateAfterChildrenLoading();
}

// Serves both information lists; inOwnText chooses between the controller's own text and a rounded
// number with its unit. The list is cleared first, so another type, or no usable selection, gives
// an empty list rather than old entries.
void EQSpectrum::ParamsInfo(std::vector<ParamTooltipInfo>& ioList, bool inOwnText)
{
    ioList.clear();
    if (mType != kSimpleHpLp || mSelectedBand < 0 || mSelectedBand > 1)
        return;
    // Band 0 is the high pass, band 1 the low pass.
    const int id = FrequencyId(mSelectedBand);
    if (id == -1)
        return;
    IBoundParameterController& controller = GetParameterController(id);
    ParamTooltipInfo info;
    info.mParamId = id;
    info.mName = controller.GetTitle();
    if (inOwnText)
        info.mValueText = controller.GetValueText();
    else
    {
        // A value of 1234.6 with the unit "Hz" becomes "1235 Hz". snprintf cuts a long unit so
        // that the text fits in 29 characters and its terminator.
        char text[30];
        std::snprintf(text, sizeof(text), "%.0f %s", static_cast<double>(Plain(id)), controller.GetUnit().c_str());
        info.mValueText = text;
    }
    ioList.push_back(std::move(info));
}

// An absent parameter reads as 0, so callers can pass an id of -1.
float EQSpectrum::Normalised(int inId)
{
    return inId != -1 ? GetParameterController(inId).GetNormalizedValue() : 0.0f;
}

// The value in the parameter's own unit. Without a mapping the normalised value is taken as it is,
// and an absent parameter gives 0.
float EQSpectrum::Plain(int inId)
{
    if (inId == -1)
        return 0.0f;
    IBoundParameterController& controller = GetParameterController(inId);
    const MappingTools::ParamMapping* mapping = controller.GetMapping();
    const float n = controller.GetNormalizedValue();
    return mapping != nullptr ? mapping->ToValue(n) : n;
}

// Does nothing for an absent parameter and limits the value to 0 to 1, which lets mouseDrag pass
// positions beyond the widget's edges.
void EQSpectrum::Write(int inId, float inNormalised)
{
    if (inId == -1)
        return;
    IBoundParameterController& controller = GetParameterController(inId);
    const float value = std::clamp(inNormalised, 0.0f, 1.0f);
    // A parameter held by the current drag already has an open edit, and a second BeginEdit inside
    // it would break the pairing. One outside a drag gets a complete edit of its own, as when a
    // double click resets it.
    if (std::find(mDragGestureIds.begin(), mDragGestureIds.end(), inId) != mDragGestureIds.end())
    {
        controller.SetNormalizedValue(value, true);
        return;
    }
    controller.BeginEdit();
    controller.SetNormalizedValue(value, true);
    controller.EndEdit();
}

// A drag is one edit on each parameter it moves, open from the press to the
// release: a gesture per mouse step reached the host as many edits (an undo
// step each) and released the parameter between steps, so a host recording
// touch automation dropped back to its recorded curve in between.
void EQSpectrum::BeginDragGesture(int inBand, bool inShape)
{
    // Closes a gesture that is still open, so that its BeginEdit calls get their EndEdit before
    // the list is replaced.
    EndDragGesture();
    if (inShape)
        mDragGestureIds = {ShapeId(inBand)};
    else
        mDragGestureIds = {FrequencyId(inBand), LevelId(inBand)};
    // Drops absent parameters before controllers are asked for: simple-hp-lp has no level, so its
    // {frequency, -1} becomes {frequency}.
    mDragGestureIds.erase(std::remove(mDragGestureIds.begin(), mDragGestureIds.end(), -1), mDragGestureIds.end());
    for (const int id : mDragGestureIds)
        GetParameterController(id).BeginEdit();
}

void EQSpectrum::EndDragGesture()
{
    // The list is emptied before the edits are closed, so a repeated call finds nothing to end.
    // Release, disabling and a press beside the handles can therefore all call this.
    for (const int id : std::exchange(mDragGestureIds, {}))
        GetParameterController(id).EndEdit();
}

void EQSpectrum::Reset(int inId)
{
    // Only a parameter that has a default to return to: one described as not
    // resettable keeps the user's value.
    if (inId != -1 && GetParameterController(inId).AcceptsReset())
        Write(inId, GetParameterController(inId).GetDefaultNormalizedValue());
}

// Sorts a change by id: a data block replaces its curve, a band parameter asks for a recompute,
// the edited band moves the selection, the width is ignored, and the rest goes to the base class.
void EQSpectrum::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    const auto own = std::find(mOwnIds.begin(), mOwnIds.end(), inParamId);
    if (mType == kFeedback && own != mOwnIds.end())
    {
        Curve& curve = mCurves[static_cast<std::size_t>(own - mOwnIds.begin())];
        // A controller that carries no data gives an empty block, and so a curve with no values.
        const auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(inParamId));
        const std::vector<std::uint8_t> block = data != nullptr ? data->GetData() : std::vector<std::uint8_t>{};
        // Whole floats only: a block of 10 bytes gives 2 values and the last 2 bytes are dropped.
        // The copy avoids reading floats straight from a byte buffer, which need not be aligned
        // for them.
        std::vector<float> values(block.size() / sizeof(float));
        if (!values.empty())
            std::memcpy(values.data(), block.data(), values.size() * sizeof(float));
        float sum = 0.0f;
        for (float value : values)
            sum += value;
        bool displayed = false;
        {
            const std::lock_guard<std::mutex> guard(mFrameLock);
            // After the swap, values holds the old buffer, which is freed when the block ends,
            // outside the lock. The size used on the next line is already the new one.
            curve.mValues.swap(values);
            // The curve counts as present when its average is below 60: 100 values must add up to
            // less than 6000. An empty curve fails, as 0 is not less than 0.
            curve.mHasCurve = sum < 60.0f * static_cast<float>(curve.mValues.size());
            displayed = curve.mDisplayed;
        }
        // A hidden curve still keeps its new values but asks for no repaint.
        if (displayed)
            repaint();
        return;
    }
    if (mType != kFeedback && own != mOwnIds.end())
    {
        // Only marked here. Several band parameters changing between two timer ticks then cost one
        // computation instead of one each.
        mNeedsRecompute = true;
        return;
    }
    if (inParamId == mEditedBandId)
    {
        SetSelectedBand(GetParameterController(inParamId).GetDiscreteIndex());
        repaint();
        return;
    }
    if (inParamId == mWidthId)
        return;
    Spectrum::UpdateViewFromModel(inParamId);
}

void EQSpectrum::LayoutChildren()
{
    Spectrum::LayoutChildren();
    // A feedback curve is drawn only when its block holds one value per pixel column, so the width
    // parameter is kept in step with the layout.
    if (mType == kFeedback && mWidthId != -1)
    {
        IBoundParameterController& controller = GetParameterController(mWidthId);
        const MappingTools::ParamMapping* mapping = controller.GetMapping();
        const float width = static_cast<float>(getWidth());
        controller.SetNormalizedValue(mapping != nullptr ? mapping->ToNormalized(width) : width, false);
    }
    // The computed curve also has one value per column, so a new size makes the old one unusable.
    if (mType != kFeedback)
        mNeedsRecompute = true;
    const std::lock_guard<std::mutex> guard(mFrameLock);
    // RenderOpenGLContent compares this width with the one it reserved for, and enlarges its
    // buffers on the next frame after a change.
    mLayoutWidth = static_cast<std::size_t>(std::max(0, getWidth()));
    ResetFades();
}

// One frequency per pixel column, taken from the analysis edges. Columns beyond the last edge stay
// at 0.
std::vector<float> EQSpectrum::PixelFrequencies() const
{
    const std::vector<float>& edges = mAnalysis.GetPointEdges();
    std::vector<float> frequencies(static_cast<std::size_t>(std::max(0, getWidth())), 0.0f);
    for (std::size_t j = 0; j < frequencies.size() && j < edges.size(); ++j)
        frequencies[j] = edges[j];
    return frequencies;
}

// Reads the band parameters at the fixed positions of the name tables. Frequencies and gains go in
// as plain values, while curve shapes, Q and resonances stay normalised.
void EQSpectrum::RecomputeCurve()
{
    const std::vector<float> frequencies = PixelFrequencies();
    // Computed aside and swapped in under the lock: the frames read the curve.
    std::vector<float> values;
    if (mType == kForceEq)
    {
        EqCurves::EqBands bands;
        bands.mLowFrequency = Plain(mOwnIds[0]);
        bands.mLowGainDb = Plain(mOwnIds[1]);
        bands.mLowCurve = Normalised(mOwnIds[2]);
        bands.mBellFrequency = Plain(mOwnIds[3]);
        bands.mBellGainDb = Plain(mOwnIds[4]);
        bands.mBellQ = Normalised(mOwnIds[5]);
        bands.mHighFrequency = Plain(mOwnIds[6]);
        bands.mHighGainDb = Plain(mOwnIds[7]);
        bands.mHighCurve = Normalised(mOwnIds[8]);
        EqCurves::ComputeEq(bands, frequencies, values);
    }
    else if (mType == kForceFilter)
    {
        EqCurves::FilterPair filters;
        filters.mLowPassFrequency = Plain(mOwnIds[0]);
        filters.mLowPassResonance = Normalised(mOwnIds[1]);
        filters.mHighPassFrequency = Plain(mOwnIds[2]);
        filters.mHighPassResonance = Normalised(mOwnIds[3]);
        const auto* lowMapping = GetParameterController(mOwnIds[0]).GetMapping();
        const auto* highMapping = GetParameterController(mOwnIds[2]).GetMapping();
        // A filter at the open end of its range counts as off. With a range of 20 to 20000, a low
        // pass at 20000 is inactive and one at 19999 active; a high pass is inactive at 20.
        // Without a mapping the ends are 1 and 0.
        filters.mLowPassActive = filters.mLowPassFrequency < (lowMapping != nullptr ? lowMapping->mMax : 1.0f);
        filters.mHighPassActive = filters.mHighPassFrequency > (highMapping != nullptr ? highMapping->mMin : 0.0f);
        EqCurves::ComputeFilters(filters, frequencies, values);
    }
    if (mType == kForceEq || mType == kForceFilter)
    {
        const std::lock_guard<std::mutex> guard(mFrameLock);
        mCurves[0].mValues.swap(values);
    }
    // Cleared last, so an exception on the way leaves the flag set and a later tick tries again.
    // For simple-hp-lp this is the only effect, since its outline is built while drawing.
    mNeedsRecompute = false;
}

void EQSpectrum::timerCallback()
{
    Spectrum::timerCallback();
    Guarded("EQSpectrum::timerCallback", [this] {
        // While the widget is not showing, the flag stays set and the work waits for the first
        // tick after it appears.
        if (mNeedsRecompute && isShowing())
        {
            RecomputeCurve();
            TriggerOpenGLRepaint();
        }
    });
}

// Relies on the order of the name tables: three ids per band for EQ, two for the filters, one for
// the edges. Band 2 of the EQ is at 6, the High Shelf Frequency. Feedback has no bands and gives
// -1.
int EQSpectrum::FrequencyId(int inBand) const
{
    switch (mType)
    {
        case kForceEq:
            return mOwnIds[static_cast<std::size_t>(inBand * 3)];
        case kForceFilter:
            return mOwnIds[static_cast<std::size_t>(inBand * 2)];
        case kSimpleHpLp:
            return mOwnIds[static_cast<std::size_t>(inBand)];
        default:
            return -1;
    }
}

// The gain for EQ and the resonance for the filters. The other types have no level, and their -1
// makes Normalised return 0 and Write do nothing.
int EQSpectrum::LevelId(int inBand) const
{
    return mType == kForceEq       ? mOwnIds[static_cast<std::size_t>(inBand * 3 + 1)]
           : mType == kForceFilter ? mOwnIds[static_cast<std::size_t>(inBand * 2 + 1)]
                                   : -1;
}

// Only EQ bands have a shape parameter, the third of their three ids.
int EQSpectrum::ShapeId(int inBand) const
{
    return mType == kForceEq ? mOwnIds[static_cast<std::size_t>(inBand * 3 + 2)] : -1;
}

// The bands of the type, in the order a press tests them and the handles are drawn. For
// simple-hp-lp the low pass comes first, so it is the one taken where both handles overlap.
// Feedback has no handles, so nothing can be hit.
std::vector<int> EQSpectrum::HitOrder() const
{
    switch (mType)
    {
        case kForceEq:
            return {0, 1, 2};
        case kForceFilter:
            return {0, 1};
        case kSimpleHpLp:
            return {1, 0};
        default:
            return {};
    }
}

// The centre of a handle, with y counted from the bottom as the drawing does. In a height of 200,
// an EQ level of 0.25 is at 50. Filter levels use the upper half: 0 is at 100 and 1 at 200. The
// edges have no level and sit at a fixed 0.8 of the height, shifted right by the side padding.
juce::Point<float> EQSpectrum::HandlePosition(int inBand)
{
    const float height = static_cast<float>(getHeight());
    const float x = mAnalysis.FrequencyToX(Plain(FrequencyId(inBand)));
    switch (mType)
    {
        case kForceEq:
            return {x, Normalised(LevelId(inBand)) * height};
        case kForceFilter:
            return {x, (Normalised(LevelId(inBand)) + 1.0f) * 0.5f * height};
        default:
            return {x + static_cast<float>(getWidth()) * mPaddingRatio, 0.8f * height};
    }
}

// Mouse positions count y from the top, so the handle is flipped first: 50 from the bottom in a
// height of 200 becomes 150. Squared distances are compared, which saves the root.
bool EQSpectrum::IsOverHandle(int inBand, juce::Point<int> inMouse)
{
    const float radius = 20.0f * GetRenderScale();
    const juce::Point<float> h = HandlePosition(inBand);
    const float dx = static_cast<float>(inMouse.x) - h.x;
    const float dy = static_cast<float>(inMouse.y) - std::abs(h.y - static_cast<float>(getHeight()));
    return dx * dx + dy * dy < radius * radius;
}

// The first band in hit order whose handle is under the mouse, or -1.
int EQSpectrum::HitBand(juce::Point<int> inMouse)
{
    for (int band : HitOrder())
        if (IsOverHandle(band, inMouse))
            return band;
    return -1;
}

// CopyFrame reads the position while rendering, so it is written under the lock.
void EQSpectrum::SetLastMouse(juce::Point<int> inPosition)
{
    const std::lock_guard<std::mutex> guard(mFrameLock);
    mLastMouse = inPosition;
}

// Locked for the same reason as the mouse position: the frame copy reads the selection to pick the
// highlighted handle.
void EQSpectrum::SetSelectedBand(int inBand)
{
    const std::lock_guard<std::mutex> guard(mFrameLock);
    mSelectedBand = inBand;
}

// Hovering is worked out while drawing, from the stored position, so a move needs a new frame but
// no other work here.
void EQSpectrum::mouseMove(const juce::MouseEvent& inEvent)
{
    SetLastMouse(inEvent.getPosition());
    TriggerOpenGLRepaint();
}

// A hit selects the band, remembers where it was grabbed and opens the edits; a miss keeps the
// selection. The selected band is then written to the edited-band parameter over the range 0 to 1:
// 0, 0.5 and 1 for the three EQ bands, 0 and 1 for the types with two.
void EQSpectrum::mouseDown(const juce::MouseEvent& inEvent)
{
    SetLastMouse(inEvent.getPosition());
    const int band = HitBand(mLastMouse);
    mDraggedBand = band;
    mGrabOffset = {};
    if (band != -1)
    {
        SetSelectedBand(band);
        const juce::Point<float> h = HandlePosition(band);
        // The distance from the mouse to the handle's centre, kept so the handle does not jump
        // under the pointer. In a height of 200, a handle 50 from the bottom pressed at y 145
        // gives (200 - 145) - 50 = 5, and 145 + 5 = 150 is its centre from the top.
        mGrabOffset = {static_cast<int>(h.x) - mLastMouse.x, (getHeight() - mLastMouse.y) - static_cast<int>(h.y)};
        // The condition for a shape drag must match the one in mouseDrag. Otherwise the edits
        // opened here would belong to other parameters than those the drag writes.
        BeginDragGesture(band, mType == kForceEq && inEvent.mods.isRightButtonDown() && mRightClickControl);
    }
    else
        EndDragGesture();
    // The selection is written without notifying this widget: it already
    // shows the band it selected.
    if (mSelectedBand != -1 && mEditedBandId != -1)
        GetParameterController(mEditedBandId)
            .SetNormalizedValue(static_cast<float>(mSelectedBand) / (mType == kForceEq ? 2.0f : 1.0f), false);
}

void EQSpectrum::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!isEnabled() || mDraggedBand == -1)
        return;
    // Saved before it is overwritten: the shape drag works on the movement since the last event,
    // not on the position.
    const juce::Point<int> previous = mLastMouse;
    SetLastMouse(inEvent.getPosition());
    const int width = getWidth();
    const float height = static_cast<float>(getHeight());
    const int targetX = mLastMouse.x + mGrabOffset.x;
    const int targetY = mLastMouse.y + mGrabOffset.y;
    int pixel = 0;
    if (mType == kSimpleHpLp)
    {
        // The edges are placed inside a padding on each side, and the pixel is counted from its
        // inner border. With a width of 400 and a ratio of 0.1, the position is held to 40 to 359
        // and the pixel to 0 to 319.
        const float pad = static_cast<float>(width) * mPaddingRatio;
        pixel = static_cast<int>(
            std::clamp(static_cast<float>(targetX), pad, (1.0f - mPaddingRatio) * static_cast<float>(width) - 1.0f) -
            pad);
    }
    else
        pixel = std::clamp(targetX, 0, std::max(0, width - 1));
    // The same edges place the curve's columns, so a handle lands on the frequency drawn under it.
    // A pixel without an edge gives 0.
    const std::vector<float>& edges = mAnalysis.GetPointEdges();
    const float f =
        pixel >= 0 && static_cast<std::size_t>(pixel) < edges.size() ? edges[static_cast<std::size_t>(pixel)] : 0.0f;
    // The reverse of Plain: from the parameter's own unit to the normalised value that Write
    // expects.
    const auto normalisedOf = [this](int inId, float inPlain) {
        const MappingTools::ParamMapping* mapping = GetParameterController(inId).GetMapping();
        return mapping != nullptr ? mapping->ToNormalized(inPlain) : inPlain;
    };
    const int frequencyId = FrequencyId(mDraggedBand);
    if (mType == kForceEq && inEvent.mods.isRightButtonDown() && mRightClickControl)
    {
        const int shape = ShapeId(mDraggedBand);
        // Relative, unlike the other drags: 20 pixels down in a height of 200 add 0.1 to the
        // shape.
        Write(shape, Normalised(shape) + static_cast<float>(mLastMouse.y - previous.y) / height);
    }
    else if (mType == kForceEq)
    {
        Write(frequencyId, normalisedOf(frequencyId, f));
        // The inverse of HandlePosition: a target 150 from the top in a height of 200 gives a
        // level of 0.25.
        Write(LevelId(mDraggedBand), 1.0f - static_cast<float>(targetY) / height);
    }
    else if (mType == kForceFilter)
    {
        Write(frequencyId, normalisedOf(frequencyId, f));
        // Resonance spans the upper half only. In a height of 200, a target 50 from the top gives
        // 1 - 50 / 100 = 0.5. Below the middle the result is negative and Write raises it to 0.
        Write(LevelId(mDraggedBand), 1.0f - static_cast<float>(targetY) / static_cast<float>(getHeight() / 2));
    }
    else if (mType == kSimpleHpLp)
    {
        // The high pass never passes the low pass, nor the other way round.
        const float bound = Plain(FrequencyId(mDraggedBand == 0 ? 1 : 0));
        // With the low pass at 300, a high pass dragged to 500 is written as 300.
        Write(frequencyId, normalisedOf(frequencyId, mDraggedBand == 0 ? std::min(f, bound) : std::max(f, bound)));
    }
}

void EQSpectrum::mouseUp(const juce::MouseEvent& inEvent)
{
    SetLastMouse(inEvent.getMouseDownPosition());
    mDraggedBand = -1;
    // Closes the edits that mouseDown opened. After a press that hit no handle the list is empty
    // and nothing happens.
    EndDragGesture();
}

void EQSpectrum::enablementChanged()
{
    // Disabled mid-drag, the drag writes nothing more: its edits close now, or
    // the host would keep the band's parameters touched until a release that
    // may never reach a disabled widget.
    if (!isEnabled())
        EndDragGesture();
    Spectrum::enablementChanged();
}

// Returns the parameters of the band under the mouse to their defaults. A right double click on an
// EQ band, where that control is enabled, resets its shape alone; otherwise the level is reset,
// and the frequency too if reset-frequency allows it. The edges have only a frequency, so that
// option does not apply to them.
void EQSpectrum::mouseDoubleClick(const juce::MouseEvent& inEvent)
{
    const int band = HitBand(inEvent.getPosition());
    if (band == -1)
        return;
    if (mType == kSimpleHpLp)
    {
        Reset(FrequencyId(band));
        return;
    }
    if (mType == kForceEq && inEvent.mods.isRightButtonDown() && mRightClickControl)
    {
        Reset(ShapeId(band));
        return;
    }
    if (mResetFrequency)
        Reset(FrequencyId(band));
    Reset(LevelId(band));
}

// Adds the dB legend at the right border, in a column three text heights wide.
void EQSpectrum::PaintContent(juce::Graphics& ioGraphics)
{
    Spectrum::PaintContent(ioGraphics);
    const float h = FontHeight();
    const float w = 3.0f * h;
    const float height = static_cast<float>(getHeight());
    const int top = static_cast<int>(mFilterMaxDb);
    const int bottom = static_cast<int>(mFilterMinDb);
    // No legend for an empty or inverted range: the lines are placed by
    // dividing by (max - min), and at 0 their positions would be infinite
    // (an undefined conversion to pixels).
    if (!(mFilterMaxDb > mFilterMinDb))
        return;
    ioGraphics.setColour(mLegendColour);
    ioGraphics.setFont(GetTextFont());
    // Starts at a multiple of the interval: from 20 with an interval of 6 it goes 18, 12, 6 and so
    // on, stopping above the bottom. For a negative top the remainder is negative too, so -5
    // starts at 0; that label falls above the widget and the height test skips it.
    for (int l = top - top % mDbLinesInterval; l > bottom; l -= mDbLinesInterval)
    {
        if (l == top)
            continue;
        // Linear from the top: with a range of -30 to 20 and a height of 500, the 10 dB line is at
        // 100.
        float y = (mFilterMaxDb - static_cast<float>(l)) / (mFilterMaxDb - mFilterMinDb) * height;
        // Leaves out labels too close to the upper border to fit.
        if (!(y > 1.1f * h))
            continue;
        // Raised by half the text height, so the label is centred on its level.
        y -= 0.5f * h;
        ioGraphics.drawText(std::to_string(l) + "dB", static_cast<int>(static_cast<float>(getWidth()) - w),
                            static_cast<int>(y), static_cast<int>(w), static_cast<int>(h),
                            juce::Justification::centredRight, false);
    }
}

// Moves the fades and copies all that the drawing needs under a single lock, so a frame is
// consistent in itself and the slots wait only for the copy, not for the OpenGL calls.
void EQSpectrum::CopyFrame(std::size_t inWidth)
{
    const std::lock_guard<std::mutex> guard(mFrameLock);
    AdvanceFadesLocked(inWidth);
    for (std::size_t i = 0; i < mCurves.size(); ++i)
    {
        const Curve& curve = mCurves[i];
        FrameCurve& copy = mFrame.mCurves[i];
        // The simple type draws an outline from its two handles instead, so its curve is not
        // marked for drawing.
        copy.mDrawn = mType != kSimpleHpLp && CurveDrawn(curve, inWidth);
        // Only the drawn values are copied; assign keeps the buffer's capacity.
        if (copy.mDrawn)
            copy.mValues.assign(curve.mValues.begin(), curve.mValues.end());
        copy.mColour = curve.mFade.mCurrent;
        copy.mThickness = curve.mThickness;
    }
    mFrame.mFills.clear();
    for (const auto& [a, b] : mFillPairs)
        if (FillDrawn(a, b, inWidth))
        {
            mFrame.mFills.emplace_back(a, b);
            // Copied even if the curve was copied above: while the fill fades, one of its curves
            // may be hidden and so not marked as drawn, yet the quads need its values.
            mFrame.mCurves[a].mValues.assign(mCurves[a].mValues.begin(), mCurves[a].mValues.end());
            mFrame.mCurves[b].mValues.assign(mCurves[b].mValues.begin(), mCurves[b].mValues.end());
        }
    mFrame.mFill = mFillFade.mCurrent;
    mFrame.mMinDb = mFilterMinDb;
    mFrame.mMaxDb = mFilterMaxDb;
    mFrame.mMouse = mLastMouse;
    mFrame.mSelectedBand = mSelectedBand;
    mFrame.mPoint = mPointColour;
    mFrame.mSelectedFill = mSelectedFillColour;
    mFrame.mSelectedBorder = mSelectedBorderColour;
    // The outline of simple-hp-lp takes its colour and thickness from the first curve, without the
    // fade.
    mFrame.mFirstCurveColour = mCurves.empty() ? juce::Colour() : mCurves[0].mColour;
    mFrame.mFirstCurveThickness = mCurves.empty() ? 4.0f : mCurves[0].mThickness;
    mFrame.mLayoutWidth = mLayoutWidth;
}

// The base spectrum is drawn first, then curves, fills, the outline and the handles, each over
// what came before.
void EQSpectrum::RenderOpenGLContent()
{
    Spectrum::RenderOpenGLContent();
    // Without a context no OpenGL call may be made. Returning before CopyFrame also keeps the
    // fades from moving in a frame that draws nothing.
    if (GetRenderContext() == nullptr)
        return;
    const float height = static_cast<float>(getHeight());
    const float s = GetRenderScale();
    const std::size_t width = static_cast<std::size_t>(std::max(0, getWidth()));
    CopyFrame(width);
    Frame& frame = mFrame;
    // The buffers are sized once per layout (a stroke takes 2 floats per side
    // and point) and reused by every frame after it.
    if (frame.mReservedWidth != frame.mLayoutWidth)
    {
        frame.mReservedWidth = frame.mLayoutWidth;
        for (FrameCurve& curve : frame.mCurves)
            curve.mValues.reserve(frame.mReservedWidth);
        frame.mPoints.reserve(frame.mReservedWidth);
        frame.mOtherPoints.reserve(frame.mReservedWidth);
        frame.mStroke.reserve(4 * frame.mReservedWidth + 8);
        // Each quad has four corners of 2 floats, so 8 floats per column are enough.
        frame.mQuads.reserve(8 * frame.mReservedWidth);
    }
    const float minDb = frame.mMinDb;
    // A frame of no dB span draws its curves flat: dividing by 0 would give
    // vertices at infinity, which the stroke cannot draw.
    const float span = frame.mMaxDb - minDb;
    // Turns dB into heights from the bottom: with -30 to 20 over 500 pixels, 0 dB is at 300. The
    // output is cleared first because the frame's buffers are shared by all the curves.
    const auto pointsOf = [&](const FrameCurve& inCurve, GLDraw::Polyline& outPoints) {
        outPoints.clear();
        for (std::size_t j = 0; j < inCurve.mValues.size(); ++j)
            outPoints.push_back(
                {static_cast<float>(j), span != 0.0f ? (inCurve.mValues[j] - minDb) / span * height : 0.0f});
    };
    // The vertices stay in the frame's buffer until glDrawArrays has read them; the next stroke
    // then reuses it. The strip has 2 floats per vertex, hence the halved count.
    const auto stroke = [&](const GLDraw::Polyline& inPoints, float inThickness, juce::Colour inColour) {
        std::vector<float>& vertices = frame.mStroke;
        vertices.clear();
        GLDraw::BuildThickPolyline(inPoints, vertices, s * inThickness);
        glColor4f(inColour.getFloatRed(), inColour.getFloatGreen(), inColour.getFloatBlue(), inColour.getFloatAlpha());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    for (const FrameCurve& curve : frame.mCurves)
        if (curve.mDrawn)
        {
            pointsOf(curve, frame.mPoints);
            stroke(frame.mPoints, curve.mThickness, curve.mColour);
        }
    const juce::Colour fill = frame.mFill;
    for (const auto& [a, b] : frame.mFills)
    {
        // References to the two shared buffers, which the next lines fill for this pair.
        const GLDraw::Polyline& pa = frame.mPoints;
        const GLDraw::Polyline& pb = frame.mOtherPoints;
        pointsOf(frame.mCurves[a], frame.mPoints);
        pointsOf(frame.mCurves[b], frame.mOtherPoints);
        std::vector<float>& quads = frame.mQuads;
        quads.clear();
        // Goes forward along the first curve and back along the second; another corner order would
        // make the quad cross itself. Adding 1 to j, rather than subtracting 1 from the size, also
        // keeps empty curves from wrapping round to a huge count.
        for (std::size_t j = 0; j + 1 < pa.size() && j + 1 < pb.size(); ++j)
            quads.insert(quads.end(),
                         {pa[j].x, pa[j].y, pa[j + 1].x, pa[j + 1].y, pb[j + 1].x, pb[j + 1].y, pb[j].x, pb[j].y});
        glColor4f(fill.getFloatRed(), fill.getFloatGreen(), fill.getFloatBlue(), fill.getFloatAlpha());
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quads.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size() / 2));
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // Feedback curves come from elsewhere and have no handles to draw.
    if (mType == kFeedback)
        return;
    if (mType == kSimpleHpLp)
    {
        const float pad = static_cast<float>(width) * mPaddingRatio;
        const juce::Point<float> hp = HandlePosition(0);
        const juce::Point<float> lp = HandlePosition(1);
        // The outline starts on the bottom line one padding left of the high pass, rises to its
        // handle, runs across to the low pass and falls to one padding right of it.
        GLDraw::Polyline line{{hp.x - pad, 0.0f}};
        const float hpValue = Plain(FrequencyId(0));
        const float lpValue = Plain(FrequencyId(1));
        // The drag keeps the edges in order, but the parameters can also change without it. If the
        // high pass lies above the low pass, the slopes cross, and the outline becomes a peak
        // where they meet. Equal values share one top point.
        if (hpValue > lpValue)
        {
            const juce::Line<float> rise({hp.x - pad, 0.0f}, hp);
            const juce::Line<float> fall(lp, {lp.x + pad, 0.0f});
            line.push_back(rise.getIntersection(fall));
        }
        else if (hpValue == lpValue)
            line.push_back(hp);
        else
            line.insert(line.end(), {hp, lp});
        line.push_back({lp.x + pad, 0.0f});
        stroke(line, frame.mFirstCurveThickness, frame.mFirstCurveColour);
    }
    // Drawn last, so the handles stay visible over the curves. A later band covers an earlier one
    // where they overlap.
    for (int band : HitOrder())
    {
        const juce::Point<float> h = HandlePosition(band);
        // Each handle under the mouse shows hovered, both of two that overlap
        // there; a press takes the first of them in the hit order.
        const bool hovered = IsOverHandle(band, frame.mMouse);
        const bool selected = band == frame.mSelectedBand;
        if (mSimpleCircles)
        {
            if (selected)
            {
                juce::Colour fill = frame.mSelectedFill;
                // A selected handle keeps its full brightness only under the mouse and is drawn at
                // half of it otherwise. Its size does not change.
                if (!hovered)
                    fill = fill.withBrightness(std::min(1.0f, fill.getBrightness() * 0.5f));
                GLDraw::FillEllipse(h, 16.0f * s, 16.0f * s, fill);
                GLDraw::DrawEllipseRing(h, 16.0f * s, 16.0f * s, frame.mSelectedBorder, 2.0f * s);
            }
            else
                GLDraw::FillEllipse(h, (hovered ? 16.0f : 9.0f) * s, (hovered ? 16.0f : 9.0f) * s, frame.mPoint);
        }
        else if (hovered || selected)
        {
            // In the double-circle style, hovered and selected handles look the same: a larger
            // ring with a filled centre. The others have a smaller ring and an open centre.
            GLDraw::DrawEllipseRing(h, 20.0f * s, 20.0f * s, frame.mPoint, 2.0f * s);
            GLDraw::FillEllipse(h, 8.0f * s, 8.0f * s, frame.mPoint);
        }
        else
        {
            GLDraw::DrawEllipseRing(h, 14.0f * s, 14.0f * s, frame.mPoint, 2.0f * s);
            GLDraw::DrawEllipseRing(h, 8.0f * s, 8.0f * s, frame.mPoint, 2.0f * s);
        }
    }
}

} // namespace Vorlake::JuceVorlakeLib
