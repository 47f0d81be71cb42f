// The copy icon driven as the copy selector drives it, and the web browser
// placeholder with and without its runtime folder.
#include "EnvelopeTestSupport.h"
#include "PngOut.h"
#include "preset_log_capture.h"

#include "widgets/display/CopyIcon.h"
#include "widgets/display/WebBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Vorlake::JuceVorlakeLib::CopyIcon;
using Vorlake::JuceVorlakeLib::WebBrowser;

namespace
{
using namespace envtest;

using displaytest::WritePng;

// Both paths are made canonical first, so links and ".." cannot disguise where a folder really
// lies, and the folder need not exist yet. The slash added to the root keeps siblings apart: with
// root /tmp/a, /tmp/a/x is below it, while /tmp/ab and /tmp/a itself are not.
bool IsBelow(const fs::path& inPath, const char* inRoot)
{
    // getenv gives null for an unset variable, and a path cannot be built from null. Unset and
    // empty both mean there is no root, so nothing counts as below it.
    if (inRoot == nullptr || *inRoot == '\0')
        return false;
    const std::string root = fs::weakly_canonical(inRoot).string() + "/";
    return fs::weakly_canonical(inPath).string().rfind(root, 0) == 0;
}

// One matching root is enough, and with neither variable set the answer is false, which makes the
// browser test skip before it deletes anything.
bool InsideTestFolders(const fs::path& inPath)
{
    return IsBelow(inPath, std::getenv("KYV_TEST_TMP")) || IsBelow(inPath, std::getenv("XDG_DATA_HOME"));
}

class SmallDisplayWidgetTest : public envtest::EnvelopeTest
{
protected:
    // The attributes are pasted into the node as they are, so they must be well-formed XML and
    // must not repeat one already given here. The index expression evaluates to 3, while
    // UpdateStatus counts items from 0, so the tests address this icon as item 2.
    CopyIcon& BuildIcon(const std::string& inAttributes)
    {
        EXPECT_TRUE(Build("<copyicon title=\"Icon\" x=\"0\" y=\"0\" w=\"40\" h=\"40\" index=\"1+2\" "
                          "default-color=\"FF101010\" selected-color=\"FF202020\" active-color=\"FF303030\" "
                          "default-circle-color=\"FF404040\" active-circle-color=\"FF8080FF\" " +
                          inAttributes + "/>"))
            << Error();
        return Get<CopyIcon>("Icon");
    }
};

// Until the copy selector first tells it a status the icon keeps the colours
// its node gives it.
TEST_F(SmallDisplayWidgetTest, CopyIconKeepsItsOwnColoursUntilItHasAStatus)
{
    CopyIcon& icon = BuildIcon(R"(bg-color="FF00A000")");
    const juce::Image idle = icon.createComponentSnapshot(icon.getLocalBounds());
    EXPECT_EQ(idle.getPixelAt(20, 20), juce::Colour(0xFF00A000u)) << "the disc is the node's colour";
    // Even the idle status counts as a first status: from here on the disc takes the default
    // circle colour instead of bg-color.
    icon.UpdateStatus(2, CopyIcon::kIdle);
    const juce::Image driven = icon.createComponentSnapshot(icon.getLocalBounds());
    EXPECT_EQ(driven.getPixelAt(20, 20), juce::Colour(0xFF404040u)) << "the default circle colour";
}

TEST_F(SmallDisplayWidgetTest, CopyIconColoursFollowTheStatusOfItsOwnItem)
{
    CopyIcon& icon = BuildIcon("");
    EXPECT_EQ(icon.GetIndex(), 3);
    // The active circle colour is stored dimmed: 0x80 -> 0x62, 0xFF -> 0xC4.
    EXPECT_EQ(icon.mActiveCircleColour, juce::Colour(0xFF6262C4u));
    struct Case
    {
        int mItem;
        int mStatus;
        juce::uint32 mForeground;
        juce::uint32 mBackground;
    };
    // The rows run in order on one icon and build on each other. The second row addresses item 0,
    // so it must still show what the first row left; the last uses a status outside the named
    // ones, which turns both colours transparent.
    const Case cases[] = {
        {2, CopyIcon::kSelected, 0xFF202020u, 0xFF6262C4u},
        {0, CopyIcon::kCopySource, 0xFF202020u, 0xFF6262C4u}, // another item: nothing changes
        {2, CopyIcon::kCopySource, 0xFF303030u, 0xFF6262C4u},
        {2, CopyIcon::kHovered, 0xFF101010u, 0xFF404040u}, // hover colours are off
        {2, CopyIcon::kIdle, 0xFF101010u, 0xFF404040u},
        {2, 7, 0x00000000u, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        icon.UpdateStatus(c.mItem, c.mStatus);
        EXPECT_EQ(icon.GetShownForeground(), juce::Colour(c.mForeground)) << c.mItem << "/" << c.mStatus;
        EXPECT_EQ(icon.GetShownBackground(), juce::Colour(c.mBackground)) << c.mItem << "/" << c.mStatus;
    }
    // The last row left the icon transparent, so it needs a known status again before its picture
    // is taken.
    icon.UpdateStatus(2, CopyIcon::kCopySource);
    const juce::Image picture = icon.createComponentSnapshot(icon.getLocalBounds());
    WritePng(picture, "copy_icon_source");
    EXPECT_EQ(picture.getPixelAt(20, 20), juce::Colour(0xFF6262C4u)); // the disc
    // The pixel lies about 26 px from the centre of the 40 px icon, beyond the 20 px radius that a
    // disc can have there.
    EXPECT_EQ(picture.getPixelAt(1, 1).getAlpha(), 0);                // outside the disc
}

// A foreground fill is painted over the disc, under the text.
TEST_F(SmallDisplayWidgetTest, CopyIconPaintsItsForegroundOverTheDisc)
{
    CopyIcon& icon = BuildIcon(R"(fg-color="FFFF0000")");
    // In this status the disc would be 6262C4 at the centre, so a red pixel there can only come
    // from the foreground fill.
    icon.UpdateStatus(2, CopyIcon::kCopySource);
    const juce::Image picture = icon.createComponentSnapshot(icon.getLocalBounds());
    WritePng(picture, "copy_icon_foreground");
    EXPECT_EQ(picture.getPixelAt(20, 20), juce::Colour(0xFFFF0000u)) << "the foreground over the disc";
}

TEST_F(SmallDisplayWidgetTest, CopyIconShownOnlyAsCopySource)
{
    CopyIcon& icon = BuildIcon(R"(show-on-copy="1" tooltip-copy="Copy" tooltip-paste="Paste here")");
    EXPECT_EQ(icon.mTooltip, "Copy");
    icon.UpdateStatus(2, CopyIcon::kCopySource);
    EXPECT_TRUE(icon.isVisible());
    // The tooltip depends on both the copy state and the status: with a copy pending, the source
    // icon offers to cancel, and an icon that is not the source offers to paste.
    icon.SetCopyState(1);
    EXPECT_EQ(icon.mTooltip, CopyIcon::kCancelTooltip);
    // Still pending: leaving the source status keeps it shown.
    icon.UpdateStatus(2, CopyIcon::kIdle);
    EXPECT_TRUE(icon.isVisible());
    icon.SetCopyState(1);
    EXPECT_EQ(icon.mTooltip, "Paste here");
    icon.UpdateStatus(2, CopyIcon::kCopySource);
    // Ending the copy while the icon is the source also puts its status back to idle.
    icon.SetCopyState(0);
    EXPECT_EQ(icon.GetStatus(), CopyIcon::kIdle);
    EXPECT_EQ(icon.mTooltip, "Copy");
    icon.SetCopyState(0);
    // The same two statuses as before, now with no copy pending: this time leaving the source
    // status hides the icon.
    icon.UpdateStatus(2, CopyIcon::kCopySource);
    icon.UpdateStatus(2, CopyIcon::kIdle);
    EXPECT_FALSE(icon.isVisible());
}

// The copy and paste tooltips work as a pair. With only one given the text stays empty, and
// changes of the copy state do not bring it back.
TEST_F(SmallDisplayWidgetTest, CopyIconWithOneTooltipKeepsNone)
{
    CopyIcon& icon = BuildIcon(R"(tooltip-copy="Copy")");
    EXPECT_EQ(icon.mTooltip, "");
    icon.SetCopyState(1);
    icon.SetCopyState(0);
    EXPECT_EQ(icon.mTooltip, "");
}

TEST_F(SmallDisplayWidgetTest, CopyIconPulseReturnsToItsColours)
{
    CopyIcon& icon = BuildIcon("");
    icon.UpdateStatus(2, CopyIcon::kSelected);
    icon.StartPulse();
    // The callback is called by hand, so the pulse advances by a fixed number of steps and not by
    // elapsed time.
    for (int i = 0; i < 13; ++i)
        icon.timerCallback();
    // Half way up the first ramp.
    EXPECT_NE(icon.GetShownForeground(), juce::Colour(0xFF202020u));
    // Together with the 13 steps above this makes 91, by which time the pulse must have stopped
    // its own timer and restored the selected colours.
    for (int i = 0; i < 3 * 26; ++i)
        icon.timerCallback();
    EXPECT_FALSE(icon.isTimerRunning());
    EXPECT_EQ(icon.GetShownForeground(), juce::Colour(0xFF202020u));
    EXPECT_EQ(icon.GetShownBackground(), juce::Colour(0xFF6262C4u));
}

// With hover colours on, the hovered disc is the icon's own hover colour, or
// the drawables' default (transparent) when its node gives none: never the
// colour the last status left on the disc.
TEST_F(SmallDisplayWidgetTest, CopyIconHoverDiscIsItsOwnHoverColourElseTheDefault)
{
    struct Case
    {
        const char* mAttributes;
        juce::uint32 mHover;
    };
    for (const Case& c : {Case{R"(hover="1" hover-color="FF00FF00")", 0xFF00FF00u}, Case{R"(hover="1")", 0u}})
    {
        // Each round builds a new icon, so the reference is fetched again and not kept across
        // rounds.
        CopyIcon& icon = BuildIcon(c.mAttributes);
        // Selecting first leaves 6262C4 on the disc, so a hover that merely kept the old colour
        // would show up in the next check.
        icon.UpdateStatus(2, CopyIcon::kSelected);
        icon.UpdateStatus(2, CopyIcon::kHovered);
        EXPECT_EQ(icon.GetShownBackground(), juce::Colour(c.mHover)) << c.mAttributes;
        icon.UpdateStatus(2, CopyIcon::kSelected);
        // Hovering by mouse takes another path than the hovered status: the disc changes, but the
        // foreground stays that of the selected status, and leaving restores the disc.
        icon.mouseEnter(MouseEventAt(icon, 20.0f, 20.0f, {}, 20.0f, 20.0f));
        const juce::Image entered = icon.createComponentSnapshot(icon.getLocalBounds());
        EXPECT_EQ(entered.getPixelAt(20, 20).getARGB(), c.mHover) << c.mAttributes << ": the disc on entering";
        EXPECT_EQ(icon.GetShownForeground(), juce::Colour(0xFF202020u)) << c.mAttributes;
        icon.mouseExit(MouseEventAt(icon, 50.0f, 50.0f, {}, 20.0f, 20.0f));
        EXPECT_EQ(icon.GetShownBackground(), juce::Colour(0xFF6262C4u)) << c.mAttributes << ": left";
    }
}

TEST_F(SmallDisplayWidgetTest, WebBrowserLogsAMissingRuntimeFolderOnce)
{
    const fs::path folder = WebBrowser::GetExpectedWebViewFolder();
    // The folder is deleted with all its contents below, so its path must at least name webview2
    // before the test goes on.
    ASSERT_NE(folder.string().find("webview2"), std::string::npos);
    // The folder is removed and made again: only one below the test's own
    // folders, never a runtime folder of the user's (a shell that exports a
    // data folder of its own and runs this program by hand).
    if (!InsideTestFolders(folder))
        GTEST_SKIP() << folder << " is not inside this test's folders";
    // With an error code remove_all reports a failure here instead of throwing.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    {
        presettest::LogCapture capture;
        // The level must be set before Build, because the folder is looked up and the message
        // logged while the widget is being built.
        CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
        ASSERT_TRUE(Build(R"(<webbrowser title="Web" x="0" y="0" w="120" h="40"/>)")) << Error();
        EXPECT_NE(capture.Find("[WebBrowser] unable to find webview2 folder in ProgramData folder: " + folder.string()),
                  "");
        EXPECT_EQ(Get<WebBrowser>("Web").GetWebViewFolder(), "");
    }
    // An empty folder is enough for the lookup to succeed. The widget has to be built again to see
    // it.
    fs::create_directories(folder);
    {
        presettest::LogCapture capture;
        ASSERT_TRUE(Build(R"(<webbrowser title="Web" x="0" y="0" w="120" h="40"/>)")) << Error();
        EXPECT_EQ(capture.Find("[WebBrowser]"), "");
        WebBrowser& browser = Get<WebBrowser>("Web");
        EXPECT_EQ(browser.GetWebViewFolder(), folder.string());
        EXPECT_EQ(browser.GetText(), "Loading...");
        const juce::Image picture = browser.createComponentSnapshot(browser.getLocalBounds());
        WritePng(picture, "web_browser");
        EXPECT_EQ(picture.getPixelAt(118, 2), juce::Colours::white);
        // Counting dark pixels, not comparing exact ones, keeps the check independent of the font
        // and its smoothing.
        int dark = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                dark += picture.getPixelAt(x, y).getBrightness() < 0.3f;
        EXPECT_GT(dark, 10) << "the text shows";
    }
    // An ASSERT that fails above returns before this line; the removal at the start of the test
    // clears what such a run leaves behind.
    fs::remove_all(folder, ignored);
}
} // namespace
