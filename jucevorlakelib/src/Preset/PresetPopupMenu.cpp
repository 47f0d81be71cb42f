/*
 * Builds a tree of preset menus, shows it and turns the chosen item back into a preset and a part.
 * ShowPopupMenu first settles which instrument the queries are about, then the builders nest
 * packs, types or characteristic groups down to preset items. The builders share mItems: an item's
 * menu id is its position there plus one, so ids stay unique over the whole tree, and anything
 * that appends must keep the two in step. The last selection is kept between calls and drives the
 * ticks of the next menu.
 */
#include "Preset/PresetPopupMenu.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetManagerHelpers.h"
#include "Preset/PresetPartNaming.h"
#include "Preset/PresetTaxonomy.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr int kMaxColumns = 5;

std::vector<std::string> Split(const std::string& inText, const char* inDelimiters)
{
    std::vector<std::string> pieces;
    SplitString(inText, pieces, inDelimiters);
    return pieces;
}

std::string PlusToSpace(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '+', ' ');
    return inText;
}

bool IsContainerInstrument(std::int32_t inInstrumentId)
{
    // PresetPartNaming.h names the same three ids as multi-part instruments; the two lists have to
    // agree for the part labels to fit.
    return inInstrumentId == 1 || inInstrumentId == 50 || inInstrumentId == 60;
}

// The label of part i of a multi preset; parts without a display name (the
// whole container) are named by their index so that every item reads apart.
std::string PartLabel(int inPart, std::int32_t inInstrumentId)
{
    std::string name =
        GetPartDisplayName(static_cast<std::uint32_t>(inPart), static_cast<std::uint32_t>(inInstrumentId)).second;
    // Part 0 of instrument 50 has no display name and reads "Part 0", while part 0 of instrument 4
    // keeps its own "Patch 1".
    return name.empty() ? "Part " + std::to_string(inPart) : name;
}
} // namespace

PresetPopupMenu::PresetPopupMenu(IPresetManager* inManager, int inLoadMode, bool inDisplayMultiChild)
    : mPresetManager(inManager), mLoadMode(inLoadMode), mDisplayMultiChild(inDisplayMultiChild)
{
    // The manager may be null, which is tolerated here and in the destructor; menus can't be built
    // then. A manager that is given must outlive this object, since the destructor calls it to
    // unregister.
    if (mPresetManager != nullptr)
        mPresetManager->AddListener(this);
}

PresetPopupMenu::~PresetPopupMenu()
{
    if (mPresetManager != nullptr)
        mPresetManager->RemoveListener(this);
}

IPresetBrowserQueries& PresetPopupMenu::Queries() const
{
    // A missing manager and a manager without browser queries end in the same exception, so the
    // builders can use the result unchecked.
    IPresetBrowserQueries* queries = mPresetManager != nullptr ? mPresetManager->FindPresetBrowserQueries() : nullptr;
    if (queries == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *queries;
}

void PresetPopupMenu::SetTypesMenuLayout(bool inTaxonomyLayout, const std::string& inGroupsSpec, bool inKeepOrder)
{
    mTaxonomyLayout = inTaxonomyLayout;
    mKeepOrder = inKeepOrder;
    mCharacteristicGroups.clear();
    // The text before "|" lists the groups, the text after it the default sub-entries. With
    // "A[x[y;B|p;q", group A gets x and y, and B, which has no "[", gets p and q.
    const std::vector<std::string> halves = Split(inGroupsSpec, "|");
    if (halves.empty())
        return;
    const std::vector<std::string> defaults = halves.size() >= 2 ? Split(halves[1], ";") : std::vector<std::string>{};
    for (const std::string& groupText : Split(halves[0], ";"))
    {
        std::vector<std::string> pieces = Split(groupText, "[");
        if (pieces.empty())
            continue;
        CharacteristicGroup group;
        group.mName = pieces.front();
        // A "[" in the group text turns the defaults off for that group, since its own list is
        // then used.
        if (groupText.find('[') == std::string::npos)
            group.mSubEntries = defaults;
        else
            group.mSubEntries.assign(pieces.begin() + 1, pieces.end());
        mCharacteristicGroups.push_back(std::move(group));
    }
}

int PresetPopupMenu::ShowPopupMenu(int inKind, bool inShow)
{
    // Ids restart at 1 for each menu, so entries of the previous one must go first. This also
    // happens when the call then throws or doesn't show the menu.
    mItems.clear();
    if (mPresetManager == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");

    // The instrument of the queries: the edited part's, inside a container.
    const PresetData& current = mPresetManager->GetCurrentPreset();
    const PresetDataId* decider = &current.mId;
    const int edited = mPresetManager->GetEditedPart();
    // Edited parts count from 1 and mSlotIds from 0: part 2 reads mSlotIds[1]. With part 0, or a
    // part beyond the slots, the container's own id stays the decider.
    if (IsContainerInstrument(current.mId.mInstrumentId) && edited >= 1 &&
        static_cast<std::size_t>(edited) <= current.mSlotIds.size())
        decider = &current.mSlotIds[static_cast<std::size_t>(edited - 1)];
    // Instrument id 0 means there is nothing to query by, so 105 is used instead. The builders
    // read both query members, so they must be set before any menu is built.
    if (decider->mInstrumentId != 0)
    {
        mQueryInstrumentId = decider->mInstrumentId;
        mQueryMode = decider->mInstrumentId == 26 ? 1 : 2;
    }
    else
    {
        mQueryInstrumentId = 105;
        mQueryMode = 2;
    }

    juce::PopupMenu menu;
    // Any other kind leaves the menu empty.
    if (inKind == kPacksMenu)
        BuildPacksMenu(menu);
    else if (inKind == kTypesMenu)
        BuildTypesMenu({}, IPresetBrowserQueries::kAllBanks, menu);
    mLastMenu = menu;
    // The menu and mItems are complete at this point, so a caller can have them built without
    // showing anything; the selection is left as it was.
    if (!inShow)
        return -1;

    juce::PopupMenu::Options options;
    // With an anchor the menu hangs from that component and is at least as wide; without one it
    // opens at the mouse position.
    if (mAnchorComponent != nullptr)
        options = options.withTargetComponent(mAnchorComponent)
                      .withMinimumWidth(mAnchorComponent->getWidth())
                      .withMaximumNumColumns(kMaxColumns);
    else
        options = options.withMousePosition();
    const int id = JuceVorlakeLib::ShowPopupMenu(menu, options);
    if (id > 0)
    {
        // A notification handled while the menu was open may have emptied the list.
        if (static_cast<std::size_t>(id) > mItems.size())
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "could not find the preset from index ", id);
            return 0;
        }
        const PresetPopupMenuItem& item = mItems[static_cast<std::size_t>(id - 1)];
        // Both members are copies, so the selection survives the clearing of mItems at the next
        // call. The part is an index inside a multi preset, 0 for a plain item and -1 for an item
        // of the filter menu.
        mSelectedPreset = item.mPreset;
        mSelectedPart = item.mPart;
        CLog::Write("gui", kLogNotice, "presetselected on popupmenu : Name [ ", mSelectedPreset.mName, " ] - Pack [ ",
                    mSelectedPreset.mPack, " ] - Idx [ ", mSelectedPart, " ]");
    }
    return id;
}

void PresetPopupMenu::BuildPacksMenu(juce::PopupMenu& outMenu)
{
    CTiming timing("Popup Menu : Pack", kLogInfo, "timing");
    IPresetBrowserQueries& queries = Queries();
    const std::vector<std::string> factoryBanks =
        queries.GetPackNames(IPresetBrowserQueries::kFactoryBanks, mQueryMode, mQueryInstrumentId);
    const std::vector<std::string> userBanks =
        queries.GetPackNames(IPresetBrowserQueries::kUserBanks, mQueryMode, mQueryInstrumentId);

    juce::PopupMenu menu;
    juce::PopupMenu all;
    BuildTypesMenu({}, IPresetBrowserQueries::kAllBanks, all);
    // Empty submenus are left out here and in the other builders. Ids that were used up while
    // building one stay reserved in mItems, which does no harm because ids needn't be contiguous
    // in the menu.
    if (all.containsAnyActiveItems())
        menu.addSubMenu("All Packs", all, true, nullptr, false);
    menu.addSeparator();
    const auto addBanks = [&](const std::vector<std::string>& inBanks, int inKind) {
        const bool factory = inKind == IPresetBrowserQueries::kFactoryBanks;
        for (const std::string& bank : inBanks)
        {
            juce::PopupMenu types;
            // Each bank gets a full types menu of its own, so one preset can occur several times
            // in the tree, each time with a different id and its own entry in mItems.
            BuildTypesMenu(bank, inKind, types);
            // The tick compares the factory flag as well as the name, so a user bank that shares
            // its name with the selected preset's factory bank isn't ticked.
            if (types.containsAnyActiveItems())
                menu.addSubMenu(bank, types, true, nullptr,
                                bank == mSelectedPreset.mPack && mSelectedPreset.mFactory == factory);
        }
    };
    addBanks(factoryBanks, IPresetBrowserQueries::kFactoryBanks);
    menu.addSeparator();
    addBanks(userBanks, IPresetBrowserQueries::kUserBanks);
    outMenu = std::move(menu);
}

PresetPopupMenu::FilterState PresetPopupMenu::ReadFilterState() const
{
    IPresetBrowserQueries& queries = Queries();
    FilterState state;
    const int listing = queries.GetListingMode();
    // Listing modes 1 and 2 count as filtering even when no filter is active.
    state.mFiltering = listing == 1 || listing == 2 || queries.HasActiveFilters();
    state.mSelectedTypes = queries.GetFilterTypesController().GetSelectedNames();
    state.mSelectedSubtypes = queries.GetFilterSubtypesController().GetSelectedNames();
    return state;
}

void PresetPopupMenu::BuildTypesMenu(const std::string& inBank, int inBankKind, juce::PopupMenu& outMenu)
{
    CTiming timing("Popup Menu : Types", kLogInfo, "timing");
    std::vector<std::string> typeNames = Queries().GetTypeNames(mQueryMode, inBank, inBankKind, mQueryInstrumentId);
    const FilterState state = ReadFilterState();

    juce::PopupMenu menu;
    juce::PopupMenu all;
    // The full list is built first, so its items take the lowest ids of this menu, ahead of those
    // of the filter and the types.
    AddPresetsToMenu(inBank, inBankKind, {}, {}, {}, all);
    if (all.containsAnyActiveItems())
        menu.addSubMenu("All Presets", all, true, nullptr, state.mSelectedTypes.empty() && !state.mFiltering);
    menu.addSeparator();
    mAllPresetsItemCount = static_cast<int>(mItems.size());

    if (mShowFilterMenu)
    {
        juce::PopupMenu filter;
        BuildFilterMenu(filter);
        if (filter.containsAnyActiveItems())
            menu.addSubMenu("Filter", filter, true, nullptr, state.mFiltering);
    }
    menu.addSeparator();
    // Only the filter menu can have appended items since the previous count, so the difference is
    // its share: 40 items before and 55 now give 15, and 0 when the filter menu is off.
    mFilterItemCount = static_cast<int>(mItems.size()) - mAllPresetsItemCount;

    // Characteristic groups replace the type entries altogether. The menu has to be handed over
    // before the early return, or the caller would get none of it.
    if (!mCharacteristicGroups.empty())
    {
        BuildGroupsMenu(inBank, inBankKind, state, menu);
        outMenu = std::move(menu);
        return;
    }

    struct Entry
    {
        bool mTicked;
        std::string mSubtype;
        std::string mType;
        std::string mLabel;
    };
    // The catalog is asked only about ids below 105, so the fallback id 105 uses the instrument
    // taxonomy.
    const bool effect =
        mQueryInstrumentId < 105 && InstrumentCatalog::IsEffect(static_cast<std::uint32_t>(mQueryInstrumentId));
    const PresetListTable& taxonomy = effect ? FxPresetSubtypesByType() : PresetSubtypesByType();
    // Type ticks need a selected type and no filtering; while a filter is on, the tick sits on the
    // "Filter" entry instead.
    const bool typeTicks = !state.mFiltering && !state.mSelectedTypes.empty();
    std::vector<Entry> entries;
    if (mTaxonomyLayout)
    {
        // Any selected subtype is an active filter, so the plain rule would never
        // tick; a subtype entry is ticked when it is the one subtype selected.
        for (const std::string& type : typeNames)
        {
            const auto known = taxonomy.find(type);
            if (known == taxonomy.end())
                continue;
            for (const std::string& subtype : known->second)
                entries.push_back({state.mSelectedSubtypes.size() == 1 && state.mSelectedSubtypes.front() == subtype &&
                                       subtype == mSelectedPreset.mSubtype,
                                   subtype, type, subtype});
        }
    }
    else
    {
        // Types named in mTypeOrder come first, in that order, and are opened up into their
        // subtypes; those the query didn't return are skipped.
        for (const std::string& type : mTypeOrder)
        {
            const auto position = std::find(typeNames.begin(), typeNames.end(), type);
            if (position == typeNames.end())
                continue;
            const auto known = taxonomy.find(type);
            if (known != taxonomy.end())
                for (const std::string& subtype : known->second)
                    entries.push_back({typeTicks && subtype == mSelectedPreset.mSubtype, subtype, type, subtype});
            // Removing the handled type keeps the loop below from listing it a second time as a
            // whole type.
            typeNames.erase(position);
        }
        // What is left gets one entry per type, with an empty subtype so that the preset query
        // isn't narrowed further.
        for (const std::string& type : typeNames)
            entries.push_back({typeTicks && type == mSelectedPreset.mType, {}, type, type});
    }
    // Sorting goes by the visible label and mixes subtypes with whole types, so it overrides the
    // order of mTypeOrder unless mKeepOrder is set.
    if (!mKeepOrder)
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& inA, const Entry& inB) { return inA.mLabel < inB.mLabel; });
    for (const Entry& entry : entries)
    {
        juce::PopupMenu presets;
        AddPresetsToMenu(inBank, inBankKind, entry.mType, entry.mSubtype, {}, presets);
        if (presets.containsAnyActiveItems())
            menu.addSubMenu(entry.mLabel, presets, true, nullptr, entry.mTicked);
    }
    outMenu = std::move(menu);
}

void PresetPopupMenu::BuildGroupsMenu(const std::string& inBank, int inBankKind, const FilterState& inState,
                                      juce::PopupMenu& ioMenu)
{
    for (const CharacteristicGroup& group : mCharacteristicGroups)
    {
        const std::vector<std::string> characteristics = Split(group.mName, "+");
        juce::PopupMenu groupMenu;
        if (group.mSubEntries.empty())
            AddPresetsToMenu(inBank, inBankKind, {}, {}, characteristics, groupMenu);
        else
        {
            juce::PopupMenu all;
            AddPresetsToMenu(inBank, inBankKind, {}, {}, characteristics, all);
            if (all.containsAnyActiveItems())
                groupMenu.addSubMenu("All Presets", all, true, nullptr, inState.mSelectedTypes.empty());
            for (const std::string& subEntry : group.mSubEntries)
            {
                std::vector<std::string> wanted = Split(subEntry, "+");
                // The sub-entry's words are joined with those of its group: sub-entry "Warm+Soft"
                // in group "Bass" asks for Warm, Soft and Bass together.
                wanted.insert(wanted.end(), characteristics.begin(), characteristics.end());
                juce::PopupMenu presets;
                AddPresetsToMenu(inBank, inBankKind, {}, {}, wanted, presets);
                if (presets.containsAnyActiveItems())
                    groupMenu.addSubMenu(PlusToSpace(subEntry), presets, true, nullptr, false);
            }
        }
        if (groupMenu.containsAnyActiveItems())
            ioMenu.addSubMenu(PlusToSpace(group.mName), groupMenu, true, nullptr, false);
    }
}

void PresetPopupMenu::AddPresetsToMenu(const std::string& inBank, int inBankKind, const std::string& inType,
                                       const std::string& inSubtype, const std::vector<std::string>& inCharacteristics,
                                       juce::PopupMenu& outMenu)
{
    IPresetBrowserQueries& queries = Queries();
    std::vector<PresetDataId> presets;
    // A single narrowing argument is enough for the detailed query; the plain one serves the
    // unrestricted "All Presets" list.
    if (!inBank.empty() || inBankKind != IPresetBrowserQueries::kAllBanks || !inType.empty() || !inSubtype.empty() ||
        !inCharacteristics.empty())
        presets = queries.GetPresetsByTypesAndPacks(mQueryMode, inBank, inBankKind, inType, mQueryInstrumentId,
                                                    inSubtype, inCharacteristics, true);
    else
        presets = queries.GetPresets(mQueryMode, mQueryInstrumentId);
    // Playlist entries are dropped before ids are handed out, so they take no place in mItems.
    presets.erase(std::remove_if(presets.begin(), presets.end(),
                                 [](const PresetDataId& inId) { return inId.mPlaylistPreset != 0; }),
                  presets.end());
    AddPresetItems(presets, outMenu);
}

bool PresetPopupMenu::IsSelected(const PresetDataId& inPreset) const
{
    // Type, name and pack decide; presets that differ in other fields alone are all ticked.
    return inPreset.mType == mSelectedPreset.mType && inPreset.mName == mSelectedPreset.mName &&
           inPreset.mPack == mSelectedPreset.mPack;
}

void PresetPopupMenu::AddPresetItems(std::vector<PresetDataId>& ioPresets, juce::PopupMenu& outMenu)
{
    const int slotCount = static_cast<int>(GetSlotCount(mQueryInstrumentId));
    // Space is reserved for the first batch only, as later ones append to a list already in use.
    // The maximum with 1 keeps the size useful when the instrument has no slots.
    if (mItems.empty())
        mItems.reserve(ioPresets.size() * static_cast<std::size_t>(std::max(1, slotCount)));
    outMenu = juce::PopupMenu();
    // Ids continue from the items of the menus built before: with 12 entries in mItems the next id
    // is 13, which ShowPopupMenu resolves to mItems[12].
    int nextId = static_cast<int>(mItems.size()) + 1;
    for (PresetDataId& preset : ioPresets)
    {
        if (preset.mName.empty())
        {
            // A nameless preset isn't shown but still takes an id and an entry, so the numbering
            // stays aligned.
            mItems.push_back({std::move(preset), 0});
            ++nextId;
        }
        else if (mLoadMode != kLoadSingle || preset.mMode != PresetDataId::eMode_Multi)
        {
            // The name and the tick are read before the preset is moved into mItems; swapping
            // these two lines would show an emptied preset.
            outMenu.addItem(nextId, preset.mName, true, IsSelected(preset));
            mItems.push_back({std::move(preset), 0});
            ++nextId;
        }
        else if (mDisplayMultiChild)
        {
            // When single presets are loaded, a multi preset can't be picked whole: it becomes a
            // submenu with one item per part. If mDisplayMultiChild is off it is left out and uses
            // no id.
            juce::PopupMenu parts;
            const bool sameName = preset.mName == mSelectedPreset.mName;
            for (int part = 0; part < slotCount; ++part)
            {
                parts.addItem(nextId, PartLabel(part, mQueryInstrumentId), true, sameName && part == mSelectedPart);
                // The preset is copied, not moved, because each further part and the submenu title
                // still need it.
                mItems.push_back({preset, part});
                ++nextId;
            }
            outMenu.addSubMenu(preset.mName, parts, true, nullptr, sameName);
        }
    }
}

void PresetPopupMenu::BuildFilterMenu(juce::PopupMenu& outMenu)
{
    std::vector<PresetDataId> results = Queries().GetCurrentResults();
    if (mItems.empty())
        mItems.reserve(results.size());
    outMenu = juce::PopupMenu();
    int nextId = static_cast<int>(mItems.size()) + 1;
    for (PresetDataId& result : results)
    {
        if (!result.mName.empty())
            outMenu.addItem(nextId, result.mName, true, IsSelected(result));
        // Part -1 marks an item that came from the filter results. The entry is added even for a
        // nameless result, so that the id counter and mItems advance together.
        mItems.push_back({std::move(result), -1});
        ++nextId;
    }
}

} // namespace Vorlake::JuceVorlakeLib
