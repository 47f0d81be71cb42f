// The filters and the browser view in step: the view's filter lists linked to
// their controllers, and for every filter the entries that still have presets
// under all the other filters (its matching names).
#include "Preset/IOutputHWManager.h"
#include "PresetBrowser/ActiveFiltersComponent.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
SmartFilledComponent* FindList(PresetBrowser& inBrowser, const char* inName)
{
    return dynamic_cast<SmartFilledComponent*>(inBrowser.FindChild(inName, true));
}

bool SameValue(const SqlValue& inA, const SqlValue& inB)
{
    return inA.GetKind() == inB.GetKind() && inA.GetInteger() == inB.GetInteger() && inA.GetReal() == inB.GetReal() &&
           inA.GetText() == inB.GetText();
}

// The characteristics the given results carry. Their keys go as one bound
// JSON array: the statement stays the same text for every result list, and
// is prepared once.
std::set<std::string> ResultCharacteristics(Database& inDatabase, const std::vector<ResultEntry>& inResults)
{
    std::set<std::string> found;
    if (inResults.empty())
        return found;
    std::string keys = "[";
    keys.reserve(inResults.size() * 7 + 2);
    for (const ResultEntry& entry : inResults)
    {
        if (keys.size() > 1)
            keys += ',';
        keys += std::to_string(entry.mPresetKey);
    }
    keys += ']';
    // Each key looked up in the table's (preset, characteristic) index: no
    // scan of the table, no temporary set of the keys.
    inDatabase.queryPrepared("SELECT DISTINCT c.name FROM json_each(?) k CROSS JOIN Preset_Characteristics pc ON "
                             "pc.preset_key = k.value JOIN Characteristics c ON pc.characteristic_key = c.key_id "
                             "JOIN Characteristics_Types ct ON ct.key_id = c.type_key",
                             {std::move(keys)}, [&found](const SqlRow& inRow) {
                                 if (!inRow.IsNull(0))
                                     found.emplace(inRow.Text(0));
                             });
    return found;
}

void Link(SmartFilledComponent* inList, SmartFilledController& ioController, bool inShowSelectedOnly)
{
    if (inList == nullptr)
        return;
    if (inShowSelectedOnly)
        inList->SetShowSelectedOnly(true);
    // Registers the list as one of the controller's views too: adding it a
    // second time would fill it twice on every refresh.
    inList->SetController(&ioController);
}
} // namespace

// Choosing one category after another (the toolbar's columns, the type
// buttons) asks the same statements again: their names are kept, each with
// its statement and values, as long as nothing was written to the database
// (by this connection: its change count; by another: its data version).
class PresetBrowserController::MatchingNamesCache
{
public:
    static constexpr std::size_t kCapacity = 16;

    std::set<std::string> Read(Database& inDatabase, const std::string& inSql, const SqlValues& inValues,
                               const Database::RowFunction& inRow, const std::function<std::set<std::string>()>& inTake)
    {
        const std::string version = Version(inDatabase);
        std::string key = inSql;
        for (const SqlValue& value : inValues)
            key += '\x1f' + std::to_string(static_cast<int>(value.GetKind())) + ':' +
                   std::to_string(value.GetInteger()) + ':' + std::to_string(value.GetReal()) + ':' + value.GetText();
        if (version != mVersion)
        {
            mEntries.clear();
            mVersion = version;
        }
        for (const auto& [statement, names] : mEntries)
            if (statement == key)
                return names;
        inDatabase.query(inSql, inValues, inRow);
        std::set<std::string> names = inTake();
        if (mEntries.size() >= kCapacity)
            mEntries.pop_front();
        mEntries.emplace_back(std::move(key), names);
        return names;
    }

private:
    static std::string Version(Database& inDatabase)
    {
        // Asked at every choice: kept prepared.
        std::string version;
        inDatabase.queryPrepared("SELECT (SELECT data_version FROM pragma_data_version()) || '/' || total_changes()",
                                 {}, [&version](const SqlRow& inRow) { version = inRow.Text(0); });
        return version;
    }
    std::string mVersion;
    std::deque<std::pair<std::string, std::set<std::string>>> mEntries;
};

void PresetBrowserController::UpdateSmartFilledMatchingNames()
{
    CTiming timing("Time to UpdateSmartFilledMatchingNames", kLogInfo, "timing");
    Database* database = GetFilterDatabase();
    if (database == nullptr)
        return;
    const bool any = mCharacteristicsFilter.mMatchNames || mVariationsFilter.mMatchNames || mTypesFilter.mMatchNames ||
                     mPacksFilter.mMatchNames || mDesignersFilter.mMatchNames || mArtistsFilter.mMatchNames;
    if (!any)
        return;
    const std::string& search = mModel->GetQuerySettings().mSearchText;
    ResultConditions c;
    BuildResultConditions(search, c, false);
    const std::string joins = PresetBrowserModel::ResultJoins() + std::to_string(mInstrumentId) + c.mJoins;
    const std::string extra = PresetBrowserModel::BuildSearchRankColumn(search);
    const SqlValues searchValues = PresetBrowserModel::SearchPatternValues(search);

    // One category's names: its entries query under the base clause and the
    // other categories' conditions (or the given full condition text).
    if (!mMatchingNamesCache)
        mMatchingNamesCache = std::make_shared<MatchingNamesCache>();
    MatchingNamesCache& cache = *mMatchingNamesCache;
    const auto names = [&](SmartFilledController& inFilter, const char* inAlias,
                           const std::vector<const std::string*>& inConditions, const std::string* inWhole,
                           const SqlValues& inWholeValues) {
        std::string conditions;
        SqlValues values = searchValues;
        if (inWhole != nullptr)
        {
            conditions = *inWhole;
            values.insert(values.end(), inWholeValues.begin(), inWholeValues.end());
        }
        else
        {
            std::ostringstream stream;
            stream << c.mBase;
            for (const std::string* condition : inConditions)
                PresetBrowserModel::AppendSqlCondition(stream, *condition);
            conditions = stream.str();
            values.insert(values.end(), c.mBaseValues.begin(), c.mBaseValues.end());
        }
        if (!inFilter.GetCategory().conditionColumn.empty())
            values.emplace_back(inFilter.GetCategory().conditionValue);
        std::set<std::string> found;
        return cache.Read(
            *database, inFilter.BuildEntriesQuery(joins, conditions, inAlias, extra, c.mWith), values,
            [&found](int inCount, char** inValues, char**) {
                if (inCount >= 1 && inValues[0] != nullptr)
                    found.insert(inValues[0]);
            },
            [&found] { return std::move(found); });
    };
    // Each category leaves out its own condition and keeps every other one.
    struct Category
    {
        SmartFilledController& mFilter;
        // The controller whose mInUse and mMatchNames decide (the subtypes follow the types).
        const SmartFilledController& mGate;
        const char* mAlias;
        const char* mLog;
        std::vector<const std::string*> mConditions;
        // The category's own condition, and its name in a result row (none:
        // the results do not carry it).
        const std::string* mOwn = nullptr;
        const std::string PresetDataId::*mResultName = nullptr;
        // Its table is joined with LEFT JOIN: a row without one has no name.
        bool mOptional = false;
    };
    const std::vector<const std::string*> typesOthers = {
        &c.mBanks, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mDesigners, &c.mArtists, &c.mSearch};
    const Category categories[] = {
        {mCharacteristicsFilter, mCharacteristicsFilter, "c", "Update Characteristics.", {}},
        {mVariationsFilter,
         mVariationsFilter,
         "v",
         "Update Variations.",
         {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mDesigners, &c.mArtists, &c.mSearch}},
        {mSubtypesFilter, mTypesFilter, "st", "Update Types & Subtypes.", typesOthers, &c.mTypes,
         &PresetDataId::mSubtype, true},
        {mTypesFilter, mTypesFilter, "t", nullptr, typesOthers, &c.mTypes, &PresetDataId::mType},
        {mPacksFilter,
         mPacksFilter,
         "p",
         "Update Packs.",
         {&c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mDesigners, &c.mArtists, &c.mSearch},
         &c.mBanks,
         &PresetDataId::mPack},
        {mDesignersFilter,
         mDesignersFilter,
         "sd",
         "Update Designers.",
         {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mArtists, &c.mSearch},
         &c.mDesigners,
         &PresetDataId::mSoundDesigner},
        {mArtistsFilter,
         mArtistsFilter,
         "a",
         "Update Artists.",
         {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mDesigners, &c.mSearch},
         &c.mArtists,
         &PresetDataId::mArtist,
         true},
    };

    // The results were read just now under these very conditions: a category
    // whose own filter selects nothing keeps all of them, so its names are
    // the results' (the characteristics' AND of several selected ones is a
    // grouping the categories' queries do not make).
    std::ostringstream whole;
    whole << c.mBase;
    for (const std::string* piece : {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations,
                                     &c.mArtists, &c.mDesigners, &c.mSearch})
        PresetBrowserModel::AppendSqlCondition(whole, *piece);
    const bool resultsCover = c.mCharacteristics.empty() && whole.str() == mResultConditions &&
                              std::equal(c.mBaseValues.begin(), c.mBaseValues.end(), mResultConditionValues.begin(),
                                         mResultConditionValues.end(), SameValue);
    const auto fromResults = [&](const Category& inCategory) {
        return resultsCover && inCategory.mResultName != nullptr && inCategory.mOwn->empty() &&
               inCategory.mFilter.GetCategory().conditionColumn.empty() && !inCategory.mFilter.mUseDisplayName;
    };
    const auto resultNames = [&](const Category& inCategory) {
        std::set<std::string> found;
        for (const ResultEntry& entry : mModel->GetResults())
            if (const std::string& name = entry.mId.*inCategory.mResultName; !inCategory.mOptional || !name.empty())
                found.insert(name);
        return found;
    };
    const auto due = [](const Category& inCategory) {
        return inCategory.mGate.mInUse && inCategory.mGate.mMatchNames && inCategory.mFilter.mInUse;
    };

    // The types and their subtypes share their conditions: one query reads both.
    const Category& subtypes = categories[2];
    const Category& types = categories[3];
    std::optional<std::pair<std::set<std::string>, std::set<std::string>>> typeNames;
    if (due(subtypes) && due(types) && !fromResults(subtypes) && !fromResults(types) &&
        subtypes.mFilter.GetCategory().conditionColumn.empty() && types.mFilter.GetCategory().conditionColumn.empty())
    {
        std::ostringstream query;
        query << c.mWith << "SELECT DISTINCT t." << (types.mFilter.mUseDisplayName ? "display_name" : "name") << ", st."
              << (subtypes.mFilter.mUseDisplayName ? "display_name" : "name") << " " << extra << " FROM Preset_Id pi "
              << joins << c.mBase;
        for (const std::string* condition : typesOthers)
            PresetBrowserModel::AppendSqlCondition(query, *condition);
        SqlValues values = searchValues;
        values.insert(values.end(), c.mBaseValues.begin(), c.mBaseValues.end());
        // Both lists in one set, each name behind a mark of its column.
        std::set<std::string> both;
        const std::set<std::string> read = cache.Read(
            *database, query.str(), values,
            [&both](int inCount, char** inValues, char**) {
                if (inCount >= 1 && inValues[0] != nullptr)
                    both.insert(std::string("t") + inValues[0]);
                if (inCount >= 2 && inValues[1] != nullptr)
                    both.insert(std::string("s") + inValues[1]);
            },
            [&both] { return std::move(both); });
        auto& [typeSet, subtypeSet] = typeNames.emplace();
        for (const std::string& name : read)
            (name.front() == 't' ? typeSet : subtypeSet).insert(name.substr(1));
    }

    for (const Category& category : categories)
    {
        if (!due(category))
            continue;
        if (category.mLog != nullptr)
            CLog::Write("timing", kLogInfo, category.mLog);
        if (typeNames && (&category == &types || &category == &subtypes))
            category.mFilter.SetMatchingNames(&category == &types ? typeNames->first : typeNames->second);
        else if (fromResults(category))
            category.mFilter.SetMatchingNames(resultNames(category));
        else if (&category.mFilter == &mCharacteristicsFilter && resultsCover &&
                 category.mFilter.GetCategory().conditionColumn.empty())
            category.mFilter.SetMatchingNames(ResultCharacteristics(*database, mModel->GetResults()));
        else
        {
            // The characteristics list what the current results carry: the
            // last result query's conditions, their own included.
            const bool all = &category.mFilter == &mCharacteristicsFilter;
            category.mFilter.SetMatchingNames(names(category.mFilter, category.mAlias, category.mConditions,
                                                    all ? &mResultConditions : nullptr, mResultConditionValues));
        }
    }
    // A hardware controller's filter screen lists the same names.
    if (IOutputHWManager* hardware = GetHardwareDisplay())
        hardware->RefreshFilters();
}

void PresetBrowserController::ApplyFilterVisibility()
{
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&mCharacteristicsFilter),
          static_cast<SmartFilledController*>(&mTypesFilter), static_cast<SmartFilledController*>(&mSubtypesFilter),
          static_cast<SmartFilledController*>(&mVariationsFilter),
          static_cast<SmartFilledController*>(&mDesignersFilter), static_cast<SmartFilledController*>(&mPacksFilter),
          &mArtistsFilter, static_cast<SmartFilledController*>(&mBrowserBanksFilter)})
        filter->SetVisible(filter->IsVisible());
}

void PresetBrowserController::RefreshFilterLists()
{
    if (mModel != nullptr && mModel->GetQuerySettings().mBrowseScope == 0)
        UpdateSmartFilledControllers(true);
}

void PresetBrowserController::setBrowserComponent(PresetBrowser* inBrowser)
{
    if (inBrowser == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mBrowser = inBrowser;
    constexpr const char* kFunction = "Vorlake::JuceVorlakeLib::PresetBrowserController::setBrowserComponent";
    SmartFilledComponent* packsList = FindList(*inBrowser, "List Packs Filter");
    SmartFilledComponent* packsGrid = FindList(*inBrowser, "Grid Packs Filter");
    if (packsList == nullptr && packsGrid == nullptr)
        throw CException("SmartFilledComponent named \"List Packs Filter\" or \"Grid Packs Filter\" not found",
                         kFunction, __LINE__);
    SmartFilledComponent* typesList = FindList(*inBrowser, "List Types Filter");
    SmartFilledComponent* typesGrid = FindList(*inBrowser, "Grid Types Filter");
    if (typesList == nullptr && typesGrid == nullptr)
        throw CException("SmartFilledComponent named \"List Types Filter\" or \"Grid Types Filter\" not found",
                         kFunction, __LINE__);
    Link(packsList, mPacksFilter, true);
    Link(packsGrid, mPacksFilter, true);
    Link(typesList, mTypesFilter, true);
    Link(typesGrid, mTypesFilter, true);
    Link(FindList(*inBrowser, "List Subtypes Filter"), mSubtypesFilter, true);
    Link(FindList(*inBrowser, "List Designers Filter"), mDesignersFilter, true);
    Link(FindList(*inBrowser, "Grid Designers Filter"), mDesignersFilter, true);
    Link(FindList(*inBrowser, "List Artists Filter"), mArtistsFilter, true);
    // One list per characteristic type: each shows the names of its type only,
    // and the controller fills it itself.
    for (const char* type : {"Styles", "Genres", "Characteristics"})
        for (const char* kind : {"List", "Grid"})
            if (SmartFilledComponent* list =
                    FindList(*inBrowser, (std::string(kind) + " Characteristics " + type + " Filter").c_str()))
            {
                list->AttachController(&mCharacteristicsFilter);
                mCharacteristicsFilter.AddTypeWidget(type, &list->GetEntryList());
            }
    Link(FindList(*inBrowser, "Browser Sound Banks Filter"), mBrowserBanksFilter, true);
    // The home page's lists are their filter's main list: the bank list shows
    // no bank while "Factory" is the only one.
    for (const auto& [name, filter] :
         {std::pair<const char*, SmartFilledController*>{"Home Instruments Filter", &mVariationsFilter},
          {"Home Types Filter", &mTypesFilter},
          {"Home Designers Filter", &mDesignersFilter},
          {"Home Banks Filter", &mPacksFilter}})
        if (SmartFilledComponent* list = FindList(*inBrowser, name))
        {
            list->SetShowSelectedOnly(true);
            list->AttachController(filter);
            filter->SetMainWidget(&list->GetEntryList());
        }
    // Linked once the lists the view cannot do without were found: a view
    // that fails to build leaves no chip row of its own behind in the model.
    mActiveFilters.SetController(this);
    // The chip row over the list shows the filters in force: without it a
    // filtered list only looks shorter.
    if (auto* chips = dynamic_cast<ActiveFiltersComponent*>(inBrowser->FindChild("Active Filters", true)))
        chips->SetModel(&mActiveFilters);
    // The hardware's tree presses the buttons of this view from now on.
    BuildBrowseTree();
    mActiveFilters.Update();
    // A list linked after the last update shows only its selected entries
    // until the next one: it takes the filters' visibility now (a page built
    // when first shown links its lists long after the start-up update).
    ApplyFilterVisibility();
}

bool PresetBrowserController::HasActiveFiltersBesidesTypes()
{
    std::size_t selected = 0;
    for (const SmartFilledController* filter : {static_cast<const SmartFilledController*>(&mArtistsFilter),
                                                static_cast<const SmartFilledController*>(&mDesignersFilter),
                                                static_cast<const SmartFilledController*>(&mVariationsFilter),
                                                static_cast<const SmartFilledController*>(&mCharacteristicsFilter),
                                                static_cast<const SmartFilledController*>(&mPacksFilter),
                                                static_cast<const SmartFilledController*>(&mSubtypesFilter)})
        selected += filter->GetSelectedNames().size();
    return selected != 0 || (mModel != nullptr && !mModel->GetQuerySettings().mSearchText.empty());
}

bool PresetBrowserController::HasActiveFilters()
{
    return mTypesFilter.GetSelectedNames().size() >= 2 || HasActiveFiltersBesidesTypes();
}

} // namespace Vorlake::JuceVorlakeLib
