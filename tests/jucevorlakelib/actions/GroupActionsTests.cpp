// Groups of controls built from GUI XML: sweeping a row of buttons or sliders
// from one press, and voices assigned to groups through their combo boxes.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/GroupActions.h"
#include "actions/Layout.h"
#include "widgets/Button.h"
#include "widgets/Combobox.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/Slider.h"
#include "widgets/sliders/ISlider.h"
#include "widgets/sliders/SliderDragLock.h"

#include "DeclarativeUI/SignalConnector.h"

#include <map>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::Button;
using Vorlake::JuceVorlakeLib::ClickAndDragSelector;
using Vorlake::JuceVorlakeLib::Combobox;
using Vorlake::JuceVorlakeLib::GroupVoiceManager;
using Vorlake::JuceVorlakeLib::IGroupSettingsCopier;
using Vorlake::JuceVorlakeLib::ISlider;
using Vorlake::JuceVorlakeLib::Slider;

// A mouse event on a component, at a point of its own, pressed at another.
juce::MouseEvent Mouse(juce::Component& inComponent, juce::Point<float> inAt, juce::Point<float> inDownAt,
                       juce::ModifierKeys inMods = juce::ModifierKeys::leftButtonModifier)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inAt, inMods, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &inComponent, &inComponent, juce::Time(), inDownAt, juce::Time(), 1, true);
}

// Counts the releases each watched component reports.
class ReleaseCounter : public ISmartComponentListener
{
public:
    void OnMouseUp(SmartComponent* inComponent, const juce::MouseEvent&) override
    {
        ++mCounts[inComponent->getName().toStdString()];
    }
    std::map<std::string, int> mCounts;
};

class ClickAndDragTest : public UIBuilderTest
{
protected:
    ClickAndDragTest()
    {
        Vorlake::JuceVorlakeLib::RegisterControlWidgets();
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
    }
    // A row of four 20 x 20 buttons (B3 bound to P5) above three vertical
    // 10 x 40 faders S0..S2 bound to P0..P2, all inside "Row".
    static std::string Row(const std::string& inButtonExtra = R"(istrigonmousedown="1")")
    {
        std::string text = R"(<components x="0" y="0"><smartcomponent title="Row" x="0" y="0" w="200" h="100">)";
        for (int i = 0; i < 4; ++i)
            text += std::string(i == 3 ? "<buttoncontrolled" : "<button") + " title=\"B" + std::to_string(i) +
                    "\" x=\"" + std::to_string(i * 20) + R"(" y="0" w="20" h="20" bg-color="FF808080" )" +
                    inButtonExtra + (i == 3 ? R"( param="P5")" : "") + "/>";
        for (int i = 0; i < 3; ++i)
            text += "<softbar title=\"S" + std::to_string(i) + "\" type=\"fader\" x=\"" + std::to_string(i * 20) +
                    R"(" y="30" w="10" h="40" fader-size="4" param="P)" + std::to_string(i) + "\"/>";
        return text + "</smartcomponent></components>";
    }
    static std::string Selector(const std::vector<std::string>& inMembers)
    {
        std::string text = R"(<actions><click_and_drag_selector title="D" parent-name="Row">)";
        for (const std::string& member : inMembers)
            text += "<children component=\"" + member + "\"/>";
        return text + "</click_and_drag_selector></actions>";
    }
    ClickAndDragSelector& Selector()
    {
        return dynamic_cast<ClickAndDragSelector&>(*mBuilder->FindComponentListener("D"));
    }
    float Value(const std::string& inParam) { return mModel.Find(mModel.FindId(inParam))->mValue; }
    bool On(const std::string& inTitle) { return Get<Button>(inTitle).GetToggleState(); }
};

TEST_F(ClickAndDragTest, SweptButtonsTakeThePressedButtonsState)
{
    ASSERT_TRUE(Build(Row() + Selector({"B0", "B1", "B2", "B3"}))) << Error();
    Get<Button>("B1").SetToggleState(true);
    Button& first = Get<Button>("B0");
    // The press switches B0 on (it triggers on mouse-down): on is painted.
    first.mouseDown(Mouse(first, {5, 5}, {5, 5}));
    EXPECT_TRUE(On("B0"));
    EXPECT_EQ(Selector().GetDragValue(), 1.0f);
    for (const float x : {25.0f, 45.0f, 65.0f})
        first.mouseDrag(Mouse(first, {x, 5}, {5, 5}));
    EXPECT_TRUE(On("B1") && On("B2") && On("B3"));
    // A parameter-bound button writes what it was painted.
    EXPECT_EQ(Value("P5"), 1.0f);
    // Back over B0 (a button reports only the releases over it).
    first.mouseDrag(Mouse(first, {5, 5}, {5, 5}));
    first.mouseUp(Mouse(first, {5, 5}, {5, 5}));
    EXPECT_EQ(Selector().GetDragValue(), -1.0f);

    // Pressing B2 switches it off: off is painted, backwards too.
    Button& third = Get<Button>("B2");
    third.mouseDown(Mouse(third, {5, 5}, {5, 5}));
    EXPECT_EQ(Selector().GetDragValue(), 0.0f);
    for (const float x : {-15.0f, -35.0f, 25.0f})
        third.mouseDrag(Mouse(third, {x, 5}, {5, 5}));
    EXPECT_FALSE(On("B0") || On("B1") || On("B2") || On("B3"));
    EXPECT_EQ(Value("P5"), 0.0f);
}

TEST_F(ClickAndDragTest, SweptSlidersJumpToTheMouseAndReleaseOnce)
{
    ASSERT_TRUE(Build(Row() + Selector({"S0", "S1", "S2"}))) << Error();
    auto& pressed = Get<ISlider>("S0");
    EXPECT_FALSE(pressed.mUnboundedDrag);
    ReleaseCounter releases;
    for (const char* title : {"S1", "S2"})
        Get(title).AddListener(&releases);

    // A fader jumps to the press: 1 - 30 / 40.
    pressed.mouseDown(Mouse(pressed, {5, 30}, {5, 30}));
    EXPECT_FLOAT_EQ(Selector().GetDragValue(), 0.25f);
    // Over S1 (x 20..30 of the row), a quarter from its top.
    pressed.mouseDrag(Mouse(pressed, {25, 10}, {5, 30}));
    EXPECT_TRUE(Selector().IsSwitched());
    EXPECT_TRUE(Vorlake::JuceVorlakeLib::IsDragLocked(pressed));
    EXPECT_FLOAT_EQ(Value("P1"), 0.75f);
    // Neither the left slider nor the one the sweep drives counts as edited by
    // the user until the release.
    EXPECT_FALSE(pressed.GetEditFlag());
    EXPECT_FALSE(Get<ISlider>("S1").GetEditFlag());
    const float first = Value("P0");
    // Shift keeps the sweep on S1 while the mouse is over S2.
    pressed.mouseDrag(
        Mouse(pressed, {45, 20}, {5, 30}, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_FLOAT_EQ(Value("P1"), 0.5f);
    EXPECT_EQ(Value("P2"), 0.0f);
    pressed.mouseDrag(Mouse(pressed, {45, 10}, {5, 30}));
    pressed.mouseDrag(Mouse(pressed, {25, 20}, {5, 30}));
    EXPECT_FLOAT_EQ(Value("P2"), 0.75f);
    EXPECT_FLOAT_EQ(Value("P1"), 0.5f);
    // The pressed slider, locked, no longer follows the mouse.
    EXPECT_EQ(Value("P0"), first);

    pressed.mouseUp(Mouse(pressed, {25, 20}, {5, 30}));
    EXPECT_EQ(releases.mCounts, (std::map<std::string, int>{{"S1", 1}, {"S2", 1}}));
    for (const char* title : {"S0", "S1", "S2"})
        EXPECT_TRUE(Get<ISlider>(title).GetEditFlag()) << title;
    EXPECT_FALSE(Selector().IsSwitched());
    EXPECT_EQ(Selector().GetDragValue(), -1.0f);
    // The next press frees the pressed slider again.
    pressed.mouseDown(Mouse(pressed, {5, 30}, {5, 30}));
    EXPECT_FALSE(Vorlake::JuceVorlakeLib::IsDragLocked(pressed));
}

// Image faders F0..F2 (10 x 40, bound to P0..P2) in a row; the last one,
// F3, keeps the default release trigger.
TEST_F(ClickAndDragTest, ImageFadersSweptAlongTheirAxis)
{
    std::string row = R"(<components x="0" y="0"><smartcomponent title="Row" x="0" y="0" w="200" h="100">)";
    for (int i = 0; i < 4; ++i)
        row += "<fader title=\"F" + std::to_string(i) + "\" style=\"kVerticalFader\" x=\"" + std::to_string(i * 20) +
               R"(" y="30" w="10" h="40" param="P)" + std::to_string(i) + "\"" +
               (i < 3 ? R"( istrigonmousedown="1")" : "") + "/>";
    row += "</smartcomponent></components>";
    EXPECT_FALSE(Build(row + Selector({"F0", "F3"})));
    EXPECT_NE(Error().find("Button F3 should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector"),
              std::string::npos)
        << Error();

    NewRoot();
    ASSERT_TRUE(Build(row + Selector({"F0", "F1", "F2"}))) << Error();
    auto& pressed = Get<Slider>("F0");
    EXPECT_TRUE(pressed.GetClickOnMouseDown());
    EXPECT_FALSE(Get<Slider>("F3").GetClickOnMouseDown());
    ReleaseCounter releases;
    for (const char* title : {"F1", "F2"})
        Get(title).AddListener(&releases);

    pressed.mouseDown(Mouse(pressed, {5, 30}, {5, 30}));
    EXPECT_FLOAT_EQ(Selector().GetDragValue(), Value("P0"));
    // Over F1: it takes the press and jumps to the mouse.
    pressed.mouseDrag(Mouse(pressed, {25, 10}, {5, 30}));
    EXPECT_TRUE(Selector().IsSwitched());
    EXPECT_FLOAT_EQ(Value("P1"), 0.75f);
    EXPECT_FALSE(pressed.GetEditFlag());
    // From here on the pressed fader, locked, no longer follows the mouse.
    const float first = Value("P0");
    // Well above the row: the probe at the press height still finds F2.
    pressed.mouseDrag(Mouse(pressed, {45, -20}, {5, 30}));
    EXPECT_FLOAT_EQ(Value("P2"), 1.0f);
    pressed.mouseDrag(Mouse(pressed, {25, 20}, {5, 30}));
    EXPECT_EQ(Value("P0"), first);

    pressed.mouseUp(Mouse(pressed, {25, 20}, {5, 30}));
    EXPECT_EQ(releases.mCounts, (std::map<std::string, int>{{"F1", 1}, {"F2", 1}}));
    EXPECT_TRUE(pressed.GetEditFlag());
    EXPECT_EQ(Selector().GetDragValue(), -1.0f);
}

TEST_F(ClickAndDragTest, BuildErrorsAndDeletion)
{
    const struct
    {
        std::string mActions;
        std::string mError;
    } cases[] = {
        {R"(<actions><click_and_drag_selector title="D"/></actions>)", "Attribute (parent-name) required not defined"},
        {R"(<actions><click_and_drag_selector title="D" parent-name="Z"/></actions>)",
         "Parentcomponent Z not found for ClickAndDragSelector D"},
        {R"(<actions><click_and_drag_selector title="D" parent-name="Row"><children/></click_and_drag_selector>
           </actions>)",
         "Attribute (component) required not defined"},
        {Selector({"Z"}), "Child component Z not found for ClickAndDragSelector D"},
    };
    for (const auto& c : cases)
    {
        NewRoot();
        EXPECT_FALSE(Build(Row() + c.mActions)) << c.mActions;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    NewRoot();
    EXPECT_FALSE(Build(Row(R"(istrigonmousedown="0")") + Selector({"B0"})));
    EXPECT_NE(Error().find("Button B0 should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector"),
              std::string::npos)
        << Error();
    // A composed slider told to click on release would never report its press.
    std::string faders = Row();
    const std::string fader = R"(<softbar title="S1" type="fader")";
    faders.replace(faders.find(fader), fader.size(), fader + R"( istrigonmousedown="0")");
    NewRoot();
    EXPECT_FALSE(Build(faders + Selector({"S0", "S1"})));
    EXPECT_NE(Error().find("Button S1 should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector"),
              std::string::npos)
        << Error();

    // A deleted member ends the selector: later gestures reach nothing.
    NewRoot();
    ASSERT_TRUE(Build(Row() + Selector({"B0", "B1", "B2"}))) << Error();
    SmartComponent& row = Get("Row");
    mBuilder->GetShared().mComponents.erase("B1");
    row.DeleteSmartChild(row.FindChild("B1", false));
    EXPECT_EQ(Selector().GetMemberCount(), 0u);
    Button& first = Get<Button>("B0");
    first.mouseDown(Mouse(first, {5, 5}, {5, 5}));
    first.mouseDrag(Mouse(first, {45, 5}, {5, 5}));
    EXPECT_FALSE(On("B2"));
}

// -- Voice groups --------------------------------------------------------------------------------

// Records the copies a new group asks for.
class CopyingBuilder : public TestBuilder, public IGroupSettingsCopier
{
public:
    using TestBuilder::TestBuilder;
    void CopyGroupSettings(int inSource, int inTarget) override { mCopies.emplace_back(inSource, inTarget); }
    std::vector<std::pair<int, int>> mCopies;
};

class GroupVoiceTest : public UIBuilderTest
{
protected:
    GroupVoiceTest()
    {
        Vorlake::JuceVorlakeLib::RegisterControlWidgets();
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        for (int i = 0; i < 3; ++i)
            mModel.Add({"VG" + std::to_string(i), "VG", {"1", "2", "3", "4", "5", "6"}, 0.0f, 0.0f});
        mModel.Add({"Edited", "Edited", {"1", "2", "3"}, 0.0f, 0.0f});
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider([this](const juce::PopupMenu& inMenu,
                                                             const juce::PopupMenu::Options&) {
            mMenu.clear();
            for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
            {
                const auto& item = it.getItem();
                mMenu.push_back(item.isSeparator       ? "-"
                                : item.isSectionHeader ? "#" + item.text.toStdString()
                                                       : std::to_string(item.itemID) + " " + item.text.toStdString());
            }
            return mAnswer;
        });
    }
    ~GroupVoiceTest() override { Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr); }

    // The combo boxes show groups 1-based in six items; the voices' groups
    // are set before the build, as a stored preset would have them.
    bool BuildVoices(const std::vector<int>& inGroups, const std::string& inExtraChild = {})
    {
        for (std::size_t i = 0; i < inGroups.size(); ++i)
            mModel.Find(mModel.FindId("VG" + std::to_string(i)))->mValue = static_cast<float>(inGroups[i]) / 5.0f;
        std::string body = "<components x=\"0\" y=\"0\">";
        for (int i = 0; i < 3; ++i)
            body += "<combobox title=\"G" + std::to_string(i) + "\" x=\"0\" y=\"" + std::to_string(i * 20) +
                    R"(" w="50" h="20" param="VG)" + std::to_string(i) + "\"/><button title=\"E" + std::to_string(i) +
                    "\" x=\"60\" y=\"" + std::to_string(i * 20) + R"(" w="20" h="20"/>)";
        body += R"(</components><actions><groupvoicemanager title="V" nb-voices="3" param="Edited">)";
        for (int i = 0; i < 3; ++i)
            body += "<children group_component=\"G" + std::to_string(i) + "\" edit_component=\"E" + std::to_string(i) +
                    "\"/>";
        body += inExtraChild + "</groupvoicemanager></actions>";
        const std::string path = Write("gui.xml", "<rootnode>" + body + "</rootnode>");
        mBuilder = std::make_unique<CopyingBuilder>(mRoot.get(), mModel, 0);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    GroupVoiceManager& Manager() { return dynamic_cast<GroupVoiceManager&>(*mBuilder->FindComponentListener("V")); }
    std::vector<std::pair<int, int>>& Copies() { return dynamic_cast<CopyingBuilder&>(*mBuilder).mCopies; }
    void Click(const std::string& inTitle)
    {
        SmartComponent& component = Get(inTitle);
        Manager().onSmartComponentClicked(&component, Mouse(component, {1, 1}, {1, 1}));
    }
    std::string Lit()
    {
        std::string lit;
        for (const char* title : {"E0", "E1", "E2"})
            lit += Get<Button>(title).GetToggleState() ? "1" : "0";
        return lit;
    }

    std::vector<std::string> mMenu;
    int mAnswer = 0;
};

TEST_F(GroupVoiceTest, MenuAssignsExistingAndNewGroups)
{
    ASSERT_TRUE(BuildVoices({0, 0, 2})) << Error();
    std::vector<int> announced;
    Slots recorder;
    recorder.RegisterSlot<void(int)>("Got", [&](int inGroup) { announced.push_back(inGroup); });
    ASSERT_TRUE(SignalConnector(&Manager(), &recorder).Connect("CurrentEditedGroupChanged", "Got"));
    // Loaded: voice 0's group is edited, its voices lit.
    EXPECT_EQ(Manager().GetEditedGroup(), 0);
    EXPECT_EQ(Lit(), "110");

    mAnswer = 4;
    Click("G1");
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Assign To", "1 G1", "3 G3", "-", "4 Create New group"}));
    // The smallest unused group is made from the edited one.
    EXPECT_EQ(Copies(), (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(Manager().GetVoiceGroupIdx(1), 1);
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("VG1"))->mValue, 0.2f);
    EXPECT_EQ(Manager().GetEditedGroup(), 1);
    EXPECT_EQ(Lit(), "010");
    EXPECT_EQ(announced, (std::vector<int>{1}));

    // Every group in use: no new group is offered. A dismissed menu changes nothing.
    mAnswer = 0;
    Click("G0");
    EXPECT_EQ(mMenu, (std::vector<std::string>{"#Assign To", "1 G1", "2 G2", "3 G3"}));
    EXPECT_EQ(Manager().GetEditedGroup(), 1);
    mAnswer = 3;
    Click("G0");
    EXPECT_EQ(Manager().GetVoiceGroupIdx(0), 2);
    EXPECT_EQ(Lit(), "101");
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(GroupVoiceTest, EditButtonsParameterAndInvalidGroups)
{
    // Voice 2 shows group 5 of a 3-voice manager: it counts as group 0.
    ASSERT_TRUE(BuildVoices({1, 2, 5})) << Error();
    EXPECT_EQ(Manager().GetVoiceGroupIdx(2), 0);
    EXPECT_EQ(Manager().GetVoiceGroupIdx(7), 0);
    EXPECT_EQ(Manager().GetEditedGroup(), 1);
    EXPECT_EQ(Lit(), "100");
    Click("E1");
    EXPECT_EQ(Manager().GetEditedGroup(), 2);
    EXPECT_EQ(Lit(), "010");
    // The edited-group parameter chooses too.
    mModel.SetValue(mModel.FindId("Edited"), 0.0f, true);
    EXPECT_EQ(Manager().GetEditedGroup(), 0);
    EXPECT_EQ(Lit(), "001");
}

TEST_F(GroupVoiceTest, BuildErrors)
{
    const struct
    {
        std::string mChild;
        std::string mError;
    } cases[] = {
        {R"(<children group_component="G0" edit_component="E0"/>)", "Too many children [4] for component V[Max=3]"},
        {R"(<children edit_component="E0"/>)", "Attribute (group_component) required not defined"},
        {R"(<children group_component="Z" edit_component="E0"/>)",
         "Child component Z not found for GroupVoiceManager V"},
        {R"(<children group_component="E0" edit_component="E0"/>)",
         "Child component E0 should be a combobox for GroupVoiceManager V"},
        {R"(<children group_component="G0" edit_component="G1"/>)",
         "Child component G1 should be a button for GroupVoiceManager V"},
    };
    for (const auto& c : cases)
    {
        NewRoot();
        EXPECT_FALSE(BuildVoices({0, 0, 0}, c.mChild)) << c.mChild;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

} // namespace
