/*
 * Checks a value that holds either a float or a block of bytes, and a notifier that passes
 * parameter changes to registered listeners. The value tests follow where the bytes live as the
 * length changes, who owns a heap buffer after a copy or move, and what reading the wrong kind
 * gives. The notifier tests use a listener that records its calls, and look at both sides of a
 * registration: the notifier's active and pending maps per slot, and the listener's own
 * mRegistrations. The two sides have to agree after a removal, a clear, or the end of either
 * object.
 */
#include "Params/BaseParameter.h"

#include "ParamsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace Vorlake::WrapperLib;

namespace
{

// The bytes count up from inFirst and wrap past 255, so a copy that is shifted or cut short
// differs from the expected block: Bytes(50) runs from 1 to 50.
std::vector<std::uint8_t> Bytes(std::size_t inCount, std::uint8_t inFirst = 1)
{
    std::vector<std::uint8_t> bytes(inCount);
    for (std::size_t i = 0; i < inCount; ++i)
        bytes[i] = static_cast<std::uint8_t>(inFirst + i);
    return bytes;
}

// The sizes are compared first, so memcmp never reads past the shorter block, and it is skipped
// for an empty block, whose pointers may be null.
bool HoldsBytes(const ParamValue& inValue, const std::vector<std::uint8_t>& inBytes)
{
    std::size_t size = 0;
    const std::uint8_t* data = inValue.GetData(size);
    return size == inBytes.size() && (size == 0 || std::memcmp(data, inBytes.data(), size) == 0);
}

TEST(ParamValue, StoresInlineOrOnTheHeapByLength)
{
    ParamValue v;
    EXPECT_TRUE(v.IsFloat());
    EXPECT_EQ(v.GetSize(), 4u);
    EXPECT_EQ(v.GetFloat(), 0.f);

    struct Step
    {
        std::size_t length;
        ParamValue::Kind kind;
        std::size_t capacity;
    };
    // A heap buffer is kept while it is at least the length and at most twice it.
    const Step steps[] = {
        {16, ParamValue::kInlineData, 0},  {17, ParamValue::kHeapData, 17},  {10, ParamValue::kInlineData, 0},
        {100, ParamValue::kHeapData, 100}, {60, ParamValue::kHeapData, 100}, {40, ParamValue::kHeapData, 40},
        {120, ParamValue::kHeapData, 120}, {0, ParamValue::kInlineData, 0},
    };
    // One value goes through the steps in order, so each capacity depends on the step before.
    // After 100 bytes, 60 keeps the buffer because 100 is not above 120; 40 then replaces it
    // because 100 is above 80; 120 no longer fits in 40. Lengths up to 16 go inline and report
    // capacity 0.
    for (const Step& step : steps)
    {
        // The first byte is the length itself, so each step writes different content and bytes
        // left over in a kept buffer would show.
        const auto bytes = Bytes(step.length, static_cast<std::uint8_t>(step.length));
        v.SetData(bytes.data(), bytes.size());
        EXPECT_EQ(v.GetKind(), step.kind) << step.length;
        EXPECT_EQ(v.GetCapacity(), step.capacity) << step.length;
        EXPECT_TRUE(HoldsBytes(v, bytes)) << step.length;
    }

    // A null source with a length gives that many zero bytes, both inline (8) and on the heap
    // (40).
    v.SetData(nullptr, 8);
    EXPECT_TRUE(HoldsBytes(v, std::vector<std::uint8_t>(8, 0)));
    v.SetData(nullptr, 40);
    EXPECT_TRUE(HoldsBytes(v, std::vector<std::uint8_t>(40, 0)));
    v = 0.25f;
    EXPECT_TRUE(v.IsFloat());
    EXPECT_EQ(v.GetFloat(), 0.25f);
    EXPECT_EQ(v.GetSize(), 4u);
}

TEST(ParamValue, StoresItsOwnBytesAgain)
{
    ParamValue v;
    const auto bytes = Bytes(50);
    v.SetData(bytes.data(), bytes.size());
    // The 50-byte buffer is kept for 30 bytes (50 is at most 60), so source and destination
    // overlap and the copy has to cope with that.
    v.SetData(v.GetData() + 10, 30); // shrink from its own buffer (kept)
    EXPECT_TRUE(HoldsBytes(v, std::vector<std::uint8_t>(bytes.begin() + 10, bytes.begin() + 40)));
    // Here the heap buffer is given up while it is still the source, so its bytes have to be taken
    // before it is released.
    v.SetData(v.GetData(), 12); // to inline from its own heap buffer
    EXPECT_TRUE(HoldsBytes(v, std::vector<std::uint8_t>(bytes.begin() + 10, bytes.begin() + 22)));
    v = v;
    EXPECT_TRUE(HoldsBytes(v, std::vector<std::uint8_t>(bytes.begin() + 10, bytes.begin() + 22)));
}

TEST(ParamValue, CopiesMovesAndComparesByContent)
{
    const auto bytes = Bytes(40);
    ParamValue heap;
    heap.SetData(bytes.data(), bytes.size());
    // The address is remembered to tell a buffer that was handed over from one that was copied,
    // which equal contents alone would not show.
    const std::uint8_t* buffer = heap.GetData();

    ParamValue copy(heap);
    EXPECT_NE(copy.GetData(), buffer);
    EXPECT_EQ(copy, heap);

    ParamValue moved(std::move(heap));
    EXPECT_EQ(moved.GetData(), buffer); // the buffer changes owner
    // A moved-from value is a plain float 0 again and no longer refers to the buffer, so the two
    // objects cannot both free it.
    EXPECT_TRUE(heap.IsFloat());
    EXPECT_EQ(heap.GetSize(), 4u);
    EXPECT_EQ(heap.GetFloat(), 0.f);

    ParamValue assigned(1.f);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.GetData(), buffer);
    ParamValue& self = assigned;
    // A move onto itself has to keep the buffer; releasing the old content first would destroy the
    // very bytes being moved.
    assigned = std::move(self);
    EXPECT_EQ(assigned.GetData(), buffer);

    // An inline and a heap block with the same bytes are equal; a float never equals a block.
    ParamValue small;
    small.SetData(bytes.data(), 16);
    ParamValue big;
    big.SetData(bytes.data(), 40);
    big.SetData(bytes.data(), 16);
    EXPECT_EQ(small, big);
    ParamValue floatValue(0.5f);
    ParamValue sameBits;
    const float half = 0.5f;
    // The block has the same four bytes as the float 0.5, so only the kind can tell the two apart.
    sameBits.SetData(&half, 4);
    EXPECT_NE(floatValue, sameBits);
    EXPECT_EQ(floatValue, ParamValue(0.5f));
    EXPECT_NE(floatValue, ParamValue(0.25f));
}

TEST(ParamValue, GetFloatOnABlockLogsAndGivesZero)
{
    paramstest::LogLines log;
    ParamValue v;
    v.SetData(nullptr, 3);
    EXPECT_EQ(v.GetFloat(), 0.f);
    EXPECT_EQ(v.GetFloat(), 0.f);
    // Each wrong read logs, not just the first.
    EXPECT_EQ(log.Count("GetFloat called on a ParamValue containing data."), 2u);
}

// A listener that records its calls and can run an action inside one.
class RecordingListener : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t inId, const ParamValue* inValue, std::uint32_t inOrigin) override
    {
        // The call is recorded before the action runs, so it counts even if the action unregisters
        // this listener. A null value is recorded as -1.
        mCalls.push_back({inId, inValue != nullptr ? inValue->GetFloat() : -1.f, inOrigin});
        if (mAction)
            mAction();
    }
    struct Call
    {
        std::uint32_t id;
        float value;
        std::uint32_t origin;
    };
    std::vector<Call> mCalls;
    std::function<void()> mAction;
};

TEST(ParameterNotifier, RegistersOnceAndNotifiesTheSlotOfTheId)
{
    ParameterNotifier notifier;
    RecordingListener a;
    RecordingListener b;
    const std::uint32_t slot1Id = 1000000 + 5;
    // The top bit marks an internal id and is left out when the slot is worked out: 2000007
    // without it, so slot 2.
    const std::uint32_t internalId = 0x80000000u | (2000000 + 7);
    notifier.AddListener(5, &a, false);
    notifier.AddListener(5, &a, false); // twice: one registration
    notifier.AddListener(slot1Id, &b, false);
    notifier.AddListener(internalId, &b, false);
    ASSERT_EQ(notifier.GetActiveMap(0).at(5).size(), 1u);
    // Within a slot's map the key is the whole id, slot and flag included: 1000005 here, not 5.
    EXPECT_EQ(notifier.GetActiveMap(1).count(slot1Id), 1u);
    EXPECT_EQ(notifier.GetActiveMap(2).count(internalId), 1u);

    const ParamValue value(0.75f);
    notifier.NotifyListeners(5, &value, 9);
    notifier.NotifyListeners(slot1Id, &value, 3);
    notifier.NotifyListeners(internalId, &value, 4);
    notifier.NotifyListeners(6, &value, 3); // nobody listens
    ASSERT_EQ(a.mCalls.size(), 1u);
    EXPECT_EQ(a.mCalls[0].value, 0.75f);
    EXPECT_EQ(a.mCalls[0].origin, 9u);
    ASSERT_EQ(b.mCalls.size(), 2u);

    notifier.RemoveListener(5, &a); // one removal unregisters
    notifier.NotifyListeners(5, &value, 9);
    EXPECT_EQ(a.mCalls.size(), 1u);
    EXPECT_TRUE(a.mRegistrations.empty());
    // Removing the last listener also removes the id's entry, so no empty list stays behind.
    EXPECT_EQ(notifier.GetActiveMap(0).count(5), 0u);
}

TEST(ParameterNotifier, IgnoresIdsOutsideItsSlots)
{
    paramstest::LogLines log;
    ParameterNotifier notifier;
    RecordingListener listener;
    const std::uint32_t slot3Id = 3000000 + 1;
    // Without the top bit this is 2147483647, which gives slot 2147, far beyond the last slot, 2.
    const std::uint32_t hugeInternal = 0xFFFFFFFFu;
    notifier.AddListener(slot3Id, &listener, false);
    notifier.AddListener(hugeInternal, &listener, true);
    EXPECT_TRUE(listener.mRegistrations.empty());
    const ParamValue value(1.f);
    notifier.NotifyListeners(slot3Id, &value, 2);
    notifier.RemoveListener(slot3Id, &listener);
    EXPECT_TRUE(listener.mCalls.empty());
    // Two additions, one notification and one removal: each refused call logs once.
    EXPECT_EQ(log.Count("outside the 3 slots"), 4u);
}

TEST(ParameterNotifier, PendingListenersJoinWhenMerged)
{
    ParameterNotifier notifier;
    RecordingListener active;
    RecordingListener pending;
    notifier.AddListener(1000003, &active, false);
    notifier.AddListener(1000003, &pending, true);
    const ParamValue value(0.5f);
    notifier.NotifyListeners(1000003, &value, 2);
    EXPECT_EQ(active.mCalls.size(), 1u);
    EXPECT_TRUE(pending.mCalls.empty());
    // The argument is the slot, so only ids of slot 1 join here, 1000003 among them.
    notifier.MergePendingListeners(1);
    EXPECT_TRUE(notifier.GetPendingMap(1).empty());
    notifier.NotifyListeners(1000003, &value, 2);
    EXPECT_EQ(active.mCalls.size(), 2u);
    EXPECT_EQ(pending.mCalls.size(), 1u);
    // Removal finds a listener in the pending map too.
    RecordingListener late;
    notifier.AddListener(1000004, &late, true);
    notifier.RemoveListener(1000004, &late);
    EXPECT_TRUE(notifier.GetPendingMap(1).empty());
}

TEST(ParameterNotifier, ListenersMayUnregisterDuringANotification)
{
    ParameterNotifier notifier;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (int i = 0; i < 5; ++i)
        listeners.push_back(std::make_unique<RecordingListener>());
    for (auto& listener : listeners)
        notifier.AddListener(42, listener.get(), false);
    // Every listener removes itself and the next one.
    for (std::size_t i = 0; i < listeners.size(); ++i)
    {
        RecordingListener* self = listeners[i].get();
        RecordingListener* next = listeners[(i + 1) % listeners.size()].get();
        // The first listener removes itself and the second, yet the second is still called, so a
        // removal must not shorten the round under way. The second then finds itself gone and
        // removes the third, and so on. The checks on mRegistrations avoid removing a listener
        // twice.
        self->mAction = [&notifier, self, next] {
            if (self->mRegistrations.count(42) != 0)
                notifier.RemoveListener(42, self);
            if (next->mRegistrations.count(42) != 0)
                notifier.RemoveListener(42, next);
        };
    }
    const ParamValue value(0.1f);
    notifier.NotifyListeners(42, &value, 2);
    for (auto& listener : listeners)
        EXPECT_EQ(listener->mCalls.size(), 1u);
    EXPECT_EQ(notifier.GetActiveMap(0).count(42), 0u);
}

TEST(ParameterNotifier, DestroyedListenersLeaveNoEntryAndClearedNotifiersAreForgotten)
{
    paramstest::LogLines log;
    auto notifier = std::make_unique<ParameterNotifier>();
    {
        RecordingListener shortLived;
        notifier->AddListener(7, &shortLived, false);
        notifier->AddListener(1000007, &shortLived, true);
    }
    // The listener's destruction took it out of both maps, active and pending; otherwise a later
    // notification would call a dead object.
    EXPECT_TRUE(notifier->GetActiveMap(0).empty());
    EXPECT_TRUE(notifier->GetPendingMap(1).empty());

    RecordingListener survivor;
    notifier->AddListener(8, &survivor, false);
    // Clearing empties the listener's side too and makes the notifier ignore removals, so late
    // ones pass silently. Once that is switched off below, the same removal is reported as not
    // found.
    notifier->ClearAll();
    EXPECT_TRUE(survivor.mRegistrations.empty());
    EXPECT_TRUE(notifier->GetIgnoreRemovals());
    notifier->RemoveListener(8, &survivor); // ignored: no log
    EXPECT_EQ(log.Count("could not find listener"), 0u);

    notifier->SetIgnoreRemovals(false);
    notifier->RemoveListener(8, &survivor);
    EXPECT_EQ(log.Count("Param 8:could not find listener to remove "), 1u);

    // A listener that outlives its notifier does not reach back into it.
    RecordingListener outlives;
    notifier->AddListener(9, &outlives, false);
    // Declared after the notifier, the listener would be destroyed first at the end of the scope;
    // the explicit reset ends the notifier while the listener still exists.
    notifier.reset();
    EXPECT_TRUE(outlives.mRegistrations.empty());
}

} // namespace
