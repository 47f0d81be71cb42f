// An action parameter's host change arriving at the controller both from the
// host and from the processor's recorded queue values: each change is
// handled once, whichever way comes first, with the processor's one value
// per block, and hosts that use only one way lose nothing.
#include "VST3/HostActionEchoes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vorlake::WrapperLib;

namespace
{
using Way = HostActionEchoes::Way;
constexpr Way C = Way::kController;
constexpr Way P = Way::kProcessor;
constexpr std::uint32_t kBrowse = 1919;
constexpr std::uint32_t kValidate = 1920;
constexpr float kUp = 0.5118f;
constexpr float kDown = 0.4961f;

struct Arrival
{
    Way mWay;
    std::uint32_t mId;
    float mValue;
    bool mHandled;
};

// Handles the arrivals as the controller does: an echo is dropped, anything
// else is handled and remembered. The result lists the handled ones.
std::vector<bool> Deliver(HostActionEchoes& ioEchoes, const std::vector<Arrival>& inArrivals)
{
    std::vector<bool> handled;
    for (const Arrival& arrival : inArrivals)
    {
        const bool echo = ioEchoes.TakeEcho(arrival.mWay, arrival.mId, arrival.mValue);
        if (!echo)
            ioEchoes.Remember(arrival.mWay, arrival.mId, arrival.mValue);
        handled.push_back(!echo);
    }
    return handled;
}
} // namespace

TEST(HostActionEchoes, EachHostChangeIsHandledOnce)
{
    const struct
    {
        const char* mName;
        std::vector<Arrival> mArrivals;
        std::size_t mPendingAfter;
    } cases[] = {
        {"controller first, one value per block",
         {{C, kValidate, 1, true}, {C, kValidate, 0, true}, {P, kValidate, 1, false}, {P, kValidate, 0, false}},
         0},
        // Press and release in one block: the processor keeps the release only.
        {"controller first, one block",
         {{C, kValidate, 1, true}, {C, kValidate, 0, true}, {P, kValidate, 0, false}},
         0},
        {"processor first", {{P, kBrowse, kUp, true}, {C, kBrowse, kUp, false}}, 0},
        // The same step twice: two changes, two echoes.
        {"repeated steps",
         {{C, kBrowse, kUp, true}, {P, kBrowse, kUp, false}, {C, kBrowse, kUp, true}, {P, kBrowse, kUp, false}},
         0},
        {"steps both ways interleaved",
         {{C, kBrowse, kUp, true},
          {C, kBrowse, kDown, true},
          {P, kBrowse, kUp, false},
          {C, kValidate, 1, true},
          {P, kBrowse, kDown, false},
          {P, kValidate, 1, false}},
         0},
        // A host that sends only in the processor's queue: every value acts.
        {"processor only", {{P, kBrowse, kUp, true}, {P, kBrowse, kUp, true}, {P, kBrowse, kDown, true}}, 3},
        {"controller only", {{C, kValidate, 1, true}, {C, kValidate, 0, true}, {C, kValidate, 1, true}}, 3},
        // Another parameter's value, or another value, is no echo.
        {"other parameter", {{C, kBrowse, 1, true}, {P, kValidate, 1, true}}, 2},
        {"other value", {{C, kBrowse, kUp, true}, {P, kBrowse, kDown, true}}, 2},
    };
    for (const auto& c : cases)
    {
        HostActionEchoes echoes;
        std::vector<bool> expected;
        for (const Arrival& arrival : c.mArrivals)
            expected.push_back(arrival.mHandled);
        EXPECT_EQ(Deliver(echoes, c.mArrivals), expected) << c.mName;
        EXPECT_EQ(echoes.GetPendingCount(), c.mPendingAfter) << c.mName;
    }
}

TEST(HostActionEchoes, ArrivalsNeverMatchedAgeOut)
{
    // A host that calls the controller only: its arrivals are kept up to the
    // capacity, the oldest forgotten first, so a late processor value that
    // only the forgotten one matched is handled.
    HostActionEchoes echoes;
    echoes.Remember(C, kValidate, 0.25f);
    for (std::size_t i = 0; i < HostActionEchoes::kCapacity; ++i)
        echoes.Remember(C, kBrowse, kUp);
    EXPECT_EQ(echoes.GetPendingCount(), HostActionEchoes::kCapacity);
    EXPECT_FALSE(echoes.TakeEcho(P, kValidate, 0.25f));
    EXPECT_TRUE(echoes.TakeEcho(P, kBrowse, kUp));
    // The match is the oldest arrival of that value: one step is settled.
    EXPECT_EQ(echoes.GetPendingCount(), HostActionEchoes::kCapacity - 1);
    echoes.Clear();
    EXPECT_EQ(echoes.GetPendingCount(), 0u);
}
