/*
 * Compares a stream with a file, first by size and then by MD5 digest, reading in blocks so that a
 * large content needs little memory.
 */
#include "DeclarativeUI/ContentDigest.h"

#include "basictools/RegularFile.h"

#include <Poco/DigestEngine.h>
#include <Poco/DigestStream.h>
#include <Poco/MD5Engine.h>

namespace Vorlake::JuceVorlakeLib
{

std::string MD5HexOfStream(std::istream& ioStream)
{
    Poco::MD5Engine engine;
    Poco::DigestOutputStream digest(engine);
    char block[8192];
    while (ioStream && digest)
    {
        ioStream.read(block, sizeof(block));
        // The last read usually falls short and sets the stream's fail state, but its bytes still
        // count: 10000 bytes arrive as 8192 and 1808.
        const std::streamsize got = ioStream.gcount();
        if (got <= 0)
            break;
        digest.write(block, got);
    }
    digest.flush();
    return Poco::DigestEngine::digestToHex(engine.digest());
}

bool FileHasSameContent(const std::filesystem::path& inPath, std::istream& ioContent, std::uintmax_t inSize)
{
    if (std::filesystem::file_size(inPath) != inSize)
        return false;
    // A file that does not open reads as no bytes: it matches only an empty content.
    DataFileStream file(inPath, "preset", inSize);
    return MD5HexOfStream(ioContent) == MD5HexOfStream(file);
}

} // namespace Vorlake::JuceVorlakeLib
