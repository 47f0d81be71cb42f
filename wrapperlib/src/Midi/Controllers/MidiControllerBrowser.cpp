#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Midi/OutputHWManager.h"
#include "Params/BaseParameter.h"

#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;

MidiControllerBrowser::MidiControllerBrowser(std::string inName, OutputHWManager& inManager)
    : SysexComponent(std::move(inName)), mManager(inManager)
{
    CLog::Write("controllers", kLogInfo, "[OutputHWManager] inBrowser ", static_cast<const void*>(this));
    mManager.SetSysexBrowser(this);

    RegisterSignal<void(int)>("StateChanged", &mStateChanged);
    RegisterSignal<void(int)>("LikeChanged", &mLikeChanged);
    RegisterSignal<void(int)>("ShowSlotControls", &mShowSlotControls);
    RegisterSignal<void(int)>("ControlledSlotChanged", &mControlledSlotChanged);
    RegisterSignal<void(const std::string&)>("ControlledSlotColorChanged", &mControlledSlotColorChanged);
    RegisterSignal<void(int)>("HotswappedSlotChanged", &mHotswappedSlotChanged);
    RegisterSignal<void(const std::string&)>("LoadedPresetName", &mLoadedPresetName);
    RegisterSignal<void(int)>("IsCurrentPresetHighlighted", &mIsCurrentPresetHighlighted);
    RegisterSignal<void(int)>("PresetMultiChanged", &mPresetMultiChanged);
    RegisterSignal<void(int)>("LikedModeChanged", &mLikedModeChanged);
    RegisterSignal<void()>("RefreshFilters", &mRefreshFilters);
    RegisterSignal<void(const std::string&)>("SetTextForAddOrReplaceSlot", &mSetTextForAddOrReplaceSlot);
    RegisterSignal<void(const std::string&)>("SetTextAddPartButton", &mSetTextAddPartButton);

    using Void = SlotFunction<void()>;
    using Int = SlotFunction<void(int)>;
    RegisterSlot<void()>("UndoState", Void([this] { UndoState(); }));
    RegisterSlot<void(int)>("ChangeState", Int([this](int inState) { SetState(inState, false); }));
    RegisterSlot<void()>("SelectNextPreset", Void([this] { mManager.BrowseToPreset(1, true); }));
    RegisterSlot<void()>("SelectPreviousPreset", Void([this] { mManager.BrowseToPreset(-1, true); }));
    RegisterSlot<void()>("OpenTypesFilter", Void([this] { mManager.SetFilterCategory(0); }));
    RegisterSlot<void()>("OpenGenresFilter", Void([this] { mManager.SetFilterCategory(1); }));
    RegisterSlot<void()>("OpenBanksFilter", Void([this] { mManager.SetFilterCategory(2); }));
    RegisterSlot<void()>("OpenInstrumentsFilter", Void([this] { mManager.SetFilterCategory(3); }));
    RegisterSlot<void()>("LikeHighlightedPreset", Void([this] { LikeHighlightedPreset(); }));
    RegisterSlot<void(int)>("SetControlledSlot", Int([this](int inSlot) {
                                mManager.SetControlledSlot(inSlot);
                                OnControlledSlotChanged(inSlot);
                            }));
    RegisterSlot<void(int)>("SetHotswappedSlot", Int([this](int inSlot) { SetHotswappedSlot(inSlot); }));
    RegisterSlot<void(int)>("RemoveInstrumentFromSlot", Int([this](int inSlot) { RemoveInstrumentFromSlot(inSlot); }));
    RegisterSlot<void()>("ValidateHighlightedPreset", Void([this] { mManager.ValidatePreset(false); }));
    RegisterSlot<void(int)>("SetLikedFilter", Int([this](int inLiked) {
                                mManager.GetOwner().GetHardwareBrowser().SetLikedFilter(inLiked);
                            }));

    mWriter = mMessageSignal.connect([this](const Bytes& inMessage) { WriteMessage(inMessage); });
}

MidiControllerBrowser::~MidiControllerBrowser()
{
    DisconnectIncomingConnections();
    if (mManager.GetSysexBrowser() == this)
        mManager.SetSysexBrowser(nullptr);
}

bool MidiControllerBrowser::HandleOwnEvent(const HardwareEvent& inEvent)
{
    if (inEvent.mKind != HardwareEvent::SoftConnect)
        return false;
    RefreshHardware(true);
    Display(true);
    return true;
}

void MidiControllerBrowser::SendToHardware(const Bytes& inMessage)
{
    mMessageSignal(inMessage);
}

void MidiControllerBrowser::WriteMessage(const Bytes& inMessage)
{
    IOutputHWOwner& owner = mManager.GetOwner();
    BaseParameter* display = owner.FindHardwareParam("Hardware Display");
    if (display == nullptr)
        return;
    const std::size_t maximum = owner.GetHardwareParamDataSize(display->GetId());
    // A message longer than the parameter holds is dropped (and logged), not
    // cut: a cut one would reach the device with its last fields broken.
    if (inMessage.size() > maximum)
    {
        CLog::Write("controllers", kLogError, "Hardware message ", inMessage.empty() ? 0 : inMessage.front(),
                    " not sent: ", inMessage.size(), " bytes, more than the ", maximum, " of Hardware Display");
        return;
    }
    ParamValue value;
    value.SetData(inMessage.data(), inMessage.size());
    owner.SetHardwareParam(display->GetId(), value);
}

void MidiControllerBrowser::LikeHighlightedPreset()
{
    IOutputHWOwner& owner = mManager.GetOwner();
    // A browsed preset goes through the hardware's favourite toggle (the
    // preset it browsed to); the loaded preset is liked through its own
    // identity, whatever row the editor has selected.
    if (mManager.IsShownPresetBrowsed())
        owner.ToggleFavoriteOfHighlightedPreset(false);
    else
        owner.GetHardwareBrowser().SetCurrentPresetFavorite(!mManager.GetShownPreset().mId.mFavorite);
}

void MidiControllerBrowser::SetHotswappedSlot(int inSlot)
{
    mManager.SelectPart(inSlot);
}

void MidiControllerBrowser::RemoveInstrumentFromSlot(int inSlot)
{
    mManager.RemoveSlotOnCurrentPreset(inSlot);
}

bool MidiControllerBrowser::UndoState()
{
    if (GetState() != 0)
    {
        if (mHistory.empty())
            return false;
        const int previous = mHistory.back();
        mHistory.pop_back();
        mUndoing = true;
        SetState(previous, true);
        mUndoing = false;
        return true;
    }
    if (mManager.IsShownPresetBrowsed())
        mManager.RefreshPreset(false);
    else
        mManager.SendSoftConnect(false);
    return true;
}

void MidiControllerBrowser::ChangeStateTo(int inOld, int inNew, bool inBack)
{
    if (inOld == inNew)
        return;
    if (inNew == 0 && !mUndoing)
        mHistory.clear();
    else if (!mUndoing)
        mHistory.push_back(inOld);
    mInTransition = true;
    OnStateChanging(inOld, inNew, inBack);
    OnStateEntered(inNew);
    mInTransition = false;
    mStateChanged(inNew);
}

void MidiControllerBrowser::OnPresetChanged(const JuceVorlakeLib::PresetData& inPreset)
{
    mPresetChangedSignal();
    mLikeChanged(inPreset.mId.mFavorite ? 1 : 0);
    mIsCurrentPresetHighlighted(mManager.IsShownPresetBrowsed() ? 1 : 0);
    const JuceVorlakeLib::PresetData* loaded = mManager.GetOwner().GetLoadedPreset();
    mLoadedPresetName(loaded != nullptr ? loaded->mId.mName : std::string());
    const bool twoParts = inPreset.mId.IsTwoPartMulti();
    mPresetMultiChanged(twoParts ? 1 : 0);
    UpdateAddPartButtonText();
    OnControlledSlotChanged(mManager.GetControlledPart());
    OnPresetInfo(inPreset);
    mShowSlotControls(twoParts && !mManager.IsShownPresetBrowsed() ? 1 : 0);
    if (!mInTransition)
        Display(true);
}

void MidiControllerBrowser::ShowAddingOrReplacingPart(const std::string& inText)
{
    mSetTextForAddOrReplaceSlot(inText);
    UpdateAddPartButtonText();
    ShowPartBrowsing();
}

void MidiControllerBrowser::UpdateAddPartButtonText()
{
    IOutputHWOwner& owner = mManager.GetOwner();
    if (owner.GetHardwareBrowser().GetPartBeingChosen() == 0)
        return;
    const JuceVorlakeLib::PresetData* loaded = owner.GetLoadedPreset();
    mSetTextAddPartButton(loaded != nullptr && loaded->mId.IsTwoPartMulti() ? "PART 2" : "ADD P2");
}

} // namespace Vorlake::WrapperLib
