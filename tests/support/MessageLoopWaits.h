// Waits of GUI tests on the JUCE message loop that end on a state, not on a
// length of time: the loop runs until what the test waits for holds.
#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>

namespace testsupport
{

// Runs the message loop until inDone holds; false when it still does not
// after ten seconds (a state that never comes fails the test, it does not hang it).
inline bool PumpUntil(const std::function<bool()>& inDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!inDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    return true;
}

// Runs the message loop until every message posted before this call has run,
// and what those post in turn (a deferred refresh that posts another): each
// round posts a marker behind them and waits for it.
inline void PumpPosted(int inRounds = 3)
{
    for (int round = 0; round < inRounds; ++round)
    {
        auto ran = std::make_shared<bool>(false);
        juce::MessageManager::callAsync([ran] { *ran = true; });
        ASSERT_TRUE(PumpUntil([&ran] { return *ran; })) << "the posted messages did not run";
    }
}

} // namespace testsupport
