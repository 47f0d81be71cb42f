// The header's output scope in the built bundle through kyv-host snapshot:
// with factory presets of quiet and loud output held, the trace stands as
// high as their level at the GUI file's zoom (a quiet one clearly drawn, a
// louder one higher), and once the sound has ended the trace lies flat. The
// PNGs stay beside the test program.
#include "ControllerTestSupport.h"

#include "EditorShots.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{

using editorshots::Picture;

const std::string kFactory = std::string(KYV_BUNDLE) + "/Contents/preset/KYV V/Factory/Factory/";
// The software trace's stroke.
constexpr unsigned kTrace = 0x21DD98;

class ScopeSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override { controllertest::IsolatedHome(); }

    static const editorshots::GuiLayout& Gui()
    {
        static const editorshots::GuiLayout layout(std::string(KYV_BUNDLE) + "/Contents/Resources/KYV V_gui.xml");
        return layout;
    }
    static std::string PngPath(const std::string& inName)
    {
        const char* folder = std::getenv("KYV_PNG_DIR");
        return std::string(folder != nullptr ? folder : hosttest::tempDir().c_str()) + "/" + inName;
    }
    // The editor with the preset loaded after the script, settled inSettle ms.
    Picture Shoot(const std::string& inPng, const std::string& inPreset, const std::string& inScript, int inSettle)
    {
        const std::string png = PngPath(inPng);
        const hosttest::RunResult result =
            hosttest::runHost({"snapshot", KYV_BUNDLE, "--out", png, "--state-in", kFactory + inPreset, "--script",
                               inScript, "--settle", std::to_string(inSettle)},
                              controllertest::HostEnvironment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return editorshots::ReadPng(png);
    }

    // Waits until the box shows the trace's stroke (or, with inNo, none of it).
    static std::string Await(int inX, int inY, int inW, int inH, bool inNo = false)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "await %d,%d,%d,%d %s#%06X", inX, inY, inW, inH, inNo ? "no " : "", kTrace);
        return text;
    }

    struct Span
    {
        int mTop = -1;
        int mBottom = -1;
        int Height() const { return mTop < 0 ? 0 : mBottom - mTop + 1; }
    };
    // The rows of the scope that hold the trace's colour.
    static Span TraceSpan(const Picture& inPicture, const editorshots::Rect& inScope)
    {
        Span span;
        for (int y = inScope.mY; y < inScope.mY + inScope.mH; ++y)
            if (inPicture.Count(inScope.mX, y, inScope.mW, 1, kTrace, 48) > 0)
            {
                if (span.mTop < 0)
                    span.mTop = y;
                span.mBottom = y;
            }
        return span;
    }
};

// Crystal Bells is a chord, the organ a quiet single note and the init sound
// (one sine at full level) a louder one: each is drawn at least a quarter of
// the scope high while held, and the organ lower than the init sound: the
// trace shows the level, not a gain fitted to it. The organ and the init
// sound end with their release, so half a second later the trace is flat
// (the stroke's own width) in the middle. The bells ring on after the
// release, softer and softer: half a second later the ring is still drawn,
// and the trace is flat once it has died away.
TEST_F(ScopeSnapshotTest, TheHeldSoundIsDrawnAtItsLevelAndLiesFlatWhenItEnds)
{
    struct Case
    {
        const char* mPreset;
        const char* mNotes;
        const char* mTag;
        int mFlatAfterMs;
    };
    const editorshots::Rect scope = Gui().Get("Output Scope").mRect;
    ASSERT_GT(scope.mH, 20);
    std::map<std::string, int> heldHeights;
    for (const Case& c : {Case{"Crystal Bells", "note 60; note 64; note 67", "bells", 2500},
                          Case{"Drawbar Organ", "note 60", "organ", 500}, Case{"Default", "note 60", "default", 500}})
    {
        SCOPED_TRACE(c.mPreset);
        // Held until the trace reaches out of the middle fifth on both sides.
        const int reach = scope.mH / 10;
        const std::string held =
            std::string(c.mNotes) + "; " + Await(scope.mX, scope.mY, scope.mW, scope.CentreY() - reach - scope.mY) +
            "; " +
            Await(scope.mX, scope.CentreY() + reach + 1, scope.mW, scope.mY + scope.mH - scope.CentreY() - reach - 1);
        const Span drawn = TraceSpan(Shoot(std::string("scope-held-") + c.mTag + ".png", c.mPreset, held, 300), scope);
        std::printf("%s held: trace rows %d..%d (%d of %d)\n", c.mPreset, drawn.mTop, drawn.mBottom, drawn.Height(),
                    scope.mH);
        EXPECT_GE(drawn.Height() * 4, scope.mH) << "trace rows " << drawn.mTop << ".." << drawn.mBottom;
        heldHeights[c.mTag] = drawn.Height();

        const std::string release = held + "; release all";
        // Released until the stroke has left every row but the four around the middle.
        const int above = scope.CentreY() - 2 - scope.mY;
        const int below = scope.CentreY() + 2;
        const std::string ended = release + "; " + Await(scope.mX, scope.mY, scope.mW, above, true) + "; " +
                                  Await(scope.mX, below, scope.mW, scope.mY + scope.mH - below, true);
        if (c.mFlatAfterMs > 500)
        {
            const Span ringing =
                TraceSpan(Shoot(std::string("scope-ringing-") + c.mTag + ".png", c.mPreset, release, 500), scope);
            std::printf("%s 0.5 s after the release: %d rows\n", c.mPreset, ringing.Height());
            EXPECT_GT(ringing.Height(), 4) << "the bells still sound, but the trace is flat";
        }
        const Span left =
            TraceSpan(Shoot(std::string("scope-released-") + c.mTag + ".png", c.mPreset, ended, c.mFlatAfterMs), scope);
        std::printf("%s %d ms after the release: trace rows %d..%d (%d)\n", c.mPreset, c.mFlatAfterMs, left.mTop,
                    left.mBottom, left.Height());
        EXPECT_GT(left.Height(), 0) << "no flat line drawn";
        EXPECT_LE(left.Height(), 4) << "trace rows " << left.mTop << ".." << left.mBottom;
        EXPECT_LE(std::abs((left.mTop + left.mBottom) / 2 - scope.CentreY()), 2) << "the flat line is off the middle";
    }
    EXPECT_LT(heldHeights["organ"] + scope.mH / 5, heldHeights["default"])
        << "the quiet organ is drawn as high as the init sound";
}

} // namespace
