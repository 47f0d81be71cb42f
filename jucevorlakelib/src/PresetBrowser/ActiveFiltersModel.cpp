#include "PresetBrowser/ActiveFiltersModel.h"

#include "basictools/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
bool KnownCategory(SearchFilters::FiltersCategories inCategory)
{
    switch (inCategory)
    {
        case SearchFilters::FilterInstruments:
        case SearchFilters::FilterTypes:
        case SearchFilters::FilterSubtypes:
        case SearchFilters::FilterCharacteristics:
        case SearchFilters::FilterBanks:
        case SearchFilters::FilterSoundDesigners:
        case SearchFilters::FilterArtists:
        case SearchFilters::FilterTags:
            return true;
    }
    return false;
}

IFilterEntryList* FirstList(SmartFilledController* inController)
{
    if (inController == nullptr || inController->GetWidgets().empty())
        return nullptr;
    return inController->GetWidgets().front();
}

bool Contains(const std::vector<std::string>& inNames, const std::string& inName)
{
    return std::find(inNames.begin(), inNames.end(), inName) != inNames.end();
}

// The selection of a filter whose lists are views linked by name (the browser
// page's): no entry list of its own to read, so the chips read the filter.
// Reading nothing there would leave the shipped page's chip row empty while
// its filters narrow the results: a user would see fewer presets with no
// filter named and no chip or "Clear all" to lift them.
class FilterSelection : public IFilterEntryList
{
public:
    explicit FilterSelection(const SmartFilledController& inFilter) : mFilter(inFilter) {}
    void Fill(const std::vector<std::string>& /*inNames*/) override {}
    std::vector<std::string> GetSelectedNames() const override { return mFilter.GetSelectedNames(); }
    std::vector<std::string> GetAllNames() const override { return mFilter.GetEntries(); }
    bool IsEntrySelected(const std::string& inName) const override { return mFilter.IsSelected(inName); }

private:
    const SmartFilledController& mFilter;
};
} // namespace

ActiveFilter ActiveFiltersModel::MakeChip(SearchFilters::FiltersCategories inCategory, const std::string& inName,
                                          IFilterOwner* inController)
{
    if (!KnownCategory(inCategory))
        throw std::runtime_error("Filter callback not found");
    ActiveFilter chip;
    chip.category = inCategory;
    chip.name = inName;
    chip.controller = inController;
    chip.remove = [inCategory](const std::string& inChipName, IFilterOwner* inOwner) {
        if (inOwner == nullptr)
            return;
        if (inCategory == SearchFilters::FilterTags)
            inOwner->LeaveTagScope();
        else if (SmartFilledController* filter = inOwner->GetFilterController(inCategory))
            filter->ToggleSelectedName(inChipName, true, true);
    };
    return chip;
}

bool ActiveFiltersModel::Add(ActiveFilter inChip)
{
    const bool exists = std::any_of(mFilters.begin(), mFilters.end(), [&](const ActiveFilter& inOther) {
        return inOther.category == inChip.category && inOther.name == inChip.name;
    });
    if (exists)
        return false;
    mFilters.push_back(std::move(inChip));
    return true;
}

void ActiveFiltersModel::Remove(int inIndex, bool inInvoke)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mFilters.size()))
        return;
    const auto index = static_cast<std::size_t>(inIndex);
    const std::string name = mFilters[index].name;
    const SearchFilters::FiltersCategories category = mFilters[index].category;
    if (inInvoke && mFilters[index].remove)
    {
        // The callback may run Update, which rebuilds the chips: copy it first.
        const ActiveFilter::RemoveCallback callback = mFilters[index].remove;
        callback(name, mFilters[index].controller);
    }
    if (index >= mFilters.size() || mFilters[index].name != name || mFilters[index].category != category)
        return;
    if (mFilters.size() == 1)
    {
        if (mController != nullptr)
            mController->OnLastActiveFilterRemoved();
        mFilters.clear();
    }
    else
    {
        mFilters.erase(mFilters.begin() + inIndex);
    }
}

// Update runs from clicks and list refreshes on the message thread: an
// exception let out of it would reach the toolkit's event loop, which ends
// the host. The chips are left as they were and the reason is logged.
void ActiveFiltersModel::LogFailure(const std::exception& inError)
{
    CLog::Write("gui", kLogError, "[ActiveFiltersModel] the active filters were left as they were: ", inError.what());
}

void ActiveFiltersModel::Update()
{
    if (mController == nullptr)
        return;
    const std::vector<ActiveFilter> before = mFilters;
    try
    {
        using namespace SearchFilters;
        UpdateTagChip();
        // A filter's chips follow its first entry list, or the filter itself
        // when it has none.
        const auto follow = [this](SmartFilledController* inFilter, FiltersCategories inCategory) {
            if (inFilter == nullptr)
                return;
            if (IFilterEntryList* list = FirstList(inFilter))
            {
                UpdateCategoryChips(list, inCategory);
                return;
            }
            FilterSelection selection(*inFilter);
            UpdateCategoryChips(&selection, inCategory);
        };
        // The subtypes and characteristics, one list per type where the
        // lists are made per type.
        const auto followByType = [&](SmartFilledController* inFilter, const auto* inTyped,
                                      FiltersCategories inCategory) {
            if (inTyped == nullptr || inTyped->GetTypeWidgets().empty())
            {
                follow(inFilter, inCategory);
                return;
            }
            for (const auto& pair : std::vector(inTyped->GetTypeWidgets()))
                UpdateCategoryChips(pair.second, inCategory);
        };
        follow(mController->GetFilterController(FilterTypes), FilterTypes);
        SmartFilledController* subtypes = mController->GetFilterController(FilterSubtypes);
        followByType(subtypes, dynamic_cast<FilterSubtypesController*>(subtypes), FilterSubtypes);
        if (SmartFilledController* instruments = mController->GetFilterController(FilterInstruments);
            instruments != nullptr && instruments->mInUse)
            follow(instruments, FilterInstruments);
        SmartFilledController* characteristics = mController->GetFilterController(FilterCharacteristics);
        followByType(characteristics, dynamic_cast<FilterCharacteristicsController*>(characteristics),
                     FilterCharacteristics);
        follow(mController->GetFilterController(FilterBanks), FilterBanks);
        follow(mController->GetFilterController(FilterSoundDesigners), FilterSoundDesigners);
        follow(mController->GetFilterController(FilterArtists), FilterArtists);
    }
    catch (const std::exception& error)
    {
        mFilters = before;
        LogFailure(error);
        return;
    }
    if (mComponent != nullptr)
        mComponent->Fill(GetNames());
}

// The tag the list shows has a chip like the other filters: without it the
// results narrowed to one tag would show no filter in the chip row, a user
// seeing fewer presets with no filter named and no chip to lift it.
void ActiveFiltersModel::UpdateTagChip()
{
    const std::string tag = mController->GetShownTag();
    for (int i = static_cast<int>(mFilters.size()) - 1; i >= 0; --i)
        if (const ActiveFilter& chip = mFilters[static_cast<std::size_t>(i)];
            chip.category == SearchFilters::FilterTags && chip.name != tag)
            Remove(i, false);
    if (!tag.empty())
        Add(MakeChip(SearchFilters::FilterTags, tag, mController));
}

void ActiveFiltersModel::UpdateCategory(IFilterEntryList* inList, SearchFilters::FiltersCategories inCategory)
{
    const std::vector<ActiveFilter> before = mFilters;
    try
    {
        UpdateCategoryChips(inList, inCategory);
    }
    catch (const std::exception& error)
    {
        mFilters = before;
        LogFailure(error);
    }
}

void ActiveFiltersModel::UpdateCategoryChips(IFilterEntryList* inList, SearchFilters::FiltersCategories inCategory)
{
    if (inList == nullptr)
        return;
    const std::vector<std::string> selected = inList->GetSelectedNames();
    const std::vector<std::string> all = inList->GetAllNames();
    // Marked by name: a remove callback below may rebuild the chips.
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < mFilters.size(); ++i)
    {
        const ActiveFilter& chip = mFilters[i];
        if (chip.category != inCategory)
            continue;
        if (!Contains(all, chip.name))
            marked.push_back(chip.name);
        else if (inList->IsEntrySelected(chip.name))
        {
            if (inList->IsEntryDisabled(chip.name) && chip.remove)
            {
                const ActiveFilter copy = chip;
                copy.remove(copy.name, copy.controller);
                // The callback may have rebuilt the chips; stop this pass.
                if (i >= mFilters.size())
                    break;
            }
        }
        else
            marked.push_back(chip.name);
    }
    for (auto it = marked.rbegin(); it != marked.rend(); ++it)
        for (int i = static_cast<int>(mFilters.size()) - 1; i >= 0; --i)
            if (mFilters[static_cast<std::size_t>(i)].category == inCategory &&
                mFilters[static_cast<std::size_t>(i)].name == *it)
            {
                Remove(i, false);
                break;
            }
    for (const std::string& name : selected)
    {
        const bool exists = std::any_of(mFilters.begin(), mFilters.end(), [&](const ActiveFilter& inChip) {
            return inChip.category == inCategory && inChip.name == name;
        });
        if (!exists)
            Add(MakeChip(inCategory, name, mController));
    }
}

std::vector<std::string> ActiveFiltersModel::GetNames() const
{
    std::vector<std::string> names;
    for (const ActiveFilter& chip : mFilters)
        names.push_back(chip.name);
    return names;
}

} // namespace Vorlake::JuceVorlakeLib
