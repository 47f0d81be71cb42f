#include "platform/win32/ElfImage.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Win32Layer
{

namespace
{

// Whether [inOffset, inOffset + inCount * inSize) lies inside the file, and where it ends.
bool RangeInside(std::uint64_t inOffset, std::uint64_t inCount, std::uint64_t inSize, std::uint64_t inFileSize,
                 std::uint64_t& outEnd)
{
    if (inSize != 0 && inCount > (UINT64_MAX - inOffset) / inSize)
    {
        outEnd = UINT64_MAX;
        return false;
    }
    outEnd = inOffset + inCount * inSize;
    return outEnd <= inFileSize;
}

std::string CutShort(const std::string& inWhat, std::uint64_t inEnd, std::uint64_t inFileSize)
{
    const std::string end =
        inEnd == UINT64_MAX ? std::string("past any file size") : "at byte " + std::to_string(inEnd);
    return "cut short: " + inWhat + " ends " + end + ", beyond the file's " + std::to_string(inFileSize) + " bytes";
}

// Reads a table of inCount records in pieces (a table may be large) and checks each.
template <typename Record, typename Check>
std::string EachRecord(const ImageReader& inRead, std::uint64_t inOffset, std::uint64_t inCount, Check inCheck)
{
    constexpr std::uint64_t kPiece = 1024;
    std::vector<Record> records;
    for (std::uint64_t first = 0; first < inCount; first += kPiece)
    {
        const std::uint64_t count = std::min(kPiece, inCount - first);
        records.resize(count);
        if (!inRead(inOffset + first * sizeof(Record), records.data(), count * sizeof(Record)))
            return "cannot read its headers";
        for (std::uint64_t i = 0; i < count; ++i)
            if (std::string problem = inCheck(first + i, records[i]); !problem.empty())
                return problem;
    }
    return {};
}

} // namespace

std::string CheckElfImage(const ImageReader& inRead, std::uint64_t inFileSize)
{
    Elf64_Ehdr header{};
    if (inFileSize < EI_NIDENT || !inRead(0, header.e_ident, EI_NIDENT) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF module";
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return "not a 64-bit little-endian ELF module";
    std::uint64_t end = 0;
    if (!RangeInside(0, 1, sizeof header, inFileSize, end) || !inRead(0, &header, sizeof header))
        return CutShort("the ELF header", sizeof header, inFileSize);

    if (header.e_phnum > 0)
    {
        if (header.e_phentsize != sizeof(Elf64_Phdr))
            return "program headers of " + std::to_string(header.e_phentsize) + " bytes, not " +
                   std::to_string(sizeof(Elf64_Phdr));
        if (!RangeInside(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), inFileSize, end))
            return CutShort("the program header table", end, inFileSize);
        std::string problem = EachRecord<Elf64_Phdr>(
            inRead, header.e_phoff, header.e_phnum, [inFileSize](std::uint64_t inIndex, const Elf64_Phdr& inSegment) {
                std::uint64_t segmentEnd = 0;
                if (inSegment.p_filesz > 0 &&
                    !RangeInside(inSegment.p_offset, 1, inSegment.p_filesz, inFileSize, segmentEnd))
                    return CutShort("segment " + std::to_string(inIndex), segmentEnd, inFileSize);
                return std::string();
            });
        if (!problem.empty())
            return problem;
    }

    if (header.e_shoff == 0)
        return {};
    if (header.e_shentsize != sizeof(Elf64_Shdr))
        return "section headers of " + std::to_string(header.e_shentsize) + " bytes, not " +
               std::to_string(sizeof(Elf64_Shdr));
    if (!RangeInside(header.e_shoff, 1, sizeof(Elf64_Shdr), inFileSize, end))
        return CutShort("the section table", end, inFileSize);
    // Past 65279 sections the count is kept in the first section's size.
    std::uint64_t sections = header.e_shnum;
    if (sections == 0)
    {
        Elf64_Shdr first{};
        if (!inRead(header.e_shoff, &first, sizeof first))
            return "cannot read its headers";
        sections = first.sh_size;
    }
    if (!RangeInside(header.e_shoff, sections, sizeof(Elf64_Shdr), inFileSize, end))
        return CutShort("the section table", end, inFileSize);
    return EachRecord<Elf64_Shdr>(
        inRead, header.e_shoff, sections, [inFileSize](std::uint64_t inIndex, const Elf64_Shdr& inSection) {
            std::uint64_t sectionEnd = 0;
            if (inSection.sh_type != SHT_NOBITS && inSection.sh_size > 0 &&
                !RangeInside(inSection.sh_offset, 1, inSection.sh_size, inFileSize, sectionEnd))
                return CutShort("section " + std::to_string(inIndex), sectionEnd, inFileSize);
            return std::string();
        });
}

std::string CheckElfFile(const std::string& inPath)
{
    const int fd = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info
    {
    };
    std::string problem;
    if (::fstat(fd, &info) != 0)
        problem = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        problem = "not a regular file";
    else
        problem = CheckElfImage(
            [fd](std::uint64_t inOffset, void* outBytes, std::size_t inSize) {
                auto* bytes = static_cast<char*>(outBytes);
                std::size_t done = 0;
                while (done < inSize)
                {
                    const ssize_t got = ::pread(fd, bytes + done, inSize - done, static_cast<off_t>(inOffset + done));
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0)
                        return false;
                    done += static_cast<std::size_t>(got);
                }
                return true;
            },
            static_cast<std::uint64_t>(info.st_size));
    ::close(fd);
    return problem;
}

} // namespace Win32Layer
