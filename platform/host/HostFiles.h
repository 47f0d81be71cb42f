// Files the host reads and writes, with errors that name the file and the cause
// ("is a directory", "permission denied", "no such file or directory").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ibstream.h"

namespace kyvhost
{

// The system's text for an errno value, starting in lower case.
std::string describeErrno(int error);

// The whole file; throws HostError "Cannot read WHAT PATH: CAUSE".
std::vector<char> readWholeFile(const std::string& path, const std::string& what);

// A file read as a plug-in state stream: read, seek and tell on the open file,
// so the plug-in can learn its size and refuse one too large without the host
// holding its bytes. Errors opening it are HostError naming WHAT and the file.
class FileStream : public Steinberg::FObject, public Steinberg::IBStream
{
public:
    FileStream(const std::string& path, const std::string& what);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    // A read-only stream: writing is refused.
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    DEFINE_INTERFACES
    DEF_INTERFACE(Steinberg::IBStream)
    END_DEFINE_INTERFACES(Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    std::FILE* mFile = nullptr;
};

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
