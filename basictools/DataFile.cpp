// The readers of RegularFile.h that log what they refuse, over its core.
#include "basictools/RegularFile.h"

#include "basictools/Log.h"
#include "basictools/TextEncoding.h"

#include <unistd.h>

#include <limits>
#include <system_error>

namespace
{

// A refusal is said unless there is nothing at the path at all.
void LogRefusal(const std::filesystem::path& inPath, std::string_view inCategory, const std::string& inWhy)
{
    std::error_code error;
    if (std::filesystem::symlink_status(inPath, error).type() != std::filesystem::file_type::not_found)
        CLog::Write(inCategory, kLogError, "File refused: ", PathToGenericUtf8(inPath), " (", inWhy, ")");
}

} // namespace

std::optional<std::string> ReadDataFile(const std::filesystem::path& inPath, std::uintmax_t inLimit,
                                        std::string_view inCategory)
{
    std::string why;
    std::optional<std::string> text = ReadRegularFile(inPath, inLimit, why);
    if (!text)
        LogRefusal(inPath, inCategory, why);
    return text;
}

int OpenDataFile(const std::filesystem::path& inPath, std::string_view inCategory, std::uintmax_t inLimit)
{
    std::string why;
    const int fd = OpenRegularFileWithin(inPath, inLimit, why);
    if (fd < 0)
        LogRefusal(inPath, inCategory, why);
    return fd;
}

bool IsReadableDataFile(const std::filesystem::path& inPath, std::string_view inCategory)
{
    const int fd = OpenDataFile(inPath, inCategory, std::numeric_limits<std::uintmax_t>::max());
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

DataFileStream::DataFileStream(const std::filesystem::path& inPath, std::string_view inCategory, std::uintmax_t inLimit)
    : std::istringstream(std::ios::in | std::ios::binary)
{
    if (std::optional<std::string> text = ReadDataFile(inPath, inLimit, inCategory))
    {
        str(std::move(*text));
        mOpen = true;
    }
    else
        setstate(std::ios::failbit);
}
