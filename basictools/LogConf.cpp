#include "basictools/LogConf.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "platform/win32/Win32.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iostream>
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

LogConf CLog::ReadConfFile(const std::string& inPath)
{
    LogConf conf;
    std::ifstream file(inPath, std::ios::binary);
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
                std::cout << ("## WARNING : this line is ignored as not well-formed " + line + "\n");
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
        std::cout << ("## " + key + " : " + value + "\n");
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
        if (!std::ifstream(inConfPath, std::ios::binary).is_open())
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
        // directory); without a desktop folder no file is opened.
        const std::string desktop = Vorlake::GetKnownFolderPath(FOLDERID_Desktop);
        name = desktop.empty() ? std::string() : desktop + "/" + name;
    }
    if (name.empty())
        return; // an empty name opens nothing

    if (inRotation > 0)
    {
        const std::string counterFile = LogRotationCounterFile(name);
        int index = 0;
        {
            std::ifstream counter(counterFile);
            long long previous = 0;
            if (counter >> previous)
                index = static_cast<int>(((previous + 1) % inRotation + inRotation) % inRotation);
        }
        {
            std::ofstream counter(counterFile, std::ios::trunc);
            if (counter)
                counter << index;
        }
        name = LogRotationFileName(name, index);
    }
    else if (inExtendedFilename)
    {
        name += LogDateSuffix(mStartTime / 10000000);
    }

    // A log file already open (a reconfiguration) is closed first.
    CloseLogFile();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
    {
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
