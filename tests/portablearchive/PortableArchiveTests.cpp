// The portable binary archive: header, integer encoding at each width, strings
// and class names, and the refusals with their texts.
#include "HexBytes.h"

#include "portablearchive/portable_binary_iarchive.hpp"
#include "portablearchive/portable_binary_oarchive.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

using archivetest::FromHex;
using archivetest::Header;
using archivetest::ToHex;

namespace
{
// What the archive writes after its header for the given writes.
std::string Written(const std::function<void(portable_binary_oarchive&)>& inWrite, unsigned int inFlags = 0)
{
    std::ostringstream stream;
    {
        portable_binary_oarchive archive(stream, inFlags);
        inWrite(archive);
    }
    return stream.str();
}

std::string Body(const std::string& inArchive)
{
    return inArchive.substr(Header().size());
}

// The text of the exception a read of inBytes raises, or "" when it succeeds.
std::string ReadError(const std::string& inBytes, const std::function<void(portable_binary_iarchive&)>& inRead,
                      unsigned int inFlags = 0)
{
    try
    {
        std::istringstream stream(inBytes);
        portable_binary_iarchive archive(stream, inFlags);
        inRead(archive);
    }
    catch (const boost::archive::archive_exception& error)
    {
        return error.what();
    }
    return {};
}

template <typename T>
T ReadBack(const std::string& inArchive)
{
    std::istringstream stream(inArchive);
    portable_binary_iarchive archive(stream);
    T value{};
    archive >> value;
    return value;
}

struct IntegerCase
{
    const char* mName;
    std::int64_t mValue;
    int mWidth;
    const char* mLittle;
    const char* mBig;
};

template <typename T>
void CheckInteger(const IntegerCase& inCase)
{
    const auto value = static_cast<T>(inCase.mValue);
    const std::string little = Written([&](portable_binary_oarchive& ioArchive) { ioArchive << value; });
    EXPECT_EQ(ToHex(Body(little)), inCase.mLittle) << inCase.mName;
    EXPECT_EQ(ReadBack<T>(little), value) << inCase.mName;

    const std::string big = Written([&](portable_binary_oarchive& ioArchive) { ioArchive << value; }, endian_big);
    EXPECT_EQ(ToHex(big.substr(Header().size() - 1, 1)), "40") << inCase.mName;
    EXPECT_EQ(ToHex(Body(big)), inCase.mBig) << inCase.mName;
    // The reader follows the stored flag byte, whatever flags it was given.
    EXPECT_EQ(ReadBack<T>(big), value) << inCase.mName;
}
} // namespace

TEST(PortableArchive, HeaderCarriesSignatureVersionTenAndFlagByte)
{
    EXPECT_EQ(ToHex(Written([](portable_binary_oarchive&) {})), ToHex(Header("00")));
    EXPECT_EQ(ToHex(Written([](portable_binary_oarchive&) {}, endian_big)), ToHex(Header("40")));
    EXPECT_EQ(ToHex(Written([](portable_binary_oarchive&) {}, endian_little)), ToHex(Header("80")));
    EXPECT_EQ(ToHex(Written([](portable_binary_oarchive&) {}, no_header)), "00");
    EXPECT_EQ(ToHex(Written([](portable_binary_oarchive&) {}, no_header | endian_big)), "40");
}

TEST(PortableArchive, IntegersAtTheirWidthsEncodeAndReadBack)
{
    const IntegerCase cases[] = {
        {"zero 32", 0, 4, "00", "00"},
        {"one", 1, 4, "01 01", "01 01"},
        {"255", 255, 4, "01 FF", "01 FF"},
        {"256", 256, 4, "02 00 01", "02 01 00"},
        {"48000", 48000, 4, "02 80 BB", "02 BB 80"},
        {"minus one", -1, 4, "FF 01", "FF 01"},
        {"minus 256", -256, 4, "FE 00 01", "FE 01 00"},
        {"int32 max", 2147483647, 4, "04 FF FF FF 7F", "04 7F FF FF FF"},
        {"int32 min", -2147483648LL, 4, "FC 00 00 00 80", "FC 80 00 00 00"},
        {"int64 path length", 8, 8, "01 08", "01 08"},
        {"int64 large", 0x0102030405LL, 8, "05 05 04 03 02 01", "05 01 02 03 04 05"},
        {"int64 min", std::numeric_limits<std::int64_t>::min(), 8, "F8 00 00 00 00 00 00 00 80",
         "F8 80 00 00 00 00 00 00 00"},
        {"int16", -300, 2, "FE 2C 01", "FE 01 2C"},
    };
    for (const IntegerCase& c : cases)
    {
        if (c.mWidth == 2)
            CheckInteger<std::int16_t>(c);
        else if (c.mWidth == 4)
            CheckInteger<std::int32_t>(c);
        else
            CheckInteger<std::int64_t>(c);
    }
    // Unsigned values are widened without a sign; the top half of uint32 stays positive.
    const std::string u32 =
        Written([](portable_binary_oarchive& ioArchive) { ioArchive << std::uint32_t{0xFFFFFFFF}; });
    EXPECT_EQ(ToHex(Body(u32)), "04 FF FF FF FF");
    EXPECT_EQ(ReadBack<std::uint32_t>(u32), 0xFFFFFFFFu);
    // Read into a signed 32-bit field the same bytes give -1: no range test after narrowing.
    EXPECT_EQ(ReadBack<std::int32_t>(u32), -1);
    // Characters are raw bytes; bools are one-byte integers.
    const std::string chars = Written([](portable_binary_oarchive& ioArchive) {
        ioArchive << 'A' << static_cast<unsigned char>(0xFF) << true << false;
    });
    EXPECT_EQ(ToHex(Body(chars)), "41 FF 01 01 00");
}

TEST(PortableArchive, StringsAreALengthAndTheirCharacters)
{
    const std::string text = "kick";
    const std::string written =
        Written([&](portable_binary_oarchive& ioArchive) { ioArchive << text << std::string(); });
    EXPECT_EQ(ToHex(Body(written)), "01 04 6B 69 63 6B 00");
    std::string a = "x";
    std::string b = "y";
    EXPECT_EQ(ReadError(written, [&](portable_binary_iarchive& ioArchive) { ioArchive >> a >> b; }), "");
    EXPECT_EQ(a, "kick");
    EXPECT_EQ(b, "");
}

TEST(PortableArchive, RefusalsCarryTheirTexts)
{
    const auto readInt32 = [](portable_binary_iarchive& ioArchive) {
        std::int32_t value = 0;
        ioArchive >> value;
    };
    const auto readInt64 = [](portable_binary_iarchive& ioArchive) {
        std::int64_t value = 0;
        ioArchive >> value;
    };
    const auto readString = [](portable_binary_iarchive& ioArchive) {
        std::string value;
        ioArchive >> value;
    };
    const auto nothing = [](portable_binary_iarchive&) {};
    const std::string signature = Header().substr(0, 24);
    struct Case
    {
        const char* mName;
        std::string mBytes;
        std::function<void(portable_binary_iarchive&)> mRead;
        const char* mError;
    };
    const Case cases[] = {
        {"version 10 accepted", signature + FromHex("01 0A 00"), nothing, ""},
        {"version 9 accepted", signature + FromHex("01 09 00"), nothing, ""},
        {"version 11", signature + FromHex("01 0B 00"), nothing, "unsupported version"},
        {"version -1", signature + FromHex("FF 01 00"), nothing, "unsupported version"},
        {"version of 3 bytes", signature + FromHex("03 0A 00 00 00"), nothing, "integer cannot be represented"},
        {"signature length 21", FromHex("01 15") + signature.substr(2, 21) + FromHex("01 0A 00"), nothing,
         "invalid signature"},
        {"signature length 2^62", FromHex("08 00 00 00 00 00 00 00 40"), nothing, "invalid signature"},
        {"signature text", FromHex("01 16") + std::string(22, 's') + FromHex("01 0A 00"), nothing, "invalid signature"},
        {"no flag byte", signature + FromHex("01 0A"), nothing, "input stream error"},
        {"empty stream", std::string(), nothing, "input stream error"},
        {"size 05 in a 32-bit field", Header() + FromHex("05 01 02 03 04 05"), readInt32,
         "integer cannot be represented"},
        {"size 04 in a 32-bit field", Header() + FromHex("04 01 02 03 04"), readInt32, ""},
        {"size 0x80", Header() + FromHex("80"), readInt64, "integer cannot be represented"},
        {"size -9", Header() + FromHex("F7 01 02 03 04 05 06 07 08 09"), readInt64, "integer cannot be represented"},
        {"integer cut", Header() + FromHex("04 01 02"), readInt32, "input stream error"},
        {"string longer than the input", Header() + FromHex("08 FF FF FF FF FF FF FF 7F 41 42"), readString,
         "input stream error"},
        {"negative string length", Header() + FromHex("FF 05 41 42"), readString, "input stream error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadError(c.mBytes, c.mRead), c.mError) << c.mName;

    // The exceptions belong to the library's archive exception family.
    try
    {
        std::istringstream stream(Header() + FromHex("05 01 02 03 04 05"));
        portable_binary_iarchive archive(stream);
        std::int32_t value = 0;
        archive >> value;
        ADD_FAILURE() << "no exception";
    }
    catch (const portable_binary_iarchive_exception& error)
    {
        EXPECT_STREQ(error.what(), "integer cannot be represented");
    }
}

TEST(PortableArchive, ClassNamesUpTo127Characters)
{
    char buffer[BOOST_SERIALIZATION_MAX_KEY_SIZE] = {};
    const auto readName = [&](portable_binary_iarchive& ioArchive) {
        boost::archive::class_name_type name(buffer);
        ioArchive >> name;
    };
    const auto nameOf = [](std::size_t inLength) {
        return Written([&](portable_binary_oarchive& ioArchive) {
            const std::string name(inLength, 'n');
            ioArchive << boost::archive::class_name_type(name.c_str());
        });
    };
    EXPECT_EQ(ToHex(Body(nameOf(3))), "01 03 6E 6E 6E");
    EXPECT_EQ(ReadError(nameOf(127), readName), "");
    EXPECT_EQ(std::string(buffer), std::string(127, 'n'));
    EXPECT_EQ(ReadError(nameOf(128), readName), "class name too long");
    // A claimed length far beyond the input ends at the input.
    EXPECT_EQ(ReadError(Header() + FromHex("08 00 00 00 00 00 00 00 40 6E 6E"), readName), "input stream error");
}

TEST(PortableArchive, BothByteOrdersWriteNothing)
{
    std::ostringstream stream;
    try
    {
        portable_binary_oarchive archive(stream, endian_big | endian_little);
        ADD_FAILURE() << "no exception";
    }
    catch (const portable_binary_oarchive_exception& error)
    {
        EXPECT_STREQ(error.what(), "cannot be both big and little endian");
    }
    EXPECT_TRUE(stream.str().empty());
}

TEST(PortableArchive, FlagByteDecidesTheReadersByteOrder)
{
    const struct
    {
        const char* mFlagByte;
        const char* mValue;
    } cases[] = {{"00", "02 80 BB"}, {"80", "02 80 BB"}, {"40", "02 BB 80"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadBack<std::int32_t>(Header(c.mFlagByte) + FromHex(c.mValue)), 48000) << c.mFlagByte;
    // Without a header on both sides the stream begins with the flag byte.
    std::istringstream stream(FromHex("40 02 BB 80"));
    portable_binary_iarchive archive(stream, no_header);
    std::int32_t value = 0;
    archive >> value;
    EXPECT_EQ(value, 48000);
}

TEST(PortableArchive, StreamLocaleIsPutBack)
{
    std::ostringstream stream;
    const std::locale before = stream.rdbuf()->getloc();
    {
        portable_binary_oarchive archive(stream);
        EXPECT_TRUE(std::has_facet<boost::archive::codecvt_null<char>>(stream.rdbuf()->getloc()));
    }
    EXPECT_TRUE(stream.rdbuf()->getloc() == before);
    {
        portable_binary_oarchive archive(stream, no_codecvt);
        EXPECT_TRUE(stream.rdbuf()->getloc() == before);
    }
}
