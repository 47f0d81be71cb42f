// Shared pieces of the description reader tests: descriptions written to
// their own files (a file is read once per process), fresh instrument ids, a
// processor that the fixtures name, and the log of a reading.
#pragma once

#include "ParamsTestSupport.h"

#include "VorlakeProcessor/ContentLoader.h"
#include "basictools/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace descriptiontest
{

using namespace Vorlake::WrapperLib;

// The processor instance that fixture descriptions name; registered once.
inline const char* kTestProcessor = "DescriptionTestProc";

inline void EnsureTestProcessor()
{
    static const bool registered = [] {
        return ProcessorDescriptors::GetInstance()->Add("engine\\test.dll", kTestProcessor, false);
    }();
    (void)registered;
}

inline std::uint32_t NextInstrumentId()
{
    static std::atomic<std::uint32_t> next{5000};
    return next++;
}

inline std::filesystem::path TestFolder()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder =
        std::filesystem::path(base != nullptr ? base : std::filesystem::temp_directory_path().string()) /
        "description_tests";
    std::filesystem::create_directories(folder);
    return folder;
}

// A file path no other test uses.
inline std::filesystem::path UniquePath(const std::string& inStem)
{
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = inStem;
    if (info != nullptr)
        name += std::string("_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name)
        if (c == '/' || c == ' ')
            c = '_';
    return TestFolder() / (name + "_" + std::to_string(counter++) + ".xml");
}

inline void WriteFile(const std::filesystem::path& inPath, const std::string& inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

// A description whose vst node holds inVst and internal node inInternal, naming the test processor.
inline std::string Description(const std::string& inVst, const std::string& inInternal = "",
                               const std::string& inRootExtra = "", const std::string& inRootAttributes = "")
{
    return std::string("<rootnode version=\"1.0.0\"") + inRootAttributes + ">\n<processor instance=\"" +
           kTestProcessor + "\" libname=\"test\" libpath=\".\" libpath64=\".\"/>\n" + inRootExtra + "\n<vst>" + inVst +
           "</vst>\n<internal>" + inInternal + "</internal>\n</rootnode>\n";
}

// One reading of a description text with a fresh instrument id.
class Reading
{
public:
    explicit Reading(const std::string& inXml, bool inReadProcessors = false,
                     std::vector<std::string> inControllers = {})
        : mInstrumentId(NextInstrumentId()), mPath(UniquePath("desc"))
    {
        EnsureTestProcessor();
        WriteFile(mPath, inXml);
        Run(inReadProcessors, std::move(inControllers));
    }
    // Reads an existing file.
    Reading(const std::filesystem::path& inPath, bool inReadProcessors)
        : mInstrumentId(NextInstrumentId()), mPath(inPath)
    {
        EnsureTestProcessor();
        Run(inReadProcessors, {});
    }

    int Result() const { return mResult; }
    bool Ok() const { return mResult == 1; }
    const std::string& Log() const { return mLog; }
    bool Logged(const std::string& inText) const { return mLog.find(inText) != std::string::npos; }
    InstrumentParamDesc& Set() const { return InstrumentParamDescArray::GetInstance()->Get(mInstrumentId); }
    std::uint32_t InstrumentId() const { return mInstrumentId; }
    const std::filesystem::path& Path() const { return mPath; }

    // A declared descriptor by name (fails the test when absent).
    const ParamDescriptor& Param(const std::string& inName) const
    {
        const auto [id, found] = Set().FindDescriptorByName(inName);
        EXPECT_TRUE(found) << inName << "\n" << mLog;
        return Set().GetDescriptor(found ? id : 0x7fffffffu);
    }
    bool Has(const std::string& inName) const { return Set().FindDescriptorByName(inName).second; }
    // Names of the first n vst descriptors.
    std::vector<std::string> VstNames(std::size_t inCount) const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < inCount && i < Set().mVstParamDescriptors.size(); ++i)
            names.push_back(Set().mVstParamDescriptors[i].mName);
        return names;
    }

private:
    void Run(bool inReadProcessors, std::vector<std::string> inControllers)
    {
        paramstest::LogLines log;
        CLog::GetInstance()->SetCategoryLevel("description", kLogNotice);
        ContentLoader loader(mInstrumentId, inReadProcessors, std::move(inControllers));
        mResult = loader.Run(mPath.string(), "TestHost");
        mLog = log.All();
    }

    std::uint32_t mInstrumentId;
    std::filesystem::path mPath;
    int mResult = 0;
    std::string mLog;
};

// Every case (a pair of a piece of description and the message its reading must
// log) fails to read: inMake turns the piece into the whole description.
template <class Cases, class MakeXml>
void ExpectReadingsFail(const Cases& inCases, MakeXml inMake, bool inReadProcessors = false)
{
    for (const auto& [piece, message] : inCases)
    {
        Reading reading{inMake(piece), inReadProcessors};
        EXPECT_EQ(reading.Result(), 2) << piece;
        EXPECT_TRUE(reading.Logged(message)) << piece << "\n" << reading.Log();
    }
}

// Number of vst descriptors a description without helpers adds itself.
constexpr std::size_t kAddedVst = 94;
constexpr std::size_t kAddedInternal = 63;

} // namespace descriptiontest
