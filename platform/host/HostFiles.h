// Files the host reads and writes, with errors that name the file and the cause
// ("is a directory", "permission denied", "no such file or directory").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kyvhost
{

// The system's text for an errno value, starting in lower case.
std::string describeErrno(int error);

// The whole file; throws HostError "Cannot read WHAT PATH: CAUSE".
std::vector<char> readWholeFile(const std::string& path, const std::string& what);

// A file written in pieces and put in place only when complete. It is created
// at once (as a temporary file beside the target), so a path that cannot be
// written fails before any work is done; commit() renames it over the target,
// and a file never committed is removed. Errors are HostError naming the target.
class OutputFile
{
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, size_t size);
    void writeAt(uint64_t offset, const void* data, size_t size);
    void commit();
    const std::string& path() const { return mPath; }

private:
    [[noreturn]] void fail(int error) const;

    std::string mPath;
    std::string mTemporary;
    std::FILE* mFile = nullptr;
};

// Throws what writing the file would: for outputs checked before the work.
void checkCanWrite(const std::string& path);

// Writes the bytes to the file through an OutputFile.
void writeWholeFile(const std::string& path, const std::vector<char>& bytes);

} // namespace kyvhost
