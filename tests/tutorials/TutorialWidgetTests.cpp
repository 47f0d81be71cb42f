// The tutorial widgets and runtime under the shared Xvfb: the overlay's
// geometry and pixels (PNGs written beside the program), the slot signals of
// a step, and a tutorial stepped through in a GUI built from XML with its
// presets, parameter values, popups and prompts.
#include "Tutorials/TutoFocusComponent.h"
#include "Tutorials/TutoPanels.h"
#include "Tutorials/TutorialAction.h"
#include "tests/support/MessagePopupParts.h"

#include "../widgets/WidgetTestSupport.h"
#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/UiLogCapture.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

using namespace widgettest;
using namespace Vorlake::JuceVorlakeLib::Tutorials;

namespace
{
juce::Colour Pixel(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY);
}

// Pure white fails on its blue of 255 and a dimmed white pixel, about 155 in every channel, fails
// on red, so of the colours expected here the yellow edge and badge are what pass.
bool IsYellowish(juce::Colour inColour)
{
    return inColour.getRed() > 200 && inColour.getGreen() > 200 && inColour.getBlue() < 80;
}

// Sets just the area and the id. Parent name, offsets and the rest keep TutoZone's defaults, so
// the area is read in the overlay's own coordinates.
TutoZone Zone(int inX, int inY, int inW, int inH, const std::string& inId = {})
{
    TutoZone zone;
    zone.mArea = {inX, inY, inW, inH};
    zone.mId = inId;
    return zone;
}

// A white editor with the overlay over it, painted into an image.
struct OverlayFixture
{
    // The overlay gets the same bounds as the editor, so a point in a painted image, in the editor
    // and in the overlay has the same coordinates in all tests that use this fixture.
    OverlayFixture()
    {
        mEditor.setSize(400, 300);
        mEditor.setOpaque(true);
        mEditor.addAndMakeVisible(mOverlay);
        mOverlay.setBounds(0, 0, 400, 300);
        mOverlay.setVisible(true);
        mOverlay.UpdateAfterChildrenLoading();
    }
    juce::Image Paint(const std::string& inName) { return sctest::Paint(mEditor, inName); }
    // Fills its whole area, as setOpaque(true) promises to JUCE. Plain white makes the check
    // simple: a pixel equal to white has had nothing drawn over it.
    struct WhiteEditor : juce::Component
    {
        void paint(juce::Graphics& ioGraphics) override { ioGraphics.fillAll(juce::Colours::white); }
    };
    // Declared before the overlay and therefore destroyed after it, so the overlay can still
    // detach itself from a living parent.
    WhiteEditor mEditor;
    TutoFocusComponent mOverlay{"Tutorial_Focus", nullptr};
};
} // namespace

// AddFocusArea is given the overlay's width and height along with the area, and cuts the area to a
// frame four pixels inside the overlay. The cases cover an untouched area, one or two clipped
// edges at a time, and all four.
TEST(TutoFocusGeometry, FocusAreasKeepClearOfTheOverlayEdges)
{
    struct Case
    {
        juce::Rectangle<int> mArea;
        juce::Rectangle<int> mExpected;
    };
    // Clipping moves an edge without shifting the rectangle. An area at x 0 with width 100 starts
    // at 4 and keeps its right edge at 100, hence width 96. One at (300, 200) sized 100 by 100
    // would end at (400, 300) and is cut back to (396, 296), hence 96 by 96.
    const std::vector<Case> cases = {
        {{100, 100, 200, 80}, {100, 100, 200, 80}}, {{0, 50, 100, 50}, {4, 50, 96, 50}},
        {{2, 0, 50, 50}, {4, 4, 48, 46}},           {{300, 200, 100, 100}, {300, 200, 96, 96}},
        {{0, 0, 400, 300}, {4, 4, 392, 292}},
    };
    for (const Case& test : cases)
    {
        // A fresh list for each case, because AddFocusArea adds to the list it is given and the
        // count of one must belong to this case alone.
        juce::RectangleList<int> areas;
        AddFocusArea(areas, test.mArea, 400, 300);
        ASSERT_EQ(areas.getNumRectangles(), 1) << test.mArea.toString();
        EXPECT_EQ(areas.getRectangle(0), test.mExpected) << test.mArea.toString();
    }
    // A zero width or a negative height adds nothing, so a list that has received just such areas
    // stays empty.
    juce::RectangleList<int> none;
    AddFocusArea(none, {10, 10, 0, 20}, 400, 300);
    AddFocusArea(none, {10, 10, 20, -1}, 400, 300);
    EXPECT_TRUE(none.isEmpty());
}

TEST(TutoFocusGeometry, OutlinesFollowTheUnionAndAlwaysEnd)
{
    juce::RectangleList<int> single;
    single.add({10, 20, 30, 40});
    EXPECT_EQ(TraceRectangleOutline(single).getBounds(), juce::Rectangle<float>(10, 20, 30, 40));

    // An L of two rectangles: one closed outline around both, with the
    // inner corner outside the path.
    juce::RectangleList<int> shape;
    // The two parts touch along y 20 without overlapping: a bar 100 wide and 20 high, and below it
    // a column 20 wide down to y 100.
    shape.add({0, 0, 100, 20});
    shape.add({0, 20, 20, 80});
    const juce::Path outline = TraceRectangleOutline(shape);
    EXPECT_EQ(outline.getBounds(), juce::Rectangle<float>(0, 0, 100, 100));
    EXPECT_TRUE(outline.contains(50.0f, 10.0f));
    EXPECT_TRUE(outline.contains(10.0f, 90.0f));
    // (60, 60) lies inside the bounding box of the L but in neither rectangle. An outline that
    // merely followed the bounds would contain it.
    EXPECT_FALSE(outline.contains(60.0f, 60.0f));
    // Counts the closed sub-paths. Tracing the rectangles one by one would also give the right
    // bounds but two closings, so the count is what proves a single outline around the union.
    int closes = 0;
    for (juce::Path::Iterator it(outline); it.next();)
        closes += it.elementType == juce::Path::Iterator::closePath ? 1 : 0;
    EXPECT_EQ(closes, 1);

    // Arbitrary consolidated lists: the walk is bounded, so every call
    // returns, and the outline covers every rectangle.
    std::mt19937 random(7);
    // Positions may coincide and rectangles may overlap, touch or lie apart. Sizes start at 1, so
    // no empty rectangle gets into the lists. The engine's seed is fixed, so a round number
    // printed by a failure can be run again with the same standard library.
    std::uniform_int_distribution<int> position(0, 300);
    std::uniform_int_distribution<int> size(1, 120);
    for (int round = 0; round < 300; ++round)
    {
        juce::RectangleList<int> areas;
        // Cycles through 1 to 9 rectangles: round 0 gives 1, round 8 gives 9 and round 9 gives 1
        // again.
        const int count = 1 + round % 9;
        for (int i = 0; i < count; ++i)
            areas.add({position(random), position(random), size(random), size(random)});
        // Joins the pieces that adding overlapping rectangles can leave behind. The outline is
        // traced from a consolidated list, the form this test makes its claim for.
        areas.consolidate();
        // The bounds cover all sub-paths together, so a group of rectangles left out of the trace
        // shows up as soon as it reaches beyond the others.
        const juce::Rectangle<float> bounds = TraceRectangleOutline(areas).getBounds();
        for (const juce::Rectangle<int>& area : areas)
            EXPECT_TRUE(bounds.contains(area.toFloat())) << round;
    }
}

// Checks single pixels chosen for what should be there: (200, 160) lies within the zone, which
// spans x 100 to 299 and y 100 to 179, while (50, 50) is clear of zone, edge and badge.
TEST(TutoFocusOverlay, ZoneStaysBrightWithAYellowEdgeAndBadge)
{
    OverlayFixture fixture;
    fixture.mOverlay.ShowStep({Zone(100, 100, 200, 80, "1")}, {});
    EXPECT_FLOAT_EQ(fixture.mOverlay.GetBadgeSize(), 40.0f);
    const juce::Image image = fixture.Paint("tuto_overlay_zone");
    EXPECT_EQ(Pixel(image, 200, 160), juce::Colours::white) << "inside the zone: no overlay";
    // Black at alpha 100 leaves 155 of 255 of the white. The tolerance of 2 allows for rounding in
    // the blend, and equal red and blue show that the dimming has no tint of the yellow edge.
    const juce::Colour dark = Pixel(image, 50, 50);
    EXPECT_NEAR(dark.getRed(), 255 * 155 / 255, 2) << "black at alpha 100 over white";
    EXPECT_EQ(dark.getRed(), dark.getBlue());
    EXPECT_TRUE(IsYellowish(Pixel(image, 200, 100))) << "the top edge";
    // Column 300 is the first one past the zone (100 + 200), so the stroke is not confined to the
    // zone's inside.
    EXPECT_TRUE(IsYellowish(Pixel(image, 300, 150))) << "the right edge";
    // The badge stands above the zone's top-left corner, from (100, 57), and
    // hides nothing inside the zone.
    EXPECT_EQ(fixture.mOverlay.BadgeArea({100, 100, 200, 80}), juce::Rectangle<float>(100, 57, 40, 40));
    // The badge covers x 100 to 139 and y 57 to 96, which leaves three pixels between it and the
    // zone's top at 100. The two points sit near opposite corners, so together they also confirm
    // its size of 40.
    EXPECT_TRUE(IsYellowish(Pixel(image, 135, 62))) << "the badge from (100, 57)";
    EXPECT_TRUE(IsYellowish(Pixel(image, 105, 92))) << "the badge from (100, 57)";
    EXPECT_FALSE(IsYellowish(Pixel(image, 97, 77))) << "left of the badge";
    EXPECT_FALSE(IsYellowish(Pixel(image, 120, 54))) << "above the badge";
    EXPECT_EQ(Pixel(image, 110, 110), juce::Colours::white) << "the zone's corner stays clear";
    // The id is drawn at the badge's own size: its dark strokes span most of
    // the badge's height.
    int top = 97, bottom = 56;
    // Looks for dark pixels in the badge's square and keeps the highest and lowest row that has
    // one. The dimmed white is at about 0.6 brightness and the yellow is brighter still, so 0.3
    // singles out the id's strokes. The start values lie just outside the rows scanned: with no
    // dark pixel the height works out as 56 - 97 + 1 = -40 and the check below fails.
    for (int y = 57; y < 97; ++y)
        for (int x = 100; x < 140; ++x)
            if (Pixel(image, x, y).getBrightness() < 0.3f)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(bottom - top + 1, 26) << "the id's strokes from " << top << " to " << bottom;
    // A zone at the top gets its badge below it; one filling the height, inside its corner.
    EXPECT_EQ(fixture.mOverlay.BadgeArea({10, 0, 100, 60}), juce::Rectangle<float>(10, 63, 40, 40));
    // Neither side has room when the zone spans the full height, so the badge starts three pixels
    // above the zone's top, at y -3, and overlaps its corner.
    EXPECT_EQ(fixture.mOverlay.BadgeArea({10, 0, 100, fixture.mOverlay.getHeight()}),
              juce::Rectangle<float>(10, -3, 40, 40));

    // The render copy must carry the geometry of the step on show: the overlay's size, the dark
    // areas around the zone and the outline of the bright part.
    const TutoFocusComponent::RenderGeometry copy = fixture.mOverlay.TakeRenderCopy();
    EXPECT_EQ(copy.mWidth, 400);
    EXPECT_FALSE(copy.mDimAreas.empty());
    EXPECT_FALSE(copy.mOutline.empty());
}

// The zone starts at x 0, so the four-pixel margin moves its bright part to x 4. Column 1 must
// then be dark, column 4 yellow and column 20 untouched.
TEST(TutoFocusOverlay, ZoneAtTheLeftEdgeStartsFourPixelsIn)
{
    OverlayFixture fixture;
    fixture.mOverlay.ShowStep({Zone(0, 100, 100, 60)}, {});
    ASSERT_EQ(fixture.mOverlay.GetFocusAreas().getNumRectangles(), 1);
    EXPECT_EQ(fixture.mOverlay.GetFocusAreas().getRectangle(0).getX(), 4);
    const juce::Image image = fixture.Paint("tuto_overlay_left_edge");
    EXPECT_LT(Pixel(image, 1, 130).getRed(), 200) << "darkened left of the bright area";
    EXPECT_EQ(Pixel(image, 20, 130), juce::Colours::white);
    EXPECT_TRUE(IsYellowish(Pixel(image, 4, 130)));
}

TEST(TutoFocusOverlay, NoZonesDarkenEverythingAndHiddenOverlayWaits)
{
    OverlayFixture fixture;
    fixture.mOverlay.ShowStep({}, {});
    // With nothing to highlight, the dark area is the overlay's full rectangle, and no outline is
    // produced because there is no bright area to trace.
    EXPECT_EQ(fixture.mOverlay.GetDimAreas().getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
    EXPECT_TRUE(fixture.mOverlay.TakeRenderCopy().mOutline.empty());
    // A step given to a hidden overlay is kept but not laid out. Showing the overlay does the
    // layout, with no second ShowStep needed.
    fixture.mOverlay.setVisible(false);
    fixture.mOverlay.ShowStep({Zone(100, 100, 50, 50)}, {});
    EXPECT_TRUE(fixture.mOverlay.GetFocusAreas().isEmpty()) << "no update while hidden";
    fixture.mOverlay.setVisible(true);
    EXPECT_EQ(fixture.mOverlay.GetFocusAreas().getNumRectangles(), 1) << "applied when shown";
}

// A highlighted component shown or hidden during a step changes the overlay
// at once: once shown it is bright and its clicks pass the overlay; once
// hidden its place is dark again and the overlay takes the clicks there.
TEST(TutoFocusOverlay, AHighlightedComponentShownOrHiddenDuringAStepIsFollowedAtOnce)
{
    OverlayFixture fixture;
    SmartComponent button("Late Button");
    // Adds the button without making it visible, as opposed to addAndMakeVisible, so the step
    // begins with a hidden component.
    fixture.mEditor.addChildComponent(button);
    button.setBounds(200, 150, 80, 40);
    button.setVisible(false);
    // The button was added after the overlay and would lie above it. The overlay has to be in
    // front again for its dimming and its hit test to apply to the button's place. The argument
    // false leaves keyboard focus alone.
    fixture.mOverlay.toFront(false);
    fixture.mOverlay.ShowStep({}, {});
    // The step itself has no zones, so any focus area seen from here on comes from this component.
    fixture.mOverlay.SetFocusedComponents({&button});
    EXPECT_TRUE(fixture.mOverlay.GetFocusAreas().isEmpty()) << "a hidden component is not bright";
    // (240, 170) is the centre of the button at (200, 150) sized 80 by 40. True means the overlay
    // takes the click itself, false that it lets the click through.
    EXPECT_TRUE(fixture.mOverlay.hitTest(240, 170));

    // No call to the overlay follows: the change of visibility alone must bring its areas and hit
    // test up to date.
    button.setVisible(true);
    EXPECT_EQ(fixture.mOverlay.GetFocusAreas().getBounds(), juce::Rectangle<int>(200, 150, 80, 40));
    EXPECT_FALSE(fixture.mOverlay.hitTest(240, 170)) << "the overlay keeps the shown component's click";
    EXPECT_EQ(Pixel(fixture.Paint("tuto_overlay_shown_late"), 240, 170), juce::Colours::white);

    button.setVisible(false);
    EXPECT_TRUE(fixture.mOverlay.GetFocusAreas().isEmpty());
    EXPECT_TRUE(fixture.mOverlay.hitTest(240, 170)) << "a click where the hidden component was reaches the editor";
    EXPECT_LT(Pixel(fixture.Paint("tuto_overlay_hidden_again"), 240, 170).getRed(), 200);
}

// -- Runtime -------------------------------------------------------------------------------------

namespace
{
// Preferences in memory, every write counted as a save of the file.
class PrefManager : public IPresetManager
{
public:
    PrefManager() : IPresetManager(nullptr) {}
    // An unknown name returns false and leaves outValue as it was, so the caller can tell a
    // preference never written from one stored as 0.
    bool GetPreference(const std::string& inName, float& outValue) override
    {
        const auto it = mValues.find(inName);
        if (it == mValues.end())
            return false;
        outValue = it->second;
        return true;
    }
    // The value is stored whether or not a save is asked for. The flag affects the counter alone,
    // which lets a test tell a default set in memory from a write meant for the file.
    void SetPreference(const std::string& inName, float inValue, bool inSave) override
    {
        mValues[inName] = inValue;
        mSaves += inSave ? 1 : 0;
    }
    std::map<std::string, float> mValues;
    int mSaves = 0;
};

// The titles are the keys by which the tests and the action find the parts. The overlay, the panel
// and both popups start hidden, so a test that finds one visible knows that something showed it.
// One test searches a copy of this text for a title attribute, so the attributes must keep the
// exact form title="name".
const std::string kTutorialGui = R"(
  <smartcomponent title="Editor" x="0" y="0" w="400" h="300" bg-color="FFFFFFFF">
    <smartcomponent title="Operators" x="20" y="20" w="100" h="60"/>
    <tuto_focus_component title="Tutorial_Focus" x="0" y="0" w="400" h="300" hide="1"/>
    <smartcomponent title="Tutorial_Main" x="250" y="10" w="140" h="280" hide="1">
      <tuto_title title="Tutorial_Title" x="0" y="0" w="140" h="20"/>
      <zoomablecomponent title="Tuto Text Viewport" x="0" y="20" w="140" h="200" attached_comp="Tutorial_TextDisplay">
        <tuto_text_display title="Tutorial_TextDisplay" x="0" y="0" w="140" h="10">
          <body font="DejaVuSans.ttf" fontsize="12" text-color="FFFFFFFF" text-y="4"/>
        </tuto_text_display>
      </zoomablecomponent>
      <smartcomponent title="tuto_TextBox" x="0" y="220" w="140" h="60">
        <smartcomponent title="tuto_TextBox_Steps" x="0" y="0" w="40" h="20"/>
        <button title="tuto_TextBox_Close" x="40" y="0" w="30" h="20" text="X"/>
        <button title="tuto_TextBox_Next" x="70" y="0" w="30" h="20" text="Next"/>
        <button title="tuto_TextBox_Prev" x="100" y="0" w="30" h="20" text="Prev"/>
      </smartcomponent>
    </smartcomponent>
    <tuto-list title="Tuto_List" x="0" y="0" w="200" h="100"/>
    <message-popup title="MessagePopup" x="0" y="0" w="200" h="100" hide="1">)" +
                                 kyvtest::MessagePopupParts("MessagePopup", 200, 100) + R"(</message-popup>
    <message-popup title="First Start MessagePopup" x="0" y="0" w="200" h="100" hide="1">)" +
                                 kyvtest::MessagePopupParts("First Start MessagePopup", 200, 100) + R"(</message-popup>
  </smartcomponent>)";

// Prepares a folder with a preset and one tutorial, and a model with two parameters. A test then
// calls BuildTutorials, possibly more than once, and works with the action and widgets of the
// latest build.
class TutorialRuntimeTest : public WidgetBuildTest
{
protected:
    TutorialRuntimeTest()
    {
        ::setenv("KYV_PROGRAMDATA_DIR", (mFolder / "programdata").c_str(), 1);
        // Asked for after the environment variable is set, because the presets root is expected to
        // follow it. The destructor removes the variable so that it does not reach later tests.
        mPresetsRoot = GetPresetsRootFolder();
        fs::create_directories(fs::path(mPresetsRoot) / "Tour");
        // The content is no real preset. The tests need the path to exist, and the one that steps
        // through the tutorial puts its own loader in place.
        std::ofstream(fs::path(mPresetsRoot) / "Tour" / "Step2.kyvpreset") << "x";
        fs::create_directories(mFolder / "gui_xml" / "tutorials");
        // The order of adding matters: Algorithm gets id 0 and Level id 1, which the test of
        // parameter binding relies on. Algorithm has five named items, while Level is a plain
        // continuous value.
        mModel.Add({"Algorithm", "Algorithm", {"1", "2", "3", "4", "5"}, 0.0f, 0.0f});
        mModel.Add({"Level", "Level", {}, 0.0f, 0.0f});
        // Three screens, each for one thing: a highlighted component with a zone, a preset to
        // load, and a body text. The set block in front gives parameter values, one as an item
        // position to be mapped and one as a direct value.
        WriteTutorial("01_Main_Panel",
                      R"(<set><multiple_params param="Algorithm" title="SetToMapped:2.7"/>
                          <multiple_params param="Level" title="Set:0.25"/></set>
                       <screen cond="next" title="Operators" components="Operators">
                         <zone x="100" y="100" w="200" h="80" id="1"/></screen>
                       <screen cond="next" title="Routing" preset="/Tour/Step2.kyvpreset"/>
                       <screen cond="next" title="Done"><body style="body" text="The end"/></screen>)");
    }
    ~TutorialRuntimeTest() override { ::unsetenv("KYV_PROGRAMDATA_DIR"); }

    // Replaces a file of the same name. The stream is a temporary, so the file is flushed and
    // closed when the statement ends and is complete before a build reads it. The name without its
    // extension is also the name used to launch the tutorial.
    void WriteTutorial(const std::string& inName, const std::string& inBody)
    {
        std::ofstream(mFolder / "gui_xml" / "tutorials" / (inName + ".xml")) << "<rootnode>" << inBody << "</rootnode>";
    }

    // Writes the GUI file, builds it into a new root and returns the result of the build; on
    // failure the builder's last error holds the reason. The action's attributes go straight after
    // its title, so a non-empty string must begin with a space.
    bool BuildTutorials(const std::string& inActionAttributes = {}, const std::string& inComponents = kTutorialGui,
                        bool inLenient = false)
    {
        // The old builder holds a plain pointer to the old root, so it goes before the root is
        // replaced. References to widgets or to the action from an earlier build must not be used
        // afterwards.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents
                            << "</components><actions><tuto_action title=\"Tutorial\"" << inActionAttributes
                            << "/></actions></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel, 0, &mManager);
        mBuilder->GetShared().mResourcesFolder = mFolder.string() + "/";
        mBuilder->GetShared().mLenient = inLenient;
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // Finds the action of the current build by its title. A missing action or one of another type
    // throws, which ends the test with a message instead of a null dereference.
    TutorialAction& Action()
    {
        auto& actions = mBuilder->GetShared().mActions;
        const auto it = actions.find("Tutorial");
        auto* action = it != actions.end() ? dynamic_cast<TutorialAction*>(it->second) : nullptr;
        if (action == nullptr)
            throw std::runtime_error("no tutorial action");
        return *action;
    }
    std::string Text(const char* inName) { return Get<SmartComponent>(inName).GetTextDrawable().GetText(); }

    std::string mPresetsRoot;
    // Shared by all builds within one test, so a second BuildTutorials finds the preferences the
    // first one left, as a second start of the program would.
    PrefManager mManager;
    std::vector<std::string> mLoaded;
};
} // namespace

// An autoPlace tooltip of a zone placed in a parent follows the zone at
// every update, not only with the pointer over the zone: half a badge above
// it, or half a badge below it when there is no room above.
TEST_F(TutorialRuntimeTest, AnAutoPlacedTooltipOfAParentedZoneFollowsItsZone)
{
    ASSERT_TRUE(BuildTutorials()) << Error();
    auto& overlay = Get<TutoFocusComponent>("Tutorial_Focus");
    auto& operators = Get<SmartComponent>("Operators");
    overlay.setVisible(true);
    // The two offsets put the zone at different heights. The expected position is worked out from
    // the area actually shown, so the test does not depend on how the parent moves the zone.
    for (const int offset : {0, 60})
    {
        TutoZone zone;
        zone.mId = "1";
        zone.mArea = {20, 100, 100, 20};
        zone.mOffsetY = offset;
        zone.mParentName = "Operators";
        TutoTooltip tip;
        tip.mZoneId = "1";
        tip.mArea = {0, 0, 100, 30};
        tip.mText = "Tip";
        // The map's key is the id of the zone its tooltips belong to, here "1" on both sides.
        overlay.ShowStep({zone}, {{"1", {tip}}});
        overlay.SetFocusedComponents({&operators});
        // An update: the highlighted component hidden and shown again.
        operators.setVisible(false);
        operators.setVisible(true);
        ASSERT_EQ(overlay.GetZones().size(), 1u);
        const juce::Rectangle<int> shown = overlay.GetZones().front().mShownArea;
        const int half = static_cast<int>(0.5f * overlay.GetBadgeSize());
        // 30 is the tooltip's height. With a badge of 40 and a zone shown at y 60, the tip goes to
        // 60 - 20 - 30 = 10. With the zone at y 40 the result would be -10, so the tip goes 20
        // below the zone's bottom instead.
        const int above = shown.getY() - half - 30;
        const auto tips = overlay.GetTooltips().find("1");
        ASSERT_NE(tips, overlay.GetTooltips().end());
        EXPECT_EQ(tips->second.front().mShownArea.getY(), above >= 0 ? above : shown.getBottom() + half)
            << "offset " << offset << ", zone " << shown.toString();
        EXPECT_EQ(tips->second.front().mParentName, "Operators");
    }
}

TEST_F(TutorialRuntimeTest, ThreeStepsWithPresetValuesAndClose)
{
    ASSERT_TRUE(BuildTutorials()) << Error();
    TutorialAction& action = Action();
    EXPECT_EQ(mBuilder->GetTutorialAction(), &action) << "the builder keeps the tutorial it built";
    // Stands in for real preset loading: it records the path and reports success, so the second
    // step can complete without a preset browser.
    action.SetPresetLoader([this](IPresetManager*, const std::string& inPath) {
        mLoaded.push_back(inPath);
        return true;
    });
    auto& list = Get<TutoListComponent>("Tuto_List");
    ASSERT_EQ(list.GetRows().size(), 1u);
    // The tutorial's XML has no such text. "Main" comes from the file name 01_Main_Panel, and the
    // panel's title shows the same word after the launch.
    EXPECT_EQ(list.GetRows()[0].mButtons[0]->GetTextDrawable().GetText(), "Main");

    std::vector<std::string> logged;
    {
        uitest::LogCapture log;
        action.RequestLaunchByName("01_Main_Panel");
        logged = log.Take();
    }
    EXPECT_EQ(action.GetCurrentTutorialIndex(), 0);
    EXPECT_TRUE(Get<SmartComponent>("Tutorial_Focus").isVisible());
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "1/3");
    // No host chosen yet: the launch looks the empty host name up for its
    // help tutorial, and finds none.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& inLine) {
                                const std::string text = "Tutorials - [GetTutoIdFromName] Couldn't load Tutorial ";
                                const auto at = inLine.find(text);
                                // Counts a line only if nothing but line ends follows the text,
                                // which means the name looked up was empty. A failed look-up of a
                                // real name would not match.
                                return at != std::string::npos &&
                                       inLine.find_first_not_of("\r\n", at + text.size()) == std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(logged);
    // The fraction is cut off, not rounded: item 2 on a scale of 0 to 4 gives 0.5, while rounding
    // up to item 3 would give 0.75.
    EXPECT_FLOAT_EQ(Value("Algorithm"), 0.5f) << "2.7 of five items is item 2 of 4";
    EXPECT_FLOAT_EQ(Value("Level"), 0.25f);
    EXPECT_FALSE(Get<SmartComponent>("tuto_TextBox_Prev").isVisible());
    EXPECT_EQ(Text("Tutorial_Title"), "Main");
    const juce::Image first = sctest::Paint(*mRoot, "tuto_runtime_step1");
    (void)first;

    // The argument is relative to the current step, so two calls lead from 1/3 through the preset
    // step to 3/3.
    EXPECT_TRUE(action.ChangeStep(1));
    EXPECT_TRUE(action.ChangeStep(1));
    EXPECT_EQ(Text("tuto_TextBox_Steps"), "3/3");
    EXPECT_EQ(Text("tuto_TextBox_Next"), "Close");
    EXPECT_TRUE(Get<SmartComponent>("tuto_TextBox_Prev").isVisible());
    // One entry shows that the preset was loaded once, on entering the second screen, and not
    // again on moving to the third.
    ASSERT_EQ(mLoaded.size(), 1u);
    EXPECT_EQ(mLoaded[0], "/Tour/Step2.kyvpreset") << "the loader gets the value as the author wrote it";
    // The last screen has a title and one body. Items kept from the two earlier screens would make
    // the number larger.
    EXPECT_EQ(Get<TutoTextDisplay>("Tutorial_TextDisplay").GetItems().size(), 2u);

    int closed = 0;
    auto connection = std::make_unique<Slots>();
    connection->RegisterSlot<void()>("Closed", [&] { ++closed; });
    ASSERT_TRUE(DeclarativeUI::SignalConnector(&action, connection.get()).Connect("TutoClosedVoid", "Closed"));
    // On the last step, going forward ends the tutorial: the closed signal fires once, the index
    // returns to -1 and the overlay is hidden.
    action.ChangeStep(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Get<SmartComponent>("Tutorial_Focus").isVisible());
}

TEST_F(TutorialRuntimeTest, UnsavedEditsWarnAndUnknownNamesShowTheError)
{
    ASSERT_TRUE(BuildTutorials()) << Error();
    TutorialAction& action = Action();
    auto& popup = Get<MessagePopup>("MessagePopup");
    // The modified flag is what makes the launch ask first. Until a button is pressed the request
    // stays pending, which the index of -1 shows.
    mManager.SetModified(true);
    action.RequestLaunchByName("01_Main_Panel");
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1) << "nothing launched before the answer";
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetMessageText(), "Launching tutorial will override your current preset. Make sure you have "
                                      "saved your modifications before continuing.");
    EXPECT_EQ(popup.GetButtonText(1), "Cancel");
    popup.ClickButton(1);
    EXPECT_EQ(action.GetCurrentTutorialIndex(), -1) << "Cancel leaves everything";
    // Cancel must discard the first request without blocking the next one. The same request brings
    // the prompt up again, and button 0 lets it through.
    action.RequestLaunchByName("01_Main_Panel");
    popup.ClickButton(0);
    EXPECT_EQ(action.GetCurrentTutorialIndex(), 0) << "Ok launches";

    // The manager still has the modified flag from above, yet an unknown name gives the error
    // message and not the warning about overriding the preset.
    action.RequestLaunchByName("Nowhere");
    EXPECT_EQ(popup.GetMessageText(), "Error while loading Tutorial: Nowhere");
    EXPECT_EQ(popup.GetType(), MessagePopup::kErrorType);
}

TEST_F(TutorialRuntimeTest, WelcomeOnceOnFirstStartAndNeverForARestoredState)
{
    ASSERT_TRUE(BuildTutorials(" launch-first-time=\"1\"")) << Error();
    auto& popup = Get<MessagePopup>("First Start MessagePopup");
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTitleText(), "Welcome");
    // The prompt's own icon, not the Info type's.
    EXPECT_EQ(popup.GetIconText(), juce::String::charToString(static_cast<juce::juce_wchar>(0xE900)).toStdString());
    EXPECT_EQ(mManager.mValues["StartTutoOnLaunch"], 0.0f);
    EXPECT_EQ(mManager.mValues["StartNewsTuto"], 1.0f);
    // The prompt's two writes are saved; the value made at creation was not.
    EXPECT_EQ(mManager.mSaves, 2);
    // Remembered so that the second build can be shown to write nothing more to the file.
    const int saves = mManager.mSaves;
    // Yes opens the list (through the preset toolbar, which this GUI has not):
    // no tutorial starts from the welcome prompt.
    Action().SetPresetLoader([](IPresetManager*, const std::string&) { return true; });
    popup.ClickButton(0);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(Action().GetCurrentTutorialIndex(), -1);
    EXPECT_FALSE(Get<SmartComponent>("Tutorial_Focus").isVisible());

    // Same manager, new GUI: the preference left at 0 by the first prompt is enough to keep the
    // welcome from appearing.
    ASSERT_TRUE(BuildTutorials(" launch-first-time=\"1\"")) << Error();
    EXPECT_FALSE(Get<MessagePopup>("First Start MessagePopup").isVisible()) << "a second start shows nothing";
    EXPECT_EQ(mManager.mSaves, saves);

    // With the preferences gone this would count as a first start again, so only the restored
    // state can be what holds the welcome back.
    mManager.mValues.clear();
    TutorialAction::SetRestoredStateQuery([](IPresetManager*) { return true; });
    ASSERT_TRUE(BuildTutorials(" launch-first-time=\"1\"")) << Error();
    // The query is static and would otherwise stay in force for later tests in the same process.
    TutorialAction::SetRestoredStateQuery({});
    EXPECT_FALSE(Get<MessagePopup>("First Start MessagePopup").isVisible()) << "a restored host state: no welcome";
}

// A widget preview builds the action without the tutorial panel and without
// the GUI's parameters: it binds parameter 0 and leaves the panel unbound,
// where a full GUI build refuses the file.
TEST_F(TutorialRuntimeTest, ALenientBuildMakesDoWithoutThePanelAndBindsParameterZero)
{
    // Has neither overlay, panel, list nor popups. The strict build names the overlay,
    // Tutorial_Focus, as missing.
    constexpr const char* kBare = R"(<smartcomponent title="Editor" x="0" y="0" w="400" h="300"/>)";
    const std::string unknown = R"( param="No Such Parameter")";
    ASSERT_FALSE(BuildTutorials(unknown, kBare));
    EXPECT_NE(mBuilder->GetLastError().find("TutoFocusComponent Tutorial_Focus not found ."), std::string::npos)
        << mBuilder->GetLastError();

    ASSERT_TRUE(BuildTutorials(unknown, kBare, true)) << Error();
    // Id 0 is Algorithm, the first parameter of the model. It stands in for the unknown name in a
    // lenient build, whereas a strict build leaves -1.
    EXPECT_EQ(Action().GetParamIdFromIdx(0), 0);
    EXPECT_EQ(Action().GetTutorials().size(), 1u) << "the tutorials are still listed";
    // A parameter the GUI has keeps its id; the full GUI binds its panel.
    ASSERT_TRUE(BuildTutorials(R"( param="Level")", kTutorialGui, true)) << Error();
    EXPECT_EQ(Action().GetParamIdFromIdx(0), 1);
    ASSERT_TRUE(BuildTutorials(unknown)) << Error();
    EXPECT_EQ(Action().GetParamIdFromIdx(0), -1) << "a full build binds no parameter for an unknown name";
}

// A "gui-tuto.xml" without one of the text box's children is refused with the
// list's own message, located at the list (not at a generic look-up).
TEST_F(TutorialRuntimeTest, AMissingTextBoxChildIsNamedByTheList)
{
    // The expected texts are compared as they stand: the entry for Steps has no leading m, while
    // the other three do.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tuto_TextBox_Steps", "tuto_TextBox_Steps in gui-tuto.xml not found ."},
        {"tuto_TextBox_Close", "mTuto_TextBox_Close in gui-tuto.xml not found ."},
        {"tuto_TextBox_Next", "mTuto_TextBox_Next in gui-tuto.xml not found ."},
        {"tuto_TextBox_Prev", "mTuto_TextBox_Prev in gui-tuto.xml not found ."}};
    for (const auto& [child, message] : cases)
    {
        SCOPED_TRACE(child);
        std::string gui = kTutorialGui;
        // Searching with the attribute's name and both quotes finds the whole title, not another
        // title that begins the same way.
        const std::size_t at = gui.find("title=\"" + child + "\"");
        ASSERT_NE(at, std::string::npos);
        // 8 is the length of title=" plus the closing quote. For tuto_TextBox_Steps, 18 characters
        // long, 26 are replaced. The element itself stays in the GUI under another title, so the
        // build fails on the look-up by name.
        gui.replace(at, 8 + child.size(), "title=\"Other\"");
        ASSERT_FALSE(BuildTutorials({}, gui.c_str()));
        EXPECT_NE(mBuilder->GetLastError().find(message + "(jucevorlakelib/src/Tutorials/TutoListComponent:"),
                  std::string::npos)
            << mBuilder->GetLastError();
    }
}

// -- Slot signals --------------------------------------------------------------------------------

TEST_F(TutorialRuntimeTest, StepSignalsReachTypedSlotsOnceAndLeaveNoConnection)
{
    ASSERT_TRUE(BuildTutorials()) << Error();
    TutorialAction& action = Action();
    auto target = std::make_unique<SmartComponent>("Target");
    std::vector<std::string> calls;
    // The slots differ in their signatures, since the way a signal's text is converted depends on
    // the slot it reaches. Each one records its call, so order and converted values can be
    // compared at once.
    target->RegisterSlot<void(int, int)>(
        "Pair", [&](int inA, int inB) { calls.push_back("Pair " + std::to_string(inA) + " " + std::to_string(inB)); });
    target->RegisterSlot<void(double, int)>("Mix", [&](double, int) { calls.push_back("Mix"); });
    target->RegisterSlot<void(const std::string&)>(
        "Name", [&](const std::string& inText) { calls.push_back("Name " + inText); });
    target->RegisterSlot<void(int)>("One", [&](int inValue) { calls.push_back("One " + std::to_string(inValue)); });
    target->RegisterSlot<void()>("Ping", [&] { calls.push_back("Ping"); });
    // The map holds a plain pointer to a component this test owns, so the entry is erased again
    // before the component goes away.
    mBuilder->GetShared().mComponents["Target"] = target.get();
    uitest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);

    // For a slot with two integers the text is split at the bar. A slot that takes a string gets
    // "a|b" whole, and one without parameters is called with an empty text.
    EXPECT_TRUE(action.SendPreSignal({"Target", "Pair", "1|2"}));
    EXPECT_TRUE(action.SendPreSignal({"Target", "Pair", "3||4"})) << "empty pieces are dropped";
    EXPECT_TRUE(action.SendPreSignal({"Target", "Name", "a|b"}));
    EXPECT_TRUE(action.SendPreSignal({"Target", "Ping", ""}));
    EXPECT_EQ(calls, (std::vector<std::string>{"Pair 1 2", "Pair 3 4", "Name a|b", "Ping"}));
    EXPECT_TRUE(action.GetConnectionTable().empty()) << "each delivery disconnects again";

    struct Failure
    {
        TutoSignal mSignal;
        std::string mLine;
    };
    // "0.5" is one piece for a slot that wants two. "abc" and the empty text are no integers, and
    // 99999999999 is beyond the 2147483647 a 32-bit int can hold. The last two name a slot and a
    // component that do not exist. The texts must match the log to the letter, including the
    // missing space in "toTarget".
    const std::vector<Failure> failures = {
        {{"Target", "Mix", "0.5"}, "Tutorials - [SendPreSignal] Couldn't send signal toTarget"},
        {{"Target", "One", "abc"}, "Tutorials - [SendPreSignal] Slot destination doesn't exist invalid stoi argument"},
        {{"Target", "One", ""}, "Tutorials - [SendPreSignal] Slot destination doesn't exist invalid stoi argument"},
        {{"Target", "One", "99999999999"},
         "Tutorials - [SendPreSignal] Slot destination doesn't exist stoi argument out of range"},
        {{"Target", "Missing", "1"}, "Tutorials - [SendPreSignal] slot doesn't exist : Missing"},
        {{"Nobody", "One", "1"}, "Tutorials - [SendPreSignal] Slot destination doesn't exist "},
    };
    for (const Failure& failure : failures)
    {
        // Needed between rows: the text of the last row is also the beginning of the stoi rows'
        // texts, so a line left over from one of those could satisfy it.
        log.Clear();
        EXPECT_FALSE(action.SendPreSignal(failure.mSignal)) << failure.mLine;
        EXPECT_FALSE(log.Find(failure.mLine).empty()) << failure.mLine;
    }
    // Still the four successful calls from above, so none of the failed signals reached a slot.
    EXPECT_EQ(calls.size(), 4u);
    mBuilder->GetShared().mComponents.erase("Target");

    // A parameter the action is not bound to, and a preset without a browser
    // controller to load it: the step fails and says why, nothing escapes.
    TutoStep unbound;
    // The model has just the ids 0 and 1, so 999 belongs to no parameter of this GUI.
    unbound.mParamSets.push_back({999, 1.0f, true});
    log.Clear();
    EXPECT_FALSE(action.ExecuteAction(&unbound));
    EXPECT_FALSE(log.Find("Tutorials - [ExecuteAction] ").empty());
    TutoStep preset;
    // A full path to a file that exists, and no loader set in this test. The failure therefore
    // comes from the absent browser controller, as the first of the two log lines says.
    preset.mPreset = mPresetsRoot + "/Tour/Step2.kyvpreset";
    log.Clear();
    EXPECT_FALSE(action.ExecuteAction(&preset));
    EXPECT_FALSE(log.Find("Tutorials - The preset Browser Controller hasn't been created yet").empty());
    EXPECT_FALSE(log.Find("Tutorials - [ExecuteAction] Couldn't load preset ").empty());
}
