// The controller browser: the node that receives the hardware manager's
// browsing calls, keeps the browsing state and its history, and writes the
// messages of the whole tree into "Hardware Display".
#pragma once

#include "Midi/Controllers/SysexComponent.h"
#include "Preset/IOutputHWManager.h"
#include "Preset/PresetData.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::WrapperLib
{

class OutputHWManager;

class MidiControllerBrowser : public SysexComponent
{
public:
    template <class Sig>
    using Signal = JuceVorlakeLib::DeclarativeUI::SignalOf<Sig>;

    // Registers itself as the manager's browser (replacing any earlier one).
    MidiControllerBrowser(std::string inName, OutputHWManager& inManager);
    ~MidiControllerBrowser() override;

    // The hardware manager's liked mode and filter refresh, for the screens that follow them.
    void EmitLikedModeChanged(bool inOn) { mLikedModeChanged(inOn ? 1 : 0); }
    void EmitLikeChanged(bool inLiked) { mLikeChanged(inLiked ? 1 : 0); }
    void EmitRefreshFilters() { mRefreshFilters(); }
    void EmitHotswappedSlotChanged(int inSlot) { mHotswappedSlotChanged(inSlot); }
    // A part being added or replaced: its text ("Adding Part 2"), the add-part
    // button's text and part browsing.
    void ShowAddingOrReplacingPart(const std::string& inText);

    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    // Emits the message signal (the writer into "Hardware Display").
    void SendToHardware(const Bytes& inMessage) override;

    virtual int GetState() const = 0;
    // inBack: an undo replays the state.
    virtual void SetState(int inState, bool inBack) = 0;
    virtual int GetStateCount() const = 0;
    virtual void OnControlledSlotChanged(int /*inSlot*/) {}
    virtual std::uint32_t GetSlotColour(int /*inSlot*/) const { return 0x00FFFFFFu; }
    virtual void ShowPresetBrowsing() {}
    virtual void ShowPartBrowsing() {}
    virtual void ShowAuxView1() {}
    virtual void ShowAuxView2() {}
    virtual void ShowAuxView3() {}
    virtual void SetHotswappedSlot(int inSlot);
    virtual void RemoveInstrumentFromSlot(int inSlot);
    virtual bool AcceptPresetDisplay(const JuceVorlakeLib::PresetData& /*inPreset*/, bool, bool) { return true; }
    virtual void RefreshHardware(bool /*inForce*/) {}
    virtual void OnStateChanging(int /*inOld*/, int /*inNew*/, bool /*inBack*/) {}
    virtual void OnStateEntered(int /*inNew*/) {}
    virtual void OnPresetInfo(const JuceVorlakeLib::PresetData& /*inPreset*/) {}

    // State 0 (home): shows the loaded preset again, or soft-disconnects;
    // another state: goes back to the previous one, false without history.
    bool UndoState();
    // The common tail of SetState.
    void ChangeStateTo(int inOld, int inNew, bool inBack);
    // Inside ChangeStateTo, while the old state is left and the new one entered.
    bool IsChangingState() const { return mInTransition; }
    // Called by the manager each time it shows a preset.
    void OnPresetChanged(const JuceVorlakeLib::PresetData& inPreset);
    // Likes or unlikes the shown preset: the loaded one, or the browsed one.
    void LikeHighlightedPreset();
    // "PART 2" or "ADD P2" while a part is being chosen.
    void UpdateAddPartButtonText();

    const std::vector<int>& GetHistory() const { return mHistory; }
    OutputHWManager& GetManager() const { return mManager; }

    Signal<void(const Bytes&)> mMessageSignal;
    Signal<void()> mPresetChangedSignal;
    Signal<void()> mPresetBrowsingSignal;
    // Each filter entry the hardware manager shows (the filter screens follow it).
    Signal<void(const JuceVorlakeLib::HardwareBrowserEntry&)> mFilterSignal;

protected:
    // Writes a message into "Hardware Display"; a message larger than the
    // parameter is logged and not sent (a cut one would reach the device
    // with its last fields missing).
    void WriteMessage(const Bytes& inMessage);

    OutputHWManager& mManager;
    bool mInTransition = false;
    bool mUndoing = false;
    std::vector<int> mHistory;

    Signal<void(int)> mStateChanged;
    Signal<void(int)> mLikeChanged;
    Signal<void(int)> mShowSlotControls;
    Signal<void(int)> mControlledSlotChanged;
    Signal<void(const std::string&)> mControlledSlotColorChanged;
    Signal<void(int)> mHotswappedSlotChanged;
    Signal<void(const std::string&)> mLoadedPresetName;
    Signal<void(int)> mIsCurrentPresetHighlighted;
    Signal<void(int)> mPresetMultiChanged;
    Signal<void(int)> mLikedModeChanged;
    Signal<void()> mRefreshFilters;
    Signal<void(const std::string&)> mSetTextForAddOrReplaceSlot;
    Signal<void(const std::string&)> mSetTextAddPartButton;

private:
    boost::signals2::scoped_connection mWriter;
};

} // namespace Vorlake::WrapperLib
