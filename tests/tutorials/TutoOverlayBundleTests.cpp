// The tutorial overlay in the real bundle, through kyv-host snapshot: a step
// that highlights the home page's "Choose by picture" button and the
// algorithm chooser it opens. The chooser is hidden when the step starts, so
// the overlay first darkens where it will be; once the button's click shows
// it, its pixels must be as bright as without a tutorial and a click on one of
// its pictures must reach it (an edit of the algorithm), and when that click
// closes it, its place must be dark again. The tutorial is installed into a
// copy of the bundle; the PNGs stay beside the test program for a look.
#include "EditorHomeTest.h"
#include "PageScripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;

std::string ClickAt(const Rect& inRect)
{
    return "click " + std::to_string(inRect.CentreX()) + "," + std::to_string(inRect.CentreY()) + "; sync";
}

// The section background, as drawn and under the overlay's black at alpha 100.
constexpr unsigned kSectionBg = pagescripts::kSectionBg;
constexpr unsigned kDimmedSectionBg = 0x0D1720;
// A button's background, as drawn.
constexpr unsigned kButtonBg = 0x22344A;

// The welcome prompt's Yes once its orange title shows, then, once the list
// it opens shows its orange title, the first tutorial of it (the installed
// "00_Late.xml" sorts before the shipped tour): the tour has begun once the
// header is darkened.
constexpr const char* kStartFirstTutorial = "await 190,208,110,22 #FF9900; click 565,376; await 262,186,60,10 #FF9900; "
                                            "click 275,229; await 90,0,30,10 #9B5D00";

class TutoOverlayBundleTest : public editorhome::EditorHomeTest
{
protected:
    void SetUp() override
    {
        EditorHomeTest::SetUp();
        const fs::path copy = fs::path(mDir) / "bundle" / "KYV V.vst3";
        hosttest::copyBundle(KYV_BUNDLE, copy.string());
        mBundle = copy.string();
        std::ofstream(copy / "Contents" / "Resources" / "gui_xml" / "tutorials" / "00_Late.xml")
            << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <screen cond="next" title="Pictures" components="Choose Algorithm Button;Algorithm Chooser">
    <body style="body" text="Open the pictures and pick one."/>
  </screen>
  <screen cond="next" title="Done"><body style="body" text="The end"/></screen>
</rootnode>
)";
    }

    // Each run is a first start: the welcome prompt shows, and its Yes opens
    // the tutorial list.
    void WelcomeDue() const
    {
        const fs::path prefs = fs::path(mDir) / "userdata" / "Vorlake" / "KYV V" / "plugin.pref.xml";
        fs::create_directories(prefs.parent_path());
        std::ofstream(prefs) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
                                "\t<gui name=\"StartTutoOnLaunch\" value=\"1.000000\"/>\n</rootnode>\n";
    }

    Picture InStep(const std::string& inPng, const std::string& inScript, std::vector<std::string> inOptions = {})
    {
        WelcomeDue();
        return Shoot(inPng, std::string(kStartFirstTutorial) + "; " + inScript + "; move 790,130; sync",
                     std::move(inOptions));
    }
};

TEST_F(TutoOverlayBundleTest, AChooserShownDuringTheStepIsBrightAndTakesItsClicks)
{
    const Rect button = Layout().Get("Choose Algorithm Button").mRect;
    const Rect chooser = Layout().Get("Algorithm Chooser").mRect;
    const Rect choice = Layout().Get("Algorithm Choice 2").mRect;
    // The chooser's title row, left of its Close button: section background
    // but for the title's text, and far from the tutorial's panel.
    const Rect titleRow{chooser.mX + 420, chooser.mY, 280, 16};

    const Picture started = InStep("tuto-late-started.png", "sync");
    ASSERT_EQ(started.mWidth, 800);
    EXPECT_GT(started.Count(button.mX + 4, button.mY + 2, 20, button.mH - 4, kButtonBg, 4), 20 * 16)
        << "the highlighted button is dark";
    EXPECT_GT(started.Count(titleRow.mX, titleRow.mY, titleRow.mW, titleRow.mH, kDimmedSectionBg, 4),
              titleRow.Area() * 9 / 10)
        << "the editor under the hidden chooser is not darkened";

    const Picture opened = InStep("tuto-late-opened.png", ClickAt(button));
    EXPECT_GT(opened.Count(titleRow.mX, titleRow.mY, titleRow.mW, titleRow.mH, kSectionBg, 4), titleRow.Area() * 9 / 10)
        << "the chooser shown during the step stays dark";
    // Its second picture's frame, right of the number above the drawing.
    EXPECT_GT(opened.Count(choice.mX + 60, choice.mY + 2, 30, 10, kButtonBg, 4), 30 * 10 * 9 / 10)
        << "the chooser's second picture is dark";

    // Its second picture chooses algorithm 2 (1 of 31 steps) and closes the
    // chooser: the host gets one gesture, and the place is dark again.
    const std::string edits = pagescripts::PngPath("tuto-late-edits.txt");
    const Picture picked = InStep("tuto-late-picked.png", ClickAt(button) + "; " + ClickAt(choice), {"--edits", edits});
    EXPECT_EQ(editorshots::ReadLines(edits),
              (std::vector<std::string>{"beginEdit 0", "performEdit 0 0.032258", "endEdit 0"}))
        << "the click on the chooser did not reach it";
    EXPECT_GT(picked.Count(titleRow.mX, titleRow.mY, titleRow.mW, titleRow.mH, kDimmedSectionBg, 4),
              titleRow.Area() * 9 / 10)
        << "the closed chooser's place stays bright";
    EXPECT_GT(picked.Count(button.mX + 4, button.mY + 2, 20, button.mH - 4, kButtonBg, 4), 20 * 16)
        << "the highlighted button is dark after the chooser closed";
}

} // namespace
