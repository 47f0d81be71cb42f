/*
 * Appends events to one JSON document on disk by reading it whole, adding to its list and writing
 * it back whole. Append drives the rest: ReadOrSetAside delivers a document that has an event
 * array, MakeEvent builds the entry, and FitDocument drops old entries until the text meets the
 * size limit that ParseDocument also checks on reading. A document with unusable content is
 * renamed and replaced by an empty one, while a failing system call throws and leaves the file
 * where it is.
 */
#include "Json/UsageEventsFile.h"

#include "basictools/Log.h"
#include "basictools/XmlTools.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr const char* kCategory = "stats";

// Closes a descriptor on every way out.
class Descriptor
{
public:
    // Takes ownership of the descriptor. A negative one is accepted, so the result of open can be
    // passed straight in and tested through Get.
    explicit Descriptor(int inFd) : mFd(inFd) {}
    ~Descriptor()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    // A copy would close the same descriptor twice, the second time perhaps one that has since
    // been reused.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return mFd; }

private:
    int mFd;
};

// Deeper than any document written here; the writer and the tree recurse per level.
constexpr std::size_t kMaxNesting = 64;

// The deepest nesting of arrays and objects in the text, strings skipped.
std::size_t NestingDepth(std::string_view inText)
{
    // Runs before the parser, so the text may be malformed: surplus closing brackets leave the
    // depth at 0 instead of wrapping it. {"a":[{"b":"["}]} gives 3, as the bracket inside the
    // string does not count.
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        const char c = inText[i];
        if (inString)
        {
            // The escaped character is skipped, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

std::runtime_error Failure(const std::filesystem::path& inPath, const std::string& inWhat)
{
    return std::runtime_error("Usage document " + inPath.string() + ": " + inWhat);
}
} // namespace

// mPath is built from mFolder because inFolder has already been moved from; this relies on mFolder
// being declared first.
UsageEventsFile::UsageEventsFile(std::filesystem::path inFolder)
    : mFolder(std::move(inFolder)), mPath(mFolder / kFileName)
{
}

nlohmann::json UsageEventsFile::MakeEvent(const std::string& inCategory, const std::string& inEvent,
                                          const nlohmann::json& inContent, int inRevision, std::int64_t inTimeSeconds)
{
    // Each inner list is a pair that starts with a string, which is what makes the library build
    // an object and not an array.
    return nlohmann::json{{"content", inContent},
                          {"ts", inTimeSeconds},
                          {"rev", inRevision},
                          {"Event", inEvent},
                          {"Category", inCategory}};
}

bool UsageEventsFile::ParseDocument(std::string_view inText, nlohmann::json& outDocument, std::string& outError)
{
    if (inText.size() > kMaxDocumentBytes)
    {
        outError = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
        return false;
    }
    if (NestingDepth(inText) > kMaxNesting)
    {
        outError = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json document = nlohmann::json::parse(inText, nullptr, false);
    if (document.is_discarded())
    {
        outError = "not a JSON document";
        return false;
    }
    if (!document.is_object())
    {
        outError = "not a JSON object";
        return false;
    }
    // A missing list is added, so callers can append without checking; other top-level keys are
    // kept.
    const auto events = document.find(kEventsKey);
    if (events == document.end())
        document[kEventsKey] = nlohmann::json::array();
    else if (!events->is_array())
    {
        outError = std::string("\"") + kEventsKey + "\" is not an array";
        return false;
    }
    // Assigned only on success: a rejected text leaves the caller's document untouched.
    outDocument = std::move(document);
    return true;
}

std::string UsageEventsFile::FitDocument(nlohmann::json& ioDocument)
{
    nlohmann::json& events = ioDocument[kEventsKey];
    // Invalid UTF-8 in a name is replaced, never thrown at the writer.
    std::string text = ioDocument.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // With 8000 events the first pass drops 1000 and the second 875; below eight events the
    // minimum of 1 keeps the loop moving. An event too large to fit even alone is dropped too.
    while (text.size() > kMaxDocumentBytes && !events.empty())
    {
        // The oldest eighth at a time: a full document needs a few passes, not thousands.
        const std::size_t drop = std::max<std::size_t>(1, events.size() / 8);
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(drop));
        text = ioDocument.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return text;
}

nlohmann::json UsageEventsFile::ReadOrSetAside()
{
    nlohmann::json document;
    std::string reason;
    {
        // Never through a link: the document is a file of this folder or nothing.
        const Descriptor file(::open(mPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (file.Get() < 0)
        {
            if (errno == ENOENT)
                return nlohmann::json{{kEventsKey, nlohmann::json::array()}};
            // ELOOP is how O_NOFOLLOW reports a link. Other errors throw, so a passing read
            // failure does not cost the stored events.
            if (errno != ELOOP)
                throw Failure(mPath, std::string("cannot be read: ") + std::strerror(errno));
            reason = "a symbolic link";
        }
        else
        {
            struct stat info;
            // Asks the open descriptor, not the path, so the file checked is the file read.
            if (::fstat(file.Get(), &info) != 0)
                throw Failure(mPath, std::string("cannot be read: ") + std::strerror(errno));
            if (!S_ISREG(info.st_mode))
                reason = "not a regular file";
            else if (static_cast<std::uintmax_t>(info.st_size) > kMaxDocumentBytes)
                reason = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
            else
            {
                std::string text(static_cast<std::size_t>(info.st_size), '\0');
                std::size_t done = 0;
                while (done < text.size())
                {
                    const ssize_t got = ::read(file.Get(), text.data() + done, text.size() - done);
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got < 0)
                        throw Failure(mPath, std::string("cannot be read: ") + std::strerror(errno));
                    // The file became shorter after fstat; the resize below cuts the unread zero
                    // bytes off before parsing.
                    if (got == 0)
                        break;
                    done += static_cast<std::size_t>(got);
                }
                text.resize(done);
                // An empty file fails here as well and is set aside.
                if (ParseDocument(text, document, reason))
                    return document;
            }
        }
    }
    // Kept for whoever wants to look at it; the next broken one takes its place.
    std::filesystem::path aside = mPath;
    aside += kBrokenSuffix;
    std::error_code error;
    std::filesystem::rename(mPath, aside, error);
    // Going on would let the next write replace the document that was to be kept.
    if (error)
        throw Failure(mPath, reason + ", and it cannot be moved aside: " + error.message());
    CLog::Write(kCategory, kLogWarning, "Usage document ", mPath.string(), " is ", reason, ": moved to ",
                aside.string(), ", a new one is started");
    return nlohmann::json{{kEventsKey, nlohmann::json::array()}};
}

void UsageEventsFile::Append(const std::string& inCategory, const std::string& inEvent, const nlohmann::json& inContent,
                             int inRevision, std::int64_t inTimeSeconds)
{
    // With an empty folder the path would be the bare file name, resolved against the working
    // directory.
    if (mFolder.empty())
        throw Failure(mPath, "no user data folder");
    std::error_code error;
    std::filesystem::create_directories(mFolder, error);
    if (error)
        throw Failure(mPath, "its folder cannot be made: " + error.message());
    nlohmann::json document = ReadOrSetAside();
    document[kEventsKey].push_back(MakeEvent(inCategory, inEvent, inContent, inRevision, inTimeSeconds));
    if (!WriteFileAtomically(mPath, FitDocument(document)))
        throw Failure(mPath, "cannot be written");
}

} // namespace Vorlake::JuceVorlakeLib
