// What the hardware keyboard controllers show and how their screen-related
// controls act on the plug-in. The manager never writes MIDI itself: it
// writes texts, display payloads and LED values into internal parameters
// ("Hardware Display", the LED parameters), which the output MIDI manager
// sends with the current controller definition's actions. The compact
// controller ("Pelto") gets its screens composed from its state machine;
// every other controller one keyed text payload per screen.
#pragma once

#include "IUndoSystem.h"
#include "Midi/HardwarePayload.h"
#include "Midi/IOutputHWOwner.h"
#include "Midi/PeltoBrowser.h"
#include "Preset/IOutputHWManager.h"
#include "Preset/PresetData.h"
#include "UserPresets/IPlaylistController.h"
#include "basics/MessageThreadTimer.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class BaseParameter;
class MidiControllerBrowser;
class SysexComponent;
class SysexShared;
struct HardwareEvent;

class OutputHWManager : public JuceVorlakeLib::IOutputHWManager,
                        public JuceVorlakeLib::IPlaylistHardwareOutput,
                        public JuceVorlakeLib::MessageThreadMultiTimer,
                        public JuceVorlakeLib::IUndoSystem::Listener
{
public:
    // Timer ids.
    enum Timer : int
    {
        kTimerTooltipEnd = 0,
        kTimerTooltipFrame = 1,
        kTimerTooltipRepeat = 2,
        kTimerTooltipText = 3,
        kTimerLiked = 5,
        kTimerPeltoFrame = 6,
        kTimerLedRefresh = 7,
        kTimerLoadSelection = 8,
        kTimerTooltipLock = 9,
    };
    static constexpr int kTooltipEndMs = 2000;
    static constexpr int kTooltipTextMs = 300;
    static constexpr int kLikedMs = 2000;
    static constexpr int kLedRefreshMs = 100;
    static constexpr int kLoadSelectionMs = 300;

    explicit OutputHWManager(IOutputHWOwner& ioOwner);
    ~OutputHWManager() override;

    // -- IOutputHWManager ---------------------------------------------------------------------
    void ShowPreset(const JuceVorlakeLib::PresetData& inPreset, bool inEnterBrowsing, bool inIsLoaded) override;
    void RefreshPreset(bool inEnterBrowsing) override;
    void ShowBrowserItem(const JuceVorlakeLib::HardwareBrowserEntry& inEntry) override;
    void ShowSplitPoint(int inNote, bool inOn) override;
    bool ShowLiked(bool inLiked, const std::string& inPresetName) override;
    void RefreshPartsInfo() override { ShowPartsInfo(mPartsField, mPartsEditing); }
    void ShowEditingPartOctave(int inPart) override;
    void ShowEditingPartMidiChannel(int inPart) override;
    // The part's channel screen with the channel text the caller read from
    // the part's list (the controller's step knows the index it wrote).
    void ShowEditingPartMidiChannel(int inPart, const std::string& inChannel);
    void ShowRemovePart2() override;
    void ValidatePreset(bool inPressed) override { mOwner.HwValidatePreset(inPressed); }
    void BrowseFilter(int inSteps, float inValue, bool inFlag) override
    {
        mOwner.HwBrowseFilter(inSteps, inValue, inFlag);
    }
    void ValidateFilter(bool inPressed) override { mOwner.HwValidateFilter(inPressed); }
    void OnPartSelectionChanged() override;
    bool SetControlledSlot(int inPart) override { return mOwner.GetHardwareBrowser().SetControlledPart(inPart); }
    void SetBrowsingFilters(bool inOn) override;
    std::string GetFavoriteMark() const override { return "F "; }
    void ShowAddingOrReplacingPart(int inPart) override;
    void ResetPartSelection() override;
    void OnResultsChanged() override;
    void SetLikedMode(bool inOn) override;
    bool IsPelto() const override { return mOwner.GetControllerName() == "Pelto"; }
    bool IsTessik() const override { return mOwner.GetControllerName() == "Tessik"; }
    bool IsOrvex() const override { return mOwner.GetControllerName() == "Orvex"; }
    bool CanSelectFilteringMode() const override { return (mOwner.GetControllerFlags() & (1u << 1)) != 0; }
    void RefreshHardware(bool inForce) override;
    void RefreshFilters() override;

    // -- IPlaylistHardwareOutput: what the playlist controller shows on the hardware -------------
    bool IsPeltoConnected() const override { return IsPelto(); }
    bool IsTessikConnected() const override { return IsTessik(); }
    // A chosen controller shows playlists while the browser is in playlist mode.
    bool ShowsPlaylists() const override;
    void ShowPlaylistEntry(const std::string& inEntry, const std::string& inSong, const std::string& inExtra,
                           bool inFlag) override;
    void SyncBrowsing() override;

    // -- Entry points of the controller and the state machine ---------------------------------
    // Cuts the text to "Hardware Display"'s size (at a character boundary)
    // and writes it; remembered texts come back after a tooltip.
    void SetDisplayStringParameter(const std::string& inText, bool inRemember);
    void SendParameterTooltip(std::uint32_t inParamId, float inValue, std::int32_t inControl, bool inKindFlag,
                              bool inCaught);
    void OnScreenButton(int inIndex, bool inPressed);
    void OnBackButton(bool inPressed);
    void UpdateSaveLed(bool inPressed);
    void UpdateUndoRedoLed(bool inUndo, bool inPressed);
    // A preset applied as a whole (a host state, the start-up default): the
    // hardware shows it as the loaded one.
    void OnPresetDataLoaded(const JuceVorlakeLib::PresetData& inPreset) { ShowPreset(inPreset, false, true); }
    // The connected controller's screen tree, when it has one, draws again.
    void RefreshBrowserComponent();
    void SendSoftConnect(bool inActive);
    void OnSoftConnect();
    void SetHardwareScreenButtonLEDState(int inIndex, int inState);
    void UpdatePartLEDState();
    void RemoveSlotOnCurrentPreset(int inPart);
    void SetFilterCategory(int inCategory);
    void BrowseToPreset(int inStep, bool inLoadAfterDelay);
    void ShowSelectedPreset();
    void SelectPart(int inPart);
    bool GoBackInFilters();
    void ShowPartsInfo(int inField, bool inEditing);
    void ShowSplitPointSetting();
    void ShowPartTranspose(int inPart, const std::string& inText, bool inIsTranspose, int inValue);
    void ShowPartShortcutHint(const std::string& inFirst, const std::string& inSecond);
    // The hardware UI of a controller with a screen, built from its generated
    // description file; without such a file the controller has none (true).
    bool BuildSysexBrowser(const std::string& inControllerName, bool inForce);
    // The tree's controller browser; it registers itself while it is built.
    MidiControllerBrowser* GetSysexBrowser() const { return mBrowser; }
    void SetSysexBrowser(MidiControllerBrowser* inBrowser) { mBrowser = inBrowser; }
    SysexComponent* GetSysexRoot() const { return mRootComponent.get(); }
    IOutputHWOwner& GetOwner() { return mOwner; }
    // Offers an event to the tree (browser first); false without a tree. An
    // exception of a node's slot is logged here: the event comes from a
    // parameter change of the host.
    bool SendEventToBrowser(const HardwareEvent& inEvent);

    // The controlled part (0..2) from "MapControllerTab".
    int GetControlledPart();
    // Shows the stored preset again with the preset manager's modified flag.
    void ReshowCurrentPreset();
    // The selected row of the parts overview and its range-edit flag.
    int GetPartsRow() const { return mPartsField; }
    bool IsPartsRangeEditing() const { return mPartsEditing; }
    void SetPartsRow(int inRow, bool inEditing)
    {
        mPartsField = inRow;
        mPartsEditing = inEditing;
    }

    PeltoBrowser& GetPeltoBrowser() { return mPeltoBrowser; }
    const std::array<std::string, 3>& GetPeltoScreen() const { return mPeltoScreen; }
    const std::string& GetLastDisplayText() const { return mLastDisplayText; }
    const std::string& GetTooltipPayload() const { return mTooltipPayload; }
    int GetPartLedState() const { return mPartLedState; }
    bool IsShownPresetBrowsed() const { return mShownPresetIsBrowsed; }

    // -- The full-screen keyboard's tree: what its screens read and set -----------------------
    // Set by the filter screen when its mode changes; read and cleared when
    // the next filter entry arrives, which then restores the remembered one.
    bool mRestoreFilterSelection = false;
    // The entry last chosen on the filter screen, per filter category 0..4.
    std::array<std::string, 5> mRememberedFilterEntries;
    // The part the octave and transpose buttons act on (0: part 1, 1: part 2).
    std::int32_t mTransposePart = 0;
    bool mTransposeActive = false;
    // 5: no category.
    std::int32_t GetFilterCategory() const { return mFilterCategory; }
    const JuceVorlakeLib::PresetData& GetShownPreset() const { return mShownPreset; }
    bool IsShownPresetModified() const { return mShownPresetModified; }
    // Copies the preset manager's modified flag; the tree's preset screens follow.
    void SetShownPresetModified(bool inModified);
    void SetActivePlaylist(int inPlaylist);
    // The octave and transpose LEDs of the part in mTransposePart, while the
    // part shortcuts are held.
    void UpdateTransposeLeds();

    // The timers' work, run on the message thread (tests call it directly).
    void timerCallback(int inTimerId) override;

    // IUndoSystem::Listener: the undo and redo LEDs follow the history.
    void UndoSystemChanged() override { OnUndoStateChanged(); }

    // -- What the controller's own hardware flows ask (browser selection, bank and part shortcuts) --
    void OnUndoStateChanged();
    JuceVorlakeLib::IUndoSystem::Listener& GetUndoListener() { return *this; }
    bool mCanUndo = false;
    bool mCanRedo = false;
    int mUndoStateChanges = 0;
    bool IsPresetModified() const { return mPresetModified; }
    void SetPresetModified(bool inModified) { mPresetModified = inModified; }
    // The controller's refreshes after a load, a lock or a browsing step:
    // the hardware shows the current preset (or filter entry) again. A
    // failure (no browser controller yet) is logged and goes no further.
    // A forced refresh also has a screen tree send its buttons again.
    void RefreshDisplay(bool inForce = false);
    void RefreshPresetLine();
    bool mPresetModified = false;
    int mDisplayRefreshes = 0;
    int mPresetLineRefreshes = 0;
    // Whether the current hardware controller shows parameter tooltips (its
    // definition's display_values flag, or forced by a test).
    bool ShowsParameterTooltips() const { return mShowsTooltips || (mOwner.GetControllerFlags() & 1u) != 0; }
    struct Tooltip
    {
        std::uint32_t mParamId;
        float mValue;
        std::int32_t mController;
        bool mKnobMode;
        bool mApplied;
    };
    // The last tooltip calls, oldest first. Knob moves arrive by the hundred
    // a second for as long as the plug-in runs: only the last few are kept.
    static constexpr std::size_t kTooltipHistory = 32;
    std::vector<Tooltip> mTooltips;
    bool mShowsTooltips = false;
    // The encoder and its push: the hardware UI tree would take them first;
    // without one they are not taken.
    bool ForwardToSysexBrowser(int inEventKind, float inValue);
    bool mSaveButton = false;
    bool mUndoButton = false;
    bool mRedoButton = false;
    bool mSoftConnectSent = false;
    // The browser's selection offered to the hardware: a connected controller
    // shows it as the browsed preset (true); without one it is not taken.
    bool ShowPreset(const JuceVorlakeLib::PresetDataId& inId, int inIndex);
    bool AcceptsBank(int inBank) const { return inBank >= 0 && inBank < mBankCount; }
    int GetBrowserState() const { return mBrowserState; }
    // The part focus was cycled: the compact controller controls part 1 or 2,
    // or browses presets again (not while a part is being added or replaced).
    void SetControllingPart(bool inPart);
    // Shows a text on the display and remembers it.
    void ShowText(const std::string& inText)
    {
        mShownText = inText;
        SetDisplayStringParameter(inText, true);
    }
    // The parts screen of a controller that has one (the compact one): opened
    // on its first row without range editing, or its range editing left.
    void ShowPartsEditView(bool inShow);
    // The parts screen on that row, without range editing.
    void ShowPartsInformation(int inRow) { ShowPartsInfo(inRow, false); }
    int GetSplitEditMode() const { return mSplitEditMode; }
    bool IsBrowsing() const { return mBrowsing; }
    // The browsed preset is the one the controlled part plays already: the
    // hardware shows that part again instead of loading it a second time.
    void GoBackToPart();
    bool mBrowsing = false;
    int mBankCount = 1;
    int mBrowserState = 0;
    int mSplitEditMode = -1;
    std::string mShownText;

private:
    // Ends the tree: the context's actions, then the nodes.
    void DropSysexTree();
    // With a tree: the preset goes to the browser instead of the screens (true).
    bool ShowPresetOnSysexTree(const JuceVorlakeLib::PresetData& inPreset);
    // Sends the pending tooltip to the tree as a ParameterDisplay event.
    void ShowTooltipEvent();
    bool mTooltipEventPending = false;
    void ShowCompactPreset(bool inEnterBrowsing);
    void ShowGenericPreset();
    void SendPeltoScreen(std::uint8_t inCode, const KeyedFields& inFields, std::uint8_t inIcon,
                         const std::string& inInfo, bool inInfoLine = true);
    void WritePeltoScreen();
    std::string BuildButtonBlock();
    void RunLedRefresh();
    void RefreshLeds();
    void ShowTooltip();
    void RefreshTooltip();
    void ComposeTooltip(float inValue);
    void SetParamFloat(BaseParameter& ioParam, float inValue);
    bool IsTwoPartLoaded() const;
    std::string PresetName(const JuceVorlakeLib::PresetData& inPreset) const;
    // The LED value of a list parameter with the expected item count, or a log line.
    BaseParameter* FindLedParam(const std::string& inName, std::size_t inItems, const char* inWhat);

    IOutputHWOwner& mOwner;
    std::int32_t mFilterCategory = 5;
    std::string mLastDisplayText;
    std::string mTooltipPayload;
    std::array<std::string, 3> mPeltoScreen;
    std::string mTooltipName;
    std::string mTooltipValue;
    std::int32_t mTooltipControl = -1;
    bool mTooltipKindFlag = false;
    float mTooltipValueNorm = 0.0f;
    std::int32_t mTooltipTextParamId = -1;
    std::int64_t mTooltipParamId = -1;
    std::int32_t mTooltipUpdateParamId = -1;
    std::int32_t mTooltipIndex = -1;
    // The slot whose "TOOLTIP_UPDATE" and "TOOLTIP_TEXT" the engine answers in.
    std::uint32_t mTooltipSlot = 0;
    bool mTooltipNameChanged = true;
    std::int64_t mLastAnnounceTime = 0;
    JuceVorlakeLib::PresetData mShownPreset;
    bool mShownPresetIsBrowsed = false;
    bool mPeltoScreenPending = false;
    bool mLedRefreshPending = false;
    bool mFilterBrowsing = false;
    bool mShownPresetModified = false;
    std::string mPartActionText;
    std::int32_t mUndoLedState = -1;
    std::int32_t mRedoLedState = -1;
    int mPartsField = 0;
    bool mPartsEditing = false;
    std::int32_t mPartLedState = 0;
    const std::uint8_t mPeltoNameWidth = 14;
    const std::uint8_t mPeltoFrameMs = 33;
    const std::uint8_t mTooltipLockMs = 200;
    // The hardware UI tree. The context (whose actions connect into the
    // tree) is declared after the root, so it goes first.
    std::unique_ptr<SysexComponent> mRootComponent;
    std::unique_ptr<SysexShared> mSysexShared;
    MidiControllerBrowser* mBrowser = nullptr;
    // Posted work (a tooltip from another thread) runs only while the manager lives.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    // Declared last: its constructor enters the first state, which reads the members above.
    PeltoBrowser mPeltoBrowser;
};

} // namespace Vorlake::WrapperLib
