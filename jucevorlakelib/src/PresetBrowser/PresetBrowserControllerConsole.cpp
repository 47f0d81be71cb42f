// The remote console's questions: the files of a preset name and the preset,
// pack and instrument names that complete what the user types. Each is one
// statement over the product's instruments; every typed text is bound, and a
// prefix follows LIKE ("%" and "_" in it are wildcards, ASCII case ignored).
#include "PresetBrowser/PresetBrowserController.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The typed prefix as a LIKE pattern: a "%" or "_" typed in it stays a
// wildcard (the console's completion lets a user type one); the text itself
// is bound, never part of the statement.
std::string PrefixPattern(const std::string& inPrefix)
{
    return inPrefix + "%";
}

std::string Placeholders(std::size_t inCount)
{
    std::string text;
    for (std::size_t i = 0; i < inCount; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// Every non-null value of every row, in the order delivered.
std::vector<std::string> Collect(Database& inDatabase, const std::string& inSql, const SqlValues& inValues)
{
    std::vector<std::string> names;
    inDatabase.query(inSql, inValues, [&names](int inCount, char** inValues, char**) {
        for (int i = 0; i < inCount; ++i)
            if (inValues[i] != nullptr)
                names.emplace_back(inValues[i]);
    });
    return names;
}

struct InstrumentClause
{
    bool mAllowed = true;
    std::string mSql;
    SqlValues mValues;
};

// " AND pi.instrument_key = n", or the product's instruments for 0; not
// allowed for an instrument that is not one of the product's.
InstrumentClause MakeInstrumentClause(const std::vector<std::string>& inKeys, int inInstrument)
{
    InstrumentClause clause;
    if (inInstrument != 0)
    {
        clause.mAllowed = std::find(inKeys.begin(), inKeys.end(), std::to_string(inInstrument)) != inKeys.end();
        clause.mSql = " AND pi.instrument_key = ?";
        clause.mValues.push_back(inInstrument);
        return clause;
    }
    clause.mSql = " AND pi.instrument_key IN (" + Placeholders(inKeys.size()) + ")";
    for (const std::string& key : inKeys)
        clause.mValues.push_back(std::atoi(key.c_str()));
    return clause;
}

void Append(SqlValues& ioValues, const SqlValues& inMore)
{
    ioValues.insert(ioValues.end(), inMore.begin(), inMore.end());
}
} // namespace

void PresetBrowserController::QueryPresetFilePaths(const std::string& inName, const std::string& inPack,
                                                   int inInstrument, std::vector<FilePathRecord>& outPaths)
{
    outPaths.clear();
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    const InstrumentClause instrument = MakeInstrumentClause(model->GetInstrumentKeys(), inInstrument);
    if (!instrument.mAllowed)
        return;
    std::string sql = "SELECT pi.file_path, pi.instrument_key FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = "
                      "pi.pack WHERE pi.name = ?";
    SqlValues values{inName};
    if (!inPack.empty())
    {
        sql += " AND p.name = ?";
        values.push_back(inPack);
    }
    sql += instrument.mSql;
    Append(values, instrument.mValues);
    model->GetDatabase().query(sql, values, [&outPaths](int inCount, char** inValues, char**) {
        if (inCount >= 2 && inValues[0] != nullptr)
            outPaths.push_back({inValues[0], inValues[1] != nullptr ? std::atoi(inValues[1]) : 0});
    });
}

// The names a console query lists: the names of one column that start with
// the prefix, narrowed to one other name when it is given, for the instruments
// the clause allows, each once and in order.
static std::vector<std::string> PrefixedNames(PresetBrowserModel& inModel, const std::string& inSelect,
                                              const char* inNarrowColumn, const char* inOrderColumn,
                                              const std::string& inPrefix, const std::string& inNarrow,
                                              int inInstrument)
{
    const InstrumentClause instrument = MakeInstrumentClause(inModel.GetInstrumentKeys(), inInstrument);
    if (!instrument.mAllowed)
        return {};
    std::string sql = inSelect;
    SqlValues values{PrefixPattern(inPrefix)};
    if (!inNarrow.empty())
    {
        sql += std::string(" AND ") + inNarrowColumn + " = ?";
        values.push_back(inNarrow);
    }
    sql += instrument.mSql + " ORDER BY " + inOrderColumn;
    Append(values, instrument.mValues);
    return Collect(inModel.GetDatabase(), sql, values);
}

void PresetBrowserController::QueryPresetNames(const std::string& inPrefix, const std::string& inPack, int inInstrument,
                                               std::vector<std::string>& outNames)
{
    outNames.clear();
    if (PresetBrowserModel* model = GetUsableModel())
        outNames = PrefixedNames(*model,
                                 "SELECT DISTINCT pi.name FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack "
                                 "WHERE pi.name LIKE ?",
                                 "p.name", "pi.name", inPrefix, inPack, inInstrument);
}

void PresetBrowserController::QueryPackNames(const std::string& inPrefix, const std::string& inPreset, int inInstrument,
                                             std::vector<std::string>& outNames)
{
    outNames.clear();
    if (PresetBrowserModel* model = GetUsableModel())
        outNames = PrefixedNames(*model,
                                 "SELECT DISTINCT p.name FROM Packs p INNER JOIN Preset_Id pi ON pi.pack = p.key_id "
                                 "WHERE p.name LIKE ?",
                                 "pi.name", "p.name", inPrefix, inPreset, inInstrument);
}

void PresetBrowserController::QueryInstrumentNames(const std::string& inPrefix, const std::string& inPreset,
                                                   const std::string& inPack, std::vector<std::string>& outNames)
{
    outNames.clear();
    PresetBrowserModel* model = GetUsableModel();
    if (model == nullptr)
        return;
    std::string sql = "SELECT DISTINCT i.name FROM Instruments i INNER JOIN Preset_Id pi ON i.key_id = "
                      "pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack WHERE i.name LIKE ?";
    SqlValues values{PrefixPattern(inPrefix)};
    if (!inPreset.empty())
    {
        sql += " AND pi.name = ?";
        values.push_back(inPreset);
    }
    if (!inPack.empty())
    {
        sql += " AND p.name = ?";
        values.push_back(inPack);
    }
    const std::vector<std::string>& keys = model->GetInstrumentKeys();
    sql += " AND i.key_id IN (" + Placeholders(keys.size()) + ") ORDER BY i.name";
    for (const std::string& key : keys)
        values.push_back(std::atoi(key.c_str()));
    outNames = Collect(model->GetDatabase(), sql, values);
}

} // namespace Vorlake::JuceVorlakeLib
