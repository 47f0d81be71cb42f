/*
 * Turns the text of a factory bank stamp into a version, a digest and a list of files, and orders
 * two versions. The parser walks the text line by line, splits words off the front of each line
 * and checks each value before storing it; the first bad one ends the parse with an exception that
 * carries the line number. The file list is sorted once all lines are read, and the lookup by path
 * relies on that order. The functions share no state beyond the stamp being filled.
 */
#include "Preset/FactoryBankStamp.h"

#include <algorithm>
#include <charconv>

namespace Vorlake::JuceVorlakeLib
{

namespace
{
constexpr std::size_t kDigestLength = 32;
// At most this many numbers of at most nine digits each: they fit an int32.
constexpr std::size_t kMaxVersionParts = 8;
constexpr std::size_t kMaxVersionDigits = 9;

// Digits are counted per part and reset at each dot, so an empty part shows as a zero count:
// "1..2" fails at the second dot, "1.2." at the final return.
bool IsVersion(std::string_view inText)
{
    std::size_t parts = 0;
    std::size_t digits = 0;
    for (const char c : inText)
    {
        if (c == '.')
        {
            if (digits == 0)
                return false;
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > kMaxVersionDigits)
            return false;
        // A part is counted at its first digit, so longer parts are not counted again.
        if (digits == 1 && ++parts > kMaxVersionParts)
            return false;
    }
    return digits != 0;
}

bool IsDigest(std::string_view inText)
{
    return inText.size() == kDigestLength && std::all_of(inText.begin(), inText.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The next word up to a blank, and the rest after that blank.
std::string_view TakeWord(std::string_view& ioRest)
{
    // Without a blank the whole text is the word and the rest becomes empty. Two blanks in a row
    // give an empty word, which the digest and size checks then refuse.
    const std::size_t blank = ioRest.find(' ');
    const std::string_view word = ioRest.substr(0, blank);
    ioRest = blank == std::string_view::npos ? std::string_view() : ioRest.substr(blank + 1);
    return word;
}

[[noreturn]] void Fail(std::size_t inLine, const std::string& inWhat)
{
    throw FactoryBankStampError("line " + std::to_string(inLine) + ": " + inWhat);
}

FactoryBankFile ParseFileLine(std::string_view inRest, std::size_t inLine)
{
    FactoryBankFile file;
    const std::string_view md5 = TakeWord(inRest);
    const std::string_view size = TakeWord(inRest);
    if (!IsDigest(md5))
        Fail(inLine, "the file's digest is not 32 lower-case hexadecimal digits");
    // from_chars stops at the first character that is no digit and still reports success, so "12x"
    // is caught only by comparing the end pointer. A number too large for the field comes back as
    // an error.
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), file.mSize);
    if (size.empty() || error != std::errc() || end != size.data() + size.size())
        Fail(inLine, "the file's size is not a number");
    // The path is all that remains after two words, so it may contain blanks.
    if (!IsSafeFactoryBankPath(inRest))
        Fail(inLine, "the file's path \"" + std::string(inRest) + "\" is not a safe relative path");
    file.mMD5 = md5;
    file.mPath = inRest;
    return file;
}
} // namespace

// A binary search, valid only while mFiles is sorted by path. The pointer refers into mFiles and
// must not outlive it or a change to it.
const FactoryBankFile* FactoryBankStamp::Find(std::string_view inPath) const
{
    const auto found = std::lower_bound(
        mFiles.begin(), mFiles.end(), inPath,
        [](const FactoryBankFile& inFile, std::string_view inKey) { return std::string_view(inFile.mPath) < inKey; });
    return found != mFiles.end() && found->mPath == inPath ? &*found : nullptr;
}

bool IsSafeFactoryBankPath(std::string_view inPath)
{
    if (inPath.empty() || inPath.front() == '/')
        return false;
    if (std::any_of(inPath.begin(), inPath.end(),
                    [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash yields one last empty element: for "a/"
    // start reaches 2, the size, and the path is refused.
    while (start <= inPath.size())
    {
        const std::size_t slash = std::min(inPath.find('/', start), inPath.size());
        const std::string_view element = inPath.substr(start, slash - start);
        if (element.empty() || element == "." || element == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

FactoryBankStamp ParseFactoryBankStamp(std::string_view inText, bool inHeaderOnly, std::string_view inSkipFolder)
{
    FactoryBankStamp stamp;
    std::size_t lineNumber = 0;
    while (!inText.empty())
    {
        const std::size_t newline = inText.find('\n');
        std::string_view line = inText.substr(0, newline);
        inText = newline == std::string_view::npos ? std::string_view() : inText.substr(newline + 1);
        // Counted before blank and comment lines are skipped, so errors give the line's real
        // position in the text.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::string_view rest = line;
        const std::string_view word = TakeWord(rest);
        if (word == "version")
        {
            if (!IsVersion(rest))
                Fail(lineNumber, "the version \"" + std::string(rest) + "\" is not dotted decimal numbers");
            stamp.mVersion = rest;
        }
        else if (word == "digest")
        {
            if (!IsDigest(rest))
                Fail(lineNumber, "the digest is not 32 lower-case hexadecimal digits");
            stamp.mDigest = rest;
        }
        else if (word == "file")
        {
            // Header lines must precede the first file line: a version or digest after it goes
            // unread here, and the checks at the end then throw.
            if (inHeaderOnly)
                break;
            if (!inSkipFolder.empty())
            {
                std::string_view path = rest;
                TakeWord(path);
                TakeWord(path);
                // The slash check keeps siblings with the same beginning: skipping "A/Factory"
                // drops "A/Factory/x" but keeps "A/Factory backup/x". Skipped lines are not
                // validated.
                if (path.size() > inSkipFolder.size() && path.substr(0, inSkipFolder.size()) == inSkipFolder &&
                    path[inSkipFolder.size()] == '/')
                    continue;
            }
            stamp.mFiles.push_back(ParseFileLine(rest, lineNumber));
        }
    }
    // Sorted for Find; a path named twice is a stamp no build wrote.
    std::sort(stamp.mFiles.begin(), stamp.mFiles.end(),
              [](const FactoryBankFile& inA, const FactoryBankFile& inB) { return inA.mPath < inB.mPath; });
    const auto twice = std::adjacent_find(
        stamp.mFiles.begin(), stamp.mFiles.end(),
        [](const FactoryBankFile& inA, const FactoryBankFile& inB) { return inA.mPath == inB.mPath; });
    if (twice != stamp.mFiles.end())
        throw FactoryBankStampError("the file \"" + twice->mPath + "\" is named twice");
    if (stamp.mVersion.empty())
        throw FactoryBankStampError("no version line");
    if (stamp.mDigest.empty())
        throw FactoryBankStampError("no digest line");
    return stamp;
}

// Compares part by part as numbers, so "1.10" is later than "1.9". A version that runs out counts
// as zeros: "1.2" equals "1.2.0".
int CompareFactoryBankVersions(std::string_view inA, std::string_view inB)
{
    while (!inA.empty() || !inB.empty())
    {
        const auto next = [](std::string_view& ioVersion) {
            const std::size_t dot = ioVersion.find('.');
            const std::string_view part = ioVersion.substr(0, dot);
            ioVersion = dot == std::string_view::npos ? std::string_view() : ioVersion.substr(dot + 1);
            long value = 0;
            // On an empty part from_chars fails and leaves value at 0, which supplies those zeros.
            std::from_chars(part.data(), part.data() + part.size(), value);
            return value;
        };
        const long a = next(inA);
        const long b = next(inB);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

} // namespace Vorlake::JuceVorlakeLib
