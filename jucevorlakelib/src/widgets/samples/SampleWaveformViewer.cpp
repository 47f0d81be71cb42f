/*
 * Loads the audio file that a parameter names and draws its waveform. UpdateViewFromModel notes
 * the path, a one-shot timer loads the file into mSamples, and ComputeWaveform reduces the visible
 * range on the message thread to line points or to column ranges. The render thread copies these
 * lists under mLock in PrepareFrame and draws the copy. A load also starts the grow timer, which
 * scales the curve up, and the frame that follows has the zoom sent once more through the
 * asynchronous update.
 */
#include "widgets/samples/SampleWaveformViewer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/RenderContext.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using namespace juce::gl;

namespace
{
constexpr float kPi = 3.14159265358979323846f;

void SetColour(juce::Colour inColour)
{
    glColor4ub(inColour.getRed(), inColour.getGreen(), inColour.getBlue(), inColour.getAlpha());
}

std::u16string FromUtf8(const std::string& inText)
{
    const juce::String text = juce::String::fromUTF8(inText.data(), static_cast<int>(inText.size()));
    return std::u16string(reinterpret_cast<const char16_t*>(text.toUTF16().getAddress()));
}

std::string ToUtf8(const std::u16string& inText)
{
    return juce::String(
               juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(inText.c_str())))
        .toStdString();
}
} // namespace

SampleWaveformViewer::SampleWaveformViewer(const std::string& inName, IViewControllerGenerator* inGenerator,
                                           int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this)
{
    SetOpenGLRendered(true);
    RegisterSignal<void(double, double)>("ZoomChanged", &mZoomChanged);
    RegisterSignal<void(double)>("LengthChanged", &mLengthChanged);
    RegisterSignal<void(int)>("SampleLength", &mSampleLength);
    RegisterSignal<void(double, double)>("SampleLengthAndSR", &mSampleLengthAndRate);
    RegisterSignal<void(int)>("EmptySample", &mEmptySample);
    RegisterSignal<void()>("ClickOnEmptyWaveform", &mClickOnEmpty);
    RegisterSlot<void(double, double)>("NewZoom",
                                       [this](double inWidth, double inOffset) { NewZoom(inWidth, inOffset); });
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    // Timers and the posted update are stopped first, so no callback reaches a closed file.
    stopTimer(kLoadTimer);
    stopTimer(kGrowTimer);
    cancelPendingUpdate();
    mFile.Close();
}

std::unique_ptr<SmartComponent> SampleWaveformViewer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto viewer = std::make_unique<SampleWaveformViewer>(inName, &ioBuilder, record.mParamId);
    const Envelopes::AttributeReader reader(inNode, shared);
    viewer->mCurveColour = reader.Colour("curve-color", juce::Colour(0x00000000u));
    viewer->mGlowColour = reader.Colour("glow-color", juce::Colour(0x00000000u));
    // It shows the sample its parameter names: no MIDI learn, parameter tooltip
    // or macro of its own. The first refresh starts loading that sample:
    // loading waits for a change of the path otherwise, so an editor opened on
    // a sound that has one would show an empty viewer (and take a click on it
    // as one on an empty waveform) until another sample is chosen.
    if (viewer->HasController())
        viewer->UpdateViewFromModel(record.mParamId);
    return viewer;
}

// -- Loading ----------------------------------------------------------------------------------------

void SampleWaveformViewer::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0)
        return;
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
    // The parameter holds the path as UTF-8 bytes up to the first zero; a block without a zero is
    // taken whole.
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    const std::string text(block.begin(), end);
    mRequestedPath = FromUtf8(text);
    mEmptySample(mRequestedPath.empty() ? 1 : 0);
    // The load runs from the timer, not from here: further changes before it fires just replace
    // mRequestedPath, and one load of the latest path follows.
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 0);
}

void SampleWaveformViewer::timerCallback(int inTimerId)
{
    Guarded("SampleWaveformViewer::timerCallback", [this, inTimerId] {
        if (inTimerId == kLoadTimer)
        {
            stopTimer(kLoadTimer);
            if (mRequestedPath == mLoadedPath)
                return;
            mDirty = true;
            // Set before the load, so a path that fails is not tried again until another path has
            // taken its place.
            mLoadedPath = mRequestedPath;
            if (LoadFile(mRequestedPath))
            {
                mZoomPending = true;
                // StepGrowAnimation adds 0.1 before it computes the scale, so the first step is at
                // position 0.
                mGrowPosition = -0.1f;
                if (!isTimerRunning(kGrowTimer))
                    startTimer(kGrowTimer, 33);
            }
            // A refused load draws a frame too: the waveform of the previous
            // file it cleared must not stay on screen.
            ComputeWaveform();
            TriggerOpenGLRepaint();
        }
        else if (inTimerId == kGrowTimer)
            StepGrowAnimation();
    });
}

void SampleWaveformViewer::StepGrowAnimation()
{
    {
        const std::lock_guard guard(mLock);
        mGrowPosition += 0.1f;
        // As the position rises, c falls from 1 to 0. At c = 1 the scale is 0, at c = 0.5 about
        // 0.96 and at c = 0.2 about 1.01, so the curve overshoots a little before it settles. The
        // end is set to exactly 1, because the summed steps may not land on it.
        const float c = 1.0f - mGrowPosition;
        mGrowScale = 1.0f - (c * c * c - c * std::sin(kPi * c) / 6.0f);
        if (mGrowPosition >= 1.0f)
            mGrowScale = 1.0f;
    }
    if (mGrowPosition >= 1.0f)
        stopTimer(kGrowTimer);
    TriggerOpenGLRepaint();
}

bool SampleWaveformViewer::OpenFile(const std::u16string& inPath, SndfileWrapper& ioFile)
{
    return ioFile.OpenWide(inPath);
}

double SampleWaveformViewer::ReadAllFrames(const std::u16string& /*inPath*/, SndfileWrapper& ioFile,
                                           std::vector<float>& ioSamples)
{
    // One vector for both channels: a stereo file leaves its second channel.
    if (!ioFile.ReadFrames(ioSamples, ioSamples, 0))
        return 0.0;
    // The length comes from the samples read, not from the file's header, so the reduction works
    // with what the vector holds.
    return static_cast<double>(ioSamples.size());
}

// The timer passes mRequestedPath itself by reference, so clearing that member also empties
// inPath, which must not be used after that. An empty path and a negative frame count end with the
// member cleared, and a later click then counts as one on an empty waveform. A file that cannot be
// opened or has an unsuitable channel count keeps its path. These refusals clear mSamples and
// return false.
bool SampleWaveformViewer::LoadFile(const std::u16string& inPath)
{
    ++mLoadCount;
    if (inPath.empty() || mRequestedPath.empty())
    {
        const std::lock_guard guard(mLock);
        mSamples.clear();
        mRequestedPath.clear();
        return false;
    }
    bool opened = false;
    try
    {
        opened = OpenFile(inPath, mFile);
    }
    catch (const std::exception& inError)
    {
        CLog::Write("internal", kLogError, "Failed to read file ", ToUtf8(inPath), " with error: ", inError.what());
    }
    const int channels = opened ? mFile.GetInfo().channels : 0;
    // No channel at all is refused like too many: the frame reader cannot
    // read it, and an empty load must not be reported as a loaded file.
    if (opened && channels <= 2 && channels > 0)
    {
        if (mFile.GetInfo().frames < 0)
        {
            mFile.Close();
            const std::lock_guard guard(mLock);
            mSamples.clear();
            mRequestedPath.clear();
            return false;
        }
        {
            const std::lock_guard guard(mLock);
            mFrameCount = ReadAllFrames(inPath, mFile, mSamples);
            mZoomStart = 0.0;
            mZoomEnd = 1.0;
            mDirty = true;
        }
        mSampleRate = mFile.GetInfo().samplerate;
        mFile.Close();
        mZoomPending = true;
        mZoomChanged(1.0, 0.0);
        SendLengthSignals();
        return true;
    }
    // A file refused for its channel count is closed at once, not left open
    // until the next load.
    mFile.Close();
    if (const std::string text = mFile.ErrorText(); !text.empty())
        CLog::Write("internal", kLogError, "Failed to read file ", ToUtf8(inPath), " with error: ", text);
    const std::lock_guard guard(mLock);
    mSamples.clear();
    return false;
}

void SampleWaveformViewer::SendLengthSignals()
{
    // 88200 frames at a rate of 44100 give 2 seconds; a rate of 0 gives 0 instead of a division by
    // zero.
    mLengthChanged(mSampleRate != 0 ? mFrameCount / static_cast<double>(mSampleRate) : 0.0);
    mSampleLength(static_cast<int>(mFrameCount));
    mSampleLengthAndRate(mFrameCount, static_cast<double>(mSampleRate));
}

void SampleWaveformViewer::InitAfterAllGUILoaded(SShared& /*ioShared*/)
{
    SendLengthSignals();
}

// -- Zoom and reduction -----------------------------------------------------------------------------

void SampleWaveformViewer::NewZoom(double inWidth, double inOffset)
{
    {
        const std::lock_guard guard(mLock);
        mZoomStart = inOffset;
        mZoomEnd = inOffset + inWidth;
        mDirty = true;
    }
    triggerAsyncUpdate();
}

// Looks at the list that the current mode draws. It takes mLock itself, so it is called with the
// lock free.
bool SampleWaveformViewer::CurrentListEmpty() const
{
    const std::lock_guard guard(mLock);
    return mLineMode ? mLinePoints.empty() : mColumnMin.empty();
}

void SampleWaveformViewer::handleAsyncUpdate()
{
    Guarded("SampleWaveformViewer::handleAsyncUpdate", [this] {
        // Read before ComputeWaveform clears the flag, because the repaint decision below still
        // needs it.
        const bool dirty = mDirty;
        const bool empty = CurrentListEmpty();
        if (dirty || empty)
        {
            ComputeWaveform();
            // An empty list that stays empty asks for no frame: an empty
            // viewer would otherwise draw and reduce for ever.
            if (dirty || !CurrentListEmpty())
                TriggerOpenGLRepaint();
        }
        // The exchange takes the request, so one request gives at most one signal. A window of
        // zero width is not reported.
        if (mZoomSignalDue.exchange(false) && mZoomEnd != mZoomStart)
            mZoomChanged(mZoomEnd - mZoomStart, mZoomStart);
    });
}

void SampleWaveformViewer::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    {
        const std::lock_guard guard(mLock);
        mFrameWidth = static_cast<float>(getWidth());
        mFrameHeight = static_cast<float>(getHeight());
    }
    ComputeWaveform();
}

// More visible frames than pixels gives columns with a minimum and a maximum; otherwise the
// samples become points of a line. Values are stored negated, because the frame is drawn with y
// growing downwards: samples from -0.5 to 0.8 give mColumnMin 0.5, the lower edge, and mColumnMax
// -0.8, the upper one.
void SampleWaveformViewer::ComputeWaveform()
{
    const std::lock_guard guard(mLock);
    mDirty = false;
    const int width = getWidth();
    const auto w = static_cast<double>(width);
    const double frames = mFrameCount;
    if (width < 0 || mSamples.empty())
    {
        mLinePoints.clear();
        mColumnMin.clear();
        mColumnMax.clear();
        return;
    }
    const double visible = (mZoomEnd - mZoomStart) * frames;
    const double first = mZoomStart * frames;
    const std::size_t count = mSamples.size();
    if (visible > w)
    {
        mLineMode = false;
        const auto columns = static_cast<std::size_t>(std::max(0, width - 1));
        // Columns that the loop does not reach stay at 0, on the centre line.
        mColumnMin.assign(columns, 0.0f);
        mColumnMax.assign(columns, 0.0f);
        const double k = visible / w;
        if (width < 2)
            return;
        // Bounded by the samples held as well as by the frame count: both
        // come from one read, but a range past the samples would read memory
        // outside them.
        const double last = std::min(frames, static_cast<double>(count)) - 1.0;
        for (std::size_t j = 0; j < columns; ++j)
        {
            const double e = std::min(last, static_cast<double>(j + 1) * k + first);
            // The range starts one frame early, so it shares a sample with the column before it
            // and the strip has no break between them. With 48000 frames in 500 pixels k is 96:
            // column 0 takes samples 0 to 95 and column 1 takes 95 to 191.
            const double b = std::max(static_cast<double>(j) * k + first - 1.0, 0.0);
            if (e < b)
                break;
            const auto from = static_cast<std::size_t>(std::min(last, b));
            auto to = static_cast<std::size_t>(e);
            // A column takes at least one sample. The start is at most the last index, so one past
            // it is still a valid end.
            if (to <= from)
                to = from + 1;
            const auto range = std::minmax_element(mSamples.begin() + static_cast<std::ptrdiff_t>(from),
                                                   mSamples.begin() + static_cast<std::ptrdiff_t>(to));
            mColumnMin[j] = std::clamp(-*range.first, -1.0f, 1.0f);
            mColumnMax[j] = std::clamp(-*range.second, -1.0f, 1.0f);
        }
        return;
    }
    mLineMode = true;
    mLinePoints.clear();
    if (visible > 1.0)
    {
        // Pixels per frame. With w = 420 and 10.5 visible frames, o is 40 and d is 10, so the
        // points lie at -20, 20, 60 and so on: the line enters from outside the left edge.
        const double o = w / visible;
        const double d = std::floor(visible);
        const auto s = static_cast<std::size_t>(std::max(0.0, first));
        for (std::size_t n = 0;; ++n)
        {
            // Stops once the previous point has reached the right edge, so one point at or past
            // that edge is kept, or when the samples run out.
            if (w <= (static_cast<double>(n) - 1.0 + d - visible) * o || s + n >= count)
                break;
            mLinePoints.push_back({static_cast<float>((d - visible + static_cast<double>(n)) * o),
                                   -std::clamp(mSamples[s + n], -1.0f, 1.0f)});
        }
        // When the samples end before the right edge, the last point is moved beyond it, so the
        // line crosses the full width.
        if (!mLinePoints.empty() && mLinePoints.back().x < static_cast<float>(w))
            mLinePoints.back().x = static_cast<float>(w + 1.0);
    }
    else
    {
        // A window of at most one frame shows a flat line on the centre.
        mLinePoints.push_back({0.0f, 0.0f});
        mLinePoints.push_back({static_cast<float>(w), 0.0f});
    }
}

// The copy lets drawing run without the lock, so a reduction waits for the copy at most, not for
// the OpenGL calls.
SampleWaveformViewer::Frame SampleWaveformViewer::PrepareFrame()
{
    const std::lock_guard guard(mLock);
    Frame frame;
    frame.mWidth = mFrameWidth;
    frame.mHeight = mFrameHeight;
    frame.mGrowScale = mGrowScale;
    frame.mLineMode = mLineMode;
    frame.mLinePoints = mLinePoints;
    frame.mColumnMin = mColumnMin;
    frame.mColumnMax = mColumnMax;
    frame.mCurveColour = mCurveColour;
    frame.mGlowColour = mGlowColour;
    return frame;
}

// -- Drawing ----------------------------------------------------------------------------------------

void SampleWaveformViewer::RenderOpenGLContent()
{
    RenderContext* context = GetRenderContext();
    if (context == nullptr)
        return;
    // The reduction itself runs on the message thread; a frame drawn before
    // it has run draws what the last one built.
    if (mDirty || CurrentListEmpty())
        triggerAsyncUpdate();
    const Frame frame = PrepareFrame();
    const float w = frame.mWidth;
    const float h = frame.mHeight;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w - 1.0f, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glEnable(GL_LINE_SMOOTH);
    // Line widths are in pixels: the zoom of the editor widens them too.
    const float s = GetOpenGLPixelScale();
    // A fully grown curve in a height of 100 has an amplitude of 40, so full scale spans 10 to 90
    // and the glow reaches 5 further. Both follow the grow scale.
    const float amplitude = h * frame.mGrowScale * 0.4f;
    const float glow = h * frame.mGrowScale * 0.05f;
    const float centre = h / 2.0f;
    glLineWidth(s);
    SetColour(Envelopes::ScaleAlpha(frame.mCurveColour, 0.5f));
    glBegin(GL_LINES);
    glVertex2f(0.0f, centre);
    glVertex2f(w, centre);
    glEnd();

    glLineWidth(2.0f * s);
    SetColour(frame.mCurveColour);
    const bool lines = frame.mLineMode && frame.mLinePoints.size() >= 2;
    const bool columns = !frame.mLineMode && frame.mColumnMin.size() == frame.mColumnMax.size();
    if (lines)
    {
        glBegin(GL_LINE_STRIP);
        for (const juce::Point<float>& point : frame.mLinePoints)
            glVertex2f(point.x, amplitude * point.y + centre);
        glEnd();
    }
    else if (columns)
    {
        // One strip zigzags from the top to the bottom of each column and on to the next top. The
        // extra pixel at both ends keeps a silent column 2 pixels high.
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < frame.mColumnMin.size(); ++i)
        {
            glVertex2f(static_cast<float>(i), amplitude * frame.mColumnMax[i] + centre - 1.0f);
            glVertex2f(static_cast<float>(i), amplitude * frame.mColumnMin[i] + centre + 1.0f);
        }
        glEnd();
    }
    glDisable(GL_LINE_SMOOTH);

    const juce::Colour glowColour = frame.mGlowColour;
    // The glow takes its fixed alpha, but a glow colour left unset
    // (transparent) draws no glow: a fixed alpha on its black would lay a
    // dark halo around the curve on a light panel.
    const auto glowAt = [&glowColour](int inAlpha) {
        return glowColour.withAlpha(static_cast<juce::uint8>(glowColour.getAlpha() == 0 ? 0 : inAlpha));
    };
    if (lines)
    {
        const juce::Colour on = glowAt(51);
        const juce::Colour off = glowColour.withAlpha(static_cast<juce::uint8>(0));
        // Each segment gets two quads, one on either side of the curve. OpenGL interpolates the
        // vertex colours, so the glow fades from the curve to nothing at its outer edge.
        glBegin(GL_QUADS);
        for (std::size_t i = 0; i + 1 < frame.mLinePoints.size(); ++i)
        {
            const float px = frame.mLinePoints[i].x;
            const float py = amplitude * frame.mLinePoints[i].y + centre;
            const float qx = frame.mLinePoints[i + 1].x;
            const float qy = amplitude * frame.mLinePoints[i + 1].y + centre;
            for (const float side : {glow, -glow})
            {
                SetColour(on);
                glVertex2f(px, py);
                glVertex2f(qx, qy);
                SetColour(off);
                glVertex2f(qx, qy + side);
                glVertex2f(px, py + side);
            }
        }
        glEnd();
    }
    else if (columns)
    {
        const juce::Colour on = glowAt(26);
        const juce::Colour off = glowColour.withAlpha(static_cast<juce::uint8>(0));
        // GL_LINES takes the vertices in pairs: the first line fades upwards from the top of the
        // column, the second downwards from its bottom.
        glBegin(GL_LINES);
        for (std::size_t i = 0; i < frame.mColumnMin.size(); ++i)
        {
            const auto x = static_cast<float>(i);
            const float top = amplitude * frame.mColumnMax[i] + centre - 1.0f;
            const float bottom = amplitude * frame.mColumnMin[i] + centre + 1.0f;
            SetColour(on);
            glVertex2f(x, top);
            SetColour(off);
            glVertex2f(x, top - glow);
            glVertex2f(x, bottom + glow);
            SetColour(on);
            glVertex2f(x, bottom);
        }
        glEnd();
    }
    // This runs on the render thread, so the signal is left to handleAsyncUpdate on the message
    // thread. mZoomSignalDue is set before the trigger, or the update could run without seeing it.
    if (mZoomPending.exchange(false))
    {
        mZoomSignalDue = true;
        triggerAsyncUpdate();
    }
}

void SampleWaveformViewer::mouseDown(const juce::MouseEvent& /*inEvent*/)
{
    // Judged by the path, not by the samples: a file that could not be opened still counts as
    // present, and a click on it sends nothing.
    if (mRequestedPath.empty())
        mClickOnEmpty();
}

} // namespace Vorlake::JuceVorlakeLib
