// The reader every user or data file goes through: regular files only, never
// blocking, and a log line naming anything else it finds there.
#include "XmlTestSupport.h"
#include "basictools/RegularFile.h"
#include "basictools/XmlReader.h"
#include "tests/support/FifoWatchdog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct KindCase
{
    const char* mName;
    std::function<void(const fs::path& inPath, const fs::path& inFolder)> mMake;
    bool mRead;          // the bytes "data" are read
    const char* mLogged; // the reason logged, or nullptr for no line
};

// Each kind of thing at the path, read by each of the three ways in. A FIFO
// (also behind a link) is refused at once: each read has ten seconds, past
// which the FIFO is written to so that the run goes on and the case fails.
TEST(RegularFile, OnlyRegularFilesAreReadAndAnythingElseIsNamedInTheLog)
{
    const KindCase cases[] = {
        {"a regular file", [](const fs::path& inPath, const fs::path&) { xmltest::WriteBytes(inPath, "data"); }, true,
         nullptr},
        {"nothing", [](const fs::path&, const fs::path&) {}, false, nullptr},
        {"a FIFO", [](const fs::path& inPath, const fs::path&) { ASSERT_EQ(::mkfifo(inPath.c_str(), 0600), 0); }, false,
         "not a regular file"},
        {"a folder", [](const fs::path& inPath, const fs::path&) { fs::create_directory(inPath); }, false,
         "not a regular file"},
        {"a link to a regular file",
         [](const fs::path& inPath, const fs::path& inFolder) {
             xmltest::WriteBytes(inFolder / "target", "data");
             fs::create_symlink(inFolder / "target", inPath);
         },
         true, nullptr},
        {"a link to a FIFO",
         [](const fs::path& inPath, const fs::path& inFolder) {
             ASSERT_EQ(::mkfifo((inFolder / "fifo").c_str(), 0600), 0);
             fs::create_symlink(inFolder / "fifo", inPath);
         },
         false, "not a regular file"},
        {"a file over the limit", [](const fs::path& inPath, const fs::path&) { xmltest::WriteBytes(inPath, "data!"); },
         false, "larger than the limit of 4 bytes (5 bytes)"},
    };
    for (const KindCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const fs::path folder = xmltest::MakeScratchFolder();
        const fs::path path = folder / "file";
        test.mMake(path, folder);
        const fs::path fifo = fs::exists(folder / "fifo") ? folder / "fifo" : path;
        xmltest::LogCapture log;

        const auto read = testsupport::RunReleasingFifo<std::optional<std::string>>(
            fifo, 10, [&] { return ReadDataFile(path, 4, "test"); });
        ASSERT_TRUE(read) << "held by " << path;
        EXPECT_EQ(read->has_value(), test.mRead);
        if (test.mRead)
        {
            EXPECT_EQ(**read, "data");
        }

        const auto present =
            testsupport::RunReleasingFifo<bool>(fifo, 10, [&] { return IsReadableDataFile(path, "test"); });
        ASSERT_TRUE(present) << "held by " << path;
        EXPECT_EQ(*present, test.mRead || std::string(test.mName) == "a file over the limit");

        const auto streamed = testsupport::RunReleasingFifo<std::string>(fifo, 10, [&] {
            DataFileStream stream(path, "test", 4);
            std::string word;
            stream >> word;
            return stream.is_open() ? word : std::string("<not open>");
        });
        ASSERT_TRUE(streamed) << "held by " << path;
        EXPECT_EQ(*streamed, test.mRead ? "data" : "<not open>");

        if (test.mLogged != nullptr)
            EXPECT_TRUE(log.Contains("File refused: " + path.string() + " (" + test.mLogged + ")")) << log.All();
        else
            EXPECT_FALSE(log.Contains("File refused")) << log.All();
    }
}

// A FIFO where an XML file is looked for: the reader is not valid at once and
// the log names the file.
TEST(RegularFile, AnXmlReaderOnAFifoIsNotValidAndNamesTheFile)
{
    const fs::path folder = xmltest::MakeScratchFolder();
    const fs::path fifo = folder / "presets.featured.xml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    xmltest::LogCapture log;
    const auto valid =
        testsupport::RunReleasingFifo<bool>(fifo, 10, [&] { return Vorlake::XMLReader(fifo).IsValid(); });
    ASSERT_TRUE(valid) << "held by " << fifo;
    EXPECT_FALSE(*valid);
    EXPECT_TRUE(log.Contains(" File not found : " + fifo.string())) << log.All();
}

} // namespace
