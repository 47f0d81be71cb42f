// Reader of classic six-operator FM voice files: raw single voices, raw 32-voice
// memory images, raw runs of 32 single voices, and SysEx streams holding
// single-voice and 32-voice bulk dumps. Every voice is kept as a 128-byte
// packed voice record.
//
// This file depends on nothing but the standard library: it does no file I/O
// and logs nothing, so it can be built alone into the voice file fuzzer. The
// caller reads the file's bytes and turns the result into messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Oskelund
{

inline constexpr std::size_t kClassicPackedVoiceSize = 128;
inline constexpr std::size_t kClassicSingleVoiceSize = 155;
inline constexpr std::size_t kClassicBankVoiceCount = 32;
inline constexpr std::size_t kClassicBankSize = kClassicBankVoiceCount * kClassicPackedVoiceSize;      // 4096
inline constexpr std::size_t kClassicSingleRunSize = kClassicBankVoiceCount * kClassicSingleVoiceSize; // 4960
inline constexpr std::size_t kClassicMaxVoiceCount = 256;
inline constexpr std::size_t kClassicVoiceBufferSize = kClassicMaxVoiceCount * kClassicPackedVoiceSize;
// Larger files are refused without being read.
inline constexpr std::size_t kClassicMaxFileSize = 0xFFFFF;
inline constexpr std::size_t kClassicVoiceNameSize = 10;
// Where the name lies in a packed voice record.
inline constexpr std::size_t kClassicPackedNameOffset = 118;

using ClassicPackedVoice = std::span<const std::uint8_t, kClassicPackedVoiceSize>;

// Packs one 155-byte single voice record into a 128-byte packed record. The
// target may overlap the source as long as it starts at or before it.
void PackClassicSingleVoice(const std::uint8_t* inSingle, std::uint8_t* outPacked);

// The display form of the 10 name bytes of a packed record: blanks (16 to 32
// and 128 and above) trimmed at both ends; then 92 -> "Y", 126 -> ">>",
// 127 -> "<<", below 16 -> "#", 16 to 31 and 128 and above -> " ".
std::string ClassicVoiceName(std::span<const std::uint8_t, kClassicVoiceNameSize> inName);

// The outcome of reading one voice file.
struct ClassicVoiceReadResult
{
    enum class Status
    {
        kOk,        // at least one voice
        kTooLarge,  // more than kClassicMaxFileSize bytes: not read
        kNoVoices,  // neither a raw voice file nor a SysEx stream with a complete voice dump
        kTruncated, // the file ends inside a voice dump, and no complete dump came before it
    };
    Status mStatus = Status::kNoVoices;
    // What is wrong (without the file's name) when the status is not kOk.
    std::string mProblem;
    // Things worth telling that did not stop the read (a checksum that does
    // not match its data, a dump that was dropped, voices that were replaced).
    std::vector<std::string> mWarnings;
};

// The voice memory of the importer: 256 packed voice records, zero at the
// start, never cleared between reads (the voice count limits what is read).
class ClassicVoiceBank
{
public:
    ClassicVoiceBank();

    // Reads the whole content of one voice file. Sets the voice count: the
    // voices found, or 0 when the result is not kOk.
    ClassicVoiceReadResult Read(std::span<const std::uint8_t> inBytes);

    int GetVoiceCount() const { return mVoiceCount; }
    // Forgets the voices (a file refused before it is read has none).
    void ClearVoices() { mVoiceCount = 0; }
    // The packed record of voice 0 .. GetVoiceCount() - 1. Throws
    // std::out_of_range for any other index.
    ClassicPackedVoice GetVoice(int inVoice) const;

private:
    enum class ParseStep
    {
        kContinue,
        kStop,
    };

    ClassicVoiceReadResult ReadRaw(std::span<const std::uint8_t> inBytes);
    ClassicVoiceReadResult ReadSysEx(std::span<const std::uint8_t> inBytes);
    ParseStep ParseByte(std::uint8_t inByte, std::size_t inOffset, ClassicVoiceReadResult& ioResult);

    std::vector<std::uint8_t> mBuffer;
    // The single voice record of the single-voice dump being read.
    std::vector<std::uint8_t> mSingle;
    int mVoiceCount = 0;

    // SysEx parser: 0 idle, 1 after F0, 2 after the maker id, 3 after the
    // sub-status, 4 and 5 the two count bytes, 6 checksum, 7 end byte; 8 and
    // above store data at buffer offset (state - 8).
    std::int32_t mState = 0;
    std::int32_t mRemaining = 0;
    bool mBulk = false;
    std::uint8_t mFirstCountByte = 0;
    std::uint32_t mDataSum = 0;
    std::size_t mDumpStart = 0;
    // The checksum of the dump being read, reported once its F7 confirms it.
    bool mChecksumMismatch = false;
    std::uint8_t mChecksumFound = 0;
    std::uint8_t mChecksumExpected = 0;
};

} // namespace Oskelund
