// The tutorial editor window on an X server of its own (1920x1080): where it
// opens, its step list (rows, moves, selection and removal by click), and
// its toolbar's states and commands over temporary tutorials folders; the
// menu, the directory chooser and the import dialog are answered by
// injected providers. PNGs of the window are written beside the program.
#include "Tutorials/TutoEditor/ContentWindow.h"
#include "Tutorials/TutoEditor/TutoEditorController.h"
#include "Tutorials/TutoEditor/TutoEditorToolbar.h"
#include "Tutorials/TutoEditor/TutoEditorWindow.h"
#include "Tutorials/TutoEditor/TutoStepItem.h"
#include "Tutorials/TutoZoneSelection.h"
#include "Tutorials/TutorialAction.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UiLogCapture.h"
#include "TutoEditorFixture.h"
#include "actions/Dialogs.h"
#include "tests/support/MessageLoopWaits.h"
#include "widgets/PopupMenuProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>

using namespace tutoeditortest;
using namespace Vorlake::JuceVorlakeLib::Tutorials;
using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;

namespace
{
// Tests pass the titles "Button A" and "Label C" to Click and expect "Label C" back in the step's
// component list, so a title changed here must change there too. The zone picker covers the whole
// 400x300 panel but starts hidden.
constexpr const char* kEditorGui = R"(
  <smartcomponent title="Main Panel" x="0" y="0" w="400" h="300" bg-color="#FFFFFF">
    <button title="Button A" x="10" y="10" w="60" h="20" text="A"/>
    <smartcomponent title="Label C" x="150" y="10" w="60" h="20" text="C"/>
    <tuto_zones_selection title="Zone Picker" x="0" y="0" w="400" h="300" hide="1"/>
  </smartcomponent>)";

// The steps stand without a root element. The file that WriteTutorial makes of them is later
// compared byte for byte with this text between rootnode tags, line breaks included.
constexpr const char* kThreeSteps = R"(<screen cond="next" title="First"/>
  <screen cond="next" title="Second"/>
  <screen cond="next" title="Third"/>)";

// Lets posted messages (button clicks, repaints) run.
void Pump()
{
    testsupport::PumpPosted();
}

// A click as the button gets it from a person: through its message.
void Press(juce::Button& ioButton)
{
    // triggerClick only posts the click, so nothing has happened when it returns. The Pump that
    // follows runs the handler before the caller looks at the result.
    ioButton.triggerClick();
    Pump();
}

// The menu's items, one text: "1:New 2:Duplicate Load[8:A 9:B] 7:Parse...".
std::string Describe(const juce::PopupMenu& inMenu)
{
    std::ostringstream text;
    // This iterator does not go down into submenus by itself, so the inner loop below does it, for
    // one level.
    for (juce::PopupMenu::MenuItemIterator it(inMenu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            text << "| ";
        else if (item.subMenu != nullptr)
        {
            // A submenu is written with its text but without an id of its own. Each inner item
            // ends in a space, so a single tutorial gives "Load[8:Basics ] ".
            text << item.text << "[";
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                text << sub.getItem().itemID << ":" << sub.getItem().text << " ";
            text << "] ";
        }
        else
            text << item.itemID << ":" << item.text << " ";
    }
    return text.str();
}

// Menus, directory choosers and dialogs answered from queues, never by a person.
struct ScriptedModals
{
    // The three providers are set globally and hold this object's address. Keep one ScriptedModals
    // alive at a time: a second would take over the first one's answers, and its destructor would
    // clear the providers for both.
    ScriptedModals()
    {
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(
            [this](const juce::PopupMenu& inMenu, const juce::PopupMenu::Options& inOptions) {
                mMenus.push_back(Describe(inMenu));
                mMenuWidths.push_back(inOptions.getMinimumWidth());
                // 0 is what a JUCE menu returns when it is dismissed without a choice, so an empty
                // queue acts as a dismissal. The menu's text is already recorded by then.
                if (mMenuAnswers.empty())
                    return 0;
                const int answer = mMenuAnswers.front();
                mMenuAnswers.pop_front();
                return answer;
            });
        TutoEditorToolbar::SetDirectoryChooserProvider(
            [this](const std::string& inTitle, const std::string& inStart, const std::string& inPattern) {
                mChoosers.push_back(inTitle + "|" + inStart + "|" + inPattern);
                // The answer is copied, not used up: the same folder answers each chooser until a
                // test changes it, and an empty mFolder stands for a cancelled one.
                std::optional<std::string> answer = mFolder;
                return answer;
            });
        VorlakeDialog::SetModalProvider([this](VorlakeDialog& ioDialog) {
            // With no routine set the dialog is closed at once, so a test that does not expect a
            // dialog is not left waiting in it.
            if (mDialog)
                mDialog(ioDialog);
            else
                ioDialog.Close();
        });
    }
    ~ScriptedModals()
    {
        // The providers must be cleared before the object goes, because their lambdas would
        // otherwise write to destroyed queues.
        Vorlake::JuceVorlakeLib::SetPopupMenuProvider(nullptr);
        TutoEditorToolbar::SetDirectoryChooserProvider(nullptr);
        VorlakeDialog::SetModalProvider(nullptr);
    }
    // A copy would not receive any answers: the installed lambdas keep pointing at the original
    // object.
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // Item ids, taken from the front, one for each menu shown.
    std::deque<int> mMenuAnswers;
    std::vector<std::string> mMenus;
    std::vector<int> mMenuWidths;
    // Empty means that the user cancelled the directory chooser.
    std::optional<std::string> mFolder;
    // One "title|start folder|pattern" entry per chooser, recorded for cancelled ones too, so they
    // count when a test indexes this list.
    std::vector<std::string> mChoosers;
    // Runs while the dialog is being shown. It has to close the dialog itself, since the provider
    // then does not.
    std::function<void(VorlakeDialog&)> mDialog;
};

// Open is called by the tests and not from a SetUp, so that each test can first write its tutorial
// files and choose mBuilderMode. The accessors below go through mWindow and may be used only
// between a successful Open and the window's reset.
class TutoEditorWindowTest : public tutoeditortest::TutoEditorFixture
{
protected:
    ~TutoEditorWindowTest() override
    {
        // The window goes first, then the builder and the root component it works over. Tests may
        // have reset some of these already; a second reset does nothing.
        mWindow.reset();
        mBuilder.reset();
        mRoot.reset();
    }
    // The GUI with its runtime over the tutorials folder, registered as the
    // builder does ("Tutorial"), and the window over it.
    void Open()
    {
        // A fatal assertion only leaves the function it stands in. This wrapper stops Open when
        // the build failed, and tests wrap their call of Open for the same reason.
        ASSERT_NO_FATAL_FAILURE(BuildWithRuntime(kEditorGui));
        mBuilder->GetShared().mLenient = true;
        // A plain pointer is stored: the fixture's mAction keeps the ownership and has to outlive
        // its use through the shared data.
        mBuilder->GetShared().mActions["Tutorial"] = mAction.get();
        // The close routine only counts, so the window still exists after a test closes it. A test
        // that opens a second window resets mWindow first; otherwise the old window would live on
        // until this assignment, after the GUI had been built anew.
        mWindow = TutoEditorWindow::Open(*mBuilder, nullptr, mBuilderMode, [this] { ++mCloses; });
        ASSERT_NE(mWindow, nullptr);
        Pump();
    }
    TutoEditorController& Controller() { return mWindow->GetController(); }
    ContentWindow& Content() { return mWindow->GetContent(); }
    TutoEditorToolbar& Toolbar() { return Content().GetToolbar(); }
    // Takes the file name without its extension and goes straight to the controller, past the
    // toolbar's menu.
    void Load(const std::string& inName) { Controller().LoadTutoFromPath((mTutorials / (inName + ".xml")).string()); }
    // The rows as "number label|title|id|current".
    std::vector<std::string> Rows()
    {
        // The number follows the row's place while the id stays with the step: after the first two
        // of three steps are exchanged, the first row reads "Step 1: |Second|1|".
        std::vector<std::string> rows;
        for (const auto& row : Content().GetRows())
            rows.push_back(row->GetNumberLabel().getText().toStdString() + "|" +
                           row->GetTitleLabel().getText().toStdString() + "|" + std::to_string(row->GetStepId()) +
                           (row->IsCurrent() ? "|*" : "|"));
        return rows;
    }
    // Types the name into the title entry and presses its "Save".
    void ConfirmName(const std::string& inName)
    {
        // The text is set without telling the editor's listeners, so the name takes effect only
        // through the button pressed next.
        Toolbar().GetTitleEditor().setText(inName, juce::dontSendNotification);
        Press(Toolbar().GetConfirmSaveButton());
    }
    // The whole window painted, written as NAME.png.
    juce::Image Shot(const std::string& inName)
    {
        // Lays the content out by hand before painting, so the picture shows the positions for the
        // present state and not those of the last size change.
        Content().resized();
        return sctest::Paint(Content(), inName);
    }

    // Read by Open, so a change affects only a window opened after it.
    bool mBuilderMode = true;
    // How often the window has asked its opener to close it.
    int mCloses = 0;
    std::unique_ptr<TutoEditorWindow> mWindow;
};

unsigned Rgb(const juce::Image& inImage, int inX, int inY)
{
    // The mask drops the alpha byte, so results compare directly with 0xRRGGBB values.
    return inImage.getPixelAt(inX, inY).getARGB() & 0xFFFFFFu;
}

// Pixels of text (bright) inside the area.
int LightPixels(const juce::Image& inImage, const juce::Rectangle<int>& inArea)
{
    // Brightness is the largest colour channel over 255. The 0.6 limit keeps out the backgrounds
    // (0x27272D gives 45/255, about 0.18) and also the frame of the current row (0x007491 gives
    // 145/255, about 0.57), so that only lighter drawing such as text is counted.
    int count = 0;
    for (int y = inArea.getY(); y < inArea.getBottom(); ++y)
        for (int x = inArea.getX(); x < inArea.getRight(); ++x)
            count += inImage.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    return count;
}
} // namespace

// The expected places are centred horizontally, with the top a sixteenth of the display's height
// below its upper edge.
TEST(TutoEditorPlacement, ThreeQuartersWideAndFourFifthsHighOnTheDisplay)
{
    struct Case
    {
        juce::Rectangle<int> mDisplay;
        juce::Rectangle<int> mWindow;
    };
    // For 1920x1080 the width is 1440, the left edge (1920 - 1440) / 2 = 240, the height 864, and
    // the top 1080 / 16 = 67.5, rounded to 68. For a height of 1024, four fifths are 819.2, giving
    // 819.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {240, 68, 1440, 864}},
        {{0, 0, 1280, 1024}, {160, 64, 960, 819}},
        // A second display to the right: the same place on it.
        {{1920, 0, 2560, 1440}, {1920 + 320, 90, 1920, 1152}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(TutoEditorWindow::PlacementOn(each.mDisplay), each.mWindow) << each.mDisplay.toString();
}

// The menu opens the window on the main display of the test's X server,
// titled, beside the editor; its controller hears the editor's clicks.
TEST_F(TutoEditorWindowTest, OpensOnTheMainDisplayAndHearsTheEditor)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    // The bounds below hold only for this display size, so another one skips the test instead of
    // failing it. The click and close checks further down are then skipped as well.
    if (display->userArea != juce::Rectangle<int>(0, 0, 1920, 1080))
        GTEST_SKIP() << "the X server is not 1920x1080: " << display->userArea.toString();
    EXPECT_EQ(mWindow->getBounds(), juce::Rectangle<int>(240, 68, 1440, 864));
    EXPECT_EQ(mWindow->getName(), "Tutorial Editor");
    EXPECT_TRUE(mWindow->isOnDesktop());
    EXPECT_TRUE(mWindow->isVisible());
    // Its light background does not make it opaque.
    EXPECT_FALSE(mWindow->isOpaque());
    // The content takes the full window width. The step list's 480 pixels in other tests are a
    // third of it.
    EXPECT_EQ(Content().getWidth(), 1440);

    Load("Basics");
    // The mode is set before the click because it is what makes a clicked component go into the
    // current step's list.
    Controller().SetEditMode(TutoEditorController::kModeComponents);
    Click("Label C");
    ASSERT_NE(Controller().GetCurrentStepController(), nullptr);
    EXPECT_EQ(Controller().GetCurrentStepController()->mComponents, std::vector<std::string>{"Label C"});

    // The close button runs the opener's routine, which deletes the window.
    mWindow->closeButtonPressed();
    // The test's routine only counts the call, so mWindow is still valid here and the fixture's
    // destructor deletes it.
    EXPECT_EQ(mCloses, 1);
}

// Either may go first: the editor's components (the plug-in's editor closed
// under the window) or the window (the controller leaves the components).
TEST_F(TutoEditorWindowTest, TheEditorAndTheWindowMayGoInEitherOrder)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    Load("Basics");
    Controller().SetEditMode(TutoEditorController::kModeComponents);
    // Puts the controller to work on the editor's components first, so that the resets below take
    // them away from under a window in use.
    Controller().RefreshHighlights();
    // The reverse of the fixture's own order: builder and root go while the window still exists.
    mBuilder.reset();
    mRoot.reset();
    mWindow.reset();

    // Builds a new GUI too, since the first one was destroyed above.
    ASSERT_NO_FATAL_FAILURE(Open());
    Load("Basics");
    mWindow.reset();
    // No expectation follows this click. The point is that it runs without reaching anything of
    // the window that was just deleted.
    Click("Button A");
    // A new window after the old one attaches again.
    ASSERT_NO_FATAL_FAILURE(Open());
    // The tutorial loaded through the earlier window does not carry over: each window starts with
    // a controller of its own.
    EXPECT_FALSE(Controller().IsLoaded());
}

TEST_F(TutoEditorWindowTest, WithoutATutorialOnlyTheToolbarAndAnEmptyListShow)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(Controller().IsLoaded());
    EXPECT_TRUE(Content().GetRows().empty());
    EXPECT_TRUE(Toolbar().isVisible());
    EXPECT_TRUE(Content().GetViewport().isVisible());
    // The list's type is spelled out because the pointers are of different classes, from which no
    // common element type could be deduced.
    for (juce::Component* hidden :
         std::initializer_list<juce::Component*>{&Content().GetStepEditor(), &Content().GetNewStepButton(),
                                                 &Content().GetMoveUpButton(), &Content().GetMoveDownButton()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->getName();
    // Normal state: the menu and the empty title; "Save" waits for a tutorial.
    EXPECT_TRUE(Toolbar().GetMenuButton().isVisible());
    EXPECT_TRUE(Toolbar().GetTitleLabel().isVisible());
    EXPECT_FALSE(Toolbar().GetSaveButton().isVisible());
    // Visible because the fixture opens the window in builder mode unless told otherwise.
    EXPECT_TRUE(Toolbar().GetMigrationButton().isVisible());

    const juce::Image shot = Shot("tuto-editor-empty");
    // The button's bounds are relative to the toolbar but are used on a picture of the whole
    // content. This works as long as the toolbar sits at the content's top left corner.
    EXPECT_GT(LightPixels(shot, Toolbar().GetMenuButton().getBounds()), 20) << "no text on the menu button";
    EXPECT_GT(LightPixels(shot, Toolbar().GetMigrationButton().getBounds()), 20) << "no migration button";
    EXPECT_EQ(Rgb(shot, 300, 15), 0x27272Du) << "toolbar background";
    // The next two points lie on either side of x = 480, where the list ends and the step editor
    // would begin. Both must show the plain background.
    EXPECT_EQ(Rgb(shot, 100, 200), 0x1B1B20u) << "empty list";
    EXPECT_EQ(Rgb(shot, 900, 400), 0x1B1B20u) << "no step editor";
    // The strip is the lowest 30 pixels of the 864 high window, across the list's width, where the
    // step buttons are drawn once a tutorial is loaded.
    EXPECT_EQ(LightPixels(shot, {0, 834, 480, 30}), 0) << "no New Step";
}

TEST_F(TutoEditorWindowTest, TheListShowsEveryStepWithTheCurrentOneFramed)
{
    // The line feed comes after the 51st character, beyond the cut at 50, so it has no effect on
    // the shown title.
    const std::string longTitle = "A title that runs on for more than fifty characters\nin all";
    // The character reference puts a line feed inside the second title. Its row must read
    // "Second", in one piece.
    WriteTutorial("Basics", R"(<screen cond="next" title="First"/><screen cond="next" title="Sec&#10;ond"/>)"
                            R"(<screen cond="next" title=")" +
                                longTitle + R"("/>)");
    ASSERT_NO_FATAL_FAILURE(Open());
    Load("Basics");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Step 1: |First|0|*", "Step 2: |Second|1|",
                                        "Step 3: |" + TutoStepItem::ShownTitle(longTitle).toStdString() + "|2|"}));
    // The text up to "characters" is 51 characters long, so exactly the final "s" is cut off.
    EXPECT_EQ(TutoStepItem::ShownTitle(longTitle).toStdString(), "A title that runs on for more than fifty character");
    // Line feeds go after the cut: a title's first 50 characters, shown joined.
    EXPECT_EQ(TutoStepItem::ShownTitle(std::string(48, 'a') + "\nbc").toStdString(), std::string(48, 'a') + "b");
    // A line feed at the very end is dropped as well, not only one between words.
    EXPECT_EQ(TutoStepItem::ShownTitle("Line\nfeeds\n").toStdString(), "Linefeeds");
    // Characters, not bytes: accented letters and a typographic quote.
    std::string accents;
    // Each of these letters takes two bytes. A cut at 50 bytes would leave 25 letters instead of
    // 50.
    for (int i = 0; i < 60; ++i)
        accents += "\xC3\xA9";
    EXPECT_EQ(TutoStepItem::ShownTitle(accents).length(), 50);
    // The quote takes three bytes but is a single character, the 50th. It must stay whole while
    // the "s" after it, the 51st, goes.
    const std::string quoted = std::string(49, 'a') + "\xE2\x80\x99s";
    EXPECT_EQ(TutoStepItem::ShownTitle(quoted).toStdString(), std::string(49, 'a') + "\xE2\x80\x99");
    for (juce::Component* shown :
         std::initializer_list<juce::Component*>{&Content().GetStepEditor(), &Content().GetNewStepButton(),
                                                 &Content().GetMoveUpButton(), &Content().GetMoveDownButton()})
        EXPECT_TRUE(shown->isVisible());
    // Rows 35 high from the list's top, 20 in from its left, w/3 - 60 wide.
    const auto& rows = Content().GetRows();
    // The second row starts one row height down, at 35, and is 480 - 60 = 420 wide. These are
    // positions within the list, not within the window.
    EXPECT_EQ(rows[1]->getBounds(), juce::Rectangle<int>(20, 35, 1440 / 3 - 60, 35));
    EXPECT_EQ(Content().GetStepEditor().getBounds(), juce::Rectangle<int>(480, 0, 960, Content().getHeight()));

    const juce::Image shot = Shot("tuto-editor-steps");
    // Row 1 (current) framed in its border colour, row 2 not.
    EXPECT_EQ(Rgb(shot, 21, 30 + 17), 0x007491u) << "border of the current row";
    // x = 21 is one pixel inside the row's left edge at 20. y is the 30 pixels above the list, one
    // row of 35, and 17 more to reach the middle of the second row.
    EXPECT_EQ(Rgb(shot, 21, 30 + 35 + 17), 0x27272Du) << "row 2 unframed";
    EXPECT_EQ(Rgb(shot, 10, 30 + 17), 0x1B1B20u) << "left of the rows";
    // The area lies 20 pixels in from the row's left edge and 7 below its top, where the number
    // label is drawn.
    EXPECT_GT(LightPixels(shot, {20 + 20, 30 + 35 + 7, 50, 20}), 20) << "no \"Step 2: \"";
    EXPECT_GT(LightPixels(shot, {0, 834, 480, 30}), 40) << "no step buttons";
    EXPECT_EQ(Rgb(shot, 900, 400), 0x27272Du) << "no step editor";
    EXPECT_GT(LightPixels(shot, {480, 0, 960, 30}), 100) << "no title row in the step editor";
}

TEST_F(TutoEditorWindowTest, ClicksOnARowSelectItsStepAndRemoveDeletesIt)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    Load("Basics");
    // A row is itself a button, so it is pressed like the others. Index 2 is the third row.
    Press(*Content().GetRows()[2]);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |First|0|", "Step 2: |Second|1|", "Step 3: |Third|2|*"}));
    // "Remove" on a row that is not current: the current step stays. The row
    // is destroyed by the notification its own handler sends.
    Press(Content().GetRows()[0]->GetRemoveButton());
    // The remaining rows are numbered anew from 1, but keep their ids 1 and 2.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Second|1|", "Step 2: |Third|2|*"}));
    // Here the current step itself is removed, and the one left becomes current. The rows are
    // fetched again for each press because a removal destroys row objects, and a reference kept
    // from before could dangle.
    Press(Content().GetRows()[1]->GetRemoveButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Second|1|*"}));
    // Hover: filled in its colour while the pointer is over the row.
    TutoStepItem& row = *Content().GetRows()[0];
    // The handlers are called directly with made-up events, so the result does not depend on where
    // the X server's pointer is.
    row.mouseEnter(MouseAt(row, 5, 5));
    EXPECT_TRUE(row.IsHovered());
    const juce::Image hovered = Shot("tuto-editor-hover");
    EXPECT_EQ(Rgb(hovered, 100, 30 + 5), 0x47474Du);
    row.mouseExit(MouseAt(row, 5, 5));
    EXPECT_FALSE(row.IsHovered());
}

TEST_F(TutoEditorWindowTest, MovesExchangeTheStepsInTheListAndTheFile)
{
    // The category element between the first two steps shows whether a move exchanges only the
    // steps or shifts the other elements of the file too.
    WriteTutorial("Basics", R"(<screen cond="next" title="First"/><category title="x"/>)"
                            R"(<screen cond="next" title="Second"/><screen cond="next" title="Third"/>)");
    ASSERT_NO_FATAL_FAILURE(Open());
    Load("Basics");
    // The first step cannot go up.
    Press(Content().GetMoveUpButton());
    EXPECT_EQ(Rows()[0], "Step 1: |First|0|*");
    Press(Content().GetMoveDownButton());
    // The moved step stays current and both steps take their ids along, so the ids no longer
    // follow the row order.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Second|1|", "Step 2: |First|0|*", "Step 3: |Third|2|"}));
    ASSERT_TRUE(Controller().SaveTutorial());
    const std::string saved = Read(mTutorials / "Basics.xml");
    const auto at = [&saved](const char* inText) { return saved.find(inText); };
    // The two steps have changed places around the category, which is still second in the file.
    EXPECT_LT(at("\"Second\""), at("<category"));
    EXPECT_LT(at("<category"), at("\"First\""));
    EXPECT_LT(at("\"First\""), at("\"Third\""));
    // Two presses but one move: the first brings the step to the end, the second finds it there
    // and changes nothing.
    Press(Content().GetMoveDownButton());
    Press(Content().GetMoveDownButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Second|1|", "Step 2: |Third|2|", "Step 3: |First|0|*"}));
    Press(Content().GetMoveUpButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Second|1|", "Step 2: |First|0|*", "Step 3: |Third|2|"}));

    // One step: neither move does anything.
    WriteTutorial("One", R"(<screen cond="next" title="Only"/>)");
    Load("One");
    Press(Content().GetMoveDownButton());
    Press(Content().GetMoveUpButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Only|0|*"}));
    // The new step goes to the end, becomes current and gets the next id, 1. A step without a
    // title is listed as "No Title".
    Press(Content().GetNewStepButton());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Step 1: |Only|0|", "Step 2: |No Title|1|*"}));
}

TEST_F(TutoEditorWindowTest, NewTutorialNamesAreCheckedThenCreatedAndLoaded)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    // Has to exist before the first menu is opened. As a local it is destroyed before the fixture
    // takes the window down.
    ScriptedModals modals;
    modals.mMenuAnswers = {TutoEditorToolbar::kNew};
    Press(Toolbar().GetMenuButton());
    ASSERT_EQ(modals.mMenus.size(), 1u);
    // Tutorials get ids from 8 upwards, after the fixed commands 1 to 7, so the one file in the
    // folder is item 8.
    EXPECT_EQ(modals.mMenus[0], "1:New 2:Duplicate Load[8:Basics ] | 7:Parse Google Docs | 3:Delete 4:Export "
                                "5:Export All | 6:Run Tuto ");
    EXPECT_EQ(modals.mMenuWidths[0], Toolbar().GetMenuButton().getWidth());
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kTitleEntry);
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    EXPECT_FALSE(Content().GetViewport().isVisible());
    EXPECT_TRUE(Toolbar().GetTitlePrompt().isVisible());

    // Refused names: nothing is created, the entry stays; the message itself
    // is refused again (it holds "!").
    for (const char* name : {"a/b", "T:2", "\xC3\xA9t\xC3\xA9", "..", ""})
    {
        // The names cover a path separator, a colon, letters outside ASCII, the parent folder and
        // an empty entry. The message replaces the typed name in the entry itself, so each round
        // has to set its text again.
        ConfirmName(name);
        EXPECT_EQ(Toolbar().GetTitleEditor().getText(), "Wrong character in tutorial name !") << name;
        EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kTitleEntry) << name;
    }
    Press(Toolbar().GetConfirmSaveButton());
    EXPECT_EQ(Toolbar().GetTitleEditor().getText(), "Wrong character in tutorial name !");
    // Counts the entries of the folder: only Basics.xml is there, so no refused name has left a
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(mTutorials), fs::directory_iterator()), 1);

    // An accepted name does it all in one press: the file is created, loaded, and the toolbar
    // returns to its normal state.
    ConfirmName("T2");
    EXPECT_TRUE(fs::is_regular_file(mTutorials / "T2.xml"));
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kNormal);
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "T2");
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_TRUE(Controller().IsLoaded());
    EXPECT_EQ(fs::path(Controller().GetCurrentPath()).filename(), "T2.xml");
    // A new tutorial is not empty: it starts with one step titled "Empty Title", which is current.
    EXPECT_EQ(Rows(), std::vector<std::string>{"Step 1: |Empty Title|0|*"});

    // A name that exists: the label over the prompt, still in title entry.
    modals.mMenuAnswers = {TutoEditorToolbar::kDuplicate};
    Press(Toolbar().GetMenuButton());
    // New and Duplicate share the same title entry. This flag is what tells them apart when the
    // name is confirmed.
    EXPECT_TRUE(Toolbar().IsDuplicating());
    ConfirmName("Basics");
    EXPECT_TRUE(Toolbar().GetNameExistsLabel().isVisible());
    EXPECT_EQ(Toolbar().GetNameExistsLabel().getText(), "Name already exists, save under another name.");
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kTitleEntry);
    // The refused name must leave the existing tutorial exactly as it was.
    EXPECT_EQ(Read(mTutorials / "Basics.xml"), "<rootnode>" + std::string(kThreeSteps) + "</rootnode>");
    // The duplicate copies the open tutorial.
    ConfirmName("T3");
    // T2 is still the open tutorial, since the attempt with the existing name loaded nothing. The
    // copy therefore equals T2 and not Basics.
    EXPECT_EQ(Read(mTutorials / "T3.xml"), Read(mTutorials / "T2.xml"));
    EXPECT_FALSE(Toolbar().GetNameExistsLabel().isVisible());
    EXPECT_FALSE(Toolbar().IsDuplicating());
}

TEST_F(TutoEditorWindowTest, DeleteAndCancelReturnToTheNormalState)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    ScriptedModals modals;
    EXPECT_TRUE(Toolbar().GetMigrationButton().isVisible());
    modals.mMenuAnswers = {TutoEditorToolbar::kNew};
    Press(Toolbar().GetMenuButton());
    Press(Toolbar().GetCancelButton());
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kNormal);
    // Cancelling returns to the normal state but not to the first look: the migration button is
    // gone and "Save" shows, although no tutorial has been loaded.
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_TRUE(Content().GetViewport().isVisible());

    // The load item: the title, "Save", and the migration stays hidden.
    modals.mMenuAnswers = {TutoEditorToolbar::kFirstTutorial};
    Press(Toolbar().GetMenuButton());
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "Basics");
    EXPECT_EQ(Rows().size(), 3u);

    modals.mMenuAnswers = {TutoEditorToolbar::kDelete};
    Press(Toolbar().GetMenuButton());
    // The command only asks. The file is untouched until "Yes" is pressed, and "No" leaves the
    // tutorial open.
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kDeleteConfirmation);
    EXPECT_TRUE(Toolbar().GetDeletePrompt().isVisible());
    Press(Toolbar().GetNoButton());
    EXPECT_TRUE(fs::exists(mTutorials / "Basics.xml"));
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kNormal);

    modals.mMenuAnswers = {TutoEditorToolbar::kDelete};
    Press(Toolbar().GetMenuButton());
    Press(Toolbar().GetYesButton());
    EXPECT_FALSE(fs::exists(mTutorials / "Basics.xml"));
    // After the deletion the title, the rows and the step editor are cleared, while "Save" stays
    // visible with nothing to save.
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "");
    EXPECT_EQ(Toolbar().GetState(), TutoEditorToolbar::kNormal);
    EXPECT_TRUE(Toolbar().GetSaveButton().isVisible());
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
    EXPECT_FALSE(Content().GetStepEditor().isVisible());
    EXPECT_TRUE(Rows().empty());
    // Saving then writes nothing.
    Press(Toolbar().GetSaveButton());
    EXPECT_FALSE(fs::exists(mTutorials / "Basics.xml"));
}

// "Migration" shows in builder mode until it has run; never without it.
TEST_F(TutoEditorWindowTest, TheMigrationButtonShowsInBuilderModeUntilUsed)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(Toolbar().GetMigrationButton().isVisible());
    Press(Toolbar().GetMigrationButton());
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());

    // The mode is passed when the window opens, so the other case needs a new window.
    mWindow.reset();
    mBuilderMode = false;
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_FALSE(Toolbar().GetMigrationButton().isVisible());
}

TEST_F(TutoEditorWindowTest, ALoadItemBeyondTheListIsLogged)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    uitest::LogCapture log;
    // Lets debug lines of this category through. It must be set before the commands below, or
    // their messages might not be recorded.
    CLog::GetInstance()->SetCategoryLevel("TutoEditor", kLogDebug);
    // Calls the command without a menu, which could not offer this id: the only tutorial has 8, so
    // 9 is the first one past the list. The second call, with 8 + 40 = 48, is far beyond it.
    Toolbar().RunMenuCommand(TutoEditorToolbar::kFirstTutorial + 1);
    Toolbar().RunMenuCommand(TutoEditorToolbar::kFirstTutorial + 40);
    std::vector<std::string> texts;
    // Other categories may log in the meantime, so only the toolbar's own lines are compared.
    for (const auto& line : log.TakeLines())
        if (line.mCategory == "TutoEditor")
            texts.push_back(line.mText);
    EXPECT_EQ(texts, (std::vector<std::string>{"[ButtonClicked] id 9 not found", "[ButtonClicked] id 48 not found"}));
    EXPECT_FALSE(Controller().IsLoaded());
    EXPECT_EQ(Toolbar().GetTitleLabel().getText(), "");
}

TEST_F(TutoEditorWindowTest, ExportsGoToTheChosenFolder)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    ScriptedModals modals;
    const fs::path target = mFolder / "exports";
    fs::create_directories(target);
    Load("Basics");
    // Cancelled: nothing.
    Toolbar().RunMenuCommand(TutoEditorToolbar::kExport);
    // mFolder has not been set yet, so the chooser answered as cancelled.
    EXPECT_TRUE(fs::is_empty(target));
    modals.mFolder = target.string();
    Toolbar().RunMenuCommand(TutoEditorToolbar::kExport);
    EXPECT_TRUE(fs::is_regular_file(target / "Basics.xml"));
    Toolbar().RunMenuCommand(TutoEditorToolbar::kExportAll);
    // The cancelled chooser is the first of the three, which is why the texts below are read from
    // index 1. The assertion keeps those reads in range.
    ASSERT_EQ(modals.mChoosers.size(), 3u);
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(modals.mChoosers[1], "Export current tutorial into: |" + cwd + "|*");
    EXPECT_EQ(modals.mChoosers[2], "Export all tutorials into: |" + cwd + "|*");
    // Archives are counted by extension, so the test does not depend on the name the export gives
    // them.
    int archives = 0;
    for (const auto& entry : fs::directory_iterator(target))
        archives += entry.path().extension() == ".zip" ? 1 : 0;
    EXPECT_EQ(archives, 1);
}

// A failed file operation is shown to the author with its place; the
// editor stays as it was. "Export" with no tutorial open is such a failure:
// the author chose a folder and gets no file.
TEST_F(TutoEditorWindowTest, AFailedExportIsShownWithItsFolder)
{
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    ScriptedModals modals;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    // The message box it raised, dismissed; and the line logged with it.
    const auto exportShown = [&](const fs::path& inFolder) {
        modals.mFolder = inFolder.string();
        // The capture starts before the command, so that it includes lines logged while the export
        // runs.
        uitest::LogCapture log;
        Toolbar().RunMenuCommand(TutoEditorToolbar::kExport);
        juce::AlertWindow* alert = nullptr;
        // The message box may come up only after the command has returned, so the desktop's
        // windows are searched again until an alert is found or the wait ends.
        testsupport::PumpUntil([&alert] {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* window = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
                    alert = window;
            return alert != nullptr;
        });
        std::string logged;
        for (const auto& line : log.TakeLines())
            if (line.mText.find("failed") != std::string::npos)
                logged = line.mText;
        // Returned as text, so that the caller's comparison fails and prints it instead of a null
        // pointer being used below.
        if (alert == nullptr)
            return std::string("no message");
        // The title is copied before the box is dismissed, since the box may be deleted by that.
        const std::string title = alert->getName().toStdString();
        alert->exitModalState(0);
        // Lets the dismissal finish. Otherwise the next call's search could find this box again.
        Pump();
        return title + "|" + logged;
    };

    const fs::path target = mFolder / "exports";
    fs::create_directories(target);
    const std::string none = exportShown(target);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the window's title.
    EXPECT_EQ(none.rfind("Tutorial Editor|", 0), 0u) << none;
    EXPECT_NE(none.find("Exporting the tutorial into " + target.string() +
                        " failed: No tutorial is open: there is nothing to export"),
              std::string::npos)
        << none;
    EXPECT_TRUE(fs::is_empty(target));

    Load("Basics");
    const fs::path notAFolder = mFolder / "a file";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the export is given its path as a folder.
    std::ofstream(notAFolder) << "x";
    const std::string failed = exportShown(notAFolder);
    EXPECT_EQ(failed.rfind("Tutorial Editor|", 0), 0u) << failed;
    EXPECT_NE(failed.find("Exporting the tutorial into " + notAFolder.string() + " failed: "), std::string::npos)
        << failed;
    // The file in the folder's place keeps its content, and the three rows show that the tutorial
    // is still open.
    EXPECT_EQ(Read(notAFolder), "x");
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(TutoEditorWindowTest, RunTutoSavesAndRunsTheTutorialInTheEditor)
{
    // With a second tutorial in the folder, running the wrong one would show in the index check.
    WriteTutorial("Alpha", R"(<screen cond="next" title="A"/>)");
    WriteTutorial("Basics", kThreeSteps);
    ASSERT_NO_FATAL_FAILURE(Open());
    // Without a tutorial nothing runs.
    Toolbar().RunMenuCommand(TutoEditorToolbar::kRunTuto);
    EXPECT_EQ(mAction->GetCurrentStep(), nullptr);

    Load("Basics");
    // An edit made only in memory. Finding it first in the file and then in the runtime shows that
    // the command saves before it runs.
    Controller().GetCurrentStepController()->AddSubstep({"Edited", 2});
    Toolbar().RunMenuCommand(TutoEditorToolbar::kRunTuto);
    EXPECT_NE(Read(mTutorials / "Basics.xml").find("text=\"Edited\""), std::string::npos) << "not saved first";
    const auto names = mAction->GetTutoNames();
    const int index = mAction->GetTutoIdFromName("Basics");
    // Asserted before the conversion to an unsigned index, which would turn a negative id into a
    // huge one.
    ASSERT_GE(index, 0);
    EXPECT_EQ(mAction->GetCurrentTutorialIndex(), index);
    // The runtime runs the saved version: its first step holds the new text.
    ASSERT_LT(static_cast<std::size_t>(index), mAction->GetTutorials().size());
    const Tutorial& running = mAction->GetTutorials()[static_cast<std::size_t>(index)];
    // front() on an empty list is undefined, hence the assertion.
    ASSERT_FALSE(running.mSteps.empty());
    const auto& texts = running.mSteps.front().mScreen.mTexts;
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const TutoText& inText) { return inText.mText == "Edited"; }));
}

// The import dialog with its texts; "Parse" calls the import with the typed
// id and shows its message in place of the warning; a failure keeps it open.
TEST_F(TutoEditorWindowTest, TheImportDialogAsksForTheDocumentAndParses)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    ScriptedModals modals;
    std::vector<std::string> seen;
    int result = 0;
    // Runs inside RunMenuCommand, so the lambda may refer to the locals above. Six texts are taken
    // before the button is pressed and the seventh after it.
    modals.mDialog = [&](VorlakeDialog& ioDialog) {
        seen.push_back(ioDialog.getName().toStdString());
        seen.push_back(ioDialog.GetWindowTitle());
        seen.push_back(ioDialog.GetDescriptionLabel().getText().toStdString());
        const juce::TextEditor* field = ioDialog.FindTextField("tuto_id");
        seen.push_back(field != nullptr ? field->getText().toStdString() : "(no field)");
        seen.push_back(ioDialog.GetButton(0).getButtonText().toStdString());
        // Two flags written as digits: "11" means that the dialog is centred on the toolbar and
        // always on top.
        seen.push_back(std::to_string(ioDialog.GetCentreComponent() == &Toolbar()) +
                       std::to_string(ioDialog.IsAlwaysOnTop()));
        ioDialog.PressButton(0);
        seen.push_back(ioDialog.GetDescriptionLabel().getText().toStdString());
        // Read before the dialog is closed, since the result is meant to show what the button
        // alone has done.
        result = ioDialog.GetModalResult();
        ioDialog.Close();
    };
    Toolbar().RunMenuCommand(TutoEditorToolbar::kParseDocument);
    // Also shows that the dialog came up exactly once, and keeps the reads below in range.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], "TEST");
    EXPECT_EQ(seen[1], "Parse Tutorials from Google Docs");
    EXPECT_EQ(seen[2], TutoEditorToolbar::kImportWarning);
    // The field starts with this text, and the routine presses "Parse" without changing it, so it
    // is what the failing import is given as its id.
    EXPECT_EQ(seen[3], "Tuto ID");
    EXPECT_EQ(seen[4], "Parse");
    EXPECT_EQ(seen[5], "11");
    EXPECT_NE(seen[6], seen[2]) << "the import's message replaces the warning";
    EXPECT_FALSE(seen[6].empty());
    EXPECT_EQ(result, -1) << "a failed import keeps the dialog open";
    EXPECT_NE(Toolbar().GetImportDialog(), nullptr);
}
