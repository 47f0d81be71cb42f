// The MIDI assignment model: the entries that tie a control change, an RPN or
// an NRPN on a channel to a parameter, and one named configuration of them.
#pragma once

#include "basictools/TextEncoding.h"

#include <tsl/robin_map.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Vorlake::JuceVorlakeLib
{

struct MidiAssignmentConfig
{
    static constexpr int kNbChannels = 16;
    // 0..127 control changes, 128 channel aftertouch, 129 pitch bend.
    static constexpr int kNbControllersPerChannel = 130;
    static constexpr int kNbAssignableControllers = kNbChannels * kNbControllersPerChannel;
    // RPN and NRPN keys are number + channel x 16384.
    static constexpr int kNbRPNNumbers = 16384;
};

enum MidiControllerKind : std::int32_t
{
    kMidiControllerCC = 0,
    kMidiControllerRPN = 1,
    kMidiControllerNRPN = 2,
};

enum TakeoverMode : std::int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
    kTakeoverKnob = 4,
    kTakeoverGlobal = 5,
};
inline constexpr int kNbTakeoverModes = 6;
// The names the configuration files use, by mode.
inline constexpr const char* kTakeoverModeNames[kNbTakeoverModes] = {"none", "hook",  "scale", "legacy_relative",
                                                                     "knob", "global"};

// Half away from zero in double precision, as the files and the setters store ranges.
std::int32_t QuantiseRange(double inValue, std::int32_t inSteps);

struct MidiCCAssignment
{
    std::int32_t mParamId = -1;
    std::int32_t mRelative = 0;
    std::uint8_t mMin = 0;
    std::uint8_t mMax = 127;
    std::int32_t mTakeoverMode = kTakeoverNone;
    bool mIgnore = false;
    bool mEditable = false;
    bool mOnlyIfChanged = false;
    bool mNonExclusive = false;

    bool operator==(const MidiCCAssignment&) const = default;
};

struct MidiRPNAssignment
{
    bool mSendByAction = false;
    std::int32_t mParamId = -1;
    std::uint16_t mMin = 0;
    std::uint16_t mMax = 16383;
    bool mEditable = false;
    bool mNonExclusive = false;

    bool operator==(const MidiRPNAssignment&) const = default;
};

struct MidiControllerRef
{
    std::int32_t mNumber = -1;
    std::int32_t mChannel = 0;
    std::int32_t mKind = kMidiControllerCC;
};

// What a controller does: the not-found value is the default.
struct MidiAssignmentInfo
{
    std::int32_t mParamId = 0;
    bool mFound = false;
    float mMin = 0.f;
    float mMax = 1.f;
    std::int32_t mTakeoverMode = kTakeoverNone;
    bool mRelative = false;
    bool mIgnore = false;
    bool mOnlyIfChanged = false;
};

// How a configuration is found in a list: exact name and factory flag.
struct MidiConfigKey
{
    std::string mName;
    bool mFactory = false;
};

// One named configuration. Values: copying copies the name, the tables and the flags.
class MidiAssignmentIndex
{
public:
    static constexpr std::size_t kMaxNameLength = 127;
    // No table ever holds more entries than there are addressable keys; a
    // record refuses (and logs) anything beyond its capacity.
    static constexpr std::size_t kDefaultCapacity =
        static_cast<std::size_t>(MidiAssignmentConfig::kNbChannels) * MidiAssignmentConfig::kNbRPNNumbers;

    using CCTable = tsl::robin_map<std::int32_t, MidiCCAssignment>;
    using RPNTable = tsl::robin_map<std::int32_t, MidiRPNAssignment>;
    using ParamIndex = std::unordered_multimap<std::int32_t, MidiControllerRef>;

    std::string mName;
    CCTable mCCAssignments;
    RPNTable mRPNAssignments;
    RPNTable mNRPNAssignments;
    ParamIndex mParamIndex;
    bool mModified = false;
    bool mReadOnly = true;
    bool mFactory = false;
    // How many entries each table may hold.
    std::size_t mCapacity = kDefaultCapacity;

    // Cut to the field's 127 bytes between two characters: a name cut inside a
    // letter would be written to the user file as invalid UTF-8.
    void SetName(std::string_view inName) { mName = std::string(Utf8Prefix(inName, kMaxNameLength)); }
    MidiConfigKey GetKey() const { return {mName, mFactory}; }
    bool IsEmpty() const { return mCCAssignments.empty() && mRPNAssignments.empty() && mNRPNAssignments.empty(); }

    static std::int32_t ControllerIndex(int inController, int inChannel)
    {
        return inController + inChannel * MidiAssignmentConfig::kNbControllersPerChannel;
    }
    static std::int32_t RPNKey(int inNumber, int inChannel)
    {
        return inNumber + inChannel * MidiAssignmentConfig::kNbRPNNumbers;
    }

    // -- Control changes (nothing happens for a missing entry) ----------------------------------
    bool HasAssignment(int inController, int inChannel) const;
    std::int32_t FindAssignment(int inController, int inChannel) const;
    float GetMin(int inController, int inChannel) const;
    float GetMax(int inController, int inChannel) const;
    bool IsRelative(int inController, int inChannel) const;
    void SetRelative(int inController, int inChannel, bool inRelative);
    void SetRange(int inController, int inChannel, float inMin, float inMax);
    void SetTakeoverMode(int inController, int inChannel, std::int32_t inMode);
    bool IsEditable(int inController, int inChannel) const;
    void SetEditable(int inController, int inChannel, bool inEditable);
    bool IsNonExclusive(int inController, int inChannel) const;
    void SetNonExclusive(int inController, int inChannel, bool inNonExclusive);
    MidiAssignmentInfo GetCCAssignment(int inController, int inChannel) const;
    const MidiCCAssignment* FindCCEntry(int inController, int inChannel) const;
    // False (logged) when the table is full.
    bool AddCCAssignment(int inController, int inChannel, std::int32_t inParamId, bool inIgnore, bool inOnlyIfChanged);
    void RemoveCCAssignment(int inController, int inChannel);

    // -- RPN and NRPN ---------------------------------------------------------------------------
    bool AddRPNAssignment(int inNumber, int inChannel, std::int32_t inParamId, bool inSendByAction, bool inIsNRPN);
    void RemoveRPNAssignment(int inNumber, int inChannel, bool inIsNRPN);
    std::pair<float, float> GetRPNRange(int inNumber, int inChannel, bool inIsNRPN) const;
    void SetRPNRange(int inNumber, int inChannel, float inMin, float inMax, bool inIsNRPN);
    void SetRPNEditable(int inNumber, int inChannel, bool inEditable, bool inIsNRPN);
    bool IsRPNNonExclusive(int inNumber, int inChannel, bool inIsNRPN) const;
    void SetRPNNonExclusive(int inNumber, int inChannel, bool inNonExclusive, bool inIsNRPN);
    bool FindRPNAssignment(int inNumber, int inChannel, std::int32_t& outParamId) const;
    bool FindNRPNAssignment(int inNumber, int inChannel, std::int32_t& outParamId) const;

    // Copies parameters, ranges and flags of the other record into this
    // record's editable entries (a user's edits over a factory fallback).
    void MergeEditableFrom(const MidiAssignmentIndex& inOther);

    // The same tables with the same entries (names and flags aside).
    bool SameAssignments(const MidiAssignmentIndex& inOther) const;

private:
    RPNTable& RPNTableOf(bool inIsNRPN) { return inIsNRPN ? mNRPNAssignments : mRPNAssignments; }
    const RPNTable& RPNTableOf(bool inIsNRPN) const { return inIsNRPN ? mNRPNAssignments : mRPNAssignments; }
    MidiCCAssignment* FindCC(int inController, int inChannel);
    MidiRPNAssignment* FindRPN(int inNumber, int inChannel, bool inIsNRPN);
    const MidiRPNAssignment* FindRPN(int inNumber, int inChannel, bool inIsNRPN) const;
    void EraseReference(std::int32_t inParamId, std::int32_t inKind, std::int32_t inKey);
    void RemoveOtherAssignmentsOfParam(std::int32_t inParamId, const MidiControllerRef& inRef);
    bool HasRoom(std::size_t inSize, const char* inWhat) const;
};

} // namespace Vorlake::JuceVorlakeLib
