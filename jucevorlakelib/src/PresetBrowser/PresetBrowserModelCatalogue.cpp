// The catalogue rows presets point to by key: packs, sound designers, artists,
// types, subtypes, instruments, variations and characteristics. A value that
// exists keeps its row and key; names are stored exactly as given.
#include "PresetBrowser/PresetBrowserModel.h"

#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetTaxonomy.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cctype>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
// The catalogue values of one instrument key (empty and 0 from 105 on).
struct CatalogueInstrument
{
    std::string mName;
    std::string mDisplayName;
    std::uint32_t mVersion = 0;
    std::uint32_t mCategory = 0;
};

// Both writers of Instruments rows, AddOrReplaceInstrument and AddInstrumentsAndVariations, take
// their columns from here, so a row is filled from the same catalogue calls whichever of them
// wrote it.
CatalogueInstrument CatalogueValues(std::uint32_t inKey)
{
    CatalogueInstrument values;
    values.mName = InstrumentCatalog::GetName(inKey);
    values.mDisplayName = InstrumentCatalog::GetDisplayName(inKey);
    values.mVersion = InstrumentCatalog::GetVersion(inKey);
    values.mCategory = static_cast<std::uint32_t>(InstrumentCatalog::GetCategory(inKey));
    return values;
}

// The result points into the table behind InstrumentVariations, so it is valid only as long as
// that table. Null means the instrument has no list; the callers then treat it as having a single
// variation at index 0.
const std::vector<std::string>* VariationNames(std::uint32_t inKey)
{
    const auto& variations = InstrumentVariations();
    const auto found = variations.find(inKey);
    return found != variations.end() ? &found->second.names : nullptr;
}

// Names that differ only in case count as equal here ("Pad" and "pad"), so the order between them
// is left to the sort that uses this.
bool CaselessLess(const std::string& inLeft, const std::string& inRight)
{
    return std::lexicographical_compare(
        inLeft.begin(), inLeft.end(), inRight.begin(), inRight.end(), [](char inA, char inB) {
            // Without the casts a byte above 127, as in UTF-8 text, could reach toupper as a
            // negative number, for which its behaviour is undefined.
            return std::toupper(static_cast<unsigned char>(inA)) < std::toupper(static_cast<unsigned char>(inB));
        });
}

// Names come from preset files, which are outside text: the batch inserts bind
// each one as a row of its own instead of splicing an escaped multi-row VALUES
// list into the statement, so no name can ever change the SQL. The rows written
// are the same as with the escaped list.
std::vector<SqlValues> NameRows(const std::set<std::string>& inNames)
{
    std::vector<SqlValues> rows;
    rows.reserve(inNames.size());
    for (const std::string& name : inNames)
        rows.push_back({name});
    return rows;
}
} // namespace

const PresetListTable& PresetBrowserModel::SubtypeTaxonomy(std::uint32_t inInstrumentKey)
{
    // The range check stands first, so IsEffect is asked only about keys below kInstrumentCount. A
    // key beyond the catalogue gets the ordinary subtypes.
    return inInstrumentKey < kInstrumentCount && InstrumentCatalog::IsEffect(inInstrumentKey) ? FxPresetSubtypesByType()
                                                                                              : PresetSubtypesByType();
}

SqlValue PresetBrowserModel::KeyValue(const std::string& inKey)
{
    // An empty key is the normal outcome of a look-up that found nothing, so it is bound as NULL
    // without an error line. In SQL nothing equals NULL, so a condition such as "type_key = ?"
    // then matches no row.
    if (inKey.empty())
        return {};
    try
    {
        // "12" gives 12. Text that does not begin with a number, or a number beyond 64 bits, makes
        // stoll throw and ends in the handler below.
        return std::stoll(inKey);
    }
    catch (const std::exception&)
    {
        // Bound as NULL it matches no row, as the text spliced in would fail
        // its statement; the error line is the one that statement would log.
        CLog::Write("database", kLogError, "[SQL] not a key: ", inKey);
        return {};
    }
}

std::vector<std::string> PresetBrowserModel::ColumnValues(const std::string& inSql, const SqlValues& inValues)
{
    std::vector<std::string> values;
    mDatabase->query(inSql, inValues, [&values](int inCount, char** inRow, char**) {
        // The columns of a row are appended one after the other, so a statement meant to give one
        // entry per row has to select a single column.
        for (int i = 0; i < inCount; ++i)
            if (inRow[i] != nullptr)
                values.emplace_back(inRow[i]);
    });
    return values;
}

// -- One value ---------------------------------------------------------------------------

int PresetBrowserModel::GetOrAddPack(const std::string& inName, bool inFactory)
{
    // No row is made for an empty name; the 0 is what PresetRowKeys uses for a value the preset
    // has none of.
    if (inName.empty())
        return 0;
    // OR IGNORE skips the insert on a constraint conflict, so an existing pack keeping its key
    // rests on Packs being unique over name and factory together.
    mDatabase->execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)", {inName, inFactory});
    // The key is read back by value because an ignored insert creates no new row id to ask for. A
    // factory and a user pack of the same name are two rows, so the flag has to be part of the
    // condition.
    return mDatabase->executeInt("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {inName, inFactory});
}

int PresetBrowserModel::GetOrAddSoundDesigner(const std::string& inName)
{
    // AddSoundDesigners may have stored a row for the empty designer, but this path does not look
    // for it and answers 0.
    if (inName.empty())
        return 0;
    mDatabase->execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {inName});
    return mDatabase->executeInt("SELECT key_id FROM Sound_Designers WHERE name = ?", {inName});
}

int PresetBrowserModel::GetOrAddArtist(const std::string& inName)
{
    if (inName.empty())
        return 0;
    mDatabase->execute("INSERT OR IGNORE INTO Artists (name) VALUES (?)", {inName});
    return mDatabase->executeInt("SELECT key_id FROM Artists WHERE name = ?", {inName});
}

int PresetBrowserModel::GetOrAddTypeV2(const std::string& inName)
{
    if (inName.empty())
        return 0;
    // GetOrAddSubtype looks up the type's key in this table and does not create the type, so a new
    // type has to be entered here before its subtypes.
    mDatabase->execute("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", {inName});
    return mDatabase->executeInt("SELECT key_id FROM Types_V2 WHERE name = ?", {inName});
}

int PresetBrowserModel::GetOrAddSubtype(const std::string& inSubtype, const std::string& inType)
{
    // A type without subtype gets a subtype row of the empty name.
    if (inType.empty())
        return 0;
    // The type's row must exist by now. If it does not, the key is bound as NULL and the SELECT at
    // the end finds nothing.
    const SqlValue typeKey = KeyValue(GetTypeKey(inType));
    mDatabase->execute("INSERT OR IGNORE INTO Subtypes_V2 (name, type_key) VALUES (?, ?)", {inSubtype, typeKey});
    // The name alone does not identify a subtype: "Other" under two types is two rows with two
    // keys.
    return mDatabase->executeInt("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                 {inSubtype, typeKey});
}

// With inAddOrUpdate false this is a pure look-up that writes nothing and gives 0 when the
// variation has no row. With true, a stored row whose name has changed is renamed and a missing
// one is inserted.
int PresetBrowserModel::GetOrAddVariation(int inVariationIndex, std::uint32_t inInstrumentKey, bool inAddOrUpdate)
{
    std::string name = InstrumentCatalog::GetName(inInstrumentKey);
    std::string display = InstrumentCatalog::GetDisplayName(inInstrumentKey);
    int index = inVariationIndex;
    // With a list of three names, index 2 takes the third name and index 3 returns
    // kDefaultVariationKey before the database is touched. An instrument without a list has one
    // variation that bears its own name, and whatever index was asked for becomes 0.
    if (const std::vector<std::string>* names = VariationNames(inInstrumentKey))
    {
        // Out of the list: the preset row's default variation key.
        if (index < 0 || static_cast<std::size_t>(index) >= names->size())
            return kDefaultVariationKey;
        name = (*names)[static_cast<std::size_t>(index)];
        display = name;
    }
    else
        index = 0;

    int key = 0;
    std::string storedName;
    // A variation is identified by its place in the list and its instrument, not by its name. A
    // renamed entry therefore keeps the key presets point to, while reordering a list would put
    // other names on existing keys.
    mDatabase->query("SELECT key_id,name FROM Variations WHERE variation_idx = ? AND instrument_id = ?",
                     {index, inInstrumentKey}, [&key, &storedName](int inCount, char** inValues, char**) {
                         if (inCount < 2)
                             return;
                         key = inValues[0] != nullptr ? std::atoi(inValues[0]) : 0;
                         storedName = inValues[1] != nullptr ? inValues[1] : "";
                     });
    if (!inAddOrUpdate)
        return key;
    if (key != 0)
    {
        if (storedName != name)
            mDatabase->execute("UPDATE Variations SET name=?, display_name=? WHERE key_id=?", {name, display, key});
        return key;
    }
    mDatabase->execute("INSERT OR IGNORE INTO Variations (name, display_name, variation_idx, instrument_id) VALUES "
                       "(?, ?, ?, ?)",
                       {name, display, index, inInstrumentKey});
    return 0;
}

void PresetBrowserModel::AddOrReplaceInstrument(std::uint32_t inInstrumentKey)
{
    if (inInstrumentKey == 0)
        return;
    const CatalogueInstrument values = CatalogueValues(inInstrumentKey);
    // REPLACE removes the stored row and writes a new one under the same key_id, so presets that
    // point to the instrument by key still find it. This is how a changed name or version reaches
    // an existing row; the batch insert in AddInstrumentsAndVariations leaves such a row as it is.
    mDatabase->execute(
        "INSERT OR REPLACE INTO Instruments (key_id, name, display_name, version, category_id) "
        "VALUES (?, ?, ?, ?, ?)",
        {inInstrumentKey, values.mName, values.mDisplayName, std::to_string(values.mVersion), values.mCategory});
}

// -- Batches of a folder scan ------------------------------------------------------------

void PresetBrowserModel::AddPacks(const std::set<PackRecord>& inPacks)
{
    std::vector<SqlValues> rows;
    rows.reserve(inPacks.size());
    // The set orders packs by name and factory flag, so a name used by both kinds gives two rows.
    // An empty name is passed on here, whereas GetOrAddPack writes no row for one.
    for (const PackRecord& pack : inPacks)
        rows.push_back({pack.mName, pack.mFactory});
    mDatabase->executeRows("INSERT OR IGNORE INTO Packs (name,factory) VALUES (?, ?)", rows);
}

void PresetBrowserModel::AddSoundDesigners(const std::set<std::string>& inNames)
{
    // The empty designer is written like any other name.
    mDatabase->executeRows("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", NameRows(inNames));
}

void PresetBrowserModel::AddArtists(std::set<std::string>& ioNames)
{
    // This agrees with GetOrAddArtist, where an empty artist has key 0 and no row.
    ioNames.erase(std::string());
    mDatabase->executeRows("INSERT OR IGNORE INTO Artists (name) VALUES (?)", NameRows(ioNames));
}

void PresetBrowserModel::AddTypesV2(const std::set<std::string>& inNames)
{
    // In a scan this has to come before AddSubtypes, which leaves out pairs whose type is not yet
    // in Types_V2.
    mDatabase->executeRows("INSERT OR IGNORE INTO Types_V2 (name) VALUES (?)", NameRows(inNames));
}

void PresetBrowserModel::AddTypes(const std::set<std::string>& inNames)
{
    // Types is a table of its own: GetTypeKey and the subtype methods read Types_V2, so a name
    // entered here alone is unknown to them.
    mDatabase->executeRows("INSERT OR IGNORE INTO Types (name) VALUES (?)", NameRows(inNames));
}

void PresetBrowserModel::AddSubtypes(const std::set<std::pair<std::string, std::string>>& inSubtypesAndTypes)
{
    std::vector<SqlValues> rows;
    rows.reserve(inSubtypesAndTypes.size());
    for (const auto& [subtype, type] : inSubtypesAndTypes)
    {
        // A pair whose type has no row cannot be written (its type key is required).
        const std::string typeKey = type.empty() ? std::string() : GetTypeKey(type);
        // Such a pair is dropped without a log line and the others are still written. An empty
        // subtype of a known type stays in and gets a row of the empty name, as in
        // GetOrAddSubtype.
        if (!typeKey.empty())
            rows.push_back({subtype, KeyValue(typeKey)});
    }
    mDatabase->executeRows("INSERT OR IGNORE INTO Subtypes_V2 (name,type_key) VALUES (?, ?)", rows);
}

void PresetBrowserModel::AddInstrumentsAndVariations(const std::set<std::uint32_t>& inInstrumentKeys)
{
    // With no instruments the orphan clean-up at the end is skipped as well.
    if (inInstrumentKeys.empty())
        return;
    std::vector<SqlValues> rows;
    rows.reserve(inInstrumentKeys.size());
    for (const std::uint32_t key : inInstrumentKeys)
    {
        const CatalogueInstrument values = CatalogueValues(key);
        rows.push_back({key, values.mName, values.mDisplayName, values.mVersion, values.mCategory});
    }
    // The instruments go in before their variations because the clean-up below deletes each
    // variation whose instrument has no row; it would otherwise take the new ones too.
    mDatabase->executeRows(
        "INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, category_id) VALUES (?, ?, ?, ?, ?)",
        rows);
    for (const std::uint32_t key : inInstrumentKeys)
    {
        const std::vector<std::string>* names = VariationNames(key);
        // A list of four names gives the indexes 0 to 3. Without a list the single pass uses index
        // 0, the one GetOrAddVariation falls back to.
        const int count = names != nullptr ? static_cast<int>(names->size()) : 1;
        for (int index = 0; index < count; ++index)
            GetOrAddVariation(index, key, true);
    }
    // This removes the variations whose instrument_id is not among the key_id values of
    // Instruments, including those left by earlier scans.
    DeleteOrphanRows("Variations", "key_id", "Instruments", {}, "instrument_id");
}

template <typename Names>
void PresetBrowserModel::AddCharacteristicsOf(const std::map<std::string, Names>& inNamesByType)
{
    // The total serves as the size to reserve and as an early way out: a map whose types all have
    // empty name lists leaves the database untouched.
    std::size_t count = 0;
    for (const auto& [type, names] : inNamesByType)
        count += names.size();
    if (count == 0)
        return;
    std::vector<SqlValues> rows;
    rows.reserve(count);
    for (const auto& [type, names] : inNamesByType)
    {
        if (names.empty())
            continue;
        // The type is looked up first and inserted only when missing, then looked up again,
        // because the insert does not hand back its key. A type without names was skipped above
        // and gets no row.
        std::string typeKey = GetCharacteristicTypeKey(type);
        if (typeKey.empty())
        {
            mDatabase->execute("INSERT OR IGNORE INTO Characteristics_Types (name) VALUES (?)", {type});
            typeKey = GetCharacteristicTypeKey(type);
        }
        for (const std::string& name : names)
            rows.push_back({name, KeyValue(typeKey)});
    }
    // A name already stored under another type keeps its first type.
    mDatabase->executeRows("INSERT OR IGNORE INTO Characteristics (name, type_key) VALUES (?, ?)", rows);
}

// The template is defined in this source file and used through the two overloads here; callers
// with another container of names need an overload of their own beside them.
void PresetBrowserModel::AddCharacteristics(const std::map<std::string, std::vector<std::string>>& inNamesByType)
{
    AddCharacteristicsOf(inNamesByType);
}

void PresetBrowserModel::AddCharacteristics(const std::map<std::string, std::set<std::string>>& inNamesByType)
{
    AddCharacteristicsOf(inNamesByType);
}

// -- Look-ups ----------------------------------------------------------------------------

std::string PresetBrowserModel::GetPackKey(const std::string& inName, bool inFactory)
{
    if (inName.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Packs WHERE name = ? AND factory = ?", {inName, inFactory});
}

std::string PresetBrowserModel::GetTypeKey(const std::string& inName)
{
    if (inName.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Types_V2 WHERE name = ?", {inName});
}

std::string PresetBrowserModel::GetSubtypeKey(const std::string& inSubtype, const std::string& inType)
{
    const std::string typeKey = GetTypeKey(inType);
    // An empty subtype gives no key even where GetOrAddSubtype has stored a row of the empty name
    // for the type.
    if (inSubtype.empty() || typeKey.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Subtypes_V2 WHERE name = ? AND type_key = ?",
                                  {inSubtype, KeyValue(typeKey)});
}

std::string PresetBrowserModel::GetCharacteristicTypeKey(const std::string& inName)
{
    if (inName.empty())
        return {};
    return mDatabase->executeText("SELECT key_id FROM Characteristics_Types WHERE name = ?", {inName});
}

std::map<std::pair<std::string, std::string>, int> PresetBrowserModel::GetCharacteristics()
{
    std::map<std::pair<std::string, std::string>, int> characteristics;
    // The inner join leaves out a characteristic whose type has no row. The map's key is the
    // characteristic's name first and its type second, the same pair as in NameKeyMaps.
    mDatabase->query(
        "SELECT c.name, ct.name, c.key_id FROM Characteristics c INNER JOIN Characteristics_Types ct "
        "ON ct.key_id = c.type_key",
        {}, [&characteristics](int inCount, char** inValues, char**) {
            if (inCount < 3)
                return;
            characteristics[{inValues[0] != nullptr ? inValues[0] : "", inValues[1] != nullptr ? inValues[1] : ""}] =
                std::stoi(inValues[2] != nullptr ? inValues[2] : "");
        });
    return characteristics;
}

std::vector<std::string> PresetBrowserModel::GetSubtypeNames(const std::string& inType, std::uint32_t inInstrumentKey)
{
    // The join with Preset_Id keeps only subtypes that at least one preset uses, and DISTINCT
    // folds its many presets into one name. The presets are not narrowed to inInstrumentKey, which
    // only picks the taxonomy below. A type without a row binds NULL and adds no names here.
    std::vector<std::string> names = ColumnValues(
        "SELECT DISTINCT(st.name) FROM Subtypes_V2 st INNER JOIN Preset_Id pi ON pi.subtype_v2 = st.key_id INNER "
        "JOIN Types_V2 t ON t.key_id = st.type_key WHERE t.key_id = ? AND st.name != ''",
        {KeyValue(GetTypeKey(inType))});
    const PresetListTable& taxonomy = SubtypeTaxonomy(inInstrumentKey);
    // Taxonomy names are added after the stored ones unless the exact text is already there.
    // Stored "Sub", "Acid" and taxonomy "Acid", "Reese" give "Sub", "Acid", "Reese", which the
    // sort turns into "Acid", "Reese", "Sub".
    if (const auto found = taxonomy.find(inType); found != taxonomy.end())
        for (const std::string& subtype : found->second)
            if (std::find(names.begin(), names.end(), subtype) == names.end())
                names.push_back(subtype);
    // The stable sort keeps names that differ only in case in the order they were gathered, so a
    // spelling stored in the database comes before the taxonomy's.
    std::stable_sort(names.begin(), names.end(), CaselessLess);
    return names;
}

// Only the name changes; the key stays, so the presets of the pack follow without their own rows
// being written.
void PresetBrowserModel::RenamePack(const std::string& inOldName, const std::string& inNewName)
{
    // The factory and the user pack of that name alike.
    mDatabase->execute("UPDATE Packs SET name=? WHERE name=?", {inNewName, inOldName});
}

} // namespace Vorlake::JuceVorlakeLib
