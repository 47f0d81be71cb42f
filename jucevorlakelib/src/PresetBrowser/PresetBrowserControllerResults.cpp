// The browser's result list: the query of the current filters, search text,
// browse scope and sort order, its optional random order, and the reset of
// every filter.
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

// Appends the values of one piece of a statement after those of the pieces before it.
void AppendValues(SqlValues& ioValues, const SqlValues& inMore)
{
    ioValues.insert(ioValues.end(), inMore.begin(), inMore.end());
}
} // namespace

// Rebuilds the visible rows, with inRefilter first running the query again from the settings the
// model already holds. Without inRefilter the browser redraws from the results as they stand.
void PresetBrowserController::RefreshPresetList(bool inRefilter, bool inReselect)
{
    // A call that arrives while a refresh is running is dropped, not queued, so its inRefilter and
    // inReselect have no effect.
    if (mRefreshing)
        return;
    mRefreshing = true;
    // Counted before the rows are rebuilt, because the selection as it was beforehand decides
    // whether OnResultSelectionChanged is called at the end.
    const bool multiple = mBrowser != nullptr && mBrowser->GetSelectedRowCount() > 1;
    if (inRefilter && mModel != nullptr)
    {
        // A copy, since filterPresetList writes its arguments back into the model's own settings
        // object; a reference here would make source and target the same strings and fields.
        const ResultQuerySettings settings = mModel->GetQuerySettings();
        filterPresetList(settings.mSearchText, settings.mBrowseScope, settings.mFavoritesFirst, settings.mFeaturedOrder,
                         settings.mSortColumn, settings.mSortDescending, settings.mSecondarySortColumn,
                         settings.mSecondarySortDescending);
    }
    if (mBrowser != nullptr)
    {
        mBrowser->RebuildResultRows();
        if (inReselect)
            mBrowser->SelectCurrentPresetRow();
        if (multiple)
            mBrowser->OnResultSelectionChanged();
    }
    mRefreshing = false;
}

// Builds the statement and its bound values from the model's settings and the filters, without
// running it. Without a model the result is empty. A full query also stores its conditions in
// mResultConditions, so calling this is not free of side effects.
BoundSql PresetBrowserController::BuildFilterQuery()
{
    BoundSql query;
    if (mModel == nullptr)
        return query;
    const ResultQuerySettings& settings = mModel->GetQuerySettings();
    ResultConditions c;
    BuildResultConditions(settings.mSearchText, c, false);
    std::ostringstream conditions;
    conditions << c.mBase;
    for (const std::string* piece : {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations,
                                     &c.mArtists, &c.mDesigners, &c.mSearch})
        PresetBrowserModel::AppendSqlCondition(conditions, *piece);
    const bool single = settings.mFirstMatchOnly;
    const std::size_t characteristics = mCharacteristicsFilter.GetSelectedNames().size();
    // GROUP BY has to follow the last condition and precede the sort order, hence its place after
    // the loop. With two names selected the text ends in HAVING COUNT(pi.key_id) = 2, so a preset
    // that joins to only one row is dropped.
    if (mCharacteristicsFilter.mInUse && characteristics > 0 && !single)
        // A preset must carry every selected characteristic.
        conditions << " GROUP BY pi.key_id HAVING COUNT(pi.key_id) = " << characteristics << " ";
    const std::string order = PresetBrowserModel::BuildResultOrder(settings);
    const std::string whereText = conditions.str();
    // The instrument id is written directly behind ResultJoins(), so that text must end where a
    // number can follow. LIMIT 1 comes after the order, which makes the single row the first one
    // in the chosen sorting.
    query.mSql = c.mWith + PresetBrowserModel::BuildResultSelect(settings.mSearchText) +
                 PresetBrowserModel::ResultJoins() + std::to_string(mInstrumentId) + c.mJoins + whereText + order +
                 (single ? " LIMIT 1 " : "");
    // The '?' in the order they stand: the search rank column's, then the conditions'.
    query.mValues = PresetBrowserModel::SearchPatternValues(settings.mSearchText);
    AppendValues(query.mValues, c.mBaseValues);
    if (!single)
    {
        // A first-match query leaves the stored conditions alone, so they go on describing the
        // last full list. Text and values are stored together because the '?' in the one are
        // filled from the other; the search rank values belong to the select part and are left
        // out.
        mResultConditions = whereText;
        mResultConditionValues = c.mBaseValues;
    }
    return query;
}

// Stores the arguments in the model's settings before anything else, because BuildFilterQuery
// takes no arguments and reads them from there. The later refreshes repeat these same settings.
void PresetBrowserController::filterPresetList(const std::string& inSearchText, int inScope, bool inFavoritesFirst,
                                               bool inFeaturedOrder, int inSortColumn, bool inSortDescending,
                                               int inSecondarySortColumn, bool inSecondarySortDescending)
{
    if (mModel == nullptr)
        return;
    ResultQuerySettings& settings = mModel->GetQuerySettings();
    settings.mSearchText = inSearchText;
    settings.mBrowseScope = inScope;
    settings.mFavoritesFirst = inFavoritesFirst;
    settings.mFeaturedOrder = inFeaturedOrder;
    settings.mSortColumn = inSortColumn;
    settings.mSortDescending = inSortDescending;
    settings.mSecondarySortColumn = inSecondarySortColumn;
    settings.mSecondarySortDescending = inSecondarySortDescending;
    const bool single = settings.mFirstMatchOnly;
    CTiming timing("Time to filterPresetList", kLogInfo, "timing");
    const BoundSql query = BuildFilterQuery();
    CLog::Write(kCategory, kLogDebug, "[Filter Query] ", query.mSql);
    // Cleared before the database is checked, so an unusable one gives an empty list and not the
    // previous results.
    mModel->ClearResults();
    if (mModel->IsUsable())
        mModel->ReadResults(query);
    if (mRandomOrder)
    {
        std::vector<ResultEntry>& results = mModel->GetResults();
        auto rest = results.begin();
        // The search stops at the first entry that is not a favourite, so this counts on the
        // favourites standing together at the front. For A and B liked, C and D not, rest points
        // at C: A and B may swap, and so may C and D. With no favourite in front the first shuffle
        // has an empty range; in other scopes rest stays at the beginning and the whole list is
        // mixed.
        if (inScope == 1)
        {
            // The liked presets ahead stay ahead: they are shuffled among themselves.
            rest = std::find_if(results.begin(), results.end(),
                                [](const ResultEntry& inEntry) { return !inEntry.mId.mFavorite; });
            std::shuffle(results.begin(), rest, mModel->GetRandomEngine());
        }
        std::shuffle(rest, results.end(), mModel->GetRandomEngine());
    }
    if (!single)
        UpdateSmartFilledMatchingNames();
}

// Only with inAlsoBankList does this function clear the bank selection and ask for a new list
// itself.
void PresetBrowserController::ResetFilters(bool inAlsoBankList)
{
    const bool multiple = mBrowser != nullptr && mBrowser->GetSelectedRowCount() > 1;
    ClearAllFilters();
    if (inAlsoBankList)
        mBrowserBanksFilter.ClearSelection(false);
    if (mBrowser != nullptr)
        mBrowser->SetSearchClearState(false);
    if (inAlsoBankList)
        RefreshPresetList(true, true);
    if (mBrowser != nullptr)
    {
        // Done after the refresh, since the current row must be looked up in the new list. Without
        // a model the row passed is -1.
        mBrowser->SetSelectedRow(mModel != nullptr ? mModel->GetCurrentRow() : -1, true);
        if (multiple)
            mBrowser->OnResultSelectionChanged();
    }
}

// Copies the ids in the order of the result list, including a random order if one was applied. The
// copies stay valid when the next query clears the results.
std::vector<PresetDataId> PresetBrowserController::GetCurrentResultIds() const
{
    std::vector<PresetDataId> ids;
    if (mModel == nullptr)
        return ids;
    ids.reserve(mModel->GetResults().size());
    for (const ResultEntry& entry : mModel->GetResults())
        ids.push_back(entry.mId);
    return ids;
}

} // namespace Vorlake::JuceVorlakeLib
