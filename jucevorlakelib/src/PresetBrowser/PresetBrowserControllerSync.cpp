// The filters and the browser view in step: the view's filter lists linked to
// their controllers, and for every filter the entries that still have presets
// under all the other filters (its matching names).
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
SmartFilledComponent* FindList(PresetBrowser& inBrowser, const char* inName)
{
    return dynamic_cast<SmartFilledComponent*>(inBrowser.FindChild(inName, true));
}

void Link(SmartFilledComponent* inList, SmartFilledController& ioController, bool inShowSelectedOnly)
{
    if (inList == nullptr)
        return;
    if (inShowSelectedOnly)
        inList->SetShowSelectedOnly(true);
    inList->SetController(&ioController);
    ioController.AddView(inList);
}
} // namespace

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
        database->query(inFilter.BuildEntriesQuery(joins, conditions, inAlias, extra, c.mWith), values,
                        [&found](int inCount, char** inValues, char**) {
                            if (inCount >= 1 && inValues[0] != nullptr)
                                found.insert(inValues[0]);
                        });
        return found;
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
        {mSubtypesFilter, mTypesFilter, "st", "Update Types & Subtypes.", typesOthers},
        {mTypesFilter, mTypesFilter, "t", nullptr, typesOthers},
        {mPacksFilter,
         mPacksFilter,
         "p",
         "Update Packs.",
         {&c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mDesigners, &c.mArtists, &c.mSearch}},
        {mDesignersFilter,
         mDesignersFilter,
         "sd",
         "Update Designers.",
         {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mArtists, &c.mSearch}},
        {mArtistsFilter,
         mArtistsFilter,
         "a",
         "Update Artists.",
         {&c.mBanks, &c.mTypes, &c.mCharacteristics, &c.mInstruments, &c.mVariations, &c.mDesigners, &c.mSearch}},
    };
    for (const Category& category : categories)
    {
        if (!category.mGate.mInUse || !category.mGate.mMatchNames || !category.mFilter.mInUse)
            continue;
        if (category.mLog != nullptr)
            CLog::Write("timing", kLogInfo, category.mLog);
        // The characteristics list what the current results carry: the last
        // result query's conditions, their own included.
        const bool whole = &category.mFilter == &mCharacteristicsFilter;
        category.mFilter.SetMatchingNames(names(category.mFilter, category.mAlias, category.mConditions,
                                                whole ? &mResultConditions : nullptr, mResultConditionValues));
    }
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
    for (const char* type : {"Styles", "Genres", "Characteristics"})
        for (const char* kind : {"List", "Grid"})
            Link(FindList(*inBrowser, (std::string(kind) + " Characteristics " + type + " Filter").c_str()),
                 mCharacteristicsFilter, false);
    Link(FindList(*inBrowser, "Browser Sound Banks Filter"), mBrowserBanksFilter, true);
    Link(FindList(*inBrowser, "Home Instruments Filter"), mVariationsFilter, true);
    Link(FindList(*inBrowser, "Home Types Filter"), mTypesFilter, true);
    Link(FindList(*inBrowser, "Home Designers Filter"), mDesignersFilter, true);
    Link(FindList(*inBrowser, "Home Banks Filter"), mPacksFilter, true);
    mActiveFilters.SetController(this);
    mActiveFilters.Update();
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
