/*
 * Checks how VorlakeImageManager finds, measures and decodes images: strip files that hold several
 * PNG frames, numbered frame files, plain image headers, path case and the shared folder token.
 * Input is made on the spot from raw bytes or small encoded PNGs, and files go to a temporary
 * folder that is removed after the test. Results are judged by pixels, sizes and captured log
 * lines. The manager and the Resources object are singletons, so tests that depend on their state
 * clear it first or put it back at the end.
 */
#include "../preset_log_capture.h"
#include "VorlakeImageManager.h"
#include "basictools/Exception.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::VorlakeImageManager;

namespace
{
class ImageStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process share the name, which works because TearDown removes the folder
        // before the next SetUp.
        mDir = fs::temp_directory_path() / ("kyv_strip_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    }
    void TearDown() override { fs::remove_all(mDir); }

    // Encodes a picture of one colour. PNG is lossless, so an opaque colour put in here can be
    // compared exactly after decoding.
    static juce::MemoryBlock Png(juce::Colour inColour, int inW, int inH)
    {
        juce::Image image(juce::Image::ARGB, inW, inH, true);
        image.clear(image.getBounds(), inColour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream(image, out);
        return out.getMemoryBlock();
    }

    // Appends the value low byte first, whatever the byte order of the machine: 300 (0x12C)
    // becomes 2C 01 00 00.
    static void PutU32(std::string& ioBytes, uint32_t inValue)
    {
        for (int i = 0; i < 4; ++i)
            ioBytes.push_back(char((inValue >> (8 * i)) & 0xFF));
    }

    // A strip file whose frames are stored in reverse order, to show that the
    // reader follows the offset table rather than the file order.
    std::string WriteStrip(const std::string& inName, const std::vector<juce::Colour>& inColours)
    {
        std::vector<juce::MemoryBlock> frames;
        for (const auto& c : inColours)
            frames.push_back(Png(c, 6, 4));
        // The header is 20 bytes: the four letters, then the words 1, frame count, width and
        // height. The offset table follows, one word a frame, and then the PNG data.
        std::string bytes = "QSTR";
        PutU32(bytes, 1);
        PutU32(bytes, uint32_t(frames.size()));
        PutU32(bytes, 6);
        PutU32(bytes, 4);
        // Offsets count from the start of the file, so the first stored frame begins right after
        // the table: with three frames at 20 + 4 x 3 = 32.
        uint32_t offset = uint32_t(20 + 4 * frames.size());
        std::vector<uint32_t> offsets(frames.size());
        // The test-then-decrement form visits 2, 1, 0 for three frames and ends without the
        // unsigned index wrapping. The last frame thus gets offset 32 and frame 0 the highest one.
        for (size_t i = frames.size(); i-- > 0;)
        {
            offsets[i] = offset;
            offset += uint32_t(frames[i].getSize());
        }
        // The table itself stays in frame order; the reversal affects just the values in it.
        for (uint32_t o : offsets)
            PutU32(bytes, o);
        // Must walk in the same direction as the loop that worked out the offsets, or the table
        // would point at the wrong frames.
        for (size_t i = frames.size(); i-- > 0;)
            bytes.append(static_cast<const char*>(frames[i].getData()), frames[i].getSize());
        return Write(inName, bytes);
    }

    // Creates the parent folders too, so names such as "seq/dial1.png" work. The stream is a
    // temporary that closes at the end of its statement, so the bytes are on file before the path
    // is returned.
    std::string Write(const std::string& inName, const std::string& inBytes)
    {
        const fs::path path = mDir / inName;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << inBytes;
        return path.string();
    }

    fs::path mDir;
    // Collects lines for the whole test, so a test that wants to judge just the next call clears
    // it first.
    presettest::LogCapture mLog;
};

TEST_F(ImageStripTest, FramesFollowTheOffsetTable)
{
    const std::string path = WriteStrip("knob.qstr", {juce::Colours::red, juce::Colours::lime, juce::Colours::blue});
    const juce::Colour expected[] = {juce::Colours::red, juce::Colours::lime, juce::Colours::blue};
    for (uint32_t i = 0; i < 3; ++i)
    {
        const juce::Image frame = VorlakeImageManager::ReadImageStrip(path, i);
        // Stops the test here, since the size and pixel checks below mean nothing on a null image.
        ASSERT_TRUE(frame.isValid()) << i;
        EXPECT_EQ(frame.getWidth(), 6);
        EXPECT_EQ(frame.getPixelAt(3, 2).getARGB(), expected[i].getARGB()) << i;
    }
    // For a strip the header size is that of one frame, 6 x 4, not of the three together.
    const auto size = VorlakeImageManager::ReadImageHeaderSize(path);
    EXPECT_TRUE(size.valid);
    EXPECT_EQ(size.width, 6);
    EXPECT_EQ(size.height, 4);
}

TEST_F(ImageStripTest, BadFilesLogAndGiveTheNullImage)
{
    const std::string strip = WriteStrip("three.qstr", {juce::Colours::red, juce::Colours::lime, juce::Colours::blue});
    // Ten bytes end in the middle of the frame count. The explicit length is needed because the
    // literal contains zero bytes, at the first of which a plain string conversion would stop.
    const std::string shortFile = Write("short.qstr", std::string("QSTR\1\0\0\0\3\0", 10));
    // Forty bytes are more than a whole strip header, so it is the missing "QSTR" that turns this
    // file down and not its length.
    const std::string notStrip = Write("plain.qstr", std::string(40, 'x'));

    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(shortFile, 0).isValid());
    EXPECT_NE(mLog.Find("Failed to read image strip file '" + shortFile + "': truncated header"), "");

    mLog.Clear();
    // Indices count from 0, so 3 is the first one past the end of a strip of three.
    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(strip, 3).isValid());
    EXPECT_NE(mLog.Find("Trying to read bad strip index 3 in file '" + strip + "' containing 3 images."), "");
    // Frame number 0 of a sequence arrives as index 4294967295.
    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(strip, 0xFFFFFFFFu).isValid());
    // The number in the log shows that the index is handled as unsigned 32 bit: 0 - 1 wraps to
    // 4294967295 and fails the same range check as 3 does.
    EXPECT_NE(mLog.Find("Trying to read bad strip index 4294967295 in file"), "");

    mLog.Clear();
    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(notStrip, 0).isValid());
    // A file that is not a strip gives the null image without a word in the log, unlike a damaged
    // strip. The log was cleared just before so that older lines don't count.
    EXPECT_TRUE(mLog.Take().empty());

    // A strip that cannot be opened says why, after the file's name.
    const std::string missing = (mDir / "gone.qstr").string();
    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(missing, 0).isValid());
    const std::string line = mLog.Find("Failed to read image strip file '" + missing + "': ");
    // The reason is the system's own error text, so just its stable part is matched.
    EXPECT_NE(line.find("No such file"), std::string::npos) << line;
}

// The size fields of image headers, JPEG segments followed to their
// start-of-frame; a walk that leaves the file or meets no segment marker
// gives no size.
TEST_F(ImageStripTest, HeaderSizesFromBytes)
{
    using Vorlake::JuceVorlakeLib::ReadImageHeaderSizeFrom;
    const std::string jpegStart("\xFF\xD8", 2);
    // The segment length 0x0010 = 16 counts its own two bytes, which leaves 14 bytes of content to
    // skip.
    const std::string app0 = std::string("\xFF\xE0\x00\x10", 4) + std::string(14, '\0');
    // A progressive start-of-frame (C2) of length 0x11 = 17. After the precision byte 08 comes the
    // height, 0x012C = 300, and then the width, 0x00C8 = 200, both high byte first.
    const std::string sof = std::string("\xFF\xC2\x00\x11\x08\x01\x2C\x00\xC8", 9) + std::string(10, '\0');
    // GIF stores its size low byte first and width first: 40 01 is 320 and F0 00 is 240. The two
    // strip cases carry the same complete 20 header bytes and differ in what follows: 24 bytes in
    // total give a size, 23 do not. A refused header is expected to report 0 x 0.
    const struct
    {
        const char* mWhat;
        std::string mBytes;
        bool mValid;
        int32_t mWidth;
        int32_t mHeight;
    } cases[] = {
        {"jpeg after an app segment", jpegStart + app0 + sof, true, 200, 300},
        {"jpeg ending before its frame", jpegStart + app0 + std::string(8, '\xFF'), false, 0, 0},
        {"jpeg segment without marker", jpegStart + app0 + std::string(20, 'x'), false, 0, 0},
        {"gif", std::string("GIF89a\x40\x01\xF0\x00", 10) + std::string(14, '\0'), true, 320, 240},
        {"strip", std::string("QSTR\1\0\0\0\3\0\0\0\x06\0\0\0\x04\0\0\0", 20) + std::string(4, '\0'), true, 6, 4},
        {"strip of 23 bytes", std::string("QSTR\1\0\0\0\3\0\0\0\x06\0\0\0\x04\0\0\0", 20) + "abc", false, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto size = ReadImageHeaderSizeFrom(c.mBytes);
        EXPECT_EQ(size.valid, c.mValid) << c.mWhat;
        EXPECT_EQ(juce::Point<int>(size.width, size.height), juce::Point<int>(c.mWidth, c.mHeight)) << c.mWhat;
    }
}

TEST_F(ImageStripTest, SequenceFramePrefersTheStripFile)
{
    // Declared before anything that uses JUCE here, so it is torn down after the local images.
    juce::ScopedJuceInitialiser_GUI juce;
    auto* manager = VorlakeImageManager::GetInstance();
    // The manager outlives each test, so images cached by an earlier one are dropped first.
    manager->Clear();
    const auto png = Png(juce::Colours::yellow, 3, 3);
    Write("seq/dial1.png", std::string(static_cast<const char*>(png.getData()), png.getSize()));
    const std::string base = (mDir / "seq").string();
    // With no dial.qstr beside it, "dial.png[1]" leads to the file dial1.png: the number goes in
    // front of the extension.
    EXPECT_EQ(manager->LoadImageFromFile(base + "/dial.png[1]").getPixelAt(1, 1).getARGB(),
              juce::Colours::yellow.getARGB());

    WriteStrip("seq/knob.qstr", {juce::Colours::red, juce::Colours::lime});
    // The number in brackets counts from 1, so [2] is strip index 1, lime. There is no knob2.png,
    // so the colour can come from nowhere but the strip.
    EXPECT_EQ(manager->LoadImageFromFile(base + "/knob.png[2]").getPixelAt(1, 1).getARGB(),
              juce::Colours::lime.getARGB());

    mLog.Clear();
    EXPECT_FALSE(manager->LoadImageFromFile(base + "/knob.png[x]").isValid());
    EXPECT_NE(mLog.Find("Cannot load specific image from strip file defined as " + base + "/knob.png[x]"), "");
    // A closing bracket without an opening one is reported by a different message than a frame
    // number that cannot be read.
    EXPECT_FALSE(manager->LoadImageFromFile(base + "/knob.png]").isValid());
    EXPECT_NE(mLog.Find("knob.png]\" : missing [ "), "");

    // Frame sizes without decoding: the strip header's, else the numbered file's.
    int32_t w = 0, h = 0;
    EXPECT_TRUE(manager->GetImageFrameSize(base + "/knob.png", 2, w, h));
    EXPECT_EQ(juce::Point<int>(w, h), juce::Point<int>(6, 4));
    EXPECT_TRUE(manager->GetImageFrameSize(base + "/dial.png", 1, w, h));
    EXPECT_EQ(juce::Point<int>(w, h), juce::Point<int>(3, 3));
    // There is neither a dial.qstr nor a dial2.png, so no size can be given.
    EXPECT_FALSE(manager->GetImageFrameSize(base + "/dial.png", 2, w, h));
}

TEST_F(ImageStripTest, CaseCheckNamesTheExpectedElement)
{
    fs::create_directories(mDir / "images");
    // The content is no image; the case check looks at names alone.
    Write("images/knob.png", "x");
    auto* manager = VorlakeImageManager::GetInstance();
    manager->Clear();
    manager->SetEnabled(true);
    EXPECT_NO_THROW(manager->CheckPathCase((mDir / "images/knob.png").string()));
    try
    {
        // The exception has to come from this call: if it returns, the next line records the
        // failure.
        manager->CheckPathCase((mDir / "Images/knob.png").string());
        ADD_FAILURE() << "wrong case accepted";
    }
    catch (const Vorlake::CException& e)
    {
        // The message stops at the first element that is wrong, not at the full file path, and
        // gives the spelling found on disk.
        EXPECT_NE(std::string(e.what()).find("Path " + (mDir / "Images").string() +
                                             " doesn't have the right case: expected images"),
                  std::string::npos)
            << e.what();
    }
    // A missing element names the path reached and the checker, not a file
    // of the build.
    try
    {
        manager->CheckPathCase((mDir / "nothing/knob.png").string());
        ADD_FAILURE() << "missing path accepted";
    }
    catch (const Vorlake::CException& e)
    {
        // A match at position 0 means that the text starts with this. It ends at the colon, so the
        // line number after it may change freely.
        EXPECT_EQ(std::string(e.what()).rfind("Internal error: path doesn't exist: " + (mDir / "nothing").string() +
                                                  "(jucevorlakelib/src/CaseChecker:",
                                              0),
                  0u)
            << e.what();
    }
    // A path through ".." (the shared folder beside the resources) exists.
    EXPECT_NO_THROW(manager->CheckPathCase((mDir / "images/../images/knob.png").string()));
    // Switched off, the check lets the wrong case pass, and the singleton is left that way for the
    // tests that follow.
    manager->SetEnabled(false);
    EXPECT_NO_THROW(manager->CheckPathCase((mDir / "Images/knob.png").string()));
}
TEST_F(ImageStripTest, SharedFolderTokenFollowsTheResourcesFolder)
{
    auto* resources = Vorlake::Resources::GetInstance();
    // The resources folder belongs to the whole process, so it is kept here and restored at the
    // end.
    const std::string saved = resources->GetResourcesFolder();
    auto* manager = VorlakeImageManager::GetInstance();
    fs::create_directories(mDir / "data" / "resources");
    resources->SetResourcesFolder((mDir / "data" / "resources").string());
    // No Shared folder anywhere: the one beside the resources folder is taken.
    manager->InitResourceRoots();
    EXPECT_EQ(manager->ReplaceTokens("__SHARED__/k.png"), (mDir / "data" / "Shared").string() + "/k.png");
    // Once it exists it is found through the resources folder itself.
    fs::create_directories(mDir / "data" / "Shared");
    manager->InitResourceRoots();
    // The ".." is kept in the result rather than resolved, so the comparison is with
    // data/resources/../Shared and not with data/Shared, though both name the same folder.
    EXPECT_EQ(manager->GetSharedFolder(), (mDir / "data" / "resources").string() + "/../Shared");
    resources->SetResourcesFolder(saved);
}

// The files are read in parts where the readers ask: a JPEG whose frame
// header lies past segments longer than the read window, and a strip frame
// stored far into its file, read as from the whole file; a FIFO in place of
// an image is refused without waiting for a writer.
TEST_F(ImageStripTest, FilesAreReadInPartsFarIntoThem)
{
    std::string jpeg("\xFF\xD8", 2);
    // Each segment has length 0xFFFF, its own two bytes included, so with the marker it takes
    // 65537 bytes. The frame header then starts at 2 + 3 x 65537 = 196613. The third segment runs
    // from 131076 up to there, so a cut at 150000 falls inside it.
    for (int i = 0; i < 3; ++i)
        jpeg += std::string("\xFF\xE1\xFF\xFF", 4) + std::string(0xFFFF - 2, '\0');
    jpeg += std::string("\xFF\xC0\x00\x11\x08\x01\x2C\x00\xC8", 9) + std::string(10, '\0');
    const auto size = VorlakeImageManager::ReadImageHeaderSize(Write("far.jpg", jpeg));
    EXPECT_TRUE(size.valid);
    EXPECT_EQ(juce::Point<int>(size.width, size.height), juce::Point<int>(200, 300));
    // Cut inside its last segment, the walk leaves the file: no size.
    EXPECT_FALSE(VorlakeImageManager::ReadImageHeaderSize(Write("cut.jpg", jpeg.substr(0, 150000))).valid);

    // A frame of noise, larger than the window once compressed, so that the
    // decoder reads on across it.
    juce::Image noise(juce::Image::ARGB, 160, 120, true);
    // The fixed seed gives the same noise in each run.
    juce::Random random(7);
    // The alpha bits are forced on: partly transparent pixels could lose colour precision in the
    // image's premultiplied storage and no longer compare equal.
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
            noise.setPixelAt(x, y, juce::Colour(random.nextInt() | 0xFF000000));
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(noise, png);
    ASSERT_GT(png.getDataSize(), 65536u);
    const uint32_t offset = 300000;
    std::string strip = "QSTR";
    for (const uint32_t word : {1u, 1u, 160u, 120u, offset})
        PutU32(strip, word);
    // The header and its single table entry take 24 bytes; zeros fill the rest up to 300000, so
    // the PNG starts exactly at the offset stored in the table.
    strip.resize(offset, '\0');
    strip.append(static_cast<const char*>(png.getData()), png.getDataSize());
    const juce::Image frame = VorlakeImageManager::ReadImageStrip(Write("far.qstr", strip), 0);
    ASSERT_TRUE(frame.isValid());
    // The last pixel, (159, 119), is right only if the decoder got to the end of the data.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{80, 60}, std::pair{159, 119}})
        EXPECT_EQ(frame.getPixelAt(x, y).getARGB(), noise.getPixelAt(x, y).getARGB()) << x << "," << y;

    const fs::path fifo = mDir / "pipe.png";
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the test
    // here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(VorlakeImageManager::ReadImageHeaderSize(fifo.string()).valid);
    EXPECT_NE(mLog.Find("File refused: " + fifo.string() + " (not a regular file)"), "");
    EXPECT_FALSE(VorlakeImageManager::ReadImageStrip(fifo.string(), 0).isValid());
    EXPECT_NE(mLog.Find("Failed to read image strip file '" + fifo.string() + "': not a regular file"), "");
}

TEST_F(ImageStripTest, SizesWithoutDecodingAndTheCache)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto* manager = VorlakeImageManager::GetInstance();
    manager->Clear();
    const auto png = Png(juce::Colours::red, 300, 200);
    const std::string path = Write("art/bank.png", std::string(static_cast<const char*>(png.getData()), png.getSize()));
    const auto size = VorlakeImageManager::ReadImageHeaderSize(path);
    EXPECT_TRUE(size.valid);
    EXPECT_EQ(size.width, 300);
    EXPECT_EQ(size.height, 200);
    // Long enough for a header but without a known signature, while the next file has the start of
    // a PNG signature and nothing after it.
    EXPECT_FALSE(VorlakeImageManager::ReadImageHeaderSize(Write("art/logo.svg", std::string(64, ' '))).valid);
    EXPECT_FALSE(VorlakeImageManager::ReadImageHeaderSize(Write("art/tiny.png", "\x89PNG")).valid);

    int32_t w = 0, h = 0;
    EXPECT_TRUE(manager->GetImageSize(path, w, h, true));
    EXPECT_FALSE(manager->GetCachedImage(path).isValid()); // size known, nothing decoded
    manager->ReloadImage(path);
    EXPECT_EQ(manager->GetCachedImage(path).getWidth(), 300);
    EXPECT_FALSE(VorlakeImageManager::IsImageEmpty(manager->GetCachedImage(path)));
    EXPECT_TRUE(VorlakeImageManager::IsImageEmpty(juce::Image(juce::Image::ARGB, 4, 4, true)));
    // The folder differs from that of the cached image, yet the entry goes: images are forgotten
    // by file name.
    manager->ForgetImage("/elsewhere/bank.png");
    EXPECT_FALSE(manager->GetCachedImage(path).isValid());

    Write(
        "art/shape.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="red"/></svg>)");
    EXPECT_NE(manager->GetDrawable((mDir / "art/shape.svg").string()), nullptr);
    // A bitmap file is not turned into a drawable; the result is null and a log line says so.
    EXPECT_EQ(manager->GetDrawable((mDir / "art/bank.png").string()), nullptr);
    EXPECT_NE(mLog.Find("drawable image was not found : "), "");
}
} // namespace
