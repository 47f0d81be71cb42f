/*
 * Shows one cycle of an audio stream as a standing waveform, painted in software or drawn as
 * glowing OpenGL bands. One parameter carries the stream's address and a second the frequencies
 * from which the cycle length is worked out. Until a published stream is found, a slow timer polls
 * for it; then a display timer pulls samples, finds a trigger point and resamples one period to
 * one point per pixel column. The points are published under a lock, so the OpenGL frame draws
 * from its own copy while the timer goes on. A withdrawn stream sends the scope back to polling.
 */
#include "widgets/display/Oscilloscope.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/RenderContext.h"
#include "widgets/Slider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/DisplayStreams.h"
#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr int kDisplayTickMs = 20;
constexpr int kInitPollMs = 100;
// Stands in until the frequencies give a period: 0.02 s is one cycle at 50 Hz, about 960 samples
// at 48000 Hz.
constexpr float kDefaultPeriod = 0.02f;

// Nanoseconds from a clock that never runs backward, so a change of the system time cannot disturb
// the sample count PullSamples derives from it.
std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The distance of inValue to the nearest multiple of inStep.
float DistanceToMultiple(float inValue, float inStep)
{
    // For 7 and a step of 4 the remainder is 3, past half a step, so the nearest multiple is 8 and
    // the distance 1. The step must not be 0; the periods passed in are all positive.
    const float m = std::fmod(inValue, inStep);
    return m < inStep / 2.0f ? m : inStep - m;
}
} // namespace

// -- Construction ---------------------------------------------------------------------------------

Oscilloscope::Oscilloscope(const std::string& inName, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this),
      mStreamParamId(inParamIds.empty() ? -1 : inParamIds[0]),
      mFrequenciesParamId(inParamIds.size() < 2 ? -1 : inParamIds[1]), mClock(SteadyNow),
      mInitTimer(*this, mStreamParamId)
{
    GetTextDrawable().SetTextColour(juce::Colour(0xFFAAAAAAu));
    DeclarativeUI::IBoundParameterController* frequencies = Envelopes::FindController(*this, mFrequenciesParamId);
    const DeclarativeUI::IDataParameterController* data =
        frequencies != nullptr ? DeclarativeUI::AsDataParameter(*frequencies) : nullptr;
    if (data == nullptr)
        // Reported from the same place on every build, for a GUI-file author.
        throw CException("[Oscilloscope] Paremeter used for frequencies data is not a data.",
                         "jucevorlakelib/src/widgets/Oscilloscope", 31);
    // The count is fixed here for good: later updates copy into this vector but never resize it.
    // Bytes that do not fill a whole float are left out.
    mFrequencies.assign(data->GetDataSize() / sizeof(float), 0.0f);
}

Oscilloscope::~Oscilloscope()
{
    // Both timers call into this object, so they stop before its members go.
    stopTimer();
    mInitTimer.stopTimer();
}

std::unique_ptr<SmartComponent> Oscilloscope::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName, bool inOpenGL)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const std::vector<int> ids = ListIds(record);
    // -1 is "not found"; other negative ids are the instrument's internal
    // parameters (their flag is the top bit), where the engine's streams live.
    // A stream name that resolves to nothing is refused here: the scope would
    // poll every 100 ms for good and never draw, leaving the GUI file's author
    // with a blank scope and no sign of the misspelt name.
    if (ids.size() < 2 || ids[0] == -1 || ids[1] == -1)
        KYV_THROW(inName, ": an oscilloscope needs a stream parameter and a frequencies data parameter.");
    std::unique_ptr<Oscilloscope> scope;
    if (inOpenGL)
        scope = std::make_unique<OpenGLOscilloscope>(inName, &ioBuilder, ids);
    else
        scope = std::make_unique<Oscilloscope>(inName, &ioBuilder, ids);
    scope->SetOpenGLRendered(inOpenGL);
    // The node's own zoom only: a style never changes it.
    if (const XmlAttribute* zoom = XMLUtils::GetAttribute("zoom", &inNode, nullptr))
        scope->SetZoom(ParseFloatLikeStrtof(zoom->value()));
    // Its streams are not parameters a user edits: no MIDI learn, parameter
    // tooltip or macro; the start-up timer shows the first picture.
    return scope;
}

// Publishes at once so that the next OpenGL frame has the new zoom, but requests no redraw itself.
void Oscilloscope::SetZoom(float inZoom)
{
    mZoom = inZoom;
    PublishDisplayPoints();
}

// -- Binding --------------------------------------------------------------------------------------

void Oscilloscope::InitTimer::timerCallback()
{
    // The poll ends itself at the first tick that finds the stream bound, so UpdateViewFromModel
    // need not know about this timer.
    if (mOwner.IsStreamBound())
    {
        stopTimer();
        return;
    }
    mOwner.Guarded("Oscilloscope::InitTimer", [this] { mOwner.UpdateViewFromModel(mParamId); });
}

// Swaps the display tick for the start-up poll. The samples and display points are kept, so the
// last picture stays up while the scope waits. When PullSamples calls this, the tick in progress
// still finishes with the samples it has.
void Oscilloscope::Unbind()
{
    mStreamAddress = 0;
    stopTimer();
    // A host that sets its processing up again (after the editor opened)
    // withdraws the stream and publishes a new one, often at the same
    // address, so that no change of the address reaches the scope: it polls
    // again until a published stream is there.
    mInitTimer.startTimer(kInitPollMs);
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    mInitTimer.startTimer(kInitPollMs);
    mPeriod = kDefaultPeriod;
    mPeriodSamples = static_cast<int>(std::floor(kDefaultPeriod * mSampleRate));
}

// Binds the stream or takes new frequencies, depending on the id. Both stored ids are -1 when the
// constructor got none, so -1 must be turned away before the comparisons.
void Oscilloscope::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    if (inParamId == mStreamParamId)
    {
        // The display tick rests while the address is checked and starts again only once a
        // published stream is accepted.
        stopTimer();
        const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
        if (block.size() < sizeof(std::uint64_t))
            return;
        std::uint64_t address = 0;
        // The block is plain bytes with no promise of alignment for a 64-bit read, hence the copy.
        std::memcpy(&address, block.data(), sizeof address);
        // No stream now (a restored state, processing still to be set up): the
        // scope polls until one is published rather than stay stopped.
        if (address == 0)
        {
            Unbind();
            return;
        }
        // Only a stream the engine host published is ever read; any other
        // value (stale, restored from a file, forged) leaves the scope unbound.
        float rate = 0.0f;
        if (!DisplayStreams::GetSampleRate(address, rate))
        {
            Unbind();
            return;
        }
        mStreamAddress = address;
        if (rate > 0.0f)
        {
            // Samples kept from before may have another rate and must not be joined to the new
            // ones. The rate is stored before the period is computed because the period in samples
            // depends on it. A rate of 0 leaves the old rate and samples in place.
            mSamples.clear();
            mSampleRate = rate;
            ComputePeriodNow();
        }
        // Counting starts now, so the first pull does not ask for the time that passed before the
        // binding.
        mLastReadTime = mClock();
        startTimer(kDisplayTickMs);
        return;
    }
    if (inParamId == mFrequenciesParamId)
    {
        const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
        // A block shorter than the vector replaces just its first values; a longer one is cut off.
        const std::size_t count = std::min(mFrequencies.size(), block.size() / sizeof(float));
        if (count > 0)
            std::memcpy(mFrequencies.data(), block.data(), count * sizeof(float));
        // Only marked here: PullSamples works out the new period at a tick when the scope is
        // showing, so a hidden scope skips that work.
        mFrequenciesChanged = true;
    }
}

// Without a positive frequency ComputePeriod changes nothing and the previous period stays. The
// minimum of two periods and 4 samples leaves room to find a trigger in the first cycle and still
// have a whole cycle behind it: 960 samples give 1924. The search start goes back to 0 because it
// was an offset within the old period.
void Oscilloscope::ComputePeriodNow()
{
    ComputePeriod(mFrequencies, mSampleRate, mPeriod, mPeriodSamples);
    mMinimumSamples = 2 * mPeriodSamples + 4;
    mSearchStart = 0;
}

// -- Layout and showing ---------------------------------------------------------------------------

void Oscilloscope::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // One point per pixel column. The line is flat after a resize until a tick fills it again.
    mDisplayPoints.assign(static_cast<std::size_t>(std::max(0, getWidth())), 0.0f);
    PublishDisplayPoints();
}

void Oscilloscope::NotifyShownChanged(bool inShown)
{
    // Ticks on a hidden scope note silence without drawing it. Without this flag a scope shown
    // again during silence would keep its old waveform, since repeated silence is not redrawn.
    if (inShown)
        mForceRedraw = true;
    SmartComponent::NotifyShownChanged(inShown);
}

// Points, zoom and size are written under one lock, so a frame gets all four from the same call.
void Oscilloscope::PublishDisplayPoints()
{
    const std::lock_guard guard(mRenderLock);
    mRenderCopy.mPoints = mDisplayPoints;
    mRenderCopy.mZoom = mZoom;
    mRenderCopy.mWidth = getWidth();
    mRenderCopy.mHeight = getHeight();
}

// Returns a copy so that the lock is held for the copying only, not while the frame is drawn.
Oscilloscope::RenderCopy Oscilloscope::TakeRenderCopy() const
{
    const std::lock_guard guard(mRenderLock);
    return mRenderCopy;
}

void Oscilloscope::RequestRedraw()
{
    repaint();
}

// -- The display tick -----------------------------------------------------------------------------

void Oscilloscope::timerCallback()
{
    // Samples pile up over several ticks until there are enough. With a period of 960, a minimum
    // of 1924 and 960 samples per tick, the counts are 960, 1920 and 2880, so the third tick is
    // the first to draw.
    Guarded("Oscilloscope::timerCallback", [this] {
        if (mConsumed)
        {
            // Drops what the last picture used, at least up to the end of its cycle: 960 samples
            // read, a trigger at 100 and a period of 960 drop 1060. This must come before
            // PullSamples, which overwrites the read count and may change the period.
            const int reach = std::max(mSamplesRead, static_cast<int>(mTriggerPosition) + mPeriodSamples);
            const std::size_t drop = std::min(mSamples.size(), static_cast<std::size_t>(std::max(0, reach)));
            mSamples.erase(mSamples.begin(), mSamples.begin() + static_cast<std::ptrdiff_t>(drop));
            mConsumed = false;
        }
        PullSamples();
        const std::size_t count = mSamples.size();
        // Returning here leaves mConsumed false, so nothing is dropped and the next tick adds to
        // these samples.
        if (count <= static_cast<std::size_t>(std::max(0, mMinimumSamples)))
            return;
        // Only exact zeros count as silence; the faintest noise is still drawn.
        const bool silent = std::all_of(mSamples.begin(), mSamples.end(), [](float s) { return s == 0.0f; });
        if (isShowing())
        {
            mTriggerPosition = FindTrigger(mSamples, mSearchStart);
            // The cycle after the trigger is not complete yet, so the samples are kept and the
            // next tick tries again.
            if (static_cast<float>(count) < mTriggerPosition + static_cast<float>(mPeriodSamples))
                return;
            // The next search begins near the same phase of the waveform. A
            // period shorter than one sample (no frequencies yet, or a stream
            // rate too low for the period) starts from the beginning: the
            // modulo by its 0 samples would end the program. A negative phase
            // is taken as 0, its conversion to an unsigned count being
            // undefined.
            if (mPeriodSamples > 0 && mSamplesRead > mPeriodSamples)
            {
                // With a period of 300, 960 samples read and a trigger at 50, the result is 1200 -
                // 960 + 50 = 290. Once 960 samples are dropped, index 290 is the old index 1250,
                // exactly four periods after the trigger. When no more than one period was read,
                // the drop itself ends one period after the trigger, so the search can start at 0.
                const float period = static_cast<float>(mPeriodSamples);
                const float next = std::floor(std::ceil(static_cast<float>(mSamplesRead) / period) * period -
                                              static_cast<float>(mSamplesRead) + mTriggerPosition);
                mSearchStart =
                    static_cast<std::uint64_t>(std::max(0.0f, next)) % static_cast<std::uint64_t>(mPeriodSamples);
            }
            else
                mSearchStart = 0;
            // The first silent tick draws the flat line; further ones are skipped until sound
            // returns or the scope is shown again.
            if (!(silent && mPreviousSilent && !mForceRedraw))
            {
                UpdateDisplayPoints(silent);
                // Publishing comes before the redraw request, so the frame it causes finds the new
                // points.
                PublishDisplayPoints();
                ++mRedraws;
                RequestRedraw();
                mForceRedraw = false;
            }
        }
        mPreviousSilent = silent;
        // Set for a hidden scope as well, so its samples are dropped at the next tick instead of
        // piling up.
        mConsumed = true;
    });
}

// Fills the existing points without changing their number, which LayoutChildren sets.
void Oscilloscope::UpdateDisplayPoints(bool inSilent)
{
    if (inSilent)
    {
        std::fill(mDisplayPoints.begin(), mDisplayPoints.end(), 0.0f);
        return;
    }
    ResampleCycle(mSamples, mTriggerPosition, mPeriodSamples, mDisplayPoints);
}

void Oscilloscope::PullSamples()
{
    // Comes before the stream check, so new frequencies take effect even on a tick that reads
    // nothing.
    if (mFrequenciesChanged && isShowing())
    {
        ComputePeriodNow();
        mFrequenciesChanged = false;
    }
    if (mStreamAddress == 0)
        return;
    const std::int64_t now = mClock();
    const std::int64_t elapsed = now - mLastReadTime;
    if (elapsed <= 0)
        return;
    mLastReadTime = now;
    // Time passed turned into samples: 20 ms at 48000 Hz asks for 960. Because it uses the real
    // time and not the timer's nominal interval, a late tick asks for more.
    const float wanted = static_cast<float>(elapsed) * 1e-9f * mSampleRate;
    // A stalled message thread asks for at most one second of samples (the
    // stream holds far less): the count of a long stall (a host that kept
    // the editor's thread for minutes) overflows the int (undefined) and
    // sizes a read block the memory cannot hold (the editor would crash).
    mSamplesRead = static_cast<int>(std::min(wanted, std::max(mSampleRate, 1.0f)));
    if (mSamplesRead < 0)
        return;
    mReadBlock.assign(static_cast<std::size_t>(mSamplesRead), 0.0f);
    DisplayStreams::ReadResult result;
    if (!DisplayStreams::Read(mStreamAddress, mReadBlock.data(), mReadBlock.size(), result))
    {
        // The host withdrew the stream: nothing is read from it any more.
        Unbind();
        return;
    }
    // The stream may hold fewer samples than asked for. Only those delivered are added, and their
    // number replaces the request because the next tick uses it to drop samples and to place the
    // trigger search.
    if (result.mCount > 0)
    {
        mSamples.insert(mSamples.end(), mReadBlock.begin(),
                        mReadBlock.begin() + static_cast<std::ptrdiff_t>(result.mCount));
        mSamplesRead = static_cast<int>(result.mCount);
    }
}

// -- The pure steps -------------------------------------------------------------------------------

bool Oscilloscope::ComputePeriod(const std::vector<float>& inFrequencies, float inSampleRate, float& ioPeriod,
                                 int& ioPeriodSamples)
{
    // Looks for one period in which all the given frequencies roughly repeat. Zero, negative and
    // NaN values fail the comparison and are left out. With nothing left the result is false and
    // both outputs stay untouched.
    std::vector<float> periods;
    for (float f : inFrequencies)
        if (f > 0.0f)
            periods.push_back(1.0f / f);
    if (periods.empty())
        return false;
    // Longest first, because the passes below keep the front entry and fold the others into it.
    std::sort(periods.begin(), periods.end(), std::greater<float>());
    for (;;)
    {
        // Periods that divide a longer one are shown by it already.
        for (std::size_t i = 0; i < periods.size() && periods.size() > 1; ++i)
            for (std::size_t j = i + 1; j < periods.size() && periods.size() > 1;)
            {
                // Equal periods leave no remainder either, so duplicates go here too. After an
                // erase the next period moves into place j, so j must not advance.
                if (std::fmod(periods[i], periods[j]) == 0.0f)
                    periods.erase(periods.begin() + static_cast<std::ptrdiff_t>(j));
                else
                    ++j;
            }
        if (periods.size() == 1)
            break;
        // Extend the longest period by the one that fits it worst.
        const float b0 = periods[0];
        // Sorting starts at the second entry to keep the longest period in front. Equal distances
        // put the longer period first, so the result does not depend on the input order.
        std::stable_sort(periods.begin() + 1, periods.end(), [b0](float inA, float inB) {
            const float a = DistanceToMultiple(b0, inA);
            const float b = DistanceToMultiple(b0, inB);
            return a != b ? a > b : inA > inB;
        });
        const float a = periods[0];
        const float b = periods[1];
        const float d = DistanceToMultiple(a, b);
        // The smallest whole number of extensions that brings the mismatch down to 5 % of the
        // extended period. For periods of 10 and 7 ms the mismatch is 3, and (3 - 0.5) * 20 / 7 =
        // 7.14 gives 8, so the period becomes 66 ms, 5 % of which is 3.3. A mismatch already
        // within 5 % gives 0 or less and leaves the period as it is.
        float k = std::ceil((d - 0.05f * a) * 20.0f / b);
        if (k <= 0.0f)
            k = 0.0f;
        periods[0] = a + k * b;
        // Each pass removes at least this one period, so the loop ends with a single one.
        periods.erase(periods.begin() + 1);
    }
    ioPeriod = std::min(periods[0], kMaxPeriod);
    // Rounded down to whole samples, which can be 0 at a low rate; timerCallback checks for that
    // before its modulo.
    ioPeriodSamples = static_cast<int>(std::floor(ioPeriod * inSampleRate));
    return true;
}

float Oscilloscope::FindTrigger(const std::vector<float>& inSamples, std::uint64_t inStart)
{
    // The crossing test compares neighbours, so it needs at least two samples.
    if (inSamples.size() < 2)
        return 0.0f;
    const auto [lowest, highest] = std::minmax_element(inSamples.begin(), inSamples.end());
    const float lo = *lowest;
    const float hi = *highest;
    // A wave on one side of zero would never cross it, so the trigger level moves to its middle:
    // samples between 0.2 and 0.8 trigger at 0.5. The margin of 0.001 lets a wave that barely
    // crosses zero count as one-sided.
    const bool oneSided = (lo >= -0.001f && hi >= 0.001f) || (lo < -0.001f && hi < 0.001f);
    const float level = oneSided ? (hi - lo) / 2.0f + lo : 0.0f;
    // A level of 0 or above looks for a rising crossing, a negative level for a falling one. The
    // caller must make sure that i + 1 exists.
    const auto crossing = [&](std::size_t i) {
        return level >= 0.0f ? inSamples[i] < level && level <= inSamples[i + 1]
                             : inSamples[i] > level && level >= inSamples[i + 1];
    };
    // Places the crossing between the two samples by linear interpolation: -0.1 at index 10 and
    // 0.3 at 11 with level 0 give 10.25. The crossing test guarantees that the two differ, so the
    // divisor is not 0.
    const auto position = [&](std::size_t i) {
        return static_cast<float>(i) + std::fabs(level - inSamples[i]) / std::fabs(inSamples[i + 1] - inSamples[i]);
    };
    for (std::size_t i = static_cast<std::size_t>(inStart); i + 1 < inSamples.size(); ++i)
        if (crossing(i))
            return position(i);
    // With no crossing from the start index on, the very first pair gets one try; after that the
    // picture begins at sample 0.
    return crossing(0) ? position(0) : 0.0f;
}

void Oscilloscope::ResampleCycle(const std::vector<float>& inSamples, float inTrigger, int inPeriodSamples,
                                 std::vector<float>& ioPoints)
{
    const std::size_t width = ioPoints.size();
    if (width < 1)
        return;
    // A period of 960 samples on 240 columns moves 4 samples per column. The width of 0 is turned
    // away above because it would be the divisor here.
    const float step = static_cast<float>(inPeriodSamples) / static_cast<float>(width);
    const float end = static_cast<float>(inPeriodSamples) + inTrigger;
    // Positions before the first sample, past the cycle's end or past the buffer read as 0, so the
    // neighbours taken below need no checks of their own.
    const auto at = [&](std::int64_t inIndex) {
        if (inIndex < 0 || static_cast<float>(inIndex) >= end || static_cast<std::size_t>(inIndex) >= inSamples.size())
            return 0.0f;
        return inSamples[static_cast<std::size_t>(inIndex)];
    };
    float x = inTrigger;
    for (std::size_t j = 0; j < width; ++j)
    {
        const float base = std::floor(x);
        const auto k = static_cast<std::int64_t>(base);
        const float t = x - base;
        const float g = at(k - 1);
        const float h = at(k);
        const float l = at(k + 1);
        const float m = at(k + 2);
        // Coefficients of a fifth-degree curve from h at t = 0 to l at t = 1. Slope and curvature
        // at both ends follow from the neighbouring samples, so adjacent pieces join without a
        // kink. Samples on a straight line, such as 0, 1, 2, 3, make c2 to c5 zero and give 1 + t.
        const float c1 = 0.5f * (l - g);
        const float c2 = 0.5f * (g + l) - h;
        const float c3 = 4.5f * (l - h) - 1.5f * (m - g);
        const float c4 = 2.5f * (m - g) - 7.5f * (l - h);
        const float c5 = 3.0f * (l - h) + g - m;
        ioPoints[j] = ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + h;
        x += step;
    }
}

// -- Software painting ----------------------------------------------------------------------------

void Oscilloscope::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    ioGraphics.setColour(GetTextDrawable().GetTextColour());
    char line[96];
    std::snprintf(line, sizeof line, "Sample rate : %f Hz", static_cast<double>(mSampleRate));
    ioGraphics.drawText(line, juce::Rectangle<int>(10, 10, 300, 30), juce::Justification::topLeft, true);
    std::snprintf(line, sizeof line, "Period : %f s", static_cast<double>(mPeriod));
    ioGraphics.drawText(line, juce::Rectangle<int>(10, 40, 300, 30), juce::Justification::topLeft, true);
    const int width = getWidth();
    // The loop reads one point per column, so it does not start unless the points cover the
    // present width.
    if (width < 1 || mDisplayPoints.size() < static_cast<std::size_t>(width))
        return;
    const int half = getHeight() / 2;
    // Offsets past twice the height lie out of view either way; kept within
    // it, a large zoom from the GUI file or a blown-up sample cannot reach
    // the int conversion out of its range (undefined behaviour).
    const float limit = 2.0f * static_cast<float>(getHeight());
    juce::Path wave;
    wave.startNewSubPath(0.0f, static_cast<float>(half));
    for (int i = 0; i + 1 < width; ++i)
    {
        // In software painting y grows downward, so the offset is subtracted from the middle: at
        // height 100 a point of 0.5 with zoom 1 lands on y = 25.
        const float offset = static_cast<float>(half) * mDisplayPoints[static_cast<std::size_t>(i)] * mZoom;
        // Clamping does not catch NaN, so values that are not finite are drawn on the middle line.
        const float kept = std::isfinite(offset) ? std::clamp(offset, -limit, limit) : 0.0f;
        wave.lineTo(static_cast<float>(i), static_cast<float>(half - static_cast<int>(kept)));
    }
    ioGraphics.setColour(juce::Colour(kWaveColour));
    ioGraphics.strokePath(wave, juce::PathStrokeType(2.0f));
}

// -- OpenGL ---------------------------------------------------------------------------------------

void OpenGLOscilloscope::PaintContent(juce::Graphics& ioGraphics)
{
    // Calls the base class past Oscilloscope, so the labels and the software wave are not painted
    // in addition to the OpenGL bands.
    SmartComponent::PaintContent(ioGraphics);
}

void OpenGLOscilloscope::RequestRedraw()
{
    TriggerOpenGLRepaint();
}

// Builds the geometry without touching OpenGL. Each band has an upper, a lower and a centre line
// that get their points together, because DrawGlowBand pairs them by index. A width under 15 or
// too few points gives empty bands, which the caller takes as nothing to draw.
OpenGLOscilloscope::GlowBands OpenGLOscilloscope::BuildGlowBands(const std::vector<float>& inPoints, int inWidth,
                                                                 int inHeight, float inZoom, float inLineFactor)
{
    GlowBands bands;
    const int stepWidth = inWidth / 15;
    if (stepWidth <= 0 || inPoints.size() < static_cast<std::size_t>(inWidth))
        return bands;
    const float half = static_cast<float>(inHeight / 2);
    const float env = 0.3f * half;
    const float inner = 0.1f * half;
    // The outline follows the line factor but stays at least 1.5 thick: a factor of 1 gives 3.4,
    // while 0.4 would give 1.36 and is raised.
    const float thickness = std::max(3.4f * inLineFactor, 1.5f);
    const auto value = [&](int inIndex) { return half * inPoints[static_cast<std::size_t>(inIndex)] * inZoom; };
    // All lines start on the middle at x = 0, whatever the first sample is.
    bands.mEnvelopeUpper.push_back({0.0f, half + env});
    bands.mEnvelopeLower.push_back({0.0f, half - env});
    bands.mEnvelopeCentre.push_back({0.0f, half});
    bands.mOutlineUpper.push_back({0.0f, half + thickness});
    bands.mOutlineLower.push_back({0.0f, half - thickness});
    bands.mInnerUpper.push_back({0.0f, half + inner});
    bands.mInnerLower.push_back({0.0f, half - inner});
    bands.mCentre.push_back({0.0f, half});
    float lowest = half;
    float highest = half;
    for (int j = 1; j <= inWidth - 2; ++j)
    {
        const auto x = static_cast<float>(j);
        const float y = half + value(j);
        // The outline is moved at right angles to the curve, so steep parts keep their thickness.
        // A rise of 0.75 per pixel gives n = 0.8, and a thickness of 3.4 moves the upper point by
        // -2.04 in x and 2.72 in y.
        const float dy = value(j + 1) - value(j);
        const float n = 1.0f / std::sqrt(dy * dy + 1.0f);
        bands.mInnerUpper.push_back({x, y + inner});
        bands.mInnerLower.push_back({x, y - inner});
        bands.mCentre.push_back({x, y});
        bands.mOutlineUpper.push_back({x - n * dy * thickness, y + n * thickness});
        bands.mOutlineLower.push_back({x + n * dy * thickness, y - n * thickness});
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        // The envelope gets one point per block, at its middle, holding the block's extremes. At
        // width 300 a block is 20 columns: column 19 closes the first and its point sits at 9. The
        // next block starts from the present y, so neighbouring blocks share a value.
        if (j % stepWidth == stepWidth - 1)
        {
            const int u = j - stepWidth / 2;
            bands.mEnvelopeUpper.push_back({static_cast<float>(u), highest + env});
            bands.mEnvelopeLower.push_back({static_cast<float>(u), lowest - env});
            bands.mEnvelopeCentre.push_back({static_cast<float>(u), half + value(u)});
            lowest = highest = y;
        }
    }
    // The envelope is closed at the last column with the extremes of the unfinished block, while
    // the other bands end one column earlier.
    const auto last = static_cast<float>(inWidth - 1);
    bands.mEnvelopeUpper.push_back({last, highest + env});
    bands.mEnvelopeLower.push_back({last, lowest - env});
    bands.mEnvelopeCentre.push_back({last, (highest + lowest) / 2.0f});
    return bands;
}

namespace
{
// Draws one quad between each two neighbouring points and blends from the outer to the inner
// colour across it. Lists of different length draw nothing, so no index can run past the shorter
// one. The corners go round the quad in order; swapping two of them would make it cross itself.
void DrawGlowBand(const OpenGLOscilloscope::GlowBands::Points& inOuter, juce::Colour inOuterColour,
                  const OpenGLOscilloscope::GlowBands::Points& inInner, juce::Colour inInnerColour)
{
    using namespace juce::gl;
    glBegin(GL_QUADS);
    if (inOuter.size() == inInner.size() && inOuter.size() >= 2)
        for (std::size_t i = 0; i + 1 < inOuter.size(); ++i)
        {
            glColor4f(inOuterColour.getFloatRed(), inOuterColour.getFloatGreen(), inOuterColour.getFloatBlue(),
                      inOuterColour.getFloatAlpha());
            glVertex2f(inOuter[i + 1].x, inOuter[i + 1].y);
            glVertex2f(inOuter[i].x, inOuter[i].y);
            glColor4f(inInnerColour.getFloatRed(), inInnerColour.getFloatGreen(), inInnerColour.getFloatBlue(),
                      inInnerColour.getFloatAlpha());
            glVertex2f(inInner[i].x, inInner[i].y);
            glVertex2f(inInner[i + 1].x, inInner[i + 1].y);
        }
    glEnd();
}
} // namespace

void OpenGLOscilloscope::RenderOpenGLContent()
{
    using namespace juce::gl;
    // Taken once for the whole frame, since the message thread may publish again while the bands
    // are built.
    const RenderCopy copy = TakeRenderCopy();
    const RenderContext* context = GetRenderContext();
    const float lineFactor = context != nullptr ? context->TakeRenderCopy().mLineFactor : 1.0f;
    const GlowBands bands = BuildGlowBands(copy.mPoints, copy.mWidth, copy.mHeight, copy.mZoom, lineFactor);
    // Leaves before the projection is changed when there is nothing to draw.
    if (bands.mCentre.empty())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, copy.mWidth, 0, copy.mHeight, -10, 10);
    const juce::Colour glow(kGlowColour);
    // The same colour with alpha 0, so the glow fades out at its edge without changing hue.
    const juce::Colour edge = glow.withAlpha(static_cast<juce::uint8>(0));
    // The wide envelope comes first, then the inner glow, then the thin outline. Their centre
    // alphas of 20, 51 and 13 out of 255 are about 8, 20 and 5 %.
    DrawGlowBand(bands.mEnvelopeUpper, edge, bands.mEnvelopeCentre, glow.withAlpha(static_cast<juce::uint8>(20)));
    DrawGlowBand(bands.mEnvelopeLower, edge, bands.mEnvelopeCentre, glow.withAlpha(static_cast<juce::uint8>(20)));
    DrawGlowBand(bands.mInnerUpper, edge, bands.mCentre, glow.withAlpha(static_cast<juce::uint8>(51)));
    DrawGlowBand(bands.mInnerLower, edge, bands.mCentre, glow.withAlpha(static_cast<juce::uint8>(51)));
    DrawGlowBand(bands.mOutlineUpper, edge, bands.mCentre, glow.withAlpha(static_cast<juce::uint8>(13)));
    DrawGlowBand(bands.mOutlineLower, edge, bands.mCentre, glow.withAlpha(static_cast<juce::uint8>(13)));
}

void RegisterOscilloscopeWidgets()
{
    // Both tags share Create; the last argument alone picks the software or the OpenGL class.
    UIBuilder::RegisterWidgetCreator(
        "oscilloscope", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return Oscilloscope::Create(ioBuilder, inNode, inTitle, false); });
    UIBuilder::RegisterWidgetCreator("opengl_oscilloscope", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        return Oscilloscope::Create(ioBuilder, inNode, inTitle, true);
    });
}

} // namespace Vorlake::JuceVorlakeLib
