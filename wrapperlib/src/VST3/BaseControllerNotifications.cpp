// The controller's reactions to its own reserved parameters: MIDI learn,
// hardware controller choice, the browsing buttons and encoders of hardware
// keyboards, editor settings, keys reported to NKS hosts and the remote
// console, latency and the multi-core switch.
//
// Values arrive on the thread that set them; the engine and the host may
// call from their own threads. There only atomics are touched: everything
// else is posted to the message thread, guarded by a token that terminate
// clears, so that nothing runs on a controller that is shutting down.
#include "VST3/BaseController.h"

#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "Params/EditSource.h"
#include "Params/ItemIndex.h"
#include "Params/ParameterDescriptors.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetManager/PresetManager.h"
#include "Remote/RemoteController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "basictools/Log.h"
#include "basictools/WorkerThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace Vorlake::WrapperLib
{

namespace Vst = Steinberg::Vst;

namespace
{
// Reserved host-visible parameters.
enum : std::uint32_t
{
    kVstSelectPresetTimeout = 4,
    kVstBrowsePreset = 5,
    kVstValidatePreset = 6,
    kVstBrowseFilter = 7,
    kVstValidateFilter = 8,
    kVstSelectMultiFilter = 9,
    kVstClearFilters = 10,
    kVstActiveFilterPreset = 11,
    kVstActiveFilterCategory = 12,
    kVstBrowseBack = 13,
    kVstSendValues = 14,
    kVstPreviousPreset = 15,
    kVstNextPreset = 16,
    kVstShift = 17,
    kVstOctMinus = 18,
    kVstOctPlus = 19,
    kVstSelectFilter = 20,
    kVstSave = 22,
    kVstUndo = 23,
    kVstRedo = 24,
    kVstDisplay1 = 25,
    kVstDisplayCount = 8,
    kVstBack = 33,
};
// Reserved internal parameters.
enum : std::uint32_t
{
    kInternalMidiAssign = 2,
    kInternalMidiController = 7,
    kInternalMidiControllerName = 8,
    kInternalFilterDisplay = 12,
    kInternalAccessibility = 20,
    kInternalSoftConnect = 21,
    kInternalInputChannel = 24,
};
// Reserved global parameters.
enum : std::uint32_t
{
    kGlobalKeyboardNote = 0,
    kGlobalTab = 3,
    kGlobalGuiSize = 6,
    kGlobalAntiAliasing = 7,
    kGlobalFrameLimiter = 8,
    kGlobalMapControllerTab = 13,
    kGlobalMultiCore = 18,
    kGlobalStartPage = 39,
    kGlobalLatencyUpdated = 49,
    kGlobalStreamerPlay = 56,
    kGlobalTransposeMinus = 65,
    kGlobalTransposePlus = 66,
    kGlobalControllerLock = 67,
    kGlobalMidiEvent = 68,
};
// Controller timer of the parts tab's long press.
constexpr int kLongPressTimer = 3;
constexpr int kLongPressMs = 1000;
// Delay before the hardware's MIDI output port is unlocked.
constexpr int kUnlockDelayMs = 50;
// The resting value of the timed preset selection encoder.
constexpr float kEncoderRest = 64.0f / 127.0f;

bool OnMessageThread()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

std::int32_t ItemIndex(const BaseParameter* inParam, float inValue)
{
    return ItemIndexOfValue(inParam, inValue);
}

std::string ItemText(const BaseParameter* inParam, std::int32_t inIndex)
{
    if (inParam == nullptr || inParam->GetNbItems() == 0)
        return {};
    const auto& names = inParam->GetItemList().mNames;
    return inIndex >= 0 && static_cast<std::size_t>(inIndex) < names.size() ? names[static_cast<std::size_t>(inIndex)]
                                                                            : std::string();
}

PresetBrowserController& BrowserOrThrow(PresetBrowserController* inBrowser)
{
    if (inBrowser == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *inBrowser;
}

// Before the buttons step through the results (not the hardware's tree, not
// a playlist). Without a browser view nothing keeps the results current: they
// are read again, or a step would load a preset that is gone, or nothing at
// all from empty results. A row the hardware has just browsed is kept, and
// with it the results it was browsed in: the step goes on from it. With no
// row browsed the step starts from the preset playing, also one loaded before
// the browser followed the manager (the start-up preset), which would else
// count as the first row.
void PrepareResultStep(PresetBrowserController& ioBrowser)
{
    JuceVorlakeLib::PresetBrowserModel* model = ioBrowser.GetUsableModel();
    if (model == nullptr || model->GetPendingRow() >= 0)
        return;
    if (ioBrowser.GetBrowser() == nullptr || model->GetResults().empty())
        ioBrowser.RefreshPresetList(true, false);
    ioBrowser.NotifyPresetLoaded(false);
}
} // namespace

// -- Hardware actions after the population ------------------------------------------------------------

bool PresetBrowserController::IsPopulating() const
{
    if (HasPopulateTask())
        return true;
    // Another instance fills the shared file: this one follows its claim until it ends. A claim
    // released moments ago ("0") or one that could not be read is no population to wait for.
    const std::string& claim = GetClaimPreviousValue();
    return IsPopulatePending() && GetClaimDecision() == ClaimDecision::OtherInstance && !claim.empty() &&
           claim != "0" && GetUsableModel() != nullptr;
}

bool PresetBrowserController::AwaitPopulation(std::chrono::milliseconds inLimit)
{
    const auto end = std::chrono::steady_clock::now() + inLimit;
    while (IsPopulating())
    {
        // A pass of this instance that has ended, or one of another instance
        // being followed: the timer's step takes the end (and, when the other
        // instance's claim was left by an instance that is gone, starts this
        // one's own pass, waited for next).
        if (!HasPopulateTask() || IsPopulateTaskReady())
            timerCallback(kPopulateTimer);
        if (!IsPopulating())
            break;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // The running pass writes its rows on its own thread; the followed
        // one is read from the shared file, which a step reads again.
        std::this_thread::sleep_for(std::chrono::milliseconds(HasPopulateTask() ? 10 : 50));
    }
    return true;
}

void PresetBrowserController::WaitForPopulateTask(std::function<void()> inThen, const char* inName)
{
    if (!inThen)
        return;
    // A pass of this instance that has ended is taken at once, as the timer
    // would: what waited before runs first, in its order. A pass still
    // running is not waited for: the message thread (and the editor) goes on.
    if (HasPopulateTask() && IsPopulateTaskReady())
        timerCallback(kPopulateTimer);
    if (IsPopulating())
        mAfterPopulate.push_back({inName, std::move(inThen)});
    else
        inThen();
}

void PresetBrowserController::RunActionsAfterPopulation()
{
    // An action may start another population: what it queues waits for that one.
    std::vector<QueuedAction> waiting;
    waiting.swap(mAfterPopulate);
    for (std::size_t i = 0; i < waiting.size(); ++i)
    {
        if (IsPopulating())
        {
            mAfterPopulate.insert(mAfterPopulate.begin(), std::make_move_iterator(waiting.begin() + i),
                                  std::make_move_iterator(waiting.end()));
            return;
        }
        BaseController::RunHardwareEntry(waiting[i].mName, waiting[i].mAction);
    }
}

// -- Entry ----------------------------------------------------------------------------------------------

void BaseController::ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue,
                                              std::uint32_t inSource)
{
    if (inSource == kSourceTakeoverPreview)
        return;
    const float value = inValue != nullptr && inValue->IsFloat() ? inValue->GetFloat() : 0.0f;
    if (GetReservedInternalParamId(kInternalMidiAssign, 0) == inParamId)
        mMidiLearnActive.exchange(value >= 0.5f);
    else if (mMidiLearnActive.load() && GetReservedInternalParamId(kInternalMidiController, 0) != inParamId)
        return;
    if (GetReservedGlobalParamId(kGlobalMultiCore, 0) == inParamId)
    {
        mAudio.mMultiCore.store(value > 0.5f);
        return;
    }
    // The input channel filter, the takeover mode and the MPE zone change on
    // the calling thread: the host's next MIDI mapping query and the next
    // learned controller read them at once. They end here: none of them is a
    // key-zone parameter, so the key-colour step that ends the others would
    // send nothing for them.
    if (ApplyMidiServiceParam(inParamId))
        return;
    if (OnMessageThread())
    {
        // A host's parameter call: a hardware reaction that fails (no preset
        // browser controller yet, an unknown parameter) is logged, never thrown back.
        RunHardwareEntry("Reserved parameter", [&] { DispatchReservedParamChange(inParamId, value, inSource); });
        return;
    }
    // Engine and host threads: the reaction runs on the message thread, if
    // the controller still lives then. Run on the setting thread, it would
    // start and stop the controller's timers, repaint the editor and rewrite
    // the browser's lists and the hardware screen tree while the message
    // thread draws and walks them: a data race on the toolkit's components
    // that crashes the host (the timers and components are not thread-safe).
    // What must act at once is done above on this thread.
    std::weak_ptr<int> alive = mReactionsAlive;
    juce::MessageManager::callAsync([this, alive, inParamId, value, inSource] {
        if (alive.expired())
            return;
        try
        {
            DispatchReservedParamChange(inParamId, value, inSource);
        }
        catch (const std::exception& error)
        {
            CLog::Write("internal", kLogError, "Reserved parameter ", inParamId, ": ", error.what());
        }
    });
}

void BaseController::StopReservedParamReactions()
{
    mReactionsAlive = std::make_shared<int>(0);
    if (mMessageListener)
        mMessageListener->stopTimer(kLongPressTimer);
}

bool BaseController::IsPresetBrowserKindAllowed(std::uint32_t inSource) const
{
    // A preset manager whose browser controller is not made yet (the start
    // between the two) falls back to the source rule: an exception here would
    // leave a parameter notification, and with it the host's call, unfinished.
    if (mPresetBrowserController && mPresetBrowserController->IsToolbarPopupShowing())
        return true;
    return inSource != kSourceHost && inSource != kSourceMidiController && inSource != kSourceEditor;
}

void BaseController::RunWhenPresetsPopulated(const char* inName, std::function<void()> inAction)
{
    PresetBrowserController& browser = BrowserOrThrow(mPresetBrowserController);
    std::weak_ptr<int> alive = mReactionsAlive;
    browser.WaitForPopulateTask(
        [alive, action = std::move(inAction)] {
            if (!alive.expired())
                action();
        },
        inName);
}

// -- Dispatch -----------------------------------------------------------------------------------------

void BaseController::DispatchReservedParamChange(std::uint32_t inParamId, float inValue, std::uint32_t inSource)
{
    const auto vst = [this](std::uint32_t inIndex) { return GetReservedVstParamId(inIndex, 0); };
    const auto internal = [this](std::uint32_t inIndex) { return GetReservedInternalParamId(inIndex, 0); };
    const auto global = [this](std::uint32_t inIndex) { return GetReservedGlobalParamId(inIndex, 0); };
    const auto inFamily = [inParamId](std::optional<std::uint32_t> inFirst, std::uint32_t inCount) {
        return inFirst && inParamId >= *inFirst && inParamId < *inFirst + inCount;
    };
    const BaseParameter* param = FindParamInSlot(inParamId);
    const bool pressed = inValue >= 0.5f;

    // Keys: the NKS host always, the remote console's held keys when the engine played them.
    if (inFamily(global(kGlobalKeyboardNote), 128))
    {
        const auto key = static_cast<std::int32_t>(inParamId - *global(kGlobalKeyboardNote));
        mNksNotifier.SendKeyPressed(key, inValue > 0.0f);
        if (inSource == kSourceEngine && mRemoteController)
            mRemoteController->SetKeyHeld(key, inValue > 0.0f);
        return;
    }

    // Browse and validate redirection by the browser's filter-browsing flag.
    std::uint32_t id = inParamId;
    if (mOutputMidiManager && mOutputMidiManager->HasCapability(2))
    {
        const bool filters = BrowserOrThrow(mPresetBrowserController).mFilterBrowsing;
        const auto redirect = [&](std::uint32_t inFrom, std::uint32_t inTo) {
            if (vst(inFrom) == inParamId && vst(inTo))
                id = *vst(inTo);
        };
        if (filters)
        {
            redirect(kVstBrowsePreset, kVstBrowseFilter);
            redirect(kVstValidatePreset, kVstValidateFilter);
        }
        else
        {
            redirect(kVstBrowseFilter, kVstBrowsePreset);
            redirect(kVstValidateFilter, kVstValidatePreset);
        }
    }
    const auto is = [id](std::optional<std::uint32_t> inReserved) { return inReserved && *inReserved == id; };
    // Guarded rows: a popup of the browser toolbar or another source takes the call.
    const auto guarded = [&] { return IsPresetBrowserKindAllowed(inSource); };
    PresetBrowserController* browser = mPresetBrowserController;

    if (is(internal(kInternalInputChannel)))
    {
        // Through the controller's own link, which the stand-alone host
        // attaches to and which keeps the channel while none is attached.
        PostInputMidiChannel(static_cast<std::uint8_t>(ItemIndex(param, inValue)));
    }
    else if (is(global(kGlobalControllerLock)))
    {
        // The controller's own write-back (source 2) goes on down the table.
        if (inSource != kSourceInternal && mOutputMidiManager)
        {
            if (inValue <= 0.5f)
            {
                // The port is given up a little later, on the message thread.
                std::weak_ptr<int> alive = mReactionsAlive;
                juce::Timer::callAfterDelay(kUnlockDelayMs, [this, alive] {
                    if (alive.expired() || !mOutputMidiManager)
                        return;
                    mOutputMidiManager->mPortLocked = false;
                    // The shared port is handed back: another instance may take the controller.
                    if (IMidiOutputPort* port = mOutputMidiManager->GetOutputPort())
                        port->UnlockPort();
                });
            }
            else
            {
                SelectHardwareControllerByName(mOutputMidiManager->GetCurrentControllerName());
                // Browsing from the hardware needs the port to itself; without
                // the lock (no port, or another instance holds it) the browse
                // type goes back to 0, which writes this parameter back to 0.0.
                IMidiOutputPort* port = mOutputMidiManager->GetOutputPort();
                const bool locked = port != nullptr && port->LockPort();
                mOutputMidiManager->mPortLocked = locked;
                SetBrowseType(locked ? 2 : 0);
                if (mOutputHWManager)
                {
                    mOutputHWManager->SendSoftConnect(true);
                    // Forced, so that a controller with a screen tree gets its
                    // buttons again: an unforced refresh leaves them showing
                    // what they showed before the lock.
                    mOutputHWManager->RefreshDisplay(true);
                }
            }
        }
    }
    else if (is(internal(kInternalMidiController)))
        ChooseHardwareController(id, inSource);
    else if (is(internal(kInternalAccessibility)))
    {
        if (inSource == kSourceInternal)
            return;
        CLog::Write("gui", kLogInfo, "Accessibility ", inValue > 0.5f ? "on" : "off");
        SetAccessibilityState(inValue > 0.5f);
    }
    else if (is(global(kGlobalGuiSize)))
    {
        if (inSource != kSourceInternal)
            return;
        if (mUIBuilder)
            mUIBuilder->SetResolution(ItemText(param, ItemIndex(param, inValue)));
        if (auto* view = dynamic_cast<JucedBaseView*>(mPlugView); view != nullptr && mViewComp)
            view->setSize(mViewComp->getWidth(), mViewComp->getHeight());
    }
    else if (is(global(kGlobalAntiAliasing)))
    {
        if (inSource != kSourceInternal)
            return;
        if (mViewComp)
            mViewComp->SetAntiAliasing(pressed);
    }
    else if (is(global(kGlobalFrameLimiter)))
    {
        if (inSource != kSourceInternal)
            return;
        if (mViewComp)
            mViewComp->SetFrameLimitItem(std::max(1, static_cast<int>(ItemIndex(param, inValue))));
    }
    else if (is(vst(kVstSelectPresetTimeout)))
    {
        if (guarded())
            return;
        if (inValue == 0.0f || std::fabs(inValue - kEncoderRest) < 1e-6f)
            return;
        const int step = std::clamp(static_cast<int>(std::lround(inValue * 127.0f)) - 64, -1, 1);
        RunWhenPresetsPopulated([this, browser, step, id] {
            browser->SelectAndLoadByStep(step);
            SetParamValue(kSourceInternal, id, ParamValue(kEncoderRest));
        });
    }
    else if (is(vst(kVstBrowsePreset)) || is(vst(kVstValidatePreset)))
    {
        if (guarded())
            return;
        const bool browse = is(vst(kVstBrowsePreset));
        const float amount = browse ? DecodeRelativeEncoder(inParamId, inValue)
                                    : (ToggleFromController(inParamId, inValue) >= 0.5f ? 1.0f : 0.0f);
        if (browse && amount == 0.0f)
            return;
        bool taken = false;
        if (mOutputHWManager)
            taken = mOutputHWManager->ForwardToSysexBrowser(browse ? 2 : 3, amount);
        else if (!browse)
            return; // validating is the hardware manager's
        if (!taken)
        {
            if (browse)
                HwBrowsePreset(static_cast<int>(amount));
            else
                mOutputHWManager->ValidatePreset(amount >= 0.5f);
        }
    }
    else if (is(vst(kVstBrowseFilter)) || is(vst(kVstValidateFilter)))
    {
        if (guarded())
            return;
        // An encoder turned fast moves one entry per message.
        if (is(vst(kVstBrowseFilter)))
        {
            const float amount = DecodeRelativeEncoder(inParamId, inValue);
            const int whole = static_cast<int>(amount);
            HwBrowseFilter(whole, true, amount - static_cast<float>(whole));
        }
        else
            HwValidateFilter(ToggleFromController(inParamId, inValue) >= 0.5f);
    }
    else if (is(vst(kVstSelectMultiFilter)))
    {
        if (guarded())
            return;
        RunWhenPresetsPopulated([this, browser, pressed, id] {
            if (!browser->SelectMultiFilter(pressed) && pressed)
                SetParamValue(kSourceInternal, id, ParamValue(0.0f));
        });
    }
    else if (is(vst(kVstSelectFilter)))
    {
        if (guarded())
            return;
        const int n = std::clamp(static_cast<int>(std::trunc(inValue * 128.0f)), 0, 127);
        const auto display = internal(kInternalFilterDisplay);
        const std::int32_t list = display ? ItemIndex(FindParamInSlot(*display), GetParamValueById(*display)) : 0;
        // The controller's type buttons: the filter list shown now is the one
        // pressed before, which a second press of the same button clears.
        RunWhenPresetsPopulated([browser, n, list] {
            if (n % 2 == 1)
                browser->SelectTypeButton(list, n / 2 + 1);
        });
    }
    else if (is(vst(kVstPreviousPreset)) || is(vst(kVstNextPreset)))
    {
        if (guarded())
            return;
        const bool next = is(vst(kVstNextPreset));
        RunWhenPresetsPopulated([this, browser, next, inValue, id] {
            (next ? browser->mNextHeld : browser->mPreviousHeld) = inValue > 0.0f;
            if (inValue == 0.0f)
                return;
            const bool stepFilters = mOutputMidiManager && mOutputMidiManager->HasCapability(1);
            if (stepFilters && browser->mFilterBrowsing)
                if (BaseParameter* own = FindParamInSlot(id))
                    own->SetValue(ParamValue(0.0f), kSourceInternal, kNotifyAlways);
            // A controller that steps the filters moves in the hardware's tree
            // while it is there, an open playlist through its entries;
            // otherwise the buttons load the neighbouring preset of the results.
            if (!browser->IsPlaylistMode() && !(stepFilters && browser->IsHardwareBrowsing()))
                PrepareResultStep(*browser);
            if (next)
                browser->SelectNext(!stepFilters);
            else
                browser->SelectPrevious(!stepFilters);
            SendBrowsingStatusToHardware();
            if (mOutputHWManager)
                mOutputHWManager->RefreshDisplay();
        });
    }
    else if (is(vst(kVstShift)))
    {
        if (guarded())
            return;
        CLog::Write("midi", kLogWarning, "[MidiController] SHIFT ", inValue);
        RunWhenPresetsPopulated([this, browser, inValue] {
            browser->mShiftHeld = inValue != 0.0f;
            if (inValue != 0.0f)
                return;
            // Shift released: what the view showed with shift held goes.
            if (JuceVorlakeLib::PresetBrowser* view = browser->GetBrowser())
            {
                if (view->IsHomePageActive())
                    view->RepaintHomePage();
                browser->RefreshPresetList(false, false);
            }
            if (mOutputHWManager)
                mOutputHWManager->RefreshDisplay();
        });
    }
    else if (is(vst(kVstOctMinus)) || is(vst(kVstOctPlus)) || is(global(kGlobalTransposeMinus)) ||
             is(global(kGlobalTransposePlus)))
    {
        if (inSource != kSourceMidiController || inValue <= 0.0f)
            return;
        const bool up = is(vst(kVstOctPlus)) || is(global(kGlobalTransposePlus));
        const bool octave = is(vst(kVstOctMinus)) || is(vst(kVstOctPlus));
        // The part in transfer-assign mode, or the one the parts screen edits.
        const int editedPart = !mOutputHWManager                                                                 ? 0
                               : mOutputHWManager->GetPeltoBrowser().GetStateId() == PeltoBrowser::kEditingPart1 ? 1
                               : mOutputHWManager->GetPeltoBrowser().GetStateId() == PeltoBrowser::kEditingPart2 ? 2
                                                                                                                 : 0;
        for (int part = 1; part <= 2; ++part)
            if (mParamMappingMgr.mPartTransferAssign[part - 1] || editedPart == part)
                SetPartTranspose(part, up ? 1 : -1, !octave);
    }
    else if (inFamily(global(kGlobalTab), 3) && global(kGlobalTab))
    {
        if (inSource != kSourceMidiController)
            return;
        const std::uint32_t tab = id - *global(kGlobalTab);
        static constexpr const char* kTabNames[] = {"Live", "Part 1", "Part 2"};
        if (inValue > 0.0f && tab < std::size(kTabNames))
            AccessibilityAnnounce(std::string("Select ") + kTabNames[tab]);
        RunWhenPresetsPopulated([browser, tab, inValue] { browser->mTabHeld[tab] = inValue > 0.0f; });
    }
    else if (is(global(kGlobalMapControllerTab)))
    {
        if (inSource != kSourceMidiController)
            return;
        ControllerTabPressed(inValue > 0.5f);
    }
    else if (is(vst(kVstClearFilters)))
    {
        if (inSource != kSourceMidiController)
            return;
        RunWhenPresetsPopulated([browser, pressed] {
            if (!pressed)
                return;
            browser->ClearAllFilters(true);
            browser->UpdateActiveFilters();
        });
    }
    else if (is(vst(kVstActiveFilterPreset)) || is(vst(kVstActiveFilterCategory)) || is(vst(kVstBrowseBack)))
    {
        if (guarded())
            return;
        if (is(vst(kVstActiveFilterPreset)))
            mActiveFilterPresetOn = pressed;
        else if (is(vst(kVstActiveFilterCategory)))
            mActiveFilterCategoryOn = pressed;
        enum class Button
        {
            Preset,
            Category,
            Back
        };
        const Button button = is(vst(kVstActiveFilterPreset))     ? Button::Preset
                              : is(vst(kVstActiveFilterCategory)) ? Button::Category
                                                                  : Button::Back;
        RunWhenPresetsPopulated([this, browser, pressed, button] {
            if (!pressed)
                return;
            browser->WaitForPopulateTask();
            switch (button)
            {
                case Button::Preset:
                    // The hardware browses from the selected preset, with no filter.
                    if (const JuceVorlakeLib::PresetDataId selected = browser->GetSelectedPresetInfo();
                        mOutputHWManager && selected.mInstrumentId != 0 && !browser->mSpecialBrowsing)
                        mOutputHWManager->ShowPreset(JuceVorlakeLib::PresetData(selected), true, false);
                    break;
                case Button::Category:
                    // The category button puts the hardware into the navigation tree, on its first list.
                    browser->StartBrowsing();
                    if (mPresetManager)
                        mPresetManager->SetHardwareFilterDisplay(0.f);
                    break;
                case Button::Back:
                    browser->BrowseBack();
                    break;
            }
        });
    }
    else if (inFamily(vst(kVstDisplay1), kVstDisplayCount) && vst(kVstDisplay1))
    {
        // The controller's screen buttons answer the device alone: host
        // automation or a restored state would otherwise browse on its screens.
        if (inSource != kSourceMidiController || !mOutputHWManager)
            return;
        const int index = static_cast<int>(id - *vst(kVstDisplay1));
        RunWhenPresetsPopulated([this, index, inValue] {
            if (mOutputHWManager)
                RunHardwareEntry("screen button", [&] { mOutputHWManager->OnScreenButton(index, inValue > 0.5f); });
        });
    }
    else if (is(vst(kVstSave)))
    {
        const bool save = inValue > 0.5f && mPresetManager && mPresetManager->CanSaveCurrentPresetFromHardware();
        if (mOutputHWManager)
            mOutputHWManager->UpdateSaveLed(save);
        if (inSource != kSourceMidiController || !save)
            return;
        if (!BrowserOrThrow(browser).SavePresetFromToolbar(false))
            CLog::Write("preset", kLogWarning, "The hardware's save button found no preset toolbar: nothing saved");
    }
    else if (is(vst(kVstUndo)) || is(vst(kVstRedo)))
    {
        const bool redo = is(vst(kVstRedo));
        if (mOutputHWManager)
            mOutputHWManager->UpdateUndoRedoLed(!redo, inValue > 0.5f);
        if (inSource != kSourceMidiController || inValue > 0.5f)
            return;
        if (redo)
            GetUndoSystem().Redo();
        else
            GetUndoSystem().Undo();
    }
    else if (is(vst(kVstBack)))
    {
        if (inSource != kSourceMidiController)
            return;
        if (mOutputHWManager)
            mOutputHWManager->OnBackButton(inValue > 0.5f);
    }
    else if (is(vst(kVstSendValues)))
    {
        if (inSource != kSourceMidiController || !pressed)
            return;
        RunWhenPresetsPopulated([this] {
            if (mOutputMidiManager)
                mOutputMidiManager->ResendCurrentValues();
        });
    }
    // Tail.
    if (is(global(kGlobalLatencyUpdated)))
    {
        const bool on = GetParamValueById(id) > 0.5f;
        if (on && !mLatencyReported && componentHandler)
            componentHandler->restartComponent(Vst::kLatencyChanged);
        mLatencyReported = on;
        return;
    }
    if (is(global(kGlobalStartPage)))
    {
        if (mPresetManager)
            BrowserOrThrow(browser).SetStartPage(ItemIndex(FindParamInSlot(id), inValue));
        return;
    }
    if (is(global(kGlobalMidiEvent)))
    {
        // A note played makes the result list repaint its marks.
        if (mPresetManager)
            BrowserOrThrow(browser).SignalResultsRefresh();
        return;
    }
    if (is(internal(kInternalSoftConnect)))
    {
        if (inSource == kSourceMidiController && mOutputHWManager && inValue < 0.5f)
        {
            // A shared port that another instance does not hold is taken
            // first, so that the soft-connect texts go out through a port
            // this instance holds; the browser learns which way it browses.
            if (IMidiOutputPort* port = mOutputMidiManager ? mOutputMidiManager->GetOutputPort() : nullptr;
                port != nullptr && port->GetLockState() == 1)
                SetBrowseType(port->LockPort() ? 2 : 0);
            mOutputHWManager->OnSoftConnect();
        }
        return;
    }
    if (is(global(kGlobalStreamerPlay)))
    {
        if (!mPreviewStreamer)
            return;
        if (inValue > 0.5f)
        {
            mPreviewHousekeeping->startTimer(AudioPreviewHousekeeping::kPeriodMs);
            mPreviewStreamer->Play(true);
        }
        else
            mPreviewStreamer->Play(false);
        return;
    }
    // Every change ends with the key colours: only the key-zone parameters
    // give keys a colour, so for any other id (a data parameter among them)
    // nothing is sent.
    UpdateNksKeyColors(id);
}

// -- Hardware controller choice and the parts tab ---------------------------------------------------

void BaseController::ChooseHardwareController(std::uint32_t inParamId, std::uint32_t inSource)
{
    const BaseParameter* param = FindParamInSlot(inParamId);
    const std::string name = ItemText(param, ItemIndex(param, GetParamValueById(inParamId)));
    SetCurrentFallbackMidiConfigName(name);
    // The chosen definition becomes current and its port opens (a re-choice of
    // the current one keeps the port as it is); a port that stays shut is
    // retried once more and reported.
    if (mOutputMidiManager && mOutputMidiManager->GetCurrentControllerName() != name &&
        !mOutputMidiManager->SelectControllerNamed(name))
        CLog::Write("midi", kLogInfo, "Hardware controller \"", name, "\" chosen: no port opened.");
    ReportMidiOutputFailure(name);
    if (const auto nameId = GetReservedInternalParamId(kInternalMidiControllerName, 0))
        if (BaseParameter* target = FindParamInSlot(*nameId); target != nullptr && !target->GetValue()->IsFloat())
        {
            // The name fills the parameter's data, padded with zeros or cut.
            std::vector<char> bytes(target->GetValue()->GetSize(), '\0');
            std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
            ParamValue value;
            value.SetData(bytes.data(), bytes.size());
            SetParamValue(inSource, *nameId, value);
        }
    // A host restoring the choice: a factory configuration the user left as
    // it came gives way to the one this controller starts with.
    if (inSource == kSourceHost)
        SelectDefaultMidiConfigIfFactoryUnmodified(name);
    if (mOutputMidiManager)
    {
        // The stand-alone host opens the controller's devices: the chosen
        // input (else the definition's first), then the output when it differs.
        const ControllerDefinition& definition = mOutputMidiManager->FindController(name);
        const auto deviceName = [](const std::string& inChosen, const std::vector<std::string>& inListed) {
            return !inChosen.empty() ? inChosen : inListed.empty() ? std::string() : inListed.front();
        };
        const std::string input = deviceName(mOutputMidiManager->mInputDeviceName, definition.mInputNames);
        const std::string output = deviceName(mOutputMidiManager->mOutputDeviceName, definition.mOutputNames);
        if (inSource != kSourceHost && GetStandaloneHostListener() != nullptr)
        {
            if (!input.empty())
                PostText1(input);
            if (!output.empty() && output != input)
                PostText1(output);
        }
    }
    if (mPresetManager)
    {
        PresetBrowserController& browser = PresetBrowserControllerOrThrow();
        // Bit 2 (the browse and validate redirection) is read from the
        // definition itself; bits 7 and 8 are the filter display's.
        const std::uint32_t flags = mOutputMidiManager ? mOutputMidiManager->FindController(name).mFlags : 0;
        browser.mCapabilityFlags = flags & 0x37Au;
        browser.mFilterDisplayFlags = flags & 0x180u;
        if ((flags & 0x2u) != 0)
            mPresetManager->SetHardwareFilterMode(browser.mFilterBrowsing ? 0.0f : 1.0f);
    }
    if (mPresetBrowserController)
        mPresetBrowserController->SetHardwareControllerName(name);
}

bool BaseController::IsPartsEditController() const
{
    return mOutputMidiManager && mOutputHWManager && mOutputMidiManager->GetCurrentControllerName() == "Pelto";
}

bool BaseController::HasBothParts() const
{
    if (!mPresetManager)
        return false;
    return mPresetManager->GetCurrentPreset().mId.IsTwoPartMulti();
}

void BaseController::ControllerTabPressed(bool inPressed)
{
    if (!mMessageListener)
        return;
    if (inPressed)
    {
        mMessageListener->startTimer(kLongPressTimer, kLongPressMs);
        return;
    }
    mMessageListener->stopTimer(kLongPressTimer);
    const bool bothParts = HasBothParts();
    if (!mLongPressFired)
    {
        // A short press steps the part the hardware edits; a controller with
        // a parts screen tells why there is nothing to step.
        if (IsPartsEditController() && !bothParts)
        {
            const bool anyPart = GetSlotInstrumentId(1) != 0 || GetSlotInstrumentId(2) != 0;
            mOutputHWManager->ShowPartShortcutHint(anyPart ? "Single part" : "No Part", "Long press to edit");
        }
        else
            CycleHardwarePart();
        return;
    }
    if (bothParts && mOutputHWManager)
    {
        mOutputHWManager->ShowPartsEditView(false);
        mOutputHWManager->ShowPartsInformation(0);
    }
    mLongPressFired = false;
}

void BaseController::OnControllerTabLongPress()
{
    if (mMessageListener)
        mMessageListener->stopTimer(kLongPressTimer);
    if (mLongPressFired)
        return;
    mLongPressFired = true;
    // The long-press timer's action: the compact controller asks for the
    // split point while the tab is held, and its screen says that the release
    // opens the parts for editing (ControllerTabPressed shows them).
    if (IsPartsEditController() && HasBothParts())
        mOutputHWManager->ShowSplitPointSetting();
    else
        CycleHardwarePart();
}

} // namespace Vorlake::WrapperLib
