// What the editor says of the retuning and of the digital delay's time,
// through kyv-host snapshot with real X input over the bundle, each test on
// an X server of its own; the renders beside them go through the bundle too.
// The PNGs stay beside the test program for a look.
#include "ControllerTestSupport.h"
#include "EditorShots.h"
#include "HostTestSupport.h"
#include "PageScripts.h"
#include "platform/host/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using editorshots::Picture;
using editorshots::Rect;
using pagescripts::Layout;
using pagescripts::PngPath;

constexpr unsigned kSectionBg = pagescripts::kSectionBg;
// The parameter panel: its outline, its name (and status) text, its value.
constexpr unsigned kOutline = 0x9FB3C8;
constexpr unsigned kText = 0xE8EEF4;
constexpr unsigned kValue = 0xFF9900;
constexpr unsigned kArrow = 0xFF9900;
constexpr unsigned kKnobTrack = 0x2A3A4C;
constexpr int kRow = 14;
constexpr int kPad = 5;

// The fake microtuning library as the engine finds it, with a master present
// and every note tuned inCents off equal temperament.
std::vector<std::string> TuningSource(int inCents)
{
    return {std::string("KYV_MTS_ESP_LIBRARY=") + KYV_FAKE_MTS_MASTER, "KYV_FAKE_MTS_MASTER=1",
            "KYV_FAKE_MTS_CENTS=" + std::to_string(inCents)};
}

hosttest::RunResult Shoot(const std::string& inPng, const std::string& inScript,
                          const std::vector<std::string>& inEnvironment = {})
{
    std::vector<std::string> environment = controllertest::HostEnvironment();
    environment.insert(environment.end(), inEnvironment.begin(), inEnvironment.end());
    return hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", inPng, "--script", inScript}, environment);
}

std::string Box(const Rect& inBox)
{
    return std::to_string(inBox.mX) + "," + std::to_string(inBox.mY) + "," + std::to_string(inBox.mW) + "," +
           std::to_string(inBox.mH);
}

std::string Hex(unsigned inColour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", inColour);
    return text;
}

// The panel of the hovered control: the rows of its outline's colour as
// long as the panel, level with the control.
Rect FindPanel(const Picture& inPicture, const Rect& inControl, int inW)
{
    int top = -1, bottom = -1, left = 0;
    for (int y = std::max(0, inControl.CentreY() - 60); y < std::min(inPicture.mHeight, inControl.CentreY() + 60); ++y)
        for (int x = 0, run = 0; x <= inPicture.mWidth; ++x)
        {
            if (x < inPicture.mWidth && inPicture.NearAt(x, y, kOutline, 16))
            {
                ++run;
                continue;
            }
            if (run >= inW * 9 / 10)
            {
                top = top < 0 ? y : top;
                bottom = y;
                left = x - run;
            }
            run = 0;
        }
    return top < 0 ? Rect{} : Rect{left, top, inW, bottom - top + 1};
}

// Row inRow of a panel's text rows.
Rect PanelRow(const Rect& inPanel, int inRow)
{
    return {inPanel.mX + kPad, inPanel.mY + kPad + inRow * kRow, inPanel.mW - 2 * kPad, kRow};
}

// The retuning switch's help names it as the host does, says where a scale
// comes from and, followed live, whether a tuning source is connected: none
// in a bare home, one when the microtuning library finds a master (the
// plug-in's processing reports it). Notes then follow the source's scale; a
// render without it stays in equal temperament.
TEST(ParameterTextsShotTest, TheRetuningHelpSaysWhereTheScaleComesFromAndWhetherASourceIsThere)
{
    controllertest::IsolatedHome();
    const editorshots::GuiElement& control = Layout().Get("MTS_Retuning_Mode Control");
    ASSERT_FALSE(control.mTooltipContainer.empty());
    const Rect size = Layout().Get(control.mTooltipContainer).mRect;
    ASSERT_EQ(size.mH, 4 * kRow + 2 * kPad) << "name, value, where the scale comes from, the source";
    const Rect r = control.mRect;
    // Right of the switch, inside the panel once it shows: the page's own
    // background shows there between its controls until the panel covers it.
    // Four rows high: the panel's second text row starts just below, and an
    // edge pixel of its glyphs comes near the page's colour.
    const Rect beside = {r.mX + r.mW + 16, r.CentreY() - 3, 120, 4};
    const std::string page = pagescripts::ShowPage(pagescripts::PageTabbed("VoiceTab"));
    const std::string bare = PngPath("retuning-page.png");
    hosttest::RunResult run = Shoot(bare, page);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    ASSERT_GT(editorshots::ReadPng(bare).Count(beside.mX, beside.mY, beside.mW, beside.mH, kSectionBg, 8), 0);
    const std::string hover = page + "; move " + std::to_string(r.CentreX()) + "," + std::to_string(r.CentreY()) +
                              "; await " + Box(beside) + " no " + Hex(kSectionBg);

    const std::string none = PngPath("retuning-help-no-source.png");
    run = Shoot(none, hover);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture first = editorshots::ReadPng(none);
    const Rect panel = FindPanel(first, r, size.mW);
    ASSERT_GT(panel.mW, 0) << "no panel beside the switch";
    EXPECT_NEAR(panel.mH, size.mH, 2);
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        const Rect band = PanelRow(panel, row);
        const unsigned colour = row == 1 ? kValue : row == 2 ? kOutline : kText;
        EXPECT_GT(first.Count(band.mX, band.mY, band.mW, band.mH, colour, 40), 10) << "a row without its text";
    }
    // The status's text ends further right while no source is there ("No
    // tuning source connected") than with one ("Tuning source connected").
    const Rect status = PanelRow(panel, 3);
    const int end = editorshots::TextColumns(first, status).second;
    ASSERT_GT(end, status.mX + 40);
    const Rect tail = {end - 8, status.mY + 2, 9, status.mH - 4};
    ASSERT_GT(first.Count(tail.mX, tail.mY, tail.mW, tail.mH, kText, 60), 0);

    const std::string connected = PngPath("retuning-help-source.png");
    run = Shoot(connected, "play; " + hover + "; await " + Box(tail) + " no " + Hex(kText), TuningSource(0));
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const Picture second = editorshots::ReadPng(connected);
    ASSERT_EQ(FindPanel(second, r, size.mW).mY, panel.mY);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(editorshots::Differences(first, second, PanelRow(panel, row)), 0) << "row " << row << " changed";
    EXPECT_GT(editorshots::Differences(first, second, status), 10) << "the status reads the same";
    EXPECT_LT(editorshots::TextColumns(second, status).second, end - 8);

    // Heard: A4 tuned 50 cents up by the source, at its pitch without one.
    const auto cents = [](const std::vector<std::string>& inEnvironment) {
        const std::string wav = hosttest::tempDir() + "/retuned.wav";
        std::vector<std::string> environment = controllertest::HostEnvironment();
        environment.insert(environment.end(), inEnvironment.begin(), inEnvironment.end());
        const hosttest::RunResult render = hosttest::runHost({"render", KYV_BUNDLE, "--out", wav, "--seconds", "1.1",
                                                              "--note", "69:0:1:100", "--param", "Retuning Mode=1"},
                                                             environment);
        EXPECT_EQ(render.exitCode, 0) << render.err;
        const kyvhost::WavData data = kyvhost::readWav(wav);
        const double hz =
            hosttest::measureFrequency(data.samples.at(0), data.sampleRate, std::size_t(0.1 * data.sampleRate),
                                       std::size_t(0.95 * data.sampleRate));
        return 1200.0 * std::log2(hz / 440.0);
    };
    EXPECT_NEAR(cents({}), 0.0, 1.0);
    EXPECT_NEAR(cents(TuningSource(50)), 50.0, 1.0);
}

// The digital delay shows the one control that sets its time: the free time
// with Sync off, the note value with Sync on, in one place.
TEST(ParameterTextsShotTest, TheDigitalDelayShowsTheTimeControlThatActs)
{
    controllertest::IsolatedHome();
    const Rect knob = Layout().Get("Fx1DigiDelayTime Control").mRect;
    const Rect box = Layout().Get("Fx1DigiDelayRatio Control").mRect;
    ASSERT_EQ(box.mX, knob.mX) << "one place for both";
    const Rect arrow = {box.mX + box.mW - 14, box.mY, 14, box.mH};
    const std::string page = pagescripts::ShowPage(pagescripts::PageTabbed("Fx12Tab"));
    for (const bool sync : {false, true})
    {
        SCOPED_TRACE(sync);
        const std::string png = PngPath(sync ? "digital-delay-synced.png" : "digital-delay-free.png");
        const hosttest::RunResult run = Shoot(png, std::string("param Fx 1 Type=0.272727; param Fx 1 DigiDelaySync=") +
                                                       (sync ? "1" : "0") + "; " + page);
        ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
        const Picture picture = editorshots::ReadPng(png);
        const int ring = picture.Count(knob.mX, knob.mY, knob.mW, knob.mH, kKnobTrack, 12);
        const int pointer = picture.Count(arrow.mX, arrow.mY, arrow.mW, arrow.mH, kArrow, 40);
        if (sync)
        {
            EXPECT_EQ(ring, 0) << "the free time's knob is in view";
            EXPECT_GT(pointer, 5) << "no note value list";
        }
        else
        {
            EXPECT_GT(ring, 10) << "no free time knob";
            EXPECT_EQ(pointer, 0) << "the note value's list is in view";
        }
    }
}

} // namespace
