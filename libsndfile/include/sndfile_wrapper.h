// The sound-file library, bound at run time, and the small owner of one open
// sound file on top of it. The library is not linked: the first sound-file
// operation of the process loads libsndfile (the maker's shared library folders
// first, then the system's copy) and binds its entry points by name.
#pragma once

#include "basictools/DynamicLibrary.h"
#include "basictools/Exception.h"

#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vorlake
{

// What calling an entry point the loaded library lacks throws: a
// std::bad_function_call, as an empty function object gives, whose text names
// the entry point (the bare one says only "bad_function_call").
class SndfileMissingEntryPoint : public std::bad_function_call
{
public:
    explicit SndfileMissingEntryPoint(const char* inName)
        : mText(std::string("libsndfile: entry point ") + inName + " is missing from the loaded library.")
    {
    }
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

// One entry point of the library, or nothing when the loaded library lacks
// it (the library is loaded with every name looked up; operations whose entry
// points are present keep working).
template <typename Signature>
class SndfileEntry;

template <typename Result, typename... Arguments>
class SndfileEntry<Result(Arguments...)>
{
public:
    using Function = std::function<Result(Arguments...)>;
    using Pointer = Result (*)(Arguments...);

    explicit SndfileEntry(const char* inName) : mName(inName) {}

    void Bind(Function inFunction) { mFunction = std::move(inFunction); }
    bool IsBound() const { return static_cast<bool>(mFunction); }
    const char* GetName() const { return mName; }
    const Function& GetFunction() const { return mFunction; }

    Result operator()(Arguments... inArguments) const
    {
        if (!mFunction)
            throw SndfileMissingEntryPoint(mName);
        return mFunction(inArguments...);
    }

private:
    const char* mName;
    Function mFunction;
};

// The process-wide table of bound entry points. The library member comes last:
// destruction frees the library first, then the entries (which only hold
// addresses).
class SndfileApi
{
public:
    // Locates and loads the library and binds every entry point. Throws
    // std::runtime_error "ERROR : unable to find libsndfile-2 folder" when
    // neither the system nor a shared folder has it, and "ERROR : unable to
    // load libsndfile at PATH: REASON" when the file found does not load.
    SndfileApi();
    SndfileApi(const SndfileApi&) = delete;
    SndfileApi& operator=(const SndfileApi&) = delete;

    // The library's name in the shared folders (a ".so" file in their "x64" folder).
    static constexpr const char* kLibraryName = "libsndfile-2";
    // The system's copy, found by the system loader.
    static constexpr const char* kSystemLibrary = "libsndfile.so.1";

    SndfileEntry<SNDFILE*(const char*, int, SF_INFO*)> sf_open{"sf_open"};
    // Paths as UTF-16. Where the library has no wide open (only its Windows
    // builds export one) the path goes to sf_open as UTF-8.
    SndfileEntry<SNDFILE*(const char16_t*, int, SF_INFO*)> sf_wchar_open{"sf_wchar_open"};
    SndfileEntry<int(SNDFILE*)> sf_close{"sf_close"};
    SndfileEntry<sf_count_t(SNDFILE*, float*, sf_count_t)> sf_readf_float{"sf_readf_float"};
    SndfileEntry<sf_count_t(SNDFILE*, sf_count_t, int)> sf_seek{"sf_seek"};
    SndfileEntry<const char*(SNDFILE*)> sf_strerror{"sf_strerror"};
    SndfileEntry<sf_count_t(SNDFILE*, const float*, sf_count_t)> sf_writef_float{"sf_writef_float"};
    SndfileEntry<void(SNDFILE*)> sf_write_sync{"sf_write_sync"};
    SndfileEntry<SF_CHUNK_ITERATOR*(SNDFILE*, const SF_CHUNK_INFO*)> sf_get_chunk_iterator{"sf_get_chunk_iterator"};
    SndfileEntry<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_size{"sf_get_chunk_size"};
    SndfileEntry<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> sf_get_chunk_data{"sf_get_chunk_data"};
    SndfileEntry<SNDFILE*(SF_VIRTUAL_IO*, int, SF_INFO*, void*)> sf_open_virtual{"sf_open_virtual"};
    SndfileEntry<int(SNDFILE*, int, void*, int)> sf_command{"sf_command"};
    SndfileEntry<sf_count_t(SNDFILE*, short*, sf_count_t)> sf_readf_short{"sf_readf_short"};

    // The names the loaded library lacks, in binding order.
    const std::vector<std::string>& GetMissingEntryPoints() const { return mMissing; }
    // The path or system name the library was loaded from.
    const std::string& GetLoadedFrom() const { return mLoadedFrom; }

private:
    template <typename Entry>
    void BindEntry(Entry& ioEntry);

    std::vector<std::string> mMissing;
    std::string mLoadedFrom;
    SharedLibrary mLibrary;
};

// Test seams of the library search.
namespace SndfileTestHooks
{
// With a folder: the system loader is skipped and only that folder's "x64"
// subfolder is searched (an empty folder makes the first use fail as on a
// machine without the library). Without: the normal search.
void SetSearchFolder(std::optional<std::string> inFolder);
// Forgets the loaded table, so that the next use locates and loads again.
void Unload();
// Whether the table is loaded.
bool IsLoaded();
} // namespace SndfileTestHooks

// One open sound file: opened by wide path, read as float frames (whole or a
// leading part, mono, or stereo split into two channels), closed. Not shared
// between threads.
class SndfileWrapper
{
public:
    SndfileWrapper() = default;
    ~SndfileWrapper();
    SndfileWrapper(const SndfileWrapper&) = delete;
    SndfileWrapper& operator=(const SndfileWrapper&) = delete;

    // The process-wide table, loaded on the first call. A failed load leaves
    // nothing: the next call tries again.
    static SndfileApi& GetApi();

    // Closes the previous file; an empty path opens nothing and answers true
    // (the info keeps its values). False, with one error log line, when the
    // library cannot open the file.
    bool OpenWide(const std::u16string& inPath);
    // Nothing for a closed wrapper (and the library is not loaded for it).
    void Close();
    bool IsOpen() const { return mHandle != nullptr; }
    // The library's text of the last failed open of any file.
    static const char* LastErrorString();
    // Why this wrapper's last open failed: its own refusal of a path the
    // library never saw, else the library's text. The library's alone would
    // give the reason of another file that failed before.
    std::string ErrorText() const;
    sf_count_t ReadFloatFrames(float* outBuffer, sf_count_t inFrames);
    // Reads the first inMaxLengthMs milliseconds (0: all) de-interleaved:
    // mono into outLeft, stereo into outLeft and outRight, in blocks of at
    // most kBlockFrames frames. Other channel counts read nothing. The vectors
    // hold the frames asked for; on a short read the ones no read reached keep
    // their earlier content (zero where a vector grew). True when every asked
    // frame was read; GetFramesRead() tells how many were.
    bool ReadFrames(std::vector<float>& outLeft, std::vector<float>& outRight, std::uint64_t inMaxLengthMs);
    // The frames the last ReadFrames read (0 before any).
    std::uint64_t GetFramesRead() const { return mFramesRead; }
    // The frames ReadFrames asks for: all, or the smaller of all and the rate
    // times the length in milliseconds.
    std::uint64_t FramesFor(std::uint64_t inMaxLengthMs) const;

    // The format of the file, as the library filled it at the last open.
    const SF_INFO& GetInfo() const { return mInfo; }

    static constexpr sf_count_t kBlockFrames = 512;

private:
    template <typename Char, typename Open>
    bool open_impl(const Char* inPath, const Open& inOpen);

    SNDFILE* mHandle = nullptr;
    SF_INFO mInfo{};
    std::string mRefusal;
    std::uint64_t mFramesRead = 0;
};

} // namespace Vorlake
