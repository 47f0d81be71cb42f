// What the MIDI-learn widgets ask of the MIDI configuration manager: the
// assignments of the current or the fallback configuration, the edits the
// widgets make, the configurations the toolbar saves and selects, and the
// notifications the widgets rebuild themselves from. The plug-in puts an
// adapter over its configuration manager behind it; every operation runs on
// the message thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{

constexpr int kNbChannels = 16;
constexpr int kNbControllersPerChannel = 130;

// One controller's assignment as the widgets read it. A missing entry is not
// found, has parameter -1 and the full range.
struct AssignmentView
{
    bool mFound = false;
    int mParamId = -1;
    float mMin = 0.0f;
    float mMax = 1.0f;
    bool mRelative = false;
    bool mEditable = false;
    // The entry's own take-over mode (0: the global pick-up mode).
    int mTakeoverMode = 0;
};

// Take-over modes as the widgets set them; an explicit jump is stored as the
// "knob" mode, which applies every value at once like "none" but, unlike 0,
// does not follow the global pick-up mode.
constexpr int kTakeoverGlobal = 0;
constexpr int kTakeoverHook = 1;
constexpr int kTakeoverScale = 2;
constexpr int kTakeoverJump = 4;
// What a mode does, as a row shows it: "jump", "hook", "scale"; a mode of 0
// shows the global mode's word followed by " (global)".
std::string DescribeTakeover(int inMode, int inGlobalMode);

// A configuration as the toolbar names it: its name and factory flag.
struct ConfigKey
{
    std::string mName;
    bool mFactory = false;
    bool operator==(const ConfigKey&) const = default;
};

class IMidiLearnListener
{
public:
    virtual ~IMidiLearnListener() = default;
    // The configuration list or the current configuration changed: rebuild.
    virtual void OnMidiConfigChanged() {}
    // The parameter waiting for a controller changed (-1: none).
    virtual void OnParamSelectedForMidiCCAssignment(int /*inParamId*/, bool /*inFallback*/) {}
    // An assignment was made, or removed when inParamId is -1.
    virtual void OnMidiAssignmentChanged(int /*inParamId*/, int /*inController*/, int /*inChannel*/, float /*inMin*/,
                                         float /*inMax*/, bool /*inFallback*/)
    {
    }
    virtual void OnMidiAssignmentRangeChanged(int /*inController*/, int /*inChannel*/, float /*inMin*/, float /*inMax*/,
                                              bool /*inFallback*/)
    {
    }
    virtual void OnMidiAssignmentRelativeChanged(int /*inController*/, bool /*inFallback*/) {}
    virtual void OnFallbackMidiConfigChanged() {}
    // The manager is going while the listener is still registered (the
    // widgets of an editor may outlive the builder that held it): forget it.
    virtual void OnMidiLearnManagerDeleted() {}
};

class IMidiLearnManager
{
public:
    virtual ~IMidiLearnManager() = default;

    // -- Assignments -----------------------------------------------------------------------
    // What an incoming controller does (the current configuration first, the
    // fallback configuration behind it when inUseFallback).
    virtual AssignmentView GetAssignment(int inController, int inChannel, bool inUseFallback) const = 0;
    // The entry stored in the current (or, with inFallback, the fallback)
    // working configuration, read directly.
    virtual AssignmentView GetEntry(int inController, int inChannel, bool inFallback) const = 0;
    // The (controller, channel) pairs of the parameter's control-change
    // assignments, in index order; with inOnlyNonExclusive only the
    // non-exclusive ones.
    virtual std::vector<std::pair<int, int>> GetParamAssignments(int inParamId, bool inFallback,
                                                                 bool inOnlyNonExclusive) const = 0;
    // Controller -1 removes the parameter's assignments.
    virtual bool SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback,
                                   bool inNotifyHost) = 0;
    virtual void SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback) = 0;
    virtual void SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback) = 0;
    virtual void SetAssignmentTakeover(int /*inMode*/, int /*inController*/, int /*inChannel*/, bool /*inFallback*/) {}
    // The pick-up mode that entries of mode 0 follow (0 none, 1 hook, 2 scale).
    virtual int GetGlobalTakeoverMode() const { return 0; }
    virtual std::string GetParamName(int inParamId) const = 0;

    // -- MIDI learn ----------------------------------------------------------------------
    virtual void SetMidiAssignMode(bool inOn) = 0;
    // Whether learn mode is on, and the parameter waiting for a controller
    // (-1: none): a widget built while learning shows it at once.
    virtual bool IsMidiAssignModeOn() const { return false; }
    virtual int GetMidiLearnTarget() const { return -1; }
    virtual void SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback) = 0;
    // The reserved internal parameter the toolbar publishes assignment
    // records through; -1 when it does not exist.
    virtual int GetMidiAssignmentChangedParamId() const = 0;

    // -- Configurations ------------------------------------------------------------------
    virtual std::string GetCurrentMidiConfigName() const = 0;
    virtual bool IsCurrentMidiConfigFactory() const = 0;
    virtual bool IsCurrentMidiConfigModified() const = 0;
    virtual void SetCurrentMidiConfigName(const ConfigKey& inKey) = 0;
    virtual bool MidiConfigExists(const ConfigKey& inKey) const = 0;
    // The names of the main-list configurations of that factory flag, in list order.
    virtual std::vector<std::string> GetMidiConfigNames(bool inFactory) const = 0;
    virtual int GetNbMidiConfigs() const = 0;
    // Re-reads the user configurations, then stores the working configuration
    // as it was before that under inName as a user configuration (cut to 127
    // characters) and selects it.
    virtual void StoreCurrentMidiConfigAs(const std::string& inName) = 0;
    // Saves the current configuration into the user file; false on failure.
    virtual bool SaveCurrentMidiConfig() = 0;
    virtual bool SaveAllMIDIConfigs() = 0;
    virtual bool LoadUserMIDIConfigs() = 0;
    virtual void DeleteMidiConfig(const ConfigKey& inKey) = 0;
    virtual bool ExportCurrentMIDIConfigOnFile(const std::string& inPath, const std::string& inName) = 0;
    // The imported configuration's name; empty when nothing was read.
    virtual std::string ImportMIDIConfigFromFile(const std::string& inPath) = 0;
    virtual void NotifyMidiConfigChanged() = 0;

    // -- Hardware controller ---------------------------------------------------------------
    virtual std::string GetCurrentFallbackMidiConfigName() const = 0;
    virtual void SetCurrentFallbackMidiConfigName(const std::string& inName) = 0;
    virtual void SelectMidiConfigForController(const std::string& inName) = 0;
    // The user default configuration of a controller ("" : the factory one).
    virtual std::string GetDefaultConfigForController(const std::string& inController) const = 0;
    virtual void SetDefaultConfigForController(const std::string& inController, const std::string& inName) = 0;
    // The family name (a factory configuration) a controller name belongs to.
    virtual std::string GetControllerFamilyName(const std::string& inController) const = 0;

    // -- Listeners ---------------------------------------------------------------------------
    virtual void AddListener(IMidiLearnListener* inListener) = 0;
    virtual void RemoveListener(IMidiLearnListener* inListener) = 0;
};

} // namespace Vorlake::JuceVorlakeLib::MidiLearn
