#include "sndfile_wrapper.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"
#include "platform/win32/Paths.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Vorlake
{

namespace
{
constexpr const char* kCategory = "audio_engine";
// libsndfile's read mode.
constexpr int kReadMode = 0x10;

struct ApiHolder
{
    std::mutex mMutex;
    std::unique_ptr<SndfileApi> mApi;
    std::atomic<SndfileApi*> mReady{nullptr};
    std::optional<std::string> mSearchFolder;
};

ApiHolder& Holder()
{
    static ApiHolder holder;
    return holder;
}

std::string FolderError()
{
    return std::string("ERROR : unable to find ") + SndfileApi::kLibraryName + " folder";
}

std::string SharedFolderFileName()
{
    return std::string(SndfileApi::kLibraryName) + std::string(Win32Layer::kSharedLibraryExtension);
}

// UTF-16 to the platform's wchar_t (UTF-32 here) for a library that exports a wide open.
std::wstring ToWide(const char16_t* inText)
{
    std::wstring wide;
    for (const char16_t* c = inText; *c != 0; ++c)
    {
        char32_t code = *c;
        if (code >= 0xD800 && code <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(c[1]) - 0xDC00);
            ++c;
        }
        wide.push_back(static_cast<wchar_t>(code));
    }
    return wide;
}
} // namespace

// -- The library table ----------------------------------------------------------------------

template <typename Entry>
void SndfileApi::BindEntry(Entry& ioEntry)
{
    using Function = typename Entry::Function;
    if (void* symbol = mLibrary.GetSymbol(ioEntry.GetName()))
    {
        ioEntry.Bind(Function(reinterpret_cast<typename Entry::Pointer>(symbol)));
        return;
    }
    mMissing.emplace_back(ioEntry.GetName());
}

SndfileApi::SndfileApi()
{
    const std::optional<std::string>& searchFolder = Holder().mSearchFolder;
    // The shared folder's copy, else (GetDyLibFullPath) the system's, which
    // the bundle does not replace.
    std::string path;
    if (searchFolder)
    {
        path = Win32Layer::JoinPath(Win32Layer::JoinPath(*searchFolder, "x64"), SharedFolderFileName());
        if (!Win32Layer::PathExists(path))
            throw std::runtime_error(FolderError());
    }
    else
        path = GetDyLibFullPath(kLibraryName);
    if (!mLibrary.LoadLib(path))
        throw std::runtime_error("ERROR : unable to load libsndfile at " + path + ": " + mLibrary.GetErrorText());
    mLoadedFrom = path;

    BindEntry(sf_open);
    if (void* wide = mLibrary.GetSymbol(sf_wchar_open.GetName()))
    {
        using WideOpen = SNDFILE* (*)(const wchar_t*, int, SF_INFO*);
        const auto open = reinterpret_cast<WideOpen>(wide);
        sf_wchar_open.Bind([open](const char16_t* inPath, int inMode, SF_INFO* outInfo) {
            return open(ToWide(inPath).c_str(), inMode, outInfo);
        });
    }
    else if (sf_open.IsBound())
    {
        // Builds of the library outside Windows have no wide open and take
        // UTF-8 paths: bound to sf_open, or no sample file would open at all.
        sf_wchar_open.Bind([open = sf_open.GetFunction()](const char16_t* inPath, int inMode, SF_INFO* outInfo) {
            return open(WideToUtf8(inPath).c_str(), inMode, outInfo);
        });
    }
    else
        mMissing.emplace_back(sf_wchar_open.GetName());
    BindEntry(sf_close);
    BindEntry(sf_readf_float);
    BindEntry(sf_seek);
    BindEntry(sf_strerror);
    BindEntry(sf_write_sync);
    BindEntry(sf_writef_float);
    BindEntry(sf_get_chunk_iterator);
    BindEntry(sf_get_chunk_size);
    BindEntry(sf_get_chunk_data);
    BindEntry(sf_open_virtual);
    BindEntry(sf_command);
    BindEntry(sf_readf_short);
    // A missing entry point is not reported here: most of them are never
    // called, and the ones that are fail when they are.
}

namespace SndfileTestHooks
{
void SetSearchFolder(std::optional<std::string> inFolder)
{
    ApiHolder& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mMutex);
    holder.mSearchFolder = std::move(inFolder);
}

void Unload()
{
    ApiHolder& holder = Holder();
    std::lock_guard<std::mutex> lock(holder.mMutex);
    holder.mReady.store(nullptr, std::memory_order_release);
    holder.mApi.reset();
}

bool IsLoaded()
{
    return Holder().mReady.load(std::memory_order_acquire) != nullptr;
}
} // namespace SndfileTestHooks

// -- The wrapper ----------------------------------------------------------------------------

SndfileApi& SndfileWrapper::GetApi()
{
    ApiHolder& holder = Holder();
    if (SndfileApi* api = holder.mReady.load(std::memory_order_acquire))
        return *api;
    std::lock_guard<std::mutex> lock(holder.mMutex);
    if (!holder.mApi)
    {
        // A throwing constructor leaves nothing: the next use searches again.
        holder.mApi = std::make_unique<SndfileApi>();
        holder.mReady.store(holder.mApi.get(), std::memory_order_release);
    }
    return *holder.mApi;
}

SndfileWrapper::~SndfileWrapper()
{
    // Close's failure is logged, not passed on: an exception leaving a
    // destructor ends the program (std::terminate).
    try
    {
        Close();
    }
    catch (const std::exception& error)
    {
        CLog::Write(kCategory, kLogError, "libsndfile: error while closing sample file: ", error.what());
    }
}

bool SndfileWrapper::OpenWide(const std::u16string& inPath)
{
    // The library opens the path itself, blocking: anything there but a
    // regular file (a FIFO would hold the loading thread for ever) is refused
    // first. A missing file is the library's to report.
    const std::filesystem::path path = std::filesystem::u8path(WideToUtf8(inPath.c_str()));
    std::error_code error;
    if (!inPath.empty() && std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
        !IsReadableDataFile(path, kCategory))
    {
        Close();
        // Every open of a path starts from an empty format, a refused one too:
        // the last file's length and rate are not this path's.
        mInfo = SF_INFO{};
        mRefusal = "The path is not a file that can be read.";
        return false;
    }
    const auto open = GetApi().sf_wchar_open;
    return open_impl(inPath.c_str(), open);
}

template <typename Char, typename Open>
bool SndfileWrapper::open_impl(const Char* inPath, const Open& inOpen)
{
    Close();
    mRefusal.clear();
    if (inPath == nullptr || inPath[0] == 0)
        return true;
    mInfo = SF_INFO{};
    mHandle = inOpen(inPath, kReadMode, &mInfo);
    if (mHandle == nullptr)
    {
        CLog::Write(kCategory, kLogError, KYV_LOG_HERE, "libsndfile error: ", LastErrorString());
        return false;
    }
    CLog::Write(kCategory, kLogNotice, "libsndfile: Opened sample file ", WideToUtf8(inPath));
    return true;
}

void SndfileWrapper::Close()
{
    if (mHandle == nullptr)
        return;
    // A close that throws (the library lacks the entry point) keeps the
    // handle: a later close, once the library is found, still closes the file.
    const int result = GetApi().sf_close(mHandle);
    mHandle = nullptr;
    if (result != 0)
        CLog::Write(kCategory, kLogError, "libsndfile: error while closing sample file");
}

const char* SndfileWrapper::LastErrorString()
{
    const char* text = GetApi().sf_strerror(nullptr);
    // Callers build a std::string of the text: a null pointer there is
    // undefined (a crash while reporting the error).
    return text != nullptr ? text : "";
}

std::string SndfileWrapper::ErrorText() const
{
    return mRefusal.empty() ? std::string(LastErrorString()) : mRefusal;
}

sf_count_t SndfileWrapper::ReadFloatFrames(float* outBuffer, sf_count_t inFrames)
{
    return GetApi().sf_readf_float(mHandle, outBuffer, inFrames);
}

std::uint64_t SndfileWrapper::FramesFor(std::uint64_t inMaxLengthMs) const
{
    // A damaged header can give a negative length or rate: cast unsigned it
    // would ask the read for a vector of nearly 2^64 frames, which throws out
    // of the loading thread (a crash); such a file reads as empty.
    const std::uint64_t frames = mInfo.frames > 0 ? static_cast<std::uint64_t>(mInfo.frames) : 0;
    const std::uint64_t rate = mInfo.samplerate > 0 ? static_cast<std::uint64_t>(mInfo.samplerate) : 0;
    if (inMaxLengthMs == 0)
        return frames;
    // A limit too large for the product is no limit (a wrapped product would cut the file short).
    if (rate != 0 && inMaxLengthMs > std::numeric_limits<std::uint64_t>::max() / rate)
        return frames;
    return std::min(frames, rate * inMaxLengthMs / 1000);
}

bool SndfileWrapper::ReadFrames(std::vector<float>& outLeft, std::vector<float>& outRight, std::uint64_t inMaxLengthMs)
{
    const std::uint64_t n = FramesFor(inMaxLengthMs);
    mFramesRead = 0;
    if (mInfo.channels == 1)
    {
        outLeft.resize(n);
        const sf_count_t read = ReadFloatFrames(outLeft.data(), static_cast<sf_count_t>(outLeft.size()));
        mFramesRead = read > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(read), n) : 0;
        return mFramesRead == n;
    }
    if (mInfo.channels != 2)
        return false;
    outLeft.resize(n);
    outRight.resize(n);
    float block[kBlockFrames * 2];
    std::uint64_t pos = 0;
    for (;;)
    {
        const std::uint64_t ask = std::min<std::uint64_t>(n, pos + kBlockFrames) - pos;
        const sf_count_t read = ReadFloatFrames(block, static_cast<sf_count_t>(ask));
        if (read <= 0)
            break;
        // Never more than asked, whatever the library answers.
        const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(read), ask);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            outLeft[pos + i] = block[2 * i];
            outRight[pos + i] = block[2 * i + 1];
        }
        pos += count;
    }
    mFramesRead = pos;
    return pos == n;
}

} // namespace Vorlake
