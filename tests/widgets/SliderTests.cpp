// Sliders built from GUI XML: image-strip frames by value, drags, styles and
// their build errors.
#include "WidgetTestSupport.h"

#include "widgets/Joystick.h"
#include "widgets/Slider.h"

namespace
{
using namespace widgettest;

juce::MouseEvent DragAt(juce::Component& inComponent, float inDownX, float inDownY, float inX, float inY,
                        juce::ModifierKeys inMods)
{
    return MouseEventAt(inComponent, inX, inY, inMods, inDownX, inDownY);
}

// The "<inWidget>::MouseDrag" lines logged on gui_event.
std::vector<std::string> DragLines(sctest::GuiLog& ioLog, const std::string& inWidget)
{
    std::vector<std::string> drags;
    for (const std::string& line : ioLog.TextsOf("gui_event"))
        if (line.find(inWidget + "::MouseDrag") != std::string::npos)
            drags.push_back(line);
    return drags;
}

class SliderTest : public WidgetBuildTest
{
protected:
    SliderTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
    }
    Slider& Get(const std::string& inTitle) { return WidgetBuildTest::Get<Slider>(inTitle); }
    // The 20 x 100 vertical double fader "D" on Cont and inSecond; null when
    // the build fails.
    DoubleSlider* BuildDoubleFader(const std::string& inSecond, const std::string& inAttributes = {})
    {
        if (!Build(R"(<double_fader title="D" x="0" y="0" w="20" h="100" style="kVerticalFader" )" + inAttributes +
                   R"(><multiple_params param="Cont"/><multiple_params param=")" + inSecond + R"("/></double_fader>)"))
            return nullptr;
        return &dynamic_cast<DoubleSlider&>(Get("D"));
    }
    // A press at the bottom of a 100-pixel fader, a drag up to inToY and the
    // release there, all with the same modifiers.
    static void DragUpFromBottom(Slider& ioSlider, int inToY, juce::ModifierKeys inMods)
    {
        ioSlider.mouseDown(MouseAt(ioSlider, 10, 100, inMods));
        ioSlider.mouseDrag(MouseAt(ioSlider, 10, static_cast<float>(inToY), inMods));
        ioSlider.mouseUp(MouseAt(ioSlider, 10, static_cast<float>(inToY), inMods));
    }
    // A strip of frames stored one file per frame: STEM + N + ".png", frame N
    // filled with red = N so a pixel tells the frame drawn.
    std::string MakeStrip(const std::string& inStem, int inFrames)
    {
        for (int frame = 1; frame <= inFrames; ++frame)
        {
            juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
            image.clear(image.getBounds(), juce::Colour(static_cast<juce::uint8>(frame), 0, 0));
            juce::File file((mFolder / (inStem + std::to_string(frame) + ".png")).string());
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
        juce::Image first(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        first.clear(first.getBounds(), juce::Colours::red);
        juce::File file((mFolder / (inStem + ".png")).string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(first, stream);
        return inStem + ".png";
    }
    // cur.png: a white 10 x 4 fader cursor.
    void MakeCursor()
    {
        juce::Image cursor(juce::Image::ARGB, 10, 4, true, juce::SoftwareImageType());
        cursor.clear(cursor.getBounds(), juce::Colours::white);
        juce::File file((mFolder / "cur.png").string());
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(cursor, stream);
    }
};

TEST_F(SliderTest, KnobShowsTheStripFrameOfItsValue)
{
    const std::string strip = MakeStrip("knob_64", 64);
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" image=")" + strip + R"("/>)"))
        << Error();
    Slider& knob = Get("K");
    EXPECT_EQ(knob.GetImageNb(), 64) << "the frame count comes from the file name";
    const int id = mModel.FindId("Cont");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{0.0f, 1}, {0.5f, 33}, {1.0f, 64}})
    {
        mModel.SetValue(id, value, true);
        EXPECT_EQ(knob.GetFrameIndex(), frame) << value;
        const juce::Image image = sctest::Paint(knob, "knob_" + std::to_string(frame));
        EXPECT_EQ(image.getPixelAt(16, 16).getRed(), frame) << value;
    }
}

TEST_F(SliderTest, BuildErrorsAndUnknownStyle)
{
    const fs::path plain = mFolder / "knob.png";
    {
        juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colours::red);
        juce::FileOutputStream stream(juce::File(plain.string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    EXPECT_FALSE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" image="knob.png"/>)"));
    EXPECT_NE(Error().find("Attribute (image-nb) required not defined"), std::string::npos) << Error();
    // A count that is not a plain integer: the leading integer of its
    // constant-expanded text; none at all names the attribute.
    const std::vector<std::pair<std::string, int>> counts{{"2px", 2}, {"FRAMES", 4}, {" 8 frames", 8}};
    for (const auto& [text, frames] : counts)
    {
        ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" image="knob.png" image-nb=")" +
                              text + R"("/>)",
                          {}, R"(<string name="FRAMES" value="4 "/>)"))
            << text << ": " << Error();
        EXPECT_EQ(Get("K").GetImageNb(), frames) << text;
    }
    EXPECT_FALSE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" image="knob.png" image-nb="px"/>)"));
    EXPECT_NE(Error().find("Attribute (image-nb) is not a number: px"), std::string::npos) << Error();

    // A slider whose parameter is missing or misspelt fails the build: it
    // would stand on screen moving nothing, or, with a parameter list as
    // well, silently drive the list's first parameter.
    const struct
    {
        const char* mOpen;
        const char* mParam;
        const char* mChildren;
        const char* mClose;
    } unbound[] = {
        {R"(<knob title="K" x="0" y="0" w="32" h="32")", "", "", "</knob>"},
        {R"(<knob title="K" x="0" y="0" w="32" h="32")", R"( param="Cnt")", "", "</knob>"},
        {R"(<knob title="K" x="0" y="0" w="32" h="32")", R"( param="Cnt")", R"(<multiple_params param="Cont"/>)",
         "</knob>"},
        {R"(<knob title="K" x="0" y="0" w="32" h="32")", R"( param="Cnt")",
         R"(<multiple_params param="Cont" title="a"/><multiple_params param="Wave" title="b"/>)", "</knob>"},
        {R"(<fader title="K" x="0" y="0" w="20" h="100" style="kVerticalFader")", R"( param="Cnt")",
         R"(<multiple_params param="Cont"/>)", "</fader>"},
    };
    for (const auto& c : unbound)
    {
        const std::string xml = std::string(c.mOpen) + c.mParam + ">" + c.mChildren + c.mClose;
        EXPECT_FALSE(Build(xml)) << xml;
        EXPECT_NE(Error().find("An IViewControlled does not have its IParameterController param_id 4294967295"),
                  std::string::npos)
            << xml << ": " << Error();
    }

    // A fader takes a single image without a count.
    EXPECT_TRUE(
        Build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalFader" image="knob.png"/>)"))
        << Error();

    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("description", kLogDebug);
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont" style="foo"/>)")) << Error();
    EXPECT_EQ(Get("K").GetStyle(), Slider::kRotaryKnob);
    const std::vector<std::string> lines = log.TextsOf("description");
    EXPECT_TRUE(AnyLineHas(lines, "unknown style :foo, set it to default value kRotaryKnob"));
}

TEST_F(SliderTest, DragsMoveTheValueAlongTheStyleAxis)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont"/>
                         <fader title="H" x="0" y="40" w="200" h="20" param="Cont" style="kHorizontalBar" fader-cursor-size="10"/>
                         <knob title="D" x="0" y="70" w="32" h="32" param="Wave"/>)"))
        << Error();
    const int id = mModel.FindId("Cont");
    Slider& knob = Get("K");
    knob.mouseDown(MouseAt(knob, 10, 100, {}));
    knob.mouseDrag(MouseAt(knob, 10, 50, {})); // 50 px up over 250 px
    EXPECT_NEAR(mModel.Find(id)->mValue, 0.2f, 1e-5f);
    knob.mouseDrag(MouseAt(knob, 10, 40, juce::ModifierKeys::ctrlModifier)); // fine: 10 px over 4000
    EXPECT_NEAR(mModel.Find(id)->mValue, 0.2025f, 1e-5f);
    knob.mouseDrag(MouseAt(knob, 10, -1000, {}));
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 1.0f) << "clamped at the end";
    knob.mouseUp(MouseAt(knob, 10, -1000, {}));

    // A bar jumps to a press outside its cursor, then drags horizontally.
    Slider& bar = Get("H");
    bar.mouseDown(MouseAt(bar, 50, 10, {}));
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 0.25f);
    bar.mouseDrag(MouseAt(bar, 75, 10, {}));
    EXPECT_FLOAT_EQ(mModel.Find(id)->mValue, 0.35f);
    bar.mouseUp(MouseAt(bar, 75, 10, {}));
    const juce::Image image = sctest::Paint(bar, "slider_hbar");
    EXPECT_EQ(image.getWidth(), 200);

    // Discrete parameters snap to their values.
    Slider& discrete = Get("D");
    discrete.mouseDown(MouseAt(discrete, 10, 100, {}));
    discrete.mouseDrag(MouseAt(discrete, 10, 70, {}));
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("Wave"))->mValue, 0.0f);
    discrete.mouseDrag(MouseAt(discrete, 10, 10, {}));
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("Wave"))->mValue, 0.5f);
}

// A slider taken away in the middle of a drag (its page rebuilt) ends the
// edit gesture its press opened, once: a host in touch or latch automation
// would otherwise hold the parameter for good.
TEST_F(SliderTest, ASliderDeletedDuringADragEndsItsGesture)
{
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont"/>)")) << Error();
    Slider& knob = Get("K");
    knob.mouseDown(MouseAt(knob, 10, 100, {}));
    knob.mouseDrag(MouseAt(knob, 10, 50, {}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "begin Cont");
    ASSERT_TRUE(Build(R"(<smartcomponent title="Empty" x="0" y="0" w="10" h="10"/>)")) << Error();
    EXPECT_EQ(events.back(), "end Cont");
    EXPECT_EQ(std::count(events.begin(), events.end(), "end Cont"), 1);
}

// Each drag step is logged with its sensitivity, value difference and pixel
// offset; a selected slider dragged with Shift is the widget editor's move,
// not a change of value.
TEST_F(SliderTest, DragsAreLoggedAndAShiftDragOfASelectedSliderMovesNoValue)
{
    ASSERT_TRUE(Build(R"(<knob title="K" x="0" y="0" w="32" h="32" param="Cont"/>)")) << Error();
    const int id = mModel.FindId("Cont");
    Slider& knob = Get("K");
    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("gui_event", kLogNotice);
    knob.mouseDown(MouseAt(knob, 10, 100, {}));
    knob.mouseDrag(MouseAt(knob, 10, 75, {})); // 25 px up over 250 px
    knob.mouseUp(MouseAt(knob, 10, 75, {}));
    const std::vector<std::string> drags = DragLines(log, "Slider");
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_NE(drags[0].find("Slider::MouseDrag mGuiOldValueNormalized=0.1 - mParamFloatValue=0.1\n[LOG] ## "
                            "sensitivity = 250\n[LOG] ## mouseDiff = 0.1\n[LOG] ## offset = 25"),
              std::string::npos)
        << drags[0];

    knob.SetSelected(true);
    knob.mouseDown(MouseAt(knob, 10, 100, juce::ModifierKeys::shiftModifier));
    knob.mouseDrag(MouseAt(knob, 10, 50, juce::ModifierKeys::shiftModifier));
    knob.mouseUp(MouseAt(knob, 10, 50, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR(mModel.Find(id)->mValue, 0.1f, 1e-5f);
    knob.mouseDown(MouseAt(knob, 10, 100, {}));
    knob.mouseDrag(MouseAt(knob, 10, 50, {}));
    EXPECT_NEAR(mModel.Find(id)->mValue, 0.3f, 1e-5f) << "without Shift a selected slider still drags";
}

// After an unbounded drag the pointer comes back on the value: on the middle
// of a single cursor picture, else a margin off the ends (the cursor size
// only for faders).
TEST_F(SliderTest, PointerComesBackOnTheValueAfterADrag)
{
    MakeCursor();
    ASSERT_TRUE(Build(R"(<fader title="VF" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalFader"
                                image="cur.png" alpha-hit-test="0"/>
                         <fader title="HF" x="0" y="0" w="100" h="20" param="Cont" style="kHorizontalFader"
                                image="cur.png" alpha-hit-test="0"/>
                         <fader title="VB" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalBar"
                                fader-cursor-size="40"/>
                         <fader title="VP" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalFader"
                                fader-cursor-size="40"/>
                         <knob title="K" x="0" y="0" w="30" h="40" param="Cont" style="kDraggableText"/>)"))
        << Error();
    mModel.SetValue(mModel.FindId("Cont"), 0.8f, true);
    const std::pair<const char*, juce::Point<int>> cases[] = {
        // The 20 x 8 cursor at y = (int)(0.2 * 92) = 18.
        {"VF", {10, 22}},
        // The 50 x 20 cursor at x = (int)(50 * 0.8) = 40.
        {"HF", {65, 10}},
        // A bar keeps a twentieth of its height off the ends.
        {"VB", {10, 100 - 72 - 5}},
        // A fader without picture keeps half the cursor size.
        {"VP", {10, 100 - 48 - 20}},
        {"K", {15, 20}},
    };
    for (const auto& [title, point] : cases)
        EXPECT_EQ(Get(title).PointerRestorePoint(), point) << title;
}

// "hover-color" tints the cursor while the slider is hovered; a bar with a
// foreground gradient fades from the value towards its origin.
TEST_F(SliderTest, HoverTintAndBarGradient)
{
    MakeCursor();
    ASSERT_TRUE(Build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalFader"
                               image="cur.png" alpha-hit-test="0" hover-color="80FF0000"/>
                         <knob title="G" x="0" y="0" w="20" h="100" param="Cont" fg-color="FF0000FF"
                               fg-gradient="1" bg-color="FF000000"/>)"))
        << Error();
    mModel.SetValue(mModel.FindId("Cont"), 0.5f, true);
    Slider& fader = Get("F");
    // The cursor spans y 46..53. The half-transparent hover colour also fills
    // the hovered background, under the cursor: only the tint reddens the
    // white cursor itself.
    EXPECT_EQ(sctest::Paint(fader, "slider_nohover").getPixelAt(10, 50).getARGB(), 0xFFFFFFFFu);
    sctest::CallSlot<void(int)>(fader, "SimulateMouseHover", 1);
    const juce::Colour hovered = sctest::Paint(fader, "slider_hover").getPixelAt(10, 50);
    EXPECT_GT(hovered.getRed(), 240);
    EXPECT_LT(hovered.getGreen(), 200) << "tinted";
    fader.setEnabled(false);
    EXPECT_EQ(sctest::Paint(fader, "slider_hover_disabled").getPixelAt(10, 50).getGreen(), 255) << "not when disabled";

    // The bar from the value (y = 50) to the origin at the top: full blue at
    // the value, fading out towards y = 0.
    const juce::Image bar = sctest::Paint(Get("G"), "slider_gradient");
    const juce::Colour nearValue = bar.getPixelAt(10, 48);
    const juce::Colour nearOrigin = bar.getPixelAt(10, 2);
    EXPECT_GT(nearValue.getBlue(), 200);
    EXPECT_LT(nearOrigin.getBlue(), 40);
    EXPECT_GT(nearOrigin.getBlue(), 0) << "still the gradient, not the background";
}

// A fader draws its cursor only: its own background stays unpainted (the
// track is another component's).
TEST_F(SliderTest, FaderPaintsOnlyItsCursor)
{
    MakeCursor();
    ASSERT_TRUE(Build(R"(<fader title="F" x="0" y="0" w="20" h="100" param="Cont" style="kVerticalFader"
                               image="cur.png" alpha-hit-test="0" bg-color="FF00FF00"/>)"))
        << Error();
    mModel.SetValue(mModel.FindId("Cont"), 0.5f, true);
    const juce::Image image = sctest::Paint(Get("F"), "fader_cursor_only");
    EXPECT_EQ(image.getPixelAt(10, 50).getARGB(), 0xFFFFFFFFu) << "the cursor";
    EXPECT_EQ(image.getPixelAt(10, 5).getAlpha(), 0) << "no background away from the cursor";
}

TEST_F(SliderTest, DoubleFaderRightDragMovesOnlyTheSecondParameter)
{
    mModel.Add({"Second", "Second", {}, 0.0f, 0.0f});
    DoubleSlider* built = BuildDoubleFader("Second");
    ASSERT_NE(built, nullptr) << Error();
    DoubleSlider& slider = *built;
    const int first = mModel.FindId("Cont");
    const int second = mModel.FindId("Second");
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    DragUpFromBottom(slider, 50, right);
    EXPECT_FLOAT_EQ(mModel.Find(first)->mValue, 0.0f);
    EXPECT_NEAR(mModel.Find(second)->mValue, 0.2f, 1e-5f) << "the right button is no fine drag here";

    // After the release a plain drag edits the first again.
    DragUpFromBottom(slider, 75, {});
    EXPECT_NEAR(mModel.Find(first)->mValue, 0.1f, 1e-5f);
    EXPECT_NEAR(mModel.Find(second)->mValue, 0.2f, 1e-5f);
}

// Shift with the left button picks the second parameter too, and the value
// count follows the parameter being edited: a drag on the discrete second one
// lands on its items, the next plain drag on the continuous first one does not.
TEST_F(SliderTest, DoubleFaderShiftDragEditsTheSecondParameterInItsOwnSteps)
{
    DoubleSlider* built = BuildDoubleFader("Wave");
    ASSERT_NE(built, nullptr) << Error();
    DoubleSlider& slider = *built;
    const int first = mModel.FindId("Cont");
    const int second = mModel.FindId("Wave");
    const auto shift = juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    DragUpFromBottom(slider, 0, shift);
    EXPECT_FLOAT_EQ(mModel.Find(first)->mValue, 0.0f);
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.5f) << "0.4 of the range lands on the middle item";

    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    DragUpFromBottom(slider, 75, left);
    EXPECT_NEAR(mModel.Find(first)->mValue, 0.1f, 1e-5f) << "continuous again, not snapped to an item";
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.5f);
}

// A double fader bound to one parameter has no second one to pick: the
// right-button drag is refused as a selection (with the list error) and the
// drag edits the one parameter there is, whose value the signal reports.
TEST_F(SliderTest, DoubleFaderOnOneParameterKeepsEditingIt)
{
    ASSERT_TRUE(Build(R"(<double_fader title="D" x="0" y="0" w="20" h="100" style="kVerticalFader" param="Cont"/>)"))
        << Error();
    auto& slider = dynamic_cast<DoubleSlider&>(Get("D"));
    std::vector<double> reported;
    RegistryEntry entry;
    ASSERT_TRUE(slider.GetSignal("ParameterValueChanged", entry));
    const boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void(double)>*>(entry.mValue)->connect([&](double inValue) {
            reported.push_back(inValue);
        });
    sctest::GuiLog log;
    DragUpFromBottom(slider, 50, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_NEAR(mModel.Find(mModel.FindId("Cont"))->mValue, 0.2f, 1e-5f);
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), 0.2, 1e-5);
    const std::vector<std::string> lines = log.TextsOf("gui");
    EXPECT_TRUE(AnyLineHas(lines, "Cannot find index 1 on the parameter controller list (size:1)"));
}

// The automatic reset after a right drag glides the second parameter back to
// its default; the first one, current again after the release, keeps its value.
TEST_F(SliderTest, DoubleFaderResetGlidesTheParameterItReleased)
{
    mModel.Add({"Second", "Second", {}, 0.0f, 0.0f});
    DoubleSlider* built = BuildDoubleFader("Second", R"(automatic-reset-ms="100")");
    ASSERT_NE(built, nullptr) << Error();
    DoubleSlider& slider = *built;
    const int first = mModel.FindId("Cont");
    const int second = mModel.FindId("Second");
    mModel.SetValue(first, 0.6f, true);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    DragUpFromBottom(slider, 50, right);
    ASSERT_NEAR(mModel.Find(second)->mValue, 0.2f, 1e-5f);
    ASSERT_TRUE(slider.IsResetGliding());
    std::vector<float> glide;
    for (int i = 0; i < 10; ++i)
    {
        slider.StepResetGlide();
        glide.push_back(mModel.Find(second)->mValue);
        EXPECT_FLOAT_EQ(mModel.Find(first)->mValue, 0.6f) << "step " << i;
    }
    EXPECT_NEAR(glide.front(), 0.18f, 1e-5f) << "from the second parameter's own value";
    EXPECT_FLOAT_EQ(glide.back(), 0.0f);

    // The first parameter is current again: a plain drag edits it.
    DragUpFromBottom(slider, 75, {});
    EXPECT_NEAR(mModel.Find(first)->mValue, 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.0f);
}

// The drag range: 250 pixels without Ctrl whatever "follow-mouse" says; with
// Ctrl the fine range of 4000. A 50-pixel drag up from 0 shows which.
TEST_F(SliderTest, DoubleFaderDragRangeFollowsCtrlOnly)
{
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto ctrlLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const struct
    {
        const char* mAttributes;
        juce::ModifierKeys mMods;
        float mExpected;
    } cases[] = {
        {R"(follow-mouse="1")", left, 50.0f / 250.0f},
        {"", left, 50.0f / 250.0f},
        {"", ctrlLeft, 50.0f / 4000.0f},
    };
    mModel.Add({"Second", "Second", {}, 0.0f, 0.0f});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + (c.mMods.isCtrlDown() ? " ctrl" : ""));
        DoubleSlider* built = BuildDoubleFader("Second", c.mAttributes);
        ASSERT_NE(built, nullptr) << Error();
        const int first = mModel.FindId("Cont");
        mModel.SetValue(first, 0.0f, true);
        DragUpFromBottom(*built, 50, c.mMods);
        EXPECT_NEAR(mModel.Find(first)->mValue, c.mExpected, 1e-4f);
        EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("Second"))->mValue, 0.0f);
    }
}

// A double-click puts both parameters back to their defaults, also on a
// disabled slider, and leaves the values it does not own alone.
TEST_F(SliderTest, DoubleFaderDoubleClickResetsBothParametersEvenWhenDisabled)
{
    mModel.Add({"Second", "Second", {}, 0.75f, 0.0f});
    mModel.Add({"Other", "Other", {}, 0.5f, 0.0f});
    DoubleSlider* built = BuildDoubleFader("Second");
    ASSERT_NE(built, nullptr) << Error();
    const int first = mModel.FindId("Cont");
    const int second = mModel.FindId("Second");
    const int other = mModel.FindId("Other");
    mModel.SetValue(first, 0.6f, true);
    mModel.SetValue(second, 0.3f, true);
    mModel.SetValue(other, 0.9f, true);
    built->setEnabled(false);
    built->mouseDoubleClick(MouseAt(*built, 10, 50));
    EXPECT_FLOAT_EQ(mModel.Find(first)->mValue, 0.0f);
    EXPECT_FLOAT_EQ(mModel.Find(second)->mValue, 0.75f);
    EXPECT_FLOAT_EQ(mModel.Find(other)->mValue, 0.9f);
}

// A missing picture stops the build with a message naming the double slider.
TEST_F(SliderTest, DoubleFaderMissingImageNamesTheDoubleSlider)
{
    mModel.Add({"Second", "Second", {}, 0.0f, 0.0f});
    const struct
    {
        const char* mAttributes;
        const char* mMessage;
    } cases[] = {
        {R"(image="missing.png" image-nb="3")", "Can't find image strip missing.png for double slider D"},
        {R"(image="missing.png" image-nb="1")", "Can't find image missing.png for double slider D"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        EXPECT_EQ(BuildDoubleFader("Second", c.mAttributes), nullptr);
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

// -- Joystick -------------------------------------------------------------------------------------

TEST_F(SliderTest, JoystickPicksTheGridPictureOfBothValues)
{
    mModel.Add({"Y", "Y", {}, 0.0f, 0.0f});
    const std::string strip = MakeStrip("joy_25", 25);
    ASSERT_TRUE(Build(R"(<joystick title="J" x="0" y="0" w="50" h="50" image=")" + strip + R"(">
                           <multiple_params param="Cont"/><multiple_params param="Y"/></joystick>)"))
        << Error();
    auto& joystick = dynamic_cast<Joystick&>(*mBuilder->FindComponent("J"));
    const int x = mModel.FindId("Cont");
    const int y = mModel.FindId("Y");
    for (const auto& [value, frame] : std::vector<std::pair<float, int>>{{1.0f, 5}, {0.0f, 21}, {0.5f, 13}})
    {
        mModel.SetValue(x, value, true);
        mModel.SetValue(y, value, true);
        EXPECT_EQ(joystick.GetFrameIndex(), frame) << value;
        const juce::Image image = sctest::Paint(joystick, "joystick_" + std::to_string(frame));
        EXPECT_EQ(image.getPixelAt(25, 25).getRed(), frame) << value;
    }
    EXPECT_EQ(joystick.ComputeFrameIndex(0.5f, 0.5f), 13);

    // 250 px to the right: a whole range, clamped; with Ctrl a sixteenth of 1/4.
    for (const auto& [mods, expected] : std::vector<std::pair<juce::ModifierKeys, float>>{
             {juce::ModifierKeys(), 1.0f}, {juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 0.2625f}})
    {
        mModel.SetValue(x, 0.2f, true);
        joystick.mouseDown(DragAt(joystick, 0, 0, 0, 0, mods));
        joystick.mouseDrag(DragAt(joystick, 0, 0, 250, 0, mods));
        joystick.mouseUp(DragAt(joystick, 0, 0, 250, 0, mods));
        EXPECT_NEAR(mModel.Find(x)->mValue, expected, 1e-5f);
    }
}

// The hover tint follows the mouse itself: a hover forced through the
// component (as a tutorial's simulated hover sets it) does not tint the picture.
TEST_F(SliderTest, JoystickHoverTintNeedsTheMouseOverIt)
{
    mModel.Add({"Y", "Y", {}, 0.0f, 0.0f});
    const std::string strip = MakeStrip("joytint_25", 25);
    ASSERT_TRUE(
        Build(R"(<joystick title="J" x="0" y="0" w="50" h="50" image=")" + strip +
              R"(" hover-bg-color="#FF00FF00"><multiple_params param="Cont"/><multiple_params param="Y"/></joystick>)"))
        << Error();
    auto& joystick = dynamic_cast<Joystick&>(*mBuilder->FindComponent("J"));
    const juce::Colour plain = sctest::Paint(joystick, "joystick_plain").getPixelAt(25, 25);
    joystick.SetForcedHover(true);
    EXPECT_EQ(sctest::Paint(joystick, "joystick_forced_hover").getPixelAt(25, 25), plain);
}

// The node's mapping and precision give both value texts and the tooltip line
// in place of the parameters' own; a mapping with a bound missing stops the
// build.
TEST_F(SliderTest, JoystickMappingShapesItsValueTexts)
{
    mModel.Add({"Y", "Y", {}, 0.0f, 0.0f});
    const int x = mModel.FindId("Cont");
    const int y = mModel.FindId("Y");
    mModel.SetMapping(y,
                      Vorlake::MappingTools::ParamMapping(20.0f, 40.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
    mModel.SetValue(x, 0.25f, true);
    mModel.SetValue(y, 0.75f, true);
    const std::string params = R"(><multiple_params param="Cont"/><multiple_params param="Y"/></joystick>)";
    struct Case
    {
        const char* mAttributes;
        const char* mX;
        const char* mY;
        const char* mTooltip;
    };
    for (const Case& c : std::vector<Case>{
             // Without mapping: each parameter's own (X plain 0..1, Y 20..40).
             {"", "0.250", "35.0", "X:0.250, Y:35.000"},
             {R"( mapping-precision="2")", "0.25", "35.00", "X:0.250, Y:35.000"},
             {R"( mapping-min="-10" mapping-max="10" mapping-precision="1")", "-5.0", "5.0", "X:-5.000, Y:5.000"},
             {R"( mapping="linear" mapping-min="0" mapping-max="100" mapping-precision="0")", "25", "75",
              "X:25.000, Y:75.000"},
         })
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(Build(std::string(R"(<joystick title="J" x="0" y="0" w="50" h="50")") + c.mAttributes + params))
            << Error();
        auto& joystick = WidgetBuildTest::Get<Joystick>("J");
        EXPECT_EQ(joystick.GetValueText(0), c.mX);
        EXPECT_EQ(joystick.GetValueText(1), c.mY);
        std::vector<ParamTooltipInfo> info;
        static_cast<IViewControlled&>(joystick).GetParamsInfo(info);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].mValueText, c.mTooltip);
    }
    EXPECT_EQ(WidgetBuildTest::Get<Joystick>("J").GetValueText(7), "0") << "another axis writes 0";

    for (const auto& [attributes, error] : std::vector<std::pair<std::string, std::string>>{
             {R"( mapping="linear" mapping-max="1")", "Attribute (mapping-min) required not defined"},
             {R"( mapping-min="0")", "Attribute (mapping-max) required not defined"}})
    {
        EXPECT_FALSE(Build(R"(<joystick title="J" x="0" y="0" w="50" h="50")" + attributes + params)) << attributes;
        EXPECT_NE(Error().find(error), std::string::npos) << Error();
    }
}

// The widget editor reads and writes the picture count and the rotation; a
// drag with "gui_event" on writes both axes' lines.
TEST_F(SliderTest, JoystickTableAndDragLog)
{
    mModel.Add({"Y", "Y", {}, 0.0f, 0.0f});
    const std::string strip = MakeStrip("joy_25", 25);
    ASSERT_TRUE(Build(R"(<joystick title="J" x="0" y="0" w="50" h="50" image=")" + strip + R"(" rotate="1">
                           <multiple_params param="Cont"/><multiple_params param="Y"/></joystick>)"))
        << Error();
    auto& joystick = WidgetBuildTest::Get<Joystick>("J");
    EXPECT_EQ(joystick.GetAttributes().GetName(), "joystick");
    const AttributeAccessor* count = joystick.GetAttributes().Find("image-nb");
    const AttributeAccessor* rotate = joystick.GetAttributes().Find("rotate");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(rotate, nullptr);
    ASSERT_NE(joystick.GetAttributes().Find("bg-color"), nullptr) << "the component's rows come first";
    EXPECT_EQ(static_cast<int>(count->mGetter(joystick)), 25);
    EXPECT_TRUE(static_cast<bool>(rotate->mGetter(joystick)));
    rotate->mSetter(joystick, AttributeValue(false));
    EXPECT_FALSE(static_cast<bool>(rotate->mGetter(joystick)));
    count->mSetter(joystick, AttributeValue(9));
    EXPECT_EQ(static_cast<int>(count->mGetter(joystick)), 9);
    EXPECT_EQ(joystick.ComputeFrameIndex(1.0f, 1.0f), 3) << "a 3 x 3 grid without rotation";

    sctest::GuiLog log;
    CLog::GetInstance()->SetCategoryLevel("gui_event", kLogNotice);
    joystick.mouseDown(DragAt(joystick, 0, 0, 0, 0, {}));
    joystick.mouseDrag(DragAt(joystick, 0, 0, 25, 0, {}));
    joystick.mouseUp(DragAt(joystick, 0, 0, 25, 0, {}));
    const std::vector<std::string> drags = DragLines(log, "Joystick");
    ASSERT_EQ(drags.size(), 2u);
    EXPECT_NE(drags[0].find("Joystick::MouseDrag mGuiOldValueNormalizedX=0 - mParamFloatValue=0.1\n[LOG] ## "
                            "sensitivity = 250\n[LOG] ## mouseDiffX = 0.1\n[LOG] ## offsetX = 25"),
              std::string::npos)
        << drags[0];
    EXPECT_NE(drags[1].find("Joystick::MouseDrag mGuiOldValueNormalizedY=0 - mParamFloatValue="), std::string::npos)
        << drags[1];
    EXPECT_NE(drags[1].find("offsetY = 1"), std::string::npos) << drags[1];
}

TEST_F(SliderTest, JoystickNeedsTwoParameters)
{
    EXPECT_FALSE(Build(R"(<joystick title="J" w="50" h="50" param="Cont"/>)"));
    EXPECT_NE(Error().find("joystick J: needs two parameters (X and Y), 1 given."), std::string::npos) << Error();
}

} // namespace
