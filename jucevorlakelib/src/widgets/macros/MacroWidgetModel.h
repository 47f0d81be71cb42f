// What the macro widgets (the parameter selector and the macro panel) need of the macro mapping
// manager. The plug-in side implements it over its mapping manager; the
// widgets never see the manager's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class MacroContentPanel;
class ParamSelector;

// One destination a selector offers: the slot it lies in (0 main, 1 and 2 the
// parts), the name handed back to the manager, and the text shown.
struct ParamSelectorEntry
{
    std::int32_t mSlot = 0;
    std::string mName;
    std::string mText;
};

// The signals of the macro panel that other widgets ask it to emit.
class IMacroPanelSignals
{
public:
    virtual void EmitOpenEditViewPanel(std::int32_t inSlot) = 0;
    virtual void EmitOpenMacroPanel() = 0;
    virtual void EmitCloseMacroPanel() = 0;

protected:
    ~IMacroPanelSignals() = default;
};

// What the macro mapping manager asks of the macro panel when mappings change.
// The manager holds the panel by this interface only: it needs none of the
// panel's widget code.
class IMacroPanel : public IMacroPanelSignals
{
public:
    // Rebinds and relabels everything for the edited macro of the current slot.
    virtual void UpdateMacroViews() = 0;
    // Enables the macro widgets and refreshes the views when showing.
    virtual void RefreshPanel() = 0;
    virtual void OnSlotCleared(std::int32_t inSlot) = 0;
    // Leaves the mapping-assign mode (what hiding the panel does).
    virtual void QuitAssignMode() = 0;
    // The add-destination button shows the mapping-assign mode: redrawn when it changes.
    virtual void RepaintAddDestination() = 0;
    // A macro was named or renamed: every widget that shows macro names reads the new one.
    virtual void ShowMacroNames() = 0;

protected:
    ~IMacroPanel() = default;
};

class IMacroWidgetModel
{
public:
    virtual ~IMacroWidgetModel() = default;

    // 0 main, 1 and 2 the parts.
    virtual std::int32_t GetCurrentSlot() const = 0;
    // The macro panel, null when none is built.
    virtual IMacroPanelSignals* GetMacroPanel() const = 0;

    virtual void RecordParamSelector(ParamSelector& ioSelector) = 0;
    virtual void UnregisterParamSelector(ParamSelector& ioSelector) = 0;
    virtual std::vector<ParamSelectorEntry> GetSelectorEntries(const std::string& inParamName, bool inWithPrefix) = 0;
    // False when the destination is not a parameter.
    virtual bool SetSelectorDestination(const std::string& inParamName, const std::string& inDestination,
                                        std::int32_t inMappingIndex, std::int32_t inIndirection) = 0;
    virtual void BeginParamAssignment(const std::string& inParamName) = 0;

    virtual bool IsMappingModeOn() const = 0;
    virtual void SetMappingModeParam(bool inOn) = 0;
    virtual void NotifyMacroAssignedParamChanged(std::int32_t inParamId, bool inAssigned) = 0;
    // The 1-based macro number of a macro, or of the macro a parameter is
    // mapped into; 0 when none.
    virtual std::int32_t GetMacroNumberOfParam(const std::string& inParamName) const = 0;
    virtual void SelectEditedMacro(std::int32_t inIndex) = 0;
    // A pending assignment target that is a single-slot owner whose target is
    // no macro.
    virtual bool IsAssignTargetSingleSlotOwner() const = 0;
    // The preset manager's part edit, when there is a preset manager.
    virtual void SetEditedPart(std::int32_t inSlot) = 0;
};

// One storage slot of a macro as the panel shows it: its owner, minimum and
// maximum, and its envelope (x and y of each point, then the point count).
struct MacroRowParams
{
    std::int32_t mOwner = -1;
    std::int32_t mMin = -1;
    std::int32_t mMax = -1;
    std::vector<std::int32_t> mEnvelopeX;
    std::vector<std::int32_t> mEnvelopeY;
    std::int32_t mPointCount = -1;
};

// What the macro content panel needs of the macro mapping manager.
class IMacroPanelModel
{
public:
    virtual ~IMacroPanelModel() = default;

    // The panel registers itself when built (null when it goes).
    virtual void SetMacroPanel(MacroContentPanel* inPanel) = 0;
    virtual std::int32_t GetCurrentSlot() const = 0;
    // The storage slots of the edited macro in a slot, false when that slot
    // has no family for it.
    virtual bool GetEditedMacroRows(std::int32_t inSlot, std::vector<MacroRowParams>& outRows) const = 0;
    virtual std::vector<std::int32_t> GetMacroParamIds(std::int32_t inSlot) const = 0;
    virtual std::vector<std::int32_t> GetMacroNameParamIds(std::int32_t inSlot) const = 0;
    virtual std::int32_t GetEditedMacroIndex() const = 0;
    virtual bool IsMacroMapped(std::int32_t inMacroIndex) const = 0;
    // The current preset is a multi preset with two parts.
    virtual bool IsTwoPartPreset() const = 0;
    // The preset manager's part-edit mode (0 off).
    virtual std::int32_t GetPartEditMode() const = 0;
    virtual void SetPartEditMode(std::int32_t inSlot) = 0;
    virtual bool IsMidiLearnOn() const = 0;
    virtual bool IsMappingModeOn() const = 0;
    virtual void SetMappingModeParam(bool inOn) = 0;
    // "CurrentMapAssignTargetParamId" as an id, -1 for none.
    virtual std::int32_t GetPendingAssignTarget() const = 0;
    virtual void SetCurrentMapAssignTarget(std::int32_t inParamId) = 0;
    virtual void UpdateAssignTarget(std::int32_t inOwnerId) = 0;
    virtual void NotifyMacroAssignedParamChanged(std::int32_t inParamId, bool inAssigned) = 0;
    virtual bool GetMappingTarget(std::int32_t inOwnerId, std::size_t inIndex, std::int32_t& outTarget) const = 0;
    // The display text of a target (empty when none).
    virtual std::string GetTargetDisplayText(std::int32_t inTargetId) const = 0;
    // The name of a target that is itself a named macro of its part, else empty.
    virtual std::string GetPartMacroName(std::int32_t inTargetId) const = 0;
    virtual bool SetMapping(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex) = 0;
    // Marks the current (main) preset edited.
    virtual void SetCurrentPresetEdited() = 0;
    // An edit gesture (origin 11) on a parameter.
    virtual void BeginEdit(std::int32_t inParamId) = 0;
    virtual void EndEdit(std::int32_t inParamId) = 0;
};

} // namespace Vorlake::JuceVorlakeLib
