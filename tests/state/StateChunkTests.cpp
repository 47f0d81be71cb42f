// The state chunk readers and writers over in-memory host streams: what each
// kind of input gives, where the signature helpers leave the stream, and the
// debug dumps.
#include "LogTestSupport.h"

#include "Preset/PresetArchive.h"
#include "VST3/StateChunk.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "platform/vst3/memorystream.h"
#include "platform/vst3/vst2persistence.h"
#include "tests/support/ForwardOnlyStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Vorlake::WrapperLib;
using Steinberg::IPtr;
using Steinberg::MemoryStream;
using Vorlake::JuceVorlakeLib::PresetData;

namespace
{

// Presets differ in name and one value so that a test can tell which one was read. The "Volume"
// value also shows whether a target was touched.
PresetData MakePreset(const std::string& inName, float inValue)
{
    PresetData preset;
    preset.mId.mName = inName;
    preset.mId.mPack = "Bank";
    preset.mId.mInstrumentId = 25;
    preset.mId.mInstrumentVersion = "1.2.0";
    preset.mValues["Volume"] = inValue;
    preset.mData["Text"] = "hello";
    return preset;
}

// Takes the preset by value, so whatever the writer does to it stays in the copy.
std::string Archive(PresetData inPreset)
{
    std::ostringstream text;
    Vorlake::JuceVorlakeLib::WritePresetDataToStream(text, inPreset);
    return text.str();
}

IPtr<MemoryStream> StreamOf(const std::string& inBytes)
{
    // owned takes over the reference the new object starts with, so the stream is released with
    // the pointer and needs no release call.
    return Steinberg::owned(new MemoryStream(inBytes.data(), static_cast<Steinberg::TSize>(inBytes.size())));
}

// Builds the bytes a VST 2 host state would have: a program or a bank, with or without the wrapper
// header in front.
std::string Vst2State(const std::string& inChunk, bool inWrapper, bool inBank)
{
    VST3::Vst2xState state;
    state.fxUniqueID = 0x4B595635;
    state.chunk.assign(inChunk.begin(), inChunk.end());
    // A state carries either an opaque chunk or plain parameter values. An empty chunk therefore
    // selects the second kind, which holds no archive to find.
    if (inChunk.empty())
        state.programs.push_back({"Init", {0.25f, 0.5f}, {}});
    auto stream = Steinberg::owned(new MemoryStream);
    EXPECT_TRUE(VST3::writeVst2State(state, *stream, inWrapper, inBank));
    // The length is given explicitly because binary data may contain zero bytes, at which a plain
    // string conversion would stop.
    return std::string(stream->getData(), static_cast<std::size_t>(stream->getSize()));
}

// A stream that accepts only part of what is written.
class ShortWriteStream : public MemoryStream
{
public:
    // Asked for 100 bytes, it stores 50 and reports 50. The loss shows in the reported count,
    // which the writer has to compare with what it asked for.
    Steinberg::tresult PLUGIN_API write(void* inBuffer, Steinberg::int32 inBytes, Steinberg::int32* outWritten) override
    {
        return MemoryStream::write(inBuffer, inBytes / 2, outWritten);
    }
};

// A stream that tells its whole size but gives only its first half.
class ShortReadStream : public MemoryStream
{
public:
    using MemoryStream::MemoryStream;
    Steinberg::tresult PLUGIN_API read(void* outBuffer, Steinberg::int32 inBytes, Steinberg::int32* outRead) override
    {
        Steinberg::int64 position = 0;
        tell(&position);
        const Steinberg::int64 half = getSize() / 2;
        // With a size of 400 the limit is 200: a read of 300 at position 0 gets 200, and a read at
        // 200 gets none. Past the limit the difference is negative and is raised to 0. The result
        // is at most inBytes, so the cast loses nothing.
        const auto allowed = static_cast<Steinberg::int32>(std::clamp<Steinberg::int64>(half - position, 0, inBytes));
        return MemoryStream::read(outBuffer, allowed, outRead);
    }
};

} // namespace

// A state that comes in shorter than its stream told says so.
TEST(StateChunk, AStreamEndingBeforeItsToldSizeIsSaid)
{
    const std::string whole = Archive(MakePreset("Short", 0.25f));
    auto stream = Steinberg::owned(new ShortReadStream(whole.data(), static_cast<Steinberg::TSize>(whole.size())));
    // Opened outside the block below, so that the text can still be read once the logger of the
    // block is gone.
    kyvtest::CoutCapture log;
    {
        kyvtest::FreshLogger fresh;
        CLog* logger = CLog::GetInstance();
        logger->SetLogInRelease(true, false);
        // The expected message must come through with the category at error level, so it can't be
        // a mere warning.
        logger->SetCategoryLevel("preset", kLogError);
        PresetData target;
        ReadStateChunk(stream, target);
    }
    EXPECT_NE(log.Text().find("error while reading in IBstream"), std::string::npos) << log.Text();
}

TEST(StateChunk, WrittenStateBeginsWithTheArchiveHeaderAndReadsBack)
{
    PresetData preset = MakePreset("Lead", 0.25f);
    auto stream = Steinberg::owned(new MemoryStream);
    ASSERT_TRUE(WriteStateToStream(stream, preset));
    const std::string bytes(stream->getData(), static_cast<std::size_t>(stream->getSize()));
    // Searching backwards from position 0 can match at the start alone, which makes this a test of
    // the prefix.
    EXPECT_EQ(bytes.rfind("22 serialization::archive 10 0 7 0 7 ", 0), 0u) << bytes.substr(0, 60);

    // Writing left the position at the end, and reading starts from the position.
    stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    PresetData read;
    ASSERT_EQ(ReadStateChunk(stream, read), Steinberg::kResultOk);
    EXPECT_EQ(read.mId.mName, "Lead");
    EXPECT_FLOAT_EQ(read.mValues.at("Volume"), 0.25f);
    EXPECT_EQ(read.mData.at("Text"), "hello");
    // Marked as read from a state, with its version kept aside.
    EXPECT_TRUE(read.mId.mRuntimeFlag);
    EXPECT_EQ(read.mId.mRuntimeText, read.mId.mInstrumentVersion);
    EXPECT_FALSE(read.mId.mSlotFlagA);
    EXPECT_FALSE(read.mId.mSlotFlagB);
}

TEST(StateChunk, AShortWriteIsReportedAsAFailure)
{
    PresetData preset = MakePreset("Lead", 0.25f);
    auto stream = Steinberg::owned(new ShortWriteStream);
    // Half of the archive being stored must not pass for success, or a host would keep a state
    // that can't be read back in full.
    EXPECT_FALSE(WriteStateToStream(stream, preset));
    EXPECT_FALSE(WriteStateToStream(nullptr, preset));
}

// Each kind of input and what the reader makes of it. A refused input leaves
// the target exactly as it was.
TEST(StateChunk, InputsAndTheirResults)
{
    const std::string first = Archive(MakePreset("First", 0.1f));
    const std::string second = Archive(MakePreset("Second", 0.9f));
    struct Case
    {
        const char* mLabel;
        std::string mBytes;
        Steinberg::tresult mResult;
        const char* mName; // name read, or the untouched target's "Before"
    };
    // When several signatures are present, reading starts at the last one, so two archives in a
    // row give "Second". An empty stream is an invalid argument, like a null one; input that has
    // bytes but no readable preset gives kResultFalse. A VST 2 envelope is opened to reach the
    // archive in its chunk.
    const Case cases[] = {
        {"plain archive", first, Steinberg::kResultOk, "First"},
        {"garbage before the signature", "\x01\x02junk bytes\n" + first, Steinberg::kResultOk, "First"},
        {"signature twice, the first copy cut short", first.substr(0, first.size() / 2) + second, Steinberg::kResultOk,
         "Second"},
        {"garbage, then two archives", "xx" + first + second, Steinberg::kResultOk, "Second"},
        {"empty", "", Steinberg::kInvalidArgument, "Before"},
        {"VST 2 wrapper program with archive chunk", Vst2State(first, true, false), Steinberg::kResultOk, "First"},
        {"VST 2 bank with archive chunk", Vst2State(first, false, true), Steinberg::kResultOk, "First"},
        {"VST 2 wrapper bank with archive chunk", Vst2State(second, true, true), Steinberg::kResultOk, "Second"},
        {"VST 2 program of values only", Vst2State("", true, false), Steinberg::kResultFalse, "Before"},
        {"VST 2 wrapper header alone", Vst2State(first, true, false).substr(0, 16), Steinberg::kResultFalse, "Before"},
        {"VST 2 chunk cut short", Vst2State(first, true, false).substr(0, 120), Steinberg::kResultFalse, "Before"},
        {"archive cut after its values", first.substr(0, first.size() - 20), Steinberg::kResultOk, "First"},
        {"archive cut inside its identity", first.substr(0, first.size() / 2), Steinberg::kResultFalse, "Before"},
        {"no signature at all", "just some text that is not a state at all", Steinberg::kResultFalse, "Before"},
        {"signature only", "22 serialization::archive 10 ", Steinberg::kResultFalse, "Before"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // A new target for each case, so that nothing read by one case can hide a change made by
        // the next.
        PresetData target = MakePreset("Before", 0.5f);
        auto stream = StreamOf(c.mBytes);
        EXPECT_EQ(ReadStateChunk(stream, target), c.mResult);
        EXPECT_EQ(target.mId.mName, c.mName);
        // A refused input must leave more than the name alone: a value and the runtime flag are
        // checked as well.
        if (c.mResult != Steinberg::kResultOk)
        {
            EXPECT_FLOAT_EQ(target.mValues.at("Volume"), 0.5f);
            EXPECT_FALSE(target.mId.mRuntimeFlag);
        }
    }
    PresetData untouched = MakePreset("Before", 0.5f);
    EXPECT_EQ(ReadStateChunk(nullptr, untouched), Steinberg::kInvalidArgument);
}

// An archive that breaks off part-way keeps the values read before the break
// (and says what was lost); a number cut in two is not taken for a value.
TEST(StateChunk, ACutArchiveRestoresTheValuesBeforeTheBreak)
{
    PresetData preset = MakePreset("Cut", 0.0f);
    // Removes "Volume", so that finding this key after a read would mean that values of the target
    // had been mixed in.
    preset.mValues.clear();
    const char* keys[] = {"ParA", "ParB", "ParC", "ParD", "ParE"};
    // Gives 0.4375, 0.5, 0.5625, 0.625 and 0.6875. All are exact in binary and all differ, so a
    // value restored under the wrong key would show.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        preset.mValues[keys[i]] = 0.4375f + 0.0625f * static_cast<float>(i);
    const std::string whole = Archive(preset);
    // Where each value's number begins and ends in the text.
    auto numberOf = [&](const std::string& inKey) {
        // A key is stored with its length in front, so "ParC" is found as " 4 ParC ". The spaces
        // keep the search from matching inside other text.
        const std::size_t key = whole.find(" " + std::to_string(inKey.size()) + " " + inKey + " ");
        EXPECT_NE(key, std::string::npos) << inKey;
        // Skips the key and four more characters: three spaces and the length, which must have one
        // digit. For "ParC" the number begins 8 characters after the match.
        const std::size_t begin = key + inKey.size() + 4;
        return std::pair{begin, whole.find(' ', begin)};
    };
    const auto [cBegin, cEnd] = numberOf("ParC");
    // The second case cuts 3 characters into this number. A shorter number would turn it into a
    // different case.
    ASSERT_GT(cEnd, cBegin + 3) << whole;
    struct Case
    {
        const char* mLabel;
        std::size_t mCut;
        std::vector<std::string> mValues; // the keys restored
        const char* mLast;                // the last one, as the log names it
    };
    // The separator decides. Cut at cEnd + 1, "ParC" is complete; cut at cEnd, the digits are all
    // there but could have gone on, so the value is dropped. A number cut in the middle could
    // still parse, but to a wrong value.
    const Case cases[] = {
        {"after a value and its separator", cEnd + 1, {"ParA", "ParB", "ParC"}, "'ParC'"},
        {"in the middle of a number", cBegin + 3, {"ParA", "ParB"}, "'ParB'"},
        {"right after a number", cEnd, {"ParA", "ParB"}, "'ParB'"},
        {"in the data entries", whole.find("hello") + 2, {"ParA", "ParB", "ParC", "ParD", "ParE"}, "'ParE'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        PresetData target = MakePreset("Before", 0.5f);
        auto stream = StreamOf(whole.substr(0, c.mCut));
        kyvtest::CoutCapture log;
        Steinberg::tresult result = Steinberg::kResultFalse;
        {
            kyvtest::FreshLogger fresh;
            CLog* logger = CLog::GetInstance();
            logger->SetLogInRelease(true, false);
            // The message about a partial restore must come through at warning level, since the
            // result code alone does not tell it from a full read.
            logger->SetCategoryLevel("state", kLogWarning);
            result = ReadStateChunk(stream, target);
        }
        // A partial restore still counts as success, unlike a cut inside the identity.
        ASSERT_EQ(result, Steinberg::kResultOk);
        EXPECT_EQ(target.mId.mName, "Cut");
        EXPECT_EQ(target.mId.mInstrumentId, 25);
        EXPECT_TRUE(target.mId.mRuntimeFlag);
        std::vector<std::string> restored;
        for (const auto& [key, value] : target.mValues)
        {
            restored.push_back(key);
            EXPECT_FLOAT_EQ(value, preset.mValues.at(key)) << key;
        }
        // Compared as a list, so keys are expected in the order of the container as well as in the
        // right number.
        EXPECT_EQ(restored, c.mValues);
        EXPECT_EQ(target.mValues.count("Volume"), 0u) << "the target's own values stay out of it";
        // Holds for the cut inside "hello" too: a half-read data entry is dropped, and the
        // target's own "Text" does not survive either.
        EXPECT_TRUE(target.mData.empty());
        const std::string text = log.Text();
        EXPECT_NE(text.find("State 'Cut' restored in part"), std::string::npos) << text;
        EXPECT_NE(text.find("the last " + std::string(c.mLast)), std::string::npos) << text;
    }
}

TEST(StateChunk, ReadingStartsAtTheStreamPosition)
{
    const std::string bytes = "HOSTHEADER" + Archive(MakePreset("Lead", 0.3f));
    auto stream = StreamOf(bytes);
    // Skips the 10 characters of "HOSTHEADER", as a host does that has read its own header first.
    stream->seek(10, Steinberg::IBStream::kIBSeekSet, nullptr);
    EXPECT_TRUE(StreamStartsWithArchiveSignature(stream));
    Steinberg::int64 position = 0;
    stream->tell(&position);
    // The check only looks: it must put the position back, or the read below would start too late.
    EXPECT_EQ(position, 10);

    PresetData read;
    EXPECT_EQ(ReadStateChunk(stream, read), Steinberg::kResultOk);
    EXPECT_EQ(read.mId.mName, "Lead");
}

// Reading in place and reading through copies are two ways to the same result, so both get the
// same archive and must agree on the preset and on the errors.
TEST(StateChunk, AMemoryStreamReadsInPlaceAsAnyStreamReads)
{
    PresetData preset = MakePreset("Pad", 0.25f);
    // Many values and one long text make the archive large enough to need more than one read when
    // it is copied.
    for (int i = 0; i < 300; ++i)
        preset.mValues["Value " + std::to_string(i)] = static_cast<float>(i) / 300.f;
    preset.mData["Long"] = std::string(70000, 'x'); // past one read of the copying path
    const std::string archive = Archive(preset);
    const std::string bytes = "HEAD" + archive;

    auto memory = StreamOf(bytes);
    memory->seek(4, Steinberg::IBStream::kIBSeekSet, nullptr);
    PresetData inPlace;
    ReadStateFromStream(memory, inPlace);
    Steinberg::int64 position = 0;
    memory->tell(&position);
    // Reading in place moves no bytes through the stream, so the position has to be set on
    // purpose. A host that reads on after the state relies on it.
    EXPECT_EQ(position, static_cast<Steinberg::int64>(bytes.size())) << "the position ends after the bytes read";

    // A host stream read through copies, where our memory stream is read in place.
    auto forward = Steinberg::owned(new testsupport::ForwardOnlyStream(archive));
    PresetData copied;
    ReadStateFromStream(forward, copied);
    // Writing the preset again and comparing the text covers everything the archive holds, without
    // a check for each field.
    EXPECT_EQ(Archive(inPlace), archive);
    EXPECT_EQ(Archive(copied), archive);

    // Cut short, or positioned past its end: refused the same way by both.
    for (const std::string& cut : {archive.substr(0, archive.size() / 2), std::string()})
    {
        auto shortMemory = StreamOf(cut);
        auto shortForward = Steinberg::owned(new testsupport::ForwardOnlyStream(cut));
        // Stays empty if nothing is thrown. The check for emptiness below is needed because two
        // reads that both wrongly succeeded would otherwise compare as equal.
        std::string memoryError;
        std::string forwardError;
        try
        {
            // ReadStateFromStream reports a failure by throwing, where ReadStateChunk returns a
            // result code.
            PresetData ignored;
            ReadStateFromStream(shortMemory, ignored);
        }
        catch (const std::exception& error)
        {
            memoryError = error.what();
        }
        try
        {
            PresetData ignored;
            ReadStateFromStream(shortForward, ignored);
        }
        catch (const std::exception& error)
        {
            forwardError = error.what();
        }
        EXPECT_FALSE(memoryError.empty());
        EXPECT_EQ(memoryError, forwardError);
    }
    auto past = StreamOf(archive);
    // From here the bytes left come to -10. That must end in an exception and not be taken for a
    // length.
    past->seek(static_cast<Steinberg::int64>(archive.size()) + 10, Steinberg::IBStream::kIBSeekSet, nullptr);
    PresetData ignored;
    EXPECT_ANY_THROW(ReadStateFromStream(past, ignored));
}

TEST(StateChunk, SignatureHelpers)
{
    const std::string signature(kStateArchiveSignature);
    struct Case
    {
        const char* mLabel;
        std::string mBytes;
        bool mStarts;
        Steinberg::int64 mOffset;
    };
    // Offsets count from where the helper starts, and a signature with nothing after it is not
    // counted. With two, the last begins at 2 + size + 1, hence 3 + size. With three, the last one
    // ends the data, so the second is the answer, at size + 1.
    const Case cases[] = {
        {"none", "abcdef", false, 0},
        {"exactly the signature (nothing after it)", signature, false, 0},
        {"at the start", signature + " 10", true, 0},
        {"once, after garbage", "abc" + signature + " 10", false, 3},
        {"twice", "ab" + signature + "x" + signature + " 10", false,
         3 + static_cast<Steinberg::int64>(signature.size())},
        {"three times", signature + "a" + signature + "b" + signature, true,
         1 + static_cast<Steinberg::int64>(signature.size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLabel);
        // The helpers work from the stream's position: put two bytes in front.
        auto stream = StreamOf("##" + c.mBytes);
        stream->seek(2, Steinberg::IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(StreamStartsWithArchiveSignature(stream), c.mStarts);
        // 0 means either found right here or not found at all; StreamStartsWithArchiveSignature
        // tells the two apart.
        EXPECT_EQ(SeekToArchiveSignature(stream), c.mOffset);
        Steinberg::int64 position = 0;
        stream->tell(&position);
        // The stream is left on the signature found, or back where it was when there is none. The
        // 2 stands for the bytes put in front.
        EXPECT_EQ(position, 2 + c.mOffset);
    }
}

TEST(StateChunk, DumpsOnlyAtDebugLevel)
{
    const std::filesystem::path folder = std::filesystem::path(KYV_OUTPUT_DIR) / "state_dumps";
    // Dumps of an earlier run would make the checks for missing files fail, and could let those
    // for existing files pass wrongly.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The dump functions get bare file names and write them into this folder.
    Vorlake::Resources::GetInstance()->SetResourcesFolder(folder.string());

    std::string bytes(1000, 'x');
    // Repeats the alphabet so that most wrong offsets show: a dump from position 200 must begin
    // with 's', since 200 % 26 is 18.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    auto stream = StreamOf(bytes);
    stream->seek(200, Steinberg::IBStream::kIBSeekSet, nullptr);

    {
        kyvtest::CoutCapture quiet;
        kyvtest::FreshLogger fresh;
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        // Info is one of the levels at which the dumps are off; the names used in this block must
        // not appear on disk.
        log->SetCategoryLevel("state", kLogInfo);
        WriteStateStreamDump(stream, "above.bin");
        WriteStateArchiveDump(MakePreset("Lead", 0.2f), "above_archive.bin");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "above.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder / "above_archive.bin"));

    {
        kyvtest::CoutCapture quiet;
        kyvtest::FreshLogger fresh;
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        // The same calls as above with the level lowered, so the level alone accounts for the
        // files that now appear.
        log->SetCategoryLevel("state", kLogDebug);
        WriteStateStreamDump(stream, "stream.bin");
        WriteStateArchiveDump(MakePreset("Lead", 0.2f), "archive.bin");
        // An empty stream leaves its dump file, empty, beside the error line.
        WriteStateStreamDump(StreamOf(""), "empty.bin");
    }
    // An ASSERT, because file_size throws when the file is missing.
    ASSERT_TRUE(std::filesystem::exists(folder / "empty.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder / "empty.bin"), 0u);
    std::ifstream dump(folder / "stream.bin", std::ios::binary);
    const std::string dumped((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // The dump holds the 800 bytes from the position onwards, not the whole stream.
    EXPECT_EQ(dumped, bytes.substr(200));
    Steinberg::int64 position = 0;
    stream->tell(&position);
    // A dump must not disturb the read or write it documents, so the position is put back.
    EXPECT_EQ(position, 200);

    PresetData read;
    std::ifstream archive(folder / "archive.bin", std::ios::binary);
    // The archive dump is read with the plain preset reader, which shows that it is a complete
    // archive without anything in front.
    Vorlake::JuceVorlakeLib::ReadPresetDataFromStream(read, archive);
    EXPECT_EQ(read.mId.mName, "Lead");
}
