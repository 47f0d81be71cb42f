// The macro widgets' model over the plug-in's mapping manager: what the
// parameter selectors and the macro panel ask of the mappings, answered from
// the manager's tables and the controller's parameters. The few services of
// the controller and its preset manager that the widgets reach (part edit,
// preset edited, edit gestures) come in as hooks, so that the bridge also
// works over a test host without a controller.
#pragma once

#include "Macros/ParamMappingMgr.h"
#include "widgets/macros/MacroWidgetModel.h"

#include <functional>

namespace Vorlake::WrapperLib
{

class MacroWidgetBridge : public JuceVorlakeLib::IMacroWidgetModel, public JuceVorlakeLib::IMacroPanelModel
{
public:
    struct Services
    {
        // The preset manager's edited part (0 when it edits none).
        std::function<std::int32_t()> mGetEditedPart;
        std::function<void(std::int32_t)> mSetEditedPart;
        std::function<void()> mPresetEdited;
        std::function<void(std::int32_t)> mBeginEdit;
        std::function<void(std::int32_t)> mEndEdit;
    };

    MacroWidgetBridge(ParamMappingMgr& ioManager, IParamMappingHost& ioHost) : mManager(ioManager), mHost(ioHost) {}
    void SetServices(Services inServices) { mServices = std::move(inServices); }
    ParamMappingMgr& GetManager() const { return mManager; }

    // -- Both models ----------------------------------------------------------------------------
    std::int32_t GetCurrentSlot() const override { return mManager.GetCurrentSlot(); }
    bool IsMappingModeOn() const override { return mManager.IsMappingModeOn(); }
    void SetMappingModeParam(bool inOn) override { mManager.SetMappingModeParam(inOn); }
    void NotifyMacroAssignedParamChanged(std::int32_t inParamId, bool inAssigned) override
    {
        mManager.NotifyMacroAssignedParamChanged(inParamId, inAssigned);
    }

    // -- IMacroWidgetModel ----------------------------------------------------------------------
    JuceVorlakeLib::IMacroPanelSignals* GetMacroPanel() const override;
    void RecordParamSelector(JuceVorlakeLib::ParamSelector& ioSelector) override;
    void UnregisterParamSelector(JuceVorlakeLib::ParamSelector& ioSelector) override;
    std::vector<JuceVorlakeLib::ParamSelectorEntry> GetSelectorEntries(const std::string& inParamName,
                                                                       bool inWithPrefix) override
    {
        return mManager.GetSelectorEntries(inParamName, inWithPrefix);
    }
    bool SetSelectorDestination(const std::string& inParamName, const std::string& inDestination,
                                std::int32_t inMappingIndex, std::int32_t inIndirection) override
    {
        // A choice in a selector changes what the preset maps: the preset is
        // edited whether or not the destination was found (an unknown one
        // empties the storage slot), but not for an owner that is no
        // mappable parameter, which changes nothing.
        const bool found = mManager.SetSelectorDestination(inParamName, inDestination, inMappingIndex, inIndirection);
        if (mManager.IsMappableOwner(inParamName))
            SetCurrentPresetEdited();
        return found;
    }
    void BeginParamAssignment(const std::string& inParamName) override { mManager.BeginParamAssignment(inParamName); }
    std::int32_t GetMacroNumberOfParam(const std::string& inParamName) const override;
    void SelectEditedMacro(std::int32_t inIndex) override { mManager.SelectEditedMacro(inIndex); }
    bool IsAssignTargetSingleSlotOwner() const override;
    void SetEditedPart(std::int32_t inSlot) override;

    // -- IMacroPanelModel -----------------------------------------------------------------------
    void SetMacroPanel(JuceVorlakeLib::MacroContentPanel* inPanel) override;
    bool GetEditedMacroRows(std::int32_t inSlot, std::vector<JuceVorlakeLib::MacroRowParams>& outRows) const override;
    std::vector<std::int32_t> GetMacroParamIds(std::int32_t inSlot) const override;
    std::vector<std::int32_t> GetMacroNameParamIds(std::int32_t inSlot) const override;
    std::int32_t GetEditedMacroIndex() const override { return mManager.GetEditedMacroIndex(); }
    bool IsMacroMapped(std::int32_t inMacroIndex) const override { return mManager.IsMacroMapped(inMacroIndex); }
    bool IsTwoPartPreset() const override;
    std::int32_t GetPartEditMode() const override;
    void SetPartEditMode(std::int32_t inSlot) override { SetEditedPart(inSlot); }
    bool IsMidiLearnOn() const override;
    std::int32_t GetPendingAssignTarget() const override;
    void SetCurrentMapAssignTarget(std::int32_t inParamId) override { mManager.SetCurrentMapAssignTarget(inParamId); }
    void UpdateAssignTarget(std::int32_t inOwnerId) override { mManager.UpdateAssignTarget(inOwnerId); }
    bool GetMappingTarget(std::int32_t inOwnerId, std::size_t inIndex, std::int32_t& outTarget) const override
    {
        return mManager.GetMappingTarget(inOwnerId, outTarget, inIndex);
    }
    std::string GetTargetDisplayText(std::int32_t inTargetId) const override
    {
        return mManager.GetMappedParamDisplayName(inTargetId, false);
    }
    std::string GetPartMacroName(std::int32_t inTargetId) const override;
    bool SetMapping(std::int32_t inOwnerId, std::int32_t inTargetId, std::int32_t inIndex) override
    {
        return mManager.SetMapping(inOwnerId, inTargetId, inIndex);
    }
    void SetCurrentPresetEdited() override;
    void BeginEdit(std::int32_t inParamId) override;
    void EndEdit(std::int32_t inParamId) override;

private:
    const SlotMappings* Slot(std::int32_t inSlot) const;

    ParamMappingMgr& mManager;
    IParamMappingHost& mHost;
    Services mServices;
};

} // namespace Vorlake::WrapperLib
