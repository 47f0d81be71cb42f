// The reader of the portable binary archive (see portable_binary_oarchive.hpp
// for the byte form). Every item is checked before it is used: an integer
// whose size byte exceeds the item's width, a string longer than the input or
// a header that is not ours raises an exception, and no stored length makes
// the reader allocate more than the input it has actually read.
#pragma once

#include "portablearchive/portable_binary_archive.hpp"

#include <boost/archive/basic_archive.hpp>
#include <boost/archive/basic_binary_iprimitive.hpp>
#include <boost/archive/detail/common_iarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/mpl/bool.hpp>
#include <boost/serialization/string.hpp>

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <type_traits>

class portable_binary_iarchive_exception : public boost::archive::archive_exception
{
public:
    enum exception_code
    {
        incompatible_integer_size
    };
    explicit portable_binary_iarchive_exception(exception_code inCode = incompatible_integer_size);
    ~portable_binary_iarchive_exception() noexcept override;
    const char* what() const noexcept override;

    exception_code m_exception_code;
};

class portable_binary_iarchive
    : public boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                     std::istream::traits_type>,
      public boost::archive::detail::common_iarchive<portable_binary_iarchive>
{
    using primitive_base_t = boost::archive::basic_binary_iprimitive<portable_binary_iarchive, std::istream::char_type,
                                                                     std::istream::traits_type>;
    using archive_base_t = boost::archive::detail::common_iarchive<portable_binary_iarchive>;
    friend archive_base_t;
    friend primitive_base_t;
    friend class boost::archive::detail::interface_iarchive<portable_binary_iarchive>;
    friend class boost::archive::load_access;

public:
    // Reads and checks the header at once.
    explicit portable_binary_iarchive(std::istream& inStream, unsigned int inFlags = 0);
    explicit portable_binary_iarchive(std::streambuf& inBuffer, unsigned int inFlags = 0);
    ~portable_binary_iarchive();

    struct use_array_optimization
    {
        template <class T>
        struct apply : public boost::mpl::false_
        {
        };
    };

    // One integer of at most inMaxSize bytes into outValue; the caller narrows it.
    void load_impl(std::int64_t& outValue, int inMaxSize);
    // A class name into the library's class-name buffer (128 characters with its
    // terminating zero).
    void load_class_name(boost::archive::class_name_type& outName);
    // A string: its length (8 bytes at most) and its characters. At most
    // inReserveLimit bytes are reserved before the characters have been read.
    void load_string(std::string& outText, std::size_t inReserveLimit = 4096);

    // -- Primitives (reached through the serialization library) -------------
    void load(bool& outValue)
    {
        std::int64_t value = 0;
        load_impl(value, 1);
        outValue = value != 0;
    }
    void load(char& outValue) { load_binary(&outValue, 1); }
    void load(signed char& outValue) { load_binary(&outValue, 1); }
    void load(unsigned char& outValue) { load_binary(&outValue, 1); }
    void load(std::string& outValue) { load_string(outValue); }
    template <class T>
    void load(T& outValue)
    {
        static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                      "the portable binary archive stores integers, characters and strings only");
        std::int64_t value = 0;
        load_impl(value, static_cast<int>(sizeof(T)));
        outValue = static_cast<T>(value);
    }

    // -- The library's preamble items ---------------------------------------
    void load_override(boost::archive::class_name_type& outName) { load_class_name(outName); }
    void load_override(boost::archive::library_version_type& outVersion)
    {
        outVersion = boost::archive::library_version_type(static_cast<unsigned int>(Read<std::uint16_t>(2)));
    }
    void load_override(boost::archive::version_type& outVersion)
    {
        outVersion = boost::archive::version_type(Read<std::uint32_t>(4));
    }
    void load_override(boost::archive::class_id_type& outId)
    {
        outId = boost::archive::class_id_type(static_cast<int>(Read<std::int16_t>(2)));
    }
    void load_override(boost::archive::class_id_reference_type& outId)
    {
        outId = boost::archive::class_id_reference_type(
            boost::archive::class_id_type(static_cast<int>(Read<std::int16_t>(2))));
    }
    void load_override(boost::archive::class_id_optional_type&) {}
    void load_override(boost::archive::object_id_type& outId)
    {
        outId = boost::archive::object_id_type(static_cast<std::size_t>(Read<std::uint32_t>(4)));
    }
    void load_override(boost::archive::object_reference_type& outId)
    {
        outId = boost::archive::object_reference_type(
            boost::archive::object_id_type(static_cast<std::size_t>(Read<std::uint32_t>(4))));
    }
    void load_override(boost::archive::tracking_type& outFlag) { outFlag.t = Read<std::int64_t>(1) != 0; }
    template <class T>
    void load_override(T& outValue)
    {
        archive_base_t::load_override(outValue);
    }

    unsigned int flags() const { return m_flags; }

private:
    void init(unsigned int inFlags);
    template <class T>
    T Read(int inMaxSize)
    {
        std::int64_t value = 0;
        load_impl(value, inMaxSize);
        return static_cast<T>(value);
    }

    unsigned int m_flags = 0;
};

BOOST_SERIALIZATION_REGISTER_ARCHIVE(portable_binary_iarchive)
