// The hardware controllers' definitions at initialisation, and the services
// the output MIDI manager asks of the controller.
#include "VST3/BaseController.h"

#include "Midi/ControllerDefinitionReader.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/PresetBrowser.h"
#include "basictools/Log.h"

#include <sstream>

namespace Vorlake::WrapperLib
{

namespace
{
constexpr std::uint32_t kGlobalControllerLock = 67;
}

void BaseController::LoadHardwareControllerDefinitions()
{
    if (mMidiControllersPath.empty() || !mOutputMidiManager)
        return;
    try
    {
        const std::uint32_t instrument = mSlots[0][0].mInstrumentId;
        const ParamNameResolver resolver = [instrument](const std::string& inName) -> std::uint32_t {
            const auto [id, found] = FindSlotParamIdByName(instrument, 0, inName);
            return found ? id : UINT32_MAX;
        };
        mOutputMidiManager->LoadControllersFile(mMidiControllersPath, resolver);
        std::ostringstream names;
        for (const ControllerDefinition& definition : mOutputMidiManager->GetControllers())
            names << (names.tellp() > 0 ? ", " : "") << '"' << definition.mName << '"';
        CLog::Write("midi", kLogNotice, "Hardware controllers: ", names.str());
        // The definition named like the current MIDI configuration gets its
        // RPN and NRPN assignments as actions.
        const std::string& config = GetCurrentMidiConfigName();
        mOutputMidiManager->AddMidiConfigRpnActions(config, OutputMidiManager::GetRpnAssignments(*this, false), false);
        mOutputMidiManager->AddMidiConfigRpnActions(config, OutputMidiManager::GetRpnAssignments(*this, true), true);

        // Every parameter a definition's actions name is listened to.
        mOutputMidiManager->mListenedParamIds.clear();
        for (const ControllerDefinition& definition : mOutputMidiManager->GetControllers())
            for (const auto& [id, action] : definition.mParamActions)
                mOutputMidiManager->mListenedParamIds.insert(id);
        for (const std::int32_t id : mOutputMidiManager->mListenedParamIds)
            RegisterParamListener(static_cast<std::uint32_t>(id), mOutputMidiManager.get());
        std::vector<std::string> connected;
        mOutputMidiManager->FindConnectedDevice(connected);
        // The stored controller is not plugged in: a keyboard that is plugged
        // in and has a definition is taken, as if it had just arrived.
        if (mOutputMidiManager->GetOutputPort() == nullptr)
            for (const std::string& device : GetOutputDeviceNames())
                if (mOutputMidiManager->SelectControllerForDevice(device))
                    break;
    }
    catch (const std::exception& error)
    {
        CLog::Write("internal", kLogAssert, "assert fail  => ", RefusalText(error));
    }
}

void BaseController::OnMidiControllerLockState(std::int32_t inLockState)
{
    if (const std::optional<std::uint32_t> id = GetReservedGlobalParamId(kGlobalControllerLock, 0))
        SetParamValue(kSourceInternal, *id, ParamValue(inLockState == 2 ? 1.0f : 0.0f));
}

void BaseController::ResetHardwareDisplayBeforeControllerChange()
{
    SendDisplayQuitMessage();
}

void BaseController::SendDisplayQuitMessage()
{
    // Only the pad controller's display expects the quit text.
    if (mOutputMidiManager && mOutputHWManager && mOutputMidiManager->GetCurrentControllerName() == "Tessik")
        mOutputHWManager->ShowText("_Q");
}

void BaseController::OnHardwareControllerChanged(const std::string& inName, bool inSelected)
{
    if (!mPresetManager)
        return;
    PresetBrowserController& browser = PresetBrowserControllerOrThrow();
    // The tree the previous controller browsed is not the new one's.
    if (browser.IsHardwareBrowsing())
        browser.LeaveBrowsing(true);
    if (inSelected && mOutputHWManager && mOutputHWManager->BuildSysexBrowser(inName, false))
        mOutputHWManager->RefreshHardware(true);
    browser.SetHardwareControllerName(inName);
}

void BaseController::ShowMissingFilesNotice()
{
    // The manager is made at initialisation, before any editor: the library's
    // view tells the user once the editor opens.
    QueueDeferredTask([](BaseController& ioController) {
        if (JuceVorlakeLib::PresetBrowser* view = ioController.PresetBrowserControllerOrThrow().GetBrowser())
            view->ShowMissingFilesWarning();
    });
}

std::string BaseController::GetStoredTextSetting(const std::string& inName) const
{
    const auto it = mStoredTextSettings.find(inName);
    return it == mStoredTextSettings.end() ? std::string() : it->second;
}

void BaseController::SetStoredTextSetting(const std::string& inName, const std::string& inValue)
{
    mStoredTextSettings[inName] = inValue;
}

} // namespace Vorlake::WrapperLib
