/*
 * Reads the database rows of one or more presets into a single record and prepares that record for
 * saving. LoadFromDatabase turns the valid keys into one query and passes each row through
 * MergeField, which blanks and marks the fields that differ. The marks in mUnchangedMask then
 * steer the way back: MaskForSave works out which of them still hold for an edited record, and
 * ToControllerRecord leaves the marked fields empty. Loading therefore comes first, as the later
 * steps rely on its marks.
 */
#include "PresetBrowser/PresetInfoRecord.h"

#include "PresetBrowser/Database.h"
#include "basictools/Log.h"

#include <cctype>

namespace Vorlake::JuceVorlakeLib
{

// At most 18 digits are allowed, which always fit a signed 64-bit integer. "-12" passes; an empty
// text, a lone "-", "+5" and a number of 19 digits do not.
bool IsDecimalKey(const std::string& inText)
{
    std::size_t i = !inText.empty() && inText[0] == '-' ? 1 : 0;
    if (i >= inText.size() || inText.size() - i > 18)
        return false;
    for (; i < inText.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(inText[i])))
            return false;
    return true;
}

// For "Bass", "Bass", "Lead" the field is taken, kept, then emptied and marked. The mark is what
// tells an empty field on which the presets differ from one that is empty in all of them.
void PresetInfoRecord::MergeField(std::string& ioField, Field inBit, const std::string& inValue, bool inFirst)
{
    if (inFirst)
    {
        ioField = inValue;
        return;
    }
    if ((mUnchangedMask & inBit) != 0 || inValue == ioField)
        return;
    // An empty value differs from a set one like any other: were the set one
    // shown, a save would write it over the preset that has none.
    ioField.clear();
    mUnchangedMask |= inBit;
}

void PresetInfoRecord::LoadFromDatabase(Database& inDatabase, const std::vector<std::string>& inKeys)
{
    // Saved because the assignment below wipes the whole record. For the same reason inKeys must
    // not be this record's own mKeys, which would be empty before the loop reads it.
    const std::string reserved = mReservedText;
    const std::string extra = mExtraText;
    *this = PresetInfoRecord();
    mReservedText = reserved;
    mExtraText = extra;
    std::string list;
    for (const std::string& key : inKeys)
    {
        if (!IsDecimalKey(key))
        {
            CLog::Write("preset", kLogError, "[PresetInfoRecord] skipped the key '", key, "': not a decimal integer");
            continue;
        }
        // The keys "12", "x" and "7" give "12,7". They become part of the statement's text, so the
        // check above must stay ahead of this line.
        list += (list.empty() ? "" : ",") + key;
    }
    if (list.empty())
        return;
    // Left joins: a preset whose type, subtype or designer row is missing
    // still counts as shown (and is saved with the others).
    const std::string sql =
        "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName, pi.pack AS pack_id, pi.instrument_key AS iName, "
        "COALESCE(sd.name, '') AS sdName, COALESCE(a.name, '') AS artist, pi.type_v2 AS type_id, COALESCE(t.name, "
        "'') AS typeName, COALESCE(p.name, '') AS pkName, pi.favorite AS pFav, pi.file_path AS pPath, pi.subtype_v2 "
        "AS subtype_id, COALESCE(st.name, '') AS subtype_name, COALESCE(p.factory, 0) FROM Preset_Id pi LEFT JOIN "
        "Types_V2 t ON t.key_id = pi.type_v2 LEFT JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 LEFT JOIN "
        "Sound_Designers sd ON sd.key_id = pi.sound_designer LEFT JOIN Artists a ON a.key_id = pi.artist LEFT JOIN "
        "Packs p ON p.key_id = pi.pack WHERE pi.key_id IN (" +
        list + ") ORDER BY pi.key_id";
    // The indices below follow the order of the 15 selected columns, so a column added in the
    // middle shifts them. Rows come by rising key, so "12,7" fills mKeys with 7, then 12, and a
    // repeated key gives one row.
    inDatabase.query(sql, {}, [this](int inCount, char** inValues, char**) {
        if (inCount < 15 || inValues[0] == nullptr)
            return;
        const auto text = [inValues](int inIndex) {
            return std::string(inValues[inIndex] != nullptr ? inValues[inIndex] : "");
        };
        // A key of 0 is no type or subtype.
        const auto key = [&text](int inIndex) {
            const std::string value = text(inIndex);
            return value == "0" ? std::string() : value;
        };
        mKeys.push_back(text(0));
        // Counted after the push, so a size of 1 means the first accepted row, whose values are
        // taken unmerged.
        const bool first = mKeys.size() == 1;
        MergeField(mComment, kComment, text(1), first);
        MergeField(mName, kName, text(2), first);
        MergeField(mPackKey, kPackKey, key(3), first);
        MergeField(mInstrumentKey, kInstrumentKey, text(4), first);
        MergeField(mSoundDesigner, kSoundDesigner, text(5), first);
        MergeField(mArtist, kArtist, text(6), first);
        MergeField(mTypeKey, kTypeKey, key(7), first);
        MergeField(mTypeName, kTypeName, text(8), first);
        MergeField(mPackName, kPackName, text(9), first);
        // A missing liked value reads as "0", so such a preset agrees with one stored as 0.
        MergeField(mLiked, kLiked, text(10).empty() ? "0" : text(10), first);
        MergeField(mFilePath, kFilePath, text(11), first);
        MergeField(mSubtypeKey, kSubtypeKey, key(12), first);
        MergeField(mSubtypeName, kSubtypeName, text(13), first);
        // Not merged like the rest: one preset from a factory pack marks the whole record.
        if (text(14) == "1")
            mFactory = true;
    });
}

std::uint32_t PresetInfoRecord::MaskForSave(const PresetInfoRecord& inNew) const
{
    std::uint32_t mask = 0;
    const std::pair<Field, const std::string*> fields[] = {
        {kName, &inNew.mName},
        {kTypeKey, &inNew.mTypeKey},
        {kTypeName, &inNew.mTypeName},
        {kSubtypeKey, &inNew.mSubtypeKey},
        {kSubtypeName, &inNew.mSubtypeName},
        {kPackKey, &inNew.mPackKey},
        {kPackName, &inNew.mPackName},
        {kSoundDesigner, &inNew.mSoundDesigner},
        {kArtist, &inNew.mArtist},
        {kComment, &inNew.mComment},
    };
    // With pack key and comment marked, a new comment "Warm" and an empty pack key, only 0x20
    // remains. Instrument key, liked and file path are not in the table, so their bits never come
    // back.
    for (const auto& [bit, value] : fields)
        if ((mUnchangedMask & bit) != 0 && value->empty())
            mask |= bit;
    return mask;
}

PresetBrowserController::PresetInfoRecord PresetInfoRecord::ToControllerRecord() const
{
    const auto kept = [this](Field inBit, const std::string& inValue) {
        return IsUnchanged(inBit) ? std::string() : inValue;
    };
    PresetBrowserController::PresetInfoRecord record;
    record.mName = kept(kName, mName);
    record.mComment = kept(kComment, mComment);
    record.mBankName = kept(kPackName, mPackName);
    record.mBankKey = kept(kPackKey, mPackKey);
    record.mSoundDesigner = kept(kSoundDesigner, mSoundDesigner);
    record.mArtist = kept(kArtist, mArtist);
    record.mTypeKey = kept(kTypeKey, mTypeKey);
    record.mTypeName = kept(kTypeName, mTypeName);
    record.mSubtypeKey = kept(kSubtypeKey, mSubtypeKey);
    record.mSubtypeName = kept(kSubtypeName, mSubtypeName);
    // Passed on without a look at the mask, like the instrument key below: after a load,
    // MergeField has already emptied both where the presets differ.
    record.mFavorite = mLiked;
    // A differing artist is never cleared on all the presets at once.
    record.mArtistCleared = mArtistCleared && !IsUnchanged(kArtist);
    record.mInstrumentKey = mInstrumentKey;
    record.mFactory = mFactory;
    record.mSelectedKeys = mKeys;
    return record;
}

} // namespace Vorlake::JuceVorlakeLib
