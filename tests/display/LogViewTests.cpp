// The log view: line colours by level, the cap on kept lines, and lines that
// arrive from other threads, also while the view is destroyed.
#include "EnvelopeTestSupport.h"

#include "widgets/display/LoggerOutputView.h"

#include "basictools/Log.h"
#include "tests/support/MessageLoopWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using Vorlake::JuceVorlakeLib::DeclarativeUI::LoggerOutputView;

namespace
{
using namespace envtest;

// The log is one process-wide instance, so what the constructor switches on would carry over into
// later tests if the destructor did not switch it off again.
class LogViewTest : public envtest::EnvelopeTest
{
protected:
    LogViewTest() { CLog::GetInstance()->SetLogInRelease(true, false); }
    ~LogViewTest() override { CLog::GetInstance()->SetLogInRelease(false); }

    // EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a value;
    // after a failed build the lookup below still runs. The view belongs to the tree under mRoot,
    // so the reference ends with that tree's children.
    LoggerOutputView& BuildView()
    {
        EXPECT_TRUE(Build(R"(<logger_output title="Log" x="0" y="0" w="400" h="120"/>)")) << Error();
        return Get<LoggerOutputView>("Log");
    }
};

TEST(LogViewTokens, EachLineTakesTheHighestLevelItNames)
{
    juce::CodeDocument document;
    document.replaceAllContent("a info line\n"
                               "a warning line\n"
                               "\n"
                               "info that mentions assert\n"
                               "error and info\n"
                               "plain text");
    LoggerOutputView::CodeTok tokeniser;
    juce::CodeDocument::Iterator source(document);
    std::vector<int> types;
    // One call must consume one whole line, the empty one included: six lines give six types.
    while (!source.isEOF())
        types.push_back(tokeniser.readNextToken(source));
    // The empty line and the plain one keep the type before them.
    EXPECT_EQ(types, (std::vector<int>{1, 3, 3, 6, 4, 4}));
    const auto scheme = tokeniser.getDefaultColourScheme();
    // Fatal on a mismatch, because the checks below index into the array. The token types are
    // those indices: "a warning line" gives 3, the orange entry.
    ASSERT_EQ(scheme.types.size(), 7);
    EXPECT_EQ(scheme.types[3].name, "warning");
    EXPECT_EQ(scheme.types[3].colour, juce::Colour(0xFFFFA500u));
    EXPECT_EQ(scheme.types[4].colour, juce::Colour(0xFFFF0000u));
}

TEST_F(LogViewTest, WarningsFromAWorkerShowOrange)
{
    LoggerOutputView& view = BuildView();
    std::thread worker([] { CLog::Write("gui", kLogWarning, "disk nearly full"); });
    // Joining first guarantees that the line has been written before the queue is drained.
    worker.join();
    view.DrainQueue();
    const std::vector<std::string> lines = view.GetLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("disk nearly full"), std::string::npos);

    // The editor tokenises its lines from a posted update.
    testsupport::PumpPosted();
    const juce::Image picture = view.createComponentSnapshot(view.getLocalBounds());
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/log_view_warning.png");
        // A FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(picture, out);
    }
    int orange = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const juce::Colour c = picture.getPixelAt(x, y);
            // The bool adds 0 or 1. The warning colour is 255, 165, 0 and passes; pure red fails
            // on green, white on green and blue.
            orange += c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 200 && c.getBlue() < 80;
        }
    EXPECT_GT(orange, 20);
}

TEST_F(LogViewTest, KeepsTheNewestLines)
{
    LoggerOutputView& view = BuildView();
    for (int i = 0; i < LoggerOutputView::kMaxLines + 50; ++i)
        CLog::Write("gui", kLogWarning, "line ", i);
    view.DrainQueue();
    const std::vector<std::string> lines = view.GetLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(LoggerOutputView::kMaxLines));
    EXPECT_NE(lines.front().find("line 50"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("line 10049"), std::string::npos) << lines.back();
    // The trimmed lines are not held on to by the document's undo history.
    EXPECT_FALSE(view.GetDocument().getUndoManager().canUndo());
    EXPECT_EQ(view.GetDocument().getUndoManager().getNumberOfUnitsTakenUpByStoredCommands(), 0);
}

TEST_F(LogViewTest, DestroyedWhileAWorkerLogs)
{
    BuildView();
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread worker([&] {
        while (!stop)
        {
            CLog::Write("gui", kLogWarning, "busy ", written.load());
            ++written;
        }
    });
    // Waiting for 200 lines makes sure the worker is in full swing when the view is deleted.
    while (written < 200)
        std::this_thread::yield();
    mRoot->DeleteAllSmartChildren();
    const int atDestruction = written;
    // Another 200 lines show that logging carries on once the view is gone.
    while (written < atDestruction + 200)
        std::this_thread::yield();
    // The flag must be set before the join, or the worker would never end; the join must precede
    // the end of the scope, as the lambda holds references to these locals.
    stop = true;
    worker.join();
    // Pending updates of the destroyed view were cancelled: the loop runs clean.
    testsupport::PumpPosted();
    SUCCEED();
}
} // namespace
