// The editable information of one preset, or the common information of
// several: what the preset information panel shows and writes back. Built
// from several presets, a field on which they differ is left empty and its
// bit is set in the unchanged mask, so that a save never writes that blank
// over any of the presets' own values.
#pragma once

#include "PresetBrowser/PresetBrowserController.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class Database;

struct PresetInfoRecord
{
    // Bits of the unchanged mask: set, the presets shown differ in that field.
    enum Field : std::uint32_t
    {
        kName = 0x1,
        kTypeKey = 0x2,
        kTypeName = 0x4,
        kSubtypeKey = 0x8,
        kSubtypeName = 0x10,
        kPackKey = 0x20,
        kPackName = 0x40,
        kSoundDesigner = 0x80,
        kArtist = 0x100,
        kInstrumentKey = 0x200,
        kLiked = 0x400,
        kFilePath = 0x800,
        kComment = 0x1000,
    };

    std::string mName;
    // key_id of each preset shown (decimal text), in query order.
    std::vector<std::string> mKeys;
    std::map<std::string, std::vector<std::string>> mCharacteristics;
    std::string mComment;
    std::string mPackName;
    std::string mPackKey;
    std::string mReservedText;
    std::string mInstrumentKey;
    std::string mSoundDesigner;
    std::string mArtist;
    std::string mTypeKey;
    std::string mTypeName;
    std::string mSubtypeKey;
    std::string mSubtypeName;
    std::string mLiked;
    std::string mFilePath;
    bool mFactory = false;
    bool mHidden = false;
    bool mArtistCleared = false;
    std::uint32_t mUnchangedMask = 0;
    std::string mExtraText;

    bool IsUnchanged(Field inField) const { return (mUnchangedMask & inField) != 0; }
    // Merges the value of one more preset into a field: the first preset's
    // value is taken as it is; after it, a field already marked stays, an
    // equal value changes nothing, and any other value (an empty one too)
    // empties the field and marks it.
    void MergeField(std::string& ioField, Field inBit, const std::string& inValue, bool inFirst);
    // Clears every field and the mask (the reserved and extra texts stay),
    // then merges the rows of the presets of these keys. Keys that are not
    // decimal integers are skipped (logged); they never reach the statement.
    void LoadFromDatabase(Database& inDatabase, const std::vector<std::string>& inKeys);
    // The mask of a record about to be saved from this (shown) one: a bit
    // stays set only where it was set here and the new value is empty.
    std::uint32_t MaskForSave(const PresetInfoRecord& inNew) const;
    // What the browser controller applies: every field marked unchanged is
    // left empty there, which the controller takes as "keep the file's value".
    PresetBrowserController::PresetInfoRecord ToControllerRecord() const;
};

// Whether the text is a decimal integer (an optional minus, then digits only).
bool IsDecimalKey(const std::string& inText);

} // namespace Vorlake::JuceVorlakeLib
