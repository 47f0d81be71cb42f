// MIDI learn configurations: the main list (factory and user configurations),
// the hardware controllers' fallback configurations, the working copies of the
// current and the fallback configuration, their files, the controller
// takeover and the listeners. Everything runs on the message thread except
// GetPublishedAssignment and ComputeTakeoverValue with bank 1, which the audio
// thread calls: it reads an immutable snapshot of both working copies,
// published after every selection or edit.
#pragma once

#include "Midi/MidiAssignmentIndex.h"
#include "basictools/SnapshotPublisher.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rapidxml
{
template <class Ch>
class xml_node;
template <class Ch>
class xml_document;
} // namespace rapidxml

namespace Vorlake::JuceVorlakeLib
{

// One RPN or NRPN message assembled from its controllers; mPresent is false
// (and the other fields say nothing) while the message is incomplete.
struct RpnNrpnMessage
{
    std::uint16_t mNumber = 0; // 14-bit parameter number
    std::uint16_t mValue = 0;  // 14-bit value
    bool mNrpn = false;
    std::int32_t mChannel = 0;
    bool mPresent = false;
};

// Collects the bytes of RPN and NRPN messages: controllers 99/98 (NRPN) or
// 101/100 (RPN) carry the parameter number, 6 and 38 the data value. A byte
// of 0x80 or more counts as not received; the parameter bytes start at 0, so
// data bytes alone on a first channel address parameter 0.
class MidiRPN
{
public:
    using Message = RpnNrpnMessage;
    static constexpr std::uint8_t kMissing = 0xFF;

    virtual ~MidiRPN() = default;

    // Stores the byte of controller 98 to 101, 6 or 38 received on that
    // channel: a new channel or a parameter byte marks both data bytes
    // missing. True when a data byte was stored (BuildMessages may then
    // complete a message); false for any other controller.
    bool Store(int inController, std::int32_t inChannel, std::uint8_t inByte);
    // The message once all four bytes are there (logged at debug level in
    // "midi"); all four are then missing again and the NRPN flag is cleared.
    // Not present otherwise, and nothing changes.
    RpnNrpnMessage BuildMessages();

    std::uint8_t mParamMsb = 0;
    std::uint8_t mParamLsb = 0;
    std::uint8_t mDataMsb = 0;
    std::uint8_t mDataLsb = 0;
    std::int32_t mChannel = -1;
    bool mNrpn = false;
};

// The names the controller code has always used for the record and its entries.
using MidiConfig = MidiAssignmentIndex;
using MidiAssignmentEntry = MidiCCAssignment;

// What the audio thread reads: every controller already resolved through the
// current and the fallback configuration.
struct MidiAssignmentSnapshot
{
    std::uint64_t mGeneration = 0;
    std::array<MidiAssignmentInfo, MidiAssignmentConfig::kNbAssignableControllers> mWithFallback{};
    std::array<MidiAssignmentInfo, MidiAssignmentConfig::kNbAssignableControllers> mWithoutFallback{};
};

class MidiConfigManager
{
public:
    static constexpr int kNbChannels = MidiAssignmentConfig::kNbChannels;
    static constexpr int kNbControllersPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;
    static constexpr int kTakeoverBanks = 2;
    static constexpr int kNbControllerNames = 16;
    static constexpr int kNbControllerFamilies = 3;
    // The hardware controllers the user can pick, and the families factory
    // configurations are named after.
    static const std::array<const char*, kNbControllerNames> kControllerNames;
    static const std::array<const char*, kNbControllerFamilies> kControllerFamilies;
    static constexpr const char* kEmptyConfigName = "Empty";
    static constexpr const char* kGenericConfigName = "Generic";

    // Resolves a parameter name of a configuration file to an id (-1 unknown).
    using NameResolver = std::function<std::int32_t(const std::string&)>;
    using ConfigList = std::vector<MidiAssignmentIndex>;
    using AssignmentInfo = MidiAssignmentInfo;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The configuration list or the current configuration changed: rebuild.
        virtual void OnMidiConfigChanged() {}
        // The parameter waiting for a controller changed (-1: none).
        virtual void OnParamSelectedForMidiCCAssignment(std::int32_t /*inParamId*/, bool /*inFallback*/) {}
        // An assignment was made, or removed when the parameter is -1.
        virtual void OnMidiAssignmentChanged(std::int32_t /*inParamId*/, int /*inController*/, int /*inChannel*/,
                                             float /*inMin*/, float /*inMax*/, bool /*inFallback*/)
        {
        }
        virtual void OnMidiAssignmentRangeChanged(int /*inController*/, int /*inChannel*/, float /*inMin*/,
                                                  float /*inMax*/, bool /*inFallback*/)
        {
        }
        virtual void OnMidiAssignmentRelativeChanged(int /*inController*/, bool /*inFallback*/) {}
        // Raised by nothing; kept so listeners keep their shape.
        virtual void OnMidiConfigReserved() {}
        virtual void OnFallbackMidiConfigChanged() {}
    };

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;
    MidiConfigManager(const MidiConfigManager&) = delete;
    MidiConfigManager& operator=(const MidiConfigManager&) = delete;

    // -- Lists ----------------------------------------------------------------------------------
    virtual void DeleteMidiConfig(const MidiConfigKey& inKey);
    // The user configuration of that name, else the factory one.
    void DeleteMidiConfig(const std::string& inName);
    void AddOrReplaceMidiConfig(const MidiConfigKey& inKey, MidiAssignmentIndex& ioRecord, bool inFallback);
    void AddMidiConfig(MidiAssignmentIndex inRecord);
    void MergeEditableAssignments(const MidiConfigKey& inKey, MidiAssignmentIndex& ioRecord, bool inFallback);
    bool MidiConfigExists(const MidiConfigKey& inKey, bool inFallback = false) const;
    bool FallbackMidiConfigExists(const std::string& inName) const;
    int FindMidiConfigIndex(const MidiConfigKey& inKey, bool inFallback) const;
    // The listed record, or the empty record when absent.
    const MidiAssignmentIndex& GetMidiConfig(const MidiConfigKey& inKey, bool inFallback = false) const;
    MidiAssignmentIndex GetMidiConfig(const std::string& inName, bool inFactory) const;
    std::vector<std::string> GetMidiConfigNames(bool inFactory) const;
    int GetNbMidiConfigs() const { return static_cast<int>(mConfigs.size()); }
    const ConfigList& GetMidiConfigs() const { return mConfigs; }
    const ConfigList& GetFallbackMidiConfigs() const { return mFallbackConfigs; }

    // -- Selection ------------------------------------------------------------------------------
    const MidiAssignmentIndex& GetCurrentMidiConfig(bool inFallback) const
    {
        return inFallback ? mCurrentFallbackConfig : mCurrentConfig;
    }
    const MidiAssignmentIndex& GetCurrentConfig() const { return mCurrentConfig; }
    const std::string& GetCurrentMidiConfigName() const { return mCurrentConfigName; }
    void SetCurrentMidiConfigName(const MidiConfigKey& inKey);
    // The user configuration of that name, else the factory one; true when one is listed.
    bool SetCurrentMidiConfigName(const std::string& inName);
    void SetCurrentFallbackMidiConfigName(const std::string& inName);
    std::string GetCurrentFallbackMidiConfigName() const { return mCurrentFallbackConfigName; }
    void MarkCurrentMidiConfigModified(bool inFallback);
    void MarkConfigModified(bool inFallback) { MarkCurrentMidiConfigModified(inFallback); }
    void StoreCurrentMidiConfigInList(bool inFallback);
    void SelectMidiConfigForController(const std::string& inControllerName);
    // SelectMidiConfigForController when the current configuration is a
    // factory one the user has not modified; true when it switched.
    bool SelectDefaultMidiConfigIfFactoryUnmodified(const std::string& inControllerName);
    static int GetControllerIndex(const std::string& inName);
    static int GetControllerFamily(const std::string& inName);
    const std::string& GetDefaultConfigForController(int inIndex) const
    {
        return mDefaultConfigForController[static_cast<std::size_t>(inIndex) % kNbControllerNames];
    }
    void SetDefaultConfigForController(int inIndex, const std::string& inName);
    const MidiConfigKey& GetDefaultConfig() const { return mDefaultConfig; }
    void SetDefaultConfig(const MidiConfigKey& inKey) { mDefaultConfig = inKey; }

    // The state of the plug-in: the current configuration as XML text.
    std::string GetCurrentMidiConfigAsXml() const;
    // Whether the plug-in's state carries the current configuration. Only the
    // stand-alone application asks: with the switch off its states leave the
    // MIDI setup out, and the user's configuration stays as it is on reload.
    bool IsMidiConfigSavedInState() const { return mMidiConfigSavedInState; }
    void SetMidiConfigSavedInState(bool inSaved) { mMidiConfigSavedInState = inSaved; }
    bool SetCurrentMidiConfigFromXml(const std::string& inText, std::string_view inSourceName = "<string>");

    // -- Files ----------------------------------------------------------------------------------
    // Where the files are: the factory file, the user file and the user fallback file.
    void SetFilePaths(std::string inFactoryFile, std::string inUserFile, std::string inUserFallbackFile);
    const std::string& GetUserFilePath() const { return mUserFile; }
    bool SaveMIDIConfigs(const std::string& inPath, bool inFallback);
    bool SaveAllMIDIConfigs();
    bool SaveMidiConfig(MidiAssignmentIndex& ioRecord, bool inFactoryFile);
    // True when the configuration existed before (the caller asks before overwriting).
    bool SaveMidiConfigToFile(MidiAssignmentIndex& ioRecord, const std::string& inPath, bool inFallbackList);
    // Whether the file write of the last SaveMidiConfig / SaveMidiConfigToFile failed.
    bool HasLastSaveFailed() const { return mLastSaveFailed; }
    bool LoadAllMIDIConfigs(bool inWithFactoryFile);
    bool LoadMIDIConfigs(const std::string& inPath, bool inFallback, const NameResolver& inResolver, bool inUserFile);
    bool LoadMIDIConfigs(const std::string& inPath, bool inFactory);
    bool LoadFallbackMIDIConfigs(const std::string& inPath, const NameResolver& inResolver, bool inUserFile);
    // A factory or a user file read with a parameter-name resolver (the controller's start-up).
    bool LoadMidiConfigs(const std::string& inPath, bool inFactory, const NameResolver& inResolver);
    bool ExportCurrentMIDIConfigOnFile(const std::string& inPath, const std::string& inName);
    bool ImportMIDIConfigFromFile(const std::string& inPath, std::string& outName);
    // The product's own controller file of fallback configurations (empty: none).
    void SetProductControllerFile(std::string inPath) { mProductControllerFile = std::move(inPath); }

    // Reads every "midiconfig" child of an element.
    static void GetMidiConfigsFromXmlDocument(ConfigList& outList, const rapidxml::xml_node<char>* inParent,
                                              const NameResolver& inResolver);
    static void WriteMidiConfigNode(rapidxml::xml_document<char>& ioDocument, rapidxml::xml_node<char>* ioParent,
                                    const MidiAssignmentIndex& inRecord, bool inFallbackForm);

    bool IsLoaded() const { return mConfigsLoaded; }
    void SetLoaded(bool inLoaded);
    void LoadUserMidiConfigs(bool inWithFactoryFile) { LoadAllMIDIConfigs(inWithFactoryFile); }

    // -- Look-ups (message thread, on the working copies) ---------------------------------------
    // cc + channel x 130; logs an assertion failure for each check that
    // numbers out of range fail, and answers the sum all the same.
    static int GetAssignableControllerIndex(int inController, int inChannel);
    AssignmentInfo GetAssignment(int inController, int inChannel, bool inUseFallback) const;
    // The assigned parameter id, or -1.
    virtual std::int32_t GetAssignedParamId(int inController, int inChannel, bool inFallback = false) const;
    std::vector<std::pair<int, int>> GetParamAssignments(std::int32_t inParamId, bool inFallback = false,
                                                         bool inOnlyNonExclusive = false) const;
    // The parameter of an RPN or NRPN number on a channel, or -1: the fallback
    // configuration's entry, else the current one's.
    std::int32_t FindRpnParamId(std::int32_t inNumber, std::int32_t inChannel, bool inNrpn) const;

    // -- Audio thread ---------------------------------------------------------------------------
    // The published answer of GetAssignment: no lock, no allocation.
    AssignmentInfo GetPublishedAssignment(int inController, int inChannel, bool inUseFallback,
                                          std::size_t inReader = 0) const;
    const SnapshotPublisherOf<MidiAssignmentSnapshot>& GetPublisher() const { return mPublisher; }

    // -- Changes --------------------------------------------------------------------------------
    // Controller -1 removes the parameter's assignments (false when it has none);
    // a controller outside 0..129 is refused.
    virtual bool SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                   bool inFallback);
    virtual bool SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback);
    // The take-over mode of one entry (0 follows the global pick-up mode);
    // the controller has to catch its parameter again. Listeners hear it as a
    // relative/absolute change of that controller: the row shows both.
    bool SetAssignmentTakeover(std::int32_t inMode, int inController, int inChannel, bool inFallback);
    virtual bool SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback);
    virtual bool SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inFallback);
    bool SetRPNAssignmentEditable(bool inEditable, int inNumber, int inChannel, bool inIsNRPN, bool inFallback);
    bool SetAssignmentNonExclusive(bool inNonExclusive, int inController, int inChannel, bool inFallback);
    bool SetRPNAssignmentNonExclusive(bool inNonExclusive, int inNumber, int inChannel, bool inIsNRPN, bool inFallback);
    bool SetAssignmentTakeoverMode(std::int32_t inMode, int inController, int inChannel, bool inFallback);
    // The takeover mode of the controller's assignments on every channel of
    // the current configuration, as the hardware output binds its controls:
    // not an edit of the user's, so the configuration stays unmodified.
    void SetTakeoverModeOnAllChannels(int inController, std::int32_t inMode);
    void SetGlobalTakeoverMode(std::int32_t inMode);
    void SetDefaultTakeoverMode(std::int32_t inMode) { SetGlobalTakeoverMode(inMode); }
    std::int32_t GetGlobalTakeoverMode() const { return mGlobalTakeoverMode.load(std::memory_order_relaxed); }

    // -- Takeover -------------------------------------------------------------------------------
    // Decides whether an incoming controller value (already in the assignment's
    // range) is applied, and which value: ioValue holds the parameter's value on
    // entry. Bank 0 is the controller's path, bank 1 the audio thread's.
    bool ComputeTakeoverValue(int inBank, int inController, int inChannel, std::int32_t inMode, float inIncoming,
                              float& ioValue);
    void ResetTakeoverState(int inController, int inChannel);
    void ResetAllTakeoverStates();

    // -- Listeners ------------------------------------------------------------------------------
    void AddListener(IListener* inListener);
    void RemoveListener(IListener* inListener);
    void AddMidiConfigListener(IListener* inListener) { AddListener(inListener); }
    void RemoveMidiConfigListener(IListener* inListener) { RemoveListener(inListener); }
    virtual void NotifyMidiConfigChanged();
    virtual void NotifyMidiAssignmentChanged(std::int32_t inParamId, int inController, int inChannel, float inMin,
                                             float inMax, bool inFallback);
    void NotifyLearnTargetChanged(std::int32_t inParamId, bool inFallback);

protected:
    static bool IsValidCell(int inController, int inChannel)
    {
        return inController >= 0 && inController < kNbControllersPerChannel && inChannel >= 0 &&
               inChannel < kNbChannels;
    }
    MidiAssignmentIndex& WorkingCopy(bool inFallback) { return inFallback ? mCurrentFallbackConfig : mCurrentConfig; }
    ConfigList& ListOf(bool inFallback) { return inFallback ? mFallbackConfigs : mConfigs; }
    const ConfigList& ListOf(bool inFallback) const { return inFallback ? mFallbackConfigs : mConfigs; }
    static int FindMidiConfigIndex(const MidiConfigKey& inKey, const ConfigList& inList);
    // Builds and publishes the audio thread's snapshot of the working copies.
    void PublishSnapshot();

private:
    struct TakeoverState
    {
        float mLastIncoming = -1.f;
        float mLastOutput = -1.f;
        std::int32_t mCaught = 0;
    };
    // The audio thread's entry: its own fields in relaxed atomics, and the
    // reset count it last honoured.
    struct AudioTakeoverState
    {
        std::atomic<float> mLastIncoming{-1.f};
        std::atomic<float> mLastOutput{-1.f};
        std::atomic<std::int32_t> mCaught{0};
        std::atomic<std::uint32_t> mResetSeen{0};
    };
    bool ApplyTakeover(TakeoverState& ioState, std::int32_t inMode, float inIncoming, float& ioValue) const;
    AssignmentInfo ResolveAssignment(int inController, int inChannel, bool inUseFallback) const;
    bool LoadFile(const std::string& inPath, bool inFallback, const NameResolver& inResolver, bool inUserFile);
    // inOperation names the public operation in the messages.
    bool WriteFile(const std::string& inPath, const MidiAssignmentIndex* inSingle, bool inFallback,
                   const char* inOperation);

    MidiAssignmentIndex mEmptyConfig;
    std::string mCurrentConfigName;
    ConfigList mConfigs;
    MidiAssignmentIndex mCurrentConfig;
    MidiAssignmentIndex mCurrentFallbackConfig;
    std::string mCurrentFallbackConfigName;
    ConfigList mFallbackConfigs;
    bool mConfigsLoaded = false;
    bool mMidiConfigSavedInState = true;
    std::array<std::string, kNbControllerNames> mDefaultConfigForController;
    MidiConfigKey mDefaultConfig;
    std::atomic<std::int32_t> mGlobalTakeoverMode{0};
    std::vector<TakeoverState> mTakeover;
    std::vector<AudioTakeoverState> mAudioTakeover;
    // Resets asked of the audio thread's bank: one count for all entries, one per entry.
    std::atomic<std::uint32_t> mAllResets{0};
    std::vector<std::atomic<std::uint32_t>> mEntryResets;
    std::unordered_set<IListener*> mListeners;
    std::string mFactoryFile;
    std::string mUserFile;
    std::string mUserFallbackFile;
    std::string mProductControllerFile;
    bool mLastSaveFailed = false;
    SnapshotPublisherOf<MidiAssignmentSnapshot> mPublisher;
};

} // namespace Vorlake::JuceVorlakeLib
