// What the UI builder asks of the plug-in around it, as small interfaces: the
// MIDI assignment manager, the list of instruments a product carries and the
// performance manager that receives the build's timings. The plug-in's
// controller implements them; builds outside the plug-in leave them unset.
#pragma once

#include "basictools/Exception.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{
class IMidiLearnManager;
} // namespace Vorlake::JuceVorlakeLib::MidiLearn

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent;

class IMidiAssignmentManager
{
public:
    virtual ~IMidiAssignmentManager() = default;
    // A widget's bound parameter joins MIDI learn when the widget is built,
    // and leaves it when the widget goes, so the manager never names a
    // widget that no longer exists.
    virtual void AddAssignable(SmartComponent* /*inComponent*/, int /*inParamId*/) {}
    virtual void RemoveAssignable(SmartComponent* /*inComponent*/, int /*inParamId*/) {}
    // Whether the manager's assignment table has inChannels channels of
    // inControllers controllers each.
    virtual bool CheckAssignmentTableSize(int inChannels, int inControllers) const = 0;
    // The configurations and assignments the MIDI-learn widgets show and
    // edit; null where there are none (the widgets then show nothing).
    virtual MidiLearn::IMidiLearnManager* GetMidiLearnManager() { return nullptr; }
};

// The instruments of a multi-instrument product: their numbers as texts, and
// how many variations the preset taxonomy lists for a number (0 when it
// lists none).
class IInstrumentCatalogue
{
public:
    virtual ~IInstrumentCatalogue() = default;
    virtual std::vector<std::string> GetInstrumentNumbers() const = 0;
    virtual int GetVariationCount(int inInstrumentNumber) const = 0;
};

class IBuildPerformanceManager
{
public:
    virtual ~IBuildPerformanceManager() = default;
    virtual void ReportTiming(const std::string& inLabel, std::int64_t inMilliseconds) = 0;
};

// A build scope's timer: logs as any timer does and hands its label and
// milliseconds to the build's performance manager, when one is set.
class BuildScopeTimer : public Vorlake::CTiming
{
public:
    BuildScopeTimer(std::string inLabel, int inLevel, IBuildPerformanceManager* inManager)
        : CTiming(inLabel, inLevel, "timing"), mReportLabel(std::move(inLabel)), mManager(inManager)
    {
    }
    ~BuildScopeTimer() override
    {
        if (mManager != nullptr)
            mManager->ReportTiming(mReportLabel, GetElapsed());
    }
    BuildScopeTimer(const BuildScopeTimer&) = delete;
    BuildScopeTimer& operator=(const BuildScopeTimer&) = delete;

private:
    std::string mReportLabel;
    IBuildPerformanceManager* mManager;
};

// The table size the plug-in's MIDI assignments are built for.
constexpr int kMidiAssignmentChannels = 16;
constexpr int kMidiAssignmentControllers = 130;

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
