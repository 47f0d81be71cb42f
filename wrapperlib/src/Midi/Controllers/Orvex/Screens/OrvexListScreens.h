// The three lists of the full-screen keyboard: filter browsing (categories
// and their entries), the playlists, and the menu of preset actions.
#pragma once

#include "Midi/Controllers/Orvex/Screens/OrvexListView.h"
#include "Preset/IOutputHWManager.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace Vorlake::WrapperLib
{

class OrvexBrowseFiltersScreen final : public OrvexListView<std::monostate>
{
public:
    // Filtering modes: the filter whose entries the list shows.
    enum Mode : std::int32_t
    {
        kTypes = 0,
        kSubtypes = 1,
        kInstruments = 2,
        kCharacteristics = 3,
        kBanks = 4,
    };

    OrvexBrowseFiltersScreen(std::string inName, OutputHWManager& inManager);
    ~OrvexBrowseFiltersScreen() override;

    void SetFilteringModeFromString(const std::string& inName);
    void OnFilterNotification(const std::string& inEntryName, const std::string& inCategory);
    void SetSelected(const std::string& inText);
    void UpdateScreenContent(bool inAndDisplay) override;
    void DisplayImpl() override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    bool SelectElement(std::uint64_t /*inIndex*/) override { return true; }

    std::int32_t GetMode() const { return mMode; }
    const std::string& GetSelectedType() const { return mSelectedType; }
    bool HasEntries() const { return mHasEntries; }

    // The empty-filter message.
    static OrvexFormat::Bytes EmptyFilterMessage();

private:
    std::vector<std::string> EntriesOfMode();
    std::string TitleOfMode() const;

    std::int32_t mMode = kTypes;
    std::string mSelectedType;
    bool mHasEntries = false;
};

class OrvexPlaylistView final : public OrvexListView<std::monostate>
{
public:
    OrvexPlaylistView(std::string inName, OutputHWManager& inManager);
    bool SelectElement(std::uint64_t inIndex) override;
    // Fills the lines when they are still empty and the preset browser
    // controller is there now (it may come after the hardware tree).
    void FillFromPlaylists();
    void UpdateScreenContent(bool inAndDisplay) override;

private:
    bool mFilled = false;
};

class OrvexMoreMenu final : public OrvexListView<OrvexMenuAction>
{
public:
    OrvexMoreMenu(std::string inName, OutputHWManager& inManager);
    ~OrvexMoreMenu() override;

    void UpdateScreenContent(bool inAndDisplay) override;
    bool SelectElement(std::uint64_t inIndex) override;
    void RefreshTitle();
    bool IsMulti() const { return mIsMulti; }

private:
    bool mIsMulti = false;
};

} // namespace Vorlake::WrapperLib
