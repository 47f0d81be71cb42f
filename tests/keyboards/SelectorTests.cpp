// The zone selectors built from GUI XML: the keyboard selector's zone edits
// by dragging and by slots, its drawing and the files it refuses; the range
// selector's markers over a keyboard child and its split parameters.
#include "KeyboardTestSupport.h"

#include "widgets/keyboards/KeyboardBases.h"
#include "widgets/keyboards/KeyboardSelector.h"
#include "widgets/keyboards/RangeSelector.h"

namespace
{
using namespace keyboardtest;

// The white-inactive and white-active colours that Xml() writes, as opaque ARGB pixels; the two
// places must change together.
constexpr juce::uint32 kWhiteInactive = 0xFF808080u;
constexpr juce::uint32 kWhiteActive = 0xFFFFFFFFu;

// Builds one keyboard selector per test from XML over a small parameter model. Zone and fading
// parameters hold notes as fractions of 127, so the tests go through SetNote and NoteOf rather
// than raw values.
class KeyboardSelectorTest : public WidgetBuildTest
{
protected:
    KeyboardSelectorTest()
    {
        for (const char* name : {"First", "Last", "Root", "LowF", "HighF"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        // One parameter per key in key order: N0 belongs to note 48, N12 to note 60, N24 to note
        // 72. Linking N0 alone as NotePressed gives access to the whole run.
        for (int i = 0; i < 25; ++i)
            mModel.Add({"N" + std::to_string(i), "N" + std::to_string(i), {}, 0.0f, 0.0f});
    }
    // 25 keys from note 48 on 300 pixels: white keys 20 wide, note 60 at x 140, 67 at x 220.
    static std::string Xml(const std::string& inExtra, const std::string& inParams)
    {
        // inExtra lands inside the opening tag as further attributes, inParams between the tags as
        // child elements.
        return R"(<keyboardselector title="KS" x="0" y="0" w="300" h="60" nb-keys="25" first-key="48"
                    white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF000000"
                    black-active="FF4040C0" )" +
               inExtra + ">" + inParams + "</keyboardselector>";
    }
    // The title, not the parameter name, gives each linked parameter its role. A NotePressed
    // element has to come after these two.
    static std::string ZoneParams()
    {
        return R"(<multiple_params param="First" title="FirstNote"/><multiple_params param="Last" title="LastNote"/>)";
    }
    KeyboardSelector& BuildSelector(const std::string& inExtra = {}, const std::string& inParams = ZoneParams())
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(Build(Xml(inExtra, inParams))) << Error();
        return Get<KeyboardSelector>("KS");
    }
    void SetNote(const char* inName, int inNote)
    {
        // Writes the note as a fraction of 127, so note 127 is exactly 1.0.
        mModel.SetValue(mModel.FindId(inName), static_cast<float>(inNote) / 127.0f, true);
    }
    // Multiplying by 128 keeps truncation from losing a note to rounding: 60 / 127 x 128 is 60.47,
    // which gives 60. Note 127 comes out as 128 and needs the clamp.
    int NoteOf(const char* inName) { return std::clamp(static_cast<int>(Value(inName) * 128.0f), 0, 127); }
};

TEST_F(KeyboardSelectorTest, DraggingTheFirstEdgePastTheLastTakesTheLastAlong)
{
    KeyboardSelector& selector = BuildSelector();
    SetNote("First", 60);
    SetNote("Last", 64);
    EXPECT_EQ(selector.GetActiveFirst(), 60);
    EXPECT_EQ(selector.GetActiveLast(), 64);
    // With white keys 20 wide, x 145 falls in white key 7 counted from 0, which is note 60, and x
    // 230 in white key 11, which is note 67.
    EXPECT_EQ(selector.KeyAtX(145), 60);
    EXPECT_EQ(selector.KeyAtX(230), 67);
    PairTrace trace;
    trace.Watch(selector, "ActiveZoneDragged");

    // y 55 is near the bottom edge, below the black keys, so the x position alone picks a white
    // key. Note 60 is the first edge of the zone, so the press takes hold of that edge.
    selector.mouseDown(PressedAt(selector, 145, 55, 145, 55));
    EXPECT_EQ(selector.GetMouseMode(), KeyboardSelector::kZoneStart);
    selector.mouseDrag(PressedAt(selector, 230, 55, 145, 55));
    EXPECT_EQ(NoteOf("First"), 67);
    EXPECT_EQ(NoteOf("Last"), 67) << "the last note takes the same value";
    EXPECT_EQ(selector.GetActiveLast(), 67);
    selector.mouseUp(PressedAt(selector, 230, 55, 145, 55));
    // The press already emits the unchanged zone. The release emits the inverted pair 127,0, which
    // is no real zone, while the parameters keep 67 and 67.
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ActiveZoneDragged(60,64)", "ActiveZoneDragged(67,67)",
                                                      "ActiveZoneDragged(127,0)"}))
        << "the press, the drag, then the end-of-drag marker";

    // The same for the last edge dragged below the first.
    SetNote("Last", 72);
    // x 290 is in the last key, note 72, where the zone 67..72 ends.
    selector.mouseDown(PressedAt(selector, 290, 55, 290, 55));
    EXPECT_EQ(selector.GetMouseMode(), KeyboardSelector::kZoneEnd);
    // Note 60 lies below the first note 67, so both edges end on 60.
    selector.mouseDrag(PressedAt(selector, 145, 55, 290, 55));
    EXPECT_EQ(NoteOf("Last"), 60);
    EXPECT_EQ(NoteOf("First"), 60);

    // A wide zone pressed in its middle moves as a whole.
    SetNote("Last", 72);
    SetNote("First", 50);
    // Note 60 is well away from both ends of the zone 50..72, so neither edge is taken.
    selector.mouseDown(PressedAt(selector, 145, 55, 145, 55));
    EXPECT_EQ(selector.GetMouseMode(), KeyboardSelector::kWholeZone);
    selector.mouseDrag(PressedAt(selector, 195, 55, 145, 55));
    EXPECT_EQ(NoteOf("First"), 54) << "shifted by the four notes from 60 to 64";
    // 72 + 4 is 76, beyond the last drawn key 72: a whole-zone move is not held to the keys on
    // screen.
    EXPECT_EQ(NoteOf("Last"), 76);
}

TEST_F(KeyboardSelectorTest, SetActiveNoteMinusOneEmptiesTheZone)
{
    KeyboardSelector& selector = BuildSelector();
    // The zone first covers all 25 keys, so that the change to inactive colours below is visible.
    sctest::CallSlot<void(int, int)>(selector, "SetActiveZone", 48, 72);
    juce::Image picture = sctest::Paint(selector, "keyboard_selector_zone");
    EXPECT_EQ(picture.getPixelAt(230, 50).getARGB(), kWhiteActive);

    // Minus one stands for no note. The empty zone is stored as first 127 and last 0, an order no
    // key can satisfy, and both values reach the parameters.
    sctest::CallSlot<void(int)>(selector, "SetActiveNote", -1);
    EXPECT_EQ(selector.GetActiveFirst(), 127);
    EXPECT_EQ(selector.GetActiveLast(), 0);
    EXPECT_EQ(Value("First"), 1.0f);
    EXPECT_EQ(Value("Last"), 0.0f);
    picture = sctest::Paint(selector, "keyboard_selector_empty");
    for (const int x : {10, 150, 230, 290})
        EXPECT_EQ(picture.getPixelAt(x, 50).getARGB(), kWhiteInactive) << "every key inactive, x " << x;
    // x 19 at the top is on the black key 49, which straddles the border of the first two white
    // keys at x 20.
    EXPECT_EQ(picture.getPixelAt(19, 10).getARGB(), 0xFF000000u) << "black key inactive";

    // A real note makes a zone of a single key, and brings the selector back from the empty state.
    sctest::CallSlot<void(int)>(selector, "SetActiveNote", 60);
    EXPECT_EQ(selector.GetActiveFirst(), 60);
    EXPECT_EQ(selector.GetActiveLast(), 60);
    picture = sctest::Paint(selector, "keyboard_selector_note");
    EXPECT_EQ(picture.getPixelAt(145, 50).getARGB(), kWhiteActive);
    // x 175 is in note 62, the next white key, which has to stay outside the one-note zone.
    EXPECT_EQ(picture.getPixelAt(175, 50).getARGB(), kWhiteInactive);
}

TEST_F(KeyboardSelectorTest, HiddenOnlyWhenTheZoneCoversTheWholeKeyboard)
{
    // The zone to set on keys 48..72, and whether anything is painted for it.
    struct Case
    {
        int mFirst;
        int mLast;
        bool mDrawn;
    };
    // The first note may equal the first key, but the last note has to pass the last key, 72:
    // 48..73 hides the selector while 48..72 still draws it. A zone from 49 leaves key 48 out and
    // is drawn too.
    for (const Case& c : {Case{0, 127, false}, Case{49, 127, true}, Case{48, 73, false}, Case{48, 72, true}})
    {
        KeyboardSelector& selector = BuildSelector(R"(dontDisplayIfAllRangeAvailable="1")");
        sctest::CallSlot<void(int, int)>(selector, "SetActiveZone", c.mFirst, c.mLast);
        const juce::Image picture = sctest::Paint(selector, "keyboard_selector_hidden");
        // Nothing is painted behind the keys, so an alpha of 0 at a key means that the selector
        // drew nothing.
        EXPECT_EQ(picture.getPixelAt(230, 50).getAlpha() != 0, c.mDrawn) << c.mFirst << ".." << c.mLast;
    }
}

TEST_F(KeyboardSelectorTest, FadingRootAndPressedNotesFollowTheirParameters)
{
    // NotePressed comes last, as the selector refuses any other order.
    const std::string params = ZoneParams() + R"(<multiple_params param="Root" title="RootNote"/>
        <multiple_params param="LowF" title="LowFading"/><multiple_params param="HighF" title="HighFading"/>
        <multiple_params param="N0" title="NotePressed"/>)";
    KeyboardSelector& selector = BuildSelector(R"(fading-color="FF00A000" white-pressed-active="FFFF0000")", params);
    EXPECT_FLOAT_EQ(selector.GetFadingBandFraction(), 0.2f);
    SetNote("First", 50);
    SetNote("Last", 70);
    // Fading values are lengths in notes, not positions: the low ramp runs up from the first note
    // and the high ramp down from the last.
    SetNote("LowF", 4);
    SetNote("HighF", 6);
    // 50 + 4 is 54 for the low ramp, 70 - 6 is 64 for the high one.
    EXPECT_EQ(selector.GetLowFade(), 54);
    EXPECT_EQ(selector.GetHighFade(), 64);
    // A low ramp past the high one is clamped back to it and written.
    SetNote("LowF", 18);
    // 50 + 18 would be 68, past the high ramp's 64. The ramp stops at 64, and the parameter is
    // corrected to the length that remains, 64 - 50 = 14.
    EXPECT_EQ(selector.GetLowFade(), 64);
    EXPECT_EQ(NoteOf("LowF"), 14);

    SetNote("Root", 60);
    EXPECT_EQ(selector.GetRoot(), 60);
    EXPECT_FALSE(selector.GetRootMarker().isEmpty());
    // N12 is twelve keys after N0, so it presses note 48 + 12 = 60.
    mModel.SetValue(mModel.FindId("N12"), 1.0f, true);
    EXPECT_TRUE(selector.IsPressed(60));
    const juce::Image picture = sctest::Paint(selector, "keyboard_selector_fading");
    EXPECT_EQ(picture.getPixelAt(150, 58).getARGB(), 0xFFFF0000u) << "pressed note in the zone";
    // The band takes 0.2 of the 60 pixels, so y 5 is within its 12. x 195 is over note 64, inside
    // the zone.
    EXPECT_EQ(picture.getPixelAt(195, 5).getARGB(), 0xFF00A000u) << "fading bar in the band above the keys";
    mModel.SetValue(mModel.FindId("N12"), 0.0f, true);
    EXPECT_FALSE(selector.IsPressed(60));
}

// Moving one edge of the zone far enough makes the ramp beside it give way:
// the other ramp, and its saved fading, stay as the user set them. Every
// handled change and every mouse decision reaches the listeners.
TEST_F(KeyboardSelectorTest, AMovedEdgeShortensItsOwnRampAndListenersAreTold)
{
    // Declared outside the loop, so one counter serves both cases; each pass resets it and takes
    // it off the selector again.
    struct Counter : KeyboardSelector::Listener
    {
        void KeyboardSelectorChanged(bool inButtonDown, KeyboardSelector&) override
        {
            ++mCalls;
            mDown += inButtonDown ? 1 : 0;
        }
        int mCalls = 0;
        int mDown = 0;
    } counter;
    const std::string params = ZoneParams() + R"(<multiple_params param="LowF" title="LowFading"/>
        <multiple_params param="HighF" title="HighFading"/>)";
    // The edge to move and its new note, then the ramp lengths expected afterwards.
    struct Case
    {
        const char* mMoved;
        int mTo;
        int mLow;
        int mHigh;
    };
    // Both start with zone 50..70, the low ramp up to 58 and the high ramp from 64. Moving Last to
    // 60 would start the high ramp at 54, so it shrinks to 60 - 58 = 2. Moving First to 60 would
    // take the low ramp to 68, so it shrinks to 64 - 60 = 4.
    for (const Case& c : {Case{"Last", 60, 8, 2}, Case{"First", 60, 4, 6}})
    {
        SCOPED_TRACE(c.mMoved);
        KeyboardSelector& selector = BuildSelector({}, params);
        SetNote("First", 50);
        SetNote("Last", 70);
        SetNote("LowF", 8);
        SetNote("HighF", 6);
        selector.AddListener(&counter);
        // Set to zero after the preparation, so that only the edge move below is counted.
        counter.mCalls = 0;
        SetNote(c.mMoved, c.mTo);
        EXPECT_EQ(NoteOf("LowF"), c.mLow);
        EXPECT_EQ(NoteOf("HighF"), c.mHigh);
        // A lower bound only: moving the edge also rewrites a ramp parameter, which may bring a
        // further call.
        EXPECT_GE(counter.mCalls, 1);
        const int before = counter.mCalls;
        selector.mouseMove(sctest::MouseAt(selector, 150, 30));
        // A move without a button changes no parameter, so exactly one call is due.
        EXPECT_EQ(counter.mCalls, before + 1) << "a mouse decision";
        selector.RemoveListener(&counter);
    }
}

TEST_F(KeyboardSelectorTest, ConstantSpacedNotesAreEquallyWide)
{
    KeyboardSelector& selector = BuildSelector(R"(constant-spaced-notes="1")");
    // The first and last key, and two pairs of neighbours, one white and one black in each.
    for (const int note : {48, 49, 60, 61, 72})
    {
        const juce::Rectangle<int> r = selector.GetKeyRectangle(note);
        // 300 pixels over 25 keys give 12 each, whatever the colour: note 61 starts at 13 x 12 =
        // 156.
        EXPECT_EQ(r.getX(), juce::roundToInt((note - 48) * 12.0f)) << note;
        EXPECT_EQ(r.getWidth(), 12) << note;
        EXPECT_EQ(r.getHeight(), 60) << "black keys in line with white ones, " << note;
    }
    // x 161 is 5 pixels into the key with index 13, note 48 + 13 = 61. Black keys take their own
    // stretch here instead of overlapping white ones.
    EXPECT_EQ(selector.KeyAtX(12 * 13 + 5), 61);
}

TEST_F(KeyboardSelectorTest, RealKeyboardPlaysOneNoteAtATime)
{
    // In this mode the mouse plays notes through the NotePressed parameters; a description without
    // them is refused, as RefusedDescriptions shows.
    KeyboardSelector& selector =
        BuildSelector(R"(is-real-kbd="1")", ZoneParams() + R"(<multiple_params param="N0" title="NotePressed"/>)");
    selector.mouseDown(PressedAt(selector, 145, 55, 145, 55));
    EXPECT_EQ(Value("N12"), 1.0f);
    // Sliding from note 60 to 67 releases N12 before the test looks at N19, so no note is left
    // hanging behind the pointer.
    selector.mouseDrag(PressedAt(selector, 230, 55, 145, 55));
    EXPECT_EQ(Value("N12"), 0.0f);
    EXPECT_EQ(Value("N19"), 1.0f);
    selector.mouseUp(PressedAt(selector, 230, 55, 145, 55));
    EXPECT_EQ(Value("N19"), 0.0f);
    EXPECT_EQ(Value("First"), 0.0f) << "the zone is not edited";
}

TEST_F(KeyboardSelectorTest, RefusedDescriptions)
{
    // A description and a part of the message it has to be refused with.
    struct Case
    {
        std::string mXml;
        const char* mError;
    };
    // Has no child elements, so only the key range given can be at fault.
    const auto keys = [](const char* inKeys) {
        return std::string(R"(<keyboardselector title="KS" x="0" y="0" w="300" h="60" )") + inKeys +
               R"( white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF000000"
                   black-active="FF4040C0"/>)";
    };
    // Each entry breaks one rule. Note 49 is black, as first key or as the last of two keys from
    // 48. Twelve keys from 120 would end on 131: both ends are white, so only the range check can
    // refuse them. No keys from 50 count 49 as the last, which is black.
    const Case cases[] = {
        {keys(R"(nb-keys="25" first-key="49")"), "KS: first key must be white"},
        {keys(R"(nb-keys="2" first-key="48")"), "KS: last key must be white"},
        {keys(R"(nb-keys="12" first-key="120")"), "KS: keys must be in [0,127]"},
        // No key: the key before the first counts as the last.
        {keys(R"(nb-keys="0" first-key="50")"), "KS: last key must be white"},
        {keys(R"(first-key="48")"), "KS: Attribute (nb-keys) required not defined"},
        {Xml("", ZoneParams() + R"(<multiple_params param="LowF" title="LowFading"/>)"),
         "KS: You need to provide both 2 fading parameters or none"},
        {Xml(R"(is-real-kbd="1")", ZoneParams()), "KS: Can't be real kbd if no note linked"},
        {Xml("", R"(<multiple_params param="N0" title="NotePressed"/>)" + ZoneParams()),
         "KS: NotePressed must be the last parameter."},
        // A zone with one edge only.
        {Xml("", R"(<multiple_params param="First" title="FirstNote"/>)"),
         "KS: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
        {Xml("", R"(<multiple_params param="Last" title="LastNote"/>)"),
         "KS: KeyboardSelector require both FirstNote and LastNote parameters, or none of them."},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mError;
        // Looks for the text anywhere in the message, so the builder may add details around it.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // The parameters are read before the selector's own attributes: with both
    // wrong, the unknown parameter is the one reported.
    mBuilderFlags = BuildFlag::StrictParameters;
    // Strict parameters make an unknown id an error. First key 49 is black, so this description
    // would fail even without it.
    EXPECT_FALSE(Build(std::string(R"(<keyboardselector title="KS" x="0" y="0" w="300" h="60" nb-keys="25")") +
                       R"( first-key="49"><multiple_params param="NoSuch"/></keyboardselector>)"));
    EXPECT_NE(Error().find("Param id not found NoSuch"), std::string::npos) << Error();
    // A keyboard of no key, ending on a white one, builds and paints nothing.
    ASSERT_TRUE(Build(keys(R"(nb-keys="0" first-key="53")"))) << Error();
    auto& empty = Get<SmartComponent>("KS");
    // With first key 53 and no keys, the last counts as 52; both are white, so the build passes.
    // Painting just has to get through without a key to draw.
    const juce::Image image = empty.createComponentSnapshot(empty.getLocalBounds());
    EXPECT_TRUE(image.isValid());
}

// -- Range selector ------------------------------------------------------------------------------

class RangeSelectorTest : public WidgetBuildTest
{
protected:
    // The zone gets its values before a selector is built, because a stop below the start is
    // refused at build time.
    RangeSelectorTest()
    {
        // The start parameter has the id 0.
        for (const char* name : {"Zone Start", "Zone Stop", "Split Lo", "Split Hi"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        mModel.SetValue(mModel.FindId("Zone Start"), 0.25f, false);
        mModel.SetValue(mModel.FindId("Zone Stop"), 0.5f, false);
    }
    RangeSelector& BuildSelector(const std::string& inExtra = {})
    {
        // The child's title has to be the selector's title plus "_Child", or the build fails. It
        // fills the selector in white, so dimming and markers show against a known colour.
        EXPECT_TRUE(Build(R"(<rangeselector title="RS" x="0" y="0" w="200" h="60" param-id-start="Zone Start"
                                 param-id-stop="Zone Stop" selector-color="FFFF0000" )" +
                          inExtra + R"(>
                               <smartcomponent title="RS_Child" x="0" y="0" w="200" h="60" bg-color="FFFFFFFF"/>
                             </rangeselector>)"))
            << Error();
        return Get<RangeSelector>("RS");
    }
};

TEST_F(RangeSelectorTest, StartMarkerDraggedPastStopDragsTheStopParameter)
{
    RangeSelector& selector = BuildSelector();
    // Markers stand at the value times the width less one, cut to whole pixels: 0.25 x 199 = 49.75
    // gives 49, and 0.5 x 199 = 99.5 gives 99.
    EXPECT_EQ(selector.GetMarkerX(0), 49);
    EXPECT_EQ(selector.GetMarkerX(1), 99);
    // Only the top 10 pixels take a marker.
    selector.mouseDown(PressedAt(selector, 49, 20, 49, 20));
    EXPECT_FALSE(selector.IsDragging());
    selector.mouseUp(PressedAt(selector, 49, 20, 49, 20));

    // The press arrives from the keyboard child, in its coordinates.
    SmartComponent& child = Get<SmartComponent>("RS_Child");
    // x 52 is 3 pixels from the start marker and y 5 is in the top strip. The child starts at 0,
    // so its coordinates equal the selector's here.
    selector.mouseDown(PressedAt(child, 52, 5, 52, 5));
    ASSERT_TRUE(selector.IsDragging());
    EXPECT_EQ(selector.GetDraggedParameter(), mModel.FindId("Zone Start"));
    selector.mouseDrag(PressedAt(selector, 80, 5, 52, 5));
    // The marker jumps to the pointer itself; the 3 pixels between press and marker are not kept
    // as an offset.
    EXPECT_FLOAT_EQ(Value("Zone Start"), 80.0f / 199.0f);
    selector.mouseDrag(PressedAt(selector, 150, 5, 52, 5));
    // 150 / 199 is about 0.75, above the stop's 0.5, so from here the drag writes the stop
    // instead. The start keeps its last value and does not move up to meet it.
    EXPECT_FLOAT_EQ(Value("Zone Stop"), 150.0f / 199.0f) << "past the stop marker it takes the stop along";
    EXPECT_FLOAT_EQ(Value("Zone Start"), 80.0f / 199.0f);
    selector.mouseDrag(PressedAt(selector, 120, 5, 52, 5));
    // x 120 is left of where the stop had been dragged to, but still right of the start at 80, so
    // the order of the two holds.
    EXPECT_FLOAT_EQ(Value("Zone Stop"), 120.0f / 199.0f) << "the drag stays on the stop parameter";
    selector.mouseDrag(PressedAt(selector, 500, 5, 52, 5));
    // Beyond the right edge the value is held at 1.
    EXPECT_EQ(Value("Zone Stop"), 1.0f);
    selector.mouseUp(PressedAt(selector, 500, 5, 52, 5));
    EXPECT_FALSE(selector.IsDragging());

    // The grab tolerance follows the width.
    EXPECT_FLOAT_EQ(selector.GetGrabTolerance(), 10.0f);
    selector.setSize(400, 60);
    EXPECT_FLOAT_EQ(selector.GetGrabTolerance(), 20.0f);
}

TEST_F(RangeSelectorTest, KeyboardAwayFromTheLeftEdgeIsGrabbedWhereItsMarkersStand)
{
    // The keyboard child starts 40 pixels in: the markers stand over it, and a
    // press on the keyboard arrives in the keyboard's own coordinates.
    ASSERT_TRUE(Build(R"(<rangeselector title="RS" x="0" y="0" w="240" h="60" param-id-start="Zone Start"
                             param-id-stop="Zone Stop" selector-color="FFFF0000"
                             selector-img-path1="no/such/marker.png">
                           <smartcomponent title="RS_Child" x="40" y="0" w="200" h="60" bg-color="FFFFFFFF"/>
                         </rangeselector>)"))
        << Error();
    RangeSelector& selector = Get<RangeSelector>("RS");
    SmartComponent& child = Get<SmartComponent>("RS_Child");
    // The value is scaled over the child's 200 pixels, not the selector's 240, and the child's
    // left edge is added.
    EXPECT_EQ(selector.GetMarkerX(0), 40 + 49);
    EXPECT_EQ(selector.GetMarkerX(1), 40 + 99);

    // 3 pixels right of the start marker on the keyboard (keyboard x 52).
    selector.mouseDown(PressedAt(child, 52, 5, 52, 5));
    // Keyboard x 52 is selector x 92, 3 pixels from the marker at 89. Taken as a selector
    // position, 52 would be 37 pixels away and miss it.
    ASSERT_TRUE(selector.IsDragging()) << "the press lies within the grab tolerance of the start marker";
    EXPECT_EQ(selector.GetDraggedParameter(), mModel.FindId("Zone Start"));
    // Keyboard x 79.6 is 40 % of the keyboard's width less one.
    selector.mouseDrag(PressedAt(child, 80, 5, 52, 5));
    // The drag is converted the same way, so the 40 pixel inset does not enter the value.
    EXPECT_NEAR(Value("Zone Start"), 80.0f / 199.0f, 1e-6f);
    selector.mouseUp(PressedAt(child, 80, 5, 52, 5));

    // A press over the keyboard's left part, far from both markers, takes nothing.
    selector.mouseDown(PressedAt(child, 10, 5, 10, 5));
    // Keyboard x 10 is selector x 50, still 39 pixels from the nearer marker.
    EXPECT_FALSE(selector.IsDragging());
    selector.mouseUp(PressedAt(child, 10, 5, 10, 5));

    // The start image is not in the cache: that marker draws nothing, not even
    // the triangle; the stop marker keeps its triangle and line.
    const juce::Image picture = sctest::Paint(selector, "range_selector_offset");
    // Read again, because the drag above moved the start marker from 89 to about 120.
    const int start = selector.GetMarkerX(0);
    const int stop = selector.GetMarkerX(1);
    EXPECT_EQ(picture.getPixelAt(start, 40).getARGB(), 0xFFFFFFFFu) << "no line at the start marker";
    EXPECT_EQ(picture.getPixelAt(start, 2).getARGB(), 0xFFFFFFFFu) << "no triangle at the start marker";
    EXPECT_EQ(picture.getPixelAt(stop, 40).getARGB(), 0xFFFF0000u) << "stop marker line";
    EXPECT_EQ(picture.getPixelAt(stop, 2).getARGB(), 0xFFFF0000u) << "stop marker triangle";
}

// A keyboard child that can stop drawing itself.
struct DrawableChild : SmartComponent, IDrawableComponent
{
    using SmartComponent::SmartComponent;
};

TEST_F(RangeSelectorTest, HeldMarkerStopsTheKeyboardChildDrawingItself)
{
    ModelUIBuilder generator(mRoot.get(), mModel);
    // Built by hand, as the XML of the other tests gives a plain SmartComponent without the
    // drawing switch. The two -1 ids stand for no split parameters.
    RangeSelector selector("RS", &generator, mModel.FindId("Zone Start"), mModel.FindId("Zone Stop"), -1, -1, {});
    selector.setSize(200, 60);
    auto* child = new DrawableChild("RS_Child");
    child->setSize(200, 60);
    selector.addAndMakeVisible(child);
    selector.AddSmartChild(child);
    // Called once the child has been added both as a JUCE child and as a smart child, so that the
    // selector can find it.
    selector.UpdateAfterChildrenLoading();
    selector.mouseDown(PressedAt(selector, 99, 3, 99, 3));
    EXPECT_EQ(selector.GetDraggedParameter(), mModel.FindId("Zone Stop"));
    // The switch is off just while the marker is held, and the release has to turn it on again.
    EXPECT_FALSE(child->mDrawsItself);
    selector.mouseUp(PressedAt(selector, 99, 3, 99, 3));
    EXPECT_TRUE(child->mDrawsItself);
}

TEST_F(RangeSelectorTest, OnlyGivenSplitParametersPushIntoTheZone)
{
    // No split parameter: a change of the zone start (id 0) is no split.
    BuildSelector();
    // With no split parameters the unset ids must not match id 0, or this change would be pushed
    // into the zone as a split.
    mModel.SetValue(mModel.FindId("Zone Start"), 0.1f, true);
    EXPECT_EQ(Value("Zone Stop"), 0.5f);
    EXPECT_EQ(Value("Zone Start"), 0.1f);

    BuildSelector(R"(split-param-stop="Split Hi" split-param-start="Split Lo")");
    // The high split writes the stop and the low split the start; neither touches the other edge.
    mModel.SetValue(mModel.FindId("Split Hi"), 0.8f, true);
    EXPECT_EQ(Value("Zone Stop"), 0.8f);
    mModel.SetValue(mModel.FindId("Split Lo"), 0.3f, true);
    EXPECT_EQ(Value("Zone Start"), 0.3f);
    EXPECT_EQ(Value("Zone Stop"), 0.8f);
}

TEST_F(RangeSelectorTest, DimsTheKeysOutsideTheZoneAndRefusesBadZones)
{
    RangeSelector& selector = BuildSelector();
    const juce::Image picture = sctest::Paint(selector, "range_selector");
    const juce::Colour outside = picture.getPixelAt(20, 40);
    // Half-way between white and a grey of 85 is 170; the margin of 2 allows for rounding in the
    // blend.
    EXPECT_NEAR(outside.getRed(), 170, 2) << "white dimmed by grey at half alpha";
    EXPECT_EQ(picture.getPixelAt(70, 40).getARGB(), 0xFFFFFFFFu) << "inside the zone";
    // y 40 is below the triangle, so this pixel tests the line, and y 2 below tests the triangle.
    EXPECT_EQ(picture.getPixelAt(49, 40).getARGB(), 0xFFFF0000u) << "start marker line";
    EXPECT_EQ(picture.getPixelAt(99, 2).getARGB(), 0xFFFF0000u) << "stop marker triangle";

    mModel.SetValue(mModel.FindId("Zone Stop"), 0.1f, false);
    // The stop 0.1 is below the start 0.25. The child is missing as well, yet the values are
    // reported, so they are checked first.
    EXPECT_FALSE(Build(R"(<rangeselector title="RS" x="0" y="0" w="200" h="60" param-id-start="Zone Start"
                              param-id-stop="Zone Stop"/>)"));
    EXPECT_NE(Error().find("Value param 1 is lower than value param 0"), std::string::npos) << Error();
    mModel.SetValue(mModel.FindId("Zone Stop"), 0.5f, false);
    // The same description with valid values gets as far as the check for the child.
    EXPECT_FALSE(Build(R"(<rangeselector title="RS" x="0" y="0" w="200" h="60" param-id-start="Zone Start"
                              param-id-stop="Zone Stop"/>)"));
    EXPECT_NE(Error().find("Midi Zone should have a keyboard child name RS_Child"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<rangeselector title="RS" x="0" y="0" w="200" h="60" param-id-start="Zone Start"/>)"));
    EXPECT_NE(Error().find("RS: Attribute (param-id-stop) required not defined"), std::string::npos) << Error();
}

} // namespace
