// A colour tag's file "<database folder>/Shared/Tags/<tag>.json" and its rows
// in Tags_V2 and Preset_Tags_V2. One object serves one user action: construct
// it for a tag, apply changes, Save(true), destroy it. No change saves by itself.
// Other processes (other instances, other hosts) tag into the same files: a
// save takes the lock "<tag>.json.lock" beside the file, reads the file again
// under it and applies this object's own changes to what it holds, so no
// membership another process saved meanwhile is lost.
#pragma once

#include "Json/JsonFile.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class TagFile : public JsonFile<JsonData::Tag>
{
public:
    // Reads the tag's file (of any size) and enters or updates its Tags_V2
    // row. A file that does not read is kept beside itself
    // ("<tag>.json.broken-<date>"), what can be read of it is written back in
    // its place and the controller is told which file was damaged
    // (RecoverDamagedFile); one whose bytes cannot be read at all is left as
    // it is, and so are the tag's row and links. Throws
    // CException "Tag <name> not defined." (logged) for a name that is not
    // one of DefaultTags, and std::runtime_error without a usable database.
    TagFile(const std::string& inName, PresetBrowserController& inController);
    ~TagFile() override = default;

    // The file read again under the tag's lock, this object's changes applied
    // to it in their order, the rows synchronised (inSync), the file written.
    // A file that is not written (WasWritten false) leaves the database as the
    // file has it: the links as they were, and the tag's row (name, shown in
    // the menus) as it was when this object opened the file.
    void Save(bool inSync) override;
    // Drops the entries whose file is gone, then replaces the tag's links in
    // one transaction with one statement; false (rolled back) on failure.
    bool SyncDatabase() override;

    void AddPreset(const std::string& inPresetPath);
    void RemovePreset(const std::string& inPresetPath);
    void MovePreset(const std::string& inOldPath, const std::string& inNewPath);
    // False, and the old name kept in the row and the record, when the
    // database refuses it (another tag shows that name).
    bool SetDisplayName(const std::string& inDisplayName);
    // Whether the tag is offered in the menus (its row at once, the file at Save).
    void SetShowInMenu(bool inShown);
    // Entry path -> preset key (empty when the database does not know it),
    // for every entry kept; vanished entries are dropped.
    std::unordered_map<std::string, std::string> CheckPresets();

    const std::string& GetTagKey() const { return mTagKey; }
    // Whether the last save wrote the file.
    bool WasWritten() const { return mWritten; }
    // "The tag file <path> could not be written: <inOutcome>.", for the user.
    std::string DescribeUnwritten(const std::string& inOutcome) const
    {
        return "The tag file " + mFilePath + " could not be written: " + inOutcome + ".";
    }

private:
    // One change of this object, kept to be applied again to the file as
    // another process may have saved it meanwhile.
    struct Change
    {
        enum class Kind
        {
            Add,
            Remove,
            Move,
            DisplayName,
            ShowInMenu
        };
        Kind mKind;
        JsonData::TagPreset mPreset; // Add: the entry; Remove, Move: its path
        std::string mText;           // Move: the new path; DisplayName: the name
        bool mShown = false;         // ShowInMenu
    };

    void Init();
    // mData from what reads of a damaged file's text; says what that was.
    std::string TakeRecovered(std::string inText);
    std::string RelativePath(const std::string& inPresetPath) const;
    void Apply(const Change& inChange);
    // mData from the file as it is now (the tag's defaults when it is
    // missing; kept as it was when it does not read), then every change.
    void ReloadAndApplyChanges();
    // Replaces the tag's links by the entries of mData that the database
    // knows (inKeys from CheckPresets); false on a refused statement.
    bool ReplaceLinks(const std::unordered_map<std::string, std::string>& inKeys);
    // The tag's row as this object found it, and putting it back.
    void KeepOpenedRow();
    void RestoreOpenedRow();

    std::string mTagKey;
    std::string mFolderText;
    bool mWritten = false;
    // Whether mData was read from the file (or from what reads of it).
    bool mRead = false;
    std::vector<Change> mChanges;
    std::string mOpenedDisplayName;
    bool mOpenedShown = false;
};

} // namespace Vorlake::JuceVorlakeLib
