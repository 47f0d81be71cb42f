// The MIDI-learn widgets' view of the plug-in's MIDI configuration manager:
// assignments, edits, selection, files and notifications pass straight
// through, and so do the learn questions (mode, target, reserved parameter,
// parameter names) the manager answers as an IMidiAssignmentManager: the
// plug-in controller in the editor, a BasicMidiAssignmentManager elsewhere.
// Only telling the host about a new assignment comes in as a hook.
#pragma once

#include "Midi/IMidiAssignmentManager.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <functional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{

// Sits between the MIDI-learn widgets and one manager held by reference. Requests go from a widget
// through the public methods to mManager; the inline ones hand it their arguments unchanged and
// keep no state of their own. In the other direction the class is itself a listener of the
// manager's interface, inherited privately so that holders of the adapter cannot call those
// callbacks. The widgets register in a separate list of plain pointers, which the adapter does not
// own. Manager and listeners must therefore outlive their use here.
class MidiConfigManagerAdapter : public IMidiLearnManager, private MidiConfigManager::IListener
{
public:
    // (parameter, controller, channel, fallback, notify host) -> assigned.
    using Assigner = std::function<bool(int, int, int, bool, bool)>;

    // Stores a reference to ioManager, so the manager has to live longer than the adapter. Without
    // inAssign the hook is an empty std::function; calling an empty one throws
    // std::bad_function_call, so it has to be tested first.
    explicit MidiConfigManagerAdapter(IMidiAssignmentManager& ioManager, Assigner inAssign = {});
    ~MidiConfigManagerAdapter() override;
    // Listeners are known by their address, and a copy would carry the same widget pointers in a
    // second list: removing a widget from one adapter would leave it in the other.
    MidiConfigManagerAdapter(const MidiConfigManagerAdapter&) = delete;
    MidiConfigManagerAdapter& operator=(const MidiConfigManagerAdapter&) = delete;

    AssignmentView GetAssignment(int inController, int inChannel, bool inUseFallback) const override;
    AssignmentView GetEntry(int inController, int inChannel, bool inFallback) const override;
    std::vector<std::pair<int, int>> GetParamAssignments(int inParamId, bool inFallback,
                                                         bool inOnlyNonExclusive) const override;
    bool SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback, bool inNotifyHost) override;
    void SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback) override;
    void SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback) override;
    // The interface gives this method an empty default body, so without this override a change of
    // take-over mode would be dropped silently.
    void SetAssignmentTakeover(int inMode, int inController, int inChannel, bool inFallback) override
    {
        mManager.SetAssignmentTakeover(inMode, inController, inChannel, inFallback);
    }
    // Replaces the interface's default of 0; without it entries of mode 0 would read as following
    // "no pick-up" whatever the manager is set to.
    int GetGlobalTakeoverMode() const override { return mManager.GetGlobalTakeoverMode(); }
    std::string GetParamName(int inParamId) const override;

    void SetMidiAssignMode(bool inOn) override;
    void SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback) override;
    // This and the next getter replace defaults that answer "not learning" and -1; a widget built
    // in the middle of learning depends on the real values.
    bool IsMidiAssignModeOn() const override { return mManager.IsMidiAssignModeOn(); }
    // Despite its name, the manager's method supplies a parameter id, which is passed on unchanged
    // as the learn target.
    int GetMidiLearnTarget() const override { return mManager.MIDICCAssignmentParamChanged(); }
    int GetMidiAssignmentChangedParamId() const override { return mManager.GetMidiAssignmentChangedParamId(); }

    std::string GetCurrentMidiConfigName() const override { return mManager.GetCurrentMidiConfigName(); }
    // The factory and modified flags are read from the current configuration at each call and not
    // cached, so they follow a selection or an edit at once.
    bool IsCurrentMidiConfigFactory() const override { return mManager.GetCurrentConfig().mFactory; }
    bool IsCurrentMidiConfigModified() const override { return mManager.GetCurrentConfig().mModified; }
    void SetCurrentMidiConfigName(const ConfigKey& inKey) override;
    bool MidiConfigExists(const ConfigKey& inKey) const override;
    std::vector<std::string> GetMidiConfigNames(bool inFactory) const override;
    int GetNbMidiConfigs() const override { return mManager.GetNbMidiConfigs(); }
    void StoreCurrentMidiConfigAs(const std::string& inName) override;
    bool SaveCurrentMidiConfig() override;
    bool SaveAllMIDIConfigs() override { return mManager.SaveAllMIDIConfigs(); }
    bool LoadUserMIDIConfigs() override { return mManager.LoadAllMIDIConfigs(false); }
    void DeleteMidiConfig(const ConfigKey& inKey) override;
    bool ExportCurrentMIDIConfigOnFile(const std::string& inPath, const std::string& inName) override
    {
        return mManager.ExportCurrentMIDIConfigOnFile(inPath, inName);
    }
    std::string ImportMIDIConfigFromFile(const std::string& inPath) override;
    void NotifyMidiConfigChanged() override { mManager.NotifyMidiConfigChanged(); }

    std::string GetCurrentFallbackMidiConfigName() const override
    {
        return mManager.GetCurrentFallbackMidiConfigName();
    }
    void SetCurrentFallbackMidiConfigName(const std::string& inName) override
    {
        mManager.SetCurrentFallbackMidiConfigName(inName);
    }
    void SelectMidiConfigForController(const std::string& inName) override
    {
        mManager.SelectMidiConfigForController(inName);
    }
    std::string GetDefaultConfigForController(const std::string& inController) const override;
    void SetDefaultConfigForController(const std::string& inController, const std::string& inName) override;
    std::string GetControllerFamilyName(const std::string& inController) const override;

    // Appends without looking for an earlier entry: a listener added twice is in the list twice.
    void AddListener(IMidiLearnListener* inListener) override { mListeners.push_back(inListener); }
    void RemoveListener(IMidiLearnListener* inListener) override;

private:
    // Returns a copy by value. A loop over the copy keeps valid iterators when a callback adds or
    // removes a listener in mListeners.
    std::vector<IMidiLearnListener*> Listeners() const { return mListeners; }

    // MidiConfigManager::IListener
    void OnMidiConfigChanged() override;
    // The signature follows the manager's listener interface with std::int32_t, where the widgets'
    // listener takes int; override makes the compiler reject a mismatch.
    void OnParamSelectedForMidiCCAssignment(std::int32_t inParamId, bool inFallback) override;
    void OnMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel, float inMin, float inMax,
                                 bool inFallback) override;
    void OnMidiAssignmentRangeChanged(int inController, int inChannel, float inMin, float inMax,
                                      bool inFallback) override;
    void OnMidiAssignmentRelativeChanged(int inController, bool inFallback) override;
    void OnFallbackMidiConfigChanged() override;

    IMidiAssignmentManager& mManager;
    // May be empty, as the constructor's default argument shows.
    Assigner mAssign;
    // Not owned, in order of registration.
    std::vector<IMidiLearnListener*> mListeners;
};

} // namespace Vorlake::JuceVorlakeLib::MidiLearn
