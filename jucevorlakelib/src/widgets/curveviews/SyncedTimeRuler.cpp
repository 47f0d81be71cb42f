/*
 * Builds and paints a time ruler whose ticks count musical subdivisions of a bar. Create reads the
 * declaration and picks one of three rulers: a fixed one, one that a parameter switches between
 * synced and plain time, and one whose resolution follows a parameter. Layout works out from
 * width, length and resolution which tick levels have room for a line and which for a label, and
 * painting reads those cached flags. So whatever changes the resolution or the length has to run
 * ComputeLevels before the next repaint, as the controlled ruler does.
 */
#include "widgets/curveviews/SyncedTimeRuler.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Exception.h"
#include "widgets/curveviews/SyncedTickLevels.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Where a declaration error is reported from, the same on every build.
constexpr const char* kSource = "jucevorlakelib/src/widgets/SyncedTimeRuler";
// Opacity of the part of a tick line below the ruler band, indexed by the tick level 0 to 4; finer
// levels are fainter.
constexpr float kLineAlphaOfLevel[5] = {0.5f, 0.4f, 0.3f, 0.25f, 0.2f};

int EvaluateInt(const XmlAttribute* inAttribute, SShared& ioShared)
{
    return static_cast<int>(XMLUtils::Detail::Evaluate(inAttribute, ioShared.mDoubleConstants));
}

// Rounded up, so that the space reserved is not narrower than the text.
int TextWidth(const juce::Font& inFont, const char* inText)
{
    return static_cast<int>(std::ceil(inFont.getStringWidthFloat(inText)));
}
} // namespace

// -- Creation -----------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> SyncedTimeRuler::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* heightAttribute = XMLUtils::GetAttribute("ruler_height", &inNode, style);
    if (heightAttribute == nullptr)
        throw CException(MakeMessage("Time Ruler - undefined ruler height"), kSource, __LINE__);
    const int height = EvaluateInt(heightAttribute, shared);
    const XmlAttribute* lengthAttribute = XMLUtils::GetAttribute("length", &inNode, style);
    if (lengthAttribute == nullptr)
        throw CException(MakeMessage("Synced Time Ruler - undefined length"), kSource, __LINE__);
    const int length = EvaluateInt(lengthAttribute, shared);
    const bool hasParams = HasParameterAttributes(&inNode, shared);
    ParametersAttributes record;
    if (hasParams)
        record = ReadParametersAttributes(&inNode, inName, shared);
    const Envelopes::AttributeReader read(inNode, shared);
    const float zoom = read.Float("default_zoom", 1.0f);
    const XmlAttribute* resolutionAttribute = XMLUtils::GetAttribute("resolution", &inNode, style);
    // A declaration with parameters but an empty id list is bound to the single mParamId and takes
    // its resolution from it; a non-empty list makes the switchable ruler instead.
    const bool controlled = hasParams && record.mParamIds.empty();
    // Without a resolution neither labels nor tick levels exist (and the
    // level rules would divide by zero): only the parameter-controlled ruler,
    // which takes its resolution from its parameter, may go without.
    if (resolutionAttribute == nullptr && !controlled)
        throw CException(MakeMessage("Synced Time Ruler - undefined resolution"), kSource, __LINE__);
    const int resolution = resolutionAttribute != nullptr ? EvaluateInt(resolutionAttribute, shared) : 0;
    // Other counts of ticks per bar from 4 on give lines without labels.
    // Below 4 a bar has no whole ticks per beat: the level rules take the
    // tick's place modulo R / 4 = 0, a division by zero (and 0 itself would
    // divide every tick index by zero).
    if (!controlled && resolution < kMinResolution)
        throw CException(MakeMessage("Synced Time Ruler - unsupported resolution ", resolution, " (at least 4)"),
                         kSource, __LINE__);

    std::unique_ptr<SyncedTimeRuler> ruler;
    if (!hasParams)
        ruler = std::make_unique<SyncedTimeRuler>(inName, static_cast<float>(length), height, zoom, resolution);
    else if (controlled)
        ruler = std::make_unique<SyncedTimeRulerControlled>(inName, length, height, zoom, &ioBuilder, record.mParamId);
    else
        ruler = std::make_unique<SyncableTimeRuler>(inName, static_cast<float>(length), height, zoom, resolution,
                                                    &ioBuilder, record.mParamIds);
    ruler->mLengthAttribute = length;
    // The default limit is 32 for the controlled ruler, matching what its UpdateViewFromModel
    // sets, and the declared length in ticks for the others.
    ruler->mMaxZoom = controlled ? 32 : length;
    // A plain decimal text, taken as written (no constants, no expression).
    if (const XmlAttribute* maxZoom = XMLUtils::GetAttribute("max-synced-zoom", &inNode, style))
        ruler->mMaxZoom = std::atoi(std::string(maxZoom->value(), maxZoom->value_size()).c_str());
    if (read.Has("zoom_reset"))
    {
        // Both flags are read under "zoom_reset": an "auto_zoom_reset" without it has no effect
        // here.
        ruler->mZoomReset = read.StrictBool("zoom_reset", false);
        ruler->mAutoZoomReset = read.StrictBool("auto_zoom_reset", false);
    }
    ruler->mTrackpadScroll = read.StrictBool("trackpad-scroll", false);
    ruler->mTrackpadZoom = read.StrictBool("trackpad-zoom", false);
    // The controlled ruler ignores the id, so -1 serves to load resolution, length and levels from
    // the parameter. This has to wait until the length attribute is stored, since the length is
    // scaled from it.
    if (auto* withParameter = dynamic_cast<SyncedTimeRulerControlled*>(ruler.get()))
        withParameter->UpdateViewFromModel(-1);
    // The switch as it stands when the editor opens: started unsynced, a
    // ruler over a synced setting showed seconds until the setting changed,
    // a scale the sound is not timed in.
    if (auto* syncable = dynamic_cast<SyncableTimeRuler*>(ruler.get());
        syncable != nullptr && !record.mParamIds.empty())
        syncable->UpdateViewFromModel(record.mParamIds.front());
    // The dereferenced cast relies on both ruler types made for declarations with parameters being
    // IViewControlled; another type added to that branch must be one too, or the cast yields null.
    if (hasParams)
        ApplyParamDisplayOptions(ruler.get(), *dynamic_cast<IViewControlled*>(ruler.get()),
                                 ioBuilder.GetShared().mParamTooltipManager, record);
    return ruler;
}

bool SyncedTimeRuler::IsSupportedResolution(int inResolution)
{
    return std::find(SyncedTimeRulerControlled::kResolutions.begin(), SyncedTimeRulerControlled::kResolutions.end(),
                     inResolution) != SyncedTimeRulerControlled::kResolutions.end();
}

SyncedTimeRuler::SyncedTimeRuler(const std::string& inName, float inLength, int inRulerHeight, float inDefaultZoom,
                                 int inResolution)
    : TimeRuler(inName, inLength, inRulerHeight, inDefaultZoom), mResolution(inResolution)
{
}

// -- Labels and levels ---------------------------------------------------------------------------

std::string SyncedTimeRuler::LabelForTick(int inTick, int inResolution)
{
    // Bars, beats and subdivisions are counted from 1. At 16 ticks per bar, tick 21 is in bar 2 at
    // place 5, which is beat 2 and sub 1, so the text is "2.2.2"; tick 20 has sub 0 and gives
    // "2.2".
    const int r = inResolution;
    if (!IsSupportedResolution(r) || inTick < 0)
        return {};
    const int bar = inTick / r + 1;
    const int inBar = inTick % r;
    const std::string b = std::to_string(bar);
    if (inBar == 0)
        return b;
    // The divisions by quarter need at least 4 ticks per bar, so the table behind
    // IsSupportedResolution must not hold a smaller value.
    const int quarter = r / 4;
    const int beat = inBar / quarter + 1;
    const int sub = inBar % quarter;
    switch (r)
    {
        case 4:
            return b + "." + std::to_string(inBar + 1);
        case 8:
            return inBar % 2 == 0 ? b + "." + std::to_string(inBar / 2 + 1) : std::string();
        case 12:
        case 16:
            return b + "." + std::to_string(beat) + (sub != 0 ? "." + std::to_string(sub + 1) : std::string());
        case 24:
        case 32:
            if (sub == 0)
                return b + "." + std::to_string(beat);
            // Only every second place within the beat is named: at 24 ticks per bar, tick 28 has
            // sub 4 and reads "2.1.3", while tick 27 with sub 3 gets an empty text.
            return sub % 2 == 0 ? b + "." + std::to_string(beat) + "." + std::to_string(sub / 2 + 1) : std::string();
        default:
            return {};
    }
}

void SyncedTimeRuler::ComputeLabelLevels()
{
    // The early returns below leave the remaining levels untouched, so flags from a wider layout
    // must be cleared first.
    mLabelLevels.fill(false);
    const int r = mResolution;
    if (r <= 0)
        return;
    const auto width = static_cast<float>(getWidth());
    const float length = GetMaxTime();
    const int whole = static_cast<int>(length);
    const int bars = whole / r;
    const juce::Font font = GetTextFont();
    const int w1 = TextWidth(font, "XX.X");
    const int w2 = TextWidth(font, "X.X.X");
    const float room = 0.3f * width;
    // Bar labels may fill up to 85 % of the width, the finer levels 30 %. When even the bars do
    // not fit, all flags stay false and PaintSynced falls back to every fourth bar.
    if (static_cast<float>(w1 * bars) > 0.85f * width)
        return;
    mLabelLevels[0] = true;
    // Whole beats in the unfinished last bar: 20 ticks at 16 per bar are 1 bar and 4 ticks, so 1
    // further beat and 5 beats in total.
    const auto partialBeats = static_cast<int>(std::floor(4.0 / r * (whole % r)));
    if (static_cast<float>(w1 * (partialBeats + 4 * bars)) > room)
        return;
    mLabelLevels[1] = true;
    // At 6 or 8 ticks per bar, level 2 is the finest, so each tick needs room and no further level
    // is tested.
    if ((r == 6 || r == 8) && static_cast<float>(w1) * length <= room)
    {
        mLabelLevels[2] = true;
        return;
    }
    // The number of ticks down to level 3: all of them at 12 or 16 per bar, every second one at 24
    // or 32. For 4, 6 and 8 it is 0 and the test passes, which does no harm as no tick there has
    // level 3.
    const int m = (r == 12 || r == 16) ? whole : ((r == 24 || r == 32) ? whole / 2 : 0);
    if (static_cast<float>(w2 * m) > room)
        return;
    mLabelLevels[3] = true;
    if (r == 24 || r == 32)
        mLabelLevels[4] = static_cast<float>(w2) * length <= room;
}

void SyncedTimeRuler::ComputeLevels()
{
    ComputeLabelLevels();
    ComputeSyncedTickLevels(mLineLevels, mResolution, static_cast<int>(GetMaxTime()), static_cast<float>(getWidth()));
}

void SyncedTimeRuler::LayoutChildren()
{
    TimeRuler::LayoutChildren();
    // The room for each level depends on the width, so the flags are renewed with each layout.
    ComputeLevels();
}

// -- Painting -----------------------------------------------------------------------------------

void SyncedTimeRuler::PaintContent(juce::Graphics& g)
{
    PaintSynced(g);
}

void SyncedTimeRuler::PaintSynced(juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    const auto band = static_cast<int>(static_cast<float>(height) * GetRulerFraction());
    g.setColour(GetCurrentDrawable().GetBackground().GetColour());
    g.fillRect(0, 0, width, band);
    const juce::Font font = GetTextFont();
    g.setFont(font);
    const float length = GetMaxTime();
    // Guards the divisions by length and resolution that follow; the negated comparison also stops
    // a NaN length. The band is already filled by then.
    if (!(length > 0.0f) || mResolution <= 0)
        return;
    const float perTick = static_cast<float>(width) / length;
    const juce::Colour lines = GetMarkerLineColour();
    // The end is exclusive: a length of 64 draws ticks 0 to 63. On 800 pixels a tick takes 12.5,
    // so tick 5 lands on column 62.
    for (int i = 0; static_cast<float>(i) < length; ++i)
    {
        const int level = GetSyncedTickLevel(i, mResolution);
        if (!mLineLevels[static_cast<std::size_t>(level)])
            continue;
        const auto x = static_cast<int>(static_cast<float>(i) * perTick);
        g.setColour(lines);
        g.fillRect(x, 0, 1, height);
        if (band < height)
        {
            g.setColour(lines.withAlpha(kLineAlphaOfLevel[level]));
            g.fillRect(x, band, 1, height - band);
        }
    }
    // Labels are drawn in a second pass, so that no tick line covers a text. They share one box
    // width, the wider of the two sample texts.
    const int labelWidth = std::max(TextWidth(font, "XX.X"), TextWidth(font, "X.X.X"));
    const float offset = GetRenderScale() * 10.0f;
    g.setColour(GetMarkerTextColour());
    for (int i = 0; static_cast<float>(i) < length; ++i)
    {
        const int level = GetSyncedTickLevel(i, mResolution);
        // At 16 ticks per bar these are ticks 0, 64 and 128, labelled 1, 5 and 9.
        const bool everyFourthBar = !mLabelLevels[0] && i % (4 * mResolution) == 0;
        if (!mLabelLevels[static_cast<std::size_t>(level)] && !everyFourthBar)
            continue;
        const auto x = static_cast<int>(offset + static_cast<float>(i) * perTick);
        g.drawFittedText(juce::String(LabelForTick(i)), x, 0, labelWidth, band / 2, juce::Justification::centredLeft,
                         1);
    }
}

// -- Syncable ruler -------------------------------------------------------------------------------

SyncableTimeRuler::SyncableTimeRuler(const std::string& inName, float inLength, int inRulerHeight, float inDefaultZoom,
                                     int inResolution, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds)
    : SyncedTimeRuler(inName, inLength, inRulerHeight, inDefaultZoom, inResolution),
      IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds)
{
}

void SyncableTimeRuler::UpdateViewFromModel(int inParamId)
{
    // The first id is the sync switch; changes of the other bound parameters do nothing here.
    if (mParamIds.empty() || inParamId != mParamIds.front() || inParamId == -1)
        return;
    mSynced = GetParameterController(inParamId).GetDiscreteIndex() != 0;
    // Repainting is enough, since the tick levels do not depend on the switch.
    repaint();
}

void SyncableTimeRuler::PaintContent(juce::Graphics& g)
{
    if (mSynced)
        PaintSynced(g);
    else
        TimeRuler::PaintContent(g);
}

// -- Parameter-controlled ruler ----------------------------------------------------------------

SyncedTimeRulerControlled::SyncedTimeRulerControlled(const std::string& inName, int inLength, int inRulerHeight,
                                                     float inDefaultZoom, IViewControllerGenerator* inGenerator,
                                                     int inParamId)
    : SyncedTimeRuler(inName, static_cast<float>(inLength), inRulerHeight, inDefaultZoom, kResolutions.front()),
      IViewControlled(inGenerator, {inParamId}, this)
{
    // Kept as declared, because each resolution change scales it afresh; scaling the previous
    // result would accumulate.
    mLengthAttribute = inLength;
}

void SyncedTimeRulerControlled::UpdateViewFromModel(int /*inParamId*/)
{
    IBoundParameterController* controller = GetShownController();
    // Without a controller the ruler shows the first resolution of the table.
    const int index = controller != nullptr ? controller->GetDiscreteIndex() : 0;
    // A parameter with more values than resolutions keeps to the table.
    mResolution =
        kResolutions[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(kResolutions.size()) - 1))];
    mMaxZoom = 32;
    // The declared length counts ticks at 32 per bar and is converted to the current resolution:
    // 128 becomes 64 ticks at 16 per bar and 32 at 8, four bars either way. Multiplying before the
    // integer division keeps the precision; a remainder is dropped, so 20 at 12 per bar gives 7.
    SetMaxValue(static_cast<float>(mResolution * mLengthAttribute / 32));
    // Has to follow the new resolution and maximum, both of which decide the levels; no layout is
    // needed for the change to show.
    ComputeLevels();
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
