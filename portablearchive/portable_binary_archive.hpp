// Shared parts of the portable binary archive: the flags both archives take
// and the library version the header carries.
#pragma once

#include <boost/archive/archive_exception.hpp>

#include <cstdint>
#include <locale>

enum portable_binary_archive_flags : unsigned int
{
    // Neither the signature nor the library version is written or expected.
    no_header = 0x0001,
    // The stream buffer's locale is left alone.
    no_codecvt = 0x0002,
    // Integer bytes most significant first (writer); stored as flag byte 0x40.
    endian_big = 0x4000,
    // Integer bytes least significant first (writer); stored as flag byte 0x80.
    endian_little = 0x8000
};

// The library version every archive states in its header. It is fixed here on
// purpose: the serialization library's own version moves with each release
// (above 10 in current ones), and readers refuse versions above 10.
inline constexpr std::uint16_t kPortableArchiveLibraryVersion = 10;

// The signature at the start of every archive with a header.
inline constexpr const char* kPortableArchiveSignature = "serialization::archive";

// The locale the archives give their stream buffer: the classic locale with the
// serialization library's pass-through conversion. Made once (an archive per
// record must not build a locale each time).
const std::locale& ArchiveLocale();
