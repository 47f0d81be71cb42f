/*
 * Recognises classic voice data in a block of bytes and brings it into one packed form. Read
 * chooses between a plain memory image, accepted by its exact size and 7-bit bytes, and a SysEx
 * stream that a state machine takes byte by byte. Single voices are packed into the record layout
 * that bulk dumps already have, so GetVoice serves one format. The voice count is the boundary of
 * what is valid: it is reset at the start of a read and raised only when data is complete, so
 * bytes beyond it may be leftovers.
 */
#include "Preset/ClassicVoiceFile.h"

#include <algorithm>
#include <stdexcept>

namespace Oskelund
{

namespace
{
// Six unpacked operators take 6 * 21 = 126 bytes, so the voice-wide fields of a single voice start
// at offset 126.
constexpr std::size_t kSingleOperatorSize = 21;
constexpr std::size_t kPackedOperatorSize = 17;
constexpr std::size_t kOperatorCount = 6;

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kMakerId = 0x43;
constexpr std::uint8_t kFormatSingle = 0x00;
constexpr std::uint8_t kFormatBulk = 0x09;

// The order of these numbers matters. Everything from kStateCountHigh up means that a voice dump
// has begun, which ReadSysEx tests with one comparison. kStateData must stay the highest, because
// the buffer offset is added to it.
constexpr std::int32_t kStateIdle = 0;
constexpr std::int32_t kStateAfterStart = 1;
constexpr std::int32_t kStateAfterMaker = 2;
constexpr std::int32_t kStateAfterSubStatus = 3;
constexpr std::int32_t kStateCountHigh = 4;
constexpr std::int32_t kStateCountLow = 5;
constexpr std::int32_t kStateChecksum = 6;
constexpr std::int32_t kStateEnd = 7;
constexpr std::int32_t kStateData = 8;

// The data states of a single-voice dump start at this offset (the place of
// the second voice), but the bytes go to the staging record: see ParseByte.
constexpr std::size_t kSingleDumpOffset = kClassicPackedVoiceSize;

// Bytes 0 to 15 are not blank: they stay at the ends of a name and are shown as '#'.
bool IsBlankNameByte(std::uint8_t inByte)
{
    return (inByte >= 16 && inByte <= 32) || inByte >= 128;
}

// Tells a raw image from a SysEx file of the same length, which has at least its F0 above 127.
bool AllBelow128(std::span<const std::uint8_t> inBytes)
{
    return std::all_of(inBytes.begin(), inBytes.end(), [](std::uint8_t b) { return b < 128; });
}

std::string ByteOffsetText(std::size_t inOffset)
{
    return "byte " + std::to_string(inOffset);
}
} // namespace

// Squeezes each 21-byte operator into 17 bytes by joining small fields, then moves the voice-wide
// fields from offset 126 to 102. Masks keep a joined field from spilling into its neighbour;
// fields with a byte of their own are copied unchanged and limited later by whoever reads them.
void PackClassicSingleVoice(const std::uint8_t* inSingle, std::uint8_t* outPacked)
{
    // Front to back: every output byte lies at or before the input bytes that
    // are still to be read, so packing in place is safe.
    for (std::size_t op = 0; op < kOperatorCount; ++op)
    {
        const std::uint8_t* in = inSingle + op * kSingleOperatorSize;
        std::uint8_t* out = outPacked + op * kPackedOperatorSize;
        // The joined fields are read into locals before this operator's output is written, so the
        // order of the writes cannot spoil a field when the two ranges overlap.
        const std::uint8_t leftCurve = in[11], rightCurve = in[12], keyRateScaling = in[13];
        const std::uint8_t ampModSens = in[14], velocitySens = in[15], outputLevel = in[16];
        const std::uint8_t oscMode = in[17], coarse = in[18], fine = in[19], detune = in[20];
        std::copy_n(in, 11, out); // rates, levels, break point, depths
        // Right curve 2 and left curve 1 give 2 << 2 | 1 = 9. In the next byte, detune 7 and key
        // rate scaling 3 give 7 << 3 | 3 = 59.
        out[11] = static_cast<std::uint8_t>((rightCurve & 3) << 2 | (leftCurve & 3));
        out[12] = static_cast<std::uint8_t>((detune & 15) << 3 | (keyRateScaling & 7));
        out[13] = static_cast<std::uint8_t>((velocitySens & 7) << 2 | (ampModSens & 3));
        out[14] = outputLevel;
        out[15] = static_cast<std::uint8_t>((coarse & 31) << 1 | (oscMode & 1));
        out[16] = fine;
    }
    // The remaining fields are also saved first, because the writes from offset 102 on could reach
    // them when packing in place.
    const std::uint8_t algorithm = inSingle[134], feedback = inSingle[135], keySync = inSingle[136];
    const std::uint8_t lfoKeySync = inSingle[141], lfoWave = inSingle[142], pitchModSens = inSingle[143];
    const std::uint8_t transpose = inSingle[144];
    std::uint8_t lfo[4];
    std::copy_n(inSingle + 137, 4, lfo);
    std::uint8_t name[kClassicVoiceNameSize];
    std::copy_n(inSingle + 145, kClassicVoiceNameSize, name);

    std::copy_n(inSingle + 126, 8, outPacked + 102); // pitch envelope rates and levels
    outPacked[110] = algorithm;
    outPacked[111] = static_cast<std::uint8_t>((keySync & 1) << 3 | (feedback & 7));
    std::copy_n(lfo, 4, outPacked + 112);
    // Pitch sensitivity 3, wave 2 and key sync 1 give 48 + 4 + 1 = 53.
    outPacked[116] = static_cast<std::uint8_t>((pitchModSens & 7) << 4 | (lfoWave & 7) << 1 | (lfoKeySync & 1));
    outPacked[117] = transpose;
    std::copy_n(name, kClassicVoiceNameSize, outPacked + kClassicPackedNameOffset);
}

// Trims blanks at both ends, then translates what is left to printable ASCII. A name of blanks
// alone gives an empty string, and the result can be longer than the input because two of the
// codes become two characters.
std::string ClassicVoiceName(std::span<const std::uint8_t, kClassicVoiceNameSize> inName)
{
    std::size_t begin = 0;
    while (begin < inName.size() && IsBlankNameByte(inName[begin]))
        ++begin;
    std::size_t end = inName.size();
    // The test against begin stops the loop when the whole name is blank and keeps end from
    // passing below begin.
    while (end > begin && IsBlankNameByte(inName[end - 1]))
        --end;

    std::string name;
    for (std::size_t i = begin; i < end; ++i)
    {
        // The three special codes are tested before the ranges, as they would otherwise be copied
        // as they are. The bytes 32, 66, 20, 92, 32 become "B Y": the ends are trimmed, 20 turns
        // into a space and 92 into Y.
        const std::uint8_t b = inName[i];
        if (b == 92)
            name += 'Y';
        else if (b == 126)
            name += ">>";
        else if (b == 127)
            name += "<<";
        else if (b < 16)
            name += '#';
        else if (b < 32 || b >= 128)
            name += ' ';
        else
            name += static_cast<char>(b);
    }
    return name;
}

// Both buffers get their full size here and Read does not resize them; the parser's range check
// relies on the size of mBuffer.
ClassicVoiceBank::ClassicVoiceBank() : mBuffer(kClassicVoiceBufferSize, 0), mSingle(kClassicSingleVoiceSize, 0) {}

// Returns a view into the bank's buffer, not a copy, so the next Read can change the bytes under
// it. With no voices loaded every index throws.
ClassicPackedVoice ClassicVoiceBank::GetVoice(int inVoice) const
{
    if (inVoice < 0 || inVoice >= mVoiceCount)
        throw std::out_of_range("classic voice index " + std::to_string(inVoice) + " outside 0 .. " +
                                std::to_string(mVoiceCount - 1));
    return ClassicPackedVoice(mBuffer.data() + static_cast<std::size_t>(inVoice) * kClassicPackedVoiceSize,
                              kClassicPackedVoiceSize);
}

// Resets the count first, so a refused input leaves the bank with no voices.
ClassicVoiceReadResult ClassicVoiceBank::Read(std::span<const std::uint8_t> inBytes)
{
    mVoiceCount = 0;
    if (inBytes.size() > kClassicMaxFileSize)
    {
        ClassicVoiceReadResult result;
        result.mStatus = ClassicVoiceReadResult::Status::kTooLarge;
        result.mProblem = "the file has " + std::to_string(inBytes.size()) + " bytes, more than the " +
                          std::to_string(kClassicMaxFileSize) + " a voice file may have";
        return result;
    }
    // Size alone is not enough: a file of one of these lengths that has a byte of 128 or more goes
    // to the SysEx reader instead.
    const bool rawSize = inBytes.size() == kClassicSingleVoiceSize || inBytes.size() == kClassicBankSize ||
                         inBytes.size() == kClassicSingleRunSize;
    if (rawSize && AllBelow128(inBytes))
        return ReadRaw(inBytes);
    return ReadSysEx(inBytes);
}

// Relies on Read having matched one of the three raw sizes; another size would be cut to whole
// voices or overrun the buffer.
ClassicVoiceReadResult ClassicVoiceBank::ReadRaw(std::span<const std::uint8_t> inBytes)
{
    ClassicVoiceReadResult result;
    result.mStatus = ClassicVoiceReadResult::Status::kOk;
    // A bank image is already in the packed layout and needs only a copy.
    if (inBytes.size() == kClassicBankSize)
    {
        std::copy(inBytes.begin(), inBytes.end(), mBuffer.begin());
        mVoiceCount = static_cast<int>(kClassicBankVoiceCount);
        return result;
    }
    // Single voices are read behind voice 0 and packed towards the front.
    std::copy(inBytes.begin(), inBytes.end(), mBuffer.begin() + kClassicPackedVoiceSize);
    // The count is 1 or 32. Voice i is read from 128 + 155 * i and written to 128 * i, so its
    // output ends before its own input starts: voice 1 goes from 283 to 437 into 128 to 255. Only
    // input that is already packed gets overwritten, which is why the loop must run upwards.
    const std::size_t count = inBytes.size() / kClassicSingleVoiceSize;
    for (std::size_t i = 0; i < count; ++i)
        PackClassicSingleVoice(mBuffer.data() + kClassicPackedVoiceSize + i * kClassicSingleVoiceSize,
                               mBuffer.data() + i * kClassicPackedVoiceSize);
    mVoiceCount = static_cast<int>(count);
    return result;
}

// Sets the parser back to its start, so a dump left open by an earlier read cannot continue into
// this one.
ClassicVoiceReadResult ClassicVoiceBank::ReadSysEx(std::span<const std::uint8_t> inBytes)
{
    ClassicVoiceReadResult result;
    mState = kStateIdle;
    mRemaining = 0;
    mBulk = false;
    std::size_t offset = 0;
    // A stop leaves offset on the byte that caused it, so offset equals the size only when the
    // whole input was used.
    for (; offset < inBytes.size(); ++offset)
        if (ParseByte(inBytes[offset], offset, result) == ParseStep::kStop)
            break;

    // A single-voice dump also stops the read, but with a count of 1, so this warning is for a
    // full bank only. It is left out when the stopping byte was the last one.
    if (offset < inBytes.size() && mVoiceCount == static_cast<int>(kClassicMaxVoiceCount) &&
        offset + 1 < inBytes.size())
        result.mWarnings.push_back("reading stopped after " + std::to_string(kClassicMaxVoiceCount) + " voices; the " +
                                   std::to_string(inBytes.size() - offset - 1) + " bytes after " +
                                   ByteOffsetText(offset) + " were not read");

    // Ending in an earlier state is no loss of voices, as those header bytes may belong to some
    // other message. A dump that lacks only its final F7 does count as cut short.
    if (offset == inBytes.size() && mState >= kStateCountHigh)
    {
        // A voice dump begun and not finished: the file is cut short. The
        // complete dumps before it are intact and are kept (the cut dump's
        // bytes lie past the voice count or in the staging record, so they
        // never show); the user is told what was lost. With nothing before
        // it, the file is refused as truncated.
        const std::string what = "the file ends inside the " + std::string(mBulk ? "32-voice bulk" : "single-voice") +
                                 " dump that starts at " + ByteOffsetText(mDumpStart) + " (truncated file)";
        mState = kStateIdle;
        if (mVoiceCount == 0)
        {
            result.mStatus = ClassicVoiceReadResult::Status::kTruncated;
            result.mProblem = what;
            return result;
        }
        result.mWarnings.push_back(what + "; its voices are not read, the " + std::to_string(mVoiceCount) +
                                   " voices before it are kept");
    }
    // Reached with no dump left open, for example when the only dump was skipped for its byte
    // count; the warning about it is still in the result.
    if (mVoiceCount == 0)
    {
        result.mStatus = ClassicVoiceReadResult::Status::kNoVoices;
        result.mProblem = "no voice data found: the file is neither a raw voice file (155, 4096 or 4960 bytes, "
                          "each below 128) nor does it hold a complete single-voice or 32-voice SysEx dump";
        return result;
    }
    result.mStatus = ClassicVoiceReadResult::Status::kOk;
    return result;
}

// Takes one byte and moves the state on. A bulk dump runs F0, 43, 0n, 09, 20, 00 (hex), then 4096
// data bytes, a checksum and F7. Whatever does not fit the header is passed over until the next
// F0.
ClassicVoiceBank::ParseStep ClassicVoiceBank::ParseByte(std::uint8_t inByte, std::size_t inOffset,
                                                        ClassicVoiceReadResult& ioResult)
{
    // A stray F0 while a header is read starts the next message, so a broken
    // message never swallows the start of the one after it.
    const std::int32_t restart = inByte == kSysExStart ? kStateAfterStart : kStateIdle;
    switch (mState)
    {
        case kStateIdle:
            mState = inByte == kSysExStart ? kStateAfterStart : kStateIdle;
            return ParseStep::kContinue;
        case kStateAfterStart:
            mState = inByte == kMakerId ? kStateAfterMaker : restart;
            return ParseStep::kContinue;
        case kStateAfterMaker:
            // The low half of this byte may hold any value from 0 to 15; only the high half must
            // be zero.
            mState = (inByte & 0xF0) == 0 ? kStateAfterSubStatus : restart;
            return ParseStep::kContinue;
        case kStateAfterSubStatus:
            if (inByte == kFormatSingle || inByte == kFormatBulk)
            {
                mBulk = inByte == kFormatBulk;
                // The four header bytes directly follow one another, as any other byte leaves this
                // path, so the F0 lies exactly three bytes back.
                mDumpStart = inOffset - 3;
                mState = kStateCountHigh;
            }
            else
            {
                mState = restart;
            }
            return ParseStep::kContinue;
        case kStateCountHigh:
            mFirstCountByte = inByte;
            mState = kStateCountLow;
            return ParseStep::kContinue;
        case kStateCountLow:
        {
            // Normally the count is two 7-bit digits: 01 1B (hex) is 128 + 27 = 155. If either
            // byte has bit 7 set it cannot be such a digit, and the pair is read as a 16-bit
            // number, so 00 9B is also 155.
            const bool wide = (mFirstCountByte & 0x80) != 0 || (inByte & 0x80) != 0;
            const std::uint32_t count =
                wide ? (std::uint32_t{mFirstCountByte} << 8 | inByte) : (std::uint32_t{mFirstCountByte} << 7 | inByte);
            const std::size_t expected = mBulk ? kClassicBankSize : kClassicSingleVoiceSize;
            // A bulk goes behind the voices already complete: the first at offset 0, the second at
            // 32 * 128 = 4096. For a single voice the offset only numbers the states.
            const std::size_t target =
                mBulk ? static_cast<std::size_t>(mVoiceCount) * kClassicPackedVoiceSize : kSingleDumpOffset;
            // The only range check for the data bytes that follow, so it must stay ahead of the
            // first of them.
            if (count != expected || target + expected > mBuffer.size())
            {
                ioResult.mWarnings.push_back(std::string(mBulk ? "32-voice bulk" : "single-voice") + " dump at " +
                                             ByteOffsetText(mDumpStart) + " gives the byte count " +
                                             std::to_string(count) + " instead of " + std::to_string(expected) +
                                             ": skipped");
                mState = kStateIdle;
                return ParseStep::kContinue;
            }
            // A single voice starts in state 8 + 128 = 136. Its end is found by mRemaining, not by
            // the state number.
            mState = kStateData + static_cast<std::int32_t>(target);
            mRemaining = static_cast<std::int32_t>(expected);
            mDataSum = 0;
            return ParseStep::kContinue;
        }
        case kStateChecksum:
        {
            // The checksum brings the 7-bit sum to zero: a sum ending in 0x30 expects 0x50. The
            // outer mask is for a sum ending in 0, where 0x80 has to become 0.
            const std::uint32_t expected = (0x80 - (mDataSum & 0x7F)) & 0x7F;
            // The mismatch is only noted here and reported once F7 arrives, since a dump without
            // it is dropped anyway.
            mChecksumMismatch = (inByte & 0x7F) != expected;
            mChecksumFound = inByte;
            mChecksumExpected = static_cast<std::uint8_t>(expected);
            mState = kStateEnd;
            return ParseStep::kContinue;
        }
        case kStateEnd:
            if (inByte != kSysExEnd)
            {
                ioResult.mWarnings.push_back(std::string(mBulk ? "32-voice bulk" : "single-voice") + " dump at " +
                                             ByteOffsetText(mDumpStart) + " has no F7 after its checksum (" +
                                             ByteOffsetText(inOffset) + "): dropped");
                // If the unexpected byte is an F0, it is already the start of the next message.
                mState = restart;
                return ParseStep::kContinue;
            }
            mState = kStateIdle;
            if (mChecksumMismatch)
                ioResult.mWarnings.push_back(
                    std::string(mBulk ? "32-voice bulk" : "single-voice") + " dump at " + ByteOffsetText(mDumpStart) +
                    ": checksum " + std::to_string(mChecksumFound) + " does not match its data (" +
                    std::to_string(mChecksumExpected) + " expected); the voices are read as they are");
            if (!mBulk)
            {
                if (mVoiceCount > 0)
                    ioResult.mWarnings.push_back("the single-voice dump at " + ByteOffsetText(mDumpStart) +
                                                 " ends the read; the " + std::to_string(mVoiceCount) +
                                                 " voices of the bulk dumps before it are not kept");
                // The staged voice reaches the bank only now that its dump is complete; it
                // replaces voice 0 and the count becomes 1.
                PackClassicSingleVoice(mSingle.data(), mBuffer.data());
                mVoiceCount = 1;
                return ParseStep::kStop;
            }
            // Raising the count is what makes the bulk's voices visible and moves the target of
            // the next bulk behind them.
            mVoiceCount += static_cast<int>(kClassicBankVoiceCount);
            return mVoiceCount >= static_cast<int>(kClassicMaxVoiceCount) ? ParseStep::kStop : ParseStep::kContinue;
        default:
        {
            // Data: the state is the buffer offset + 8; the target range was
            // checked against the buffer when the byte count was accepted.
            // A single-voice dump is staged in its own record rather than over
            // voices 1 and 2: a dump that is then dropped (no F7) or cut short
            // would otherwise overwrite voices of bulks that are kept.
            const std::uint8_t value = inByte & 0x7F;
            // The end of the data is decided by count alone, so an F0 or F7 among these bytes is
            // stored as 0x70 or 0x77 and does not end the dump.
            const std::size_t at = static_cast<std::size_t>(mState - kStateData);
            if (mBulk)
                mBuffer[at] = value;
            else
                mSingle[at - kSingleDumpOffset] = value;
            // The sum takes the masked value, the same one that is stored, so bit 7 of a data byte
            // has no effect on the checksum.
            mDataSum += value;
            // For a single voice the 155th byte arrives in state 290 and brings mRemaining to 0,
            // which leads to the checksum and not to state 291.
            mState = --mRemaining == 0 ? kStateChecksum : mState + 1;
            return ParseStep::kContinue;
        }
    }
}

} // namespace Oskelund
