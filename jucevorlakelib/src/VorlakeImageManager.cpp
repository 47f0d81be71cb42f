/*
 * Turns the image names used by the GUI into bitmaps, sizes and SVG drawables. A name has its
 * tokens replaced, its frame number split off and its path resolved through the resource folders;
 * the result is decoded as a whole file or as one frame of a strip. Bitmaps are kept twice: in
 * mImages and mStrips under the name as asked, tokens included, and in the toolkit's image cache
 * under a hash of the resolved path. Keeping tokens in the keys lets a size change find the
 * entries it affects. The toolkit's cache frees only bitmaps that nobody else holds, so the maps
 * here have to let go first.
 */
#include "VorlakeImageManager.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <vector>

#include <unistd.h>

namespace Vorlake::JuceVorlakeLib
{
namespace
{
namespace fs = std::filesystem;

// A leading backslash or a drive colon, and here also a leading slash: the
// resource folders of this platform are absolute paths from "/", which would
// otherwise be searched again under the resource folders.
bool IsAbsoluteText(const std::string& inText)
{
    return (!inText.empty() && (inText[0] == '\\' || inText[0] == '/')) || (inText.size() > 1 && inText[1] == ':');
}

std::string CutFrameNumber(const std::string& inText)
{
    // "knob.png[3]" becomes "knob.png". Text that does not end in a bracket, or has no opening
    // one, comes back unchanged.
    if (!inText.empty() && inText.back() == ']')
    {
        const auto open = inText.rfind('[');
        if (open != std::string::npos)
            return inText.substr(0, open);
    }
    return inText;
}

// An image file read through the regular-file reader (a FIFO among the
// images would hold the editor for ever); nullopt when it is missing or
// refused, which the reader logs.
std::optional<std::string> ReadImageBytes(const std::string& inPath)
{
    return ReadDataFile(fs::u8path(inPath), kMaxDataFileBytes, "gui");
}

// An image file read in parts where it is asked, over a descriptor of the
// regular-file opener (a FIFO among the images would hold the editor for
// ever): a header or a strip frame costs the bytes it needs, not a read of
// the whole file. It serves the header readers (through Reader()) and the
// toolkit's decoder (as a stream). Reads go through a window of the file, so
// a reader walking a file in small steps makes no system call for each.
class ImageFileInput : public juce::InputStream
{
public:
    // Takes the descriptor (-1: nothing to read) and closes it.
    explicit ImageFileInput(int inFd) : mFd(inFd)
    {
        std::string why;
        // No limit is applied here, since the openers take one themselves. If the size cannot be
        // told it is 0, and every read then returns nothing.
        if (mFd >= 0)
            mSize = SizeWithin(mFd, std::numeric_limits<std::uintmax_t>::max(), why).value_or(0);
    }
    ~ImageFileInput() override
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    // A copy would close the same descriptor a second time.
    ImageFileInput(const ImageFileInput&) = delete;
    ImageFileInput& operator=(const ImageFileInput&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    // The returned function points at this object and must not outlive it. It reads at absolute
    // offsets and leaves mPosition alone, so parsing a header does not move the stream.
    ImageByteReader Reader()
    {
        return [this](std::uint64_t inAt, unsigned char* outBytes, std::size_t inCount) {
            return ReadAt(inAt, outBytes, inCount);
        };
    }

    juce::int64 getTotalLength() override { return static_cast<juce::int64>(mSize); }
    bool isExhausted() override { return mPosition >= mSize; }
    int read(void* outBytes, int inCount) override
    {
        // Also keeps a negative count from turning into a huge size in the cast below.
        if (inCount <= 0)
            return 0;
        const std::size_t got =
            ReadAt(mPosition, static_cast<unsigned char*>(outBytes), static_cast<std::size_t>(inCount));
        mPosition += got;
        return static_cast<int>(got);
    }
    juce::int64 getPosition() override { return static_cast<juce::int64>(mPosition); }
    bool setPosition(juce::int64 inPosition) override
    {
        // A position outside the file is moved to its nearest end and still reported as success,
        // so callers who care must compare with the length themselves.
        mPosition = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max<juce::int64>(0, inPosition)), mSize);
        return true;
    }

private:
    // Copies window by window until the count is met or the file ends. With the window on bytes 0
    // to 65535, a read of 20 bytes at 65530 copies 6, refills from 65536 and copies the other 14.
    // A short count tells the caller that the data ran out.
    std::size_t ReadAt(std::uint64_t inAt, unsigned char* outBytes, std::size_t inCount)
    {
        std::size_t done = 0;
        while (done < inCount && inAt + done < mSize)
        {
            const std::uint64_t at = inAt + done;
            // The window starts out empty, so the first read always fills it.
            if (at < mWindowStart || at >= mWindowStart + mWindow.size())
                if (!Fill(at))
                    break;
            const std::size_t offset = static_cast<std::size_t>(at - mWindowStart);
            const std::size_t count = std::min(inCount - done, mWindow.size() - offset);
            std::copy_n(mWindow.data() + offset, count, outBytes + done);
            done += count;
        }
        return done;
    }
    // The window from inAt on; false when nothing could be read there (a
    // file that shrank, or a read error: the caller sees a short read).
    bool Fill(std::uint64_t inAt)
    {
        // ReadAt calls this only for offsets below mSize, so the subtraction cannot wrap. The last
        // window of a file is shorter than the others.
        mWindow.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, mSize - inAt)));
        std::size_t got = 0;
        while (got < mWindow.size())
        {
            // pread may deliver less than asked, hence the loop; a call interrupted by a signal is
            // simply repeated.
            const ssize_t read =
                ::pread(mFd, mWindow.data() + got, mWindow.size() - got, static_cast<off_t>(inAt + got));
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
                break;
            got += static_cast<std::size_t>(read);
        }
        // Cut to what really arrived, so that bytes never read are not handed out. After a failure
        // the window is empty and the next read tries again.
        mWindow.resize(got);
        mWindowStart = inAt;
        return got > 0;
    }

    static constexpr std::size_t kWindowBytes = 64 * 1024;
    int mFd = -1;
    std::uint64_t mSize = 0;
    std::uint64_t mPosition = 0;
    std::uint64_t mWindowStart = 0;
    std::vector<unsigned char> mWindow;
};

juce::Image DecodeImageFile(const std::string& inPath)
{
    // Missing, refused and undecodable files all end in an invalid image, so callers need only one
    // test.
    const std::optional<std::string> bytes = ReadImageBytes(inPath);
    if (!bytes)
        return {};
    return juce::ImageFileFormat::loadFrom(bytes->data(), bytes->size());
}

// A decoded image kept in the toolkit's cache under its path and modification
// time, so that an image changed on disk is decoded again.
// The cache key of an image file: its path and its time stamp, so that a
// changed file is decoded again.
juce::int64 ImageCacheKey(const std::string& inPath)
{
    const juce::File file(juce::String::fromUTF8(inPath.c_str()));
    return (file.getFullPathName() + "_" + juce::String::toHexString(file.getLastModificationTime().toMilliseconds()))
        .hashCode64();
}

juce::Image CachedImageFile(const std::string& inPath)
{
    const auto hash = ImageCacheKey(inPath);
    // Only valid bitmaps are added to the cache, so a file that was missing is tried again at the
    // next request.
    juce::Image image = juce::ImageCache::getFromHashCode(hash);
    if (!image.isValid())
    {
        image = DecodeImageFile(inPath);
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, hash);
    }
    return image;
}

} // namespace

// The tokens stay, so names resolve the same way after a clear.
void VorlakeImageManager::Clear()
{
    CaseChecker::Clear();
    mLoadingTimeMicroseconds = 0;
    mImages.clear();
    mStrips.clear();
}

void VorlakeImageManager::AddElapsed(int64_t inStartTicks)
{
    const double seconds =
        juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - inStartTicks);
    // The time adds up over all loads since the last Clear: 0.0025 seconds add 2500.
    mLoadingTimeMicroseconds += static_cast<int32_t>(seconds * 1e6);
}

void VorlakeImageManager::SetSize(const std::string& inSize)
{
    // The token has to be set before the reload, which resolves every name through it. Setting the
    // same size again reloads nothing.
    mTokens["__SIZE__"] = inSize;
    if (inSize != mSize)
    {
        mSize = inSize;
        ReloadSizeDependentImages();
    }
}

// Looks for the shared folder in order: beside the resources folder, in the program data folder if
// there is one, then under the parent directory of the resources. The first that exists wins.
void VorlakeImageManager::InitResourceRoots()
{
    namespace fs = std::filesystem;
    Resources* resources = Resources::GetInstance();
    const std::string resourcesFolder = resources->GetResourcesFolder();
    const std::string separator(1, char(fs::path::preferred_separator));
    std::vector<std::string> candidates = {resourcesFolder + ".." + separator + "Shared"};
    if (!resources->GetProgramDataFolder().empty())
        candidates.push_back(resources->GetProgramDataFolder() + separator + kMakerFolderName + separator + "Shared");
    candidates.push_back(GetParentDirectory(resourcesFolder) + separator + "Shared");
    // The last candidate is the answer when none of them exists, so the token still gets a value.
    std::string shared = candidates.back();
    for (const auto& candidate : candidates)
    {
        // The overload with an error code does not throw for a folder that cannot be examined; it
        // counts as absent.
        std::error_code error;
        if (fs::exists(fs::path(candidate), error))
        {
            shared = candidate;
            break;
        }
    }
    if (shared != mSharedFolder)
    {
        mSharedFolder = shared;
        mTokens["__SHARED__"] = shared;
    }
}

void VorlakeImageManager::ReloadSizeDependentImages()
{
    // The keys are names with their tokens still in them, which shows which images depend on the
    // size or the shared folder. Entries holding a bitmap are decoded again at once.
    for (auto& [name, cached] : mImages)
        if (cached.image.isValid() &&
            (name.find("__SIZE__") != std::string::npos || name.find("__SHARED__") != std::string::npos))
        {
            cached.image = LoadImageFromFile(ReplaceTokens(name));
            cached.width = cached.image.getWidth();
            cached.height = cached.image.getHeight();
        }
    for (auto& [name, strip] : mStrips)
        if (name.find("__SIZE__") != std::string::npos || name.find("__SHARED__") != std::string::npos)
        {
            // Strips only get their new path and lose their frames; each frame is read when it is
            // next asked for.
            strip.path = ReplaceTokens(name);
            strip.frames.clear();
        }
    // Comes last: until the loops above replaced the old bitmaps, the cache would have counted
    // them as in use.
    juce::ImageCache::releaseUnusedImages();
}

// Tries the whole name as a token first, then replaces tokens inside it, then tries the result as
// a token once more. With __SIZE__ set to 200, "__SIZE__/knob.png" becomes "200/knob.png", and an
// entry under that very text would replace it again.
std::string VorlakeImageManager::ReplaceTokens(const std::string& inName) const
{
    if (const auto whole = mTokens.find(inName); whole != mTokens.end())
        return whole->second;
    std::string result = inName;
    bool replaced = false;
    // The search goes on behind the inserted value, so a value that contains its own token does
    // not loop for ever.
    for (const auto& [token, value] : mTokens)
        for (auto pos = result.find(token); pos != std::string::npos; pos = result.find(token, pos + value.size()))
        {
            result.replace(pos, token.size(), value);
            replaced = true;
        }
    if (replaced)
        if (const auto whole = mTokens.find(result); whole != mTokens.end())
            return whole->second;
    return result;
}

std::string VorlakeImageManager::GetStripPath(const std::string& inName)
{
    const fs::path path(inName);
    if (path.extension() == ".qstr")
        return inName;
    // "gui/knob.png" gives "gui/knob.qstr". A name without an extension keeps its whole text, and
    // trailing slashes are dropped so that "knobs/" gives "knobs.qstr".
    std::string stem =
        path.has_extension() ? inName.substr(0, inName.size() - path.extension().string().size()) : inName;
    while (!stem.empty() && (stem.back() == '/' || stem.back() == '\\'))
        stem.pop_back();
    return stem + ".qstr";
}

// Tokens go first, because a token's value may make the path absolute or end in a frame number. An
// absolute path is returned without checking that it exists. A relative one is taken from the
// current directory if it is there, else from the resource folders; if neither has it, the current
// directory is put in front, so the later open fails on a full path that can be logged.
std::string VorlakeImageManager::ResolveImagePath(const std::string& inName) const
{
    std::string text = CutFrameNumber(ReplaceTokens(inName));
    if (IsAbsoluteText(text))
        return text;
    std::error_code error;
    if (!fs::exists(text, error))
    {
        std::string folder;
        if (Resources::GetInstance()->FindFile(text, folder, true))
            text = folder + text;
    }
    if (!IsAbsoluteText(text))
        text = fs::current_path(error).string() + "/" + text;
    return text;
}

bool VorlakeImageManager::FindImageFile(const std::string& inName, std::string& outPath, bool inAllowStrip,
                                        bool inLogMissing)
{
    Resources* resources = Resources::GetInstance();
    const std::string t = ReplaceTokens(inName);
    std::string folder;
    std::string found;
    if (inAllowStrip)
    {
        if (fs::path(t).extension() == ".qstr" && resources->FindFile(t, folder, false))
            found = t;
        else
        {
            const fs::path p(t);
            const std::string ext = p.extension().string();
            // A set of numbered files is recognised by its first member: "knob.png" is looked for
            // as "knob1.png".
            const std::string first = t.substr(0, t.size() - ext.size()) + "1" + ext;
            if (resources->FindFile(first, folder, inLogMissing))
                found = first;
        }
    }
    if (found.empty())
    {
        // Neither a strip nor a numbered set was found, so the name is tried as a single image
        // without its frame number.
        const std::string cut = CutFrameNumber(t);
        if (!resources->FindFile(cut, folder, inLogMissing))
            return false;
        found = cut;
    }
    if (!folder.empty() && !IsAbsoluteText(folder))
    {
        std::error_code error;
        folder = fs::current_path(error).string() + "/" + folder;
    }
    // The case check runs on the file really found, while the caller gets the folder plus the name
    // as asked. With "knob1.png" found in "/res/", a request for "knob.png" returns
    // "/res/knob.png", from which frame names can still be built.
    CheckPathCase(folder + found);
    outPath = folder + inName;
    return true;
}

juce::Image VorlakeImageManager::LoadImageFromFile(const std::string& inName)
{
    return LoadImageFromFile(inName, false);
}

juce::Image VorlakeImageManager::LoadImageFromFile(const std::string& inName, bool inReadAgain)
{
    CLog::Write("gui", kLogInfo, "[VorlakeImageManager] Load image from file ", inName);
    const std::string path = ResolveImagePath(inName);
    if (path.empty())
        return {};
    const int64_t start = juce::Time::getHighResolutionTicks();
    // A name ending in a bracket asks for one frame and is handled further down; other names stand
    // for a whole file.
    if (inName.empty() || inName.back() != ']')
    {
        juce::Image image;
        if (inReadAgain)
            image = DecodeImageFile(path);
        else if (mReloadMode)
        {
            // A rebuild reads each file anew once, whatever its time stamp
            // says, and the fresh bitmap is what the cache hands out from now.
            auto [entry, fresh] = mReloaded.try_emplace(path);
            // True only for the first request for this path since reload mode came on. A failed
            // decode is kept as well, so a missing file is tried once per rebuild.
            if (fresh)
            {
                entry->second = DecodeImageFile(path);
                if (entry->second.isValid())
                    juce::ImageCache::addImageToCache(entry->second, ImageCacheKey(path));
            }
            image = entry->second;
        }
        else
            image = CachedImageFile(path);
        AddElapsed(start);
        return image;
    }
    const auto open = inName.rfind('[');
    if (open == std::string::npos)
    {
        CLog::Write("gui", kLogError, "[VorlakeImageManager] Cannot load specific image from strip file defined as \"",
                    inName, "\" : missing [ ");
        return {};
    }
    // For "knob.png[12]" the bracket is at 8 and the size is 12, so 12 - 8 - 2 = 2 characters are
    // taken: "12".
    const std::string number = inName.substr(open + 1, inName.size() - open - 2);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would look
    // like a failure.
    errno = 0;
    const long long value = std::strtoll(number.c_str(), &end, 10);
    // Refuses text without leading digits and values that do not fit 32 bits.
    if (end == number.c_str() || errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
    {
        CLog::Write("gui", kLogError, "[VorlakeImageManager] Cannot load specific image from strip file defined as ",
                    inName);
        return {};
    }
    try
    {
        juce::Image image = GetImageFromStrip(inName.substr(0, open), static_cast<uint32_t>(value));
        AddElapsed(start);
        return image;
    }
    catch (const std::exception&)
    {
        CLog::Write("gui", kLogError, "[VorlakeImageManager] Cannot load specific image from strip file defined as ",
                    inName);
        return {};
    }
}

void VorlakeImageManager::SetReloadMode(bool inOn)
{
    // Switching on while already on must not empty the caches again, or images loaded during the
    // rebuild would be read twice. The maps are cleared before the release because the bitmaps
    // they hold count as in use.
    if (inOn && !mReloadMode)
    {
        // What the caches keep of the files goes: the frames and sizes kept
        // here, then every bitmap of the toolkit's cache that nothing shows.
        mStrips.clear();
        mImages.clear();
        juce::ImageCache::releaseUnusedImages();
    }
    mReloadMode = inOn;
    // Drops the references that kept this rebuild's bitmaps; the next rebuild then reads each file
    // anew.
    if (!inOn)
        mReloaded.clear();
}

// Adds the strip if it is unknown. No file is read here: the frames come in one by one as
// GetImageFromStrip is asked for them.
void VorlakeImageManager::ReloadImageStrip(const std::string& inName)
{
    Strip& strip = mStrips[inName];
    strip.path = ReplaceTokens(inName);
    strip.frames.clear();
}

VorlakeImageManager::FrameSource VorlakeImageManager::GetFrameSource(const std::string& inPath, uint32_t inFrame)
{
    // The strip file when there is one, else the numbered file (knob.png -> knob3.png).
    const std::string stripPath = GetStripPath(inPath);
    std::error_code error;
    // A strip takes precedence over numbered files, and a name that already ends in .qstr counts
    // as a strip whether or not the file exists.
    if (fs::path(inPath).extension() == ".qstr" || fs::exists(stripPath, error))
        return {true, stripPath};
    const std::string ext = fs::path(inPath).extension().string();
    return {false, inPath.substr(0, inPath.size() - ext.size()) + std::to_string(inFrame) + ext};
}

// Reads only the header, never the pixels. For a strip the size comes from the strip file itself,
// whatever the frame number. The outputs are left alone when it fails.
bool VorlakeImageManager::GetImageFrameSize(const std::string& inName, uint32_t inFrame, int32_t& outWidth,
                                            int32_t& outHeight) const
{
    const FrameSource source = GetFrameSource(ReplaceTokens(inName), inFrame);
    const ImageHeaderSize size = ReadImageHeaderSize(ResolveImagePath(source.path));
    if (!size.valid)
        return false;
    outWidth = size.width;
    outHeight = size.height;
    return true;
}

juce::Image VorlakeImageManager::GetImageFromStrip(const std::string& inName, uint32_t inFrame)
{
    auto it = mStrips.find(inName);
    if (it == mStrips.end())
    {
        // Creates the entry, so the second lookup cannot miss.
        ReloadImageStrip(inName);
        it = mStrips.find(inName);
    }
    Strip& strip = it->second;
    if (const auto frame = strip.frames.find(inFrame); frame != strip.frames.end())
        return frame->second;
    const FrameSource source = GetFrameSource(strip.path, inFrame);
    const std::string& tried = source.path;
    // Frames are counted from 1 in names and numbered files but from 0 inside a strip: frame 3 is
    // index 2 of "knob.qstr", or the file "knob3.png".
    const juce::Image image = source.strip ? LoadImageFromStrip(tried, inFrame - 1) : LoadImageFromFile(tried);
    // A failure is logged and not stored, so the next request for this frame tries the file again.
    if (!image.isValid())
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "image was not found : ", tried, "(", inName, ")");
        return {};
    }
    strip.frames[inFrame] = image;
    return image;
}

juce::Image VorlakeImageManager::LoadImageFromStrip(const std::string& inPath, uint32_t inIndex)
{
    CLog::Write("gui", kLogInfo, "[VorlakeImageManager] Load image from strip file ", inPath);
    const std::string path = ResolveImagePath(inPath);
    if (path.empty())
        return {};
    const int64_t start = juce::Time::getHighResolutionTicks();
    // The index is part of the key, since all frames of a strip share one path.
    const auto hash = juce::String(path + ":" + std::to_string(inIndex)).hashCode64();
    juce::Image image = juce::ImageCache::getFromHashCode(hash);
    if (!image.isValid())
    {
        image = ReadImageStrip(path, inIndex);
        if (image.isValid())
            juce::ImageCache::addImageToCache(image, hash);
    }
    AddElapsed(start);
    return image;
}

juce::Image VorlakeImageManager::ReadImageStrip(const std::string& inPath, uint32_t inIndex)
{
    std::string why;
    ImageFileInput file(OpenRegularFileWithin(fs::u8path(inPath), kMaxDataFileBytes, why));
    if (!file.IsOpen())
    {
        CLog::Write("gui", kLogError, "Failed to read image strip file '", inPath, "': ", why);
        return {};
    }
    // The lookup reads through offsets only, so the stream has not moved when the decoder gets it
    // below.
    const StripFrameLookup lookup = FindStripFrame(file.Reader(), inIndex);
    switch (lookup.mResult)
    {
        case StripFrameLookup::Result::kNotAStrip:
            // Ends without a message of its own, unlike the two cases below, which say what is
            // wrong with the file.
            return {};
        case StripFrameLookup::Result::kTruncated:
            CLog::Write("gui", kLogError, "Failed to read image strip file '", inPath, "': truncated header");
            return {};
        case StripFrameLookup::Result::kBadIndex:
            CLog::Write("gui", kLogError, "Trying to read bad strip index ", inIndex, " in file '", inPath,
                        "' containing ", lookup.mCount, " images.");
            return {};
        case StripFrameLookup::Result::kFound:
            break;
    }
    // The decoder finds the frame's format from its first bytes and stops by
    // itself: frames carry no end offset.
    if (lookup.mOffset >= static_cast<std::uint64_t>(file.getTotalLength()))
        return {};
    file.setPosition(lookup.mOffset);
    // The toolkit puts the stream back after probing each format, so decoding starts at the
    // frame's first byte.
    juce::ImageFileFormat* format = juce::ImageFileFormat::findImageFormatForStream(file);
    if (format == nullptr)
        return {};
    return format->decodeImage(file);
}

ImageHeaderSize VorlakeImageManager::ReadImageHeaderSize(const std::string& inPath)
{
    // An SVG has no pixel header to read, so it is turned away before the file is opened.
    if (inPath.size() >= 4 && inPath.compare(inPath.size() - 4, 4, ".svg") == 0)
        return {};
    ImageFileInput file(OpenDataFile(fs::u8path(inPath), "gui", kMaxDataFileBytes));
    return file.IsOpen() ? ReadImageHeaderSizeFrom(file.Reader()) : ImageHeaderSize();
}

void VorlakeImageManager::ReloadImage(const std::string& inName)
{
    // The entry is created even if loading fails. It then holds an invalid image of size 0 x 0.
    CachedImage& cached = mImages[inName];
    try
    {
        // A reload reads the file again: a bank image rewritten within the
        // time stamp's resolution keeps its cache key, and the toolkit's cache
        // would go on showing the bitmap of the file it replaced.
        cached.image = LoadImageFromFile(ReplaceTokens(inName), true);
    }
    catch (const std::exception&)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "image was not found : ", inName);
        cached.image = {};
    }
    cached.width = cached.image.getWidth();
    cached.height = cached.image.getHeight();
}

// Never loads anything: a name that ReloadImage has not loaded gives an invalid image.
juce::Image VorlakeImageManager::GetCachedImage(const std::string& inName) const
{
    const auto it = mImages.find(inName);
    return it == mImages.end() ? juce::Image() : it->second.image;
}

bool VorlakeImageManager::GetImageSize(const std::string& inName, int32_t& outWidth, int32_t& outHeight,
                                       bool inUseCache)
{
    if (inUseCache)
        if (const auto it = mImages.find(inName); it != mImages.end())
        {
            outWidth = it->second.width;
            outHeight = it->second.height;
            return true;
        }
    // The name is opened as it stands, with no tokens replaced and no resource folders searched,
    // so pass a path that is already resolved.
    const ImageHeaderSize size = ReadImageHeaderSize(inName);
    if (!size.valid)
        return false;
    outWidth = size.width;
    outHeight = size.height;
    if (inUseCache)
    {
        // Stores the size alone; the entry's image stays invalid until ReloadImage fills it.
        CachedImage& cached = mImages[inName];
        cached.width = size.width;
        cached.height = size.height;
    }
    return true;
}

void VorlakeImageManager::ForgetImage(const std::string& inPath)
{
    // Only the file name is compared, so forgetting "a/knob.png" also drops "b/knob.png". An entry
    // dropped here is looked up afresh at the next request.
    const fs::path fileName = fs::path(inPath).filename();
    for (auto it = mImages.begin(); it != mImages.end();)
        it = fs::path(it->first).filename() == fileName ? mImages.erase(it) : std::next(it);
}

// An image counts as empty when it is invalid or when every pixel is fully transparent. The scan
// stops at the first visible pixel, so only a truly empty image costs a full pass.
bool VorlakeImageManager::IsImageEmpty(const juce::Image& inImage)
{
    if (!inImage.isValid())
        return true;
    const juce::Image::BitmapData data(inImage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (data.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

// The manager owns the drawable; the returned pointer is borrowed and holds only while the entry
// stays in mDrawables.
juce::Drawable* VorlakeImageManager::GetDrawable(const std::string& inName)
{
    if (const auto it = mDrawables.find(inName); it != mDrawables.end())
        return it->second.get();
    const std::string path = ResolveImagePath(inName);
    if (path.empty())
        return nullptr;
    std::unique_ptr<juce::Drawable> drawable;
    try
    {
        const std::optional<std::string> text = ReadImageBytes(path);
        // A file that could not be read gives no XML, which ends in the same null result as XML
        // whose root is not svg.
        const auto xml = text ? juce::XmlDocument::parse(juce::String::fromUTF8(text->data(), int(text->size())))
                              : std::unique_ptr<juce::XmlElement>();
        if (xml != nullptr && xml->hasTagName("svg"))
            drawable = juce::Drawable::createFromSVG(*xml);
    }
    catch (const std::exception&)
    {
        drawable.reset();
    }
    if (drawable == nullptr)
        CLog::Write("gui", kLogError, KYV_LOG_HERE, "drawable image was not found : ", inName);
    // Stored even when empty, so a failed name is not read again.
    return (mDrawables[inName] = std::move(drawable)).get();
}
} // namespace Vorlake::JuceVorlakeLib
