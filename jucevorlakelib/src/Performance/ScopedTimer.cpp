#include "Performance/ScopedTimer.h"

#include "Performance/IPerformanceManager.h"

namespace Vorlake::JuceVorlakeLib::Performance
{

ScopedTimer::ScopedTimer(const char* inLabel, IPerformanceManager* inManager, int inLevel)
    : CTiming(inLabel != nullptr ? inLabel : "", inLevel, "timing", true), mManager(inManager)
{
}

ScopedTimer::~ScopedTimer()
{
    // The first GetElapsed freezes the time: the log line below shows the same value.
    const int elapsed = GetElapsed();
    if (mManager == nullptr)
        return;
    try
    {
        mManager->SetNamedDataPoint(mLabel.c_str(), "ms", static_cast<float>(elapsed));
    }
    catch (...)
    {
        // A destructor gives up the data point rather than the process.
    }
}

} // namespace Vorlake::JuceVorlakeLib::Performance
