#include "portablearchive/portable_binary_iarchive.hpp"

#include <boost/archive/codecvt_null.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_iprimitive.ipp>

#include <algorithm>
#include <cstring>
#include <locale>

namespace
{
void ThrowArchive(boost::archive::archive_exception::exception_code inCode)
{
    boost::serialization::throw_exception(boost::archive::archive_exception(inCode));
}
} // namespace

portable_binary_iarchive_exception::portable_binary_iarchive_exception(exception_code inCode)
    : boost::archive::archive_exception(boost::archive::archive_exception::other_exception), m_exception_code(inCode)
{
}

portable_binary_iarchive_exception::~portable_binary_iarchive_exception() noexcept = default;

const char* portable_binary_iarchive_exception::what() const noexcept
{
    switch (m_exception_code)
    {
        case incompatible_integer_size:
            return "integer cannot be represented";
    }
    return boost::archive::archive_exception::what();
}

portable_binary_iarchive::portable_binary_iarchive(std::istream& inStream, unsigned int inFlags)
    : portable_binary_iarchive(*inStream.rdbuf(), inFlags)
{
}

portable_binary_iarchive::portable_binary_iarchive(std::streambuf& inBuffer, unsigned int inFlags)
    : primitive_base_t(inBuffer, true), archive_base_t(inFlags)
{
    init(inFlags);
}

portable_binary_iarchive::~portable_binary_iarchive()
{
    try
    {
        m_sb.pubsync();
    }
    catch (...)
    {
    }
}

void portable_binary_iarchive::init(unsigned int inFlags)
{
    if ((inFlags & no_codecvt) == 0)
    {
        m_sb.pubsync();
        m_sb.pubimbue(ArchiveLocale());
    }
    if ((inFlags & no_header) == 0)
    {
        // The length first: anything but the signature's own length is refused
        // before a character is read.
        const std::string_view expected = kPortableArchiveSignature;
        std::int64_t length = 0;
        load_impl(length, 8);
        if (length != static_cast<std::int64_t>(expected.size()))
            ThrowArchive(boost::archive::archive_exception::invalid_signature);
        char signature[32] = {};
        load_binary(signature, expected.size());
        if (std::string_view(signature, expected.size()) != expected)
            ThrowArchive(boost::archive::archive_exception::invalid_signature);
        std::int64_t version = 0;
        load_impl(version, 2);
        if (static_cast<std::uint16_t>(version) > kPortableArchiveLibraryVersion)
            ThrowArchive(boost::archive::archive_exception::unsupported_version);
    }
    unsigned char flagByte = 0;
    load_binary(&flagByte, 1);
    m_flags = static_cast<unsigned int>(flagByte) << 8;
}

void portable_binary_iarchive::load_impl(std::int64_t& outValue, int inMaxSize)
{
    outValue = 0;
    signed char sizeByte = 0;
    load_binary(&sizeByte, 1);
    if (sizeByte == 0)
        return;
    const bool negative = sizeByte < 0;
    // 0x80 has no positive counterpart in a byte: it counts as 128.
    const int size = negative ? -static_cast<int>(sizeByte) : static_cast<int>(sizeByte);
    if (size > inMaxSize)
        boost::serialization::throw_exception(portable_binary_iarchive_exception());
    unsigned char bytes[8] = {};
    load_binary(bytes, static_cast<std::size_t>(size));
    if ((m_flags & endian_big) != 0)
        std::reverse(bytes, bytes + size);
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    if (negative)
        value = std::uint64_t{0} - value;
    outValue = static_cast<std::int64_t>(value);
}

void portable_binary_iarchive::load_string(std::string& outText, std::size_t inReserveLimit)
{
    std::int64_t length = 0;
    load_impl(length, 8);
    outText.clear();
    // A negative length can never be met by the input.
    if (length < 0)
        ThrowArchive(boost::archive::archive_exception::input_stream_error);
    auto remaining = static_cast<std::uint64_t>(length);
    outText.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(remaining, inReserveLimit)));
    // Read in pieces, so that a length beyond the input fails when the input
    // ends instead of reserving what the length claims.
    char piece[4096];
    while (remaining != 0)
    {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(remaining, sizeof(piece)));
        const std::streamsize got = m_sb.sgetn(piece, want);
        if (got != want)
            ThrowArchive(boost::archive::archive_exception::input_stream_error);
        outText.append(piece, static_cast<std::size_t>(got));
        remaining -= static_cast<std::uint64_t>(got);
    }
}

void portable_binary_iarchive::load_class_name(boost::archive::class_name_type& outName)
{
    std::string name;
    load_string(name, BOOST_SERIALIZATION_MAX_KEY_SIZE);
    if (name.size() >= BOOST_SERIALIZATION_MAX_KEY_SIZE)
        ThrowArchive(boost::archive::archive_exception::invalid_class_name);
    std::memcpy(outName.t, name.data(), name.size());
    outName.t[name.size()] = '\0';
}

namespace boost::archive
{
template class basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type, std::istream::traits_type>;
namespace detail
{
template class archive_serializer_map<portable_binary_iarchive>;
} // namespace detail
} // namespace boost::archive
