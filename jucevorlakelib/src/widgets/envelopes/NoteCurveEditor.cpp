/*
 * Edits a level curve over the 128 notes and lights up notes as they are played. The parameter's
 * bytes are copied into mModel, from which the base class's model getters read; edits go back from
 * the working arrays as one whole block, optionally with a 128-entry note table computed from the
 * placed components. The parameter ids have fixed places: notes first, then the block at 128 and
 * the table at 129. Points must therefore be loaded and placed before anything is sent. Note
 * parameters take a separate path, through glow counters that a timer runs down and PaintContent
 * draws.
 */
#include "widgets/envelopes/NoteCurveEditor.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "basictools/Log.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::JuceVorlakeLib::Envelopes
{
using namespace DeclarativeUI;

NoteCurveEditor::NoteCurveEditor(const std::string& inName, IViewControllerGenerator* inGenerator,
                                 const std::vector<int>& inParamIds)
    : IMultiPointEnvelopeEditor(inName), IViewControlled(inGenerator, inParamIds, this), mParamIds(inParamIds)
{
    // Ids past the list stay unbound (-1) until the count is checked.
    mNoteIds.fill(-1);
    // Stops at the end of the shorter list, since the id count is not checked before InitFromXml.
    for (std::size_t i = 0; i < mNoteIds.size() && i < inParamIds.size(); ++i)
        mNoteIds[i] = inParamIds[i];
    mBipolar = true;
    mConstrainedLastPoint = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    // Ends the callbacks before the glow arrays that GlowStep uses are destroyed.
    stopTimer();
}

std::unique_ptr<SmartComponent> NoteCurveEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    return CreateFromXml<NoteCurveEditor>(ioBuilder, inNode, inName);
}

void NoteCurveEditor::InitFromXml(const ParametersAttributes& inParams, const XmlNode& inNode, SShared& ioShared)
{
    // The base runs first so that the limit below has the last word on mMaxPoints.
    IMultiPointEnvelopeEditor::InitFromXml(inParams, inNode, ioShared);
    // The block holds 32 points: an editor allowed more could not store them.
    if (mMaxPoints > kMaxBlockPoints)
    {
        mMaxPoints = kMaxBlockPoints;
        mX.resize(At(mMaxPoints));
        mLevel.resize(At(mMaxPoints));
        mRandX.resize(At(mMaxPoints));
        mRandY.resize(At(mMaxPoints));
        mCurve.resize(At(mMaxPoints - 1));
    }
    const AttributeReader read(inNode, ioShared);
    // The expression is cut to an integer before the comparison, so 0.5 counts as off and 1 as on.
    // Without the attribute the member keeps its value.
    if (const XmlAttribute* send = XMLUtils::GetAttribute("send-to-processor", read.Node(), read.Style()))
        mSendToProcessor =
            static_cast<int>(ArithmeticExpression::Evaluate(XmlValue(send), ioShared.mDoubleConstants)) > 0;
    // Must come before the fixed indices below: 128 needs at least 129 ids, and 129 needs 130.
    if (mParamIds.size() < (mSendToProcessor ? 130u : 129u))
        KYV_THROW("Note curve editor - Wrong number of parameters");
    mBlockParam = mParamIds[128];
    mTableParam = mSendToProcessor ? mParamIds[129] : -1;
    // The block the parameter holds at build is taken as it is, a count below
    // 2 included.
    LoadBlock(GetParamData(*this, mBlockParam), false);
}

// Copies the bytes into mModel with the count forced into range, and returns whether the count was
// in range beforehand. A count of 40 is stored as 32 and gives false; a count of 1 also gives
// false, and becomes 2 only when inRaiseShortCount is set.
bool NoteCurveEditor::LoadBlock(const std::vector<std::uint8_t>& inBlock, bool inRaiseShortCount)
{
    PointsBlock block;
    // The smaller size bounds the copy on both sides: a short block leaves the remaining fields as
    // constructed, and surplus bytes are ignored.
    if (!inBlock.empty())
        std::memcpy(&block, inBlock.data(), std::min(inBlock.size(), kBlockSize));
    // Has to be worked out before the limits below, which would hide a bad count.
    const bool valid = block.mCount >= 2 && block.mCount <= static_cast<std::uint32_t>(kMaxBlockPoints);
    // A count above the block's records would read points past them.
    block.mCount = std::min<std::uint32_t>(block.mCount, static_cast<std::uint32_t>(kMaxBlockPoints));
    if (inRaiseShortCount)
        block.mCount = std::max<std::uint32_t>(block.mCount, 2);
    mModel = block;
    return valid;
}

bool NoteCurveEditor::ConsumeGuiData(const std::vector<std::uint8_t>& inBlock)
{
    const bool valid = LoadBlock(inBlock, true);
    if (!valid)
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Note curve editor : corrupted preset data");
    // Runs for a bad block too, so the view shows the limited model instead of keeping the
    // previous points.
    RebuildPoints(false);
    return valid;
}

int NoteCurveEditor::GetNbPoints()
{
    // An editor allowed 8 points shows the first 8 of a longer block.
    return std::min(static_cast<int>(mModel.mCount), mMaxPoints);
}

float NoteCurveEditor::GetPointX(int inIndex)
{
    // Bounded by the block's capacity, not by its count, so an index past the count still reads
    // inside the array.
    return inIndex >= 0 && inIndex < kMaxBlockPoints ? mModel.mX[inIndex] : 0.0f;
}

float NoteCurveEditor::GetPointY(int inIndex)
{
    return inIndex >= 0 && inIndex < kMaxBlockPoints ? mModel.mLevel[inIndex] : 0.0f;
}

float NoteCurveEditor::GetCurve(int inSegment)
{
    if (inSegment < 0 || inSegment >= kMaxBlockPoints - 1)
        return 0.5f;
    const float c = mModel.mCurve[inSegment];
    if (mCurvesNormalised)
        return c;
    // Maps -max..max to 0..1: with a maximum of 10, -10 gives 0, 0 gives 0.5 and 5 gives 0.75. A
    // maximum of 0 would divide by zero.
    return mMaxTension == 0.0f ? 0.0f : (c + mMaxTension) / (2.0f * mMaxTension);
}

float NoteCurveEditor::PixelToX(int inPixel, int /*inPrevious*/)
{
    // A widget laid out 0 pixels wide would give an infinite or NaN x, and
    // the next write would store it in the preset's points block.
    return static_cast<float>(inPixel) / static_cast<float>(std::max(getWidth(), 1));
}

float NoteCurveEditor::PixelToY(int inPixel)
{
    // Half a point size is kept free at the top and bottom so that a point at either limit fits
    // inside the widget. With a height of 232 and points of 32, pixel 16 is level 0, 116 is 0.5
    // and 216 is 1; levels grow downwards.
    const int p = GetPointSize();
    const int range = getHeight() - p;
    // A widget no taller than its points would give an infinite or NaN level,
    // and the next write would store it in the preset's points block.
    return range != 0 ? static_cast<float>(inPixel - p / 2) / static_cast<float>(range) : 0.0f;
}

int NoteCurveEditor::XToPixel(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return 0;
    // Reads mX rather than mModel, so an edit counts before it is sent. The cast drops the
    // fraction, so converting to pixels and back can shift x slightly.
    return static_cast<int>(static_cast<float>(getWidth()) * mX[At(inIndex)]);
}

int NoteCurveEditor::YToPixel(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return 0;
    // Uses the same integer p / 2 as PixelToY; the two must change together to remain inverses.
    const int p = GetPointSize();
    return static_cast<int>(static_cast<float>(p / 2) + static_cast<float>(getHeight() - p) * mLevel[At(inIndex)]);
}

void NoteCurveEditor::SendPoint(int /*inIndex*/)
{
    // All points share one parameter, so a single point cannot be written alone.
    SendPointsFrom(0);
}

void NoteCurveEditor::SendCurve(int /*inSegment*/)
{
    SendPointsFrom(0);
}

void NoteCurveEditor::EmitPointMoved(int inIndex)
{
    if (inIndex < 0 || inIndex >= mNbPoints)
        return;
    // The segment before the point ends at it, so placement starts one earlier, or at 0 for the
    // first point. It precedes the signal so that receivers find the segments in place.
    PlaceSegmentsFrom(std::max(inIndex - 1, 0));
    mPointMoved(inIndex);
}

void NoteCurveEditor::SendPointsFrom(int /*inIndex*/)
{
    PointsBlock block;
    const int count = std::min(static_cast<int>(mPoints.size()), kMaxBlockPoints);
    block.mCount = static_cast<std::uint32_t>(count);
    for (int i = 0; i < count; ++i)
    {
        block.mX[i] = mX[At(i)];
        block.mLevel[i] = mLevel[At(i)];
        // The last point has no segment, so its curve field stays as constructed. This is the
        // inverse of GetCurve: with a maximum of 10, 0.75 is stored as 5.
        if (i < kMaxBlockPoints - 1 && At(i) < mSegments.size())
            block.mCurve[i] = mCurvesNormalised ? mCurve[At(i)] : 2.0f * mMaxTension * mCurve[At(i)] - mMaxTension;
    }
    // Keeps the getters in step with what is written.
    mModel = block;
    SetParamData(*this, mBlockParam, &block, kBlockSize, false);
    if (mPoints.size() >= 2 && mSendToProcessor)
    {
        const std::array<float, 128> table = ComputeNoteTable();
        SetParamData(*this, mTableParam, table.data(), kTableSize, false);
    }
}

// Samples the drawn curve at each note's column. In a widget 1270 wide and 400 high, note 10 falls
// at x = 100; between points centred at (0, 200) and (200, 100) with no bend, y is 150 and the
// entry is 1 - 150 / 400 = 0.625.
std::array<float, 128> NoteCurveEditor::ComputeNoteTable() const
{
    std::array<float, 128> table{};
    const float w = static_cast<float>(getWidth());
    // A widget laid out 0 pixels high would send the engine a table of
    // infinite or NaN note levels.
    const float h = static_cast<float>(std::max(getHeight(), 1));
    const int count = static_cast<int>(mPoints.size());
    // Points are measured at their true centre: a fixed 16-pixel half size
    // would shift the whole table whenever "widgets-scale" or the render
    // scale makes the points any other size than 32 pixels.
    int previous = -1;
    float bend = 0.0f;
    for (int note = 0; note < 128; ++note)
    {
        const float d = static_cast<float>(static_cast<int>(w * static_cast<float>(note) / 127.0f));
        // A loop, because several points can lie between two note columns or share one x; the last
        // of them starts the segment. Columns never move left, so one pass is enough, provided the
        // points are ordered by x.
        while (previous + 1 < count && static_cast<float>(mPoints[At(previous + 1)]->GetCentre().x) <= d)
        {
            ++previous;
            bend = At(previous) < mSegments.size() ? mSegments[At(previous)]->mTension : 0.0f;
        }
        float e = 0.0f;
        if (previous >= 0 && previous + 1 < count)
        {
            const juce::Point<int> a = mPoints[At(previous)]->GetCentre();
            const juce::Point<int> b = mPoints[At(previous + 1)]->GetCentre();
            const float dy = static_cast<float>(b.y - a.y);
            // The loop above leaves a.x <= d < b.x, so t starts at 0 and stays below 1.
            const float t = (d - static_cast<float>(a.x)) / static_cast<float>(std::max(b.x - a.x, 1));
            // A bend of 0 needs the linear form, as the exponential one would be 0 / 0.
            e = static_cast<float>(a.y) + (bend != 0.0f ? dy * std::expm1(bend * t) / std::expm1(bend) : dy * t);
        }
        // Pixels count downwards, so the value is flipped to make higher on screen mean larger.
        table[At(note)] = 1.0f - e / h;
    }
    return table;
}

void NoteCurveEditor::PointDragged(DraggablePoint& inPoint, int inIndex, juce::Point<int> inCentre,
                                   const juce::MouseEvent& inEvent)
{
    IMultiPointEnvelopeEditor::PointDragged(inPoint, inIndex, inCentre, inEvent);
    SendPointsFrom(0);
}

void NoteCurveEditor::UpdateViewFromModel(int inParamId)
{
    // Only -1 is no parameter: internal ones carry bit 31 and read negative.
    if (inParamId == -1)
        return;
    if (inParamId == mBlockParam)
    {
        ConsumeGuiData(GetParamData(*this, mBlockParam));
        return;
    }
    // The table is derived from the points, so its change has nothing to load.
    if (inParamId == mTableParam)
        return;
    for (std::size_t k = 0; k < mNoteIds.size(); ++k)
        if (mNoteIds[k] == inParamId)
        {
            IBoundParameterController* controller = FindController(*this, inParamId);
            const float v = controller != nullptr ? controller->GetNormalizedValue() : 0.0f;
            // A zero leaves a running glow to fade by itself.
            if (v == 0.0f)
                return;
            mGlowLevels[k] = static_cast<int>(v) * getHeight();
            // Twenty timer steps of 60 ms make the glow last about 1.2 seconds.
            mGlowCounters[k] = 20;
            // Restarting a running timer would begin its interval again, and notes arriving faster
            // than 60 ms could hold back the fade.
            if (!isTimerRunning())
                startTimer(60);
            repaint();
            return;
        }
}

void NoteCurveEditor::timerCallback()
{
    Guarded("NoteCurveEditor timer", [this] { GlowStep(); });
}

void NoteCurveEditor::GlowStep()
{
    bool any = false;
    for (int& counter : mGlowCounters)
    {
        if (counter > 0)
            --counter;
        // Tested after the decrement, so the timer stops on the step that brings the last counter
        // to 0.
        any = any || counter > 0;
    }
    if (!any)
        stopTimer();
    // Also needed on that last step, to clear the final glow from the screen.
    repaint();
}

void NoteCurveEditor::PaintContent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The cast selects the 0 to 255 overload of withAlpha; a float would be read as 0 to 1. An
    // alpha of 200 becomes 100.
    const juce::Colour ruler = mSegmentColour.withAlpha(
        static_cast<juce::uint8>(std::min(255, juce::roundToInt(mSegmentColour.getAlpha() / 2.0))));
    // Marks every C: note 0 is labelled C-2, note 60 C3 and note 120 C8.
    for (int mark = 0, octave = -2; mark <= 120; mark += 12, ++octave)
    {
        const int x = static_cast<int>(std::floor(w * static_cast<float>(mark) / 127.0f));
        g.setColour(ruler);
        if (mark != 0)
        {
            const float dashes[] = {2.0f, 2.0f};
            g.drawDashedLine(juce::Line<float>(static_cast<float>(x), 0.0f, static_cast<float>(x), h), dashes, 2, 1.0f);
        }
        g.setColour(GetTextDrawable().GetTextColour());
        g.setFont(GetTextFont().withHeight(0.05f * h));
        const int box = static_cast<int>(0.083f * h);
        g.drawText("C" + juce::String(octave),
                   juce::Rectangle<int>(static_cast<int>(static_cast<float>(x) + 0.01f * w),
                                        static_cast<int>(0.87f * h), box, box),
                   juce::Justification::bottomLeft, false);
    }
    for (int note = 0; note < 128; ++note)
    {
        const int c = mGlowCounters[At(note)];
        if (c <= 0)
            continue;
        const int xc = static_cast<int>(w * static_cast<float>(note) / 127.0f);
        const float top = h - static_cast<float>(mGlowLevels[At(note)]) + 0.5f;
        for (int k = -4; k <= 4; ++k)
        {
            // Brightness falls with the square of both distance and age. At a counter of 20 the
            // centre column gets 100 * 100 * 0.0001 = 1 and the outermost 20 * 20 * 0.0001 = 0.04;
            // at 10 the centre is down to 0.25.
            const float base = static_cast<float>((5 - std::abs(k)) * c);
            const float alpha = std::clamp(base * base * 0.0001f, 0.0f, 1.0f);
            const juce::Colour colour = mSegmentColour.withAlpha(alpha);
            const float x = static_cast<float>(xc + k);
            // Solid from the glow level down, then a fade to transparent at the top edge. The two
            // checks skip parts with no height.
            if (top < h)
            {
                g.setColour(colour);
                g.fillRect(juce::Rectangle<float>(x, top, 1.0f, h - top));
            }
            if (top > 0.0f)
            {
                g.setGradientFill(juce::ColourGradient(colour, x, top, colour.withAlpha(0.0f), x, 0.0f, false));
                g.fillRect(juce::Rectangle<float>(x, 0.0f, 1.0f, top));
            }
        }
    }
    // Comes last so that the envelope is painted over the ruler and the glow.
    IMultiPointEnvelopeEditor::PaintContent(g);
}

void RegisterNoteCurveWidget()
{
    // Has to run before a layout that uses this widget name is built.
    UIBuilder::RegisterWidgetCreator(
        "notecurveeditor", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return NoteCurveEditor::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib::Envelopes
