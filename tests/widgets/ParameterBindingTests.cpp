// What every parameter-bound control gets from its node once it is built, in
// a GUI file with a message manager (so a parameter tooltip manager) and a
// MIDI assignment manager: the parameter tooltip and its options, the macro
// controller of "macro-param-id", its registration for MIDI learn, and, while
// learning, a press that changes nothing and the learn overlay over the
// buttons and combo boxes.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "widgets/Combobox.h"
#include "widgets/Joystick.h"
#include "widgets/Slider.h"
#include "widgets/buttons/IButton.h"
#include "widgets/toplevel/TooltipManager.h"

#include <map>
#include <set>

namespace
{
using namespace widgettest;

// Keeps the pairs of component and parameter that are registered at the moment. The parameter is
// part of the key because one widget can register several, as the joystick does with its two axes;
// a pair added twice still counts once.
class RegisteringMidiManager : public IMidiAssignmentManager
{
public:
    bool CheckAssignmentTableSize(int, int) const override { return true; }
    void AddAssignable(SmartComponent* inComponent, int inParamId) override { mLive.insert({inComponent, inParamId}); }
    void RemoveAssignable(SmartComponent* inComponent, int inParamId) override
    {
        mLive.erase({inComponent, inParamId});
    }
    std::set<std::pair<SmartComponent*, int>> mLive;
};

class ParameterBindingTest : public WidgetBuildTest
{
protected:
    // The last number is the value a parameter starts with. Cont and Second start apart, at 0.25
    // and 0.75, so a test notices when two axes are swapped. Sync and Wave have value names and
    // serve the buttons and boxes, with two and three steps.
    ParameterBindingTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.5f, 0.25f});
        mModel.Add({"Second", "Second", {}, 0.5f, 0.75f});
        mModel.Add({"Sync", "Sync", {"Off", "On"}, 0.0f, 0.0f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
        mModel.Add({"Macro", "Macro", {}, 0.0f, 0.0f});
    }
    // The builder was handed the address of mMidi, a member of this class, while the builder and
    // the root live in the base and would outlast it. Resetting them here lets the widgets go
    // while the manager is still there.
    ~ParameterBindingTest() override
    {
        mBuilder.reset();
        mRoot.reset();
    }
    // The manager has to be set before the build starts, since the controls register for MIDI
    // learn while they are being built.
    std::unique_ptr<ModelUIBuilder> MakeBuilder() override
    {
        auto builder = WidgetBuildTest::MakeBuilder();
        builder->SetMidiAssignmentManager(&mMidi);
        return builder;
    }
    // Starts from a fresh root and builder, so a test may call it again, even after a failed
    // build. The old builder goes before its root is replaced, and the new one is made once the
    // new root stands. The result is false when the build fails, and the widgets may be looked up
    // only after checking it.
    bool BuildWithManagers(const std::string& inComponents)
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before BuildUI reads it.
        std::ofstream(path)
            << "<rootnode><sharedcomponents><messagemanager/></sharedcomponents><components x=\"0\" y=\"0\">"
            << inComponents << "</components></rootnode>";
        mBuilder = MakeBuilder();
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // An opaque one-colour picture of 20 x 20 pixels.
    void MakeImage(const std::string& inName, juce::Colour inColour)
    {
        // The image need not be cleared when it is created (the false), because the next line
        // fills all of its pixels.
        juce::Image image(juce::Image::ARGB, 20, 20, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), inColour);
        juce::FileOutputStream stream(juce::File((mFolder / inName).string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // A snapshot of the parameters the controls edit. Comparing two whole maps also catches a
    // press that changes a parameter other than the control's own.
    std::map<std::string, float> Values()
    {
        std::map<std::string, float> values;
        for (const char* name : {"Cont", "Second", "Sync", "Wave"})
            values[name] = Value(name);
        return values;
    }
    RegisteringMidiManager mMidi;
};

// The options every control below carries.
constexpr const char* kBinding = R"( param-tooltip-name="Tip" param-tooltip-color="#80FF0000" macro-param-id="Macro")";

// One row of the big test below: the title finds the widget after the build, and the main
// parameter is the one whose registration is checked. For a control with a parameter list that is
// the first of the list.
struct BoundControl
{
    const char* mTitle;
    const char* mMainParam;
    std::string mXml;
    // The centre's colour before learning when the overlay is probed there
    // (0: the overlay is not probed for this control).
    juce::uint32 mPlain;
};

TEST_F(ParameterBindingTest, EveryBoundControlTakesTooltipMacroAndLearnFromItsNode)
{
    // The picture must exist before the build, since several of the controls name it in their XML.
    MakeImage("grey.png", juce::Colour(0xFF808080u));
    // A std::string copy, because two character literals cannot be joined with a plus sign.
    const std::string b = kBinding;
    const std::vector<BoundControl> controls = {
        {"Knob", "Cont",
         R"(<knob title="Knob" x="0" y="0" w="20" h="20" param="Cont" image="grey.png" image-nb="1")" + b + "/>", 0},
        {"Fader", "Cont",
         R"(<fader title="Fader" x="30" y="0" w="60" h="20" param="Cont" style="kHorizontalBar" fg-color="FF2060C0"
                   bg-color="FF101010")" +
             b + "/>",
         0},
        {"Double", "Cont",
         R"(<double_knob title="Double" x="100" y="0" w="20" h="20" image="grey.png" image-nb="1")" + b +
             R"(><multiple_params param="Cont"/><multiple_params param="Second"/></double_knob>)",
         0},
        {"Hover", "Cont",
         R"(<hoverable_knob title="Hover" x="130" y="0" w="20" h="20" param="Cont" image="grey.png" image-nb="1"
                            hover-image="grey.png")" +
             b + "/>",
         0},
        {"Button", "Sync",
         R"(<buttoncontrolled title="Button" x="0" y="30" w="40" h="20" param="Sync" bg-color="#FF3A4654"
                              bg-active-color="#FF33CC66")" +
             b + "/>",
         0xFF3A4654u},
        {"Icon", "Sync",
         R"(<icon-buttoncontrolled title="Icon" x="50" y="30" w="40" h="20" param="Sync" bg-color="#FF3A4654"
                                   icon-font="DejaVu Sans")" +
             b + "/>",
         0xFF3A4654u},
        {"Circular", "Wave",
         R"(<circularbutton title="Circular" x="100" y="30" w="40" h="20" param="Wave" bg-color="#FF3A4654")" + b +
             "/>",
         0xFF3A4654u},
        {"Box", "Wave",
         R"(<combobox title="Box" x="0" y="60" w="80" h="20" param="Wave" bg-color="#FF0A141E")" + b + "/>",
         0xFF0A141Eu},
        {"Custom", "Wave",
         R"(<combobox-custom title="Custom" x="100" y="60" w="80" h="20" param="Wave" custom-comp="Picker" rf-alignment="BORI"
                            bg-color="#FF0A141E")" +
             b + "/>",
         0xFF0A141Eu},
        {"IButton", "Sync",
         R"(<ibutton title="IButton" x="0" y="90" w="40" h="20" param="Sync" bg-color="#FF3A4654")" + b + "/>", 0},
        {"Joystick", "Cont",
         R"(<joystick title="Joystick" x="50" y="90" w="40" h="40")" + b +
             R"(><multiple_params param="Cont"/><multiple_params param="Second"/></joystick>)",
         0},
    };
    // The custom combo box names Picker as its component, so a toplevel of that title goes into
    // the same GUI, hidden and ahead of the controls.
    std::string gui = R"(<toplevel title="Picker" x="0" y="0" w="120" h="110" hide="1">
                           <button title="Picker_Close" x="60" y="80" w="40" h="20"/></toplevel>)";
    for (const BoundControl& control : controls)
        gui += control.mXml;
    ASSERT_TRUE(BuildWithManagers(gui)) << Error();
    const ParamTooltipManager* tooltips = mBuilder->GetShared().mParamTooltipManager;
    ASSERT_NE(tooltips, nullptr);

    for (const BoundControl& control : controls)
    {
        SCOPED_TRACE(control.mTitle);
        auto& widget = Get<SmartComponent>(control.mTitle);
        // A cast sideways, from the component side of the widget to its parameter side. It gives
        // null for a widget without that side, hence the fatal check before the pointer is used.
        auto* view = dynamic_cast<IViewControlled*>(&widget);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(tooltips->FindView(&widget), view) << "the parameter tooltip";
        EXPECT_EQ(view->mTooltipName, "Tip");
        EXPECT_EQ(view->mTooltipColour, 0x80FF0000u);
        ASSERT_NE(view->GetMacroController(), nullptr) << "macro-param-id";
        EXPECT_EQ(view->GetMacroController()->GetTitle(), "Macro");
        EXPECT_EQ(mMidi.mLive.count({&widget, mModel.FindId(control.mMainParam)}), 1u)
            << "joined MIDI learn when built";

        // Learning: the press and its release change nothing, and the
        // buttons and boxes show the tint of a parameter without controller.
        const auto before = Values();
        // The values were read just before this line, so they are those from before the press.
        // Learning is switched per control, and the others stay as they are while this one is
        // tested.
        view->GetMidiAssignable()->SetLearning(true);
        const float x = static_cast<float>(widget.getWidth()) / 2.0f;
        const float y = static_cast<float>(widget.getHeight()) / 2.0f;
        widget.mouseDown(MouseAt(widget, x, y, juce::ModifierKeys::leftButtonModifier));
        widget.mouseUp(MouseAt(widget, x, y, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ(Values(), before) << "a learn press edits nothing";
        // A zero colour marks the controls whose overlay is not probed, among them those with a
        // picture, the fader and the joystick. The joystick's tint has a test of its own.
        if (control.mPlain != 0)
        {
            const juce::Colour tinted =
                juce::Colour(control.mPlain).overlaidWith(juce::Colour(MidiAssignable::kUnassignedColour));
            const juce::Colour shown = sctest::Paint(widget, std::string("binding_learn_") + control.mTitle)
                                           .getPixelAt(widget.getWidth() / 2, widget.getHeight() / 2);
            // Blending while painting may round differently from overlaidWith, so each channel may
            // be off by 3 of 255.
            EXPECT_NEAR(shown.getRed(), tinted.getRed(), 3) << shown.toDisplayString(true);
            EXPECT_NEAR(shown.getGreen(), tinted.getGreen(), 3) << shown.toDisplayString(true);
            EXPECT_NEAR(shown.getBlue(), tinted.getBlue(), 3) << shown.toDisplayString(true);
            // An assigned parameter takes the violet tint.
            view->GetMidiAssignable()->SetAssignment(20, 0);
            // The widget is painted again because the tint belongs to the state at painting time:
            // the picture taken above still shows the unassigned one.
            const juce::Colour assigned = sctest::Paint(widget, std::string("binding_assigned_") + control.mTitle)
                                              .getPixelAt(widget.getWidth() / 2, widget.getHeight() / 2);
            const juce::Colour violet =
                juce::Colour(control.mPlain).overlaidWith(juce::Colour(MidiAssignable::kAssignedColour));
            EXPECT_NEAR(assigned.getRed(), violet.getRed(), 3) << assigned.toDisplayString(true);
            EXPECT_NEAR(assigned.getBlue(), violet.getBlue(), 3) << assigned.toDisplayString(true);
        }
        view->GetMidiAssignable()->SetLearning(false);
        // Here the match is exact, as nothing is blended over the background any more. The
        // assignment made above has not been taken back, so this also shows that an assigned
        // parameter gets no tint outside learning.
        if (control.mPlain != 0)
            EXPECT_EQ(sctest::Paint(widget, std::string("binding_plain_") + control.mTitle)
                          .getPixelAt(widget.getWidth() / 2, widget.getHeight() / 2)
                          .getARGB(),
                      control.mPlain)
                << "no tint once learning is over";
    }

    // The buttons edit again once learning is over.
    auto& button = Get<ButtonControlled>("Button");
    // The centre of the 40 by 20 button. Sync still stands at 0, because the learn presses left it
    // alone, so one click must bring it to 1.
    button.mouseDown(MouseAt(button, 20, 10, juce::ModifierKeys::leftButtonModifier));
    button.mouseUp(MouseAt(button, 20, 10, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ(Value("Sync"), 1.0f);
}

// Without param-tooltip the controls stay out of the tooltip manager; a
// parameter list on a parameter button replaces its single binding.
TEST_F(ParameterBindingTest, TooltipSwitchAndParameterListOfAButton)
{
    // All three controls are built with the tooltip manager present. A null from FindView below
    // therefore comes from the switch on the control and not from a missing manager.
    ASSERT_TRUE(BuildWithManagers(
        R"(<buttoncontrolled title="Off" x="0" y="0" w="40" h="20" param="Sync" param-tooltip="0"/>
           <combobox title="OffBox" x="0" y="30" w="40" h="20" param="Wave" param-tooltip="0"/>
           <buttoncontrolled title="Listed" x="0" y="60" w="40" h="20">
             <multiple_params param="Sync"/><multiple_params param="Cont"/></buttoncontrolled>)"))
        << Error();
    const ParamTooltipManager* tooltips = mBuilder->GetShared().mParamTooltipManager;
    EXPECT_EQ(tooltips->FindView(&Get<SmartComponent>("Off")), nullptr);
    EXPECT_EQ(tooltips->FindView(&Get<SmartComponent>("OffBox")), nullptr);
    const auto& entries = Get<ButtonControlled>("Listed").GetEntries();
    // Fatal on a wrong size, because the next lines index into the list. The entries keep the
    // order of the XML elements.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mParamId, mModel.FindId("Sync"));
    EXPECT_EQ(entries[1].mParamId, mModel.FindId("Cont"));
}

// The joystick's tooltip line names both values, as the tooltip managers ask it.
TEST_F(ParameterBindingTest, JoystickTooltipShowsBothValues)
{
    ASSERT_TRUE(BuildWithManagers(R"(<joystick title="J" x="0" y="0" w="40" h="40">
                                       <multiple_params param="Cont"/><multiple_params param="Second"/></joystick>)"))
        << Error();
    std::vector<ParamTooltipInfo> info;
    // The call goes through the interface, the way a tooltip manager holds the control. Two
    // parameters give a single line: its name is that of the first, and its text joins both values
    // with three decimals, 0.25 becoming "X:0.250".
    static_cast<IViewControlled&>(Get<Joystick>("J")).GetParamsInfo(info);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].mName, "Cont");
    EXPECT_EQ(info[0].mValueText, "X:0.250, Y:0.750");
}

// A one-picture joystick strip: a grey 10 x 10 stick in the middle of a
// transparent 20 x 20 picture, so a tint that keeps to the stick leaves the
// corners clear.
std::string MakeStick(const fs::path& inFolder)
{
    // This image is cleared on creation (the true), so the pixels outside the middle square stay
    // fully transparent. The square covers 5 to 14 both ways.
    juce::Image image(juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    image.clear({5, 5, 10, 10}, juce::Colour(0xFF808080u));
    for (const char* name : {"stick_1.png", "stick_11.png"})
    {
        // The stream closes at the end of each round, which completes the file before a build
        // loads it.
        juce::FileOutputStream stream(juce::File((inFolder / name).string()));
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    return "stick_1.png";
}

// In MIDI learn a press on the joystick makes X the learn target, or Y with
// Shift, and no drag or double click moves either; the stick shows the learn
// tint in its own shape. Once learning is over the drag edits both again, and
// a hover colour tints the stick while hovered.
TEST_F(ParameterBindingTest, JoystickLearnsEitherAxisAndMovesNeither)
{
    const std::string stick = MakeStick(mFolder);
    ASSERT_TRUE(BuildWithManagers(R"(<joystick title="J" x="0" y="0" w="40" h="40" image=")" + stick +
                                  R"(" hover-color="#8000FF00"><multiple_params param="Cont"/><multiple_params
                                  param="Second"/></joystick>)"))
        << Error();
    auto& joystick = Get<Joystick>("J");
    const int x = mModel.FindId("Cont");
    const int y = mModel.FindId("Second");
    // One component stands in the manager twice, once for each axis, so either can be learned.
    EXPECT_EQ(mMidi.mLive.count({&joystick, x}), 1u);
    EXPECT_EQ(mMidi.mLive.count({&joystick, y}), 1u);
    const juce::Colour grey(0xFF808080u);
    EXPECT_EQ(sctest::Paint(joystick, "joystick_plain").getPixelAt(20, 20), grey);

    joystick.GetMidiAssignable()->SetLearning(true);
    const auto before = Values();
    for (const auto& [mods, target] : std::vector<std::pair<int, int>>{
             {juce::ModifierKeys::leftButtonModifier, x},
             {juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, y}})
    {
        SCOPED_TRACE(target);
        // The selection is put back to -1 before each press. Otherwise a target left from an
        // earlier round could pass for the result of this one.
        mModel.SelectForLearn(-1, false);
        joystick.mouseDown(MouseEventAt(joystick, 20, 20, mods, 20, 20));
        EXPECT_EQ(mModel.GetLearnSelection(), target) << "the press picks the learn target";
        // The last two numbers are where the press began. From 20, 20 to 80, -40 is 60 pixels
        // right and 60 up, a drag that would clearly move both axes outside learning.
        joystick.mouseDrag(MouseEventAt(joystick, 80, -40, mods, 20, 20));
        joystick.mouseUp(MouseEventAt(joystick, 80, -40, mods, 20, 20));
        // A double click normally brings both axes to 0.5. They stand at 0.25 and 0.75, so a reset
        // getting through would show in the next line.
        joystick.mouseDoubleClick(MouseEventAt(joystick, 20, 20, mods, 20, 20));
        EXPECT_EQ(Values(), before) << "learning edits neither axis";
    }
    const juce::Image learning = sctest::Paint(joystick, "joystick_learn");
    const juce::Colour red = grey.overlaidWith(juce::Colour(MidiAssignable::kUnassignedColour));
    EXPECT_NEAR(learning.getPixelAt(20, 20).getRed(), red.getRed(), 3);
    EXPECT_NEAR(learning.getPixelAt(20, 20).getGreen(), red.getGreen(), 3);
    // At x 3 the picture is transparent. A tint laid over the whole widget instead of the stick's
    // shape would give this pixel some alpha.
    EXPECT_EQ(learning.getPixelAt(3, 20).getAlpha(), 0) << "the tint keeps to the stick";

    joystick.GetMidiAssignable()->SetLearning(false);
    joystick.mouseDown(MouseEventAt(joystick, 20, 20, juce::ModifierKeys::leftButtonModifier, 20, 20));
    // A full range takes 250 pixels, so 25 pixels add 0.1 and Cont goes from 0.25 to 0.35. The y
    // position stays at 20, so this drag is purely sideways.
    joystick.mouseDrag(MouseEventAt(joystick, 45, 20, juce::ModifierKeys::leftButtonModifier, 20, 20));
    joystick.mouseUp(MouseEventAt(joystick, 45, 20, juce::ModifierKeys::leftButtonModifier, 20, 20));
    EXPECT_NEAR(Value("Cont"), 0.35f, 1e-5f) << "25 px of 250 to the right";
    EXPECT_EQ(sctest::Paint(joystick, "joystick_after").getPixelAt(20, 20), grey) << "no tint once learning is over";

    // The hover tint follows the pointer itself: it is moved over the stick
    // (the toolkit asks the display where it is), then the window is told.
    OnScreen screen(*mRoot);
    ASSERT_NE(screen.Peer(), nullptr);
    const juce::Point<float> over = screen.At(joystick, 20.0f, 20.0f);
    // The point is in the root's coordinates, while the pointer is placed in those of the screen,
    // so it is converted here. Send below takes the root's coordinates again.
    screen.Pointer().setScreenPosition(mRoot->localPointToGlobal(over));
    screen.Send(over, {});
    // Without children (the false) the pointer must be over the joystick itself. Failing here
    // keeps a pointer that never arrived apart from a tint that was not painted.
    ASSERT_TRUE(joystick.isMouseOver(false));
    const juce::Image hovered = sctest::Paint(joystick, "joystick_hover");
    // The hover colour is about half opaque, so over the grey of 128 the green rises to about 192
    // and the red falls to about 64.
    const juce::Colour green = grey.overlaidWith(juce::Colour(0x8000FF00u));
    EXPECT_NEAR(hovered.getPixelAt(20, 20).getGreen(), green.getGreen(), 3);
    EXPECT_NEAR(hovered.getPixelAt(20, 20).getRed(), green.getRed(), 3);
    EXPECT_EQ(hovered.getPixelAt(3, 20).getAlpha(), 0) << "the hover tint keeps to the stick";
}

// A double click resets both axes to the middle, unless either parameter
// refuses resets: then both keep their values.
TEST_F(ParameterBindingTest, JoystickDoubleClickResetsBothOrNeither)
{
    ASSERT_TRUE(BuildWithManagers(R"(<joystick title="J" x="0" y="0" w="40" h="40">
                                       <multiple_params param="Cont"/><multiple_params param="Second"/></joystick>)"))
        << Error();
    auto& joystick = Get<Joystick>("J");
    for (const bool refuses : {false, true})
    {
        SCOPED_TRACE(refuses);
        // Only Second changes its answer. In the round where it refuses, Cont would still accept a
        // reset and yet has to keep 0.25.
        mModel.Find(mModel.FindId("Second"))->mAcceptsReset = !refuses;
        // Both values are set anew in each round, since the accepted reset of the first round
        // leaves them at 0.5.
        mModel.SetValue(mModel.FindId("Cont"), 0.25f, true);
        mModel.SetValue(mModel.FindId("Second"), 0.75f, true);
        joystick.mouseDoubleClick(MouseAt(joystick, 20, 20, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FLOAT_EQ(Value("Cont"), refuses ? 0.25f : 0.5f);
        EXPECT_FLOAT_EQ(Value("Second"), refuses ? 0.75f : 0.5f);
    }
}

// "automatic-reset-ms" is a decimal number: other text stops the build.
TEST_F(ParameterBindingTest, AutomaticResetNeedsANumber)
{
    EXPECT_FALSE(BuildWithManagers(
        R"(<buttoncontrolled title="B" x="0" y="0" w="40" h="20" param="Sync" automatic-reset-ms="abc"/>)"));
    // A number at the front is enough: the blank before 120 and the letters after it do not stop
    // the build, while "abc" has no number to read.
    ASSERT_TRUE(BuildWithManagers(
        R"(<buttoncontrolled title="B" x="0" y="0" w="40" h="20" param="Sync" automatic-reset-ms=" 120ms"/>)"))
        << Error();
}

} // namespace
