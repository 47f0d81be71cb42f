// The small curve view, the distortion screen, the graduation scale, the
// multi-band equaliser and the tempo-synced time rulers: their build errors,
// the geometry they compute and the pixels they paint.
#include "CurveTestSupport.h"
#include "WidgetTestSupport.h"

#include "graphics/RenderContext.h"
#include "preset_log_capture.h"
#include "widgets/curveviews/CurveSmallView.h"
#include "widgets/curveviews/DistortionScreen.h"
#include "widgets/curveviews/GraduationComponent.h"
#include "widgets/curveviews/MultiBandEQ.h"
#include "widgets/curveviews/SyncedTickLevels.h"
#include "widgets/curveviews/SyncedTimeRuler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>

namespace
{
using namespace widgettest;
using curvetest::Param;
using curvetest::RunsOfRows;

// These two modifier sets are handed to MouseAt to make left-button and right-button events. In
// the equaliser tests a left drag moves a band's point in frequency and gain, while a right drag
// changes its Q, so swapping the constants swaps the gesture under test.
const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kRight = juce::ModifierKeys::rightButtonModifier;

juce::Image PaintOf(juce::Component& ioComponent, const std::string& inName)
{
    return sctest::Paint(ioComponent, inName);
}

// The row of column inX where the drawing is most opaque (the first such).
int InkedRow(const juce::Image& inImage, int inX)
{
    // A column with no ink returns -1, since a pixel must beat alpha 0 to count. The strict
    // comparison keeps the upper of two equally opaque rows, so a line that covers two rows by
    // half each is reported at the upper one, the same way in each column.
    int best = -1;
    int alpha = 0;
    for (int y = 0; y < inImage.getHeight(); ++y)
        if (inImage.getPixelAt(inX, y).getAlpha() > alpha)
        {
            alpha = inImage.getPixelAt(inX, y).getAlpha();
            best = y;
        }
    return best;
}

// The columns of row inY whose pixel has that colour.
std::vector<int> ColumnsOf(const juce::Image& inImage, int inY, juce::uint32 inArgb)
{
    // The match is on the exact ARGB value, so pixels blended by antialiasing are left out.
    // Columns come back in ascending order, which lets a test compare the result directly with a
    // list of expected line positions.
    std::vector<int> columns;
    for (int x = 0; x < inImage.getWidth(); ++x)
        if (inImage.getPixelAt(x, inY).getARGB() == inArgb)
            columns.push_back(x);
    return columns;
}

// -- Small curve view ------------------------------------------------------------------------------

class CurveSmallViewTest : public WidgetBuildTest
{
protected:
    // The parameters must exist in the model before View builds the markup that refers to them.
    // Data sizes are in bytes: 48 * 4 is 48 floats, and 384 is 96 floats, or 32 voices times 3
    // positions. Quant has eight labels, so index i is set as i / 7. Active starts at 1, so the
    // curve is drawn unless a test turns it off.
    CurveSmallViewTest()
    {
        mModel.SetDataSize(mModel.Add({"Curve", "Curve", {}, 0.0f, 0.0f}), 48 * 4);
        mModel.Add({"Quant", "Quant", {"0", "1", "2", "3", "4", "5", "6", "7"}, 0.0f, 0.0f});
        mModel.Add({"Track", "Track", {}, 0.0f, 0.0f});
        mModel.Add({"Active", "Active", {}, 1.0f, 1.0f});
        // 32 voices of 3 positions.
        mModel.SetDataSize(mModel.Add({"Trails", "Trails", {}, 0.0f, 0.0f}), 384);
    }
    // At the default size the 48 points are 2 pixels apart and a value v lies on row 50 - 50v; the
    // pixel positions in the tests below rest on both. A failed build throws with the builder's
    // own message, so the test stops there instead of going on to look up a widget that was not
    // made.
    CurveSmallView& View(const std::string& inParams, int inWidth = 96, int inHeight = 100)
    {
        const std::string node = R"(<curve-small-view title="CV" x="0" y="0" w=")" + std::to_string(inWidth) +
                                 R"(" h=")" + std::to_string(inHeight) + R"(" color="FF20C0FF">)" + inParams +
                                 "</curve-small-view>";
        if (!Build(node))
            throw std::runtime_error(Error());
        return Get<CurveSmallView>("CV");
    }
    void SetCurve(const std::vector<float>& inValues)
    {
        mModel.SetData(mModel.FindId("Curve"), inValues.data(), inValues.size() * 4, true);
    }
    // Dividing by 47, one less than the number of points, puts the first value on -1 and the last
    // on 1. The values rise all the way, so two neighbouring quantised steps cannot share a row
    // and the runs can be counted.
    static std::vector<float> Ramp()
    {
        std::vector<float> values(48);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = -1.0f + 2.0f * static_cast<float>(i) / 47.0f;
        return values;
    }
};

// A curve of 48 points cut into n steps must give n runs of 48 / n vertices: 3 each for 16 steps,
// 4 for 12, 6 for 8 and 24 for 2. The runs add up to 48 line-to vertices, so the first point needs
// a line-to of its own besides the move that opens the path.
TEST_F(CurveSmallViewTest, QuantizationTurnsA48PointCurveIntoFlatSteps)
{
    CurveSmallView& view = View(Param("Curve", "Curve") + Param("Quant", "Quantization"));
    EXPECT_EQ(view.GetPointCount(), 48);
    SetCurve(Ramp());
    struct Case
    {
        int mIndex;
        int mSteps;
    };
    // Index 0 is the plain curve: the rows of a 48-point ramp on 100 pixels
    // are all different except where truncation makes two meet.
    for (const Case c : {Case{1, 16}, Case{2, 12}, Case{3, 8}, Case{7, 2}})
    {
        // The model holds normalised values, so an index among eight labels is divided by 7: index
        // 3 is written as 3 / 7 and must read back as 8 steps.
        mModel.SetValue(mModel.FindId("Quant"), static_cast<float>(c.mIndex) / 7.0f, true);
        ASSERT_EQ(view.GetQuantizationSteps(), c.mSteps);
        const auto runs = RunsOfRows(view.GetCurvePath());
        ASSERT_EQ(static_cast<int>(runs.size()), c.mSteps) << "index " << c.mIndex;
        for (const auto& run : runs)
            EXPECT_EQ(run.second, 48 / c.mSteps) << "index " << c.mIndex;
    }
    mModel.SetValue(mModel.FindId("Quant"), 0.0f, true);
    EXPECT_GT(RunsOfRows(view.GetCurvePath()).size(), 40u);

    // Pixels at 16 steps: step k covers points 3k..3k+2, drawn flat from
    // x = 6k to 6k + 4 (2 pixels a point), each step higher than the last.
    mModel.SetValue(mModel.FindId("Quant"), 1.0f / 7.0f, true);
    const juce::Image image = PaintOf(view, "curve_small_view_steps");
    // Rows count downwards, so a rising curve gives falling row numbers. Starting from 101, below
    // the last row of the 100-pixel widget, lets the first step pass the same comparison as the
    // others. Columns 6k + 1 to 6k + 3 are probed because they lie inside the flat part; after 6k
    // + 4 the line climbs to the next step.
    int previous = 101;
    for (int k = 0; k < 16; ++k)
    {
        const int row = InkedRow(image, 6 * k + 1);
        EXPECT_EQ(InkedRow(image, 6 * k + 2), row) << "step " << k;
        EXPECT_EQ(InkedRow(image, 6 * k + 3), row) << "step " << k;
        EXPECT_LT(row, previous) << "step " << k;
        previous = row;
    }
}

// The three thirds of the curve hold 1, -1 and 2, which map to rows 0, 100 and -50, the last being
// clamped to 0. The first and third thirds end on the same row but still count as two runs,
// because RunsOfRows merges consecutive vertices and the bottom run lies between them.
TEST_F(CurveSmallViewTest, ValuesBeyondTheEdgesAreClampedToTheWidget)
{
    CurveSmallView& view = View(Param("Curve", "Curve"));
    std::vector<float> values(48, 0.0f);
    for (std::size_t i = 0; i < 16; ++i)
        values[i] = 1.0f;
    for (std::size_t i = 16; i < 32; ++i)
        values[i] = -1.0f;
    for (std::size_t i = 32; i < 48; ++i)
        values[i] = 2.0f;
    SetCurve(values);
    const auto runs = RunsOfRows(view.GetCurvePath());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 0.0f) << "1 on the top edge";
    EXPECT_EQ(runs[1].first, 100.0f) << "-1 on the bottom edge";
    EXPECT_EQ(runs[2].first, 0.0f) << "2 clamped to the top";
    const juce::Image image = PaintOf(view, "curve_small_view_edges");
    // Columns 10 and 40 belong to points 5 and 20, in the first and second thirds. A line centred
    // on an edge has half its width outside the image, so the row next to the edge is about half
    // covered. The limit of 100 leaves room for that, where a check for full opacity would fail.
    EXPECT_GT(image.getPixelAt(10, 0).getAlpha(), 100) << "top row drawn";
    EXPECT_GT(image.getPixelAt(40, 99).getAlpha(), 100) << "bottom row drawn";
    EXPECT_EQ(image.getPixelAt(10, 50).getAlpha(), 0) << "nothing in the middle";
}

TEST_F(CurveSmallViewTest, BuildErrorsAndIgnoredTitles)
{
    EXPECT_FALSE(Build(R"(<curve-small-view title="CV" x="0" y="0" w="96" h="100">)" + Param("Quant", "Quantization") +
                       "</curve-small-view>"));
    EXPECT_NE(Error().find("Not curve param id for curve-small-view CV"), std::string::npos) << Error();
    // No list: nothing bound, the same refusal.
    EXPECT_FALSE(Build(R"(<curve-small-view title="CV" x="0" y="0" w="96" h="100"/>)"));
    EXPECT_NE(Error().find("Not curve param id for curve-small-view CV"), std::string::npos) << Error();

    // The capture has to be in place before View runs, because the message about the unknown title
    // is logged during the build. Unlike the missing curve above, an unknown title does not stop
    // the widget from being made.
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("parameters", kLogDebug);
    CurveSmallView& view = View(Param("Curve", "Curve") + Param("Track", "Speed"));
    EXPECT_NE(log.Find("Invalid param name for curve view"), "");
    SetCurve(Ramp());
    EXPECT_FALSE(view.GetCurvePath().isEmpty()) << "the other title is ignored";
}

TEST_F(CurveSmallViewTest, BlocksOfTheWrongSizeLogAndLeaveTheViewEmpty)
{
    // The number of points is settled when the widget is built, here 48. A later block of another
    // length empties the path and logs a message, and a block of 48 floats brings the curve back
    // without a new build.
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("parameters", kLogDebug);
    CurveSmallView& view = View(Param("Curve", "Curve") + Param("Trails", "Remanence"));
    SetCurve(Ramp());
    ASSERT_FALSE(view.GetCurvePath().isEmpty());

    // A block of 100 floats after loading with 48 points.
    const int curve = mModel.FindId("Curve");
    // The model's block is resized before the values are written, so the view really receives 100
    // floats and has to compare that with its own 48 points.
    mModel.SetDataSize(curve, 100 * 4);
    SetCurve(std::vector<float>(100, 0.5f));
    // The message and the parameter's name are joined without a space, and the expected text has
    // to match that.
    EXPECT_NE(log.Find("Data number incorrectCurve"), "");
    EXPECT_TRUE(view.GetCurvePath().isEmpty());

    // A curve of the loaded length again, but no remanence block: no trails.
    mModel.SetDataSize(curve, 48 * 4);
    mModel.SetDataSize(mModel.FindId("Trails"), 0);
    SetCurve(Ramp());
    EXPECT_FALSE(view.GetCurvePath().isEmpty());
    const std::string line = log.Find("Data not found for parameter");
    EXPECT_NE(line.find("Data not found for parameter CurveSmallView::UpdateRemanence:"), std::string::npos) << line;
    EXPECT_TRUE(view.GetTrailPaths().empty());
}

// The tracking value carries a direction and a position in one float. An offset of +100 or -100
// gives the direction, and the rest, from -1 to 1, gives the index as (rest + 1) * 23.5 rounded to
// the nearest. So 100.5 is forward at 35.25, index 35; 0.3 is still at 30.55, index 31; -100.5 is
// backward at 11.75, index 12. A rest beyond the range is clamped: 250 leaves 150 and gives the
// last index, 47.
TEST(CurveSmallViewMath, TrackingHeadAgesAndColours)
{
    struct Decode
    {
        float mValue;
        int mDirection;
        int mIndex;
    };
    // 48 points: half range 23.5.
    for (const Decode d : {Decode{100.5f, 1, 35}, Decode{0.3f, 0, 31}, Decode{-100.5f, -1, 12}, Decode{-101.0f, -1, 0},
                           Decode{250.0f, 1, 47}, Decode{-1.0f, 0, 0}})
    {
        const auto head = CurveSmallView::DecodeTracking(d.mValue, 48);
        EXPECT_EQ(head.mDirection, d.mDirection) << d.mValue;
        EXPECT_EQ(head.mIndex, d.mIndex) << d.mValue;
    }

    struct Sweep
    {
        int mPrevious;
        CurveSmallView::TrackingHead mHead;
        std::set<int> mReset;
    };
    // Each entry is the previous index, the new head as direction and index, and the points whose
    // age must return to 0. Without a wrap both ends are included: 10 to 14 resets 10, 11, 12, 13
    // and 14. Across an edge one end is left out: forward from 46 to 2 stops at 1, and backward
    // from 2 to 46 starts at 1.
    const std::vector<Sweep> sweeps{
        {10, {1, 14}, {10, 11, 12, 13, 14}},
        {14, {-1, 10}, {10, 11, 12, 13, 14}},
        {5, {1, 5}, {5}},
        // Forward across the end: from the previous index to the end, then 0 and 1.
        {46, {1, 2}, {46, 47, 0, 1}},
        // Backward across the start.
        {2, {-1, 46}, {0, 1, 46, 47}},
    };
    for (const Sweep& sweep : sweeps)
    {
        // A fresh vector for each sweep keeps the cases independent. Points that are not reset go
        // from 7 to 8. Point 20 lies in none of the reset sets and starts at 100, so it shows that
        // ages stop there instead of growing on.
        std::vector<int> ages(48, 7);
        ages[20] = 100;
        CurveSmallView::AdvanceAges(ages, sweep.mPrevious, sweep.mHead);
        for (int i = 0; i < 48; ++i)
        {
            const int expected = sweep.mReset.count(i) != 0 ? 0 : (i == 20 ? 100 : 8);
            EXPECT_EQ(ages[static_cast<std::size_t>(i)], expected) << "from " << sweep.mPrevious << " point " << i;
        }
    }
    // With direction 0 neither the previous index 3 nor the head's index 9 matters: all 48 ages go
    // to 0, not just those between the two.
    std::vector<int> still(48, 40);
    CurveSmallView::AdvanceAges(still, 3, {0, 9});
    EXPECT_EQ(std::set<int>(still.begin(), still.end()), std::set<int>{0}) << "a still head lights everything";

    // Alpha falls linearly from 255 at age 0 to 0 at age 100 and is rounded to the nearest: age 50
    // gives 127.5, hence 128, and age 99 gives 2.55, hence 3. Truncation would give 127 and 2.
    for (const auto& [age, alpha] : std::vector<std::pair<int, int>>{{0, 255}, {50, 128}, {99, 3}, {100, 0}})
        EXPECT_EQ(CurveSmallView::AgeAlpha(age), alpha) << age;
    // A trail is a lighter shade of the curve's colour with its alpha unchanged: black at alpha
    // 0x80 becomes 0x48 in each channel, still at alpha 0x80, and white stays white.
    EXPECT_EQ(CurveSmallView::TrailColourOf(juce::Colour(0x80000000u)).getARGB(), 0x80484848u);
    EXPECT_EQ(CurveSmallView::TrailColourOf(juce::Colour(0xFFFFFFFFu)).getARGB(), 0xFFFFFFFFu);
    // With 16 steps over 48 points each step covers 3 points, and an index falls back to the first
    // point of its step: 47 / 3 is 15, and 15 * 3 is 45. A count of 0 means no quantisation and
    // returns the index as it is.
    EXPECT_EQ(CurveSmallView::QuantizedIndex(47, 16), 45);
    EXPECT_EQ(CurveSmallView::QuantizedIndex(47, 0), 47);
}

TEST_F(CurveSmallViewTest, TrailsFollowActiveVoicesAndOutlastAnInactiveCurve)
{
    CurveSmallView& view = View(Param("Curve", "Curve") + Param("Trails", "Remanence") + Param("Track", "Tracking") +
                                Param("Active", "Active"));
    // The length follows from the size of the block: 96 floats shared by 32 voices leave 3
    // positions a voice. Position p of voice v is therefore at index 3v + p, with the newest
    // first.
    ASSERT_EQ(view.GetTrailLength(), 3);
    SetCurve(std::vector<float>(48, 0.0f));
    std::vector<float> trails(96, 0.0f);
    // Voice 0 stands at 0 (inactive); voice 1 at 20, before that 18 and 15;
    // voice 2 names a point past the curve and is not drawn.
    trails[3] = 20.0f;
    trails[4] = 18.0f;
    trails[5] = 15.0f;
    trails[6] = 400.0f;
    mModel.SetData(mModel.FindId("Trails"), trails.data(), trails.size() * 4, true);
    const juce::Rectangle<float> dots = view.GetVoiceDotsPath().getBounds();
    // Point 20 is at x = 40, and a dot reaches 8 pixels to each side, so the bounds run from 32 to
    // 48. The bounds cover the whole path, so a width of exactly 16 also shows that voices 0 and 2
    // added nothing at another place.
    EXPECT_FLOAT_EQ(dots.getX(), 20.0f * 2.0f - 8.0f) << "one dot, at voice 1";
    EXPECT_FLOAT_EQ(dots.getWidth(), 16.0f);
    // Entry p joins position p - 1 to position p, so entry 0 has nothing to join and stays empty.
    // The left edges follow from 2 pixels a point: 18 is at x = 36 and 15 is at x = 30.
    ASSERT_EQ(view.GetTrailPaths().size(), 3u);
    EXPECT_TRUE(view.GetTrailPaths()[0].isEmpty());
    EXPECT_FLOAT_EQ(view.GetTrailPaths()[1].getBounds().getX(), 36.0f) << "20 back to 18";
    EXPECT_FLOAT_EQ(view.GetTrailPaths()[2].getBounds().getX(), 30.0f) << "18 back to 15";

    // Active at 0: the curve goes, the trails stay.
    mModel.SetValue(mModel.FindId("Active"), 0.0f, true);
    EXPECT_FALSE(view.IsTrackingActive());
    const juce::Image image = PaintOf(view, "curve_small_view_trails");
    // The flat curve would run along row 50 through x = 80, which is point 40 and out of reach of
    // the trails. The second probe, x = 37, lies on the segment from 36 to 40, so the two pixels
    // tell the curve and the trails apart.
    EXPECT_EQ(image.getPixelAt(80, 50).getAlpha(), 0) << "no curve";
    EXPECT_GT(image.getPixelAt(37, 50).getAlpha(), 100) << "trail between 18 and 20";

    // Only an inactive voice left: no dot and no trail.
    std::fill(trails.begin(), trails.end(), 0.0f);
    // Index 1 is the second position of voice 0, whose newest position is still 0. The newest one
    // decides whether a voice is drawn, so an old position left behind by a stopped voice must
    // show neither a dot nor a trail.
    trails[1] = 5.0f;
    mModel.SetData(mModel.FindId("Trails"), trails.data(), trails.size() * 4, true);
    EXPECT_TRUE(view.GetVoiceDotsPath().isEmpty());
    for (const juce::Path& trail : view.GetTrailPaths())
        EXPECT_TRUE(trail.isEmpty());
}

TEST_F(CurveSmallViewTest, AStillHeadLightsTheWholeCurve)
{
    CurveSmallView& view = View(Param("Curve", "Curve") + Param("Track", "Tracking"));
    // 0.3 is a still head (no direction offset).
    mModel.SetValue(mModel.FindId("Track"), 0.3f, true);
    SetCurve(std::vector<float>(48, 0.0f));
    EXPECT_EQ(view.GetTrackingDirection(), 0);
    const juce::Image image = PaintOf(view, "curve_small_view_still");
    // A 1-pixel line on row 50 covers half of rows 49 and 50: the full colour
    // at half coverage everywhere.
    for (const int x : {2, 48, 90})
    {
        const juce::Colour pixel = image.getPixelAt(x, 50);
        EXPECT_EQ(pixel.withAlpha(1.0f).getARGB(), 0xFF20C0FFu) << x;
        EXPECT_NEAR(pixel.getAlpha(), 128, 2) << x;
    }
}

// -- Distortion screen --------------------------------------------------------------------------

TEST(DistortionScreenMath, GainTableAndQuadrants)
{
    // The gain grows with the drive from 1 at 0 to 6 at the top, but not in a straight line: a
    // drive of 0.5 gives 2.6 where a line would give 3.5. A drive outside the range takes the gain
    // of the nearer end, so -0.2 gives 1 and 1.3 gives 6. NaN, which fails ordinary comparisons,
    // must also end up at gain 1.
    for (const auto& [drive, gain] : std::vector<std::pair<float, float>>{
             {0.55f, 2.8f}, {1.3f, 6.0f}, {-0.2f, 1.0f}, {0.0f, 1.0f}, {0.5f, 2.6f}, {0.95f, 5.725f}})
        EXPECT_NEAR(DistortionScreen::GainOfDrive(drive), gain, 1e-5) << drive;
    EXPECT_FLOAT_EQ(DistortionScreen::GainOfDrive(std::numeric_limits<float>::quiet_NaN()), 1.0f);

    // The axes are gaps of the line's width between four equal rectangles: (200 - 3) / 2 is 98.5
    // wide and (100 - 3) / 2 is 48.5 high, and the far ones begin 3 pixels further on, at 101.5
    // and 51.5. The order is clockwise from the upper left, and the comparison depends on it.
    const auto quadrants = DistortionScreen::Quadrants(200.0f, 100.0f, 3.0f);
    const std::vector<juce::Rectangle<float>> expected{{0.0f, 0.0f, 98.5f, 48.5f},
                                                       {101.5f, 0.0f, 98.5f, 48.5f},
                                                       {101.5f, 51.5f, 98.5f, 48.5f},
                                                       {0.0f, 51.5f, 98.5f, 48.5f}};
    EXPECT_EQ(quadrants, expected);

    // At gain 1 the curve passes through the centre (100, 51.5); at gain 6
    // it is nearly a step.
    const juce::Path gentle = DistortionScreen::CurvePath(200, 100.0f, 3.0f, 1.0f);
    const juce::Path steep = DistortionScreen::CurvePath(200, 100.0f, 3.0f, 6.0f);
    juce::Path::Iterator it(gentle);
    int i = 0;
    while (it.next())
    {
        // The counter takes in every element of the path, the opening move included, so element
        // 100 is the vertex in the middle of the 200-pixel width.
        if (i++ == 100)
        {
            EXPECT_NEAR(it.y1, 51.5f, 1e-4);
        }
    }
    // The curve has the rows from 3 to 100 to itself, 97 in all, and fills tanh(gain) of them. At
    // gain 1 that is about 0.76 * 97, or 74 rows; at gain 6 tanh is so close to 1 that the full 97
    // are reached within a hundredth of a row.
    EXPECT_NEAR(gentle.getBounds().getBottom() - gentle.getBounds().getY(), 97.0f * std::tanh(1.0f), 0.5f);
    EXPECT_NEAR(steep.getBounds().getHeight(), 97.0f, 0.01f);
}

class DistortionScreenTest : public WidgetBuildTest
{
protected:
    DistortionScreenTest() { mModel.Add({"Drive", "Drive", {}, 0.0f, 0.0f}); }
};

TEST_F(DistortionScreenTest, PaintsQuadrantsAxesAndCurveAndScalesItsLine)
{
    ASSERT_TRUE(Build(R"(<distortion-screen title="D" x="0" y="0" w="200" h="100" param="Drive" )"
                      R"(bg-color="FF202020" fg-color="FFFF8000"/>)"))
        << Error();
    auto& screen = Get<DistortionScreen>("D");
    mModel.SetValue(mModel.FindId("Drive"), 1.0f, true);
    EXPECT_FLOAT_EQ(screen.GetDrive(), 1.0f);
    const juce::Image image = PaintOf(screen, "distortion_screen");
    EXPECT_EQ(image.getPixelAt(20, 10).getARGB(), 0xFF202020u) << "upper left quadrant";
    // The gaps run from 98.5 to 101.5 across and from 48.5 to 51.5 down, so their outer pixels are
    // partly covered by the quadrants. Column 100 and row 50 lie wholly inside them and must be
    // fully transparent.
    EXPECT_EQ(image.getPixelAt(100, 10).getAlpha(), 0) << "vertical axis gap";
    EXPECT_EQ(image.getPixelAt(20, 50).getAlpha(), 0) << "horizontal axis gap";
    // At gain 6 the curve sits at y 100 on the left and y 3 on the right,
    // 3 pixels wide.
    EXPECT_EQ(image.getPixelAt(20, 99).getARGB(), 0xFFFF8000u) << "the curve low on the left";
    EXPECT_EQ(image.getPixelAt(180, 3).getARGB(), 0xFFFF8000u) << "and high on the right";
    EXPECT_EQ(image.getPixelAt(180, 8).getARGB(), 0xFF202020u) << "quadrant under it";

    // The line width is worked out during layout, so the test calls LayoutChildren after giving
    // the screen the new scale: 3 pixels at a factor of 2 make 6.
    RenderContext context;
    context.SetScaleFactor(2.0f);
    screen.SetRenderContext(&context);
    screen.LayoutChildren();
    EXPECT_FLOAT_EQ(screen.GetLineWidth(), 6.0f);
    // The context is a local variable, while the screen belongs to the fixture's build and
    // outlives it. Clearing the pointer here keeps the screen from holding the address of a
    // destroyed object.
    screen.SetRenderContext(nullptr);
}

// -- Graduation scale ----------------------------------------------------------------------------

class GraduationTest : public WidgetBuildTest
{
protected:
    // Level is mapped from 0 to 10, unlike the scale's own default of 0 to 1, so a scale that
    // borrows the parameter's mapping can be told from one that ignores it.
    GraduationTest()
    {
        const int id = mModel.Add({"Level", "Level", {}, 0.0f, 0.0f});
        Vorlake::MappingTools::ParamMapping mapping(0.0f, 10.0f, 1, 0.0f);
        mModel.SetMapping(id, mapping);
    }
    GraduationComponent& Scale(const std::string& inAttributes, int inWidth = 40, int inHeight = 200)
    {
        if (!Build(R"(<graduation title="G" x="0" y="0" w=")" + std::to_string(inWidth) + R"(" h=")" +
                   std::to_string(inHeight) + R"(" )" + inAttributes + "/>"))
            throw std::runtime_error(Error());
        return Get<GraduationComponent>("G");
    }
    // Positions and label texts are copied into plain pairs, so a list stays usable after the test
    // has built its next scale. The labels come from LabelOf and therefore include the effect of
    // attributes such as "factor".
    static std::vector<std::pair<float, std::string>> TicksOf(const GraduationComponent& inScale)
    {
        std::vector<std::pair<float, std::string>> ticks;
        for (const auto& tick : inScale.GetTicks())
            ticks.emplace_back(tick.mPosition, inScale.LabelOf(tick.mValue));
        return ticks;
    }
};

TEST_F(GraduationTest, TicksGiveWayToTheMinimumDistance)
{
    using Ticks = std::vector<std::pair<float, std::string>>;
    // The default scale has a step of 0.1 from 0 to 1 and grows upwards, so value v is at 200 * (1
    // - v) and ticks are 20 pixels apart. On the 100-pixel scale below they would be 10 apart,
    // which is too close: every second one is dropped and the other six are again 20 apart.
    const Ticks tall{{200.0f, "0.00"},  {180.0f, "0.100"}, {160.0f, "0.200"}, {140.0f, "0.300"},
                     {120.0f, "0.400"}, {100.0f, "0.500"}, {80.0f, "0.600"},  {60.0f, "0.700"},
                     {40.0f, "0.800"},  {20.0f, "0.900"},  {0.0f, "1.00"}};
    const Ticks ticks = TicksOf(Scale(""));
    ASSERT_EQ(ticks.size(), tall.size());
    for (std::size_t i = 0; i < ticks.size(); ++i)
    {
        EXPECT_NEAR(ticks[i].first, tall[i].first, 1e-3) << i;
        EXPECT_EQ(ticks[i].second, tall[i].second) << i;
    }

    const Ticks shortScale = TicksOf(Scale("", 40, 100));
    const std::vector<float> positions{100.0f, 80.0f, 60.0f, 40.0f, 20.0f, 0.0f};
    ASSERT_EQ(shortScale.size(), positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(shortScale[i].first, positions[i], 1e-3) << i;

    // With sub-ticks on, the dropped ticks become sub-ticks.
    const GraduationComponent& withSubs = Scale(R"(sub-graduation-step="0.05")", 40, 100);
    EXPECT_EQ(withSubs.GetTicks().size(), 6u);
    EXPECT_FALSE(withSubs.GetSubTicks().empty());

    // "factor" relabels; a top-to-bottom scale grows downwards.
    const Ticks percent = TicksOf(Scale(R"(factor="100" style="top-to-bottom")", 40, 200));
    EXPECT_EQ(percent.front(), (std::pair<float, std::string>{0.0f, "0.00"}));
    EXPECT_EQ(percent.back().second, "100");
    EXPECT_NEAR(percent.back().first, 200.0f, 1e-3);

    // A mapping borrowed from a parameter (0 to 10), padded at both ends.
    const Ticks borrowed = TicksOf(Scale(R"(param="Level" graduation-step="2" padding="10")", 40, 220));
    // A padding of 10 at each end of 220 pixels leaves a run of 200, from 210 up to 10. The range
    // 0 to 10 in steps of 2 gives six ticks, 40 pixels apart, so none is dropped for lack of room.
    EXPECT_EQ(borrowed.front(), (std::pair<float, std::string>{210.0f, "0.00"}));
    EXPECT_EQ(borrowed.back(), (std::pair<float, std::string>{10.0f, "10.0"}));
    EXPECT_EQ(borrowed.size(), 6u);
}

TEST_F(GraduationTest, AStepOfZeroKeepsOnlyTheEnds)
{
    // Walking by a step of 0 (or against the range) would never reach the end.
    for (const char* step : {"0", "-0.25"})
    {
        const GraduationComponent& scale =
            Scale(std::string(R"(graduation-step=")") + step + R"(" sub-graduation-step="-0.1")", 40, 200);
        EXPECT_EQ(scale.GetTicks().front().mValue, 0.0f) << step;
        EXPECT_EQ(scale.GetTicks().back().mValue, 1.0f) << step;
    }
    // With no step to walk by, the scale is left with its two ends, which must still be told apart
    // by both value and position.
    const GraduationComponent& zero = Scale(R"(graduation-step="0")");
    ASSERT_EQ(zero.GetTicks().size(), 2u);
    // The end label stays at the far end of the scale, not on the origin.
    EXPECT_FLOAT_EQ(zero.GetTicks().front().mPosition, 200.0f);
    EXPECT_FLOAT_EQ(zero.GetTicks().back().mPosition, 0.0f);
    // A sub-step of 0 adds no sub-tick walk, yet ticks too close to their
    // neighbour still become sub-ticks.
    const GraduationComponent& crowded = Scale(R"(sub-graduation-step="0")", 40, 100);
    // The default step gives eleven ticks 10 pixels apart on this height. Six keep the needed
    // distance and the other five are turned into sub-ticks, which accounts for all eleven.
    EXPECT_EQ(crowded.GetTicks().size(), 6u);
    EXPECT_EQ(crowded.GetSubTicks().size(), 5u);
    // A negative step is walked by its size: 0.25 over the range 0 to 1 gives ticks at 0, 0.25,
    // 0.5, 0.75 and 1.
    EXPECT_EQ(Scale(R"(graduation-step="-0.25")").GetTicks().size(), 5u);
}

TEST_F(GraduationTest, ConflictingMappingAndUnknownStyleFail)
{
    // A single mapping attribute next to "param" is enough to refuse the build, because the range
    // would then have two sources. The unknown style is quoted in its message, so the text checked
    // here depends on the attribute's value.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"(param="Level" mapping-min="0")",
         "Graduation component G: can't define mapping-type, mapping-min or mapping-max if param is defined."},
        {R"(style="diagonal")", "Graduation component G: unknown style 'diagonal'."},
    };
    for (const auto& [attributes, message] : cases)
    {
        EXPECT_FALSE(Build(R"(<graduation title="G" x="0" y="0" w="40" h="200" )" + attributes + "/>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

TEST_F(GraduationTest, PaintsTicksInTheirColourAlongTheAxis)
{
    GraduationComponent& vertical =
        Scale(R"(graduation-color="FFFF0000" text-color="FF00FF00" text-justify="l" draw-text="0")", 40, 200);
    juce::Image image = PaintOf(vertical, "graduation_vertical");
    // The tick for 0.5 is at y = 100 on a 200-pixel scale. Columns 3 and 12 lie on either side of
    // the end of its 8 pixels, and row 110 is halfway to the tick at 120. The labels are switched
    // off so that text cannot ink any of these pixels.
    EXPECT_EQ(image.getPixelAt(3, 101).getARGB(), 0xFFFF0000u) << "main tick at 0.5";
    EXPECT_EQ(image.getPixelAt(12, 101).getAlpha(), 0) << "8 pixels long";
    EXPECT_EQ(image.getPixelAt(3, 110).getAlpha(), 0) << "nothing between ticks";

    GraduationComponent& horizontal = Scale(R"(style="left-to-right" graduation-color="FFFF0000")", 200, 30);
    image = PaintOf(horizontal, "graduation_horizontal");
    // Ticks are 20 pixels apart from x = 0. The eleventh, at x = 200, falls outside an image whose
    // last column is 199, so ten columns are expected and not eleven.
    EXPECT_EQ(ColumnsOf(image, 1, 0xFFFF0000u), (std::vector<int>{0, 20, 40, 60, 80, 100, 120, 140, 160, 180}));
}

// -- Multi-band equaliser ------------------------------------------------------------------------

class MultiBandEQTest : public WidgetBuildTest
{
protected:
    MultiBandEQTest()
    {
        for (const char* name : {"F1", "G1", "Q1", "On1", "FC1", "F2", "G2"})
        {
            // A normalised 0.5 is 0 dB on the gain range of -15 to 15, so a band starts flat, and
            // the "On" switch starts at 1 so that it counts. Sel has two values to suit two bands,
            // while Sel3 has three to provoke the mismatch error.
            const float value = std::string(name).rfind("On", 0) == 0 ? 1.0f : 0.5f;
            mModel.Add({name, name, {}, value, value});
        }
        mModel.Add({"Sel", "Sel", {"1", "2"}, 0.0f, 0.0f});
        mModel.Add({"Sel3", "Sel3", {"1", "2", "3"}, 0.0f, 0.0f});
    }
    static std::string BandNode(const std::string& inType, const std::string& inParams)
    {
        return R"(<band type=")" + inType +
               R"(" default-freq-mapping="1" default-gain-mapping="1" default-q-mapping="1">)" + inParams + "</band>";
    }
    static std::string PeakWithQ()
    {
        return BandNode("Peak", Param("F1", "Freq") + Param("G1", "Gain") + Param("Q1", "Q") + Param("On1", "Active"));
    }
    // The odd height of 151 gives rows 0 to 150 and puts 0 dB exactly on row 75. The range of 15
    // dB each way then takes 5 rows a dB: +10 dB is row 25 and +15 dB is row 0. The tests below
    // compute their rows and drag positions from this.
    MultiBandEQ& Eq(const std::string& inChildren, const std::string& inAttributes = {})
    {
        if (!Build(R"(<multibandeq title="EQ" x="0" y="0" w="300" h="151" bg-color="FF101010" fg-color="FFFFFFFF" )"
                   R"(grid-color="FF404040" )" +
                   inAttributes + ">" + inChildren + "</multibandeq>"))
            throw std::runtime_error(Error());
        return Get<MultiBandEQ>("EQ");
    }
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

TEST(MultiBandEQMath, AnalogResponsesReachTheirGains)
{
    // The probe is given as a ratio to the band's own frequency and is squared for the call, so a
    // ratio of 1 means the band's centre or corner. The result is turned into decibels to be
    // compared with the gain that was asked for.
    const auto db = [](int inType, double inGainDb, double inRatio) {
        const double a = std::exp(inGainDb * 0.057564627);
        return 20.0 * std::log10(EqResponse::AnalogMagnitude(inType, a, inRatio * inRatio, 0.7));
    };
    struct Case
    {
        int mType;
        double mGainDb;
        double mRatio; // probe frequency over the band's
        double mExpectedDb;
    };
    // A peak must reach its full gain at its centre, and a shelf its full gain on one side and 0
    // dB on the other. The ratios 0.001 and 1000 are far enough from the corner for that to hold
    // within 0.01 dB. Type 7 is none of the known ones and must stay at 0 dB even with a gain of
    // 12.
    for (const Case c :
         {Case{Band::kPeak, 0.0, 0.3, 0.0}, Case{Band::kPeak, 0.0, 3.0, 0.0}, Case{Band::kPeak, 9.0, 1.0, 9.0},
          Case{Band::kPeak, -9.0, 1.0, -9.0}, Case{Band::kLowShelf, 6.0, 0.001, 6.0},
          Case{Band::kLowShelf, 6.0, 1000.0, 0.0}, Case{Band::kHighShelf, 6.0, 1000.0, 6.0},
          Case{Band::kHighShelf, 6.0, 0.001, 0.0}, Case{7, 12.0, 1.0, 0.0}})
        EXPECT_NEAR(db(c.mType, c.mGainDb, c.mRatio), c.mExpectedDb, 0.01)
            << c.mType << " " << c.mGainDb << " dB at " << c.mRatio;
}

TEST_F(MultiBandEQTest, BuildErrors)
{
    // These three make a valid peak, so each case that uses them fails for the reason it names and
    // not for a missing parameter. The case with too many adds Active, FreqControl and a sixth
    // one. The band count is checked against EditedBand even when there are no bands: 0 against 2
    // is refused.
    const std::string three = Param("F1", "Freq") + Param("G1", "Gain") + Param("Q1", "Q");
    const std::vector<std::pair<std::string, std::string>> cases{
        {BandNode("Peak", Param("G1", "Gain")), "[MultiBandEQ] Unable to find mandatory parameter(s) : Freq."},
        {BandNode("Peak", Param("F1", "Freq")), "[MultiBandEQ] Unable to find mandatory parameter(s) : Gain."},
        {BandNode("Peak", three + Param("On1", "Active") + Param("FC1", "FreqControl") + Param("F2", "Other")),
         "[MultiBandEQ] Too many parameters for a band."},
        {BandNode("Notch", three), "[MultiBandEQ] Unknown band type : Notch."},
        {"<band>" + three + "</band>", "Attribute (type) required not defined"},
        {Param("Sel3", "EditedBand") + BandNode("Peak", three) +
             BandNode("LowShelf", Param("F2", "Freq") + Param("G2", "Gain")),
         "multibandeq EQ: the number of bands (2) must match the number of values in the EditedBand param (3)."},
        {Param("Sel", "EditedBand"), "multibandeq EQ: the number of bands (0) must match the number of values in the "
                                     "EditedBand param (2)."},
    };
    for (const auto& [children, message] : cases)
    {
        EXPECT_FALSE(Build(R"(<multibandeq title="EQ" x="0" y="0" w="300" h="151">)" + children + "</multibandeq>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

// "type" names a GUI constant like any required text: in the plain syntax by
// its name, in the braced one as "${NAME}".
TEST_F(MultiBandEQTest, BandTypeMayNameAConstant)
{
    const std::string params = Param("F1", "Freq") + Param("G1", "Gain");
    const std::string constants = R"(<string name="KIND" value="LowShelf"/>)";
    for (const auto& [root, type] : {std::pair<std::string, std::string>{"", "KIND"},
                                     std::pair<std::string, std::string>{R"( syntax_version="2")", "${KIND}"}})
    {
        // The root's attributes decide how constants are written, so they are set before each
        // build. The empty string gives the plain syntax, where the type is the bare name KIND.
        mRootAttributes = root;
        ASSERT_TRUE(
            Build(R"(<multibandeq title="EQ" x="0" y="0" w="300" h="151">)" + BandNode(type, params) + "</multibandeq>",
                  {}, constants))
            << type << ": " << Error();
        const MultiBandEQ& eq = Get<MultiBandEQ>("EQ");
        ASSERT_EQ(eq.GetBands().size(), 1u) << type;
        EXPECT_EQ(eq.GetBands()[0]->GetType(), Band::kLowShelf) << type;
    }
}

// A drag shows where the parameters land: a stepped gain (here -15, 0 or
// +15 dB) that takes +10 dB as +15 puts the point and the curve at +15.
TEST_F(MultiBandEQTest, ADragShowsTheValueTheParameterHolds)
{
    MultiBandEQ& eq = Eq(PeakWithQ());
    const int gain = mModel.FindId("G1");
    // The recorder stands in for a parameter with three positions: it rounds the written value to
    // 0, 0.5 or 1, that is -15, 0 or +15 dB. A drag to +10 dB writes 25 / 30, or 0.833; doubled
    // and rounded that is 2, so the parameter ends at 1. The drag writes the frequency too, and
    // the test on the id leaves that one alone.
    mModel.SetEditRecorder([this, gain](const ParameterModel::Edit& inEdit) {
        if (inEdit.mId == gain)
            mModel.SetValue(gain, std::round(inEdit.mAfter * 2.0f) / 2.0f, false);
    });
    Envelopes::DraggablePoint& point = eq.GetPoint(0);
    // Row 25 of 151 is +10 dB.
    eq.PointDragged(point, 0, {150, 25}, MouseAt(point, 0, 0, kLeft));
    // The recorder refers to the fixture and to this test's gain, so it is removed once the drag
    // is over and before the results are read.
    mModel.SetEditRecorder({});
    EXPECT_FLOAT_EQ(Value("G1"), 1.0f);
    EXPECT_FLOAT_EQ(eq.GetBands()[0]->GetGain(), 15.0f);
    // Both the curve and the point must be taken from the parameter after its correction. If they
    // kept the mouse position they would be near row 25 instead of row 0.
    EXPECT_NEAR(eq.GetCurve()[150], 0.0f, 0.5f) << "the curve at +15 dB, on the top row";
    EXPECT_NEAR(eq.GetPoint(0).getBounds().toFloat().getCentreY(), 0.0f, 1.0f) << "the point on the top row";
}

// A widget one pixel high or wide has no span to map a drag onto: what the
// drag writes stays a number, never NaN in the band's parameters.
TEST_F(MultiBandEQTest, DragsOnADegenerateWidgetWriteNumbers)
{
    struct Case
    {
        int mWidth;
        int mHeight;
    };
    for (const Case c : {Case{300, 1}, Case{1, 151}, Case{1, 1}})
    {
        MultiBandEQ& eq = Eq(PeakWithQ());
        // The widget is built at its normal size and shrunk afterwards, so the band and its point
        // already exist when the span of one or both axes drops to zero. Dividing the drag's
        // position 0 by a zero span would give NaN.
        eq.setSize(c.mWidth, c.mHeight);
        Envelopes::DraggablePoint& point = eq.GetPoint(0);
        eq.PointDragged(point, 0, {0, 0}, MouseAt(point, 0, 0, kLeft));
        EXPECT_TRUE(std::isfinite(Value("G1"))) << c.mWidth << " x " << c.mHeight;
        EXPECT_TRUE(std::isfinite(Value("F1"))) << c.mWidth << " x " << c.mHeight;
        EXPECT_TRUE(std::isfinite(eq.GetBands()[0]->GetFrequency())) << c.mWidth << " x " << c.mHeight;
        // Painting the one-pixel widget reads only what its layout made.
        EXPECT_EQ(PaintOf(eq, "multibandeq_degenerate").getWidth(), c.mWidth);
    }
}

// The faint grid takes half the grid colour's alpha rounded to the nearest
// integer, halves up: 65 gives 33.
TEST_F(MultiBandEQTest, FaintGridHalvesTheAlphaRoundingHalvesUp)
{
    ASSERT_TRUE(Build(R"(<multibandeq title="EQ" x="0" y="0" w="300" h="151" grid-color="41FFFFFF"/>)")) << Error();
    MultiBandEQ& eq = Get<MultiBandEQ>("EQ");
    const juce::Image image = PaintOf(eq, "multibandeq_faint_grid");
    const auto& majors = eq.GetMajorGridColumns();
    ASSERT_FALSE(majors.empty());
    // The list of minor columns contains the decades as well, and those are drawn with the full
    // alpha. The search takes the first column that is not also a major one, and -1 marks that
    // none was found, which the assertion catches before the value is used as a pixel position.
    int minor = -1;
    for (const std::uint64_t column : eq.GetMinorGridColumns())
        if (std::find(majors.begin(), majors.end(), column) == majors.end())
        {
            minor = static_cast<int>(column);
            break;
        }
    ASSERT_GE(minor, 0);
    EXPECT_EQ(image.getPixelAt(minor, 20).getAlpha(), 33) << "minor column " << minor;
    EXPECT_EQ(image.getPixelAt(static_cast<int>(majors.front()), 20).getAlpha(), 65) << "decade line";
}

TEST_F(MultiBandEQTest, FlatBandsDrawAFlatLineOnTheZeroRow)
{
    // A peak at 0 dB (gain parameter at the middle of -15..15).
    MultiBandEQ& eq = Eq(PeakWithQ());
    ASSERT_EQ(eq.GetBands().size(), 1u);
    EXPECT_FLOAT_EQ(eq.GetBands()[0]->GetGain(), 0.0f);
    for (const float row : eq.GetCurve())
        ASSERT_NEAR(row, 75.0f, 1e-3);
    const juce::Image image = PaintOf(eq, "multibandeq_flat");
    // Columns away from the grid lines and from the band's point.
    const auto& grid = eq.GetMinorGridColumns();
    // Each start column moves right until it is clear of the grid, because a line there would
    // change the background pixel on row 30. Row 75 is the 0 dB row, where the flat curve is drawn
    // over everything else.
    for (int x : {40, 110, 260})
    {
        while (std::find(grid.begin(), grid.end(), static_cast<std::uint64_t>(x)) != grid.end())
            ++x;
        EXPECT_EQ(image.getPixelAt(x, 75).getARGB(), 0xFFFFFFFFu) << "curve on the 0 dB row at " << x;
        EXPECT_EQ(image.getPixelAt(x, 30).getARGB(), 0xFF101010u) << "background above at " << x;
    }

    // An EQ without bands draws the same flat line.
    MultiBandEQ& empty = Eq("");
    EXPECT_EQ(PaintOf(empty, "multibandeq_empty").getPixelAt(150, 75).getARGB(), 0xFFFFFFFFu);
}

TEST_F(MultiBandEQTest, GridMarksDecadesAndTheirSteps)
{
    MultiBandEQ& eq = Eq("");
    const auto& frequencies = eq.GetColumnFrequencies();
    ASSERT_EQ(frequencies.size(), 300u);
    EXPECT_FLOAT_EQ(frequencies.front(), 10.0f);
    EXPECT_NEAR(frequencies.back(), 30000.0f, 1.0f);
    const auto& majors = eq.GetMajorGridColumns();
    ASSERT_EQ(majors.size(), 3u);
    for (std::size_t i = 0; i < majors.size(); ++i)
    {
        // The three major lines stand for 100, 1000 and 10000, hence i + 2 as the exponent. Each
        // must be the first column whose frequency reaches its decade, so the column before it has
        // to be lower. The factor 0.9999 allows for rounding in the computed frequencies.
        const float decade = std::pow(10.0f, static_cast<float>(i + 2));
        EXPECT_GE(frequencies[majors[i]], decade * 0.9999f) << decade;
        EXPECT_LT(frequencies[majors[i] - 1], decade) << decade;
    }
    // 20..90, 100..900, 1000..9000, 10000, 20000, 30000.
    EXPECT_EQ(eq.GetMinorGridColumns().size(), 8u + 9u + 9u + 3u);
    const juce::Image image = PaintOf(eq, "multibandeq_grid");
    EXPECT_EQ(image.getPixelAt(static_cast<int>(majors[1]), 20).getARGB(), 0xFF404040u) << "decade line";
    EXPECT_EQ(image.getPixelAt(static_cast<int>(majors[1]) + 3, 20).getARGB(), 0xFF101010u) << "no line beside it";
}

TEST_F(MultiBandEQTest, ShelvesAndInactiveBands)
{
    MultiBandEQ& eq = Eq(BandNode("LowShelf", Param("F1", "Freq") + Param("G1", "Gain") + Param("On1", "Active")));
    Set("G1", 0.7f); // +6 dB
    // This is a reference to the equaliser's own curve, so after the band is switched off the loop
    // below reads the new rows without fetching them again. With a gain of 0.7 the band is at 0.7
    // * 30 - 15 = 6 dB, which is 30 rows above row 75.
    const auto& curve = eq.GetCurve();
    EXPECT_NEAR(curve.front(), 75.0f - 6.0f * 5.0f, 0.5f) << "+6 dB far below the corner";
    EXPECT_NEAR(curve.back(), 75.0f, 0.5f) << "0 dB far above";
    EXPECT_TRUE(eq.GetPoint(0).isVisible());

    // Switching a band off hides its point and takes its gain out of the total curve, but its own
    // magnitudes are kept, one for each of the 300 columns.
    Set("On1", 0.0f);
    EXPECT_FALSE(eq.GetPoint(0).isVisible());
    for (const float row : curve)
        ASSERT_NEAR(row, 75.0f, 1e-3);
    EXPECT_EQ(eq.GetBands()[0]->mMagnitudes.size(), 300u) << "its curve is still computed";
}

TEST_F(MultiBandEQTest, PointGesturesWriteTheBandParameters)
{
    MultiBandEQ& eq = Eq(Param("Sel", "EditedBand") + PeakWithQ() +
                         BandNode("HiShelf", Param("F2", "Freq") + Param("G2", "Gain") + Param("FC1", "FreqControl")));
    Envelopes::DraggablePoint& first = eq.GetPoint(0);
    Envelopes::DraggablePoint& second = eq.GetPoint(1);

    // Pressing a point selects its band: band 1 of two is written as 1 / (2 - 1) = 1. The circle
    // moves with the selection, so the other point must not be circled.
    eq.PointPressed(second, 1, {}, MouseAt(second, 0, 0, kLeft));
    EXPECT_FLOAT_EQ(Value("Sel"), 1.0f);
    EXPECT_TRUE(second.GetStyle().mCircled);
    EXPECT_FALSE(first.GetStyle().mCircled);

    // A left drag to the top row: +15 dB at that column's frequency.
    eq.PointDragged(first, 0, {150, 0}, MouseAt(first, 0, 0, kLeft));
    const Band& peak = *eq.GetBands()[0];
    EXPECT_FLOAT_EQ(peak.GetGain(), 15.0f);
    EXPECT_FLOAT_EQ(Value("G1"), 1.0f);
    EXPECT_NEAR(Value("F1"), peak.GetFreqMapping().ToNormalized(eq.GetColumnFrequencies()[150]), 1e-6);
    EXPECT_NEAR(eq.GetCurve()[150], 0.0f, 0.5f) << "the peak reaches the top row";

    // Right drag down 30 pixels on a band with positive gain: Q up by 30/600.
    eq.PointPressed(first, 0, {}, MouseAt(first, 0, 10, kRight));
    eq.PointDragged(first, 0, {}, MouseAt(first, 0, 40, kRight));
    EXPECT_NEAR(Value("Q1"), 0.55f, 1e-5);

    // A double click keeps the frequency and writes 0 dB.
    eq.PointDoubleClicked(first, 0, MouseAt(first, 0, 0, kLeft));
    EXPECT_FLOAT_EQ(Value("G1"), 0.5f);
    EXPECT_FLOAT_EQ(peak.GetGain(), 0.0f);

    // The second band shows F2 but its drags write FC1.
    const float shown = Value("F2");
    eq.PointDragged(second, 1, {60, 75}, MouseAt(second, 0, 0, kLeft));
    EXPECT_FLOAT_EQ(Value("F2"), shown);
    EXPECT_NEAR(Value("FC1"), eq.GetBands()[1]->GetFreqMapping().ToNormalized(eq.GetColumnFrequencies()[60]), 1e-6);
}

TEST_F(MultiBandEQTest, QGesturesFollowTheSignOfTheGain)
{
    MultiBandEQ& eq = Eq(PeakWithQ());
    Envelopes::DraggablePoint& point = eq.GetPoint(0);
    // The braces set the other fields to zero, so the vertical delta is the one thing that can
    // move Q.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.1f;
    struct Case
    {
        float mGain; // normalised: below 0.5 is a cut
        float mExpectedAfterDrag;
        float mExpectedAfterWheel;
    };
    // A right drag 30 pixels down moves Q by 30/600; the wheel by its delta,
    // both reversed on a cut.
    for (const Case c : {Case{0.75f, 0.55f, 0.65f}, Case{0.25f, 0.45f, 0.35f}})
    {
        // Q is put back to 0.5 for each case, since the wheel starts from where the drag ended. A
        // boost goes from 0.5 to 0.55 and on to 0.65, and a cut goes from 0.5 to 0.45 and on to
        // 0.35.
        Set("Q1", 0.5f);
        Set("G1", c.mGain);
        eq.PointPressed(point, 0, {}, MouseAt(point, 0, 10, kRight));
        eq.PointDragged(point, 0, {}, MouseAt(point, 0, 40, kRight));
        EXPECT_NEAR(Value("Q1"), c.mExpectedAfterDrag, 1e-5) << c.mGain;
        eq.PointMouseWheel(point, 0, MouseAt(point, 0, 0), wheel);
        EXPECT_NEAR(Value("Q1"), c.mExpectedAfterWheel, 1e-5) << c.mGain;
    }
}

TEST_F(MultiBandEQTest, ColourSlotsParseHexadecimalArgb)
{
    MultiBandEQ& eq = Eq(PeakWithQ(), R"(pretty-alpha-amount="1")");
    // The text is hexadecimal ARGB, and the "0x" in front is optional: the points' colour below is
    // given without it.
    eq.SetAlphaColour("0xFF0000FF");
    EXPECT_EQ(eq.GetAlphaColour().getARGB(), 0xFF0000FFu);
    Set("G1", 1.0f);
    const juce::Image image = PaintOf(eq, "multibandeq_blue_fill");
    // Under the band's centre the curve is on the top row; the fill is
    // strongest at the top.
    const int centre = static_cast<int>(eq.GetAxis().PositionOf(eq.GetBands()[0]->GetFrequency()) * 299.0f);
    EXPECT_NEAR(eq.GetCurve()[static_cast<std::size_t>(centre)], 0.0f, 1.0f);
    // Row 20 is below the curve, which touches the top row here, and well above the 0 dB row, so
    // the pixel belongs to the fill. Limits are used instead of an exact colour because the fill
    // is blended with the dark background and fades on the way down.
    const juce::Colour fill = image.getPixelAt(centre, 20);
    EXPECT_GT(fill.getBlue(), 150) << "blue under the peak";
    EXPECT_LT(fill.getRed(), 60);

    eq.SetPointsColour("FF00FF00");
    EXPECT_EQ(eq.GetPoint(0).GetStyle().mColour.getARGB(), 0xFF00FF00u);

    // The expected messages are fixed texts, so the same wording is needed on each platform. Nine
    // hexadecimal digits do not fit in 32 bits and must be refused, although std::stoul on its own
    // accepts them where unsigned long has 64 bits. The text is parsed before the colour is
    // replaced, so the earlier blue remains.
    const std::string invalid = guitest::MessageOf([&] { eq.SetAlphaColour("xyz"); });
    EXPECT_EQ(invalid, "invalid stoul argument");
    EXPECT_EQ(guitest::MessageOf([&] { eq.SetPointsColour("1FFFFFFFF"); }), "stoul argument out of range");
    EXPECT_EQ(eq.GetAlphaColour().getARGB(), 0xFF0000FFu) << "kept after a refused text";
}

// -- Synced time rulers -------------------------------------------------------------------------

TEST(SyncedTimeRulerMath, LabelsAndLevels)
{
    // A label is bar, beat and sixteenth, counted from 1, with the end left out when it is 1. At
    // 16 ticks a bar, tick 5 is beat 5 / 4 = 1 with 1 left over, so "1.2.2". At 24, tick 10 has 6
    // ticks a beat: beat 1 with 4 left over, and 4 / 2 = 2 gives "1.2.3". Odd ticks at 32, and
    // ticks off the beat at 8, have no label, and neither do the ticks tested at 5 and 6.
    struct Label
    {
        int mResolution;
        int mTick;
        const char* mText;
    };
    for (const Label l :
         {Label{16, 0, "1"}, Label{16, 4, "1.2"}, Label{16, 5, "1.2.2"}, Label{16, 16, "2"}, Label{32, 2, "1.1.2"},
          Label{32, 3, ""}, Label{32, 8, "1.2"}, Label{8, 3, ""}, Label{8, 2, "1.2"}, Label{4, 3, "1.4"},
          Label{6, 2, ""}, Label{12, 4, "1.2.2"}, Label{24, 10, "1.2.3"}, Label{5, 0, ""}})
        EXPECT_EQ(SyncedTimeRuler::LabelForTick(l.mTick, l.mResolution), l.mText) << l.mResolution << " " << l.mTick;

    // Level 0 is a bar line and level 1 a beat; higher levels are finer divisions. The levels need
    // not be consecutive: 16 ticks a bar use 0, 1 and 3, and 10 ticks a bar use 0, 1 and 4. The
    // rows that run to the next bar, such as tick 4 at resolution 4, show the pattern starting
    // again at 0.
    struct Level
    {
        int mResolution;
        std::vector<int> mLevels; // ticks 0 .. size - 1
    };
    for (const Level& l : {Level{16, {0, 3, 3, 3, 1, 3}}, Level{32, {0, 4, 3, 4, 3, 4, 3, 4, 1}},
                           Level{24, {0, 4, 3, 4, 3, 4, 1}}, Level{8, {0, 2, 1, 2, 1}}, Level{12, {0, 3, 3, 1}},
                           Level{4, {0, 1, 1, 1, 0}}, Level{6, {0, 1, 1, 1, 1, 1, 0}}, Level{2, {0, 0}},
                           Level{5, {0, 1, 1, 1, 1, 0}}, Level{10, {0, 4, 1, 4, 1, 4, 1, 4, 1, 4, 0}}})
        for (std::size_t i = 0; i < l.mLevels.size(); ++i)
            EXPECT_EQ(GetSyncedTickLevel(static_cast<int>(i), l.mResolution), l.mLevels[i])
                << l.mResolution << " tick " << i;

    // The widths sit just above a threshold. At 16 ticks a bar over 64 ticks, the 16 beats need
    // 480 pixels and 700 * 0.7 is 490; all 64 ticks need 1920, and 2743 * 0.7 is 1920.1. At 32
    // over 128, the odd ticks need room for 128 lines, or 3840 pixels, and 5486 * 0.7 is 3840.2.
    // On 100 pixels the bar lines stay although four of them would need 120.
    struct Lines
    {
        int mResolution;
        int mLength;
        float mWidth;
        std::array<bool, 5> mLevels;
    };
    // 30 pixels a tick within 70 % of the width.
    for (const Lines& l : {Lines{16, 64, 100.0f, {true, false, false, false, false}},
                           Lines{16, 64, 700.0f, {true, true, false, false, false}},
                           Lines{16, 64, 2743.0f, {true, true, false, true, false}},
                           Lines{8, 32, 1372.0f, {true, true, true, false, false}},
                           Lines{32, 128, 2743.0f, {true, true, false, true, false}},
                           Lines{32, 128, 5486.0f, {true, true, false, true, true}}})
    {
        std::array<bool, 5> levels{};
        ComputeSyncedTickLevels(levels, l.mResolution, l.mLength, l.mWidth);
        EXPECT_EQ(levels, l.mLevels) << l.mResolution << " on " << l.mWidth;
    }
}

class SyncedTimeRulerTest : public WidgetBuildTest
{
protected:
    SyncedTimeRulerTest()
    {
        mModel.Add({"Res", "Res", {"32", "24", "16", "12", "8", "6", "4"}, 0.0f, 0.0f});
        mModel.Add({"Sync", "Sync", {"Off", "On"}, 0.0f, 0.0f});
    }
    // The same element yields different widgets: a "param" attribute is used with the controlled
    // ruler and a Sync child with the syncable one, so the caller names the class it expects.
    // Black and white are set here so that ColumnsOf can look for exact colours.
    template <class Ruler>
    Ruler& Make(const std::string& inAttributes, const std::string& inChildren = {}, int inWidth = 390)
    {
        if (!Build(R"(<syncedtimeruler title="R" x="0" y="0" w=")" + std::to_string(inWidth) +
                   R"(" h="40" ruler_height="40" bg-color="FF000000" fg-color="FFFFFFFF" )" + inAttributes + ">" +
                   inChildren + "</syncedtimeruler>"))
            throw std::runtime_error(Error());
        return Get<Ruler>("R");
    }
};

TEST_F(SyncedTimeRulerTest, MissingAttributesFailTheBuild)
{
    const std::string sync = Param("Sync", "Sync");
    // The markup built in this test carries no ruler height of its own, unlike the one in Make, so
    // the first case can leave it out. Each later case gives what the earlier checks ask for and
    // misses or spoils one thing more. Resolution 2 is refused for a syncable ruler even though
    // GetSyncedTickLevel has levels for it.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {R"(length="64" resolution="16")", "", "Time Ruler - undefined ruler height"},
        {R"(ruler_height="40" resolution="16")", "", "Synced Time Ruler - undefined length"},
        {R"(ruler_height="40" length="64")", "", "Synced Time Ruler - undefined resolution"},
        // A syncable ruler has nothing else to take its resolution from.
        {R"(ruler_height="40" length="64")", sync, "Synced Time Ruler - undefined resolution"},
        {R"(ruler_height="40" length="64" resolution="2")", sync, "Synced Time Ruler - unsupported resolution 2"},
        {R"(ruler_height="40" length="64" resolution="0")", "", "Synced Time Ruler - unsupported resolution 0"},
    };
    for (const auto& [attributes, children, message] : cases)
    {
        EXPECT_FALSE(Build(R"(<syncedtimeruler title="R" x="0" y="0" w="390" h="40" )" + attributes + ">" + children +
                           "</syncedtimeruler>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

// Counts of ticks per bar that have no labels still make a ruler: its tick
// lines are drawn by level and no label is written.
TEST_F(SyncedTimeRulerTest, ResolutionsWithoutLabelsDrawLinesOnly)
{
    struct Case
    {
        int mResolution;
        int mLength;
        int mWidth;
        int mEvery; // ticks between two lines
    };
    // 4 bars each: on 700 pixels the 16 beats have room for their lines (30
    // pixels each within 70 %), and so has level 3 (none of its ticks counts
    // there); on 390 only the bars do. Level 4 (the odd ticks at 10) is never
    // shown.
    for (const Case c : {Case{5, 20, 700, 1}, Case{10, 40, 390, 10}, Case{10, 40, 700, 2}, Case{20, 80, 700, 1}})
    {
        SCOPED_TRACE(std::to_string(c.mResolution) + " on " + std::to_string(c.mWidth));
        auto& ruler = Make<SyncedTimeRuler>("length=\"" + std::to_string(c.mLength) + "\" resolution=\"" +
                                            std::to_string(c.mResolution) + "\"");
        ruler.setSize(c.mWidth, 40);
        const juce::Image image =
            PaintOf(ruler, "synced_ruler_unlabelled_" + std::to_string(c.mResolution) + "_" + std::to_string(c.mWidth));
        std::vector<int> lines;
        // A line's column is its exact position cut down to a whole pixel. For 40 ticks on 390
        // pixels with a line every 10, the positions 0, 97.5, 195 and 292.5 give the columns 0,
        // 97, 195 and 292.
        for (int i = 0; i < c.mLength; i += c.mEvery)
            lines.push_back(
                static_cast<int>(static_cast<float>(i) * static_cast<float>(c.mWidth) / static_cast<float>(c.mLength)));
        EXPECT_EQ(ColumnsOf(image, 38, 0xFFFFFFFFu), lines);
        // Where labels would go (the top half), only the lines are inked.
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(ColumnsOf(image, y, 0xFF000000u).size() + lines.size(), static_cast<std::size_t>(c.mWidth))
                << "row " << y;
    }
}

TEST_F(SyncedTimeRulerTest, ParameterSelectsTheResolutionOfA128ThirtySecondRuler)
{
    // 16 lines need 30 pixels each within 70 % of the width.
    auto& ruler = Make<SyncedTimeRulerControlled>(R"(length="128" param="Res" max-synced-zoom="100")");
    ruler.setSize(700, 40);
    EXPECT_EQ(ruler.GetResolution(), 32);
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 128.0f);
    EXPECT_EQ(ruler.GetMaxZoom(), 32) << "the parameter-controlled ruler keeps 32";
    struct Case
    {
        int mIndex;
        int mResolution;
        float mTicks;
    };
    for (const Case c : {Case{6, 4, 16.0f}, Case{3, 12, 48.0f}, Case{0, 32, 128.0f}})
    {
        // The length is given in thirty-seconds and converted to ticks of the chosen resolution,
        // so the ruler covers the same musical time throughout: 128 * 4 / 32 is 16 ticks, and 128
        // * 12 / 32 is 48. Seven labels make the normalised value index / 6.
        mModel.SetValue(mModel.FindId("Res"), static_cast<float>(c.mIndex) / 6.0f, true);
        EXPECT_EQ(ruler.GetResolution(), c.mResolution);
        EXPECT_FLOAT_EQ(ruler.GetMaxTime(), c.mTicks);
    }
    // At resolution 4 on 700 pixels every tick has room for its line.
    mModel.SetValue(mModel.FindId("Res"), 1.0f, true);
    const juce::Image image = PaintOf(ruler, "synced_ruler_quarters");
    // Sixteen ticks need 480 pixels and 70 % of 700 is 490, so all of them are drawn. They are
    // 43.75 pixels apart, and truncation gives the columns 0, 43, 87, 131 and so on.
    std::vector<int> expected;
    for (int i = 0; i < 16; ++i)
        expected.push_back(static_cast<int>(static_cast<float>(i) * 700.0f / 16.0f));
    EXPECT_EQ(ColumnsOf(image, 38, 0xFFFFFFFFu), expected);
}

TEST_F(SyncedTimeRulerTest, SyncableRulerSwitchesBetweenSecondsAndBars)
{
    auto& ruler = Make<SyncableTimeRuler>(R"(length="16" resolution="4")", Param("Sync", "Sync"));
    EXPECT_FALSE(ruler.IsSynced());
    // Column 195 is the middle of the 390 pixels, where tick 8 of 16 falls when the ruler shows
    // bars. Row 38 is near the bottom, out of reach of the short ticks of the seconds display, so
    // this one pixel tells the two displays apart.
    juce::Image image = PaintOf(ruler, "syncable_ruler_seconds");
    EXPECT_EQ(image.getPixelAt(195, 38).getARGB(), 0xFF000000u) << "seconds: short ticks only";
    mModel.SetValue(mModel.FindId("Sync"), 1.0f, true);
    EXPECT_TRUE(ruler.IsSynced());
    image = PaintOf(ruler, "syncable_ruler_bars");
    EXPECT_EQ(image.getPixelAt(195, 38).getARGB(), 0xFFFFFFFFu) << "bars: a full-height line at tick 8";

    // Built over a switch already on, it shows bars from the start.
    auto& opened = Make<SyncableTimeRuler>(R"(length="16" resolution="4")", Param("Sync", "Sync"));
    // The model still holds the 1 written above, and no change is sent after this build, so the
    // ruler has to read the switch while it is being made.
    EXPECT_TRUE(opened.IsSynced());
    EXPECT_EQ(PaintOf(opened, "syncable_ruler_opened").getPixelAt(195, 38).getARGB(), 0xFFFFFFFFu);
}

TEST_F(SyncedTimeRulerTest, NarrowRulersLabelOnlyEveryFourthBar)
{
    // The first ruler has 4 bars on 390 pixels, about 97 each, and labels them all. The second has
    // 40 bars of 9.75 pixels, too narrow for a label each, so no level is marked for labels and
    // the wider spacing of every fourth bar takes over.
    auto& wide = Make<SyncedTimeRuler>(R"(length="64" resolution="16")");
    EXPECT_EQ(wide.GetLabelLevels()[0], true);
    auto& narrow = Make<SyncedTimeRuler>(R"(length="640" resolution="16")");
    EXPECT_EQ(narrow.GetLabelLevels(), (std::array<bool, 5>{}));
    const juce::Image image = PaintOf(narrow, "synced_ruler_narrow");
    // Bar 1 at x 10 and bar 5 at 10 + 64 ticks; nothing at bar 2.
    const auto inked = [&](int inFrom, int inTo) {
        // Text is recognised by its antialiased edges, which are neither black nor full white.
        // Leaving out 255 keeps the white tick lines from being taken for a label, and rows 2 to
        // 17 are in the upper half, where labels are written.
        for (int x = inFrom; x < inTo; ++x)
            for (int y = 2; y < 18; ++y)
                if (image.getPixelAt(x, y).getRed() > 128 && image.getPixelAt(x, y).getRed() != 255)
                    return true;
        return false;
    };
    // A tick is about 0.61 pixels wide. Bar 5 starts at 10 + 39 = 49, so columns 50 to 57 are
    // searched; bar 2 starts at 19.75, so columns 20 to 24 are searched and must hold no text.
    const float perTick = 390.0f / 640.0f;
    EXPECT_TRUE(inked(11, 20)) << "label 1";
    EXPECT_TRUE(inked(static_cast<int>(10 + 64 * perTick) + 1, static_cast<int>(10 + 64 * perTick) + 9)) << "label 5";
    EXPECT_FALSE(inked(static_cast<int>(10 + 16 * perTick) + 1, static_cast<int>(10 + 16 * perTick) + 6)) << "no 2";
}

} // namespace
