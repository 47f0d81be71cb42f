// The file navigator with an injected dialog: where dialogs start, what they
// write into the path parameter and which signals they send.
#include "EnvelopeTestSupport.h"

#include "widgets/display/FileNavigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using Vorlake::JuceVorlakeLib::FileNavigator;

namespace
{
using namespace envtest;

// Drives the file navigator without real dialogs. A static provider takes the dialog's place: it
// records each request in mRequests and answers with the files in mAnswer, while the navigator's
// three signals are collected as text in mSignals. A test sets an answer, calls one of the open
// methods and compares the return value, the bytes in the path block and the collected signals.
class FileNavigatorTest : public envtest::EnvelopeTest
{
protected:
    FileNavigatorTest()
    {
        AddData("Path", FileNavigator::kPathBlockSize);
        // No navigator here is bound to Other, so its block has to stay empty.
        AddData("Other", FileNavigator::kPathBlockSize);
        // The test program runs with its own program-data folder.
        const char* programData = std::getenv("KYV_PROGRAMDATA_DIR");
        // Without the environment variable a folder inside the test's own folder is used.
        mProgramData = programData != nullptr ? fs::path(programData) : mFolder / "data";
        fs::create_directories(mProgramData / "Presets");
        fs::create_directories(mFolder / "chosen");
        std::ofstream(mFolder / "chosen" / "a.wav") << "a";
        std::ofstream(mFolder / "chosen" / "b.wav") << "b";
        FileNavigator::SetDialogProvider([this](const FileNavigator::DialogRequest& inRequest) {
            mRequests.push_back(inRequest);
            return mAnswer;
        });
    }
    ~FileNavigatorTest() override
    {
        // The provider holds a pointer to this fixture, so it has to be removed before the fixture
        // is gone.
        FileNavigator::SetDialogProvider(nullptr);
        std::error_code ignored;
        // Presets may lie outside the test's own folder and is therefore removed here. The error
        // code form reports a failure without throwing, which matters in a destructor.
        fs::remove_all(mProgramData / "Presets", ignored);
    }

    FileNavigator& BuildNavigator(const std::string& inAttributes)
    {
        EXPECT_TRUE(Build("<file_navigator title=\"Nav\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" " + inAttributes + "/>"))
            << Error();
        FileNavigator& navigator = Get<FileNavigator>("Nav");
        for (const char* name : {"FileChanged", "MultiFileChanged", "FolderChanged"})
        {
            RegistryEntry entry;
            EXPECT_TRUE(navigator.GetSignal(name, entry));
            // The type in the cast has to match the stored one exactly, or Boost throws
            // bad_any_cast. The inner parentheses make a std::string first, since two plain
            // character pointers cannot be added.
            boost::any_cast<SignalOf<void(const std::string&)>*>(entry.mValue)
                ->connect([this, name](const std::string& inText) { mSignals.push_back(name + (" " + inText)); });
        }
        return navigator;
    }
    // Replaces the whole answer. An empty one acts as a cancelled dialog.
    void Answer(std::initializer_list<juce::File> inFiles)
    {
        mAnswer.clear();
        for (const juce::File& file : inFiles)
            mAnswer.add(file);
    }
    juce::File Chosen(const std::string& inName) const { return juce::File((mFolder / "chosen" / inName).string()); }
    // Reads up to the first zero byte, or the whole block if it has none.
    std::string PathData(const std::string& inName)
    {
        const std::vector<std::uint8_t> block = Data(inName);
        return std::string(block.begin(), std::find(block.begin(), block.end(), std::uint8_t{0}));
    }

    fs::path mProgramData;
    juce::Array<juce::File> mAnswer;
    std::vector<FileNavigator::DialogRequest> mRequests;
    std::vector<std::string> mSignals;
};

TEST_F(FileNavigatorTest, DefaultPathIsTheFirstThatExists)
{
    // The attribute is given twice. Missing was not created, so the second path, Presets, is
    // taken.
    FileNavigator& navigator = BuildNavigator(
        R"(param="Path" wildcard="*.wav;*.aif" default-path="__PROGRAM_DATA__/Missing" default-path="__PROGRAM_DATA__/Presets")");
    EXPECT_EQ(navigator.GetDefaultPath().getFullPathName().toStdString(), (mProgramData / "Presets").string());

    // The last path comes from the parameter; the slot switches to the default one.
    const std::string last = (mFolder / "chosen").string();
    SetData("Path", last.data(), last.size(), true);
    // No answer has been set, so this dialog counts as cancelled: the request is recorded and Path
    // keeps its value.
    navigator.OpenFile(true);
    navigator.SetUseDefaultPath(true);
    navigator.OpenFile(true);
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[0].mStart.getFullPathName().toStdString(), last);
    EXPECT_EQ(mRequests[1].mStart, navigator.GetDefaultPath());
    EXPECT_EQ(mRequests[0].mPatterns, "*.wav;*.aif");
    EXPECT_EQ(mRequests[0].mFlags, 5);
    EXPECT_EQ(mRequests[0].mTitle, "Please select a file to load...");
}

// The navigator listens to its selector under its own name.
TEST_F(FileNavigatorTest, ListensUnderItsOwnName)
{
    EXPECT_EQ(BuildNavigator(R"(param="Path")").GetListenerName(), "Nav_Listener");
}

TEST_F(FileNavigatorTest, DialogsWriteThePathAndSignal)
{
    FileNavigator& navigator = BuildNavigator(R"(param="Path" folder-navigator-title="Pick one")");
    // Cancelled: nothing changes.
    EXPECT_FALSE(navigator.OpenFile(true));
    EXPECT_TRUE(mSignals.empty());
    EXPECT_EQ(PathData("Path"), "");

    Answer({Chosen("a.wav")});
    EXPECT_TRUE(navigator.OpenFile(true));
    EXPECT_EQ(PathData("Path"), Chosen("a.wav").getFullPathName().toStdString());
    EXPECT_EQ(navigator.GetChosenPath(), Chosen("a.wav").getFullPathName().toStdString());

    Answer({Chosen("b.wav"), Chosen("a.wav")});
    // With several files the first one goes into the parameter, while the signal carries them all,
    // each followed by a semicolon.
    EXPECT_TRUE(navigator.OpenFiles(true));
    EXPECT_EQ(PathData("Path"), Chosen("b.wav").getFullPathName().toStdString());

    Answer({juce::File((mFolder / "chosen").string())});
    EXPECT_TRUE(navigator.OpenFolder(true));
    EXPECT_EQ(mRequests.back().mTitle, "Pick one");
    EXPECT_EQ(mRequests.back().mFlags, 9);

    // A folder among several files: no signal, false.
    Answer({Chosen("a.wav"), juce::File((mFolder / "chosen").string())});
    EXPECT_FALSE(navigator.OpenFiles(true));

    const std::string a = Chosen("a.wav").getFullPathName().toStdString();
    const std::string b = Chosen("b.wav").getFullPathName().toStdString();
    // Five dialogs leave three entries: the cancelled one and the mixed one sent no signal.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"FileChanged " + a, "MultiFileChanged " + b + ";" + a + ";",
                                                  "FolderChanged " + (mFolder / "chosen").string()}));
}

TEST_F(FileNavigatorTest, UnboundNavigatorWritesNoParameter)
{
    FileNavigator& navigator = BuildNavigator("");
    Answer({Chosen("a.wav")});
    // Without a bound parameter the choice still succeeds and is signalled once; only the write is
    // left out.
    EXPECT_TRUE(navigator.OpenFile(true));
    EXPECT_EQ(PathData("Path"), "");
    EXPECT_EQ(PathData("Other"), "");
    EXPECT_EQ(mSignals.size(), 1u);
}

TEST_F(FileNavigatorTest, LongPathsAreCutAt256Bytes)
{
    FileNavigator& navigator = BuildNavigator(R"(param="Path")");
    fs::path deep = mFolder / "chosen";
    // The length comes from several folders of 40 letters, because file systems limit a single
    // name, commonly to 255.
    while (deep.string().size() < 300)
        deep /= std::string(40, 'd');
    fs::create_directories(deep);
    std::ofstream(deep / "long.wav") << "x";
    Answer({juce::File((deep / "long.wav").string())});
    EXPECT_TRUE(navigator.OpenFile(true));
    const std::vector<std::uint8_t> block = Data("Path");
    // A path this long fills the block to its last byte, so no zero byte ends it and the
    // comparison below takes the whole block.
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(std::string(block.begin(), block.end()), (deep / "long.wav").string().substr(0, 256));
}
} // namespace
