// What the MIDI-learn widgets and the engine host ask of the MIDI assignments
// beyond the configurations themselves: the answers only a plug-in controller
// can give (learn mode, the parameter waiting for a controller, the reserved
// parameters that carry assignment changes). The controller implements it;
// the process-wide instance that user-interface code gets without one is
// Basics::BasicMidiAssignmentManager (basics/BasicModel.h), whose learn
// answers are all "none".
#pragma once

#include "Midi/MidiConfigManager.h"
#include "basictools/Singleton.h"

#include <cstdint>
#include <string>

namespace Vorlake::JuceVorlakeLib
{

class IMidiAssignmentManager : public MidiConfigManager
{
public:
    virtual bool IsAfterTouchController(int inController) = 0;
    virtual bool IsPitchBendController(int inController) = 0;
    // True when the tables have the 16 x 130 cells the configurations address.
    virtual bool CheckAssignmentTableSize(int inChannels, int inControllers) = 0;
    virtual bool IsMidiAssignModeOn() = 0;
    virtual void SetMidiAssignMode(bool inOn) = 0;
    virtual std::int32_t MIDICCAssignmentParamChanged() = 0;
    virtual void SetParamIdSelectedForMidiCCAssignment(std::int32_t inParamId, bool inFallback) = 0;
    virtual std::int32_t GetMidiAssignParamId() = 0;
    virtual std::int32_t GetMidiAssignmentChangedParamId() = 0;
    virtual std::string GetParamName(std::int32_t inParamId) = 0;
};

// A manager of configurations alone that keeps learn mode and the learn
// target in memory (no reserved parameter; parameters named by their ids),
// for code that drives the learn widgets over real configurations without a
// plug-in controller.
class BasicMidiAssignmentManager : public IMidiAssignmentManager, public CSingleton<BasicMidiAssignmentManager>
{
public:
    bool IsAfterTouchController(int inController) override { return inController == 128; }
    bool IsPitchBendController(int inController) override { return inController == 129; }
    bool CheckAssignmentTableSize(int inChannels, int inControllers) override
    {
        return inChannels == kNbChannels && inControllers == kNbControllersPerChannel;
    }
    bool IsMidiAssignModeOn() override { return mAssignMode; }
    void SetMidiAssignMode(bool inOn) override { mAssignMode = inOn; }
    std::int32_t MIDICCAssignmentParamChanged() override { return mLearnTarget; }
    void SetParamIdSelectedForMidiCCAssignment(std::int32_t inParamId, bool inFallback) override
    {
        mLearnTarget = inParamId < 0 ? -1 : inParamId;
        NotifyLearnTargetChanged(mLearnTarget, inFallback);
    }
    std::int32_t GetMidiAssignParamId() override { return -1; }
    std::int32_t GetMidiAssignmentChangedParamId() override { return -1; }
    std::string GetParamName(std::int32_t inParamId) override { return std::to_string(inParamId); }

private:
    bool mAssignMode = false;
    std::int32_t mLearnTarget = -1;
};

} // namespace Vorlake::JuceVorlakeLib
