#include "VST3/UndoControllerLink.h"

#include "Params/VstParam.h"
#include "Preset/IPresetManager.h"
#include "VST3/BaseController.h"

#include <algorithm>
#include <iterator>

namespace Vorlake::WrapperLib
{

ControllerUndo::ControllerUndo(BaseController& ioController) : mController(ioController)
{
    mUndo.SetWalkEndHandler([this] { OnWalkEnded(); });
    mUndo.SetCleanCheck([this] { return mPresetLink && !mPresetLink->GetManager().IsModified(); });
}

void ControllerUndo::OnWalkEnded()
{
    JuceVorlakeLib::IPresetManager* manager = mPresetLink ? &mPresetLink->GetManager() : nullptr;
    if (manager == nullptr)
        return;
    if (!manager->IsModified())
        mUndo.MarkClean();
    else if (mUndo.IsAtCleanMark())
        manager->AnnounceUnmodified();
}

void ControllerUndo::SetPresetManager(JuceVorlakeLib::IPresetManager* inManager,
                                      const std::filesystem::path& inTemporaryParent)
{
    mRecorder.SetPresetChangeSource(nullptr);
    // Changes recorded with the previous manager reload through it: they go too.
    if (mPresetLink)
        mUndo.Clear();
    mPresetLink.reset();
    if (inManager == nullptr)
        return;
    mPresetLink = std::make_unique<PresetManagerUndoLink>(*inManager, inTemporaryParent);
    mRecorder.SetPresetChangeSource(mPresetLink.get());
}

void ControllerUndo::SyncGestures(const std::set<std::uint32_t>& inIdsUnderEdition)
{
    std::vector<std::uint32_t> ended;
    std::set_difference(mGestureIds.begin(), mGestureIds.end(), inIdsUnderEdition.begin(), inIdsUnderEdition.end(),
                        std::back_inserter(ended));
    for (const std::uint32_t id : ended)
        mUndo.EndParamGesture(static_cast<std::int32_t>(id));
    for (const std::uint32_t id : inIdsUnderEdition)
        if (mGestureIds.count(id) == 0)
            mUndo.BeginParamGesture(static_cast<std::int32_t>(id));
    mGestureIds = inIdsUnderEdition;
}

bool ControllerUndo::IsUndoHostReady() const
{
    return !mController.IsNotReady();
}

bool ControllerUndo::IsUndoHostInitialised() const
{
    return mController.IsInitialised();
}

const ParamDescriptor& ControllerUndo::GetRecordedDescriptor(std::uint32_t inParamId)
{
    return mController.GetDescriptorOfId(inParamId);
}

bool ControllerUndo::IsMappedParamEnabled(std::uint32_t inParamId)
{
    return mController.GetParamMappingMgr().IsMappedParamEnabled(static_cast<std::int32_t>(inParamId));
}

std::optional<std::uint32_t> ControllerUndo::GetMacroMappingOfParam(std::uint32_t inParamId)
{
    std::int32_t target = -1;
    if (!mController.GetParamMappingMgr().GetMacroMappingOfParam(static_cast<std::int32_t>(inParamId), target))
        return std::nullopt;
    return static_cast<std::uint32_t>(target);
}

std::uint32_t ControllerUndo::GetRecordedInstrumentId(std::uint32_t inParamId)
{
    const std::uint32_t slot = GetSlotOfParamId(inParamId);
    return slot < BaseController::kSlotCount ? mController.GetSlotInstrumentId(slot) : 0;
}

std::string ControllerUndo::GetUndoParamName(std::uint32_t inParamId)
{
    return mController.GetParamInterface(inParamId)->GetName();
}

const ParamDescriptor& ControllerUndo::GetUndoParamDescriptor(std::uint32_t inParamId)
{
    return mController.GetDescriptorOfId(inParamId);
}

std::u16string ControllerUndo::GetUndoParamValueText(std::uint32_t inParamId, float inNormalized)
{
    const auto* param = dynamic_cast<const VstParam*>(mController.FindParamInSlot(inParamId));
    if (param == nullptr)
        return {};
    Steinberg::Vst::String128 text{};
    param->toString(inNormalized, text);
    std::u16string result;
    for (std::size_t i = 0; i < std::size(text) && text[i] != 0; ++i)
        result.push_back(static_cast<char16_t>(text[i]));
    return result;
}

std::string ControllerUndo::GetUndoParamUnit(std::uint32_t inParamId)
{
    const BaseParameter* param = mController.FindParamInSlot(inParamId);
    return param != nullptr ? param->GetUnit() : std::string();
}

void ControllerUndo::BeginUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId)
{
    mController.BeginEdit(inOrigin, inParamId);
}

void ControllerUndo::SetUndoParamValue(std::uint32_t inOrigin, std::uint32_t inParamId, const ParamValue& inValue)
{
    mController.PerformEditOnMessageThread(inOrigin, inParamId, inValue);
}

void ControllerUndo::EndUndoEdit(std::uint32_t inOrigin, std::uint32_t inParamId)
{
    mController.EndEdit(inOrigin, inParamId);
}

void ControllerUndo::MarkPresetModified()
{
    if (mPresetLink)
        mPresetLink->SetPresetModified();
}

} // namespace Vorlake::WrapperLib
