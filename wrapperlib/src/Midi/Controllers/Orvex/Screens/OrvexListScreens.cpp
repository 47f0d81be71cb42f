#include "Midi/Controllers/Orvex/Screens/OrvexListScreens.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Midi/OutputHWManager.h"
#include "Preset/InstrumentCatalog.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace Vorlake::WrapperLib
{
namespace
{

using JuceVorlakeLib::DeclarativeUI::SlotFunction;
namespace Catalog = JuceVorlakeLib::InstrumentCatalog;

constexpr std::int32_t kNoFilterCategory = 5;

std::string UpperCase(const std::string& inText)
{
    std::string upper = inText;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

} // namespace

// -- Filters -------------------------------------------------------------------------------------------

OrvexBrowseFiltersScreen::OrvexBrowseFiltersScreen(std::string inName, OutputHWManager& inManager)
    : OrvexListView(std::move(inName), "TYPES", inManager)
{
    mShownSignal.connect([this] { UpdateScreenContent(false); });
    // Kept by the screen: a screen can go before the browser does.
    mConnections.emplace_back(
        GetBrowser().mFilterSignal.connect([this](const JuceVorlakeLib::HardwareBrowserEntry& inEntry) {
            OnFilterNotification(inEntry.mName, inEntry.mGroup);
        }));
}

OrvexBrowseFiltersScreen::~OrvexBrowseFiltersScreen()
{
    mConnections.clear();
}

std::string OrvexBrowseFiltersScreen::TitleOfMode() const
{
    switch (mMode)
    {
        case kSubtypes:
            return mSelectedType;
        case kInstruments:
            return "INSTRUMENTS";
        case kCharacteristics:
            return "GENRES";
        case kBanks:
            return "BANKS";
        default:
            return "TYPES";
    }
}

std::vector<std::string> OrvexBrowseFiltersScreen::EntriesOfMode()
{
    return mManager.GetOwner().GetHardwareBrowser().GetHardwareFilterNames(mMode, mSelectedType);
}

void OrvexBrowseFiltersScreen::SetFilteringModeFromString(const std::string& inName)
{
    if (inName.empty())
        return;
    std::int32_t next = -1;
    if (inName == "Types")
        next = kTypes;
    else if (inName == "Genres" || inName == "Characteristics")
        next = kCharacteristics;
    else if (inName == "Instruments")
        next = kInstruments;
    else if (inName == "Sound Banks")
        next = kBanks;
    else if (mMode == kTypes)
    {
        const std::vector<std::string> types = EntriesOfMode();
        if (std::find(types.begin(), types.end(), inName) == types.end())
        {
            CLog::Write("controllers", kLogError, "Cannot set filtering mode to ", inName, ": unknown type");
            return;
        }
        CLog::Write("controllers", kLogDebug, "Setting selected type: ", inName);
        mSelectedType = inName;
        next = kSubtypes;
    }
    else if (mMode == kSubtypes)
        return;
    else
    {
        CLog::Write("controllers", kLogError, "Cannot set filtering mode to ", inName, ": unknown mode");
        return;
    }
    if (next == mMode)
        return;
    const std::int32_t old = mMode;
    mMode = next;
    UpdateScreenContent(true);
    if (!(old == kSubtypes && next == kTypes))
        mManager.mRestoreFilterSelection = true;
}

void OrvexBrowseFiltersScreen::OnFilterNotification(const std::string& inEntryName, const std::string& inCategory)
{
    SetFilteringModeFromString(inCategory);
    if (mManager.mRestoreFilterSelection)
    {
        mManager.mRestoreFilterSelection = false;
        const std::int32_t category = mManager.GetFilterCategory();
        const std::string remembered = category >= 0 && category < kNoFilterCategory
                                           ? mManager.mRememberedFilterEntries[static_cast<std::size_t>(category)]
                                           : std::string();
        if (!remembered.empty() && remembered != inEntryName)
        {
            SetSelected(remembered);
            const std::vector<std::string> names = EntriesOfMode();
            const auto it = std::find(names.begin(), names.end(), remembered);
            const int position = it == names.end() ? -1 : static_cast<int>(it - names.begin());
            // The plug-in's filter selection follows the screen.
            mManager.BrowseFilter(position, 0.0f, false);
            return;
        }
    }
    SetSelected(inEntryName);
}

void OrvexBrowseFiltersScreen::SetSelected(const std::string& inText)
{
    if (inText.empty())
        return;
    const auto& items = mList.GetItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].mText == inText)
        {
            mList.SetSelectedIndex(i);
            return;
        }
    CLog::Write("controllers", kLogError, "Filter ", inText, " not found in list view");
}

void OrvexBrowseFiltersScreen::UpdateScreenContent(bool inAndDisplay)
{
    mList.SetTitle(TitleOfMode());
    mList.SetActive(false);
    const auto& items = mList.GetItems();
    const std::string saved = items.empty() ? std::string() : items[mList.GetSelectedIndex()].mText;
    mList.ClearItems();
    mList.SetDefaultIcon(mMode == kSubtypes ? OrvexFormat::TypeIconCode(mSelectedType) : std::nullopt);
    bool added = false;
    try
    {
        for (const std::string& name : EntriesOfMode())
        {
            if (name.empty())
                continue;
            Item item;
            item.mText = name;
            if (mMode == kTypes)
                item.mIcon = OrvexFormat::TypeIconCode(name);
            else if (mMode == kInstruments)
                item.mIcon = OrvexFormat::InstrumentIconCode(
                    static_cast<std::int32_t>(Catalog::GetIndexFromName(Catalog::GetNameFromDisplayName(name))));
            mList.AddItem(std::move(item));
            added = true;
            if (mHasEntries && saved == name)
                SetSelected(name);
        }
    }
    catch (...)
    {
        // The list stays usable (and sends again) whatever the source did.
        mHasEntries = added;
        mList.SetActive(true);
        throw;
    }
    mHasEntries = added;
    mList.SetActive(true);
    if (inAndDisplay)
        Display(false);
}

OrvexFormat::Bytes OrvexBrowseFiltersScreen::EmptyFilterMessage()
{
    static const OrvexFormat::Line kNoPresets{"No presets found", 0xFF000000u, true};
    static const OrvexFormat::Line kClear{"CLEAR BROWSING FILTERS", 0, false};
    OrvexFormat::Message message(13);
    OrvexFormat::AddLine(message, 0, kNoPresets);
    OrvexFormat::AddLine(message, 3, kClear);
    return message.Serialize();
}

void OrvexBrowseFiltersScreen::DisplayImpl()
{
    if (mHasEntries)
        mList.FullRefresh();
    else
        SendToHardware(EmptyFilterMessage());
}

bool OrvexBrowseFiltersScreen::HandleOwnEvent(const HardwareEvent& inEvent)
{
    switch (inEvent.mKind)
    {
        case HardwareEvent::EncoderTurn:
            mManager.BrowseFilter(inEvent.mSteps, inEvent.mValue, true);
            return true;
        case HardwareEvent::EncoderClick:
        {
            mManager.ValidateFilter(inEvent.mPressed);
            const std::int32_t category = mManager.GetFilterCategory();
            const auto& items = mList.GetItems();
            if (mMode != kSubtypes && !items.empty() && category >= 0 && category < kNoFilterCategory)
                if (const std::string& text = items[mList.GetSelectedIndex()].mText; !text.empty())
                    mManager.mRememberedFilterEntries[static_cast<std::size_t>(category)] = text;
            return true;
        }
        case HardwareEvent::BackButton:
            if (!inEvent.mPressed)
                return false;
            if (!mHasEntries)
            {
                GetBrowser().SetState(0, true);
                GetBrowser().UndoState();
                return true;
            }
            if (!mManager.GoBackInFilters())
            {
                mManager.GetOwner().GetHardwareBrowser().RefreshPresetList(true, true);
                return false;
            }
            return true;
        default:
            return false;
    }
}

// -- Playlists -----------------------------------------------------------------------------------------

OrvexPlaylistView::OrvexPlaylistView(std::string inName, OutputHWManager& inManager)
    : OrvexListView(std::move(inName), "Playlists", inManager)
{
    try
    {
        FillFromPlaylists();
    }
    catch (const std::exception& error)
    {
        // The hardware tree may be built before the preset browser controller:
        // thrown from here, the error would end the building of the hardware
        // screens, and with it the plug-in's start. The list starts empty and
        // is filled once, when first shown with the controller there.
        CLog::Write("controllers", kLogWarning, "OrvexPlaylistView ", mName,
                    ": playlists not listed until the browser is there: ", error.what());
    }
    mShownSignal.connect([this] {
        try
        {
            FillFromPlaylists();
        }
        catch (const std::exception& error)
        {
            CLog::Write("controllers", kLogWarning, "OrvexPlaylistView ", mName, ": ", error.what());
        }
    });
}

void OrvexPlaylistView::FillFromPlaylists()
{
    if (mFilled)
        return;
    const std::vector<std::string> names = mManager.GetOwner().GetHardwareBrowser().GetPlaylistNames();
    mFilled = true;
    for (const std::string& name : names)
    {
        Item item;
        item.mText = name;
        mList.AddItemQuietly(std::move(item));
    }
}

void OrvexPlaylistView::UpdateScreenContent(bool inAndDisplay)
{
    FillFromPlaylists();
    if (inAndDisplay)
        Display(false);
}

bool OrvexPlaylistView::SelectElement(std::uint64_t inIndex)
{
    mManager.SetActivePlaylist(static_cast<int>(inIndex));
    return true;
}

// -- The preset actions menu -------------------------------------------------------------------------

OrvexMoreMenu::OrvexMoreMenu(std::string inName, OutputHWManager& inManager)
    : OrvexListView(std::move(inName), "Edit preset", inManager)
{
    RegisterSlot<void(int)>("SetIsMulti", SlotFunction<void(int)>([this](int inMulti) {
                                if (!IsVisible())
                                    return;
                                mIsMulti = inMulti > 0;
                                UpdateScreenContent(true);
                            }));
    mConnections.emplace_back(GetBrowser().mPresetChangedSignal.connect([this] {
        if (IsVisible())
            RefreshTitle();
    }));
    mShownSignal.connect([this] {
        const JuceVorlakeLib::PresetData* loaded = mManager.GetOwner().GetLoadedPreset();
        mIsMulti = loaded != nullptr && loaded->mId.IsTwoPartMulti();
        UpdateScreenContent(true);
        RefreshTitle();
    });
    UpdateScreenContent(true);
}

OrvexMoreMenu::~OrvexMoreMenu()
{
    mConnections.clear();
}

void OrvexMoreMenu::RefreshTitle()
{
    const JuceVorlakeLib::PresetData* loaded = mManager.GetOwner().GetLoadedPreset();
    mList.SetTitle(loaded != nullptr ? UpperCase(loaded->mId.mName) : std::string());
    Display(false);
}

void OrvexMoreMenu::UpdateScreenContent(bool /*inAndDisplay*/)
{
    RefreshTitle();
    mList.SetActive(false);
    mList.ClearItems();
    MidiControllerBrowser& browser = GetBrowser();
    const auto add = [this](const char* inText, OrvexMenuAction inAction) {
        Item item;
        item.mText = inText;
        item.mValue = std::move(inAction);
        mList.AddItem(std::move(item));
    };
    add("EDIT PRESET", [&browser] {
        browser.ShowAuxView3();
        return true;
    });
    if (mIsMulti)
    {
        add("REPLACE PARTS", [&browser] {
            browser.SetHotswappedSlot(1);
            return true;
        });
        add("REMOVE PART 2", [&browser] {
            browser.ShowAuxView1();
            return true;
        });
    }
    else
        add("ADD PART 2", [&browser] {
            browser.SetHotswappedSlot(2);
            return true;
        });
    add("KEYBOARD SETTINGS", [&browser] {
        browser.ShowAuxView2();
        return true;
    });
    mList.SetActive(true);
    if (mReady)
        Display(false);
}

bool OrvexMoreMenu::SelectElement(std::uint64_t inIndex)
{
    const auto& items = mList.GetItems();
    if (inIndex >= items.size())
        return false;
    CLog::Write("controllers", kLogDebug, "Selected element ", inIndex, " => ", items[inIndex].mText);
    // A line without an action is logged and refused rather than thrown: the
    // click arrives inside the host's parameter call.
    if (!items[inIndex].mValue)
    {
        CLog::Write("controllers", kLogError, "OrvexMoreMenu ", mName, ": no action for ", items[inIndex].mText);
        return false;
    }
    // A copy: the action may rebuild this very list.
    const OrvexMenuAction action = items[inIndex].mValue;
    return action();
}

} // namespace Vorlake::WrapperLib
