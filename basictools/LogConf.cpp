#include "basictools/LogConf.h"

#include "basictools/AtomicFile.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/TextEncoding.h"
#include "platform/win32/Win32.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The log file's buffer: unbuffered, one write() per insertion, so lines written
// by concurrent threads never interleave or race inside the buffer. Opened for
// appending after truncation, which keeps each line's write atomic.
class LogFileBuf : public std::streambuf
{
public:
    explicit LogFileBuf(int inFd) : mFd(inFd) {}
    ~LogFileBuf() override
    {
        if (mFd >= 0)
            ::close(mFd);
    }

protected:
    std::streamsize xsputn(const char* inData, std::streamsize inCount) override
    {
        std::streamsize done = 0;
        while (done < inCount)
        {
            const ssize_t n = ::write(mFd, inData + done, static_cast<std::size_t>(inCount - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }
    int_type overflow(int_type inChar) override
    {
        if (traits_type::eq_int_type(inChar, traits_type::eof()))
            return traits_type::not_eof(inChar);
        const char c = traits_type::to_char_type(inChar);
        return xsputn(&c, 1) == 1 ? inChar : traits_type::eof();
    }

private:
    int mFd;
};

// atoi without its undefined behaviour on overflow: blanks, sign, digits; the
// value is clamped to int.
int ReadInt(const std::string& inText)
{
    const long value = std::strtol(inText.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The standard string-to-int conversion: unreadable or out of range counts as 0.
int ReadIntStrict(const std::string& inText)
{
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(inText.c_str(), &end, 10);
    if (end == inText.c_str() || errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return 0;
    return static_cast<int>(value);
}

bool StartsWith(std::string_view inText, std::string_view inPrefix)
{
    return inText.substr(0, inPrefix.size()) == inPrefix;
}

// Where the extension of a file name begins: its last '.' with no separator
// after it, else the end of the name.
std::size_t ExtensionPosition(const std::string& inName)
{
    const std::size_t dot = inName.rfind('.');
    if (dot == std::string::npos)
        return inName.size();
    if (inName.find_first_of("/\\", dot) != std::string::npos)
        return inName.size();
    return dot;
}

// A line of log.conf as echoed to the console. A line holds 255 characters;
// a longer one (a damaged or binary file) is echoed cut to that length.
constexpr std::size_t kEchoedLineLength = 255;
std::string CutForEcho(const std::string& inText)
{
    if (inText.size() <= kEchoedLineLength)
        return inText;
    return inText.substr(0, kEchoedLineLength) + "... (" + std::to_string(inText.size()) + " characters)";
}

// Opens a log target without ever blocking (a FIFO or a device would hold the
// plug-in's creation for ever) and keeps it only when it is a regular file.
// A link is never followed: the log (truncated when opened) would otherwise
// replace whatever file the link leads to, outside the log folder.
// -1 (and the reason in outWhy) otherwise.
int OpenRegularFile(const std::string& inPath, int inFlags, std::string& outWhy)
{
    return OpenRegularFileWith(inPath, inFlags | O_NOFOLLOW, outWhy);
}

// The rotation counter kept in its file; nullopt when there is none to read.
std::optional<long long> ReadRotationCounter(const std::string& inPath)
{
    std::string why;
    const int fd = OpenRegularFile(inPath, O_RDONLY, why);
    if (fd < 0)
        return std::nullopt;
    char text[32] = {};
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0)
        return std::nullopt;
    // strtoll saturates at LLONG_MIN/LLONG_MAX for out-of-range values.
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return std::nullopt;
    return value;
}

// The counter is replaced whole through the atomic writer: truncating it in
// place lost the old number whenever the write then failed (a full disk), and
// the next start would then begin again at 0 instead of computing the same
// number again. A link or anything but a regular file is still refused, never
// replaced.
void WriteRotationCounter(const std::string& inPath, int inIndex)
{
    struct stat existing;
    if (::lstat(inPath.c_str(), &existing) == 0)
    {
        std::string why;
        const int fd = OpenRegularFile(inPath, O_RDONLY, why);
        if (fd < 0)
        {
            std::cout << ("#### Log rotation counter " + inPath + " not written: " + why + "\n");
            return;
        }
        ::close(fd);
    }
    if (!WriteFileAtomically(std::filesystem::u8path(inPath), std::to_string(inIndex)))
        std::cout << ("#### Log rotation counter " + inPath + " not written: the write failed\n");
}

std::mutex gLoggingUsersMutex;
int gLoggingUsers = 0;
} // namespace

std::string LogRotationCounterFile(const std::string& inLogName)
{
    std::string name = inLogName;
    name.insert(ExtensionPosition(name), "_N");
    return name;
}

std::string LogRotationFileName(const std::string& inLogName, int inIndex)
{
    std::string name = inLogName;
    name.insert(ExtensionPosition(name), "_" + std::to_string(inIndex));
    return name;
}

std::string LogDateSuffix(long long inSecondsSince1970)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t seconds = static_cast<std::time_t>(inSecondsSince1970);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return {};
    // The C library's date text with blanks as "_" and ":" as "-", the weekday
    // dropped and the year moved to the front.
    char text[64];
    std::snprintf(text, sizeof(text), "_%04d_%s_%2d_%02d-%02d-%02d", local.tm_year + 1900, kMonths[local.tm_mon % 12],
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::string suffix = text;
    for (char& c : suffix)
        if (c == ' ')
            c = '_';
    return suffix;
}

std::string ExpandLogOutputVariable(const std::string& inValue, const std::string& inConfPath)
{
    const std::size_t open = inValue.find("${");
    if (open == std::string::npos)
        return inValue;
    // The first "}" of the value closes the reference: one before the "${"
    // leaves no variable to read.
    const std::size_t close = inValue.find('}');
    if (close == std::string::npos || close < open)
        return inValue;
    const std::string variable = inValue.substr(open, close - open + 1);
    std::string folder;
    if (variable == "${DESKTOP_DIR}")
        folder = Vorlake::GetKnownFolderPath(FOLDERID_Desktop);
    else if (variable == "${DOWNLOADS_DIR}")
        folder = Vorlake::GetKnownFolderPath(FOLDERID_Downloads);
    else if (variable == "${USER_DIR}")
        folder = Vorlake::GetKnownFolderPath(FOLDERID_Profile);
    else if (variable == "${CONF_DIR}")
        folder = Vorlake::GetParentDirectory(inConfPath);
    // A folder the system lacks would put the log at the root of the file
    // system, truncating any file of that name there: the value stays.
    if (folder.empty())
        return inValue;
    std::string expanded = inValue;
    expanded.replace(open, variable.size(), folder);
    return expanded;
}

LogConf CLog::ReadConfFile(const std::string& inPath)
{
    LogConf conf;
    // Read without a log line: the log is what this file configures.
    std::string why;
    std::istringstream file(ReadRegularFile(std::filesystem::u8path(inPath), kMaxDataFileBytes, why).value_or(""));
    bool rotateSet = false;
    bool debugAll = false;
    std::string line;
    // Lines of any length are read whole; reading always goes on to the end.
    while (std::getline(file, line))
    {
        std::erase(line, '\r');
        std::erase(line, '\n');
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        if (StartsWith(line, "//") || StartsWith(line, "#"))
            continue;
        std::vector<std::string> tokens;
        SplitString(line, tokens, " \t", false);
        if (tokens.size() != 2)
        {
            if (!StartsWith(tokens.front(), "PERF_"))
                std::cout << ("## WARNING : this line is ignored as not well-formed " + CutForEcho(line) + "\n");
            continue;
        }
        const std::string& key = tokens[0];
        const std::string& value = tokens[1];
        if (StartsWith(key, "PERF_"))
            continue;
        const bool known = key == "OutputFile" || key == "ExtendedFilename" || key == "LogRotate" ||
                           key == "LogInRelease" || key == "LogOutputColors" || key == "DebugAllFlag" ||
                           key == "CsvFormat";
        if (!known)
        {
            if (conf.mCategories.find(key) == conf.mCategories.end())
                conf.mCategories.emplace(key, debugAll ? int(kLogDebug) : LevelFromName(value));
            continue;
        }
        std::cout << ("## " + CutForEcho(key) + " : " + CutForEcho(value) + "\n");
        if (key == "OutputFile")
            conf.OutputFile = value;
        else if (key == "ExtendedFilename")
        {
            if (!(rotateSet && conf.LogRotate != 0))
                conf.ExtendedFilename = ReadInt(value) > 0;
        }
        else if (key == "LogRotate")
        {
            conf.LogRotate = ReadInt(value);
            rotateSet = true;
            if (conf.LogRotate > 0)
                conf.ExtendedFilename = false;
        }
        else if (key == "LogInRelease")
            conf.LogInRelease = ReadInt(value) > 0;
        else if (key == "LogOutputColors")
            conf.LogOutputColors = ReadInt(value) > 0;
        else if (key == "DebugAllFlag")
            debugAll = ReadIntStrict(value) > 0;
        else if (key == "CsvFormat")
            conf.CsvFormat = ReadInt(value) > 0;
    }
    return conf;
}

void CLog::InitLog(const std::string& inConfPath, const std::string& inOutputOverride, bool inReportMissing)
{
    if (inConfPath.empty())
    {
        std::cout << "#### Log conf file empty.\n";
    }
    else
    {
        std::cout << std::left;
#ifdef KYV_AAX_SHELL
        // The shell always says that its configuration file is missing.
        inReportMissing = true;
#endif
        std::string why;
        const int fd = OpenRegularFileForReading(std::filesystem::u8path(inConfPath), why);
        if (fd >= 0)
            ::close(fd);
        // A file that is there but cannot be read (a folder, a FIFO, no right)
        // says why, whatever the caller asked: "not found" would send the user
        // looking for a file that exists.
        std::error_code error;
        if (fd < 0 && std::filesystem::symlink_status(std::filesystem::u8path(inConfPath), error).type() !=
                          std::filesystem::file_type::not_found)
            std::cout << ("Conf file " + inConfPath + " not read: " + why + ".\n");
        else if (fd < 0)
        {
            if (inReportMissing)
                std::cout << ("Conf file " + inConfPath + " not found.\n");
        }
        else
        {
            LogConf conf = ReadConfFile(inConfPath);
            CloseLogFile();
            {
                std::unique_lock<std::shared_mutex> lock(mTableMutex);
                mConf.mCategories = std::move(conf.mCategories);
            }
            mConf.OutputFile = std::move(conf.OutputFile);
#ifdef KYV_AAX_SHELL
            mConf.OutputFile = ExpandLogOutputVariable(mConf.OutputFile, inConfPath);
#endif
            // A relative path with a folder is the conf file's, never the host's
            // working folder: the log, truncated when opened, would otherwise
            // replace a same-named file in whatever folder the host was started
            // from (a bare file name still goes to the desktop).
            if (const std::filesystem::path output = std::filesystem::u8path(mConf.OutputFile);
                output.is_relative() && mConf.OutputFile.find_first_of("/\\") != std::string::npos)
                mConf.OutputFile = PathToGenericUtf8(std::filesystem::u8path(inConfPath).parent_path() / output);
            mConf.LogRotate = conf.LogRotate;
            mConf.ExtendedFilename = conf.ExtendedFilename;
            mConf.LogInRelease = conf.LogInRelease;
            mConf.LogOutputColors = conf.LogOutputColors;
            mConf.mFileOpen = false;
            mConf.CsvFormat = conf.CsvFormat;
            if (mConf.LogInRelease && mConsole == 0)
            {
                OutputDebugStringA("InitLog");
                // The process's standard output is its console here: nothing to
                // attach or allocate.
                mConsole = 1;
            }
            UpdateActive();
        }
    }
    if (!inOutputOverride.empty())
        mConf.OutputFile = inOutputOverride;
    RedirectStdout(mConf.OutputFile, mConf.ExtendedFilename, mConf.LogRotate);
}

void CLog::RedirectStdout(const std::string& inFileName, bool inExtendedFilename, int inRotation)
{
    std::string name = inFileName;
    if (!name.empty() && name.find_first_of("/\\") == std::string::npos)
    {
        // A bare file name goes to the user's desktop folder (never the current
        // directory). Without a desktop folder no file is opened: "/" + name
        // would truncate a same-named file at the root of the file system. The
        // line says why, so that whoever configured the file is not left
        // looking for a log that never came.
        const std::string desktop = Vorlake::GetKnownFolderPath(FOLDERID_Desktop);
        if (desktop.empty())
            std::cout << "#### No desktop folder: log file " << name << " not opened." << std::endl;
        name = desktop.empty() ? std::string() : desktop + "/" + name;
    }
    if (name.empty())
        return; // an empty name opens nothing

    if (inRotation > 0)
    {
        const std::string counterFile = LogRotationCounterFile(name);
        // The counter saturates: a file holding the largest number stays on it.
        int index = 0;
        if (const std::optional<long long> previous = ReadRotationCounter(counterFile))
        {
            const long long next = *previous == LLONG_MAX ? *previous : *previous + 1;
            index = static_cast<int>((next % inRotation + inRotation) % inRotation);
        }
        WriteRotationCounter(counterFile, index);
        name = LogRotationFileName(name, index);
    }
    else if (inExtendedFilename)
    {
        name += LogDateSuffix(mStartTime / 10000000);
    }

    // A log file already open (a reconfiguration) is closed first.
    CloseLogFile();
    std::string why;
    const int fd = OpenRegularFile(name, O_WRONLY | O_CREAT | O_APPEND, why);
    if (fd < 0 || ::ftruncate(fd, 0) != 0)
    {
        if (fd >= 0)
        {
            why = std::strerror(errno);
            ::close(fd);
        }
        std::cout << ("#### Log file " + name + " not opened: " + why + "\n");
        UpdateActive();
        return;
    }
    mConf.mFile = std::make_unique<LogFileBuf>(fd);
    mConf.mFileOpen = true;
    std::cout << ("#### Redirect stdout to file " + name + "\n");
    std::cout.flush();
    mSavedCoutBuf = std::cout.rdbuf(mConf.mFile.get());
    std::cout << ("#### Stdout redirected to file " + name + "\n");
    {
        std::lock_guard<std::mutex> lock(mOpenedNameMutex);
        mOpenedFileName = name;
    }
    UpdateActive();
}

std::mutex& GetLoggingUsersMutex()
{
    return gLoggingUsersMutex;
}

int GetLoggingUserCount()
{
    std::lock_guard<std::mutex> lock(gLoggingUsersMutex);
    return gLoggingUsers;
}

void InitLogging()
{
    std::lock_guard<std::mutex> lock(gLoggingUsersMutex);
    if (gLoggingUsers == 0)
    {
        Vorlake::Resources* resources = Vorlake::Resources::GetInstance();
        resources->EnsureInitialized();
        std::string folder;
        if (resources->FindFile("log.conf", folder, true))
        {
            CLog* log = CLog::GetInstance();
            std::lock_guard<std::mutex> logLock(log->GetMutex());
            log->InitLog(folder + "log.conf", "", true);
        }
    }
    ++gLoggingUsers;
}

void ReleaseLogging()
{
    std::lock_guard<std::mutex> lock(gLoggingUsersMutex);
    if (--gLoggingUsers <= 0)
    {
        gLoggingUsers = 0;
        CLog::DestroyInstance();
    }
}
