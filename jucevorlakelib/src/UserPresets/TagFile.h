// A default tag's JSON file, "<presets root>/Shared/Tags/<name>.json": the
// tag's index, names, colour, menu flag and tagged presets. Only the seven
// default tags have files; the file name comes from the tag's own name, never
// from the file's content.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserModel;

struct TagPreset
{
    std::string mName;
    std::string mPath;
    std::string mDateAdded;
};

struct TagData
{
    int mVersion = 1;
    int mIndex = 0;
    std::string mName;
    std::string mDisplayName;
    // Six hexadecimal digits, RRGGBB.
    std::string mColour;
    bool mShowInMenu = true;
    std::vector<TagPreset> mPresets;
};

// The tag file's JSON: parsed (false, with the reason, when the text is no
// tag object) and written (sorted keys, no blanks).
bool ParseTagJson(const std::string& inText, TagData& outData, std::string& outError);
std::string TagJsonText(const TagData& inData);

class TagFile
{
public:
    // The defaults of the seven tags, in their order.
    static const std::vector<TagData>& DefaultTags();
    // Reads the tag's file when there is one and enters the tag's row.
    // Throws CException "Tag <name> not defined." for a name that is not a
    // default tag (logged).
    TagFile(const std::string& inName, PresetBrowserModel& ioModel);

    // Drops the presets found neither in the database nor on disk, then
    // replaces the tag's links by one per remaining preset in one
    // transaction; true when that worked or nothing remains.
    bool SyncWithDatabase();
    // Writes the file through a temporary file renamed over it (folders made
    // as needed); false, the old file untouched, when that fails.
    bool SerializeJsonFile() const;

    const TagData& GetData() const { return mData; }
    const std::string& GetKey() const { return mKey; }
    const std::filesystem::path& GetPath() const { return mPath; }

private:
    PresetBrowserModel& mModel;
    std::filesystem::path mPath;
    TagData mData;
    std::string mKey;
};

} // namespace Vorlake::JuceVorlakeLib
