// The row of active-filter chips of the preset browser: one chip per selected
// filter name, in the order the names were first seen selected, each able to
// deselect its name again.
#pragma once

#include "PresetBrowser/SmartFilledController.h"

#include <functional>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

struct ActiveFilter
{
    using RemoveCallback = std::function<void(const std::string& inName, IFilterOwner* inController)>;
    SearchFilters::FiltersCategories category = SearchFilters::FilterTypes;
    std::string name;
    RemoveCallback remove;
    IFilterOwner* controller = nullptr;
};

class ActiveFiltersModel
{
public:
    // A chip for (category, name) whose callback deselects the name in the
    // category's controller. Throws std::runtime_error("Filter callback not
    // found") for a category without a controller.
    static ActiveFilter MakeChip(SearchFilters::FiltersCategories inCategory, const std::string& inName,
                                 IFilterOwner* inController);

    // False when a chip of that category and name exists.
    bool Add(ActiveFilter inChip);
    void Remove(int inIndex, bool inInvoke);
    // Recomputes every chip from the filter controllers' lists and refills
    // the chip row. A chip that cannot be made leaves the chips and the row
    // as they were (logged).
    void Update();
    // The chips of one category in line with one list; same failure rule.
    void UpdateCategory(IFilterEntryList* inList, SearchFilters::FiltersCategories inCategory);

    void SetController(IFilterOwner* inController) { mController = inController; }
    IFilterOwner* GetController() const { return mController; }
    void SetComponent(IFilterEntryList* inComponent) { mComponent = inComponent; }
    IFilterEntryList* GetComponent() const { return mComponent; }
    const std::vector<ActiveFilter>& GetFilters() const { return mFilters; }
    std::vector<std::string> GetNames() const;

private:
    // The chip of the tag whose presets the list shows, when it shows one.
    void UpdateTagChip();
    void UpdateCategoryChips(IFilterEntryList* inList, SearchFilters::FiltersCategories inCategory);
    void LogFailure(const std::exception& inError);

    std::vector<ActiveFilter> mFilters;
    IFilterOwner* mController = nullptr;
    IFilterEntryList* mComponent = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
