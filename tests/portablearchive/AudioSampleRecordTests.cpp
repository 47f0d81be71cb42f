// The audio-sample record in its archive: the exact bytes, round trips, the
// refusals and their log lines, and records of the earlier "KYVSMP" form.
#include "HexBytes.h"

#include "Samples/AudioSampleArchive.h"
#include "Samples/ISamplesManager.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "portablearchive/portable_binary_archive.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using archivetest::FromHex;
using archivetest::Header;
using archivetest::ToHex;
using Vorlake::JuceVorlakeLib::AudioSampleReadResult;
using Vorlake::JuceVorlakeLib::ISamplesManager;
using Vorlake::JuceVorlakeLib::ReadAudioSampleArchive;
using Vorlake::JuceVorlakeLib::WriteAudioSampleArchive;
using Sample = ISamplesManager::AudioSample;

namespace
{
class LogLines : public CLog::Output
{
public:
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("parameters", kLogDebug);
        log->SetOutputListener(this);
    }
    ~LogLines() override
    {
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void SetCategory(const std::string& inCategory) { CLog::GetInstance()->SetCategoryLevel(inCategory, kLogDebug); }
    void Write(const std::string& inLine) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(inLine);
    }
    std::string All()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string all;
        for (const auto& line : mLines)
            all += line;
        mLines.clear();
        return all;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

Sample Kick()
{
    Sample sample("kick.wav", 0);
    sample.mFolderIndex = -1;
    return sample;
}

// The record's bytes after the class preamble: the path field, then the three values.
std::string RecordBody(const std::string& inPath, const char* inValues)
{
    std::string path = inPath;
    path.resize(256, '\0');
    return path + FromHex(inValues);
}

void ExpectSame(const Sample& inA, const Sample& inB, const char* inWhat)
{
    EXPECT_EQ(std::memcmp(inA.mPath.mText, inB.mPath.mText, sizeof(inA.mPath.mText)), 0) << inWhat;
    EXPECT_EQ(inA.mPath.mLength, inB.mPath.mLength) << inWhat;
    EXPECT_EQ(inA.mKind, inB.mKind) << inWhat;
    EXPECT_EQ(inA.mFolderIndex, inB.mFolderIndex) << inWhat;
}

// A record of the form earlier builds wrote.
std::string Legacy(const std::string& inPath, std::int32_t inFirst, std::int32_t inSecond)
{
    std::string bytes = "KYVSMP";
    const auto append = [&](std::uint64_t inValue, int inSize) {
        for (int i = 0; i < inSize; ++i)
            bytes.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    };
    append(1, 2);
    append(inPath.size(), 8);
    bytes += inPath;
    append(static_cast<std::uint32_t>(inFirst), 4);
    append(static_cast<std::uint32_t>(inSecond), 4);
    return bytes;
}
} // namespace

TEST(AudioSampleRecord, ExactBytesOfTheRecordForms)
{
    struct Case
    {
        const char* mName;
        Sample mSample;
        unsigned int mFlags;
        std::string mExpected;
    };
    const std::string preamble = FromHex("00 00");
    const Case cases[] = {
        {"kick.wav", Kick(), 0, Header("00") + preamble + RecordBody("kick.wav", "01 08 00 FF 01")},
        {"empty record", Sample(), 0, Header("00") + preamble + RecordBody("", "00 FF 01 FF 01")},
        {"big-endian flag", Kick(), endian_big, Header("40") + preamble + RecordBody("kick.wav", "01 08 00 FF 01")},
        {"no header", Kick(), no_header, FromHex("00") + preamble + RecordBody("kick.wav", "01 08 00 FF 01")},
    };
    for (const Case& c : cases)
    {
        const std::string bytes = WriteAudioSampleArchive(c.mSample, c.mFlags);
        EXPECT_EQ(ToHex(bytes), ToHex(c.mExpected)) << c.mName;
        const AudioSampleReadResult back = ReadAudioSampleArchive(bytes, c.mFlags & no_header);
        EXPECT_EQ(back.mFailure, AudioSampleReadResult::Failure::kNone) << c.mName << ": " << back.mMessage;
        ExpectSame(back.mSample, c.mSample, c.mName);
    }
    EXPECT_EQ(ISamplesManager::SerializeAudioSample(Kick()).size(), 290u);
    EXPECT_EQ(WriteAudioSampleArchive(Kick(), no_header).size(), 264u);
    // The class preamble (tracking 00, class version 00) right after the header:
    // pinned against changes of the serialization library.
    EXPECT_EQ(ToHex(ISamplesManager::SerializeAudioSample(Kick()).substr(24, 5)), "01 0A 00 00 00");
    // A 13-character path of kind 0 in folder 1.
    Sample inFolder("Pads/Warm.wav", 0);
    inFolder.mFolderIndex = 1;
    EXPECT_EQ(ToHex(ISamplesManager::SerializeAudioSample(inFolder).substr(285)), "01 0D 00 01 01");
    ExpectSame(ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(inFolder)), inFolder,
               "13 characters");
    // Multi-byte values follow the byte order; 48000 shows it.
    Sample wide("a", 48000);
    EXPECT_EQ(ToHex(WriteAudioSampleArchive(wide, endian_big).substr(285)), "01 01 02 BB 80 FF 01");
    ExpectSame(ReadAudioSampleArchive(WriteAudioSampleArchive(wide, endian_big)).mSample, wide, "48000");
}

TEST(AudioSampleRecord, FaultyRecordsAreLoggedAndKeepWhatWasRead)
{
    LogLines log;
    const std::string kick = ISamplesManager::SerializeAudioSample(Kick());
    std::string tooLong = kick;
    tooLong.replace(285, 2, FromHex("02 2C 01")); // path length 300
    const std::string noZero =
        Header() + FromHex("00 00") + std::string(256, 'p') + FromHex("06 00 00 00 00 00 01 00 FF 01"); // 2^40
    std::string version11 = kick;
    version11[25] = 11;
    std::string wideValue = kick;
    wideValue.replace(287, 1, FromHex("05 01 02 03 04 05"));
    const std::string cutInPath = Header() + FromHex("00 00") + std::string(100, 'q');
    struct Case
    {
        const char* mName;
        std::string mBytes;
        const char* mLog;
        std::int64_t mLength;
        std::size_t mText;
    };
    const Case cases[] = {
        {"length 300", tooLong, "[AudioSample]: the stored path length 300 does not fit the path; read as 8", 8, 8},
        {"length 2^40, no zero", noZero,
         "[AudioSample]: the stored path length 1099511627776 does not fit the path; read as 255", 255, 255},
        {"version 11", version11,
         "[AudioSample]: Unable to deserialize audio sample data, boost exception: unsupported version", 0, 0},
        {"value of 5 bytes", wideValue,
         "[AudioSample]: Unable to deserialize audio sample data, boost exception: integer cannot be represented", 8,
         8},
        {"cut inside the path", cutInPath,
         "[AudioSample]: Unable to deserialize audio sample data, boost exception: input stream error", 0, 100},
    };
    for (const Case& c : cases)
    {
        const Sample sample = ISamplesManager::DeserializeAudioSample(c.mBytes);
        EXPECT_NE(log.All().find(c.mLog), std::string::npos) << c.mName;
        EXPECT_EQ(sample.mPath.mLength, c.mLength) << c.mName;
        // The text always ends inside the path, and the length never passes it.
        EXPECT_EQ(std::strlen(sample.mPath.mText), c.mText) << c.mName;
        EXPECT_EQ(sample.mFolderIndex, -1) << c.mName;
    }
    // The empty record on an unusable header.
    ExpectSame(ISamplesManager::DeserializeAudioSample(version11), Sample(), "version 11");
    // Empty bytes and bytes beginning with 0 are the empty record, silently.
    log.All();
    for (const std::string& bytes : {std::string(), FromHex("00 16 01")})
        ExpectSame(ISamplesManager::DeserializeAudioSample(bytes), Sample(), "empty");
    EXPECT_EQ(log.All(), "");
}

TEST(AudioSampleRecord, EarlierFormStillReads)
{
    LogLines log;
    const Sample back = ISamplesManager::DeserializeAudioSample(Legacy("Pads/Warm.wav", 3, 7));
    EXPECT_EQ(std::string(back.mPath.mText), "Pads/Warm.wav");
    EXPECT_EQ(back.mPath.mLength, 13);
    EXPECT_EQ(back.mKind, 3);
    EXPECT_EQ(back.mFolderIndex, 7);
    // A cut one is refused, logged.
    const Sample cut = ISamplesManager::DeserializeAudioSample(Legacy("Pads/Warm.wav", 3, 7).substr(0, 20));
    EXPECT_EQ(cut.mPath.mLength, 0);
    EXPECT_NE(log.All().find("[AudioSample]: Unable to deserialize audio sample data with error : "),
              std::string::npos);
    // What is written again is the archive.
    EXPECT_EQ(ISamplesManager::SerializeAudioSample(back).substr(2, 22), "serialization::archive");
}

TEST(AudioSampleRecord, PathsAreCutAt255AndAtTheirFirstZero)
{
    const Sample longPath(std::string(300, 'a'), 0);
    EXPECT_EQ(longPath.mPath.mLength, 255);
    EXPECT_EQ(longPath.mPath.mText[255], '\0');
    ExpectSame(ISamplesManager::DeserializeAudioSample(ISamplesManager::SerializeAudioSample(longPath)), longPath,
               "255");
    const Sample withZero(std::string("ab\0cd", 5), 0);
    EXPECT_EQ(withZero.mPath.mLength, 2);
}

TEST(SamplesFolder, ProgramDataCandidateAndItsLogLines)
{
    namespace fs = std::filesystem;
    const char* base = std::getenv("KYV_TEST_TMP");
    fs::path programData =
        fs::path(base != nullptr ? base : "/tmp") / ("kyv_samples_folder_" + std::to_string(::getpid()));
    fs::remove_all(programData);
    fs::create_directories(programData / "Vorlake" / "Samples" / "Istrel");
    std::ofstream(programData / "Vorlake" / "Samples" / "Istrel" / "kick.wav") << "x";
    ::setenv("KYV_PROGRAMDATA_DIR", programData.c_str(), 1);
    Vorlake::Resources::DestroyInstance();
    {
        LogLines log;
        log.SetCategory("description");
        const fs::path found = ISamplesManager::LocateSamplesFolder("Istrel");
        EXPECT_EQ(found, programData / "Vorlake" / "Samples" / "Istrel");
        EXPECT_NE(log.All().find("[CONF] Samples located on \"" + found.generic_string() + "\""), std::string::npos);
        // Neither candidate: the program-data one all the same, and the line says so.
        const fs::path missing = ISamplesManager::LocateSamplesFolder("Nowhere");
        EXPECT_EQ(missing, programData / "Vorlake" / "Samples" / "Nowhere");
        EXPECT_FALSE(fs::exists(missing));
        EXPECT_NE(log.All().find("[CONF] No samples folder defined."), std::string::npos);
    }
    ::unsetenv("KYV_PROGRAMDATA_DIR");
    Vorlake::Resources::DestroyInstance();
    fs::remove_all(programData);
}
