// The result list of the preset browser: the pieces the result query is
// assembled from (select head, search rank, sort expressions, instrument
// filter, condition joiner), the readers of its rows, and the current preset
// with the pending selection.
#include "PresetBrowser/PresetBrowserModel.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The columns of a result row, in their order: the DISTINCT(pi.key_id) of
// the head first. The bank, key and instrument name appear twice or stand
// unread (7, 9, 10), as the browser's own column order has them.
enum ResultColumn : int
{
    // Each enumerator after the first names the text at its own number less one in kResultColumns:
    // kPath is 5 and stands for entry 4, "pi.file_path AS pPath". A column added or moved in one
    // list has to be added or moved in the other, or the values land in the wrong fields.
    kDistinctKey,
    kName,
    kType,
    kPack,
    kKey,
    kPath,
    kDesigner,
    kPackAgain,
    kSubtype,
    kInstrumentName,
    kKeyAgain,
    kInstrument,
    kFavorite,
    kFactory,
    kMode,
    kFeatured,
    kVariation,
    kPart1Instrument,
    kPart2Instrument,
    kPart1Variation,
    kPart2Variation,
    kInstrumentVersion,
    kPart1Version,
    kPart2Version,
    kCompanionFactory,
    kArtist,
    kColumnCount
};
// AddResultRow measures rows against the header's constant, so the two counts have to move
// together. The strings in kResultColumns are not counted here: one too few leaves a null pointer
// at the end of that array.
static_assert(kColumnCount == PresetBrowserModel::kResultColumnCount);
// Columns 1 onwards; column 0 is the head's DISTINCT(pi.key_id).
constexpr const char* kResultColumns[kColumnCount - 1] = {
    "pi.name AS pName",
    "t.name AS typeName",
    "p.name AS pkName",
    "pi.key_id AS pKey",
    "pi.file_path AS pPath",
    "sd.name AS sdName",
    "p.name AS packName",
    "st.name AS subtypeName",
    "i.name AS iName",
    "pi.key_id AS pID",
    "pi.instrument_key",
    "pi.favorite",
    "p.factory",
    "pi.mode",
    "f.featured_idx",
    "v.variation_idx",
    "pi.instrument_key_part1",
    "pi.instrument_key_part2",
    "v1.variation_idx",
    "v2.variation_idx",
    "pi.instrument_version",
    "pi.instrument_version_part1",
    "pi.instrument_version_part2",
    "pi.meridox_factory",
    "a.name AS artistName",
};

// Row values: NULL reads as the empty text, numbers with atoi rules, a flag is
// set only by the text "1".
struct RowReader
{
    int mCount;
    char** mValues;
    const char* Text(int inColumn) const
    {
        // A column past the end of the row reads like NULL, so a select with fewer columns fills
        // the remaining fields with empty text or 0.
        return inColumn < mCount && mValues[inColumn] != nullptr ? mValues[inColumn] : "";
    }
    int Int(int inColumn) const { return std::atoi(Text(inColumn)); }
    std::uint64_t UInt64(int inColumn) const { return std::strtoull(Text(inColumn), nullptr, 10); }
    bool Flag(int inColumn) const { return std::string_view(Text(inColumn)) == "1"; }
    bool IsNull(int inColumn) const { return inColumn >= mCount || mValues[inColumn] == nullptr; }
};

std::string Direction(bool inDescending)
{
    return inDescending ? " DESC " : " ASC ";
}

// The decimal form of a key of the instrument list; the list is spliced into
// the statement, so anything but a number is refused.
std::uint32_t InstrumentNumber(const std::string& inKey)
{
    // stoul throws by itself on text without digits, the empty text included, so front() below
    // always has a character to read.
    std::size_t used = 0;
    const unsigned long number = std::stoul(inKey, &used, 10);
    // "12a" stops after two of three characters and is refused. The sign needs its own test
    // because stoul takes "-1" and wraps it to a huge number; the upper bound matters where
    // unsigned long has 64 bits.
    if (used != inKey.size() || inKey.front() == '-' || inKey.front() == '+' || number > 0xFFFFFFFFul)
        throw std::invalid_argument("instrument key is not a decimal number: " + inKey);
    return static_cast<std::uint32_t>(number);
}
} // namespace

// -- Query pieces ----------------------------------------------------------------------------

const std::string& PresetBrowserModel::ResultJoins()
{
    // The text ends in an open comparison: the caller must append an instrument number directly
    // after it. That number belongs to the join and not to WHERE, so presets without a rank stay
    // in the list with a NULL featured_idx. The inner joins drop a preset whose type, instrument,
    // pack, variation or sound designer has no row; subtype, part variations and artist may be
    // missing.
    static const std::string joins =
        "INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 "
        "LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
        "INNER JOIN Instruments i ON i.key_id = pi.instrument_key "
        "INNER JOIN Packs p ON p.key_id = pi.pack "
        "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON "
        "v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
        "pi.instrument_variation_part2_key_id "
        "LEFT JOIN Artists a ON a.key_id = pi.artist "
        "INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
        "LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = ";
    return joins;
}

std::string PresetBrowserModel::BuildResultSelect(const std::string& inSearchText)
{
    // In SQL the parentheses do not limit DISTINCT to the key: whole rows are compared.
    std::string sql = "SELECT DISTINCT(pi.key_id),";
    bool first = true;
    for (const char* column : kResultColumns)
    {
        sql += first ? " " : ", ";
        sql += column;
        first = false;
    }
    // The rank comes after the fixed columns, so their numbers are the same with and without a
    // search. It brings its own leading comma and is empty when nothing is searched.
    return sql + BuildSearchRankColumn(inSearchText) + " FROM Preset_Id pi ";
}

// The rank is 1 for a match in the name, 2 for a match in the comment only and NULL for neither.
// BuildResultQuery uses the alias as a condition, which drops the NULL rows. The two placeholders
// get their values from SearchPatternValues, so a change in their number has to be made there too.
std::string PresetBrowserModel::BuildSearchRankColumn(const std::string& inSearchText)
{
    if (inSearchText.empty())
        return {};
    // The pattern is bound, not written into the text: a quote typed into the
    // search field would end the literal and run the rest as SQL against the
    // user's database. LIKE's own wildcards in it are escaped: a typed "_" or
    // "%" would match every name, listing presets that do not hold the text
    // as found.
    return ", CASE WHEN LOWER(pi.name) LIKE ? ESCAPE '\\' THEN 1 WHEN LOWER(pi.comment) LIKE ? ESCAPE '\\' THEN 2 "
           "END search_found ";
}

// Makes a "contains" pattern: "Bass_1" becomes "%bass\_1%".
std::string PresetBrowserModel::MakeSearchPattern(const std::string& inSearchText)
{
    std::string pattern = "%";
    for (const char c : inSearchText)
    {
        // The backslash is the ESCAPE character of the statement, so a typed one has to be escaped
        // as well.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        // Only A to Z are folded, as SQLite's built-in LOWER does by default; folding more letters
        // here would stop them matching the column's text.
        pattern += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return pattern + "%";
}

SqlValues PresetBrowserModel::SearchPatternValues(const std::string& inSearchText)
{
    // Without a search the statement has no placeholders, so there must be no values to bind
    // either.
    if (inSearchText.empty())
        return {};
    const std::string pattern = MakeSearchPattern(inSearchText);
    return {pattern, pattern};
}

// A key outside 1 to 6 gives the empty text, which BuildOrderByClause reads as "no such sort".
std::string PresetBrowserModel::BuildSortColumn(int inSortKey, bool inDescending)
{
    const std::string direction = Direction(inDescending);
    switch (inSortKey)
    {
        case 1:
            return "LOWER(pi.name)" + direction;
        case 2:
            // ASC and DESC hold for one term only, so the direction is repeated for each.
            return "LOWER(t.name)" + direction + ", LOWER(st.name)" + direction;
        case 3:
            return "LOWER(sd.name)" + direction;
        case 4:
            // Sorts by the variation name of part 1 if the preset has one, else by that of part 2,
            // else by the instrument's name.
            return "(CASE WHEN pi.instrument_key_part1 != 0 THEN LOWER(v1.name) ELSE (CASE WHEN "
                   "pi.instrument_key_part2 != 0 THEN LOWER(v2.name) ELSE LOWER(i.name) END) END)" +
                   direction;
        case 5:
            // Flagged presets sort under the companion instrument's "Factory" label instead of
            // their pack name. The label stands inside an SQL literal, hence the doubled quotes.
            return "(CASE WHEN pi.meridox_factory > 0 THEN LOWER('" +
                   EscapeSqlQuotes(InstrumentCatalog::GetName(kCompanionInstrument) + " Factory") +
                   "') ELSE LOWER(p.name) END)" + direction;
        case 6:
            // The rank is DESC in both directions: SQLite counts NULL as the smallest value, so
            // presets without a rank come after the ranked ones. The chosen direction turns only
            // the names.
            return "f.featured_idx DESC, LOWER(pi.name)" + direction;
        default:
            return {};
    }
}

std::string PresetBrowserModel::BuildOrderByClause(bool inFavoritesFirst, bool inFeaturedOrder, int inPrimaryKey,
                                                   bool inPrimaryDescending, int inSecondaryKey,
                                                   bool inSecondaryDescending, bool inSearchActive)
{
    // With the featured order on, a sort by name (1) becomes the sort by rank and then name (6);
    // other keys pass unchanged.
    const auto featured = [inFeaturedOrder](int inKey) {
        return inFeaturedOrder && (inKey == 1 || inKey == 6) ? 6 : inKey;
    };
    const std::string primary = BuildSortColumn(featured(inPrimaryKey), inPrimaryDescending);
    if (primary.empty())
        return {};
    const std::string secondary = BuildSortColumn(featured(inSecondaryKey), inSecondaryDescending);
    // The search rank and the favorites are put in front only when both sort keys are valid. With
    // the primary key alone the order is that key and nothing else.
    if (secondary.empty())
        return " ORDER BY " + primary;
    std::string clause = " ORDER BY ";
    // The column search_found exists only in a select built with a search text; naming it without
    // one would make the statement fail. Name matches (1) come before comment matches (2), and
    // favorites are then sorted within each group.
    if (inSearchActive)
        clause += " cast(search_found as text) ASC, ";
    if (inFavoritesFirst)
        clause += " favorite DESC, ";
    return clause + primary + ", " + secondary;
}

// The search counts as active by the same test BuildSearchRankColumn makes, so the order names the
// rank column only when the select has it.
std::string PresetBrowserModel::BuildResultOrder(const ResultQuerySettings& inSettings)
{
    return BuildOrderByClause(inSettings.mFavoritesFirst, inSettings.mFeaturedOrder, inSettings.mSortColumn,
                              inSettings.mSortDescending, inSettings.mSecondarySortColumn,
                              inSettings.mSecondarySortDescending, !inSettings.mSearchText.empty());
}

// The first text is a WITH clause, or empty, and has to stand before the SELECT; the second is a
// condition for WHERE.
std::pair<std::string, std::string>
PresetBrowserModel::BuildInstrumentFilter(const std::vector<std::string>& inInstrumentKeys, bool inSkipSuperseded)
{
    // A condition true for every row lets the caller join it with AND without a special case.
    const std::pair<std::string, std::string> everything{std::string(), "(0=0)"};
    if (inInstrumentKeys.empty())
        return everything;
    const std::uint32_t multiOnly = InstrumentNumber(kMultiOnlyInstrument);
    if (inInstrumentKeys.size() == 1)
    {
        const std::uint32_t key = InstrumentNumber(inInstrumentKeys.front());
        if (inSkipSuperseded && InstrumentCatalog::IsSuperseded(key))
            return everything;
        // The number is printed anew, so the statement never holds the caller's own text: "007"
        // goes in as 7.
        const std::string text = std::to_string(key);
        return {std::string(), key == multiOnly ? "(pi.mode=1 AND pi.instrument_key=" + text + ")"
                                                : "(pi.instrument_key=" + text + ")"};
    }
    std::vector<std::string> any;
    std::vector<std::string> multi;
    for (const std::string& text : inInstrumentKeys)
    {
        const std::uint32_t key = InstrumentNumber(text);
        if (inSkipSuperseded && InstrumentCatalog::IsSuperseded(key))
            continue;
        (key == multiOnly ? multi : any).push_back(std::to_string(key));
    }
    // A list holding nothing but superseded instruments filters no more than an empty list does.
    if (any.empty() && multi.empty())
        return everything;
    // Keys 5 and 9, both ordinary, give "WITH insts_any AS (VALUES (5),(9)) ". A second table
    // joins the same WITH after a comma, as a statement takes only one.
    std::string with;
    if (!any.empty())
        with = "WITH insts_any AS (VALUES (" + stlutils::join("),(", any) + ")) ";
    if (!multi.empty())
        with += (with.empty() ? "WITH " : ", ") + std::string("insts_multi AS (VALUES (") +
                stlutils::join("),(", multi) + ")) ";
    std::string condition = "((";
    if (!any.empty())
        condition += " (pi.instrument_key IN insts_any) ";
    if (!multi.empty())
    {
        // The two opening brackets are 2 characters; anything longer means the first test is
        // already there and needs an OR.
        if (condition.size() > 2)
            condition += "OR";
        condition += " (pi.mode=1 AND pi.instrument_key IN insts_multi) ";
    }
    return {with, condition + "))"};
}

void PresetBrowserModel::AppendSqlCondition(std::ostringstream& ioStream, const std::string& inCondition)
{
    if (inCondition.empty())
        return;
    // The stream must start empty and hold conditions only: its write position decides between
    // WHERE for the first and AND for the rest.
    ioStream << (ioStream.tellp() <= 0 ? " WHERE " : " AND ") << inCondition;
}

// -- Row readers -----------------------------------------------------------------------------

void PresetBrowserModel::AddResultRow(const SqlRow& inRow)
{
    // The select's columns, its search rank and room for two more; a row of
    // another shape is not a result row, whatever its columns would read as.
    if (inRow.GetCount() < kResultColumnCount || inRow.GetCount() > kResultColumnCount + 3)
        return;
    ResultEntry& entry = mResults.emplace_back();
    PresetDataId& id = entry.mId;
    const auto number = [&inRow](int inColumn) { return static_cast<std::int32_t>(inRow.Int(inColumn)); };
    entry.mPresetKey = inRow.Int(kKey);
    id.mName = inRow.Text(kName);
    id.mType = inRow.Text(kType);
    id.mPack = inRow.Text(kPack);
    entry.mPath = inRow.Text(kPath);
    id.mSoundDesigner = inRow.Text(kDesigner);
    id.mSubtype = inRow.Text(kSubtype);
    id.mInstrumentId = number(kInstrument);
    id.mFavorite = inRow.Flag(kFavorite);
    id.mFactory = inRow.Flag(kFactory);
    id.mMode = number(kMode);
    // The left join leaves the rank NULL for a preset the chosen instrument does not feature, so
    // being present is what counts, not the value.
    entry.mFeatured = !inRow.IsNull(kFeatured);
    id.mVariation = number(kVariation);
    id.mInstrumentPart1 = number(kPart1Instrument);
    id.mInstrumentPart2 = number(kPart2Instrument);
    id.mInstrumentPart1VariationIdx = number(kPart1Variation);
    id.mInstrumentPart2VariationIdx = number(kPart2Variation);
    id.mInstrumentVersion = inRow.Text(kInstrumentVersion);
    id.mInstVersionPart1 = inRow.Text(kPart1Version);
    id.mInstVersionPart2 = inRow.Text(kPart2Version);
    entry.mCompanionFactory = inRow.Flag(kCompanionFactory);
    id.mArtist = inRow.Text(kArtist);
}

// Appends to mResults and does not empty it; RunResultQuery clears the list first.
int PresetBrowserModel::ReadResults(const BoundSql& inQuery)
{
    return mDatabase->queryPrepared(inQuery.mSql, inQuery.mValues,
                                    [this](const SqlRow& inRow) { AddResultRow(inRow); });
}

// Has the shape of an sqlite3_exec callback, where a return other than 0 would end the query.
// inPresets must point to a std::vector<PresetDataId>. The numbers below are the column order the
// select has to keep; column 0 is not read.
int PresetBrowserModel::ReadPresetRow(void* inPresets, int inCount, char** inValues, char** /*inNames*/)
{
    if (inPresets == nullptr)
        return 0;
    const RowReader row{inCount, inValues};
    PresetDataId& id = static_cast<std::vector<PresetDataId>*>(inPresets)->emplace_back();
    id.mName = row.Text(1);
    id.mInstrumentId = row.Int(2);
    id.mInstrumentVersion = row.Text(3);
    id.mSoundDesigner = row.Text(4);
    id.mType = row.Text(5);
    id.mPack = row.Text(6);
    id.mFavorite = row.Flag(7);
    id.mFactory = row.Flag(8);
    id.mComment = row.Text(9);
    id.mMode = row.Int(10);
    id.mSaveTime = row.UInt64(11);
    id.mVariation = row.Int(12);
    // A hidden row is a playlist's preset.
    id.mPlaylistPreset = row.Int(13);
    id.mSubtype = row.Text(14);
    id.mArtist = row.Text(15);
    id.mInstrumentPart1 = row.Int(16);
    id.mInstrumentPart2 = row.Int(17);
    return 0;
}

// -- The whole query -------------------------------------------------------------------------

BoundSql PresetBrowserModel::BuildResultQuery(const ResultQuerySettings& inSettings,
                                              std::uint32_t inInstrumentKey) const
{
    // The instruments shown come from mInstrumentKeys; inInstrumentKey only picks whose featured
    // ranks are joined.
    const auto [with, instruments] = BuildInstrumentFilter(mInstrumentKeys, true);
    std::ostringstream conditions;
    // This condition is never empty, so the statement always has its WHERE.
    AppendSqlCondition(conditions, "(pi.hide_in_browser = 0)");
    if (inSettings.mBrowseScope == 1)
        AppendSqlCondition(conditions, " (pi.favorite = 1) ");
    else if (inSettings.mBrowseScope == 3)
        AppendSqlCondition(conditions, " (p.factory = 0) ");
    AppendSqlCondition(conditions, instruments);
    const bool search = !inSettings.mSearchText.empty();
    AppendSqlCondition(conditions, search ? " search_found " : "");
    BoundSql query;
    // The pieces only fit in this order: WITH leads, and the instrument number completes the join
    // text. The search patterns are the only bound values.
    query.mSql = with + BuildResultSelect(inSettings.mSearchText) + ResultJoins() + std::to_string(inInstrumentKey) +
                 conditions.str() + BuildResultOrder(inSettings) + (inSettings.mFirstMatchOnly ? " LIMIT 1 " : "");
    query.mValues = SearchPatternValues(inSettings.mSearchText);
    return query;
}

int PresetBrowserModel::RunResultQuery(const ResultQuerySettings& inSettings, std::uint32_t inInstrumentKey)
{
    mQuerySettings = inSettings;
    // Built before the old results go: a key that is no number throws here and leaves the list
    // standing, though the settings are already the new ones.
    const BoundSql query = BuildResultQuery(inSettings, inInstrumentKey);
    ClearResults();
    return ReadResults(query);
}

// -- Current preset and pending selection ----------------------------------------------------

void PresetBrowserModel::SetCurrentPreset(const PresetDataId& inId, const std::string& inPath, int inRow)
{
    if (inPath.empty())
    {
        ClearCurrentPreset();
        return;
    }
    // An identity without an instrument changes nothing, whereas an empty path above clears the
    // current preset.
    if (inId.mInstrumentId == 0)
        return;
    mCurrentPreset = inId;
    mCurrentPath = inPath;
    mCurrentRow = inRow;
    // A choice made directly replaces a pending one, which TakePendingSelection would otherwise
    // put over it later.
    mPendingRow = -1;
}

void PresetBrowserModel::ClearCurrentPreset()
{
    mCurrentPreset = PresetDataId();
    mCurrentPath.clear();
    mCurrentRow = -1;
}

// The current preset and its row number are kept, so that number may come from the former list;
// FindResultIndex finds the preset's place in the new one.
void PresetBrowserModel::ClearResults()
{
    mResults.clear();
    // The picked rows indexed the results that go.
    mSelectedRows.clear();
    mPendingRow = -1;
}

void PresetBrowserModel::SetSelectedRows(std::vector<int> inRows)
{
    mSelectedRows = std::move(inRows);
    // Pending is the first row in the caller's order, not the lowest. The numbers are not checked
    // here but where they are used.
    mPendingRow = mSelectedRows.empty() ? -1 : mSelectedRows.front();
}

// Rows outside the list are skipped, so the answer can be shorter than inRows and its places need
// not match: rows 2 and 9 of five results give one path.
std::vector<std::string> PresetBrowserModel::GetResultFilePaths(const std::vector<int>& inRows) const
{
    std::vector<std::string> paths;
    for (const int row : inRows)
        if (row >= 0 && static_cast<std::size_t>(row) < mResults.size())
            paths.push_back(mResults[static_cast<std::size_t>(row)].mPath);
    return paths;
}

int PresetBrowserModel::TakePendingSelection()
{
    const int pending = mPendingRow;
    // Reset before the checks, so a pending row is taken once even if it proves to be out of
    // range.
    mPendingRow = -1;
    if (pending == -1)
        return mCurrentRow;
    if (pending < 0 || static_cast<std::size_t>(pending) >= mResults.size())
        return -1;
    const ResultEntry& entry = mResults[static_cast<std::size_t>(pending)];
    SetCurrentPreset(entry.mId, entry.mPath, pending);
    // The answer names the row taken, not a change of preset: SetCurrentPreset clears on an empty
    // path and ignores instrument 0.
    return pending;
}

} // namespace Vorlake::JuceVorlakeLib
