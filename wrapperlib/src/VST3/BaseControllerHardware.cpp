// Services for the hardware keyboards that browse presets and parts from
// their own buttons and screens: the browser's selection and status on the
// hardware, the part the hardware edits, the choice of the hardware
// controller by device name, the browse type, and the popup of a MIDI output
// port that failed to open.
#include "VST3/BaseController.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "GUI/JucedUIBuilder.h"
#include "PresetManager/PresetManager.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/DebugOutput.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"
#include "basictools/WorkerThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

// Reserved parameters of these services.
constexpr std::uint32_t kGlobalMapControllerTab = 13;
constexpr std::uint32_t kGlobalControllerLock = 67;
// Timer of the message listener that keeps the hardware in step with the browser.
constexpr int kHardwareSyncTimer = 1;
// The browser's background task is far enough to browse.
constexpr int kBackgroundBrowsable = 5;
// A browsing button held this long is a long press.
constexpr int kLongPressMs = 1000;
// Flag bit of a controller definition ("singleinstance_link"): tell the user
// about a port that fails.
constexpr int kCapabilityPortPopup = 9;

PresetBrowserController& BrowserOf(PresetBrowserController* inBrowser)
{
    if (inBrowser == nullptr)
        throw std::runtime_error(BaseController::kNoBrowserControllerError);
    return *inBrowser;
}

bool IsOnScreen(const juce::Component& inComponent)
{
    if (!inComponent.isVisible())
        return false;
    if (const juce::Component* parent = inComponent.getParentComponent())
        return parent->isShowing();
    const juce::ComponentPeer* peer = inComponent.getPeer();
    return peer != nullptr && !peer->isMinimised();
}

} // namespace

std::string NormaliseHardwareDeviceName(const std::string& inDeviceName)
{
    // A port number shows as " nn " with digits 1 to 9; a 0 is part of the name.
    static const std::regex kPortNumber("( [1-9][1-9] )");
    std::string name = std::regex_replace(inDeviceName, kPortNumber, "");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::toupper(inChar)); });
    return name;
}

bool OutputMidiManager::OnDeviceConnected(const std::string& inDeviceName)
{
    // A definition whose port names match the device is selected (its port
    // opened); else the "MIDI Controller" items are matched by name.
    if (SelectControllerForDevice(inDeviceName))
    {
        mConnectedDevices.push_back(inDeviceName);
        return true;
    }
    const std::string wanted = NormaliseHardwareDeviceName(inDeviceName);
    for (const std::string& definition : mDefinitionNames)
        if (NormaliseHardwareDeviceName(definition) == wanted)
        {
            mConnectedDevices.push_back(inDeviceName);
            // Selected as a choice of that name would select it.
            SelectControllerNamed(definition);
            return true;
        }
    return false;
}

void OutputMidiManager::RemoveConnectedDevice(const std::string& inDeviceName)
{
    std::erase(mConnectedDevices, inDeviceName);
    try
    {
        if (const ControllerDefinition* current = FindCurrentControllerForDevice(inDeviceName))
            SendOnCloseActions(*current);
    }
    catch (const std::exception& error)
    {
        CLog::Write("midi", kLogError, "OutputMidiManager: the close actions for \"", inDeviceName,
                    "\" stopped midway: ", error.what());
    }
}

void BaseController::SyncBrowserSelection(bool inFromTimer)
{
    if (!mPresetManager)
        return;
    PresetBrowserController& browser = BrowserOf(mPresetBrowserController);
    if (browser.IsPopulating() && browser.GetBackgroundStatus() != kBackgroundBrowsable)
        return;
    const int index = browser.GetSelectionIndex();
    const JuceVorlakeLib::PresetDataId preset = browser.GetPresetAtBrowsingPosition(0);
    if (!mOutputHWManager || !mOutputHWManager->ShowPreset(preset, index))
        browser.LoadPreset(preset);
    if (inFromTimer)
    {
        if (mMessageListener)
            mMessageListener->stopTimer(kHardwareSyncTimer);
        mHardwareDisplayRefreshed = true;
    }
}

bool BaseController::CycleHardwarePart()
{
    const auto tabId = GetReservedGlobalParamId(kGlobalMapControllerTab, 0);
    if (!mPresetManager || !tabId)
        return false;
    const std::int32_t m = std::clamp(mParamMappingMgr.GetCurrentSlot(), 0, 2);
    std::int32_t next = 1;
    const JuceVorlakeLib::PresetData& current = mPresetManager->GetCurrentPreset();
    if (current.mSlotIds.empty() || current.mSlotIds.front().mSlotFlagA)
    {
        next = (m + 1) % 3;
        if (mOutputHWManager && mOutputHWManager->AcceptsBank((m + 1) / 3) && mOutputHWManager->GetBrowserState() != 3)
            mOutputHWManager->SetControllingPart(next != 0);
    }
    const JuceVorlakeLib::PresetDataId& id = current.mId;
    if (id.mMode == JuceVorlakeLib::PresetDataId::eMode_Multi && (id.mInstrumentId == 1 || id.mInstrumentId == 60) &&
        id.mSlotFlagA && id.mSlotFlagB)
    {
        PresetBrowserController& browser = BrowserOf(mPresetBrowserController);
        if (const int refusal = browser.CheckPartSwitch(); refusal != 0)
            return refusal != 0;
        browser.SelectPart(next);
        return SetParamValue(kSourceInternal, *tabId, ParamValue(static_cast<float>(next) * 0.33333334f));
    }
    mParamMappingMgr.SelectHardwareSlot(m, next);
    return true;
}

void BaseController::SendBrowsingStatusToHardware()
{
    PresetBrowserController& browser = BrowserOf(mPresetBrowserController);
    const std::string status = browser.GetBrowsingStatus();
    if (!status.empty() && mOutputHWManager)
        mOutputHWManager->ShowText(browser.GetBrowsingStatusText(status));
}

void BaseController::RequestBrowserView()
{
    PresetBrowserController& browser = BrowserOf(mPresetBrowserController);
    const juce::Component* view = browser.GetViewComponent();
    if (view == nullptr || IsOnScreen(*view))
        return;
    browser.EmitRequestView();
}

void BaseController::SelectHardwareControllerByName(const std::string& inDeviceName)
{
    if (const auto id = GetReservedInternalParamId(kReservedInternalMidiController, 0))
    {
        SetParamValue(kSourceInternal, *id, ParamValue(0.0f));
        if (const BaseParameter* param = FindParamInSlot(*id); param != nullptr && param->GetNbItems() > 0)
        {
            const std::string wanted = NormaliseHardwareDeviceName(inDeviceName);
            const auto& items = param->GetItemList().mNames;
            for (std::size_t i = 0; i < items.size(); ++i)
            {
                std::string item = items[i];
                std::transform(item.begin(), item.end(), item.begin(),
                               [](unsigned char inChar) { return static_cast<char>(std::toupper(inChar)); });
                if (item == wanted)
                {
                    SetParamValue(kSourceInternal, *id, ParamValue(NormalisedOfItem(i, items.size())));
                    break;
                }
            }
        }
    }
    if (mPresetManager)
        BrowserOf(mPresetBrowserController).SetHardwareDeviceName(inDeviceName);
}

bool BaseController::SetBrowseType(int inType)
{
    if (mPresetManager)
        BrowserOf(mPresetBrowserController).SetBrowseType(inType);
    const auto lock = GetReservedGlobalParamId(kGlobalControllerLock, 0);
    if (!lock || inType < 0 || inType > 2)
        return false;
    return SetParamValue(kSourceInternal, *lock, ParamValue(inType == 2 ? 1.0f : 0.0f));
}

PresetBrowserController& BaseController::BrowsableBrowser()
{
    // The filter lists and the results follow the database once it is
    // populated; without an open editor nothing else refreshes them.
    PresetBrowserController& browser = BrowserOf(mPresetBrowserController);
    browser.WaitForPopulateTask();
    return browser;
}

void BaseController::HwBrowseFilter(int inStep, bool inSingleStep, float inFraction)
{
    if (!mPresetManager)
        return;
    RunWhenPresetsPopulated("Browse Filter", [this, inStep, inSingleStep, inFraction] {
        PresetBrowserController& browser = BrowsableBrowser();
        if (inStep == 0 && inFraction == 0.f)
            return;
        const auto display = browser.BrowseStep({inStep, inFraction}, inSingleStep);
        browser.SendBrowseDisplay(display);
        browser.WriteBrowsingStatus(display.line1, browser.GetBrowsingCategory());
        RequestBrowserView();
        if (mOutputHWManager)
            mOutputHWManager->ShowText(display.line1);
    });
}

bool BaseController::HoldBrowsingButton(bool inPressed)
{
    if (mMessageListener)
    {
        if (inPressed)
            mMessageListener->startTimer(kHardwareSyncTimer, kLongPressMs);
        else
            mMessageListener->stopTimer(kHardwareSyncTimer);
    }
    return inPressed;
}

void BaseController::HwValidateFilter(bool inPressed)
{
    if (!mPresetManager)
        return;
    RunWhenPresetsPopulated("Validate Filter", [this, inPressed] {
        // The button's timer first: a release that failed further on would
        // leave it running, and a long press the player never made would fire.
        const bool held = HoldBrowsingButton(inPressed);
        PresetBrowserController& browser = BrowsableBrowser();
        if (held)
            return;
        const auto display = browser.BrowseEnter(true);
        browser.SendBrowseDisplay(display);
        // The screen ends on the browsing status: what was chosen, and where.
        if (mOutputHWManager)
            mOutputHWManager->ShowText(browser.GetBrowsingStatusText(browser.GetBrowsingStatus()));
    });
}

void BaseController::HwBrowsePreset(int inStep)
{
    if (!mPresetManager)
        return;
    RunWhenPresetsPopulated("Browse Preset", [this, inStep] {
        PresetBrowserController& browser = BrowsableBrowser();
        if (inStep == 0)
            return;
        const JuceVorlakeLib::PresetDataId browsed = browser.SelectByStep({inStep, 0.f});
        // Outside the load-while-browsing mode only a complete identity
        // reaches the hardware; the debug line names it after "Browsing
        // presets, ", the browser's status prefix from then on.
        if (browser.IsLoadWhileBrowsing())
            browser.SendPresetToHardware(browsed);
        else if (!browsed.mName.empty())
        {
            browser.SendPresetToHardware(browsed);
            browser.WritePresetBrowsingStatus(browsed.mName);
            AccessibilityAnnounce("Browsing presets, " + browsed.mName);
        }
        RequestBrowserView();
    });
}

void BaseController::HwValidatePreset(bool inPressed)
{
    if (!mPresetManager)
        return;
    RunWhenPresetsPopulated("Validate Preset", [this, inPressed] {
        // The button's timer first, as for the filter's validation.
        const bool held = HoldBrowsingButton(inPressed);
        PresetBrowserController& browser = BrowsableBrowser();
        browser.mValidatePressed = inPressed;
        if (held)
            return;
        if (mSkipNextValidation)
        {
            mSkipNextValidation = false;
            return;
        }
        const JuceVorlakeLib::PresetDataId browsed = browser.GetSelectedPresetInfo();
        const int part = browser.mCurrentPart;
        const auto& parts = mPresetManager->GetCurrentPreset().mSlotIds;
        // A preset's kind is its instrument; a multi preset of the companion
        // kind (60) counts as the kind of its sub-preset for that part.
        const auto kindOf = [part](const JuceVorlakeLib::PresetDataId& inId) {
            if (inId.mMode == JuceVorlakeLib::PresetDataId::eMode_Multi && inId.mInstrumentId == 60)
                return part == 1 ? inId.mInstrumentPart1 : inId.mInstrumentPart2;
            return inId.mInstrumentId;
        };
        // Part n's preset is entry n - 1 of the slot identities.
        const JuceVorlakeLib::PresetDataId* partId =
            (part == 1 || part == 2) && static_cast<std::size_t>(part) <= parts.size()
                ? &parts[static_cast<std::size_t>(part - 1)]
                : nullptr;
        const bool samePart = partId != nullptr && partId->mName == browsed.mName && partId->mPack == browsed.mPack &&
                              kindOf(*partId) == kindOf(browsed);
        // Validating the preset the part already plays only takes the hardware back to it.
        if (mOutputHWManager && !mOutputHWManager->IsBrowsing() && samePart)
            mOutputHWManager->GoBackToPart();
        else
            browser.LoadSelected();
        DebugOutput::Write("Load " + browsed.mName);
        CLog::Write("preset", kLogInfo, "Load ", browsed.mName);
        AccessibilityAnnounce("Load " + browsed.mName);
        if (browser.IsLoadWhileBrowsing())
            browser.SendPresetToHardware(browsed);
    });
}

void BaseController::ReportMidiOutputFailure(const std::string& inText)
{
    // The text names the controller whose port failed, captured when the
    // failure was first reported: a "Retry" reopens that one's port.
    if (!mOutputMidiManager || mOutputMidiManager->RetryOpenPort(inText))
        return;
    // The current definition's own flags say whether the user is told.
    const std::uint32_t flags = mOutputMidiManager->GetCurrentController().mFlags;
    if ((flags & (1u << kCapabilityPortPopup)) == 0 || GetHostCode() == kHostProTools ||
        GetHostCode() == kHostDigitalPerformer)
        return;
    if (mUIBuilder)
        ShowMidiPortPopup(inText);
    else
        QueueDeferredTask([inText](BaseController& ioController) { ioController.ShowMidiPortPopup(inText); });
}

void BaseController::ShowMidiPortPopup(const std::string& inText)
{
    if (!mUIBuilder)
        return;
    auto* popup = dynamic_cast<JuceVorlakeLib::DeclarativeUI::MessagePopup*>(mUIBuilder->FindComponent("MessagePopup"));
    if (popup == nullptr)
        return;
    popup->SetTitleText("Information");
    popup->SetMessageText(IsStandaloneWrapper() && mOutputMidiManager
                              ? "Couldn't open port " + mOutputMidiManager->GetPortName() + "."
                              : (mOutputMidiManager ? mOutputMidiManager->GetPortMessage() : inText));
    popup->SetButton(
        0, "Cancel", [] { return true; }, true);
    // The retry runs later on the message thread: by then the controller may
    // have been terminated and deleted, which its token tells.
    std::weak_ptr<int> alive = mHardwareServicesAlive;
    popup->SetButton(
        1, "Retry",
        [this, alive, inText] {
            juce::Timer::callAfterDelay(kMidiPortRetryDelayMs, [this, alive, inText] {
                if (alive.expired())
                    return;
                try
                {
                    ReportMidiOutputFailure(inText);
                }
                catch (const std::exception& error)
                {
                    CLog::Write("midi", kLogError, "MIDI port retry failed: ", error.what());
                }
            });
            return true;
        },
        true);
    popup->Open();
}

} // namespace Vorlake::WrapperLib
