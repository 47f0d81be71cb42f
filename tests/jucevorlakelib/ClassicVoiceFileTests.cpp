// Reading classic voice files: which files are taken, how many voices they
// give and with which bytes, what is refused, and the voice names.
#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/ClassicVoiceFile.h"

#include "classicvoice_fixture.h"
#include "preset_file_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Oskelund;
using namespace classicvoicetest;
using Status = ClassicVoiceReadResult::Status;
using ::testing::HasSubstr;

namespace
{
// Copies the voice out of the bank into the fixture's type, so it can be compared with a
// PackedRecord in one EXPECT_EQ.
Bytes VoiceBytes(const ClassicVoiceBank& inBank, int inVoice)
{
    const ClassicPackedVoice voice = inBank.GetVoice(inVoice);
    return Bytes(voice.begin(), voice.end());
}

// The first inCount bytes, or all but the last -inCount when negative.
Bytes Head(const Bytes& inBytes, std::ptrdiff_t inCount)
{
    // The count must not exceed the size in either direction, as nothing limits the iterator.
    // Head(dump, -1) removes just the end byte F7.
    return Bytes(inBytes.begin(), inCount >= 0 ? inBytes.begin() + inCount : inBytes.end() + inCount);
}

Bytes Padding(std::size_t inSize, std::uint8_t inValue = 0)
{
    return Bytes(inSize, inValue);
}

// Thirty-two single-voice records of 155 bytes back to back, 4960 bytes without any SysEx framing.
// They are unpacked, so the reader has to pack each one before it can match a PackedRecord.
Bytes RawSingleRun()
{
    Bytes run;
    for (int i = 0; i < 32; ++i)
    {
        const Bytes single = SingleRecord(KnownVoice(i));
        run.insert(run.end(), single.begin(), single.end());
    }
    return run;
}

// One file that must be read, with the number of voices it gives and a sample of them to compare
// byte by byte.
struct AcceptedCase
{
    const char* mLabel;
    Bytes mFile;
    int mVoices;
    // Voices to compare: (voice index, seed of the known voice it must hold).
    std::vector<std::pair<int, int>> mExpected;
};

std::vector<AcceptedCase> AcceptedCases()
{
    // BulkDump(n) holds the voices with seeds n to n + 31. With bank1 starting at 32, voice index
    // and seed stay equal across two bulks, so a wrong order or offset shows.
    const Bytes bank0 = BulkDump(0), bank1 = BulkDump(32), single8 = SingleDump(KnownVoice(8));
    Bytes nineBanks;
    // Nine bulks are 288 voices. Eight already fill the 256 places, so the ninth must add nothing
    // and voice 255 still has seed 255.
    for (int i = 0; i < 9; ++i)
        nineBanks = Concat({nineBanks, BulkDump(32 * i)});
    Bytes singleWithMarker = Concat({SingleDump(KnownVoice(7))});
    singleWithMarker.resize(4096, 0); // raw size, but holds F0: read as SysEx

    // The byte count in a dump header is two 7-bit digits: 20 00 is 32 * 128 = 4096, 01 1B is 155
    // and 01 1A is 154. The form 00 9B puts 155 into the low byte alone and is accepted too. A
    // complete single voice replaces the bulks before it, while an unfinished one must leave them
    // as they were.
    return {
        {"raw single voice", SingleRecord(KnownVoice(3)), 1, {{0, 3}}},
        {"raw 32-voice memory image", BankData(0), 32, {{0, 0}, {17, 17}, {31, 31}}},
        {"raw 32 single voices", RawSingleRun(), 32, {{0, 0}, {1, 1}, {30, 30}, {31, 31}}},
        {"SysEx single voice", SingleDump(KnownVoice(5)), 1, {{0, 5}}},
        {"SysEx single voice on channel 9", SingleDump(KnownVoice(5), 0x09), 1, {{0, 5}}},
        {"SysEx bulk", bank0, 32, {{0, 0}, {31, 31}}},
        {"two bulks fill voices in file order", Concat({bank0, bank1}), 64, {{0, 0}, {32, 32}, {63, 63}}},
        {"nine bulks stop at 256 voices", nineBanks, 256, {{255, 255}}},
        {"a single voice after two bulks leaves one voice",
         Concat({bank0, bank1, SingleDump(KnownVoice(9))}),
         1,
         {{0, 9}}},
        {"4096 bytes holding F0 are SysEx", singleWithMarker, 1, {{0, 7}}},
        // A single-voice dump that is not finished must not leave its bytes
        // in the voices of a bulk read before it.
        {"a single voice dropped after a bulk leaves the bulk's voices",
         Concat({bank0, Head(single8, -1), Bytes{0x00}}),
         32,
         {{0, 0}, {1, 1}, {2, 2}, {31, 31}}},
        {"a single voice cut after a bulk leaves the bulk's voices",
         Concat({bank0, Head(single8, 100)}),
         32,
         {{1, 1}, {2, 2}}},
        {"a bulk cut after a bulk leaves the first bulk", Concat({bank0, Head(bank1, 3000)}), 32, {{0, 0}, {31, 31}}},
        {"foreign messages and noise are skipped",
         Concat({Padding(5, 0x11), Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, Bytes{0xF0, 0x43, 0x20, 0x00, 0xF7},
                 SingleDump(KnownVoice(2))}),
         1,
         {{0, 2}}},
        {"count written as 00 9B reads 155", Dump(0x00, 0x00, 0x9B, SingleRecord(KnownVoice(4))), 1, {{0, 4}}},
        {"a bulk with a wrong count is skipped",
         Concat({Dump(0x09, 0x20, 0x01, BankData(0)), BulkDump(40)}),
         32,
         {{0, 40}}},
        {"a single voice with a wrong count is skipped",
         Concat({Dump(0x00, 0x01, 0x1A, Bytes(154, 1)), SingleDump(KnownVoice(6))}),
         1,
         {{0, 6}}},
        {"a dump without F7 is dropped and the next one read",
         Concat({Head(BulkDump(0), -1), BulkDump(64)}),
         32,
         {{0, 64}}},
        {"a stray F0 inside a header starts the next message",
         Concat({Bytes{0xF0, 0x43, 0xF0}, Bytes(single8.begin() + 1, single8.end())}),
         1,
         {{0, 8}}},
    };
}
} // namespace

TEST(ClassicVoiceFile, AcceptedFilesGiveTheirVoices)
{
    for (const AcceptedCase& c : AcceptedCases())
    {
        SCOPED_TRACE(c.mLabel);
        ClassicVoiceBank bank;
        const ClassicVoiceReadResult result = bank.Read(c.mFile);
        ASSERT_EQ(result.mStatus, Status::kOk) << result.mProblem;
        // Has to be an ASSERT, since the loop below asks for voices by index and GetVoice throws
        // beyond the count.
        ASSERT_EQ(bank.GetVoiceCount(), c.mVoices);
        for (const auto& [voice, seed] : c.mExpected)
            EXPECT_EQ(VoiceBytes(bank, voice), PackedRecord(KnownVoice(seed))) << "voice " << voice;
    }
}

TEST(ClassicVoiceFile, WarningsKeepTheVoices)
{
    // A wrong checksum is reported and the dump still read: files with stale
    // checksums are common and their voices are intact.
    Bytes badChecksum = SingleDump(KnownVoice(1));
    // The checksum is the last byte but one, in front of F7. Flipping bits with a non-zero mask
    // below 80 always changes it and keeps it a 7-bit data byte.
    badChecksum[badChecksum.size() - 2] ^= 0x15;
    struct Case
    {
        const char* mLabel;
        Bytes mFile;
        int mVoices;
        const char* mWarning;
    };
    // Ten bulks are 320 voices, so two whole bulks are left over. They must give one warning
    // together, not one each.
    Bytes tenBanks;
    for (int i = 0; i < 10; ++i)
        tenBanks = Concat({tenBanks, BulkDump(0)});
    // A header count of 10 00 is 16 * 128 = 2048. A bulk takes 6 header bytes, 4096 data bytes,
    // checksum and F7, so the second one starts at byte 4104. Being cut short is only a warning
    // here because a complete bulk came before it.
    const Case cases[] = {
        {"checksum", badChecksum, 1, "does not match its data"},
        {"bulks before a single voice", Concat({BulkDump(0), SingleDump(KnownVoice(1))}), 1, "are not kept"},
        {"more than 256 voices", tenBanks, 256, "were not read"},
        {"dropped dump", Concat({Head(BulkDump(0), -1), Bytes{0x00}, BulkDump(0)}), 32, "no F7 after its checksum"},
        {"wrong byte count", Concat({Dump(0x09, 0x10, 0x00, Bytes(2048, 0)), BulkDump(0)}), 32,
         "byte count 2048 instead of 4096"},
        {"complete bulk, then a bulk cut before its end byte", Concat({BulkDump(0), Head(BulkDump(32), -1)}), 32,
         "dump that starts at byte 4104 (truncated file); its voices are not read, the 32 voices before it are kept"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        ClassicVoiceBank bank;
        const ClassicVoiceReadResult result = bank.Read(c.mFile);
        EXPECT_EQ(result.mStatus, Status::kOk);
        EXPECT_EQ(bank.GetVoiceCount(), c.mVoices);
        // Exactly one warning is required, and the ASSERT also protects the index in the next
        // line.
        ASSERT_EQ(result.mWarnings.size(), 1u);
        EXPECT_THAT(result.mWarnings[0], HasSubstr(c.mWarning));
    }
    // The counterpart: two intact bulks in a row must load without any warning.
    ClassicVoiceBank clean;
    EXPECT_TRUE(clean.Read(Concat({BulkDump(0), BulkDump(32)})).mWarnings.empty());
}

TEST(ClassicVoiceFile, RefusedFilesGiveNoVoices)
{
    const Bytes bulk = BulkDump(0);
    Bytes atLimitWithVoice = SingleDump(KnownVoice(1));
    // Padding with zeros brings the file to exactly the limit; zeros are no start byte, so the
    // dump at the front stays the only one.
    atLimitWithVoice.resize(kClassicMaxFileSize, 0);
    Bytes rawWithHighByte = BankData(0);
    // A raw image may hold 7-bit values only. One byte of 80 makes the file unfit as raw data
    // although its size is right.
    rawWithHighByte[100] = 0x80;
    struct Case
    {
        const char* mLabel;
        Bytes mFile;
        Status mStatus;
        const char* mProblem;
    };
    // A cut file counts as truncated once its header shows which dump it is: five bytes are enough
    // to name a single voice, while F0 43 00 alone gives no voices at all.
    const Case cases[] = {
        {"empty", {}, Status::kNoVoices, "no voice data"},
        {"raw image one byte short", Bytes(4095, 1), Status::kNoVoices, "no voice data"},
        {"raw size with a high byte and no dump", rawWithHighByte, Status::kNoVoices, "no voice data"},
        {"one byte over the limit", Padding(kClassicMaxFileSize + 1), Status::kTooLarge, "1048576 bytes"},
        {"bulk cut in its data", Head(bulk, 2000), Status::kTruncated, "starts at byte 0"},
        {"single voice cut in its header", Bytes{0xF0, 0x43, 0x00, 0x00, 0x01}, Status::kTruncated, "single-voice"},
        {"header only", Bytes{0xF0, 0x43, 0x00}, Status::kNoVoices, "no voice data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        ClassicVoiceBank bank;
        ASSERT_EQ(bank.Read(bulk).mStatus, Status::kOk); // earlier voices must not survive
        const ClassicVoiceReadResult result = bank.Read(c.mFile);
        EXPECT_EQ(result.mStatus, c.mStatus);
        EXPECT_THAT(result.mProblem, HasSubstr(c.mProblem));
        EXPECT_EQ(bank.GetVoiceCount(), 0);
        EXPECT_THROW(bank.GetVoice(0), std::out_of_range);
    }

    // The largest size that is read at all is scanned for dumps.
    ClassicVoiceBank bank;
    // Kept apart from the table because it must succeed: the limit itself is allowed, one byte
    // more is kTooLarge.
    EXPECT_EQ(bank.Read(atLimitWithVoice).mStatus, Status::kOk);
    EXPECT_EQ(bank.GetVoiceCount(), 1);
}

// Packs a single-voice record and compares it with the fixture's own packed form of the same
// fields.
TEST(ClassicVoiceFile, PackingMovesEveryField)
{
    // Fields at the top of their ranges, so a lost bit or a wrong shift shows.
    VoiceFields v = KnownVoice(0);
    // The two curves get different values, so swapping them would show; equal ones would hide it.
    for (OperatorFields& o : v.op)
    {
        o.leftCurve = 3;
        o.rightCurve = 2;
        o.keyRateScaling = 7;
        o.detune = 14;
        o.ampModSens = 3;
        o.velocitySens = 7;
        o.oscMode = 1;
        o.coarse = 31;
    }
    v.feedback = 7;
    v.lfoWave = 5;
    v.pitchModSens = 7;
    v.name = "~Z\\|ab cd.";
    // EE has its top bit set and cannot occur in a record of 7-bit values, so a byte the packing
    // leaves unwritten fails the comparison.
    Bytes packed(128, 0xEE);
    const Bytes single = SingleRecord(v);
    // No sizes are passed: the source must hold a whole single record and the target 128 bytes.
    PackClassicSingleVoice(single.data(), packed.data());
    EXPECT_EQ(packed, PackedRecord(v));
}

TEST(ClassicVoiceFile, VoiceNames)
{
    struct Case
    {
        std::vector<std::uint8_t> mBytes;
        const char* mName;
    };
    // Takes exactly ten characters, so a literal must be padded to that length; a shorter one
    // would be read past its end.
    const auto text = [](const char* inText) {
        std::vector<std::uint8_t> bytes(inText, inText + 10);
        return bytes;
    };
    // The codes 126, 127 and 92 become ">>", "<<" and "Y", so a name can grow beyond ten
    // characters. Codes 0 and 5 become "#", while 16, 20, 31 and those from 128 up become spaces.
    // Trimming both ends comes after that, which is why ten high bytes give an empty name.
    // Characters that file systems refuse are kept.
    const Case cases[] = {
        {text("E.PIANO 1 "), "E.PIANO 1"},
        {text("          "), ""},
        {text("   BRASS  "), "BRASS"},
        {text("AB~CD     "), "AB>>CD"},
        {{'A', 127, 'B', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, "A<<B"},
        {{'Y', 'E', 'N', 92, ' ', ' ', ' ', ' ', ' ', ' '}, "YENY"},
        {{'A', 5, 'B', 0, 'C', ' ', ' ', ' ', ' ', ' '}, "A#B#C"},
        {{16, 32, 'A', 20, 'B', 200, 'C', 128, 255, 31}, "A B C"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "##########"},
        {{200, 201, 202, 203, 204, 205, 206, 207, 208, 209}, ""},
        {text("a/b:c*?<>|"), "a/b:c*?<>|"},
    };
    for (const Case& c : cases)
    {
        // The span has a fixed extent of ten, so each byte list above must hold exactly ten
        // entries.
        const std::span<const std::uint8_t, 10> name(c.mBytes.data(), 10);
        EXPECT_EQ(ClassicVoiceName(name), c.mName);
    }
}

TEST(ClassicVoiceConvertor, LoadFileReadsAndRefusesFilesByPath)
{
    presettest::TempFolder folder;
    const auto bank = folder.Path() / "bank.syx";
    const auto big = folder.Path() / "big.syx";
    const auto cut = folder.Path() / "cut.syx";
    WriteFile(bank, BulkDump(0));
    WriteFile(big, Padding(kClassicMaxFileSize + 1));
    // 300 of 4104 bytes: the header is complete but the data is cut, and no earlier dump is there
    // to fall back on.
    WriteFile(cut, Head(BulkDump(0), 300));
    Bytes badChecksum = BulkDump(0);
    badChecksum[badChecksum.size() - 2] ^= 1;
    const auto stale = folder.Path() / "stale.syx";
    WriteFile(stale, badChecksum);

    // One convertor serves all loads below, so voices, warnings or errors left from an earlier
    // file would show.
    KyvPresetConvertor convertor;
    ASSERT_TRUE(convertor.LoadFile(WidePath(bank)));
    EXPECT_EQ(convertor.GetVoiceCount(), 32);
    EXPECT_EQ(convertor.GetVoiceName(31), "VOICE 31");
    EXPECT_TRUE(convertor.GetLoadError().empty());
    // With 32 voices the last index is 31; an index past it and a negative one must both throw.
    EXPECT_THROW(convertor.GetVoiceName(32), std::out_of_range);
    EXPECT_THROW(convertor.GetVoiceParameters(-1), std::out_of_range);

    ASSERT_TRUE(convertor.LoadFile(WidePath(stale)));
    ASSERT_EQ(convertor.GetLoadWarnings().size(), 1u);
    // The convertor adds the path to the warning, so a message stays clear when several files are
    // loaded.
    EXPECT_THAT(convertor.GetLoadWarnings()[0], HasSubstr(stale.string()));
    EXPECT_THAT(convertor.GetLoadWarnings()[0], HasSubstr("checksum"));

    const struct
    {
        std::filesystem::path mPath;
        const char* mProblem;
    } refused[] = {
        {big, "more than the 1048575"},
        {cut, "truncated"},
        {folder.Path() / "missing.syx", "does not exist"},
        {folder.Path(), "not a regular file"},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.mPath.string());
        // Loads a good bank before each refused file; otherwise a count of 0 afterwards would not
        // prove that the failed load cleared the old voices.
        ASSERT_TRUE(convertor.LoadFile(WidePath(bank)));
        EXPECT_FALSE(convertor.LoadFile(WidePath(r.mPath)));
        EXPECT_EQ(convertor.GetVoiceCount(), 0);
        EXPECT_THAT(convertor.GetLoadError(), HasSubstr("\"" + r.mPath.string() + "\""));
        EXPECT_THAT(convertor.GetLoadError(), HasSubstr(r.mProblem));
    }

    // A path that is not valid UTF-16 is refused, not guessed at.
    EXPECT_FALSE(convertor.LoadFile(std::u16string(1, char16_t(0xD800))));
    EXPECT_EQ(convertor.GetVoiceCount(), 0);
}
