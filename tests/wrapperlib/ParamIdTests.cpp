// Parameter ids and edit sources as named types: the id layout the host and
// the presets rely on (slot * 1000000 + index, bit 31 for internal), and the
// source ranges of the edit pipeline, checked against the plain numbers they
// replaced.
#include "Params/EditSource.h"
#include "Params/ParamId.h"

#include <gtest/gtest.h>

using namespace Vorlake::WrapperLib;

TEST(ParamId, ComposesAndReadsBackTheStoredLayout)
{
    const struct
    {
        std::uint32_t mSlot;
        std::uint32_t mIndex;
        bool mInternal;
        std::uint32_t mRaw;
    } cases[] = {
        {0, 0, false, 0},          {0, 17, false, 17},
        {1, 0, false, 1000000},    {2, 999999, false, 2999999},
        {0, 5, true, 0x80000005u}, {2, 42, true, 0x80000000u + 2000042u},
    };
    for (const auto& c : cases)
    {
        const ParamId id = ParamId::Compose(c.mSlot, c.mIndex, c.mInternal);
        EXPECT_EQ(id.Raw(), c.mRaw) << c.mSlot << "/" << c.mIndex;
        const ParamId read(c.mRaw);
        EXPECT_EQ(read.Slot(), c.mSlot) << c.mRaw;
        EXPECT_EQ(read.Index(), c.mIndex) << c.mRaw;
        EXPECT_EQ(read.IsInternal(), c.mInternal) << c.mRaw;
        EXPECT_EQ(GetSlotOfParamId(c.mRaw), c.mSlot) << c.mRaw;
        // The descriptor key keeps the flag and drops the slot; composing it
        // back into the same slot gives the same id.
        EXPECT_EQ(read.FlaggedIndex(), c.mIndex | (c.mInternal ? kInternalParamFlag : 0u)) << c.mRaw;
        EXPECT_EQ(ParamId::FromFlaggedIndex(c.mSlot, read.FlaggedIndex()), read) << c.mRaw;
    }
    EXPECT_EQ(ParamId(0x80000000u + 1000007u).InSlot(2).Raw(), 0x80000000u + 2000007u);
    EXPECT_EQ(ParamId(7).InSlot(1).Raw(), 1000007u);
}

TEST(EditSource, RangesKeepTheRulesOfTheEditPipeline)
{
    // Per source: quiet (no modified mark, no undo, no mappings), set without
    // listeners, the user's hands, forwarded to the engine, the host's own.
    const struct
    {
        std::uint32_t mSource;
        bool mQuiet;
        bool mNoListeners;
        bool mUserInterface;
        bool mForwarded;
        bool mHost;
    } cases[] = {
        {kSourceHost, false, false, false, false, true},
        {kSourceStateApplying, true, true, false, false, true},
        {kSourceInternal, false, false, false, true, false},
        {kSourceEngine, false, false, false, false, false},
        {kSourcePresetApplying, true, true, false, false, false},
        {kSourceMidiController, false, false, false, false, false},
        {kSourceTakeoverPreview, false, false, false, false, false},
        {7, false, false, false, false, false},
        {kSourcePresetLoading, true, false, false, false, false},
        {kSourceMappedEdit, false, false, false, true, false},
        {kSourceGesture, false, false, false, true, false},
        {kSourceEditor, false, false, true, true, false},
        {kSourceNrpn, false, false, true, true, false},
        {kFirstBehaviourSource, false, false, true, true, false},
        {kFirstBehaviourSource + 40, false, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsQuietSource(c.mSource), c.mQuiet) << c.mSource;
        EXPECT_EQ(SetsWithoutListeners(c.mSource), c.mNoListeners) << c.mSource;
        EXPECT_EQ(IsUserInterfaceSource(c.mSource), c.mUserInterface) << c.mSource;
        EXPECT_EQ(IsForwardedSource(c.mSource), c.mForwarded) << c.mSource;
        EXPECT_EQ(IsHostSource(c.mSource), c.mHost) << c.mSource;
    }
}
