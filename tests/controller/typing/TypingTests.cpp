// Text typed into the bundle's editor through kyv-host snapshot's "type": a
// text field of the GUI takes it as a user's typing, upper case, punctuation
// and a character no key of the X keyboard gives included; a modal file
// dialog the editor opens gets the script's next events, and one the script
// leaves open is cancelled so that the host never hangs.
#include "ControllerTestSupport.h"

#include "HostTestSupport.h"
#include "snapshot/EditorShots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

const editorshots::GuiLayout& Layout()
{
    static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
    return layout;
}

std::string ClickOn(const std::string& inTitle)
{
    const editorshots::Rect r = Layout().Get(inTitle).mRect;
    return "click " + std::to_string(r.CentreX()) + "," + std::to_string(r.CentreY());
}

// The columns of the field that hold text pixels: the leftmost and rightmost.
using editorshots::TextColumns;

class TypingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controllertest::IsolatedHome();
        mDir = hosttest::tempDir();
    }

    hosttest::RunResult Snapshot(const std::string& inName, const std::string& inScript)
    {
        const std::vector<std::string> args = {"snapshot", KYV_BUNDLE, "--out", Png(inName), "--script", inScript};
        return hosttest::runHost(args, controllertest::HostEnvironment());
    }
    std::string Png(const std::string& inName) const
    {
        const char* keep = std::getenv("KYV_PNG_DIR");
        return (keep != nullptr ? std::string(keep) : mDir) + "/typing_" + inName + ".png";
    }

    std::string mDir;
};

TEST_F(TypingTest, TheMacroNameFieldHoldsWhatWasTyped)
{
    const editorshots::Rect field = Layout().Get("Macro 1 Name").mRect;
    const std::string open = ClickOn("MacrosTab") + "; sync; " + ClickOn("Macro 1 Name") + "; sync; key ctrl+a";
    struct Case
    {
        std::string mName;
        std::string mText;
    };
    std::map<std::string, std::pair<int, int>> columns;
    for (const Case& c : {Case{"default", ""}, Case{"short", "Il"}, Case{"wide", "WWW Mixed, Case: é!"}})
    {
        SCOPED_TRACE(c.mName);
        const std::string script =
            c.mText.empty() ? open + "; key escape; sync" : open + "; type " + c.mText + "; key return; sync";
        const hosttest::RunResult run = Snapshot(c.mName, script);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const editorshots::Picture picture = editorshots::ReadPng(Png(c.mName));
        ASSERT_GT(picture.mWidth, 0);
        columns[c.mName] = TextColumns(picture, field);
        EXPECT_GE(columns[c.mName].first, 0) << "no text in the field";
    }
    // "Macro 1" is wider than "Il" and narrower than the typed sentence: the
    // field shows what was typed, not the name it had.
    EXPECT_LT(columns["short"].second, columns["default"].second - 10);
    EXPECT_GT(columns["wide"].second, columns["default"].second + 20);
}

TEST_F(TypingTest, BadTextIsRefusedBeforeTheEditorOpens)
{
    struct Case
    {
        std::string mScript;
        std::string mMessage;
    };
    for (const Case& c :
         {Case{"type", "needs TEXT"}, Case{"type \xff\xfe", "is not UTF-8 text"},
          Case{"type a\x01", "has a control character"}, Case{"key hyper+return", "needs a key such as Escape"}})
    {
        SCOPED_TRACE(c.mScript);
        const hosttest::RunResult run = Snapshot("bad", c.mScript);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(c.mMessage), std::string::npos) << run.err;
    }
}

// The MIDI toolbar's menu, its "Export Current Config" item, and the "file:"
// field of the toolkit's own file dialog, which opens in the middle of the
// test's 1280x1024 screen.
const std::string kExport = "choose 561,24 600,225";
const std::string kDialogFileField = "click 648,699";

TEST_F(TypingTest, AFileDialogTheEditorOpensIsAnsweredByTheScript)
{
    const std::string target = mDir + "/exports/Mine.kmidi";
    fs::create_directories(mDir + "/exports");
    const hosttest::RunResult run =
        Snapshot("export", kExport + "; " + kDialogFileField + "; type " + target + "; key return; key return; sync");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("into the dialog"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(target)) << run.out;
    EXPECT_GT(fs::file_size(target), 0u);
}

TEST_F(TypingTest, AFileDialogTheScriptLeavesOpenIsCancelled)
{
    const std::string home = controllertest::IsolatedHome();
    const hosttest::RunResult run = Snapshot("cancelled", kExport + "; " + kDialogFileField + "; type Left.kmidi");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Cancelled a dialog left open"), std::string::npos) << run.out;
    // Cancelled: nothing written, neither where it would have gone nor beside.
    for (const auto& entry : fs::recursive_directory_iterator(home))
        EXPECT_NE(entry.path().filename(), "Left.kmidi") << entry.path();
}

} // namespace
