// The debug tool window and the widget editor on a small editor built from a
// GUI file in a temporary resources folder: Alt+click selection, the
// inspection panels, the log level panel, the repaint zones, the widget
// editor's load, preview and save, and the template catalogue's pages.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "debug/DebugWindow.h"
#include "debug/WidgetEditor.h"
#include "debug/WidgetEditorPanel.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include "basictools/Log.h"

#include "tests/support/MessageLoopWaits.h"
#include <algorithm>
#include <fstream>
#include <sstream>

namespace
{
using namespace widgettest;
using namespace Vorlake::JuceVorlakeLib::Debug;

// Its two titles match the widgets BuildEditor makes, so a selection there finds its element in
// this file. The knob takes its ring colour from KnobLook, which inherits from KnobBase. That
// gives the editor a chain of two styles, and keeps the text fg-color="#FF0000" unique in the file
// for the save test.
constexpr const char* kInstrumentGui = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <predefined-styles>
    <predefined-style title="KnobBase" bg-color="#203040" center-size="0.45"/>
    <predefined-style title="KnobLook:KnobBase" fg-color="#FF0000" ring-thickness="0.45"/>
  </predefined-styles>
  <components x="0" y="0">
    <softknob title="Cut Knob" x="20" y="20" w="60" h="60" param="Cut" predefined-style="KnobLook"/>
    <smartcomponent title="Plain" x="120" y="20" w="60" h="40" bg-color="#445566"/>
  </components>
</rootnode>
)";

// Owns the temporary resources, the edited UI and the debug window over it. Tests usually call
// BuildEditor and then OpenTool, because the window is constructed from the existing builder.
// References taken from Tool() are valid only while mWindow holds that same window.
class DebugToolTest : public WidgetBuildTest
{
protected:
    // Changes three pieces of process-wide state: the resources folder, the widget editor's module
    // name and the preview builder factory. The destructor has to undo all three, or later tests
    // would run with this fixture's folder and model.
    DebugToolTest()
    {
        mResources = mFolder;
        fs::create_directories(mResources / "gui_xml");
        // The resources folder is redirected below, so the widget editor's own layout file must be
        // present in the temporary one.
        fs::copy_file(fs::path(KYV_RESOURCES_DIR) / "gui_xml" / "gui-widget-editor-generated.xml",
                      mResources / "gui_xml" / "gui-widget-editor-generated.xml");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before anything reads it.
        std::ofstream(mResources / "test_gui.xml") << kInstrumentGui;
        mPreviousResources = Vorlake::Resources::GetInstance()->GetResourcesFolder();
        Vorlake::Resources::GetInstance()->SetResourcesFolder(mResources.string() + "/");
        SetWidgetEditorModuleName("test");
        // Previews bind to the editor's parameters, as the plug-in's do.
        WidgetPreviewer::SetBuilderFactory([this](UIBuilder*, SmartComponent* inRoot) -> std::unique_ptr<UIBuilder> {
            // The lambda captures the fixture and hands out builders on mModel. It must therefore
            // not outlive the fixture, which is why the destructor replaces it with an empty
            // factory.
            return std::make_unique<ModelUIBuilder>(inRoot, mModel);
        });
        // "Cut" is the name the knobs' param attribute refers to, while "Cutoff" is the title
        // expected in the display_name field. The two differ so that a mix-up shows in a test.
        mCut = mModel.Add({"Cut", "Cutoff", {}, 0.0f, 1.0f});
    }
    ~DebugToolTest() override
    {
        // The window goes first: it was constructed from *mBuilder, a base class member that is
        // still alive at this point, and from the resources restored below.
        mWindow.reset();
        Vorlake::Resources::GetInstance()->SetResourcesFolder(mPreviousResources);
        SetWidgetEditorModuleName({});
        WidgetPreviewer::SetBuilderFactory({});
    }
    // Runs the messages already posted to the loop. Tests call it before looking at results that
    // the widgets produce in a later message instead of in the call itself.
    static void Settle() { testsupport::PumpPosted(); }
    // Builds the UI under inspection from inline XML, not from test_gui.xml. The knob carries its
    // colour directly here, whereas the file gives it through a style. ASSERT_TRUE needs a
    // function returning void, and when it fails it leaves this helper only, not the calling test.
    void BuildEditor()
    {
        ASSERT_TRUE(Build(R"(<softknob title="Cut Knob" x="20" y="20" w="60" h="60" param="Cut" fg-color="#FF0000"/>
                             <smartcomponent title="Plain" x="120" y="20" w="60" h="40" bg-color="#445566"/>)"))
            << Error();
        // The movement and repaint tests depend on this size: a 60 wide widget can go no further
        // right than x = 340.
        mRoot->setSize(400, 300);
    }
    // Replaces mWindow and then registers the new controller as the builder's selection listener,
    // which needs the window to exist already. The first callback destroys the window through the
    // fixture's pointer. inWidgetEditor asks for the widget editor window as well.
    void OpenTool(bool inWidgetEditor = false)
    {
        mWindow = std::make_unique<DebugWindow>(
            *mBuilder, [this] { mWindow.reset(); }, inWidgetEditor);
        mBuilder->SetDebugSelectionListener(&mWindow->GetController());
    }
    // Needs a preceding OpenTool, since it dereferences mWindow without a check.
    DebugController& Tool() { return mWindow->GetController(); }
    // The widget editor of a tool opened over the built editor; null, with a
    // failure, when its window was not built.
    WidgetEditorWindow* OpenWidgetEditor()
    {
        BuildEditor();
        OpenTool(true);
        WidgetEditorWindow* window = Tool().GetWidgetEditorWindow();
        EXPECT_NE(window, nullptr);
        // The null test comes first so that IsBuilt and GetBuildError are reached only with a
        // window. A caller still has to assert on the returned pointer, because a failure recorded
        // here does not stop the test.
        if (window == nullptr || !window->IsBuilt())
        {
            ADD_FAILURE() << (window != nullptr ? window->GetBuildError() : "no widget editor");
            return nullptr;
        }
        return window;
    }
    // Calls the tool's click handler directly, bypassing the component's mouseUp and the builder's
    // listener. It therefore works even when no listener is registered, which matters for the
    // detachment check.
    void AltClick(SmartComponent& ioComponent)
    {
        Tool().onSmartComponentClicked(&ioComponent, MouseAt(ioComponent, 5, 5, juce::ModifierKeys::altModifier));
    }
    // Binary mode keeps the bytes as they are on disk, so comparisons before and after a save also
    // cover line endings. A file that cannot be opened gives an empty string.
    std::string ReadResource(const std::string& inName) const
    {
        std::ifstream in(mResources / inName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path mResources;
    std::string mPreviousResources;
    int mCut = -1;
    std::unique_ptr<DebugWindow> mWindow;
};

TEST_F(DebugToolTest, WindowLayoutAndButtons)
{
    BuildEditor();
    OpenTool();
    EXPECT_EQ(mWindow->getName(), "Debug Tool Window");
    DebugController& tool = Tool();
    tool.setSize(500, 680);
    // Places the children for the size just set, before their bounds are read.
    tool.LayoutChildren();
    EXPECT_EQ(tool.GetRebuildButton().getX(), 30);
    EXPECT_EQ(tool.GetRepaintButton().getX(), 180);
    EXPECT_EQ(tool.GetWidgetEditorButton().getX(), 330);
    // The buttons sit 50 above the bottom edge: 680 - 50 = 630. With a width of 140 and gaps of 10
    // they start at 30, 30 + 150 = 180 and 180 + 150 = 330.
    EXPECT_EQ(tool.GetRebuildButton().getBounds(), juce::Rectangle<int>(30, 630, 140, 35));
    // The panels are stacked without gaps: 250 + 180 + 180 = 610, which leaves 20 before the
    // button row at 630.
    EXPECT_EQ(tool.GetMover().getBounds(), juce::Rectangle<int>(0, 0, 500, 250));
    EXPECT_EQ(tool.GetParamEditor().getBounds(), juce::Rectangle<int>(0, 250, 500, 180));
    EXPECT_EQ(tool.GetLogLevelEditor().getBounds(), juce::Rectangle<int>(0, 430, 500, 180));
    // Selecting a widget fills the panels, so the painted image shows them with content.
    AltClick(Get<SmartComponent>("Cut Knob"));
    Settle();
    sctest::Paint(tool, "debug_tool_window");
}

TEST_F(DebugToolTest, AltClickSelectsAndDeselectsLater)
{
    BuildEditor();
    OpenTool();
    SmartComponent& knob = Get<SmartComponent>("Cut Knob");
    SmartComponent& plain = Get<SmartComponent>("Plain");
    // Without Alt nothing is selected.
    Tool().onSmartComponentClicked(&knob, MouseAt(knob, 5, 5));
    EXPECT_EQ(Tool().GetSelection(), nullptr);
    AltClick(knob);
    EXPECT_EQ(Tool().GetSelection(), &knob);
    // The title goes to the mover and the parameter's data to the param editor, so both panels
    // must have received the selection. The value is shown with four decimals.
    EXPECT_EQ(Tool().GetMover().FindAttributeEditor("title")->GetFieldText(), "Cut Knob");
    EXPECT_EQ(Tool().GetParamEditor().FindAttributeEditor("param")->GetFieldText(), "Cut");
    EXPECT_EQ(Tool().GetParamEditor().FindAttributeEditor("val")->GetFieldText(), "1.0000");
    EXPECT_EQ(Tool().GetParamEditor().FindAttributeEditor("display_name")->GetFieldText(), "Cutoff");
    sctest::Paint(*mRoot, "debug_selection_frame");
    // Another component moves the selection at once.
    AltClick(plain);
    EXPECT_EQ(Tool().GetSelection(), &plain);
    // Plain has no param attribute, so the knob's parameter name must disappear, not stay behind
    // from the previous selection.
    EXPECT_EQ(Tool().GetParamEditor().FindAttributeEditor("param")->GetFieldText(), "");
    // Alt+click on the selection clears it 20 ms later.
    AltClick(plain);
    // The selection is still there straight after the click, which proves that the clearing is
    // deferred. PumpUntil then runs the message loop until it has happened.
    EXPECT_EQ(Tool().GetSelection(), &plain);
    EXPECT_TRUE(testsupport::PumpUntil([this] { return Tool().GetSelection() == nullptr; }));
    // Clearing the selection empties the fields too.
    EXPECT_TRUE(Tool().GetMover().FindAttributeEditor("x")->GetFieldText().empty());

    // Detached from the editor, Alt+clicks select nothing.
    mBuilder->SetDebugSelectionListener(nullptr);
    // This goes through the component's own mouseUp, the path that leads to the builder's
    // listener. AltClick would call the tool directly and select the knob regardless of the
    // detachment.
    knob.mouseUp(MouseAt(knob, 5, 5, juce::ModifierKeys::altModifier));
    EXPECT_EQ(Tool().GetSelection(), nullptr);
}

TEST_F(DebugToolTest, AShiftDragOfASelectedButtonMovesItWithoutTogglingIt)
{
    // Builds its own UI because it needs a toggling button, with a second component to move the
    // selection to.
    ASSERT_TRUE(Build(R"(<button title="Switch" x="20" y="20" w="40" h="20"/>
                         <smartcomponent title="Plain" x="120" y="20" w="60" h="40"/>)"))
        << Error();
    mRoot->setSize(400, 300);
    OpenTool();
    Button& button = Get<Button>("Switch");
    // While pressing and dragging, the left button is part of the modifiers. On release it is no
    // longer held, so the mouseUp events below carry Shift alone.
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const auto shiftClick = [&button, &shift]() {
        button.mouseDown(MouseAt(button, 5, 5, shift));
        button.mouseUp(MouseAt(button, 5, 5, juce::ModifierKeys::shiftModifier));
    };
    // Not selected, the button takes its Shift+clicks.
    shiftClick();
    // The toggle state is now on, which gives the drag below a known state to preserve. An
    // assertion is used because the later checks mean nothing without it.
    ASSERT_TRUE(button.GetToggleState());

    AltClick(button);
    ASSERT_EQ(Tool().GetSelection(), &button);
    // The selection reserves Shift+clicks on the button, so the button does not act on them while
    // the mover uses them for dragging.
    EXPECT_TRUE(button.IsShiftClickReserved());
    // Selected, a Shift+drag moves it through the mover and leaves it as it was.
    SmartComponentMover& mover = Tool().GetMover();
    // The press is delivered by hand to both receivers, the button and the mover, as the test does
    // not rely on event dispatch between them.
    button.mouseDown(MouseAt(button, 5, 5, shift));
    mover.OnMouseDown(&button, MouseAt(button, 5, 5, shift));
    // The pointer goes from (5, 5) to (35, 15), an offset of (30, 10). The button moves from (20,
    // 20) to (50, 30).
    mover.OnMouseDrag(&button, MouseEventAt(button, 35.0f, 15.0f, shift, 5.0f, 5.0f));
    button.mouseUp(MouseAt(button, 5, 5, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ(button.getPosition(), juce::Point<int>(50, 30));
    EXPECT_TRUE(button.GetToggleState());

    // The selection moves on: the button is its own again, before the next one is taken.
    AltClick(Get<SmartComponent>("Plain"));
    // The reservation must follow the selection. If the old button kept it, that button would
    // ignore Shift+clicks for good.
    EXPECT_FALSE(button.IsShiftClickReserved());
    EXPECT_TRUE(Get<SmartComponent>("Plain").IsShiftClickReserved());
    // The same gesture that had no effect on the toggle during the selection now switches it from
    // on to off.
    shiftClick();
    EXPECT_FALSE(button.GetToggleState());
}

TEST_F(DebugToolTest, MoverAppliesExpressionsAndStopsAtTheParentsEdge)
{
    BuildEditor();
    OpenTool();
    SmartComponent& plain = Get<SmartComponent>("Plain");
    AltClick(plain);
    SmartComponentMover& mover = Tool().GetMover();
    ComponentAttributeEditor& x = *mover.FindAttributeEditor("x");
    // Setting the text without a notification changes nothing by itself; the Return handler called
    // next is what evaluates and applies it. "10+5" becomes x = 15, and the width must stay at 60.
    x.GetField().setText("10+5", false);
    mover.textEditorReturnKeyPressed(x.GetField());
    EXPECT_EQ(plain.getX(), 15);
    EXPECT_EQ(plain.getWidth(), 60);

    // A text that is no expression keeps the bounds and says why in the row.
    x.GetField().setText("10+", false);
    mover.textEditorReturnKeyPressed(x.GetField());
    // All four bounds are compared, so a half-applied edit would show. The x of 15 is the result
    // of the previous valid expression.
    EXPECT_EQ(plain.getBounds(), juce::Rectangle<int>(15, 20, 60, 40));
    EXPECT_FALSE(x.GetError().empty());

    // Shift+drag past the right edge stops flush with it, past the left at 0.
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    // The press starts the drag with the component at x = 15, the position left by the expression
    // above.
    mover.OnMouseDown(&plain, MouseAt(plain, 5, 5, shift));
    // The offset is 905 - 5 = 900, which would put x at 915. The limit is 400 - 60 = 340, where
    // the right edge meets the parent's.
    mover.OnMouseDrag(&plain, MouseEventAt(plain, 905.0f, 5.0f, shift, 5.0f, 5.0f));
    EXPECT_EQ(plain.getRight(), mRoot->getWidth());
    // The offset is now -910. That ends below 0 whether it is counted from the start of the drag
    // or from the current place, so x must be held at 0.
    mover.OnMouseDrag(&plain, MouseEventAt(plain, -905.0f, 5.0f, shift, 5.0f, 5.0f));
    EXPECT_EQ(plain.getX(), 0);
    // Arrow keys: left at 0 stays.
    EXPECT_TRUE(mover.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(plain.getX(), 0);
    EXPECT_TRUE(mover.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(plain.getX(), 1);
    EXPECT_FALSE(mover.keyPressed(juce::KeyPress('a')));
}

TEST_F(DebugToolTest, ADestroyedSelectionLeavesNoDanglingPointer)
{
    BuildEditor();
    OpenTool();
    AltClick(Get<SmartComponent>("Plain"));
    ASSERT_NE(Tool().GetSelection(), nullptr);
    // Deletes the selected component while three objects refer to it: the controller, the mover
    // and the param editor. Each has to drop its pointer, so each is checked separately below.
    mRoot->DeleteAllSmartChildren();
    EXPECT_EQ(Tool().GetSelection(), nullptr);
    EXPECT_EQ(Tool().GetMover().GetComponent(), nullptr);
    EXPECT_EQ(Tool().GetParamEditor().GetComponent(), nullptr);
}

// A parameter without a display name, whose title falls back to its name
// as the plug-in's parameters do.
class UntitledController : public IBoundParameterController
{
public:
    std::string GetName() const override { return "Drive"; }
    std::string GetTitle() const override { return GetName(); }
    int GetDiscreteValueCount() const override { return 0; }
    int GetDiscreteIndex() const override { return 0; }
    std::vector<std::string> GetDiscreteValueNames() const override { return {}; }
    // Appears in the val field as "0.5000". It differs from the default of 0, so showing the
    // default by mistake would be noticed.
    float GetNormalizedValue() const override { return 0.5f; }
    float GetDefaultNormalizedValue() const override { return 0.0f; }
    bool SetNormalizedValue(float, bool) override { return false; }
    std::string GetValueText() const override { return {}; }
};

// Returns a new controller, owned by the caller, whatever id it is given. The empty fields
// expected for entries of -1 must therefore come from how the binding treats such ids, not from
// this class.
class UntitledGenerator : public IViewControllerGenerator
{
public:
    std::unique_ptr<IBoundParameterController> CreateViewController(int, SmartComponent*, IViewControlled*) override
    {
        return std::make_unique<UntitledController>();
    }
};

// Joins a component and a parameter binding without any XML or builder. SmartComponent is the
// first base and so is fully constructed before IViewControlled receives the pointer to it.
class UntitledWidget : public SmartComponent, public IViewControlled
{
public:
    explicit UntitledWidget(IViewControllerGenerator& ioGenerator, const std::vector<int>& inIds = {0})
        : SmartComponent("Untitled"), IViewControlled(&ioGenerator, inIds, this)
    {
    }
    // Nothing to update, as the tests read the param editor's fields and not the widget.
    void UpdateViewFromModel(int) override {}
};

TEST_F(DebugToolTest, ADisplayNameFieldShowsTheDisplayNameAloneAndTheValue)
{
    BuildEditor();
    OpenTool();
    // Declared before the widget, which holds on to a pointer to it, so that it is destroyed after
    // the widget.
    UntitledGenerator generator;
    UntitledWidget widget(generator);
    SmartComponentParamEditor& params = Tool().GetParamEditor();
    // The widget is not part of the built UI, so it is given to the panel directly instead of
    // being selected by a click.
    params.SetComponent(&widget);
    EXPECT_EQ(params.FindAttributeEditor("param")->GetFieldText(), "Drive");
    EXPECT_EQ(params.FindAttributeEditor("val")->GetFieldText(), "0.5000");
    EXPECT_EQ(params.FindAttributeEditor("display_name")->GetFieldText(), "") << "not the parameter's name";
    // The widget is a local and is destroyed before the fixture's window. The panel has to let go
    // of it while it still exists.
    params.SetComponent(nullptr);
}

// The fields follow whether the binding has a controller, not whether it has
// entries: an unbound first entry before a bound one still shows the bound
// parameter, and a list of unbound entries shows nothing (and throws nothing).
TEST_F(DebugToolTest, TheParamFieldsShowABoundEntryBehindAnUnboundFirstOne)
{
    BuildEditor();
    OpenTool();
    UntitledGenerator generator;
    SmartComponentParamEditor& params = Tool().GetParamEditor();
    const struct
    {
        // The ids bound to the widget, in order. In these cases -1 stands for an entry without a
        // parameter, and {-1, -1, 3} shows that the bound one may come after several of them and
        // need not have id 0.
        std::vector<int> mIds;
        const char* mParam;
        const char* mValue;
    } cases[] = {
        {{-1, 0}, "Drive", "0.5000"},
        {{-1, -1, 3}, "Drive", "0.5000"},
        {{-1}, "", ""},
        {{-1, -1}, "", ""},
    };
    for (const auto& c : cases)
    {
        UntitledWidget widget(generator, c.mIds);
        // SetComponent is what reads the binding, so an exception from a list without a controller
        // would surface here. The assertion ends the test before the fields of a failed update are
        // read.
        ASSERT_NO_THROW(params.SetComponent(&widget)) << c.mIds.size() << " entries";
        EXPECT_EQ(params.FindAttributeEditor("param")->GetFieldText(), c.mParam) << c.mIds.size() << " entries";
        EXPECT_EQ(params.FindAttributeEditor("val")->GetFieldText(), c.mValue) << c.mIds.size() << " entries";
        // The widget dies at the end of this iteration, so the panel is released from it first.
        params.SetComponent(nullptr);
    }
}

// A plain click on the selection hands the focus from the mover to its
// first field: the arrow keys no longer reach the mover.
TEST_F(DebugToolTest, APlainClickHandsTheMoversFocusOn)
{
    BuildEditor();
    OpenTool();
    SmartComponent& plain = Get<SmartComponent>("Plain");
    AltClick(plain);
    SmartComponentMover& mover = Tool().GetMover();
    // JUCE gives keyboard focus only to a component that is showing, so the focus checks below
    // would mean nothing otherwise.
    ASSERT_TRUE(mover.isShowing());
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    // A Shift press on the selection focuses the mover, which is the state the plain press then
    // has to end.
    mover.OnMouseDown(&plain, MouseAt(plain, 5, 5, shift));
    ASSERT_TRUE(mover.hasKeyboardFocus(false));
    mover.OnMouseDown(&plain, MouseAt(plain, 5, 5, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE(mover.hasKeyboardFocus(false));
    EXPECT_TRUE(mover.FindAttributeEditor("title")->GetField().hasKeyboardFocus(false));
}

TEST_F(DebugToolTest, DisplayNamesKeepTheFirstNote)
{
    BuildEditor();
    OpenTool();
    // The notes are stored under the selected component's parameter name, so a selection with a
    // parameter is needed first. The second call for "Cut" must not overwrite the first.
    AltClick(Get<SmartComponent>("Cut Knob"));
    SmartComponentParamEditor& params = Tool().GetParamEditor();
    params.StoreDisplayName("First");
    params.StoreDisplayName("Second");
    EXPECT_EQ(params.GetDisplayNames().at("Cut"), "First");
}

TEST_F(DebugToolTest, LogLevelPanel)
{
    BuildEditor();
    OpenTool();
    LogLevelEditor& panel = Tool().GetLogLevelEditor();
    Button& update = panel.GetUpdateButton();
    // The button is not really clicked: the panel's handler is called with the button as its
    // source and reads both fields at that moment.
    panel.GetCategoryField().GetField().setText("gui");
    panel.GetLevelField().GetField().setText("Debug");
    // Standard output is captured around the click alone. The capture ends before the assertions,
    // so their own messages are printed normally.
    testing::internal::CaptureStdout();
    panel.OnMouseDown(&update, MouseAt(update, 2, 2));
    const std::string printed = testing::internal::GetCapturedStdout();
    // "Debug" with a capital is not accepted as a level name, while the lower-case "info" below
    // is. The refusal is reported by a message, and the category reads kLogError until a known
    // name is applied.
    EXPECT_NE(printed.find("Log level Debug not existing."), std::string::npos) << printed;
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("gui"), kLogError);
    panel.GetLevelField().GetField().setText("info");
    panel.OnMouseDown(&update, MouseAt(update, 2, 2));
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("gui"), kLogInfo);
    // An empty field does nothing.
    panel.GetCategoryField().GetField().setText("");
    panel.GetLevelField().GetField().setText("debug");
    panel.OnMouseDown(&update, MouseAt(update, 2, 2));
    // With no category the click must be ignored; the level remains the one set by the previous
    // click.
    EXPECT_EQ(CLog::GetInstance()->GetCategoryLevel("gui"), kLogInfo);
    // The log is a singleton, so a level set here lasts beyond this test. The category is
    // explicitly left at warning.
    CLog::GetInstance()->SetCategoryLevel("gui", kLogWarning);
}

// The steps build on each other: load the selection, walk its styles, edit and preview, save the
// style, then try edits that must not reach the file. Each later file comparison assumes the
// result of the earlier save.
TEST_F(DebugToolTest, WidgetEditorLoadsPreviewsAndSavesTheSelection)
{
    WidgetEditorWindow* window = OpenWidgetEditor();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetEditor()->GetAdvancedPanel(), nullptr);
    WidgetEditorAdvancedPanel& panel = *window->GetEditor()->GetAdvancedPanel();

    AltClick(Get<SmartComponent>("Cut Knob"));
    // The text comes from test_gui.xml, found through the selected widget's title. Slot 0 of the
    // styles is the one the knob names and slot 1 its parent.
    EXPECT_NE(panel.GetComponentText().find("title=\"Cut Knob\""), std::string::npos) << panel.GetComponentText();
    ASSERT_EQ(panel.GetStyleTexts().size(), 2u) << "the style and its parent";
    // The chain: a's attributes, then b's.
    EXPECT_NE(panel.GetStyleTexts()[0].find("KnobLook:KnobBase"), std::string::npos);
    EXPECT_NE(panel.GetStyleTexts()[1].find("title=\"KnobBase\""), std::string::npos);
    EXPECT_EQ(panel.GetStyleCountLabel().GetTextDrawable().GetText(), "2");
    EXPECT_TRUE(panel.GetComponentSaveButton().isVisible());
    EXPECT_TRUE(panel.GetStyleSaveButton().isVisible());
    EXPECT_EQ(panel.GetLoadedFile(), "test_gui.xml");
    // The style navigation stops at both ends.
    Button& previous = panel.GetPreviousButton();
    Button& next = panel.GetNextButton();
    EXPECT_TRUE(next.isVisible());
    // Already at index 0, so previous must leave it there instead of going to -1. At index 1, the
    // last of two, next must do the same.
    panel.onSmartComponentClicked(&previous, MouseAt(previous, 2, 2));
    EXPECT_EQ(panel.GetStyleIndex(), 0);
    panel.onSmartComponentClicked(&next, MouseAt(next, 2, 2));
    EXPECT_EQ(panel.GetStyleIndex(), 1);
    EXPECT_NE(panel.GetStyleEditor().GetEditor().getText().indexOf("KnobBase"), -1);
    panel.onSmartComponentClicked(&next, MouseAt(next, 2, 2));
    EXPECT_EQ(panel.GetStyleIndex(), 1);
    panel.onSmartComponentClicked(&previous, MouseAt(previous, 2, 2));
    EXPECT_EQ(panel.GetStyleIndex(), 0);
    // Brings the advanced panel to the front before painting. Settle then lets the pending preview
    // work finish, without which there might be no preview component yet.
    window->GetEditor()->ShowAdvanced();
    Settle();

    SmartComponent* preview = panel.GetPreviewer().GetPreviewComponent();
    ASSERT_NE(preview, nullptr);
    // Paints the editor and returns the number of red and green samples inside the preview. Using
    // both counts shows that a colour has appeared and that the other has gone.
    const auto knobColourAt = [&](const char* inName) {
        const juce::Image image = sctest::Paint(*window->GetEditor(), inName);
        // Counts the reddish pixels of the knob's ring in the preview area.
        const juce::Rectangle<int> area = preview->getBoundsInParent() + preview->getParentComponent()->getPosition();
        int red = 0, green = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                // A comparison adds 1 or 0. The limits accept a strong pure colour such as #FF0000
                // and leave out pixels blended with the background at the ring's edge.
                red += c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80;
                green += c.getGreen() > 200 && c.getRed() < 80 && c.getBlue() < 80;
            }
        return std::pair<int, int>(red, green);
    };
    const auto before = knobColourAt("widget_editor_preview_red");
    EXPECT_GT(before.first, 0) << "the red ring of the style shows: " << panel.GetPreviewer().GetMessage();
    // No green at first, so green found after the edit can only come from the new style text.
    EXPECT_EQ(before.second, 0);

    // A new colour and Return re-render the preview.
    std::string style = panel.GetStyleTexts()[0];
    // Both colour texts have 7 characters, so the rest of the style text stays as it was.
    style.replace(style.find("#FF0000"), 7, "#00FF00");
    panel.GetStyleEditor().GetEditor().setText(style, false);
    // Return is what renders the edited texts anew; setting the text sends no notification. The
    // file has not been touched at this point.
    panel.textEditorReturnKeyPressed(panel.GetStyleEditor().GetEditor());
    Settle();
    const auto after = knobColourAt("widget_editor_preview_green");
    EXPECT_GT(after.second, 0) << "the ring turned green";
    EXPECT_EQ(after.first, 0);

    // Saving the style changes that element only.
    const std::string original = ReadResource("test_gui.xml");
    // Save takes the text to write: 1 for the style shown, 0 for the component.
    panel.Save(1);
    std::string expected = original;
    // The attribute with its quotes is 18 characters long and occurs once in the file, in
    // KnobLook. Comparing the whole file then proves that no other element, space or line ending
    // has changed.
    expected.replace(expected.find(R"(fg-color="#FF0000")"), 18, R"(fg-color="#00FF00")");
    EXPECT_EQ(ReadResource("test_gui.xml"), expected);
    EXPECT_NE(panel.GetStyleFileLabel().GetTextDrawable().GetText().find("saved"), std::string::npos);

    // Another title leaves the file byte-identical and the label says so.
    const std::string saved = ReadResource("test_gui.xml");
    std::string renamed = panel.GetComponentText();
    // No element of the file has the title "Nope Knob", so there is nothing the save could
    // replace.
    renamed.replace(renamed.find("Cut Knob"), 8, "Nope Knob");
    panel.GetComponentEditor().GetEditor().setText(renamed, false);
    panel.Save(0);
    EXPECT_EQ(ReadResource("test_gui.xml"), saved);
    EXPECT_NE(panel.GetComponentFileLabel().GetTextDrawable().GetText().find("not saved"), std::string::npos);
    // A broken text too.
    panel.GetComponentEditor().GetEditor().setText("<softknob title=\"Cut Knob\"", false);
    panel.Save(0);
    EXPECT_EQ(ReadResource("test_gui.xml"), saved);

    // A preview text without '>' shows its error in the preview area, as the
    // error gives it (its source location with it).
    panel.GetComponentEditor().GetEditor().setText("no element here", false);
    panel.textEditorReturnKeyPressed(panel.GetComponentEditor().GetEditor());
    const std::string message = panel.GetPreviewer().GetMessage();
    // Finding the text at position 0 means the message starts with it. The opening bracket begins
    // the source location, of which only the file name is checked, so that moving code within that
    // file does not break the test.
    EXPECT_EQ(message.rfind("The widget definition has no '>': it is not an XML element(", 0), 0u) << message;
    EXPECT_NE(message.find("WidgetEditorText.cpp:"), std::string::npos) << message;
    sctest::Paint(*window->GetEditor(), "widget_editor_preview_error");
}

// The template files have to be on disk before the widget editor opens, as the tiles are checked
// right after that. Category 0 is the list of categories and page numbers start at 0; the test
// goes through both levels and back.
TEST_F(DebugToolTest, CatalogueShowsCategoriesAndPages)
{
    const fs::path templates = mResources / "gui_xml" / "widgetEditorTemplatesGenerated";
    // Each subfolder becomes one category tile. This one only has to exist as the second category;
    // its templates are not opened.
    for (int i = 0; i < 3; ++i)
    {
        fs::create_directories(templates / "Buttons");
        std::ofstream(templates / "Buttons" / ("b" + std::to_string(i) + ".xml"))
            << "<smartcomponent title=\"B" << i << "\" x=\"0\" y=\"0\" w=\"80\" h=\"30\" bg-color=\"#FF9900\"/>";
    }
    // Nine templates are one more than a page of eight holds, which gives a second page with a
    // single tile.
    for (int i = 0; i < 9; ++i)
    {
        fs::create_directories(templates / "Labels");
        std::ofstream(templates / "Labels" / ("l" + std::to_string(i) + ".xml"))
            << "<smartcomponent title=\"L" << i << "\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" text=\"Label " << i
            << "\" text-color=\"#FFFFFF\"/>";
    }
    WidgetEditorWindow* window = OpenWidgetEditor();
    ASSERT_NE(window, nullptr);
    WidgetEditorCatalogPanel& catalog = *window->GetEditor()->GetCatalogPanel();
    ASSERT_NE(catalog.GetContainer(), nullptr);
    const int width = catalog.GetContainer()->getWidth();
    EXPECT_NEAR(width, 900, 4) << "the layout's container";
    EXPECT_EQ(catalog.GetShownTiles().size(), 2u) << "two category tiles";
    // Two tiles fill the width: margins of 10 on both sides, a gap of 20 and 2 * 430 make 900.
    EXPECT_NEAR(catalog.GetTileSize(), 430, 2) << "900 pixels: two tiles of 430";
    Settle();
    sctest::Paint(*window->GetEditor(), "widget_catalogue_categories");

    // The categories come in the file system's order: the Labels tile opens its own.
    const std::vector<WidgetTemplateComponent*> categories = catalog.GetShownTiles();
    const auto labels = std::find_if(categories.begin(), categories.end(), [](WidgetTemplateComponent* inTile) {
        return inTile->GetEntry().mName == "Labels";
    });
    ASSERT_NE(labels, categories.end());
    // Positions count from 0, whereas categories count from 1 because 0 means the category list. A
    // tile at position 1 thus opens category 2.
    const int category = (*labels)->GetEntry().mPosition + 1;
    catalog.onSmartComponentClicked(*labels, MouseAt(**labels, 5, 5));
    EXPECT_EQ(catalog.GetCategory(), category);
    EXPECT_EQ(catalog.GetShownTiles().size(), 8u);
    // Four tiles in a row: 4 * 205 + 3 * 20 + 2 * 10 = 900.
    EXPECT_NEAR(catalog.GetTileSize(), 205, 2) << "four or more tiles of 205";
    EXPECT_TRUE(catalog.GetNextButton().isVisible());
    EXPECT_FALSE(catalog.GetPreviousButton().isVisible());
    EXPECT_TRUE(catalog.GetBackButton().isVisible());
    // The tiles are the container's named children, in rows of four a
    // spacing apart; the title and the preview are the tile's.
    const std::vector<WidgetTemplateComponent*> page = catalog.GetShownTiles();
    ASSERT_EQ(catalog.GetContainer()->GetNumNamedChildren(), 8);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(catalog.GetContainer()->GetNamedChildAt(i), page[static_cast<std::size_t>(i)]) << i;
        // With tiles of 205, tile 5 is in column 1 of row 1, at (10 + 225, 10 + 225) = (235, 235).
        // The actual tile size is used, so a rounding of the container's width does not matter.
        EXPECT_EQ(
            page[static_cast<std::size_t>(i)]->getPosition(),
            juce::Point<int>(10 + (i % 4) * (catalog.GetTileSize() + 20), 10 + (i / 4) * (catalog.GetTileSize() + 20)))
            << i;
    }
    EXPECT_EQ(page[0]->FindChild("Widget Template Title Component", false), page[0]->GetTitle());
    EXPECT_NE(page[0]->FindChild("Widget Template Preview Component", false), nullptr);
    Settle();
    sctest::Paint(*window->GetEditor(), "widget_catalogue_page1");
    catalog.onSmartComponentClicked(&catalog.GetNextButton(), MouseAt(catalog.GetNextButton(), 5, 5));
    // 9 - 8 = 1 tile is left for page 1, which is also the last page with content, so next
    // disappears and previous appears.
    EXPECT_EQ(catalog.GetShownTiles().size(), 1u);
    EXPECT_FALSE(catalog.GetNextButton().isVisible());
    EXPECT_TRUE(catalog.GetPreviousButton().isVisible());
    EXPECT_EQ(catalog.GetContainer()->GetNumNamedChildren(), 1) << "the first page's tiles are taken out";
    // Next, hidden on the last page, still goes one further when pressed:
    // an empty page that previous leaves.
    catalog.onSmartComponentClicked(&catalog.GetNextButton(), MouseAt(catalog.GetNextButton(), 5, 5));
    // Pages 0 and 1 hold tiles, so page 2 is the empty one. The handler is called directly, which
    // works although the button is hidden.
    EXPECT_EQ(catalog.GetPage(), 2);
    EXPECT_TRUE(catalog.GetShownTiles().empty());
    EXPECT_TRUE(catalog.GetPreviousButton().isVisible());
    catalog.onSmartComponentClicked(&catalog.GetPreviousButton(), MouseAt(catalog.GetPreviousButton(), 5, 5));
    ASSERT_EQ(catalog.GetShownTiles().size(), 1u);

    // A template opens in the advanced panel, with nothing to save back.
    WidgetTemplateComponent* tile = catalog.GetShownTiles()[0];
    catalog.onSmartComponentClicked(tile, MouseAt(*tile, 5, 5));
    WidgetEditorAdvancedPanel& panel = *window->GetEditor()->GetAdvancedPanel();
    EXPECT_NE(panel.GetComponentText().find("L8"), std::string::npos);
    EXPECT_FALSE(panel.GetComponentSaveButton().isVisible());
    const std::string before = ReadResource("test_gui.xml");
    // Save is called although its button is hidden, to check that the panel itself refuses and not
    // just its user interface.
    panel.Save(0);
    EXPECT_EQ(ReadResource("test_gui.xml"), before);

    catalog.onSmartComponentClicked(&catalog.GetBackButton(), MouseAt(catalog.GetBackButton(), 5, 5));
    // Back has to reset the page along with the category: it is pressed on page 1, and the
    // category list must start at page 0.
    EXPECT_EQ(catalog.GetCategory(), 0);
    EXPECT_EQ(catalog.GetPage(), 0);
}

// Without templates the catalogue shows no tile, hides previous and back,
// and shows next, which stays on the only page.
TEST_F(DebugToolTest, AnEmptyCatalogueShowsOnlyTheNextButton)
{
    WidgetEditorWindow* window = OpenWidgetEditor();
    ASSERT_NE(window, nullptr);
    WidgetEditorCatalogPanel& catalog = *window->GetEditor()->GetCatalogPanel();
    ASSERT_NE(catalog.GetContainer(), nullptr);
    // The second pass repeats the checks on the state that the first pass's press of next has
    // left, which must be the same as before it.
    for (int press = 0; press < 2; ++press)
    {
        SCOPED_TRACE(press);
        EXPECT_TRUE(catalog.GetShownTiles().empty());
        EXPECT_TRUE(catalog.GetNextButton().isVisible());
        EXPECT_FALSE(catalog.GetPreviousButton().isVisible());
        EXPECT_FALSE(catalog.GetBackButton().isVisible());
        EXPECT_EQ(catalog.GetPage(), 0);
        catalog.onSmartComponentClicked(&catalog.GetNextButton(), MouseAt(catalog.GetNextButton(), 5, 5));
    }
}

// The tile titles ask the font registry for their font file: without it in
// the resources the catalogue still builds, titled in the default font.
TEST_F(DebugToolTest, CatalogueTitlesUseTheirFontFileWhenTheResourcesHaveIt)
{
    const fs::path templates = mResources / "gui_xml" / "widgetEditorTemplatesGenerated" / "Buttons";
    fs::create_directories(templates);
    std::ofstream(templates / "b.xml") << R"(<smartcomponent title="B" x="0" y="0" w="80" h="30"/>)";
    // Builds the UI and the tool from scratch and returns the typeface of the one tile's title, so
    // each call looks the font up under the current resources. The old window is closed first
    // because BuildEditor works on the builder it refers to.
    const auto titleTypeface = [&] {
        mWindow.reset();
        BuildEditor();
        OpenTool(true);
        WidgetEditorWindow* window = Tool().GetWidgetEditorWindow();
        EXPECT_TRUE(window != nullptr && window->IsBuilt());
        // An ASSERT cannot be used in a lambda that returns a value. The failure is recorded
        // above, and an empty name is returned so that no missing window is used.
        if (window == nullptr || !window->IsBuilt())
            return std::string();
        const auto tiles = window->GetEditor()->GetCatalogPanel()->GetShownTiles();
        EXPECT_EQ(tiles.size(), 1u);
        return tiles.empty() ? std::string()
                             : tiles.front()->GetTitle()->GetTextDrawable().GetFont().getTypefaceName().toStdString();
    };
    const std::string fallback = titleTypeface();
    EXPECT_FALSE(fallback.empty());
    // The default font must differ from the one copied below, or the last check would pass without
    // the file being used.
    EXPECT_NE(fallback, "Vorlake");

    // Any font file under the title font's name: the product's glyph font.
    fs::create_directories(mResources / "fonts");
    // The copy has the title font's file name but keeps the typeface name stored inside the font.
    // Getting that name back shows that the title was drawn from this very file.
    fs::copy_file(fs::path(KYV_RESOURCES_DIR) / "fonts" / "Vorlake.ttf",
                  mResources / "fonts" / WidgetTemplateComponent::kTitleFont);
    EXPECT_EQ(titleTypeface(), "Vorlake");
}

TEST(WidgetTemplateTile, HoverColoursAreLightenedCopies)
{
    // The expected colours divide each channel's distance to 255 by 1.4 and round down. 0x00 gives
    // 255 - 182.1 = 72 = 0x48, and 0xCC gives 255 - 36.4 = 218 = 0xDA. White has no distance left
    // and stays, and alpha is kept in every case.
    const std::pair<juce::uint32, juce::uint32> cases[] = {
        {0x553C3A45u, 0x5573727Au}, {0x22FFFFFFu, 0x22FFFFFFu}, {0x33CCCCCCu, 0x33DADADAu}, {0xFF000000u, 0xFF484848u}};
    for (const auto& [normal, hover] : cases)
        EXPECT_EQ(WidgetTemplateComponent::Lighten(juce::Colour(normal)).getARGB(), hover) << std::hex << normal;
}

// A tile's look is its own drawable: the attribute table reads the colours,
// the one-stop gradient, the border and the corners, and the mouse entering
// and leaving swaps the colours for lightened copies and back. The painted
// tile shows it: background at the top, the stop's white at the bottom, a
// lighter edge, rounded corners, and lighter pixels while hovered.
TEST(WidgetTemplateTile, LookIsTheTilesDrawableAndHoverLightensIt)
{
    WidgetTemplate entry;
    entry.mName = "Knobs";
    WidgetTemplateComponent tile(entry);
    // No catalogue is involved here, so the tile's parts and bounds are set by hand. The sample
    // points further down depend on the size of 60.
    tile.BuildParts();
    tile.setBounds(0, 0, 60, 60);

    // The direction a gradient reads as when its XML names none.
    const auto direction = Gradient::ReadDirection("down", "");
    Gradient down;
    down.mX0 = direction[0];
    down.mY0 = direction[1];
    down.mX1 = direction[2];
    down.mY1 = direction[3];
    // Interior at the top, the bottom and the middle; the middle of each
    // edge (top, bottom, left, right); a corner.
    const auto lookOf = [&](const char* inName) {
        const juce::Image image = sctest::Paint(tile, inName);
        std::vector<juce::Colour> look;
        // The index into the result is used below: 0 to 2 are the interior at the top, bottom and
        // middle, 3 to 6 the top, bottom, left and right edges, and 7 the corner. The last row and
        // column of the tile are 59.
        for (const auto& [x, y] : {std::pair(30, 3), {30, 56}, {30, 30}, {30, 0}, {30, 59}, {0, 30}, {59, 30}, {0, 0}})
            look.push_back(image.getPixelAt(x, y));
        return look;
    };
    // Leaves room for rounding and for the gradient: the top sample at y = 3 of 60 is already a
    // twentieth of the way towards the stop.
    const auto near = [](juce::Colour inA, juce::Colour inB) {
        return std::abs(inA.getRed() - inB.getRed()) <= 12 && std::abs(inA.getGreen() - inB.getGreen()) <= 12 &&
               std::abs(inA.getBlue() - inB.getBlue()) <= 12 && std::abs(inA.getAlpha() - inB.getAlpha()) <= 6;
    };
    const struct
    {
        const char* mName;
        bool mHovered;
    } states[] = {{"widget_template_tile_rest", false}, {"widget_template_tile_hovered", true}};
    std::vector<std::vector<juce::Colour>> pixels;
    // The order matters: the same tile is painted at rest first and then entered by the mouse, so
    // pixels[0] is the normal look and pixels[1] the hovered one.
    for (const auto& state : states)
    {
        SCOPED_TRACE(state.mName);
        if (state.mHovered)
            tile.mouseEnter(MouseAt(tile, 30, 30));
        // Gives the colour expected in the current state, so one set of checks serves both passes.
        const auto shown = [&](juce::uint32 inNormal) {
            return state.mHovered ? WidgetTemplateComponent::Lighten(juce::Colour(inNormal)) : juce::Colour(inNormal);
        };
        const juce::Colour background = shown(WidgetTemplateComponent::kBackground);
        const juce::Colour stop = shown(WidgetTemplateComponent::kGradientStop);
        const juce::Colour border = shown(WidgetTemplateComponent::kBorder);
        EXPECT_EQ(static_cast<juce::Colour>(tile.GetAttributeValue("bg-color")), background);
        EXPECT_TRUE(static_cast<bool>(tile.GetAttributeValue("bg-gradient")));
        EXPECT_EQ(static_cast<const std::string&>(tile.GetAttributeValue("bg-gradient-color")),
                  stop.toDisplayString(true).toStdString())
            << "one stop";
        // The gradient starts from the background colour, which is not listed as a stop. The
        // single stop is the far end, at position 1.
        const std::vector<Gradient::Stop>& stops = tile.GetBackground().GetGradient().mStops;
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].mPosition, 1.0f);
        EXPECT_EQ(static_cast<const std::string&>(tile.GetAttributeValue("bg-gradient-direction")),
                  down.DirectionText());
        EXPECT_EQ(static_cast<juce::Colour>(tile.GetAttributeValue("border-color")), border);
        EXPECT_TRUE(static_cast<bool>(tile.GetAttributeValue("border")));
        EXPECT_FLOAT_EQ(static_cast<float>(tile.GetAttributeValue("border-thickness")), 1.5f);
        EXPECT_EQ(static_cast<int>(tile.GetAttributeValue("rounded-corners")), ADrawable::kAllSides);
        EXPECT_FLOAT_EQ(static_cast<float>(tile.GetAttributeValue("rounded-corners-size")), 2.0f);

        const std::vector<juce::Colour> look = lookOf(state.mName);
        EXPECT_TRUE(near(look[0], background)) << look[0].toDisplayString(true) << " near the top";
        // Down to the stop's white, fainter.
        EXPECT_GT(look[1].getRed(), look[0].getRed() + 60) << look[1].toDisplayString(true) << " near the bottom";
        EXPECT_GT(look[1].getBlue(), look[0].getBlue() + 60) << look[1].toDisplayString(true) << " near the bottom";
        EXPECT_LT(look[1].getAlpha() + 20, look[0].getAlpha()) << "the gradient runs down";
        // Pairs an edge sample with an interior one. The left and right edges are compared with
        // the middle because all three lie at y = 30, where a vertical gradient has the same
        // colour; the difference is then the border's alone.
        const std::pair<std::size_t, std::size_t> edges[] = {{3, 0}, {4, 1}, {5, 2}, {6, 2}};
        for (const auto& [edge, inside] : edges)
            EXPECT_GT(look[edge].getAlpha(), look[inside].getAlpha() + 15) << "the border covers edge pixel " << edge;
        // The border covers the top edge but the rounding cuts the corner away, so (0, 0) is
        // clearly more transparent than (30, 0).
        EXPECT_LT(look[7].getAlpha() + 20, look[3].getAlpha()) << "the corner is rounded off";
        pixels.push_back(look);
    }
    // The corner, index 7, is left out since it lies in the rounded-off part. Equality is allowed
    // because a channel near 255 has no room to become lighter.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_GE(pixels[1][i].getRed(), pixels[0][i].getRed()) << "hovered pixel " << i << " is not darker";
    EXPECT_GT(pixels[1][2].getRed(), pixels[0][2].getRed() + 20) << "the hovered tile is lighter";

    tile.mouseExit(MouseAt(tile, 80, 80));
    EXPECT_EQ(static_cast<juce::Colour>(tile.GetAttributeValue("bg-color")),
              juce::Colour(WidgetTemplateComponent::kBackground));
    // Compared exactly, not with the tolerance: the same tile with the same colours must paint the
    // same pixels, so a leftover of the hover would show.
    EXPECT_EQ(lookOf("widget_template_tile_left"), pixels[0]) << "the normal look comes back";
}

TEST_F(DebugToolTest, RepaintZonesButtonTintsTheRepaintedAreas)
{
    BuildEditor();
    OpenTool();
    Button& repaint = Tool().GetRepaintButton();
    EXPECT_TRUE(repaint.IsToggle());
    const juce::Image plain = sctest::Paint(*mRoot, "repaint_zones_off");
    // The handler is called directly and the button itself is not clicked, so its toggle state has
    // to be set first.
    repaint.SetToggleState(true);
    Tool().onSmartComponentClicked(&repaint, MouseAt(repaint, 2, 2));
    const juce::Image zones = sctest::Paint(*mRoot, "repaint_zones_on");
    int changed = 0;
    // Takes one pixel in 16. On a 400 x 300 image that is 7500 samples, so more than 100 changes
    // mean an area and not a few stray pixels.
    for (int y = 0; y < plain.getHeight(); y += 4)
        for (int x = 0; x < plain.getWidth(); x += 4)
            changed += plain.getPixelAt(x, y) != zones.getPixelAt(x, y);
    EXPECT_GT(changed, 100) << "the repainted area is filled";
    repaint.SetToggleState(false);
    Tool().onSmartComponentClicked(&repaint, MouseAt(repaint, 2, 2));
    const juce::Image off = sctest::Paint(*mRoot, "repaint_zones_off_again");
    // The point (200, 200) lies outside both widgets, on the bare root, so a tint that remained
    // after switching off would be visible there.
    EXPECT_EQ(off.getPixelAt(200, 200), plain.getPixelAt(200, 200));
}

} // namespace
