/*
 * Draws the two-line screens of the keyboard by turning texts, colours and icons into numbered
 * messages for the hardware. Events, slots and browser signals change the state held in the base
 * screen (two lines, two icons, the parameter page flag), then Display leads to DisplayImpl, which
 * picks a message layout from that state. The browsing and control pages rebuild their content in
 * UpdateScreenContent before they display, so a state change that skips it can leave old text on
 * the device. Popups replace DisplayImpl and build their message from the last event they stored.
 */
#include "Midi/Controllers/Orvex/Screens/OrvexScreens.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/Controllers/SysexShared.h"
#include "Midi/HardwarePayload.h"
#include "Midi/OutputHWManager.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Log.h"

#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;
namespace XU = JuceVorlakeLib::DeclarativeUI::XMLUtils;
using OrvexFormat::FieldValue;
using OrvexFormat::Line;
using OrvexFormat::Message;

// A missing attribute gives an empty string, which callers rely on: it clears a line of text, and
// ScreenIconCode turns it into no icon.
std::string ExpandedAttribute(const XmlNode& inNode, SysexShared& ioShared, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
    return attribute != nullptr ? ioShared.ExpandConstants(std::string(XmlValue(attribute))) : std::string();
}

// Keeps "no colour given" apart from a real colour, so that black, or a value of zero, can still
// be set on purpose.
std::optional<std::uint32_t> ColourAttribute(const XmlNode& inNode, SysexShared& ioShared, const char* inName)
{
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, inName);
    if (attribute == nullptr)
        return std::nullopt;
    return JuceVorlakeLib::AColour::ColourFromAttribute(attribute, ioShared).getARGB();
}

// An icon code travels as one byte, so only its low eight bits are sent: 77 stays 77, while 300
// would become 44.
std::uint8_t IconByte(std::uint16_t inIcon)
{
    return static_cast<std::uint8_t>(inIcon & 0xFF);
}

// Controls count from 0 and the text from 1, so control 0 reads "EDITING PART 1".
std::string PartText(int inControl)
{
    return "EDITING PART " + std::to_string(inControl + 1);
}

} // namespace

// -- Two lines -----------------------------------------------------------------------------------------

OrvexScreen2L::OrvexScreen2L(std::string inName, OutputHWManager& inManager) : SysexScreen(std::move(inName), inManager)
{
    // The slot takes the text first and the index second, the reverse of SetLineText. An index
    // other than 0 or 1 is logged and changes no line, yet the display call still follows.
    RegisterSlot<void(const std::string&, int)>(
        "SetLineText", SlotFunction<void(const std::string&, int)>([this](const std::string& inText, int inIndex) {
            SetLineText(inIndex, inText);
            Display(true);
        }));
    RegisterSlot<void(int)>("DisplaySplitShortcut",
                            SlotFunction<void(int)>([this](int inOn) { DisplaySplitShortcut(inOn); }));
}

OrvexScreen2L::~OrvexScreen2L()
{
    // The signal connections go first, because their callbacks capture this object and must not
    // run while it is being torn down. Clearing the vector disconnects them, as each element is a
    // scoped connection.
    mConnections.clear();
    DisconnectIncomingConnections();
    stopTimer(kTimerSplitShortcut);
}

// Any unlisted name, the empty one included, gives no icon rather than an error.
std::optional<std::uint16_t> OrvexScreen2L::ScreenIconCode(const std::string& inName)
{
    if (inName == "edit")
        return 77;
    if (inName == "delete")
        return 70;
    if (inName == "settings")
        return 66;
    return std::nullopt;
}

void OrvexScreen2L::SetLineText(int inIndex, const std::string& inText)
{
    if (inIndex != 0 && inIndex != 1)
    {
        CLog::Write("controllers", kLogError, "Cannot change line text at index=", inIndex, " on OrvexScreen2L ",
                    mName);
        return;
    }
    // The index is known to be 0 or 1 here, so the cast cannot wrap a negative value into a huge
    // array index.
    mLines[static_cast<std::size_t>(inIndex)].mText = std::string(OrvexFormat::FirstLine(inText));
}

// An empty optional removes the colour. The stored value then becomes 0, but the flag is what
// tells an absent colour from a zero one.
void OrvexScreen2L::SetLineColour(int inIndex, std::optional<std::uint32_t> inColour)
{
    if (inIndex != 0 && inIndex != 1)
    {
        CLog::Write("controllers", kLogError, "Cannot change line color at index=", inIndex, " on OrvexScreen2L ",
                    mName);
        return;
    }
    Line& line = mLines[static_cast<std::size_t>(inIndex)];
    line.mHasColour = inColour.has_value();
    line.mColour = inColour.value_or(0);
}

Line OrvexScreen2L::GetLine(int inIndex) const
{
    if (inIndex != 0 && inIndex != 1)
    {
        CLog::Write("controllers", kLogError, "GetLine with wrong index ", inIndex, " on OrvexScreen2L ", mName);
        // A wrong index yields a default line, so callers get a value they can use in every case.
        return {};
    }
    return mLines[static_cast<std::size_t>(inIndex)];
}

// Each attribute is written even when absent, so a second read with fewer attributes clears the
// texts, colours and icons left by the first.
void OrvexScreen2L::ReadAttributes(const XmlNode& inNode, SysexShared& ioShared)
{
    SetLineText(0, ExpandedAttribute(inNode, ioShared, "text-l1"));
    SetLineText(1, ExpandedAttribute(inNode, ioShared, "text-l2"));
    SetLineColour(0, ColourAttribute(inNode, ioShared, "color-l1"));
    SetLineColour(1, ColourAttribute(inNode, ioShared, "color-l2"));
    mLeftIcon = ScreenIconCode(ExpandedAttribute(inNode, ioShared, "icon-left"));
    mRightIcon = ScreenIconCode(ExpandedAttribute(inNode, ioShared, "icon-right"));
}

// The icons decide the layout before the page flag does. Two icons give message 17, a left icon
// alone 16, a parameter page without a left icon 14, and anything else 12. A right icon alone is
// not sent. In all four layouts the lines go to fields 0 and 3.
void OrvexScreen2L::DisplayImpl()
{
    Message message(12);
    if (mLeftIcon && mRightIcon)
    {
        message = Message(17);
        // The selected icon travels only in this layout, so a change to it has no visible effect
        // unless both icons are set.
        message.AddField(6, FieldValue::OfByte(IconByte(*mLeftIcon)))
            .AddField(7, FieldValue::OfByte(IconByte(*mRightIcon)))
            .AddField(8, FieldValue::OfByte(IconByte(mSelectedIcon)));
    }
    else if (mLeftIcon)
    {
        message = Message(16);
        message.AddField(6, FieldValue::OfByte(IconByte(*mLeftIcon)));
    }
    else if (mParameterPage)
        message = Message(14);
    OrvexFormat::AddLine(message, 0, mLines[0]);
    OrvexFormat::AddLine(message, 3, mLines[1]);
    SendToHardware(message.Serialize());
}

// A positive value shows the prompt at once. Zero or less hides it after a hold of 250 ms if it
// was shown, and otherwise just refreshes the content.
void OrvexScreen2L::DisplaySplitShortcut(int inOn)
{
    // A hold still pending from an earlier release is cancelled first; otherwise it would cause a
    // late extra refresh after the shortcut is pressed again.
    StopTimerSafely(kTimerSplitShortcut);
    if (mSplitShortcutShown && inOn <= 0)
    {
        // The prompt stays a moment after the shortcut is released.
        mSplitShortcutShown = false;
        // The flag is already false while the old prompt is still on the device. The timer only
        // delays the refresh, so any other content update during the hold removes the prompt
        // early.
        StartTimerSafely(kTimerSplitShortcut, kSplitShortcutHoldMs);
        return;
    }
    mSplitShortcutShown = inOn > 0;
    UpdateScreenContent(true);
}

void OrvexScreen2L::timerCallback(int inTimerId)
{
    if (inTimerId == kTimerSplitShortcut)
    {
        // The timer would repeat every 250 ms if it were not stopped, so this makes it fire once
        // per release. Stopping comes before the refresh so that an exception there cannot leave
        // it running.
        stopTimer(kTimerSplitShortcut);
        try
        {
            UpdateScreenContent(true);
        }
        catch (const std::exception& error)
        {
            // A timer runs on the message loop: nothing may escape into it.
            CLog::Write("controllers", kLogError, "OrvexScreen2L ", mName, ": ", error.what());
        }
    }
    SysexComponent::timerCallback(inTimerId);
}

// -- Preset browsing -------------------------------------------------------------------------------------

OrvexBrowsePresetsScreen::OrvexBrowsePresetsScreen(std::string inName, OutputHWManager& inManager)
    : OrvexScreen2L(std::move(inName), inManager)
{
    RegisterSlot<void(int)>("SetSelectedIcon", SlotFunction<void(int)>([this](int inIcon) {
                                // Accepts 0 to 2 and turns anything else into 0, so a stray 7 or
                                // -1 selects 0. The check runs before the narrowing cast, which
                                // would otherwise turn -1 into 65535.
                                mSelectedIcon = static_cast<std::uint16_t>(inIcon >= 0 && inIcon <= 2 ? inIcon : 0);
                                Display(false);
                            }));
    // A preset change can alter icons and type, so everything is rebuilt, whereas the browsing
    // signal below refreshes only the name and leaves the icons and second line as they were.
    mConnections.emplace_back(GetBrowser().mPresetChangedSignal.connect([this] {
        RefreshContent();
        Display(false);
    }));
    mConnections.emplace_back(GetBrowser().mPresetBrowsingSignal.connect([this] {
        RefreshName();
        Display(false);
    }));
}

void OrvexBrowsePresetsScreen::ReadAttributes(const XmlNode& inNode, SysexShared& ioShared)
{
    OrvexScreen2L::ReadAttributes(inNode, ioShared);
    mIsHotswapSlot =
        XU::GetBoolAttributeOrConstant("is-hotswap-slot", &inNode, nullptr, false, ioShared.mDoubleConstants);
}

void OrvexBrowsePresetsScreen::UpdateScreenContent(bool inAndDisplay)
{
    RefreshContent();
    if (inAndDisplay)
        Display(false);
}

// The asterisk marks unsaved changes and is left out while the shown preset is merely browsed,
// because the modified state is then not shown for it. A modified "Piano" reads "Piano*".
void OrvexBrowsePresetsScreen::RefreshName()
{
    std::string name = mManager.GetShownPreset().mId.mName;
    if (!mManager.IsShownPresetBrowsed() && mManager.IsShownPresetModified())
        name += "*";
    SetLineText(0, name);
}

// Collects up to two instrument ids, turns them into icon codes and then fills the icons and the
// second line. With neither a browsed nor a loaded preset both ids stay 0.
void OrvexBrowsePresetsScreen::RefreshContent()
{
    RefreshName();
    const JuceVorlakeLib::PresetDataId& shown = mManager.GetShownPreset().mId;
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (mManager.IsShownPresetBrowsed())
    {
        // Id 60 stands for a pair here: the first icon comes from part 1 instead of the id itself.
        // With id 60 and parts 3 and 5, the lookups use 3 and 5; with id 12 the first uses 12.
        a = shown.mInstrumentId == 60 ? shown.mInstrumentPart1 : shown.mInstrumentId;
        b = shown.mInstrumentPart2;
    }
    else if (const JuceVorlakeLib::PresetData* loaded = mManager.GetOwner().GetLoadedPreset())
    {
        // Unlike the browsed case, the second part is read only when the id is 60, so b stays 0
        // for any other loaded preset.
        a = loaded->mId.mInstrumentId;
        if (a == 60)
        {
            a = loaded->mId.mInstrumentPart1;
            b = loaded->mId.mInstrumentPart2;
        }
    }
    const std::optional<std::uint16_t> iconA = OrvexFormat::InstrumentIconCode(a);
    const std::optional<std::uint16_t> iconB = OrvexFormat::InstrumentIconCode(b);
    // A hotswap slot with a second icon shows both like an ordinary screen, but its second line is
    // left alone, so the text from its attributes stays. An ordinary screen writes the split
    // prompt there, or else the subtype, falling back to the type when the subtype is empty.
    if (!mIsHotswapSlot || iconB)
    {
        mLeftIcon = iconA;
        mRightIcon = iconB;
        if (!mIsHotswapSlot)
            SetLineText(1,
                        mSplitShortcutShown ? kSplitPrompt : (shown.mSubtype.empty() ? shown.mType : shown.mSubtype));
    }
    else
    {
        // With one instrument, a hotswap slot repeats the same icon on both sides. That keeps both
        // icons set, so DisplayImpl still chooses the layout that carries the selected icon.
        mLeftIcon = iconA;
        mRightIcon = iconA;
    }
}

// Turning moves through presets without confirming. The click acts on release, and the press is
// still reported as handled although it does nothing.
bool OrvexBrowsePresetsScreen::HandleOwnEvent(const HardwareEvent& inEvent)
{
    switch (inEvent.mKind)
    {
        case HardwareEvent::EncoderTurn:
            mManager.BrowseToPreset(inEvent.mSteps, false);
            return true;
        case HardwareEvent::EncoderClick:
            if (!inEvent.mPressed)
            {
                // A hotswap slot validates the shown preset, while an ordinary screen calls the
                // browse function with zero steps and its second argument set.
                if (mIsHotswapSlot)
                    mManager.ValidatePreset(false);
                else
                    mManager.BrowseToPreset(0, true);
            }
            return true;
        default:
            return false;
    }
}

// -- Pages of controls ----------------------------------------------------------------------------------

OrvexParamControlScreen::OrvexParamControlScreen(std::string inName, OutputHWManager& inManager, int inControlCount)
    : OrvexScreen2L(std::move(inName), inManager), mActiveParams(static_cast<std::size_t>(inControlCount), 0),
      mValueTexts(static_cast<std::size_t>(inControlCount))
{
    // A rejected index leaves the page untouched. A valid one needs the content rebuilt, since
    // SetActiveControlIndex only stores the number.
    RegisterSlot<void(int)>("SetActiveControl", SlotFunction<void(int)>([this](int inControl) {
                                if (!IsValidControl(inControl))
                                {
                                    CLog::Write("controllers", kLogError, "[SYXML] Orvex Param Control Screen ", mName,
                                                " - Trying to update the active control with a non existing value ",
                                                inControl);
                                    return;
                                }
                                SetActiveControlIndex(inControl);
                                UpdateScreenContent(true);
                            }));
    RegisterSlot<void(int, int)>(
        "SetControlActiveParam", SlotFunction<void(int, int)>([this](int inControl, int inParam) {
            // The parameter here counts the top page as 0, so 0 to 4 are accepted.
            if (!IsValidControl(inControl) || inParam < 0 || inParam >= GetParamCount())
            {
                CLog::Write("controllers", kLogError, "[SYXML] Orvex Param Control Screen ", mName,
                            " - Trying to set an active parameter that does not exists ", inParam, " for control ",
                            inControl);
                return;
            }
            SetActiveParam(inControl, inParam);
            UpdateScreenContent(true);
        }));
    RegisterSlot<void(const std::string&, int, int)>(
        "SetParamValue",
        SlotFunction<void(const std::string&, int, int)>([this](const std::string& inText, int inControl, int inParam) {
            // This slot counts parameters from 0 without the top page, hence the + 1: value 0
            // belongs to active parameter 1. Values for a parameter that is not the control's
            // active one are dropped, because only one text is kept per control. An invalid
            // control can pass this test with parameter 4, but SetValueText then ignores it.
            if (GetActiveParam(inControl) == inParam + 1)
                SetValueText(inControl, inText);
        }));
}

// Saves the lines as they stand after the base step, because the pages later overwrite mLines.
// ShowParameterPage and ShowTopColours take their default colours from these copies.
void OrvexParamControlScreen::OnBuilt(SysexShared& ioShared)
{
    OrvexScreen2L::OnBuilt(ioShared);
    mLine1Default = mLines[0];
    mLine2Default = mLines[1];
}

void OrvexParamControlScreen::SetActiveControlIndex(int inIndex)
{
    if (IsValidControl(inIndex))
        mActiveControl = inIndex;
}

// The result for an invalid control, 5, lies outside the valid parameters 0 to 4, so it cannot be
// mistaken for a real page.
int OrvexParamControlScreen::GetActiveParam(int inControl) const
{
    return IsValidControl(inControl) ? mActiveParams[static_cast<std::size_t>(inControl)] : kParamCount;
}

// Out-of-range input is ignored silently; the slot that calls this does its own logging. Nothing
// is redrawn here.
void OrvexParamControlScreen::SetActiveParam(int inControl, int inParam)
{
    if (IsValidControl(inControl) && inParam >= 0 && inParam < kParamCount)
        mActiveParams[static_cast<std::size_t>(inControl)] = inParam;
}

bool OrvexParamControlScreen::IsControlAtTop(int inControl) const
{
    return IsValidControl(inControl) && mActiveParams[static_cast<std::size_t>(inControl)] == 0;
}

std::string OrvexParamControlScreen::GetValueText(int inControl) const
{
    return IsValidControl(inControl) ? mValueTexts[static_cast<std::size_t>(inControl)] : std::string();
}

void OrvexParamControlScreen::SetValueText(int inControl, const std::string& inText)
{
    // An unchanged text returns early, which spares the device a message when the same value is
    // reported repeatedly.
    if (!IsValidControl(inControl) || mValueTexts[static_cast<std::size_t>(inControl)] == inText)
        return;
    mValueTexts[static_cast<std::size_t>(inControl)] = inText;
    // The text of an inactive control is only stored; ShowParameterPage fetches it when that
    // control becomes active.
    if (inControl == mActiveControl)
        SetLineText(0, inText);
    Display(false);
}

bool OrvexParamControlScreen::HandleOwnEvent(const HardwareEvent& inEvent)
{
    // On a top page there is no value to edit, so encoder events are swallowed. On a parameter
    // page they return false and are left for other handling.
    if (IsControlAtTop(mActiveControl) &&
        (inEvent.mKind == HardwareEvent::EncoderTurn || inEvent.mKind == HardwareEvent::EncoderClick))
        return true;
    if (inEvent.mKind == HardwareEvent::BackButton && inEvent.mPressed && mBackShowsPresets)
    {
        GetBrowser().ShowPresetBrowsing();
        return true;
    }
    return false;
}

// Puts the value on the first line and the parameter name on the second, with the default colour
// on the name only. ShowTopColours is the reverse, and both must run on every page switch to keep
// flag and colours in step.
void OrvexParamControlScreen::ShowParameterPage(int inControl, int inParam)
{
    // DisplayImpl tests the left icon before the page flag, so an icon left over from the top page
    // would select message 16 instead of 14.
    mLeftIcon.reset();
    SetLineColour(0, std::nullopt);
    SetLineColour(1, mLine2Default.mHasColour ? std::optional<std::uint32_t>(mLine2Default.mColour) : std::nullopt);
    SetLineText(0, GetValueText(inControl));
    SetLineText(1, std::string(GetParamName(inControl, inParam)));
    mParameterPage = true;
}

void OrvexParamControlScreen::ShowTopColours()
{
    SetLineColour(0, mLine1Default.mHasColour ? std::optional<std::uint32_t>(mLine1Default.mColour) : std::nullopt);
    SetLineColour(1, std::nullopt);
    mParameterPage = false;
}

OrvexEditPresetScreen::OrvexEditPresetScreen(std::string inName, OutputHWManager& inManager)
    : OrvexParamControlScreen(std::move(inName), inManager, 3)
{
}

// Controls 0 and 1 are the parts and control 2 is the master. Parameter 2 is "VOLUME" on a part
// but "MID" on the master, and parts have empty names for 3 and 4. The range check guards the
// table lookups.
std::string_view OrvexEditPresetScreen::GetParamName(int inControl, int inParam) const
{
    static constexpr std::string_view kPart[] = {"", "PAN", "VOLUME", "", ""};
    static constexpr std::string_view kMaster[] = {"", "BASS", "MID", "TREBLE", "VOLUME"};
    if (!IsValidControl(inControl) || inParam < 0 || inParam >= kParamCount)
        return {};
    return inControl == 2 ? kMaster[inParam] : kPart[inParam];
}

// Parameter 0 draws the top page with icon 77, any other the parameter page. Passing false changes
// the stored content without sending it.
void OrvexEditPresetScreen::UpdateScreenContent(bool inAndDisplay)
{
    const int control = mActiveControl;
    if (control > 2)
        return;
    const int param = GetActiveParam(control);
    if (param != 0)
        ShowParameterPage(control, param);
    else
    {
        mLeftIcon = 77;
        SetLineText(0, "EDIT PRESET");
        SetLineText(1, control == 2 ? std::string("EDITING MASTER") : PartText(control));
        ShowTopColours();
    }
    if (inAndDisplay)
        Display(false);
}

OrvexKeyboardSettingsScreen::OrvexKeyboardSettingsScreen(std::string inName, OutputHWManager& inManager)
    : OrvexParamControlScreen(std::move(inName), inManager, 2)
{
    // Lets the back button pass through unhandled here instead of opening preset browsing.
    mBackShowsPresets = false;
}

std::string_view OrvexKeyboardSettingsScreen::GetParamName(int inControl, int inParam) const
{
    static constexpr std::string_view kNames[] = {"", "LOW KEY", "HIGH KEY", "TRANSPOSE", "OCTAVE"};
    if (!IsValidControl(inControl) || inParam < 0 || inParam >= kParamCount)
        return {};
    return kNames[inParam];
}

// The split prompt replaces the second line only on the top page; a parameter page keeps its name
// and value. Without a two-part preset both controls read "EDITING PRESET".
void OrvexKeyboardSettingsScreen::UpdateScreenContent(bool inAndDisplay)
{
    const int control = mActiveControl;
    if (control > 1)
        return;
    const bool twoPart = mManager.GetShownPreset().mId.IsTwoPartMulti();
    const int param = GetActiveParam(control);
    if (param != 0)
        ShowParameterPage(control, param);
    else
    {
        mLeftIcon = 66;
        SetLineText(0, "KEYBOARD SETTINGS");
        SetLineText(1, mSplitShortcutShown ? std::string(kSplitPrompt)
                                           : (twoPart ? PartText(control) : std::string("EDITING PRESET")));
        ShowTopColours();
    }
    if (inAndDisplay)
        Display(false);
}

// -- Popups ---------------------------------------------------------------------------------------------

OrvexPopup::OrvexPopup(std::string inName, OutputHWManager& inManager) : OrvexScreen2L(std::move(inName), inManager)
{
    SetOnDemand(true);
    // Serves as the value colour until the slot below receives another one.
    mValueColour = GetBrowser().GetSlotColour(0);
    RegisterSlot<void(const std::string&)>("SetParamValueColor",
                                           SlotFunction<void(const std::string&)>([this](const std::string& inText) {
                                               mValueColour = ParseValueColour(inText);
                                           }));
    RegisterSlot<void()>("DisplayPopup", SlotFunction<void()>([this] {
                             SetContentDirty();
                             Display(true);
                         }));
}

// Unknown or missing text falls back to the plain two-line popup, which reacts to no hardware
// event and is shown through its slots.
OrvexPopup::Kind OrvexPopup::KindFromText(const std::string& inText)
{
    if (inText == "param-value")
        return kParamValue;
    if (inText == "split-point")
        return kSplitPoint;
    if (inText == "transpose-event")
        return kTranspose;
    return kTwoLines;
}

// Reads the text as base 16, so "FF8000" gives 0x00FF8000. Text with no digits or a number too
// large for unsigned long throws a logic_error subclass, and both end in the fallback. The
// explicit limit matters where unsigned long has 64 bits: "1FFFFFFFF" parses there but does not
// fit the result.
std::uint32_t OrvexPopup::ParseValueColour(const std::string& inText)
{
    try
    {
        std::size_t used = 0;
        const unsigned long value = std::stoul(inText, &used, 16);
        if (value <= 0xFFFFFFFFul)
            return static_cast<std::uint32_t>(value);
    }
    catch (const std::logic_error&)
    {
    }
    return 0x00FFFFFFu;
}

void OrvexPopup::ReadAttributes(const XmlNode& inNode, SysexShared& ioShared)
{
    OrvexScreen2L::ReadAttributes(inNode, ioShared);
    mKind = KindFromText(ExpandedAttribute(inNode, ioShared, "event-type"));
}

// An event is taken only if it matches the popup's kind; the data is stored first and then
// displayed, since DisplayImpl reads nothing but the stored copy.
bool OrvexPopup::HandleOwnEvent(const HardwareEvent& inEvent)
{
    if (mKind == kParamValue && inEvent.mKind == HardwareEvent::ParameterDisplay)
    {
        mParamEvent.mFlag = inEvent.mFlag;
        mParamEvent.mName = std::string(inEvent.mName);
        mParamEvent.mValueText = std::string(inEvent.mText);
        mParamEvent.mValue = static_cast<std::uint8_t>(inEvent.mValue127 & 0x7F);
    }
    else if (mKind == kSplitPoint && inEvent.mKind == HardwareEvent::SwitchDisplay)
    {
        // The low byte is the note and anything above it means on: 316 is 256 + 60, so note 60
        // with "ON", while 60 alone gives "OFF".
        mSplitNote = static_cast<std::uint8_t>(inEvent.mSwitch & 0xFF);
        SetLineText(1, inEvent.mSwitch > 255 ? "ON" : "OFF");
    }
    else if (mKind == kTranspose && inEvent.mKind == HardwareEvent::PartTranspose)
    {
        mTransposeEvent.mPart = inEvent.mIndex;
        mTransposeEvent.mText = std::string(inEvent.mText);
        mTransposeEvent.mIsTranspose = inEvent.mPressed;
        mTransposeEvent.mValue = inEvent.mValue127;
    }
    else
        return false;
    SetContentDirty();
    Display(true);
    return true;
}

void OrvexPopup::DisplayImpl()
{
    switch (mKind)
    {
        case kParamValue:
        {
            OrvexFormat::TextRecord record;
            record.mId = mParamEvent.mFlag != 0 ? 29 : 28;
            record.mFirst = mParamEvent.mValueText;
            record.mSecond = mParamEvent.mName;
            record.mValue = mParamEvent.mValue;
            record.mColour = mValueColour;
            record.mHasColour = true;
            SendToHardware(OrvexFormat::BuildTextMessage(record));
            return;
        }
        case kSplitPoint:
        {
            // MIDI notes end at 127, so a larger stored byte gets no name.
            const std::string note = mSplitNote >= 128 ? std::string() : HardwareNoteName(mSplitNote);
            // The note is added to a copy; appending to mLines[0] itself would make the text grow
            // with each display.
            Line first = mLines[0];
            first.mText = std::string(OrvexFormat::FirstLine(mLines[0].mText + " " + note));
            Message message(24);
            OrvexFormat::AddLine(message, 0, first);
            OrvexFormat::AddLine(message, 3, mLines[1]);
            SendToHardware(message.Serialize());
            return;
        }
        case kTranspose:
        {
            Line first = mLines[0];
            first.mText = std::string(OrvexFormat::FirstLine("Part " + std::to_string(mTransposeEvent.mPart) +
                                                             (mTransposeEvent.mIsTranspose ? " - Transp" : " - Oct")));
            Line second;
            second.mText = std::string(OrvexFormat::FirstLine(mTransposeEvent.mText));
            second.mColour = GetBrowser().GetSlotColour(mTransposeEvent.mPart);
            second.mHasColour = true;
            // Only the sign of the value counts: -2 gives 81, 0 gives 82 and 5 gives 83.
            const std::uint8_t direction = mTransposeEvent.mValue < 0 ? 81 : (mTransposeEvent.mValue == 0 ? 82 : 83);
            Message message(27);
            OrvexFormat::AddLine(message, 0, first);
            OrvexFormat::AddLine(message, 3, second);
            message.AddField(6, FieldValue::OfByte(direction));
            SendToHardware(message.Serialize());
            return;
        }
        default:
            SendToHardware(OrvexFormat::BuildTwoLineMessage(mLines[0], mLines[1]));
            return;
    }
}

} // namespace Vorlake::WrapperLib
