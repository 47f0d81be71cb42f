// The filter controllers of the categories that need more than the base:
// types, subtypes, characteristics, banks, sound designers and instruments.
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/JoinEscapedSqlStrings.h"
#include "PresetBrowser/SmartFilledController.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// Gives null when there is no owner, when the owner has no controller for the category, or when
// that controller is not a T. Callers have to test the result.
template <class T>
T* OwnerController(IFilterOwner* inOwner, SearchFilters::FiltersCategories inCategory)
{
    return inOwner != nullptr ? dynamic_cast<T*>(inOwner->GetFilterController(inCategory)) : nullptr;
}

// Lists can be linked under a longer name than the type they show: "Main Genre" gives "Genre", and
// a text without a space comes back whole.
std::string LastWord(const std::string& inText)
{
    const std::size_t space = inText.rfind(' ');
    return space == std::string::npos ? inText : inText.substr(space + 1);
}

bool Contains(const std::vector<std::string>& inNames, const std::string& inName)
{
    return std::find(inNames.begin(), inNames.end(), inName) != inNames.end();
}
} // namespace

// -- Types ----------------------------------------------------------------------------------------

void FilterTypesController::SortEntries(std::vector<std::string>& ioNames)
{
    // The order is that of PresetTypes, not alphabetical. A name that PresetTypes does not know is
    // dropped from the list, not moved to its end.
    std::vector<std::string> ordered;
    for (const std::string& type : PresetTypes())
        if (Contains(ioNames, type))
            ordered.push_back(type);
    ioNames = std::move(ordered);
}

// What the subtype lists show depends on the entries and the selection here, so they are refilled
// after the types. The subtypes only read from this controller and do not refresh it in return,
// which keeps the two from calling each other endlessly.
void FilterTypesController::RefreshWidgets()
{
    SmartFilledController::RefreshWidgets();
    if (auto* subtypes = OwnerController<SmartFilledController>(mOwner, SearchFilters::FilterSubtypes))
        subtypes->RefreshWidgets();
}

// Subtypes picked earlier would still add their own condition to the search through
// BuildCondition, so an exclusive choice of a type clears them and puts their focus back on the
// first entry.
void FilterTypesController::OnExclusiveSelection()
{
    if (auto* subtypes = OwnerController<SmartFilledController>(mOwner, SearchFilters::FilterSubtypes))
    {
        subtypes->SetSelectedNames({}, false);
        subtypes->SetFocusedIndex(0, 0.f);
    }
}

// Joins types and subtypes into one OR condition, in which a selected subtype narrows its own
// type. With Bass and Pad selected and one subtype of Bass, Bass is taken out and the result asks
// for Pad or that subtype. If Bass stayed in, every Bass preset would match and the subtype would
// have no effect.
void FilterTypesController::BuildCondition(const std::string& inSeparator, std::string& outCondition,
                                           std::string& ioJoins)
{
    outCondition.clear();
    std::set<std::string> types = mSelected;
    auto* subtypes = OwnerController<FilterSubtypesController>(mOwner, SearchFilters::FilterSubtypes);
    if (subtypes != nullptr && !types.empty())
    {
        const std::vector<std::string> selectedSubtypes = subtypes->GetSelectedNames();
        std::erase_if(types, [&](const std::string& inType) {
            // GetSubtypesOfType puts the all-entry first, so when that entry is selected it is the
            // first match and the type stays whole, whatever other subtypes are selected with it.
            for (const std::string& subtype : subtypes->GetSubtypesOfType(inType))
                if (Contains(selectedSubtypes, subtype))
                    return !(subtypes->HasAllEntry() && subtype == kAllEntry);
            return false;
        });
    }
    BuildKeyCondition(types, inSeparator, outCondition);
    if (subtypes == nullptr)
        return;
    std::string subtypeCondition;
    // The qualified name calls the base version directly, without virtual dispatch. Subtypes are
    // joined by OR whatever inSeparator says.
    subtypes->SmartFilledController::BuildCondition(" OR ", subtypeCondition, ioJoins);
    // Merges two bracketed conditions into one pair of brackets: "(A)" and "(B)" become "(A OR
    // B)". This cuts one character off each text, so both must begin and end with a bracket.
    if (!outCondition.empty() && !subtypeCondition.empty())
        outCondition = outCondition.substr(0, outCondition.size() - 1) + " OR " + subtypeCondition.substr(1);
    else if (!subtypeCondition.empty())
        outCondition = subtypeCondition;
}

// -- Subtypes -------------------------------------------------------------------------------------

void FilterSubtypesController::AddTypeWidget(const std::string& inType, IFilterEntryList* inList)
{
    // Keeps one list per type: a newer list takes the place of the older one, which also leaves
    // the screen. The pointer can be null here, since ForgetWidget clears it but leaves the pair.
    const auto found = std::find_if(mTypeWidgets.begin(), mTypeWidgets.end(),
                                    [&](const auto& inPair) { return inPair.first == inType; });
    if (found != mTypeWidgets.end())
    {
        if (found->second != nullptr)
            found->second->RemoveFromParent();
        mTypeWidgets.erase(found);
    }
    mTypeWidgets.emplace_back(inType, inList);
    if (inList != nullptr)
        inList->Fill(GetSubtypesOfType(inType));
}

// Only the pointer is cleared and the type keeps its pair, so code that walks mTypeWidgets has to
// test for null before it uses a list.
void FilterSubtypesController::ForgetWidget(IFilterEntryList* inList)
{
    for (auto& pair : mTypeWidgets)
        if (pair.second == inList)
        {
            pair.second = nullptr;
            return;
        }
}

void FilterSubtypesController::ClearWidgets()
{
    SmartFilledController::ClearWidgets();
    mTypeWidgets.clear();
}

// Returns a copy with the all-entry in front when there is one. The stored names do not contain
// it, so an index into the result is then one higher than in mSubtypesByType. A type without rows
// gives an empty list, without the all-entry.
std::vector<std::string> FilterSubtypesController::GetSubtypesOfType(const std::string& inType) const
{
    for (const auto& [type, names] : mSubtypesByType)
        if (type == inType)
        {
            std::vector<std::string> copy = names;
            if (mHasAllEntry)
                copy.insert(copy.begin(), kAllEntry);
            return copy;
        }
    return {};
}

void FilterSubtypesController::RefreshEntries(const std::string& inQuery, bool inPrune)
{
    // One statement gives both the flat entries (its first column) and the
    // subtypes of each type (with the type's name added as a column): the
    // entries are sorted, so the order of the rows does not show.
    mSubtypesByType.clear();
    // The type column goes in just before the FROM: "SELECT x FROM Preset_Id pi" becomes "SELECT x
    // , t.name  FROM Preset_Id pi". The joins of the query must define the alias t. If the marker
    // text is not found, the query runs unchanged, and rows of one column fill the flat entries
    // only.
    std::string query = inQuery;
    if (const std::size_t from = query.find(" FROM Preset_Id pi"); from != std::string::npos)
        query.insert(from, " , t.name ");
    std::vector<std::string> rows;
    // With the type as second column, a subtype that belongs to two types comes back as two rows.
    // The set lets it into the flat entries once, while each of the two types still gets it.
    std::set<std::string> seen;
    if (Database* database = GetDatabase())
    {
        // A value is bound only when the category has a condition column, so that the number of
        // values follows the category's condition.
        SqlValues values;
        if (!mCategory.conditionColumn.empty())
            values.emplace_back(mCategory.conditionValue);
        database->query(query, values, [&](int inCount, char** inValues, char**) {
            if (inCount < 1 || inValues[0] == nullptr)
                return;
            if (seen.insert(inValues[0]).second)
                rows.emplace_back(inValues[0]);
            if (inCount < 2 || inValues[1] == nullptr)
                return;
            const std::string type = inValues[1];
            auto found = std::find_if(mSubtypesByType.begin(), mSubtypesByType.end(),
                                      [&](const auto& inPair) { return inPair.first == type; });
            // The insertion may move the vector's storage, so found takes the iterator that insert
            // returns. Types stay in the order in which the rows first name them.
            if (found == mSubtypesByType.end())
                found = mSubtypesByType.insert(mSubtypesByType.end(), {type, {}});
            found->second.emplace_back(inValues[0]);
        });
    }
    FillEntries(rows, inPrune);
    // The names of each type have to be sorted before RefreshWidgets, which copies them into the
    // lists as they stand.
    for (auto& pair : mSubtypesByType)
        SortEntries(pair.second);
    RefreshWidgets();
}

// Fills two kinds of lists. A list linked to a type gets the subtypes of that type, if the type is
// among the current entries, and otherwise keeps its content. The general lists in mWidgets get
// the subtypes of all shown types, one type after the other.
void FilterSubtypesController::RefreshWidgets()
{
    auto* types = OwnerController<SmartFilledController>(mOwner, SearchFilters::FilterTypes);
    if (types != nullptr)
        for (const std::string& type : types->GetEntries())
        {
            const auto found = std::find_if(mTypeWidgets.begin(), mTypeWidgets.end(),
                                            [&](const auto& inPair) { return inPair.first == type; });
            if (found != mTypeWidgets.end() && found->second != nullptr)
                found->second->Fill(GetSubtypesOfType(type));
        }
    if (mOwner == nullptr)
        return;
    // Shown are the selected types and also the type of each selected subtype. If only a subtype
    // of Bass is selected, the subtypes of Bass are listed, so the selected one stays visible and
    // can be switched off again.
    std::vector<std::string> shownTypes = types != nullptr ? types->GetSelectedNames() : std::vector<std::string>();
    for (const std::string& subtype : mSelected)
        if (const auto type = mOwner->FindTypeOfSubtype(subtype); type && !Contains(shownTypes, *type))
            shownTypes.push_back(*type);
    std::vector<std::string> names;
    for (const std::string& type : shownTypes)
        for (std::string& name : GetSubtypesOfType(type))
            names.push_back(std::move(name));
    for (IFilterEntryList* list : mWidgets)
        if (list != nullptr)
            list->Fill(names);
    RefreshViews();
}

// The list that focus indices refer to: the subtypes of the first selected type. An empty result
// can mean that no type is selected or that the type has no subtypes. outHasType tells the two
// apart, and callers turn to the base class only in the first case.
std::vector<std::string> FilterSubtypesController::GetFocusList(bool& outHasType) const
{
    outHasType = false;
    auto* types = OwnerController<SmartFilledController>(mOwner, SearchFilters::FilterTypes);
    if (types == nullptr)
        return {};
    const std::vector<std::string> selected = types->GetSelectedNames();
    if (selected.empty())
        return {};
    outHasType = true;
    return GetSubtypesOfType(selected.front());
}

// Translates an index of the focus list into one of mEntries. With the focus list {A, C} and the
// entries {A, B, C}, index 1 means C and gives 2. An index out of range, or a name that is not an
// entry, gives -1.
int FilterSubtypesController::ViewIndexOf(int inFocusedIndex) const
{
    bool hasType = false;
    const std::vector<std::string> names = GetFocusList(hasType);
    if (!hasType)
        return inFocusedIndex;
    if (inFocusedIndex < 0 || inFocusedIndex >= static_cast<int>(names.size()))
        return -1;
    const auto found = std::find(mEntries.begin(), mEntries.end(), names[static_cast<std::size_t>(inFocusedIndex)]);
    return found != mEntries.end() ? static_cast<int>(found - mEntries.begin()) : -1;
}

void FilterSubtypesController::SetFocusedIndex(int inIndex, float inScrollFraction)
{
    SmartFilledController::SetFocusedIndex(inIndex, inScrollFraction);
    if (mTypeWidgets.empty())
        return;
    auto* types = OwnerController<SmartFilledController>(mOwner, SearchFilters::FilterTypes);
    const std::vector<std::string> selected = types != nullptr ? types->GetSelectedNames() : std::vector<std::string>();
    const std::string first = selected.empty() ? std::string() : selected.front();
    // AddTypeWidget keeps a single pair for each type, so the search can stop at the first match,
    // even when its list is gone.
    for (const auto& [type, list] : mTypeWidgets)
        if (type == first)
        {
            if (list != nullptr)
                list->HighlightElement(inIndex);
            return;
        }
}

// The indices count within the focus list while a type is selected, the same numbering that
// GetEntry and GetNextIndex use. Mixing them with positions in mEntries would pick other names.
std::vector<int> FilterSubtypesController::GetEnabledIndices()
{
    if (mOwner == nullptr)
        return {};
    bool hasType = false;
    const std::vector<std::string> names = GetFocusList(hasType);
    if (!hasType)
        return SmartFilledController::GetEnabledIndices();
    std::vector<int> indices;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (IsEntryEnabled(names[i], mEmptyNamesEnabled))
            indices.push_back(static_cast<int>(i));
    return indices;
}

int FilterSubtypesController::GetNextIndex(int inIndex, int inStep, bool inClampStep)
{
    bool hasType = false;
    const std::vector<std::string> names = GetFocusList(hasType);
    return hasType ? NextIndexIn(names, inIndex, inStep, inClampStep)
                   : SmartFilledController::GetNextIndex(inIndex, inStep, inClampStep);
}

std::string FilterSubtypesController::GetEntry(int inIndex)
{
    bool hasType = false;
    const std::vector<std::string> names = GetFocusList(hasType);
    if (!hasType)
        return SmartFilledController::GetEntry(inIndex);
    // An empty list must leave here, because std::clamp needs an upper bound that is not below the
    // lower one. Otherwise the index is pulled into range: in a list of three, 7 gives the last
    // name and -1 the first.
    if (names.empty())
        return {};
    return names[static_cast<std::size_t>(std::clamp(inIndex, 0, static_cast<int>(names.size()) - 1))];
}

// -- Characteristics ------------------------------------------------------------------------------

std::string FilterCharacteristicsController::BuildEntriesQuery(const std::string& inJoins,
                                                               const std::string& inConditions,
                                                               const std::string& inAlias,
                                                               const std::string& inExtraColumns,
                                                               const std::string& inPrefix)
{
    // The inner SELECT finds the presets that pass the filters, and the outer one collects their
    // characteristics, each name and type once. RefreshEntries relies on the column order: the
    // name first, then the type. inAlias stands for the Characteristics table of the outer part,
    // while inJoins and inConditions belong to the inner part and can use pi.
    return inPrefix + "SELECT DISTINCT " + inAlias +
           ".name, ct.name FROM (SELECT pi.Name AS pName, pi.key_id AS pKey " + inExtraColumns + " FROM Preset_Id pi " +
           inJoins + inConditions +
           ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN Characteristics " + inAlias +
           " ON pc.characteristic_key = " + inAlias +
           ".key_id JOIN Characteristics_Types ct ON ct.key_id = " + inAlias + ".type_key ";
}

// Collects the flat entries and the names of each type in one pass. The flat entries keep the
// order of the rows, and only the lists by type are sorted. Without a database the all-entry is
// the most that remains.
void FilterCharacteristicsController::RefreshEntries(const std::string& inQuery, bool /*inPrune*/)
{
    mEntries.clear();
    if (AllInFlatList())
        mEntries.emplace_back(kAllEntry);
    mNamesByType.clear();
    if (Database* database = GetDatabase())
        database->query(inQuery, {}, [this](int inCount, char** inValues, char**) {
            if (inCount < 1 || inValues[0] == nullptr)
                return;
            mEntries.emplace_back(inValues[0]);
            if (inCount >= 2 && inValues[1] != nullptr)
                mNamesByType[inValues[1]].emplace_back(inValues[0]);
        });
    for (auto& [type, names] : mNamesByType)
        SortEntries(names);
    // Has to follow the query, since it takes the matching names from the finished entries.
    // GetEnabledEntries later tests names against mMatchingNames.
    SetMatchingFromEntries(mEntries);
}

void FilterCharacteristicsController::ClearWidgets()
{
    SmartFilledController::ClearWidgets();
    mTypeWidgets.clear();
}

void FilterCharacteristicsController::AddTypeWidget(const std::string& inType, IFilterEntryList* inList)
{
    // A type can have several lists at once, told apart by their list names, so a pair is replaced
    // only when both type and list name agree.
    const std::string listName = inList != nullptr ? inList->GetListName() : std::string();
    const auto found = std::find_if(mTypeWidgets.begin(), mTypeWidgets.end(), [&](const auto& inPair) {
        return inPair.first == inType && inPair.second != nullptr && inPair.second->GetListName() == listName;
    });
    if (found != mTypeWidgets.end())
    {
        // The same list linked again (a view bound a second time) stays on
        // screen; only a newer list of that name replaces an older one.
        if (found->second != inList)
            found->second->RemoveFromParent();
        mTypeWidgets.erase(found);
    }
    mTypeWidgets.emplace_back(inType, inList);
    // The pair keeps the full linked name, but names are looked up by its last word, as in
    // RefreshWidgets.
    if (inList != nullptr)
        inList->Fill(GetNamesOfType(LastWord(inType)));
}

void FilterCharacteristicsController::ForgetWidget(IFilterEntryList* inList)
{
    // A list that goes (its destructor tells) leaves the pairs: the next
    // refresh would otherwise fill a destroyed list.
    std::erase_if(mTypeWidgets, [inList](const auto& inPair) { return inPair.second == inList; });
}

// An unknown type gives an empty list. The index and entry methods below take that as the sign to
// fall back on the base class and its flat list.
std::vector<std::string> FilterCharacteristicsController::GetNamesOfType(const std::string& inType) const
{
    const auto found = mNamesByType.find(inType);
    return found != mNamesByType.end() ? found->second : std::vector<std::string>();
}

void FilterCharacteristicsController::RefreshWidgets()
{
    // A type that no preset of the results carries any more (or none at all)
    // leaves its lists as they were.
    for (const auto& [type, names] : mNamesByType)
        for (const auto& [listType, list] : mTypeWidgets)
            if (list != nullptr && LastWord(listType) == type)
                list->Fill(names);
}

void FilterCharacteristicsController::SetFocusedIndex(int inIndex, float inScrollFraction)
{
    SmartFilledController::SetFocusedIndex(inIndex, inScrollFraction);
    // The loop does not stop at a match, because several lists can be linked to the same type and
    // each has to show the focus.
    for (const auto& [type, list] : mTypeWidgets)
        if (type == mCurrentType && list != nullptr)
        {
            list->HighlightElement(inIndex);
            list->ScrollElementIntoView(inIndex, inScrollFraction);
        }
}

// While the current type has names, all of them count as enabled: three names give 0, 1 and 2. The
// indices refer to the list of that type, not to mEntries.
std::vector<int> FilterCharacteristicsController::GetEnabledIndices()
{
    const std::vector<std::string> names = GetNamesOfType(mCurrentType);
    if (names.empty())
        return SmartFilledController::GetEnabledIndices();
    std::vector<int> indices(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        indices[i] = static_cast<int>(i);
    return indices;
}

// Unlike GetEnabledIndices, this tests each name against mMatchingNames, so the result can be
// shorter than the list of the type, and positions in the two need not agree.
std::vector<std::string> FilterCharacteristicsController::GetEnabledEntries()
{
    const std::vector<std::string> names = GetNamesOfType(mCurrentType);
    if (names.empty())
        return SmartFilledController::GetEnabledEntries();
    std::vector<std::string> enabled;
    for (const std::string& name : names)
        if (mMatchingNames.contains(name))
            enabled.push_back(name);
    return enabled;
}

int FilterCharacteristicsController::GetNextIndex(int inIndex, int inStep, bool inClampStep)
{
    const std::vector<std::string> names = GetNamesOfType(mCurrentType);
    return names.empty() ? SmartFilledController::GetNextIndex(inIndex, inStep, inClampStep)
                         : NextIndexIn(names, inIndex, inStep, inClampStep);
}

// An index outside the list of the current type is not clamped but passed on unchanged to the base
// class.
std::string FilterCharacteristicsController::GetEntry(int inIndex)
{
    const std::vector<std::string> names = GetNamesOfType(mCurrentType);
    if (!names.empty() && inIndex >= 0 && inIndex < static_cast<int>(names.size()))
        return names[static_cast<std::size_t>(inIndex)];
    return SmartFilledController::GetEntry(inIndex);
}

// Counts within GetEnabledEntries, not within mEntries. A name that is not found also gives 0, so
// the result alone does not show whether the name is there.
int FilterCharacteristicsController::IndexOf(const std::string& inName)
{
    const std::vector<std::string> names = GetEnabledEntries();
    const auto found = std::find(names.begin(), names.end(), inName);
    return found != names.end() ? static_cast<int>(found - names.begin()) : 0;
}

void FilterCharacteristicsController::BuildCondition(const std::string& /*inSeparator*/, std::string& outCondition,
                                                     std::string& ioJoins)
{
    outCondition.clear();
    // With nothing selected the joins stay untouched as well, so the filter does not narrow the
    // search to presets that have a characteristic.
    if (mSelected.empty())
        return;
    // The condition names c0, so it is valid only together with these joins. A preset with two of
    // the selected characteristics comes out of them as two rows, which the DISTINCT in
    // BuildEntriesQuery folds together.
    ioJoins += " JOIN Preset_Characteristics pc0 ON pi.key_id = pc0.preset_key JOIN Characteristics c0 ON "
               "pc0.characteristic_key = c0.key_id JOIN Characteristics_Types ct0 ON c0.type_key = ct0.key_id ";
    // The separator closes one quote and opens the next, and the outer two are written here: Dark
    // and Warm give c0.name IN ( 'Dark' , 'Warm' ). One of the names is enough for a match, and
    // inSeparator plays no part.
    outCondition = "c0.name IN ( '" + JoinEscapedSqlStrings(mSelected.begin(), mSelected.end(), "' , '") + "' )";
}

// -- Banks ----------------------------------------------------------------------------------------

std::string PacksController::BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                               const std::string& inAlias, const std::string& inExtraColumns,
                                               const std::string& inPrefix)
{
    // The comparison with 'Factory' yields 0 or 1, so that bank sorts last. Before it come the
    // other banks with the higher factory flag, then the user banks, each group by name without
    // regard to case. With factory banks Factory and Vintage and user banks beta and Alpha, the
    // order is Vintage, Alpha, beta, Factory.
    return inPrefix + "SELECT DISTINCT p.name AS packname " + inExtraColumns + " FROM Preset_Id pi " + inJoins +
           inConditions + " ORDER BY packname = 'Factory' ASC, LOWER(" + inAlias + ".factory) DESC, LOWER(p.name) ASC";
}

// A lone Factory bank counts as nothing to show, so the main list stays empty. As soon as a second
// bank exists, Factory is listed along with it.
std::vector<std::string> PacksController::MainEntries() const
{
    if (mEntries.size() == 1 && mEntries.front() == "Factory")
        return {};
    return mEntries;
}

void PacksController::SetMainWidget(IFilterEntryList* inList)
{
    // Not the base's, which fills the list with every entry first: a home
    // page with only the factory bank would show it for one fill.
    mMainWidget = inList;
    if (inList != nullptr)
        inList->Fill(MainEntries());
}

// The ordinary lists get every entry, even a lone Factory. Only the main list goes through
// MainEntries, so it must be filled separately.
void PacksController::RefreshWidgets()
{
    for (IFilterEntryList* list : mWidgets)
        if (list != nullptr)
        {
            list->Fill(mEntries);
            list->UpdateTitleColour();
        }
    if (mMainWidget != nullptr)
        mMainWidget->Fill(MainEntries());
    RefreshViews();
}

// -- Sound designers ------------------------------------------------------------------------------

void FilterDesignersController::RefreshEntries(const std::string& inQuery, bool inPrune)
{
    // The counts cover the whole database and not just the filtered presets, so a designer's rank
    // does not change with the search. They must be ready before the base call below, because
    // SortEntries works from them.
    mPresetCounts.clear();
    if (Database* database = GetDatabase())
        database->query("SELECT sd.name, count(pi.key_id) FROM Sound_Designers sd JOIN Preset_Id pi ON "
                        "pi.sound_designer = sd.key_id GROUP BY sd.name ORDER BY count(pi.key_id) DESC;",
                        {}, [this](int inCount, char** inValues, char**) {
                            if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                                mPresetCounts.emplace_back(inValues[0], std::atoi(inValues[1]));
                        });
    SmartFilledController::RefreshEntries(inQuery, inPrune);
}

// Puts the designers with the most presets first and drops those below kMinimumPresets. If the
// minimum were 5, with counts of 40 for A and 3 for B and none for C, the names B, C, A would
// become A, C.
void FilterDesignersController::SortEntries(std::vector<std::string>& ioNames)
{
    std::vector<std::string> ordered;
    for (const auto& [name, count] : mPresetCounts)
        if (count >= kMinimumPresets && Contains(ioNames, name))
            ordered.push_back(name);
    // Names without a count go to the end in the order they came. A designer with too few presets
    // does have a count, so this loop does not bring him back. If the counts are empty, the list
    // stays as it was.
    for (const std::string& name : ioNames)
        if (std::none_of(mPresetCounts.begin(), mPresetCounts.end(),
                         [&](const auto& inPair) { return inPair.first == name; }))
            ordered.push_back(name);
    ioNames = std::move(ordered);
}

// -- Instruments ----------------------------------------------------------------------------------

std::string FilterVariationsController::BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                                          const std::string& inAlias, const std::string& inExtraColumns,
                                                          const std::string& inPrefix)
{
    // Presets whose instrument key is listed in InstrumentUpgrades are left out, so they add no
    // display name of their own to the entries.
    std::vector<std::string> upgraded;
    for (const auto& [key, upgrade] : InstrumentUpgrades())
        upgraded.push_back(std::to_string(key));
    const std::string keys = JoinEscapedSqlStrings(upgraded);
    // The last part starts with AND, so it continues a clause that the joins or conditions before
    // it must have opened.
    return inPrefix + "SELECT DISTINCT " + inAlias + ".display_name as name0 " + inExtraColumns +
           " FROM Preset_Id pi " + inJoins + inConditions + " AND pi.instrument_key NOT IN ('" + keys + "')";
}

std::string FilterVariationsController::GetEntryImagePath(const std::string& inName)
{
    // Entries carry display names, while the image is looked up by the instrument's own name,
    // hence the translation first.
    return SmartFilledController::GetEntryImagePath(InstrumentCatalog::GetNameFromDisplayName(inName));
}

void FilterVariationsController::BuildCondition(const std::string& inSeparator, std::string& outCondition,
                                                std::string& ioJoins)
{
    SmartFilledController::BuildCondition(inSeparator, outCondition, ioJoins);
    // Applies only when the multi entry is the sole selection; together with other instruments the
    // base condition stands. The base call still has to run first, since its condition is replaced
    // here but its changes to ioJoins are kept, and the new text needs the alias v. It asks for
    // one particular instrument with both part keys set.
    if (mSelected.size() == 1 && *mSelected.begin() == kMultiEntry)
        outCondition = "(v.name='" + EscapeSqlQuotes(InstrumentCatalog::GetName(kMeridoxVInstrumentId)) +
                       "' AND pi.instrument_key_part1 != 0 AND pi.instrument_key_part2 != 0)";
}

} // namespace Vorlake::JuceVorlakeLib
