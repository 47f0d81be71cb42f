// The curve editors: point order and limits of the basic editor, the
// velocity editor's parameters and activity lines, the piano instrument's
// older editor, and the ".vel" curve library of the browsable editor (menu,
// Save As, load, refused names).
#include "EnvelopeTestSupport.h"

#include "actions/Dialogs.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/curves/VelocityCurveEditor.h"
#include "widgets/velmora1/BrowsableVelocityEditor.h"
#include "widgets/velmora1/DeprecatedVelocityCurveEditor.h"

#include <cstdlib>

namespace
{
using namespace envtest;
using Vorlake::JuceVorlakeLib::BasicCurveEditor;
using Vorlake::JuceVorlakeLib::BrowsableVelocityEditor;
using Vorlake::JuceVorlakeLib::DeprecatedVelocityCurveEditor;
using Vorlake::JuceVorlakeLib::OkCancelDialog;
using Vorlake::JuceVorlakeLib::VelocityCurveEditor;
using Vorlake::JuceVorlakeLib::VorlakeDialog;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;
const juce::ModifierKeys kRight = juce::ModifierKeys::rightButtonModifier;

void Click(juce::Component& ioTarget, float inX, float inY, juce::ModifierKeys inMods = kLeft)
{
    ioTarget.mouseDown(MouseEventAt(ioTarget, inX, inY, inMods, inX, inY));
    ioTarget.mouseUp(MouseEventAt(ioTarget, inX, inY, inMods, inX, inY));
}

TEST(BasicCurveEditorStandalone, OptionsReadOnlyTheIntegerOne)
{
    const auto document = ParseXmlString(
        "<basiccurveeditor firstxaxisfixed=\" 1x\" lastxaxisfixed=\"true\" seqxaxisconstraint=\"2\" gap-size=\"5\"/>",
        false);
    const auto options = Vorlake::JuceVorlakeLib::CurveEditorOptions::Read(*document->GetRoot());
    EXPECT_TRUE(options.mFirstXFixed);
    EXPECT_FALSE(options.mLastXFixed);
    EXPECT_FALSE(options.mOrderConstraint);
    EXPECT_EQ(options.mGapSize, 5);
}

TEST(CurvePathsGap, SegmentsStopShortOfThePointsAndCoincidentPointsKeepTheDrawing)
{
    Vorlake::JuceVorlakeLib::CurvePaths paths;
    // Gap 5 at twice the reference height: 10 px short of each end.
    ASSERT_TRUE(paths.Rebuild({{0, 100}, {100, 100}}, 5, 2.0f, 100, 100));
    EXPECT_EQ(paths.mCurve.getBounds(), juce::Rectangle<float>(10.0f, 100.0f, 80.0f, 0.0f));
    // The fill runs through the centres themselves, edge to edge.
    EXPECT_EQ(paths.mFill.getBounds(), juce::Rectangle<float>(0.0f, 100.0f, 100.0f, 0.0f));
    // Every pair on one spot: no segment, and the previous paths stay.
    EXPECT_FALSE(paths.Rebuild({{50, 50}, {50, 50}}, 5, 1.0f, 100, 100));
    EXPECT_EQ(paths.mCurve.getBounds().getX(), 10.0f);
    // Without a gap the curve joins the centres; no points leaves both empty.
    ASSERT_TRUE(paths.Rebuild({{0, 0}, {50, 50}, {50, 50}}, 0, 1.0f, 100, 100));
    EXPECT_EQ(paths.mCurve.getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 50.0f, 50.0f));
    ASSERT_TRUE(paths.Rebuild({}, 0, 1.0f, 100, 100));
    EXPECT_TRUE(paths.mCurve.isEmpty());
    EXPECT_TRUE(paths.mFill.isEmpty());
}

TEST(VelocityActivityLines, OnlyVelocitiesInTheUnitIntervalStartALine)
{
    Vorlake::JuceVorlakeLib::VelocityActivity activity;
    const struct
    {
        float mValue;
        bool mStarts;
    } cases[] = {{0.0f, false}, {1.5f, false}, {-0.2f, false}, {1.0f, true}, {0.01f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(activity.Trigger(3, c.mValue), c.mStarts) << c.mValue;
    EXPECT_FALSE(activity.Trigger(128, 0.5f)) << "slot past the 128 lines";
    // Every slot at once; each line lasts 20 ticks.
    for (int k = 0; k < 128; ++k)
        activity.Trigger(k, 0.5f);
    int ticks = 1;
    while (activity.Tick())
        ++ticks;
    EXPECT_EQ(ticks, 20);
}

class CurveEditorTest : public EnvelopeTest
{
protected:
    CurveEditorTest()
    {
        for (int i = 0; i < 128; ++i)
        {
            mNames.push_back("A" + std::to_string(i));
            Add(mNames.back());
        }
        mNames.push_back("Count");
        Add("Count", kPairs + 1);
        for (int i = 0; i < kPairs; ++i)
            for (const char* axis : {"X", "Y"})
            {
                mNames.push_back(axis + std::to_string(i));
                Add(mNames.back());
            }
    }
    static constexpr int kPairs = 8;
    std::vector<std::string> mNames;
};

TEST_F(CurveEditorTest, BasicEditorKeepsPointsInOrderAndWithinLimits)
{
    ASSERT_TRUE(Build("<basiccurveeditor title=\"Curve\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" firstxaxisfixed=\"1\" "
                      "lastxaxisfixed=\"1\" fg-color=\"FF00FF00\"/>",
                      200, 100))
        << Error();
    BasicCurveEditor& editor = Get<BasicCurveEditor>("Curve");
    ASSERT_EQ(editor.GetNumPoints(), 2);
    // The reset places its points at pixel (0, 1) and (1, 0), then on the edges.
    EXPECT_EQ(editor.GetPoint(0)->GetCentre(), juce::Point<int>(0, 1));
    EXPECT_EQ(editor.GetPoint(1)->GetCentre(), juce::Point<int>(200, 0));
    EXPECT_EQ(editor.GetPoint(0)->getWidth(), 50);

    // A click adds a point and the same gesture drags it.
    editor.mouseDown(MouseEventAt(editor, 100.0f, 50.0f, kLeft, 100.0f, 50.0f));
    editor.mouseDrag(MouseEventAt(editor, 120.0f, 30.0f, kLeft, 100.0f, 50.0f));
    editor.mouseUp(MouseEventAt(editor, 120.0f, 30.0f, kLeft, 100.0f, 50.0f));
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_EQ(editor.GetPoint(1)->GetCentre(), juce::Point<int>(120, 30));
    EXPECT_EQ(editor.GetPoint(1)->getName(), "Curve2");

    // A point never passes its neighbours; the fixed ends stay on the edges.
    Drag(*editor.GetPoint(1), {25.0f, 25.0f}, {-300.0f, 25.0f});
    EXPECT_EQ(editor.GetPoint(1)->GetCentre().x, 0);
    Drag(*editor.GetPoint(2), {25.0f, 25.0f}, {-100.0f, 25.0f});
    EXPECT_EQ(editor.GetPoint(2)->GetCentre().x, 200);

    // Right presses remove inner points only (the press deletes the point).
    editor.GetPoint(0)->mouseDown(MouseEventAt(*editor.GetPoint(0), 25.0f, 25.0f, kRight, 25.0f, 25.0f));
    EXPECT_EQ(editor.GetNumPoints(), 3);
    editor.GetPoint(1)->mouseDown(MouseEventAt(*editor.GetPoint(1), 25.0f, 25.0f, kRight, 25.0f, 25.0f));
    EXPECT_EQ(editor.GetNumPoints(), 2);

    // No more than 32 points.
    for (int i = 0; i < 40; ++i)
        Click(editor, 100.0f, 50.0f);
    EXPECT_EQ(editor.GetNumPoints(), 32);

    const juce::Image image = sctest::Paint(editor, "basiccurveeditor");
    EXPECT_GT(image.getPixelAt(100, 52).getGreen(), 100) << "the stroke on the diagonal";
}

// The curve is stroked with round ends over its glow: a segment cut short by
// the gap ends in a half disc past its end point, where a flat end would
// leave only the faint glow.
TEST_F(CurveEditorTest, GappedSegmentsEndRoundOverTheirGlow)
{
    ASSERT_TRUE(Build("<basiccurveeditor title=\"Curve\" x=\"0\" y=\"0\" w=\"200\" h=\"100\" firstxaxisfixed=\"1\" "
                      "lastxaxisfixed=\"1\" gap-size=\"40\" fg-color=\"FF00FF00\"/>",
                      200, 100))
        << Error();
    BasicCurveEditor& editor = Get<BasicCurveEditor>("Curve");
    // From (0, 1) to (200, 0), 40 px short of each: the segment runs from (39, 0) to (160, 0).
    ASSERT_EQ(editor.GetPaths().mCurve.getBounds(), juce::Rectangle<float>(39.0f, 0.0f, 121.0f, 0.0f));
    const juce::Image image = sctest::Paint(editor, "basiccurveeditor_gap");
    // Over a transparent background the opacity tells the stroke from its glow.
    EXPECT_GT(image.getPixelAt(100, 0).getAlpha(), 240) << "on the segment";
    EXPECT_GT(image.getPixelAt(160, 0).getAlpha(), 240) << "the round end, 1.5 px past the end point";
    EXPECT_LT(image.getPixelAt(165, 0).getAlpha(), 200) << "only glow further on";
}

TEST_F(CurveEditorTest, VelocityEditorWritesQuantisedPointsAndFollowsItsParameters)
{
    ASSERT_TRUE(Build("<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
                          ParamNodes(mNames, false) + "</velocitycurveeditor>",
                      200, 100))
        << Error();
    VelocityCurveEditor& editor = Get<VelocityCurveEditor>("Vel");
    EXPECT_EQ(editor.GetMaxPoints(), kPairs);
    Click(editor, 150.0f, 50.0f);
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(Value("Count"), 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(Value("X1"), 95.0f * (1.0f / 127.0f));
    EXPECT_FLOAT_EQ(Value("Y1"), 64.0f * (1.0f / 127.0f));
    EXPECT_FLOAT_EQ(Value("X2"), 1.0f);

    // A pair change moves its point; the last point keeps the right edge.
    Set("X1", 0.5f);
    Set("Y1", 0.5f);
    EXPECT_EQ(editor.GetPoint(1)->GetCentre(), juce::Point<int>(100, 50));
    Set("X2", 0.3f);
    EXPECT_EQ(editor.GetPoint(2)->GetCentre().x, 200);

    // A count change rebuilds from the pairs; 1 or the same count does nothing.
    mModel.SetValue(mModel.FindId("X3"), 0.8f, false);
    mModel.SetValue(mModel.FindId("Y3"), 0.9f, false);
    Set("Count", 4.0f / 8.0f);
    ASSERT_EQ(editor.GetNumPoints(), 4);
    Set("Count", 1.0f / 8.0f);
    EXPECT_EQ(editor.GetNumPoints(), 4);

    // A played velocity draws a fading line, gone after 20 ticks.
    Set("A60", 0.5f);
    EXPECT_EQ(editor.GetActivity().GetCountdown(60), 20);
    const juce::Image image = sctest::Paint(editor, "velocitycurveeditor_activity");
    EXPECT_GT(image.getPixelAt(100, 98).getAlpha(), 200);
    for (int i = 0; i < 20; ++i)
        editor.TimerStep();
    EXPECT_EQ(editor.GetActivity().GetCountdown(60), 0);
}

TEST_F(CurveEditorTest, VelocityEditorRefusesBadParameterLists)
{
    std::vector<std::string> odd = mNames;
    odd.pop_back();
    std::vector<std::string> shortList(mNames.begin(), mNames.begin() + 100);
    const struct
    {
        std::vector<std::string> mParams;
        std::string mError;
    } cases[] = {{odd, "Velocity curve editor - Wrong number of curve parameters"},
                 {shortList, "Velocity curve editor - needs 128 activity parameters"}};
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build("<velocitycurveeditor title=\"Vel\" x=\"0\" y=\"0\" w=\"200\" h=\"100\">" +
                           ParamNodes(c.mParams, false) + "</velocitycurveeditor>"));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// A point count that arrives before the editor is loaded (a preset set while
// the GUI is being built) still builds the curve from the pairs at once.
TEST_F(CurveEditorTest, PointCountBeforeTheLoadBuildsThePointsOfBothEditors)
{
    ASSERT_TRUE(Build("<basiccurveeditor title=\"Curve\" x=\"0\" y=\"0\" w=\"200\" h=\"100\"/>", 200, 100)) << Error();
    std::vector<int> ids;
    for (const std::string& name : mNames)
        ids.push_back(mModel.FindId(name));
    const int count = mModel.FindId("Count");
    for (int i = 0; i < 3; ++i)
    {
        mModel.SetValue(mModel.FindId("X" + std::to_string(i)), 0.25f * static_cast<float>(i + 1), false);
        mModel.SetValue(mModel.FindId("Y" + std::to_string(i)), 0.5f, false);
    }
    mModel.SetValue(count, 3.0f / 8.0f, false);

    VelocityCurveEditor editor("Vel", mBuilder.get(), ids, {});
    editor.setSize(200, 100);
    editor.UpdateViewFromModel(count);
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_EQ(editor.GetPoint(1)->GetCentre(), juce::Point<int>(100, 50));

    // The older editor makes the count's points, the pairs then place them.
    DeprecatedVelocityCurveEditor older("Old", mBuilder.get(), ids, {});
    older.setSize(200, 100);
    older.UpdateViewFromModel(count);
    EXPECT_EQ(older.GetNumPoints(), 3);
}

// The piano instrument's GUI: its velocity editor inside the browsable one,
// with the curve folders in the test's folder.
class BrowsableTest : public CurveEditorTest
{
protected:
    BrowsableTest()
    {
        fs::create_directories(mFolder / "resources" / "vel_profiles" / "Factory");
        Vorlake::Resources::GetInstance()->AddNewResourcesPath((mFolder / "resources").string() + "/");
        const char* previous = std::getenv("KYV_LOCALDATA_DIR");
        mPreviousData = previous != nullptr ? previous : "";
        setenv("KYV_LOCALDATA_DIR", (mFolder / "data").string().c_str(), 1);
        std::ofstream(mFolder / "resources" / "vel_profiles" / "Factory" / "Ramp.vel")
            << "<?xml version=\"1.0\"?><rootnode><velocity-curve-point x=\"0\" y=\"0.1\"/>"
               "<velocity-curve-point x=\"0.5abc\" y=\"1.5\"/><velocity-curve-point x=\"1\" y=\"1\"/></rootnode>";
    }
    ~BrowsableTest() override
    {
        VorlakeDialog::SetModalProvider(nullptr);
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
        if (mPreviousData.empty())
            unsetenv("KYV_LOCALDATA_DIR");
        else
            setenv("KYV_LOCALDATA_DIR", mPreviousData.c_str(), 1);
    }
    fs::path UserFolder() const { return mFolder / "data" / "Vorlake" / "vel_profiles" / "User"; }
    // Builds the browser with more attributes on its node; false on a build error.
    bool TryBuildBrowser(const std::string& inAttributes, const std::string& inEditorTitle = "B Editor")
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path)
            << "<rootnode><components x=\"0\" y=\"0\"><browsablevelocityeditor title=\"B\" x=\"0\" y=\"0\" w=\"300\" "
               "h=\"200\" "
            << inAttributes << "><velocitycurveeditor title=\"" << inEditorTitle
            << "\" x=\"0\" y=\"40\" w=\"200\" h=\"100\" "
               "fg-color=\"FF80FF80\">"
            << ParamNodes(mNames, false)
            << "</velocitycurveeditor><button title=\"B List Button\" x=\"0\" y=\"0\" w=\"100\" "
               "h=\"30\"/></browsablevelocityeditor></components></rootnode>";
        mVelmoraBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel, 1);
        // The test's own resources folder holds the factory curves: the
        // instrument's resource folders are not added over it.
        return mVelmoraBuilder->BuildUI(path.string(), "Velmora", {}, false, nullptr);
    }
    BrowsableVelocityEditor& BuildBrowser()
    {
        EXPECT_TRUE(TryBuildBrowser("")) << mVelmoraBuilder->GetLastError();
        auto* browser = dynamic_cast<BrowsableVelocityEditor*>(mVelmoraBuilder->FindComponent("B"));
        if (browser == nullptr || browser->GetEditor() == nullptr || browser->GetListButton() == nullptr)
            throw std::runtime_error("browsable editor not bound");
        return *browser;
    }
    // Answers the Save As dialog with a name and Ok.
    void AnswerSaveAs(const std::string& inName)
    {
        VorlakeDialog::SetModalProvider([this, inName](VorlakeDialog& ioDialog) {
            mDialogTitle = ioDialog.GetWindowTitle();
            ioDialog.FindTextField("velcurve")->setText(inName, false);
            ioDialog.PressButton(OkCancelDialog::kOkButton);
            mDialogMessage = ioDialog.GetDescriptionLabel().getText().toStdString();
        });
    }
    void ChooseFromMenu(int inId)
    {
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(
            [this, inId](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
                mMenuItems.clear();
                for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                    mMenuItems.push_back(it.getItem().text.toStdString());
                return inId;
            });
    }

    std::string mPreviousData;
    std::unique_ptr<ModelUIBuilder> mVelmoraBuilder;
    std::string mDialogTitle;
    std::string mDialogMessage;
    std::vector<std::string> mMenuItems;
};

// After a resize to a height whose computed point side is odd (41 at 103 px,
// the points themselves 42 wide), the last point still reaches x = 1.
TEST_F(BrowsableTest, AfterAnOddResizeTheLastPointStillReachesTheRightEdge)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    DeprecatedVelocityCurveEditor& editor = *browser.GetEditor();
    editor.setSize(200, 103);
    ASSERT_EQ(editor.GetPointSide() % 2, 1);
    const int last = editor.GetNumPoints() - 1;
    ASSERT_GE(last, 1);
    editor.MovePointConstrained(last, 10000, 10000);
    const std::vector<juce::Point<float>> points = editor.GetPoints();
    EXPECT_FLOAT_EQ(points.back().x, 1.0f);
    EXPECT_FLOAT_EQ(points.back().y, 0.0f);
}

TEST_F(BrowsableTest, SaveAsWritesOnePointElementPerPointThatReloadsEqual)
{
    Set("X1", 1.0f);
    Set("Y1", 1.0f);
    BrowsableVelocityEditor& browser = BuildBrowser();
    DeprecatedVelocityCurveEditor& editor = *browser.GetEditor();
    // The pairs place the points at the free area's corners (side 40).
    EXPECT_EQ(editor.GetPoint(0)->getPosition(), juce::Point<int>(0, 60));
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(160, 0));
    Click(editor, 100.0f, 50.0f);
    Click(editor, 60.0f, 80.0f);
    ASSERT_EQ(editor.GetNumPoints(), 4);
    const std::vector<juce::Point<float>> saved = editor.GetPoints();

    // The menu: the factory curve, then "Save As" (id 2).
    AnswerSaveAs("soft");
    ChooseFromMenu(2);
    browser.onSmartComponentClicked(browser.GetListButton(), MouseAt(*browser.GetListButton(), 5.0f, 5.0f));
    EXPECT_EQ(mDialogTitle, "Save current velocity curve");
    const fs::path file = UserFolder() / "soft.vel";
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadFileToString(file.string());
    std::size_t elements = 0;
    for (std::size_t at = text.find("<velocity-curve-point"); at != std::string::npos;
         at = text.find("<velocity-curve-point", at + 1))
        ++elements;
    EXPECT_EQ(elements, 4u);
    EXPECT_NE(text.find("x=\"0.000000\""), std::string::npos) << text;

    // Reloaded: the same points, and the menu lists the user curve last.
    editor.ResetPoints();
    ChooseFromMenu(2);
    browser.onSmartComponentClicked(browser.GetListButton(), MouseAt(*browser.GetListButton(), 5.0f, 5.0f));
    ASSERT_FALSE(mMenuItems.empty());
    EXPECT_EQ(mMenuItems.front(), "Velocity Curve Presets");
    EXPECT_EQ(mMenuItems.back(), "Save As");
    ASSERT_EQ(browser.GetCurveNames(), (std::vector<std::string>{"Ramp", "soft"}));
    EXPECT_EQ(browser.GetUserFlags(), (std::vector<bool>{false, true}));
    EXPECT_EQ(browser.GetCurrentCurveName(), "soft");
    const std::vector<juce::Point<float>> loaded = editor.GetPoints();
    ASSERT_EQ(loaded.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_NEAR(loaded[i].x, saved[i].x, 1e-5f) << i;
        EXPECT_NEAR(loaded[i].y, saved[i].y, 1e-5f) << i;
    }
    EXPECT_FALSE(editor.IsModified());

    // Saving again under that name replaces the file.
    editor.ResetPoints();
    AnswerSaveAs("soft");
    browser.ShowSaveAsDialog();
    EXPECT_EQ(fs::directory_entry(file).file_size() < text.size(), true);
}

// A right click on an inner point removes it: the point is deleted inside its
// own press handler, which then must not touch it (under AddressSanitizer, the
// build-asan tree, a write into the removed point is reported). The outer
// points refuse removal and drag as usual.
TEST_F(BrowsableTest, RightClickOnAnInnerPointRemovesIt)
{
    Set("X1", 1.0f);
    Set("Y1", 1.0f);
    BrowsableVelocityEditor& browser = BuildBrowser();
    DeprecatedVelocityCurveEditor& editor = *browser.GetEditor();
    Click(editor, 100.0f, 50.0f);
    ASSERT_EQ(editor.GetNumPoints(), 3);
    auto* inner = editor.GetPoint(1);
    const juce::Component::SafePointer<juce::Component> watch(inner);
    inner->mouseDown(MouseEventAt(*inner, 5.0f, 5.0f, kRight, 5.0f, 5.0f));
    EXPECT_EQ(watch.getComponent(), nullptr) << "the removed point is deleted";
    ASSERT_EQ(editor.GetNumPoints(), 2);
    EXPECT_EQ(editor.GetPoints(), (std::vector<juce::Point<float>>{{0.0f, 0.0f}, {1.0f, 1.0f}}));

    auto* first = editor.GetPoint(0);
    first->mouseDown(MouseEventAt(*first, 5.0f, 5.0f, kRight, 5.0f, 5.0f));
    EXPECT_EQ(editor.GetNumPoints(), 2) << "the first point stays";
    EXPECT_TRUE(first->IsDragging());
    first->mouseUp(MouseEventAt(*first, 5.0f, 5.0f, kRight, 5.0f, 5.0f));
    EXPECT_FALSE(first->IsDragging());
}

// The browser's colours read like every colour: an empty one is an error
// of the GUI file, not an invisible text.
TEST_F(BrowsableTest, AnEmptyBrowserColourFailsTheBuild)
{
    for (const char* attribute : {"browser-text-color", "browser-hover-color"})
    {
        EXPECT_FALSE(TryBuildBrowser(std::string(attribute) + "=\"\"")) << attribute;
        EXPECT_NE(mVelmoraBuilder->GetLastError().find("Attribute color empty"), std::string::npos)
            << mVelmoraBuilder->GetLastError();
    }
    ASSERT_TRUE(TryBuildBrowser(R"(browser-text-color="FF102030")")) << mVelmoraBuilder->GetLastError();
}

TEST_F(BrowsableTest, NamesThatLeaveTheUserFolderAreRefused)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    for (const std::string name : {"../x", "../../x", "a/b", "..\\x", "..", ""})
    {
        AnswerSaveAs(name);
        browser.ShowSaveAsDialog();
        EXPECT_NE(mDialogMessage.find("Please choose a name"), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(mFolder / "data" / "Vorlake" / "vel_profiles" / "x.vel"));
    EXPECT_FALSE(fs::exists(mFolder / "data" / "Vorlake" / "x.vel"));
    EXPECT_FALSE(fs::exists(UserFolder() / "a"));
    EXPECT_FALSE(browser.DeleteUserCurve("../x"));
    // Two dots inside a name leave nothing: saved, listed and deleted.
    AnswerSaveAs("soft..2");
    browser.ShowSaveAsDialog();
    ASSERT_TRUE(fs::exists(UserFolder() / "soft..2.vel")) << mDialogMessage;
    browser.RefreshCurveList();
    const auto names = browser.GetCurveNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "soft..2"), names.end());
    EXPECT_TRUE(browser.DeleteUserCurve("soft..2"));
    EXPECT_FALSE(fs::exists(UserFolder() / "soft..2.vel"));
}

// Without its editor child the browser saves nothing and its dialog says why.
TEST_F(BrowsableTest, SaveAsWithoutAnEditorSaysWhyNothingWasSaved)
{
    ASSERT_TRUE(TryBuildBrowser("", "Other Editor")) << mVelmoraBuilder->GetLastError();
    auto* browser = dynamic_cast<BrowsableVelocityEditor*>(mVelmoraBuilder->FindComponent("B"));
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->GetEditor(), nullptr);
    AnswerSaveAs("soft");
    browser->ShowSaveAsDialog();
    EXPECT_EQ(mDialogMessage, "There is no velocity curve editor to save from");
    EXPECT_FALSE(fs::exists(UserFolder() / "soft.vel"));
}

TEST_F(BrowsableTest, LoadingClampsValuesAndRejectsBadFiles)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    DeprecatedVelocityCurveEditor& editor = *browser.GetEditor();
    ASSERT_TRUE(browser.LoadProfile("Ramp", false, 0));
    const std::vector<juce::Point<float>> points = editor.GetPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[1].x, 0.5f, 0.01f) << "a number followed by letters reads as the number";
    EXPECT_EQ(points[1].y, 1.0f) << "values are clamped";

    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("description", kLogDebug);
    fs::create_directories(UserFolder());
    const struct
    {
        const char* mName;
        std::string mText;
        const char* mLogged;
    } cases[] = {
        {"letters", "<rootnode><velocity-curve-point x=\"abc\" y=\"1\"/></rootnode>", "invalid stof argument"},
        {"many",
         [] {
             std::string text = "<rootnode>";
             for (int i = 0; i < 9; ++i)
                 text += "<velocity-curve-point x=\"0.1\" y=\"0.1\"/>";
             return text + "</rootnode>";
         }(),
         "Velocity curve editor - Trying to load too many points"},
        {"noroot", "<other/>", "Error on opening XML file : filename_plug_prefmidi = "},
        {"broken", "<rootnode><velocity-curve-point", "[XML] Error on parse midi config file "},
    };
    for (const auto& c : cases)
    {
        std::ofstream(UserFolder() / (std::string(c.mName) + ".vel")) << c.mText;
        log.Take();
        EXPECT_FALSE(browser.LoadProfile(c.mName, true, 1)) << c.mName;
        EXPECT_EQ(editor.GetNumPoints(), 3) << c.mName << ": the editor keeps its curve";
        bool found = false;
        for (const std::string& line : log.Take())
            found = found || line.find(c.mLogged) != std::string::npos;
        EXPECT_TRUE(found) << c.mName;
    }
    // A point without "y" abandons the load without a word.
    std::ofstream(UserFolder() / "half.vel") << "<rootnode><velocity-curve-point x=\"0.1\"/></rootnode>";
    EXPECT_FALSE(browser.LoadProfile("half", true, 1));
    EXPECT_EQ(editor.GetNumPoints(), 3);
}

TEST_F(BrowsableTest, ShippedFactoryCurvesLoad)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(std::string(KYV_SOURCE_DIR) + "/resources/");
    browser.RefreshCurveList();
    int factory = 0;
    for (std::size_t i = 0; i < browser.GetCurveNames().size(); ++i)
        if (!browser.GetUserFlags()[i])
        {
            ++factory;
            EXPECT_TRUE(browser.LoadProfile(browser.GetCurveNames()[i], false, static_cast<int>(i)))
                << browser.GetCurveNames()[i];
            EXPECT_GE(browser.GetEditor()->GetNumPoints(), 2);
        }
    EXPECT_GE(factory, 3);
}

TEST_F(BrowsableTest, OlderEditorPlacesPointsByTheirCorners)
{
    Set("X1", 1.0f);
    Set("Y1", 1.0f);
    BrowsableVelocityEditor& browser = BuildBrowser();
    DeprecatedVelocityCurveEditor& editor = *browser.GetEditor();
    EXPECT_EQ(editor.GetPoints(), (std::vector<juce::Point<float>>{{0.0f, 0.0f}, {1.0f, 1.0f}}));

    // A click adds a point (flagging the curve as modified) but does not drag it.
    editor.SetModified(false);
    editor.mouseDown(MouseEventAt(editor, 100.0f, 50.0f, kLeft, 100.0f, 50.0f));
    editor.mouseDrag(MouseEventAt(editor, 150.0f, 10.0f, kLeft, 100.0f, 50.0f));
    editor.mouseUp(MouseEventAt(editor, 150.0f, 10.0f, kLeft, 100.0f, 50.0f));
    ASSERT_EQ(editor.GetNumPoints(), 3);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(80, 30));
    EXPECT_FLOAT_EQ(Value("Count"), 3.0f / 8.0f);
    EXPECT_FLOAT_EQ(Value("X1"), 0.5f) << "written unquantised over the free area";

    // Dragging the point itself moves it, within its neighbours.
    Drag(*editor.GetPoint(1), {5.0f, 5.0f}, {500.0f, -50.0f});
    EXPECT_EQ(editor.GetPoint(1)->getPosition(), juce::Point<int>(160, 0));
    EXPECT_FLOAT_EQ(Value("X1"), 1.0f);

    // A count of 5 from outside: new points wait at the bottom-right corner.
    Set("Count", 5.0f / 8.0f);
    ASSERT_EQ(editor.GetNumPoints(), 5);
    EXPECT_EQ(editor.GetPoint(4)->getPosition(), juce::Point<int>(160, 60));

    // The curve through the corner centres, with its gradient under it.
    const juce::Image image = sctest::Paint(editor, "deprecated_velocity_editor");
    EXPECT_GT(image.getPixelAt(100, 60).getGreen(), 0) << "fill under the curve";
    EXPECT_EQ(image.getPixelAt(20, 5).getAlpha(), 0) << "nothing above it";
}

// The highlight colour is the rows' hover colour: a row the pointer enters
// repaints in it; the library's no-colour value leaves the rows without one.
TEST_F(BrowsableTest, RowsRepaintInTheHighlightColourWhenHovered)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    const struct
    {
        juce::uint32 mHighlight;
        bool mHover;
    } cases[] = {{0xFF2040C0u, true}, {0x00FFFFFFu, false}};
    for (const auto& c : cases)
    {
        browser.mHighlightColour = juce::Colour(c.mHighlight);
        bool repaints = !c.mHover;
        juce::Colour hovered;
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(
            [&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
                for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
                    if (juce::Component* wrapper = it.getItem().customComponent.get())
                    {
                        auto* row = dynamic_cast<Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent*>(
                            wrapper->getNumChildComponents() > 0 ? wrapper->getChildComponent(0) : wrapper);
                        if (row == nullptr)
                            continue;
                        repaints = row->GetRepaintOnMouseActivity();
                        row->SetForcedHover(true);
                        hovered =
                            sctest::Paint(*row, "velocity_menu_row_hover_" + std::to_string(c.mHover)).getPixelAt(2, 2);
                        break;
                    }
                return 0;
            });
        browser.onSmartComponentClicked(browser.GetListButton(), MouseAt(*browser.GetListButton(), 5.0f, 5.0f));
        EXPECT_EQ(repaints, c.mHover) << std::hex << c.mHighlight;
        if (c.mHover)
        {
            EXPECT_EQ(hovered.getARGB(), c.mHighlight);
        }
    }
}

// Curves in the "User" folder beside the factory ones are the user's rows too;
// a saved curve of the same name is the one listed, loaded and deleted.
TEST_F(BrowsableTest, CurvesOfTheInstalledUserFolderAreListedLoadedAndDeleted)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    const fs::path installed = mFolder / "resources" / "vel_profiles" / "User";
    fs::create_directories(installed);
    fs::create_directories(UserFolder());
    const auto write = [](const fs::path& inFile, const char* inY) {
        std::ofstream(inFile) << "<rootnode><velocity-curve-point x=\"0\" y=\"" << inY
                              << "\"/><velocity-curve-point x=\"1\" y=\"1\"/></rootnode>";
    };
    write(installed / "placed.vel", "0.25");
    write(installed / "both.vel", "0.5");
    write(UserFolder() / "both.vel", "0.75");
    browser.RefreshCurveList();
    EXPECT_EQ(browser.GetCurveNames(), (std::vector<std::string>{"Ramp", "both", "placed"}));
    EXPECT_EQ(browser.GetUserFlags(), (std::vector<bool>{false, true, true}));
    ASSERT_TRUE(browser.LoadProfile("placed", true, 2));
    EXPECT_NEAR(browser.GetEditor()->GetPoints().at(0).y, 0.25f, 1e-4f);
    ASSERT_TRUE(browser.LoadProfile("both", true, 1));
    EXPECT_NEAR(browser.GetEditor()->GetPoints().at(0).y, 0.75f, 1e-4f) << "the saved one";
    EXPECT_TRUE(browser.DeleteUserCurve("placed"));
    EXPECT_FALSE(fs::exists(installed / "placed.vel"));
    EXPECT_TRUE(browser.DeleteUserCurve("both"));
    EXPECT_FALSE(fs::exists(UserFolder() / "both.vel"));
    EXPECT_TRUE(fs::exists(installed / "both.vel"));
}

TEST_F(BrowsableTest, DeleteMarkOfAUserRowRemovesTheFileAndReopensTheMenu)
{
    BrowsableVelocityEditor& browser = BuildBrowser();
    fs::create_directories(UserFolder());
    for (const char* name : {"mine", "other"})
        std::ofstream(UserFolder() / (std::string(name) + ".vel"))
            << "<rootnode><velocity-curve-point x=\"0\" y=\"0\"/><velocity-curve-point x=\"1\" y=\"1\"/></rootnode>";
    int shown = 0;
    std::vector<int> rows;
    Vorlake::JuceVorlakeLib::SetPopupMenuProvider([&](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options&) {
        ++shown;
        int custom = 0;
        juce::Component* mine = nullptr;
        for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            if (juce::Component* wrapper = it.getItem().customComponent.get())
            {
                ++custom;
                if (shown == 1 && it.getItem().itemID == 2)
                    mine = wrapper->getNumChildComponents() > 0 ? wrapper->getChildComponent(0) : wrapper;
            }
        rows.push_back(custom);
        if (mine == nullptr)
            return 0;
        // A press in the rightmost 7 % of the row is on its delete mark.
        const float x = 0.95f * static_cast<float>(mine->getWidth());
        mine->mouseDown(MouseEventAt(*mine, x, 5.0f, kLeft, x, 5.0f));
        return 2;
    });
    browser.onSmartComponentClicked(browser.GetListButton(), MouseAt(*browser.GetListButton(), 5.0f, 5.0f));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(rows, (std::vector<int>{3, 2}));
    EXPECT_FALSE(fs::exists(UserFolder() / "mine.vel"));
    EXPECT_TRUE(fs::exists(UserFolder() / "other.vel"));
    EXPECT_EQ(browser.GetCurveNames(), (std::vector<std::string>{"Ramp", "other"}));
}

} // namespace
