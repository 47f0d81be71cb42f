// What the controller records into the undo history: which parameter edits
// become parameter changes and with which old value, and how a whole preset
// load becomes one preset change. It stands apart from the controller and
// reaches it, and the preset manager, through the two small interfaces below.
//
// Message thread only (edits and the end of preset loads run there).
#pragma once

#include "Params/BaseParameter.h"
#include "Preset/PresetData.h"
#include "Undo/UndoSystem.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Vorlake::WrapperLib
{

struct ParamDescriptor;

// The controller as the recording sees it.
class IUndoRecordingHost
{
public:
    virtual ~IUndoRecordingHost() = default;
    // Not being torn down (the controller's "not ready" flag clear).
    virtual bool IsUndoHostReady() const = 0;
    virtual bool IsUndoHostInitialised() const = 0;
    // The descriptor of an id (the default descriptor for slots above 3).
    virtual const ParamDescriptor& GetRecordedDescriptor(std::uint32_t inParamId) = 0;
    // The id is a macro-mapped parameter whose mapping is enabled.
    virtual bool IsMappedParamEnabled(std::uint32_t /*inParamId*/) { return false; }
    // The macro that drives the mapped parameter, if any.
    virtual std::optional<std::uint32_t> GetMacroMappingOfParam(std::uint32_t /*inParamId*/) { return std::nullopt; }
    // Called after every recorded parameter change.
    virtual void OnParameterChangeRecorded() {}
    // The instrument of the slot the id belongs to (0 when the slot is unknown).
    virtual std::uint32_t GetRecordedInstrumentId(std::uint32_t /*inParamId*/) { return 0; }
};

// The preset manager as the recording of a preset load sees it.
class IPresetChangeSource
{
public:
    virtual ~IPresetChangeSource() = default;
    // All slot values with the current preset's identity and part lists.
    // Throws when the manager cannot capture (no parameter wrapper).
    virtual JuceVorlakeLib::PresetData CapturePresetForUndo() = 0;
    // The manager's current preset.
    virtual JuceVorlakeLib::PresetData GetCurrentPresetForUndo() = 0;
    virtual bool IsPresetModified() = 0;
    // The name of the current playlist entry (empty when none). Throws
    // std::runtime_error without a preset browser controller.
    virtual std::string GetPlaylistEntryName() = 0;
    // What the recorded change reloads the presets through.
    virtual IPresetUndoTarget& GetPresetUndoTarget() = 0;
};

class UndoRecorder
{
public:
    // Descriptor flags the recording reads.
    static constexpr std::uint32_t kFlagSavedInPreset = 0x2;
    static constexpr std::uint32_t kFlagNotRecorded = 0x20;
    static constexpr std::uint32_t kFlagSamplePath = 0x80;
    static constexpr std::uint32_t kFlagHistoryIgnoresUi = 0x2000;
    static constexpr std::uint32_t kFlagHistoryIgnoresEngine = 0x4000;

    UndoRecorder(UndoSystem& ioUndo, IUndoRecordingHost& ioHost, IUndoParamTarget& ioParams);

    // -- The recording switch ------------------------------------------------------------------
    // Switching off with inClear set empties the history.
    void SetUndoRecording(bool inOn, bool inClear, bool inUnused = false);
    bool IsUndoRecording() const { return mRecording; }
    // Set while the controller rebuilds parameters: nothing is recorded, and a
    // preset load that ends meanwhile clears the history.
    void SetUndoSuspended(bool inSuspended) { mSuspended = inSuspended; }
    bool IsUndoSuspended() const { return mSuspended; }

    // -- Parameter edits -----------------------------------------------------------------------
    // Whether an edit of this source on this parameter is recorded.
    bool ShouldRecordUndo(std::uint32_t inSource, std::uint32_t inParamId);
    // Records the edit of a parameter from its current value (old) to a new
    // one; with inForce the source rule is skipped.
    void AddParameterUndoableChange(std::uint32_t inSource, std::uint32_t inParamId, const ParamValue& inOld,
                                    const ParamValue& inNew, bool inForce = false);
    // When the parameter's current value already is the new value, the value
    // last recorded for it stands in as the old value (true). Either way the
    // new value is remembered.
    bool KeepGestureStartValue(std::uint32_t inParamId, ParamValue& ioOld, const ParamValue& inNew);
    // The host's edit that armed the skips has been applied, with the macro
    // moves it made: a skip left over would drop the next edit of that target
    // (the user's own, on a move the mapping made quietly) from the history.
    void ForgetSkippedEchoes() { mSkipIds.clear(); }
    // The last edit gesture ended: drop the transactions that hold no change.
    void OnEditGesturesEnded() { mUndo.RemoveEmptyTransactions(); }

    // -- Preset loads --------------------------------------------------------------------------
    // The manager whose loads are recorded (none: loads are not recorded).
    void SetPresetChangeSource(IPresetChangeSource* inSource) { mPresetSource = inSource; }
    // Around a preset load: captures the preset before it (recording is paused
    // meanwhile), then records the load as one change.
    // True when it opened a capture (none was open and recording is on).
    bool BeginPresetChangeUndo(std::int32_t inLoadArgument);
    void EndPresetChangeUndo();
    // Ends a capture without recording anything.
    void RestoreUndoRecording(bool inA, bool inB);
    bool IsCapturingPresetChange() const { return mCapture.mBusy; }

private:
    struct PresetCapture
    {
        bool mBusy = false;
        bool mWasEnabled = true;
        bool mModifiedBefore = false;
        std::int32_t mLoadArgument = 0;
        JuceVorlakeLib::PresetData mBefore;
        std::string mPlaylistNameBefore;
    };
    void EndCapture();
    // The undo steps other instruments group their changes into: whether the
    // change is recorded at all (g), after it has started or ended a group.
    bool ApplyInstrumentUndoGroups(std::uint32_t inSource, std::uint32_t inParamId, const std::string& inName,
                                   const ParamValue& inNew);
    // The wavetable instrument's voices: a conversion to synthesis is one step.
    void ApplyConvertToSynthesisGroup(const std::string& inName, const ParamValue& inNew);

    UndoSystem& mUndo;
    IUndoRecordingHost& mHost;
    IUndoParamTarget& mParams;
    IPresetChangeSource* mPresetSource = nullptr;
    bool mRecording = true;
    bool mSuspended = false;
    std::map<std::string, float> mGestureStartFloats;
    std::map<std::string, std::string> mGestureStartData;
    std::set<std::uint32_t> mSkipIds;
    PresetCapture mCapture;
    // Per voice of the wavetable instrument: its conversion step is open.
    std::array<bool, 10> mConversionOpen{};
};

} // namespace Vorlake::WrapperLib
