// The writer of the portable binary archive. Every integer, whatever its width
// or signedness, is written as a size byte (the number of significant bytes,
// negated for a negative value, or 0 for the value 0) followed by those bytes
// of its magnitude, least significant first unless the big-endian flag is set.
// Characters are raw bytes; a string is its length and its characters.
#pragma once

#include "portablearchive/portable_binary_archive.hpp"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/basic_binary_oprimitive.hpp>
#include <boost/archive/detail/common_oarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/mpl/bool.hpp>
#include <boost/serialization/string.hpp>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>

class portable_binary_oarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        invalid_flags
    };
    explicit portable_binary_oarchive_exception(exception_code inCode = invalid_flags);
    ~portable_binary_oarchive_exception() noexcept override;
    const char* what() const noexcept override;

    exception_code m_exception_code;
};

class portable_binary_oarchive
    : public boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                     std::ostream::traits_type>,
      public boost::archive::detail::common_oarchive<portable_binary_oarchive>
{
    using primitive_base_t = boost::archive::basic_binary_oprimitive<portable_binary_oarchive, std::ostream::char_type,
                                                                     std::ostream::traits_type>;
    using archive_base_t = boost::archive::detail::common_oarchive<portable_binary_oarchive>;
    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_oarchive<portable_binary_oarchive>;
    friend class boost::archive::save_access;

public:
    // Writes the header at once; raises portable_binary_oarchive_exception,
    // before writing anything, when the flags ask for both byte orders.
    explicit portable_binary_oarchive(std::ostream& inStream, unsigned int inFlags = 0);
    explicit portable_binary_oarchive(std::streambuf& inBuffer, unsigned int inFlags = 0);
    ~portable_binary_oarchive();

    // Integers are never written as raw memory, arrays of them neither.
    struct use_array_optimization
    {
        template <class T>
        struct apply : public boost::mpl::false_
        {
        };
    };

    // One integer of inSize bytes at most, already widened to 64 bits.
    void save_impl(std::int64_t inValue, int inSize);
    // A string (class names too): its length as an 8-byte integer, then its characters.
    void save_class_name(std::string_view inText);

    // -- Primitives (reached through the serialization library) -------------
    void save(const bool& inValue) { save_impl(inValue ? 1 : 0, 1); }
    void save(const char& inValue) { save_binary(&inValue, 1); }
    void save(const signed char& inValue) { save_binary(&inValue, 1); }
    void save(const unsigned char& inValue) { save_binary(&inValue, 1); }
    void save(const std::string& inValue) { save_class_name(inValue); }
    void save(const char* inValue) { save_class_name(inValue); }
    template <class T>
    void save(const T& inValue)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                      "the portable binary archive stores integers, characters and strings only");
        if constexpr (std::is_enum_v<T>)
            save_impl(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(inValue)), sizeof(T));
        else
            save_impl(static_cast<std::int64_t>(inValue), sizeof(T));
    }

    // -- The library's preamble items ---------------------------------------
    void save_override(const boost::archive::class_name_type& inName) { save_class_name(inName.t); }
    void save_override(const boost::archive::library_version_type& inVersion)
    {
        save_impl(static_cast<std::uint16_t>(inVersion), 2);
    }
    void save_override(const boost::archive::version_type& inVersion)
    {
        save_impl(static_cast<std::uint32_t>(inVersion), 4);
    }
    void save_override(const boost::archive::class_id_type& inId) { save_impl(static_cast<std::int16_t>(inId), 2); }
    void save_override(const boost::archive::class_id_reference_type& inId)
    {
        save_impl(static_cast<std::int16_t>(inId), 2);
    }
    void save_override(const boost::archive::class_id_optional_type&) {}
    void save_override(const boost::archive::object_id_type& inId) { save_impl(static_cast<std::uint32_t>(inId), 4); }
    void save_override(const boost::archive::object_reference_type& inId)
    {
        save_impl(static_cast<std::uint32_t>(inId), 4);
    }
    void save_override(const boost::archive::tracking_type& inFlag) { save_impl(inFlag.t ? 1 : 0, 1); }
    template <class T>
    void save_override(T& inValue)
    {
        archive_base_t::save_override(inValue);
    }

    unsigned int flags() const { return m_flags; }

private:
    void init(unsigned int inFlags);

    unsigned int m_flags = 0;
};

BOOST_SERIALIZATION_REGISTER_ARCHIVE(portable_binary_oarchive)
