// The joystick path editor built from GUI XML against a small parameter
// model: points added and removed with the mouse, snapping onto the first
// point, the edited point mirrored both ways, the slots, the feedback marker
// and what it paints (PNG written beside the test program).
#include "EnvelopeTestSupport.h"
#include "PngOut.h"

#include "widgets/JoystickPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

using Vorlake::JuceVorlakeLib::JoystickPath;

namespace
{
using namespace envtest;

using displaytest::WritePng;

constexpr int kPoints = 8;
constexpr float kSize = 400.0f;
constexpr float kPointSize = 80.0f;

const std::vector<std::pair<std::string, std::string>> kBlocks{{"X", "First Point X"},
                                                               {"Y", "First Point Y"},
                                                               {"RS", "First Point Rate Synced"},
                                                               {"RU", "First Point Rate UnSynced"}};
const std::vector<std::pair<std::string, std::string>> kSingles{{"Last", "Last Active Point Index"},
                                                                {"FbNext", "Feedback Next Point"},
                                                                {"FbPos", "Feedback Position In Segment"},
                                                                {"Edited", "Edited Point"},
                                                                {"EdX", "Edited X"},
                                                                {"EdY", "Edited Y"},
                                                                {"EdRS", "Edited Rate Synced"},
                                                                {"EdRU", "Edited Rate UnSynced"}};

class JoystickPathTest : public envtest::EnvelopeTest
{
protected:
    JoystickPathTest()
    {
        for (const auto& block : kBlocks)
            for (int i = 0; i < kPoints; ++i)
                Add(block.first + std::to_string(i), 0, 0.5f);
        for (const auto& single : kSingles)
        {
            const bool discrete = single.first == "Last" || single.first == "FbNext" || single.first == "Edited";
            Add(single.first, discrete ? kPoints : 0);
        }
    }

    // The parameter list, leaving out the roles named in inSkip.
    static std::string Params(const std::vector<std::string>& inSkip = {})
    {
        std::string text;
        auto add = [&](const std::string& inParam, const std::string& inTitle) {
            if (std::find(inSkip.begin(), inSkip.end(), inTitle) == inSkip.end())
                text += "<multiple_params param=\"" + inParam + "\" title=\"JP " + inTitle + "\"/>";
        };
        for (const auto& block : kBlocks)
            add(block.first + "0", block.second);
        for (const auto& single : kSingles)
            add(single.first, single.second);
        return text;
    }
    bool BuildPath(const std::string& inAttributes, const std::vector<std::string>& inSkip = {}, int inSize = 400)
    {
        const std::string size = std::to_string(inSize);
        return Build("<joystick-path title=\"Path\" x=\"0\" y=\"0\" w=\"" + size + "\" h=\"" + size + "\" " +
                         inAttributes + ">" + Params(inSkip) + "</joystick-path>",
                     400, 400);
    }
    JoystickPath& Path(const std::string& inAttributes = "nb-points=\"8\"", const std::vector<std::string>& inSkip = {})
    {
        EXPECT_TRUE(BuildPath(inAttributes, inSkip)) << Error();
        return Get<JoystickPath>("Path");
    }
    // The editor pixel where a point of parameter values (x, y) is centred.
    static juce::Point<float> PixelOf(float inX, float inY)
    {
        return {(kSize - kPointSize) * inX + kPointSize / 2.0f,
                (kSize - kPointSize) * (1.0f - inY) + kPointSize / 2.0f};
    }
    static void Click(JoystickPath& ioPath, juce::Point<float> inAt, juce::ModifierKeys inMods)
    {
        ioPath.mouseDown(MouseAt(ioPath, inAt.x, inAt.y, inMods));
    }
    std::vector<float> AllValues()
    {
        std::vector<float> values;
        for (std::size_t id = 0; id < mModel.Size(); ++id)
            values.push_back(mModel.Find(static_cast<int>(id))->mValue);
        return values;
    }
    // Points 0, 1 and 2 active, at the bottom left, bottom right and top right.
    void ThreeCorners()
    {
        Set("Last", Step(2));
        Set("X0", 0.0f);
        Set("Y0", 0.0f);
        Set("X1", 1.0f);
        Set("Y1", 0.0f);
        Set("X2", 1.0f);
        Set("Y2", 1.0f);
    }
    static std::string Index(int inIndex) { return std::to_string(inIndex); }
    static float Step(int inIndex) { return static_cast<float>(inIndex) / (kPoints - 1); }
};

TEST_F(JoystickPathTest, MissingMandatoryParametersFailTheBuild)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"First Point Y", "JoystickPath mandatory X or Y param missing"},
        {"First Point X", "JoystickPath mandatory X or Y param missing"},
        {"Feedback Next Point", "JoystickPath mandatory feedback param missing"},
        {"Feedback Position In Segment", "JoystickPath mandatory feedback param missing"}};
    for (const auto& [missing, message] : cases)
    {
        EXPECT_FALSE(BuildPath("nb-points=\"8\"", {missing})) << missing;
        EXPECT_NE(Error().find(message), std::string::npos) << missing << ": " << Error();
    }
    EXPECT_TRUE(BuildPath("nb-points=\"8\"", {"Edited Point", "Edited X", "First Point Rate Synced"})) << Error();
}

TEST_F(JoystickPathTest, ClicksAddPointsUpToCapacityAndRightClicksStopAtTheMinimum)
{
    JoystickPath& path = Path("nb-points=\"8\" min-points=\"2\"");
    EXPECT_EQ(path.GetLastActive(), 0u);
    Set("Last", Step(1));
    Set("Last", 0.0f); // the minimum of two points wins over the parameter
    EXPECT_EQ(path.GetLastActive(), 1u);
    EXPECT_TRUE(path.GetPoint(1).isVisible());
    EXPECT_FALSE(path.GetPoint(2).isVisible());

    Click(path, PixelOf(0.25f, 0.75f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(path.GetLastActive(), 2u);
    EXPECT_FLOAT_EQ(Value("Last"), Step(2));
    EXPECT_FLOAT_EQ(Value("Edited"), Step(2));
    EXPECT_NEAR(Value("X2"), 0.25f, 1e-5f);
    EXPECT_NEAR(Value("Y2"), 0.75f, 1e-5f);
    EXPECT_TRUE(path.GetPoint(2).isVisible());

    for (int i = 0; i < 6; ++i)
        Click(path, PixelOf(0.9f, 0.9f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(path.GetLastActive(), 7u);
    EXPECT_FLOAT_EQ(Value("Last"), 1.0f);

    EXPECT_NEAR(Value("X7"), 0.9f, 1e-5f);
    for (int i = 0; i < 7; ++i)
        Click(path, {1.0f, 1.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(path.GetLastActive(), 1u);
    EXPECT_FLOAT_EQ(Value("Last"), Step(1));
    EXPECT_FLOAT_EQ(Value("Edited"), Step(1));
    EXPECT_FALSE(path.GetPoint(2).isVisible());

    // At the minimum a chord of both buttons has nothing to remove and adds
    // a point like a plain left click.
    Click(path, PixelOf(0.6f, 0.4f),
          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(path.GetLastActive(), 2u);
    EXPECT_NEAR(Value("X2"), 0.6f, 1e-5f);

    // On a point the chord removes while it can, and at the minimum picks
    // the point like a left click.
    const juce::ModifierKeys chord(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
    path.PointPressed(path.GetPoint(0), 0, {}, MouseAt(path, 0, 0, chord));
    EXPECT_EQ(path.GetLastActive(), 1u);
    EXPECT_FLOAT_EQ(Value("Edited"), Step(1));
    path.PointPressed(path.GetPoint(0), 0, {}, MouseAt(path, 0, 0, chord));
    EXPECT_EQ(path.GetLastActive(), 1u);
    EXPECT_EQ(Value("Edited"), 0.0f);
    EXPECT_EQ(path.GetEditedPoint(), 0u);
}

TEST_F(JoystickPathTest, InternalParametersBindLikeAnyOther)
{
    // The plug-in's internal parameters read negative: a path made of them
    // is built, follows them and writes them.
    for (const auto& block : kBlocks)
        mInternalNames.insert(block.first + "0");
    for (const auto& single : kSingles)
        mInternalNames.insert(single.first);
    JoystickPath& path = Path();
    Set("Last", Step(3));
    EXPECT_EQ(path.GetLastActive(), 3u);
    EXPECT_TRUE(path.GetPoint(3).isVisible());
    EXPECT_FLOAT_EQ(Value("Edited"), Step(1));
    Set("X2", 0.1f);
    Set("Y2", 1.0f);
    path.PointPressed(path.GetPoint(2), 2, {}, MouseAt(path, 0, 0, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(path.GetEditedPoint(), 2u);
    EXPECT_EQ(Value("EdX"), 0.1f);
    EXPECT_EQ(path.GetPoint(2).GetCentre(), juce::Point<int>(72, 40));
    Set("EdY", 0.0f);
    EXPECT_EQ(Value("Y2"), 0.0f);

    mModel.Find(mModel.FindId("RU0"))->mDefault = 0.25f;
    path.ResetPath();
    EXPECT_EQ(Value("RU5"), 0.25f);
    EXPECT_FLOAT_EQ(Value("Last"), 0.0f);
}

TEST_F(JoystickPathTest, DegenerateSizesAndMinimumsKeepTheParametersSound)
{
    // An editor one point wide leaves no room: a click adds a point in the
    // middle and a drag writes nothing, instead of NaN. A smaller editor
    // still maps clicks and places points the same way round.
    struct Case
    {
        int mSize;
        juce::Point<float> mClick;
        juce::Point<float> mAdded;
    };
    for (const Case& c : {Case{80, {10.0f, 50.0f}, {0.5f, 0.5f}}, Case{60, {35.0f, 35.0f}, {0.25f, 0.75f}},
                          Case{60, {10.0f, 50.0f}, {1.0f, 1.0f}}})
    {
        ASSERT_TRUE(BuildPath("nb-points=\"8\"", {}, c.mSize)) << Error();
        JoystickPath& path = Get<JoystickPath>("Path");
        Click(path, c.mClick, juce::ModifierKeys::leftButtonModifier);
        ASSERT_EQ(path.GetLastActive(), 1u) << c.mSize;
        EXPECT_NEAR(Value("X1"), c.mAdded.x, 1e-5f) << c.mSize << " " << c.mClick.toString();
        EXPECT_NEAR(Value("Y1"), c.mAdded.y, 1e-5f) << c.mSize << " " << c.mClick.toString();
        Set("X1", 0.0f);
        path.PointDragged(path.GetPoint(1), 1, {5, 5}, MouseAt(path, 5, 5, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE(std::isnan(Value("X1"))) << c.mSize;
        EXPECT_EQ(Value("X1") == 0.0f, c.mSize == 80) << c.mSize;
        Set("Last", 0.0f);
    }

    // A negative minimum is none: right clicks take the path down to one point.
    JoystickPath& path = Path("nb-points=\"8\" min-points=\"-1\"");
    Set("Last", Step(2));
    for (int i = 0; i < 3; ++i)
        Click(path, {1.0f, 1.0f}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(path.GetLastActive(), 0u);
    EXPECT_EQ(Value("Last"), 0.0f);
}

TEST_F(JoystickPathTest, DraggingNearTheFirstPointSnapsUnlessShiftIsHeld)
{
    JoystickPath& path = Path();
    Set("X0", 0.3f);
    Set("Y0", 0.6f);
    Set("Last", Step(4));
    const juce::Point<float> near = PixelOf(0.32f, 0.62f);
    const juce::Point<int> centre{static_cast<int>(near.x), static_cast<int>(near.y)};
    path.PointDragged(path.GetPoint(3), 3, centre,
                      MouseAt(path, near.x, near.y, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(Value("X3"), 0.3f);
    EXPECT_EQ(Value("Y3"), 0.6f);

    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    path.PointDragged(path.GetPoint(3), 3, centre, MouseAt(path, near.x, near.y, shift));
    EXPECT_NEAR(Value("X3"), 0.32f, 0.005f);
    EXPECT_NEAR(Value("Y3"), 0.62f, 0.005f);

    // Point 0 itself never snaps, and a drag past the edge is clamped.
    path.PointDragged(path.GetPoint(0), 0, {-50, 900}, MouseAt(path, 0, 0, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(Value("X0"), 0.0f);
    EXPECT_EQ(Value("Y0"), 0.0f);
    // The engine's answer moves the handle.
    const juce::Point<int> placed = path.GetPoint(0).GetCentre();
    EXPECT_EQ(placed, juce::Point<int>(40, 360));

    path.PointDoubleClicked(path.GetPoint(0), 0, MouseAt(path, 0, 0));
    EXPECT_EQ(Value("X0"), 0.5f);
    EXPECT_EQ(Value("Y0"), 0.5f);
}

TEST_F(JoystickPathTest, EditedPointMirrorsItsValuesBothWays)
{
    JoystickPath& path = Path();
    Set("Last", Step(3));
    EXPECT_FLOAT_EQ(Value("Edited"), Step(1)); // more than one point: point 1 is edited
    Set("X2", 0.1f);
    Set("RU2", 0.7f);
    path.PointPressed(path.GetPoint(2), 2, {}, MouseAt(path, 0, 0, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(path.GetEditedPoint(), 2u);
    EXPECT_TRUE(path.GetPoint(2).GetStyle().mCircled);
    EXPECT_FALSE(path.GetPoint(1).GetStyle().mCircled);
    EXPECT_EQ(Value("EdX"), 0.1f);
    EXPECT_EQ(Value("EdRU"), 0.7f);

    Set("Y2", 0.9f);
    EXPECT_EQ(Value("EdY"), 0.9f);
    Set("EdX", 0.4f);
    EXPECT_EQ(Value("X2"), 0.4f);
    EXPECT_EQ(Value("X1"), 0.5f);

    // Beyond the last active point the choice is answered with the last one.
    Set("Edited", Step(6));
    EXPECT_FLOAT_EQ(Value("Edited"), Step(3));
    EXPECT_EQ(path.GetEditedPoint(), 3u);
    Set("Last", 0.0f);
    EXPECT_EQ(Value("Edited"), 0.0f);
    Set("Edited", Step(2));
    EXPECT_EQ(Value("Edited"), 0.0f);
}

TEST_F(JoystickPathTest, PathsWithoutAnEditedPointOrASecondPointWriteNothing)
{
    {
        JoystickPath& path = Path("nb-points=\"8\"", {"Edited Point"});
        Set("Last", Step(2));
        const std::vector<float> before = AllValues();
        path.PointPressed(path.GetPoint(1), 1, {}, MouseAt(path, 0, 0, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ(AllValues(), before);
        EXPECT_EQ(path.GetEditedPoint(), 0u);
        Click(path, PixelOf(0.2f, 0.2f), juce::ModifierKeys::leftButtonModifier);
        EXPECT_FLOAT_EQ(Value("Last"), Step(3));
    }
    JoystickPath& single = Path("nb-points=\"1\"");
    const std::vector<float> before = AllValues();
    single.GenerateRandomPath();
    EXPECT_EQ(AllValues(), before);
    Click(single, PixelOf(0.2f, 0.2f), juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(AllValues(), before);
    EXPECT_EQ(single.GetLastActive(), 0u);
}

TEST_F(JoystickPathTest, SlotsResetAndRandomiseThePath)
{
    JoystickPath& path = Path("nb-points=\"8\" min-points=\"3\"");
    std::srand(7);
    path.GenerateRandomPath();
    const unsigned last = path.GetLastActive();
    EXPECT_GE(last, 2u);
    EXPECT_LE(last, 7u);
    EXPECT_EQ(Value("X0"), 0.5f);
    EXPECT_EQ(Value("Y0"), 0.5f);
    bool moved = false;
    for (unsigned i = 1; i <= last; ++i)
    {
        const std::string n = std::to_string(i);
        for (const char* kind : {"X", "Y", "RS", "RU"})
        {
            EXPECT_GE(Value(kind + n), 0.0f);
            EXPECT_LE(Value(kind + n), 1.0f);
        }
        EXPECT_EQ(Value("RS" + n), Value("RU" + n));
        moved = moved || Value("X" + n) != 0.5f;
    }
    EXPECT_TRUE(moved);
    // The written points spread over the area instead of piling up in a
    // corner at the highest rate.
    const auto written = static_cast<unsigned>(std::lround(Value("Last") * static_cast<float>(kPoints - 1)));
    bool belowTop = false;
    for (unsigned i = 1; i <= written; ++i)
        for (const char* kind : {"X", "Y", "RS"})
            belowTop = belowTop || Value(kind + std::to_string(i)) < 0.99f;
    EXPECT_TRUE(belowTop);

    mModel.Find(mModel.FindId("RU0"))->mDefault = 0.25f;
    path.ResetPath();
    EXPECT_FLOAT_EQ(Value("Last"), Step(2));
    EXPECT_EQ(path.GetLastActive(), 2u);
    for (int i = 0; i < kPoints; ++i)
        EXPECT_EQ(Value("RU" + Index(i)), 0.25f) << i;
    EXPECT_EQ(Value("RS5"), 0.5f);
}

TEST_F(JoystickPathTest, FeedbackMarkerFollowsTheEnginePosition)
{
    JoystickPath& path = Path();
    Set("Last", Step(3));
    Set("X1", 1.0f);
    Set("Y1", 1.0f);
    Set("X2", 0.0f);
    Set("Y2", 1.0f);
    struct Case
    {
        int mNext;
        float mPosition;
        std::optional<juce::Point<float>> mCentre;
    };
    const std::vector<Case> cases{{0, 0.5f, std::nullopt},
                                  {1, 0.0f, std::nullopt},
                                  {2, 0.0f, juce::Point<float>(360, 40)},
                                  {2, 0.5f, juce::Point<float>(200, 40)},
                                  {1, 0.5f, juce::Point<float>(280, 120)}};
    for (const Case& c : cases)
    {
        Set("FbNext", Step(c.mNext));
        Set("FbPos", c.mPosition);
        EXPECT_EQ(path.FeedbackMarkerCentre(), c.mCentre) << c.mNext << " " << c.mPosition;
    }
}

TEST_F(JoystickPathTest, PaintsAxesSegmentsAndMarker)
{
    JoystickPath& path = Path("nb-points=\"8\" segment-color=\"FFFF0000\"");
    ThreeCorners();
    Set("FbNext", Step(2));
    Set("FbPos", 0.5f);
    const juce::Image picture = path.createComponentSnapshot(path.getLocalBounds());
    WritePng(picture, "joystick_path");
    auto isRed = [](juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    // The bottom segment (points 0 to 1, y = 360) between the handles.
    EXPECT_TRUE(isRed(picture.getPixelAt(200, 360)));
    // The right segment and the marker at its middle.
    EXPECT_TRUE(isRed(picture.getPixelAt(360, 150)));
    EXPECT_TRUE(isRed(picture.getPixelAt(370, 200)));
    // The axes: a faint grey over the dark background, away from the path.
    const juce::Colour axis = picture.getPixelAt(200, 100);
    EXPECT_GT(axis.getAlpha(), 0);
    EXPECT_NEAR(axis.getRed(), axis.getBlue(), 2);
    EXPECT_FALSE(isRed(axis));
    EXPECT_EQ(picture.getPixelAt(100, 100).getAlpha(), 0);
    // No segment runs past the last active point.
    EXPECT_FALSE(isRed(picture.getPixelAt(200, 40)));
}

// The file's point style stays with the editor: the ring marks the edited
// point only, and the point image shows on the "pt-img-index" point only.
TEST_F(JoystickPathTest, PointStyleRingsTheEditedPointAndImagesOnlyTheIndexedPoint)
{
    juce::Image green(juce::Image::ARGB, 8, 8, true);
    green.clear(green.getBounds(), juce::Colour(0xFF00FF00u));
    {
        juce::FileOutputStream out(juce::File((mFolder / "green.png").string()));
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(green, out);
    }
    JoystickPath& path = Path(R"(nb-points="8" circled-pt="1" pt-img="green.png" diplay-pt-img="1" pt-img-index="2")");
    ThreeCorners(); // point 1 becomes the edited point
    ASSERT_EQ(path.GetEditedPoint(), 1u);
    const juce::Image picture = path.createComponentSnapshot(path.getLocalBounds());
    WritePng(picture, "joystick_path_point_style");
    // The ring (72 px across on an 80 px point) crosses the up-left diagonal,
    // clear of the segments and the axes.
    auto ringed = [&](juce::Point<float> inCentre) {
        for (int r = 22; r <= 28; ++r)
            if (picture.getPixelAt(static_cast<int>(inCentre.x) - r, static_cast<int>(inCentre.y) - r).getAlpha() > 0)
                return true;
        return false;
    };
    auto imaged = [&](juce::Point<float> inCentre) {
        const juce::Colour c = picture.getPixelAt(static_cast<int>(inCentre.x), static_cast<int>(inCentre.y));
        return c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60;
    };
    const juce::Point<float> centres[] = {PixelOf(0.0f, 0.0f), PixelOf(1.0f, 0.0f), PixelOf(1.0f, 1.0f)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ringed(centres[i]), i == 1) << "point " << i;
        EXPECT_EQ(imaged(centres[i]), i == 2) << "point " << i;
    }
}

} // namespace
