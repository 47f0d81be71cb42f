/*
 * Draws sample streams as scrolling OpenGL traces, with a variant that adds a threshold line.
 * Parameters deliver stream addresses; once all are known, a timer pulls samples into pending
 * queues and moves whole columns' worth into one ring per stream. The render pass turns the new
 * columns into vertices, copies them into a Frame under mRenderLock and draws from that copy.
 * mScrollCount links both sides: pulls, resizes and clears raise it, and a prepared frame sets it
 * back to 0. Per-stream data is indexed with audio streams first, then value streams.
 */
#include "widgets/display/StreamFeedbackTracer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/GLDraw.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/DisplayStreams.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace juce::gl;

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The most samples asked for in one read, and the size of the scratch buffer that receives them.
constexpr std::size_t kChunk = 8192;
// The place the tracer's build errors name.
constexpr const char* kSource = "jucevorlakelib/src/widgets/StreamFeedbackTracer";

// The order here fixes the stream index k used throughout: 2 audio and 1 value stream give
// AudioStream0, AudioStream1, ValStream0, hence k = 0, 1, 2.
std::vector<std::string> StreamNames(std::size_t inAudio, std::size_t inValue)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < inAudio; ++i)
        names.push_back("AudioStream" + std::to_string(i));
    for (std::size_t j = 0; j < inValue; ++j)
        names.push_back("ValStream" + std::to_string(j));
    return names;
}

// The parameter the node declares under a stream's name; a stream the node
// does not bind cannot be drawn, so the creation fails.
int StreamParamId(const ParametersAttributes& inRecord, const std::string& inWidget, const std::string& inStream)
{
    // Titles and parameter ids are matched by position, so the index is also checked against the
    // id list, which may be shorter. A negative id counts as not bound.
    const auto found = std::find(inRecord.mTitles.begin(), inRecord.mTitles.end(), inStream);
    const auto index = static_cast<std::size_t>(found - inRecord.mTitles.begin());
    if (found == inRecord.mTitles.end() || index >= inRecord.mParamIds.size() || inRecord.mParamIds[index] < 0)
        throw CException(MakeMessage(inWidget, ": no parameter is declared for the stream ", inStream), kSource,
                         __LINE__);
    return inRecord.mParamIds[index];
}

void SetGLColour(juce::Colour inColour, float inAlphaFactor)
{
    // Scales the colour's own alpha: alpha 200 with factor 0.5 gives 100. The cap at 255 keeps the
    // cast to GLubyte in range when the factor is above 1.
    const float alpha = std::min(255.0f, std::round(static_cast<float>(inColour.getAlpha()) * inAlphaFactor));
    glColor4ub(inColour.getRed(), inColour.getGreen(), inColour.getBlue(), static_cast<GLubyte>(alpha));
}

// Expects x, y pairs, so the vertex count is half the number of floats. An empty list means there
// is nothing to draw, for example a value stream whose ring has no capacity yet.
void DrawStrip(const std::vector<float>& inVertices, juce::Colour inColour)
{
    if (inVertices.empty())
        return;
    SetGLColour(inColour, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, inVertices.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(inVertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// mAlpha is a factor on the stream colour's alpha, not an alpha value of its own.
struct GradientVertex
{
    float mX, mY, mAlpha;
};

// Vertices come as left and right pairs; each pair after the first closes one more quad, so 4
// vertices make one quad and 6 make two. The colour is set before its vertex, because OpenGL gives
// a vertex the colour current at that moment and blends between them.
void DrawQuadStrip(const std::vector<GradientVertex>& inVertices, juce::Colour inColour)
{
    glBegin(GL_QUAD_STRIP);
    for (const GradientVertex& vertex : inVertices)
    {
        SetGLColour(inColour, vertex.mAlpha);
        glVertex2f(vertex.mX, vertex.mY);
    }
    glEnd();
}

// Each comma-separated piece is evaluated as an expression with the shared constants. A missing
// attribute gives an empty list, and so no grid lines.
std::vector<float> ReadList(const Envelopes::AttributeReader& inReader, std::string_view inName)
{
    std::vector<float> values;
    if (!inReader.Has(inName))
        return values;
    std::vector<std::string> pieces;
    SplitString(inReader.Text(inName, ""), pieces, ",", false);
    for (const std::string& piece : pieces)
        values.push_back(
            static_cast<float>(::ArithmeticExpression::Evaluate(piece, inReader.Shared().mDoubleConstants)));
    return values;
}
} // namespace

// -- Ring -------------------------------------------------------------------------------------------

void StreamFeedbackTracer::Ring::Reset(std::size_t inCapacity, float inValue)
{
    // Sets the capacity as well as the content; Fill below keeps the capacity. With mStart at 0
    // the oldest sample sits in the first slot.
    mStorage.assign(inCapacity, inValue);
    mStart = 0;
}

void StreamFeedbackTracer::Ring::Fill(float inValue)
{
    std::fill(mStorage.begin(), mStorage.end(), inValue);
    mStart = 0;
}

// Overwrites the oldest samples, and mStart then points at the oldest one left. With 5 slots and
// mStart 3, four new samples go to slots 3, 4, 0 and 1, and mStart becomes 7 % 5 = 2.
void StreamFeedbackTracer::Ring::Append(const float* inSamples, std::size_t inCount)
{
    const std::size_t size = mStorage.size();
    // Besides saving work, this keeps the modulo below from dividing by zero.
    if (size == 0 || inCount == 0)
        return;
    // A block at least as long as the ring replaces everything, so only its last samples are
    // copied.
    if (inCount >= size)
    {
        std::copy(inSamples + (inCount - size), inSamples + inCount, mStorage.begin());
        mStart = 0;
        return;
    }
    for (std::size_t i = 0; i < inCount; ++i)
        mStorage[(mStart + i) % size] = inSamples[i];
    mStart = (mStart + inCount) % size;
}

// Positions count from the oldest sample and inTo is excluded. The result is folded into the
// values passed in, so the caller has to seed them; an empty range leaves them as they are.
void StreamFeedbackTracer::Ring::MinMax(std::size_t inFrom, std::size_t inTo, float& ioMin, float& ioMax) const
{
    const std::size_t size = mStorage.size();
    if (size == 0 || inFrom >= inTo)
        return;
    std::size_t index = (mStart + inFrom) % size;
    for (std::size_t k = inFrom; k < inTo; ++k)
    {
        ioMin = std::min(ioMin, mStorage[index]);
        ioMax = std::max(ioMax, mStorage[index]);
        if (++index == size)
            index = 0;
    }
}

// -- Construction -------------------------------------------------------------------------------

StreamFeedbackTracer::StreamFeedbackTracer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                           const ParametersAttributes& inRecord, float inSecondsShown,
                                           std::size_t inAudioStreams, std::size_t inValueStreams,
                                           const std::vector<std::string>& inRoleNames)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, inRoleNames, inRecord),
      mAudioCount(inAudioStreams), mValueCount(inValueStreams), mRoleNames(inRoleNames), mSecondsShown(inSecondsShown)
{
    SetOpenGLRendered(true);
    // These vectors share the index k. Only the outline data, mLine and mLineColours, is sized for
    // the audio streams alone.
    const std::size_t count = mAudioCount + mValueCount;
    mRings.resize(count);
    mSources.assign(count, 0);
    mPending.resize(count);
    mShown.assign(count, 1);
    mColours.resize(count);
    for (std::size_t k = 0; k < count; ++k)
        mColours[k] = juce::Colour(k < mAudioCount ? 0xFFFFE4C4u : 0xFFFF0000u);
    mFill.resize(count);
    mGradient.resize(count);
    mLine.resize(mAudioCount);
    // Alpha 0 means no outline: PrepareFrame skips the edge line for such a colour.
    mLineColours.assign(mAudioCount, juce::Colour(0x00FFFFFFu));
    mPoints.resize(count);
    mDefaults.assign(count, 0.0f);
    mInvert.assign(count, 0);
    mMirror.assign(count, false);
    mValueComputing.assign(count, kMiddle);
    mThickness.assign(count, 2.0f);
    mGradientBits.assign(count, false);
    mPlain.assign(count, false);
    mGradientAlpha.assign(count, 0.7f);
    for (std::size_t k = 0; k < count; ++k)
    {
        const int id = GetParamIdFromIdx(static_cast<int>(k));
        mStreamParamIds.push_back(id);
        // A stream parameter carries a data block that holds the stream's address. One without
        // data could never deliver it, so construction fails here instead of leaving an empty
        // trace.
        if (id >= 0 && Envelopes::GetParamDataSize(*this, id) == 0)
            throw CException(MakeMessage("StreamFeedbackTracer : ", GetParameterController(id).GetTitle(),
                                         " param must be a stream data."),
                             kSource, __LINE__);
    }
    RegisterSlot<void()>("ClearDisplayBuffers", [this] { ClearDisplayBuffers(); });
    RegisterSlot<void(int, int)>("ShowStream", [this](int inStream, int inShown) { ShowStream(inStream, inShown); });
}

StreamFeedbackTracer::~StreamFeedbackTracer()
{
    // No timer callback may reach the rings and queues once they are being destroyed.
    stopTimer();
}

std::unique_ptr<SmartComponent> StreamFeedbackTracer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const Envelopes::AttributeReader reader(inNode, shared);
    const float seconds = reader.Float("nb-seconds-shown", 3.0f);
    const std::size_t audio = reader.Unsigned("nb-audio-streams", 0);
    const std::size_t value = reader.Unsigned("nb-val-streams", 0);
    // Without streams IsBound would hold trivially, as it tests all entries of an empty list.
    if (audio == 0 && value == 0)
        throw CException(MakeMessage(inName, ": You must specify at least one stream"), kSource, __LINE__);
    const std::vector<std::string> names = StreamNames(audio, value);
    // Called for its exception only: every stream must have a parameter before the tracer is
    // built.
    for (const std::string& name : names)
        StreamParamId(record, inName, name);
    auto tracer = std::make_unique<StreamFeedbackTracer>(inName, &ioBuilder, record, seconds, audio, value, names);
    tracer->InitFromXml(inNode, shared);
    return tracer;
}

void StreamFeedbackTracer::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    mBipolar = XMLUtils::GetAttributeWithMax<unsigned>("bipolar", &inNode, reader.Style(), 0u,
                                                       ioShared.mDoubleConstants, 1u) != 0;
    mYRelativePadding = reader.Float("y-relative-padding", 0.05f);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
    // padding is taken off twice, so at 0.5 no usable height would be left.
    if (!(mYRelativePadding >= 0.0f && mYRelativePadding < 0.5f))
    {
        char value[64];
        std::snprintf(value, sizeof value, "%f", static_cast<double>(mYRelativePadding));
        throw CException(
            MakeMessage("StreamFeedbackTracer: y-relative-padding attribute's value must be 0 <= x < 0.5, but is ",
                        value),
            kSource, __LINE__);
    }
    for (std::size_t i = 0; i < mAudioCount; ++i)
    {
        const std::string prefix = "AudioStream" + std::to_string(i);
        mColours[i] = reader.Colour(prefix + "-color", juce::Colour(0xFFFFE4C4u));
        mPlain[i] = reader.Bool(prefix + "-plain", false);
        mLineColours[i] = reader.Colour(prefix + "-line-color", juce::Colour(0x00FFFFFFu));
        mThickness[i] = reader.Float(prefix + "-line-thickness", 2.0f);
        mDefaults[i] = reader.Float(prefix + "-default", 0.0f);
        mInvert[i] = reader.Bool(prefix + "-invert", false) ? 1 : 0;
        mMirror[i] = reader.Bool(prefix + "-mirror", false);
    }
    for (std::size_t j = 0; j < mValueCount; ++j)
    {
        const std::size_t k = mAudioCount + j;
        const std::string prefix = "ValStream" + std::to_string(j);
        mColours[k] = reader.Colour(prefix + "-color", juce::Colour(0xFFFF0000u));
        mDefaults[k] = reader.Float(prefix + "-default", 0.0f);
        mInvert[k] = reader.Bool(prefix + "-invert", false) ? 1 : 0;
        mThickness[k] = reader.Float(prefix + "-line-thickness", 2.0f);
        mGradientBits[k] = reader.Bool(prefix + "-gradient", false);
        mGradientAlpha[k] = reader.Float(prefix + "-gradient-alpha", 0.7f);
        mMirror[k] = reader.Bool(prefix + "-mirror", false);
        // Chooses which value stands for a column that covers several samples; with less than one
        // sample per column StreamValue interpolates and ignores it. Any other word stops the
        // creation.
        const std::string attribute = prefix + "-value-computing-type";
        const std::string type = reader.Text(attribute, "middle");
        if (type == "middle")
            mValueComputing[k] = kMiddle;
        else if (type == "min")
            mValueComputing[k] = kMin;
        else if (type == "max")
            mValueComputing[k] = kMax;
        else
            throw CException(
                MakeMessage("StreamFeedbackTracer: Attribute ", attribute, " - value '", type, "' not expected."),
                kSource, __LINE__);
    }
    mGridColour = reader.Colour("grid-lines-color", juce::Colour(0xFFFFE4C4u));
    mGridThickness = reader.Float("grid-lines-thickness", 1.0f);
    // Vertical lines are given in seconds from the left edge, horizontal ones in trace values;
    // PaintContent converts both to pixels.
    mXGridLines = ReadList(reader, "x-grid-lines");
    mYGridLines = ReadList(reader, "y-grid-lines");
}

// -- Binding ------------------------------------------------------------------------------------

bool StreamFeedbackTracer::IsBound() const
{
    // One unbound stream holds back the whole tracer, because PullStreams advances by the shortest
    // queue and an unbound one stays empty.
    return std::all_of(mSources.begin(), mSources.end(), [](std::uint64_t inAddress) { return inAddress != 0; });
}

// Reads the stream's address from the first eight bytes of the parameter's data block. A short
// block, a zero address or an unknown stream leaves the previous source in place.
void StreamFeedbackTracer::UpdateViewFromModel(int inParamId)
{
    const auto found = std::find(mStreamParamIds.begin(), mStreamParamIds.end(), inParamId);
    if (inParamId < 0 || found == mStreamParamIds.end())
        return;
    const auto k = static_cast<std::size_t>(found - mStreamParamIds.begin());
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
    if (block.size() < sizeof(std::uint64_t))
        return;
    std::uint64_t address = 0;
    // Copied bytewise, since a byte block need not be aligned for a 64-bit read.
    std::memcpy(&address, block.data(), sizeof address);
    float rate = 0.0f;
    // Only an address the engine host published is ever read.
    if (address == 0 || !DisplayStreams::GetSampleRate(address, rate))
        return;
    mSources[k] = address;
    // One rate serves all streams, so a different one resizes every ring and restarts all traces
    // from their defaults.
    if (rate != mCurrentRate)
        ResizeBuffers(rate);
}

void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    // Every parameter of the list, not only the streams: a derived view shows
    // its other parameters (the visualizer's threshold) from the start too.
    for (const auto& entry : GetEntries())
        if (entry.mParamId >= 0)
            UpdateViewFromModel(entry.mParamId);
    // Starts at the idle rate; timerCallback switches to the faster one once the streams are bound
    // and the component shows.
    startTimer(kIdleMs);
}

// Gives each ring room for the shown time and fills it with the stream's default. A rate of 0, a
// negative one or NaN returns early and leaves the buffers alone.
void StreamFeedbackTracer::ResizeBuffers(float inRate)
{
    if (!(inRate > 0.0f))
        return;
    const std::lock_guard guard(mRenderLock);
    mCurrentRate = inRate;
    // A negative or endless window ("nb-seconds-shown" below 0, or so large
    // that the product overflows) has no sample count: converting it would be
    // undefined and ask for an impossible buffer. Such a trace stays empty.
    const float window = inRate * mSecondsShown;
    // For 3 seconds at 48000 Hz the ring holds 144000 samples.
    const auto capacity = window > 0.0f && window < 1.0e18f ? static_cast<std::size_t>(window) : std::size_t{0};
    for (std::size_t k = 0; k < mRings.size(); ++k)
    {
        mRings[k].Reset(capacity, mDefaults[k]);
        // Samples still waiting were taken at the old rate or before the restart, so they are
        // dropped as well.
        mPending[k].clear();
    }
    // A scroll count of the full width marks every column as new, so the next frame recomputes the
    // whole trace.
    mScrollCount = static_cast<std::size_t>(std::max(0, mLayoutWidth));
}

// -- Pull -----------------------------------------------------------------------------------------

std::size_t StreamFeedbackTracer::SamplesPerColumn(float inSecondsShown, float inRate, int inWidth)
{
    // For 3 seconds at 48000 Hz on 500 pixels this gives 144000 / 500 = 288 samples per column.
    // With fewer samples than pixels the quotient is 0 and is raised to 1, since PullStreams
    // divides by the result.
    const double window = std::trunc(static_cast<double>(inSecondsShown) * static_cast<double>(inRate));
    // Without a usable window (see ResizeBuffers) the count stays 1.
    if (inWidth <= 0 || !(window > 0.0 && window < 1.0e18))
        return 1;
    return std::max<std::size_t>(1, static_cast<std::size_t>(window / inWidth));
}

// Restarts the timer on each tick with the period that fits the state, so showing or hiding the
// component changes the pace at the next tick. While hidden, nothing is pulled.
void StreamFeedbackTracer::timerCallback()
{
    Guarded("StreamFeedbackTracer::timerCallback", [this] {
        if (!IsBound())
        {
            startTimer(kIdleMs);
            return;
        }
        if (isShowing())
        {
            PullStreams();
            TriggerOpenGLRepaint();
            startTimer(kShowingMs);
        }
        else
            startTimer(kIdleMs);
    });
}

// Works in two steps: first the host's samples go into mPending, then the part all streams have in
// common goes from there into the rings. Only the second step holds mRenderLock, so reading the
// host does not block a frame.
void StreamFeedbackTracer::PullStreams()
{
    const std::size_t count = mRings.size();
    // The waiting samples are taken out of the host's streams into the
    // tracer's own queues, at most one window's worth each (the host keeps
    // the rest and drops what does not fit, as it does for any slow reader).
    const std::size_t room = std::max<std::size_t>(mRings.empty() ? 0 : mRings[0].Size(), 4096);
    std::vector<float> scratch;
    for (std::size_t k = 0; k < count; ++k)
    {
        if (mSources[k] == 0)
            continue;
        std::vector<float>& pending = mPending[k];
        // After the tracer was hidden, the backlog is read and thrown away. A full chunk means
        // more may be waiting, so reading goes on until a short one.
        if (mDrain)
        {
            pending.clear();
            scratch.resize(kChunk);
            DisplayStreams::ReadResult result;
            while (DisplayStreams::Read(mSources[k], scratch.data(), kChunk, result) && result.mCount == kChunk)
            {
            }
            continue;
        }
        // Read in chunks: the queue only grows by what the stream had.
        while (pending.size() < room)
        {
            const std::size_t wanted = std::min(room - pending.size(), kChunk);
            scratch.resize(kChunk);
            DisplayStreams::ReadResult result;
            if (!DisplayStreams::Read(mSources[k], scratch.data(), wanted, result) || result.mCount == 0)
                break;
            pending.insert(pending.end(), scratch.begin(),
                           scratch.begin() + static_cast<std::ptrdiff_t>(result.mCount));
            // Fewer samples than asked for means the stream is empty for now.
            if (result.mCount < wanted)
                break;
        }
    }
    if (mDrain)
    {
        // Cleared only after the loop, so that all streams are drained in the same pass and start
        // again together.
        mDrain = false;
        return;
    }
    // The shortest queue sets the pace, which keeps the streams aligned in time; what the others
    // have in excess waits for the next pull.
    std::size_t n = std::numeric_limits<std::size_t>::max();
    for (const std::vector<float>& pending : mPending)
        n = std::min(n, pending.size());
    // With no queues n would still be at its maximum, hence the separate test of count.
    if (count == 0 || n == 0)
        return;
    const std::size_t perColumn = SamplesPerColumn(mSecondsShown, mCurrentRate, mLayoutWidth);
    // Only whole columns are passed on. With queues of 700 and 1000 samples and 288 per column, n
    // drops from 700 to 576, two columns; 124 and 424 samples stay queued. A partial column would
    // shift the column borders against the points already drawn.
    n -= n % perColumn;
    if (n == 0)
        return;
    const std::lock_guard guard(mRenderLock);
    for (std::size_t k = 0; k < count; ++k)
    {
        std::vector<float>& pending = mPending[k];
        // Maps x to 1 - x, so 0.2 becomes 0.8. Samples are inverted on their way into the ring;
        // the default values that fill it are not.
        if (mInvert[k] != 0)
            std::transform(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n), pending.begin(),
                           [](float inX) { return 1.0f - inX; });
        mRings[k].Append(pending.data(), n);
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Adds up, because several pulls may happen before a frame is drawn. The cap at the width
    // stands for a complete redraw.
    mScrollCount = std::min(static_cast<std::size_t>(std::max(0, mLayoutWidth)), mScrollCount + n / perColumn);
}

// Puts the defaults back without changing the capacity and marks the full width as new.
void StreamFeedbackTracer::ClearDisplayBuffers()
{
    const std::lock_guard guard(mRenderLock);
    for (std::size_t k = 0; k < mRings.size(); ++k)
        mRings[k].Fill(mDefaults[k]);
    mScrollCount = static_cast<std::size_t>(std::max(0, mLayoutWidth));
}

// Hides or shows one stream in the drawing only; its samples are still pulled, so the trace is up
// to date when it returns.
void StreamFeedbackTracer::ShowStream(int inStream, int inShown)
{
    if (inStream < 0 || static_cast<std::size_t>(inStream) >= mShown.size())
    {
        CLog::Write("gui", kLogWarning, "StreamFeedbackTracer ", getName().toStdString(), ": ShowStream ", inStream,
                    " ignored, the tracer has ", mShown.size(), " streams");
        return;
    }
    // Only the low byte counts: 0 hides the stream, and so does 256.
    mShown[static_cast<std::size_t>(inStream)] = static_cast<std::uint8_t>(inShown & 0xFF);
    TriggerOpenGLRepaint();
}

// -- Layout and visibility ----------------------------------------------------------------------

void StreamFeedbackTracer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    const std::lock_guard guard(mRenderLock);
    mLayoutWidth = std::max(0, getWidth());
    mLayoutHeight = std::max(0, getHeight());
    const auto width = static_cast<std::size_t>(mLayoutWidth);
    mScrollCount = width;
    // A height of 200 with a relative padding of 0.05 gives 10 pixels of padding and a usable
    // height of 180.
    mPadding = static_cast<float>(mLayoutHeight) * mYRelativePadding;
    mUsableHeight = static_cast<float>(mLayoutHeight) - 2.0f * mPadding;
    for (std::size_t k = 0; k < mPoints.size(); ++k)
    {
        // An audio stream has two points per column, one for the upper and one for the lower edge,
        // a value stream one. The points are blanked here, which is why the scroll count above is
        // set to the full width.
        mPoints[k].assign(k < mAudioCount ? 2 * width : width, {});
        if (k < mAudioCount)
        {
            // Room for 2 * width points of two floats each, plus the repeated first point that
            // closes the polygon.
            mFill[k].reserve(4 * width + 2);
            mLine[k].reserve(4 * width + 2);
        }
    }
}

void StreamFeedbackTracer::NotifyShownChanged(bool inShown)
{
    {
        // The inner scope releases the lock before ResizeBuffers takes it again below.
        const std::lock_guard guard(mRenderLock);
        mScrollCount = static_cast<std::size_t>(mLayoutWidth);
    }
    // Shown again: start from the defaults, not from what came meanwhile.
    // Whether it was showing is remembered from the last notification: when
    // this one arrives the component already shows, and asking it would
    // never restart the traces.
    if (inShown && !mWasShowing)
    {
        // Called with the unchanged rate for its side effect: rings back to the defaults and
        // queues emptied. mDrain then makes the next pull discard what the host collected
        // meanwhile.
        ResizeBuffers(mCurrentRate);
        mDrain = true;
    }
    mWasShowing = inShown;
    SmartComponent::NotifyShownChanged(inShown);
}

// -- Vertices -------------------------------------------------------------------------------------

float StreamFeedbackTracer::StreamValue(std::size_t inStream, float inPosition, std::size_t inFrom, std::size_t inTo,
                                        bool inDense, float& outLow, float& outHigh) const
{
    const Ring& ring = mRings[inStream];
    const bool audio = inStream < mAudioCount;
    // With at least one sample per column, the column shows the extremes of its samples. Low and
    // high are stretched to include 0, so samples from 0.2 to 0.6 give low 0 and high 0.6, while
    // the middle value is 0.4.
    if (inDense)
    {
        float mn = std::numeric_limits<float>::max();
        float mx = std::numeric_limits<float>::lowest();
        ring.MinMax(inFrom, inTo, mn, mx);
        // An empty range leaves the seeds at the float limits, so they are replaced by 0.
        if (inFrom >= inTo)
            mn = mx = 0.0f;
        outLow = std::min(mn, 0.0f);
        outHigh = std::max(mx, 0.0f);
        // For audio the caller uses only low and high in this mode.
        if (audio)
            return 0.0f;
        if (mValueComputing[inStream] == kMin)
            return mn;
        if (mValueComputing[inStream] == kMax)
            return mx;
        return (mn + mx) / 2.0f;
    }
    const auto size = static_cast<long long>(ring.Size());
    // With less than one sample per column the value is interpolated from four neighbours:
    // position 2.25 has b = 2 and x = 0.25 and reads samples 1 to 4. Neighbours outside the ring
    // count as 0.
    const double base = std::floor(static_cast<double>(inPosition));
    const auto b = static_cast<long long>(base);
    const auto x = static_cast<float>(static_cast<double>(inPosition) - base);
    auto sample = [&](long long inIndex) {
        return inIndex >= 0 && inIndex < size ? ring.At(static_cast<std::size_t>(inIndex)) : 0.0f;
    };
    const float ym = sample(b - 1), y0 = sample(b), y1 = sample(b + 1), y2 = sample(b + 2);
    // A fifth-degree polynomial that meets the samples exactly: x = 0 gives y0, and at x = 1 the
    // coefficients add up to y1. Slopes also agree where two pieces join. For samples 0, 0, 1, 1
    // the value at x = 0.5 is 0.5.
    const float c0 = y0;
    const float c1 = (y1 - ym) / 2.0f;
    const float c2 = (y1 + ym) / 2.0f - y0;
    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym);
    const float c4 = 2.5f * (y2 - ym) - 7.5f * (y1 - y0);
    const float c5 = 3.0f * (y1 - y0) - (y2 - ym);
    const float value = c0 + x * (c1 + x * (c2 + x * (c3 + x * (c4 + x * c5))));
    outHigh = std::max(value, 0.0f);
    outLow = std::min(value, 0.0f);
    return value;
}

// Updates a stream's points and rebuilds its fill. Old columns are shifted left and only the
// newest c are computed, which keeps a frame cheap for long windows. The caller holds mRenderLock.
void StreamFeedbackTracer::BuildVertices(std::size_t inStream)
{
    const int width = mLayoutWidth;
    const auto w = static_cast<std::size_t>(width);
    const float h = static_cast<float>(mLayoutHeight);
    const bool audio = inStream < mAudioCount;
    const Ring& ring = mRings[inStream];
    std::vector<juce::Point<float>>& points = mPoints[inStream];
    const std::size_t f = ring.Size();
    if (f == 0 || w == 0 || points.size() < (audio ? 2 * w : w))
    {
        mFill[inStream].clear();
        return;
    }
    const std::size_t c = std::min(mScrollCount, w);
    // With c equal to the width every column is recomputed, and with 0 nothing has moved, so
    // neither case shifts.
    if (c < w && c > 0)
    {
        if (audio)
        {
            std::move(points.begin() + static_cast<std::ptrdiff_t>(c), points.begin() + static_cast<std::ptrdiff_t>(w),
                      points.begin());
            // The lower edge is stored from right to left, column i at 2 * w - 1 - i, so it moves
            // the other way. With w = 5 and c = 2, upper points 2 to 4 go to 0 to 2 and lower
            // points 5 to 7 go to 7 to 9.
            std::move_backward(points.begin() + static_cast<std::ptrdiff_t>(w),
                               points.begin() + static_cast<std::ptrdiff_t>(2 * w - c), points.end());
        }
        else
            std::move(points.begin() + static_cast<std::ptrdiff_t>(c), points.end(), points.begin());
        for (juce::Point<float>& point : points)
            point.x -= static_cast<float>(c);
    }
    const float scale = GetRenderScale();
    const float thickness = scale * mThickness[inStream];
    const float u = mUsableHeight;
    const float d = u / 2.0f;
    // Samples per column, kept as a fraction: 1000 samples on 400 pixels give 2.5, so the first
    // columns cover samples 0 to 1, 2 to 4 and 5 to 6.
    const float g = static_cast<float>(f) / static_cast<float>(width);
    const bool dense = g >= 1.0f;
    float k = 0.0f;
    std::size_t start = 0;
    // Runs from column 0 although old columns are not recomputed, because k and start have to be
    // summed up to reach the new ones.
    for (std::size_t i = 0; i < w; ++i)
    {
        const float l = k + g;
        const std::size_t end = std::min(f, static_cast<std::size_t>(l));
        if (i >= w - c)
        {
            float low = 0.0f;
            float high = 0.0f;
            const float value = StreamValue(inStream, k, start, end, dense, low, high);
            const auto x = static_cast<float>(i);
            if (audio)
            {
                float top = 0.0f;
                float bottom = 0.0f;
                if (mBipolar)
                {
                    // Zero lies at half height. With height 200 and usable height 180, d is 90:
                    // the value 1 lands at 190 and -1 at 10. The lower edge stays at least one
                    // line thickness below the upper, so a flat signal remains visible.
                    top = d * std::clamp(high, -1.0f, 1.0f) + h / 2.0f;
                    bottom = std::min(d * std::clamp(low, -1.0f, 1.0f) + h / 2.0f, top - thickness);
                }
                else
                {
                    top = u * std::clamp(high, 0.0f, 1.0f);
                    bottom = std::min(u * std::clamp(low, 0.0f, 1.0f), top - thickness);
                }
                points[i] = {x, top};
                points[2 * w - 1 - i] = {x, bottom};
            }
            else
            {
                const float y =
                    mBipolar ? d * std::clamp(value, -1.0f, 1.0f) + h / 2.0f : u * std::clamp(value, 0.0f, 1.0f);
                points[i] = {x, y};
            }
        }
        start = end;
        k = l;
    }
    std::vector<float>& fill = mFill[inStream];
    fill.clear();
    if (audio)
    {
        // The upper edge followed by the reversed lower edge already forms an outline; repeating
        // the first point closes it.
        GLDraw::PointsToFloats(points, fill);
        fill.push_back(points.front().x);
        fill.push_back(points.front().y);
    }
    else
        GLDraw::BuildThickPolyline(points, fill, thickness);
}

// Brings all vertices up to date and copies them under the lock, so that DrawStreams can work
// afterwards without blocking the timer's pulls.
StreamFeedbackTracer::Frame StreamFeedbackTracer::PrepareFrame()
{
    const std::lock_guard guard(mRenderLock);
    Frame frame;
    frame.mWidth = mLayoutWidth;
    frame.mHeight = mLayoutHeight;
    frame.mScale = GetRenderScale();
    frame.mBipolar = mBipolar;
    const float base = mBipolar ? static_cast<float>(mLayoutHeight) / 2.0f : 0.0f;
    for (std::size_t k = 0; k < mRings.size(); ++k)
    {
        BuildVertices(k);
        std::vector<juce::Point<float>>& points = mPoints[k];
        if (mGradientBits[k] && !points.empty())
        {
            // Adds the lower right corner for the gradient polygon and takes it off again after
            // copying. If it stayed, the next shift in BuildVertices would move it into the trace.
            points.push_back({static_cast<float>(mLayoutWidth), base});
            mGradient[k].clear();
            GLDraw::PointsToFloats(points, mGradient[k]);
            points.pop_back();
            mGradient[k].push_back(points.front().x);
            mGradient[k].push_back(base);
        }
        if (k < mAudioCount && mLineColours[k].getAlpha() != 0 && !points.empty())
        {
            // The first half of the points is the upper edge. A bipolar trace outlines both edges,
            // a unipolar one only the upper, as its lower edge lies on the base line.
            const std::size_t half = points.size() / 2;
            const GLDraw::Polyline edge =
                mBipolar ? points
                         : GLDraw::Polyline(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(half));
            mLine[k].clear();
            GLDraw::BuildThickPolyline(edge, mLine[k], frame.mScale * mThickness[k]);
        }
    }
    // Reset after the loop, since each stream's BuildVertices needs the same count of new columns.
    mScrollCount = 0;
    frame.mFill = mFill;
    frame.mGradient = mGradient;
    frame.mLine = mLine;
    frame.mShown = mShown;
    return frame;
}

// -- Drawing --------------------------------------------------------------------------------------

void StreamFeedbackTracer::DrawStreams(const Frame& inFrame) const
{
    const auto w = static_cast<float>(inFrame.mWidth);
    const auto h = static_cast<float>(inFrame.mHeight);
    const float s = inFrame.mScale;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin at the bottom left and y pointing up, unlike
    // juce::Graphics.
    glOrtho(0, w, 0, h, -1, 1);
    // The base line comes first so that the traces cover it: at half height for a bipolar trace,
    // along the bottom edge otherwise.
    SetGLColour(GetCurrentDrawable().GetBorder().GetColour(), 1.0f);
    if (inFrame.mBipolar)
        glRectf(0.0f, h / 2.0f - s, w, h / 2.0f + s);
    else
        glRectf(0.0f, 2.0f * s, w, 0.0f);
    auto drawStream = [&](std::size_t k) {
        const bool audio = k < mAudioCount;
        const juce::Colour colour = mColours[k];
        if (audio)
        {
            if (!inFrame.mFill[k].empty())
                GLDraw::FillPolygon(inFrame.mFill[k], [&] {
                    // A plain stream gets one colour. Otherwise the alpha rises from left to
                    // right, so the newest samples look strongest; in bipolar mode it also peaks
                    // at the centre line, with 1.0 on the right.
                    if (mPlain[k])
                        GLDraw::FillRect(0.0f, 0.0f, w, h, colour);
                    else if (inFrame.mBipolar)
                        DrawQuadStrip({{0, 0, 0.4f},
                                       {w, 0, 0.8f},
                                       {0, h / 2, 0.5f},
                                       {w, h / 2, 1.0f},
                                       {0, h, 0.4f},
                                       {w, h, 0.8f}},
                                      colour);
                    else
                        DrawQuadStrip({{0, 0, 0.5f}, {w, 0, 1.0f}, {0, h, 0.4f}, {w, h, 0.8f}}, colour);
                });
            DrawStrip(inFrame.mLine[k], mLineColours[k]);
            return;
        }
        // The gradient of a value stream is strongest away from the trace's far end: at the bottom
        // for unipolar, fading to 0 at the top, and at both outer edges for bipolar, fading to 0
        // at the centre line.
        const float g = mGradientAlpha[k];
        if (mGradientBits[k] && !inFrame.mGradient[k].empty())
            GLDraw::FillPolygon(inFrame.mGradient[k], [&] {
                if (inFrame.mBipolar)
                    DrawQuadStrip({{0, 0, g}, {w, 0, g}, {0, h / 2, 0}, {w, h / 2, 0}, {0, h, g}, {w, h, g}}, colour);
                else
                    DrawQuadStrip({{0, 0, g}, {w, 0, g}, {0, h, 0}, {w, h, 0}}, colour);
            });
        DrawStrip(inFrame.mFill[k], colour);
    };
    for (std::size_t k = 0; k < inFrame.mShown.size(); ++k)
    {
        if (inFrame.mShown[k] == 0)
            continue;
        drawStream(k);
        // Draws the same vertices again with y turned upside down. The projection is pushed and
        // popped so that the next stream is drawn upright.
        if (mMirror[k])
        {
            glPushMatrix();
            glLoadIdentity();
            glOrtho(0, w, h, 0, -1, 1);
            drawStream(k);
            glPopMatrix();
        }
    }
}

void StreamFeedbackTracer::RenderOpenGLContent()
{
    // Leaving early does not lose new columns: mScrollCount is reset only in PrepareFrame and
    // keeps adding up until then.
    if (GetRenderContext() == nullptr || !isShowing())
        return;
    const Frame frame = PrepareFrame();
    DrawStreams(frame);
}

void StreamFeedbackTracer::PaintContent(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float thickness = std::round(mGridThickness * GetRenderScale());
    ioGraphics.setColour(mGridColour);
    // A line at 1 second with 3 seconds shown on 600 pixels falls at x = 200.
    for (const float line : mXGridLines)
        ioGraphics.fillRect(juce::Rectangle<float>(std::floor(w * line / mSecondsShown), 0.0f, thickness, h));
    // f is the lowest value and e the share of the height one unit takes. For a bipolar trace with
    // padding 10 and usable height 180, the line for 0 falls at 10 + 180 - 90 = 100, half of a
    // height of 200.
    const float f = mBipolar ? -1.0f : 0.0f;
    const float e = mBipolar ? 0.5f : 1.0f;
    for (const float line : mYGridLines)
        ioGraphics.fillRect(juce::Rectangle<float>(
            0.0f, std::floor(mPadding + mUsableHeight - (line - f) * mUsableHeight * e), w, thickness));
}

// -- Envelope-follower visualizer ---------------------------------------------------------------

EnvFollowerVisualizer::EnvFollowerVisualizer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                             const ParametersAttributes& inRecord)
    : StreamFeedbackTracer(inName, inGenerator, inRecord, 4.0f, 1, 1, {"audio-in", "env-follower-out", "threshold"})
{
    // The base class counts two streams here, so the third role, the threshold, is an ordinary
    // parameter outside the stream data check.
    RegisterSlot<void(int)>("DisplayEnvFollowerThreshold", [this](int inShown) {
        mThresholdShown = inShown > 0;
        TriggerOpenGLRepaint();
    });
}

std::unique_ptr<SmartComponent> EnvFollowerVisualizer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Only the two streams are mandatory; the threshold is not checked here.
    StreamParamId(record, inName, "audio-in");
    StreamParamId(record, inName, "env-follower-out");
    auto visualizer = std::make_unique<EnvFollowerVisualizer>(inName, &ioBuilder, record);
    visualizer->InitFromXml(inNode, shared);
    return visualizer;
}

void EnvFollowerVisualizer::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    // The base class reads the stream looks under its own prefixes, so the node styles them with
    // AudioStream0- and ValStream0- attributes although the roles are named differently.
    StreamFeedbackTracer::InitFromXml(inNode, ioShared);
    const Envelopes::AttributeReader reader(inNode, ioShared);
    mThresholdColour = reader.Colour("threshold-color", juce::Colour(0xFFFFFFFFu));
    mThresholdShown = reader.Bool("DisplayEnvFollowerThreshold", true);
}

// Handles the threshold itself and passes other parameters on to the base class as streams.
void EnvFollowerVisualizer::UpdateViewFromModel(int inParamId)
{
    const int threshold = GetParamIdFromIdx(2);
    if (inParamId < 0 || inParamId != threshold)
    {
        StreamFeedbackTracer::UpdateViewFromModel(inParamId);
        return;
    }
    IBoundParameterController& controller = GetParameterController(inParamId);
    // Without a mapping the normalized value is taken as decibels as it stands.
    float decibels = controller.GetNormalizedValue();
    if (const MappingTools::ParamMapping* mapping = controller.GetMapping())
        decibels = mapping->ToValue(decibels);
    // Converts decibels to a linear level: 0 dB gives 1, -20 dB gives 0.1.
    const float level = std::pow(10.0f, 0.05f * decibels);
    if (level != mThresholdLevel)
    {
        // Stored even while the line is hidden, so that it is at the right height when shown
        // again.
        mThresholdLevel = level;
        if (mThresholdShown)
            TriggerOpenGLRepaint();
    }
}

void EnvFollowerVisualizer::RenderOpenGLContent()
{
    if (GetRenderContext() == nullptr || !isShowing())
        return;
    // Runs first for two reasons: the line has to lie on top of the traces, and it relies on the
    // pixel projection that DrawStreams leaves set.
    StreamFeedbackTracer::RenderOpenGLContent();
    if (!mThresholdShown)
        return;
    const float s = GetRenderScale();
    // The line's own thickness is taken off the height, so level 1 still fits: with height 200 and
    // scale 1 it covers 198 to 200.
    const float y = (static_cast<float>(getHeight()) - 2.0f * s) * mThresholdLevel;
    SetGLColour(mThresholdColour, 1.0f);
    glRectf(0.0f, y, static_cast<float>(getWidth()), y + 2.0f * s);
}

// Makes both widgets available to the GUI XML under these names; it has to run before a UIBuilder
// meets one of them.
void RegisterStreamFeedbackTracerWidgets()
{
    UIBuilder::RegisterWidgetCreator("streamfeedbacktracer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return StreamFeedbackTracer::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator("env-follower-visualizer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle, bool& /*ioChildren*/) {
        return EnvFollowerVisualizer::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
