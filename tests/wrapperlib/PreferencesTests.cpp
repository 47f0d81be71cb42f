/*
 * Checks that preferences survive a save and a load, from the Base64 coding and the XML layout to
 * damaged entries, unreadable files and the choice of the file's place. Apart from the Base64
 * test, the tests share a fixture that gives them a private folder: they plant a document or save
 * one, load it through a second Preferences object so that nothing can pass through memory, and
 * look at the raw file where the text itself matters. The last tests let SetFolder() work out the
 * path instead of setting it, with the environment variable for user data pointing into that
 * private folder.
 */
#include "Params/Preferences.h"
#include "basictools/Log.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using Vorlake::WrapperLib::DecodeBase64;
using Vorlake::WrapperLib::EncodeBase64;
using Vorlake::WrapperLib::Preferences;
namespace fs = std::filesystem;

namespace
{

// The folder name joins the process id and the test name, so tests running in parallel processes
// do not touch each other's files.
class PreferencesFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("KYV_TEST_TMP");
        mFolder = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                  ("preferences-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so what an earlier run left under the same name is
        // removed first.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        // The "user" folder is deliberately not created here: a test that saves to mPath without
        // calling WriteFile() first also relies on Save() making it.
        mPath = (mFolder / "user" / "plugin.pref.xml").string();
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Sets the path member directly, so neither the user data folder nor an installation folder
    // plays a part in these tests.
    Preferences At(const std::string& inPath) const
    {
        Preferences preferences;
        preferences.mFilePath = inPath;
        return preferences;
    }
    static void WriteFile(const std::string& inPath, const std::string& inText)
    {
        // An ofstream does not create folders, so the parents must exist before it opens the file.
        fs::create_directories(fs::path(inPath).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a Load() on the next line sees the whole text. Write errors are not reported here.
        std::ofstream(inPath, std::ios::binary) << inText;
    }
    // A file that cannot be opened reads as an empty string. A check that some text is absent
    // would then pass, so such checks need a successful Save() before them.
    static std::string ReadFile(const std::string& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The children go in as they are, with no escaping, which lets tests plant broken markup and
    // invalid bytes.
    static std::string Document(const std::string& inChildren)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" + inChildren + "</rootnode>\n";
    }
    static std::vector<std::uint8_t> Bytes(const std::string& inText)
    {
        return std::vector<std::uint8_t>(inText.begin(), inText.end());
    }

    fs::path mFolder;
    std::string mPath;
};

} // namespace

// The short cases cover both padding lengths: one byte left over gives "==", two give "=". For
// "f", 0x66 is 01100110: the first six bits are 25, 'Z', and the remaining 10 filled up with zeros
// is 32, 'g', hence "Zg==".
TEST(PreferencesBase64, EncodesAndDecodesTheStandardAlphabet)
{
    struct Case
    {
        const char* mBytes;
        const char* mText;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}})
    {
        const std::string bytes = c.mBytes;
        EXPECT_EQ(EncodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), c.mText);
        std::vector<std::uint8_t> decoded;
        EXPECT_TRUE(DecodeBase64(c.mText, decoded)) << c.mText;
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
    }
    // Every byte value once, from 255 down to 0. 256 bytes are 85 groups of three and one byte
    // over, so this also ends in padding; the first group 255, 254, 253 encodes as "//79".
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    const std::string text = EncodeBase64(all.data(), all.size());
    // Besides foreign symbols this rules out line breaks, which some encoders put into long output
    // and which the decoder refuses below.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::vector<std::uint8_t> back;
    EXPECT_TRUE(DecodeBase64(text, back));
    EXPECT_EQ(back, all);

    // In order: a length that is no multiple of four, a foreign character, three padding signs,
    // padding in front, text after the padding, a letter after a padding sign, and white space
    // inside and at the end.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "=m9v", "Zg==Zm9v", "Zg=a", "Zm 9v", "Zm9v\n"})
    {
        std::vector<std::uint8_t> decoded;
        EXPECT_FALSE(DecodeBase64(bad, decoded)) << bad;
    }
}

TEST_F(PreferencesFile, EveryKindOfValueRoundTrips)
{
    Preferences saved = At(mPath);
    saved.SetValue("Master Volume", 0.75f);
    saved.SetValue("negative", -12.5f);
    // Values are written with six decimals, so this is about as small as a value can be and still
    // keep its digits.
    saved.SetValue("tiny", 0.000123f);
    saved.SetValue("big", 123456.5f);
    saved.mGuiValues["zoom"] = 1.25f;
    saved.mGuiValues["a tab"] = 3.0f;
    // Holds the characters that XML must escape, a line break, and letters that take two bytes in
    // UTF-8.
    saved.mGuiStrings["last folder"] = "/home/user/My \"Presets\" & <banks>\n\xC3\xA9t\xC3\xA9";
    saved.mGuiStrings["empty"] = "";
    // The leading zero shows that the length counts and not a terminator. Seven bytes also leave
    // one over after two groups of three, so the stored text is padded.
    const std::vector<std::uint8_t> binary = {0, 1, 2, 0xFF, 0x80, 0x7F, 0x3E};
    saved.SetData("curve", binary.data(), binary.size());
    // A null pointer is accepted with a size of 0 and still makes an entry. GetData() later
    // returns an empty vector for it, not the null it would give if the entry had been lost.
    saved.SetData("nothing", nullptr, 0);
    saved.SetData("one", binary.data(), 1);
    ASSERT_TRUE(saved.Save());

    Preferences loaded = At(mPath);
    loaded.mGuiValues["stale"] = 9.0f; // replaced by the file's contents
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.mParams.size(), saved.mParams.size());
    for (std::size_t i = 0; i < saved.mParams.size(); ++i)
    {
        EXPECT_EQ(loaded.mParams[i].first, saved.mParams[i].first);
        // The tolerance matches the six decimals in the file. The editor values below are compared
        // exactly because 1.25 and 3.0 lose nothing in that form.
        EXPECT_NEAR(loaded.mParams[i].second, saved.mParams[i].second, 1e-6);
    }
    EXPECT_EQ(loaded.mGuiValues, saved.mGuiValues);
    EXPECT_EQ(loaded.mGuiStrings, saved.mGuiStrings);
    EXPECT_EQ(loaded.mData, saved.mData);
    ASSERT_NE(loaded.GetData("nothing"), nullptr);
    EXPECT_TRUE(loaded.GetData("nothing")->empty());
    // The fallback of -1 turns a missing entry into a failed comparison; reading an empty optional
    // directly would be undefined.
    EXPECT_FLOAT_EQ(loaded.GetValue("Master Volume").value_or(-1.0f), 0.75f);
    EXPECT_FALSE(loaded.GetValue("unknown").has_value());
}

// A host running with a decimal-comma LC_NUMERIC: values are written with a
// '.', and read back whole (not cut at a comma: 0.75 read as 0).
TEST_F(PreferencesFile, ValuesSavedUnderACommaLocaleReadBackWhole)
{
    {
        DecimalCommaNumeric locale;
        // Without such a locale the test would prove nothing, so it is skipped rather than passed.
        // GTEST_SKIP returns from the whole test, not just from this block.
        if (!locale.Active())
            GTEST_SKIP() << "no decimal-comma locale could be made";
        Preferences saved = At(mPath);
        saved.SetValue("Master Volume", 0.75f);
        saved.mGuiValues["zoom"] = 1.25f;
        ASSERT_TRUE(saved.Save());
        Preferences loaded = At(mPath);
        ASSERT_TRUE(loaded.Load());
        EXPECT_FLOAT_EQ(loaded.GetValue("Master Volume").value_or(-1.0f), 0.75f);
        EXPECT_FLOAT_EQ(loaded.mGuiValues["zoom"], 1.25f);
    }
    std::ifstream file(mPath);
    // The extra parentheses around the first iterator are needed: without them this line would
    // declare a function named text.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"0.750000\""), std::string::npos) << text;
    EXPECT_EQ(text.find("0,75"), std::string::npos) << text;
}

// Entries are added with the kinds mixed and "b" before "a", so the order found in the file comes
// neither from sorting the names nor from the order of the calls.
TEST_F(PreferencesFile, FileLayout)
{
    Preferences preferences = At(mPath);
    preferences.SetValue("b", 0.5f);
    // The size of 3 leaves out the literal's terminating zero, giving "Zm9v" with no padding.
    preferences.SetData("d", reinterpret_cast<const std::uint8_t*>("foo"), 3);
    preferences.mGuiStrings["s"] = "text";
    preferences.mGuiValues["g"] = 2.0f;
    preferences.SetValue("a", 1.0f);
    ASSERT_TRUE(preferences.Save());
    const std::string text = ReadFile(mPath);
    // rfind() with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << text;
    // Parameters in list order, then editor values, editor texts and data.
    const std::size_t b = text.find("<param name=\"b\" value=\"0.500000\"/>");
    const std::size_t a = text.find("<param name=\"a\" value=\"1.000000\"/>");
    const std::size_t g = text.find("<gui name=\"g\" value=\"2.000000\"/>");
    const std::size_t s = text.find("<guiStr name=\"s\" value=\"text\"/>");
    const std::size_t d = text.find("<param name=\"d\" data=\"Zm9v\"/>");
    // These checks must come before the comparisons: npos is the largest value, so a missing data
    // entry would otherwise still count as standing after the others.
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(g, std::string::npos) << text;
    ASSERT_NE(s, std::string::npos) << text;
    ASSERT_NE(d, std::string::npos) << text;
    EXPECT_LT(b, a);
    EXPECT_LT(a, g);
    EXPECT_LT(g, s);
    EXPECT_LT(s, d);
}

TEST_F(PreferencesFile, ReadingRules)
{
    WriteFile(mPath, Document("<param name=\"both\" value=\"0.5\" data=\"Zm9v\"/>\n"
                              "<param name=\"twice\" value=\"1.5\"/>\n"
                              "<param name=\"twice\" value=\"2.5\"/>\n"
                              "<gui name=\"nan\" value=\"not a number\"/>\n"
                              "<gui data=\"Zm9v\" name=\"gui data\"/>\n"
                              "<other name=\"ignored\" value=\"1\"/>\n"
                              "<guiStr name=\"text\" value=\"a &amp; b\"/>\n"));
    Preferences preferences = At(mPath);
    ASSERT_TRUE(preferences.Load());
    // A data attribute wins over a value, whatever the element.
    ASSERT_EQ(preferences.mData.size(), 2u);
    EXPECT_EQ(preferences.mData[0].first, "both");
    EXPECT_EQ(preferences.mData[0].second, Bytes("foo"));
    // This entry has its data attribute before its name, so the order of the attributes does not
    // matter either.
    EXPECT_EQ(preferences.mData[1].first, "gui data");
    // Same-named parameters stay two entries; SetValue changes the first.
    ASSERT_EQ(preferences.mParams.size(), 2u);
    preferences.SetValue("twice", 7.0f);
    EXPECT_EQ(preferences.mParams[0].second, 7.0f);
    EXPECT_EQ(preferences.mParams[1].second, 2.5f);
    // Text that does not start with a number reads as 0 and keeps its entry. That differs from
    // "nan" and "inf" as values, which drop the entry.
    EXPECT_EQ(preferences.mGuiValues.at("nan"), 0.0f);
    EXPECT_EQ(preferences.mGuiStrings.at("text"), "a & b");
    EXPECT_EQ(preferences.mGuiValues.count("ignored"), 0u);

    // The pair must survive a save in the same order, since SetValue() and a reader looking for
    // the first match depend on which one comes first.
    ASSERT_TRUE(preferences.Save());
    Preferences again = At(mPath);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.mParams.size(), 2u);
    EXPECT_EQ(again.mParams[0].second, 7.0f);
    EXPECT_EQ(again.mParams[1].second, 2.5f);
}

TEST_F(PreferencesFile, BadEntriesAreSkippedAndTheRestLoads)
{
    WriteFile(mPath, Document("<param name=\"first\" value=\"1\"/>\n"
                              "<param value=\"2\"/>\n"
                              "<param name=\"no value\"/>\n"
                              "<param name=\"bad data\" data=\"Zm9v!!==\"/>\n"
                              "<param name=\"short data\" data=\"Zm9\"/>\n"
                              "<param name=\"good data\" data=\"Zg==\"/>\n"
                              "<gui name=\"last\" value=\"3\"/>\n"));
    Preferences preferences = At(mPath);
    ASSERT_TRUE(preferences.Load());
    // Only "first" is left: the entry without a name and the one without a value attribute are
    // both dropped. A missing value is not taken as 0, unlike a value that cannot be parsed.
    ASSERT_EQ(preferences.mParams.size(), 1u);
    EXPECT_EQ(preferences.mParams[0].first, "first");
    // Bad Base64 is dropped, never applied half-decoded.
    ASSERT_EQ(preferences.mData.size(), 1u);
    EXPECT_EQ(preferences.mData[0].first, "good data");
    EXPECT_EQ(preferences.mData[0].second, Bytes("f"));
    EXPECT_EQ(preferences.mGuiValues.at("last"), 3.0f);
}

TEST_F(PreferencesFile, CharacterReferencesToNulNeverMakeTheNextLoadFail)
{
    // "&#0;" and "&#;" read as code 0, which no XML file can hold: a save that
    // wrote it back as a raw NUL made every later load fail.
    WriteFile(mPath, Document("<param name=\"volume\" value=\"0.250000\"/>\n"
                              "<guiStr name=\"title\" value=\"ab&#0;cd\"/>\n"
                              "<guiStr name=\"empty&#;ref\" value=\"&#;\"/>\n"
                              "<gui name=\"zoom\" value=\"2.000000\"/>\n"));
    // The first round reads the planted file and the second reads what the first one saved, so
    // both the reading and the writing are covered by the same expectations.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Preferences preferences = At(mPath);
        ASSERT_TRUE(preferences.Load());
        ASSERT_EQ(preferences.mParams.size(), 1u);
        EXPECT_EQ(preferences.mParams[0].second, 0.25f);
        EXPECT_EQ(preferences.mGuiValues.at("zoom"), 2.0f);
        // The reference vanishes and the text around it closes up: "ab&#0;cd" becomes "abcd", and
        // the name "empty&#;ref" becomes "emptyref".
        const std::map<std::string, std::string> strings = {{"title", "abcd"}, {"emptyref", ""}};
        EXPECT_EQ(preferences.mGuiStrings, strings);
        ASSERT_TRUE(preferences.Save());
        EXPECT_EQ(ReadFile(mPath).find('\0'), std::string::npos);
    }
}

TEST_F(PreferencesFile, MissingOrCorruptFilesKeepNothingAndSaveAnEmptyDocument)
{
    const std::string cases[] = {
        "",                                                                          // empty file
        "<rootnode><param name=\"a\" value=\"1\"/>",                                 // cut short
        "not xml at all <<<",                                                        // garbage
        "<?xml version=\"1.0\"?>\n<other><param name=\"a\" value=\"1\"/></other>\n", // no rootnode
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        WriteFile(mPath, text);
        Preferences preferences = At(mPath);
        // Set before loading to show that a failed Load() clears the object too. Defaults that
        // should outlive a failed load have to be set after it.
        preferences.SetValue("default", 1.0f);
        EXPECT_FALSE(preferences.Load());
        EXPECT_TRUE(preferences.mParams.empty());
        EXPECT_TRUE(preferences.mData.empty());
        EXPECT_TRUE(preferences.mGuiValues.empty());
        EXPECT_TRUE(preferences.mGuiStrings.empty());
    }

    Preferences missing = At((mFolder / "nowhere" / "plugin.pref.xml").string());
    missing.mGuiStrings["x"] = "y";
    EXPECT_FALSE(missing.Load());
    EXPECT_TRUE(missing.mGuiStrings.empty());
    // The folder is created on save; the document is an empty rootnode.
    ASSERT_TRUE(missing.Save());
    // An empty document counts as a successful load, in contrast to a missing file, although both
    // leave the object empty.
    Preferences reread = At(missing.mFilePath);
    EXPECT_TRUE(reread.Load());
    EXPECT_TRUE(reread.mParams.empty());
    EXPECT_NE(ReadFile(missing.mFilePath).find("<rootnode"), std::string::npos);
}

TEST_F(PreferencesFile, UnreadableFilesAreSetAsideAndTheDefaultsUsed)
{
    // Nested too deep for the parser, larger than the limit, or malformed: each
    // would fail again at every start. The newest one is kept beside the
    // preferences as plugin.pref.xml.broken.
    std::string deep = "<rootnode>";
    // 60,000 tags of three characters after the ten of the root tag make 180,010 bytes, none of
    // them closed.
    for (int i = 0; i < 60000; ++i)
        deep += "<n>";
    // 5 << 20 is 5,242,880 characters in one attribute; the document is well formed, so only its
    // size can be the reason for refusing it.
    const std::string large = Document("<guiStr name=\"big\" value=\"" + std::string(5 << 20, 'x') + "\"/>\n");
    // The param element is opened but not closed, so the closing rootnode tag does not match.
    const std::string malformed = Document("<param name=\"a\" value=\"1\">");
    const std::string broken = mPath + ".broken";
    for (const std::string& text : {deep, large, malformed})
    {
        WriteFile(mPath, text);
        Preferences preferences = At(mPath);
        EXPECT_FALSE(preferences.Load());
        EXPECT_TRUE(preferences.mGuiStrings.empty());
        EXPECT_FALSE(fs::exists(mPath));
        // The three texts differ in length, so a matching size also shows that the file set aside
        // in the round before was replaced.
        EXPECT_EQ(ReadFile(broken).size(), text.size());
        // The next start reads nothing and saves a fresh file.
        EXPECT_FALSE(preferences.Load());
        preferences.SetValue("volume", 0.5f);
        ASSERT_TRUE(preferences.Save());
        Preferences again = At(mPath);
        EXPECT_TRUE(again.Load());
        EXPECT_EQ(again.GetValue("volume"), 0.5f);
    }
}

// The preference file of the fuzz corpus nested 60,000 deep: the log names the
// file and the reason, and the file is set aside.
TEST_F(PreferencesFile, TheDeepFileOfTheFuzzCorpusIsSetAsideWithItsReason)
{
    const std::string deep = ReadFile(std::string(KYV_FIXTURES_DIR) + "/fuzz/xml/deep.pref.xml");
    // A missing fixture would read as empty and also fail to load; this stops the test before it
    // can mistake the one for the other.
    ASSERT_GT(deep.size(), 180000u);
    WriteFile(mPath, deep);
    struct Lines : CLog::Output
    {
        void Write(const std::string& inLine) override { mText += inLine; }
        std::string mText;
    } lines;
    CLog* log = CLog::GetInstance();
    log->SetLogInRelease(true, false);
    log->SetOutputListener(&lines);
    Preferences preferences = At(mPath);
    // The result is kept and checked only after the listener is detached. The logger is shared by
    // the process and would hold a pointer to the local lines object if an assertion left the test
    // in between.
    const bool loaded = preferences.Load();
    log->SetOutputListener(nullptr);
    log->SetLogInRelease(false, false);
    EXPECT_FALSE(loaded);
    // The message, the path, " : " and the exception's text, and no source
    // location after it.
    const std::size_t start = lines.mText.find("[XML] Error on parse preferences file " + mPath + " : ");
    ASSERT_NE(start, std::string::npos) << lines.mText;
    EXPECT_NE(lines.mText.find("nested too deep (more than 256 levels)", start), std::string::npos) << lines.mText;
    // The search starts at the message, so log lines written before it cannot affect the result.
    EXPECT_EQ(lines.mText.find("[Load]", start), std::string::npos) << lines.mText.substr(start);
    EXPECT_EQ(ReadFile(mPath + ".broken"), deep);
}

// A name or text that is not valid UTF-8 could be read but not written: every
// later save failed, losing each change of the preferences. Such entries are
// skipped; the others load and save.
TEST_F(PreferencesFile, EntriesThatAreNotValidUtf8AreSkippedSoThatSavingStillWorks)
{
    // The bad sequences are a byte that UTF-8 does not use, continuation bytes without a lead
    // byte, a lead byte with nothing after it, and an encoded surrogate. The last entry is valid
    // and must be kept.
    WriteFile(mPath, Document("<param name=\"bad\xff\" value=\"1\"/>\n"
                              "<param name=\"D\x9f\x8b\" data=\"QmFzZTY0\"/>\n"
                              "<guiStr name=\"page\" value=\"Op \xc3\"/>\n"
                              "<gui name=\"\xed\xa0\x80\" value=\"2\"/>\n"
                              "<param name=\"caf\xc3\xa9\" value=\"0.5\"/>\n"));
    Preferences preferences = At(mPath);
    ASSERT_TRUE(preferences.Load());
    EXPECT_TRUE(preferences.mData.empty());
    EXPECT_TRUE(preferences.mGuiStrings.empty());
    EXPECT_TRUE(preferences.mGuiValues.empty());
    ASSERT_EQ(preferences.mParams.size(), 1u);
    EXPECT_EQ(preferences.GetValue("caf\xc3\xa9"), 0.5f);
    ASSERT_TRUE(preferences.Save());
    Preferences again = At(mPath);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetValue("caf\xc3\xa9"), 0.5f);

    // The input the fuzz target found: it loads, saves and reads back.
    WriteFile(mPath, ReadFile(std::string(KYV_FIXTURES_DIR) + "/fuzz/xml/crash-pref-invalid-utf8.xml"));
    Preferences found = At(mPath);
    ASSERT_TRUE(found.Load());
    ASSERT_TRUE(found.Save());
    EXPECT_TRUE(At(mPath).Load());
}

// "1e999" is written as an ordinary number but is far beyond the range of a double, about 1.8e308,
// so it becomes infinite on conversion and is dropped like the spelled-out forms.
TEST_F(PreferencesFile, ValuesThatAreNotFiniteNumbersAreDropped)
{
    WriteFile(mPath, Document("<param name=\"a\" value=\"nan\"/>\n"
                              "<param name=\"b\" value=\"inf\"/>\n"
                              "<gui name=\"c\" value=\"-inf\"/>\n"
                              "<gui name=\"d\" value=\"1e999\"/>\n"
                              "<gui name=\"e\" value=\"0.75\"/>\n"));
    Preferences preferences = At(mPath);
    ASSERT_TRUE(preferences.Load());
    EXPECT_TRUE(preferences.mParams.empty());
    const std::map<std::string, float> gui = {{"e", 0.75f}};
    EXPECT_EQ(preferences.mGuiValues, gui);
    ASSERT_TRUE(preferences.Save());
    // The entry names are single letters, so neither search can hit a name by accident.
    EXPECT_EQ(ReadFile(mPath).find("inf"), std::string::npos);
    EXPECT_EQ(ReadFile(mPath).find("nan"), std::string::npos);
}

TEST_F(PreferencesFile, AFailedSaveLeavesThePreviousFileIntact)
{
    // A file whose name leaves no room for the usual temporary name beside it
    // still saves: the temporary takes a shortened name.
    const std::string path = (mFolder / std::string(250, 'p')).string();
    WriteFile(path, Document("<param name=\"kept\" value=\"1.000000\"/>\n"));
    Preferences preferences = At(path);
    preferences.SetValue("new", 2.0f);
    EXPECT_TRUE(preferences.Save());
    ASSERT_TRUE(preferences.Load());
    // The object was saved without loading first, so "kept" is gone: Save() replaces the file with
    // what the object holds and does not merge the two.
    ASSERT_EQ(preferences.mParams.size(), 1u);
    EXPECT_EQ(preferences.mParams[0].first, "new");

    // A folder in the place of the file: nothing can replace it, and what it
    // holds stays as it was.
    const fs::path taken = mFolder / "taken.pref.xml";
    fs::create_directories(taken);
    const std::string previous = Document("<param name=\"kept\" value=\"1.000000\"/>\n");
    WriteFile((taken / "inside.xml").string(), previous);
    Preferences refused = At(taken.string());
    refused.SetValue("new", 2.0f);
    EXPECT_FALSE(refused.Save());
    EXPECT_EQ(ReadFile((taken / "inside.xml").string()), previous);
    // A refused save must also clean up after itself, so no temporary file may remain beside the
    // target.
    for (const auto& entry : fs::directory_iterator(mFolder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // A folder that cannot be created fails cleanly too.
    WriteFile((mFolder / "plain-file").string(), "x");
    // The parent in this path is a regular file, so the folder cannot be made.
    Preferences blocked = At((mFolder / "plain-file" / "plugin.pref.xml").string());
    EXPECT_FALSE(blocked.Save());
    EXPECT_FALSE(At("").Save());
}

namespace
{
// Points the user's application data folder at a test folder.
class UserDataFolder
{
public:
    explicit UserDataFolder(const fs::path& inFolder)
    {
        // Copied into a string before setenv() runs, because changing the variable may invalidate
        // the pointer that getenv() returned.
        if (const char* saved = std::getenv("KYV_USERDATA_DIR"))
            mSaved = saved;
        ::setenv("KYV_USERDATA_DIR", inFolder.string().c_str(), 1);
    }
    // Runs on an early return from a failed assertion as well, so later tests in the process get
    // the environment back. A variable that was not set is removed again, not left empty.
    ~UserDataFolder()
    {
        if (mSaved)
            ::setenv("KYV_USERDATA_DIR", mSaved->c_str(), 1);
        else
            ::unsetenv("KYV_USERDATA_DIR");
    }

private:
    // Holds no value when the variable was not set.
    std::optional<std::string> mSaved;
};
} // namespace

TEST_F(PreferencesFile, PreferencesLiveInTheUsersFolder)
{
    UserDataFolder user(mFolder / "config");
    Preferences preferences;
    preferences.SetFolder("/opt/kyv/KYV V/resources/", "KYV V");
    EXPECT_EQ(fs::path(preferences.GetFilePath()), mFolder / "config" / "Vorlake" / "KYV V" / "plugin.pref.xml");
    // The former place is a "tmp" folder beside the resources folder of the installation.
    EXPECT_EQ(fs::path(preferences.GetFormerFilePath()), fs::path("/opt/kyv/KYV V/tmp/plugin.pref.xml"));
    // The product, not the folder its module happens to sit in, names the
    // user's folder: a flat install and a bundle share one file. Only without
    // a product name does the installation folder name it.
    struct Case
    {
        const char* mResources;
        const char* mProduct;
        const char* mUserFolder;
    };
    // The third case shows the fallback for a bundle: the name comes from the bundle folder above
    // Contents/Resources, without its extension.
    for (const Case& c :
         {Case{"/opt/kyv/KYV V/x64/resources/", "KYV V", "KYV V"},
          Case{"/opt/kyv/KYV V.vst3/Contents/Resources/", "KYV V", "KYV V"},
          Case{"/opt/kyv/KYV V.vst3/Contents/Resources/", "", "KYV V"}, Case{"/opt/kyv/Other/resources/", "", "Other"}})
    {
        Preferences placed;
        placed.SetFolder(c.mResources, c.mProduct);
        EXPECT_EQ(fs::path(placed.GetFilePath()), mFolder / "config" / "Vorlake" / c.mUserFolder / "plugin.pref.xml")
            << c.mResources;
    }

    // Needs only the product name and arrives at the same path as SetFolder(). Nothing has been
    // written below mFolder yet, so the save has to create three levels of folders.
    preferences.SetUserFolder("KYV V");
    EXPECT_EQ(fs::path(preferences.GetFilePath()), mFolder / "config" / "Vorlake" / "KYV V" / "plugin.pref.xml");
    preferences.SetValue("v", 1.0f);
    EXPECT_TRUE(preferences.Save()); // folders created
    EXPECT_TRUE(fs::exists(mFolder / "config" / "Vorlake" / "KYV V" / "plugin.pref.xml"));
}

// A flat install kept its file in the user's folder named after the module's
// folder ("x64"): it is read until the product's own file is saved.
TEST_F(PreferencesFile, AFileNamedAfterTheInstallationFolderIsReadUntilTheProductsExists)
{
    UserDataFolder user(mFolder / "config");
    const fs::path old = mFolder / "config" / "Vorlake" / "x64" / "plugin.pref.xml";
    WriteFile(old.string(), Document("<param name=\"kept\" value=\"0.250000\"/>\n"));
    Preferences preferences;
    preferences.SetFolder((mFolder / "KYV V" / "x64" / "resources").string() + "/", "KYV V");
    // The file already lies under "x64" when SetFolder() runs, and the former path names it
    // instead of the installation's "tmp" folder.
    EXPECT_EQ(fs::path(preferences.GetFormerFilePath()), old);
    ASSERT_TRUE(preferences.Load());
    ASSERT_EQ(preferences.mParams.size(), 1u);
    EXPECT_EQ(preferences.mParams[0].second, 0.25f);
    // The old file keeps 0.25 while the new one gets 0.5, so the value loaded at the end tells
    // which of the two was read.
    preferences.SetValue("kept", 0.5f);
    ASSERT_TRUE(preferences.Save());
    EXPECT_TRUE(fs::is_regular_file(mFolder / "config" / "Vorlake" / "KYV V" / "plugin.pref.xml"));
    Preferences again;
    // The resources path has no trailing slash this time; both forms must lead to the same file.
    again.SetFolder((mFolder / "KYV V" / "x64" / "resources").string(), "KYV V");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.mParams.at(0).second, 0.5f);
}

TEST_F(PreferencesFile, TheFormerLocationIsReadUntilTheUsersFileExists)
{
    UserDataFolder user(mFolder / "config");
    const fs::path installation = mFolder / "KYV V";
    const std::string former = (installation / "tmp" / "plugin.pref.xml").string();
    WriteFile(former, Document("<param name=\"kept\" value=\"0.250000\"/>\n"));

    Preferences preferences;
    preferences.SetFolder((installation / "resources").string() + "/", "KYV V");
    ASSERT_TRUE(preferences.Load());
    ASSERT_EQ(preferences.mParams.size(), 1u);
    EXPECT_EQ(preferences.mParams[0].second, 0.25f);

    // Saving writes the user's file; the former one is left alone and no
    // longer read.
    preferences.SetValue("kept", 0.5f);
    ASSERT_TRUE(preferences.Save());
    // Read after the save, so finding 0.25 here proves that saving did not write through to the
    // former file.
    const std::string previous = ReadFile(former);
    EXPECT_NE(previous.find("0.250000"), std::string::npos);
    Preferences again;
    again.SetFolder((installation / "resources").string(), "KYV V");
    ASSERT_TRUE(again.Load());
    // at() throws on an empty list, so a load that gave no entries fails the test instead of
    // reading past the end.
    EXPECT_EQ(again.mParams.at(0).second, 0.5f);
}
