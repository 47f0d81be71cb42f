// One user file of the preset database folder (a tag or a playlist) with its
// typed record. The file is the master copy; the database rows that mirror it
// are rebuilt by SyncDatabase, and Save(true) writes the file only once they
// agree with it.
#pragma once

#include "Json/JsonData.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;
class PresetBrowserModel;

// The text-level part of reading and writing, shared by every record type.
namespace JsonFileIo
{
// False (document untouched) when nothing exists at the path. Else true with
// the parsed document, or throws for a file that cannot be read or parsed.
bool ReadDocument(const std::string& inPath, nlohmann::json& ioDocument);
// Writes the text to a temporary file beside the path and renames it over the
// file, so a failed write leaves the old file as it was. Missing folders are
// made. False (logged with the file's path) on failure.
bool WriteText(const std::string& inPath, const std::string& inText);
// Logs "[INVALID JSON] The json file is not valid " + the path.
void LogInvalidFile(const std::string& inPath);
// Logs "[INVALID JSON] The json data is not valid " + the path and the reason.
void LogInvalidData(const std::string& inPath, const std::string& inReason);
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

    // Nothing at the path: document and record stay. A file that cannot be
    // read, parsed or converted is logged and leaves the record as it was
    // (the document holds the parsed text when only the conversion failed).
    // True when the record was read from the file.
    static bool ParseJsonFile(const std::string& inPath, nlohmann::json& ioDocument, T& ioRecord)
    {
        try
        {
            if (!JsonFileIo::ReadDocument(inPath, ioDocument))
                return false;
            T record = ioDocument.template get<T>();
            ioRecord = std::move(record);
            return true;
        }
        catch (const std::exception&)
        {
            JsonFileIo::LogInvalidFile(inPath);
            return false;
        }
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
    const nlohmann::json& GetJson() const { return mJson; }
    const T& GetData() const { return mData; }
    T& GetData() { return mData; }

protected:
    PresetBrowserController* mController;
    PresetBrowserModel* mModel;
    std::string mName;
    std::string mFilePath;
    nlohmann::json mJson;
    T mData;
};

} // namespace Vorlake::JuceVorlakeLib
