#include "platform/aax/probe/ProbeChunk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace AaxProbe
{
namespace
{
std::int32_t SizeField(const char* inRecord)
{
    std::int32_t size = 0;
    std::memcpy(&size, inRecord, sizeof size);
    return size;
}

AAX_CTypeID ChunkID(const char* inRecord)
{
    AAX_CTypeID id = 0;
    std::memcpy(&id, inRecord + offsetof(AAX_SPlugInChunk, fChunkID), sizeof id);
    return id;
}

std::string IDText(AAX_CTypeID inID)
{
    const std::string text = FourCCText(inID);
    return text.empty() ? std::to_string(inID) : text;
}

// A chunk of exactly inSize bytes, aligned as the record: a read past its
// end is a read past what the host gave.
struct ChunkBuffer
{
    explicit ChunkBuffer(std::size_t inSize)
        : mBytes(static_cast<char*>(std::aligned_alloc(alignof(AAX_SPlugInChunk), Rounded(inSize)))), mSize(inSize)
    {
        std::memset(mBytes, 0, Rounded(inSize));
    }
    ~ChunkBuffer() { std::free(mBytes); }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;
    static std::size_t Rounded(std::size_t inSize)
    {
        const std::size_t align = alignof(AAX_SPlugInChunk);
        return (inSize + align - 1) / align * align;
    }
    AAX_SPlugInChunk* Chunk() { return reinterpret_cast<AAX_SPlugInChunk*>(mBytes); }
    char* mBytes;
    std::size_t mSize;
};
} // namespace

bool ParseOptionPairs(const std::vector<std::string>& inOptions, std::string* outError,
                      const std::function<bool(const std::string&, const std::string&)>& inTake)
{
    for (std::size_t i = 0; i < inOptions.size(); i += 2)
    {
        if (i + 1 >= inOptions.size())
        {
            *outError = inOptions[i] + " needs a value";
            return false;
        }
        if (!inTake(inOptions[i], inOptions[i + 1]))
        {
            *outError = "bad option " + inOptions[i] + " " + inOptions[i + 1];
            return false;
        }
    }
    return true;
}

bool ParseAssignment(const std::string& inText, std::vector<std::pair<std::string, double>>* ioAssignments)
{
    const std::size_t equals = inText.find('=');
    if (equals == std::string::npos)
        return false;
    const char* number = inText.c_str() + equals + 1;
    char* end = nullptr;
    const double value = std::strtod(number, &end);
    if (end == number || *end != '\0')
        return false;
    ioAssignments->emplace_back(inText.substr(0, equals), value);
    return true;
}

bool ParseChunkOptions(const std::vector<std::string>& inOptions, ChunkOptions* outOptions, std::string* outError)
{
    const bool parsed =
        ParseOptionPairs(inOptions, outError, [&](const std::string& inOption, const std::string& inValue) {
            if (inOption == "--save")
                outOptions->mSave = inValue;
            else if (inOption == "--load")
                outOptions->mLoad = inValue;
            else if (inOption == "--read")
                outOptions->mReads.push_back(inValue);
            else if (inOption == "--param")
                return ParseAssignment(inValue, &outOptions->mParams);
            else
                return false;
            return true;
        });
    if (!parsed)
        return false;
    if (outOptions->mSave.empty() == outOptions->mLoad.empty())
    {
        *outError = "chunk needs one of --save FILE and --load FILE";
        return false;
    }
    return true;
}

bool ReadChunkFile(const std::string& inPath, std::vector<ChunkRecord>* outRecords, std::string* outError)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file)
    {
        *outError = inPath + ": cannot be read";
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    outRecords->clear();
    for (std::size_t at = 0; at < bytes.size();)
    {
        const std::size_t left = bytes.size() - at;
        if (left < kAAX_ChunkHeaderSize)
        {
            *outError = inPath + ": a chunk header at byte " + std::to_string(at) + " is cut short";
            return false;
        }
        const std::int32_t size = SizeField(bytes.data() + at);
        if (size < static_cast<std::int32_t>(kAAX_ChunkHeaderSize) || static_cast<std::size_t>(size) > left)
        {
            *outError = inPath + ": the chunk at byte " + std::to_string(at) + " declares " + std::to_string(size) +
                        " bytes where " + std::to_string(left) + " are left";
            return false;
        }
        outRecords->emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(size)));
        at += static_cast<std::size_t>(size);
    }
    return true;
}

bool WriteChunkFile(const std::string& inPath, const std::vector<ChunkRecord>& inRecords)
{
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    for (const ChunkRecord& record : inRecords)
        file.write(record.data(), static_cast<std::streamsize>(record.size()));
    return static_cast<bool>(file);
}

std::vector<ChunkRecord> SaveChunks(AAX_IEffectParameters& inParameters)
{
    std::vector<ChunkRecord> records;
    std::int32_t count = 0;
    inParameters.GetNumberOfChunks(&count);
    std::printf("chunks: %d\n", count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        AAX_CTypeID id = 0;
        AAX_Result result = inParameters.GetChunkIDFromIndex(i, &id);
        std::uint32_t size = 0;
        if (result == AAX_SUCCESS)
            result = inParameters.GetChunkSize(id, &size);
        if (result != AAX_SUCCESS || size < kAAX_ChunkHeaderSize || size > 0x7FFFFFFF)
        {
            std::printf("  %d %s: size %u, result %d, not saved\n", i, IDText(id).c_str(), size, result);
            continue;
        }
        ChunkBuffer buffer(size);
        AAX_SPlugInChunk* chunk = buffer.Chunk();
        chunk->fSize = static_cast<std::int32_t>(size);
        chunk->fChunkID = id;
        result = inParameters.GetChunk(id, chunk);
        const std::int32_t written = chunk->fSize;
        std::printf("  %d %s: size %u, written %d, result %d\n", i, IDText(id).c_str(), size, written, result);
        // A chunk never grows past the room it was given.
        if (result != AAX_SUCCESS || written < static_cast<std::int32_t>(kAAX_ChunkHeaderSize) ||
            static_cast<std::uint32_t>(written) > size)
            continue;
        records.emplace_back(buffer.mBytes, buffer.mBytes + written);
    }
    return records;
}

void LoadChunks(AAX_IEffectParameters& ioParameters, Controller& ioController,
                const std::vector<ChunkRecord>& inRecords)
{
    for (const ChunkRecord& record : inRecords)
    {
        ChunkBuffer buffer(record.size());
        std::memcpy(buffer.mBytes, record.data(), record.size());
        const AAX_CTypeID id = ChunkID(record.data());
        const AAX_Result result = ioParameters.SetChunk(id, buffer.Chunk());
        ioController.Pump();
        std::printf("set chunk %s size %d: result %d\n", IDText(id).c_str(), SizeField(record.data()), result);
    }
}

int RunChunkCommand(AAX_IEffectParameters& ioParameters, Controller& ioController, const ChunkOptions& inOptions)
{
    for (const auto& [identifier, value] : inOptions.mParams)
    {
        const AAX_Result result =
            ioParameters.UpdateParameterNormalizedValue(identifier.c_str(), value, AAX_eUpdateSource_Parameter);
        ioController.Pump();
        std::printf("param \"%s\" = %.6g: result %d\n", identifier.c_str(), value, result);
    }
    int status = 0;
    if (!inOptions.mSave.empty())
    {
        const std::vector<ChunkRecord> records = SaveChunks(ioParameters);
        if (!WriteChunkFile(inOptions.mSave, records))
        {
            std::fprintf(stderr, "aax-probe: %s: cannot be written\n", inOptions.mSave.c_str());
            status = 1;
        }
    }
    else
    {
        std::vector<ChunkRecord> records;
        std::string error;
        if (!ReadChunkFile(inOptions.mLoad, &records, &error))
        {
            std::fprintf(stderr, "aax-probe: %s\n", error.c_str());
            return 1;
        }
        LoadChunks(ioParameters, ioController, records);
    }
    for (const std::string& identifier : inOptions.mReads)
    {
        double value = 0.0;
        const AAX_Result result = ioParameters.GetParameterNormalizedValue(identifier.c_str(), &value);
        std::printf("read \"%s\": result %d, value %.6g\n", identifier.c_str(), result, value);
    }
    return status;
}

} // namespace AaxProbe
