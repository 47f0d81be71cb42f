// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard level scaling (break-point and drawn curves) and the operator filter.
#include "VoiceFixture.h"

#include <cstring>

using namespace kyvtest;

namespace
{

void SetDrawnCurve(kyvProcessor& p, int op, uint32_t n, const float* x, const float* y, const float* c)
{
    uint8_t block[384] = {};
    std::memcpy(block, &n, 4);
    if (n > 0)
    {
        std::memcpy(block + 4, x, 4 * n);
        std::memcpy(block + 132, y, 4 * n);
    }
    if (n > 1)
        std::memcpy(block + 260, c, 4 * (n - 1));
    int size = 384;
    ASSERT_TRUE(p.SetData(P::kOpLevelScaleData + op, block, &size));
}

} // namespace

TEST(LevelScaling, BreakPointSidesAndDepth)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpLevelScaleBreakPt), 0.0f);
    Set(*p, P::OpIndex(0, P::kOpLevelScaleDepthL), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpLevelScaleCurveL), ChoiceValue(0, 4)); // linear, lowers the level
    Set(*p, P::OpIndex(0, P::kOpLevelScaleDepthR), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpLevelScaleCurveR), ChoiceValue(3, 4)); // linear, raises the level
    const int8_t* t = p->Voices().Operator(0).lsTable[0];
    // Break point 0: keys 0-14 on the left at distances 5..1, key 15 on at distance 0.
    const int lin[6] = {0, 8, 16, 24, 32, 40};
    for (int key = 0; key < 15; ++key)
        EXPECT_EQ(t[key], (255 * lin[5 - key / 3]) >> 8) << key;
    EXPECT_EQ(t[15], 0);
    EXPECT_EQ(t[18], -((255 * 8) >> 8));
    // Depth 99, linear curve at distance 35 and beyond: 255 x 255 -> 127.
    EXPECT_EQ(t[127], -127);
}

TEST(LevelScaling, ExponentialCurvesAndOutputLevel)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpLevelScaleBreakPt), ChoiceValue(39, 100)); // break at key position 19-20
    Set(*p, P::OpIndex(0, P::kOpLevelScaleDepthR), ChoiceValue(50, 100));
    Set(*p, P::OpIndex(0, P::kOpLevelScaleCurveR), ChoiceValue(1, 4));
    const int a = p->Voices().NoteOn(40, 100);
    ASSERT_GE(a, 0);
    const int low = p->Voices().VoiceAt(a).op[0].levelTarget;
    const int b = p->Voices().NoteOn(100, 100);
    ASSERT_GE(b, 0);
    const int high = p->Voices().VoiceAt(b).op[0].levelTarget;
    EXPECT_GT(high, low) << "the right-hand exponential curve attenuates high keys";
    // Changing the depth re-applies to the sounding voices at once.
    Set(*p, P::OpIndex(0, P::kOpLevelScaleDepthR), 0.0f);
    EXPECT_EQ(p->Voices().VoiceAt(b).op[0].levelTarget, 240);
}

TEST(LevelScaling, DrawnCurve)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpLevelScaleMode), 1.0f);
    {
        const float x[2] = {0.0f, 1.0f}, y[2] = {0.5f, 0.5f}, c[1] = {0.0f};
        SetDrawnCurve(*p, 0, 2, x, y, c);
        for (int e = 0; e < 128; ++e)
            ASSERT_EQ(p->Voices().Operator(0).lsTable[1][e], 0) << e;
    }
    {
        // From 0.5 (no change) rising linearly to 1.0 (full attenuation) over the keyboard.
        const float x[2] = {0.0f, 1.0f}, y[2] = {0.5f, 1.0f}, c[1] = {0.0f};
        SetDrawnCurve(*p, 0, 2, x, y, c);
        const int8_t* t = p->Voices().Operator(0).lsTable[1];
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[64], static_cast<int>(64 / 127.0 * 127.5 + 0.5));
        EXPECT_EQ(t[127], 127);
        for (int e = 1; e < 128; ++e)
            EXPECT_GE(t[e], t[e - 1]);
    }
    {
        // A flat start up to the first point, and the last entry repeated after the last point.
        const float x[2] = {0.25f, 0.5f}, y[2] = {0.0f, 0.5f}, c[1] = {3.0f};
        SetDrawnCurve(*p, 0, 2, x, y, c);
        const int8_t* t = p->Voices().Operator(0).lsTable[1];
        EXPECT_EQ(t[10], -127);
        EXPECT_LT(t[63], 0);
        EXPECT_EQ(t[100], t[63]) << "after the last point the last entry repeats";
        EXPECT_LT(t[40], t[60]);
    }
    {
        SetDrawnCurve(*p, 0, 0, nullptr, nullptr, nullptr);
        for (int e = 0; e < 128; ++e)
            ASSERT_EQ(p->Voices().Operator(0).lsTable[1][e], 0);
    }
    // The drawn curve changes a sounding voice's level in drawn mode.
    ASSERT_EQ(p->Voices().NoteOn(100, 100), 0);
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 240);
    const float x[2] = {0.0f, 1.0f}, y[2] = {0.7f, 0.7f}, c[1] = {0.0f};
    SetDrawnCurve(*p, 0, 2, x, y, c);
    EXPECT_EQ(p->Voices().VoiceAt(0).op[0].levelTarget, 16 * (15 + 2 * 51));
}

TEST(OperatorFilter, SettingsAndEffect)
{
    auto p = MakeSineProcessor();
    Set(*p, P::OpIndex(0, P::kOpFilterMode), 1.0f);
    EXPECT_EQ(p->Voices().Operator(0).filterMode & 3, 3) << "high-pass";
    Set(*p, P::OpIndex(0, P::kOpFilterMode), 0.0f);
    EXPECT_EQ(p->Voices().Operator(0).filterMode & 3, 1) << "low-pass";
    ASSERT_EQ(p->Voices().NoteOn(81, 100), 0);
    const float open = Peak(RenderInternal(*p, 4000), 2000);
    Set(*p, P::OpIndex(0, P::kOpFilter), 1.0f);
    Set(*p, P::OpIndex(0, P::kOpFilterFreq), 0.1f); // about 20 Hz
    Set(*p, P::OpIndex(0, P::kOpFilterQ), 0.0f);
    const float closed = Peak(RenderInternal(*p, 4000), 2000);
    EXPECT_LT(closed, open * 0.1f);
    // Frequencies above 0.49 of the internal rate all give the same coefficients
    // (keyboard follow on a high key pushes both past it).
    Set(*p, P::OpIndex(0, P::kOpFilterKbdFollow), 1.0f);
    p->Voices().NoteOff(81);
    ASSERT_EQ(p->Voices().NoteOn(127, 100), 1);
    Set(*p, P::OpIndex(0, P::kOpFilterFreq), 0.99f);
    const double g1 = p->Voices().VoiceAt(1).op[0].g;
    Set(*p, P::OpIndex(0, P::kOpFilterFreq), 1.0f);
    EXPECT_EQ(p->Voices().VoiceAt(1).op[0].g, g1);
}
