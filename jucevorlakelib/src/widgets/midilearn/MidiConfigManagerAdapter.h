// The MIDI-learn widgets' view of the plug-in's MIDI configuration manager:
// assignments, edits, selection and notifications pass straight through;
// what the manager cannot do yet (writing, exporting and importing files,
// per-controller default configurations) answers as a failure or is kept here.
#pragma once

#include "Midi/MidiConfigManager.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::MidiLearn
{

class MidiConfigManagerAdapter : public IMidiLearnManager, private MidiConfigManager::IListener
{
public:
    using NameOf = std::function<std::string(int)>;
    using AssignModeSetter = std::function<void(bool)>;

    MidiConfigManagerAdapter(MidiConfigManager& ioManager, NameOf inNameOf, int inChangedParamId,
                             AssignModeSetter inAssignMode = {});
    ~MidiConfigManagerAdapter() override;
    MidiConfigManagerAdapter(const MidiConfigManagerAdapter&) = delete;
    MidiConfigManagerAdapter& operator=(const MidiConfigManagerAdapter&) = delete;

    AssignmentView GetAssignment(int inController, int inChannel, bool inUseFallback) const override;
    AssignmentView GetEntry(int inController, int inChannel, bool inFallback) const override;
    std::vector<std::pair<int, int>> GetParamAssignments(int inParamId, bool inFallback,
                                                         bool inOnlyNonExclusive) const override;
    bool SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback, bool inNotifyHost) override;
    void SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback) override;
    void SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback) override;
    std::string GetParamName(int inParamId) const override;

    void SetMidiAssignMode(bool inOn) override;
    void SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback) override;
    int GetMidiAssignmentChangedParamId() const override { return mChangedParamId; }

    std::string GetCurrentMidiConfigName() const override { return mManager.GetCurrentMidiConfigName(); }
    bool IsCurrentMidiConfigFactory() const override { return mManager.GetCurrentConfig().mFactory; }
    bool IsCurrentMidiConfigModified() const override { return mManager.GetCurrentConfig().mModified; }
    void SetCurrentMidiConfigName(const ConfigKey& inKey) override;
    bool MidiConfigExists(const ConfigKey& inKey) const override;
    std::vector<std::string> GetMidiConfigNames(bool inFactory) const override;
    int GetNbMidiConfigs() const override { return static_cast<int>(mManager.GetMidiConfigs().size()); }
    void StoreCurrentMidiConfigAs(const std::string& inName) override;
    bool SaveCurrentMidiConfig() override { return false; }
    bool SaveAllMIDIConfigs() override { return false; }
    bool LoadUserMIDIConfigs() override { return true; }
    void DeleteMidiConfig(const ConfigKey& inKey) override;
    bool ExportCurrentMIDIConfigOnFile(const std::string& /*inPath*/, const std::string& /*inName*/) override
    {
        return false;
    }
    std::string ImportMIDIConfigFromFile(const std::string& /*inPath*/) override { return {}; }
    void NotifyMidiConfigChanged() override { mManager.NotifyAssignmentsChanged(); }

    std::string GetCurrentFallbackMidiConfigName() const override { return mFallbackName; }
    void SetCurrentFallbackMidiConfigName(const std::string& inName) override;
    void SelectMidiConfigForController(const std::string& inName) override;
    std::string GetDefaultConfigForController(const std::string& inController) const override;
    void SetDefaultConfigForController(const std::string& inController, const std::string& inName) override;
    std::string GetControllerFamilyName(const std::string& /*inController*/) const override { return "Generic"; }

    void AddListener(IMidiLearnListener* inListener) override { mListeners.push_back(inListener); }
    void RemoveListener(IMidiLearnListener* inListener) override;

private:
    const MidiConfig& ConfigOf(bool inFallback) const
    {
        return inFallback ? const_cast<MidiConfigManager&>(mManager).GetGlobalConfig() : mManager.GetCurrentConfig();
    }
    std::vector<IMidiLearnListener*> Listeners() const { return mListeners; }

    // MidiConfigManager::IListener
    void OnMidiConfigListChanged() override;
    void OnMidiLearnTargetChanged(std::int32_t inParamId, bool inFlag) override;
    void OnAssignmentChanged(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel, float inA,
                             float inB, float inC) override;
    void OnRangeChanged(std::int32_t inController, std::int32_t inChannel, float inMin, float inMax,
                        bool inGlobal) override;
    void OnRelativeChanged(std::int32_t inController, bool inGlobal) override;

    MidiConfigManager& mManager;
    NameOf mNameOf;
    int mChangedParamId;
    AssignModeSetter mAssignMode;
    std::string mFallbackName;
    std::map<std::string, std::string> mDefaults;
    std::vector<IMidiLearnListener*> mListeners;
};

} // namespace Vorlake::JuceVorlakeLib::MidiLearn
