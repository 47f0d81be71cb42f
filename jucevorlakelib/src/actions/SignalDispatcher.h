// The "signal_dispatcher" action: a routing node of the signal graph. Its mode
// fixes the slots it offers and how each call reaches the slots of an ordered
// list of targets (by index, to all, re-indexed, without arguments, or as the
// AND / OR of several inputs).
#pragma once

#include "actions/ActionTrace.h"

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}

class SignalDispatcher : public DeclarativeUI::ISmartComponentListener,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::Signals,
                         public ITracedAction
{
public:
    struct Target
    {
        DeclarativeUI::Slots* mSlots = nullptr;
        std::string mTitle;
        std::string mSlotCall;
        // The name the signal is registered under in the dispatcher.
        std::string mSignalName;
        // Of the mode's target signature; null for a placeholder or a target
        // that could not be connected.
        std::unique_ptr<boost::signals2::signal_base> mSignal;
    };
    static constexpr std::int32_t kNoOutputYet = INT32_MIN;

    static std::unique_ptr<SignalDispatcher> Create(const XmlNode& inNode, const std::string& inName,
                                                    DeclarativeUI::SShared& ioShared);

    SignalDispatcher(const std::string& inName, std::string inMode, std::int32_t inGeneratedSlots,
                     std::vector<std::string> inArguments);
    ~SignalDispatcher() override;

    // Checks the mode against its targets and arguments, connects the targets
    // and registers the mode's slots. Throws CException on a refused set-up.
    void CreateGeneratedSlots();
    // A target appended by the owner of a dispatcher built in code (before
    // CreateGeneratedSlots).
    void AddTarget(DeclarativeUI::Slots* inSlots, std::string inTitle, std::string inSlotCall);

    // The connection from the element's "src" and "signal", then one per
    // connected target.
    void ReportConnections(const ConnectionReport& inReport) override;

    const std::string& GetMode() const { return mMode; }
    const std::vector<Target>& GetTargets() const { return mTargets; }
    bool IsEnabled() const { return mEnabled; }

private:
    template <class Sig>
    void ConnectTargets();
    template <class Sig, class... Args>
    void EmitTo(Target& ioTarget, Args&&... inArguments);
    template <class Sig, class... Args>
    void EmitToAll(Args&&... inArguments);
    void TransferToChild(int inIndex, const std::function<void(Target&)>& inEmit);
    void SetLogicInput(std::size_t inInput, bool inTrue, bool inAnd, bool inVoid);
    // The table value at the index, or nothing ("_" or out of range, logged).
    bool Reindex(int inIndex, bool inIndexFirst, int& outValue);
    void RequireNoArguments() const;
    void RequireAtMostOneChild() const;

    std::string mName;
    std::string mMode;
    std::int32_t mGeneratedSlots = 0;
    bool mEnabled = true;
    std::vector<std::string> mArguments;
    std::vector<Target> mTargets;
    // The source connection made at creation; no registry when there is none.
    // Only reported right after the build, while the source surely lives.
    struct SourceConnection
    {
        DeclarativeUI::Signals* mSignals = nullptr;
        std::string mSource;
        std::string mSignal;
        std::string mSlot;
    } mSourceConnection;
    // Signals of targets that could not be connected: still named in the
    // registry, so they live as long as the dispatcher.
    std::vector<std::unique_ptr<boost::signals2::signal_base>> mUnconnected;
    std::vector<std::int32_t> mInputStates;
    bool mAlwaysEvaluate = false;
    int mLastInt = 0;
    std::string mLastString;
    std::string mLastStringOfPair;
    int mLastIntOfPair = 0;
    double mLastDoubles[2] = {0.0, 0.0};
    double mLastDouble = 0.0;
    bool mHasLastValue = false;
    int mSignalCounter = 1;
};

} // namespace Vorlake::JuceVorlakeLib
