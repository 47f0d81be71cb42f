// The one-shot timer the editor starts for an NKS host: half a second after
// the editor opens, the host gets the instrument's key colours (by then the
// host has set up its keyboard display).
#pragma once

#include "VST3/BaseController.h"

#include <juce_events/juce_events.h>

namespace Vorlake::WrapperLib
{

class BaseController::NKSColorUpdaterTimer final : public juce::Timer
{
public:
    static constexpr int kDelayMs = 500;

    explicit NKSColorUpdaterTimer(BaseController& ioController) : mController(ioController) {}
    void timerCallback() override
    {
        stopTimer();
        mController.UpdateNksKeyColors(-1);
    }

private:
    BaseController& mController;
};

} // namespace Vorlake::WrapperLib
