// The spectrum analysis: FFT size, hop and smoothing from the settings, the
// frequency axis with its lines and labels, and the levels a sine and
// silence give.
#include "FakeDisplayStream.h"
#include "WidgetTestSupport.h"

#include "widgets/spectrum/EQSpectrum.h"
#include "widgets/spectrum/EqCurves.h"
#include "widgets/spectrum/LogFrequencyAxis.h"
#include "widgets/spectrum/Spectrum.h"
#include "widgets/spectrum/SpectrumAnalysis.h"

#include "basictools/DisplayStreams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
using Vorlake::JuceVorlakeLib::SpectrumAnalysis;

// One row per set-up: the settings that go in, then the FFT size and hop that must come out. A
// negative overlap or hop time stands for a setting that is not given.
struct SetupCase
{
    std::size_t mWindow;
    bool mFollows;
    float mOverlap;
    float mHopMs;
    float mRate;
    std::size_t mFftSize;
    std::size_t mHop;
};

TEST(SpectrumAnalysisTest, FftSizeAndHopFromTheSettings)
{
    // With neither overlap nor hop time set, the hop is half the frame. Following the sample rate
    // doubles 4096 to 8192 at 96 kHz, but 22.05 kHz does not halve it. Overlap 4 gives 4096 / 4 =
    // 1024, 10 ms at 48 kHz gives 480, and 0.001 ms, which is 0.048 of a sample, is raised to a
    // hop of 1.
    const std::vector<SetupCase> cases{
        {4096, true, -1.0f, -1.0f, 96000.0f, 8192, 4096}, {4096, true, -1.0f, -1.0f, 48000.0f, 4096, 2048},
        {4096, true, -1.0f, -1.0f, 22050.0f, 4096, 2048}, {4096, false, 4.0f, -1.0f, 48000.0f, 4096, 1024},
        {4096, false, -1.0f, 10.0f, 48000.0f, 4096, 480}, {4096, false, -1.0f, 0.001f, 48000.0f, 4096, 1},
    };
    for (const SetupCase& c : cases)
    {
        // A fresh analysis per row, so that no size or hop from the row before can leak into this
        // one.
        SpectrumAnalysis a(1);
        a.mSettings.mWindowSize = c.mWindow;
        a.mSettings.mWindowFollowsSampleRate = c.mFollows;
        a.mSettings.mOverlapFactor = c.mOverlap;
        a.mSettings.mHopMs = c.mHopMs;
        a.ResizeDisplayPoints(200);
        a.SetSampleRate(c.mRate);
        EXPECT_EQ(a.GetFftSize(), c.mFftSize) << c.mRate;
        EXPECT_EQ(a.GetHop(), c.mHop) << c.mRate << " " << c.mOverlap << " " << c.mHopMs;
        EXPECT_GT(a.GetAlpha(), 0.0f) << "smoothing pulls towards the analysed level";
        EXPECT_LE(a.GetAlpha(), 1.0f);
    }
    // Without "hop-size-ms" the smoothing uses the hop in use (2048 samples at 48 kHz).
    SpectrumAnalysis a(1);
    a.mSettings.mWindowSize = 4096;
    a.ResizeDisplayPoints(200);
    a.SetSampleRate(48000.0f);
    // No averaging time is set here, so the 70 ms is the default. The hop lasts 2048 / 48 = 42.67
    // ms and alpha is 1 - exp(-2.2 / 1.64), about 0.74. A change of the default time or of the
    // default hop moves this value.
    EXPECT_NEAR(a.GetAlpha(), 1.0f - std::exp(-2.2f / (70.0f / (2048.0f / 48.0f))), 1e-6);
    a.SetSampleRate(0.0f);
    EXPECT_EQ(a.GetSampleRate(), 48000.0f) << "a rate of 0 changes nothing";
}

// A layout runs the set-up again: the samples of the frame being filled are
// kept, unless the frame shrank below them.
TEST(SpectrumAnalysisTest, SetUpAgainKeepsThePartFilledFrame)
{
    SpectrumAnalysis a(1);
    a.mSettings.mWindowSize = 4096;
    a.mSettings.mWindowFollowsSampleRate = true;
    a.ResizeDisplayPoints(200);
    a.SetSampleRate(48000.0f);
    // The wave is the same on each run and longer than the largest single Feed below. Its content
    // does not matter here: the test counts samples and looks at no level.
    const std::vector<float> noise = [] {
        std::vector<float> samples(8192);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(0.37f * static_cast<float>(i)) * 0.5f;
        return samples;
    }();
    // Feed returns true when the samples given complete at least one frame. 3000 of 4096 do not.
    EXPECT_FALSE(a.Feed(0, noise.data(), 3000));
    a.ResizeDisplayPoints(250);
    // The same rate as before, so the frame size stays at 4096 and the set-up has no reason to
    // drop the 3000 samples.
    a.SetSampleRate(48000.0f);
    // 3000 + 1096 is exactly 4096. Had the layout lost a single sample, no frame would complete
    // and this would return false.
    EXPECT_TRUE(a.Feed(0, noise.data(), 1096)) << "the 3000 samples before the layout still count";

    // 96 kHz doubles the frame: 6000 samples in it, then back to 4096.
    a.SetSampleRate(96000.0f);
    ASSERT_EQ(a.GetFftSize(), 8192u);
    // After a frame the hop of 2048 leaves the newer 2048 samples in the buffer as the overlap, so
    // 3952 more bring it to 6000, still short of 8192.
    EXPECT_FALSE(a.Feed(0, noise.data(), 6000 - 2048));
    // The 6000 samples held do not fit in a frame of 4096, so this change drops them, unlike the
    // repeated set-up above.
    a.SetSampleRate(48000.0f);
    ASSERT_EQ(a.GetFftSize(), 4096u);
    // One sample short of a full frame: if even one old sample had survived the shrink, this call
    // would complete a frame. The single sample after it shows that the new count began at exactly
    // 0.
    EXPECT_FALSE(a.Feed(0, noise.data(), 4095)) << "the frame starts again";
    EXPECT_TRUE(a.Feed(0, noise.data(), 1));
}

TEST(SpectrumAnalysisTest, FrequencyAxesLinesAndLabels)
{
    // The axis kind is left at its default here, which is logarithmic; the second half of the test
    // turns it off.
    SpectrumAnalysis log(1);
    log.mSettings.mWindowSize = 8192;
    log.mSettings.mMinFrequency = 20.0f;
    log.mSettings.mMaxFrequency = 20000.0f;
    log.ResizeDisplayPoints(500);
    log.SetSampleRate(48000.0f);
    // On the log axis the labels sit on whole decades, and 20 Hz to 20 kHz holds three of them.
    ASSERT_EQ(log.GetLabels().size(), 3u);
    const char* texts[] = {"100Hz", "1kHz", "10kHz"};
    const float freqs[] = {100.0f, 1000.0f, 10000.0f};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(log.GetLabels()[i].mText, texts[i]);
        EXPECT_NEAR(log.GetLabels()[i].mX, log.FrequencyToX(freqs[i]), 0.5f);
    }
    EXPECT_NEAR(log.FrequencyToX(20.0f), 0.0f, 0.01f);
    // The 500 points have indexes 0 to 499, so the top of the range falls on the last point and
    // not one past it.
    EXPECT_NEAR(log.FrequencyToX(20000.0f), 499.0f, 0.5f);
    // 30 .. 90, 200 .. 900, 2000 .. 9000, then 20 kHz on: 80 and 90 of each decade stop short.
    const auto& lines = log.GetMinorLines();
    // 7 lines below 100 Hz, 8 below 1 kHz and 8 below 10 kHz make 23. The test is for at least
    // that many because lines from 20 kHz on may follow.
    ASSERT_GE(lines.size(), 23u);
    // The first two decades are enough to check both the position and the shortening of the lines;
    // the third is covered by the count alone.
    const float expected[] = {30, 40, 50, 60, 70, 80, 90, 200, 300, 400, 500, 600, 700, 800, 900};
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_NEAR(lines[i].mX, log.FrequencyToX(expected[i]), 0.5f) << expected[i];
        EXPECT_EQ(lines[i].mShorten,
                  expected[i] == 80 || expected[i] == 90 || expected[i] == 800 || expected[i] == 900 ? 1.0f : 0.0f)
            << expected[i];
    }
    // The frequency of each display point spans the axis range exactly, first point at the minimum
    // and last at the maximum.
    EXPECT_NEAR(log.GetPointFrequencies().front(), 20.0f, 0.01f);
    EXPECT_NEAR(log.GetPointFrequencies().back(), 20000.0f, 1.0f);

    SpectrumAnalysis lin(1);
    lin.mSettings.mWindowSize = 8192;
    lin.mSettings.mLogAxis = false;
    lin.ResizeDisplayPoints(440);
    // On the linear axis the range follows the sample rate: half of 44.1 kHz is 22.05 kHz, so the
    // last label is 20 kHz.
    lin.SetSampleRate(44100.0f);
    std::vector<std::string> labels;
    for (const auto& label : lin.GetLabels())
        labels.push_back(label.mText);
    EXPECT_EQ(labels, (std::vector<std::string>{"5kHz", "10kHz", "15kHz", "20kHz"}));
    // The lines carry only an x, so each one is turned back into a frequency and rounded to whole
    // kHz. A line at x = 19.94 gives 19.94 / 440 * 22043 + 1, about 1000 Hz, and is stored as 1.
    std::vector<float> minor;
    for (const auto& line : lin.GetMinorLines())
        minor.push_back(std::round((line.mX / 440.0f * (22050.0f - 1.0f - 6.0f) + 1.0f) / 1000.0f));
    // 22 whole kHz fit below 22.05 kHz, and the four with a label (5, 10, 15 and 20) are not among
    // the minor lines, which leaves 18.
    EXPECT_EQ(lin.GetMinorLines().size(), 18u);
    EXPECT_EQ(minor, (std::vector<float>{1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22}));
}

TEST(SpectrumAnalysisTest, SineReadsZeroDbAndSilenceDecays)
{
    // Two streams, of which only the first is fed, so that the end of this part can show that they
    // do not share their data.
    SpectrumAnalysis a(2);
    a.mSettings.mWindowSize = 4096;
    a.mSettings.mTimeAvgMs = 0.0f; // no smoothing: each frame shows as analysed
    a.mSettings.mMinFrequency = 20.0f;
    a.mSettings.mMaxFrequency = 20000.0f;
    a.ResizeDisplayPoints(300);
    a.SetSampleRate(48000.0f);
    // 100 bins of 48000 / 4096 Hz are 1171.875 Hz, which makes exactly 100 periods in one frame.
    // Between two bins the energy would spread over both and the peak would read lower than 0 dB.
    const float frequency = 100.0f * a.GetBinWidth(); // on a bin
    std::vector<float> sine(4096);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin(6.2831853f * frequency * static_cast<float>(i) / 48000.0f);
    // The frame is fed in two parts, 4000 and 96, to show that it completes on sample 4096 and not
    // once per call.
    EXPECT_FALSE(a.Feed(0, sine.data(), 4000)) << "no frame yet";
    EXPECT_TRUE(a.Feed(0, sine.data() + 4000, 96));
    ASSERT_TRUE(a.HasData(0));
    const auto& db = a.GetLevelsDb(0);
    const auto peak = std::max_element(db.begin(), db.end());
    EXPECT_NEAR(*peak, 0.0f, 0.5f) << "a full-scale sine reads 0 dB";
    // The levels hold one value per display point, so the index of the peak can be compared with
    // an x directly. Two points of slack allow for the rounding of the bin to the log axis.
    EXPECT_NEAR(static_cast<float>(peak - db.begin()), a.FrequencyToX(frequency), 2.0f);
    EXPECT_FALSE(a.HasData(1)) << "the other stream has had nothing";

    // Silence: with smoothing the level decays by (1 - alpha) per frame.
    SpectrumAnalysis s(1);
    s.mSettings.mWindowSize = 4096;
    s.ResizeDisplayPoints(300);
    s.SetSampleRate(48000.0f);
    s.Feed(0, sine.data(), 4096);
    // The level is read at the point nearest to the sine's frequency, the same one in all three
    // readings, so that their differences come from time alone.
    const std::size_t at = static_cast<std::size_t>(std::lround(s.FrequencyToX(frequency)));
    const float before = s.GetLevelsDb(0)[at];
    // 2048 zeros are one hop of a 4096 frame, so each Feed of them completes exactly one new
    // frame.
    const std::vector<float> zeros(2048, 0.0f);
    // The next frame still holds half of the sine; the one after is silent.
    s.Feed(0, zeros.data(), zeros.size());
    const float mid = s.GetLevelsDb(0)[at];
    // This hop pushes out the last of the sine. The analysed level is then zero, and what is left
    // is the smoothed level times (1 - alpha).
    s.Feed(0, zeros.data(), zeros.size());
    const float after = s.GetLevelsDb(0)[at];
    EXPECT_GT(before, -300.0f);
    // The smoothing works on linear levels, so one silent frame is a constant step in dB: with
    // alpha about 0.74, 20 * log10(0.26) is about -11.7 dB. Smoothing the dB values would not give
    // this step.
    EXPECT_NEAR(after - mid, 20.0f * std::log10(1.0f - s.GetAlpha()), 0.01f);
    EXPECT_TRUE(s.HasData(0)) << "still decaying";
}

} // namespace

// -- The widget --------------------------------------------------------------------------------------

namespace
{
using namespace widgettest;

using FakeStream = FakeDisplayStream;

// Fixture with one published stream and three parameters: a stream parameter, a plain value, and a
// data block that has the size of a stream's but is not marked as one. Tests choose what the
// stream parameter points at with PointAt, then build a widget from markup.
class SpectrumWidgetTest : public WidgetBuildTest
{
protected:
    SpectrumWidgetTest()
    {
        // The data of a stream parameter is the 64-bit address of a stream, hence the 8 bytes.
        // Size alone does not make it a stream: SetStream has to mark it, which the "Path"
        // parameter below goes without.
        mStreamId = mModel.Add({"Stream", "Stream", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mStreamId, 8);
        mModel.SetStream(mStreamId);
        mModel.Add({"Plain", "Plain", {}, 0.0f, 0.0f});
        // A block of a stream's size that the description does not mark as a
        // stream (a path, a curve).
        mModel.SetDataSize(mModel.Add({"Path", "Sample Path", {}, 0.0f, 0.0f}), 8);
        Vorlake::DisplayStreams::Publish(&mStream);
    }
    // Withdrawn in the destructor body, while mStream still exists. Members are destroyed after
    // the body, so the published list does not keep the address of a dead stream.
    ~SpectrumWidgetTest() override { Vorlake::DisplayStreams::Withdraw(&mStream); }
    // Writes the bare address of something that is not a published stream. Overload resolution
    // brings pointers of other types here, while a pointer to a FakeStream takes the overload
    // below.
    void PointAt(const void* inAddress)
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(inAddress));
        mModel.SetData(mStreamId, &address, sizeof(address), false);
    }
    // Takes the address from DisplayStreams, which also published the stream, so that the number
    // stored is the one that list knows it by.
    void PointAt(const FakeStream* inStream)
    {
        const std::uint64_t address = Vorlake::DisplayStreams::AddressOf(inStream);
        mModel.SetData(mStreamId, &address, sizeof(address), false);
    }
    // The attributes land in a tag that already has title, position, size and param, so they must
    // not repeat one of those. The width of 300 is the number of display points the tests expect.
    std::string Node(const std::string& inAttributes)
    {
        return R"(<spectrum title="S" x="0" y="0" w="300" h="100" param="Stream" )" + inAttributes + "/>";
    }
    int mStreamId = -1;
    FakeStream mStream{96000.0f};
};

TEST_F(SpectrumWidgetTest, BuildErrors)
{
    // The parameter holds a good stream for the whole test, so a failed build comes from the
    // markup and not from the data.
    PointAt(&mStream);
    // Each row is markup with one mistake and a part of the message it must give. A window of 1 is
    // refused like 0 and 1000, although 1 is a power of two.
    const std::vector<std::pair<std::string, std::string>> cases{
        {Node(R"(window-size-samples="1000")"), "S: Parameter window-size-samples must be a power of two."},
        {Node(R"(window-size-samples="0")"), "S: Parameter window-size-samples must be a power of two."},
        {Node(R"(window-size-samples="1")"), "S: Parameter window-size-samples must be a power of two."},
        {Node(R"(overlap-factor="0.5")"), "S: Parameter overlap-factor must be at least 1."},
        {Node(R"(overlap-factor="0")"), "S: Parameter overlap-factor must be at least 1."},
        {Node(R"(overlap-factor="2" hop-size-ms="5")"), "S: hop-size and overlap-factor are exclusive."},
        {Node(R"(frequency-axis="Log")"), "S: Parameter frequency-axis has unknown value: Log. Can only be log or lin"},
        {Node(R"(display-mode="bars")"), "S: Parameter display-mode has unknown value: bars."},
        {Node(R"(db-lines-interval="0")"), "S: Attribute db-lines-interval has value: 0. Should be > 0 "},
        {Node(R"(alpha-mapping-order="0")"), "S: Exponential mapping can't have 0 order (not defined)"},
        // The single id decides, whatever the list holds: an unbound first
        // entry of a list, or an unbound "param" beside a good list.
        {R"(<spectrum title="S" x="0" y="0" w="300" h="100"><multiple_params param="-1"/>)"
         R"(<multiple_params param="Stream"/></spectrum>)",
         "S: Stream parameter ID is mandatory."},
        {R"(<spectrum title="S" x="0" y="0" w="300" h="100" param="-1"><multiple_params param="Stream"/></spectrum>)",
         "S: Stream parameter ID is mandatory."},
        {R"(<spectrum title="S" x="0" y="0" w="300" h="100" param="Plain"/>)",
         "Spectrum : Plain param must be a stream data."},
        {R"(<spectrum title="S" x="0" y="0" w="300" h="100" param="Path"/>)",
         "Spectrum : Path param must be a stream data."},
    };
    for (const auto& [node, message] : cases)
    {
        EXPECT_FALSE(Build(node)) << node;
        // The message is looked for inside the error text, so the text around it may change
        // without breaking the test.
        EXPECT_NE(Error().find(message), std::string::npos) << message << "\n" << Error();
    }
    // A good node built after all the failures shows that a failed build does not block the next
    // one.
    EXPECT_TRUE(Build(Node(R"(window-size-samples="8192")"))) << Error();
}

TEST_F(SpectrumWidgetTest, FollowsOnlyPublishedStreams)
{
    // An address nobody published is never followed.
    int other = 0;
    // The address of a local int is a valid pointer but not a stream. The widget has to look it up
    // among the published streams before it reads anything through it.
    PointAt(&other);
    ASSERT_TRUE(Build(Node(R"(window-size-samples="4096" window-size-follows-sample-rate="1")"))) << Error();
    EXPECT_FALSE(Get<Spectrum>("S").IsBound(0));
    // Without a bound stream there is no sample rate, so the analysis is not set up and its size
    // stays 0 despite the window size in the markup.
    EXPECT_EQ(Get<Spectrum>("S").GetAnalysis().GetFftSize(), 0u);

    // The published stream at 96 kHz doubles the FFT size.
    PointAt(&mStream);
    // An averaging time of 0 lets the first analysed frame show in full; with smoothing the curve
    // checked below would not reach the top after one frame.
    ASSERT_TRUE(Build(Node(R"(window-size-samples="4096" window-size-follows-sample-rate="1" time-avg-ms="0")")))
        << Error();
    auto& spectrum = Get<Spectrum>("S");
    ASSERT_TRUE(spectrum.IsBound(0));
    EXPECT_EQ(spectrum.GetAnalysis().GetFftSize(), 8192u);
    EXPECT_EQ(spectrum.GetAnalysis().GetPointCount(), 300u);

    // A full-scale sine reaches the top of the default range (0 dB).
    const float frequency = 40.0f * spectrum.GetAnalysis().GetBinWidth();
    // 8192 samples are exactly one frame at the doubled size, and 40 bins make 40 whole periods in
    // it, so one pull is enough to show the full level.
    for (int i = 0; i < 8192; ++i)
        mStream.mSamples.push_back(std::sin(6.2831853f * frequency * static_cast<float>(i) / 96000.0f));
    EXPECT_TRUE(spectrum.PullAndAnalyse());
    const std::vector<float> curve = spectrum.CurveOf(0);
    ASSERT_EQ(curve.size(), 300u);
    // The curve is in parts of the display height, 0 to 1 over the dB range, and not in dB: 1 is
    // the top of the range.
    EXPECT_NEAR(*std::max_element(curve.begin(), curve.end()), 1.0f, 0.01f);
    const auto labels = sctest::Paint(spectrum, "spectrum_labels");
    EXPECT_GT(labels.getWidth(), 0);

    // Colour slots take 1-based stream indexes; others change nothing.
    sctest::CallSlot<void(const std::string&, int)>(spectrum, "SetSpectrumColorForIndex", "FF00FF00", 1);
    // The widget has one stream, so index 2 is past the end and index 0 is before the start. If
    // either were accepted, the green set through index 1 could turn red.
    sctest::CallSlot<void(const std::string&, int)>(spectrum, "SetSpectrumColorForIndex", "FFFF0000", 2);
    sctest::CallSlot<void(const std::string&, int)>(spectrum, "SetSpectrumColorForIndex", "FFFF0000", 0);
    // The getter counts from 0 while the slot counts from 1, so the colour set for index 1 is read
    // back at 0.
    EXPECT_EQ(spectrum.GetSpectrumColour(0).getARGB(), 0xFF00FF00u);
    sctest::CallSlot<void(const std::string&)>(spectrum, "SetSpectrumColor", "zz");
    EXPECT_EQ(spectrum.GetSpectrumColour(0).getARGB(), 0x00FFFFFFu) << "not hexadecimal: transparent white";

    // Pointing the parameter elsewhere unbinds the widget.
    PointAt(&other);
    // PointAt only writes the data, so the test passes the change on to the widget itself.
    spectrum.UpdateViewFromModel(mStreamId);
    EXPECT_FALSE(spectrum.IsBound(0));

    // A period of 0 still pulls, every millisecond.
    PointAt(&mStream);
    ASSERT_TRUE(Build(Node(R"(pull-period-ms="0")"))) << Error();
    // Fetched again because the reference taken earlier belongs to the widget of the previous
    // build.
    EXPECT_TRUE(Get<Spectrum>("S").isTimerRunning());
    EXPECT_EQ(Get<Spectrum>("S").getTimerInterval(), 1);
}

} // namespace

// -- EQ curves and the EQ spectrum -------------------------------------------------------------------

namespace
{
using namespace Vorlake::JuceVorlakeLib;

TEST(EqCurvesTest, SectionsAndFlatCurves)
{
    const std::vector<float> freqs{20.0f, 100.0f, 440.0f, 1000.0f, 5000.0f, 19000.0f};
    // Gains at 0 dB give a flat curve whatever the frequencies and shapes.
    EqCurves::EqBands flat;
    // The shapes are set away from zero on purpose: with the gains left at 0 dB they must have no
    // effect on the curve.
    flat.mLowCurve = 0.8f;
    flat.mBellQ = 0.9f;
    flat.mHighCurve = 0.3f;
    std::vector<float> db;
    EqCurves::ComputeEq(flat, freqs, db);
    for (float value : db)
        EXPECT_NEAR(value, 0.0f, 1e-4);

    // The Q control runs from 0 to 1 and covers Q values from 0.1 to 12; both ends are checked.
    EXPECT_NEAR(EqCurves::BellQ(0.0f), 0.1f, 1e-6);
    EXPECT_NEAR(EqCurves::BellQ(1.0f), 12.0f, 1e-4);
    using EqCurves::Section;
    // A section is given as type, frequency, Q and gain. A bell has its full gain at its centre. A
    // shelf is read two decades to each side of its frequency, where it has settled: the full gain
    // on its own side, 0 dB on the other.
    EXPECT_NEAR(EqCurves::SectionDb({EqCurves::kBell, 1000.0f, 2.0f, 6.0f}, 1000.0f), 6.0f, 1e-3) << "bell peak";
    EXPECT_NEAR(EqCurves::SectionDb({EqCurves::kLowShelf, 1000.0f, 0.7071f, 6.0f}, 10.0f), 6.0f, 0.05f);
    EXPECT_NEAR(EqCurves::SectionDb({EqCurves::kLowShelf, 1000.0f, 0.7071f, 6.0f}, 100000.0f), 0.0f, 0.05f);
    EXPECT_NEAR(EqCurves::SectionDb({EqCurves::kHighShelf, 1000.0f, 0.7071f, -9.0f}, 100000.0f), -9.0f, 0.05f);

    // Low pass at the top of its range and high pass at the bottom: both off, flat.
    EqCurves::FilterPair off;
    // An inactive filter is left out of the sum, so the values are compared for exact zero, where
    // the flat EQ above needed a tolerance. The same db vector is used again, so the old results
    // must be replaced.
    off.mLowPassActive = false;
    off.mHighPassActive = false;
    EqCurves::ComputeFilters(off, freqs, db);
    for (float value : db)
        EXPECT_EQ(value, 0.0f);
    EqCurves::FilterPair lowPass;
    lowPass.mLowPassFrequency = 1000.0f;
    lowPass.mHighPassActive = false;
    EqCurves::ComputeFilters(lowPass, freqs, db);
    EXPECT_NEAR(db[0], 0.0f, 0.01f);
    // 19 kHz is about 4.2 octaves above 1 kHz, near -51 dB at that slope, so the limit of -40
    // leaves some room.
    EXPECT_LT(db[5], -40.0f) << "12 dB per octave above the cut-off";

    // Position t on this axis is the frequency 20 * 1000^t: a third of the way is 20 * 10 = 200
    // Hz. PositionOf is the inverse, which the last check tests by going there and back.
    const LogFrequencyAxis axis(20.0f, 20000.0f);
    EXPECT_NEAR(axis.FrequencyAt(0.0f), 20.0f, 1e-3);
    EXPECT_NEAR(axis.FrequencyAt(1.0f / 3.0f), 200.0f, 0.05f);
    EXPECT_NEAR(axis.FrequencyAt(2.0f), 20000.0f, 0.5f) << "clamped";
    EXPECT_NEAR(axis.PositionOf(axis.FrequencyAt(0.7f)), 0.7f, 1e-5);
}

// Adds the nine parameters of the force-eq mode, three per band, and a "Band" parameter with three
// choices for the selected band. Each of the nine starts at 0.5, which for a gain is the middle of
// -18 to 18, so the curve starts flat.
class EqSpectrumTest : public SpectrumWidgetTest
{
protected:
    EqSpectrumTest()
    {
        const std::vector<std::pair<const char*, std::pair<float, float>>> bands{
            {"LSF", {20.0f, 1000.0f}},    {"LSG", {-18.0f, 18.0f}}, {"LSC", {0.0f, 1.0f}},
            {"BF", {100.0f, 10000.0f}},   {"BG", {-18.0f, 18.0f}},  {"BQ", {0.0f, 1.0f}},
            {"HSF", {1000.0f, 20000.0f}}, {"HSG", {-18.0f, 18.0f}}, {"HSC", {0.0f, 1.0f}}};
        for (const auto& [name, range] : bands)
        {
            const int id = mModel.Add({name, name, {}, 0.5f, 0.5f});
            // The mapping is linear, so 0.5 is the middle of the range: the bell starts at 5050
            // Hz. The handle positions and the curve depend on these ranges.
            mModel.SetMapping(id, Vorlake::MappingTools::ParamMapping(range.first, range.second,
                                                                      Vorlake::MappingTools::kMappingLinear, 0.0f));
        }
        // Three choices share the range 0 to 1, so the bands low, bell and high are the values 0,
        // 0.5 and 1.
        mModel.Add({"Band", "Band", {"Low", "Bell", "High"}, 0.0f, 0.0f});
    }
    // Writes the stream, then the nine EQ parameters, then "Band" if asked. inSkip leaves out one
    // of the nine by its index, for example 4 for the bell gain; -1 keeps them all.
    std::string Params(bool inEditedBand, int inSkip = -1)
    {
        // Must stay in the same order as kNames: entry i of one is paired with entry i of the
        // other, and the widget tells the parameters apart by the title.
        const char* params[] = {"LSF", "LSG", "LSC", "BF", "BG", "BQ", "HSF", "HSG", "HSC"};
        std::string text = R"(<multiple_params param="Stream" title="Spectrum Stream 1"/>)";
        for (int i = 0; i < 9; ++i)
            if (i != inSkip)
                text += std::string("<multiple_params param=\"") + params[i] + "\" title=\"" +
                        kNames[static_cast<std::size_t>(i)] + "\"/>";
        if (inEditedBand)
            text += R"(<multiple_params param="Band" title="Edited_Band"/>)";
        return text;
    }
    std::string Eq(const std::string& inAttributes, const std::string& inParams)
    {
        return R"(<eq_spectrum title="E" x="0" y="0" w="300" h="100" nb-spectrum-streams="1" )" + inAttributes + ">" +
               inParams + "</eq_spectrum>";
    }
    static constexpr const char* kNames[] = {"Low Shelf Frequency",  "Low Shelf Gain",  "Low Shelf Curve",
                                             "Bell Frequency",       "Bell Gain",       "Bell Q",
                                             "High Shelf Frequency", "High Shelf Gain", "High Shelf Curve"};
};

TEST_F(EqSpectrumTest, ForceEqBuildsAndErrors)
{
    PointAt(&mStream);
    // One parameter missing, a title that is not known, a stream title that does not end in a
    // number, one parameter where one stream and two feedbacks are asked for, and no curve type at
    // all.
    const std::vector<std::pair<std::string, std::string>> errors{
        {Eq(R"(filter-curve-type="force-eq")", Params(false, 4)),
         "E: not enough spectrum stream + force EQ parameters provided."},
        {Eq(R"(filter-curve-type="force-eq")", Params(false) + R"(<multiple_params param="Plain" title="Treble"/>)"),
         "E: unknown parameter for force-eq mode."},
        {Eq(R"(filter-curve-type="force-eq")",
            Params(false) + R"(<multiple_params param="Plain" title="Spectrum Stream x"/>)"),
         "E: unknown parameter for force-eq mode."},
        {Eq(R"(filter-curve-type="feedback" nb-filter-feedbacks="2")", R"(<multiple_params param="Stream"/>)"),
         "E: not enough stream/feedback parameters provided. nb-spectrum-streams = 1 . nb-filter-feedbacks = 2"},
        {Eq("", Params(false)), "filter-curve-type"},
    };
    for (const auto& [node, message] : errors)
    {
        EXPECT_FALSE(Build(node)) << node;
        EXPECT_NE(Error().find(message), std::string::npos) << message << "\n" << Error();
    }

    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="force-eq" edited-band-param="1" min-frequency="20"
                            max-frequency="20000" window-size-samples="4096")",
                         Params(true))))
        << Error();
    auto& eq = Get<EQSpectrum>("E");
    EXPECT_TRUE(eq.IsBound(0));
    // "Band" holds 0, so the build selects the low shelf without a click.
    EXPECT_EQ(eq.GetSelectedBand(), 0);
    // Gains at the middle of -18 .. 18: 0 dB, a flat curve.
    eq.RecomputeCurve();
    // One value per pixel of the width, in dB, unlike the stream curve, which is in parts of the
    // height.
    ASSERT_EQ(eq.GetCurve(0).mValues.size(), 300u);
    for (float value : eq.GetCurve(0).mValues)
        ASSERT_NEAR(value, 0.0f, 1e-3);
    // A bell gain raises the curve around its frequency only.
    mModel.SetValue(mModel.FindId("BG"), 1.0f, true);
    // A change of a parameter only marks the curve as out of date; the values are the old ones
    // until RecomputeCurve runs.
    EXPECT_TRUE(eq.NeedsRecompute());
    eq.RecomputeCurve();
    const auto& values = eq.GetCurve(0).mValues;
    EXPECT_NEAR(*std::max_element(values.begin(), values.end()), 18.0f, 0.5f);
    // The first point is 20 Hz, far below the bell at 5050 Hz, so it stays near 0 dB while the
    // peak reaches the full 18.
    EXPECT_NEAR(values.front(), 0.0f, 0.5f);

    // A press on the bell handle selects it and writes 0.5 to the edited band;
    // a press away from every handle keeps the selection.
    const juce::Point<float> bell = eq.HandlePosition(1);
    const auto at = [&](float inX, float inY) {
        return sctest::MouseAt(eq, static_cast<int>(inX), static_cast<int>(inY));
    };
    // Handle positions count y from the bottom and mouse events from the top, so y is turned over
    // with the height of 100.
    eq.mouseDown(at(bell.x, 100.0f - bell.y));
    eq.mouseUp(at(bell.x, 100.0f - bell.y));
    EXPECT_EQ(eq.GetSelectedBand(), 1);
    EXPECT_FLOAT_EQ(Value("Band"), 0.5f);
    eq.mouseDown(at(bell.x + 60.0f, 50.0f));
    EXPECT_EQ(eq.GetSelectedBand(), 1);
}

// Advance moves a fade by one frame and Start gives it a new target. The red channel alone is
// followed, since black to white moves all three alike.
TEST(ColourFadeTest, EasesOverItsFramesAndGoesOnFromWhereItIs)
{
    ColourFade fade;
    fade.mFrames = 4;
    fade.Reset(juce::Colours::black);
    fade.Advance();
    EXPECT_FALSE(fade.IsRunning());
    EXPECT_EQ(fade.mCurrent, juce::Colours::black) << "idle: nothing moves";
    fade.Start(juce::Colours::black);
    EXPECT_FALSE(fade.IsRunning()) << "already there";

    fade.Start(juce::Colours::white);
    std::vector<int> reds;
    while (fade.IsRunning())
    {
        // Frame k shows (k / 4) squared of the way, counting from 0, so the first Advance still
        // shows the old colour and the fifth lands on the target. Hence five values for four
        // frames.
        fade.Advance();
        reds.push_back(fade.mCurrent.getRed());
    }
    // Quadratic ease-in over 4 frames: 0, 1/16, 1/4, 9/16, then the target.
    const std::vector<int> expected{0, 16, 64, 143, 255};
    ASSERT_EQ(reds.size(), expected.size());
    // One step of slack for the rounding to 8 bits: 255 / 16 is 15.9 and 255 * 9 / 16 is 143.4.
    for (std::size_t i = 0; i < reds.size(); ++i)
        EXPECT_NEAR(reds[i], expected[i], 1) << i;
    // When a fade ends, its target becomes the start of the next one.
    EXPECT_EQ(fade.mFrom, juce::Colours::white);

    // A new colour while fading starts from the colour shown now.
    fade.Start(juce::Colours::black);
    // Three calls show 0, 1/16 and 1/4 of the way from white to black, so the fade is stopped at a
    // colour that is neither end.
    fade.Advance();
    fade.Advance();
    fade.Advance();
    const juce::Colour midway = fade.mCurrent;
    fade.Start(juce::Colours::red);
    EXPECT_EQ(fade.mFrom, midway);
    fade.Advance();
    EXPECT_EQ(fade.mCurrent, midway) << "the first frame of the new fade shows where the old one was";
}

// Adds what the feedback mode needs: two blocks of 300 floats, one value per pixel of the widget's
// width, and a plain "Width" parameter.
class EqFeedbackTest : public EqSpectrumTest
{
protected:
    EqFeedbackTest()
    {
        for (const char* name : {"FB1", "FB2"})
            mModel.SetDataSize(mModel.Add({name, name, {}, 0.0f, 0.0f}), 300 * sizeof(float));
        mModel.Add({"Width", "Width", {}, 0.0f, 0.0f});
    }
    // Builds the feedback widget and then writes -6 to both curves. The reference is valid until
    // the next Build.
    EQSpectrum& Feedback()
    {
        const std::string params = R"(<multiple_params param="Stream"/><multiple_params param="FB1"/>
            <multiple_params param="FB2"/><multiple_params param="Width"/>)";
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a reference; a throw ends the test instead.
        if (!Build(Eq(R"(filter-curve-type="feedback" nb-filter-feedbacks="2" pull-period-ms="10"
                        fill-between-filters-fadein="50" filter-color-1="FF00FF00" filter-color-2="FF0000FF"
                        fill-between-filters-color="FFFF0000")",
                      params)))
            throw std::runtime_error(Error());
        const std::vector<float> values(300, -6.0f);
        for (const char* name : {"FB1", "FB2"})
            mModel.SetData(mModel.FindId(name), values.data(), values.size() * sizeof(float), true);
        return Get<EQSpectrum>("E");
    }
    // Frames until the fade ends, at most 100.
    static int FramesOf(EQSpectrum& ioEq, const ColourFade& inFade)
    {
        int frames = 0;
        while (inFade.IsRunning() && frames < 100)
        {
            ioEq.AdvanceFades();
            ++frames;
        }
        return frames;
    }
};

TEST_F(EqFeedbackTest, CurvesAndFillFadeInAndHideAtOnce)
{
    EQSpectrum& eq = Feedback();
    ASSERT_EQ(eq.GetCurve(0).mValues.size(), 300u);
    // A curve that is shown from the start appears at its full colour; only later changes fade.
    EXPECT_FALSE(eq.GetCurve(0).mFade.IsRunning()) << "idle at its colour";
    EXPECT_EQ(eq.GetCurve(0).mFade.mCurrent, juce::Colour(0xFF00FF00u));

    sctest::CallSlot<void(int, int)>(eq, "DisplayFilter", 1, 0);
    // The slot counts filters from 1 and GetCurve from 0. Hiding skips the fade, while showing
    // again starts one from transparent.
    EXPECT_FALSE(eq.GetCurve(0).mDisplayed);
    EXPECT_FALSE(eq.GetCurve(0).mFade.IsRunning());
    EXPECT_EQ(eq.GetCurve(0).mFade.mCurrent.getAlpha(), 0) << "hidden at once";
    sctest::CallSlot<void(int, int)>(eq, "DisplayFilter", 1, 1);
    EXPECT_TRUE(eq.GetCurve(0).mFade.IsRunning());
    // 50 ms at a 10 ms pull period: five frames, and one to land.
    EXPECT_EQ(FramesOf(eq, eq.GetCurve(0).mFade), 6);
    EXPECT_EQ(eq.GetCurve(0).mFade.mCurrent, juce::Colour(0xFF00FF00u));

    // A new colour fades too, from the one shown.
    sctest::CallSlot<void(const std::string&, int)>(eq, "SetFilterColor", "FFFFFFFF", 2);
    EXPECT_EQ(eq.GetCurve(1).mColour, juce::Colours::white);
    EXPECT_EQ(eq.GetCurve(1).mFade.mCurrent, juce::Colour(0xFF0000FFu)) << "not at once";
    EXPECT_EQ(FramesOf(eq, eq.GetCurve(1).mFade), 6);
    EXPECT_EQ(eq.GetCurve(1).mFade.mCurrent, juce::Colours::white);

    // The fill fades in from transparent when a pair is added; the same pair
    // the other way round adds nothing; removing it clears the fill at once.
    EXPECT_EQ(eq.GetFillFade().mCurrent.getAlpha(), 0) << "nothing filled yet";
    sctest::CallSlot<void(const std::string&, int)>(eq, "FillBetweenFilters", "1,2", 1);
    EXPECT_TRUE(eq.GetFillFade().IsRunning());
    sctest::CallSlot<void(const std::string&, int)>(eq, "FillBetweenFilters", "2,1", 1);
    EXPECT_EQ(eq.GetFillPairs().size(), 1u);
    // Two frames, because the first one still shows the transparent start. The second is (1/5)
    // squared of the way, an alpha of about 10, so it lies between the two limits below.
    eq.AdvanceFades();
    eq.AdvanceFades();
    const int alpha = eq.GetFillFade().mCurrent.getAlpha();
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 255);
    sctest::CallSlot<void(const std::string&, int)>(eq, "FillBetweenFilters", "1,2", 0);
    EXPECT_TRUE(eq.GetFillPairs().empty());
    EXPECT_FALSE(eq.GetFillFade().IsRunning());
    EXPECT_EQ(eq.GetFillFade().mCurrent.getAlpha(), 0);

    // A layout puts every fade to rest at its colour.
    sctest::CallSlot<void(int, int)>(eq, "DisplayFilter", 2, 0);
    sctest::CallSlot<void(int, int)>(eq, "DisplayFilter", 2, 1);
    eq.LayoutChildren();
    EXPECT_FALSE(eq.GetCurve(1).mFade.IsRunning());
    EXPECT_EQ(eq.GetCurve(1).mFade.mCurrent, juce::Colours::white);
}

// What the parameters hold when the editor opens shows at once: the feedback
// curves the engine wrote before, and the band the edited-band parameter names.
TEST_F(EqFeedbackTest, TheFirstRefreshShowsWhatTheParametersHold)
{
    const std::vector<float> values(300, -12.0f);
    // Written before the build and not again after it, so the widget can only have these values
    // from reading the parameter when it is built.
    mModel.SetData(mModel.FindId("FB2"), values.data(), values.size() * sizeof(float), false);
    const std::string params = R"(<multiple_params param="Stream"/><multiple_params param="FB1"/>
        <multiple_params param="FB2"/><multiple_params param="Width"/>)";
    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="feedback" nb-filter-feedbacks="2")", params))) << Error();
    const EQSpectrum& eq = Get<EQSpectrum>("E");
    ASSERT_EQ(eq.GetCurve(1).mValues.size(), 300u) << "filled before any new block";
    EXPECT_EQ(eq.GetCurve(1).mValues[150], -12.0f);

    PointAt(&mStream);
    // 1 is the last of the three choices, band index 2. It is set before the build for the same
    // reason as the feedback data.
    mModel.SetValue(mModel.FindId("Band"), 1.0f, false);
    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="force-eq" edited-band-param="1")", Params(true)))) << Error();
    EXPECT_EQ(Get<EQSpectrum>("E").GetSelectedBand(), 2) << "the high shelf, as the parameter says";
}

// The host sees one begin/perform.../end per handle drag, on the parameters
// the drag moves; a widget disabled mid-drag closes the edit at once.
TEST_F(EqSpectrumTest, AHandleDragIsOneGestureOnTheBandsParameters)
{
    PointAt(&mStream);
    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="force-eq" edited-band-param="1" enable-right-click-control="1"
                            min-frequency="20" max-frequency="20000")",
                         Params(true))))
        << Error();
    auto& eq = Get<EQSpectrum>("E");
    std::vector<std::string> events;
    // From here on each edit of the model is added to events as text: "begin X", "end X" or
    // "X=value".
    JournalEdits(mModel, events);
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // One drag: the band whose handle is held, the mouse button, whether the widget is disabled
    // after the first step, the begin and end events expected in order, and the parameters that
    // may be written.
    struct Case
    {
        const char* mWhat;
        int mBand;
        juce::ModifierKeys mMods;
        bool mDisableMidDrag;
        std::vector<std::string> mGestures;
        std::vector<std::string> mMoved;
    };
    // A left drag moves the frequency and gain of the band, a right drag its curve alone. In the
    // last row the ends must come from the disabling, since the mouse is still down then.
    for (const Case& c : std::vector<Case>{
             {"bell drag", 1, left, false, {"begin BF", "begin BG", "end BF", "end BG"}, {"BF", "BG"}},
             {"right drag of the low shelf's curve", 0, right, false, {"begin LSC", "end LSC"}, {"LSC"}},
             {"disabled after one step",
              2,
              left,
              true,
              {"begin HSF", "begin HSG", "end HSF", "end HSG"},
              {"HSF", "HSG"}},
         })
    {
        // Each drag leaves its parameters moved, so they go back to 0.5 before the next handle
        // position is read.
        for (const char* name : {"LSF", "LSG", "LSC", "BF", "BG", "BQ", "HSF", "HSG", "HSC"})
            mModel.SetValue(mModel.FindId(name), 0.5f, true);
        eq.setEnabled(true);
        // Cleared after the values are put back, or those nine writes would count as part of the
        // drag.
        events.clear();
        const juce::Point<float> handle = eq.HandlePosition(c.mBand);
        const float x = handle.x;
        const float y = 100.0f - handle.y;
        eq.mouseDown(MouseEventAt(eq, x, y, c.mMods, x, y));
        for (int step = 1; step <= 3; ++step)
        {
            // Three steps, each 10 pixels to the right and 5 up, so both the frequency and the
            // gain change at each step.
            const float dx = static_cast<float>(step * 10);
            eq.mouseDrag(MouseEventAt(eq, x + dx, y - dx / 2, c.mMods, x, y));
            // The two steps after this and the mouse up still arrive, and must add neither a write
            // nor a second end.
            if (c.mDisableMidDrag && step == 1)
                eq.setEnabled(false);
        }
        eq.mouseUp(MouseEventAt(eq, x + 30.0f, y - 15.0f, {}, x, y));
        std::vector<std::string> gestures;
        int writes = 0;
        for (const std::string& event : events)
            if (event.rfind("begin ", 0) == 0 || event.rfind("end ", 0) == 0)
                gestures.push_back(event);
            else if (event.rfind("Band=", 0) != 0)
            {
                ++writes;
                const std::string name = event.substr(0, event.find('='));
                EXPECT_NE(std::find(c.mMoved.begin(), c.mMoved.end(), name), c.mMoved.end())
                    << c.mWhat << ": " << event;
                // At a write, all begins and no end must have been seen. For the bell that is 2
                // events: 1 would mean a write before the second begin, 3 a write after the first
                // end.
                EXPECT_EQ(gestures.size(), c.mMoved.size()) << c.mWhat << ": " << event << " written outside the edit";
            }
        EXPECT_EQ(gestures, c.mGestures) << c.mWhat;
        // One write per parameter and step: 2 * 3 = 6 for the bell, 1 * 3 = 3 for the curve, and 2
        // * 1 = 2 for the drag that is cut short.
        EXPECT_EQ(writes, static_cast<int>(c.mMoved.size()) * (c.mDisableMidDrag ? 1 : 3)) << c.mWhat;
        EXPECT_EQ(eq.GetSelectedBand(), c.mBand) << c.mWhat;
    }
    // The press wrote the selection, the high shelf being the last.
    EXPECT_FLOAT_EQ(Value("Band"), 1.0f);
}

// A double click on a handle resets its band's parameters to their defaults,
// except one described as not resettable, which keeps the user's value.
TEST_F(EqSpectrumTest, ADoubleClickResetsOnlyWhatAcceptsAReset)
{
    PointAt(&mStream);
    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="force-eq" reset-frequency="1" min-frequency="20"
                            max-frequency="20000")",
                         Params(false))))
        << Error();
    auto& eq = Get<EQSpectrum>("E");
    // The first round lets the bell gain be reset and the second refuses it. The frequency must go
    // back to 0.5 in both, so one refusal does not stop the rest of the band.
    for (const bool refuses : {false, true})
    {
        mModel.Find(mModel.FindId("BG"))->mAcceptsReset = !refuses;
        mModel.SetValue(mModel.FindId("BF"), 0.8f, true);
        mModel.SetValue(mModel.FindId("BG"), 0.8f, true);
        // Read after the two writes, because the handle moves with its parameters and the click
        // has to hit it where it is now.
        const juce::Point<float> handle = eq.HandlePosition(1);
        eq.mouseDoubleClick(MouseAt(eq, handle.x, 100.0f - handle.y));
        EXPECT_FLOAT_EQ(Value("BF"), 0.5f) << refuses;
        EXPECT_FLOAT_EQ(Value("BG"), refuses ? 0.8f : 0.5f) << refuses;
    }
}

TEST_F(EqSpectrumTest, PopupLinesNameTheSelectedEdgeFrequency)
{
    PointAt(&mStream);
    // The two filter frequencies are mapped linearly from 20 to 20000 Hz and have a unit, which
    // the text of the lines ends with.
    for (const char* name : {"HP", "LP"})
    {
        const int id = mModel.Add({name, name, {}, 0.5f, 0.5f});
        mModel.SetUnit(id, "Hz");
        mModel.SetMapping(
            id, Vorlake::MappingTools::ParamMapping(20.0f, 20000.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
    }
    ASSERT_TRUE(Build(Eq(R"(filter-curve-type="simple-hp-lp" min-frequency="20" max-frequency="20000")",
                         R"(<multiple_params param="Stream" title="Spectrum Stream 1"/>
                            <multiple_params param="LP" title="Low Pass Frequency"/>
                            <multiple_params param="HP" title="High Pass Frequency"/>)")))
        << Error();
    auto& eq = Get<EQSpectrum>("E");
    // Through the binding, as the tooltip manager asks.
    Vorlake::JuceVorlakeLib::DeclarativeUI::IViewControlled& bound = eq;
    std::vector<Vorlake::JuceVorlakeLib::DeclarativeUI::ParamTooltipInfo> lines(1);
    // An old entry in the list, to show that the call empties it even when there is nothing to
    // report.
    lines[0].mName = "stale";
    bound.GetParamsInfo(lines);
    EXPECT_TRUE(lines.empty()) << "no band selected";

    // Different values put the two handles apart, so a press reaches just one of them, and a
    // mix-up of the parameters would show in the text.
    mModel.SetValue(mModel.FindId("HP"), 0.25f, true);
    mModel.SetValue(mModel.FindId("LP"), 0.75f, true);
    // Band 0 is the high pass, although the markup lists the low pass first: the titles decide,
    // not the order.
    const std::vector<std::pair<int, std::string>> bands{{0, "HP"}, {1, "LP"}};
    for (const auto& [band, name] : bands)
    {
        const juce::Point<float> handle = eq.HandlePosition(band);
        eq.mouseDown(sctest::MouseAt(eq, static_cast<int>(handle.x), static_cast<int>(100.0f - handle.y)));
        eq.mouseUp(sctest::MouseAt(eq, static_cast<int>(handle.x), static_cast<int>(100.0f - handle.y)));
        ASSERT_EQ(eq.GetSelectedBand(), band);
        // The plain value by the linear mapping: 20 + 0.25 * 19980 = 5015 Hz for the high pass and
        // 20 + 0.75 * 19980 = 15005 Hz for the low pass.
        const float plain = 20.0f + (band == 0 ? 0.25f : 0.75f) * 19980.0f;
        bound.GetParamsInfo(lines);
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].mParamId, mModel.FindId(name));
        EXPECT_EQ(lines[0].mValueText, std::to_string(static_cast<int>(std::lround(plain))) + " Hz") << name;
        // The same list is passed again and must hold one line, not two. This call gives the 0 to
        // 1 value with the unit, where the one above gave the mapped frequency.
        bound.GetParamsDescriptionInfo(lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mValueText, band == 0 ? "0.250 Hz" : "0.750 Hz") << "the parameter's own text";
    }
}

} // namespace
