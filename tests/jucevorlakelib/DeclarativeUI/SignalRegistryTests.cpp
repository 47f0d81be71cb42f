// The signal and slot registries: first registration wins, lazy creation runs
// once, and the lookups' failures are reported without touching the caller's
// entry.
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "UiLogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
using uitest::LogCapture;

// An owner that creates "Changed" (void(int)) and the slot "Reset" on first
// request, counts how often it is asked, and can lie about one name.
class LazyOwner : public Signals, public Slots
{
public:
    // Both counters go up only inside the creation hooks, so a lookup answered from the registry
    // leaves them unchanged. The tests use them to tell a table hit from a creation.
    int mSignalRequests = 0;
    int mSlotRequests = 0;
    int mResets = 0;
    // Null until "Changed" is first requested. The registry is given only the raw pointer, so this
    // member is what keeps the signal alive.
    std::unique_ptr<SignalOf<void(int)>> mChanged;

protected:
    // Returning true claims that the name is now registered. "Liar" makes that claim without
    // registering anything, which drives the lookup into its error branch; any other unknown name
    // returns false and ends in the plain warning.
    bool RegisterSignalImpl(const std::string& inName) override
    {
        ++mSignalRequests;
        if (inName == "Changed")
        {
            mChanged = std::make_unique<SignalOf<void(int)>>();
            RegisterSignal<void(int)>(inName, mChanged.get());
            return true;
        }
        return inName == "Liar";
    }
    bool RegisterSlotImpl(const std::string& inName) override
    {
        ++mSlotRequests;
        if (inName == "Reset")
        {
            // The lambda captures this, so every copy of the function handed out by a lookup
            // counts on this owner and must not be called after the owner is gone.
            RegisterSlot<void()>(inName, [this] { ++mResets; });
            return true;
        }
        return inName == "Liar";
    }
};

TEST(SignalRegistry, SecondRegistrationKeepsTheFirstAndWarnsOnce)
{
    LogCapture log;
    Signals signals;
    SignalOf<void(int)> first;
    SignalOf<void(double)> second;
    signals.RegisterSignal<void(int)>("Moved", &first);
    // The second signal has another type on purpose: a replaced entry would show up in the
    // signature as well as in the pointer.
    signals.RegisterSignal<void(double)>("Moved", &second);

    RegistryEntry entry;
    ASSERT_TRUE(signals.GetSignal("Moved", entry));
    EXPECT_EQ(entry.mName, "Moved");
    EXPECT_EQ(entry.mSignature, e_void_int);
    EXPECT_EQ(boost::any_cast<SignalOf<void(int)>*>(entry.mValue), &first);

    Slots slots;
    int calls = 0;
    slots.RegisterSlot<void(int)>("Set", [&](int inValue) { calls += inValue; });
    // Had this one won, calls would end at -1000; with the first kept, calling with 5 gives 0 + 5
    // = 5.
    slots.RegisterSlot<void(int)>("Set", [&](int) { calls = -1000; });
    ASSERT_TRUE(slots.GetSlot("Set", entry));
    boost::any_cast<SlotFunction<void(int)>&>(entry.mValue)(5);
    EXPECT_EQ(calls, 5);

    const auto lines = log.TakeLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].mCategory, "internal");
    EXPECT_EQ(lines[0].mLevel, "warning");
    EXPECT_EQ(lines[0].mText, "[RegisterSignal] signal is registered for the second time : Moved");
    EXPECT_EQ(lines[1].mText, "[RegisterSlot] slot is registered for the second time : Set");
}

TEST(SignalRegistry, LazyCreationRunsOnceAndCopiesOutTheEntry)
{
    LogCapture log;
    LazyOwner owner;
    RegistryEntry first;
    RegistryEntry again;
    ASSERT_TRUE(owner.GetSignal("Changed", first));
    // A second run of the hook would replace mChanged and destroy the signal that the first entry
    // points to, so the request count must stay at 1.
    ASSERT_TRUE(owner.GetSignal("Changed", again));
    EXPECT_EQ(owner.mSignalRequests, 1);
    EXPECT_EQ(boost::any_cast<SignalOf<void(int)>*>(again.mValue), owner.mChanged.get());

    RegistryEntry slot;
    ASSERT_TRUE(owner.GetSlot("Reset", slot));
    ASSERT_TRUE(owner.GetSlot("Reset", slot));
    EXPECT_EQ(owner.mSlotRequests, 1);
    // The entry holds its own copy of the function, still bound to the owner.
    boost::any_cast<SlotFunction<void()>&>(slot.mValue)();
    EXPECT_EQ(owner.mResets, 1);
    EXPECT_TRUE(log.Take().empty());
}

TEST(SignalRegistry, FailedLookupsLogAndLeaveTheEntryAlone)
{
    LogCapture log;
    LazyOwner owner;
    // Recognisable values that no lookup here would write, an int in place of a signal or slot
    // included, so even a partial overwrite is noticed.
    RegistryEntry entry{"untouched", e_void_double, boost::any(3)};
    const auto expectUntouched = [&] {
        EXPECT_EQ(entry.mName, "untouched");
        EXPECT_EQ(entry.mSignature, e_void_double);
        EXPECT_EQ(boost::any_cast<int>(entry.mValue), 3);
    };

    EXPECT_FALSE(owner.GetSignal("changed", entry)); // names are case-sensitive
    EXPECT_FALSE(owner.GetSlot("Unknown", entry));
    EXPECT_FALSE(owner.GetSignal("Liar", entry));
    EXPECT_FALSE(owner.GetSlot("Liar", entry));
    expectUntouched();

    const auto lines = log.TakeLines();
    ASSERT_EQ(lines.size(), 4u);
    struct Expected
    {
        const char* mLevel;
        const char* mEnd;
    } expected[] = {
        {"warning", "[GetSignal] this signal has not been created: changed"},
        {"warning", "[GetSlot] this slot has not been created: Unknown"},
        {"error", "[GetSignal] SHOULD NEVER HAPPEN - this signal is not registered: Liar"},
        {"error", "[GetSlot] SHOULD NEVER HAPPEN - this slot is not registered: Liar"},
    };
    // The size assertion above keeps i within the four expected rows, which stand in the order of
    // the lookups.
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_EQ(lines[i].mCategory, "internal");
        EXPECT_EQ(lines[i].mLevel, expected[i].mLevel);
        // Located lines: "Registries.cpp:NN [GetSignal] ...".
        EXPECT_EQ(lines[i].mText.rfind("Registries.cpp:", 0), 0u) << lines[i].mText;
        const std::string end = expected[i].mEnd;
        // The subtraction below is unsigned: a line shorter than the expected end would wrap to a
        // huge position and make substr throw.
        ASSERT_GE(lines[i].mText.size(), end.size());
        EXPECT_EQ(lines[i].mText.substr(lines[i].mText.size() - end.size()), end);
    }

    // A base registry serves nothing.
    Slots bare;
    // LazyOwner would create this name, so the refusal shows that creation comes from the override
    // and not from the base class.
    EXPECT_FALSE(bare.GetSlot("Reset", entry));
    expectUntouched();
    EXPECT_EQ(log.Take().size(), 1u);
}

TEST(SignalRegistry, NamesAreExactKeysAndTheTwoTablesAreSeparate)
{
    LogCapture log;
    LazyOwner owner;
    SignalOf<void()> empty;
    SignalOf<void()> upper;
    owner.RegisterSignal<void()>("", &empty);
    owner.RegisterSignal<void()>("RESET", &upper);
    // The same name now stands for a void() signal and a string slot, so the signature of the
    // returned entry reveals which table answered.
    owner.RegisterSlot<void(const std::string&)>("RESET", [](const std::string&) {});

    RegistryEntry entry;
    ASSERT_TRUE(owner.GetSignal("", entry));
    EXPECT_EQ(boost::any_cast<SignalOf<void()>*>(entry.mValue), &empty);
    ASSERT_TRUE(owner.GetSignal("RESET", entry));
    EXPECT_EQ(entry.mSignature, e_void_void);
    ASSERT_TRUE(owner.GetSlot("RESET", entry));
    EXPECT_EQ(entry.mSignature, e_void_string);
    // "Reset" differs from "RESET" only in case: it is created lazily.
    ASSERT_TRUE(owner.GetSlot("Reset", entry));
    EXPECT_EQ(entry.mSignature, e_void_void);
    // Both signals were registered up front, so their lookups never reached the hook.
    EXPECT_EQ(owner.mSignalRequests, 0);
    EXPECT_EQ(owner.mSlotRequests, 1);
    // The empty slot name is not registered: it goes through lazy creation.
    EXPECT_FALSE(owner.GetSlot("", entry));
    // One request for "Reset" plus this refused one makes 2; the hook is asked even when it then
    // declines.
    EXPECT_EQ(owner.mSlotRequests, 2);
}

} // namespace
