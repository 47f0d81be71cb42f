/*
 * Adapts the plug-in controller to the interface the macro mapping manager works with, so that the
 * manager needs no knowledge of the controller class. Calls are translated and passed on: signed
 * parameter ids become the controller's unsigned ones, and plain floats or bytes become ParamValue
 * objects. The adapter keeps no state besides the controller reference, so answers follow the
 * controller's current state. A missing preset manager or hardware manager is tolerated with a
 * neutral answer, whereas a missing preset browser controller throws.
 */
#include "VST3/ControllerMappingHost.h"

#include "Midi/OutputHWManager.h"
#include "Params/EditSource.h"
#include "Params/ParameterDescriptors.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseController.h"
#include "basictools/Resources.h"
#include "platform/win32/Paths.h"

#include <cstring>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

namespace
{
// Local to this source file, so MakeControllerMappingHost() is the only way to get one and callers
// depend on the interface alone.
class ControllerMappingHost final : public IParamMappingHost
{
public:
    explicit ControllerMappingHost(BaseController& ioController) : mController(ioController) {}

    const InstrumentParamDesc* GetSlotDescriptors(std::int32_t inSlot) const override
    {
        // An instrument id of 0 means there is none, so an empty slot and a slot number out of
        // range both end as a null descriptor here.
        const std::uint32_t instrument = GetSlotInstrumentId(inSlot);
        return instrument != 0 ? FindInstrumentParamDesc(instrument) : nullptr;
    }
    std::uint32_t GetSlotInstrumentId(std::int32_t inSlot) const override
    {
        // Slots 0 to 2 are valid. The check comes before the cast below, which would turn -1 into
        // 4294967295.
        if (inSlot < 0 || inSlot > 2)
            return 0;
        // Slot 0 is the main instrument and has its own getter; slots 1 and 2 are looked up by
        // number.
        return inSlot == 0 ? mController.GetMainInstrumentId()
                           : mController.GetSlotInstrumentId(static_cast<std::uint32_t>(inSlot));
    }
    bool HasParam(std::int32_t inId) const override
    {
        // The cast keeps the bit pattern, so flag bits in an id survive the way from signed to
        // unsigned and back.
        return mController.FindParamInSlot(static_cast<std::uint32_t>(inId)) != nullptr;
    }
    float GetFloatValue(std::int32_t inId) const override
    {
        return mController.GetParamValueById(static_cast<std::uint32_t>(inId));
    }
    std::int32_t GetIntData(std::int32_t inId) const override
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(static_cast<std::uint32_t>(inId), size);
        // Stays -1 when the parameter has no data or its data is not exactly four bytes, so a
        // stored -1 looks the same as no value.
        std::int32_t value = -1;
        if (data != nullptr && size == sizeof value)
            std::memcpy(&value, data, sizeof value);
        return value;
    }
    std::string GetDataBytes(std::int32_t inId) const override
    {
        std::size_t size = 0;
        const std::uint8_t* data = mController.GetParamDataView(static_cast<std::uint32_t>(inId), size);
        // The explicit size keeps zero bytes inside the data. Missing data and data of length zero
        // both give an empty string.
        return data != nullptr ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    }
    void SetFloatValue(std::uint32_t inOrigin, std::int32_t inId, float inValue) override
    {
        // The origin is passed on unchanged, unlike in BeginEdit() and EndEdit(), which name the
        // editor as the source.
        mController.SetParamValue(inOrigin, static_cast<std::uint32_t>(inId), ParamValue(inValue));
    }
    void SetDataValue(std::uint32_t inOrigin, std::int32_t inId, const void* inData, std::size_t inSize) override
    {
        ParamValue value;
        value.SetData(inData, inSize);
        mController.SetParamValue(inOrigin, static_cast<std::uint32_t>(inId), value);
    }
    void RegisterListener(std::int32_t inId, IParamListener* inListener) override
    {
        mController.RegisterParamListener(static_cast<std::uint32_t>(inId), inListener);
    }
    void UnregisterListener(std::int32_t inId, IParamListener* inListener) override
    {
        mController.UnregisterParamListener(static_cast<std::uint32_t>(inId), inListener);
    }
    std::optional<std::int32_t> FindReservedParam(std::string_view inName) const override
    {
        // Reserved parameters are looked up by name in the main instrument's descriptors only.
        const InstrumentParamDesc* descriptors = GetSlotDescriptors(0);
        if (descriptors == nullptr)
            return std::nullopt;
        const auto [index, found] = descriptors->FindDescriptorByName(inName);
        // A matching name is not enough: the index must carry the internal flag and the parameter
        // must exist in the controller. An ordinary parameter that happens to have the name is
        // therefore reported as not found.
        if (!found || (index & kInternalParamFlag) == 0 || mController.FindParamInSlot(index) == nullptr)
            return std::nullopt;
        return static_cast<std::int32_t>(index);
    }
    UndoSystem* GetUndoSystem() override { return &mController.GetUndoSystem(); }
    bool IsMultiPreset() const override
    {
        const PresetManager* presets = mController.GetPresetManager();
        return presets != nullptr && presets->GetCurrentPreset().mId.mMode == JuceVorlakeLib::PresetDataId::eMode_Multi;
    }
    std::string GetPresetVersion() const override
    {
        const PresetManager* presets = mController.GetPresetManager();
        return presets != nullptr ? presets->GetCurrentPreset().mId.mMeridoxVersionLast : std::string();
    }
    bool IsPresetFromState() const override { return mController.IsCurrentPresetFromHostState(); }
    void UpdateParamDisplayText(std::int32_t inId, const std::string& inText) override
    {
        mController.SetParamTitle(static_cast<std::uint32_t>(inId), inText);
    }
    // True while any parameter is being edited, not a particular one.
    bool IsEditInProgress() const override { return mController.GetEditedParamId() != BaseController::kNoParamId; }
    void BeginEdit(std::int32_t inId) override
    {
        mController.BeginEdit(kSourceEditor, static_cast<std::uint32_t>(inId));
    }
    void EndEdit(std::int32_t inId) override { mController.EndEdit(kSourceEditor, static_cast<std::uint32_t>(inId)); }
    void AddUndoableChange(std::uint32_t inOrigin, std::int32_t inId, float inValue, bool inForced) override
    {
        const auto id = static_cast<std::uint32_t>(inId);
        const BaseParameter* param = mController.FindParamInSlot(id);
        if (param == nullptr)
            return;
        // The old value is read from the parameter at this moment, so the call has to come before
        // the new value is set. With 0.2 stored and 0.7 passed, the undo step goes from 0.2 to
        // 0.7; set first, both ends would be 0.7.
        mController.AddParameterUndoableChange(inOrigin, id, *param->GetValue(), ParamValue(inValue), inForced);
    }
    void SetPresetEdited(std::int32_t inId) override
    {
        const auto id = static_cast<std::uint32_t>(inId);
        const ParamDescriptor& descriptor = mController.GetDescriptorOfId(id);
        // The descriptor's flags decide, so edits of parameters that do not count as preset
        // content leave the preset unmodified.
        if (EditMarksPresetModified(descriptor.mFlags))
            mController.MarkPresetModified(id, GetSlotOfParamId(id), descriptor.mSingleId);
    }
    void RecordMirrorValue(std::int32_t inId, float inValue) override
    {
        // Updates only the preset manager's cached value; the parameter itself is not set here.
        if (PresetManager* presets = mController.GetPresetManager())
            presets->SetSlotParamValueCache(static_cast<std::uint32_t>(inId), inValue);
    }
    bool HasMidiAssignment(std::int32_t inId) const override { return !mController.GetParamAssignments(inId).empty(); }
    void SwitchMidiLearnOff() override
    {
        mController.SetMidiAssignMode(false);
        mController.SetParamIdSelectedForMidiCCAssignment(-1, false);
    }
    const JuceVorlakeLib::PresetData* GetCurrentPresetData() const override
    {
        const PresetManager* presets = mController.GetPresetManager();
        // Points at the preset manager's own preset, not at a copy, so it must not be kept beyond
        // the manager's lifetime.
        return presets != nullptr ? &presets->GetCurrentPreset() : nullptr;
    }
    bool IsLoadingPreset() const override
    {
        const PresetManager* presets = mController.GetPresetManager();
        // Any one of the three is enough, and the controller's two are still asked when there is
        // no preset manager.
        return (presets != nullptr && presets->IsLoading()) || mController.IsPresetLoading() ||
               mController.IsApplyingState();
    }
    void SelectBrowserPart(std::int32_t inSlot) override { Browser().SelectPart(inSlot); }
    bool BrowserAllowsPartSwitch(std::int32_t /*inFromSlot*/, std::int32_t /*inToSlot*/) override
    {
        // The slots play no part in the answer; the browser's check returns 0 when switching is
        // allowed.
        return Browser().CheckPartSwitch() == 0;
    }
    void RefreshHardwarePart() override
    {
        if (OutputHWManager* hardware = mController.GetOutputHWManager())
            hardware->OnPartSelectionChanged();
    }
    const InstrumentParamDesc* GetInstrumentDescriptors(std::uint32_t inInstrumentId) const override
    {
        return inInstrumentId != 0 ? FindInstrumentParamDesc(inInstrumentId) : nullptr;
    }
    std::string GetMappingFilePath() const override
    {
        // Only builds the path; whether the file exists is left to the caller.
        return Win32Layer::JoinPath(Resources::GetInstance()->GetResourcesFolder(), "mapping.pref.xml");
    }

private:
    PresetBrowserController& Browser() const
    {
        PresetBrowserController* browser = mController.GetPresetBrowserController();
        // Reached from SelectBrowserPart() and BrowserAllowsPartSwitch(), so callers of these two
        // must expect an exception when there is no browser controller.
        if (browser == nullptr)
            throw std::runtime_error(BaseController::kNoBrowserControllerError);
        return *browser;
    }

    // Not owned: the controller has to outlive every host made for it.
    BaseController& mController;
};
} // namespace

std::unique_ptr<IParamMappingHost> MakeControllerMappingHost(BaseController& ioController)
{
    return std::make_unique<ControllerMappingHost>(ioController);
}

} // namespace Vorlake::WrapperLib
