// Importing classic voice files as presets: a 32-voice bank and a single voice
// made by the test, preset names, refused files and the presets' way through
// a preset file.
#include "Preset/ClassicVoiceConvertor.h"
#include "Preset/ClassicVoiceImport.h"

#include "classicvoice_fixture.h"
#include "preset_file_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Vorlake::JuceVorlakeLib;
using namespace classicvoicetest;
using ::testing::HasSubstr;

namespace
{
// mCalls and mSize let a test check how often the import called back and how long the list was at
// that moment. The size is that of the whole list passed in, not just the new part.
struct Recorder
{
    int mCalls = 0;
    std::size_t mSize = 0;
    // The lambda keeps this, so the recorder must outlive the callback and must not be moved while
    // an import can still call it.
    AddImportedPresets Callback()
    {
        return [this](std::vector<PresetData>& inPresets) {
            ++mCalls;
            mSize = inPresets.size();
        };
    }
};

// A missing name gives -1, below the expected values written out in these tests, so an absent
// parameter fails the comparison instead of passing as zero.
float Value(const PresetData& inPreset, const std::string& inName)
{
    const auto found = inPreset.mValues.find(inName);
    return found == inPreset.mValues.end() ? -1.0f : found->second;
}
} // namespace

TEST(ClassicVoiceImport, BankFileBecomesThirtyTwoPresets)
{
    presettest::TempFolder folder;
    const auto file = folder.Path() / "Bank A.syx";
    WriteFile(file, BulkDump(0));

    Oskelund::KyvPresetConvertor convertor;
    // The list starts with one entry so that appending can be told from replacing: 1 + 32 gives
    // 33, and the callback must see 33 too.
    std::vector<PresetData> presets(1); // the caller's list keeps what it had
    Recorder added;
    const ClassicVoiceImportResult result = ImportClassicVoiceFile(&convertor, file, presets, "User", added.Callback());
    ASSERT_TRUE(result.Succeeded()) << result.mError;
    EXPECT_TRUE(result.mWarnings.empty());
    EXPECT_EQ(result.mImported, 32u);
    ASSERT_EQ(presets.size(), 33u);
    EXPECT_EQ(added.mCalls, 1);
    EXPECT_EQ(added.mSize, 33u);

    for (int i = 0; i < 32; ++i)
    {
        // The + 1 skips the entry that was in the list before the import.
        const PresetData& preset = presets[static_cast<std::size_t>(i) + 1];
        SCOPED_TRACE(preset.mId.mName);
        // The number in front counts from one and is padded to two digits, while the fixture's
        // voice names count from zero: i = 8 gives "09 VOICE 8" and i = 9 gives "10 VOICE 9".
        EXPECT_EQ(preset.mId.mName, (i < 9 ? "0" : "") + std::to_string(i + 1) + " VOICE " + std::to_string(i));
        EXPECT_EQ(preset.mId.mPack, "User_Sysex");
        EXPECT_EQ(preset.mId.mType, "Keys");
        EXPECT_EQ(preset.mId.mSoundDesigner, "SysEx");
        EXPECT_EQ(preset.mId.mInstrumentId, 25);
        EXPECT_FALSE(preset.mId.mFactory);
        // Exact counts catch a parameter that is dropped as well as one that is added by mistake.
        EXPECT_EQ(preset.mValues.size(), Oskelund::kClassicVoiceParameterCount - 7);
        EXPECT_EQ(preset.mData.size(), Oskelund::kClassicVoiceStringParameterCount);
        // The values that differ from voice to voice, and some that do not.
        EXPECT_NEAR(Value(preset, "Op 1 EG Rate 1"), (10.0f + i) / 99, 1e-6);
        // The algorithm index is scaled by its top value, 31. It wraps on the way: i = 0 gives
        // 21/31, i = 10 gives 31/31 and i = 11 starts again at 0.
        EXPECT_NEAR(Value(preset, "Algorithm"), static_cast<float>((21 + i) % 32) / 31, 1e-6);
        EXPECT_NEAR(Value(preset, "Op 6 EG Rate 1"), 60.0f / 99, 1e-6);
        EXPECT_NEAR(Value(preset, "Key Transpose"), 0.5f, 1e-6);
        EXPECT_EQ(Value(preset, "Seq On/Off"), 1.0f);
        EXPECT_EQ(Value(preset, "Op 1 Filter On/Off"), 1.0f);
        const auto& matrix = Oskelund::ClassicAlgorithmMatrix(static_cast<std::size_t>((21 + i) % 32));
        // The expected string is built from iterators, so zero bytes in the matrix count as
        // content and do not end it early.
        EXPECT_EQ(preset.mData.at("Algorithm Matrix"), std::string(matrix.begin(), matrix.end()));
    }
}

TEST(ClassicVoiceImport, SingleVoiceFileKeepsItsValuesThroughAPresetFile)
{
    presettest::TempFolder folder;
    VoiceFields voice = KnownVoice(0);
    // The leading space checks that the voice name is trimmed before it becomes the preset name.
    voice.name = " E.PIANO 1";
    const auto file = folder.Path() / "piano.syx";
    WriteFile(file, SingleDump(voice));

    Oskelund::KyvPresetConvertor convertor;
    std::vector<PresetData> presets;
    Recorder added;
    const ClassicVoiceImportResult result = ImportClassicVoiceFile(&convertor, file, presets, "Mine", added.Callback());
    ASSERT_TRUE(result.Succeeded()) << result.mError;
    ASSERT_EQ(presets.size(), 1u);
    PresetData& preset = presets[0];
    EXPECT_EQ(preset.mId.mName, "E.PIANO 1"); // one voice: no number
    EXPECT_EQ(preset.mId.mPack, "Mine_Sysex");
    EXPECT_NEAR(Value(preset, "Op 1 Freq Coarse"), 6.0f / 65, 1e-6);
    // Levels are scaled by 99, so 81 is stored as about 0.818.
    EXPECT_NEAR(Value(preset, "Op 6 Output Level"), 81.0f / 99, 1e-6);
    EXPECT_NEAR(Value(preset, "LFO 1 Wave"), 0.8f, 1e-6);

    // The preset file keeps every value and every data byte (NULs included).
    const auto presetFile = preset.mId.GetFilePath(folder.Path() / "presets", false);
    // The test does not create the "presets" folder itself, yet the write has to succeed.
    ASSERT_TRUE(PresetData::WritePresetFile(presetFile, preset));
    PresetData reread;
    ASSERT_TRUE(PresetData::ReadPresetFile(presetFile, reread, 0));
    EXPECT_EQ(reread.mId.mName, "E.PIANO 1");
    EXPECT_EQ(reread.mId.mType, "Keys");
    EXPECT_EQ(reread.mId.mSoundDesigner, "SysEx");
    EXPECT_EQ(reread.mId.mInstrumentId, 25);
    EXPECT_EQ(reread.mData, preset.mData);
    // The sizes are compared first because the loop below walks only the original's names and
    // would not notice extra values in the file that was read back.
    ASSERT_EQ(reread.mValues.size(), preset.mValues.size());
    for (const auto& [name, value] : preset.mValues)
        EXPECT_NEAR(Value(reread, name), value, 1e-7) << name;
}

TEST(ClassicVoiceImport, PresetNames)
{
    struct Case
    {
        // Voice index counted from zero; the number put in the name is one higher.
        int mVoice;
        // Number of voices in the file. With 1 the name gets no number.
        int mCount;
        const char* mVoiceName;
        // Its name without folder and extension is the fallback when nothing usable is left of the
        // voice name.
        const char* mFile;
        const char* mName;
    };
    // Characters such as / : * ? | and quotes are dropped, not replaced, so "A/B:C" becomes "ABC".
    // The result is then trimmed. If nothing is left, the file's name is used after the same
    // cleaning: "||||" as voice 4 of 32 from "Odd:Name?.SYX" gives "05 OddName". Dots stay, which
    // is why "../../etc" turns into "....etc". Index 255 of 256 shows a number with three digits.
    const Case cases[] = {
        {0, 32, "BASS 1", "/x/Bank.syx", "01 BASS 1"},   {8, 32, "BASS 9", "/x/Bank.syx", "09 BASS 9"},
        {9, 32, "BASS 10", "/x/Bank.syx", "10 BASS 10"}, {255, 256, "LAST", "/x/Bank.syx", "256 LAST"},
        {0, 1, "A/B:C", "/x/Bank.syx", "ABC"},           {0, 1, "\"<x>\"|?*", "/x/Bank.syx", "x"},
        {0, 1, " / : * ", "/x/My Bank.syx", "My Bank"},  {4, 32, "||||", "/x/Odd:Name?.SYX", "05 OddName"},
        {0, 1, "", "/x/ spaced .syx", "spaced"},         {0, 1, "../../etc", "/x/Bank.syx", "....etc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassicVoicePresetName(c.mVoice, c.mCount, c.mVoiceName, c.mFile), c.mName) << c.mVoiceName;

    // A name made of dots still names a file inside its bank folder.
    PresetDataId id("User_Sysex", "..", "Keys", "SysEx");
    // parent_path works on the text of the path alone, so nothing has to exist under /root.
    const auto path = id.GetFilePath("/root", false);
    EXPECT_EQ(path.parent_path(), std::filesystem::path("/root/User/User_Sysex"));
}

TEST(ClassicVoiceImport, RefusedFileAddsNothing)
{
    presettest::TempFolder folder;
    const Bytes bank = BulkDump(0);
    const auto truncated = folder.Path() / "cut bank.syx";
    // Keeping the first 1000 bytes leaves the start of the dump intact, so the refusal has to come
    // from the data ending too early.
    WriteFile(truncated, Bytes(bank.begin(), bank.begin() + 1000));
    const auto empty = folder.Path() / "empty.syx";
    WriteFile(empty, {});

    Oskelund::KyvPresetConvertor convertor;
    // The third path is never written, which covers a file that cannot be opened next to one that
    // is cut and one that is empty.
    for (const auto& file : {truncated, empty, folder.Path() / "missing.syx"})
    {
        SCOPED_TRACE(file.string());
        // A fresh list of two entries for each file: a partly imported bank would show up as any
        // other size.
        std::vector<PresetData> presets(2);
        Recorder added;
        const ClassicVoiceImportResult result =
            ImportClassicVoiceFile(&convertor, file, presets, "User", added.Callback());
        EXPECT_FALSE(result.Succeeded());
        // The error has to carry the full path in quotes, so the user can tell which file was
        // refused.
        EXPECT_THAT(result.mError, HasSubstr("\"" + file.string() + "\""));
        EXPECT_EQ(result.mImported, 0u);
        EXPECT_EQ(presets.size(), 2u);
        EXPECT_EQ(added.mCalls, 0);
    }

    // A null convertor must come back as a failed result, with the list still empty and the
    // callback not run.
    std::vector<PresetData> presets;
    Recorder added;
    const ClassicVoiceImportResult result =
        ImportClassicVoiceFile(nullptr, truncated, presets, "User", added.Callback());
    EXPECT_FALSE(result.Succeeded());
    EXPECT_TRUE(presets.empty());
    EXPECT_EQ(added.mCalls, 0);
}

TEST(ClassicVoiceImport, ChecksumMismatchIsReportedAndImported)
{
    presettest::TempFolder folder;
    Bytes bank = BulkDump(0);
    // The checksum is the last byte but one, just before the end marker. XOR with 0x22 flips two
    // bits, so the byte is certain to differ, and it leaves the top bit alone, as a SysEx data
    // byte needs.
    bank[bank.size() - 2] ^= 0x22;
    const auto file = folder.Path() / "stale.syx";
    WriteFile(file, bank);

    Oskelund::KyvPresetConvertor convertor;
    std::vector<PresetData> presets;
    // The empty callback shows that the import also works when no one wants to be told.
    const ClassicVoiceImportResult result = ImportClassicVoiceFile(&convertor, file, presets, "User", {});
    ASSERT_TRUE(result.Succeeded()) << result.mError;
    EXPECT_EQ(presets.size(), 32u);
    // A wrong checksum is only a warning: all 32 voices are still added and the result counts as a
    // success.
    ASSERT_EQ(result.mWarnings.size(), 1u);
    EXPECT_THAT(result.mWarnings[0], HasSubstr(file.string()));
    EXPECT_THAT(result.mWarnings[0], HasSubstr("checksum"));
}

// A fine-frequency field above 99 imports as 99, and the user is told which
// voice and operator of which file was changed; 99 itself is in range.
TEST(ClassicVoiceImport, OutOfRangeFineFrequencyIsClampedAndReported)
{
    presettest::TempFolder folder;
    Bytes data;
    for (int i = 0; i < 32; ++i)
    {
        VoiceFields voice = KnownVoice(i);
        // Index 4 and operator index 2 are the "voice 5" and "operator 3" of the message, which
        // counts both from one. The quoted name stays "VOICE 4".
        if (i == 4)
            voice.op[2].fine = 127;
        // This is the upper limit itself. As exactly one warning is expected below, it must pass
        // without one.
        if (i == 9)
            voice.op[5].fine = 99;
        // Records are appended in voice order, so a voice's place in the dump is its loop index.
        const Bytes record = PackedRecord(voice);
        data.insert(data.end(), record.begin(), record.end());
    }
    const auto file = folder.Path() / "fine.syx";
    WriteFile(file, Dump(0x09, 0x20, 0x00, data));

    Oskelund::KyvPresetConvertor convertor;
    std::vector<PresetData> presets;
    const ClassicVoiceImportResult result = ImportClassicVoiceFile(&convertor, file, presets, "User", {});
    ASSERT_TRUE(result.Succeeded()) << result.mError;
    ASSERT_EQ(presets.size(), 32u);
    ASSERT_EQ(result.mWarnings.size(), 1u);
    const std::string& warning = result.mWarnings[0];
    EXPECT_THAT(warning, HasSubstr("\"" + file.string() + "\""));
    EXPECT_THAT(warning, HasSubstr("voice 5 \"VOICE 4\""));
    EXPECT_THAT(warning, HasSubstr("operator 3"));
    EXPECT_THAT(warning, HasSubstr("fine frequency 127"));
    // The list began empty, so preset index and voice index agree here. Fine frequency is scaled
    // by 100, not 99: the clamped 127 and the genuine 99 both end up as 0.99.
    EXPECT_FLOAT_EQ(Value(presets[4], "Op 3 Freq Fine"), 0.99f);
    EXPECT_FLOAT_EQ(Value(presets[9], "Op 6 Freq Fine"), 0.99f);
}
