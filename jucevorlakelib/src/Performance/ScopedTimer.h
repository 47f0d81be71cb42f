// A scope timer whose elapsed milliseconds also become a named data point of
// a performance recorder (engine reloads, preset loads).
#pragma once

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib::Performance
{

class IPerformanceManager;

class ScopedTimer : public Vorlake::CTiming
{
public:
    // inManager may be null: the time is then only logged.
    ScopedTimer(const char* inLabel, IPerformanceManager* inManager, int inLevel);
    ~ScopedTimer() override;

private:
    IPerformanceManager* mManager;
};

} // namespace Vorlake::JuceVorlakeLib::Performance
