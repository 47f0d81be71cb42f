// Status rows shared by the plug-in instances of one database file, the
// clean-up of rows nothing points to, and the name-to-key maps of a batch.
#include "PresetBrowser/PresetBrowserModel.h"

#include "basictools/Log.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "database";

std::string Text(const char* inValue)
{
    return inValue != nullptr ? inValue : "";
}

int Integer(const char* inValue)
{
    return std::stoi(Text(inValue));
}

// A status timestamp as written: whole seconds in decimal. Anything else (a
// hand-edited or damaged row) reads as 0, a claim as old as can be, so that
// the row never stops the instances from reading it.
std::uint64_t StatusSeconds(const std::string& inName, const char* inText)
{
    if (const std::optional<std::uint64_t> value = PresetBrowserModel::ParseSeconds(Text(inText)))
        return *value;
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        CLog::Write(kCategory, kLogWarning, "[GetStatus] the timestamp of the status \"", inName,
                    "\" is not a number (\"", Text(inText), "\"): read as 0");
    return 0;
}

template <typename Key>
void LoadMap(Database& inDatabase, const std::string& inSql, std::map<Key, int>& outMap)
{
    outMap.clear();
    inDatabase.query(inSql, {}, [&outMap](int inCount, char** inValues, char**) {
        if constexpr (std::is_same_v<Key, std::string>)
        {
            if (inCount >= 2)
                outMap[Text(inValues[0])] = Integer(inValues[1]);
        }
        else if constexpr (std::is_same_v<Key, std::pair<std::string, bool>>)
        {
            if (inCount >= 3)
                outMap[{Text(inValues[0]), Text(inValues[1]) == "1"}] = Integer(inValues[2]);
        }
        else
        {
            if (inCount >= 3)
                outMap[{Text(inValues[0]), Integer(inValues[1])}] = Integer(inValues[2]);
        }
    });
}
} // namespace

std::optional<std::uint64_t> PresetBrowserModel::ParseSeconds(const std::string& inText)
{
    if (inText.empty() || inText.size() > 20)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : inText)
    {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (c < '0' || c > '9' || value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

int PresetBrowserModel::SetStatus(const std::string& inName, const std::string& inValue)
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return SetStatus(inName, inValue, static_cast<std::uint64_t>(seconds));
}

int PresetBrowserModel::SetStatus(const std::string& inName, const std::string& inValue, std::uint64_t inTimestamp)
{
    return mDatabase->execute("INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                              {inName, inValue, std::to_string(inTimestamp)});
}

int PresetBrowserModel::GetStatus(const std::string& inName, std::string& outValue, std::uint64_t& outTimestamp)
{
    outValue.clear();
    outTimestamp = 0;
    return mDatabase->query("SELECT value,timestamp FROM Status WHERE name = ?", {inName},
                            [&inName, &outValue, &outTimestamp](int inCount, char** inValues, char**) {
                                if (inCount != 2)
                                    return;
                                outValue = Text(inValues[0]);
                                outTimestamp = StatusSeconds(inName, inValues[1]);
                            });
}

int PresetBrowserModel::ExchangeStatus(std::string& ioValue, std::uint64_t& outTimestamp)
{
    return ExchangeStatus(kUpdateStatus, ioValue, outTimestamp);
}

int PresetBrowserModel::ExchangeStatus(const std::string& inName, std::string& ioValue, std::uint64_t& outTimestamp)
{
    outTimestamp = 0;
    if (!mDatabase->IsLoaded())
        return Database::kNotLoaded;
    // The file every instance reads then holds the latest status.
    mDatabase->walCheckpoint(kCheckpointFull);
    // The write lock before the read: of two instances reading "0" at once,
    // only one could then write, so two never both take the claim.
    ScopedTransaction transaction(*mDatabase, ScopedTransaction::Mode::Immediate);
    if (transaction.GetBeginResult() != 0)
        return transaction.GetBeginResult();
    std::string old;
    const int read = GetStatus(inName, old, outTimestamp);
    if (read != 0)
        return read;
    const int written = SetStatus(inName, ioValue);
    // A write that failed is no exchange: the old value is not handed back
    // (the caller would take the claim as made) and the transaction rolls back.
    if (written != 0)
        return written;
    if (transaction.IsActive() && !transaction.Commit())
    {
        CLog::Write(kCategory, kLogError, "[ExchangeStatus] the exchange of ", inName, " was not committed");
        return 1;
    }
    ioValue = old;
    mDatabase->walCheckpoint(kCheckpointFull);
    return 0;
}

void PresetBrowserModel::DeleteOrphanRows(const std::string& inTable, const std::string& inColumn,
                                          const std::string& inSourceTable, const std::string& inExtraCondition,
                                          const std::string& inKeyColumn)
{
    const std::string key = inKeyColumn.empty() ? std::string("key_id") : inKeyColumn;
    std::string sql = "DELETE FROM " + QuoteSqlIdentifier(inTable) + " WHERE " + QuoteSqlIdentifier(key) +
                      " NOT IN (SELECT DISTINCT " + QuoteSqlIdentifier(inColumn) + " FROM " +
                      QuoteSqlIdentifier(inSourceTable) + ")";
    if (!inExtraCondition.empty())
        sql += " AND " + inExtraCondition;
    mDatabase->execute(sql);
}

NameKeyMaps PresetBrowserModel::LoadNameKeyMaps()
{
    NameKeyMaps maps;
    LoadMap(*mDatabase, "SELECT name, factory, key_id FROM Packs", maps.mBanks);
    LoadMap(*mDatabase, "SELECT name, key_id FROM Sound_Designers", maps.mSoundDesigners);
    LoadMap(*mDatabase, "SELECT name, key_id FROM Artists", maps.mArtists);
    LoadMap(*mDatabase, "SELECT name, key_id FROM Types_V2", maps.mTypes);
    LoadMap(*mDatabase, "SELECT name, key_id FROM Types", maps.mLegacyTypes);
    LoadMap(*mDatabase, "SELECT name, type_key, key_id FROM Subtypes_V2", maps.mSubtypes);
    maps.mCharacteristics = GetCharacteristics();
    return maps;
}

std::optional<std::string> PresetBrowserModel::FindTypeOfSubtype(std::uint32_t inInstrumentKey,
                                                                 const std::string& inSubtype) const
{
    return JuceVorlakeLib::FindTypeOfSubtype(SubtypeTaxonomy(inInstrumentKey), inSubtype);
}

} // namespace Vorlake::JuceVorlakeLib
