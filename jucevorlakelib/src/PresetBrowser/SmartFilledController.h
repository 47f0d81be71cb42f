// The controllers behind the filters of the preset browser. A
// `SmartFilledController` owns one filter category (banks, types, subtypes,
// characteristics, instruments, sound designers, artists): the ordered entry
// names it lists from the database, the names the user selected, the names
// that still have presets under the other filters, the entries' descriptions,
// and the two SQL texts of the category (the query that lists its entries and
// the condition its selection puts on Preset_Id). Any number of entry lists
// attach to one controller and share its selection.
//
// The subclasses at the end add what six categories need beyond that: a fixed
// type order, subtypes grouped by type, characteristics grouped by their type,
// the bank order, designers ordered by their preset count and the instruments'
// variations.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class SimpleFilledComponent;
class IPresetBrowserBanks;
class PresetBrowserController;
class Database;
class ActiveFiltersModel;
class SmartFilledController;
class SmartSearchBar;
namespace DeclarativeUI
{
class SmartComponent;
}

namespace SearchFilters
{
// The category of an active-filter chip.
enum FiltersCategories : std::int64_t
{
    FilterInstruments = 0,
    FilterTypes = 1,
    FilterSubtypes = 2,
    FilterCharacteristics = 3,
    FilterBanks = 4,
    FilterSoundDesigners = 7,
    FilterArtists = 8,
    // The tag whose presets the list shows (no filter controller of its own).
    FilterTags = 9,
};
} // namespace SearchFilters

// What one filter controller filters.
struct FilterCategory
{
    // Lookup table of the entries ("Types_V2") and the Preset_Id column that
    // holds a preset's key in it ("type_v2").
    std::string table;
    std::string column;
    // Name of the category; also its key in the Descriptions table.
    std::string displayName;
    // Alias of the lookup table in the queries ("t").
    std::string key;
    // An optional extra condition on the lookup table: its column (empty:
    // none), its value (bound, never written into the text, where a quote in
    // it would run the rest as SQL) and its operator
    // in the entries query (0 " = ", 1 " != ", otherwise none).
    std::string conditionColumn;
    std::string conditionValue;
    int conditionOperator = 0;
    bool sorted = true;
    bool multiSelect = false;
};

// The browser's filter categories, by the browser controller's member names:
// "Packs", "Types", "Subtypes", "Variations", "Artists", "Characteristics",
// "Designers" and "BrowserBanks". Throws std::out_of_range for another name.
const FilterCategory& GetFilterCategoryRecord(const std::string& inFilter);
// The eight filter names in the order the browser controller initialises them.
const std::vector<std::string>& GetFilterCategoryNames();

// What a filter controller needs of one entry list that shows its entries
// (the list, grid and home-page views of a category).
class IFilterEntryList
{
public:
    virtual ~IFilterEntryList() = default;
    // Shows these names as its entries.
    virtual void Fill(const std::vector<std::string>& inNames) = 0;
    virtual void HighlightElement(int /*inIndex*/) {}
    // Scrolls until the element's top, moved down by inFraction of its
    // height, is in view: a hardware encoder between two entries shows how
    // far it has turned towards the next one.
    virtual void ScrollElementIntoView(int /*inIndex*/, float /*inFraction*/) {}
    virtual void UpdateElement(int /*inIndex*/) {}
    virtual std::string GetElementImagePath(const std::string& /*inName*/, bool /*inHover*/, bool /*inUseDefault*/)
    {
        return {};
    }
    virtual void UpdateTitleColour() {}
    // Only the selected entries are shown while on.
    virtual void SetShowSelectedOnly(bool /*inOn*/) {}
    // False while the list is disabled (itself or through a parent) and not set to act anyway.
    virtual bool IsListActive() const { return true; }
    virtual void SetListVisible(bool /*inVisible*/) {}
    virtual void RemoveFromParent() {}
    virtual std::string GetListName() const { return {}; }
    // The chips read these: the selected names, every name listed, and
    // whether a name's element is selected or shown disabled.
    virtual std::vector<std::string> GetSelectedNames() const = 0;
    virtual std::vector<std::string> GetAllNames() const = 0;
    virtual bool IsEntrySelected(const std::string& inName) const = 0;
    virtual bool IsEntryDisabled(const std::string& /*inName*/) const { return false; }
};

// What a filter controller needs of the browser controller that owns it.
class IFilterOwner
{
public:
    virtual ~IFilterOwner() = default;
    // The database the controllers query; null: no statement runs.
    virtual Database* GetFilterDatabase() = 0;
    virtual SmartFilledController* GetFilterController(SearchFilters::FiltersCategories inCategory) = 0;
    virtual ActiveFiltersModel* GetActiveFiltersModel() = 0;
    // A selection changed: the results are filtered again.
    virtual void OnFilterChanged() = 0;
    // The type a subtype belongs to for the owner's instrument.
    virtual std::optional<std::string> FindTypeOfSubtype(const std::string& inSubtype) = 0;
    // The browser view's hooks; without a view they do nothing.
    virtual void EmitBrowserSignal(const std::string& /*inSignal*/, int /*inValue*/) {}
    virtual void CloseFilterPanels() {}
    // The browser view's search field; null without a view or a field.
    virtual SmartSearchBar* GetBrowserSearchBar() { return nullptr; }
    // The browser view's filter browsing started (true) or ended (false).
    virtual void SetBrowserFilterBrowsing(bool /*inOn*/) {}
    virtual void ShowFilterDescription(SmartFilledController& /*inController*/, int /*inX*/, int /*inY*/,
                                       const std::string& /*inKey*/, const std::string& /*inText*/,
                                       const std::string& /*inDescription*/, const std::string& /*inImagePath*/,
                                       double /*inValue*/, bool /*inFlagA*/, bool /*inFlagB*/)
    {
    }
    // The last chip of the active filters went.
    virtual void OnLastActiveFilterRemoved() {}
    // The display name of the tag whose presets the list shows; empty when
    // the list shows no tag's presets.
    virtual std::string GetShownTag() { return {}; }
    // The list goes back from one tag's presets to all presets.
    virtual void LeaveTagScope() {}
    // After a click in a filter that hands the keyboard on: the preset result list takes it.
    virtual void FocusResultList() {}
};

class SmartFilledController
{
public:
    explicit SmartFilledController(std::vector<std::string> inEntries = {}) : mEntries(std::move(inEntries)) {}
    // The views still registered forget this controller.
    virtual ~SmartFilledController();
    SmartFilledController(const SmartFilledController&) = delete;
    SmartFilledController& operator=(const SmartFilledController&) = delete;

    virtual void Init(const FilterCategory& inCategory, IFilterOwner* inOwner);
    virtual void ForgetWidget(IFilterEntryList* /*inList*/) {}
    virtual void ClearWidgets();
    // prefix + "SELECT DISTINCT alias.name extra FROM Preset_Id pi " + joins +
    // conditions (+ the category's extra condition, its value a '?').
    virtual std::string BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                          const std::string& inAlias, const std::string& inExtraColumns,
                                          const std::string& inPrefix);
    // Lists the entries from the query's first column ("All" first when the
    // category has it); prune drops selected names no longer listed.
    virtual void RefreshEntries(const std::string& inQuery, bool inPrune);
    // RefreshEntries with the rows another controller's equal query delivered
    // (the browser's two bank lists list the same banks).
    void RefreshEntriesFrom(const SmartFilledController& inSource, bool inPrune);
    virtual void SortEntries(std::vector<std::string>& ioNames);
    virtual std::string GetEntryImagePath(const std::string& inName);
    virtual void OnEntryClicked(bool inCloseFilterPanels);
    virtual void ShowEntryDescription(DeclarativeUI::SmartComponent* inElement, double inValue, bool inFlagA,
                                      bool inFlagB);
    virtual void ClearSelection(bool inNotify) { SetSelectedNames({}, inNotify); }
    virtual void RefreshWidgets();
    virtual void NotifyFilterChanged();
    virtual void SetFocusedIndex(int inIndex, float inScrollFraction);
    virtual void ToggleFocusedEntry();
    virtual std::vector<int> GetEnabledIndices();
    virtual std::vector<std::string> GetEnabledEntries();
    virtual std::vector<int> GetMatchingIndices();
    virtual int GetNextIndex(int inIndex, int inStep, bool inClampStep);
    virtual std::string GetEntry(int inIndex);
    virtual void OnExclusiveSelection() {}
    virtual int IndexOf(const std::string& inName);
    // The condition the selection puts on Preset_Id, "(column=k1 OR column=k2)";
    // empty when no selected name has a key. The base ignores the joins.
    virtual void BuildCondition(const std::string& inSeparator, std::string& outCondition, std::string& ioJoins);

    // A null list or one already attached is ignored.
    void AddWidget(IFilterEntryList* inList);
    // A list that goes is forgotten (also as the main list).
    void RemoveWidget(IFilterEntryList* inList);
    const std::vector<IFilterEntryList*>& GetWidgets() const { return mWidgets; }
    IFilterEntryList* GetMainWidget() const { return mMainWidget; }
    // The home page's list of the category: it shows the entries without
    // being one of the attached lists (null: none).
    virtual void SetMainWidget(IFilterEntryList* inList);
    void SetVisible(bool inVisible);
    bool IsVisible() const { return mVisible; }
    void SetAllEntry(bool inHasAll, bool inOnlyInGroups);
    bool HasAllEntry() const { return mHasAllEntry; }
    void ToggleSelectedName(const std::string& inName, bool inAdditive, bool inNotify);
    void SetSelectedNames(const std::vector<std::string>& inNames, bool inNotify = false);
    bool IsEntryEnabled(const std::string& inName, bool inEmptyAllowed);
    bool IsSelected(const std::string& inName) const { return mSelected.contains(inName); }
    // The selection in byte-wise order.
    std::vector<std::string> GetSelectedNames() const { return {mSelected.begin(), mSelected.end()}; }
    void SetMatchingFromEntries(const std::vector<std::string>& inNames);
    void SetMatchingNames(const std::set<std::string>& inNames);
    bool IsMatching(const std::string& inName) const { return mMatchingNames.contains(inName); }
    const std::set<std::string>& GetMatchingNames() const { return mMatchingNames; }
    const std::map<std::string, std::string>& GetDescriptions() const { return mDescriptions; }
    const FilterCategory& GetCategory() const { return mCategory; }
    IFilterOwner* GetOwner() const { return mOwner; }
    int GetFocusedIndex() const { return mFocusedIndex; }
    // Where a focused index lies in the views, which show every entry in
    // order (-1: not among them).
    virtual int ViewIndexOf(int inFocusedIndex) const { return inFocusedIndex; }
    int GetFocusedViewIndex() const { return ViewIndexOf(mFocusedIndex); }

    void SetEntries(std::vector<std::string> inEntries) { mEntries = std::move(inEntries); }
    const std::vector<std::string>& GetEntries() const { return mEntries; }
    // The bank lists of the bank menu register here; they get the entries on
    // every refresh of the widgets.
    void AddView(SimpleFilledComponent* inView);
    void RemoveView(SimpleFilledComponent* inView);
    void RefreshViews();

    // The preset browser controller behind the bank menu (not owned; null: none).
    IPresetBrowserBanks* mPresetBrowserController = nullptr;
    // Called with the browser controller when the filter's panel opens (empty: none).
    std::function<void(PresetBrowserController&)> mUpdateListener;

    bool mInUse = true;
    bool mMatchNames = true;
    bool mAllEntriesEnabled = false;
    bool mEmptyNamesEnabled = true;
    bool mWrapNavigation = false;
    bool mUseDisplayName = false;

    static constexpr const char* kAllEntry = "All";

protected:
    Database* GetDatabase() const;
    // "display_name" or "name".
    std::string NameColumn() const { return mUseDisplayName ? "display_name" : "name"; }
    // Steps 2 to 7 of the base condition over the given names.
    void BuildKeyCondition(const std::set<std::string>& inNames, const std::string& inSeparator,
                           std::string& outCondition);
    // The walk of GetNextIndex over any list of names.
    int NextIndexIn(const std::vector<std::string>& inNames, int inIndex, int inStep, bool inClampStep);
    bool AllInFlatList() const { return mHasAllEntry && !mAllOnlyInGroups; }
    // Every attached list and the main list, nulls skipped.
    std::vector<IFilterEntryList*> AllLists() const;
    static void SortCaseInsensitive(std::vector<std::string>& ioNames, std::size_t inFrom);
    // Steps 1 and 3 to 5 of RefreshEntries over rows already read.
    void FillEntries(const std::vector<std::string>& inRows, bool inPrune);

    IFilterOwner* mOwner = nullptr;
    std::vector<IFilterEntryList*> mWidgets;
    IFilterEntryList* mMainWidget = nullptr;
    FilterCategory mCategory;
    bool mVisible = true;
    bool mHasAllEntry = false;
    bool mAllOnlyInGroups = false;
    int mFocusedIndex = -1;
    std::vector<std::string> mEntries;
    std::set<std::string> mSelected;
    std::set<std::string> mMatchingNames;
    std::map<std::string, std::string> mDescriptions;
    // The first column of the last entries query's rows, in row order.
    std::vector<std::string> mRows;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> mViews;
};

// Types in the fixed order of preset types; the condition also carries the
// selected subtypes, which stand for their type.
class FilterTypesController : public SmartFilledController
{
public:
    using SmartFilledController::SmartFilledController;
    void SortEntries(std::vector<std::string>& ioNames) override;
    void RefreshWidgets() override;
    void OnExclusiveSelection() override;
    void BuildCondition(const std::string& inSeparator, std::string& outCondition, std::string& ioJoins) override;
};

// Subtypes grouped by type; navigation runs over the subtypes of the first
// selected type.
class FilterSubtypesController : public SmartFilledController
{
public:
    using SmartFilledController::SmartFilledController;
    void ForgetWidget(IFilterEntryList* inList) override;
    void ClearWidgets() override;
    void RefreshEntries(const std::string& inQuery, bool inPrune) override;
    void RefreshWidgets() override;
    void SetFocusedIndex(int inIndex, float inScrollFraction) override;
    std::vector<int> GetEnabledIndices() override;
    int GetNextIndex(int inIndex, int inStep, bool inClampStep) override;
    std::string GetEntry(int inIndex) override;

    void AddTypeWidget(const std::string& inType, IFilterEntryList* inList);
    std::vector<std::string> GetSubtypesOfType(const std::string& inType) const;
    const std::vector<std::pair<std::string, IFilterEntryList*>>& GetTypeWidgets() const { return mTypeWidgets; }
    // The subtypes of the first selected type.
    std::vector<std::string> GetFocusList(bool& outHasType) const;
    // With a type selected, the focus counts that type's subtypes: the
    // views place the focused one among every subtype.
    int ViewIndexOf(int inFocusedIndex) const override;

private:
    std::vector<std::pair<std::string, IFilterEntryList*>> mTypeWidgets;
    std::vector<std::pair<std::string, std::vector<std::string>>> mSubtypesByType;
};

// Characteristics grouped by characteristic type ("Styles", "Genres", ...).
class FilterCharacteristicsController : public SmartFilledController
{
public:
    using SmartFilledController::SmartFilledController;
    void ForgetWidget(IFilterEntryList* inList) override;
    void ClearWidgets() override;
    std::string BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                  const std::string& inAlias, const std::string& inExtraColumns,
                                  const std::string& inPrefix) override;
    void RefreshEntries(const std::string& inQuery, bool inPrune) override;
    void RefreshWidgets() override;
    void SetFocusedIndex(int inIndex, float inScrollFraction) override;
    std::vector<int> GetEnabledIndices() override;
    std::vector<std::string> GetEnabledEntries() override;
    int GetNextIndex(int inIndex, int inStep, bool inClampStep) override;
    std::string GetEntry(int inIndex) override;
    int IndexOf(const std::string& inName) override;
    void BuildCondition(const std::string& inSeparator, std::string& outCondition, std::string& ioJoins) override;

    void AddTypeWidget(const std::string& inType, IFilterEntryList* inList);
    std::vector<std::string> GetNamesOfType(const std::string& inType) const;
    const std::vector<std::pair<std::string, IFilterEntryList*>>& GetTypeWidgets() const { return mTypeWidgets; }

    // The characteristic type the navigation runs over (empty: all entries).
    std::string mCurrentType;

private:
    std::vector<std::pair<std::string, IFilterEntryList*>> mTypeWidgets;
    std::map<std::string, std::vector<std::string>> mNamesByType;
};

// Banks: other factory banks, then user banks, "Factory" last.
class PacksController : public SmartFilledController
{
public:
    using SmartFilledController::SmartFilledController;
    std::string BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                  const std::string& inAlias, const std::string& inExtraColumns,
                                  const std::string& inPrefix) override;
    void RefreshWidgets() override;
    // The home-page list: it shows no banks while "Factory" is the only one.
    void SetMainWidget(IFilterEntryList* inList) override;
    // The lists' image of the bank, else its picture in the packs image folder
    // (named by the bank, kept inside that folder); empty when neither exists.
    std::string GetEntryImagePath(const std::string& inName) override;

private:
    std::vector<std::string> MainEntries() const;
};

// Sound designers with more than 14 presets, most presets first.
class FilterDesignersController : public SmartFilledController
{
public:
    static constexpr int kMinimumPresets = 15;
    using SmartFilledController::SmartFilledController;
    void RefreshEntries(const std::string& inQuery, bool inPrune) override;
    void SortEntries(std::vector<std::string>& ioNames) override;
    const std::vector<std::pair<std::string, int>>& GetPresetCounts() const { return mPresetCounts; }

private:
    std::vector<std::pair<std::string, int>> mPresetCounts;
};

// Instrument variations, listed by their display names.
class FilterVariationsController : public SmartFilledController
{
public:
    static constexpr const char* kMultiEntry = "Multi";
    using SmartFilledController::SmartFilledController;
    std::string BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                  const std::string& inAlias, const std::string& inExtraColumns,
                                  const std::string& inPrefix) override;
    std::string GetEntryImagePath(const std::string& inName) override;
    void BuildCondition(const std::string& inSeparator, std::string& outCondition, std::string& ioJoins) override;
};

} // namespace Vorlake::JuceVorlakeLib
