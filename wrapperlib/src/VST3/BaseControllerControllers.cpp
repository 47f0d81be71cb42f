// The hardware controllers' definitions at initialisation, and the services
// the output MIDI manager asks of the controller.
#include "VST3/BaseController.h"

#include "Midi/ControllerDefinitionReader.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/PresetBrowser.h"
#include "basictools/Log.h"

#include <algorithm>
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
    // What throws here (a refused definition, a definition naming an id that
    // has no parameter) ends initialize through its catch: the host is told
    // the instance failed rather than given one that plays with its hardware
    // controllers silently unbound.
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

        // Every parameter a definition's actions name is listened to, also
        // while no controller is current yet: choosing a controller (below,
        // or by the user later) registers only its control actions' targets,
        // so a controller chosen after a start without one would never get
        // these values, its displays and lights standing still with no sign.
        mOutputMidiManager->mListenedParamIds.clear();
        for (const ControllerDefinition& definition : mOutputMidiManager->GetControllers())
            for (const auto& [id, action] : definition.mParamActions)
                mOutputMidiManager->mListenedParamIds.insert(id);
        for (const std::int32_t id : mOutputMidiManager->mListenedParamIds)
            RegisterParamListener(static_cast<std::uint32_t>(id), mOutputMidiManager.get());
        std::vector<std::string> connected;
        mOutputMidiManager->FindConnectedDevice(connected);
        ChooseStartHardwareController(connected);
        // The chosen controller shows the browser's current selection.
        if (mOutputHWManager)
            mOutputHWManager->RefreshPreset(true);
    }
}

void BaseController::ChooseStartHardwareController(const std::vector<std::string>& inConnected)
{
    const auto id = GetReservedInternalParamId(kReservedInternalMidiController, 0);
    const BaseParameter* param = id ? FindParamInSlot(*id) : nullptr;
    // The start choice is made in "MIDI Controller": without it none is made.
    if (param == nullptr)
        return;
    // With nothing plugged in, a maker keyboard stored in the project is not
    // there: the generic layouts stand. Among several keyboards the stored
    // one (the manager's current) wins; else the one plugged in.
    const std::string stored = GetStoredTextSetting("MidiController");
    std::string chosen;
    if (inConnected.empty())
        chosen = IsGenericControllerName(stored) ? stored : std::string(kGenericControllerName);
    else if (inConnected.size() >= 2 && !stored.empty())
        chosen = mOutputMidiManager->GetCurrentControllerName();
    else
        chosen = inConnected.front();
    const auto& items = param->GetItemList().mNames;
    const auto it = std::find(items.begin(), items.end(), chosen);
    if (it == items.end())
        return;
    const std::size_t index = static_cast<std::size_t>(it - items.begin());
    const float value = items.size() > 1 ? static_cast<float>(index) / static_cast<float>(items.size() - 1) : 0.0f;
    SetParamValue(kSourceInternal, *id, ParamValue(value));
    SetCurrentFallbackMidiConfigName(chosen);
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
    const auto show = [](BaseController& ioController) {
        if (JuceVorlakeLib::PresetBrowser* view = ioController.PresetBrowserControllerOrThrow().GetBrowser())
            view->ShowMissingFilesWarning();
    };
    // The manager is made at initialisation, before any editor: a task run
    // then would find no library view, and the user would never be told. So
    // without an editor the warning waits for the next one; an editor already
    // open shows it from a message-thread task at once.
    if (GetPlugView() == nullptr)
    {
        QueueDeferredTask(show);
        return;
    }
    // By the time the task runs the controller may have been terminated and
    // deleted, which its token tells; a throw is logged, not let out into the
    // toolkit's message loop.
    std::weak_ptr<int> alive = mHardwareServicesAlive;
    juce::MessageManager::callAsync([this, alive, show] {
        if (alive.expired())
            return;
        try
        {
            show(*this);
        }
        catch (const std::exception& error)
        {
            CLog::Write("gui", kLogError, "The missing-files warning was not shown: ", error.what());
        }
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
