// Buttons built from GUI XML: clicks, signals, slots, the values they write
// to their parameters, their build errors and what they paint.
#include "WidgetTestSupport.h"
#include "tests/support/MessageLoopWaits.h"

#include "widgets/Slider.h"
#include "widgets/buttons/IButton.h"

#include "basictools/XmlTools.h"

#include <functional>

namespace
{
using namespace widgettest;
using sctest::CallSlot;
using sctest::SignalTrace;

juce::MouseEvent Mouse(juce::Component& inComponent, int inX, int inY, bool inRight = false)
{
    return MouseAt(
        inComponent, static_cast<float>(inX), static_cast<float>(inY),
        juce::ModifierKeys(inRight ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier));
}

// Press at one point, release at another (inside by default).
void Click(juce::Component& ioComponent, int inUpX = 5, int inUpY = 5, bool inRight = false)
{
    ioComponent.mouseDown(Mouse(ioComponent, 5, 5, inRight));
    ioComponent.mouseUp(Mouse(ioComponent, inUpX, inUpY, inRight));
}

// Parameters of every kind the buttons bind to; every notified write is kept.
class WidgetTest : public WidgetBuildTest
{
protected:
    WidgetTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
        mModel.Add({"Five", "Five", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f});
        mModel.Add({"Four", "Four", {"a", "b", "c", "d"}, 0.0f, 0.0f});
        // Named otherwise than titled: errors name the parameter by its name.
        mModel.Add({"Lvl", "Level", {}, 0.0f, 0.0f});
        mModel.AddChangeListener([this](int inId, float inValue) { mWrites.push_back({inId, inValue}); });
    }
    std::vector<float> TakeWrites()
    {
        std::vector<float> values;
        for (const auto& [id, value] : mWrites)
            values.push_back(value);
        mWrites.clear();
        return values;
    }

    std::vector<std::pair<int, float>> mWrites;
};

// -- Button ---------------------------------------------------------------------------------------

TEST_F(WidgetTest, ToggleClickEmitsItsSignalsInOrderAndAReleaseOutsideDoesNothing)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20"/>)")) << Error();
    auto& button = Get<Button>("B");
    SignalTrace trace;
    trace.WatchInt(button, "ToggleStateChanged");
    trace.WatchInt(button, "ToggleStateChangedInverted");
    trace.WatchVoid(button, "ToggleOn");
    trace.WatchVoid(button, "ToggleOff");
    trace.WatchInt(button, "ToggleStatus");
    trace.WatchInt(button, "ToggleStatusInverted");

    Click(button);
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ToggleStateChanged(1)", "ToggleStateChangedInverted(0)",
                                                      "ToggleOn", "ToggleStatus(1)", "ToggleStatusInverted(0)"}));
    Click(button, 100, 100);
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_TRUE(trace.Take().empty());

    // Setting the state it already has only reports the status.
    button.SetToggleState(true);
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ToggleStatus(1)", "ToggleStatusInverted(0)"}));
}

TEST_F(WidgetTest, ClickFiltersMomentaryButtonsAndDisabledButtons)
{
    ASSERT_TRUE(Build(R"(<button title="L" x="0" y="0" w="40" h="20" left-click-only="true"/>
                         <button title="R" x="0" y="30" w="40" h="20" right-click-only="true"/>
                         <button title="M" x="0" y="60" w="40" h="20" monostable="true"/>
                         <button title="D" x="0" y="90" w="40" h="20"/>)"))
        << Error();
    auto& left = Get<Button>("L");
    Click(left, 5, 5, true);
    EXPECT_FALSE(left.GetToggleState()) << "a right click on a left-click-only button";
    Click(left);
    EXPECT_TRUE(left.GetToggleState());

    auto& right = Get<Button>("R");
    Click(right);
    EXPECT_FALSE(right.GetToggleState());
    Click(right, 5, 5, true);
    EXPECT_TRUE(right.GetToggleState());

    // Momentary: on while pressed, off at the release even outside.
    auto& momentary = Get<Button>("M");
    momentary.mouseDown(Mouse(momentary, 5, 5));
    EXPECT_TRUE(momentary.GetToggleState());
    momentary.mouseUp(Mouse(momentary, 200, 200));
    EXPECT_FALSE(momentary.GetToggleState());

    auto& disabled = Get<Button>("D");
    disabled.setEnabled(false);
    Click(disabled);
    EXPECT_FALSE(disabled.GetToggleState());
    disabled.mReactToMouseWhenDisabled = true;
    Click(disabled);
    EXPECT_TRUE(disabled.GetToggleState());
}

TEST_F(WidgetTest, StateSlots)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20"/>)")) << Error();
    auto& button = Get<Button>("B");
    struct Case
    {
        double mValue;
        bool mOn;
    };
    for (const Case& c : {Case{0.51, true}, Case{0.5, false}, Case{1.0, true}, Case{0.0, false}})
    {
        CallSlot<void(double)>(button, "ChangeToggleStateBasedOnMiddle", c.mValue);
        EXPECT_EQ(button.GetToggleState(), c.mOn) << c.mValue;
    }
    CallSlot<void(int)>(button, "ChangeToggleStateReversed", 0);
    EXPECT_TRUE(button.GetToggleState());
    CallSlot<void()>(button, "InverseToggleState");
    EXPECT_FALSE(button.GetToggleState());
    CallSlot<void()>(button, "SwitchOn");
    EXPECT_TRUE(button.GetToggleState());
}

TEST_F(WidgetTest, ActiveTextSwapsTheCaptionAndGivesItBack)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20" text="Off" text-active="On"/>)")) << Error();
    auto& button = Get<Button>("B");
    EXPECT_EQ(button.GetLook(SmartComponent::kNormalLook).GetText(), "Off");
    button.SetToggleState(true);
    EXPECT_EQ(button.GetLook(SmartComponent::kNormalLook).GetText(), "On");
    button.SetToggleState(false);
    EXPECT_EQ(button.GetLook(SmartComponent::kNormalLook).GetText(), "Off");
}

// Options given to a button that is on show their active caption at once;
// options without one keep the caption shown (a selected list entry that is
// restyled keeps its name).
TEST_F(WidgetTest, ToggleAttributesGivenWhileOnShowTheActiveCaption)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20" text="Off" text-active="On"/>)")) << Error();
    auto& button = Get<Button>("B");
    button.SetToggleState(true);
    ToggleAttribute attributes;
    attributes.mTextActive = "Lit";
    button.SetToggleAttributes(attributes);
    EXPECT_EQ(button.GetLook(SmartComponent::kNormalLook).GetText(), "Lit");
    button.SetToggleAttributes(ToggleAttribute());
    EXPECT_EQ(button.GetLook(SmartComponent::kNormalLook).GetText(), "Lit");
}

// The switch reader fills the caller's record: without "switch" (or with it
// false) the caller's other fields stay as given.
TEST_F(WidgetTest, SwitchReaderKeepsTheCallersFields)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20"/>)")) << Error();
    XmlDocument document(R"(<root><button/><button switch="0" switch-w="9"/>
                               <button switch="1" switch-w="12" switch-position="r"/></root>)",
                         false, "switch.xml");
    SShared& shared = mBuilder->GetShared();
    // The caller's record: width 5, off-state side 4 (left), on-state side 1
    // (top), shadow radius 3.
    struct Case
    {
        bool mOn;
        float mWidth;
        int mPosition;
    };
    const Case expected[] = {{false, 5.0f, 4}, {false, 5.0f, 4}, {true, 12.0f, 8}};
    const XmlNode* node = document.GetRoot()->first_node();
    for (const Case& c : expected)
    {
        SwitchAttribute s;
        s.mOn = !c.mOn;
        s.mWidth = 5.0f;
        s.mPosition = 4;
        s.mActivePosition = 1;
        s.mShadowRadius = 3.0f;
        Button::GetSwitchAttribute(*node, shared, s);
        EXPECT_EQ(s.mOn, c.mOn);
        EXPECT_EQ(s.mWidth, c.mWidth);
        EXPECT_EQ(s.mPosition, c.mPosition);
        EXPECT_EQ(s.mActivePosition, 1) << "not given: kept";
        EXPECT_EQ(s.mShadowRadius, 3.0f) << "not given: kept";
        node = node->next_sibling();
    }
}

TEST_F(WidgetTest, SwitchKnobAndActiveBackgroundArePainted)
{
    ASSERT_TRUE(Build(R"(<button title="S" x="0" y="0" w="60" h="20" bg-color="FF202020"
                         bg-active-color="FF2060C0" switch="true" switch-color="FFFFFFFF"
                                 switch-w="16" switch-h="16"/>
                         <button title="T" x="0" y="30" w="60" h="20" switch="1" switch-w="16" switch-h="16"
                                 switch-position="t" switch-position-active="b" switch-inactive-color="FF808080"
                                 switch-color="FFFFFFFF" switch-border-thickness="2" switch-border-color="FFFF0000"/>)"))
        << Error();
    auto& button = Get<Button>("S");
    EXPECT_EQ(button.GetSwitchKnobBounds(false), juce::Rectangle<float>(2, 2, 16, 16));
    EXPECT_EQ(button.GetSwitchKnobBounds(true), juce::Rectangle<float>(42, 2, 16, 16));
    // Top and bottom positions sit at the margin of the shorter side; the
    // off colour and the outline are the knob's own.
    auto& other = Get<Button>("T");
    EXPECT_EQ(other.GetSwitchKnobBounds(false), juce::Rectangle<float>(2, 2, 16, 16));
    EXPECT_EQ(other.GetSwitchKnobBounds(true), juce::Rectangle<float>(2, 2, 16, 16));
    const juce::Image outlined = sctest::Paint(other, "button_switch_outline");
    EXPECT_EQ(outlined.getPixelAt(10, 10).getARGB(), 0xFF808080u);
    EXPECT_EQ(outlined.getPixelAt(2, 10).getARGB(), 0xFFFF0000u);

    const juce::Image off = sctest::Paint(button, "button_switch_off");
    // Knob centre (10,10) white while off; the same place on the right is background.
    EXPECT_EQ(off.getPixelAt(10, 10).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(off.getPixelAt(50, 10).getARGB(), 0xFF202020u);

    button.SetToggleState(true);
    const juce::Image on = sctest::Paint(button, "button_switch_on");
    EXPECT_EQ(on.getPixelAt(50, 10).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(on.getPixelAt(10, 10).getARGB(), 0xFF2060C0u);
}

// A square knob whose corner size reaches half its side casts the shadow of a
// circle, whichever of its corners are rounded: below the knob the shadow of
// a knob rounded only at the top is the shadow of one rounded all round.
TEST_F(WidgetTest, ARoundKnobCastsACircularShadow)
{
    const char* knob = R"( w="60" h="40" bg-color="FFE0E0E0" rounded-corners-size="10" switch="1" switch-w="20"
                          switch-h="20" switch-color="FFFFFFFF" switch-shadow-radius="4" switch-shadow-y="6"
                          switch-shadow-color="FF000000"/>)";
    ASSERT_TRUE(Build(std::string(R"(<button title="A" x="0" y="0" rounded-corners="1")") + knob +
                      R"(<button title="T" x="0" y="50" rounded-corners="t")" + knob))
        << Error();
    const juce::Image all = sctest::Paint(Get<Button>("A"), "button_switch_shadow_round");
    const juce::Image top = sctest::Paint(Get<Button>("T"), "button_switch_shadow_top");
    ASSERT_EQ(Get<Button>("T").GetSwitchKnobBounds(false), juce::Rectangle<float>(10, 10, 20, 20));
    int darker = 0;
    for (int y = 31; y < 40; ++y)
        for (int x = 12; x < 48; ++x)
        {
            EXPECT_EQ(top.getPixelAt(x, y).getARGB(), all.getPixelAt(x, y).getARGB()) << x << "," << y;
            darker += all.getPixelAt(x, y).getBrightness() < 0.85f ? 1 : 0;
        }
    EXPECT_GT(darker, 0) << "the shadow is drawn below the knob";
}

// -- ButtonControlled -----------------------------------------------------------------------------

TEST_F(WidgetTest, ControlledButtonWritesItsValuesAndFollowsTheParameter)
{
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="K" x="0" y="0" w="40" h="20" param="Cont" state-on-value="0.75"/>
                         <buttoncontrolled title="I" x="0" y="30" w="40" h="20" param="Cont" invert="true"/>)"))
        << Error();
    auto& button = Get<ButtonControlled>("K");
    auto& inverted = Get<ButtonControlled>("I");
    EXPECT_TRUE(inverted.GetToggleState()) << "an inverted button shows on at 0";
    mWrites.clear();

    Click(button);
    EXPECT_EQ(TakeWrites(), std::vector<float>{0.75f});
    EXPECT_FALSE(inverted.GetToggleState());
    Click(button);
    EXPECT_EQ(TakeWrites(), std::vector<float>{0.0f});

    // A value from elsewhere: anything above 0 is on.
    mModel.SetValue(mModel.FindId("Cont"), 0.3f, true);
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_FALSE(inverted.GetToggleState());
    mWrites.clear();
    // Already at the target: no write.
    button.SendStateToParameter();
    EXPECT_TRUE(TakeWrites().size() <= 1);
}

// Every parameter write of a press or a drag lies inside one begin/end edit
// gesture of its parameter, so the host records one edit.
TEST_F(WidgetTest, PressesAndDragsWriteInsideOneGesture)
{
    mModel.Add({"Y", "Y", {}, 0.0f, 0.0f});
    std::vector<std::string> events;
    JournalEdits(mModel, events);
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="B" x="0" y="0" w="40" h="20" param="Cont" state-on-value="0.75"/>
                         <circularbutton title="C" x="0" y="30" w="40" h="20" param="Wave"/>
                         <ibutton title="I" x="0" y="60" w="40" h="20" type="increment" param="Five"/>
                         <knob title="K" x="50" y="0" w="32" h="32" param="Cont"/>
                         <joystick title="J" x="100" y="0" w="50" h="50">
                           <multiple_params param="Cont"/><multiple_params param="Y"/></joystick>)"))
        << Error();
    // Two drag steps from (0, 100), each a tenth of the 250-pixel range (the
    // joystick's Y counts one pixel more than the movement).
    const auto drag = [](juce::Component& ioComponent, float inX1, float inY1, float inX2, float inY2) {
        ioComponent.mouseDown(MouseEventAt(ioComponent, 0, 100, {}, 0, 100));
        ioComponent.mouseDrag(MouseEventAt(ioComponent, inX1, inY1, {}, 0, 100));
        ioComponent.mouseDrag(MouseEventAt(ioComponent, inX2, inY2, {}, 0, 100));
        ioComponent.mouseUp(MouseEventAt(ioComponent, inX2, inY2, {}, 0, 100));
    };
    struct Case
    {
        const char* mWidget;
        std::function<void()> mAct;
        std::vector<std::string> mExpected;
    };
    const std::vector<Case> cases = {
        {"B", [&] { Click(Get<ButtonControlled>("B")); }, {"begin Cont", "Cont=0.75", "end Cont"}},
        {"C", [&] { Click(Get<CircularButton>("C")); }, {"begin Wave", "Wave=0.5", "end Wave"}},
        // Momentary: the press writes the value again, the release steps.
        {"I",
         [&] { Click(Get<IButton>("I")); },
         {"begin Five", "Five=0", "end Five", "begin Five", "Five=0.25", "end Five"}},
        {"K", [&] { drag(Get<Slider>("K"), 0, 75, 0, 50); }, {"begin Cont", "Cont=0.1", "Cont=0.2", "end Cont"}},
        {"J",
         [&] { drag(*mBuilder->FindComponent("J"), 25, 76, 50, 51); },
         {"begin Cont", "begin Y", "Cont=0.1", "Y=0.1", "Cont=0.2", "Y=0.2", "end Cont", "end Y"}},
    };
    for (const Case& c : cases)
    {
        mModel.SetValue(mModel.FindId("Cont"), 0.0f, false);
        mModel.SetValue(mModel.FindId("Y"), 0.0f, false);
        events.clear();
        c.mAct();
        EXPECT_EQ(events, c.mExpected) << c.mWidget;
    }
}

// An off reading of the parameter fades the button out; half faded it shows
// off again at full opacity.
TEST_F(WidgetTest, ControlledButtonFadesOutOnAnOffReading)
{
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="K" x="0" y="0" w="40" h="20" param="Cont"
                                           automatic-reset-ms="100"/>)"))
        << Error();
    auto& button = Get<ButtonControlled>("K");
    Click(button);
    EXPECT_TRUE(button.GetToggleState());
    mModel.SetValue(mModel.FindId("Cont"), 0.0f, true);
    EXPECT_TRUE(button.GetToggleState()) << "the fade runs first";
    EXPECT_TRUE(button.IsFading());
    for (const float alpha : {0.9f, 0.8f, 0.7f, 0.6f, 0.5f})
    {
        button.StepFade();
        EXPECT_NEAR(button.getAlpha(), alpha, 0.005f) << "kept in 8 bits";
        EXPECT_TRUE(button.GetToggleState());
    }
    button.StepFade();
    EXPECT_FALSE(button.GetToggleState());
    EXPECT_FLOAT_EQ(button.getAlpha(), 1.0f);
    // An on reading stops the fade at once.
    mModel.SetValue(mModel.FindId("Cont"), 0.0f, true);
    mModel.SetValue(mModel.FindId("Cont"), 1.0f, true);
    EXPECT_FALSE(button.IsFading());
    EXPECT_TRUE(button.GetToggleState());
}

// Effects and the caption glow follow the state.
TEST_F(WidgetTest, EffectsAndGlowFollowTheState)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20" text="Go" text-glow-active="1"
                                 fx1="drop-shadow" fx1-on-state-off="0"
                                 fx1-on-state-on="1"/>
                         <ibutton title="I" x="0" y="30" w="40" h="20" fx1="drop-shadow" fx1-on="0"
                                  active-fx1-on="1"/>)"))
        << Error();
    auto& button = Get<Button>("B");
    ASSERT_NE(button.GetComponentFX(), nullptr);
    const auto effectOn = [](SmartComponent& inComponent) { return (*inComponent.GetComponentFX())[0]->IsEnabled(); };
    const auto glows = [](SmartComponent& inComponent) {
        return inComponent.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetGlow();
    };
    // The effects switch at changes of state only: built off, the effect
    // stays as built until the first toggle.
    EXPECT_TRUE(effectOn(button));
    EXPECT_FALSE(glows(button));
    Click(button);
    EXPECT_TRUE(effectOn(button));
    EXPECT_TRUE(glows(button));
    Click(button);
    EXPECT_FALSE(effectOn(button)) << "the off state's effect setting";

    auto& ibutton = Get<IButton>("I");
    EXPECT_FALSE(effectOn(ibutton));
    Click(ibutton);
    EXPECT_TRUE(effectOn(ibutton));
    Click(ibutton);
    EXPECT_FALSE(effectOn(ibutton));
    // The state owns the flags: an effect switched on by its slot while the
    // button is off is off again once the button paints, and the on state's
    // flag comes back the same way.
    CallSlot<void(int)>(ibutton, "ActivateComponentFX_1", 1);
    sctest::Paint(ibutton, "ibutton_fx_off_state");
    EXPECT_FALSE(effectOn(ibutton));
    Click(ibutton);
    CallSlot<void(int)>(ibutton, "ActivateComponentFX_1", 0);
    sctest::Paint(ibutton, "ibutton_fx_on_state");
    EXPECT_TRUE(effectOn(ibutton));
}

// The on state of an ibutton has its own looks; what the hover and disabled
// on looks leave unset comes from the active look.
TEST_F(WidgetTest, IButtonOnStateLooks)
{
    ASSERT_TRUE(Build(R"(<ibutton title="I" x="0" y="0" w="40" h="20" bg-color="FF101010" active-bg-color="FF00A000"
                                  disable-active-bg-color="FF505050"/>)"))
        << Error();
    auto& button = Get<IButton>("I");
    const auto centre = [&](const char* inName) { return sctest::Paint(button, inName).getPixelAt(20, 10).getARGB(); };
    EXPECT_EQ(centre("ibutton_off"), 0xFF101010u);
    Click(button);
    EXPECT_EQ(centre("ibutton_on"), 0xFF00A000u);
    EXPECT_EQ(&button.GetCurrentDrawable(), &button.GetActiveDrawable());
    EXPECT_EQ(button.GetHoverActiveDrawable().GetBackground().GetColour().getARGB(), 0xFF00A000u)
        << "inherited from the active look";
    button.setEnabled(false);
    EXPECT_EQ(centre("ibutton_on_disabled"), 0xFF505050u);
    EXPECT_TRUE(button.hitTest(20, 10)) << "without an active image the whole rectangle is hit";
}

// The icon and the caption sit side by side, the gap between them, the pair
// centred; the icon takes the caption's colour of the state.
TEST_F(WidgetTest, IconButtonPlacesItsIconBesideTheCaption)
{
    ASSERT_TRUE(Build(R"(<ibutton title="L" x="0" y="0" w="100" h="30" type="icon" text="Save" icon-text="#"
                                  text-color="FF00FF00" bg-color="FF000000"/>
                         <ibutton title="T" x="0" y="40" w="100" h="60" type="icon" text="Save" icon-text="#"
                                  icon-auto-position="t"/>)"))
        << Error();
    auto& left = Get<IconButton>("L");
    const juce::Image image = sctest::Paint(left, "ibutton_icon");
    TextDrawable& icon = left.GetCurrentIcon();
    TextDrawable& caption = left.GetCurrentDrawable().GetTextDrawable();
    const juce::Rectangle<float> i = icon.GetDrawBounds();
    const juce::Rectangle<float> t = caption.GetDrawBounds();
    EXPECT_GT(i.getWidth(), 0.0f);
    EXPECT_NEAR(t.getX() - i.getRight(), 10.0f, 0.01f) << "the default gap";
    EXPECT_NEAR(i.getX(), 100.0f - t.getRight(), 0.01f) << "centred together";
    EXPECT_EQ(icon.GetTextColour().getARGB(), 0xFF00FF00u);
    // Green pixels of the icon lie left of the caption's start.
    bool iconPainted = false;
    for (int x = static_cast<int>(i.getX()); x < static_cast<int>(i.getRight()); ++x)
        for (int y = 0; y < 30; ++y)
            iconPainted = iconPainted || image.getPixelAt(x, y).getGreen() > 128;
    EXPECT_TRUE(iconPainted);

    auto& top = Get<IconButton>("T");
    sctest::Paint(top, "ibutton_icon_top");
    EXPECT_LT(top.GetCurrentIcon().GetDrawBounds().getBottom(),
              top.GetCurrentDrawable().GetTextDrawable().GetDrawBounds().getY());

    // A side outside the four, written at run time by number: the icon and
    // the caption each keep their measured box, not the whole button.
    const auto* side = left.GetAttributes().Find("icon-auto-position");
    ASSERT_NE(side, nullptr);
    side->mSetter(left, AttributeValue(3));
    sctest::Paint(left, "ibutton_icon_other_side");
    const juce::Rectangle<float> whole(0.0f, 0.0f, 100.0f, 30.0f);
    for (const TextDrawable* drawable : {&left.GetCurrentIcon(), &left.GetCurrentDrawable().GetTextDrawable()})
    {
        const juce::Rectangle<float> box = drawable->GetDrawBounds();
        EXPECT_NE(box, whole);
        EXPECT_GT(box.getWidth(), 0.0f);
        EXPECT_LT(box.getWidth(), 100.0f);
    }

    EXPECT_FALSE(Build(R"(<ibutton title="A" x="0" y="0" w="100" h="30" type="icon" icon-auto-position="a"/>)"));
    EXPECT_NE(Error().find("Cannot use '1' as a valid icon-auto-position."), std::string::npos) << Error();
    EXPECT_NE(mBuilder->GetLastError().find("WithIcon::SetAttributes"), std::string::npos)
        << "located at the reader: " << mBuilder->GetLastError();
}

// The linked colour becomes the icon's own even where it inherits the same
// one: once the linking is off, a new caption colour leaves the icon as it was.
TEST_F(WidgetTest, IconButtonKeepsTheLinkedColourAsItsOwn)
{
    ASSERT_TRUE(Build(R"(<ibutton title="B" x="0" y="0" w="100" h="30" type="icon" text="Save" icon-text="#"
                                  text-color="FF00FF00" bg-color="FF000000"/>)"))
        << Error();
    auto& button = Get<IconButton>("B");
    sctest::Paint(button, "ibutton_icon_linked");
    const auto& table = button.GetAttributes();
    const auto* linked = table.Find("icon-linked-text-colors");
    const auto* colour = table.Find("text-color");
    ASSERT_NE(linked, nullptr);
    ASSERT_NE(colour, nullptr);
    linked->mSetter(button, AttributeValue(false));
    colour->mSetter(button, AttributeValue(juce::Colour(0xFFFF0000u)));
    const juce::Image image = sctest::Paint(button, "ibutton_icon_unlinked");
    const auto count = [&](juce::Rectangle<float> inBox, bool inRed) {
        int found = 0;
        const juce::Rectangle<int> box = inBox.getSmallestIntegerContainer().getIntersection({0, 0, 100, 30});
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                const juce::uint8 main = inRed ? pixel.getRed() : pixel.getGreen();
                const juce::uint8 other = inRed ? pixel.getGreen() : pixel.getRed();
                found += main > 128 && other < 64 ? 1 : 0;
            }
        return found;
    };
    const juce::Rectangle<float> icon = button.GetCurrentIcon().GetDrawBounds();
    EXPECT_GT(count(icon, false), 0) << "the icon stays green";
    EXPECT_EQ(count(icon, true), 0);
    EXPECT_GT(count(button.GetCurrentDrawable().GetTextDrawable().GetDrawBounds(), true), 0) << "the caption is red";
}

// Without the automatic placement the icon keeps the box its own position
// attributes give, read against the button's size: a missing width or
// height runs to the right or bottom edge, and the box follows a resize.
TEST_F(WidgetTest, IconButtonReadsItsIconBoxAgainstItsSize)
{
    struct Case
    {
        const char* mAttributes;
        juce::Rectangle<float> mBox;
    };
    const Case cases[] = {
        {R"(icon-text-x="10")", {10.0f, 0.0f, 90.0f, 30.0f}},
        {R"(icon-text-x="70" icon-text-w="20")", {70.0f, 0.0f, 20.0f, 30.0f}},
        {R"(icon-text-y="5" icon-text-h="20")", {0.0f, 5.0f, 100.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(Build(std::string(R"(<ibutton title="B" x="0" y="0" w="100" h="30" type="icon" icon-text="#"
                                           icon-auto-position="0" text-color="FF00FF00" bg-color="FF000000" )") +
                          c.mAttributes + "/>"))
            << Error();
        auto& button = Get<IconButton>("B");
        const juce::Image image = sctest::Paint(button, "ibutton_icon_own_box");
        const juce::Rectangle<float> box = button.GetCurrentIcon().GetDrawBounds();
        EXPECT_EQ(box, c.mBox);
        // The glyph is drawn inside that box, and nowhere else.
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.getPixelAt(x, y).getGreen() > 128)
                    ++(c.mBox.contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? inside : outside);
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        // The box follows the button when it is resized.
        button.setSize(200, 30);
        EXPECT_FLOAT_EQ(button.GetCurrentIcon().GetDrawBounds().getX(), 2.0f * c.mBox.getX());
        EXPECT_FLOAT_EQ(button.GetCurrentIcon().GetDrawBounds().getWidth(), 2.0f * c.mBox.getWidth());
    }
}

// Moving from the button onto its child keeps the hover look.
TEST_F(WidgetTest, MouseGroupButtonStaysHoveredOverItsChildren)
{
    ASSERT_TRUE(Build(R"(<ibutton title="G" x="0" y="0" w="100" h="30" type="mousegroup">
                           <smartcomponent title="Child" x="10" y="5" w="20" h="20"/></ibutton>)"))
        << Error();
    auto& button = Get<MouseGroupButton>("G");
    auto& child = *mBuilder->FindComponent("Child");
    ASSERT_NE(button.GetMouseGroup(), nullptr);
    juce::MouseListener& listener = button.GetMouseGroup()->GetMouseListener();
    const auto settle = [] { testsupport::PumpPosted(); };
    listener.mouseEnter(MouseAt(button, 5, 5));
    settle();
    EXPECT_TRUE(button.IsHovered());
    listener.mouseExit(MouseAt(button, 15, 10));
    listener.mouseEnter(MouseAt(child, 5, 5));
    settle();
    EXPECT_TRUE(button.IsHovered()) << "a child is part of the group";
    listener.mouseExit(MouseAt(child, 50, 50));
    settle();
    EXPECT_FALSE(button.IsHovered());
}

// An icon-button puts its icon left of the caption, the caption a margin
// further right; icon-text-active swaps the icon with the state.
TEST_F(WidgetTest, IconButtonLaysOutItsIconAndCaption)
{
    ASSERT_TRUE(Build(R"(<icon-button title="B" x="0" y="0" w="120" h="30" icon-font="DejaVu Sans" text="Save"
                                      icon-text="#" icon-text-active="*" text-color="FFFFFFFF"/>
                         <icon-button title="R" x="0" y="40" w="120" h="30" icon-font="DejaVu Sans"
                                      icon-text="#" icon-x="10" icon-rotation="90" text-active="On"/>)"))
        << Error();
    auto& button = Get<Button>("B");
    const juce::Rectangle<float> icon = button.GetIconBounds();
    const juce::Rectangle<float> caption =
        button.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds();
    EXPECT_FLOAT_EQ(icon.getX(), 0.0f);
    EXPECT_NEAR(caption.getX(), icon.getRight() + 8.0f, 0.01f) << "the default margin after the icon";
    EXPECT_NEAR(caption.getRight(), 120.0f, 0.01f);
    const juce::Image image = sctest::Paint(button, "button_icon");
    bool glyph = false;
    for (int x = 0; x < static_cast<int>(icon.getRight()); ++x)
        for (int y = 0; y < 30; ++y)
            glyph = glyph || image.getPixelAt(x, y).getBrightness() > 0.5f;
    EXPECT_TRUE(glyph) << "the icon is drawn in its box";
    EXPECT_EQ(button.GetIcon().mText, "#");
    Click(button);
    EXPECT_EQ(button.GetIcon().mText, "*");
    Click(button);
    EXPECT_EQ(button.GetIcon().mText, "#");

    // An explicit rectangle reaches the right edge and turns by 90 degrees.
    auto& rotated = Get<Button>("R");
    EXPECT_FALSE(rotated.GetIcon().mAutoLayout);
    EXPECT_NEAR(rotated.GetIconBounds().getX(), 10.0f, 0.01f);
    EXPECT_NEAR(rotated.GetIconBounds().getRight(), 120.0f, 0.01f);
    EXPECT_NEAR(rotated.GetIcon().mRotation, 1.5708f, 1e-4f);
    // Without an icon of the on state, the active text becomes the icon.
    Click(rotated);
    EXPECT_EQ(rotated.GetIcon().mText, "On");
    Click(rotated);
    EXPECT_EQ(rotated.GetIcon().mText, "#");

    // Another icon font: the icon's box takes the glyphs' width in it and the
    // caption follows at once.
    ASSERT_TRUE(Build(R"(<icon-button title="F" x="0" y="0" w="160" h="30" icon-font="DejaVu Sans" text="Save"
                                      icon-text="WWW"/>)"))
        << Error();
    auto& refont = Get<Button>("F");
    const float wide = refont.GetIconBounds().getWidth();
    refont.GetAttributes().Find("icon-font")->mSetter(refont, AttributeValue(std::string("DejaVu Sans Mono")));
    EXPECT_LT(refont.GetIconBounds().getWidth(), wide - 4.0f);
    EXPECT_NEAR(refont.GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetDrawBounds().getX(),
                refont.GetIconBounds().getRight() + 8.0f, 0.01f);

    for (const auto& [attributes, message] : std::vector<std::pair<std::string, std::string>>{
             {R"(icon-margin="2" icon-margin-before="1")",
              "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
             {R"(icon-x="2" vertical-icon="1")",
              "icon-button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon."}})
    {
        EXPECT_FALSE(Build(R"(<icon-button title="E" w="50" h="20" icon-font="DejaVu Sans" )" + attributes + "/>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

// The image names a prefix gives, and the readers' refusals.
TEST_F(WidgetTest, ToggleAttributeImagesAndRefusals)
{
    for (const char* file : {"btn_On.png", "btn_Off.png", "btn_HoverOn.png", "btn_HoverOff.png", "other.png"})
    {
        juce::Image image(juce::Image::ARGB, 8, 8, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colours::red);
        juce::FileOutputStream stream(juce::File((mFolder / file).string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    ASSERT_TRUE(Build(R"(<button title="P" x="0" y="0" w="8" h="8" img-path="btn_"/>
                         <button title="N" x="0" y="10" w="8" h="8" img-path="btn_" no-hover-img="1" img-on="other.png"/>)"))
        << Error();
    const auto path = [&](const char* inButton, const char* inImage) {
        return fs::path(Get<Button>(inButton).GetNamedImagePath(inImage)).filename().string();
    };
    EXPECT_EQ(path("P", "img-on"), "btn_On.png");
    EXPECT_EQ(path("P", "img-hover-off"), "btn_HoverOff.png");
    EXPECT_EQ(path("N", "img-hover-off"), "btn_Off.png");
    EXPECT_EQ(path("N", "img-on"), "other.png");
    EXPECT_EQ(path("N", "img-hover-on"), "other.png");

    for (const auto& [attributes, message] : std::vector<std::pair<std::string, std::string>>{
             {R"(left-click-only="1" right-click-only="1")",
              "Does not support both left-click-only and right-click-only used together."},
             {R"(bg-active-color="00FFFFFF")",
              "Cannot use transparentwhite colour for attribute bg-active-color on component buttonas it is the "
              "default value"}})
    {
        EXPECT_FALSE(Build(R"(<button title="E" w="10" h="10" )" + attributes + "/>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }

    // "monostable" and "is-icon" may name a string constant; the icon text of
    // the on state is kept as written, even when it spells a constant's name.
    ASSERT_TRUE(Build(R"(<icon-button title="M" x="0" y="0" w="40" h="20" icon-font="DejaVu Sans" icon-text="a"
                                      monostable="MOMENTARY" icon-text-active="GLYPH"/>
                         <button title="I" x="0" y="30" w="40" h="20" icon-font="DejaVu Sans" is-icon="ICONIC"/>
                         <buttoncontrolled title="C" x="0" y="60" w="40" h="20" param="Cont"
                                           icon-font="DejaVu Sans" is-icon="ICONIC"/>)",
                      {},
                      R"(<string name="MOMENTARY" value="true"/><string name="GLYPH" value="b"/>
                         <string name="ICONIC" value="1"/>)"))
        << Error();
    auto& momentary = Get<Button>("M");
    EXPECT_FALSE(momentary.IsToggle());
    momentary.SetToggleState(true);
    EXPECT_EQ(momentary.GetIcon().mText, "GLYPH");
    EXPECT_TRUE(Get<Button>("I").GetIcon().mIsIcon);
    EXPECT_TRUE(Get<ButtonControlled>("C").GetIcon().mIsIcon);

    // In the braced syntax a state colour may name a colour constant as
    // "${NAME}", or a string constant holding a colour text.
    mRootAttributes = R"( syntax_version="2")";
    ASSERT_TRUE(Build(R"(<button title="K" x="0" y="0" w="40" h="20" bg-active-color="${ACCENT}"
                                 text-color-active="${INK}" text-color-hover="ACCENT/50"/>)",
                      {}, R"(<color name="ACCENT" value="FF336699"/><string name="INK" value="FF102030"/>)"))
        << Error();
    auto& coloured = Get<Button>("K");
    coloured.SetToggleState(true);
    EXPECT_EQ(coloured.GetStateBackgroundColour(true).getARGB(), 0xFF336699u);
    EXPECT_EQ(coloured.GetStateTextColour(true).getARGB(), 0xFF102030u);
    EXPECT_EQ(sctest::Paint(coloured, "button_colour_constant").getPixelAt(20, 10).getARGB(), 0xFF336699u);
}

// A button drawn without pictures is covered with the disabled colour while
// disabled, and shows as before once enabled again. A see-through colour (the
// one icon buttons get) is laid twice: once as the disabled foreground, once
// as the veil over the whole shape.
TEST_F(WidgetTest, DisabledButtonWithoutImagesIsCovered)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20" bg-color="FF2060C0" disable-color="FF808080"/>
                         <button title="V" x="0" y="30" w="40" h="20" bg-color="FF2060C0" disable-color="80FFFFFF"/>)"))
        << Error();
    const juce::Colour background(0xFF2060C0u);
    const juce::Colour veil(0x80FFFFFFu);
    struct Case
    {
        const char* mButton;
        juce::Colour mDisabled;
    };
    for (const Case& c :
         {Case{"B", juce::Colour(0xFF808080u)}, Case{"V", background.overlaidWith(veil).overlaidWith(veil)}})
    {
        auto& button = Get<Button>(c.mButton);
        const std::string name = std::string("button_disabled_") + c.mButton;
        const auto centre = [&](const std::string& inName) { return sctest::Paint(button, inName).getPixelAt(20, 10); };
        EXPECT_EQ(centre(name + "_enabled").getARGB(), background.getARGB()) << c.mButton;
        button.setEnabled(false);
        const juce::Colour disabled = centre(name);
        EXPECT_EQ(disabled.getAlpha(), 0xFF) << c.mButton;
        for (const auto& [shown, wanted] : {std::pair{disabled.getRed(), c.mDisabled.getRed()},
                                            std::pair{disabled.getGreen(), c.mDisabled.getGreen()},
                                            std::pair{disabled.getBlue(), c.mDisabled.getBlue()}})
            EXPECT_NEAR(shown, wanted, 2) << c.mButton << ": " << disabled.toDisplayString(true);
        button.setEnabled(true);
        EXPECT_EQ(centre(name + "_enabled_again").getARGB(), background.getARGB()) << c.mButton;
    }
}

TEST_F(WidgetTest, ControlledButtonDiscreteValues)
{
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="K" x="0" y="0" w="40" h="20" param="Five"
                         state-on-discrete-value="2"/>)"))
        << Error();
    auto& button = Get<ButtonControlled>("K");
    EXPECT_FLOAT_EQ(button.GetStateOnValue(), 0.5f);
    const int id = mModel.FindId("Five");
    for (const auto& [value, on] : std::vector<std::pair<float, bool>>{
             {0.0f, false}, {0.39f, false}, {0.4f, true}, {0.59f, true}, {0.6f, false}, {1.0f, false}})
    {
        mModel.SetValue(id, value, true);
        EXPECT_EQ(button.GetToggleState(), on) << value;
    }
}

// A button bound to a list of parameters shows and writes the first one only.
TEST_F(WidgetTest, ControlledButtonBoundToSeveralParameters)
{
    ASSERT_TRUE(Build("")) << Error();
    const int cont = mModel.FindId("Cont");
    const int wave = mModel.FindId("Wave");
    ButtonControlled button("L", true, mBuilder.get(), std::vector<int>{cont, wave});
    ASSERT_EQ(button.GetEntries().size(), 2u);
    mWrites.clear();
    button.SetToggleState(true);
    EXPECT_EQ(mWrites, (std::vector<std::pair<int, float>>{{cont, 1.0f}}));
    mModel.SetValue(wave, 1.0f, true);
    mModel.SetValue(cont, 0.0f, true);
    button.UpdateViewFromModel(-1);
    EXPECT_FALSE(button.GetToggleState());
}

// A button whose parameter the model lacks (the stand-alone tool's case)
// stands, and a click on it ends nowhere: the controller's error would leave
// the mouse handler and end the host.
TEST_F(WidgetTest, AControlledButtonWithoutItsParameterTakesClicks)
{
    ASSERT_TRUE(Build(R"(<buttoncontrolled title="K" x="0" y="0" w="40" h="20" param="Nowhere" state-on-value="1"/>)"))
        << Error();
    auto& button = Get<ButtonControlled>("K");
    EXPECT_FALSE(button.HasController());
    EXPECT_NO_THROW({
        button.mouseDown(MouseEventAt(button, 5, 5, {}, 5, 5));
        button.mouseUp(MouseEventAt(button, 5, 5, {}, 5, 5));
        button.UpdateViewFromModel(-1);
    });
}

TEST_F(WidgetTest, ControlledButtonBuildErrors)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError;
    };
    const Case cases[] = {
        {R"(param="Cont" state-on-value="1" state-on-discrete-value="1")",
         "buttoncontrolled K: state-on-value and state-on-discrete-value are exclusive."},
        {R"(param="Five" state-off-value="0" state-off-discrete-value="1")",
         "buttoncontrolled K: state-off-value and state-off-discrete-value are exclusive."},
        {R"(param="Five" state-on-discrete-value="5")",
         "buttoncontrolled K: using state-on-discrete-value=\"5\" but param has 5 discrete values."},
        // A negative index would reach the host as a negative value.
        {R"(param="Five" state-off-discrete-value="-1")",
         "buttoncontrolled K: using state-off-discrete-value=\"-1\" but param has 5 discrete values."},
        {R"(param="Lvl" state-on-discrete-value="1")",
         "buttoncontrolled K: can't use state-on-discrete-value with non-discrete parameter.Lvl"},
        {R"(param="Lvl" state-off-discrete-value="0")",
         "buttoncontrolled K: can't use state-off-discrete-value with non-discrete parameter Lvl"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(std::string(R"(<buttoncontrolled title="K" w="40" h="20" )") + c.mAttributes + "/>"))
            << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// -- CircularButton -------------------------------------------------------------------------------

TEST_F(WidgetTest, CircularButtonStepsWrapsAndSkips)
{
    ASSERT_TRUE(Build(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" param="Wave"/>)")) << Error();
    auto& button = Get<CircularButton>("C");
    mWrites.clear();
    for (int i = 0; i < 3; ++i)
        Click(button, 300, 300); // the release steps wherever the pointer is
    EXPECT_EQ(TakeWrites(), (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_FALSE(button.GetToggleState());

    struct Case
    {
        const char* mAttributes;
        const char* mParam;
        float mStart;
        float mExpected;
    };
    const Case cases[] = {
        {R"(wrap="false")", "Wave", 1.0f, 1.0f},
        {R"(step="-1")", "Wave", 0.0f, 1.0f},
        {R"(step="5")", "Wave", 0.0f, 1.0f},
        {R"(wrap="false" values-skipped="1,2")", "Wave", 0.0f, 1.0f},
        {R"(values-skipped="2")", "Four", 1.0f / 3.0f, 1.0f},
        {R"(values-skipped="2")", "Four", 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Build(std::string(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" param=")") + c.mParam +
                          "\" " + c.mAttributes + "/>"))
            << Error();
        mModel.SetValue(mModel.FindId(c.mParam), c.mStart, true);
        Get<CircularButton>("C").StepParameter();
        EXPECT_FLOAT_EQ(Value(c.mParam), c.mExpected) << c.mAttributes << " from " << c.mStart;
    }
}

// The skipped set changes through its slot; with istrigonmousedown the press
// steps and the release only lets go of the pressed look.
TEST_F(WidgetTest, CircularButtonSkipSlotAndStepOnPress)
{
    ASSERT_TRUE(Build(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" param="Wave" istrigonmousedown="1"/>)"))
        << Error();
    auto& button = Get<CircularButton>("C");
    RegistryEntry entry;
    ASSERT_TRUE(button.GetSlot("SetValueSkipped", entry));
    const auto setSkipped = boost::any_cast<SlotFunction<void(int, int)>>(entry.mValue);
    const int wave = mModel.FindId("Wave");

    mModel.SetValue(wave, 0.0f, true);
    setSkipped(1, 1);
    button.mouseDown(Mouse(button, 5, 5, false));
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f) << "index 1 skipped: the press goes to 2";
    EXPECT_TRUE(button.GetToggleState()) << "pressed look while held";
    button.mouseUp(Mouse(button, 5, 5, false));
    EXPECT_FLOAT_EQ(Value("Wave"), 1.0f) << "the release does not step again";
    EXPECT_FALSE(button.GetToggleState());

    setSkipped(1, 0);
    mModel.SetValue(wave, 0.0f, true);
    Click(button);
    EXPECT_FLOAT_EQ(Value("Wave"), 0.5f) << "no longer skipped";
}

TEST_F(WidgetTest, CircularButtonRefusesContinuousParametersAndTooManySkips)
{
    const char* const message = "[CircularButton] You should not skip as many values as the number of discrete "
                                "values of the parameter controlled";
    for (const char* attributes : {R"(param="Cont")", R"(param="Wave" values-skipped="0,1,2")"})
    {
        EXPECT_FALSE(Build(std::string(R"(<circularbutton title="C" w="40" h="20" )") + attributes + "/>"));
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // A piece that is no number fails the build; repeated and outer commas are no pieces.
    EXPECT_FALSE(Build(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" param="Wave" values-skipped="1,x"/>)"));
    EXPECT_NE(Error().find("stoi"), std::string::npos) << Error();
    EXPECT_TRUE(Build(R"(<circularbutton title="C" x="0" y="0" w="40" h="20" param="Wave" values-skipped=",1,,"/>)"))
        << Error();
}

// -- IButton --------------------------------------------------------------------------------------

TEST_F(WidgetTest, IButtonBuildErrors)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError;
    };
    const Case cases[] = {
        {R"(param="Cont" active-value="0.5" inactive-value="0.5")",
         "[IButton] K: active-value and inactive-value cannot be the same."},
        {R"(type="Icon")", "IButton: Button unknown type='Icon'"},
        // The kind is checked first: its error wins over parameter attributes that cannot be read.
        {R"(type="Icon" multi-param="P")", "IButton: Button unknown type='Icon'"},
        {R"(type="increment")", "[WithParamIncrement] K doesn't control any parameter."},
        {R"(type="increment" param="Cont" active-value="0.5")",
         "[WithParamIncrement] K doesn't control a discrete parameter."},
        {R"(type="increment" param="Five" skip-values="5")",
         "[WithParamIncrement] K: invalid skipped value 5. Parameter only has 5 discrete values."},
        // An index is unsigned: a negative one wraps past the end.
        {R"(type="increment" param="Five" skip-values="-1")",
         "[WithParamIncrement] K: invalid skipped value 4294967295. Parameter only has 5 discrete values."},
        // A blank item is an expression without an operand, not a value to leave out.
        {R"(type="increment" param="Five" skip-values="2, ")", "Unexpected end in expression"},
        {R"(type="increment" param="Wave" skip-values="0,1,2")",
         "[WithParamIncrement] K: all its values are skipped, wtf bro ?"},
        // A knob side is one known letter: anything else is named, never read as "no side".
        {R"(type="toggle-switch" switch-pos="x")", "Unknown Corner flag 'x' for drawable K"},
        {R"(type="toggle-switch" switch-active-pos="lr")", "Bad corner flag for drawable K"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(std::string(R"(<ibutton title="K" x="0" y="0" w="40" h="20" )") + c.mAttributes + "/>"))
            << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// A button reads its own attributes, then its kind's, after the generic
// ones: a node that also lacks its position reports that first.
TEST_F(WidgetTest, ButtonReportsAMissingPositionBeforeItsOwnAndFeatureErrors)
{
    for (const char* attributes :
         {R"(param="Cont" active-value="0.5" inactive-value="0.5")", R"(active-bg-image="missing.png")",
          R"(type="toggle-switch" switch-pos="x")", R"(type="toggle-switch" switch-active-pos="lr")",
          R"(type="increment")", R"(type="increment" param="Five" skip-values="5")",
          R"(type="icon" icon-auto-position="a")"})
    {
        EXPECT_FALSE(Build(std::string(R"(<ibutton title="K" y="0" w="40" h="20" )") + attributes + "/>"))
            << attributes;
        EXPECT_NE(Error().find("K: Attribute (x) required not defined"), std::string::npos) << Error();
    }
}

// The button's own values see the geometry constants of its node (FILL is
// 20 here, the room below y in a parent 300 high), and the state it is built
// in is taken under those values: the parameter already at 0.5 shows on.
TEST_F(WidgetTest, ButtonOwnAttributesSeeItsGeometryAndSetItsFirstState)
{
    mModel.SetValue(mModel.FindId("Cont"), 0.5f, true);
    ASSERT_TRUE(Build(R"(<ibutton title="K" x="0" y="280" w="40" h="20" param="Cont" active-value="FILL/40"
                                  bg-color="FF101010" active-bg-color="FF00A000"/>)"))
        << Error();
    auto& button = Get<IButton>("K");
    EXPECT_FLOAT_EQ(button.GetActiveValue(), 0.5f);
    EXPECT_TRUE(button.GetToggleState());
    EXPECT_EQ(sctest::Paint(button, "ibutton_built_on").getPixelAt(20, 10).getARGB(), 0xFF00A000u);
    mWrites.clear();
    Click(button);
    EXPECT_EQ(TakeWrites(), std::vector<float>{0.0f});
}

// A button without an on-state picture is hit on its whole rectangle, even
// when its node asks for the alpha test: the see-through half of its
// picture takes clicks too. One with an on picture keeps the test.
TEST_F(WidgetTest, AlphaHitTestNeedsAnOnPicture)
{
    {
        juce::Image half(juce::Image::ARGB, 40, 20, true, juce::SoftwareImageType());
        half.clear({0, 0, 20, 20}, juce::Colours::black);
        juce::FileOutputStream stream(juce::File((mFolder / "half.png").string()));
        juce::PNGImageFormat().writeImageToStream(half, stream);
    }
    ASSERT_TRUE(Build(R"(<ibutton title="P" x="0" y="0" w="40" h="20" bg-image="half.png" alpha-hit-test="1"/>
                         <ibutton title="A" x="0" y="30" w="40" h="20" bg-image="half.png"
                                  active-bg-image="half.png" alpha-hit-test="1"/>)"))
        << Error();
    auto& plain = Get<IButton>("P");
    EXPECT_TRUE(plain.hitTest(5, 10));
    EXPECT_TRUE(plain.hitTest(30, 10)) << "a see-through pixel of a button without an on picture";
    auto& tested = Get<IButton>("A");
    EXPECT_TRUE(tested.hitTest(5, 10));
    EXPECT_FALSE(tested.hitTest(30, 10));
}

// A feature's expressions see the geometry constants of the button's own
// node: FILL is the room left below the button's y (the parent is 300 high).
TEST_F(WidgetTest, ComposedButtonFeatureExpressionsSeeItsGeometry)
{
    struct Case
    {
        const char* mNode;
        juce::Rectangle<int> mKnob;
    };
    const Case cases[] = {
        {R"(y="280" switch-w="16" switch-h="FILL-4")", {2, 2, 16, 16}},
        {R"(y="260" switch-w="FILL-30" switch-h="12")", {4, 4, 10, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mNode);
        ASSERT_TRUE(Build(std::string(R"(<ibutton title="T" x="0" w="60" h="20" type="toggle-switch"
                                              bg-color="FF303030" switch-bg-color="FFFFFFFF" )") +
                          c.mNode + "/>"))
            << Error();
        auto& button = Get<ToggleSwitchButton>("T");
        EXPECT_EQ(button.GetKnobBounds(false), c.mKnob);
        const juce::Image off = sctest::Paint(button, "ibutton_switch_expression");
        EXPECT_EQ(off.getPixelAt(c.mKnob.getCentreX(), c.mKnob.getCentreY()).getARGB(), 0xFFFFFFFFu);
        EXPECT_EQ(off.getPixelAt(c.mKnob.getRight() + 1, 10).getARGB(), 0xFF303030u);
    }

    // A step of 2 and a skipped index 4, both worked out from FILL (20).
    ASSERT_TRUE(Build(R"(<ibutton title="I" x="0" y="280" w="40" h="20" type="increment" param="Five"
                                  increment="FILL/10" skip-values="FILL/5"/>)"))
        << Error();
    auto& increment = Get<IButton>("I");
    Click(increment);
    EXPECT_FLOAT_EQ(Value("Five"), 0.5f);
    Click(increment);
    EXPECT_FLOAT_EQ(Value("Five"), 0.0f) << "2 + 2 is skipped: one further wraps to 0";
}

// The used-components record names an ibutton's kind only when it has one.
TEST_F(WidgetTest, IButtonUsageRecordNamesOnlyAGivenType)
{
    mBuilderFlags = BuildFlag::RecordUsedComponents;
    ASSERT_TRUE(Build(R"(<ibutton title="P" x="0" y="0" w="40" h="20"/>
                         <ibutton title="I" x="0" y="30" w="40" h="20" type="increment" param="Five"/>)"))
        << Error();
    const std::set<std::string>& used = mBuilder->GetShared().mUsedComponentTags;
    EXPECT_EQ(used.count("IButton"), 1u);
    EXPECT_EQ(used.count("IButton_increment"), 1u);
    EXPECT_EQ(used.count("IButton_"), 0u) << "a plain ibutton has no kind to name";
}

TEST_F(WidgetTest, IButtonWritesItsValuesAndFollowsExactMatches)
{
    ASSERT_TRUE(Build(R"(<ibutton title="K" x="0" y="0" w="40" h="20" param="Cont" active-value="0.75"/>
                         <ibutton title="D" x="0" y="30" w="40" h="20" param="Five" active-discrete-value="2"/>)"))
        << Error();
    auto& button = Get<IButton>("K");
    SignalTrace trace;
    trace.WatchInt(button, "ToggleStateChanged");
    trace.WatchVoid(button, "ToggledOn");
    mWrites.clear();
    Click(button);
    EXPECT_EQ(TakeWrites(), std::vector<float>{0.75f});
    EXPECT_EQ(trace.Take(), (std::vector<std::string>{"ToggleStateChanged(1)", "ToggledOn"}));
    mModel.SetValue(mModel.FindId("Cont"), 0.7499f, true);
    EXPECT_FALSE(button.GetToggleState()) << "only the exact active value is on";
    EXPECT_FLOAT_EQ(Get<IButton>("D").GetActiveValue(), 0.5f);
}

TEST_F(WidgetTest, IncrementButtonStepsAndWraps)
{
    ASSERT_TRUE(Build(R"(<ibutton title="I" x="0" y="0" w="40" h="20" type="increment" param="Five"/>
                         <ibutton title="S" x="0" y="30" w="40" h="20" type="increment" param="Five"
                                  increment="-1" skip-values="3,4"/>)"))
        << Error();
    const int id = mModel.FindId("Five");
    mModel.SetValue(id, 0.75f, true);
    auto& button = Get<IButton>("I");
    Click(button);
    EXPECT_FLOAT_EQ(Value("Five"), 1.0f);
    EXPECT_FALSE(button.GetToggleState()) << "momentary";
    Click(button);
    EXPECT_FLOAT_EQ(Value("Five"), 0.0f);

    // Down from 0 wraps to 4, passes the skipped 4 and 3 and lands on 2.
    Click(Get<IButton>("S"));
    EXPECT_FLOAT_EQ(Value("Five"), 0.5f);
}

TEST_F(WidgetTest, ToggleSwitchKnobSlidesToTheSideOfItsState)
{
    ASSERT_TRUE(Build(R"(<ibutton title="T" x="0" y="0" w="60" h="20" type="toggle-switch" bg-color="FF303030"
                                  switch-w="16" switch-h="16" switch-bg-color="FFFFFFFF"/>)"))
        << Error();
    auto& button = Get<ToggleSwitchButton>("T");
    EXPECT_EQ(button.GetKnobBounds(false), juce::Rectangle<int>(2, 2, 16, 16));
    EXPECT_EQ(button.GetKnobBounds(true), juce::Rectangle<int>(42, 2, 16, 16));
    const juce::Image off = sctest::Paint(button, "ibutton_switch_off");
    EXPECT_EQ(off.getPixelAt(3, 3).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(off.getPixelAt(50, 10).getARGB(), 0xFF303030u);
    Click(button);
    const juce::Image on = sctest::Paint(button, "ibutton_switch_on");
    EXPECT_EQ(on.getPixelAt(43, 3).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(on.getPixelAt(10, 10).getARGB(), 0xFF303030u);
}

// The knob's on look takes its own colour; what the disabled on look does
// not set comes from it; side "0" puts the knob in the corner.
TEST_F(WidgetTest, ToggleSwitchKnobLooksPerState)
{
    ASSERT_TRUE(Build(R"(<ibutton title="T" x="0" y="0" w="60" h="20" type="toggle-switch" bg-color="FF303030"
                                  switch-w="16" switch-h="16" switch-bg-color="FFFFFFFF"
                                  switch-active-bg-color="FF00C000" switch-pos="0"/>)"))
        << Error();
    auto& button = Get<ToggleSwitchButton>("T");
    EXPECT_EQ(button.GetKnobBounds(false), juce::Rectangle<int>(0, 0, 16, 16));
    EXPECT_EQ(sctest::Paint(button, "ibutton_switch_corner").getPixelAt(1, 1).getARGB(), 0xFFFFFFFFu);
    Click(button);
    EXPECT_EQ(sctest::Paint(button, "ibutton_switch_active").getPixelAt(50, 10).getARGB(), 0xFF00C000u);
    button.setEnabled(false);
    EXPECT_EQ(button.GetCurrentKnob().GetBackground().GetColour().getARGB(), 0xFF00C000u);
}

// A knob's own position attributes are read against the button's bounds: a
// missing height is the button's height less the knob's y, a missing width
// reaches from the knob's x to the right edge. The on knob given only a width
// is as high as the button, and is drawn.
TEST_F(WidgetTest, ToggleSwitchKnobSizesReachTheButtonsEdges)
{
    ASSERT_TRUE(Build(R"(<ibutton title="T" x="0" y="0" w="60" h="20" type="toggle-switch" bg-color="FF303030"
                                  switch-w="16" switch-y="4" switch-bg-color="FFFFFFFF" switch-active-w="16"
                                  switch-active-bg-color="FF00C000" switch-hover-x="40" switch-hover-h="10"/>)"))
        << Error();
    auto& button = Get<ToggleSwitchButton>("T");
    EXPECT_EQ(button.GetKnobBounds(false), juce::Rectangle<int>(2, 2, 16, 16)) << "16 x 16, 2 px from the edges";
    EXPECT_EQ(button.GetKnobBounds(true), juce::Rectangle<int>(44, 0, 16, 20));
    const juce::Image off = sctest::Paint(button, "ibutton_switch_knob_sizes_off");
    EXPECT_EQ(off.getPixelAt(10, 10).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(off.getPixelAt(10, 19).getARGB(), 0xFF303030u) << "not as high as the button";
    button.SetForcedHover(true);
    EXPECT_EQ(button.GetCurrentKnob().GetDrawBounds(), juce::Rectangle<float>(40, 0, 20, 10));
    const juce::Image hovered = sctest::Paint(button, "ibutton_switch_knob_sizes_hover");
    EXPECT_EQ(hovered.getPixelAt(55, 5).getARGB(), 0xFFFFFFFFu) << "the hover knob, in the plain knob's colour";
    EXPECT_EQ(hovered.getPixelAt(55, 15).getARGB(), 0xFF303030u);
    button.SetForcedHover(false);
    Click(button);
    const juce::Image on = sctest::Paint(button, "ibutton_switch_knob_sizes_on");
    EXPECT_EQ(on.getPixelAt(50, 10).getARGB(), 0xFF00C000u) << "the on knob is drawn";
    EXPECT_EQ(on.getPixelAt(40, 10).getARGB(), 0xFF303030u);
}

// -- Hover, pictures, accessibility and attribute tables ------------------------------------------

// The colour a button shows at its centre while hovered.
juce::uint32 HoveredCentre(Button& ioButton, const std::string& inName)
{
    CallSlot<void(int)>(ioButton, "DisplayHoverImage", 1);
    const juce::uint32 colour = sctest::Paint(ioButton, inName).getPixelAt(20, 10).getARGB();
    CallSlot<void(int)>(ioButton, "DisplayHoverImage", 0);
    return colour;
}

void WritePng(const fs::path& inPath, int inWidth, int inHeight, juce::Colour inColour)
{
    juce::Image image(juce::Image::ARGB, inWidth, inHeight, true, juce::SoftwareImageType());
    image.clear(image.getBounds(), inColour);
    juce::FileOutputStream stream(juce::File(inPath.string()));
    juce::PNGImageFormat().writeImageToStream(image, stream);
}

// A hovered button in its off state shows its off background, also after it
// has been on once (the hover look used to keep a transparent colour then).
TEST_F(WidgetTest, HoveredOffButtonPaintsItsBackground)
{
    ASSERT_TRUE(Build(R"(<button title="T" x="0" y="0" w="40" h="20" bg-color="FF2060C0"/>
                         <button title="M" x="0" y="30" w="40" h="20" bg-color="FF2060C0" monostable="1"/>
                         <button title="H" x="0" y="60" w="40" h="20" bg-color="FF2060C0"
                                 hover-bg-color="FF808080" bg-active-color="FFC08020"/>)"))
        << Error();
    struct Case
    {
        const char* mButton;
        juce::uint32 mHovered;
    };
    for (const Case& c : {Case{"T", 0xFF2060C0u}, Case{"M", 0xFF2060C0u}, Case{"H", 0xFF808080u}})
    {
        auto& button = Get<Button>(c.mButton);
        const std::string name = std::string("button_hover_") + c.mButton;
        EXPECT_EQ(HoveredCentre(button, name + "_before"), c.mHovered) << c.mButton;
        Click(button);
        Click(button);
        EXPECT_FALSE(button.GetToggleState()) << c.mButton;
        EXPECT_EQ(HoveredCentre(button, name + "_after"), c.mHovered) << c.mButton;
    }
    // The on state keeps its own hover background.
    auto& hovered = Get<Button>("H");
    hovered.SetToggleState(true);
    EXPECT_EQ(HoveredCentre(hovered, "button_hover_H_on"), 0xFFC08020u);
}

TEST_F(WidgetTest, ButtonIsAnnouncedAsAButton)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="40" h="20"/>)")) << Error();
    const auto handler = Get<Button>("B").createAccessibilityHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getRole(), juce::AccessibilityRole::button);
    EXPECT_NE(handler->getActions().contains(juce::AccessibilityActionType::press), false);
}

// Monochrome svg state pictures are drawn in the caption's colour; bitmap
// pictures take the hover colour over their opaque pixels while hovered.
TEST_F(WidgetTest, StatePicturesSvgAndHoverTint)
{
    const std::string square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                               R"(<rect x="0" y="0" width="20" height="20" fill="#000000"/></svg>)";
    const std::string bar = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                            R"(<rect x="8" y="0" width="4" height="20" fill="#000000"/></svg>)";
    std::ofstream(mFolder / "on.svg") << square;
    std::ofstream(mFolder / "off.svg") << bar;
    WritePng(mFolder / "pic_on.png", 40, 20, juce::Colour(0xFF2060C0u));
    WritePng(mFolder / "pic_off.png", 40, 20, juce::Colour(0xFF204020u));
    ASSERT_TRUE(Build(R"(<button title="S" x="0" y="0" w="20" h="20" img-on="on.svg" img-off="off.svg"
                                 text-color="FF40C080"/>
                         <button title="P" x="0" y="30" w="40" h="20" img-on="pic_on.png" img-off="pic_off.png"
                                 hover-bg-color="FFFF0000"/>)"))
        << Error();
    auto& svg = Get<Button>("S");
    EXPECT_FALSE(svg.GetStateImage(false).isValid()) << "an svg is no bitmap";
    const juce::Image off = sctest::Paint(svg, "button_svg_off");
    EXPECT_EQ(off.getPixelAt(10, 10).getARGB(), 0xFF40C080u);
    EXPECT_EQ(off.getPixelAt(2, 10).getAlpha(), 0) << "only the bar of the off picture";
    svg.SetToggleState(true);
    EXPECT_EQ(sctest::Paint(svg, "button_svg_on").getPixelAt(2, 10).getARGB(), 0xFF40C080u);
    // The shared drawing gets its black back after each paint, so a new
    // caption colour shows at the next one.
    svg.SetToggleState(false);
    CallSlot<void(const std::string&)>(svg, "SetTextColorInactive", std::string("FFC04040"));
    EXPECT_EQ(sctest::Paint(svg, "button_svg_off_again").getPixelAt(10, 10).getARGB(), 0xFFC04040u);

    auto& picture = Get<Button>("P");
    EXPECT_EQ(sctest::Paint(picture, "button_picture").getPixelAt(20, 10).getARGB(), 0xFF204020u);
    EXPECT_EQ(HoveredCentre(picture, "button_picture_hover"), 0xFFFF0000u);
}

// A button built in code with only its on and off pictures keeps showing
// them while hovered: with no hover picture the plain one stands in.
TEST_F(WidgetTest, AHoveredButtonWithoutHoverPicturesShowsItsPlainOnes)
{
    ASSERT_TRUE(Build("")) << Error();
    WritePng(mFolder / "plain_on.png", 40, 20, juce::Colour(0xFF2060C0u));
    WritePng(mFolder / "plain_off.png", 40, 20, juce::Colour(0xFF204020u));
    Button button("Code", true);
    button.setSize(40, 20);
    ASSERT_TRUE(button.LoadNamedImage("img-on", (mFolder / "plain_on.png").string(), false));
    ASSERT_TRUE(button.LoadNamedImage("img-off", (mFolder / "plain_off.png").string(), false));
    ASSERT_FALSE(button.HasNamedImage("img-hover-off"));
    button.SetForcedHover(true);
    for (const auto& [on, colour] : {std::pair{false, 0xFF204020u}, std::pair{true, 0xFF2060C0u}})
    {
        button.SetToggleState(on);
        EXPECT_EQ(button.GetStateImageName(on), on ? "img-on" : "img-off");
        const juce::Image shown = sctest::Paint(button, on ? "button_code_hover_on" : "button_code_hover_off");
        EXPECT_EQ(shown.getPixelAt(20, 10).getARGB(), colour) << (on ? "on" : "off");
    }
}

// The attribute tables act on the built button: rows read and write its
// options by name, and the composed kinds add their own rows and a constant
// "type".
TEST_F(WidgetTest, ButtonAttributeTables)
{
    ASSERT_TRUE(Build(R"(<button title="B" x="0" y="0" w="100" h="20" bg-color="FF202020"/>
                         <buttoncontrolled title="K" x="0" y="150" w="40" h="20" param="Cont"/>
                         <ibutton title="I" x="0" y="30" w="40" h="20"/>
                         <ibutton title="S" x="0" y="60" w="60" h="20" type="toggle-switch" switch-w="16" switch-h="16"/>
                         <ibutton title="C" x="0" y="90" w="60" h="20" type="icon" text="A" icon-text="B"/>
                         <ibutton title="N" x="0" y="120" w="60" h="20" type="increment" param="Five"/>)"))
        << Error();
    const auto row = [](const AttributesHolder& inHolder, const char* inName) -> const AttributeAccessor& {
        const AttributeAccessor* accessor = inHolder.GetAttributes().Find(inName);
        if (accessor == nullptr)
            throw std::runtime_error(std::string("no row ") + inName + " in " + inHolder.GetAttributes().GetName());
        return *accessor;
    };
    const auto write = [&](AttributesHolder& ioHolder, const char* inName, const AttributeValue& inValue) {
        row(ioHolder, inName).mSetter(ioHolder, inValue);
    };
    const auto read = [&](const AttributesHolder& inHolder, const char* inName) {
        return row(inHolder, inName).mGetter(inHolder);
    };

    auto& button = Get<Button>("B");
    EXPECT_EQ(button.GetAttributes().GetName(), "button");
    EXPECT_NE(button.GetAttributes().Find("bg-color"), nullptr) << "the component's rows come first";
    write(button, "monostable", AttributeValue(true));
    EXPECT_FALSE(button.IsToggle());
    write(button, "icon-fontsize", AttributeValue(20.0));
    EXPECT_FLOAT_EQ(button.GetIcon().mRelativeFontSize, 0.2f) << "kept as a fraction of the width";
    EXPECT_DOUBLE_EQ(static_cast<double>(read(button, "icon-fontsize")), 20.0);
    write(button, "text-active", AttributeValue(std::string("On")));
    EXPECT_EQ(static_cast<const std::string&>(read(button, "text-active")), "On");
    // The active background is shown at once while on.
    write(button, "monostable", AttributeValue(false));
    button.SetToggleState(true);
    write(button, "bg-active-color", AttributeValue(juce::Colour(0xFFC08020u)));
    EXPECT_EQ(sctest::Paint(button, "button_table_active").getPixelAt(50, 10).getARGB(), 0xFFC08020u);

    auto& controlled = Get<ButtonControlled>("K");
    EXPECT_EQ(controlled.GetAttributes().GetName(), "buttoncontrolled");
    write(controlled, "text-active", AttributeValue(std::string("Armed")));
    EXPECT_EQ(static_cast<const std::string&>(read(controlled, "text-active")), "Armed") << "the button's rows";

    auto& plain = Get<IButton>("I");
    EXPECT_EQ(plain.GetAttributes().GetName(), "ibutton");
    write(plain, "active-bg-color", AttributeValue(juce::Colour(0xFF10A010u)));
    EXPECT_EQ(plain.GetActiveDrawable().GetBackground().GetColour().getARGB(), 0xFF10A010u);
    write(plain, "monostable", AttributeValue(true));
    EXPECT_TRUE(plain.mMonostable);
    EXPECT_EQ(plain.GetAttributes().Find("type"), nullptr) << "only composed kinds have a type";

    struct Kind
    {
        const char* mTitle;
        const char* mType;
        const char* mRow;
        const char* mText;
        int mSide;
    };
    for (const Kind& k :
         {Kind{"S", "toggle-switch", "switch-active-pos", "t", 1}, Kind{"C", "icon", "icon-auto-position", "r", 8},
          // A number by name reads as the XML reads it: none of the sides.
          Kind{"C", "icon", "icon-auto-position", "8", 0}})
    {
        auto& composed = Get<IButton>(k.mTitle);
        EXPECT_EQ(static_cast<const std::string&>(read(composed, "type")), k.mType);
        write(composed, "type", AttributeValue(std::string("other")));
        EXPECT_EQ(static_cast<const std::string&>(read(composed, "type")), k.mType) << "a constant";
        EXPECT_NE(composed.GetAttributes().Find("active-bg-color"), nullptr) << "the ibutton rows";
        const AttributeAccessor& side = row(composed, k.mRow);
        write(composed, k.mRow, side.mParser(k.mText, k.mTitle));
        EXPECT_EQ(static_cast<int>(read(composed, k.mRow)), k.mSide) << k.mRow;
    }
    write(Get<IButton>("S"), "switch-disable-bg-color", AttributeValue(juce::Colour(0xFF0000FFu)));
    EXPECT_EQ(static_cast<juce::Colour>(read(Get<IButton>("S"), "switch-disable-bg-color")).getARGB(), 0xFF0000FFu);
    write(Get<IButton>("C"), "icon-active-text-color", AttributeValue(juce::Colour(0xFFFF0000u)));
    EXPECT_EQ(static_cast<juce::Colour>(read(Get<IButton>("C"), "icon-active-text-color")).getARGB(), 0xFFFF0000u);

    // The increment button's step, written by name, is the one it takes.
    auto& increment = Get<IButton>("N");
    write(increment, "increment", AttributeValue(2));
    write(increment, "wrap", AttributeValue(false));
    Click(increment);
    Click(increment);
    Click(increment);
    EXPECT_FLOAT_EQ(Value("Five"), 1.0f) << "0 -> 0.5 -> 1.0, then held at the end";
}

} // namespace
