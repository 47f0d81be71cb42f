// The file path formatter: the four parts of a path sent as signals.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/FilePathFormatter.h"
#include "actions/Layout.h"

#include "DeclarativeUI/SignalConnector.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::FilePathFormatter;
using Parts = std::vector<std::string>;

// Sends paths through a file path formatter and records the text of its four signals in one shared
// list. Because the slots all append to that list, the tests check the order of the signals as
// well as their text: full path, name with extension, name, parent folder. Each build connects the
// new formatter to the same recorder, and Take empties the list between steps.
class FilePathFormatterTest : public UIBuilderTest
{
protected:
    FilePathFormatterTest()
    {
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        mPath = mModel.Add({"Path", "Path", {}, 0.0f, 0.0f});
        mModel.SetDataSize(mPath, 512);
        for (const char* signal : {"FilePath", "FileNameWithExt", "FileName", "ParentFolderName"})
        {
            const std::string slot = std::string("Got") + signal;
            mRecorder.RegisterSlot<void(const std::string&)>(
                slot, [this](const std::string& inText) { mParts.push_back(inText); });
        }
    }
    bool BuildFormatter(const std::string& inAttributes)
    {
        NewRoot();
        if (!Build(R"(<components x="0" y="0"/><actions><file-path-formatter title="F" )" + inAttributes +
                   "/></actions>"))
            return false;
        // The signals are connected after the build, so parts sent while building are not
        // recorded.
        for (const char* signal : {"FilePath", "FileNameWithExt", "FileName", "ParentFolderName"})
            if (!SignalConnector(&Formatter(), &mRecorder).Connect(signal, std::string("Got") + signal))
                return false;
        return true;
    }
    FilePathFormatter& Formatter() { return dynamic_cast<FilePathFormatter&>(*mBuilder->FindComponentListener("F")); }
    // Returns the parts and leaves the list empty, so the next check sees only what was sent
    // since.
    Parts Take() { return std::exchange(mParts, {}); }

    int mPath = -1;
    Slots mRecorder;
    Parts mParts;
};

TEST_F(FilePathFormatterTest, PartsOfExistingMissingAndRelativePaths)
{
    const std::string file = Write("Bank/a.tar.gz", "x");
    ASSERT_TRUE(BuildFormatter(R"x(empty-path-file-name="(none)" empty-path-parent-folder-name="-")x")) << Error();
    Formatter().Format(file);
    // Only the last extension is removed, so a.tar.gz becomes a.tar. The expected path is made
    // canonical too, since the test folder may itself be reached through a link.
    EXPECT_EQ(Take(), (Parts{fs::canonical(file).generic_string(), "a.tar.gz", "a.tar", "Bank"}));
    Formatter().Format((mFolder / "Bank" / "missing.wav").string());
    // The existence check is on unless turned off, so a missing file gives the same parts as an
    // empty path. The full path has no replacement text here and stays empty.
    EXPECT_EQ(Take(), (Parts{"", "(none)", "(none)", "-"}));
    Formatter().Format("");
    EXPECT_EQ(Take(), (Parts{"", "(none)", "(none)", "-"}));

    // Without the check, a relative path that need not exist is split as text, with its backslash
    // turned into a slash.
    ASSERT_TRUE(BuildFormatter(R"(check-if-path-exists="0")")) << Error();
    Formatter().Format("Samples\\Kick 01.wav");
    EXPECT_EQ(Take(), (Parts{"Samples/Kick 01.wav", "Kick 01.wav", "Kick 01", "Samples"}));
    // A name the file system refuses counts as no path, and is logged.
    uitest::LogCapture log;
    Formatter().Format(std::string(5000, 'n') + "/x.wav");
    EXPECT_EQ(Take(), (Parts{"", "", "", ""}));
    EXPECT_FALSE(log.Find("[FilePathFormatter] F: can't read the path").empty());
}

TEST_F(FilePathFormatterTest, DataParameterDrivesItAndHidesTheSlot)
{
    const std::string file = Write("Samples/Snare.wav", "x");
    // The parameter holds a path before the build and is set silently, so the formatter starts
    // with a filled block.
    mModel.SetData(mPath, file.data(), file.size(), false);
    ASSERT_TRUE(BuildFormatter(R"(param="Path")")) << Error();
    // Formatted once the GUI is loaded (before the recorder was connected):
    // a change of the parameter formats again.
    const std::string other = Write("Kits/Hat.wav", "x");
    std::vector<char> block(other.begin(), other.end());
    mModel.SetData(mPath, block.data(), block.size(), true);
    EXPECT_EQ(Take(), (Parts{fs::canonical(other).generic_string(), "Hat.wav", "Hat", "Kits"}));
    RegistryEntry entry;
    // With a parameter as its source, the formatter no longer offers the slot that would set the
    // path from elsewhere.
    EXPECT_FALSE(Formatter().GetSlot("FormatFilePath", entry));

    // A data parameter with no path yet (an empty block) is accepted and
    // formats as the empty path.
    mModel.SetDataSize(mPath, 0);
    ASSERT_TRUE(BuildFormatter(R"(param="Path" empty-path-file-name="none")")) << Error();
    mModel.SetData(mPath, nullptr, 0, true);
    // Only the file name was given a replacement text, so the parent folder stays empty.
    EXPECT_EQ(Take(), (Parts{"", "none", "none", ""}));

    EXPECT_FALSE(BuildFormatter(R"(param="P1")"));
    EXPECT_NE(Error().find("[FilePathFormatter] Parameter P1 is not a data."), std::string::npos) << Error();
}

} // namespace
