// One host change of an action parameter (a browse step, an encoder press, a
// button) can reach the controller twice: from the host itself, and once more
// from the values the processor recorded of the host's parameter queue, which
// the controller follows for hosts that send changes only there. A value
// parameter's second arrival changes nothing (the value is already held); an
// action parameter's does, because the controller puts it back at rest after
// acting, so the second arrival would act again.
//
// Each arrival is matched against the other way's arrivals still unmatched:
// a match is the same change arriving the second time and is dropped. The
// processor keeps only the last value of a parameter in each block, so a
// match also settles the other way's earlier arrivals of that parameter.
// Arrivals that are never matched (a host that uses one way only) age out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace Vorlake::WrapperLib
{

class HostActionEchoes
{
public:
    enum class Way : std::uint8_t
    {
        kController, // the host's setParamNormalized
        kProcessor,  // a value recorded from the processor's queue
    };
    // Unmatched arrivals kept: older ones are forgotten first.
    static constexpr std::size_t kCapacity = 64;

    // True when this arrival is the second one of a change already handled:
    // the caller drops it.
    bool TakeEcho(Way inWay, std::uint32_t inId, float inValue);
    // An arrival handled as a change: its copy coming the other way is dropped.
    void Remember(Way inWay, std::uint32_t inId, float inValue);
    void Clear();
    std::size_t GetPendingCount() const;

private:
    struct Arrival
    {
        std::uint32_t mId;
        float mValue;
        Way mWay;
    };
    mutable std::mutex mMutex;
    std::deque<Arrival> mPending;
};

} // namespace Vorlake::WrapperLib
