// What the tests of the GUI actions share: the action built under a title,
// its slots called and its signals listened to by name.
#pragma once

#include "../jucevorlakelib/DeclarativeUI/UIBuilderFixture.h"

#include <stdexcept>
#include <string>

namespace actiontest
{
using namespace uibuildertest;

template <class T>
T& FindAction(UIBuilder& ioBuilder, const std::string& inTitle)
{
    auto* action = dynamic_cast<T*>(ioBuilder.FindComponentListener(inTitle));
    if (action == nullptr)
        throw std::runtime_error("no action " + inTitle);
    return *action;
}

template <class Sig, class... Args>
void CallSlot(Slots& ioSlots, const std::string& inSlot, Args... inArgs)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioSlots.GetSlot(inSlot, entry)) << inSlot;
    boost::any_cast<SlotFunction<Sig>>(entry.mValue)(inArgs...);
}

template <class Sig, class F>
void ListenSignal(Signals& ioSignals, const std::string& inSignal, F inFunction)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioSignals.GetSignal(inSignal, entry)) << inSignal;
    boost::any_cast<SignalOf<Sig>*>(entry.mValue)->connect(inFunction);
}
} // namespace actiontest
