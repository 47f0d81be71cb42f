// The named signals of a filter entry list, each created on the first request
// for its name.
#pragma once

#include "PresetBrowser/SmartFilledComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct SimpleFilledComponent::SignalHolders
{
    template <class Sig>
    using Holder = std::unique_ptr<DeclarativeUI::SignalOf<Sig>>;

    Holder<void(const std::string&)> mUpdateListenersColor;
    Holder<void(int)> mIsEmpty;
    Holder<void()> mReorganized;
    Holder<void()> mElementClicked;
    Holder<void(const std::string&)> mElementClickedString;
    Holder<void()> mLastAdditionalElementClicked;
    Holder<void(const std::string&, int)> mAddOrRemoveNames;
    Holder<void(const std::string&)> mSelectedNames;
    Holder<void(const std::string&)> mComponentChanged;
    Holder<void(int)> mDisablePrevious;
    Holder<void(int)> mDisableNext;
    Holder<void(int)> mHideSeeAll;

    // Emits a signal that somebody asked for.
    template <class Sig, class... Args>
    static void Emit(const Holder<Sig>& inHolder, Args&&... inArguments)
    {
        if (inHolder != nullptr)
            (*inHolder)(std::forward<Args>(inArguments)...);
    }
};

} // namespace Vorlake::JuceVorlakeLib
