// Popups and windows built from GUI XML (opening, placement, the overlay,
// Escape, focus, the window's title bar and close button) and the hover help:
// the message manager, its popup delay on a stepped clock, the description
// modes, the text bubble, and widgets deleted while their help shows.
#include "ALookAndFeel.h"
#include "WidgetTestSupport.h"
#include "tests/support/LazyPagesRequest.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "graphics/RenderContext.h"
#include "widgets/Combobox.h"
#include "widgets/midilearn/AutoScrollLabel.h"
#include "widgets/sequencer/StepSequencer.h"
#include "widgets/toplevel/ATopLevelComponent.h"
#include "widgets/toplevel/MessageManager.h"
#include "widgets/toplevel/TooltipManager.h"

#include "basictools/Exception.h"
#include "tests/support/MessageLoopWaits.h"

#include <cstdlib>

namespace
{
using namespace widgettest;

juce::Image Snapshot(juce::Component& ioComponent)
{
    juce::Image image(juce::Image::ARGB, ioComponent.getWidth(), ioComponent.getHeight(), true);
    juce::Graphics graphics(image);
    ioComponent.paintEntireComponent(graphics, true);
    return image;
}

void WritePng(const juce::Image& inImage, const std::string& inName)
{
    const char* folder = std::getenv("KYV_PNG_DIR");
    const juce::File file(juce::String(folder != nullptr ? folder : ".") + "/" + inName);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(inImage, stream);
}

// A GUI with shared components (hover help) as well as components.
class TopLevelTest : public WidgetBuildTest
{
protected:
    TopLevelTest()
    {
        mModel.Add({"Cutoff", "Cutoff", {}, 0.65f, 0.65f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
        mModel.SetDescription(mModel.FindId("Cutoff"), "Opens the filter");
    }
    ~TopLevelTest() override
    {
        if (mRoot != nullptr && mRoot->isOnDesktop())
            mRoot->removeFromDesktop();
    }

    bool BuildWithShared(const std::string& inShared, const std::string& inComponents,
                         const std::string& inActions = {}, int inFlags = 0, const std::string& inConstants = {})
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(300, 200);
        mRoot->setVisible(true);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << "<rootnode>" << inConstants << "<sharedcomponents>" << inShared
                            << "</sharedcomponents><components x=\"0\" y=\"0\">" << inComponents
                            << "</components><actions>" << inActions << "</actions></rootnode>";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        kyvtest::ApplyBuildRequest(*mBuilder, inFlags);
        mBuilder->mEarlyPopupContext = mEarlyPopupContext;
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // The builder switch an instrument view's builder has on.
    bool mEarlyPopupContext = false;
    // Puts the root in a window, so that the keyboard focus can move.
    bool OnDesktop()
    {
        mRoot->addToDesktop(0);
        mRoot->setVisible(true);
        testsupport::PumpPosted();
        return mRoot->isShowing();
    }
    static bool Press(juce::Component& ioComponent, int inKey, juce::ModifierKeys inModifiers = {})
    {
        return ioComponent.keyPressed(juce::KeyPress(inKey, inModifiers, 0));
    }

    ATopLevelComponent& TopLevel(const char* inName = "T") { return Get<ATopLevelComponent>(inName); }
};

// -- Top-level components -----------------------------------------------------------------------

TEST_F(TopLevelTest, EscapeClosesOnlyWithoutModifiersAndTheFocusGoesBack)
{
    ASSERT_TRUE(BuildWithShared({}, R"(<button title="B" x="10" y="10" w="40" h="20"/>
        <toplevel title="T" x="0" y="0" w="101" h="60" close-on-escape="1"/>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& popup = TopLevel();
    auto& button = Get<SmartComponent>("B");
    EXPECT_FALSE(popup.isVisible()) << "a toplevel starts closed";
    button.grabKeyboardFocus();
    ASSERT_TRUE(button.hasKeyboardFocus(false));

    popup.OpenComponent();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.GetTransparentPanel().isVisible());
    EXPECT_TRUE(popup.hasKeyboardFocus(false));
    EXPECT_EQ(popup.GetFocusOwner(), &button);

    EXPECT_FALSE(Press(popup, juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(popup.isVisible()) << "Shift+Escape leaves it open";
    EXPECT_TRUE(Press(popup, juce::KeyPress::escapeKey)) << "Escape is consumed";
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.GetTransparentPanel().isVisible());
    EXPECT_TRUE(button.hasKeyboardFocus(false)) << "the focus is back on the widget that had it";
    EXPECT_EQ(popup.GetFocusOwner(), nullptr);
}

TEST_F(TopLevelTest, KeyOptionsDecideWhatIsUsed)
{
    const struct
    {
        const char* mAttributes;
        bool mEscapeUsed;
        bool mOpenAfterEscape;
        bool mLetterUsed;
    } cases[] = {
        {"", false, true, false},
        {R"(close-on-escape="1")", true, false, false},
        {R"(capture-all-keys="1")", true, true, true},
        {R"(capture-all-keys="1" close-on-escape="1")", true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(BuildWithShared({}, std::string(R"(<toplevel title="T" x="0" y="0" w="50" h="50" )") +
                                            c.mAttributes + "/>"))
            << Error();
        auto& popup = TopLevel();
        popup.OpenComponent();
        EXPECT_EQ(Press(popup, 'q'), c.mLetterUsed);
        EXPECT_EQ(Press(popup, juce::KeyPress::escapeKey), c.mEscapeUsed);
        EXPECT_EQ(popup.isVisible(), c.mOpenAfterEscape);
    }
}

TEST_F(TopLevelTest, OpeningCentresAndCoversTheParentWithItsOverlay)
{
    const struct
    {
        const char* mAttributes;
        juce::uint32 mOverlay;
    } cases[] = {
        {"", 0x00FFFFFFu},
        {R"(darkening-parent="1")", 0x80000000u},
        {R"(darkening-parent="1" darkening-color="C0102030")", 0xC0102030u},
        {R"(darkening-color="C0102030")", 0x00FFFFFFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(BuildWithShared({}, R"(<smartcomponent title="Under" x="0" y="0" w="300" h="200"/>
            <toplevel title="T" x="7" y="9" w="101" h="51" )" +
                                            std::string(c.mAttributes) + "/>"))
            << Error();
        auto& popup = TopLevel();
        sctest::SignalTrace trace;
        trace.WatchVoid(popup, "OpenFinished");
        popup.OpenComponent();
        EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(100, 75, 101, 51)) << "150 - 50, 100 - 25";
        EXPECT_EQ(popup.GetTransparentPanel().getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
        EXPECT_EQ(popup.GetTransparentPanel().GetBackground().GetColour().getARGB(), c.mOverlay);
        EXPECT_TRUE(popup.isAlwaysOnTop());
        EXPECT_EQ(trace.Take(), std::vector<std::string>{"OpenFinished"});
        // The overlay lies over the widgets of the parent, the popup over it.
        const int panel = mRoot->getIndexOfChildComponent(&popup.GetTransparentPanel());
        EXPECT_GT(panel, mRoot->getIndexOfChildComponent(&Get<SmartComponent>("Under")));
        EXPECT_GT(mRoot->getIndexOfChildComponent(&popup), panel);
        popup.CloseComponent();
        EXPECT_FALSE(popup.isAlwaysOnTop());
    }
    // The darkened frame as painted: the overlay darkens what lies beside the popup.
    ASSERT_TRUE(BuildWithShared({}, R"(<smartcomponent title="Under" x="0" y="0" w="300" h="200" bg-color="FFFFFFFF"/>
        <toplevel title="T" x="0" y="0" w="101" h="51" darkening-parent="1" bg-color="FF2060C0"/>)"))
        << Error();
    TopLevel().OpenComponent();
    const juce::Image frame = Snapshot(*mRoot);
    WritePng(frame, "toplevel_darkened.png");
    EXPECT_NEAR(frame.getPixelAt(10, 10).getRed(), 127, 1) << "white under black at alpha 128";
    EXPECT_EQ(frame.getPixelAt(150, 100).getARGB(), 0xFF2060C0u) << "the popup itself";
}

// The popups of the GUI file (shown from the start, not made closed by the
// factory) open as their options say: a message popup centred and darkening,
// a text-input popup only when its node asks for it.
TEST_F(TopLevelTest, FilePopupsOpenCentredAndDarkenedAsTheirOptionsSay)
{
    const struct
    {
        std::string mNode;
        juce::Rectangle<int> mBounds;
        juce::uint32 mOverlay;
    } cases[] = {
        {R"(<message-popup title="MessagePopup" x="7" y="9" w="100" h="50">)" +
             kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)",
         {100, 75, 100, 50},
         0x80000000u},
        {R"(<message-popup title="MessagePopup" x="7" y="9" w="100" h="50" darkening-color="C0102030">)" +
             kyvtest::MessagePopupParts("MessagePopup", 100, 50) + R"(</message-popup>)",
         {100, 75, 100, 50},
         0xC0102030u},
        {R"(<message-popup title="MessagePopup" x="7" y="9" w="100" h="50" center-on-opening="0" )"
         R"(darkening-parent="0"><smartcomponent title="MessagePopup Title" x="4" y="2" w="92" h="8"/>)"
         R"(<smartcomponent title="MessagePopup Message" x="4" y="12" w="92" h="23"/></message-popup>)",
         {7, 9, 100, 50},
         0x00FFFFFFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mNode);
        ASSERT_TRUE(BuildWithShared({}, R"(<smartcomponent title="Under" x="0" y="0" w="300" h="200"/>)" + c.mNode))
            << Error();
        auto& popup = Get<ATopLevelComponent>("MessagePopup");
        popup.OpenComponent();
        EXPECT_EQ(popup.getBounds(), c.mBounds);
        EXPECT_EQ(popup.GetTransparentPanel().GetBackground().GetColour().getARGB(), c.mOverlay);
        popup.CloseComponent();
    }
}

// Popups paint through the ordinary paint pass, also once the editor has its
// OpenGL context: the warning a controller opens before the editor is in a
// window, and one opened afterwards, both show.
TEST_F(TopLevelTest, APopupPaintsWhetherOpenedBeforeOrAfterTheOpenGLContext)
{
    for (const bool openFirst : {true, false})
    {
        SCOPED_TRACE(openFirst ? "opened before the context" : "opened after it");
        ASSERT_TRUE(
            BuildWithShared({}, R"(<smartcomponent title="Under" x="0" y="0" w="300" h="200" bg-color="FFFFFFFF"/>
            <toplevel title="T" x="0" y="0" w="101" h="51" bg-color="FF2060C0"/>)"))
            << Error();
        auto& popup = TopLevel();
        if (openFirst)
            popup.OpenComponent();
        mRoot->PropagateToChildrenA();
        if (!openFirst)
            popup.OpenComponent();
        const juce::Image frame = Snapshot(*mRoot);
        if (openFirst)
            WritePng(frame, "toplevel_after_context.png");
        EXPECT_EQ(frame.getPixelAt(150, 100).getARGB(), 0xFF2060C0u) << "the popup";
        EXPECT_EQ(frame.getPixelAt(10, 10).getARGB(), 0xFFFFFFFFu) << "beside it";
        mRoot->PropagateToChildrenB();
    }
}

TEST_F(TopLevelTest, OverlayPressClosesWithCloseOnClickOnly)
{
    for (const bool closeOnClick : {false, true})
    {
        SCOPED_TRACE(closeOnClick);
        ASSERT_TRUE(BuildWithShared({}, std::string(R"(<toplevel title="T" x="0" y="0" w="50" h="50" )") +
                                            (closeOnClick ? R"(close-on-click="1")" : "") + "/>"))
            << Error();
        auto& popup = TopLevel();
        popup.OpenComponent();
        auto& panel = popup.GetTransparentPanel();
        panel.mouseDown(MouseAt(panel, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ(popup.isVisible(), !closeOnClick) << "it closes on the press";
    }
}

TEST_F(TopLevelTest, AnOverlayCanBeLeftOut)
{
    ASSERT_TRUE(BuildWithShared(
        {}, R"(<toplevel title="T" x="0" y="0" w="50" h="50" close-on-click="1" disable-transparent-overlay="1"/>)"))
        << Error();
    auto& popup = TopLevel();
    popup.OpenComponent();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTransparentPanel().getParentComponent(), nullptr);
}

TEST_F(TopLevelTest, ReferencePlacementFollowsTheReferenceAndFailuresKeepThePlace)
{
    ASSERT_TRUE(BuildWithShared({}, R"(<smartcomponent title="Top" x="20" y="10" w="40" h="20"/>
        <smartcomponent title="Anchor" x="20" y="100" w="40" h="20"/>
        <toplevel title="T" x="0" y="0" w="80" h="40" rf-container-ref="Top;Anchor"/>
        <toplevel title="Below" x="0" y="0" w="80" h="40" rf-container-ref="Anchor" rf-alignment="BORI"/>)"))
        << Error();
    auto& popup = TopLevel();
    popup.OpenComponent();
    EXPECT_EQ(popup.getPosition(), juce::Point<int>(20, 60)) << "above the last reference, left edges aligned";
    auto& below = TopLevel("Below");
    below.OpenComponent();
    EXPECT_EQ(below.getPosition(), juce::Point<int>(20, 120));
    Get<SmartComponent>("Anchor").setTopLeftPosition(40, 80);
    below.UpdatePosition();
    EXPECT_EQ(below.getPosition(), juce::Point<int>(40, 100)) << "it follows its reference";

    // Above "Top" the popup would leave its parent: it stays where it was.
    popup.SetReferencePosition("Top");
    EXPECT_EQ(popup.getPosition(), juce::Point<int>(20, 60));
    // A close brings the position of the file back.
    popup.CloseComponent();
    popup.OpenComponent();
    EXPECT_EQ(popup.getPosition(), juce::Point<int>(40, 40));
}

// Coordinates the file gives a popup hold at every opening, also after a close.
TEST_F(TopLevelTest, AFilesExplicitPlacementHoldsAfterAClose)
{
    ASSERT_TRUE(BuildWithShared({}, R"(<smartcomponent title="Anchor" x="20" y="100" w="40" h="20"/>
        <toplevel title="T" x="0" y="0" w="80" h="40" rf-container-ref="Anchor" rf-x="100" rf-y="30"/>)"))
        << Error();
    auto& popup = TopLevel();
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening);
        popup.OpenComponent();
        EXPECT_EQ(popup.getPosition(), juce::Point<int>(100, 30));
        popup.CloseComponent();
    }
}

// The options, the overlay switch and the close button take the GUI file's
// constants as well as 0 and 1.
TEST_F(TopLevelTest, BooleansTakeTheFilesConstants)
{
    const std::string constants =
        R"(<constants><double name="ON" value="1"/><double name="OFF" value="0"/></constants>)";
    ASSERT_TRUE(BuildWithShared({},
                                R"(<toplevel title="T" x="0" y="0" w="50" h="50" close-on-escape="ON"
                                             capture-all-keys="OFF" disable-transparent-overlay="OFF"/>
                                   <window title="W" x="0" y="0" w="200" h="100" window-title="Hi"
                                           show-close-button="OFF"/>)",
                                {}, 0, constants))
        << Error();
    auto& popup = TopLevel();
    popup.OpenComponent();
    EXPECT_FALSE(Press(popup, 'q'));
    EXPECT_TRUE(Press(popup, juce::KeyPress::escapeKey));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(Get<AWindow>("W").GetCloseButton().isVisible());
}

TEST_F(TopLevelTest, WindowTitleBarAndCloseButton)
{
    const struct
    {
        const char* mAttributes;
        int mSide;
        int mY;
    } cases[] = {
        {R"(title-height="26")", 40, -7},
        {R"(title-height="60")", 50, 5},
        {R"(title-height="26" close-button-size="20")", 20, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(
            BuildWithShared({}, std::string(R"(<window title="W" x="0" y="0" w="200" h="100" window-title="Hi" )") +
                                    c.mAttributes + "/>"))
            << Error();
        auto& window = Get<AWindow>("W");
        SmartComponent* found = window.FindChild("W_Close", false);
        ASSERT_NE(found, nullptr);
        SmartComponent& close = *found;
        EXPECT_EQ(&close, static_cast<SmartComponent*>(&window.GetCloseButton()));
        EXPECT_EQ(close.getBounds(), juce::Rectangle<int>(200 - c.mSide - c.mY, c.mY, c.mSide, c.mSide));
        window.OpenComponent();
        close.mouseDown(MouseAt(close, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
        close.mouseUp(MouseAt(close, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_FALSE(window.isVisible()) << "the close button closes the window";
    }

    // The painted bar scales with the window.
    ASSERT_TRUE(BuildWithShared(
        {},
        R"(<window title="W" x="0" y="0" w="200" h="100" window-title="Hi" title-bg-color="FFFF0000" bg-color="FF00FF00"/>)"))
        << Error();
    auto& window = Get<AWindow>("W");
    EXPECT_FLOAT_EQ(window.GetTitleRatio(), 0.26f);
    window.setSize(200, 200);
    const juce::Image image = Snapshot(window);
    WritePng(image, "toplevel_window.png");
    EXPECT_EQ(image.getPixelAt(5, 50).getARGB(), 0xFFFF0000u) << "inside the doubled bar";
    EXPECT_EQ(image.getPixelAt(5, 53).getARGB(), 0xFF00FF00u) << "below it";

    // The cross takes "close-button-hover-color" under the mouse, and keeps
    // the title's text colour without one.
    for (const bool withHover : {true, false})
    {
        SCOPED_TRACE(withHover);
        ASSERT_TRUE(
            BuildWithShared({}, std::string(R"(<window title="W" x="0" y="0" w="200" h="100" window-title="Hi" )") +
                                    R"(title-text-color="FF0000FF" )" +
                                    (withHover ? R"(close-button-hover-color="FFFF0000")" : "") + "/>"))
            << Error();
        auto& hovered = Get<AWindow>("W");
        Button& close = hovered.GetCloseButton();
        close.mouseEnter(MouseAt(close, 2.0f, 2.0f, {}));
        EXPECT_EQ(close.GetLookColour(SmartComponent::kTextColour, SmartComponent::kHoverLook).getARGB(),
                  withHover ? 0xFFFF0000u : 0xFF0000FFu);
        EXPECT_EQ(close.GetLookColour(SmartComponent::kTextColour, SmartComponent::kNormalLook).getARGB(), 0xFF0000FFu);
    }

    EXPECT_FALSE(BuildWithShared({}, R"(<window title="W" x="0" y="0" w="200" h="100"/>)"));
    EXPECT_NE(Error().find("window-title"), std::string::npos) << Error();
}

TEST_F(TopLevelTest, AParentThatIsNoSmartComponentFails)
{
    juce::Component plain;
    ATopLevelComponent popup("T", ATopLevelComponent::kCenterOnOpening);
    plain.addChildComponent(popup);
    EXPECT_EQ(guitest::MessageOf([&] { popup.UpdateAfterChildrenLoading(); }),
              "The parent component of toplevel T should be a smartcomponent");
    popup.OpenComponent();
    EXPECT_FALSE(popup.isVisible()) << "without a bound parent nothing opens";
}

// A focus owner or a parent deleted while the popup is open is forgotten.
TEST_F(TopLevelTest, DeletedFocusOwnerAndParentAreForgotten)
{
    ASSERT_TRUE(
        BuildWithShared({}, R"(<button title="B" x="10" y="10" w="40" h="20"/>
        <toplevel title="T" x="0" y="0" w="101" h="60"/>)",
                        R"(<accessibilitylayer title="Main Layer"><smartcomponent title="B"/></accessibilitylayer>)"))
        << Error();
    ASSERT_TRUE(OnDesktop());
    auto& popup = TopLevel();
    auto* owner = new SmartComponent("Owner");
    owner->setWantsKeyboardFocus(true);
    owner->setBounds(0, 150, 20, 20);
    mRoot->addAndMakeVisible(owner);
    owner->grabKeyboardFocus();
    ASSERT_TRUE(owner->hasKeyboardFocus(false));
    popup.OpenComponent();
    ASSERT_EQ(popup.GetFocusOwner(), owner);
    delete owner;
    EXPECT_EQ(popup.GetFocusOwner(), nullptr);
    popup.CloseComponent();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(Get<SmartComponent>("B").hasKeyboardFocus(false)) << "the first of the current layer has it";

    // A popup whose parent goes: nothing opens afterwards.
    auto parent = std::make_unique<SmartComponent>("P");
    parent->setSize(100, 100);
    ATopLevelComponent orphan("O", ATopLevelComponent::kCenterOnOpening);
    parent->addChildComponent(orphan);
    orphan.UpdateAfterChildrenLoading();
    EXPECT_EQ(orphan.GetParentSmartComponent(), parent.get());
    parent.reset();
    EXPECT_EQ(orphan.GetParentSmartComponent(), nullptr);
    orphan.OpenComponent();
    EXPECT_FALSE(orphan.isVisible());
}

// -- Hover help ----------------------------------------------------------------------------------

class HoverHelpTest : public TopLevelTest
{
protected:
    bool BuildHelp(const std::string& inManager, const std::string& inWidgets, int inFlags = 0)
    {
        if (!BuildWithShared(inManager,
                             R"(<autoscroll-label title="Toolbar_bottom_Description" x="0" y="180" w="300" h="20"/>)" +
                                 inWidgets,
                             {}, inFlags))
            return false;
        if (auto* manager = dynamic_cast<MessageManager*>(mBuilder->FindComponent(MessageManager::kName)))
            manager->mClock = [this] { return mNow; };
        return true;
    }
    MessageManager& Manager() { return Get<MessageManager>(MessageManager::kName); }
    ParamTooltipManager& Params() { return *mBuilder->GetShared().mParamTooltipManager; }
    TextTooltipManager& Texts() { return *mBuilder->GetShared().mTextTooltipManager; }
    // The text manager's bubble, off the desktop and on the stepped clock;
    // null when the display is not a bubble.
    Tooltip* SteppedBubble()
    {
        auto* bubble = dynamic_cast<Tooltip*>(Texts().GetDisplay());
        if (bubble != nullptr)
        {
            bubble->mUseDesktop = false;
            bubble->mClock = [this] { return mNow; };
        }
        return bubble;
    }
    std::string Description() { return Get<SmartComponent>("Toolbar_bottom_Description").GetText(); }
    // Steps the clock by the managers' 50 ms refresh until the popup opens;
    // the time of the opening, or -1.
    template <class M>
    double StepUntilShown(M& ioManager, double inLimit)
    {
        while (mNow < inLimit)
        {
            mNow += 50.0;
            ioManager.timerCallback();
            if (Manager().GetPopup().isVisible())
                return mNow;
        }
        return -1.0;
    }

    double mNow = 0.0;
};

TEST_F(HoverHelpTest, PopupOpensAfterItsDelayOnTheSteppedClock)
{
    const struct
    {
        const char* mAttributes;
        double mDelay;
    } cases[] = {{"", 350.0}, {R"(tooltip-delay-ms="120")", 120.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)", std::string(R"(<cursor title="M" x="10" y="10" w="60" h="20"
                                param="Cutoff" param-tooltip-popup="1" )") +
                                                          c.mAttributes + "/>"))
            << Error();
        auto& meter = Get<SmartComponent>("M");
        mNow = 0.0;
        meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
        EXPECT_FALSE(Manager().GetPopup().isVisible()) << "not at the entry";
        EXPECT_EQ(Description(), "Cutoff") << "the message shows at once";
        const double shown = StepUntilShown(Params(), 1000.0);
        EXPECT_GE(shown, c.mDelay);
        EXPECT_LE(shown, c.mDelay + 50.0);
        EXPECT_EQ(Manager().GetPopup().GetText(), "0.650");
        EXPECT_EQ(Manager().GetPopup().getParentComponent(), mRoot.get());

        meter.mouseExit(MouseAt(meter, 5.0f, 5.0f));
        EXPECT_FALSE(Manager().GetPopup().isVisible());
        EXPECT_EQ(Description(), "");
        EXPECT_FALSE(Params().isTimerRunning());
    }
}

// A sequencer stroke that leaves the pressed step takes that step's parameter
// help away until the release: the step's own drag events do not bring it
// back while the stroke paints the other steps.
TEST_F(HoverHelpTest, ASequencerStrokeKeepsThePressedStepsHelpAwayUntilTheRelease)
{
    for (const char* name : {"Len", "Pos", "S0", "S1"})
        mModel.Add({name, name, {}, 0.0f, 0.0f});
    ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)",
                          R"(<step-sequencer title="Seq" x="0" y="0" w="100" h="100" max-step="2" link="0" accent="0">
                               <multiple_params param="Len"/><multiple_params param="Pos"/>
                               <softbar title="Step0" x="0" y="0" w="50" h="100" param="S0"/>
                               <softbar title="Step1" x="50" y="0" w="50" h="100" param="S1"/>
                             </step-sequencer>)"))
        << Error();
    auto& step = Get<SmartComponent>("Step0");
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    step.mouseEnter(MouseAt(step, 10.0f, 50.0f));
    const std::string help = Description();
    ASSERT_NE(help, "");
    step.mouseDown(MouseEventAt(step, 10.0f, 50.0f, left, 10.0f, 50.0f));
    // The step tells its listeners in an order of their addresses: here the
    // sequencer hears each drag first, then the tooltip manager.
    auto& sequencer = Get<StepSequencer>("Seq");
    for (const float x : {70.0f, 75.0f, 80.0f})
    {
        const juce::MouseEvent drag = MouseEventAt(step, x, 40.0f, left, 10.0f, 50.0f);
        sequencer.OnMouseDrag(&step, drag);
        Params().OnMouseDrag(&step, drag);
        mNow += 50.0;
        Params().timerCallback();
        EXPECT_EQ(Description(), "") << "the stroke is over the other step at x " << x;
    }
    step.mouseUp(MouseEventAt(step, 80.0f, 40.0f, left, 10.0f, 50.0f));
    step.mouseEnter(MouseAt(step, 10.0f, 50.0f));
    EXPECT_EQ(Description(), help) << "back after the release";
}

// The dial, the distortion curve, the load meter and the keyboard selector
// only show their parameters: hovering them gives no parameter tooltip, whatever their node
// asks; a cursor over the same parameter takes one.
TEST_F(HoverHelpTest, DisplaysOfOneParameterTakeNoParameterTooltip)
{
    ASSERT_TRUE(
        BuildHelp(R"(<messagemanager/>)",
                  R"(<liveclock title="Clock" x="10" y="10" w="60" h="60" param="Cutoff" param-tooltip-popup="1"/>
                             <distortion-screen title="Curve" x="80" y="10" w="60" h="60" param-tooltip-popup="1">
                               <multiple_params param="Cutoff"/><multiple_params param="Wave"/></distortion-screen>
                             <cpumeter title="M" x="150" y="10" w="60" h="20" param="Cutoff" param-tooltip-popup="1"/>
                             <cursor title="K" x="220" y="10" w="60" h="20" param="Cutoff"/>
                             <keyboardselector title="Keys" x="10" y="80" w="200" h="40" nb-keys="25" first-key="48"
                                 white-inactive="FF808080" white-active="FFFFFFFF" black-inactive="FF000000"
                                 black-active="FF4040C0"
                                 param-tooltip-popup="1">
                               <multiple_params param="Cutoff" title="FirstNote"/>
                               <multiple_params param="Wave" title="LastNote"/></keyboardselector>
                             <curve-editor title="Editor" x="10" y="130" w="60" h="40" param-tooltip-popup="1">
                               <multiple_params param="Cutoff" title="Curve"/></curve-editor>
                             <curve-small-view title="Small" x="80" y="130" w="60" h="40" param-tooltip-popup="1">
                               <multiple_params param="Cutoff" title="Curve"/></curve-small-view>
                             <samplewaveformviewer title="Wave" x="150" y="130" w="60" h="40" param="Wave"
                                 param-tooltip-popup="1"/>
                             <softvumeter title="Soft" x="220" y="130" w="10" h="40" param="Cutoff"
                                 param-tooltip-popup="1"/>
                             <imagevumeter title="Image" x="235" y="130" w="10" h="40" param="Cutoff"
                                 param-tooltip-popup="1"/>
                             <vumeter title="Bar" x="250" y="130" w="10" h="40" param="Cutoff"
                                 param-tooltip-popup="1"/>
                             <vocalfilter title="Vocal" x="265" y="130" w="20" h="20" param-tooltip-popup="1">
                               <multiple_params param="Cutoff"/><multiple_params param="Wave"/></vocalfilter>)"))
        << Error();
    // The keyboard selector shows its notes the same way, the curve editor and
    // its small view their curves, the waveform viewer its sample, the meters
    // a level; the vocal filter pad reads no attribute but its parameters.
    for (const char* title : {"Keys", "Editor", "Small", "Wave", "Soft", "Image", "Bar", "Vocal"})
        EXPECT_EQ(Params().FindView(&Get<SmartComponent>(title)), nullptr) << title;
    const struct
    {
        const char* mTitle;
        bool mMapped;
    } cases[] = {{"Clock", false}, {"Curve", false}, {"M", false}, {"K", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTitle);
        auto& widget = Get<SmartComponent>(c.mTitle);
        EXPECT_EQ(Params().FindView(&widget) != nullptr, c.mMapped);
        auto* view = dynamic_cast<IViewControlled*>(&widget);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mTooltipPopup, false);
        ASSERT_EQ(view->GetEntries().size(), 1u);
        EXPECT_EQ(view->GetEntries()[0].mParamId, mModel.FindId("Cutoff"));
    }
}

// The simple high-pass/low-pass spectrum names its selected edge in a
// parameter tooltip: the node's display options register it.
TEST_F(HoverHelpTest, SimpleHpLpSpectrumTakesTheNodesTooltipOptions)
{
    const int stream = mModel.Add({"Stream", "Stream", {}, 0.0f, 0.0f});
    mModel.SetDataSize(stream, 8);
    mModel.SetStream(stream);
    mModel.Add({"Lp", "Lp", {}, 0.8f, 0.8f});
    ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)",
                          R"(<eq_spectrum title="EQ" x="10" y="10" w="200" h="80" nb-spectrum-streams="1"
                                 filter-curve-type="simple-hp-lp" param-tooltip-popup="1">
                               <multiple_params param="Stream" title="Spectrum Stream 1"/>
                               <multiple_params param="Cutoff" title="High Pass Frequency"/>
                               <multiple_params param="Lp" title="Low Pass Frequency"/></eq_spectrum>)"))
        << Error();
    auto& spectrum = Get<SmartComponent>("EQ");
    EXPECT_EQ(Params().FindView(&spectrum), dynamic_cast<IViewControlled*>(&spectrum));
    EXPECT_TRUE(dynamic_cast<IViewControlled&>(spectrum).mTooltipPopup);
}

TEST_F(HoverHelpTest, ClickingAComboboxHidesTheHelpAtOnce)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager text-popup-active="1"/>)",
                          R"(<combobox title="C" x="10" y="10" w="100" h="20" param="Wave" tooltip="Pick a wave"
                                       param-tooltip="0"/>
                             <smartcomponent title="S" x="10" y="40" w="100" h="20" tooltip="Other"/>)"))
        << Error();
    auto& box = Get<Combobox>("C");
    box.mouseEnter(MouseAt(box, 5.0f, 5.0f));
    ASSERT_GT(StepUntilShown(Texts(), 1000.0), 0.0);
    EXPECT_EQ(Manager().GetPopup().GetText(), "Pick a wave");
    Texts().onSmartComponentClicked(&box, MouseAt(box, 5.0f, 5.0f));
    EXPECT_FALSE(Manager().GetPopup().isVisible());
    EXPECT_EQ(Description(), "");
    EXPECT_EQ(Texts().GetCurrent(), nullptr);
    EXPECT_FALSE(Texts().isTimerRunning());

    // Any other click shows the help of the clicked widget at once.
    auto& other = Get<SmartComponent>("S");
    Texts().onSmartComponentClicked(&other, MouseAt(other, 5.0f, 5.0f));
    EXPECT_EQ(Description(), "Other");
    EXPECT_EQ(Texts().GetCurrent(), &other);
}

// A control that names a panel as its tooltip container shows its parameter
// there: the panel's name and value texts follow the control's name and
// value, a panel text of its own (a hint) stays, and a text-only widget next
// to it gets the plain bubble again. The panel is written hidden, so a build
// that makes hidden parts when they first show has not made its texts yet.
TEST_F(HoverHelpTest, AParameterPanelShowsTheNameAndTheCurrentValue)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager text-popup-active="1"/>)",
                          R"xml(<smartcomponent title="Panel" x="0" y="0" w="150" h="52" hide="1">
                               <label title="Panel_param_name" x="5" y="5" w="140" h="14" text=""/>
                               <label title="Panel_param_value" x="5" y="19" w="140" h="14" text=""/>
                               <label title="Panel Hint" x="5" y="33" w="140" h="14" text="Drag it"/>
                             </smartcomponent>
                             <combobox title="C" x="10" y="60" w="100" h="20" param="Wave" param-tooltip-popup="1"
                                       param-tooltip-name="Wave (Osc Wave)" tooltip-container="Panel"/>
                             <smartcomponent title="S" x="10" y="90" w="100" h="20" tooltip="Other"/>)xml",
                          kyvtest::kLazyPages))
        << Error();
    auto& box = Get<Combobox>("C");
    auto& popup = Manager().GetPopup();
    const auto text = [&](const char* inTitle) { return Get<SmartComponent>(inTitle).GetText(); };
    for (const auto& [index, value] : std::vector<std::pair<int, std::string>>{{0, "Saw"}, {2, "Sine"}})
    {
        SCOPED_TRACE(value);
        box.SetParamDiscreteIndex(-1, index, true);
        mNow = 0.0;
        box.mouseEnter(MouseAt(box, 5.0f, 5.0f));
        ASSERT_GT(StepUntilShown(Params(), 1000.0), 0.0);
        EXPECT_EQ(text("Panel_param_name"), "Wave (Osc Wave)");
        EXPECT_EQ(text("Panel_param_value"), value);
        EXPECT_EQ(text("Panel Hint"), "Drag it");
        EXPECT_EQ(popup.getWidth(), 150);
        EXPECT_EQ(popup.getHeight(), 52);
        EXPECT_EQ(Get<SmartComponent>("Panel").getParentComponent(), &popup);
        EXPECT_TRUE(Get<SmartComponent>("Panel").isVisible());
        box.mouseExit(MouseAt(box, 5.0f, 5.0f));
        EXPECT_FALSE(popup.isVisible());
    }
    auto& other = Get<SmartComponent>("S");
    mNow = 0.0;
    other.mouseEnter(MouseAt(other, 5.0f, 5.0f));
    ASSERT_GT(StepUntilShown(Texts(), 1000.0), 0.0);
    EXPECT_EQ(popup.GetText(), "Other");
    EXPECT_FALSE(Get<SmartComponent>("Panel").isVisible()) << "the bubble, not the panel";
}

// The help moving on while the popup still shows a panel (a click on another
// widget shows its help at once): the new widget's text is in the bubble, not
// in the previous widget's panel.
TEST_F(HoverHelpTest, HelpMovingOnFromAPanelLeavesThePanel)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager text-popup-active="1"/>)",
                          R"xml(<smartcomponent title="Panel" x="0" y="0" w="150" h="52" hide="1">
                               <label title="Panel_param_name" x="5" y="5" w="140" h="14" text=""/>
                               <label title="Panel_param_value" x="5" y="19" w="140" h="14" text=""/>
                             </smartcomponent>
                             <combobox title="C" x="10" y="60" w="100" h="20" param="Wave" param-tooltip-popup="1"
                                       param-tooltip-name="Wave (Osc Wave)" tooltip-container="Panel"/>
                             <smartcomponent title="S" x="10" y="90" w="100" h="20" tooltip="Other"/>)xml"))
        << Error();
    auto& box = Get<Combobox>("C");
    auto& popup = Manager().GetPopup();
    auto& panel = Get<SmartComponent>("Panel");
    box.mouseEnter(MouseAt(box, 5.0f, 5.0f));
    ASSERT_GT(StepUntilShown(Params(), 1000.0), 0.0);
    ASSERT_TRUE(panel.isVisible());
    ASSERT_TRUE(popup.isVisible());

    auto& other = Get<SmartComponent>("S");
    Texts().onSmartComponentClicked(&other, MouseAt(other, 5.0f, 5.0f));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetText(), "Other");
    EXPECT_FALSE(panel.isVisible()) << "the bubble, not the panel";
    EXPECT_EQ(Get<SmartComponent>("Panel_param_name").GetText(), "Wave (Osc Wave)") << "the panel keeps its own";
}

// A description longer than the bar scrolls from its start at once; hidden,
// the bar stops and is back at its start.
TEST_F(HoverHelpTest, ALongDescriptionScrollsFromItsStart)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)", "")) << Error();
    auto& bar = Get<AutoScrollLabel>("Toolbar_bottom_Description");
    Manager().ShowMessage(std::string(200, 'w'));
    EXPECT_TRUE(bar.TextOverflows());
    EXPECT_TRUE(bar.isTimerRunning()) << "scrolling without the mouse over the bar";
    EXPECT_FLOAT_EQ(bar.GetOffset(), 0.0f);
    bar.timerCallback();
    Manager().HideMessage();
    EXPECT_EQ(Description(), "");
    EXPECT_FALSE(bar.isTimerRunning());
    EXPECT_FLOAT_EQ(bar.GetOffset(), 0.0f);
    Manager().ShowMessage("short");
    EXPECT_FALSE(bar.isTimerRunning()) << "a text that fits stays";
}

// Hovering a combo box, a parameter button and a knob shows the parameter's
// name in the message bar and its value in the popup.
TEST_F(HoverHelpTest, ParameterControlsShowTheirParameterTooltip)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)",
                          R"(<combobox title="C" x="10" y="10" w="100" h="20" param="Wave" param-tooltip-popup="1"/>
                             <buttoncontrolled title="B" x="10" y="40" w="40" h="20" param="Wave"
                                               param-tooltip-popup="1"/>
                             <knob title="K" x="10" y="70" w="20" h="20" param="Cutoff" param-tooltip-popup="1"/>)"))
        << Error();
    for (const char* title : {"C", "B", "K"})
    {
        SCOPED_TRACE(title);
        auto& widget = Get<SmartComponent>(title);
        mNow = 0.0;
        widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
        EXPECT_EQ(Description(), std::string(title) == "K" ? "Cutoff" : "Wave");
        ASSERT_GT(StepUntilShown(Params(), 1000.0), 0.0);
        EXPECT_FALSE(Manager().GetPopup().GetText().empty());
        widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
        EXPECT_EQ(Description(), "");
    }
}

TEST_F(HoverHelpTest, DescriptionModesShapeTheMessage)
{
    const struct
    {
        const char* mManager;
        const char* mWidget;
        const char* mMessage;
    } cases[] = {
        {R"(<messagemanager show-description="0"/>)", "", "Cutoff"},
        {R"(<messagemanager show-description="1"/>)", "", "Cutoff: Opens the filter"},
        {R"(<messagemanager show-description="2"/>)", "", "Cutoff: 0.650 [Opens the filter]"},
        {R"(<messagemanager show-description="1"/>)", R"(param-tooltip-desc="0")", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mManager) + c.mWidget);
        ASSERT_TRUE(
            BuildHelp(c.mManager, std::string(R"(<cursor title="M" x="10" y="10" w="60" h="20" param="Cutoff" )") +
                                      c.mWidget + "/>"))
            << Error();
        auto& meter = Get<SmartComponent>("M");
        meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
        EXPECT_EQ(Description(), c.mMessage);
    }
    // The only-name flag keeps the name alone.
    ASSERT_TRUE(BuildHelp(R"(<messagemanager show-description="1"/>)",
                          R"(<cursor title="M" x="10" y="10" w="60" h="20" param="Cutoff"/>)"))
        << Error();
    auto& meter = Get<SmartComponent>("M");
    sctest::CallSlot<void(int)>(meter, "TooltipDisplayOnlyParamName", 1);
    meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
    EXPECT_EQ(Description(), "Cutoff");
}

// A widget deleted while its help shows: the help hides and nothing keeps it.
TEST_F(HoverHelpTest, AWidgetDeletedWhileItsHelpShowsHidesIt)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager/>)", R"(<cursor title="M" x="10" y="10" w="60" h="20" param="Cutoff"
                                                        param-tooltip-popup="1"/>)"))
        << Error();
    auto* meter = &Get<SmartComponent>("M");
    meter->mouseEnter(MouseAt(*meter, 5.0f, 5.0f));
    ASSERT_GT(StepUntilShown(Params(), 1000.0), 0.0);
    ASSERT_EQ(Manager().GetTooltipSource(), meter);
    mRoot->DeleteSmartChild(meter);
    EXPECT_FALSE(Manager().GetPopup().isVisible());
    EXPECT_EQ(Manager().GetTooltipSource(), nullptr);
    EXPECT_EQ(Params().GetCurrent(), nullptr);
    EXPECT_TRUE(Params().GetViews().empty());
    EXPECT_FALSE(Params().isTimerRunning());
    // The popup places itself again without its anchor.
    Manager().GetPopup().Reposition();
    Params().timerCallback();
}

TEST_F(HoverHelpTest, TextTooltipsInTheBubble)
{
    std::string longText;
    for (int i = 0; i < 30; ++i)
        longText += "words ";
    ASSERT_TRUE(
        BuildHelp(R"(<text_tooltip/>)", R"(<smartcomponent title="S" x="10" y="10" w="60" h="20" tooltip="Short"/>
        <smartcomponent title="L" x="10" y="40" w="60" h="20" tooltip=")" +
                                            longText + R"("/>)"))
        << Error();
    Tooltip* bubble = SteppedBubble();
    ASSERT_NE(bubble, nullptr);
    auto& shortOne = Get<SmartComponent>("S");
    shortOne.mouseEnter(MouseAt(shortOne, 5.0f, 5.0f));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->GetText(), "Short");
    int w = 0;
    int h = 0;
    bubble->getContentSize(w, h);
    EXPECT_EQ(w, static_cast<int>(bubble->GetTextLayout().getWidth() + 16));
    EXPECT_EQ(h, static_cast<int>(bubble->GetTextLayout().getHeight() + 16));

    // The exit schedules the fade 50 ms later.
    shortOne.mouseExit(MouseAt(shortOne, 5.0f, 5.0f));
    EXPECT_DOUBLE_EQ(bubble->GetExpiryTime(), mNow + 50.0);
    mNow += 40.0;
    bubble->timerCallback();
    EXPECT_TRUE(bubble->isVisible());
    mNow += 20.0;
    bubble->timerCallback();
    EXPECT_FALSE(bubble->isVisible());

    // A long text wraps onto several lines within 256 pixels.
    auto& longOne = Get<SmartComponent>("L");
    longOne.mouseEnter(MouseAt(longOne, 5.0f, 5.0f));
    EXPECT_GT(bubble->GetTextLayout().getNumLines(), 1);
    EXPECT_LE(bubble->GetTextLayout().getWidth(), 256.0f);
    // The bubble itself takes a delay of 0 as no expiry: it stays.
    bubble->HideAfter(0);
    EXPECT_DOUBLE_EQ(bubble->GetExpiryTime(), 0.0);
    mNow += 1000.0;
    bubble->timerCallback();
    EXPECT_TRUE(bubble->isVisible());

    // Deleted while shown: it leaves the manager, the fade is scheduled.
    longOne.mouseEnter(MouseAt(longOne, 5.0f, 5.0f));
    mRoot->DeleteSmartChild(&longOne);
    EXPECT_FALSE(Texts().Has(&longOne));
    EXPECT_EQ(Texts().GetCurrent(), nullptr);
    EXPECT_DOUBLE_EQ(bubble->GetExpiryTime(), mNow + 50.0);
}

// A hardware control that moves a parameter has the controller hide the
// editor's help with a delay of 0; the text bubble still fades 50 ms later,
// and does not stay once the pointer has left its widget.
TEST_F(HoverHelpTest, TheControllersHideFadesTheTextBubble)
{
    ASSERT_TRUE(
        BuildHelp(R"(<text_tooltip/>)", R"(<smartcomponent title="S" x="10" y="10" w="60" h="20" tooltip="Short"/>)"))
        << Error();
    Tooltip* bubble = SteppedBubble();
    ASSERT_NE(bubble, nullptr);
    auto& widget = Get<SmartComponent>("S");
    widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
    ASSERT_TRUE(bubble->isVisible());

    mBuilder->HideTooltipsAndMessage();
    EXPECT_DOUBLE_EQ(bubble->GetExpiryTime(), mNow + 50.0);
    EXPECT_FALSE(Texts().isTimerRunning());
    widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
    mNow += 60.0;
    bubble->timerCallback();
    EXPECT_FALSE(bubble->isVisible()) << "the bubble stays after the controller's hide";
}

// A press that a key shortcut simulates on a widget the pointer is not on
// leaves the help of the widget under the pointer in place; a real click
// shows the pressed widget's help.
TEST_F(HoverHelpTest, AKeyedPressAwayFromThePointerKeepsThePointedWidgetsHelp)
{
    ASSERT_TRUE(
        BuildHelp(R"(<text_tooltip/>)", R"(<smartcomponent title="A" x="10" y="10" w="60" h="20" tooltip="Alpha"/>
        <smartcomponent title="B" x="10" y="40" w="60" h="20" tooltip="Beta"/>)"))
        << Error();
    Tooltip* bubble = SteppedBubble();
    ASSERT_NE(bubble, nullptr);
    auto& pointed = Get<SmartComponent>("A");
    auto& pressed = Get<SmartComponent>("B");
    pointed.mouseEnter(MouseAt(pointed, 5.0f, 5.0f));
    ASSERT_EQ(bubble->GetText(), "Alpha");

    sctest::CallSlot<void()>(pressed, "SimulateMouseClick");
    Texts().timerCallback();
    EXPECT_EQ(bubble->GetText(), "Alpha");
    EXPECT_EQ(Texts().GetCurrent(), &pointed);

    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    pressed.mouseDown(MouseAt(pressed, 5.0f, 5.0f, left));
    pressed.mouseUp(MouseAt(pressed, 5.0f, 5.0f, left));
    EXPECT_EQ(bubble->GetText(), "Beta") << "a real click shows the pressed widget's help";
}

TEST_F(HoverHelpTest, TextHelpInTheMessageManager)
{
    ASSERT_TRUE(BuildHelp(R"(<messagemanager text-popup-active="1" popup-text-color="FF112233"/>)",
                          R"(<smartcomponent title="S" x="10" y="10" w="60" h="20" tooltip="Hello"/>)"))
        << Error();
    auto& widget = Get<SmartComponent>("S");
    sctest::SignalTrace trace;
    trace.WatchInt(Manager(), "is-showing-tooltip");
    widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
    EXPECT_EQ(Description(), "Hello");
    EXPECT_GT(StepUntilShown(Texts(), 1000.0), 0.0);
    EXPECT_EQ(Manager().GetPopup().GetText(), "Hello");
    EXPECT_EQ(Manager().GetPopup().GetTextDrawable().GetTextColour().getARGB(), 0xFF112233u);
    WritePng(Snapshot(*mRoot), "toplevel_text_help.png");
    widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
    EXPECT_FALSE(Manager().GetPopup().isVisible());
    const std::vector<std::string> signals = trace.Take();
    ASSERT_FALSE(signals.empty());
    EXPECT_EQ(signals.front(), "is-showing-tooltip(1)");
    EXPECT_EQ(signals.back(), "is-showing-tooltip(0)");

    // While the hold timer runs, hiding leaves the description.
    widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
    Manager().startTimer(MessageManager::kHoldTimer, 100000);
    Manager().HideMessage();
    EXPECT_EQ(Description(), "Hello");
    Manager().timerCallback(MessageManager::kHoldTimer);
    EXPECT_EQ(Description(), "");
}

// The manager's own look attributes reach its popup though the node gives the
// manager no place ("<messagemanager/>" draws nothing itself): the font size
// sets the bubble's text and, one and a half times over, the bubble's height;
// the text colour its ink (white when none is given).
TEST_F(HoverHelpTest, TheManagersLookReachesThePopupWithoutAPlaceOfItsOwn)
{
    const struct
    {
        const char* mAttributes;
        float mFontSize;
        int mBubbleHeight;
        juce::uint32 mInk;
    } cases[] = {
        {"", 14.0f, 21, 0xFFFFFFFFu},
        {R"(text-fontsize="24" text-color="FFFFCC00")", 24.0f, 36, 0xFFFFCC00u},
    };
    int inkRows[2] = {0, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.mAttributes);
        ASSERT_TRUE(BuildHelp(std::string(R"(<messagemanager text-popup-active="1" )") + c.mAttributes + "/>",
                              R"(<smartcomponent title="S" x="10" y="10" w="60" h="20" tooltip="Hello"/>)"))
            << Error();
        auto& widget = Get<SmartComponent>("S");
        widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
        ASSERT_GT(StepUntilShown(Texts(), 1000.0), 0.0);
        TooltipComponent& popup = Manager().GetPopup();
        EXPECT_FLOAT_EQ(popup.GetTextDrawable().GetFontSize(), c.mFontSize);
        EXPECT_EQ(popup.getHeight(), c.mBubbleHeight);
        EXPECT_EQ(popup.GetTextDrawable().GetTextColour().getARGB(), c.mInk);
        const juce::Image image = Snapshot(popup);
        WritePng(image, std::string("toplevel_manager_look_") + std::to_string(i) + ".png");
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getRed() > 128)
                {
                    ++inkRows[i];
                    break;
                }
        widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
    }
    EXPECT_GT(inkRows[0], 0) << "the text is drawn";
    EXPECT_GT(inkRows[1], inkRows[0] * 3 / 2) << "the larger font draws taller text";
}

// The controlled manager asks the engine for the hovered parameter's text:
// its parameter 0 takes the hovered id, parameter 1 brings the answer.
class EngineHelpTest : public HoverHelpTest
{
protected:
    EngineHelpTest()
    {
        mModel.Add({"HoverId", "HoverId", {}, 0.5f, 0.5f});
        mModel.Add({"Answer", "Answer", {"", "Bright", "Dark@"}, 0.0f, 0.0f});
    }
    bool BuildEngineHelp(const std::string& inAttributes)
    {
        return BuildHelp("<messagemanager " + inAttributes +
                             R"(><multiple_params param="HoverId"/><multiple_params param="Answer"/></messagemanager>)",
                         R"(<cursor title="M" x="10" y="10" w="60" h="20" param="Cutoff" param-tooltip-popup="1"/>
                            <cursor title="N" x="10" y="40" w="60" h="20" param="Wave"/>)");
    }
    MessageManagerControlled& Controlled() { return Get<MessageManagerControlled>(MessageManager::kName); }
    // The engine's answer: "" (0), "Bright" (0.5) or the unfinished "Dark@" (1).
    void Answer(float inValue) { mModel.SetValue(mModel.FindId("Answer"), inValue, true); }
};

TEST_F(EngineHelpTest, TheEngineIsAskedForTheHoveredParameterAndItsAnswerShows)
{
    ASSERT_TRUE(BuildEngineHelp({})) << Error();
    auto& manager = Controlled();
    auto& meter = Get<SmartComponent>("M");
    auto& other = Get<SmartComponent>("N");
    meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
    EXPECT_EQ(manager.GetHoveredMessage(), "waitingforengine");
    EXPECT_EQ(manager.GetHoveredParamId(), mModel.FindId("Cutoff"));
    EXPECT_TRUE(manager.isTimerRunning(MessageManager::kPollTimer));

    Answer(0.5f);
    EXPECT_EQ(manager.GetHoveredMessage(), "Bright");
    EXPECT_EQ(Description(), "Cutoff") << "mode 0 with popups: the name in the bar";
    EXPECT_FALSE(manager.GetPopup().isVisible()) << "the popup waits for its delay";
    mNow += 400.0;
    Answer(0.5f);
    EXPECT_TRUE(manager.GetPopup().isVisible());
    EXPECT_EQ(manager.GetPopup().GetText(), "Bright");

    // The same parameter again keeps the answer; another one asks again.
    meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
    EXPECT_EQ(manager.GetHoveredMessage(), "Bright");
    meter.mouseExit(MouseAt(meter, 5.0f, 5.0f));
    other.mouseEnter(MouseAt(other, 5.0f, 5.0f));
    EXPECT_EQ(manager.GetHoveredMessage(), "waitingforengine");
    manager.timerCallback(MessageManager::kPollTimer);
    EXPECT_FLOAT_EQ(Value("HoverId"), static_cast<float>(mModel.FindId("Wave"))) << "the request carries the id";

    // An unfinished answer is kept but never shown by itself.
    Answer(1.0f);
    EXPECT_EQ(manager.GetHoveredMessage(), "Dark@");
    EXPECT_NE(Description(), "Dark@");
    other.mouseExit(MouseAt(other, 5.0f, 5.0f));
    EXPECT_EQ(manager.GetHoveredParamId(), -1);
    EXPECT_EQ(manager.GetHoveredMessage(), "");
    EXPECT_EQ(Description(), "");
    EXPECT_FALSE(manager.isTimerRunning(MessageManager::kPollTimer));

    // Without popups the bar shows name and answer, and leaving clears it.
    ASSERT_TRUE(BuildEngineHelp(R"(popup-active="0")")) << Error();
    auto& bare = Get<SmartComponent>("N");
    bare.mouseEnter(MouseAt(bare, 5.0f, 5.0f));
    Answer(0.5f);
    EXPECT_EQ(Description(), "Wave: Bright");
    bare.mouseExit(MouseAt(bare, 5.0f, 5.0f));
    EXPECT_EQ(Description(), "");
}

// A hardware controller moving a parameter resets the views' help: the
// manager forgets what was hovered and stops asking the engine, so a later
// answer cannot bring the popup or the name back over the hardware's own
// display.
TEST_F(EngineHelpTest, TheViewsResetForgetsTheHoveredParameter)
{
    ASSERT_TRUE(BuildEngineHelp({})) << Error();
    auto& manager = Controlled();
    auto& meter = Get<SmartComponent>("M");
    meter.mouseEnter(MouseAt(meter, 5.0f, 5.0f));
    mNow += 400.0;
    Answer(0.5f);
    ASSERT_TRUE(manager.GetPopup().isVisible());

    mBuilder->HideTooltipsAndMessage();
    EXPECT_EQ(manager.GetHoveredParamId(), -1);
    EXPECT_EQ(manager.GetHoveredMessage(), "");
    EXPECT_FALSE(manager.isTimerRunning(MessageManager::kPollTimer));
    EXPECT_FALSE(manager.GetPopup().isVisible());
    Answer(0.0f);
    Answer(0.5f);
    EXPECT_FALSE(manager.GetPopup().isVisible()) << "an answer after the reset shows nothing";
    EXPECT_EQ(Description(), "");
}

// The request carries the hovered id as the parameter's value, past 1 too:
// through its mapping, or as an item of a stepped parameter; one that cannot
// hold the id is left alone rather than asking about another parameter.
TEST_F(EngineHelpTest, TheRequestCarriesIdsPastOne)
{
    const int far = mModel.Add({"Far", "Far", {}, 0.0f, 0.0f});
    ASSERT_GT(far, 1);
    const int hoverId = mModel.FindId("HoverId");
    struct Case
    {
        const char* mWhat;
        bool mMapped;
        float mExpected;
    } cases[] = {{"plain", false, 0.25f}, {"mapped 0..100", true, static_cast<float>(far) / 100.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        if (c.mMapped)
            mModel.SetMapping(hoverId, Vorlake::MappingTools::ParamMapping(
                                           0.0f, 100.0f, Vorlake::MappingTools::kMappingLinear, 0.0f));
        ASSERT_TRUE(BuildHelp(R"(<messagemanager><multiple_params param="HoverId"/><multiple_params param="Answer"/>)"
                              "</messagemanager>",
                              R"(<cursor title="F" x="10" y="10" w="60" h="20" param="Far"/>)"))
            << Error();
        mModel.SetValue(hoverId, 0.25f, false);
        auto& widget = Get<SmartComponent>("F");
        widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
        Controlled().timerCallback(MessageManager::kPollTimer);
        EXPECT_FLOAT_EQ(Value("HoverId"), c.mExpected);
        widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
    }
}

// Deleted while the engine is asked about it: the manager forgets the widget
// and its binding, and later answers and polls touch neither.
TEST_F(EngineHelpTest, AHoveredWidgetDeletedMidExchangeIsForgotten)
{
    ASSERT_TRUE(BuildEngineHelp({})) << Error();
    auto& manager = Controlled();
    auto* meter = &Get<SmartComponent>("M");
    meter->mouseEnter(MouseAt(*meter, 5.0f, 5.0f));
    Answer(0.5f);
    ASSERT_EQ(manager.GetHoveredController(), dynamic_cast<IViewControlled*>(meter));
    mRoot->DeleteSmartChild(meter);
    EXPECT_EQ(manager.GetHoveredController(), nullptr);
    EXPECT_EQ(manager.GetHoveredParamId(), -1);
    EXPECT_FALSE(manager.isTimerRunning(MessageManager::kPollTimer));
    EXPECT_FALSE(manager.GetPopup().isVisible());
    EXPECT_EQ(Params().GetCurrent(), nullptr);
    Answer(0.5f);
    manager.timerCallback(MessageManager::kPollTimer);
    Params().timerCallback();
    EXPECT_EQ(Description(), "");
}

// The plug-in's engine answers in a data block, zero-filled past its text:
// the answer is that text, shown under the parameter's display name, and the
// numeric text follows the parameter the help is about (the knob's first)
// even while the knob shows another of its parameters.
TEST_F(EngineHelpTest, AnAnswerInADataBlockShowsUnderTheDisplayName)
{
    const int block = mModel.Add({"AnswerBlock", "AnswerBlock", {}, 0.0f, 0.0f});
    mModel.SetDataSize(block, 32);
    mModel.Add({"Reso", "Resonance", {}, 0.25f, 0.25f});
    mModel.Add({"Drive", "Drive", {}, 0.75f, 0.75f});
    ASSERT_TRUE(BuildHelp(R"(<messagemanager popup-active="0"><multiple_params param="HoverId"/>)"
                          R"(<multiple_params param="AnswerBlock"/></messagemanager>)",
                          R"(<softknob title="R" x="10" y="10" w="40" h="40" param="Reso">)"
                          R"(<multiple_params param="Drive"/></softknob>)"))
        << Error();
    auto& manager = Controlled();
    auto& widget = Get<SmartComponent>("R");
    auto* view = dynamic_cast<IViewControlled*>(&widget);
    ASSERT_NE(view, nullptr);
    view->SwitchParam(1);
    ASSERT_EQ(view->GetShownController(), &view->GetParameterController(mModel.FindId("Drive")));
    mModel.SetValue(mModel.FindId("Drive"), 0.75f, true);
    widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
    EXPECT_EQ(manager.GetHoveredParamId(), mModel.FindId("Reso"));
    EXPECT_EQ(manager.GetHoveredParamName(), "Resonance");
    manager.timerCallback(MessageManager::kPollTimer);
    EXPECT_EQ(manager.GetHoveredNumericText(), "0.250000") << "the hovered parameter's value, not the shown one's";

    const auto answer = [&](const std::string& inText) { mModel.SetData(block, inText.data(), inText.size(), true); };
    answer("Dark@");
    EXPECT_EQ(manager.GetHoveredMessage(), "Dark@") << "the block's text, without its zero bytes";
    EXPECT_EQ(Description(), "") << "an unfinished answer waits";
    answer("Bright");
    EXPECT_EQ(manager.GetHoveredMessage(), "Bright");
    EXPECT_EQ(Description(), "Resonance: Bright");
    widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
}

TEST_F(EngineHelpTest, NotificationsJoinTheAnswerByDescriptionMode)
{
    const struct
    {
        const char* mMode;
        float mAnswer;
        const char* mNote;
        const char* mBar;
    } cases[] = {
        {"0", 1.0f, "note", "Dark, note"},          {"0", 1.0f, "", "Dark  "},   {"2", 0.5f, "", "Wave: Bright"},
        {"2", 0.5f, "note", "Wave: Bright [note]"}, {"1", 0.5f, "note", "note"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("mode ") + c.mMode + " note '" + c.mNote + "'");
        ASSERT_TRUE(BuildEngineHelp(std::string(R"(popup-active="0" show-description=")") + c.mMode + "\"")) << Error();
        auto& widget = Get<SmartComponent>("N");
        widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
        Answer(c.mAnswer);
        sctest::CallSlot<void(const std::string&)>(Controlled(), "show-msg-notif", std::string(c.mNote));
        EXPECT_EQ(Description(), c.mBar);
        sctest::CallSlot<void(const std::string&)>(Controlled(), "show-msg-window", std::string("ignored"));
        EXPECT_EQ(Description(), c.mBar) << "the window slot changes nothing";
    }
}

// The message manager takes the editor's render context, under the root or
// under the component its "parent" names.
TEST_F(HoverHelpTest, TheMessageManagerSharesTheEditorsRenderContext)
{
    for (const std::string parent : {"", "Panel"})
    {
        SCOPED_TRACE(parent);
        ASSERT_TRUE(BuildHelp(parent.empty() ? "<messagemanager/>" : "<messagemanager parent=\"" + parent + "\"/>",
                              R"(<smartcomponent title="Panel" x="0" y="0" w="100" h="100"/>)"))
            << Error();
        MessageManager& manager = Manager();
        EXPECT_EQ(manager.getParentComponent(),
                  parent.empty() ? static_cast<juce::Component*>(mRoot.get()) : &Get<SmartComponent>("Panel"));
        ASSERT_NE(mRoot->GetRenderContext(), nullptr);
        EXPECT_EQ(manager.GetRenderContext(), mRoot->GetRenderContext());
        mRoot->GetRenderContext()->SetScaleFactor(2.0f);
        EXPECT_FLOAT_EQ(manager.GetRenderScale(), 2.0f);
    }
}

// The popup is not in the tree. A builder with the early switch on (an
// instrument view's) has its manager hand the popup the OpenGL context at the
// manager's first frame, once; otherwise the popup waits for the context
// notification.
TEST_F(HoverHelpTest, TheBuildersEarlySwitchGivesThePopupItsContextAtTheFirstFrame)
{
    for (const bool early : {false, true})
    {
        SCOPED_TRACE(early ? "early" : "not early");
        mEarlyPopupContext = early;
        ASSERT_TRUE(BuildHelp("<messagemanager/>", {})) << Error();
        MessageManager& manager = Manager();
        EXPECT_EQ(manager.mEarlyPopupContext, early);
        ASSERT_EQ(manager.GetPopup().GetCachedTexture(), nullptr);
        manager.RenderOpenGL({});
        auto* texture = manager.GetPopup().GetCachedTexture();
        EXPECT_EQ(texture != nullptr, early);
        manager.RenderOpenGL({});
        EXPECT_EQ(manager.GetPopup().GetCachedTexture(), texture) << "handed over once";
    }
}

// A message manager is refused once any text tooltip manager exists: one
// of a text tooltip, or the one an earlier message manager made. A text
// tooltip after the message manager takes over the text tooltips (to the
// plain tooltip window) and leaves the parameter popups with the manager.
TEST_F(HoverHelpTest, AMessageManagerAfterATextTooltipManagerIsRefused)
{
    const std::string refusal = "Can't have both \"text_tooltip\" and \"messagemanager\".";
    for (const char* shared : {"<text_tooltip/><messagemanager/>", "<messagemanager/><messagemanager/>",
                               "<messagemanager/><text_tooltip/><messagemanager/>"})
    {
        EXPECT_FALSE(BuildHelp(shared, {})) << shared;
        EXPECT_NE(Error().find(refusal), std::string::npos) << shared << ": " << Error();
    }

    ASSERT_TRUE(BuildHelp(R"(<messagemanager/><text_tooltip/>)", {})) << Error();
    EXPECT_EQ(Params().GetDisplay(), &Manager());
    ASSERT_NE(Texts().GetDisplay(), nullptr);
    EXPECT_NE(Texts().GetDisplay(), &Manager());
    EXPECT_NE(dynamic_cast<Tooltip*>(Texts().GetDisplay()), nullptr);
}

// The bubble keeps its 14-point size at any zoom of the editor it describes,
// placed next to the widget as the zoomed editor shows it. On a desktop that
// cannot show through a window it is the body alone and paints all of it;
// otherwise the body sits in a pointer margin.
TEST_F(HoverHelpTest, TheBubbleKeepsItsSizeNextToTheZoomedWidgetAndPaintsItsWholeWindow)
{
    // The editor's look, as a plug-in's editor has it.
    juce::LookAndFeel::setDefaultLookAndFeel(Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance());
    struct ToolkitLook
    {
        ~ToolkitLook() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
    } restore;
    for (const bool showThrough : {false, true})
    {
        SCOPED_TRACE(showThrough ? "showing through" : "opaque");
        ASSERT_TRUE(BuildHelp(R"(<text_tooltip/>)",
                              R"(<smartcomponent title="S" x="10" y="10" w="20" h="20" tooltip="Short help"/>)"))
            << Error();
        auto* bubble = dynamic_cast<Tooltip*>(Texts().GetDisplay());
        ASSERT_NE(bubble, nullptr);
        bubble->mUseDesktop = false;
        bubble->mCanShowThrough = [showThrough] { return showThrough; };
        auto& widget = Get<SmartComponent>("S");
        const int margin = showThrough ? Tooltip::kPointerMargin : 0;
        juce::Rectangle<int> unzoomed;
        for (const float zoom : {1.0f, 2.0f, 1.0f})
        {
            SCOPED_TRACE(zoom);
            mRoot->SetContentScale(zoom);
            widget.mouseEnter(MouseAt(widget, 5.0f, 5.0f));
            EXPECT_EQ(bubble->IsOpaqueWindow(), !showThrough);
            int w = 0, h = 0;
            bubble->getContentSize(w, h);
            EXPECT_EQ(bubble->getWidth(), w + 2 * margin);
            EXPECT_EQ(bubble->getHeight(), h + 2 * margin);
            const juce::Rectangle<int> shown = bubble->getBoundsInParent();
            EXPECT_EQ(shown.getWidth(), bubble->getWidth()) << "not scaled";
            if (zoom != 1.0f)
            {
                EXPECT_EQ(shown.getWidth(), unzoomed.getWidth());
            }
            const juce::Rectangle<int> target = widget.getScreenBounds();
            EXPECT_EQ(target.getRight(), mRoot->getScreenPosition().x + static_cast<int>(30 * zoom));
            // The body 10 pixels right of the zoomed widget, level with it.
            EXPECT_EQ(shown.getX() + margin, target.getRight() + 10);
            EXPECT_NEAR(shown.getCentreY(), target.getCentreY(), 1);
            if (zoom == 1.0f)
                unzoomed = shown;
            widget.mouseExit(MouseAt(widget, 5.0f, 5.0f));
        }
        // Painted whole when opaque: no corner left unpainted.
        juce::Image image(juce::Image::ARGB, bubble->getWidth(), bubble->getHeight(), true);
        {
            juce::Graphics g(image);
            bubble->paintEntireComponent(g, false);
        }
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), showThrough ? 0 : 255);
        // The editor's bubble: a white body, the text in black on it.
        EXPECT_EQ(image.getPixelAt(margin + 4, margin + 4).getARGB(), juce::Colours::white.getARGB());
        int text = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour pixel = image.getPixelAt(x, y);
                text += pixel.getAlpha() == 255 && pixel.getRed() + pixel.getGreen() + pixel.getBlue() < 3 * 80 ? 1 : 0;
            }
        EXPECT_GT(text, 10) << "no text";
        EXPECT_EQ(unzoomed.getWidth(), bubble->getWidth());
    }
}

} // namespace
