/*
 * Checks which listeners a parameter value reaches, under which origin, and when a parameter stays
 * silent. A control registers through its manager when built and leaves when destroyed; the
 * manager files it in a notifier under the parameter id and gives back a number. That number
 * doubles as an origin, by which a control recognises and ignores its own edits. The manager or
 * notifier is declared before whatever registers with it, so it is destroyed last.
 */
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Vorlake::WrapperLib;

namespace
{

// The controller's side of registration, as far as UI controls need it.
class TestParamManager : public IParamManager
{
public:
    // The id 0xFFFFFFFF adds no listener but still uses up a number, so numbers follow the order
    // of calls: the first control gets 100, the next 101.
    std::uint32_t RegisterController(std::uint32_t inParamId, IParamListener* inListener) override
    {
        if (inParamId != 0xFFFFFFFFu)
            mNotifier.AddListener(inParamId, inListener, false);
        return mNextNumber++;
    }
    void UnregisterController(std::uint32_t inParamId, IParamListener* inListener) override
    {
        // The notifier comes from the listener's own record, not from mNotifier. An id without a
        // record, such as one never added or already cleared, leaves nothing to do.
        const auto it = inListener->mRegistrations.find(inParamId);
        if (it != inListener->mRegistrations.end())
            it->second->RemoveListener(inParamId, inListener);
    }
    ParameterNotifier mNotifier;
    std::uint32_t mNextNumber = 100;
};

class TestControl : public GuiParamController
{
public:
    using GuiParamController::GuiParamController;
    void OnParamChanged(const ParamValue* inValue, std::uint32_t inOrigin) override
    {
        // A value that is no float is stored as -1, so a block still adds an entry to count
        // without GetFloat being called on it.
        mChanged.push_back({inValue->IsFloat() ? inValue->GetFloat() : -1.f, inOrigin});
    }
    void OnParamAnnounced(const ParamValue* inValue) override { mAnnounced.push_back(inValue->GetFloat()); }
    std::vector<std::pair<float, std::uint32_t>> mChanged;
    std::vector<float> mAnnounced;
};

// Counts how often the parameter applied a value.
class CountingParam : public BaseParameter
{
public:
    using BaseParameter::BaseParameter;
    void ApplyValue(const ParamValue*, std::uint32_t inOrigin) override { mApplied.push_back(inOrigin); }
    std::vector<std::uint32_t> mApplied;
};

// Counts the notifications it hears.
class CountingListener : public IParamListener
{
public:
    void ParamChangedNotification(std::uint32_t, const ParamValue*, std::uint32_t) override { ++mHeard; }
    int mHeard = 0;
};

// A listener of two slots whose one slot's map is cleared (that slot took
// another instrument) still hears the other slot, and leaves that map when it
// is destroyed: a pointer to it left there would be called after its deletion.
TEST(ParameterNotifier, ClearingOneSlotsMapKeepsTheListenersOtherRegistrations)
{
    ParameterNotifier notifier;
    const std::uint32_t mainId = 7;
    const std::uint32_t partId = kSlotIdStride + 7;
    const ParamValue value(0.5f);
    auto listener = std::make_unique<CountingListener>();
    notifier.AddListener(mainId, listener.get(), false);
    notifier.AddListener(partId, listener.get(), false);

    notifier.ClearListeners(const_cast<ParameterNotifier::ListenerMap&>(notifier.GetActiveMap(1)));
    EXPECT_EQ(notifier.GetActiveMap(1).count(partId), 0u);
    notifier.NotifyListeners(mainId, &value, 0);
    EXPECT_EQ(listener->mHeard, 1);
    EXPECT_EQ(listener->mRegistrations.count(mainId), 1u);
    EXPECT_EQ(listener->mRegistrations.count(partId), 0u);

    // mainId is the one registration left, so destroying the listener has to remove the key itself
    // from map 0, not just empty its entry.
    listener.reset();
    EXPECT_EQ(notifier.GetActiveMap(0).count(mainId), 0u) << "the destroyed listener is still in slot 0's map";
}

TEST(BaseParameter, SetValueNotifiesByMode)
{
    TestParamManager manager;
    ItemList items;
    items.mNames = {"A", "B", "C"};
    // The default of 0.3 is not the starting value: the first step sends 0 and is expected to
    // count as unchanged.
    CountingParam param(12, "Cutoff", false, &items, "Hz", 0.3f, &manager.mNotifier);
    EXPECT_EQ(param.GetNbItems(), 3u);
    EXPECT_EQ(param.GetName(), "Cutoff");
    EXPECT_EQ(param.GetDefaultNormalized(), 0.3f);
    TestControl control(&manager, 12, nullptr);
    // Must differ from the control's own number, 100 here, or the control would take the calls for
    // its own edits and record nothing.
    const std::uint32_t origin = 2;

    struct Step
    {
        ParamValue value;
        int mode;
        bool notified;
    };
    ParamValue block;
    block.SetData(nullptr, 20);
    const Step steps[] = {
        {ParamValue(0.f), kNotifyIfChanged, false},  // equal to the initial float
        {ParamValue(0.5f), kNotifyIfChanged, true},  // changed
        {ParamValue(0.5f), kNotifyIfChanged, false}, // equal again
        {ParamValue(0.6f), kNotifyNever, false},     // change kept pending...
        {ParamValue(0.6f), kNotifyIfChanged, true},  // ...and announced by the next call
        {ParamValue(0.6f), kNotifyAlways, true},     // always
        {block, kNotifyIfChanged, true},             // a block always counts as a change
        {block, kNotifyIfChanged, true},
    };
    // Runs 0, 1, 1, 1, 2, 3, 4, 5 over the steps; checking after each one catches a missing call
    // as well as one too many.
    std::size_t expectedCalls = 0;
    for (const Step& step : steps)
    {
        ParamValue value = step.value;
        param.SetValue(std::move(value), origin, step.mode);
        if (step.notified)
            ++expectedCalls;
        EXPECT_EQ(control.mChanged.size(), expectedCalls);
    }
    // Applying does not depend on the mode: the silent steps are applied too, eight in total.
    EXPECT_EQ(param.mApplied.size(), std::size(steps));
    EXPECT_EQ(param.GetValue()->GetSize(), 20u);
}

TEST(GuiParamController, IgnoresItsOwnEditsAndOtherIds)
{
    TestParamManager manager;
    TestControl first(&manager, 5, &manager);
    TestControl second(&manager, 5, nullptr);
    EXPECT_EQ(first.GetControllerId(), 100u);
    EXPECT_EQ(second.GetControllerId(), 101u);
    EXPECT_EQ(first.GetUserData(), &manager);

    const ParamValue value(0.25f);
    // The origin is the first control's number, so only the second one records the change.
    manager.mNotifier.NotifyListeners(5, &value, first.GetControllerId());
    EXPECT_TRUE(first.mChanged.empty());
    ASSERT_EQ(second.mChanged.size(), 1u);
    EXPECT_EQ(second.mChanged[0].second, 100u);

    manager.mNotifier.NotifyListeners(5, &value, kOriginAnnounce);
    EXPECT_EQ(first.mAnnounced.size(), 1u);
    EXPECT_EQ(first.mChanged.size(), 0u);

    first.ParamChangedNotification(6, &value, 3); // not its parameter
    EXPECT_TRUE(first.mChanged.empty());

    {
        // Joins the two controls already there, making three; the end of the block destroys it and
        // must bring the entry back to two.
        TestControl temporary(&manager, 5, nullptr);
        EXPECT_EQ(manager.mNotifier.GetActiveMap(0).at(5).size(), 3u);
    }
    EXPECT_EQ(manager.mNotifier.GetActiveMap(0).at(5).size(), 2u);
}

TEST(InternalParam, StartsFromItsDefaultValue)
{
    ParameterNotifier notifier;
    ParamValue data;
    data.SetData(nullptr, 24);
    // A block has no normalized form, so its default reads as 0, while the float below reports 0.7
    // both as value and as default.
    InternalParam blockParam(0x80000000u | 3, "Display", false, nullptr, "", data, &notifier);
    EXPECT_EQ(*blockParam.GetValue(), data);
    EXPECT_EQ(blockParam.GetDefaultNormalized(), 0.f);
    EXPECT_EQ(blockParam.GetNbItems(), 0u); // no list: the shared empty one

    InternalParam floatParam(0x80000000u | 4, "CPU", true, nullptr, "%", ParamValue(0.7f), &notifier);
    EXPECT_EQ(floatParam.GetValue()->GetFloat(), 0.7f);
    EXPECT_EQ(floatParam.GetDefaultNormalized(), 0.7f);
    EXPECT_TRUE(floatParam.IsList());
    EXPECT_EQ(floatParam.GetUnit(), "%");
}

} // namespace
