// Zip archives of deflated entries built byte by byte, with the sizes and
// CRC-32 a test chooses: archives that hold more than they look like, or claim
// more than they hold.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kyvtest
{

// A raw deflate stream of inCount zero bytes (about 1 KB per MB), made piece by
// piece so that the zeros are never in memory at once.
inline std::string DeflatedZeros(std::uint64_t inCount)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_RLE);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::string buffer(1 << 16, '\0');
    std::uint64_t left = inCount;
    int flush = Z_NO_FLUSH;
    do
    {
        const std::uint64_t piece = left < zeros.size() ? left : zeros.size();
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(piece);
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline std::uint32_t Crc32OfZeros(std::uint64_t inCount)
{
    const std::string zeros(1 << 20, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::uint64_t left = inCount; left > 0;)
    {
        const std::uint64_t piece = left < zeros.size() ? left : zeros.size();
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(piece));
        left -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

struct DeflatedEntry
{
    std::string mName;
    std::string mData; // the deflate stream as stored
    std::uint32_t mCrc32 = 0;
    std::uint32_t mDeclaredSize = 0; // the uncompressed size both headers give
};

// An archive whose local and central headers carry the entries' sizes.
inline std::string DeflatedArchive(const std::vector<DeflatedEntry>& inEntries)
{
    const auto put16 = [](std::string& ioBytes, std::uint32_t inValue) {
        ioBytes.push_back(static_cast<char>(inValue & 0xFF));
        ioBytes.push_back(static_cast<char>((inValue >> 8) & 0xFF));
    };
    const auto put32 = [&](std::string& ioBytes, std::uint32_t inValue) {
        put16(ioBytes, inValue & 0xFFFF);
        put16(ioBytes, inValue >> 16);
    };
    const auto shared = [&](std::string& ioBytes, const DeflatedEntry& inEntry) {
        put16(ioBytes, 20);
        put16(ioBytes, 0);
        put16(ioBytes, 8);
        put16(ioBytes, 0);
        put16(ioBytes, 0x21);
        put32(ioBytes, inEntry.mCrc32);
        put32(ioBytes, static_cast<std::uint32_t>(inEntry.mData.size()));
        put32(ioBytes, inEntry.mDeclaredSize);
        put16(ioBytes, static_cast<std::uint32_t>(inEntry.mName.size()));
    };
    std::string archive;
    std::string directory;
    for (const DeflatedEntry& entry : inEntries)
    {
        const auto offset = static_cast<std::uint32_t>(archive.size());
        put32(archive, 0x04034B50);
        shared(archive, entry);
        put16(archive, 0);
        archive += entry.mName;
        archive += entry.mData;

        put32(directory, 0x02014B50);
        put16(directory, 20);
        shared(directory, entry);
        for (int i = 0; i < 4; ++i)
            put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.mName;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054B50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<std::uint32_t>(inEntries.size()));
    put16(archive, static_cast<std::uint32_t>(inEntries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

} // namespace kyvtest
