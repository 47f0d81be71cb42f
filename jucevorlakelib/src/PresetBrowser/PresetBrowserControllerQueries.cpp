// The preset lists other parts of the program ask the browser for: presets by
// bank, type, subtype and characteristics, all presets of a mode, the type
// names of a bank, the bank names of a kind, and the names a search finds in
// a filter table. Names are compared exactly and written in with their quotes
// doubled; a failing statement leaves an empty list (logged by the database).
#include "PresetBrowser/PresetBrowserController.h"

#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

constexpr const char* kListJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER "
    "JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack LEFT JOIN Artists a ON a.key_id = pi.artist ";
// What the model's sort clause may name beside the list's own tables: the
// featured rank (its featured order sorts on it) and the part variations (its
// instrument column). Without them the statement fails and the list comes back
// empty. One rank per preset, so that no preset is listed twice.
constexpr const char* kSortJoins =
    "LEFT OUTER JOIN (SELECT preset_key, instrument_key, MAX(featured_idx) AS featured_idx FROM Featured GROUP BY "
    "preset_key, instrument_key) f ON f.preset_key = pi.key_id AND f.instrument_key = pi.instrument_key LEFT OUTER "
    "JOIN Variations v1 ON v1.key_id = pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON "
    "v2.key_id = pi.instrument_variation_part2_key_id ";
constexpr const char* kCharacteristicsJoin = " JOIN Preset_Characteristics pc ON pi.key_id = pc.preset_key JOIN "
                                             "Characteristics c ON pc.characteristic_key = c.key_id ";

std::string Quoted(const std::string& inName)
{
    return "'" + EscapeSqlQuotes(inName) + "'";
}

std::string FactoryCondition(int inPackKind, const char* inPrefix)
{
    if (inPackKind == 1)
        return std::string(inPrefix) + " = 0";
    if (inPackKind == 0)
        return std::string(inPrefix) + " = 1";
    return {};
}
} // namespace

// Runs the count query, then the list. A count of one column reserves room
// for the rows it counts (an identity is a large object, and a vector that
// grows moves every one it holds); a count grouped by preset (the
// characteristics case) has two columns and reserves nothing. The count runs
// the list's own joins and conditions, so a count that fails fails the list.
static std::vector<PresetDataId> RunPresetList(Database& inDatabase, const std::string& inCountQuery,
                                               const std::string& inQuery, const char* inLabel, bool& outFailed)
{
    std::vector<PresetDataId> presets;
    std::size_t room = 0;
    outFailed = inDatabase.query(inCountQuery, {}, [&room](int inCount, char** inValues, char**) {
        if (inCount != 1 || inValues[0] == nullptr)
            return;
        const std::string_view text(inValues[0]);
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size())
            room = static_cast<std::size_t>(value);
    }) != 0;
    if (outFailed)
        return presets;
    presets.reserve(room);
    CLog::Write(kCategory, kLogDebug, inLabel, inQuery);
    outFailed = inDatabase.execute(inQuery, &PresetBrowserModel::ReadPresetRow, &presets) != 0;
    if (outFailed)
        presets.clear();
    return presets;
}

std::vector<PresetDataId> PresetBrowserController::GetPresetsByTypesAndPacks(
    int inMode, const std::string& inPack, int inPackKind, const std::string& inType, std::int32_t inInstrumentId,
    const std::string& inSubtype, const std::vector<std::string>& inCharacteristics, bool inUseInstrumentList)
{
    Database* database = GetFilterDatabase();
    mLastListFailed = database == nullptr;
    if (database == nullptr)
        return {};
    std::string prefix;
    std::string instrument;
    if (inUseInstrumentList && inInstrumentId == kInstrumentList)
        std::tie(prefix, instrument) = PresetBrowserModel::BuildInstrumentFilter(mModel->GetInstrumentKeys(), false);
    else if (inInstrumentId != kAnyInstrument)
        instrument = " pi.instrument_key =" + std::to_string(inInstrumentId);
    std::ostringstream where;
    PresetBrowserModel::AppendSqlCondition(where, inPack.empty() ? "" : " p.name = " + Quoted(inPack));
    PresetBrowserModel::AppendSqlCondition(where, FactoryCondition(inPackKind, " p.factory"));
    PresetBrowserModel::AppendSqlCondition(where, inType.empty() ? "" : "t.name = " + Quoted(inType) + " ");
    PresetBrowserModel::AppendSqlCondition(where, inSubtype.empty() ? "" : "st.name = " + Quoted(inSubtype) + " ");
    std::string names;
    for (const std::string& name : inCharacteristics)
        names += (names.empty() ? "" : " , ") + Quoted(name);
    PresetBrowserModel::AppendSqlCondition(where, inCharacteristics.empty() ? "" : "c.name IN ( " + names + " )");
    PresetBrowserModel::AppendSqlCondition(where, inMode != kAnyMode ? "  pi.mode =" + std::to_string(inMode) : "");
    PresetBrowserModel::AppendSqlCondition(
        where, mSelectedVariation ? " pi.instrument_variation_key_id = " + std::to_string(*mSelectedVariation) : "");
    PresetBrowserModel::AppendSqlCondition(where, " pi.hide_in_browser=0 ");
    PresetBrowserModel::AppendSqlCondition(where, instrument);
    const bool characteristics = !inCharacteristics.empty();
    const std::string body =
        std::string(characteristics ? ", COUNT(DISTINCT c.name) AS nbCharacs " : "") + " FROM Preset_Id pi " +
        kListJoins + kSortJoins + (characteristics ? kCharacteristicsJoin : "") + where.str() +
        // By row, not by name: grouped by name, two presets of one name in two
        // banks become one entry of the style menus (the other cannot be chosen
        // there, with no sign that it is missing), and a name whose presets
        // carry one listed style each is offered as carrying them all.
        (characteristics ? " GROUP BY pi.key_id HAVING nbCharacs = " + std::to_string(inCharacteristics.size()) : "");
    const ResultQuerySettings& s = mModel->GetQuerySettings();
    const std::string order =
        PresetBrowserModel::BuildOrderByClause(s.mFavoritesFirst, s.mFeaturedOrder, s.mSortColumn, s.mSortDescending,
                                               s.mSecondarySortColumn, s.mSecondarySortDescending, false);
    return RunPresetList(*database, prefix + "SELECT COUNT(pi.key_id) " + body,
                         prefix + "SELECT " + PresetBrowserModel::kPresetSelectList + body + order,
                         "[GetPresetsByTypesAndPacks] ", mLastListFailed);
}

std::vector<PresetDataId> PresetBrowserController::GetPresets(int inMode, std::int32_t inInstrumentId)
{
    Database* database = GetFilterDatabase();
    mLastListFailed = database == nullptr;
    if (database == nullptr)
        return {};
    std::string prefix;
    std::string instrument;
    if (inInstrumentId == kInstrumentList)
        std::tie(prefix, instrument) = PresetBrowserModel::BuildInstrumentFilter(mModel->GetInstrumentKeys(), false);
    else if (inInstrumentId != kAnyInstrument)
        instrument = " pi.instrument_key =" + std::to_string(inInstrumentId);
    std::ostringstream where;
    PresetBrowserModel::AppendSqlCondition(where, inMode != kAnyMode ? "  pi.mode =" + std::to_string(inMode) : "");
    PresetBrowserModel::AppendSqlCondition(
        where, mSelectedVariation ? " pi.instrument_variation_key_id = " + std::to_string(*mSelectedVariation) : "");
    PresetBrowserModel::AppendSqlCondition(where, " (pi.hide_in_browser = 0) ");
    PresetBrowserModel::AppendSqlCondition(where, instrument);
    const std::string body = std::string(" FROM Preset_Id pi ") + kListJoins + kSortJoins + where.str();
    const ResultQuerySettings& s = mModel->GetQuerySettings();
    const std::string order =
        PresetBrowserModel::BuildOrderByClause(s.mFavoritesFirst, s.mFeaturedOrder, s.mSortColumn, s.mSortDescending,
                                               s.mSecondarySortColumn, s.mSecondarySortDescending, false);
    return RunPresetList(*database, prefix + "SELECT COUNT(pi.key_id) " + body,
                         prefix + "SELECT " + PresetBrowserModel::kPresetSelectList + body + order, "[GetPresets] ",
                         mLastListFailed);
}

// Every non-NULL first-column value of the rows; empty after a failure,
// which outFailed tells.
static std::vector<std::string> NameList(Database* inDatabase, const std::string& inQuery, bool& outFailed)
{
    std::vector<std::string> names;
    outFailed = inDatabase == nullptr;
    if (inDatabase == nullptr)
        return names;
    const int code = inDatabase->query(inQuery, {}, [&names](int inCount, char** inValues, char**) {
        for (int i = 0; i < inCount; ++i)
            if (inValues[i] != nullptr)
                names.emplace_back(inValues[i]);
    });
    outFailed = code != 0;
    if (outFailed)
        names.clear();
    return names;
}

std::vector<std::string> PresetBrowserController::GetTypeNames(int inMode, const std::string& inPack, int inPackKind,
                                                               std::int32_t inInstrumentId)
{
    std::ostringstream where;
    PresetBrowserModel::AppendSqlCondition(where, inPack.empty() ? "" : " p.name = " + Quoted(inPack));
    PresetBrowserModel::AppendSqlCondition(where, FactoryCondition(inPackKind, " p.factory"));
    PresetBrowserModel::AppendSqlCondition(where, inMode != kAnyMode ? "  pi.mode =" + std::to_string(inMode) : "");
    PresetBrowserModel::AppendSqlCondition(
        where, inInstrumentId != kAnyInstrument ? " pi.instrument_key =" + std::to_string(inInstrumentId) : "");
    PresetBrowserModel::AppendSqlCondition(
        where, mSelectedVariation ? " pi.instrument_variation_key_id = " + std::to_string(*mSelectedVariation) : "");
    PresetBrowserModel::AppendSqlCondition(where, " (pi.hide_in_browser = 0) ");
    return NameList(
        GetFilterDatabase(),
        std::string("SELECT DISTINCT(t.name) FROM Types_V2 t INNER JOIN Preset_Id pi ON pi.type_v2 = "
                    "t.key_id INNER JOIN Packs p ON pi.pack = p.key_id ") +
            (inInstrumentId != kAnyInstrument ? " INNER JOIN Instruments i ON i.key_id = pi.instrument_key " : "") +
            where.str() + " ORDER BY LOWER(t.name) ASC",
        mLastListFailed);
}

std::vector<std::string> PresetBrowserController::GetPackNames(int inKind, int inMode, std::int32_t inInstrumentId)
{
    std::ostringstream where;
    PresetBrowserModel::AppendSqlCondition(where, inMode != kAnyMode ? " pi.mode =" + std::to_string(inMode) : "");
    PresetBrowserModel::AppendSqlCondition(where, " (pi.hide_in_browser = 0) ");
    PresetBrowserModel::AppendSqlCondition(
        where, inInstrumentId != kAnyInstrument ? " pi.instrument_key =" + std::to_string(inInstrumentId) : "");
    PresetBrowserModel::AppendSqlCondition(where, FactoryCondition(inKind, "t.factory"));
    return NameList(GetFilterDatabase(),
                    "SELECT DISTINCT(t.name) FROM Packs t  INNER JOIN Preset_Id pi ON pi.pack = t.key_id " +
                        where.str() + " ORDER BY LOWER(t.name) ASC",
                    mLastListFailed);
}

std::vector<std::string> PresetBrowserController::GetPackNames(int inKind)
{
    return NameList(GetFilterDatabase(), BuildPackNamesQuery(inKind), mLastListFailed);
}

std::string PresetBrowserController::BuildPackNamesQuery(int inKind)
{
    std::string conditions;
    if (inKind == 0)
        conditions = " p.factory = 1 AND ";
    else if (inKind == 1)
        conditions = " p.factory = 0";
    if (inKind != 1)
        conditions += " (pi.instrument_key IS NULL OR NOT(pi.instrument_key = " +
                      std::string(PresetBrowserModel::kMultiOnlyInstrument) + " AND pi.mode = 0))";
    return "SELECT DISTINCT(p.name) FROM Packs p LEFT OUTER JOIN Preset_Id pi ON pi.pack = p.key_id " +
           (conditions.empty() ? std::string() : " WHERE " + conditions) + " ORDER BY p.key_id";
}

std::string PresetBrowserController::BuildNameSearchQuery(const std::string& inPattern, const std::string& inTable,
                                                          const std::string& inColumn) const
{
    std::string query = "SELECT DISTINCT(t.name) FROM " + inTable + " t ";
    if (inTable != "Characteristics")
        query += "LEFT JOIN Preset_Id pi ON pi." + inColumn + " = t.key_id ";
    else
        query += "INNER JOIN Preset_Characteristics pc ON pc." + inColumn +
                 " = t.key_id LEFT  JOIN Preset_Id pi ON pi.key_id = pc.preset_key ";
    query += "WHERE pi.hide_in_browser = 0  AND pi.instrument_key = " + std::to_string(kInstrumentId);
    if (mSelectedVariation)
        query += " AND pi.instrument_variation_key_id = " + std::to_string(*mSelectedVariation);
    return query + " AND LOWER(t.name) LIKE " + inPattern;
}

} // namespace Vorlake::JuceVorlakeLib
