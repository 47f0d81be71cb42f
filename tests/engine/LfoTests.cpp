// SPDX-License-Identifier: GPL-3.0-or-later
// The voice engine's LFO: rates, waves, delay and sample-and-hold.
#include "engine/VoiceEngine.h"

#include <gtest/gtest.h>

using Oskelund::KyvSynth::Lfo;

TEST(Lfo, RateStepsAndWaves)
{
    Lfo l;
    l.SetRateStep(0);
    EXPECT_EQ(l.mRateIncrement, 11);
    l.SetRateStep(99);
    const int b = (165 * 99) >> 6;
    EXPECT_EQ(l.mRateIncrement, b * (((b - 160) >> 2) + 11));
    // Triangle: -128 at phase 0, +127 at the middle (synchronised phase values).
    l.mSync = 1;
    l.mWave = 0;
    l.Step(0);
    EXPECT_EQ(l.Signed(), -128);
    l.Step(0x7FFF);
    EXPECT_EQ(l.Signed(), 127);
    l.mWave = 3;
    l.Step(0x1000);
    EXPECT_EQ(l.Signed(), 127);
    l.Step(static_cast<int16_t>(0x9000));
    EXPECT_EQ(l.Signed(), -128);
    l.mWave = 4;
    l.Step(0x4000);
    EXPECT_EQ(l.mOutput, 127);
    l.Step(static_cast<int16_t>(0xC000));
    EXPECT_EQ(l.mOutput, 128);
}

TEST(Lfo, SampleAndHoldSequence)
{
    Lfo l;
    l.mSync = 1;
    l.mWave = 5;
    int expected = 0;
    for (int i = 0; i < 5; ++i)
    {
        l.mWrap = 1; // a synchronised wrap is the event
        l.Step(0);
        expected = (17 - 77 * expected) & 0xFF;
        EXPECT_EQ(l.mOutput, expected) << i;
    }
    EXPECT_EQ((17 - 77 * 17) & 0xFF, 244);
    l.Step(0); // no event: the output stays
    EXPECT_EQ(l.mOutput, expected);
}

TEST(Lfo, DelayLevelRises)
{
    // A larger "Delay" choice means a longer delay before full depth.
    Lfo l;
    l.SetDelayStep(1);
    EXPECT_TRUE(l.mDelayOn);
    int ticks = 0;
    while (l.mDelayLevel < 255 && ticks < 100000)
    {
        l.Step(0);
        ++ticks;
    }
    EXPECT_EQ(l.mDelayLevel, 255);
    Lfo slow;
    slow.SetDelayStep(99);
    int slowTicks = 0;
    while (slow.mDelayLevel < 255 && slowTicks < 1000000)
    {
        slow.Step(0);
        ++slowTicks;
    }
    EXPECT_GT(slowTicks, ticks);
    Lfo off;
    off.SetDelayStep(0);
    EXPECT_FALSE(off.mDelayOn);
}
