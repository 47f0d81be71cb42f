#include "Json/JsonFile.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlTools.h"

#include <filesystem>
#include <optional>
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
    // A tag or playlist file is the user's: anything but a regular file (a
    // FIFO would block the reading thread for ever) is refused, said in the
    // log with the file's path.
    std::string why;
    const std::optional<std::string> text = ReadRegularFile(path, kMaxStateBytes, why);
    if (!text)
    {
        CLog::Write(kCategory, kLogError, "[JSON] The file cannot be read: ", inPath, " (", why, ")");
        throw std::runtime_error("the file cannot be read: " + why);
    }
    ioDocument = nlohmann::json::parse(*text);
    return true;
}

bool WriteText(const std::string& inPath, const std::string& inText)
{
    std::error_code error;
    const std::filesystem::path path(inPath);
    if (!std::filesystem::exists(path, error))
        std::filesystem::create_directories(path.parent_path(), error);
    // The one atomic writer: a unique temporary file in the same folder,
    // created exclusively, renamed over the file; a link at the file's place
    // is replaced, never followed.
    if (WriteFileAtomically(path, inText))
        return true;
    LogInvalidData(inPath, "the file could not be written");
    return false;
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
