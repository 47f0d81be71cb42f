// The base filter controller: entries, selection, matching names, navigation
// and the category's SQL. The list views it drives are reached only through
// IFilterEntryList.
#include "PresetBrowser/SmartFilledController.h"

#include "DeclarativeUI/SmartComponent.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/ActiveFiltersModel.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/IPresetBrowserBanks.h"
#include "PresetBrowser/JoinEscapedSqlStrings.h"
#include "PresetBrowser/SmartFilledComponent.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The extra condition fields are left at their defaults, so a category built here has an empty
// conditionColumn and its queries carry no bound value.
FilterCategory MakeCategory(const char* inTable, const char* inColumn, const char* inDisplayName, const char* inKey,
                            bool inSorted, bool inMultiSelect)
{
    FilterCategory category;
    category.table = inTable;
    category.column = inColumn;
    category.displayName = inDisplayName;
    category.key = inKey;
    category.sorted = inSorted;
    category.multiSelect = inMultiSelect;
    return category;
}

const std::map<std::string, FilterCategory>& CategoryTable()
{
    // Built once on the first call and kept until the program ends, so references into it stay
    // valid. "Packs" and "BrowserBanks" hold equal records, because two controllers list the same
    // banks. "Characteristics" has an empty column, for which the base condition would read "=5"
    // for key 5; its controller overrides BuildCondition.
    static const std::map<std::string, FilterCategory> table = {
        {"Packs", MakeCategory("Packs", "pack", "Banks", "p", false, false)},
        {"Types", MakeCategory("Types_V2", "type_v2", "Types", "t", true, false)},
        {"Subtypes", MakeCategory("Subtypes_V2", "subtype_v2", "Subtypes", "st", true, false)},
        {"Variations", MakeCategory("Variations", "instrument_variation_key_id", "Instruments", "v", true, false)},
        {"Artists", MakeCategory("Artists", "artist", "Artists", "a", true, false)},
        {"Characteristics", MakeCategory("Characteristics", "", "Styles", "c", true, true)},
        {"Designers", MakeCategory("Sound_Designers", "sound_designer", "Sound Designers", "sd", false, false)},
        {"BrowserBanks", MakeCategory("Packs", "pack", "Banks", "p", false, false)},
    };
    return table;
}

// Upper-cases a character the way the classic locale does.
char ClassicUpper(char inChar)
{
    // The classic locale keeps the sort order independent of the user's regional settings.
    static const std::locale classic = std::locale::classic();
    return std::toupper(inChar, classic);
}

// Compares byte by byte after upper-casing; when one name is the beginning of the other, the
// shorter comes first, so "Pad" sorts before "pads". Names that differ only in case count as
// equal.
bool LessCaseInsensitive(const std::string& inA, const std::string& inB)
{
    const std::size_t count = std::min(inA.size(), inB.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        // As unsigned values, bytes above 127 sort after the ASCII letters. A plain char may be
        // signed, which would put them first.
        const auto a = static_cast<unsigned char>(ClassicUpper(inA[i]));
        const auto b = static_cast<unsigned char>(ClassicUpper(inB[i]));
        if (a != b)
            return a < b;
    }
    return inA.size() < inB.size();
}

// Reads a NULL column as an empty string, since a std::string must not be built from a null
// pointer.
std::string Column(char** inValues, int inIndex)
{
    return inValues[inIndex] != nullptr ? inValues[inIndex] : "";
}
} // namespace

// The record lives in the static table, so a caller may keep the reference.
const FilterCategory& GetFilterCategoryRecord(const std::string& inFilter)
{
    return CategoryTable().at(inFilter);
}

const std::vector<std::string>& GetFilterCategoryNames()
{
    // Each name must be a key of CategoryTable, or GetFilterCategoryRecord throws for it. The
    // order has to be written out here, since the map iterates alphabetically and would put
    // "Artists" first.
    static const std::vector<std::string> names = {"Packs",   "Types",           "Subtypes",  "Variations",
                                                   "Artists", "Characteristics", "Designers", "BrowserBanks"};
    return names;
}

// -- Set-up ---------------------------------------------------------------------------------------

Database* SmartFilledController::GetDatabase() const
{
    return mOwner != nullptr ? mOwner->GetFilterDatabase() : nullptr;
}

void SmartFilledController::Init(const FilterCategory& inCategory, IFilterOwner* inOwner)
{
    // GetCategory hands out a reference to mCategory itself, so a controller can be initialised
    // again with its own record; the copy is then skipped.
    if (&inCategory != &mCategory)
        mCategory = inCategory;
    // The owner has to be set before GetDatabase is called below, as the database is reached
    // through it.
    mOwner = inOwner;
    // The bank menu's operations are the owner's when it offers them.
    if (auto* banks = dynamic_cast<IPresetBrowserBanks*>(inOwner))
        mPresetBrowserController = banks;
    Database* database = GetDatabase();
    if (database == nullptr)
        return;
    // Descriptions are looked up by the category's display name, not by its table name. Rows with
    // a NULL name or text are skipped, and emplace keeps the first description when a name occurs
    // twice.
    database->query("SELECT name, description FROM Descriptions WHERE table_display_name=?;", {mCategory.displayName},
                    [this](int inCount, char** inValues, char**) {
                        if (inCount >= 2 && inValues[0] != nullptr && inValues[1] != nullptr)
                            mDescriptions.emplace(inValues[0], inValues[1]);
                    });
}

// Drops the pointers without deleting the lists. Entries, selection and the views registered
// through AddView stay as they are.
void SmartFilledController::ClearWidgets()
{
    mWidgets.clear();
    mMainWidget = nullptr;
}

void SmartFilledController::AddWidget(IFilterEntryList* inList)
{
    if (inList == nullptr || std::find(mWidgets.begin(), mWidgets.end(), inList) != mWidgets.end())
        return;
    mWidgets.push_back(inList);
    // A list is filled as soon as it is attached, so it need not wait for the next refresh to show
    // the entries.
    inList->Fill(mEntries);
}

void SmartFilledController::SetMainWidget(IFilterEntryList* inList)
{
    mMainWidget = inList;
    if (inList != nullptr)
        inList->Fill(mEntries);
}

// The controller holds raw pointers, so a list has to be removed before it is destroyed; otherwise
// the next refresh would call into a dead object.
void SmartFilledController::RemoveWidget(IFilterEntryList* inList)
{
    std::erase(mWidgets, inList);
    if (mMainWidget == inList)
        mMainWidget = nullptr;
}

// Returns a snapshot with the attached lists first and the main list last. Attaching or removing a
// list during a loop over the result does not disturb that loop.
std::vector<IFilterEntryList*> SmartFilledController::AllLists() const
{
    std::vector<IFilterEntryList*> lists;
    for (IFilterEntryList* list : mWidgets)
        if (list != nullptr)
            lists.push_back(list);
    if (mMainWidget != nullptr)
        lists.push_back(mMainWidget);
    return lists;
}

// -- Entries --------------------------------------------------------------------------------------

std::string SmartFilledController::BuildEntriesQuery(const std::string& inJoins, const std::string& inConditions,
                                                     const std::string& inAlias, const std::string& inExtraColumns,
                                                     const std::string& inPrefix)
{
    // With alias "t", the "name" column and no prefix or extra columns, the text starts with
    // "SELECT DISTINCT t.name" and goes on with "FROM Preset_Id pi", followed by the joins. The
    // joins must introduce the alias, since Preset_Id itself is called "pi".
    std::string query = inPrefix + "SELECT DISTINCT " + inAlias + "." + NameColumn() + " " + inExtraColumns +
                        " FROM Preset_Id pi " + inJoins + inConditions;
    if (!mCategory.conditionColumn.empty())
    {
        // A non-empty inConditions has to bring its own WHERE, because the extra condition is then
        // appended with AND.
        const char* op = mCategory.conditionOperator == 0 ? " = " : mCategory.conditionOperator == 1 ? " != " : "";
        // The value is bound when the query runs (RefreshEntries), never
        // written into the text: a value with a quote would end the literal
        // and run the rest as SQL against the user's preset database.
        query += (inConditions.empty() ? " WHERE " : " AND ") + inAlias + "." + mCategory.conditionColumn + op + "?";
    }
    return query;
}

// Without a database the rows stay empty, so the list is cleared and pruning drops every selected
// name except a listed "All".
void SmartFilledController::RefreshEntries(const std::string& inQuery, bool inPrune)
{
    std::vector<std::string> rows;
    if (Database* database = GetDatabase())
    {
        SqlValues values;
        // This test has to match the one in BuildEntriesQuery: one value is bound exactly when
        // that method wrote a '?' into the text.
        if (!mCategory.conditionColumn.empty())
            values.emplace_back(mCategory.conditionValue);
        database->query(inQuery, values, [&rows](int inCount, char** inValues, char**) {
            if (inCount >= 1 && inValues[0] != nullptr)
                rows.emplace_back(inValues[0]);
        });
    }
    FillEntries(rows, inPrune);
}

// Takes the source's raw rows, not its entries, so the "All" entry and the sort order follow this
// controller's own settings.
void SmartFilledController::RefreshEntriesFrom(const SmartFilledController& inSource, bool inPrune)
{
    FillEntries(std::vector<std::string>(inSource.mRows), inPrune);
}

void SmartFilledController::FillEntries(const std::vector<std::string>& inRows, bool inPrune)
{
    // The rows are kept in query order and without "All", which is the form RefreshEntriesFrom
    // needs.
    mRows = inRows;
    mEntries.clear();
    if (AllInFlatList())
        mEntries.emplace_back(kAllEntry);
    mEntries.insert(mEntries.end(), inRows.begin(), inRows.end());
    SortEntries(mEntries);
    // Every listed entry counts as matching until SetMatchingNames narrows the set. This call also
    // refreshes the lists.
    SetMatchingFromEntries(mEntries);
    if (inPrune)
        std::erase_if(mSelected, [this](const std::string& inName) {
            return std::find(mEntries.begin(), mEntries.end(), inName) == mEntries.end();
        });
}

// Sorts from inFrom to the end and leaves the names before it in place. The stable sort keeps
// names that differ only in case in their incoming order. An inFrom at or past the end changes
// nothing, which covers the empty list.
void SmartFilledController::SortCaseInsensitive(std::vector<std::string>& ioNames, std::size_t inFrom)
{
    if (inFrom < ioNames.size())
        std::stable_sort(ioNames.begin() + static_cast<std::ptrdiff_t>(inFrom), ioNames.end(), LessCaseInsensitive);
}

void SmartFilledController::SortEntries(std::vector<std::string>& ioNames)
{
    if (!mCategory.sorted)
        return;
    // A leading "All" is left out of the sort; otherwise "Acoustic" would move in front of it.
    const std::size_t from = !ioNames.empty() && ioNames.front() == kAllEntry && AllInFlatList() ? 1 : 0;
    SortCaseInsensitive(ioNames, from);
}

std::string SmartFilledController::GetEntryImagePath(const std::string& inName)
{
    // The attached lists are asked in order and the first non-empty path wins. The main list is
    // not asked.
    for (IFilterEntryList* list : mWidgets)
        if (list != nullptr)
            if (std::string path = list->GetElementImagePath(inName, false, true); !path.empty())
                return path;
    return {};
}

void SmartFilledController::SetMatchingFromEntries(const std::vector<std::string>& inNames)
{
    SetMatchingNames(std::set<std::string>(inNames.begin(), inNames.end()));
}

void SmartFilledController::SetMatchingNames(const std::set<std::string>& inNames)
{
    mMatchingNames = inNames;
    // "All" is no database entry, so a set of names taken from matching presets would lack it and
    // it would appear disabled.
    if (AllInFlatList())
        mMatchingNames.insert(kAllEntry);
    RefreshWidgets();
}

void SmartFilledController::RefreshWidgets()
{
    // The lists get all entries, not just the matching ones: an entry without presets under the
    // other filters stays listed, and IsEntryEnabled reports it as disabled.
    for (IFilterEntryList* list : AllLists())
        list->Fill(mEntries);
    RefreshViews();
}

// -- Selection ------------------------------------------------------------------------------------

void SmartFilledController::ToggleSelectedName(const std::string& inName, bool inAdditive, bool inNotify)
{
    if (!mSelected.contains(inName))
    {
        // In a single-select category a new name replaces the selection, unless the caller asks
        // for an additive toggle. The hook runs after the clearing and before the insertion, so an
        // override finds this selection empty.
        if (!mCategory.multiSelect && !inAdditive)
        {
            mSelected.clear();
            OnExclusiveSelection();
        }
        mSelected.insert(inName);
    }
    else
    {
        mSelected.erase(inName);
    }
    RefreshWidgets();
    if (inNotify)
        NotifyFilterChanged();
    // The chips are updated even when inNotify is false, since the selection has changed in either
    // case.
    if (mOwner != nullptr)
        if (ActiveFiltersModel* chips = mOwner->GetActiveFiltersModel())
            chips->Update();
}

void SmartFilledController::SetSelectedNames(const std::vector<std::string>& inNames, bool inNotify)
{
    // Clearing an already empty selection ends here, without a refresh or a notification, so the
    // results are not filtered again for nothing.
    if (inNames.empty() && mSelected.empty())
        return;
    mSelected = std::set<std::string>(inNames.begin(), inNames.end());
    // "All" stands for no restriction, so choosing it leaves the selection empty, whatever other
    // names came with it.
    if (mHasAllEntry && mSelected.contains(kAllEntry))
        mSelected.clear();
    RefreshWidgets();
    if (inNotify)
        NotifyFilterChanged();
}

void SmartFilledController::NotifyFilterChanged()
{
    if (mOwner != nullptr)
        mOwner->OnFilterChanged();
}

void SmartFilledController::SetAllEntry(bool inHasAll, bool inOnlyInGroups)
{
    if (inHasAll == mHasAllEntry)
        return;
    if (!inHasAll || inOnlyInGroups)
    {
        // "All" is inserted at the front, so the first entry is the one place to look for it.
        if (!mEntries.empty() && mEntries.front() == kAllEntry)
            mEntries.erase(mEntries.begin());
        mMatchingNames.erase(kAllEntry);
    }
    else
    {
        mEntries.insert(mEntries.begin(), kAllEntry);
        mMatchingNames.insert(kAllEntry);
    }
    // Both flags are set before the refresh, because AllInFlatList reads them and an override of
    // RefreshWidgets may depend on it.
    mHasAllEntry = inHasAll;
    mAllOnlyInGroups = inOnlyInGroups;
    RefreshWidgets();
}

// The order of the tests decides. An empty name is refused first unless allowed, even if selected.
// A selected name is enabled next, so it can still be switched off when the filter is hidden or
// the name no longer matches. A hidden filter then disables the rest, even with mAllEntriesEnabled
// on.
bool SmartFilledController::IsEntryEnabled(const std::string& inName, bool inEmptyAllowed)
{
    if (inName.empty() && !inEmptyAllowed)
        return false;
    if (mSelected.contains(inName))
        return true;
    if (!mVisible)
        return false;
    if (mAllEntriesEnabled)
        return true;
    return mMatchingNames.contains(inName);
}

// A hidden filter that still has a selection keeps its lists on screen, reduced to the selected
// entries, so the user sees what restricts the results. Without a selection the lists disappear.
void SmartFilledController::SetVisible(bool inVisible)
{
    mVisible = inVisible;
    const bool anySelected = !mSelected.empty();
    for (IFilterEntryList* list : AllLists())
    {
        // An inactive list keeps its present visibility and display mode.
        if (!list->IsListActive())
            continue;
        list->SetListVisible(inVisible || anySelected);
        list->SetShowSelectedOnly(!inVisible && anySelected);
    }
    // The views linked by name (the browser page's lists) show every entry
    // of a visible filter too; whether they are shown is the page's choice.
    std::erase_if(mViews, [](const auto& inEntry) { return inEntry.getComponent() == nullptr; });
    for (const auto& view : mViews)
        if (auto* list = dynamic_cast<SimpleFilledComponent*>(view.getComponent());
            list != nullptr && list->isEnabled())
            list->SetShowSelectedOnly(!inVisible && anySelected);
}

// -- Clicks and descriptions ----------------------------------------------------------------------

void SmartFilledController::OnEntryClicked(bool inCloseFilterPanels)
{
    if (mOwner == nullptr)
        return;
    // In a multi-select category, or with Ctrl held, the panels stay open for further picks and
    // the signal carries 1. A plain click in a single-select category ends the choice: the panels
    // close if asked, and the signal carries 0.
    if (mCategory.multiSelect || juce::ModifierKeys::currentModifiers.isCtrlDown())
    {
        mOwner->EmitBrowserSignal("ShowHideResultButton", 1);
        return;
    }
    if (inCloseFilterPanels)
        mOwner->CloseFilterPanels();
    mOwner->EmitBrowserSignal("ShowHideResultButton", 0);
}

void SmartFilledController::ShowEntryDescription(DeclarativeUI::SmartComponent* inElement, double inValue, bool inFlagA,
                                                 bool inFlagB)
{
    if (inElement == nullptr || mOwner == nullptr)
        return;
    // The description is placed at the element's centre in screen coordinates: x 100 and width 51
    // give 100 + 25 = 125.
    const juce::Rectangle<int> bounds = inElement->getScreenBounds();
    const std::string text = inElement->GetText();
    // The element shows a display name, while descriptions and images are looked up by the name
    // derived from it. A name without a description is still passed on, with an empty text.
    const std::string key = InstrumentCatalog::GetNameFromDisplayName(text);
    const auto found = mDescriptions.find(key);
    const std::string description = found != mDescriptions.end() ? found->second : std::string();
    mOwner->ShowFilterDescription(*this, bounds.getX() + bounds.getWidth() / 2, bounds.getY() + bounds.getHeight() / 2,
                                  key, text, description, GetEntryImagePath(key), inValue, inFlagA, inFlagB);
}

// -- Navigation -----------------------------------------------------------------------------------

void SmartFilledController::SetFocusedIndex(int inIndex, float inScrollFraction)
{
    const int previous = mFocusedIndex;
    mFocusedIndex = inIndex;
    for (IFilterEntryList* list : mWidgets)
        if (list != nullptr)
            list->HighlightElement(inIndex);
    // Only the first attached list scrolls; the others just highlight the entry.
    if (!mWidgets.empty() && mWidgets.front() != nullptr)
        mWidgets.front()->ScrollElementIntoView(inIndex, inScrollFraction);
    // The browser page's lists are this filter's views, not attached lists:
    // an attached list is shown and hidden with the filter's visibility,
    // where the page decides itself which panel is open. The hardware's place
    // is still theirs to show: each highlights it and scrolls to it, where
    // they show it (a view holds every entry).
    const std::vector<IFilterEntryList*> lists = AllLists();
    std::vector<IFilterEntryList*> views;
    // Both places are worked out now, under the same selection: an override of ViewIndexOf may
    // depend on what is selected, as the subtypes' does.
    const int previousInView = ViewIndexOf(previous);
    const int inView = ViewIndexOf(inIndex);
    std::erase_if(mViews, [](const auto& inEntry) { return inEntry.getComponent() == nullptr; });
    // The loop runs over a copy, so a view registered or removed during these calls cannot
    // invalidate it.
    for (const auto& view : std::vector(mViews))
        if (auto* list = dynamic_cast<SmartFilledComponent*>(view.getComponent()))
        {
            IFilterEntryList& entries = list->GetEntryList();
            // A list already attached was handled above, and two views sharing one entry list are
            // served once.
            if (std::find(lists.begin(), lists.end(), &entries) != lists.end() ||
                std::find(views.begin(), views.end(), &entries) != views.end())
                continue;
            entries.HighlightElement(inView);
            entries.ScrollElementIntoView(inView, inScrollFraction);
            views.push_back(&entries);
        }
    // A list colours the focused entry when it lays an element out: the
    // entry left and the entry reached take their colours again.
    if (previous == inIndex && previousInView == inView)
        return;
    // Reached only when the place has changed. A call with just a new scroll fraction scrolls the
    // lists but does not lay out their elements again.
    for (IFilterEntryList* list : lists)
    {
        list->UpdateElement(previous);
        list->UpdateElement(inIndex);
    }
    for (IFilterEntryList* list : views)
    {
        list->UpdateElement(previousInView);
        list->UpdateElement(inView);
    }
}

// Does nothing while no entry has the focus (index -1). The toggle is not additive, so a
// single-select category swaps its choice. OnFilterChanged is not sent from here, so a caller that
// wants new results has to call NotifyFilterChanged.
void SmartFilledController::ToggleFocusedEntry()
{
    if (mFocusedIndex < 0 || mFocusedIndex >= static_cast<int>(mEntries.size()))
        return;
    ToggleSelectedName(mEntries[static_cast<std::size_t>(mFocusedIndex)], false, false);
    for (IFilterEntryList* list : AllLists())
        list->UpdateElement(mFocusedIndex);
}

std::vector<int> SmartFilledController::GetEnabledIndices()
{
    std::vector<int> indices;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (IsEntryEnabled(mEntries[i], mEmptyNamesEnabled))
            indices.push_back(static_cast<int>(i));
    return indices;
}

std::vector<std::string> SmartFilledController::GetEnabledEntries()
{
    std::vector<std::string> names;
    // GetEnabledIndices is virtual, so its results are checked against mEntries before they are
    // used as positions in it.
    for (int index : GetEnabledIndices())
        if (index >= 0 && index < static_cast<int>(mEntries.size()))
            names.push_back(mEntries[static_cast<std::size_t>(index)]);
    return names;
}

// Unlike GetEnabledIndices, this looks at the matching names alone: selection, visibility and
// mAllEntriesEnabled play no part. Without an owner the result is empty.
std::vector<int> SmartFilledController::GetMatchingIndices()
{
    std::vector<int> indices;
    if (mOwner == nullptr)
        return indices;
    for (std::size_t i = 0; i < mEntries.size(); ++i)
        if (mMatchingNames.contains(mEntries[i]))
            indices.push_back(static_cast<int>(i));
    return indices;
}

int SmartFilledController::GetNextIndex(int inIndex, int inStep, bool inClampStep)
{
    return NextIndexIn(mEntries, inIndex, inStep, inClampStep);
}

// Walks from inIndex in steps of inStep to the next entry the focus may rest on. It works on the
// list passed in, so subclasses can navigate over a part of their entries.
int SmartFilledController::NextIndexIn(const std::vector<std::string>& inNames, int inIndex, int inStep,
                                       bool inClampStep)
{
    const int count = static_cast<int>(inNames.size());
    // A zero step would stay on the spot, and an empty list would break the modulo and the clamp
    // below, which need a count of at least 1.
    if (inStep == 0 || count == 0)
        return inIndex;
    // Reduces any step to one entry while keeping its direction: 5 becomes 1 and -3 becomes -1.
    if (inClampStep)
        inStep = inStep >= 2 ? 1 : inStep < -1 ? -1 : inStep;
    const bool empty = mEmptyNamesEnabled;
    // An index outside the list, such as -1 for no focus, gives an empty current name.
    const std::string current = inIndex >= 0 && inIndex < count ? inNames[static_cast<std::size_t>(inIndex)] : "";
    const auto stopsAt = [&](int inPosition) {
        const std::string& name = inNames[static_cast<std::size_t>(inPosition)];
        // "All" is a valid stop even when it is missing from the matching names.
        return IsEntryEnabled(name, empty) || (mHasAllEntry && name == kAllEntry);
    };
    // Each walk visits an entry at most once, so a list whose entries are all
    // disabled ends after at most `count` tries, wrapping or not.
    const auto walk = [&](int inFrom) {
        int position = inFrom;
        for (int tries = 0; position >= 0 && position < count && position != inIndex && tries < count; ++tries)
        {
            if (stopsAt(position))
                return position;
            position += inStep;
        }
        return position;
    };
    // The walk starts one step on, so the current entry is not found again at once. It ends at a
    // valid stop, back at inIndex or outside the list.
    int position = walk(inIndex + inStep);
    if ((position < 0 || position >= count) && mWrapNavigation)
    {
        // Brings the position back into the list from either end. With five entries, 5 becomes 0,
        // and -1 becomes (-1 + 5) % 5 = 4; the added count is needed because % keeps the negative
        // sign.
        position = ((position % count) + count) % count;
        position = walk(position);
        if (position >= 0 && position < count && position != inIndex && !stopsAt(position))
            position = inIndex;
    }
    // A walk that left the list keeps the focus where it was if that entry is enabled: at entry 4
    // of five with step 1 and no wrapping, position 5 gives 4 again. If the current entry is
    // disabled, the position is clamped to the first or last entry instead.
    if ((position >= 0 && position < count) || !IsEntryEnabled(current, empty))
        return std::clamp(position, 0, count - 1);
    return inIndex;
}

// An index outside the list gives an empty string, so callers can pass -1.
std::string SmartFilledController::GetEntry(int inIndex)
{
    if (inIndex < 0 || inIndex >= static_cast<int>(mEntries.size()))
        return {};
    return mEntries[static_cast<std::size_t>(inIndex)];
}

// Gives the first position of the name, or -1 when it is not listed.
int SmartFilledController::IndexOf(const std::string& inName)
{
    const auto found = std::find(mEntries.begin(), mEntries.end(), inName);
    return found != mEntries.end() ? static_cast<int>(found - mEntries.begin()) : -1;
}

// -- Condition ------------------------------------------------------------------------------------

void SmartFilledController::BuildCondition(const std::string& inSeparator, std::string& outCondition,
                                           std::string& /*ioJoins*/)
{
    // Cleared before the early return, so text from an earlier call cannot remain in the caller's
    // string.
    outCondition.clear();
    if (mSelected.empty() && mCategory.conditionColumn.empty())
        return;
    BuildKeyCondition(mSelected, inSeparator, outCondition);
}

void SmartFilledController::BuildKeyCondition(const std::set<std::string>& inNames, const std::string& inSeparator,
                                              std::string& outCondition)
{
    outCondition.clear();
    std::vector<std::string> names;
    // Empty names are left out; if no others remain, the condition stays empty and no query runs.
    for (const std::string& name : inNames)
        if (!name.empty())
            names.push_back(name);
    if (names.empty())
        return;
    // The names are written into the text as escaped literals, with the outermost quotes added
    // here. The category's condition value is bound instead.
    const std::string list = "'" + JoinEscapedSqlStrings(names) + "'";
    std::string query = "SELECT key_id FROM " + mCategory.table + " WHERE " + NameColumn();
    SqlValues values;
    if (!mCategory.conditionColumn.empty())
    {
        query += " IN (" + list + ") AND " + mCategory.conditionColumn + " = ?";
        values.emplace_back(mCategory.conditionValue);
    }
    else
    {
        query += " IN(" + list + ")";
    }
    Database* database = GetDatabase();
    if (database == nullptr)
        return;
    std::vector<std::string> keys;
    database->execute(
        query, values,
        [](void* inKeys, int inCount, char** inValues, char**) {
            if (inCount != 1)
                return 1;
            // inKeys is the address of keys passed as the last argument, so the cast must name
            // exactly that vector type.
            static_cast<std::vector<std::string>*>(inKeys)->push_back(Column(inValues, 0));
            return 0;
        },
        &keys);
    // The first key opens the bracket and each later one is preceded by the separator: column
    // "type_v2", keys 3 and 7 and separator " OR " give "(type_v2=3 OR type_v2=7)".
    for (const std::string& key : keys)
        outCondition += (outCondition.empty() ? "(" : inSeparator) + mCategory.column + "=" + key;
    // The bracket is closed only if a key opened it, so a selection without keys yields an empty
    // text and not a lone ")".
    if (!outCondition.empty())
        outCondition += ")";
}

} // namespace Vorlake::JuceVorlakeLib
