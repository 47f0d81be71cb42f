// Macros and hardware knobs mapped onto engine parameters, per slot of the
// current preset (0 main, 1 and 2 the parts). The mappings live in storage
// parameters (each holds the index of the parameter mapped into it) with
// amount, base, total, minimum, maximum and envelope companions beside them;
// the manager keeps indexes over them, edits them, keeps base and total values
// in step and publishes an immutable snapshot of the tables for the audio
// thread after every change.
#pragma once

#include "Macros/MappingSnapshot.h"
#include "Macros/ParamMappingInstrumentData.h"
#include "Params/BaseParameter.h"
#include "widgets/macros/MacroWidgetModel.h"

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IMacroPanel;
class ParamSelector;
class PresetData;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::WrapperLib
{

class InstrumentParamDesc;
struct ParamDescriptor;
class UndoSystem;

// What the manager needs of the plug-in controller. Ids are slot-qualified.
class IParamMappingHost
{
public:
    virtual ~IParamMappingHost() = default;
    // The descriptors of the instrument a slot holds (null when none).
    virtual const InstrumentParamDesc* GetSlotDescriptors(std::int32_t inSlot) const = 0;
    virtual std::uint32_t GetSlotInstrumentId(std::int32_t inSlot) const = 0;
    virtual bool HasParam(std::int32_t inId) const = 0;
    virtual float GetFloatValue(std::int32_t inId) const = 0;
    // The 4-byte integer value of a data parameter (storage); -1 otherwise.
    virtual std::int32_t GetIntData(std::int32_t inId) const = 0;
    // The bytes of a data parameter (an audio sample, a text); empty otherwise.
    virtual std::string GetDataBytes(std::int32_t /*inId*/) const { return {}; }
    virtual void SetFloatValue(std::uint32_t inOrigin, std::int32_t inId, float inValue) = 0;
    virtual void SetDataValue(std::uint32_t inOrigin, std::int32_t inId, const void* inData, std::size_t inSize) = 0;
    virtual void RegisterListener(std::int32_t inId, IParamListener* inListener) = 0;
    virtual void UnregisterListener(std::int32_t inId, IParamListener* inListener) = 0;
    // The id of a reserved internal parameter ("MapControllerTab", ...) when it exists.
    virtual std::optional<std::int32_t> FindReservedParam(std::string_view inName) const = 0;
    // Null when the controller has no undo history.
    virtual UndoSystem* GetUndoSystem() = 0;
    // The current preset: multi-part (mode 1), its last-saved version text
    // ("5.1.9"), whether it was restored from the host's saved state.
    virtual bool IsMultiPreset() const = 0;
    virtual std::string GetPresetVersion() const = 0;
    virtual bool IsPresetFromState() const = 0;
    // The mapping configuration file ("mapping.pref.xml" of the resources).
    virtual std::string GetMappingFilePath() const = 0;
    // The text a parameter's views show for it changed (what it is mapped to).
    virtual void UpdateParamDisplayText(std::int32_t /*inId*/, const std::string& /*inText*/) {}
    // Edits the manager makes on the user's behalf: whether the controller
    // already has an edit gesture open, a gesture of the manager's own around a
    // value the host is to see, an undo entry for a value about to be written
    // (inForced skips the source rule) and the preset-edited notice.
    virtual bool IsEditInProgress() const { return false; }
    virtual void BeginEdit(std::int32_t /*inId*/) {}
    virtual void EndEdit(std::int32_t /*inId*/) {}
    virtual void AddUndoableChange(std::uint32_t /*inOrigin*/, std::int32_t /*inId*/, float /*inValue*/,
                                   bool /*inForced*/)
    {
    }
    virtual void SetPresetEdited(std::int32_t /*inId*/) {}
    // MIDI learn off, and no parameter selected for learning.
    virtual void SwitchMidiLearnOff() {}
    // The processing side's copy of a parameter's value, which its mapping
    // computations read, takes the value (nothing while it is not running).
    virtual void RecordMirrorValue(std::int32_t /*inId*/, float /*inValue*/) {}
    // Some MIDI controller is assigned to the parameter.
    virtual bool HasMidiAssignment(std::int32_t /*inId*/) const { return false; }
    // The preset the controller holds now, null when none: its identity and
    // values decide what a slot load keeps.
    virtual const JuceVorlakeLib::PresetData* GetCurrentPresetData() const { return nullptr; }
    // A preset or a state is being applied now.
    virtual bool IsLoadingPreset() const { return false; }
    // The preset browser follows the edited part; whether it lets the
    // hardware switch parts now. Both throw std::runtime_error when there is
    // no preset browser.
    virtual void SelectBrowserPart(std::int32_t /*inSlot*/) {}
    virtual bool BrowserAllowsPartSwitch(std::int32_t /*inFromSlot*/, std::int32_t /*inToSlot*/) { return true; }
    // The hardware's display of the edited part follows a slot switch.
    virtual void RefreshHardwarePart() {}
    // The descriptors of an instrument by catalogue index (a part's tables are
    // built before the part holds it); null when unknown.
    virtual const InstrumentParamDesc* GetInstrumentDescriptors(std::uint32_t /*inInstrumentId*/) const
    {
        return nullptr;
    }
};

// A control that shows a mappable parameter (a macro, a knob): the mapping
// assign mode highlights those that own mappings.
class IMappedControl
{
public:
    virtual ~IMappedControl() = default;
    virtual void ShowMappingOverlay(bool inShow) = 0;
    // Shows its overlay whatever the mode.
    virtual bool AlwaysShowsMappingOverlay() const { return false; }
};

// One storage slot that drives a given target.
struct MappingEntry
{
    struct Envelope
    {
        std::int32_t mPointCountParam = -1;
        std::vector<std::int32_t> mX;
        std::vector<std::int32_t> mY;
        std::size_t mSteps = 0;
        std::size_t mAttached = 0;
        bool IsComplete() const { return mAttached >= 2 * mSteps + 1; }
    };
    std::int32_t mOwner = -1;
    float mOwnerValue = -1.0f;
    std::int32_t mBaseValueParam = -1;
    std::int32_t mTotalValueParam = -1;
    std::int32_t mMinParam = -1;
    std::int32_t mMaxParam = -1;
    std::int32_t mAmountParam = -1;
    Envelope mEnvelope;
};
using MappingEnvelope = MappingEntry::Envelope;

// One destination the parameter selector offers: the slot it maps in, the
// destination's parameter name and the text shown (the widgets' own type).
using ParamSelectorEntry = JuceVorlakeLib::ParamSelectorEntry;

// A storage slot of the loading slot's tables: its owner, what it maps (for
// a hardware knob: its single target and that target's own target) and its
// position within the owner's run.
struct MappedParamRecord
{
    std::int32_t mOwner = -1;
    std::int32_t mMapped = -1;
    std::int32_t mMappedOfMapped = -1;
    std::int32_t mPosition = 0;
};

struct MappingConfig
{
    std::string mName;
    std::int32_t mType = 0; // 0 direct, 1 by instrument, 2 by slot
    std::vector<MappingPage> mPages;
    bool mDefaultMapping = false;
    std::vector<std::string> mSlotPrefixes = std::vector<std::string>(3);
    std::int32_t mMacroIndex = -1;
    std::int32_t mDestSlot = -1; // -1 current, -2 any
};

struct MappingFamily
{
    std::vector<std::int32_t> mStorageParamIds;
    std::vector<std::int32_t> mMappedParamIds;
    std::vector<std::int32_t> mOwnerParamIds;
    std::vector<std::int32_t> mAmountParamIds;
    std::vector<std::int32_t> mBaseValueParamIds;
    std::vector<std::int32_t> mTotalValueParamIds;
    std::vector<std::int32_t> mMinParamIds;
    std::vector<std::int32_t> mMaxParamIds;
    std::vector<MappingEnvelope> mEnvelopes;
    std::set<std::string> mTargetNames;
    std::int32_t mKind = 0;
    std::int32_t mConfigSlot = 0;
};

struct MappableParamInfo
{
    const MappingConfig* mConfig = nullptr;
    std::string mName;
    std::string mMappingParam;
    std::uint64_t mNbMapping = 1;
    std::int32_t mSlot = -1;
};

struct StorageRef
{
    std::string mFamily;
    std::size_t mIndex = 0;
    std::int32_t mSlot = 0;
    std::int32_t mReadingSlot = 0;
};

struct SlotMappings
{
    std::int32_t mSlotIndex = 3;
    std::uint32_t mInstrumentId = 0;
    bool mButtonHeld = false;
    std::map<std::string, MappingFamily> mFamilies;
    std::vector<std::int32_t> mMacroParamIds;
    std::vector<std::int32_t> mMacroNameParamIds;
    std::vector<std::string> mMacroNames;
    std::unordered_map<std::int32_t, MappableParamInfo> mMappableParams;
    std::set<std::int32_t> mListenedParams;
    std::unordered_map<std::int32_t, StorageRef> mStorageIndex;

    MappingFamily* FindMacroFamily(std::int32_t inMacroIndex);
    bool InitMacroParams(std::int32_t inSlot, const InstrumentParamDesc& inDescriptors, std::size_t inExpected);
};

class ParamMappingMgr : public IParamListener
{
public:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kSlotStride = 1000000;

    explicit ParamMappingMgr(IParamMappingHost& inHost);
    ~ParamMappingMgr() override;

    // -- Lifecycle ----------------------------------------------------------------------
    // Attaches the preset manager once (a second call keeps the first and
    // returns true); reads the mapping configuration file: false when it is bad.
    bool SetPresetManager(void* inPresetManager, std::uint32_t inInstrumentId);
    bool HasPresetManager() const { return mPresetManager != nullptr; }
    void SetHardwareControllerNames(std::vector<std::string> inNames) { mControllerNames = std::move(inNames); }
    bool InitializeSlot(std::int32_t inSlot, std::uint32_t inInstrumentId);
    void SwapSlotTables(std::int32_t inSlot);
    bool ClearSlot(std::int32_t inSlot, bool inRemapMainMacros);
    void ResetAllSlots();
    void SetReady(bool inReady) { mReady = inReady; }
    bool IsReady() const { return mReady; }
    void SetGuiLoading(bool inLoading) { mGuiLoading = inLoading; }

    // -- Configuration file -----------------------------------------------------------------
    // Reads the mapping file; false, with GetConfigProblem() naming the file
    // and what is wrong with it, when it is damaged.
    bool LoadConfig();
    // Why the mapping file could not serve, naming it: empty while nothing
    // went wrong.
    const std::string& GetConfigProblem() const { return mConfigProblem; }
    bool LoadMappedParams(const XmlNode* inElement, const std::string& inPrefix, std::int32_t inBlockIndex);
    bool LoadSlotDestinations(const XmlNode* inParam, MappingConfig& ioConfig);
    // A host instrument's parts: the default macros of every instrument that
    // has its own mapping file under the resources folder.
    void LoadHostedDefaultMacros(const std::string& inResourcesFolder);
    std::uint32_t GetCurrentMappingPage(std::int32_t inType) const;
    const std::vector<MappingConfig>& GetMappingConfigs() const { return mMappingConfigs; }
    const MappingConfig* FindConfig(std::string_view inName) const;
    const std::vector<std::vector<DefaultMappingMacro>>& GetDefaultMappingMacros() const
    {
        return mDefaultMappingMacros;
    }

    // -- Slot selection and loading -----------------------------------------------------------
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;
    // Loads the tables of the slots the current preset uses (inAfterEachSlot
    // runs after each), generates default macros for a part asked of a
    // single preset, and makes the slot to edit current.
    void SelectSlot(std::int32_t inSlot, const std::function<void()>& inAfterEachSlot = {});
    // A whole preset is being loaded: the base values and the cached mapped
    // ids of the previous preset are dropped. A base found in the list is
    // taken as it stands (GetOrAddBaseValue), so one the new preset's slot
    // load does not write again would start a later mapping from the former
    // preset's value. The next SelectSlot reads the tables again from the
    // storage parameters; one asked while busy is made when the busy ends.
    void ForgetLoadedValues();
    // What a slot load takes from the defaults rather than from the preset.
    struct SlotLoading
    {
        bool mHardwareDefaults = false;
        bool mMacroDefaults = false;
        bool mPartialHardwareDefaults = false;
    };
    // inRequestedSlot is the slot SelectSlot was asked for; ioPresetHasMacros
    // becomes true when the preset carries macro data for inSlot.
    SlotLoading DecideSlotLoading(std::int32_t inRequestedSlot, std::int32_t inSlot, bool& ioPresetHasMacros) const;
    // The preset's values hold macro data for the slot ("__MacroN" above 0, a
    // mapped macro storage), or hardware knob mappings (parts only).
    static bool PresetHasMacroData(const JuceVorlakeLib::PresetData& inPreset, std::int32_t inSlot);
    static bool PresetHasHardwareData(const JuceVorlakeLib::PresetData& inPreset, std::int32_t inSlot);
    void LoadCurrentSlot(std::uint32_t inOrigin, bool inLoadHardwareDefaults, bool inLoadMacroDefaults,
                         bool inPartialHardwareDefaults, std::int32_t inSlot,
                         std::optional<std::int32_t> inMacroIndex = std::nullopt);
    std::int32_t GetCurrentSlot() const { return mCurrentSlot; }
    std::int32_t GetLoadingSlot() const { return mLoadingSlot; }
    const SlotMappings& GetSlot(std::int32_t inSlot) const { return mSlots[inSlot]; }
    std::int32_t ReadStorageParam(std::int32_t inStorageId, std::int32_t inSlot) const;
    void WriteStorageParam(std::int32_t inStorageId, std::int32_t inSlot, std::int32_t inMappedId,
                           MappingFamily* ioFamily, std::optional<std::size_t> inIndex = std::nullopt);

    // -- Internal parameter writers ------------------------------------------------------------
    void SetMappingModeParam(bool inOn);
    bool IsMappingModeOn() const { return mMappingModeOn; }
    void SetSplitPointModeParam(bool inOn);
    void SetCurrentMapAssignTarget(std::int32_t inParamId);
    void SelectHardwareSlot(std::int32_t inFromSlot, std::int32_t inToSlot);

    // -- Queries --------------------------------------------------------------------------------
    bool IsMacroMapped(std::int32_t inMacroIndex) const;
    bool HasMacroMappedToInternalParam() const;
    bool GetMappingTarget(std::int32_t inOwnerId, std::int32_t& outTargetId, std::size_t inIndex) const;
    bool GetSingleMappingTarget(std::int32_t inOwnerId, std::int32_t& outTargetId) const;
    // What a host automation of the owner moves along, which the undo
    // recording keeps out of the history: the single target a knob drives
    // (false for a macro, whose several targets are none of them its own).
    bool GetMacroMappingOfParam(std::int32_t inOwnerId, std::int32_t& outTargetId) const
    {
        return GetSingleMappingTarget(inOwnerId, outTargetId);
    }
    bool GetMappingTargetByOwnerName(std::string_view inOwnerName, std::int32_t& outTargetId, std::size_t inIndex,
                                     std::int32_t inSlot) const;
    bool GetOwnerTotalValueParam(std::int32_t inOwnerId, std::int32_t& outParamId) const;
    std::vector<std::int32_t> GetOwnersOfTarget(std::int32_t inTargetId) const;
    bool GetMappingEntry(std::int32_t inOwnerId, std::size_t inIndex, std::int32_t& outStorageId,
                         MappingEntry& outEntry, MappingFamily** outFamily = nullptr,
                         std::size_t* outPosition = nullptr);
    // Appends at most 36 entries; false (logged) when the target has more.
    bool FindMacroMappingsOfParam(std::int32_t inTargetId, std::vector<MappingEntry>& outEntries) const;
    bool GetMacroIndexOfParam(std::int32_t inParamId, std::int32_t& outMacroNumber) const;
    bool IsMappedParamStepped(std::int32_t inOwnerId) const;
    bool IsMappedParamEnabled(std::int32_t inOwnerId) const;
    std::int32_t GetEditedMacroIndex() const;
    void SelectEditedMacro(std::int32_t inIndex);
    // The name a mapping shows for a parameter: the instrument's own names
    // first, a knob the name of what it drives (after the slot prefixes on
    // the way), a macro its user name; empty for none.
    std::string GetMappedParamDisplayName(std::int32_t inParamId, bool inWithPrefix) const;
    void GetParamDisplayNameParts(std::int32_t inParamId, std::string& outName, std::string& ioPrefix,
                                  int inDepth) const;
    // Every storage slot of the loading slot but those of "__Mapped__", family by family.
    std::vector<MappedParamRecord> CollectMappedParams() const;
    // The display text of inParamId follows its mapping, then that of every
    // single-slot owner driving it, and of theirs, depth first (each once).
    void NotifyMappingChain(std::int32_t inParamId);
    // Every selector shows the target its storage slot maps (a newly built editor's).
    void RefreshMappedLabels();
    // Every slot's macro names read again from their name parameters: the
    // changes dropped while an editor was being built are taken.
    void RefreshMacroNames();
    // The macros of the current slot (ids), and whether the id is a target of some mapping.
    const std::vector<std::int32_t>& GetMacroParamIds() const { return mSlots[mCurrentSlot].mMacroParamIds; }
    bool IsParamMacroMapped(std::int32_t inParamId) const;
    // A parameter of a slot by name (slot-qualified id), and the descriptor of an id.
    std::optional<std::int32_t> FindParamIdByName(std::int32_t inSlot, std::string_view inName) const
    {
        return FindParamByName(inSlot, inName);
    }
    const ParamDescriptor* GetDescriptor(std::int32_t inId) const { return Descriptor(inId); }

    // -- Edits ------------------------------------------------------------------------------------
    void AssignParamToMacro(std::int32_t inTargetId);
    bool SetMapping(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex);
    void ResetMappingEntry(const MappingEntry& inEntry);
    std::int32_t UpdateAssignTarget(std::int32_t inParamId);
    std::int32_t GetAssignTarget() const { return mAssignTargetParamId; }

    // -- The parameter selector -------------------------------------------------------------
    // Starts the mapping-assign mode from a selector; always -1.
    std::int32_t BeginParamAssignment(std::string_view inParamName);
    // Maps the owner's storage slot onto a destination (following single-slot
    // owners inIndirection times); false when a name is unknown.
    bool SetSelectorDestination(std::string_view inOwnerName, std::string_view inDestinationName, std::int32_t inIndex,
                                std::int32_t inIndirection);
    // Whether the name is a mappable parameter of the main slot's instrument.
    bool IsMappableOwner(std::string_view inOwnerName) const;
    std::vector<ParamSelectorEntry> GetSelectorEntries(std::string_view inOwnerName, bool inWithPrefix);
    // The selectors register under their parameter in the main slot (borrowed,
    // until they unregister); an unknown name is logged and not recorded.
    void RecordParamSelector(std::string_view inParamName, JuceVorlakeLib::ParamSelector& ioSelector);
    void UnregisterParamSelector(std::string_view inParamName, JuceVorlakeLib::ParamSelector& ioSelector);
    // The parameter controls of mappable parameters register under their id
    // (borrowed, until they unregister): the mapping assign mode shows the
    // overlay of those that own mappings.
    void RegisterMappedControl(std::int32_t inParamId, IMappedControl& ioControl);
    void UnregisterMappedControl(std::int32_t inParamId, IMappedControl& ioControl);
    const std::vector<JuceVorlakeLib::ParamSelector*>& GetParamSelectors(std::int32_t inParamId) const;

    // -- The macro panel ----------------------------------------------------------------------
    // The panel sets itself when built and clears itself when destroyed.
    void SetMacroPanel(JuceVorlakeLib::IMacroPanel* inPanel) { mMacroPanel = inPanel; }
    JuceVorlakeLib::IMacroPanel* GetMacroPanel() const { return mMacroPanel; }
    // "MacroAssignedParamIdChanged" = 8 bytes: the id and the flag (0 or 1).
    void NotifyMacroAssignedParamChanged(std::int32_t inParamId, bool inAssigned);
    bool InsertEnvelopePoint(const MappingEnvelope& inEnvelope, float inX, float inY);
    void PerformMappedEdit(std::uint32_t inOrigin, std::int32_t inParamId);
    // An edit of a storage slot's base value parameter: its mapped target
    // takes the value as its base.
    void OnBaseValueParamEdited(std::uint32_t inOrigin, std::int32_t inParamId, float inValue);
    bool GenerateDefaultMacros(std::int32_t inPartSelector, std::optional<std::int32_t> inMacroIndex = std::nullopt);
    // The part parameter that the hardware knob driving macro inMacroIndex
    // reaches in the part mLoadingSlot; -1 when none.
    std::int32_t FindHardwareDefaultTarget(std::int32_t inMacroIndex) const;
    // Maps again the targets of a macro whose ranges left 0..1; true when
    // something was repaired.
    bool UnmapRemapParam(std::int32_t inSlot, std::int32_t inMacroIndex);
    // Makes a slot and macro the edited ones again (after a walk over every
    // macro, which leaves the last one walked selected).
    void RestoreEditedSelection(std::int32_t inSlot, std::int32_t inMacroIndex);
    // Makes inSlot the current slot, its mappings loaded, unless it is already.
    void ShowSlot(std::int32_t inSlot);
    static std::string DefaultMacroName(std::size_t inMacroIndex);
    // The index of the macro an item of a list names ("Macro 2": 1), when the
    // main slot has such a macro.
    std::optional<std::size_t> MacroOfItem(const std::string& inItem) const;
    // What a list shows for an item: a macro's own name for the item that
    // names the macro ("Macro N" while it has none), else the item.
    std::string MacroItemText(const std::string& inItem) const;
    const std::vector<std::int32_t>& GetMacroNameParamIds() const { return mSlots[0].mMacroNameParamIds; }
    // Told after every naming or renaming of a macro (on the thread of the
    // edit); the key removes it again.
    void AddMacroNameObserver(const void* inKey, std::function<void()> inObserver);
    void RemoveMacroNameObserver(const void* inKey);

    // -- Values --------------------------------------------------------------------------------
    float MappingContribution(const MappingEntry& inEntry, std::int32_t inTargetId) const;
    float SumMappingContributions(const std::vector<MappingEntry>& inEntries, std::int32_t inTargetId) const;
    void SetMappedBaseValue(std::uint32_t inOrigin, std::int32_t inTargetId, float inBase);
    void OnMappableParamChanged(std::uint32_t inOrigin, std::int32_t inParamId, float inValue);
    void ApplyOwnerEdit(std::uint32_t inOrigin, std::int32_t inOwnerId, float inValue);
    void ApplyOwnerValue(std::int32_t inOwnerId, float inValue);
    // The instrument's parameter links after inParamId was set through an owner.
    void ApplyParamLinks(std::int32_t inParamId);
    void AlignMacroWithTarget(std::uint32_t inOrigin, std::int32_t inMacroIndex, std::int32_t inStorageIndex);
    float GetOrAddBaseValue(std::int32_t inId, float inValue);
    void SetBaseValue(std::int32_t inId, float inValue);
    std::optional<float> FindBaseValue(std::int32_t inId) const;
    // Whether a mapped parameter holds what its base and the macros driving
    // it give (the total, clamped to 0..1): a notice of that value is no edit.
    bool HoldsMappedTotal(std::int32_t inParamId, float inValue) const;
    void UpdateBaseValues(std::vector<Macros::BaseValue>& outValues) const;
    bool UserChangedMacros() const { return mUserChangedMacros; }

    // -- The controller's edit path ------------------------------------------------------------
    // An edit of a mappable parameter: a macro re-applies its targets, a
    // single-slot owner drives its target.
    void OnOwnerEdited(std::uint32_t inOrigin, std::int32_t inOwnerId, float inValue);
    void OnMacroNameParamChanged(std::int32_t inParamId);
    // A parameter selected while the mapping-assign mode is on.
    void SelectTargetInMappingMode(std::int32_t inParamId, float inValue);
    // The targets of a macro of the current slot (by index).
    std::vector<std::int32_t> GetMacroTargets(std::int32_t inMacroIndex) const;
    bool IsMacroParam(std::int32_t inId) const { return IsMacro(inId); }
    // The id a gesture on a mapped parameter reports to the host: the id itself.
    std::uint32_t GetHostIdOfMappedParam(std::uint32_t inParamId) const { return inParamId; }
    void ClearPresetManager() { mPresetManager = nullptr; }
    // While busy (a modal operation), slot selections wait: the last one asked
    // meanwhile is made when the flag drops.
    void SetBusy(bool inBusy);
    // On hold while the manager puts a slot's mappings back: the values it
    // writes then come from the preset or the defaults, not from the user.
    bool IsOnHold() const { return mLoadingDepth > 0; }
    // The part buttons' transfer modes (a held part button copies to the other part).
    bool IsInPartTransferMode() const { return mPartTransferAssign[0] || mPartTransferAssign[1]; }
    bool mPartTransferAssign[2] = {false, false};
    // A held part button served another action (a transfer, a transposition,
    // an octave change): its release selects no slot. The mark waits for a
    // held button: set while none is held (a part edited from the hardware's
    // parts screen), it would swallow the next press, which then selects
    // nothing.
    void SetPartButtonUsed();
    bool IsPartButtonUsed() const { return mButtonUsed; }
    // The parameters the current transfer gesture already toggled; emptied
    // when the part button is released.
    bool IsTransferred(std::int32_t inParamId) const;
    void AddTransferred(std::int32_t inParamId) { mTransferredIds.push_back(inParamId); }
    const std::vector<std::int32_t>& GetTransferredIds() const { return mTransferredIds; }

    // -- Processing side ---------------------------------------------------------------------
    const Macros::SnapshotPublisher& GetPublisher() const { return mPublisher; }
    // Rebuilds and publishes the snapshot now (normally done at the end of every change).
    void PublishSnapshot();
    // While one lives, the changes made publish one snapshot, when the last
    // scope ends (a state applies thousands of values, each a change).
    class SnapshotScope
    {
    public:
        explicit SnapshotScope(ParamMappingMgr& ioManager);
        ~SnapshotScope();
        SnapshotScope(const SnapshotScope&) = delete;
        SnapshotScope& operator=(const SnapshotScope&) = delete;

    private:
        ParamMappingMgr& mManager;
    };
    std::uint64_t GetSnapshotGeneration() const { return mPublisher.GetGeneration(); }
    // True while a slot's tables are being selected, reselected for another
    // hardware controller or switched by a hardware part button: the audio
    // thread then maps nothing, since the published tables may name the slot
    // being left. Safe to read from any thread.
    bool IsMappingEditInProgress() const { return mMappingEditInProgress.load(std::memory_order_acquire); }

private:
    // Raises one of the three edit flags for its lifetime (an exception
    // included: a flag left set would stop every mapping on the audio thread
    // for the rest of the session) and keeps the thread-safe copy in step.
    class MappingEdit
    {
    public:
        MappingEdit(ParamMappingMgr& ioManager, bool& ioFlag);
        ~MappingEdit();
        MappingEdit(const MappingEdit&) = delete;
        MappingEdit& operator=(const MappingEdit&) = delete;

    private:
        ParamMappingMgr& mManager;
        bool& mFlag;
        bool mPrevious;
    };
    void NoteMappingEdits();
    using Batch = SnapshotScope; // defers the snapshot to the end of the outermost change
    struct LoadedMapping
    {
        std::int32_t mOwner = -1;
        std::int32_t mMapped = -1;
        std::int32_t mPosition = 0;
    };

    const ParamDescriptor* Descriptor(std::int32_t inId) const;
    // The parameter mapped into the storage slot that a companion parameter
    // (amount, envelope, base, minimum or maximum) belongs to.
    bool GetCompanionTarget(std::int32_t inParamId, const ParamDescriptor& inDescriptor, std::int32_t& outTarget) const;
    std::optional<std::int32_t> FindParamByName(std::int32_t inSlot, std::string_view inName) const;
    std::string ParamName(std::int32_t inId) const;
    // The descriptor's display name, else its name.
    std::string DisplayNameOf(std::int32_t inId) const;
    // The name a macro shows (DisplayNameOf for any other parameter).
    std::string OwnerDisplayName(std::int32_t inId) const;
    const MappableParamInfo* FindMappable(std::int32_t inOwnerId) const;
    std::int32_t OwnerSlot(const MappableParamInfo& inInfo) const;
    // The slot a family's stored indexes count in (kAnySlot: whole ids).
    static std::int32_t StorageSlotOf(std::int32_t inDestSlot, std::int32_t inOwnerSlot);
    std::int32_t ReadingSlot(const MappableParamInfo& inInfo) const;
    MappingFamily* FamilyOf(const MappableParamInfo& inInfo);
    const MappingFamily* FamilyOf(const MappableParamInfo& inInfo) const;
    bool IsMacro(std::int32_t inId) const;
    bool IsSwitch(std::int32_t inId) const;
    std::size_t MacroSteps() const;
    float Value(std::int32_t inId) const;
    void Write(std::uint32_t inOrigin, std::int32_t inId, float inValue);
    void ListenToMappedParam(std::int32_t inParamId);
    void InitMappableParameters(SlotMappings& ioTables, std::int32_t inSlot, std::uint32_t inInstrumentId,
                                const InstrumentParamDesc& inDescriptors);
    std::size_t CountMappingsOf(std::int32_t inTargetId) const;
    void ApplyDefaultMacroMapping(MappingFamily& ioFamily, const MappingConfig& inConfig, std::size_t inIndex,
                                  std::vector<LoadedMapping>& ioLoaded);
    float EvaluateMappingExpression(const std::string& inText, float inDefault, float inCurrent) const;
    // What the resolution of a destination reads of a parameter of a slot.
    MappingParamProbe Probe(std::int32_t inSlot, const std::string& inName) const;
    ResolvedMapping Resolve(const MappingDestination& inDestination, std::int32_t inSlot) const;
    // The name of a macro into its fixed-size text parameter.
    void WriteMacroName(std::uint32_t inOrigin, std::int32_t inNameParam, const std::string& inName);
    // The knob's default target on the current page (its layout pair for the
    // selected controller model), written into storage slot i; the id or -1.
    std::int32_t ApplyHardwareDefault(MappingFamily& ioFamily, const MappingConfig& inConfig, std::size_t inIndex,
                                      std::int32_t inConfigSlot);
    std::string SelectedControllerModel() const;
    void UpdateEntryCompanions(const std::vector<MappingEntry>& inEntries, std::int32_t inTargetId, float inBase,
                               float inTotal);
    void PropagateToOwners(const std::vector<MappingEntry>& inEntries, std::int32_t inTargetId, float inValue,
                           float inTotal);
    void WriteTargetTotal(std::int32_t inTargetId, float inTotal);
    bool IsBaseValueTracked(std::int32_t inParamId) const;
    // A host-visible macro of a part (slot 1 or 2) that drives several targets.
    bool IsPartMacro(std::int32_t inId) const;
    static bool IsPartParam(std::int32_t inId);
    // How many segments of an envelope are active (its point count parameter).
    std::size_t ActiveSegments(const MappingEnvelope& inEnvelope) const;
    // The switch case of AlignMacroWithTarget: inTargetOf gives the target of a storage slot.
    void AlignMacroWithSwitches(MappingFamily& ioFamily, std::size_t inIndex,
                                const std::function<std::int32_t(std::size_t)>& inTargetOf);
    void MarkChanged();
    std::unique_ptr<Macros::MappingSnapshot> BuildSnapshot() const;
    void RefreshStorageCache(std::int32_t inStorageId);

    void UpdateMacroViews();
    void RefreshMacroPanel();
    // The preset browser edits the slot too (logged when there is none).
    void TellBrowserPart(std::int32_t inSlot);
    // Each owner of a mapping in the current slot shows its overlay while the
    // assign mode is on (or always, when its control says so).
    void ShowMappingOverlays();
    bool LiveHasMacroData(std::int32_t inSlot) const;
    // A parameter's value as text (a data parameter's text, an item name)
    // and the step a discrete parameter stands at.
    std::string ParamValueText(std::int32_t inId) const;
    std::size_t StepIndex(std::int32_t inId) const;
    bool LiveHasHardwareData(std::int32_t inSlot) const;
    // The selectors registered under the owner that show this storage slot
    // take the target's name.
    void UpdateMappedLabels(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex, bool inMacroOwner);
    // The controls registered under an owner (or under every owner of a
    // slot's tables) show no mapping text.
    void ClearMappingTexts(std::int32_t inOwnerId);
    void ClearMappingTexts(const SlotMappings& inTables);
    // The indicators of the selectors of every owner of the loading slot: hidden,
    // then, for an owner a MIDI controller drives, what its final target is
    // (bipolar, two steps).
    void RefreshMappedControls();
    // The same, deciding from the owner whether it is a macro (drives several slots).
    void UpdateMappedLabels(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex);

    IParamMappingHost& mHost;
    void* mPresetManager = nullptr;
    JuceVorlakeLib::IMacroPanel* mMacroPanel = nullptr;
    std::vector<std::pair<const void*, std::function<void()>>> mMacroNameObservers;
    std::unordered_map<std::int32_t, std::vector<JuceVorlakeLib::ParamSelector*>> mParamControls;
    std::unordered_map<std::int32_t, std::vector<IMappedControl*>> mMappedControls;
    std::vector<std::string> mControllerNames;
    std::vector<MappingConfig> mMappingConfigs;
    // The mapping file and, when it could not be read, what is wrong with it
    // ("is missing", "cannot be read"): a family the description
    // names and the file lacks is reported with it.
    std::string mConfigPath;
    std::string mConfigFileState;
    std::string mConfigProblem;
    bool mMappingModeOn = false;
    std::int32_t mAssignTargetParamId = kNone;
    std::int32_t mCurrentSlot = 0;
    std::int32_t mLoadingSlot = 0;
    bool mHardwareSelectPending = false;
    bool mReselecting = false;
    bool mGuiLoading = false;
    bool mSelecting = false;
    // Any of the three edit flags above (all but the GUI flag), for the audio thread.
    std::atomic<bool> mMappingEditInProgress{false};
    bool mReady = false;
    bool mBusy = false;
    // The slot asked for while busy, selected when it ends (-1 none).
    std::int32_t mSlotAskedWhileBusy = -1;
    // Inside a slot load: the storage is put back, not edited.
    int mLoadingDepth = 0;
    std::uint32_t StorageOrigin() const;
    std::vector<std::pair<std::int32_t, float>> mBaseValues;
    SlotMappings mSlots[3];
    SlotMappings mBackupSlots[3];
    std::vector<std::vector<DefaultMappingMacro>> mDefaultMappingMacros;
    std::vector<InstrumentMappingInfo> mInstrumentMappingInfos;
    bool mUserChangedMacros = false;
    bool mSplitDone = false;
    bool mButtonUsed = false;
    std::vector<std::int32_t> mTransferredIds;
    std::vector<std::int32_t> mRegistered;

    Macros::SnapshotPublisher mPublisher;
    int mBatchDepth = 0;
    bool mDirty = false;
};

} // namespace Vorlake::WrapperLib
