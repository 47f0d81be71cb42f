// The curve handle shared by the ADSR and function editors and the randomness
// marker of the multi-point envelopes, driven directly: the bend law against
// the owner's point heights, the double-click reset, and the cones a marker
// paints (probed in its pixels).
#include "../smartcomponent/SmartComponentTestSupport.h"

#include "widgets/envelopes/BendableSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Vorlake::JuceVorlakeLib::Envelopes::BendableSegment;
using Vorlake::JuceVorlakeLib::Envelopes::RandomnessMarker;

// An owner whose points stand at given heights; it notes the calls a
// double-click makes, in order.
class PointsOwner : public BendableSegment::Owner
{
public:
    explicit PointsOwner(std::vector<int> inY) : mY(std::move(inY)) {}
    int GetPointY(int inPointIndex) override { return mY.at(static_cast<std::size_t>(inPointIndex)); }
    void SendCurve(int inSegment) override { mCalls.push_back("SendCurve " + std::to_string(inSegment)); }
    void CurveChanged(int inSegment) override { mCalls.push_back("CurveChanged " + std::to_string(inSegment)); }
    void PlaceSegment(int inSegment) override { mCalls.push_back("PlaceSegment " + std::to_string(inSegment)); }
    void SegmentDoubleClicked(int inSegment, bool inFlag) override
    {
        mCalls.push_back("SegmentDoubleClicked " + std::to_string(inSegment) + (inFlag ? " true" : " false"));
    }
    void SegmentDragged(BendableSegment&, int, juce::Point<int>, const juce::MouseEvent&) override {}

    std::vector<int> mY;
    std::vector<std::string> mCalls;
};

TEST(BendableSegment, DragFollowsTheSegmentsDirectionAndStopsAtTheLimit)
{
    struct Case
    {
        const char* mWhat;
        std::vector<int> mY; // y of point 0 (the segment's start) and point 1
        float mOffset;       // vertical offset from the press, pixels
        bool mFine;
        float mExpected;
    };
    const Case cases[] = {
        // Start lower on screen than the end: dragging up bends one way ...
        {"rising, 10 px up", {80, 20}, -10.0f, false, std::exp(-0.2f) - 1.0f},
        // ... and the same drag bends a falling segment the other way.
        {"falling, 10 px up", {20, 80}, -10.0f, false, std::exp(0.2f) - 1.0f},
        {"rising, 10 px up, fine", {80, 20}, -10.0f, true, std::exp(-0.02f) - 1.0f},
        {"rising, 500 px up", {80, 20}, -500.0f, false, -0.95f},
        {"falling, 500 px up", {20, 80}, -500.0f, false, 0.95f},
    };
    for (const Case& c : cases)
    {
        PointsOwner owner(c.mY);
        BendableSegment segment("Segment", &owner, 0);
        EXPECT_EQ(segment.getBounds(), juce::Rectangle<int>(0, 0, 26, 38));
        segment.DragCurve(c.mOffset, c.mFine);
        EXPECT_NEAR(segment.GetCurve(), c.mExpected, 1e-6f) << c.mWhat;
        EXPECT_FLOAT_EQ(segment.mLastDragOffset, c.mOffset) << c.mWhat;
        EXPECT_TRUE(owner.mCalls.empty()) << "a drag step writes nothing itself: " << c.mWhat;
    }

    // Each step bends by the movement since the previous step only: a second
    // step at the same offset changes nothing.
    PointsOwner owner({80, 20});
    BendableSegment segment("Segment", &owner, 0);
    segment.DragCurve(-10.0f, false);
    segment.DragCurve(-10.0f, false);
    EXPECT_NEAR(segment.GetCurve(), std::exp(-0.2f) - 1.0f, 1e-6f);
    // Past the limit with the sign of the value.
    segment.SetCurve(-3.0f);
    EXPECT_FLOAT_EQ(segment.GetCurve(), -0.95f);
    segment.SetCurve(3.0f);
    EXPECT_FLOAT_EQ(segment.GetCurve(), 0.95f);
}

TEST(BendableSegment, DoubleClickStraightensAndTellsTheOwnerInOrder)
{
    PointsOwner owner({0, 0, 0, 0, 0});
    BendableSegment segment("Segment", &owner, 3);
    segment.SetCurve(0.4f);
    for (int round = 0; round < 2; ++round) // the second time the curve is already 0
    {
        owner.mCalls.clear();
        segment.mouseDoubleClick(sctest::MouseAt(segment, 13, 19));
        EXPECT_EQ(segment.GetCurve(), 0.0f);
        EXPECT_EQ(owner.mCalls,
                  (std::vector<std::string>{"CurveChanged 3", "PlaceSegment 3", "SegmentDoubleClicked 3 true"}));
    }
}

TEST(BendableSegment, ArrowsOnlyOnHoverLeaveTheDotAlone)
{
    PointsOwner owner({0, 0});
    BendableSegment segment("Segment", &owner, 0);
    segment.mColour = juce::Colour(0xFF000080u);
    for (const bool onlyOnHover : {false, true})
    {
        segment.mArrowsOnlyOnHover = onlyOnHover;
        const juce::Image picture = sctest::Paint(segment, onlyOnHover ? "segment_dot_only" : "segment_dot_and_arrows");
        // The dot in the brightened colour (blue 128 -> 164, red and green 0 -> 72).
        const juce::Colour dot = picture.getPixelAt(13, 19);
        EXPECT_EQ(dot.getRed(), 72);
        EXPECT_EQ(dot.getBlue(), 164);
        // The lower arrow's middle: 7 px below the centre plus a third of its height.
        EXPECT_EQ(picture.getPixelAt(13, 28).getAlpha(), onlyOnHover ? 0 : 255) << onlyOnHover;
    }
}

int Alpha(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getAlpha();
}

TEST(RandomnessMarker, ConesReachTheRandomRangeAndLetClicksThrough)
{
    // 80 x 40 around (100, 50): random x 0.5 spans 40 px, a quarter of the width on each side.
    RandomnessMarker marker("RandMarker 0", 0, {100, 50});
    marker.setSize(80, 40);
    marker.setCentrePosition(100, 50);
    marker.mThickness = 12;
    marker.mRandomX = 0.5f;
    const juce::Image plain = sctest::Paint(marker, "randomness_marker_x");
    EXPECT_GT(Alpha(plain, 30, 20), 0) << "left cone";
    EXPECT_GT(Alpha(plain, 50, 20), 0) << "right cone";
    EXPECT_EQ(Alpha(plain, 15, 20), 0) << "beyond the range";
    EXPECT_EQ(Alpha(plain, 65, 20), 0) << "beyond the range";
    EXPECT_EQ(Alpha(plain, 40, 8), 0) << "no vertical cone without random y";
    EXPECT_EQ(Alpha(plain, 40, 32), 0) << "no vertical cone without random y";

    marker.mHighlighted = true;
    const juce::Image strong = sctest::Paint(marker, "randomness_marker_x_highlighted");
    EXPECT_GT(Alpha(strong, 30, 20), Alpha(plain, 30, 20));
    EXPECT_EQ(Alpha(strong, 15, 20), 0);

    // Random y too: the vertical cones come in.
    marker.mRandomY = 0.8f;
    const juce::Image both = sctest::Paint(marker, "randomness_marker_xy");
    EXPECT_GT(Alpha(both, 40, 10), 0);
    EXPECT_GT(Alpha(both, 40, 30), 0);

    // A disc as wide as both ranges leaves nothing to draw.
    marker.mThickness = 40;
    marker.mRandomY = 0.5f;
    const juce::Image none = sctest::Paint(marker, "randomness_marker_thick");
    for (int y = 0; y < none.getHeight(); ++y)
        for (int x = 0; x < none.getWidth(); ++x)
            ASSERT_EQ(Alpha(none, x, y), 0) << x << "," << y;

    bool self = true;
    bool children = true;
    marker.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
}

} // namespace
