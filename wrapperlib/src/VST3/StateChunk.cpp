#include "VST3/StateChunk.h"

#include "Preset/PresetArchive.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/vst2persistence.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

namespace Vorlake::WrapperLib
{
namespace
{
using JuceVorlakeLib::PresetData;
using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;

// Bytes from the position to the end, or the first inLimit of them; the
// position ends after what was read.
// inExpected (the bytes the stream says are left) sizes the first read, so a
// state comes in one read straight into the text; a stream that holds more or
// fewer is read on in chunks as before.
std::string ReadRest(IBStream* ioStream, std::size_t inLimit = std::numeric_limits<std::size_t>::max(),
                     std::size_t inExpected = 0)
{
    constexpr std::size_t kChunk = 16384;
    constexpr std::size_t kLargestRead = std::numeric_limits<int32>::max();
    std::string bytes;
    std::size_t want = std::clamp<std::size_t>(inExpected, kChunk, kLargestRead);
    while (bytes.size() < inLimit)
    {
        const std::size_t old = bytes.size();
        bytes.resize(old + want);
        int32 got = 0;
        const bool read = ioStream->read(bytes.data() + old, static_cast<int32>(want), &got) == Steinberg::kResultOk;
        bytes.resize(old + static_cast<std::size_t>(read ? std::max<int32>(got, 0) : 0));
        if (!read || got <= 0)
            break;
        want = kChunk;
    }
    return bytes;
}

// A read-only stream buffer over bytes that stay where they are.
class BytesBuffer : public std::streambuf
{
public:
    BytesBuffer(const char* inBegin, const char* inEnd)
    {
        char* begin = const_cast<char*>(inBegin);
        setg(begin, begin, const_cast<char*>(inEnd));
    }

protected:
    pos_type seekoff(off_type inOffset, std::ios_base::seekdir inWay, std::ios_base::openmode inWhich) override
    {
        if ((inWhich & std::ios_base::in) == 0)
            return pos_type(off_type(-1));
        const off_type base = inWay == std::ios_base::beg   ? 0
                              : inWay == std::ios_base::cur ? gptr() - eback()
                                                            : egptr() - eback();
        const off_type target = base + inOffset;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type inPosition, std::ios_base::openmode inWhich) override
    {
        return seekoff(off_type(inPosition), std::ios_base::beg, inWhich);
    }
};

int64 Tell(IBStream* ioStream)
{
    int64 position = 0;
    ioStream->tell(&position);
    return position;
}

// Bytes from the position to the end, the position unchanged.
int64 RemainingBytes(IBStream* ioStream)
{
    const int64 position = Tell(ioStream);
    int64 end = position;
    ioStream->seek(0, IBStream::kIBSeekEnd, &end);
    ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
    return end > position ? end - position : 0;
}

// One parse attempt from the stream's position into a fresh preset.
bool TryReadState(IBStream* ioStream, PresetData& outPreset, std::string& outError)
{
    try
    {
        PresetData preset;
        ReadStateFromStream(ioStream, preset);
        outPreset = std::move(preset);
        return true;
    }
    catch (const std::exception& error)
    {
        outError = JuceVorlakeLib::DescribeArchiveError(error);
    }
    catch (...)
    {
        outError = "unknown error";
    }
    return false;
}

// An archive that begins at the position but breaks off part-way (a project
// written out by a host that was cut short, a damaged file): the values read
// before the break are restored, so that the host's next save keeps them
// rather than the plug-in's defaults. The last token before the break may
// itself be cut ("0.4375" read as "0.4", "9.9e-05" as "9.9"): the text is
// read up to the last separator only, so no value is taken from a piece of a
// number. An archive cut before its preset's identity is complete is not
// taken (false, ioError says why): it holds nothing to restore, and accepting
// it would tell the host a state was restored while the user's sound were
// replaced by defaults; a complete copy further on may still be read.
bool ReadPartOfArchive(IBStream* ioStream, PresetData& outPreset, std::string& ioError)
{
    std::string bytes = ReadRest(ioStream);
    const std::size_t separator = bytes.find_last_of(" \t\r\n");
    bytes.resize(separator == std::string::npos ? 0 : separator + 1);
    try
    {
        PresetData head;
        BytesBuffer buffer(bytes.data(), bytes.data() + bytes.size());
        std::istream text(&buffer);
        JuceVorlakeLib::ReadPresetDataHeadFromStream(head, text);
    }
    catch (const std::exception& error)
    {
        ioError = JuceVorlakeLib::DescribeArchiveError(error);
        return false;
    }
    catch (...)
    {
        return false;
    }
    PresetData preset;
    std::string error = ioError;
    try
    {
        BytesBuffer buffer(bytes.data(), bytes.data() + bytes.size());
        std::istream text(&buffer);
        JuceVorlakeLib::ReadPresetDataFromStream(preset, text);
    }
    catch (const std::exception& cut)
    {
        error = JuceVorlakeLib::DescribeArchiveError(cut);
    }
    catch (...)
    {
    }
    const std::string last = preset.mValues.empty() ? std::string("none") : "'" + preset.mValues.rbegin()->first + "'";
    CLog::Write("state", kLogWarning, "State '", preset.mId.mName, "' restored in part: the archive breaks off (",
                error, ") after ", preset.mValues.size(), " parameter values (the last ", last, ") and ",
                preset.mData.size(), " data entries; the values after the break are lost");
    outPreset = std::move(preset);
    return true;
}

// The archive in the rest of the stream: read from the position, else from the
// signature found further on; an archive that begins at the position and
// breaks off is restored in part.
bool ReadArchiveOrRefuse(IBStream* ioStream, PresetData& outPreset)
{
    const int64 start = Tell(ioStream);
    std::string error;
    if (TryReadState(ioStream, outPreset, error))
        return true;
    ioStream->seek(start, IBStream::kIBSeekSet, nullptr);
    const bool startsWithSignature = StreamStartsWithArchiveSignature(ioStream);
    if (startsWithSignature)
    {
        if (ReadPartOfArchive(ioStream, outPreset, error))
            return true;
        ioStream->seek(start, IBStream::kIBSeekSet, nullptr);
    }
    const int64 offset = SeekToArchiveSignature(ioStream);
    if (offset > 0 && TryReadState(ioStream, outPreset, error))
        return true;
    CLog::WriteRefusal("state", kLogError, "Invalid state refused: ",
                       startsWithSignature ? "the archive breaks off before its preset's identity"
                                           : "no readable archive in the stream",
                       " (", error, ")");
    return false;
}

} // namespace

bool WriteStateToStream(IBStream* ioStream, const PresetData& inPreset)
{
    std::ostringstream text;
    JuceVorlakeLib::WritePresetDataToStream(text, inPreset);
    std::string bytes = text.str();
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32>::max()))
    {
        CLog::Write("preset", kLogError, "error while writing in IBstream");
        return false;
    }
    int32 written = 0;
    if (ioStream == nullptr ||
        ioStream->write(bytes.data(), static_cast<int32>(bytes.size()), &written) != Steinberg::kResultOk ||
        written != static_cast<int32>(bytes.size()))
    {
        CLog::Write("preset", kLogError, "error while writing in IBstream");
        return false;
    }
    return true;
}

void ReadStateFromStream(IBStream* ioStream, PresetData& outPreset)
{
    // Our own memory stream (every state passes through one) is read where
    // its bytes are; the position then ends after them, as after a read.
    if (auto* memory = dynamic_cast<Steinberg::MemoryStream*>(ioStream))
    {
        int64 position = 0;
        memory->tell(&position);
        const auto size = static_cast<int64>(memory->getSize());
        const auto from = static_cast<std::size_t>(std::clamp<int64>(position, 0, size));
        BytesBuffer buffer(memory->getData() + from, memory->getData() + size);
        std::istream text(&buffer);
        memory->seek(0, IBStream::kIBSeekEnd, nullptr);
        JuceVorlakeLib::ReadPresetDataFromStream(outPreset, text);
        return;
    }
    const int64 expected = RemainingBytes(ioStream);
    // A claim beyond the largest state sizes no read: the text grows as it comes.
    const auto first = std::clamp<int64>(expected, 0, static_cast<int64>(kMaxStateBytes) + 1);
    std::string bytes = ReadRest(ioStream, std::numeric_limits<std::size_t>::max(), static_cast<std::size_t>(first));
    if (static_cast<int64>(bytes.size()) < expected)
        CLog::Write("preset", kLogError, "error while reading in IBstream");
    // The stream takes the text over instead of copying it.
    std::istringstream text(std::move(bytes));
    JuceVorlakeLib::ReadPresetDataFromStream(outPreset, text);
}

bool StreamStartsWithArchiveSignature(IBStream* ioStream)
{
    if (ioStream == nullptr)
        return false;
    const int64 position = Tell(ioStream);
    if (RemainingBytes(ioStream) <= static_cast<int64>(kStateArchiveSignature.size()))
        return false;
    char head[kStateArchiveSignature.size()];
    int32 got = 0;
    ioStream->read(head, static_cast<int32>(sizeof head), &got);
    ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
    return got == static_cast<int32>(sizeof head) && std::string_view(head, sizeof head) == kStateArchiveSignature;
}

int64 SeekToArchiveSignature(IBStream* ioStream)
{
    const int64 position = Tell(ioStream);
    const std::string bytes = ReadRest(ioStream);
    std::vector<std::size_t> found;
    for (std::size_t at = bytes.find(kStateArchiveSignature); at != std::string::npos && found.size() < 2;
         at = bytes.find(kStateArchiveSignature, at + 1))
        found.push_back(at);
    int64 offset = 0;
    if (found.empty())
        CLog::Write("preset", kLogError, "No VST3 State found in IBstream");
    else
        offset = static_cast<int64>(found.size() == 1 ? found[0] : found[1]);
    ioStream->seek(position + offset, IBStream::kIBSeekSet, nullptr);
    return offset;
}

Steinberg::tresult ReadStateChunk(IBStream* ioStream, PresetData& outPreset)
{
    if (ioStream == nullptr)
    {
        CLog::Write("state", kLogNotice, "Empty component state");
        return Steinberg::kInvalidArgument;
    }
    // The host's stream is read once, forward: some hosts hand over streams
    // that cannot seek or tell, and every probe below goes back and forth.
    const auto refuseSize = [] {
        CLog::WriteRefusal("state", kLogError, "Invalid state refused: the state is larger than the ",
                           DescribeByteLimit(kMaxStateBytes), " limit");
        return Steinberg::kResultFalse;
    };
    // A state is read whole into memory before it is parsed: without a limit a
    // damaged or hostile project (a size field of gigabytes, a stream without
    // end) would take memory until the host runs out and is ended, losing the
    // user's open session. States this plug-in writes stay far below it. A
    // stream that tells its size is refused before a byte is read.
    int64 position = 0;
    int64 end = 0;
    std::size_t told = 0;
    if (ioStream->tell(&position) == Steinberg::kResultOk &&
        ioStream->seek(0, IBStream::kIBSeekEnd, &end) == Steinberg::kResultOk)
    {
        ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
        if (end - position > static_cast<int64>(kMaxStateBytes))
            return refuseSize();
        told = static_cast<std::size_t>(std::max<int64>(end - position, 0));
    }
    // One byte past the limit tells a state that is too large from one that fits.
    const std::string bytes = ReadRest(ioStream, kMaxStateBytes + 1, told);
    if (bytes.empty())
    {
        CLog::Write("state", kLogNotice, "Size null");
        return Steinberg::kInvalidArgument;
    }
    if (bytes.size() > kMaxStateBytes)
        return refuseSize();
    // A stream that ends before the size it told came in short: the parse
    // below may still restore part of it, so it is said here.
    if (bytes.size() < told)
        CLog::Write("preset", kLogError, "error while reading in IBstream");
    auto copy =
        Steinberg::owned(new Steinberg::MemoryStream(bytes.data(), static_cast<Steinberg::TSize>(bytes.size())));
    IBStream* stream = copy;
    const int64 start = 0;

    PresetData preset;
    if (auto vst2 = VST3::tryVst2StateLoad(*stream))
    {
        if (vst2->chunk.empty())
        {
            CLog::WriteRefusal("state", kLogError, "Invalid state refused: VST 2 state without chunk data");
            return Steinberg::kResultFalse;
        }
        // The chunk is read as a VST 3 state is, damaged parts recovered
        // alike: refused whole, a project saved under the VST 2 wrapper would
        // lose all its sound where the same bytes as a VST 3 state keep
        // what can be read.
        auto chunk = Steinberg::owned(
            new Steinberg::MemoryStream(vst2->chunk.data(), static_cast<Steinberg::TSize>(vst2->chunk.size())));
        if (!ReadArchiveOrRefuse(chunk, preset))
            return Steinberg::kResultFalse;
    }
    else
    {
        stream->seek(start, IBStream::kIBSeekSet, nullptr);
        if (!ReadArchiveOrRefuse(stream, preset))
            return Steinberg::kResultFalse;
    }

    preset.mId.mRuntimeFlag = true;
    // A state is read aside and then becomes the received state, so the
    // version of the chunk read is that state's own.
    preset.mId.mRuntimeText = preset.mId.mInstrumentVersion;
    preset.mId.mSlotFlagA = false;
    preset.mId.mSlotFlagB = false;
    try
    {
        preset.UpgradeToCurrentVersion();
    }
    catch (const std::exception& error)
    {
        CLog::WriteRefusal("state", kLogError, "Invalid state refused: the preset cannot be upgraded (", error.what(),
                           ")");
        return Steinberg::kResultFalse;
    }
    outPreset = std::move(preset);
    return Steinberg::kResultOk;
}

// -- Dumps -----------------------------------------------------------------------------------

bool IsStateDumpEnabled()
{
    return CLog::WouldWrite("state", kLogDebug);
}

namespace
{
// A dump goes into the resources folder; one that cannot be opened is skipped
// without a word (a diagnostic must never trouble the state call).
std::ofstream OpenStateDump(const std::string& inFileName)
{
    return std::ofstream(std::filesystem::u8path(Resources::GetInstance()->GetResourcesFolder() + "/" + inFileName),
                         std::ios::binary | std::ios::trunc);
}
} // namespace

void WriteStateStreamDump(IBStream* ioStream, const std::string& inFileName)
{
    if (ioStream == nullptr || !IsStateDumpEnabled())
        return;
    std::ofstream file = OpenStateDump(inFileName);
    if (!file)
        return;
    const int64 position = Tell(ioStream);
    int64 end = 0;
    ioStream->seek(0, IBStream::kIBSeekEnd, &end);
    if (end == 0)
    {
        CLog::Write("state", kLogError, "Error when writing file to stream");
        ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
        return;
    }
    ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
    const std::string bytes = ReadRest(ioStream);
    ioStream->seek(position, IBStream::kIBSeekSet, nullptr);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteStateArchiveDump(const PresetData& inPreset, const std::string& inFileName)
{
    if (!IsStateDumpEnabled())
        return;
    try
    {
        std::ofstream file = OpenStateDump(inFileName);
        if (file)
            JuceVorlakeLib::WritePresetDataToStream(file, inPreset);
    }
    catch (const std::exception& error)
    {
        CLog::Write("state", kLogError, "State dump ", inFileName, " failed: ", error.what());
    }
}

} // namespace Vorlake::WrapperLib
