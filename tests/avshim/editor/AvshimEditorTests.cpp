// The KYV V editor inside the AAX window of aax-probe (an X server of the
// test's own): it shows what kyv-host snapshot shows, its size is the AAX
// view size, it opens again after a close, and a knob dragged with real X
// input reaches the AAX host as touch, drag and release of its parameter.
#include "EditorShots.h"
#include "ProbeSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using avshimtest::CommandRun;
using avshimtest::Lines;
using avshimtest::ProbeFolder;
using avshimtest::Quoted;

namespace
{
constexpr const char* kSoftware = "KYV_EDITOR_SOFTWARE=1";

std::vector<std::string> AaxCalls(const std::string& inOutput)
{
    std::vector<std::string> calls;
    for (const std::string& line : Lines(inOutput))
        if (line.rfind("AAX ", 0) == 0)
            calls.push_back(line);
    return calls;
}

std::size_t Count(const std::vector<std::string>& inLines, const std::string& inLine)
{
    return static_cast<std::size_t>(std::count(inLines.begin(), inLines.end(), inLine));
}
} // namespace

TEST(AvshimEditor, ShowsTheEditorOfKyvHostSnapshotAndReopens)
{
    ProbeFolder folder("editor_cycles");
    folder.InstallBundle(KYV_BUNDLE);
    const std::string png = (folder.Root() / "e.png").string();
    const CommandRun run = folder.Probe("editor --out " + Quoted(png) + " --cycles 3", kSoftware);
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    const std::vector<std::string> calls = AaxCalls(run.mOutput);
    // Asked before any window, the size stays the host's; then the view's own.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "AAX GetViewSize: result 0, -1x-1");
    EXPECT_EQ(Count(calls, "AAX SetViewContainer window"), 3u);
    EXPECT_EQ(Count(calls, "AAX SetViewContainer none"), 3u);
    EXPECT_EQ(Count(calls, "AAX GetViewSize: result 0, 800x600"), 4u) << run.mOutput;

    const std::string reference = (folder.Root() / "s.png").string();
    const CommandRun snapshot =
        folder.Run(Quoted(KYV_HOST) + " snapshot " + Quoted(KYV_BUNDLE) + " --out " + Quoted(reference), kSoftware);
    ASSERT_EQ(snapshot.mStatus, 0) << snapshot.mOutput;
    const editorshots::Picture shown = editorshots::ReadPng(png);
    const editorshots::Picture expected = editorshots::ReadPng(reference);
    ASSERT_EQ(shown.mWidth, 800);
    ASSERT_EQ(shown.mHeight, 600);
    ASSERT_EQ(expected.mWidth, shown.mWidth);
    ASSERT_EQ(expected.mHeight, shown.mHeight);
    // The header (logo, preset name, its orange) and the operator page (the
    // first operator's button, its switch, its level knob), the keyboard.
    const int probes[][2] = {{30, 20},   {150, 10},  {400, 23},  {364, 75}, {335, 177},
                             {383, 177}, {495, 177}, {700, 400}, {200, 520}};
    for (const auto& probe : probes)
        EXPECT_TRUE(shown.NearAt(probe[0], probe[1], expected.Pixel(probe[0], probe[1]), 8))
            << probe[0] << "," << probe[1] << ": " << std::hex << shown.Pixel(probe[0], probe[1]) << " against "
            << expected.Pixel(probe[0], probe[1]);
    // Not a blank window: the header's orange is there.
    EXPECT_GT(shown.Count(0, 0, 800, 45, 0xFF9900), 2000);
}

TEST(AvshimEditor, AKnobDraggedIsTouchedDraggedAndReleasedInTheHost)
{
    ProbeFolder folder("editor_drag");
    folder.InstallBundle(KYV_BUNDLE);
    const std::string png = (folder.Root() / "d.png").string();
    // The second operator's level knob, dragged up.
    const CommandRun run =
        folder.Probe("editor --out " + Quoted(png) + " --script " + Quoted("drag 495,230 495,190"), kSoftware);
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    const std::vector<std::string> calls = AaxCalls(run.mOutput);
    const auto down = std::find_if(calls.begin(), calls.end(), [](const std::string& inCall) {
        return inCall.rfind("AAX HandleParameterMouseDown ", 0) == 0;
    });
    ASSERT_NE(down, calls.end()) << run.mOutput;
    const std::string id = down->substr(29, down->find(' ', 29) - 29);
    const auto up = std::find(down, calls.end(), "AAX HandleParameterMouseUp " + id + " modifiers 0");
    ASSERT_NE(up, calls.end()) << run.mOutput;
    EXPECT_EQ(*(down + 1), "AAX TouchParameter " + id);
    EXPECT_EQ(*(up - 1), "AAX ReleaseParameter " + id);
    int drags = 0, values = 0;
    for (auto call = down; call != up; ++call)
    {
        drags += *call == "AAX HandleParameterMouseDrag " + id + " modifiers 0" ? 1 : 0;
        values += call->rfind("AAX SetParameterNormalizedValue " + id + " ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(drags, 1);
    EXPECT_EQ(values, drags);
}

TEST(AvshimEditor, TheVstKindsEditorShowsAndTakesItsSizeAtTheFirstWakeUp)
{
    ProbeFolder folder("editor_vst2");
    folder.InstallVst2(KYV_BUNDLE);
    const std::string png = (folder.Root() / "v.png").string();
    const CommandRun run =
        folder.ProbeModule(AVSHIM_VST2_MODULE, "editor --out " + Quoted(png) + " --cycles 2", kSoftware);
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    const std::vector<std::string> calls = AaxCalls(run.mOutput);
    // Once per opening, from the first wake-up after it.
    EXPECT_EQ(Count(calls, "AAX SetViewSize 800x600"), 2u) << run.mOutput;
    const editorshots::Picture shown = editorshots::ReadPng(png);
    ASSERT_EQ(shown.mWidth, 800);
    EXPECT_GT(shown.Count(0, 0, 800, 45, 0xFF9900), 2000);
    // The first operator's button and switch.
    EXPECT_TRUE(shown.NearAt(335, 177, 0x2040A0, 8)) << std::hex << shown.Pixel(335, 177);
    EXPECT_TRUE(shown.NearAt(383, 177, 0x2EB65D, 8)) << std::hex << shown.Pixel(383, 177);
}

// Presses reach the editor of the "vst" kind as they do the plug-in's own:
// a click on the "Op 1" tab shows the first operator's page.
TEST(AvshimEditor, AClickInTheVstKindsEditorChangesItsPage)
{
    ProbeFolder folder("editor_vst2_click");
    folder.InstallVst2(KYV_BUNDLE);
    const std::string png = (folder.Root() / "p.png").string();
    const CommandRun run = folder.ProbeModule(
        AVSHIM_VST2_MODULE, "editor --out " + Quoted(png) + " --script " + Quoted("click 414,75"), kSoftware);
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    const editorshots::Picture shown = editorshots::ReadPng(png);
    ASSERT_EQ(shown.mWidth, 800);
    ASSERT_EQ(shown.mHeight, 600);
    // The orange of the selected tab has moved from "Home" to "Op 1".
    EXPECT_GT(shown.Count(394, 66, 40, 18, 0xFF9900), 400) << std::hex << shown.Pixel(400, 70);
    EXPECT_LT(shown.Count(344, 66, 40, 18, 0xFF9900), 40) << std::hex << shown.Pixel(350, 70);
    // The home page's operator list (the first operator's button, its
    // switch) has given way to the operator page's settings ("On").
    EXPECT_FALSE(shown.NearAt(335, 177, 0x2040A0, 8)) << std::hex << shown.Pixel(335, 177);
    EXPECT_FALSE(shown.NearAt(383, 177, 0x2EB65D, 8)) << std::hex << shown.Pixel(383, 177);
    EXPECT_TRUE(shown.NearAt(30, 153, 0x2EB65D, 24)) << std::hex << shown.Pixel(30, 153);
}

// The editor's own size choice (ctrl and the keypad's plus: the next of its
// sizes, 125%) asks the AAX host for a window of the new size, and draws at
// it; in both kinds of the shell.
TEST(AvshimEditor, TheEditorsNextSizeResizesTheAaxView)
{
    struct Kind
    {
        const char* mName;
        const char* mModule;
        bool mVst2;
    };
    const Kind kinds[] = {{"vst3", AVSHIM_MODULE, false}, {"vst", AVSHIM_VST2_MODULE, true}};
    for (const Kind& kind : kinds)
    {
        SCOPED_TRACE(kind.mName);
        ProbeFolder folder(std::string("editor_zoom_") + kind.mName);
        if (kind.mVst2)
            folder.InstallVst2(KYV_BUNDLE);
        else
            folder.InstallBundle(KYV_BUNDLE);
        const std::string png = (folder.Root() / "z.png").string();
        const CommandRun run = folder.ProbeModule(
            kind.mModule, "editor --out " + Quoted(png) + " --script " + Quoted("key ctrl+KP_Add; sync"), kSoftware);
        ASSERT_EQ(run.mStatus, 0) << run.mOutput;
        const std::vector<std::string> calls = AaxCalls(run.mOutput);
        EXPECT_EQ(Count(calls, "AAX SetViewSize 1000x750"), 1u) << run.mOutput;
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[calls.size() - 2], "AAX GetViewSize: result 0, 1000x750") << run.mOutput;
        const editorshots::Picture shown = editorshots::ReadPng(png);
        ASSERT_EQ(shown.mWidth, 1000);
        ASSERT_EQ(shown.mHeight, 750);
        // The header's orange reaches the new right edge, the keyboard the
        // new bottom: the content is drawn at the size, not cropped or padded.
        EXPECT_GT(shown.Count(800, 0, 200, 56, 0xFF9900), 2000);
        EXPECT_GT(shown.Count(0, 700, 1000, 40, 0xFFFFFF, 40), 5000);
    }
}
