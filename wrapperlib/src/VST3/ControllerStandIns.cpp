#include "VST3/ControllerStandIns.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

MidiConfigManager::MidiConfigManager()
    : mAssignments(kNbChannels * kNbControllersPerChannel), mGlobalAssignments(kNbChannels * kNbControllersPerChannel)
{
}

void MidiConfigManager::LoadUserMidiConfigs(bool)
{
    mLoaded = true;
}

bool MidiConfigManager::SetCurrentMidiConfigName(const std::string& inName)
{
    mCurrentConfigName = inName;
    return true;
}

std::int32_t MidiConfigManager::GetAssignedParamId(int, int) const
{
    return -1;
}

bool ParamMappingMgr::SetPresetManager(void*)
{
    return true;
}

void ParamMappingMgr::InitializeSlot(std::uint32_t inSlot, std::uint32_t inInstrumentId)
{
    if (inSlot < 3)
        mSlotInstrumentIds[inSlot] = inInstrumentId;
}

void ParamMappingMgr::SwapSlotTables(std::uint32_t) {}

void ParamMappingMgr::SelectSlot(std::uint32_t inSlot)
{
    if (mReady && !mBusy)
        mSelectedSlot = static_cast<std::int32_t>(inSlot);
}

void ParamMappingMgr::ResetAllMacros()
{
    mSelectedSlot = -1;
}

std::vector<std::string> OutputMidiManager::ParseControllerNames(const std::string& inPath, bool)
{
    CLog::Write("midi", kLogInfo, "[OutputMidiManager] no hardware controller support, ignoring ", inPath);
    return {};
}

} // namespace Vorlake::WrapperLib
