// Accessibility layers declared in GUI XML: the tree, the Tab order and the
// shortcut table.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "tests/support/MessagePopupParts.h"

#include "PresetBrowser/SmartFilledComponent.h"

namespace
{
using namespace uibuildertest;

class AccessibilityLayerTest : public UIBuilderTest
{
protected:
    static std::string Components()
    {
        std::string text = "<components x=\"0\" y=\"0\">";
        for (const char* title : {"A", "B", "C", "D", "E", "F"})
            text += std::string("<smartcomponent title=\"") + title + R"(" x="0" y="0" w="10" h="10"/>)";
        return text + "</components>";
    }
    bool BuildLayers(const std::string& inLayers)
    {
        NewRoot();
        // Only a tree in a window takes the focus.
        mRoot->addToDesktop(0);
        return Build(Components() + "<actions>" + inLayers + "</actions>");
    }
    AccessibilityLayersManager& Layers() { return mBuilder->GetAccessibilityLayers(); }
    // Where Tab (or Shift+Tab) goes from the component, once it has the focus.
    SmartComponent* Next(const std::string& inFrom, bool inForward = true)
    {
        SmartComponent& from = Get(inFrom);
        from.mAccessibilityLayer->OnComponentFocused(&from);
        return from.mAccessibilityLayer->NextComponent(inForward);
    }
};

TEST_F(AccessibilityLayerTest, TabWrapsInTheMainLayer)
{
    ASSERT_TRUE(BuildLayers(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A"/>
        <smartcomponent title="B"/><smartcomponent title="C"/></accessibilitylayer>)"))
        << Error();
    EXPECT_EQ(Next("A"), &Get("B"));
    EXPECT_EQ(Next("C"), &Get("A"));
    EXPECT_EQ(Next("A", false), &Get("C"));
    EXPECT_EQ(Layers().GetLayerComponent(false), &Get("C"));
    EXPECT_TRUE(Get("A").getWantsKeyboardFocus());
    // The layers are listeners of the build under their titles.
    EXPECT_NE(mBuilder->FindComponentListener("Main Layer"), nullptr);
    // Tab is taken by the layer's key handling.
    EXPECT_TRUE(Get("C").keyPressed(juce::KeyPress(juce::KeyPress::tabKey)));
}

// Tab with nowhere to go (no other showing component, no current layer to
// start again from) is left to the toolkit and the parents; a walk that comes
// back to the component itself keeps the focus there and takes the key.
TEST_F(AccessibilityLayerTest, TabWithNowhereToGoIsNotTaken)
{
    const struct
    {
        const char* mCase;
        const char* mLayers;
        bool mForwardTaken;
        bool mBackwardTaken;
    } cases[] = {
        {"the main layer starts again", R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A"/>
            </accessibilitylayer>)",
         true, true},
        // A layer whose parent is not part of the tree: there is no current
        // layer to start again from. Backwards, the layer's own walk (its
        // current index is 1 once A was added at 0) comes to A itself.
        {"no current layer", R"(<accessibilitylayer title="Side"><accessibilitylayer title="Inner">
            <smartcomponent title="A"/></accessibilitylayer></accessibilitylayer>)",
         false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        ASSERT_TRUE(BuildLayers(c.mLayers)) << Error();
        ASSERT_NE(Get("A").mAccessibilityLayer, nullptr);
        EXPECT_EQ(Get("A").keyPressed(juce::KeyPress(juce::KeyPress::tabKey)), c.mForwardTaken);
        EXPECT_EQ(Get("A").keyPressed(juce::KeyPress(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)),
                  c.mBackwardTaken);
    }
}

TEST_F(AccessibilityLayerTest, ShortcutsFocusTheirComponentAndFillTheHelpText)
{
    ASSERT_TRUE(BuildLayers(R"(<accessibilitylayer title="Main Layer">
        <smartcomponent title="A" name="Presets" help="Preset list" shortcut="Ctrl+p"/>
        <smartcomponent title="B" shortcut="Shift+Ctrl+a"/><smartcomponent title="C" shortcut="Alt+Q"/>
        </accessibilitylayer>)"))
        << Error();
    EXPECT_EQ(Get("A").getHelpText(), "Shortcut: Ctrl+p . Preset list");
    EXPECT_EQ(Get("A").getTitle(), "Presets");
    EXPECT_EQ(Get("B").getHelpText(), "Shortcut: Shift+Ctrl+a . ");
    const int ctrl = juce::ModifierKeys::ctrlModifier;
    const int shift = juce::ModifierKeys::shiftModifier;
    const int alt = juce::ModifierKeys::altModifier;
    EXPECT_EQ(AccessibilityLayersManager::ShortcutText(ctrl, 'P'), "Ctrl+p");
    EXPECT_EQ(AccessibilityLayersManager::ShortcutText(ctrl | shift | alt, 'x'), "Ctrl+Shift+Alt+x");
    EXPECT_EQ(AccessibilityLayersManager::ShortcutText(ctrl, 0), "");
    EXPECT_EQ(Layers().FindShortcut("Ctrl+p"), &Get("A"));
    EXPECT_EQ(Layers().FindShortcut("Alt+q"), &Get("C"));
    // Composed in the key press order only: this one never matches.
    EXPECT_EQ(Layers().FindShortcut(AccessibilityLayersManager::ShortcutText(ctrl | shift, 'a')), nullptr);
    EXPECT_TRUE(Get("B").keyPressed(juce::KeyPress('p', juce::ModifierKeys(ctrl), 0)));
    EXPECT_FALSE(Get("B").keyPressed(juce::KeyPress('z', juce::ModifierKeys(ctrl), 0)));

    // A deleted component leaves no dangling shortcut behind.
    SmartComponent& container = *Get("A").GetSmartParent();
    mBuilder->GetShared().mComponents.erase("A");
    container.DeleteSmartChild(container.FindChild("A", false));
    EXPECT_EQ(Layers().FindShortcut("Ctrl+p"), nullptr);
    EXPECT_EQ(Next("B"), &Get("C"));
}

// A preset list's arrow-key navigation and the end of its items' spoken
// titles are the GUI file's to set; left alone when the layer says nothing.
TEST_F(AccessibilityLayerTest, APresetListTakesItsNavigationSettings)
{
    Vorlake::JuceVorlakeLib::RegisterSmartFilledWidgets();
    NewRoot();
    mRoot->addToDesktop(0);
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <simplefilledcomponent title="L" x="0" y="0" w="100" h="100" item-h="18"/>
        <simplefilledcomponent title="M" x="0" y="100" w="100" h="100" item-h="18"/>
        <message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" +
                      kyvtest::MessagePopupParts("MessagePopup", 300, 150) + R"(</message-popup></components>
        <actions><accessibilitylayer title="Main Layer">
        <smartcomponent title="L" simplefilled-arrow-keys-navigation="0"
                        simplefilled-accessibility-title-end=", press Return to load"/>
        <smartcomponent title="M"/></accessibilitylayer></actions>)"))
        << Error();
    using Vorlake::JuceVorlakeLib::SimpleFilledComponent;
    const auto& list = dynamic_cast<const SimpleFilledComponent&>(Get("L"));
    const auto& other = dynamic_cast<const SimpleFilledComponent&>(Get("M"));
    EXPECT_FALSE(list.GetKeyboardNavigation());
    EXPECT_EQ(list.GetNavigationHint(), ", press Return to load");
    EXPECT_TRUE(other.GetKeyboardNavigation());
    EXPECT_NE(other.GetNavigationHint(), list.GetNavigationHint());
}

TEST_F(AccessibilityLayerTest, DeclarationErrors)
{
    const struct
    {
        std::string mLayers;
        std::string mError;
    } cases[] = {
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A"/><smartcomponent title="A"/>
            </accessibilitylayer>)",
         "[AccessibilityLayer] The component A is already a child of Main Layer"},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A" shortcut="Ctrl+A"/>
            <smartcomponent title="B" shortcut="Ctrl+a"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] The shortcut Ctrl+a is already used "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="Nobody"/></accessibilitylayer>)",
         "[AccessibilityLayer] The component Nobody, child of the accessibility layer Main Layer has not been found."},
        {R"(<accessibilitylayer title="Main Layer"><button title="A"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] Unknown node button "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent/></accessibilitylayer>)",
         "Attribute (title) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildLayers(c.mLayers)) << c.mLayers;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // One component in two layers is accepted: the last layer owns it.
    ASSERT_TRUE(BuildLayers(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A"/>
        <accessibilitylayer title="Sub"><smartcomponent title="A"/></accessibilitylayer></accessibilitylayer>
        <accessibilitylayer title="Loose"><smartcomponent title="B"/></accessibilitylayer>)"))
        << Error();
    EXPECT_EQ(Get("A").mAccessibilityLayer, Layers().FindLayer("Sub"));
    // A top-level layer other than the main one is never made.
    EXPECT_EQ(Layers().FindLayer("Loose"), nullptr);
    EXPECT_EQ(Get("B").mAccessibilityLayer, nullptr);
}

TEST_F(AccessibilityLayerTest, NestedLayersAreWalkedInOrder)
{
    // "Second" is declared at top level with its content and placed by a
    // nested reference; it comes after "First" in the main layer.
    ASSERT_TRUE(BuildLayers(R"(<accessibilitylayer title="Second"><smartcomponent title="E"/>
          <smartcomponent title="F"/></accessibilitylayer>
        <accessibilitylayer title="Main Layer"><smartcomponent title="A"/><smartcomponent title="B"/>
          <accessibilitylayer title="First"><smartcomponent title="C"/><smartcomponent title="D"/></accessibilitylayer>
          <accessibilitylayer title="Second"/></accessibilitylayer>)"))
        << Error();
    AccessibilityLayer& main = *Layers().FindLayer("Main Layer");
    ASSERT_EQ(main.GetChildLayers().size(), 2u);
    EXPECT_EQ(main.GetChildLayers()[0]->GetTitle(), "First");
    EXPECT_EQ(Layers().FindLayer("Second")->GetParentLayer(), &main);
    // After the main layer's last component the walk continues with child 1:
    // child 0 is the current one until something in it had the focus.
    EXPECT_EQ(Next("B"), &Get("E"));
    EXPECT_EQ(Next("F"), &Get("A"));
    // Once First had the focus, the walk goes from it to Second.
    EXPECT_EQ(Next("D"), &Get("E"));
    // Backward from Second's first component the main layer goes on from its
    // own current component (B, focused above).
    EXPECT_EQ(Next("E", false), &Get("A"));
}

TEST_F(AccessibilityLayerTest, KeepFocusWrapsWhileShowing)
{
    ASSERT_TRUE(BuildLayers(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="A"/>
        <accessibilitylayer title="Popup" keep-focus="1"><smartcomponent title="B"/><smartcomponent title="C"/>
        </accessibilitylayer></accessibilitylayer>)"))
        << Error();
    EXPECT_EQ(Next("C"), &Get("B"));
    // The last showing member keeps the focus: Tab comes back to it instead
    // of leaving the popup for the main layer.
    Get("C").setVisible(false);
    SmartComponent& b = Get("B");
    b.mAccessibilityLayer->OnComponentFocused(&b);
    EXPECT_EQ(FindNextFocusable(&b, true), &b);
    EXPECT_EQ(FindNextFocusable(&b, false), &b);
    Get("B").setVisible(false);
    EXPECT_EQ(Next("C"), &Get("A"));
}

// A layer may list the builder's own root by its name. A slot's builder has
// the registry's "View Component" entry pointing at the main editor's view:
// that view is not this build's root, and naming it finds nothing.
TEST_F(AccessibilityLayerTest, ALayerListsTheRootOfItsOwnBuild)
{
    ViewComp mainView("Main Editor View");
    const struct
    {
        const char* mName;
        bool mFound;
    } cases[] = {{"JUCED_VIEW_COMP", true}, {"Main Editor View", false}};
    for (const auto& c : cases)
    {
        NewRoot();
        mRoot->addToDesktop(0);
        const std::string path =
            Write("gui.xml", "<rootnode>" + Components() + R"(<actions><accessibilitylayer title="Main Layer">)" +
                                 R"(<smartcomponent title="A"/><smartcomponent title=")" + c.mName +
                                 R"("/></accessibilitylayer></actions></rootnode>)");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 1);
        mBuilder->GetShared().mComponents["View Component"] = &mainView;
        EXPECT_EQ(mBuilder->BuildUI(path, {}, {}, true, nullptr), c.mFound) << c.mName << ": " << Error();
        if (c.mFound)
            EXPECT_EQ(mRoot->mAccessibilityLayer, Layers().FindLayer("Main Layer"));
        else
            EXPECT_NE(Error().find(std::string("The component ") + c.mName + ", child of the accessibility layer"),
                      std::string::npos)
                << Error();
        EXPECT_EQ(mainView.mAccessibilityLayer, nullptr) << c.mName;
    }
}

} // namespace
