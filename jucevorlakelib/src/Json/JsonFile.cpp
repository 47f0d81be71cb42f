#include "Json/JsonFile.h"

#include "PresetBrowser/PresetBrowserController.h"
#include "basictools/AtomicFile.h"
#include "basictools/KeptCopy.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"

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

FileRead ReadFile(const std::string& inPath, const std::function<bool(std::istream&, std::string&)>& inRead,
                  std::string& outWhy)
{
    std::error_code error;
    const std::filesystem::path path(inPath);
    if (!std::filesystem::exists(path, error))
        return FileRead::Missing;
    // A tag or playlist file is the user's: anything but a regular file (a
    // FIFO would block the reading thread for ever) is refused, said in the
    // log with the file's path.
    RegularFileStream stream(path);
    if (!stream.is_open())
    {
        CLog::Write(kCategory, kLogError, "[INVALID JSON] The json file is not valid ", inPath);
        // Why, on a line of its own: a file that is no regular file (a FIFO)
        // or that the user may not read is told apart from a broken one.
        CLog::Write(kCategory, kLogError, "[INVALID JSON] ", inPath, " (", stream.Why(), ")");
        outWhy = "it cannot be read: " + stream.Why();
        return FileRead::Damaged;
    }
    std::string why;
    if (inRead(stream, why))
        return FileRead::Read;
    // A read that failed on the way is why the text broke off.
    outWhy = stream.Why().empty() ? why : "it cannot be read: " + stream.Why();
    CLog::Write(kCategory, kLogError, "[INVALID JSON] The json file is not valid ", inPath);
    CLog::Write(kCategory, kLogError, "[INVALID JSON] ", inPath, " (", outWhy, ")");
    return FileRead::Damaged;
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

void LogInvalidData(const std::string& inPath, const std::string& inReason)
{
    CLog::Write(kCategory, kLogError, "[INVALID JSON] The json data is not valid ", inPath, " ", inReason);
}

DamagedFile KeepDamagedFile(const std::string& inPath)
{
    DamagedFile damaged;
    const std::filesystem::path path(inPath);
    // Every byte of a damaged file is read at once to find what still reads:
    // a file larger than any data file is left as it is instead.
    damaged.mText = ReadRegularFile(path, kMaxDataFileBytes, damaged.mWhy);
    if (!damaged.mText)
        return damaged;
    const std::filesystem::path kept = KeptCopyPath(path, "broken");
    std::error_code error;
    std::filesystem::copy_file(path, kept, error);
    if (error)
        damaged.mWhy = error.message();
    else
        damaged.mKept = kept;
    return damaged;
}

void ReportDamagedFile(PresetBrowserController* inController, const char* inKind, const std::string& inPath,
                       const std::string& inWhatIsWrong, const DamagedFile& inFile, const std::string& inReadBack)
{
    std::string message = std::string("The ") + inKind + " file " + inPath + " is damaged (" + inWhatIsWrong + ")";
    if (!inFile.mText)
        message += " and cannot be read back (" + inFile.mWhy +
                   "): it is left as it is, and the library keeps what it held of it.";
    else if (inFile.mKept.empty())
        message += " and could not be kept aside (" + inFile.mWhy + "): it is left as it is.";
    else
        message += ": " + inReadBack + ". The damaged file is kept as " + inFile.mKept.string() + ".";
    CLog::Write(kCategory, kLogError, "[JSON] ", message);
    if (inController != nullptr)
        inController->ReportDamagedFile(message);
}

void GoneEntries::Add(const std::string& inPath)
{
    constexpr std::size_t kNamed = 3;
    if (++mCount <= kNamed)
        mFirst.push_back(inPath);
}

void GoneEntries::Log(const char* inCategory, const std::string& inFile, std::string_view inLead) const
{
    if (mCount == 0)
        return;
    std::string names;
    for (const std::string& name : mFirst)
        names += (names.empty() ? "" : ", ") + name;
    if (mCount > mFirst.size())
        names += " and " + std::to_string(mCount - mFirst.size()) + " more";
    CLog::Write(inCategory, kLogError, inLead, names,
                mCount == 1 ? std::string() : " (" + std::to_string(mCount) + " entries of " + inFile + ")");
}

} // namespace Vorlake::JuceVorlakeLib::JsonFileIo
