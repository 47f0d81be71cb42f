#include "Midi/Controllers/Orvex/OrvexBrowser.h"

#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/OutputHWManager.h"
#include "Params/BaseParameter.h"
#include "VST3/BaseController.h"

#include "basictools/Log.h"

#include <cstdio>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;

std::string LowerHex(std::uint32_t inColour)
{
    char text[12];
    std::snprintf(text, sizeof text, "%x", inColour);
    return text;
}

} // namespace

OrvexBrowser::OrvexBrowser(std::string inName, OutputHWManager& inManager)
    : MidiControllerBrowser(std::move(inName), inManager)
{
    using Int = SlotFunction<void(int)>;
    using Void = SlotFunction<void()>;
    RegisterSlot<void(int)>("SetKeyboardSettingsSlot", Int([this](int inSlot) {
                                if (IsShownPresetTwoPart())
                                    mKeyboardSettingsColour = inSlot != 0 ? kGreen : kOrange;
                                else
                                    mKeyboardSettingsColour = kBlue;
                                UpdateGlobalColor();
                            }));
    RegisterSlot<void(int)>("SetEditPresetControl", Int([this](int inControl) {
                                mEditPresetColour = inControl == 0 ? kOrange : (inControl == 1 ? kGreen : kBlue);
                                UpdateGlobalColor();
                            }));
    RegisterSlot<void(int)>("SetCurrentFilterCategory", Int([this](int inCategory) {
                                if (inCategory >= 0 && inCategory <= 5)
                                    mFilterCategory = inCategory;
                                else
                                    CLog::Write("controllers", kLogError,
                                                "[OrvexBrowser] Trying to set a filter category that does not exists. ",
                                                inCategory);
                            }));
    RegisterSlot<void(int)>("SplitShortcutPressed", Int([this](int inPressed) {
                                if (BaseController* controller = mManager.GetOwner().GetBaseController())
                                    controller->GetParamMappingMgr().SetSplitPointModeParam(inPressed > 0);
                            }));
    RegisterSlot<void(int, int)>("PartShortcutPressed", SlotFunction<void(int, int)>([this](int inPart, int inPressed) {
                                     OnPartShortcut(inPart, inPressed);
                                 }));
    RegisterSlot<void()>("EnterEditPresetState", Void([this] { SetState(kEditPresetState, false); }));
    RegisterSlot<void()>("EnterKeyboardSettingsState", Void([this] { SetState(kKeyboardSettingsState, false); }));
}

OrvexBrowser::~OrvexBrowser()
{
    DisconnectIncomingConnections();
}

bool OrvexBrowser::IsShownPresetTwoPart() const
{
    return mManager.GetShownPreset().mId.IsTwoPartMulti();
}

void OrvexBrowser::SetState(int inState, bool inBack)
{
    if (inState < 0 || inState >= kStateCount)
    {
        CLog::Write("controllers", kLogError, "[OrvexBrowser] Trying to set a state that does not exists. ",
                    static_cast<std::uint64_t>(static_cast<std::int64_t>(inState)));
        return;
    }
    CLog::Write("controllers", kLogDebug, KYV_LOG_HERE, "Set state ", inState);
    if (inState == mState)
        return;
    const int old = mState;
    mState = inState;
    ChangeStateTo(old, inState, inBack);
}

void OrvexBrowser::OnStateChanging(int inOld, int inNew, bool inBack)
{
    mEnteringState = inNew;
    switch (inOld)
    {
        case kFiltersState:
            mManager.SetBrowsingFilters(false);
            if (inNew == kPresetsState && !inBack)
                mManager.GetOwner().GetHardwareBrowser().LoadFirstResult();
            break;
        case kPartBrowsingState:
            if (inNew != kFiltersState)
                mManager.ResetPartSelection();
            break;
        case kRemovePart2State:
            if (inBack)
                mManager.SelectPart(0);
            break;
        default:
            break;
    }
    UpdateGlobalColor();
}

void OrvexBrowser::OnStateEntered(int inNew)
{
    switch (inNew)
    {
        case kPresetsState:
            if (mManager.GetOwner().GetLoadedPreset() != nullptr)
                mManager.SetShownPresetModified(mManager.GetOwner().IsPresetModified());
            mManager.ShowPreset(JuceVorlakeLib::PresetData(mManager.GetShownPreset()), false, false);
            break;
        case kFiltersState:
            mManager.SetBrowsingFilters(true);
            mManager.SetFilterCategory(mFilterCategory);
            break;
        default:
            break;
    }
    mEnteringState = kStateCount;
    UpdateGlobalColor();
}

void OrvexBrowser::UpdateGlobalColor()
{
    std::uint32_t colour = mSlotColour;
    if (mState == kFiltersState)
        colour = kBlue;
    else if (mState == kKeyboardSettingsState)
        colour = mKeyboardSettingsColour;
    else if (mState == kEditPresetState)
        colour = mEditPresetColour;
    if (colour == mLastGlobalColour)
        return;
    mLastGlobalColour = colour;
    CLog::Write("controllers", kLogDebug, KYV_LOG_HERE, "Set global color: ", LowerHex(colour));
    OrvexFormat::Message message(0);
    message.AddField(0, OrvexFormat::FieldValue::OfColour(colour));
    SendToHardware(message.Serialize());
}

std::uint32_t OrvexBrowser::GetSlotColour(int inSlot) const
{
    return inSlot == 1 ? kOrange : (inSlot == 2 ? kGreen : kBlue);
}

void OrvexBrowser::OnControlledSlotChanged(int inSlot)
{
    const bool twoPart = IsShownPresetTwoPart();
    std::uint32_t reported = kBlue;
    if (mManager.IsShownPresetBrowsed())
    {
        mSlotColour = kWhite;
        UpdateGlobalColor();
        mControlledSlotChanged(0);
        reported = !twoPart || inSlot == 0 ? kBlue : (inSlot == 1 ? kOrange : kGreen);
    }
    else if (twoPart && inSlot != 0)
    {
        if (inSlot == 1 || inSlot == 2)
            mSlotColour = inSlot == 1 ? kOrange : kGreen;
        else
            CLog::Write("controllers", kLogError, "[OrvexBrowser] Slot does not exist ", inSlot);
        UpdateGlobalColor();
        mControlledSlotChanged(inSlot);
        reported = inSlot == 1 ? kOrange : kGreen;
    }
    else
    {
        mSlotColour = kBlue;
        UpdateGlobalColor();
        mControlledSlotChanged(inSlot);
    }
    mControlledSlotColorChanged(LowerHex(reported));
}

void OrvexBrowser::SetHotswappedSlot(int inSlot)
{
    mManager.SelectPart(inSlot);
    if (inSlot > 0)
        SetState(kPartBrowsingState, false);
}

bool OrvexBrowser::AcceptPresetDisplay(const JuceVorlakeLib::PresetData& /*inPreset*/, bool, bool)
{
    return !(mInTransition && mEnteringState != kPresetsState);
}

void OrvexBrowser::RefreshHardware(bool inForce)
{
    if (!inForce && !mInTransition)
        return;
    // The eight screen buttons blank (style 0) until their nodes draw them.
    for (std::uint8_t button = 1; button <= 8; ++button)
    {
        OrvexFormat::Message message(button);
        message.AddField(0, OrvexFormat::FieldValue::OfByte(0));
        SendToHardware(message.Serialize());
    }
}

void OrvexBrowser::OnPresetInfo(const JuceVorlakeLib::PresetData& /*inPreset*/)
{
    mKeyboardSettingsColour = IsShownPresetTwoPart() ? kOrange : kBlue;
    UpdateGlobalColor();
}

bool OrvexBrowser::HandleOwnEvent(const HardwareEvent& inEvent)
{
    if (mState == kRemovePart2State)
    {
        if (inEvent.mKind == HardwareEvent::EncoderClick)
        {
            if (!inEvent.mPressed)
            {
                mManager.RemoveSlotOnCurrentPreset(2);
                SetState(kPresetsState, false);
            }
            return true;
        }
        if (inEvent.mKind == HardwareEvent::EncoderTurn)
            return true;
    }
    if (inEvent.mKind == HardwareEvent::SoftConnect)
    {
        RefreshHardware(true);
        Display(true);
        return true;
    }
    return false;
}

void OrvexBrowser::OnPartShortcut(int inPart, int inPressed)
{
    if (mManager.GetOwner().GetBaseController() == nullptr || !mManager.IsOrvex())
        return;
    IOutputHWOwner& owner = mManager.GetOwner();
    if (BaseParameter* shortcuts = owner.FindHardwareParam("ControlPartShortcuts"))
        owner.SetHardwareParam(shortcuts->GetId(), ParamValue(inPressed > 0 ? 1.0f : 0.0f));
    mManager.mTransposeActive = inPressed > 0;
    if (inPart == 0 || inPart == 1)
        mManager.mTransposePart = inPart;
    mManager.UpdateTransposeLeds();
}

} // namespace Vorlake::WrapperLib
