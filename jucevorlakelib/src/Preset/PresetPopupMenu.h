// The hierarchical preset menu the preset loaders and the preset toolbar open
// to pick a preset without the browser: banks, then types and subtypes (or
// characteristic groups), then the presets, ticked where they match the last
// pick. Every list comes from the preset browser controller through the
// preset manager; each show rebuilds the whole menu.
#pragma once

#include "Preset/IPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// One preset entry of the menu: item id k is element k - 1 of the item list.
struct PresetPopupMenuItem
{
    PresetDataId mPreset;
    // 0 a plain preset item, i the part i of a multi preset, -1 an item of the "Filter" submenu.
    int mPart = 0;
};

// A configured group of characteristics ("+"-joined names) and its sub-entries.
struct CharacteristicGroup
{
    std::string mName;
    std::vector<std::string> mSubEntries;
};

class PresetPopupMenu : public IPresetManager::IListener
{
public:
    // Load modes of the owner.
    enum LoadMode : int
    {
        kLoadSingle = 0,
        kLoadMulti = 1,
        kLoadAll = 2,
    };
    // Menu kinds of ShowPopupMenu.
    enum Kind : int
    {
        kPacksMenu = 0,
        kTypesMenu = 1,
    };

    PresetPopupMenu(IPresetManager* inManager, int inLoadMode, bool inDisplayMultiChild);
    ~PresetPopupMenu() override;
    PresetPopupMenu(const PresetPopupMenu&) = delete;
    PresetPopupMenu& operator=(const PresetPopupMenu&) = delete;

    void OnPresetManagerChanged() override { mItems.clear(); }
    void OnCurrentPresetChanged() override {}

    // groupsSpec: "G1;G2[S1[S2|D1;D2": groups separated by ";", each a "+"-joined
    // name with its own sub-entries after "[", or the default sub-entries given
    // after "|".
    void SetTypesMenuLayout(bool inTaxonomyLayout, const std::string& inGroupsSpec, bool inKeepOrder);

    // Builds the banks menu (kind 0) or the types menu over all banks (kind 1).
    // Without show: only the item list is rebuilt, -1. With show: the chosen
    // item id (the menu is modal), 0 when dismissed or invalid. Throws
    // std::runtime_error without a browser controller.
    int ShowPopupMenu(int inKind, bool inShow);

    // The menu built by the last ShowPopupMenu (for tools and tests).
    const juce::PopupMenu& GetLastMenu() const { return mLastMenu; }

    IPresetManager* mPresetManager;
    int mLoadMode;
    bool mDisplayMultiChild;
    std::int32_t mQueryInstrumentId = 60;
    int mQueryMode = 2;
    bool mShowFilterMenu = true;
    bool mTaxonomyLayout = false;
    std::vector<CharacteristicGroup> mCharacteristicGroups;
    std::vector<std::string> mTypeOrder;
    bool mKeepOrder = false;
    PresetDataId mSelectedPreset;
    int mSelectedPart = 0;
    std::vector<PresetPopupMenuItem> mItems;
    int mFilterItemCount = 0;
    int mAllPresetsItemCount = 0;
    juce::Component* mAnchorComponent = nullptr;

private:
    struct FilterState
    {
        bool mFiltering = false;
        std::vector<std::string> mSelectedTypes;
        std::vector<std::string> mSelectedSubtypes;
    };

    IPresetBrowserQueries& Queries() const;
    FilterState ReadFilterState() const;
    void BuildPacksMenu(juce::PopupMenu& outMenu);
    void BuildTypesMenu(const std::string& inBank, int inBankKind, juce::PopupMenu& outMenu);
    void BuildGroupsMenu(const std::string& inBank, int inBankKind, const FilterState& inState,
                         juce::PopupMenu& ioMenu);
    void AddPresetsToMenu(const std::string& inBank, int inBankKind, const std::string& inType,
                          const std::string& inSubtype, const std::vector<std::string>& inCharacteristics,
                          juce::PopupMenu& outMenu);
    void AddPresetItems(std::vector<PresetDataId>& ioPresets, juce::PopupMenu& outMenu);
    void BuildFilterMenu(juce::PopupMenu& outMenu);
    bool IsSelected(const PresetDataId& inPreset) const;

    juce::PopupMenu mLastMenu;
};

} // namespace Vorlake::JuceVorlakeLib
