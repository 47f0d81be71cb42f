#include "Json/JsonFile.h"

#include "basictools/Log.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Vorlake::JuceVorlakeLib::JsonFileIo
{
namespace
{
constexpr const char* kCategory = "preset";
} // namespace

bool ReadDocument(const std::string& inPath, nlohmann::json& ioDocument)
{
    std::error_code error;
    const std::filesystem::path path(inPath);
    if (!std::filesystem::exists(path, error))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("the file cannot be opened");
    ioDocument = nlohmann::json::parse(in);
    return true;
}

bool WriteText(const std::string& inPath, const std::string& inText)
{
    const std::filesystem::path path(inPath);
    const std::filesystem::path temporary(inPath + ".tmp");
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        std::filesystem::create_directories(path.parent_path(), error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << inText;
        out.close();
        if (!out)
        {
            LogInvalidData(inPath, "the file could not be written");
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error)
    {
        LogInvalidData(inPath, "the file could not be replaced: " + error.message());
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

void LogInvalidFile(const std::string& inPath)
{
    CLog::Write(kCategory, kLogError, "[INVALID JSON] The json file is not valid ", inPath);
}

void LogInvalidData(const std::string& inPath, const std::string& inReason)
{
    CLog::Write(kCategory, kLogError, "[INVALID JSON] The json data is not valid ", inPath, " ", inReason);
}

} // namespace Vorlake::JuceVorlakeLib::JsonFileIo
