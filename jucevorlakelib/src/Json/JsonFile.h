// One user file of the preset database folder (a tag or a playlist) with its
// typed record. The file is the master copy; the database rows that mirror it
// are rebuilt by SyncDatabase, and Save(true) writes the file only once they
// agree with it.
#pragma once

#include "Json/JsonData.h"

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;
class PresetBrowserModel;

// How a file of the database folder read.
enum class FileRead
{
    // Nothing at the path.
    Missing,
    // The record is the file's.
    Read,
    // Something is there that does not read (the reason is given and logged).
    Damaged,
};

// The text-level part of reading and writing, shared by every record type.
namespace JsonFileIo
{
// Streams the regular file at the path through inRead, which reads the record
// or refuses with the reason. A file that does not open or read is logged
// with its path and the reason ("[INVALID JSON] The json file is not valid").
FileRead ReadFile(const std::string& inPath, const std::function<bool(std::istream&, std::string&)>& inRead,
                  std::string& outWhy);
// Writes the text to a temporary file beside the path and renames it over the
// file, so a failed write leaves the old file as it was. Missing folders are
// made. False (logged with the file's path) on failure.
bool WriteText(const std::string& inPath, const std::string& inText);
// Logs "[INVALID JSON] The json data is not valid " + the path and the reason.
void LogInvalidData(const std::string& inPath, const std::string& inReason);

// A file that is there and does not read, before anything writes over it.
struct DamagedFile
{
    // Its bytes (kMaxDataFileBytes at most); none when they cannot be read.
    std::optional<std::string> mText;
    // The copy of them beside it, "<file>.broken-<date>"; empty when none
    // could be made.
    std::filesystem::path mKept;
    // Why the bytes or the copy are missing.
    std::string mWhy;
};
// Reads the damaged file's bytes and keeps a copy of them beside it.
DamagedFile KeepDamagedFile(const std::string& inPath);
// Logs the user's message about a damaged file and hands it to the
// controller: the file ("The <kind> file <path>"), what is wrong with it,
// what was read back of it (inReadBack) and where its copy lies, or that it
// is left as it is and why.
void ReportDamagedFile(PresetBrowserController* inController, const char* inKind, const std::string& inPath,
                       const std::string& inWhatIsWrong, const DamagedFile& inFile, const std::string& inReadBack);

// The entries a file lists whose presets are gone, said in one line however
// many there are: a library that lost a folder would otherwise log a line
// for each of thousands (100,000 for as many), at every scan, so the log's
// rotation would push out every earlier line (the ones a support request
// needs) and the scan would spend its time writing them.
class GoneEntries
{
public:
    void Add(const std::string& inPath);
    // When there were any: the lead text and the first few (one gone entry:
    // the lead and its path alone), then how many there were in all and in
    // which file.
    void Log(const char* inCategory, const std::string& inFile, std::string_view inLead) const;

private:
    std::size_t mCount = 0;
    std::vector<std::string> mFirst;
};
} // namespace JsonFileIo

template <typename T>
class JsonFile
{
public:
    JsonFile(PresetBrowserController* inController, PresetBrowserModel* inModel)
        : mController(inController), mModel(inModel)
    {
    }
    virtual ~JsonFile() = default;
    JsonFile(const JsonFile&) = default;
    JsonFile& operator=(const JsonFile&) = default;

    // Without sync: writes mData. With sync: SyncDatabase first, and writes
    // only when it succeeded.
    virtual void Save(bool inSync) = 0;
    virtual bool SyncDatabase() = 0;

    // The record read from the file as its text comes (a file of any size
    // takes the memory of its record). Missing or damaged: the record stays
    // as it was; a damaged file is logged and outWhy says what is wrong.
    static FileRead ReadJsonFile(const std::string& inPath, T& ioRecord, std::string& outWhy)
    {
        return JsonFileIo::ReadFile(
            inPath,
            [&ioRecord](std::istream& ioStream, std::string& outError) {
                T record;
                if (!JsonData::FromJsonStream(ioStream, record, outError))
                    return false;
                ioRecord = std::move(record);
                return true;
            },
            outWhy);
    }
    // True when the file now holds the record; a failure is logged and
    // leaves the previous file byte for byte.
    static bool SerializeJsonFile(const std::string& inPath, const T& inRecord)
    {
        std::string text;
        try
        {
            text = JsonData::ToJsonText(inRecord);
        }
        catch (const std::exception& error)
        {
            JsonFileIo::LogInvalidData(inPath, error.what());
            return false;
        }
        return JsonFileIo::WriteText(inPath, text);
    }

    const std::string& GetName() const { return mName; }
    const std::string& GetFilePath() const { return mFilePath; }
    const T& GetData() const { return mData; }
    T& GetData() { return mData; }

protected:
    // The file is there and does not read (inWhy says why): its bytes are
    // kept beside it, inRecover(bytes) makes mData of what reads of them and
    // says what that was, and the log and the controller are told. False
    // when the bytes cannot be read: then the file and the rows the database
    // holds of it stay as they are (mKeepRows), and mData is left alone.
    template <typename Recover>
    bool RecoverDamagedFile(const char* inKind, const std::string& inWhy, Recover&& inRecover)
    {
        JsonFileIo::DamagedFile damaged = JsonFileIo::KeepDamagedFile(mFilePath);
        std::string readBack;
        if (damaged.mText)
            readBack = inRecover(std::move(*damaged.mText));
        mLeaveFile = damaged.mKept.empty();
        mKeepRows = !damaged.mText;
        JsonFileIo::ReportDamagedFile(mController, inKind, mFilePath, inWhy, damaged, readBack);
        return !mKeepRows;
    }

    PresetBrowserController* mController;
    PresetBrowserModel* mModel;
    std::string mName;
    std::string mFilePath;
    T mData;
    // The damaged file could not be kept aside: it is never written over.
    bool mLeaveFile = false;
    // Nothing of the damaged file could be read: its rows are not replaced.
    bool mKeepRows = false;
};

} // namespace Vorlake::JuceVorlakeLib
