/*
 * Stores presets and two smaller records as text archives and reads them back. ArchiveWriter and
 * ArchiveReader handle tokens, texts, class preambles and collection counts; the paired Write and
 * Read functions above them fix the order of the fields, which nothing in the archive names. A
 * write always uses the current layout, while a read branches on the stored class version to
 * accept older ones. Part of an id travels in its metadata map, packed just before the write and
 * unpacked just after the read. Errors are reported by exceptions, and a target may then be partly
 * filled.
 */
#include "Preset/PresetArchive.h"

#include "basictools/NumberText.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <streambuf>

namespace Vorlake::JuceVorlakeLib
{

// The short message goes to what(), the detail is kept apart, so a caller can show the general
// text and log the position and value separately.
PresetArchiveError::PresetArchiveError(const std::string& inWhat, std::string inDetail)
    : std::runtime_error(inWhat), mDetail(std::move(inDetail))
{
}

// Joins both parts for one-line output, such as "invalid signature (the archive does not begin
// with ...)". Exceptions of other types give their what() alone.
std::string DescribeArchiveError(const std::exception& inError)
{
    std::string text = inError.what();
    if (const auto* archiveError = dynamic_cast<const PresetArchiveError*>(&inError))
        if (!archiveError->GetDetail().empty())
            text += " (" + archiveError->GetDetail() + ")";
    return text;
}

// Empty unless the error is a PresetArchiveError with a detail. The version check and the metadata
// number conversion throw plain standard exceptions, so those give no line here.
std::string ArchiveErrorDetailLine(const std::string& inWhere, const std::exception& inError)
{
    const auto* archiveError = dynamic_cast<const PresetArchiveError*>(&inError);
    if (archiveError == nullptr || archiveError->GetDetail().empty())
        return {};
    return "(" + inWhere + ": " + archiveError->GetDetail() + ")";
}

namespace
{

// Written with its length in front like other texts, so an archive begins "22
// serialization::archive".
constexpr const char* kSignature = "serialization::archive";
constexpr const char* kInputStreamError = "input stream error";
constexpr const char* kOutputStreamError = "output stream error";

// Classes that get a preamble before their first object in an archive.
enum class ArchiveClass : std::size_t
{
    // The values are positions in the table of classes already met and are not written to the
    // archive, so their order may change without touching the format.
    PresetData,
    PresetDataId,
    FactoryModified,
    FileToImport,
    StringVector,
    IdVector,
    IdVectorVector,
    FileVector,
    FloatMap,
    StringMap,
    FloatPair,
    StringPair,
    // Gives the size of that table, so it has to remain last.
    Count
};

using ClassTable = std::array<std::optional<std::uint32_t>, static_cast<std::size_t>(ArchiveClass::Count)>;

// -- Writing -------------------------------------------------------------------

// The text of a float as archives hold it (shortest form, 8 significant
// digits at most) written into outText; its length.
std::size_t ArchiveFloatText(float inValue, char* outText, std::size_t inSize)
{
    // The general form drops trailing zeros and does not depend on the locale: 0.1f becomes "0.1"
    // and one third becomes "0.33333334". The longest results, such as "-3.4028235e+38", have 14
    // characters, well within the 32-byte buffers the callers pass.
    const auto result = std::to_chars(outText, outText + inSize, inValue, std::chars_format::general, 8);
    return static_cast<std::size_t>(result.ptr - outText);
}

// Tokens are gathered in a buffer written to the stream in large pieces: a
// state of some 4,000 values made as many small stream writes as tokens.
class ArchiveWriter
{
public:
    // Puts the signature and library version in front of everything else, so creating a writer
    // already begins the archive, although the bytes are still in the buffer. The stream must
    // outlive the writer.
    explicit ArchiveWriter(std::ostream& ioStream) : mStream(ioStream)
    {
        if (!mStream)
            throw PresetArchiveError(kOutputStreamError, "the stream is not ready for writing");
        mBuffer.reserve(kFlushSize);
        String(kSignature);
        Unsigned(kArchiveLibraryVersion);
    }

    // Ends the archive with its line feed and writes what is left.
    void Close()
    {
        // Has to be called after the last value: there is no destructor that writes the rest, so
        // without it the tail still in the buffer would be lost.
        mBuffer.push_back('\n');
        Flush();
    }

    void Unsigned(std::uint64_t inValue)
    {
        // The largest 64-bit values need 20 characters, sign included, so the conversion always
        // has room.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
        Token(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
    void Signed(std::int64_t inValue)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), inValue);
        Token(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    }
    void Bool(bool inValue) { Token(inValue ? "1" : "0"); }
    void Float(float inValue)
    {
        char buffer[32];
        Token(std::string_view(buffer, ArchiveFloatText(inValue, buffer, sizeof(buffer))));
    }
    // The length counts bytes, not characters, and the bytes follow as they are. Blanks, line
    // feeds and digits inside a text therefore need no escaping.
    void String(std::string_view inText)
    {
        Unsigned(inText.size());
        // Exactly one separator, which the reader takes off before it counts the bytes. It is
        // pushed here because Append, unlike Token, adds none.
        mBuffer.push_back(' ');
        Append(inText);
    }

    // The tracking flag and class version before the first object of a class.
    void Preamble(ArchiveClass inClass, std::uint32_t inVersion)
    {
        // Remembers per archive which classes were met. The first PresetDataId writes "0" and its
        // version; the ids after it write neither, and the reader relies on the same rule.
        auto& seen = mClasses[static_cast<std::size_t>(inClass)];
        if (seen)
            return;
        seen = inVersion;
        // The tracking flag is always 0, the one value the reader accepts.
        Unsigned(0);
        Unsigned(inVersion);
    }
    // Element count and item version of a collection.
    void Sequence(std::size_t inCount, std::uint32_t inItemVersion)
    {
        Unsigned(inCount);
        Unsigned(inItemVersion);
    }

private:
    // 64 KiB: the size at which gathered tokens go to the stream, and the limit above which a text
    // bypasses the buffer.
    static constexpr std::size_t kFlushSize = 64 * 1024;

    // The blank goes in front of each token but the first, so no token has to know whether another
    // one follows.
    void Token(std::string_view inText)
    {
        if (!mFirst)
            mBuffer.push_back(' ');
        mFirst = false;
        Append(inText);
    }
    void Append(std::string_view inText)
    {
        if (mBuffer.size() + inText.size() > kFlushSize)
        {
            // The buffer is emptied before a long text is written directly; otherwise that text
            // would overtake the tokens gathered before it.
            Flush();
            // A long text (a file's content) goes to the stream as it is.
            if (inText.size() > kFlushSize)
            {
                mStream.write(inText.data(), static_cast<std::streamsize>(inText.size()));
                Check();
                return;
            }
        }
        mBuffer.append(inText);
    }
    // Hands the buffer to the stream but does not flush the stream itself. What the stream holds
    // back in its own buffer can still fail later, so the owner has to check it again after
    // flushing or closing.
    void Flush()
    {
        if (!mBuffer.empty())
            mStream.write(mBuffer.data(), static_cast<std::streamsize>(mBuffer.size()));
        mBuffer.clear();
        Check();
    }
    void Check()
    {
        // Checked after the large writes, not per token, so a failure surfaces at the next flush,
        // possibly long after the value that caused it.
        if (!mStream)
            throw PresetArchiveError(kOutputStreamError, "writing to the stream failed");
    }

    std::ostream& mStream;
    std::string mBuffer;
    bool mFirst = true;
    // Empty entries mean the class has not been written in this archive yet.
    ClassTable mClasses;
};

// -- Reading -------------------------------------------------------------------

bool IsArchiveSpace(int inChar)
{
    // A fixed set instead of the library's test, so the locale has no influence. The parameter is
    // an int because the stream buffer returns one, and end of file matches none of these.
    return inChar == ' ' || inChar == '\n' || inChar == '\r' || inChar == '\t' || inChar == '\v' || inChar == '\f';
}

// Counterpart of ArchiveWriter: values have to be asked for in the order and with the types they
// were written, since the tokens carry neither names nor types. Every problem ends in Fail.
class ArchiveReader
{
public:
    // Reads through the stream buffer directly, so the stream's own formatting flags and locale
    // play no part. The reader may begin in the middle of a stream; byte positions in messages
    // count from there.
    explicit ArchiveReader(std::istream& ioStream) : mStream(ioStream), mBuffer(ioStream.rdbuf())
    {
        if (!mStream || mBuffer == nullptr)
            Fail(kInputStreamError, "the stream is not ready for reading");
        // Must come before the first token, because the size is measured from the position at
        // which counting starts.
        MeasureStream();

        // The length is compared before the text is read, so a foreign file whose first number is
        // large is refused without reading that many bytes.
        const std::uint64_t signatureLength = Unsigned(std::numeric_limits<std::uint64_t>::max());
        if (signatureLength != std::strlen(kSignature))
            Fail("invalid signature",
                 "the archive does not begin with the signature \"" + std::string(kSignature) + "\"");
        if (StringBody(signatureLength) != kSignature)
            Fail("invalid signature",
                 "the archive does not begin with the signature \"" + std::string(kSignature) + "\"");
        // Older library versions are accepted and remembered, since they change how Sequence reads
        // a collection.
        const std::uint64_t version = Unsigned(std::numeric_limits<std::uint16_t>::max());
        if (version > kArchiveLibraryVersion)
            Fail("unsupported version", "archive library version " + std::to_string(version) + " is newer than " +
                                            std::to_string(kArchiveLibraryVersion));
        mLibraryVersion = static_cast<std::uint32_t>(version);
    }

    // The whole token has to be a number within the limit given by the caller: "12x", "-1" and a
    // value beyond 64 bits all fail.
    std::uint64_t Unsigned(std::uint64_t inMaximum)
    {
        const std::string_view token = Token();
        std::uint64_t value = 0;
        const char* first = token.data();
        // from_chars does not accept a plus sign, so it is stepped over by hand.
        if (!token.empty() && token.front() == '+')
            ++first;
        const auto result = std::from_chars(first, token.data() + token.size(), value);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size() || value > inMaximum)
            Fail(kInputStreamError, "\"" + std::string(token) + "\" is not an unsigned number up to " +
                                        std::to_string(inMaximum) + " at byte " + std::to_string(mTokenStart));
        return value;
    }
    std::int32_t Int32()
    {
        const std::string_view token = Token();
        std::int32_t value = 0;
        const char* first = token.data();
        if (!token.empty() && token.front() == '+')
            ++first;
        const auto result = std::from_chars(first, token.data() + token.size(), value);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            Fail(kInputStreamError,
                 "\"" + std::string(token) + "\" is not a 32-bit integer at byte " + std::to_string(mTokenStart));
        // Signed values are needed for ids and for fields where -1 means not set; a number outside
        // 32 bits has already failed above.
        return value;
    }
    std::uint32_t Unsigned32()
    {
        return static_cast<std::uint32_t>(Unsigned(std::numeric_limits<std::uint32_t>::max()));
    }
    // One-byte flags are read as 16-bit numbers whose low byte is kept.
    std::uint8_t Byte()
    {
        // 300 gives 44, while 70000 is refused because it exceeds 16 bits.
        return static_cast<std::uint8_t>(Unsigned(std::numeric_limits<std::uint16_t>::max()) & 0xFFu);
    }
    bool Bool()
    {
        const std::uint64_t value = Unsigned(std::numeric_limits<std::uint64_t>::max());
        // A number other than 0 or 1 shows that the reading position no longer matches the layout,
        // so it fails here instead of counting as true.
        if (value > 1)
            Fail(kInputStreamError, "boolean " + std::to_string(value) + " at byte " + std::to_string(mTokenStart));
        return value == 1;
    }
    // Parsed as double and then narrowed, so a text too small for a float, such as 1e-50, becomes
    // 0 instead of an out-of-range error.
    float Float()
    {
        const std::string_view token = Token();
        double value = 0.0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        const bool whole = result.ec == std::errc() && result.ptr == token.data() + token.size();
        const float single = static_cast<float>(value);
        // Both values are tested: "inf" and "nan" parse successfully and are caught on the double,
        // while 1e39 is finite as a double and is caught after narrowing.
        if (!whole || !std::isfinite(value) || !std::isfinite(single))
            Fail(kInputStreamError,
                 "\"" + std::string(token) + "\" is not a finite number at byte " + std::to_string(mTokenStart));
        return single;
    }
    std::string String()
    {
        const std::uint64_t length = Unsigned(std::numeric_limits<std::uint64_t>::max());
        return StringBody(length);
    }

    // The class version of a class: read from its preamble at its first object.
    std::uint32_t Preamble(ArchiveClass inClass)
    {
        auto& seen = mClasses[static_cast<std::size_t>(inClass)];
        // Later objects of the class have no preamble in the archive; reading one anyway would
        // swallow the first two tokens of their data.
        if (seen)
            return *seen;
        if (Bool())
            Fail(kInputStreamError, "tracked objects are not supported (byte " + std::to_string(mTokenStart) + ")");
        seen = Unsigned32();
        return *seen;
    }
    // The element count of a collection; each element takes at least two bytes.
    std::uint64_t Sequence()
    {
        const std::uint64_t count = Unsigned(std::numeric_limits<std::uint64_t>::max());
        // Kept for the message, as reading the item version moves the token position on.
        const std::uint64_t countStart = mTokenStart;
        // Archives of library version 3 or lower have no such token, so reading it there would
        // take the first element's value.
        if (mLibraryVersion > 3)
            Unsigned32(); // item version: the element class carries its own
        // Refuses an impossible count before a caller starts its loop: with 10 bytes left, at most
        // 5 elements pass. When the size is unknown, the loop ends at the first value that is
        // missing.
        if (mSize && count > Remaining() / 2)
            Fail(kInputStreamError, "a collection of " + std::to_string(count) + " elements at byte " +
                                        std::to_string(countStart) + " cannot fit in the " +
                                        std::to_string(Remaining()) + " bytes left");
        return count;
    }

    [[noreturn]] void Fail(const std::string& inWhat, const std::string& inDetail)
    {
        // Leaves the stream failed as well, so code that looks at the stream state and not at the
        // exception also notices.
        mStream.setstate(std::ios_base::failbit);
        throw PresetArchiveError(inWhat, inDetail);
    }

private:
    // The bytes left after the current position, when the stream can tell.
    void MeasureStream()
    {
        // A buffer that cannot seek answers -1. The size then stays unknown and the checks that
        // depend on it are skipped; reading itself still works.
        const auto current = mBuffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
        if (current == std::streampos(std::streamoff(-1)))
            return;
        const auto end = mBuffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
        // Goes back before the result is examined, so reading continues at the right place even
        // when the end turns out to be unusable.
        mBuffer->pubseekpos(current, std::ios_base::in);
        if (end == std::streampos(std::streamoff(-1)) || end < current)
            return;
        mSize = static_cast<std::uint64_t>(std::streamoff(end) - std::streamoff(current));
    }
    // Gives 0 both at the end and when the size is unknown, so callers test mSize first.
    std::uint64_t Remaining() const { return mSize && *mSize > mConsumed ? *mSize - mConsumed : 0; }

    int Peek() { return mBuffer->sgetc(); }
    int Next()
    {
        // Single bytes are taken through here so that mConsumed stays exact; the size checks and
        // the byte positions in messages depend on it.
        const int c = mBuffer->sbumpc();
        if (c != std::char_traits<char>::eof())
            ++mConsumed;
        return c;
    }

    // Returns a view into mToken, which the next call overwrites. A caller has to convert or copy
    // it before it reads on.
    std::string_view Token()
    {
        constexpr int kEof = std::char_traits<char>::eof();
        int c = Peek();
        while (c != kEof && IsArchiveSpace(c))
        {
            Next();
            c = Peek();
        }
        mTokenStart = mConsumed;
        mTokenLength = 0;
        while (c != kEof && !IsArchiveSpace(c))
        {
            // Numbers need far fewer than 40 characters, so a longer run means the position is
            // inside something else, for example a text.
            if (mTokenLength == mToken.size())
                Fail(kInputStreamError, "a number token longer than " + std::to_string(mToken.size()) +
                                            " characters at byte " + std::to_string(mTokenStart));
            mToken[mTokenLength++] = static_cast<char>(Next());
            // Looks at the character without taking it: the blank that ends a length must still be
            // there for StringBody, which counts it as the separator.
            c = Peek();
        }
        if (mTokenLength == 0)
            Fail(kInputStreamError, "the archive ends at byte " + std::to_string(mConsumed) + " before its last value");
        return std::string_view(mToken.data(), mTokenLength);
    }

    // After a length: exactly one separator character, then the bytes.
    std::string StringBody(std::uint64_t inLength)
    {
        const std::uint64_t lengthStart = mTokenStart;
        // One byte goes to the separator: with 6 bytes left a text of 5 fits and one of 6 does
        // not. The 1 is subtracted from the remainder and not added to the length, as the largest
        // length would wrap to 0; testing for 0 first keeps the subtraction from wrapping.
        if (mSize && (Remaining() == 0 || inLength > Remaining() - 1))
            Fail(kInputStreamError, "a text of " + std::to_string(inLength) + " bytes at byte " +
                                        std::to_string(lengthStart) + " runs past the end of the archive (" +
                                        std::to_string(Remaining()) + " bytes left)");
        if (Next() == std::char_traits<char>::eof())
            Fail(kInputStreamError, "the archive ends inside a text at byte " + std::to_string(lengthStart));
        std::string text;
        // Grow with the data actually read, never by the announced length alone.
        constexpr std::uint64_t kChunk = 64 * 1024;
        while (text.size() < inLength)
        {
            // A length of 150000 is read as 65536, 65536 and 18928 bytes. Where the stream cannot
            // tell its size, a false length therefore costs at most one piece beyond the real
            // data.
            const std::uint64_t want = std::min<std::uint64_t>(kChunk, inLength - text.size());
            const std::size_t old = text.size();
            text.resize(old + static_cast<std::size_t>(want));
            const std::streamsize got = mBuffer->sgetn(text.data() + old, static_cast<std::streamsize>(want));
            // Bytes read in bulk do not pass through Next, so they are added here.
            mConsumed += static_cast<std::uint64_t>(std::max<std::streamsize>(got, 0));
            if (got != static_cast<std::streamsize>(want))
                Fail(kInputStreamError, "the archive ends inside a text of " + std::to_string(inLength) +
                                            " bytes at byte " + std::to_string(lengthStart));
        }
        return text;
    }

    // Used for the failure state alone; the bytes come from mBuffer.
    std::istream& mStream;
    std::streambuf* mBuffer;
    // Empty when the stream cannot be measured, which is different from 0 bytes left.
    std::optional<std::uint64_t> mSize;
    std::uint64_t mConsumed = 0;
    // Byte offset of the latest token, for messages. Functions that read another token before they
    // may fail copy it first.
    std::uint64_t mTokenStart = 0;
    std::array<char, 40> mToken{};
    std::size_t mTokenLength = 0;
    std::uint32_t mLibraryVersion = 0;
    ClassTable mClasses;
};

// -- Metadata ------------------------------------------------------------------

// Decimal text to int32 the way the standard conversion reads it: leading
// blanks, a sign, digits up to the first other character.
std::int32_t MetadataToInt(const std::string& inText)
{
    std::size_t at = 0;
    // The cast keeps bytes above 127 from turning into negative numbers.
    while (at < inText.size() && IsArchiveSpace(static_cast<unsigned char>(inText[at])))
        ++at;
    bool negative = false;
    if (at < inText.size() && (inText[at] == '-' || inText[at] == '+'))
        negative = inText[at++] == '-';
    const std::size_t digits = at;
    long long value = 0;
    bool overflow = false;
    while (at < inText.size() && inText[at] >= '0' && inText[at] <= '9')
    {
        // The bound of 2^40 is far above the 32-bit range yet small enough that another factor of
        // ten cannot overflow. Past it the remaining digits are skipped and only the fact is
        // noted.
        if (value <= (1LL << 40))
            value = value * 10 + (inText[at] - '0');
        else
            overflow = true;
        ++at;
    }
    // No digit at all, as in "-" or "abc", is an error, whereas "12abc" gives 12. The exception
    // passes through UnpackMetadata and ends the reading of the preset.
    if (at == digits)
        throw std::invalid_argument("invalid stoi argument");
    // The sign is applied before the range check, so -2147483648 is accepted although 2147483648
    // is not.
    if (negative)
        value = -value;
    if (overflow || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<std::int32_t>(value);
}

// Non-empty pieces of a text between any of the delimiter characters.
std::vector<std::string> SplitNonEmpty(std::string_view inText, char inDelimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= inText.size())
    {
        std::size_t end = inText.find(inDelimiter, start);
        if (end == std::string_view::npos)
            end = inText.size();
        // Skips empty pieces, so "a||b" gives "a" and "b", and a delimiter at the end adds
        // nothing.
        if (end > start)
            pieces.emplace_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// A group "Mood" with the values Warm and Dark becomes "Mood,Warm|Dark;". The three marks are not
// escaped, so group and value names must not contain them.
std::string FormatCharacteristics(const std::map<std::string, std::vector<std::string>>& inCharacteristics)
{
    std::string text;
    for (const auto& [group, values] : inCharacteristics)
    {
        text += group;
        text += ',';
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            if (i > 0)
                text += '|';
            text += values[i];
        }
        text += ';';
    }
    return text;
}

void ParseCharacteristics(const std::string& inText,
                          std::map<std::string, std::vector<std::string>>& outCharacteristics)
{
    // Adds to the map without clearing it; that is left to the caller. A group that occurs twice
    // keeps the values of its last occurrence.
    for (const std::string& piece : SplitNonEmpty(inText, ';'))
    {
        const std::vector<std::string> parts = SplitNonEmpty(piece, ',');
        if (parts.empty())
            continue;
        // A group written without values, "Mood,;", has one part and comes back with an empty
        // list, so the group itself is kept.
        outCharacteristics[parts[0]] = parts.size() >= 2 ? SplitNonEmpty(parts[1], '|') : std::vector<std::string>{};
    }
}

// Brings the metadata map in line with the fields before it is written.
void PackMetadata(PresetDataId& ioId)
{
    auto& map = ioId.mMetadata;
    // Removing the key matters as much as setting it: the map still holds the keys it was read
    // with, and a field reset since then would otherwise return at the next read. Keys not named
    // here, such as "SampleDuration", pass through unchanged.
    const auto setOrErase = [&map](const char* inKey, bool inSet, const std::string& inText) {
        if (inSet)
            map[inKey] = inText;
        else
            map.erase(inKey);
    };
    map.erase("Tags");
    setOrErase("PlaylistPreset", ioId.mPlaylistPreset > 0, std::to_string(ioId.mPlaylistPreset));
    // Signed decimal: an out-of-catalogue id must still read back.
    setOrErase("InstrumentPart1", ioId.mInstrumentPart1 != 0, std::to_string(ioId.mInstrumentPart1));
    // Bound to the part's id, not to its own content: without an instrument in the part, the
    // version text is not stored.
    setOrErase("InstVersionPart1", ioId.mInstrumentPart1 != 0, ioId.mInstVersionPart1);
    setOrErase("InstrumentPart2", ioId.mInstrumentPart2 != 0, std::to_string(ioId.mInstrumentPart2));
    setOrErase("InstVersionPart2", ioId.mInstrumentPart2 != 0, ioId.mInstVersionPart2);
    // Here -1 means not set, because 0 is a usable index. The conditions in this function have to
    // agree with the defaults in UnpackMetadata, or a field would change on its way through a
    // file.
    setOrErase("InstrumentPart1VariationIdx", ioId.mInstrumentPart1VariationIdx != -1,
               std::to_string(ioId.mInstrumentPart1VariationIdx));
    setOrErase("InstrumentPart2VariationIdx", ioId.mInstrumentPart2VariationIdx != -1,
               std::to_string(ioId.mInstrumentPart2VariationIdx));
    setOrErase("MeridoxVersionFirst", !ioId.mMeridoxVersionFirst.empty(), ioId.mMeridoxVersionFirst);
    setOrErase("MeridoxVersionLast", !ioId.mMeridoxVersionLast.empty(), ioId.mMeridoxVersionLast);
    setOrErase("OriginalPackName", !ioId.mOriginalPackName.empty(), ioId.mOriginalPackName);
    setOrErase("OriginalPresetName", !ioId.mOriginalPresetName.empty(), ioId.mOriginalPresetName);
    setOrErase("OriginalFactory", ioId.mOriginalFactory, "1");
    setOrErase("Artist", !ioId.mArtist.empty(), ioId.mArtist);
    setOrErase("Subtype", !ioId.mSubtype.empty(), ioId.mSubtype);
    setOrErase("Type", !ioId.mType.empty(), ioId.mType);
    setOrErase("Characteristics", !ioId.mCharacteristics.empty(), FormatCharacteristics(ioId.mCharacteristics));
    setOrErase("HardwareVersion", ioId.mHardwareVersion != -1, std::to_string(ioId.mHardwareVersion));
    setOrErase("IsInitPreset", ioId.mIsInitPreset != -1, std::to_string(ioId.mIsInitPreset));
}

// Sets the fields from the metadata map after it was read (the keys stay).
void UnpackMetadata(PresetDataId& ioId)
{
    const auto& map = ioId.mMetadata;
    // The pointer leads into the map and serves at once; null tells a missing key from an empty
    // text.
    const auto text = [&map](const char* inKey) -> const std::string* {
        const auto it = map.find(inKey);
        return it == map.end() ? nullptr : &it->second;
    };
    // The default applies to a missing key alone. A key that is present but holds no number
    // throws.
    const auto number = [&text](const char* inKey, std::int32_t inAbsent) {
        const std::string* value = text(inKey);
        return value == nullptr ? inAbsent : MetadataToInt(*value);
    };
    const auto string = [&text](const char* inKey) {
        const std::string* value = text(inKey);
        return value == nullptr ? std::string() : *value;
    };
    ioId.mPlaylistPreset = number("PlaylistPreset", 0);
    ioId.mInstrumentPart1 = number("InstrumentPart1", 0);
    ioId.mInstrumentPart2 = number("InstrumentPart2", 0);
    ioId.mInstrumentPart1VariationIdx = number("InstrumentPart1VariationIdx", -1);
    ioId.mInstrumentPart2VariationIdx = number("InstrumentPart2VariationIdx", -1);
    ioId.mInstVersionPart1 = string("InstVersionPart1");
    ioId.mInstVersionPart2 = string("InstVersionPart2");
    ioId.mMeridoxVersionFirst = string("MeridoxVersionFirst");
    ioId.mMeridoxVersionLast = string("MeridoxVersionLast");
    ioId.mOriginalPackName = string("OriginalPackName");
    ioId.mOriginalPresetName = string("OriginalPresetName");
    // Written as "1", but any positive number counts as true.
    ioId.mOriginalFactory = number("OriginalFactory", 0) > 0;
    ioId.mArtist = string("Artist");
    ioId.mSubtype = string("Subtype");
    ioId.mType = string("Type");
    // The file's groups replace whatever the target held, also when the file
    // has groups of its own: a record read into twice would otherwise keep the
    // first preset's groups beside the second's, and the next save would write
    // them into the second preset's file.
    ioId.mCharacteristics.clear();
    if (const std::string* characteristics = text("Characteristics"))
        ParseCharacteristics(*characteristics, ioId.mCharacteristics);
    ioId.mHardwareVersion = number("HardwareVersion", -1);
    ioId.mIsInitPreset = number("IsInitPreset", -1);
}

// -- Records -------------------------------------------------------------------

void CheckPresetVersion(const char* inClass, std::uint32_t inVersion)
{
    // One limit serves both PresetData and PresetDataId. It is tested right after the preamble,
    // before values of an unknown layout could be misread as something else.
    if (inVersion > kHighestReadablePresetVersion)
        throw std::runtime_error(std::string(inClass) + " version " + std::to_string(inVersion) +
                                 " is too high. Can't read preset.");
}

// The pattern for the collections here: preamble of the container, count, then the elements. The
// preamble is written even when the vector is empty.
void WriteStringVector(ArchiveWriter& ioArchive, const std::vector<std::string>& inValues)
{
    ioArchive.Preamble(ArchiveClass::StringVector, 0);
    ioArchive.Sequence(inValues.size(), 0);
    for (const auto& value : inValues)
        ioArchive.String(value);
}

void ReadStringVector(ArchiveReader& ioArchive, std::vector<std::string>& outValues)
{
    ioArchive.Preamble(ArchiveClass::StringVector);
    const std::uint64_t count = ioArchive.Sequence();
    // No space is reserved from the count, since it comes from the file; the vector grows with the
    // elements really read.
    outValues.clear();
    for (std::uint64_t i = 0; i < count; ++i)
        outValues.push_back(ioArchive.String());
}

// As the first string map of an archive, one pair a=b gives "0 0 1 0 0 0 1 a 1 b": container
// preamble, count and item version, pair preamble, two texts. The metadata of the main id is
// written first, so the preset's data map at the end has no container preamble.
void WriteStringMap(ArchiveWriter& ioArchive, const std::map<std::string, std::string>& inMap)
{
    ioArchive.Preamble(ArchiveClass::StringMap, 0);
    ioArchive.Sequence(inMap.size(), 0);
    for (const auto& [key, value] : inMap)
    {
        // Takes effect for the first pair of the whole archive; an empty map writes none and
        // leaves it to a later one.
        ioArchive.Preamble(ArchiveClass::StringPair, 0);
        ioArchive.String(key);
        ioArchive.String(value);
    }
}

void ReadStringMap(ArchiveReader& ioArchive, std::map<std::string, std::string>& outMap)
{
    ioArchive.Preamble(ArchiveClass::StringMap);
    const std::uint64_t count = ioArchive.Sequence();
    outMap.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        ioArchive.Preamble(ArchiveClass::StringPair);
        // Key and value are read in separate statements because the order in which call arguments
        // are evaluated is not fixed, and the two could be swapped.
        std::string key = ioArchive.String();
        std::string value = ioArchive.String();
        // Written from a sorted map, the keys come in order: each goes in at
        // the end without a search. The first of two equal keys stays.
        outMap.emplace_hint(outMap.end(), std::move(key), std::move(value));
    }
}

void WriteFloatMap(ArchiveWriter& ioArchive, const std::map<std::string, float>& inMap)
{
    ioArchive.Preamble(ArchiveClass::FloatMap, 0);
    ioArchive.Sequence(inMap.size(), 0);
    for (const auto& [key, value] : inMap)
    {
        // FloatPair and StringPair are separate classes to the archive, so each has a preamble of
        // its own.
        ioArchive.Preamble(ArchiveClass::FloatPair, 0);
        ioArchive.String(key);
        // What is not a number is stored as 0.
        ioArchive.Float(std::isfinite(value) ? value : 0.0f);
    }
}

void ReadFloatMap(ArchiveReader& ioArchive, std::map<std::string, float>& outMap)
{
    ioArchive.Preamble(ArchiveClass::FloatMap);
    const std::uint64_t count = ioArchive.Sequence();
    outMap.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        ioArchive.Preamble(ArchiveClass::FloatPair);
        std::string key = ioArchive.String();
        const float value = ioArchive.Float();
        // The hint only speeds up sorted input. Keys in another order are still placed correctly,
        // and the first of two equal keys stays.
        outMap.emplace_hint(outMap.end(), std::move(key), value);
    }
}

// Takes the id by non-const reference because packing changes its metadata. A change in the order
// or number of fields needs a new class version and a matching branch in ReadId.
void WriteId(ArchiveWriter& ioArchive, PresetDataId& ioId)
{
    ioArchive.Preamble(ArchiveClass::PresetDataId, kPresetDataIdClassVersion);
    ioArchive.String(ioId.mName);
    ioArchive.String(ioId.mPack);
    ioArchive.Signed(ioId.mInstrumentId);
    ioArchive.String(ioId.mSoundDesigner);
    ioArchive.String(ioId.mLegacyType);
    WriteStringVector(ioArchive, ioId.mLegacyCharacteristics);
    ioArchive.Bool(ioId.mFactory);
    ioArchive.Bool(ioId.mFavorite);
    ioArchive.String(ioId.mComment);
    ioArchive.Unsigned(ioId.mSaveTime);
    ioArchive.String(ioId.mInstrumentVersion);
    ioArchive.Unsigned(ioId.mExtraFlag1);
    ioArchive.Unsigned(ioId.mExtraFlag2);
    ioArchive.Unsigned(ioId.mExtraFlag3);
    ioArchive.Signed(ioId.mMode);
    ioArchive.Signed(ioId.mVariation);
    // A vector of int32 has no preamble.
    ioArchive.Sequence(ioId.mProductIds.size(), 0);
    for (const std::int32_t product : ioId.mProductIds)
        ioArchive.Signed(product);
    ioArchive.String(ioId.mProductInfo);
    // Must run directly before the map is written; earlier contents of the map may no longer match
    // the fields.
    PackMetadata(ioId);
    WriteStringMap(ioArchive, ioId.mMetadata);
}

// Reads the layout of the stored version: later versions add fields in steps, and 6, 8 and 9 have
// parts of their own. A field the version lacks is not assigned.
void ReadId(ArchiveReader& ioArchive, PresetDataId& ioId)
{
    const std::uint32_t version = ioArchive.Preamble(ArchiveClass::PresetDataId);
    CheckPresetVersion("PresetDataId", version);
    ioId.mName = ioArchive.String();
    // Version 0 is a short record without a pack, so the pack is derived from the factory flag and
    // nothing more is read.
    if (version == 0)
    {
        ioId.mSoundDesigner = ioArchive.String();
        ioId.mLegacyType = ioArchive.String();
        ioId.mFactory = ioArchive.Bool();
        ioId.mPack = ioId.mFactory ? "Factory" : "User";
        return;
    }
    ioId.mPack = ioArchive.String();
    ioId.mInstrumentId = ioArchive.Int32();
    ioId.mSoundDesigner = ioArchive.String();
    ioId.mLegacyType = ioArchive.String();
    ReadStringVector(ioArchive, ioId.mLegacyCharacteristics);
    ioId.mFactory = ioArchive.Bool();
    ioId.mFavorite = ioArchive.Bool();
    ioId.mComment = ioArchive.String();
    ioId.mSaveTime = ioArchive.Unsigned(std::numeric_limits<std::uint64_t>::max());
    ioId.mInstrumentVersion = ioArchive.String();
    // From here each condition must match the version that introduced the tokens. A wrong bound
    // would shift every value after it.
    if (version >= 2)
    {
        ioId.mExtraFlag1 = ioArchive.Byte();
        ioId.mExtraFlag2 = ioArchive.Byte();
        ioId.mExtraFlag3 = ioArchive.Byte();
        ioId.mMode = ioArchive.Int32();
    }
    if (version >= 4)
        ioId.mVariation = ioArchive.Int32();
    if (version >= 5)
    {
        const std::uint64_t count = ioArchive.Sequence();
        ioId.mProductIds.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            ioId.mProductIds.push_back(ioArchive.Int32());
        ioId.mProductInfo = ioArchive.String();
    }
    if (version == 6)
    {
        const std::uint64_t sampleDuration = ioArchive.Unsigned(std::numeric_limits<std::uint64_t>::max());
        // The file's duration replaces one the target id held from before: a
        // version-6 id carries no metadata map, so a key already there can only
        // be left from a preset read earlier into the same record, and keeping
        // it would give this preset that other preset's duration.
        if (sampleDuration != 0)
            ioId.mMetadata["SampleDuration"] = std::to_string(sampleDuration);
        // Version 6 ends here: the duration is its last value, and there is no map to unpack.
        return;
    }
    if (version >= 7)
    {
        ReadStringMap(ioArchive, ioId.mMetadata);
        UnpackMetadata(ioId);
    }
    if (version == 8 || version == 9)
    {
        // The list has no field any more but still has to be read, or the next value would be
        // taken from its first tokens.
        std::vector<std::string> dropped;
        ReadStringVector(ioArchive, dropped);
    }
    // Stored apart from the map in this version alone. It comes after UnpackMetadata so that it
    // replaces what that call set, which is 0 when the key is missing.
    if (version == 9)
        ioId.mPlaylistPreset = ioArchive.Int32();
}

void WriteIdVector(ArchiveWriter& ioArchive, std::vector<PresetDataId>& ioIds)
{
    ioArchive.Preamble(ArchiveClass::IdVector, 0);
    // States the item version for the collection, but the reader skips it and uses the version
    // from the class preamble instead.
    ioArchive.Sequence(ioIds.size(), kPresetDataIdClassVersion);
    for (auto& id : ioIds)
        WriteId(ioArchive, id);
}

// The main id is read before any slot id, so its preamble has already fixed the version for all
// ids of the archive.
void ReadIdVector(ArchiveReader& ioArchive, std::vector<PresetDataId>& outIds)
{
    ioArchive.Preamble(ArchiveClass::IdVector);
    const std::uint64_t count = ioArchive.Sequence();
    outIds.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // A new id is created first and filled in place, so a slot never inherits values from an
        // earlier one.
        outIds.emplace_back();
        ReadId(ioArchive, outIds.back());
    }
}

// The version-0 head values of a preset, moved into its main id after it is read.
struct VersionZeroHead
{
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;
    std::int32_t mode = 0;
};

// Steps shared by the whole preset and its head: version check, version-0
// values, main id.
std::uint32_t ReadPresetHead(ArchiveReader& ioArchive, PresetData& ioPreset)
{
    // The version is returned to the caller because the sections after the main id depend on it as
    // well.
    const std::uint32_t version = ioArchive.Preamble(ArchiveClass::PresetData);
    CheckPresetVersion("PresetData", version);
    // The run-time rescale mark belongs to the values being replaced: left set
    // on a record read into again, the effect dry/wet rule would skip the new
    // file's values (which it has not touched), leaving half their dry/wet.
    ioPreset.mFxDryWetRescaled = false;
    VersionZeroHead head;
    if (version == 0)
    {
        head.first = ioArchive.Byte();
        head.second = ioArchive.Byte();
        head.third = ioArchive.Byte();
        head.mode = ioArchive.Int32();
        ioArchive.Bool(); // read and dropped
    }
    ReadId(ioArchive, ioPreset.mId);
    if (version == 0)
    {
        // The first two values change places: stored as 1, 2, 3 they give mExtraFlag1 = 2,
        // mExtraFlag2 = 1 and mExtraFlag3 = 3. They are set after ReadId so that it cannot
        // overwrite them.
        ioPreset.mId.mExtraFlag2 = head.first;
        ioPreset.mId.mExtraFlag1 = head.second;
        ioPreset.mId.mExtraFlag3 = head.third;
        // Modes of 2 and above become 1; lower numbers are kept.
        ioPreset.mId.mMode = head.mode < 2 ? head.mode : 1;
    }
    return version;
}

// Version 0 kept numbers as texts: every text that starts with a number moves
// to the values.
void MoveNumericDataToValues(PresetData& ioPreset)
{
    for (auto it = ioPreset.mData.begin(); it != ioPreset.mData.end();)
    {
        if (const std::optional<float> value = ::ReadLeadingFloat(it->second))
        {
            // A value already stored under the same key is replaced by the number from the text.
            ioPreset.mValues[it->first] = *value;
            // erase returns the following element, so the loop advances in the other branch alone;
            // stepping on here too would skip an entry.
            it = ioPreset.mData.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// The archive of a preset whose ids are given apart (writing packs them).
void WritePresetArchive(std::ostream& ioStream, PresetDataId& ioId, std::vector<PresetDataId>& ioSlotIds,
                        std::vector<std::vector<PresetDataId>>& ioSlotPartIds, const PresetData& inPreset)
{
    // The ids come from the three separate parameters; inPreset supplies the values and data
    // alone. This lets one function serve a preset that may be changed and copies made for one
    // that may not.
    ArchiveWriter archive(ioStream);
    archive.Preamble(ArchiveClass::PresetData, kPresetDataClassVersion);
    WriteId(archive, ioId);
    WriteIdVector(archive, ioSlotIds);
    // The outer list has its own preamble, and each inner list goes through WriteIdVector. The
    // class of the inner lists was already met with the slot ids, so they begin with their count.
    archive.Preamble(ArchiveClass::IdVectorVector, 0);
    archive.Sequence(ioSlotPartIds.size(), 0);
    for (auto& ids : ioSlotPartIds)
        WriteIdVector(archive, ids);
    WriteFloatMap(archive, inPreset.mValues);
    WriteStringMap(archive, inPreset.mData);
    archive.Close();
}

} // namespace

// Uses the same conversion as the writer, so the text equals what a preset file holds for that
// value.
std::string FormatArchiveFloat(float inValue)
{
    char buffer[32];
    return std::string(buffer, ArchiveFloatText(inValue, buffer, sizeof(buffer)));
}

// Changes the preset: its metadata is packed and values that are not finite become 0, so memory
// and file agree afterwards. A non-const argument selects this overload.
void WritePresetDataToStream(std::ostream& ioStream, PresetData& ioPreset)
{
    for (auto& [key, value] : ioPreset.mValues)
        if (!std::isfinite(value))
            value = 0.0f;
    WritePresetArchive(ioStream, ioPreset.mId, ioPreset.mSlotIds, ioPreset.mSlotPartIds, ioPreset);
}

// Leaves the preset untouched at the price of copying its ids. The bytes are the same as from the
// other overload, since WriteFloatMap also stores 0 for a value that is not finite.
void WritePresetDataToStream(std::ostream& ioStream, const PresetData& inPreset)
{
    // Writing an id packs its fields into its metadata: copies are packed.
    PresetDataId id = inPreset.mId;
    std::vector<PresetDataId> slotIds = inPreset.mSlotIds;
    std::vector<std::vector<PresetDataId>> slotPartIds = inPreset.mSlotPartIds;
    WritePresetArchive(ioStream, id, slotIds, slotPartIds, inPreset);
}

// Fills the target section by section in the order of WritePresetArchive. An exception leaves the
// sections read so far in place, so a caller that must keep its old preset should read into a
// separate one.
void ReadPresetDataFromStream(PresetData& outPreset, std::istream& ioStream)
{
    ArchiveReader archive(ioStream);
    const std::uint32_t version = ReadPresetHead(archive, outPreset);
    ReadIdVector(archive, outPreset.mSlotIds);
    // Older versions have no slot part lists; the values follow the slot ids directly there.
    if (version >= 3)
    {
        archive.Preamble(ArchiveClass::IdVectorVector);
        const std::uint64_t count = archive.Sequence();
        outPreset.mSlotPartIds.clear();
        for (std::uint64_t i = 0; i < count; ++i)
        {
            outPreset.mSlotPartIds.emplace_back();
            ReadIdVector(archive, outPreset.mSlotPartIds.back());
        }
    }
    ReadFloatMap(archive, outPreset.mValues);
    ReadStringMap(archive, outPreset.mData);
    // Waits until both maps are read, because it moves entries from the second into the first.
    if (version == 0)
        MoveNumericDataToValues(outPreset);
}

// Stops after the main id, which makes it much cheaper for lists of presets. The slot ids, values
// and data of the target are not touched.
void ReadPresetDataHeadFromStream(PresetData& outPreset, std::istream& ioStream)
{
    ArchiveReader archive(ioStream);
    ReadPresetHead(archive, outPreset);
}

// A complete archive with signature and preamble around a single flag, so it can be read and
// checked by the same classes as a preset.
void WriteFactoryModifiedToStream(std::ostream& ioStream, const PresetDataFactoryModified& inRecord)
{
    ArchiveWriter archive(ioStream);
    archive.Preamble(ArchiveClass::FactoryModified, kFactoryModifiedClassVersion);
    archive.Bool(inRecord.mFavorite);
    archive.Close();
}

void ReadFactoryModifiedFromStream(PresetDataFactoryModified& outRecord, std::istream& ioStream)
{
    ArchiveReader archive(ioStream);
    // The version is not used, but the call is needed to move past the two preamble tokens.
    archive.Preamble(ArchiveClass::FactoryModified);
    outRecord.mFavorite = archive.Bool();
}

// Holds whole file contents as counted texts; one larger than the writer's buffer goes straight to
// the stream.
void WriteFilesToImportToStream(std::ostream& ioStream, const std::vector<FileToImport>& inFiles)
{
    ArchiveWriter archive(ioStream);
    archive.Preamble(ArchiveClass::FileVector, 0);
    archive.Sequence(inFiles.size(), kFileToImportClassVersion);
    for (const auto& file : inFiles)
    {
        archive.Preamble(ArchiveClass::FileToImport, kFileToImportClassVersion);
        // Paths are stored as UTF-8 whatever the platform's own encoding is. The bytes are copied
        // because the writer takes char text, not char8_t.
        const std::u8string utf8 = file.path.u8string();
        std::string path(utf8.begin(), utf8.end());
        // Both kinds of separator become a slash, so "a\b.txt" is stored as "a/b.txt".
        for (char& c : path)
            if (c == '\\')
                c = '/';
        archive.String(path);
        archive.String(file.content);
    }
    archive.Close();
}

void ReadFilesToImportFromStream(std::vector<FileToImport>& outFiles, std::istream& ioStream)
{
    ArchiveReader archive(ioStream);
    archive.Preamble(ArchiveClass::FileVector);
    const std::uint64_t count = archive.Sequence();
    outFiles.clear();
    for (std::uint64_t i = 0; i < count; ++i)
    {
        archive.Preamble(ArchiveClass::FileToImport);
        const std::string path = archive.String();
        FileToImport file;
        // Going through u8string tells the path that the bytes are UTF-8; a plain string would be
        // read in the platform's narrow encoding.
        file.path = std::filesystem::path(std::u8string(path.begin(), path.end()));
        file.content = archive.String();
        outFiles.push_back(std::move(file));
    }
}

} // namespace Vorlake::JuceVorlakeLib
