#include "portablearchive/portable_binary_oarchive.hpp"

#include <boost/archive/codecvt_null.hpp>
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_binary_oprimitive.ipp>

#include <algorithm>
#include <locale>

portable_binary_oarchive_exception::portable_binary_oarchive_exception(exception_code inCode)
    : boost::archive::archive_exception(boost::archive::archive_exception::other_exception), m_exception_code(inCode)
{
}

portable_binary_oarchive_exception::~portable_binary_oarchive_exception() noexcept = default;

const char* portable_binary_oarchive_exception::what() const noexcept
{
    switch (m_exception_code)
    {
        case invalid_flags:
            return "cannot be both big and little endian";
    }
    return boost::archive::archive_exception::what();
}

portable_binary_oarchive::portable_binary_oarchive(std::ostream& inStream, unsigned int inFlags)
    : portable_binary_oarchive(*inStream.rdbuf(), inFlags)
{
}

portable_binary_oarchive::portable_binary_oarchive(std::streambuf& inBuffer, unsigned int inFlags)
    // The primitive layer keeps the buffer's locale and puts it back at the end;
    // the archive's own locale is chosen below.
    : primitive_base_t(inBuffer, true), archive_base_t(inFlags), m_flags(inFlags & (endian_big | endian_little))
{
    init(inFlags);
}

portable_binary_oarchive::~portable_binary_oarchive()
{
    try
    {
        m_sb.pubsync();
    }
    catch (...)
    {
    }
}

void portable_binary_oarchive::init(unsigned int inFlags)
{
    if ((inFlags & endian_big) != 0 && (inFlags & endian_little) != 0)
        boost::serialization::throw_exception(portable_binary_oarchive_exception());
    if ((inFlags & no_codecvt) == 0)
    {
        // Pass-through conversion over the classic locale: bytes go out as they are.
        m_sb.pubsync();
        m_sb.pubimbue(ArchiveLocale());
    }
    if ((inFlags & no_header) == 0)
    {
        save_class_name(kPortableArchiveSignature);
        save_impl(kPortableArchiveLibraryVersion, 2);
    }
    const auto flagByte = static_cast<unsigned char>(m_flags >> 8);
    save_binary(&flagByte, 1);
}

void portable_binary_oarchive::save_impl(std::int64_t inValue, int /*inSize*/)
{
    if (inValue == 0)
    {
        const char zero = 0;
        save_binary(&zero, 1);
        return;
    }
    const bool negative = inValue < 0;
    // Unsigned arithmetic: the magnitude of the most negative value is 2^63.
    std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(inValue) : static_cast<std::uint64_t>(inValue);
    unsigned char bytes[8] = {};
    int count = 0;
    while (magnitude != 0)
    {
        bytes[count++] = static_cast<unsigned char>(magnitude & 0xFF);
        magnitude >>= 8;
    }
    const auto sizeByte = static_cast<signed char>(negative ? -count : count);
    save_binary(&sizeByte, 1);
    if ((m_flags & endian_big) != 0)
        std::reverse(bytes, bytes + count);
    save_binary(bytes, static_cast<std::size_t>(count));
}

void portable_binary_oarchive::save_class_name(std::string_view inText)
{
    save_impl(static_cast<std::int64_t>(inText.size()), 8);
    if (!inText.empty())
        save_binary(inText.data(), inText.size());
}

namespace boost::archive
{
template class basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type, std::ostream::traits_type>;
namespace detail
{
template class archive_serializer_map<portable_binary_oarchive>;
} // namespace detail
} // namespace boost::archive

const std::locale& ArchiveLocale()
{
    static const std::locale sLocale(std::locale::classic(), new boost::archive::codecvt_null<char>);
    return sLocale;
}
