// MIDI learn: controller assignments, the named configurations that hold
// them (user, factory and fallback), the selection of the current one and
// the controller takeover.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// An assembled RPN or NRPN message from the controller numbers 99/98 (NRPN) or
// 101/100 (RPN) and the data entry bytes 6 and 38, per channel.
struct MidiRPN
{
    struct Message
    {
        bool mNrpn = false;
        std::int32_t mNumber = 0;  // 14-bit parameter number
        std::int32_t mChannel = 0; // 0..15
        std::int32_t mData = 0;    // 14-bit value
    };

    std::int32_t mParamMsb = -1;
    std::int32_t mParamLsb = -1;
    std::int32_t mDataMsb = -1;
    std::int32_t mDataLsb = -1;
    std::int32_t mChannel = -1;
    bool mNrpn = false;

    // The complete message once the parameter number and both data bytes are known.
    std::optional<Message> BuildMessages() const;
};

// One controller assignment of a MIDI configuration. The range is kept as
// 7-bit values, as the configuration files store it.
struct MidiAssignmentEntry
{
    std::int32_t mParamId = -1;
    std::int32_t mMin7 = 0;
    std::int32_t mMax7 = 127;
    // 0 none, 1 hook, 2 scale, 3 legacy relative, 4 knob, 5 global.
    std::int32_t mTakeoverMode = 0;
    bool mRelative = false;
    bool mOnlyIfChanged = false;
    bool mEditable = false;
    bool mIgnore = false;

    float GetMin() const { return static_cast<float>(mMin7) / 127.f; }
    float GetMax() const { return static_cast<float>(mMax7) / 127.f; }
};

// A named MIDI configuration: controller assignments keyed by controller +
// channel x 130, and the RPN and NRPN tables keyed by (number, channel).
struct MidiConfig
{
    std::string mName;
    bool mFactory = false;
    bool mModified = false;
    bool mReadOnly = false;
    std::map<std::int32_t, MidiAssignmentEntry> mAssignments;
    std::map<std::pair<std::int32_t, std::int32_t>, MidiAssignmentEntry> mRpn;
    std::map<std::pair<std::int32_t, std::int32_t>, MidiAssignmentEntry> mNrpn;

    static std::int32_t Key(std::int32_t inController, std::int32_t inChannel)
    {
        return inController + inChannel * 130;
    }
    const MidiAssignmentEntry* Find(std::int32_t inController, std::int32_t inChannel) const;
    MidiAssignmentEntry* Find(std::int32_t inController, std::int32_t inChannel);
};

// MIDI learn configurations (user, factory and fallback), the global
// configuration, the selection of the current one and the controller
// takeover. Configurations come from "plugin.prefmidi.xml"-style files
// (LoadMidiConfigs); nothing is written back yet.
class MidiConfigManager
{
public:
    static constexpr int kNbChannels = 16;
    static constexpr int kNbControllersPerChannel = 130;
    static constexpr int kTakeoverBanks = 2;

    // Resolves a parameter name of a configuration file to an id (-1 unknown).
    using NameResolver = std::function<std::int32_t(const std::string&)>;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnMidiConfigListChanged() {}
        virtual void OnMidiLearnTargetChanged(std::int32_t /*inParamId*/, bool /*inFlag*/) {}
        virtual void OnAssignmentChanged(std::int32_t /*inParamId*/, std::int32_t /*inController*/,
                                         std::int32_t /*inChannel*/, float /*inA*/, float /*inB*/, float /*inC*/)
        {
        }
        virtual void OnRangeChanged(std::int32_t /*inController*/, std::int32_t /*inChannel*/, float /*inMin*/,
                                    float /*inMax*/, bool /*inGlobal*/)
        {
        }
        virtual void OnRelativeChanged(std::int32_t /*inController*/, bool /*inGlobal*/) {}
    };

    // The result of GetAssignment.
    struct AssignmentInfo
    {
        bool mFound = false;
        std::int32_t mParamId = -1;
        float mMin = 0.f;
        float mMax = 1.f;
        std::int32_t mTakeoverMode = 0;
        bool mRelative = false;
        bool mOnlyIfChanged = false;
    };

    MidiConfigManager();
    virtual ~MidiConfigManager() = default;

    // -- Configurations -----------------------------------------------------------------
    void LoadUserMidiConfigs(bool inAll);
    bool IsLoaded() const { return mLoaded; }
    void SetLoaded(bool inLoaded) { mLoaded = inLoaded; }
    // Reads the "midiconfig" elements of a file's "rootnode" (and the files its
    // "include" elements name); an existing configuration of the same name and
    // factory flag is replaced. False (logged with the path) when the file
    // cannot be read.
    bool LoadMidiConfigs(const std::string& inPath, bool inFactory, const NameResolver& inResolver);
    // The same for the hardware controllers' fallback configurations.
    bool LoadFallbackMIDIConfigs(const std::string& inPath, const NameResolver& inResolver, bool inUserFile);
    void AddMidiConfig(MidiConfig inConfig);
    virtual void DeleteMidiConfig(const std::string& inName);
    // A copy of the configuration of that name and factory flag; empty when none.
    MidiConfig GetMidiConfig(const std::string& inName, bool inFactory) const;
    const std::vector<MidiConfig>& GetMidiConfigs() const { return mConfigs; }
    // Selects a configuration by name; resets the takeover state when the name changes.
    bool SetCurrentMidiConfigName(const std::string& inName);
    const std::string& GetCurrentMidiConfigName() const { return mCurrentConfigName; }
    void SetCurrentFallbackMidiConfigName(const std::string& inName);
    MidiConfig& GetGlobalConfig() { return mGlobalConfig; }
    // The current configuration (an empty one when none is selected).
    MidiConfig& GetCurrentConfig();
    const MidiConfig& GetCurrentConfig() const;

    // -- Look-ups (controller 0..129, channel 0..15; anything else finds nothing) -------------
    // The assigned parameter id, or -1.
    virtual std::int32_t GetAssignedParamId(int inController, int inChannel, bool inGlobal = false) const;
    AssignmentInfo GetAssignment(int inController, int inChannel, bool inFallback) const;
    std::vector<std::pair<int, int>> GetParamAssignments(std::int32_t inParamId) const;
    // The parameter of an RPN or NRPN number on a channel, or -1.
    std::int32_t FindRpnParamId(std::int32_t inNumber, std::int32_t inChannel, bool inNrpn) const;

    // -- Changes ------------------------------------------------------------------------------
    // Refuses controllers 0, 32 and above 119 and a parameter that has an RPN or
    // NRPN; controller -1 removes the parameter's controller assignments.
    virtual bool SetMIDICCAssigned(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                   bool inGlobal);
    bool SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inGlobal);
    bool SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inGlobal);
    bool SetAssignmentEditable(bool inEditable, int inController, int inChannel, bool inGlobal);
    bool SetAssignmentTakeoverMode(std::int32_t inMode, int inController, int inChannel, bool inGlobal);
    // A factory configuration first takes a free user name (name_1 .. name_99).
    void MarkConfigModified(bool inGlobal);
    void SetDefaultTakeoverMode(std::int32_t inMode) { mDefaultTakeoverMode = inMode; }
    void SetGlobalTakeoverMode(std::int32_t inMode) { mGlobalTakeoverMode = inMode; }

    // -- Takeover ---------------------------------------------------------------------------
    // Decides whether an incoming controller value (already in the assignment's
    // range) is applied, and which value: ioValue holds the parameter's value on
    // entry. Bank 0 is the controller's path, bank 1 the audio thread's.
    bool ComputeTakeoverValue(int inBank, int inController, int inChannel, std::int32_t inMode, float inIncoming,
                              float& ioValue);
    void ResetTakeoverState(int inController, int inChannel);
    void ResetAllTakeoverStates();

    // -- Listeners ------------------------------------------------------------------------------
    void AddMidiConfigListener(IListener* inListener);
    void RemoveMidiConfigListener(IListener* inListener);
    virtual void NotifyAssignmentsChanged();
    virtual void NotifyAssignmentChanged(std::int32_t inParamId, std::int32_t inController, std::int32_t inChannel,
                                         float inA, float inB, float inC);
    void NotifyLearnTargetChanged(std::int32_t inParamId, bool inFlag);

protected:
    static bool IsValidCell(int inController, int inChannel)
    {
        return inController >= 0 && inController < kNbControllersPerChannel && inChannel >= 0 &&
               inChannel < kNbChannels;
    }
    MidiConfig& ConfigFor(bool inGlobal) { return inGlobal ? mGlobalConfig : GetCurrentConfig(); }
    const MidiConfig* FindConfig(const std::string& inName) const;

    struct TakeoverState
    {
        float mLastIncoming = -1.f;
        float mLastOutput = -1.f;
        std::int32_t mCaught = 0;
    };

    std::vector<MidiConfig> mConfigs;
    std::vector<MidiConfig> mFallbackConfigs;
    MidiConfig mGlobalConfig;
    MidiConfig mEmptyConfig;
    std::string mCurrentConfigName;
    std::string mFallbackConfigName;
    std::vector<IListener*> mListeners;
    std::vector<TakeoverState> mTakeover[kTakeoverBanks];
    std::int32_t mDefaultTakeoverMode = 0;
    std::int32_t mGlobalTakeoverMode = 0;
    bool mLoaded = false;
};

} // namespace Vorlake::JuceVorlakeLib
