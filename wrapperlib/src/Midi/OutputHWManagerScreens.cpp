// What the hardware display manager puts on the controller's screen: the
// shown preset, a filter entry, liked state, split point, the two parts and
// their settings, the question before removing part 2, part transposition,
// and the part LEDs.
#include "Midi/OutputHWManager.h"

#include "Midi/Controllers/MidiControllerBrowser.h"

#include "Params/BaseParameter.h"
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::PresetData;
using JuceVorlakeLib::PresetDataId;

constexpr std::uint8_t kScreenSplitSetting = 18;
constexpr std::uint8_t kScreenMessage = 23;
constexpr std::uint8_t kScreenRemovePart = 26;
constexpr std::uint8_t kScreenFilterItem = 27;
constexpr std::uint8_t kScreenLoadedPreset = 28;
constexpr std::uint8_t kScreenPartsInfo = 29;
constexpr std::uint8_t kScreenPartSetting = 30;
constexpr std::uint8_t kScreenBrowsedPreset = 31;
constexpr std::uint8_t kIconPartAction = 42;
// Flag of a controller definition: no "Liked" animation on its screen.
constexpr std::uint32_t kFlagNoLikeAnimation = 1u << 6;

// Packs a number into a payload field as one raw character. Byte(0) is a string of length one, not
// an empty one, and higher bits are cut: 300 becomes 44.
std::string Byte(int inValue)
{
    return std::string(1, static_cast<char>(inValue & 0xFF));
}

// A missing or non-float value reads as 0, so the callers that scale the result to an index or a
// note end up at the bottom of their range.
float FloatOf(const BaseParameter& inParam)
{
    const ParamValue* value = inParam.GetValue();
    return value != nullptr && value->IsFloat() ? value->GetFloat() : 0.0f;
}

// The identity a browsed preset is compared on: name, bank and instrument.
bool SameIdentity(const PresetDataId& inA, const PresetDataId& inB)
{
    return inA.mName == inB.mName && inA.mPack == inB.mPack && inA.mInstrumentId == inB.mInstrumentId;
}

// Part n (1 or 2) of a multi preset: entry n - 1 of its slot identities.
const PresetDataId* PartId(const PresetData& inPreset, int inPart)
{
    // The range is tested before the subtraction, so part 0 can't wrap to a huge index. A preset
    // without slot identities gives null for either part, which callers must handle.
    if (inPart < 1 || static_cast<std::size_t>(inPart) > inPreset.mSlotIds.size())
        return nullptr;
    return &inPreset.mSlotIds[static_cast<std::size_t>(inPart - 1)];
}

std::string SubtypeOrType(const PresetDataId& inId)
{
    return inId.mSubtype.empty() ? inId.mType : inId.mSubtype;
}

// A refresh the controller asks for on its own: a failure (no browser
// controller yet) is logged and goes no further, where let out it would cross
// the host's parameter call (or the message loop) that asked for it and end
// the host.
template <typename Refresh>
void LoggedRefresh(const char* inWhat, Refresh&& inRefresh)
{
    // The counters and flags set by the callers before this point stay set when the refresh
    // throws, because only the refresh itself runs inside the try block.
    try
    {
        inRefresh();
    }
    catch (const std::exception& error)
    {
        CLog::Write("controllers", kLogError, "OutputHWManager::", inWhat, ": ", error.what());
    }
}

} // namespace

bool OutputHWManager::IsTwoPartLoaded() const
{
    const PresetData* loaded = mOwner.GetLoadedPreset();
    return loaded != nullptr && loaded->mId.IsTwoPartMulti();
}

std::string OutputHWManager::PresetName(const PresetData& inPreset) const
{
    return inPreset.mId.mName.empty() ? "Browse to load" : inPreset.mId.mName;
}

int OutputHWManager::GetControlledPart()
{
    BaseParameter* tab = mOwner.FindHardwareParam("MapControllerTab");
    if (tab == nullptr)
        return 0;
    // The tab's value is cut into three equal ranges: 0.2 gives 0, 0.5 gives 1 and 0.7 gives 2.
    // The full value 1.0 would give 3, so it is clamped to 2. Callers treat 0 as no single part
    // being controlled.
    return std::clamp(static_cast<int>(std::trunc(3.0f * FloatOf(*tab))), 0, 2);
}

void OutputHWManager::ReshowCurrentPreset()
{
    // The flag is refreshed before the preset is shown, since the screens may read it while
    // drawing. ShowPreset is given a copy because it assigns mShownPreset itself.
    mShownPresetModified = mOwner.IsPresetModified();
    ShowPreset(PresetData(mShownPreset), false, false);
}

// -- Compact screens ---------------------------------------------------------------------------------

std::string OutputHWManager::BuildButtonBlock()
{
    std::array<HardwareButtonFace, 4> faces;
    const auto& buttons = mPeltoBrowser.GetButtons();
    // Extra and icon are stored wider than the payload allows, so only their low bytes go into the
    // block.
    for (std::size_t i = 0; i < 4; ++i)
        faces[i] = {static_cast<std::uint8_t>(buttons[i].mExtra & 0xFF), buttons[i].mText,
                    static_cast<std::uint8_t>(buttons[i].mIcon & 0xFF)};
    return EncodeButtonBlock(faces);
}

void OutputHWManager::SendPeltoScreen(std::uint8_t inCode, const KeyedFields& inFields, std::uint8_t inIcon,
                                      const std::string& inInfo, bool inInfoLine)
{
    // The state fills in its buttons first; BuildButtonBlock() below reads them, and in the other
    // order the screen would go out with the buttons of the previous refresh.
    mPeltoBrowser.GetState().RefreshButtons();
    // The three parts are the screen, the info line and the buttons. An empty string means "do not
    // write this part": no fields suppress the screen, and inInfoLine false suppresses the info
    // line, while the button block is built for every screen.
    mPeltoScreen = {inFields.empty() ? std::string() : EncodeScreenPayload(inCode, inFields),
                    inInfoLine ? EncodeInfoLine(inIcon, inInfo) : std::string(), BuildButtonBlock()};
    // Limits the rate of screens. The first one is written at once and starts a 33 ms frame;
    // screens arriving within it only replace mPeltoScreen and set the pending flag. Of three
    // screens sent in one frame the first is written, the second is dropped whole and the third
    // stays pending.
    if (isTimerRunning(kTimerPeltoFrame))
    {
        mPeltoScreenPending = true;
        return;
    }
    WritePeltoScreen();
    startTimer(kTimerPeltoFrame, mPeltoFrameMs);
}

void OutputHWManager::WritePeltoScreen()
{
    // The parts go out one after the other through the same parameter and are not remembered as
    // the text to bring back after a tooltip.
    for (const std::string& part : mPeltoScreen)
        if (!part.empty())
            SetDisplayStringParameter(part, false);
}

// -- Presets -----------------------------------------------------------------------------------------

void OutputHWManager::ShowPreset(const PresetData& inPreset, bool inEnterBrowsing, bool inIsLoaded)
{
    // The tree may refuse the preset. This comes before any member changes, so a refused preset
    // leaves both the shown preset and its browsed flag as they were.
    if (mBrowser != nullptr && !mBrowser->AcceptPresetDisplay(inPreset, inEnterBrowsing, inIsLoaded))
        return;
    // A caller may pass the stored preset itself, which needs no copy.
    if (&inPreset != &mShownPreset)
        mShownPreset = inPreset;
    const PresetData* loaded = mOwner.GetLoadedPreset();
    // The caller's word decides when it says the preset is loaded, and with nothing loaded there
    // is nothing to compare: the preset then counts as browsed.
    if (inIsLoaded || loaded == nullptr)
        mShownPresetIsBrowsed = !inIsLoaded;
    else
    {
        // While a part is targeted, only that part counts. With part 2 being replaced, a preset
        // that plays in part 1 is still a browsed one, since choosing it would change part 2.
        const int target = mOwner.GetHardwareBrowser().GetTargetPart();
        bool same = false;
        if (target != 0)
        {
            const PresetDataId* part = PartId(*loaded, target);
            same = part != nullptr && SameIdentity(mShownPreset.mId, *part);
        }
        else
        {
            // Without a target the whole preset is compared first, then each part of a two-part
            // multi. If multi A holds B and C, showing A, B or C counts as the loaded preset and
            // any other identity as browsed.
            same = SameIdentity(mShownPreset.mId, loaded->mId);
            if (!same && loaded->mId.IsTwoPartMulti())
                for (int part = 1; part <= 2 && !same; ++part)
                    if (const PresetDataId* id = PartId(*loaded, part))
                        same = SameIdentity(mShownPreset.mId, *id);
        }
        mShownPresetIsBrowsed = !same;
    }
    // A preset that is not browsed is the loaded one: the tree is given the
    // loaded preset (its parts, its slot controls, its like), whichever copy
    // or part of it the caller showed.
    const bool showLoaded = !mShownPresetIsBrowsed && loaded != nullptr;
    if (ShowPresetOnSysexTree(showLoaded ? *loaded : mShownPreset))
    {
        // The tree has been handed the preset before its state changes, so the presets state is
        // entered with the new preset rather than the one shown before.
        if (inEnterBrowsing && mBrowser != nullptr)
            mBrowser->ShowPresetBrowsing();
        return;
    }
    if (IsPelto())
    {
        // The LEDs are refreshed only for the loaded preset; stepping through browsed ones doesn't
        // run the refresh.
        if (!mShownPresetIsBrowsed)
            RunLedRefresh();
        ShowCompactPreset(inEnterBrowsing);
        return;
    }
    ShowGenericPreset();
}

void OutputHWManager::RefreshPreset(bool inEnterBrowsing)
{
    // Does nothing while no preset is loaded. A copy is passed so that the argument doesn't depend
    // on the owner's object while the browser and the screens react.
    if (const PresetData* loaded = mOwner.GetLoadedPreset())
        ShowPreset(PresetData(*loaded), inEnterBrowsing, true);
}

void OutputHWManager::ShowGenericPreset()
{
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    const PresetData* loaded = mOwner.GetLoadedPreset();
    // Playlist mode fills the same keys from the playlist's names and returns early: a browsed
    // preset shows the song and the highlighted entry, the loaded one the current entry's title
    // and name. The title is sent under keys 1 and 3.
    if (browser.IsPlaylistMode())
    {
        std::string title;
        std::string entry;
        if (mShownPresetIsBrowsed)
        {
            title = browser.GetCurrentSongName();
            entry = browser.GetHighlightedEntryName();
        }
        else
        {
            title = browser.GetCurrentEntryTitle();
            entry = browser.GetCurrentEntryName();
        }
        SetDisplayStringParameter(EncodeKeyedFields({{1, title}, {2, entry}, {3, title}}, true), true);
        return;
    }
    const PresetDataId& shown = mShownPreset.mId;
    // A negative id means no instrument. It is tested before the cast, which would turn it into a
    // huge table index.
    std::string instrument =
        shown.mInstrumentId >= 0 ? GetInstrumentTableName(static_cast<std::uint32_t>(shown.mInstrumentId)) : "";
    std::string name = PresetName(mShownPreset);
    const int target = browser.GetTargetPart();
    // The first line names the targeted part, for example "Part2 Replace" when the shown preset
    // has no instrument name. With no part targeted, or nothing loaded, a missing instrument name
    // becomes "Preset".
    if (target != 0 && loaded != nullptr)
    {
        instrument = "Part" + std::to_string(target) + " " + (instrument.empty() ? std::string("Replace") : instrument);
        if (const PresetDataId* part = PartId(*loaded, target))
            name = part->mName.empty() ? "Browse to load" : part->mName;
    }
    else if (instrument.empty())
        instrument = "Preset";
    // The star marks the loaded preset. A browsed one also gets it when it merely shares the
    // loaded preset's name, such as one of the same name from another bank. Otherwise a blank
    // takes its place, so the name starts at the same character.
    std::string mark = "*";
    if (mShownPresetIsBrowsed)
        mark = loaded != nullptr && shown.mName == loaded->mId.mName ? "*" : " ";
    SetDisplayStringParameter(EncodeKeyedFields({{1, instrument},
                                                 {2, mark + name},
                                                 {3, SubtypeOrType(shown)},
                                                 {4, shown.mFavorite ? GetFavoriteMark() : std::string()}},
                                                true),
                              true);
}

void OutputHWManager::ShowCompactPreset(bool inEnterBrowsing)
{
    // The state changes before it is read below. A refresh that enters preset browsing is
    // therefore composed for the new state, not for the one it leaves.
    if (inEnterBrowsing)
        mPeltoBrowser.EnterBrowsingPresets();
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    const PresetDataId& shown = mShownPreset.mId;
    KeyedFields fields{{1, PresetName(mShownPreset)}};
    if (mPeltoBrowser.GetStateId() == PeltoBrowser::kControllingPart)
    {
        // The LED state is the controlled part plus one while a two-part preset is loaded, so LED
        // state 3 reads "Controlling Part 2". UpdatePartLEDState() has to run before this text is
        // built.
        fields[2] = "Controlling Part " + std::to_string(mPartLedState - 1);
        fields[3] = Byte(9);
    }
    else if (browser.IsPlaylistMode())
    {
        fields[2] = mShownPresetIsBrowsed ? browser.GetCurrentSongName() : browser.GetCurrentEntryTitle();
        fields[3] = "";
    }
    else
    {
        fields[2] = SubtypeOrType(shown);
        fields[3] = Byte(FindPresetTypeCodes(shown.mType).mSecond);
    }
    const PresetData* loaded = mOwner.GetLoadedPreset();
    // This test compares file paths with the loaded preset as a whole, unlike the identity test in
    // ShowPreset. One part of a loaded multi can thus have mShownPresetIsBrowsed false and still
    // get the browsed screen.
    const bool isLoaded =
        loaded != nullptr && shown.GetFilePath("", shown.mFactory) == loaded->mId.GetFilePath("", loaded->mId.mFactory);
    // While a part is targeted, the info line keeps telling which part is being added or replaced,
    // with the text ShowAddingOrReplacingPart() composed, as the user steps through presets.
    if (browser.GetTargetPart() != 0)
        SendPeltoScreen(isLoaded ? kScreenLoadedPreset : kScreenBrowsedPreset, fields, kIconPartAction,
                        mPartActionText);
    else
        SendPeltoScreen(isLoaded ? kScreenLoadedPreset : kScreenBrowsedPreset, fields, 0, "");
}

void OutputHWManager::ShowSelectedPreset()
{
    // The loaded flag is passed as false although the selection may be the loaded preset:
    // ShowPreset then finds out by comparing identities.
    ShowPreset(mOwner.GetHardwareBrowser().GetSelectedPreset(), false, false);
}

void OutputHWManager::BrowseToPreset(int inStep, bool inLoadAfterDelay)
{
    // The preset appears at once, but loading waits for the 300 ms timer. Each step that asks for
    // a load starts that timer again, so that quick steps needn't load every preset passed on the
    // way.
    ShowPreset(mOwner.GetHardwareBrowser().MoveSelection(inStep), false, false);
    if (inLoadAfterDelay)
        startTimer(kTimerLoadSelection, kLoadSelectionMs);
}

// -- Filters -----------------------------------------------------------------------------------------

void OutputHWManager::ShowBrowserItem(const JuceVorlakeLib::HardwareBrowserEntry& inEntry)
{
    if (mBrowser != nullptr)
    {
        LoggedRefresh("ShowBrowserItem", [&] { mBrowser->mFilterSignal(inEntry); });
        return;
    }
    if (IsPelto())
    {
        // An entry that arrives after the compact controller has left its filter state is ignored,
        // as it would cover the preset screen. An entry with neither name nor group leaves the
        // last screen in place.
        if (mPeltoBrowser.GetStateId() != PeltoBrowser::kBrowsingFilters ||
            (inEntry.mName.empty() && inEntry.mGroup.empty()))
            return;
        // The item's first type code goes into the screen as field 3, while the group's second
        // code becomes the icon of the info line, next to the group's name.
        SendPeltoScreen(kScreenFilterItem, {{1, inEntry.mName}, {3, Byte(FindPresetTypeCodes(inEntry.mName).mFirst)}},
                        static_cast<std::uint8_t>(FindPresetTypeCodes(inEntry.mGroup).mSecond & 0xFF), inEntry.mGroup);
        return;
    }
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    // The group is treated as plain only when a playlist is browsed outside the filters.
    const bool plainGroup = browser.IsPlaylistMode() && !browser.IsBrowsingFilters();
    const HardwareDisplayLines lines =
        GenericBrowserItemLines(inEntry.mGroup, inEntry.mName, inEntry.mMarked, IsTessik(), plainGroup);
    // An entry without a third text repeats its first line under key 3.
    SetDisplayStringParameter(
        EncodeKeyedFields(
            {{1, lines.mFirst}, {2, lines.mSecond}, {3, inEntry.mThird.empty() ? lines.mFirst : inEntry.mThird}}, true),
        true);
}

void OutputHWManager::SetBrowsingFilters(bool inOn)
{
    // The flag makes repeated calls harmless: the state changes and the confirmation below run
    // only on a real change of mode.
    if (inOn == mFilterBrowsing)
        return;
    // Looked up first: a missing browser controller throws before the flag
    // says filters are browsed, which would make the next attempt a no-op.
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    mFilterBrowsing = inOn;
    const bool pelto = IsPelto();
    if (inOn)
    {
        // The compact and the full-screen controller don't get the current entry written here.
        // Their filter panel is made consistent instead, except in playlist mode, and the compact
        // one enters its filter state. Every other controller is shown the current entry as text.
        if (pelto || IsOrvex())
        {
            if (!browser.IsPlaylistMode())
                browser.MakeFilterPanelConsistent();
            if (pelto)
                mPeltoBrowser.EnterBrowsingFilters();
            return;
        }
        ShowBrowserItem(browser.GetCurrentFilterEntry());
        return;
    }
    // For the other controllers, filter browsing was only a text on the display, so leaving it has
    // no choice to confirm and no state to change.
    if (!pelto && !IsOrvex())
        return;
    // The choice is confirmed before the browser is asked about the part. The answer is kept in
    // one variable so that the compact state machine and the screen tree both go to the same kind
    // of state.
    browser.ConfirmFilterChoice();
    const bool part = browser.GetPartBeingChosen() != 0;
    if (pelto)
    {
        if (part)
            mPeltoBrowser.EnterAddingOrReplacingPart();
        else
            mPeltoBrowser.EnterBrowsingPresets();
    }
    // Not while the screen tree is changing state itself (it leaves filters
    // from there): a second change started inside the first would give the
    // tree the presets state's history, colour and back button under the
    // screen the user chose.
    if (mBrowser != nullptr && !mBrowser->IsChangingState())
    {
        if (part)
            mBrowser->ShowPartBrowsing();
        else
            mBrowser->ShowPresetBrowsing();
    }
}

bool OutputHWManager::GoBackInFilters()
{
    // True means that a category was set and the step back is used up. At "Root" there is no level
    // above: the result is false, and the compact controller leaves for the part state when a part
    // is being chosen, else for the presets.
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    if (browser.IsBrowsingFilters())
        return false;
    const std::string category = browser.GetCurrentCategory();
    if (category.empty())
    {
        browser.SetCurrentCategory("");
        return true;
    }
    if (category != "Root")
    {
        browser.SetCurrentCategory(category);
        return true;
    }
    if (IsPelto())
    {
        if (browser.GetPartBeingChosen() != 0)
            mPeltoBrowser.EnterAddingOrReplacingPart();
        else
            mPeltoBrowser.EnterBrowsingPresets();
    }
    return false;
}

bool OutputHWManager::ShowPreset(const JuceVorlakeLib::PresetDataId& inId, int /*inIndex*/)
{
    // Without a connected port the selection isn't taken, and false tells the caller so. Otherwise
    // a preset is built from the identity alone, and the other overload decides whether it is the
    // loaded one.
    if (!mOwner.HasConnectedPort())
        return false;
    ShowPreset(PresetData(inId), false, false);
    return true;
}

bool OutputHWManager::ShowsPlaylists() const
{
    // The controller name is tested first. With no controller chosen the browser isn't looked up
    // at all, which would throw while no browser controller exists.
    return !mOwner.GetControllerName().empty() && mOwner.GetHardwareBrowser().IsPlaylistMode();
}

void OutputHWManager::ShowPlaylistEntry(const std::string& inEntry, const std::string& inSong,
                                        const std::string& inExtra, bool /*inFlag*/)
{
    // The compact screen puts the entry first and the song second; the keyed text does the
    // reverse, with the song under keys 1 and 3. The extra text appears only in the compact info
    // line.
    if (IsPelto())
        SendPeltoScreen(kScreenLoadedPreset, {{1, inEntry}, {2, inSong}, {3, ""}}, 0, inExtra);
    else if (mBrowser != nullptr)
        RefreshPreset(false); // the screen tree reads the playlist's names itself
    else
        SetDisplayStringParameter(EncodeKeyedFields({{1, inSong}, {2, inEntry}, {3, inSong}}, true), true);
}

void OutputHWManager::SyncBrowsing()
{
    // As in ShowsPlaylists(), this test comes before the browser lookup, which can throw.
    if (mOwner.GetControllerName().empty())
        return;
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    // Outside playlist mode the browser's own follow-up of the pick has
    // refreshed the preset on the controller already.
    if (!browser.IsPlaylistMode())
        return;
    // The hardware steps from an entry of the playlist just opened: its first when none is highlighted.
    if (!browser.HasSelection())
        browser.SelectFirstPlaylistEntry();
    ShowPreset(browser.GetSelectedPreset(), false, false);
}

void OutputHWManager::SetLikedMode(bool inOn)
{
    if (mBrowser != nullptr)
        mBrowser->EmitLikedModeChanged(inOn);
}

void OutputHWManager::RefreshFilters()
{
    if (mBrowser != nullptr)
        mBrowser->EmitRefreshFilters();
}

void OutputHWManager::SetFilterCategory(int inCategory)
{
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    // The hardware's category numbers are not the browser's: 0 opens the browser's category 1, 1
    // opens 4, 3 opens 0, and 2 shows the bank list. The number is stored before the switch, so
    // GetFilterCategory() also returns one that is only logged here.
    browser.SetCategoryOneChosen(inCategory == 1);
    mFilterCategory = inCategory;
    switch (inCategory)
    {
        case 0:
            browser.OpenFilterCategory(1);
            break;
        case 1:
            browser.SetCategoryName("Genres");
            browser.OpenFilterCategory(4);
            break;
        case 2:
            browser.ShowBankList();
            break;
        case 3:
            browser.OpenFilterCategory(0);
            break;
        default:
            CLog::Write("controllers", kLogWarning, "OutputHWManager - Filter category not implemented : ", inCategory);
            break;
    }
}

void OutputHWManager::OnResultsChanged()
{
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    // With a port connected there has to be a selection to step from. A playlist starts again at
    // its first entry, whereas among presets an existing selection is kept and the first result is
    // chosen only when there is none.
    if (mOwner.HasConnectedPort())
    {
        if (browser.IsPlaylistMode())
            browser.SelectFirstPlaylistEntry();
        else if (!browser.HasSelection())
            browser.SelectFirstResult();
        // A controller that can select the filtering mode isn't moved to the selected preset; the
        // others show it straight away.
        if (!CanSelectFilteringMode())
            ShowSelectedPreset();
    }
    if (IsPelto())
    {
        // The part state is entered only from the filters and only while a part is being chosen.
        // In every other case new results bring the compact controller back to browsing presets.
        if (mPeltoBrowser.GetStateId() == PeltoBrowser::kBrowsingFilters && browser.GetPartBeingChosen() != 0)
            mPeltoBrowser.EnterAddingOrReplacingPart();
        else
            mPeltoBrowser.EnterBrowsingPresets();
    }
}

void OutputHWManager::RefreshDisplay(bool inForce)
{
    // Counted before the attempt, so a refresh that fails and is logged is included.
    ++mDisplayRefreshes;
    LoggedRefresh("RefreshDisplay", [this, inForce] { RefreshHardware(inForce); });
}

void OutputHWManager::RefreshPresetLine()
{
    ++mPresetLineRefreshes;
    LoggedRefresh("RefreshPresetLine", [this] { RefreshPreset(false); });
}

void OutputHWManager::RefreshHardware(bool inForce)
{
    IHardwareBrowser& browser = mOwner.GetHardwareBrowser();
    // While a category filter is browsed the entry is all that is refreshed. An empty entry leaves
    // the display alone, and the method still returns, so that the preset doesn't cover the filter
    // screen.
    if (browser.IsBrowsingFilters() && browser.HasCategoryFilterActive())
    {
        const JuceVorlakeLib::HardwareBrowserEntry entry = browser.GetCurrentFilterEntry();
        if (!entry.mName.empty() || !entry.mGroup.empty())
            ShowBrowserItem(entry);
        return;
    }
    // A screen tree resends what it draws itself (the buttons of a forced refresh).
    if (mBrowser != nullptr)
        mBrowser->RefreshHardware(inForce);
    // Passing true also brings the controller back to its presets state. With no preset loaded
    // nothing happens here.
    RefreshPreset(true);
}

void OutputHWManager::RefreshBrowserComponent()
{
    if (mBrowser != nullptr)
        LoggedRefresh("RefreshBrowserComponent", [this] { mBrowser->RefreshHardware(false); });
}

// -- Liked, split point, messages ------------------------------------------------------------------------

bool OutputHWManager::ShowLiked(bool inLiked, const std::string& inPresetName)
{
    // A screen tree draws its own like state.
    if (mBrowser != nullptr)
    {
        mBrowser->EmitLikeChanged(inLiked);
        return true;
    }
    // False means that the hardware showed nothing: either no controller is chosen or its
    // definition rules the animation out.
    if (mOwner.GetControllerName().empty() || (mOwner.GetControllerFlags() & kFlagNoLikeAnimation) != 0)
        return false;
    const std::string text = std::string(inLiked ? "Liked" : "Unliked") + " " + inPresetName;
    // The text is remembered, so a tooltip in between gives way to it again. The timer started
    // next measures the two seconds the message is given.
    SetDisplayStringParameter(EncodeKeyedFields({{1, text}, {2, ""}, {3, text}}, true), true);
    startTimer(kTimerLiked, kLikedMs);
    return true;
}

void OutputHWManager::ShowSplitPoint(int inNote, bool inOn)
{
    if (mBrowser != nullptr)
    {
        HardwareEvent event;
        event.mKind = HardwareEvent::SwitchDisplay;
        // Note and state share one number: the note in the low byte, the on state in bit 8. Note
        // 60 switched on is 0x13C, switched off 0x3C.
        event.mSwitch = static_cast<std::uint16_t>((inNote & 0xFF) | (inOn ? 0x100 : 0));
        SendEventToBrowser(event);
        return;
    }
    // "Off" wins over whatever note is passed. When on, a note with bit 7 set, such as 128 or -1,
    // isn't a MIDI note and gives an empty text.
    const std::string text = !inOn ? "Off" : ((inNote & 0x80) != 0 ? "" : HardwareNoteName(inNote));
    if (IsPelto())
        SetDisplayStringParameter(
            EncodeScreenPayload(kScreenMessage, {{1, "Split Point : " + text}, {2, ""}, {3, Byte(0)}}), true);
    else
        SetDisplayStringParameter("Split Point:\n" + text, true);
}

void OutputHWManager::ShowSplitPointSetting()
{
    if (!IsPelto())
        return;
    SetDisplayStringParameter(
        EncodeScreenPayload(kScreenSplitSetting,
                            {{1, "Split point setting"}, {2, "Press a key to set split\nOr release button to edit"}}),
        true);
}

void OutputHWManager::ShowPartShortcutHint(const std::string& inFirst, const std::string& inSecond)
{
    if (!IsPelto())
        return;
    SetDisplayStringParameter(EncodeScreenPayload(kScreenMessage, {{1, inFirst}, {2, inSecond}, {3, Byte(0)}}), true);
}

void OutputHWManager::ShowPartTranspose(int inPart, const std::string& inText, bool inIsTranspose, int inValue)
{
    // A tree gets the change as an event with both the text and the value, and the octave and
    // transpose LEDs are then brought in line with the part's parameters. Without a tree the
    // display shows two lines, for example "Part 1 Oct:" above the text.
    if (mBrowser != nullptr)
    {
        HardwareEvent event;
        event.mKind = HardwareEvent::PartTranspose;
        event.mIndex = inPart;
        event.mText = inText;
        event.mPressed = inIsTranspose;
        event.mValue127 = inValue;
        SendEventToBrowser(event);
        UpdateTransposeLeds();
        return;
    }
    SetDisplayStringParameter("Part " + std::to_string(inPart) + (inIsTranspose ? " Transp" : " Oct") + ":\n" + inText,
                              true);
}

// -- Parts -------------------------------------------------------------------------------------------

void OutputHWManager::ShowPartsInfo(int inField, bool inEditing)
{
    if (!IsPelto())
        return;
    // Row and mode are kept because RefreshPartsInfo() draws the screen again from them.
    mPartsField = inField;
    mPartsEditing = inEditing;
    // The state is entered before anything is sent: SendPeltoScreen() takes the buttons from it,
    // and UpdatePartLEDState() at the end asks it whether parts are being edited.
    mPeltoBrowser.EnterEditingParts();
    const char* names[4] = {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote"};
    int notes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        BaseParameter* param = mOwner.FindHardwareParam(names[i]);
        if (param == nullptr)
        {
            // If one of the four range parameters is missing, only the button block is sent: no
            // fields and no info line. The part LED isn't updated either.
            SendPeltoScreen(0, {}, 0, "", false);
            return;
        }
        // The value is scaled to 128 steps: 0.5 gives note 64. The full value 1.0 would give 128
        // and is clamped to 127.
        notes[i] = std::clamp(static_cast<int>(std::trunc(FloatOf(*param) * 128.0f)), 0, 127);
    }
    std::string text;
    if (inEditing)
    {
        // Names, notes and labels share one order, so the row number indexes all of them. Row 2
        // shows the low note of part 2 after "Part 2 Start: ". A row outside 0 to 3 leaves the
        // text empty.
        static const char* const kLabels[4] = {"Part 1 Start: ", "Part 1 Stop: ", "Part 2 Start: ", "Part 2 Stop: "};
        if (inField >= 0 && inField < 4)
            text = kLabels[inField] + HardwareNoteName(notes[inField]);
    }
    else
        text = SplitPointText(notes[0], notes[1], notes[2], notes[3]);
    // The four notes go out as raw bytes, followed by the selected row and the editing flag; the
    // readable text is in the info line.
    SendPeltoScreen(kScreenPartsInfo,
                    {{1, Byte(notes[0])},
                     {2, Byte(notes[1])},
                     {3, Byte(notes[2])},
                     {4, Byte(notes[3])},
                     {5, Byte(inField)},
                     {6, Byte(inEditing ? 1 : 0)}},
                    0, text);
    UpdatePartLEDState();
}

void OutputHWManager::ShowPartsEditView(bool inShow)
{
    // Hiding only ends range editing. The screen isn't redrawn and the row is kept.
    if (inShow)
        ShowPartsInfo(0, false);
    else
        mPartsEditing = false;
}

void OutputHWManager::GoBackToPart()
{
    // The part state is entered only if it isn't active yet. The refresh then passes false,
    // because entering preset browsing would undo the state just entered.
    if (IsPelto() && mPeltoBrowser.GetStateId() != PeltoBrowser::kControllingPart)
        mPeltoBrowser.EnterControllingPart();
    RefreshPreset(false);
}

void OutputHWManager::ShowEditingPartOctave(int inPart)
{
    if (!IsPelto())
        return;
    int octave = 0;
    // The value covers eight steps with the neutral octave in the middle: 0.5 gives 4 - 4 = 0,
    // 0.25 gives -2 and 0.75 gives 2. Any other part number, or a missing parameter, shows 0.
    if (inPart == 1 || inPart == 2)
        if (BaseParameter* param =
                mOwner.FindHardwareParam(inPart == 1 ? "Slot1_TransposeOctave" : "Slot2_TransposeOctave"))
            octave = static_cast<int>(std::trunc(FloatOf(*param) * 8.0f)) - 4;
    SendPeltoScreen(kScreenPartSetting, {{1, "Octave"}, {2, std::to_string(octave)}}, 0,
                    "Editing part " + std::to_string(inPart));
}

void OutputHWManager::ShowEditingPartMidiChannel(int inPart)
{
    if (!IsPelto())
        return;
    std::string text = "0";
    if (inPart == 1 || inPart == 2)
        if (BaseParameter* param = mOwner.FindHardwareParam(inPart == 1 ? "Slot1_MidiChannel" : "Slot2_MidiChannel"))
        {
            // The value is scaled to an index into the parameter's own item names: 0.25 gives item
            // 4. If the list has no such item, the number itself is shown instead of reading past
            // the end.
            const int x = static_cast<int>(std::trunc(FloatOf(*param) * 16.0f));
            const std::vector<std::string>& names = param->GetItemList().mNames;
            text = x >= 0 && static_cast<std::size_t>(x) < names.size() ? names[static_cast<std::size_t>(x)]
                                                                        : std::to_string(x);
        }
    ShowEditingPartMidiChannel(inPart, text);
}

void OutputHWManager::ShowEditingPartMidiChannel(int inPart, const std::string& inChannel)
{
    if (!IsPelto())
        return;
    SendPeltoScreen(kScreenPartSetting, {{1, "Midi Ch."}, {2, inChannel}}, 0, "Editing part " + std::to_string(inPart));
}

void OutputHWManager::ShowRemovePart2()
{
    if (!IsPelto())
        return;
    // The info line is left out, not sent empty, so this screen doesn't write to it.
    SendPeltoScreen(kScreenRemovePart, {{1, "Remove Part 2 ?"}, {3, "\n"}}, 0, "", false);
}

void OutputHWManager::ShowAddingOrReplacingPart(int inPart)
{
    // The tree is told of part 0 as well, which ends the action; numbers above 2 are not passed
    // on.
    if (mBrowser != nullptr && inPart <= 2)
        mBrowser->EmitHotswappedSlotChanged(inPart);
    // Part 0 ends adding or replacing: the loaded preset is shown again and the presets state
    // entered.
    if (inPart == 0)
    {
        RefreshPreset(true);
        return;
    }
    // The text is numbered by the browser's target part, not by inPart, so the target has to be
    // set before this call.
    const int target = mOwner.GetHardwareBrowser().GetTargetPart();
    const PresetData* loaded = mOwner.GetLoadedPreset();
    // A part counts as filled when its instrument id isn't 0. With target 2 the text is "Replacing
    // Part 2" for a filled part, else "Adding Part 2". It also reads "Adding" when nothing is
    // loaded.
    const bool hasPart = loaded != nullptr && ((target == 1 && loaded->mId.mInstrumentPart1 != 0) ||
                                               (target == 2 && loaded->mId.mInstrumentPart2 != 0));
    // Composed before the tree and the state machine are told, since the tree takes it as an
    // argument and the compact preset screen puts it in the info line.
    mPartActionText = (hasPart ? "Replacing Part " : "Adding Part ") + std::to_string(target);
    if (mBrowser != nullptr)
        mBrowser->ShowAddingOrReplacingPart(mPartActionText);
    if (IsPelto())
        mPeltoBrowser.EnterAddingOrReplacingPart();
}

void OutputHWManager::OnPartSelectionChanged()
{
    const int part = GetControlledPart();
    if (mBrowser != nullptr)
        LoggedRefresh("OnPartSelectionChanged", [&] { mBrowser->OnControlledSlotChanged(part); });
    if (!IsPelto())
        return;
    // The LED state comes first, because the compact screen takes the number in "Controlling Part"
    // from it.
    UpdatePartLEDState();
    mShownPresetModified = mOwner.IsPresetModified();
    // The part state needs all three: a controlled part, no part being added or replaced, and a
    // loaded preset with two parts. Otherwise the shown preset is drawn again in the current
    // state.
    if (part != 0 && mOwner.GetHardwareBrowser().GetTargetPart() == 0 && IsTwoPartLoaded())
    {
        mPeltoBrowser.EnterControllingPart();
        ShowPreset(PresetData(mShownPreset), false, false);
        // This message follows the preset screen, goes straight to the display parameter and is
        // remembered.
        SetDisplayStringParameter(EncodeScreenPayload(kScreenMessage, {{1, "Controlling P" + std::to_string(part)},
                                                                       {2, "Long press to edit"}}),
                                  true);
        return;
    }
    ShowPreset(PresetData(mShownPreset), false, false);
}

void OutputHWManager::SetControllingPart(bool inPart)
{
    // Cycling the focus must not drop the user out of adding or replacing a part, so that state
    // refuses the change.
    if (!IsPelto() || mPeltoBrowser.GetStateId() == PeltoBrowser::kAddingOrReplacingPart)
        return;
    LoggedRefresh("SetControllingPart", [this, inPart] {
        if (inPart)
            mPeltoBrowser.EnterControllingPart();
        else
            mPeltoBrowser.EnterBrowsingPresets();
    });
}

void OutputHWManager::SelectPart(int inPart)
{
    // The browser's controlled part is reset only if the owner accepted the slot; a refused
    // selection leaves it as it was.
    if (mOwner.SelectHardwareSlot(inPart))
        mOwner.GetHardwareBrowser().SetControlledPart(0);
}

void OutputHWManager::ResetPartSelection()
{
    // The slot is selected before the LED is updated, as the LED value is computed from the part
    // selection.
    mOwner.SelectHardwareSlot(0);
    UpdatePartLEDState();
}

void OutputHWManager::UpdatePartLEDState()
{
    if (!IsPelto())
        return;
    BaseParameter* led = FindLedParam("HardwarePartLEDControl", 7, "Part button");
    // Without a usable LED parameter mPartLedState also keeps its old value.
    if (led == nullptr)
        return;
    int value = 0;
    if (mPeltoBrowser.GetState().IsPartEditing())
    {
        // Editing uses the upper values: 5 and 6 for a targeted part 1 or 2, and 4 for none.
        // Outside editing a two-part preset gives 1 to 3, the controlled part plus one, and any
        // other preset 0.
        const int target = mOwner.GetHardwareBrowser().GetTargetPart();
        value = target == 1 ? 5 : (target == 2 ? 6 : 4);
    }
    else if (IsTwoPartLoaded())
        value = GetControlledPart() + 1;
    mPartLedState = value;
    // Dividing by the list's seven items turns the state into the parameter's value: state 3, part
    // 2 controlled, is written as 3 / 7, about 0.43. The highest state, 6, stays below 1.
    SetParamFloat(*led, static_cast<float>(value) / 7.0f);
}

void OutputHWManager::RemoveSlotOnCurrentPreset(int inPart)
{
    // Only parts 1 and 2 exist. The part is loaded without a preset name instead of being changed
    // here; any other number is logged and the preset stays untouched.
    if (inPart == 1 || inPart == 2)
    {
        mOwner.GetHardwareBrowser().LoadPresetIntoPart("", inPart);
        return;
    }
    CLog::Write("controllers", kLogError, "OutputHWManager - Trying to remove a slot that does not exists : ", inPart);
}

} // namespace Vorlake::WrapperLib
