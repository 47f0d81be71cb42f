// The text archive of presets, side files and bank file lists: the exact text
// written, every readable class version, and damaged or hostile input.
#include "Preset/PresetArchive.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include "preset_file_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <streambuf>

using namespace Vorlake::JuceVorlakeLib;
using presettest::Fixture;

namespace
{

// Writing through this overload changes the preset: metadata is packed into its ids and non-finite
// values become 0. Tests that compare afterwards therefore compare with the state after the write.
std::string Write(PresetData& ioPreset)
{
    std::ostringstream stream(std::ios::binary);
    WritePresetDataToStream(stream, ioPreset);
    return stream.str();
}

// Reads into a fresh preset, so a field the text does not set shows its default. Errors are left
// to the caller.
PresetData Read(const std::string& inText)
{
    std::istringstream stream(inText, std::ios::binary);
    PresetData preset;
    ReadPresetDataFromStream(preset, stream);
    return preset;
}

TEST(PresetArchiveTest, WritesTheDocumentedPresetsByteForByte)
{
    // Name, pack, instrument, variation and one value are set; the rest shows how defaults are
    // written. Texts carry their length in front, as in "6 Bass 1", which is how the blanks inside
    // them survive.
    PresetData bass;
    bass.mId.mName = "Bass 1";
    bass.mId.mPack = "MyPack";
    bass.mId.mInstrumentId = 25;
    bass.mId.mVariation = 0;
    bass.mValues["Volume"] = 0.5f;
    EXPECT_EQ(Write(bass), "22 serialization::archive 10 0 7 0 7 6 Bass 1 6 MyPack 25 0  7 Unknown 0 0 0 0 0 0 0  0 0  "
                           "0 0 0 0 0 0 0 0  0 0 0 0 0 0 0 7 0 0 0 0 0 0 1 0 0 0 6 Volume 0.5 0 0\n");

    // The variation is not set here, so the default -1 shows up where the first preset has 0. The
    // one text entry closes the archive as "13 __Macro1_Name 10 Brightness".
    PresetData bell;
    bell.mId.mName = "Bell";
    bell.mId.mPack = "User";
    bell.mValues["Volume"] = 0.5f;
    bell.mData["__Macro1_Name"] = "Brightness";
    EXPECT_EQ(Write(bell),
              "22 serialization::archive 10 0 7 0 7 4 Bell 4 User 0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 "
              "0 -1 0 0 0  0 0 0 0 0 0 0 7 0 0 0 0 0 0 1 0 0 0 6 Volume 0.5 1 0 0 0 13 __Macro1_Name 10 "
              "Brightness\n");
}

TEST(PresetArchiveTest, WritesSideFilesAndBankFileLists)
{
    for (const bool favorite : {true, false})
    {
        std::ostringstream stream;
        WriteFactoryModifiedToStream(stream, PresetDataFactoryModified{favorite});
        EXPECT_EQ(stream.str(), std::string("22 serialization::archive 10 0 7 ") + (favorite ? "1" : "0") + "\n");
        std::istringstream input(stream.str());
        // The target starts with the opposite flag, so a read that left it alone would fail.
        PresetDataFactoryModified read{!favorite};
        ReadFactoryModifiedFromStream(read, input);
        EXPECT_EQ(read.mFavorite, favorite);
    }

    std::ostringstream stream;
    WriteFilesToImportToStream(stream, {FileToImport{"img/a.png", "abc"}});
    EXPECT_EQ(stream.str(), "22 serialization::archive 10 0 0 1 1 0 1 9 img/a.png 3 abc\n");

    // Backslashes become slashes; contents are raw bytes.
    const std::string binary("\0\n \xff", 4);
    std::ostringstream two;
    WriteFilesToImportToStream(two, {FileToImport{"a\\b.png", binary}, FileToImport{"c", ""}});
    // The length 4 covers the zero byte, the line feed, the blank and 0xFF; without it the reader
    // could not tell content from separators. Empty content still leaves its length 0 and the
    // blank after it.
    EXPECT_EQ(two.str(), std::string("22 serialization::archive 10 0 0 2 1 0 1 7 a/b.png 4 ") + binary + " 1 c 0 \n");
    std::istringstream input(two.str());
    // The list starts with an entry that must be gone afterwards: reading replaces, it does not
    // append.
    std::vector<FileToImport> files{FileToImport{"stale", "x"}};
    ReadFilesToImportFromStream(files, input);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, std::filesystem::path("a/b.png"));
    EXPECT_EQ(files[0].content, binary);
    EXPECT_EQ(files[1].path, std::filesystem::path("c"));
    EXPECT_EQ(files[1].content, "");
}

TEST(PresetArchiveTest, FloatsHaveEightSignificantDigits)
{
    // The float nearest to 0.00001 prints as 9.9999997e-06, while for 0.1 the difference lies
    // beyond the eighth digit and the text stays "0.1". Trailing zeros are dropped, and very large
    // or small numbers switch to exponent form, as in 3e+08.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.5f, "0.5"},
        {1.0f, "1"},
        {0.987654321f, "0.98765433"},
        {300000000.0f, "3e+08"},
        {0.00001f, "9.9999997e-06"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-2.25f, "-2.25"},
        {0.0f, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatArchiveFloat(c.value), c.text) << c.value;
}

TEST(PresetArchiveTest, NonFiniteValuesAreWrittenAsZero)
{
    PresetData preset;
    preset.mValues["A"] = std::numeric_limits<float>::quiet_NaN();
    preset.mValues["B"] = std::numeric_limits<float>::infinity();
    preset.mValues["C"] = -std::numeric_limits<float>::infinity();
    // The write must come before the loop below, since it is what sets the three values to 0 in
    // the preset.
    const std::string text = Write(preset);
    EXPECT_NE(text.find("1 A 0 1 B 0 1 C 0 "), std::string::npos) << text;
    for (const auto& [key, value] : preset.mValues)
        EXPECT_EQ(value, 0.0f) << key;
    // Holds because the preset and its text now both carry 0; a NaN kept in memory does not
    // compare equal to the 0 in the text.
    EXPECT_FALSE(preset.IsDifferentFrom(Read(text)));
}

// Writing a preset that must stay as it is (a state shared with the save
// that built it) gives the same bytes, larger than one buffer of the writer,
// and changes nothing in the preset.
TEST(PresetArchiveTest, AConstPresetIsWrittenAsTheSameBytesAndStaysAsItIs)
{
    PresetData preset(PresetDataId("Pack", "Name", "Lead", "Ann"));
    // The overload that may change the preset drops "Tags", so this entry shows whether the const
    // one touched the metadata.
    preset.mId.mMetadata["Tags"] = "old";
    preset.mSlotIds = {PresetDataId("Slot", "One", "Keys", "Bo")};
    for (int i = 0; i < 5000; ++i)
        preset.mValues["Param " + std::to_string(i)] = static_cast<float>(i) / 5000.0f;
    preset.mValues["Broken"] = std::numeric_limits<float>::quiet_NaN();
    preset.mData["Long"] = std::string(100000, 'x');
    const PresetData original = preset;

    std::ostringstream constStream;
    // The cast picks the const overload. The preset itself is not const, so a plain call would
    // take the overload that modifies it.
    WritePresetDataToStream(constStream, static_cast<const PresetData&>(preset));
    EXPECT_TRUE(std::isnan(preset.mValues.at("Broken")));
    EXPECT_EQ(preset.mId.mMetadata, original.mId.mMetadata);
    EXPECT_EQ(preset.mSlotIds[0].mMetadata, original.mSlotIds[0].mMetadata);

    // Has to run after the checks above, because this write replaces the NaN and repacks the
    // metadata. Equal texts show that the const write applied the same changes to its output
    // alone.
    const std::string written = Write(preset);
    EXPECT_GT(written.size(), 150000u);
    EXPECT_EQ(constStream.str(), written);
}

// Builds an id whose fields mostly differ from their defaults, so a field lost on the way shows
// up. Several values are edges: the largest unsigned 64-bit time, a product id of 2147483647 next
// to a negative one, and 0 where the default is -1.
PresetDataId RichId(const std::string& inName)
{
    PresetDataId id("Pack With Spaces", inName, "Lead", "Ann");
    id.mInstrumentId = 60;
    id.mLegacyType = "Bass";
    id.mLegacyCharacteristics = {"Dark", "", "Wide"};
    id.mFactory = true;
    id.mFavorite = true;
    // A line feed, a two-byte UTF-8 letter, double blanks and a blank at the end: splitting at
    // white space would lose them, reading by length keeps them.
    id.mComment = "Line one\nline \xc3\xa9 two  with  blanks ";
    id.mSaveTime = 18446744073709551615ull;
    id.mInstrumentVersion = "1.13.4";
    id.mVariation = 2;
    id.mExtraFlag1 = 255;
    id.mExtraFlag2 = 0;
    id.mExtraFlag3 = 7;
    id.mMode = 1;
    id.mProductIds = {-3, 0, 2147483647};
    id.mProductInfo = "info";
    id.mMetadata = {{"Tags", "never written"}, {"SampleDuration", "4800"}, {"Custom Key", "custom value"}};
    id.mPlaylistPreset = 4;
    id.mHardwareVersion = 3;
    id.mIsInitPreset = 0;
    id.mOriginalPackName = "Factory";
    id.mOriginalPresetName = "Original";
    id.mOriginalFactory = true;
    id.mInstrumentPart1 = 25;
    id.mInstrumentPart2 = 1;
    id.mInstrumentPart1VariationIdx = 0;
    id.mInstrumentPart2VariationIdx = 5;
    id.mMeridoxVersionFirst = "1.0.0.1";
    id.mMeridoxVersionLast = "1.13.4.6366";
    id.mInstVersionPart1 = "1.2";
    id.mInstVersionPart2 = "";
    id.mArtist = "Someone Tribute";
    id.mSubtype = "Classic";
    // A group without values must come back as an empty group and not vanish.
    id.mCharacteristics = {{"Mood", {"Dark", "Warm"}}, {"Style", {}}};
    return id;
}

// Compares fields one by one besides using operator==, so the result does not depend on which
// fields that operator looks at, and a failure names the field.
void ExpectSameStoredFields(const PresetDataId& inRead, const PresetDataId& inWritten)
{
    EXPECT_EQ(inRead, inWritten);
    EXPECT_EQ(inRead.mLegacyType, inWritten.mLegacyType);
    EXPECT_EQ(inRead.mLegacyCharacteristics, inWritten.mLegacyCharacteristics);
    EXPECT_EQ(inRead.mVariation, inWritten.mVariation);
    EXPECT_EQ(inRead.mProductIds, inWritten.mProductIds);
    EXPECT_EQ(inRead.mProductInfo, inWritten.mProductInfo);
    EXPECT_EQ(inRead.mMetadata, inWritten.mMetadata);
    EXPECT_EQ(inRead.mPlaylistPreset, inWritten.mPlaylistPreset);
    EXPECT_EQ(inRead.mHardwareVersion, inWritten.mHardwareVersion);
    EXPECT_EQ(inRead.mIsInitPreset, inWritten.mIsInitPreset);
    EXPECT_EQ(inRead.mOriginalPackName, inWritten.mOriginalPackName);
    EXPECT_EQ(inRead.mOriginalPresetName, inWritten.mOriginalPresetName);
    EXPECT_EQ(inRead.mOriginalFactory, inWritten.mOriginalFactory);
    EXPECT_EQ(inRead.mInstrumentPart1, inWritten.mInstrumentPart1);
    EXPECT_EQ(inRead.mInstrumentPart2, inWritten.mInstrumentPart2);
    EXPECT_EQ(inRead.mInstrumentPart1VariationIdx, inWritten.mInstrumentPart1VariationIdx);
    EXPECT_EQ(inRead.mInstrumentPart2VariationIdx, inWritten.mInstrumentPart2VariationIdx);
    EXPECT_EQ(inRead.mMeridoxVersionFirst, inWritten.mMeridoxVersionFirst);
    EXPECT_EQ(inRead.mMeridoxVersionLast, inWritten.mMeridoxVersionLast);
    EXPECT_EQ(inRead.mInstVersionPart1, inWritten.mInstVersionPart1);
    EXPECT_EQ(inRead.mInstVersionPart2, inWritten.mInstVersionPart2);
}

TEST(PresetArchiveTest, EveryStoredFieldSurvivesWriteAndRead)
{
    PresetData preset(RichId("Main \"one\""));
    preset.mSlotIds = {RichId("Slot 1"), PresetDataId()};
    // Three slots with one, no and two parts: the empty middle list must keep its place, or the
    // third would move up.
    preset.mSlotPartIds = {{RichId("Part 1a")}, {}, {PresetDataId(), RichId("Part 3b")}};
    preset.mValues = {{"", 1.5f}, {"_Slot1_Volume", -0.25f}, {"Key with space", 1e-30f}};
    // The zero byte needs the explicit length 4; built from the literal alone the string would be
    // empty.
    preset.mData = {{"__Macro1_Name", "Bright"}, {"Bytes", std::string("\0\x01\n ", 4)}, {"Empty", ""}};

    const std::string first = Write(preset);
    // Writing packed the metadata into the preset itself: "Tags" is gone, the fields are in.
    EXPECT_EQ(preset.mId.mMetadata.count("Tags"), 0u);
    // Groups end with ";", the name of a group is followed by ",", and its values are joined by
    // "|". "Style" has no values, so nothing stands between its comma and the closing ";".
    EXPECT_EQ(preset.mId.mMetadata.at("Characteristics"), "Mood,Dark|Warm;Style,;");
    // The key is present although the text is empty, so an empty field is stored as well.
    EXPECT_EQ(preset.mId.mMetadata.at("InstVersionPart2"), "");
    EXPECT_EQ(preset.mId.mMetadata.at("Custom Key"), "custom value");
    EXPECT_EQ(preset.mId.mMetadata.at("SampleDuration"), "4800");
    EXPECT_EQ(first.back(), '\n');

    // The comparison is with the preset as the write left it; against the state before, the
    // dropped "Tags" entry would make the metadata differ.
    const PresetData read = Read(first);
    EXPECT_FALSE(preset.IsDifferentFrom(read));
    ExpectSameStoredFields(read.mId, preset.mId);
    ASSERT_EQ(read.mSlotIds.size(), 2u);
    ExpectSameStoredFields(read.mSlotIds[0], preset.mSlotIds[0]);
    ExpectSameStoredFields(read.mSlotIds[1], preset.mSlotIds[1]);
    ASSERT_EQ(read.mSlotPartIds.size(), 3u);
    ExpectSameStoredFields(read.mSlotPartIds[2][1], preset.mSlotPartIds[2][1]);
    EXPECT_EQ(read.mData, preset.mData);
    // Fields that are never stored keep their defaults.
    EXPECT_EQ(read.mId.mFallbackType, "Custom");

    // Write() needs a preset it may change, hence the copy. Equal bytes show that reading loses
    // nothing the writer puts out and that packing the metadata a second time alters nothing.
    PresetData again = read;
    EXPECT_EQ(Write(again), first);
}

// Serves the main id, the slot ids and the part ids alike, as they are expected to hold the same
// values apart from the name. Fields appear step by step: the extra flags from version 2, the
// variation from 4, the products from 5, type and subtype from 7. Below its first version a field
// must show its default, such as -1 for the variation.
void ExpectCommonV1Fields(const PresetDataId& inId, std::uint32_t inVersion)
{
    EXPECT_EQ(inId.mPack, "Pack");
    EXPECT_EQ(inId.mInstrumentId, 25);
    EXPECT_EQ(inId.mSoundDesigner, "Ann");
    EXPECT_EQ(inId.mLegacyType, "Bass");
    EXPECT_EQ(inId.mLegacyCharacteristics, std::vector<std::string>{"Dark"});
    EXPECT_FALSE(inId.mFactory);
    EXPECT_TRUE(inId.mFavorite);
    EXPECT_EQ(inId.mComment, "A warm lead.");
    EXPECT_EQ(inId.mSaveTime, 1700000000u);
    EXPECT_EQ(inId.mInstrumentVersion, "1.2.0");
    EXPECT_EQ(inId.mExtraFlag1, inVersion >= 2 ? 1 : 0);
    EXPECT_EQ(inId.mExtraFlag2, inVersion >= 2 ? 2 : 0);
    EXPECT_EQ(inId.mExtraFlag3, inVersion >= 2 ? 3 : 0);
    EXPECT_EQ(inId.mMode, 0);
    EXPECT_EQ(inId.mVariation, inVersion >= 4 ? 0 : -1);
    const std::vector<std::int32_t> products =
        inVersion >= 5 ? std::vector<std::int32_t>{7, 9} : std::vector<std::int32_t>();
    EXPECT_EQ(inId.mProductIds, products);
    EXPECT_EQ(inId.mProductInfo, inVersion >= 5 ? "bundle" : "");
    // Version 6 yields a sample duration, which lands in the metadata under its own key; the map
    // must hold nothing else.
    if (inVersion == 6)
    {
        EXPECT_EQ(inId.mMetadata, (std::map<std::string, std::string>{{"SampleDuration", "4800"}}));
    }
    if (inVersion >= 7)
    {
        EXPECT_EQ(inId.mType, "Lead");
        EXPECT_EQ(inId.mSubtype, "Classic");
        EXPECT_EQ(inId.mCharacteristics,
                  (std::map<std::string, std::vector<std::string>>{{"Genres", {}}, {"Styles", {"Dark", "Warm"}}}));
        EXPECT_TRUE(inId.mOriginalFactory);
        EXPECT_EQ(inId.mPlaylistPreset, inVersion == 9 ? 5 : 3);
        EXPECT_EQ(inId.mMetadata.at("Tags"), "x"); // kept when read, dropped when written
    }
    else
    {
        EXPECT_TRUE(inId.mType.empty());
        EXPECT_EQ(inId.mPlaylistPreset, 0);
    }
}

TEST(PresetArchiveTest, ReadsEveryClassVersionFromZeroToNine)
{
    for (std::uint32_t version = 0; version <= 9; ++version)
    {
        SCOPED_TRACE("version " + std::to_string(version));
        std::ifstream stream(Fixture("version" + std::to_string(version)), std::ios::binary);
        ASSERT_TRUE(stream.is_open());
        PresetData preset;
        ReadPresetDataFromStream(preset, stream);
        EXPECT_EQ(preset.mId.mName, "Lead v" + std::to_string(version));
        // Version 0 is checked on its own, as it carries other values and has no slots; the
        // continue skips the checks shared by versions 1 to 9.
        if (version == 0)
        {
            // The head values: the first byte goes to the second flag, a mode above 1 becomes 1.
            EXPECT_EQ(preset.mId.mExtraFlag1, 0);
            EXPECT_EQ(preset.mId.mExtraFlag2, 1);
            EXPECT_EQ(preset.mId.mExtraFlag3, 1);
            EXPECT_EQ(preset.mId.mMode, 1);
            EXPECT_EQ(preset.mId.mPack, "Factory");
            EXPECT_TRUE(preset.mId.mFactory);
            EXPECT_EQ(preset.mId.mSoundDesigner, "Ann");
            EXPECT_EQ(preset.mId.mLegacyType, "Bass");
            // Texts that start with a number became values.
            EXPECT_EQ(preset.mValues, (PresetData::ValueMap{{"Cutoff", 0.25f}, {"Gain", 12.0f}}));
            // "abc" does not start with a number, so it stays a text.
            EXPECT_EQ(preset.mData, (PresetData::DataMap{{"Name", "abc"}}));
            EXPECT_TRUE(preset.mSlotIds.empty());
            continue;
        }
        ExpectCommonV1Fields(preset.mId, version);
        // Fatal, because the next lines use the first slot.
        ASSERT_EQ(preset.mSlotIds.size(), 1u);
        EXPECT_EQ(preset.mSlotIds[0].mName, "Slot one");
        ExpectCommonV1Fields(preset.mSlotIds[0], version);
        // Lists of part ids are expected from version 3 on.
        if (version >= 3)
        {
            ASSERT_EQ(preset.mSlotPartIds.size(), 1u);
            ASSERT_EQ(preset.mSlotPartIds[0].size(), 1u);
            EXPECT_EQ(preset.mSlotPartIds[0][0].mName, "Part one");
            ExpectCommonV1Fields(preset.mSlotPartIds[0][0], version);
        }
        EXPECT_EQ(preset.mValues, (PresetData::ValueMap{{"Cutoff", 0.25f}, {"Volume", 0.00001f}}));
        EXPECT_EQ(preset.mData, (PresetData::DataMap{{"__Macro1_Name", "Bright\nness"}}));
    }
}

// Version 0 kept its numbers as texts: they read the same under a host's
// decimal-comma number locale.
TEST(PresetArchiveTest, VersionZeroNumberTextsReadTheSameUnderACommaLocale)
{
    // The object stays in scope for the whole test, so the read below runs while it is alive. A
    // parser that follows the C locale would stop at a decimal point here and make 0 out of
    // "0.25".
    DecimalCommaNumeric locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale can be made here";
    std::ifstream stream(Fixture("version0"), std::ios::binary);
    ASSERT_TRUE(stream.is_open());
    PresetData preset;
    ReadPresetDataFromStream(preset, stream);
    EXPECT_EQ(preset.mValues, (PresetData::ValueMap{{"Cutoff", 0.25f}, {"Gain", 12.0f}}));
    EXPECT_EQ(preset.mData, (PresetData::DataMap{{"Name", "abc"}}));
}

TEST(PresetArchiveTest, VersionSixDurationReplacesTheOneOfAPresetReadInto)
{
    // A version-6 id has no metadata map: what the target held stays, but the
    // file's sample duration is the one that counts.
    std::ifstream stream(Fixture("version6"), std::ios::binary);
    ASSERT_TRUE(stream.is_open());
    PresetData preset;
    // One key collides with the file's and one does not: 4800 replaces "1", while "Custom Key" is
    // left alone.
    preset.mId.mMetadata = {{"SampleDuration", "1"}, {"Custom Key", "kept"}};
    ReadPresetDataFromStream(preset, stream);
    EXPECT_EQ(preset.mId.mMetadata,
              (std::map<std::string, std::string>{{"Custom Key", "kept"}, {"SampleDuration", "4800"}}));
}

TEST(PresetArchiveTest, RefusesClassVersionsAboveNine)
{
    // The version of the preset and that of the id inside it are checked separately, each with its
    // own message.
    const struct
    {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"version10", "PresetData version 10 is too high. Can't read preset."},
        {"id_version10", "PresetDataId version 10 is too high. Can't read preset."},
    };
    for (const auto& c : cases)
    {
        std::ifstream stream(Fixture(c.fixture), std::ios::binary);
        PresetData preset;
        try
        {
            ReadPresetDataFromStream(preset, stream);
            // Reached when no exception came; it records a failure and lets the loop go on to the
            // next fixture.
            ADD_FAILURE() << c.fixture << " was read";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Makes an archive with a chosen text as the stored playlist number. The preset is written with 7,
// then "14 PlaylistPreset 1 7" is replaced together with the length in front of the value: "3x"
// gives "14 PlaylistPreset 2 3x". A length left at 1 would make the reader take the wrong bytes
// from there on. If the pattern were not found, replace would throw std::out_of_range.
std::string WithPlaylistMetadata(const std::string& inValue)
{
    PresetData preset;
    preset.mId.mName = "N";
    preset.mId.mPlaylistPreset = 7;
    std::string text = Write(preset);
    const std::string written = "14 PlaylistPreset 1 7";
    text.replace(text.find(written), written.size(),
                 "14 PlaylistPreset " + std::to_string(inValue.size()) + " " + inValue);
    return text;
}

TEST(PresetArchiveTest, MetadataNumbersAreDecimalTexts)
{
    // The rules are those of std::stoi: leading blanks are skipped, a sign is taken, and reading
    // stops at the first character that is no digit, so "3x" is 3.
    EXPECT_EQ(Read(WithPlaylistMetadata("3x")).mId.mPlaylistPreset, 3);
    EXPECT_EQ(Read(WithPlaylistMetadata("  -12")).mId.mPlaylistPreset, -12);
    // The inner catch checks the message and throws again, so that the outer check can confirm the
    // type.
    EXPECT_THROW(
        {
            try
            {
                Read(WithPlaylistMetadata("abc"));
            }
            catch (const std::invalid_argument& error)
            {
                EXPECT_STREQ(error.what(), "invalid stoi argument");
                throw;
            }
        },
        std::invalid_argument);
    // This text is a number, but too large for a 32-bit int, which is a different exception from
    // text without digits.
    EXPECT_THROW(Read(WithPlaylistMetadata("99999999999")), std::out_of_range);

    // A read replaces the target's characteristics, also for a key absent from the file.
    PresetData preset;
    // The archive read here holds no characteristics, so a reader that just skipped the missing
    // key would leave "Old" in place.
    preset.mId.mCharacteristics = {{"Old", {"x"}}};
    std::istringstream stream(WithPlaylistMetadata("1"));
    ReadPresetDataFromStream(preset, stream);
    EXPECT_TRUE(preset.mId.mCharacteristics.empty());

    // And when the file has groups of its own: the record's earlier groups
    // must not ride along into the next save of the preset read.
    PresetData written;
    written.mId.mName = "N";
    written.mId.mCharacteristics = {{"Mood", {"Dark"}}};
    const std::string text = Write(written);
    PresetData reused;
    // "Old" is absent from the file and "Mood" is in both. Afterwards "Mood" must hold "Dark"
    // alone, neither merged with "Warm" nor joined by "Old".
    reused.mId.mCharacteristics = {{"Old", {"x"}}, {"Mood", {"Warm"}}};
    std::istringstream again(text, std::ios::binary);
    ReadPresetDataFromStream(reused, again);
    EXPECT_EQ(reused.mId.mCharacteristics, written.mId.mCharacteristics);
}

// A source that can be read but not positioned: it sets a get area and overrides nothing, and the
// base class answers a seek with failure. A reader therefore cannot learn by seeking how much
// input is left.
class NonSeekableBuffer : public std::streambuf
{
public:
    explicit NonSeekableBuffer(std::string inText) : mText(std::move(inText))
    {
        // The get area points into mText, so the text must not change or move while the buffer is
        // in use.
        setg(mText.data(), mText.data(), mText.data() + mText.size());
    }

private:
    std::string mText;
};

TEST(PresetArchiveTest, DamagedArchivesFailWithoutHugeAllocations)
{
    // Ends just before the length of the preset's name, so a case built on it goes on with that
    // text.
    const std::string head = "22 serialization::archive 10 0 7 0 7 ";
    // The cases break at different places. 18446744073709551615 still fits into 64 bits and
    // 18446744073709551616 does not; neither length may lead to an allocation of that size.
    // 2147483648 is one above the largest signed 32-bit instrument id, and 99999999999999 stands
    // where the count of a list belongs. The last two stop after a complete text and in the middle
    // of one.
    const struct
    {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "input stream error"},
        {"21 serialization::archiv 10", "invalid signature"},
        {"22 serialization::archivE 10 0 7", "invalid signature"},
        {"99999999999999 serialization::archive 10", "invalid signature"},
        {"22 serialization::archive 11 0 7", "unsupported version"},
        {"22 serialization::archive 10 1 7", "input stream error"}, // tracked object
        {head + "18446744073709551615 x", "input stream error"},    // string longer than the file
        {head + "18446744073709551616 x", "input stream error"},    // length beyond 64 bits
        {head + "4 Name 4 Pack 25 0  7 Unknown 0 0 99999999999999 0", "input stream error"},
        {head + "4 Name 4 Pack -25x", "input stream error"},
        {head + "4 Name 4 Pack 2147483648", "input stream error"},
        {head + "4 Name 4 Pack 25 0  7 Unknown 0 0 0 0 2", "input stream error"}, // boolean 2
        {head + "4 Name 4 Pack 25 0  7 Unknown 0 0 0 0 0 0 0  -1", "input stream error"},
        {head + "4 Name", "input stream error"},
        {head + "4 Nam", "input stream error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // With a source that can seek, a reader can compare a claimed length with the bytes left;
        // without that it has to notice the end while reading. Both ways must end in the same
        // error.
        for (const bool seekable : {true, false})
        {
            std::istringstream seekableStream(c.text);
            NonSeekableBuffer buffer(c.text);
            std::istream plainStream(&buffer);
            std::istream& stream = seekable ? static_cast<std::istream&>(seekableStream) : plainStream;
            PresetData preset;
            // PresetArchiveError is the one type caught, so a failed allocation or another
            // exception would leave the test and count as a failure.
            try
            {
                ReadPresetDataFromStream(preset, stream);
                ADD_FAILURE() << "read";
            }
            catch (const PresetArchiveError& error)
            {
                EXPECT_STREQ(error.what(), c.message);
                EXPECT_FALSE(error.GetDetail().empty());
                EXPECT_TRUE(stream.fail());
            }
        }
    }

    // A value that is not a finite number.
    PresetData preset;
    preset.mValues["V"] = 1.0f;
    std::string text = Write(preset);
    // The writer turns NaN into 0, so the text has to be altered after writing to contain "nan".
    text.replace(text.find("1 V 1"), 5, "1 V nan");
    EXPECT_THROW(Read(text), PresetArchiveError);
}

TEST(PresetArchiveTest, EveryTruncationOfAnArchiveIsAnError)
{
    PresetData preset(RichId("Lead"));
    preset.mSlotIds = {RichId("Slot")};
    preset.mValues = {{"A", 0.5f}};
    // The archive ends in a text with its length, which makes the last cuts detectable: "4 tex" is
    // too short. If it ended in a number such as 12, a cut after the 1 would still read as a
    // complete number.
    preset.mData = {{"B", "text"}};
    const std::string text = Write(preset);
    // The final line feed is not needed to read the archive; everything before it is.
    for (std::size_t length = 0; length + 1 < text.size(); ++length)
    {
        // The longest piece tried lacks the line feed and one character of the last text.
        std::istringstream stream(text.substr(0, length));
        PresetData target;
        EXPECT_ANY_THROW(ReadPresetDataFromStream(target, stream)) << length;
    }
}

TEST(PresetArchiveTest, ReadingStopsAfterTheArchiveAndResetsRunTimeState)
{
    PresetData first;
    first.mId.mName = "First";
    std::vector<FileToImport> files{FileToImport{"dir/file.bin", "data"}};
    std::ostringstream out;
    // Two archives stand back to back in one stream, a preset and then a file list.
    WritePresetDataToStream(out, first);
    WriteFilesToImportToStream(out, files);

    std::istringstream in(out.str());
    PresetData preset;
    // Set beforehand, so the check below shows that the read itself clears it.
    preset.mFxDryWetRescaled = true;
    ReadPresetDataFromStream(preset, in);
    EXPECT_FALSE(preset.mFxDryWetRescaled);
    EXPECT_EQ(preset.mId.mName, "First");
    std::vector<FileToImport> read;
    // Works only if the first read took nothing beyond its own archive; had it read ahead, the
    // signature of the second would be missed.
    ReadFilesToImportFromStream(read, in);
    EXPECT_EQ(read, files);

    // The head alone: the main id, nothing after it.
    std::istringstream headStream(out.str());
    PresetData head;
    // The head read stops before the values, so this entry of the target has to survive it.
    head.mValues["Kept"] = 1.0f;
    ReadPresetDataHeadFromStream(head, headStream);
    EXPECT_EQ(head.mId.mName, "First");
    EXPECT_EQ(head.mValues.count("Kept"), 1u);
}

} // namespace
